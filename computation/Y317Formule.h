#pragma once

// The IRPEF formulas of income year 2024: the gross tax by brackets, the deductions for
// employment, pension and other income, the split of the guaranteed minimum when employment and
// pension income meet, and the taxable share of the land held by farmers (IAP).
//
// Amounts are euro; the deductions come back unrounded (the callers round them), the gross tax to
// cents. A band coefficient is worked on the income as an integer of five decimals, so that it is
// rounded to four decimals from the exact quotient, never from a binary approximation of it.
// Amounts that are not numbers give 0, and a day count below 0 counts as 0.

#include <optional>

// The franchise of the medical expenses (art. 15 c. 1 lett. c TUIR: the law's 250,000 lire), also
// that of the veterinary expenses (lett. c-bis). It is taken once from the total of the expenses
// that bear it, in cents: 179 of expenses leave 49.89.
inline constexpr double FranchigiaSpeseSanitarie = 129.11;

// The gross tax on R for D days of N (N of 0 or less: 365), to cents: 23 % to 28000, 35 % to 50000,
// 43 % above, the limits scaled by D / N. 0 for R of 0 or less and for no days.
double CalcolaImpostaLorda(int D, int N, double R);

// The employment deduction for the days worked. Up to 15000 it is the base 1955 scaled by days
// (out BaseRapportata) but not less than the minimum (out Minimo: 690, 1380 on a fixed-term
// contract); above 15000 the outs stay 0. The permanent-contract flag is the callers' only.
double CalcolaDetrazioneLavoroDipendente(int Giorni, bool TempoDeterminato, bool TempoIndeterminato, double R,
                                         double& Minimo, double& BaseRapportata);

// The pension deduction for the days of pension. Up to 8500 it is 1955 scaled by days (out
// BaseRapportata) but not less than 713 (out Minimo); above 8500 the outs stay 0. The age is the
// callers' only.
double CalcolaDetrazionePensioneGiorni(int Giorni, int Eta, double& Minimo, double R, double& BaseRapportata);

// The pension deduction of a whole year, without minimum or addition; 0 when not Spetta.
double CalcolaDetrazionePensione(bool Spetta, double R);

// The deduction for other income; 0 when not Spetta.
double CalcolaDetrazioneAltriRedditi(bool Spetta, double R);

// The employment and pension deductions when both first bands apply: the larger guaranteed
// minimum is granted once, only when it beats the two scaled bases together.
struct TDetrazioniRipartite {
    double Lavoro = 0;
    double Pensione = 0;
};
// Nothing when either minimum is 0 or less: neither first band applies.
std::optional<TDetrazioniRipartite> RipartisciDetrazioneImporti(double MinimoLavoro, double BaseLavoro,
                                                                 double MinimoPensione, double BasePensione);
// The same written into the two fields of the current mask; nothing without a mask. The income R
// does not enter the split.
void RipartisciDetrazione(int IdMaskLavoro, int IdMaskPensione, double R, double MinimoLavoro, double BaseLavoro,
                          double MinimoPensione, double BasePensione);

// The land income of farmers enrolled in their social security (IAP): exempt to 10000, half taxed
// from 10000 to 15000, wholly taxed above. The taxable part is split between dominical and
// agrarian income in their proportion, the dominical one rounded to whole euro, and added to the
// totals so far; the out NonTassato adds the whole exempt part.
void CalcolaImponibileTerreniIAP(double& Dominicale, double& Agrario, double& NonTassato, double DominicaleFinora,
                                 double AgrarioFinora, double NonTassatoFinora, double DominicaleIAP,
                                 double AgrarioIAP);
