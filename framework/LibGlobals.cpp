#include "framework/LibGlobals.h"
