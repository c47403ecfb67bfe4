// XML table files of the session: a table or dataset written in the rowset format of the
// in-memory tables, and such a file read back into memory or into a new table.

#include "database/backup/LibXMLTabelle.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/lock/LibLockUtils.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {

const QString NsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString NsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString NsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString NsZ = QStringLiteral("#RowsetSchema");

// Rows reported to the progress callback once every so many.
constexpr int PassoProgresso = 50;
// Values bound to one statement at most: what every SQLite build takes.
constexpr int MassimoValoriLegati = 999;

// How the values of a column are written and read: as text, as a date, as a whole number or as
// a decimal with its scale; from the column type's in-memory field.
enum TFormaValore { fvTesto, fvData, fvIntero, fvDecimale };

TFormaValore FormaValore(const TInfoTipoCampo& Tipo) {
    if (Tipo.TipoDato == tdData)
        return fvData;
    if (Tipo.Precisione == 0)
        return fvTesto;
    return Tipo.Scala == 0 ? fvIntero : fvDecimale;
}

// An XML name without a prefix: a letter or "_" first, then letters, digits, "_", "-" and ".".
bool NomeXMLValido(const QString& Nome) {
    if (Nome.isEmpty() || !(Nome[0].isLetter() || Nome[0] == u'_'))
        return false;
    for (const QChar c : Nome)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    return true;
}

// A text holds characters that XML cannot carry (the control characters other than tab, line
// feed and carriage return; U+FFFE and U+FFFF): each is written as a mark followed by a character
// that stands for it, and the mark itself likewise, so that the text reads back as it was. The
// mark and its stand-ins are private-use characters, which no text the program handles uses.
constexpr char16_t MarcaXML = 0xE000;
constexpr char16_t SostitutoMarca = 0xE020;
constexpr char16_t SostitutoFFFE = 0xE021;
constexpr char16_t SostitutoFFFF = 0xE022;

bool CarattereDaSostituire(char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == MarcaXML || c == 0xFFFE || c == 0xFFFF;
}

QString TestoPerXML(const QString& Testo) {
    qsizetype i = 0;
    while (i < Testo.size() && !CarattereDaSostituire(Testo[i].unicode()))
        ++i;
    if (i == Testo.size())
        return Testo;
    QString Scritto = Testo.left(i);
    for (; i < Testo.size(); ++i) {
        const char16_t c = Testo[i].unicode();
        if (!CarattereDaSostituire(c)) {
            Scritto += QChar(c);
            continue;
        }
        Scritto += QChar(MarcaXML);
        Scritto += QChar(c == MarcaXML ? SostitutoMarca
                         : c == 0xFFFE ? SostitutoFFFE
                         : c == 0xFFFF ? SostitutoFFFF
                                       : char16_t(MarcaXML + c));
    }
    return Scritto;
}

// The text as it was before TestoPerXML; a mark not followed by a stand-in is text of its own.
QString TestoDaXML(QStringView Scritto) {
    if (!Scritto.contains(QChar(MarcaXML)))
        return Scritto.toString();
    QString Testo;
    Testo.reserve(Scritto.size());
    for (qsizetype i = 0; i < Scritto.size(); ++i) {
        const char16_t c = Scritto[i].unicode();
        const char16_t d = i + 1 < Scritto.size() ? Scritto[i + 1].unicode() : 0;
        if (c != MarcaXML || d < MarcaXML || d > SostitutoFFFF) {
            Testo += QChar(c);
            continue;
        }
        ++i;
        Testo += QChar(d == SostitutoMarca ? MarcaXML
                       : d == SostitutoFFFE ? char16_t(0xFFFE)
                       : d == SostitutoFFFF ? char16_t(0xFFFF)
                                            : char16_t(d - MarcaXML));
    }
    return Testo;
}

// A value as attribute text; a null value has no attribute.
QString TestoXML(const QVariant& Valore, const TInfoTipoCampo& Tipo) {
    switch (FormaValore(Tipo)) {
    case fvData: {
        const QDate d =
            Valore.typeId() == QMetaType::QDateTime ? Valore.toDateTime().date() : Valore.toDate();
        return d.isValid() ? d.toString(Qt::ISODate) : QString();
    }
    case fvIntero:
        return QString::number(qlonglong(std::llround(Valore.toDouble())));
    case fvDecimale: {
        QString t = QString::number(Valore.toDouble(), 'f', Tipo.Scala);
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
        return t == QLatin1String("-0") ? QStringLiteral("0") : t;
    }
    case fvTesto:
        break;
    }
    return TestoPerXML(Valore.toString());
}

// A value read from the file, converted to its column's type; false when it does not convert or
// does not fit the column as the file declares it (a text beyond its length, a number beyond its
// digits, which one engine refuses and the other would keep): both engines take the same rows.
bool ValoreDaXML(QStringView Testo, const TCampoDef& Campo, const TInfoTipoCampo& Tipo, QVariant& Valore) {
    switch (FormaValore(Tipo)) {
    case fvTesto: {
        QString t = TestoDaXML(Testo);
        if (Campo.Tipo == tcText && Campo.Size > 0 && t.size() > Campo.Size)
            return false;
        Valore = std::move(t);
        return true;
    }
    case fvData: {
        const QDate d = QDate::fromString(Testo.left(10), Qt::ISODate);
        Valore = d;
        return d.isValid();
    }
    case fvIntero:
    case fvDecimale:
        break;
    }
    bool Ok = false;
    const double Numero = Testo.toDouble(&Ok);
    if (!Ok || !std::isfinite(Numero))
        return false;
    // Half away from zero, as the program rounds its amounts.
    const double Scala = std::pow(10.0, Tipo.Scala);
    const double Arrotondato = std::round(Numero * Scala) / Scala;
    if (std::fabs(Arrotondato) >= std::pow(10.0, Tipo.Precisione - Tipo.Scala))
        return false;
    if (FormaValore(Tipo) == fvIntero)
        Valore = qlonglong(Arrotondato);
    else
        Valore = Numero;
    return true;
}

// A null value of the column's type, so that the engines bind it with the right type.
QVariant NulloDi(const TInfoTipoCampo& Tipo) {
    switch (FormaValore(Tipo)) {
    case fvTesto:
        return QVariant(QMetaType(QMetaType::QString));
    case fvData:
        return QVariant(QMetaType(QMetaType::QDate));
    case fvIntero:
    case fvDecimale:
        break;
    }
    // A null double may reach an engine as 0: decimals go as a null whole number.
    return QVariant(QMetaType(QMetaType::LongLong));
}

// The content of one file.
struct TContenutoXML {
    TListaCampiDef Campi;
    QList<QVector<QVariant>> Righe;
};

// Why a file could not be read: the message lines after the routine's own line, empty when the
// reason was already shown (or the user gave up waiting for the file).
struct TErroreXML {
    QStringList Righe;
    // A refused value: its row (from 1), column and text.
    int Riga = 0;
    QString Campo, Valore;
    // A file that is no table file: why, where the reading stopped, the reader's own words.
    QString Motivo;
    qint64 RigaFile = 0;
    QString Dettagli;
};

thread_local TValoreRifiutatoXML* RifiutoAttivo = nullptr;

struct TColonnaXML {
    QString Attributo; // the row attribute that holds the column
    QString Nome;
    QString TipoDt, DbType;
    qint64 MaxLength = -1;
    int Scala = -1, Precisione = 0;
    bool Lungo = false;
};

// The column type of a schema entry; tcUnknown for a kind the program does not store. A text
// without a length, or declared long, is a memo; a decimal is told by its scale; a date whatever
// its dbtype.
TTipoCampo TipoDaColonna(const TColonnaXML& c) {
    const TInfoTipoCampo& Memo = *InfoTipoCampo(tcMemo);
    if (c.TipoDt == Memo.TipoXML || (c.TipoDt.isEmpty() && c.DbType == InfoTipoCampo(tcText)->DbTypeXML))
        return c.Lungo || c.MaxLength == QString(Memo.LunghezzaXML).toLongLong() || c.MaxLength < 0 ? tcMemo
                                                                                                    : tcText;
    for (const TInfoTipoCampo& f : TipiCampo())
        if (f.TipoXML == c.TipoDt && (f.DbTypeXML.isEmpty() || f.DbTypeXML == c.DbType) &&
            (FormaValore(f) != fvDecimale || f.Scala == c.Scala))
            return f.Tipo;
    return tcUnknown;
}

void Progresso(const TProgressCallBack& CallBack, const QString& Testo, int Posizione, int Massimo) {
    if (CallBack)
        CallBack(Testo, Posizione, Massimo);
}

// The column a row attribute holds, looked for from Da on and then from the first; -1 for none.
int IndiceColonna(const QList<TColonnaXML>& Colonne, QStringView Nome, int Da) {
    const int n = int(Colonne.size());
    for (int k = 0; k < n; ++k) {
        const int i = (Da + k) % n;
        if (Colonne[i].Attributo == Nome)
            return i;
    }
    return -1;
}

// How much of a refused value a message shows: a field may hold megabytes.
constexpr int LunghezzaMostrata = 60;

QString PosizioneNelFile(const QString& NomeFile, qint64 Riga) {
    return QStringLiteral("File: ") + NomeFile + QStringLiteral(", riga ") + QString::number(Riga);
}

void LeggiAttributiTipo(const QXmlStreamAttributes& a, TColonnaXML& c) {
    if (a.hasAttribute(NsDt, QStringLiteral("type")))
        c.TipoDt = a.value(NsDt, QStringLiteral("type")).toString();
    if (a.hasAttribute(NsDt, QStringLiteral("maxLength")))
        c.MaxLength = a.value(NsDt, QStringLiteral("maxLength")).toLongLong();
    if (a.hasAttribute(NsRs, QStringLiteral("dbtype")))
        c.DbType = a.value(NsRs, QStringLiteral("dbtype")).toString();
    if (a.hasAttribute(NsRs, QStringLiteral("scale")))
        c.Scala = a.value(NsRs, QStringLiteral("scale")).toInt();
    if (a.hasAttribute(NsRs, QStringLiteral("precision")))
        c.Precisione = a.value(NsRs, QStringLiteral("precision")).toInt();
    if (a.hasAttribute(NsRs, QStringLiteral("long")))
        c.Lungo = a.value(NsRs, QStringLiteral("long")) == QLatin1String("true");
}

// Reads the whole file; rows are reported every 50 as they are loaded.
bool LeggiContenutoXML(const QString& NomeFile, TContenutoXML& Contenuto, TErroreXML& Errore,
                       const TProgressCallBack& CallBack) {
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly)) {
        Errore.Righe = {QStringLiteral("Impossibile leggere il file XML: ") + NomeFile, f.errorString()};
        return false;
    }
    QXmlStreamReader x(&f);
    QList<TColonnaXML> Colonne;
    QList<const TInfoTipoCampo*> Tipi; // of the columns, once the schema is read
    QVector<QVariant> Nulli;           // a row of nulls, each of its column's type
    bool InDati = false, SchemaLetto = false, InCancellazioni = false;
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::EndElement) {
            if (x.namespaceUri() == NsRs && x.name() == QLatin1String("data"))
                InDati = false;
            else if (x.namespaceUri() == NsRs && x.name() == QLatin1String("delete"))
                InCancellazioni = false;
            continue;
        }
        if (!x.isStartElement())
            continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.namespaceUri() == NsS && x.name() == QLatin1String("AttributeType")) {
            TColonnaXML c;
            c.Attributo = a.value(QStringLiteral("name")).toString();
            c.Nome = a.hasAttribute(NsRs, QStringLiteral("name"))
                         ? a.value(NsRs, QStringLiteral("name")).toString()
                         : c.Attributo;
            LeggiAttributiTipo(a, c);
            Colonne.append(c);
        } else if (x.namespaceUri() == NsS && x.name() == QLatin1String("datatype") && !Colonne.isEmpty()) {
            LeggiAttributiTipo(a, Colonne.last());
        } else if (x.namespaceUri() == NsRs && x.name() == QLatin1String("data")) {
            if (!SchemaLetto) {
                for (const TColonnaXML& c : Colonne) {
                    const TTipoCampo Tipo = TipoDaColonna(c);
                    if (Tipo == tcUnknown) {
                        QString NomeTipo = c.TipoDt.isEmpty() ? c.DbType : c.TipoDt;
                        if (!c.DbType.isEmpty() && !c.TipoDt.isEmpty())
                            NomeTipo += u'/' + c.DbType;
                        if (c.Scala >= 0)
                            NomeTipo += QStringLiteral(" (scale ") + QString::number(c.Scala) + u')';
                        Errore.Righe = {
                            QStringLiteral("Nome tabella: ") + QFileInfo(NomeFile).fileName(),
                            QStringLiteral("Tipo non trovato:"),
                            QStringLiteral("Nome campo: ") + c.Nome,
                            QStringLiteral("DataType: ") + NomeTipo,
                            QStringLiteral("Precision: ") + QString::number(c.Precisione),
                            QStringLiteral("Size: ") +
                                QString::number(qMax<qint64>(0, c.MaxLength >= 0 ? c.MaxLength : c.Scala))};
                        return false;
                    }
                    Contenuto.Campi.append(TCampoDef{c.Nome, Tipo, Tipo == tcText ? int(c.MaxLength) : 0});
                    Tipi.append(InfoTipoCampo(Tipo));
                    Nulli.append(NulloDi(*Tipi.back()));
                }
                SchemaLetto = true;
            }
            InDati = true;
        } else if (x.namespaceUri() == NsRs && x.name() == QLatin1String("delete")) {
            InCancellazioni = true;
        } else if (InDati && !InCancellazioni && x.namespaceUri() == NsZ &&
                   x.name() == QLatin1String("row")) {
            // A column the row leaves out is null; the others are found among its attributes in
            // one pass, each looked for from the column after the last one found (a file lists
            // them in column order).
            QVector<QVariant> Riga = Nulli;
            int Prossima = 0;
            for (const QXmlStreamAttribute& Attributo : a) {
                const int i = IndiceColonna(Colonne, Attributo.qualifiedName(), Prossima);
                if (i < 0)
                    continue;
                Prossima = i + 1;
                if (!ValoreDaXML(Attributo.value(), Contenuto.Campi[i], *Tipi[i], Riga[i])) {
                    Errore.Riga = int(Contenuto.Righe.size() + 1);
                    Errore.Campo = Colonne[i].Nome;
                    Errore.Valore = Attributo.value().left(LunghezzaMostrata).toString();
                    Errore.Righe = {QStringLiteral("Valore non valido alla riga ") +
                                        QString::number(Contenuto.Righe.size() + 1),
                                    QStringLiteral("Nome campo: ") + Colonne[i].Nome,
                                    QStringLiteral("Valore: ") + Attributo.value().left(LunghezzaMostrata).toString(),
                                    PosizioneNelFile(NomeFile, x.lineNumber())};
                    return false;
                }
            }
            Contenuto.Righe.append(std::move(Riga));
            if (Contenuto.Righe.size() % PassoProgresso == 0)
                Progresso(CallBack, QStringLiteral("Caricamento dati in corso: "),
                          int(Contenuto.Righe.size()), -1);
        }
    }
    if (x.hasError() || !SchemaLetto || Contenuto.Campi.isEmpty()) {
        Errore.Righe = {QStringLiteral("Il file non è un file XML di tabella valido: ") + NomeFile};
        if (x.hasError()) {
            Errore.Righe << x.errorString() << PosizioneNelFile(NomeFile, x.lineNumber());
            Errore.Motivo = MotivoErroreXML(x);
            Errore.RigaFile = x.lineNumber();
            Errore.Dettagli = x.errorString();
        } else {
            Errore.Motivo = QStringLiteral("Il file non descrive le colonne di una tabella");
        }
        return false;
    }
    return true;
}

// Steps shared by the two readers: the file must exist and be free, then it is read. A file that
// cannot be read is said once, as an error in the user's words naming the file and where it stops
// (the reader's own words under the details), unless a TValoreRifiutatoXML takes it for its
// caller to say.
bool CaricaFileXML(const QString& NomeFile, TContenutoXML& Contenuto, const TProgressCallBack& CallBack) {
    const auto NonTrovato = [&] {
        Messaggio({QStringLiteral("File XML non trovato: ") + NomeFile}, mtError);
        return false;
    };
    if (!QFileInfo::exists(NomeFile))
        return NonTrovato();
    Progresso(CallBack, QStringLiteral("Lettura file: ") + NomeFile + QStringLiteral(" in corso.."), 0, 0);
    if (VerificaFileInUsoForm(NomeFile))
        return false; // the user gave up waiting
    if (!QFileInfo::exists(NomeFile))
        return NonTrovato();
    TErroreXML Errore;
    if (!LeggiContenutoXML(NomeFile, Contenuto, Errore, CallBack)) {
        Progresso(CallBack, {}, 0, 0);
        TValoreRifiutatoXML* r = TValoreRifiutatoXML::Attivo();
        if (r && (Errore.Riga > 0 || !Errore.Motivo.isEmpty())) {
            r->Riga = Errore.Riga;
            r->Campo = Errore.Campo;
            r->Valore = Errore.Valore;
            r->Motivo = Errore.Motivo;
            r->RigaFile = Errore.RigaFile;
            r->Dettagli = Errore.Dettagli;
            return false;
        }
        if (Errore.Motivo.isEmpty()) {
            Messaggio(Errore.Righe, mtError);
            return false;
        }
        QStringList Righe{QStringLiteral("File XML non leggibile: ") + NomeFile};
        if (Errore.RigaFile > 0)
            Righe << QStringLiteral("Riga del file: ") + QString::number(Errore.RigaFile);
        ViewMessaggioDettagli(Righe << Errore.Motivo, Errore.Dettagli);
        return false;
    }
    return true;
}

class TAzione : public TUniComponente {
public:
    explicit TAzione(std::function<void()> Azione) : FAzione(std::move(Azione)) {}
    QString ClassName() const override { return QStringLiteral("TUniSQL"); }
    void EseguiAzione() override { FAzione(); }

private:
    std::function<void()> FAzione;
};

} // namespace

QString MotivoErroreXML(const QXmlStreamReader& x) {
    switch (x.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("Il file finisce prima della chiusura dei suoi elementi: è incompleto");
    case QXmlStreamReader::NotWellFormedError:
        return QStringLiteral("Il testo non è XML ben formato");
    default:
        return QStringLiteral("Il contenuto non è quello di un file di tabella");
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// The writer of a connected session, PerRiga (when given) called on each row written.
bool ScriviDataSetXML(TUniDB& Db, TDataSet* DataSet, const QString& NomeFileXML, bool EliminaSeEsiste,
                      const std::function<void(TDataSet&)>& PerRiga) {
    if (!DataSet)
        return false;
    try {
        // An existing file is replaced only by the complete new one (QSaveFile's commit).
        if (QFileInfo::exists(NomeFileXML) && !EliminaSeEsiste)
            return false;
        TUniDB::TListaCampiDef Campi = Db.GetListaCampiTabella(DataSet);
        if (Campi.isEmpty())
            return false;
        // A text column without a length holds text of any length: it is written as a memo.
        for (TCampoDef& c : Campi)
            if (c.Tipo == tcText && c.Size <= 0)
                c.Tipo = tcMemo;
        for (const TCampoDef& c : Campi)
            if (c.Tipo == tcUnknown)
                throw EUniError(QStringLiteral("Tipo di campo non gestito: ") + c.Nome);

        QSaveFile File(NomeFileXML);
        if (!File.open(QIODevice::WriteOnly))
            throw EUniError(QStringLiteral("Impossibile creare il file: ") + File.errorString());
        QXmlStreamWriter x(&File);
        x.setAutoFormatting(true);
        x.setAutoFormattingIndent(1);
        x.writeStartDocument();
        x.writeNamespace(NsS, QStringLiteral("s"));
        x.writeNamespace(NsDt, QStringLiteral("dt"));
        x.writeNamespace(NsRs, QStringLiteral("rs"));
        x.writeNamespace(NsZ, QStringLiteral("z"));
        x.writeStartElement(QStringLiteral("xml"));
        x.writeStartElement(NsS, QStringLiteral("Schema"));
        x.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
        x.writeStartElement(NsS, QStringLiteral("ElementType"));
        x.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
        x.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
        x.writeAttribute(NsRs, QStringLiteral("updatable"), QStringLiteral("true"));
        // A column name that is not an XML name ("1x") is written as "c" + its number among such
        // names, with its own name in rs:name, which the reader takes as the column's name.
        QStringList Attributi;
        int NonValidi = 0;
        for (const TCampoDef& c : Campi)
            Attributi << (NomeXMLValido(c.Nome) ? c.Nome : QStringLiteral("c") + QString::number(++NonValidi));
        for (int i = 0; i < Campi.size(); ++i) {
            const TCampoDef& c = Campi[i];
            x.writeStartElement(NsS, QStringLiteral("AttributeType"));
            x.writeAttribute(QStringLiteral("name"), Attributi[i]);
            if (Attributi[i] != c.Nome)
                x.writeAttribute(NsRs, QStringLiteral("name"), c.Nome);
            x.writeAttribute(NsRs, QStringLiteral("number"), QString::number(i + 1));
            x.writeAttribute(NsRs, QStringLiteral("nullable"), QStringLiteral("true"));
            x.writeAttribute(NsRs, QStringLiteral("writeunknown"), QStringLiteral("true"));
            x.writeStartElement(NsS, QStringLiteral("datatype"));
            const TInfoTipoCampo& Tipo = *InfoTipoCampo(c.Tipo);
            x.writeAttribute(NsDt, QStringLiteral("type"), Tipo.TipoXML);
            if (!Tipo.DbTypeXML.isEmpty())
                x.writeAttribute(NsRs, QStringLiteral("dbtype"), Tipo.DbTypeXML);
            if (c.Tipo == tcText)
                x.writeAttribute(NsDt, QStringLiteral("maxLength"), QString::number(c.Size));
            else if (!Tipo.LunghezzaXML.isEmpty())
                x.writeAttribute(NsDt, QStringLiteral("maxLength"), Tipo.LunghezzaXML);
            if (Tipo.LungoXML)
                x.writeAttribute(NsRs, QStringLiteral("long"), QStringLiteral("true"));
            if (FormaValore(Tipo) == fvDecimale) {
                x.writeAttribute(NsRs, QStringLiteral("scale"), QString::number(Tipo.Scala));
                x.writeAttribute(NsRs, QStringLiteral("precision"), QString::number(Tipo.Precisione));
            }
            x.writeEndElement(); // datatype
            x.writeEndElement(); // AttributeType
        }
        x.writeEmptyElement(NsS, QStringLiteral("extends"));
        x.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
        x.writeEndElement(); // ElementType
        x.writeEndElement(); // Schema
        x.writeStartElement(NsRs, QStringLiteral("data"));
        // Columns by name, so that a dataset whose fields are in another order writes its own.
        QList<TCampo*> Sorgenti;
        QList<const TInfoTipoCampo*> Tipi;
        for (const TCampoDef& c : Campi) {
            Sorgenti.append(DataSet->FieldByName(c.Nome));
            Tipi.append(InfoTipoCampo(c.Tipo));
        }
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            x.writeEmptyElement(NsZ, QStringLiteral("row"));
            for (int i = 0; i < Campi.size(); ++i) {
                const QVariant v = Sorgenti[i]->Value();
                if (!v.isNull())
                    x.writeAttribute(Attributi[i], TestoXML(v, *Tipi[i]));
            }
            if (PerRiga)
                PerRiga(*DataSet);
        }
        x.writeEndElement(); // data
        x.writeEndElement(); // xml
        x.writeEndDocument();
        if (x.hasError() || !File.commit())
            throw EUniError(QStringLiteral("Impossibile scrivere il file: ") + File.errorString());
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("TabellaToXML"),
                                  {QStringLiteral("Nome file XML: ") + NomeFileXML,
                                   QStringLiteral("Nome tabella: ") + NomeTabellaDataSet(DataSet)});
        return false;
    }
}

} // namespace

bool TUniDB::TabellaToXML(TDataSet* DataSet, const QString& NomeFileXML, bool EliminaSeEsiste) {
    return FConnesso && ScriviDataSetXML(*this, DataSet, NomeFileXML, EliminaSeEsiste, {});
}

bool TUniDB::TabellaToXML(const QString& NomeTabella, const QString& NomeFileXML, bool EliminaSeEsiste) {
    if (!FConnesso)
        return false;
    try {
        if (!NomeIdentificatoreValido(NomeTabella))
            throw EUniError(QStringLiteral("Nome tabella non valido"));
        const TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + NomeTabella), this);
        return Q && TabellaToXML(static_cast<TDataSet*>(Q), NomeFileXML, EliminaSeEsiste);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("TabellaToXML"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella,
                                   QStringLiteral("Nome file XML: ") + NomeFileXML});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

TValoreRifiutatoXML::TValoreRifiutatoXML() : FPrecedente(std::exchange(RifiutoAttivo, this)) {}

TValoreRifiutatoXML::~TValoreRifiutatoXML() {
    RifiutoAttivo = FPrecedente;
}

TValoreRifiutatoXML* TValoreRifiutatoXML::Attivo() {
    return RifiutoAttivo;
}

TVirtualTable* TUniDB::XMLToTabellaVirtuale(const QString& NomeFileXML,
                                            const TProgressCallBack& ProgressCallBack) {
    if (!FConnesso)
        return nullptr;
    TVirtualTable* V = nullptr;
    try {
        TContenutoXML Contenuto;
        if (!CaricaFileXML(NomeFileXML, Contenuto, ProgressCallBack))
            return nullptr;
        QList<TDefCampo> Colonne;
        for (const TCampoDef& c : Contenuto.Campi)
            Colonne.append(DefinizioneCampo(c));
        V = new TVirtualTable();
        V->SetOnNewRecord(&TUniDB::HandleOnNewRecord);
        V->CreaColonne(Colonne);
        const QString Copia = QStringLiteral("Copia dati in corso...: da ") +
                              QFileInfo(NomeFileXML).fileName() + QStringLiteral(" a Tabella virtuale");
        const int n = int(Contenuto.Righe.size());
        for (int k = 1; k <= n; ++k) {
            if (k % PassoProgresso == 0)
                Progresso(ProgressCallBack, Copia, k, n);
            V->Append();
            const QVector<QVariant>& Riga = Contenuto.Righe[k - 1];
            for (int i = 0; i < Riga.size(); ++i)
                V->ImpostaValoreCorrente(i, Riga[i]);
            V->Post();
        }
        V->First();
        AggiungiElemento(V, false);
        Progresso(ProgressCallBack, {}, 0, 0);
        return V;
    } catch (...) {
        delete V;
        Progresso(ProgressCallBack, {}, 0, 0);
        SegnalaEccezioneParametri(QStringLiteral("XMLToTabellaVirtuale"),
                                  {QStringLiteral("Nome file XML: ") + NomeFileXML});
        return nullptr;
    }
}

bool TUniDB::XMLToTabella(const QString& NomeFileXML, const QString& NomeTabella,
                          const TProgressCallBack& ProgressCallBack) {
    if (!FConnesso)
        return false;
    const QString Funzione = QStringLiteral("XMLToTabella");
    bool Bloccata = false;
    try {
        if (!QFileInfo::exists(NomeFileXML)) {
            Messaggio({QStringLiteral("Nome funzione: XMLToTabella"),
                       QStringLiteral("File XML non trovato: ") + NomeFileXML},
                      mtInformation);
            return false;
        }
        if (EsisteTabella(NomeTabella, false)) {
            Messaggio({QStringLiteral("Nome funzione: XMLToTabella"),
                       QStringLiteral("Impossibile creare la tabella: ") + NomeTabella,
                       QStringLiteral("Tabella già presente"),
                       QStringLiteral("Nome file XML: ") + NomeFileXML},
                      mtInformation);
            return false;
        }
        TContenutoXML Contenuto;
        if (!CaricaFileXML(NomeFileXML, Contenuto, ProgressCallBack))
            return false;
        for (const TCampoDef& c : Contenuto.Campi)
            if (!NomeIdentificatoreValido(c.Nome) || c.Nome.startsWith(u'#'))
                throw EUniError(QStringLiteral("Nome di colonna non valido: ") + c.Nome);
        // A session's own temporary table is no one else's business: nobody else needs to wait.
        if (TGestoreLockTabelle* g = GestoreLockTabelle(); g && !IsTabellaTempLocale(NomeTabella)) {
            if (!g->StartLockNomeTabella(NomeTabella, QStringLiteral("Caricamento tabella da XML"), false))
                return false;
            Bloccata = true;
        }
        QStringList Nomi, Segnaposto;
        for (const TCampoDef& c : Contenuto.Campi)
            Nomi << c.Nome, Segnaposto << QStringLiteral("''");
        const int nc = int(Contenuto.Campi.size());
        // Several rows to a statement, as many as every engine takes bound values for (never more
        // than a progress step, so that each step is reported after its own statement). Each
        // statement is read once; the rows then bind their values to its placeholders.
        const int PerIstruzione = std::clamp(MassimoValoriLegati / nc, 1, PassoProgresso);
        const QString Tupla = u'(' + Segnaposto.join(u',') + u')';
        const auto Istruzione = [&](int Righe) {
            return AnalizzaTestoSQL(QStringLiteral("insert into ") + NomeTabella + QStringLiteral(" (") +
                                    Nomi.join(u',') + QStringLiteral(") values ") +
                                    QStringList(Righe, Tupla).join(u','))
                .front();
        };
        const QString Copia = QStringLiteral("Copia dati in corso...: da ") +
                              QFileInfo(NomeFileXML).fileName() + QStringLiteral(" a ") + NomeTabella;
        const int n = int(Contenuto.Righe.size());
        // Table and rows together: a file that stops on a row leaves no half-filled table.
        const bool Ok = InTransazione([&] {
            if (!CreaTabella(NomeTabella, Contenuto.Campi))
                return false;
            TUniConnection* c = FConnessione.get();
            TTestoSQL Insert;
            int RigheInsert = 0; // the rows Insert takes
            for (int k = 0; k < n; k += PerIstruzione) {
                const int m = std::min(PerIstruzione, n - k);
                if (m != RigheInsert)
                    Insert = Istruzione(RigheInsert = m); // the first group, then a shorter last one
                Insert.Parametri.clear();
                for (int r = k; r < k + m; ++r)
                    Insert.Parametri.append(Contenuto.Righe[r].cbegin(), Contenuto.Righe[r].cend());
                TAzione Azione([&] { c->EseguiPreparato(Insert); });
                ReExecuteDataSetOnError(&Azione);
                for (int Passo = (k / PassoProgresso + 1) * PassoProgresso; Passo <= k + m; Passo += PassoProgresso)
                    Progresso(ProgressCallBack, Copia, Passo, n);
            }
            return true;
        });
        Progresso(ProgressCallBack, {}, 0, 0);
        if (Bloccata)
            GestoreLockTabelle()->EndLockNomeTabella(NomeTabella);
        return Ok;
    } catch (...) {
        Progresso(ProgressCallBack, {}, 0, 0);
        if (Bloccata && GestoreLockTabelle())
            GestoreLockTabelle()->EndLockNomeTabella(NomeTabella);
        SegnalaEccezioneParametri(Funzione, {QStringLiteral("Nome file XML: ") + NomeFileXML,
                                             QStringLiteral("Nome tabella: ") + NomeTabella});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Global forms

bool DataSetToXML(TDataSet* DataSet, const QString& NomeFileXML, bool EliminaSeEsiste,
                  const std::function<void(TDataSet&)>& PerRiga) {
    return SessioneConnessa() && ScriviDataSetXML(*UniDB, DataSet, NomeFileXML, EliminaSeEsiste, PerRiga);
}

bool TabellaToXML(const QString& NomeTabella, const QString& NomeFileXML, bool EliminaSeEsiste) {
    return SessioneConnessa() &&
           UniDB->TabellaToXML(NormalizzaNomeTabella(NomeTabella), NomeFileXML, EliminaSeEsiste);
}

TVirtualTable* XMLToTabellaVirtuale(const QString& NomeFileXML, const TProgressCallBack& ProgressCallBack) {
    return SessioneConnessa() ? UniDB->XMLToTabellaVirtuale(NomeFileXML, ProgressCallBack) : nullptr;
}

bool XMLToTabella(const QString& NomeFileXML, const QString& NomeTabella,
                  const TProgressCallBack& ProgressCallBack) {
    return SessioneConnessa() && UniDB->XMLToTabella(NomeFileXML, NomeTabella, ProgressCallBack);
}
