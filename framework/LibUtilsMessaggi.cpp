// Messages and questions: every one goes through the replaceable answerer, so logic below the
// windows never blocks and tests script the answers.

#include "framework/LibUtilsMessaggi.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Custom buttons of a task dialog answer 100 + their position.
constexpr int PrimoPulsante = 100;

// A kind without its own icon, such as mtCustom, falls to the default and shows none.
TIconaDialogo IconaTipo(TMsgDlgType Tipo) {
    switch (Tipo) {
    case mtWarning:
        return TIconaDialogo::Avviso;
    case mtError:
        return TIconaDialogo::Errore;
    case mtInformation:
        return TIconaDialogo::Informazione;
    case mtConfirmation:
        return TIconaDialogo::Domanda;
    default:
        return TIconaDialogo::Nessuna;
    }
}

// One row of the button table: the label put on the button and the mr... number a question returns
// for it.
struct TPulsante {
    const char* Caption;
    int Risultato;
};

// Caption and result of each button kind; help and close add no button.
const TPulsante* PulsanteTipo(TMsgDlgBtn Tipo) {
    // Indexed by the enum value, so the rows must keep the order of TMsgDlgBtn: mbYes is 0 and
    // finds "&Si" with mrYes, mbYesToAll is 9 and finds the last row.
    static const TPulsante t[] = {{"&Si", mrYes},
                                  {"&No", mrNo},
                                  {"&Ok", mrOk},
                                  {"&Annulla", mrCancel},
                                  {"A&bort", mrAbort},
                                  {"&Riprova", mrRetry},
                                  {"&Ignora", mrIgnore},
                                  {"&Tutti", mrAll},
                                  {"No a tutti", mrNoToAll},
                                  {"Si a tutti", mrYesToAll}};
    // mbHelp (10) and mbClose (11) lie past the ten rows and give nullptr, which the caller must
    // test for.
    return Tipo < std::size(t) ? &t[Tipo] : nullptr;
}

// Last choice for a message title, used when neither the caller nor the program configuration
// gives one.
QString NomeEseguibile() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

} // namespace

QString IntestazioneTipoMessaggio(TMsgDlgType Tipo) {
    switch (Tipo) {
    case mtWarning:
        return QStringLiteral("Attenzione");
    case mtError:
        return QStringLiteral("Errore");
    case mtInformation:
        return QStringLiteral("Informazione");
    case mtConfirmation:
        return QStringLiteral("Conferma");
    default:
        return {};
    }
}

// Both flags are read afresh for each message, so the mode follows the program through start and
// shutdown. Questions do not ask it: ViewQueryMessaggio sets the task dialog itself.
bool ModalitaTaskDialog() {
    return InterfacciaPronta && !CicloMessaggiTerminato;
}

QString PaginaImpostazioni(const QString& Pagina) {
    return QStringLiteral("Strumenti › Impostazioni › Modifica, pagina \"") + Pagina + u'"';
}

namespace {

// Common path of all plain messages. It fills one request, sends it to the answerer and reduces
// the answer to the check box state. No exception leaves it, so it can be called from catch blocks
// and during shutdown.
bool MostraMessaggio(const QStringList& Righe, const QString& Caption, TMsgDlgType Tipo, bool Dettaglio,
                     const QString& Footer, const QString& TestoCheckBox, const QString& Dettagli) {
    const QString testo = JoinStringArray(Righe, QStringLiteral("\r\n"));
    QString titolo = Caption;
    if (titolo.isEmpty())
        titolo = PrgConf.AppInfo.Titolo;
    if (titolo.isEmpty())
        titolo = NomeEseguibile();

    // These fields serve both modes; heading, footer, check box and the "Dettaglio" button are
    // added further down for the task dialog only.
    TRichiestaDialogo r;
    r.Titolo = titolo;
    r.Testo = testo;
    r.Icona = IconaTipo(Tipo);
    r.PulsanteOk = true;
    r.Dettagli = Dettagli;
    if (!ModalitaTaskDialog()) {
        // Before the interface is ready and after the loop: a plain box, no check box.
        r.TaskDialog = false;
        try {
            Risponditore().Dialogo(r);
        } catch (...) {
            // The plain box is already the last resort; nothing else can be shown.
        }
        // A caller that offered a check box gets false here, the same as if the user had left it
        // empty.
        return false;
    }
    try {
        r.TaskDialog = true;
        r.Intestazione = IntestazioneTipoMessaggio(Tipo);
        if (Dettaglio)
            r.Pulsanti << QStringLiteral("Dettaglio");
        r.PieDiPagina = Footer;
        r.TestoCasella = TestoCheckBox;
        const TRispostaDialogo risposta = Risponditore().Dialogo(r);
        // "Dettaglio" is the only custom button, so it is at position 0 and answers 100 + 0. The
        // memo opens after the dialog has closed and receives the separate lines, not the joined
        // text.
        if (Dettaglio && risposta.Risultato == PrimoPulsante)
            ViewMsgMemo(Righe, IntestazioneTipoMessaggio(Tipo), false);
        return !TestoCheckBox.isEmpty() && risposta.CasellaSpuntata;
    } catch (...) {
        // A fresh request, since the first one may be only partly filled. It repeats the original
        // text under the error line so the message itself is not lost, and it is a plain box with
        // as few fields as possible. A failure in the memo window ends here too.
        TRichiestaDialogo e;
        e.TaskDialog = false;
        e.Titolo = titolo;
        e.Testo = QLatin1String("Eccezione in ViewMessaggio\r\n") + testo;
        e.Icona = TIconaDialogo::Errore;
        e.PulsanteOk = true;
        try {
            Risponditore().Dialogo(e);
        } catch (...) {
        }
        return false;
    }
}

} // namespace

bool ViewMessaggio(const QStringList& Righe, const QString& Caption, TMsgDlgType Tipo, bool Dettaglio,
                   const QString& Footer, const QString& TestoCheckBox) {
    return MostraMessaggio(Righe, Caption, Tipo, Dettaglio, Footer, TestoCheckBox, {});
}

// Goes without "Dettaglio" button and check box, so there is no answer worth returning. The
// details are set before the mode is chosen and therefore reach the plain box as well.
void ViewMessaggioDettagli(const QStringList& Righe, const QString& Dettagli, TMsgDlgType Tipo,
                           const QString& Caption) {
    MostraMessaggio(Righe, Caption, Tipo, false, {}, {}, Dettagli);
}

bool ViewMessaggioStr(const QString& Testo, const QString& Caption, TMsgDlgType Tipo, bool Dettaglio,
                      const QString& Footer, const QString& TestoCheckBox) {
    return ViewMessaggio(QStringList{Testo}, Caption, Tipo, Dettaglio, Footer, TestoCheckBox);
}

// Builds the buttons and, in step with them, a list of their results; the answer's position then
// looks up the result. Example: {mbYes, mbHelp, mbNo} shows two buttons, as help has no row, and
// the results are {6, 7}; answer 101 gives position 1 and returns 7, mrNo.
int ViewQueryMessaggio(const QString& Testo, const QString& Caption, TMsgDlgType Tipo,
                       const TMsgDlgButtons& Pulsanti, TMsgDlgBtn Predefinito, const QStringList& Etichette,
                       const QString& Footer, const QString& Dettagli) {
    try {
        TRichiestaDialogo r;
        r.TaskDialog = true; // a question is always a task dialog
        // Unlike a message, a question does not fall back on the executable's name.
        r.Titolo = Caption.isEmpty() ? PrgConf.AppInfo.Titolo : Caption;
        r.Testo = Testo;
        r.Icona = IconaTipo(Tipo);
        r.Intestazione = IntestazioneTipoMessaggio(Tipo);
        r.PieDiPagina = Footer;
        r.Dettagli = Dettagli;
        QList<int> risultati;
        for (TMsgDlgBtn tipo : Pulsanti) {
            const TPulsante* p = PulsanteTipo(tipo);
            if (!p)
                continue;
            // Taken before the button is appended, so the size is the position it is about to get.
            // Skipped kinds do not count. When Predefinito is not among the buttons, the request
            // keeps its own default.
            if (tipo == Predefinito)
                r.PulsantePredefinito = int(risultati.size()); // the last match wins
            r.Pulsanti << QString::fromUtf8(p->Caption);
            risultati << p->Risultato;
        }
        // Labels go by position among the buttons really shown, not among those asked for; surplus
        // labels are ignored and buttons without a label keep the standard caption. The results
        // stay unchanged.
        for (qsizetype j = 0; j < Etichette.size() && j < r.Pulsanti.size(); ++j)
            r.Pulsanti[j] = Etichette[j];
        // Answers below 100 are no custom button and turn negative here; the range check makes
        // them 0, as it does with a position past the last button.
        const int k = Risponditore().Dialogo(r).Risultato - PrimoPulsante;
        return k >= 0 && k < risultati.size() ? risultati[k] : 0;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ViewQueryMessaggio"));
        // The same 0 as for a closed dialog: callers cannot tell the two apart and must treat 0 as
        // "no choice made".
        return 0;
    }
}

int ViewQueryMessaggioStr(const QString& Testo, const QString& Caption, TMsgDlgType Tipo,
                          const TMsgDlgButtons& Pulsanti, TMsgDlgBtn Predefinito, const QString& Footer) {
    return ViewQueryMessaggio(Testo, Caption, Tipo, Pulsanti, Predefinito, {}, Footer);
}

// The lines become one text joined with CR LF, as in the messages, and the buttons keep their
// standard captions.
int ViewQueryMessaggioRighe(const QStringList& Righe, const QString& Caption, TMsgDlgType Tipo,
                            const TMsgDlgButtons& Pulsanti, TMsgDlgBtn Predefinito, const QString& Footer) {
    return ViewQueryMessaggio(JoinStringArray(Righe, QStringLiteral("\r\n")), Caption, Tipo, Pulsanti,
                              Predefinito, {}, Footer);
}

int ViewQueryMessaggioRigheEtichette(const QStringList& Righe, const QString& Caption, TMsgDlgType Tipo,
                                     const TMsgDlgButtons& Pulsanti, TMsgDlgBtn Predefinito,
                                     const QStringList& Etichette, const QString& Footer) {
    return ViewQueryMessaggio(JoinStringArray(Righe, QStringLiteral("\r\n")), Caption, Tipo, Pulsanti,
                              Predefinito, Etichette, Footer);
}
