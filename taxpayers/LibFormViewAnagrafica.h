#pragma once

// The read-only registry card ("Scheda anagrafica") of a code: general data, then the two
// addresses that apply to the card, a person's residence and place of business or a company's
// registered office and tax domicile. "Modifica" hands the card to the registry mask once the
// viewer has closed; a missing card is offered to be created in that mask.

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormViewAnagrafica : public QDialog {
    Q_OBJECT
public:
    explicit TFormViewAnagrafica(QWidget* Parent = nullptr);

    // Fills the edits with the card of CurrCodFisc and shows the groups that apply to it. False
    // when there is no card (after offering to create it) or it could not be read.
    bool LoadDati();

    QLabel* LabelInfoGen;
    QGroupBox* GroupBoxInfoGen;
    QLabel* LabelResidenza;
    QGroupBox* GroupBoxResidenza;
    QLabel* LabelAttivita;
    QGroupBox* GroupBoxAttivita;
    QLabel* LabelLegale;
    QGroupBox* GroupBoxLegale;
    QLabel* LabelFiscale;
    QGroupBox* GroupBoxFiscale;

    QLineEdit* EditCodFisc;
    QLineEdit* EditPartIva;
    QLineEdit* EditCognDenom;
    QLineEdit* EditNome;
    QLineEdit* EditDataNasc;
    QLineEdit* EditLuogoNasc;
    QLineEdit* EditProvNasc;
    QLineEdit* EditSesso;
    QLineEdit* EditTelefono;
    QLineEdit* EditFax;
    QLineEdit* EditEMail;
    QLineEdit* EditCodComune;
    QLineEdit* EditCap;
    QLineEdit* EditComune;
    QLineEdit* EditProv;
    QLineEdit* EditIndirizzo;
    QLineEdit* EditCapAtt;
    QLineEdit* EditComuneAtt;
    QLineEdit* EditProvAtt;
    QLineEdit* EditIndAtt;
    QLineEdit* EditCapLeg;
    QLineEdit* EditComuneLeg;
    QLineEdit* EditProvLeg;
    QLineEdit* EditIndLeg;
    QLineEdit* EditCapFisc;
    QLineEdit* EditComuneFisc;
    QLineEdit* EditProvFisc;
    QLineEdit* EditIndFisc;

    QPushButton* ButtonModifica;
    QPushButton* ButtonEsci;

    // The code whose card is shown.
    QString CurrCodFisc;

private:
    void Modifica();
};

// Shows the card of CodFisc, with "Modifica" when ShowModifica. A code that is no valid tax code or
// VAT number is shown only when the user wants to go on; an empty code shows nothing.
void ViewAUFormByCF(const QString& CodFisc, bool ShowModifica);
