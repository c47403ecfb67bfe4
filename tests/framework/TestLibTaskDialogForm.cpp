/*
 * Builds task dialogs from a request record and checks what they show and which number a click or
 * a key answers. Domanda supplies a filled request that the tests copy and alter before handing it
 * to the form. A custom button answers 100 plus its index, OK answers 1 and Escape 0. The tests on
 * results and content work on a form that is never shown, while those on focus, size and parent
 * windows show it and need running events. The last test goes through the installed responder
 * instead, and puts the previous one back.
 */
#include "framework/LibTaskDialogForm.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString STask(const char* Testo) {
    return QString::fromUtf8(Testo);
}

TRichiestaDialogo Domanda() {
    TRichiestaDialogo r;
    r.Titolo = STask("Persone Fisiche - 2025");
    r.Intestazione = STask("Conferma");
    r.Testo = STask("Salvare le modifiche?");
    r.Icona = TIconaDialogo::Domanda;
    r.Pulsanti = {STask("&Si"), STask("&No"), STask("&Annulla")};
    // An index from 0 into the buttons above, so 1 makes "&No" the default.
    r.PulsantePredefinito = 1;
    r.PieDiPagina = STask("piede");
    r.TestoCasella = STask("Non chiedere più");
    return r;
}

} // namespace

TEST(TaskDialogForm, ButtonsAnswerTheirResultNumbers) {
    for (int i = 0; i < 3; ++i) {
        TTaskDialogForm f(Domanda());
        ASSERT_EQ(f.PulsantiPersonalizzati().size(), 3);
        f.PulsantiPersonalizzati()[i]->click();
        EXPECT_EQ(f.result(), 100 + i);
    }
    TRichiestaDialogo conOk = Domanda();
    conOk.PulsanteOk = true;
    TTaskDialogForm f(conOk);
    ASSERT_NE(f.PulsanteOk(), nullptr);
    f.PulsanteOk()->click();
    EXPECT_EQ(f.result(), 1);
}

TEST(TaskDialogForm, EscapeAnswersZero) {
    TTaskDialogForm f(Domanda());
    // A new dialog's result is already 0, so without this mark the test would pass even if Escape
    // did nothing.
    f.setResult(55);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&f, &esc);
    EXPECT_EQ(f.result(), 0);
}

TEST(TaskDialogForm, ContentDefaultFooterAndCheckBox) {
    TTaskDialogForm f(Domanda());
    EXPECT_EQ(f.windowTitle(), STask("Persone Fisiche - 2025"));
    EXPECT_EQ(f.Intestazione(), STask("Conferma"));
    EXPECT_EQ(f.Contenuto(), STask("Salvare le modifiche?"));
    EXPECT_EQ(f.PieDiPagina(), STask("piede"));
    EXPECT_TRUE(f.PulsantiPersonalizzati()[1]->isDefault());
    EXPECT_FALSE(f.PulsantiPersonalizzati()[0]->isDefault());
    EXPECT_EQ(f.PulsanteOk(), nullptr);
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(f.CasellaVisibile());
    EXPECT_FALSE(f.CasellaSpuntata());
    f.ImpostaCasella(true);
    EXPECT_TRUE(f.CasellaSpuntata());

    TRichiestaDialogo senza = Domanda();
    senza.TestoCasella.clear();
    TTaskDialogForm g(senza);
    // With no box text the box stays hidden, and the request to tick it must leave no trace in the
    // answer.
    g.ImpostaCasella(true);
    EXPECT_FALSE(g.CasellaVisibile());
    EXPECT_FALSE(g.CasellaSpuntata()) << "a hidden box is never ticked";
}

TEST(TaskDialogForm, ExpandableDetailToggles) {
    TRichiestaDialogo r = Domanda();
    r.Dettagli = STask("riga 1\r\nriga 2");
    TTaskDialogForm f(r);
    EXPECT_EQ(f.TestoEspandibile(), STask("riga 1\r\nriga 2"));
    EXPECT_FALSE(f.DettaglioEspanso());
    EXPECT_EQ(f.CaptionEspansione(), STask("Più informazioni"));
    f.EspandiDettaglio(true);
    EXPECT_TRUE(f.DettaglioEspanso());
    EXPECT_EQ(f.CaptionEspansione(), STask("Meno informazioni"));
    f.EspandiDettaglio(false);
    EXPECT_EQ(f.CaptionEspansione(), STask("Più informazioni"));
}

// Enter presses the default button wherever the focus stands, the detail's toggle included: the
// detail opens only on a click or Space.
TEST(TaskDialogForm, EnterPressesTheDefaultButtonNotTheDetailToggle) {
    TRichiestaDialogo r = Domanda();
    r.Pulsanti = {STask("Dettaglio")};
    // -1 names no custom button, which leaves OK as the default; the result 1 below then tells it
    // from the custom button's 100.
    r.PulsantePredefinito = -1;
    r.PulsanteOk = true;
    r.Dettagli = STask("Messaggio: UNIQUE constraint failed");
    TTaskDialogForm f(r);
    f.show();
    // Keyboard focus belongs to the active window: without one, focusWidget() would be null.
    QApplication::setActiveWindow(&f);
    QWidget* primo = QApplication::focusWidget();
    ASSERT_NE(primo, nullptr);
    for (QWidget* w : {primo, static_cast<QWidget*>(f.PulsantiPersonalizzati()[0])}) {
        // The first Enter leaves result 1 and closes the dialog, so each pass sets a mark and
        // shows it again; a stale 1 cannot count as an answer.
        f.setResult(55);
        f.show();
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(f.result(), 1) << w->metaObject()->className();
        EXPECT_FALSE(f.DettaglioEspanso());
    }
}

// A dialog is as wide as its title and its text's lines need (a long line wraps at a limit), and as
// tall as its content: no empty strip under it.
TEST(TaskDialogForm, FitsItsTitleAndContent) {
    TRichiestaDialogo corto = Domanda();
    // A title much longer than the text, so the width has to come from the title.
    corto.Titolo = QStringLiteral("Persone Fisiche - 2025 - Aggiornamento controlli telematici");
    corto.Testo = QStringLiteral("Fatto.");
    TRichiestaDialogo lungo = Domanda();
    lungo.Testo = QStringLiteral("Il database Vareduz è danneggiato e non può essere aperto: ripristinarlo "
                                 "dall'ultimo backup dalla finestra delle impostazioni.\r\nSeconda riga");
    lungo.Dettagli = QStringLiteral("file is not a database");
    for (const TRichiestaDialogo& r : {corto, lungo}) {
        SCOPED_TRACE(r.Testo.toStdString());
        TTaskDialogForm f(r);
        f.show();
        QCoreApplication::processEvents();
        EXPECT_GE(f.width(), f.fontMetrics().horizontalAdvance(r.Titolo) + 100);
        const int riga = f.fontMetrics().horizontalAdvance(r.Testo.section(QStringLiteral("\r\n"), 0, 0));
        // A first line of 250 pixels asks for 250, one of 900 for just 600, since it may wrap.
        EXPECT_GE(f.width(), std::min(riga, 600));
        EXPECT_LE(f.width(), f.screen()->availableGeometry().width());
        EXPECT_EQ(f.height(), f.sizeHint().height());
        f.EspandiDettaglio(true);
        f.EspandiDettaglio(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.height(), f.sizeHint().height()) << "the detail closed leaves no strip";
    }
}

// A dialog shown while a modal window is on top (a batch run's window while its steps run) belongs
// to that window, so that no window manager can raise the batch window over it: the task dialog,
// and a window made without a parent (an exception report).
TEST(TaskDialogForm, DialogsBelongToTheModalWindowOnTop) {
    auto Precedente = ImpostaRisponditore(CreaRisponditoreTaskDialog());
    QWidget Principale;
    Principale.show();
    QDialog Batch(&Principale);
    QList<QWidget*> Padri;
    // Closes the dialog on top once it is up, noting its parent.
    const auto ChiudiQuandoAperto = [&Padri, &Batch] {
        // Null means nothing is up yet, and Batch itself must be left alone: rejecting it would
        // end the test before the dialogs open.
        QWidget* Aperto = QApplication::activeModalWidget();
        if (!Aperto || Aperto == &Batch)
            return false;
        Padri << Aperto->parentWidget();
        static_cast<QDialog*>(Aperto)->reject();
        return true;
    };
    QTimer Osservatore;
    // Dialogo and EseguiFinestra block in an event loop of their own, and the timer goes on firing
    // inside it, which is what gets each dialog closed.
    QObject::connect(&Osservatore, &QTimer::timeout, [&] { ChiudiQuandoAperto(); });
    Osservatore.start(1);
    // Runs once Batch's own loop is turning, so that Batch is the modal window on top when the
    // dialogs open.
    QTimer::singleShot(0, &Batch, [&] {
        TRichiestaDialogo Avviso;
        Avviso.Titolo = STask("Persone Fisiche - 2025");
        Avviso.Intestazione = STask("Attenzione");
        Avviso.Testo = STask("Scheda non presente in Anagrafica centrale");
        Avviso.PulsanteOk = true;
        Risponditore().Dialogo(Avviso);
        QDialog SenzaPadre;
        Risponditore().EseguiFinestra(SenzaPadre);
        Batch.accept();
    });
    EXPECT_EQ(Risponditore().EseguiFinestra(Batch), QDialog::Accepted);
    ImpostaRisponditore(std::move(Precedente));
    // SenzaPadre was made without a parent, so its entry can be Batch only if the responder sets
    // one before showing it.
    EXPECT_EQ(Padri, (QList<QWidget*>{&Batch, &Batch}));
}
