#pragma once

// Section RP, section IV (IdRes 74): one element per energy-saving expense. The codes cascade
// from the table of valid combinations by kind of work; the computation puts the admitted
// expense, by the ceilings of each kind of work, and the year's instalment in the column of its
// percentage, which RN sums over the return's elements.

struct TDescrittoreQuadro;
struct TCatenaCascata;

namespace CampiRPSezIV {
inline constexpr int Elemento = 15;
inline constexpr int Tipo = 103;
inline constexpr int Anno = 104;
inline constexpr int CasoParticolare = 106;
inline constexpr int AnnoRideterminazione = 1061;
inline constexpr int RateRideterminate = 107;
inline constexpr int Percentuale = 1074;
inline constexpr int NumeroRata = 109;
inline constexpr int Opzione = 1092;
inline constexpr int Maggiorato = 1094;
inline constexpr int SpesaSostenuta = 110;
inline constexpr int SpesaAmmessa = 111;
// The instalment by percentage.
inline constexpr int Rata50 = 1114;
inline constexpr int Rata55 = 112;
inline constexpr int Rata65 = 113;
inline constexpr int Rata70 = 1134;
inline constexpr int Rata75 = 1138;
inline constexpr int Rata80 = 1140;
inline constexpr int Rata85 = 1144;
inline constexpr int Rata90 = 1146;
inline constexpr int Rata110 = 1148;
inline constexpr int Rata60 = 1150;
} // namespace CampiRPSezIV

const TDescrittoreQuadro& DescrittoreQuadroRPSezIV();
// The chain of the codes of an expense over tbgen_2025_eseziv.
const TCatenaCascata& CatenaRPSezIV();
bool ApriQuadroRPSezIV();
