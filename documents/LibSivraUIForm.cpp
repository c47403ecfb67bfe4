/*
 * Hands a task to ZuzodaZE and keeps the caller in a local event loop until its end is known.
 * Esegui queues Apri, which sends the command chosen by TipoForm; the channel's Risposta signal
 * then brings Chiudi, which copies the outcome into that task's parameters. Apri, Chiudi and the
 * watchdog tick all finish through Termina, which sets the result and quits the loop. TipoForm and
 * its parameters must be filled before Esegui, and hold an answer only when it returns 1.
 */
#include "documents/LibSivraUIForm.h"

#include "documents/LibSyncroSivraUICanale.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibWaitForm.h"

#include <QApplication>
#include <QWidget>

namespace {

// Each wait has an address of its own: a late reply to an abandoned wait names another.
quint32 ProssimaFinestra() {
    static quint32 n = 0;
    return ++n;
}

} // namespace

TSivraUIForm::TSivraUIForm(CanaleZuzodaZE& Canale, QObject* Parent)
    : QObject(Parent), FCanale(Canale), FFinestra(ProssimaFinestra()) {
    connect(&Timer1, &QTimer::timeout, this, &TSivraUIForm::Timer1Timer);
    connect(&FCanale, &CanaleZuzodaZE::Risposta, this, &TSivraUIForm::Chiudi);
}

TSivraUIForm::~TSivraUIForm() {
    Timer1.stop();
}

int TSivraUIForm::Esegui() {
    FRisultato = 0;
    // A QPointer, so it turns null by itself if the window is destroyed while the loop runs.
    FPrincipale = QApplication::activeWindow();
    if (FPrincipale)
        FPrincipale->setEnabled(false);
    // Queued so that Apri runs inside FCiclo.exec: a quit requested before exec has started has no
    // effect, and a failed send would then leave the loop running.
    QTimer::singleShot(0, this, &TSivraUIForm::Apri);
    Timer1.start(Intervallo);
    if (FRisultato == 0)
        FCiclo.exec();
    Timer1.stop();
    if (FPrincipale)
        FPrincipale->setEnabled(true);
    return FRisultato;
}

void TSivraUIForm::Termina(int Risultato) {
    // The first result stands: a reply that arrives after the watchdog gave up cannot turn 2 into
    // 1.
    if (FRisultato != 0)
        return;
    FRisultato = Risultato;
    FInAttesa = false;
    FCiclo.quit();
}

void TSivraUIForm::Apri() {
    QCoreApplication::processEvents();
    bool Inviato = false;
    switch (TipoForm) {
    case tuifAnagrafica:
        Inviato = ApriFormAnagrafica(FFinestra, AnagParam);
        break;
    case tuifCredenziali:
        Inviato = ApriFormCredenziali(FFinestra, CredParam);
        break;
    case tuifImportazioneDaTelematico:
        Inviato = ApriFormImportazioneDaTelematico(FFinestra, TelemParam.Path);
        break;
    }
    if (Inviato)
        FInAttesa = true;
    else
        Termina(2);
}

void TSivraUIForm::Chiudi(qint32 WParam, qint32 LParam) {
    Q_UNUSED(LParam);
    if (FRisultato != 0)
        return;
    FInAttesa = false;
    // Indexed by TipoForm, so the order must follow TTipoUIForm.
    static const char* const Nomi[] = {"ChiudiAnagrafica", "ChiudiCredenziali", "ChiudiImportazioneDaTelematico"};
    if (WParam != 0 && !VerificaRisultatoSyncro(quint32(WParam), QString::fromLatin1(Nomi[TipoForm])))
        return Termina(2);
    TSyncroOut Esito;
    if (!FCanale.LeggiEsito(Esito) || !VerificaEsitoSyncro(Esito, {}))
        return Termina(2);
    switch (TipoForm) {
    case tuifAnagrafica: {
        bool ok = false;
        const int Id = Esito.ValoreStr.toInt(&ok);
        AnagParam.IdAnagrafica = ok ? Id : 0;
        break;
    }
    // The XBRL choice returns its text in Esito, the other choices a client code in CodCliente.
    case tuifCredenziali:
        (CredParam.Selezione == scsvCredenziali_Conto_Bilancio_XBRL ? CredParam.Esito : CredParam.CodCliente) =
            Esito.ValoreStr;
        break;
    case tuifImportazioneDaTelematico:
        TelemParam.Path = Esito.ValoreStr;
        break;
    }
    Termina(1);
}

void TSivraUIForm::Timer1Timer() {
    // A tick that comes while the previous one waits for the restart does nothing.
    if (FInTick)
        return;
    FInTick = true;
    try {
        if (!IsProgrammaAttivo(FCanale.NomeEseguibile())) {
            // Stopped before the restart because the local channel processes events while it waits
            // for ZuzodaZE, and further ticks would fire meanwhile.
            Timer1.stop();
            TWaitForm* Attesa = CreateWaitForm(QStringLiteral("Riavvio di ZuzodaZE in corso..."));
            try {
                FCanale.Avvia(false);
            } catch (...) {
                FreeWaitForm(Attesa);
                Termina(2);
                throw;
            }
            FreeWaitForm(Attesa);
            Termina(2);
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Timer"));
    }
    FInTick = false;
}

bool ApriSivraUIFormImportazioneDaTelematico(TSivraUITelemParam& Param) {
    try {
        QCoreApplication::processEvents();
        CanaleZuzodaZE& c = Canale();
        if (!c.Avvia(false))
            return false;
        TSivraUIForm Finestra(c);
        Finestra.TipoForm = tuifImportazioneDaTelematico;
        // The window works on a copy; the caller's Param changes only after a result of 1.
        Finestra.TelemParam = Param;
        if (Finestra.Esegui() != 1)
            return false;
        Param = Finestra.TelemParam;
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ApriSivraUIFormImportazioneDaTelematico"), {});
        return false;
    }
}

void GetPathImportazioneDaTelematico(QString& Path) {
    Path.clear();
    TSivraUITelemParam p;
    if (ApriSivraUIFormImportazioneDaTelematico(p))
        Path = p.Path;
}
