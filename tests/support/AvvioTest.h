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
#include <optional>
#include <sys/types.h>

struct TRegistrazioneAvvio {
    QList<quint32> Eventi;
    quint32 EventoRifiutato = 0;    // answered -1 instead of the product
    quint32 EventoEccezione = 0;    // the hook raises here
    QString Sigla;                  // replaces the product's model code on event 1
    int FinestraVisibileAl200 = -1; // 1/0 when event 200 came, -1 when it did not
    bool CicloEseguito = false;
    bool Riuscito = false;         // what StartApplication answered
    std::function<void()> AlCiclo; // runs in place of the message loop, before the window closes
    bool CicloDelProgramma = false; // after AlCiclo, the program's own loop runs until it ends
    std::function<void(quint32)> AlEvento; // after the product answered each event
};

// How the program ended when it ran as a process of its own.
struct TEsitoProgramma {
    int Stato = -1;   // the exit status (-1: it did not end by itself)
    QString Messaggi; // what batch mode wrote to standard error: every message it would have shown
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
    // The real program (the executable, offscreen) in batch mode on the data folder, with the
    // model beside it as installed (Eseguibile: a copy of it elsewhere, empty for the built one).
    // AltroUtente: run as the system's user "nobody" when the test runs as root, whose rights no
    // folder's mode limits (the data folder is then handed over to that user). That user runs the
    // built program where it can reach it, else a copy of it and its model in a folder it can
    // reach; the data folder must lie there too (CartellaAltroUtente). MascheraComune: the data
    // folder is shared by the users of the machine, as an office shares it, instead of handed over,
    // and the program runs, as either user, with that umask.
    static TEsitoProgramma AvviaProgramma(const QString& CartellaDati, bool AltroUtente = false,
                                          const QString& Eseguibile = {},
                                          std::optional<mode_t> MascheraComune = {});
    // Why the program cannot run as the other user on this machine, for the skip message; empty
    // when it can, and when the test does not run as root (no other user is needed then).
    static QString AltroUtenteImpossibile();
    // Where the data folders of runs as the other user go: a folder that user can enter (the
    // temporary folder when the test does not run as root).
    static QString CartellaAltroUtente();

    // The data root of this test is one folder for the whole process, emptied now and after the
    // test, in place of Dati: a start writes the paths below the root into its settings (the
    // embedded server's folder), so that a start kept by PartiDaUnAvvio holds the same paths as
    // the start of any later test of the process. Before UsaPostgreSQL.
    void UsaCartellaDelProcesso();
    // Leaves the data root and the program's database as a plain start of the program (no
    // arguments) leaves them when its loop begins, from the data root and the engine as they now
    // stand, the model and the test's suite: the first call of a process for that start state
    // makes the start and keeps what it left, every call puts a copy of that in place (AvvioDaCopia:
    // no start was made). A data root that cannot be read is left as it is, and nothing is kept.
    // NelPrimoAvvio runs in the loop of the plain start, when one is made. Before queuing answers.
    void PartiDaUnAvvio(const std::function<void()>& NelPrimoAvvio = {});
    bool AvvioDaCopia = false;
    // The data root of the program's starts.
    const QString& Radice() const { return FRadice; }

    TRegistrazioneAvvio Registrazione;
    TCartellaTest Dati;

private:
    QString CartellaImporta() const;
    // The plain start of PartiDaUnAvvio, kept under Chiave.
    void ConservaAvvio(const QString& Chiave, const std::function<void()>& NelPrimoAvvio);
    QStringList Modello;
    QByteArray FXdgPrecedente;
    QString FRadice;
    bool FCartellaDelProcesso = false;
    bool FPostgreSQL = false;
};
