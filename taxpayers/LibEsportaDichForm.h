#pragma once

// The window "Esportazione dichiaranti": the taxpayers with a registry card, each ticked to be
// exported, the export folder and the button that runs (or stops) the export.

#include "taxpayers/LibEsportaDich.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;

class TEsportaDichForm : public QDialog {
    Q_OBJECT
public:
    explicit TEsportaDichForm(QWidget* Parent = nullptr);

    QTreeWidget* cxTreeList1;
    QLabel* LabelHeaderSelezione;
    QLabel* LabelPercorso;
    QPushButton* ButtonSelTutti;
    QPushButton* ButtonDeselTutti;
    QPushButton* ButtonSelPath;
    QPushButton* ButtonEsporta;
    QStatusBar* StatusBar;
    QLabel* Pannello1;
    QLabel* Pannello2;
    QLabel* Pannello3;
    QProgressBar* cxProgressBar1;
    bool InterrompiOperazione = false;

    // Fills the list, unticked (run once the window is visible).
    void LoadDichiaranti();
    // "Esporta", or while an export runs the question that may stop it.
    void ButtonEsportaClick();

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    void AggiornaSelezionati();
    void MostraPannelli(bool Visibili);
    TEsportazioneDichiaranti FEsportazione;
    bool FInCorso = false;
    bool FCaricata = false;
};
