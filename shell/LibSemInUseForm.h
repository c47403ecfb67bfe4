#pragma once

#include "platform/Tentativi.h"

#include <QString>

// The wait of a process for the semaphore file that another one holds. It retries once per
// interval (one second unless the caller says otherwise) until it gets the file or the user
// presses "Interrompi operazione"; its window (TFormSemInUse) has no close button of its own.
class TTentativiSemaforo : public TTentativi {
public:
    // Testo: the operation that waits.
    explicit TTentativiSemaforo(const QString& Testo);

    const QString& Testo() const { return FTesto; }

    std::unique_ptr<QDialog> CreaFinestra() override;

protected:
    bool Riprova() override;
    bool ConsentiChiusura(int) override { return true; }

private:
    QString FTesto;
};

// Runs the wait; true when the semaphore file was obtained, false when the user interrupted or
// something failed. Secondi above 0 replaces the one-second interval.
bool SemInUseWF(const QString& Testo, int Secondi);
