#include "sections/ServiziQuadri.h"

#include "program/Y317Servizi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/QuadroRT.h"

void RegistraServiziQuadri() {
    TServiziProgramma& s = ServiziProgramma();
    s.ApriQuadroRT = ApriQuadroRT;
}
