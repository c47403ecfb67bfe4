#pragma once

#include "database/lock/LibTentativiForm.h"

#include <exception>

class TUniComponente;

// The wait window of a statement that ran into the engine's lock time-out: every second it runs
// the statement again and counts the attempt; it closes with the OK result once the statement
// went through. "Interrompi operazione" gives up (the statement then fails with the time-out);
// any other error ends the wait and is handed back to the caller.
class TAttesaLockForm : public TTentativiForm {
    Q_OBJECT
public:
    TAttesaLockForm(TUniComponente* Componente, const QString& Riga1, const QString& Riga2,
                    QWidget* Parent = nullptr);
    // Raises the error that ended the wait, if any.
    void RilanciaErrore() const;

protected:
    bool Riprova() override;
    bool ConsentiChiusura(int Risultato) override;

private:
    TUniComponente* FComponente;
    std::exception_ptr FErrore;
};
