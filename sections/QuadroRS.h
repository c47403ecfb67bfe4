#pragma once

// Section RS (IdRes 34): the prospects that complete the business and professional sections - the
// quotas of the family business or of the business of spouses shared among up to two family
// members, the ACE deduction, the urban free zones, the state aids, the realignment of values. One
// module per prospect; the business figures come from the section field 900 names (RF, RG) and
// from the losses of previous years. There is no recompute entry: RS is computed while its mask is
// open.

struct TDescrittoreQuadro;

// The fields of the section by their IdMask.
namespace CampiRS {
inline constexpr int Elemento = 15;
inline constexpr int QuadroRiferimento = 900;
inline constexpr int BloccoRipresa = 902;
inline constexpr int RedditoDaRipartire = 903;
inline constexpr int RitenuteDaRipartire = 907;
inline constexpr int Regime = 915;

// A family member's line: tax code, quota (per cent), share of 903, share of 907, its part capped
// at that share, the ACE passed to the member, the amount subtracted in 3254.
struct TFamiliare {
    int CodiceFiscale, Quota, QuotaReddito, QuotaRitenute, DiCui, ACE, Sottratto;
};
inline constexpr TFamiliare Familiare1{500, 501, 504, 507, 508, 509, 510};
inline constexpr TFamiliare Familiare2{600, 601, 604, 607, 608, 609, 612};

// The ACE prospect.
inline constexpr int CedenteACE = 8005, ACERicevuta = 8006, ACETotale = 8007, ACEAttribuita = 8008;
inline constexpr int RedditoACE = 8009, ACEUtilizzata = 8010, ACEResidua = 8011;
inline constexpr int ACEAnnoPrecedente = 18006;
inline constexpr int ModificaACE = 80090, ACEDichiarata = 80091, DifferenzaACE = 80092;

// The losses of previous years.
inline constexpr int PerditeRF = 13653, PerditeIn = 13660, PerditeRiportabili = 13661;

// A row of the urban free zones: code, zone, employees, income, exemption, "not due" box, quota,
// amount, rest.
struct TRigaZFU {
    int Codice, Zona, Dipendenti, Reddito, Esenzione, NonSpettante, Quota, Importo, Residuo;
};
inline constexpr TRigaZFU RigheZFU[] = {{586, 587, 588, 589, 590, 592, 593, 594, 595},
                                       {596, 597, 598, 599, 2600, 2602, 2603, 2604, 2605},
                                       {2606, 2607, 2608, 2609, 2610, 2612, 2613, 2614, 2615},
                                       {2616, 2617, 2618, 2619, 2620, 2622, 2623, 2624, 2625}};
inline constexpr int TotaleEsenzioniZFU = 9631, TotaleRedditiZFU = 9632;

inline constexpr int Nascosto = 96600;
} // namespace CampiRS

const TDescrittoreQuadro& QuadroRS();
// Recomputes RN, then opens section RS of the current return.
bool ApriQuadroRS();
