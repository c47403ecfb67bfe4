#pragma once

// The window "Controllo elementi": the taxpayers and the sections of repeated rows, each ticked
// to be renumbered.

#include "taxpayers/LibManutenzioneElementi.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;

class TCtrlElemForm : public QDialog {
    Q_OBJECT
public:
    explicit TCtrlElemForm(QWidget* Parent = nullptr);

    QTreeWidget* TreeListDich;
    QTreeWidget* TreeListElem;
    QLabel* LabelDich;
    QLabel* LabelElem;
    QPushButton* ButtonElabora;
    QPushButton* ButtonSelTuttiDich;
    QPushButton* ButtonDeselTuttiDich;
    QPushButton* ButtonSelTuttiElem;
    QPushButton* ButtonDeselTuttiElem;
    QStatusBar* StatusBar;
    QLabel* Pannello1;
    QLabel* Pannello2;
    QProgressBar* cxProgressBar1;
    bool InterrompiOperazione = false;

    // Fills both lists, unticked (run once the window is visible).
    void BuildListView();
    // "Elabora", or while a run goes the question that may stop it.
    void Elabora();

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    void MostraPannelli(bool Visibili);
    TControlloElementi FControllo;
    bool FInCorso = false;
    bool FCostruita = false;
};
