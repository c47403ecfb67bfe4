#include "database/amministrazione/LibEditDbGridForm.h"

#include "database/amministrazione/LibModelloTabella.h"
#include "database/amministrazione/LibServiziAmministrazione.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibDesktop.h"
#include "framework/LibDigitazioneRighe.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int LarghezzaMinima = 786;
constexpr int CaratteriColonna = 20;
// Up to this many columns share the grid's width.
constexpr int MassimoColonneCondivise = 5;

bool InModifica(const TDataSet* DataSet) {
    return DataSet->State() == dsModifica || DataSet->State() == dsInserimento;
}

// The grid's filter; a row being inserted stays in view whatever it holds.
class TFiltroGriglia : public QSortFilterProxyModel {
public:
    TFiltroGriglia(TModelloTabella* Modello, TDataSet* DataSet, QObject* Parent)
        : QSortFilterProxyModel(Parent), FModello(Modello), FDataSet(DataSet) {
        setSourceModel(Modello);
    }

protected:
    bool filterAcceptsRow(int Riga, const QModelIndex& Padre) const override {
        if (FDataSet->State() == dsInserimento && Riga == FModello->RigaCorrente())
            return true;
        return QSortFilterProxyModel::filterAcceptsRow(Riga, Padre);
    }

private:
    TModelloTabella* FModello;
    TDataSet* FDataSet;
};

// The cells of a view typed as every list's are: each into the view's model, which refuses what
// does not fit its field.
TDigitazioneRighe* DigitazioneVista(QAbstractItemView* Vista) {
    return new TDigitazioneRighe(
        Vista,
        [Vista](int Riga, int Colonna, const QString& Testo) {
            QAbstractItemModel* Modello = Vista->model();
            return Modello->setData(Modello->index(Riga, Colonna), Testo);
        },
        {});
}

void AutoDimensiona(QTableView* Vista, bool Auto) {
    Vista->setWordWrap(Auto);
    Vista->verticalHeader()->setSectionResizeMode(Auto ? QHeaderView::ResizeToContents
                                                       : QHeaderView::Interactive);
}

} // namespace

TEditDbGridForm::TEditDbGridForm(TUniTable* Tabella, QStringList Etichette, QWidget* Parent)
    : TFormAmministrazione({}, 1, Parent), Modello(new TModelloTabella(Tabella, Etichette, this)),
      FiltroGriglia(new TFiltroGriglia(Modello, Tabella, this)), cxGrid1DBTableView1(new QTableView(this)),
      ModelloRecord(new TModelloRecord(Tabella, Etichette, this)), cxDBVerticalGrid1(new QTableView(this)),
      cxSplitter1(new QSplitter(this)), FTabella(Tabella), FEtichette(std::move(Etichette)) {
    QGroupBox* Navigazione = AggiungiGruppo(QStringLiteral("Navigazione"));
    ButtonPrimo = AggiungiPulsante(Navigazione, QStringLiteral("Primo"));
    ButtonPrecedente = AggiungiPulsante(Navigazione, QStringLiteral("Precedente"));
    ButtonSuccessivo = AggiungiPulsante(Navigazione, QStringLiteral("Successivo"));
    ButtonUltimo = AggiungiPulsante(Navigazione, QStringLiteral("Ultimo"));
    QGroupBox* Operazioni = AggiungiGruppo(QStringLiteral("Operazioni"));
    ButtonAggiungi = AggiungiPulsante(Operazioni, QStringLiteral("Aggiungi"));
    ButtonRimuovi = AggiungiPulsante(Operazioni, QStringLiteral("Rimuovi"));
    ButtonModifica = AggiungiPulsante(Operazioni, QStringLiteral("Modifica"));
    ButtonSalva = AggiungiPulsante(Operazioni, QStringLiteral("Salva"));
    ButtonAnnulla = AggiungiPulsante(Operazioni, QStringLiteral("Annulla"));
    ButtonAggiorna = AggiungiPulsante(Operazioni, QStringLiteral("Aggiorna"));
    ButtonCerca = AggiungiPulsante(AggiungiGruppo(QStringLiteral("Ricerca")), QStringLiteral("Cerca"));
    QGroupBox* Opzioni = AggiungiGruppo(QStringLiteral("Opzioni"));
    cxBarEditItem1 = new QCheckBox(QStringLiteral("Celle autodimensionate"), Opzioni);
    Opzioni->layout()->addWidget(cxBarEditItem1);

    cxDBVerticalGrid1->setModel(ModelloRecord);
    cxDBVerticalGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1DBTableView1->setModel(FiltroGriglia);
    FDigitazioneGriglia = DigitazioneVista(cxGrid1DBTableView1);
    FDigitazioneRecord = DigitazioneVista(cxDBVerticalGrid1);
    // The grid shows the record it stands on whole.
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxSplitter1->addWidget(cxDBVerticalGrid1);
    cxSplitter1->addWidget(cxGrid1DBTableView1);
    cxSplitter1->setStretchFactor(1, 1);
    Corpo()->addWidget(cxSplitter1);
    QHeaderView* Intestazione = cxGrid1DBTableView1->horizontalHeader();
    if (Modello->columnCount() <= MassimoColonneCondivise) {
        Intestazione->setSectionResizeMode(QHeaderView::Stretch);
    } else {
        const int Larghezza = fontMetrics().averageCharWidth() * CaratteriColonna;
        // A column is as wide as its title at least: a title cut short names no column.
        for (int c = 0; c < Modello->columnCount(); ++c)
            Intestazione->resizeSection(c, qMax(Larghezza, Intestazione->sectionSizeHint(c)));
    }

    auto Comando = [this](QPushButton* Pulsante, std::function<void()> Azione) {
        connect(Pulsante, &QPushButton::clicked, this,
                [this, Azione = std::move(Azione)] { Esegui(Azione); });
    };
    Comando(ButtonPrimo, [this] { Naviga([this] { FTabella->First(); }); });
    Comando(ButtonPrecedente, [this] { Naviga([this] { FTabella->Prior(); }); });
    Comando(ButtonSuccessivo, [this] { Naviga([this] { FTabella->Next(); }); });
    Comando(ButtonUltimo, [this] { Naviga([this] { FTabella->Last(); }); });
    Comando(ButtonAggiungi, [this] { Naviga([this] { FTabella->Append(); }); });
    Comando(ButtonModifica, [this] { FTabella->Edit(); });
    // The commands that start editing a record hand the keyboard to it once the views show it (a
    // slot connected later runs later): a new row starts from its code, a record changed from the
    // cell the user stands on.
    connect(ButtonAggiungi, &QPushButton::clicked, this, [this] { TastieraAlRecord(true); });
    connect(ButtonModifica, &QPushButton::clicked, this, [this] { TastieraAlRecord(false); });
    Comando(ButtonSalva, [this] { Salva(); });
    Comando(ButtonAnnulla, [this] { FTabella->Cancel(); });
    Comando(ButtonAggiorna, [this] { Naviga([this] { FTabella->Refresh(); }); });
    Comando(ButtonRimuovi, [this] {
        if (!FTabella->IsEmpty() || FTabella->State() == dsInserimento)
            if (ViewQueryMessaggioStr(QStringLiteral("Eliminare il record?"), {}, mtConfirmation,
                                      {mbYes, mbNo}, mbNo) == mrYes)
                FTabella->Delete();
    });
    connect(ButtonCerca, &QPushButton::clicked, this, &TEditDbGridForm::ButtonCercaClick);
    connect(cxBarEditItem1, &QCheckBox::toggled, this, &TEditDbGridForm::cxBarEditItem1PropertiesChange);
    connect(cxGrid1DBTableView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Corrente) { RigaGrigliaCambiata(Corrente); });
    // A value typed into either view shows in the other: its cells are shown again, never read
    // anew, which would take away the editor of the cell being left.
    connect(Modello, &TModelloCampi::ValoreScritto, ModelloRecord, &TModelloRecord::RecordCambiato);
    connect(ModelloRecord, &TModelloCampi::ValoreScritto, Modello, &TModelloTabella::RecordCambiato);
    connect(ModelloRecord, &QAbstractItemModel::modelReset, this, &TEditDbGridForm::AdattaPannelloRecord);
    connect(ModelloRecord, &QAbstractItemModel::dataChanged, this, &TEditDbGridForm::AdattaPannelloRecord);

    // The window sees every key typed into its controls.
    qApp->installEventFilter(this);
    resize(qMax(width(), LarghezzaMinima), 600);
    if (GetMainForm())
        AdattaFormAMainForm(this, true, true);
    else
        CentraFinestra(this);
    AggiornaViste();
}

void TEditDbGridForm::showEvent(QShowEvent* Evento) {
    TFormAmministrazione::showEvent(Evento);
    cxGrid1DBTableView1->setFocus();
    cxBarEditItem1->setChecked(true);
    AdattaPannelloRecord();
}

void TEditDbGridForm::AdattaPannelloRecord() {
    QTableView* Pannello = cxDBVerticalGrid1;
    const QList<int> Parti = cxSplitter1->sizes();
    if (!isVisible() || Pannello->isHidden() || Parti.size() != 2)
        return;
    // A cell gives its text the style's margin on each side, and the grid's line takes a pixel of
    // it; a text is cut short when its width, fractions of a pixel included, does not fit.
    const int Margini =
        2 * (Pannello->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Pannello) + 1) +
        (Pannello->showGrid() ? 1 : 0);
    const QFontMetricsF Metrica(Pannello->font());
    int Valori = 0;
    for (int r = 0; r < ModelloRecord->rowCount(); ++r)
        Valori = qMax(Valori, qCeil(Metrica.horizontalAdvance(ModelloRecord->index(r, 0).data().toString())));
    const int Necessaria = Pannello->verticalHeader()->width() + Valori + Margini + 2 * Pannello->frameWidth() +
                           Pannello->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Pannello);
    const int Totale = Parti[0] + Parti[1];
    const int Larghezza = qMin(Necessaria, Totale / 2);
    if (Larghezza > Parti[0])
        cxSplitter1->setSizes({Larghezza, Totale - Larghezza});
}

bool TEditDbGridForm::eventFilter(QObject* Oggetto, QEvent* Evento) {
    // Codes are kept in capitals: a lower-case letter typed anywhere in the window is the capital.
    if (Evento->type() == QEvent::KeyPress) {
        auto* Tasto = static_cast<QKeyEvent*>(Evento);
        auto* Widget = qobject_cast<QWidget*>(Oggetto);
        const QString Testo = Tasto->text();
        if (Widget && Widget->window() == this && Testo.size() == 1 && Testo[0] >= u'a' && Testo[0] <= u'z') {
            QKeyEvent Maiuscola(QEvent::KeyPress, Tasto->key(), Tasto->modifiers(), Testo.toUpper(),
                                Tasto->isAutoRepeat(), ushort(Tasto->count()));
            QCoreApplication::sendEvent(Oggetto, &Maiuscola);
            return true;
        }
    }
    return TFormAmministrazione::eventFilter(Oggetto, Evento);
}

void TEditDbGridForm::Esegui(const std::function<void()>& Azione) {
    FCellaRifiutata = false;
    try {
        Azione();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AppException"));
    }
    // Reading the rows again would close the refused cell's editor, and lose what was typed in it.
    if (!FCellaRifiutata)
        AggiornaViste();
}

void TEditDbGridForm::TastieraAlRecord(bool PrimaCella) {
    if (FCellaRifiutata || !InModifica(FTabella))
        return;
    QModelIndex Cella = cxGrid1DBTableView1->currentIndex();
    if (PrimaCella || !(Cella.flags() & Qt::ItemIsEditable))
        Cella = FDigitazioneGriglia->PrimaCellaModificabile(Cella.row());
    // Its editor opens there, as on every other way into a cell: the grid, which edits the cell it
    // moves to, may have opened it already, and the keyboard goes to it.
    FDigitazioneGriglia->VaiACella(Cella);
}

void TEditDbGridForm::Naviga(const std::function<void()>& Spostamento) {
    if (Salva())
        Spostamento();
}

bool TEditDbGridForm::DataSource1UpdateData() {
    const TCampo* Key1 = FTabella->FindField(QStringLiteral("key1"));
    if (!Key1 || !Key1->AsString().trimmed().isEmpty())
        return true;
    ViewMessaggioStr(QStringLiteral("Campo [") + FEtichette.value(Key1->Indice()) +
                         QStringLiteral("] non assegnato"),
                     {}, mtInformation);
    return false;
}

bool TEditDbGridForm::Salva() {
    if (!InModifica(FTabella))
        return true;
    // Whatever is being typed in a cell goes into the record first, once, by the view it is typed
    // in; a value the field refuses keeps its cell, and the record is not written.
    if (!FDigitazioneGriglia->ConfermaCella() || !FDigitazioneRecord->ConfermaCella()) {
        FCellaRifiutata = true;
        return false;
    }
    if (!DataSource1UpdateData()) {
        // A row without its code is never written: its edit is cancelled.
        FTabella->Cancel();
        AggiornaViste();
        return true;
    }
    // A server out of reach is said once, at the end, with the offer to try again.
    const bool Scritto =
        EseguiSalvataggio(QStringLiteral("Riga della tabella ") + FTabella->TableName(), [this] {
            try {
                FTabella->Post();
                return true;
            } catch (...) {
                SegnalaEccezione(QStringLiteral("AppException"));
                return false;
            }
        });
    AggiornaViste();
    return Scritto;
}

void TEditDbGridForm::DataSource1StateChange() {
    const auto Modifica =
        InModifica(FTabella) ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers;
    cxGrid1DBTableView1->setEditTriggers(Modifica);
    cxDBVerticalGrid1->setEditTriggers(Modifica);
}

void TEditDbGridForm::AggiornaViste() {
    FAggiornamento = true;
    // The cell the user stands on, or has just chosen on another row, keeps its column: the rows
    // read again would otherwise put the grid on the row's first one, its code.
    const int Colonna = qMax(0, cxGrid1DBTableView1->currentIndex().column());
    Modello->Ricarica();
    ModelloRecord->Ricarica();
    QModelIndex Corrente = FiltroGriglia->mapFromSource(Modello->index(Modello->RigaCorrente(), Colonna));
    // Under a filter the grid stands on a row it shows.
    if (!Corrente.isValid() && FiltroGriglia->rowCount() > 0 && !InModifica(FTabella)) {
        Corrente = FiltroGriglia->index(0, Colonna);
        FTabella->SetRecNo(FiltroGriglia->mapToSource(Corrente).row() + 1);
        ModelloRecord->Ricarica();
    }
    cxGrid1DBTableView1->setCurrentIndex(Corrente);
    SetTestoStato(0, QStringLiteral(" Totale elementi: ") + QString::number(FTabella->RecordCount()));
    DataSource1StateChange();
    FAggiornamento = false;
}

void TEditDbGridForm::RigaGrigliaCambiata(const QModelIndex& Corrente) {
    if (FAggiornamento || !Corrente.isValid())
        return;
    const int Riga = FiltroGriglia->mapToSource(Corrente).row();
    if (Riga == Modello->RigaCorrente())
        return;
    // Leaving a record being edited writes it, and the grid goes on editing the one it reaches, as
    // every list goes on from cell to cell; a record that cannot be written keeps the grid on it.
    const bool InScrittura = InModifica(FTabella);
    Esegui([this, Riga, InScrittura] {
        if (!Salva() || Riga >= FTabella->RecordCount())
            return;
        FTabella->SetRecNo(Riga + 1);
        if (InScrittura)
            FTabella->Edit();
    });
    // However the row was reached, by a key or by a click, the editor opens in the cell chosen,
    // where AggiornaViste left the grid: what is typed next goes there, never into the row's code.
    if (InScrittura && !FCellaRifiutata && InModifica(FTabella))
        FDigitazioneGriglia->VaiACella(cxGrid1DBTableView1->currentIndex());
}

void TEditDbGridForm::ImpostaFiltroGriglia(const QString& Campo, const QString& Valore) {
    const TCampo* f = FTabella->FindField(Campo);
    if (!f)
        return;
    // The grid's rows change under its selection: no move of the table follows from it.
    FAggiornamento = true;
    FiltroGriglia->setFilterKeyColumn(f->Indice());
    FiltroGriglia->setFilterRegularExpression(QRegularExpression(
        u'^' + QRegularExpression::escape(Valore) + u'$', QRegularExpression::CaseInsensitiveOption));
    cxDBVerticalGrid1->hide();
    AggiornaViste();
}

void TEditDbGridForm::ButtonCercaClick() {
    Esegui([this] {
        const int Colonna = qMax(0, cxGrid1DBTableView1->currentIndex().column());
        if (Colonna >= FTabella->FieldCount() || !Salva())
            return;
        ServiziAmministrazione().ViewFindDBForm(FTabella, FTabella->Fields(Colonna)->FieldName(),
                                                FEtichette.value(Colonna));
    });
}

void TEditDbGridForm::cxBarEditItem1PropertiesChange() {
    AutoDimensiona(cxGrid1DBTableView1, cxBarEditItem1->isChecked());
    AutoDimensiona(cxDBVerticalGrid1, cxBarEditItem1->isChecked());
}

void TEditDbGridForm::done(int Risultato) {
    if (!Salva())
        return;
    TFormAmministrazione::done(Risultato);
}

bool ViewEditDBGridForm(const QString& NomeTabella, const QStringList& Captions, int IdRes,
                        const QString& Caption, bool MostraAbbandona, const QString& LocateField,
                        const QString& LocateValue) {
    try {
        if (!UniDB || !UniDB->EsisteTabella(NomeTabella, false)) {
            ViewMessaggio({QStringLiteral("Tabella non trovata"), NomeTabella}, {}, mtInformation);
            return false;
        }
        const TTabellaAperta Tabella(LockTabella(NomeTabella, QStringLiteral("Tabella in fase di modifica"),
                                                 true, MostraAbbandona, true, true));
        if (!Tabella)
            return false;
        // Without a definition named, the table's own one, found by its name.
        const int Definizione = IdRes >= 0 ? IdRes : GetIdResDaNomeTabella(NomeTabella);
        QStringList Etichette;
        for (int i = 0; i < Tabella->FieldCount(); ++i)
            Etichette << (i < Captions.size() ? Captions[i]
                                              : TitoloDefinitoColonna(Definizione, Tabella->Fields(i)->FieldName()));
        TEditDbGridForm Form(Tabella, Etichette);
        Form.setWindowTitle(Caption.isEmpty() ? QStringLiteral("Manutenzione della tabella: ") + NomeTabella
                                              : Caption);
        if (!LocateField.isEmpty() && !LocateValue.isEmpty())
            Form.ImpostaFiltroGriglia(LocateField, LocateValue);
        return Risponditore().EseguiFinestra(Form) == QDialog::Accepted;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ViewEditDBGridForm"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
        return false;
    }
}
