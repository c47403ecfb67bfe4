#include "database/lock/LibTentativiForm.h"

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

TTentativiForm::TTentativiForm(int IntervalloMs, QWidget* Parent)
    : QDialog(Parent), FTimer(new QTimer(this)), FLabelInfo(new QLabel(this)), FLabelCount(new QLabel(this)),
      FButtonAbort(new QPushButton(QStringLiteral("Interrompi operazione"), this)), FCorpo(new QVBoxLayout) {
    FTimer->setInterval(IntervalloMs);
    connect(FTimer, &QTimer::timeout, this, &TTentativiForm::EseguiTentativo);
    connect(FButtonAbort, &QPushButton::clicked, this, [this] { done(RisultatoAbort); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLabelInfo);
    layout->addLayout(FCorpo);
    auto* riga = new QHBoxLayout;
    riga->addWidget(FLabelCount, 1);
    riga->addWidget(FButtonAbort);
    layout->addLayout(riga);
}

bool TTentativiForm::TimerAttivo() const {
    return FTimer->isActive();
}

int TTentativiForm::Intervallo() const {
    return FTimer->interval();
}

void TTentativiForm::ImpostaIntervallo(int Ms) {
    FTimer->setInterval(Ms);
}

void TTentativiForm::EseguiTentativo() {
    // A retry that processes messages must not be overtaken by the next tick.
    if (FTickInCorso)
        return;
    FTickInCorso = true;
    const bool ottenuto = Riprova();
    ++FCount;
    FLabelCount->setText(QStringLiteral("Tentativo numero: ") + QString::number(FCount));
    FLabelCount->repaint();
    FTickInCorso = false;
    if (ottenuto) {
        FTimer->stop();
        QDialog::done(Accepted);
    }
}

void TTentativiForm::done(int Risultato) {
    if (Risultato == Accepted || FChiusuraInCorso) {
        QDialog::done(Risultato);
        return;
    }
    const bool attivo = FTimer->isActive();
    FTimer->stop();
    FChiusuraInCorso = true;
    const bool chiudi = ConsentiChiusura(Risultato);
    FChiusuraInCorso = false;
    if (chiudi) {
        QDialog::done(Risultato);
        return;
    }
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
    if (isVisible())
        FTimer->start();
}
