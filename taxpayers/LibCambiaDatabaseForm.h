#pragma once

// The window "Selezione database": the list of the office's databases, the buttons of TCambioDatabase
// and its status.

#include "taxpayers/LibCambiaDatabase.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TCambiaDatabaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TCambiaDatabaseForm(QWidget* Parent = nullptr);

    TCambioDatabase Cambio;
    QLabel* LabelDatabaseCorrente;
    QGroupBox* GruppoPercorso; // "Percorso dati corrente:" and the data folder in use
    QTreeWidget* cxTreeList1;
    QPushButton* ButtonAdd;
    QPushButton* ButtonDel;
    QPushButton* ButtonApplica;
    QPushButton* ButtonDuplica;
    QCheckBox* CheckBoxAU;
    QLabel* PannelloStato1;
    QLabel* PannelloStato2;

    // Esc and the window's frame close through here: names added and not made are asked about.
    void reject() override;

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    void MostraLista();
    void AggiornaPulsanti();
};
