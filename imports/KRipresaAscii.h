#pragma once

// The import of ASCII exchange files into the return's tables, and of their registry companions
// into the central registry: each row updated by its key or added, nothing deleted. Every row
// written carries "vlr-imp-ascii-" and the model code in username, so that an import's rows can be
// told apart.
//
// Each taxpayer of a file (each card of a companion) is read whole before anything of it is
// written, then written in one transaction. A taxpayer with a line that cannot be read (a name
// that is no column of its section, a line without "=", the file's last line cut short without
// its line break) or a value its column cannot take is refused: nothing of it is written and the
// run goes on with the next. A taxpayer whose return is verified is left out whole, and so is its
// person's card (LibDichiarazioniVerificate); so is a taxpayer another workstation holds, named
// with its holder (TDichiarazioniInUso). A failure of the database or of a lock ends the run,
// the taxpayers before it staying imported. The routines answer true when nothing was refused and
// nothing stopped them; the counts, the returns left out and the causes (file, taxpayer, section,
// line, field and value) are in Errore(). The sections written are computed as their windows'
// saves compute them: each return in the transaction that writes it when the file brings no
// registry card, otherwise once the cards are in too (CalcolaQuadriImportati). Nothing here shows
// a message except Importa, the click of the import window.

#include "imports/KRipresaAsciiLettura.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibServiziEsterni.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <functional>

struct TElementoAscii;
class TScrittoreImportazione;

// What the other workstations read on the table locks of these imports.
inline constexpr const char* InfoLockRipresaAscii = "Lock ripresa da ascii";

// The companion of an exchange file with the extension Estensione ("aun", "au2"): same folder and
// base name, the extension in any case, whatever its kind (a folder or a link to nothing under
// that name is the companion, refused by VociNonLeggibili); empty when there is none.
QString FileCompagno(const QString& NomeFileAscii, const QString& Estensione);
// The exchange file and the companions it has: one taxpayer's unit, brought in whole or not at all.
QStringList FileDellUnita(const QString& NomeFileAscii);
// For each entry of the unit that cannot be read as a file (a folder, a link to nothing or to
// itself, no read rights, a FIFO), the line "Impossibile leggere il file <entry>: <cause>"; empty
// when every one can. Nothing of a unit with such an entry may be written.
QStringList VociNonLeggibili(const QString& NomeFileAscii);

// Writes "[#]" over the first three bytes of the file, without truncating it: its first
// taxpayer's "[3]" header is no longer one, so that a later import passes that taxpayer over.
// Raises ECausaNota when the file cannot be written.
void ModificaAscii(const QString& NomeAscii);

class TRipresaAscii {
public:
    // The window's progress bar (0 to 100) and phase label; unset without a window.
    std::function<void(int Percentuale)> Avanzamento;
    std::function<void(const QString& Fase)> Fase;
    // The window's "Interrompi", asked before each taxpayer is written and before each return is
    // computed: true stops the run there, after the taxpayer written whole (RipresaDaAscii) or the
    // return computed (CalcolaQuadriImportati). Unset without a window.
    std::function<bool()> Interruzione;

    // Tipo 1: from the window (progress shown); 2: without window, the file then marked done
    // (ModificaAscii) once every taxpayer is written. True when nothing was refused and the run
    // did not stop: every taxpayer was imported, or left out as verified (Escluse) or as held by
    // another workstation (InUso).
    // ConCalcolo: the caller computes what it imports (CalcolaQuadriImportati, after the registry
    // cards). Each return is then computed as it is written, in its write's own transaction (its
    // rows, its state and its computation committed together, or none of them), unless the file
    // comes with registry cards, which the computations read: those returns are left to
    // CalcolaQuadriImportati, after the cards.
    bool RipresaDaAscii(const QString& NomefileAscii, int Tipo, bool ConCalcolo = false);
    // A ".aun" (IdRes 0) or ".au2" (IdRes 500) file: each section updates its card or adds one;
    // a section without key1, or with key1 "00000000000" that is no card, is passed over, and so
    // is the card of a person whose every return the last RipresaDaAscii refused. The card of a
    // person with a return left out as verified (by that run, or its own return's mark) is left
    // out too.
    bool RipresaDaAsciiPerAU(const QString& FileName, int IdRes);
    // The click of "&Importa" on the file named: its checks, the three phases, and the outcome
    // said as it is ("Elaborazione terminata" only when everything was imported), with the counts.
    bool Importa(const QString& NomeFile);

    // What the last routine did: "File: " and the file, the counts, then the cause of each refusal
    // and of the stop; the engine's or system's words of the stop in DettagliErrore().
    const QStringList& Errore() const { return FErrore; }
    const QString& DettagliErrore() const { return FDettagli; }
    // The counts alone: what was imported, refused and, after a stop, left; then, for each return
    // written with land parcels, those whose IMU cannot be computed from their kind.
    const QStringList& Conteggi() const { return FConteggi; }
    // Those parcels alone, as the counts list them.
    const QStringList& TerreniSenzaTipo() const { return FTerreniSenzaTipo; }
    // Whether the last routine stopped before the end of its file.
    bool Fermata() const { return FFermata; }
    // Whether the user stopped the last RipresaDaAscii between two taxpayers ("Interrompi").
    bool Interrotta() const { return !FInterrottaDopo.isEmpty(); }
    // What of the file the last routine read it did not bring in, as the file holds it: the lines of
    // its units (taxpayers, or cards) left out as verified or held elsewhere, to be tried again
    // (DaRiprovare), and of those refused, or at hand or not reached when the run stopped
    // (NonImportate). Letto: the file was read, its bytes Letti (else nothing of it is known and
    // nothing of it was written); Intero: nothing of it was brought in nor set apart, the file is to stay as it is.
    // Lines that belong to no unit (a taxpayer marked imported, a card without key1) are in
    // neither.
    struct TResto {
        bool Letto = false;
        bool Intero = false;
        QByteArray Letti;
        QByteArray DaRiprovare;
        QByteArray NonImportate;
    };
    TResto Resto() const;
    // The returns the last RipresaDaAscii, and the cards after it, left out as verified.
    const TDichiarazioniEscluse& Escluse() const { return FEscluse; }
    // The taxpayers the last RipresaDaAscii, and the cards after it, left out because another
    // workstation holds them.
    const TDichiarazioniInUso& InUso() const { return FInUso; }
    // The sections the last RipresaDaAscii wrote, computed as their windows' saves compute them;
    // run once the registry cards are in too, which the computations read. For the closing message,
    // the returns whose sections could not all be computed (left "Da ricalcolare") and apart what
    // the computations warned of; empty when all went well. The bar moves return by return; a stop
    // ("Interrotta") leaves the returns not yet computed "Da ricalcolare", and the lines say which.
    // The returns RipresaDaAscii computed with their write are only told here.
    TEsitoQuadriScritti CalcolaQuadriImportati();

private:
    struct TElementoPronto;
    // Passato: a section that names no card, passed over without a word.
    // NonElaborato: at hand or not reached when the run stopped.
    enum class TEsito { Importato, Rifiutato, Escluso, InUso, Passato, NonElaborato };
    // A unit of the file read: its lines (from 1, Fine included) and what became of it.
    struct TParte {
        int Inizio = 0;
        int Fine = 0;
        TEsito Esito = TEsito::NonElaborato;
    };
    // The taxpayer's rows read and checked (raising the refusal), then written unless its return
    // is verified.
    TEsito ScriviDichiarante(TScrittoreImportazione& S, const TBloccoDichiarante& Blocco);
    QList<TElementoPronto> LeggiDichiarante(TScrittoreImportazione& S, const TBloccoDichiarante& Blocco);
    TElementoPronto LeggiElemento(TScrittoreImportazione& S, const TElementoAscii& Elemento);
    // Writes one row; gives its key1.
    QString ScriviElemento(TScrittoreImportazione& S, const TElementoPronto& Elemento);
    // One card, written, refused or left out as a taxpayer is.
    TEsito ScriviSezioneRegistro(TScrittoreImportazione& S, const TElementoAscii& Sezione);
    // Whether the card of the person Codice is left out: a return of the person was, or the
    // person's own return is verified.
    bool PersonaEsclusa(const QString& Codice);
    // Runs Corpo over the file's units (taxpayers, or the cards of a companion: IdRes is the
    // table they go to), counting them; its stop and the refusals become Errore().
    bool Esegui(const QString& NomeFile, int IdRes, const std::function<void()>& Corpo);
    // A refusal of the unit at hand: its place and cause kept for Errore().
    void Rifiuta(const QStringList& Causa);
    // The unit at hand left out as verified; Chiave, when given, is the return named for it.
    void Escludi(const QString& Chiave);
    // The unit at hand of the person Codice left out because another workstation holds it: the
    // lines InUso got from NominatiPrima on name it.
    void LasciaInUso(const QString& Codice, qsizetype NominatiPrima);
    // The parcels of the written returns Key1 whose IMU cannot be computed from their kind, kept
    // for the counts.
    void VerificaTerreni(const QSet<QString>& Key1);
    void Avanza(int Totale, int Fatti) const;

    // The bytes of the file the last routine read, whether it read them, and its units.
    QByteArray FLetti;
    bool FLetto = false;
    QList<TParte> FParti;
    // Reads the file for the last routine, the whole of it one unit not reached until its units
    // are known.
    TRigheAscii LeggiPerResto(const QString& NomeFile);

    QStringList FErrore;
    QStringList FConteggi;
    QString FDettagli;
    bool FFermata = false;
    // The last taxpayer written before "Interrompi" stopped the run; empty when not stopped.
    QString FInterrottaDopo;
    int FTotale = 0;
    int FImportati = 0;
    int FRifiutati = 0;
    int FEsclusi = 0;
    int FNumeroInUso = 0;
    QStringList FRifiuti;
    // The returns the routine at hand left out, named (RigaDichiarazioneVerificata).
    QStringList FRigheEscluse;
    TDichiarazioniEscluse FEscluse;
    // The returns the routine at hand left out as held elsewhere, named with their holders.
    QStringList FRigheInUso;
    TDichiarazioniInUso FInUso;
    // The real codes of the persons left out so, since the last RipresaDaAscii.
    QSet<QString> FCodiciInUso;
    QStringList FTerreniSenzaTipo;
    // Where the run is, for the message of a refusal or a stop.
    QString FDichiarante;
    QString FQuadro;
    // The frontispiece number of each return of the taxpayer at hand.
    QHash<QString, QVariant> FKey3;
    // The real codes of the returns the last RipresaDaAscii wrote and refused.
    QSet<QString> FCodiciImportati;
    QSet<QString> FCodiciRifiutati;
    // The sections it wrote, by the return's key.
    QMap<QString, QList<int>> FQuadriScritti;
    // Whether it computes each return with its write; the returns so computed, and what their
    // computations said, for CalcolaQuadriImportati.
    bool FCalcoloConScrittura = false;
    QSet<QString> FCalcolati;
    TEsitoQuadriScritti FCalcolo;
};
