/*
 * Turns each task into a numbered command for the channel and puts error codes into words for the
 * user. The three ApriForm functions encode their parameters as one number and one text, and Invia
 * adds the header and hands both to the channel. True from them means only that ZuzodaZE accepted
 * the command; the task's outcome comes later and is judged by VerificaEsitoSyncro. Exceptions are
 * reported here and become false, so callers have one failure path.
 */
#include "documents/LibSyncroSivraUI.h"

#include "documents/LibSyncroSivraUICanale.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"

#include <QStringList>

namespace {

// The senders below pass 10400, 10700 and 11000, which are all in the table, so they do not reach
// the fallback to the first entry. A new command needs its row in ComandiSyncro first.
const TComandoSyncro& ComandoSyncro(qint32 Numero) {
    for (const TComandoSyncro& c : ComandiSyncro)
        if (c.Comando == Numero)
            return c;
    return ComandiSyncro[0];
}

// Fills the reply address and the command's number and version, delivers it and checks the
// transport's result under "Funzione: " and the command's routine.
bool Invia(quint32 Finestra, qint32 Numero, qint32 Valore, const QString& ValoreStr, const QString& Funzione) {
    CanaleZuzodaZE& c = Canale();
    TSyncroHeader h;
    h.Tipo = 1;
    h.Versione = 1;
    h.Messaggio = c.MessaggioIntestazione();
    h.Finestra = Finestra;
    h.Risultato = 0;
    const TComandoSyncro& d = ComandoSyncro(Numero);
    const TSyncroIn Comando{d.Comando, d.Versione, Valore, ValoreStr};
    // False here means no acknowledgement, so h.Risultato holds nothing to check. After true it
    // holds the code ZuzodaZE answered, which may still be an error.
    if (!c.InviaComando(h, Comando))
        return false;
    return VerificaRisultatoSyncro(h.Risultato, QStringLiteral("Funzione: ") + Funzione);
}

} // namespace

bool ApriFormAnagrafica(quint32 Finestra, const TSivraUIAnagParam& Param) {
    // Declared outside the try so that the handler can report the text built so far.
    QString ValoreStr;
    try {
        // The tax code is sent only when no id is known. Id 57 goes as Valore 57 with an empty
        // text; id 0 with TipoPersona A, TipoCodiceFiscale B and code XYZ goes as Valore 0 with
        // "#TPER=A#TCF=B#CF=XYZ".
        if (Param.IdAnagrafica == 0 && !Param.CodiceFiscale.isEmpty())
            ValoreStr = QStringLiteral("#TPER=") + Param.TipoPersona + QStringLiteral("#TCF=") +
                        Param.TipoCodiceFiscale + QStringLiteral("#CF=") + Param.CodiceFiscale;
        return Invia(Finestra, 10400, Param.IdAnagrafica, ValoreStr, QStringLiteral("ApriFormAnagrafica"));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ApriFormAnagrafica"),
                                  {QStringLiteral("IdAnagrafica: ") + QString::number(Param.IdAnagrafica),
                                   QStringLiteral("Valore str: ") + ValoreStr});
        return false;
    }
}

bool ApriFormCredenziali(quint32 Finestra, const TSivraUICredParam& Param) {
    try {
        qint32 Valore = 0;
        QString ValoreStr = Param.Caption;
        // The selection travels as a number of the protocol, not as the enum's own value, so
        // reordering the enum does not change what is sent.
        switch (Param.Selezione) {
        case scsvCredenziali:
            Valore = 100;
            break;
        case scsvCredenziali_Conto:
            Valore = 200;
            break;
        case scsvCredenziali_Conto_Telemaco:
            Valore = 210;
            break;
        case scsvCredenziali_Conto_Bilancio_XBRL:
            Valore = 220;
            // This choice sends the identifier in place of the caption, since a command has a
            // single text field.
            ValoreStr = Param.Identificativo;
            break;
        // A value outside the enum is reported and nothing is sent; the caller then ends its wait
        // as cancelled.
        default:
            ViewMessaggio({QStringLiteral("Funzione: ApriFormCredenziali"),
                           QStringLiteral("Parametro credenziali non valido")},
                          {}, mtInformation);
            return false;
        }
        return Invia(Finestra, 10700, Valore, ValoreStr, QStringLiteral("ApriFormCredenziali"));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ApriFormApriFormCredenziali"), {});
        return false;
    }
}

bool ApriFormImportazioneDaTelematico(quint32 Finestra, const QString& Path) {
    Q_UNUSED(Path);
    try {
        // The command has no parameters: Valore is 0 and the text empty.
        return Invia(Finestra, 11000, 0, {}, QStringLiteral("ApriFormImportazioneDaTelematico"));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ApriFormImportazioneDaTelematico"), {});
        return false;
    }
}

// Used at two moments: by Invia on the acknowledgement, and by the waiting window on the WParam of
// the reply. Code 30 can also come from the local channel itself, when it drops a connection whose
// data it cannot read.
bool VerificaRisultatoSyncro(quint32 Codice, const QString& PrimaRiga) {
    if (Codice == 0)
        return true;
    QString Testo;
    switch (Codice) {
    case 10:
        Testo = QStringLiteral("(SYN_UI_RST) Errore non gestito durante l’esecuzione del comando");
        break;
    case 20:
        Testo = QStringLiteral("(SYN_UI_RST) Comando LParam non gestito");
        break;
    case 21:
        Testo = QStringLiteral("(SYN_UI_RST) Versione SyncroMessage obsoleta");
        break;
    case 22:
        Testo = QStringLiteral("(SYN_UI_RST) Versione SyncroMessage più recente");
        break;
    case 30:
        Testo = QStringLiteral("(SYN_UI_RST) Lettura dell’oggetto SyncroMessage non riuscita");
        break;
    case 31:
        Testo = QStringLiteral("(SYN_UI_RST) Scrittura dell’oggetto SyncroMessage non riuscita");
        break;
    // The code itself is not shown, so a new one needs its own case to be recognisable in the
    // message.
    default:
        Testo = QStringLiteral("Syncro UI result: Errore sconosciuto");
    }
    ViewMessaggio({PrimaRiga, Testo}, {}, mtInformation);
    return false;
}

// Judges the command itself, once the transport has succeeded. Its codes are separate from those
// of VerificaRisultatoSyncro even where the numbers coincide: 20 is an unhandled LParam there and
// an unhandled command here.
bool VerificaEsitoSyncro(const TSyncroOut& Esito, const QString& PrimaRiga) {
    if (Esito.Esito == 0)
        return true;
    QString Testo;
    switch (Esito.Esito) {
    case 10:
        Testo = QStringLiteral("(SYN_UI_ESITO) Errore non gestito durante l’esecuzione del comando");
        break;
    case 20:
        Testo = QStringLiteral("(SYN_UI_ESITO) Comando SyncroMessage non gestito");
        break;
    case 21:
        Testo = QStringLiteral("(SYN_UI_ESITO) Versione obsoleta del comando chiamante");
        break;
    case 22:
        Testo = QStringLiteral("(SYN_UI_ESITO) Versione più recente del comando chiamante");
        break;
    case 30:
        Testo = QStringLiteral("(SYN_UI_ESITO) Parametri SyncroMessage non validi");
        break;
    case 40:
        Testo = QStringLiteral("(SYN_UI_ESITO) Lettura del file di input non riuscita");
        break;
    case 41:
        Testo = QStringLiteral("(SYN_UI_ESITO) Struttura del file di input non compatibile");
        break;
    case 50:
        Testo = QStringLiteral("(SYN_UI_ESITO) Scrittura del file di output non riuscita");
        break;
    default:
        break;
    }
    // ValoreStr holds the task's answer on success, such as an id or a path; on failure it is
    // shown as received.
    ViewMessaggio({PrimaRiga, QStringLiteral("Esito: ") + Testo, QStringLiteral("Valore: ") + Esito.ValoreStr}, {},
                  mtInformation);
    return false;
}
