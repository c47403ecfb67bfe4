// The daily, on-demand and exit backups on both engines: the gates, one file per day or per
// second, the extra folders, and the removal of old backups of ours only.

#include "database/backup/LibBackup.h"
#include "database/sessione/LibDBValori.h"
#include "database/lock/LibLockUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "framework/LibGlobals.h"
#include "shell/LibBackupGiornaliero.h"
#include "platform/Ambiente.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/DiscoPienoTest.h"

#include <QDir>
#include <QFile>

namespace {

void Scrivi(const QString& NomeFile, const QByteArray& Dati) {
    QFile f(NomeFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Dati);
}

QStringList File(const QString& Cartella) {
    return QDir(Cartella).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestLibBackupGiornaliero : public DatabaseTest {
protected:
    void Prepara() override {
        Salvate = PrgConf.Impostazioni;
        ASSERT_TRUE(InitLocks(NomeDatabase()));
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("dati"), {{QStringLiteral("key1"), tcText, 16}}));
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("dati"), {"key1"}, {"AAA"}));
        PrgConf.Dirs.Base = Radice.Percorso();
        PrgConf.Impostazioni.SuDisco.EseguiBackup = true;
        PrgConf.Impostazioni.Globale = {};
        Oggi = GetDataOraServer();
        ASSERT_TRUE(Oggi.isValid());
        FissaAdesso(Oggi);
        Cartella = GetDirectoryBackup();
        ASSERT_FALSE(Cartella.isEmpty());
        ASSERT_TRUE(QDir().mkpath(Cartella));
    }
    void Riordina() override {
        DoneLocks();
        FissaAdesso(std::nullopt);
        PrgConf.Impostazioni = Salvate;
    }
    // A backup of ours taken the given number of days ago, under its own name.
    void BackupDi(const QString& NomeFile, int GiorniFa) {
        FissaAdesso(Oggi.addDays(-GiorniFa));
        ASSERT_TRUE(
            BackupDatabase(NomeDatabase(), NomeFile, QStringLiteral("N"), QStringLiteral("D"), false));
        FissaAdesso(Oggi);
    }
    QString Giornaliero(const QString& In) const {
        return NomeFileBackupGiornaliero(In, GetNomeIstanza(), NomeDatabase(),
                                         Oggi.toString(QStringLiteral("yyyyMMdd")));
    }

    TCartellaTest Radice, Extra1, Extra3;
    TPrgConfImpostazioni Salvate;
    QDateTime Oggi;
    QString Cartella;
};

TEST_P(TestLibBackupGiornaliero, SenzaImpostazioneNienteBackup) {
    PrgConf.Impostazioni.SuDisco.EseguiBackup = false;
    PrgConf.Impostazioni.Globale.BackupUscita = true;
    EXPECT_FALSE(EseguiBackupGiornaliero(0));
    EXPECT_FALSE(EseguiBackupGiornaliero(2));
    EXPECT_TRUE(File(Cartella).isEmpty());
    // At exit it also needs its own setting.
    PrgConf.Impostazioni.SuDisco.EseguiBackup = true;
    PrgConf.Impostazioni.Globale.BackupUscita = false;
    EXPECT_FALSE(EseguiBackupGiornaliero(2));
    EXPECT_TRUE(File(Cartella).isEmpty());
}

TEST_P(TestLibBackupGiornaliero, UnFileAlGiornoConCartelleExtraERimozioneDeiVecchi) {
    auto& g = PrgConf.Impostazioni.Globale;
    g.GiorniBackup = 15;
    g.PathBackupSupp[1] = Extra1.Percorso();
    g.AbilitaGiorniBackupSupp[1] = true;
    g.GiorniBackupSupp[1] = 60;
    g.PathBackupSupp[2] = QStringLiteral("  ");
    g.PathBackupSupp[3] = Extra3.Percorso();
    g.AbilitaGiorniBackupSupp[3] = true;
    g.GiorniBackupSupp[3] = 0;
    BackupDi(Cartella + QStringLiteral("vecchio.bak"), 20);
    BackupDi(Cartella + QStringLiteral("recente.bak"), 5);
    BackupDi(Extra1.Percorso(QStringLiteral("vecchio.bak")), 20);
    BackupDi(Extra3.Percorso(QStringLiteral("vecchio.bak")), 200);
    Scrivi(Cartella + QStringLiteral("altro.bak"), "non è un backup del programma");

    ASSERT_TRUE(EseguiBackupGiornaliero(0));
    const QString Oggi0 = Giornaliero(Cartella);
    EXPECT_EQ(File(Cartella), (QStringList{QStringLiteral("altro.bak"), QFileInfo(Oggi0).fileName(),
                                           QStringLiteral("recente.bak")}));
    // Folder 1 keeps 60 days; folder 3 is backed up to but never cleaned with 0 days.
    EXPECT_EQ(File(Extra1.Percorso()),
              (QStringList{QFileInfo(Oggi0).fileName(), QStringLiteral("vecchio.bak")}));
    EXPECT_EQ(File(Extra3.Percorso()),
              (QStringList{QFileInfo(Oggi0).fileName(), QStringLiteral("vecchio.bak")}));
    TInfoBackup Info;
    QString Errore;
    ASSERT_TRUE(LeggiInfoBackup(Oggi0, Info, Errore, true)) << Errore.toStdString();
    EXPECT_EQ(Info.Database, NomeDatabase());
    EXPECT_TRUE(Info.Nome.startsWith(QStringLiteral("Backup ") + NomeDatabase() + QStringLiteral(" del ")));
    const QDateTime Primo = Info.Data;

    // The same day again: nothing is redone, old files still go.
    BackupDi(Cartella + QStringLiteral("vecchio2.bak"), 30);
    FissaAdesso(Oggi.addSecs(1));
    ASSERT_TRUE(EseguiBackupGiornaliero(0));
    ASSERT_TRUE(LeggiInfoBackup(Oggi0, Info, Errore, true));
    EXPECT_EQ(Info.Data, Primo);
    EXPECT_FALSE(File(Cartella).contains(QStringLiteral("vecchio2.bak")));
}

TEST_P(TestLibBackupGiornaliero, SuRichiestaUnFilePerSecondo) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "the server's clock cannot be fixed";
    ASSERT_TRUE(EseguiBackupGiornaliero(1));
    ASSERT_TRUE(EseguiBackupGiornaliero(1));
    const QString Stampo = Oggi.toString(QStringLiteral("yyyyMMddhhmmss"));
    EXPECT_EQ(File(Cartella), QStringList{QFileInfo(NomeFileBackupGiornaliero(Cartella, GetNomeIstanza(),
                                                                              NomeDatabase(), Stampo))
                                              .fileName()});
    FissaAdesso(Oggi.addSecs(1));
    ASSERT_TRUE(EseguiBackupGiornaliero(1));
    EXPECT_EQ(File(Cartella).size(), 2);
}

// The day's backup with its folder on a full disk: one message, in Italian, says that the disk is
// full, naming the folder and the room the copy needs; the engine's own words stay in its details.
// No backup file is left, the day's backup is still to be made, and no older backup goes.
TEST_P(TestLibBackupGiornaliero, SuUnDiscoPienoLoDiceENonTogliNulla) {
    PrgConf.Impostazioni.Globale.GiorniBackup = 1;
    const QString Dove = QDir::cleanPath(Cartella);
    TDiscoPieno Disco(Dove, 1024 * 1024);
    if (!Disco.Pronto())
        GTEST_SKIP() << Disco.Motivo().toStdString();
    // The older backup on the full disk as well, the only file there besides the filler.
    Disco.Libera();
    BackupDi(Cartella + QStringLiteral("vecchio.bak"), 20);
    Disco.Riempi();
    RisponditoreTest().Azzera();
    EXPECT_FALSE(EseguiBackupGiornaliero(0));
    ASSERT_NO_FATAL_FAILURE(VerificaBackupSuDiscoPieno(NomeDatabase(), Dove));
    Disco.Libera();
    EXPECT_EQ(QDir(Dove).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vecchio.bak")});
}

// Without the all-databases choice only the current and the balance database are saved.
TEST_P(TestLibBackupGiornaliero, SoloIlDatabaseCorrenteEQuelloDeiBilanci) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "the server is shared with other suites' databases";
    for (const QString& Db :
         {QStringLiteral("altro_uno"), QStringLiteral("altro_due"), QStringLiteral("bilanci_xbrl")})
        ASSERT_TRUE(CreaDatabase(Db));
    ASSERT_TRUE(EseguiBackupGiornaliero(0));
    const QString Giorno = Oggi.toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(File(Cartella),
              (QStringList{QFileInfo(NomeFileBackupGiornaliero(Cartella, GetNomeIstanza(),
                                                               QStringLiteral("bilanci_xbrl"), Giorno))
                               .fileName(),
                           QFileInfo(Giornaliero(Cartella)).fileName()}));
    PrgConf.Impostazioni.Globale.BackupDiTuttiIDatabase = true;
    FissaAdesso(Oggi.addSecs(1));
    ASSERT_TRUE(EseguiBackupGiornaliero(1));
    EXPECT_EQ(File(Cartella).size(), 2 + 4);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibBackupGiornaliero);
