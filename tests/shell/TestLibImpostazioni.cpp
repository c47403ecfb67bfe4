/*
 * Checks how the settings are loaded and saved across their stores: the yearly database table, the
 * settings file, and the user's registry file that holds the saved password. A typical case seeds
 * rows or keys by hand, calls a load, compares the global PrgConf with what is expected, then
 * changes it, saves, and reads the store again directly. PrgConf is shared by the code under test
 * and the checks, so the order of the steps matters in each case. The database cases are
 * parameterised by engine, while the settings-file cases run once. The recorded dialogs show
 * whether the user would have been told anything.
 */
#include "tests/support/FixtureShell.h"

#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibUtilsFile.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibSemaforo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The year is part of the table name. The loads and saves in these tests work on the 2025 table,
// and the 2024 one serves as the previous year's source.
const QString T2025 = QStringLiteral("tbl_impostazioni_2025");
const QString T2024 = QStringLiteral("tbl_impostazioni_2024");

class TestLibImpostazioni : public FixtureImpostazioniDB {
protected:
    // Writes one settings row directly, without going through the code under test. The year is
    // stored in key2 as well as in the table name, so a row meant for T2024 must also pass 2024.
    // The ASSERT sits in a helper: when it fails it leaves Riga, and the calling test goes on.
    static void Riga(const QString& Tabella, const char* Scopo, const QString& Utente,
                     const QString& Applicazione, const QString& Nome, const QString& Valore,
                     int Anno = 2025) {
        ASSERT_TRUE(InsertValoreCampo(Tabella,
                                      {QStringLiteral("key1"), QStringLiteral("key2"),
                                       QStringLiteral("utente"), QStringLiteral("applicazione"),
                                       QStringLiteral("identificativo"), QStringLiteral("valore")},
                                      {QLatin1String(Scopo), Anno, Utente, Applicazione, Nome, Valore}));
    }
    // Counts rows of the 2025 table; with no condition it counts the whole table.
    static int Righe(const QString& Condizione = {}) {
        return EseguiSQLCount(T2025, QStringLiteral("*"), Condizione, 0).toInt();
    }
    // Looks the row up by its identifier alone, ignoring scope, user and application, so the
    // answer means something only where the test has a single row of that name.
    static QString Valore(const QString& Nome) {
        return SQLGetValoreCampo(T2025, QStringLiteral("identificativo"), Nome, QStringLiteral("valore"),
                                 QString(), false)
            .toString();
    }
};

// With the current table empty, the first load brings over last year's rows, and the second must
// not do it again. The four rows cover three scopes, and two of them hold values that the copy
// does not keep.
TEST_P(TestLibImpostazioni, RigheDellAnnoPrecedenteCopiateUnaVolta) {
    ASSERT_TRUE(UniDB->CreaTabella(T2024, T2025));
    Riga(T2024, "globale", {}, {}, QStringLiteral("GiorniBackup"), QStringLiteral("20"), 2024);
    Riga(T2024, "utente", QStringLiteral("Mario"), {}, QStringLiteral("RicordaPathBackupSupplementare"),
         QStringLiteral("False"), 2024);
    // An ordinary user setting, here to show that the copy keeps values in general: it must still
    // be True afterwards.
    Riga(T2024, "utente", QStringLiteral("Mario"), {}, QStringLiteral("BoldInput"), QStringLiteral("True"),
         2024);
    Riga(T2024, "applicazione_utente", QStringLiteral("Mario"), QStringLiteral("ZOV"),
         QStringLiteral("ricordainfobackup"), QStringLiteral("False"), 2024);

    // The table for 2025 is empty at this point, which is what triggers the copy.
    ASSERT_TRUE(CaricaImpostazioni());
    EXPECT_EQ(Righe(), 4);
    // The copied rows take the new year in key2 and do not keep 2024.
    EXPECT_EQ(Righe(QStringLiteral("key2 = 2025")), 4);
    // These two were False last year and come over as True, in the table as well as in memory. The
    // second is seeded in lower case, so the reset must find it whatever its capitals.
    EXPECT_EQ(Valore(QStringLiteral("RicordaPathBackupSupplementare")), QStringLiteral("True"));
    EXPECT_EQ(Valore(QStringLiteral("ricordainfobackup")), QStringLiteral("True"));
    const auto& Imp = PrgConf.Impostazioni;
    EXPECT_EQ(Imp.Globale.GiorniBackup, 20);
    EXPECT_TRUE(Imp.Utente.BoldInput);
    EXPECT_TRUE(Imp.Utente.RicordaPathBackupSupplementare);
    EXPECT_TRUE(Imp.ApplicazioneUtente.RicordaInfoBackup);

    // Once the table has rows nothing more comes over, however full last year's table is.
    Riga(T2024, "globale", {}, {}, QStringLiteral("BackupUscita"), QStringLiteral("True"), 2024);
    // Had the copy run again, the count would be 5 and BackupUscita would be True.
    ASSERT_TRUE(CaricaImpostazioni());
    EXPECT_EQ(Righe(), 4);
    EXPECT_FALSE(PrgConf.Impostazioni.Globale.BackupUscita);
}

// One load over a table with awkward rows: values too low, unreadable or empty, names and users in
// other capitals, and rows that belong to someone else. Settings without a row must come out with
// their defaults.
TEST_P(TestLibImpostazioni, RegoleDiCaricamento) {
    // The same value 3 is stored twice to tell the rules apart: GiorniBackup is raised to its
    // minimum of 7, while GiorniBackup1 has no minimum and stays 3. The text in GiorniBackup2
    // gives 15, the same as a missing row.
    Riga(T2025, "globale", {}, {}, QStringLiteral("GiorniBackup"), QStringLiteral("3"));
    Riga(T2025, "globale", {}, {}, QStringLiteral("GiorniBackup1"), QStringLiteral("3"));
    Riga(T2025, "globale", {}, {}, QStringLiteral("GiorniBackup2"), QStringLiteral("non un numero"));
    Riga(T2025, "globale", {}, {}, QStringLiteral("DataSuPdf"), QString());
    // The current user is Mario. Both the user and the identifier differ in capitals here, and the
    // row must still be found.
    Riga(T2025, "utente", QStringLiteral("MARIO"), {}, QStringLiteral("boldinput"), QStringLiteral("True"));
    // Luigi's row must have no effect: PrintScreen stays at its default, true, for Mario.
    Riga(T2025, "utente", QStringLiteral("Luigi"), {}, QStringLiteral("PrintScreen"),
         QStringLiteral("False"));
    // A row under this identifier is deleted by the load, as the count of 0 at the end of the test
    // shows.
    Riga(T2025, "utente", QStringLiteral("Mario"), {}, QStringLiteral("TestoEMail"),
         QStringLiteral("vecchio"));
    // Stored without a final slash; the load adds it, so the folder becomes "/dati/scambio/" and a
    // file name can be appended directly.
    Riga(T2025, "utente", QStringLiteral("Mario"), {}, QStringLiteral("PathImpExpDich"),
         QStringLiteral("/dati/scambio"));
    // The row belongs to application F24 while the running one is ZOV, so its True must not reach
    // Imp.Applicazione.F24.AbilitaLog.
    Riga(T2025, "applicazione", {}, QStringLiteral("F24"), QStringLiteral("F24_AbilitaLog"),
         QStringLiteral("True"));
    Riga(T2025, "applicazione_utente", QStringLiteral("mario"), QStringLiteral("zov"),
         QStringLiteral("UltimoCF"), QStringLiteral("RSSMRA80A01H501U"));
    // Entry 2 starts with a blank where the tax code should be, entry 3 has fewer fields than the
    // others, and the null leaves entry 4 without a row. Entry 5 is complete, yet it must not be
    // read, because the list stops at the first missing number.
    const char* Recenti[] = {"RSSMRA80A01H501U*Rossi*Mario*01/03/2025 09:00:00", " *Bianchi*Luca*",
                             "BNCLCU75B02F205X*Bianchi", nullptr, "VRDNNA90C41F205Z*Verdi*Anna*"};
    // Identifiers are numbered from 1 and the array from 0, so DocumentiRecenti1 takes Recenti[0].
    for (int n = 1; n <= 5; ++n)
        if (Recenti[n - 1])
            Riga(T2025, "applicazione_utente", QStringLiteral("Mario"), QStringLiteral("ZOV"),
                 QStringLiteral("DocumentiRecenti%1").arg(n), QLatin1String(Recenti[n - 1]));

    ASSERT_TRUE(CaricaImpostazioni());
    const auto& Imp = PrgConf.Impostazioni;
    // Both sides are QVariant so that numbers, booleans and texts fit in one table. They are
    // compared through toString(), which checks the value but not its type.
    struct TCaso {
        const char* Nome;
        QVariant Letto, Atteso;
    };
    const TCaso Casi[] = {
        {"GiorniBackup sotto il minimo", Imp.Globale.GiorniBackup, 7},
        {"GiorniBackup1 senza minimo", Imp.Globale.GiorniBackupSupp[1], 3},
        {"GiorniBackup2 illeggibile", Imp.Globale.GiorniBackupSupp[2], 15},
        {"GiorniBackup3 mancante", Imp.Globale.GiorniBackupSupp[3], 15},
        {"DataSuPdf vuoto", Imp.Globale.StampaDataSuPdf, true},
        {"CheckUpgradeOnStart mancante", Imp.Globale.CheckUpgradeOnStart, true},
        {"ControlloTelematico mancante", Imp.Globale.ControlloTelematico, true},
        {"BackupDiTuttiIDatabase mancante", Imp.Globale.BackupDiTuttiIDatabase, true},
        {"BackupUscita mancante", Imp.Globale.BackupUscita, false},
        {"utente in altre maiuscole", Imp.Utente.BoldInput, true},
        {"riga di un altro utente", Imp.Utente.PrintScreen, true},
        {"VisualizzaNews mancante", Imp.Utente.VisualizzaNews, true},
        {"Skin mancante", Imp.Utente.CurrentSkin, 0},
        {"cartella di scambio", PrgConf.Dirs.ImpExpDich, QStringLiteral("/dati/scambio/")},
        {"F24 di un altro modello", Imp.Applicazione.F24.AbilitaLog, false},
        {"F24_ConsideraGiorni mancante", Imp.Applicazione.F24.ConsideraGiorni, true},
        {"F24_GiorniDaConsiderare mancante", Imp.Applicazione.F24.GiorniDaConsiderare, 365},
        {"F24_DataDaConsiderare vuota", Imp.Applicazione.F24.DataDaConsiderare, QStringLiteral("01/03/2026")},
        {"sigla e utente in altre maiuscole", Imp.ApplicazioneUtente.UltimoCF,
         QStringLiteral("RSSMRA80A01H501U")},
        {"RicordaInfoBackup mancante", Imp.ApplicazioneUtente.RicordaInfoBackup, true},
        {"ChiediConfermaExitMaskForm mancante", Imp.ApplicazioneUtente.ChiediConfermaExitMaskForm, true},
    };
    for (const TCaso& c : Casi)
        EXPECT_EQ(c.Letto.toString(), c.Atteso.toString()) << c.Nome;
    // Entries 1 to 3 read (the one without a tax code dropped); the missing 4 ends the list.
    EXPECT_EQ(Imp.ApplicazioneUtente.DocumentiRecenti,
              QStringList({QLatin1String(Recenti[0]), QLatin1String(Recenti[2])}));
    EXPECT_EQ(Righe(SQLConfrontoStr(QStringLiteral("identificativo"), 0, QStringLiteral("TestoEMail"))), 0);
    // Correcting a value or falling back to a default is silent: not even the unreadable number
    // opens a dialog.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// Saves a changed configuration, inspects the rows, wipes the memory and loads it back. It also
// covers the limit on recent documents and the removal of surplus rows.
TEST_P(TestLibImpostazioni, SalvataggioERilettura) {
    // The row already exists with the user in capitals, so saving for Mario must update it; a
    // comparison that respected capitals would insert a second BoldInput row.
    Riga(T2025, "utente", QStringLiteral("MARIO"), {}, QStringLiteral("BoldInput"), QStringLiteral("False"));
    ASSERT_TRUE(CaricaImpostazioni());
    auto& Imp = PrgConf.Impostazioni;
    Imp.Utente.BoldInput = true;
    Imp.Utente.CurrentSkin = 4;
    // The single and double quotes check that the text survives being written to and read from the
    // database on either engine.
    Imp.Utente.TestoEMail = QStringLiteral("Cordiali saluti, l'ufficio \"centro\"");
    Imp.Globale.PathBackupSupp[2] = QStringLiteral("/mnt/copia");
    Imp.Globale.AbilitaGiorniBackupSupp[2] = true;
    Imp.Applicazione.F24.DataDaConsiderare = QStringLiteral("31/12/2025");
    // Five more than are kept: 35 entries go in, 30 rows are stored, and the first 30 come back in
    // the same order.
    for (int n = 1; n <= 35; ++n)
        Imp.ApplicazioneUtente.DocumentiRecenti << QStringLiteral("CF%1*Cognome*Nome*").arg(n);
    // Moved away from its default so that the path is stored in full, in contrast with
    // PathDocumenti, which is left alone and stored empty.
    PrgConf.Dirs.Telematici = Cartella.Percorso(QStringLiteral("altrove/"));
    ASSERT_TRUE(SalvaImpostazioni());

    const QString Recenti = SQLLike(QStringLiteral("identificativo"), 0, QStringLiteral("DocumentiRecenti"));
    EXPECT_EQ(Righe(Recenti), 30);
    EXPECT_EQ(Righe(SQLConfrontoStr(QStringLiteral("identificativo"), 0, QStringLiteral("BoldInput"))), 1)
        << "the user's row in other capitals is the same row";
    EXPECT_EQ(Valore(QStringLiteral("BoldInput")), QStringLiteral("True"));
    EXPECT_EQ(Valore(QStringLiteral("PathDocumenti")), QString()) << "a default folder is stored empty";
    EXPECT_EQ(Valore(QStringLiteral("PathTelematici")), PrgConf.Dirs.Telematici);

    // Imp is a reference into PrgConf, so the expected values have to be copied before the next
    // line wipes them.
    const TPrgConfImpostazioni Salvate = Imp;
    Imp = {};
    // A stale entry in memory: the load must replace the list. If it appended, "vecchio" would
    // stay in front of the 30 loaded entries.
    Imp.ApplicazioneUtente.DocumentiRecenti = {QStringLiteral("vecchio")};
    ASSERT_TRUE(CaricaImpostazioni());
    EXPECT_TRUE(Imp.Utente.BoldInput);
    EXPECT_EQ(Imp.Utente.CurrentSkin, 4);
    EXPECT_EQ(Imp.Utente.TestoEMail, Salvate.Utente.TestoEMail);
    EXPECT_EQ(Imp.Globale.PathBackupSupp[2], QStringLiteral("/mnt/copia"));
    EXPECT_TRUE(Imp.Globale.AbilitaGiorniBackupSupp[2]);
    // Left at its default, so the value that comes back is 15.
    EXPECT_EQ(Imp.Globale.GiorniBackup, 15);
    EXPECT_EQ(Imp.Applicazione.F24.DataDaConsiderare, QStringLiteral("31/12/2025"));
    EXPECT_EQ(Imp.ApplicazioneUtente.DocumentiRecenti,
              Salvate.ApplicazioneUtente.DocumentiRecenti.mid(0, 30));

    // A shorter list leaves no older entries behind.
    Imp.ApplicazioneUtente.DocumentiRecenti = {QStringLiteral("CF9*A*B*")};
    // The list goes from 30 entries to 1, so the save has to remove rows 2 to 30; otherwise the
    // next load would bring them back.
    ASSERT_TRUE(SalvaImpostazioni());
    EXPECT_EQ(Righe(Recenti), 1);
}

// Checks the table of setting descriptors itself, without a database: a duplicate there would make
// two settings share one stored row or one control.
TEST(Impostazioni, OgniImpostazioneDichiarataUnaVoltaConUnSoloControllo) {
    QSet<QString> chiavi, controlli;
    for (const TImpostazione& d : Impostazioni()) {
        SCOPED_TRACE(d.Identificativo.toStdString());
        // Names are lowered because stored identifiers are matched regardless of capitals. The
        // scope is part of the key, so the same identifier may appear once in each scope.
        const QString chiave = QString::number(d.Scopo) + u'/' + d.Identificativo.toLower();
        EXPECT_FALSE(chiavi.contains(chiave));
        chiavi.insert(chiave);
        for (const QString& nome : {d.Controllo.Nome, d.Controllo.NomeFalso})
            if (!nome.isEmpty()) {
                // Control names must be unique over the whole list, whatever the scope, and the
                // Nome and NomeFalso of a single setting must differ too.
                EXPECT_FALSE(controlli.contains(nome));
                controlli.insert(nome);
            }
        // Holds in both directions: a setting with no form of control has no control name, and one
        // with a form must name it.
        EXPECT_EQ(d.Controllo.Forma == TFormaControllo::Nessuno, d.Controllo.Nome.isEmpty());
    }
}

TEST_P(TestLibImpostazioni, OgniImpostazioneTornaComeEraStataSalvata) {
    // Every stored setting takes a value of its own, is saved, changed, and loaded back. The
    // machine's settings have no copy in memory to save or load: a change is stored at once.
    const auto Caricata = [](const TImpostazione& d) { return d.Scopo != siMemoria && d.Scopo != siRegistro; };
    // Gives each setting kept in memory a test value. The variant selects between two sets, which
    // must differ for the comparison at the end to prove anything.
    auto Imposta = [&](int Variante) {
        for (const TImpostazione& d : Impostazioni())
            if (Caricata(d))
                d.Imposta(ValoreDiProva(d, Variante, Cartella));
    };
    // Variant 0 goes into both stores, database and disk, since the descriptors cover settings of
    // both.
    Imposta(0);
    ASSERT_TRUE(SalvaImpostazioni());
    ASSERT_TRUE(SalvaImpostazioniSuDisco());
    // Overwrites the memory with the other variant before loading. Without this step a load that
    // did nothing would pass, as the values of variant 0 would still be there.
    Imposta(1);
    ASSERT_TRUE(CaricaImpostazioni());
    ASSERT_TRUE(CaricaImpostazioniDaDisco());
    for (const TImpostazione& d : Impostazioni()) {
        if (Caricata(d)) {
            // The trace text names the setting, because one loop checks them all and the values
            // alone would not tell which one failed.
            EXPECT_EQ(d.Valore(), ValoreDiProva(d, 0, Cartella)) << d.Identificativo.toStdString();
        }
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// Without the current year's table both the load and the save return false, and neither opens a
// dialog: telling the user is left to the caller.
TEST_P(TestLibImpostazioni, TabellaMancante) {
    ASSERT_TRUE(UniDB->EliminaTabella(T2025));
    EXPECT_FALSE(CaricaImpostazioni());
    EXPECT_FALSE(SalvaImpostazioni());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// TEST_P only defines the cases; they run through this instantiation, which has to follow them.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibImpostazioni);

// ---------------------------------------------------------------------------------------------
// The settings file

class TestFileImpostazioni : public FixtureImpostazioni {
protected:
    // Builds a new object at each call, so the checks see what is on disk at that moment. One kept
    // in a variable does not follow later saves and has to be fetched again.
    TIniFile File() const { return TIniFile(PrgConf.Impostazioni.NomeFileSuDisco); }
    // The stored form of the password saved by this user.
    static QString PasswordDellUtente() {
        // The registry file depends on the current user in PrgConf.AppInfo.UserName, so the result
        // changes when a test switches user.
        return TIniFile(GetFileRegistro(HKEY_CURRENT_USER))
            .ReadString(QStringLiteral("Software\\Quorvane\\Database"), QStringLiteral("Password"));
    }
    // A file's permission bits, as the system keeps them.
    static mode_t Permessi(const QString& NomeFile) {
        // Zeroed so that a failed stat() returns 0 after recording the failure, and not leftover
        // memory.
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(NomeFile).constData(), &st), 0) << NomeFile.toStdString();
        // Drops the file type and keeps the permission bits with setuid, setgid and sticky: a
        // regular file's 0100644 becomes 0644.
        return st.st_mode & 07777;
    }
};

// With no login stored, the load still succeeds and fills in a complete default login, whose
// password comes from the environment.
TEST_F(TestFileImpostazioni, SenzaLoginDellUtenteValeQuelloPredefinito) {
    qputenv("ZOV_PASSWORD_SERVER_PREDEFINITA", "segreto-di-prova");
    TDBParams p;
    ASSERT_TRUE(CaricaParametriDatabase(p));
    // Removed as soon as the load is done, because the environment belongs to the whole process
    // and later tests would inherit it.
    qunsetenv("ZOV_PASSWORD_SERVER_PREDEFINITA");
    EXPECT_EQ(p.Username, QStringLiteral("sa"));
    EXPECT_EQ(p.Password, QStringLiteral("segreto-di-prova"));
    EXPECT_EQ(p.Authentication, QStringLiteral("auServer"));
    EXPECT_EQ(p.Istanza, QStringLiteral("VELMOR"));
    EXPECT_EQ(p.Database, QStringLiteral("Vareduz"));
    EXPECT_FALSE(p.SalvaPassword);
    EXPECT_FALSE(p.LoginModificato);
}

// The default login on PostgreSQL is the one its own clients assume (PGUSER, else the operating
// system's user), never the other engine's administrator; a folder of SQLite databases keeps "sa".
TEST_F(TestFileImpostazioni, LoginPredefinitoDelMotore) {
    // Kept so that the variable can be put back. A null array means it was not set at all, which
    // is different from set but empty, and the restore below tells the two apart.
    const QByteArray pgUser = qgetenv("PGUSER");
    qunsetenv("PGUSER");
    EXPECT_EQ(UtenteServerPredefinito(QStringLiteral("pg:127.0.0.1")), NomeUtenteSistema());
    qputenv("PGUSER", "ufficio");
    // PGUSER wins over the system user, and a port after the server name does not change which
    // engine is recognised.
    EXPECT_EQ(UtenteServerPredefinito(QStringLiteral("pg:127.0.0.1:5433")), QStringLiteral("ufficio"));
    if (pgUser.isNull())
        qunsetenv("PGUSER");
    else
        qputenv("PGUSER", pgUser);
    EXPECT_EQ(UtenteServerPredefinito(Cartella.Percorso(QStringLiteral("db"))), QStringLiteral("sa"));
}

// The login is the office's, in the settings file that every user reads (as the umask lets
// them: here it does), with no password in it; a saved password is the user's, in the user's own
// registry file, which its owner alone reads.
TEST_F(TestFileImpostazioni, LoginSalvatoERiletto) {
    // AuthLetta and PasswordLetta are what the load must return, which may differ from what was
    // saved. ChiaviScritte is compared in order, so it also proves that no Password key enters the
    // shared file.
    struct TCaso {
        const char* Nome;
        TDBParams Salvati;
        QStringList ChiaviScritte;
        QString AuthLetta, PasswordLetta;
    };
    // Only the authentication and the save flag vary. The password mixes both kinds of quote with
    // a letter outside ASCII, to test the stored form.
    auto Params = [](const char* Auth, bool Salva) {
        TDBParams p;
        p.Server = QStringLiteral("srv01");
        p.LoginModificato = true;
        p.Authentication = QLatin1String(Auth);
        p.Username = QStringLiteral("ufficio");
        p.Password = QStringLiteral("pa\"ss'wörd");
        p.SalvaPassword = Salva;
        return p;
    };
    const QStringList Base = {QStringLiteral("Server"), QStringLiteral("LoginModificato"),
                              QStringLiteral("Authentication")};
    const QStringList ConUtente = Base + QStringList{QStringLiteral("Username"), QStringLiteral("SalvaPassword")};
    // The order of the cases matters, since they all write the same files: the third must erase
    // the password stored by the second. With auWindows neither user name nor password is kept,
    // even when saving was asked for. An unknown authentication is read back as auWindows, but its
    // user name is still written and its password still returned.
    const TCaso Casi[] = {
        {"login del motore", Params("auWindows", true), Base, QStringLiteral("auWindows"), {}},
        {"password salvata", Params("auServer", true), ConUtente, QStringLiteral("auServer"),
         QStringLiteral("pa\"ss'wörd")},
        {"password non salvata", Params("auServer", false), ConUtente, QStringLiteral("auServer"), {}},
        {"autenticazione sconosciuta", Params("auAltro", true), ConUtente, QStringLiteral("auWindows"),
         QStringLiteral("pa\"ss'wörd")},
    };
    // Fixes the result whatever the environment: a new file asks for 0666, and without the bits of
    // 022 it gets 0644. The mask belongs to the process, so it is restored after the loop.
    const mode_t Maschera = ::umask(022);
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_TRUE(SalvaParametriDatabase(c.Salvati));
        EXPECT_EQ(File().ReadSection(QStringLiteral("Database")), c.ChiaviScritte);
        EXPECT_EQ(Permessi(PrgConf.Impostazioni.NomeFileSuDisco), 0644);
        const QString Hex = PasswordDellUtente();
        EXPECT_EQ(Hex.isEmpty(), c.PasswordLetta.isEmpty());
        if (!Hex.isEmpty()) {
            EXPECT_EQ(Hex, Hex.toUpper());
            // Latin-1 turns each byte into exactly one character, so the scrambled bytes reach
            // DecriptaStringa unchanged.
            EXPECT_EQ(DecriptaStringa(QString::fromLatin1(QByteArray::fromHex(Hex.toLatin1()))),
                      c.Salvati.Password);
            // Owner only, although the mask in force would have allowed 0644.
            EXPECT_EQ(Permessi(GetFileRegistro(HKEY_CURRENT_USER)), 0600);
        }
        TDBParams Letti;
        ASSERT_TRUE(CaricaParametriDatabase(Letti));
        EXPECT_EQ(Letti.Server, QStringLiteral("srv01"));
        EXPECT_EQ(Letti.Authentication, c.AuthLetta);
        EXPECT_EQ(Letti.Password, c.PasswordLetta);
    }
    ::umask(Maschera);
}

// Each user of the office keeps a password of his own for the office's login, and it goes only to
// the server and the user it was saved for: another user who points the settings elsewhere has it
// sent nowhere.
TEST_F(TestFileImpostazioni, LaPasswordSalvataVaSoloAlLoginPerCuiFuSalvata) {
    // Saves the login as the given user. It leaves that user current, and so does Letta below, so
    // later steps must set the user they need.
    const auto Come = [](const char* Utente, const QString& Server, const QString& Login, const QString& Password) {
        PrgConf.AppInfo.UserName = QLatin1String(Utente);
        ASSERT_TRUE(SalvaLoginConPassword(Server, Login, Password));
    };
    const auto Letta = [](const char* Utente) {
        PrgConf.AppInfo.UserName = QLatin1String(Utente);
        TDBParams p;
        EXPECT_TRUE(CaricaParametriDatabase(p));
        // A password held back because it belongs to another login is not an unreadable one: the
        // user must not be told that it is damaged.
        EXPECT_FALSE(PasswordSalvataIlleggibile());
        return p.Password;
    };
    const QString Server = QStringLiteral("pg:srv01");
    const QString Ufficio = QStringLiteral("ufficio");
    Come("Mario", Server, Ufficio, QStringLiteral("di Mario"));
    // The login in the settings file is shared, but the password is in Mario's own registry file,
    // so Luigi gets none.
    EXPECT_EQ(Letta("Luigi"), QString());
    Come("Luigi", Server, Ufficio, QStringLiteral("di Luigi"));
    EXPECT_EQ(Letta("Mario"), QStringLiteral("di Mario"));
    EXPECT_EQ(Letta("Luigi"), QStringLiteral("di Luigi"));
    // Luigi points the shared file at another server. Mario's password was saved for the first
    // one, so he now reads an empty one; two steps later the same happens when only the login name
    // changes.
    Come("Luigi", QStringLiteral("pg:altro"), Ufficio, QStringLiteral("di Luigi"));
    EXPECT_EQ(Letta("Mario"), QString());
    Come("Luigi", Server, QStringLiteral("altro"), QStringLiteral("di Luigi"));
    EXPECT_EQ(Letta("Mario"), QString());
    // Back to the original server and login. Mario's password returns without being typed again,
    // so the mismatch had only withheld it, not erased it.
    Come("Luigi", Server, Ufficio, QStringLiteral("di Luigi"));
    EXPECT_EQ(Letta("Mario"), QStringLiteral("di Mario"));
    // Not saved any more: forgotten.
    PrgConf.AppInfo.UserName = QStringLiteral("Mario");
    // Same server and user as before, but SalvaPassword is left at its initial value, so this save
    // asks for no password to be kept.
    TDBParams Senza;
    Senza.Server = Server;
    Senza.LoginModificato = true;
    Senza.Authentication = QStringLiteral("auServer");
    Senza.Username = Ufficio;
    ASSERT_TRUE(SalvaParametriDatabase(Senza));
    EXPECT_EQ(PasswordDellUtente(), QString());
    // The save also rewrote the settings file that both users share, so Luigi no longer gets a
    // password either.
    EXPECT_EQ(Letta("Luigi"), QString());
}

// A password that an earlier version kept in the settings file, which it kept for its owner alone,
// is read there; the next save of the file moves it to the user's own registry file, and the file
// gets the permissions of any new file.
TEST_F(TestFileImpostazioni, LaPasswordNelFileDiUnaVersionePrecedentePassaAlFileDellUtente) {
    // Written key by key because SalvaParametriDatabase would not put a password in this file.
    TIniFile f = File();
    f.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), QStringLiteral("pg:srv01"));
    f.WriteString(QStringLiteral("Database"), QStringLiteral("LoginModificato"), QStringLiteral("1"));
    f.WriteString(QStringLiteral("Database"), QStringLiteral("Authentication"), QStringLiteral("auServer"));
    f.WriteString(QStringLiteral("Database"), QStringLiteral("Username"), QStringLiteral("ufficio"));
    f.WriteString(QStringLiteral("Database"), QStringLiteral("SalvaPassword"), QStringLiteral("1"));
    f.WriteString(QStringLiteral("Database"), QStringLiteral("Password"), PasswordSalvata(QStringLiteral("segreto")));
    ASSERT_TRUE(f.Salva());
    ASSERT_TRUE(QFile::setPermissions(f.NomeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    TDBParams Prima;
    // Reading the login is enough to find the password in its old place; it does not need the file
    // to have been saved again first.
    ASSERT_TRUE(CaricaParametriDatabase(Prima));
    EXPECT_EQ(Prima.Password, QStringLiteral("segreto"));

    // A mask other than the usual 022, so that the expected 0664 (0666 without 002) can be neither
    // the old 0600 nor a fixed 0644.
    const mode_t Maschera = ::umask(002);
    // Loaded before saving, so that the save writes back the options that belong to this file.
    ASSERT_TRUE(CaricaImpostazioniDaDisco());
    ASSERT_TRUE(SalvaImpostazioniSuDisco());
    ::umask(Maschera);
    EXPECT_FALSE(File().ValueExists(QStringLiteral("Database"), QStringLiteral("Password")));
    EXPECT_EQ(File().ReadString(QStringLiteral("Database"), QStringLiteral("Username")), QStringLiteral("ufficio"));
    EXPECT_EQ(Permessi(f.NomeFile()), 0664);
    EXPECT_EQ(Permessi(GetFileRegistro(HKEY_CURRENT_USER)), 0600);
    TDBParams Dopo;
    // The same password again, now read from the user's registry file, since the settings file no
    // longer has it.
    ASSERT_TRUE(CaricaParametriDatabase(Dopo));
    EXPECT_EQ(Dopo.Password, QStringLiteral("segreto"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// "Salva password" keeps the scrambled bytes as they are, whatever their value, and a password
// outside the code page whole; the next start reads each back.
TEST_F(TestFileImpostazioni, LaPasswordSalvataSiRileggeQualunqueSiaIlByteCifrato) {
    // Collects the scrambled byte values met along the way; the final count of 256 proves that the
    // round trip was tried with every value a byte can have.
    QSet<quint8> Coperti;
    const QStringList Password =
        PasswordConOgniByteCifrato() + QStringList{QStringLiteral("Zażółć-gęślą 1"), QStringLiteral("€‚ƒ„…")};
    for (const QString& p : Password) {
        SCOPED_TRACE(p.toStdString());
        // char may be signed: the cast brings each byte into 0 to 255, so that -1 counts as 255.
        for (const char b : CriptaByte(CodificaCp1252(p)))
            Coperti.insert(quint8(b));
        ASSERT_TRUE(SalvaLoginConPassword(QStringLiteral("pg:srv01"), QStringLiteral("ufficio"), p));
        TDBParams Letti;
        ASSERT_TRUE(CaricaParametriDatabase(Letti));
        EXPECT_EQ(Letti.Password, p);
        EXPECT_FALSE(PasswordSalvataIlleggibile());
    }
    EXPECT_EQ(Coperti.size(), 256);
}

// What earlier versions stored is read where it can be: a password whose scrambled bytes they
// kept; one they damaged (a scrambled byte written as "?") or a value that is no hexadecimal is
// no password, and says so.
TEST_F(TestFileImpostazioni, LaPasswordDelleVersioniPrecedenti) {
    // The earlier form: the scrambled bytes taken as text, then as Latin-1.
    const auto FormaPrecedente = [](const QString& Password) {
        return QString::fromLatin1(CriptaStringa(Password).toLatin1().toHex().toUpper());
    };
    // True when the older form loses something: a character above U+00FF has no Latin-1 code, so
    // toLatin1() cannot keep it and the bytes differ from the real scrambled ones.
    const auto Perse = [](const QString& Password) {
        return CriptaStringa(Password).toLatin1() != CriptaByte(CodificaCp1252(Password));
    };
    QString Integra, Danneggiata;
    // Looks for two samples among the prefixes of at least 8 characters: one that the older form
    // keeps intact, and one that it damages. Damage that happens to unscramble into a plausible
    // password cannot be recognised, so such prefixes are passed over.
    for (const QString& p : PasswordConOgniByteCifrato())
        for (qsizetype n = 8; n <= p.size(); ++n) {
            const QString t = p.left(n);
            if (Integra.isEmpty() && !Perse(t))
                Integra = t;
            // A damaged form that unscrambles into characters no one types.
            if (Danneggiata.isEmpty() && Perse(t) && !PasswordDaSalvata(FormaPrecedente(t)))
                Danneggiata = t;
        }
    // If the search found nothing, the cases below would run on empty strings and prove nothing.
    ASSERT_FALSE(Integra.isEmpty());
    ASSERT_FALSE(Danneggiata.isEmpty());
    // An empty optional means that the stored value must be reported as unreadable. Two cases are
    // not hexadecimal bytes at all: one contains "=", the other has three digits, which do not
    // make whole bytes.
    const struct {
        QString Salvata;
        std::optional<QString> Letta;
    } Casi[] = {
        {FormaPrecedente(Integra), Integra},
        {FormaPrecedente(Danneggiata), std::nullopt},
        {QStringLiteral("0A1B=2C"), std::nullopt},
        {QStringLiteral("ABC"), std::nullopt},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Salvata.toStdString());
        TIniFile f = File();
        f.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), QStringLiteral("pg:srv01"));
        f.WriteString(QStringLiteral("Database"), QStringLiteral("LoginModificato"), QStringLiteral("1"));
        f.WriteString(QStringLiteral("Database"), QStringLiteral("Authentication"), QStringLiteral("auServer"));
        f.WriteString(QStringLiteral("Database"), QStringLiteral("SalvaPassword"), QStringLiteral("1"));
        f.WriteString(QStringLiteral("Database"), QStringLiteral("Password"), c.Salvata);
        ASSERT_TRUE(f.Salva());
        TDBParams Letti;
        ASSERT_TRUE(CaricaParametriDatabase(Letti));
        // Asked right after the load, whose outcome it reports. The load itself succeeds even
        // then, with an empty password, so this call is how a caller learns that one was stored.
        EXPECT_EQ(PasswordSalvataIlleggibile(), !c.Letta);
        EXPECT_EQ(Letti.Password, c.Letta.value_or(QString()));
    }
}

// When this year's file does not exist, the load builds it from last year's: the options move from
// section Configurazione to Globale, and the login follows with its password split off into the
// user's registry file.
TEST_F(TestFileImpostazioni, FileCreatoDaQuelloDellAnnoPrecedente) {
    TIniFile Vecchio(PrgConf.Impostazioni.NomeFileSuDiscoAnnoPrecedente);
    Vecchio.WriteString(QStringLiteral("Configurazione"), QStringLiteral("EseguiBackup"),
                        QStringLiteral("0"));
    Vecchio.WriteString(QStringLiteral("Configurazione"), QStringLiteral("PathDesktopTelematico"),
                        QStringLiteral("/opt/dt/"));
    Vecchio.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), QStringLiteral("srv01"));
    Vecchio.WriteString(QStringLiteral("Database"), QStringLiteral("LoginModificato"), QStringLiteral("1"));
    // Not valid hexadecimal, and with "=" inside the value: it must arrive in the registry file
    // character by character, so the move copies the stored form without decoding it.
    Vecchio.WriteString(QStringLiteral("Database"), QStringLiteral("Password"), QStringLiteral("0A1B=2C"));
    ASSERT_TRUE(Vecchio.Salva());

    // Set to the opposite of the file's 0, so that the false checked below can only come from the
    // load.
    PrgConf.Impostazioni.SuDisco.EseguiBackup = true;
    ASSERT_TRUE(CaricaImpostazioniDaDisco());
    EXPECT_FALSE(PrgConf.Impostazioni.SuDisco.EseguiBackup);
    EXPECT_EQ(PrgConf.Impostazioni.SuDisco.PathDesktopTelematico, QStringLiteral("/opt/dt/"));
    TIniFile Nuovo = File();
    EXPECT_EQ(Nuovo.ReadString(QStringLiteral("Globale"), QStringLiteral("EseguiBackup")),
              QStringLiteral("0"));
    // Its login, whose password is the user's own.
    EXPECT_EQ(Nuovo.ReadSectionValues(QStringLiteral("Database")),
              (QStringList{QStringLiteral("Server=srv01"), QStringLiteral("LoginModificato=1")}));
    EXPECT_EQ(PasswordDellUtente(), QStringLiteral("0A1B=2C"));
    EXPECT_FALSE(Nuovo.SectionExists(QStringLiteral("Configurazione")));

    // This year's file exists from now on: last year's is not read again, and saving the
    // workstation options keeps the login.
    Vecchio.WriteString(QStringLiteral("Configurazione"), QStringLiteral("EseguiBackup"),
                        QStringLiteral("1"));
    // Last year's file now says 1: if it were read again, EseguiBackup would turn true.
    ASSERT_TRUE(Vecchio.Salva());
    ASSERT_TRUE(CaricaImpostazioniDaDisco());
    EXPECT_FALSE(PrgConf.Impostazioni.SuDisco.EseguiBackup);
    PrgConf.Impostazioni.SuDisco.PathDesktopTelematico = QStringLiteral("/opt/altro/");
    ASSERT_TRUE(SalvaImpostazioniSuDisco());
    // The object fetched earlier still holds the contents from before the save.
    Nuovo = File();
    EXPECT_EQ(Nuovo.ReadString(QStringLiteral("Globale"), QStringLiteral("PathDesktopTelematico")),
              QStringLiteral("/opt/altro/"));
    EXPECT_EQ(Nuovo.ReadString(QStringLiteral("Database"), QStringLiteral("Server")),
              QStringLiteral("srv01"));
}

// While the semaphore is held, loading the login, saving it and saving the options must each fail
// without touching the file or the caller's data.
TEST_F(TestFileImpostazioni, SemaforoOccupatoEAttesaInterrotta) {
    TDBParams Salvati;
    Salvati.Server = QStringLiteral("srv01");
    ASSERT_TRUE(SalvaParametriDatabase(Salvati));
    const QString Prima = File().Testo();

    // Another holder keeps the semaphore file and the user gives up waiting: nothing is read or
    // written.
    ASSERT_TRUE(CreaFileSemaforo());
    TDBParams p;
    // A marker: if it is still there after the failed load, the parameters were not partly filled
    // or reset.
    p.Server = QStringLiteral("prima");
    EXPECT_FALSE(CaricaParametriDatabase(p));
    EXPECT_EQ(p.Server, QStringLiteral("prima"));
    TDBParams Nuovi;
    Nuovi.Server = QStringLiteral("srv02");
    EXPECT_FALSE(SalvaParametriDatabase(Nuovi));
    // A real change, so that a save that went through in spite of the semaphore would show in the
    // file's text.
    PrgConf.Impostazioni.SuDisco.PathDesktopTelematico = QStringLiteral("/opt/dt/");
    EXPECT_FALSE(SalvaImpostazioniSuDisco());
    ChiudiFileSemaforo();
    // One waiting window for each of the three refused calls.
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 3);
    EXPECT_EQ(File().Testo(), Prima);
}

// A settings file that cannot be read as one is kept beside itself under a dated name, the user is
// told why and where, and the start goes on with the defaults; a readable file stays where it is.
TEST_F(TestFileImpostazioni, FileIlleggibileConservatoEValoriPredefiniti) {
    const QString& NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    const QString Copia = NomeFile + QStringLiteral(".illeggibile-20250301-093000");
    // The copy's name contains the current time, so the clock is stopped: 1 March 2025 at 9:30
    // gives the suffix 20250301-093000. It is released after the loop.
    FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(9, 30)));
    // Each case puts something unusable at the path of the settings file and names the reason that
    // the message must give.
    const struct {
        const char* Nome;
        std::function<void()> Prepara;
        QString Causa;
    } casi[] = {
        {"contenuto binario",
         [&] {
             QFile f(NomeFile);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The length is given because the data contains zero bytes: taken as a C string it
             // would end after 8 of the 16.
             f.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
         },
         QStringLiteral("il contenuto non è quello di un file di impostazioni")},
        {"cartella al posto del file", [&] { ASSERT_TRUE(QDir().mkpath(NomeFile)); },
         QStringLiteral("è una cartella")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        // Clears the dialogs of the previous case, so that the count of exactly one applies to
        // this case alone.
        RisponditoreTest().Azzera();
        c.Prepara();
        // The opposite of the default, so that the true checked after the load shows that the
        // defaults were really applied.
        PrgConf.Impostazioni.SuDisco.EseguiBackup = false;
        ASSERT_TRUE(CaricaImpostazioniDaDisco());
        EXPECT_TRUE(PrgConf.Impostazioni.SuDisco.EseguiBackup) << "the defaults";
        EXPECT_TRUE(QFileInfo::exists(Copia));
        EXPECT_FALSE(QFileInfo::exists(NomeFile));
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
        EXPECT_EQ(d.Icona, TIconaDialogo::Avviso);
        // Only the beginning is compared, so the message may go on after the name of the copy.
        EXPECT_TRUE(d.Testo.startsWith(QStringLiteral("Il file delle impostazioni ") + NomeFile +
                                       QStringLiteral(" non può essere letto: ") + c.Causa +
                                       QStringLiteral(".\r\nÈ stato conservato come ") + Copia))
            << d.Testo.toStdString();
        // The copy is a file in one case and a folder in the other; the call that does not fit
        // simply fails. With the clock stopped both cases use the same name, so it must be free
        // again.
        QFile::remove(Copia);
        QDir().rmdir(Copia);
    }
    FissaAdesso(std::nullopt);

    // A file of ours, with a comment and an empty section, is read where it is.
    TIniFile Buono(NomeFile);
    Buono.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), QStringLiteral("srv01"));
    ASSERT_TRUE(Buono.Salva());
    RisponditoreTest().Azzera();
    ASSERT_TRUE(CaricaImpostazioniDaDisco());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(File().ReadString(QStringLiteral("Database"), QStringLiteral("Server")),
              QStringLiteral("srv01"));
}

// A settings file this user may not read is not damaged: it stays where and as it is, and the load
// stops saying whose it is and what to do. Root reads every file: the case of another user of the
// machine is the program's, started as that user (TestAvvio).
TEST_F(TestFileImpostazioni, FileCheLUtenteNonPuoLeggereRestaComEra) {
    // The effective user is the one the system checks when a file is opened.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root legge ogni file: il caso è provato avviando il programma come un altro utente";
    const QString& NomeFile = PrgConf.Impostazioni.NomeFileSuDisco;
    TIniFile f(NomeFile);
    f.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), QStringLiteral("srv01"));
    ASSERT_TRUE(f.Salva());
    // An empty set of permissions gives mode 0, which denies reading even to the owner.
    ASSERT_TRUE(QFile::setPermissions(NomeFile, QFileDevice::Permissions()));
    // Unlike a damaged file, which is set aside so that the load can go on with the defaults, this
    // one makes the load fail.
    EXPECT_FALSE(CaricaImpostazioniDaDisco());
    EXPECT_EQ(Permessi(NomeFile), 0);
    // Looks for any copy set aside, whatever its date, since the clock is not stopped here.
    EXPECT_EQ(QDir(QFileInfo(NomeFile).path()).entryList({QStringLiteral("*.illeggibile-*")}), QStringList());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const QString Testo = RisponditoreTest().Dialoghi().front().Testo;
    for (const QString& a : QStringList{QStringLiteral("Il file delle impostazioni ") + NomeFile +
                                 QStringLiteral(" non può essere letto dall'utente ") + NomeUtenteSistema() +
                                 QStringLiteral(": permesso negato."),
                             QStringLiteral("Il file non è danneggiato, e non è stato né messo da parte né modificato."),
                             QStringLiteral("Chiedere all'amministratore del computer di concedere a questo utente la "
                                            "lettura del file")})
        EXPECT_TRUE(Testo.contains(a)) << Testo.toStdString();
    // Readable again, so that the next line can check that the contents were left alone.
    ASSERT_TRUE(QFile::setPermissions(NomeFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(File().ReadString(QStringLiteral("Database"), QStringLiteral("Server")), QStringLiteral("srv01"));
}

// Whether the workstation is a developer's is the machine's choice: a user who writes it into the
// settings file he owns gets nothing from it, and saving the settings never writes it there.
TEST_F(TestFileImpostazioni, PostazioneSviluppatoreSoloDalleImpostazioniDellaMacchina) {
    PrgConf.Dirs.Configs.Configs = Cartella.Percorso(QStringLiteral("configs/"));
    ASSERT_TRUE(QDir().mkpath(PrgConf.Dirs.Configs.Configs));
    TIniFile f = File();
    f.WriteString(QStringLiteral("Globale"), QStringLiteral("Sviluppatore"), QStringLiteral("1"));
    ASSERT_TRUE(f.Salva());
    ASSERT_TRUE(CaricaImpostazioniDaDisco());
    EXPECT_FALSE(PrgConf.Impostazioni.SuDisco.Sviluppatore);

    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\Sviluppo"),
                               QStringLiteral("Sviluppatore"), QStringLiteral("1"), true));
    // The settings file is the same as at the first load; only the machine's value has changed, so
    // the flag can have come from nowhere else.
    ASSERT_TRUE(CaricaImpostazioniDaDisco());
    EXPECT_TRUE(PrgConf.Impostazioni.SuDisco.Sviluppatore);

    TIniFile g = File();
    // Removes the key written by hand above; otherwise it could still be there after the save and
    // hide whether the save had written it. The flag is true in memory at this point, so there
    // would be something to write.
    g.EraseSection(QStringLiteral("Globale"));
    ASSERT_TRUE(g.Salva());
    ASSERT_TRUE(SalvaImpostazioniSuDisco());
    EXPECT_EQ(File().ReadString(QStringLiteral("Globale"), QStringLiteral("Sviluppatore")), QString());
}

// With neither this year's file nor last year's, the load succeeds with the defaults and creates
// nothing: the file appears only when something is saved. EseguiBackup starts as false so that its
// default, true, is visible.
TEST_F(TestFileImpostazioni, NessunFileValoriPredefiniti) {
    PrgConf.Impostazioni.SuDisco.EseguiBackup = false;
    ASSERT_TRUE(CaricaImpostazioniDaDisco());
    EXPECT_TRUE(PrgConf.Impostazioni.SuDisco.EseguiBackup);
    EXPECT_FALSE(QFile::exists(PrgConf.Impostazioni.NomeFileSuDisco));
}

} // namespace
