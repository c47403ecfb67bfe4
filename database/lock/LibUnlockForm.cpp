#include "database/lock/LibUnlockForm.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUnlockForm::TUnlockForm(int IntervalloMs, bool ShowAbort, QWidget* Parent)
    : TTentativiForm(IntervalloMs, Parent), FMemoLock(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("UnlockForm"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    FMemoLock->setReadOnly(true);
    Corpo()->addWidget(FMemoLock);
    ButtonAbort()->setVisible(ShowAbort);
}

bool TUnlockForm::Riprova() {
    Complete = CallBackLock && CallBackLock(*this);
    return Complete;
}

bool TUnlockForm::ConsentiChiusura(int) {
    return ViewQueryMessaggioRighe(
               {QStringLiteral("L'applicazione verrà chiusa."),
                QStringLiteral("L'interruzione di questa operazione può provocare la perdita dei dati."),
                QStringLiteral("Si vuole procedere comunque?")},
               {}, mtWarning, {mbYes, mbNo}, mbNo) != mrNo;
}

bool ExecuteUnlockForm(const QString& Item, const QString& Intestazione, const QString& Dettaglio,
                       int IntervalloMs, bool ShowAbort, TCallBackUnlock CallBack, TLockType LockType) {
    if (!CallBack)
        return false;
    try {
        TUnlockForm form(IntervalloMs, ShowAbort);
        form.Item = Item;
        form.LockType = LockType;
        form.CallBackLock = std::move(CallBack);
        form.LabelInfo()->setText(QStringLiteral("  ") + Intestazione);
        form.MemoLock()->appendPlainText(Dettaglio);
        return Risponditore().EseguiFinestra(form) == QDialog::Accepted;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ExecuteUnlockForm"));
        return false;
    }
}
