// Which keys leave a typed list's cell, with the keys sent as a keyboard sends them: only those the
// list moves on take the cell (and stop at a refusal); a modifier pressed on its own, a dead key or
// a compose sequence is typing, never the end of the cell.

#include "framework/LibDigitazioneRighe.h"
#include "tests/support/Tastiera.h"
#include "tests/support/TestSupport.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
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

// Each kind of view a window types its rows into: a tree widget (the itemised lists), a tree view
// over a model (the register), a table widget (the mortgage list), a table view over a model (the
// maintenance grid).
struct TTipoVista {
    const char* Nome;
    std::function<QAbstractItemView*(QWidget* Parent)> Crea;
};

const TTipoVista TipiVista[] = {
    {"QTreeWidget",
     [](QWidget* p) {
         auto* v = new QTreeWidget(p);
         v->setColumnCount(3);
         v->setHeaderLabels({QStringLiteral("Elementi"), QStringLiteral("Codice"), QStringLiteral("Importo")});
         for (int r = 0; r < 3; ++r) {
             auto* i = new QTreeWidgetItem(v);
             i->setFlags(i->flags() | Qt::ItemIsEditable);
         }
         return v;
     }},
    {"QTreeView", [](QWidget* p) { return new QTreeView(p); }},
    {"QTableWidget",
     [](QWidget* p) {
         auto* v = new QTableWidget(3, 3, p);
         v->setHorizontalHeaderLabels({QStringLiteral("Elementi"), QStringLiteral("Codice"), QStringLiteral("Importo")});
         for (int r = 0; r < 3; ++r)
             for (int c = 0; c < 3; ++c)
                 v->setItem(r, c, new QTableWidgetItem);
         return v;
     }},
    {"QTableView", [](QWidget* p) { return new QTableView(p); }},
};

// Three rows of a description (at most 5 characters, as the list's header says), a code that is
// not typed (or not shown) and an amount, in each kind of view.
class TestDigitazioneViste : public testing::TestWithParam<TTipoVista> {
protected:
    void SetUp() override {
        RisponditoreTest().Azzera();
        Vista = GetParam().Crea(&Finestra);
        if (!Vista->model() || Vista->model()->rowCount() == 0) {
            auto* m = new QStandardItemModel(3, 3, Vista);
            m->setHorizontalHeaderLabels({QStringLiteral("Elementi"), QStringLiteral("Codice"), QStringLiteral("Importo")});
            Vista->setModel(m);
        }
        QAbstractItemModel* m = Vista->model();
        m->setHeaderData(0, Qt::Horizontal, 5, RuoloLunghezzaMassima);
        for (int r = 0; r < 3; ++r)
            m->setData(m->index(r, 1), QStringLiteral("K%1").arg(r + 1));
        // The code is shown, never typed.
        if (auto* t = qobject_cast<QTableWidget*>(Vista))
            for (int r = 0; r < 3; ++r)
                t->item(r, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        else if (auto* w = qobject_cast<QTreeWidget*>(Vista))
            w->setColumnHidden(1, true); // its items are editable or not as a whole: the code is not shown
        else if (auto* sm = qobject_cast<QStandardItemModel*>(m))
            for (int r = 0; r < 3; ++r)
                sm->item(r, 1)->setEditable(false);
        Vista->setEditTriggers(QAbstractItemView::AllEditTriggers);
        (new QVBoxLayout(&Finestra))->addWidget(Vista);
        Digitazione = new TDigitazioneRighe(
            Vista,
            [this](int Riga, int Colonna, const QString& Testo) {
                Prese << QStringLiteral("%1,%2:").arg(Riga).arg(Colonna) + Testo;
                return Vista->model()->setData(Vista->model()->index(Riga, Colonna), Testo);
            },
            {});
        Finestra.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Finestra));
    }

    // Typing starts in Cella; what the list took before (the empty cell the view opened when it
    // was shown) is not the test's.
    void Inizia(int Riga, int Colonna) {
        Digitazione->VaiACella(Cella(Riga, Colonna));
        Prese.clear();
    }
    QModelIndex Cella(int Riga, int Colonna) const { return Vista->model()->index(Riga, Colonna); }
    QString Testo(int Riga, int Colonna) const { return Cella(Riga, Colonna).data().toString(); }

    QDialog Finestra;
    QAbstractItemView* Vista = nullptr;
    TDigitazioneRighe* Digitazione = nullptr;
    QStringList Prese;
};

// Shift+Tab goes one editable cell back along the row, and from a row's first cell to the last
// editable one of the row before, whatever the view; Tab goes the other way. What is typed after
// each goes into the cell the key went to, never into another row.
TEST_P(TestDigitazioneViste, MaiuscTabTornaAllaCellaPrecedente) {
    Inizia(1, 2);
    DigitaDaTastiera(QStringLiteral("7"));
    PremiConMaiuscolo(Qt::Key_Backtab);
    EXPECT_TRUE(EditorNelFocus(Vista, Cella(1, 0), QString()));
    DigitaDaTastiera(QStringLiteral("Bis"));
    PremiConMaiuscolo(Qt::Key_Backtab);
    EXPECT_TRUE(EditorNelFocus(Vista, Cella(0, 2), QString()));
    DigitaDaTastiera(QStringLiteral("9"));
    PremiNelFocus(Qt::Key_Tab);
    EXPECT_TRUE(EditorNelFocus(Vista, Cella(1, 0), QStringLiteral("Bis")));
    PremiNelFocus(Qt::Key_Tab);
    EXPECT_TRUE(EditorNelFocus(Vista, Cella(1, 2), QStringLiteral("7")));
    EXPECT_EQ(Prese, (QStringList{QStringLiteral("1,2:7"), QStringLiteral("1,0:Bis"), QStringLiteral("0,2:9"),
                                  QStringLiteral("1,0:Bis")}));
    EXPECT_EQ(Testo(0, 0), QString());
    EXPECT_EQ(Testo(0, 2), QStringLiteral("9"));
    EXPECT_EQ(Testo(2, 0), QString());
}

// A text longer than its column holds is refused as the cell is left, naming row, column, text and
// limit; the editor keeps it with the focus, the list gets nothing, and the text mended is taken.
TEST_P(TestDigitazioneViste, UnTestoPiuLungoDellaColonnaERifiutato) {
    Inizia(2, 0);
    DigitaDaTastiera(QStringLiteral("Città"));
    DigitaDaTastiera(QStringLiteral("È"));
    PremiNelFocus(Qt::Key_Tab);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              QStringLiteral("Riga 3, colonna \"Elementi\": \"CittàÈ\" ha 6 caratteri, il massimo è 5.\r\n"
                             "La riga resta com'era."));
    EXPECT_TRUE(EditorNelFocus(Vista, Cella(2, 0), QStringLiteral("CittàÈ")));
    EXPECT_TRUE(Prese.isEmpty()) << Prese.join(u'|').toStdString();
    PremiNelFocus(Qt::Key_End);
    PremiNelFocus(Qt::Key_Backspace);
    PremiNelFocus(Qt::Key_Tab);
    EXPECT_EQ(Prese, QStringList{QStringLiteral("2,0:Città")});
    EXPECT_EQ(Testo(2, 0), QStringLiteral("Città"));
    // Without a limit, the amount's column takes any length.
    Digitazione->VaiACella(Cella(0, 2));
    DigitaDaTastiera(QStringLiteral("1234567890"));
    PremiNelFocus(Qt::Key_Tab);
    EXPECT_EQ(Testo(0, 2), QStringLiteral("1234567890"));
    EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Viste, TestDigitazioneViste, testing::ValuesIn(TipiVista),
                         [](const testing::TestParamInfo<TTipoVista>& Info) { return std::string(Info.param.Nome); });

} // namespace
