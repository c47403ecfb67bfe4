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

// Why the engine cannot be measured in this run; empty when it can.
inline QString MotoreNonDisponibile(TMotoreDB Motore) {
    if (Motore == mdPostgreSQL && qEnvironmentVariableIsEmpty("ZOV_PG_HOST"))
        return QStringLiteral("PostgreSQL non disponibile (ZOV_PG_HOST non impostato)");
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

// Names the run after the engine of its argument; a set-up error skips it.
inline bool AvviaMisura(benchmark::State& Stato, const QString& Errore) {
    Stato.SetLabel(Stato.range(0) == mdSQLite ? "SQLite" : "PostgreSQL");
    if (Errore.isEmpty())
        return true;
    Stato.SkipWithError(Errore.toStdString().c_str());
    return false;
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
