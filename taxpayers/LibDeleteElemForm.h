#pragma once

// The window "Cancella elementi": the sections holding elements of one taxpayer, the elements of
// the focused one, and the deletion of the ticked elements.

#include "taxpayers/LibManutenzioneElementi.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;

class TDeleteElemForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeleteElemForm(QWidget* Parent = nullptr);
    // The window's result after a stopped deletion (it closes then).
    static constexpr int RisultatoInterrotta = 3;

    QLineEdit* EditCF;
    QPushButton* ButtonElenco;
    QTreeWidget* cxTreeListQuadri;
    QTreeWidget* cxTreeListElem;
    QPushButton* ButtonSelTutti;
    QPushButton* ButtonDeselTutti;
    QPushButton* ButtonElimina;
    QStatusBar* StatusBar;
    QLabel* Pannello1;
    QProgressBar* cxProgressBar1;
    QString CurrNomeTabella;
    bool InterrompiOperazione = false;

    void BuildListQuadri();
    void BuildListElem();
    // "Elenco": the taxpayers of the selection table; a chosen one's sections listed.
    void Elenco();
    // "Elimina", or while a run goes the question that may stop it.
    void Elimina();

private:
    void AggiornaSelezione();
    QList<int> Spuntati() const;
    TCancellaElementi FCancella;
    bool FInCorso = false;
};
