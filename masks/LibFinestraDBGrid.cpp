/*
 * Builds the dialog around a TDBGridForm: bars on top, the table in the middle, the navigator and
 * closing buttons below. What the user does goes to the form through the connections made in the
 * constructor; the form answers through the TVistaDBGridForm methods, which read its state back
 * into the widgets. ImpostaVista ties the two together at the end of construction and unties them
 * in the destructor, so the form must outlive the window. The table can also hold group rows, so a
 * table row is turned into a record number by FModello->Numero before the form gets it.
 */
#include "masks/LibFinestraDBGrid.h"

#include "database/sessione/LibDB.h"
#include "framework/LibDesktop.h"
#include "framework/LibLayoutFlusso.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

TFinestraDBGrid::TFinestraDBGrid(TDBGridForm& Form, QWidget* Parent) : QDialog(Parent), FForm(Form) {
    setObjectName(QStringLiteral("DBGridForm"));
    setWindowTitle(Form.Caption);
    setSizeGripEnabled(true);
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);

    // The bars go on to a new line rather than make the window wider than the screen.
    auto* barre = new TLayoutFlusso;
    BarRicerca = AggiungiBarra(this, barre, QStringLiteral("Ricerca"), QStringLiteral("BarRicerca"));
    InBarra(BarRicerca, new QLabel(QStringLiteral("Colonna"), BarRicerca));
    EditColonna = InBarra(BarRicerca, new QComboBox(BarRicerca));
    InBarra(BarRicerca, new QLabel(QStringLiteral("Testo"), BarRicerca));
    EditTesto = InBarra(BarRicerca, new QLineEdit(BarRicerca));
    ButtonCerca = InBarra(BarRicerca, new QPushButton(QStringLiteral("Cerca"), BarRicerca));
    BarEsporta = AggiungiBarra(this, barre, QStringLiteral("Esporta"), QStringLiteral("BarEsporta"));
    EsportaExcel = InBarra(BarEsporta, new QPushButton(QStringLiteral("Excel"), BarEsporta));
    EsportaInXML = InBarra(BarEsporta, new QPushButton(QStringLiteral("XML"), BarEsporta));
    BarFiltro = AggiungiBarra(this, barre, QStringLiteral("Filtro"), QStringLiteral("BarFiltro"));
    // The check boxes are appended in the order of the form's list, because RicercaCambiata pairs
    // the two lists by index.
    for (const TCasellaFiltro& s : Form.CaselleStato()) {
        QCheckBox* c = InBarra(BarFiltro, new QCheckBox(s.Caption, BarFiltro));
        CaselleStato << c;
        // Copied so that the lambda holds the letter itself and not the loop's reference, which is
        // gone when the box is toggled.
        const QChar lettera = s.Lettera;
        connect(c, &QCheckBox::toggled, this, [this, lettera](bool Spuntata) {
            FForm.SpuntaCasellaStato(lettera, Spuntata);
        });
    }
    BarAnagUnica = AggiungiBarra(this, barre, QStringLiteral("Anagrafica centrale"), QStringLiteral("BarAnagUnica"));
    ButtonNuovaAU = InBarra(BarAnagUnica, new QPushButton(QStringLiteral("Nuova"), BarAnagUnica));
    layout->addLayout(barre);
    // Every bar is built even when it stays hidden, so the widget pointers are valid whatever the
    // form shows.
    BarRicerca->setVisible(Form.BarRicercaVisibile);
    BarEsporta->setVisible(Form.BarEsportaVisibile);
    BarFiltro->setVisible(Form.BarFiltroVisibile());
    BarAnagUnica->setVisible(Form.BarAnagUnicaVisibile);

    LabelHeader = new QLabel(Form.Header, this);
    LabelSubHeader = new QLabel(Form.SubHeader, this);
    LabelHeader->setVisible(!Form.Header.isEmpty());
    LabelSubHeader->setVisible(!Form.SubHeader.isEmpty());
    layout->addWidget(LabelHeader);
    layout->addWidget(LabelSubHeader);

    TableView = new TTabellaDataSet(this);
    TableView->setObjectName(QStringLiteral("TableView"));
    FModello = new TModelloDataSet(Form.DataSet(), Form.Colonne(), TableView);
    // A negative index means no grouping. The grouping is set before the table receives the model.
    if (Form.ColonnaGruppo() >= 0) {
        const TColonnaGriglia& g = Form.Colonne()[Form.ColonnaGruppo()];
        FModello->ImpostaRaggruppamento(g.Campo, g.Caption);
    }
    TableView->ImpostaModello(FModello);
    // The titles' room counts the sort indicator.
    TableView->horizontalHeader()->setSortIndicatorShown(true);
    TableView->ApplicaLarghezze(Form.ColonneCondividonoLarghezza());
    TableView->installEventFilter(this);
    layout->addWidget(TableView, 1);

    auto* piede = new QHBoxLayout;
    const char* const suggerimenti[] = {"Primo", "Pagina precedente", "Precedente", "Successivo", "Pagina successiva",
                                        "Ultimo"};
    const char* const simboli[] = {"|<", "<<", "<", ">", ">>", ">|"};
    // Runs parallel to the two arrays above. INT_MIN and INT_MAX stand for the first and last row,
    // 2 for a page and 1 for a single row, with the sign giving the direction; Naviga decodes
    // them.
    const int passi[] = {INT_MIN, -2, -1, 1, 2, INT_MAX};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(simboli[i]));
        b->setToolTip(QString::fromUtf8(suggerimenti[i]));
        const int passo = passi[i];
        connect(b, &QToolButton::clicked, this, [this, passo] { Naviga(passo); });
        Navigatore << b;
        piede->addWidget(b);
    }
    LabelElementi = new QLabel(this);
    LabelElementi->setObjectName(QStringLiteral("LabelElementi"));
    piede->addWidget(LabelElementi);
    auto* suggerimento = new QLabel(
        QStringLiteral(" Fare click sul titolo della colonna per ordinare i dati in modo crescente/descrescente"),
        this);
    suggerimento->setWordWrap(true);
    piede->addWidget(suggerimento, 1);
    piede->addStretch();
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    // Neither button may become the dialog's automatic default, or Enter pressed in another
    // control could close the window.
    ButtonOk->setAutoDefault(false);
    ButtonAnnulla->setAutoDefault(false);
    piede->addWidget(ButtonOk);
    piede->addWidget(ButtonAnnulla);
    layout->addLayout(piede);

    for (const TColonnaGriglia& c : Form.Colonne())
        EditColonna->addItem(c.Caption);
    EditColonna->setCurrentIndex(0);

    // The activated signal comes only from a choice by the user, so setting the index in code
    // starts no search. Column and text are passed together whichever of the two changes.
    connect(EditColonna, &QComboBox::activated, this,
            [this] { FForm.ElaboraRicerca(EditColonna->currentText(), EditTesto->text()); });
    connect(EditTesto, &QLineEdit::textChanged, this,
            [this](const QString& Testo) { FForm.ElaboraRicerca(EditColonna->currentText(), Testo); });
    // Without a current cell the column is -1, and the search falls back to column 0.
    connect(ButtonCerca, &QPushButton::clicked, this,
            [this] { FForm.Cerca(qMax(0, TableView->currentIndex().column())); });
    connect(EsportaExcel, &QPushButton::clicked, this,
            [this] { EsprtaInXLS(TableView, QStringLiteral("esporta.xlsx")); });
    connect(EsportaInXML, &QPushButton::clicked, this, [this] { FForm.EsportaInXML(); });
    connect(ButtonNuovaAU, &QPushButton::clicked, this, [this] { FForm.NuovaAnagraficaUnica(); });
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after the table has its model, because a view makes its selection model when
    // it is given a model.
    connect(TableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Indice) { FForm.ScegliRiga(FModello->Numero(Indice.row())); });
    connect(TableView, &QTableView::doubleClicked, this, &TFinestraDBGrid::ScegliSeRigaDati);
    connect(TableView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Colonna) {
        // Must be worked out before FColonnaOrdine is overwritten. Clicking column 2 three times
        // gives ascending, descending, ascending; a click on column 0 then starts again from
        // ascending. The initial -1 equals no column, so the first click sorts ascending.
        FVersoOrdine = Colonna == FColonnaOrdine && FVersoOrdine == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                       : Qt::AscendingOrder;
        FColonnaOrdine = Colonna;
        TableView->horizontalHeader()->setSortIndicator(Colonna, FVersoOrdine);
        FModello->sort(Colonna, FVersoOrdine);
        TableView->Ricarica();
    });

    // Comes last, because the form's calls use the table and the labels built above. The first
    // fill then goes through the same method as later changes.
    Form.ImpostaVista(this);
    RigheCambiate();
}

// Takes the view away from the form, which would otherwise keep a pointer to a destroyed window.
TFinestraDBGrid::~TFinestraDBGrid() {
    FForm.ImpostaVista(nullptr);
}

void TFinestraDBGrid::RigheCambiate() {
    TableView->Ricarica();
    LabelElementi->setText(FForm.TestoContatore());
}

void TFinestraDBGrid::RigaCorrenteCambiata() {
    TableView->MostraRigaCorrente();
}

// Copies the form's search state into the widgets. Signals are blocked while this is done: setText
// would otherwise set off ElaboraRicerca, and setChecked would set off SpuntaCasellaStato, sending
// the form its own state back as if the user had entered it.
void TFinestraDBGrid::RicercaCambiata() {
    {
        const QSignalBlocker b(EditTesto);
        EditTesto->setText(FForm.TestoRicerca());
    }
    for (int i = 0; i < CaselleStato.size(); ++i) {
        const QSignalBlocker b(CaselleStato[i]);
        // value(i) gives a default item when the form's list is shorter than the boxes, instead of
        // reading past its end.
        CaselleStato[i]->setChecked(FForm.CaselleStato().value(i).Spuntata);
    }
}

void TFinestraDBGrid::Chiudi(int Risultato) {
    done(Risultato);
}

// Serves both the double click and Enter. Number 0 marks a row without a record, such as a group
// title, and leaves the window open; otherwise the form learns the row before the dialog closes.
void TFinestraDBGrid::ScegliSeRigaDati(const QModelIndex& Indice) {
    const int numero = FModello->Numero(Indice.row());
    if (numero == 0)
        return;
    FForm.ScegliRiga(numero);
    accept();
}

void TFinestraDBGrid::Naviga(int Passo) {
    const int righe = FModello->rowCount();
    if (righe == 0)
        return;
    // Whole rows that fit in the visible area: a height of 400 with rows of 24 gives 16. The inner
    // qMax prevents a division by zero, the outer one keeps a page step from being zero in a very
    // low window.
    const int pagina = qMax(1, TableView->viewport()->height() / qMax(1, TableView->verticalHeader()->defaultSectionSize()));
    int riga = TableView->currentIndex().row();
    // With pages of 16 rows, a step of -2 from row 40 adds -2 / 2 * 16 and lands on 24. Without a
    // current row the start is -1, so a step of 1 reaches row 0.
    if (Passo == INT_MIN)
        riga = 0;
    else if (Passo == INT_MAX)
        riga = righe - 1;
    else
        riga += (Passo == -2 || Passo == 2) ? Passo / 2 * pagina : Passo;
    riga = qBound(0, riga, righe - 1);
    // A group row is passed over in the direction of the move.
    const int verso = (Passo == INT_MAX || Passo < 0) && Passo != INT_MIN ? -1 : 1;
    while (riga >= 0 && riga < righe && FModello->RigaDiGruppo(riga))
        riga += verso;
    // No data row lies that way, for instance when moving up from row 1 with a group title in row
    // 0; the current row then stays.
    if (riga < 0 || riga >= righe)
        return;
    // Keeps the current column. The change of row reaches the form through currentRowChanged, so
    // nothing is passed on here.
    TableView->setCurrentIndex(FModello->index(riga, qMax(0, TableView->currentIndex().column())));
}

void TFinestraDBGrid::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    AdattaFormAMainForm(this, true, true);
    // Holds only until the zero timer below runs, back in the event loop, and moves the focus to
    // the grid. The window is the timer's context, so the call is dropped if the window is
    // destroyed first.
    EditTesto->setFocus();
    // Once shown: to the front, the grid focused.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
        TableView->setFocus();
    });
}

// Catches Enter before the table and the dialog see it; returning true ends its handling there, so
// no default button is pressed as well. Other events go on to the base class.
bool TFinestraDBGrid::eventFilter(QObject* Oggetto, QEvent* Evento) {
    if (Oggetto == TableView && Evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(Evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            ScegliSeRigaDati(TableView->currentIndex());
            return true;
        }
    }
    return QDialog::eventFilter(Oggetto, Evento);
}
