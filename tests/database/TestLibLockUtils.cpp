#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/lock/LibTentativiForm.h"
#include "database/lock/LibUnlockForm.h"
#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "platform/Processi.h"
#include "shell/LibSemaforo.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/DiscoPienoTest.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UtenteNobody.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

// Every test here runs once on SQLite and once on PostgreSQL (when the environment names a
// server), with this process as one workstation and, where two are needed, LockPeer as the other.

namespace {

const QString Titolo = QStringLiteral("Persone Fisiche - 2025");

struct TIdentita {
    QString Utente, Computer, Sigla;
};

void ImpostaIdentita(const TIdentita& Chi) {
    PrgConf.AppInfo.UserName = Chi.Utente;
    PrgConf.AppInfo.NomeComputer = Chi.Computer;
    PrgConf.AppInfo.Sigla = Chi.Sigla;
}

const TIdentita Io{QStringLiteral("utenteB"), QStringLiteral("pcB"), QStringLiteral("ZOV")};
const TIdentita Peer{QStringLiteral("utenteA"), QStringLiteral("pcA"), QStringLiteral("ZOV")};
// A peer that stands for a workstation of another machine: its entries name a process this one
// cannot see.
const QStringList AltraMacchina{QStringLiteral("macchina=altra-macchina")};

// The boot of the machine as this process reads it, for one test.
class TAvvioFisso {
public:
    explicit TAvvioFisso(const QString& Avvio) { FissaAvvioSistema(Avvio); }
    ~TAvvioFisso() { FissaAvvioSistema(std::nullopt); }
    void Cambia(const QString& Avvio) { FissaAvvioSistema(Avvio); }
};

class TestLocks : public DatabaseTest {
protected:
    void Prepara() override {
        ImpostaIdentita(Io);
        PrgConf.AppInfo.Titolo = Titolo + QStringLiteral(" (B)");
        PrgConf.FileSemaforo.NomeFile = FCartella.Percorso(QStringLiteral("semaforo.txt"));
        InterfacciaPronta = true;
        ASSERT_TRUE(InitLocks(NomeDatabase()));
    }

    void Riordina() override {
        try {
            DoneLocks();
        } catch (const EAbort&) {
            // The lock manager asked to stop the program: never let that reach the next test.
            ADD_FAILURE() << "DoneLocks ha chiesto la chiusura del programma";
            TerminazioneForzata = false;
        }
        ChiudiFileSemaforo();
        InterfacciaPronta = false;
        TLocks::AttesaRiconfermaMs = FAttesaRiconferma;
        TLocks::IntervalloMantenimentoMs = FIntervalloMantenimento;
    }

    // Runs Azione on a connection of the test's own to the lock store, as another workstation (or
    // an administrator) reaches it: the lock manager's own may be the one under test.
    void NelloStore(const std::function<void(QSqlQuery&)>& Azione) const {
        const QString copia = QStringLiteral("store_del_test");
        {
            QSqlDatabase db;
            for (const QString& nome : QSqlDatabase::connectionNames())
                if (nome.startsWith(QLatin1String("locks_")))
                    db = QSqlDatabase::cloneDatabase(nome, copia);
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            Azione(q);
        }
        QSqlDatabase::removeDatabase(copia);
    }
    // The list's text as the store holds it.
    QString ListaNelloStore() const {
        QString testo;
        NelloStore([&](QSqlQuery& q) {
            EXPECT_TRUE(q.exec(QStringLiteral("select valore from locks_") + NomeDatabase()))
                << q.lastError().text().toStdString();
            if (q.next())
                testo = q.value(0).toString();
        });
        return testo;
    }

    // Another workstation, started and connected (its options: LockPeer.cpp); AltroUtente: as the
    // system's user "nobody" where it can (TLockPeer).
    std::unique_ptr<TLockPeer> AvviaPeer(const TIdentita& Chi = Peer, const QStringList& Opzioni = {},
                                         bool AltroUtente = false) {
        auto p = std::make_unique<TLockPeer>(
            QStringList{Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
            Chi.Utente, Chi.Computer, PrgConf.FileSemaforo.NomeFile, Opzioni, AltroUtente);
        EXPECT_EQ(p->Comando(QStringLiteral("init")), 1);
        return p;
    }

    // The lock manager's own connection to its store.
    static QSqlDatabase ConnessioneStore() {
        for (const QString& nome : QSqlDatabase::connectionNames())
            if (nome.startsWith(QLatin1String("locks_")) && QSqlDatabase::database(nome, false).isOpen())
                return QSqlDatabase::database(nome, false);
        return {};
    }

    // On SQLite, the server folder shared by the users of the machine, as an office shares its
    // data folder: every user may read and write its files. True when the system's user "nobody"
    // can then work there; without that user, or where the folder's parents keep it out, false
    // (the other user is then played by this one).
    bool CondividiCartellaServer() const {
        const QString cartella = Parametri().Server;
        QFile::setPermissions(cartella, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        QDirIterator it(cartella, QDir::Files | QDir::Hidden);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther);
        return ::geteuid() == 0 && RaggiungibileDaNobody(cartella, R_OK | W_OK | X_OK);
    }

    // The test's own session set aside, with its locks, while another one works (on a small disk of
    // the test, say); given back when the returned guard goes.
    // A small disk of its own in the test's data folder, with room until the test fills it, and a
    // session on a new database there with its lock store, in place of the one set aside before
    // (SessioneAParte). Disco not Pronto(): this machine cannot mount one, and nothing else is done.
    void SessioneSuDiscoPiccolo(std::unique_ptr<TDiscoPieno>& Disco) {
        const QString cartella = QDir(Parametri().Server).filePath(QStringLiteral("disco"));
        Disco = std::make_unique<TDiscoPieno>(cartella, 4 * 1024 * 1024);
        if (!Disco->Pronto())
            return;
        Disco->Libera();
        TDBParams parametri = Parametri();
        parametri.Server = cartella;
        UniDB = CreaConnessioneSQLServer(parametri);
        ASSERT_NE(UniDB, nullptr);
        ASSERT_TRUE(CreaDatabase(NomeDatabase()) && ConnettiDatabase(NomeDatabase()));
        ASSERT_TRUE(InitLocks(NomeDatabase()));
    }

    auto SessioneAParte() {
        TUniDB* prova = std::exchange(UniDB, nullptr);
        DoneLocks();
        return qScopeGuard([this, prova] {
            DoneLocks();
            FreeConnessioneSQLServer(UniDB);
            UniDB = prova;
            InitLocks(NomeDatabase());
        });
    }

    // The lock store of the server as the messages name it: its file, or the server that keeps it,
    // never the name of its database.
    QString PosizioneArchivio(const QString& Server) const {
        return IsPostgreSQL() ? QStringLiteral("Server: ") + Server
                              : QStringLiteral("File: ") + QDir(Server).filePath(QStringLiteral("tempdb.db"));
    }

    // The server's process of the lock manager's own connection to its store (PostgreSQL), 0 when
    // it has none; and that connection ended by the server, as an administrator or a restart ends
    // it. Only this process's lock connection goes: other suites may be running beside this one.
    static qint64 PidConnessioneStore() {
        QSqlDatabase db = ConnessioneStore();
        QSqlQuery q(db);
        return db.isOpen() && q.exec(QStringLiteral("select pg_backend_pid()")) && q.next() ? q.value(0).toLongLong()
                                                                                          : 0;
    }
    static void TerminaConnessioneStore(qint64 Pid) {
        TUniQuery* q =
            EseguiQuery(QStringLiteral("select pg_terminate_backend(") + QString::number(Pid) + QStringLiteral(")"));
        ASSERT_NE(q, nullptr);
        ChiudiQuery(q);
    }

    // Runs Durante while an administrator's connection holds the list's table whole (PostgreSQL):
    // a read of the list sent meanwhile waits for it, and is still waiting when Durante ends.
    void ConListaBloccata(const std::function<void()>& Durante) const {
        if (!IsPostgreSQL()) {
            Durante();
            return;
        }
        const QString copia = QStringLiteral("store_bloccato");
        {
            QSqlDatabase blocco = QSqlDatabase::cloneDatabase(ConnessioneStore(), copia);
            ASSERT_TRUE(blocco.open()) << blocco.lastError().text().toStdString();
            QSqlQuery q(blocco);
            ASSERT_TRUE(q.exec(QStringLiteral("begin")));
            ASSERT_TRUE(q.exec(QStringLiteral("lock table locks_") + NomeDatabase() +
                               QStringLiteral(" in access exclusive mode")))
                << q.lastError().text().toStdString();
            Durante();
            // The server may have gone with Durante, and this connection with it.
            q.exec(QStringLiteral("rollback"));
        }
        QSqlDatabase::removeDatabase(copia);
    }

    // The lock list as it stands in the table now.
    TIniFile ListaAttuale() {
        EXPECT_TRUE(Locks->CreaSemaforo(3000));
        EXPECT_TRUE(Locks->LeggiTabellaLocks());
        Locks->EliminaSemaforo(3000);
        return Locks->FileLocks();
    }

    TCartellaTest FCartella;
    const int FAttesaRiconferma = TLocks::AttesaRiconfermaMs;
    const int FIntervalloMantenimento = TLocks::IntervalloMantenimentoMs;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestLocks);

TEST_P(TestLocks, KeyHeldByAnotherProcessWaitsShowsHolderAndIsTakenOnTheFirstTryAfterRelease) {
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start key RSSMRA80A01H501U Porting in corso...")), lrPreso);

    int tentativiDopoRilascio = 0;
    QString didascalia, nota;
    QStringList righe;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        t.EseguiTentativo();
        EXPECT_FALSE(t.Esito());
        EXPECT_EQ(t.Count(), 1);
        didascalia = t.Didascalia;
        righe = t.Righe();
        nota = t.Nota;
        EXPECT_EQ(a->Comando(QStringLiteral("end key RSSMRA80A01H501U")), 1);
        while (!t.Ottenuto() && tentativiDopoRilascio < 5) {
            t.EseguiTentativo();
            ++tentativiDopoRilascio;
        }
    });

    EXPECT_TRUE(StartLock(QStringLiteral("rssmra80a01h501u"), ltKey, QStringLiteral("Apertura"), true));
    EXPECT_EQ(tentativiDopoRilascio, 1);
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
    EXPECT_EQ(didascalia, QStringLiteral("  Identificativo (RSSMRA80A01H501U) già in uso da:"));
    EXPECT_EQ(righe, (QStringList{QStringLiteral("Dettaglio=Porting in corso..."),
                                  QStringLiteral("Nome utente=utenteA"), QStringLiteral("Computer=pcA"),
                                  QStringLiteral("Applicazione=Persone Fisiche - 2025"),
                                  QStringLiteral("Anno=2025")}));
    // The holder is a program running on this machine: the window says what frees it.
    EXPECT_EQ(nota, QStringLiteral("Il lock è di un programma aperto su questo computer: chiuderlo lo libera."));
    const TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_RSSMRA80A01H501U"), QStringLiteral("NomeUtente")),
              Io.Utente);
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_RSSMRA80A01H501U"), QStringLiteral("Info")),
              QStringLiteral("Apertura"));
}

// The lock wait says what frees a taxpayer's key by where its holder works: another program of this
// workstation, or of this computer, is closed; another computer's program is told apart, where the
// server keeps its sessions (PostgreSQL), as one still working with the server from one that is no
// longer connected to it (ended as a crash ends it); where it cannot be told (SQLite, a store on this
// machine) the wait says what may have happened.
TEST_P(TestLocks, TheLockWaitSaysWhereTheHolderWorksAsTheServerKnowsIt) {
    const QString questaPostazione =
        QStringLiteral("Il lock è di un altro programma aperto su questa postazione: chiuderlo lo libera.");
    const QString questoComputer =
        QStringLiteral("Il lock è di un programma aperto su questo computer: chiuderlo lo libera.");
    const QString forse =
        QStringLiteral("Il lock può essere di una postazione in cui il programma si è fermato senza "
                       "chiudersi: avviare di nuovo il programma su quella postazione lo libera.");
    const QString alLavoro =
        QStringLiteral("Il lock è di un programma al lavoro su un'altra postazione, collegato al "
                       "server: si libera quando quel programma finisce l'operazione o viene "
                       "chiuso.");
    const QString scollegato =
        QStringLiteral("Il lock è di un programma che non è più collegato al server: si è "
                       "fermato senza chiudersi o ha perso la connessione. Avviare di nuovo il "
                       "programma su quella postazione lo libera.");
    const struct {
        const char* Caso;
        TIdentita Chi;
        QStringList Opzioni;
        bool Ucciso;
        QString SuPostgreSQL, SuSQLite;
    } casi[] = {
        {"un altro programma di questa postazione", Io, {}, false, questaPostazione, questaPostazione},
        {"un programma di un altro utente di questo computer",
         Peer,
         {},
         false,
         questoComputer,
         questoComputer},
        {"un programma al lavoro su un altro computer", Peer, AltraMacchina, false, alLavoro, forse},
        {"un programma di un altro computer fermato senza chiudersi", Peer, AltraMacchina, true, scollegato,
         forse},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        auto titolare = AvviaPeer(c.Chi, c.Opzioni);
        ASSERT_EQ(titolare->Comando(QStringLiteral("start share K1 Modifica")), lrPreso);
        if (c.Ucciso)
            titolare->Uccidi();
        const QString attesa = IsPostgreSQL() ? c.SuPostgreSQL : c.SuSQLite;
        QString nota;
        RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
            // The server ends a session whose program is gone as soon as it sees its end.
            for (QDeadlineTimer limite(20000); !limite.hasExpired(); QThread::msleep(50)) {
                t.EseguiTentativo();
                nota = t.Nota;
                if (nota == attesa)
                    break;
            }
            EXPECT_FALSE(t.Esito());
        });
        EXPECT_FALSE(StartLock(QStringLiteral("K1"), ltShareKey, QStringLiteral("Stato quadri"), true));
        EXPECT_EQ(nota, attesa) << titolare->Messaggi();
        titolare.reset();
        // What the holder left goes, as that workstation's next start clears it.
        AvviaPeer(c.Chi, c.Opzioni);
    }
}

TEST_P(TestLocks, KilledProcessFreesSemaphoreAndFileAtOnceAndItsEntriesGoWhenItsWorkstationStartsAgain) {
    // A workstation of another machine: whether its process still runs cannot be told from here.
    auto a = AvviaPeer(Peer, AltraMacchina);
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 Modifica")), lrPreso);
    ASSERT_EQ(a->Comando(QStringLiteral("start tbl TABELLA_A Ristrutturazione tabella")), lrPreso);
    ASSERT_EQ(a->Comando(QStringLiteral("sem")), 1);
    ASSERT_EQ(a->Comando(QStringLiteral("file")), 1);
    EXPECT_FALSE(CreaFileSemaforo());
    EXPECT_FALSE(Locks->CreaSemaforo(0));

    a->Uccidi();
    EXPECT_TRUE(CreaFileSemaforo());
    ChiudiFileSemaforo();
    EXPECT_TRUE(Locks->CreaSemaforo(1000));
    EXPECT_TRUE(Locks->EliminaSemaforo(3000));

    // Until A's workstation comes back its entries stand: nobody else may clear them, nor does
    // this workstation's own restart.
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrOccupato);
    DoneLocks();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrOccupato);
    auto ancoraA = AvviaPeer(Peer, AltraMacchina);
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrPreso);
    EXPECT_EQ(Locks->StartLockTabella(QStringLiteral("TABELLA_A"), {}, 1000), lrPreso);
}

TEST_P(TestLocks, FullLockIsRefusedWhileAnyLockExistsAndRefusesEveryOtherLock) {
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 x")), lrPreso);
    EXPECT_EQ(Locks->StartLockFull(QStringLiteral("Ripristino"), 1000), lrAltriLock);
    ASSERT_EQ(a->Comando(QStringLiteral("end key K1")), 1);

    ASSERT_EQ(Locks->StartLockFull(QStringLiteral("Ripristino"), 1000), lrPreso);
    EXPECT_EQ(a->Comando(QStringLiteral("start key K2 x")), lrFullOccupato);
    EXPECT_EQ(a->Comando(QStringLiteral("start share K2 x")), lrFullOccupato);
    EXPECT_EQ(a->Comando(QStringLiteral("start tbl T x")), lrFullOccupato);
    EXPECT_EQ(a->Comando(QStringLiteral("start full - x")), lrFullOccupato);
    // The holder of the full lock still works.
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K3"), {}, 1000), lrPreso);
    EXPECT_TRUE(Locks->EndLockFull(1000));
    EXPECT_EQ(a->Comando(QStringLiteral("start key K2 x")), lrPreso);
}

TEST_P(TestLocks, ExclusiveUseStartedWithThisProgramsOwnTaxpayerSelectedDoesNotWaitAndSelectsItAgainAfter) {
    const QString chiave = QStringLiteral("RSSMRA80A01H501U");
    ASSERT_TRUE(StartLock(chiave, ltShareKey, QStringLiteral("Stato quadri"), false));
    ASSERT_TRUE(StartLock(QStringLiteral("TAB_MIA"), ltTabella, QStringLiteral("Aggiornamento record"), false));
    const quint64 presa = PresaLockChiave(chiave);
    auto a = AvviaPeer();

    // No wait is answered here: one shown would fail the case.
    ASSERT_TRUE(StartLock({}, ltFull, QStringLiteral("Porting in corso..."), true));
    EXPECT_EQ(ListaAttuale().ReadSections(), QStringList{QStringLiteral("FULL_LOCK")});
    EXPECT_EQ(a->Comando(QStringLiteral("start share RSSMRA80A01H501U x")), lrFullOccupato);
    // The return stays this workstation's to write while the exclusive use lasts.
    EXPECT_EQ(TitolareLockChiave(chiave), QString());

    ASSERT_TRUE(EndLock({}, ltFull));
    const TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadSections(), (QStringList{QStringLiteral("KEY_RSSMRA80A01H501U"), QStringLiteral("TBL_TAB_MIA")}));
    EXPECT_TRUE(lista.ReadBool(QStringLiteral("KEY_RSSMRA80A01H501U"), QStringLiteral("Shared")));
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_RSSMRA80A01H501U"), QStringLiteral("Info")), QStringLiteral("Stato quadri"));
    // Held without a break: no other workstation could take it meanwhile.
    EXPECT_EQ(PresaLockChiave(chiave), presa);
    EXPECT_EQ(a->Comando(QStringLiteral("start share RSSMRA80A01H501U x")), lrOccupato);
    EXPECT_TRUE(EndLock(chiave, ltShareKey));
    EXPECT_TRUE(EndLock(QStringLiteral("TAB_MIA"), ltTabella));
    EXPECT_TRUE(ListaAttuale().ReadSections().isEmpty());
}

TEST_P(TestLocks, WaitForTheFullLockNamesThisWorkstationWhenAnotherProgramOfItsUserHoldsTheLock) {
    auto altroProgramma = AvviaPeer({Io.Utente, Io.Computer, QStringLiteral("F24")});
    ASSERT_EQ(altroProgramma->Comando(QStringLiteral("start key K1 Modifica")), lrPreso);
    QStringList righe;
    QString nota;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        t.EseguiTentativo();
        righe = t.Righe();
        nota = t.Nota;
    });
    EXPECT_FALSE(StartLock({}, ltFull, QStringLiteral("Porting in corso..."), true));
    EXPECT_EQ(righe.mid(0, 3), (QStringList{QStringLiteral("Identificativo=K1"), QStringLiteral("Postazione=questa postazione"),
                                           QStringLiteral("Dettaglio=Modifica")}));
    EXPECT_EQ(nota, QStringLiteral("Il lock è di un altro programma aperto su questa postazione: chiuderlo lo libera."));
}

// The same user's program on other data (a data folder of its own on the same server) is a
// workstation of its own: this one's end and start leave its locks standing, so that its
// taxpayer is still refused to this one's writes, and a start still clears what it left once it
// has ended. An entry whose process cannot be told goes at the start as it always did: one that
// names no process (written by an earlier version of the program), and one of a process this
// machine cannot see (as those of its life before a restart).
TEST_P(TestLocks, AnotherRunningProgramOfTheSameUserAndComputerKeepsItsLocksThroughThisOnesEndAndStart) {
    const QString chiave = QStringLiteral("RSSMRA80A01H501U");
    auto versionePrecedente = AvviaPeer(Io, {QStringLiteral("impronta=")});
    ASSERT_EQ(versionePrecedente->Comando(QStringLiteral("start key VECCHIO x")), lrPreso);
    ASSERT_EQ(ListaAttuale().ReadString(QStringLiteral("KEY_VECCHIO"), QStringLiteral("Processo")), QString());
    auto altraVita = AvviaPeer(Io, AltraMacchina);
    ASSERT_EQ(altraVita->Comando(QStringLiteral("start key PRIMA x")), lrPreso);
    auto altro = AvviaPeer(Io);
    ASSERT_EQ(altro->Comando(QStringLiteral("start share ") + chiave + QStringLiteral(" x")), lrPreso);
    ASSERT_TRUE(StartLock(QStringLiteral("MIO"), ltKey, QStringLiteral("Modifica"), false));

    DoneLocks();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    EXPECT_EQ(ListaAttuale().ReadSections(), QStringList{QStringLiteral("KEY_") + chiave});
    // Named as this very workstation's other program.
    EXPECT_EQ(TitolareLockChiave(chiave),
              QStringLiteral("un altro programma aperto su questa postazione (Persone Fisiche - 2025)"));

    altro->Uccidi();
    DoneLocks();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    EXPECT_TRUE(ListaAttuale().ReadSections().isEmpty()) << ListaAttuale().ReadSections().join(u',').toStdString();
}

// A key the same user's other running program took over from this one is that program's: its
// entry carries nothing of this one's (no shared mark), this one's releases of any kind leave it,
// and this one waits for it as for another's until that program lets it go.
TEST_P(TestLocks, AKeyAnotherRunningProgramOfTheSameUserTookOverIsThatProgramsToRelease) {
    const QString chiave = QStringLiteral("RSSMRA80A01H501U");
    const QString sezione = QStringLiteral("KEY_") + chiave;
    ASSERT_TRUE(StartLock(chiave, ltShareKey, QStringLiteral("Stato quadri"), false));
    auto altro = AvviaPeer(Io);
    ASSERT_EQ(altro->Comando(QStringLiteral("start key ") + chiave + QStringLiteral(" Altra finestra")), lrPreso);
    EXPECT_FALSE(ListaAttuale().ValueExists(sezione, QStringLiteral("Shared")));

    for (const TLockType tipo : {ltShareKey, ltKey}) {
        SCOPED_TRACE(int(tipo));
        EXPECT_TRUE(EndLock(chiave, tipo));
        EXPECT_EQ(ListaAttuale().ReadString(sezione, QStringLiteral("Info")), QStringLiteral("Altra finestra"));
    }
    EXPECT_EQ(Locks->StartLockShareKey(chiave, QStringLiteral("Stato quadri"), 1000), lrOccupato);
    ASSERT_EQ(altro->Comando(QStringLiteral("end key ") + chiave), 1);
    EXPECT_EQ(Locks->StartLockShareKey(chiave, QStringLiteral("Stato quadri"), 1000), lrPreso);
}

// The same user's other running program holds its tables and its exclusive use as another
// workstation would: this one waits for them instead of taking them over.
TEST_P(TestLocks, AnotherRunningProgramOfTheSameUserHoldsItsTablesAndItsExclusiveUseAgainstThisOne) {
    auto altro = AvviaPeer(Io);
    ASSERT_EQ(altro->Comando(QStringLiteral("start tbl TABELLA_A Ristrutturazione tabella")), lrPreso);
    EXPECT_EQ(Locks->StartLockTabella(QStringLiteral("TABELLA_A"), {}, 1000), lrOccupato);
    EXPECT_EQ(Locks->StartLockFull({}, 1000), lrAltriLock);
    ASSERT_EQ(altro->Comando(QStringLiteral("end tbl TABELLA_A")), 1);

    ASSERT_EQ(altro->Comando(QStringLiteral("start full - Ripristino")), lrPreso);
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrFullOccupato);
    EXPECT_EQ(Locks->StartLockShareKey(QStringLiteral("K1"), {}, 1000), lrFullOccupato);
    EXPECT_EQ(Locks->StartLockTabella(QStringLiteral("TABELLA_A"), {}, 1000), lrFullOccupato);
    EXPECT_EQ(Locks->StartLockFull({}, 1000), lrFullOccupato);
    EXPECT_EQ(ScambiaLockChiavi({}, {QStringLiteral("K1")}, QStringLiteral("Elaborazione")), QStringList());
    // Its release of the exclusive use is its own: this one's leaves it.
    EXPECT_TRUE(Locks->EndLockFull(1000));
    EXPECT_EQ(ListaAttuale().ReadSections(), QStringList{QStringLiteral("FULL_LOCK")});

    ASSERT_EQ(altro->Comando(QStringLiteral("end full -")), 1);
    EXPECT_EQ(Locks->StartLockTabella(QStringLiteral("TABELLA_A"), {}, 1000), lrPreso);
}

TEST_P(TestLocks, WaitWindowForAndAgainstTheFullLockListsTheBlockingEntries) {
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 Modifica")), lrPreso);
    ASSERT_EQ(a->Comando(QStringLiteral("start tbl T1 Ristrutturazione tabella")), lrPreso);
    const QStringList titolare{QStringLiteral("Nome utente=utenteA"), QStringLiteral("Computer=pcA"),
                               QStringLiteral("Applicazione=Persone Fisiche - 2025"),
                               QStringLiteral("Anno=2025")};
    QString didascalia;
    QStringList righe;
    auto unTentativo = [&](TTentativiLock& t) {
        t.EseguiTentativo();
        didascalia = t.Didascalia;
        righe = t.Righe();
    };

    RisponditoreTest().AccodaAttesa<TTentativiLock>(unTentativo);
    EXPECT_FALSE(StartLock({}, ltFull, QStringLiteral("Ripristino"), true));
    EXPECT_EQ(didascalia, QStringLiteral("  Attendere per la modalità esclusiva (Full Lock)"));
    const QStringList attese =
        QStringList{QStringLiteral("Identificativo=K1"), QStringLiteral("Dettaglio=Modifica")} + titolare +
        QStringList{QStringLiteral("="), QStringLiteral("Tabella=T1"),
                    QStringLiteral("Dettaglio=Ristrutturazione tabella")} +
        titolare + QStringList{QStringLiteral("=")};
    EXPECT_EQ(righe, attese);

    // Against a full lock, the window shows who holds it.
    ASSERT_EQ(a->Comando(QStringLiteral("end key K1")), 1);
    ASSERT_EQ(a->Comando(QStringLiteral("end tbl T1")), 1);
    ASSERT_EQ(a->Comando(QStringLiteral("start full - Ripristino database")), lrPreso);
    RisponditoreTest().AccodaAttesa<TTentativiLock>(unTentativo);
    EXPECT_FALSE(StartLock(QStringLiteral("tbl_x"), ltTabella, {}, true));
    EXPECT_EQ(didascalia, QStringLiteral("  Tabella (TBL_X) già in uso da:"));
    EXPECT_EQ(righe, QStringList{QStringLiteral("Dettaglio=Ripristino database")} += titolare);
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

TEST_P(TestLocks, HolderRulesOfKeysSharedKeysAndTables) {
    const TIdentita altroProgramma{Io.Utente, Io.Computer, QStringLiteral("F24")};
    const TIdentita altroUtente{QStringLiteral("utenteC"), Io.Computer, Io.Sigla};
    const TIdentita altroComputer{Io.Utente, QStringLiteral("pcC"), Io.Sigla};
    struct TCaso {
        const char* Descrizione;
        TLockType Primo;
        TLockType Secondo;
        TIdentita Chi;
        int Atteso;
    };
    const TCaso casi[] = {
        {"a key ignores the model code", ltKey, ltKey, altroProgramma, lrPreso},
        {"a key of another user", ltKey, ltKey, altroUtente, lrOccupato},
        {"a key of the same user on another computer", ltKey, ltKey, altroComputer, lrOccupato},
        {"a table of the same user's other program", ltTabella, ltTabella, altroProgramma, lrOccupato},
        {"a table taken again by its holder", ltTabella, ltTabella, Io, lrPreso},
        {"a shared key taken again by its holder", ltShareKey, ltShareKey, Io, lrOccupato},
        {"a shared key shared with the same user's other program", ltShareKey, ltShareKey, altroProgramma,
         lrPreso},
        {"a shared key of another user", ltShareKey, ltShareKey, altroUtente, lrOccupato},
        {"a shared key over a plain key of the same user's other program", ltKey, ltShareKey, altroProgramma,
         lrPreso},
    };
    auto avvia = [](TLockType Tipo, const QString& Item) {
        return Tipo == ltKey       ? Locks->StartLockKey(Item, {}, 1000)
               : Tipo == ltTabella ? Locks->StartLockTabella(Item, {}, 1000)
                                   : Locks->StartLockShareKey(Item, {}, 1000);
    };
    int n = 0;
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Descrizione);
        const QString item = QStringLiteral("ITEM") + QString::number(++n);
        ImpostaIdentita(Io);
        ASSERT_EQ(avvia(c.Primo, item), lrPreso);
        ImpostaIdentita(c.Chi);
        EXPECT_EQ(avvia(c.Secondo, item), c.Atteso);
    }
    ImpostaIdentita(Io);
}

TEST_P(TestLocks, StartLockNormalisesItemsAndRefusesAnEmptyIdentifier) {
    EXPECT_TRUE(StartLock(QStringLiteral("/dati/archivio/tbl_Dich"), ltTabella, {}, false));
    EXPECT_TRUE(StartLock(QStringLiteral("C:\\Dati\\Vecchia"), ltTabella, {}, false));
    EXPECT_TRUE(StartLock(QStringLiteral("abc"), ltKey, {}, false));
    const TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadSections(), (QStringList{QStringLiteral("TBL_TBL_DICH"),
                                                 QStringLiteral("TBL_VECCHIA"), QStringLiteral("KEY_ABC")}));

    for (TLockType tipo : {ltKey, ltShareKey, ltTabella}) {
        RisponditoreTest().Azzera();
        EXPECT_FALSE(StartLock({}, tipo, {}, true));
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
                  QStringLiteral("Funzione: StartLock\r\nIdentificativo non assegnato!"));
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Intestazione, QStringLiteral("Errore"));
    }
    // The full lock has no identifier; this program's own locks do not keep it from being taken.
    RisponditoreTest().Azzera();
    EXPECT_TRUE(StartLock({}, ltFull, {}, true));
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_TRUE(EndLock({}, ltFull));
}

// An Info (it may come from a file name) or an item with line breaks or brackets cannot forge a
// section of the list, such as a full lock; each lock stays one section, released by its item.
TEST_P(TestLocks, InfoOrItemsCannotForgeASectionOfTheList) {
    const QString Falso = QStringLiteral("x\r\n[FULL_LOCK]\r\nNomeUtente=altro\nComputer=altro");
    const QString ItemFalso = QStringLiteral("a]\r\n[FULL_LOCK");
    EXPECT_TRUE(StartLock(QStringLiteral("abc"), ltKey, Falso, false));
    EXPECT_TRUE(StartLock(ItemFalso, ltKey, {}, false));
    TIniFile lista = ListaAttuale();
    EXPECT_FALSE(lista.SectionExists(QStringLiteral("FULL_LOCK")));
    EXPECT_EQ(lista.ReadSections().size(), 2) << lista.ReadSections().join(u',').toStdString();
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_ABC"), QStringLiteral("Info")),
              QStringLiteral("x  [FULL_LOCK]  NomeUtente=altro Computer=altro"));
    EXPECT_TRUE(EndLock(ItemFalso, ltKey));
    lista = ListaAttuale();
    EXPECT_EQ(lista.ReadSections(), QStringList{QStringLiteral("KEY_ABC")});
}

TEST_P(TestLocks, ReleasingALockHeldByAnotherWorkstationLeavesItInPlace) {
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start tbl TABELLA_X Ristrutturazione tabella")), lrPreso);
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 x")), lrPreso);

    // A caller that releases "in every case", after its own start was refused.
    EXPECT_FALSE(StartLockNomeTabella(QStringLiteral("tabella_x"), {}, false));
    EXPECT_TRUE(EndLockNomeTabella(QStringLiteral("tabella_x")));
    EXPECT_TRUE(EndLock(QStringLiteral("k1"), ltKey));
    EXPECT_TRUE(EndLock(QStringLiteral("k1"), ltShareKey));

    const TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadString(QStringLiteral("TBL_TABELLA_X"), QStringLiteral("NomeUtente")), Peer.Utente);
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_K1"), QStringLiteral("NomeUtente")), Peer.Utente);
    EXPECT_EQ(Locks->StartLockTabella(QStringLiteral("TABELLA_X"), {}, 1000), lrOccupato);
}

TEST_P(TestLocks, AListTooLongForItsColumnFailsOnlyThatOperation) {
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start key ALTRUI x")), lrPreso);
    const QString info(300, QLatin1Char('i'));
    int presi = 0;
    int ultimo = lrPreso;
    while (ultimo == lrPreso && presi < 40) {
        ultimo = Locks->StartLockKey(QStringLiteral("K") + QString::number(presi), info, 1000);
        if (ultimo == lrPreso)
            ++presi;
    }
    EXPECT_EQ(ultimo, lrSemaforo);
    EXPECT_GT(presi, 5);
    // The failure is reported, once.
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("EccezioneForm")});

    const TIniFile lista = ListaAttuale();
    EXPECT_EQ(int(lista.Sezioni().size()), presi + 1);
    EXPECT_FALSE(lista.SectionExists(QStringLiteral("K") + QString::number(presi)));
    EXPECT_EQ(a->Comando(QStringLiteral("start key ALTRUI x")), lrPreso);
    EXPECT_EQ(a->Comando(QStringLiteral("start key K0 x")), lrOccupato);
    // Once there is room again, the operation succeeds.
    ASSERT_TRUE(Locks->EndLockKey(QStringLiteral("K0"), 1000));
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K") + QString::number(presi), {}, 1000), lrPreso);
}

TEST_P(TestLocks, ALockTakenInsideTheSessionsTransactionIsSeenAtOnceAndOutlivesItsRollback) {
    auto a = AvviaPeer();
    UniDB->Connessione()->StartTransaction();
    EXPECT_TRUE(StartLock(QStringLiteral("T1"), ltKey, {}, false));
    EXPECT_EQ(a->Comando(QStringLiteral("start key T1 x")), lrOccupato);
    UniDB->Connessione()->Rollback();
    EXPECT_EQ(a->Comando(QStringLiteral("start key T1 x")), lrOccupato);
}

// A start that meets the lock store held whole by another connection for a moment (its log being
// recovered, a store of an earlier version switched to the write-ahead log) waits for it instead
// of stopping; once open, a semaphore held by another workstation is still refused at once.
TEST_P(TestLocks, AStoreHeldWholeForAMomentIsWaitedForAtStartWhileAHeldSemaphoreIsRefusedAtOnce) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "solo il file di SQLite può essere tenuto intero da un'altra connessione";
    DoneLocks();
    const QString Store = QDir(Parametri().Server).filePath(QStringLiteral("tempdb.db"));
    std::promise<void> Preso;
    std::thread Altro([&] {
        {
            QSqlDatabase Db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("trattiene"));
            Db.setDatabaseName(Store);
            QSqlQuery q(Db);
            // In exclusive locking mode the write-ahead log is kept without its shared index:
            // nobody else may even read the file until the connection closes.
            const bool Tenuto = Db.open() && q.exec(QStringLiteral("pragma locking_mode=exclusive")) &&
                                q.exec(QStringLiteral("begin exclusive"));
            EXPECT_TRUE(Tenuto) << q.lastError().text().toStdString();
            Preso.set_value();
            QThread::msleep(400);
            q.exec(QStringLiteral("commit"));
            q.finish();
            Db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("trattiene"));
    });
    Preso.get_future().wait();
    QElapsedTimer Tempo;
    Tempo.start();
    const bool Avviati = InitLocks(NomeDatabase());
    const qint64 Attesa = Tempo.elapsed();
    Altro.join();
    EXPECT_TRUE(Avviati);
    EXPECT_GE(Attesa, 300);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'|').toStdString();

    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("sem")), 1);
    Tempo.restart();
    EXPECT_FALSE(Locks->CreaSemaforo(0));
    EXPECT_LT(Tempo.elapsed(), 1000);
}

// Workstations starting together keep the semaphore, each for a moment, and on a busy server
// longer than a start's first attempt waits: the start waits for it as a release does, and goes on
// once it is free. It never gives up in silence.
TEST_P(TestLocks, AStartWaitsForTheSemaphoreOtherWorkstationsKeepAndThenGoesOn) {
    DoneLocks();
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("sem")), 1);
    RisponditoreTest().AccodaAttesa<TTentativiUnlock>([&](TTentativiUnlock& t) {
        t.EseguiTentativo();
        EXPECT_FALSE(t.Esito());
        a->Uccidi();
        // The server notices the end of the holder's connection within moments.
        for (int i = 0; i < 250 && !t.Esito(); ++i) {
            QThread::msleep(20);
            t.EseguiTentativo();
        }
        EXPECT_TRUE(t.Ottenuto());
    });
    EXPECT_TRUE(InitLocks(NomeDatabase())) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1)
        << RisponditoreTest().FinestreMostrate().join(u' ').toStdString();
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrPreso);
}

TEST_P(TestLocks, SemaphoreHeldElsewhereShowsTheWaitAndTheUnlockWindowRetriesTheRelease) {
    auto a = AvviaPeer();
    ASSERT_TRUE(StartLock(QStringLiteral("K1"), ltKey, {}, false));
    ASSERT_EQ(a->Comando(QStringLiteral("sem")), 1);

    // Taking: the window says it waits for the semaphore.
    QStringList righe;
    QString didascalia;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        t.EseguiTentativo();
        didascalia = t.Didascalia;
        righe = t.Righe();
    });
    EXPECT_FALSE(StartLock(QStringLiteral("K2"), ltKey, {}, true));
    EXPECT_EQ(didascalia, QStringLiteral("  Attesa sincronizzazione semaforo"));
    EXPECT_EQ(righe, QStringList{QStringLiteral("Nome tabella=##sem_") + NomeDatabase()});

    // Releasing: the unlock window retries until the semaphore is free again.
    QString dettaglio;
    RisponditoreTest().AccodaAttesa<TTentativiUnlock>([&](TTentativiUnlock& t) {
        dettaglio = t.Dettaglio;
        t.EseguiTentativo();
        EXPECT_FALSE(t.Complete);
        a->Uccidi();
        // The server notices the end of the holder's connection within moments.
        for (int i = 0; i < 100 && !t.Complete; ++i) {
            QThread::msleep(20);
            t.EseguiTentativo();
        }
        EXPECT_TRUE(t.Ottenuto());
    });
    EXPECT_TRUE(EndLock(QStringLiteral("k1"), ltKey));
    EXPECT_EQ(dettaglio.remove(QLatin1Char('\r')),
              QStringLiteral("Identificativo: K1\n Attesa sincronizzazione semaforo: ##sem_") +
                  NomeDatabase() + QStringLiteral("\n Attesa lettura tabella: locks_") + NomeDatabase());
    EXPECT_FALSE(ListaAttuale().SectionExists(QStringLiteral("KEY_K1")));
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

TEST_P(TestLocks, ALockConnectionEndedByTheServerIsOpenedAgain) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "solo un server può chiudere la connessione";
    const qint64 pid = PidConnessioneStore();
    ASSERT_NE(pid, 0);
    // A lock taken and given back first: the statements the connection prepared end with it.
    ASSERT_EQ(Locks->StartLockKey(QStringLiteral("K0"), {}, 1000), lrPreso);
    ASSERT_TRUE(Locks->EndLockKey(QStringLiteral("K0"), 1000));
    ASSERT_NO_FATAL_FAILURE(TerminaConnessioneStore(pid));
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrPreso);
    EXPECT_TRUE(ListaAttuale().SectionExists(QStringLiteral("KEY_K1")));
}

TEST_P(TestLocks, ALockTableGoneUnderTheSemaphoreIsMadeAgainAndTheNextLockIsTaken) {
    // A lock taken and given back first, so that the store's statements are already in use.
    ASSERT_EQ(Locks->StartLockKey(QStringLiteral("K0"), {}, 1000), lrPreso);
    ASSERT_TRUE(Locks->EndLockKey(QStringLiteral("K0"), 1000));
    {
        QSqlDatabase db = ConnessioneStore();
        ASSERT_TRUE(db.isOpen());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("drop table locks_") + NomeDatabase())) << q.lastError().text().toStdString();
    }
    // The read fails inside the semaphore's transaction, which must stay usable for the repair.
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrSemaforo);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("EccezioneForm")});
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrPreso);
    const TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadSections(), QStringList{QStringLiteral("KEY_K1")});
}

// A list written but refused at the commit: the lock is not taken (never reported as taken), the
// failure is shown, the semaphore is free for the next attempt and the list is as it was.
TEST_P(TestLocks, AListRefusedAtTheCommitLeavesTheLockNotTakenAndTheSemaphoreFree) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "solo un server può rifiutare la conferma di una scrittura riuscita";
    ASSERT_EQ(Locks->StartLockKey(QStringLiteral("K0"), {}, 1000), lrPreso);
    QSqlDatabase db = ConnessioneStore();
    ASSERT_TRUE(db.isOpen());
    const QString Tabella = QStringLiteral("locks_") + NomeDatabase();
    const QString Funzione = QStringLiteral("rifiuta_") + NomeDatabase();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("create function ") + Funzione +
                       QStringLiteral("() returns trigger language plpgsql as $$ begin raise exception "
                                      "'conferma rifiutata'; end $$")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("create constraint trigger rifiuta after update on ") + Tabella +
                       QStringLiteral(" deferrable initially deferred for each row execute function ") + Funzione +
                       QStringLiteral("()")))
        << q.lastError().text().toStdString();
    RisponditoreTest().Azzera();
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrSemaforo);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("EccezioneForm")});
    EXPECT_FALSE(Locks->EndLockKey(QStringLiteral("K0"), 1000));
    ASSERT_TRUE(q.exec(QStringLiteral("drop trigger rifiuta on ") + Tabella));
    ASSERT_TRUE(q.exec(QStringLiteral("drop function ") + Funzione + QStringLiteral("()")));
    EXPECT_EQ(ListaAttuale().ReadSections(), QStringList{QStringLiteral("KEY_K0")});
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrPreso);
    EXPECT_TRUE(Locks->EndLockKey(QStringLiteral("K0"), 1000));
    EXPECT_EQ(ListaAttuale().ReadSections(), QStringList{QStringLiteral("KEY_K1")});
}

TEST_P(TestLocks, InactiveOrMissingLockManagerGrantsTableLocksAndRefusesTheOthers) {
    SetLocksAttivi(false);
    EXPECT_FALSE(StartLock(QStringLiteral("K"), ltKey, {}, false));
    EXPECT_FALSE(EndLock(QStringLiteral("K"), ltKey));
    EXPECT_TRUE(StartLockNomeTabella(QStringLiteral("T"), {}, false));
    EXPECT_TRUE(StartLockTabelle({QStringLiteral("T"), QStringLiteral("U")}, {}, false));
    EXPECT_TRUE(EndLockTabelle({QStringLiteral("T")}));
    SetLocksAttivi(true);
    EXPECT_TRUE(ListaAttuale().Sezioni().empty());

    // The session's table locks go through the lock manager while it is installed.
    TUniTable* t = nullptr;
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table prova (key1 varchar(20))")));
    t = LockTabella(QStringLiteral("prova"), QStringLiteral("Prova"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ListaAttuale().ReadString(QStringLiteral("TBL_PROVA"), QStringLiteral("Info")),
              QStringLiteral("Prova"));
    UnlockTabella(t);
    EXPECT_FALSE(ListaAttuale().SectionExists(QStringLiteral("TBL_PROVA")));

    DoneLocks();
    EXPECT_EQ(Locks, nullptr);
    EXPECT_TRUE(StartLockNomeTabella(QStringLiteral("T"), {}, false));
    EXPECT_FALSE(StartLock(QStringLiteral("K"), ltKey, {}, false));
}

TEST_P(TestLocks, StartLockTabelleStopsAtTheFirstRefusalKeepingThoseTakenBefore) {
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start tbl T2 x")), lrPreso);
    EXPECT_FALSE(
        StartLockTabelle({QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")}, {}, true));
    const TIniFile lista = ListaAttuale();
    EXPECT_TRUE(lista.SectionExists(QStringLiteral("TBL_T1")));
    EXPECT_FALSE(lista.SectionExists(QStringLiteral("TBL_T3")));
    EXPECT_TRUE(StartLockTabelle({}, {}, true));
}

// Two users of one machine on one data folder: the copy of the program of one is killed while it
// holds a taxpayer. The wait of the other takes the taxpayer at once, and a start on that machine
// frees whatever else the dead copy held; a copy that still runs keeps its lock.
TEST_P(TestLocks, ALockOfAProcessOfThisMachineThatEndedIsFreedByTheWaitAndByTheNextStart) {
    // On SQLite the other user works in the same folder; on a server the user does not matter.
    // The peer runs as that user wherever it can be put within that user's reach.
    const bool altroUtente =
        !IsPostgreSQL() && CondividiCartellaServer() && !EseguibileLockPeerPerNobody().isEmpty();
    auto a = AvviaPeer(Peer, {}, altroUtente);
    ASSERT_EQ(a->AltroUtente(), altroUtente);
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 Modifica")), lrPreso);
    // While it runs, its lock stands: the wait (given up at once here) names it.
    QString didascalia;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        t.EseguiTentativo();
        didascalia = t.Didascalia;
    });
    EXPECT_FALSE(StartLock(QStringLiteral("K1"), ltKey, {}, true));
    EXPECT_EQ(didascalia, QStringLiteral("  Identificativo (K1) già in uso da:"));

    a->Uccidi();
    RisponditoreTest().Azzera();
    EXPECT_TRUE(StartLock(QStringLiteral("K1"), ltKey, QStringLiteral("Apertura"), true));
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty()) << RisponditoreTest().FinestreMostrate().join(u',').toStdString();
    EXPECT_EQ(ListaAttuale().ReadString(QStringLiteral("KEY_K1"), QStringLiteral("NomeUtente")), Io.Utente);

    // Killed while this workstation was closed: the next start frees what it held.
    DoneLocks();
    auto b = AvviaPeer(Peer, {}, altroUtente);
    ASSERT_EQ(b->Comando(QStringLiteral("start tbl T1 Ristrutturazione tabella")), lrPreso);
    // Its own table lock, set aside by its exclusive use, is freed with it too.
    ASSERT_EQ(b->Comando(QStringLiteral("start full - x")), lrPreso);
    b->Uccidi();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    EXPECT_TRUE(ListaAttuale().Sezioni().empty()) << ListaAttuale().ReadSections().join(u',').toStdString();
}

// Only a process known to have ended loses its entries: one whose id another process has now,
// that started at another time, yes; a running one never, whatever its names.
TEST_P(TestLocks, AnEntryIsFreedOnlyWhenItsProcessIsKnownToHaveEnded) {
    const QString questo = ImprontaProcesso();
    ASSERT_FALSE(questo.isEmpty());
    const QString pid = questo.section(u'.', 0, 0);
    const quint64 avvio = questo.section(u'.', 1).section(u'@', 0, 0).toULongLong();
    const QString macchina = questo.section(u'@', 1);
    struct TCaso {
        const char* Descrizione;
        QString Impronta;
        int Atteso;
    };
    const TCaso casi[] = {
        {"its id is now this running process's, which started after it",
         pid + u'.' + QString::number(avvio - 1) + u'@' + macchina, lrPreso},
        {"its id and start are this running process's", questo, lrOccupato},
    };
    int n = 0;
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Descrizione);
        const QString item = QStringLiteral("K") + QString::number(++n);
        auto p = AvviaPeer(Peer, {QStringLiteral("impronta=") + c.Impronta});
        ASSERT_EQ(p->Comando(QStringLiteral("start key ") + item + QStringLiteral(" x")), lrPreso);
        EXPECT_EQ(Locks->StartLockKey(item, {}, 1000), c.Atteso);
    }
}

// A write the lock store refuses (a full disk under the data folder, a store that takes only
// reads) is said with its cause, never as another workstation's lock. Nothing is lost: the wait
// outlasts the refusal, the lock is taken once the store writes again, the other entries stay.
TEST_P(TestLocks, AWriteTheStoreRefusesIsSaidWithItsCauseAndTheLockIsTakenOnceItWritesAgain) {
    std::unique_ptr<TDiscoPieno> disco;
    // The test's own session, while another one works on the small disk.
    TUniDB* sessioneProva = nullptr;
    const auto ritorno = qScopeGuard([&] {
        if (!sessioneProva)
            return;
        DoneLocks();
        FreeConnessioneSQLServer(UniDB);
        UniDB = sessioneProva;
        InitLocks(NomeDatabase());
    });
    std::function<void()> guasta, ripara;
    QString causa;
    if (IsPostgreSQL()) {
        // Only this workstation's connection to the store takes reads alone.
        const auto leggeSoltanto = [](bool Si) {
            QSqlQuery q(ConnessioneStore());
            EXPECT_TRUE(q.exec(QStringLiteral("set default_transaction_read_only = ") +
                               (Si ? QStringLiteral("on") : QStringLiteral("off"))))
                << q.lastError().text().toStdString();
        };
        guasta = [=] { leggeSoltanto(true); };
        ripara = [=] { leggeSoltanto(false); };
        causa = QStringLiteral("il database accetta solo letture (sola lettura)");
    } else {
        // The whole data folder on a small disk of its own, with room until the test fills it.
        DoneLocks();
        sessioneProva = std::exchange(UniDB, nullptr);
        ASSERT_NO_FATAL_FAILURE(SessioneSuDiscoPiccolo(disco));
        if (!disco->Pronto())
            GTEST_SKIP() << disco->Motivo().toStdString();
        guasta = [&] {
            disco->Riempi();
            ASSERT_TRUE(disco->Pronto()) << disco->Motivo().toStdString();
        };
        ripara = [&] { disco->Libera(); };
        causa = QStringLiteral("il disco è pieno");
    }
    const QString posizione = QStringLiteral("Archivio dei lock=") +
                              PosizioneArchivio(UniDB->Connessione()->Server());
    const QString didascalia = QStringLiteral("  L'archivio dei lock non può essere scritto: ") + causa;
    ASSERT_TRUE(StartLock(QStringLiteral("K0"), ltKey, QStringLiteral("Stato quadri"), false));
    ASSERT_NO_FATAL_FAILURE(guasta());

    // Taking: the wait says the cause from the start, and goes on until the store writes.
    QString primaDidascalia, nota, dettagli;
    QStringList righe;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        primaDidascalia = t.Didascalia;
        t.EseguiTentativo();
        EXPECT_FALSE(t.Esito());
        EXPECT_EQ(t.Didascalia, didascalia);
        righe = t.Righe();
        nota = t.Nota;
        dettagli = t.Dettagli;
        ripara();
        t.EseguiTentativo();
        EXPECT_TRUE(t.Ottenuto());
    });
    EXPECT_TRUE(StartLock(QStringLiteral("K1"), ltKey, QStringLiteral("Salvataggio"), true));
    EXPECT_EQ(primaDidascalia, didascalia);
    EXPECT_EQ(righe, QStringList{posizione});
    EXPECT_EQ(nota, QStringLiteral("Non è il lock di un'altra postazione: l'archivio dei lock delle postazioni "
                                   "rifiuta la scrittura. L'attesa continua finché la scrittura riesce, oppure "
                                   "finché si interrompe l'operazione."));
    // The engine's own words only under the details.
    EXPECT_FALSE(dettagli.isEmpty());
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("LockForm")});
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadSections(), (QStringList{QStringLiteral("KEY_K0"), QStringLiteral("KEY_K1")}));
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_K0"), QStringLiteral("Info")), QStringLiteral("Stato quadri"));

    // Giving back: the same in the release's wait.
    ASSERT_NO_FATAL_FAILURE(guasta());
    QString intestazione, dettaglio;
    RisponditoreTest().AccodaAttesa<TTentativiUnlock>([&](TTentativiUnlock& t) {
        intestazione = t.Didascalia;
        dettaglio = t.Dettaglio;
        ripara();
        t.EseguiTentativo();
        EXPECT_TRUE(t.Ottenuto());
    });
    EXPECT_TRUE(EndLock(QStringLiteral("K0"), ltKey));
    EXPECT_EQ(intestazione, didascalia);
    EXPECT_TRUE(dettaglio.startsWith(QStringLiteral("Identificativo: K0\r\n") + QString(posizione).replace(u'=', QStringLiteral(": "))))
        << dettaglio.toStdString();
    EXPECT_FALSE(dettaglio.contains(QStringLiteral("semaforo"))) << dettaglio.toStdString();
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(ListaAttuale().ReadSections(), QStringList{QStringLiteral("KEY_K1")});
}

// The program closes on a data folder whose disk is full (on PostgreSQL, a lock store that takes only
// reads): one message in Italian says what the closing could not do and why. The session's presence
// that stays in the database is not told again when the closing's message already gave that cause,
// and is told once, in the user's words, when nothing else was; the exception log, on the same full
// disk, is never a box of its own.
TEST_P(TestLocks, UnaChiusuraSulDiscoPienoDiceUnSoloMessaggioInItaliano) {
    const struct {
        const char* Nome;
        bool LockTenuto;
        const char* Atteso; // the message's first words
    } casi[] = {
        {"con un lock tenuto", true, "Alla chiusura non è stato possibile rilasciare i lock di questa postazione"},
        {"senza lock", false, "Alla chiusura non è stato possibile togliere questa postazione dall'elenco"},
    };
    const QString logPrima = PrgConf.NomeFileLogEccezioni;
    const auto log = qScopeGuard([&] { PrgConf.NomeFileLogEccezioni = logPrima; });
    const auto ritorno = SessioneAParte();
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        if (IsPostgreSQL() && !c.LockTenuto)
            continue; // PostgreSQL keeps no presence of its own: the server knows its sessions
        std::unique_ptr<TDiscoPieno> disco;
        TDBParams parametri = Parametri();
        if (!IsPostgreSQL()) {
            const QString cartella = QDir(Parametri().Server).filePath(QStringLiteral("disco"));
            disco = std::make_unique<TDiscoPieno>(cartella, 4 * 1024 * 1024);
            if (!disco->Pronto())
                GTEST_SKIP() << disco->Motivo().toStdString();
            disco->Libera();
            parametri.Server = cartella;
            PrgConf.NomeFileLogEccezioni = QDir(cartella).filePath(QStringLiteral("ErrorLog.txt"));
        }
        UniDB = CreaConnessioneSQLServer(parametri);
        ASSERT_NE(UniDB, nullptr);
        if (!IsPostgreSQL()) {
            ASSERT_TRUE(CreaDatabase(NomeDatabase()));
        }
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
        ASSERT_TRUE(InitLocks(NomeDatabase()));
        if (c.LockTenuto) {
            ASSERT_TRUE(StartLock(QStringLiteral("K0"), ltKey, QStringLiteral("Stato quadri"), false));
        }
        if (disco) {
            disco->Riempi();
            ASSERT_TRUE(disco->Pronto()) << disco->Motivo().toStdString();
        } else {
            QSqlQuery q(ConnessioneStore());
            ASSERT_TRUE(q.exec(QStringLiteral("set default_transaction_read_only = on")));
        }
        RisponditoreTest().Azzera();
        testing::internal::CaptureStderr();
        UniDB->IniziaChiusura();
        DoneLocks();
        FreeConnessioneSQLServer(UniDB);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(TestiDialoghi().size(), 1) << TestiDialoghi().join(u'\n').toStdString();
        const QString testo = TestiDialoghi()[0];
        EXPECT_TRUE(testo.startsWith(QString::fromUtf8(c.Atteso))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(IsPostgreSQL() ? QStringLiteral("il database accetta solo letture")
                                                  : QStringLiteral("il disco è pieno")))
            << testo.toStdString();
        for (const char* interno : {"Doppia eccezione", "RimuoviPresenza", "DettaglioEccezione"})
            EXPECT_FALSE(testo.contains(QLatin1String(interno))) << testo.toStdString();
        if (disco)
            disco->Libera();
    }
}

// A start on a data folder whose disk is full (the store made at an earlier start): the message
// that stops it says that the disk is full, and which folder, not only the engine's words, which
// stay in its details.
TEST_P(TestLocks, UnAvvioSulDiscoPienoDiceCheIlDiscoEPieno) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "the store's files are the server's, on a disk of its own";
    const auto ritorno = SessioneAParte();
    std::unique_ptr<TDiscoPieno> disco;
    ASSERT_NO_FATAL_FAILURE(SessioneSuDiscoPiccolo(disco));
    if (!disco->Pronto())
        GTEST_SKIP() << disco->Motivo().toStdString();
    const QString cartella = UniDB->Connessione()->Server();
    DoneLocks();
    disco->Riempi();
    ASSERT_TRUE(disco->Pronto()) << disco->Motivo().toStdString();
    RisponditoreTest().Azzera();
    EXPECT_FALSE(InitLocks(NomeDatabase()));
    disco->Libera();
    ASSERT_EQ(TestiDialoghi().size(), 1) << TestiDialoghi().join(u'\n').toStdString();
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
    const QStringList righe = d.Testo.split(QStringLiteral("\r\n"));
    EXPECT_EQ(righe.value(0), QStringLiteral("L'archivio dei lock delle postazioni non può essere aperto o scritto:"));
    EXPECT_TRUE(righe.contains(QStringLiteral("Motivo: il disco è pieno (cartella ") + QDir::cleanPath(cartella) +
                               u')'))
        << d.Testo.toStdString();
    for (const char* inglese : {"disk", "full", "Doppia eccezione"})
        EXPECT_FALSE(d.Testo.contains(QLatin1String(inglese), Qt::CaseInsensitive)) << d.Testo.toStdString();
    EXPECT_FALSE(d.Dettagli.isEmpty());
}

// The SQLite store lives as long as the machine's boot: a start in the same boot keeps the list
// (a running workstation's lock stands), a start in another boot finds it empty, since that boot
// began after every process that wrote it had ended.
TEST_P(TestLocks, TheSQLiteStoreKeepsItsListWithinABootAndEmptiesItInTheNext) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "l'archivio di PostgreSQL vive quanto il server: lo prova il riavvio del server";
    TAvvioFisso avvio(QStringLiteral("avvio-1"));
    DoneLocks();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    auto a = AvviaPeer(Peer, {QStringLiteral("avvio=avvio-1")});
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 Modifica")), lrPreso);

    DoneLocks();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    EXPECT_EQ(ListaAttuale().ReadSections(), QStringList{QStringLiteral("KEY_K1")});
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrOccupato);

    // The machine starts again: every process of the earlier boot has ended, and nothing of this
    // one can tell what became of them but the store's life.
    a->Uccidi();
    avvio.Cambia(QStringLiteral("avvio-2"));
    DoneLocks();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    EXPECT_TRUE(ListaAttuale().Sezioni().empty()) << ListaAttuale().ReadSections().join(u',').toStdString();
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrPreso);
}

// What a save asks before it writes: this process's own entry holds the key, not any entry of its
// user on its computer. A key the list lost is taken again; one another took stays lost, even
// once given back, until this workstation takes it again.
TEST_P(TestLocks, AWriteNeedsThisProcesssOwnEntryAndALostKeyStaysLostUntilTakenAgain) {
    const QString Chiave = QStringLiteral("RSSMRA80A01H501U");
    const QString Sezione = QStringLiteral("KEY_") + Chiave;
    ASSERT_TRUE(StartLock(Chiave, ltShareKey, QStringLiteral("Stato quadri"), false));
    EXPECT_EQ(TitolareLockChiave(Chiave), QString());
    EXPECT_EQ(TitolareLockChiave(QStringLiteral("MAI_PRESO")), QString());

    // The same program started again on this computer, on other data, leaves this running one's
    // entries as they are.
    auto stesso = AvviaPeer(Io);
    ASSERT_TRUE(ListaAttuale().SectionExists(Sezione));
    EXPECT_EQ(TitolareLockChiave(Chiave.toLower()), QString());
    EXPECT_EQ(ListaAttuale().ReadString(Sezione, QStringLiteral("Shared")), QStringLiteral("1"));

    // A plain key is shared by a user's programs on one computer: the other one takes it over.
    ASSERT_EQ(stesso->Comando(QStringLiteral("start key ") + Chiave + QStringLiteral(" Altra finestra")), lrPreso);
    // Named as this very workstation's, as the lock wait names it.
    const QString Titolare =
        QStringLiteral("un altro programma aperto su questa postazione (Persone Fisiche - 2025)");
    EXPECT_EQ(TitolareLockChiave(Chiave), Titolare);
    EXPECT_EQ(LockChiavePerso(Chiave), Titolare);
    ASSERT_EQ(stesso->Comando(QStringLiteral("end key ") + Chiave), 1);
    EXPECT_EQ(TitolareLockChiave(Chiave), Titolare);
    EXPECT_FALSE(ListaAttuale().SectionExists(Sezione));

    ASSERT_TRUE(StartLock(Chiave, ltShareKey, QStringLiteral("Stato quadri"), false));
    EXPECT_EQ(TitolareLockChiave(Chiave), QString());
    EXPECT_EQ(LockChiavePerso(Chiave), QString());
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
}

// A look at the list leaves nothing open on the store: another program writes it meanwhile, and
// the next lock after that write is taken at the first attempt.
TEST_P(TestLocks, ALookLeavesTheStoreFreeForTheFirstLockAfterAnotherProgramWrote) {
    const QString Chiave = QStringLiteral("RSSMRA80A01H501U");
    ASSERT_TRUE(StartLock(Chiave, ltShareKey, QStringLiteral("Stato quadri"), false));
    ASSERT_EQ(TitolareLockChiave(Chiave), QString());
    ASSERT_EQ(TitolareLockChiave(Chiave), QString());

    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start key K2 Modifica")), lrPreso);
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K3"), {}, 0), lrPreso);
}

// Each start of the session's transaction sends a look at the lock list where the engine can (the
// transaction's first look at a return's holder takes its answer). Transactions that look at
// nothing leave it uncollected: the next lock, look and hold find the connection as if none had
// been sent, and their own answers.
TEST_P(TestLocks, ALookSentAtATransactionsStartAndNeverTakenLeavesTheNextLocksAndLooksRight) {
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 Modifica")), lrPreso);
    const qint64 pid = PidConnessioneStore();
    TUniConnection* c = UniDB->Connessione();
    const auto senzaSguardo = [c](bool Conferma) {
        c->StartTransaction();
        if (Conferma)
            c->Commit();
        else
            c->Rollback();
    };
    senzaSguardo(false);
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K2"), {}, 1000), lrPreso);
    senzaSguardo(true);
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 0), lrOccupato);
    senzaSguardo(false);
    EXPECT_EQ(Locks->TitolareChiave(QStringLiteral("K1")), QStringLiteral("utenteA sul computer pcA (Persone Fisiche - 2025)"));
    senzaSguardo(true);
    EXPECT_EQ(Locks->TitolareChiave(QStringLiteral("K2")), QString());
    senzaSguardo(false);
    EXPECT_TRUE(Locks->EndLockKey(QStringLiteral("K2"), 1000));
    senzaSguardo(true);
    const TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadSections(), QStringList{QStringLiteral("KEY_K1")});
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    // Nothing failed on the way: the connection is the one the store had.
    EXPECT_EQ(PidConnessioneStore(), pid);
    EXPECT_EQ(Locks->ErroreStore(), QString());
}

// A look inside a transaction answers with the list as it stood when that transaction began: a
// key another workstation took after the last transaction's look is seen by the next one, whether
// or not that one's start could send its look (a look sent for an earlier transaction never
// answers for it).
TEST_P(TestLocks, AKeyAnotherWorkstationTookBetweenTwoTransactionsIsSeenByTheSecond) {
    const QString Chiave = QStringLiteral("RSSMRA80A01H501U");
    const QString Titolare = QStringLiteral("utenteA sul computer pcA (Persone Fisiche - 2025)");
    auto a = AvviaPeer();
    TUniConnection* c = UniDB->Connessione();
    for (const bool inviata : {true, false}) {
        SCOPED_TRACE(inviata ? "sguardo inviato all'inizio" : "inizio senza sguardo");
        c->StartTransaction();
        EXPECT_EQ(Locks->TitolareChiave(Chiave), QString());
        c->Commit();
        // A transaction that looks at nothing, then one whose start sends nothing (the lock
        // manager inactive at that moment): only a look sent for it may answer.
        c->StartTransaction();
        c->Rollback();
        ASSERT_EQ(a->Comando(QStringLiteral("start key ") + Chiave + QStringLiteral(" Modifica")), lrPreso);
        Locks->SetActive(inviata);
        c->StartTransaction();
        Locks->SetActive(true);
        EXPECT_EQ(Locks->TitolareChiave(Chiave), Titolare);
        c->Rollback();
        ASSERT_EQ(a->Comando(QStringLiteral("end key ") + Chiave), 1);
    }
}

// The lock connection ended by the server while the look sent at the transaction's start waits
// for its answer: the failed answer says nothing of the holders. The list is read again on a
// connection opened anew, and the key another workstation holds is refused; with the server out of
// reach the look is given up, never taken as "nobody holds it".
TEST_P(TestLocks, ALookWhoseConnectionTheServerEndedIsReadAgainAndNeverAPass) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "solo un server può chiudere la connessione";
    const QString Chiave = QStringLiteral("RSSMRA80A01H501U");
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start key ") + Chiave + QStringLiteral(" Modifica")), lrPreso);
    ASSERT_EQ(TitolareLockChiave(Chiave), QStringLiteral("utenteA sul computer pcA (Persone Fisiche - 2025)"));
    const qint64 pid = PidConnessioneStore();
    ASSERT_NE(pid, 0);
    ASSERT_NO_FATAL_FAILURE(ConListaBloccata([&] {
        UniDB->Connessione()->StartTransaction();
        ASSERT_NO_FATAL_FAILURE(TerminaConnessioneStore(pid));
    }));
    EXPECT_EQ(Locks->TitolareChiave(Chiave), QStringLiteral("utenteA sul computer pcA (Persone Fisiche - 2025)"));
    UniDB->Connessione()->Rollback();
    EXPECT_NE(PidConnessioneStore(), pid);
}

// ---------------------------------------------------------------------------------------------
// An outage and a restart of the server (DatabaseTest::InterrompiServer, RiavviaServer), on a
// server of each test's own.

class TestLocksInterruzione : public TestLocks {
protected:
    bool ServerProprio() const override { return true; }

    void Riordina() override {
        RiprendiServer();
        TestLocks::Riordina();
    }

    // Why the store cannot be reached, as the messages say it.
    QString MotivoInterruzione() const {
        return IsPostgreSQL() ? QStringLiteral("Motivo: Il server non è raggiungibile")
                              : QStringLiteral("Motivo: Il file del database è illeggibile");
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestLocksInterruzione);

const QString Contribuente = QStringLiteral("RSSMRA80A01H501U");

TEST_P(TestLocksInterruzione, UnLockChiestoDuranteLInterruzioneSiPrendeQuandoIlServerTornaETieneQuelliDiPrima) {
    ASSERT_TRUE(StartLock(Contribuente, ltShareKey, QStringLiteral("Stato quadri"), false));
    ASSERT_NO_FATAL_FAILURE(InterrompiServer());

    // "Annulla", or Esc, gives up at once: only "Riprova" asks again.
    for (const int Risposta : {RispostaEsc, RispostaNo}) {
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(Risposta);
        EXPECT_FALSE(StartLockNomeTabella(QStringLiteral("tabella_x"), QStringLiteral("Salvataggio"), false));
        EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << Risposta << TestiDialoghi().join(u'\n').toStdString();
    }
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'\n').toStdString();
    const TRichiestaDialogo domanda = RisponditoreTest().Dialoghi()[0];
    EXPECT_TRUE(domanda.Testo.startsWith(QStringLiteral("Impossibile raggiungere l'archivio dei lock delle postazioni.")))
        << domanda.Testo.toStdString();
    EXPECT_TRUE(domanda.Testo.contains(QStringLiteral("Tabella: TABELLA_X")));
    // The store in the user's words: its file, or the server that keeps it.
    EXPECT_TRUE(domanda.Testo.contains(QStringLiteral("\r\n") + PosizioneArchivio(Parametri().Server) +
                                       QStringLiteral("\r\n")))
        << domanda.Testo.toStdString();
    EXPECT_TRUE(domanda.Testo.contains(MotivoInterruzione())) << domanda.Testo.toStdString();
    EXPECT_EQ(domanda.Pulsanti, (QStringList{QStringLiteral("Riprova"), QStringLiteral("Annulla")}));

    ASSERT_NO_FATAL_FAILURE(RiprendiServer());
    RisponditoreTest().Azzera();
    EXPECT_TRUE(StartLockNomeTabella(QStringLiteral("tabella_x"), QStringLiteral("Salvataggio"), false));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadSections(), (QStringList{QStringLiteral("KEY_") + Contribuente, QStringLiteral("TBL_TABELLA_X")}));
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_") + Contribuente, QStringLiteral("Shared")), QStringLiteral("1"));
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_") + Contribuente, QStringLiteral("Info")), QStringLiteral("Stato quadri"));
    EXPECT_TRUE(EndLockNomeTabella(QStringLiteral("tabella_x")));
    EXPECT_EQ(ListaAttuale().ReadSections(), QStringList{QStringLiteral("KEY_") + Contribuente});
    // Nobody else can take the taxpayer meanwhile.
    auto a = AvviaPeer();
    EXPECT_EQ(a->Comando(QStringLiteral("start share ") + Contribuente + QStringLiteral(" x")), lrOccupato);
}

TEST_P(TestLocksInterruzione, UnLockPresoDaAltriDuranteLInterruzioneDiceQualeEChiLoTiene) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "l'archivio di SQLite tiene ogni voce durante l'interruzione: nessun altro può prenderle";
    ASSERT_TRUE(StartLock(QStringLiteral("K1"), ltKey, QStringLiteral("Modifica"), false));
    ASSERT_TRUE(StartLock(QStringLiteral("K2"), ltKey, QStringLiteral("Modifica"), false));
    // The server restarts; this workstation does not come back in time, and another one takes K1.
    ASSERT_NO_FATAL_FAILURE(RiavviaServer());
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("riconferma 0")), 1);
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 Porting")), lrPreso);

    RisponditoreTest().Azzera();
    EXPECT_TRUE(StartLock(QStringLiteral("K3"), ltKey, {}, false));
    ASSERT_EQ(TestiDialoghi().size(), 1) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(TestiDialoghi()[0].split(QStringLiteral("\r\n")).mid(2),
              QStringList{QStringLiteral("Identificativo: K1, ora in uso da utenteA sul computer pcA (Persone Fisiche - 2025)")});
    const TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_K1"), QStringLiteral("NomeUtente")), Peer.Utente);
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_K2"), QStringLiteral("NomeUtente")), Io.Utente);
    EXPECT_EQ(lista.ReadString(QStringLiteral("KEY_K3"), QStringLiteral("NomeUtente")), Io.Utente);
    // The lost lock is no more this workstation's to give back.
    EXPECT_TRUE(EndLock(QStringLiteral("K1"), ltKey));
    EXPECT_EQ(a->Comando(QStringLiteral("start key K2 x")), lrOccupato);
    EXPECT_EQ(ListaAttuale().ReadString(QStringLiteral("KEY_K1"), QStringLiteral("NomeUtente")), Peer.Utente);
}

// The server stops while the look sent at the start of the session's transaction waits for its
// answer, and the list this process read last does not have the key another workstation took since:
// the look is given up (the check then refuses the write, "Impossibile verificare ..."), or gives the
// list the server sent before it stopped (a stop ends the server's sessions one by one); never the
// list read before, as if nobody held the return, and nothing waits for the server.
TEST_P(TestLocksInterruzione, UnoSguardoInviatoAllInizioDellaTransazioneSenzaServerNonELiberoPassaggio) {
    ASSERT_EQ(TitolareLockChiave(Contribuente), QString());
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start key ") + Contribuente + QStringLiteral(" Modifica")), lrPreso);
    ASSERT_NO_FATAL_FAILURE(ConListaBloccata([&] {
        UniDB->Connessione()->StartTransaction();
        ASSERT_NO_FATAL_FAILURE(InterrompiServer());
    }));
    QElapsedTimer tempo;
    tempo.start();
    const std::optional<QString> titolare = Locks->TitolareChiave(Contribuente);
    EXPECT_LT(tempo.elapsed(), 10000);
    if (titolare) {
        EXPECT_EQ(*titolare, QStringLiteral("utenteA sul computer pcA (Persone Fisiche - 2025)"));
    }
    // The session's connection went with the server: its rollback is not what this looks at.
    try {
        UniDB->Connessione()->Rollback();
    } catch (const EUniError&) {
    }
}

// The wait for another workstation's lock when the lock store stops answering: it says that the
// server cannot be reached and that the wait goes on until it answers, with the engine's own words
// only under the details; once the server answers, the wait goes on to the lock.
TEST_P(TestLocksInterruzione, LAttesaDiUnLockDuranteLInterruzioneDiceCheIlServerNonRispondeEProsegue) {
    auto a = AvviaPeer();
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 Modifica")), lrPreso);
    const QString posizione = QStringLiteral("Archivio dei lock=") +
                              PosizioneArchivio(Parametri().Server);
    QString primaDidascalia, didascalia, nota, dettagli;
    QStringList righe;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        primaDidascalia = t.Didascalia;
        ASSERT_NO_FATAL_FAILURE(InterrompiServer());
        t.EseguiTentativo();
        EXPECT_FALSE(t.Esito());
        didascalia = t.Didascalia;
        righe = t.Righe();
        nota = t.Nota;
        dettagli = t.Dettagli;
        ASSERT_NO_FATAL_FAILURE(RiprendiServer());
        EXPECT_EQ(a->Comando(QStringLiteral("end key K1")), 1);
        for (int i = 0; i < 5 && !t.Esito(); ++i)
            t.EseguiTentativo();
        EXPECT_TRUE(t.Ottenuto());
    });
    EXPECT_TRUE(StartLock(QStringLiteral("K1"), ltKey, QStringLiteral("Apertura"), true));
    EXPECT_EQ(primaDidascalia, QStringLiteral("  Identificativo (K1) già in uso da:"));
    EXPECT_EQ(didascalia, QStringLiteral("  Il server non è raggiungibile"));
    ASSERT_EQ(righe.size(), 2) << righe.join(u'|').toStdString();
    EXPECT_EQ(righe[0], posizione);
    EXPECT_TRUE(righe[1].startsWith(QString(MotivoInterruzione()).replace(QStringLiteral(": "), QStringLiteral("="))))
        << righe[1].toStdString();
    EXPECT_EQ(nota, QStringLiteral("L'archivio dei lock delle postazioni non risponde: l'attesa continua finché il "
                                   "server risponde, oppure finché si interrompe l'operazione."));
    EXPECT_FALSE(dettagli.isEmpty());
    EXPECT_FALSE(righe.join(u'\n').contains(dettagli.trimmed())) << dettagli.toStdString();
    EXPECT_EQ(ListaAttuale().ReadString(QStringLiteral("KEY_K1"), QStringLiteral("NomeUtente")), Io.Utente);
}

TEST_P(TestLocksInterruzione, ChiudereDopoUnInterruzioneDiceUnaVoltaQualiLockNonSonoStatiRilasciati) {
    ASSERT_TRUE(StartLock(Contribuente, ltShareKey, QStringLiteral("Stato quadri"), false));
    ASSERT_TRUE(StartLockNomeTabella(QStringLiteral("T1"), {}, false));
    ASSERT_TRUE(StartLockNomeTabella(QStringLiteral("T2"), {}, false));
    ASSERT_NO_FATAL_FAILURE(InterrompiServer());
    CicloMessaggiTerminato = true;
    EXPECT_FALSE(EndLockNomeTabella(QStringLiteral("T1")));
    EXPECT_FALSE(EndLockNomeTabella(QStringLiteral("T2")));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    DoneLocks();
    CicloMessaggiTerminato = false;
    ASSERT_EQ(TestiDialoghi().size(), 1) << TestiDialoghi().join(u'\n').toStdString();
    const QStringList righe = TestiDialoghi()[0].split(QStringLiteral("\r\n"));
    EXPECT_EQ(righe[0], QStringLiteral("Alla chiusura non è stato possibile rilasciare i lock di questa postazione: "
                                       "l'archivio dei lock non è raggiungibile."));
    EXPECT_TRUE(righe[2].startsWith(MotivoInterruzione())) << righe[2].toStdString();
    EXPECT_EQ(righe.mid(4, 3), (QStringList{QStringLiteral("Identificativo condiviso: ") + Contribuente,
                                            QStringLiteral("Tabella: T1"), QStringLiteral("Tabella: T2")}));
    EXPECT_EQ(righe.last(), QStringLiteral("Li libera il prossimo avvio del programma su questa postazione, oppure un "
                                           "riavvio del server."));
}

// The program closes while its server is out of reach: the closing's steps that need the server or
// the lock store ask nothing and report nothing on their own; one message at the end says, in
// Italian, what could not be saved (only that: a read that failed saved nothing), that the server
// cannot be reached and which locks stay, the engine's words only under its details, with nothing
// to press but the button that ends.
TEST_P(TestLocksInterruzione, ChiudereDuranteUnInterruzioneLoDiceInUnSoloMessaggio) {
    ASSERT_TRUE(StartLock(Contribuente, ltShareKey, QStringLiteral("Stato quadri"), false));
    ASSERT_NO_FATAL_FAILURE(InterrompiServer());
    UniDB->IniziaChiusura();
    // The steps of a close: the taxpayer's notes under their table's lock, the taxpayer let go, the
    // settings' table looked for.
    {
        const TSalvataggio appunti(QStringLiteral("Appunti del contribuente ") + Contribuente);
        EXPECT_FALSE(StartLockNomeTabella(QStringLiteral("appunti"), QStringLiteral("Salvataggio appunti"), false));
    }
    EXPECT_FALSE(EndLock(Contribuente, ltShareKey));
    UniDB->EsisteTabella(QStringLiteral("tbl_impostazioni_2025"), false);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
    DoneLocks();
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty())
        << RisponditoreTest().FinestreMostrate().join(u' ').toStdString();
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'\n').toStdString();
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi()[0];
    const QStringList righe = d.Testo.split(QStringLiteral("\r\n"));
    const QStringList attese{
        QStringLiteral("Alla chiusura non è stato possibile salvare:"),
        QStringLiteral("Appunti del contribuente ") + Contribuente, QString(),
        QStringLiteral("Alla chiusura non è stato possibile rilasciare i lock di questa postazione: "
                       "l'archivio dei lock non è raggiungibile."),
        PosizioneArchivio(Parametri().Server)};
    EXPECT_EQ(righe.mid(0, attese.size()), attese) << d.Testo.toStdString();
    EXPECT_TRUE(std::any_of(righe.begin(), righe.end(),
                            [&](const QString& r) { return r.startsWith(MotivoInterruzione()); }))
        << d.Testo.toStdString();
    EXPECT_TRUE(righe.contains(QStringLiteral("Identificativo condiviso: ") + Contribuente)) << d.Testo.toStdString();
    // The engine's words, English, only under the details.
    EXPECT_FALSE(d.Dettagli.isEmpty());
    EXPECT_FALSE(d.Testo.contains(d.Dettagli.section(QStringLiteral("\r\n"), 0, 0))) << d.Testo.toStdString();
    EXPECT_TRUE(d.Pulsanti.isEmpty()) << d.Pulsanti.join(u' ').toStdString();
    EXPECT_TRUE(d.PulsanteOk);
}

// A workstation stopped before the restart does not come back for its entries: on a server whose
// programs outlive it they are its own for the time a running one has to take them back, then they
// go; where the restart ends every program (SQLite, the machine's) they go at once.
TEST_P(TestLocksInterruzione, UnRiavvioDelServerLiberaLeVociDiUnaPostazioneFermataEIlProssimoAvvioNonNeTrova) {
    // A workstation of another machine, whose ended process nothing here can see.
    auto a = AvviaPeer(Peer, AltraMacchina);
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 Modifica")), lrPreso);
    ASSERT_EQ(a->Comando(QStringLiteral("start tbl T1 Ristrutturazione tabella")), lrPreso);
    a->Uccidi();
    ASSERT_EQ(ListaAttuale().ReadSections().size(), 2);
    DoneLocks();
    ASSERT_NO_FATAL_FAILURE(RiavviaServer());
    ASSERT_TRUE(InitLocks(NomeDatabase())) << TestiDialoghi().join(u'\n').toStdString();
    if (IsPostgreSQL()) {
        EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrOccupato);
        TLocks::AttesaRiconfermaMs = 0;
    }
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrPreso);
    EXPECT_EQ(ListaAttuale().ReadSections(), QStringList{QStringLiteral("KEY_K1")});
    // Without another restart, the next start keeps every other workstation's entries.
    auto b = AvviaPeer();
    ASSERT_EQ(b->Comando(QStringLiteral("start key K2 x")), lrPreso);
    DoneLocks();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K2"), {}, 1000), lrOccupato);
}

// The time a gone workstation's entries stay its own after a restart is the wait set, in
// milliseconds, counted from the server's start: a minute by default. With a short wait set here
// they are still there a moment before it and gone once it is over, as the lock manager reads the
// list and as the next lock taken finds it.
TEST_P(TestLocksInterruzione, LeVociDiUnaPostazioneFermataRestanoQuantoLAttesaImpostataDopoUnRiavvio) {
    EXPECT_EQ(FAttesaRiconferma, 60000);
    if (!IsPostgreSQL())
        GTEST_SKIP() << "la vita del server di SQLite è quella della sua macchina: un riavvio ne svuota la lista";
    auto a = AvviaPeer(Peer, AltraMacchina);
    ASSERT_EQ(a->Comando(QStringLiteral("start key K1 Modifica")), lrPreso);
    a->Uccidi();
    DoneLocks();
    ASSERT_NO_FATAL_FAILURE(RiavviaServer());
    ASSERT_TRUE(InitLocks(NomeDatabase())) << TestiDialoghi().join(u'\n').toStdString();
    // How long the server has been up, in milliseconds, by its own clock as the lock manager reads it.
    const auto VitaServer = [&] {
        double secondi = -1;
        NelloStore([&](QSqlQuery& q) {
            ASSERT_TRUE(q.exec(QStringLiteral("select extract(epoch from clock_timestamp() - "
                                              "pg_postmaster_start_time())::float8")) &&
                        q.next())
                << q.lastError().text().toStdString();
            secondi = q.value(0).toDouble();
        });
        return secondi * 1000;
    };
    const auto Presente = [&] { return ListaAttuale().SectionExists(QStringLiteral("KEY_K1")); };
    // The wait ends two seconds from now; a machine so slow that the look came after it looks
    // again with a longer one (the look changes nothing).
    int margine = 2000;
    for (;; margine *= 2) {
        ASSERT_LE(margine, 32000) << "la lista non è stata letta prima della fine dell'attesa";
        TLocks::AttesaRiconfermaMs = int(VitaServer()) + margine;
        const bool prima = Presente();
        if (VitaServer() < TLocks::AttesaRiconfermaMs) {
            EXPECT_TRUE(prima) << "vita del server " << VitaServer() << " ms, attesa " << TLocks::AttesaRiconfermaMs;
            break;
        }
    }
    while (VitaServer() <= TLocks::AttesaRiconfermaMs)
        QThread::msleep(50);
    EXPECT_FALSE(Presente());
    EXPECT_EQ(Locks->StartLockKey(QStringLiteral("K1"), {}, 1000), lrPreso);
    EXPECT_EQ(ListaAttuale().ReadString(QStringLiteral("KEY_K1"), QStringLiteral("NomeUtente")), Io.Utente);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
}

// A workstation still running when the server restarts takes its locks back as soon as the server
// answers, by itself (its timer), whether another workstation came first or not: the other one
// waits for it as before the restart, and this one goes on with no message.
TEST_P(TestLocksInterruzione, UnaPostazioneCheGiraRiprendeISuoiLockDopoUnRiavvioEGliAltriLaAspettano) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "la vita del server di SQLite è quella della sua macchina: un riavvio ferma ogni programma";
    // The timer looks at the connection often, so that the test waits little.
    TLocks::IntervalloMantenimentoMs = 20;
    DoneLocks();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    ASSERT_TRUE(StartLock(Contribuente, ltShareKey, QStringLiteral("Stato quadri"), false));
    // Taken back in the server's present life: the store records that life, and the entry is
    // this workstation's again, no more one of an earlier life.
    const auto Ripresa = [&] {
        return QTest::qWaitFor(
            [&] {
                bool vitaPresente = false;
                NelloStore([&](QSqlQuery& q) {
                    vitaPresente = q.exec(QStringLiteral("select count(*) from avvio_") + NomeDatabase() +
                                          QStringLiteral(" where avvio = extract(epoch from "
                                                         "pg_postmaster_start_time())::text")) &&
                                   q.next() && q.value(0).toInt() == 1;
                });
                const QString lista = ListaNelloStore();
                return vitaPresente && lista.contains(QStringLiteral("[KEY_") + Contribuente + u']') &&
                       !lista.contains(QStringLiteral("Riavvio="));
            },
            30000);
    };
    for (const bool altraPrima : {true, false}) {
        SCOPED_TRACE(altraPrima ? "l'altra postazione arriva prima" : "questa postazione riprende prima");
        ASSERT_NO_FATAL_FAILURE(RiavviaServer());
        std::unique_ptr<TLockPeer> b;
        if (altraPrima) {
            b = AvviaPeer();
            EXPECT_EQ(b->Comando(QStringLiteral("start share ") + Contribuente + QStringLiteral(" x")), lrOccupato);
        }
        EXPECT_TRUE(Ripresa()) << ListaNelloStore().toStdString();
        if (!b)
            b = AvviaPeer();
        // Taken back, the entry is a running workstation's, however short the wait after a restart.
        ASSERT_EQ(b->Comando(QStringLiteral("riconferma 0")), 1);
        EXPECT_EQ(b->Comando(QStringLiteral("start share ") + Contribuente + QStringLiteral(" x")), lrOccupato);
        EXPECT_EQ(TitolareLockChiave(Contribuente), QString());
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    }
}

// A workstation that closes after a restart leaves the list to those still running; a list gone
// under a workstation after a restart (as an earlier version's close dropped it) is made again at
// its next lock, which then goes on, and the locks it held are its own again.
TEST_P(TestLocksInterruzione, ChiudereDopoUnRiavvioLasciaLaListaEUnaListaSparitaSiRifaAlLockSeguente) {
    auto b = AvviaPeer();
    ASSERT_TRUE(StartLock(QStringLiteral("K1"), ltKey, QStringLiteral("Modifica"), false));
    ASSERT_NO_FATAL_FAILURE(RiavviaServer());
    ASSERT_EQ(b->Comando(QStringLiteral("fine")), 1);
    EXPECT_TRUE(ListaNelloStore().contains(QStringLiteral("[KEY_K1]"))) << ListaNelloStore().toStdString();
    EXPECT_TRUE(StartLock(QStringLiteral("K2"), ltKey, {}, false));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    if (!IsPostgreSQL())
        return;

    ASSERT_NO_FATAL_FAILURE(RiavviaServer());
    NelloStore([&](QSqlQuery& q) {
        EXPECT_TRUE(q.exec(QStringLiteral("drop table locks_") + NomeDatabase())) << q.lastError().text().toStdString();
    });
    int tentativi = 0;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        while (!t.Esito() && tentativi < 5) {
            t.EseguiTentativo();
            ++tentativi;
        }
    });
    EXPECT_TRUE(StartLock(QStringLiteral("K3"), ltKey, {}, false));
    EXPECT_LE(tentativi, 1);
    // The failed read is reported once; nothing asks to close the program.
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Chiudere l'applicazione?"))) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_LE(RisponditoreTest().FinestreMostrate().count(QStringLiteral("EccezioneForm")), 1);
    const TIniFile lista = ListaAttuale();
    EXPECT_EQ(lista.ReadSections(), (QStringList{QStringLiteral("KEY_K1"), QStringLiteral("KEY_K2"), QStringLiteral("KEY_K3")}));
    auto c = AvviaPeer();
    EXPECT_EQ(c->Comando(QStringLiteral("start key K1 x")), lrOccupato);
    EXPECT_TRUE(EndLock(QStringLiteral("K3"), ltKey));
}

// ---------------------------------------------------------------------------------------------
// The waits without a database, and their windows

// "Chiudere l'applicazione?" answered "Sì" inside an attempt (a failure of the lock manager) ends
// the wait, its window closes, and the stop reaches the code that waited: the program closes.
TEST(TestTentativiLock, AStopAskedInsideAnAttemptEndsTheWaitAndReachesWhoWaited) {
    int chiamate = 0;
    const auto Tentativo = [&](TTentativiLock&) {
        if (++chiamate == 2)
            TerminaApplicazione(true, QStringLiteral("Chiudere l'applicazione?"));
        return false;
    };
    RisponditoreTest().AccodaAttesa<TTentativiLock>([](TTentativiLock& t) {
        for (int i = 0; i < 4; ++i)
            t.EseguiTentativo();
        EXPECT_EQ(t.Esito(), TTentativi::RisultatoAnnullato);
    });
    EXPECT_THROW(ExecuteLockForm(QStringLiteral("K"), {}, ltKey, 1000, false, Tentativo), EAbort);
    EXPECT_EQ(chiamate, 2);
    EXPECT_TRUE(TerminazioneForzata);
    TerminazioneForzata = false;

    // In its window, on its timer.
    chiamate = 0;
    TTentativiLock attesa(10, false);
    attesa.CallBackLock = Tentativo;
    const std::unique_ptr<QDialog> d = attesa.CreaFinestra();
    QTimer::singleShot(10000, d.get(), [&d] { d->done(TTentativi::RisultatoAbort); }); // never hang
    EXPECT_NE(d->exec(), QDialog::Accepted);
    EXPECT_EQ(chiamate, 2);
    EXPECT_TRUE(attesa.Arresto());
    TerminazioneForzata = false;
}

TEST(TestTentativiLock, AnAttemptThatLetsMessagesRunIsNeverOvertakenByTheNextAndSuccessEndsTheWait) {
    int chiamate = 0;
    TTentativiLock attesa(1000, true);
    attesa.CallBackLock = [&](TTentativiLock& t) {
        ++chiamate;
        t.EseguiTentativo(); // a tick that comes while this attempt lets messages run
        return chiamate == 2;
    };
    attesa.EseguiTentativo();
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(attesa.Count(), 1);
    EXPECT_FALSE(attesa.Esito());
    attesa.EseguiTentativo();
    EXPECT_TRUE(attesa.Ottenuto());
    attesa.EseguiTentativo(); // nothing more once obtained
    EXPECT_EQ(chiamate, 2);
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

TEST(TestTentativiLock, AbortAsksBeforeGivingUp) {
    RisponditoreTest().AccodaAttesa<TTentativiLock>([](TTentativiLock& t) {
        EXPECT_TRUE(t.MostraAbort);
        RisponditoreTest().AccodaRisultato(101); // &No: keep waiting
        EXPECT_FALSE(t.Interrompi(TTentativi::RisultatoAbort));
        RisponditoreTest().AccodaRisultato(100); // &Si
        EXPECT_TRUE(t.Interrompi(TTentativi::RisultatoAbort));
    });
    EXPECT_FALSE(
        ExecuteLockForm(QStringLiteral("K"), {}, ltKey, 1000, true, [](TTentativiLock&) { return false; }));
    const auto& d = RisponditoreTest().Dialoghi();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].Testo, QStringLiteral("Interrompere l'operazione?"));
    EXPECT_EQ(d[0].Pulsanti, (QStringList{QStringLiteral("&Si"), QStringLiteral("&No")}));
    EXPECT_EQ(d[0].PulsantePredefinito, 1);
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

TEST(TestTentativiLock, ClosingWithoutAbortButtonWarnsOfDataLossAndOffersToCloseTheProgram) {
    RisponditoreTest().AccodaAttesa<TTentativiLock>([](TTentativiLock& t) {
        EXPECT_FALSE(t.MostraAbort);
        RisponditoreTest().AccodaRisultato(100); // &Si, go on closing
        RisponditoreTest().AccodaRisultato(101); // "Chiudere l'applicazione?" &No
        EXPECT_TRUE(t.Interrompi(TTentativi::RisultatoAnnullato));
    });
    EXPECT_FALSE(
        ExecuteLockForm(QStringLiteral("K"), {}, ltKey, 1000, false, [](TTentativiLock&) { return false; }));
    const auto& d = RisponditoreTest().Dialoghi();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].Testo, QStringLiteral("L'interruzione di questa operazione può provocare la perdita dei "
                                         "dati.\r\nSi vuole procedere comunque?"));
    EXPECT_EQ(d[0].Intestazione, QStringLiteral("Attenzione"));
    EXPECT_EQ(d[1].Testo, QStringLiteral("Chiudere l'applicazione?"));
    EXPECT_FALSE(TerminazioneForzata);
}

TEST(TestTentativiUnlock, GivingUpIsRefusedUnlessTheUserAcceptsThatTheProgramWillClose) {
    RisponditoreTest().AccodaAttesa<TTentativiUnlock>([](TTentativiUnlock& t) {
        EXPECT_EQ(t.Didascalia, QStringLiteral("  Attendere"));
        EXPECT_EQ(t.Dettaglio, QStringLiteral("riga"));
        EXPECT_FALSE(t.Interrompi(TTentativi::RisultatoAbort)); // the default answer is &No
        RisponditoreTest().AccodaRisultato(100);
        EXPECT_TRUE(t.Interrompi(TTentativi::RisultatoAbort));
    });
    EXPECT_FALSE(ExecuteUnlockForm(
        QStringLiteral("K"), QStringLiteral("Attendere"), QStringLiteral("riga"), 250, true,
        [](TTentativiUnlock&) { return false; }, ltKey));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u);
    EXPECT_TRUE(
        RisponditoreTest().Dialoghi()[0].Testo.startsWith(QStringLiteral("L'applicazione verrà chiusa.")));
}

TEST(TestLockForm, WindowStartsItsTimerOnceShownAndShowsTheWaitAsItGoes) {
    TTentativiLock attesa(1000, true);
    attesa.CallBackLock = [](TTentativiLock& t) {
        t.Didascalia = QStringLiteral("  Identificativo (K) già in uso da:");
        t.PulisciLista();
        t.AggiungiRiga(QStringLiteral("Computer"), QStringLiteral("pcA"));
        t.Nota = QStringLiteral("Avviare di nuovo il programma su pcA lo libera.");
        return false;
    };
    const std::unique_ptr<QDialog> d = attesa.CreaFinestra();
    auto& f = static_cast<TTentativiForm&>(*d);
    EXPECT_EQ(f.objectName(), QStringLiteral("LockForm"));
    f.show();
    EXPECT_FALSE(f.TimerAttivo());
    QApplication::processEvents();
    EXPECT_TRUE(f.TimerAttivo());
    attesa.EseguiTentativo();
    EXPECT_EQ(f.LabelInfo()->text(), QStringLiteral("  Identificativo (K) già in uso da:"));
    EXPECT_EQ(f.LabelCount()->text(), QStringLiteral("Tentativo numero: 1"));
    const auto* lista = f.findChild<QTreeWidget*>();
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->topLevelItemCount(), 1);
    EXPECT_EQ(lista->topLevelItem(0)->text(1), QStringLiteral("pcA"));
    const auto* nota = f.findChild<QLabel*>(QStringLiteral("LabelNota"));
    ASSERT_NE(nota, nullptr);
    EXPECT_TRUE(nota->isVisible());
    EXPECT_EQ(nota->text(), QStringLiteral("Avviare di nuovo il programma su pcA lo libera."));
    // The abort button asks the wait; "&No" keeps the window waiting.
    RisponditoreTest().AccodaRisultato(101);
    f.ButtonAbort()->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.TimerAttivo());
    f.hide();
}

// The engine's own words about what holds up the wait are behind "Dettagli", there only while
// the wait has some.
TEST(TestLockForm, TheEnginesWordsAreShownOnlyWhenAskedFor) {
    TTentativiLock attesa(1000, true);
    attesa.Didascalia = QStringLiteral("  Il server non è raggiungibile");
    attesa.Dettagli = QStringLiteral("connection to server on socket failed");
    attesa.CallBackLock = [](TTentativiLock& t) {
        t.Dettagli.clear();
        return false;
    };
    const std::unique_ptr<QDialog> d = attesa.CreaFinestra();
    d->show();
    auto* pulsante = d->findChild<QPushButton*>(QStringLiteral("ButtonDettagli"));
    auto* memo = d->findChild<QPlainTextEdit*>(QStringLiteral("MemoDettagli"));
    ASSERT_NE(pulsante, nullptr);
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(pulsante->isVisible());
    EXPECT_FALSE(memo->isVisible());
    QTest::mouseClick(pulsante, Qt::LeftButton);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("connection to server on socket failed"));
    QTest::mouseClick(pulsante, Qt::LeftButton);
    EXPECT_FALSE(memo->isVisible());
    // Enter does not open them: the button is nobody's default.
    QTest::keyClick(d.get(), Qt::Key_Return);
    EXPECT_FALSE(memo->isVisible());
    attesa.EseguiTentativo();
    EXPECT_FALSE(pulsante->isVisible());
    d->hide();
}

TEST(TestLockForm, ShownModallyItRetriesOnItsTimerAndClosesWithTheOkResultOnSuccess) {
    int chiamate = 0;
    TTentativiLock attesa(10, true);
    attesa.CallBackLock = [&](TTentativiLock&) { return ++chiamate == 3; };
    const std::unique_ptr<QDialog> d = attesa.CreaFinestra();
    auto& f = static_cast<TTentativiForm&>(*d);
    QTimer::singleShot(10000, &f, [&f] { f.done(TTentativi::RisultatoAbort); }); // never hang
    RisponditoreTest().AccodaRisultato(100); // only if the guard above fired
    EXPECT_EQ(f.exec(), QDialog::Accepted);
    EXPECT_EQ(chiamate, 3);
    EXPECT_EQ(f.LabelCount()->text(), QStringLiteral("Tentativo numero: 3"));
    EXPECT_FALSE(f.TimerAttivo());
}

} // namespace
