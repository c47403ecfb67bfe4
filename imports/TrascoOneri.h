#pragma once

// What outlives one return, taken over once per database when the new year's program starts: the
// family members (the months over 21 of members 2 to 5 recomputed for the new year) and, of the
// deductions paid in yearly instalments (building renovation, section RP III-A, and energy saving,
// RP IV), the rows with instalments still to go, each one instalment further on. Last year's data
// come from this model's archive "ZOV-2024.INF", or from the 730's "730-2024.INF" when the first is
// not stored.
//
// The rows of a verified return are never taken over: the take-over says which it left out.
// Each take-over leaves its mark in the trace table ("fromfam25", "fromedi25", "fromene25") only
// after its copy committed: the mark is checked again under an operation lock of its name, so that
// two workstations starting together copy once; without an archive nothing is copied or marked.
// The rows taken over are then computed as their sections' windows compute them, and the
// instalment numbers the batch of command 19 writes too.

#include <QString>
#include <QStringList>

// The three take-overs, in the order family, building renovation, energy saving. False when one
// failed (reported).
bool TrascoOneriAnnoPrecedente();
bool TrascoFamiliariAnnoPrecedente();

// Last year's rows of table IdRes of the archive appended to this year's table, inside the
// caller's transaction when one is open. Raise on failure; false when last year's table is not
// there or holds no row. The instalment tables keep only the rows with instalments to go, and
// every table is re-packed afterwards, so that the rows appended after those already present are
// numbered 1..n per return. The rows of a verified return are left behind: its key goes into
// Escluse, when given, for the caller to say.
bool TrascoFamiliari(const QString& Archivio, int IdRes, QStringList* Escluse = nullptr);
bool TrascoOneriPatrimonioEdilizio(const QString& Archivio, int IdRes, QStringList* Escluse = nullptr);
bool TrascoOneriEnergia55(const QString& Archivio, int IdRes, QStringList* Escluse = nullptr);

// Re-packs key2 of every return of table IdRes. Raises on failure.
void RicompattaElementiTabella(int IdRes);

// The instalment number of a building-renovation row from its year ("2024" gives "1", ... "2015"
// gives "10"); empty for any other year.
QString RataDaAnno(const QString& Anno);

// Hidden command 19: the returns with RP III-A rows that carry a year but no instalment number
// are offered in the batch window; the ticked ones get their instalment numbers from the years,
// but a verified return, which is left out. A run ends with a message that counts the returns
// written and names those left out, the rows whose year gives no instalment (left as they were)
// and those left to be recalculated.
bool RideterminaRataRPIIIA();
