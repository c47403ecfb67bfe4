#pragma once

// PostgreSQL: the shared server. Case-insensitive text comes from the citext extension, which
// every database of the program carries; a lock time-out is the server's lock_timeout (55P03).
// Connection and statements are in LibDBDialettoPostgreSQL.cpp, the catalog, sessions and
// backups (pg_dump and pg_restore) in LibDBDialettoPostgreSQLServer.cpp.

#include "database/dialetti/LibDBDialetto.h"

#include <QHash>
#include <QPair>
#include <memory>

class TGiornaleSostituzioni;

class TDialettoPostgreSQL : public TDialettoDB {
public:
    TDialettoPostgreSQL();
    std::unique_ptr<TDialettoDB> Nuovo() const override { return std::make_unique<TDialettoPostgreSQL>(); }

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
    void ProteggiDatabase(QSqlDatabase& Db) const override;
    QString PosizioneDatabase(const QString& Server, const QString& Nome) const override;
    QString PosizioneStoreLocks(const QString& Server) const override;
    bool EsisteDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const override;
    void CreaDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const override;
    void EliminaDatabase(const QString& Server, QSqlDatabase& Db, const QString& Nome) const override;
    QStringList ListaDatabase(const QString& Server, QSqlDatabase& Db) const override;
    bool ConfrontoSenzaMaiuscole(QSqlDatabase& Db) const override;
    void AttivaConfrontoSenzaMaiuscole(QSqlDatabase& Db) const override;
    int IdSessione(QSqlDatabase& Db) const override;
    QString VersioneClient() const override;
    QString VersioneServer(QSqlDatabase& Db) const override;
    QVariant ValoreParametro(const QVariant& Valore) const override;
    QList<TDefCampo> DescriviColonne(QSqlDatabase& Db, QSqlQuery& Q) const override;
    bool EseguiDiretto(QSqlDatabase& Db, const TTestoSQL& Testo, bool Lettura, TSavepoint Savepoint, bool ConId,
                       TEsitoDiretto& Esito) override;
    void DimenticaIstruzioni() override;
    bool EsisteTabella(QSqlDatabase& Db, const QString& Nome) const override;
    bool IniziaTenendoChiave(QSqlDatabase& Db, const QString& Chiave) const override;
    void PreparaConnessioneLocks(QSqlDatabase&) const override {}
    bool ProvaSemaforoLocks(QSqlDatabase& Db, const QString& Nome) const override;
    QString AvvioServerLocks(QSqlDatabase& Db) const override;
    double SecondiDallAvvioLocks(QSqlDatabase& Db) const override;
    bool SegnaProcessoLocks(QSqlDatabase& Db, const QString& Impronta) const override;
    std::optional<bool> ProcessoCollegatoLocks(QSqlDatabase& Db, const QString& Impronta) const override;
    bool ConnessioneLocksTerminata(QSqlDatabase& Db) const override;
    std::unique_ptr<TSondaServer> SondaServerLocks(const QSqlDatabase& Db) const override;
    std::unique_ptr<TLetturaListaLocks> LetturaListaLocks(QSqlDatabase& Db, const QString& Tabella) const override;
    std::optional<TPresaLocks> ProvaSemaforoELeggiLocks(QSqlDatabase& Db, const QString& Nome, const QString& Savepoint,
                                                        const QString& Lettura) const override;
    std::optional<TConfermaLocks> EseguiEConfermaLocks(QSqlDatabase& Db, const QString& SQL,
                                                       const QVariantList& Valori) const override;

    // Catalog, sessions and backups
    QString CartellaFileDatabase(const QString&) const override { return {}; }
    // The server keeps no creation time of a database.
    QDateTime DataCreazioneDatabase(const QString&, const QString&) const override { return {}; }
    QDateTime DataOraServer(TUniConnection& c) const override;
    QString Piattaforma(TUniConnection& c) const override;
    bool DimensioneDatabase(TUniConnection& c, const QString& NomeDatabase, bool Log,
                            double& MB) const override;
    QString IdentitaSessione(TUniConnection& c) const override;
    bool SessioneAttiva(TUniConnection& c, const QString& Identita) const override;
    void RegistraPresenza(TUniConnection&, const QString&) const override {}
    void RimuoviPresenza(TUniConnection&, const QString&) const override {}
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
                                               const QString& Stampo, bool Esiste, bool Danneggiato) const override;
    void ScartaRipristino(TUniDB& Sessione, const QString& Copia) const override;
    QList<TRipristinoInterrotto> CompletaSostituzioni(TUniDB& Sessione) const override;

protected:
    QString AdattaTipi(QSqlDatabase& Db, const QString& Testo) const override;

private:
    void CreaDominiTesto(QSqlDatabase& Db, const QList<int>& Lunghezze) const;
    void TipoDaColonna(QSqlDatabase& Db, uint Tabella, int Colonna, TDefCampo& d) const;
    TDefCampo DefinizioneColonna(QSqlDatabase& Db, const QString& Nome, int Oid, int Lunghezza, int Precisione,
                                 bool Testo, uint Tabella, int Colonna) const;
    // Takes the result: it is freed with the rows' source, or at once when describing it fails.
    TUniConnection::TRisultato Righe(QSqlDatabase& Db, struct pg_result* Risultato) const;

    // The type names of the columns of tables (by column number), by the table's OID: read once
    // per table and connection. A table dropped and made again has another OID, so its new
    // columns are read again.
    static constexpr int TabelleTipiTenute = 256;
    mutable QHash<uint, QHash<int, QString>> FTipiColonne;

    // The statements prepared on the connection FConnessione (their names on the server), the
    // last IstruzioniTenute prepared.
    struct pg_conn* FConnessione = nullptr;
    QHash<QString, QByteArray> FIstruzioni;
    QStringList FOrdine;
    QList<QByteArray> FDaEliminare; // forgotten here, still to be freed on the server
    int FNumeroIstruzioni = 0;
    // The connection on which the table existence check is prepared.
    mutable struct pg_conn* FEsistenzaPreparata = nullptr;
    // The journal of the restore under way on this connection, from the making of its copy to the
    // end of its swap: its own connection to the lock store, whose session its row names, outlives
    // the session's leaving the database it replaces.
    mutable std::shared_ptr<TGiornaleSostituzioni> FGiornaleRipristino;
};
