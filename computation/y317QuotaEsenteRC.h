#pragma once

// The exempt quotas of quadro RC's employment and pension incomes, stored on the return's first RC
// row after the RC window closes: the capped type-4 and type-7 incomes with the Campione
// abatement of pensions, the type-3 amounts, the exemptions of type 9 and of the 15000 franchise,
// the tips and the net income they leave.

#include <QList>
#include <vector>

// The part of the type-4 income (frontier workers) exempt for 2024, and the part of the type-7
// income that stays out of the employment income.
inline constexpr double MassimoTipo4 = 10000;
inline constexpr double MassimoTipo7 = 1000;

// What one RC row holds for the quotas.
struct TRigaRC {
    int Tipo[3] = {0, 0, 0};      // rc001001, rc002001, rc003001
    double Importo[3] = {0, 0, 0}; // rc001003, rc002003, rc003003
    double S16 = 0;               // rc005000_16
    double S8 = 0;                // rc004008
    double S9 = 0;                // rc004009
    double S10 = 0;               // rc016010_24
    double S11 = 0;               // rc016011_24
    double F1 = 0;                // rc017001_25
    double F2 = 0;                // rc017002_25
};

// The seven quotas, in the order of their columns: rc005000, rc005000_18, rc005001, rc005002,
// rc005000_24, rc017003_25, rc017004_25.
struct TQuoteEsentiRC {
    double Q4 = 0;
    double Q18 = 0;
    double P3 = 0;
    double Z = 0;
    double Q24 = 0;
    double X = 0;
    double Y = 0;
    QList<double> Valori() const { return {Q4, Q18, P3, Z, Q24, X, Y}; }
};

// The quotas of the return's RC rows, given the Campione abatement of pensions, the type-9
// exemption and RC's share of the 15000 franchise. Unrounded.
TQuoteEsentiRC CalcolaQuoteEsentiRC(const std::vector<TRigaRC>& Righe, double AbbattimentoPensioni,
                                    double EsenzioneTipo9, double QuotaFranchigiaRC);

// Stores the quotas on the current return's first RC row (by element number) and 0 on the others,
// writing only rows that change; nothing without RC rows. False after a reported failure, or when
// the wait for the RC table was given up.
bool RicalcoloQuotaEsenteRC();
