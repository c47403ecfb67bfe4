/*
 * Lets the user tick rows of a TSelectForm's dataset, search them by column and confirm or cancel.
 * Ticks, searches and the select-all commands go straight to the form, which calls back to have
 * the rows reloaded, the ticks repainted or the status panels refilled. The window keeps no
 * selection of its own. It is the form's view from the end of the constructor until the
 * destructor, so the form must outlive it.
 */
#include "masks/LibFinestraSelect.h"

#include "database/sessione/LibDB.h"
#include "framework/LibDesktop.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFinestraSelect::TFinestraSelect(TSelectForm& Form, QWidget* Parent) : QDialog(Parent), FForm(Form) {
    setObjectName(QStringLiteral("SelectForm"));
    setWindowTitle(Form.Caption);
    setSizeGripEnabled(true);
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);

    auto* barre = new QHBoxLayout;
    QGroupBox* elementi = AggiungiBarra(this, barre, QStringLiteral("Elementi"));
    ButtonSelezionaTutti = InBarra(elementi, new QPushButton(QStringLiteral("Seleziona tutti"), elementi));
    ButtonDeselezionaTutti = InBarra(elementi, new QPushButton(QStringLiteral("Deseleziona tutti"), elementi));
    QGroupBox* ricerca = AggiungiBarra(this, barre, QStringLiteral("Ricerca"));
    InBarra(ricerca, new QLabel(QStringLiteral("Colonna"), ricerca));
    EditColonna = InBarra(ricerca, new QComboBox(ricerca));
    InBarra(ricerca, new QLabel(QStringLiteral("Testo"), ricerca));
    EditTesto = InBarra(ricerca, new QLineEdit(ricerca));
    QGroupBox* comando = AggiungiBarra(this, barre, QStringLiteral("Comando"));
    ButtonConferma = InBarra(comando, new QPushButton(QStringLiteral("Conferma"), comando));
    ButtonAnnulla = InBarra(comando, new QPushButton(QStringLiteral("Annulla"), comando));
    barre->addStretch();
    layout->addLayout(barre);

    GroupBoxHeader = new QGroupBox(this);
    GroupBoxHeader->setObjectName(QStringLiteral("GroupBoxHeader"));
    auto* intestazione = new QVBoxLayout(GroupBoxHeader);
    LabelHeader = new QLabel(Form.Header, GroupBoxHeader);
    LabelSubHeader = new QLabel(Form.SubHeader, GroupBoxHeader);
    intestazione->addWidget(LabelHeader);
    intestazione->addWidget(LabelSubHeader);
    // The frame goes only when both texts are empty; with just one of them it stays.
    GroupBoxHeader->setVisible(!Form.Header.isEmpty() || !Form.SubHeader.isEmpty());
    layout->addWidget(GroupBoxHeader);

    Grid = new TTabellaDataSet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    FModello = new TModelloDataSet(Form.VT, Form.Colonne(), Grid);
    // A tick made in the grid is passed on at once, with the record number and its new state.
    FModello->OnSpunta = [this](int Numero, bool Spuntata) { FForm.ImpostaSelezione(Numero, Spuntata); };
    Grid->ImpostaModello(FModello);
    Grid->ApplicaLarghezze(Form.ColonneCondividonoLarghezza());
    layout->addWidget(Grid, 1);

    auto* stato = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* p = new QLabel(this);
        p->setFrameShape(QFrame::StyledPanel);
        StatusBar << p;
        stato->addWidget(p);
    }
    stato->addStretch();
    layout->addLayout(stato);

    // The tick column holds no text to search, so it is left out. The combo's indexes can
    // therefore differ from the grid's columns, and the search goes by caption.
    for (const TColonnaGriglia& c : Form.Colonne())
        if (!c.Selezione)
            EditColonna->addItem(c.Caption);
    EditColonna->setCurrentIndex(0);

    connect(ButtonSelezionaTutti, &QPushButton::clicked, this, [this] { FForm.SelDeselTutti(true); });
    connect(ButtonDeselezionaTutti, &QPushButton::clicked, this, [this] { FForm.SelDeselTutti(false); });
    connect(EditColonna, &QComboBox::activated, this,
            [this] { FForm.ElaboraRicerca(EditColonna->currentText(), EditTesto->text()); });
    connect(EditTesto, &QLineEdit::textChanged, this,
            [this](const QString& Testo) { FForm.ElaboraRicerca(EditColonna->currentText(), Testo); });
    // The ticks are already in the form by now, so this only closes the dialog with its result;
    // "Annulla" likewise undoes none of them here.
    connect(ButtonConferma, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& Indice) {
        // Keeps the dataset on the record the user is on. Without a dataset, or on a row whose
        // number is not above 0, the record stays as it was.
        if (FForm.VT && FModello->Numero(Indice.row()) > 0)
            FForm.VT->SetRecNo(FModello->Numero(Indice.row()));
    });

    // Set once all the widgets exist, since the form's calls reach the grid and the panels. The
    // current row and the status texts are then shown for the first time.
    Form.ImpostaVista(this);
    Grid->MostraRigaCorrente();
    StatusBarCambiata();
}

// From here on the form must not call this window, so its view is cleared.
TFinestraSelect::~TFinestraSelect() {
    FForm.ImpostaVista(nullptr);
}

void TFinestraSelect::RigheCambiate() {
    Grid->Ricarica();
}

// The rows are the same and only their ticks differ, so a repaint is enough: the cells are read
// from the model again, without the reload that RigheCambiate does.
void TFinestraSelect::SpunteCambiate() {
    Grid->viewport()->update();
}

// Panels without a text from the form are emptied, because value(i) gives an empty string past the
// end of the list; texts beyond the third panel are not shown.
void TFinestraSelect::StatusBarCambiata() {
    for (int i = 0; i < StatusBar.size(); ++i)
        StatusBar[i]->setText(FForm.StatusBar().value(i));
}

void TFinestraSelect::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // Done at each showing and not in the constructor, so the window is fitted to the main form as
    // it is at that moment.
    AdattaFormAMainForm(this, true, true);
}
