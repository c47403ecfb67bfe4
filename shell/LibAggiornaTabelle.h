#pragma once

#include <QString>

// Start-up updates of reference tables. The program's updates deliver one XML table file per
// table into the import folder (PrgConf.Dirs.ImportaDati); each start loads every such file into
// its table once per file date and then removes the file. A file whose load fails stays for the
// next start. The central registry is seeded once from the old dBASE archive while it is empty.

// The progress callback that writes into the splash window's description line.
int ProgressoSplashCallBack(const QString& Descr, int Position, int Max);

// Seeds the empty central registry from PrgConf.OldDirs.Dati + "au-2008.dbf". False when the
// registry already has rows, the archive is missing or the load failed.
bool AggiornaAnagraficaUnicaDaDBF();

// Loads the XML table files of the import folder (name without extension, lower case = table)
// under the operation lock "Lock_Aggiorna_Tabelle_Da_Importa_Dati".
void AggiornaTabelleDaImportaDati();
