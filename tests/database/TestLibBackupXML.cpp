// The whole database as a folder of XML table files on both engines: backup, restore into a
// database that was dropped, import of the missing rows, and the folders that must be refused.

#include "database/backup/LibBackupXML.h"
#include "database/sessione/LibDBValori.h"
#include "database/lock/LibLockUtils.h"
#include "framework/LibGlobals.h"
#include "platform/Ambiente.h"
#include "tests/support/DatabaseTest.h"

#include <QDir>
#include <QFile>

namespace {

// Snapshots and single-table checks both read rows through here, so their text always has the same
// form, such as key1=AAA|cognome=Rossi.
QStringList RigheBackupXml(const QString& Tabella) {
    return RigheTabella(Tabella, QStringLiteral("1, 2"), true);
}

// Joins the text of the dialogs shown, so one contains() can search them all and a failed
// assertion can print them.
QString TestiMostratiBackupXml() {
    return TestiDialoghi().join(u'\n');
}

// Mixes a CRLF, a lone LF and the characters XML reserves. An XML parser turns a raw CRLF into LF,
// so this value comes back equal only if the writer protects the carriage return as well as the
// markup.
const QString Memo = QStringLiteral("riga uno\r\nriga <&'\"> due\nfine");

} // namespace

// Each test starts from two filled tables, a folder of its own and Prima, the snapshot that a
// restore has to reproduce.
class TestLibBackupXML : public DatabaseTest {
protected:
    void Prepara() override {
        // The fixed clock makes the backup's file names predictable: this instant becomes the
        // stamp 20250407090503, which the tests below spell out.
        FissaAdesso(QDateTime(QDate(2025, 4, 7), QTime(9, 5, 3)));
        ASSERT_TRUE(InitLocks(NomeDatabase()));
        ASSERT_TRUE(
            UniDB->CreaTabella(QStringLiteral("quadro_rp"), {{QStringLiteral("key1"), tcText, 16},
                                                             {QStringLiteral("key2"), tcFloat, 0},
                                                             {QStringLiteral("descr"), tcText, 30},
                                                             {QStringLiteral("spesa"), tcFloat, 0},
                                                             {QStringLiteral("rate"), tcInteger, 0},
                                                             {QStringLiteral("perc"), tcPercent, 0},
                                                             {QStringLiteral("data"), tcDate, 0},
                                                             {QStringLiteral("note"), tcMemo, 0},
                                                             {QStringLiteral("esteso"), tcExtended, 0}}));
        // The decimals may be rounded when stored, which does no harm: the tests compare against
        // rows read back from the database, not against these literals.
        ASSERT_TRUE(InsertValoreCampo(
            QStringLiteral("quadro_rp"),
            {"key1", "key2", "descr", "spesa", "rate", "perc", "data", "note", "esteso"},
            {"AAA", 1, "Spese d'\"istruzione\"", 1234.56789, 10, 19.5, QDate(2024, 12, 31), Memo, 1.123456}));
        // Leaves six columns unset, so the round trip also covers fields with no value.
        ASSERT_TRUE(
            InsertValoreCampo(QStringLiteral("quadro_rp"), {"key1", "key2", "descr"}, {"AAA", 2, "seconda"}));
        ASSERT_TRUE(
            UniDB->CreaTabella(QStringLiteral("anagrafica"), {{QStringLiteral("key1"), tcText, 16},
                                                              {QStringLiteral("cognome"), tcText, 30}}));
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("anagrafica"), {"key1", "cognome"}, {"AAA", "Rossi"}));
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("anagrafica"), {"key1", "cognome"}, {"BBB", "Bianchi"}));
        // Must come after the last insert, since later comparisons take this as the full initial
        // content.
        Prima = Fotografia();
    }
    void Riordina() override {
        DoneLocks();
        FissaAdesso(std::nullopt);
    }
    // Maps each table name, in lower case so that the engine's spelling doesn't matter, to its
    // rows. Comparing two maps therefore also detects a table that was added or lost, not just
    // changed rows.
    QMap<QString, QStringList> Fotografia() {
        QMap<QString, QStringList> r;
        const std::unique_ptr<QStringList> Tabelle = UniDB->GetListaTabelle({}, false);
        for (const QString& t : *Tabelle)
            r.insert(t.toLower(), RigheBackupXml(t));
        return r;
    }
    // The folder has to be queued before the call, because the backup asks for it while it runs.
    bool Backup() {
        RisponditoreTest().AccodaFile(Cartella.Percorso());
        return BackupDatabaseInXML();
    }
    // Lists plain files only; a directory is left out even if its name ends in .xml.
    QStringList FileCartella() const { return QDir(Cartella.Percorso()).entryList(QDir::Files, QDir::Name); }

    TCartellaTest Cartella;
    QMap<QString, QStringList> Prima;
};

TEST_P(TestLibBackupXML, BackupDropDelDatabaseERestoreRidannoLeStesseRighe) {
    ASSERT_TRUE(Backup()) << TestiMostratiBackupXml().toStdString();
    const QString Radice = NomeDatabase() + QStringLiteral("@20250407090503@");
    for (const QString& t : Prima.keys())
        EXPECT_TRUE(FileCartella().contains(Radice + t + QStringLiteral(".xml"))) << t.toStdString();
    // Together with the loop above, this proves one file per table and nothing else in the folder.
    EXPECT_EQ(FileCartella().size(), Prima.size());
    EXPECT_TRUE(TestiMostratiBackupXml().contains(QStringLiteral("in formato XML completato")));

    // The database is dropped and made again empty.
    DoneLocks();
    // The locks are released before the connection closes, and taken again at the end once the new
    // database is connected, so Riordina finds them as Prepara left them.
    ASSERT_TRUE(DisconnettiDatabase());
    ASSERT_TRUE(EliminaDatabase(NomeDatabase()));
    ASSERT_TRUE(CreaDatabase(NomeDatabase()));
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    // The backup doesn't know this table, so the final comparison holds only if the restore
    // removes it.
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("estranea"), {{QStringLiteral("key1"), tcText, 4}}));

    RisponditoreTest().Azzera();
    // Answers are queued in the order the restore asks: first the folder, then the confirmation.
    RisponditoreTest().AccodaFile(Cartella.Percorso());
    RisponditoreTest().AccodaRisultato(RispostaSi);
    ASSERT_TRUE(RestoreDatabaseInXML()) << TestiMostratiBackupXml().toStdString();
    EXPECT_TRUE(TestiMostratiBackupXml().contains(QStringLiteral("Continuare con il restore del database ") +
                                         NomeDatabase() + QStringLiteral(" del 07/04/2025 09:05:03")));
    EXPECT_EQ(Fotografia(), Prima);
}

// Folders that are not one backup change nothing.
TEST_P(TestLibBackupXML, CartelleNonValideORispostaNoNonCambianoNulla) {
    ASSERT_TRUE(Backup());
    // Makes the database differ from the backup. A restore that ran by mistake would bring BBB
    // back and no longer match Ora.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from anagrafica where key1 = \"BBB\"")));
    const auto Ora = Fotografia();

    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFile(Cartella.Percorso());
    RisponditoreTest().AccodaRisultato(RispostaNo);
    EXPECT_FALSE(RestoreDatabaseInXML());
    EXPECT_EQ(Fotografia(), Ora);

    // A second backup in the same folder: two time stamps.
    FissaAdesso(QDateTime(QDate(2025, 4, 8), QTime(9, 0)));
    ASSERT_TRUE(Backup());
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFile(Cartella.Percorso());
    // The answer is yes, so the refusal can come only from the files and not from the user.
    RisponditoreTest().AccodaRisultato(RispostaSi);
    EXPECT_FALSE(RestoreDatabaseInXML());
    EXPECT_TRUE(TestiMostratiBackupXml().contains(QStringLiteral("Il formato dei file xml non è valido")));
    EXPECT_EQ(Fotografia(), Ora);

    // A folder whose files are no backup's: nothing is dropped.
    TCartellaTest Altra;
    QFile f(Altra.Percorso(QStringLiteral("qualcosa.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The missing folder goes last: the responder is reset on each turn, and the check after the
    // loop looks for that folder's message.
    for (const QString& Cart : {Altra.Percorso(), Cartella.Percorso(QStringLiteral("manca"))}) {
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaFile(Cart);
        RisponditoreTest().AccodaRisultato(RispostaSi);
        EXPECT_FALSE(RestoreDatabaseInXML());
        EXPECT_EQ(Fotografia(), Ora);
    }
    EXPECT_TRUE(TestiMostratiBackupXml().contains(QStringLiteral("Percorso non trovato")));
}

TEST_P(TestLibBackupXML, ImportaAggiungeSoloLeRigheMancantiPerNomeDiColonna) {
    // The file's table has its columns in another order than the database's.
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("ordine"), {{QStringLiteral("key1"), tcText, 16},
                                                              {QStringLiteral("b"), tcText, 5},
                                                              {QStringLiteral("a"), tcText, 5}}));
    // The values name their own column, so a swap shows: an import by position would give a=vb and
    // b=va.
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("ordine"), {"key1", "a", "b"}, {"NUOVO", "va", "vb"}));
    ASSERT_TRUE(Backup());
    ASSERT_TRUE(UniDB->EliminaTabella(QStringLiteral("ordine")));
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("ordine"), {{QStringLiteral("key1"), tcText, 16},
                                                              {QStringLiteral("a"), tcText, 5},
                                                              {QStringLiteral("b"), tcText, 5}}));
    // Local changes: a key on both sides keeps the database's rows, a missing table comes back.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update anagrafica set cognome = \"Locale\" where key1 = \"AAA\"")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from anagrafica where key1 = \"BBB\"")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from quadro_rp where key2 = 2")));
    ASSERT_TRUE(UniDB->EliminaTabella(QStringLiteral("quadro_rp")));

    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFile(Cartella.Percorso());
    RisponditoreTest().AccodaRisultato(RispostaSi);
    ASSERT_TRUE(ImportaDatabaseInXML()) << TestiMostratiBackupXml().toStdString();
    // The file holds Rossi for AAA, but the local surname stays; BBB, deleted above, returns from
    // the file.
    EXPECT_EQ(RigheBackupXml(QStringLiteral("anagrafica")), (QStringList{QStringLiteral("key1=AAA|cognome=Locale"),
                                                                QStringLiteral("key1=BBB|cognome=Bianchi")}));
    // The whole table was dropped, so both its rows and its columns must come from the file.
    EXPECT_EQ(RigheBackupXml(QStringLiteral("quadro_rp")), Prima.value(QStringLiteral("quadro_rp")));
    EXPECT_EQ(RigheBackupXml(QStringLiteral("ordine")), QStringList{QStringLiteral("key1=NUOVO|a=va|b=vb")});
    EXPECT_FALSE(TestiMostratiBackupXml().contains(QStringLiteral("Lista file xml non importati")));

    // Importing the same backup again adds nothing.
    const auto Ora = Fotografia();
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFile(Cartella.Percorso());
    RisponditoreTest().AccodaRisultato(RispostaSi);
    ASSERT_TRUE(ImportaDatabaseInXML());
    EXPECT_EQ(Fotografia(), Ora);
}

// A table that cannot be written makes the backup fail and is named.
TEST_P(TestLibBackupXML, UnBackupIncompletoNonESuccessoENominaLeTabelle) {
    // Puts a directory where the backup wants to write its anagrafica file, which makes that write
    // fail. The inner x keeps the directory from being empty, so it can't simply be removed. The
    // path matches only because the clock is fixed.
    ASSERT_TRUE(QDir().mkpath(
        Cartella.Percorso(NomeDatabase() + QStringLiteral("@20250407090503@anagrafica.xml/x"))));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Backup());
    EXPECT_TRUE(TestiMostratiBackupXml().contains(QStringLiteral("Tabelle non salvate:\r\nanagrafica")))
        << TestiMostratiBackupXml().toStdString();
    // A partial backup must not also announce completion.
    EXPECT_FALSE(TestiMostratiBackupXml().contains(QStringLiteral("in formato XML completato")));
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters,
// here.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibBackupXML);
