/*
 * Runs the wait for a lock held elsewhere and the window that shows its holder. ExecuteLockForm
 * fills a TTentativiLock and hands it to Risponditore; each Riprova calls the caller's callback,
 * which can rewrite the rows and Nota on that same object, and TLockForm redraws from it. A stop
 * (EAbort) raised by an attempt or by closing the window is kept on the wait and thrown again only
 * after EseguiAttesa has returned.
 */
#include "database/lock/LibLockForm.h"

#include "database/lock/LibTentativiForm.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The lock-wait window: the holder in a two-column list.
class TLockForm : public TTentativiForm {
public:
    TLockForm(TTentativiLock& Attesa)
        : TTentativiForm(Attesa), FAttesa(Attesa), FLockList(new QTreeWidget(this)), FLabelNota(new QLabel(this)) {
        FLockList->setColumnCount(2);
        FLockList->setHeaderLabels({QStringLiteral("Descrizione"), QStringLiteral("Valore")});
        FLockList->setRootIsDecorated(false);
        Corpo()->addWidget(FLockList);
        FLabelNota->setObjectName(QStringLiteral("LabelNota"));
        FLabelNota->setWordWrap(true);
        Corpo()->addWidget(FLabelNota);
        // Without the abort button only the system-menu icon is left on the border.
        if (!Attesa.MostraAbort)
            setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
        // Comes last because it fills the list and the label created above; inside the constructor
        // the call reaches this class's own Aggiorna.
        Aggiorna();
    }

protected:
    void Aggiorna() override {
        TTentativiForm::Aggiorna();
        // The rows are rebuilt whole at each refresh, so a holder that changed between attempts
        // leaves nothing behind.
        FLockList->clear();
        for (const auto& [descrizione, valore] : FAttesa.Lista())
            new QTreeWidgetItem(FLockList, {descrizione, valore});
        FLabelNota->setText(FAttesa.Nota);
        FLabelNota->setVisible(!FAttesa.Nota.isEmpty());
    }

private:
    // The wait that created this window, held by reference: it must outlive the window.
    TTentativiLock& FAttesa;
    QTreeWidget* FLockList;
    QLabel* FLabelNota;
};

} // namespace

TTentativiLock::TTentativiLock(int IntervalloMs, bool ShowAbort)
    : TTentativi(QStringLiteral("LockForm"), PrgConf.AppInfo.Titolo, IntervalloMs, ShowAbort) {}

QStringList TTentativiLock::Righe() const {
    QStringList r;
    for (const auto& [descrizione, valore] : FRighe)
        r << descrizione + QLatin1Char('=') + valore;
    return r;
}

std::unique_ptr<QDialog> TTentativiLock::CreaFinestra() {
    return std::make_unique<TLockForm>(*this);
}

bool TTentativiLock::Riprova() {
    // An attempt may end in "Chiudere l'applicazione?" answered "Sì": the wait is over then.
    try {
        // Without a callback the attempt counts as failed.
        return CallBackLock && CallBackLock(*this);
    } catch (const EAbort&) {
        ConcludiConArresto();
        return false;
    }
}

// With MostraAbort a plain yes ends the wait. Without it the user is warned of data loss, and a
// yes goes on to the closing of the program. Both questions default to No, which keeps the wait
// going.
bool TTentativiLock::ConsentiChiusura(int) {
    if (MostraAbort)
        return ViewQueryMessaggioStr(QStringLiteral("Interrompere l'operazione?"), {}, mtInformation,
                                     {mbYes, mbNo}, mbNo) == mrYes;
    const int risposta = ViewQueryMessaggioRighe(
        {QStringLiteral("L'interruzione di questa operazione può provocare la perdita dei dati."),
         QStringLiteral("Si vuole procedere comunque?")},
        {}, mtWarning, {mbYes, mbNo}, mbNo);
    if (risposta != mrYes)
        return false;
    // The stop unwinds the operation that waits, not the window's own event handling.
    try {
        TerminaApplicazione(true, QStringLiteral("Chiudere l'applicazione?"));
    } catch (const EAbort&) {
        ConcludiConArresto();
    }
    return true;
}

bool ExecuteLockForm(const QString& Item, const QString& Info, TLockType LockType, int IntervalloMs,
                     bool ShowAbort, TCallBackLock CallBack) {
    if (!CallBack)
        return false;
    try {
        TTentativiLock attesa(IntervalloMs, ShowAbort);
        attesa.Item = Item;
        attesa.Info = Info;
        attesa.LockType = LockType;
        attesa.CallBackLock = std::move(CallBack);
        const bool ottenuto = Risponditore().EseguiAttesa(attesa) == TTentativi::RisultatoOttenuto;
        if (attesa.Arresto())
            std::rethrow_exception(attesa.Arresto());
        return ottenuto;
    } catch (const EAbort&) {
        // A stop must reach the operation that asked for the lock; any other exception is reported
        // and answered as a lock not obtained.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ExecuteLockForm"));
        return false;
    }
}
