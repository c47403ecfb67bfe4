/*
 * Shows the list of taxpayers, turns the ticked rows into a list of codes and hands it to
 * FEsportazione, which does the export. The list is filled by a zero timer after the first show,
 * and each tick then goes through AggiornaSelezionati, which decides whether the export button can
 * be pressed. The export runs inside the click handler: its progress callback pumps the event
 * loop, so a second click on the same button arrives nested in the first and can only raise
 * InterrompiOperazione. FInCorso tells the two clicks apart, so it has to be set before the export
 * starts and cleared after it ends.
 */
#include "taxpayers/LibEsportaDichForm.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"
#include "taxpayers/LibFormManutenzione.h"

#include <QApplication>
#include <QMainWindow>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Puts the button alone in a titled box, so two calls with the same Gruppo give two boxes.
// Auto-default is turned off because in a QDialog the Enter key would otherwise press such a
// button.
QPushButton* Pulsante(QWidget* Parent, QHBoxLayout* Barra, const QString& Gruppo, const QString& Caption) {
    auto* g = new QGroupBox(Gruppo, Parent);
    auto* l = new QHBoxLayout(g);
    auto* b = new QPushButton(Caption, g);
    b->setAutoDefault(false);
    l->addWidget(b);
    Barra->addWidget(g);
    return b;
}

} // namespace

TEsportaDichForm::TEsportaDichForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("EsportaDichForm"));
    setWindowTitle(QStringLiteral("Esportazione dichiaranti"));
    auto* l = new QGridLayout(this);
    auto* Barra = new QHBoxLayout;
    ButtonSelTutti = Pulsante(this, Barra, QStringLiteral("Selezione"), QStringLiteral("Seleziona tutti"));
    ButtonDeselTutti = Pulsante(this, Barra, QStringLiteral("Selezione"), QStringLiteral("Deseleziona tutti"));
    ButtonSelPath = Pulsante(this, Barra, QStringLiteral("Impostazioni"), QStringLiteral("Seleziona percorso"));
    ButtonEsporta = Pulsante(this, Barra, QStringLiteral("Azioni"), QStringLiteral("Esporta"));
    // Nothing is ticked yet; from here on AggiornaSelezionati sets the state.
    ButtonEsporta->setEnabled(false);
    Barra->addStretch();
    l->addLayout(Barra, 0, 0);
    LabelHeaderSelezione = new QLabel(QStringLiteral("Elenco anagrafiche"), this);
    LabelPercorso = new QLabel(this);
    l->addWidget(LabelHeaderSelezione, 1, 0);
    l->addWidget(LabelPercorso, 2, 0);
    cxTreeList1 = CreaLista(this, {QStringLiteral("Esporta"), QStringLiteral("Codice fiscale"),
                                   QStringLiteral("Cognome/Denominazione"), QStringLiteral("Nome")});
    cxTreeList1->setToolTip(QStringLiteral("Lista dichiaranti"));
    l->addWidget(cxTreeList1, 3, 0);
    StatusBar = new QStatusBar(this);
    Pannello1 = new QLabel(QStringLiteral("Totale:"), StatusBar);
    Pannello2 = new QLabel(QStringLiteral("Selezionati:"), StatusBar);
    Pannello3 = new QLabel(QStringLiteral("Tabella"), StatusBar);
    cxProgressBar1 = new QProgressBar(StatusBar);
    StatusBar->addWidget(Pannello1, 1);
    StatusBar->addWidget(Pannello2, 1);
    StatusBar->addWidget(Pannello3, 2);
    StatusBar->addWidget(cxProgressBar1);
    l->addWidget(StatusBar, 4, 0);
    MostraPannelli(false);
    connect(cxTreeList1, &QTreeWidget::itemChanged, this, [this] { AggiornaSelezionati(); });
    // The tick value is copied into each lambda, because the pairs of this temporary list are gone
    // when a click comes.
    for (const auto& [b, Valore] : {std::pair{ButtonSelTutti, true}, std::pair{ButtonDeselTutti, false}})
        connect(b, &QPushButton::clicked, this, [this, v = Valore] {
            ImpostaSpunte(cxTreeList1, v);
            AggiornaSelezionati();
        });
    connect(ButtonSelPath, &QPushButton::clicked, this, [this] {
        const QString Cartella = GetSelDirectory(PrgConf.Dirs.ImpExpDich,
                                                 QStringLiteral("Selezione percorso di Esportazione dichiarante"));
        // An empty answer leaves both the setting and the label as they were.
        if (Cartella.isEmpty())
            return;
        PrgConf.Dirs.ImpExpDich = Cartella;
        LabelPercorso->setText(QStringLiteral("Percorso: ") + Cartella);
    });
    connect(ButtonEsporta, &QPushButton::clicked, this, &TEsportaDichForm::ButtonEsportaClick);
    resize(900, 560);
}

// The path is read again at every show, while the list is loaded once: LoadDichiaranti sets
// FCaricata, so a later show keeps the rows and their ticks.
void TEsportaDichForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    LabelPercorso->setText(QStringLiteral("Percorso: ") + PrgConf.Dirs.ImpExpDich);
    // The list is filled once the window is on screen, so that a long list shows its progress.
    if (!FCaricata)
        QTimer::singleShot(0, this, &TEsportaDichForm::LoadDichiaranti);
}

void TEsportaDichForm::MostraPannelli(bool Visibili) {
    Pannello3->setVisible(Visibili);
    cxProgressBar1->setVisible(Visibili);
}

// During an export the button is the stop button, so it must stay enabled even if the user unticks
// everything. With 3 rows unticked in mid-run the panel says 0, yet "Interrompi" still works and
// the run keeps the codes it was given.
void TEsportaDichForm::AggiornaSelezionati() {
    const qsizetype n = RigheSpuntate(cxTreeList1).size();
    ButtonEsporta->setEnabled(FInCorso || n > 0);
    Pannello2->setText(QStringLiteral("Selezionati: ") + QString::number(n));
}

void TEsportaDichForm::LoadDichiaranti() {
    FCaricata = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Adding a row with a check box emits itemChanged, which would recount the whole list for each
    // row. The block lasts until the method returns, hence the explicit AggiornaSelezionati at the
    // end.
    const QSignalBlocker Blocco(cxTreeList1);
    cxTreeList1->clear();
    FEsportazione.LoadDichiaranti();
    // The empty first text leaves column 0 to the check box and puts the code in column 1, where
    // ButtonEsportaClick reads it back.
    for (const auto& d : std::as_const(FEsportazione.Dichiaranti))
        AggiungiRiga(cxTreeList1, {{}, d.Codice, d.Cognome, d.Nome}, true);
    Pannello1->setText(QStringLiteral("Totale: ") + QString::number(cxTreeList1->topLevelItemCount()));
    QApplication::restoreOverrideCursor();
    AggiornaSelezionati();
}

// Starts the export, or when one is running asks whether to stop it. The second case is nested in
// the progress callback of the first, so the export waits for the answer and stops only when it
// next asks the second callback.
void TEsportaDichForm::ButtonEsportaClick() {
    if (FInCorso) {
        if (RichiestaFine())
            InterrompiOperazione = true;
        return;
    }
    QStringList Codici;
    for (QTreeWidgetItem* r : RigheSpuntate(cxTreeList1))
        Codici << r->text(1);
    // Must precede the export: its first progress call delivers pending clicks, and one that found
    // this false would start a second export inside the first.
    FInCorso = true;
    ButtonEsporta->setText(QStringLiteral("Interrompi"));
    for (QPushButton* b : {ButtonSelTutti, ButtonDeselTutti, ButtonSelPath})
        b->setEnabled(false);
    MostraPannelli(true);
    cxProgressBar1->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Exceptions are reported here so that the cursor, the buttons and the flags below are
    // restored after a failure too.
    try {
        FEsportazione.ButtonEsportaClick(Codici, {[this](const QString& Testo, int Percentuale) {
                                                      Pannello3->setText(Testo);
                                                      cxProgressBar1->setValue(Percentuale);
                                                      // Repaints the panels and lets the click on
                                                      // "Interrompi" through; without it the window would
                                                      // stay frozen until the end.
                                                      QCoreApplication::processEvents();
                                                  },
                                                  [this] { return InterrompiOperazione; }});
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Esporta"));
    }
    QApplication::restoreOverrideCursor();
    for (QPushButton* b : {ButtonSelTutti, ButtonDeselTutti, ButtonSelPath})
        b->setEnabled(true);
    ButtonEsporta->setText(QStringLiteral("Esporta"));
    MostraPannelli(false);
    // Cleared so that a stop asked for in this run does not end the next one at once.
    InterrompiOperazione = false;
    FInCorso = false;
    // Comes after FInCorso is cleared, so the button again depends on the ticks alone.
    AggiornaSelezionati();
}

// The form lives only for this call, so each opening reads the list anew. The result says that the
// window was shown, not how an export ended; an exception gives false.
bool Esportazione() {
    try {
        TEsportaDichForm Form(GetMainForm());
        AdattaFormAMainForm(&Form, true, true);
        Risponditore().EseguiFinestra(Form);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Esportazione"), {});
        return false;
    }
}
