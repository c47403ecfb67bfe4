#pragma once

// Section LM: the income of the advantage regime for minimum taxpayers (5 % substitute tax) and of
// the flat-rate regime (income = revenue x the activity's profitability coefficient, 15 % or 5 %),
// the two-year arrangement of flat-rate taxpayers, the credits taken from the other sections, the
// advances, last year's excess and the balance. It opens only for a taxpayer whose registry card
// names it as the business section. The computation is plain arithmetic on the mask's values,
// kept apart from the mask so that every case can be shown without a window.

#include <QString>

#include <map>
#include <set>

struct TDescrittoreQuadro;

inline constexpr int IdResLM = 9;

// The fields of the mask by IdMask.
namespace CampoLM {
inline constexpr int CodiceAttivita = 102;
inline constexpr int Impresa = 103;
inline constexpr int Autonomo = 104;
inline constexpr int Ricavi = 106;
inline constexpr int Costi = 107;
inline constexpr int Differenza = 108;
inline constexpr int Componente1 = 1108;
inline constexpr int Componente2 = 1110;
inline constexpr int Componente3 = 1112;
inline constexpr int Componente4 = 1114;
inline constexpr int Dedotto = 1109;
inline constexpr int Reddito = 110;
inline constexpr int PerditeDisponibili = 111;
inline constexpr int PerditeUtilizzate = 112;
inline constexpr int RedditoNetto = 113;
inline constexpr int Dedotto1 = 1132;
inline constexpr int Dedotto2 = 1134;
inline constexpr int TotaleDedotto = 114;
inline constexpr int Imponibile = 115;
inline constexpr int ImpostaVantaggio = 116;
inline constexpr int CreditoEstero = 117;       // A
inline constexpr int CreditoFondi = 118;        // B
inline constexpr int CreditoSocieta = 119;      // C
inline constexpr int CreditoCR11 = 1119;        // D, this program's field
inline constexpr int AltriCrediti = 120;        // I
inline constexpr int CreditoCR10 = 1120;        // E
inline constexpr int CreditoCR12 = 1121;        // F
inline constexpr int CreditoCodice16 = 1140;    // G
inline constexpr int CreditoCodice17 = 1141;    // H
inline constexpr int TotaleCrediti = 121;
inline constexpr int ImpostaNetta = 122;
inline constexpr int ImportoDedotto = 123;
inline constexpr int EccedenzaPrecedente = 1123;
inline constexpr int ImportoAggiunto = 1124;
inline constexpr int EventiEccezionali = 1126;
inline constexpr int Acconti = 1128;
inline constexpr int Debito = 124;
inline constexpr int Credito = 125;
inline constexpr int Perdita = 126;
inline constexpr int PerditeResidue = 127;
inline constexpr int PerditeIllimitate = 129;
inline constexpr int Perdite02 = 2128;
inline constexpr int Perdite03 = 2129;
inline constexpr int Perdite04 = 2130;
inline constexpr int Perdite05 = 2131;
inline constexpr int Perdite06 = 2132;
inline constexpr int Perdite07 = 2134;
inline constexpr int PerditeForfetario1 = 901;
inline constexpr int PerditeForfetario2 = 902;
inline constexpr int PerditeForfetario3 = 903;
inline constexpr int AliquoteRidotte = 906;
// Activity k (0 to 5) of the flat-rate regime: its code, coefficient, revenue, income at
// 907, 908, 910, 911 + 5 k; its further amount and kind at 9102, 9112 + 50 k.
inline constexpr int CodiceForfetario(int k) { return 907 + 5 * k; }
inline constexpr int Coefficiente(int k) { return 908 + 5 * k; }
inline constexpr int RicaviForfetario(int k) { return 910 + 5 * k; }
inline constexpr int RedditoForfetario(int k) { return 911 + 5 * k; }
inline constexpr int UlterioreImporto(int k) { return 9102 + 50 * k; }
inline constexpr int TipoAttivita(int k) { return 9112 + 50 * k; }
inline constexpr int NumeroAttivita = 6;
inline constexpr int RedditoLordo = 952;
inline constexpr int Contributi = 953;
inline constexpr int ContributiUtilizzati = 954;
inline constexpr int RedditoNettoForfetario = 955;
inline constexpr int PerditeForfetario = 956;
inline constexpr int ImponibileForfetario = 957;
inline constexpr int ImpostaConcordato = 958;
inline constexpr int ImpostaForfetario = 960;
inline constexpr int CausaCessazione = 3500;
inline constexpr int CausaDecadenza = 3510;
inline constexpr int Evento1 = 3530;
inline constexpr int Evento6 = 3580;
inline constexpr int RedditoConcordato = 3590;
inline constexpr int RedditoConfronto = 3600;
inline constexpr int Incremento = 3610;
inline constexpr int RedditoRilevante = 3620;
inline constexpr int SenzaConcordatoIndicato = 3626;
inline constexpr int SenzaConcordato = 3630;
} // namespace CampoLM

// The credits that the ripresa gathers from the other sections, each floored at 0: A (117), B
// (118), C (119), D (the CR11 credit within 16000), E (1120), F (1121), G (1140), H (1141), I (120).
struct TCreditiLM {
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0, H = 0, I = 0;
};

// What the calcolo takes from the last ripresa.
struct TRipresaLM {
    TCreditiLM Crediti;
    // The taxpayer's age in the income year; -1 when the registry card or its birth date is
    // missing, which counts as age 0 (the further amounts at the factor 0.6).
    int Eta = -1;
    // The frontispiece's exceptional-events code as a number (0 when it is none).
    int Eventi = 0;
};

// The section's values: amounts by IdMask, and the fields that are filled (marks, the coefficient
// texts and any other text field that the calcolo tests).
struct TValoriLM {
    std::map<int, double> Importi;
    std::set<int> Compilati;

    double operator[](int IdMask) const;
    double& operator[](int IdMask) { return Importi[IdMask]; }
    bool Compilato(int IdMask) const { return Compilati.count(IdMask) != 0; }
};

// The amount fields the calcolo reads or writes (the mask is read into TValoriLM by these).
const std::set<int>& CampiImportoLM();
// The text fields whose being filled the calcolo tests.
const std::set<int>& CampiTestoLM();
// The age factor of the further amounts: 0.6 below 35 years, else 0.75.
double FattoreEta(int Eta);

// The calcolo: every result rounded to whole euro as its field stores it, each step reading the
// results before it. Inputs that are not finite count as 0. The coefficients come in Importi as
// integers (908, 913, ...).
TValoriLM CalcolaLM(const TValoriLM& Valori, const TRipresaLM& Ripresa);

// The flat-rate coefficient of an activity code: the general table's row of its longest prefix
// ("47.81.01" finds "47.81"); 0 when the code is not an activity code or no group holds it.
// False when the table cannot be read.
bool CoefficienteAttivita(const QString& Codice, int& Coefficiente);

const TDescrittoreQuadro& QuadroLM();
// Opens the section (dispatcher number 137) when the registry card names "LM".
bool ApriQuadroLM();
// Recomputes and saves the section without showing it, whatever the registry card says; the
// losses of previous years call it after saving theirs.
bool RicalcolaQuadroLM();
// Last year's advances of the regime (Debiti x1_cm + x2_cm) and excess (RX rx031005), of the
// return's own row; 0 without last year's archive, table or row, or when it cannot be read.
double RiprendoAccontoCM();
double RiprendoEccedenzaCM();
