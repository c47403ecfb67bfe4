#pragma once

// SQLite: a "server" is a folder, a database the file <folder>/<name>.db. Every handle that opens
// one gets the program's own collations and functions (LibDBDialettoSQLiteFunzioni.cpp), so that
// SQLite answers as PostgreSQL does: text columns compare, match and sort without regard to case
// over the whole of Unicode, dates compare as dates, and columns refuse what PostgreSQL's types
// refuse (a longer text, a number out of range or not a number) and keep decimals at their scale.
// The engine keeps no list of its sessions: each registers its presence in the database.
// Connection and statements are in LibDBDialettoSQLite.cpp, the catalog, sessions, files and
// backups in LibDBDialettoSQLiteServer.cpp.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBFlusso.h"

#include <QHash>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class TDialettoSQLite : public TDialettoDB, public TLettureAperte {
public:
    // How long the opening of the lock store waits for another process holding its file.
    static constexpr int AttesaAperturaLocksMs = 10000;

    TDialettoSQLite();
    ~TDialettoSQLite() override;
    std::unique_ptr<TDialettoDB> Nuovo() const override { return std::make_unique<TDialettoSQLite>(); }

    // Connection and statements
    void ConfiguraConnessione(QSqlDatabase& Db, const QString& Server, const QString& Utente,
                              const QString& Password, const QString& Database) const override;
    void DopoConnessione(QSqlDatabase& Db, int TimeoutLockMs) const override;
    void ImpostaTimeoutLock(QSqlDatabase& Db, int TimeoutLockMs) const override;
    TTipoErroreDB ClassificaErrore(const QSqlDatabase& Db, const QSqlError& Errore) const override;
    TCausaConnessione CausaConnessioneRifiutata(const QString& Errore) const override;
    QString UtenteLoginPredefinito() const override;
    bool DatabaseDanneggiato(const QString& CodiceErrore) const override;
    TCausaRifiuto CausaRifiuto(const QString& CodiceErrore) const override;
    void VerificaDatabase(QSqlDatabase& Db) const override;
    void DopoChiusura(const QString& Server, const QString& Nome) const override;
    void ProteggiDatabase(QSqlDatabase& Db) const override;
    QString PosizioneDatabase(const QString& Server, const QString& Nome) const override;
    QString PosizioneStoreLocks(const QString& Server) const override;
    bool EsisteDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const override;
    void CreaDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const override;
    void EliminaDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const override;
    QStringList ListaDatabase(const QString& Server, QSqlDatabase& Db) const override;
    bool ConfrontoSenzaMaiuscole(QSqlDatabase&) const override { return true; }
    void AttivaConfrontoSenzaMaiuscole(QSqlDatabase&) const override {}
    int IdSessione(QSqlDatabase& Db) const override;
    QString VersioneClient() const override;
    QString VersioneServer(QSqlDatabase&) const override { return VersioneClient(); }
    void PrimaDiLeggere(QSqlDatabase& Db) const override;
    QList<TDefCampo> DescriviColonne(QSqlDatabase& Db, QSqlQuery& Q) const override;
    bool EseguiDiretto(QSqlDatabase& Db, const TTestoSQL& Testo, bool Lettura, TSavepoint Savepoint, bool ConId,
                       TEsitoDiretto& Esito) override;
    void DimenticaIstruzioni() override;
    void CompletaLetture() override;
    QVariant ValoreLetto(const QVariant& Grezzo, const TDefCampo& Def) const override;
    QString AdattaScrittura(QSqlDatabase& Db, const QString& Testo) const override;
    bool EsisteTabella(QSqlDatabase& Db, const QString& Nome) const override;
    void PreparaConnessioneLocks(QSqlDatabase& Db) const override;
    std::unique_ptr<TVersioneStore> VersioneStoreLocks(QSqlDatabase& Db) const override;
    bool ProvaSemaforoLocks(QSqlDatabase& Db, const QString& Nome) const override;
    QString AvvioServerLocks(QSqlDatabase& Db) const override;

    // Catalog, sessions, files and backups
    QString CartellaFileDatabase(const QString& Server) const override;
    QDateTime DataCreazioneDatabase(const QString& Server, const QString& Nome) const override;
    QDateTime DataOraServer(TUniConnection& c) const override;
    QString Piattaforma(TUniConnection& c) const override;
    bool DimensioneDatabase(TUniConnection& c, const QString& NomeDatabase, bool Log,
                            double& MB) const override;
    TUniConnection::TRisultato InfoServer(TUniConnection& c, TInfoServer Info,
                                          const QString& Chiave) const override;
    QString IdentitaSessione(TUniConnection& c) const override;
    bool SessioneAttiva(TUniConnection& c, const QString& Identita) const override;
    void RegistraPresenza(TUniConnection& c, const QString& Chiave) const override;
    void RimuoviPresenza(TUniConnection& c, const QString& Chiave) const override;
    TUniDB::TListaUtentiConnessi UtentiConnessi(TUniConnection& c, const QString& Chiave) const override;
    void RinominaTabella(TUniConnection& c, const QString& NomeOld, const QString& NomeNew, bool ConIndice,
                         const QString& NomeIndiceOld, const QString& NomeIndiceNew) const override;
    void ImpostaDefaultColonne(TUniConnection& c, const QString& Tabella,
                               const QList<TDefaultColonna>& Colonne) const override;
    void CopiaDatabase(TUniConnection& c, const QString& NomeDatabase, const QString& FileCopia,
                       bool Verifica) const override;
    QString PreparaRipristino(TUniDB& Sessione, const QString& NomeDatabase, const QString& Stampo,
                              const std::function<void(const QString&)>& Estrai) const override;
    TDanneggiatoConservato SostituisciDatabase(TUniDB& Sessione, const QString& NomeDatabase, const QString& Copia,
                                               const QString& Stampo, bool Esiste, bool Danneggiato,
                                               TRipristinoEseguito& Eseguito) const override;
    void RipristinoDetto(TUniDB& Sessione, const QString& Segno) const override;
    void ConservaDanneggiato(const TDanneggiatoConservato& Conservato) const override;
    void ScartaRipristino(TUniDB& Sessione, const QString& Copia) const override;
    QList<TRipristinoInterrotto> CompletaSostituzioni(TUniDB& Sessione) const override;

    // The file of a database in the server's folder.
    static QString FileDatabase(const QString& Server, const QString& Nome);
    // Removes the file of a database and its journals, those that are there.
    static void RimuoviFileDatabase(const QString& File);
    // Puts the database of the handle in write-ahead mode, as every database of the program is:
    // readers do not wait for a writer of another process. Throws EUniError where the engine or
    // the folder does not allow it.
    static void AttivaLog(sqlite3* Handle);
    // Makes the file, empty, for the engine to open as a new database. Throws EUniError.
    static void CreaFile(const QString& File);
    // Throws the refusal of a file opened for reading only (Testo and the file), with the cause
    // where this user may not write it.
    [[noreturn]] static void RifiutaSolaLettura(const QString& Testo, const QString& File);

    // The program's collations of text and dates, and its rounding of a decimal to a scale
    // ("zov_scala(value, scale)"), with LIKE in their terms: registered on a handle before it
    // reads or writes a database of the program, whose columns and triggers name them. False
    // when the engine refused one.
    static bool RegistraFunzioni(sqlite3* Handle);
    static const char* const CollazioneTesto;
    static const char* const CollazioneData;
    static const char* const FunzioneScala;
    // "zov_data_iso(value)": a date written "yyyy/mm/dd" as the ISO "yyyy-mm-dd" SQLite keeps.
    static const char* const FunzioneDataIso;

protected:
    QString AdattaTipi(QSqlDatabase& Db, const QString& Testo) const override;

private:
    // A statement prepared on the connection, with its columns as last described.
    struct TIstruzione {
        sqlite3_stmt* Stmt = nullptr;
        int Preparazioni = -1; // how many times SQLite had prepared it again when they were described
        QList<TDefCampo> Colonne;
    };
    TIstruzione& Istruzione(QSqlDatabase& Db, sqlite3* Handle, const QString& Testo, bool Lettura);
    void DescriviColonne(TIstruzione& Istruzione) const;
    // A statement kept under Testo, taken for a read left open, given back when it ends.
    TIstruzione PrendiIstruzione(const QString& Testo);
    void RestituisciIstruzione(const QString& Testo, TIstruzione Istruzione);
    void Tieni(const QString& Testo, TIstruzione Istruzione);

    // The statements of the connection FHandle, the last IstruzioniTenute prepared.
    sqlite3* FHandle = nullptr;
    QHash<QString, TIstruzione> FIstruzioni;
    QStringList FOrdine;
    // The reads of the connection still open, each holding its own statement (LibDBDialettoSQLite.cpp).
    class TLettura;
    std::vector<TLettura*> FLetture;
};
