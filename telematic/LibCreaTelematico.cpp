/*
 * Builds a tax supply of fixed-length records from the database rows of a run's returns. For each
 * return, IniziaDichiarazione opens it, the map writers and Scrividettaglio add "module|item|"
 * lines to FRighe, ScrivoGenerico packs those lines into records, and ConcludiDichiarazione
 * appends the records to a work file and indexes them. Dealloca then sorts the index and writes
 * record A, the ordered records and a trailer with their counts, and the result is read back
 * before it is accepted. The print target makes no supply: it leaves text files by return and
 * record type in the Temp folder. Maps share one read of each table, which can bring the rows of
 * several foreseen returns at once. Record A must be written before Dealloca, and a failure that
 * reaches Interrompi ends the whole run and removes its work folder.
 */
#include "telematic/LibCreaTelematico.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibFileIntero.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Cp1252.h"
#include "shell/LibStatoQuadri.h"
#include "telematic/LibPdfDaTelematico.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>

namespace {

// The real tax code of a return's key: what comes before the first "_".
QString CodiceDellaChiave(const QString& Chiave) {
    // "ABC_2" gives "ABC"; a key without "_" is returned whole.
    return Chiave.section(u'_', 0, 0);
}

// A key that names files of the work folder: no separator, no "..", nothing but the supply's
// characters.
bool ChiaveValida(const QString& Chiave) {
    // ConcludiDichiarazione puts the key into file names, so it is checked before a return is
    // opened. The limit of 20 leaves room for a 16-character code and a short suffix such as "_2".
    if (Chiave.isEmpty() || Chiave.size() > 20 || Chiave.contains(QStringLiteral("..")))
        return false;
    return std::all_of(Chiave.begin(), Chiave.end(), [](QChar c) {
        // isLetterOrNumber also accepts accented and non-Latin letters, so the test below 0x80 is
        // what restricts the key to ASCII.
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_' || c == u'-');
    });
}

QString Motivo(const QFile& f) {
    return f.errorString();
}

// A number of the program's text ("1070,89") with the thousands marked as the user reads them
// ("1.070,89"); any other text as it is.
QString ConMigliaia(const QString& Valore) {
    // The sign and the decimals are set aside so that the dots go into the whole digits alone:
    // "-1070,89" becomes "-", "1070" and ",89", then "-1.070,89".
    const qsizetype Virgola = Valore.indexOf(u',');
    QString Intero = Virgola < 0 ? Valore : Valore.left(Virgola);
    QString Segno;
    if (Intero.startsWith(u'-') || Intero.startsWith(u'+'))
        Segno = Intero.front(), Intero.remove(0, 1);
    // A text that already has dots, or has no digit before the comma, fails here and comes back
    // untouched.
    if (Intero.isEmpty() || !std::all_of(Intero.begin(), Intero.end(), [](QChar c) { return c.isDigit(); }))
        return Valore;
    // Working from the right keeps the smaller positions valid after each insertion: "1234567"
    // gets a dot at 4, then at 1, giving "1.234.567". With three digits i starts at 0, so no dot
    // is put in front.
    for (qsizetype i = Intero.size() - 3; i > 0; i -= 3)
        Intero.insert(i, u'.');
    return Segno + Intero + (Virgola < 0 ? QString() : Valore.mid(Virgola));
}

// A field of the supply ("RP001005": section, line, column) as the section's window names it
// ("RP1 col. 5"); any other code as it is.
QString CampoComeNelQuadro(const QString& Codice) {
    static const QRegularExpression Forma(QStringLiteral("^([A-Z][A-Z0-9])(\\d{3})(\\d{3})$"));
    const QRegularExpressionMatch m = Forma.match(Codice);
    // A line or column of zeros, as in "RP000005", names no cell of the section, so the code is
    // shown as it stands.
    if (!m.hasMatch() || m.captured(2).toInt() == 0 || m.captured(3).toInt() == 0)
        return Codice;
    return m.captured(1) + QString::number(m.captured(2).toInt()) + QStringLiteral(" col. ") +
           QString::number(m.captured(3).toInt());
}

// The note of an amount written without its decimals: the value kept, what the item holds and why.
QString AvvisoEuroInteri(const QString& Chiave, const QString& Codice, const QString& Valore, const QString& Voce) {
    // Voce begins with the field's code, so cutting that many characters leaves the value as it
    // was written, with its padding then trimmed.
    return Chiave + u' ' + CampoComeNelQuadro(Codice) + QStringLiteral(": ") + ConMigliaia(Valore.trimmed()) + QStringLiteral(" scritto ") +
           Voce.mid(Codice.size()).trimmed() + QStringLiteral(": il modello vuole euro interi");
}

// The module of a record (positions 18-25): the value of its leading digits, blanks skipped.
qint32 ModuloDelRecord(const char* Record) {
    // Position 18 is index 17. "      12" gives 12, and a blank field or one that starts with
    // another character gives 0. Eight digits are at most 99999999, so the sum cannot overflow.
    const char* p = Record + 17;
    const char* const Fine = p + 8;
    while (p < Fine && *p == ' ')
        ++p;
    qint32 Valore = 0;
    for (; p < Fine && *p >= '0' && *p <= '9'; ++p)
        Valore = Valore * 10 + (*p - '0');
    return Valore;
}

// Positions 26-28 of the finished supply: the module in three digits, the first three of a
// longer one (as a numeric field of the layout keeps its first characters).
void ScriviModulo(char* Record, qint32 Modulo) {
    // Position 26 is index 25. Module 7 is written "007" and module 1234 is written "123". Exactly
    // three bytes change and no terminator is added, because the record goes on after them.
    char Cifre[16];
    const auto Fine = std::to_chars(Cifre, Cifre + sizeof Cifre, Modulo).ptr;
    const qsizetype Lung = Fine - Cifre;
    char* const Campo = Record + 25;
    if (Lung >= 3) {
        std::memcpy(Campo, Cifre, 3);
    } else {
        std::memset(Campo, '0', size_t(3 - Lung));
        std::memcpy(Campo + 3 - Lung, Cifre, size_t(Lung));
    }
}

// A column's value as the maps read it, the text of TCampo::AsString. Most of a return's columns
// hold whole numbers, mostly 0: those are written here without the general number formatting,
// which would cost more than the rest of the read.
QString TestoColonna(const TCampo& Campo) {
    const QVariant& v = Campo.Valore();
    // Nulls and values of other types go to AsString, as do fractions: 1200.0 gives "1200" here,
    // while 0.5 takes the general path.
    if (v.typeId() == QMetaType::Double && !v.isNull()) {
        const double n = v.toDouble();
        // -0 keeps its sign in the general text; beyond 15 digits that text changes form.
        if (n == 0 && !std::signbit(n))
            return QStringLiteral("0");
        if (n != 0 && std::trunc(n) == n && std::fabs(n) < 1e15)
            return QString::number(qint64(n));
    }
    return Campo.AsString();
}

// A record's tax code (positions 2-17) as the sort compares it: trimmed, in upper case, blank-filled.
std::array<char, 16> CodiceDelRecord(const char* Record) {
    // The result always has 16 characters and no terminator, so it can be compared with memcmp. A
    // blank field gives 16 blanks, which sort before any letter or digit.
    const char* Inizio = Record + 1;
    const char* Fine = Inizio + 16;
    const auto Spazio = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (Inizio < Fine && Spazio(*Inizio))
        ++Inizio;
    while (Fine > Inizio && Spazio(Fine[-1]))
        --Fine;
    // The blanks go in first because the trimmed code may be shorter than 16 and the copy covers
    // its own length alone.
    std::array<char, 16> Codice;
    Codice.fill(' ');
    std::transform(Inizio, Fine, Codice.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return Codice;
}

// The place of the type among the counters, or -1 for a type that is not counted. The zero
// character is excluded by hand because strchr would find it at the string's terminator.
int IndiceTipo(char Tipo) {
    const char* p = std::strchr(TipiRecordContati, Tipo);
    return Tipo != 0 && p ? int(p - TipiRecordContati) : -1;
}

// The blocks in which supplies are read and written: large enough that the calls cost nothing
// beside the copy.
constexpr qint64 BloccoFile = 512 * LunghezzaRecord;

// The counters of a supply's trailer: the position of each and the type of record it counts.
constexpr std::pair<int, char> ContatoriRecordZ[] = {{16, 'B'}, {25, 'C'}, {34, 'P'}, {43, 'Q'}, {52, 'R'}};

} // namespace

// Reads the written supply back and answers with its first defect, or an empty text when there is
// none. It checks that the size is a whole number of records, that A is first, Z is last and
// neither appears in between, and that the trailer's counters match the records found.
// ScriviRisultato hands it to the result file's Concludi.
QString DifettoFornituraScritta(const TFileIntero& File) {
    const qint64 Record = File.Scritti() / LunghezzaRecord;
    if (File.Scritti() % LunghezzaRecord != 0 || Record < 2)
        return QString::number(File.Scritti()) + QStringLiteral(" byte, non un numero intero di record");
    // sizeof counts the string's terminator too, hence the 1 taken off: one counter for each type.
    std::array<qint64, sizeof(TipiRecordContati) - 1> Contati{};
    QByteArray Blocco(BloccoFile, Qt::Uninitialized);
    char Z[LunghezzaRecord];
    // A block is a whole number of records long, so no record is split between two reads.
    for (qint64 Posto = 0; Posto < File.Scritti(); Posto += Blocco.size()) {
        const qint64 Letti =
            File.Leggi(Posto, Blocco.data(), std::min<qint64>(Blocco.size(), File.Scritti() - Posto));
        if (Letti % LunghezzaRecord != 0 || Letti == 0)
            return QStringLiteral("riletti ") + QString::number(Posto + Letti) + QStringLiteral(" byte su ") +
                   QString::number(File.Scritti());
        for (qint64 p = 0; p < Letti; p += LunghezzaRecord) {
            const char* const r = Blocco.constData() + p;
            // Records are numbered from 1, across blocks, for the messages and for telling the
            // first and the last.
            const qint64 Numero = (Posto + p) / LunghezzaRecord + 1;
            // Zero stands for a middle record, which may be of any type but A and Z.
            const char Atteso = Numero == 1 ? 'A' : Numero == Record ? 'Z' : 0;
            if ((Atteso && r[0] != Atteso) || (!Atteso && (r[0] == 'A' || r[0] == 'Z')))
                return QStringLiteral("il record ") + QString::number(Numero) +
                       QStringLiteral(" è di tipo \"") + QLatin1Char(r[0]) + QStringLiteral("\"");
            if (const int t = IndiceTipo(r[0]); t >= 0)
                ++Contati[size_t(t)];
            // The trailer is copied out because its counters can be compared only once the whole
            // file has been counted.
            if (Numero == Record)
                std::memcpy(Z, r, LunghezzaRecord);
        }
    }
    // Each type listed in ContatoriRecordZ must also be in TipiRecordContati: its index is used
    // here without a test for -1.
    for (const auto& [Pos, Tipo] : ContatoriRecordZ) {
        // Positions start from 1, so the counter at 16 is read from index 15. Twelve records B
        // must appear as "000000012".
        const QByteArray Contatore(Z + Pos - 1, 9);
        if (Contatore != QByteArray::number(Contati[size_t(IndiceTipo(Tipo))]).rightJustified(9, '0'))
            return QStringLiteral("il record di coda conta ") + QString::fromLatin1(Contatore) +
                   QStringLiteral(" record ") + QLatin1Char(Tipo) + QStringLiteral(", il file ne ha ") +
                   QString::number(Contati[size_t(IndiceTipo(Tipo))]);
    }
    return {};
}

// Derives the sort key from the raw record, with the same readings of code and module that
// LeggiFornitura uses for its index.
TPostoRecord PostoRecord(const char* Record) {
    return {CodiceDelRecord(Record), Record[0], ModuloDelRecord(Record)};
}

// The same order as ScriviIndiceOrdinato without the return's rank: code, then type, then module.
// Two records alike in all three are equivalent, and their relative order is left to the caller.
bool operator<(const TPostoRecord& a, const TPostoRecord& b) {
    if (const int c = std::memcmp(a.CodiceFiscale.data(), b.CodiceFiscale.data(), 16); c != 0)
        return c < 0;
    if (a.Tipo != b.Tipo)
        return a.Tipo < b.Tipo;
    return a.Modulo < b.Modulo;
}

namespace {

// The work file mapped whole: the sort takes its records in any order.
class TFileMappato {
public:
    explicit TFileMappato(QFile& File) : FFile(File) {
        // An empty file is not mapped and is no error: it happens when all the records come from
        // LeggiFornitura. Record then refuses any position.
        const qint64 Dimensione = FFile.size();
        if (Dimensione > 0 && !(FMappa = FFile.map(0, Dimensione)))
            throw EFornituraTelematica(QStringLiteral("Impossibile leggere il file ") + FFile.fileName() +
                                       QStringLiteral(": ") + FFile.errorString());
        FDimensione = FMappa ? Dimensione : 0;
    }
    // The mapping belongs to this object, so the file must still exist when it is destroyed.
    ~TFileMappato() {
        if (FMappa)
            FFile.unmap(FMappa);
    }
    TFileMappato(const TFileMappato&) = delete;
    TFileMappato& operator=(const TFileMappato&) = delete;
    // The record at Posizione; raises EFornituraTelematica when the file does not hold it whole.
    const char* Record(qint64 Posizione) const {
        // The bound is the size found when the file was mapped. A stale or wrong index entry
        // raises here instead of reading outside the mapping.
        if (Posizione < 0 || Posizione + LunghezzaRecord > FDimensione)
            throw EFornituraTelematica(QStringLiteral("Impossibile leggere il file ") + FFile.fileName() +
                                       QStringLiteral(" (modificato durante l'elaborazione?)"));
        return reinterpret_cast<const char*>(FMappa) + Posizione;
    }

private:
    // Not owned: the file has to outlive this object. In ScriviIndiceOrdinato the mapping is a
    // local, gone before RimuoviFile closes the work file.
    QFile& FFile;
    uchar* FMappa = nullptr;
    qint64 FDimensione = 0;
};

} // namespace

// A table that the run's maps read: the columns they select, read with one statement per return
// for all of them.
struct TCreaTelematico::TTabellaLetta {
    QString Nome;
    // Whether the table has a key2 column. If so, rows are read in its order and carry its value;
    // otherwise they carry 0.
    bool ConKey2 = false;
    QStringList Colonne; // the selected columns, in the order of each row's values
    // A table without rows at all has none for any return: asked once for the run.
    std::optional<bool> ConRighe;
    // Read for its rows' count alone (no map reads it): whether it exists, asked once for the run.
    std::optional<bool> Contata;
    // The rows of the return ChiaveLetta: key2 and the selected columns' values.
    QString ChiaveLetta;
    // Each pair is key2 and the values, whose places match Colonne one for one.
    std::vector<std::pair<int, QStringList>> Righe;
    // The rows of the foreseen returns read with the current one and not yet written, by key.
    QHash<QString, std::vector<std::pair<int, QStringList>>> Blocco;
};

// A map of the run: parsed once, its columns checked once against the table and added to the
// table's read.
struct TCreaTelematico::TMappaCaricata {
    // The pair of names identifies the map: the same map used on two tables is loaded twice, since
    // its columns are resolved against each table.
    QString Nome, Tabella;
    // Set last by the loading, when the map was read and its table has columns. While it is false
    // MappaPronta gives no map and nothing is written.
    bool Disponibile = false;
    // The map file is not there: named once, for the first return that has rows for it.
    bool Mancante = false;
    bool Segnalata = false;
    TMappa Mappa;
    // Points to an entry owned by FTabelle through a unique_ptr, so it stays good when that list
    // grows.
    TTabellaLetta* Letta = nullptr;
    // For every line of the map, the place of its column among the table's selected ones (-1: none)
    // and its format, looked up once for the run's every row.
    std::vector<int> Posto;
    // Posto and Formati run parallel to Mappa.Righe, with an entry even for a line whose column is
    // wrong: the writers use one index for all three.
    std::vector<TFormatoVoce> Formati;
};

// Makes the run's private folder and, for the supply target, the work file in it. Raises
// EFornituraTelematica when either cannot be created. For the other target FLavoro stays null.
TCreaTelematico::TCreaTelematico(const QString& NomeRisultato, TargetTelematico ATarget)
    : FTarget(ATarget), FNomeRisultato(NomeRisultato) {
    const QString Base = PrgConf.Dirs.Temp;
    QDir().mkpath(Base);
    QTemporaryDir Cartella(QDir(Base).filePath(QStringLiteral("telematico-XXXXXX")));
    if (!Cartella.isValid())
        throw EFornituraTelematica(QStringLiteral("Impossibile creare la cartella di lavoro del file telematico in ") +
                                   Base + QStringLiteral(": ") + Cartella.errorString());
    // The local object would delete the folder on leaving the constructor; from here RimuoviFile
    // is in charge of it.
    Cartella.setAutoRemove(false);
    FCartella = Cartella.path();
    // The model print prints what it can: a character the supply has no byte for is printed "?".
    if (FTarget == STAMPA)
        BufRec.SostituisciNonAmmessi(&FNonStampabili);
    if (FTarget == TELEMATICO) {
        FLavoro = std::make_unique<QFile>(QDir(FCartella).filePath(QStringLiteral("FIL.TEL")));
        if (!FLavoro->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            // The cause is composed before RimuoviFile, which destroys the file object that holds
            // the name and the error.
            const QString Causa = QStringLiteral("Impossibile creare il file di lavoro ") + FLavoro->fileName() +
                                  QStringLiteral(": ") + Motivo(*FLavoro);
            // An object whose constructor throws gets no destructor call, so the folder has to go
            // now.
            RimuoviFile();
            throw EFornituraTelematica(Causa);
        }
    }
}

TCreaTelematico::~TCreaTelematico() {
    RimuoviFile();
}

// Files are closed before their folder is removed, because an open file can block its deletion. It
// may run again, as the destructor does after Dealloca: a folder already gone does no harm.
void TCreaTelematico::RimuoviFile() {
    FLavoro.reset();
    FRisultato.reset();
    // QDir takes an empty path as the current directory, which would then be deleted with its
    // contents.
    if (!FCartella.isEmpty())
        QDir(FCartella).removeRecursively();
}

// Ends the run for good. The first cause is kept, since later failures tend to follow from it. The
// index is emptied because its positions refer to the work file removed here.
void TCreaTelematico::Interrompi(const QString& Causa) {
    if (FErrore.isEmpty())
        FErrore = Causa;
    FIndice.clear();
    FRecordDichiarazione.clear();
    RimuoviFile();
    FCartella.clear();
}

// Sends the finished record where its type belongs and cleans the buffer. A is put aside for the
// head of the result, and Z is dropped because ScriviRisultato makes its own once the counts are
// known. The others wait in memory for the return's end; in print just the last B is kept.
void TCreaTelematico::ScrivoRecordHd() {
    const char Tipo = BufRec.Dati()[0];
    if (Tipo == 'A') {
        FRecordA = BufRec.Record();
    } else if (Tipo != 'Z') {
        // Outside a return there is no key to index the record under, and IniziaDichiarazione
        // would wipe it.
        if (FChiave.isEmpty())
            throw EFornituraTelematica(QStringLiteral("Record di tipo ") + QLatin1Char(Tipo) +
                                       QStringLiteral(" scritto fuori da una dichiarazione"));
        if (FTarget == TELEMATICO)
            FRecordDichiarazione.append(BufRec.Dati(), LunghezzaRecord);
        else if (Tipo == 'B')
            FRecordB = BufRec.Record();
    }
    BufRec.PulisciBuffer();
}

void TCreaTelematico::ScrivoRecordB() {
    BufRec.PulisciBuffer();
    BufRec.ScrivoBufferA(1, 1, QStringLiteral("B"));
}

// Marks the type and leaves the rest of the buffer as it is, so the caller cleans it first, as
// ScriviRisultato does.
void TCreaTelematico::ScrivoRecordZ() {
    BufRec.ScrivoBufferA(1, 1, QStringLiteral("Z"));
}

// Adds nothing here. ScrivoGenerico calls it with the module once the items are in the buffer and
// before the record is queued, which is the moment to fill a record's fixed part.
void TCreaTelematico::ScrivoGenerico_Posizionale(const QString& N_Quadro) {
    Q_UNUSED(N_Quadro);
}

// Clears what the previous return left before it checks the new key. A refused key therefore
// leaves no return open, and ScrivoRecordHd rejects records until a valid one comes.
void TCreaTelematico::IniziaDichiarazione(const QString& Chiave) {
    FChiave.clear();
    FCodiceReale.clear();
    FCausaScarto.clear();
    FNonStampabili.clear();
    PuliscoFileTemporaneo();
    FRecordDichiarazione.resize(0);
    FCopie.clear();
    FRecordB.clear();
    if (!ChiaveValida(Chiave))
        throw EValoreTelematico(QStringLiteral("chiave della dichiarazione non valida: \"") + Chiave + u'"');
    FChiave = Chiave;
    FCodiceReale = CodiceDellaChiave(Chiave);
}

void TCreaTelematico::PuliscoFileTemporaneo() {
    // resize(0) rather than clear, so that the memory already allocated serves the next section.
    FRighe.resize(0);
}

// Turns the lines gathered in FRighe into records. Items fill the slots in order, and a record is
// closed when it is full or when the module changes, so lines of one module must be adjacent. For
// print the lines are kept as text under Tipo_Record, which must be set beforehand.
void TCreaTelematico::ScrivoGenerico() {
    BufRec.PulisciBuffer();
    if (FTarget == STAMPA) {
        FCopie[Tipo_Record] += FRighe;
        FRighe.resize(0);
        return;
    }
    // The next free slot, counted from 1; at 1 the record holds no item yet.
    int i = 1;
    const auto Chiudi = [&](const QString& Modulo) {
        ScrivoGenerico_Posizionale(Modulo);
        ScrivoRecordHd();
        BufRec.PulisciBuffer();
        i = 1;
    };
    QByteArray Corrente;
    const char* p = FRighe.constData();
    const char* const FineTesto = p + FRighe.size();
    while (p < FineTesto) {
        // One line "module|item|", without its CR LF.
        const char* FineRiga = static_cast<const char*>(std::memchr(p, '\n', size_t(FineTesto - p)));
        const char* const Inizio = p;
        p = FineRiga ? FineRiga + 1 : FineTesto;
        const char* Ultimo = FineRiga ? FineRiga : FineTesto;
        if (Ultimo > Inizio && Ultimo[-1] == '\r')
            --Ultimo;
        const char* Barra = static_cast<const char*>(std::memchr(Inizio, '|', size_t(Ultimo - Inizio)));
        // A line without a bar has no item to place and is skipped.
        if (!Barra)
            continue;
        const QByteArrayView Modulo(Inizio, Barra - Inizio);
        // Empty means that no line has been met yet: the first one sets the module without closing
        // anything.
        if (Corrente.isEmpty())
            Corrente = Modulo.toByteArray();
        if (Modulo != Corrente) {
            // When the previous module ended exactly on a full record, that record is already
            // closed and i is back at 1. Closing again would queue a record without items.
            if (i > 1)
                Chiudi(QString::fromLatin1(Corrente));
            Corrente = Modulo.toByteArray();
        }
        const char* Fine = static_cast<const char*>(std::memchr(Barra + 1, '|', size_t(Ultimo - Barra - 1)));
        // Without a second bar the item runs to the line's end. The cut at the slot's width keeps
        // a long item from spilling into the next slot, or past the buffer in the last one.
        const qsizetype Lunghezza = std::min<qsizetype>((Fine ? Fine : Ultimo) - Barra - 1, LunghezzaVoce);
        // InizioVoci counts from 1, so item 1 starts at index InizioVoci - 1 and item 2 one slot
        // width further on.
        std::memcpy(BufRec.Dati() + InizioVoci - 1 + (i - 1) * LunghezzaVoce, Barra + 1, size_t(Lunghezza));
        if (++i > VociPerRecord)
            Chiudi(QString::fromLatin1(Corrente));
    }
    // Keeps the last module for later use by the caller; it is empty when there were no lines.
    Num_Quadro = QString::fromLatin1(Corrente);
    if (i > 1)
        Chiudi(Num_Quadro);
    BufRec.PulisciBuffer();
    FRighe.resize(0);
}

void TCreaTelematico::Accoda(const QByteArray& Record) {
    // A short write counts as a failure like an error does. The file is buffered, so a full disk
    // may also show up later, at the flush before the sort.
    if (FLavoro->write(Record) != Record.size())
        throw EFornituraTelematica(QStringLiteral("Errore di scrittura nel file finale!! Nome file: ") +
                                   FLavoro->fileName() + QStringLiteral(": ") + Motivo(*FLavoro));
}

// Only a reservation to avoid repeated growth while supplies are merged; a wrong estimate changes
// nothing in the result.
void TCreaTelematico::RiservaRecord(qsizetype Quanti) {
    FIndice.reserve(FIndice.size() + size_t(Quanti));
    FRecordUniti.reserve(FRecordUniti.size() + Quanti * LunghezzaRecord);
}

// Adds to the run the records of an existing supply that Tieni accepts. Returns an empty text on
// success or the cause of the failure, in which case nothing of this file remains. Its entries use
// return number 0, so FChiavi must have an element even when no return was written.
QString TCreaTelematico::LeggiFornitura(const QString& NomeFile, const std::function<bool(const char*)>& Tieni) {
    // The merged records all belong to one "return": the sort then orders them by code, type,
    // module and arrival.
    if (FChiavi.isEmpty())
        FChiavi << QString();
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("Impossibile leggere il file ") + NomeFile + QStringLiteral(": ") + f.errorString();
    // These starting sizes let a failed read drop what this file added and leave earlier files'
    // records in place.
    const qsizetype Inizio = FRecordUniti.size();
    const size_t Indicizzati = FIndice.size();
    // Each block is read straight into the memory the records are kept in; a record refused is
    // overwritten by the next one kept.
    for (qsizetype Tenuti = Inizio;;) {
        FRecordUniti.resize(Tenuti + BloccoFile);
        // Taken again at each turn, because the resize may have moved the memory.
        const char* const Blocco = FRecordUniti.constData() + Tenuti;
        const qint64 Letti = f.read(FRecordUniti.data() + Tenuti, BloccoFile);
        // A remainder means that the file ends inside a record, so it is refused whole.
        if (Letti < 0 || Letti % LunghezzaRecord != 0) {
            FRecordUniti.resize(Inizio);
            FIndice.resize(Indicizzati);
            return QStringLiteral("Errore di lettura del file ") + NomeFile + QStringLiteral(": ") + f.errorString();
        }
        for (qint64 p = 0; p < Letti; p += LunghezzaRecord) {
            const char* const r = Blocco + p;
            if (!Tieni(r))
                continue;
            char* const Posto = FRecordUniti.data() + Tenuti;
            // Records stay where they were read until one is refused: of 1, 2 and 3 with 2
            // refused, 1 stays and 3 moves into the place of 2.
            if (Posto != r)
                std::memmove(Posto, r, LunghezzaRecord);
            // The position is an offset, not a pointer, because FRecordUniti may still move. The
            // final true tells ScriviIndiceOrdinato to look there and not in the work file.
            FIndice.push_back({CodiceDelRecord(Posto), 0, ModuloDelRecord(Posto), Tenuti, Posto[0], true});
            Tenuti += LunghezzaRecord;
        }
        if (Letti == 0) {
            // Cuts off the unused block that was added for this last, empty read.
            FRecordUniti.resize(Tenuti);
            return {};
        }
    }
}

// Fills the trailer from TotRecordRis, so it makes sense only after all records have gone through
// ScriviRisultato. The qualified call runs this class's ScrivoRecordZ even if a derived class has
// its own. DifettoFornituraScritta later compares the same counters with the file.
void TCreaTelematico::ScrivoContatoriRecordZ() {
    TCreaTelematico::ScrivoRecordZ();
    ScrivoBufferN(2, 14, QStringLiteral("0"));
    for (const auto& [Pos, Tipo] : ContatoriRecordZ)
        ScrivoBufferN(Pos, 9, QString::number(TotRecordRis[size_t(IndiceTipo(Tipo))]));
}

// Makes the open return permanent: its records go to the work file and the index, or its print
// texts to files. Without an open return, or after a failure, it does nothing.
void TCreaTelematico::ConcludiDichiarazione() {
    if (Fallita() || FChiave.isEmpty())
        return;
    try {
        if (FTarget == TELEMATICO) {
            // The number is read before the key is appended, so it is that key's place in FChiavi.
            const quint32 Dichiarazione = quint32(FChiavi.size());
            FChiavi << FChiave;
            // The code comes from the key and not from each record, so all the records of a return
            // sort together.
            std::array<char, 16> Codice;
            Codice.fill(' ');
            const QByteArray Reale = FCodiceReale.toLatin1().left(16);
            std::memcpy(Codice.data(), Reale.constData(), size_t(Reale.size()));
            const qsizetype Quanti = FRecordDichiarazione.size() / LunghezzaRecord;
            for (qsizetype n = 0; n < Quanti; ++n) {
                const char* r = FRecordDichiarazione.constData() + n * LunghezzaRecord;
                // FDimensioneLavoro is still the work file's length before this return, so its
                // third record lies two record lengths further on.
                FIndice.push_back({Codice, Dichiarazione, ModuloDelRecord(r), FDimensioneLavoro + n * LunghezzaRecord, r[0]});
            }
            // The return's records in one write.
            Accoda(FRecordDichiarazione);
            // Advanced after the write has succeeded; the next return's positions start from here.
            FDimensioneLavoro += FRecordDichiarazione.size();
        } else {
            const QDir Temp(PrgConf.Dirs.Temp);
            if (!FRecordB.isEmpty()) {
                QFile b(Temp.filePath(FChiave + QStringLiteral(".B")));
                // The B file is replaced at each print. The flush brings out a write error now,
                // while it can still be reported.
                if (!b.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    b.write(FRecordB) != FRecordB.size() || !b.flush())
                    throw EFornituraTelematica(QStringLiteral("Impossibile scrivere il file ") + b.fileName() +
                                               QStringLiteral(": ") + Motivo(b));
            }
            for (auto it = FCopie.cbegin(); it != FCopie.cend(); ++it) {
                QFile c(Temp.filePath(FChiave + u'.' + it.key()));
                const QByteArray& Testo = it.value();
                // Opened to append, unlike the B file: the text goes after whatever the file of
                // that key and type already holds.
                if (!c.open(QIODevice::WriteOnly | QIODevice::Append) || c.write(Testo) != Testo.size() ||
                    !c.flush())
                    throw EFornituraTelematica(QStringLiteral("Impossibile scrivere il file ") + c.fileName() +
                                               QStringLiteral(": ") + Motivo(c));
            }
        }
    } catch (const EFornituraTelematica& e) {
        // After a failed write the index may name records that are not in the file, so the whole
        // run stops, not just this return.
        Interrompi(e.Message());
        throw;
    }
    ScartaDichiarazione();
}

// Forgets the open return and records why. Nothing has to be undone on disk, because records reach
// the work file in ConcludiDichiarazione alone. That method also ends here, without a cause.
void TCreaTelematico::ScartaDichiarazione(const QString& Causa) {
    FCausaScarto = Causa;
    FRighe.resize(0);
    FRecordDichiarazione.resize(0);
    FCopie.clear();
    FRecordB.clear();
    FChiave.clear();
    FCodiceReale.clear();
    // If the same key is opened again its rows are read anew instead of taken from memory.
    for (auto& t : FTabelle)
        t->ChiaveLetta.clear();
}

void TCreaTelematico::RegistroRecordZ() {
    if (!FRisultato)
        throw EFornituraTelematica(QStringLiteral("Errore di scrittura record di coda!!"));
    // Goes straight to the result and past the block ScriviRisultato gathers, which must therefore
    // be flushed first or the trailer would precede the last records.
    FRisultato->Scrivi(QByteArrayView(BufRec.Dati(), LunghezzaRecord));
}

// Writes the result in one pass: record A, the ordered records counted by type, then the trailer
// built from those counts. SettoElementi decides whether positions 26-28 receive the module.
void TCreaTelematico::ScriviRisultato(bool SettoElementi) {
    TotRecordRis.fill(0);
    FRisultato = std::make_unique<TFileIntero>(FNomeRisultato, ModoRisultato);
    // The result goes out by large blocks.
    QByteArray Uscita;
    Uscita.reserve(BloccoFile);
    const auto Svuota = [&] {
        FRisultato->Scrivi(Uscita);
        Uscita.resize(0);
    };
    // Returns the copy inside the block, so that ScriviModulo changes the output and never the
    // source, which may be a read-only mapping. The pointer is good until the next call.
    const auto Accoda = [&](const char* Dati) {
        if (Uscita.size() + LunghezzaRecord > BloccoFile)
            Svuota();
        Uscita.append(Dati, LunghezzaRecord);
        return Uscita.data() + Uscita.size() - LunghezzaRecord;
    };
    // A record after A: counted for record Z, its module at 26 when asked.
    const auto Scrivi = [&](const char* Dati) {
        char* const Record = Accoda(Dati);
        if (const int t = IndiceTipo(Dati[0]); t >= 0)
            ++TotRecordRis[size_t(t)];
        // The module is read from the source record at 18-25 and written into the copy at 26-28.
        if (SettoElementi)
            ScriviModulo(Record, ModuloDelRecord(Dati));
    };
    // For a ScrivoRecordInOrdine that gives up halfway: the result is emptied, the counts return
    // to zero and record A is queued again.
    const auto Riparti = [&] {
        Uscita.resize(0);
        FRisultato->Svuota();
        TotRecordRis.fill(0);
        Accoda(FRecordA.constData());
    };
    Accoda(FRecordA.constData());
    if (!ScrivoRecordInOrdine(Scrivi, Riparti))
        ScriviIndiceOrdinato(Scrivi);
    // The last partial block has to go out before the trailer, which does not pass through it.
    Svuota();
    BufRec.PulisciBuffer();
    ScrivoRecordZ();
    RegistroRecordZ();
    // The check reads back what was really written before the result is concluded.
    FRisultato->Concludi(DifettoFornituraScritta);
}

bool TCreaTelematico::ScrivoRecordInOrdine(const std::function<void(const char*)>& Scrivi,
                                           const std::function<void()>& Riparti) {
    Q_UNUSED(Scrivi);
    Q_UNUSED(Riparti);
    // False asks for the general sort. A version that has already written records must call
    // Riparti before it answers false, or the sorted records would follow its own.
    return false;
}

// Sorts the index, not the records, then writes each record from wherever it is kept. The work
// file must be open, even if empty.
void TCreaTelematico::ScriviIndiceOrdinato(const std::function<void(const char*)>& Scrivi) {
    // The returns' keys in order, so that two returns of one person never interleave.
    std::vector<quint32> Rango(size_t(FChiavi.size()));
    {
        std::vector<quint32> Ordine(Rango.size());
        std::iota(Ordine.begin(), Ordine.end(), 0u);
        std::sort(Ordine.begin(), Ordine.end(), [&](quint32 a, quint32 b) {
            return FChiavi[qsizetype(a)].compare(FChiavi[qsizetype(b)], Qt::CaseInsensitive) < 0;
        });
        // Turns the sorted list into a rank for each return: keys "B", "A", "A_2" sort as 1, 2, 0,
        // so their ranks are 2, 0, 1. Comparing two numbers in the sort is cheaper than comparing
        // two keys.
        for (quint32 r = 0; r < Ordine.size(); ++r)
            Rango[Ordine[r]] = r;
    }
    // Stable, so records alike in code, return, type and module keep the order in which they were
    // written, as when one module fills several records of a type.
    std::stable_sort(FIndice.begin(), FIndice.end(), [&](const TVoceIndice& a, const TVoceIndice& b) {
        if (const int c = std::memcmp(a.CodiceFiscale.data(), b.CodiceFiscale.data(), 16); c != 0)
            return c < 0;
        if (a.Dichiarazione != b.Dichiarazione)
            return Rango[a.Dichiarazione] < Rango[b.Dichiarazione];
        if (a.Tipo != b.Tipo)
            return a.Tipo < b.Tipo;
        return a.Modulo < b.Modulo;
    });

    // The mapping sees the file and not what Qt still holds in its write buffer; without the flush
    // the last records would be missing.
    if (!FLavoro->flush())
        throw EFornituraTelematica(QStringLiteral("Errore di scrittura nel file ") + FLavoro->fileName() +
                                   QStringLiteral(": ") + Motivo(*FLavoro));
    const TFileMappato Lavoro(*FLavoro);
    // Unito tells the two stores apart: the position is an offset into the merged records' memory
    // or into the work file.
    for (const TVoceIndice& v : FIndice)
        Scrivi(v.Unito ? FRecordUniti.constData() + v.Posizione : Lavoro.Record(v.Posizione));
}

// Ends the run and says whether it succeeded. Print has no result to write and just loses its
// folder. On failure the cause stays in FErrore, and in every case the work folder is removed.
bool TCreaTelematico::Dealloca(bool SettoElementi) {
    if (FTarget == STAMPA || Fallita()) {
        RimuoviFile();
        return !Fallita();
    }
    try {
        if (FRecordA.isEmpty())
            throw EFornituraTelematica(QStringLiteral("Record di testa (A) mancante: file telematico non generato"));
        ScriviRisultato(SettoElementi);
    } catch (const Exception& e) {
        Interrompi(e.Message());
        return false;
    }
    RimuoviFile();
    return true;
}

bool TCreaTelematico::ElaboroQuadro(const QString& ID) const {
    // An empty list selects all the sections; otherwise the name is searched as plain text inside
    // the list.
    return StringaElaborazione.isEmpty() || StringaElaborazione.contains(ID);
}

QString TCreaTelematico::VersioneTelematico() const {
    return PrgConf.AppInfo.UserName.toUpper();
}

// Writes one item as a line of FRighe. A continuation goes out as it is, for example
// "1|RP001005+text|"; other values pass through FormattaVoce, and when that gives nothing no line
// is written.
void TCreaTelematico::Scrividettaglio(const QString& Num_Mod, const QString& Id, const QString& Dettaglio,
                                      const QString& Tipo, bool ACapo) {
    QStringList Righe;
    QString Avviso;
    if (ACapo) {
        Righe << Num_Mod + u'|' + Id + u'+' + Dettaglio + u'|';
    } else if (const auto v = FormattaVoce(Id, Dettaglio, Tipo)) {
        Righe << Num_Mod + u'|' + v->Voce + u'|';
        if (v->DecimaliTroncati)
            Avviso = AvvisoEuroInteri(FChiave, Id, Dettaglio, v->Voce);
    }
    AggiungiRighe(Righe, Id);
    // Added after the line, so a value that raises leaves no note about an item that was not
    // written.
    if (!Avviso.isEmpty())
        FAvvisi << Avviso;
}

// Encodes the lines and appends them with CR LF, the form ScrivoGenerico takes apart. A character
// that cannot be encoded raises an error naming the field; lines added before it stay in FRighe
// until the return is dropped.
void TCreaTelematico::AggiungiRighe(const QStringList& Righe, const QString& Codice) {
    const qsizetype Prima = FNonStampabili.size();
    for (const QString& r : Righe) {
        try {
            FRighe += CodificaTelematico(r, BufRec.Sostituiti());
            FRighe += "\r\n";
        } catch (const EValoreTelematico& e) {
            throw EValoreTelematico(QStringLiteral("campo ") + Codice + QStringLiteral(": ") + e.Message());
        }
    }
    // Prima separates the substitutions noted for these lines from the earlier ones, which already
    // bear their field's name.
    NominaCampo(Prima, Codice);
}

void TCreaTelematico::NominaCampo(qsizetype Da, const QString& Campo) {
    for (qsizetype i = Da; i < FNonStampabili.size(); ++i)
        FNonStampabili[i] = QStringLiteral("campo ") + Campo + QStringLiteral(": ") + FNonStampabili[i];
}

// Spreads a long text over several items of the same code. Continuations carry one character less
// because "+" takes a place: with a width of 16, 40 characters would go as 16, 15 and 9.
void TCreaTelematico::ScrividettaglioSTR(const QString& Num_mod, const QString& Id, const QString& Dettaglio) {
    const QString Primo = TestoTagliato(Dettaglio, 0, LunghezzaValoreVoce);
    Scrividettaglio(Num_mod, Id, Primo, QString(), false);
    if (Dettaglio.isEmpty() || Dettaglio == QStringLiteral("0"))
        return;
    for (qsizetype i = Primo.size(); i < Dettaglio.size();) {
        const QString Seguito = TestoTagliato(Dettaglio, i, LunghezzaValoreVoce - 1);
        Scrividettaglio(Num_mod, Id, Seguito, QString(), true);
        // Advances by the length actually obtained, since a piece may be shorter than the width
        // asked.
        i += Seguito.size();
    }
}

// Writes one map line's value unless its format omits empty ones. RigheVoce may give several lines
// for one value.
void TCreaTelematico::ScriviRigaMappa(const TFormatoVoce& Formato, const QString& Modulo, const QString& Codice,
                                      const QString& Valore) {
    if (VoceVuotaOmessa(Valore, Formato))
        return;
    bool Decimali = false;
    AggiungiRighe(RigheVoce(Modulo, Codice, Valore, Formato, &Decimali), Codice);
    // The item as written, formatted again only for the note.
    if (Decimali)
        if (const auto v = FormattaVoce(Codice, Valore.left(LunghezzaValoreVoce), Formato))
            FAvvisi << AvvisoEuroInteri(FChiave, Codice, Valore.left(LunghezzaValoreVoce), v->Voce);
}

TCreaTelematico::TTabellaLetta* TCreaTelematico::Tabella(const QString& Nome) {
    for (auto& t : FTabelle)
        if (t->Nome == Nome)
            return t.get();
    return nullptr;
}

// The reference stays valid when more tables are added, since the list holds pointers.
TCreaTelematico::TTabellaLetta& TCreaTelematico::TabellaOCrea(const QString& Nome) {
    if (TTabellaLetta* t = Tabella(Nome))
        return *t;
    FTabelle.push_back(std::make_unique<TTabellaLetta>());
    FTabelle.back()->Nome = Nome;
    return *FTabelle.back();
}

// The false condition brings the column names without any row, in the table's own order, which the
// maps' column numbers rely on. The name enters the statement unquoted, so callers check it first.
// A failed query gives an empty list.
QStringList TCreaTelematico::ColonneDellaTabella(const QString& Nome) {
    TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + Nome + QStringLiteral(" where 1 = 0")));
    QStringList Colonne;
    for (int i = 0; Q && i < Q->FieldCount(); ++i)
        Colonne << Q->Fields(i)->FieldName().toLower();
    return Colonne;
}

// Returns the column's place among the selected ones, shared by all the maps that ask for it. A
// new column forces the current return to be read again, so rows obtained earlier must not be kept
// across this call.
int TCreaTelematico::AggiungiColonna(TTabellaLetta& t, const QString& Colonna) {
    qsizetype p = t.Colonne.indexOf(Colonna);
    if (p < 0) {
        p = t.Colonne.size();
        t.Colonne << Colonna;
        // Rows read before the column came lack it.
        t.ChiaveLetta.clear();
        t.Blocco.clear();
    }
    return int(p);
}

// Answers with a place for each column asked, -1 for one the table lacks, and an empty list when
// the table cannot be used. Names must be in lower case, as ColonneDellaTabella gives them.
std::vector<int> TCreaTelematico::ColonneLette(const QString& Nome, const QStringList& Colonne) {
    const QStringList Presenti = NomeIdentificatoreValido(Nome) ? ColonneDellaTabella(Nome) : QStringList();
    if (Presenti.isEmpty())
        return {};
    std::vector<int> Posti(size_t(Colonne.size()), -1);
    TTabellaLetta& t = TabellaOCrea(Nome);
    // A table so far used just for counting does not yet know whether it has key2.
    if (t.Colonne.isEmpty())
        t.ConKey2 = Presenti.contains(QStringLiteral("key2"));
    for (qsizetype i = 0; i < Colonne.size(); ++i)
        if (Presenti.contains(Colonne[i]))
            Posti[size_t(i)] = AggiungiColonna(t, Colonne[i]);
    return Posti;
}

std::vector<int> TCreaTelematico::ColonneDiDatiLette(const QString& Nome) {
    // A section the database has no table for holds nothing: asked before its columns are read.
    QStringList Dati = NomeIdentificatoreValido(Nome) && UniDB && UniDB->EsisteTabella(Nome, false)
                           ? ColonneDellaTabella(Nome)
                           : QStringList();
    Dati.removeIf([](const QString& c) { return !ColonnaDiDati(c); });
    return Dati.isEmpty() ? std::vector<int>() : ColonneLette(Nome, Dati);
}

// The first row in key2 order, or null when the return has none or no column was selected. The
// pointer lasts until the table is read again.
const QStringList* TCreaTelematico::PrimaRiga(const QString& Nome) {
    TTabellaLetta* t = Tabella(Nome);
    if (!t || t->Colonne.isEmpty())
        return nullptr;
    LeggiRighe(*t);
    return t->Righe.empty() ? nullptr : &t->Righe.front().second;
}

const std::vector<std::pair<int, QStringList>>& TCreaTelematico::RigheCorrenti(const QString& Nome) {
    static const std::vector<std::pair<int, QStringList>> Nessuna;
    TTabellaLetta* t = Tabella(Nome);
    if (!t || t->Colonne.isEmpty())
        return Nessuna;
    LeggiRighe(*t);
    return t->Righe;
}

TAUdati TCreaTelematico::LeggiAnagrafica(const QString& CodFisc, bool& Trovata) {
    return FAnagrafiche.Leggi(CodFisc, Trovata);
}

TCreaTelematico::TMappaCaricata* TCreaTelematico::Mappa(const QString& Nome, const QString& Tabella) {
    for (auto& m : FMappe)
        if (m->Nome == Nome && m->Tabella == Tabella)
            return m.get();
    auto m = std::make_unique<TMappaCaricata>();
    m->Nome = Nome;
    m->Tabella = Tabella;
    TMappaCaricata* Caricata = m.get();
    // Stored before it is loaded, so a map that fails is not tried again and its messages are not
    // repeated for each return.
    FMappe.push_back(std::move(m));
    const QString NomeFile = Nome + QStringLiteral(".DEF");
    QByteArray Testo;
    try {
        QFile f(FileModelloAggiornato(NomeFile));
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(f.errorString());
        Testo = f.readAll();
    } catch (const Exception&) {
        // Nothing is said yet: MappaPronta reports it when a return really has rows to lose.
        Caricata->Mancante = true;
        return Caricata;
    }
    if (!NomeIdentificatoreValido(Tabella)) {
        ViewMessaggio({QStringLiteral("Tabella non valida per la mappa ") + Nome + QStringLiteral(": ") + Tabella}, {},
                      mtError);
        return Caricata;
    }
    Caricata->Mappa = LeggiMappa(Nome, DecodificaCp1252(Testo));
    for (const QString& e : Caricata->Mappa.Errori)
        ViewMessaggio({e}, {}, mtError);

    const QStringList Colonne = ColonneDellaTabella(Tabella);
    if (Colonne.isEmpty())
        return Caricata;
    TTabellaLetta* t = &TabellaOCrea(Tabella);
    // A table read so far for its count alone gets its rows' order with its first map.
    if (t->Colonne.isEmpty())
        t->ConKey2 = Colonne.contains(QStringLiteral("key2"));
    for (const TRigaMappa& r : Caricata->Mappa.Righe) {
        // Map columns count from 1: column 3 is Colonne[2].
        if (r.Colonna < 1 || r.Colonna > Colonne.size()) {
            if (r.ColonnaIntera)
                ViewMessaggio({QStringLiteral("Numero campo non trovato: ") + QString::number(r.Colonna),
                           QStringLiteral("Mappa ") + Nome + QStringLiteral(", riga ") + QString::number(r.Riga) +
                                   QStringLiteral(", campo ") + r.Codice + QStringLiteral(", tabella ") + Tabella},
                              {}, mtError);
            // The line keeps its entry with -1, which the writers turn into an empty value, so the
            // lists stay aligned.
            Caricata->Posto.push_back(-1);
            Caricata->Formati.push_back(FormatoVoce(r.Formato, r.Campo4, r.Campo5, r.Campo6));
            continue;
        }
        Caricata->Posto.push_back(AggiungiColonna(*t, Colonne[r.Colonna - 1]));
        Caricata->Formati.push_back(FormatoVoce(r.Formato, r.Campo4, r.Campo5, r.Campo6));
    }
    Caricata->Letta = t;
    Caricata->Disponibile = true;
    return Caricata;
}

// Gives the map when it can be used, otherwise null. A missing file is reported once per run; the
// cheap tests come before the count query.
TCreaTelematico::TMappaCaricata* TCreaTelematico::MappaPronta(const QString& Nome, const QString& Tabella) {
    TMappaCaricata* m = Mappa(Nome, Tabella);
    if (m->Disponibile)
        return m;
    // Named only where it costs the return something: when the return has rows in the table.
    if (m->Mancante && !m->Segnalata && NomeIdentificatoreValido(Tabella) && TabellaConRighe(Tabella)) {
        TQueryAperta Q(EseguiQuery(SQLSelect({QStringLiteral("count(*)")}) + SQLFrom(Tabella) +
                                   SQLWhere(SQLConfrontoStr(CampoKey1, 0, FChiave))));
        if (Q && !Q->IsEmpty()) {
            Q->First();
            if (Q->Fields(0)->AsInteger() > 0) {
                m->Segnalata = true;
                ViewMessaggio({QStringLiteral("File di configurazione Telematico non trovato: ") + Nome +
                                   QStringLiteral(".DEF"),
                               QStringLiteral("I dati della tabella ") + Tabella +
                                   QStringLiteral(" non sono stati scritti nel file telematico.")},
                              {}, mtError);
            }
        }
    }
    return nullptr;
}

bool TCreaTelematico::TabellaConRighe(const QString& Nome) {
    TTabellaLetta* t = &TabellaOCrea(Nome);
    if (!t->ConRighe) {
        // One row is enough to know. The answer holds for the whole run and spares a statement per
        // block on empty tables.
        TQueryAperta Q(EseguiQuery(QStringLiteral("select key1 from ") + Nome + QStringLiteral(" limit 1")));
        // A table that cannot be asked is taken as having rows: each return is then asked itself.
        t->ConRighe = !Q || !Q->IsEmpty();
    }
    return *t->ConRighe;
}

// Answers -1 when the table does not exist and 0 when the return has no rows in it. It works on
// tables no map reads, unlike RigheLette, which answers -1 for those.
int TCreaTelematico::ContaRighe(const QString& Nome) {
    TTabellaLetta* t = Tabella(Nome);
    if (!t || (t->Colonne.isEmpty() && !t->Contata)) {
        t = &TabellaOCrea(Nome);
        t->Contata = NomeIdentificatoreValido(Nome) && UniDB && UniDB->EsisteTabella(Nome, false);
    }
    if (t->Colonne.isEmpty() && !*t->Contata)
        return -1;
    LeggiRighe(*t);
    return int(t->Righe.size());
}

int TCreaTelematico::RigheLette(const QString& Nome) {
    TTabellaLetta* t = Tabella(Nome);
    if (!t || t->Colonne.isEmpty())
        return -1;
    LeggiRighe(*t);
    return int(t->Righe.size());
}

// Takes the keys in the order in which the returns will be opened; another order still works but
// wastes reads. Blocks read under an earlier forecast are dropped. Personal data are foreseen by
// code, without the key's suffix.
void TCreaTelematico::PrevediDichiarazioni(const QStringList& Chiavi) {
    FPreviste = Chiavi;
    FPostoPrevista.clear();
    for (qsizetype i = 0; i < FPreviste.size(); ++i)
        FPostoPrevista.insert(FPreviste[i], i);
    for (auto& t : FTabelle)
        t->Blocco.clear();
    QStringList Codici;
    for (const QString& c : Chiavi)
        Codici << CodiceDellaChiave(c);
    FAnagrafiche.Prevedi(Codici);
}

// Brings the current return's rows into t.Righe, from memory when possible. With three returns per
// read and K1 to K5 foreseen, K1 reads K1 to K3, K2 and K3 cost no statement, and K4 reads K4 and
// K5.
void TCreaTelematico::LeggiRighe(TTabellaLetta& t) {
    if (t.ChiaveLetta == FChiave)
        return;
    t.Righe.clear();
    auto b = t.Blocco.find(FChiave);
    if (b == t.Blocco.end()) {
        // A foreseen return brings the next ones' rows with its own, in the same statement.
        const auto Posto = FPostoPrevista.constFind(FChiave);
        LeggiBlocco(t, Posto == FPostoPrevista.cend() ? QStringList{FChiave}
                                                       : FPreviste.mid(*Posto, DichiarazioniPerLettura));
        b = t.Blocco.find(FChiave);
    }
    if (b != t.Blocco.end()) {
        // Moved out and erased, as each return is normally written once and its rows need not stay
        // in the block.
        t.Righe = std::move(*b);
        t.Blocco.erase(b);
    }
    // Set after the read: if LeggiBlocco raises, the return is not taken for one without rows.
    t.ChiaveLetta = FChiave;
}

void TCreaTelematico::LeggiBlocco(TTabellaLetta& t, const QStringList& Chiavi) {
    t.Blocco.clear();
    QStringList Campi{QLatin1String(CampoKey1)};
    if (t.ConKey2)
        Campi << QLatin1String(CampoKey2);
    // The columns follow the keys in the order of Colonne, so a place in that list is also the
    // place in each row's values.
    Campi += t.Colonne;
    QStringList Letterali;
    for (const QString& k : Chiavi) {
        Letterali << Letterale(k);
        // Every return of the block is read, those without rows too.
        t.Blocco.insert(k, {});
    }
    // A table without any row has none for the block either: asked once for the run, so that the
    // sections and lists most returns lack cost no statement for each block.
    if (!TabellaConRighe(t.Nome))
        return;
    // Rows come in key2 order within a return; the module numbers that the detail writers count
    // out depend on it.
    const QString SQL = QStringLiteral("select ") + Campi.join(u',') + QStringLiteral(" from ") + t.Nome +
                        QStringLiteral(" where key1 in (") + Letterali.join(u',') + QStringLiteral(") order by key1") +
                        (t.ConKey2 ? QStringLiteral(", key2") : QString());
    TQueryAperta Q(EseguiQuery(SQL));
    // Raised because a failed read would otherwise look like returns without data and produce an
    // incomplete supply.
    if (!Q)
        throw EFornituraTelematica(QStringLiteral("Lettura della tabella ") + t.Nome + QStringLiteral(" non riuscita"));
    // Values start after key1, and after key2 where the table has it.
    const int Primo = t.ConKey2 ? 2 : 1;
    for (Q->First(); !Q->Eof(); Q->Next()) {
        // A row is its return's as the engine matched it: the same text, else the same but for
        // case where the engine compares texts that way.
        const QString Key1 = Q->Fields(0)->AsString();
        auto Dove = t.Blocco.find(Key1);
        for (auto i = t.Blocco.begin(); Dove == t.Blocco.end() && i != t.Blocco.end(); ++i)
            if (i.key().compare(Key1, Qt::CaseInsensitive) == 0)
                Dove = i;
        if (Dove == t.Blocco.end())
            continue;
        QStringList Valori;
        Valori.reserve(Q->FieldCount() - Primo);
        for (int i = Primo; i < Q->FieldCount(); ++i)
            Valori << TestoColonna(*Q->Fields(i));
        Dove->emplace_back(t.ConKey2 ? Q->Fields(1)->AsInteger() : 0, std::move(Valori));
    }
}

// Writes the map for a single row: the first one when Elemento is 0, otherwise the one whose key2
// equals it. If there is no such row nothing is written.
void TCreaTelematico::Crea_Dettaglio(const QString& NomeDelDrive, const QString& NomeFilediLavoro,
                                     const QString& Num_MODELLO, int Elemento) {
    TMappaCaricata* m = MappaPronta(NomeDelDrive, NomeFilediLavoro);
    if (!m)
        return;
    LeggiRighe(*m->Letta);
    const auto& Righe = m->Letta->Righe;
    const auto Riga = std::find_if(Righe.cbegin(), Righe.cend(),
                                   [&](const auto& r) { return Elemento == 0 || r.first == Elemento; });
    if (Riga == Righe.cend())
        return;
    for (size_t i = 0; i < m->Mappa.Righe.size(); ++i) {
        const TRigaMappa& r = m->Mappa.Righe[i];
        ScriviRigaMappa(m->Formati[i], Num_MODELLO, r.Codice, m->Posto[i] < 0 ? QString() : Riga->second[m->Posto[i]]);
    }
}

// Writes the map once per row, each as its own module. Modules follow the rows' order and not
// key2: rows with key2 1 and 3 become modules 1 and 2. Returns the number of modules, 0 also when
// the map is unavailable.
int TCreaTelematico::Crea_DettaglioOgniRiga(const QString& NomeDelDrive, const QString& NomeFilediLavoro) {
    TMappaCaricata* m = MappaPronta(NomeDelDrive, NomeFilediLavoro);
    if (!m)
        return 0;
    LeggiRighe(*m->Letta);
    int Modulo = 0;
    for (const auto& Riga : m->Letta->Righe) {
        const QString Testo = QString::number(++Modulo);
        for (size_t i = 0; i < m->Mappa.Righe.size(); ++i) {
            const TRigaMappa& r = m->Mappa.Righe[i];
            ScriviRigaMappa(m->Formati[i], Testo, r.Codice, m->Posto[i] < 0 ? QString() : Riga.second[m->Posto[i]]);
        }
    }
    return Modulo;
}

void TCreaTelematico::Crea_Dett_Elem(const QString& NomeDelDrive, const QString& NomeFilediLavoro, int Max_MODELLO,
                                     int Riga_Start, int Elem_start) {
    Q_UNUSED(Elem_start);
    TMappaCaricata* m = MappaPronta(NomeDelDrive, NomeFilediLavoro);
    if (!m || Max_MODELLO < 1)
        return;
    LeggiRighe(*m->Letta);
    int Modulo = 1, NelModulo = 0;
    for (const auto& Riga : m->Letta->Righe) {
        // A new module starts when a further row needs it, so a last module that is exactly full
        // is not followed by an empty one.
        if (NelModulo == Max_MODELLO) {
            ++Modulo;
            NelModulo = 0;
        }
        ++NelModulo;
        const QString Testo = AddZeri(Modulo, 3);
        const QString Linea = AddZeri(Riga_Start + NelModulo - 1, 3);
        for (size_t i = 0; i < m->Mappa.Righe.size(); ++i) {
            const TRigaMappa& r = m->Mappa.Righe[i];
            const QString Valore = m->Posto[i] < 0 ? QString() : Riga.second[m->Posto[i]];
            // The line's code is built only for a value that is written.
            if (!VoceVuotaOmessa(Valore, m->Formati[i]))
                ScriviRigaMappa(m->Formati[i], Testo, r.Codice.left(2) + Linea + r.Codice.mid(5), Valore);
        }
    }
}
