#include "framework/app/LibApp.h"
