/*
 * A zero-interval timer lets the probe look at the import window whenever events run and add what
 * it shows to its results. Once the caller's condition holds, the probe queues the dialog answers
 * and then stops the import, through the button or the main window. It must outlive that stop,
 * because the queued handler writes into it.
 */
#include "tests/support/ImportazioneAvvioTest.h"

#include "framework/LibMsgMemoForm.h"
#include "framework/LibProgressForm.h"
#include "shell/LibMainForm.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace {

// The start's import window, when it is there.
TProgressForm* FinestraImportazione() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TProgressForm*>(w);
            f && f->LabelHeader->text() == QStringLiteral("...Ripresa da Contabilità in corso..."))
            return f;
    return nullptr;
}

} // namespace

TSondaImportazioneAvvio::TSondaImportazioneAvvio(std::function<bool(const TProgressForm&)> Quando, bool Chiusura)
    : FQuando(std::move(Quando)), FChiusura(Chiusura) {
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TSondaImportazioneAvvio::Guarda);
    FTimer.start();
}

void TSondaImportazioneAvvio::Guarda() {
    TProgressForm* f = FinestraImportazione();
    if (!f)
        return;
    f->show();
    // Can only fall: one pass with the main window enabled, or with a modal window active, leaves
    // it false for good.
    MainFormBloccata = MainFormBloccata && (!MainForm || !MainForm->isEnabled()) && !QApplication::activeModalWidget();
    if (const QString t = f->LabelTitolo->text(); !t.isEmpty() && !Titoli.contains(t))
        Titoli << t;
    BarraMassima = std::max(BarraMassima, f->ProgressBar->value());
    Interrompi = Interrompi || (f->ButtonInterrompi->isVisible() && f->ButtonInterrompi->isEnabled());
    if (Fermato || !FQuando(*f))
        return;
    // Set before the stop, so that a timer pass in an event loop nested inside the click or the
    // close does not stop the import again.
    Fermato = true;
    RisponditoreTest().AccodaFinestra([this](QDialog& D) {
        if (const auto* m = dynamic_cast<TMsgMemoForm*>(&D))
            Resoconto = m->Righe();
        return int(QDialog::Accepted);
    });
    if (FChiusura) {
        MainForm->close();
        return;
    }
    RisponditoreTest().AccodaRisultato(RispostaNo); // "Fine"
    QTest::mouseClick(f->ButtonInterrompi, Qt::LeftButton);
}
