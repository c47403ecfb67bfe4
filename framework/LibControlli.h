#pragma once

// Small builders shared by the framework's windows. Every control gets an object name: the tests
// find the controls by it, as the windows' callers do.

#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <utility>

class QAbstractItemView;

// A label added to the layout.
inline QLabel* NuovaEtichetta(QWidget* Padre, QLayout* Layout, const QString& Nome,
                              const QString& Testo = {}) {
    auto* Etichetta = new QLabel(Testo, Padre);
    Etichetta->setObjectName(Nome);
    Layout->addWidget(Etichetta);
    return Etichetta;
}

// A push button added to the layout; Enter never presses it unasked.
inline QPushButton* NuovoPulsante(QWidget* Padre, QLayout* Layout, const QString& Nome,
                                  const QString& Testo) {
    auto* Pulsante = new QPushButton(Testo, Padre);
    Pulsante->setObjectName(Nome);
    Pulsante->setAutoDefault(false);
    Layout->addWidget(Pulsante);
    return Pulsante;
}

// A control of kind T named Nome; the other arguments go to its constructor, before the parent.
template <typename T, typename... TArgomenti>
T* NuovoControllo(QWidget* Padre, const QString& Nome, TArgomenti&&... Argomenti) {
    auto* Controllo = new T(std::forward<TArgomenti>(Argomenti)..., Padre);
    Controllo->setObjectName(Nome);
    return Controllo;
}

inline void ImpostaGrassetto(QWidget* Controllo) {
    QFont Font = Controllo->font();
    Font.setBold(true);
    Controllo->setFont(Font);
}

// The edit takes its text in upper case whatever is typed, the cursor staying where it was.
inline void ImpostaMaiuscole(QLineEdit* Edit) {
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit](const QString& Testo) {
        const int Posizione = Edit->cursorPosition();
        Edit->setText(Testo.toUpper());
        Edit->setCursorPosition(Posizione);
    });
}

// The edit as wide as a tax code of Caratteri characters in the widest capitals of its font needs,
// frame and margins included, so that a code typed or shown in it reads whole.
void LarghezzaPerCodice(QLineEdit* Edit, int Caratteri = 16);

// Each visible column of a grid or list at least as wide as its title and the texts of the rows
// in sight, so that neither is cut; a column already wider keeps its width.
void AllargaColonneAlContenuto(QAbstractItemView* Vista);
