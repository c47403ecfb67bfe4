#pragma once

// The year-to-year take-over of a table into the same table of the new year, column by column
// by name. The imports work builds its own transfers on this; the registry uses it for its other
// data.

#include <QString>

// Copies every row of NomeTabellaOld into NomeTabellaNew, every column the two share by name,
// only when the old table exists and the new one exists and holds no row. A row that cannot be
// written is reported ("Questo record non verrà importato") and left out; the others are written
// together, so that a copy cut short leaves the new table empty and the next start copies again.
// The transfer window shows the two tables and the progress.
void Trascofileaggiungendouncampo(const QString& NomeTabellaOld, const QString& NomeTabellaNew);
