#pragma once

// A private PostgreSQL cluster of one test that asks for passwords (scram-sha-256): the user
// "postgres" with the given password, reached only through a local socket in a temporary folder.
// Started with scripts/pg.sh and stopped when the object goes. A machine without PostgreSQL's
// programs has no such cluster (the test skips); a cluster that does not start where they are is
// a failure.

#include <QString>
#include <QTemporaryDir>

class TClusterPostgreSQLTest {
public:
    explicit TClusterPostgreSQLTest(const QString& Password);
    ~TClusterPostgreSQLTest();
    TClusterPostgreSQLTest(const TClusterPostgreSQLTest&) = delete;
    TClusterPostgreSQLTest& operator=(const TClusterPostgreSQLTest&) = delete;

    bool ProgrammiDisponibili() const { return FProgrammi; }
    bool Avviato() const { return FAvviato; }
    // Why it did not start.
    const QString& Motivo() const { return FMotivo; }
    // The server name the program uses for it: "pg:" and the socket folder.
    QString NomeServer() const;
    // Stops the server, as an outage does, and starts it again on the same data; each fails the
    // test when it does not succeed.
    void Ferma();
    void Avvia();

private:
    QTemporaryDir FCartella;
    bool FProgrammi = false;
    bool FAvviato = false;
    QString FMotivo;
};
