/*
 * Runs the calculator and the text prompt as modal windows driven by a script. Each test queues a
 * function with the answerer, then calls the opening routine; the function runs while the window
 * is open, presses its buttons, and the value it returns serves as the window's result. After that
 * the test looks at the string handed back to the caller. Expressions use a decimal point, while
 * start values and results use a comma.
 */
#include "framework/LibCalcForm.h"
#include "framework/LibInputQueryForm.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The cast is unchecked: it holds only when the window opened after queuing is the calculator.
TCalcForm& Calcolatrice(QDialog& Finestra) {
    return static_cast<TCalcForm&>(Finestra);
}

// Looks buttons up by their caption and clicks them in order. A failed ASSERT leaves only this
// helper, so the calling function goes on with the remaining keys unpressed.
void Premi(TCalcForm& Form, const QStringList& Tasti) {
    for (const QString& Tasto : Tasti) {
        QPushButton* Pulsante = Form.Tasto(Tasto);
        ASSERT_NE(Pulsante, nullptr) << Tasto.toStdString();
        Pulsante->click();
    }
}

TEST(Calcolatrice, ValoreInizialeRisultatoERiporto) {
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        TCalcForm& Form = Calcolatrice(Finestra);
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("Calcolatrice"));
        EXPECT_FALSE(Form.BitBtn1->isHidden());
        // The start value arrives as 12,5 and is rewritten with a point, the form the expression
        // uses.
        EXPECT_EQ(Form.edtExpression->text(), QStringLiteral("12.5"));
        Premi(Form, {QStringLiteral("=")});
        EXPECT_EQ(Form.EditResult->text(), QStringLiteral("12,5"));
        // The expression becomes 12.5*2, worth 25, but it is not evaluated again because a result
        // is already on show.
        Premi(Form, {QStringLiteral("*"), QStringLiteral("2"), QStringLiteral("Riporta")});
        return Form.result();
    });
    // A marker value, so that a call that leaves the string alone would be noticed.
    QString Result = QStringLiteral("non toccato");
    OpenCalcForm(QStringLiteral("12,5"), true, Result);
    // The result field showed 12,5 already, so "Riporta" carries it back as shown.
    EXPECT_EQ(Result, QStringLiteral("12,5"));
}

TEST(Calcolatrice, TastieraCancellaEInvio) {
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        TCalcForm& Form = Calcolatrice(Finestra);
        EXPECT_TRUE(Form.edtExpression->text().isEmpty()); // a start value of 0
        EXPECT_TRUE(Form.BitBtn1->isHidden());
        // The brackets come first: 3.5+4 = 7.5, times 2 gives 15. Without them the result would be
        // 11.
        Premi(Form, {"2", "*", "(", "3", ".", "5", "+", "4", ")"});
        EXPECT_EQ(Form.edtExpression->text(), QStringLiteral("2*(3.5+4)"));
        Q_EMIT Form.edtExpression->returnPressed(); // Enter evaluates like "="
        EXPECT_EQ(Form.EditResult->text(), QStringLiteral("15"));
        Premi(Form, {QStringLiteral("Cancella")});
        EXPECT_TRUE(Form.edtExpression->text().isEmpty());
        EXPECT_TRUE(Form.EditResult->text().isEmpty());
        // 7/2 gives 3.5, which reaches the caller as 3,5.
        Premi(Form, {"7", "/", "2", "Riporta"}); // evaluated first when there is no result
        return Form.result();
    });
    QString Result;
    OpenCalcForm(QStringLiteral("0"), false, Result);
    EXPECT_EQ(Result, QStringLiteral("3,5"));
}

TEST(Calcolatrice, UnErroreNonRiportaUnValoreAMeta) {
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        TCalcForm& Form = Calcolatrice(Finestra);
        EXPECT_TRUE(Form.edtExpression->text().isEmpty()); // not a number: empty
        // Evaluation reaches 1000, then fails in the second term, where "-" follows "*". Counting
        // from 0, that sign is at position 7, where the cursor is expected.
        Form.edtExpression->setText(QStringLiteral("1000+2*-3"));
        Premi(Form, {QStringLiteral("=")});
        EXPECT_EQ(Form.EditResult->text(), QStringLiteral("1000")); // the value reached is shown
        // The partial 1000 must not be carried back: the expression is evaluated again, the error
        // clears the result field and the window does not accept.
        Premi(Form, {QStringLiteral("Riporta")});
        EXPECT_NE(Form.result(), int(QDialog::Accepted)); // the window stays open
        EXPECT_TRUE(Form.EditResult->text().isEmpty());
        EXPECT_EQ(Form.edtExpression->cursorPosition(), 7); // on the stray "-"
        return int(QDialog::Accepted);                      // even a forced OK carries nothing back
    });
    QString Result = QStringLiteral("x");
    OpenCalcForm(QStringLiteral("abc"), true, Result);
    EXPECT_TRUE(Result.isEmpty());

    // Once mended, the same window carries the new value.
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        TCalcForm& Form = Calcolatrice(Finestra);
        // Division by zero counts as an error too, so the window stays open and the expression can
        // be mended in place.
        Form.edtExpression->setText(QStringLiteral("5/0"));
        Premi(Form, {QStringLiteral("Riporta")});
        EXPECT_NE(Form.result(), int(QDialog::Accepted));
        Form.edtExpression->setText(QStringLiteral("5/2"));
        Premi(Form, {QStringLiteral("Riporta")});
        return Form.result();
    });
    // Result is empty from the previous call, so 2,5 can only come from the second expression.
    OpenCalcForm(QString(), true, Result);
    EXPECT_EQ(Result, QStringLiteral("2,5"));
}

TEST(Calcolatrice, ChiusaSenzaRiportoRestituisceVuoto) {
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        // A result is on show when the window is closed, yet without "Riporta" the caller gets an
        // empty string, not 9 and not the old value.
        Premi(Calcolatrice(Finestra), {QStringLiteral("9"), QStringLiteral("=")});
        return int(QDialog::Rejected);
    });
    QString Result = QStringLiteral("x");
    OpenCalcForm(QStringLiteral("1"), true, Result);
    EXPECT_TRUE(Result.isEmpty());
}

// The prompt returns true and the new text on OK; on "Annulla" it returns false and leaves the
// caller's string as it was.
TEST(InputQueryForm, OkRestituisceIlTestoAnnullaLasciaIlValore) {
    struct TCaso {
        const char* Pulsante;
        bool Risultato;
        const char* Valore;
    };
    for (const TCaso& Caso :
         {TCaso{"ButtonOK", true, "nuovo valore"}, TCaso{"ButtonAnnulla", false, "iniziale"}}) {
        SCOPED_TRACE(Caso.Pulsante);
        RisponditoreTest().AccodaFinestra([&](QDialog& Form) {
            EXPECT_EQ(Form.windowTitle(), QStringLiteral("Titolo"));
            EXPECT_EQ(Form.findChild<QLabel*>(QStringLiteral("LabelRichiesta"))->text(),
                      QStringLiteral("Nome:"));
            auto* Edit = Form.findChild<QLineEdit*>(QStringLiteral("Edit"));
            EXPECT_EQ(Edit->text(), QStringLiteral("iniziale"));
            // The start text is wholly selected, so typing replaces it.
            EXPECT_EQ(Edit->selectedText(), QStringLiteral("iniziale"));
            EXPECT_EQ(Edit->maxLength(), 255);
            // The text is changed in both cases, which shows that "Annulla" drops an edit already
            // made.
            Edit->setText(QStringLiteral("nuovo valore"));
            Form.findChild<QPushButton*>(QString::fromLatin1(Caso.Pulsante))->click();
            return Form.result();
        });
        QString Valore = QStringLiteral("iniziale");
        EXPECT_EQ(InputQueryForm(QStringLiteral("Titolo"), QStringLiteral("Nome:"), Valore), Caso.Risultato);
        EXPECT_EQ(Valore, QString::fromLatin1(Caso.Valore));
    }
}

} // namespace
