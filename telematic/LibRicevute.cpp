/*
 * Turns the bytes of receipt files into texts and rows and shows them in two windows. The header
 * functions load only the start of a file, while the detail reads the whole file and cuts it into
 * records; both take their fields through one extractor that stays within the bytes it is given. A
 * failed read travels upward as an empty optional or false, and the windows show the cause. The
 * list window keeps each file's path on its row, and a double click passes that path to the detail
 * window. Each window fills itself once, at its first show or at an earlier direct FormShow call.
 */
#include "telematic/LibRicevute.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>

namespace {

// Fields are taken from these bytes alone, so a position past 1900 reads as empty through
// LeggiCampoRicevuta even when the file has data there.
constexpr int LunghezzaIntestazione = 1900;
// Serves both as the smallest file size that gives a real header and as the record length for
// lrIntestazione, so a change here alters both.
constexpr int MinimoIntestazione = 2002;

// The supply codes whose records are 2002 bytes long, by reader.
struct TRigaLunghezza {
    TLettoreRicevuta Lettore;
    QStringList Codici;
};
// A code counts only for the reader whose row lists it: "F24A0" gives 2002 for lrAcquisizione and
// 2502 for lrProdottoInvio. The array is built on the first call, and its size must follow the
// number of rows.
const std::array<TRigaLunghezza, 2>& TabellaLunghezze() {
    static const std::array<TRigaLunghezza, 2> t{{
        {lrAcquisizione, {QStringLiteral("F24A0"), QStringLiteral("IRI12"), QStringLiteral("NSP00")}},
        {lrProdottoInvio,
         {QStringLiteral("I24A0"), QStringLiteral("NSP00"), QStringLiteral("BIG00"),
          QStringLiteral("IRI12")}},
    }};
    return t;
}

QString Campo(QByteArrayView Record, int Posizione, int Lunghezza) {
    // A layout's missing field is {0, 0} and ends here as empty text, so callers need no test of
    // their own.
    if (Posizione < 1 || Lunghezza <= 0 || Posizione > Record.size())
        return {};
    // The length is cut to what the record still holds: in 2502 bytes, position 2500 with length
    // 10 gives min(10, 3), the last 3 bytes.
    const QByteArrayView b =
        Record.sliced(Posizione - 1, std::min<qsizetype>(Lunghezza, Record.size() - Posizione + 1));
    if (!b.contains('\0'))
        return QString::fromLatin1(b);
    // Zero bytes are removed, not turned into blanks, so the text after them moves left and the
    // result can be shorter than the field.
    QByteArray c = b.toByteArray();
    c.replace('\0', QByteArray());
    return QString::fromLatin1(c);
}

QString Causa(const QFile& File) {
    return File.errorString().isEmpty() ? QStringLiteral("file non leggibile") : File.errorString();
}

QTreeWidget* Lista(QWidget* Parent, const QStringList& Colonne) {
    auto* l = new QTreeWidget(Parent);
    l->setObjectName(QStringLiteral("AdvListView1"));
    l->setRootIsDecorated(false);
    l->setHeaderLabels(Colonne);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return l;
}

QLabel* Intestazione(QWidget* Parent, const QString& Testo) {
    auto* h = new QLabel(Testo, Parent);
    h->setObjectName(QStringLiteral("CxHeader1"));
    QFont f = h->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    h->setFont(f);
    return h;
}

// The header's transmission date and time, "dd/mm/yyyy-hh:mm"; empty when the header has neither.
QString DataOraInvio(const QByteArray& Intestazione) {
    // These positions are fixed and do not go through LayoutIntestazione, whatever the program's
    // supply code.
    const QString data = DataRicevutaTesto(LeggiCampoRicevuta(Intestazione, 39, 8));
    const QString ora = OraRicevutaTesto(LeggiCampoRicevuta(Intestazione, 47, 4));
    // "20250305" and "1030" give "05/03/2025-10:30". With only one of the two present the dash
    // stays, as in "05/03/2025-".
    return data.isEmpty() && ora.isEmpty() ? QString() : data + u'-' + ora;
}

} // namespace

int LunghezzaRecordRicevuta(TLettoreRicevuta Lettore, const QString& SiglaTel) {
    if (Lettore == lrIntestazione)
        return MinimoIntestazione;
    // lrDettaglio has no row in the table, so it falls through to 2502 for every code, the empty
    // one included.
    for (const TRigaLunghezza& r : TabellaLunghezze())
        if (r.Lettore == Lettore && r.Codici.contains(SiglaTel))
            return 2002;
    return 2502;
}

TLayoutIntestazione LayoutIntestazione(const QString& SiglaTel) {
    TLayoutIntestazione l;
    l.Protocollo = {1, 17};
    l.Esito = {18, 1};
    l.CodiceFornitura = {28, 5};
    if (SiglaTel == QLatin1String("IRI12") || SiglaTel == QLatin1String("NSP00")) {
        // One field serves as both sending and receipt date in this variant.
        l.DataInvio = l.DataRicevuta = {47, 8};
        l.OraInvio = {55, 4};
        l.NomeFile = {69, 47};
        l.Anno = {47, 4};
    } else if (SiglaTel == QLatin1String("F24A0") || SiglaTel == QLatin1String("I24A0") ||
               SiglaTel == QLatin1String("BIG00")) {
        // OraInvio and NomeFile keep their length 0 here and so read as empty; without a file name
        // there is no register row to look for.
        l.DataInvio = l.DataRicevuta = {47, 8};
        l.Anno = {47, 4};
        l.Registro = false;
    } else {
        l.DataInvio = {39, 8};
        l.OraInvio = {47, 4};
        l.DataRicevuta = {53, 8};
        l.NomeFile = {524, 50};
        // The year is the first four bytes of the sending date, so it has to move together with
        // DataInvio.
        l.Anno = {39, 4};
    }
    return l;
}

QString LeggiCampoRecord(QByteArrayView Record, int Posizione, int Lunghezza) {
    return Campo(Record, Posizione, Lunghezza);
}

TIntestazioneRicevuta IntestazioneRicevuta(QByteArrayView Record, const QString& SiglaTel) {
    const TLayoutIntestazione l = LayoutIntestazione(SiglaTel);
    TIntestazioneRicevuta h;
    h.Protocollo = LeggiCampoRecord(Record, l.Protocollo);
    h.Esito = LeggiCampoRecord(Record, l.Esito);
    h.CodiceFornitura = LeggiCampoRecord(Record, l.CodiceFornitura);
    h.DataInvio = DataRicevutaTesto(LeggiCampoRecord(Record, l.DataInvio));
    h.OraInvio = OraRicevutaTesto(LeggiCampoRecord(Record, l.OraInvio));
    h.DataRicevuta = DataRicevutaTesto(LeggiCampoRecord(Record, l.DataRicevuta));
    // Only the name loses its padding; protocol, outcome and supply code keep their blanks.
    h.NomeFile = LeggiCampoRecord(Record, l.NomeFile).trimmed();
    return h;
}

QString DataRicevutaTesto(const QString& AAAAMMGG) {
    if (AAAAMMGG.trimmed().isEmpty())
        return {};
    // "20250305" is cut into "05", "03" and "2025". The digits are not checked: "00000000" becomes
    // "00/00/0000", and a text of four characters gives "//2025".
    return AAAAMMGG.mid(6, 2) + u'/' + AAAAMMGG.mid(4, 2) + u'/' + AAAAMMGG.left(4);
}

QString OraRicevutaTesto(const QString& HHMM) {
    if (HHMM.trimmed().isEmpty())
        return {};
    return HHMM.left(2) + u':' + HHMM.mid(2, 2);
}

// The comparison is exact, so a lower case "p" or an empty letter passes through unchanged.
QString EsitoFornituraTesto(const QString& Lettera) {
    if (Lettera == QLatin1String("P"))
        return QStringLiteral("ACCOLTO");
    if (Lettera == QLatin1String("Z"))
        return QStringLiteral("RESPINTO");
    return Lettera;
}

// Documents use other letters than the supply: a "P" given here stays "P".
QString EsitoDocumentoTesto(const QString& Lettera) {
    if (Lettera == QLatin1String("R"))
        return QStringLiteral("DICHIARAZIONE ACCOLTA");
    if (Lettera == QLatin1String("Q"))
        return QStringLiteral("DICHIARAZIONE RESPINTA");
    return Lettera;
}

std::optional<QByteArray> LeggiIntestazioneRicevuta(const QString& Percorso, QString* Errore) {
    QFile f(Percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        if (Errore)
            *Errore = Causa(f);
        return std::nullopt;
    }
    // A file that is too short is not a failure: it gets zero bytes, which Campo drops, so every
    // field comes out empty and the callers still report success.
    if (f.size() < MinimoIntestazione)
        return QByteArray(LunghezzaIntestazione, '\0');
    QByteArray b = f.read(LunghezzaIntestazione);
    // The size was checked just before, so fewer bytes than asked for means the read failed, and a
    // partial header is never returned.
    if (b.size() != LunghezzaIntestazione) {
        if (Errore)
            *Errore = Causa(f);
        return std::nullopt;
    }
    return b;
}

QString LeggiCampoRicevuta(const QByteArray& Intestazione, int Posizione, int Lunghezza) {
    // The view is limited to the smaller of the two sizes because first() must not be asked for
    // more bytes than the array has.
    return Campo(
        QByteArrayView(Intestazione).first(std::min<qsizetype>(Intestazione.size(), LunghezzaIntestazione)),
        Posizione, Lunghezza);
}

bool LeggiDataOraEsitoRicevuta(const QString& Percorso, QString& DataOra, QString& Esito) {
    // Both values are emptied before the read, so a failure cannot leave those of a previous file
    // in the caller's variables.
    DataOra.clear();
    Esito.clear();
    const std::optional<QByteArray> b = LeggiIntestazioneRicevuta(Percorso);
    if (!b)
        return false;
    DataOra = DataOraInvio(*b);
    Esito = EsitoFornituraTesto(LeggiCampoRicevuta(*b, 18, 1));
    return true;
}

bool LeggiCodiceFornituraRicevuta(const QString& Percorso, QString& Codice) {
    Codice.clear();
    const std::optional<QByteArray> b = LeggiIntestazioneRicevuta(Percorso);
    if (!b)
        return false;
    Codice = LeggiCampoRicevuta(*b, 28, 5);
    return true;
}

bool LeggiAnnoRicevuta(const QString& Percorso, QString& Anno) {
    Anno.clear();
    const std::optional<QByteArray> b = LeggiIntestazioneRicevuta(Percorso);
    if (!b)
        return false;
    // The variant is chosen by the program's own supply code, not by the code the file carries at
    // position 28.
    const TCampoRicevuta c = LayoutIntestazione(PrgConf.AppInfo.SiglaTel).Anno;
    Anno = LeggiCampoRicevuta(*b, c.Posizione, c.Lunghezza);
    return true;
}

TDocumentoRicevuta DocumentoRicevuta(QByteArrayView Record) {
    // The values are matched to the members by order alone, so this list must follow the order in
    // which TDocumentoRicevuta declares them.
    return {Campo(Record, 18, 1), Campo(Record, 33, 6), Campo(Record, 39, 16), Campo(Record, 247, 60),
            Campo(Record, 553, 6)};
}

// The views point into Dati without copying, so the array must outlive them and stay unchanged
// while they are used.
QList<QByteArrayView> RecordRicevuta(const QByteArray& Dati, int Lunghezza) {
    QList<QByteArrayView> r;
    // A length of zero would divide by zero in the reserve and never advance the loop.
    if (Lunghezza <= 0)
        return r;
    r.reserve(Dati.size() / Lunghezza);
    // With 6000 bytes and a length of 2502 the records start at 0 and 2502; a third would end at
    // 7506, so the last 996 bytes are left out.
    for (qsizetype p = 0; p + Lunghezza <= Dati.size(); p += Lunghezza)
        r << QByteArrayView(Dati).sliced(p, Lunghezza);
    return r;
}

QString GetPathSTelematico() {
    const QString& c = PrgConf.Impostazioni.SuDisco.PathDesktopTelematico;
    if (c.trimmed().isEmpty())
        return {};
    return c.endsWith(u'/') ? c : c + u'/';
}

QList<TVoceInvio> ElencoInvii(const QString& Cartella, QStringList& Errori) {
    QList<TVoceInvio> l;
    const QDir d(Cartella);
    // Name filters ignore case by default, so ".REL" files are found too. A folder that does not
    // exist gives an empty list and adds nothing to Errori.
    const QFileInfoList voci =
        d.entryInfoList({QStringLiteral("*.rel")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& v : voci) {
        // A link to a folder passes the filter: it is no receipt.
        if (!v.isFile())
            continue;
        TVoceInvio i;
        i.Percorso = v.filePath();
        i.Nome = v.fileName().toUpper();
        QString errore;
        const std::optional<QByteArray> b = LeggiIntestazioneRicevuta(i.Percorso, &errore);
        if (!b) {
            // Causes are appended to what the caller's list already holds, and one unreadable file
            // does not stop the others.
            Errori << v.fileName() + QStringLiteral(": ") + errore;
            continue;
        }
        i.DataOra = DataOraInvio(*b);
        i.Esito = EsitoFornituraTesto(LeggiCampoRicevuta(*b, 18, 1));
        i.CodiceFornitura = LeggiCampoRicevuta(*b, 28, 5);
        l << i;
    }
    return l;
}

std::optional<QList<TVoceDettaglio>> DettaglioRicevuta(const QString& Percorso, QString* Errore) {
    QFile f(Percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        if (Errore)
            *Errore = Causa(f);
        return std::nullopt;
    }
    const QByteArray dati = f.readAll();
    // readAll can return the bytes read before an error, so only the file's error state tells a
    // complete read from a broken one.
    if (f.error() != QFileDevice::NoError) {
        if (Errore)
            *Errore = Causa(f);
        return std::nullopt;
    }
    QList<TVoceDettaglio> l;
    const QList<QByteArrayView> record = RecordRicevuta(dati, LunghezzaRecordRicevuta(lrDettaglio, {}));
    // Index 0 is the supply's header. A file of 7506 bytes has three records and gives two rows;
    // one with the header alone gives an empty list, which is not an error.
    for (qsizetype i = 1; i < record.size(); ++i) {
        const TDocumentoRicevuta d = DocumentoRicevuta(record[i]);
        l << TVoceDettaglio{d.CodiceFiscale, d.Nominativo, EsitoDocumentoTesto(d.Esito)};
    }
    return l;
}

// ---------------------------------------------------------------------------------------------
// "Stato invii"

TFormInvii::TFormInvii(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormInvii"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    CxHeader = Intestazione(this, QStringLiteral("Stato invii"));
    LabelVersione = new QLabel(QStringLiteral("Ver. 04.1"), this);
    AdvListView1 = Lista(this, {QStringLiteral("Nome file"), QStringLiteral("Stato del file"),
                                QStringLiteral("Cod. fornitura"), QStringLiteral("Data/Ora Invio")});
    auto* l = new QVBoxLayout(this);
    l->addWidget(CxHeader);
    l->addWidget(LabelVersione);
    l->addWidget(AdvListView1, 1);
    // The clicked item is not passed on: the handler takes the list's current item instead.
    connect(AdvListView1, &QTreeWidget::itemDoubleClicked, this, [this] { AdvListView1DblClick(); });
    resize(720, 480);
}

void TFormInvii::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // Show events can come more than once in a window's life; the flag keeps later ones from
    // reading the folder again.
    if (!FMostrata) {
        FMostrata = true;
        FormShow();
    }
}

void TFormInvii::FormShow() {
    // Set here as well, so that a direct call before the window is shown is not repeated by
    // showEvent.
    FMostrata = true;
    AdvListView1->clear();
    try {
        const QString dt = GetPathSTelematico();
        CartellaRicevute = dt.isEmpty() ? QString() : dt + QStringLiteral("documenti/ricevute/");
        if (CartellaRicevute.isEmpty())
            return;
        QStringList errori;
        for (const TVoceInvio& v : ElencoInvii(CartellaRicevute, errori)) {
            // The item belongs to the list through its constructor, and the texts must follow the
            // order of the column labels.
            auto* i = new QTreeWidgetItem(AdvListView1, {v.Nome, v.Esito, v.CodiceFornitura, v.DataOra});
            // The name is shown in upper case; the file is opened by its own name.
            i->setData(0, Qt::UserRole, v.Percorso);
        }
        // Unreadable files are gathered into a single message after the list is filled, rather
        // than one message per file.
        if (!errori.isEmpty())
            ViewMessaggio(QStringList{QStringLiteral("Ricevute non lette:")} + errori,
                          QStringLiteral("Stato invii"), mtWarning);
    } catch (...) {
        // Reported here because FormShow runs inside a show event, and Qt does not support
        // exceptions passing through its event handling.
        SegnalaEccezioneParametri(QStringLiteral("Stato invii"),
                                  {QStringLiteral("Cartella: ") + CartellaRicevute});
    }
}

void TFormInvii::AdvListView1DblClick() {
    // There is no current item while nothing is selected, as in an empty list.
    const QTreeWidgetItem* i = AdvListView1->currentItem();
    if (i)
        ApriDettaglioRicevute(i->data(0, Qt::UserRole).toString());
}

// ---------------------------------------------------------------------------------------------
// "Dettaglio ricevute"

TFormDettaglioRicevute::TFormDettaglioRicevute(QString Percorso, QWidget* Parent)
    : QDialog(Parent), FPercorso(std::move(Percorso)) {
    setObjectName(QStringLiteral("FormDettaglioRicevute"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    CxHeader = Intestazione(this, QStringLiteral("Dettaglio ricevute"));
    AdvListView1 = Lista(this, {QStringLiteral("Codice fiscale"), QStringLiteral("Cognome/Nome"),
                                QStringLiteral("Stato della dichiarazione")});
    auto* l = new QVBoxLayout(this);
    l->addWidget(CxHeader);
    l->addWidget(AdvListView1, 1);
    resize(720, 480);
}

void TFormDettaglioRicevute::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    if (!FMostrata)
        FormShow();
}

bool TFormDettaglioRicevute::FormShow() {
    // Set before the read, so a receipt that failed once is not tried and reported again at the
    // next show event.
    FMostrata = true;
    AdvListView1->clear();
    QString errore;
    const std::optional<QList<TVoceDettaglio>> voci = DettaglioRicevuta(FPercorso, &errore);
    if (!voci) {
        ViewMessaggio({QStringLiteral("Ricevuta non leggibile:"), FPercorso, errore},
                      QStringLiteral("Dettaglio ricevute"), mtError);
        // The list was already cleared, so after a failure the window stays empty rather than
        // showing rows of an earlier read.
        return false;
    }
    for (const TVoceDettaglio& v : *voci)
        new QTreeWidgetItem(AdvListView1, {v.CodiceFiscale, v.Nominativo, v.Stato});
    return true;
}

// The window is a local object, built anew for each command, so every opening reads the receipts
// folder again.
void OpenFormInvii() {
    try {
        TFormInvii f;
        Risponditore().EseguiFinestra(f);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenFormInvii"));
    }
}

// Called from the double click too, so exceptions are caught and reported here instead of leaving
// through the signal.
void ApriDettaglioRicevute(const QString& Percorso) {
    try {
        TFormDettaglioRicevute f(Percorso);
        Risponditore().EseguiFinestra(f);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ApriDettaglioRicevute"));
    }
}
