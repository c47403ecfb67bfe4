#pragma once

#include <QString>

// The full lock taken as StartLock takes it, but also while other workstations hold key locks: for
// a work that leaves their returns out (TitolareLockChiave still names their holders) and keeps
// them from writing anything while it lasts. Their tables and another full lock still keep it.
bool StartLockFullTraLeChiavi(const QString& Info, bool ShowAbort);
