/*
 * Keeps one set of callbacks for the whole process, whose members at first show an information
 * message and give a neutral result. ServiziAmministrazione returns it by reference, so a routine
 * assigned to a member serves the later calls too.
 */
#include "database/amministrazione/LibServiziAmministrazione.h"

#include "framework/LibUtilsMessaggi.h"

namespace {

void NonDisponibile(const QString& Nome) {
    ViewMessaggio({Nome + QStringLiteral(": non disponibile")}, {}, mtInformation);
}

// Calling an empty std::function throws std::bad_function_call, so a member added to the structure
// needs its form here as well.
TServiziAmministrazione ServiziNonDisponibili() {
    TServiziAmministrazione s;
    s.ViewDBGridForm = [](TDataSet*, const QString& Caption) { NonDisponibile(Caption); };
    // The last argument is left untouched; false tells the caller that no row was chosen.
    s.ViewDBGridFormBySQL = [](const QString&, const QString& Caption, const QString&, QString&) {
        NonDisponibile(Caption);
        return false;
    };
    // A null result reads as a cancelled selection, so the caller has no table to close.
    s.ViewSelectForm = [](const QString& Caption, TDataSet*) -> TVirtualTable* {
        NonDisponibile(Caption);
        return nullptr;
    };
    s.ViewFindDBForm = [](TDataSet*, const QString&, const QString&) {
        NonDisponibile(QStringLiteral("Ricerca testo"));
    };
    s.EseguiBackupGiornaliero = [](int) {
        NonDisponibile(QStringLiteral("Backup"));
        return false;
    };
    s.AggiornaTabelleDaImportaDati = [] { NonDisponibile(QStringLiteral("Aggiorna da Importa Dati")); };
    s.ControlloElementi = [](bool) { NonDisponibile(QStringLiteral("Controllo elementi")); };
    s.CancellaElementi = [] { NonDisponibile(QStringLiteral("Cancella elementi")); };
    s.DeleteCodFiscForm = [] { NonDisponibile(QStringLiteral("Elimina codice fiscale")); };
    s.RenameDichForm = [] { NonDisponibile(QStringLiteral("Sostituzione dichiarante")); };
    s.CloneDichForm = [] { NonDisponibile(QStringLiteral("Duplica dichiarazione")); };
    s.ImportazioneDaTelematico = [](const QString&) { NonDisponibile(QStringLiteral("Porting da XLS")); };
    return s;
}

} // namespace

TServiziAmministrazione& ServiziAmministrazione() {
    static TServiziAmministrazione Servizi = ServiziNonDisponibili();
    return Servizi;
}

void RipristinaServiziAmministrazione() {
    // Assigns into the same object, so references already held stay valid.
    ServiziAmministrazione() = ServiziNonDisponibili();
}
