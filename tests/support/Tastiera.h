#pragma once

// Keys and clicks as a user gives them: Qt Test's key events sent to the widget that has the focus,
// so that a key lands where the window put the focus, not where the test expects it; clicks at the
// place of a text where the user would aim.

#include <QApplication>
#include <QLineEdit>
#include <QPoint>
#include <QTest>

// Each key goes where the focus is when it is pressed: the first may open an editor that takes
// the others.
inline void DigitaNelFocus(const QString& Testo) {
    for (const QChar c : Testo)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

inline void PremiNelFocus(Qt::Key Tasto, Qt::KeyboardModifiers Modificatori = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Tasto, Modificatori);
}

// The point of a line edit, half way down, where a click puts the cursor before the character at
// Posizione (the edit's right edge when no point of it does).
inline QPoint PuntoDelCarattere(QLineEdit& Testo, int Posizione) {
    QPoint p(0, Testo.height() / 2);
    while (p.x() < Testo.width() && Testo.cursorPositionAt(p) < Posizione)
        p.rx()++;
    return p;
}
