/*
 * Builds and runs a prompt with a single edit. InputCodiceForm puts the caller's code in the edit,
 * runs the window and copies the text back on acceptance. The base class handles focus and window
 * order, working on FEditIniziale, which the derived constructor sets before the window is shown.
 */
#include "taxpayers/LibCreaCodFisc.h"

#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "platform/Risponditore.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFormCodice::TFormCodice(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {}

void TFormCodice::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    if (FEditIniziale)
        FEditIniziale->setFocus();
    // Once shown, the prompt comes in front of whatever window opened it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Queued, so it runs from the event loop after the show event is finished; with the
            // window as context, Qt drops the call if the window is destroyed first.
            raise();
            activateWindow();
        },
        Qt::QueuedConnection);
}

TInputCodiceForm::TInputCodiceForm(QWidget* Parent) : TFormCodice(Parent) {
    setObjectName(QStringLiteral("InputCodiceForm"));
    setWindowTitle(QStringLiteral("Inserimento nuovo codice"));
    auto* Layout = new QVBoxLayout(this);
    // The window keeps to the size its layout asks for and cannot be resized by hand.
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    NuovaEtichetta(this, Layout, QStringLiteral("LabelCodice"), QStringLiteral("Nuovo codice"));
    EditCodice = new QLineEdit(this);
    EditCodice->setObjectName(QStringLiteral("EditCodice"));
    ImpostaMaiuscole(EditCodice);
    Layout->addWidget(EditCodice);
    auto* Pulsanti = new QHBoxLayout;
    ButtonConferma = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonConferma"), QStringLiteral("Conferma"));
    ButtonConferma->setDefault(true);
    ButtonExit = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonExit"), QStringLiteral("Annulla"));
    Layout->addLayout(Pulsanti);
    FEditIniziale = EditCodice;
    connect(ButtonConferma, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonExit, &QPushButton::clicked, this, &QDialog::reject);
}

bool InputCodiceForm(QString& Codice, const QString& Etichetta, const QString& Caption) {
    Q_UNUSED(Etichetta);
    Q_UNUSED(Caption);
    try {
        TInputCodiceForm Form;
        Form.EditCodice->setText(Codice);
        if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted)
            return false;
        // Codice is written here alone, so a cancel leaves the caller's text untouched. An empty
        // edit that is confirmed gives true with an empty Codice.
        Codice = Form.EditCodice->text();
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("InputCodiceForm"));
        return false;
    }
}
