#pragma once

// How a grid is exported: all rows or only the selected ones, with its groups expanded or not.

#include <QDialog>

class QPushButton;
class QRadioButton;

class TGridExportForm : public QDialog {
    Q_OBJECT
public:
    explicit TGridExportForm(QWidget* Parent = nullptr);

    QRadioButton* Tutto; // "Esporta": "Tutto" / "Solo quello selezionato"
    QRadioButton* SoloSelezionato;
    QRadioButton* Si; // "Espandi tutto": "Si" / "No"
    QRadioButton* No;
    QPushButton* ButtonContinua;
    QPushButton* ButtonAnnulla;
};

// Both options true on entry; on "Continua" they take the window's choice and the answer is true,
// on cancel they stay true and the answer is false.
bool GetOpzioniEsportaGriglia(bool& EspandiTutto, bool& EsportaTutto);
