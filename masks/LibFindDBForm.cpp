/*
 * Looks for a text in one column of a dataset, starting at the current row and moving up or down,
 * with a small dialog in front of the search. ViewFindDBForm goes to the first row and runs the
 * dialog; its button calls Trova, which turns the radio buttons into a criterion and a direction
 * for TrovaSuccessivo. The dataset's current row is the only search position, so each press goes
 * on from the last hit.
 */
#include "masks/LibFindDBForm.h"

#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Compares exactly as given, so the caller must bring both strings to the same case first. An
// empty Testo equals only an empty value under crUguale, but under the other criteria it matches
// any non-empty value.
bool Corrisponde(const QString& Valore, const QString& Testo, TCriterioRicerca Criterio) {
    switch (Criterio) {
    case crUguale:
        return Valore == Testo;
    case crContiene:
        return Valore.contains(Testo);
    case crIniziaPer:
        return Valore.startsWith(Testo);
    case crFiniscePer:
        return Valore.endsWith(Testo);
    }
    return false;
}

} // namespace

bool TrovaSuccessivo(TDataSet* DataSet, const QString& NomeCampo, const QString& Testo, TCriterioRicerca Criterio,
                     bool Giu) {
    if (!DataSet || !DataSet->Active())
        return false;
    const TCampo* campo = DataSet->FindField(NomeCampo);
    if (!campo)
        return false;
    // Taken before the first move, because the loop below changes the dataset's current row and a
    // failed search has to come back here.
    const int partenza = DataSet->Segnalibro();
    const QString cercato = Testo.toUpper();
    for (;;) {
        // The move comes before the comparison, so the starting row is not tested; otherwise a
        // second press would stop on the same hit again.
        if (Giu) {
            DataSet->Next();
            if (DataSet->Eof())
                break;
        } else {
            DataSet->Prior();
            if (DataSet->Bof())
                break;
        }
        // The field is looked up once, but its value is read after every move and so belongs to
        // the row just reached.
        if (Corrisponde(campo->AsString().toUpper(), cercato, Criterio))
            return true;
    }
    DataSet->VaiASegnalibro(partenza);
    ViewMessaggioStr(QStringLiteral("Ricerca terminata"));
    return false;
}

TFindDBForm::TFindDBForm(TDataSet* ADataSet, const QString& AFieldName, const QString& FieldLabel, QWidget* Parent)
    : QDialog(Parent), DataSet(ADataSet), FieldName(AFieldName) {
    setObjectName(QStringLiteral("FindDBForm"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    auto* layout = new QVBoxLayout(this);
    GroupBoxCampo = new QGroupBox(QStringLiteral("Ricerca testo sul campo: ") + FieldLabel, this);
    auto* campo = new QVBoxLayout(GroupBoxCampo);
    EditFind = new QLineEdit(GroupBoxCampo);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    campo->addWidget(EditFind);
    layout->addWidget(GroupBoxCampo);

    auto* opzioni = new QHBoxLayout;
    auto* criterio = new QGroupBox(QStringLiteral("Criterio di ricerca"), this);
    auto* criteri = new QVBoxLayout(criterio);
    // The order must follow TCriterioRicerca, since Trova casts the button's index back to it:
    // index 2, "&Inizia per", becomes crIniziaPer.
    const char* const nomi[4] = {"&Uguale", "&Contiene", "&Inizia per", "&Finisce per"};
    for (int i = 0; i < 4; ++i) {
        Criterio[i] = new QRadioButton(QString::fromUtf8(nomi[i]), criterio);
        criteri->addWidget(Criterio[i]);
    }
    Criterio[crContiene]->setChecked(true);
    // A group box of its own keeps the two choices apart: radio buttons exclude one another within
    // the same parent.
    auto* direzione = new QGroupBox(QStringLiteral("Direzione"), this);
    auto* direzioni = new QVBoxLayout(direzione);
    Su = new QRadioButton(QStringLiteral("&Su"), direzione);
    Giu = new QRadioButton(QStringLiteral("&Giù"), direzione);
    Giu->setChecked(true);
    direzioni->addWidget(Su);
    direzioni->addWidget(Giu);
    opzioni->addWidget(criterio);
    opzioni->addWidget(direzione);
    layout->addLayout(opzioni);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    ButtonTrova = new QPushButton(QStringLiteral("Trova successivo"), this);
    ButtonTrova->setDefault(true);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    pulsanti->addWidget(ButtonTrova);
    pulsanti->addWidget(ButtonAnnulla);
    layout->addLayout(pulsanti);
    connect(ButtonTrova, &QPushButton::clicked, this, &TFindDBForm::Trova);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    EditFind->setFocus();
}

// The dialog stays open after a hit or a miss, ready for the next press.
bool TFindDBForm::Trova() {
    TCriterioRicerca criterio = crUguale;
    for (int i = 0; i < 4; ++i)
        if (Criterio[i]->isChecked())
            criterio = TCriterioRicerca(i);
    return TrovaSuccessivo(DataSet, FieldName, EditFind->text(), criterio, Giu->isChecked());
}

void ViewFindDBForm(TDataSet* DataSet, const QString& FieldName, const QString& FieldLabel) {
    if (!DataSet || !DataSet->Active())
        return;
    // An exception from the dataset or the dialog is reported here and does not reach the caller.
    try {
        DataSet->First();
        TFindDBForm form(DataSet, FieldName, FieldLabel);
        Risponditore().EseguiFinestra(form);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ViewFindDBForm"));
    }
}
