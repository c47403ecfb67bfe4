#pragma once

// The itemized list (distinta) behind an amount field of the current mask: described amounts whose
// total, rounded to whole euro, is the field's value. A list is kept in the itemized-list table
// (IdRes 497) as the rows of one return (key1, the return's key as shown, "_N" and all), one field
// (key2, the caller's row identifier IdRigo) and one section row (key42, the row's link key, given
// the first time the field's button is refreshed).
//
// Section modules call the four routines from their mask callbacks. TDistinteForm is the list's
// window without widgets: the working copy of the items, their total, the save and the commands.
// The window (LibFinestraDistinte.h) shows it; tests drive it directly.
//
// A save replaces the stored list whole in one transaction and only then writes the total into
// the field: when it fails, the stored list and the field stay as they were and the window keeps
// the edits.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

inline constexpr int IdResDistinte = 497;

// ---- The routines of the current mask ----
// Opens the list of field IdMask; refused with a message when the link key or IdRigo is missing,
// or when the list is empty and the field holds a positive amount typed by hand. The field's
// button is refreshed afterwards.
void ApriDistinta(int IdMask, const QString& IdRigo, int IdMaskKey42);
// The number of items of the list (0 without a link key or a table).
int GetCountDistinte(const QString& IdRigo, int IdMaskKey42);
// The sum of the items, rounded to whole euro (0 without a link key or a table).
double GetTotaleDistinte(const QString& IdRigo, int IdMaskKey42);
// The field's "Distinta" button, added once, with image 88 when the list has items, else 86; the
// row gets its link key here. Nothing while the mask recalculates.
void AggiornaBottoneDistinta(int IdMask, const QString& IdRigo, int IdMaskKey42);

// The images of the field's button.
inline constexpr int ImmagineDistintaVuota = 86;
inline constexpr int ImmagineDistintaPiena = 88;

// ---- What every list kept by the same three keys shares (the itemized lists, RP's mortgage list) ----
// Each routine names the table by its IdRes and reports under the caller's routine name.
// The caption of a list's window: Titolo, the taxpayer's code and the field the list stands
// behind as the mask describes it ("RP1 col. 2 - Spese sanitarie (totale)"), never the row's
// internal identifier unless the mask has no such field.
QString CaptionDistinta(const QString& Titolo, int IdMask, const QString& IdRigo);
// The list as a message names it, with the words of its window: Titolo and the field between quotes
// ("Distinta Mutui \"RP7 - Interessi mutui (distinta mutui)\"").
QString NomeDistinta(const QString& Titolo, int IdMask, const QString& IdRigo);
// The rows of one list of the current return.
QString CondizioneDistinta(const QString& IdRigo, const QString& Key42);
// The rows and the sum of Colonna (in whole euro) of the current row's list in the table of IdRes:
// 0 without a list key or a table, 0 with the message when IdRigo is missing.
int ContaDistinta(int IdRes, const QString& IdRigo, int IdMaskKey42, const QString& Routine);
double TotaleDistinta(int IdRes, const QString& IdRigo, int IdMaskKey42, const QString& Routine);
// The field's "Distinta" button for the list in the table of IdRes.
void AggiornaBottoneDistintaTabella(int IdRes, int IdMask, const QString& IdRigo, int IdMaskKey42,
                                    const QString& Routine);
// The list key with which the field's list may open; empty after the message when the key or
// IdRigo is missing, or when the list has no rows and the field holds a positive amount typed by
// hand (MessaggioImporto).
QString ChiaveAperturaDistinta(int IdRes, int IdMask, const QString& IdRigo, int IdMaskKey42, const QString& Routine,
                               const QString& MessaggioImporto);
// The rows of one list of the current return in the table of IdRes, each the values of Colonne, as
// they are stored now; nullopt, said, when they could not be read.
std::optional<QList<QVariantList>> LeggiDistinta(int IdRes, const QString& IdRigo, const QString& Key42,
                                                 const QStringList& Colonne, const QString& Routine);
// Replaces the rows of one list in the table of IdRes whole, in one transaction: the Colonne after
// key1, key2 and key42, one list of values a row, in order. Lette holds the rows as the window read
// them (LeggiDistinta): a list changed since by another workstation is not written over, nor one of
// a return another workstation holds. False, with the cause shown, when nothing changed; else Lette
// holds the rows written. Nome names the list in the messages of the save (NomeDistinta). A return
// another workstation holds can be saved from here no more: the current mask turns read-only
// (NegaSalvataggioMaschera) and Negata, when given, is set, for the list to turn read-only with it.
bool RiscriviDistinta(int IdRes, const QString& IdRigo, const QString& Key42, const QStringList& Colonne,
                      QList<QVariantList>& Lette, const QList<QVariantList>& Righe, const QString& Routine,
                      const QString& Nome, bool* Negata = nullptr);

// One item of a list.
struct TVoceDistinta {
    QString Descrizione;
    double Importo = 0;
};

// What the list needs of its window. Every method does nothing unless replaced.
class TVistaDistinteForm {
public:
    virtual ~TVistaDistinteForm() = default;
    // The items changed as a whole (loaded, deleted, added).
    virtual void VociCambiate() {}
    // The item to focus and show.
    virtual void VoceCorrente(int Voce) {}
    virtual void TotaleCambiato() {}
    // The cell being edited is taken into its item now: false when the list refused it.
    virtual bool PostaCella() { return true; }
    virtual void Chiudi(int Risultato) {}
    // The list is read-only from now on (TDistinteForm::SolaConsultazione).
    virtual void SolaConsultazione() {}
};

class TDistinteForm {
public:
    TDistinteForm(int IdMask, const QString& IdRigo, int IdMaskKey42, const QString& Key42);
    TDistinteForm(const TDistinteForm&) = delete;
    TDistinteForm& operator=(const TDistinteForm&) = delete;

    void ImpostaVista(TVistaDistinteForm* Vista) { FVista = Vista ? Vista : &FNessunaVista; }

    const QString IdRigo;
    const QString Key42;
    const int IdMask;
    const int IdMaskKey42;
    bool Modificato = false;
    // "Distinta - " + tax code + " - " + IdRigo: the caption and the header.
    const QString Caption;
    // What the total shown is: rounded to whole euro and carried into the field, which it names.
    const QString DidascaliaTotale;

    const QList<TVoceDistinta>& Voci() const { return FVoci; }
    // The total shown (EditTotale), in whole euro.
    double Totale() const { return FTotale; }
    // The longest description the table keeps.
    int LunghezzaDescrizione() const { return FLunghezzaDescrizione; }
    // A save refused because another workstation holds the return, which none can mend from here:
    // the items stay to be copied, and nothing changes them, saves them or asks about them again.
    bool SolaConsultazione() const { return FSolaConsultazione; }

    // Reads the stored list, in the order the server gives it.
    bool BuildDistinteForm();
    void AggiornaTotale();
    // Writes the list back whole, without the items left blank, and the total into the field.
    bool SalvaDistinte();

    // Cell edits: the description, and the amount as typed (ImportoDigitato): false, with the
    // message, when the amount is refused and the item keeps its own.
    void ImpostaDescrizione(int Voce, const QString& Testo);
    bool ImpostaImporto(int Voce, const QString& Testo);
    // "Nuova": an empty item at the end, focused, once the cell being typed is taken.
    void Nuova();
    // "Elimina" on the item, "Elimina tutte": each asks first, and saves.
    void Elimina(int Voce);
    void EliminaTutte();
    // "Salva ed esci".
    void SalvaEdEsci();
    // Whether the window may close: after an edit the user chooses to save (and the save must
    // succeed), to drop the edits, or to stay.
    bool PuoChiudere();

private:
    TVistaDistinteForm FNessunaVista;
    TVistaDistinteForm* FVista = &FNessunaVista;
    QList<TVoceDistinta> FVoci;
    // The stored list as last read or written (LeggiDistinta).
    QList<QVariantList> FLette;
    double FTotale = 0;
    int FLunghezzaDescrizione = 100;
    bool FSolaConsultazione = false;
};

// An amount as the list shows it: two decimals after ",", thousands with ".".
QString TestoImportoDistinta(double Importo);
// The words beside a list's total (in the window and in the print): the items' sum rounded to
// whole euro, carried Dove ("nel rigo RP7").
QString DidascaliaTotaleDistinta(const QString& Dove);
// An amount typed into column Colonna of row Riga (from 0) of a list, as LeggiImportoDigitato takes
// it (an empty cell is 0). Any other text is refused with a message that names the row, the
// column and the text, and Importo is left as it was.
bool ImportoDigitato(const QString& Testo, int Riga, const QString& Colonna, double& Importo);
