#include "framework/LibFileXLS.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Zip.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>
#include <freexl.h>
#include <memory>
#include <xlsxwriter.h>

namespace {

using TCella = TFileXLS::TCella;
using TFoglio = TFileXLS::TFoglio;
using TTipoCella = TFileXLS::TTipoCella;
using TRiga = TFileXLS::TRiga;

// The limits of a sheet of the format.
constexpr int MassimoRighe = 1048576;
constexpr int MassimoColonne = 16384;
// What one part of a workbook may take once unpacked, and how many cells a workbook may hold:
// beyond them the file is refused rather than let fill the memory.
constexpr qint64 MassimoParte = 128LL * 1024 * 1024;
constexpr qsizetype MassimoCelle = 8 * 1024 * 1024;
// The cells of a block of a sheet: 64 KB, below the size from which the C library maps each
// allocation afresh.
constexpr qint32 CelleBlocco = 4096;

// Day 0 of the workbook's date numbering.
const QDate GiornoZero(1899, 12, 30);

quint64 Chiave(int Riga, int Colonna) {
    return (quint64(Riga) << 32) | quint32(Colonna);
}

// Where row Numero is or would go among the sheet's rows.
QList<TRiga>::const_iterator PostoRiga(const QList<TRiga>& Righe, int Numero) {
    if (Numero <= Righe.size() && Righe[Numero - 1].Numero == Numero)
        return Righe.cbegin() + (Numero - 1);
    return std::lower_bound(Righe.cbegin(), Righe.cend(), Numero,
                            [](const TRiga& r, int n) { return r.Numero < n; });
}

// The row is the last of the sheet's last block, whose room lets it grow to column Col.
bool CresceSulPosto(const TFoglio& Foglio, const TRiga& Riga, int Col) {
    if (Riga.Posti == 0 || Riga.Blocco != Foglio.Blocchi.size() - 1)
        return false;
    const QList<TCella>& b = Foglio.Blocchi.constLast();
    return Riga.Inizio + Riga.Posti == b.size() && Riga.Inizio + Col <= b.capacity();
}

// Reports under the routine's name with its parameter lines, the cause as the exception's text.
void Segnala(const QString& Tag, const QStringList& Righe, const QString& Causa) {
    try {
        RaiseEccezione(Causa);
    } catch (...) {
        SegnalaEccezioneParametri(Tag, Righe);
    }
}

QStringList RigheCella(int Row, int Col) {
    return {QStringLiteral("Row: ") + QString::number(Row), QStringLiteral("Col: ") + QString::number(Col)};
}

// A text read with the decimal comma, as the program reads numbers; nullopt when it is not one.
std::optional<double> NumeroDaTesto(const QString& Testo) {
    static const QRegularExpression Forma(QStringLiteral(R"(^[+-]?(\d+(,\d*)?|,\d+)([eE][+-]?\d+)?$)"));
    const QString t = Testo.trimmed();
    if (!Forma.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// "yyyy-mm-dd[ hh:mm:ss]" or "hh:mm:ss" (the legacy reader's date cells) as a day number.
std::optional<double> NumeroDaDataIso(const QString& Testo) {
    const QStringList Parti = Testo.split(u' ');
    double Giorno = 0;
    QString Ora;
    if (Parti[0].contains(u'-')) {
        const QDate d = QDate::fromString(Parti[0], QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return std::nullopt;
        Giorno = double(GiornoZero.daysTo(d));
        Ora = Parti.value(1);
    } else
        Ora = Parti[0];
    if (Ora.isEmpty())
        return Giorno;
    const QTime t = QTime::fromString(Ora.left(8), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return std::nullopt;
    return Giorno + t.msecsSinceStartOfDay() / 86400000.0;
}

// "B12", "AA7": the column letters and the row of a cell reference inside a workbook file.
bool RiferimentoInterno(QStringView Rif, int& Riga, int& Colonna) {
    qsizetype i = 0;
    Colonna = 0;
    while (i < Rif.size() && Rif[i] >= u'A' && Rif[i] <= u'Z' && Colonna <= MassimoColonne)
        Colonna = Colonna * 26 + (Rif[i++].unicode() - 'A' + 1);
    bool ok = false;
    Riga = Rif.mid(i).toInt(&ok);
    return i > 0 && ok && Riga >= 1 && Riga <= MassimoRighe && Colonna >= 1 && Colonna <= MassimoColonne;
}

// ---------------------------------------------------------------------------------------------
// Reading an .xlsx: the small parts through libzip into memory, each sheet as it unpacks, all
// with QXmlStreamReader
// ---------------------------------------------------------------------------------------------

// A sheet's part is walked, never held: its cap bounds the time and what a conversion writes.
constexpr qint64 MassimoFoglio = 4LL * 1024 * 1024 * 1024;
// The longest stretch of a part between two "<": a cell holds at most 32767 characters, so no
// sound text or tag comes near it, and the XML reader never holds more than this of one token.
constexpr qint64 MassimoTratto = 1024 * 1024;

// The sheet's part as the XML reader sees it, refused as soon as a stretch without markup grows
// beyond the cap.
class TParteFoglio : public QIODevice {
public:
    explicit TParteFoglio(std::unique_ptr<TVoceZip> Voce, const QString& Nome) : FVoce(std::move(Voce)), FNome(Nome) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    const QString& Errore() const { return FErrore.isEmpty() ? FVoce->Errore() : FErrore; }

protected:
    qint64 readData(char* Dati, qint64 Massimo) override {
        const qint64 n = FVoce->read(Dati, Massimo);
        for (qint64 i = 0; i < n;) {
            const void* p = std::memchr(Dati + i, '<', size_t(n - i));
            const qint64 Fine = p ? static_cast<const char*>(p) - Dati : n;
            FTratto += Fine - i;
            if (FTratto > MassimoTratto) {
                FErrore = QStringLiteral("Contenuto non valido in ") + FNome +
                          QStringLiteral(": più di 1048576 byte senza marcatori");
                return -1;
            }
            if (p)
                FTratto = 0;
            i = Fine + 1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<TVoceZip> FVoce;
    QString FNome, FErrore;
    qint64 FTratto = 0;
};

class TSorgenteXlsx : public TRigheXLS::TSorgente {
public:
    TSorgenteXlsx(const QString& NomeFile, QStringList& Nomi, int& Iniziale, QStringList& Testi) {
        QString Errore;
        if (!FZip.Apri(NomeFile, Errore))
            RaiseEccezione(QStringLiteral("Il file non è una cartella di lavoro leggibile: ") + Errore);
        const QString Libro = PercorsoLibro();
        const QString Cartella = Libro.section(u'/', 0, -2);
        const QHash<QString, QString> Relazioni = LeggiRelazioni(Cartella, Libro.section(u'/', -1));
        for (auto r = Relazioni.cbegin(); r != Relazioni.cend(); ++r)
            if (r.value().endsWith(QLatin1String("sharedStrings.xml")))
                LeggiTestiCondivisi(r.value(), Testi);
        QXmlStreamReader x(Parte(Libro));
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("workbookView")) {
                Iniziale = x.attributes().value(QLatin1String("activeTab")).toInt();
                continue;
            }
            if (x.name() != QLatin1String("sheet"))
                continue;
            const QString Nome = x.attributes().value(QLatin1String("name")).toString();
            QString Id;
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    Id = a.value().toString();
            const QString Percorso = Relazioni.value(Id);
            if (Percorso.isEmpty())
                RaiseEccezione(QStringLiteral("Foglio senza contenuto nella cartella di lavoro: ") + Nome);
            Nomi << Nome;
            FFogli << Percorso;
        }
        Controlla(x, Libro);
    }

    int Apri(int Indice) override {
        FVoce = FFogli[Indice];
        QString Errore;
        std::unique_ptr<TVoceZip> v = FZip.ApriVoce(FVoce, MassimoFoglio, Errore);
        if (!v)
            RaiseEccezione(Errore);
        FX.reset();
        FParte = std::make_unique<TParteFoglio>(std::move(v), FVoce);
        FX = std::make_unique<QXmlStreamReader>(FParte.get());
        FNumero = 0;
        // What comes before the cells: the used range's last row, when the sheet tells it.
        int Dichiarate = 0;
        while (!FX->atEnd()) {
            if (FX->readNext() != QXmlStreamReader::StartElement)
                continue;
            if (FX->name() == QLatin1String("sheetData"))
                break;
            if (FX->name() == QLatin1String("dimension")) {
                int Colonna = 0;
                if (!RiferimentoInterno(FX->attributes().value(QLatin1String("ref")).split(u':').last(), Dichiarate,
                                        Colonna))
                    Dichiarate = 0;
            }
        }
        Controlla(*FX, FVoce);
        return Dichiarate;
    }

    bool Prossima(TRigheXLS::TRigaLetta& Riga) override {
        while (FX && !FX->atEnd()) {
            if (FX->readNext() != QXmlStreamReader::StartElement || FX->name() != QLatin1String("row"))
                continue;
            const bool Celle = LeggiRiga(Riga);
            // A row cut short by bad data is never handed out.
            Controlla(*FX, FVoce);
            if (Celle)
                return true;
        }
        if (FX)
            Controlla(*FX, FVoce);
        return false;
    }

private:
    QByteArray Parte(const QString& Voce) const {
        QByteArray Dati;
        QString Errore;
        if (!FZip.Leggi(Voce, MassimoParte, Dati, Errore))
            RaiseEccezione(Errore);
        return Dati;
    }

    // A part read as it unpacks fails as its device: its reason goes before the XML reader's.
    void Controlla(const QXmlStreamReader& x, const QString& Voce) const {
        if (FParte && &x == FX.get() && !FParte->Errore().isEmpty())
            RaiseEccezione(FParte->Errore());
        if (x.hasError())
            RaiseEccezione(QStringLiteral("Contenuto non valido in ") + Voce + QStringLiteral(": ") + x.errorString());
    }

    // A relation's target as an entry of the archive.
    static QString Risolvi(const QString& Cartella, const QString& Target) {
        if (Target.startsWith(u'/'))
            return Target.mid(1);
        QStringList Parti = Cartella.isEmpty() ? QStringList() : Cartella.split(u'/');
        for (const QString& p : Target.split(u'/')) {
            if (p == QLatin1String(".."))
                Parti.removeLast();
            else if (p != QLatin1String("."))
                Parti << p;
        }
        return Parti.join(u'/');
    }

    QString PercorsoLibro() const {
        if (FZip.Esiste(QStringLiteral("_rels/.rels")))
            for (const QString& p : LeggiRelazioni(QString(), QString()))
                if (p.endsWith(QLatin1String(".xml")) && FZip.Esiste(p) && p.contains(QLatin1String("workbook")))
                    return p;
        return QStringLiteral("xl/workbook.xml");
    }

    QHash<QString, QString> LeggiRelazioni(const QString& Cartella, const QString& Nome) const {
        const QString Voce = (Cartella.isEmpty() ? QString() : Cartella + u'/') + QStringLiteral("_rels/") + Nome +
                             QStringLiteral(".rels");
        QHash<QString, QString> r;
        QXmlStreamReader x(Parte(Voce));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship"))
                r.insert(x.attributes().value(QLatin1String("Id")).toString(),
                         Risolvi(Cartella, x.attributes().value(QLatin1String("Target")).toString()));
        Controlla(x, Voce);
        return r;
    }

    // The text of an element's <t> children, leaving out the phonetic runs.
    static QString TestoDi(QXmlStreamReader& x, QLatin1String Fine) {
        QString t;
        int Fonetica = 0;
        while (!x.atEnd()) {
            const auto k = x.readNext();
            if (k == QXmlStreamReader::StartElement) {
                if (x.name() == QLatin1String("rPh"))
                    ++Fonetica;
                else if (x.name() == QLatin1String("t") && Fonetica == 0)
                    t += x.readElementText();
            } else if (k == QXmlStreamReader::EndElement) {
                if (x.name() == QLatin1String("rPh"))
                    --Fonetica;
                else if (x.name() == Fine)
                    break;
            }
        }
        return t;
    }

    void LeggiTestiCondivisi(const QString& Voce, QStringList& Testi) {
        QXmlStreamReader x(Parte(Voce));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
                Testi << TestoDi(x, QLatin1String("si"));
        Controlla(x, Voce);
    }

    // The <row> the reader stands on, up to its end; false when it holds no cell with a value.
    bool LeggiRiga(TRigheXLS::TRigaLetta& Riga) {
        QXmlStreamReader& x = *FX;
        const QStringView r = x.attributes().value(QLatin1String("r"));
        bool ok = true;
        const bool Numerata = !r.isEmpty();
        FNumero = Numerata ? r.toInt(&ok) : FNumero + 1;
        if (!ok || FNumero < 1 || FNumero > MassimoRighe)
            RaiseEccezione(QStringLiteral("Numero di riga non valido in ") + FVoce + QStringLiteral(": ") + r);
        Riga.Numero = FNumero;
        int Colonna = 0;
        bool Prima = true;
        while (!x.atEnd()) {
            const auto k = x.readNext();
            if (k == QXmlStreamReader::EndElement && x.name() == QLatin1String("row"))
                break;
            if (k != QXmlStreamReader::StartElement || x.name() != QLatin1String("c"))
                continue;
            // One look at the attributes: each call builds them anew.
            const QXmlStreamAttributes a = x.attributes();
            const QStringView Rif = a.value(QLatin1String("r"));
            int RigaRif = FNumero;
            if (Rif.isEmpty())
                ++Colonna;
            else if (!RiferimentoInterno(Rif, RigaRif, Colonna))
                RaiseEccezione(QStringLiteral("Riferimento di cella non valido in ") + FVoce + QStringLiteral(": ") +
                               Rif.toString());
            // A row without its number takes it from its first cell; any other cell must be in it.
            if (RigaRif != FNumero) {
                if (Numerata || !Prima)
                    RaiseEccezione(QStringLiteral("Cella fuori dalla sua riga in ") + FVoce + QStringLiteral(": ") +
                                   Rif.toString());
                FNumero = Riga.Numero = RigaRif;
            }
            Prima = false;
            if (Colonna > MassimoColonne)
                RaiseEccezione(QStringLiteral("Cella fuori dal foglio in ") + FVoce);
            LeggiCella(a.value(QLatin1String("t")).toString(), Colonna, Riga);
        }
        while (!Riga.Celle.isEmpty() && Riga.Celle.last().Tipo == TTipoCella::Vuota)
            Riga.Celle.removeLast();
        return !Riga.Celle.isEmpty();
    }

    // The <c> the reader stands on, up to its end, into column Colonna of the row.
    void LeggiCella(const QString& Tipo, int Colonna, TRigheXLS::TRigaLetta& Riga) {
        QXmlStreamReader& x = *FX;
        TCella c{0, -1, TTipoCella::Testo};
        QString Formula;
        bool Valore = false;
        while (!x.atEnd()) {
            const auto k = x.readNext();
            if (k == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                break;
            if (k != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("f"))
                Formula = x.readElementText();
            else if (x.name() == QLatin1String("is")) {
                c.Testo = Aggiungi(Riga, TestoDi(x, QLatin1String("is")));
                Valore = true;
            } else if (x.name() == QLatin1String("v")) {
                Valore = ImpostaValore(c, Tipo, x.readElementText(), Riga);
            }
        }
        if (!Valore && Formula.isEmpty())
            return;
        if (Colonna > Riga.Celle.size())
            Riga.Celle.resize(Colonna);
        Riga.Celle[Colonna - 1] = c;
        if (!Formula.isEmpty())
            Riga.Formule.append({Colonna, Formula});
    }

    static qint32 Aggiungi(TRigheXLS::TRigaLetta& Riga, const QString& Testo) {
        Riga.Testi << Testo;
        return qint32(Riga.Testi.size() - 1);
    }

    bool ImpostaValore(TCella& c, const QString& Tipo, const QString& v, TRigheXLS::TRigaLetta& Riga) {
        if (Tipo == QLatin1String("s")) {
            bool ok = false;
            const qsizetype i = v.toLongLong(&ok);
            if (!ok || i < 0 || i >= Riga.Condivisi)
                RaiseEccezione(QStringLiteral("Indice di testo condiviso non valido in ") + FVoce + QStringLiteral(": ") + v);
            c.Testo = qint32(i);
        } else if (Tipo == QLatin1String("str") || Tipo == QLatin1String("inlineStr")) {
            c.Testo = Aggiungi(Riga, v);
        } else if (Tipo == QLatin1String("e")) {
            c.Tipo = TTipoCella::Errore;
            c.Testo = Aggiungi(Riga, v);
        } else {
            bool ok = false;
            std::optional<double> n;
            if (Tipo == QLatin1String("d"))
                n = NumeroDaDataIso(QString(v).replace(u'T', u' '));
            else if (const double d = v.toDouble(&ok); ok && std::isfinite(d))
                n = d;
            if (!n)
                RaiseEccezione(QStringLiteral("Numero non valido in ") + FVoce + QStringLiteral(": ") + v);
            c.Tipo = Tipo == QLatin1String("b") ? TTipoCella::Booleano : TTipoCella::Numero;
            c.Numero = *n;
        }
        return true;
    }

    TLetturaZip FZip;
    QStringList FFogli;
    // The sheet being read.
    QString FVoce;
    std::unique_ptr<TParteFoglio> FParte;
    std::unique_ptr<QXmlStreamReader> FX;
    int FNumero = 0;
};

// FreeXL hands out a cell showing a shared text as the address of its copy of that text: the
// text's place by that address, looked up once per text cell. An open-addressing table of places,
// at most half full, finds it in a slot or two of one small block.
class TPostiPerIndirizzo {
public:
    explicit TPostiPerIndirizzo(qsizetype Quanti) {
        int Bit = 4;
        while ((qsizetype(1) << Bit) < 2 * Quanti)
            ++Bit;
        FScarto = 64 - Bit;
        FSlot.resize(qsizetype(1) << Bit);
        FIndirizzi.reserve(Quanti);
    }
    // The next place, at that address; a repeated address takes the later place.
    void Aggiungi(const char* Indirizzo) {
        FIndirizzi << Indirizzo;
        FSlot[Slot(Indirizzo)] = qint32(FIndirizzi.size());
    }
    // -1 when the address is none of them.
    qint32 Posto(const char* Indirizzo) const {
        return FSlot[Slot(Indirizzo)] - 1;
    }

private:
    // The address's slot: its first free one from its hash, or the one holding it. The bits are
    // mixed before the top ones are taken: addresses a fixed step apart, as the texts of one
    // length are, would otherwise crowd together.
    qsizetype Slot(const char* Indirizzo) const {
        quint64 h = quintptr(Indirizzo);
        h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDULL;
        auto i = qsizetype((h ^ (h >> 33)) >> FScarto);
        while (FSlot[i] != 0 && FIndirizzi[FSlot[i] - 1] != Indirizzo)
            i = (i + 1) & (FSlot.size() - 1);
        return i;
    }

    int FScarto = 60;
    QList<qint32> FSlot;  // a place + 1; 0 when free
    QList<const char*> FIndirizzi;
};

// ---------------------------------------------------------------------------------------------
// Reading a legacy .xls through FreeXL (values only: it gives no formulas)
// ---------------------------------------------------------------------------------------------

class TSorgenteXls : public TRigheXLS::TSorgente {
public:
    TSorgenteXls(const QString& NomeFile, QStringList& Nomi, QStringList& Testi) {
        const void* h = nullptr;
        const int rc = freexl_open(QFile::encodeName(NomeFile).constData(), &h);
        FLibro.reset(h);
        Verifica(QStringLiteral("Il file .xls non è leggibile"), rc);
        unsigned int Protetto = 0, Numero = 0, Condivisi = 0;
        if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &Protetto) == FREEXL_OK && Protetto == FREEXL_BIFF_OBFUSCATED)
            RaiseEccezione(QStringLiteral("Il file .xls è protetto da password"));
        Verifica(QStringLiteral("Il file .xls non è leggibile"), freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &Numero));
        for (unsigned short s = 0; s < Numero; ++s) {
            const char* Nome = nullptr;
            Verifica(QStringLiteral("Foglio illeggibile nel file .xls"), freexl_get_worksheet_name(h, s, &Nome));
            Nomi << QString::fromUtf8(Nome);
        }
        // The workbook's shared strings are converted once: cells showing one point at the same
        // characters, which tell its place.
        if (freexl_get_info(h, FREEXL_BIFF_STRING_COUNT, &Condivisi) != FREEXL_OK)
            Condivisi = 0;
        FIndici = TPostiPerIndirizzo(Condivisi);
        Testi.reserve(Condivisi);
        for (unsigned int i = 0; i < Condivisi; ++i) {
            const char* t = nullptr;
            Verifica(QStringLiteral("Testo illeggibile nel file .xls"), freexl_get_SST_string(h, unsigned(i), &t));
            FIndici.Aggiungi(t);
            Testi << QString::fromUtf8(t);
        }
    }

    int Apri(int Indice) override {
        Verifica(QStringLiteral("Foglio illeggibile nel file .xls"),
                 freexl_select_active_worksheet(FLibro.get(), static_cast<unsigned short>(Indice)));
        Verifica(QStringLiteral("Foglio illeggibile nel file .xls"),
                 freexl_worksheet_dimensions(FLibro.get(), &FRighe, &FColonne));
        FRighe = std::min(FRighe, unsigned(MassimoRighe));
        FProssima = 0;
        return int(FRighe);
    }

    bool Prossima(TRigheXLS::TRigaLetta& Riga) override {
        while (FProssima < FRighe) {
            const unsigned int r = FProssima++;
            Riga.Celle.resize(FColonne);
            TCella* Celle = Riga.Celle.data();
            for (unsigned short k = 0; k < FColonne; ++k) {
                FreeXL_CellValue v;
                // The message is built only on failure: this runs once per cell.
                if (const int rc = freexl_get_cell_value(FLibro.get(), r, k, &v); rc != FREEXL_OK)
                    Verifica(QStringLiteral("Cella illeggibile nel file .xls"), rc);
                Leggi(v, Riga, Celle[k]);
            }
            while (!Riga.Celle.isEmpty() && Riga.Celle.last().Tipo == TTipoCella::Vuota)
                Riga.Celle.removeLast();
            if (!Riga.Celle.isEmpty()) {
                Riga.Numero = int(r) + 1;
                return true;
            }
        }
        return false;
    }

private:
    static void Verifica(const QString& Testo, int Codice) {
        if (Codice != FREEXL_OK)
            RaiseEccezione(Testo + QStringLiteral(" (codice FreeXL ") + QString::number(Codice) + u')');
    }

    // The cell FreeXL hands out, written field by field where it goes: built apart and copied, it
    // was read back in pieces other than those it was written in, which stalls once per cell.
    void Leggi(const FreeXL_CellValue& v, TRigheXLS::TRigaLetta& Riga, TCella& c) const {
        c.Numero = 0;
        c.Testo = -1;
        c.Tipo = TTipoCella::Vuota;
        switch (v.type) {
        case FREEXL_CELL_INT:
            c.Numero = double(v.value.int_value);
            c.Tipo = TTipoCella::Numero;
            return;
        case FREEXL_CELL_DOUBLE:
            c.Numero = v.value.double_value;
            c.Tipo = TTipoCella::Numero;
            return;
        case FREEXL_CELL_SST_TEXT:
            c.Tipo = TTipoCella::Testo;
            if ((c.Testo = FIndici.Posto(v.value.text_value)) >= 0)
                return;
            [[fallthrough]];
        case FREEXL_CELL_TEXT:
            Riga.Testi << QString::fromUtf8(v.value.text_value);
            c.Testo = qint32(Riga.Testi.size() - 1);
            c.Tipo = TTipoCella::Testo;
            return;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            // The workbook keeps dates as day numbers: they read as such.
            if (const auto n = NumeroDaDataIso(QString::fromUtf8(v.value.text_value))) {
                c.Numero = *n;
                c.Tipo = TTipoCella::Numero;
            }
            return;
        default:
            return;
        }
    }

    struct TChiudi {
        void operator()(const void* h) const { freexl_close(h); }
    };
    std::unique_ptr<const void, TChiudi> FLibro;
    TPostiPerIndirizzo FIndici{0};
    unsigned int FRighe = 0, FProssima = 0;
    unsigned short FColonne = 0;
};

inline QString TestoCella(const TCella& c, const QStringList& Testi) {
    switch (c.Tipo) {
    case TTipoCella::Numero:
        // The workbook's numbers read as the program writes them: decimal comma, shortest form.
        return FloatToStr(c.Numero);
    case TTipoCella::Booleano:
        return c.Numero != 0 ? QStringLiteral("VERO") : QStringLiteral("FALSO");
    default:
        return c.Testo >= 0 ? Testi[c.Testo] : QString();
    }
}

// The cell's text without the blanks around it. Numbers and booleans are written without any;
// a text is shared as it is kept unless it has some.
inline QString TestoPulito(const TCella& c, const QStringList& Testi) {
    if (c.Tipo != TTipoCella::Testo || c.Testo < 0)
        return TestoCella(c, Testi);
    const QString& t = Testi[c.Testo];
    return t.isEmpty() || (!t.front().isSpace() && !t.back().isSpace()) ? t : t.trimmed();
}

// One cell written as what it holds: a formula with its last value, a number, a boolean or a text.
lxw_error ScriviCella(lxw_worksheet* Foglio, int Riga, int Colonna, const TCella& c, const QString& Formula,
                      const QStringList& Testi) {
    const auto r = lxw_row_t(Riga - 1);
    const auto k = lxw_col_t(Colonna - 1);
    if (!Formula.isEmpty()) {
        const QByteArray fx = (u'=' + Formula).toUtf8();
        if (c.Tipo == TTipoCella::Numero)
            return worksheet_write_formula_num(Foglio, r, k, fx.constData(), nullptr, c.Numero);
        return worksheet_write_formula_str(Foglio, r, k, fx.constData(), nullptr, TestoCella(c, Testi).toUtf8().constData());
    }
    if (c.Tipo == TTipoCella::Numero)
        return worksheet_write_number(Foglio, r, k, c.Numero, nullptr);
    if (c.Tipo == TTipoCella::Booleano)
        return worksheet_write_boolean(Foglio, r, k, c.Numero != 0, nullptr);
    if (const QString t = TestoCella(c, Testi); !t.isEmpty())
        return worksheet_write_string(Foglio, r, k, t.toUtf8().constData(), nullptr);
    return LXW_NO_ERROR;
}

// A cell's text read as a date: Default when empty; reported, and Default, when not a date.
QString DataDellaCella(const QString& Testo, int Row, int Col, const QString& Default) {
    if (Testo.isEmpty())
        return Default;
    if (const auto d = TFileXLS::DataDaTesto(Testo))
        return *d;
    Segnala(QStringLiteral("ReadDate (XLS)"), RigheCella(Row, Col), QStringLiteral("Data non valida: ") + Testo);
    return Default;
}

bool IsXls(const QString& NomeFile) {
    return QFileInfo(NomeFile).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The workbook
// ---------------------------------------------------------------------------------------------

TFileXLS::TFileXLS() : FFogli{TFoglio(QStringLiteral("Foglio1"))} {}

TFileXLS::TFileXLS(const QString& NomeFile) : TFileXLS() {
    if (!QFileInfo::exists(NomeFile))
        return;
    TRigheXLS Righe(NomeFile);
    FFogli.clear();
    FTesti = Righe.RigaLetta().Testi;
    qsizetype Posti = 0;
    for (int s = 1; s <= Righe.GetSheetCount(); ++s) {
        TFoglio f(Righe.GetSheetName(s));
        Righe.SetActiveSheet(s);
        // Room for the rows the sheet declares, within what the workbook may hold.
        f.Righe.reserve(std::min<qsizetype>(Righe.GetRowCount(), MassimoCelle - Posti));
        while (Righe.ProssimaRiga()) {
            Conserva(Righe, f);
            if (Posti + f.Posti > MassimoCelle)
                RaiseEccezione(QStringLiteral("La cartella di lavoro ha più di ") + QString::number(MassimoCelle) +
                               QStringLiteral(" celle: troppe per tenerla in memoria (foglio ") + f.Nome +
                               QStringLiteral(", riga ") + QString::number(Righe.Riga()) + u')');
        }
        Posti += f.Posti;
        FFogli << std::move(f);
    }
    FAttivo = Righe.FoglioIniziale() - 1;
}

void TFileXLS::Conserva(const TRigheXLS& Righe, TFoglio& Foglio) {
    const TRigheXLS::TRigaLetta& r = Righe.RigaLetta();
    for (const auto& [Colonna, Formula] : r.Formule)
        Foglio.Formule.insert(Chiave(r.Numero, Colonna), Formula);
    // The row's own texts join the workbook's, its cells pointing at their new places.
    const qint32 Spostamento = qint32(FTesti.size() - r.Condivisi);
    if (r.Testi.size() > r.Condivisi)
        FTesti.append(r.Testi.mid(r.Condivisi));
    const auto Spostata = [&](TCella c) {
        if (c.Testo >= r.Condivisi)
            c.Testo += Spostamento;
        return c;
    };
    // Rows most often come in order and whole: the row goes at the end of the sheet's cells as it
    // is, a copy of its own (the reader keeps its row's room for the next row).
    if (Foglio.Righe.isEmpty() || Foglio.Righe.last().Numero < r.Numero) {
        const qint32 Quante = qint32(r.Celle.size());
        const auto [Blocco, Inizio] = Foglio.Spazio(r.Celle.constData(), Quante, Quante);
        if (r.Testi.size() > r.Condivisi) {
            TCella* Nuove = Foglio.Blocchi[Blocco].data() + Inizio;
            std::transform(Nuove, Nuove + Quante, Nuove, Spostata);
        }
        Foglio.Righe.append(TRiga{r.Numero, Quante, Quante, Blocco, Inizio});
        return;
    }
    for (qsizetype j = 0; j < r.Celle.size(); ++j)
        if (r.Celle[j].Tipo != TTipoCella::Vuota)
            Foglio.Poni(r.Numero, int(j) + 1) = Spostata(r.Celle[j]);
}

// ---------------------------------------------------------------------------------------------
// The workbook row by row
// ---------------------------------------------------------------------------------------------

TRigheXLS::TRigheXLS(const QString& NomeFile) {
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly))
        RaiseEccezione(QStringLiteral("Impossibile aprire il file ") + NomeFile + QStringLiteral(": ") + f.errorString());
    const QByteArray Firma = f.read(8);
    f.close();
    // The content tells the format, whatever the name says.
    if (Firma.startsWith("PK\x03\x04"))
        FSorgente = std::make_unique<TSorgenteXlsx>(NomeFile, FNomi, FIniziale, FRiga.Testi);
    else if (Firma.startsWith("\xD0\xCF\x11\xE0"))
        FSorgente = std::make_unique<TSorgenteXls>(NomeFile, FNomi, FRiga.Testi);
    else
        RaiseEccezione(QStringLiteral("Il file ") + NomeFile + QStringLiteral(" non è una cartella di lavoro .xlsx o .xls"));
    if (FNomi.isEmpty())
        RaiseEccezione(QStringLiteral("La cartella di lavoro non ha fogli"));
    FRiga.Condivisi = FRiga.Testi.size();
    if (FIniziale < 0 || FIniziale >= FNomi.size())
        FIniziale = 0;
}

TRigheXLS::~TRigheXLS() = default;

void TRigheXLS::SetActiveSheet(int Value) {
    if (Value < 1 || Value > FNomi.size())
        RaiseEccezione(QStringLiteral("Foglio inesistente: ") + QString::number(Value));
    FDichiarate = FSorgente->Apri(Value - 1);
    FAperto = true;
    FRiga.Numero = 0;
    FRiga.Celle.clear();
}

bool TRigheXLS::ProssimaRiga() {
    if (!FAperto)
        SetActiveSheet(1);
    // Only when the row had texts of its own: the shared ones are the workbook's too, and
    // resizing would copy them.
    if (FRiga.Testi.size() > FRiga.Condivisi)
        FRiga.Testi.resize(FRiga.Condivisi);
    FRiga.Formule.clear();
    FRiga.Celle.resize(0);
    if (FSorgente->Prossima(FRiga))
        return true;
    FRiga.Celle.clear();
    return false;
}

QString TRigheXLS::ReadText(int Col) const {
    if (Col < 1 || Col > FRiga.Celle.size())
        return {};
    return TestoPulito(FRiga.Celle[Col - 1], FRiga.Testi);
}

QString TRigheXLS::ReadDate(int Col, const QString& Default) const {
    return DataDellaCella(ReadText(Col), FRiga.Numero, Col, Default);
}

bool TFileXLS::CellToRowCol(const QString& Cell, int& Row, int& Col) {
    const QString n = Cell.toUpper();
    Row = Col = 0;
    if (n.size() >= 2 && ((n[0] >= u'A' && n[0] <= u'Z') || n[0] == u'_')) {
        Col = n[0].unicode() - 64;
        bool ok = false;
        Row = n.mid(1).toInt(&ok);
        if (!ok)
            Row = 0;
        if (Row >= 1 && Col >= 1)
            return true;
    }
    ViewMessaggio({QStringLiteral("Funzione: CellToRowCol"), QStringLiteral("Parametro non valido"),
                   QStringLiteral("Cell: ") + n},
                  {}, mtInformation);
    return false;
}

bool TFileXLS::Dentro(int Row, int Col) const {
    return Row >= 1 && Row <= MassimoRighe && Col >= 1 && Col <= MassimoColonne;
}

inline const TFileXLS::TCella* TFileXLS::TFoglio::Cella(int Row, int Col) const {
    if (Row < 1 || Col < 1)
        return nullptr;
    const auto r = PostoRiga(Righe, Row);
    if (r == Righe.cend() || r->Numero != Row || Col > r->Quante)
        return nullptr;
    const TCella* c = CelleDi(*r) + (Col - 1);
    return c->Tipo == TTipoCella::Vuota ? nullptr : c;
}

TFileXLS::TCella& TFileXLS::TFoglio::Poni(int Row, int Col) {
    // Rows come in order while a file is read: the new one goes at the end.
    qsizetype i = Righe.size();
    if (!Righe.isEmpty() && Righe.last().Numero >= Row) {
        i = PostoRiga(Righe, Row) - Righe.cbegin();
        if (Righe[i].Numero != Row)
            Righe.insert(i, TRiga{Row});
    } else
        Righe.append(TRiga{Row});
    if (Col > Righe[i].Quante)
        Allarga(i, Col);
    return Blocchi[Righe[i].Blocco][Righe[i].Inizio + Col - 1];
}

std::pair<qint32, qint32> TFileXLS::TFoglio::Spazio(const TCella* Celle, qint32 Quante, qint32 Posti) {
    if (Blocchi.isEmpty() || Blocchi.last().capacity() - Blocchi.last().size() < Posti)
        Blocchi.emplaceBack().reserve(std::max(Posti, CelleBlocco));
    QList<TCella>& b = Blocchi.last();
    const auto Inizio = qint32(b.size());
    // Copied once, not emptied first: the block has the room, so the cells copied, even from
    // the same block, stay where they are.
    b.append(QList<TCella>::const_iterator(Celle), QList<TCella>::const_iterator(Celle + Quante));
    b.resize(Inizio + Posti);
    this->Posti += Posti;
    return {qint32(Blocchi.size() - 1), Inizio};
}

void TFileXLS::TFoglio::Allarga(qsizetype i, int Col) {
    TRiga& r = Righe[i];
    // The places past a row's cells are always empty: it grows into them as they are.
    if (Col > r.Posti && CresceSulPosto(*this, r, Col)) {
        Posti += Col - r.Posti;
        Blocchi.last().resize(r.Inizio + Col);
        r.Posti = Col;
    } else if (Col > r.Posti) {
        // Twice the room: a row growing cell by cell, not the last, moves a few times only.
        const qint32 Nuovi = std::max(Col, std::min(2 * r.Posti, MassimoColonne));
        const auto [Blocco, Inizio] = Spazio(r.Posti > 0 ? CelleDi(r) : nullptr, r.Quante, Nuovi);
        Lasciati += r.Posti;
        r.Blocco = Blocco;
        r.Inizio = Inizio;
        r.Posti = Nuovi;
    }
    r.Quante = Col;
    if (Lasciati > Posti / 2)
        Compatta();
}

void TFileXLS::TFoglio::Compatta() {
    const QList<QList<TCella>> Vecchi = std::exchange(Blocchi, {});
    Posti = Lasciati = 0;
    for (TRiga& r : Righe) {
        const auto [Blocco, Inizio] = Spazio(Vecchi[r.Blocco].constData() + r.Inizio, r.Quante, r.Posti);
        r.Blocco = Blocco;
        r.Inizio = Inizio;
    }
}

void TFileXLS::TFoglio::Togli(int Row, int Col) {
    Formule.remove(Chiave(Row, Col));
    const auto r = PostoRiga(Righe, Row);
    if (r == Righe.cend() || r->Numero != Row || Col > r->Quante)
        return;
    const qsizetype i = r - Righe.cbegin();
    TRiga& Riga = Righe[i];
    TCella* c = Blocchi[Riga.Blocco].data() + Riga.Inizio;
    c[Col - 1] = TCella();
    while (Riga.Quante > 0 && c[Riga.Quante - 1].Tipo == TTipoCella::Vuota)
        --Riga.Quante;
    if (Riga.Quante > 0)
        return;
    Lasciati += Riga.Posti;
    Righe.remove(i);
    if (Lasciati > Posti / 2)
        Compatta();
}

void TFileXLS::WriteText(int Row, int Col, const QString& Value) {
    if (!Dentro(Row, Col))
        return Segnala(QStringLiteral("WriteText (XLS)"), RigheCella(Row, Col), QStringLiteral("Cella fuori dal foglio"));
    TFoglio& f = FFogli[FAttivo];
    if (Value.isEmpty())
        return f.Togli(Row, Col);
    f.Formule.remove(Chiave(Row, Col));
    FTesti << Value;
    f.Poni(Row, Col) = TCella{0, qint32(FTesti.size() - 1), TTipoCella::Testo};
}

void TFileXLS::WriteText(const QString& Cell, const QString& Value) {
    int r = 0, c = 0;
    if (CellToRowCol(Cell, r, c))
        WriteText(r, c, Value);
}

QString TFileXLS::ReadText(int Row, int Col) {
    // Cells are only ever kept inside the sheet: the bounds are looked at when there is none.
    if (const TCella* c = std::as_const(FFogli)[FAttivo].Cella(Row, Col))
        return TestoPulito(*c, FTesti);
    if (!Dentro(Row, Col))
        Segnala(QStringLiteral("ReadText (XLS)"), RigheCella(Row, Col), QStringLiteral("Cella fuori dal foglio"));
    return {};
}

QString TFileXLS::ReadText(const QString& Cell) {
    int r = 0, c = 0;
    return CellToRowCol(Cell, r, c) ? ReadText(r, c) : QString();
}

int TFileXLS::ReadInteger(int Row, int Col, int Default) {
    bool ok = false;
    const int v = ReadText(Row, Col).toInt(&ok);
    return ok ? v : Default;
}

int TFileXLS::ReadInteger(const QString& Cell, int Default) {
    int r = 0, c = 0;
    return CellToRowCol(Cell, r, c) ? ReadInteger(r, c, Default) : Default;
}

double TFileXLS::ReadFloat(int Row, int Col, double Default) {
    return NumeroDaTesto(ReadText(Row, Col)).value_or(Default);
}

double TFileXLS::ReadFloat(const QString& Cell, double Default) {
    int r = 0, c = 0;
    return CellToRowCol(Cell, r, c) ? ReadFloat(r, c, Default) : Default;
}

std::optional<QString> TFileXLS::DataDaTesto(QString Testo) {
    Testo = Testo.section(u' ', 0, 0);
    if (Testo.contains(u'/') || Testo.contains(u'-')) {
        Testo.replace(u'-', u'/');
        if (Testo.indexOf(u'/') == 4)
            Testo = Testo.mid(8, 2) + u'/' + Testo.mid(5, 2) + u'/' + Testo.left(4);
        if (TestoInData(Testo).isValid())
            return Testo;
    } else if (const auto n = NumeroDaTesto(Testo); n && *n > -693594 && *n < 2958466) {
        return GiornoZero.addDays(qint64(std::floor(*n))).toString(QStringLiteral("dd/MM/yyyy"));
    }
    return std::nullopt;
}

QString TFileXLS::ReadDate(int Row, int Col, const QString& Default) {
    return DataDellaCella(ReadText(Row, Col), Row, Col, Default);
}

QString TFileXLS::ReadDate(const QString& Cell, const QString& Default) {
    int r = 0, c = 0;
    return CellToRowCol(Cell, r, c) ? ReadDate(r, c, Default) : Default;
}

QString TFileXLS::ReadFormula(int Row, int Col) {
    if (!Dentro(Row, Col)) {
        Segnala(QStringLiteral("ReadFormula (XLS)"), RigheCella(Row, Col), QStringLiteral("Cella fuori dal foglio"));
        return {};
    }
    return FFogli[FAttivo].Formule.value(Chiave(Row, Col));
}

QString TFileXLS::ReadFormula(const QString& Cell) {
    int r = 0, c = 0;
    return CellToRowCol(Cell, r, c) ? ReadFormula(r, c) : QString();
}

QString TFileXLS::GetSheetName(int SheetIndex) {
    if (SheetIndex >= 1 && SheetIndex <= FFogli.size())
        return FFogli[SheetIndex - 1].Nome;
    Segnala(QStringLiteral("GetSheetName (XLS)"), {QStringLiteral("Sheet: ") + QString::number(SheetIndex)},
            QStringLiteral("Foglio inesistente"));
    return {};
}

void TFileXLS::SetActiveSheet(int Value) {
    if (Value >= 1 && Value <= FFogli.size())
        FAttivo = Value - 1;
    else
        Segnala(QStringLiteral("SetActiveSheet (XLS)"), {QStringLiteral("Valore: ") + QString::number(Value)},
                QStringLiteral("Foglio inesistente"));
}

QString TFileXLS::GetActiveSheetName() const {
    return FFogli[FAttivo].Nome;
}

void TFileXLS::SetActiveSheetName(const QString& Name) {
    for (int i = 0; i < FFogli.size(); ++i)
        if (FFogli[i].Nome.compare(Name, Qt::CaseInsensitive) == 0) {
            FAttivo = i;
            return;
        }
    Segnala(QStringLiteral("SetActiveSheetName (XLS)"), {QStringLiteral("Nome: ") + Name},
            QStringLiteral("Foglio inesistente"));
}

bool TFileXLS::SheetExists(const QString& Name) const {
    return std::any_of(FFogli.cbegin(), FFogli.cend(),
                       [&](const TFoglio& f) { return f.Nome.compare(Name, Qt::CaseInsensitive) == 0; });
}

bool TFileXLS::AddSheet() {
    int n = int(FFogli.size()) + 1;
    while (SheetExists(QStringLiteral("Foglio") + QString::number(n)))
        ++n;
    FFogli << TFoglio(QStringLiteral("Foglio") + QString::number(n));
    return true;
}

int TFileXLS::GetRowCount() const {
    const QList<TRiga>& Righe = FFogli[FAttivo].Righe;
    return Righe.isEmpty() ? 0 : Righe.last().Numero;
}

int TFileXLS::GetColCount() const {
    qint32 n = 0;
    for (const TRiga& r : FFogli[FAttivo].Righe)
        n = std::max(n, r.Quante);
    return n;
}

bool TFileXLS::Save(const QString& NomeFile) {
    const QStringList Righe = {QStringLiteral("Nome file: ") + NomeFile};
    if (IsXls(NomeFile)) {
        Segnala(QStringLiteral("Save (XLS)"), Righe,
                QStringLiteral("Il formato .xls non può essere scritto: usare .xlsx"));
        return false;
    }
    // Written beside the target and put in its place only when whole.
    const QString Provvisorio = NomeFile + QStringLiteral(".tmp");
    lxw_workbook* Libro = workbook_new(QFile::encodeName(Provvisorio).constData());
    lxw_error Errore = Libro ? LXW_NO_ERROR : LXW_ERROR_CREATING_XLSX_FILE;
    if (Libro) {
        for (const TFoglio& f : std::as_const(FFogli)) {
            lxw_worksheet* Foglio = workbook_add_worksheet(Libro, f.Nome.toUtf8().constData());
            if (!Foglio) {
                Errore = LXW_ERROR_SHEETNAME_ALREADY_USED;
                break;
            }
            if (&f == &FFogli[FAttivo])
                worksheet_activate(Foglio);
            for (const TRiga& Riga : f.Righe)
                for (int j = 0; j < Riga.Quante && Errore == LXW_NO_ERROR; ++j)
                    if (const TCella& c = f.CelleDi(Riga)[j]; c.Tipo != TTipoCella::Vuota)
                        Errore = ScriviCella(Foglio, Riga.Numero, j + 1, c,
                                             f.Formule.value(Chiave(Riga.Numero, j + 1)), FTesti);
            if (Errore != LXW_NO_ERROR)
                break;
        }
        const lxw_error Chiusura = workbook_close(Libro);
        if (Errore == LXW_NO_ERROR)
            Errore = Chiusura;
    }
    if (Errore == LXW_NO_ERROR && (!QFileInfo::exists(NomeFile) || QFile::remove(NomeFile)) &&
        QFile::rename(Provvisorio, NomeFile))
        return true;
    QFile::remove(Provvisorio);
    Segnala(QStringLiteral("Save (XLS)"), Righe,
            QStringLiteral("Impossibile salvare il file ") + NomeFile +
                (Errore == LXW_NO_ERROR ? QString() : QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(Errore))));
    return false;
}
