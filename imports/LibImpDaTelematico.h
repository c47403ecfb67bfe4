#pragma once

// The porting of returns delivered as a folder of workbooks, one per table of last year's model,
// each named after its table: row 1 holds the table's column names, every further row one row of
// the table. The workbooks are loaded into last year's tables, which are then taken over into
// this year by the product exactly as it takes over its own last year (events 179, 180 per table
// and 181). A ported return is replaced whole. A verified return the workbooks bring is left out: it
// keeps its rows, and the closing message names it. Returns that already have rows are replaced only
// when the user says so. So as not to disturb the data already there, both years' tables are first
// saved aside ("_2024_" and "_2025_" copies) and emptied; after the take-over the current tables get
// back the rows of every return that was not imported, and last year's tables are put back as they
// were.
//
// The caller runs the steps in their order inside one transaction and rolls it back when one of
// them answers false: a failed porting changes nothing. Each step reports its own failure.

#include "shell/LibDichiarazioniVerificate.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class TWaitForm;

class TImportaDaTelematico {
public:
    // PathXLS: the folder followed by "*.xls".
    explicit TImportaDaTelematico(const QString& APathXLS);
    ~TImportaDaTelematico();
    TImportaDaTelematico(const TImportaDaTelematico&) = delete;
    TImportaDaTelematico& operator=(const TImportaDaTelematico&) = delete;

    // Last year's tables saved aside and emptied: the registry's other data, then every table of
    // last year's index; a table not there yet is created empty.
    bool BackupTabelleAnnoPrecedente();
    bool BackupTabellaAnnoPrecedente(const QString& NomeFileRes);
    // Every workbook named after a table saved by the backup loaded into it. A workbook named
    // after no such table is left in the folder and listed (FileNonImportati). Every entry named
    // like a workbook must be read whatever its kind: one that cannot (a folder, a link to nothing
    // or to itself, a file without read rights) is said with its cause, and nothing is loaded.
    bool LeggiFileXls();
    bool ImportaDatiXLS(const QString& NomeFileXLS, const QString& NomeTabella, const QString& WaitMsg);
    // The rows of verified returns taken out of the loaded workbooks' tables: those returns are not
    // ported and keep every row they have (Escluse). False after a reported failure.
    bool EscludiVerificate();
    // The returns the workbooks bring whose current return already holds rows, in the workbooks'
    // spelling; nothing when they could not be read (reported).
    std::optional<QStringList> DichiarazioniPresenti();
    // The returns taken out of the loaded workbooks' tables: they are not ported and keep what they have.
    bool Togli(const QStringList& Chiavi);
    // The element numbers of the imported returns' repeated rows made 1..n again.
    void RicompattaElementiTabelleAnnoPrecedente();
    // This year's return tables saved aside and emptied.
    bool BackupTabelleAnnoCorrente();
    // The product's take-over of every return table; false when the product answered -1.
    bool Importa();
    // This year's tables get back the rows of every return that was not imported; a ported return
    // keeps the sequence number it had here, a new one gets the next.
    bool RestoreTabelleAnnoCorrente();
    // Last year's tables as they were before the porting; those the backup created are dropped.
    bool RestoreTabelleAnnoPrecedente();

    // The workbooks that named no table of last year, by file name.
    const QStringList& FileNonImportati() const { return FFileNonImportati; }
    // The verified returns the workbooks brought and the porting left out.
    const TDichiarazioniEscluse& Escluse() const { return FEscluse; }
    // The returns the porting takes over; nothing when they could not be counted (reported).
    std::optional<int> DichiarazioniImportate();
    // This year's return tables the steps walk, in order of IdRes.
    static QList<int> IdResTabelleCorrenti();

private:
    void Riga(int Numero, const QString& Testo);
    // Whether the database holds the table: its tables are read once, then kept up to date by
    // the steps (they hold the full lock, nobody else makes or drops one meanwhile).
    bool EsisteTabella(const QString& Tabella);
    // Tabella saved aside as Copia and emptied.
    bool SalvaCopia(const QString& Tabella, const QString& Copia);

    TWaitForm* WaitForm = nullptr;
    QStringList ListaTabelleAnnoPrecedente;
    QString PathXLS;
    // The selects of the imported returns' keys, one per table of FTabelleImportate.
    QStringList ChiaviImportate() const;
    // Last year's tables that received rows from a workbook: their key1 values are the imported
    // returns.
    QStringList FTabelleImportate;
    QStringList FFileNonImportati;
    TDichiarazioniEscluse FEscluse;
    // The tables saved aside by the backups: last year's that existed, this year's.
    QSet<QString> FCopiePrecedenti;
    QStringList FCopieCorrenti;
    std::optional<QSet<QString>> FTabelleDatabase;
};

// The entry of "Porting da XLS": the folder's workbooks ported under the full lock, in one
// transaction; without a folder one is asked. The full lock waits until no other workstation holds
// a return, and keeps them all from writing while the porting runs. Before anything is replaced the
// returns that already have rows are listed and the user chooses: replace them, port only the
// others, or cancel. True when the porting was committed.
bool ImportazioneDaTelematico(const QString& Cartella);
