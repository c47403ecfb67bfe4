#pragma once

// The fixture of every database suite: each test gets a fresh, empty database and the global
// session UniDB connected to it, once on SQLite (a temporary folder as server) and once on
// PostgreSQL (a uniquely named database on the server named by ZOV_PG_HOST, ZOV_PG_PORT,
// ZOV_PG_USER and, when needed, ZOV_PG_PASSWORD). Without ZOV_PG_HOST the PostgreSQL instances
// are skipped with a message saying so.
//
// Use:
//   class TestMiaSuite : public DatabaseTest {
//       void Prepara() override { ASSERT_TRUE(EseguiSQL("create table ...")); }
//   };
//   TEST_P(TestMiaSuite, Caso) { ... EseguiSQL(...) ... }
//   ZOV_SU_ENTRAMBI_I_MOTORI(TestMiaSuite);
//
// A suite adds its own set-up in Prepara and undoes it in Riordina, never in SetUp and TearDown:
// Prepara runs only on a database that was created and connected, so a skipped engine or a
// failed connection never reaches the suite's code. A fixture derived from another one calls
// ASSERT_NO_FATAL_FAILURE(Base::Prepara()) first and Base::Riordina() last.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "tests/support/ClusterPostgreSQLTest.h"
#include "tests/support/TestSupport.h"

#include <QProcessEnvironment>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// On the session UniDB of the engine Motore: inserts into the table (and, with AncheAggiornamenti,
// updates) fail when the column Campo holds Valore, refused by the table's own trigger as the
// engine refuses a value its checks do not accept.
void RifiutaScritture(TMotoreDB Motore, const QString& Tabella, const QString& Campo, bool AncheAggiornamenti,
                      const QString& Valore);

class DatabaseTest : public testing::TestWithParam<TMotoreDB> {
public:
    // The login of a server without the fixture's database (SQLite: the folder Cartella).
    static TDBParams ParametriServer(TMotoreDB Motore, const QString& Cartella);
    // Whether the environment names a PostgreSQL server for the tests.
    static bool PostgreSQLDisponibile();

protected:
    void SetUp() final;
    void TearDown() final;
    // The suite's own set-up, on the fresh database with UniDB connected to it.
    virtual void Prepara() {}
    // Undoes Prepara; runs whenever Prepara ran, also after it failed half way, before the
    // database is dropped.
    virtual void Riordina() {}

    // A fixture whose tests stop and start their server answers true: its PostgreSQL cases run on
    // a cluster of each test's own (ClusterServer), never on the test server other suites share.
    virtual bool ServerProprio() const { return false; }
    // That cluster; null on SQLite and for the other fixtures.
    TClusterPostgreSQLTest* ClusterServer() const { return FCluster.get(); }
    // An outage of such a server, as the workstations see it: on PostgreSQL the cluster stops, and
    // starts again on the same data; on SQLite, which has no server, the lock store shared by the
    // workstations turns unreadable (garbage over its files, as a failing disk or share gives)
    // and readable again as it was. RiprendiServer does nothing without an outage.
    void InterrompiServer();
    void RiprendiServer();
    // A restart of the server: on SQLite, whose server lives as long as its machine, the store
    // is left as an earlier life of the machine left it.
    void RiavviaServer();

    TMotoreDB Motore() const { return GetParam(); }
    bool IsPostgreSQL() const { return GetParam() == mdPostgreSQL; }
    // The login of the test server ("server" text, user, password) and the test database.
    const TDBParams& Parametri() const { return FParametri; }
    const QString& NomeDatabase() const { return FNomeDatabase; }
    // A further connection to the test database, as another workstation would hold it.
    std::unique_ptr<TUniConnection> NuovaConnessione() const;
    // Runs session text on that connection and fails the test when it does not run.
    static void Esegui(TUniConnection& Connessione, const QString& SQL);
    // Inserts into the table (and, with AncheAggiornamenti, updates) fail when the column Campo
    // holds Valore, as a broken write would (RifiutaScritture on this test's engine).
    void RifiutaInserimenti(const QString& Tabella, const QString& Campo, bool AncheAggiornamenti = false,
                            const QString& Valore = QStringLiteral("FALLISCE")) const;
    // The environment of a test process started as another workstation: it names the test
    // server and database, which the process connects to with ConnettiDatabaseDelPadre.
    QProcessEnvironment AmbienteFiglio() const;

    // Copies of a test's database kept for the rest of the process, one per key and engine, for
    // set-ups that take long to build and always build the same. ConservaCopia keeps the test's
    // database as it stands; RipristinaCopia replaces the test's database with a new copy of the
    // kept one, so each test still gets a database of its own. Both leave UniDB connected to the
    // test's database, and fail the test when a step does not succeed.
    bool CopiaConservata(const QString& Chiave) const;
    bool CopieCondivise() const;
    void ConservaCopia(const QString& Chiave);
    void RipristinaCopia(const QString& Chiave);

    // The start a fixture's Prepara builds first and builds the same at every case (the model
    // stored, tables created), named by a key; empty, the default, for a fixture without one. The
    // first case of a process that builds it keeps its database with ConservaPartenza; every later
    // case of a fixture with the same key gets its database made from that copy in place of an
    // empty one, with no further drop, copy or reconnection, and its Prepara skips what the
    // database already holds. The key must change with whatever changes that start: a fixture
    // whose set-up differs before or within it answers a key of its own, or none.
    virtual QString ChiavePartenza() const { return {}; }
    // Whether this case's database was made from the kept start. Prepara asks before building the
    // start; a case whose database was made from it and whose Prepara never asked fails, since its
    // set-up ran on tables it did not expect.
    bool DatabaseDallaPartenza();
    // Keeps the test's database as the start of ChiavePartenza, unless one is kept already; fails
    // the test when a step does not succeed.
    void ConservaPartenza();

public:
    // The same for a database of the PostgreSQL test server that is not a fixture's (the
    // program's own, made by a whole start): ConservaDatabase keeps a copy of Nome under Chiave,
    // RipristinaDatabase replaces Nome with a new copy of the kept one. No session may be on
    // either database meanwhile; each fails the test when a step does not succeed.
    static void ConservaDatabase(const QString& Chiave, const QString& Nome);
    static void RipristinaDatabase(const QString& Chiave, const QString& Nome);

private:
    void CreaDatabaseDiProva();
    // Starts the cluster of ServerProprio and logs in to it.
    void AvviaClusterProprio();
    // The test's database made by the program's own session (UniDB), as on a new installation;
    // with Modello the same session then makes that database too and connects to it, so that it
    // holds what connecting adds, and the later databases can be copied from it.
    void CreaConLaSessione(const QString& Modello = {});
    // Runs Copia with the session off the test's database (a database in use cannot be copied,
    // nor a file in use replaced), then connects it again.
    void FuoriDalDatabase(const std::function<void()>& Copia);
    QString ChiaveCopia(const QString& Chiave) const;
    // Where the kept start of ChiavePartenza lies (see TServerDiProva::Conservata); empty when the
    // fixture has none or none is kept yet.
    QString CopiaPartenza() const;
    // The test's database as a copy of the file Copia (SQLite), with the session on the server.
    void CopiaFileDatabase(const QString& Copia);

    std::unique_ptr<TCartellaTest> FCartella;
    std::unique_ptr<TClusterPostgreSQLTest> FCluster;
    bool FInterrotto = false;
    // The lock store's files before InterrompiServer, by their ending.
    std::map<QString, QByteArray> FCopieStore;
    bool FPreparato = false;
    bool FDallaPartenza = false;
    bool FPartenzaChiesta = false;
    TDBParams FParametri;
    QString FNomeDatabase;
};

// In a test process started with DatabaseTest::AmbienteFiglio: the global session UniDB,
// connected to the starting test's database; the database's name, empty when it cannot connect.
QString ConnettiDatabaseDelPadre();

// What a child process tells on its standard output as "<Chiave>=<value>" (its first such line).
QString DettoDalFiglio(const QString& Uscita, const QString& Chiave);

// One run of a test case started as another process by FermaAOgniOperazione.
struct TFermataFiglio {
    long Numero = 0;      // the operation it was to stop after
    bool Fermato = false; // stopped there, as a crash would; else it ran to its end
    QString Uscita;       // its standard output
    // The operation it was stopped after, and the last step of a database swap it had reached.
    QString Operazione() const { return DettoDalFiglio(Uscita, QStringLiteral("OPERAZIONE")); }
    QString Passo() const { return DettoDalFiglio(Uscita, QStringLiteral("PASSO")); }
    // The messages it showed, each whole, up to its stop or its end.
    QStringList Dialoghi() const;
    // Whether the server has ended the sessions of its connections, waited for a while: the server
    // notices a dead client's connection a moment after it dies, and meanwhile its transaction
    // still holds what it wrote.
    bool SessioniFinite() const;
};

// Runs the test case Caso of this program as another process that stops dead right after one of
// its operations (a rename, link, unlink or statement, counted from ArmaFermataDelPadre): after its
// first, then, in a new process, after its second, and so on until a run goes to its end. Prima
// readies each run and gives the process's environment; Dopo checks what the run left, as the
// next start finds it. A fatal failure of either ends the runs, and so does a process that
// neither stops nor ends well. SoloScritture: only the operations that leave something a later
// process finds are counted (not a read, nor the start or undoing of a transaction), each stop
// then a state of its own.
void FermaAOgniOperazione(const QString& Caso, const std::function<QProcessEnvironment()>& Prima,
                          const std::function<void(const TFermataFiglio&)>& Dopo, bool SoloScritture = false);
// In a process run by FermaAOgniOperazione: from here on it stops dead right after its operation of
// the number its parent gave, telling there the last step of a database swap it reached, the
// server's sessions of its connections (which end only once it is gone) and the messages it
// showed. False in a process started otherwise.
bool ArmaFermataDelPadre();
// The stop is off again; the messages shown so far are told, as at a stop.
void DisarmaFermata();
// Tells the parent the step reached and the server's sessions of the process's connections.
void DiciPassoRaggiunto(const char* Passo);

std::string NomeMotoreTest(const testing::TestParamInfo<TMotoreDB>& Info);

// A table of the session's database (key1, testo) filled with 200 rows of 300 characters, so that
// it has pages of its own to damage.
void CreaTabellaDaDanneggiare(const QString& Tabella);
// The embedded engine's file of a database damaged as a failing disk leaves it: the first page of
// the table overwritten.
void DanneggiaTabella(const QString& File, const QString& Tabella);
// Another process writes a row (key1 "altro") into the table of the embedded engine's database
// file: a session's pages read before are read from the file again at its next statement.
void ScriveUnAltroProcesso(const QString& File, const QString& Tabella);

// The text of every message shown so far, one per entry.
QStringList TestiDialoghi();
// Whether a message shown so far contains Parte.
bool DialogoMostrato(const QString& Parte);

// Every statement the session sends while it lives.
class TRegistroSQL {
public:
    TRegistroSQL();
    ~TRegistroSQL();
    TRegistroSQL(const TRegistroSQL&) = delete;
    TRegistroSQL& operator=(const TRegistroSQL&) = delete;
    // Statements that change rows.
    QStringList Scritture() const;
    QStringList Testi;
};

// Every row a query gives, as its values' texts joined by '|'; with ConNomi each value reads
// "column=value" and nulls read "<null>". "(illeggibile)" when the query does not run.
QStringList RigheQuery(const QString& SQL, bool ConNomi = false);
// The same for every row of a table in the order given.
QStringList RigheTabella(const QString& Tabella, const QString& Ordine, bool ConNomi = false);
// Everything a test can read of the session's database NomeDatabase: the catalogue (columns,
// indexes), the sequences, every row of every table (sorted, under the table's name).
QStringList StatoDatabase(const QString& NomeDatabase);

#define ZOV_SU_ENTRAMBI_I_MOTORI(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Motori, Suite, testing::Values(mdSQLite, mdPostgreSQL), NomeMotoreTest)
