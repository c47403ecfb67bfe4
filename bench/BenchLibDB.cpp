// The session's cost next to plain prepared Qt queries, on each engine: reading 10,000 rows
// (EseguiQuery + GetValoreCampo against QSqlQuery::value) and writing them (EseguiSQL against a
// prepared insert). Below both, the floor: the same work through the engines' own C libraries
// (LetturaGrezza, ScritturaGrezza). PostgreSQL runs when ZOV_PG_HOST names a server. Every write
// path runs inside one transaction; ZOV_BENCH_SENZA_TRANSAZIONE=1 makes the session write each
// row on its own. LetturaTesti measures the reading of the statements' texts alone.

#include "bench/BenchComune.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"

#include <QDir>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// One figure drives the load, the write loops, the row checks and the items count, so changing it
// keeps the benchmarks comparable with each other.
constexpr int NumeroRighe = 10000;

// A connection of the engine's own C library on the run's database: the floor of both paths.
class TConnessioneGrezza {
public:
    // Chiudi nulls both handles, so closing by hand first and then being destroyed releases
    // nothing twice.
    ~TConnessioneGrezza() { Chiudi(); }
    QString Apri(TMotoreDB Motore, const TDBParams& Parametri, const QString& Database);
    void Chiudi();
    // Apri sets just one of these two handles, by engine; the raw benchmarks test Lite to know
    // which library to call.
    sqlite3* Lite = nullptr;
    PGconn* Pg = nullptr;
};

// Gives an empty string on success, otherwise the library's own message. A failed open can leave a
// handle behind, which Chiudi still has to release.
QString TConnessioneGrezza::Apri(TMotoreDB Motore, const TDBParams& Parametri, const QString& Database) {
    const TIndirizzoServer s = AnalizzaNomeServer(Parametri.Server);
    if (Motore == mdSQLite) {
        // For SQLite the host part of the server's name is used as a directory: host "/tmp/x" and
        // database "prova" open "/tmp/x/prova.db".
        const QByteArray File = QDir(s.Host).filePath(Database + QStringLiteral(".db")).toUtf8();
        if (sqlite3_open(File.constData(), &Lite) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(Lite));
        return {};
    }
    // libpq pairs the two arrays by position and stops at the null key, so the order here must
    // match that of Valori.
    const char* Chiavi[] = {"host", "port", "user", "password", "dbname", nullptr};
    // These arrays own the bytes that v points into, so they must outlive the connection call.
    const QByteArray Valori[] = {s.Host.toUtf8(), QByteArray::number(s.Porta), Parametri.Username.toUtf8(),
                                 Parametri.Password.toUtf8(), Database.toUtf8()};
    const char* v[] = {Valori[0].constData(), Valori[1].constData(), Valori[2].constData(),
                       Valori[3].constData(), Valori[4].constData(), nullptr};
    Pg = PQconnectdbParams(Chiavi, v, 0);
    return PQstatus(Pg) == CONNECTION_OK ? QString() : QString::fromUtf8(PQerrorMessage(Pg));
}

void TConnessioneGrezza::Chiudi() {
    if (Lite)
        sqlite3_close(Lite);
    if (Pg)
        PQfinish(Pg);
    Lite = nullptr;
    Pg = nullptr;
}

struct TAmbiente : TAmbienteMotore {
    TConnessioneGrezza Grezza;
};

// One row as a values list in the form given to the session: double-quoted texts and a date with
// slashes. For i = 29 it gives ("CF00000029", 29, "Cognome 00000029", 36.25, "1980/01/02"). The
// day is i % 28 + 1, so it stays between 1 and 28 and is valid for every i.
QString Riga(int i) {
    return QStringLiteral("(\"CF%1\", %2, \"Cognome %1\", %3, \"1980/01/%4\")")
        .arg(i, 8, 10, QLatin1Char('0'))
        .arg(i % 50)
        .arg(i * 1.25)
        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
}

// Two tables, one of 10,000 rows to read; a plain connection and a connection of the engine's
// own C library on the same database.
QString Popola(TMotoreDB Motore, TAmbiente& a);

// Popola is declared ahead because each needs the other: this object takes the function, whose
// body in turn uses Ambienti.
TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("libdb"), Popola, [](TAmbiente& a) { a.Grezza.Chiudi(); });

// Loads the data through the session, then opens the two other connections; an empty result means
// success, any other text is the error.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    const QString Colonne = QStringLiteral(
        "(key1 varchar(16), key2 decimal(6,0), cognome varchar(40), importo decimal(15,5), nascita date)");
    EseguiSQL(QStringLiteral("create table lettura ") + Colonne);
    EseguiSQL(QStringLiteral("create table scrittura ") + Colonne);
    // A single transaction holds the whole load. It must be committed before the other connections
    // read, since they cannot see uncommitted rows.
    UniDB->Connessione()->StartTransaction();
    for (int i = 0; i < NumeroRighe; ++i)
        EseguiSQL(QStringLiteral("insert into lettura (key1, key2, cognome, importo, nascita) values ") +
                  Riga(i));
    UniDB->Connessione()->Commit();
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    return a.Grezza.Apri(Motore, ParametriServer(Motore), Ambienti.NomeDatabase(Motore));
}

// Same order as the columns created in Popola. The session looks values up by these names, while
// LetturaDiretta uses just the size and reads by position.
const QStringList Campi = {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("cognome"),
                           QStringLiteral("importo"), QStringLiteral("nascita")};

// Opening and closing the query fall inside the timed loop, so each iteration pays for the
// statement as well as for 50,000 lookups by name (10,000 rows of 5 fields).
void LetturaSessione(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    for (auto _ : Stato) {
        TUniQuery* q = EseguiQuery(QStringLiteral("select * from lettura"));
        int n = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            for (const QString& c : Campi)
                benchmark::DoNotOptimize(GetValoreCampo(q, c, QVariant(), true, 12));
            ++n;
        }
        ChiudiQuery(q);
        // A short or failed read would look fast; the count marks the run as an error instead.
        if (n != NumeroRighe)
            Stato.SkipWithError("righe mancanti");
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    // The session is reached through this global, so it is cleared at the end of the run and the
    // next benchmark has to select its own with Prepara.
    UniDB = nullptr;
}

// The statement is prepared once, outside the timing; an iteration pays for execution, stepping
// and taking the values by index.
void LetturaDiretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery q(Db);
    // Must come before prepare. It frees Qt from keeping the rows already passed, which this loop
    // never goes back to.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select * from lettura"));
    for (auto _ : Stato) {
        q.exec();
        int n = 0;
        while (q.next()) {
            for (int i = 0; i < Campi.size(); ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
        // Releases the result set but keeps the statement prepared for the next exec.
        q.finish();
        if (n != NumeroRighe)
            Stato.SkipWithError("righe mancanti");
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

void ScritturaSessione(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    // True when the variable is unset or set to an empty text; any other value, even "0", turns
    // the transaction off.
    const bool Transazione = qEnvironmentVariableIsEmpty("ZOV_BENCH_SENZA_TRANSAZIONE");
    for (auto _ : Stato) {
        if (Transazione)
            UniDB->Connessione()->StartTransaction();
        for (int i = 0; i < NumeroRighe; ++i)
            EseguiSQL(
                QStringLiteral("insert into scrittura (key1, key2, cognome, importo, nascita) values ") +
                Riga(i));
        if (Transazione)
            UniDB->Connessione()->Commit();
        // The table is emptied with the clock stopped, so every iteration inserts into an empty
        // table and the delete is not counted.
        Stato.PauseTiming();
        EseguiSQL(QStringLiteral("delete from scrittura"));
        Stato.ResumeTiming();
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

// What reading the session's statements costs alone, without a database: the rows' inserts as
// ScritturaSessione sends them, the same statement with other values each time (argument 0), or
// each one a statement never sent before (argument 1: the table's name numbered).
void LetturaTesti(benchmark::State& Stato) {
    const bool Nuovi = Stato.range(0) == 1;
    // Not reset between iterations: with argument 1 the second one starts at scrittura10000, so no
    // table name comes back within this call.
    int Numero = 0;
    for (auto _ : Stato)
        for (int i = 0; i < NumeroRighe; ++i, ++Numero) {
            const QString Tabella = Nuovi ? QStringLiteral("scrittura%1").arg(Numero) : QStringLiteral("scrittura");
            TTestoSQL Letto;
            if (!AnalizzaTestoProgramma(QStringLiteral("insert into ") + Tabella +
                                            QStringLiteral(" (key1, key2, cognome, importo, nascita) values ") + Riga(i),
                                        Letto))
                Stato.SkipWithError("testo non letto");
        }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
}

// The insert is prepared once; binding, building the texts and the transaction itself are all
// timed.
void ScritturaDiretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery q(Db);
    q.prepare(QStringLiteral(
        "insert into scrittura (key1, key2, cognome, importo, nascita) values (?, ?, ?, ?, ?)"));
    for (auto _ : Stato) {
        Db.transaction();
        for (int i = 0; i < NumeroRighe; ++i) {
            // The same values, turned into text as the session's statements carry them.
            q.bindValue(0, QStringLiteral("CF%1").arg(i, 8, 10, QLatin1Char('0')));
            q.bindValue(1, i % 50);
            q.bindValue(2, QStringLiteral("Cognome %1").arg(i, 8, 10, QLatin1Char('0')));
            q.bindValue(3, i * 1.25);
            // Bound values go to the engine without the session's reading of the text, so the date
            // is written with dashes, unlike in Riga.
            q.bindValue(4, QStringLiteral("1980-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
            q.exec();
        }
        Db.commit();
        Stato.PauseTiming();
        // A separate query object runs the delete, which leaves q prepared for the next iteration.
        QSqlQuery(Db).exec(QStringLiteral("delete from scrittura"));
        Stato.ResumeTiming();
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

// The rows read and every value taken in the engine's own form (a number as a number, a text as
// its bytes), as a program written against the C library would.
void LetturaGrezza(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const char* Select = "select * from lettura";
    for (auto _ : Stato) {
        int n = 0;
        // The statement is prepared anew in each iteration, unlike in LetturaDiretta. If preparing
        // or executing fails, no row is counted and the check on n reports it.
        if (sqlite3* Db = a->Grezza.Lite) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(Db, Select, -1, &s, nullptr);
            while (sqlite3_step(s) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
                benchmark::DoNotOptimize(sqlite3_column_int64(s, 1));
                benchmark::DoNotOptimize(sqlite3_column_text(s, 2));
                benchmark::DoNotOptimize(sqlite3_column_double(s, 3));
                benchmark::DoNotOptimize(sqlite3_column_text(s, 4));
                ++n;
            }
            sqlite3_finalize(s);
        } else {
            // The last 0 asks for results as text, hence atoll and atof on the numeric columns.
            // The whole result is in memory before the first row is read.
            PGresult* r = PQexecParams(a->Grezza.Pg, Select, 0, nullptr, nullptr, nullptr, nullptr, 0);
            for (int i = 0; i < PQntuples(r); ++i, ++n) {
                benchmark::DoNotOptimize(PQgetvalue(r, i, 0));
                benchmark::DoNotOptimize(std::atoll(PQgetvalue(r, i, 1)));
                benchmark::DoNotOptimize(PQgetvalue(r, i, 2));
                benchmark::DoNotOptimize(std::atof(PQgetvalue(r, i, 3)));
                benchmark::DoNotOptimize(PQgetvalue(r, i, 4));
            }
            PQclear(r);
        }
        if (n != NumeroRighe)
            Stato.SkipWithError("righe mancanti");
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

void ScritturaGrezza(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    // Both engines accept this form: PostgreSQL numbers its parameters so, and SQLite takes $1 to
    // $5 as names, indexed from 1 in order of appearance.
    const char* Insert = "insert into scrittura (key1, key2, cognome, importo, nascita) values ($1, $2, $3, $4, $5)";
    sqlite3* Lite = a->Grezza.Lite;
    PGconn* Pg = a->Grezza.Pg;
    sqlite3_stmt* s = nullptr;
    if (Lite)
        sqlite3_prepare_v2(Lite, Insert, -1, &s, nullptr);
    else
        PQclear(PQprepare(Pg, "scrittura", Insert, 5, nullptr));
    // Runs a statement without parameters on whichever engine is open, dropping its result.
    auto Comando = [&](const char* Testo) {
        if (Lite)
            sqlite3_exec(Lite, Testo, nullptr, nullptr, nullptr);
        else
            PQclear(PQexec(Pg, Testo));
    };
    for (auto _ : Stato) {
        Comando("begin");
        for (int i = 0; i < NumeroRighe; ++i) {
            // The same values, turned into text as the session's statements carry them.
            const QByteArray Valori[] = {QStringLiteral("CF%1").arg(i, 8, 10, QLatin1Char('0')).toUtf8(),
                                         QByteArray::number(i % 50),
                                         QStringLiteral("Cognome %1").arg(i, 8, 10, QLatin1Char('0')).toUtf8(),
                                         QByteArray::number(i * 1.25),
                                         QStringLiteral("1980-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).toUtf8()};
            if (Lite) {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on
                // Valori, which is rebuilt for each row.
                sqlite3_bind_text(s, 1, Valori[0].constData(), int(Valori[0].size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(s, 2, i % 50);
                sqlite3_bind_text(s, 3, Valori[2].constData(), int(Valori[2].size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(s, 4, i * 1.25);
                sqlite3_bind_text(s, 5, Valori[4].constData(), int(Valori[4].size()), SQLITE_TRANSIENT);
                sqlite3_step(s);
                // A stepped statement must be reset before it can be bound again. The old bindings
                // survive the reset, but all five are replaced for the next row.
                sqlite3_reset(s);
            } else {
                // Null lengths and formats mean null-terminated text for every parameter, so here
                // the numbers travel as text too. The pointers need Valori alive until the call
                // returns.
                const char* p[] = {Valori[0].constData(), Valori[1].constData(), Valori[2].constData(),
                                   Valori[3].constData(), Valori[4].constData()};
                PQclear(PQexecPrepared(Pg, "scrittura", 5, p, nullptr, nullptr, 0));
            }
        }
        Comando("commit");
        Stato.PauseTiming();
        Comando("delete from scrittura");
        Stato.ResumeTiming();
    }
    // A statement left open would keep sqlite3_close from closing the connection; on PostgreSQL
    // the name would stay taken, and preparing it again on the same connection would fail.
    if (s)
        sqlite3_finalize(s);
    else
        PQclear(PQexec(Pg, "deallocate scrittura"));
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

} // namespace

// The argument is the engine, except for LetturaTesti, where it chooses between repeated and new
// statements.
BENCHMARK(LetturaSessione)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaDiretta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(ScritturaSessione)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaTesti)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScritturaDiretta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaGrezza)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(ScritturaGrezza)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        // Ambienti is a global, so its connections are closed by this callback rather than left to
        // destruction after main.
        Ambienti.Chiudi();
    });
}
