#pragma once

// Section RH: the income and losses that partnerships, associations of professionals and similar
// entities impute to the taxpayer. Three masks, each a table of its own: the list of
// participations (IdRes 25, one element per participation), a second list that the totals sum
// as a whole (22) and the totals of the section (26), which pull their amounts from both lists and
// from the losses of previous years. Section RS writes rows into the family members' list 25 and
// leaves the mark that makes the member's next opening re-pack its element numbers.

#include <QString>

struct TDescrittoreQuadro;

// The fields of the three masks by their IdMask.
namespace CampiRH {
// List of participations (25) and, where they share a number, the second list (22).
inline constexpr int TipoPartecipazione = 111;
inline constexpr int Quota = 112;
inline constexpr int QuotaReddito = 113;
inline constexpr int PerditaAParte = 114;
inline constexpr int CasellaRP = 116;
inline constexpr int RedditoMinimo = 121;
inline constexpr int CodiceAgevolazione = 1126;

// Totals (26).
inline constexpr int TotaleRedditoMinimo = 102;
inline constexpr int TotaleRedditi = 103;
inline constexpr int TotalePerdite = 104;
inline constexpr int Reddito = 106;
inline constexpr int PerditePregresse = 107;
inline constexpr int Differenza = 109;
inline constexpr int PerditeLimitate = 1094;
inline constexpr int PerditePiene = 110;
inline constexpr int RedditoNetto = 116;
inline constexpr int RH15 = 113;
inline constexpr int RH16 = 114;
inline constexpr int RH17 = 118;
inline constexpr int RedditiSocietaSemplici = 1118;
inline constexpr int TotaleC13 = 1119;
inline constexpr int TotaleC9 = 121;
inline constexpr int TotaleC10 = 125;
inline constexpr int TotaleC11 = 127;
inline constexpr int TotaleC12 = 128;
inline constexpr int TotaleC13Lista2 = 131;
inline constexpr int TotaleC14Lista2 = 132;
inline constexpr int PerditeAssociazioniAParte = 133;
inline constexpr int PerditeAParte = 134;
inline constexpr int AltrePerditeAParte = 135;
inline constexpr int Codice136 = 136;
inline constexpr int Casella137 = 137;
inline constexpr int Importo138 = 138;
inline constexpr int BloccoSenzaSpeciali = 1370;
inline constexpr int RedditoNettoSenzaSpeciali = 1380;
inline constexpr int RH17SenzaSpeciali = 1390;
inline constexpr int SocietaSempliciSenzaSpeciali = 1400;
} // namespace CampiRH

const TDescrittoreQuadro& QuadroRH();
const TDescrittoreQuadro& QuadroRHSez2();
const TDescrittoreQuadro& QuadroRHSez3();

// Opens the list of participations, first re-packing its elements when section RS of another
// return left the mark asking for it.
bool ApriQuadroRH();
bool ApriQuadroRHSez2();
bool ApriQuadroRHSez3();
// Recomputes and saves the totals of the current return without a window; nothing runs for a
// return without a totals row.
bool RicalcolaQuadroRHSez3();

// The trace mark that asks the next opening of a return's list of participations to re-pack it.
QString MarcaRicompattaRH(const QString& Key1);
