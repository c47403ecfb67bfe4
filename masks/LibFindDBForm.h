#pragma once

// The text search of the browse grid: finds the next or previous row whose value in one column is
// equal to, contains, starts with or ends with a text, comparing in upper case.

#include <QDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataSet;

enum TCriterioRicerca { crUguale, crContiene, crIniziaPer, crFiniscePer };

// From the current row, one row down (Giu) or up and on until the field's value (as text, in upper
// case) matches the text by the criterion. A found row stays current and the answer is true; when
// the end (or the start) is reached the dataset goes back to the row it stood on and "Ricerca
// terminata" is shown.
bool TrovaSuccessivo(TDataSet* DataSet, const QString& NomeCampo, const QString& Testo, TCriterioRicerca Criterio,
                     bool Giu);

class TFindDBForm : public QDialog {
    Q_OBJECT
public:
    TFindDBForm(TDataSet* DataSet, const QString& FieldName, const QString& FieldLabel, QWidget* Parent = nullptr);

    TDataSet* DataSet;
    QString FieldName;

    QGroupBox* GroupBoxCampo; // "Ricerca testo sul campo: " and the column's label
    QLineEdit* EditFind;
    QRadioButton* Criterio[4]; // "&Uguale", "&Contiene", "&Inizia per", "&Finisce per"
    QRadioButton* Su;
    QRadioButton* Giu;
    QPushButton* ButtonTrova; // "Trova successivo" (also Enter in the text box)
    QPushButton* ButtonAnnulla;

    // "Trova successivo".
    bool Trova();
};

// Opens the search window on the dataset's first row for one column.
void ViewFindDBForm(TDataSet* DataSet, const QString& FieldName, const QString& FieldLabel);
