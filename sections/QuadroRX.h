#pragma once

// Section RX: line by line, the balance of every tax of the return that can end in a credit, and
// how each credit is used (refunded, offset in the F24 form, carried on); then the credits carried
// from the previous return and a block of further amounts. The first element takes the amounts
// due and the credits from the other sections; the split of every line is plain arithmetic on the
// mask's values, kept apart from the mask so that every case can be shown without a window.

#include <QHash>
#include <QString>

#include <map>
#include <span>

struct TDescrittoreQuadro;

inline constexpr int IdResRX = 36;

// Where the amount of a line comes from: a section's column, or one of RM's two filtered sums
// (frX7: line RM31's credits where nothing was paid on it; frX16: the amounts of the
// attachment lines of a type other than "3").
enum TFonteRX : quint8 { frNessuna, frRN, frRQ, frRV, frDebiti, frRC, frRM, frRT, frRW, frLM, frCP, frRS, frX7, frX16 };

// A column of a source, added or subtracted.
struct TTermineRX {
    TFonteRX Fonte = frNessuna;
    const char* Colonna = nullptr;
    int Segno = 1;
};

// A line of the first part: the IdMask of its due, credit, excess, refund and offset fields (0:
// the line has none), whether the ripresa splits a signed balance into due and credit (else it
// writes the due field only), the terms of its amount, the DI tax code whose payments it
// subtracts, and whether the amount is floored at 0.
struct TRigoRX {
    int Rigo;
    int Debito, Credito, Eccedenza, Rimborso, Compensazione;
    bool Saldo;
    TTermineRX Termini[7];
    const char* CodiceDI = nullptr;
    bool NonNegativo = false;
};

// The lines of the first part, in their order.
std::span<const TRigoRX> RighiRX();

// The fields of the section outside the lines.
namespace CampoRX {
inline constexpr int Elemento = 15;
// The seven rows carried from the previous return: carried, used, refund, left.
inline constexpr int Riportati[7] = {246, 251, 255, 260, 265, 270, 275};
inline constexpr int UlterioreDisponibile = 279;
inline constexpr int UlterioreMeno = 280;
inline constexpr int UlteriorePiu = 281;
inline constexpr int UlterioreRimborso = 282;
inline constexpr int UlterioreResiduo = 283;
inline constexpr int Anno = 284;
inline constexpr int Sottratti[3] = {285, 286, 287};
inline constexpr int Aggiunti[3] = {288, 289, 290};
inline constexpr int Totale = 291;
inline constexpr int RegimeVantaggio = 293;
inline constexpr int RegimeForfetarioCPB = 294;
} // namespace CampoRX

// Refunds (and the offsets of the first three lines) of this amount or less are not made.
inline constexpr double MinimoRX = 12;

using TValoriRX = std::map<int, double>;

// What the ripresa reads: the sums of each source's columns ("n40" of frRN ..., frX7 and frX16
// under an empty name), DI's amounts by tax code, and LM's two totals behind the marks 293 and 294.
struct TFontiRX {
    std::map<std::pair<TFonteRX, QString>, double> Somme;
    QHash<QString, double> DI;
    double LMVantaggio = 0;
    double LMConcordato = 0;

    double Somma(TFonteRX Fonte, const char* Colonna) const;
};

// The amounts the ripresa writes: the due and credit fields of the lines by IdMask, and the two
// marks (true: "X").
struct TRipresaRX {
    TValoriRX Importi;
    bool RegimeVantaggio = false;
    bool RegimeForfetarioCPB = false;
};
TRipresaRX RipresaRX(const TFontiRX& Fonti);

// The recompute: each line's refund within its available credit and its offset, the carried rows,
// the further line and the total 291, then the minimum on refunds, the offsets worked out again,
// and the minimum on the offsets of the first three lines. Inputs that are not finite count as 0;
// fields not named are returned as given.
TValoriRX CalcolaRX(const TValoriRX& Valori);

const TDescrittoreQuadro& QuadroRX();
// Opens the section (dispatcher number 408).
bool ApriQuadroRX();
// Recomputes and saves every element without showing it; false when it could not run or a source
// of the ripresa could not be read (the section then keeps what it held).
bool RicalcolaQuadroRX();
