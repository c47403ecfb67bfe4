#include "imports/ServiziImportazioni.h"

void RegistraServiziImportazioni() {}
