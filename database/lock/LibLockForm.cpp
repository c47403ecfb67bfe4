#include "database/lock/LibLockForm.h"

#include "database/lock/LibTentativiForm.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The lock-wait window: the holder in a two-column list, a word under it, and the engine's own
// words behind "Dettagli".
class TLockForm : public TTentativiForm {
public:
    TLockForm(TTentativiLock& Attesa)
        : TTentativiForm(Attesa), FAttesa(Attesa), FLockList(new QTreeWidget(this)), FLabelNota(new QLabel(this)),
          FButtonDettagli(new QPushButton(QStringLiteral("Dettagli"), this)), FMemoDettagli(new QPlainTextEdit(this)) {
        FLockList->setColumnCount(2);
        FLockList->setHeaderLabels({QStringLiteral("Descrizione"), QStringLiteral("Valore")});
        FLockList->setRootIsDecorated(false);
        Corpo()->addWidget(FLockList);
        FLabelNota->setObjectName(QStringLiteral("LabelNota"));
        FLabelNota->setWordWrap(true);
        Corpo()->addWidget(FLabelNota);
        FButtonDettagli->setObjectName(QStringLiteral("ButtonDettagli"));
        FButtonDettagli->setCheckable(true);
        // Enter must not open the details: the window has no default button.
        FButtonDettagli->setAutoDefault(false);
        Corpo()->addWidget(FButtonDettagli, 0, Qt::AlignLeft);
        FMemoDettagli->setObjectName(QStringLiteral("MemoDettagli"));
        FMemoDettagli->setReadOnly(true);
        FMemoDettagli->setVisible(false);
        Corpo()->addWidget(FMemoDettagli);
        connect(FButtonDettagli, &QPushButton::toggled, FMemoDettagli, &QWidget::setVisible);
        // Without the abort button only the system-menu icon is left on the border.
        if (!Attesa.MostraAbort)
            setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
        Aggiorna();
    }

protected:
    void Aggiorna() override {
        TTentativiForm::Aggiorna();
        FLockList->clear();
        for (const auto& [descrizione, valore] : FAttesa.Lista())
            new QTreeWidgetItem(FLockList, {descrizione, valore});
        FLabelNota->setText(FAttesa.Nota);
        FLabelNota->setVisible(!FAttesa.Nota.isEmpty());
        if (FDettagliMostrati != FAttesa.Dettagli) {
            FDettagliMostrati = FAttesa.Dettagli;
            FMemoDettagli->setPlainText(FDettagliMostrati);
        }
        FButtonDettagli->setVisible(!FAttesa.Dettagli.isEmpty());
        if (FAttesa.Dettagli.isEmpty())
            FButtonDettagli->setChecked(false);
    }

private:
    TTentativiLock& FAttesa;
    QTreeWidget* FLockList;
    QLabel* FLabelNota;
    QPushButton* FButtonDettagli;
    QPlainTextEdit* FMemoDettagli;
    QString FDettagliMostrati;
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
        return CallBackLock && CallBackLock(*this);
    } catch (const EAbort&) {
        ConcludiConArresto();
        return false;
    }
}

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
                     bool ShowAbort, TCallBackLock CallBack, const std::function<void(TTentativiLock&)>& Prepara) {
    if (!CallBack)
        return false;
    try {
        TTentativiLock attesa(IntervalloMs, ShowAbort);
        attesa.Item = Item;
        attesa.Info = Info;
        attesa.LockType = LockType;
        attesa.CallBackLock = std::move(CallBack);
        if (Prepara)
            Prepara(attesa);
        const bool ottenuto = Risponditore().EseguiAttesa(attesa) == TTentativi::RisultatoOttenuto;
        if (attesa.Arresto())
            std::rethrow_exception(attesa.Arresto());
        return ottenuto;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ExecuteLockForm"));
        return false;
    }
}
