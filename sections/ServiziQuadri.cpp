#include "sections/ServiziQuadri.h"

#include "program/Y317Servizi.h"
#include "sections/QuadroRE.h"

void RegistraServiziQuadri() {
    TServiziProgramma& s = ServiziProgramma();
    s.ApriQuadroRE = ApriQuadroRE;
}
