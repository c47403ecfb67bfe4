/*
 * Sets up the two-code window of TFormDueCodici for duplication: the base class receives the texts
 * and the maintenance method to run, and CloneDichForm shows the window over the main one.
 */
#include "taxpayers/LibCloneDichForm.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "platform/Risponditore.h"

#include <QMainWindow>

#include <QLabel>
#include <QVBoxLayout>

TCloneDichForm::TCloneDichForm(QWidget* Parent)
    : TFormDueCodici({QStringLiteral("Duplica dichiarante"), QStringLiteral("CloneDichForm"),
                      QStringLiteral("Codice fiscale origine:"), QStringLiteral("Codice fiscale destinazione:"),
                      QStringLiteral("Crea nuovo codice fiscale"), QStringLiteral("Duplica")},
                     &TManutenzioneCodFisc::Duplica, Parent) {
    // The cast relies on the base class having laid itself out with a QVBoxLayout; index 0 puts
    // the heading above its rows.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, new QLabel(QStringLiteral(" Selezione"), this));
}

void CloneDichForm() {
    try {
        TCloneDichForm Form(GetMainForm());
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CloneDichForm"));
    }
}
