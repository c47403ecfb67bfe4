#pragma once

// Section RF (IdRes 27): business income in ordinary accounting, one module per activity - the
// result of the year with the tax variations up and down and their coded rows, the two-year
// arrangement, the family members' shares, the losses of previous years (RF100) and the CFC rules.
// It opens only for a taxpayer whose registry card names section "RF".

struct TDescrittoreQuadro;

// The fields of the section by their IdMask (those it shares with RG in CampiImpresa).
namespace CampiRF {
inline constexpr int QuoteFamiliari = 116;
inline constexpr int QuotaTitolare = 117;
inline constexpr int Utile = 118;
inline constexpr int Perdita = 119;
inline constexpr int AltroRisultato = 64119;
inline constexpr int CasellaRS3 = 1120;
inline constexpr int DaRS3Colonna1 = 65120;
inline constexpr int DaRS3Colonna2 = 120;
inline constexpr int CasellaRS2 = 1145;
inline constexpr int DaRS2Colonna1 = 1144;
inline constexpr int DaRS2Colonna2 = 145;
inline constexpr int Aumento125 = 125, Aumento1127 = 1127, Totale127 = 127;
inline constexpr int Aumento5128 = 5128, Aumento1129 = 1129, Totale129 = 129;
inline constexpr int Aumento138 = 138, Aumento139 = 139, Totale1139 = 1139;
inline constexpr int Aumento1130 = 1130, Minimo1313 = 1313;
inline constexpr int Aumento132 = 132, Minimo12132 = 12132;
inline constexpr int Aumento135 = 135, DiCui1135 = 1135, DiCui2135 = 2135;
inline constexpr int Aumento136 = 136, Minimo12131 = 12131, Minimo12133 = 12133;
inline constexpr int AltriAumenti = 143;
inline constexpr int TotaleVariazioniAumento = 144;
inline constexpr int Diminuzione4152 = 4152, Minimo152 = 152;
inline constexpr int Diminuzione1150 = 1150, Minimo3150 = 3150;
inline constexpr int Diminuzione2150 = 2150, Minimo3106 = 3106;
inline constexpr int Totale159 = 159;
inline constexpr int AltreDiminuzioni = 156;
inline constexpr int TotaleVariazioniDiminuzione = 160;
inline constexpr int CPB3A = 2610, CPB3B = 2612, CPBImporto = 2614, CPBCodice = 2616, CPBUlteriore = 2618;
inline constexpr int RedditoConcordato = 162;
inline constexpr int Sottratto163 = 163, Aggiunto164 = 164;
inline constexpr int RedditoAttivita = 166;
inline constexpr int LimiteCP = 2620, RiduzioneCP = 2622;
inline constexpr int QuotaFamiliari = 179;
inline constexpr int Sottratto1664 = 1664, Restituito1794 = 1794, Restituito1796 = 1796;
inline constexpr int RedditoRidotto = 181;
inline constexpr int PerditePregresse = 186, PerditeColonna1 = 1854, PerditeColonna2 = 1856;
inline constexpr int RedditoNetto = 188;
} // namespace CampiRF

const TDescrittoreQuadro& QuadroRF();
// Opens section RF of the current return (after the gate of the registry's section code).
bool ApriQuadroRF();
// Recomputes and saves every module of the current return without a window.
bool RicalcolaQuadroRF();
