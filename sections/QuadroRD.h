#pragma once

// Section RD (IdRes 30): an income worked out from quantities valued by fixed per-unit amounts -
// the converted difference of two groups of quantities, proportional and flat-rate items, the
// share of the family collaborators, the partial-taxation regime and the losses of previous years.
// One row per return.

struct TDescrittoreQuadro;

// The fields of the section by their IdMask.
namespace CampiRD {
inline constexpr int Attivita = 102;
inline constexpr int QuotaFamiliare1 = 113;
inline constexpr int QuotaFamiliare2 = 114;
inline constexpr int QuotaFamiliare3 = 115;
inline constexpr int QuotaFamiliare4 = 116;
inline constexpr int TotaleQuoteFamiliari = 117;
inline constexpr int QuotaTitolare = 118;
inline constexpr int TotalePrimoGruppo = 1636;
inline constexpr int TotaleSecondoGruppo = 1720;
inline constexpr int CoefficienteRidotto = 2000;
inline constexpr int SecondoGruppo = 2002;
inline constexpr int PrimoGruppoConvertito = 2003;
inline constexpr int Differenza = 2004;
inline constexpr int RedditoConvertito = 2005;
inline constexpr int ImportoProporzionale = 200;
inline constexpr int QuantitaProporzionale = 201;
inline constexpr int EccedenzaProporzionale = 202;
inline constexpr int ValoreProporzionale = 203;
inline constexpr int RedditoProporzionale = 204;
inline constexpr int ImportoProporzionale2 = 2042;
inline constexpr int QuantitaProporzionale2 = 2044;
inline constexpr int EccedenzaProporzionale2 = 2046;
inline constexpr int ValoreProporzionale2 = 2048;
inline constexpr int RedditoProporzionale2 = 2050;
inline constexpr int Forfetario15 = 205;
inline constexpr int Forfetario25 = 206;
inline constexpr int Forfetario25b = 1205;
inline constexpr int Forfetario25c = 1206;
inline constexpr int Forfetario25d = 1207;
inline constexpr int Forfetario25e = 1210;
inline constexpr int Forfetario5 = 2064;
inline constexpr int TotaleForfetario = 207;
inline constexpr int Totale = 2007;
inline constexpr int AltriImporti = 2008;
inline constexpr int TotaleNetto = 2009;
inline constexpr int RedditoFamiliari = 2011;
inline constexpr int RedditoTitolare = 2012;
inline constexpr int RegimeParziale = 2001;
inline constexpr int Perdite = 2014;
inline constexpr int PerditeAnniPrecedenti1 = 2022;
inline constexpr int PerditeAnniPrecedenti2 = 2024;
inline constexpr int RedditoNetto = 2015;
} // namespace CampiRD

const TDescrittoreQuadro& QuadroRD();
// Opens section RD of the current return.
bool ApriQuadroRD();
// Recomputes and saves the current return's RD row without a window (the losses mask after a
// change); true with nothing run when there is no row.
bool RicalcolaQuadroRD();
