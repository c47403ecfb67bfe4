#pragma once

#include "database/lock/LibLockUtils.h"
#include "database/lock/LibTentativiForm.h"

#include <QString>
#include <exception>
#include <functional>

class QTreeWidget;
class TLockForm;

// The retry of the lock-wait window: fills the window with who holds the lock and answers whether
// the lock is now taken.
using TCallBackLock = std::function<bool(TLockForm&)>;

// The window in which a workstation waits for a lock that another one holds: it retries once per
// interval and shows the holder in a two-column list.
class TLockForm : public TTentativiForm {
    Q_OBJECT
public:
    TLockForm(int IntervalloMs, bool ShowAbort, QWidget* Parent = nullptr);

    TCallBackLock CallBackLock;
    TLockType LockType = ltKey;
    QString Item;
    QString Info;

    QTreeWidget* LockList() const { return FLockList; }
    void PulisciLista();
    void AggiungiRiga(const QString& Descrizione, const QString& Valore);
    // The rows as "Descrizione=Valore", in order.
    QStringList Righe() const;
    // The emergency stop asked for while closing, re-raised once the window is gone.
    std::exception_ptr Terminazione() const { return FTerminazione; }

protected:
    bool Riprova() override;
    bool ConsentiChiusura(int Risultato) override;

private:
    QTreeWidget* FLockList;
    bool FShowAbort;
    std::exception_ptr FTerminazione;
};

// Shows the window until the retry succeeds (true) or the user gives up (false).
bool ExecuteLockForm(const QString& Item, const QString& Info, TLockType LockType, int IntervalloMs,
                     bool ShowAbort, TCallBackLock CallBack);
