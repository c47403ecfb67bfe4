/*
 * Exercises the update check end to end: a local HTTP server offers a version file and an
 * installer, and the tests look at the dialogs shown, the requests received, the files left on
 * disk and the command queued for the program's exit. The fixture points the global PrgConf at
 * that server and at a temporary folder before each test and clears it afterwards. A test first
 * publishes an offer and queues the user's answers, then runs the check, because the dialogs take
 * their answers while the check is running.
 */
#include "framework/LibAggiornForm.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "shell/LibCheckUpgrade.h"
#include "shell/LibComandi.h"
#include "tests/support/ModelloTest.h"
#include "tests/support/ServerHttpTest.h"

#include <QDir>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

// The program update check against an update server of the test's own; the running program is
// version 2025.1.9.0.

namespace {

const QString PercorsoFileAggiornamento = QStringLiteral("/uptxt/set-ZOV-25-qz.txt");
const QString PercorsoListaTabelle = QStringLiteral("/uptxt/set-tab-v25.txt");
const QString FileVersioneTabelle = QStringLiteral("versione-tabelle.ini");

// The pattern repeats every 251 bytes, which divides no power of two, so a 4096-byte buffer
// written twice or out of order would break the byte comparison in the download test.
QByteArray Installatore() {
    QByteArray b;
    for (int i = 0; i < 300000; ++i)
        b.append(char(i % 251));
    return b;
}

class TestCheckUpgrade : public TModelloTest {
protected:
    // Stops at once if the base preparation fails, since the paths below are built from its
    // temporary folder.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
        PrgConf.UpgradeInfo = {false, QStringLiteral("2025.1.9.0"), Server.Url(PercorsoFileAggiornamento),
                               Server.Url(PercorsoListaTabelle)};
        // The trailing slash matters: Target() appends "setup.bin" directly to this value.
        PrgConf.Dirs.Aggiornamenti = Cartella.Percorso(QStringLiteral("Aggiornamenti/"));
        QDir().mkpath(PrgConf.Dirs.Aggiornamenti);
        PrgConf.LastCommandBeforeExit.clear();
        Server.AggiungiRotta("/dwl/setup.bin", {Installatore()});
        // Same bytes as setup.bin, but with the mode the stop test relies on: some data must
        // arrive while the transfer is still open when the button is clicked.
        Server.AggiungiRotta("/dwl/fermo.bin", {Installatore(), TServerHttpTest::mdBlocca});
    }
    // PrgConf outlives the fixture, so the server's addresses and a queued installer must not
    // reach the next test.
    void Riordina() override {
        PrgConf.UpgradeInfo = {};
        PrgConf.LastCommandBeforeExit.clear();
        TModelloTest::Riordina();
    }

    static QByteArray Offerta(const QString& Versione, const QString& Percorso, int Porta,
                              const QString& Extra = {}) {
        return QStringLiteral("[Globale]\r\nVersione=%1\r\nMessaggio=Nuova versione del programma\r\n"
                              "FileName=setup.bin\r\nUrl1=127.0.0.1:%2%3\r\nSHA256=%4\r\n%5")
            .arg(Versione)
            .arg(Porta)
            .arg(Percorso, QString::fromLatin1(Sha256(Installatore())), Extra)
            .toLatin1();
    }
    void OffriProgramma(const QString& Versione, const QString& Percorso = QStringLiteral("/dwl/setup.bin")) {
        Server.AggiungiRotta(PercorsoFileAggiornamento, {Offerta(Versione, Percorso, Server.Porta())});
    }
    // The extra line names the stored file whose version the offer is measured against. Tests that
    // don't call this leave the table list without a route.
    void OffriTabelle(const QString& Versione) {
        Server.AggiungiRotta(PercorsoListaTabelle,
                             {Offerta(Versione, QStringLiteral("/dwl/setup.bin"), Server.Porta(),
                                      QStringLiteral("FileNameCheckVersion=") + FileVersioneTabelle)});
    }
    // Hidden files are listed too, so a leftover partial download under a dotted name would be
    // noticed.
    QStringList FileAggiornamenti() const {
        return QDir(PrgConf.Dirs.Aggiornamenti).entryList(QDir::Files | QDir::Hidden);
    }
    QString Target() const { return PrgConf.Dirs.Aggiornamenti + QStringLiteral("setup.bin"); }

    TServerHttpTest Server;
};

// The whole list is compared, which fixes the order as well: the program's message first, then the
// general one.
TEST_P(TestCheckUpgrade, VersioneUgualeNessunDownload) {
    OffriProgramma(QStringLiteral("2025.1.9.0"));
    CheckUpgrade();
    EXPECT_EQ(TestiDialoghi(), (QStringList{QStringLiteral("Nessun aggiornamento del programma disponibile"),
                                            QStringLiteral("In questo momento non sono disponibili aggiornamenti.")}));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Titolo, QStringLiteral("Aggiornamento programma"));
    EXPECT_EQ(Server.Richieste(PercorsoFileAggiornamento), 1);
    EXPECT_EQ(Server.Richieste(QStringLiteral("/dwl/setup.bin")), 0);
    EXPECT_TRUE(FileAggiornamenti().isEmpty());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
}

TEST_P(TestCheckUpgrade, VersioneNuovaScaricaConProgresso) {
    // A main window with this object name makes the download show its progress form;
    // SenzaFinestraPrincipaleScaricaSenzaForm covers the check without one.
    QMainWindow principale;
    principale.setObjectName(QStringLiteral("MainForm"));
    // Versions compare by their numbers: 2025.1.10.0 is newer than 2025.1.9.0.
    OffriProgramma(QStringLiteral("2025.1.10.0"));
    int massimo = -1;
    int posizione = -1;
    // Queued before the check, which shows the form itself. The bar is copied into locals because
    // the form no longer exists once CheckUpgrade() returns.
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TAggiornForm&>(d);
        // Waits for the form to close before reading the bar, so both values are final: 300000 of
        // 300000.
        const int r = AttendiChiusura(f);
        massimo = f.ProgressBar1->maximum();
        posizione = f.ProgressBar1->value();
        return r;
    });
    // No answer is queued for the question, so the download goes ahead on the responder's default
    // one.
    CheckUpgrade();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nuova versione del programma\r\nVersione: 2025.1.10.0\r\n"
                                               "Procedere con l'aggiornamento?")));
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("AggiornForm")});
    EXPECT_EQ(massimo, Installatore().size());
    EXPECT_EQ(posizione, Installatore().size());
    EXPECT_EQ(FileAggiornamenti(), QStringList{QStringLiteral("setup.bin")});
    QFile f(Target());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Installatore());
    EXPECT_EQ(PrgConf.LastCommandBeforeExit, Target());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Download del file terminato.")));
    EXPECT_EQ(AggiornForm, nullptr);
}

TEST_P(TestCheckUpgrade, InterrompiNonLasciaFile) {
    QMainWindow principale;
    principale.setObjectName(QStringLiteral("MainForm"));
    OffriProgramma(QStringLiteral("2025.1.10.0"), QStringLiteral("/dwl/fermo.bin"));
    bool ricevuto = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TAggiornForm&>(d);
        // The wait comes first, so the bar is read only after progress was signalled. Without data
        // received, the check for no leftover file would prove little.
        ricevuto = AttendiSegnale(f.WebCopy1, &TScaricamentoHttp::Progresso) && f.ProgressBar1->value() > 0;
        // Must precede the click, which runs the button's handler, and with it the question,
        // before returning.
        RisponditoreTest().AccodaRisultato(100); // "&Si": stop the download
        f.ButtonStop->click();
        return f.result();
    });
    CheckUpgrade();
    EXPECT_TRUE(ricevuto);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Vuoi interrompere il download del file:")));
    EXPECT_TRUE(FileAggiornamenti().isEmpty());
    EXPECT_TRUE(PrgConf.LastCommandBeforeExit.isEmpty());
    EXPECT_EQ(AggiornForm, nullptr);
}

TEST_P(TestCheckUpgrade, ListaTabelleConfrontaINumeri) {
    OffriProgramma(QStringLiteral("2025.1.9.0"));
    // Compared as text, "2025.1.10" would sort before the stored "2025.1.9", and the tables would
    // not be offered.
    OffriTabelle(QStringLiteral("2025.1.10"));
    // Not stored: the package is offered.
    TIniFile ini;
    // Even version 1 counts as an update while no version is stored.
    EXPECT_TRUE(EsisteAggiornamentoTabelle(ini, QString::fromLatin1(
                                                    Offerta(QStringLiteral("1"), QStringLiteral("/x"), 1,
                                                            QStringLiteral("FileNameCheckVersion=") +
                                                                FileVersioneTabelle))));
    EXPECT_TRUE(LeggiVersioneFileTabella(FileVersioneTabelle).isEmpty());

    Memorizza(FileVersioneTabelle, QStringLiteral("[Globale]\r\nVersione=2025.1.9\r\n"));
    EXPECT_EQ(LeggiVersioneFileTabella(FileVersioneTabelle), QStringLiteral("2025.1.9"));
    // Answers are used in the order queued; without this one the "No" would go to the program's
    // message.
    RisponditoreTest().AccodaRisultato(1);   // the message of the program
    RisponditoreTest().AccodaRisultato(101); // "&No" to the offer of the tables
    CheckUpgrade();
    EXPECT_EQ(TestiDialoghi(), (QStringList{QStringLiteral("Nessun aggiornamento del programma disponibile"),
                                            QStringLiteral("Nuova versione del programma\r\nVersione: 2025.1.10\r\n"
                                                           "Procedere con l'aggiornamento?")}));

    // Drops the recorded dialogs, so the next check is judged alone. The server's count is
    // untouched, and the final zero covers both checks.
    RisponditoreTest().Azzera();
    Memorizza(FileVersioneTabelle, QStringLiteral("[Globale]\r\nVersione=2025.1.10\r\n"));
    CheckUpgrade();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("In questo momento non sono disponibili aggiornamenti.")));
    EXPECT_EQ(Server.Richieste(QStringLiteral("/dwl/setup.bin")), 0);
}

// The file on disk matches the offered checksum, so it is queued for the exit without a request to
// the server.
TEST_P(TestCheckUpgrade, InstallatoreGiaScaricatoAccodatoSenzaDownload) {
    OffriProgramma(QStringLiteral("2025.1.10.0"));
    QFile f(Target());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Installatore());
    // Closing flushes the buffered bytes; the check must find the complete file.
    f.close();
    CheckUpgrade();
    EXPECT_EQ(PrgConf.LastCommandBeforeExit, Target());
    EXPECT_EQ(Server.Richieste(QStringLiteral("/dwl/setup.bin")), 0);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Per effettuare l'aggiornamento del programma, è indispensabile")));
}

TEST_P(TestCheckUpgrade, SenzaFinestraPrincipaleScaricaSenzaForm) {
    OffriProgramma(QStringLiteral("2025.1.10.0"));
    CheckUpgrade();
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_EQ(FileAggiornamenti(), QStringList{QStringLiteral("setup.bin")});
    EXPECT_EQ(PrgConf.LastCommandBeforeExit, Target());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Download del file: setup.bin completato.")));
}

TEST_P(TestCheckUpgrade, SpentoOSenzaIndirizzoNonChiedeNulla) {
    OffriProgramma(QStringLiteral("2025.1.10.0"));
    PrgConf.UpgradeInfo.Disabled = true;
    CheckUpgrade();
    PrgConf.UpgradeInfo.Disabled = false;
    // Kept so that the same address can be restored for the last run, which shows that only the
    // missing setting held the check back.
    const QString url = PrgConf.UpgradeInfo.UrlFileIni;
    PrgConf.UpgradeInfo.UrlFileIni.clear();
    EseguiComandoFramework(CMD_RICERCA_AGGIORNAMENTI, 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(Server.Richieste(PercorsoFileAggiornamento), 0);
    // The command runs the check.
    PrgConf.UpgradeInfo.UrlFileIni = url;
    // Declines the offer; the default answer would start a download.
    RisponditoreTest().AccodaRisultato(101);
    EseguiComandoFramework(CMD_RICERCA_AGGIORNAMENTI, 0);
    EXPECT_EQ(Server.Richieste(PercorsoFileAggiornamento), 1);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Procedere con l'aggiornamento?")));
}

TEST_P(TestCheckUpgrade, ServerNonRaggiungibileOFileSenzaImpronta) {
    // Port 1 on the local machine normally has no listener, so the connection is refused quickly.
    PrgConf.UpgradeInfo.UrlFileIni = QStringLiteral("127.0.0.1:1/uptxt/set-ZOV-25-qz.txt");
    CheckUpgrade();
    EXPECT_EQ(TestiDialoghi(),
              QStringList{QStringLiteral("Impossibile raggiungere il sito per effettuare l'aggiornamento.\r\n"
                                         "Possibili cause: \r\n- Problemi tecnici legati alla connessione\r\n"
                                         "- L'aggiornamento è stato rimosso dal server")});

    RisponditoreTest().Azzera();
    PrgConf.UpgradeInfo.UrlFileIni = Server.Url(PercorsoFileAggiornamento);
    // 2025.2.0.0 is newer than the running version, so only the absent SHA256 entry can stop the
    // offer, and it does so before the user is asked.
    Server.AggiungiRotta(PercorsoFileAggiornamento,
                         {"[Globale]\r\nVersione=2025.2.0.0\r\nFileName=setup.bin\r\nUrl1=127.0.0.1/dwl/setup.bin\r\n"});
    CheckUpgrade();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("non riporta l'impronta SHA-256")));
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Procedere con l'aggiornamento?")));
    EXPECT_TRUE(FileAggiornamenti().isEmpty());
}

// TEST_P cases run only once the suite is instantiated with parameters.
ZOV_SU_ENTRAMBI_I_MOTORI(TestCheckUpgrade);

} // namespace
