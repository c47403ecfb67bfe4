#pragma once

// The mortgage list (distinta mutui) behind some interest fields of section RP: one row per
// mortgage with the property's cost, the interest paid, the loan and the ownership share; the part
// of the interest that counts, capped by the limit the RP line passes, is the row's deductible
// amount, and the total in whole euro is the field's value. The rows live in the table of IdRes 97,
// tied to one RP element by the return's key (key1, "_N" and all), the line code (key2) and the
// element's list key (key42, the field IdMaskKey42).
//
// TDistinteMutuiForm is the list's window without widgets: the rows, the computation, the save and
// the commands. TFinestraDistinteMutui shows it; tests drive it directly.
//
// A save replaces the stored rows whole in one transaction and only then writes the total into the
// field: when it fails, the stored rows and the field stay as they were and the window keeps the
// edits.

#include <QList>
#include <QString>
#include <QVariantList>

inline constexpr int IdResDistinteMutui = 97;

// ---- The routines of the current mask ----
// Opens the list of line IdRigo behind field IdMask; LimiteDaRapportare takes the cap in proportion
// to each row's share. Refused with a message when the list key or IdRigo is missing, or when the
// list has no rows and the field holds a positive amount typed by hand. The field's button is
// refreshed afterwards.
void ApriDistintaMutui(int IdMask, const QString& IdRigo, bool LimiteDaRapportare, double LimiteDeducibile,
                       int IdMaskKey42);
// The field's "Distinta" button, added once, with image 88 when the list has rows, else 86; the
// element gets its list key here. Nothing while the mask recalculates.
void AggiornaBottoneDistintaMutui(int IdMask, const QString& IdRigo, int IdMaskKey42);
// The number of rows of the list (0 without a list key or a table).
int GetCountDistinteMutui(const QString& IdRigo, int IdMaskKey42);
// The sum of the rows' deductible amounts in whole euro (0 without a list key or a table).
double GetTotaleDistinteMutui(const QString& IdRigo, int IdMaskKey42);

// One mortgage, as typed (amounts in euro and cents; the share in per cent) and its deductible
// amount as computed.
struct TRigaMutuo {
    QString Descrizione;
    double CostoImmobile = 0;
    double Interessi = 0;
    double ImportoMutuo = 0;
    double Possesso = 0;
    double Deducibile = 0;
};

// The deductible interest of one row: the interest that counts (in proportion to the part of the
// cost the loan covers, when both are given, and to the share), within the cap of the row (in
// proportion to the share when Rapportare), in cents, never above the interest paid nor below 0.
double DeducibileMutuo(const TRigaMutuo& Riga, double Limite, bool Rapportare);

// The columns of the window, in order.
enum TColonnaMutui : quint8 { cmDescrizione, cmCostoImmobile, cmInteressi, cmImportoMutuo, cmPossesso, cmDeducibile };

// What the list needs of its window. Every method does nothing unless replaced.
class TVistaDistinteMutuiForm {
public:
    virtual ~TVistaDistinteMutuiForm() = default;
    virtual void RigheCambiate() {}
    virtual void RigaCorrente(int Riga) {}
    virtual void TotaleCambiato() {}
    // The cell being edited is taken into its row now: false when the list refused it.
    virtual bool PostaCella() { return true; }
    virtual void Chiudi(int Risultato) {}
    // The list is read-only from now on (TDistinteMutuiForm::SolaConsultazione).
    virtual void SolaConsultazione() {}
};

class TDistinteMutuiForm {
public:
    TDistinteMutuiForm(int IdMask, const QString& IdRigo, int IdMaskKey42, const QString& Key42,
                       double LimiteDeducibile, bool LimiteDaRapportare);
    TDistinteMutuiForm(const TDistinteMutuiForm&) = delete;
    TDistinteMutuiForm& operator=(const TDistinteMutuiForm&) = delete;

    void ImpostaVista(TVistaDistinteMutuiForm* Vista) { FVista = Vista ? Vista : &FNessunaVista; }

    const QString IdRigo;
    const QString Key42;
    const double LimiteDeducibile;
    const int IdMask;
    const int IdMaskKey42;
    const bool LimiteDaRapportare;
    bool Modificato = false;
    // "Distinta Mutui - " + tax code + " - " + IdRigo: the caption and the header.
    const QString Caption;

    const QList<TRigaMutuo>& Righe() const { return FRighe; }
    // The total shown (EditTotale), in whole euro.
    double Totale() const { return FTotale; }

    // Reads the stored rows, in the order the server gives them.
    bool BuildDistinteForm();
    // Each row's deductible amount and the total.
    void AggiornaInteressi();
    // Writes the rows back whole, without the rows left blank, and the total into the field.
    bool SalvaDistinteMutui();

    // A cell as typed: the description, or an amount (ImportoDigitato). False, with the message,
    // when the amount is refused and the row keeps its own; the deductible column is computed and
    // takes nothing.
    bool ImpostaCella(int Riga, TColonnaMutui Colonna, const QString& Testo);
    // "Nuovo": an empty row at the end, focused; the list is not marked as changed.
    void Nuova();
    // "Elimina" on the row, "Elimina tutte": each asks first, and saves.
    void EliminaDistinta(int Riga);
    void EliminaTutte();
    // "Salva ed esci".
    void SalvaEdEsci();
    // "Stampa": the stored rows and their total as a table on A4 pages, in a PDF file the user
    // chooses, which is then shown (where nothing can show it, the message says where it was
    // kept). A list changed since its last save is saved first when the user agrees, else not
    // printed. False when nothing was printed (the save declined or failed, no file chosen, or the
    // file could not be written, which is said).
    bool Stampa();
    // Whether the window may close: after an edit the user chooses to save (and the save must
    // succeed), to drop the edits, or to stay ("&Annulla").
    bool PuoChiudere();
    // The longest description the table's column holds.
    int LunghezzaDescrizione() const { return FLunghezzaDescrizione; }
    // A save refused because another workstation holds the return, which none can mend from here:
    // the rows stay to be copied, and nothing changes them, saves them or asks about them again.
    bool SolaConsultazione() const { return FSolaConsultazione; }

private:
    TVistaDistinteMutuiForm FNessunaVista;
    TVistaDistinteMutuiForm* FVista = &FNessunaVista;
    QList<TRigaMutuo> FRighe;
    // The stored list as last read or written (LeggiDistinta).
    QList<QVariantList> FLette;
    double FTotale = 0;
    int FLunghezzaDescrizione = 100;
    bool FSolaConsultazione = false;
};
