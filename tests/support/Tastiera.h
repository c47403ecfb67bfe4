#pragma once

// Keys as a user types them: Qt Test's key events sent to the widget that has the focus, so that a
// key lands where the window put the focus, not where the test expects it.

#include <QApplication>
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
