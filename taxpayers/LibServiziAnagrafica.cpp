#include "taxpayers/LibServiziAnagrafica.h"

#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibCreaCodFisc.h"
#include "taxpayers/LibCreaCodFiscForm.h"
#include "taxpayers/LibNuovoCodiceForm.h"
#include "taxpayers/LibStatoCompilazione.h"

void RegistraServiziAnagrafica() {
    TServiziEsterni& s = ServiziEsterni();
    s.CreaCodFiscDaForm = [](QString& CodFisc) {
        CodFisc = CreaCodFiscDaForm();
        return !CodFisc.isEmpty();
    };
    s.InputCodiceForm = InputCodiceForm;
    s.InputNuovoCodice = InputNuovoCodice;
    s.RicostuisciStatusCompleto = RicostuisciStatusCompleto;
}
