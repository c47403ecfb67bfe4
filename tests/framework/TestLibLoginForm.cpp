/*
 * Checks three modal dialogs through the functions that open them: login, acceptance of
 * responsibility and entry of a validation code. A lambda queued with AccodaFinestra before each
 * call plays the user, acting on the controls and clicking a button, and gives back the dialog's
 * result. The dynamic_cast to a reference throws if a dialog of another type turns up. The tests
 * then compare what the function returned and, for the login, the caller's variables it may have
 * changed.
 */
#include "framework/LibLoginForm.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

TEST(LoginForm, ConfermaRestituisceIValoriAnnullaLiLasciaComeErano) {
    for (const bool ShowSalva : {true, false}) {
        SCOPED_TRACE(ShowSalva);
        QString Utente = QStringLiteral("mario"), Password = QStringLiteral("vecchia");
        bool Salva = true;
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& f = dynamic_cast<TLoginForm&>(d);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Login"));
            EXPECT_EQ(f.LabelUtente->text(), QStringLiteral("Nome utente"));
            EXPECT_EQ(f.LabelPassword->text(), QStringLiteral("Password"));
            EXPECT_EQ(f.EditUtente->text(), QStringLiteral("mario"));
            EXPECT_EQ(f.EditPassword->text(), QStringLiteral("vecchia"));
            EXPECT_EQ(f.EditPassword->echoMode(), QLineEdit::Password);
            EXPECT_EQ(f.CheckBoxImpostazioni->isHidden(), !ShowSalva);
            // Salva was passed as true, and the box takes that state even when it is hidden.
            EXPECT_TRUE(f.CheckBoxImpostazioni->isChecked());
            f.EditUtente->setText(QStringLiteral("luigi"));
            f.EditPassword->setText(QStringLiteral("nuova"));
            // With the box shown, Salva goes from true to false; with it hidden the user cannot
            // change it, so true must come back.
            if (ShowSalva)
                f.CheckBoxImpostazioni->setChecked(false);
            f.ButtonConferma->click();
            return f.result();
        });
        EXPECT_TRUE(ViewLoginForm(QStringLiteral("Nome utente"), QStringLiteral("Password"), Utente,
                                  ShowSalva, Salva, Password));
        EXPECT_EQ(Utente, QStringLiteral("luigi"));
        EXPECT_EQ(Password, QStringLiteral("nuova"));
        // A hidden box gives back the state it was given.
        EXPECT_EQ(Salva, !ShowSalva);

        RisponditoreTest().AccodaFinestra([](QDialog& d) {
            auto& f = dynamic_cast<TLoginForm&>(d);
            f.EditUtente->setText(QStringLiteral("perso"));
            f.EditPassword->setText(QStringLiteral("persa"));
            // toggle rather than a fixed value, since Salva is now false in the first round and
            // true in the second: either way the box ends up different from the variable.
            f.CheckBoxImpostazioni->toggle();
            f.ButtonAnnulla->click();
            return f.result();
        });
        const bool SalvaPrima = Salva;
        EXPECT_FALSE(ViewLoginForm(QStringLiteral("Nome utente"), QStringLiteral("Password"), Utente,
                                   ShowSalva, Salva, Password));
        // Still the values confirmed in the first half, not the ones typed before cancelling.
        EXPECT_EQ(Utente, QStringLiteral("luigi"));
        EXPECT_EQ(Password, QStringLiteral("nuova"));
        EXPECT_EQ(Salva, SalvaPrima);
    }
}

TEST(ResponsabilitaForm, LaSceltaChiudeSubito) {
    const struct {
        bool Accetto;
        bool Atteso;
    } Casi[] = {{true, true}, {false, false}};
    for (const auto& c : Casi) {
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& f = dynamic_cast<TResponsabilitaForm&>(d);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Responsabilità"));
            // Just the opening words are compared, so the rest of the statement can be reworded
            // without touching this test.
            EXPECT_TRUE(
                f.LabelDichiarazione->text().startsWith(QStringLiteral("Ogni cura è stata posta")));
            EXPECT_FALSE(f.RadioButtonAccetto->isHidden());
            EXPECT_FALSE(f.RadioButtonNonAccetto->isHidden());
            // No close button while a choice is due: the click on a radio button below must itself
            // end the dialog and set its result.
            EXPECT_TRUE(f.ButtonChiudi->isHidden());
            (c.Accetto ? f.RadioButtonAccetto : f.RadioButtonNonAccetto)->click();
            return f.result();
        });
        EXPECT_EQ(CreaResponsabilitaForm(true), c.Atteso);
    }
    // Only to read: no choice, and closing it answers false.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TResponsabilitaForm&>(d);
        EXPECT_TRUE(f.RadioButtonAccetto->isHidden());
        EXPECT_TRUE(f.RadioButtonNonAccetto->isHidden());
        EXPECT_FALSE(f.ButtonChiudi->isHidden());
        f.ButtonChiudi->click();
        return f.result();
    });
    EXPECT_FALSE(CreaResponsabilitaForm(false));
}

TEST(ImpPasswordForm, MostraIlCodiceERestituisceLaRisposta) {
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TImpPasswordForm&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Validazione"));
        EXPECT_EQ(f.GroupBoxCodice->title(), QStringLiteral("Codice identificativo: 12345678"));
        EXPECT_EQ(f.EditCodice->echoMode(), QLineEdit::Password);
        f.EditCodice->setText(QStringLiteral("87654321"));
        f.ButtonConferma->click();
        return f.result();
    });
    EXPECT_EQ(OpenImpPasswordForm(QStringLiteral("12345678")), QStringLiteral("87654321"));
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TImpPasswordForm&>(d);
        f.EditCodice->setText(QStringLiteral("87654321"));
        f.ButtonAnnulla->click();
        return f.result();
    });
    // Cancelling discards the typed code. QString compares null and empty as equal, so this
    // accepts either.
    EXPECT_EQ(OpenImpPasswordForm(QStringLiteral("12345678")), QString());
}

} // namespace
