/*
 * Fills two shared tables of callbacks, one for the services outside this layer and one for
 * administration, with the registry's functions. Callers of those tables reach the windows without
 * including their headers, so a slot has to be filled before it is called.
 */
#include "taxpayers/LibServiziAnagrafica.h"

#include "database/amministrazione/LibServiziAmministrazione.h"
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibCambiaDatabase.h"
#include "taxpayers/LibCloneDichForm.h"
#include "taxpayers/LibCreaCodFisc.h"
#include "taxpayers/LibCreaCodFiscForm.h"
#include "taxpayers/LibDatiSocieta.h"
#include "taxpayers/LibDeleteCodFiscForm.h"
#include "taxpayers/LibEsportaDich.h"
#include "taxpayers/LibFormViewAnagrafica.h"
#include "taxpayers/LibManutenzioneElementi.h"
#include "taxpayers/LibMaskAnagrafica.h"
#include "taxpayers/LibNuovoCodiceForm.h"
#include "taxpayers/LibRenameDichForm.h"
#include "taxpayers/LibStampePers.h"
#include "taxpayers/LibStatoCompilazione.h"

void RegistraServiziAnagrafica() {
    // Held by reference, so that the assignments reach the shared table and not a copy.
    TServiziEsterni& s = ServiziEsterni();
    // The slot answers true or false and hands the code back by reference, while the function
    // returns the code itself: an empty one becomes false.
    s.CreaCodFiscDaForm = [](QString& CodFisc) {
        CodFisc = CreaCodFiscDaForm();
        return !CodFisc.isEmpty();
    };
    s.InputCodiceForm = InputCodiceForm;
    s.InputNuovoCodice = InputNuovoCodice;
    s.ApriMaskAnagraficaUnica = ApriMaskAnagraficaUnica;
    s.ApriMaskAnagraficaUnica99 = ApriMaskAnagraficaUnica99;
    s.ApriMaskAnagraficaAltro = ApriMaskAnagraficaAltro;
    s.ApriMaskAnagraficaAltro500 = ApriMaskAnagraficaAltro500;
    s.ViewAUFormByCF = ViewAUFormByCF;
    s.RicostuisciStatusCompleto = RicostuisciStatusCompleto;
    // Menu commands take no arguments, so the lambda fixes the argument at true; the
    // administration slot below gets the bare function.
    s.ComandiMenuComune.insert(9204, [] { ControlloElementi(true); });
    s.ComandiMenuComune.insert(9205, RenameDichForm);
    s.ComandiMenuComune.insert(9206, CambiaDatabase);
    s.ComandiMenuComune.insert(9302, ApriDatiSocieta);
    s.ComandiMenuComune.insert(9406, [] { Esportazione(); });
    s.ComandiMenuComune.insert(19906, [] { ApriStampePersForm(); });
    TServiziAmministrazione& a = ServiziAmministrazione();
    a.ControlloElementi = ControlloElementi;
    a.CancellaElementi = CancellaElementi;
    a.DeleteCodFiscForm = DeleteCodFiscForm;
    a.RenameDichForm = RenameDichForm;
    a.CloneDichForm = CloneDichForm;
}
