#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibTaskDialogForm.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString S(const char* Testo) {
    return QString::fromUtf8(Testo);
}

QByteArray LeggiFile(const QString& Nome) {
    QFile f(Nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fixed workstation, clock and log file; the interface is ready, so reports are task dialogs.
class Eccezioni : public testing::Test {
protected:
    void SetUp() override {
        AzzeraPrgConf();
        PrgConf.AppInfo.Titolo = S("Persone Fisiche - 2025");
        PrgConf.AppInfo.UserName = S("mrossi");
        PrgConf.AppInfo.NomeComputer = S("PC-UFFICIO");
        PrgConf.AppInfo.Build = S("25.1.0.0");
        PrgConf.AppInfo.Windows64 = true;
        PrgConf.Dirs.Temp = S("/tmp/ZOV2025/");
        PrgConf.NomeFileLogEccezioni = Log;
        FissaAdesso(QDateTime(QDate(2025, 3, 7), QTime(8, 5, 9)));
        InterfacciaPronta = true;
        CicloMessaggiTerminato = false;
        TerminazioneForzata = false;
        UltimoEvento = {};
        HandleEventProdotto = nullptr;
    }
    void TearDown() override {
        AzzeraPrgConf();
        FissaAdesso(std::nullopt);
        InterfacciaPronta = false;
        TerminazioneForzata = false;
        HandleEventProdotto = nullptr;
    }

    TCartellaTest Cartella;
    const QString Log = Cartella.Percorso(S("ErrorLog_ZOV_2025.txt"));
    QStringList Memo;
    QString MemoIntestazione;
};

class TDistruttoreRotto {
public:
    ~TDistruttoreRotto() noexcept(false) { RaiseEccezione(S("distruttore")); }
};

// A database-layer error as the session raises it: the report takes its number.
class TErroreSessione : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    QString ClassName() const override { return S("EUniError"); }
    qint32 NumeroErrore() const override { return 1222; }
};

// An answerer whose windows cannot be shown.
class TSenzaFinestre : public TRisponditoreScritto {
public:
    int EseguiFinestra(QDialog&) override { throw std::runtime_error("nessuna finestra"); }
};

} // namespace

TEST_F(Eccezioni, LogEntriesMatchTheGoldenFileByteForByte) {
    // The first report comes from inside a product event, the second from outside.
    HandleEventProdotto = [](quint32, qint32, qint32, THandleEventParams&) {
        try {
            throw EFCreateError(S("  Impossibile creare il file /dati/perché.txt  "));
        } catch (...) {
            SegnalaEccezioneParametri(S("SalvaFile"), {S("Nome file: /dati/perché.txt")});
        }
        return 0;
    };
    HandleEventApp = HookHandleEvent;
    InviaEventoApp(MSG_ON_MENU, 50004, -1);
    HandleEventApp = nullptr;
    try {
        throw EDBEngineError(S("Errore del motore"),
                             {{S("Tabella bloccata"), 3, 1, 2, 0}, {S("Accesso negato"), 11846, 43, 6, 5}});
    } catch (...) {
        SegnalaEccezioneParametri(S("ApriTabellaBDE"), {S("Nome tabella: anagrafe.db"), S("IdRes: 3")});
    }

    QByteArray atteso = LeggiFile(PercorsoDatiTest(S("framework/ErrorLog_golden.txt")));
    ASSERT_FALSE(atteso.isEmpty());
    atteso.replace("@SISTEMA@", CodificaCp1252(QSysInfo::prettyProductName()));
    atteso.replace("@ESEGUIBILE@", CodificaCp1252(QCoreApplication::applicationFilePath().toLower()));
    EXPECT_EQ(LeggiFile(Log), atteso);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 2);
}

TEST_F(Eccezioni, ReportDialogShowsTheDetailAndDettaglioOpensTheLoggedLines) {
    QString contenuto, intestazione, titolo, espandibile, chiuso, aperto;
    QStringList pulsanti;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TTaskDialogForm&>(d);
        titolo = f.windowTitle();
        intestazione = f.Intestazione();
        contenuto = f.Contenuto();
        espandibile = f.TestoEspandibile();
        chiuso = f.CaptionEspansione();
        f.EspandiDettaglio(true);
        aperto = f.CaptionEspansione();
        for (QPushButton* p : f.PulsantiPersonalizzati())
            pulsanti << p->text();
        EXPECT_NE(f.PulsanteOk(), nullptr);
        return 100; // "Dettaglio"
    });
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TMsgMemoForm&>(d);
        MemoIntestazione = f.LabelHeader->text();
        Memo = f.Righe();
        return 0;
    });
    try {
        throw TErroreSessione(S(" lock scaduto "));
    } catch (...) {
        SegnalaEccezioneParametri(S("EseguiSQL"), {S("SQL: select 1"), S("IdRes: 4")});
    }
    EXPECT_EQ(titolo, S("Persone Fisiche - 2025"));
    EXPECT_EQ(intestazione, S("Errore"));
    EXPECT_EQ(contenuto, S("lock scaduto"));
    EXPECT_EQ(pulsanti, QStringList({S("Dettaglio")}));
    EXPECT_EQ(chiuso, S("Più informazioni"));
    EXPECT_EQ(aperto, S("Meno informazioni"));
    EXPECT_EQ(espandibile, S("Tipo eccezione: EUniError\r\n\r\n"
                             "Eccezione catturata dalla funzione: EseguiSQL\r\n\r\n"
                             "Messaggio: lock scaduto\r\n\r\n"
                             "ErrorCode: 1222\r\n\r\n"
                             "Parametro: SQL: select 1\r\nIdRes: 4"));
    // The memo shows exactly the lines that reach the log.
    EXPECT_EQ(MemoIntestazione, S("Errore"));
    const QString log = DecodificaCp1252(LeggiFile(Log));
    EXPECT_EQ(log, QString(50, QLatin1Char('#')) + S("\r\n\r\n") + Memo.join(S("\r\n")) + S("\r\n\r\n\r\n"));
    EXPECT_TRUE(Memo.contains(S("ErrorCode: 1222")));
}

TEST_F(Eccezioni, NothingIsReportedForAbortOrOutsideAHandler) {
    SegnalaEccezione(S("Nessuna"), S("x"));
    try {
        throw EAbort(S("annullato"));
    } catch (...) {
        SegnalaEccezione(S("Annulla"));
    }
    try {
        TerminaApplicazione(false);
    } catch (const EAbort&) {
        SegnalaEccezione(S("DopoTermina"));
    }
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << "only the \"Applicazione terminata\" message";
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, S("Applicazione terminata"));
    EXPECT_FALSE(QFile::exists(Log));
}

TEST_F(Eccezioni, BeforeTheInterfaceIsReadyASixLineBoxAndNoLog) {
    InterfacciaPronta = false;
    try {
        RaiseEccezione(S("manca"), S("LeggiCfg"));
    } catch (...) {
        SegnalaEccezioneParametri(S("InitApplication"), {S("a"), S("b")});
    }
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const TRichiestaDialogo& r = RisponditoreTest().Dialoghi()[0];
    EXPECT_FALSE(r.TaskDialog);
    EXPECT_EQ(r.Icona, TIconaDialogo::Informazione);
    EXPECT_EQ(r.Titolo, S("Persone Fisiche - 2025"));
    EXPECT_EQ(r.Testo, S("Tipo eccezione: Exception\r\n"
                         "Eccezione catturata dalla funzione: InitApplication\r\n"
                         "Messaggio: Eccezione generata dalla funzione: LeggiCfg\r\nmanca\r\n"
                         "Messaggio supp.: a\r\nb\r\n"
                         "Suggerimento: \r\n"
                         "ErrorCode: 0"));
    EXPECT_FALSE(QFile::exists(Log));
}

TEST_F(Eccezioni, EngineErrorCodesChooseCodeAndSuggestions) {
    InterfacciaPronta = false; // the six-line box shows code and suggestions
    struct {
        QList<quint16> Codici;
        const char* Codice;
        bool Suggerimenti;
    } casi[] = {{{3, 11846}, "ErrorCode: 11846", true},
                {{3, 5}, "ErrorCode: 5", false},
                {{9218, 5}, "ErrorCode: 9218", true},
                {{}, "ErrorCode: 0", false}};
    for (const auto& c : casi) {
        RisponditoreTest().Azzera();
        QList<TErroreDBEngine> errori;
        for (quint16 codice : c.Codici)
            errori << TErroreDBEngine{S("e"), codice, 0, 0, 0};
        try {
            throw EDBEngineError(S("bde"), errori);
        } catch (...) {
            SegnalaEccezione(S("Bde"));
        }
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        const QString testo = RisponditoreTest().Dialoghi()[0].Testo;
        EXPECT_TRUE(testo.endsWith(S(c.Codice))) << testo.toStdString();
        EXPECT_EQ(testo.contains(S("Suggerimento: Questo errore si verifica per i seguenti motivi\r\n"
                                   "Attributo del file impostato a sola lettura")),
                  c.Suggerimenti)
            << testo.toStdString();
    }
}

TEST_F(Eccezioni, ForeignExceptionsAreDescribedWithinTheLimit) {
    InterfacciaPronta = false;
    try {
        throw std::runtime_error(std::string(300, 'x'));
    } catch (...) {
        EXPECT_EQ(GetTipoEccezione(), S("std::runtime_error"));
        EXPECT_EQ(GetMessaggioEccezione(), QString(255, QLatin1Char('x')));
    }
    try {
        throw 42;
    } catch (...) {
        SegnalaEccezione(S("Strano"));
    }
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(
        RisponditoreTest().Dialoghi()[0].Testo.contains(S("Eccezione catturata dalla funzione: Strano")));
    EXPECT_TRUE(GetMessaggioEccezione().isEmpty()) << "no exception is being handled";
}

TEST_F(Eccezioni, EmptyLogNameStillShowsTheDialog) {
    PrgConf.NomeFileLogEccezioni.clear();
    try {
        RaiseEccezione(S("x"));
    } catch (...) {
        SegnalaEccezione(S("Funzione"));
    }
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1);
    EXPECT_FALSE(QFile::exists(Log));
}

TEST_F(Eccezioni, UnwritableLogEndsInTheLastResortBox) {
    PrgConf.NomeFileLogEccezioni = Cartella.Percorso(S("manca/ErrorLog.txt"));
    try {
        RaiseEccezione(S("x"));
    } catch (...) {
        SegnalaEccezione(S("Funzione"));
    }
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const TRichiestaDialogo& r = RisponditoreTest().Dialoghi()[0];
    EXPECT_EQ(r.Titolo, S("Errore"));
    EXPECT_EQ(r.Icona, TIconaDialogo::Errore);
    EXPECT_EQ(r.Testo, S("Doppia eccezione in *DettaglioEccezione*: (Funzione)"));
}

TEST_F(Eccezioni, EntriesOfConcurrentProcessesNeverInterleave) {
    // Large entries, many of them, from several processes at once: every entry must come out
    // whole, so each one is made of lines that all carry its writer's mark.
    constexpr int Processi = 4, Voci = 150;
    QStringList righe;
    for (int i = 0; i < 60; ++i)
        righe << QString(60, QLatin1Char('r'));
    std::vector<pid_t> figli;
    for (int p = 0; p < Processi; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PrgConf.AppInfo.UserName = QStringLiteral("processo%1").arg(p);
            for (int v = 0; v < Voci; ++v) {
                try {
                    throw Exception(QStringLiteral("voce %1 del processo %2").arg(v).arg(p));
                } catch (...) {
                    DettaglioEccezione(false, QStringLiteral("Processo%1").arg(p), righe, {}, 0);
                }
            }
            _exit(0);
        }
        figli.push_back(pid);
    }
    for (pid_t pid : figli) {
        int stato = 0;
        waitpid(pid, &stato, 0);
        EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
    }
    const QString testo = DecodificaCp1252(LeggiFile(Log));
    const QStringList voci = testo.split(QString(50, QLatin1Char('#')) + S("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(voci.size(), Processi * Voci);
    for (const QString& voce : voci) {
        const qsizetype p = voce.indexOf(S("Nome utente: processo"));
        ASSERT_GE(p, 0);
        const QString chi = voce.mid(p + 21, 1);
        ASSERT_TRUE(voce.contains(S("Eccezione catturata dalla funzione: Processo") + chi + S("\r\n")));
        ASSERT_TRUE(voce.contains(S(" del processo ") + chi + S("\r\n")));
        ASSERT_EQ(voce.count(QString(60, QLatin1Char('r'))), 60);
        ASSERT_TRUE(voce.endsWith(S("\r\n\r\n\r\n")));
    }
}

TEST_F(Eccezioni, RaiseRoutinesBuildTheirMessages) {
    try {
        RaiseEccezione(S("testo"), S("Funz"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), S("Exception"));
        EXPECT_EQ(e.Message(), S("Eccezione generata dalla funzione: Funz\r\ntesto"));
    }
    try {
        RaiseEccezioneRighe({S("a"), S("b")});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), S("a\r\nb"));
    }
    try {
        RaiseErroreSistema(ENOENT, S("file.txt"), S("ApriFile"));
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ClassName(), S("EOSError"));
        EXPECT_EQ(e.ErrorCode, quint32(ENOENT));
        EXPECT_EQ(e.Message(), S("System Error.  Code: 2.\r\n") +
                                   QString::fromLocal8Bit(std::strerror(ENOENT)) +
                                   S(" Eccezione generata dalla funzione: ApriFile\r\n file.txt\r\n"));
    }
    try {
        errno = 0;
        RaiseErroreSistema(0);
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode, 0u);
        EXPECT_EQ(e.Message(), S("A call to an OS function failed"));
    }
    try {
        errno = EACCES;
        RaiseErroreSistemaRighe(0, {S("x"), S("y")}, QString());
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode, quint32(EACCES)) << "0 takes the calling thread's last error";
        EXPECT_TRUE(e.Message().endsWith(S(" x\r\ny\r\n")));
    }
}

TEST_F(Eccezioni, SegnalaErroreModes) {
    SegnalaErrore(0, {S("a")}, S("F"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    SegnalaErrore(1, {S("a"), S("b")}, S("F"));
    SegnalaErrore(1, {S("c")});
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, S("Nome funzione : F\r\na\r\nb"));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Intestazione, S("Errore"));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[1].Testo, S("c"));
    for (quint8 modo : {quint8(2), quint8(255)}) {
        try {
            SegnalaErrore(modo, {S("a")}, S("F"));
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), S("Eccezione generata dalla funzione: F\r\na"));
        }
    }
}

TEST_F(Eccezioni, TerminaApplicazioneAsksStopsOnceAndUnwindsSilently) {
    RisponditoreTest().AccodaRisultato(101); // "&No"
    EXPECT_NO_THROW(TerminaApplicazione(true, S("Chiudere l'applicazione?")));
    EXPECT_FALSE(TerminazioneForzata);
    const TRichiestaDialogo& domanda = RisponditoreTest().Dialoghi().back();
    EXPECT_EQ(domanda.Testo, S("Chiudere l'applicazione?"));
    EXPECT_EQ(domanda.Pulsanti, QStringList({S("&Si"), S("&No")}));
    EXPECT_EQ(domanda.PulsantePredefinito, 0);

    RisponditoreTest().AccodaRisultato(100); // "&Si"
    EXPECT_THROW(TerminaApplicazione(true, S("Chiudere l'applicazione?")), EAbort);
    EXPECT_TRUE(TerminazioneForzata);
    const size_t chiesti = RisponditoreTest().Dialoghi().size();
    EXPECT_NO_THROW(TerminaApplicazione(false));
    EXPECT_EQ(RisponditoreTest().Dialoghi().size(), chiesti) << "a second call does nothing";
}

TEST_F(Eccezioni, FreeObjectAlwaysClearsTheVariable) {
    TDistruttoreRotto* nullo = nullptr;
    FreeObject(nullo);
    EXPECT_EQ(nullo, nullptr);
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());

    auto* rotto = new TDistruttoreRotto;
    FreeObject(rotto);
    EXPECT_EQ(rotto, nullptr);
    ASSERT_EQ(RisponditoreTest().FinestreMostrate().size(), 1);
    EXPECT_TRUE(
        DecodificaCp1252(LeggiFile(Log)).contains(S("Eccezione catturata dalla funzione: FreeObject\r\n")));

    auto unico = std::make_unique<QString>(S("x"));
    FreeObject(unico);
    EXPECT_EQ(unico, nullptr);
}

TEST_F(Eccezioni, FailingDialogGivesTheLastResortBoxAndStillLogs) {
    auto precedente = ImpostaRisponditore(std::make_unique<TSenzaFinestre>());
    try {
        RaiseEccezione(S("primo guasto"));
    } catch (...) {
        SegnalaEccezione(S("Funzione"));
    }
    const auto dialoghi = static_cast<TRisponditoreScritto&>(Risponditore()).Dialoghi();
    ImpostaRisponditore(std::move(precedente));
    ASSERT_EQ(dialoghi.size(), 1u);
    EXPECT_EQ(dialoghi[0].Titolo, S("Errore"));
    EXPECT_EQ(dialoghi[0].Testo, S("Doppia eccezione: (Funzione)"));
    const QString log = DecodificaCp1252(LeggiFile(Log));
    EXPECT_TRUE(log.contains(S("Messaggio: primo guasto\r\n"))) << log.toStdString();
}
