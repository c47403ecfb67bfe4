/*
 * Keeps the process-wide table of services and gives each callable member a default, so callers
 * invoke it without testing whether it is set. Most defaults show a message and answer false; some
 * silently return an empty result, and the tax-code check forwards to the framework's function.
 * ServiziEsterni hands out a reference to the table, through which subsystems replace members, and
 * RipristinaServiziEsterni puts all the defaults back at once.
 */
#include "shell/LibServiziEsterni.h"

#include "framework/LibCodiceFiscale.h"
#include "framework/LibUtils.h"

namespace {

void NonDisponibile(const QString& Nome) {
    ViewMessaggio({Nome + QStringLiteral(": non disponibile")}, {}, mtInformation);
}

// A callable member added to TServiziEsterni needs a default here, since calling an empty
// std::function throws std::bad_function_call. ComandiMenuComune simply starts empty.
TServiziEsterni ServiziNonDisponibili() {
    TServiziEsterni s;
    s.ControllaCodiceFiscale = [](const QString& CodFisc, const QString& Cognome, const QString& Nome,
                                  bool Silenzioso) { return ControllaCodiceFiscale(CodFisc, Cognome, Nome, Silenzioso); };
    // As in the other defaults that answer false, the reference argument keeps the caller's value;
    // only Aggiunti of AggiungiDaElencoImmobili is reset.
    s.CreaCodFiscDaForm = [](QString&) {
        NonDisponibile(QStringLiteral("Calcolo codice fiscale"));
        return false;
    };
    s.InputCodiceForm = [](QString&, const QString&, const QString&) {
        NonDisponibile(QStringLiteral("Inserimento nuovo codice"));
        return false;
    };
    s.InputNuovoCodice = [](TInfoCodiceFiscale&, bool) {
        NonDisponibile(QStringLiteral("Inserimento nuovo codice fiscale"));
        return false;
    };
    s.ApriMaskAnagraficaUnica = [] {
        NonDisponibile(QStringLiteral("Anagrafica centrale"));
        return false;
    };
    s.ApriMaskAnagraficaUnica99 = [] {
        NonDisponibile(QStringLiteral("Anagrafica centrale"));
        return false;
    };
    s.ApriMaskAnagraficaAltro = [] {
        NonDisponibile(QStringLiteral("Altri dati anagrafici"));
        return false;
    };
    s.ApriMaskAnagraficaAltro500 = [] {
        NonDisponibile(QStringLiteral("Altri dati anagrafica centrale"));
        return false;
    };
    s.ViewAUFormByCF = [](const QString&, bool) { NonDisponibile(QStringLiteral("Scheda anagrafica")); };
    s.ViewDBGridFormBySQLDefWidth = [](const TGrigliaSelezione& Griglia, QString&) {
        NonDisponibile(Griglia.Caption);
        return false;
    };
    s.ViewDBGridFormDefWidth = [](const TGrigliaSelezione& Griglia, const QList<QStringList>&, QString&) {
        NonDisponibile(Griglia.Caption);
        return false;
    };
    s.GetOpzioniEsportaGriglia = [](bool&, bool&) {
        NonDisponibile(QStringLiteral("Esporta"));
        return false;
    };
    s.RicostuisciStatusCompleto = [] { NonDisponibile(QStringLiteral("Ricostruzione stato quadri")); };
    s.AggiornaElencoImmobili = [](const QString&) {
        NonDisponibile(QStringLiteral("Rintraccio immobili"));
        return false;
    };
    s.AggiornaDaRintraccioImmobili = [](bool, const QString&, int, int) {
        NonDisponibile(QStringLiteral("Rintraccio immobili"));
        return false;
    };
    s.AggiungiDaElencoImmobili = [](bool, const QString&, int, int, bool& Aggiunti) {
        Aggiunti = false;
        NonDisponibile(QStringLiteral("Rintraccio immobili"));
        return false;
    };
    s.OpenElencoVariazioniImmobiliForm = [](const QString&, const QString&, const QString&, int&, int) {
        NonDisponibile(QStringLiteral("Elenco continuazioni"));
        return false;
    };
    s.PathSendora = [] { return QString(); };
    s.VersioneSendora = [] { return QString(); };
    // Without the program module no section is made by a computation.
    s.QuadriNonCalcolati = [](const QString&) { return std::optional<QStringList>(QStringList{}); };
    // An empty list and nullopt are different answers: FirmataPerLaVerifica goes on with the
    // former and refuses with a message on the latter, which stands for a failed read.
    s.FirmeMancanti = [](const QString&) { return std::optional<QStringList>(QStringList{}); };
    // Nor computed by their windows' routines.
    s.CalcolaQuadriScritti = [](const QString&, const QList<int>&) { return TEsitoQuadriScritti{}; };
    // Without it the frontispiece's boxes are not compared with the sections.
    s.CaselleQuadriDiscordanti = [](const QString&) { return std::optional<QStringList>(QStringList{}); };
    return s;
}

} // namespace

TServiziEsterni& ServiziEsterni() {
    // Built at the first call, so code that runs during static initialisation already finds the
    // defaults in place.
    static TServiziEsterni servizi = ServiziNonDisponibili();
    return servizi;
}

void RipristinaServiziEsterni() {
    // Assigns into the existing object, so references obtained earlier stay valid, but routines
    // and menu commands plugged in by the subsystems are dropped.
    ServiziEsterni() = ServiziNonDisponibili();
}

void TEsitoQuadriScritti::Aggiungi(const TEsitoQuadriScritti& Altro) {
    // The pairs hold pointers, so the appends reach the members themselves and not copies of the
    // lists.
    for (auto [parte, altra] : {std::pair{&NonCalcolati, &Altro.NonCalcolati}, std::pair{&Avvisi, &Altro.Avvisi}}) {
        // The separator is added only between two non-empty lists: {"a"} with {"b", "c"} becomes
        // {"a", "", "b", "c"}, while an empty side adds no blank line.
        if (!altra->isEmpty() && !parte->isEmpty())
            *parte << QString();
        *parte += *altra;
    }
}
