// The running program's tests start it on a copy of what a plain start left, kept by the first test
// of the process: a start on a copy that differed from a start on a new installation would run
// every test standing on it on a program no user meets, and a copy shared between tests would let
// one test's rows reach the next. On both engines.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "tests/support/ProgrammaAvviatoTest.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

class TestAvvioConservato : public ProgrammaTest {
protected:
    // Everything a test in the loop can read of the start: the events the product received (those
    // of the database layer around each table it made apart), the catalogue, every row of every
    // table, the data root's folders and files, with the texts of the settings. Dates and times
    // of day read the same: two starts on new installations differ there too.
    QStringList Stato() {
        QStringList stato;
        for (const quint32 e : Registrazione.Eventi)
            if (e < MSG_BEFORE_CREATE_FILE_DBF || e > MSG_AFTER_CHECK_FILE_DBF)
                stato << QString::number(e);
        stato += StatoDatabase(GetNomeDatabase());
        QStringList voci;
        for (QDirIterator it(Radice(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString voce = it.next();
            QString riga = voce.mid(Radice().size());
            // A start backs up every database of its server, the tests' own databases that come
            // and go meanwhile too, and logs the ones gone before it got to them: that differs
            // from start to start whatever the start stood on.
            if ((riga.contains(QLatin1String("/Backup/backup_")) && !riga.contains(QLatin1String("_vareduz_"))) ||
                riga.contains(QLatin1String("/ErrorLog_")))
                continue;
            if (voce.endsWith(QLatin1String(".txt"))) {
                QFile f(voce);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << voce.toStdString();
                riga += u'\n' + QString::fromUtf8(f.readAll());
            }
            voci << riga;
        }
        voci.sort();
        stato += voci;
        static const QRegularExpression Momento(
            QStringLiteral("\\d{2}/\\d{2}/\\d{4}|\\d{4}-\\d{2}-\\d{2}|\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?|\\b\\d{14}\\b|\\b\\d{8}\\b"));
        for (QString& s : stato)
            s.replace(Momento, QStringLiteral("<momento>"));
        // A part that cannot be read would read the same on both sides.
        EXPECT_FALSE(stato.contains(QStringLiteral("(illeggibile)")));
        return stato;
    }

    // Back to a new installation: the data root empty but for the settings naming the server, the
    // program's database gone.
    void NuovaInstallazione() {
        ASSERT_NO_FATAL_FAILURE(UsaCartellaDelProcesso());
        if (GetParam() == mdPostgreSQL) {
            ASSERT_NO_FATAL_FAILURE(UsaPostgreSQL());
        }
    }
};

TEST_P(TestAvvioConservato, UnaCopiaEUgualeAUnAvvioNuovoEOgniTestHaLaSua) {
    // The first time the process makes the plain start on the new installation, reads it and keeps
    // it, and puts a copy of it in place; the second time it only puts a copy in place, which must
    // read as the new installation did, without the row the first test wrote on its own copy.
    QStringList nuovo, stato;
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        ASSERT_NO_FATAL_FAILURE(NuovaInstallazione());
        ASSERT_NO_FATAL_FAILURE(PartiDaUnAvvio([&] {
            nuovo = Stato();
            EXPECT_TRUE(Registrazione.Eventi.contains(MSG_AFTER_CREATE_FILE_DBF)) << "l'avvio nuovo non ha creato le tabelle";
        }));
        EXPECT_EQ(AvvioDaCopia, volta == 2);
        Registrazione.AlCiclo = [&] {
            if (volta == 2)
                stato = Stato();
            ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s"},
                                          {Reale, QStringLiteral("ROSSI")}));
        };
        Avvia({});
        ASSERT_TRUE(Registrazione.CicloEseguito);
        EXPECT_FALSE(Registrazione.Eventi.contains(MSG_BEFORE_CREATE_FILE_DBF)) << "l'avvio ha creato tabelle";
    }
    ASSERT_GT(nuovo.size(), 100);
    EXPECT_EQ(stato, nuovo);
}

INSTANTIATE_TEST_SUITE_P(Motori, TestAvvioConservato, testing::Values(mdSQLite, mdPostgreSQL), NomeMotoreTest);
