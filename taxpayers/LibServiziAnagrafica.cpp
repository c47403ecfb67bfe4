#include "taxpayers/LibServiziAnagrafica.h"

#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibCreaCodFiscForm.h"

void RegistraServiziAnagrafica() {
    TServiziEsterni& s = ServiziEsterni();
    s.CreaCodFiscDaForm = [](QString& CodFisc) {
        CodFisc = CreaCodFiscDaForm();
        return !CodFisc.isEmpty();
    };
}
