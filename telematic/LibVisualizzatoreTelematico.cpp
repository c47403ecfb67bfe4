#include "telematic/LibVisualizzatoreTelematico.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"
#include "telematic/LibStampaTelematico.h"
#include "telematic/LibTelemBuffer.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Records read per block by the index pass.
constexpr qint64 RecordPerBlocco = 1024;

// The positional header that record B and the detail records share: (position, length) of
// columns 0 to 6, then the "flag" at 90 that only record B shows as its own column. Each column
// has a title of its own: the two user spaces are told apart by their positions, and the blank
// between them is named.
constexpr std::pair<int, int> Testata[] = {{1, 1},   {2, 16},  {18, 8},  {26, 3},
                                           {29, 25}, {54, 20}, {74, 16}, {90, 1}};
const char* const TitoliTestata[] = {"[]",
                                     "Dichiarante",
                                     "Progressivo",
                                     "Spazio utente 26-28",
                                     "Non utilizzato 29-53",
                                     "Spazio utente 54-73",
                                     "Identificativo produttore",
                                     "Casella di conferma"};

// A grid whose first columns stay in view while the others scroll, as the fixed columns of a
// spreadsheet: a second view over the same model and selection, laid over the grid's left edge and
// showing only those columns.
class TGrigliaColonneFisse : public QTableView {
public:
    TGrigliaColonneFisse(int Fisse, QWidget* Parent)
        : QTableView(Parent), FFisse(Fisse), FFissa(new QTableView(this)) {
        FFissa->setFocusPolicy(Qt::NoFocus);
        FFissa->verticalHeader()->hide();
        FFissa->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFissa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFissa->setEditTriggers(QAbstractItemView::NoEditTriggers);
        viewport()->stackUnder(FFissa);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int Colonna, int, int Larghezza) {
                    if (Colonna < FFisse) {
                        FFissa->setColumnWidth(Colonna, Larghezza);
                        Posiziona();
                    }
                });
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, FFissa->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(FFissa->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
    }

    void setModel(QAbstractItemModel* Modello) override {
        QTableView::setModel(Modello);
        FFissa->setModel(Modello);
        FFissa->setSelectionModel(selectionModel());
        connect(Modello, &QAbstractItemModel::modelReset, this, [this] { Allinea(); });
        Allinea();
    }

    // The fixed columns take the grid's font, row height and widths.
    void Allinea() {
        FFissa->setFont(font());
        FFissa->horizontalHeader()->setFont(horizontalHeader()->font());
        FFissa->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        FFissa->verticalHeader()->setSectionResizeMode(verticalHeader()->sectionResizeMode(0));
        FFissa->horizontalHeader()->setFixedHeight(horizontalHeader()->sizeHint().height());
        horizontalHeader()->setFixedHeight(horizontalHeader()->sizeHint().height());
        const int colonne = model() ? model()->columnCount() : 0;
        for (int c = 0; c < colonne; ++c) {
            FFissa->setColumnHidden(c, c >= FFisse);
            if (c < FFisse)
                FFissa->setColumnWidth(c, columnWidth(c));
        }
        Posiziona();
    }

protected:
    void resizeEvent(QResizeEvent* Evento) override {
        QTableView::resizeEvent(Evento);
        Posiziona();
    }

private:
    void Posiziona() {
        int larghezza = 0;
        for (int c = 0; c < FFisse; ++c)
            larghezza += columnWidth(c);
        FFissa->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), larghezza,
                            viewport()->height() + horizontalHeader()->height());
    }

    int FFisse;
    QTableView* FFissa;
};

} // namespace

TPaginaTelematico PaginaRecord(char Tipo) {
    if (Tipo == 'B')
        return ptRecordB;
    if (QByteArrayView("CDEFGHIM").contains(Tipo))
        return ptDettaglio;
    return ptAltro;
}

int ColonnePagina(TPaginaTelematico Pagina) {
    switch (Pagina) {
    case ptRecordB:
        return 1818;
    case ptDettaglio:
        return 9;
    case ptAltro:
        return LunghezzaRecord;
    }
    return 0;
}

std::pair<int, int> PosizioneColonna(TPaginaTelematico Pagina, int Colonna) {
    if (Colonna < 0 || Colonna >= ColonnePagina(Pagina))
        return {0, 0};
    switch (Pagina) {
    case ptRecordB:
        return Colonna < 8 ? Testata[Colonna] : std::pair{Colonna + 83, 1};
    case ptDettaglio:
        return PosizioneVoce(Colonna, 1);
    case ptAltro:
        return {Colonna + 1, 1};
    }
    return {0, 0};
}

std::pair<int, int> PosizioneVoce(int Colonna, int Voce) {
    if (Colonna < 0 || Colonna >= ColonnePagina(ptDettaglio))
        return {0, 0};
    if (Colonna < 7)
        return Testata[Colonna];
    if (Voce < 1 || Voce > 75)
        return {0, 0};
    // Item i: its code of 8 bytes at 24i+66, its value of 16 after it.
    return Colonna == 7 ? std::pair{24 * Voce + 66, 8} : std::pair{24 * Voce + 74, 16};
}

QString TitoloColonna(TPaginaTelematico Pagina, int Colonna) {
    if (Colonna < 0 || Colonna >= ColonnePagina(Pagina))
        return {};
    switch (Pagina) {
    case ptRecordB:
        return Colonna < 8 ? QString::fromLatin1(TitoliTestata[Colonna]) : QString::number(Colonna + 83);
    case ptDettaglio:
        if (Colonna < 7)
            return QString::fromLatin1(TitoliTestata[Colonna]);
        return Colonna == 7 ? QStringLiteral("Codice") : QStringLiteral("Valore");
    case ptAltro:
        return QString::number(Colonna + 1);
    }
    return {};
}

bool IndicizzaFornitura(QFile& File, TIndiceFornitura& Indice, QString& Errore,
                        const std::function<void(qint64, qint64)>& Avanzamento) {
    const qint64 dimensione = File.size();
    if (dimensione % LunghezzaRecord != 0) {
        Errore = QStringLiteral("Lunghezza record non conforme alle specifiche Ministeriali");
        return false;
    }
    TIndiceFornitura nuovo;
    nuovo.NumeroRecord = dimensione / LunghezzaRecord;
    if (!File.seek(0)) {
        Errore = File.errorString();
        return false;
    }
    QByteArray blocco(int(RecordPerBlocco * LunghezzaRecord), Qt::Uninitialized);
    for (qint64 n = 0; n < nuovo.NumeroRecord;) {
        const qint64 quanti = std::min(RecordPerBlocco, nuovo.NumeroRecord - n);
        const qint64 letti = File.read(blocco.data(), quanti * LunghezzaRecord);
        if (letti != quanti * LunghezzaRecord) {
            Errore = File.errorString().isEmpty() ? QStringLiteral("file troncato durante la lettura")
                                                  : File.errorString();
            return false;
        }
        for (qint64 i = 0; i < quanti; ++i, ++n) {
            const char* record = blocco.constData() + i * LunghezzaRecord;
            const TPaginaTelematico pagina = PaginaRecord(record[0]);
            if (pagina != ptDettaglio) {
                nuovo.Pagine[pagina].append(n);
                continue;
            }
            // The items whose code is filled in, wherever they lie.
            QVector<qint64>& righe = nuovo.Pagine[ptDettaglio];
            const qsizetype prima = righe.size();
            for (int voce = 1; voce <= 75; ++voce) {
                const auto [posizione, lunghezza] = PosizioneVoce(7, voce);
                const QByteArrayView codice(record + posizione - 1, lunghezza);
                if (!codice.trimmed().isEmpty())
                    righe.append(RigaVoce(n, voce));
            }
            if (righe.size() == prima)
                righe.append(RigaVoce(n, 0));
        }
        if (Avanzamento)
            Avanzamento(n, nuovo.NumeroRecord);
    }
    Indice = std::move(nuovo);
    return true;
}

TLettoreFornitura::TLettoreFornitura(const QString& Percorso) : FFile(Percorso) {}

QByteArray TLettoreFornitura::Record(qint64 Numero) {
    const auto t = FTenuti.constFind(Numero);
    if (t != FTenuti.cend())
        return *t;
    QByteArray r;
    if (FFile.isOpen() && FFile.seek(Numero * LunghezzaRecord)) {
        r = FFile.read(LunghezzaRecord);
        if (r.size() != LunghezzaRecord)
            r.clear();
    }
    if (FOrdine.size() >= RecordTenuti) {
        FTenuti.remove(FOrdine.front());
        FOrdine.pop_front();
    }
    FTenuti.insert(Numero, r);
    FOrdine.push_back(Numero);
    return r;
}

TModelloPaginaTelematico::TModelloPaginaTelematico(TPaginaTelematico Pagina, QObject* Parent)
    : QAbstractTableModel(Parent), FPagina(Pagina) {}

void TModelloPaginaTelematico::Imposta(std::shared_ptr<TLettoreFornitura> Lettore, QVector<qint64> Righe) {
    beginResetModel();
    FLettore = std::move(Lettore);
    FRighe = FLettore ? std::move(Righe) : QVector<qint64>();
    endResetModel();
}

int TModelloPaginaTelematico::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(FRighe.size());
}

int TModelloPaginaTelematico::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ColonnePagina(FPagina);
}

QVariant TModelloPaginaTelematico::data(const QModelIndex& Indice, int Ruolo) const {
    if (Ruolo != Qt::DisplayRole || !Indice.isValid() || Indice.row() >= FRighe.size() || !FLettore)
        return {};
    const qint64 riga = FRighe[Indice.row()];
    const bool voce = FPagina == ptDettaglio;
    const auto [posizione, lunghezza] = voce ? PosizioneVoce(Indice.column(), VoceDellaRiga(riga))
                                             : PosizioneColonna(FPagina, Indice.column());
    if (lunghezza == 0)
        return QString();
    // Bytes as characters, unchanged: a blank field shows its blanks.
    return QString::fromLatin1(
        FLettore->Record(voce ? RecordDellaRiga(riga) : riga).mid(posizione - 1, lunghezza));
}

QVariant TModelloPaginaTelematico::headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo) const {
    if (Ruolo != Qt::DisplayRole)
        return {};
    if (Orientamento == Qt::Vertical)
        return Sezione + 1;
    return TitoloColonna(FPagina, Sezione);
}

// ---------------------------------------------------------------------------------------------

TDisplayTelematicoForm::TDisplayTelematicoForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("DisplayTelematicoForm"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    Panel1 = new QGroupBox(this);
    Panel2 = new QGroupBox(this);
    Panel3 = new QGroupBox(this);
    CxHeader1 = new QLabel(QStringLiteral("Visualizza File telematico"), Panel1);
    QFont f = CxHeader1->font();
    f.setBold(true);
    CxHeader1->setFont(f);
    LabelInfo = new QLabel(Panel3);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    ButtonSeleziona = new QPushButton(QStringLiteral("&Seleziona"), Panel3);
    ButtonSeleziona->setObjectName(QStringLiteral("ButtonSeleziona"));
    JvPageControl1 = new QTabWidget(Panel2);
    JvPageControl1->setObjectName(QStringLiteral("JvPageControl1"));
    const QString titoli[] = {QStringLiteral("Record B"), QStringLiteral("Record C-D-E-F-G-H-I-M"),
                              QStringLiteral("Altro")};
    const QString nomi[] = {QStringLiteral("RecordTipoB"), QStringLiteral("Record_C"),
                            QStringLiteral("Record_z")};
    std::array<QWidget*, 3> pagine{};
    std::array<QTableView*, 3> griglie{};
    for (int p = ptRecordB; p <= ptAltro; ++p) {
        pagine[p] = new QWidget(JvPageControl1);
        // Record B and the detail records keep their type and tax code in view, the others their
        // first position.
        griglie[p] = new TGrigliaColonneFisse(p == ptAltro ? 1 : 2, pagine[p]);
        griglie[p]->setObjectName(nomi[p]);
        griglie[p]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FModelli[p] = new TModelloPaginaTelematico(TPaginaTelematico(p), this);
        griglie[p]->setModel(FModelli[p]);
        (new QVBoxLayout(pagine[p]))->addWidget(griglie[p]);
        JvPageControl1->addTab(pagine[p], titoli[p]);
    }
    TabSheet1 = pagine[ptRecordB];
    TabSheet2 = pagine[ptDettaglio];
    TabSheet3 = pagine[ptAltro];
    RecordTipoB = griglie[ptRecordB];
    Record_C = griglie[ptDettaglio];
    Record_z = griglie[ptAltro];

    (new QVBoxLayout(Panel1))->addWidget(CxHeader1);
    (new QVBoxLayout(Panel2))->addWidget(JvPageControl1);
    auto* basso = new QHBoxLayout(Panel3);
    basso->addWidget(LabelInfo, 1);
    basso->addWidget(ButtonSeleziona);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Panel1);
    l->addWidget(Panel2, 1);
    l->addWidget(Panel3);
    connect(ButtonSeleziona, &QPushButton::clicked, this, [this] { ButtonSelezionaClick(); });
    resize(1000, 640);
}

void TDisplayTelematicoForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    FormShow();
}

void TDisplayTelematicoForm::FormShow() {
    if (FGriglieImpostate)
        return;
    FGriglieImpostate = true;
    QFont carattere(QStringLiteral("Tahoma"), 8);
    carattere.setFixedPitch(true);
    const QFontMetrics metrica(carattere);
    // The widest capital: the font asked for may stand in for a proportional one.
    const int larghezzaX = metrica.horizontalAdvance(u'W');
    for (QTableView* g : {RecordTipoB, Record_C, Record_z}) {
        g->setFont(carattere);
        g->verticalHeader()->setDefaultSectionSize(14);
        g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        const auto* m = static_cast<TModelloPaginaTelematico*>(g->model());
        for (int c = 0; c < m->columnCount(); ++c) {
            if (PosizioneColonna(m->Pagina(), c).second == 0)
                continue;
            // As wide as its title or its field, whichever is longer, plus the cell's margins.
            const int caratteri = std::max(int(TitoloColonna(m->Pagina(), c).size()),
                                           PosizioneColonna(m->Pagina(), c).second);
            g->horizontalHeader()->resizeSection(c, larghezzaX * caratteri + 12);
        }
        static_cast<TGrigliaColonneFisse*>(g)->Allinea();
    }
    // A detail record's code and value are what the page is read for: they follow the type and
    // the tax code, in sight, and the rest of the header after them.
    Record_C->horizontalHeader()->moveSection(7, 2);
    Record_C->horizontalHeader()->moveSection(8, 3);
}

void TDisplayTelematicoForm::ButtonSelezionaClick() {
    NomeComodo.clear();
    QString nome;
    if (!ApriDialogoFile(PrgConf.Dirs.Telematici, QStringLiteral("Seleziona file telematico..."),
                         QStringLiteral("File telematico (*.*)|*.*"), nome))
        return;
    NomeComodo = nome;
    ElaboroFileTelematico();
}

bool TDisplayTelematicoForm::ElaboroFileTelematico() {
    try {
        FormShow();
        auto lettore = std::make_shared<TLettoreFornitura>(NomeComodo);
        if (!lettore->File().open(QIODevice::ReadOnly)) {
            ViewMessaggio(
                {QStringLiteral("File telematico non leggibile:"), NomeComodo, lettore->File().errorString()},
                {}, mtError);
            return false;
        }
        if (lettore->File().size() % LunghezzaRecord != 0) {
            ViewMessaggio({QStringLiteral("Lunghezza record non conforme alle specifiche Ministeriali")}, {},
                          mtInformation);
            return false;
        }
        TIndiceFornitura indice;
        QString errore;
        const bool letto =
            IndicizzaFornitura(lettore->File(), indice, errore, [this](qint64 n, qint64 totale) {
                LabelInfo->setText(QStringLiteral("Elaboro record: %1 di: %2").arg(n).arg(totale));
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        if (!letto) {
            ViewMessaggio({QStringLiteral("File telematico non leggibile:"), NomeComodo, errore}, {},
                          mtError);
            return false;
        }
        for (int p = ptRecordB; p <= ptAltro; ++p)
            FModelli[p]->Imposta(lettore, indice.Pagine[p]);
        LabelInfo->setText(QStringLiteral("la fornitura è composta da: %1 record").arg(indice.NumeroRecord));
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ElaboroFileTelematico"),
                                  {QStringLiteral("Nome file: ") + NomeComodo});
        return false;
    }
}

void OpenDisplayTelematicoForm() {
    try {
        TDisplayTelematicoForm f;
        Risponditore().EseguiFinestra(f);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenDisplayTelematicoForm"));
    }
}
