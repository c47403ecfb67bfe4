#include "sections/ServiziQuadri.h"

#include "program/Y317Servizi.h"
#include "sections/AdAliquotaMedia.h"
#include "sections/LibModuloQuadro.h"
#include "sections/QuadroFamiliari.h"
#include "sections/QuadroRL.h"
#include "sections/QuadroRM.h"

void RegistraServiziQuadri() {
    TServiziProgramma& s = ServiziProgramma();
    s.ApriMascheraFamiliari = ApriMascheraFamiliari;
    s.ApriQuadroRL = ApriQuadroRL;
    s.ApriQuadroRM = ApriQuadroRM;
    CalcoloAliquotaMedia = CalcolaAliquotaMedia;
}
