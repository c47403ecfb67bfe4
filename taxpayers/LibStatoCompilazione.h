#pragma once

// The rebuild of the compilation status that every taxpayer's frontispiece row keeps in statosq
// (one character per section: "V" empty, "C" compiled, "R" to be reviewed, "O" previous year), and
// the shared wait window that long operations of any subsystem open, update and close by plain
// calls, without keeping a reference of their own.

#include <QList>
#include <QString>

class TWaitForm;

// For the frontispiece (IdRes 3) only, in every row's statosq: the previous year's marks "O"
// become "V", every other state but "V" becomes "O", then the listed positions from 4 to 99 become
// "V" (positions past a row's text are left alone). All rows change or none: a failure half way
// (reported) leaves every row as it was. False for any other IdRes, when the frontispiece table
// cannot be locked and on a failure.
bool ReimpostaStatoCompilazione(int IdRes, const QList<int>& Posizioni);

// Recomputes the state of section IdRes (3 to 99) for every taxpayer of the frontispiece, under
// the shared wait window; an existing table without rows is recomputed too, so that no stale
// state survives its last row. For the frontispiece itself (outside the model "FDF") the central
// registry's position 99 is recomputed as well. False outside 3 to 99, for a missing table, when
// any taxpayer's state could not be computed (that one keeps its stored state) and on a failure
// (reported).
bool RicostuisciStatusCompletoByIdFile(int IdRes);

// Recomputes sections 3 to 99 for every taxpayer under a wait window of its own (common menu
// 9307); ends at once when the program is being terminated.
void RicostuisciStatusCompleto();

// The shared wait window. A second MostraFormAttesa while one is open keeps the first window and
// its text; the first ChiudiFormAttesa closes it for everybody; without a window the updates do
// nothing.
void MostraFormAttesa(const QString& Testo);
void AggiornaTestoFormAttesa(const QString& Testo);
// Line Riga (1 to 9).
void AggiornaFormAttesa(int Riga, const QString& Testo);
void ChiudiFormAttesa();
// The open shared window, nullptr when none.
TWaitForm* FormAttesa();
