#pragma once

// The three read-only lists of the program: the IRPEF quotas of the current return's land or
// buildings, and the main balances and the advance payments of every return.

#include <QString>
#include <QStringList>

enum TTipoImmobili { tiTerreni = 0, tiFabbricati = 1 };

// The temporary table's rows of the current return in the grid "Riepilogo", every column 13 wide;
// nothing without a table name, without columns, or with as many captions as columns missing.
void ApriElencoImmobiliIrpef(const QString& NomeTabella, const QStringList& Colonne, const QStringList& Didascalie);
// Builds the temporary table of the land or the buildings, shows it and drops it; nothing when it
// could not be built (the builder says why).
void ElencoImmobiliIrpef(TTipoImmobili Tipo);

// Every return with its Debiti amounts (empty cells without a Debiti row), by surname; no window
// when there are no returns.
void RiepilogoSaldiPrincipali();
void RiepilogoAcconti();

