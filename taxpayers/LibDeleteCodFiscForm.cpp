/*
 * Finds where a tax code is used as a key and deletes the rows keyed by it, through a small
 * maintenance window. The base window supplies the layout, the code field, the buttons and the
 * output, and the two actions pass the field's text to the maintenance object.
 */
#include "taxpayers/LibDeleteCodFiscForm.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "platform/Risponditore.h"

#include <QMainWindow>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The base class is built before the members, so Uscita() can already be called when FManutenzione
// takes its result.
TDeleteCodFiscForm::TDeleteCodFiscForm(QWidget* Parent)
    : TFormManutenzione(QStringLiteral("Elimina codice fiscale"), QStringLiteral("DeleteCodFiscForm"), Parent),
      FManutenzione(Uscita()) {
    LabelHeader = new QLabel(this);
    EditCodiceFiscale =
        AggiungiCampoCodice(QStringLiteral("Codice fiscale"), QStringLiteral("Lista codici fiscali"), [this](QLineEdit* e) {
            // The header is rewritten after a successful choice; when the choice returns false it
            // keeps its text.
            if (ScegliDaAnagrafica(e))
                LabelHeader->setText(AggiornaLabelInfoDich(e->text()));
        });
    ButtonCerca = AggiungiPulsante(QStringLiteral("Cerca"), QStringLiteral("Cerca codici fiscali in tutte le tabelle"));
    dxBarLargeButton1 = AggiungiPulsante(QStringLiteral("Pulisci"));
    ButtonElimina = AggiungiPulsante(QStringLiteral("Elimina"), QStringLiteral("Elimina records con key1=codice fiscale"));
    // The cast holds as long as the base window's layout is a QVBoxLayout; index 1 puts the header
    // right after the layout's first item.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, LabelHeader);
    connect(ButtonCerca, &QPushButton::clicked, this, &TDeleteCodFiscForm::Cerca);
    connect(dxBarLargeButton1, &QPushButton::clicked, MemoResult, &QPlainTextEdit::clear);
    connect(ButtonElimina, &QPushButton::clicked, this, &TDeleteCodFiscForm::Elimina);
}

void TDeleteCodFiscForm::Cerca() {
    FManutenzione.Cerca(EditCodiceFiscale->text());
}

void TDeleteCodFiscForm::Elimina() {
    FManutenzione.Elimina(EditCodiceFiscale->text());
}

void DeleteCodFiscForm() {
    try {
        TDeleteCodFiscForm Form(GetMainForm());
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DeleteCodFiscForm"));
    }
}
