/*
 * Passes captions and the member function TManutenzioneCodFisc::Rinomina to the shared two-code
 * window, which gets no other code here. RenameDichForm runs it over the main window and reports
 * an exception instead of passing it on.
 */
#include "taxpayers/LibRenameDichForm.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "platform/Risponditore.h"

#include <QMainWindow>

TRenameDichForm::TRenameDichForm(QWidget* Parent)
    : TFormDueCodici({QStringLiteral("Sostituzione dichiarante"), QStringLiteral("RenameDichForm"),
                      QStringLiteral("Vecchio codice fiscale:"), QStringLiteral("Nuovo codice fiscale:"),
                      QStringLiteral("Crea nuovo codice fiscale"), QStringLiteral("Rinomina")},
                     &TManutenzioneCodFisc::Rinomina, Parent) {}

void RenameDichForm() {
    try {
        TRenameDichForm Form(GetMainForm());
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RenameDichForm"));
    }
}
