#pragma once

// Last year's advances and credits carried into the new return: the advances that last year's
// return computed are this year's advances paid, its excesses and credits this year's opening
// ones. They come from other sections of last year than the one being filled, so they follow the
// table-by-table transfer as its follow-ups. A taxpayer is matched by key1, the same in both
// years; a last year's table that is not defined or not there reads as no rows.

#include <QString>

// Last year's amounts read for one taxpayer, each the sum of its columns in the first row found
// (an empty value reads as 0).
enum TLettoreAnnoPrecedente {
    laAccontiIrpef,     // x1irpef + x2irpef of the debts and advances
    laMaggiorazioneCPB, // magg_cpb + magg_cpb_forf
    laAccontoComunale,  // x1comun
    laAccontiCedolare,  // x1cedol + x2cedol
    laRX1,              // rx001005 of RX
    laRX2,              // rx002005
    laRX3,              // rx003005
};

// 0 when the table is missing, the taxpayer has no row or the columns are empty; the readers of
// the debts and advances report a failure under their own name and give 0, the RX ones raise.
double LeggiAnnoPrecedente(TLettoreAnnoPrecedente Lettore, const QString& Key1);

// The writers, each over every row of one current table: RN's advances (n35_a, n35_2_10) and
// last year's RX excess (n33_a); RV's municipal advance (v11_2_08, only above 13) and RX excesses
// (v4, v12); the flat-tax advances of the debts and advances (rb011006). A column is written only
// where last year's amount is not 0; the others keep what the transfer wrote. Each writer runs in
// one transaction; false after a failure reported under its name.
bool riprendoacconti();
bool riprendoaccontiaddizionali();
bool riprendoacconticedolari();

// Last year's RN credits (n42_2, n42_3, either above 0) into this year's CR as cr7_1 and cr9_1: the
// taxpayer's CR row is updated, or made when there is none. False after a reported failure.
bool TrascoCreditiDaRN();
