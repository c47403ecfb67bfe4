#include "tests/support/DiscoPienoTest.h"
#include "tests/support/FixtureShell.h"

#include "database/backup/LibBackup.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "platform/Ambiente.h"
#include "shell/LibComandi.h"
#include "shell/LibConfigForm.h"
#include "shell/LibImpostazioni.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

QStringList PagineVisibili(const TConfigForm& f) {
    QStringList Pagine;
    for (int i = 0; i < f.PageControlImpostazioni->count(); ++i)
        if (f.PageControlImpostazioni->isTabVisible(i))
            Pagine << f.PageControlImpostazioni->tabText(i);
    return Pagine;
}

QString PaginaAttiva(const TConfigForm& f) {
    return f.PageControlImpostazioni->tabText(f.PageControlImpostazioni->currentIndex());
}

QString UltimoDialogo() {
    const auto& d = RisponditoreTest().Dialoghi();
    return d.empty() ? QString() : d.back().Testo;
}

class TestConfigForm : public FixtureImpostazioni {};

TEST_F(TestConfigForm, LivelliEPagine) {
    struct TCaso {
        const char* Sigla;
        void (TConfigForm::*Livello)();
        QStringList Pagine;
        QString Attiva, Intestazione;
    };
    const QString Generale =
        QStringLiteral("Impostazioni valide per tutte le applicazioni e per tutti gli utenti");
    const TCaso Casi[] = {
        {"ZOV",
         &TConfigForm::ButtonGeneraleClick,
         {"Generale", "Backup e ripristino", "Connessione database", "Servizi online"},
         "Generale",
         Generale},
        {"ZOV",
         &TConfigForm::ButtonUtenteClick,
         {"Utente"},
         "Utente",
         "Impostazioni valide per l'utente (Mario)"},
        {"F24",
         &TConfigForm::ButtonApplicazioneClick,
         {"F24"},
         "F24",
         "Impostazioni valide per l'applicazione (Persone Fisiche - 2025)"},
        {"ZOV",
         &TConfigForm::ButtonUtenteApplicazioneClick,
         {"Applicazione - Utente"},
         "Applicazione - Utente",
         "Impostazioni valide per l'applicazione e l'utente (Persone Fisiche - 2025 * Mario)"},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Attiva.toStdString());
        PrgConf.AppInfo.Sigla = QLatin1String(c.Sigla);
        TConfigForm f;
        f.FormShow();
        EXPECT_EQ(PagineVisibili(f),
                  (QStringList{"Generale", "Backup e ripristino", "Connessione database", "Servizi online"}));
        // The application level has settings only in the F24 model: elsewhere it is not offered.
        EXPECT_EQ(f.ButtonApplicazione->isHidden(), PrgConf.AppInfo.Sigla != QLatin1String("F24"));
        (f.*c.Livello)();
        EXPECT_EQ(PagineVisibili(f), c.Pagine);
        EXPECT_EQ(PaginaAttiva(f), c.Attiva);
        EXPECT_EQ(f.LabelHeader->text(), c.Intestazione);
        int Premuti = 0;
        for (QPushButton* b :
             {f.ButtonGenerale, f.ButtonUtente, f.ButtonApplicazione, f.ButtonUtenteApplicazione})
            Premuti += b->isChecked();
        EXPECT_EQ(Premuti, 1);
    }
}

// Every page, caption, button and box of the settings window speaks plain Italian: no English
// word of the engines or of the web services a user does not know.
TEST_F(TestConfigForm, TestiInItaliano) {
    TConfigForm f;
    f.FormShow();
    QStringList testi;
    for (const QTabWidget* t : f.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            testi << t->tabText(i);
    for (const QLabel* l : f.findChildren<QLabel*>())
        testi << l->text();
    for (const QAbstractButton* b : f.findChildren<QAbstractButton*>())
        testi << b->text();
    for (const QGroupBox* g : f.findChildren<QGroupBox*>())
        testi << g->title();
    ASSERT_TRUE(testi.contains(QStringLiteral("Ripristina database")));
    ASSERT_TRUE(testi.contains(QStringLiteral("Spazio dei nomi del servizio:")));
    for (const QString& t : std::as_const(testi))
        for (const char* parola : {"Restore", "Namespace", "SOAP"})
            EXPECT_FALSE(t.contains(QLatin1String(parola), Qt::CaseInsensitive)) << t.toStdString();
}

TEST_F(TestConfigForm, ControlliDelBackup) {
    auto& G = PrgConf.Impostazioni.Globale;
    G.GiorniBackup = 7;
    G.AbilitaGiorniBackupSupp[1] = true;
    G.GiorniBackupSupp[1] = 20;
    PrgConf.Impostazioni.SuDisco.EseguiBackup = false;
    TConfigForm f;
    f.FComando = 1;
    f.FormShow();
    EXPECT_EQ(PaginaAttiva(f), QStringLiteral("Backup e ripristino"));
    EXPECT_EQ(f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackup"))->value(), 7);
    f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackup"))->setValue(3);
    EXPECT_EQ(f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackup"))->value(), 7);
    f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackup"))->setValue(90);
    EXPECT_EQ(f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackup"))->value(), 60);
    // The workstation's daily backup is shown, not changed; without it the day editor is off.
    EXPECT_FALSE(f.Controllo<QCheckBox>(QStringLiteral("CheckBoxEseguiBackup"))->isEnabled());
    EXPECT_FALSE(f.Controllo<QCheckBox>(QStringLiteral("CheckBoxEseguiBackup"))->isChecked());
    EXPECT_FALSE(f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackup"))->isEnabled());
    EXPECT_FALSE(f.Controllo<QCheckBox>(QStringLiteral("CheckBoxBackupUscita"))->isEnabled());
    EXPECT_TRUE(f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackupSupp1"))->isEnabled());
    EXPECT_FALSE(f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackupSupp2"))->isEnabled());
    f.Controllo<QCheckBox>(QStringLiteral("CheckBoxBackupSupp1"))->setChecked(false);
    EXPECT_FALSE(f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackupSupp1"))->isEnabled());
    EXPECT_EQ(f.Controllo<QSpinBox>(QStringLiteral("EditGiorniBackupSupp1"))->value(), 20);
}

TEST_F(TestConfigForm, LimiteF24CambiaSubitoInMemoria) {
    PrgConf.AppInfo.Sigla = QStringLiteral("F24");
    auto& F = PrgConf.Impostazioni.Applicazione.F24;
    F.ConsideraGiorni = true;
    F.GiorniDaConsiderare = 30;
    F.DataDaConsiderare = QStringLiteral("non una data");
    TConfigForm f;
    f.FormShow();
    EXPECT_EQ(F.DataDaConsiderare, QStringLiteral("31/03/2025"))
        << "an invalid date becomes today plus the days";
    EXPECT_TRUE(f.Controllo<QSpinBox>(QStringLiteral("SpinEditF24GiorniDaConsiderare"))->isEnabled());
    EXPECT_FALSE(f.Controllo<QDateEdit>(QStringLiteral("EditF24DataDaConsiderare"))->isEnabled());
    f.Controllo<QRadioButton>(QStringLiteral("RadioButtonDataDaConsiderare"))->click();
    EXPECT_FALSE(F.ConsideraGiorni);
    EXPECT_FALSE(f.Controllo<QSpinBox>(QStringLiteral("SpinEditF24GiorniDaConsiderare"))->isEnabled());
    EXPECT_TRUE(f.Controllo<QDateEdit>(QStringLiteral("EditF24DataDaConsiderare"))->isEnabled());
}

TEST_F(TestConfigForm, CartelleCambianoSoloAlSalvataggio) {
    const QString Scelta = Cartella.Percorso(QStringLiteral("scelta/"));
    ASSERT_TRUE(QDir().mkpath(Scelta));
    PrgConf.Dirs.Telematici = Scelta;
    PrgConf.Dirs.TelematiciTemp = Scelta + QStringLiteral("Telematici Non controllati/");
    TConfigForm f;
    f.FormShow();
    f.ButtonPercorsoPathTelematiciClick();
    EXPECT_EQ(f.Controllo<QLineEdit>(QStringLiteral("EditPathTelematici"))->text(),
              GetPathTelematiciPredefinito());
    RisponditoreTest().AccodaFile(Cartella.Percorso(QStringLiteral("SCELTA")));
    f.ButtonModificaPathDocumentiClick();
    EXPECT_EQ(f.Controllo<QLineEdit>(QStringLiteral("EditPathDocumenti"))->text(),
              GetPathDocumentiPredefinito())
        << "a folder that does not exist";
    RisponditoreTest().AccodaFile(Scelta);
    f.ButtonModificaPathDocumentiClick();
    EXPECT_EQ(f.Controllo<QLineEdit>(QStringLiteral("EditPathDocumenti"))->text(), Scelta);
    RisponditoreTest().AccodaRisultato(101); // "&No": drop the changes
    f.reject();
    EXPECT_EQ(f.result(), int(QDialog::Rejected));
    EXPECT_EQ(PrgConf.Dirs.Telematici, Scelta);
    EXPECT_EQ(PrgConf.Dirs.Documenti, GetPathDocumentiPredefinito());
}

TEST_F(TestConfigForm, ApertaDalComandoEChiusaSenzaSalvare) {
    PrgConf.Impostazioni.Utente.BoldInput = false;
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TConfigForm&>(d);
        EXPECT_EQ(f.PageControlImpostazioni->currentWidget(), f.TabBackup);
        f.Controllo<QCheckBox>(QStringLiteral("CheckBoxBoldInput"))->setChecked(true);
        return int(QDialog::Rejected);
    });
    OpenConfigForm(1);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("ConfigForm")});
    EXPECT_FALSE(PrgConf.Impostazioni.Utente.BoldInput);
}

// ---------------------------------------------------------------------------------------------
// Saving and the restore, against the database

class TestConfigFormDatabase : public FixtureImpostazioniDB {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(FixtureImpostazioniDB::Prepara());
        PrgConf.DBParams.Istanza = QStringLiteral("VELMOR");
        PrgConf.DBParams.Server = QStringLiteral("srv01");
        PrgConf.AppInfo.NomeComputer = NomeComputerSistema();
        PrgConf.AppInfo.ExeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    }
    void Riordina() override {
        DoneLocks();
        FissaNomeComputer(std::nullopt);
        FixtureImpostazioniDB::Riordina();
    }
    // A table with one row, backed up by "Esegui backup ora"; the file it wrote (empty when it
    // wrote none, or more than one).
    QString BackupOra() {
        EXPECT_TRUE(InitLocks(NomeDatabase()));
        PrgConf.Dirs.Base = Cartella.Percorso();
        EXPECT_TRUE(UniDB->CreaTabella(QStringLiteral("dati"), {{QStringLiteral("key1"), tcText, 16}}));
        EXPECT_TRUE(InsertValoreCampo(QStringLiteral("dati"), {"key1"}, {"AAA"}));
        TConfigForm f;
        f.FormShow();
        f.ButtonBackupOraClick();
        const QStringList Scritti =
            QDir(GetDirectoryBackup()).entryList({QStringLiteral("*.bak")}, QDir::Files);
        return Scritti.size() == 1 ? GetDirectoryBackup() + Scritti.front() : QString();
    }
};

TEST_P(TestConfigFormDatabase, SalvaEdEsci) {
    auto& G = PrgConf.Impostazioni.Globale;
    G.AbilitaGiorniBackupSupp[1] = true;
    G.GiorniBackupSupp[1] = 20;
    PrgConf.Impostazioni.SuDisco.EseguiBackup = true;
    TConfigForm f;
    f.FormShow();
    f.Controllo<QCheckBox>(QStringLiteral("CheckBoxBackupSupp1"))->setChecked(false);
    f.Controllo<QLineEdit>(QStringLiteral("EdiPathBackupSupp2"))->setText(QStringLiteral("  /mnt/copia  "));
    f.Controllo<QCheckBox>(QStringLiteral("CheckBoxBoldInput"))->setChecked(true);
    f.ButtonPercorsoPathTelematiciClick();
    f.ButtonEsciClick();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_FALSE(G.AbilitaGiorniBackupSupp[1]);
    EXPECT_EQ(G.GiorniBackupSupp[1], 20);
    EXPECT_EQ(G.PathBackupSupp[2], QStringLiteral("/mnt/copia"));
    EXPECT_EQ(f.Controllo<QLineEdit>(QStringLiteral("EdiPathBackupSupp2"))->text(),
              QStringLiteral("/mnt/copia"));
    EXPECT_TRUE(PrgConf.Impostazioni.SuDisco.EseguiBackup);
    EXPECT_EQ(SQLGetValoreCampo(QLatin1String(TabellaImpostazioni), QStringLiteral("identificativo"),
                                QStringLiteral("AbilitaGiorniBackup1"), QStringLiteral("valore"), QString(),
                                false)
                  .toString(),
              QStringLiteral("False"));
    EXPECT_EQ(SQLGetValoreCampo(QLatin1String(TabellaImpostazioni), QStringLiteral("identificativo"),
                                QStringLiteral("BoldInput"), QStringLiteral("valore"), QString(), false)
                  .toString(),
              QStringLiteral("True"));
}

TEST_P(TestConfigFormDatabase, OgniControlloMostraLaSuaImpostazioneELaRestituisce) {
    // The window shows one value of every setting; the settings change behind it; saving puts
    // back what the window shows, except what it only shows.
    auto Imposta = [this](int Variante) {
        for (const TImpostazione& d : Impostazioni())
            d.Imposta(ValoreDiProva(d, Variante, Cartella));
    };
    Imposta(0);
    TConfigForm f;
    f.FormShow();
    Imposta(1);
    f.ButtonEsciClick();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    for (const TImpostazione& d : Impostazioni()) {
        SCOPED_TRACE(d.Identificativo.toStdString());
        const bool Mostrata = d.Controllo.Forma != TFormaControllo::Nessuno;
        EXPECT_EQ(d.Valore(), ValoreDiProva(d, Mostrata && !d.Controllo.SoloLettura ? 0 : 1, Cartella));
    }
}

TEST_P(TestConfigFormDatabase, ServiziOnlineNelleImpostazioniDellaMacchina) {
    // The rates service's account is the machine's: the page shows what Registro.txt holds and
    // "Salva ed esci" writes it back there; the password, masked and taken as typed, is the user's.
    const QString Chiave = QLatin1String(ChiaveServizioAliquoteImu);
    auto Registro = [&](const char* Nome) {
        return ReadRegString(HKEY_LOCAL_MACHINE, Chiave, QLatin1String(Nome), QStringLiteral("<assente>"), true);
    };
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, Chiave, QStringLiteral("Indirizzo"),
                               QStringLiteral("https://127.0.0.1:8443/ws"), true));
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, Chiave, QStringLiteral("Password"), QStringLiteral("vecchia"), true));
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, Chiave, QStringLiteral("TempoMassimo"), QStringLiteral("abc"), true));
    TConfigForm f;
    f.FormShow();
    auto* Password = f.Controllo<QLineEdit>(QStringLiteral("EditPasswordAliquoteImu"));
    ASSERT_NE(Password, nullptr);
    EXPECT_EQ(Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Password->text(), QStringLiteral("vecchia"));
    EXPECT_EQ(f.Controllo<QLineEdit>(QStringLiteral("EditIndirizzoAliquoteImu"))->text(),
              QStringLiteral("https://127.0.0.1:8443/ws"));
    EXPECT_EQ(f.Controllo<QSpinBox>(QStringLiteral("SpinTempoMassimoAliquoteImu"))->value(), 120)
        << "a stored time that is not a number counts as the default";
    EXPECT_TRUE(f.Controllo<QRadioButton>(QStringLiteral("RadioButtonSoap12AliquoteImu"))->isChecked());
    EXPECT_FALSE(f.Modificata());

    f.Controllo<QLineEdit>(QStringLiteral("EditUtenteAliquoteImu"))->setText(QStringLiteral(" studio "));
    Password->setText(QStringLiteral("nuova segreta "));
    f.Controllo<QSpinBox>(QStringLiteral("SpinTempoMassimoAliquoteImu"))->setValue(30);
    f.Controllo<QRadioButton>(QStringLiteral("RadioButtonSoap11AliquoteImu"))->click();
    EXPECT_TRUE(f.Modificata());
    f.ButtonEsciClick();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(Registro("Utente"), QStringLiteral("studio"));
    // The password is the user's, in the user's file that no one else reads; the machine's file,
    // which every user of the workstation reads, never holds it.
    EXPECT_EQ(Registro("Password"), QStringLiteral("<assente>"));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, Chiave, QStringLiteral("Password"), {}, true),
              QStringLiteral("nuova segreta "));
    EXPECT_EQ(QFile(GetFileRegistro(HKEY_CURRENT_USER)).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(Registro("TempoMassimo"), QStringLiteral("30"));
    EXPECT_EQ(Registro("VersioneSoap"), QStringLiteral("1.1"));
    EXPECT_EQ(Registro("Indirizzo"), QStringLiteral("https://127.0.0.1:8443/ws"));
    EXPECT_EQ(Registro("FileCA"), QStringLiteral("<assente>")) << "an empty setting left unwritten";
    // Nothing of the machine's settings reaches the settings table.
    EXPECT_TRUE(SQLGetValoreCampo(QLatin1String(TabellaImpostazioni), QStringLiteral("identificativo"),
                                  QStringLiteral("Password"), QStringLiteral("valore"), QString(), false)
                    .toString()
                    .isEmpty());
}

TEST_P(TestConfigFormDatabase, SalvaEdEsciSenzaTabella) {
    ASSERT_TRUE(UniDB->EliminaTabella(QLatin1String(TabellaImpostazioni)));
    TConfigForm f;
    f.FormShow();
    f.Controllo<QCheckBox>(QStringLiteral("CheckBoxBoldInput"))->setChecked(true);
    f.ButtonEsciClick();
    EXPECT_EQ(UltimoDialogo(), QStringLiteral("File tabella: tbl_impostazioni_2025 non trovato"));
    EXPECT_FALSE(PrgConf.Impostazioni.Utente.BoldInput);
    EXPECT_EQ(f.result(), int(QDialog::Rejected));
}

// "Restore database" takes back what "Esegui backup ora" wrote: the chooser opens on the backup
// folder showing the program's backup files, the file passes and the rows come back.
TEST_P(TestConfigFormDatabase, RestoreDelBackupScrittoDalComando) {
    const QString File = BackupOra();
    ASSERT_FALSE(File.isEmpty());
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from dati")));
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFile(File);
    RisponditoreTest().AccodaRisultato(100); // "&Si": replace the data
    RisponditoreTest().AccodaRisultato(101); // "&No": no backup first
    TConfigForm f;
    f.ButtonRestoreBackupClick();
    ASSERT_EQ(RisponditoreTest().RichiesteFile().size(), 1u);
    const TRichiestaFile& Scelta = RisponditoreTest().RichiesteFile().front();
    EXPECT_EQ(Scelta.Titolo, QStringLiteral("selezione file di backup"));
    EXPECT_EQ(Scelta.Cartella, GetDirectoryBackup());
    EXPECT_TRUE(Scelta.Filtro.endsWith(QStringLiteral("|backup_*.bak"))) << Scelta.Filtro.toStdString();
    // The data restored are in use at once: no restart is asked for.
    EXPECT_EQ(UltimoDialogo(), QStringLiteral("Ripristino del database (") + NomeDatabase() +
                                   QStringLiteral(") eseguito.\r\nI dati ripristinati sono già in uso."));
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    EXPECT_EQ(RigheTabella(QStringLiteral("dati"), QStringLiteral("key1")), QStringList{"AAA"});
}

// A file that is not a backup of this database is refused before anything is asked, with its
// name and the reason, and the data stay as they are: a wrong name or another database's backup
// as information, a file cut short, altered or foreign as the error it is.
TEST_P(TestConfigFormDatabase, RestoreRifiutaFileNonDelDatabase) {
    const QString Buono = BackupOra();
    ASSERT_FALSE(Buono.isEmpty());
    const QByteArray Contenuto = LeggiFileTest(Buono);
    QByteArray AltroDatabase = Contenuto;
    AltroDatabase.replace(QByteArray("Database=" + NomeDatabase().toUtf8() + "\n"),
                          "Database=archivio_altrui\n");
    ASSERT_NE(AltroDatabase, Contenuto);
    QByteArray Alterato = Contenuto;
    Alterato[Alterato.size() / 2] = char(Alterato[Alterato.size() / 2] ^ 0x5a);
    const QString Valido = QStringLiteral("backup__") + NomeDatabase() + QStringLiteral("_20250301.bak");
    const struct {
        const char* Caso;
        QString Nome;
        QByteArray Contenuto;
        QString Motivo;
        bool Danneggiato;
    } Casi[] = {
        {"altro database", QStringLiteral("backup__altro_20250301.bak"), Contenuto,
         QStringLiteral("Il nome non è quello di un backup del database ") + NomeDatabase(), false},
        {"database di nome più lungo",
         QStringLiteral("backup__") + NomeDatabase() + QStringLiteral("_2_20250301.bak"), Contenuto,
         QStringLiteral("Il nome non è quello di un backup del database "), false},
        {"rinominato", Valido, AltroDatabase,
         QStringLiteral("Il file contiene il backup del database archivio_altrui"), false},
        {"troncato", Valido, Contenuto.left(Contenuto.size() - 100),
         QStringLiteral("Il file di backup è incompleto o alterato"), true},
        {"alterato", Valido, Alterato,
         QStringLiteral("Il contenuto del backup non corrisponde alla sua impronta"), true},
        {"estraneo", Valido, QByteArray("non un backup"),
         QStringLiteral("Il file non è un backup del programma"), true},
    };
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update dati set key1 = \"BBB\"")));
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        const QString Percorso = Cartella.Percorso(c.Nome);
        ScriviFileTest(Percorso, c.Contenuto);
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaFile(Percorso);
        TConfigForm f;
        f.ButtonRestoreBackupClick();
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
        if (c.Danneggiato) {
            EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
            EXPECT_TRUE(d.Testo.startsWith(
                QStringLiteral("Il file di backup è incompleto o danneggiato: il database non può esserne "
                               "ripristinato.\r\nNome file di backup: ") +
                Percorso + QStringLiteral("\r\n") + c.Motivo))
                << d.Testo.toStdString();
        } else {
            EXPECT_EQ(d.Icona, TIconaDialogo::Informazione);
            EXPECT_TRUE(d.Testo.startsWith(
                QStringLiteral("Nome file di backup non valido.\r\nNome database: ") + NomeDatabase() +
                QStringLiteral("\r\nNome file di backup: ") + Percorso + QStringLiteral("\r\n") + c.Motivo))
                << d.Testo.toStdString();
        }
        EXPECT_EQ(RigheTabella(QStringLiteral("dati"), QStringLiteral("key1")), QStringList{"BBB"});
        QFile::remove(Percorso);
    }
}

TEST_P(TestConfigFormDatabase, RestoreConAltreConnessioni) {
    const QString File = BackupOra();
    ASSERT_FALSE(File.isEmpty());
    RisponditoreTest().Azzera();
    // This workstation alone: nothing said about connections.
    {
        TConfigForm f;
        EXPECT_FALSE(f.AltreConnessioniEsistenti());
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    }
    // A second workstation connects to the same database.
    FissaNomeComputer(QStringLiteral("PC-UFFICIO-2"));
    TUniDB* Altra = CreaConnessioneSQLServer(Parametri());
    ASSERT_NE(Altra, nullptr);
    ASSERT_TRUE(Altra->ConnettiDatabase(NomeDatabase()));
    Altra->RegistraPresenza();
    FissaNomeComputer(std::nullopt);

    // A database others work on cannot be replaced: the user is told so, naming the other
    // workstation, before a file is chosen or anything is asked; nothing is restored.
    TConfigForm f;
    f.ButtonRestoreBackupClick();
    const auto& d = RisponditoreTest().Dialoghi();
    ASSERT_EQ(d.size(), 1u) << TestiDialoghi().join(u'|').toStdString();
    EXPECT_TRUE(RisponditoreTest().RichiesteFile().empty());
    EXPECT_TRUE(d[0].Testo.startsWith(QStringLiteral("Impossibile ripristinare il database (") + NomeDatabase() +
                                      QStringLiteral(") mentre altre postazioni vi sono collegate al server srv01:\r\n\r\n"
                                                     "Nome computer * Applicazione\r\n")))
        << d[0].Testo.toStdString();
    // The other workstation by its computer and program; this workstation's own program is not
    // listed.
    EXPECT_TRUE(d[0].Testo.contains(QStringLiteral("Applicazione\r\nPC-UFFICIO-2 * ") + PrgConf.AppInfo.ExeName +
                                    QStringLiteral("\r\n")))
        << d[0].Testo.toStdString();
    EXPECT_FALSE(d[0].Testo.contains(QStringLiteral("Procedere"))) << d[0].Testo.toStdString();
    FreeConnessioneSQLServer(Altra);
}

// Closing the window otherwise than by saving: without changes it just closes; with changes it
// asks, and keeps the window ("Annulla"), drops them ("No") or saves them ("Si").
TEST_P(TestConfigFormDatabase, ChiusuraConModificheChiede) {
    PrgConf.Impostazioni.Utente.BoldInput = false;
    TConfigForm f;
    f.FormShow();
    f.Controllo<QLineEdit>(QStringLiteral("EditPathDocumenti"))->setText(PrgConf.Dirs.Documenti + u' ');
    f.reject();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << "blanks around a folder are no change";
    EXPECT_EQ(f.result(), int(QDialog::Rejected));

    f.setResult(0);
    f.Controllo<QCheckBox>(QStringLiteral("CheckBoxBoldInput"))->setChecked(true);
    const struct {
        int Risposta; // the button the user presses
        int Esito;    // the window's result afterwards
        bool Salvata;
    } casi[] = {{102, 0, false}, {101, QDialog::Rejected, false}, {100, QDialog::Accepted, true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Risposta);
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(c.Risposta);
        f.setResult(0);
        f.reject();
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
        EXPECT_EQ(d.Testo, QStringLiteral("Salvare le impostazioni modificate prima di uscire?"));
        EXPECT_EQ(d.Pulsanti, (QStringList{"&Si", "&No", "&Annulla"}));
        EXPECT_EQ(f.result(), c.Esito);
        EXPECT_EQ(PrgConf.Impostazioni.Utente.BoldInput, c.Salvata);
    }
}

// "Esegui backup ora" says where the backup went.
TEST_P(TestConfigFormDatabase, BackupOraNominaLaCartella) {
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    PrgConf.Dirs.Base = Cartella.Percorso();
    TConfigForm f;
    f.FormShow();
    f.ButtonBackupOraClick();
    DoneLocks();
    const QString Dove = GetDirectoryBackup();
    ASSERT_FALSE(Dove.isEmpty());
    EXPECT_EQ(UltimoDialogo(), QStringLiteral("Backup eseguito nella cartella ") + Dove);
    EXPECT_FALSE(QDir(Dove).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty());
}

// A backup folder that cannot be made is named, with the system's reason, instead of a silent
// "Esegui backup ora"; nothing is written.
TEST_P(TestConfigFormDatabase, BackupOraNominaLaCartellaCheNonSiPuoCreare) {
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    struct TCaso {
        const char* Nome;
        // Puts the obstacle in place; gives false when the engine or the user cannot meet it.
        std::function<bool(const QString& Radice)> Prepara;
        QString Motivo;
        bool SuOgniMotore = false;
    };
    // The folder follows the data root on engines whose databases are not files of this machine.
    const auto SeguendoLaRadice = [](const QString& Radice) {
        PrgConf.Dirs.Base = Radice;
        return GetDirectoryBackup().startsWith(Radice);
    };
    const auto FileIn = [](const QString& Percorso) {
        QFile f(QDir::cleanPath(Percorso));
        return QDir().mkpath(QFileInfo(f.fileName()).path()) && f.open(QIODevice::WriteOnly);
    };
    const TCaso Casi[] = {
        {"un file al posto della cartella",
         [&](const QString& Radice) {
             PrgConf.Dirs.Base = Radice;
             return FileIn(GetDirectoryBackup());
         },
         QStringLiteral("esiste già un file con lo stesso nome"), true},
        {"la radice è un file",
         [&](const QString& Radice) { return FileIn(Radice) && SeguendoLaRadice(Radice + u'/'); },
         QStringLiteral("una parte del percorso non è una cartella")},
        // The superuser writes into any folder.
        {"la radice è di sola lettura",
         [&](const QString& Radice) {
             return ::geteuid() != 0 && QDir().mkpath(Radice) &&
                    QFile::setPermissions(Radice, QFile::ReadOwner | QFile::ExeOwner) &&
                    SeguendoLaRadice(Radice + u'/');
         },
         QStringLiteral("permesso negato")},
    };
    int n = 0;
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString Radice = Cartella.Percorso(QStringLiteral("radice%1").arg(++n));
        const bool Pronto = c.Prepara(Radice);
        ASSERT_TRUE(Pronto || !c.SuOgniMotore);
        if (!Pronto)
            continue;
        const QString Dove = QDir::cleanPath(GetDirectoryBackup());
        RisponditoreTest().Azzera();
        TConfigForm f;
        f.FormShow();
        f.ButtonBackupOraClick();
        QFile::setPermissions(Radice, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(UltimoDialogo(), QStringLiteral("Impossibile creare la cartella di backup ") + Dove +
                                       QStringLiteral(": ") + c.Motivo + u'.');
        for (const auto& d : RisponditoreTest().Dialoghi())
            EXPECT_FALSE(d.Testo.startsWith(QStringLiteral("Backup eseguito"))) << d.Testo.toStdString();
        EXPECT_FALSE(QFileInfo(Dove).isDir());
    }
    DoneLocks();
}

// "Esegui backup ora" with the backup folder on a full disk: one message, in Italian, says that the
// disk is full, naming the folder and the room the copy needs; the engine's or the dump program's
// own words stay in its details. No backup file is left, and "Backup eseguito" is never said.
TEST_P(TestConfigFormDatabase, BackupOraSuUnDiscoPienoLoDice) {
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    PrgConf.Dirs.Base = Cartella.Percorso();
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("dati"), {{QStringLiteral("key1"), tcText, 16}}));
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("dati"), {"key1"}, {"AAA"}));
    const QString Dove = QDir::cleanPath(GetDirectoryBackup());
    TDiscoPieno Disco(Dove, 64 * 1024);
    if (!Disco.Pronto())
        GTEST_SKIP() << Disco.Motivo().toStdString();
    RisponditoreTest().Azzera();
    TConfigForm f;
    f.FormShow();
    f.ButtonBackupOraClick();
    DoneLocks();
    ASSERT_NO_FATAL_FAILURE(VerificaBackupSuDiscoPieno(NomeDatabase(), Dove));
    EXPECT_TRUE(QDir(Dove).entryList({QStringLiteral("*.bak*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// "Salva ed esci" when the database refuses the settings' write (its disk full; a server's that takes
// only reads): the window says so at once, naming the settings and the cause in Italian, and stays
// open with what was typed, to be saved again once there is room; nothing is left for the
// program's closing to say.
TEST_P(TestConfigFormDatabase, SalvaEdEsciRifiutatoLoDiceSubitoELaFinestraResta) {
    std::unique_ptr<TDiscoPieno> Disco;
    if (!IsPostgreSQL()) {
        // The database on a small disk of its own, with room until the test fills it.
        const QString Server = Cartella.Percorso(QStringLiteral("disco"));
        Disco = std::make_unique<TDiscoPieno>(Server, 4 * 1024 * 1024);
        if (!Disco->Pronto())
            GTEST_SKIP() << Disco->Motivo().toStdString();
        Disco->Libera();
        TDBParams p = Parametri();
        p.Server = Server;
        FreeConnessioneSQLServer(UniDB);
        UniDB = CreaConnessioneSQLServer(p);
        ASSERT_NE(UniDB, nullptr);
        ASSERT_TRUE(CreaDatabase(NomeDatabase()));
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
        ASSERT_TRUE(CreaTabellaImpostazioni());
        Disco->Riempi();
    } else {
        ASSERT_TRUE(EseguiSQL(QStringLiteral("set default_transaction_read_only = on")));
    }
    RisponditoreTest().Azzera();
    TConfigForm f;
    f.FormShow();
    f.Controllo<QLineEdit>(QStringLiteral("EdiPathBackupSupp2"))->setText(QStringLiteral("/mnt/copia"));
    f.ButtonEsciClick();
    if (Disco)
        Disco->Libera();
    else
        EseguiSQL(QStringLiteral("set default_transaction_read_only = off"));
    EXPECT_NE(f.result(), int(QDialog::Accepted)) << "la finestra resta aperta";
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'\n').toStdString();
    const QString Testo = RisponditoreTest().Dialoghi().front().Testo;
    EXPECT_TRUE(Testo.contains(QStringLiteral("Impostazioni del programma"))) << Testo.toStdString();
    EXPECT_TRUE(Testo.contains(IsPostgreSQL() ? QStringLiteral("il database accetta solo letture")
                                              : QStringLiteral("il disco è pieno")))
        << Testo.toStdString();
    EXPECT_FALSE(Testo.contains(QLatin1String(TabellaImpostazioni), Qt::CaseInsensitive)) << Testo.toStdString();
    EXPECT_EQ(f.Controllo<QLineEdit>(QStringLiteral("EdiPathBackupSupp2"))->text(), QStringLiteral("/mnt/copia"));
    // Saved again with room: the window closes, the setting stored.
    RisponditoreTest().Azzera();
    f.ButtonEsciClick();
    EXPECT_EQ(f.result(), int(QDialog::Accepted)) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    if (Disco) {
        FreeConnessioneSQLServer(UniDB);
        UniDB = CreaConnessioneSQLServer(Parametri());
    }
}

// The reminder of extra backup folders names the real place of the setting and the backup folder
// as it is named on disk.
TEST_P(TestConfigFormDatabase, PromemoriaBackupNominaCartellaEMenu) {
    PrgConf.Dirs.Base = Cartella.Percorso();
    PrgConf.Impostazioni.ApplicazioneUtente.RicordaInfoBackup = true;
    SuggerimentoPercorsiBackup();
    const QString Dove = GetDirectoryBackup();
    ASSERT_NE(Dove, Dove.toUpper());
    const QString Testo = UltimoDialogo();
    EXPECT_TRUE(Testo.contains(QStringLiteral(
        "Per inserirli aprire Strumenti › Impostazioni › Modifica, pagina \"Backup e ripristino\".")))
        << Testo.toStdString();
    EXPECT_TRUE(Testo.contains(QStringLiteral("un altro disco o cartella di rete, non in quella attuale: ") +
                               Dove + QStringLiteral("\r\n")))
        << Testo.toStdString();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestConfigFormDatabase);

} // namespace
