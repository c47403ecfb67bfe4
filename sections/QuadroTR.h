#pragma once

// Section TR: the income from the transfer of the tax residence abroad (exit tax). Each element
// holds two amounts with their taxation code; the first element carries the totals of every
// element, the part taxed at the average IRPEF rate of RN and the part taxed separately at 20 %.
// The ripresa raises the first amount to the exit-tax incomes of RF and RG; the arithmetic is kept
// apart from the mask so that every case can be shown without a window.

#include <QString>

#include <map>
#include <optional>

struct TDescrittoreQuadro;

inline constexpr int IdResTR = 38;

namespace CampoTR {
inline constexpr int Elemento = 15;
inline constexpr int Importo1 = 104;
inline constexpr int DiCui1 = 105;
inline constexpr int Codice1 = 106;
inline constexpr int Importo2 = 107;
inline constexpr int DiCui2 = 108;
inline constexpr int Codice2 = 109;
inline constexpr int Stato2 = 110;
inline constexpr int Totale = 111;
inline constexpr int AliquotaMediaBase = 112;
inline constexpr int Separata = 113;
inline constexpr int ImpostaSeparata = 114;
inline constexpr int BaseAliquotaMedia = 115;
inline constexpr int AliquotaMedia = 116;
inline constexpr int ImpostaAliquotaMedia = 117;
inline constexpr int Imposta = 119;
inline constexpr int Sospesa = 121;
inline constexpr int Dovuta = 123;
} // namespace CampoTR

// RF's exit-tax code among its other increases, and RG's among its other positive components.
inline constexpr int CodiceTrasferimentoRF = 39;
inline constexpr int CodiceTrasferimentoRG = 11;

// What the ripresa found. S: the exit-tax incomes of RF and RG (none when either could not be
// read: 104 then keeps what it holds). The other elements (key2 > 1): T their amounts, A1 and A2
// the parts taxed at the average rate, B1 and B2 the amounts taxed separately, and RN's average
// rate; none when they could not be read (the totals then keep what they hold).
struct TAltriElementiTR {
    double T = 0, A1 = 0, A2 = 0, B1 = 0, B2 = 0;
    double Aliquota = 0;
};
struct TRipresaTR {
    std::optional<double> S;
    std::optional<TAltriElementiTR> Altri;
};

// RN's average rate: tax / income x 100 cut (not rounded) to three decimals; 0 without a positive
// income or finite figures.
double AliquotaMediaTR(double Imposta, double Reddito);

// The amounts by IdMask and the two codes.
struct TValoriTR {
    std::map<int, double> Importi;
    QString Codice1;
    QString Codice2;
};

// The calcolo: 104 at least S, the parts within their amounts, and on the first element the
// totals. Unrounded; inputs that are not finite count as 0.
TValoriTR CalcolaTR(TValoriTR Valori, const TRipresaTR& Ripresa, bool PrimoElemento);

const TDescrittoreQuadro& QuadroTR();
// Opens the section (dispatcher number 119) after RN is recomputed.
bool ApriQuadroTR();
