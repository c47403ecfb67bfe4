/*
 * Checks how a caught exception becomes a report for the user and an entry in the log. Typically a
 * test throws, calls a reporting routine inside the catch block, then compares what the scripted
 * answerer recorded with the bytes of the log. The settings that shape a report (PrgConf, the
 * clock, InterfacciaPronta) are globals, so they must be in place before the throw, and answers
 * must be queued before the report asks for them. Further tests cover the routines that raise
 * errors, stop the application or free objects, and several processes writing one log.
 */
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibTaskDialogForm.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The literals here are UTF-8 and hold accented letters such as "è" and "ù", which a Latin-1
// conversion would garble.
QString SEcc(const char* Testo) {
    return QString::fromUtf8(Testo);
}

// A file that cannot be opened reads as empty, just like an empty one. Tests that need the log to
// be absent therefore ask QFile::exists, and the golden file is asserted not empty before it is
// compared.
QByteArray LeggiFileEcc(const QString& Nome) {
    QFile f(Nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fixed workstation, clock and log file; the interface is ready, so reports are task dialogs.
class Eccezioni : public testing::Test {
protected:
    // AzzeraPrgConf comes first, as it would wipe the fields set after it. The date, the user and
    // the other fixed values keep the log entries the same on each run, which the byte-for-byte
    // comparison needs.
    void SetUp() override {
        AzzeraPrgConf();
        PrgConf.AppInfo.Titolo = SEcc("Persone Fisiche - 2025");
        PrgConf.AppInfo.UserName = SEcc("mrossi");
        PrgConf.AppInfo.NomeComputer = SEcc("PC-UFFICIO");
        PrgConf.AppInfo.Build = SEcc("25.1.0.0");
        PrgConf.AppInfo.Windows64 = true;
        PrgConf.Dirs.Temp = SEcc("/tmp/ZOV2025/");
        PrgConf.NomeFileLogEccezioni = Log;
        FissaAdesso(QDateTime(QDate(2025, 3, 7), QTime(8, 5, 9)));
        InterfacciaPronta = true;
        CicloMessaggiTerminato = false;
        TerminazioneForzata = false;
        UltimoEvento = {};
        HandleEventProdotto = nullptr;
    }
    // These globals outlive the fixture: a clock left fixed, or a termination flag left set by a
    // test that stops the application, would reach the next test in the same process.
    void TearDown() override {
        AzzeraPrgConf();
        FissaAdesso(std::nullopt);
        InterfacciaPronta = false;
        TerminazioneForzata = false;
        HandleEventProdotto = nullptr;
    }

    // Cartella must stay declared before Log: members are initialised in declaration order, and
    // Log asks Cartella for its path.
    TCartellaTest Cartella;
    const QString Log = Cartella.Percorso(SEcc("ErrorLog_ZOV_2025.txt"));
    // Filled by the queued answer that reads the detail memo, so that the test can compare the
    // lines with the log after the window is gone.
    QStringList Memo;
    QString MemoIntestazione;
};

class TDistruttoreRotto {
public:
    // Destructors are noexcept by default, so without noexcept(false) the throw would end the
    // process through std::terminate before FreeObject could catch it.
    ~TDistruttoreRotto() noexcept(false) { RaiseEccezione(SEcc("distruttore")); }
};

// A database-layer error as the session raises it: the report takes its number.
class TErroreSessione : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    // This name, not the C++ type name, is what the report prints after "Tipo eccezione:".
    QString ClassName() const override { return SEcc("EUniError"); }
    qint32 NumeroErrore() const override { return 1222; }
};

// A write the engine refused, with the cause the database layer tells in the user's words.
class TScritturaRifiutata : public TErroreSessione {
public:
    using TErroreSessione::TErroreSessione;
    // These lines change the form of the report: with them the user gets an error message in these
    // words, while the base class, which does not override them, gives the report window.
    QStringList RigheCausa() const override {
        return {SEcc("Impossibile scrivere in \"Registro telematico\": esiste già una riga con la stessa chiave.")};
    }
};

// An answerer whose windows cannot be shown.
class TSenzaFinestre : public TRisponditoreScritto {
public:
    // Only the windows fail; plain messages still go through the inherited answerer and are
    // recorded, which lets a test see the box shown in place of the report.
    int EseguiFinestra(QDialog&) override { throw std::runtime_error("nessuna finestra"); }
};

} // namespace

TEST_F(Eccezioni, LogEntriesMatchTheGoldenFileByteForByte) {
    // The first report comes from inside a product event, the second from outside.
    HandleEventProdotto = [](quint32, qint32, qint32, THandleEventParams&) {
        try {
            throw EFCreateError(SEcc("  Impossibile creare il file /dati/perché.txt  "));
        } catch (...) {
            SegnalaEccezioneParametri(SEcc("SalvaFile"), {SEcc("Nome file: /dati/perché.txt")});
        }
        return 0;
    };
    // The hook has to be installed before the event is sent, since it is what leads the event to
    // HandleEventProdotto. It is removed before the second throw, so that report comes from
    // outside an event; TearDown does not clear it.
    HandleEventApp = HookHandleEvent;
    InviaEventoApp(MSG_ON_MENU, 50004, -1);
    HandleEventApp = nullptr;
    try {
        throw EDBEngineError(SEcc("Errore del motore"),
                             {{SEcc("Tabella bloccata"), 3, 1, 2, 0}, {SEcc("Accesso negato"), 11846, 43, 6, 5}});
    } catch (...) {
        SegnalaEccezioneParametri(SEcc("ApriTabellaBDE"), {SEcc("Nome tabella: anagrafe.db"), SEcc("IdRes: 3")});
    }

    QByteArray atteso = LeggiFileEcc(PercorsoDatiTest(SEcc("framework/ErrorLog_golden.txt")));
    ASSERT_FALSE(atteso.isEmpty());
    // The system name and the executable's path differ between machines, so the golden file holds
    // markers for them. The values are encoded in Cp1252 because the comparison is on the log's
    // raw bytes, and the path is put in lower case as the log writes it.
    atteso.replace("@SISTEMA@", CodificaCp1252(QSysInfo::prettyProductName()));
    atteso.replace("@ESEGUIBILE@", CodificaCp1252(QCoreApplication::applicationFilePath().toLower()));
    EXPECT_EQ(LeggiFileEcc(Log), atteso);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 2);
}

TEST_F(Eccezioni, ReportDialogShowsTheDetailAndDettaglioOpensTheLoggedLines) {
    QString contenuto, intestazione, titolo, espandibile, chiuso, aperto;
    QStringList pulsanti;
    // The two queued answers are used in order: the first meets the report, and the 100 it returns
    // makes the report open the memo, which meets the second. The casts are to references, so a
    // window of another type throws std::bad_cast instead of being read as the wrong form.
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TTaskDialogForm&>(d);
        titolo = f.windowTitle();
        intestazione = f.Intestazione();
        contenuto = f.Contenuto();
        espandibile = f.TestoEspandibile();
        // The caption is read on both sides of EspandiDettaglio, since it changes from "Più
        // informazioni" to "Meno informazioni" with the state of the detail.
        chiuso = f.CaptionEspansione();
        f.EspandiDettaglio(true);
        aperto = f.CaptionEspansione();
        // OK is not among the custom buttons: the list holds "Dettaglio" alone, while PulsanteOk
        // is checked on its own.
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
        throw TErroreSessione(SEcc(" lock scaduto "));
    } catch (...) {
        SegnalaEccezioneParametri(SEcc("EseguiSQL"), {SEcc("SQL: select 1"), SEcc("IdRes: 4")});
    }
    EXPECT_EQ(titolo, SEcc("Persone Fisiche - 2025"));
    EXPECT_EQ(intestazione, SEcc("Errore"));
    // The message was thrown as " lock scaduto ", so this also checks that the spaces around it
    // are trimmed.
    EXPECT_EQ(contenuto, SEcc("lock scaduto"));
    EXPECT_EQ(pulsanti, QStringList({SEcc("Dettaglio")}));
    EXPECT_EQ(chiuso, SEcc("Più informazioni"));
    EXPECT_EQ(aperto, SEcc("Meno informazioni"));
    EXPECT_EQ(espandibile, SEcc("Tipo eccezione: EUniError\r\n\r\n"
                             "Eccezione catturata dalla funzione: EseguiSQL\r\n\r\n"
                             "Messaggio: lock scaduto\r\n\r\n"
                             "ErrorCode: 1222\r\n\r\n"
                             "Parametro: SQL: select 1\r\nIdRes: 4"));
    // The memo shows exactly the lines that reach the log.
    EXPECT_EQ(MemoIntestazione, SEcc("Errore"));
    const QString log = DecodificaCp1252(LeggiFileEcc(Log));
    // The test makes a single report, so the whole file is one entry: 50 "#" signs, an empty line,
    // the memo's lines joined by CRLF, then three line ends.
    EXPECT_EQ(log, QString(50, QLatin1Char('#')) + SEcc("\r\n\r\n") + Memo.join(SEcc("\r\n")) + SEcc("\r\n\r\n\r\n"));
    EXPECT_TRUE(Memo.contains(SEcc("ErrorCode: 1222")));
}

// Enter on the report is its default button, OK: neither the detail nor "Dettaglio" opens, and
// the report reaches the log alone.
TEST_F(Eccezioni, EnterOnTheReportClosesIt) {
    // Starts as true so that the check below passes only if the answer really ran and found the
    // detail closed.
    bool espanso = true;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        // The key goes to the widget with the focus, as a real one would; the dialog itself is the
        // fallback when no widget has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
        espanso = dynamic_cast<TTaskDialogForm&>(d).DettaglioEspanso();
        // Returns what the key press produced instead of a fixed answer; a fixed one would hide an
        // Enter that triggers the wrong button.
        return d.result();
    });
    try {
        throw TErroreSessione(SEcc("disk I/O error"));
    } catch (...) {
        SegnalaEccezioneParametri(SEcc("EseguiSQL"), {SEcc("SQL: update t set a = ''")});
    }
    EXPECT_FALSE(espanso);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1) << "no memo of the report";
    EXPECT_TRUE(DecodificaCp1252(LeggiFileEcc(Log)).contains(SEcc("Messaggio: disk I/O error\r\n")));
}

// A refusal the database layer names is said first, in the user's words, as an error message; the
// engine's words and the statement stay in its detail, and the log gets the whole report.
TEST_F(Eccezioni, ARefusalIsSaidInTheUsersWordsAndTheEngineOnlyUnderThem) {
    try {
        throw TScritturaRifiutata(SEcc("UNIQUE constraint failed: tel_registro_2025.key1"));
    } catch (...) {
        SegnalaEccezioneParametri(SEcc("EseguiSQL"), {SEcc("SQL: insert into tel_registro_2025 (key1) values('')")});
    }
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty()) << "no report window";
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi()[0];
    EXPECT_EQ(d.Testo, SEcc("Impossibile scrivere in \"Registro telematico\": esiste già una riga con la stessa chiave."));
    EXPECT_EQ(d.Intestazione, SEcc("Errore"));
    EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
    EXPECT_TRUE(d.Pulsanti.isEmpty()) << "OK alone";
    EXPECT_TRUE(d.Dettagli.contains(SEcc("Messaggio: UNIQUE constraint failed: tel_registro_2025.key1")));
    EXPECT_TRUE(d.Dettagli.contains(SEcc("Parametro: SQL: insert into tel_registro_2025")));
    const QString log = DecodificaCp1252(LeggiFileEcc(Log));
    // The "\r\n" at the end of each piece checks that the line ends there, so a message or
    // statement with something added after it would not match.
    for (const char* riga : {"Tipo eccezione: EUniError\r\n", "Eccezione catturata dalla funzione: EseguiSQL\r\n",
                             "Messaggio: UNIQUE constraint failed: tel_registro_2025.key1\r\n", "ErrorCode: 1222\r\n",
                             "SQL: insert into tel_registro_2025 (key1) values('')\r\n"})
        EXPECT_TRUE(log.contains(SEcc(riga))) << riga << "\n" << log.toStdString();
}

TEST_F(Eccezioni, NothingIsReportedForAbortOrOutsideAHandler) {
    // The routine works on the exception being handled, and here there is none, so the call leaves
    // no window, no message and no log.
    SegnalaEccezione(SEcc("Nessuna"), SEcc("x"));
    try {
        throw EAbort(SEcc("annullato"));
    } catch (...) {
        SegnalaEccezione(SEcc("Annulla"));
    }
    try {
        // With false nothing is asked: the closing message is shown and EAbort is thrown. That
        // message is the single dialog counted below; reporting the EAbort adds nothing to it.
        TerminaApplicazione(false);
    } catch (const EAbort&) {
        SegnalaEccezione(SEcc("DopoTermina"));
    }
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << "only the \"Applicazione terminata\" message";
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, SEcc("Applicazione terminata"));
    EXPECT_FALSE(QFile::exists(Log));
}

TEST_F(Eccezioni, BeforeTheInterfaceIsReadyASixLineBoxAndNoLog) {
    InterfacciaPronta = false;
    try {
        RaiseEccezione(SEcc("manca"), SEcc("LeggiCfg"));
    } catch (...) {
        SegnalaEccezioneParametri(SEcc("InitApplication"), {SEcc("a"), SEcc("b")});
    }
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const TRichiestaDialogo& r = RisponditoreTest().Dialoghi()[0];
    EXPECT_FALSE(r.TaskDialog);
    EXPECT_EQ(r.Icona, TIconaDialogo::Informazione);
    EXPECT_EQ(r.Titolo, SEcc("Persone Fisiche - 2025"));
    // The six lines are six labelled items. The message and the two parameters contain line breaks
    // of their own, so the text here takes eight rows on screen.
    EXPECT_EQ(r.Testo, SEcc("Tipo eccezione: Exception\r\n"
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
        // In these cases 11846 and 9218 bring the suggestions and are the code reported, whether
        // second in {3, 11846} or first in {9218, 5}. With neither of them, {3, 5} gives 5, the
        // last, and an empty list gives 0.
        QList<quint16> Codici;
        const char* Codice;
        bool Suggerimenti;
    } casi[] = {{{3, 11846}, "ErrorCode: 11846", true},
                {{3, 5}, "ErrorCode: 5", false},
                {{9218, 5}, "ErrorCode: 9218", true},
                {{}, "ErrorCode: 0", false}};
    for (const auto& c : casi) {
        // Forgets the previous case's dialog, so the count of one below is for this case alone.
        RisponditoreTest().Azzera();
        QList<TErroreDBEngine> errori;
        for (quint16 codice : c.Codici)
            errori << TErroreDBEngine{SEcc("e"), codice, 0, 0, 0};
        try {
            throw EDBEngineError(SEcc("bde"), errori);
        } catch (...) {
            SegnalaEccezione(SEcc("Bde"));
        }
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        const QString testo = RisponditoreTest().Dialoghi()[0].Testo;
        // The code closes the text, so matching the end checks the whole number: a plain search
        // for "ErrorCode: 5" would also accept 50.
        EXPECT_TRUE(testo.endsWith(SEcc(c.Codice))) << testo.toStdString();
        // Comparing the two booleans checks both ways: the suggestions must be there for the codes
        // that have them and missing for the others.
        EXPECT_EQ(testo.contains(SEcc("Suggerimento: Questo errore si verifica per i seguenti motivi\r\n"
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
        EXPECT_EQ(GetTipoEccezione(), SEcc("std::runtime_error"));
        // The message has 300 characters and comes back cut to 255.
        EXPECT_EQ(GetMessaggioEccezione(), QString(255, QLatin1Char('x')));
    }
    try {
        // An int has neither a message nor a class derived from std::exception; the report must
        // still be made and name the function that caught it.
        throw 42;
    } catch (...) {
        SegnalaEccezione(SEcc("Strano"));
    }
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(
        RisponditoreTest().Dialoghi()[0].Testo.contains(SEcc("Eccezione catturata dalla funzione: Strano")));
    // The catch block has ended, so the int is no longer the current exception and the message is
    // empty.
    EXPECT_TRUE(GetMessaggioEccezione().isEmpty()) << "no exception is being handled";
}

TEST_F(Eccezioni, EmptyLogNameStillShowsTheDialog) {
    PrgConf.NomeFileLogEccezioni.clear();
    try {
        RaiseEccezione(SEcc("x"));
    } catch (...) {
        SegnalaEccezione(SEcc("Funzione"));
    }
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1);
    EXPECT_FALSE(QFile::exists(Log));
}

// A log that cannot be written (its disk full, its folder gone) is no box of its own beside the
// report the user already has: the report goes to standard error, saying why it is not in the log.
TEST_F(Eccezioni, UnwritableLogIsNoBoxAndTheReportGoesToStandardError) {
    // The folder "manca" is never created, so the log cannot be opened and the reason given is
    // that the path does not exist.
    PrgConf.NomeFileLogEccezioni = Cartella.Percorso(SEcc("manca/ErrorLog.txt"));
    // Capture has to start before the report is made, or its text would go to the real standard
    // error and be lost to the checks.
    testing::internal::CaptureStderr();
    try {
        RaiseEccezione(SEcc("x"));
    } catch (...) {
        SegnalaEccezione(SEcc("Funzione"));
    }
    const QString errore = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
    // The text after << is evaluated only when the check fails, that is when there is a dialog, so
    // reading element 0 of a list expected to be empty does no harm.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << RisponditoreTest().Dialoghi()[0].Testo.toStdString();
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{SEcc("EccezioneForm")});
    EXPECT_TRUE(errore.startsWith(SEcc("Rapporto non scritto nel registro delle eccezioni ") +
                                  PrgConf.NomeFileLogEccezioni + SEcc(": il percorso non esiste\n")))
        << errore.toStdString();
    EXPECT_TRUE(errore.contains(SEcc("Eccezione catturata dalla funzione: Funzione"))) << errore.toStdString();
}

TEST_F(Eccezioni, EntriesOfConcurrentProcessesNeverInterleave) {
    // Large entries, many of them, from several processes at once: every entry must come out
    // whole, so each one is made of lines that all carry its writer's mark.
    constexpr int Processi = 4, Voci = 150;
    // Sixty lines of sixty characters give each entry 3600 characters of known content, enough for
    // a mixed or cut entry to show.
    QStringList righe;
    for (int i = 0; i < 60; ++i)
        righe << QString(60, QLatin1Char('r'));
    std::vector<pid_t> figli;
    for (int p = 0; p < Processi; ++p) {
        // The children inherit PrgConf with the same log path, so all four write to one file. Only
        // the user name is changed, to mark the writer.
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
            // The child must leave here: returning would make it carry on with the test and the
            // ones after it. _exit also skips the exit handlers and buffers copied from the
            // parent.
            _exit(0);
        }
        figli.push_back(pid);
    }
    // The log is read only after the children have ended, or entries could still be missing.
    // EXPECT is used so that one failed child does not stop the wait for the others.
    for (pid_t pid : figli) {
        int stato = 0;
        waitpid(pid, &stato, 0);
        EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
    }
    const QString testo = DecodificaCp1252(LeggiFileEcc(Log));
    // An entry opens with the row of "#", so splitting there leaves an empty piece before the
    // first one, which SkipEmptyParts drops. What remains must be 4 x 150 = 600 entries.
    const QStringList voci = testo.split(QString(50, QLatin1Char('#')) + SEcc("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(voci.size(), Processi * Voci);
    for (const QString& voce : voci) {
        const qsizetype p = voce.indexOf(SEcc("Nome utente: processo"));
        ASSERT_GE(p, 0);
        // "Nome utente: processo" is 21 characters long, so this takes the digit after it. One
        // character is enough for processes 0 to 3; with more than ten writers the number would be
        // cut and the checks below would fail.
        const QString chi = voce.mid(p + 21, 1);
        ASSERT_TRUE(voce.contains(SEcc("Eccezione catturata dalla funzione: Processo") + chi + SEcc("\r\n")));
        ASSERT_TRUE(voce.contains(SEcc(" del processo ") + chi + SEcc("\r\n")));
        // count() includes overlapping matches, so a run of 61 letters would count twice. Exactly
        // 60 means that no line is missing, cut or joined to another.
        ASSERT_EQ(voce.count(QString(60, QLatin1Char('r'))), 60);
        ASSERT_TRUE(voce.endsWith(SEcc("\r\n\r\n\r\n")));
    }
}

TEST_F(Eccezioni, RaiseRoutinesBuildTheirMessages) {
    try {
        RaiseEccezione(SEcc("testo"), SEcc("Funz"));
        // Reached only if the routine returns, which it must not do; the same holds for the other
        // FAIL calls here.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), SEcc("Exception"));
        EXPECT_EQ(e.Message(), SEcc("Eccezione generata dalla funzione: Funz\r\ntesto"));
    }
    try {
        RaiseEccezioneRighe({SEcc("a"), SEcc("b")});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), SEcc("a\r\nb"));
    }
    try {
        RaiseErroreSistema(ENOENT, SEcc("file.txt"), SEcc("ApriFile"));
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ClassName(), SEcc("EOSError"));
        EXPECT_EQ(e.ErrorCode, quint32(ENOENT));
        EXPECT_EQ(e.Message(), SEcc("System Error.  Code: 2.\r\n") +
                                   QString::fromLocal8Bit(std::strerror(ENOENT)) +
                                   SEcc(" Eccezione generata dalla funzione: ApriFile\r\n file.txt\r\n"));
    }
    try {
        // Code 0 means "take the thread's last error", so errno has to be cleared as well to reach
        // the case with no error at all, which has a message of its own.
        errno = 0;
        RaiseErroreSistema(0);
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode, 0u);
        EXPECT_EQ(e.Message(), SEcc("A call to an OS function failed"));
    }
    try {
        errno = EACCES;
        RaiseErroreSistemaRighe(0, {SEcc("x"), SEcc("y")}, QString());
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode, quint32(EACCES)) << "0 takes the calling thread's last error";
        EXPECT_TRUE(e.Message().endsWith(SEcc(" x\r\ny\r\n")));
    }
}

TEST_F(Eccezioni, SegnalaErroreModes) {
    // Mode 0 does nothing, 1 shows a message and goes on, and 2 or 255, the two ends of the
    // remaining range, throw. Without a function name, the message has no "Nome funzione" line.
    SegnalaErrore(0, {SEcc("a")}, SEcc("F"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    SegnalaErrore(1, {SEcc("a"), SEcc("b")}, SEcc("F"));
    SegnalaErrore(1, {SEcc("c")});
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, SEcc("Nome funzione : F\r\na\r\nb"));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Intestazione, SEcc("Errore"));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[1].Testo, SEcc("c"));
    for (quint8 modo : {quint8(2), quint8(255)}) {
        try {
            SegnalaErrore(modo, {SEcc("a")}, SEcc("F"));
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), SEcc("Eccezione generata dalla funzione: F\r\na"));
        }
    }
}

TEST_F(Eccezioni, TerminaApplicazioneAsksStopsOnceAndUnwindsSilently) {
    // Custom buttons are answered by position starting from 100, so 101 is the second, "&No". The
    // call then returns normally and leaves TerminazioneForzata unset.
    RisponditoreTest().AccodaRisultato(101); // "&No"
    EXPECT_NO_THROW(TerminaApplicazione(true, SEcc("Chiudere l'applicazione?")));
    EXPECT_FALSE(TerminazioneForzata);
    const TRichiestaDialogo& domanda = RisponditoreTest().Dialoghi().back();
    EXPECT_EQ(domanda.Testo, SEcc("Chiudere l'applicazione?"));
    EXPECT_EQ(domanda.Pulsanti, QStringList({SEcc("&Si"), SEcc("&No")}));
    EXPECT_EQ(domanda.PulsantePredefinito, 0);

    RisponditoreTest().AccodaRisultato(100); // "&Si"
    EXPECT_THROW(TerminaApplicazione(true, SEcc("Chiudere l'applicazione?")), EAbort);
    EXPECT_TRUE(TerminazioneForzata);
    // Counted after the "&Si", which set TerminazioneForzata. With the flag set, the next call
    // neither shows the closing message nor throws, though the same call with the flag clear does
    // both.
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
    // The destructor threw, yet the variable is null: FreeObject catches the exception, reports it
    // under its own name and does not let it reach the caller.
    EXPECT_EQ(rotto, nullptr);
    ASSERT_EQ(RisponditoreTest().FinestreMostrate().size(), 1);
    EXPECT_TRUE(
        DecodificaCp1252(LeggiFileEcc(Log)).contains(SEcc("Eccezione catturata dalla funzione: FreeObject\r\n")));

    auto unico = std::make_unique<QString>(SEcc("x"));
    FreeObject(unico);
    EXPECT_EQ(unico, nullptr);
}

TEST_F(Eccezioni, FailingDialogGivesTheLastResortBoxAndStillLogs) {
    // The previous answerer is kept so that it can be put back; the new one stands for the whole
    // process, not just for this test.
    auto precedente = ImpostaRisponditore(std::make_unique<TSenzaFinestre>());
    try {
        RaiseEccezione(SEcc("primo guasto"));
    } catch (...) {
        SegnalaEccezione(SEcc("Funzione"));
    }
    // Takes a copy, because putting the old answerer back gives up the one that owns the list.
    // That is done before the assertions, so that a failed ASSERT, which returns at once, cannot
    // leave the failing answerer to later tests.
    const auto dialoghi = static_cast<TRisponditoreScritto&>(Risponditore()).Dialoghi();
    ImpostaRisponditore(std::move(precedente));
    ASSERT_EQ(dialoghi.size(), 1u);
    EXPECT_EQ(dialoghi[0].Titolo, SEcc("Errore"));
    EXPECT_EQ(dialoghi[0].Testo, SEcc("Doppia eccezione: (Funzione)"));
    // The entry must be about the first exception, not the "nessuna finestra" thrown while its
    // window was being shown.
    const QString log = DecodificaCp1252(LeggiFileEcc(Log));
    EXPECT_TRUE(log.contains(SEcc("Messaggio: primo guasto\r\n"))) << log.toStdString();
}
