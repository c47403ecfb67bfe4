/*
 * Checks the progress window that CreateLogForm opens around a piece of work. The work is a
 * callback that gets the form and writes its status labels, meters and log lines; the flag after
 * it asks for the window to close by itself. Where the window is expected to stay open, a test
 * first queues a lambda with AccodaFinestra, which plays the user: it gets the dialog once the
 * work is over, inspects it and returns the dialog's result. Two tests build TLogForm directly
 * instead.
 */
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibLogForm.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <gtest/gtest.h>

namespace {

TEST(LogForm, BarreSiNascondonoASeZeroESiMostranoAltrimenti) {
    TLogForm Form;
    // isHidden reads the explicit hide state, so it can be checked on a form that is never shown,
    // where isVisible would be false for both bars.
    EXPECT_TRUE(Form.ProgressBar1->isHidden());
    Form.StatusMeter1(50);
    EXPECT_FALSE(Form.ProgressBar1->isHidden());
    EXPECT_EQ(Form.ProgressBar1->value(), 50);
    Form.StatusMeter1(0);
    EXPECT_TRUE(Form.ProgressBar1->isHidden());
    Form.StatusMeter1(20);
    EXPECT_FALSE(Form.ProgressBar1->isHidden());
    EXPECT_EQ(Form.ProgressBar1->value(), 20);
    // The calls above went to the first meter, so the second bar must still be in its initial
    // hidden state.
    EXPECT_TRUE(Form.ProgressBar2->isHidden());
}

TEST(LogForm, IlLavoroScriveNellaFinestraCheSiChiudeDaSola) {
    // Compared with nullptr after the call but not dereferenced; the log text is copied into Testo
    // while the form still exists.
    TLogForm* Vista = nullptr;
    QString Testo;
    CreateLogForm(
        [&](TLogForm* Form) {
            Vista = Form;
            EXPECT_EQ(LogForm, Form);
            Form->StatusLabel1(QStringLiteral("Tabella 1"));
            Form->StatusMeter2(30);
            Form->AddText(QStringLiteral("prima riga"));
            // A null string still adds a line, hence the two line breaks in a row in the expected
            // text.
            Form->AddText(QString());
            Form->AddText(QStringLiteral("terza riga"));
            Testo = Form->RichEdit1->toPlainText();
            EXPECT_EQ(Form->Label1->text(), QStringLiteral("Tabella 1"));
        },
        true);
    EXPECT_NE(Vista, nullptr);
    EXPECT_EQ(Testo, QStringLiteral("prima riga\n\nterza riga"));
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty()); // closed by itself
    EXPECT_EQ(LogForm, nullptr);
}

TEST(LogForm, SenzaChiusuraAutomaticaRestaApertaAEtichetteVuote) {
    bool Vista = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& Form = static_cast<TLogForm&>(Finestra);
        Vista = true;
        // After the work: status lines empty, bars hidden, the log kept.
        EXPECT_TRUE(Form.Label1->text().isEmpty());
        EXPECT_TRUE(Form.ProgressBar2->isHidden());
        EXPECT_EQ(Form.RichEdit1->toPlainText(), QStringLiteral("fatto"));
        return int(QDialog::Rejected);
    });
    CreateLogForm(
        [](TLogForm* Form) {
            // A filled label and a meter at 70, so that the queued checks can tell a reset from a
            // form never touched.
            Form->StatusLabel1(QStringLiteral("in corso"));
            Form->StatusMeter2(70);
            Form->AddText(QStringLiteral("fatto"));
        },
        false);
    EXPECT_TRUE(Vista);

    // Without any work the window simply shows its empty labels until closed.
    Vista = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& Form = static_cast<TLogForm&>(Finestra);
        Vista = true;
        EXPECT_EQ(Form.cxLabel1->text(), QStringLiteral("Stato di avanzamento"));
        EXPECT_TRUE(Form.Label5->text().isEmpty());
        return int(QDialog::Rejected);
    });
    CreateLogForm(nullptr, false);
    EXPECT_TRUE(Vista);
}

// The window left open after its work closes with its own button, which the work cannot press
// while it runs.
TEST(LogForm, SenzaChiusuraAutomaticaSiChiudeConIlPulsante) {
    // Both start at values the final checks reject, so the test fails if the work or the queued
    // answer does not run: -1 is neither Accepted (1) nor Rejected (0).
    bool DuranteIlLavoro = true;
    int Esito = -1;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& Form = static_cast<TLogForm&>(Finestra);
        EXPECT_EQ(Form.ButtonChiudi->text(), QStringLiteral("Chiudi"));
        EXPECT_TRUE(Form.ButtonChiudi->isEnabled());
        Form.ButtonChiudi->click();
        Esito = Form.result();
        return Esito;
    });
    CreateLogForm([&](TLogForm* Form) { DuranteIlLavoro = Form->ButtonChiudi->isEnabled(); }, false);
    EXPECT_FALSE(DuranteIlLavoro);
    EXPECT_EQ(Esito, int(QDialog::Accepted));
}

TEST(LogForm, RigheColorateEPuntate) {
    TLogForm Form;
    Form.AddText(QStringLiteral("semplice"));
    Form.AddText(QStringLiteral("verde"), QColor(0, 128, 0), true, 10);
    Form.AddText(QStringLiteral("rossa"), Qt::red, true, 10);
    Form.AddText(QStringLiteral("chiusura"), Qt::gray, false, 10);
    EXPECT_EQ(Form.RichEdit1->toPlainText(), QStringLiteral("semplice\nverde\nrossa\nchiusura"));
    QTextBlock b = Form.RichEdit1->document()->begin();
    EXPECT_EQ(b.textList(), nullptr);
    b = b.next();
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.charFormat().foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(b.blockFormat().textIndent(), 10);
    // Kept to compare identity: the next block must give the same QTextList object, not a second
    // list that looks alike.
    const QTextList* lista = b.textList();
    b = b.next();
    // The bulleted lines that follow each other are one list.
    EXPECT_EQ(b.textList(), lista);
    EXPECT_EQ(b.charFormat().foreground().color(), QColor(Qt::red));
    b = b.next();
    EXPECT_EQ(b.textList(), nullptr);
    EXPECT_EQ(b.charFormat().foreground().color(), QColor(Qt::gray));
}

// The flag asks for automatic closing, yet an exception from the work overrides it. CreateLogForm
// must also keep the exception from reaching the test, which would fail on it.
TEST(LogForm, UnErroreDelLavoroLasciaLaFinestraAperta) {
    bool Vista = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        Vista = true;
        // The status shows where the work stopped.
        EXPECT_EQ(static_cast<TLogForm&>(Finestra).Label1->text(), QStringLiteral("passo 2"));
        return int(QDialog::Rejected);
    });
    CreateLogForm(
        [](TLogForm* Form) {
            Form->StatusLabel1(QStringLiteral("passo 2"));
            RaiseEccezione(QStringLiteral("guasto"));
        },
        true);
    EXPECT_TRUE(Vista);
}

} // namespace
