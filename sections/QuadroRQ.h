#pragma once

// Section RQ (IdRes 23): substitute taxes and levies computed on amounts the user types - a 19 %
// tax with the IRPEF excess of RN set against it, a 20 % tax in up to five instalments, a 10 % tax,
// a 25 % tax with its balance, a 3.6 % floor and a 12.5 % tax - and the two ISA amounts of RE,
// RF and RG. One row per return.

struct TDescrittoreQuadro;

// The fields of the section by their IdMask.
namespace CampiRQ {
inline constexpr int Importo19 = 103;
inline constexpr int Imposta19 = 104;
inline constexpr int Scomputo19 = 105;
inline constexpr int EccedenzaIrpef = 106;
inline constexpr int Dovuta19 = 107;
inline constexpr int Importo20a = 109;
inline constexpr int Importo20b = 111;
inline constexpr int Totale20 = 112;
inline constexpr int Imposta20 = 113;
inline constexpr int NumeroRate = 114;
inline constexpr int Rata20 = 115;
inline constexpr int Importo10 = 116;
inline constexpr int Imposta10 = 117;
inline constexpr int Quarto10 = 118;
inline constexpr int Importo25 = 119;
inline constexpr int Imposta25 = 120;
inline constexpr int Crediti25 = 121;
inline constexpr int Eccedenza25 = 122;
inline constexpr int Versamenti25 = 123;
inline constexpr int EventiEccezionali = 124;
inline constexpr int Debito25 = 125;
inline constexpr int Credito25 = 126;
inline constexpr int ColonnaISA1 = 127;
inline constexpr int ColonnaISA2 = 128;
inline constexpr int BaseMinimo = 129;
inline constexpr int ImportoMinimo = 130;
inline constexpr int ImportoDifferenza = 132;
inline constexpr int DeduzioneDifferenza = 135;
inline constexpr int Imposta125 = 136;
} // namespace CampiRQ

const TDescrittoreQuadro& QuadroRQ();
// Opens section RQ of the current return.
bool ApriQuadroRQ();
