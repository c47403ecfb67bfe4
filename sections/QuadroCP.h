#pragma once

// Section CP: the two-year arrangement (CPB). For each of its two parts the agreed income, the
// income it is compared with, the increment and the substitute tax on it at the rate chosen under
// art. 20 bis or art. 31 bis; then the incomes kept under the arrangement, never below the floor
// of 2,000 euro less the increment, and the causes of cessation and forfeiture. RN writes its
// effects into the columns cp010001 ... cp010006 of the same row. The arithmetic is kept apart
// from the mask so that every case can be shown without a window.

#include <QString>

#include <map>

struct TDescrittoreQuadro;

inline constexpr int IdResCP = 48;

// The arrangement keeps at least this income less the increment.
inline constexpr double MinimoConcordatoCP = 2000;

namespace CampoCP {
// The first part's agreed income, compared income, increment, rate code and the two taxes; the
// second part's at Parte2 further on.
inline constexpr int Concordato = 103;
inline constexpr int Confronto = 104;
inline constexpr int Incremento = 105;
inline constexpr int CodiceAliquota = 106;
inline constexpr int Imposta20bis = 107;
inline constexpr int Imposta31bis = 108;
inline constexpr int Parte2 = 6;
inline constexpr int Aggiunti1[] = {121, 122, 123, 124};
inline constexpr int Sottratti1[] = {125, 126, 127, 128};
inline constexpr int Netto1 = 129;
inline constexpr int Rettifiche1 = 130;
inline constexpr int Minimo1a = 131;
inline constexpr int Minimo1b = 132;
inline constexpr int Rilevante1 = 133;
inline constexpr int Differenza1 = 134;
inline constexpr int Aggiunti2[] = {135, 136};
inline constexpr int Sottratti2[] = {137, 138};
inline constexpr int Netto2 = 139;
inline constexpr int Rettifiche2 = 140;
inline constexpr int Rilevante2 = 141;
inline constexpr int Differenza2 = 142;
inline constexpr int Cessazione1 = 149;
inline constexpr int Decadenza1 = 150;
inline constexpr int Anno1 = 151;
inline constexpr int Cessazione2 = 152;
inline constexpr int Decadenza2 = 153;
inline constexpr int Anno2 = 154;
} // namespace CampoCP

// The amounts by IdMask and the two rate codes.
struct TValoriCP {
    std::map<int, double> Importi;
    QString Codice1;
    QString Codice2;
};

// The calcolo, every result in whole euro (RoundAmount mode 0) as the fields store it. An agreed
// income of 0 gives an increment of 0 and a net income of 0 (not the one stored before), in both
// parts. Inputs that are not finite count as 0.
TValoriCP CalcolaCP(TValoriCP Valori);

const TDescrittoreQuadro& QuadroCP();
// Opens the section (dispatcher number 148).
bool ApriQuadroCP();
