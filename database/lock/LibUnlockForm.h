#pragma once

#include "database/lock/LibLockUtils.h"
#include "platform/Tentativi.h"

#include <QString>
#include <functional>

class TTentativiUnlock;

// The retry of the unlock wait: answers whether the lock is now released.
using TCallBackUnlock = std::function<bool(TTentativiUnlock&)>;

// The wait of a workstation to release a lock (the semaphore or the lock table are busy). Giving
// up may lose data, so giving up asks first. Its window (TUnlockForm) shows the detail text.
class TTentativiUnlock : public TTentativi {
public:
    TTentativiUnlock(int IntervalloMs, bool ShowAbort);

    TCallBackUnlock CallBackLock;
    TLockType LockType = ltKey;
    QString Item;
    // What the release waits for, in lines.
    QString Dettaglio;
    bool Complete = false;

    std::unique_ptr<QDialog> CreaFinestra() override;

protected:
    bool Riprova() override;
    bool ConsentiChiusura(int Risultato) override;
};

// Runs the wait until the retry succeeds (true) or the user gives up (false).
bool ExecuteUnlockForm(const QString& Item, const QString& Intestazione, const QString& Dettaglio,
                       int IntervalloMs, bool ShowAbort, TCallBackUnlock CallBack, TLockType LockType);
