#include "sections/ServiziQuadri.h"

#include "program/Y317Servizi.h"
#include "sections/LibModuloQuadro.h"

void RegistraServiziQuadri() {}
