/*
 * Shows the database list in a dialog and passes the user's actions to the Cambio object, which
 * holds the rows, the focus and the logic. Clicks call Cambio, which changes its list and calls
 * back into MostraLista to redraw the tree from its rows. A selection made in the tree goes the
 * other way, into Cambio's focus, and the focus decides which buttons are enabled. The callbacks
 * are set in the constructor, before showEvent loads the list, because that load relies on them to
 * fill the tree.
 */
#include "taxpayers/LibCambiaDatabaseForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton* Pulsante(QWidget* Parent, const QString& Caption, const QString& Hint) {
    auto* b = new QPushButton(Caption, Parent);
    b->setToolTip(Hint);
    return b;
}

} // namespace

TCambiaDatabaseForm::TCambiaDatabaseForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("CambiaDatabaseForm"));
    setWindowTitle(QStringLiteral("Selezione database"));
    auto* Azioni = new QGroupBox(QStringLiteral("Azioni"), this);
    ButtonAdd = Pulsante(Azioni, QStringLiteral("Aggiungi"), QStringLiteral("Aggiungi database alla lista"));
    ButtonDel = Pulsante(Azioni, QStringLiteral("Elimina"), QStringLiteral("Elimina database dalla lista"));
    ButtonApplica = Pulsante(Azioni, QStringLiteral("Attiva"), QStringLiteral("Applica database selezionato"));
    ButtonDuplica = Pulsante(Azioni, QStringLiteral("Duplica"), QStringLiteral("Duplica database selezionato"));
    auto* la = new QHBoxLayout(Azioni);
    for (QPushButton* b : {ButtonAdd, ButtonDel, ButtonApplica, ButtonDuplica})
        la->addWidget(b);
    auto* Opzioni = new QGroupBox(QStringLiteral("Opzioni"), this);
    CheckBoxAU = new QCheckBox(QStringLiteral("Copia anagrafica centrale"), Opzioni);
    CheckBoxAU->setToolTip(QStringLiteral("Copia anagrafica centrale"));
    (new QHBoxLayout(Opzioni))->addWidget(CheckBoxAU);
    auto* Barra = new QHBoxLayout;
    Barra->addWidget(Azioni);
    Barra->addWidget(Opzioni);
    Barra->addStretch();

    auto* LabelHeaderSelezione = new QLabel(QStringLiteral("Lista database disponibili"), this);
    LabelDatabaseCorrente = new QLabel(this);
    GruppoPercorso = new QGroupBox(this);
    cxTreeList1 = new QTreeWidget(GruppoPercorso);
    cxTreeList1->setRootIsDecorated(false);
    cxTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxTreeList1->setHeaderLabels({QStringLiteral("Database"), QStringLiteral("Descrizione"), QStringLiteral("Stato"),
                                  QStringLiteral("Data creazione")});
    cxTreeList1->header()->setSectionResizeMode(QHeaderView::Stretch);
    (new QVBoxLayout(GruppoPercorso))->addWidget(cxTreeList1);

    PannelloStato1 = new QLabel(this);
    // The fixed width keeps the second text in place while the first one changes length.
    PannelloStato1->setFixedWidth(400);
    PannelloStato2 = new QLabel(this);
    auto* Stato = new QHBoxLayout;
    Stato->addWidget(PannelloStato1);
    Stato->addWidget(PannelloStato2, 1);

    auto* l = new QVBoxLayout(this);
    l->addLayout(Barra);
    l->addWidget(LabelHeaderSelezione);
    l->addWidget(GruppoPercorso, 1);
    l->addWidget(LabelDatabaseCorrente);
    l->addLayout(Stato);
    resize(720, 460);

    // Cambio's changes to its rows or focus arrive here, so the button handlers below need not
    // refresh anything themselves.
    Cambio.OnListaCambiata = [this] { MostraLista(); };
    Cambio.OnStatusBar = [this](const QString& S1, const QString& S2) {
        PannelloStato1->setText(S1);
        PannelloStato2->setText(S2);
        // The long steps run on this thread: the status is painted before each one.
        PannelloStato1->repaint();
        PannelloStato2->repaint();
    };
    connect(cxTreeList1, &QTreeWidget::currentItemChanged, this, [this] {
        // The tree is flat and filled in the order of Righe(), so the item's index is also the
        // row's index. Sorting the tree would break that match. No current item gives -1, which
        // disables the row buttons.
        Cambio.SetFocus(cxTreeList1->currentItem() ? cxTreeList1->indexOfTopLevelItem(cxTreeList1->currentItem()) : -1);
        AggiornaPulsanti();
    });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { Cambio.Aggiungi(); });
    connect(ButtonDel, &QPushButton::clicked, this, [this] { Cambio.Elimina(); });
    connect(ButtonDuplica, &QPushButton::clicked, this, [this] { Cambio.Duplica(); });
    connect(ButtonApplica, &QPushButton::clicked, this, [this] {
        // The option is read at the moment of the click, so a change made after the window opened
        // still counts.
        Cambio.CopiaAnagraficaUnica = CheckBoxAU->isChecked();
        Cambio.Attiva();
    });
    // No row has the focus yet, so the three row buttons start disabled.
    AggiornaPulsanti();
}

void TCambiaDatabaseForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    GruppoPercorso->setTitle(Cambio.PercorsoDatiCorrente());
    // The registry copy has to be chosen again each time the window is shown. The load that
    // follows ends in MostraLista, which also sets the label and the buttons.
    CheckBoxAU->setChecked(false);
    Cambio.CaricaListaDatabase();
}

void TCambiaDatabaseForm::reject() {
    // Escape and the window's close button both come through here in a QDialog, so one check
    // covers them. Without the call to the base class the dialog stays open.
    if (Cambio.ConfermaChiusura())
        QDialog::reject();
}

void TCambiaDatabaseForm::MostraLista() {
    // A switch tells the list before its closing message: the label then already names the
    // database now in use, whichever way the switch was started.
    LabelDatabaseCorrente->setText(Cambio.LabelDatabaseCorrente());
    // While the tree is cleared and refilled, its current item can change. Without the blocker the
    // handler would write that back through SetFocus and lose the focus Cambio has just set.
    const QSignalBlocker Blocco(cxTreeList1);
    cxTreeList1->clear();
    for (const TRigaDatabase& r : Cambio.Righe())
        new QTreeWidgetItem(cxTreeList1, {r.Nome, r.Descrizione, r.Stato, r.DataCreazione});
    // A focus of -1 leaves the tree without a selected row.
    if (Cambio.Focus() >= 0)
        cxTreeList1->setCurrentItem(cxTreeList1->topLevelItem(Cambio.Focus()));
    // Called directly because the blocked signal does not reach the handler that normally does it.
    AggiornaPulsanti();
}

void TCambiaDatabaseForm::AggiornaPulsanti() {
    // "Aggiungi" is left alone because it needs no selected row, so it works on an empty list too.
    const bool Riga = Cambio.Focus() >= 0;
    ButtonDel->setEnabled(Riga);
    ButtonApplica->setEnabled(Riga);
    ButtonDuplica->setEnabled(Riga);
}
