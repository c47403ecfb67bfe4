// The runner's steps that stand alone: the command-line switches, the configuration file beside
// the program, the single running copy per user and the login window when the server fails.

#include "framework/LibCartelle.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "shell/LibComandi.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibLoginSQLForm.h"
#include "shell/LibRunner.h"
#include "tests/support/ClusterPostgreSQLTest.h"
#include "tests/support/FixtureShell.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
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
    const auto Predefiniti = [] {
        ImpostaCopyright();
        PrgConf.Copyright.PartitaIva.clear();
        PrgConf.UpgradeInfo.UrlFileIni = QStringLiteral("host/uptxt/set-ZOV-25-qz.txt");
        PrgConf.UpgradeInfo.UrlFileTab = QStringLiteral("host/uptxt/set-tab-v25.txt");
        PrgConf.UpgradeInfo.Disabled = false;
        PrgConf.Web.UrlNews = QStringLiteral("host/news/news.htm");
        PrgConf.Support.URLTicket = QStringLiteral("host/assistenza/");
    };
    Predefiniti();

    // Without the file the built-in values stay.
    CaricaConfigurazione();
    EXPECT_EQ(PrgConf.AppInfo.RootBase, QStringLiteral("Quorvane/"));
    EXPECT_EQ(PrgConf.AppInfo.RootApp, QStringLiteral("Vareduz"));
    EXPECT_FALSE(PrgConf.UpgradeInfo.Disabled);

    // A file written for the producer's partita IVA alone keeps the contact data (the company
    // that qualifies for the receipts' group) and every built-in address.
    ScriviFileTest(PrgConf.NomeFileEsterni, "[Prodotto]\r\nPartitaIva= 12345678903 \r\n");
    CaricaConfigurazione();
    EXPECT_EQ(PrgConf.Copyright.PartitaIva, QStringLiteral("12345678903"));
    EXPECT_EQ(PrgConf.Copyright.CompanyName, QStringLiteral("Velmor"));
    EXPECT_EQ(PrgConf.Copyright.Azienda, QStringLiteral("Velmor Software S.r.l."));
    EXPECT_EQ(PrgConf.UpgradeInfo.UrlFileIni, QStringLiteral("host/uptxt/set-ZOV-25-qz.txt"));
    EXPECT_EQ(PrgConf.UpgradeInfo.UrlFileTab, QStringLiteral("host/uptxt/set-tab-v25.txt"));
    EXPECT_FALSE(PrgConf.UpgradeInfo.Disabled);
    EXPECT_EQ(PrgConf.Web.UrlNews, QStringLiteral("host/news/news.htm"));
    EXPECT_EQ(PrgConf.Support.URLTicket, QStringLiteral("host/assistenza/"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    Predefiniti();
    TIniFile cfg(PrgConf.NomeFileEsterni);
    cfg.WriteString(QStringLiteral("App"), QStringLiteral("BaseDir"),
                    cartella.Percorso(QStringLiteral("Ufficio")));
    cfg.WriteString(QStringLiteral("App"), QStringLiteral("AppDir"), QStringLiteral("Studio"));
    cfg.WriteString(QStringLiteral("Copyright"), QStringLiteral("CompanyName"), QStringLiteral("Orvane"));
    ASSERT_TRUE(cfg.Salva());
    CaricaConfigurazione();
    // An absolute base folder is the data root itself.
    EXPECT_EQ(PrgConf.AppInfo.RootInst + PrgConf.AppInfo.RootBase,
              cartella.Percorso(QStringLiteral("Ufficio/")));
    EXPECT_EQ(PrgConf.AppInfo.RootApp, QStringLiteral("Studio"));
    // The file's contact data replace the built-in ones whole, and the maker's addresses go.
    EXPECT_EQ(PrgConf.Copyright.CompanyName, QStringLiteral("Orvane"));
    EXPECT_TRUE(PrgConf.Copyright.Azienda.isEmpty());
    EXPECT_TRUE(PrgConf.Web.UrlNews.isEmpty());
    EXPECT_TRUE(PrgConf.Support.URLTicket.isEmpty());
    EXPECT_EQ(PrgConf.Copyright.PartitaIva, QStringLiteral("12345678903"));
    // No section "Upgrade": the update addresses stay.
    EXPECT_FALSE(PrgConf.UpgradeInfo.Disabled);
    EXPECT_EQ(PrgConf.UpgradeInfo.UrlFileIni, QStringLiteral("host/uptxt/set-ZOV-25-qz.txt"));

    // An empty update address switches the update search off, with the tables' list.
    cfg.WriteString(QStringLiteral("Upgrade"), QStringLiteral("Url"), QString());
    ASSERT_TRUE(cfg.Salva());
    CaricaConfigurazione();
    EXPECT_TRUE(PrgConf.UpgradeInfo.Disabled);
    EXPECT_TRUE(PrgConf.UpgradeInfo.UrlFileIni.isEmpty());
    EXPECT_TRUE(PrgConf.UpgradeInfo.UrlFileTab.isEmpty());
}

// A file the program cannot use is refused whole, naming its full path and every fault: nothing
// of it is taken. A partita IVA that is missing or wrong is said at once with the file's path and
// kept as written (the supply then refuses it); the rest of the file counts.
TEST_F(TestRunner, FileDiConfigurazioneErrato) {
    TCartellaTest cartella;
    OpzioniRunner().Eseguibile = cartella.Percorso(QStringLiteral("zov"));
    InitInfoSistema();
    const QString Cfg = PrgConf.NomeFileEsterni;
    const struct {
        const char* Nome;
        QByteArray Testo;
        QStringList Errori; // empty: the file is taken
        QString Avviso;     // the partita IVA's warning, when one is due
    } Casi[] = {
        {"sezione sconosciuta", "[Prodoto]\r\nPartitaIva=12345678903\r\n", {"sezione [Prodoto] sconosciuta"}, {}},
        {"chiave sconosciuta", "[Copyright]\r\nCompanyName=Orvane\r\nFax=051\r\n",
         {"sezione [Copyright]: chiave Fax sconosciuta"}, {}},
        {"riga senza chiave", "[Copyright]\r\n=Orvane\r\n",
         {"sezione [Copyright]: riga senza nome di chiave (\"=Orvane\")"}, {}},
        {"cartella vuota e sezione sconosciuta", "[App]\r\nBaseDir=\r\n[Varie]\r\n[Prodotto]\r\nPartitaIva=1\r\n",
         {"sezione [App]: chiave BaseDir vuota (indicare la cartella, oppure togliere la riga)",
          "sezione [Varie] sconosciuta"},
         {}},
        {"partita IVA errata", "[Copyright]\r\nCompanyName=Orvane\r\n[Prodotto]\r\nPartitaIva=12345678901\r\n", {},
         "Partita IVA del produttore non valida nella configurazione (file " + Cfg +
             ", sezione Prodotto, chiave PartitaIva): 12345678901"},
        {"partita IVA vuota", "[Prodotto]\r\npartitaiva=\r\n", {},
         "Partita IVA del produttore mancante nella configurazione (file " + Cfg +
             ", sezione Prodotto, chiave PartitaIva)"},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        AzzeraPrgConf();
        InitInfoSistema();
        ImpostaCopyright();
        PrgConf.UpgradeInfo.UrlFileTab = QStringLiteral("host/uptxt/set-tab-v25.txt");
        const TPrgConfCopyright Prima = PrgConf.Copyright;
        const QString Base = PrgConf.AppInfo.RootBase;
        RisponditoreTest().Azzera();
        ScriviFileTest(Cfg, c.Testo);
        if (!c.Errori.isEmpty()) {
            try {
                CaricaConfigurazione();
                ADD_FAILURE() << "the file was taken";
            } catch (const ECausaNota& e) {
                EXPECT_EQ(e.Righe(), QStringList{"Il file di configurazione " + Cfg + " contiene errori:"} + c.Errori +
                                         QStringList{"Correggere il file e riavviare il programma."});
            }
            EXPECT_EQ(PrgConf.Copyright.CompanyName, Prima.CompanyName);
            EXPECT_EQ(PrgConf.Copyright.PartitaIva, Prima.PartitaIva);
            EXPECT_EQ(PrgConf.AppInfo.RootBase, Base);
            EXPECT_EQ(PrgConf.UpgradeInfo.UrlFileTab, QStringLiteral("host/uptxt/set-tab-v25.txt"));
            continue;
        }
        ASSERT_NO_THROW(CaricaConfigurazione());
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo,
                  c.Avviso + QStringLiteral("\r\nNessuna fornitura telematica potrà essere generata finché non "
                                            "sarà corretta."));
        EXPECT_EQ(PrgConf.Copyright.PartitaIva, QString::fromLatin1(c.Testo).section(u'=', -1).trimmed());
        EXPECT_EQ(PrgConf.Copyright.CompanyName, c.Testo.contains("Orvane") ? QStringLiteral("Orvane") : Prima.CompanyName);
    }

    // A file that is there but cannot be read is not taken for a missing one.
    QFile::remove(Cfg);
    ASSERT_TRUE(QDir().mkpath(Cfg));
    try {
        CaricaConfigurazione();
        ADD_FAILURE() << "an unreadable file was taken for a missing one";
    } catch (const ECausaNota& e) {
        EXPECT_EQ(e.Righe().value(0), "Il file di configurazione " + Cfg + " non è leggibile.");
    }
}

// A configuration file written by hand names its accented data folder the same in Windows-1252 and
// in UTF-8 (as an editor of this system saves it). A data folder that is not there yet is said with
// its path before anything is made in it (in batch mode, on the sink of its messages), and only
// then: the second start finds the folder the first one made.
TEST_F(TestRunner, CartellaDeiDatiAccentataInOgniCodifica) {
    TCartellaTest cartella;
    OpzioniRunner().Eseguibile = cartella.Percorso(QStringLiteral("zov"));
    const QString Base = cartella.Percorso(QStringLiteral("Studio Nicolò & C/dati"));
    const QString Riga = QStringLiteral("[App]\r\nBaseDir=") + Base + QStringLiteral("\r\n");
    const struct {
        const char* Nome;
        QByteArray Testo;
    } Casi[] = {{"Windows-1252", CodificaCp1252(Riga)}, {"UTF-8", Riga.toUtf8()}};
    bool Primo = true;
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        AzzeraPrgConf();
        InitInfoSistema();
        ScriviFileTest(PrgConf.NomeFileEsterni, c.Testo);
        ASSERT_NO_THROW(CaricaConfigurazione());
        EXPECT_EQ(GetCartellaDati(), Base + u'/');
        ImpostaCartelleProgramma();
        QStringList Messaggi;
        bool CartellaPresente = false;
        auto Precedente = ImpostaRisponditore(CreaRisponditoreBatch([&](const QString& Messaggio) {
            Messaggi << Messaggio;
            CartellaPresente = QFileInfo::exists(Base);
        }));
        EXPECT_NO_THROW(CreaCartelleProgramma());
        ImpostaRisponditore(std::move(Precedente));
        if (Primo) {
            ASSERT_EQ(Messaggi.size(), 1);
            EXPECT_TRUE(Messaggi[0].contains(QStringLiteral("Nuova cartella dei dati: ") + Base +
                                             QStringLiteral("/Vareduz")))
                << Messaggi[0].toStdString();
            EXPECT_TRUE(Messaggi[0].contains(PrgConf.NomeFileEsterni)) << Messaggi[0].toStdString();
            EXPECT_FALSE(CartellaPresente) << "said after the folder was made";
        } else {
            EXPECT_TRUE(Messaggi.isEmpty()) << Messaggi.join(u'|').toStdString();
        }
        EXPECT_TRUE(QFileInfo(Base + QStringLiteral("/Vareduz/Configs")).isDir());
        QDir(PrgConf.Dirs.Temp).removeRecursively();
        Primo = false;
    }
    // The one data folder: none under a misread name.
    EXPECT_EQ(QDir(cartella.Percorso()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Studio Nicolò & C")});
}

// A UTF-8 file with one byte of another encoding would be read as Windows-1252 and name another
// data folder ("Studio NicolÃ²"): the start stops naming the byte and its line, and no folder is
// made. A Windows-1252 file whose letters happen to be no UTF-8 at all is read as it always was.
TEST_F(TestRunner, ByteNonUtf8InUnFileUtf8) {
    TCartellaTest cartella;
    OpzioniRunner().Eseguibile = cartella.Percorso(QStringLiteral("zov"));
    const QString Base = cartella.Percorso(QStringLiteral("Studio Nicolò/dati"));
    const QByteArray Testo = "[App]\r\nBaseDir=" + Base.toUtf8() + "\r\n[Copyright]\r\nAzienda=Caff\xe8 srl\r\n";
    AzzeraPrgConf();
    InitInfoSistema();
    ScriviFileTest(PrgConf.NomeFileEsterni, Testo);
    try {
        CaricaConfigurazione();
        ADD_FAILURE() << "a UTF-8 file with a byte of another encoding was read as Windows-1252";
    } catch (const ECausaNota& e) {
        EXPECT_EQ(e.Righe(), (QStringList{"Il file di configurazione " + PrgConf.NomeFileEsterni + " contiene errori:",
                                          QStringLiteral("riga 4: il byte 0xE8 non è UTF-8, mentre le altre lettere "
                                                         "accentate del file sono scritte in UTF-8 (salvare il file "
                                                         "in UTF-8)"),
                                          "Correggere il file e riavviare il programma."}));
    }
    EXPECT_TRUE(QDir(cartella.Percorso()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    AzzeraPrgConf();
    InitInfoSistema();
    ScriviFileTest(PrgConf.NomeFileEsterni, "[App]\r\nBaseDir=" + CodificaCp1252(Base) + "\r\n[Copyright]\r\nAzienda=Caff\xe8 srl\r\n");
    ASSERT_NO_THROW(CaricaConfigurazione());
    EXPECT_EQ(GetCartellaDati(), Base + u'/');
    EXPECT_EQ(PrgConf.Copyright.Azienda, QStringLiteral("Caffè srl"));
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

// A password saved in the settings (one whose scrambled bytes earlier versions lost) lets the next
// start connect to a server that asks for it, with no window, after the server stopped and started
// again.
TEST_F(TestConnessioneAllAvvio, LaPasswordSalvataConnetteSenzaChiedere) {
    QString Password;
    for (int n = 0; Password.isEmpty() && n < 1000; ++n)
        if (const QString p = QStringLiteral("Segreta-%1").arg(n); CriptaStringa(p).toLatin1() != CriptaByte(CodificaCp1252(p)))
            Password = p;
    ASSERT_FALSE(Password.isEmpty());
    TClusterPostgreSQLTest Cluster(Password);
    if (!Cluster.ProgrammiDisponibili())
        GTEST_SKIP() << Cluster.Motivo().toStdString();
    ASSERT_TRUE(Cluster.Avviato()) << Cluster.Motivo().toStdString();
    ASSERT_TRUE(SalvaLoginConPassword(Cluster.NomeServer(), QStringLiteral("postgres"), Password));
    ASSERT_NO_FATAL_FAILURE(Cluster.Ferma());
    ASSERT_NO_FATAL_FAILURE(Cluster.Avvia());

    auto Precedente = ImpostaRisponditore(std::make_unique<TRisponditoreConSchermo>());
    PrgConf.DBParams = {};
    const bool Letti = CaricaParametriDatabase(PrgConf.DBParams);
    const bool Connesso = Letti && CheckConnessioneAlServer();
    const QStringList Finestre = RisponditoreTest().FinestreMostrate();
    const QStringList Dialoghi = TestiDialoghi();
    ImpostaRisponditore(std::move(Precedente));
    EXPECT_TRUE(Connesso);
    EXPECT_TRUE(Finestre.isEmpty()) << Finestre.join(u'|').toStdString();
    EXPECT_TRUE(Dialoghi.isEmpty()) << Dialoghi.join(u'|').toStdString();
}

// A saved password that cannot be read back is not tried: the login window says so and asks for
// it; without a screen the message says so and where the login is set.
TEST_F(TestConnessioneAllAvvio, UnaPasswordSalvataIlleggibileVieneChiestaDiNuovo) {
    const QString Causa = QStringLiteral("La password salvata non può essere riletta: indicarla di nuovo.");
    TIniFile File(PrgConf.Impostazioni.NomeFileSuDisco);
    const std::pair<const char*, QString> Chiavi[] = {
        {"Server", QStringLiteral("pg:") + Cartella.Percorso(QStringLiteral("socket"))},
        {"LoginModificato", QStringLiteral("1")},
        {"Authentication", QStringLiteral("auServer")},
        {"Username", QStringLiteral("postgres")},
        {"SalvaPassword", QStringLiteral("1")},
        {"Password", QStringLiteral("0A1B=2C")}};
    for (const auto& [Chiave, Valore] : Chiavi)
        File.WriteString(QStringLiteral("Database"), QLatin1String(Chiave), Valore);
    ASSERT_TRUE(File.Salva());
    ASSERT_TRUE(CaricaParametriDatabase(PrgConf.DBParams));
    EXPECT_TRUE(PrgConf.DBParams.Password.isEmpty());
    EXPECT_FALSE(CheckConnessioneAlServer());
    EXPECT_TRUE(DialogoMostrato(Causa)) << TestiDialoghi().join(u'|').toStdString();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Indicare l'utente e la password del server")));

    auto Precedente = ImpostaRisponditore(std::make_unique<TRisponditoreConSchermo>());
    QString Etichetta;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TLoginSQLForm&>(d);
        Etichetta = f.LabelCausa->text();
        f.ButtonAnnulla->click();
        return f.result();
    });
    const bool Connesso = CheckConnessioneAlServer();
    ImpostaRisponditore(std::move(Precedente));
    EXPECT_FALSE(Connesso);
    EXPECT_EQ(Etichetta, QStringLiteral("Connessione al server ") + PrgConf.DBParams.Server +
                             QStringLiteral(" non tentata: ") + Causa);
}
