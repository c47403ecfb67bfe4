/*
 * Lists the sections in which one taxpayer has elements, shows the elements of the current section
 * and deletes the ticked ones. Control runs from the code field to the section list, whose current
 * row sets CurrNomeTabella and refills the element list, whose ticks in turn enable the delete
 * button. The queries and the deletion belong to FCancella; the window holds the choice, the
 * progress and the stop request. During a run the delete button becomes the stop button, so
 * Elimina is entered again from the events its own progress callback processes.
 */
#include "taxpayers/LibDeleteElemForm.h"

#include "database/definizioni/LibResUtils.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"

#include <QMainWindow>
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibFormManutenzione.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

TDeleteElemForm::TDeleteElemForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("DeleteElemForm"));
    setWindowTitle(QStringLiteral("Cancella elementi"));
    auto* l = new QGridLayout(this);
    auto* Barra = new QHBoxLayout;
    EditCF = new QLineEdit(this);
    EditCF->setMaxLength(20);
    auto* Etichetta = new QLabel(QStringLiteral("Codice fiscale"), this);
    Etichetta->setBuddy(EditCF);
    ButtonElenco = new QPushButton(QStringLiteral("Elenco"), this);
    ButtonSelTutti = new QPushButton(QStringLiteral("Seleziona tutti"), this);
    ButtonDeselTutti = new QPushButton(QStringLiteral("Deseleziona tutti"), this);
    ButtonElimina = new QPushButton(QStringLiteral("Elimina"), this);
    Barra->addWidget(Etichetta);
    Barra->addWidget(EditCF);
    for (QPushButton* b : {ButtonElenco, ButtonSelTutti, ButtonDeselTutti, ButtonElimina}) {
        // In a QDialog, Enter in the code field would also press an auto-default button; with this
        // off it just ends the editing, which lists the sections.
        b->setAutoDefault(false);
        Barra->addWidget(b);
    }
    l->addLayout(Barra, 0, 0, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Lista quadri"), this), 1, 0);
    l->addWidget(new QLabel(QStringLiteral("Lista elementi"), this), 1, 1);
    cxTreeListQuadri = CreaLista(this, {QStringLiteral("Descrizione quadro"), QStringLiteral("Nome file"),
                                        QStringLiteral("Data ultima modifica")});
    // The table's name is the row's key for the deletion, not a text for the user.
    cxTreeListQuadri->setColumnHidden(1, true);
    cxTreeListElem = CreaLista(this, {QStringLiteral("Elimina"), QStringLiteral("Elemento"),
                                      QStringLiteral("Ultima modifica"), QStringLiteral("Modificato da:")});
    l->addWidget(cxTreeListQuadri, 2, 0);
    l->addWidget(cxTreeListElem, 2, 1);
    StatusBar = new QStatusBar(this);
    Pannello1 = new QLabel(StatusBar);
    cxProgressBar1 = new QProgressBar(StatusBar);
    StatusBar->addWidget(Pannello1, 1);
    StatusBar->addWidget(cxProgressBar1);
    l->addWidget(StatusBar, 3, 0, 1, 2);
    // Nothing is ticked yet; AggiornaSelezione enables the button as soon as one element is.
    ButtonElimina->setEnabled(false);
    Pannello1->setVisible(false);
    cxProgressBar1->setVisible(false);
    connect(EditCF, &QLineEdit::editingFinished, this, &TDeleteElemForm::BuildListQuadri);
    connect(ButtonElenco, &QPushButton::clicked, this, &TDeleteElemForm::Elenco);
    connect(ButtonElimina, &QPushButton::clicked, this, &TDeleteElemForm::Elimina);
    // Column 1 is the hidden table name. With no current row the name becomes empty and the
    // element list is rebuilt for no table.
    connect(cxTreeListQuadri, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Riga) {
        CurrNomeTabella = Riga ? Riga->text(1) : QString();
        BuildListElem();
    });
    connect(cxTreeListElem, &QTreeWidget::itemChanged, this, &TDeleteElemForm::AggiornaSelezione);
    connect(ButtonSelTutti, &QPushButton::clicked, this, [this] {
        ImpostaSpunte(cxTreeListElem, true);
        AggiornaSelezione();
    });
    connect(ButtonDeselTutti, &QPushButton::clicked, this, [this] {
        ImpostaSpunte(cxTreeListElem, false);
        AggiornaSelezione();
    });
    resize(900, 560);
}

// Rebuilds everything that depends on the code. Both lists and CurrNomeTabella are emptied first,
// so that elements of the previous taxpayer can't stay on screen, or be deleted, under the new
// code.
void TDeleteElemForm::BuildListQuadri() {
    cxTreeListElem->clear();
    cxTreeListQuadri->clear();
    CurrNomeTabella.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<TCancellaElementi::TQuadro> Quadri = FCancella.BuildListQuadri(EditCF->text());
    QApplication::restoreOverrideCursor();
    for (const TCancellaElementi::TQuadro& q : Quadri)
        AggiungiRiga(cxTreeListQuadri, {q.Titolo, q.Tabella, q.UltimaModifica}, false);
    if (cxTreeListQuadri->topLevelItemCount() > 0)
        cxTreeListQuadri->setCurrentItem(cxTreeListQuadri->topLevelItem(0));
    // Needed when no section was found: no row becomes current then, and the delete button must
    // still be brought in line with the empty list.
    AggiornaSelezione();
}

void TDeleteElemForm::BuildListElem() {
    // Filling the rows would fire itemChanged, and with it a recount of the ticks, for the changes
    // made to each row. The signals are held back and one recount at the end does for the whole
    // list.
    const QSignalBlocker Blocco(cxTreeListElem);
    cxTreeListElem->clear();
    for (const TCancellaElementi::TRigaElemento& e : FCancella.BuildListElem(CurrNomeTabella, EditCF->text()))
        AggiungiRiga(cxTreeListElem, {{}, QString::number(e.Numero), e.UltimaModifica, e.Utente}, true);
    AggiornaSelezione();
}

// Lets the user pick a taxpayer from the selection table set in PrgConf. The rows are ordered by
// the first field of the view's list if it names at least two: "cognome,nome" gives "order by
// cognome ASC", while a single field gives no order.
void TDeleteElemForm::Elenco() {
    const QString Tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    if (Tabella.isEmpty())
        return;
    const QStringList Campi = PrgConf.SelDich.View.ListaNomeCampi.split(u',', Qt::SkipEmptyParts);
    TGrigliaSelezione g;
    g.SQL = QStringLiteral("select * from ") + Tabella;
    if (Campi.size() > 1)
        g.SQL += QStringLiteral(" order by ") + Campi.first().trimmed() + QStringLiteral(" ASC");
    g.Caption = PrgConf.SelDich.LabelCaption;
    g.CampoChiave = QStringLiteral("key1");
    // The code already typed goes along as the starting value of the key field.
    g.ValoreIniziale = EditCF->text().trimmed();
    g.MessaggioVuota = QStringLiteral("Nessuna anagrafica trovata");
    g.IdResDidascalie = PrgConf.SelDich.IdRes;
    QString Scelta;
    // A cancelled or empty choice leaves the code and both lists as they are.
    if (!ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, Scelta) || Scelta.isEmpty())
        return;
    EditCF->setText(Scelta);
    // setText doesn't emit editingFinished, so the sections must be listed explicitly.
    BuildListQuadri();
}

// Turns the ticked rows back into element numbers by reading column 1, where BuildListElem wrote
// them; moving that column means changing both methods.
QList<int> TDeleteElemForm::Spuntati() const {
    QList<int> Numeri;
    for (QTreeWidgetItem* r : RigheSpuntate(cxTreeListElem))
        Numeri << r->text(1).toInt();
    return Numeri;
}

// Derives the button's state and the count from the ticks themselves, so there is no separate
// counter to keep in step. It must run after each change that happens without itemChanged.
void TDeleteElemForm::AggiornaSelezione() {
    const qsizetype n = Spuntati().size();
    ButtonElimina->setEnabled(n > 0);
    Pannello1->setText(QStringLiteral("Selezionati: %1").arg(n));
}

// One method both starts and stops a run, told apart by FInCorso. A click during the run arrives
// through processEvents, asks for confirmation and just sets InterrompiOperazione; the outer call
// is still inside FCancella.Elimina, which can read the request through the second callback.
void TDeleteElemForm::Elimina() {
    if (FInCorso) {
        if (RichiestaFine())
            InterrompiOperazione = true;
        return;
    }
    // Checked before any state changes, so this return has nothing to put back.
    if (CurrNomeTabella.isEmpty() || EditCF->text().trimmed().isEmpty())
        return;
    // Must be set before the first processEvents, or a second click would start a nested deletion
    // instead of asking to stop.
    FInCorso = true;
    ButtonElimina->setText(QStringLiteral("Interrompi"));
    ButtonSelTutti->setEnabled(false);
    ButtonDeselTutti->setEnabled(false);
    Pannello1->clear();
    Pannello1->setVisible(true);
    cxProgressBar1->setValue(0);
    cxProgressBar1->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result stays ceNulla if the deletion throws, so an error doesn't close the window as a
    // stop does.
    TCancellaElementi::TEsito Esito = TCancellaElementi::ceNulla;
    try {
        Esito = FCancella.Elimina(CurrNomeTabella, EditCF->text(), Spuntati(),
                                  {[this](const QString& Testo, int Percentuale) {
                                       Pannello1->setText(Testo);
                                       cxProgressBar1->setValue(Percentuale);
                                       // Lets the window repaint and the click on "Interrompi"
                                       // arrive while the deletion holds the main thread.
                                       QCoreApplication::processEvents();
                                   },
                                   [this] { return InterrompiOperazione; }});
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Elimina"));
    }
    // From here on the cleanup runs after success, stop and error alike, since the catch above
    // doesn't return.
    QApplication::restoreOverrideCursor();
    Pannello1->setVisible(false);
    cxProgressBar1->setVisible(false);
    ButtonSelTutti->setEnabled(true);
    ButtonDeselTutti->setEnabled(true);
    ButtonElimina->setText(QStringLiteral("Elimina"));
    // Cleared for the next run, which would otherwise find the old stop request still set.
    InterrompiOperazione = false;
    FInCorso = false;
    // Read again from the database, so the list shows what is really left, also after a partial
    // run.
    BuildListElem();
    // A stopped deletion closes the window once its message has been read.
    if (Esito == TCancellaElementi::ceInterrotta)
        done(RisultatoInterrotta);
}

void CancellaElementi() {
    try {
        TDeleteElemForm Form(GetMainForm());
        AdattaFormAMainForm(&Form, true, true);
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CancellaElementi"));
    }
}
