#pragma once

// The program's start as the benchmarks on the shipped model repeat it for each engine: the run's
// import folder, the locks, the definition tables, the model's files and the system tables.

#include "bench/BenchComune.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/lock/LibLockUtils.h"
#include "tests/support/PercorsiBuild.h"

#include <initializer_list>

// Folders are given from the source root; the model's own comes first, the test definitions a
// benchmark adds after it.
inline bool AvviaModello(TMotoreDB Motore, const QString& NomeDatabase,
                         std::initializer_list<const char*> Cartelle = {"/model/"}) {
    PrgConf.Dirs.ImportaDati = Cartella().filePath(QStringLiteral("importa%1/").arg(int(Motore)));
    if (!InitLocks(NomeDatabase))
        return false;
    for (const char* Tabella : {TabellaFileInf, TabellaFileRes, TabellaFileMsk, TabellaFileGen})
        if (!CreaFileTabella(QLatin1String(Tabella)))
            return false;
    for (const char* Origine : Cartelle)
        if (!CopiaFileModello(PercorsoSorgenti(Origine), PrgConf.Dirs.ImportaDati))
            return false;
    return CreaTabelleDiSistema();
}
