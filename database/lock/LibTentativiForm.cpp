/*
 * Puts a window around a TTentativi: a timer runs the attempts, the wait's Esito decides when and
 * with what result the dialog closes, and its Cambiato callback brings new captions and counts to
 * the labels. The window keeps only a reference to the wait, so the wait must outlive it. An end
 * reached by an attempt closes through QDialog::done, while a user's request goes through the
 * overridden done, which the wait can refuse.
 */
#include "database/lock/LibTentativiForm.h"

#include "platform/Tentativi.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The private message a waiting window posts itself from its show handler.
const QEvent::Type EventoAvvioTimer = QEvent::Type(QEvent::User + 1130);

} // namespace

TTentativiForm::TTentativiForm(TTentativi& Attesa, QWidget* Parent)
    : QDialog(Parent), FAttesa(Attesa), FTimer(new QTimer(this)), FLabelInfo(new QLabel(this)),
      FLabelCount(new QLabel(this)),
      FButtonAbort(new QPushButton(QStringLiteral("Interrompi operazione"), this)), FCorpo(new QVBoxLayout) {
    setObjectName(Attesa.Nome);
    setWindowTitle(Attesa.Titolo);
    FTimer->setInterval(Attesa.Intervallo());
    connect(FTimer, &QTimer::timeout, this, &TTentativiForm::Tick);
    connect(FButtonAbort, &QPushButton::clicked, this, [this] { done(TTentativi::RisultatoAbort); });
    FButtonAbort->setVisible(Attesa.MostraAbort);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLabelInfo);
    layout->addLayout(FCorpo);
    auto* riga = new QHBoxLayout;
    riga->addWidget(FLabelCount, 1);
    riga->addWidget(FButtonAbort);
    layout->addLayout(riga);

    FAttesa.Cambiato = [this] { Aggiorna(); };
    // Set directly because a virtual Aggiorna called from this constructor would not reach a
    // subclass's override.
    FLabelInfo->setText(FAttesa.Didascalia);
}

TTentativiForm::~TTentativiForm() {
    // The callback captures this window, so it must not stay in the wait once the window is gone.
    FAttesa.Cambiato = nullptr;
}

bool TTentativiForm::TimerAttivo() const {
    return FTimer->isActive();
}

void TTentativiForm::Aggiorna() {
    FLabelInfo->setText(FAttesa.Didascalia);
    if (FAttesa.Count() > 0) {
        FLabelCount->setText(QStringLiteral("Tentativo numero: ") + QString::number(FAttesa.Count()));
        // Painted at once, so the number shows even if the attempt then holds up the event loop.
        FLabelCount->repaint();
    }
}

void TTentativiForm::Tick() {
    FAttesa.EseguiTentativo();
    if (const auto esito = FAttesa.Esito()) {
        FTimer->stop();
        // Skips the overridden done, which would ask for an interruption of a wait already over.
        QDialog::done(*esito);
    }
}

void TTentativiForm::done(int Risultato) {
    const bool attivo = FTimer->isActive();
    FTimer->stop();
    if (FAttesa.Interrompi(Risultato)) {
        QDialog::done(*FAttesa.Esito());
        return;
    }
    // After a refusal the timer starts a whole new interval; a window neither ticking nor visible
    // stays idle.
    if (attivo || isVisible())
        FTimer->start();
}

void TTentativiForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    QCoreApplication::postEvent(this, new QEvent(EventoAvvioTimer));
}

void TTentativiForm::customEvent(QEvent* Evento) {
    if (Evento->type() != EventoAvvioTimer) {
        QDialog::customEvent(Evento);
        return;
    }
    QCoreApplication::processEvents();
    // The messages just processed may have closed the window, and a hidden one must not start
    // attempts.
    if (isVisible())
        FTimer->start();
}
