/*
 * Shows the progress of work that runs on the window's own thread. The work calls the setters,
 * which pass each change to Ridisegno to be drawn at once or at its pace, and then, for an
 * interruptible window, let pending events run. That is how a click on the button reaches
 * ChiediInterruzione, which can raise InterrompiOperazione. The flag stops nothing by itself: the
 * loop has to poll ProgressFormInterrotta and leave. CreateProgressForm may give nullptr, which
 * the other functions accept, so work can go on without a window.
 */
#include "framework/LibProgressForm.h"

#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibWaitForm.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString HeaderPredefinito = QStringLiteral("Attendere completamento operazioni");

QLabel* NuovaEtichettaACapo(QWidget* Padre, const QString& Nome, const QString& Testo = {}) {
    auto* Etichetta = new QLabel(Testo, Padre);
    Etichetta->setObjectName(Nome);
    Etichetta->setWordWrap(true);
    return Etichetta;
}

// A window the user can interrupt must stay responsive between the steps of the work.
void MantieniAttiva(TProgressForm* Form) {
    // Other handlers can run in here, before the setter that called it returns. A window that
    // cannot be interrupted skips this, so no command starts through it.
    if (Form->Interrompibile())
        QCoreApplication::processEvents();
}

} // namespace

TProgressForm::TProgressForm(bool Interrompibile, Qt::WindowModality Modalita, QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::WindowTitleHint), FInterrompibile(Interrompibile) {
    // The window flags ask for a title bar and no close button.
    setObjectName(QStringLiteral("ProgressForm"));
    auto* Layout = new QVBoxLayout(this);
    LabelHeader = NuovaEtichettaACapo(this, QStringLiteral("LabelHeader"), HeaderPredefinito);
    ImpostaGrassetto(LabelHeader);
    LabelTitolo = NuovaEtichettaACapo(this, QStringLiteral("LabelTitolo"));
    LabelDescr = NuovaEtichettaACapo(this, QStringLiteral("LabelDescr"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    LabelFooter = NuovaEtichettaACapo(this, QStringLiteral("LabelFooter"));
    ButtonInterrompi = new QPushButton(QStringLiteral("Interrompi"), this);
    ButtonInterrompi->setObjectName(QStringLiteral("ButtonInterrompi"));
    // The button is made in either case and just hidden when not wanted, so its pointer is always
    // valid.
    ButtonInterrompi->setVisible(Interrompibile);
    connect(ButtonInterrompi, &QPushButton::clicked, this, &TProgressForm::ChiediInterruzione);

    Layout->addWidget(LabelHeader);
    Layout->addWidget(LabelTitolo);
    Layout->addWidget(LabelDescr);
    Layout->addWidget(ProgressBar);
    Layout->addWidget(LabelFooter);
    Layout->addWidget(ButtonInterrompi, 0, Qt::AlignRight);
    setMinimumWidth(420);
    if (Interrompibile) {
        // Only "Interrompi" takes input while the work runs: no other command can start meanwhile.
        setWindowModality(Modalita);
    }
}

// Runs from the event processing inside a setter or ProgressFormInterrotta, so the work stands
// still until the question is answered.
void TProgressForm::ChiediInterruzione() {
    TRichiestaDialogo Richiesta;
    Richiesta.Titolo = PrgConf.AppInfo.Titolo;
    Richiesta.Intestazione = QStringLiteral("Attenzione");
    Richiesta.Testo = QStringLiteral("Ripredere l'esecuzione?");
    Richiesta.Icona = TIconaDialogo::Avviso;
    Richiesta.Pulsanti = {QStringLiteral("Riprendi"), QStringLiteral("Fine")};
    Richiesta.PulsantePredefinito = 0;
    // Any result but 101 lets the work go on. The flag is not lowered again here, so a stop once
    // chosen stays.
    if (Risponditore().Dialogo(Richiesta).Risultato == 101)
        InterrompiOperazione = true;
}

TProgressForm* CreateProgressForm(const QString& Header, bool Interrompibile, Qt::WindowModality Modalita) {
    // Declared outside the try so that the handler can free a window that was built but failed
    // later; if the constructor itself threw, it is still null and the delete does nothing.
    TProgressForm* Form = nullptr;
    try {
        Form = new TProgressForm(Interrompibile, Modalita);
        Form->setWindowTitle(PrgConf.AppInfo.Titolo);
        Form->LabelHeader->setText(Header.isEmpty() ? HeaderPredefinito : Header);
        PosizionaFinestra(*Form);
        MostraFinestraNonModale(*Form);
        return Form;
    } catch (...) {
        // The window goes first, so that it does not stay on the screen, perhaps modal, while the
        // failure is reported.
        delete Form;
        SegnalaEccezione(QStringLiteral("CreateProgressForm"), QString());
        return nullptr;
    }
}

void FreeProgressForm(TProgressForm*& Form) {
    // Deleted at once and not through deleteLater, so this must not be called from a handler of
    // the window's own signals.
    delete Form;
    Form = nullptr;
}

void SetProgressFormCaption(TProgressForm* Form, const QString& Testo) {
    if (!Form)
        return;
    Form->Ridisegno.Mostra(true, [&] { Form->setWindowTitle(Testo); });
    MantieniAttiva(Form);
}

void SetProgressFormTitolo(TProgressForm* Form, const QString& Testo) {
    if (!Form)
        return;
    Form->Ridisegno.Mostra(true, [&] { Form->LabelTitolo->setText(Testo); });
    MantieniAttiva(Form);
}

void SetProgressFormDescr(TProgressForm* Form, const QString& Testo, int Position) {
    if (!Form)
        return;
    // Out of range positions are brought to the ends: -5 becomes 0 and 130 becomes 100. Reaching
    // 100 asks for drawing at once, so the full bar is not held back.
    const int Barra = qBound(0, Position, 100);
    Form->Ridisegno.Mostra(Barra == 100, [&] {
        Form->LabelDescr->setText(Testo);
        Form->ProgressBar->setValue(Barra);
    });
    MantieniAttiva(Form);
}

void SetProgressFormFooter(TProgressForm* Form, const QString& Testo, int Position) {
    if (!Form)
        return;
    // Only the top is limited, because a negative position must stay negative: it means that the
    // footer changes and the bar stays where it is.
    const int Barra = qMin(Position, 100);
    Form->Ridisegno.Mostra(Barra == 100, [&] {
        Form->LabelFooter->setText(Testo);
        if (Barra >= 0)
            Form->ProgressBar->setValue(Barra);
    });
    MantieniAttiva(Form);
}

bool ProgressFormInterrotta(TProgressForm* Form) {
    if (!Form)
        return false;
    // Events run before the flag is read, so a click already waiting counts in this same call.
    MantieniAttiva(Form);
    return Form->InterrompiOperazione;
}
