/*
 * Drives version comparison, the building of update addresses, and the download of an installer
 * with and without its window. The transfers run against a local HTTP server whose routes answer
 * normally, stall, cut the body short or fail with status 500. An update description or a window
 * gets an address, a file name and a SHA-256 digest; the tests then look at the update folder, at
 * the messages shown and at PrgConf.LastCommandBeforeExit, which holds the installer's path after
 * success and is empty after a failure. PrgConf and the answerer are shared global state, so the
 * fixture resets both before each test.
 */
#include "framework/LibAggiornForm.h"
#include "framework/LibAggiornamento.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "tests/framework/FixtureFramework.h"
#include "tests/support/ServerHttpTest.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// An installer of several blocks.
QByteArray Installatore() {
    // 200000 bytes repeating every 253: the period does not divide a power of two, so blocks of
    // such a size that were swapped or written twice would change the content and its digest.
    QByteArray b;
    for (int i = 0; i < 200000; ++i)
        b.append(char(i % 253));
    return b;
}

// The result is the sign of the comparison, 1, 0 or -1. Parts are compared as numbers: 10 is above
// 9, although as text "10" sorts first, and in "1.20250101" against "1.9" the long part wins by
// value. Missing parts count as 0, so "2025.1" equals "2025.1.0.0".
TEST(ConfrontaVersioni, PartiComeNumeri) {
    struct TCaso {
        const char* A;
        const char* B;
        int Atteso;
    };
    const TCaso casi[] = {
        {"2025.1.10.0", "2025.1.9.0", 1},
        {"2025.1.9.0", "2025.1.10.0", -1},
        {"2025.1.10", "2025.1.9", 1},
        {"2025.1", "2025.1.0.0", 0},
        {"2025.x.1", "2025.0.1", 0},       // a part that is not a number counts as 0
        {"1.2.3.4.5", "1.2.3.0", 0},       // the fourth part takes the rest, "4.5" is not a number
        {" 2 . 1 ", "2.1", 0},
        {"", "0.0.0.0", 0},
        {"2025.1.0.1", "2025.1.0.0", 1},
        {"1.20250101", "1.9", 1},
        {"10", "9", 1},
        {"25.1.0.0", "2025.1.0.0", -1},
    };
    for (const TCaso& c : casi)
        EXPECT_EQ(ConfrontaVersioni(QString::fromLatin1(c.A), QString::fromLatin1(c.B)), c.Atteso)
            << c.A << " / " << c.B;
}

TEST(UrlAggiornamento, SchemaMessoDavantiSoloQuandoManca) {
    const std::pair<const char*, const char*> casi[] = {
        {"host/dwl/setup.bin", "http://host/dwl/setup.bin"},
        {"HTTP://host/setup.bin", "HTTP://host/setup.bin"},
        {"Http://host/setup.bin", "Http://host/setup.bin"},
        {"https://host/setup.bin", "https://host/setup.bin"},
        {"ftp://host/setup.bin", "http://ftp://host/setup.bin"},
    };
    for (const auto& [url, atteso] : casi)
        EXPECT_EQ(UrlAggiornamento(QString::fromLatin1(url)), QString::fromLatin1(atteso)) << url;
}

TEST(IndirizziAggiornamento, SenzaHostNessunIndirizzo) {
    // The host comes from the environment, so a value inherited from the shell would make the
    // empty case fail.
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");
    EXPECT_TRUE(HostAggiornamenti().isEmpty());
    EXPECT_TRUE(IndirizzoAggiornamenti(QStringLiteral("/uptxt/set-tab-v25.txt")).isEmpty());
    qputenv("ZOV_HOST_AGGIORNAMENTI", "127.0.0.1:8080");
    EXPECT_EQ(IndirizzoAggiornamenti(QStringLiteral("/uptxt/set-tab-v25.txt")),
              QStringLiteral("127.0.0.1:8080/uptxt/set-tab-v25.txt"));
    // The variable belongs to the whole process; left set, it would reach the tests that run
    // afterwards.
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");

    AzzeraPrgConf();
    EXPECT_TRUE(IndirizzoSuServerAggiornamenti(QStringLiteral("/x.txt")).isEmpty());
    // Only the host and port of UrlFileIni count: with or without a scheme, and with its own path
    // and query dropped, both addresses lead to the same result.
    for (const char* url : {"127.0.0.1:8080/uptxt/set-ZOV-25-qz.txt", "http://127.0.0.1:8080/uptxt/set.txt?a=1"}) {
        PrgConf.UpgradeInfo.UrlFileIni = QString::fromLatin1(url);
        EXPECT_EQ(IndirizzoSuServerAggiornamenti(QStringLiteral("/uptxt/x.txt")),
                  QStringLiteral("http://127.0.0.1:8080/uptxt/x.txt"))
            << url;
    }
    // UrlFileIni still holds a usable address here, so the empty result can come only from the
    // Disabled flag.
    PrgConf.UpgradeInfo.Disabled = true;
    EXPECT_TRUE(IndirizzoSuServerAggiornamenti(QStringLiteral("/x.txt")).isEmpty());
    // This test has no fixture to clean up after it, so it clears the global configuration itself.
    AzzeraPrgConf();
}

// The program's folders in a folder of the test's own, and a local server with the installer.
class Aggiornamento : public testing::Test {
protected:
    // The configuration is cleared first, then pointed at the test's own folder, so that downloads
    // land there. Routes are registered before a test asks for them, and the answerer is reset
    // last so that a test counts just its own messages.
    void SetUp() override {
        AzzeraPrgConf();
        PrgConf.Dirs.Aggiornamenti = Cartella.Percorso(QStringLiteral("Aggiornamenti/"));
        QDir().mkpath(PrgConf.Dirs.Aggiornamenti);
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        Server.AggiungiRotta("/dwl/setup.bin", {Installatore()});
        Server.AggiungiRotta("/dwl/fermo.bin", {Installatore(), TServerHttpTest::mdBlocca});
        Server.AggiungiRotta("/dwl/tronco.bin", {Installatore(), TServerHttpTest::mdTronca});
        Server.AggiungiRotta("/dwl/errore.bin", {"errore", TServerHttpTest::mdNormale, 500});
        RisponditoreTest().Azzera();
    }
    void TearDown() override { AzzeraPrgConf(); }

    // Builds the update description in memory. Url1 carries no scheme, so the code under test has
    // to supply it. The last arg call fills path and digest in one pass, so a percent sign in the
    // path would not be taken for a placeholder.
    TIniFile FileAggiornamento(const QString& Percorso, const QByteArray& SHA256,
                               const QString& NomeFile = QStringLiteral("setup.bin")) const {
        TIniFile ini;
        ini.CaricaDaTesto(QStringLiteral("[Globale]\r\nVersione=2025.1.10.0\r\nMessaggio=Nuova versione\r\n"
                                         "FileName=%1\r\nUrl1=127.0.0.1:%2%3\r\nSHA256=%4\r\n")
                              .arg(NomeFile)
                              .arg(Server.Porta())
                              .arg(Percorso, QString::fromLatin1(SHA256)));
        return ini;
    }
    // Hidden files are listed too, so a partial download kept under a dotted name would also be
    // noticed.
    QStringList FileAggiornamenti() const {
        return QDir(PrgConf.Dirs.Aggiornamenti).entryList(QDir::Files | QDir::Hidden);
    }
    // Matches the default file name written by FileAggiornamento, so both ways of downloading end
    // on the same path.
    QString Target() const { return PrgConf.Dirs.Aggiornamenti + QStringLiteral("setup.bin"); }

    TCartellaTest Cartella;
    TServerHttpTest Server;
};

// The digest is computed from the same bytes the server sends, so the check passes. The single
// name in the folder shows that no temporary file is left beside the installer.
TEST_F(Aggiornamento, SenzaFinestraScaricaVerificaEAccoda) {
    ScaricaAggiornamentoSenzaForm(FileAggiornamento(QStringLiteral("/dwl/setup.bin"), Sha256(Installatore())));
    QFile f(Target());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Installatore());
    EXPECT_EQ(FileAggiornamenti(), QStringList{QStringLiteral("setup.bin")});
    EXPECT_EQ(PrgConf.LastCommandBeforeExit, Target());
    EXPECT_TRUE(Mostrato(QStringLiteral("Download del file: setup.bin completato.")));
    // The installer is not started: the user is told where it is.
    EXPECT_TRUE(Mostrato(QStringLiteral("non viene avviato")));
    EXPECT_TRUE(Mostrato(Target()));
}

TEST_F(Aggiornamento, SenzaFinestraUnFileDiversoDaQuelloPubblicatoNonResta) {
    // The transfer itself succeeds; only the digest, taken from other bytes, differs. The file
    // must go and nothing may be queued for the exit.
    ScaricaAggiornamentoSenzaForm(FileAggiornamento(QStringLiteral("/dwl/setup.bin"), Sha256("altro")));
    EXPECT_TRUE(FileAggiornamenti().isEmpty());
    EXPECT_TRUE(PrgConf.LastCommandBeforeExit.isEmpty());
    EXPECT_TRUE(Mostrato(QStringLiteral("non corrisponde all'impronta SHA-256")));
}

TEST_F(Aggiornamento, SenzaImprontaONomeNonSempliceNienteDownload) {
    ScaricaAggiornamentoSenzaForm(FileAggiornamento(QStringLiteral("/dwl/setup.bin"), QByteArray()));
    EXPECT_TRUE(Mostrato(QStringLiteral("non riporta l'impronta SHA-256")));
    // A parent step, a leading dot and a sub-folder are each refused. The message ends with the
    // name, so one left by an earlier round cannot satisfy the check of a later one.
    for (const char* nome : {"../setup.bin", ".setup.bin", "a/b.bin"}) {
        ScaricaAggiornamentoSenzaForm(
            FileAggiornamento(QStringLiteral("/dwl/setup.bin"), Sha256(Installatore()), QString::fromLatin1(nome)));
        EXPECT_TRUE(Mostrato(QStringLiteral("Nome del file di aggiornamento non valido: ") + QString::fromLatin1(nome)));
    }
    // Zero requests shows that the refusals come before the network is touched, not after a
    // download that is then thrown away.
    EXPECT_EQ(Server.Richieste(QStringLiteral("/dwl/setup.bin")), 0);
    EXPECT_TRUE(FileAggiornamenti().isEmpty());
    // This is the folder above Aggiornamenti, where "../setup.bin" would have been written.
    EXPECT_TRUE(QDir(Cartella.Percorso()).entryList(QDir::Files).isEmpty());
}

// The download window, driven as the answerer would run it.
class FinestraDownload : public Aggiornamento {
protected:
    // Fills by hand the fields the download needs and does not start it, so a test can still
    // change the address or connect signals first. The caller owns the window, and its destruction
    // is part of what some tests check.
    std::unique_ptr<TAggiornForm> Form(const QString& Percorso, const QByteArray& SHA256) {
        auto f = std::make_unique<TAggiornForm>();
        f->Url = Server.Url(Percorso);
        f->NomeFile = Target();
        f->SHA256 = QString::fromLatin1(SHA256);
        return f;
    }
};

TEST_F(FinestraDownload, CompletoConProgressoVieneAccodato) {
    {
        auto f = Form(QStringLiteral("/dwl/setup.bin"), Sha256(Installatore()));
        // The global pointer is set while the window lives and is null again once it is destroyed,
        // which is why the window sits in an inner block.
        EXPECT_EQ(AggiornForm, f.get());
        f->AvviaDownload();
        ASSERT_EQ(AttendiChiusura(*f), int(QDialog::Accepted));
        EXPECT_TRUE(f->DownloadCompletato);
        EXPECT_FALSE(f->Errore);
        EXPECT_EQ(f->ProgressBar1->maximum(), Installatore().size());
        EXPECT_EQ(f->ProgressBar1->value(), Installatore().size());
        // 200000 / 1024 = 195.31, shown with one decimal and a comma.
        EXPECT_EQ(f->LabelFileSize->text(), QStringLiteral("Dimensione file: 195,3 Kb"));
        EXPECT_EQ(f->LabelDownloaded->text(), QStringLiteral("Ricevuti: 195,3 Kb:"));
        EXPECT_TRUE(f->LabelTranfertRate->text().startsWith(QStringLiteral("Velocità di trasferimento: ")));
        EXPECT_TRUE(f->LabelTimeLeft->text().startsWith(QStringLiteral("Tempo trascorso: 00:00:")));
    }
    EXPECT_EQ(AggiornForm, nullptr);
    EXPECT_EQ(FileAggiornamenti(), QStringList{QStringLiteral("setup.bin")});
    EXPECT_EQ(PrgConf.LastCommandBeforeExit, Target());
    EXPECT_TRUE(Mostrato(QStringLiteral("Download del file terminato.")));
    EXPECT_TRUE(Mostrato(Target()));
}

TEST_F(FinestraDownload, InterrompiChiedeENoContinua) {
    auto f = Form(QStringLiteral("/dwl/fermo.bin"), Sha256(Installatore()));
    f->AvviaDownload();
    // Waiting for the first progress signal ensures that part of the body has arrived before the
    // button is pressed; the stalled route then keeps the transfer open.
    ASSERT_TRUE(AttendiSegnale(f->WebCopy1, &TScaricamentoHttp::Progresso));
    ASSERT_GT(f->ProgressBar1->value(), 0);
    // "&No": the download goes on.
    RisponditoreTest().AccodaRisultato(101);
    // The answer has to be queued before the click, because the question is asked and answered
    // inside it.
    f->ButtonStop->click();
    EXPECT_TRUE(Mostrato(QStringLiteral("Vuoi interrompere il download del file:\r\nsetup.bin?")));
    EXPECT_TRUE(f->WebCopy1->Attivo());
    EXPECT_FALSE(f->Errore);
    // "&Si": it stops, and nothing of it stays.
    RisponditoreTest().AccodaRisultato(100);
    int risultato = -1;
    // The window closes within the click, so the handler must be connected beforehand or the
    // result would be missed.
    QObject::connect(f.get(), &QDialog::finished, [&](int r) { risultato = r; });
    f->ButtonStop->click();
    EXPECT_EQ(risultato, int(QDialog::Rejected));
    EXPECT_TRUE(f->Errore);
    EXPECT_FALSE(f->WebCopy1->Attivo());
    f.reset();
    EXPECT_TRUE(FileAggiornamenti().isEmpty());
    EXPECT_TRUE(PrgConf.LastCommandBeforeExit.isEmpty());
}

TEST_F(FinestraDownload, ErroriDelTrasferimentoNonLascianoFile) {
    struct TCaso {
        QString Url;
        QByteArray SHA256;
        const char* Messaggio;
    };
    // One case per kind of failure: a missing page, a server error, a body cut short, a refused
    // connection, and a complete file with the wrong digest.
    const QList<TCaso> casi = {
        {Server.Url("/dwl/manca.bin"), Sha256(Installatore()), "Impossibile trovare al sito."},
        {Server.Url("/dwl/errore.bin"), Sha256(Installatore()), "Codice errore: 500"},
        {Server.Url("/dwl/tronco.bin"), Sha256(Installatore()), "Codice errore: "},
        {QStringLiteral("http://127.0.0.1:1/setup.bin"), Sha256(Installatore()), "Impossibile connettersi il sito."},
        {Server.Url("/dwl/setup.bin"), Sha256("un altro file"), "non corrisponde all'impronta SHA-256"},
    };
    for (const TCaso& c : casi) {
        // Mostrato searches the messages gathered so far, so without this reset a message of the
        // previous case could pass for the current one.
        RisponditoreTest().Azzera();
        // A failed download must also clear a command queued earlier; starting from an empty value
        // would not show that.
        PrgConf.LastCommandBeforeExit = QStringLiteral("precedente");
        {
            auto f = Form(QString(), c.SHA256);
            f->Url = c.Url;
            f->AvviaDownload();
            EXPECT_EQ(AttendiChiusura(*f), int(QDialog::Rejected)) << c.Url.toStdString();
            EXPECT_TRUE(f->Errore);
        }
        EXPECT_TRUE(Mostrato(QString::fromLatin1(c.Messaggio))) << c.Url.toStdString();
        // Exactly one message per failure: a transfer error must not be followed by a second one
        // about the digest.
        EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << c.Url.toStdString();
        EXPECT_TRUE(FileAggiornamenti().isEmpty()) << c.Url.toStdString();
        EXPECT_TRUE(PrgConf.LastCommandBeforeExit.isEmpty());
    }
}

TEST_F(FinestraDownload, ChiusuraDelProgrammaNonChiede) {
    auto f = Form(QStringLiteral("/dwl/fermo.bin"), Sha256(Installatore()));
    f->AvviaDownload();
    ASSERT_TRUE(AttendiSegnale(f->WebCopy1, &TScaricamentoHttp::Progresso));
    // With this flag up, closing goes ahead without the question that ButtonStop asks, yet the
    // transfer is still marked as failed and its partial file disappears.
    CicloMessaggiTerminato = true;
    EXPECT_TRUE(f->FormCloseQuery());
    // The flag is global and is lowered before the checks, so later tests do not run as if the
    // program were closing.
    CicloMessaggiTerminato = false;
    EXPECT_TRUE(f->Errore);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    f.reset();
    EXPECT_TRUE(FileAggiornamenti().isEmpty());
}

} // namespace
