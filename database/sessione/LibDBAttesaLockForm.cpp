#include "database/sessione/LibDBAttesaLockForm.h"

#include "database/sessione/LibDB.h"

#include <QLabel>

TAttesaLockForm::TAttesaLockForm(TUniComponente* Componente, const QString& Riga1, const QString& Riga2,
                                 QWidget* Parent)
    : TTentativiForm(1000, Parent), FComponente(Componente) {
    setObjectName(QStringLiteral("TAttesaLockForm"));
    setWindowTitle(QStringLiteral("Attendere"));
    LabelInfo()->setText(Riga1 + u'\n' + Riga2);
}

bool TAttesaLockForm::Riprova() {
    try {
        FComponente->EseguiAzione();
        return true;
    } catch (const EUniError& e) {
        if (e.Tipo() == teTimeoutLock)
            return false;
        FErrore = std::current_exception();
    } catch (...) {
        FErrore = std::current_exception();
    }
    done(Rejected);
    return false;
}

bool TAttesaLockForm::ConsentiChiusura(int Risultato) {
    // Only "Interrompi operazione" or an error end the wait; closing the window does not.
    return FErrore || Risultato == RisultatoAbort;
}

void TAttesaLockForm::RilanciaErrore() const {
    if (FErrore)
        std::rethrow_exception(FErrore);
}
