/*
 * Puts a window around TElaborazioneBatch, which holds the rows, the ticks, the limits and the
 * run, or drives that runner without a window in batch mode. User actions go down to the runner as
 * direct calls; its signals come back to refill the grid, the limits and the progress display. The
 * window needs its options set before PreparaApertura, which queues the first load so that it
 * happens once the modal loop is going. The grid's model copies only the captions and asks the
 * runner for the rest. Events are also handled between two rows of a run, so this window's slots
 * can be entered while Elabora has not yet returned.
 */
#include "taxpayers/LibBatchForm.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibControlli.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibLayoutFlusso.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "masks/LibModelloDataSet.h"
#include "platform/Risponditore.h"
#include "shell/LibServiziEsterni.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

// The grid's view of the runner's rows: the tick column, then the data columns.
class TModelloBatch : public QAbstractTableModel {
public:
    explicit TModelloBatch(TElaborazioneBatch* Elaborazione, QObject* Parent)
        : QAbstractTableModel(Parent), FElaborazione(Elaborazione) {}

    // The captions are replaced inside the reset because columnCount is derived from them: three
    // captions make four columns, the tick column being the first. A reset also makes the view
    // forget its current row, so RigheCaricate has to set one again afterwards.
    void Ricarica() {
        beginResetModel();
        FDidascalie = FElaborazione->Didascalie();
        endResetModel();
    }
    // Only column 0 carries ticks, so the range stays in that column. With no rows the last index
    // would be row -1, which is invalid, hence the test.
    void SpunteCambiate() {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }
    // Qt has no signal for changed flags, and flags() depends on whether a run is going.
    // Announcing the tick cells without naming a role makes the view look at them afresh.
    void StatoCambiato() {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
    }

    // A valid parent is a cell of the table, and cells have no children; answering the row count
    // there would describe a tree.
    int rowCount(const QModelIndex& Padre = {}) const override {
        return Padre.isValid() ? 0 : FElaborazione->NumeroRighe();
    }
    int columnCount(const QModelIndex& Padre = {}) const override {
        return Padre.isValid() ? 0 : 1 + int(FDidascalie.size());
    }
    QVariant headerData(int Sezione, Qt::Orientation Verso, int Ruolo) const override {
        if (Verso != Qt::Horizontal || Ruolo != Qt::DisplayRole)
            return QAbstractTableModel::headerData(Sezione, Verso, Ruolo);
        // Grid column n shows caption n - 1, as the tick column has none of its own; value() gives
        // an empty title beyond the end of the list.
        return Sezione == 0 ? QStringLiteral("Selezione") : FDidascalie.value(Sezione - 1);
    }
    QVariant data(const QModelIndex& i, int Ruolo) const override {
        if (!i.isValid())
            return {};
        // The tick cell answers nothing but the check state, so no text is drawn beside the box.
        // The other columns are shifted by one: grid column 3 is the runner's column 2.
        if (i.column() == 0)
            return Ruolo == Qt::CheckStateRole
                       ? QVariant(FElaborazione->Spuntata(i.row()) ? Qt::Checked : Qt::Unchecked)
                       : QVariant();
        return Ruolo == Qt::DisplayRole ? QVariant(FElaborazione->Testo(i.row(), i.column() - 1))
                                        : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // During a run the boxes stop being checkable, but the rows stay enabled and selectable
        // because RigaInElaborazione moves the current row along.
        if (i.column() == 0 && !FElaborazione->InElaborazione())
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& Valore, int Ruolo) override {
        // The run test repeats the one in flags(), since setData can be called by code that never
        // looks at the flags.
        if (i.column() != 0 || Ruolo != Qt::CheckStateRole || FElaborazione->InElaborazione())
            return false;
        FElaborazione->ImpostaSpunta(i.row(), Valore.toInt() == Qt::Checked);
        return true;
    }

private:
    // Not owned. It must be valid whenever a view queries the model, which is why the window's
    // destructor deletes the grid first.
    TElaborazioneBatch* FElaborazione;
    // Copied at the last Ricarica, so the column count changes only within a model reset.
    QStringList FDidascalie;
};

namespace {

// Least width of the tick column in pixels; AdattaColonne widens it when the title needs more.
constexpr int LarghezzaSelezione = 100;

// Adds a label and its edit to the group, in that order; the label's object name is derived from
// the edit's, so EditStart gets EditStartLabel.
QLineEdit* Limite(QGroupBox* g, const QString& Nome, const QString& Etichetta) {
    NuovaEtichetta(g, g->layout(), Nome + QStringLiteral("Label"), Etichetta);
    auto* e = new QLineEdit(g);
    e->setObjectName(Nome);
    // A limit is a key: a tax code reads whole.
    LarghezzaPerCodice(e);
    g->layout()->addWidget(e);
    return e;
}

QCheckBox* Opzione(QGroupBox* g, const QString& Nome, const QString& Testo) {
    auto* c = new QCheckBox(Testo, g);
    c->setObjectName(Nome);
    g->layout()->addWidget(c);
    return c;
}

} // namespace

TBatchForm::TBatchForm(TParametriBatch Parametri, QWidget* Parent)
    : QDialog(Parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("BatchForm"));
    Elaborazione = new TElaborazioneBatch(std::move(Parametri), this);
    // The caption is read back from the runner because Parametri has just been moved from and its
    // contents can no longer be relied on.
    setWindowTitle(Elaborazione->Parametri().Caption);

    auto* Layout = new QVBoxLayout(this);
    // The command groups go on to a new line rather than make the window wider than the screen.
    auto* Barra = new TLayoutFlusso;
    Layout->addLayout(Barra);

    GruppoSelezione =
        AggiungiBarra(this, Barra, QStringLiteral("Selezione"), QStringLiteral("GruppoSelezione"));
    ButtonSelezionaTutti =
        NuovoPulsante(GruppoSelezione, GruppoSelezione->layout(), QStringLiteral("ButtonSelezionaTutti"),
                      QStringLiteral("Seleziona tutti"));
    ButtonDeselezionaTutti =
        NuovoPulsante(GruppoSelezione, GruppoSelezione->layout(), QStringLiteral("ButtonDeselezionaTutti"),
                      QStringLiteral("Deseleziona tutti"));

    GruppoLimiti =
        AggiungiBarra(this, Barra, QStringLiteral("Imposta limiti"), QStringLiteral("GruppoLimiti"));
    EditStart = Limite(GruppoLimiti, QStringLiteral("EditStart"), QStringLiteral("Da:"));
    ButtonAnagraficaStart =
        NuovoPulsante(GruppoLimiti, GruppoLimiti->layout(), QStringLiteral("ButtonAnagraficaStart"),
                      QStringLiteral("Anagrafica"));
    EditEnd = Limite(GruppoLimiti, QStringLiteral("EditEnd"), QStringLiteral("A:"));
    ButtonAnagraficaEnd = NuovoPulsante(GruppoLimiti, GruppoLimiti->layout(),
                                        QStringLiteral("ButtonAnagraficaEnd"), QStringLiteral("Anagrafica"));
    NuovaEtichetta(GruppoLimiti, GruppoLimiti->layout(), QStringLiteral("LabelF8"),
                   QStringLiteral("F8 - Lista"));
    ButtonReimpostaLimiti =
        NuovoPulsante(GruppoLimiti, GruppoLimiti->layout(), QStringLiteral("ButtonReimpostaLimiti"),
                      QStringLiteral("Reimposta limiti"));

    GruppoEsporta = AggiungiBarra(this, Barra, QStringLiteral("Esporta"), QStringLiteral("GruppoEsporta"));
    ButtonExcel = NuovoPulsante(GruppoEsporta, GruppoEsporta->layout(), QStringLiteral("ButtonExcel"),
                                QStringLiteral("Excel"));

    GruppoAzioni = AggiungiBarra(this, Barra, QStringLiteral("Azioni"), QStringLiteral("GruppoAzioni"));
    BtnElabora = NuovoPulsante(GruppoAzioni, GruppoAzioni->layout(), QStringLiteral("BtnElabora"),
                               QStringLiteral("Elabora"));
    BtnElabora->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));

    GruppoOpzioni = AggiungiBarra(this, Barra, QStringLiteral("Opzioni"), QStringLiteral("GruppoOpzioni"));
    CheckBoxMain =
        Opzione(GruppoOpzioni, QStringLiteral("CheckBoxMain"), QStringLiteral("Testo da assegnare"));
    CheckBoxDocumentale = Opzione(GruppoOpzioni, QStringLiteral("CheckBoxDocumentale"),
                                  QStringLiteral("Archiviazione documentale"));
    CheckBoxEntratel = Opzione(GruppoOpzioni, QStringLiteral("CheckBoxEntratel"),
                               QStringLiteral("Stampa protocollo Entratel"));
    CheckBoxDefinitiva =
        Opzione(GruppoOpzioni, QStringLiteral("CheckBoxDefinitiva"), QStringLiteral("Definitiva"));
    // Ticked before the toggled signal is connected further down, so the runner does not hear of
    // it; PreparaApertura hands the state over explicitly.
    CheckBoxDefinitiva->setChecked(true);

    Griglia = new QTableView(this);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    // The window, not the grid, is the parent, so deleting the grid leaves the model alone until
    // the window's other children go.
    FModello = new TModelloBatch(Elaborazione, this);
    Griglia->setModel(FModello);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    // No editor opens on a cell, yet the ticks still work: the item delegate handles a click on a
    // check box itself and calls setData without an editor.
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->horizontalHeader()->setSectionsMovable(false);
    Griglia->verticalHeader()->hide();
    Layout->addWidget(Griglia, 1);

    auto* Stato = new QHBoxLayout;
    LabelStato = NuovaEtichetta(this, Stato, QStringLiteral("LabelStato"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    Stato->addWidget(ProgressBar, 1);
    Layout->addLayout(Stato);

    // Upper case as typed; each typed text that fits the mask becomes the limit.
    for (QLineEdit* e : {EditStart, EditEnd}) {
        e->installEventFilter(this);
        // textEdited comes only from the user's typing, not from setText, so rewriting the text in
        // upper case here does not call this slot again.
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& Testo) {
            const int Cursore = e->cursorPosition();
            e->setText(Testo.toUpper());
            // setText puts the cursor at the end, so the position saved before it is restored;
            // otherwise a letter typed at position 4 of a longer code would send the next one to
            // the end.
            e->setCursorPosition(Cursore);
            if (e == EditStart)
                Elaborazione->ImpostaDa(e->text());
            else
                Elaborazione->ImpostaA(e->text());
        });
    }
    // Return, Enter and the arrow keys are taken by eventFilter, so for them this signal comes
    // from the focus move that SpostaFocus posts.
    connect(EditStart, &QLineEdit::editingFinished, this, &TBatchForm::EditStartExit);
    connect(EditEnd, &QLineEdit::editingFinished, this, &TBatchForm::EditEndExit);
    connect(ButtonAnagraficaStart, &QPushButton::clicked, Elaborazione, &TElaborazioneBatch::ScegliDa);
    connect(ButtonAnagraficaEnd, &QPushButton::clicked, Elaborazione, &TElaborazioneBatch::ScegliA);
    connect(ButtonReimpostaLimiti, &QPushButton::clicked, this, &TBatchForm::AssegnaMinMax);
    connect(ButtonSelezionaTutti, &QPushButton::clicked, this, [this] { Elaborazione->SelDeselTutti(true); });
    connect(ButtonDeselezionaTutti, &QPushButton::clicked, this,
            [this] { Elaborazione->SelDeselTutti(false); });
    connect(ButtonExcel, &QPushButton::clicked, this, &TBatchForm::EsportaGriglia);
    connect(BtnElabora, &QPushButton::clicked, this, &TBatchForm::BtnElaboraClick);
    connect(CheckBoxMain, &QCheckBox::toggled, this, [this](bool v) { Elaborazione->Principale = v; });
    connect(CheckBoxDocumentale, &QCheckBox::toggled, this,
            [this](bool v) { Elaborazione->Documentale = v; });
    connect(CheckBoxEntratel, &QCheckBox::toggled, Elaborazione, &TElaborazioneBatch::ImpostaEntratel);
    connect(CheckBoxDefinitiva, &QCheckBox::toggled, Elaborazione, &TElaborazioneBatch::ImpostaDefinitiva);

    // Between objects of one thread Qt runs these slots directly inside the emitting call, so the
    // runner waits until the window has finished each update.
    connect(Elaborazione, &TElaborazioneBatch::LimitiCambiati, this, &TBatchForm::AggiornaLimiti);
    connect(Elaborazione, &TElaborazioneBatch::RigheCaricate, this, &TBatchForm::RigheCaricate);
    connect(Elaborazione, &TElaborazioneBatch::SpunteCambiate, FModello, &TModelloBatch::SpunteCambiate);
    connect(Elaborazione, &TElaborazioneBatch::InElaborazioneCambiato, this, &TBatchForm::InizioFine);
    connect(Elaborazione, &TElaborazioneBatch::RigaInElaborazione, this, &TBatchForm::RigaInElaborazione);

    resize(1000, 600);
    AdattaFormAMainForm(this, true, true);
}

// QObject deletes its children in the order they were added, and the runner was created before the
// grid. Deleting the grid by hand also takes it off the list of children, so it is not deleted
// twice.
TBatchForm::~TBatchForm() {
    // The grid reads the runner's rows while it goes: it goes before the runner.
    delete Griglia;
}

// The runner works out its initial options first, because the main box and the archive box are
// then set from its Principale and Documentale. The other two boxes take their state from PrgConf.
void TBatchForm::ImpostaOpzioni(const QString& TestoPrincipale, bool Entratel, bool Definitiva) {
    Elaborazione->ImpostaOpzioniIniziali(TestoPrincipale);
    CheckBoxMain->setText(TestoPrincipale);
    CheckBoxMain->setChecked(Elaborazione->Principale);
    CheckBoxMain->setVisible(!TestoPrincipale.isEmpty());
    CheckBoxDocumentale->setChecked(Elaborazione->Documentale);
    CheckBoxDocumentale->setVisible(TElaborazioneBatch::TestoArchiviazione(TestoPrincipale));
    CheckBoxEntratel->setChecked(PrgConf.ProtocolloEntratel.StampaProtocollo);
    CheckBoxEntratel->setVisible(Entratel);
    CheckBoxDefinitiva->setChecked(PrgConf.Definitiva.Valore);
    CheckBoxDefinitiva->setVisible(Definitiva);
    // isHidden is asked rather than isVisible: the window is not shown yet, and until then
    // isVisible is false for each box, which would hide the group every time.
    GruppoOpzioni->setVisible(!CheckBoxMain->isHidden() || !CheckBoxDocumentale->isHidden() ||
                              !CheckBoxEntratel->isHidden() || !CheckBoxDefinitiva->isHidden());
}

void TBatchForm::PreparaApertura() {
    for (QLineEdit* e : {EditStart, EditEnd}) {
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(Elaborazione->MascheraLimiti()), e));
        e->clear();
    }
    // The toggled signals are not enough to set these two. If Definitiva is on in PrgConf, the box
    // was already ticked by the constructor, setChecked(true) changes nothing and no signal is
    // sent; the runner learns the value only here.
    Elaborazione->ImpostaEntratel(CheckBoxEntratel->isChecked());
    Elaborazione->ImpostaDefinitiva(CheckBoxDefinitiva->isChecked());
    // Queued, so it runs when the modal loop starts handling events and not while the caller is
    // still setting the window up.
    QMetaObject::invokeMethod(this, &TBatchForm::DopoApertura, Qt::QueuedConnection);
}

void TBatchForm::DopoApertura() {
    // Lets the window paint itself before the load, which occupies this same thread.
    QCoreApplication::processEvents();
    AssegnaMinMax();
}

// Serves both the first load and "Reimposta limiti". Exceptions are caught here because both
// callers are reached from Qt's event loop, through which an exception must not pass.
void TBatchForm::AssegnaMinMax() {
    try {
        Elaborazione->AssegnaMinMax();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AssegnaMinMax"));
    }
}

// setText does not emit textEdited, so showing the runner's limits does not send them back to it
// through ImpostaDa and ImpostaA.
void TBatchForm::AggiornaLimiti() {
    EditStart->setText(Elaborazione->Da());
    EditEnd->setText(Elaborazione->A());
}

// The flag keeps a mere walk through the field from reloading the rows, which would lose the ticks
// the user has changed.
void TBatchForm::EditStartExit() {
    if (!Elaborazione->DaModificato)
        return;
    Elaborazione->CreateBatchQuery(true);
    Elaborazione->DaModificato = false;
}

void TBatchForm::EditEndExit() {
    if (!Elaborazione->AModificato)
        return;
    Elaborazione->CreateBatchQuery(true);
    Elaborazione->AModificato = false;
}

void TBatchForm::RigheCaricate() {
    // Comes first: the widths, the minimum sizes and the current row below all refer to the new
    // columns and rows.
    FModello->Ricarica();
    // Designed widths: the text's or caption's length, fixed ones for the usual columns; then
    // fitted to the grid.
    const TElaborazioneBatch& e = *Elaborazione;
    const QStringList Didascalie = e.Didascalie();
    const int M = Griglia->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const QString& Cognome = PrgConf.CurrDich.NomeCampoCognome;
    const QString& Nome = PrgConf.CurrDich.NomeCampoNome;
    FLarghezze.clear();
    for (int i = 0; i < e.NumeroCampi(); ++i) {
        const TCampo* f = e.TV()->Fields(i);
        const QString n = f->FieldName();
        // The longer of caption and field size, counted in widths of the letter M, plus 50 pixels.
        // With a caption of 12 characters, a size of 16 and an M of 10 pixels this gives 16 * 10 +
        // 50 = 210.
        int l = qMax(int(Didascalie.value(i).size()), f->Size()) * M + 50;
        if (n.compare(CampoKey1, Qt::CaseInsensitive) == 0)
            l = 180;
        else if (n.compare(QLatin1String("key3"), Qt::CaseInsensitive) == 0)
            l = 50;
        else if (!Nome.isEmpty() && n.compare(Nome, Qt::CaseInsensitive) == 0)
            l = 200;
        else if (!Cognome.isEmpty() && n.compare(Cognome, Qt::CaseInsensitive) == 0)
            l = Nome.isEmpty() ? 350 : 200;
        // Entry i belongs to grid column i + 1, the offset AdattaColonne applies.
        FLarghezze << l;
    }
    AdattaColonne();
    if (FModello->rowCount() > 0)
        Griglia->setCurrentIndex(FModello->index(0, 0));
    Griglia->setFocus();
}

// Each column is at least as wide as its title and the texts it shows, so that neither is cut;
// where the grid has room to spare the designed widths share it out, where it has not the grid
// scrolls sideways.
void TBatchForm::AdattaColonne() {
    const QHeaderView* Testata = Griglia->horizontalHeader();
    const auto Minima = [this, Testata](int Colonna) {
        // QTableView redeclares sizeHintForColumn as protected, while it is public in
        // QAbstractItemView. The cast only gets past the access rule; the call is virtual and
        // still runs the table's own version.
        return qMax(Testata->sectionSizeHint(Colonna), static_cast<const QAbstractItemView*>(Griglia)->sizeHintForColumn(Colonna));
    };
    Griglia->setColumnWidth(0, qMax(LarghezzaSelezione, Minima(0)));
    const int Disponibile = Griglia->viewport()->width() - Griglia->columnWidth(0);
    int Totale = 0;
    for (int l : FLarghezze)
        Totale += l;
    // No widths exist before the first load, yet the window is already resized then. Returning
    // here also keeps Totale from being a zero divisor below.
    if (Totale <= 0)
        return;
    for (int i = 0; i < FLarghezze.size(); ++i) {
        // Widths of 180, 200 and 200 total 580; with 870 pixels free they become 270, 300 and 300.
        // The division rounds down, so the shares never exceed the free width. With only 500 free
        // the share is 0 and each column falls back to its minimum.
        const int Quota = Totale <= Disponibile ? FLarghezze[i] * Disponibile / Totale : 0;
        Griglia->setColumnWidth(i + 1, qMax(Minima(i + 1), Quota));
    }
}

void TBatchForm::resizeEvent(QResizeEvent* Evento) {
    QDialog::resizeEvent(Evento);
    AdattaColonne();
}

// Called with true when a run starts and with false when it ends. The two must come in pairs,
// since the wait cursor set by the first is undone by the second. The actions group is left
// enabled because its button now serves to stop the run.
void TBatchForm::InizioFine(bool InElaborazione) {
    for (QWidget* w : {static_cast<QWidget*>(GruppoSelezione), static_cast<QWidget*>(GruppoLimiti),
                       static_cast<QWidget*>(GruppoEsporta)})
        w->setEnabled(!InElaborazione);
    FModello->StatoCambiato();
    BtnElabora->setText(InElaborazione ? QStringLiteral("Interrompi") : QStringLiteral("Elabora"));
    BtnElabora->setIcon(style()->standardIcon(InElaborazione ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    // The bar counts all the loaded rows, not just the ticked ones, because RigaInElaborazione
    // passes a row number. With 10 rows and the last tick on row 7 it ends at 7.
    ProgressBar->setRange(0, Elaborazione->NumeroRighe());
    ProgressBar->setValue(0);
    ProgressBar->setVisible(InElaborazione);
    LabelStato->clear();
    repaint();
    if (InElaborazione) {
        ImpostaCursore(Qt::WaitCursor);
        Griglia->setFocus();
        QCoreApplication::processEvents();
    } else {
        QCoreApplication::processEvents();
        RipristinaCursore();
    }
}

// Riga counts from 1, the model from 0. Making the row current also scrolls the grid to it.
void TBatchForm::RigaInElaborazione(int Riga, const QString& Chiave) {
    Griglia->setCurrentIndex(FModello->index(Riga - 1, 0));
    LabelStato->setText(QStringLiteral("Codice: ") + Chiave);
    ProgressBar->setValue(Riga);
    repaint();
    // The user's "Interrompi" is handled here, between two rows.
    QCoreApplication::processEvents();
}

// Can be entered twice: the first click is still inside Elabora when a second one, delivered
// between two rows, takes the branch below.
void TBatchForm::BtnElaboraClick() {
    if (Elaborazione->InElaborazione()) {
        // An agreed stop is only noted. Closing is left to the outer call, which gets control back
        // once Elabora returns.
        if (Elaborazione->ChiediInterruzione())
            FAnnullaAllaFine = true;
        return;
    }
    switch (Elaborazione->Elabora()) {
    case TElaborazioneBatch::esOk:
        done(QDialog::Accepted);
        return;
    case TElaborazioneBatch::esAnnullato:
        done(QDialog::Rejected);
        return;
    // Any other outcome keeps the window open so that the user can change the ticks and try again,
    // unless a stop was agreed to during the run.
    default:
        if (FAnnullaAllaFine)
            done(QDialog::Rejected);
        return;
    }
}

// QDialog sends both Esc and the title bar's close button here, so neither can close the window
// under a run. The window stays up until the outer BtnElaboraClick ends it.
void TBatchForm::reject() {
    if (Elaborazione->InElaborazione())
        BtnElaboraClick();
    else
        QDialog::reject();
}

void TBatchForm::EsportaGriglia() {
    if (Elaborazione->InElaborazione())
        return;
    bool EspandiTutto = true;
    bool TutteLeRighe = true;
    if (!ServiziEsterni().GetOpzioniEsportaGriglia(EspandiTutto, TutteLeRighe))
        return;
    if (TutteLeRighe) {
        EsprtaInXLS(Griglia, {}, true);
        return;
    }
    // The partial export works from the grid's selection, so the ticks are turned into selected
    // rows: ticks on rows 2 and 5 select those two. Clearing first drops the current row, which
    // would otherwise go along even when unticked.
    Griglia->setSelectionMode(QAbstractItemView::MultiSelection);
    Griglia->clearSelection();
    for (int r = 0; r < FModello->rowCount(); ++r)
        if (Elaborazione->Spuntata(r))
            Griglia->selectionModel()->select(FModello->index(r, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // No early return here, because single selection must be restored below in this case too.
    if (Griglia->selectionModel()->selectedRows().isEmpty())
        ViewMessaggioStr(QStringLiteral("Nessun elemento selezionato"), {}, mtInformation);
    else
        EsprtaInXLS(Griglia, {}, false);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
}

// Posted rather than done at once, so that the key event is over before focus leaves the edit.
// Leaving it can start a load through EditStartExit or EditEndExit. With the window as context,
// the call is dropped if the window goes first.
void TBatchForm::SpostaFocus(QWidget* Destinazione) {
    QMetaObject::invokeMethod(
        this, [Destinazione] { Destinazione->setFocus(); }, Qt::QueuedConnection);
}

// Down and Enter go from the first limit to the second and then to the grid; Up goes the other
// way, and from the first limit to the grid. Returning true keeps Enter from QDialog, where it can
// press a default button.
bool TBatchForm::eventFilter(QObject* Oggetto, QEvent* Evento) {
    if (Evento->type() != QEvent::KeyPress || (Oggetto != EditStart && Oggetto != EditEnd))
        return QDialog::eventFilter(Oggetto, Evento);
    const bool Inizio = Oggetto == EditStart;
    switch (static_cast<QKeyEvent*>(Evento)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        // The cast gives both branches of the conditional one type, QWidget*.
        SpostaFocus(Inizio ? static_cast<QWidget*>(EditEnd) : Griglia);
        return true;
    case Qt::Key_Up:
        SpostaFocus(Inizio ? static_cast<QWidget*>(Griglia) : EditStart);
        return true;
    case Qt::Key_F8:
        (Inizio ? ButtonAnagraficaStart : ButtonAnagraficaEnd)->click();
        return true;
    default:
        return QDialog::eventFilter(Oggetto, Evento);
    }
}

// ---------------------------------------------------------------------------------------------
// Entry points

bool ViewBatchFormParams(const TBatchEventCallBack& BatchEvent,
                         const TBatchEventParamsCallBack& BatchEventParams, const TArrayOfPointer& Data,
                         bool Key1IsCodFisc, const TArrayOfString& NomeColonna, const QString& NomeTabella,
                         const QString& NomeCampo, bool TipoCampoInteger, const QString& Caption,
                         const QString& TestoPrincipale, bool Entratel, bool Definitiva, bool EnableLock,
                         QStringList* ChiaviEscluse) {
    if (!BatchEvent && !BatchEventParams) {
        ViewMessaggio(
            {QStringLiteral("BatchEventCallBack = nil"), QStringLiteral("BatchEventParamsCallBack = nil")},
            PrgConf.AppInfo.Titolo, mtError);
        return false;
    }
    // Filled by position, so the order here must follow the order of the fields in
    // TParametriBatch.
    TParametriBatch p{BatchEvent, BatchEventParams, Data,    Key1IsCodFisc, NomeColonna, NomeTabella,
                      NomeCampo,  TipoCampoInteger, Caption, EnableLock};
    if (PrgConf.CommandLine.ExpoDV) {
        // Batch mode: the whole list, no window.
        TElaborazioneBatch e(std::move(p));
        e.ImpostaOpzioniIniziali(TestoPrincipale);
        bool Ok = false;
        try {
            e.AssegnaMinMax();
            // Ticking follows the load, since it acts on the rows AssegnaMinMax has brought in.
            e.SelDeselTutti(true);
            Ok = e.Elabora() == TElaborazioneBatch::esOk;
        } catch (...) {
            SegnalaEccezione(QStringLiteral("AssegnaMinMax"));
        }
        // Also reached after an exception; Ok is then still false, and the caller receives the
        // keys left out so far.
        if (ChiaviEscluse)
            *ChiaviEscluse = e.ChiaviEscluse();
        return Ok;
    }
    TBatchForm Form(std::move(p), GetMainForm());
    // Must come before PreparaApertura, which passes the state of the boxes set here to the
    // runner.
    Form.ImpostaOpzioni(TestoPrincipale, Entratel, Definitiva);
    Form.PreparaApertura();
    const bool Ok = Risponditore().EseguiFinestra(Form) == QDialog::Accepted;
    // The runner belongs to Form and goes with it on return, so the keys are copied out first.
    if (ChiaviEscluse)
        *ChiaviEscluse = Form.Elaborazione->ChiaviEscluse();
    return Ok;
}

bool ViewBatchForm(const TBatchEventCallBack& BatchEvent, bool Key1IsCodFisc,
                   const TArrayOfString& NomeColonna, const QString& NomeTabella, const QString& NomeCampo,
                   bool TipoCampoInteger, const QString& Caption, const QString& TestoPrincipale,
                   bool Entratel, bool Definitiva, bool EnableLock, QStringList* ChiaviEscluse) {
    // With no second step and no Data passed, an unset BatchEvent ends in the error message of
    // ViewBatchFormParams.
    return ViewBatchFormParams(BatchEvent, {}, {}, Key1IsCodFisc, NomeColonna, NomeTabella, NomeCampo,
                               TipoCampoInteger, Caption, TestoPrincipale, Entratel, Definitiva, EnableLock,
                               ChiaviEscluse);
}
