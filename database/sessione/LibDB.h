#pragma once

// The one database session of the program (TUniDB), its datasets and the global routines every
// subsystem uses to run SQL.
//
// Two engines stand behind the session, each through a dialect (LibDBDialetto.h):
//  - SQLite, the default: the "server" is a folder and a database is the file <folder>/<name>.db;
//  - PostgreSQL, the shared server of an office: the server is written "pg:<host>[:<port>]"
//    (the host may be the folder of a local socket), user and password come from TDBParams.
//
// SQL text: the program writes its literals between double quotes; the global EseguiQuery and
// EseguiSQL turn them into apostrophe literals (PreparaTestoSQL) and the session turns every
// apostrophe literal into a bound parameter before anything reaches the engine. A text with an
// unbalanced quote, or with ";" or a comment outside a literal, is refused.

#include "framework/LibEccezioni.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct TDBParams;
class TDialettoDB;
struct TDanneggiatoConservato;
enum TMsgDlgType : quint8;
struct TEsitoDiretto;
struct TInfoBackup;
class TUniConnection;
class TUniDB;
class QSqlQuery;

// ---------------------------------------------------------------------------------------------
// Errors of the data-access layer

enum TTipoErroreDB {
    teGenerico,
    teTimeoutLock,       // the engine's lock time-out (SQLite busy, PostgreSQL lock_timeout 55P03)
    teConnessionePersa,  // the server ended the connection
    teTestoSQLNonValido, // refused before sending: unbalanced quote, ";" or comment
    teRecordCambiato,    // the row written or deleted is no longer as it was read
    tePossessoNegato,    // refused before sending: another workstation holds the return written
};

// Why the engine refused to write, as far as the user can be told: the dialect reads it from the
// engine's code of the error.
enum TCausaRifiuto {
    crSconosciuta,
    crChiaveDuplicata, // another row has the same key
    crValoreMancante,  // a column that must have a value has none
    crFuoriIntervallo, // a value too large or too long for its column
    crVincolo,         // a check of the table (a constraint, a trigger) refused the values
    crDiscoPieno,
    crErroreDisco,     // the disk failed to write
    crSolaLettura,     // the database file or the server takes reads only
    crPermesso,        // the login may not write
};

// The cause in the user's words; empty for crSconosciuta.
QString MotivoRifiuto(TCausaRifiuto Causa);
// A refusal of the database as a whole (its disk, its being read-only, the login's rights), not of
// the values written: writing again at once will not mend it.
bool RifiutoDelDatabase(TCausaRifiuto Causa);

// Raised by the data-access layer (connection, commands, datasets); the session's methods catch
// it, report it under their own name and return their neutral result.
class EUniError : public EDatabaseError {
public:
    EUniError(const QString& Messaggio, TTipoErroreDB Tipo = teGenerico, QString CodiceErrore = {});
    QString ClassName() const override { return QStringLiteral("EUniError"); }
    // The engine's error number when it has one (SQLite result code), else 0.
    qint32 NumeroErrore() const override;
    const QString& Messaggio() const { return Message(); }
    TTipoErroreDB Tipo() const { return FTipo; }
    // The engine's own code (SQLite result code, PostgreSQL SQLSTATE), empty when none.
    const QString& CodiceErrore() const { return FCodiceErrore; }
    // The statement that failed wrote into Tabella, and the engine refused it for Causa.
    void ImpostaScritturaRifiutata(QString Tabella, TCausaRifiuto Causa);
    // For a refused write: "Impossibile scrivere in" the table's title (as the user knows the
    // table) and why; empty for any other error.
    QStringList RigheCausa() const override;
    // A cause the layer that met it tells whole in the user's words (a file this user may not
    // write): the report shows these lines first.
    void ImpostaRigheCausa(QStringList Righe) { FRigheCausa = std::move(Righe); }
    bool CausaGiaDetta() const override { return FCausaGiaDetta; }
    void SegnaCausaGiaDetta() { FCausaGiaDetta = true; }

private:
    TTipoErroreDB FTipo;
    QString FCodiceErrore;
    QString FTabellaScritta;
    TCausaRifiuto FCausaRifiuto = crSconosciuta;
    QStringList FRigheCausa;
    bool FCausaGiaDetta = false;
};

// Why the server refused a connection, in the user's words.
struct TCausaConnessione {
    QString Testo;        // empty when the engine's text says nothing the program knows
    bool Accesso = false; // the server answered but refused the login (user, password, rights)
};

// ---------------------------------------------------------------------------------------------
// SQL text as it reaches the engine: the statement with "?" in place of every literal, and the
// literals' values in order.

struct TTestoSQL {
    QString Testo;
    QVariantList Parametri;
    // A statement that defines objects (create, alter, drop): engines take no bound values
    // there, so its literals are written back into the text, quoted, just before it is sent.
    bool Definizione = false;
};

// Statements that define objects (create, alter, drop, grant, revoke, comment).
bool IstruzioneDiDefinizione(QStringView Testo);
// Statements an engine can prepare once and run again (select, insert, update, delete, with).
bool IstruzionePreparabile(QStringView Testo);
// Whether it begins, commits or rolls back a transaction.
bool IstruzioneDiTransazione(QStringView Testo);
// The table an insert, update or delete writes (as the statement names it); empty for any other
// statement.
QString TabellaScritta(QStringView Testo);
// The values a statement's text gives column Colonna in the rows it writes: an insert's values for
// it (none when it does not name the column), and the values an update's or a delete's condition
// holds it to ("col = ?", "col in (?, ...)", "upper(col) = ?", "col is null": none), with those an
// update sets it to. nullopt where the text does not say: rows copied from a query, a condition
// with "or" or without the column, a value computed.
std::optional<QVariantList> ValoriColonnaScritta(const TTestoSQL& Testo, QStringView Colonna);
// The same read from the text alone: the positions among the statement's values of those it gives
// the column (the text says it whatever values a run binds, so it is read once for each text); and
// the values at those positions.
std::optional<QList<int>> PosizioniColonnaScritta(QStringView Testo, QStringView Colonna);
QVariantList ValoriPosizioni(const TTestoSQL& Testo, const QList<int>& Posizioni);

// The text of a definition with its literals written back, each quoted as a literal.
QString InserisciLetterali(const TTestoSQL& Testo);

// Splits session text (apostrophe literals, "double-quoted" or [bracketed] identifiers) into a
// statement with "?" placeholders and its values; "#name" and "##name" become quoted identifiers.
// Throws EUniError(teTestoSQLNonValido) for an unbalanced quote or bracket, and for ";" (other
// than at the very end), "--" or "/*" outside a literal. With Script, ";" separates statements
// and the result holds one entry per statement.
std::vector<TTestoSQL> AnalizzaTestoSQL(const QString& SQL, bool Script = false);
// The program's own text (literals between double quotes, see PreparaTestoSQL) checked, converted
// and split in one pass: Testo is what AnalizzaTestoSQL gives of PreparaTestoSQL(SQL). False for
// a text that those refuse, and for an unusual one (a quote inside a [name]): the caller takes
// the long way, whose checks report it.
bool AnalizzaTestoProgramma(const QString& SQL, TTestoSQL& Testo);

// ---------------------------------------------------------------------------------------------
// Datasets

enum TTipoDatoCampo {
    tdSconosciuto,
    tdStringa, // text with a length (varchar)
    tdMemo,    // text without a length
    tdIntero,
    tdFloat,
    tdBCD,    // decimal up to 14 digits and 4 decimals; Size = scale
    tdFMTBcd, // any wider decimal; Size = scale
    tdData,
    tdDataOra,
    tdBooleano,
    tdBlob,
};

// One column of a dataset as the engine describes it.
struct TDefCampo {
    QString Nome;
    TTipoDatoCampo Tipo = tdSconosciuto;
    int Size = 0;       // length of a text, scale of a decimal, 0 otherwise
    int Precisione = 0; // digits of a decimal
};

enum TStatoDataSet { dsInattivo, dsNavigazione, dsModifica, dsInserimento };

// What both engines bind as null: a null variant and a null or invalid value of the types that
// have one (an empty text that is a null string, an invalid date).
bool ValoreLegatoNullo(const QVariant& Valore);

class TDataSet;

// The rows of a result as the engine gave them, each value converted to its column's type only
// when it is read: the result stays one buffer of the engine's, freed in one step, and a reader
// pays for the values it reads, not for a copy of them all.
class TSorgenteRighe {
public:
    virtual ~TSorgenteRighe() = default;
    virtual int NumeroRighe() const = 0;
    // Column Colonna of row Riga (both 0-based), of its column's type; a null QVariant for null
    // and out of range.
    virtual QVariant Valore(int Riga, int Colonna) const = 0;
    // The same value in place, where the source keeps its values converted; else nullptr.
    virtual const QVariant* ValoreInPosto(int Riga, int Colonna) const {
        Q_UNUSED(Riga);
        Q_UNUSED(Colonna);
        return nullptr;
    }
};

// A field of the current record (or of the record being edited).
class TCampo {
public:
    TCampo(TDataSet* DataSet, int Indice, TDefCampo Def);
    const QString& FieldName() const { return FDef.Nome; }
    TTipoDatoCampo DataType() const { return FDef.Tipo; }
    int Size() const { return FDef.Size; }
    int Precisione() const { return FDef.Precisione; }
    int FieldNo() const { return FIndice + 1; } // 1-based
    int Indice() const { return FIndice; }      // 0-based
    const TDefCampo& Definizione() const { return FDef; }
    TDataSet* DataSet() const { return FDataSet; }

    // The value as the column type gives it: QString, qlonglong, double (decimals too), QDate,
    // QDateTime, bool, QByteArray; a null QVariant for null.
    QVariant Value() const;
    // The same value in place, valid until the dataset moves or changes.
    const QVariant& Valore() const;
    bool IsNull() const;
    // Text as the program shows it: dates "dd/mm/yyyy", decimals with ",", null as "".
    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;

    // Only in edit or insert state. The value is converted to the column type; a text for a date
    // is read as "dd/mm/yyyy" (or ISO); an empty text for anything but a text column is null.
    void SetValue(const QVariant& Valore);
    void SetAsString(const QString& Valore);
    void Clear();

private:
    TDataSet* FDataSet;
    int FIndice;
    TDefCampo FDef;
};

// Every object the session runs SQL through: datasets, commands and scripts. Its action (open or
// execute) is what ReExecuteDataSetOnError repeats after a lock time-out.
class TUniComponente {
public:
    virtual ~TUniComponente() = default;
    virtual QString ClassName() const = 0;
    // The component's action; throws EUniError.
    virtual void EseguiAzione() = 0;
};

// A client-side dataset: all rows are read at open and can be walked both ways, searched
// (ignoring case), filtered, edited, appended and deleted; changes are written to the table at
// once (Post, Delete) with bound values, the row being identified by the engine's row id.
class TDataSet : public TUniComponente {
public:
    ~TDataSet() override;

    // Opening and closing (Open throws EUniError)
    bool Active() const { return FAttivo; }
    void Open();
    void Close();
    void Refresh(); // reads the rows again, keeping the position when possible
    void EseguiAzione() override { Open(); }
    TStatoDataSet State() const { return FStato; }

    // Navigation over the rows that pass the filter
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 when there is no row
    void SetRecNo(int Numero);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int Distanza);
    // The row itself, whatever the filter and the order around it: the current one can be found
    // again after the filter changes (-1: no current row). VaiASegnalibro is false when that row
    // is not among the rows the filter lets through, and the position is then unchanged.
    int Segnalibro() const;
    bool VaiASegnalibro(int Segnalibro);
    // Field Indice of row Numero (1-based, as RecNo) without moving there: what a view reads.
    QVariant ValoreRiga(int Numero, int Indice) const;

    // Fields
    int FieldCount() const { return int(FCampi.size()); }
    TCampo* Fields(int Indice) const;               // 0-based; nullptr out of range
    TCampo* FindField(const QString& Nome) const;   // ignoring case; nullptr when missing
    TCampo* FieldByName(const QString& Nome) const; // throws EUniError when missing
    QStringList NomiCampi() const;
    QList<TDefCampo> DefinizioniCampi() const;

    // Search: the first row (from the first, in filter order) whose fields equal the values;
    // texts compare ignoring case when IgnoraMaiuscole, and also with a prefix when Parziale.
    // Found: it becomes the current row.
    bool Locate(const QStringList& Campi, const QVariantList& Valori, bool IgnoraMaiuscole = true,
                bool Parziale = false);
    bool Locate(const QString& Campo, const QVariant& Valore, bool IgnoraMaiuscole = true) {
        return Locate(QStringList{Campo}, QVariantList{Valore}, IgnoraMaiuscole);
    }

    // Editing (throw EUniError on failure, leaving the dataset in its edit state)
    void Edit();
    void Append();
    void Insert() { Append(); }
    void Post();
    void Cancel();
    void Delete();
    bool Modificabile() const { return !FSolaLettura; }
    void SetSolaLettura(bool Valore) { FSolaLettura = Valore; }
    // Whether a row written is read back from the table (its defaults and the values as the
    // columns keep them); off for a caller that lets the dataset go right after writing.
    void SetRileggiScritte(bool Valore) { FRileggiScritte = Valore; }
    // Called by Append on the new record, before the caller fills it.
    void SetOnNewRecord(std::function<void(TDataSet*)> Gestore) { FOnNewRecord = std::move(Gestore); }

    // Client-side filter: a condition on the fields ("key1 = 'X' and (a like 'b%' or c is
    // null)", comparisons =, <>, <, >, <=, >=, like [escape 'c'], is [not] null, and/or/not,
    // parentheses; a field may be written [in brackets]).
    // A condition that cannot be read throws EUniError when it is applied.
    const QString& Filter() const { return FFiltro; }
    void SetFilter(const QString& Condizione);
    bool Filtered() const { return FFiltrato; }
    void SetFiltered(bool Valore);
    bool FiltroIgnoraMaiuscole() const { return FFiltroIgnoraMaiuscole; }
    void SetFiltroIgnoraMaiuscole(bool Valore);

    // Server-side condition added to the statement the next time the dataset is opened or
    // refreshed; session text, checked like every statement.
    const QString& FiltroSQL() const { return FFiltroSQL; }
    void SetFiltroSQL(const QString& Condizione) { FFiltroSQL = Condizione; }

    // The table that Post and Delete write to (empty: the dataset cannot be written).
    virtual QString NomeTabellaAggiornamento() const = 0;

    // Internal: the value of column Indice in the current (or edited) record, in place.
    const QVariant& ValoreCorrente(int Indice) const;
    void ImpostaValoreCorrente(int Indice, const QVariant& Valore);

protected:
    explicit TDataSet(TUniConnection* Connessione);

    // Reads the rows: column definitions and values, as a list or as the engine's own result;
    // with ColonnaId, column 0 of each row is its row id and the fields follow it.
    struct TRisultato {
        QList<TDefCampo> Colonne;
        QList<QVector<QVariant>> Righe;
        std::shared_ptr<const TSorgenteRighe> Sorgente; // in place of Righe
        bool ColonnaId = false;
    };
    virtual TRisultato LeggiRighe() = 0;
    // Writes a change to the server; an in-memory table keeps it only in memory.
    virtual bool ScriveSulServer() const { return true; }
    TUniConnection* Connessione() const { return FConnessione; }

private:
    friend class TUniDB;
    struct TRighe; // the rows read and those the dataset changed or added (LibDBDataSet.cpp)
    void CostruisciCampi(const QList<TDefCampo>& Colonne);
    void ApplicaFiltro();
    void PosizionaSuVisibile(int Visibile);
    QVariant IdRiga(int Riga);
    // Every column (but large objects) with the value read: a row changed since by anyone no
    // longer matches, whether or not the engine's row id changes with it.
    QString CondizioneRigaLetta(int Riga, QVariantList& Parametri) const;
    // " where ..." of a write to the row: its id and the values read.
    QString CondizioneScrittura(int Riga, QVariantList& Parametri);
    void ScriviModifica(int Riga, const QVector<QVariant>& Nuova);
    void ScriviInserimento(QVector<QVariant>& Nuova, QVariant& Id);
    void ScriviCancellazione(int Riga);
    QVector<QVariant> RileggiRiga(const QVariant& Id);

public:
    struct TFiltroCompilato; // the client filter, read once per condition

private:
    TUniConnection* FConnessione;
    std::vector<std::unique_ptr<TCampo>> FCampi;
    std::unique_ptr<TRighe> FRighe;
    QList<int> FVisibili; // indices into FRighe of the rows that pass the filter
    int FCorrente = -1;   // index into FVisibili
    bool FEof = true;
    bool FBof = true;
    bool FAttivo = false;
    bool FSolaLettura = false;
    bool FRileggiScritte = true;
    TStatoDataSet FStato = dsInattivo;
    QVector<QVariant> FBuffer; // the record being edited or inserted
    QString FFiltro;
    bool FFiltrato = false;
    bool FFiltroIgnoraMaiuscole = false;
    QString FFiltroSQL;
    std::shared_ptr<TFiltroCompilato> FFiltroCompilato;

protected:
    // For in-memory tables: define the columns of an empty, open dataset.
    void DefinisciColonne(const QList<TDefCampo>& Colonne);

private:
    std::function<void(TDataSet*)> FOnNewRecord;
};

// A read query (the result of EseguiQuery). It can be written when it reads from one table.
class TUniQuery : public TDataSet {
public:
    explicit TUniQuery(TUniConnection* Connessione) : TDataSet(Connessione) {}
    QString ClassName() const override { return QStringLiteral("TUniQuery"); }
    // The statement in session text; for one given already split (SetAnalizzato), made from the
    // program's text the first time it is asked for (a report, the name of the table it reads).
    const QString& SQL() const;
    void SetSQL(const QString& Testo);
    // The statement already split from the program's text TestoProgramma (AnalizzaTestoProgramma):
    // read as it is, without reading its text again.
    void SetAnalizzato(const QString& TestoProgramma, TTestoSQL Analizzato);
    QString NomeTabellaAggiornamento() const override;

protected:
    TRisultato LeggiRighe() override;

private:
    mutable QString FSQL;
    QString FProgramma;
    std::optional<TTestoSQL> FAnalizzato;
};

// A whole table (the result of LockTabella).
class TUniTable : public TDataSet {
public:
    explicit TUniTable(TUniConnection* Connessione) : TDataSet(Connessione) {}
    QString ClassName() const override { return QStringLiteral("TUniTable"); }
    const QString& TableName() const { return FNomeTabella; }
    void SetTableName(const QString& Nome) { FNomeTabella = Nome; }
    QString NomeTabellaAggiornamento() const override { return FNomeTabella; }

protected:
    TRisultato LeggiRighe() override;

private:
    QString FNomeTabella;
};

// An in-memory table: columns defined by the program, rows kept only in memory.
class TVirtualTable : public TDataSet {
public:
    TVirtualTable() : TDataSet(nullptr) {}
    QString ClassName() const override { return QStringLiteral("TVirtualTable"); }
    QString NomeTabellaAggiornamento() const override { return QStringLiteral("Tabella virtuale"); }
    // Defines the columns and opens the table empty.
    void CreaColonne(const QList<TDefCampo>& Colonne) { DefinisciColonne(Colonne); }
    void EseguiAzione() override;

protected:
    TRisultato LeggiRighe() override;
    bool ScriveSulServer() const override { return false; }
};

// A statement without a result.
class TUniSQL : public TUniComponente {
public:
    explicit TUniSQL(TUniConnection* Connessione) : FConnessione(Connessione) {}
    QString ClassName() const override { return QStringLiteral("TUniSQL"); }
    QString SQL;
    // The statement already split (AnalizzaTestoProgramma): run in place of SQL.
    const TTestoSQL* Analizzato = nullptr;
    int RowsAffected = 0;
    void EseguiAzione() override;

private:
    TUniConnection* FConnessione;
};

// Several statements separated by ";".
class TUniScript : public TUniComponente {
public:
    explicit TUniScript(TUniConnection* Connessione) : FConnessione(Connessione) {}
    QString ClassName() const override { return QStringLiteral("TUniScript"); }
    QString SQL;
    int RowsAffected = 0;
    void EseguiAzione() override;

private:
    TUniConnection* FConnessione;
};

// ---------------------------------------------------------------------------------------------
// The connection to one engine

// What the connection asks when the server ends it and a new connection tried at once failed too:
// true = reconnect and repeat the operation. Causa as the platform numbers it: 1 Execute, 2 Open,
// 6 TransStart, 8 Connect; Errore the engine's refusal of the last new connection (empty when
// none was tried).
using TGestoreConnessionePersa =
    std::function<bool(const QString& NomeComponente, int Causa, const QString& Errore)>;
// What the connection tells, once, when the engine finds its database damaged; Errore is the
// engine's own text.
using TGestoreDatabaseDanneggiato = std::function<void(const QString& Errore)>;

class TUniConnection {
public:
    explicit TUniConnection(std::unique_ptr<TDialettoDB> Dialetto);
    ~TUniConnection();

    TDialettoDB& Dialetto() const { return *FDialetto; }
    // Connects to the server, onto the database named (empty: none selected), in one connection.
    // Throws EUniError.
    void Connetti(const QString& Server, const QString& Utente, const QString& Password,
                  const QString& Database = {});
    void Disconnetti();
    bool Connesso() const;
    const QString& Server() const { return FServer; }
    const QString& Utente() const { return FUtente; }
    const QString& Password() const { return FPassword; }

    // The current database: empty text for none ("master").
    const QString& Database() const { return FDatabase; }
    // Selects a database (empty: none). Throws EUniError.
    void ImpostaDatabase(const QString& Nome);

    // Statements in session text (apostrophe literals, see AnalizzaTestoSQL). Throw EUniError.
    int Esegui(const QString& SQL);
    int EseguiScript(const QString& SQL);
    // Statements already split into text and values (the dialect's own and the datasets').
    int EseguiPreparato(const TTestoSQL& Testo, QVariant* IdInserito = nullptr);
    struct TRisultato {
        QList<TDefCampo> Colonne;
        QList<QVector<QVariant>> Righe;
        // The rows as the engine's own result, in place of Righe: only when Apri is asked for it.
        std::shared_ptr<const TSorgenteRighe> Sorgente;
    };
    // With ComeSorgente the rows may come back as a source (Righe then empty): a dataset's way.
    TRisultato Apri(const TTestoSQL& Testo, bool ComeSorgente = false);
    // How many statements writing into the table this connection has sent: a reader that holds
    // rows compares two counts to learn whether its own session may have changed them in between,
    // which another connection's change never does.
    quint64 ScrittureTabella(const QString& Tabella) const;
    // A read of the dialect's catalog on the connection, through the same reconnection as every
    // statement.
    void Catalogo(const std::function<void(QSqlDatabase& Db)>& Lettura);

    // Transactions. A Chiave given is taken with the start where the engine can
    // (TDialettoDB::IniziaTenendoChiave): true when it was, and the caller then holds it.
    bool StartTransaction(const QString& Chiave = {});
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransazione; }
    // While one lives, a statement of the open transaction that fails ends the transaction instead
    // of being undone alone: a caller whose transaction is rolled back whole at any failure spares
    // the savepoint that would undo just that statement, set before each one on an engine that
    // needs one. Once a statement has failed, every further statement of the transaction is
    // refused, on either engine, and its commit rolls it back and says so. They nest.
    class TTransazioneIndivisa {
    public:
        explicit TTransazioneIndivisa(TUniConnection& Connessione);
        ~TTransazioneIndivisa();
        TTransazioneIndivisa(const TTransazioneIndivisa&) = delete;
        TTransazioneIndivisa& operator=(const TTransazioneIndivisa&) = delete;

    private:
        TUniConnection& FConnessione;
    };
    // How many transactions this connection has started, or tried to: the open one is told from an
    // earlier one.
    quint64 NumeroTransazioni() const { return FTransazioni; }
    // The number of the last transaction whose commit the server confirmed (0: none yet).
    quint64 UltimaConfermata() const { return FConfermata; }
    int TransactionCount() const { return FInTransazione ? 1 : 0; }

    // Lock time-out of the engine, in milliseconds (how long one attempt waits for a lock).
    int TimeoutLock() const { return FTimeoutLock; }
    void ImpostaTimeoutLock(int Ms);

    void ImpostaGestoreConnessionePersa(TGestoreConnessionePersa Gestore) {
        FConnessionePersa = std::move(Gestore);
    }
    // A database the engine finds damaged, at any statement or at VerificaDatabase, is written no
    // more by this connection until another database (or a restored one) is selected: every
    // write is refused before it is sent, and the engine itself is told to write nothing into it.
    // The first finding is told to the manager, with the engine's own words; every statement that
    // meets the damage, or is refused for it, throws EUniError saying so in the user's words
    // (once the manager has told it, an error whose cause was said).
    void ImpostaGestoreDatabaseDanneggiato(TGestoreDatabaseDanneggiato Gestore) {
        FDatabaseDanneggiato = std::move(Gestore);
    }
    bool DatabaseDanneggiato() const { return FDanneggiato; }
    // The engine's finding Errore, made outside a statement (the check of a copy of the
    // database), taken as one: the error to throw in its place.
    EUniError Danneggiato(const EUniError& Errore);
    // Throws Errore, met by a read of this connection's outside a statement (a long read stepped
    // as it is walked), as a statement throws it: a damaged database is taken as such first.
    [[noreturn]] void Rilancia(const EUniError& Errore);
    // The engine's own quick check of the current database, where it has one (throws EUniError).
    void VerificaDatabase();
    // The Qt connection name (for the dialect and the tests).
    const QString& NomeConnessione() const { return FNomeConnessione; }
    // The Qt connection itself, for the dialects' own statements.
    QSqlDatabase Db() const { return FDb; }

private:
    template <typename F> auto ConRiconnessione(const QString& Componente, int Causa, F&& Azione);
    // What a statement met by the damage, or refused for it, throws.
    EUniError ErroreDanneggiato(const QString& CodiceErrore) const;
    // Closes the Qt connection; a sound database closed is told to the dialect.
    void Chiudi_();
    void Apri_(const QString& Database);
    void Riconnetti();
    int EseguiSingolo(const TTestoSQL& Testo, QVariant* IdInserito);
    TTestoSQL PerMotore(const TTestoSQL& Testo) const;
    // Statements prepared once and run again with new values (the last 64 used).
    std::shared_ptr<QSqlQuery> Istruzione(const QString& Testo, bool Lettura, bool Preparata, bool& DallaCache);
    void DimenticaIstruzione(const QString& Testo, bool Lettura);
    void SvuotaCache();
    bool EseguiDiretto(const TTestoSQL& Testo, bool Lettura, bool ConId, TEsitoDiretto& Esito);
    // Mostrata: the statement was shown to the monitor already, on its way to the engine's library.
    std::shared_ptr<QSqlQuery> EseguiIstruzione(const TTestoSQL& Testo, bool Lettura, bool Preparata,
                                                bool Mostrata, bool& Savepoint);
    void ChiudiIstruzione(QSqlQuery& q, bool Savepoint);
    void PreparaSavepoint(QSqlDatabase& Db);
    void AnnullaIstruzione(QSqlDatabase& Db);
    // Whether a savepoint is set before a statement: inside a transaction that is not undivided,
    // on an engine that needs one.
    bool ConSavepoint() const;
    // After a statement failed (Savepoint: one was set before it) or ran.
    void IstruzioneNonRiuscita(QSqlDatabase& Db, const EUniError& Errore, bool Savepoint);
    void IstruzioneRiuscita(bool Lettura);
    // Throws when the open transaction was lost to a failed statement of an undivided one.
    void VerificaTransazioneValida() const;
    TRisultato ApriSingolo(const TTestoSQL& Testo, bool ComeSorgente);
    // The table a statement's text writes (TabellaScritta), as written and in lower case: read
    // once for each text, since a statement runs again and again with new values only.
    struct TTabellaTesto {
        QString Tabella;
        QString Minuscola;
    };
    const TTabellaTesto& TabellaDelTesto(const QString& Testo);

    std::unique_ptr<TDialettoDB> FDialetto;
    QString FNomeConnessione;
    QSqlDatabase FDb; // open while connected; looked up by name no more than once
    QString FServer, FUtente, FPassword, FDatabase;
    bool FInTransazione = false;
    QHash<QString, quint64> FScrittureTabelle; // by the table's name in lower case
    QHash<QString, TTabellaTesto> FTabelleTesti;
    quint64 FTransazioni = 0;
    quint64 FConfermata = 0;
    int FTimeoutLock = 1000;
    TGestoreConnessionePersa FConnessionePersa;
    TGestoreDatabaseDanneggiato FDatabaseDanneggiato;
    bool FDanneggiato = false;
    bool FVerificato = false; // the database open passed VerificaDatabase
    enum { svNessuno, svValido, svSuperato } FSavepoint = svNessuno;
    int FIndivisa = 0;       // TTransazioneIndivisa alive
    bool FAnnullata = false; // a statement of the undivided transaction failed
    QHash<QString, std::shared_ptr<QSqlQuery>> FCache;
    std::shared_ptr<QSqlQuery> FComandoSavepoint;
    QStringList FOrdineCache;
};

// ---------------------------------------------------------------------------------------------
// Table locks: the multi-user lock manager is reached through this interface, which the lock
// manager installs. Without one installed every table lock is granted at once.

class TGestoreLockTabelle {
public:
    virtual ~TGestoreLockTabelle() = default;
    // Takes the table lock; false when it was refused or the user gave up (AbortLockOp shows
    // the button to give up in the wait window).
    virtual bool StartLockNomeTabella(const QString& NomeTabella, const QString& InfoLock,
                                      bool AbortLockOp) = 0;
    virtual bool EndLockNomeTabella(const QString& NomeTabella) = 0;
};

// Installs the lock manager (not owned; nullptr removes it) and returns the previous one.
TGestoreLockTabelle* ImpostaGestoreLockTabelle(TGestoreLockTabelle* Gestore);
TGestoreLockTabelle* GestoreLockTabelle();

// What every statement that writes rows on the session's connection passes before it is sent,
// with the table it writes (TabellaScritta, in lower case): the lock manager installs the check of who may write
// a return's rows. It refuses a statement by throwing EUniError. Empty: every write is sent.
using TGuardiaScritture = std::function<void(const TTestoSQL& Testo, const QString& Tabella)>;
extern TGuardiaScritture GuardiaScritture;
// What the start of a transaction on the session's connection sets going, with the transaction's
// number (TUniConnection::NumeroTransazioni): the lock manager sends there the look at the lock
// list that the transaction's writes are checked against, so that its answer comes while the
// transaction's own statements run. Empty: nothing.
using TAvvioTransazione = std::function<void(quint64 Transazione)>;
extern TAvvioTransazione AvvioTransazioneSessione;

// ---------------------------------------------------------------------------------------------
// The session

enum TStatoTransazione { stNessunaTransazione, stInizioTransazione, stTransazioneCompletata };
enum TTipoItem { tiQuery, tiTabella, tiTabellaVirtuale };

// What the server information window shows, one subject per button, in the buttons' order.
enum TInfoServer {
    isVersione,
    isSessioni,
    isConnessioni,
    isSistemaOperativo,
    isServizi,
    isFileDatabase,
    isDatabase,
    isUtenti,
    isDataOra,
    isTipiDati,
    isNumeroInfo
};

// One dataset registered with the session.
class TElemento {
public:
    TElemento(TDataSet* DataSet, TTipoItem Tipo, bool LockAbilitato)
        : FDataSet(DataSet), FTipo(Tipo), FLockAbilitato(LockAbilitato) {}
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Valore) { FDataSet = Valore; }
    TTipoItem Tipo() const { return FTipo; }
    void SetTipo(TTipoItem Valore) { FTipo = Valore; }
    bool LockAbilitato() const { return FLockAbilitato; }
    void SetLockAbilitato(bool Valore) { FLockAbilitato = Valore; }

private:
    TDataSet* FDataSet;
    TTipoItem FTipo;
    bool FLockAbilitato;
};

class TUniDB {
public:
    TUniDB();
    virtual ~TUniDB();
    TUniDB(const TUniDB&) = delete;
    TUniDB& operator=(const TUniDB&) = delete;

    // Connection and databases (sessione/LibDBSessione.cpp)
    bool ConnettiServer(const QString& AServer, const QString& AUtente, const QString& APassword,
                        const QString& AAuthentication);
    void DisconnettiServer();
    bool ConnettiDatabase(const QString& NomeDatabase);
    // Whether the database in use was found damaged, so that nothing is written into it any more:
    // then what the user asked for is not done, and the message says so (NonFatto), naming the
    // file and the backup whose restore mends it.
    bool RifiutaSeDanneggiato(const QString& NonFatto);
    // Whether the last ConnettiDatabase failed on a damaged database that was not restored (the
    // user declined, or there was no sound backup), after saying so.
    bool DannoNonRipristinato() const { return FDannoNonRipristinato; }
    bool DisconnettiDatabase();
    QString GetNomeDatabase();
    bool EsisteDatabase(const QString& NomeDatabase);
    bool CreaDatabase(const QString& NomeDatabase);
    bool EliminaDatabase(const QString& NomeDatabase);
    bool SvuotaDatabase(const QString& NomeDatabase);
    bool ModificaLinguaDatabase();
    bool CheckDatabaseCollate(const QString& NomeDatabase, const QString& Collate);
    bool ChangeDatabaseCollate(const QString& NomeDatabase, const QString& Collate);
    int GetSPID();
    // The names of the databases on the server.
    QStringList GetListaDatabase();

    // The question asked when the server ends the connection; true = "Riprova". Errore, the
    // engine's refusal of a new connection, is told by its cause.
    bool ConnectionLost(const QString& NomeComponente, int ConnLostCause, const QString& Errore = {});
    // A closing, the program's (from its main window's close on) or a window's: a server that
    // cannot be reached is neither asked about again nor waited for. Each step that meets it fails
    // at once and its report goes to the exception log only; the closing's last message tells it
    // once (DoneLocks for the program, TChiusuraFinestra for a window). The program's lasts as long
    // as this session; a window's until FineChiusuraFinestra, and one begun inside another closing
    // belongs to it.
    void IniziaChiusura();
    void IniziaChiusuraFinestra();
    void FineChiusuraFinestra();
    bool InChiusura() const { return FChiusuraProgramma || FChiusureFinestre > 0; }
    // A save the user asked for (EseguiSalvataggio), from its start to its end: a server out of reach
    // is met as in a closing, each step failing at once with nothing asked, and the save's end
    // tells it once. A save inside a closing, or inside another save, belongs to it.
    void IniziaSalvataggioUtente();
    void FineSalvataggioUtente();
    // Whether a server out of reach is asked about no more, for a closing or a save under way.
    bool InterruzioneTrattenuta() const { return InChiusura() || FSalvataggiUtente > 0; }
    // Whether the closing under way is a window's alone, inside no other: its end tells what it met.
    bool UltimaChiusura() const { return FChiusureFinestre == 1 && !FChiusuraProgramma; }
    // The failures the closing (or the save) met because the server could not be reached, in the
    // engine's words (a step's own failure with the step's name first); empty when none.
    const QStringList& ErroriChiusura() const { return FErroriChiusura; }
    // What the closing could not save, as the steps that failed name what they save
    // (TSalvataggio); empty when every step that saves went through.
    const QStringList& NonSalvatiChiusura() const { return FNonSalvati; }
    // Adds one, told once however often it comes; the save under way, if any, was not done.
    void AnnotaErroreChiusura(const QString& Errore);
    // What the step under way saves, from IniziaSalvataggio to FineSalvataggio (TSalvataggio); the
    // innermost one names it.
    void IniziaSalvataggio(const QString& Cosa) { FSalvataggi << Cosa; }
    void FineSalvataggio() { FSalvataggi.removeLast(); }

    // Statements and datasets (sessione/LibDBComandi.cpp)
    bool EseguiSQL(const QString& SQL, const QStringList& NomeTabelleLock, int& RowsAffected,
                   const QString& InfoLock, const QString& NomeFunzione, bool ViewError);
    bool EseguiSQL(const QString& SQL, int& RowsAffected, const QString& NomeFunzione, bool ViewError);
    bool EseguiSQL(const QString& SQL, const QStringList& NomeTabelleLock, const QString& InfoLock,
                   const QString& NomeFunzione, bool ViewError);
    bool EseguiSQL(const QString& SQL, const QString& NomeFunzione = {}, bool ViewError = true);
    // The same for a statement already split; SQL gives its session text, asked for only by a
    // report.
    bool EseguiSQL(const TTestoSQL& Testo, const std::function<QString()>& SQL, const QString& InfoLock,
                   bool ViewError);
    // The same giving the rows the statement touched; a report names NomeFunzione.
    bool EseguiSQL(const TTestoSQL& Testo, const std::function<QString()>& SQL, int& RowsAffected,
                   const QString& NomeFunzione, bool ViewError);
    bool EseguiScript(const QString& Script, int& RowsAffected, bool Preconnetti,
                      const QString& NomeFunzione);
    bool EseguiScript(const QString& Script, bool Preconnetti, const QString& NomeFunzione);
    TUniQuery* EseguiQuery(const QString& SQL, bool AbilitaLock = false, const QString& InfoLock = {},
                           bool ViewError = true);
    // The same for a statement of the program's text (TestoProgramma) already split (Analizzato).
    TUniQuery* EseguiQuery(const QString& TestoProgramma, TTestoSQL Analizzato, bool AbilitaLock,
                           const QString& InfoLock, bool ViewError);
    TUniTable* ApriTabella(const QString& NomeTabella, const QString& InfoLock, bool Apri, bool AbortLockOp,
                           bool AbilitaLock, bool CheckExists);
    void ChiudiDataSet(TUniQuery*& Q);
    void ChiudiDataSet(TUniTable*& T);
    void ChiudiDataSet(TVirtualTable*& V);
    bool FilterSQL(TDataSet* DataSet, const QString& Filter);
    QString GetSQLFromDataSet(TDataSet* DataSet);
    QString GetNomeTabellaFromDataSet(TDataSet* DataSet);
    QString GetNomeTabellaFromQuery(const QString& SQL);
    bool IsTabellaTempLocale(const QString& NomeTabella) const;
    bool IsTabellaTempGlobale(const QString& NomeTabella) const;
    bool IsTabellaTemporanea(const QString& NomeTabella) const;

    // The registry of open datasets (sessione/LibDBComandi.cpp)
    void AggiungiElemento(TDataSet* DataSet, bool LockAbilitato);
    TElemento* GetElemento(TDataSet* DataSet) const;
    int IndexOfElemento(TDataSet* DataSet) const;
    void RimuoviElemento(TDataSet* DataSet);
    void SvuotaListaItem();
    int NumeroElementi() const { return int(FListaElementi.size()); }

    // Properties (Dialetto: sessione/LibDBSessione.cpp)
    const QString& NomeProvider() const { return FNomeProvider; }
    TUniConnection* Connessione() const { return FConnessione.get(); }
    bool Connesso() const { return FConnesso; }
    const QString& Server() const { return FServer; }
    const QString& Utente() const { return FUtente; }
    const QString& Password() const { return FPassword; }
    const QString& Authentication() const { return FAuthentication; }
    QString Database() { return GetNomeDatabase(); }
    int SPID() const { return FSPID; }
    TStatoTransazione StatoTransazione() const { return FStatoTransazione; }
    void SetStatoTransazione(TStatoTransazione Valore) { FStatoTransazione = Valore; }
    bool SQLDebug() const { return FSQLDebug; }
    void SetSQLDebug(bool Valore) { FSQLDebug = Valore; }
    TDialettoDB* Dialetto() const;

    // Types of the table routines below; their global names (TTipoCampo, tcText, TCampoDef, ...)
    // are in sessione/LibDBValori.h, with the global field-value routines, and what each column
    // type stands for in tabelle/LibDBTipiCampo.h.
    enum TTipoCampo { tcUnknown, tcText, tcFloat, tcInteger, tcPercent, tcDate, tcMemo, tcExtended };
    struct TCampoDef {
        QString Nome;
        TTipoCampo Tipo = tcUnknown;
        int Size = 0; // length of a text column
    };
    using TListaCampiDef = QList<TCampoDef>;
    enum TGrowthType { gtInMB, gtInPerc };
    struct TUtenteConnesso {
        QString HostName, ProgramName, HostProcess, LoginName;
    };
    using TListaUtentiConnessi = QList<TUtenteConnesso>;
    // Modes of a dataset copy; only batAppend and batCopy are accepted.
    enum TBatchMode { batAppend = 0, batUpdate = 1, batAppendUpdate = 2, batDelete = 3, batCopy = 4 };
    // Descr, Position, Max; (empty, 0, 0) closes the progress display, Max -1 shows a count only.
    using TProgressCallBack = std::function<int(const QString&, int, int)>;

    // Column lists and tables (tabelle/LibDBTabelle.cpp)
    static TTipoCampo ParadoxToTipoCampo(QChar TipoCampo);
    static TListaCampiDef CreaListaCampi(const TListaCampiDef& CampiDef);
    static void AggiungiCampoListaCampi(TListaCampiDef& ListaCampi, const QString& Nome, TTipoCampo Tipo,
                                        int Size);
    TListaCampiDef GetListaCampiTabella(const class TIniFile& FileRes);
    TListaCampiDef GetListaCampiTabella(int IdRes);
    TListaCampiDef GetListaCampiTabella(TDataSet* DataSet);
    TListaCampiDef GetListaCampiTabella(const QString& NomeTabella);
    QString ListaCampiToSQL(const TListaCampiDef& ListaCampi);
    static TTipoCampo GetTipoCampo(const TListaCampiDef& ListaCampi, const QString& NomeCampo);
    TTipoCampo GetTipoCampo(const QString& NomeTabella, const QString& NomeCampo);
    int GetNumeroCampi(TDataSet* DataSet);
    int GetNumeroCampi(const QString& NomeTabella);
    std::unique_ptr<QStringList> GetListaNomeCampi(const QString& NomeTabella);
    bool EsisteCampo(TDataSet* DataSet, const QStringList& NomeCampo);
    static bool EsisteCampo(const TListaCampiDef& ListaCampi, const QStringList& NomeCampo);
    bool EsisteCampo(const QString& NomeTabella, const QStringList& NomeCampo);
    std::unique_ptr<QStringList> GetListaTabelle(const QString& NomeDatabase, bool Sorted);
    bool EsisteTabella(const QString& NomeTabella, bool ShowError);
    bool CreaTabella(const QString& NomeTabella, const TListaCampiDef& ListaCampi);
    bool CreaTabella(const QString& NomeTabella, TDataSet* DataSet);
    bool CreaTabella(const QString& NomeTabellaDest, const QString& NomeTabellaSrc);
    bool CreaTabella(int IdRes, const QString& PathAlternativa, const QString& NomeAlternativo,
                     bool GeneraMessaggio, bool GeneraIndice);
    bool EliminaTabella(const QString& NomeTabella);
    // Removes every row of an existing table, the engine's quickest way.
    bool EliminaRighe(const QString& NomeTabella);
    bool RinominaTabella(const QString& NomeTabellaOld, const QString& NomeTabellaNew);

    // Indexes and column defaults (tabelle/LibDBTabelle.cpp)
    static QString CreaNomeIndice(const QString& NomeTabella);
    bool EsisteIndice(const QString& NomeTabella);
    bool CreaIndice(const QString& NomeTabella);
    bool CreaIndiceDaIdRes(int IdRes);
    bool CreaIndiceDaFileRes(const QString& NomeFileRes);
    bool EliminaIndice(const QString& NomeTabella);
    bool RebuildIndice(const QString& NomeTabella);
    bool GetNumeroVincoliTabella(const QString& NomeTabella, int& NumeroVincoli);
    bool EliminaVincoliTabella(const QString& NomeTabella);
    bool CreaVincoliTabella(const QString& NomeTabella);

    // Database files and server information (tabelle/LibDBTabelleServer.cpp)
    double GetSizeDatabaseFile(const QString& NomeDatabase, const QString& NomeFile);
    double GetMaxSizeDatabaseFile(const QString& NomeDatabase, const QString& NomeFile);
    bool GetGrowthDatabaseFile(const QString& NomeDatabase, const QString& NomeFile, TGrowthType& GrowthType,
                               int& Valore);
    bool ChangeGrowthDatabaseFile(const QString& NomeDatabase, const QString& NomeFile, int Valore,
                                  TGrowthType GrowthType);
    void ImpostaPropietaFileDatabase(const QString& NomeDatabase);
    void ImpostaPropietaFileDatabaseTempDB();
    QDateTime GetDataOraServer(); // invalid on failure
    QString GetNomeIstanza();
    std::unique_ptr<QStringList> GetServerProperty();
    QString GetSQLVersion();
    int GetNumeroUtentiConnessi(const QString& ExeName);
    TListaUtentiConnessi GetListaUtentiConnessi();
    // The sessions on the current database that stay there, once those only passing through have
    // been given a moment to leave: what a database to be replaced must be free of. Throws EUniError.
    TListaUtentiConnessi GetListaUtentiRimasti();
    // The engine's own information on one subject, as a table; empty after a report under
    // "GetInfoServer" when the server refuses it.
    std::optional<TUniConnection::TRisultato> GetInfoServer(TInfoServer Info);
    bool GetDiskFree(const QString& Drive, int& Valore);
    // This session's presence on the current database, for an engine that keeps no list of its
    // sessions: registered after a database is selected, removed before the connection closes
    // (tabelle/LibDBTabelleDialetto.cpp).
    void RegistraPresenza();
    void RimuoviPresenza();

    // Copies, temporary and in-memory tables (tabelle/LibDBTabelleCopie.cpp)
    bool CopiaDataSet(TDataSet* DataSetSrc, TDataSet* DataSetDest, const TProgressCallBack& ProgressCallBack);
    bool ImportaTabella(const QString& NomeTabellaDest, TDataSet* DataSetSrc,
                        const TProgressCallBack& ProgressCallBack);
    bool ImportaTabella(const QString& NomeTabellaDest, const QString& NomeTabellaSrc,
                        const TProgressCallBack& ProgressCallBack);
    bool LoadFromDataSet(const QString& NomeTabellaDest, TDataSet* DataSet);
    bool CopiaTabella(const QString& NomeTabellaSource, const QString& NomeTabellaDest);
    bool CopiaTabella(TDataSet* DataSetSrc, const QString& NomeTabellaDest, TBatchMode Mode);
    bool CreaTabellaTemp(const QString& NomeTabellaTemp, const TListaCampiDef& ListaCampi);
    bool CreaTabellaTemp(TDataSet* DataSet, const QString& NomeTabellaTemp, TBatchMode Mode,
                         bool SoloStruttura);
    bool CreaTabellaTemp(const QString& NomeTabellaSource, const QString& NomeTabellaTemp,
                         bool SoloStruttura);
    TVirtualTable* CreaTabellaVirtuale();
    TVirtualTable* CreaTabellaVirtuale(const TListaCampiDef& ListaCampi);
    TVirtualTable* CreaTabellaVirtuale(TDataSet* DataSet, bool SoloStruttura);
    TVirtualTable* CreaTabellaVirtuale(const QString& NomeTabellaSource, bool SoloStruttura);
    TVirtualTable* CreaTabellaVirtuale(int IdRes, bool SoloStruttura);
    TVirtualTable* CreaTabellaVirtuale(const QString& SQL);
    bool AggiungiCampoTabellaVirtuale(TDataSet* DataSet, const QString& NomeCampo, TTipoCampo TipoCampo,
                                      int Len);
    // The same for a column of any dataset type (a Boolean column has no TTipoCampo).
    bool AggiungiCampoTabellaVirtuale(TDataSet* DataSet, const TDefCampo& Nuovo);
    static void HandleOnNewRecord(TDataSet* DataSet);

    // For the global field-value routines (tabelle/LibDBTabelle.cpp): a statement with bound
    // values, run like EseguiSQL (lock time-out retry, report under NomeFunzione when ViewError);
    // its rows or -1.
    int EseguiSQLValori(const QString& SQL, const QVariantList& Valori, const QString& NomeFunzione,
                        bool ViewError);
    // Runs Azione inside a transaction of its own when none is open (committed when it returns
    // true, rolled back otherwise); inside an open transaction it just runs it.
    bool InTransazione(const std::function<bool()>& Azione);
    // As InTransazione, holding Chiave (BloccaChiaveTransazione) before Azione runs; taken with
    // the start of the transaction where the engine can, which spares the server one exchange.
    bool InTransazioneSuChiave(const QString& Chiave, const QString& NomeFunzione,
                               const std::function<bool()>& Azione);
    // Inside the open transaction: holds Chiave until the transaction ends, so that the writers of
    // one key (another session asking for it waits) follow each other. False outside a
    // transaction or when the wait failed (reported under NomeFunzione).
    bool BloccaChiaveTransazione(const QString& Chiave, const QString& NomeFunzione);

    // XML table files (backup/LibXMLTabelle.cpp)
    bool TabellaToXML(TDataSet* DataSet, const QString& NomeFileXML, bool EliminaSeEsiste);
    bool TabellaToXML(const QString& NomeTabella, const QString& NomeFileXML, bool EliminaSeEsiste);
    TVirtualTable* XMLToTabellaVirtuale(const QString& NomeFileXML,
                                        const TProgressCallBack& ProgressCallBack);
    bool XMLToTabella(const QString& NomeFileXML, const QString& NomeTabella,
                      const TProgressCallBack& ProgressCallBack);

    // Backup and restore of databases, dumps of tables (backup/LibBackup.cpp)
    bool BackupDatabase(const QString& NomeDatabase, const QString& BackupFile, const QString& Nome,
                        const QString& Descrizione, bool Verifica);
    // A restore is refused while another workstation works on the database; one found damaged is
    // kept as it is beside the restored one. Once done it is said, in Eseguito's lines (by default
    // that it was done from that backup), with where the damaged database is kept.
    bool RestoreDatabase(const QString& NomeDatabase, const QString& BackupFile, const QStringList& Eseguito = {});
    QString GetDirectoryBackup();
    bool EsisteFileBackup(const QString& NomeFile);
    bool DeleteFileBackup(const QString& PathBackup, const QString& DataStart);
    bool DumpBackupTabella(const QString& NomeTabella, const QString& NomeFileDump);
    bool DumpRestoreTabella(const QString& NomeTabella, const QString& NomeFileDump);

private:
    bool ChiudiElemento(TDataSet*& DataSet, const QString& NomeRoutine);
    // Inside a handler: whether the exception is the engine finding a copy of the current database
    // NomeDatabase damaged, which the connection then takes as its database found so.
    bool CopiaDanneggiata(const QString& NomeDatabase);
    bool EseguiComando(TUniSQL& Comando, const std::function<QString()>& SQL, int& RowsAffected,
                       const QString& InfoLock, const QString& NomeFunzione, bool ViewError);
    // A query whose statement Imposta gives it (Testo: the text it reads, for the locks' checks);
    // nullptr when it failed (reported when ViewError).
    TUniQuery* ApriQuery(const QString& Testo, const std::function<void(TUniQuery& Query)>& Imposta,
                         bool AbilitaLock, const QString& InfoLock, bool ViewError);

    // The parts of the table routines that the dialect answers (tabelle/LibDBTabelleDialetto.cpp).
    // Names of tables and columns reaching them have been checked by the caller.
    TDialettoDB& DialettoSessione() const;
    QString ChiavePresenza() const;
    // Finishes or undoes the restores a stopped process left half done on the server, and says
    // which old databases took their names back.
    void CompletaSostituzioni();
    // A database the engine found damaged (Errore: the engine's words): the message says what the
    // program does with it (Stato), names it and the newest backup its restore takes. With
    // OffriRipristino that restore is asked about at once: the backup's name when it is wanted.
    QString MostraDatabaseDanneggiato(const QString& NomeDatabase, const QString& Stato,
                                      const QString& Errore, bool OffriRipristino);
    // The newest backup of ours of the database in the backup folder that a restore on this engine
    // takes: whole, its content matching its digest (its file name, its header in Info); empty
    // when there is none.
    QString BackupRipristinabile(const QString& NomeDatabase, TInfoBackup& Info);
    // The restore, of a database found damaged too (Illeggibile: one that could not even be opened,
    // on which nobody can be working). The restored database is connected when it replaced the
    // session's, or with Connetti. Once done the restore is said (DiciRipristino): Eseguito's lines,
    // or that the restored database could not be connected.
    bool Ripristina(const QString& NomeDatabase, const QString& BackupFile, bool Illeggibile, bool Connetti,
                    const QStringList& Eseguito);
    // The restore offered by the damage's message: the restored database becomes the session's and
    // that is said, with where the damaged one was kept.
    bool RipristinaDanneggiato(const QString& NomeDatabase, const QString& BackupFile, bool Illeggibile);
    // Says a restore done, in Righe followed by where the damaged database it replaced is kept and
    // why; then that database takes the name it is kept under, and the restore's mark Segno goes.
    // Said first: a process stopped in between leaves them, and the next start says it again
    // rather than never.
    void DiciRipristino(QStringList Righe, const TDanneggiatoConservato& Conservato, const QString& Segno,
                        TMsgDlgType Tipo);
    QString TestoCreaTabella(const QString& NomeTabella, const QString& Colonne);
    void DopoCreaTabella(const QString& NomeTabella);
    void EliminaTabelleGlobaliOrfane();
    QList<TDefCampo> DescriviTabella(const QString& NomeTabella);
    QStringList ListaTabelleDatabase();
    QStringList IndiciTabella(const QString& NomeTabella);
    bool RinominaTabellaMotore(const QString& NomeTabellaOld, const QString& NomeTabellaNew);
    QStringList ColonneConDefault(const QString& NomeTabella);
    bool ImpostaDefaultColonne(const QString& NomeTabella, const QStringList& Colonne,
                               const QStringList& Default);
    double DimensioneFileMB(const QString& NomeDatabase, const QString& NomeFile, bool Limite, bool& Trovato);
    // From the start of a closing on, the reports of a server lost are held back for its last
    // message (SegnalazioneTrattenuta).
    void TrattieniSegnalazioni();
    // At the end of the last closing or save: the reports are shown again, and the next outage
    // starts afresh.
    void RiprendiSegnalazioni();

    QString FNomeProvider;
    std::unique_ptr<TUniConnection> FConnessione;
    TStatoTransazione FStatoTransazione = stNessunaTransazione;
    QString FServer, FUtente, FPassword, FAuthentication;
    int FSPID = 0;
    bool FConnesso = false;
    std::vector<std::unique_ptr<TElemento>> FListaElementi;
    bool FSQLDebug = false;
    bool FChiusuraProgramma = false;
    int FChiusureFinestre = 0;
    int FSalvataggiUtente = 0;
    QStringList FErroriChiusura;
    // While a database is selected: the damage met is said once the selection has stopped.
    bool FSelezioneInCorso = false;
    QString FErroreDanneggiato;
    bool FDannoNonRipristinato = false;
    QStringList FNonSalvati;
    QStringList FSalvataggi;
};

// The one session; nullptr before the start-up connection and after shutdown.
extern TUniDB* UniDB;

// What a step saves (the notes of a taxpayer, the settings), for as long as it runs: when a
// closing or a save meets the server out of reach meanwhile, its last message names it among what
// was not saved. Outside them it changes nothing.
class TSalvataggio {
public:
    explicit TSalvataggio(const QString& Cosa) : FSessione(UniDB) {
        if (FSessione)
            FSessione->IniziaSalvataggio(Cosa);
    }
    ~TSalvataggio() {
        if (FSessione)
            FSessione->FineSalvataggio();
    }
    TSalvataggio(const TSalvataggio&) = delete;
    TSalvataggio& operator=(const TSalvataggio&) = delete;

private:
    TUniDB* FSessione;
};

// ---------------------------------------------------------------------------------------------
// Connection routines

TUniDB* CreaConnessioneSQLServer(const TDBParams& Params);
void FreeConnessioneSQLServer(TUniDB*& Sessione);
bool VerificaConnessioneSQLServer(const TDBParams& Params);
// Tries a connection with the login, without a database, and closes it. False with the engine's
// own reason in Errore when it fails; on success Database, when given, receives the names of the
// databases on the server. Throws only for what is not the engine's refusal.
bool ProvaConnessioneServer(const TDBParams& Params, QString& Errore, QStringList* Database = nullptr);
// The cause, in the user's words, of the refusal Errore of ProvaConnessioneServer on the server.
TCausaConnessione CausaConnessioneRifiutata(const QString& Server, const QString& Errore);
// That cause, or the engine's own text where the program knows none.
QString MotivoConnessioneRifiutata(const QString& Server, const QString& Errore);
// The login name the server's engine assumes when none is given (empty: the engine asks for none).
QString UtenteLoginPredefinito(const QString& Server);
bool VerificaVersioneSQLServer();

// Opens or executes the component, waiting out the engine's lock time-out: retried every
// second, without limit, with a wait window ("Interrompi operazione" gives up and raises the
// time-out). Any other error reaches the caller. Throws EUniError.
void ReExecuteDataSetOnError(TUniComponente* Componente);
// Attempts made by the last wait (0 when the last action needed none); for reports and tests.
int UltimoNumeroTentativiLock();

// The SQL monitor switch: when active, every statement sent is passed to the installed
// observer (nothing by default).
class TDBMonitor {
public:
    TDBMonitor();
    ~TDBMonitor();
    bool Abilita() const { return FAbilita; }
    void SetAbilita(bool Valore);
    void HandleOnDBEvent(const QString& Testo);
    std::function<void(const QString&)> Osservatore;

private:
    bool FAbilita = false;
};
extern TDBMonitor* DBMonitor;
bool InitDBMonitor();
void FreeDBMonitor();
void AbilitaDBMonitor(bool Value);

// ---------------------------------------------------------------------------------------------
// Global session helpers

TUniQuery* EseguiQuery(const QString& SQL, bool AbilitaLock = false, const QString& InfoLock = {},
                       bool ViewError = true);
void ChiudiQuery(TUniQuery*& Query);
bool EseguiSQL(const QString& SQL, const QStringList& NomeTabelleLock = {}, const QString& InfoLock = {},
               bool ViewError = true);
TUniTable* LockTabella(const QString& NomeTabella, const QString& InfoLock = {}, bool Apri = true,
                       bool AbortLockOp = false, bool AbilitaLock = true, bool CheckExists = true);
void UnlockTabella(TDataSet*& DataSet);
template <typename T> void UnlockTabella(T*& DataSet) {
    TDataSet* D = DataSet;
    UnlockTabella(D);
    DataSet = static_cast<T*>(D);
}
bool SvuotaTabella(TDataSet* DataSet, int MaxRecords);
bool SvuotaTabella(const QString& NomeTabella, int MaxRecords);

// A dataset held by scope: the result of EseguiQuery, LockTabella, TUniDB::ApriTabella or
// CreaTabellaVirtuale, closed and freed (its table lock given back) when the handle goes out of
// scope, whether normally or through an exception, so that no path leaks a dataset or a lock:
//   TQueryAperta Q(EseguiQuery(SQL));
//   if (!Q) return false;
// Closing drops a record left in edit or insert state, as Close does: nothing half-edited is
// written. The handle stands for the dataset wherever a pointer to one is expected. It moves but
// never copies; a moved-from handle holds nothing. It must not outlive the dataset's session.
template <typename T> class TDataSetAperto {
public:
    TDataSetAperto() = default;
    // Takes DataSet (nullptr: an empty handle), a dataset registered with Sessione.
    explicit TDataSetAperto(T* DataSet, TUniDB* Sessione = UniDB) noexcept
        : FDataSet(DataSet), FSessione(Sessione) {}
    TDataSetAperto(TDataSetAperto&& Altro) noexcept
        : FDataSet(std::exchange(Altro.FDataSet, nullptr)), FSessione(Altro.FSessione) {}
    TDataSetAperto& operator=(TDataSetAperto&& Altro) noexcept {
        if (this != &Altro) {
            Chiudi();
            FDataSet = std::exchange(Altro.FDataSet, nullptr);
            FSessione = Altro.FSessione;
        }
        return *this;
    }
    TDataSetAperto(const TDataSetAperto&) = delete;
    TDataSetAperto& operator=(const TDataSetAperto&) = delete;
    ~TDataSetAperto() { Chiudi(); }

    T* get() const noexcept { return FDataSet; }
    T* operator->() const noexcept { return FDataSet; }
    T& operator*() const noexcept { return *FDataSet; }
    operator T*() const noexcept { return FDataSet; }

    // Closes the dataset now (ChiudiQuery, UnlockTabella); the handle is then empty.
    void Chiudi() noexcept {
        if (FDataSet && FSessione)
            FSessione->ChiudiDataSet(FDataSet);
        FDataSet = nullptr;
    }
    // Hands the dataset over to the caller, who closes it from then on.
    T* Rilascia() noexcept { return std::exchange(FDataSet, nullptr); }

private:
    T* FDataSet = nullptr;
    TUniDB* FSessione = nullptr;
};
using TQueryAperta = TDataSetAperto<TUniQuery>;
using TTabellaAperta = TDataSetAperto<TUniTable>;
using TTabellaVirtualeAperta = TDataSetAperto<TVirtualTable>;
QString PreparaTestoSQL(const QString& SQL);
QString RaddoppiaApici(const QString& Testo);
// Doubles every double quote: a value written between double quotes then stays one value.
QString RaddoppiaVirgolette(const QString& Testo);
// A value as a literal of the program's text: between double quotes, each one inside doubled.
// The one way the program quotes a value it writes into SQL text.
QString Letterale(const QString& Valore);
// A name as a quoted identifier, each double quote inside doubled (both engines quote alike).
QString IdentificatoreQuotato(const QString& Nome);
// The statement with the content of every literal replaced by "?": what an error report shows
// while SQL debugging is off, so that no value (a password, a tax code) reaches the log.
QString MascheraValoriSQL(const QString& SQL);
bool EsisteSessioneDB();
QString GetNomeTabellaFromDataSet(TDataSet* DataSet);
QString NormalizzaNomeTabella(const QString& NomeTabella);
// True for a table or database name that may reach SQL: letters, digits, "_" and a leading "#"
// or "##", at most 63 characters.
bool NomeIdentificatoreValido(const QString& Nome);

bool EsisteDatabase(const QString& NomeDatabase);
bool CreaDatabase(const QString& NomeDatabase);
bool EliminaDatabase(const QString& NomeDatabase);
bool ConnettiDatabase(const QString& NomeDatabase);
bool DisconnettiDatabase();
QString GetNomeDatabase();

// ---------------------------------------------------------------------------------------------
// SQL text builders (the program's text: literals between double quotes)

QString SQLSelect(const QStringList& NomeCampi);
QString SQLFrom(const QString& NomeTabella);
QString SQLWhere(const QString& Condizione);
QString SQLAnd(const QString& Condizione);
QString SQLOr(const QString& Condizione);
QString SQLConfrontoStr(const QString& NomeCampo, int Operatore, const QString& Valore);
QString SQLConfrontoInt(const QString& NomeCampo, int Operatore, qint64 Valore);
QString SQLConfrontoFloat(const QString& NomeCampo, int Operatore, double Valore);
// Data in the program's format "dd/mm/yyyy"; throws EUniError when it is not a date.
QString SQLConfrontoData(const QString& NomeCampo, int Operatore, const QString& Data);
QString SQLLike(const QString& NomeCampo, int Modo, const QString& Valore);
QString SQLOrderBy(const QStringList& NomeCampi, bool Ascendente = true);
