#pragma once

// The generic writer of telematic supplies. A run creates it, writes record A, then for each
// return: begins it (IniziaDichiarazione), writes record B and the item lines, packs them into
// detail records (ScrivoGenerico) and concludes it; Dealloca finishes the supply: every record
// sorted by tax code, return, record type and module, then record Z, into the result.
//
// A return's records are kept until it is concluded and only then appended to the work file, so
// a return that fails (a value without a place in the supply) leaves nothing behind. The work
// file lives in a folder of the run inside PrgConf.Dirs.Temp, removed at the end; the result is
// written in its own folder as a TFileIntero and takes its name only when Dealloca has written it
// whole and read it back as a whole supply (DifettoFornituraScritta). In the print target nothing
// of the supply is written: a concluded return leaves "<key>.B" (its record B) and "<key>.<type>"
// (its item lines) in PrgConf.Dirs.Temp for the model print, named by the return's key.
//
// A failure of the run itself (a write refused, a full disk) stops it: every later call does
// nothing, and Dealloca answers false with the cause and removes what was written.

#include "framework/LibFileIntero.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "telematic/LibMappeTelematico.h"
#include "telematic/LibTelemBuffer.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

enum TargetTelematico { STAMPA, TELEMATICO };

// The variants of record A: LIGHT leaves 39-521 blank (every supply of this program), L730 writes
// the CAF office, FULL the supplier's personal or company data and the CAF office.
enum TipoRecordA { LIGHT, FULL, L730 };

// The record types counted for record Z, in the order of TotRecordRis.
inline constexpr char TipiRecordContati[] = "BCDFGHIKPEQRTUMVXLJ";

// One record of the work file as the final sort sees it: the taxpayer's code (positions 2-17),
// the return it belongs to, its type and module, and its place in the work file.
struct TVoceIndice {
    std::array<char, 16> CodiceFiscale;
    quint32 Dichiarazione; // index into the run's list of return keys
    qint32 Modulo;
    qint64 Posizione;
    char Tipo;
    bool Unito = false; // in the merged records held in memory (LeggiFornitura), else in the work file
};

// Where a record goes in a supply, as the final sort orders the records of one return: by its tax
// code (positions 2-17, trimmed, in upper case, blank-filled), its type, its module (the number at
// positions 18-25).
struct TPostoRecord {
    std::array<char, 16> CodiceFiscale;
    char Tipo;
    qint32 Modulo;
};
TPostoRecord PostoRecord(const char* Record);
bool operator<(const TPostoRecord& a, const TPostoRecord& b);

// Why a supply just written is not whole: its length not a whole number of records, record A not
// first or record Z not last (or either of them again between), or a trailer whose counters are
// not the records it closes. Empty when it is whole.
QString DifettoFornituraScritta(const TFileIntero& File);

class TCreaTelematico {
public:
    // Create: the run's folder (raises EFornituraTelematica naming the folder and the reason when
    // it cannot be made). NomeRisultato is the supply's final name (TELEMATICO only).
    TCreaTelematico(const QString& NomeRisultato, TargetTelematico ATarget);
    virtual ~TCreaTelematico();
    TCreaTelematico(const TCreaTelematico&) = delete;
    TCreaTelematico& operator=(const TCreaTelematico&) = delete;

    // Writes the buffer as a record of the current return (record A: the supply's header) and
    // blanks it.
    virtual void ScrivoRecordHd();
    // Record A from the active intermediary (the first of the table when none is active). False,
    // with the run stopped, when there is no intermediary; values that cannot be written (a
    // malformed date or CAP) leave zeros and are named in Avvisi().
    bool ScrivoRecordA(const QString& IdDich, TipoRecordA Tipo);
    // Record A of no intermediary: supplier "01" and the current taxpayer's code when the central
    // registry has the taxpayer, else blank.
    virtual void ScrivoRecordA_Fittizio(const QString& IdDich);
    // Base: a blank buffer with "B" at 1, written.
    virtual void ScrivoRecordB();
    // Base: "Z" at 1 (the caller blanked the buffer and writes it).
    virtual void ScrivoRecordZ();
    // Positions 1-89 of a detail record of module N_Quadro. Base: nothing.
    virtual void ScrivoGenerico_Posizionale(const QString& N_Quadro);

    // Starts the return of key Chiave (its rows' key1; the real tax code is what comes before the
    // first "_"): its item lines and records emptied. Raises EValoreTelematico for a key that
    // cannot name a file.
    void IniziaDichiarazione(const QString& Chiave);
    // Empties the current return's item lines.
    void PuliscoFileTemporaneo();
    // Packs the item lines written so far into detail records of type Tipo_Record (print target:
    // keeps them for the "<key>.<type>" copy), and empties them.
    void ScrivoGenerico();
    // Appends the current return's records to the work file (print target: writes its files).
    // Raises EFornituraTelematica when a write fails.
    void ConcludiDichiarazione();
    // Forgets whatever the current return wrote; Causa: why it cannot go into the supply.
    void ScartaDichiarazione(const QString& Causa = {});
    // Why the last return was left out ("campo ...: ..."); empty when none was.
    const QString& CausaScarto() const { return FCausaScarto; }
    // Print target: the characters of the current return printed "?" for want of a byte, each
    // "campo <field>: "<character>" (U+<code>)".
    const QStringList& NonStampabili() const { return FNonStampabili; }
    // Names the field in NonStampabili's entries from Da on.
    void NominaCampo(qsizetype Da, const QString& Campo);

    // Finishes the supply: record A, the sorted records (with the module at 26 when
    // SettoElementi), record Z, given its name as ModoRisultato says. False, with the cause in
    // Errore(), when the run failed or the result could not be written whole; nothing is then left
    // behind.
    bool Dealloca(bool SettoElementi);
    // Whether the result may replace a file of its name (an earlier run's), or only take a free one.
    TFileIntero::TNome ModoRisultato = TFileIntero::Sostituisce;
    // Writes the buffer to the result as its last record.
    void RegistroRecordZ();

    // Item lines.
    void Scrividettaglio(const QString& Num_Mod, const QString& Id, const QString& Dettaglio, const QString& Tipo,
                         bool ACapo);
    void ScrividettaglioSTR(const QString& Num_mod, const QString& Id, const QString& Dettaglio);
    // One row of the table (key2 = Elemento, or its only row for 0) through the map NomeDelDrive
    // into items of module Num_MODELLO; nothing without the row.
    void Crea_Dettaglio(const QString& NomeDelDrive, const QString& NomeFilediLavoro, const QString& Num_MODELLO,
                        int Elemento);
    // Every row of the table, Max_MODELLO rows per module, each row's items on the line
    // Riga_Start + its place in the module (characters 3-5 of the code).
    void Crea_Dett_Elem(const QString& NomeDelDrive, const QString& NomeFilediLavoro, int Max_MODELLO,
                        int Riga_Start, int Elem_start);
    // Every row of the table through the map, row i as module i; the number of rows.
    int Crea_DettaglioOgniRiga(const QString& NomeDelDrive, const QString& NomeFilediLavoro);

    // Buffer.
    void PulisciBuffer() { BufRec.PulisciBuffer(); }
    void ScrivoBufferA(int Start, int Lung, const QString& v) { BufRec.ScrivoBufferA(Start, Lung, v); }
    void ScrivoBufferN(int Start, int Lung, const QString& v) { BufRec.ScrivoBufferN(Start, Lung, v); }
    void ScrivoBufferNN(int Start, int Lung, const QString& v) { BufRec.ScrivoBufferNN(Start, Lung, v); }
    void ScrivoBufferC(int Start, const QString& v) { BufRec.ScrivoBufferC(Start, v); }
    QString LeggoAlfa(int Da, int A) const { return BufRec.LeggoAlfa(Da, A); }
    int LeggoNum(int Da, int A) const { return BufRec.LeggoNum(Da, A); }

    bool ElaboroQuadro(const QString& ID) const;
    // The user's name in upper case (the user space of the headers).
    QString VersioneTelematico() const;

    TargetTelematico Target() const { return FTarget; }
    const QString& Chiave() const { return FChiave; }
    const QString& CodiceReale() const { return FCodiceReale; }
    const QString& Errore() const { return FErrore; }
    bool Fallita() const { return !FErrore.isEmpty(); }
    // What the run wants the user to know without failing: values whose decimals an integer
    // format left out, "<key> <code>: <value>".
    const QStringList& Avvisi() const { return FAvvisi; }
    // Adds "<key> <code>: <text>" to Avvisi().
    void Avvisa(const QString& Codice, const QString& Testo) { FAvvisi << FChiave + u' ' + Codice + QStringLiteral(": ") + Testo; }
    // The run's folder (work and result files until the end).
    const QString& Cartella() const { return FCartella; }
    // The index's records so far.
    qsizetype NumeroRecord() const { return qsizetype(FIndice.size()); }
    // The current return's rows in the table, when the run's maps read it (one read serving them
    // all); -1 when no map of the run reads that table.
    int RigheLette(const QString& Tabella);
    // The same for any table of the model: one no map reads is read for its key alone, with the
    // same reads ahead (one statement for a block of returns rather than a count for each); -1
    // when the table is missing.
    int ContaRighe(const QString& Tabella);
    // The returns the run is about to write, in the order it writes them: each table the maps read
    // is then read for a block of them in one statement, rather than once per return. A return
    // not foreseen is read alone.
    void PrevediDichiarazioni(const QStringList& Chiavi);
    // The returns a block reads at most.
    static constexpr qsizetype DichiarazioniPerLettura = 64;
    // The columns Colonne (lower case) join the table's reads; each one's place among a row's
    // values, -1 for a column the table lacks; nothing when the table cannot be read. Asked once
    // per run for each table.
    std::vector<int> ColonneLette(const QString& Tabella, const QStringList& Colonne);
    // The same for every column of the table that holds a section's data (all but the keys and the
    // rows' review flags, change time and user).
    std::vector<int> ColonneDiDatiLette(const QString& Tabella);
    // The current return's first row of a table ColonneLette named, with the same reads ahead:
    // nullptr when the return has no row there. Throws EFornituraTelematica when the read fails.
    const QStringList* PrimaRiga(const QString& Tabella);
    // Every row of the current return in a table ColonneLette named (key2, 0 without one, and the
    // named columns' values in ColonneLette's places), with the same reads ahead: empty without
    // rows or without those columns. Throws EFornituraTelematica when the read fails.
    const std::vector<std::pair<int, QStringList>>& RigheCorrenti(const QString& Tabella);
    // The central registry card of a taxpayer: those of the foreseen returns' taxpayers come with
    // the same reads ahead.
    TAUdati LeggiAnagrafica(const QString& CodFisc, bool& Trovata);

    std::array<qint32, 19> TotRecordRis{};
    TTelemBuffer BufRec;
    QString Tipo_Record = QStringLiteral("C");
    QString StringaElaborazione;
    QString Num_Quadro;

protected:
    // Stops the run: the cause kept, what was written removed.
    void Interrompi(const QString& Causa);
    // Reads the supply NomeFile once, front to back: each record that Tieni accepts joins the sort
    // under its own tax code (positions 2-17, trimmed, in upper case), in the order of arrival
    // among records of the same code, type and module, and is held in memory until Dealloca
    // copies it. The cause when the file cannot be read whole (nothing of it then joins).
    QString LeggiFornitura(const QString& NomeFile, const std::function<bool(const char*)>& Tieni);
    // The records after record A in the supply's order, for a derived class whose records may come
    // in that order already: it passes each to Scrivi and answers true. Finding them out of order
    // once begun, it calls Riparti (the result back to its record A) and answers false, as the base
    // does at once: the index is then sorted and its records copied.
    virtual bool ScrivoRecordInOrdine(const std::function<void(const char*)>& Scrivi,
                                      const std::function<void()>& Riparti);
    // Room in the sort and in memory for that many more records read by LeggiFornitura.
    void RiservaRecord(qsizetype Quanti);
    // "Z" at 1, zeros at 2-15, then the counts of records B, C, P, Q and R, nine digits each, at
    // 16, 25, 34, 43 and 52: the trailer of a supply of returns.
    void ScrivoContatoriRecordZ();

private:
    struct TTabellaLetta;
    struct TMappaCaricata;
    TTabellaLetta* Tabella(const QString& Nome);
    TTabellaLetta& TabellaOCrea(const QString& Nome);
    // The table's columns in its order, in lower case; empty when it cannot be read.
    static QStringList ColonneDellaTabella(const QString& Nome);
    // The column joins the table's read (its rows read so far lack it); its place among the values.
    static int AggiungiColonna(TTabellaLetta& t, const QString& Colonna);
    // The current return's rows of the table, read once for all the maps on it.
    void LeggiRighe(TTabellaLetta& t);
    // The table's rows of the returns Chiavi (each return's in key2 order) in place of its block.
    void LeggiBlocco(TTabellaLetta& t, const QStringList& Chiavi);
    // Whether the table has any row at all, asked once for the run.
    bool TabellaConRighe(const QString& Nome);
    // The map of the run, loaded at its first use (never nullptr).
    TMappaCaricata* Mappa(const QString& Nome, const QString& Tabella);
    // The same when it can be used; nullptr otherwise, after naming a missing map once.
    TMappaCaricata* MappaPronta(const QString& Nome, const QString& Tabella);
    void ScriviRigaMappa(const TFormatoVoce& Formato, const QString& Modulo, const QString& Codice, const QString& Valore);
    // Adds item lines of the field Codice, refusing a character without a byte.
    void AggiungiRighe(const QStringList& Righe, const QString& Codice);
    void Accoda(const QByteArray& Record);
    void RimuoviFile();
    void ScriviRisultato(bool SettoElementi);
    // The index sorted, each record passed to Scrivi in that order.
    void ScriviIndiceOrdinato(const std::function<void(const char*)>& Scrivi);

    TargetTelematico FTarget;
    QString FNomeRisultato;
    QString FCartella;
    QString FErrore;
    QStringList FAvvisi;
    std::unique_ptr<QFile> FLavoro;
    std::unique_ptr<TFileIntero> FRisultato;
    QByteArray FRecordA;

    QString FChiave, FCodiceReale;
    QString FCausaScarto;
    QStringList FNonStampabili;
    // The return's item lines, already as the supply's bytes, each ended by CR LF.
    QByteArray FRighe;
    QByteArray FRecordDichiarazione; // its records one after the other, appended when it is concluded
    QHash<QString, QByteArray> FCopie;        // print target: its item lines by record type
    QByteArray FRecordB;                      // print target: its record B

    QStringList FChiavi; // the run's return keys, as TVoceIndice::Dichiarazione counts them
    QByteArray FRecordUniti; // the records that LeggiFornitura kept, one after the other
    std::vector<TVoceIndice> FIndice;
    qint64 FDimensioneLavoro = 0;
    std::vector<std::unique_ptr<TMappaCaricata>> FMappe;
    std::vector<std::unique_ptr<TTabellaLetta>> FTabelle;
    QStringList FPreviste;                      // the returns foreseen, in the run's order
    QHash<QString, qsizetype> FPostoPrevista;  // each one's place among them
    TAnagraficheAnticipate FAnagrafiche;       // the cards of their taxpayers
};
