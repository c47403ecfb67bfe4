// Backups and restores of whole databases on both engines: every row comes back, bad files and
// busy databases are refused without touching the current data, old backups of ours (and only
// those) are removed.

#include "database/backup/LibBackup.h"
#include "database/sessione/LibDBValori.h"
#include "platform/Ambiente.h"
#include "tests/support/DatabaseTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QStringList Righe(const QString& Tabella) {
    return RigheTabella(Tabella, QStringLiteral("key1"));
}

QString TestiMostrati() {
    return TestiDialoghi().join(u'\n');
}

const QStringList RigheDichiaranti = {QStringLiteral("AAA|Rossi|12,5|prima\r\nseconda"),
                                      QStringLiteral("BBB|Verdi d'Arco|0|")};

} // namespace

class TestLibBackup : public DatabaseTest {
protected:
    void Prepara() override {
        ASSERT_TRUE(
            UniDB->CreaTabella(QStringLiteral("dichiaranti"), {{QStringLiteral("key1"), tcText, 16},
                                                               {QStringLiteral("cognome"), tcText, 30},
                                                               {QStringLiteral("importo"), tcFloat, 0},
                                                               {QStringLiteral("note"), tcMemo, 0}}));
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1", "cognome", "importo", "note"},
                                      {"AAA", "Rossi", 12.5, "prima\r\nseconda"}));
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1", "cognome", "importo"},
                                      {"BBB", "Verdi d'Arco", 0}));
        ASSERT_EQ(Righe(QStringLiteral("dichiaranti")), RigheDichiaranti);
        File = Cartella.Percorso(QStringLiteral("backup_prova.bak"));
    }
    void Riordina() override { FissaAdesso(std::nullopt); }
    bool Backup(const QString& NomeFile) {
        return BackupDatabase(NomeDatabase(), NomeFile, QStringLiteral("Backup prova"),
                              QStringLiteral("Descrizione con ' e \" e ; --"), true);
    }
    TCartellaTest Cartella;
    QString File;
};

TEST_P(TestLibBackup, DopoUnDannoIlRestoreRiportaOgniRiga) {
    ASSERT_TRUE(Backup(File)) << TestiMostrati().toStdString();
    TInfoBackup Info;
    QString Errore;
    ASSERT_TRUE(LeggiInfoBackup(File, Info, Errore, true)) << Errore.toStdString();
    EXPECT_EQ(Info.Database, NomeDatabase());
    EXPECT_EQ(Info.Nome, QStringLiteral("Backup prova"));
    EXPECT_EQ(Info.Descrizione, QStringLiteral("Descrizione con ' e \" e ; --"));
    // Only the backup is left in the folder: the working copy is gone.
    EXPECT_EQ(QDir(Cartella.Percorso()).entryList(QDir::Files),
              QStringList{QStringLiteral("backup_prova.bak")});

    // Damage: rows changed and deleted, a table dropped, another added.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update dichiaranti set cognome = \"X\" where key1 = \"AAA\"")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from dichiaranti where key1 = \"BBB\"")));
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("estranea"), {{QStringLiteral("key1"), tcText, 5}}));

    RisponditoreTest().Azzera();
    ASSERT_TRUE(RestoreDatabase(NomeDatabase(), File)) << TestiMostrati().toStdString();
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    EXPECT_EQ(Righe(QStringLiteral("dichiaranti")), RigheDichiaranti);
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("estranea"), false));
    // The database works as before: it can be written to.
    EXPECT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1"}, {"CCC"}));
    // Nothing of the restore is left beside the database.
    EXPECT_EQ(UniDB->GetListaDatabase().filter(NomeDatabase(), Qt::CaseInsensitive).size(), 1);
}

// Files that are not whole backups of ours are refused and the current data stay as they are.
TEST_P(TestLibBackup, UnBackupTroncatoOEstraneoERifiutato) {
    ASSERT_TRUE(Backup(File));
    const QByteArray Buono = LeggiFileTest(File);
    QByteArray Alterato = Buono;
    Alterato[Alterato.size() - 100] = char(Alterato[Alterato.size() - 100] ^ 0x55);
    QByteArray AltroMotore = Buono;
    AltroMotore.replace(IsPostgreSQL() ? "Motore=postgresql" : "Motore=sqlite",
                        IsPostgreSQL() ? "Motore=sqlite" : "Motore=postgresql");
    struct TCaso {
        const char* Nome;
        QByteArray Contenuto;
        const char* Motivo;
    };
    const TCaso Casi[] = {
        {"troncato", Buono.left(Buono.size() - 512), "incompleto"},
        {"alterato", Alterato, "impronta"},
        {"estraneo", QByteArray("SQLite format 3\0 qualcosa d'altro", 33), "non è un backup"},
        {"vuoto", QByteArray(), "non è un backup"},
        {"altro motore", AltroMotore, "server di altro tipo"},
    };
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update dichiaranti set cognome = \"Dopo\" where key1 = \"AAA\"")));
    const QStringList Correnti = Righe(QStringLiteral("dichiaranti"));
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString Rotto = Cartella.Percorso(QStringLiteral("rotto.bak"));
        ScriviFileTest(Rotto, c.Contenuto);
        RisponditoreTest().Azzera();
        EXPECT_FALSE(RestoreDatabase(NomeDatabase(), Rotto));
        EXPECT_TRUE(TestiMostrati().contains(QString::fromUtf8(c.Motivo))) << TestiMostrati().toStdString();
        EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
        EXPECT_EQ(Righe(QStringLiteral("dichiaranti")), Correnti);
    }
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RestoreDatabase(NomeDatabase(), Cartella.Percorso(QStringLiteral("manca.bak"))));
    EXPECT_EQ(Righe(QStringLiteral("dichiaranti")), Correnti);
}

TEST_P(TestLibBackup, RestoreRifiutatoConAltraPostazioneCollegata) {
    ASSERT_TRUE(Backup(File));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from dichiaranti where key1 = \"BBB\"")));
    std::unique_ptr<TUniConnection> Altra;
    if (IsPostgreSQL()) {
        Altra = NuovaConnessione();
    } else {
        // Another live process registered on the database (process 1 is always alive).
        UniDB->GetListaUtentiConnessi(); // makes sure the list exists
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into zov_presenze (sessione, host, programma, processo, "
                                             "utente) values (\"") +
                              NomeComputerSistema() +
                              QStringLiteral(":1/altra\", \"altro\", \"zov\", \"1\", \"u\")")));
    }
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RestoreDatabase(NomeDatabase(), File));
    EXPECT_TRUE(TestiMostrati().contains(QStringLiteral("Altre postazioni sono collegate al database")));
    EXPECT_EQ(Righe(QStringLiteral("dichiaranti")).size(), 1);
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
}

TEST_P(TestLibBackup, BackupSenzaFileONomeNonInviaNulla) {
    RisponditoreTest().Azzera();
    EXPECT_FALSE(BackupDatabase(NomeDatabase(), QString(), QStringLiteral("N"), QStringLiteral("D"), false));
    EXPECT_EQ(TestiMostrati(),
              QStringLiteral("Funzione BackupDatabase: Backup file non assegnato\r\nNome database : ") +
                  NomeDatabase() + QStringLiteral("\r\nNome: N\r\nDescrizione: D"));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(BackupDatabase(QString(), File, QStringLiteral("N"), QStringLiteral("D"), false));
    EXPECT_TRUE(
        TestiMostrati().startsWith(QStringLiteral("Funzione BackupDatabase: Nome database non assegnato")));
    EXPECT_FALSE(QFileInfo::exists(File));
    // A database that does not exist leaves no file either.
    EXPECT_FALSE(BackupDatabase(QStringLiteral("non_esiste_db"), File, QStringLiteral("N"),
                                QStringLiteral("D"), true));
    EXPECT_FALSE(QFileInfo::exists(File));
}

// Old backups of ours go; newer ones, foreign files with the same extension and other files stay.
TEST_P(TestLibBackup, SiEliminanoSoloIVecchiBackupDelProgramma) {
    FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    ASSERT_TRUE(Backup(Cartella.Percorso(QStringLiteral("vecchio.bak"))));
    FissaAdesso(QDateTime(QDate(2025, 3, 20), QTime(10, 0)));
    ASSERT_TRUE(Backup(Cartella.Percorso(QStringLiteral("nuovo.BAK"))));
    ScriviFileTest(Cartella.Percorso(QStringLiteral("estraneo.bak")), "non mio");
    ScriviFileTest(Cartella.Percorso(QStringLiteral("note.txt")), "testo");
    QFile::copy(Cartella.Percorso(QStringLiteral("vecchio.bak")),
                Cartella.Percorso(QStringLiteral("vecchio.zip")));
    ASSERT_TRUE(DeleteFileBackup(Cartella.Percorso(), QStringLiteral("2025/03/10")));
    QStringList Rimasti = QDir(Cartella.Percorso()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(Rimasti, (QStringList{QStringLiteral("estraneo.bak"), QStringLiteral("note.txt"),
                                    QStringLiteral("nuovo.BAK"), QStringLiteral("vecchio.zip")}));
    EXPECT_TRUE(EsisteFileBackup(Cartella.Percorso(QStringLiteral("nuovo.BAK"))));
    EXPECT_FALSE(EsisteFileBackup(Cartella.Percorso(QStringLiteral("vecchio.bak"))));
}

TEST_P(TestLibBackup, DumpDiUnaTabellaLaRicreaERiempie) {
    const QString Dump = Cartella.Percorso(QStringLiteral("dichiaranti.xml"));
    ASSERT_TRUE(UniDB->DumpBackupTabella(QStringLiteral("dichiaranti"), Dump));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from dichiaranti")));
    ASSERT_TRUE(UniDB->DumpRestoreTabella(QStringLiteral("dichiaranti"), Dump));
    EXPECT_EQ(Righe(QStringLiteral("dichiaranti")), RigheDichiaranti);
    // A dump that cannot be loaded keeps the table.
    ScriviFileTest(Dump, "rotto");
    EXPECT_FALSE(UniDB->DumpRestoreTabella(QStringLiteral("dichiaranti"), Dump));
    EXPECT_EQ(Righe(QStringLiteral("dichiaranti")), RigheDichiaranti);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibBackup);
