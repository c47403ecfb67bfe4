/*
 * Shows the records of a dataset as a sortable, optionally grouped table. The model copies no
 * values: it keeps a list of signed record numbers, one per visible row, and reads the dataset
 * each time a cell is asked for. That list is rebuilt on reload, sort and change of grouping, so
 * records added or removed in the dataset appear only after a reload. The table view adds what the
 * model cannot hold: spans for group rows, column widths, and the step from the dataset's current
 * record to the selected row.
 */
#include "masks/LibModelloDataSet.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"

#include <algorithm>
#include <numeric>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>

// Three-way comparison that the sort and the grouping share, so rows that compare equal here also
// fall in the same group. An empty value comes before a filled one: with only A empty the result
// is 0 - 1 = -1, and two empty values are equal.
int ConfrontaValoriGriglia(const QVariant& A, const QVariant& B) {
    const bool nullaA = ValoreVuoto(A);
    const bool nullaB = ValoreVuoto(B);
    if (nullaA || nullaB)
        return int(nullaB) - int(nullaA);
    // One string is enough to compare both sides as text, ignoring case, so "Roma" and "ROMA" are
    // equal.
    if (A.typeId() == QMetaType::QString || B.typeId() == QMetaType::QString)
        return A.toString().compare(B.toString(), Qt::CaseInsensitive);
    const QPartialOrdering o = QVariant::compare(A, B);
    // Values that QVariant cannot order count as equal, and the stable sorts then leave them in
    // their previous order.
    return o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
}

TModelloDataSet::TModelloDataSet(TDataSet* DataSet, QList<TColonnaGriglia> Colonne, QObject* Parent)
    : QAbstractTableModel(Parent), FDataSet(DataSet), FColonne(std::move(Colonne)) {
    CostruisciOrdine();
}

void TModelloDataSet::Ricarica() {
    beginResetModel();
    CostruisciOrdine();
    endResetModel();
}

// A negative Campo turns grouping off. The spans of the group rows belong to the view, which sets
// them in its own Ricarica or ImpostaModello.
void TModelloDataSet::ImpostaRaggruppamento(int Campo, const QString& Caption) {
    FCampoGruppo = Campo;
    FCaptionGruppo = Caption;
    Ricarica();
}

void TModelloDataSet::sort(int Colonna, Qt::SortOrder Ordine) {
    if (Colonna < 0 || Colonna >= FColonne.size())
        return;
    // Column and direction are stored, not just applied, so that later reloads rebuild the same
    // order.
    FColonnaOrdine = Colonna;
    FVersoOrdine = Ordine;
    Q_EMIT layoutAboutToBeChanged();
    CostruisciOrdine();
    Q_EMIT layoutChanged();
}

// Builds FOrdine, from visible row to record, and its inverse FRighe. Record numbers start at 1,
// which leaves the sign free to mark a group row: it holds the negated number of the group's first
// record. With group values B, A, B for records 1 to 3, the sorted numbers are 2, 1, 3, FOrdine
// becomes -2, 2, -1, 1, 3 and FRighe becomes 3, 1, 4.
void TModelloDataSet::CostruisciOrdine() {
    // A missing or closed dataset counts as zero records, which leaves both lists empty.
    const int n = FDataSet && FDataSet->Active() ? FDataSet->RecordCount() : 0;
    QList<int> numeri(n);
    std::iota(numeri.begin(), numeri.end(), 1);
    const int campo = FColonnaOrdine >= 0 ? FColonne[FColonnaOrdine].Campo : -1;
    if (campo >= 0) {
        const bool discendente = FVersoOrdine == Qt::DescendingOrder;
        std::stable_sort(numeri.begin(), numeri.end(), [&](int a, int b) {
            const int c = ConfrontaValoriGriglia(FDataSet->ValoreRiga(a, campo), FDataSet->ValoreRiga(b, campo));
            // Descending order tests c > 0 instead of reversing the sorted list, so equal records
            // stay in dataset order in both directions.
            return discendente ? c > 0 : c < 0;
        });
    }
    FOrdine.clear();
    if (FCampoGruppo < 0) {
        FOrdine = std::move(numeri);
    } else {
        // This second sort must be stable and come after the column sort: it gathers the groups,
        // in ascending order, and keeps the column order inside each of them.
        std::stable_sort(numeri.begin(), numeri.end(), [&](int a, int b) {
            return ConfrontaValoriGriglia(FDataSet->ValoreRiga(a, FCampoGruppo),
                                          FDataSet->ValoreRiga(b, FCampoGruppo)) < 0;
        });
        FOrdine.reserve(n + 16);
        for (int i = 0; i < n; ++i) {
            // A group row opens before the first record and wherever the value differs from the
            // previous record's, which works because equal values are now adjacent.
            if (i == 0 || ConfrontaValoriGriglia(FDataSet->ValoreRiga(numeri[i - 1], FCampoGruppo),
                                                 FDataSet->ValoreRiga(numeri[i], FCampoGruppo)) != 0)
                FOrdine << -numeri[i];
            FOrdine << numeri[i];
        }
    }
    FRighe = QList<int>(n, -1);
    for (int r = 0; r < FOrdine.size(); ++r)
        if (FOrdine[r] > 0)
            FRighe[FOrdine[r] - 1] = r;
}

bool TModelloDataSet::RigaDiGruppo(int Riga) const {
    return Riga >= 0 && Riga < FOrdine.size() && FOrdine[Riga] < 0;
}

// Returns 0, which is no record's number, for a group row or a row out of range.
int TModelloDataSet::Numero(int Riga) const {
    return Riga >= 0 && Riga < FOrdine.size() && FOrdine[Riga] > 0 ? FOrdine[Riga] : 0;
}

// Inverse of Numero; returns -1 when the record has no row.
int TModelloDataSet::Riga(int Numero) const {
    return Numero >= 1 && Numero <= FRighe.size() ? FRighe[Numero - 1] : -1;
}

int TModelloDataSet::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(FOrdine.size());
}

int TModelloDataSet::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(FColonne.size());
}

QVariant TModelloDataSet::data(const QModelIndex& Indice, int Ruolo) const {
    if (!Indice.isValid() || Indice.row() >= FOrdine.size() || Indice.column() >= FColonne.size())
        return {};
    // The sign must be checked before use, since a negative entry is not a record number.
    const int voce = FOrdine[Indice.row()];
    if (voce < 0) {
        // The group's row: its caption and value, in the first column (the view spans it).
        if (Indice.column() != 0 || Ruolo != Qt::DisplayRole)
            return {};
        return QString(FCaptionGruppo + QStringLiteral(": ") + TestoValore(FDataSet->ValoreRiga(-voce, FCampoGruppo)));
    }
    const TColonnaGriglia& c = FColonne[Indice.column()];
    const QVariant valore = FDataSet->ValoreRiga(voce, c.Campo);
    switch (Ruolo) {
    case Qt::DisplayRole:
        return c.Selezione ? QVariant() : QVariant(TestoValore(valore));
    case RuoloValoreEsportato:
        // Hands out the raw value, where the display role gives its text.
        return c.Selezione ? QVariant() : valore;
    case Qt::CheckStateRole:
        return c.Selezione ? QVariant(valore.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        if (c.Centrata || c.Selezione)
            return int(Qt::AlignCenter);
        return ValoreNumerico(valore) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TModelloDataSet::headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo) const {
    if (Orientamento != Qt::Horizontal || Sezione < 0 || Sezione >= FColonne.size())
        return QAbstractTableModel::headerData(Sezione, Orientamento, Ruolo);
    if (Ruolo == Qt::DisplayRole)
        return FColonne[Sezione].Caption;
    if (Ruolo == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TModelloDataSet::flags(const QModelIndex& Indice) const {
    if (!Indice.isValid())
        return Qt::NoItemFlags;
    // Group rows are enabled but cannot be selected.
    if (RigaDiGruppo(Indice.row()))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // value() yields a default column for an index out of range, where operator[] would not check.
    if (FColonne.value(Indice.column()).Selezione)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TModelloDataSet::setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo) {
    if (Ruolo != Qt::CheckStateRole || !FColonne.value(Indice.column()).Selezione || !OnSpunta)
        return false;
    const int numero = Numero(Indice.row());
    if (numero == 0)
        return false;
    // The model stores no tick itself: OnSpunta receives the record number and the new state, and
    // dataChanged then makes the views read the cell again through data().
    OnSpunta(numero, Valore.toInt() == Qt::Checked);
    Q_EMIT dataChanged(Indice, Indice, {Qt::CheckStateRole});
    return true;
}

// ---------------------------------------------------------------------------------------------
// The table

TTabellaDataSet::TTabellaDataSet(QWidget* Parent) : QTableView(Parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
}

void TTabellaDataSet::ImpostaModello(TModelloDataSet* Modello) {
    FModello = Modello;
    setModel(Modello);
    ImpostaSpan();
}

// Sets each column's resize mode and width. Columns with a LetteraStato are fixed; the others
// stretch when Condivise is true and can be resized by the user otherwise.
void TTabellaDataSet::ApplicaLarghezze(bool Condivise) {
    if (!FModello)
        return;
    QHeaderView* h = horizontalHeader();
    const int carattere = fontMetrics().averageCharWidth();
    // Columns that share the grid's width never shrink below the widest of their titles: where
    // the grid is too narrow for them all it scrolls sideways.
    int titolo = h->minimumSectionSize();
    if (Condivise)
        for (int i = 0; i < FModello->Colonne().size(); ++i)
            if (FModello->Colonne()[i].LetteraStato.isNull())
                titolo = qMax(titolo, h->sectionSizeHint(i));
    h->setMinimumSectionSize(titolo);
    for (int i = 0; i < FModello->Colonne().size(); ++i) {
        const TColonnaGriglia& c = FModello->Colonne()[i];
        const bool fissa = !c.LetteraStato.isNull();
        h->setSectionResizeMode(i, fissa ? QHeaderView::Fixed
                                         : Condivise ? QHeaderView::Stretch : QHeaderView::Interactive);
        // A column of its own width is never narrower than its title.
        const int larghezza = c.Pixel > 0 ? c.Pixel : c.Larghezza * carattere;
        h->resizeSection(i, fissa || Condivise ? larghezza : qMax(larghezza, h->sectionSizeHint(i)));
    }
}

// The order matters: the model's rows must be rebuilt before the spans are set on them and the
// current record is looked up.
void TTabellaDataSet::Ricarica() {
    if (!FModello)
        return;
    FModello->Ricarica();
    ImpostaSpan();
    MostraRigaCorrente();
}

void TTabellaDataSet::ImpostaSpan() {
    // Old spans go first, because row numbers that held a group may now hold a record.
    clearSpans();
    if (!FModello)
        return;
    for (int r = 0; r < FModello->rowCount(); ++r)
        if (FModello->RigaDiGruppo(r))
            setSpan(r, 0, 1, FModello->columnCount());
}

void TTabellaDataSet::MostraRigaCorrente() {
    if (!FModello || !FModello->DataSet())
        return;
    const int riga = FModello->Riga(FModello->DataSet()->RecNo());
    if (riga < 0)
        return;
    // With no current cell the column is -1, so qMax falls back to the first one; otherwise the
    // user's column is kept.
    const QModelIndex i = FModello->index(riga, qMax(0, currentIndex().column()));
    if (i != currentIndex())
        setCurrentIndex(i);
    scrollTo(i);
}

// Gives 0 when there is no model, no current cell or a group row is current.
int TTabellaDataSet::NumeroCorrente() const {
    return FModello ? FModello->Numero(currentIndex().row()) : 0;
}

void TTabellaDataSet::showEvent(QShowEvent* Evento) {
    QTableView::showEvent(Evento);
    // A column of its own width shows its title and its texts whole: a code wider than the
    // width it was given is never cut.
    QHeaderView* h = horizontalHeader();
    // Only columns in Interactive mode are adjusted, and they can only grow: the current width
    // takes part in the maximum.
    for (int i = 0; i < h->count(); ++i)
        if (h->sectionResizeMode(i) == QHeaderView::Interactive)
            h->resizeSection(i, std::max({h->sectionSize(i), h->sectionSizeHint(i), sizeHintForColumn(i)}));
}

void TTabellaDataSet::paintEvent(QPaintEvent* Evento) {
    QTableView::paintEvent(Evento);
    if (FModello && FModello->rowCount() == 0) {
        // The base class has finished painting by now, so a second painter can open on the
        // viewport and draw the text over the empty grid.
        QPainter p(viewport());
        p.drawText(viewport()->rect().adjusted(0, 20, 0, 0), Qt::AlignHCenter | Qt::AlignTop, TestoVuoto);
    }
}

// Creates a titled group box with an empty horizontal layout and appends it to Riga. Callers reach
// that layout through the returned box's layout().
QGroupBox* AggiungiBarra(QWidget* Parent, QLayout* Riga, const QString& Caption, const QString& Nome) {
    auto* b = new QGroupBox(Caption, Parent);
    b->setObjectName(Nome);
    // Passing the box to the constructor installs the layout on it and gives the box its
    // ownership, so the pointer need not be kept.
    new QHBoxLayout(b);
    Riga->addWidget(b);
    return b;
}
