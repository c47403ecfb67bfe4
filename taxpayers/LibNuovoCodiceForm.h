#pragma once

// The prompt for the code of a new taxpayer ("Inserimento nuovo codice fiscale"), which the mask
// engine opens for a new central-registry card: the code typed, or built in the calculator, and
// checked when asked.

#include "framework/LibCodiceFiscale.h"
#include "taxpayers/LibCreaCodFisc.h"

class TNuovoCodiceForm : public TFormCodice {
    Q_OBJECT
public:
    TNuovoCodiceForm(const QString& Codice, bool ControllaCodice, QWidget* Parent = nullptr);
    QLineEdit* EditCodiceFiscale; // upper case, at most 20 characters
    QPushButton* ButtonConferma;  // "Conferma", the default button
    QPushButton* ButtonExit;      // "Annulla"
    QPushButton* ButtonCreaCF;    // "Crea C.F.": the calculator

    // The data of the code confirmed, or built in the calculator.
    const TInfoCodiceFiscale& InfoCodiceFiscale() const { return FInfoCodiceFiscale; }

private:
    void CreaCF();
    // Takes the code typed; with the check on, only a valid one closes the window.
    void Conferma();

    TInfoCodiceFiscale FInfoCodiceFiscale;
    bool FCheckCodiceFiscale;
};

// The prompt on Info.CodiceFiscale, with empty personal data. True when confirmed, Info then
// holding the window's data; false with Info emptied.
bool InputNuovoCodice(TInfoCodiceFiscale& Info, bool ControllaCodice);
