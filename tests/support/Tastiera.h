#pragma once

// Keys as a user types them: Qt Test's key events sent to the widget that has the focus, so that a
// key lands where the window put the focus, not where the test expects it.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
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
