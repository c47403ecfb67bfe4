#pragma once

// The lock list as another workstation sees it, for the tests that check which locks a run holds.

#include "database/lock/LibLockUtils.h"

#include <QString>

// Whether the lock list holds a lock of the table (read under the semaphore, as the lock manager
// reads it).
inline bool TabellaBloccata(const QString& NomeTabella) {
    if (!Locks || !Locks->CreaSemaforo(3000))
        return false;
    const bool Letta = Locks->LeggiTabellaLocks();
    Locks->EliminaSemaforo(3000);
    return Letta && Locks->FileLocks().SectionExists(QStringLiteral("TBL_") + NomeTabella.toUpper());
}
