#pragma once

// What differs between the two engines. Every engine-specific statement and every catalog access
// of the program lives in a dialect; the rest of the program speaks through the session.

#include "database/sessione/LibDB.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <memory>

class QSqlQuery;

enum TMotoreDB { mdSQLite, mdPostgreSQL };

// Where a server name points: "pg:<host>[:<port>]" is PostgreSQL, anything else a folder of
// SQLite databases.
struct TIndirizzoServer {
    TMotoreDB Motore = mdSQLite;
    QString Host; // the folder for SQLite
    int Porta = 5432;
};
TIndirizzoServer AnalizzaNomeServer(const QString& Server);

class TDialettoDB {
public:
    virtual ~TDialettoDB() = default;
    virtual TMotoreDB Motore() const = 0;
    virtual QString NomeDriver() const = 0;
    // The client library as it names itself in the version check ("SQLite", "libpq").
    virtual QString NomeClient() const = 0;

    // Connection. Database empty = connected to the server only. Throw EUniError with a message
    // the user can act on (missing folder, unknown server, wrong password, read-only file).
    virtual void ConfiguraConnessione(QSqlDatabase& Db, const QString& Server, const QString& Utente,
                                      const QString& Password, const QString& Database) const = 0;
    virtual void DopoConnessione(QSqlDatabase& Db, int TimeoutLockMs) const = 0;
    virtual void ImpostaTimeoutLock(QSqlDatabase& Db, int TimeoutLockMs) const = 0;
    virtual TTipoErroreDB ClassificaErrore(const QSqlDatabase& Db, const QSqlError& Errore) const = 0;
    // Statements inside a transaction run under a savepoint, so that a failing one does not end
    // the whole transaction.
    virtual bool UsaSavepoint() const = 0;
    virtual QString InizioTransazione() const = 0;

    // Databases (names already checked with NomeIdentificatoreValido)
    virtual bool EsisteDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const = 0;
    virtual void CreaDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const = 0;
    virtual void EliminaDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const = 0;
    virtual QStringList ListaDatabase(const QString& Server, QSqlDatabase& Db) const = 0;
    // Case-insensitive text comparison is available in the current database.
    virtual bool ConfrontoSenzaMaiuscole(QSqlDatabase& Db) const = 0;
    virtual void AttivaConfrontoSenzaMaiuscole(QSqlDatabase& Db) const = 0;

    // Server information
    virtual int IdSessione(QSqlDatabase& Db) const = 0;
    virtual QString VersioneClient() const = 0;
    virtual QString VersioneServer(QSqlDatabase& Db) const = 0;
    // The oldest versions the program works with ("3.35", "13").
    virtual QString VersioneClientMinima() const = 0;
    virtual QString VersioneServerMinima() const = 0;

    // Rows: the hidden id that identifies a row of a table for updates and deletes.
    virtual QString EspressioneIdRiga() const = 0;
    // "select <id>, * from <table>" with the id as column 0.
    virtual QString SelectConIdRiga(const QString& Tabella, const QString& Condizione) const = 0;
    // The id of the row that an insert just wrote (the insert text is adapted when needed).
    virtual QString AdattaInsertPerId(const QString& Insert) const = 0;
    virtual bool IdDaLastInsert() const = 0;
    // Adapt an update so that it returns the row's (possibly new) id.
    virtual QString AdattaUpdatePerId(const QString& Update) const = 0;

    // A definition (create, alter, drop; literals still as "?") in the engine's terms: text
    // columns that compare ignoring case, "#name" tables as temporary tables.
    virtual QString AdattaDefinizione(QSqlDatabase& Db, const QString& Testo) const = 0;

    // Results are read once forwards (SQLite); otherwise whole at once, so that the dialect can
    // run its own catalog queries while describing the columns (PostgreSQL).
    virtual bool LetturaSoloAvanti() const = 0;
    // A prepared read can run again after another connection changed the table's shape (the
    // server reports it, and it is prepared again); SQLite's driver cannot, reads there are
    // prepared each time.
    virtual bool RiusaLetture() const = 0;
    // Before a read is prepared: the engine's view of the tables is brought up to date.
    virtual void PrimaDiLeggere(QSqlDatabase& Db) const { Q_UNUSED(Db); }

    // Column descriptions of an executed query.
    virtual QList<TDefCampo> DescriviColonne(QSqlDatabase& Db, QSqlQuery& Q) const = 0;
    // A value as it is bound: the engine's driver must not write more digits than it has.
    virtual QVariant ValoreParametro(const QVariant& Valore) const { return Valore; }
    // A value read from the engine, converted to the type of its column.
    virtual QVariant ValoreLetto(const QVariant& Grezzo, const TDefCampo& Def) const;

    // Tables
    virtual bool EsisteTabella(QSqlDatabase& Db, const QString& Nome) const = 0;

    // ---- Lock manager (LibLockUtils) ----
    // Readies the lock manager's own connection, just opened: it never waits for the engine's
    // locks, since the lock manager tries its semaphore again by itself.
    virtual void PreparaConnessioneLocks(QSqlDatabase& Db) const = 0;
    // Begins a transaction and takes in it, without waiting, the semaphore named Nome; false, with
    // no transaction left open, when another connection holds it. The engine frees the semaphore
    // when the transaction ends or when the holder's connection dies.
    virtual bool ProvaSemaforoLocks(QSqlDatabase& Db, const QString& Nome) const = 0;
    // ---- end of the lock manager's block ----

    // Tables, columns and indexes (tables helper)
    // (end of the block)

    // Lock manager (lock helper)
    // (end of the block)
};

std::unique_ptr<TDialettoDB> CreaDialettoSQLite();
std::unique_ptr<TDialettoDB> CreaDialettoPostgreSQL();
std::unique_ptr<TDialettoDB> CreaDialetto(TMotoreDB Motore);
