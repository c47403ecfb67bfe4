#pragma once

// What the buildings mask computes from the values of one building alone: the cadastral category
// as written on entry, the IMU group and kind defaults, the rent that counts and its congruity
// with the minimum income, and the IMU 2025 with its share of the main-home deduction. Plain
// functions of their arguments: the mask only moves values between its fields and them.

#include <QString>

#include <optional>

// "c/6", "C06", " C6 " -> "C6"; "A/10" -> "A10". A text that is no letter followed by a number
// is kept as it is (trimmed), and refused at save by IsCategoriaCatastaleValida.
QString NormalizzaCategoriaCatastale(const QString& Categoria);
// A1-A11, B1-B8, C1-C7, D1-D10, E1-E9, F1-F7, as NormalizzaCategoriaCatastale writes them.
bool IsCategoriaCatastaleValida(const QString& Categoria);

// The multiplier group of a category ("0" to "4"); empty for an empty or unknown category.
QString GruppoDaCategoria(const QString& Categoria);
// The kind of building for IMU that a use for IRPEF suggests: 1 the main home, 5 its
// appurtenance, 3 and 4 rented, any other the base rate.
QString TipoFabbricatoDaUtilizzo(const QString& Utilizzo);
// The base rate of a kind: 0.76, 0.4 for the main-home kinds, 0 for the rural ones; nothing for
// any other kind (the rate stays as it is).
bool AliquotaBaseDaTipo(const QString& Tipo, double& Aliquota);
// Main home or its appurtenance (1, 2), also "after the first" (91, 92).
bool IsTipoAbitazionePrincipale(const QString& Tipo);

// A rented use: 3, 4, 8, 11, 12, 14.
bool IsUtilizzoLocato(const QString& Utilizzo);

// The rent of a rented building: the code that says how much of the rent counts (218), the
// documented expenses of the return types that may claim them (217), and the rent that counts
// (219).
struct TCanoneFabbricato {
    double Canone = 0;          // 216, the contract's rent
    double SpeseDocumentate = 0; // 217
    QString CodiceCanone;       // 218
    QString Cedolare;           // 2115
    QString Utilizzo;           // 209
    QString Impresa;            // 205
    QString TipoDichiarazione;
    double CanoneImponibile = 0; // 219, written
};
TCanoneFabbricato CalcolaCanoneImponibile(TCanoneFabbricato C);

// The rent against the minimum income of law 311/2004 (10 % of the revalued income times the
// category's coefficient, by days): the text of field 220, or Attuale when nothing is to be said.
struct TCongruitaCanone {
    QString Categoria;
    QString Utilizzo;
    QString Cedolare;
    QString TipoDichiarazione;
    double RenditaRivalutata = 0; // 208
    double Giorni = 0;            // 210
    double CanoneImponibile = 0;  // 219
};
double CoefficienteCongruita(const QString& Categoria);
QString CongruitaCanone(const TCongruitaCanone& C, const QString& Attuale);

// The values of one building that its IMU reads, and the defaults it fills in (group, kind,
// plan, months, months and share of the deduction). Texts are trimmed codes; amounts in euro.
struct TDatiImuFabbricato {
    QString CodiceComune;      // 104
    QString Categoria;         // 116
    double Rendita = 0;        // 132
    double Possesso = 0;       // 133
    double AliquotaBase = 0;   // 143, also the State's rate of group D
    QString MesiPrimo;         // 145
    QString MesiSecondo;       // 146
    QString Acquisto;          // 202
    QString Cessione;          // 203
    QString SoggettoImu;       // 206
    QString Utilizzo;          // 209
    QString Gruppo;            // 500
    QString Tipo;              // 502
    QString Versamento;        // 510
    QString Riduzione;         // 515
    QString AccontoManuale;    // 516
    QString RipresaAcconto;    // 1518
    QString SaldoManuale;      // 518
    QString MesiDetrazione;    // 520
    std::optional<double> PercDetrazione; // 525, none while the field is empty
    double Aliquota = 0;       // 730
    QString TerzaRataManuale;  // 810
    QString TipoDichiarazione;
    // A C2, C6 or C7 appurtenance of a return whose main home is A1, A8 or A9.
    bool PertinenzaDiLusso = false;
    // The values the computation keeps when they were entered by hand: the deduction of kinds
    // 91 and 92, the base of reduction "2", the instalments under 516, 1518, 518 and 810.
    double Imponibile = 0;       // 142
    double Detrazione = 0;       // 528
    double AccontoStato = 0;     // 775
    double AccontoComune = 0;    // 785
    double AccontoDetrazione = 0; // 740
    double SaldoStato = 0;       // 800
    double SaldoComune = 0;      // 805
    double SaldoDetrazione = 0;  // 750
    double TerzaRataStato = 0;   // 1807
    double TerzaRataComune = 0;  // 807
};

// The main-home deduction of the municipality and what the return's other buildings already take
// of it, built for each building from the rates table and the return's saved rows.
struct TContestoDetrazione {
    double Detrazione = 0;        // the municipality's deduction for the deduction code
    double DetrazioneGiaUsata = 0; // used by the other buildings' instalments
    double DetrazioneQuote = 0;   // due to the other main homes by their months and shares
    bool DetrazioneFinoAImposta = false; // the deduction reaches the tax (c_detrmax)
    double DetrazioneResidua = 0; // Detrazione less DetrazioneGiaUsata, never below 0
};

// The defaults of a building subject to IMU: group from the category, kind from the use, plan
// "0", six months of each half without dates, deduction months and share of a main home while
// they are empty (or none for another kind). Nothing for a building not subject to IMU.
TDatiImuFabbricato PreparaCalcoloImu(TDatiImuFabbricato D);

// A main home, or its appurtenance, that pays no IMU: not of categories A1, A8, A9, nor the
// appurtenance of such a home; also the cooperatives' housing (kind 8). Categories are read as
// NormalizzaCategoriaCatastale writes them, whatever form an import or a port stored.
bool IsAbitazionePrincipaleEsente(const TDatiImuFabbricato& D);
bool IsPertinenzaDiLusso(const QString& Categoria, const QString& Tipo, bool AbitazioneDiLusso);
// A1, A8 or A9, in any form NormalizzaCategoriaCatastale reads.
bool IsCategoriaDiLusso(const QString& Categoria);

// The IMU 2025 of one building: the defaults, then base, State and municipal tax, the deduction,
// the instalments, every amount in cents. The first instalment is the tax of the first half-year
// (art. 1 c. 762 L. 160/2019) rounded to the cent, the balance the rest, so that the two add up
// to the year's tax.
struct TRisultatoImuFabbricato {
    TDatiImuFabbricato Dati; // with its defaults
    double Imponibile = 0;        // 142
    double ImpostaStato = 0;      // 732
    double ImpostaComune = 0;     // 735
    double Detrazione = 0;        // 528
    double AccontoDetrazione = 0; // 740
    double SaldoDetrazione = 0;   // 750
    double AccontoStato = 0;      // 775
    double AccontoComune = 0;     // 785
    double SaldoStato = 0;        // 800
    double SaldoComune = 0;       // 805
    double TerzaRataStato = 0;    // 1807
    double TerzaRataComune = 0;   // 807
    // 520, 525 and 528 emptied: a kind without the deduction.
    bool SenzaDetrazione = false;
};
TRisultatoImuFabbricato CalcoloImuFabbricato(const TDatiImuFabbricato& D, const TContestoDetrazione& Contesto);
