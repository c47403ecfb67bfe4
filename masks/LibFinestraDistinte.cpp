#include "masks/LibFinestraDistinte.h"

#include "framework/LibDesktop.h"
#include "framework/LibUtils.h"
#include "masks/LibModelloDataSet.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The description's editor keeps to the table's length.
class TDelegatoDescrizione : public QStyledItemDelegate {
public:
    TDelegatoDescrizione(int Lunghezza, QObject* Parent) : QStyledItemDelegate(Parent), FLunghezza(Lunghezza) {}
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Opzioni, const QModelIndex& Indice) const override {
        QWidget* e = QStyledItemDelegate::createEditor(Parent, Opzioni, Indice);
        if (auto* l = qobject_cast<QLineEdit*>(e))
            l->setMaxLength(FLunghezza);
        return e;
    }

private:
    int FLunghezza;
};

// The list, able to take the cell being edited into its item on request.
class TAlberoDistinte : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    void PostaEditor() {
        if (state() != QAbstractItemView::EditingState)
            return;
        for (QWidget* e : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (e->isVisibleTo(viewport()) && e->inherits("QLineEdit")) {
                commitData(e);
                closeEditor(e, QAbstractItemDelegate::NoHint);
            }
    }
};

} // namespace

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
    TreeListDistinte = new TAlberoDistinte(this);
    TreeListDistinte->setObjectName(QStringLiteral("TreeListDistinte"));
    TreeListDistinte->setHeaderLabels({QStringLiteral("Elementi"), QStringLiteral("Importo")});
    TreeListDistinte->setRootIsDecorated(false);
    TreeListDistinte->setUniformRowHeights(true);
    TreeListDistinte->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TreeListDistinte->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    TreeListDistinte->setItemDelegateForColumn(0, new TDelegatoDescrizione(Form.LunghezzaDescrizione(), this));
    layout->addWidget(TreeListDistinte, 1);
    auto* totale = new QHBoxLayout;
    totale->addStretch();
    totale->addWidget(new QLabel(QStringLiteral("Totale:"), this));
    EditTotale = new QLineEdit(this);
    EditTotale->setReadOnly(true);
    EditTotale->setAlignment(Qt::AlignRight);
    totale->addWidget(EditTotale);
    layout->addLayout(totale);

    connect(ButtonSalva, &QPushButton::clicked, this, [this] { FForm.SalvaDistinte(); });
    connect(ButtonSalvaEdEsci, &QPushButton::clicked, this, [this] { FForm.SalvaEdEsci(); });
    connect(ButtonNuova, &QPushButton::clicked, this, [this] { FForm.Nuova(); });
    connect(ButtonElimina, &QPushButton::clicked, this,
            [this] { FForm.Elimina(TreeListDistinte->indexOfTopLevelItem(TreeListDistinte->currentItem())); });
    connect(ButtonEliminaTutte, &QPushButton::clicked, this, [this] { FForm.EliminaTutte(); });
    connect(ButtonExcel, &QPushButton::clicked, this, [this] { EsprtaInXLS(TreeListDistinte); });
    connect(TreeListDistinte, &QTreeWidget::itemChanged, this, &TFinestraDistinte::CellaModificata);

    Form.ImpostaVista(this);
    VociCambiate();
    TotaleCambiato();
}

TFinestraDistinte::~TFinestraDistinte() {
    FForm.ImpostaVista(nullptr);
}

void TFinestraDistinte::VociCambiate() {
    const QSignalBlocker b(TreeListDistinte);
    TreeListDistinte->clear();
    QList<QTreeWidgetItem*> voci;
    voci.reserve(FForm.Voci().size());
    for (const TVoceDistinta& v : FForm.Voci()) {
        auto* i = new QTreeWidgetItem({v.Descrizione, TestoImportoDistinta(v.Importo)});
        i->setFlags(i->flags() | Qt::ItemIsEditable);
        i->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        voci << i;
    }
    TreeListDistinte->addTopLevelItems(voci);
}

void TFinestraDistinte::VoceCorrente(int Voce) {
    if (QTreeWidgetItem* i = TreeListDistinte->topLevelItem(Voce)) {
        TreeListDistinte->setCurrentItem(i, 0);
        TreeListDistinte->scrollToItem(i);
    }
}

void TFinestraDistinte::TotaleCambiato() {
    EditTotale->setText(TestoImportoDistinta(FForm.Totale()));
}

void TFinestraDistinte::PostaCella() {
    // The editor's text reaches the item, and through itemChanged the list.
    static_cast<TAlberoDistinte*>(TreeListDistinte)->PostaEditor();
}

void TFinestraDistinte::CellaModificata(QTreeWidgetItem* Voce, int Colonna) {
    const int n = TreeListDistinte->indexOfTopLevelItem(Voce);
    if (Colonna == 0) {
        FForm.ImpostaDescrizione(n, Voce->text(0));
    } else {
        FForm.ImpostaImporto(n, Voce->text(1));
        // The amount as it was understood.
        const QSignalBlocker b(TreeListDistinte);
        Voce->setText(1, TestoImportoDistinta(FForm.Voci().value(n).Importo));
    }
}

void TFinestraDistinte::Chiudi(int Risultato) {
    FChiusuraConsentita = true;
    QDialog::done(Risultato);
}

void TFinestraDistinte::done(int Risultato) {
    if (FChiusuraConsentita || FForm.PuoChiudere()) {
        FChiusuraConsentita = true;
        QDialog::done(Risultato);
    }
}
