/*
 * Builds the import window in code and ties it to the TRipresaAscii it owns, whose Importa is
 * called straight from the button's click. While that call runs, the engine drives the bar and the
 * phase label through callbacks set in the constructor. The progress callback also processes
 * pending events, so a second click enters Button1Click again inside the first one. FInCorso tells
 * the two clicks apart, and FInterrompi carries the request to stop back to the engine.
 */
#include "imports/KRipresaAsciiForm.h"

#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFormAscii::TFormAscii(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormAscii"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* Intestazione = new QLabel(QStringLiteral("Ripresa dati da file esterno"), this);
    Intestazione->setObjectName(QStringLiteral("cxHeader1"));
    Intestazione->setFrameShape(QFrame::StyledPanel);

    auto* Label1 = new QLabel(QStringLiteral("Nome File"), this);
    LMDFileOpenEdit1 = new QLineEdit(this);
    LMDFileOpenEdit1->setObjectName(QStringLiteral("LMDFileOpenEdit1"));
    auto* Sfoglia = FSfoglia = new QToolButton(this);
    Sfoglia->setText(QStringLiteral("…"));
    Button1 = new QPushButton(QStringLiteral("&Importa"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* Riga = new QHBoxLayout;
    Riga->addWidget(Label1);
    Riga->addWidget(LMDFileOpenEdit1, 1);
    Riga->addWidget(Sfoglia);
    Riga->addWidget(Button1);

    cxLabel1 = new QLabel(QStringLiteral(" Elaborazione in corso: "), this);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->setVisible(false);

    cxProgressBar1 = new QProgressBar(this);
    cxProgressBar1->setObjectName(QStringLiteral("cxProgressBar1"));
    cxProgressBar1->setRange(0, 100);
    cxProgressBar1->setValue(0);
    auto* Label2 = new QLabel(QStringLiteral("Vers. 8.10.14"), this);
    auto* Fondo = new QHBoxLayout;
    Fondo->addWidget(cxProgressBar1, 1);
    Fondo->addWidget(Label2);

    auto* l = new QVBoxLayout(this);
    l->addWidget(Intestazione);
    l->addLayout(Riga);
    l->addWidget(cxLabel1);
    l->addLayout(Fondo);
    resize(560, 150);

    FRipresa.Avanzamento = [this](int Percentuale) {
        cxProgressBar1->setValue(Percentuale);
        cxProgressBar1->repaint();
        // A click on "Interrompi" is taken between two steps.
        QCoreApplication::processEvents();
    };
    // Reads the flag at each call, so a click taken during the run is seen the next time the
    // engine asks.
    FRipresa.Interruzione = [this] { return FInterrompi; };
    FRipresa.Fase = [this](const QString& Testo) {
        // An empty phase hides the label. The repaint is immediate because this callback does not
        // process events.
        cxLabel1->setVisible(!Testo.isEmpty());
        cxLabel1->setText(Testo);
        cxLabel1->repaint();
    };
    connect(Sfoglia, &QToolButton::clicked, this, &TFormAscii::LMDFileOpenEdit1PropertiesButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TFormAscii::Button1Click);
}

void TFormAscii::LMDFileOpenEdit1PropertiesButtonClick() {
    const QString Scelto = GetSelFile(QStringLiteral("File ASCII"));
    // An empty answer from the picker keeps the name already in the field.
    if (!Scelto.isEmpty())
        LMDFileOpenEdit1->setText(Scelto);
}

void TFormAscii::Button1Click() {
    // The second click only leaves its request and returns to the running import. The button goes
    // grey until ImpostaInCorso enables it again.
    if (FInCorso) {
        FInterrompi = true;
        Button1->setEnabled(false);
        return;
    }
    // Cleared before the start, or a stop asked in the previous run would end this one too.
    FInterrompi = false;
    ImpostaInCorso(true);
    FRipresa.Importa(LMDFileOpenEdit1->text().trimmed());
    ImpostaInCorso(false);
}

void TFormAscii::ImpostaInCorso(bool InCorso) {
    FInCorso = InCorso;
    Button1->setText(InCorso ? QStringLiteral("Interrompi") : QStringLiteral("&Importa"));
    Button1->setEnabled(true);
    LMDFileOpenEdit1->setEnabled(!InCorso);
    FSfoglia->setEnabled(!InCorso);
}

// QDialog brings both Esc and the title bar's close button here. Ignoring them keeps the window,
// and the FRipresa inside it, alive until Importa has returned.
void TFormAscii::reject() {
    if (!FInCorso)
        QDialog::reject();
}

void OpenFormAscii() {
    TFormAscii Form;
    Risponditore().EseguiFinestra(Form);
}
