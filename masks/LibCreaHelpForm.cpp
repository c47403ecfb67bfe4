/*
 * Runs a small modal dialog over two strings of the caller. ApriCreaHelpForm loads them into the
 * fields, hands the dialog to Risponditore and assigns the strings only after an accepted result,
 * so a cancelled edit leaves both untouched.
 */
#include "masks/LibCreaHelpForm.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCreaHelpForm::TCreaHelpForm(QWidget* Parent)
    : QDialog(Parent), EditHelpCaption(new QLineEdit(this)), EditHelpText(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("CreaHelpForm"));
    setWindowTitle(QStringLiteral("Crea help campo"));
    auto* azioni = new QGroupBox(QStringLiteral("Azioni"), this);
    ButtonSalva = new QPushButton(QStringLiteral("Salva"), azioni);
    ButtonEsci = new QPushButton(QStringLiteral("Esci"), azioni);
    auto* pulsanti = new QHBoxLayout(azioni);
    pulsanti->addWidget(ButtonSalva);
    pulsanti->addWidget(ButtonEsci);
    pulsanti->addStretch();
    // Made without a parent, because addLayout below hands it to the outer layout. The stretch of
    // 1 gives the fields the spare height.
    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Titolo:"), EditHelpCaption);
    campi->addRow(QStringLiteral("Testo:"), EditHelpText);
    auto* l = new QVBoxLayout(this);
    l->addWidget(azioni);
    l->addLayout(campi, 1);
    // accept and reject close the dialog with the result that ApriCreaHelpForm compares with
    // QDialog::Accepted.
    connect(ButtonSalva, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonEsci, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 360);
}

bool ApriCreaHelpForm(QString& Caption, QString& Testo) {
    try {
        TCreaHelpForm finestra;
        finestra.EditHelpCaption->setText(Caption);
        // The replacement runs on a copy, since QString::replace changes the string in place and
        // Testo must survive a cancel. The way back turns each "\n" of the editor into CRLF.
        finestra.EditHelpText->setPlainText(QString(Testo).replace(QLatin1String(CRLF), QStringLiteral("\n")));
        if (Risponditore().EseguiFinestra(finestra) != QDialog::Accepted)
            return false;
        Caption = finestra.EditHelpCaption->text();
        Testo = finestra.EditHelpText->toPlainText().replace(u'\n', QLatin1String(CRLF));
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ApriCreaHelpForm"));
        return false;
    }
}
