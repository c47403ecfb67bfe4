/*
 * Tests of how the program takes turns on a semaphore file, and of the configuration and
 * application-list calls that depend on it. The fixture points the global PrgConf at files in a
 * test folder, and a helper process can hold the semaphore to force a wait. The wait window is
 * answered by callbacks, which must be queued in RisponditoreTest before the call that opens it. A
 * non-zero PrgConf.FileSemaforo.HandleFile means that this process holds the file, and the release
 * sets it back to 0.
 */
#include "framework/LibGlobals.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "shell/LibSemInUseForm.h"
#include "shell/LibSemaforo.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class TestSemaforo : public testing::Test {
protected:
    // PrgConf outlives each test, so the paths and the handle are set again before every one.
    void SetUp() override {
        PrgConf.FileSemaforo.NomeFile = FCartella.Percorso(QStringLiteral("semaforo.txt"));
        PrgConf.FileSemaforo.HandleFile = 0;
        PrgConf.Impostazioni.NomeFileSuDisco = FCartella.Percorso(QStringLiteral("Impostazioni_2025.txt"));
        PrgConf.AppOptions.FileName = FCartella.Percorso(QStringLiteral("zov.txt"));
        PrgConf.UserOptions.FileName = FCartella.Percorso(QStringLiteral("utente-2025.txt"));
    }
    // Some tests end with the semaphore still held, and its handle lives in the global PrgConf, so
    // it is released here, while FCartella still exists.
    void TearDown() override { ChiudiFileSemaforo(); }

    // Another process that holds the semaphore file (it needs no database for that).
    std::unique_ptr<TLockPeer> AltroProcessoConSemaforo() {
        auto p = std::make_unique<TLockPeer>(
            QStringList{QStringLiteral("-"), QStringLiteral("-"), QString(), QStringLiteral("-")},
            QStringLiteral("utenteA"), QStringLiteral("pcA"), PrgConf.FileSemaforo.NomeFile);
        // ASSERT_EQ does not fit here: it returns without a value, and this function must return
        // the pointer.
        EXPECT_EQ(p->Comando(QStringLiteral("file")), 1);
        return p;
    }

    TCartellaTest FCartella;
};

TEST_F(TestSemaforo, FreeSemaphoreIsTakenWithoutAWindowAndIsExclusiveUntilReleased) {
    ASSERT_TRUE(StartSemaforo(QStringLiteral("Lettura file: x")));
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_NE(PrgConf.FileSemaforo.HandleFile, 0u);
    EXPECT_TRUE(QFile::exists(PrgConf.FileSemaforo.NomeFile));
    // Not even this process gets it a second time.
    EXPECT_FALSE(CreaFileSemaforo());
    EndSemaforo();
    EXPECT_EQ(PrgConf.FileSemaforo.HandleFile, 0u);
    EXPECT_FALSE(QFile::exists(PrgConf.FileSemaforo.NomeFile));
    // Taking it again shows that the release was complete; TearDown gives this one back.
    EXPECT_TRUE(CreaFileSemaforo());
}

TEST_F(TestSemaforo, AFileLeftOnDiskWithoutAHolderBlocksNobody) {
    QFile f(PrgConf.FileSemaforo.NomeFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Closed before the attempt, so that only the file's presence is tested and not a handle of
    // this test.
    f.close();
    EXPECT_TRUE(CreaFileSemaforo());
}

TEST_F(TestSemaforo, WaitWindowRetriesUntilTheOtherProcessLetsGo) {
    auto altro = AltroProcessoConSemaforo();
    QString testo;
    // The callback runs inside StartSemaforo below, so the locals it captures by reference are
    // still alive.
    RisponditoreTest().AccodaAttesa<TTentativiSemaforo>([&](TTentativiSemaforo& t) {
        testo = t.Testo();
        EXPECT_EQ(t.Intervallo(), 1000);
        // The first two attempts fail because the peer holds the file; the third, after "endfile",
        // succeeds and brings Count to 3.
        t.EseguiTentativo();
        t.EseguiTentativo();
        EXPECT_FALSE(t.Esito());
        EXPECT_EQ(altro->Comando(QStringLiteral("endfile")), 1);
        t.EseguiTentativo();
        EXPECT_TRUE(t.Ottenuto());
        EXPECT_EQ(t.Count(), 3);
    });
    EXPECT_TRUE(StartSemaforo(QStringLiteral("Lettura file: Impostazioni_2025.txt")));
    // The text would still be empty had the window never opened, so this also proves that the wait
    // took place.
    EXPECT_EQ(testo, QStringLiteral("Lettura file: Impostazioni_2025.txt"));
    EXPECT_NE(PrgConf.FileSemaforo.HandleFile, 0u);
}

TEST_F(TestSemaforo, InterruptedWaitReadsAndWritesNothing) {
    TIniFile impostazioni;
    // "vecchio" on disk tells the outcomes apart: a write that got through would leave "nuovo",
    // and a read that got through would return "vecchio" instead of "def".
    impostazioni.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), QStringLiteral("vecchio"));
    ASSERT_TRUE(impostazioni.SalvaSuFile(PrgConf.Impostazioni.NomeFileSuDisco));
    auto altro = AltroProcessoConSemaforo();
    auto interrompi = [](TTentativiSemaforo& t) { EXPECT_TRUE(t.Interrompi(TTentativi::RisultatoAbort)); };

    // One answer is queued for each wait, hence the same callback is queued again before each of
    // the three calls.
    RisponditoreTest().AccodaAttesa<TTentativiSemaforo>(interrompi);
    ScriviFileConfigurazione(0, QStringLiteral("Database"), QStringLiteral("Server"),
                             QStringLiteral("nuovo"));
    RisponditoreTest().AccodaAttesa<TTentativiSemaforo>(interrompi);
    QString letto;
    LeggiFileConfigurazione(0, QStringLiteral("Database"), QStringLiteral("Server"), letto,
                            QStringLiteral("def"));
    EXPECT_EQ(letto, QStringLiteral("def"));
    // The file is read directly through TIniFile, without the semaphore, which the peer still
    // holds.
    EXPECT_EQ(TIniFile(PrgConf.Impostazioni.NomeFileSuDisco)
                  .ReadString(QStringLiteral("Database"), QStringLiteral("Server")),
              QStringLiteral("vecchio"));
    RisponditoreTest().AccodaAttesa<TTentativiSemaforo>(interrompi);
    EXPECT_FALSE(AggiornaInfoApplicazioni());

    // The user's own options file is nobody else's: no semaphore needed.
    ScriviFileConfigurazione(2, QStringLiteral("Globale"), QStringLiteral("Chiave"), QStringLiteral("v"));
    LeggiFileConfigurazione(2, QStringLiteral("Globale"), QStringLiteral("Chiave"), letto, {});
    EXPECT_EQ(letto, QStringLiteral("v"));
    // One window for each interrupted call; the write and read of type 2 added none, although the
    // peer never let go.
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 3);
}

TEST_F(TestSemaforo, ConfigurationValuesRoundTripUnderTheSemaphore) {
    // Type 2 is left out because it works without the semaphore.
    for (int tipo : {0, 1}) {
        ScriviFileConfigurazione(tipo, QStringLiteral("Globale"), QStringLiteral("Chiave"),
                                 QStringLiteral("valore"));
        QString letto;
        LeggiFileConfigurazione(tipo, QStringLiteral("Globale"), QStringLiteral("Chiave"), letto, {});
        EXPECT_EQ(letto, QStringLiteral("valore"));
        // letto still contains "valore" here, so "d" proves that a missing key overwrites the
        // variable with the default.
        LeggiFileConfigurazione(tipo, QStringLiteral("Globale"), QStringLiteral("Manca"), letto,
                                QStringLiteral("d"));
        EXPECT_EQ(letto, QStringLiteral("d"));
    }
    // The semaphore is never left held.
    EXPECT_EQ(PrgConf.FileSemaforo.HandleFile, 0u);
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
}

TEST_F(TestSemaforo, InfoApplicazioniKeepsTheFirstRunAndRewritesTheSection) {
    PrgConf.Apps.FileName = FCartella.Percorso(QStringLiteral("Apps-2025.txt"));
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.NomeFileSQ = QStringLiteral("/x/ZOV-2025-SQ.MSK");
    PrgConf.NomeFileRes = QStringLiteral("ZOV-2025.INF");
    PrgConf.GestioneVerificata = true;
    TIniFile vecchio;
    // A stale key in the program's own section must disappear, while the other application's
    // section must survive the rewrite.
    vecchio.WriteString(PrgConf.AppInfo.Titolo, QStringLiteral("Obsoleta"), QStringLiteral("1"));
    vecchio.WriteString(QStringLiteral("Altra applicazione"), QStringLiteral("Sigla"), QStringLiteral("F24"));
    ASSERT_TRUE(vecchio.SalvaSuFile(PrgConf.Apps.FileName));

    FissaAdesso(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0)));
    ASSERT_TRUE(AggiornaInfoApplicazioni());
    // The second run has a different time, so FirstRun must keep 01/03/2026 09:30:00 while LastRun
    // moves to 02/03/2026 10:00:05.
    FissaAdesso(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 5)));
    ASSERT_TRUE(AggiornaInfoApplicazioni());
    FissaAdesso(std::nullopt);

    const TIniFile lista(PrgConf.Apps.FileName);
    const QString s = PrgConf.AppInfo.Titolo;
    // The order of the keys counts, but only for the first five.
    EXPECT_EQ(lista.ReadSection(s).mid(0, 5),
              (QStringList{QStringLiteral("Version"), QStringLiteral("FirstRun"), QStringLiteral("LastRun"),
                           QStringLiteral("Sigla"), QStringLiteral("FileSQ")}));
    EXPECT_EQ(lista.ReadString(s, QStringLiteral("FirstRun")), QStringLiteral("01/03/2026 09:30:00"));
    EXPECT_EQ(lista.ReadString(s, QStringLiteral("LastRun")), QStringLiteral("02/03/2026 10:00:05"));
    // Only the file name is stored: "/x/ZOV-2025-SQ.MSK" loses its folder.
    EXPECT_EQ(lista.ReadString(s, QStringLiteral("FileSQ")), QStringLiteral("ZOV-2025-SQ.MSK"));
    EXPECT_EQ(lista.ReadString(s, QStringLiteral("Chiusura")), QStringLiteral("1"));
    EXPECT_EQ(lista.ReadString(s, QStringLiteral("LibVer")), QStringLiteral("04.12.2023"));
    EXPECT_FALSE(lista.ValueExists(s, QStringLiteral("Obsoleta")));
    EXPECT_FALSE(lista.ValueExists(s, QStringLiteral("FileDelegaF24")));
    EXPECT_EQ(lista.ReadString(QStringLiteral("Altra applicazione"), QStringLiteral("Sigla")),
              QStringLiteral("F24"));
    EXPECT_EQ(PrgConf.FileSemaforo.HandleFile, 0u);
}

} // namespace
