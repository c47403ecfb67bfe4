#pragma once

// The fixture of the start-up suites: a data folder of the test's own (the program's data root),
// the model files waiting in its import folder as an installation leaves them, no update host,
// and the product's hook behind a recording one.

#include "framework/LibGlobals.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

struct TRegistrazioneAvvio {
    QList<quint32> Eventi;
    quint32 EventoRifiutato = 0;    // answered -1 instead of the product
    quint32 EventoEccezione = 0;    // the hook raises here
    QString Sigla;                  // replaces the product's model code on event 1
    int FinestraVisibileAl200 = -1; // 1/0 when event 200 came, -1 when it did not
    bool CicloEseguito = false;
    bool Riuscito = false;          // what StartApplication answered
    std::function<void()> AlCiclo; // runs in place of the message loop, before the window closes
};

class AvvioTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One whole start (StartApplication) with the arguments; the events the product received.
    QList<quint32> Avvia(const QStringList& Argomenti);
    // The settings file names the test's PostgreSQL server (DatabaseTest::PostgreSQLDisponibile
    // says whether there is one); the database is dropped before and after the test.
    void UsaPostgreSQL();
    // The tables of the database of the last start, lower case, sorted.
    QStringList Tabelle();
    // Every table with its columns and number of rows (a new session on the last start's server).
    QStringList Fotografia();
    // Runs Azione on a session of its own to the last start's database.
    static QString ConSessioneDati(const std::function<QString()>& Azione);
    // The model's file will not be shipped in this test's installation.
    void RimuoviDalModello(const QString& NomeFile);

    TRegistrazioneAvvio Registrazione;
    TCartellaTest Dati;

private:
    QString CartellaImporta() const;
    QStringList Modello;
    QByteArray FXdgPrecedente;
    bool FPostgreSQL = false;
};
