/*
 * Checks the wait, progress and splash windows through the free functions that create, update and
 * close them. The caller holds the pointer of a wait or progress window, and freeing it sets that
 * pointer to null; the splash is a single window reached through the global SplashForm. Updates
 * made without a window must do nothing. Titles and build texts come from PrgConf, which the
 * fixture fills before each test and resets after it. A paint counter also checks that fast loops
 * do not redraw the progress window at every step.
 */
#include "framework/LibGlobals.h"
#include "framework/LibProgressForm.h"
#include "framework/LibSplashForm.h"
#include "framework/LibWaitForm.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FinestreAttesa : public testing::Test {
protected:
    void SetUp() override {
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        PrgConf.AppInfo.Build = QStringLiteral("25.1.0.3");
        PrgConf.AppInfo.UltimaModifica = QStringLiteral("12/12/2026");
    }
    // Resets the whole configuration instead of restoring a copy, so nothing set by a test
    // outlives it.
    void TearDown() override { AzzeraPrgConf(); }
};

// Takes a snapshot of all lines, which are numbered from 1 to NumeroRighe inclusive.
QStringList Righe(const TWaitForm* Form) {
    QStringList Risultato;
    for (int i = 1; i <= TWaitForm::NumeroRighe; ++i)
        Risultato << Form->Riga(i);
    return Risultato;
}

TEST_F(FinestreAttesa, AttesaRigheFuoriIntervalloNonCambianoNulla) {
    TWaitForm* Form = CreateWaitForm(QStringLiteral("Prima riga"), 120, -1);
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->windowTitle(), PrgConf.AppInfo.Titolo);
    EXPECT_EQ(Form->x(), 120);
    EXPECT_EQ(Form->Riga(1), QStringLiteral("Prima riga"));

    SetTextWaitForm(Form, 9, QStringLiteral("Ultima"));
    const QStringList Prima = Righe(Form);
    SetTextWaitForm(Form, 0, QStringLiteral("zero"));
    SetTextWaitForm(Form, 10, QStringLiteral("dieci"));
    SetTextWaitForm(nullptr, 1, QStringLiteral("nessuna finestra"));
    EXPECT_EQ(Righe(Form), Prima);
    EXPECT_EQ(Form->Riga(9), QStringLiteral("Ultima"));
    FreeWaitForm(Form);
}

TEST_F(FinestreAttesa, AttesaNonSiChiudeERipristinaIlCursore) {
    // Qt keeps override cursors on a stack, so one left behind earlier would make the final check
    // fail for the wrong reason.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    TWaitForm* Form = CreateWaitForm(QStringLiteral("Attendere"));
    ASSERT_NE(Form, nullptr);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    EXPECT_FALSE(Form->close()); // the user cannot close it

    // Freeing works although close() is refused; it takes the pointer by reference, clears it and
    // removes the wait cursor.
    FreeWaitForm(Form);
    EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    FreeWaitForm(Form); // a cleared reference is ignored
}

TEST_F(FinestreAttesa, AvanzamentoIntestazioneEPiede) {
    TProgressForm* Form = CreateProgressForm();
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->windowTitle(), PrgConf.AppInfo.Titolo);
    EXPECT_EQ(Form->LabelHeader->text(), QStringLiteral("Attendere completamento operazioni"));
    EXPECT_TRUE(Form->LabelTitolo->text().isEmpty());
    EXPECT_EQ(Form->ProgressBar->value(), 0);
    // isHidden() looks at the button's own state, while isVisible() would also depend on whether
    // its window is shown.
    EXPECT_TRUE(Form->ButtonInterrompi->isHidden());

    SetProgressFormTitolo(Form, QStringLiteral("Titolo"));
    SetProgressFormDescr(Form, QStringLiteral("Tabella 1 di 3"), 40);
    EXPECT_EQ(Form->LabelDescr->text(), QStringLiteral("Tabella 1 di 3"));
    EXPECT_EQ(Form->ProgressBar->value(), 40);

    // A negative position changes the text and leaves the bar at 40, whereas 0 is a real position
    // and moves it back to the start.
    SetProgressFormFooter(Form, QStringLiteral("solo il piede"), -1);
    EXPECT_EQ(Form->LabelFooter->text(), QStringLiteral("solo il piede"));
    EXPECT_EQ(Form->ProgressBar->value(), 40);
    SetProgressFormFooter(Form, QStringLiteral("piede e barra"), 0);
    EXPECT_EQ(Form->ProgressBar->value(), 0);

    // The caption is the window's title bar only; the title label inside keeps its text.
    SetProgressFormCaption(Form, QStringLiteral("Backup"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Backup"));
    EXPECT_EQ(Form->LabelTitolo->text(), QStringLiteral("Titolo"));

    // Every setter tolerates a failed creation.
    TProgressForm* Nessuna = nullptr;
    SetProgressFormCaption(Nessuna, QStringLiteral("x"));
    SetProgressFormTitolo(Nessuna, QStringLiteral("x"));
    SetProgressFormDescr(Nessuna, QStringLiteral("x"), 1);
    SetProgressFormFooter(Nessuna, QStringLiteral("x"), 1);
    // No window means not interrupted, so a loop that polls this goes on working when the window
    // could not be created.
    EXPECT_FALSE(ProgressFormInterrotta(Nessuna));

    FreeProgressForm(Form);
    EXPECT_EQ(Form, nullptr);

    // A text given at creation takes the place of the standard header.
    Form = CreateProgressForm(QStringLiteral("Importazione"));
    EXPECT_EQ(Form->LabelHeader->text(), QStringLiteral("Importazione"));
    FreeProgressForm(Form);
}

TEST_F(FinestreAttesa, AvanzamentoInterrompiRiprendiFine) {
    // The second argument is what makes the interrupt button appear.
    TProgressForm* Form = CreateProgressForm(QString(), true);
    ASSERT_NE(Form, nullptr);
    EXPECT_FALSE(Form->ButtonInterrompi->isHidden());

    // The answer must be queued before the click, because the click itself opens the question.
    // Results count from 100 in button order: 100 is the first button, 101 the second.
    RisponditoreTest().AccodaRisultato(100); // "Riprendi"
    Form->ButtonInterrompi->click();
    EXPECT_FALSE(ProgressFormInterrotta(Form));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const TRichiestaDialogo& Domanda = RisponditoreTest().Dialoghi().front();
    EXPECT_EQ(Domanda.Testo, QStringLiteral("Ripredere l'esecuzione?"));
    EXPECT_EQ(Domanda.Pulsanti, QStringList({QStringLiteral("Riprendi"), QStringLiteral("Fine")}));
    // The default is the first button, the one that resumes the work.
    EXPECT_EQ(Domanda.PulsantePredefinito, 0);

    RisponditoreTest().AccodaRisultato(101); // "Fine"
    Form->ButtonInterrompi->click();
    // The interruption is only recorded for the caller to poll; the window stays and still has to
    // be freed.
    EXPECT_TRUE(ProgressFormInterrotta(Form));
    FreeProgressForm(Form);
}

// Counts the drawings of a label and keeps the text it drew last.
class TDisegniEtichetta : public QObject {
public:
    explicit TDisegniEtichetta(QLabel* Etichetta) : FEtichetta(Etichetta) { Etichetta->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* Evento) override {
        if (Evento->type() == QEvent::Paint) {
            ++Disegni;
            // The text is taken at the moment of drawing, as the label may already hold a newer
            // one that is not on screen yet.
            Disegnato = FEtichetta->text();
        }
        // False passes the event on, so the label still draws itself.
        return false;
    }
    int Disegni = 0;
    QString Disegnato;

private:
    QLabel* FEtichetta;
};

// A loop that updates the window at every one of many steps draws it a bounded number of times,
// whether or not the window lets events run; the latest state is drawn once its interval ends,
// and the end of the bar and a title at once.
TEST_F(FinestreAttesa, AvanzamentoDisegnaAlPiuUnoStatoPerIntervalloEInFineLUltimo) {
    for (const bool Interrompibile : {false, true}) {
        SCOPED_TRACE(Interrompibile ? "interrompibile" : "non interrompibile");
        TProgressForm* Form = CreateProgressForm({}, Interrompibile);
        ASSERT_NE(Form, nullptr);
        Form->show();
        // A window gets no paint events until it is exposed. The events still pending are then
        // handled before the counters are attached, so the first drawing of the window is not
        // counted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        QCoreApplication::processEvents();
        TDisegniEtichetta Descr(Form->LabelDescr);
        TDisegniEtichetta Titolo(Form->LabelTitolo);

        constexpr int Passi = 3000;
        QElapsedTimer Durata;
        Durata.start();
        // The position is a whole-number division: step 31 gives 31 * 99 / 3000 = 1 and step 3000
        // gives 99. It never reaches 100, which would be drawn at once and spoil the count.
        for (int i = 1; i <= Passi; ++i)
            SetProgressFormDescr(Form, QStringLiteral("Riga %1").arg(i), i * 99 / Passi);
        // The allowed number of drawings grows with the time taken: a loop lasting ten intervals
        // may draw at most 2 * (2 + 10) = 24 times, not 3000.
        const qint64 Ms = Durata.elapsed();
        EXPECT_GE(Descr.Disegni, 1);
        // Once per interval, with the first and the last; a window that lets events run may draw
        // a second time in an interval, for the layout that a new text asks for.
        EXPECT_LE(Descr.Disegni, 2 * (2 + Ms / TRidisegnoCadenzato::IntervalloMs)) << Ms << " ms";
        // The widgets hold the newest values right away; only the drawing is put off.
        EXPECT_EQ(Form->LabelDescr->text(), QStringLiteral("Riga 3000"));
        EXPECT_EQ(Form->ProgressBar->value(), 99);

        // Lets events run so that the delayed drawing can happen, with three intervals to leave
        // room on a slow machine.
        QTest::qWait(3 * TRidisegnoCadenzato::IntervalloMs);
        EXPECT_EQ(Descr.Disegnato, QStringLiteral("Riga 3000"));

        SetProgressFormTitolo(Form, QStringLiteral("Stampa"));
        // No events are handled between the two lines, so the drawing must take place inside the
        // setter.
        EXPECT_EQ(Titolo.Disegnato, QStringLiteral("Stampa"));
        SetProgressFormDescr(Form, QStringLiteral("Completato"), 100);
        EXPECT_EQ(Descr.Disegnato, QStringLiteral("Completato"));
        FreeProgressForm(Form);
    }
}

TEST_F(FinestreAttesa, SplashUnaSolaEAggiornataSoloSeEsiste) {
    // An update does not create the splash; only MostraSplash does.
    SetSplashProgress(QStringLiteral("nessuno"), 10, 100); // nothing to update
    EXPECT_FALSE(IsSplashFormActive());

    MostraSplash();
    ASSERT_TRUE(IsSplashFormActive());
    TSplashForm* Primo = SplashForm;
    // The leading spaces belong to the expected texts, and the version line joins Build and
    // UltimaModifica.
    EXPECT_EQ(Primo->LabelPrg->text(), QStringLiteral(" Persone Fisiche - 2025"));
    EXPECT_EQ(Primo->LabelBuild->text(), QStringLiteral("    Versione: 25.1.0.3 del 12/12/2026"));
    EXPECT_TRUE(Primo->LabelFooter->text().isEmpty());

    SetSplashProgress(QStringLiteral("Creazione tabella locks"), 50, 100);
    SetSplashFormFooter(QStringLiteral("Connesso a: server"));
    MostraSplash();
    // A second call keeps the same window, and the checks below show that it does not reset its
    // texts or bar either.
    EXPECT_EQ(SplashForm, Primo);
    EXPECT_EQ(Primo->LabelCaption->text(), QStringLiteral("Creazione tabella locks"));
    EXPECT_EQ(Primo->ProgressBar->value(), 50);
    EXPECT_EQ(Primo->ProgressBar->maximum(), 100);
    EXPECT_EQ(Primo->LabelFooter->text(), QStringLiteral("Connesso a: server"));

    // Primo must not be used from here on. The second close finds no splash and has to be
    // harmless.
    ChiudiSplash();
    EXPECT_FALSE(IsSplashFormActive());
    ChiudiSplash();
}

TEST_F(FinestreAttesa, SplashDiTrasferimentoPartePulito) {
    TSplashTrasco Form;
    EXPECT_EQ(Form.windowTitle(), PrgConf.AppInfo.Titolo);
    EXPECT_EQ(Form.LabelCaption->text(), QStringLiteral("Elaborazione dei file"));
    // The four labels must start empty, so no placeholder text shows before the first file is
    // handled.
    for (const QLabel* Etichetta : {Form.LMDLabel1, Form.LMDLabel2, Form.LMDLabel3, Form.LMDLabel4})
        EXPECT_TRUE(Etichetta->text().isEmpty());
}

} // namespace
