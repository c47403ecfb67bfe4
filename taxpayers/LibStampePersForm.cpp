/*
 * Runs a three-page wizard that prints chosen data: taxpayers, sections and fields are ticked, a
 * layout is picked, and the resulting grid is shown and exported. FStampe is the model behind the
 * first page. Section and field ticks are written to it as they change, while taxpayer ticks stay
 * in the table until the grid is built. Lists and model are matched by position, so they must be
 * filled in the same order. Reaching the last page builds FGriglia, which both exports then read.
 * Two flags let the cancel button stop a running job instead of closing the window.
 */
#include "taxpayers/LibStampePersForm.h"

#include "framework/LibControlli.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"
#include "taxpayers/LibFormManutenzione.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

// The values are page ids as well as names: QWizard starts at the lowest id and by default moves
// on to the next higher one, so their order is the order of the pages.
enum { PaginaSelezione, PaginaFormato, PaginaGriglia };

// Auto-default is turned off because a push button in a dialog otherwise becomes a candidate for
// the Enter key, which could then change the ticks instead of moving the wizard on.
QPushButton* Pulsante(QWidget* Parent, QLayout* l, const QString& Caption) {
    auto* b = new QPushButton(Caption, Parent);
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// A list under its label with its two selection buttons.
QWidget* Riquadro(QWidget* Parent, const QString& Etichetta, QWidget* Lista, QPushButton*& Sel, QPushButton*& Desel) {
    // Sel and Desel are outputs that receive the two new buttons. The layout holds the label at
    // index 0, the list at 1 and the button row at 2; the constructor relies on these positions.
    auto* w = new QWidget(Parent);
    auto* l = new QVBoxLayout(w);
    l->addWidget(new QLabel(Etichetta, w));
    l->addWidget(Lista);
    auto* b = new QHBoxLayout;
    Sel = Pulsante(w, b, QStringLiteral("Seleziona tutti"));
    Desel = Pulsante(w, b, QStringLiteral("Deseleziona tutti"));
    l->addLayout(b);
    return w;
}

// A value other than right or centre falls back to left, and the text is centred vertically in
// each case.
Qt::Alignment Allineamento(TAllineamento a) {
    return (a == alDestra ? Qt::AlignRight : a == alCentro ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

TStampePersForm::TStampePersForm(QWidget* Parent) : QWizard(Parent) {
    setObjectName(QStringLiteral("StampePersForm"));
    setWindowTitle(QStringLiteral("Stampe personalizzate"));
    setButtonText(QWizard::BackButton, QStringLiteral("< Indietro"));
    setButtonText(QWizard::NextButton, QStringLiteral("Avanti >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Fine"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Annulla"));
    setButtonText(QWizard::CustomButton1, QStringLiteral("Personalizzata"));
    setButtonText(QWizard::CustomButton2, QStringLiteral("Excel"));
    // The two export buttons have their captions already but stay hidden until the
    // currentIdChanged handler below turns them on for the grid page.
    setOption(QWizard::HaveCustomButton1, false);
    setOption(QWizard::HaveCustomButton2, false);
    setOption(QWizard::NoBackButtonOnStartPage, true);

    auto* p1 = new QWizardPage(this);
    auto* l1 = new QHBoxLayout(p1);
    GridDich = new QTableWidget(p1);
    GridDich->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* d = Riquadro(p1, QStringLiteral("Dichiaranti"), GridDich, ButtonSelDich, ButtonDeselDich);
    // Index 2 puts the note between the table and the button row. The cast holds because Riquadro
    // gives its widget a QVBoxLayout.
    static_cast<QVBoxLayout*>(d->layout())->insertWidget(2, new QLabel(QStringLiteral("NB: I quadri non compilati non verranno stampati"), d));
    l1->addWidget(d, 2);
    cxTreeListQuadri = CreaLista(p1, {QStringLiteral("Seleziona"), QStringLiteral("Quadro")});
    l1->addWidget(Riquadro(p1, QStringLiteral("Quadri disponibili"), cxTreeListQuadri, ButtonSelQuadro, ButtonDeselQuadro), 1);
    cxTreeListCampi = CreaLista(p1, {QStringLiteral("Seleziona"), QStringLiteral("Descrizione campo")});
    l1->addWidget(Riquadro(p1, QStringLiteral("Campi disponibili"), cxTreeListCampi, ButtonSelCampo, ButtonDeselCampo), 1);
    setPage(PaginaSelezione, p1);

    auto* p2 = new QWizardPage(this);
    p2->setTitle(QStringLiteral("Formato stampa"));
    auto* g = new QGroupBox(QStringLiteral("Formato esportazione"), p2);
    auto* lg = new QVBoxLayout(g);
    Verticale = new QRadioButton(QStringLiteral("Verticale"), g);
    Orizzontale = new QRadioButton(QStringLiteral("Orizzontale"), g);
    Verticale->setChecked(true);
    lg->addWidget(Verticale);
    lg->addWidget(Orizzontale);
    (new QVBoxLayout(p2))->addWidget(g);
    setPage(PaginaFormato, p2);

    auto* p3 = new QWizardPage(this);
    p3->setTitle(QStringLiteral("Esporta"));
    auto* l3 = new QVBoxLayout(p3);
    AdvStringGridEsporta = new QTableWidget(p3);
    AdvStringGridEsporta->verticalHeader()->setDefaultSectionSize(21);
    l3->addWidget(AdvStringGridEsporta);
    StatusText = new QLabel(p3);
    l3->addWidget(StatusText);
    p3->setFinalPage(true);
    setPage(PaginaGriglia, p3);

    // The buttons exist by now because Riquadro assigned them above. These two change only the
    // check boxes; LeggiSpunteDichiaranti carries them to the model when the grid is built.
    connect(ButtonSelDich, &QPushButton::clicked, this, [this] { ImpostaSpunteDich(true); });
    connect(ButtonDeselDich, &QPushButton::clicked, this, [this] { ImpostaSpunteDich(false); });
    // Each lambda keeps its own copy of the flag, since the loop's variables are gone by the time
    // a button is clicked.
    for (const auto& [b, v] : {std::pair{ButtonSelQuadro, true}, std::pair{ButtonDeselQuadro, false}})
        connect(b, &QPushButton::clicked, this, [this, Valore = v] {
            FStampe.SelDeselQuadri(Valore);
            // The model was updated in one go just above, so the tree's signals are held back.
            // Otherwise each changed box would run the itemChanged handler, moving the focus from
            // section to section and redrawing the fields each time.
            const QSignalBlocker Blocco(cxTreeListQuadri);
            ImpostaSpunte(cxTreeListQuadri, Valore);
            ViewCampi();
        });
    for (const auto& [b, v] : {std::pair{ButtonSelCampo, true}, std::pair{ButtonDeselCampo, false}})
        connect(b, &QPushButton::clicked, this, [this, Valore = v] {
            if (QTreeWidgetItem* q = cxTreeListQuadri->currentItem())
                q->setCheckState(0, Valore ? Qt::Checked : Qt::Unchecked);
        });
    connect(cxTreeListQuadri, &QTreeWidget::currentItemChanged, this, [this] { ViewCampi(); });
    connect(cxTreeListQuadri, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Nodo) {
        const bool Valore = Nodo->checkState(0) == Qt::Checked;
        // The row's position is the index into Quadri, which holds because LoadDichiaranti adds
        // the sections in that order and nothing here reorders them.
        auto& q = *FStampe.Quadri[size_t(cxTreeListQuadri->indexOfTopLevelItem(Nodo))];
        q.Checked = Valore;
        // Ticking a section ticks the fields shown, which are its own once it is focused.
        cxTreeListQuadri->setCurrentItem(Nodo);
        TStampePers::SelDeselCampi(q, Valore);
        ViewCampi();
    });
    connect(cxTreeListCampi, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Nodo) {
        QTreeWidgetItem* Sezione = cxTreeListQuadri->currentItem();
        if (!Sezione)
            return;
        auto& q = *FStampe.Quadri[size_t(cxTreeListQuadri->indexOfTopLevelItem(Sezione))];
        q.ListaCampi[size_t(cxTreeListCampi->indexOfTopLevelItem(Nodo))]->Checked = Nodo->checkState(0) == Qt::Checked;
        // A section stays ticked while at least one of its fields is. With three fields ticked,
        // clearing one leaves two and the section stays on; clearing the last one turns it off.
        const bool Qualcuno = !RigheSpuntate(cxTreeListCampi).isEmpty();
        q.Checked = Qualcuno;
        // Without the blocker, changing the section's box would run its own handler, which sets
        // all its fields alike and would overwrite the single choice just made.
        const QSignalBlocker Blocco(cxTreeListQuadri);
        Sezione->setCheckState(0, Qualcuno ? Qt::Checked : Qt::Unchecked);
    });
    connect(this, &QWizard::currentIdChanged, this, [this](int Id) {
        setOption(QWizard::HaveCustomButton1, Id == PaginaGriglia);
        setOption(QWizard::HaveCustomButton2, Id == PaginaGriglia);
        // The zero timer lets the page change finish before the long build starts. Going back and
        // returning builds the grid again, so changed ticks or layout are picked up.
        if (Id == PaginaGriglia)
            QTimer::singleShot(0, this, &TStampePersForm::CostruisciGriglia);
    });
    connect(this, &QWizard::customButtonClicked, this, [this](int Pulsante) {
        if (Pulsante == QWizard::CustomButton1)
            ButtonEsportaClick();
        else
            ButtonExcelClick();
    });
    resize(1000, 620);
}

void TStampePersForm::ImpostaSpunteDich(bool Valore) {
    for (int r = 0; r < GridDich->rowCount(); ++r)
        if (QTableWidgetItem* i = GridDich->item(r, 0))
            i->setCheckState(Valore ? Qt::Checked : Qt::Unchecked);
}

void TStampePersForm::showEvent(QShowEvent* Evento) {
    QWizard::showEvent(Evento);
    // LoadDichiaranti sets FCaricata, so showing the window again later does not reload the lists
    // and lose the ticks.
    if (!FCaricata)
        QTimer::singleShot(0, this, &TStampePersForm::LoadDichiaranti);
}

void TStampePersForm::reject() {
    // "Annulla" (and Escape) stops a running build or export, which then ends by itself; with
    // nothing running it closes the window on any page.
    if (ElaborazioneInCorso) {
        // Only the request is recorded here. The running job sees it through the second callback
        // of Avanzamento, and this click can arrive at all because the first callback processes
        // events.
        AbortElaborazione = true;
        return;
    }
    QWizard::reject();
}

// Ending with Rejected means that a finished wizard and a cancelled one give the caller the same
// result.
void TStampePersForm::accept() {
    // "&Fine" only closes: the prints are already exported, nothing is confirmed.
    QWizard::done(QDialog::Rejected);
}

void TStampePersForm::LoadDichiaranti() {
    FCaricata = true;
    StatusText->setText(QStringLiteral("Attendere caricamento dati in corso..."));
    // The result is not checked: a failed load leaves the lists empty, and the loops below then
    // add no rows.
    FStampe.LoadDichiaranti();
    GridDich->clear();
    // Column 0 is the tick box, so value c of a taxpayer goes to column c + 1.
    GridDich->setColumnCount(int(FStampe.Colonne.size()) + 1);
    GridDich->setHorizontalHeaderLabels(QStringList{QStringLiteral("Selezione")} + FStampe.Didascalie);
    GridDich->setRowCount(int(FStampe.Righe.size()));
    for (int r = 0; r < FStampe.Righe.size(); ++r) {
        auto* s = new QTableWidgetItem;
        s->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        s->setCheckState(Qt::Unchecked);
        GridDich->setItem(r, 0, s);
        for (int c = 0; c < FStampe.Righe[r].size(); ++c)
            GridDich->setItem(r, c + 1, new QTableWidgetItem(FStampe.Righe[r][c]));
    }
    // Each column at least as wide as its title and its texts.
    GridDich->resizeColumnsToContents();
    for (int c = 0; c < GridDich->columnCount(); ++c)
        GridDich->setColumnWidth(c, qMax(GridDich->columnWidth(c), GridDich->horizontalHeader()->sectionSizeHint(c)));
    if (GridDich->columnCount() > 1)
        GridDich->setColumnWidth(1, qMax(GridDich->columnWidth(1), 200));
    // The block lasts to the end of the method, so selecting the first section below raises no
    // currentItemChanged; that is why ViewCampi is called explicitly.
    const QSignalBlocker Blocco(cxTreeListQuadri);
    cxTreeListQuadri->clear();
    for (const auto& q : FStampe.Quadri)
        AggiungiRiga(cxTreeListQuadri, {{}, q->DescrQuadro}, true);
    if (cxTreeListQuadri->topLevelItemCount() > 0)
        cxTreeListQuadri->setCurrentItem(cxTreeListQuadri->topLevelItem(0));
    ViewCampi();
    StatusText->clear();
}

// Rebuilds the field list from the model for the focused section, or leaves it empty when there is
// none. Signals are blocked because setting a box would run the field handler on a half-filled
// list: with a first field unticked, it would find no ticked row and untick the section.
void TStampePersForm::ViewCampi() {
    const QSignalBlocker Blocco(cxTreeListCampi);
    cxTreeListCampi->clear();
    QTreeWidgetItem* Sezione = cxTreeListQuadri->currentItem();
    if (!Sezione)
        return;
    for (const auto& c : FStampe.Quadri[size_t(cxTreeListQuadri->indexOfTopLevelItem(Sezione))]->ListaCampi)
        AggiungiRiga(cxTreeListCampi, {{}, c->DescrCampo}, true)->setCheckState(0, c->Checked ? Qt::Checked : Qt::Unchecked);
}

// Copies the boxes to the model, table row r being taxpayer r. The double bound keeps the index
// within both lists, and a row without a tick item counts as not selected.
void TStampePersForm::LeggiSpunteDichiaranti() {
    for (int r = 0; r < GridDich->rowCount() && r < FStampe.Selezionati.size(); ++r)
        FStampe.Selezionati[r] = GridDich->item(r, 0) && GridDich->item(r, 0)->checkState() == Qt::Checked;
}

// Gives a job its two callbacks: one shows the progress text and processes pending events, the
// other reports whether a stop was asked for. The numeric argument is ignored.
TAvanzamentoElementi TStampePersForm::Avanzamento() {
    return {[this](const QString& Testo, int) {
                StatusText->setText(Testo);
                QCoreApplication::processEvents();
            },
            [this] { return AbortElaborazione; }};
}

void TStampePersForm::CostruisciGriglia() {
    LeggiSpunteDichiaranti();
    // Cleared before each run, so that an earlier stop request cannot end this one at once.
    AbortElaborazione = false;
    ElaborazioneInCorso = true;
    // Repainting is suspended because the progress callback processes events during the build, and
    // the table is then filled cell by cell.
    AdvStringGridEsporta->setUpdatesEnabled(false);
    FGriglia = Orizzontale->isChecked() ? FStampe.ViewEsportaHorz(Avanzamento()) : FStampe.ViewEsportaVert(Avanzamento());
    AdvStringGridEsporta->clear();
    AdvStringGridEsporta->setColumnCount(FGriglia.Colonne);
    // Row 0 of the grid becomes the table's header, so a grid of 5 rows gives 4 table rows and
    // grid row 1 lands on table row 0.
    AdvStringGridEsporta->setRowCount(int(FGriglia.Righe.size()) - 1);
    QStringList Intestazioni;
    for (const TCella& c : FGriglia.Righe.value(0))
        Intestazioni << c.Testo;
    AdvStringGridEsporta->setHorizontalHeaderLabels(Intestazioni);
    for (int r = 1; r < FGriglia.Righe.size(); ++r)
        for (int c = 0; c < FGriglia.Righe[r].size(); ++c) {
            const TCella& Cella = FGriglia.Righe[r][c];
            auto* i = new QTableWidgetItem(Cella.Testo);
            QFont f = i->font();
            f.setBold(Cella.Grassetto);
            i->setFont(f);
            i->setTextAlignment(Allineamento(Cella.Allineamento));
            AdvStringGridEsporta->setItem(r - 1, c, i);
        }
    // The fields' names and their values read whole: rows whose names begin alike are told apart.
    AllargaColonneAlContenuto(AdvStringGridEsporta);
    AdvStringGridEsporta->setUpdatesEnabled(true);
    StatusText->clear();
    ElaborazioneInCorso = false;
    AbortElaborazione = false;
}

// Exports the grid as last built, without reading the ticks again. ElaborazioneInCorso is set
// around the call so that "Annulla" stops the export rather than closing the window.
void TStampePersForm::ButtonExcelClick() {
    AbortElaborazione = false;
    ElaborazioneInCorso = true;
    TStampePers::ButtonExcelClick(FGriglia, Avanzamento());
    StatusText->clear();
    ElaborazioneInCorso = false;
    AbortElaborazione = false;
}

void TStampePersForm::ButtonEsportaClick() {
    TRichiestaFile r;
    r.Titolo = QStringLiteral("Esportazione personalizzata");
    r.Cartella = PrgConf.Dirs.Documenti;
    // The folder and the suggested name are joined with no separator between them, so the folder
    // is expected to end with one.
    r.NomeFile = PrgConf.Dirs.Documenti + QStringLiteral("nome file");
    r.Filtro = QStringLiteral("Microsoft Excel (*.xlsx)|*.xlsx|Documento di testo (*.odt)|*.odt|Pagina web (*.html)|*.html|"
                              "XML (*.xml)|*.xml|PDF (*.pdf)|*.pdf|Testo (*.txt)|*.txt|RTF (*.rtf)|*.rtf|DBF (*.dbf)|*.dbf");
    r.Salva = true;
    StatusText->setText(QStringLiteral("Esportazione personalizzata"));
    // An empty name means no file was chosen, and nothing is written. This export takes no
    // progress callbacks, so the running flag is left alone.
    const QString NomeFile = Risponditore().SceltaFile(r);
    if (!NomeFile.isEmpty())
        TStampePers::EsportaGriglia(FGriglia, NomeFile);
    StatusText->clear();
}

// The wizard lives on the stack, so its model and grid are gone when the call returns. Exceptions
// are reported here and turned into false instead of reaching the caller.
bool ApriStampePersForm() {
    try {
        TStampePersForm Form(GetMainForm());
        AdattaFormAMainForm(&Form, true, true);
        return Risponditore().EseguiFinestra(Form) == QDialog::Accepted;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ApriStampePersForm"));
        return false;
    }
}
