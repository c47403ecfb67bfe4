#pragma once

// The complementary pension funds: from the taxpayer's position, the contributions entered and the
// return's total income, the limit of the deduction (5,164.57 euro, or 12 % of the income less an
// amount, by position) and the contributions within and beyond it. The arithmetic is kept apart
// from the mask so that every case can be shown without a window.

#include <QString>

#include <map>

struct TDescrittoreQuadro;

inline constexpr int IdResPrevidenza = 43;

// The fixed limit of the deduction: art. 8 c. 4 d.lgs. 252/2005 gives it in cents.
inline constexpr double LimitePrevidenza = 5164.57;

namespace CampoPrevidenza {
inline constexpr int SenzaLimiteReddito = 199;
inline constexpr int Codice = 200;
inline constexpr int PrimiCinqueAnni = 201;
inline constexpr int Versati = 202;
inline constexpr int Esclusi = 203;
inline constexpr int QuotaTFR = 204;
inline constexpr int LimitePosizione = 205;
inline constexpr int RedditoComplessivo = 206;
inline constexpr int RedditiLavoro = 207;
inline constexpr int AltriRedditi = 208;
inline constexpr int Limite = 209;
inline constexpr int NelLimite = 210;
inline constexpr int OltrePrimiCinqueAnni = 211;
inline constexpr int Ulteriore = 212;
inline constexpr int AltriRedditiRiporto = 213;
inline constexpr int TotaleRedditi = 214;
inline constexpr int Deducibile = 215;
inline constexpr int LimiteAnno = 216;
inline constexpr int NelLimiteAnno = 217;
inline constexpr int Eccedenza = 218;
inline constexpr int EccedenzaPrimiCinqueAnni = 219;
} // namespace CampoPrevidenza

// The amounts by IdMask (201 ... 219); the code of the position (0 when empty, -1 when it is not a
// number) and whether 199 is filled come apart.
using TImportiPrevidenza = std::map<int, double>;

// The calcolo: 202 raised to 201, 208, the limit 209 by the code, the split 210-219. Unrounded;
// inputs that are not finite count as 0. A code other than 0 to 4 leaves 209 as it is.
TImportiPrevidenza CalcolaPrevidenza(TImportiPrevidenza Importi, int Codice, bool SenzaLimiteReddito);

const TDescrittoreQuadro& QuadroPrevidenza();
// Opens the mask (dispatcher number 412) after RN is recomputed.
bool ApriMascheraPrevidenzaComplementare();
