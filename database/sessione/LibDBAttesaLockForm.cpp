/*
 * Repeats a blocked statement until it gets past the lock time-out; the first different error is
 * kept here and raised only when ReExecuteDataSetOnError asks for it.
 */
#include "database/sessione/LibDBAttesaLockForm.h"

#include "database/lock/LibTentativiForm.h"
#include "database/sessione/LibDB.h"

TTentativiTimeoutLock::TTentativiTimeoutLock(TUniComponente* Componente, const QString& Riga1,
                                             const QString& Riga2)
    : TTentativi(QStringLiteral("TAttesaLockForm"), QStringLiteral("Attendere"), 1000),
      FComponente(Componente) {
    Didascalia = Riga1 + u'\n' + Riga2;
}

std::unique_ptr<QDialog> TTentativiTimeoutLock::CreaFinestra() {
    // The plain wait window: the two lines, the attempts and "Interrompi operazione".
    return std::make_unique<TTentativiForm>(*this);
}

bool TTentativiTimeoutLock::Riprova() {
    try {
        FComponente->EseguiAzione();
        return true;
    } catch (const EUniError& e) {
        // Only another lock time-out leaves the wait open for a further attempt; other failures
        // end it.
        if (e.Tipo() == teTimeoutLock)
            return false;
        FErrore = std::current_exception();
    } catch (...) {
        // Stored instead of thrown, so that it does not cross the code that calls Riprova;
        // RilanciaErrore raises it later with its original type.
        FErrore = std::current_exception();
    }
    Concludi(RisultatoAnnullato);
    return false;
}

bool TTentativiTimeoutLock::ConsentiChiusura(int Risultato) {
    return Risultato == RisultatoAbort;
}

void TTentativiTimeoutLock::RilanciaErrore() const {
    if (FErrore)
        std::rethrow_exception(FErrore);
}
