#pragma once

#include "database/lock/LibLockUtils.h"
#include "database/lock/LibTentativiForm.h"

#include <QString>
#include <functional>

class QPlainTextEdit;
class TUnlockForm;

// The retry of the unlock-wait window: answers whether the lock is now released.
using TCallBackUnlock = std::function<bool(TUnlockForm&)>;

// The window in which a workstation waits to release a lock (the semaphore or the lock table are
// busy). Giving up may lose data, so closing it asks first.
class TUnlockForm : public TTentativiForm {
    Q_OBJECT
public:
    TUnlockForm(int IntervalloMs, bool ShowAbort, QWidget* Parent = nullptr);

    TCallBackUnlock CallBackLock;
    TLockType LockType = ltKey;
    QString Item;
    bool Complete = false;

    QPlainTextEdit* MemoLock() const { return FMemoLock; }

protected:
    bool Riprova() override;
    bool ConsentiChiusura(int Risultato) override;

private:
    QPlainTextEdit* FMemoLock;
};

// Shows the window until the retry succeeds (true) or the user gives up (false).
bool ExecuteUnlockForm(const QString& Item, const QString& Intestazione, const QString& Dettaglio,
                       int IntervalloMs, bool ShowAbort, TCallBackUnlock CallBack, TLockType LockType);
