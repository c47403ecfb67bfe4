// The whole start of the program, without windows left open: the product's own hook behind a
// recording hook, the runner's steps against a real database (an embedded one in a folder of the
// test, or the PostgreSQL server named by ZOV_PG_HOST), and the message loop replaced by closing
// the main window at once.

#include "database/sessione/LibDB.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "framework/LibRibbon.h"
#include "shell/LibMainForm.h"
#include "shell/LibRunner.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "program/Y317Prg.h"
#include "tests/support/AvvioTest.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/ServerHttpTest.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The events a start sent, without those of the database layer around each table.
QList<quint32> SenzaEventiTabelle(const QList<quint32>& Eventi) {
    QList<quint32> r;
    for (quint32 e : Eventi)
        if (e < MSG_BEFORE_CREATE_FILE_DBF || e > MSG_AFTER_CHECK_FILE_DBF)
            r << e;
    return r;
}

bool DialogoContiene(const QString& Testo) {
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        if (d.Testo.contains(Testo))
            return true;
    return false;
}

// The texts of the next modal window (an exception report is one), kept in Testi.
void RaccogliFinestra(QStringList& Testi) {
    RisponditoreTest().AccodaFinestra([&Testi](QDialog& d) {
        for (const QLabel* l : d.findChildren<QLabel*>())
            Testi << l->text();
        return 0;
    });
}

} // namespace

TEST_F(AvvioTest, SequenzeDegliEventi) {
    const QList<quint32> Normale{1, 6, 5, 4, 2, 10, 20, 13, 50, 11, 12, 51, 3};
    const QList<quint32> Batch{1, 6, 5, 4, 2, 10, 20, 13, 50, 11, 200, 12, 51, 3};
    const struct {
        const char* Nome;
        QStringList Argomenti;
        quint32 EventoRifiutato; // the hook answers -1 here (0: never)
        QString Sigla;           // in place of the product's own code
        QList<quint32> Attesi;
    } casi[] = {
        {"normale", {}, 0, {}, Normale},
        {"batch", {QStringLiteral("/expodv=TrUe")}, 0, {}, Batch},
        {"rifiuto al 13", {}, 13, {}, {1, 6, 5, 4, 2, 10, 20, 13, 51, 3}},
        {"rifiuto all'1", {}, 1, {}, {1, 51, 3}},
        {"sigla di due lettere", {}, 0, QStringLiteral("ZO"), {1, 51, 3}},
    };
    QStringList report;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        report.clear();
        RaccogliFinestra(report);
        Registrazione.EventoRifiutato = c.EventoRifiutato;
        Registrazione.Sigla = c.Sigla;
        EXPECT_EQ(SenzaEventiTabelle(Avvia(c.Argomenti)), c.Attesi);
        EXPECT_EQ(UniDB, nullptr) << "the session outlives the shutdown";
        EXPECT_EQ(MainForm, nullptr);
    }
    EXPECT_TRUE(report.join(u' ').contains(QStringLiteral("Lunghezza sigla <> 3")))
        << report.join(u'|').toStdString();
}

// A product that fails while it answers the first event ends the start with one report under
// the runner's step; shutdown still runs.
TEST_F(AvvioTest, EccezioneDelProdottoAlPrimoEvento) {
    Registrazione.EventoEccezione = MSG_INIT_APP;
    QStringList report;
    RaccogliFinestra(report);
    EXPECT_EQ(SenzaEventiTabelle(Avvia({})), (QList<quint32>{1, 51, 3}));
    EXPECT_TRUE(report.join(u' ').contains(QStringLiteral("errore del prodotto")));
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1);
}

TEST_F(AvvioTest, BatchSenzaFinestreNeCiclo) {
    Avvia({QStringLiteral("/EXPODV=true")});
    EXPECT_EQ(Registrazione.FinestraVisibileAl200, 0) << "batch mode showed the main window";
    EXPECT_FALSE(Registrazione.CicloEseguito);
    EXPECT_TRUE(Registrazione.Riuscito);
}

// A server that cannot be reached in batch mode: no window, the message naming the settings file,
// and a start that ends as failed (the process's status is not 0).
TEST_F(AvvioTest, ServerIrraggiungibileInBatchFinisceConErrore) {
    const QString configs = Dati.Percorso() + QStringLiteral("/Quorvane/Vareduz/Configs/");
    QDir().mkpath(configs);
    TIniFile ini(configs + QStringLiteral("Impostazioni_2025.txt"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Server"),
                    Dati.Percorso(QStringLiteral("manca")));
    ASSERT_TRUE(ini.Salva());
    const QList<quint32> eventi = Avvia({QStringLiteral("/EXPODV=true")});
    EXPECT_FALSE(Registrazione.Riuscito);
    EXPECT_FALSE(eventi.contains(MSG_BATCH));
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Indicare il server nel file delle impostazioni: ")));
}

TEST_F(AvvioTest, SecondoAvvioNonCambiaNulla) {
    const QList<quint32> primo = Avvia({});
    EXPECT_TRUE(primo.contains(MSG_AFTER_CREATE_FILE_DBF)) << "a new database got no tables";
    // The property archive's tables exist on a new installation, so that the start goes on.
    const QStringList tabelle = Tabelle();
    EXPECT_TRUE(tabelle.contains(QStringLiteral("ici_2025_terreni")));
    EXPECT_TRUE(tabelle.contains(QStringLiteral("ici_2025_fabbricati")));
    const QStringList dopoPrimo = Fotografia();
    const QList<quint32> secondo = Avvia({});
    EXPECT_FALSE(secondo.contains(MSG_BEFORE_CREATE_FILE_DBF));
    EXPECT_FALSE(secondo.contains(MSG_BEFORE_RESTRUCTURE_FILE_DBF));
    EXPECT_EQ(Fotografia(), dopoPrimo);
    EXPECT_EQ(SenzaEventiTabelle(secondo), SenzaEventiTabelle(primo));
}

TEST_F(AvvioTest, PostgreSQLCreaLeStesseTabelle) {
    if (!DatabaseTest::PostgreSQLDisponibile())
        GTEST_SKIP() << "PostgreSQL non disponibile (ZOV_PG_HOST non impostato)";
    Avvia({});
    const QStringList suSQLite = Tabelle();
    ASSERT_FALSE(suSQLite.isEmpty());

    UsaPostgreSQL();
    const QList<quint32> eventi = Avvia({});
    EXPECT_EQ(SenzaEventiTabelle(eventi), (QList<quint32>{1, 6, 5, 4, 2, 10, 20, 13, 50, 11, 12, 51, 3}));
    EXPECT_EQ(Tabelle(), suSQLite);
}

// A database without the property definitions' index stops the start before the index is read,
// with the message that asks for the property procedure.
TEST_F(AvvioTest, SenzaIndiceImmobiliSiFerma) {
    RimuoviDalModello(QString::fromLatin1(NomeFileResImmobili));
    EXPECT_EQ(SenzaEventiTabelle(Avvia({})), (QList<quint32>{1, 6, 51, 3}));
    EXPECT_TRUE(
        DialogoContiene(QStringLiteral("aver installato ed ESEGUITO la procedura Gestione immobili")));
}

TEST_F(AvvioTest, LineaDiComandoAprePannelloSulDichiarante) {
    Registrazione.AlCiclo = [] {
        EXPECT_EQ(PrgConf.SelDich.EditTextValue, QStringLiteral("ABC"));
        EXPECT_TRUE(PrgConf.CommandLine.StartConBarraCF);
        // The window the loop runs on: the product's title and its ribbon.
        EXPECT_TRUE(MainForm->isVisible());
        EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Persone Fisiche - 2025"));
        for (const char* tab : {"Home", "Stampe", "Telematico", "Archivi", "Strumenti"})
            EXPECT_NE(TrovaRibbonTab(QString::fromLatin1(tab)), nullptr) << tab;
    };
    Avvia({QStringLiteral("/cf=abc")});
    EXPECT_TRUE(Registrazione.CicloEseguito);
}

// The last taxpayer typed in the box comes back at the next start.
TEST_F(AvvioTest, UltimoDichiaranteRicordato) {
    Registrazione.AlCiclo = [] { MainForm->EditDich->setEditText(QStringLiteral("RSSMRA80A01H501U")); };
    Avvia({});
    Registrazione.AlCiclo = [] {
        EXPECT_EQ(MainForm->EditDich->currentText(), QStringLiteral("RSSMRA80A01H501U"));
    };
    Avvia({});
}

// The start-up reaches the update host only for the control-module check, and only outside batch
// mode; without an update host it has no address to reach.
TEST_F(AvvioTest, ControlliTelematiciSoloConHostEFuoriDalBatch) {
    TServerHttpTest server;
    const QStringList percorsi = {QStringLiteral("/uptxt/GestioneControlliTelematici.txt"),
                                  QStringLiteral("/uptxt/set-ZOV-25-qz.txt"), QStringLiteral("/uptxt/set-tab-v25.txt"),
                                  QStringLiteral("/dwl/video/ZOV_video_2025.txt")};
    const auto richieste = [&] {
        QStringList r;
        for (const QString& p : percorsi)
            r << p + u'=' + QString::number(server.Richieste(p));
        return r.join(u' ');
    };
    Avvia({});
    EXPECT_TRUE(PrgConf.UpgradeInfo.UrlFileIni.isEmpty());
    EXPECT_TRUE(PrgConf.UpgradeInfo.UrlFileTab.isEmpty());
    EXPECT_TRUE(PrgConf.Support.URLTicket.isEmpty());

    qputenv("ZOV_HOST_AGGIORNAMENTI", QStringLiteral("127.0.0.1:%1").arg(server.Porta()).toLatin1());
    Avvia({QStringLiteral("/EXPODV=true")});
    EXPECT_EQ(richieste(), percorsi.join(QStringLiteral("=0 ")) + QStringLiteral("=0"));
    Avvia({});
    EXPECT_EQ(server.Richieste(percorsi[0]), 1) << richieste().toStdString();
    EXPECT_EQ(server.Richieste(percorsi[1]), 0) << "no automatic update check";
}

TEST(Prodotto, IdentitaAlPrimoEvento) {
    AzzeraPrgConf();
    THandleEventParams p{};
    EXPECT_EQ(OnProgramEvent(MSG_INIT_APP, 0, 0, p), 0);
    EXPECT_EQ(PrgConf.AppInfo.Sigla, QStringLiteral("ZOV"));
    EXPECT_EQ(PrgConf.AppInfo.Titolo, QStringLiteral("Persone Fisiche - 2025"));
    EXPECT_EQ(PrgConf.AppInfo.SiglaTel, QStringLiteral("RPF25"));
    EXPECT_EQ(PrgConf.AppInfo.ResRicevute, 202);
    EXPECT_EQ(PrgConf.NomeFileRes, QStringLiteral("ZOV-2025.INF"));
    EXPECT_EQ(PrgConf.NomeFileSQ, QStringLiteral("ZOV-2025-SQ.MSK"));
    EXPECT_EQ(NomeFileResAnnoPrecedente, QStringLiteral("zov-2024.inf"));
    EXPECT_EQ(PrgConf.SelDich.FiltroCF, tlPersonaFisica);
    EXPECT_TRUE(PrgConf.GestioneVerificata);
    // The update file lies on the update host of the installation; without one there is none.
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");
    EXPECT_TRUE(PrgConf.UpgradeInfo.UrlFileIni.isEmpty());
    qputenv("ZOV_HOST_AGGIORNAMENTI", "127.0.0.1:8080");
    EXPECT_EQ(OnProgramEvent(MSG_INIT_APP, 0, 0, p), 0);
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");
    EXPECT_EQ(PrgConf.UpgradeInfo.UrlFileIni, QStringLiteral("127.0.0.1:8080/uptxt/set-ZOV-25-qz.txt"));
    EXPECT_EQ(PrgConf.RintraccioImmobili.IdResFabbricati, 51);
    // Events it does not know, and a hidden command other than 19, do nothing.
    RisponditoreTest().Azzera();
    for (quint32 m : {14u, 52u, 99u, 130u})
        EXPECT_EQ(OnProgramEvent(m, 0, 0, p), 0);
    EXPECT_EQ(OnProgramEvent(MSG_COMANDO_NASCOSTO, 18, 0, p), 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// The LM elements are packed once per database: the trace row written at the first start stays
// as it is at the next one.
TEST_F(AvvioTest, RicompattazioneLMUnaVoltaPerDatabase) {
    const auto traccia = [this] {
        return ConSessioneDati([] {
            TUniQuery* q = EseguiQuery(
                QStringLiteral("select descriz from log_trace where key1 = \"ZOV-2025-LM-elementi\""));
            const QString r = q && q->RecordCount() == 1
                                  ? GetValoreCampo(q, QStringLiteral("descriz"), {}).toString()
                                  : QStringLiteral("righe: ") + QString::number(q ? q->RecordCount() : -1);
            ChiudiQuery(q);
            return r;
        });
    };
    FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    Avvia({});
    EXPECT_EQ(traccia(), QStringLiteral("01/03/2025"));
    FissaAdesso(QDateTime(QDate(2025, 3, 2), QTime(10, 0)));
    Avvia({});
    EXPECT_EQ(traccia(), QStringLiteral("01/03/2025"));
    FissaAdesso(std::nullopt);
}
