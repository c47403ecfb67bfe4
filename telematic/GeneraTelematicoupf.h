#pragma once

// The per-return generation of this model's supply: record B and the sections in their fixed
// order, each through its field map and the element writers that the later work fills in. The
// steps are data (GeneraTelematicoupfPassi); the element writers' steps are slots, empty until
// their writers are registered.

#include "telematic/MakeZOV_2025.h"

#include <QString>
#include <functional>
#include <memory>
#include <span>

// What a step does.
enum TAzionePasso : quint8 {
    apRecordB,     // record B
    apMappa,       // a field map on the section's table
    apScrittore,   // an element writer (a slot)
    apImpacchetta, // the item lines packed as detail records "C"
};
// When a step runs besides its code being selected.
enum TCondizionePasso : quint8 {
    cpSempre,
    cpFlagFrontespizio, // the frontispiece box Valore (2 RW, 4 VO, 5 AC) is ticked
    cpTabellaConRighe,  // the table of IdRes Valore has rows for the return
    cpTabellaSenzaRighe,
};

struct TPassoTelematico {
    int Ordine;
    const char* Codici; // selection codes, any of them ("FR#|SC#|SC2#")
    TAzionePasso Azione;
    const char* Mappa = "";        // apMappa
    int IdRes = 0;                 // apMappa: the section's table
    bool OgniRiga = false;         // apMappa: row i as module i, else the single row as module 1
    const char* Scrittore = "";    // apScrittore: the slot's name
    TCondizionePasso Condizione = cpSempre;
    int Valore = 0;
};
std::span<const TPassoTelematico> GeneraTelematicoupfPassi();

// The element writers by slot name; a slot without a writer does nothing.
using TScrittoreElementi = std::function<void(MakeZOV_2025& Scrittore)>;
void RegistraScrittoreElementi(const QString& Nome, TScrittoreElementi Scrittore);
// Every writer registered is forgotten.
void AzzeraScrittoriElementi();

// The writer of the running supply or print (nullptr outside one).
MakeZOV_2025* ScrittoreCorrente();
// Makes Scrittore the current writer (nullptr: none); the caller keeps it.
void ImpostaScrittoreCorrente(MakeZOV_2025* Scrittore);

// The rows of the table of IdRes for the current return (0 when it has none or cannot be read).
int QuantiElementi(int IdRes);

// Writes the current return (Key) with the current writer: 0 when it was written. A value that
// cannot go into the supply is reported naming the return and the field, nothing of that return
// is written, and the answer is 1 (the batch goes on); -1 when the run itself cannot go on (the
// user was told why).
int GeneraTelematicoupf(const QString& Key, bool Checked, bool DocuWare);
// The same for the RW-only supply: record B (its five section flags at zero) and the sections RW
// and RX only.
int GeneraTelematicoupf_solo_rw(const QString& Key, bool Checked, bool DocuWare);
