// The server login window, offscreen: its checks and access parameters, and real connections to
// each engine's test server (accepted, refused with the server's own reason, and a server that
// already holds the program's database); a cluster of its own shows a refused password.

#include "tests/support/ClusterPostgreSQLTest.h"
#include "tests/support/FixtureShell.h"

#include "database/dialetti/LibDBDialetto.h"
#include "framework/LibUtilsFile.h"
#include "shell/LibConfigForm.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibLoginSQLForm.h"
#include "platform/Ambiente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// The window filled with a server's login: the engine, the server with blanks around it, and for
// PostgreSQL the server's own access.
void Compila(TLoginSQLForm& f, const TDBParams& p) {
    const TIndirizzoServer s = AnalizzaNomeServer(p.Server);
    f.EditMotore->setCurrentIndex(s.Motore == mdPostgreSQL ? 1 : 0);
    f.EditServer->setText(QStringLiteral("  ") + s.Host + QStringLiteral("  "));
    f.EditPorta->setValue(s.Porta);
    if (s.Motore != mdPostgreSQL)
        return;
    f.CheckBoxModificaLogin->setChecked(true);
    f.EditAutent->setCurrentIndex(1);
    f.EditUsername->setText(p.Username);
    // As given, even empty: whether a password is needed is the server's to say.
    f.EditPassword->setText(p.Password);
}

QString UltimoDialogo() {
    const QStringList t = TestiDialoghi();
    return t.isEmpty() ? QString() : t.back();
}

TDBParams ParametriIniziali() {
    TDBParams p;
    p.Istanza = QStringLiteral("VELMOR");
    p.Database = QStringLiteral("Vareduz");
    p.Server = QStringLiteral("/cartella/precedente");
    return p;
}

class TestLoginSQLForm : public FixtureImpostazioniDB {
protected:
    // What the window writes for the test server once it connected.
    QString ServerAtteso() const {
        TIndirizzoServer s = AnalizzaNomeServer(Parametri().Server);
        if (s.Motore == mdSQLite)
            s.Host = QDir(s.Host).absolutePath();
        return ComponiNomeServer(s);
    }
};

TEST_P(TestLoginSQLForm, IlTestNonCambiaNullaConnettiAccetta) {
    TDBParams Params = ParametriIniziali();
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TLoginSQLForm&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Selezione del server"));
        Compila(f, Parametri());
        f.ButtonTest->click();
        EXPECT_NE(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(f.DBParams.Server, QStringLiteral("/cartella/precedente"));
        EXPECT_EQ(UltimoDialogo(), QStringLiteral("Test di connessione al server: ") + ServerAtteso() +
                                       QStringLiteral(" avvenuta con successo"));
        f.ButtonConnetti->click();
        return f.result();
    });
    ASSERT_TRUE(LoginSQLServer(Params));
    EXPECT_EQ(TestiDialoghi().size(), 1) << "no question: the server has no database of the program";
    EXPECT_EQ(Params.Server, ServerAtteso()) << "trimmed";
    EXPECT_EQ(Params.Database, QStringLiteral("Vareduz"));
    EXPECT_EQ(Params.Istanza, QStringLiteral("VELMOR"));
    EXPECT_EQ(Params.Authentication, QStringLiteral("auServer"));
    EXPECT_EQ(Params.LoginModificato, IsPostgreSQL());
    // A folder of SQLite databases has no login: none is kept.
    EXPECT_EQ(Params.Username, IsPostgreSQL() ? Parametri().Username : QString());
    EXPECT_TRUE(VerificaConnessioneSQLServer(Params));
}

TEST_P(TestLoginSQLForm, UnServerConIlDatabaseDelProgrammaChiedeConferma) {
    TDBParams Params = ParametriIniziali();
    Params.Database = NomeDatabase(); // the fixture's database exists on the test server
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TLoginSQLForm&>(d);
        Compila(f, Parametri());
        f.ButtonConnetti->click(); // the question's default is "&No"
        EXPECT_NE(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(f.DBParams.Server, QStringLiteral("/cartella/precedente"));
        RisponditoreTest().AccodaRisultato(100); // "&Si"
        f.ButtonConnetti->click();
        return f.result();
    });
    ASSERT_TRUE(LoginSQLServer(Params));
    EXPECT_EQ(Params.Server, ServerAtteso());
    const QStringList Domande = TestiDialoghi();
    ASSERT_EQ(Domande.size(), 2);
    EXPECT_EQ(Domande[0], Domande[1]);
    EXPECT_TRUE(
        Domande[0].startsWith(QStringLiteral("Attenzione: Si sta impostando una nuova \"Istanza/Server\"\r\n"
                                             "questo comporterà un cambiamento della base dati")));

    // The same server again, its login asked once more: nothing changes, nothing is asked.
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TLoginSQLForm&>(d);
        Compila(f, Parametri());
        f.ButtonConnetti->click();
        return f.result();
    });
    ASSERT_TRUE(LoginSQLServer(Params));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'|').toStdString();
}

TEST_P(TestLoginSQLForm, UnaConnessioneRifiutataDiceLaRagioneDelServer) {
    TDBParams Params = ParametriIniziali();
    TDBParams Prova = Parametri();
    // The cause in the user's words; the server's own text, where it is another, among the details.
    QString Causa, Ragione;
    if (IsPostgreSQL()) {
        Prova.Username = QStringLiteral("ruolo_inesistente");
        Causa = QStringLiteral("Il server non conosce l'utente \"ruolo_inesistente\".");
        Ragione = QStringLiteral("role \"ruolo_inesistente\" does not exist");
    } else {
        Prova.Server = QDir(Cartella.Percorso(QStringLiteral("manca"))).absolutePath();
        Causa = QStringLiteral("Cartella del server inesistente: ") + Prova.Server;
    }
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TLoginSQLForm&>(d);
        Compila(f, Prova);
        for (QPushButton* b : {f.ButtonTest, f.ButtonConnetti})
            b->click();
        return f.result();
    });
    EXPECT_FALSE(LoginSQLServer(Params));
    EXPECT_EQ(Params.Server, QStringLiteral("/cartella/precedente"));
    const auto& Messaggi = RisponditoreTest().Dialoghi();
    ASSERT_EQ(Messaggi.size(), 2u);
    for (const TRichiestaDialogo& m : Messaggi) {
        const QStringList Righe = m.Testo.split(QStringLiteral("\r\n"));
        ASSERT_EQ(Righe.size(), 3) << m.Testo.toStdString();
        EXPECT_TRUE(Righe[0].startsWith(QStringLiteral("Impossibile connettersi al server: ")));
        EXPECT_EQ(Righe.mid(1), (QStringList{QString(), Causa}));
        EXPECT_TRUE(Ragione.isEmpty() ? m.Dettagli.isEmpty() : m.Dettagli.contains(Ragione)) << m.Dettagli.toStdString();
    }
}

// From the settings window: the accepted login goes to the settings file for the next start; the
// session in use stays as it is.
TEST_P(TestLoginSQLForm, DalleImpostazioniIlLoginVaNelFile) {
    PrgConf.DBParams = ParametriIniziali();
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TLoginSQLForm&>(d);
        Compila(f, Parametri());
        f.ButtonConnetti->click();
        return f.result();
    });
    TConfigForm Impostazioni;
    Impostazioni.ButtonLoginSQL->click();
    EXPECT_EQ(UltimoDialogo(),
              QStringLiteral(
                  "Per rendere effettive le impostazioni, è necessario uscire e rientrare nel programma"));
    EXPECT_EQ(PrgConf.DBParams.Server, QStringLiteral("/cartella/precedente"));
    TDBParams Letti;
    ASSERT_TRUE(CaricaParametriDatabase(Letti));
    EXPECT_EQ(Letti.Server, ServerAtteso());
    EXPECT_EQ(Letti.LoginModificato, IsPostgreSQL());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLoginSQLForm);

class TestLoginSQLFormControlli : public FixtureImpostazioni {};

TEST_F(TestLoginSQLFormControlli, ControlliEParametriDiAccesso) {
    PrgConf.Dirs.Configs.Configs = Cartella.Percorso(QStringLiteral("Configs/"));
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\Database"),
                               QStringLiteral("PasswordPredefinita"), QStringLiteral("predefinita"), true));
    TLoginSQLForm f;
    f.DBParams.Server = QStringLiteral("pg:/tmp/socket:5433");
    f.DBParams.LoginModificato = true;
    f.DBParams.Authentication = QStringLiteral("auServer");
    f.DBParams.Username = QStringLiteral("ufficio");
    f.DBParams.Password = QStringLiteral("parola");
    f.DBParams.SalvaPassword = true;
    f.FormShow();
    EXPECT_EQ(f.EditMotore->currentIndex(), 1);
    EXPECT_EQ(f.EditServer->text(), QStringLiteral("/tmp/socket"));
    EXPECT_EQ(f.EditPorta->value(), 5433);
    EXPECT_TRUE(f.CheckBoxModificaLogin->isChecked());
    EXPECT_EQ(f.EditAutent->currentIndex(), 1);
    EXPECT_EQ(f.EditUsername->text(), QStringLiteral("ufficio"));
    EXPECT_EQ(f.EditPassword->text(), QStringLiteral("parola"));
    EXPECT_TRUE(f.CheckBoxSavePassword->isChecked());
    EXPECT_TRUE(f.EditUsername->isEnabled());

    // The operating system's login needs no name; going back to the server's empties both.
    f.EditAutent->setCurrentIndex(0);
    EXPECT_FALSE(f.EditUsername->isEnabled());
    EXPECT_EQ(f.EditUsername->text(), QStringLiteral("ufficio"));
    f.EditAutent->setCurrentIndex(1);
    EXPECT_TRUE(f.EditUsername->isEnabled());
    EXPECT_EQ(f.EditUsername->text(), QString());
    EXPECT_EQ(f.EditPassword->text(), QString());
    f.ButtonConnetti->click();
    EXPECT_EQ(UltimoDialogo(), QStringLiteral("Nome utente non inserito"));
    // No password: the window asks the server, which is not there.
    f.EditUsername->setText(QStringLiteral("ufficio"));
    f.ButtonConnetti->click();
    EXPECT_TRUE(UltimoDialogo().startsWith(QStringLiteral("Impossibile connettersi al server: "))) << UltimoDialogo().toStdString();
    f.EditServer->setText(QStringLiteral("   "));
    f.ButtonConnetti->click();
    EXPECT_EQ(UltimoDialogo(), QStringLiteral("Server non selezionato"));
    EXPECT_NE(f.result(), int(QDialog::Accepted));

    // Without the box: the default login, not to be changed. On PostgreSQL its name is the
    // operating system's user, as the engine's own clients take it, unless the machine's settings
    // name another.
    const QByteArray PgUser = qgetenv("PGUSER");
    qunsetenv("PGUSER");
    FissaNomeUtente(QStringLiteral("impiegato"));
    f.CheckBoxModificaLogin->setChecked(false);
    EXPECT_EQ(f.EditAutent->currentIndex(), 1);
    EXPECT_EQ(f.EditUsername->text(), QStringLiteral("impiegato"));
    EXPECT_EQ(f.EditPassword->text(), QStringLiteral("predefinita"));
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\Database"),
                               QStringLiteral("UtentePredefinito"), QStringLiteral("contabile"), true));
    f.CheckBoxModificaLogin->setChecked(true);
    f.CheckBoxModificaLogin->setChecked(false);
    EXPECT_EQ(f.EditUsername->text(), QStringLiteral("contabile"));
    FissaNomeUtente(std::nullopt);
    if (!PgUser.isNull())
        qputenv("PGUSER", PgUser);
    for (QWidget* w : std::initializer_list<QWidget*>{f.EditAutent, f.EditUsername, f.EditPassword,
                                                      f.CheckBoxSavePassword})
        EXPECT_FALSE(w->isEnabled());
    f.CheckBoxModificaLogin->setChecked(true);
    EXPECT_EQ(f.EditUsername->text(), QStringLiteral("ufficio"));

    // A folder of SQLite databases asks for no login, and shows none: no other engine's
    // administrator name, no password.
    f.EditMotore->setCurrentIndex(0);
    EXPECT_EQ(f.LabelServer->text(), QStringLiteral("Cartella:"));
    EXPECT_TRUE(f.EditPorta->isHidden());
    EXPECT_FALSE(f.CheckBoxModificaLogin->isEnabled());
    EXPECT_FALSE(f.EditUsername->isEnabled());
    EXPECT_EQ(f.EditUsername->text(), QString());
    EXPECT_EQ(f.EditPassword->text(), QString());
}

TEST_F(TestLoginSQLFormControlli, AnnullaLasciaIParametriComeErano) {
    TDBParams Params = ParametriIniziali();
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TLoginSQLForm&>(d);
        EXPECT_EQ(f.EditMotore->currentIndex(), 0);
        EXPECT_EQ(f.EditServer->text(), QStringLiteral("/cartella/precedente"));
        f.EditServer->setText(QStringLiteral("/altra"));
        f.ButtonAnnulla->click();
        return f.result();
    });
    EXPECT_FALSE(LoginSQLServer(Params));
    EXPECT_EQ(Params.Server, QStringLiteral("/cartella/precedente"));
}

TEST_F(TestLoginSQLFormControlli, UnaPasswordSbagliataRifiutataDalServer) {
    TClusterPostgreSQLTest Cluster(QStringLiteral("Parola-Segreta1"));
    if (!Cluster.ProgrammiDisponibili())
        GTEST_SKIP() << Cluster.Motivo().toStdString();
    ASSERT_TRUE(Cluster.Avviato()) << Cluster.Motivo().toStdString();
    TDBParams Server;
    Server.Server = Cluster.NomeServer();
    Server.Username = QStringLiteral("postgres");
    TLoginSQLForm f;
    f.DBParams = ParametriIniziali();
    f.FormShow();
    for (const char* Password : {"", "sbagliata", "Parola-Segreta1"}) {
        Server.Password = QLatin1String(Password);
        Compila(f, Server);
        f.ButtonTest->click();
    }
    // The same login once the server has stopped.
    ASSERT_NO_FATAL_FAILURE(Cluster.Ferma());
    f.ButtonConnetti->click();
    const auto& Messaggi = RisponditoreTest().Dialoghi();
    ASSERT_EQ(Messaggi.size(), 4u) << TestiDialoghi().join(u'\n').toStdString();
    // A missing password is refused by the server, with its reason, not by the window; each
    // refusal says in the user's words which it is, the server's own text among the details.
    const auto Causa = [](const TRichiestaDialogo& m) {
        const QStringList Righe = m.Testo.split(QStringLiteral("\r\n"));
        EXPECT_TRUE(Righe[0].startsWith(QStringLiteral("Impossibile connettersi al server: "))) << m.Testo.toStdString();
        return Righe.size() == 3 && Righe[1].isEmpty() ? Righe[2] : m.Testo;
    };
    EXPECT_EQ(Causa(Messaggi[0]), QStringLiteral("Il server chiede una password e non ne è stata indicata nessuna."));
    EXPECT_EQ(Causa(Messaggi[1]), QStringLiteral("Il server ha rifiutato la password dell'utente \"postgres\"."));
    EXPECT_TRUE(Messaggi[1].Dettagli.contains(QStringLiteral("password authentication failed for user \"postgres\"")))
        << Messaggi[1].Dettagli.toStdString();
    EXPECT_TRUE(Messaggi[2].Testo.endsWith(QStringLiteral(" avvenuta con successo"))) << Messaggi[2].Testo.toStdString();
    EXPECT_TRUE(Causa(Messaggi[3]).startsWith(QStringLiteral("Il server non è raggiungibile: non è avviato")))
        << Messaggi[3].Testo.toStdString();
    EXPECT_FALSE(Messaggi[3].Dettagli.isEmpty());
}

} // namespace
