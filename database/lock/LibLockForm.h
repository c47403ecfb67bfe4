#pragma once

#include "database/lock/LibLockUtils.h"
#include "platform/Tentativi.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class TTentativiLock;

// The retry of the lock wait: fills the wait with who holds the lock and answers whether the
// lock is now taken.
using TCallBackLock = std::function<bool(TTentativiLock&)>;

// The wait of a workstation for a lock that another one holds: it retries once per interval and
// keeps the holder as rows of "Descrizione" and "Valore". Its window (TLockForm) shows them.
class TTentativiLock : public TTentativi {
public:
    TTentativiLock(int IntervalloMs, bool ShowAbort);

    TCallBackLock CallBackLock;
    TLockType LockType = ltKey;
    QString Item;
    QString Info;

    // A word under the holder: what may keep the lock and what frees it.
    QString Nota;

    void PulisciLista() { FRighe.clear(); }
    void AggiungiRiga(const QString& Descrizione, const QString& Valore) {
        FRighe.append({Descrizione, Valore});
    }
    const QList<QPair<QString, QString>>& Lista() const { return FRighe; }
    // The rows as "Descrizione=Valore", in order.
    QStringList Righe() const;

    std::unique_ptr<QDialog> CreaFinestra() override;

protected:
    bool Riprova() override;
    bool ConsentiChiusura(int Risultato) override;

private:
    QList<QPair<QString, QString>> FRighe;
};

// Runs the wait until the retry succeeds (true) or the user gives up (false).
bool ExecuteLockForm(const QString& Item, const QString& Info, TLockType LockType, int IntervalloMs,
                     bool ShowAbort, TCallBackLock CallBack);
