/*
 * Runs the wait for a lock's release and reduces its outcome to a bool. ExecuteUnlockForm fills a
 * TTentativiUnlock and hands it to Risponditore; Riprova then calls the caller's callback for each
 * attempt, and ConsentiChiusura asks the user before the wait is given up. An EAbort raised by an
 * attempt ends the wait and is thrown again only after EseguiAttesa returns, so it does not cross
 * the window's event loop.
 */
#include "database/lock/LibUnlockForm.h"

#include "database/lock/LibTentativiForm.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The unlock-wait window: the detail in a read-only memo.
class TUnlockForm : public TTentativiForm {
public:
    explicit TUnlockForm(TTentativiUnlock& Attesa)
        : TTentativiForm(Attesa), FMemoLock(new QPlainTextEdit(this)) {
        FMemoLock->setReadOnly(true);
        // Copied once: later changes to Dettaglio do not reach the memo.
        FMemoLock->setPlainText(Attesa.Dettaglio);
        Corpo()->addWidget(FMemoLock);
    }

private:
    QPlainTextEdit* FMemoLock;
};

} // namespace

TTentativiUnlock::TTentativiUnlock(int IntervalloMs, bool ShowAbort)
    : TTentativi(QStringLiteral("UnlockForm"), PrgConf.AppInfo.Titolo, IntervalloMs, ShowAbort) {}

std::unique_ptr<QDialog> TTentativiUnlock::CreaFinestra() {
    return std::make_unique<TUnlockForm>(*this);
}

bool TTentativiUnlock::Riprova() {
    // An attempt may end in "Chiudere l'applicazione?" answered "Sì": the wait is over then.
    try {
        // An empty callback counts as a failed attempt. When the callback throws, the assignment
        // is skipped and Complete keeps its earlier value.
        Complete = CallBackLock && CallBackLock(*this);
    } catch (const EAbort&) {
        ConcludiConArresto();
    }
    return Complete;
}

bool TTentativiUnlock::ConsentiChiusura(int) {
    // Only mrNo keeps the wait going, and No is the default button.
    return ViewQueryMessaggioRighe(
               {QStringLiteral("L'applicazione verrà chiusa."),
                QStringLiteral("L'interruzione di questa operazione può provocare la perdita dei dati."),
                QStringLiteral("Si vuole procedere comunque?")},
               {}, mtWarning, {mbYes, mbNo}, mbNo) != mrNo;
}

// False stands for a missing callback, a wait given up or an error already reported here; EAbort
// alone reaches the caller, so a request to stop is not mistaken for a failed release.
bool ExecuteUnlockForm(const QString& Item, const QString& Intestazione, const QString& Dettaglio,
                       int IntervalloMs, bool ShowAbort, TCallBackUnlock CallBack, TLockType LockType) {
    if (!CallBack)
        return false;
    try {
        TTentativiUnlock attesa(IntervalloMs, ShowAbort);
        attesa.Item = Item;
        attesa.LockType = LockType;
        attesa.CallBackLock = std::move(CallBack);
        attesa.Didascalia = QStringLiteral("  ") + Intestazione;
        attesa.Dettaglio = Dettaglio;
        const bool completato = Risponditore().EseguiAttesa(attesa) == TTentativi::RisultatoOttenuto;
        // Checked before the result is returned, since a stopped wait would otherwise look like
        // one the user gave up.
        if (attesa.Arresto())
            std::rethrow_exception(attesa.Arresto());
        return completato;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ExecuteUnlockForm"));
        return false;
    }
}
