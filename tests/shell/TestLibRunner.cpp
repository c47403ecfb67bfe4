// The runner's steps that stand alone: the command-line switches, the configuration file beside
// the program, the single running copy per user and the login window when the server fails.

#include "framework/LibGlobals.h"
#include "platform/IniFile.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibLoginSQLForm.h"
#include "shell/LibRunner.h"
#include "tests/support/FixtureShell.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class TestRunner : public testing::Test {
protected:
    void SetUp() override { AzzeraPrgConf(); }
    void TearDown() override {
        FineIstanzaUnica();
        OpzioniRunner() = TOpzioniRunner();
    }
};

} // namespace

TEST_F(TestRunner, LineaDiComando) {
    const struct {
        QStringList Argomenti;
        QString Box;
        bool ConCF;
        qint32 Quadro;
        bool Batch;
        quint32 RunHandle;
        bool BoxPdf;
    } casi[] = {
        // The value runs to the end of the argument; the same argument also matches /QUADRO=.
        {{"/cf=abc/quadro=5"}, "ABC/QUADRO=5", true, 5, false, 0, false},
        {{"/CF=abc", "/QUADRO=7"}, "ABC", true, 7, false, 0, false},
        // A section without /CF= before it is ignored; /PI= fills the box only.
        {{"/QUADRO=12", "/CF=x"}, "X", true, 0, false, 0, false},
        {{"/PI=xyz"}, "XYZ", false, 0, false, 0, false},
        {{"/CF=abc", "/QUADRO=x"}, "ABC", true, 0, false, 0, false},
        // The box takes a tax code at most.
        {{"/CF=RSSMRA80A01H501UZZZ"}, "RSSMRA80A01H501U", true, 0, false, 0, false},
        {{"/EXPODV=TrUe"}, "", false, 0, true, 0, false},
        {{"/EXPODV=1"}, "", false, 0, false, 0, false},
        {{"/RUNHANDLE=123", "/showboxpdf"}, "", false, 0, false, 123, true},
        {{"/RUNHANDLE=abc"}, "", false, 0, false, 0, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Argomenti.join(u' ').toStdString());
        AzzeraPrgConf();
        LeggiLineaComando(c.Argomenti);
        const TPrgConfCommandLine& l = PrgConf.CommandLine;
        EXPECT_EQ(PrgConf.SelDich.EditTextValue, c.Box);
        EXPECT_EQ(l.StartConBarraCF, c.ConCF);
        EXPECT_EQ(PrgConf.AppInfo.DisabilitaPrivacy, c.ConCF);
        EXPECT_EQ(l.ApriQuadro, c.Quadro);
        EXPECT_EQ(l.ExpoDV, c.Batch);
        EXPECT_EQ(IsModalitaBatch(c.Argomenti), c.Batch);
        EXPECT_EQ(l.RunHandle, c.RunHandle);
        EXPECT_EQ(l.ShowBoxPDF, c.BoxPdf);
    }
}

TEST_F(TestRunner, FileDiConfigurazione) {
    TCartellaTest cartella;
    OpzioniRunner().Eseguibile = cartella.Percorso(QStringLiteral("zov"));
    InitInfoSistema();
    EXPECT_EQ(PrgConf.NomeFileEsterni, cartella.Percorso(QStringLiteral("zov.cfg")));
    PrgConf.UpgradeInfo.UrlFileIni = QStringLiteral("host/uptxt/set-ZOV-25-qz.txt");
    PrgConf.UpgradeInfo.UrlFileTab = QStringLiteral("host/uptxt/set-tab-v25.txt");

    // Without the file the built-in values stay.
    CaricaConfigurazione();
    EXPECT_EQ(PrgConf.AppInfo.RootBase, QStringLiteral("Quorvane/"));
    EXPECT_EQ(PrgConf.AppInfo.RootApp, QStringLiteral("Vareduz"));
    EXPECT_FALSE(PrgConf.UpgradeInfo.Disabled);

    TIniFile cfg(PrgConf.NomeFileEsterni);
    cfg.WriteString(QStringLiteral("App"), QStringLiteral("BaseDir"),
                    cartella.Percorso(QStringLiteral("Ufficio")));
    cfg.WriteString(QStringLiteral("App"), QStringLiteral("AppDir"), QStringLiteral("Studio"));
    cfg.WriteString(QStringLiteral("Copyright"), QStringLiteral("CompanyName"), QStringLiteral("Orvane"));
    cfg.WriteString(QStringLiteral("Prodotto"), QStringLiteral("PartitaIva"), QStringLiteral(" 12345678903 "));
    ASSERT_TRUE(cfg.Salva());
    CaricaConfigurazione();
    // An absolute base folder is the data root itself.
    EXPECT_EQ(PrgConf.AppInfo.RootInst + PrgConf.AppInfo.RootBase,
              cartella.Percorso(QStringLiteral("Ufficio/")));
    EXPECT_EQ(PrgConf.AppInfo.RootApp, QStringLiteral("Studio"));
    EXPECT_EQ(PrgConf.Copyright.CompanyName, QStringLiteral("Orvane"));
    EXPECT_TRUE(PrgConf.Copyright.Azienda.isEmpty());
    // The producer's partita IVA of the supply records comes from the file alone.
    EXPECT_EQ(PrgConf.Copyright.PartitaIva, QStringLiteral("12345678903"));
    // No update address in the file: no update search, and no built-in service addresses.
    EXPECT_TRUE(PrgConf.UpgradeInfo.Disabled);
    EXPECT_TRUE(PrgConf.UpgradeInfo.UrlFileIni.isEmpty());
    EXPECT_TRUE(PrgConf.UpgradeInfo.UrlFileTab.isEmpty());
}

TEST_F(TestRunner, UnaSolaCopiaPerUtente) {
    TCartellaTest cartella;
    OpzioniRunner().Eseguibile = cartella.Percorso(QStringLiteral("zovprova"));
    // A copy already running: this one asks it to come forward and stops.
    {
        QLocalServer prima;
        ASSERT_TRUE(prima.listen(NomeIstanzaUnica()));
        EXPECT_TRUE(ApplicazioneGiaAttiva());
        EXPECT_TRUE(prima.waitForNewConnection(2000));
    }
    // None running: this copy goes on and is the one that later copies find.
    EXPECT_FALSE(ApplicazioneGiaAttiva());
    QLocalSocket seconda;
    seconda.connectToServer(NomeIstanzaUnica());
    EXPECT_TRUE(seconda.waitForConnected(2000));
    FineIstanzaUnica();
}

// A copy on other data (a test's own folder beside the user's running program) is a program of
// its own and does not hand over; a second start on the same data still does.
TEST_F(TestRunner, UnaCopiaPerCartellaDeiDati) {
    TCartellaTest cartella;
    OpzioniRunner().Eseguibile = cartella.Percorso(QStringLiteral("zovprova"));
    PrgConf.AppInfo.RootBase = QStringLiteral("Quorvane/");
    PrgConf.AppInfo.RootInst = cartella.Percorso(QStringLiteral("utente/"));
    QLocalServer copiaDellUtente;
    ASSERT_TRUE(copiaDellUtente.listen(NomeIstanzaUnica()));

    PrgConf.AppInfo.RootInst = cartella.Percorso(QStringLiteral("prova/"));
    EXPECT_FALSE(ApplicazioneGiaAttiva());
    EXPECT_FALSE(copiaDellUtente.waitForNewConnection(200));
    FineIstanzaUnica();

    PrgConf.AppInfo.RootInst = cartella.Percorso(QStringLiteral("utente/"));
    EXPECT_TRUE(ApplicazioneGiaAttiva());
    EXPECT_TRUE(copiaDellUtente.waitForNewConnection(2000));
}

namespace {

// An answerer that claims a screen: the runner then opens its windows (answered from the queue).
class TRisponditoreConSchermo : public TRisponditoreScritto {
public:
    bool Interattivo() const override { return true; }
};

class TestConnessioneAllAvvio : public FixtureImpostazioni {
protected:
    void SetUp() override {
        FixtureImpostazioni::SetUp();
        PrgConf.DBParams.Server = Cartella.Percorso(QStringLiteral("manca"));
        PrgConf.DBParams.Database = QStringLiteral("Vareduz");
    }
};

} // namespace

TEST_F(TestConnessioneAllAvvio, SenzaSchermoLoDiceESiFerma) {
    EXPECT_FALSE(CheckConnessioneAlServer());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Indicare il server nel file delle impostazioni: ")));
}

TEST_F(TestConnessioneAllAvvio, LaFinestraDiLoginSceglieUnAltroServer) {
    auto Precedente = ImpostaRisponditore(std::make_unique<TRisponditoreConSchermo>());
    const QString Nuovo = QDir(Cartella.Percorso(QStringLiteral("server"))).absolutePath();
    ASSERT_TRUE(QDir().mkpath(Nuovo));
    // Cancelled: the start stops, without the batch message.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        dynamic_cast<TLoginSQLForm&>(d).ButtonAnnulla->click();
        return d.result();
    });
    EXPECT_FALSE(CheckConnessioneAlServer());
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TLoginSQLForm&>(d);
        EXPECT_EQ(f.EditServer->text(), PrgConf.DBParams.Server);
        f.EditServer->setText(Nuovo);
        f.ButtonConnetti->click();
        return f.result();
    });
    const bool Connesso = CheckConnessioneAlServer();
    const QStringList Finestre = RisponditoreTest().FinestreMostrate();
    const bool Messaggio = DialogoMostrato(QStringLiteral("Indicare il server"));
    ImpostaRisponditore(std::move(Precedente));
    EXPECT_TRUE(Connesso);
    EXPECT_EQ(Finestre, (QStringList{"LoginSQLForm", "LoginSQLForm"}));
    EXPECT_FALSE(Messaggio);
    EXPECT_EQ(PrgConf.DBParams.Server, Nuovo);
    // Stored for the next start.
    TDBParams Letti;
    ASSERT_TRUE(CaricaParametriDatabase(Letti));
    EXPECT_EQ(Letti.Server, Nuovo);
}
