// The whole start of the program, without windows left open: the product's own hook behind a
// recording hook, the runner's steps against a real database (an embedded one in a folder of the
// test, or the PostgreSQL server named by ZOV_PG_HOST), and the message loop replaced by closing
// the main window at once.

#include "database/backup/LibBackup.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibRibbon.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "platform/Tentativi.h"
#include "program/Y317Prg.h"
#include "shell/LibMainForm.h"
#include "shell/LibRunner.h"
#include "tests/support/AvvioTest.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/DiscoPienoTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/ServerHttpTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UtenteNobody.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QStorageInfo>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The events a start sent, without those of the database layer around each table.
QList<quint32> SenzaEventiTabelle(const QList<quint32>& Eventi) {
    QList<quint32> r;
    for (quint32 e : Eventi)
        if (e < MSG_BEFORE_CREATE_FILE_DBF || e > MSG_AFTER_CHECK_FILE_DBF)
            r << e;
    return r;
}

// The newest backup of the folder by its header's date, and a copy of it altered in its content
// (as a copy gone wrong leaves it) with the same header, under a name that comes first in the
// folder; the newest backup's name.
QString BackupConCopiaAlterata(const QString& Cartella) {
    QString Integro;
    QDateTime Data;
    for (const QFileInfo& f : QDir(Cartella).entryInfoList({QStringLiteral("*.bak")}, QDir::Files)) {
        TInfoBackup Info;
        QString Errore;
        if (LeggiInfoBackup(f.filePath(), Info, Errore, false) && (Integro.isEmpty() || Info.Data > Data)) {
            Integro = f.filePath();
            Data = Info.Data;
        }
    }
    if (Integro.isEmpty())
        return {};
    QByteArray Copia = LeggiFileTest(Integro);
    Copia[Copia.size() - 1] = char(Copia.back() ^ 0x5a);
    ScriviFileTest(QDir(Cartella).filePath(QStringLiteral("0-") + QFileInfo(Integro).fileName()), Copia);
    return Integro;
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

// Batch mode: no window, no loop, and a run whose work the product refused (event 200 answered -1)
// ends as failed after the usual shutdown.
TEST_F(AvvioTest, BatchSenzaFinestreNeCiclo) {
    EXPECT_EQ(SenzaEventiTabelle(Avvia({QStringLiteral("/EXPODV=true")})),
              (QList<quint32>{1, 6, 5, 4, 2, 10, 20, 13, 50, 11, 200, 12, 51, 3}));
    EXPECT_EQ(Registrazione.FinestraVisibileAl200, 0) << "batch mode showed the main window";
    EXPECT_FALSE(Registrazione.CicloEseguito);
    EXPECT_FALSE(Registrazione.Riuscito) << "the batch export is not available yet";
    Registrazione.EventoRifiutato = 0;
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
    // The last message, after the small screen's warning.
    ASSERT_FALSE(RisponditoreTest().Dialoghi().empty());
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().back();
    EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
    EXPECT_TRUE(d.Testo.startsWith(QStringLiteral("File non trovato: ICI-2025.INF")))
        << d.Testo.toStdString();
    EXPECT_TRUE(d.Testo.contains(QStringLiteral("nella cartella di importazione ") + Dati.Percorso() +
                                 QStringLiteral("/Quorvane/Vareduz/ImportaDati/")))
        << d.Testo.toStdString();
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

// "Chiudere l'applicazione? Sì" from inside an operation that runs in a modal window ends that
// window and the program's own loop at once; the shutdown still saves the last taxpayer and
// releases this workstation's locks, so that another workstation takes them without waiting.
TEST_F(AvvioTest, TerminazioneChiudeIlProgrammaERilasciaILock) {
    const QString Chiave = QStringLiteral("RSSMRA80A01H501U");
    bool scaduto = false;
    bool finestraChiusa = false;
    Registrazione.CicloDelProgramma = true;
    Registrazione.AlCiclo = [&] {
        MainForm->EditDich->setEditText(Chiave);
        EXPECT_TRUE(StartLock(Chiave, ltKey, QStringLiteral("prova"), false));
        // Only when the termination leaves the loops running.
        QTimer::singleShot(30000, MainForm, [&] {
            scaduto = true;
            QApplication::closeAllWindows();
        });
        QTimer::singleShot(0, MainForm, [&] {
            QDialog finestra(MainForm);
            QTimer::singleShot(0, &finestra, [] {
                try {
                    TerminaApplicazione(true, QStringLiteral("Chiudere l'applicazione?"));
                } catch (const EAbort&) {
                }
            });
            finestra.exec();
            finestraChiusa = true;
        });
    };
    Avvia({});
    const bool terminato = TerminazioneForzata;
    TerminazioneForzata = false;
    EXPECT_TRUE(terminato);
    EXPECT_TRUE(finestraChiusa);
    EXPECT_FALSE(scaduto) << "the program's loop ran on after the termination";

    // Another workstation finds the key free.
    const TPrgConfAppInfo io = PrgConf.AppInfo;
    PrgConf.AppInfo.UserName = QStringLiteral("altro");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("altropc");
    const QString libera = ConSessioneDati([&] {
        EXPECT_TRUE(InitLocks(PrgConf.DBParams.Database));
        const bool presa = StartLock(Chiave, ltKey, QStringLiteral("altro"), false);
        if (presa)
            EndLock(Chiave, ltKey);
        DoneLocks();
        return presa ? QStringLiteral("libera") : QStringLiteral("occupata");
    });
    PrgConf.AppInfo = io;
    EXPECT_EQ(libera, QStringLiteral("libera"));

    Registrazione.CicloDelProgramma = false;
    Registrazione.AlCiclo = [&] { EXPECT_EQ(MainForm->EditDich->currentText(), Chiave); };
    Avvia({});
}

// The first start on a data folder whose database lies on an almost full disk: the store's wait
// (the disk is full) is stopped, "Sì", and "Chiudere l'applicazione?" "Sì", from wherever in the
// start it is asked (here the close of a table, whose lock cannot be given back): the start ends
// cleanly with a failure, nothing more asked. Started again with room on the disk, the creation
// cut short is finished, and said; the start after that says nothing of it.
TEST_F(AvvioTest, UnArrestoChiestoAlPrimoAvvioSuUnDiscoPienoLoChiudeELAvvioDopoCompletaLaCreazione) {
    const QString database = QDir(Radice()).filePath(QStringLiteral("Quorvane/Vareduz/Database"));
    // Room, once freed, for a whole start.
    TDiscoPieno disco(database, 32 * 1024 * 1024);
    if (!disco.Pronto())
        GTEST_SKIP() << disco.Motivo().toStdString();
    // Room for the empty database and the lock store, not for the settings written into them.
    disco.Libera();
    const QStorageInfo spazio(database);
    {
        QFile quasi(database + QStringLiteral("/riempimento"));
        ASSERT_TRUE(quasi.open(QIODevice::WriteOnly));
        ASSERT_EQ(quasi.write(QByteArray(spazio.bytesAvailable() - 196 * 1024, '\0')), spazio.bytesAvailable() - 196 * 1024);
    }
    int attese = 0;
    for (int i = 0; i < 4; ++i)
        RisponditoreTest().AccodaAttesa<TTentativi>([&](TTentativi& t) {
            ++attese;
            t.EseguiTentativo();
            EXPECT_FALSE(t.Ottenuto());
            t.Interrompi(TTentativi::RisultatoAbort);
        });
    for (int i = 0; i < 4; ++i)
        RisponditoreTest().AccodaRisultato(RispostaSi);
    Avvia({});
    const bool terminato = std::exchange(TerminazioneForzata, false);
    EXPECT_TRUE(terminato) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_FALSE(Registrazione.Riuscito);
    EXPECT_FALSE(Registrazione.CicloEseguito);
    EXPECT_GE(attese, 1);
    // Past the stop, the shutdown only tells what it could not do: nothing is asked any more.
    const auto& dialoghi = RisponditoreTest().Dialoghi();
    const auto stop = std::find_if(dialoghi.begin(), dialoghi.end(), [](const TRichiestaDialogo& d) {
        return d.Testo == QStringLiteral("Chiudere l'applicazione?");
    });
    ASSERT_NE(stop, dialoghi.end()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(std::all_of(stop + 1, dialoghi.end(), [](const TRichiestaDialogo& d) { return d.Pulsanti.isEmpty(); }))
        << TestiDialoghi().join(u'\n').toStdString();

    QFile::remove(database + QStringLiteral("/riempimento"));
    const auto interrotta = [] { return DialogoMostrato(QStringLiteral("al primo avvio è stata interrotta prima della fine")); };
    RisponditoreTest().Azzera();
    Avvia({});
    EXPECT_TRUE(Registrazione.Riuscito) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(interrotta()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_FALSE(Tabelle().isEmpty());

    RisponditoreTest().Azzera();
    Avvia({});
    EXPECT_TRUE(Registrazione.Riuscito) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_FALSE(interrotta());
}

// The start-up reaches the update host only for the control-module check, and only outside batch
// mode; without an update host it has no address to reach.
TEST_F(AvvioTest, ControlliTelematiciSoloConHostEFuoriDalBatch) {
    TServerHttpTest server;
    const QStringList percorsi = {
        QStringLiteral("/uptxt/GestioneControlliTelematici.txt"), QStringLiteral("/uptxt/set-ZOV-25-qz.txt"),
        QStringLiteral("/uptxt/set-tab-v25.txt"), QStringLiteral("/dwl/video/ZOV_video_2025.txt")};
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

// With no update host the start contacts nobody: every request the program could make goes through
// a local server set as the proxy, which must see nothing; the same trap sees the start that has a
// host, so an empty count is not the trap's failure. (Qt sends loopback addresses past the proxy,
// so that host is a reserved name, which only the proxy ever sees.)
TEST_F(AvvioTest, SenzaHostAggiornamentiNessunaConnessione) {
    TServerHttpTest proxy;
    const QNetworkProxy prima = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(proxy.Porta())));
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");
    Avvia({});
    Avvia({QStringLiteral("/EXPODV=true")});
    EXPECT_EQ(proxy.RichiesteTotali(), 0);

    qputenv("ZOV_HOST_AGGIORNAMENTI", "aggiornamenti.invalid");
    Avvia({});
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");
    QNetworkProxy::setApplicationProxy(prima);
    EXPECT_GT(proxy.RichiesteTotali(), 0);
}

// The start gives Qt's own texts in Italian: standard buttons, the text boxes' context menu, the
// file chooser.
TEST_F(AvvioTest, TestiDiQtInItaliano) {
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_it.qm")))
        GTEST_SKIP() << "qt6-translations-l10n non installato";
    Avvia({});
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copia"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("&Nome del file:"));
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

// The LM elements are packed once per database, and the trace row says that a pack succeeded: the
// first start writes it with its date, a later start finds it and packs nothing again.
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

// The configuration file beside the program. A faulty one stops the start before anything is
// made, naming the file and its fault. One written for the producer's partita IVA alone keeps the
// built-in contact data: the company still qualifies for the receipts' group of "Telematico".
TEST_F(AvvioTest, FileDiConfigurazioneAccantoAlProgramma) {
    const TCartellaTest Installazione;
    OpzioniRunner().Eseguibile = Installazione.Percorso(QStringLiteral("zov"));
    const QString Cfg = Installazione.Percorso(QStringLiteral("zov.cfg"));

    ScriviFileTest(Cfg, "[Prodoto]\r\nPartitaIva=12345678903\r\n");
    RisponditoreTest().Azzera();
    EXPECT_EQ(SenzaEventiTabelle(Avvia({})), (QList<quint32>{1, 51, 3}));
    EXPECT_FALSE(Registrazione.Riuscito);
    EXPECT_EQ(TestiDialoghi(), QStringList{"Il file di configurazione " + Cfg +
                                           " contiene errori:\r\nsezione [Prodoto] sconosciuta\r\nCorreggere il "
                                           "file e riavviare il programma."});
    // Only the model's files, which the installation leaves, are in the data root.
    for (const QString& Cartella : {QStringLiteral("Configs"), QStringLiteral("Database")})
        EXPECT_FALSE(QFileInfo::exists(Radice() + QStringLiteral("/Quorvane/Vareduz/") + Cartella))
            << Cartella.toStdString() << ": made with a faulty configuration";

    ScriviFileTest(Cfg, "[Prodotto]\r\nPartitaIva=12345678903\r\n");
    QStringList Ricevute;
    Registrazione.AlCiclo = [&Ricevute] {
        for (const TRibbonTab* t : MainForm->Ribbon()->Tabs())
            for (const TRibbonToolbar* g : t->Gruppi())
                if (t->Caption() == QLatin1String("Telematico") && !g->isHidden() &&
                    g->Caption() == QLatin1String("Ricevute e file telematici"))
                    for (TBarItem* i : g->Links()) {
                        Ricevute << i->text();
                        for (TBarItem* l : i->Links())
                            Ricevute << l->text();
                    }
    };
    RisponditoreTest().Azzera();
    Avvia({});
    ASSERT_TRUE(Registrazione.CicloEseguito) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Ricevute, (QStringList{"Acquisisci ricevute", "File telematici", "Visualizzatore", "Stampa file",
                                     "Unione files telematici"}));
    EXPECT_EQ(PrgConf.Copyright.PartitaIva, QStringLiteral("12345678903"));
}

// A start that cannot go on ends with a status other than 0 and a message that names the cause:
// the real program, in batch mode, which writes every message to standard error.
TEST_F(AvvioTest, AvvioFallitoFinisceConErroreELaCausa) {
    const auto Scrivi = [](const QString& File, const QByteArray& Dati) {
        QDir().mkpath(QFileInfo(File).path());
        QFile f(File);
        if (!f.open(QIODevice::WriteOnly) || f.write(Dati) != Dati.size())
            ADD_FAILURE() << File.toStdString();
    };
    const QFileDevice::Permissions SolaLettura = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                 QFileDevice::ReadOther | QFileDevice::ExeOther;
    const struct {
        const char* Nome;
        std::function<QString(const QString&)> Prepara; // on the data folder; a copy of the program or empty
        bool AltroUtente;
        QStringList Attesi; // %1: the data folder
    } casi[] = {
        {"programma senza la cartella del modello",
         [](const QString& d) {
             const QString copia = d + QStringLiteral("/programma/zov");
             QDir().mkpath(QFileInfo(copia).path());
             QFile::copy(EseguibileProgramma(), copia);
             return copia;
         },
         false,
         {QStringLiteral("File non trovato: ICI-2025.INF"),
          QStringLiteral("nella cartella di importazione %1/Quorvane/Vareduz/ImportaDati/"),
          QStringLiteral("nella cartella del modello installata con il programma, che non esiste: "
                         "%1/programma/model/")}},
        {"cartella dei dati in sola lettura",
         [&](const QString& d) {
             QFile::setPermissions(d, SolaLettura);
             return QString();
         },
         true,
         {QStringLiteral("La cartella %1 non può essere scritta dall'utente nobody: permesso negato."),
          QStringLiteral("Il programma vi deve creare la cartella %1/Quorvane/Vareduz/")}},
        {"un file al posto di una cartella dei dati",
         [&](const QString& d) {
             Scrivi(d + QStringLiteral("/Quorvane"), "x");
             return QString();
         },
         false,
         {QStringLiteral("La cartella %1/Quorvane/Vareduz/ non può essere creata: %1/Quorvane è un file, non una "
                         "cartella."),
          QStringLiteral("Spostare o rinominare il file %1/Quorvane, oppure indicare un'altra cartella dei dati nel "
                         "file ")}},
        {"cartella dei dati che si può scrivere ma in cui non si può entrare",
         [&](const QString& d) {
             const QString app = d + QStringLiteral("/Quorvane/Vareduz");
             QDir().mkpath(app);
             QFile::setPermissions(app, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             return QString();
         },
         true,
         // Named itself, as a folder the program has to make nothing in.
         {QStringLiteral("La cartella %1/Quorvane/Vareduz non può essere scritta dall'utente nobody: permesso "
                         "negato.\r\nLa cartella è di questo utente, del gruppo "),
          QStringLiteral(", con i permessi rw-------, che non ne concedono l'accesso a questo utente."),
          QStringLiteral("Ridare a questo utente l'accesso alla cartella, o chiedere all'amministratore del computer "
                         "di concederlo, poi avviare di nuovo il programma.")}},
        {"cartella dei database in sola lettura",
         [&](const QString& d) {
             const QString db = d + QStringLiteral("/Quorvane/Vareduz/Database");
             QDir().mkpath(db);
             QFile::setPermissions(db, SolaLettura);
             return QString();
         },
         true,
         {QStringLiteral("La cartella del server %1/Quorvane/Vareduz/Database/ non può essere scritta: "
                         "permesso negato.")}},
        {"archivio dei lock in sola lettura",
         [&](const QString& d) {
             AvviaProgramma(d);
             QFile::setPermissions(d + QStringLiteral("/Quorvane/Vareduz/Database/tempdb.db"),
                                   QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
             return QString();
         },
         true,
         {QStringLiteral("L'archivio dei lock delle postazioni non può essere aperto o scritto:"),
          QStringLiteral("File: %1/Quorvane/Vareduz/Database/tempdb.db")}},
        {"database danneggiato",
         [&](const QString& d) {
             Scrivi(d + QStringLiteral("/Quorvane/Vareduz/Database/vareduz.db"), QByteArray(8192, 'x'));
             return QString();
         },
         false,
         {QStringLiteral("Il database Vareduz è danneggiato e non può essere aperto."),
          QStringLiteral("File: %1/Quorvane/Vareduz/Database/vareduz.db"),
          QStringLiteral(
              "\"Ripristina database\" in Strumenti › Impostazioni › Modifica, pagina \"Backup e ripristino\""),
          QStringLiteral("Nessun backup integro nella cartella: %1/Quorvane/Vareduz/Database/Backup/")}},
    };
    // The cases run as another user are left out, and said, where that user cannot run the program.
    const QString altroUtente = AltroUtenteImpossibile();
    QStringList saltati;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        if (c.AltroUtente && !altroUtente.isEmpty()) {
            saltati << QString::fromLatin1(c.Nome);
            continue;
        }
        const QTemporaryDir dati((c.AltroUtente ? CartellaAltroUtente() : QDir::tempPath()) +
                                 QStringLiteral("/zovtest-XXXXXX"));
        ASSERT_TRUE(dati.isValid());
        const QString programma = c.Prepara(dati.path());
        const TEsitoProgramma e = AvviaProgramma(dati.path(), c.AltroUtente, programma);
        EXPECT_NE(e.Stato, 0);
        for (const QString& a : c.Attesi)
            EXPECT_TRUE(e.Messaggi.contains(QString(a).replace(QStringLiteral("%1"), dati.path())))
                << e.Messaggi.toStdString();
        // The engine's words come after the message, never in its place.
        EXPECT_FALSE(e.Messaggi.contains(QStringLiteral("System Error"))) << e.Messaggi.toStdString();
        // The data folder goes with the test whatever the case did to it.
        QFile::setPermissions(dati.path(), SolaLettura | QFileDevice::WriteOwner);
    }
    if (!saltati.isEmpty())
        GTEST_SKIP() << "Casi non eseguiti (" << saltati.join(QStringLiteral(", ")).toStdString()
                     << "): " << altroUtente.toStdString();
}

// A database the program made, damaged inside (a page of its file table overwritten while the
// program is closed), stops the start before anything is written into it: the message says it is
// damaged, names the file and the newest backup, whose restore it offers (batch mode, with nobody to
// ask, restores nothing), and the file stays byte for byte as it was, with no log or journal beside
// it.
TEST_F(AvvioTest, DatabaseDanneggiatoDentroFermaLAvvioSenzaToccarlo) {
    const QTemporaryDir Dati(QDir::tempPath() + QStringLiteral("/zovtest-XXXXXX"));
    ASSERT_TRUE(Dati.isValid());
    AvviaProgramma(Dati.path());
    const QString File = Dati.path() + QStringLiteral("/Quorvane/Vareduz/Database/vareduz.db");
    ASSERT_TRUE(QFileInfo::exists(File));
    ASSERT_NO_FATAL_FAILURE(DanneggiaTabella(File, QStringLiteral("tbl_file_gen")));
    const QByteArray Prima = LeggiFileTest(File);

    const TEsitoProgramma e = AvviaProgramma(Dati.path());
    EXPECT_NE(e.Stato, 0);
    for (const QString& Atteso :
         QStringList{QStringLiteral("Il database vareduz è danneggiato: il programma non vi scrive più."),
                     QStringLiteral("File: ") + File,
                     QStringLiteral("Backup più recente: ") + Dati.path() +
                         QStringLiteral("/Quorvane/Vareduz/Database/Backup/"),
                     QStringLiteral("Ripristinarlo ora da questo backup?")})
        EXPECT_TRUE(e.Messaggi.contains(Atteso)) << e.Messaggi.toStdString();
    EXPECT_FALSE(e.Messaggi.contains(QStringLiteral("tbl_file_gen"))) << e.Messaggi.toStdString();
    EXPECT_EQ(LeggiFileTest(File), Prima);
    // No journal, and a log without a change: nothing waits to be written into the file.
    EXPECT_FALSE(QFile::exists(File + QStringLiteral("-journal")));
    EXPECT_EQ(QFileInfo(File + QStringLiteral("-wal")).size(), 0);
}

namespace {

// Answers the question that offers the restore of a damaged database with "Ripristina", and every
// other request as the scripted answerer does.
class TRispondeRipristina : public TRisponditoreScritto {
public:
    TRispostaDialogo Dialogo(const TRichiestaDialogo& Richiesta) override {
        if (Richiesta.Testo.contains(QStringLiteral("Ripristinarlo ora da questo backup?")))
            AccodaRisultato(100);
        return TRisponditoreScritto::Dialogo(Richiesta);
    }
};

} // namespace

// A database found damaged while the program works is said once: the writes it then refuses, the
// settings saved at the end among them, are not said again and never as an exception's report, and
// no close records it as sound. The next start finds the damage again, names the newest backup whose
// content is sound (not a newer altered copy, which the restore would refuse) and offers its
// restore; with nobody to accept it the start ends, saying so, leaving the file as it was.
TEST_F(AvvioTest, DatabaseDanneggiatoDuranteIlLavoro) {
    const QString Cartella = Radice() + QStringLiteral("/Quorvane/Vareduz/Database/");
    const QString File = Cartella + QStringLiteral("vareduz.db");
    Registrazione.AlCiclo = [] { CreaTabellaDaDanneggiare(QStringLiteral("prova_danno")); };
    Avvia({});
    ASSERT_TRUE(Registrazione.CicloEseguito);

    Registrazione.AlCiclo = [&] {
        ASSERT_NO_FATAL_FAILURE(DanneggiaTabella(File, QStringLiteral("prova_danno")));
        RisponditoreTest().Azzera();
        EXPECT_EQ(EseguiQuery(QStringLiteral("select key1, testo from prova_danno")), nullptr);
    };
    Avvia({});
    ASSERT_TRUE(Registrazione.CicloEseguito);
    const QStringList Detti = TestiDialoghi();
    EXPECT_EQ(Detti.filter(QStringLiteral("è danneggiato")).size(), 1) << Detti.join(u'|').toStdString();
    EXPECT_EQ(
        Detti
            .filter(QStringLiteral(
                        "Il database vareduz è danneggiato: il programma non vi scrive più.\r\nFile: ") +
                    File)
            .size(),
        1)
        << Detti.join(u'|').toStdString();
    for (const QString& Tecnico :
         {QStringLiteral("Tipo eccezione"), QStringLiteral("EUniError"), QStringLiteral("ErrorCode")})
        EXPECT_TRUE(Detti.filter(Tecnico).isEmpty()) << Detti.join(u'|').toStdString();
    EXPECT_FALSE(RisponditoreTest().FinestreMostrate().contains(QStringLiteral("EccezioneForm")));
    EXPECT_FALSE(QFileInfo::exists(File + QStringLiteral("-chiuso"))) << "recorded as closed sound";

    const QString Integro = BackupConCopiaAlterata(Cartella + QStringLiteral("Backup"));
    ASSERT_FALSE(Integro.isEmpty());
    const QByteArray Prima = LeggiFileTest(File);
    Registrazione.AlCiclo = nullptr;
    RisponditoreTest().Azzera();
    Avvia({});
    EXPECT_FALSE(Registrazione.CicloEseguito) << "the start went on on the damaged database";
    const QStringList Offerta = TestiDialoghi().filter(QStringLiteral("Ripristinarlo ora da questo backup?"));
    ASSERT_EQ(Offerta.size(), 1) << TestiDialoghi().join(u'|').toStdString();
    EXPECT_TRUE(Offerta[0].startsWith(
        QStringLiteral("Il database vareduz è danneggiato: il programma non vi scrive più.")))
        << Offerta[0].toStdString();
    EXPECT_TRUE(
        Offerta[0].contains(QStringLiteral("Backup più recente: ") + Integro + QStringLiteral(" del ")))
        << Offerta[0].toStdString();
    // Declined, the restore leaves the program without its database: said, not ended in silence.
    EXPECT_EQ(TestiDialoghi().last(),
              QStringLiteral("Il database vareduz è danneggiato e non è stato ripristinato: il programma si chiude."))
        << TestiDialoghi().join(u'|').toStdString();
    EXPECT_EQ(LeggiFileTest(File), Prima);
}

// A database damaged while the program was closed stops the start with the offer of its newest
// sound backup's restore; accepted, the backup takes its place, the damaged file is kept beside it as
// it was found (and named), and the start goes on, on the restored database.
TEST_F(AvvioTest, DatabaseDanneggiatoRipristinatoDalMessaggio) {
    const QString Cartella = Radice() + QStringLiteral("/Quorvane/Vareduz/Database/");
    const QString File = Cartella + QStringLiteral("vareduz.db");
    Avvia({});
    ASSERT_TRUE(Registrazione.CicloEseguito);
    ASSERT_NO_FATAL_FAILURE(DanneggiaTabella(File, QStringLiteral("tbl_file_gen")));
    const QByteArray Danneggiato = LeggiFileTest(File);
    const QString Integro = BackupConCopiaAlterata(Cartella + QStringLiteral("Backup"));
    ASSERT_FALSE(Integro.isEmpty());

    auto Precedente = ImpostaRisponditore(std::make_unique<TRispondeRipristina>());
    bool Scrive = false;
    Registrazione.AlCiclo = [&] {
        Scrive = EseguiSQL(QStringLiteral("create table dopo_il_ripristino (a varchar(2))"));
    };
    Avvia({});
    const QStringList Detti = TestiDialoghi();
    ImpostaRisponditore(std::move(Precedente));
    EXPECT_TRUE(Registrazione.CicloEseguito) << Detti.join(u'|').toStdString();
    EXPECT_TRUE(Scrive);
    const QStringList Conservati = QDir(Cartella)
                                       .entryList({QStringLiteral("vareduz.db.danneggiato-*")}, QDir::Files)
                                       .filter(QRegularExpression(QStringLiteral("-\\d+$")));
    ASSERT_EQ(Conservati.size(), 1) << Conservati.join(u'|').toStdString();
    EXPECT_EQ(LeggiFileTest(Cartella + Conservati[0]), Danneggiato);
    EXPECT_EQ(Detti
                  .filter(QStringLiteral("Restore del database vareduz eseguito dal backup: ") + Integro +
                          QStringLiteral("\r\nIl database danneggiato è conservato in: ") + Cartella +
                          Conservati[0])
                  .size(),
              1)
        << Detti.join(u'|').toStdString();
}

// A login the server refuses is told with the server's reason in the user's words, its own text
// under it, and where the login is set.
TEST_F(AvvioTest, AccessoRifiutatoDalServerFinisceConLaRagione) {
    if (!DatabaseTest::PostgreSQLDisponibile())
        GTEST_SKIP() << "PostgreSQL non disponibile (ZOV_PG_HOST non impostato)";
    UsaPostgreSQL();
    TIniFile ini(Dati.Percorso() + QStringLiteral("/Quorvane/Vareduz/Configs/Impostazioni_2025.txt"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Username"),
                    QStringLiteral("utente_zov_inesistente"));
    ASSERT_TRUE(ini.Salva());
    const TEsitoProgramma e = AvviaProgramma(Dati.Percorso());
    EXPECT_NE(e.Stato, 0);
    for (const QString& a : {QStringLiteral(" fallita"),
                             QStringLiteral("Il server non conosce l'utente \"utente_zov_inesistente\"."),
                             QStringLiteral("Indicare l'utente e la password del server nella finestra "
                                            "\"Selezione del server\""),
                             QStringLiteral("role \"utente_zov_inesistente\" does not exist")})
        EXPECT_TRUE(e.Messaggi.contains(a)) << e.Messaggi.toStdString();
    EXPECT_FALSE(e.Messaggi.contains(QStringLiteral("Indicare il server nel file")))
        << e.Messaggi.toStdString();
}

// Two users of the machine start the program on one data folder, as an office shares it: a folder
// of the office's group, which passes its group on to what is made in it, and users whose umask lets
// the group write. Every file the first one's start made there (databases, lock store, backup,
// settings) the other writes as it is, and the settings that start wrote are the office's, which the
// other reads; they are never set aside for want of a right. A file the other user may not write or
// read (as earlier versions kept them, for their owner alone) is left as it is, and that start
// stops saying whose it is, its permissions and what to do; once done, the start goes through.
TEST_F(AvvioTest, DueUtentiDellaMacchinaSuUnaCartellaDatiComune) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "serve un secondo utente del sistema, che solo un test avviato da root impersona";
    const QString impossibile = AltroUtenteImpossibile();
    if (!impossibile.isEmpty())
        GTEST_SKIP() << impossibile.toStdString();
    const TUtenteNobody nobody = *UtenteNobody();
    const QTemporaryDir dati(CartellaAltroUtente() + QStringLiteral("/zovtest-XXXXXX"));
    ASSERT_TRUE(dati.isValid());
    ASSERT_EQ(::chown(QFile::encodeName(dati.path()).constData(), 0, nobody.Gruppo), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dati.path()).constData(), 02775), 0);
    const QString file = dati.path() + QStringLiteral("/Quorvane/Vareduz/Configs/Impostazioni_2025.txt");
    const auto Contenuto = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto MessiDaParte = [&] {
        return QDir(QFileInfo(file).path())
            .entryList({QStringLiteral("*.illeggibile-*")}, QDir::AllEntries | QDir::Hidden);
    };
    const auto Avvia = [&](bool AltroUtente) {
        const TEsitoProgramma e = AvviaProgramma(dati.path(), AltroUtente, {}, 002);
        EXPECT_TRUE(MessiDaParte().isEmpty()) << MessiDaParte().join(u',').toStdString();
        return e;
    };
    // A start in batch mode that went through ends with the supply, which this installation
    // refuses for want of the producer's partita IVA.
    const auto Riuscito = [](const TEsitoProgramma& e) {
        return e.Messaggi.contains(QStringLiteral("Partita IVA del produttore mancante")) &&
               !e.Messaggi.contains(QStringLiteral("impostazioni"));
    };

    TEsitoProgramma e = Avvia(false);
    ASSERT_TRUE(Riuscito(e)) << e.Messaggi.toStdString();
    for (QDirIterator it(dati.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString f = it.next();
        EXPECT_EQ(QFileInfo(f).groupId(), nobody.Gruppo) << f.toStdString();
        EXPECT_TRUE(RaggiungibileDaNobody(f, R_OK | W_OK)) << f.toStdString();
    }
    const QStringList ufficio = TIniFile(file).ReadSectionValues(QStringLiteral("Database"));
    ASSERT_FALSE(ufficio.isEmpty());
    e = Avvia(true);
    EXPECT_TRUE(Riuscito(e)) << e.Messaggi.toStdString();
    EXPECT_EQ(TIniFile(file).ReadSectionValues(QStringLiteral("Database")), ufficio);

    // The embedded engine's files as earlier versions made them, writable by their owner alone, and
    // the program's folder as the administrator made it (umask 022): each said with whose it is, its
    // group and permissions and what to do.
    const QString gruppo = QString::fromLocal8Bit(::getgrgid(nobody.Gruppo)->gr_name);
    const struct {
        const char* Percorso;
        mode_t Chiuso, Aperto;
        const char* Cosa;       // "Il file" / "La cartella"
        const char* Scritto;    // "scritto" / "scritta"
        const char* Permessi;
        const char* Scrittura;  // what the message asks to grant
    } casiScrittura[] = {
        {"/Quorvane/Vareduz/Database/tempdb.db", 0644, 0664, "Il file", "scritto", "rw-r--r--", "la scrittura del file"},
        {"/Quorvane/Vareduz/Database/vareduz.db", 0644, 0664, "Il file", "scritto", "rw-r--r--", "la scrittura del file"},
        {"/Quorvane/Vareduz", 02755, 02775, "La cartella", "scritta", "rwxr-sr-x", "la scrittura nella cartella"},
    };
    for (const auto& c : casiScrittura) {
        SCOPED_TRACE(c.Percorso);
        const QString percorso = dati.path() + QLatin1String(c.Percorso);
        ASSERT_EQ(::chmod(QFile::encodeName(percorso).constData(), c.Chiuso), 0);
        e = Avvia(true);
        EXPECT_NE(e.Stato, 0);
        const QString cosa = QString::fromUtf8(c.Cosa);
        for (const QString& a :
             QStringList{cosa + u' ' + percorso + QStringLiteral(" non può essere ") + QLatin1String(c.Scritto) +
                             QStringLiteral(" dall'utente nobody: permesso negato."),
                         cosa + QStringLiteral(" è dell'utente root, del gruppo ") + gruppo +
                             QStringLiteral(", con i permessi ") + QLatin1String(c.Permessi) +
                             QStringLiteral(", che non ne concedono la scrittura a questo utente."),
                         QStringLiteral("Chiedere all'utente root o all'amministratore del computer di concedere ") +
                             QLatin1String(c.Scrittura) + QStringLiteral(" agli utenti dell'ufficio (al gruppo ") +
                             gruppo + QStringLiteral(", se questo utente ne fa parte)")})
            EXPECT_TRUE(e.Messaggi.contains(a)) << e.Messaggi.toStdString();
        EXPECT_FALSE(Riuscito(e)) << e.Messaggi.toStdString();
        // What the message says to do.
        ASSERT_EQ(::chmod(QFile::encodeName(percorso).constData(), c.Aperto), 0);
        e = Avvia(true);
        EXPECT_TRUE(Riuscito(e)) << e.Messaggi.toStdString();
    }

    // The file as an earlier version left it: the other user's start leaves it as it was.
    e = Avvia(false);
    ASSERT_TRUE(Riuscito(e)) << e.Messaggi.toStdString();
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QByteArray prima = Contenuto();
    e = Avvia(true);
    EXPECT_NE(e.Stato, 0);
    EXPECT_FALSE(e.Messaggi.contains(QStringLiteral("Partita IVA del produttore"))) << e.Messaggi.toStdString();
    for (const QString& a :
         QStringList{QStringLiteral("Il file delle impostazioni ") + file +
              QStringLiteral(" non può essere letto dall'utente nobody: permesso negato."),
          QStringLiteral("Il file è dell'utente root, e i suoi permessi non ne concedono la lettura a questo "
                         "utente."),
          QStringLiteral("Il file non è danneggiato, e non è stato né messo da parte né modificato."),
          QStringLiteral("Avviare una volta il programma come utente root, che rende il file leggibile da ogni "
                         "utente dell'ufficio")})
        EXPECT_TRUE(e.Messaggi.contains(a)) << e.Messaggi.toStdString();
    EXPECT_FALSE(e.Messaggi.contains(QStringLiteral("impostazioni predefinite"))) << e.Messaggi.toStdString();
    EXPECT_EQ(Contenuto(), prima);
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFileInfo(file).ownerId(), 0u);

    // What the message says to do.
    e = Avvia(false);
    ASSERT_TRUE(Riuscito(e)) << e.Messaggi.toStdString();
    EXPECT_TRUE(RaggiungibileDaNobody(file, R_OK | W_OK));
    e = Avvia(true);
    EXPECT_TRUE(Riuscito(e)) << e.Messaggi.toStdString();
    EXPECT_EQ(TIniFile(file).ReadSectionValues(QStringLiteral("Database")), ufficio);

    // Its owner's umask let the others read it, not write it: their starts read it, and leave it.
    e = Avvia(false);
    ASSERT_TRUE(Riuscito(e)) << e.Messaggi.toStdString();
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray dellUfficio = Contenuto();
    e = Avvia(true);
    EXPECT_TRUE(Riuscito(e)) << e.Messaggi.toStdString();
    EXPECT_EQ(Contenuto(), dellUfficio);
    EXPECT_EQ(QFileInfo(file).ownerId(), 0u);
}
