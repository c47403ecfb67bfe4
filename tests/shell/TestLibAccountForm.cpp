// The account windows, offscreen on both engines: who reaches the accounts manager, the account
// login, the checks of the account window and the manager's operations.

#include "tests/support/FixtureShell.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "shell/LibAccountForm.h"
#include "shell/LibAccountLoginForm.h"
#include "shell/LibAccounts.h"
#include "shell/LibAccountsManagerForm.h"
#include "shell/LibConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The refusal shown to a user who logs in without being an administrator. The tests look for it
// after a standard user's login and require it to be absent after an administrator's.
const QString Amministratore =
    QStringLiteral("Per accedere alla gestione account è necessario avere i diritti di "
                   "amministratore");

// Windows are answered by scripts queued before the action that opens them. Each script serves one
// window, in queue order, and its return value stands for the result of that window. A test must
// therefore queue first, in the order the windows will open, and only then call the opening
// function.
class TestAccountForm : public FixtureAccounts {
protected:
    // The next window is the manager: what its list shows.
    static void ApriManager(QStringList& Nomi) {
        // The list is captured by reference because the script runs later, when the window opens,
        // so the caller's list must still be alive then. Names are appended, so a list passed to
        // two openings collects both.
        RisponditoreTest().AccodaFinestra([&Nomi](QDialog& d) {
            // Casting to a reference throws std::bad_cast if another kind of window turns up, so a
            // script can't quietly read the wrong one.
            auto& f = dynamic_cast<TAccountsManagerForm&>(d);
            for (int i = 0; i < f.TreeListAccount->topLevelItemCount(); ++i)
                Nomi << f.TreeListAccount->topLevelItem(i)->text(0);
            return int(QDialog::Rejected);
        });
    }
    // The next window is the account login: the name and password typed, then "Conferma".
    static void Login(const QString& Nome, const QString& Password) {
        // Captured by value: the arguments are often temporaries of the caller's statement, gone
        // before the window opens and the script runs.
        RisponditoreTest().AccodaFinestra([=](QDialog& d) {
            auto& f = dynamic_cast<TAccountLoginForm&>(d);
            // On the way to the manager the login doesn't offer its own button for it, unlike the
            // login opened with true as second argument in the expired account test.
            EXPECT_TRUE(f.ButtonGestioneAccounts->isHidden());
            f.EditNomeAccount->setCurrentText(Nome);
            f.EditPassword->setText(Password);
            // The window's own result is handed back, so it is the login's check, not the script,
            // that decides whether the opener goes on.
            f.ButtonOk->click();
            return f.result();
        });
    }
    // The list grows across openings until the responder is reset with Azzera, which is why some
    // expectations below name two windows and others only the last attempt's.
    static QStringList Finestre() { return RisponditoreTest().FinestreMostrate(); }
};

// With no administrator among the accounts there is nobody to ask for, so the manager is the first
// window shown, with no login before it.
TEST_P(TestAccountForm, SenzaAmministratoriIlManagerSiApreSubito) {
    // From the settings window, with no account at all.
    QStringList Nomi;
    ApriManager(Nomi);
    TConfigForm Impostazioni;
    Impostazioni.ButtonAccounts->click();
    EXPECT_EQ(Finestre(), QStringList{"AccountsManagerForm"});
    // A standard user alone guards nothing either.
    Riga(QStringLiteral("Luigi"), taUtenteStandard, QStringLiteral("31/12/2025"));
    ApriManager(Nomi);
    OpenAccountsManagerForm(false);
    EXPECT_EQ(Finestre(), (QStringList{"AccountsManagerForm", "AccountsManagerForm"}));
    // One name only, although the list was passed to both openings: the first found no accounts
    // and added nothing.
    EXPECT_EQ(Nomi, QStringList{"Luigi"});
}

TEST_P(TestAccountForm, IlManagerAmmetteSoloGliAmministratori) {
    Riga(QStringLiteral("Capo"), taAmministratore);
    Riga(QStringLiteral("Luigi"), taUtenteStandard, QStringLiteral("31/12/2025"));
    // The name in the settings is the one the login window must propose when it opens.
    PrgConf.Impostazioni.ApplicazioneUtente.NomeAccount = QStringLiteral("Luigi");

    // A standard user with the right password is refused, not admitted.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TAccountLoginForm&>(d);
        EXPECT_EQ(f.EditNomeAccount->currentText(), QStringLiteral("Luigi")) << "the name of the settings";
        // The login lists standard users too; their rights are judged only after the password.
        EXPECT_EQ(f.EditNomeAccount->count(), 2);
        f.EditPassword->setText(QStringLiteral("segreto1"));
        f.ButtonOk->click();
        return f.result();
    });
    OpenAccountsManagerForm(false);
    // Only the login was shown: the right password of a standard user doesn't lead on to the
    // manager.
    EXPECT_EQ(Finestre(), QStringList{"AccountLoginForm"});
    EXPECT_TRUE(DialogoMostrato(Amministratore));

    // A wrong password keeps the login open; cancelling it opens nothing.
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TAccountLoginForm&>(d);
        f.EditNomeAccount->setCurrentText(QStringLiteral("Capo"));
        f.EditPassword->setText(QStringLiteral("sbagliata"));
        f.ButtonOk->click();
        // Rejected is also the value a QDialog starts with, so this shows that the click didn't
        // accept the window. The script then returns Rejected itself, in place of the user
        // cancelling.
        EXPECT_EQ(f.result(), int(QDialog::Rejected));
        return int(QDialog::Rejected);
    });
    OpenAccountsManagerForm(false);
    EXPECT_EQ(Finestre(), QStringList{"AccountLoginForm"});
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Password non valida")));

    // An administrator reaches it.
    RisponditoreTest().Azzera();
    // Both name and password are typed in a different case from the stored ones, and must still
    // match. This script has to be queued before the manager's, since the login opens first.
    Login(QStringLiteral("capo"), QStringLiteral("SEGRETO1"));
    QStringList Nomi;
    ApriManager(Nomi);
    OpenAccountsManagerForm(false);
    EXPECT_EQ(Finestre(), (QStringList{"AccountLoginForm", "AccountsManagerForm"}));
    EXPECT_EQ(Nomi, (QStringList{"Capo", "Luigi"}));
    EXPECT_FALSE(DialogoMostrato(Amministratore));
}

TEST_P(TestAccountForm, UnAccountScadutoNonPuoDigitareLaPassword) {
    // The boundary of the expiry: an account expiring today already counts as expired, while one
    // expiring tomorrow can still be used.
    Riga(QStringLiteral("Luigi"), taUtenteStandard, QStringLiteral("01/03/2025")); // today
    Riga(QStringLiteral("Anna"), taUtenteStandard, QStringLiteral("02/03/2025"));
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TAccountLoginForm&>(d);
        EXPECT_FALSE(f.ButtonGestioneAccounts->isHidden());
        // The window opens on Luigi, the name passed by the caller, so the password field must be
        // disabled before anything is chosen.
        EXPECT_FALSE(f.EditPassword->isEnabled());
        f.EditNomeAccount->setCurrentText(QStringLiteral("Anna"));
        EXPECT_TRUE(f.EditPassword->isEnabled());
        f.EditPassword->setText(QStringLiteral("Segreto1"));
        // Going back to the expired account, here typed in lower case, must both disable the field
        // and empty it, so that the password typed for Anna isn't carried over to Luigi.
        f.EditNomeAccount->setCurrentText(QStringLiteral("luigi"));
        EXPECT_FALSE(f.EditPassword->isEnabled());
        EXPECT_EQ(f.EditPassword->text(), QString());
        f.ButtonOk->click();
        return f.result();
    });
    // The returned name is empty because the login wasn't accepted.
    EXPECT_EQ(OpenAccountLoginForm(QStringLiteral("Luigi"), true), QString());
    EXPECT_EQ(TestiDialoghi(), QStringList{"Account scaduto"});
}

TEST_P(TestAccountForm, LaFinestraAccountControllaPrimaDiSalvare) {
    Riga(QStringLiteral("Luigi"), taUtenteStandard, QStringLiteral("31/12/2025"));
    QStringList Messaggi;
    // The text of the latest dialog, or an empty string when there was none, so that a missing
    // message fails the comparison instead of calling back() on an empty list.
    const auto Ultimo = [] {
        const QStringList t = TestiDialoghi();
        return t.isEmpty() ? QString() : t.back();
    };
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TAccountForm&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Inserimento nuovo utente"));
        EXPECT_FALSE(f.Variazione);
        EXPECT_TRUE(f.LabelPswInvariata->isHidden());
        // An administrator may always print and has no account expiry.
        EXPECT_EQ(f.EditTipoAccount->currentIndex(), 0);
        EXPECT_FALSE(f.EditAccountScadeIl->isEnabled());
        EXPECT_TRUE(f.EditDirittiStampa->isChecked());
        EXPECT_FALSE(f.EditDirittiStampa->isEnabled());
        // From 1 March, 30 days lead to 31 March, 60 to 30 April and 90 to 30 May.
        EXPECT_EQ(f.EditScadenzaPassword->text(), QStringLiteral("30/05/2025")) << "90 days from today";
        // The rows also fix the order of the checks. A five-character confirmation that differs
        // from the password is reported for its length, not for the difference, so lengths come
        // first. The impossible date 99/99/9999 is reported as expired, and LUIGI is refused
        // against the stored Luigi because names clash regardless of case.
        const struct {
            const char* Nome;
            const char* Psw;
            const char* Conferma;
            const char* Scadenza;
            const char* Messaggio;
        } Casi[] = {
            {"", "Segreto1", "Segreto1", "30/05/2025", "Nome account non inserito"},
            {"Mario", "", "Segreto1", "30/05/2025", "Password non inserita"},
            {"Mario", "Segreto1", "", "30/05/2025", "Conferma password non inserita"},
            {"Mario", "Abc12", "Abc12", "30/05/2025", "Lunghezza password non valida.\r\nMinimo 6 caratteri"},
            {"Mario", "Segreto1", "Abc12", "30/05/2025",
             "Lunghezza conferma password non valida.\r\nMinimo 6 caratteri"},
            {"Mario", "Segreto1", "Segreto2", "30/05/2025", "Password differenti"},
            {"Mario", "Segreto1", "Segreto1", "", "Data scadenza password non assegnata"},
            {"Mario", "Segreto1", "Segreto1", "01/03/2025", "Data scadenza password non valida (Scade oggi)"},
            {"Mario", "Segreto1", "Segreto1", "28/02/2025",
             "Data scadenza password non valida (Già scaduta)"},
            {"Mario", "Segreto1", "Segreto1", "99/99/9999",
             "Data scadenza password non valida (Già scaduta)"},
            {"LUIGI", "Segreto1", "Segreto1", "30/05/2025",
             "Impossibile completare l'operazione.\r\nEsiste già un account con questo nome"},
        };
        // All the cases go through the same open window, so each one sets all four fields again
        // and leaves nothing over from the case before.
        for (const auto& c : Casi) {
            f.EditNomeAccount->setText(QLatin1String(c.Nome));
            f.EditPsw->setText(QLatin1String(c.Psw));
            f.EditPswConferma->setText(QLatin1String(c.Conferma));
            f.EditScadenzaPassword->setText(QLatin1String(c.Scadenza));
            f.ButtonOK->click();
            EXPECT_NE(f.result(), int(QDialog::Accepted)) << c.Messaggio;
            Messaggi << Ultimo();
            // The expected texts hold accented letters and are read as UTF-8; the typed values are
            // plain ASCII, for which Latin-1 is enough.
            EXPECT_EQ(Messaggi.back(), QString::fromUtf8(c.Messaggio));
        }
        // The one record is Luigi, inserted at the start.
        EXPECT_EQ(GetNumeroRecords(QLatin1String(TabellaAccounts)), 1) << "nothing refused was saved";
        // Passwords compare in upper case; a standard user with print rights of his own.
        f.EditNomeAccount->setText(QStringLiteral("Mario"));
        f.EditPsw->setText(QStringLiteral("Segreto1"));
        f.EditPswConferma->setText(QStringLiteral("SEGRETO1"));
        f.EditScadenzaPassword->setText(QStringLiteral("30/05/2025"));
        // The type is changed before the account expiry is typed, because it is the change to
        // standard user that enables that field. It also clears the print rights an administrator
        // has by default.
        f.EditTipoAccount->setCurrentIndex(1);
        EXPECT_TRUE(f.EditAccountScadeIl->isEnabled());
        EXPECT_FALSE(f.EditDirittiStampa->isChecked());
        f.EditAccountScadeIl->setText(QStringLiteral("31/12/2025"));
        f.EditDescrizione->setText(QStringLiteral("Collaboratore"));
        f.ButtonOK->click();
        return f.result();
    });
    QString Nome;
    // An empty name asks for a new account; the second argument receives the name that was saved.
    EXPECT_TRUE(OpenAccountForm(QString(), Nome));
    EXPECT_EQ(Nome, QStringLiteral("Mario"));
    TAccountData a;
    ASSERT_TRUE(GetAccount(QStringLiteral("Mario"), a));
    EXPECT_EQ(a.Tipo, taUtenteStandard);
    EXPECT_EQ(a.DataScadenzaAccount, QStringLiteral("31/12/2025"));
    EXPECT_EQ(a.DirittiDiStampa, 0);
    EXPECT_EQ(a.Descrizione, QStringLiteral("Collaboratore"));
    EXPECT_TRUE(VerificaPasswordAccount(QStringLiteral("Mario"), QStringLiteral("segreto1")));
}

TEST_P(TestAccountForm, ModificaSenzaNuovaPasswordTieneQuellaDiPrima) {
    Riga(QStringLiteral("Luigi"), taUtenteStandard, QStringLiteral("31/12/2025"));
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TAccountForm&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Modifica account - Luigi"));
        EXPECT_TRUE(f.Variazione);
        EXPECT_TRUE(f.EditNomeAccount->isReadOnly());
        EXPECT_FALSE(f.LabelPswInvariata->isHidden());
        EXPECT_EQ(f.EditPsw->text(), QString());
        EXPECT_EQ(f.EditAccountScadeIl->text(), QStringLiteral("31/12/2025"));
        // Becoming an administrator: print rights and no account expiry.
        f.EditTipoAccount->setCurrentIndex(0);
        EXPECT_TRUE(f.EditDirittiStampa->isChecked());
        // Switching the password expiry off empties its date, and the save must then accept the
        // empty date that is refused for a new account with the expiry on.
        f.EditDisabilitaScadenzaPassword->setChecked(true);
        EXPECT_EQ(f.EditScadenzaPassword->text(), QString());
        // Both password fields are still empty here. On an existing account that means keeping the
        // stored password, whereas a new account is refused without one.
        f.ButtonOK->click();
        return f.result();
    });
    QString Nome;
    // The account is found by a name in another case, while the window title shows the stored
    // spelling.
    EXPECT_TRUE(OpenAccountForm(QStringLiteral("luigi"), Nome));
    TAccountData a;
    ASSERT_TRUE(GetAccount(QStringLiteral("Luigi"), a));
    EXPECT_EQ(a.Tipo, taAmministratore);
    EXPECT_EQ(a.DirittiDiStampa, 1);
    // The date stored before, 31/12/2025, must be gone: it doesn't outlive the change to
    // administrator.
    EXPECT_EQ(a.DataScadenzaAccount, QString());
    EXPECT_EQ(a.DisabilitaScadenzaPassword, 1);
    EXPECT_TRUE(VerificaPasswordAccount(QStringLiteral("Luigi"), QStringLiteral("Segreto1")));
}

TEST_P(TestAccountForm, RinominaEdEliminaDalManager) {
    Riga(QStringLiteral("Mario"), taAmministratore);
    // Inserted after Mario, so that Luigi coming first in the list proves the ordering by name.
    Riga(QStringLiteral("Luigi"), taUtenteStandard, QStringLiteral("31/12/2025"));
    // The new name typed in the input window, then "&OK".
    const auto NuovoNome = [](const QString& Nome) {
        // The name is copied because the input window opens only at the later click on the rename
        // button, after this helper has returned.
        RisponditoreTest().AccodaFinestra([=](QDialog& d) {
            auto& f = dynamic_cast<TInputMessaggioForm&>(d);
            // The old name is Mario in all three attempts, since the first two are refused and
            // change nothing.
            EXPECT_EQ(f.LabelContenuto->text(), QStringLiteral("Rinomina account da \"Mario\" a"));
            f.EditInput->setCurrentText(Nome);
            f.Pulsanti[0]->click();
            return f.result();
        });
    };
    // The windows and answers for renaming and deleting are queued from inside this script, each
    // just before its click, because they open while the manager is still running.
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TAccountsManagerForm&>(d);
        EXPECT_EQ(f.LabelHeader->text(), QStringLiteral(" Elenco accounts (2)"));
        // In name order, the first one focused.
        QTreeWidgetItem* Luigi = f.TreeListAccount->topLevelItem(0);
        EXPECT_EQ(f.TreeListAccount->currentItem(), Luigi);
        EXPECT_EQ(Luigi->text(0), QStringLiteral("Luigi"));
        EXPECT_EQ(Luigi->text(1), QStringLiteral("Utente standard"));
        EXPECT_EQ(Luigi->text(3), QStringLiteral("31/12/2025"));
        EXPECT_EQ(Luigi->text(4), QStringLiteral("Nessuna scadenza"));
        EXPECT_EQ(Luigi->text(5), QStringLiteral("No"));
        f.TreeListAccount->setCurrentItem(f.TreeListAccount->topLevelItem(1));
        // The same name in another case, and a name in use, are refused.
        NuovoNome(QStringLiteral("MARIO"));
        f.ButtonRinomina->click();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nuovo nome account non valido")));
        NuovoNome(QStringLiteral("luigi"));
        f.ButtonRinomina->click();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Esiste già un account con questo nome")));
        NuovoNome(QStringLiteral("Giuseppe"));
        f.ButtonRinomina->click();
        // Giuseppe sorts before Luigi, so the renamed account moves from the second row to the
        // first, and the selection must follow it rather than stay on the row.
        EXPECT_EQ(f.TreeListAccount->currentItem()->text(0), QStringLiteral("Giuseppe"));
        // Deleting asks first; only "Conferma" deletes.
        EXPECT_EQ(f.TreeListAccount->topLevelItem(1)->text(0), QStringLiteral("Luigi"));
        // Luigi is now on the second row, having been on the first before the rename.
        f.TreeListAccount->setCurrentItem(f.TreeListAccount->topLevelItem(1));
        // 0 stands for any answer other than "Conferma", whose result is 100 in the second
        // attempt.
        RisponditoreTest().AccodaRisultato(0);
        f.ButtonElimina->click();
        EXPECT_EQ(f.TreeListAccount->topLevelItemCount(), 2);
        f.TreeListAccount->setCurrentItem(f.TreeListAccount->topLevelItem(1));
        RisponditoreTest().AccodaRisultato(100);
        f.ButtonElimina->click();
        EXPECT_EQ(f.LabelHeader->text(), QStringLiteral(" Elenco accounts (1)"));
        return int(QDialog::Rejected);
    });
    // With true the manager opens without a login even though Mario is an administrator; the tests
    // passing false get the login in that case.
    OpenAccountsManagerForm(true);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Procedere con la rimozione dell'account: ")));
    const std::unique_ptr<QStringList> Nomi = GetListaAccounts();
    ASSERT_TRUE(Nomi);
    EXPECT_EQ(Nomi->size(), 1);
    // The remaining account is the renamed one, still an administrator: renaming didn't change its
    // type.
    EXPECT_EQ(GetNumeroAmministratori(), 1);
}

TEST_P(TestAccountForm, CtrlShiftF12ChiedeIlCodiceDiSblocco) {
    Riga(QStringLiteral("Capo"), taAmministratore);
    TAccountLoginForm f;
    // The shortcut needs exactly Ctrl and Shift: with Shift missing, or Alt added, the key is left
    // unhandled and no window opens.
    EXPECT_FALSE(f.FormKeyDown(Qt::Key_F12, Qt::ControlModifier));
    EXPECT_FALSE(f.FormKeyDown(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
    EXPECT_TRUE(Finestre().isEmpty());
    // No answer: no manager.
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier));
    // No script was queued for the code window, so it gets no answer. It must be the only window
    // shown, without the manager after it.
    EXPECT_EQ(Finestre(), QStringList{"ImpPasswordForm"});
}

// Parameterized tests run only through an instantiation of their suite; without this line none of
// the cases above would run.
ZOV_SU_ENTRAMBI_I_MOTORI(TestAccountForm);

} // namespace
