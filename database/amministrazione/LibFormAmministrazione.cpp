/*
 * Lays out the common frame of the administration windows: a row of command groups on top, a body
 * that takes the remaining height, and a status bar below. A derived window first adds a group,
 * then fills it with buttons or radio choices, and puts its own widgets in the body. Status panels
 * are created once, in the constructor, and addressed by index afterwards.
 */
#include "database/amministrazione/LibFormAmministrazione.h"

#include "framework/LibLayoutFlusso.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

TFormAmministrazione::TFormAmministrazione(const QString& Caption, int PannelliStato, QWidget* Parent)
    : QDialog(Parent), FRibbon(new TLayoutFlusso), FCorpo(new QVBoxLayout) {
    setWindowTitle(Caption);
    auto* Layout = new QVBoxLayout(this);
    // The command groups go on to a new line rather than make the window wider than the screen.
    Layout->addLayout(FRibbon);
    Layout->addLayout(FCorpo, 1);
    auto* Barra = new QStatusBar(this);
    Barra->setSizeGripEnabled(false);
    for (int i = 0; i < PannelliStato; ++i) {
        auto* Pannello = new QLabel(Barra);
        FStato << Pannello;
        // The first panel takes the room the others leave.
        Barra->addWidget(Pannello, i == 0 ? 1 : 0);
    }
    Layout->addWidget(Barra);
}

QString TFormAmministrazione::TestoStato(int Indice) const {
    return Indice >= 0 && Indice < FStato.size() ? FStato[Indice]->text() : QString();
}

// An index without a panel is ignored: in a window built with one panel, writing to panel 1 does
// nothing.
void TFormAmministrazione::SetTestoStato(int Indice, const QString& Testo) {
    if (Indice >= 0 && Indice < FStato.size())
        FStato[Indice]->setText(Testo);
}

QGroupBox* TFormAmministrazione::AggiungiGruppo(const QString& Caption) {
    auto* Gruppo = new QGroupBox(Caption, this);
    // The layout installs itself on the group; the methods that add controls reach it through
    // Gruppo->layout() and need it there.
    new QHBoxLayout(Gruppo);
    FRibbon->addWidget(Gruppo);
    return Gruppo;
}

QPushButton* TFormAmministrazione::AggiungiPulsante(QGroupBox* Gruppo, const QString& Caption) {
    auto* Pulsante = new QPushButton(Caption, Gruppo);
    // Push buttons in a QDialog are auto-default, so Enter typed in a field could otherwise press
    // one of them.
    Pulsante->setAutoDefault(false);
    Gruppo->layout()->addWidget(Pulsante);
    return Pulsante;
}

QButtonGroup* TFormAmministrazione::AggiungiRadioGroup(QGroupBox* Gruppo, const QStringList& Voci, int Scelta,
                                                      const QString& CaptionTesto, QLineEdit* Testo) {
    auto* Radio = new QButtonGroup(this);
    for (int i = 0; i < Voci.size(); ++i) {
        auto* Voce = new QRadioButton(Voci[i], Gruppo);
        // The id is the index in Voci, so checkedId() gives back the position of the choice.
        Radio->addButton(Voce, i);
        Gruppo->layout()->addWidget(Voce);
    }
    // Scelta must be an index of Voci: button() returns null for an unknown id.
    Radio->button(Scelta)->setChecked(true);
    Gruppo->layout()->addWidget(new QLabel(CaptionTesto, Gruppo));
    // The layout makes the group the parent of the caller's edit.
    Gruppo->layout()->addWidget(Testo);
    return Radio;
}
