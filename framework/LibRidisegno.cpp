#include "framework/LibRidisegno.h"

#include <QWidget>

TRidisegnoCadenzato::TRidisegnoCadenzato(QWidget& Finestra) : FFinestra(Finestra) {
    FDifferito.setSingleShot(true);
    connect(&FDifferito, &QTimer::timeout, this, &TRidisegnoCadenzato::Ridisegna);
}

void TRidisegnoCadenzato::Differisci() {
    if (FDifferito.isActive())
        return;
    // Until the interval ends a change asks for no drawing: a label asks for one when its text
    // changes, and a progress bar draws itself at once when its value does.
    FFinestra.setUpdatesEnabled(false);
    FDifferito.start(int(qMax<qint64>(0, IntervalloMs - FUltimo.elapsed())));
}

void TRidisegnoCadenzato::Ridisegna() {
    FDifferito.stop();
    FFinestra.setUpdatesEnabled(true);
    FFinestra.repaint();
    FUltimo.start();
}
