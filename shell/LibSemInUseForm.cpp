/*
 * Waits for the semaphore by retrying: SemInUseWF gives the answerer an object whose Riprova makes
 * each attempt and whose CreaFinestra builds the window that shows the operation's text meanwhile.
 */
#include "shell/LibSemInUseForm.h"

#include "database/lock/LibTentativiForm.h"
#include "framework/LibEccezioni.h"
#include "platform/Risponditore.h"
#include "shell/LibSemaforo.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The semaphore wait window: a header and the operation's text between two empty lines.
class TFormSemInUse : public TTentativiForm {
public:
    explicit TFormSemInUse(TTentativiSemaforo& Attesa) : TTentativiForm(Attesa) {
        // Only "Interrompi operazione" ends the wait: the title bar offers no close button.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setFixedWidth(566);
        auto* memo = new QPlainTextEdit(QStringLiteral("\n") + Attesa.Testo() + QStringLiteral("\n"), this);
        memo->setReadOnly(true);
        LabelInfo()->hide();
        Corpo()->addWidget(new QLabel(QStringLiteral("Attendere completamento operazioni"), this));
        Corpo()->addWidget(memo);
    }
};

} // namespace

TTentativiSemaforo::TTentativiSemaforo(const QString& Testo)
    : TTentativi(QStringLiteral("FormSemInUse"), {}, 1000), FTesto(Testo) {}

// The caller owns the window, which is built on a reference to this object and so must not outlive
// it.
std::unique_ptr<QDialog> TTentativiSemaforo::CreaFinestra() {
    return std::make_unique<TFormSemInUse>(*this);
}

// Tries the creation itself rather than first testing for a free semaphore, which would leave a
// gap between test and creation.
bool TTentativiSemaforo::Riprova() {
    return CreaFileSemaforo();
}

// False covers both a wait ended without the result and an exception, which is reported here and
// goes no further.
bool SemInUseWF(const QString& Testo, int Secondi) {
    try {
        TTentativiSemaforo attesa(Testo);
        // Seconds become milliseconds, so 5 gives 5000; zero or less keeps the interval the object
        // was built with.
        if (Secondi > 0)
            attesa.ImpostaIntervallo(Secondi * 1000);
        return Risponditore().EseguiAttesa(attesa) == TTentativi::RisultatoOttenuto;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SemInUseWF"), QString());
        return false;
    }
}
