#include "database/LibDB.h"
