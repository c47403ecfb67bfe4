/*
 * Asks the user how a grid is to be exported, through a dialog with two pairs of radio buttons,
 * and hands the answers back as two booleans. The constructor builds the pairs with Gruppo and
 * ties the two push buttons to accept and reject. GetOpzioniEsportaGriglia runs the dialog through
 * Risponditore and reads the radio buttons only after an acceptance, while the dialog is still
 * alive on its stack.
 */
#include "masks/LibGridExportForm.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both buttons are children of the new box, so Qt keeps them exclusive between themselves and
// independent of the other box's pair.
QGroupBox* Gruppo(QWidget* Parent, const QString& Caption, QRadioButton*& Primo, const QString& CaptionPrimo,
                  QRadioButton*& Secondo, const QString& CaptionSecondo) {
    auto* g = new QGroupBox(Caption, Parent);
    auto* l = new QVBoxLayout(g);
    Primo = new QRadioButton(CaptionPrimo, g);
    Secondo = new QRadioButton(CaptionSecondo, g);
    Primo->setChecked(true);
    l->addWidget(Primo);
    l->addWidget(Secondo);
    return g;
}

} // namespace

TGridExportForm::TGridExportForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("GridExportForm"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    auto* layout = new QVBoxLayout(this);
    auto* gruppi = new QHBoxLayout;
    gruppi->addWidget(Gruppo(this, QStringLiteral("Esporta"), Tutto, QStringLiteral("Tutto"), SoloSelezionato,
                             QStringLiteral("Solo quello selezionato")));
    gruppi->addWidget(Gruppo(this, QStringLiteral("Espandi tutto"), Si, QStringLiteral("Si"), No, QStringLiteral("No")));
    layout->addLayout(gruppi);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    ButtonContinua = new QPushButton(QStringLiteral("Continua"), this);
    ButtonContinua->setDefault(true);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    pulsanti->addWidget(ButtonContinua);
    pulsanti->addWidget(ButtonAnnulla);
    layout->addLayout(pulsanti);
    connect(ButtonContinua, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

bool GetOpzioniEsportaGriglia(bool& EspandiTutto, bool& EsportaTutto) {
    // Set ahead of the try block, so that an exception while the window is built or run also
    // leaves both true.
    EspandiTutto = true;
    EsportaTutto = true;
    try {
        TGridExportForm form;
        if (Risponditore().EseguiFinestra(form) != QDialog::Accepted)
            return false;
        // One button of each pair is enough to read: the first starts checked and the pair is
        // exclusive.
        EspandiTutto = form.Si->isChecked();
        EsportaTutto = form.Tutto->isChecked();
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetOpzioniEsportaGriglia"));
        return false;
    }
}
