/*
 * Shows the register of supply files in an editable list and writes the changes back.
 * TModelloRegistroTelematico holds the rows as text, each with an identity built from the database
 * values it was read from; TRegTelForm puts that model in a tree, passes typed cells to Imposta
 * and drives loading, saving, export and the hand-over to the sending product. Loading has to come
 * before saving, because a save finds the database row through that identity. The cell still being
 * typed is confirmed before the list is saved, exported or closed, and FModificato tells the
 * window whether to ask about unsaved changes.
 */
#include "telematic/LibRegTelForm.h"

#include "database/amministrazione/LibEditDbGridForm.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibDigitazioneRighe.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"
#include "shell/LibMainForm.h"
#include "telematic/LibProdottoInvio.h"
#include "telematic/LibRegistroTelematico.h"
#include "telematic/LibSendora.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString FormatoDataRegistro = QStringLiteral("dd/MM/yyyy");

// The register column of each list column (none for the selection).
const char* const ColonneRegistro[crNumeroColonne] = {nullptr,     "nomefile", "intermed", "dtcreazion",
                                                      "stcontroll", "dtinvio",  "dtricevuta", "key1",
                                                      "key2",       "protocollo", "stato"};
// Indexed like the array above; a null entry makes the constructor take the caption from the table
// definition.
const char* const Didascalie[crNumeroColonne] = {
    "Selezione", "Nome file telematico", "Intermediario", "Data creazione",    "Stato controllo", "Data invio",
    "Data produzione ricevuta", nullptr, nullptr, "Protocollo invio", "Esito dell'invio"};
// The columns that Salva writes back.
constexpr TColonnaRegistro ColonneSalvate[] = {crNomeFile,  crIntermediario, crDataCreazione, crStatoControllo,
                                               crDataInvio, crDataRicevuta,  crProtocollo,    crEsito};

// Decides which cells Imposta checks as dates. A further date column has to be added here and in
// the window's loop that gives date columns their editor.
bool ColonnaData(int Colonna) {
    return Colonna == crDataCreazione || Colonna == crDataInvio || Colonna == crDataRicevuta;
}

// NULL and an empty text look the same in a cell; Identita is what keeps them apart.
QString TestoCella(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// The columns of the register in the list's order, by their place in the dataset.
QList<int> IndiciColonne(TDataSet* d) {
    // The first entry belongs to crNomeFile, so the place of column c is found at position c -
    // crNomeFile.
    QList<int> indici;
    for (int c = crNomeFile; c < crNumeroColonne; ++c)
        indici << d->FieldByName(QString::fromLatin1(ColonneRegistro[c]))->Indice();
    return indici;
}

// A row as it was read: its register values, NULL told apart from an empty text.
QString Identita(TDataSet* d, int Numero, const QList<int>& Indici) {
    // Each value ends with the separator 0x1F, so "ab" followed by "c" differs from "a" followed
    // by "bc"; 0x01 stands for NULL. ScriviRighe builds the same form after writing a row, so the
    // two must change together.
    QString s;
    for (const int i : Indici) {
        const QVariant v = d->ValoreRiga(Numero, i);
        s += v.isNull() ? QStringLiteral("\x01") : v.toString();
        s += u'\x1f';
    }
    return s;
}

// The register's rows of the model code, every column that the list shows.
QString SQLRighe(const QString& Tabella) {
    // The order serves the display, with a NULL key2 sorted as 0; saving matches rows by identity
    // and does not depend on it.
    return QStringLiteral("select * ") + SQLFrom(Tabella) +
           SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.AppInfo.Sigla)) +
           QStringLiteral("order by coalesce(key2, 0), nomefile");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The rows

TModelloRegistroTelematico::TModelloRegistroTelematico(QObject* Parent) : QAbstractTableModel(Parent) {
    // The keys have no fixed caption: the register's definition describes them.
    for (int c = 0; c < crNumeroColonne; ++c)
        FDidascalie << (Didascalie[c] ? QString::fromUtf8(Didascalie[c])
                                      : TitoloDefinitoColonna(IdResRegistroTelematici, QString::fromLatin1(ColonneRegistro[c])));
}

int TModelloRegistroTelematico::rowCount(const QModelIndex& Parent) const {
    // The list is flat: a valid parent is a cell, which has no rows below it.
    return Parent.isValid() ? 0 : int(FRighe.size());
}

int TModelloRegistroTelematico::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : crNumeroColonne;
}

QVariant TModelloRegistroTelematico::data(const QModelIndex& Indice, int Ruolo) const {
    if (!Indice.isValid() || size_t(Indice.row()) >= FRighe.size())
        return {};
    const TRiga& r = FRighe[size_t(Indice.row())];
    if (Indice.column() == crSelezione)
        return Ruolo == Qt::CheckStateRole ? QVariant(r.Selezionata ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (Ruolo == Qt::DisplayRole || Ruolo == Qt::EditRole)
        return r.Testi[Indice.column()];
    return {};
}

// Ticking a row is not a change to the register, so it leaves FModificato alone. Other columns go
// through Imposta, whose reason for a refusal is reduced to false here; CellaDigitata calls
// Imposta directly in order to show it.
bool TModelloRegistroTelematico::setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo) {
    if (!Indice.isValid() || size_t(Indice.row()) >= FRighe.size())
        return false;
    if (Indice.column() == crSelezione) {
        if (Ruolo != Qt::CheckStateRole)
            return false;
        FRighe[size_t(Indice.row())].Selezionata = Valore.toInt() == Qt::Checked;
        Q_EMIT dataChanged(Indice, Indice);
        return true;
    }
    return Ruolo == Qt::EditRole && Imposta(Indice.row(), Indice.column(), Valore.toString()).isEmpty();
}

// Returns an empty text when the value is taken, otherwise the end of a sentence that
// CellaDigitata completes with the row, the column and the typed text.
QString TModelloRegistroTelematico::Imposta(int Riga, int Colonna, const QString& Testo) {
    if (Riga < 0 || size_t(Riga) >= FRighe.size() || Colonna <= crSelezione || Colonna >= crNumeroColonne)
        return QStringLiteral("cella inesistente");
    // The keys identify the row: the user does not change them.
    if (Colonna == crKey1 || Colonna == crKey2)
        return QStringLiteral("non si modifica");
    const QString testo = Testo.trimmed();
    // A date may be emptied. A text such as "31/02/2025" has the right shape but is no calendar
    // day, so it gives an invalid QDate and is refused.
    if (ColonnaData(Colonna) && !testo.isEmpty()) {
        const QDate d = QDate::fromString(testo, FormatoDataRegistro);
        if (!d.isValid())
            return QStringLiteral("non è una data (gg/mm/aaaa)");
        // The creation date is exempt from the lower limit; the sending and receipt dates must be
        // MinDate or later.
        if (Colonna != crDataCreazione && d < MinDate)
            return QStringLiteral("è anteriore al ") + MinDate.toString(FormatoDataRegistro) +
                   QStringLiteral(", la prima data ammessa");
    }
    QString& cella = FRighe[size_t(Riga)].Testi[Colonna];
    // Only a real difference marks the list as changed, so confirming a cell with the same text
    // does not make closing ask. The signal below goes out either way.
    if (cella != testo) {
        cella = testo;
        FModificato = true;
    }
    const QModelIndex i = index(Riga, Colonna);
    Q_EMIT dataChanged(i, i);
    return {};
}

Qt::ItemFlags TModelloRegistroTelematico::flags(const QModelIndex& Indice) const {
    if (!Indice.isValid())
        return Qt::NoItemFlags;
    if (Indice.column() == crSelezione)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    // Keeps an editor from opening on the keys; Imposta refuses them too, for calls that do not
    // pass through the view.
    if (Indice.column() == crKey1 || Indice.column() == crKey2)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TModelloRegistroTelematico::headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo) const {
    if (Orientamento != Qt::Horizontal || Sezione < 0 || Sezione >= crNumeroColonne)
        return {};
    if (Ruolo == Qt::DisplayRole)
        return FDidascalie.value(Sezione);
    // Loading stores 0 for columns that are not text, and these give no value for this role.
    if (Ruolo == RuoloLunghezzaMassima && FLunghezze[Sezione] > 0)
        return FLunghezze[Sezione];
    return {};
}

QStringList TModelloRegistroTelematico::StatiControllo() const {
    QStringList l{StatoControllato, StatoPresenzaErrori, StatoDaControllare};
    if (FProdottoInstallato)
        l << StatoEsportatoInSendora;
    return l;
}

QStringList TModelloRegistroTelematico::Esiti() {
    return {QStringLiteral("FILE ACCOLTO"), QStringLiteral("FILE RESPINTO")};
}

// Replaces the rows with what the register holds now. Typed changes and ticks are lost, so the
// caller has to settle them first. Returns false, with an empty list, when the table name, the
// lock or the query is not obtained or an exception breaks off the reading.
bool TModelloRegistroTelematico::Carica(const TAvanzamento& Avanzamento) {
    // Qt requires each beginResetModel to be matched by endResetModel; the handler below catches a
    // failed read so that the matching call is still reached.
    beginResetModel();
    FRighe.clear();
    FModificato = false;
    bool letto = false;
    try {
        const QString tabella = TabellaRegistroTelematici();
        if (!tabella.isEmpty()) {
            const TTabellaAperta blocco(LockTabella(tabella, {}, false));
            const TQueryAperta q(blocco ? EseguiQuery(SQLRighe(tabella)) : nullptr);
            if (q) {
                if (Avanzamento)
                    Avanzamento(QStringLiteral("Tabella: ") + tabella, 0);
                const QList<int> indici = IndiciColonne(q);
                // A text column takes no more than the table holds: the cells are refused longer
                // texts as they are left, not at the save.
                for (int c = crNomeFile; c < crNumeroColonne; ++c) {
                    const TCampo* campo = q->Fields(indici[c - crNomeFile]);
                    FLunghezze[c] = campo->DataType() == tdStringa ? campo->Size() : 0;
                }
                const int n = q->RecordCount();
                FRighe.resize(size_t(n));
                // ValoreRiga numbers rows from 1 while FRighe starts at 0, hence i - 1.
                for (int i = 1; i <= n; ++i) {
                    TRiga& r = FRighe[size_t(i - 1)];
                    for (int c = crNomeFile; c < crNumeroColonne; ++c)
                        r.Testi[c] = TestoCella(q->ValoreRiga(i, indici[c - crNomeFile]));
                    r.Identita = Identita(q, i, indici);
                    // Progress is told every 500 rows: with 1200 rows, at 500 and at 1000, then
                    // the total at the end.
                    if (Avanzamento && i % 500 == 0)
                        Avanzamento(QStringLiteral("Nome file telematico: ") + r.Testi[crNomeFile],
                                    PercentualeSuTotale(n, i));
                }
                letto = true;
            }
        }
    } catch (...) {
        // Rows already read are dropped, so a failure halfway leaves an empty list instead of one
        // that looks complete.
        FRighe.clear();
        SegnalaEccezione(QStringLiteral("LoadRegistroTelematico"));
    }
    endResetModel();
    if (Avanzamento)
        Avanzamento(QStringLiteral("Totale: ") + QString::number(FRighe.size()), 100);
    return letto;
}

int TModelloRegistroTelematico::Salva(const TAvanzamento& Avanzamento) {
    int salvate = -1;
    // A server out of reach is said once, at the end, with the offer to try again.
    EseguiSalvataggio(QStringLiteral("Registro telematico"), [&] {
        // The lambda counts as successful only if no row was left out; salvate keeps the result of
        // its latest run.
        salvate = ScriviRighe(Avanzamento);
        return salvate >= 0 && FNonSalvate.isEmpty();
    });
    return salvate;
}

// Writes the changed rows one at a time and returns how many were written, or -1 when the table,
// the lock or the query is not obtained or an exception leaves the loop. A row not found or
// refused goes into FNonSalvate and does not stop the others.
int TModelloRegistroTelematico::ScriviRighe(const TAvanzamento& Avanzamento) {
    try {
        const QString tabella = TabellaRegistroTelematici();
        if (tabella.isEmpty())
            return -1;
        // Without the lock the query is not run. The lock object is declared before the query, so
        // it is destroyed after it.
        const TTabellaAperta blocco(LockTabella(tabella, {}, false));
        const TQueryAperta q(blocco ? EseguiQuery(SQLRighe(tabella)) : nullptr);
        if (!q)
            return -1;
        if (Avanzamento)
            Avanzamento(QStringLiteral("Tabella: ") + tabella, 0);
        // Each row read now, by what it held: a list row finds the one it was loaded from, or none
        // when someone changed or removed it since.
        const QList<int> indici = IndiciColonne(q);
        // Two register rows with equal values share one identity, so the hash must hold several
        // bookmarks per key. Each list row erases the bookmark it used, and the second of two
        // equal rows therefore gets the other record.
        QMultiHash<QString, int> segnalibri;
        // Identita reads by row number while the bookmark belongs to the cursor's row, so number
        // and cursor must advance together.
        int numero = 1;
        for (q->First(); !q->Eof(); q->Next(), ++numero)
            segnalibri.insert(Identita(q, numero, indici), q->Segnalibro());
        int salvate = 0;
        FNonSalvate.clear();
        const int n = int(FRighe.size());
        for (int i = 0; i < n; ++i) {
            TRiga& r = FRighe[size_t(i)];
            if (Avanzamento)
                Avanzamento(QStringLiteral("Nome file telematico: ") + r.Testi[crNomeFile], PercentualeSuTotale(n, i));
            const QStringList riga{QStringLiteral("Tabella: ") + tabella,
                                   QStringLiteral("Nome file telematico: ") + r.Testi[crNomeFile]};
            const auto trovata = segnalibri.find(r.Identita);
            // Moving to the bookmark also makes the row current, which the comparison and the edit
            // below rely on.
            if (trovata == segnalibri.end() || !q->VaiASegnalibro(trovata.value())) {
                ViewMessaggio(QStringList{QStringLiteral("Record non trovato:")} + riga, QStringLiteral("Attenzione"),
                              mtError);
                FNonSalvate << r.Testi[crNomeFile];
                continue;
            }
            segnalibri.erase(trovata);
            // A row the user left as it was is not written, and not counted as saved.
            const bool cambiata = std::any_of(std::begin(ColonneSalvate), std::end(ColonneSalvate), [&](TColonnaRegistro c) {
                // Compared as displayed text: a NULL in the database and an empty cell count as
                // equal and do not by themselves cause a write.
                return TestoCella(q->ValoreCorrente(indici[c - crNomeFile])) != r.Testi[c];
            });
            if (!cambiata)
                continue;
            try {
                q->Edit();
                // Once one column differs, each column of ColonneSalvate is assigned again; the
                // keys are not among them.
                for (const TColonnaRegistro c : ColonneSalvate)
                    q->FieldByName(QString::fromLatin1(ColonneRegistro[c]))->SetAsString(r.Testi[c]);
                q->Post();
            } catch (...) {
                // The database's refusal, in its own cause; the row keeps what was typed.
                q->Cancel();
                SegnalaEccezioneParametri(QStringLiteral("SalvaRegistroTelematico"), riga);
                FNonSalvate << r.Testi[crNomeFile];
                continue;
            }
            // Taken from what the dataset holds after the post and not from the typed text. With
            // the old identity, the next save would look for the former values and report the row
            // as not found.
            QString nuova;
            for (const int k : indici) {
                const QVariant v = q->ValoreCorrente(k);
                nuova += (v.isNull() ? QStringLiteral("\x01") : v.toString()) + u'\x1f';
            }
            r.Identita = nuova;
            ++salvate;
        }
        if (Avanzamento)
            Avanzamento(QStringLiteral("Totale: ") + QString::number(n), 100);
        // A row not written keeps the list changed: closing still asks before dropping it.
        FModificato = !FNonSalvate.isEmpty();
        return salvate;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaRegistroTelematico"));
        return -1;
    }
}

void TModelloRegistroTelematico::SelDeselTutti(bool Valore) {
    // Without rows the last index below would be row -1, which is not a valid index.
    if (FRighe.empty())
        return;
    for (TRiga& r : FRighe)
        r.Selezionata = Valore;
    // One signal covers the whole column: the window recounts the ticks and refits the width at
    // each signal, which would be costly row by row.
    Q_EMIT dataChanged(index(0, crSelezione), index(int(FRighe.size()) - 1, crSelezione), {Qt::CheckStateRole});
}

int TModelloRegistroTelematico::Selezionate() const {
    return int(std::count_if(FRighe.begin(), FRighe.end(), [](const TRiga& r) { return r.Selezionata; }));
}

// The names are those in the cells, in list order, including changes not yet saved.
QStringList TModelloRegistroTelematico::FileSelezionati() const {
    QStringList l;
    for (const TRiga& r : FRighe)
        if (r.Selezionata)
            l << r.Testi[crNomeFile];
    return l;
}

// ---------------------------------------------------------------------------------------------
// The window

TRegTelForm::TRegTelForm(bool ProdottoInstallato, QWidget* Parent)
    : QDialog(Parent), FModello(new TModelloRegistroTelematico(this)) {
    setWindowTitle(QStringLiteral("Registro telematico"));
    // Must come before the editors are built: StatiControllo is read once below, and its answer is
    // copied into the combo box factory.
    FModello->SetProdottoInstallato(ProdottoInstallato);

    auto* azioni = new QHBoxLayout;
    ButtonSalva = new QPushButton(QStringLiteral("Salva modifiche"), this);
    ButtonEsporta = new QPushButton(QStringLiteral("Esporta tutto"), this);
    ButtonSendora = new QPushButton(QStringLiteral("Esporta in Sendora"), this);
    azioni->addWidget(ButtonSalva);
    azioni->addWidget(ButtonEsporta);
    azioni->addWidget(ButtonSendora);
    BarSelezione = new QWidget(this);
    auto* selezione = new QHBoxLayout(BarSelezione);
    selezione->setContentsMargins(0, 0, 0, 0);
    auto* tutti = new QPushButton(QStringLiteral("Seleziona tutti"), BarSelezione);
    auto* nessuno = new QPushButton(QStringLiteral("Deseleziona tutti"), BarSelezione);
    selezione->addWidget(tutti);
    selezione->addWidget(nessuno);
    azioni->addWidget(BarSelezione);
    azioni->addStretch();
    // Enter in a cell goes on to the next one and never presses a command.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    TreeListReg = new QTreeView(this);
    TreeListReg->setRootIsDecorated(false);
    TreeListReg->setUniformRowHeights(true);
    TreeListReg->setModel(FModello);
    // An editable cell opens as soon as it becomes current, without a double click.
    TreeListReg->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Every row's texts count for a column's width, not only those in sight.
    TreeListReg->header()->setResizeContentsPrecision(-1);
    // Typed text goes to CellaDigitata, which answers false when the model refuses it.
    FDigitazione = new TDigitazioneRighe(
        TreeListReg,
        [this](int Riga, int Colonna, const QString& Testo) { return CellaDigitata(Riga, Colonna, Testo); },
        {});
    for (const int c : {int(crStatoControllo), int(crEsito)}) {
        // Captured by value below, because the factory runs after this loop has ended.
        const QStringList Voci =
            c == crEsito ? TModelloRegistroTelematico::Esiti() : FModello->StatiControllo();
        // An empty choice first: a row without a state or an outcome is passed over as it is.
        FDigitazione->ImpostaEditore(c, [Voci](QWidget* Parent) {
            auto* l = new QComboBox(Parent);
            l->addItem(QString());
            l->addItems(Voci);
            return l;
        });
    }
    for (const int c : {int(crDataCreazione), int(crDataInvio), int(crDataRicevuta)})
        FDigitazione->ImpostaEditore(c, [](QWidget* Parent) {
            auto* d = new QLineEdit(Parent);
            d->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
            return d;
        });

    auto* barra = new QStatusBar(this);
    PannelloTesto = new QLabel(barra);
    cxProgressBar1 = new QProgressBar(barra);
    cxProgressBar1->setRange(0, 100);
    barra->addWidget(PannelloTesto, 1);
    barra->addPermanentWidget(cxProgressBar1);
    cxProgressBar1->hide();

    auto* l = new QVBoxLayout(this);
    l->addLayout(azioni);
    l->addWidget(TreeListReg, 1);
    l->addWidget(barra);

    ButtonSendora->setEnabled(false);
    // Ticks serve only the export to the product, so without it their column and buttons are
    // hidden along with the export button.
    if (!ProdottoInstallato) {
        ButtonSendora->hide();
        TreeListReg->setColumnHidden(crSelezione, true);
        BarSelezione->hide();
    }
    connect(ButtonSalva, &QPushButton::clicked, this, [this] { Salva(); });
    connect(ButtonEsporta, &QPushButton::clicked, this, [this] { EsportaLista(); });
    connect(ButtonSendora, &QPushButton::clicked, this, [this] { ButtonSendoraClick(); });
    connect(tutti, &QPushButton::clicked, this, [this] { SelDeselTutti(true); });
    connect(nessuno, &QPushButton::clicked, this, [this] { SelDeselTutti(false); });
    // A tick changes how many rows are selected and a text changes the width needed; the signal's
    // column range limits the refitting to what was touched.
    connect(FModello, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& Da, const QModelIndex& A) {
                AggiornaButtonSendora();
                AdattaColonne(Da.column(), A.column());
            });
    // A reset sends no dataChanged, so the button is refreshed here; LoadRegistroTelematico fits
    // the columns itself.
    connect(FModello, &QAbstractItemModel::modelReset, this, [this] { AggiornaButtonSendora(); });
    resize(1000, 600);
    AdattaFormAMainForm(this, true, true);
}

void TRegTelForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // The list is read once the window is on screen, so that its progress can be seen.
    if (!FCaricato) {
        // Set before the timer fires, so that hiding and showing the window again does not start a
        // second load. It says that loading was requested, not that it succeeded.
        FCaricato = true;
        QTimer::singleShot(0, this, [this] { LoadRegistroTelematico(); });
    }
}

void TRegTelForm::Avanzamento(const QString& Testo, int Percentuale) {
    PannelloTesto->setText(Testo);
    cxProgressBar1->setValue(Percentuale);
}

void TRegTelForm::LoadRegistroTelematico() {
    // A direct call before the first show also counts, so showing the window does not load again.
    FCaricato = true;
    cxProgressBar1->setValue(0);
    PannelloTesto->clear();
    cxProgressBar1->show();
    ImpostaCursore(Qt::WaitCursor);
    FModello->Carica([this](const QString& t, int p) { Avanzamento(t, p); });
    AdattaColonne(0, crNumeroColonne - 1);
    RipristinaCursore();
    cxProgressBar1->hide();
}

// True means that the caller may go on: everything changed was written, or the list is empty.
// False is also the answer when only some rows were written, and it keeps the window open.
bool TRegTelForm::Salva() {
    // The open cell must reach the model first; if its text is refused, nothing is saved.
    if (!FDigitazione->ConfermaCella())
        return false;
    if (FModello->rowCount() == 0) {
        ViewMessaggio({QStringLiteral("Nessun dato da salvare")}, {}, mtInformation);
        return true;
    }
    cxProgressBar1->show();
    ImpostaCursore(Qt::WaitCursor);
    const int salvate = FModello->Salva([this](const QString& t, int p) { Avanzamento(t, p); });
    RipristinaCursore();
    cxProgressBar1->hide();
    if (salvate < 0)
        return false;
    // Of the rows changed, those written and those the database did not take.
    const int righe = salvate + int(FModello->NonSalvate().size());
    // With 5 changed rows of which 2 were refused, salvate is 3 and righe is 5: the message says 3
    // of 5 and lists the two names.
    if (salvate < righe) {
        ViewMessaggio(QStringList{QStringLiteral("Righe salvate: ") + QString::number(salvate) + QStringLiteral(" su ") +
                                      QString::number(righe) + u'.',
                                  QStringLiteral("Non salvate, restano nella finestra:")} +
                          FModello->NonSalvate(),
                      {}, mtWarning);
        return false;
    }
    ViewMessaggio({QStringLiteral("Operazione completata"), QStringLiteral("Righe salvate: ") + QString::number(salvate)},
                  {}, mtInformation);
    return true;
}

bool TRegTelForm::CellaDigitata(int Riga, int Colonna, const QString& Testo) {
    const QString Motivo = FModello->Imposta(Riga, Colonna, Testo);
    if (Motivo.isEmpty())
        return true;
    const QString File = FModello->data(FModello->index(Riga, crNomeFile)).toString();
    // Rows are counted from 1 for the user. Typing 31/02/2025 in the sending date of row index 2
    // gives: Riga 3, the file name in brackets, colonna "Data invio": "31/02/2025" non è una data
    // (gg/mm/aaaa).
    ViewMessaggio({QStringLiteral("Riga ") + QString::number(Riga + 1) +
                   (File.isEmpty() ? QString() : QStringLiteral(" (") + File + u')') +
                   QStringLiteral(", colonna \"") + FModello->headerData(Colonna, Qt::Horizontal).toString() +
                   QStringLiteral("\": \"") + Testo + QStringLiteral("\" ") + Motivo + u'.'},
                  QStringLiteral("Attenzione"), mtError);
    return false;
}

void TRegTelForm::AdattaColonne(int Prima, int Ultima) {
    for (int c = Prima; c <= Ultima; ++c)
        if (!TreeListReg->isColumnHidden(c))
            TreeListReg->resizeColumnToContents(c);
}

// Settles pending changes before the window closes or the list is read again; true lets the caller
// go on. Yes goes on only after a complete save, No goes on and leaves the changes to be dropped
// by the close or the reload, and any other answer stops.
bool TRegTelForm::CorrezioniRisolte() {
    if (!FDigitazione->ConfermaCella())
        return false;
    if (!FModello->Modificato())
        return true;
    switch (ViewQueryMessaggioRighe(
        {QStringLiteral("Il registro è stato variato."), QStringLiteral("Salvare le modifiche?")}, {},
        mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes)) {
    case mrYes:
        return Salva();
    case mrNo:
        return true;
    default:
        return false;
    }
}

// QDialog routes accept, reject, the Escape key and the window's close button through here, so one
// check covers them. Not calling the base method keeps the window open.
void TRegTelForm::done(int Risultato) {
    if (CorrezioniRisolte())
        QDialog::done(Risultato);
}

void TRegTelForm::EsportaLista() {
    // The list goes out as the user sees it, the cell being typed included.
    if (!FDigitazione->ConfermaCella())
        return;
    if (FModello->rowCount() == 0) {
        ViewMessaggio({QStringLiteral("Nessun dato da esportare")}, {}, mtInformation);
        return;
    }
    EsprtaInXLS(TreeListReg, QStringLiteral("Esporta.xlsx"));
}

void TRegTelForm::SelDeselTutti(bool Valore) {
    if (FModello->rowCount() == 0)
        return;
    TreeListReg->setFocus();
    FModello->SelDeselTutti(Valore);
}

void TRegTelForm::AggiornaButtonSendora() {
    const bool abilitato = FModello->Selezionate() > 0;
    // Runs at each data change, so the button is touched only when its state has to change.
    if (ButtonSendora->isEnabled() != abilitato)
        ButtonSendora->setEnabled(abilitato);
}

// Hands the ticked files over one by one. Pending changes are settled first, and a file that
// cannot be found is reported and skipped while the rest go on.
void TRegTelForm::ButtonSendoraClick() {
    // The list is read again at the end.
    if (!CorrezioniRisolte())
        return;
    for (const QString& nome : FModello->FileSelezionati()) {
        // The name comes from the register, which the user may edit: only a plain name is joined
        // to the folder.
        const QString percorso = PrgConf.Dirs.Telematici + nome;
        // The name is tested before the disk is asked, so one that contains a folder is turned
        // down even if a file exists there; isFile also turns down a directory.
        if (!IsNomeFileSemplice(nome) || !QFileInfo(percorso).isFile()) {
            ViewMessaggio({QStringLiteral("Errore file non trovato"), QStringLiteral("Nome file: ") + percorso}, {},
                          mtInformation);
            continue;
        }
        EsportaInSendora(percorso);
    }
    if (FModello->rowCount() > 0)
        ViewMessaggio({QStringLiteral("Operazione completata")}, {}, mtInformation);
    // Ticks live only in the loaded rows, so this also clears the selection.
    LoadRegistroTelematico();
}

// Whether the product is installed is asked once, at opening, and stays fixed while the window
// lives. False means that an exception stopped the window from being built or run, and it has been
// reported.
bool RegistroTelematico() {
    try {
        TRegTelForm f(!GetPathSendora().isEmpty(), MainForm);
        Risponditore().EseguiFinestra(f);
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RegistroTelematico"));
        return false;
    }
}
