/*
 * Runs two linked queries on one property table and shows them in a dialog that hands back the
 * key2 of the chosen row. OpenElencoVariazioniImmobiliForm drives it: the list object loads the
 * main rows, the window is built on them only if that succeeds, and the choice is read from
 * Key2Result after it closes. Each grid shows a proxy for filtering and sorting over a model over
 * a query, so a row number passes from view row to model row to record number before it reaches
 * the data. Moving in the upper grid reruns the lower query, and the lower model must be gone
 * before that query is closed.
 */
#include "documents/LibDBGridVariazImmobiliForm.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibModelloDataSet.h"
#include "platform/Risponditore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Position of a column by its whole name, ignoring case, so "KEY1" finds "key1" but "key1" does
// not find "key10". Gives -1 for a null data set or an absent column, and Key2 tests for that
// before it reads a value.
int IndiceCampo(TDataSet* DataSet, const QString& Nome) {
    return DataSet ? int(DataSet->NomiCampi().indexOf(QRegularExpression(
                         u'^' + QRegularExpression::escape(Nome) + u'$', QRegularExpression::CaseInsensitiveOption)))
                   : -1;
}

// A column list of the definition: names of the program's own identifiers only, since they are
// written into the statement.
QStringList ListaCampi(const QString& Testo) {
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9_#]+$"));
    QStringList campi;
    // An entry that fails the pattern is dropped and the rest kept: "key1, a b, key2" gives key1
    // and key2, because the space inside "a b" does not match. A list with no valid name comes out
    // empty, which the constructor treats as a list not given.
    for (const QString& c : Testo.split(u',', Qt::SkipEmptyParts))
        if (const QString t = c.trimmed(); nome.match(t).hasMatch())
            campi << t;
    return campi;
}

} // namespace

// Takes both column lists from the definition IdRes. The main list has to contain the column named
// by CampoId, which AggiornaTreeListDetail reads from the current row, and both lists need key2,
// which the form returns as the choice.
TElencoVariazioniImmobili::TElencoVariazioniImmobili(QString CodFisc_, QString IdImmobile_, QString NomeTabella_,
                                                     int IdRes_)
    : CodFisc(std::move(CodFisc_)), IdImmobile(std::move(IdImmobile_)), NomeTabella(std::move(NomeTabella_)),
      IdRes(IdRes_) {
    ListaNomeCampi = ListaCampi(ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("ViewListaNomeCampi"), {}));
    ListaNomeCampiDetail = ListaCampi(ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("ViewListaDetail"), {}));
    // Without a usable list of its own, the main grid takes the general field list of the
    // definition.
    if (ListaNomeCampi.isEmpty())
        ListaNomeCampi = ListaCampi(GetListaNomeCampiRes(IdRes, 0));
    // This has to follow the fallback above, so that the lower grid inherits the final main list
    // and not an empty one.
    if (ListaNomeCampiDetail.isEmpty())
        ListaNomeCampiDetail = ListaNomeCampi;
}

// Whatever is not the configured id for lands counts as buildings here; LoadTreeListMaster turns
// away ids that are neither before it relies on this answer.
bool TElencoVariazioniImmobili::Terreni() const {
    return IdRes == PrgConf.ElencoVariazioniImmobili.IdResTerreni;
}

// Column of the main row whose value its continuations carry in idcontinua; it links the two
// queries.
QString TElencoVariazioniImmobili::CampoId() const {
    return Terreni() ? QStringLiteral("idterreno") : QStringLiteral("idfabbrica");
}

// The two keys are named here and do not go through the definition. For other columns a blank
// description, or an IdRes of -1, falls back to the column name, so "FOGLIO" is shown as "Foglio".
QString TElencoVariazioniImmobili::Didascalia(const QString& NomeCampo) const {
    if (NomeCampo.compare(QLatin1String("key1"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Codice");
    if (NomeCampo.compare(QLatin1String("key2"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Elemento");
    QString d = IdRes != -1 ? ReadStringRes(IdRes, NomeCampo, QStringLiteral("Descrizione"), {}).trimmed() : QString();
    if (d.isEmpty())
        d = NomeCampo;
    return d.left(1).toUpper() + d.mid(1).toLower();
}

// Checks IdRes first, since the id column and the caption both depend on it, then runs the main
// query and sets the starting row. The window may be built only after this returns true, because
// Carica uses QMaster without testing it.
bool TElencoVariazioniImmobili::LoadTreeListMaster() {
    try {
        if (IdRes != PrgConf.ElencoVariazioniImmobili.IdResTerreni &&
            IdRes != PrgConf.ElencoVariazioniImmobili.IdResFabbricati) {
            ViewMessaggioStr(QStringLiteral("IdRes Fabbricati o Terreni non trovata: ") + QString::number(IdRes), {},
                             mtInformation);
            return false;
        }
        const QString id = CampoId();
        QStringList colonne;
        for (const QString& c : std::as_const(ListaNomeCampi))
            colonne << QStringLiteral("A.") + c;
        // A main row has no idcontinua of its own, null being treated as blank, and at least one
        // row of the same key1 points back to its id. With ids 10 and 11 and one row whose
        // idcontinua is 10, only the row with id 10 is listed.
        QMaster = TQueryAperta(EseguiQuery(
            QStringLiteral("select ") + colonne.join(QStringLiteral(", ")) + QStringLiteral(" from ") + NomeTabella +
            QStringLiteral(" A where A.key1 = ") + Letterale(CodFisc) +
            QStringLiteral(" and coalesce(A.idcontinua, \"\") = \"\" and exists (select 1 from ") + NomeTabella +
            QStringLiteral(" B where B.key1 = A.key1 and B.idcontinua = A.") + id + QStringLiteral(") order by A.key2")));
        if (!QMaster)
            return false;
        if (QMaster->IsEmpty()) {
            ViewMessaggioStr(QStringLiteral("Tabella vuota"), {}, mtInformation);
            return false;
        }
        Caption = PrgConf.AppInfo.Titolo + QStringLiteral(" - ") +
                  (Terreni() ? QStringLiteral("Elenco terreni con continuazioni ")
                             : QStringLiteral("Elenco fabbricati con continuazioni ")) +
                  CodFisc;
        // Going to the first row gives the window a current record even when IdImmobile is blank,
        // in which case LocateValue returns without searching.
        QMaster->First();
        LocateValue(id, IdImmobile);
        return true;
    } catch (const EAbort&) {
        // Passed on before the catch-all can see it, so an abort reaches the caller without being
        // reported as an error.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaTreeListMaster"));
        return false;
    }
}

// Riga is a record number counted from 1, not a grid row. MostraDetail passes 0 when no main row
// is current, and the range test then ends the call with no lower list.
void TElencoVariazioniImmobili::AggiornaTreeListDetail(int Riga) {
    // Closed before the tests, so that an early return does not leave the continuations of the
    // previous row on show.
    QDetail.Chiudi();
    if (!QMaster || Riga < 1 || Riga > QMaster->RecordCount())
        return;
    const QString id = QMaster->ValoreRiga(Riga, IndiceCampo(QMaster, CampoId())).toString().trimmed();
    if (id.isEmpty())
        return;
    QDetail = TQueryAperta(EseguiQuery(QStringLiteral("select ") + ListaNomeCampiDetail.join(QStringLiteral(", ")) +
                                       QStringLiteral(" from ") + NomeTabella + QStringLiteral(" where key1 = ") +
                                       Letterale(CodFisc) + QStringLiteral(" and idcontinua = ") + Letterale(id) +
                                       QStringLiteral(" order by key2")));
    if (QDetail)
        QDetail->First();
}

int TElencoVariazioniImmobili::LocateValue(const QString& NomeCampo, const QString& Valore) {
    const QString campo = NomeCampo.trimmed();
    QString valore = Valore.trimmed();
    if (campo.isEmpty() || valore.isEmpty() || !QMaster)
        return 0;
    try {
        // An unknown column ends the search here with 0, before Locate is asked to use it.
        const TCampo* f = QMaster->FindField(campo);
        if (!f)
            return 0;
        return QMaster->Locate(campo, valore, true) ? QMaster->RecNo() : 0;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LocateValue"),
                                  {QStringLiteral("KeyField: ") + campo, QStringLiteral("KeyValue: ") + valore});
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------------------

namespace {

// Builds one grid column for each field of the query, in select order. Campo is the field's
// position, so the column number, the field number and the index of its filter text are the same.
QList<TColonnaGriglia> Colonne(const TElencoVariazioniImmobili& Elenco, TDataSet* DataSet) {
    QList<TColonnaGriglia> c;
    const QStringList nomi = DataSet->NomiCampi();
    for (int i = 0; i < nomi.size(); ++i) {
        TColonnaGriglia g;
        g.NomeCampo = nomi[i];
        g.Campo = i;
        g.Caption = Elenco.Didascalia(nomi[i]);
        g.Larghezza = 20;
        c << g;
    }
    return c;
}

// Filters a row when every column's text holds the text typed above that column.
class TFiltroColonne : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // One text per source column, at the column's own index; an empty text sets no condition.
    // ColonneFiltri sizes the list when it builds the input lines.
    QStringList Testi;
    // Makes the protected invalidateFilter reachable from the input lines, which are wired outside
    // this class.
    void Aggiorna() { invalidateFilter(); }

protected:
    // The conditions add up: with "ro" over column 0 and "12" over column 3, a row stays only if
    // column 0 contains "ro" and column 3 contains "12", in either case. The texts are read from
    // the source model, so Riga is a source row and sorting the view has no effect on it.
    bool filterAcceptsRow(int Riga, const QModelIndex& Padre) const override {
        for (int c = 0; c < Testi.size(); ++c)
            if (!Testi[c].isEmpty() &&
                !sourceModel()->index(Riga, c, Padre).data().toString().contains(Testi[c], Qt::CaseInsensitive))
                return false;
        return true;
    }
};

} // namespace

// Builds both panes, then fills them. Carica comes last because it needs the two views, their
// proxies and their filter rows to exist.
TElencoVariazioniImmobiliForm::TElencoVariazioniImmobiliForm(TElencoVariazioniImmobili& Elenco, QWidget* Parent)
    : QDialog(Parent), FElenco(Elenco) {
    setWindowTitle(QStringLiteral("Elenco immobili con continuazione"));
    auto* layout = new QVBoxLayout(this);
    auto* divisore = new QSplitter(Qt::Vertical, this);
    auto* sopra = new QWidget(divisore);
    auto* layoutSopra = new QVBoxLayout(sopra);
    layoutSopra->addWidget(new QLabel(QStringLiteral(" Elenco immobili con continuazione"), sopra));
    FMaster = CreaVista(FFiltroMaster, layoutSopra);
    // Position 1 is the row for the filter lines: the label added just before is at 0, and
    // CreaVista adds that row ahead of the view. Another widget placed above it would make this
    // index wrong.
    FRigaFiltriMaster = layoutSopra->itemAt(1)->widget();
    auto* sotto = new QWidget(divisore);
    auto* layoutSotto = new QVBoxLayout(sotto);
    layoutSotto->addWidget(new QLabel(QStringLiteral(" Elenco continuazioni"), sotto));
    FDetail = CreaVista(FFiltroDetail, layoutSotto);
    FRigaFiltriDetail = layoutSotto->itemAt(1)->widget();
    layout->addWidget(divisore);
    auto* pulsanti = new QHBoxLayout;
    auto* esporta = new QPushButton(QStringLiteral("Esporta in Excel"), this);
    auto* conferma = new QPushButton(QStringLiteral("Conferma"), this);
    auto* annulla = new QPushButton(QStringLiteral("Annulla"), this);
    pulsanti->addWidget(esporta);
    pulsanti->addStretch();
    pulsanti->addWidget(conferma);
    pulsanti->addWidget(annulla);
    layout->addLayout(pulsanti);
    connect(esporta, &QPushButton::clicked, this, &TElencoVariazioniImmobiliForm::EsportaInExcel);
    connect(conferma, &QPushButton::clicked, this, &TElencoVariazioniImmobiliForm::Conferma);
    // Closes with 2, which OpenElencoVariazioniImmobiliForm does not take for a choice; only 1
    // counts.
    connect(annulla, &QPushButton::clicked, this, [this] { done(2); });
    // Conferma works on the view whose current row changed last, and the main one stands in until
    // a row is moved to.
    FCorrente = FMaster;
    AdattaFormAMainForm(this, true, true);
    Carica();
}

// Adds an empty filter row and a read-only grid below it, and creates the grid's proxy in Filtro.
// The proxy belongs to the view and is deleted with it. No model is attached yet; Carica and
// MostraDetail do that.
QTableView* TElencoVariazioniImmobiliForm::CreaVista(QSortFilterProxyModel*& Filtro, QVBoxLayout* Layout) {
    QWidget* parent = Layout->parentWidget();
    auto* righe = new QWidget(parent);
    righe->setLayout(new QHBoxLayout);
    righe->layout()->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(righe);
    auto* vista = new QTableView(parent);
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    vista->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    vista->setSortingEnabled(true);
    Filtro = new TFiltroColonne(vista);
    Layout->addWidget(vista);
    // The index comes from the proxy, so its row is the one seen on screen; ScegliRiga leaves it
    // to Key2 to translate it back.
    connect(vista, &QTableView::doubleClicked, this,
            [this, vista](const QModelIndex& Indice) { ScegliRiga(vista, Indice.row()); });
    return vista;
}

// One filter line per column, above it; the rows follow at every key.
void TElencoVariazioniImmobiliForm::ColonneFiltri(QTableView* Vista, QList<QLineEdit*>& Filtri,
                                                  QSortFilterProxyModel* Filtro, QWidget* Riga) {
    // Deleting the old lines also takes them out of the layout and drops their connections, which
    // hold column numbers of the former model.
    qDeleteAll(Filtri);
    Filtri.clear();
    auto* f = static_cast<TFiltroColonne*>(Filtro);
    // Sized before the lines are connected, so that the index c captured by each of them is valid.
    // The proxy needs its source model by now, as the column count comes from there.
    f->Testi = QStringList(Filtro->sourceModel()->columnCount(), QString());
    for (int c = 0; c < Filtro->sourceModel()->columnCount(); ++c) {
        auto* linea = new QLineEdit(Riga);
        linea->setPlaceholderText(Filtro->sourceModel()->headerData(c, Qt::Horizontal).toString());
        Riga->layout()->addWidget(linea);
        connect(linea, &QLineEdit::textChanged, this, [f, c](const QString& Testo) {
            f->Testi[c] = Testo;
            f->Aggiorna();
        });
        Filtri << linea;
    }
    // Up to 13 columns share the width of the grid; from 14 on they keep their own widths, which
    // the user can drag.
    Vista->horizontalHeader()->setSectionResizeMode(Filtro->sourceModel()->columnCount() <= 13 ? QHeaderView::Stretch
                                                                                               : QHeaderView::Interactive);
}

// Attaches the main query to the upper grid and opens on the record that LoadTreeListMaster made
// current.
void TElencoVariazioniImmobiliForm::Carica() {
    setWindowTitle(FElenco.Caption);
    FModelloMaster = new TModelloDataSet(FElenco.QMaster, Colonne(FElenco, FElenco.QMaster), this);
    FFiltroMaster->setSourceModel(FModelloMaster);
    FMaster->setModel(FFiltroMaster);
    ColonneFiltri(FMaster, FFiltriMaster, FFiltroMaster, FRigaFiltriMaster);
    const int corrente = FElenco.QMaster->RecNo();
    // The selection model is created by setModel, so the connection can only be made after it.
    connect(FMaster->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        FCorrente = FMaster;
        MostraDetail();
    });
    // Goes from record number to model row to proxy row; the last step is needed because the
    // sorted grid may show the record in another position.
    FMaster->selectRow(FFiltroMaster->mapFromSource(FModelloMaster->index(FModelloMaster->Riga(corrente), 0)).row());
    // Called directly as well, so that the lower grid is filled even if selecting the row did not
    // signal a change.
    MostraDetail();
}

// Rebuilds the lower grid for the current main row. With no current row the number stays 0, and
// the lower grid is left empty.
void TElencoVariazioniImmobiliForm::MostraDetail() {
    const QModelIndex corrente = FMaster->currentIndex();
    const int numero =
        corrente.isValid() ? FModelloMaster->Numero(FFiltroMaster->mapToSource(corrente).row()) : 0;
    // The order matters: the view lets go of the proxy, the model is deleted, and only then does
    // AggiornaTreeListDetail close the query that the model was built on.
    FDetail->setModel(nullptr);
    delete FModelloDetail;
    FModelloDetail = nullptr;
    FElenco.AggiornaTreeListDetail(numero);
    if (!FElenco.QDetail)
        return;
    FModelloDetail = new TModelloDataSet(FElenco.QDetail, Colonne(FElenco, FElenco.QDetail), this);
    FFiltroDetail->setSourceModel(FModelloDetail);
    FDetail->setModel(FFiltroDetail);
    // The lower filter lines are made once and kept, so a typed filter goes on applying when
    // another main row is chosen. The detail columns do not depend on the row, so the indexes
    // still fit.
    if (FFiltriDetail.isEmpty())
        ColonneFiltri(FDetail, FFiltriDetail, FFiltroDetail, FRigaFiltriDetail);
    // Each setModel gives the view a new selection model, so this connection has to be made again
    // every time.
    connect(FDetail->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { FCorrente = FDetail; });
}

// Reads key2 of a view row through the proxy, model and query that belong to that view. Gives 0
// for a negative row, a view without data, a missing key2 column or a value that is not a whole
// number.
int TElencoVariazioniImmobiliForm::Key2(QTableView* Vista, int Riga) const {
    auto* filtro = Vista == FMaster ? FFiltroMaster : FFiltroDetail;
    auto* modello = Vista == FMaster ? FModelloMaster : FModelloDetail;
    TDataSet* dati = Vista == FMaster ? FElenco.QMaster.get() : FElenco.QDetail.get();
    if (!modello || !dati || Riga < 0)
        return 0;
    const int numero = modello->Numero(filtro->mapToSource(filtro->index(Riga, 0)).row());
    const int campo = IndiceCampo(dati, QStringLiteral("key2"));
    return numero > 0 && campo >= 0 ? dati->ValoreRiga(numero, campo).toInt() : 0;
}

// The result is stored before the dialog closes, because OpenElencoVariazioniImmobiliForm reads it
// as soon as the window has ended.
void TElencoVariazioniImmobiliForm::ScegliRiga(QTableView* Vista, int Riga) {
    FElenco.Key2Result = Key2(Vista, Riga);
    done(1);
}

void TElencoVariazioniImmobiliForm::Conferma() {
    FElenco.Key2Result = Key2(FCorrente, FCorrente->currentIndex().row());
    done(1);
}

// The lower grid holds the continuations of the current main row alone, so the second file covers
// that one property.
void TElencoVariazioniImmobiliForm::EsportaInExcel() {
    EsprtaInXLS(FMaster, QStringLiteral("Elenco immobili con continuazione.xlsx"));
    EsprtaInXLS(FDetail, QStringLiteral("Elenco continuazioni.xlsx"));
}

// Elemento is written only when a row was chosen; on every other way out it keeps the caller's
// value and the result is false.
bool OpenElencoVariazioniImmobiliForm(const QString& CodFisc, const QString& IdImmobile, const QString& NomeTabella,
                                      int& Elemento, int IdRes) {
    try {
        TElencoVariazioniImmobili elenco(CodFisc, IdImmobile, NomeTabella, IdRes);
        // Nothing to list: the message is shown and the window closes without a choice.
        if (!elenco.LoadTreeListMaster())
            return false;
        // Declared after elenco and so destroyed before it: the window's models refer to the
        // queries that elenco owns.
        TElencoVariazioniImmobiliForm finestra(elenco);
        if (Risponditore().EseguiFinestra(finestra) != 1)
            return false;
        Elemento = elenco.Key2Result;
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenElencoVariazioniImmobiliForm"));
        return false;
    }
}
