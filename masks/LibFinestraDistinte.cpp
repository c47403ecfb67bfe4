/*
 * Shows the items of a TDistinteForm in an editable two-column tree and passes typed cells and
 * commands to it. The form holds the data: it calls the TVistaDistinteForm methods when items or
 * total change, and the window rebuilds its display from Voci and Totale. An item's position in
 * the tree is its index in Voci, and editing and deleting both rely on that. Closing passes
 * through done, which asks the form unless closing has already been allowed.
 */
#include "masks/LibFinestraDistinte.h"

#include "framework/LibDesktop.h"
#include "framework/LibDigitazioneRighe.h"
#include "framework/LibUtils.h"
#include "masks/LibModelloDataSet.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The returned layout has no parent yet; the caller must add it to a layout, which then owns it.
// The caption takes the width left over and wraps.
QBoxLayout* RigaDelTotale(QWidget* Finestra, QLineEdit* Totale, QLabel* Didascalia) {
    auto* riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Totale:"), Finestra));
    riga->addWidget(Totale);
    Didascalia->setObjectName(QStringLiteral("DidascaliaTotale"));
    Didascalia->setWordWrap(true);
    riga->addWidget(Didascalia, 1);
    return riga;
}

TFinestraDistinte::TFinestraDistinte(TDistinteForm& Form, QWidget* Parent) : QDialog(Parent), FForm(Form) {
    setObjectName(QStringLiteral("DistinteForm"));
    setWindowTitle(Form.Caption);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    auto* barre = new QHBoxLayout;
    QGroupBox* azioni = AggiungiBarra(this, barre, QStringLiteral("Azioni"));
    ButtonSalva = InBarra(azioni, new QPushButton(QStringLiteral("Salva"), azioni));
    ButtonSalvaEdEsci = InBarra(azioni, new QPushButton(QStringLiteral("Salva ed esci"), azioni));
    ButtonNuova = InBarra(azioni, new QPushButton(QStringLiteral("Nuova"), azioni));
    ButtonElimina = InBarra(azioni, new QPushButton(QStringLiteral("Elimina"), azioni));
    ButtonEliminaTutte = InBarra(azioni, new QPushButton(QStringLiteral("Elimina tutte"), azioni));
    QGroupBox* esporta = AggiungiBarra(this, barre, QStringLiteral("Esporta"));
    ButtonExcel = InBarra(esporta, new QPushButton(QStringLiteral("Excel"), esporta));
    ButtonExcel->setToolTip(QStringLiteral("Esporta file in formato Excel"));
    // Enter in a cell ends its edit and never presses a command.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    barre->addStretch();
    layout->addLayout(barre);

    LabelHeader = new QLabel(Form.Caption, this);
    layout->addWidget(LabelHeader);
    TreeListDistinte = new QTreeWidget(this);
    TreeListDistinte->setObjectName(QStringLiteral("TreeListDistinte"));
    TreeListDistinte->setHeaderLabels({QStringLiteral("Elementi"), QStringLiteral("Importo")});
    TreeListDistinte->setRootIsDecorated(false);
    TreeListDistinte->setUniformRowHeights(true);
    TreeListDistinte->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TreeListDistinte->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The first callback stores a typed cell and answers whether it was accepted; the second asks
    // the form for a new item.
    FDigitazione = new TDigitazioneRighe(
        TreeListDistinte, [this](int Voce, int Colonna, const QString& Testo) { return CellaDigitata(Voce, Colonna, Testo); },
        [this] { FForm.Nuova(); });
    // The description is as long as the table's column may hold.
    TreeListDistinte->headerItem()->setData(0, RuoloLunghezzaMassima, Form.LunghezzaDescrizione());
    layout->addWidget(TreeListDistinte, 1);
    EditTotale = new QLineEdit(this);
    EditTotale->setReadOnly(true);
    EditTotale->setAlignment(Qt::AlignRight);
    LabelDidascaliaTotale = new QLabel(Form.DidascaliaTotale, this);
    layout->addLayout(RigaDelTotale(this, EditTotale, LabelDidascaliaTotale));

    connect(ButtonSalva, &QPushButton::clicked, this, [this] { FForm.SalvaDistinte(); });
    connect(ButtonSalvaEdEsci, &QPushButton::clicked, this, [this] { FForm.SalvaEdEsci(); });
    connect(ButtonNuova, &QPushButton::clicked, this, [this] { FForm.Nuova(); });
    // With no current item the index passed on is -1.
    connect(ButtonElimina, &QPushButton::clicked, this,
            [this] { FForm.Elimina(TreeListDistinte->indexOfTopLevelItem(TreeListDistinte->currentItem())); });
    connect(ButtonEliminaTutte, &QPushButton::clicked, this, [this] { FForm.EliminaTutte(); });
    // The cell being edited is posted first so that the file includes it; if its text is refused,
    // nothing is exported.
    connect(ButtonExcel, &QPushButton::clicked, this, [this] {
        if (PostaCella())
            EsprtaInXLS(TreeListDistinte);
    });

    // The form gets its view only once the widgets exist; the two calls after it do the first
    // fill.
    Form.ImpostaVista(this);
    VociCambiate();
    TotaleCambiato();
}

TFinestraDistinte::~TFinestraDistinte() {
    FForm.ImpostaVista(nullptr);
}

// Throws all the items away and makes them again in the order of Voci, so a QTreeWidgetItem
// pointer kept from before is no longer valid. The items are collected first and added to the tree
// in one call.
void TFinestraDistinte::VociCambiate() {
    TreeListDistinte->clear();
    QList<QTreeWidgetItem*> voci;
    voci.reserve(FForm.Voci().size());
    for (const TVoceDistinta& v : FForm.Voci()) {
        auto* i = new QTreeWidgetItem;
        // The flag is decided when the item is made, so a later change to read-only needs a
        // rebuild.
        if (!FForm.SolaConsultazione())
            i->setFlags(i->flags() | Qt::ItemIsEditable);
        i->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        MostraVoce(i, v);
        voci << i;
    }
    TreeListDistinte->addTopLevelItems(voci);
}

void TFinestraDistinte::MostraVoce(QTreeWidgetItem* Item, const TVoceDistinta& Voce) {
    Item->setText(0, Voce.Descrizione);
    Item->setText(1, TestoImportoDistinta(Voce.Importo));
}

// An index outside the tree is ignored.
void TFinestraDistinte::VoceCorrente(int Voce) {
    // What the user types next is the item's description.
    if (Voce >= 0 && Voce < TreeListDistinte->topLevelItemCount())
        FDigitazione->VaiACella(TreeListDistinte->model()->index(Voce, 0));
}

void TFinestraDistinte::TotaleCambiato() {
    EditTotale->setText(TestoImportoDistinta(FForm.Totale()));
}

bool TFinestraDistinte::PostaCella() {
    return FDigitazione->ConfermaCella();
}

// Only an amount can be refused; a description always counts as accepted.
bool TFinestraDistinte::CellaDigitata(int Voce, int Colonna, const QString& Testo) {
    bool presa = true;
    if (Colonna == 0)
        FForm.ImpostaDescrizione(Voce, Testo);
    else
        presa = FForm.ImpostaImporto(Voce, Testo);
    // Shows what the form now holds, so a refused amount gives way to the stored one and an
    // accepted one appears in the list's own format. The index is checked against both the tree
    // and the list before it is used.
    if (QTreeWidgetItem* i = TreeListDistinte->topLevelItem(Voce); i && Voce < FForm.Voci().size())
        MostraVoce(i, FForm.Voci()[Voce]);
    return presa;
}

void TFinestraDistinte::SolaConsultazione() {
    // The items stay in sight to be selected and exported; what would change or save them goes.
    for (QPushButton* b : {ButtonSalva, ButtonSalvaEdEsci, ButtonNuova, ButtonElimina, ButtonEliminaTutte})
        b->setEnabled(false);
    // Rebuilds the items so that they lose their editable flag. The form's own SolaConsultazione
    // must already answer true by now, because VociCambiate reads it.
    VociCambiate();
}

// Closing ordered by the form itself: the flag is set and the base class called directly, so
// PuoChiudere is not asked.
void TFinestraDistinte::Chiudi(int Risultato) {
    FChiusuraConsentita = true;
    QDialog::done(Risultato);
}

// QDialog sends accept and reject, and with them Escape and the title bar's close button, through
// here. If PuoChiudere says no, nothing happens and the window stays open. Once closing is allowed
// the flag stays set, so a further call does not ask again.
void TFinestraDistinte::done(int Risultato) {
    if (FChiusuraConsentita || FForm.PuoChiudere()) {
        FChiusuraConsentita = true;
        QDialog::done(Risultato);
    }
}
