#pragma once

// Section RG (IdRes 32): business income in simplified accounting, one module per activity - the
// positive and negative components with their coded rows, the two-year arrangement, the family
// members' shares, the losses of previous years (RG35) and the CFC rules. It opens only for a
// taxpayer whose registry card names section "RG".

struct TDescrittoreQuadro;

// The fields of the section by their IdMask (those it shares with RF in CampiImpresa).
namespace CampiRG {
inline constexpr int QuoteFamiliari = 112;
inline constexpr int QuotaTitolare = 113;
inline constexpr int MinimoRicavi = 114;
inline constexpr int Ricavi = 116;
inline constexpr int Positivo117 = 117, Positivo122 = 122;
inline constexpr int Positivo118 = 118, Positivo1120 = 1120, Totale120 = 120;
inline constexpr int CasellaRS = 1121, DaRSColonna1 = 2121, DaRSColonna2 = 121;
inline constexpr int AltriPositivi = 126;
inline constexpr int TotalePositivi = 127;
inline constexpr int Totale128 = 128;
inline constexpr int AltriNegativi = 139;
inline constexpr int Totale141 = 141;
inline constexpr int TotaleNegativi = 142;
inline constexpr int CPB3A = 1154, CPB3B = 1156, CPBImporto = 1158, CPBCodice = 1160, CPBUlteriore = 1162;
inline constexpr int RedditoConcordato = 143;
inline constexpr int Rettifica144 = 144, Rettifica145 = 145;
inline constexpr int RedditoAttivita = 147;
inline constexpr int LimiteCP = 1620, RiduzioneCP = 1622;
inline constexpr int BaseFamiliari = 1164;
inline constexpr int QuotaFamiliari = 164;
inline constexpr int Restituito1644 = 1644, Restituito1646 = 1646;
inline constexpr int RedditoRidotto = 166;
inline constexpr int PerditePregresse = 168, PerditeColonna1 = 1664, PerditeColonna2 = 1666;
inline constexpr int RedditoNetto = 170;
inline constexpr int NonCompilare = 3800;
inline constexpr int Bloccati[] = {3802, 3804, 3806};
} // namespace CampiRG

const TDescrittoreQuadro& QuadroRG();
// Opens section RG of the current return (after the gate of the registry's section code).
bool ApriQuadroRG();
// Recomputes and saves every module of the current return without a window.
bool RicalcolaQuadroRG();
