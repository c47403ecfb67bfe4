#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Paces the drawing of a window that a long loop updates at every step: a change is drawn at once
// when asked (Subito), when it is the first, or when the last drawing is IntervalloMs old;
// otherwise the window draws nothing until that interval ends, and then draws the latest state
// (as soon as events run). Drawing every step would spend a good part of the loop on states
// nobody has the time to read.
class TRidisegnoCadenzato : public QObject {
public:
    static constexpr int IntervalloMs = 50;

    explicit TRidisegnoCadenzato(QWidget& Finestra);

    // Cambio changes what the window shows (texts, values); its drawing is paced as above.
    template <typename F> void Mostra(bool Subito, F&& Cambio) {
        const bool Ora = Subito || !FUltimo.isValid() || FUltimo.elapsed() >= IntervalloMs;
        if (!Ora)
            Differisci();
        Cambio();
        if (Ora)
            Ridisegna();
    }

private:
    void Differisci();
    void Ridisegna();

    QWidget& FFinestra;
    QElapsedTimer FUltimo;
    QTimer FDifferito;
};
