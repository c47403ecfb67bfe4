#pragma once

// What every section module shares: a descriptor per mask (its table, its version, the sections its
// save marks, its instructions, its number in the dispatcher and its routines) from which the
// frame makes the mask's callback and the open and recompute entries; the itemized lists behind
// amount fields (link field 999); the gathered check texts of a save check.
//
// A section module is a unit of plain routines: the mask engine builds the window, loads and
// saves the rows and calls the callback made here, which routes each mask event to the section's
// routine. What a section keeps between events (flags found at ripresa and read by the field
// handler, a label made at init) lives in a state of its own that the descriptor resets when a
// mask of the section starts: no value is carried over from another taxpayer's return.

#include "computation/Y317RN.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The field handler's phases: the mask event minus MSG_ON_ENTER.
enum TFaseCampo : quint8 { fcIngresso = 0, fcUscita = 1, fcTasto = 2, fcBottone = 3, fcClick = 4 };

// The section's routines, each optional. Their results follow the mask protocol: GestioneCampo
// answers 1 on fcIngresso to make the field read-only for this visit; ControlloSalvataggio answers
// 2 to refuse the save, the window's and that of a section whose values came without its window
// (CalcolaQuadroScritto, which also refuses what leaving a field refuses); DopoSalvataggio 2 rolls
// a save in a transaction back.
struct TRoutineQuadro {
    std::function<void()> Init;
    std::function<void()> DopoInit;
    std::function<int(int IdMask, int Param, TFaseCampo Fase)> GestioneCampo;
    std::function<void(int IdMask)> Chiusura;
    std::function<void()> Setup;
    // Guarded by the frame: an exception is reported under "doripresa" and ends the ripresa.
    std::function<void()> Ripresa;
    std::function<void()> Calcolo;
    std::function<int()> ControlloSalvataggio;
    std::function<int()> DopoSalvataggio;
    // After the record is written, in the window and in a recompute alike: what the section keeps
    // beside its record. False when that write failed, which fails the save.
    std::function<bool()> DopoScrittura;
    std::function<void()> Cancellazione;
    std::function<void()> DopoCancellazione;
    std::function<void(int IdMenu)> Menu;
};

// What differs by model code (PrgConf.AppInfo.Sigla).
struct TVarianteQuadro {
    QString Sigla;
    QString Versione;
    // Signed IdRes: a save marks each positive one to be recalculated, clears each negative one.
    QList<int> Dipendenze;
    quint8 IndiceIstruzioni = 0;
};

struct TDescrittoreQuadro {
    int IdRes = 0;
    // The variant of the current model code; the first one for a code none names.
    QList<TVarianteQuadro> Varianti;
    // The number under which the return program's dispatcher opens the section.
    int NumeroDispatcher = 0;
    // The business sections ("RF", "RG", "LM") open only for a taxpayer whose registry card names
    // that section; empty: no gate.
    QString CodiceQuadroImpresa;
    // The sections whose computed rows this section's computation reads: a path that writes several
    // sections computes those first (CalcolaQuadriScritti), as the user saves them before this one.
    QList<int> QuadriLetti;
    // Steps before the mask opens (a recompute of RN, a re-pack); false opens nothing.
    std::function<bool()> PrePassi;
    // The recompute entry passes the version text and the instructions index as the open one does.
    bool RicalcoloConVersione = false;
    // A section the program computes whole (its row made before it is computed): a result with
    // nothing in it is saved as it stands, without a word. It is computed all the same, and a row
    // left with the values of an earlier computation would hand them on.
    bool Calcolato = false;
    TRoutineQuadro Routine;
    // What the window's save does once the rows are written that a recompute, element by element,
    // does not (totals kept on the first element, the sections that read this one recomputed): run
    // once after the section was computed for a path that wrote its values without the window.
    // False when it failed.
    std::function<bool()> SeguitoCalcolo;
    // Puts the section's state back to its start values.
    std::function<void()> AzzeraStato;

    const TVarianteQuadro& Variante() const;
};

// The mask callback of the section.
THandleEventCallBack CallbackQuadro(const TDescrittoreQuadro& Quadro);
// The open entry: the gate and the pre-steps, then the mask shown modally. False when it was
// refused or could not open.
bool ApriQuadro(const TDescrittoreQuadro& Quadro);
// The recompute entry: the taxpayer's rows recomputed and saved on a hidden mask; true with
// nothing run when a single-row section has no row.
bool RicalcolaQuadro(const TDescrittoreQuadro& Quadro);

// A section whose values a path other than its window wrote (an import, a copy, a take-over),
// computed as its window's save computes it: the steps the window takes before it opens, the
// taxpayer's rows recomputed on a hidden mask and saved only where the window's save checks take
// them (what leaving a field refuses, the section's own checks, each said in its own words), then
// what the save does beside them. True with nothing done for a section that computes nothing of its
// own; false when a row could not be computed or its checks refused it.
bool CalcolaQuadroScritto(const TDescrittoreQuadro& Quadro);

// A pre-step of the sections that read RN's totals when they open: RN recomputed first (through
// the program's routine table), so that those totals are the current data's. Always true.
bool RicalcolaRNPrima();

// The limit of the family members' quotas (49 %, 50 % for a business of spouses), shown in a
// message of the kind given.
void AvvisoLimiteQuoteFamiliari(TMsgDlgType Tipo);

// The sum of the columns of the current return's own row of the losses of previous years (never
// another return's of the same person): 0 without a row; false when the table cannot be read.
bool SommaPerditeDichiarazione(const QStringList& Colonne, double& Totale);

// Writes an amount into the field of the current mask and answers what the field stored, rounded
// by its input type: the later steps of a calcolo read that value, not the unrounded one.
double ScriviImporto(int IdMask, double Valore);

// ---- Itemized lists behind amount fields: row code = the IdMask as text, link field 999 ----
inline constexpr int IdMaskCollegamentoDistinte = 999;
// The "Distinta" button of each field, showing whether its list has rows.
void AggiornaBottoniDistinte(const QList<int>& IdMask);
// The field handler's part for a field with a list: on leaving, a total that differs from the
// list's is pointed out and the field focused again; the button opens the list. The list's row
// code is the IdMask as text and its link field 999 unless a section names its own. 0 always.
int GestioneCampoDistinta(int IdMask, TFaseCampo Fase, const QString& Rigo = {},
                          int Collegamento = IdMaskCollegamentoDistinte);

// ---- Checks of a save that gather their messages ----
class TTestiControllo {
public:
    void Avviso(const QString& Testo);
    void Errore(const QString& Testo);
    // Shows the warnings (kind "Informazione") and then the errors (kind "Errore"), each gathered
    // in one message; 2 when there were errors (the save is refused), else 0.
    int Mostra() const;

private:
    QString FAvvisi;
    QString FErrori;
};

// The average VAT rate calculator that the button of field 1115 opens (RE, and RF and RG): the
// rate "Salva e Riporta totale" reported in this call; none when the window closed otherwise,
// could not open (no VAT row) or failed. Set by RegistraServiziQuadri; while it is empty the
// button leaves the field as it is.
extern std::function<std::optional<double>()> CalcoloAliquotaMedia;

// The edit buttons of section fields: the key that presses them, the image that every "Ripresa"
// button (a value taken again from its source) shares, and the program's plain button image.
inline constexpr quint16 TastoBottoneCampo = 116;
inline constexpr int ImmagineRipresa = 87;
inline constexpr int ImmagineBottone = 0;

