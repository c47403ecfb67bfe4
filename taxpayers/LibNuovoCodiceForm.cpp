/*
 * Runs a modal prompt seeded with a code and returns the result through TInfoCodiceFiscale. The
 * window keeps one FInfoCodiceFiscale: the calculator fills it whole, and confirming overwrites
 * its code with the text in the edit box. InputNuovoCodice copies it to the caller only after
 * acceptance.
 */
#include "taxpayers/LibNuovoCodiceForm.h"

#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "platform/Risponditore.h"
#include "taxpayers/LibCreaCodFiscForm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TNuovoCodiceForm::TNuovoCodiceForm(const QString& Codice, bool ControllaCodice, QWidget* Parent)
    : TFormCodice(Parent), FCheckCodiceFiscale(ControllaCodice) {
    setObjectName(QStringLiteral("NuovoCodiceForm"));
    setWindowTitle(QStringLiteral("Inserimento nuovo codice fiscale"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    NuovaEtichetta(this, Layout, QStringLiteral("LabelCodiceFiscale"), QStringLiteral("Codice fiscale:"));
    EditCodiceFiscale = new QLineEdit(Codice, this);
    EditCodiceFiscale->setObjectName(QStringLiteral("EditCodiceFiscale"));
    EditCodiceFiscale->setMaxLength(20);
    EditCodiceFiscale->setAlignment(Qt::AlignCenter);
    ImpostaMaiuscole(EditCodiceFiscale);
    Layout->addWidget(EditCodiceFiscale);
    auto* Pulsanti = new QHBoxLayout;
    ButtonCreaCF = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonCreaCF"), QStringLiteral("Crea C.F."));
    ButtonConferma = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonConferma"), QStringLiteral("Conferma"));
    ButtonConferma->setDefault(true);
    ButtonExit = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonExit"), QStringLiteral("Annulla"));
    Layout->addLayout(Pulsanti);
    FEditIniziale = EditCodiceFiscale;
    connect(ButtonCreaCF, &QPushButton::clicked, this, &TNuovoCodiceForm::CreaCF);
    connect(ButtonConferma, &QPushButton::clicked, this, &TNuovoCodiceForm::Conferma);
    connect(ButtonExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TNuovoCodiceForm::CreaCF() {
    // Leaving the calculator without a result keeps the text already typed.
    if (!CreaCodFiscForm(FInfoCodiceFiscale))
        return;
    EditCodiceFiscale->setText(FInfoCodiceFiscale.CodiceFiscale);
    EditCodiceFiscale->setFocus();
}

void TNuovoCodiceForm::Conferma() {
    FInfoCodiceFiscale.CodiceFiscale = EditCodiceFiscale->text();
    // With the check on, a refused code returns before accept(), so the window stays open and the
    // user can correct the text.
    if (FCheckCodiceFiscale && !ControllaCodiceFiscale(FInfoCodiceFiscale.CodiceFiscale, {}, {}, false))
        return;
    accept();
}

bool InputNuovoCodice(TInfoCodiceFiscale& Info, bool ControllaCodice) {
    // Info is emptied before the window opens, so cancelling and an exception both leave it empty;
    // the starting code has to be saved first. An exception is reported here and counts as a
    // cancel.
    const QString codice = Info.CodiceFiscale;
    Info = TInfoCodiceFiscale();
    try {
        TNuovoCodiceForm Form(codice, ControllaCodice);
        if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted)
            return false;
        Info = Form.InfoCodiceFiscale();
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("InputNuovoCodice"));
        return false;
    }
}
