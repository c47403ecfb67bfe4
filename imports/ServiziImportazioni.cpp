#include "imports/ServiziImportazioni.h"

#include "imports/Trasco.h"
#include "imports/TrascoOneri.h"
#include "program/Y317Servizi.h"

void RegistraServiziImportazioni() {
    TServiziProgramma& s = ServiziProgramma();
    s.Riallineodati = Riallineodati;
    s.TrascoOneriAnnoPrecedente = TrascoOneriAnnoPrecedente;
    s.RideterminaRataRPIIIA = RideterminaRataRPIIIA;
}
