#pragma once

// What differs between the two engines. Every engine-specific statement, catalog access and call
// of an engine's own API lives in a dialect; the rest of the program speaks through the session
// and never asks which engine it is on. What an engine is as plain values (names, statements,
// flags) is data of its dialect (TFattiMotore), fixed when the dialect is made; what takes code is
// a virtual function.

#include "database/sessione/LibDB.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <array>
#include <functional>
#include <limits>
#include <memory>

class QSqlQuery;

// The engines. The program picks one from the server's name (CreaDialettoPerServer); the tests
// name them to run every suite on each.
enum TMotoreDB { mdSQLite, mdPostgreSQL };

// Where a server name points: "pg:<host>[:<port>]" is PostgreSQL, anything else a folder of
// SQLite databases.
struct TIndirizzoServer {
    TMotoreDB Motore = mdSQLite;
    QString Host; // the folder for SQLite
    int Porta = 5432;
};
TIndirizzoServer AnalizzaNomeServer(const QString& Server);
// The server name of an address, as AnalizzaNomeServer reads it back; PostgreSQL's own port is
// left out.
QString ComponiNomeServer(const TIndirizzoServer& Indirizzo);

// A decimal as the text a column of that scale keeps of it: the value's 15 significant digits
// (the digits it was written with, never its binary tail) rounded half away from zero to Scala
// decimals. A value that is not finite gives its plain text, for the column to refuse.
QString TestoDecimale(double Valore, int Scala);

// An engine as values.
struct TFattiMotore {
    TMotoreDB Motore = mdSQLite;
    QString NomeProdotto; // the engine's name: the session's provider, the server's product
    QString NomeDriver;   // Qt's driver
    QString NomeClient;   // the client library as it names itself in the version check
    // The oldest versions the program works with.
    QString VersioneClientMinima, VersioneServerMinima;
    // The SQL function that gives the length of a text in characters ("<function>(column)").
    QString FunzioneLunghezza;

    // The statement that begins a transaction; whether each statement inside one runs under a
    // savepoint, so that a failing one does not end the whole transaction.
    QString InizioTransazione;
    bool UsaSavepoint = false;
    // The start and end of a transaction also go the engine's own library's way (EseguiDiretto),
    // kept prepared. Not where that way sets savepoints and runs a statement again after a
    // failure within a transaction.
    bool TransazioneDiretta = false;
    // The statement, with one bound text, that holds that text as a key until the transaction
    // ends: another session asking for the same key waits. Empty where a transaction keeps every
    // other writer out from its start.
    QString BloccoChiaveTransazione;
    // Results are read once forwards; otherwise whole at once, so that the dialect can run its
    // own catalog queries while describing the columns.
    bool LetturaSoloAvanti = false;
    // A prepared read can run again after another connection changed the table's shape (the
    // server reports it and it is prepared again); otherwise reads are prepared each time.
    bool RiusaLetture = false;

    // The hidden column that identifies a row of a table for updates and deletes, and the clause
    // after an insert or update that returns it (empty: an insert's row is the last inserted id).
    QString IdRiga;
    QString RestituisceIdRiga;

    // The catalog, as statements with bound values.
    QString SelectTabelle;           // tables and views of the current database, but the two given
    QString SelectIndici;            // names of the indexes of a table (its name in lower case)
    QString SelectColonneConDefault; // columns of a table that have a default (its name in lower case)
    QString RebuildIndice;           // rebuilds an index, "%1"
    // Removes every row of a table, "%1", leaving no dead rows behind (a temporary table is never
    // vacuumed by the server).
    QString EliminaRighe;
    // Empties the current database's write-ahead log into it; empty where the log is not the
    // database's own.
    QString SvuotaLog;
    // The files the engine keeps beside a database file while it writes it (journal, log), as
    // endings of the file's name; none where a database is not a file of this machine.
    QStringList FileAccessori;

    // A column of any type ("%1") read as text that compares ignoring case, for LIKE.
    QString ColonnaComeTesto;
    // The programs that use the server outlive its restart (a server on a machine of its own);
    // false where the server's life is their machine's, so that a restart ends them all.
    bool ProgrammiOltreIlRiavvio = false;
    // The statements of the server information window, by subject; empty where the dialect's
    // code answers (InfoServer) or the session builds the answer from the dialect's other parts.
    std::array<QString, isNumeroInfo> SelectInfoServer;
};

// The file that one of the engine's files beside it (an ending of FileAccessori) belongs to; the
// name itself when it is no such file.
inline QString FileDellAccessorio(const QString& Nome, const QStringList& FileAccessori) {
    for (const QString& Resto : FileAccessori)
        if (Nome.endsWith(Resto))
            return Nome.chopped(Resto.size());
    return Nome;
}

// The program's own bookkeeping tables in a database, never listed among its tables: the registry
// of global temporary tables, and the sessions' presences where the engine keeps no list of them.
inline const QString TabellaGlobali = QStringLiteral("zov_tabelle_globali");
inline const QString TabellaPresenze = QStringLiteral("zov_presenze");
// The lock manager's store beside the application databases of a server; on PostgreSQL it also
// keeps the journal of database swaps under way.
inline const QString DatabaseStoreLocks = QStringLiteral("tempdb");

// Called with the name of each step of a database swap (restore) as it is reached. The program
// leaves it empty; the tests set it to stop the process there, as a crash would, or to make the
// step fail.
inline std::function<void(const char* Passo)> PassoSostituzioneDatabase;
inline void PassoSostituzione(const char* Passo) {
    if (PassoSostituzioneDatabase)
        PassoSostituzioneDatabase(Passo);
}

// A column and the default it is to have (empty: none), for ImpostaDefaultColonne. Tipo is the
// column's type as it was created, without its default.
struct TDefaultColonna {
    QString Nome;
    QString Tipo;
    QString Default;
    bool Cambiato = false; // the default changes; the others keep theirs
};

// What a statement run through an engine's own library gives back.
struct TEsitoDiretto {
    int Righe = 0;       // rows written
    QVariant IdInserito; // the id of the row written, when asked for
    // The rows read, each value of its column's type: as a list, or as a source that converts
    // them when read.
    TUniConnection::TRisultato Letto;
};

// A damaged database a restore replaced, kept whole beside the restored one for its data: under the
// restore's own name (Attuale) until the user has been told the name it is kept under (Nome), and
// under that name once told. One still under the restore's name is the next start's to tell.
struct TDanneggiatoConservato {
    QString Attuale, Nome;
    bool isEmpty() const { return Attuale.isEmpty(); }
};

// A restore a stopped process left half done, as the next connection to the server settled it.
struct TRipristinoInterrotto {
    QString Database;
    // The old database, set aside, took its name back from the restored copy; else the restore
    // stopped before its copy took the name, and nothing was replaced.
    bool Rimesso = false;
    // The restore had done its work, and kept the damaged database it replaced: in Conservato.
    bool Concluso = false;
    // Not a restore found stopped: a damaged database an earlier version's restore kept, which no
    // message of this version has named (how that restore ended is not known). In Conservato.
    bool Ritrovato = false;
    TDanneggiatoConservato Conservato{};
};

// The lock manager's first exchange of a hold where the engine answers it at once: whether the
// semaphore was taken and, when it was, what the read of the lock list that followed the savepoint
// gave (its failure leaves the transaction at the savepoint's state to roll back to).
struct TPresaLocks {
    bool Preso = false;
    QString Errore;  // the read's failure
    bool Riga = false; // the list has its row
    QString Valore;
};

// The lock manager's last statement of a hold sent with the commit: the statement's failure (the
// commit then never ran, the transaction waits at the savepoint), its rows, and whether the commit
// ended the hold with the change (when not, the transaction ended without it).
struct TConfermaLocks {
    QString ErroreIstruzione;
    int Righe = 0;
    QString ErroreConferma;
    QString CodiceErrore; // the engine's code of the failure, of either
};

// A mark of the lock store's contents that changes whenever another connection commits to it,
// read again and again on the connection it was made for, and released before that connection
// closes.
class TVersioneStore {
public:
    virtual ~TVersioneStore() = default;
    // Nullopt when it could not be read: only a read of the list then tells.
    virtual std::optional<qint64> Leggi() = 0;
};

// The lock list read in one exchange that brings its text back only when it is not the text the
// reader already holds, sent without waiting for the answer: where every exchange with the store
// is a round trip, the read goes out while the caller's other exchanges run and the answer is
// collected once it is needed, and a look at a list that nobody changed costs the least the server
// can answer. Made for the lock manager's connection, used again and again on it, and released
// before that connection closes. While a read is sent and not collected the connection can be used
// for nothing else.
struct TListaLocksLetta {
    QString Errore; // the read's failure; empty when it answered
    QString CodiceErrore;
    bool Invariata = false; // the list is still the text given
    QString Testo;          // otherwise the list's text, empty without a row
};
class TLetturaListaLocks {
public:
    virtual ~TLetturaListaLocks() = default;
    // Sends the read. Nota: the text the reader holds, nullopt when it holds none (the text then
    // always comes). False when it could not be sent, and then nothing is left to collect.
    virtual bool Invia(const std::optional<QString>& Nota) = 0;
    // The answer to the read sent, waited for at most AttesaMs. A read never sent, one whose
    // connection failed and one that did not answer in time are errors; after the last the read
    // is still InAttesa and the connection is of no further use.
    virtual TListaLocksLetta Raccogli(int AttesaMs) = 0;
    virtual bool InAttesa() const = 0;
};

// A look at whether a server takes connections, made without ever waiting: each question goes on
// from where the last one left it.
class TSondaServer {
public:
    virtual ~TSondaServer() = default;
    // True once the server took the connection, false once it refused it or gave no answer within
    // a bound; nullopt while the answer has not come yet.
    virtual std::optional<bool> Esito() = 0;
};

class TDialettoDB {
public:
    virtual ~TDialettoDB() = default;
    // A new dialect of the same engine, for a connection of its own.
    virtual std::unique_ptr<TDialettoDB> Nuovo() const = 0;

    const TFattiMotore& Fatti() const { return FFatti; }
    // The engine behind the dialect: for the tests, which run each suite on both.
    TMotoreDB Motore() const { return FFatti.Motore; }
    const QString& NomeDriver() const { return FFatti.NomeDriver; }
    const QString& NomeClient() const { return FFatti.NomeClient; }

    // ---- Connection (LibDBConnessione.cpp) ----
    // Database empty = connected to the server only. Throw EUniError with a message the user can
    // act on (missing folder, unknown server, wrong password, read-only file).
    virtual void ConfiguraConnessione(QSqlDatabase& Db, const QString& Server, const QString& Utente,
                                      const QString& Password, const QString& Database) const = 0;
    virtual void DopoConnessione(QSqlDatabase& Db, int TimeoutLockMs) const = 0;
    virtual void ImpostaTimeoutLock(QSqlDatabase& Db, int TimeoutLockMs) const = 0;
    virtual TTipoErroreDB ClassificaErrore(const QSqlDatabase& Db, const QSqlError& Errore) const = 0;
    // The cause of a refused connection (the text of the EUniError it raised).
    virtual TCausaConnessione CausaConnessioneRifiutata(const QString& Errore) const = 0;
    // The login name the engine's own clients use when none is given; empty where the engine asks
    // for no login.
    virtual QString UtenteLoginPredefinito() const = 0;
    // The engine's code of an error (EUniError::CodiceErrore) says that the database's data are
    // damaged, not that a statement or the connection failed.
    virtual bool DatabaseDanneggiato(const QString& CodiceErrore) const = 0;
    // Why the engine refused a write, read from its code of the error; crSconosciuta when the
    // code names no refusal the user can be told of.
    virtual TCausaRifiuto CausaRifiuto(const QString& CodiceErrore) const = 0;
    // The engine's own quick check of the current database, where it has one that reads the
    // database once without writing: throws EUniError with a code DatabaseDanneggiato knows when
    // the data are damaged. Nothing where the engine has no such check.
    virtual void VerificaDatabase(QSqlDatabase& Db) const { Q_UNUSED(Db); }
    // The connection to the database Nome of Server, sound, has just closed: where the engine's
    // check is skipped for a database left as it was, this is where what it was is kept.
    virtual void DopoChiusura(const QString& Server, const QString& Nome) const {
        Q_UNUSED(Server);
        Q_UNUSED(Nome);
    }
    // From now on the connection writes nothing into its database, not even what the engine
    // writes on its own when the connection closes: a damaged database stays as it was found.
    virtual void ProteggiDatabase(QSqlDatabase& Db) const = 0;
    // Where the database lives, as the user finds it: its file, or its name on the server.
    virtual QString PosizioneDatabase(const QString& Server, const QString& Nome) const = 0;
    // Where the lock store of the workstations lives, as the user finds it: its file, or the server
    // that keeps it (its database's name is the program's own business).
    virtual QString PosizioneStoreLocks(const QString& Server) const = 0;
    const QString& InizioTransazione() const { return FFatti.InizioTransazione; }
    bool UsaSavepoint() const { return FFatti.UsaSavepoint; }
    const QString& BloccoChiaveTransazione() const { return FFatti.BloccoChiaveTransazione; }

    // ---- Databases (LibDBSessione.cpp; names already checked with NomeIdentificatoreValido) ----
    virtual bool EsisteDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const = 0;
    // Makes the database, never half seen by another session; one that another session made
    // meanwhile is taken as made. Throws EUniError when it cannot be made.
    virtual void CreaDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const = 0;
    virtual void EliminaDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const = 0;
    virtual QStringList ListaDatabase(const QString& Server, QSqlDatabase& Db) const = 0;
    // Case-insensitive text comparison is available in the current database.
    virtual bool ConfrontoSenzaMaiuscole(QSqlDatabase& Db) const = 0;
    virtual void AttivaConfrontoSenzaMaiuscole(QSqlDatabase& Db) const = 0;
    // The folder of this machine that holds the server's database files; empty where they are
    // the server's own business.
    virtual QString CartellaFileDatabase(const QString& Server) const = 0;
    // When the database was made, where the engine keeps that (the time of its file); invalid where
    // it keeps none.
    virtual QDateTime DataCreazioneDatabase(const QString& Server, const QString& Nome) const = 0;

    // ---- Server information (LibDBSessione.cpp, LibDBTabelleServer.cpp) ----
    virtual int IdSessione(QSqlDatabase& Db) const = 0;
    virtual QString VersioneClient() const = 0;
    virtual QString VersioneServer(QSqlDatabase& Db) const = 0;
    const QString& VersioneClientMinima() const { return FFatti.VersioneClientMinima; }
    const QString& VersioneServerMinima() const { return FFatti.VersioneServerMinima; }
    const QString& FunzioneLunghezza() const { return FFatti.FunzioneLunghezza; }
    virtual QDateTime DataOraServer(TUniConnection& c) const = 0;
    // The system the server runs on, as the server describes it.
    virtual QString Piattaforma(TUniConnection& c) const = 0;
    // The size in MB of the database's data (or, with Log, its write-ahead log); false when the
    // engine has no such file for it.
    virtual bool DimensioneDatabase(TUniConnection& c, const QString& NomeDatabase, bool Log,
                                    double& MB) const = 0;
    // The engine's own view of one subject of the server information window: its statement
    // (SelectInfoServer) run on the current database. Chiave is the session's presence (see
    // UtentiConnessi). Throws EUniError.
    virtual TUniConnection::TRisultato InfoServer(TUniConnection& c, TInfoServer Info,
                                                  const QString& Chiave) const;

    // ---- Sessions on a database (LibDBTabelleDialetto.cpp) ----
    // Who this connection is, as the engine's other connections can tell: the maker of a global
    // temporary table, checked later by SessioneAttiva.
    virtual QString IdentitaSessione(TUniConnection& c) const = 0;
    virtual bool SessioneAttiva(TUniConnection& c, const QString& Identita) const = 0;
    // The sessions working on the current database. Where the engine keeps no list of its own,
    // each session registers itself (Chiave tells apart the sessions of one process) and the
    // list skips those whose process has ended.
    virtual void RegistraPresenza(TUniConnection& c, const QString& Chiave) const = 0;
    virtual void RimuoviPresenza(TUniConnection& c, const QString& Chiave) const = 0;
    virtual TUniDB::TListaUtentiConnessi UtentiConnessi(TUniConnection& c, const QString& Chiave) const = 0;

    // ---- Statements and rows (LibDBConnessione.cpp, LibDBDataSet.cpp) ----
    const QString& EspressioneIdRiga() const { return FFatti.IdRiga; }
    // "select <id>, * from <table>" with the id as column 0.
    QString SelectConIdRiga(const QString& Tabella, const QString& Condizione) const;
    // An insert or update that returns its row's (possibly new) id.
    QString AdattaInsertPerId(const QString& Insert) const { return Insert + FFatti.RestituisceIdRiga; }
    QString AdattaUpdatePerId(const QString& Update) const { return Update + FFatti.RestituisceIdRiga; }
    bool IdDaLastInsert() const { return FFatti.RestituisceIdRiga.isEmpty(); }
    // A definition (create, alter, drop; literals still as "?") in the engine's terms: "#name"
    // tables as temporary tables, and the program's column types as the engine's (text that
    // compares ignoring case).
    QString AdattaDefinizione(QSqlDatabase& Db, const QString& Testo) const;
    bool LetturaSoloAvanti() const { return FFatti.LetturaSoloAvanti; }
    bool RiusaLetture() const { return FFatti.RiusaLetture; }
    // Before a read is prepared: the engine's view of the tables is brought up to date.
    virtual void PrimaDiLeggere(QSqlDatabase& Db) const { Q_UNUSED(Db); }
    // Column descriptions of an executed query.
    virtual QList<TDefCampo> DescriviColonne(QSqlDatabase& Db, QSqlQuery& Q) const = 0;
    // A value as it is bound: the engine's driver must not write more digits than it has.
    virtual QVariant ValoreParametro(const QVariant& Valore) const { return Valore; }
    // A value read from the engine, converted to the type of its column.
    virtual QVariant ValoreLetto(const QVariant& Grezzo, const TDefCampo& Def) const;
    // A statement that writes rows (insert, update; values as "?") as the engine is to prepare
    // it: where the engine keeps what it is given as it comes, the values written to a column
    // become what the column's type makes of them.
    virtual QString AdattaScrittura(QSqlDatabase& Db, const QString& Testo) const {
        Q_UNUSED(Db);
        return Testo;
    }

    // ---- Statements through the engine's own library (LibDBConnessione.cpp) ----
    // Inside a transaction each statement runs under a savepoint: none to send (the one set
    // before still covers it), a first one to set, or the one set before to move past the last
    // write (released and set again).
    enum TSavepoint { spNessuno, spImposta, spSposta };
    // Runs a statement that can be prepared (select, insert, update, delete, with) through the
    // engine's own library, prepared once per text and kept on this connection, with the
    // savepoint it needs sent in the same exchange. False, with nothing sent, when the statement
    // or one of its values is one the library path does not carry: the caller runs it through Qt.
    // Throws EUniError, classified as ClassificaErrore does.
    virtual bool EseguiDiretto(QSqlDatabase& Db, const TTestoSQL& Testo, bool Lettura, TSavepoint Savepoint,
                               bool ConId, TEsitoDiretto& Esito) {
        Q_UNUSED(Db);
        Q_UNUSED(Testo);
        Q_UNUSED(Lettura);
        Q_UNUSED(Savepoint);
        Q_UNUSED(ConId);
        Q_UNUSED(Esito);
        return false;
    }
    // Begins a transaction (InizioTransazione) already holding the key Chiave
    // (BloccoChiaveTransazione), both in one exchange with the server. False, with nothing left
    // open, where the engine has no such way or this way did not answer: the caller then begins
    // and takes the key one after the other, and is told by those of any failure.
    virtual bool IniziaTenendoChiave(QSqlDatabase& Db, const QString& Chiave) const {
        Q_UNUSED(Db);
        Q_UNUSED(Chiave);
        return false;
    }
    // Forgets the statements kept on the connection, before it closes. They outlive a change of a
    // table's shape: each engine prepares them again by itself when it finds one.
    virtual void DimenticaIstruzioni() {}
    // How many statements a connection keeps prepared, the first prepared forgotten first. A
    // section's recompute sends some 80 different statements and a batch sends them again for
    // every return, in the same order: with fewer kept, each one is gone before it comes back
    // and is prepared again every time.
    static constexpr int IstruzioniTenute = 256;

    // ---- Tables, columns and indexes (LibDBTabelle.cpp, LibDBTabelleDialetto.cpp) ----
    virtual bool EsisteTabella(QSqlDatabase& Db, const QString& Nome) const = 0;
    // Renames a table; its index (when ConIndice) follows it from NomeIndiceOld to NomeIndiceNew.
    virtual void RinominaTabella(TUniConnection& c, const QString& NomeOld, const QString& NomeNew,
                                 bool ConIndice, const QString& NomeIndiceOld,
                                 const QString& NomeIndiceNew) const = 0;
    // Gives the columns marked Cambiato their new default; Colonne lists every column of the
    // table, in order, with the default it keeps or gets.
    virtual void ImpostaDefaultColonne(TUniConnection& c, const QString& Tabella,
                                       const QList<TDefaultColonna>& Colonne) const = 0;

    // ---- Backup and restore of whole databases (LibBackup.cpp) ----
    // Copies the database into one file of the engine's own (checked when Verifica; SQLite checks
    // it always). Throws EUniError.
    virtual void CopiaDatabase(TUniConnection& c, const QString& NomeDatabase, const QString& FileCopia,
                               bool Verifica) const = 0;
    // Makes a checked copy of a database from a backup's content, beside the database it is to
    // replace: Estrai writes the content into the file it is given. Returns the copy's name (for
    // SostituisciDatabase or ScartaRipristino). Throws EUniError, leaving nothing behind.
    virtual QString PreparaRipristino(TUniDB& Sessione, const QString& NomeDatabase, const QString& Stampo,
                                      const std::function<void(const QString&)>& Estrai) const = 0;
    // Puts the prepared copy in the database's place (nobody connected to it); on failure the old
    // database stays. A process stopped at any point leaves the old database or the new one under
    // the name, never none (CompletaSostituzioni finishes what the engine cannot do in one
    // step). An old database found Danneggiato is not worked on: where it is a file it is kept
    // as found, with its log, beside the new one, and answered (empty where none is kept); it
    // takes the name it is kept under with ConservaDanneggiato, once that has been said. Throws
    // EUniError.
    virtual TDanneggiatoConservato SostituisciDatabase(TUniDB& Sessione, const QString& NomeDatabase,
                                                       const QString& Copia, const QString& Stampo, bool Esiste,
                                                       bool Danneggiato) const = 0;
    // The damaged database a restore kept takes the name it is kept under. Throws EUniError,
    // leaving under the restore's name what it could not rename.
    virtual void ConservaDanneggiato(const TDanneggiatoConservato& Conservato) const { Q_UNUSED(Conservato); }
    virtual void ScartaRipristino(TUniDB& Sessione, const QString& Copia) const = 0;
    // At connection to a server: finishes or undoes the restores a stopped process left half done,
    // and removes what they left beside the databases. Answers, once each, the restores it found
    // undone or undid (not those that had done their work), and the damaged databases kept that
    // no message has named yet (left under the name they had: ConservaDanneggiato gives them the
    // one they are kept under). Throws EUniError.
    virtual QList<TRipristinoInterrotto> CompletaSostituzioni(TUniDB& Sessione) const {
        Q_UNUSED(Sessione);
        return {};
    }

    // ---- Lock manager (LibLockUtils.cpp) ----
    // Readies the lock manager's own connection, just opened: its first read waits, within a
    // bound, for a store another process is making ready; after that it never waits for the
    // engine's locks, since the lock manager tries its semaphore again by itself. Throws EUniError
    // for a store that cannot be read or written.
    virtual void PreparaConnessioneLocks(QSqlDatabase& Db) const = 0;
    // Begins a transaction and takes in it, without waiting, the semaphore named Nome; false, with
    // no transaction left open, when another connection holds it. Throws EUniError when the store
    // itself refuses (it cannot be opened or written): that is no holder to wait for. The engine frees the semaphore
    // when the transaction ends or when the holder's connection dies.
    virtual bool ProvaSemaforoLocks(QSqlDatabase& Db, const QString& Nome) const = 0;
    // What tells the server's present life from its earlier ones (it changes when the server
    // starts again, and reads the same on every connection): entries of the lock list written in
    // an earlier life were written by connections that ended with it. Throws EUniError.
    virtual QString AvvioServerLocks(QSqlDatabase& Db) const = 0;
    // How many seconds ago the server's present life began, by the server's own clock. Where the
    // programs end with the server (ProgrammiOltreIlRiavvio false) nobody is waited for after a
    // restart: the life has always been long enough. Throws EUniError.
    virtual double SecondiDallAvvioLocks(QSqlDatabase& Db) const {
        Q_UNUSED(Db);
        return std::numeric_limits<double>::infinity();
    }
    // Marks, on the lock manager's connection Db just readied, that the process of print Impronta
    // (ImprontaProcesso) works with the server, for as long as the connection lives: the engine drops
    // the mark with it, however the process ends. True where the other workstations can then ask
    // the server about it (ProcessoCollegatoLocks); false where the engine keeps no sessions they
    // see (a store that is a file of this machine). Throws EUniError.
    virtual bool SegnaProcessoLocks(QSqlDatabase& Db, const QString& Impronta) const {
        Q_UNUSED(Db);
        Q_UNUSED(Impronta);
        return false;
    }
    // Whether the process of print Impronta has its connection to the server now, as its mark
    // (SegnaProcessoLocks) tells; nullopt where the engine cannot tell. Throws EUniError.
    virtual std::optional<bool> ProcessoCollegatoLocks(QSqlDatabase& Db, const QString& Impronta) const {
        Q_UNUSED(Db);
        Q_UNUSED(Impronta);
        return std::nullopt;
    }
    // Whether the server has ended the lock manager's connection (it stopped, or restarted), as far
    // as the connection tells without sending anything: nothing waits on a network that went
    // silent.
    virtual bool ConnessioneLocksTerminata(QSqlDatabase& Db) const {
        Q_UNUSED(Db);
        return false;
    }
    // Starts a look, with a connection of its own set up as Db, at whether the server takes
    // connections again; nullptr where the engine has no server of its own to look at.
    virtual std::unique_ptr<TSondaServer> SondaServerLocks(const QSqlDatabase& Db) const {
        Q_UNUSED(Db);
        return nullptr;
    }
    // The reader, for the lock manager's connection Db, of a mark of the store's contents that
    // tells without reading the list whether anybody else wrote it; nullptr where the engine keeps
    // none that costs less than the list's own read (a server's every exchange is a round trip),
    // or the connection cannot make one now.
    virtual std::unique_ptr<TVersioneStore> VersioneStoreLocks(QSqlDatabase& Db) const {
        Q_UNUSED(Db);
        return nullptr;
    }
    // The reader, for the lock manager's connection Db, of the list in table Tabella that
    // brings its text only when it changed (TLetturaListaLocks); nullptr where the engine reads
    // the list no cheaper that way, or the connection cannot make one now.
    virtual std::unique_ptr<TLetturaListaLocks> LetturaListaLocks(QSqlDatabase& Db, const QString& Tabella) const {
        Q_UNUSED(Db);
        Q_UNUSED(Tabella);
        return nullptr;
    }
    // Where every exchange with the store is a round trip: takes the semaphore as
    // ProvaSemaforoLocks, then sets the savepoint and runs the read, all in one exchange. Nullopt
    // where the engine does not, or when this way did not answer (nothing then left open): the
    // caller takes the semaphore with ProvaSemaforoLocks and reads after it.
    virtual std::optional<TPresaLocks> ProvaSemaforoELeggiLocks(QSqlDatabase& Db, const QString& Nome,
                                                                const QString& Savepoint,
                                                                const QString& Lettura) const {
        Q_UNUSED(Db);
        Q_UNUSED(Nome);
        Q_UNUSED(Savepoint);
        Q_UNUSED(Lettura);
        return std::nullopt;
    }
    // Likewise, the hold's last statement (its ? bound to Valori) and the commit in one exchange;
    // nullopt where the engine does not, or when nothing was sent.
    virtual std::optional<TConfermaLocks> EseguiEConfermaLocks(QSqlDatabase& Db, const QString& SQL,
                                                               const QVariantList& Valori) const {
        Q_UNUSED(Db);
        Q_UNUSED(SQL);
        Q_UNUSED(Valori);
        return std::nullopt;
    }

protected:
    explicit TDialettoDB(TFattiMotore Fatti) : FFatti(std::move(Fatti)) {}
    // The program's column types in the engine's terms (AdattaDefinizione).
    virtual QString AdattaTipi(QSqlDatabase& Db, const QString& Testo) const = 0;
    // The kind of field of a decimal column: up to 14 digits and 4 decimals a BCD, else FMTBcd.
    static TTipoDatoCampo TipoDecimale(int Cifre, int Decimali);

private:
    TFattiMotore FFatti;
};

// "yyyy-mm-dd" at the start of an engine's own text (bytes); an invalid date when it is not one.
QDate DataIsoGrezza(const char* Testo, qsizetype Lunghezza);

std::unique_ptr<TDialettoDB> CreaDialettoSQLite();
std::unique_ptr<TDialettoDB> CreaDialettoPostgreSQL();
std::unique_ptr<TDialettoDB> CreaDialetto(TMotoreDB Motore);
// The dialect of the engine the server's name points to.
std::unique_ptr<TDialettoDB> CreaDialettoPerServer(const QString& Server);
