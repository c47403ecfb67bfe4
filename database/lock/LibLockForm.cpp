#include "database/lock/LibLockForm.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TLockForm::TLockForm(int IntervalloMs, bool ShowAbort, QWidget* Parent)
    : TTentativiForm(IntervalloMs, Parent), FLockList(new QTreeWidget(this)), FShowAbort(ShowAbort) {
    setObjectName(QStringLiteral("LockForm"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    FLockList->setColumnCount(2);
    FLockList->setHeaderLabels({QStringLiteral("Descrizione"), QStringLiteral("Valore")});
    FLockList->setRootIsDecorated(false);
    Corpo()->addWidget(FLockList);
    ButtonAbort()->setVisible(ShowAbort);
    if (!ShowAbort)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
}

void TLockForm::PulisciLista() {
    FLockList->clear();
}

void TLockForm::AggiungiRiga(const QString& Descrizione, const QString& Valore) {
    new QTreeWidgetItem(FLockList, {Descrizione, Valore});
}

QStringList TLockForm::Righe() const {
    QStringList r;
    for (int i = 0; i < FLockList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* riga = FLockList->topLevelItem(i);
        r << riga->text(0) + QLatin1Char('=') + riga->text(1);
    }
    return r;
}

bool TLockForm::Riprova() {
    return CallBackLock && CallBackLock(*this);
}

bool TLockForm::ConsentiChiusura(int) {
    if (FShowAbort)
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
        FTerminazione = std::current_exception();
    }
    return true;
}

bool ExecuteLockForm(const QString& Item, const QString& Info, TLockType LockType, int IntervalloMs,
                     bool ShowAbort, TCallBackLock CallBack) {
    if (!CallBack)
        return false;
    try {
        TLockForm form(IntervalloMs, ShowAbort);
        form.Item = Item;
        form.Info = Info;
        form.LockType = LockType;
        form.CallBackLock = std::move(CallBack);
        const bool ottenuto = Risponditore().EseguiFinestra(form) == QDialog::Accepted;
        if (form.Terminazione())
            std::rethrow_exception(form.Terminazione());
        return ottenuto;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ExecuteLockForm"));
        return false;
    }
}
