#pragma once

// The tax-code calculator ("Crea codice fiscale"): the code is built from surname, name, sex,
// birth date and birth municipality while the user types, and "Salva" takes it once it is valid.
// The main window's taxpayer box, the code prompt of new registry cards, the masks and the rename
// and clone windows open it.

#include "framework/LibCodiceFiscale.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataSet;

class TCreaCodFiscForm : public QDialog {
    Q_OBJECT
public:
    // Comuni: the municipality list (key1, prov, cap, comune), read while the window is built.
    explicit TCreaCodFiscForm(TDataSet* Comuni, QWidget* Parent = nullptr);

    QLineEdit* EditCognome; // upper case
    QLineEdit* EditNome;    // upper case
    QRadioButton* RadioButtonM;
    QRadioButton* RadioButtonF;
    QLineEdit* EditDataNascita; // only "/" and digits can be typed
    // The municipalities by name, with their cadastral code, province and CAP beside.
    QComboBox* EditComuneNascita;
    QLineEdit* EditCodCat;
    QLineEdit* EditProv;
    QLineEdit* EditCap;
    QLineEdit* EditCodFiscResult;
    QPushButton* ButtonSalva;
    QPushButton* ButtonChiudi;

    // Builds the code from the data as they are (the parts that can be built) into the result,
    // and enables "Salva" when the result passes the silent check.
    void ElaboraCodiceFiscale();
    // "Salva": closes with OK on a whole, valid code; otherwise says why.
    void Salva();
    // The birth date in the form dd/mm/yyyy, however it was typed.
    QString DataNascita() const;
    // Closing in any way other than OK leaves no code.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* Evento) override;

private:
    // The municipality chosen: its cadastral code, province and CAP into their edits.
    void AggiornaComune();
};

// The calculator; true when the user saved a valid code, Info then holding every field of it.
// False without a window when the municipality list cannot be read. Info is emptied first.
bool CreaCodFiscForm(TInfoCodiceFiscale& Info);
// The code built in the calculator; empty when it was closed without saving.
QString CreaCodFiscDaForm();
