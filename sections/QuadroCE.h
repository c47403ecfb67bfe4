#pragma once

// Section CE: the tax credit for income produced abroad. For each foreign income the foreign tax
// paid is credited up to the share of Italian tax that the income bears in the year's total
// income; the figures of a year come from RN on request, those of the other elements of the same
// year are carried, and the credits are totalled. The computation is plain arithmetic on the
// mask's values, kept apart from the mask so that every case can be shown without a window.

#include <QString>

#include <map>

struct TDescrittoreQuadro;

inline constexpr int IdResCE = 10;

namespace CampoCE {
// Field n of line k (1 to 3) of the first part: 100 k + n (k02 the year ... k12); 1k11, 1k12 at
// 1000 + 100 k + 11 and 12.
inline constexpr int Rigo(int k, int n) { return 100 * k + n; }
inline constexpr int Utilizzato(int k) { return 1000 + 100 * k + 11; }
inline constexpr int Residuo(int k) { return 1000 + 100 * k + 12; }
inline constexpr int Anno4 = 401;
inline constexpr int Anno5 = 501;
inline constexpr int Dettaglio1 = 1105;
inline constexpr int Dettaglio2 = 2105;
inline constexpr int TotaleCE4CE5 = 3701;
inline constexpr int TotaleAltri = 3802;
inline constexpr int TotaleSezioneII = 3901;
inline constexpr int CreditoTotale = 3002;
} // namespace CampoCE

using TValoriCE = std::map<int, double>;

// The calcolo: lines 1 to 3 (the share of the gross tax, the credit, the rest), lines 6 to 8 and
// the totals. Line 1's share is rounded to whole euro as each line's is: the fields are whole
// euro, so one rule serves the three. Inputs that are not finite count as 0.
TValoriCE CalcolaCE(const TValoriCE& Valori);

// The figures of the year in lines 1 to 3 of the return's other CE elements (one statement) and of
// the current mask's lines: the credits s11, the first net tax c07, the credits used s08. False
// when the read failed (its message shown); what was gathered stays.
bool RecuperaDaSezioneUno(const QString& Anno, double& S11, double& C07, double& S08);

const TDescrittoreQuadro& QuadroCE();
// Opens the section (dispatcher number 405).
bool ApriQuadroCE();
