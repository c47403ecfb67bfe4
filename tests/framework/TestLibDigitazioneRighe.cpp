// Which keys leave a typed list's cell, with the keys sent as a keyboard sends them: only those the
// list moves on take the cell (and stop at a refusal); a modifier pressed on its own, a dead key or
// a compose sequence is typing, never the end of the cell.

#include "framework/LibDigitazioneRighe.h"
#include "tests/support/Tastiera.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A list of a description and a count: the count refuses what is not digits.
class TestDigitazioneRighe : public testing::Test {
protected:
    void SetUp() override {
        Tabella = new QTableWidget(0, 2, &Finestra);
        Tabella->setEditTriggers(QAbstractItemView::AllEditTriggers);
        (new QVBoxLayout(&Finestra))->addWidget(Tabella);
        Digitazione = new TDigitazioneRighe(
            Tabella, [this](int Riga, int Colonna, const QString& Testo) { return Prendi(Riga, Colonna, Testo); },
            [this] { NuovaRiga(); });
        for (int r = 0; r < 3; ++r)
            NuovaRiga();
        Finestra.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Finestra));
    }

    bool Prendi(int Riga, int Colonna, const QString& Testo) {
        if (Colonna == 1 && !Testo.isEmpty() && !QRegularExpression(QStringLiteral("^\\d+$")).match(Testo).hasMatch()) {
            ++Rifiuti;
            return false;
        }
        Prese << Testo;
        Tabella->item(Riga, Colonna)->setText(Testo);
        return true;
    }
    void NuovaRiga() {
        const int r = Tabella->rowCount();
        Tabella->insertRow(r);
        for (int c = 0; c < 2; ++c)
            Tabella->setItem(r, c, new QTableWidgetItem);
    }
    QModelIndex Cella(int Riga, int Colonna) const { return Tabella->model()->index(Riga, Colonna); }

    QDialog Finestra;
    QTableWidget* Tabella = nullptr;
    TDigitazioneRighe* Digitazione = nullptr;
    QStringList Prese;
    int Rifiuti = 0;
};

// Everything typed is the cell's text, capitals, accents and signs with their modifiers and dead
// keys, until Tab takes it.
TEST_F(TestDigitazioneRighe, IlTestoDigitatoResta) {
    for (const QString& Testo : {QStringLiteral("Visita Dott. D'Amico – Città"), QStringLiteral("VISITA1"),
                                 QStringLiteral("Mutuo Casa Roma"), QStringLiteral("È già più @ 5€")}) {
        SCOPED_TRACE(Testo.toStdString());
        Digitazione->VaiACella(Cella(0, 0));
        Prese.clear();
        DigitaDaTastiera(Testo);
        EXPECT_TRUE(Prese.isEmpty()) << Prese.join(u'|').toStdString();
        EXPECT_TRUE(EditorNelFocus(Tabella, Cella(0, 0), Testo));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(Prese, QStringList{Testo});
        EXPECT_EQ(Tabella->item(0, 0)->text(), Testo);
    }
}

// A key the editor does not take and the list does not move on, pressed on its own in the middle
// of the typing, leaves the cell where it is: what is typed after it goes on after what was typed.
TEST_F(TestDigitazioneRighe, UnTastoCheNonSpostaLasciaLaCellaComEra) {
    for (const Qt::Key Tasto : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta,
                                Qt::Key_CapsLock, Qt::Key_Dead_Grave, Qt::Key_Dead_Acute, Qt::Key_Multi_key}) {
        SCOPED_TRACE(QKeySequence(Tasto).toString().toStdString());
        Digitazione->VaiACella(Cella(0, 0));
        Prese.clear();
        DigitaDaTastiera(QStringLiteral("Ab"));
        PremiDaSolo(Tasto);
        DigitaDaTastiera(QStringLiteral("cd"));
        EXPECT_TRUE(Prese.isEmpty()) << Prese.join(u'|').toStdString();
        EXPECT_TRUE(EditorNelFocus(Tabella, Cella(0, 0), QStringLiteral("Abcd")));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(Prese, QStringList{QStringLiteral("Abcd")});
    }
}

// A refused count stays in its cell with its text whichever key the list moves on leaves it (Enter
// with Shift still held after a capital among them); Ctrl pressed to start Ctrl+A selects the text
// and says nothing again. The count typed next is taken by the same key.
TEST_F(TestDigitazioneRighe, UnTastoCheSpostaSiFermaAlRifiuto) {
    const std::pair<Qt::Key, Qt::KeyboardModifiers> Tasti[] = {
        {Qt::Key_Tab, Qt::NoModifier},       {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Return, Qt::ShiftModifier},
        {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Down, Qt::NoModifier},      {Qt::Key_PageUp, Qt::NoModifier},
        {Qt::Key_PageDown, Qt::NoModifier},
    };
    for (const auto& [Tasto, Modificatori] : Tasti) {
        SCOPED_TRACE(QKeySequence(Tasto | Modificatori).toString().toStdString());
        Digitazione->VaiACella(Cella(1, 1));
        Prese.clear();
        Rifiuti = 0;
        DigitaDaTastiera(QStringLiteral("Dodici"));
        PremiNelFocus(Tasto, Modificatori);
        EXPECT_EQ(Rifiuti, 1);
        EXPECT_TRUE(EditorNelFocus(Tabella, Cella(1, 1), QStringLiteral("Dodici")));
        PremiDaSolo(Qt::Key_Control);
        PremiNelFocus(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(Rifiuti, 1);
        const auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->selectedText(), QStringLiteral("Dodici"));
        DigitaDaTastiera(QStringLiteral("12"));
        PremiNelFocus(Tasto, Modificatori);
        EXPECT_EQ(Rifiuti, 1);
        EXPECT_EQ(Prese, QStringList{QStringLiteral("12")});
        EXPECT_EQ(Tabella->item(1, 1)->text(), QStringLiteral("12"));
    }
}

} // namespace
