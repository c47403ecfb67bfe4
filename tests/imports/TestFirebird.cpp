/*
 * Exercises ArchivioFirebird, the connection shared by the whole program, on a real archive:
 * opening it, reading values and dates, looking for tables and explaining what cannot be opened.
 * The suite builds one archive at the start and keeps it unchanged, since tests that need a
 * different one alter a copy. Each test connects by itself and is disconnected afterwards, even
 * when it fails halfway. Where a needed Firebird component is missing, these tests are skipped,
 * while the one on the password setting still runs.
 */
#include "tests/support/DatabaseTest.h"
#include "tests/support/FirebirdTest.h"
#include "tests/support/PercorsiBuild.h"

#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "imports/LibFirebird.h"
#include "imports/LibUtilitaPorting.h"
#include "platform/Risponditore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The text of the dialogs shown so far, added to failed checks so that the cause can be read
// there.
QString Messaggi() {
    return TestiDialoghi().join(QLatin1Char('\n'));
}

// The archives' password is a setting whose default is the one the management product gives
// them: without set-up an archive opens, and an office that changed it writes its own.
TEST(TestPasswordFirebird, ImpostazioneConIlSuoPredefinito) {
    TCartellaTest Cartella;
    // The settings folder is a program-wide value, so it is saved, pointed at a new temporary
    // folder for the test and put back at the end. With nothing stored there, the first call has
    // to fall back on the default.
    const QString Prima = PrgConf.Dirs.Configs.Configs;
    PrgConf.Dirs.Configs.Configs = Cartella.Percorso();
    EXPECT_EQ(PasswordFirebird(), QStringLiteral("K7t_R2mix"));
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting), QStringLiteral("FirebirdPassword"),
                               QStringLiteral("Altra#1"), false));
    // The second call sees the value just written, so the setting must be read again at each call
    // and not remembered.
    EXPECT_EQ(PasswordFirebird(), QStringLiteral("Altra#1"));
    PrgConf.Dirs.Configs.Configs = Prima;
}

// One archive for the suite, made by isql-fb from the script of the test data; the embedded
// engine's lock and temporary files stay in the test program's folder for them.
class TestFirebird : public testing::Test {
protected:
    // Leaves its outcome in Mancante and Errore instead of checking it here, and SetUp turns them
    // into a skip or a failure for each test. After the early return Archivio stays empty, so no
    // test may go past SetUp in that case.
    static void SetUpTestSuite() {
        Cartella = std::make_unique<TCartellaTest>();
        Mancante = FirebirdMancante();
        if (!Mancante.isEmpty())
            return;
        ImpostaCartelleFirebird();
        Archivio = Cartella->Percorso(QStringLiteral("archivio.fdb"));
        QByteArray Script = LeggiFileTest(PercorsoSorgenti("/tests/data/imports/archivio-firebird.sql"));
        // The script is handled as bytes, so the path is put in with the encoding used for file
        // names.
        Script.replace("@ARCHIVIO@", QFile::encodeName(Archivio));
        const QString NomeScript = Cartella->Percorso(QStringLiteral("archivio.sql"));
        ScriviFileTest(NomeScript, Script);
        Errore = EseguiScriptIsql(NomeScript, Archivio);
    }
    static void TearDownTestSuite() {
        // The connection is closed before the folder goes, as the archive in it may still be open.
        ArchivioFirebird.Disconnetti();
        Cartella.reset();
    }
    void SetUp() override {
        // Comes before the check on Errore, which is empty when the script was never run and would
        // let the test proceed without an archive.
        if (!Mancante.isEmpty())
            GTEST_SKIP() << "Manca " << Mancante.toStdString();
        ASSERT_TRUE(Errore.isEmpty()) << Errore.toStdString();
    }
    void TearDown() override { ArchivioFirebird.Disconnetti(); }

    // A copy of the archive with one byte changed (or cut to that size when Byte < 0).
    static QString Copia(const QString& Nome, qint64 Posizione, int Byte) {
        // An earlier copy is removed first because QFile::copy does not overwrite. The checks are
        // EXPECT, since ASSERT cannot be used in a function that returns a value. The file is
        // closed when f goes out of scope, so the caller receives a finished copy.
        const QString c = Cartella->Percorso(Nome);
        QFile::remove(c);
        EXPECT_TRUE(QFile::copy(Archivio, c));
        QFile f(c);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        if (Byte < 0) {
            f.resize(Posizione);
        } else {
            f.seek(Posizione);
            f.write(QByteArray(1, char(Byte)));
        }
        return c;
    }

    // Held by pointer so that the folder can be deleted in TearDownTestSuite, not at the program's
    // exit.
    static inline std::unique_ptr<TCartellaTest> Cartella;
    static inline QString Mancante, Errore, Archivio;
};

// The reads the porting makes: columns found in any case, missing ones give the default, dates
// as yyyymmdd.
TEST_F(TestFirebird, LetturaDiUnArchivio) {
    ASSERT_TRUE(ArchivioFirebird.Connetti(QString(), Archivio)) << Messaggi().toStdString();
    EXPECT_TRUE(ArchivioFirebird.Connesso());
    // The order by codice fixes which row comes first. The query arrives already on that row, so
    // values are read before any call to next().
    std::unique_ptr<TQueryFirebird> q = ArchivioFirebird.EseguiQuery(QStringLiteral("select * from anagrafica order by codice"), false);
    ASSERT_TRUE(q);
    EXPECT_EQ(ArchivioFirebird.GetValoreCampo(q.get(), QStringLiteral("RagSoc"), {}).toString(), QStringLiteral("Rossi Mario"));
    EXPECT_EQ(ArchivioFirebird.GetValoreCampo(q.get(), QStringLiteral("manca"), QStringLiteral("def")).toString(),
              QStringLiteral("def"));
    EXPECT_EQ(ArchivioFirebird.GetValoreCampoData(q.get(), QStringLiteral("nascita"), {}).toString(), QStringLiteral("19800115"));
    // A column holding the date as text gives the same yyyymmdd form as the true date column
    // above.
    EXPECT_EQ(ArchivioFirebird.GetValoreCampoData(q.get(), QStringLiteral("nascitatesto"), {}).toString(),
              QStringLiteral("19800115"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(ArchivioFirebird.GetValoreCampo(q.get(), QStringLiteral("ragsoc"), {}).toString(), QStringLiteral("Né data"));
    // In Qt a null and an empty string compare equal, so this accepts either. The next line is
    // stricter and wants a null for the missing date.
    EXPECT_EQ(ArchivioFirebird.GetValoreCampoData(q.get(), QStringLiteral("nascitatesto"), {}).toString(), QString());
    EXPECT_TRUE(ArchivioFirebird.GetValoreCampoData(q.get(), QStringLiteral("nascita"), {}).isNull());
    // Closing takes the pointer by reference and empties it, so the query cannot be used
    // afterwards by mistake.
    ArchivioFirebird.ChiudiQuery(q);
    EXPECT_FALSE(q);

    EXPECT_TRUE(ArchivioFirebird.EsisteTabella(QStringLiteral("vuota"), false));
    // With true a missing table is answered in silence, with false the failed query is also shown.
    // The silent call comes first, so the check for no dialogs has a meaning.
    EXPECT_FALSE(ArchivioFirebird.EsisteTabella(QStringLiteral("manca"), true));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Messaggi().toStdString();
    EXPECT_FALSE(ArchivioFirebird.EsisteTabella(QStringLiteral("manca"), false));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("TFirebird.EseguiQuery")));
    EXPECT_FALSE(ArchivioFirebird.EsisteTabella(QStringLiteral("anagrafica; drop table vuota"), true));

    ArchivioFirebird.Disconnetti();
    EXPECT_FALSE(ArchivioFirebird.Connesso());
    EXPECT_FALSE(ArchivioFirebird.EseguiQuery(QStringLiteral("select 1 from rdb$database"), false));
    // The same table was found before disconnecting: without a connection the answer is false, not
    // an earlier result.
    EXPECT_FALSE(ArchivioFirebird.EsisteTabella(QStringLiteral("vuota"), false));
}

// An archive under a path with letters beyond ASCII opens like any other.
TEST_F(TestFirebird, PercorsoNonAscii) {
    // The copy must still open, so the byte written at position 0 is one an archive accepts there.
    // What changes for the test is the file's name.
    const QString c = Copia(QStringLiteral("società è.fdb"), 0, 1);
    ASSERT_TRUE(ArchivioFirebird.Connetti(QStringLiteral("localhost"), c)) << Messaggi().toStdString();
    EXPECT_TRUE(ArchivioFirebird.EsisteTabella(QStringLiteral("anagrafica"), false));
}

// What cannot be opened says why, naming server and archive.
TEST_F(TestFirebird, ArchiviNonApribili) {
    struct Caso {
        QString Archivio;
        QString Causa;
    };
    // Changing the single byte at position 18 is enough to get the message on the version, while
    // the rest of the file stays a real archive.
    const QString Vecchio = Copia(QStringLiteral("vecchio.fdb"), 18, 11);
    // Two ways of not being an archive, with the same message expected: a file cut to zero bytes,
    // and one of 4096 bytes with the wrong content.
    const QString Vuoto = Copia(QStringLiteral("vuoto.fdb"), 0, -1);
    const QString Testo = Cartella->Percorso(QStringLiteral("testo.fdb"));
    ScriviFileTest(Testo, QByteArray(4096, 'a'));
    // The folder "manca" is never created, so the file cannot even be read.
    const QString Manca = Cartella->Percorso(QStringLiteral("manca/archivio.fdb"));
    for (const Caso& c : {Caso{Vecchio, QStringLiteral("Archivio di versione non supportata: ") + Vecchio +
                                            QStringLiteral(" (va convertito con gbak)")},
                          Caso{Vuoto, QStringLiteral("Il file non è un archivio Firebird: ") + Vuoto},
                          Caso{Testo, QStringLiteral("Il file non è un archivio Firebird: ") + Testo},
                          Caso{Manca, QStringLiteral("Impossibile leggere l'archivio: ") + Manca}}) {
        // Cleared for each case, or a message from the one before could satisfy these checks.
        RisponditoreTest().Azzera();
        EXPECT_FALSE(ArchivioFirebird.Connetti(QStringLiteral("LocalServer"), c.Archivio));
        EXPECT_FALSE(ArchivioFirebird.Connesso());
        EXPECT_TRUE(DialogoMostrato(c.Causa)) << Messaggi().toStdString();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("TFirebird.Connetti")));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Server: LocalServer")));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Database: ") + c.Archivio));
    }

    // A server that is not there: the client's own words, under the same names.
    RisponditoreTest().Azzera();
    // The archive here is the good one, so the failure can only come from the server. The cause
    // itself is not compared, since its wording belongs to the client library.
    EXPECT_FALSE(ArchivioFirebird.Connetti(QStringLiteral("127.0.0.1/1"), Archivio));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("TFirebird.Connetti"))) << Messaggi().toStdString();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Server: 127.0.0.1/1")));
}

} // namespace
