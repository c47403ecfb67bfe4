#pragma once

// "Acquisisci ricevute": the revenue agency's receipts of this program's supplies written back.
// The register row of each supply gets the protocol, the dates and the outcome; each accepted
// return gets the protocol in its frontispiece's key99. A cache table remembers the receipt files
// already processed, so a second run reads only new ones.
//
// A document finds its return through the register's returns of the supply file (the return
// whose real tax code is the document's), so a further return "<code>_2" sent in its own supply
// gets its own protocol; a file made before the register kept its returns falls back to the
// return keyed by the code itself.
//
// Each receipt is written in one transaction (register, key99 of its returns, cache row). A
// receipt that cannot be read leaves nothing behind; one whose register row or return cannot be
// written still writes the rest, gets no cache row (the next run reads it again) and is named in
// Errori(); the scan goes on with the next file. A receipt of a file the register does not know
// writes its returns' protocols by their tax codes and the summary names the file.

#include "telematic/LibRegistroTelematico.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The receipts cache's rows: key1 = the receipt's name in lower case, key2 = "Elaborato il: ...".
// Its IdRes is PrgConf.AppInfo.ResRicevute.

// "F24A0" for the F24 payments' code "I24A0", empty for any other.
QString CodiceFornituraF24(const QString& Codice);

// The protocol text of an accepted document: the supply's protocol, " - ", the document's number,
// " ", the tag (empty for this program), " DEL: ", the sending date ("dd/mm/yyyy"), "-", the time
// ("hh:mm").
QString TestoProtocolloRicevuta(const QString& Protocollo, const QString& Numero, const QString& Etichetta,
                                const QString& DataInvio, const QString& OraInvio);

// The returns a supply file holds, by real tax code (upper case) -> the return's key. Empty
// optional when the register's table cannot be read; an empty map when it has no row of that
// file (or no table of returns at all: a register older than it).
std::optional<QHash<QString, QString>> DichiarazioniDelFile(const QString& NomeFile);
// Every supply file's returns as DichiarazioniDelFile gives them, by the file's name in lower case.
using TDichiarazioniPerFile = QHash<QString, QHash<QString, QString>>;

// The counters of one run.
struct TContatoriRicevute {
    int Ricevute = 0;        // receipt files processed
    int Trovate = 0;         // documents whose return was found and written
    int Perse = 0;           // documents whose return was not found
    int MancatiAddebiti = 0; // F24 documents not debited (other programs of the suite)
    int Respinte = 0;        // rejected supplies recorded in the register
};

// Where the receipts come from: the import's folders, each receipt remembered in the cache once
// written; or the sending product's archive, read again at every download. The archive's reading
// takes only accepted supplies of the program's year, the document's number at 33 and the register
// row by its exact name.
enum class TFonteRicevute { Importazione, ArchivioSendora };

class TAcquisizioneRicevute {
public:
    explicit TAcquisizioneRicevute(TFonteRicevute Fonte = TFonteRicevute::Importazione);

    // The whole run: the source (the sending product only where it is installed, then asked), then
    // the scan of its receipts folder. Nothing is scanned when the source gives no folder (the
    // cause is said once) or the user cancels; true when a folder was scanned.
    bool ElaboraRicevute();
    // Scans a folder and its sub-folders (links to folders are not followed).
    void ScandisciRicevute(const QString& Cartella);
    // The step for one entry of the scan.
    void ScansioneRicevuta(const QString& Cartella, const QFileInfo& Voce);
    // Reads one receipt and writes what it says; false, with the cause in Errori(), when something
    // was left unwritten.
    bool ElaboraFileRicevuta(const QString& Percorso);

    // The cache: whether the receipt was processed (empty optional when the cache cannot be read),
    // and the row of a processed one.
    std::optional<bool> RicevutaGiaElaborata(const QString& Percorso);
    bool ScriviCacheNomeFile(const QString& Percorso);
    // key99 of the return Chiave; whether a row was written (empty optional on failure).
    std::optional<bool> scrivofrontespizioprotocolloentratel(const QString& Chiave, const QString& Testo);

    const TContatoriRicevute& Contatori() const { return FContatori; }
    // "<file>: <cause>" for every receipt left unwritten.
    const QStringList& Errori() const { return FErrori; }
    // The summary's lines, with the supply files the register does not know.
    QStringList Riepilogo() const;

    // The receipt and the tax code being worked on, and the hook that shows them.
    QString FileCorrente, CodiceCorrente;
    std::function<void()> Avanzamento;

private:
    // Reads the receipt's bytes into FDati; false, with the cause in Errori(), when it cannot be
    // read.
    bool LeggiRicevuta(const QString& Percorso);
    // ElaboraFileRicevuta on the bytes already read.
    bool ElaboraDatiRicevuta(const QString& Percorso, const QByteArray& Dati);
    // DichiarazioniDelFile of the supply file NomeFile: in a scan every file's are read at its
    // first receipt and kept to its end, a single receipt reads its file's alone.
    std::optional<QHash<QString, QString>> DichiarazioniFornitura(const QString& NomeFile);
    // The register, locked once for a scan's receipts (again after a failed attempt); nullptr when
    // it cannot be had.
    TRegistroBloccato* Registro();
    void Segnala(const QString& Percorso, const QString& Causa);
    void Mostra();

    TFonteRicevute FFonte;
    TContatoriRicevute FContatori;
    QStringList FErrori;
    QStringList FNonRegistrati; // the supply files whose receipts found no register row
    QString FSiglaAttesa, FTabellaCache, FTabellaFrontespizio;
    std::optional<QString> FTabellaDichiarazioni; // found once; empty: the register keeps no returns
    std::optional<TDichiarazioniPerFile> FDichiarazioni; // the scan's, read once
    QByteArray FDati; // the bytes of the receipt being worked on
    std::optional<TRegistroBloccato> FRegistro;
    bool FInScansione = false;
};

// The command "Acquisisci ricevute" (9715): the run under the wait window, then its summary.
void AcquisisciRicevute();
