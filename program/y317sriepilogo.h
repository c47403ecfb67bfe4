#pragma once

// The summary page that opens a return's model print: identity, return-type flags, the balances
// and advances of Debiti, the VAT advance, RR section I, RX's credits, RE, RF and RG, RN's incomes
// and the instalment schedule of the debts handed over to the F24 archive, on the base page
// "zov-2025-riepilogo.pdf" (fields "1" to "227").

#include <QString>

// Adds the page, as copy Copia, to the document the caller has started, from the rows of the
// return CodFisc (its key, "_N" suffix included). A section the model does not define, or a
// missing row, leaves its fields empty; a read that fails stops the page, which is then not saved.
void StampaRiepilogo(const QString& CodFisc, qint32 Copia);

// Fields 193 to 227 of the current page: for the first seven due dates of plan Piano, the
// capital, the interest and their total of the F24 debts of CodFisc (the archive's key: the
// person's plain code) of provenance Provenienza. Only the RateScelte instalments the return chose
// are shown, and a later one only when the archive holds debts due then. Nothing without the plan,
// or when a read fails.
void StampaPianoRate(const QString& CodFisc, const QString& Provenienza, const QString& Piano, int RateScelte);

// Fields 150 to 153 of the current page: RR section I's totals of the current return, written
// only when it has rows there.
void StampaRRSez1();
