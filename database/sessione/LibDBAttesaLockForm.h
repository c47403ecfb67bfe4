#pragma once

#include "platform/Tentativi.h"

#include <exception>

class TUniComponente;

// The wait of a statement that ran into the engine's lock time-out: every second it runs the
// statement again; it is obtained once the statement went through. "Interrompi operazione" gives
// up (the statement then fails with the time-out); any other error ends the wait and is handed
// back to the caller. Closing the window alone does not end it. Its window is TAttesaLockForm.
class TTentativiTimeoutLock : public TTentativi {
public:
    TTentativiTimeoutLock(TUniComponente* Componente, const QString& Riga1, const QString& Riga2);
    // Raises the error that ended the wait, if any.
    void RilanciaErrore() const;

    std::unique_ptr<QDialog> CreaFinestra() override;

protected:
    bool Riprova() override;
    bool ConsentiChiusura(int Risultato) override;

private:
    TUniComponente* FComponente;
    std::exception_ptr FErrore;
};
