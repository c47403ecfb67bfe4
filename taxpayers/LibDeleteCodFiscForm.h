#pragma once

// The window "Elimina codice fiscale": where a code is a key ("Cerca"), and every row keyed by it
// deleted ("Elimina").

#include "taxpayers/LibFormManutenzione.h"

class TDeleteCodFiscForm : public TFormManutenzione {
    Q_OBJECT
public:
    explicit TDeleteCodFiscForm(QWidget* Parent = nullptr);

    QLineEdit* EditCodiceFiscale;
    QLabel* LabelHeader;
    QPushButton* ButtonCerca;
    QPushButton* dxBarLargeButton1; // "Pulisci"
    QPushButton* ButtonElimina;

    void Cerca();
    void Elimina();

private:
    TManutenzioneCodFisc FManutenzione;
};

void DeleteCodFiscForm();
