#pragma once

// What the database benchmarks share: the run's folder, the server of each engine and the
// program around the measurements.

#include "database/sessione/LibDB.h"
#include "database/dialetti/LibDBDialetto.h"
#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <initializer_list>
#include <memory>

// The folder of the run's files; the SQLite databases live in it.
inline QTemporaryDir& Cartella() {
    static QTemporaryDir d;
    return d;
}

// The server of an engine: the run's folder for SQLite, the server named by ZOV_PG_HOST,
// ZOV_PG_PORT, ZOV_PG_USER and ZOV_PG_PASSWORD for PostgreSQL.
inline TDBParams ParametriServer(TMotoreDB Motore) {
    TDBParams p;
    if (Motore == mdSQLite) {
        p.Server = Cartella().path();
        return p;
    }
    const QString Porta = qEnvironmentVariable("ZOV_PG_PORT");
    p.Server = QStringLiteral("pg:") + qEnvironmentVariable("ZOV_PG_HOST") +
               (Porta.isEmpty() ? QString() : u':' + Porta);
    p.Username = qEnvironmentVariable("ZOV_PG_USER", QStringLiteral("postgres"));
    p.Password = qEnvironmentVariable("ZOV_PG_PASSWORD");
    return p;
}

// Why the engine cannot be measured in this run; empty when it can.
inline QString MotoreNonDisponibile(TMotoreDB Motore) {
    if (Motore == mdPostgreSQL && qEnvironmentVariableIsEmpty("ZOV_PG_HOST"))
        return QStringLiteral("PostgreSQL non disponibile (ZOV_PG_HOST non impostato)");
    return {};
}

// Connects UniDB to the new database NomeDatabase of the run on the engine, Sessione owning the
// session; the reason when it cannot (the engine not measured in this run, no database), else empty.
inline QString CreaSessioneMotore(TMotoreDB Motore, const QString& NomeDatabase, std::unique_ptr<TUniDB>& Sessione) {
    const QString Errore = MotoreNonDisponibile(Motore);
    if (!Errore.isEmpty())
        return Errore;
    UniDB = CreaConnessioneSQLServer(ParametriServer(Motore));
    Sessione.reset(UniDB);
    if (!UniDB || !CreaDatabase(NomeDatabase) || !ConnettiDatabase(NomeDatabase))
        return QStringLiteral("database di prova non disponibile");
    return {};
}

// Opens a plain Qt connection named Nome, without the session, on the database of the server,
// readied by the engine's dialect as every connection to a database of the program is (the
// program's collations and functions its tables name); the error text when it cannot be opened,
// else empty.
inline QString ApriConnessioneDiretta(TMotoreDB Motore, const TDBParams& Parametri, const QString& Database,
                                      const QString& Nome) {
    const std::unique_ptr<TDialettoDB> Dialetto = CreaDialetto(Motore);
    QSqlDatabase Db = QSqlDatabase::addDatabase(Dialetto->NomeDriver(), Nome);
    const TIndirizzoServer s = AnalizzaNomeServer(Parametri.Server);
    if (Motore == mdSQLite) {
        Db.setDatabaseName(QDir(s.Host).filePath(Database + QStringLiteral(".db")));
    } else {
        Db.setHostName(s.Host);
        Db.setPort(s.Porta);
        Db.setUserName(Parametri.Username);
        Db.setPassword(Parametri.Password);
        Db.setDatabaseName(Database);
    }
    if (!Db.open())
        return Db.lastError().text();
    try {
        Dialetto->DopoConnessione(Db, 1000);
    } catch (const EUniError& e) {
        return e.Messaggio();
    }
    return {};
}

// Closes a plain connection opened by ApriConnessioneDiretta.
inline void ChiudiConnessioneDiretta(const QString& Nome) {
    if (Nome.isEmpty())
        return;
    QSqlDatabase::database(Nome, false).close();
    QSqlDatabase::removeDatabase(Nome);
}

// The statements a run of Esegui sends, as the session's monitor sees them, counted outside any
// measurement; Testi, when given, receives their texts in order.
inline qint64 IstruzioniInviate(const std::function<void()>& Esegui, QStringList* Testi = nullptr) {
    qint64 n = 0;
    InitDBMonitor();
    DBMonitor->Osservatore = [&n, Testi](const QString& Testo) {
        ++n;
        if (Testi)
            *Testi << Testo;
    };
    AbilitaDBMonitor(true);
    try {
        Esegui();
    } catch (...) {
        FreeDBMonitor();
        throw;
    }
    FreeDBMonitor();
    return n;
}

// Names the run after the engine of its argument; a set-up error skips it.
inline bool AvviaMisura(benchmark::State& Stato, const QString& Errore) {
    Stato.SetLabel(Stato.range(0) == mdSQLite ? "SQLite" : "PostgreSQL");
    if (Errore.isEmpty())
        return true;
    Stato.SkipWithError(Errore.toStdString().c_str());
    return false;
}

// Whether a statement's text names one of the tables right after Prima (" from ", or " " for any
// place): how the benchmarks tell which table a counted statement reads.
inline bool NominaUnaTabella(const QString& Testo, const QStringList& Tabelle, const QString& Prima) {
    for (const QString& Tabella : Tabelle)
        if (Testo.contains(Prima + Tabella + u' ') || Testo.endsWith(Prima + Tabella))
            return true;
    return false;
}

// Why the last Riempi of the program failed: its statement and the engine's error.
inline QString& ErroreRiempi() {
    static QString Errore;
    return Errore;
}

// Writes Righe rows with one statement prepared on the plain connection, in one transaction: the
// values of row r are Valori(r). False when a row cannot be written, with ErroreRiempi() saying why.
inline bool Riempi(QSqlDatabase Db, const QString& SQL, int Righe, const std::function<QVariantList(int)>& Valori) {
    QSqlQuery q(Db);
    const auto fallito = [&](const QSqlError& e) {
        ErroreRiempi() = SQL + QStringLiteral(": ") + e.text();
        Db.rollback();
        return false;
    };
    if (!q.prepare(SQL))
        return fallito(q.lastError());
    Db.transaction();
    for (int r = 0; r < Righe; ++r) {
        const QVariantList v = Valori(r);
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, v[i]);
        if (!q.exec())
            return fallito(q.lastError());
    }
    return Db.commit() || fallito(Db.lastError());
}

// Closes a session of the run, dropping its database first: a later set-up of the engine starts
// from an empty database (SQLite's file would otherwise keep the tables of the first one).
inline void ChiudiSessione(std::unique_ptr<TUniDB>& Sessione, const QString& NomeDatabase) {
    if (Sessione) {
        Sessione->DisconnettiDatabase();
        Sessione->EliminaDatabase(NomeDatabase);
    }
    Sessione.reset();
}

// What a database benchmark program keeps of one engine: the session on the run's database, the
// plain Qt connection beside it when the program compares with one, and why the engine cannot be
// measured. A program that needs more derives its own from it.
struct TAmbienteMotore {
    std::unique_ptr<TUniDB> Sessione;
    QString NomeConnessioneDiretta;
    QString Errore;
};

// The engines of a benchmark program, each set up once, the first time a run asks for it: a new
// database named after the program, filled by Popola (which answers why it cannot, or nothing).
// A set-up error is kept and skips every run on that engine. Congeda, when given, lets go of what
// the program set up beside the session (locks, definitions) before the session closes.
template <typename A = TAmbienteMotore> class TAmbientiMotori {
public:
    using TPopola = std::function<QString(TMotoreDB, A&)>;

    TAmbientiMotori(QString Nome, TPopola Popola, std::function<void(A&)> Congeda = {})
        : FNome(std::move(Nome)), FPopola(std::move(Popola)), FCongeda(std::move(Congeda)) {}

    QString NomeDatabase(TMotoreDB Motore) const {
        return QStringLiteral("zovbench_%1_%2_%3").arg(FNome).arg(QCoreApplication::applicationPid()).arg(int(Motore));
    }

    // The engine of the run's first argument, with UniDB on its session; nullptr, and the run
    // skipped with the reason, when it cannot be measured.
    A* Prepara(benchmark::State& Stato) {
        const TMotoreDB Motore = TMotoreDB(Stato.range(0));
        A& a = FAmbienti[Motore];
        if (!a.Sessione && a.Errore.isEmpty()) {
            a.Errore = CreaSessioneMotore(Motore, NomeDatabase(Motore), a.Sessione);
            if (a.Errore.isEmpty())
                a.Errore = FPopola(Motore, a);
        }
        if (!AvviaMisura(Stato, a.Errore))
            return nullptr;
        UniDB = a.Sessione.get();
        return &a;
    }

    // Opens the plain connection beside the engine's session; the error text when it cannot.
    QString ApriConnessioneDiretta(TMotoreDB Motore, A& a) const {
        a.NomeConnessioneDiretta = NomeDatabase(Motore) + QStringLiteral("_diretta");
        return ::ApriConnessioneDiretta(Motore, ParametriServer(Motore), NomeDatabase(Motore), a.NomeConnessioneDiretta);
    }

    // Lets go of the engine: what the program set up beside the session, the plain connection,
    // the session and its database. The engine is set up again if a run asks for it later.
    void Chiudi(TMotoreDB Motore) {
        A& a = FAmbienti[Motore];
        if (a.Sessione && FCongeda) {
            UniDB = a.Sessione.get();
            FCongeda(a);
        }
        UniDB = nullptr;
        ChiudiConnessioneDiretta(a.NomeConnessioneDiretta);
        a.NomeConnessioneDiretta.clear();
        ChiudiSessione(a.Sessione, NomeDatabase(Motore));
    }
    void Chiudi() {
        Chiudi(mdSQLite);
        Chiudi(mdPostgreSQL);
    }

private:
    QString FNome;
    TPopola FPopola;
    std::function<void(A&)> FCongeda;
    A FAmbienti[2];
};

// The runs of a comparison on one engine: the program (percorso 0), then each further path of
// Percorsi (its reference, 1, unless named otherwise).
inline benchmark::internal::Benchmark* ConRiferimento(benchmark::internal::Benchmark* Misura, TMotoreDB Motore,
                                                      std::initializer_list<int> Percorsi = {0, 1}) {
    Misura->ArgNames({"motore", "percorso"});
    for (const int p : Percorsi)
        Misura->Args({Motore, p});
    return Misura;
}

// A comparison registered on both engines, engine by engine (one engine at a time owns the
// program's globals), with the paths Percorsi on each.
inline benchmark::internal::Benchmark* SuiMotori(benchmark::internal::Benchmark* Misura,
                                                 std::initializer_list<int> Percorsi = {0, 1}) {
    for (const TMotoreDB m : {mdSQLite, mdPostgreSQL})
        ConRiferimento(Misura, m, Percorsi);
    return Misura;
}
// The same with the program and its reference, for BENCHMARK(...)->Apply.
inline void SuiMotoriConRiferimento(benchmark::internal::Benchmark* Misura) {
    SuiMotori(Misura);
}

// Runs the benchmarks named on the command line with nobody to answer messages, then Chiusura.
inline int EseguiBenchmark(int argc, char** argv, const std::function<void()>& Chiusura) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    // Nothing may wait for a person during a measurement.
    ImpostaRisponditore(CreaRisponditoreBatch([](const QString&) {}));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Chiusura();
    return 0;
}
