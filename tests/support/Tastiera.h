#pragma once

// Keys and clicks as a user gives them: Qt Test's key events sent to the widget that has the focus,
// so that a key lands where the window put the focus, not where the test expects it; clicks at the
// place of a text where the user would aim.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPoint>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

// Each key goes where the focus is when it is pressed: the first may open an editor that takes
// the others.
inline void DigitaNelFocus(const QString& Testo) {
    for (const QChar c : Testo)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

inline void PremiNelFocus(Qt::Key Tasto, Qt::KeyboardModifiers Modificatori = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Tasto, Modificatori);
}

// Testo typed as a keyboard with the Italian layout sends it, as Qt reports it on X11, each event
// to the widget that has the focus at that moment: a capital is Shift pressed (an event of its
// own, with no text), the letter pressed with Shift held and its text, the letter released, Shift
// released; a character of the keys' third level ("@", "€", the dash "–") is the same with AltGr;
// an accented letter the layout has no key for (a capital "È", an "á") is its dead key (AltGr+ù
// for the grave, AltGr+comma for the acute) pressed and released with no text, then the letter
// with the accented text. A character the layout cannot type fails the test.
void DigitaDaTastiera(const QString& Testo);
// A key that gives no text (a modifier, a dead key, Compose) pressed and released on its own, to
// the widget that has the focus.
void PremiDaSolo(Qt::Key Tasto);
// Tasto pressed with Shift held, as X11 sends it: Shift pressed (no modifier yet), the key with
// Shift, the key released, Shift released. Shift+Tab is Qt::Key_Backtab.
void PremiConMaiuscolo(Qt::Key Tasto);

// The point of a line edit, half way down, where a click puts the cursor before the character at
// Posizione (the edit's right edge when no point of it does).
inline QPoint PuntoDelCarattere(QLineEdit& Testo, int Posizione) {
    QPoint p(0, Testo.height() / 2);
    while (p.x() < Testo.width() && Testo.cursorPositionAt(p) < Posizione)
        p.rx()++;
    return p;
}

// A click (Doppio: a double click) of the left button at Punto of Widget as the mouse gives it: through
// the widget's window, so that it reaches whatever widget lies under the point (an editor opened
// over a cell by the first click), with the focus given as a click gives it.
inline void CliccaDaMouse(QWidget& Widget, const QPoint& Punto, bool Doppio = false) {
    QWidget* finestra = Widget.window();
    const QPoint inFinestra = Widget.mapTo(finestra, Punto);
    if (Doppio)
        QTest::mouseDClick(finestra->windowHandle(), Qt::LeftButton, {}, inFinestra);
    else
        QTest::mouseClick(finestra->windowHandle(), Qt::LeftButton, {}, inFinestra);
}

// What a typed list shows where it refused a cell: the editor of Cella in Vista has the focus and
// still holds Testo.
inline testing::AssertionResult EditorNelFocus(const QAbstractItemView* Vista, const QModelIndex& Cella,
                                               const QString& Testo) {
    const auto* editor = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
    if (!editor || !Vista->isAncestorOf(editor))
        return testing::AssertionFailure() << "no editor of the list has the focus";
    if (Vista->currentIndex() != Cella)
        return testing::AssertionFailure() << "the current cell is " << Vista->currentIndex().row() << ","
                                           << Vista->currentIndex().column();
    if (editor->text() != Testo)
        return testing::AssertionFailure() << "the editor holds \"" << editor->text().toStdString() << '"';
    return testing::AssertionSuccess();
}
