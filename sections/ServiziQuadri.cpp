#include "sections/ServiziQuadri.h"

#include "program/Y317Servizi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/QuadroFamiliari.h"

void RegistraServiziQuadri() {
    ServiziProgramma().ApriMascheraFamiliari = ApriMascheraFamiliari;
}
