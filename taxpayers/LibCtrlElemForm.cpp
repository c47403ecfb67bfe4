/*
 * Shows two lists with ticks, taxpayers and tables, and runs TControlloElementi on the ticked
 * rows. The first show queues BuildListView, which fills both lists from FControllo; Elabora then
 * reads codes and table names back from the rows by column number, so the columns made in the
 * constructor, the texts of the rows and those numbers must change together. During a run the
 * progress callback processes events: a second click on ButtonElabora thus enters Elabora again,
 * where FInCorso turns it into a request to stop, passed on through InterrompiOperazione.
 */
#include "taxpayers/LibCtrlElemForm.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"

#include <QMainWindow>
#include "taxpayers/LibFormManutenzione.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

TCtrlElemForm::TCtrlElemForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("CtrlElemForm"));
    setWindowTitle(QStringLiteral("Controllo elementi"));
    auto* l = new QGridLayout(this);
    auto* Pulsanti = new QHBoxLayout;
    ButtonElabora = new QPushButton(QStringLiteral("Elabora"), this);
    ButtonSelTuttiDich = new QPushButton(QStringLiteral("Seleziona tutti"), this);
    ButtonDeselTuttiDich = new QPushButton(QStringLiteral("Deseleziona tutti"), this);
    ButtonSelTuttiElem = new QPushButton(QStringLiteral("Seleziona tutti"), this);
    ButtonDeselTuttiElem = new QPushButton(QStringLiteral("Deseleziona tutti"), this);
    for (QPushButton* b : {ButtonElabora, ButtonSelTuttiDich, ButtonDeselTuttiDich, ButtonSelTuttiElem,
                           ButtonDeselTuttiElem}) {
        // Push buttons in a QDialog are auto-default; with that off, Enter pressed in a list does
        // not start a run.
        b->setAutoDefault(false);
        Pulsanti->addWidget(b);
    }
    l->addLayout(Pulsanti, 0, 0, 1, 2);
    LabelDich = new QLabel(QStringLiteral(" Elenco dichiaranti"), this);
    LabelElem = new QLabel(QStringLiteral(" Lista elementi"), this);
    l->addWidget(LabelDich, 1, 0);
    l->addWidget(LabelElem, 1, 1);
    const TPrgConf& p = PrgConf;
    QStringList ColonneDich{QStringLiteral("Controlla"), p.SelDich.LabelCaption};
    // Without a separate name field the list has three columns, otherwise four. BuildListView
    // tests the same condition, so that each row has as many texts as there are columns.
    if (p.CurrDich.NomeCampoNome.isEmpty())
        ColonneDich << QStringLiteral("Denominazione");
    else
        ColonneDich << QStringLiteral("Cognome/Denominazione") << QStringLiteral("Nome");
    TreeListDich = CreaLista(this, ColonneDich);
    TreeListElem = CreaLista(this, {QStringLiteral("Controlla"), QStringLiteral("Descrizione quadro"),
                                    QStringLiteral("Nome tabella")});
    // The table's name is the row's key for the run, not a text for the user.
    TreeListElem->setColumnHidden(2, true);
    l->addWidget(TreeListDich, 2, 0);
    l->addWidget(TreeListElem, 2, 1);
    StatusBar = new QStatusBar(this);
    Pannello1 = new QLabel(QStringLiteral("CF:"), StatusBar);
    Pannello2 = new QLabel(QStringLiteral("Tabella"), StatusBar);
    cxProgressBar1 = new QProgressBar(StatusBar);
    StatusBar->addWidget(Pannello1, 1);
    StatusBar->addWidget(Pannello2, 1);
    StatusBar->addWidget(cxProgressBar1);
    l->addWidget(StatusBar, 3, 0, 1, 2);
    MostraPannelli(false);
    connect(ButtonElabora, &QPushButton::clicked, this, &TCtrlElemForm::Elabora);
    connect(ButtonSelTuttiDich, &QPushButton::clicked, this, [this] { ImpostaSpunte(TreeListDich, true); });
    connect(ButtonDeselTuttiDich, &QPushButton::clicked, this, [this] { ImpostaSpunte(TreeListDich, false); });
    connect(ButtonSelTuttiElem, &QPushButton::clicked, this, [this] { ImpostaSpunte(TreeListElem, true); });
    connect(ButtonDeselTuttiElem, &QPushButton::clicked, this, [this] { ImpostaSpunte(TreeListElem, false); });
    resize(900, 560);
}

void TCtrlElemForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // The lists are filled once the window is on screen, so that a long list shows its progress.
    if (!FCostruita)
        QTimer::singleShot(0, this, &TCtrlElemForm::BuildListView);
}

void TCtrlElemForm::MostraPannelli(bool Visibili) {
    // The list's type is spelled out because labels and a progress bar give the compiler no common
    // pointer type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{Pannello1, Pannello2, cxProgressBar1})
        w->setVisible(Visibili);
}

void TCtrlElemForm::BuildListView() {
    // Set before the filling, so that a show event arriving from here on does not queue a second
    // one.
    FCostruita = true;
    TreeListDich->clear();
    TreeListElem->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool Letti = FControllo.BuildListView();
    // The first text is empty because column 0 holds the tick; the table's name goes in the hidden
    // column 2, where Elabora looks for it.
    for (const TTabellaElementi& t : std::as_const(FControllo.Tabelle))
        AggiungiRiga(TreeListElem, {{}, t.Titolo, t.Nome}, true);
    for (const auto& d : std::as_const(FControllo.Dichiaranti))
        AggiungiRiga(TreeListDich, PrgConf.CurrDich.NomeCampoNome.isEmpty() ? QStringList{{}, d.Codice, d.Cognome}
                                                                          : QStringList{{}, d.Codice, d.Cognome, d.Nome},
                     true);
    // The counts go into the headings only when the reading returned true; otherwise the headings
    // keep the text they had.
    if (Letti) {
        LabelDich->setText(QStringLiteral(" Elenco dichiaranti (%1)").arg(FControllo.Dichiaranti.size()));
        LabelElem->setText(QStringLiteral(" Lista elementi (%1)").arg(FControllo.Tabelle.size()));
    }
    QApplication::restoreOverrideCursor();
}

void TCtrlElemForm::Elabora() {
    // This call comes from inside the running one, through processEvents. It does no more than set
    // the flag that the run polls with its second callback; the outer call still does all the
    // clean-up.
    if (FInCorso) {
        if (RichiestaFine())
            InterrompiOperazione = true;
        return;
    }
    QStringList Codici, Tabelle;
    // The ticked codes and table names are copied before the run starts, so ticks changed while it
    // goes have no effect on it.
    for (QTreeWidgetItem* r : RigheSpuntate(TreeListDich))
        Codici << r->text(1);
    for (QTreeWidgetItem* r : RigheSpuntate(TreeListElem))
        Tabelle << r->text(2);
    FInCorso = true;
    ButtonElabora->setText(QStringLiteral("Interrompi"));
    // ButtonElabora is left out of this list and stays enabled, as it is now the button that stops
    // the run.
    for (QPushButton* b : {ButtonSelTuttiDich, ButtonDeselTuttiDich, ButtonSelTuttiElem, ButtonDeselTuttiElem})
        b->setEnabled(false);
    MostraPannelli(true);
    cxProgressBar1->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        FControllo.Elabora(Codici, Tabelle,
                           {[this](const QString& Testo, int Percentuale) {
                                (Testo.startsWith(QStringLiteral("Codice")) ? Pannello1 : Pannello2)->setText(Testo);
                                cxProgressBar1->setValue(Percentuale);
                                // The run occupies the window's own thread: without this call the
                                // progress would not be repainted and the click on "Interrompi"
                                // would not arrive until the end.
                                QCoreApplication::processEvents();
                            },
                            [this] { return InterrompiOperazione; }});
    } catch (...) {
        // The exception ends here, so the lines below give back the cursor, the buttons and the
        // flags after a failed run too.
        SegnalaEccezione(QStringLiteral("Elabora"));
    }
    QApplication::restoreOverrideCursor();
    for (QPushButton* b : {ButtonSelTuttiDich, ButtonDeselTuttiDich, ButtonSelTuttiElem, ButtonDeselTuttiElem})
        b->setEnabled(true);
    ButtonElabora->setText(QStringLiteral("Elabora"));
    cxProgressBar1->setValue(0);
    MostraPannelli(false);
    // Cleared for the next run, which would otherwise find the request to stop already made.
    InterrompiOperazione = false;
    FInCorso = false;
}

void ControlloElementi(bool Chiedi) {
    try {
        // With Chiedi false the question is skipped and the window opens at once.
        if (Chiedi &&
            ViewQueryMessaggioRigheEtichette(
                {QStringLiteral("Operazione da effettuare solo su precisa indicazione del servizio clienti.")},
                QStringLiteral("Controllo elementi"), mtInformation, {mbOK, mbCancel}, mbCancel,
                {QStringLiteral("&Ok"), QStringLiteral("&Annulla")}) == mrCancel)
            return;
        TCtrlElemForm Form(GetMainForm());
        AdattaFormAMainForm(&Form, true, true);
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ControlloElementi"));
    }
}
