/*
 * Shows a small dialog that counts the days between two typed dates and hands the count to its
 * caller. CalcolaGiorni opens it and afterwards looks at the stored count, not at how the window
 * was closed. Calcola sets that count from the two edits, each checked by LeggiData, and Annulla
 * empties it. "&Riporta" only closes, so "&Calcola" has to come first.
 */
#include "taxpayers/Adcalcolagiorni.h"

#include "framework/LibControlli.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormCalcologiorni::TFormCalcologiorni(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormCalcologiorni"));
    setWindowTitle(PrgConf.AppInfo.Titolo);

    auto* Layout = new QVBoxLayout(this);
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    ImpostaGrassetto(NuovaEtichetta(this, Layout, QStringLiteral("LabelIntestazione"),
                                    QStringLiteral("Calcolo giorni")));

    auto* Date = new QFormLayout;
    const auto NuovaData = [&](const QString& Nome, const QString& Etichetta) {
        auto* Edit = new QLineEdit(this);
        Edit->setObjectName(Nome);
        Edit->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
        Edit->setMaxLength(10);
        Date->addRow(Etichetta, Edit);
        return Edit;
    };
    Editinizio = NuovaData(QStringLiteral("Editinizio"), QStringLiteral("Dalla data:"));
    Editfine = NuovaData(QStringLiteral("Editfine"), QStringLiteral("Alla data:"));
    Layout->addLayout(Date);
    Label6 = NuovaEtichetta(this, Layout, QStringLiteral("Label6"), QStringLiteral("Giorni calcolati:"));
    NuovaEtichetta(this, Layout, QStringLiteral("Label1"), QStringLiteral("Ver. 4.11.2"));

    auto* Pulsanti = new QHBoxLayout;
    ButtonCalcola = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonCalcola"), QStringLiteral("&Calcola"));
    Button1 = NuovoPulsante(this, Pulsanti, QStringLiteral("Button1"), QStringLiteral("&Riporta"));
    ButtonAnnulla = NuovoPulsante(this, Pulsanti, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    Layout->addLayout(Pulsanti);

    connect(ButtonCalcola, &QPushButton::clicked, this, &TFormCalcologiorni::Calcola);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &TFormCalcologiorni::Annulla);
}

QString TFormCalcologiorni::LeggiData(QLineEdit* Edit, const QString& Nome) {
    const QString testo = Edit->text().trimmed();
    if (testo.isEmpty()) {
        ViewMessaggio({QStringLiteral("Manca la data \"") + Nome + u'"'}, {}, mtError);
        return {};
    }
    // The check is made on the normalised text, while the message quotes what the user typed.
    const QString data = NormalizzaData(testo);
    if (!IsValidDateStr(data)) {
        ViewMessaggio({QStringLiteral("Data non valida: ") + testo}, {}, mtError);
        Edit->setFocus();
        return {};
    }
    Edit->setText(data);
    return data;
}

void TFormCalcologiorni::Calcola() {
    // Both edits are read before either result is tested, so two bad dates give two messages at
    // one press. The return below leaves the previous count and label as they were.
    const QString inizio = LeggiData(Editinizio, QStringLiteral("inizio"));
    const QString fine = LeggiData(Editfine, QStringLiteral("finale"));
    if (inizio.isEmpty() || fine.isEmpty())
        return;
    // A plain difference: from the 1st to the 31st of a month gives 30, and equal dates give 0.
    FGiorni = std::max(DataToGiorni(fine) - DataToGiorni(inizio), 0);
    Label6->setText(QStringLiteral("Giorni calcolati: ") + QString::number(*FGiorni));
}

void TFormCalcologiorni::Annulla() {
    FGiorni.reset();
    reject();
}

int CalcolaGiorni(int Default) {
    TFormCalcologiorni Form;
    Risponditore().EseguiFinestra(Form);
    // A count of 0 is treated like no count, so equal or reversed dates return Default. A computed
    // 30 is returned even when the window is closed from its title bar.
    return Form.Giorni().value_or(0) > 0 ? *Form.Giorni() : Default;
}
