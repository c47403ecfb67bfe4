#pragma once

// The Campione d'Italia abatements: income a taxpayer of Campione produced in euro is abated by
// 30 % of each eligible income, by at least 26000 in all, spread in proportion and never more than
// the income itself. The eligible amounts come from the current return's RP, RC and RL rows; each
// reader gathers them again, so its answer always reflects the rows as they are when asked.

#include <QString>
#include <array>

// The income categories, in the order the eligible amounts and abatements are kept.
enum TCategoriaCampione {
    ccDom,
    ccAgr,
    ccFabbr,
    ccLavDipInd,
    ccLavDipDet,
    ccPens,
    ccPensOrf,
    ccAssCon,
    ccAssimil,
    ccAttSport,
    ccAltri,
    ccRL,
    ccRM,
    ccRT,
    ccRE,
    ccRF,
    ccRG,
    ccRD,
    ccRH,
    ccNumeroCategorie
};

// The eligible amount (Agevolabile) and the abatement (Abbattimento, whole euro) of every
// category, with the share of the amateur-sports allowance that falls on Campione income and the
// two totals: the eligible amounts, and the abatements at 30 % before the 26000 rule.
struct TTabCampione {
    std::array<double, ccNumeroCategorie> Agevolabile{};
    std::array<double, ccNumeroCategorie> Abbattimento{};
    double QuotaCampione = 0;
    double AgevolabileTot = 0;
    double AbbattimentoTot = 0;
};

// The current return's eligible amounts and abatements; false (and Campione all 0) when a section
// could not be read, after the user was told.
bool LetturaRedditiCampione(TTabCampione& Campione);
// The abatements of the eligible amounts already in Campione: 30 % of each, and when that is less
// than 26000 in all, 26000 spread in proportion, never more than the income.
void CalcolaAbbattimentiCampione(TTabCampione& Campione);

// The abatement of the category of code Codice ("1" to "13"; "4" both employment kinds, "5" both
// pension types); 0 for any other code.
double AbbattimentoReddito(const TTabCampione& Campione, const QString& Codice);
// The eligible total less every abatement but the amateur-sports one.
double AbbattimentoImpostaNetta(const TTabCampione& Campione);
// The abatements of land, farming, buildings, spouse allowance, assimilated and other incomes,
// RL, RM, RT, RE and RH.
double AbbattimentoDifferenza(const TTabCampione& Campione);

// The same for the current return, read now; 0 when it could not be read.
double AbbattimentoReddito(const QString& Codice);
double AbbattimentoImpostaNetta();
double AbbattimentoDifferenza();
