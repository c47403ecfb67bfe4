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
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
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

// The session of one engine on a database of the run, made on first use.
struct TAmbienteMotore {
    std::unique_ptr<TUniDB> Sessione;
    QString Errore;
};

// Connects UniDB to the new database NomeDatabase of the run on the engine, A holding the session;
// false with the reason in A.Errore (PostgreSQL without a server named, no database).
inline bool CreaAmbienteMotore(TMotoreDB Motore, const QString& NomeDatabase, TAmbienteMotore& A) {
    if (Motore == mdPostgreSQL && qEnvironmentVariableIsEmpty("ZOV_PG_HOST")) {
        A.Errore = QStringLiteral("PostgreSQL non disponibile (ZOV_PG_HOST non impostato)");
        return false;
    }
    UniDB = CreaConnessioneSQLServer(ParametriServer(Motore));
    A.Sessione.reset(UniDB);
    if (!UniDB || !CreaDatabase(NomeDatabase) || !ConnettiDatabase(NomeDatabase)) {
        A.Errore = QStringLiteral("database di prova non disponibile");
        return false;
    }
    return true;
}

// A run on the engine of Stato.range(0): labelled with it and its session current; false, the
// run skipped with the reason, when the engine has none.
inline bool UsaAmbienteMotore(benchmark::State& Stato, const TAmbienteMotore& A) {
    Stato.SetLabel(Stato.range(0) == mdSQLite ? "SQLite" : "PostgreSQL");
    if (!A.Errore.isEmpty()) {
        Stato.SkipWithError(A.Errore.toStdString().c_str());
        return false;
    }
    UniDB = A.Sessione.get();
    return true;
}

// A plain Qt connection named Nome to the run's database NomeDatabase on the engine, beside the
// session, for the measures of the engine's own speed; the reason in Errore when it cannot open.
inline bool ApriConnessioneDiretta(TMotoreDB Motore, const QString& NomeDatabase, const QString& Nome,
                                   QString& Errore) {
    const TDBParams p = ParametriServer(Motore);
    QSqlDatabase Db = QSqlDatabase::addDatabase(CreaDialetto(Motore)->NomeDriver(), Nome);
    const TIndirizzoServer s = AnalizzaNomeServer(p.Server);
    if (Motore == mdSQLite) {
        Db.setDatabaseName(QDir(s.Host).filePath(NomeDatabase + QStringLiteral(".db")));
    } else {
        Db.setHostName(s.Host);
        Db.setPort(s.Porta);
        Db.setUserName(p.Username);
        Db.setPassword(p.Password);
        Db.setDatabaseName(NomeDatabase);
    }
    if (Db.open())
        return true;
    Errore = Db.lastError().text();
    return false;
}

// Closes a plain connection of ApriConnessioneDiretta.
inline void ChiudiConnessioneDiretta(const QString& Nome) {
    if (Nome.isEmpty())
        return;
    QSqlDatabase::database(Nome, false).close();
    QSqlDatabase::removeDatabase(Nome);
}

// Closes a session of the run, dropping its database first when it is on PostgreSQL.
inline void ChiudiSessione(std::unique_ptr<TUniDB>& Sessione, const QString& NomeDatabase) {
    if (Sessione && Sessione->Dialetto()->Motore() == mdPostgreSQL) {
        Sessione->DisconnettiDatabase();
        Sessione->EliminaDatabase(NomeDatabase);
    }
    Sessione.reset();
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
