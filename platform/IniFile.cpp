/*
 * Holds an ini text in memory as an ordered list of sections, each an ordered list of keys and
 * values, and turns it from and to bytes on disk. Loading settles the encoding first (byte-order
 * mark, then valid UTF-8 if asked for, else Windows-1252) and hands the decoded text to one
 * parser. Saving rebuilds the text from the sections and encodes it the way the last load
 * recorded. Reads and writes by name scan in order and stop at the first match, so with duplicates
 * the earlier one counts. Changes stay in memory until a save.
 */
#include "platform/IniFile.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

bool Uguali(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const QByteArray MarcaUtf8 = QByteArrayLiteral("\xEF\xBB\xBF");

} // namespace

// The name is kept even when the file is missing, so a later Salva() can create it. UTF-8 without
// a mark is not looked for here, as RiconosciUtf8 keeps its default.
TIniFile::TIniFile(const QString& NomeFile) : FNomeFile(NomeFile) {
    if (QFile::exists(NomeFile))
        CaricaDaFile(NomeFile);
}

namespace {

// The length of the UTF-8 sequence that starts at i, 0 when none does (a stray byte, a sequence
// cut short, overlong or outside Unicode).
int SequenzaUtf8(const QByteArray& d, qsizetype i) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short fails the
    // range checks below without a size test of its own.
    const auto b = [&](qsizetype k) { return k < d.size() ? quint8(d[k]) : quint8(0); };
    const quint8 c = b(i);
    int n = 0;
    quint8 Min = 0x80, Max = 0xBF; // the second byte's range
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would
        // encode a surrogate.
        Min = c == 0xE0 ? 0xA0 : 0x80;
        Max = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would
        // pass U+10FFFF.
        Min = c == 0xF0 ? 0x90 : 0x80;
        Max = c == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (b(i + 1) < Min || b(i + 1) > Max)
        return 0;
    for (int k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    return n;
}

// The first byte that is no UTF-8 in data whose other bytes above 127 all are: where a file is
// UTF-8 but for it. Nullopt when the data is UTF-8, or holds no UTF-8 sequence at all.
std::optional<TIniFile::TByteNonUtf8> ByteNonUtf8(const QByteArray& d) {
    std::optional<qsizetype> Primo;
    bool ConUtf8 = false;
    for (qsizetype i = 0; i < d.size();) {
        if ((quint8(d[i]) & 0x80) == 0) {
            ++i;
            continue;
        }
        if (const int n = SequenzaUtf8(d, i); n > 0) {
            ConUtf8 = true;
            i += n;
            continue;
        }
        // Only the first stray byte is kept, but the scan goes on: a valid sequence further down
        // still has to set ConUtf8.
        if (!Primo)
            Primo = i;
        ++i;
    }
    if (!Primo || !ConUtf8)
        return std::nullopt;
    return TIniFile::TByteNonUtf8{d.left(*Primo).count('\n') + 1, quint8(d[*Primo])};
}

} // namespace

bool TIniFile::CaricaDaFile(const QString& NomeFile, bool RiconosciUtf8) {
    // Name, encoding and stray byte are set before the file is opened, so nothing of an earlier
    // load survives a failed one.
    FNomeFile = NomeFile;
    FCodifica = TCodifica::Windows1252;
    FByteNonUtf8.reset();
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly)) {
        FSezioni.clear();
        return false;
    }
    const QByteArray dati = f.readAll();
    if (dati.startsWith(MarcaUtf8)) {
        FCodifica = TCodifica::Utf8ConBom;
        CaricaDaTesto(QString::fromUtf8(dati.mid(MarcaUtf8.size())));
        return true;
    }
    // Text without accented letters reads the same both ways, and stays the program's own.
    const bool SoloAscii = std::all_of(dati.begin(), dati.end(), [](char c) { return (c & 0x80) == 0; });
    if (RiconosciUtf8 && !SoloAscii) {
        QStringDecoder Utf8(QStringDecoder::Utf8);
        const QString Testo = Utf8(dati);
        if (!Utf8.hasError()) {
            FCodifica = TCodifica::Utf8;
            CaricaDaTesto(Testo);
            return true;
        }
        // The leading :: picks the function above; the member of the same name would hide it here.
        FByteNonUtf8 = ::ByteNonUtf8(dati);
    }
    CaricaDaTesto(DecodificaCp1252(dati));
    return true;
}

// Replaces the sections but not the file name or encoding, which a later save still uses. Blank
// lines and those starting with ";" are not stored, so Testo() does not give them back.
void TIniFile::CaricaDaTesto(const QString& Testo) {
    FSezioni.clear();
    TSezione* corrente = nullptr;
    const QStringList righe = Testo.split(QLatin1Char('\n'));
    for (QString riga : righe) {
        // Values are not trimmed, so a CR left here would become part of them.
        if (riga.endsWith(QLatin1Char('\r')))
            riga.chop(1);
        const QString pulita = riga.trimmed();
        if (pulita.isEmpty() || pulita.startsWith(QLatin1Char(';')))
            continue;
        if (pulita.startsWith(QLatin1Char('[')) && pulita.endsWith(QLatin1Char(']'))) {
            FSezioni.push_back({pulita.mid(1, pulita.size() - 2).trimmed(), {}});
            // Adding a section may move the vector's elements, so the pointer is taken anew after
            // each push_back.
            corrente = &FSezioni.back();
            continue;
        }
        // Entries ahead of the first section header belong to no section and are dropped.
        if (!corrente)
            continue;
        // Splits at the first "=" of the untrimmed line: "Path = a=b" gives the key "Path" and the
        // value " a=b", blank included.
        const qsizetype uguale = riga.indexOf(QLatin1Char('='));
        // A line without "=" becomes a key with an empty value, and is written back as "key=".
        if (uguale < 0)
            corrente->Voci.push_back({pulita, QString()});
        else
            corrente->Voci.push_back({riga.left(uguale).trimmed(), riga.mid(uguale + 1)});
    }
}

QString TIniFile::Testo() const {
    QString r;
    for (const TSezione& s : FSezioni) {
        r += QLatin1Char('[') + s.Nome + QLatin1String("]\r\n");
        for (const TVoce& v : s.Voci)
            r += v.Chiave + QLatin1Char('=') + v.Valore + QLatin1String("\r\n");
        r += QLatin1String("\r\n");
    }
    return r;
}

bool TIniFile::SalvaSuFile(const QString& NomeFile) const {
    QSaveFile f(NomeFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString Contenuto = Testo();
    const QByteArray dati = FCodifica == TCodifica::Windows1252 ? CodificaCp1252(Contenuto)
                            : FCodifica == TCodifica::Utf8      ? Contenuto.toUtf8()
                                                                : MarcaUtf8 + Contenuto.toUtf8();
    // Leaving before commit() discards the temporary file, and the target stays as it was.
    if (f.write(dati) != dati.size())
        return false;
    return f.commit();
}

const TIniFile::TSezione* TIniFile::Trova(const QString& Sezione) const {
    for (const TSezione& s : FSezioni)
        if (Uguali(s.Nome, Sezione))
            return &s;
    return nullptr;
}

// The reference holds only until sections are added or erased. A new section goes to the end,
// spelled as the caller gave it.
TIniFile::TSezione& TIniFile::TrovaOCrea(const QString& Sezione) {
    for (TSezione& s : FSezioni)
        if (Uguali(s.Nome, Sezione))
            return s;
    FSezioni.push_back({Sezione, {}});
    return FSezioni.back();
}

// The whole text must be a decimal number that fits an int: " 42 " gives 42, while "42x", "3.5"
// and "99999999999" give the default.
int IniValoreIntero(const QString& Valore, int Default) {
    bool ok = false;
    const int v = Valore.trimmed().toInt(&ok);
    return ok ? v : Default;
}

bool IniValoreBool(const QString& Valore, bool Default) {
    const QString v = Valore.trimmed();
    if (v.isEmpty())
        return Default;
    if (Uguali(v, QStringLiteral("true")))
        return true;
    if (Uguali(v, QStringLiteral("false")))
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    // Any whole number other than 0 counts as true, so "2" and "-1" do too.
    return ok ? n != 0 : Default;
}

const TIniFile::TVoce* TIniFile::TSezione::Trova(const QString& Chiave) const {
    for (const TVoce& v : Voci)
        if (Uguali(v.Chiave, Chiave))
            return &v;
    return nullptr;
}

// The default stands in for a missing key only; a key present with an empty value gives the empty
// text.
QString TIniFile::TSezione::ReadString(const QString& Chiave, const QString& Default) const {
    const TVoce* v = Trova(Chiave);
    return v ? v->Valore : Default;
}

int TIniFile::TSezione::ReadInteger(const QString& Chiave, int Default) const {
    const TVoce* v = Trova(Chiave);
    return v ? IniValoreIntero(v->Valore, Default) : Default;
}

bool TIniFile::TSezione::ReadBool(const QString& Chiave, bool Default) const {
    const TVoce* v = Trova(Chiave);
    return v ? IniValoreBool(v->Valore, Default) : Default;
}

// A key found only in a second section of the same name is not seen, and gives the default.
QString TIniFile::ReadString(const QString& Sezione, const QString& Chiave, const QString& Default) const {
    const TSezione* s = Trova(Sezione);
    return s ? s->ReadString(Chiave, Default) : Default;
}

int TIniFile::ReadInteger(const QString& Sezione, const QString& Chiave, int Default) const {
    const TSezione* s = Trova(Sezione);
    return s ? s->ReadInteger(Chiave, Default) : Default;
}

bool TIniFile::ReadBool(const QString& Sezione, const QString& Chiave, bool Default) const {
    const TSezione* s = Trova(Sezione);
    return s ? s->ReadBool(Chiave, Default) : Default;
}

// An existing key keeps its place and spelling and only its value changes; a new one goes to the
// end of the section.
void TIniFile::WriteString(const QString& Sezione, const QString& Chiave, const QString& Valore) {
    TSezione& s = TrovaOCrea(Sezione);
    for (TVoce& v : s.Voci)
        if (Uguali(v.Chiave, Chiave)) {
            v.Valore = Valore;
            return;
        }
    s.Voci.push_back({Chiave, Valore});
}

void TIniFile::WriteInteger(const QString& Sezione, const QString& Chiave, int Valore) {
    WriteString(Sezione, Chiave, QString::number(Valore));
}

void TIniFile::WriteBool(const QString& Sezione, const QString& Chiave, bool Valore) {
    WriteString(Sezione, Chiave, Valore ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& Sezione) const { return Trova(Sezione) != nullptr; }

bool TIniFile::ValueExists(const QString& Sezione, const QString& Chiave) const {
    const TSezione* s = Trova(Sezione);
    return s && s->Trova(Chiave);
}

QStringList TIniFile::ReadSections() const {
    QStringList r;
    for (const TSezione& s : FSezioni)
        r << s.Nome;
    return r;
}

QStringList TIniFile::ReadSection(const QString& Sezione) const {
    QStringList r;
    if (const TSezione* s = Trova(Sezione))
        for (const TVoce& v : s->Voci)
            r << v.Chiave;
    return r;
}

QStringList TIniFile::ReadSectionValues(const QString& Sezione) const {
    QStringList r;
    if (const TSezione* s = Trova(Sezione))
        for (const TVoce& v : s->Voci)
            r << v.Chiave + QLatin1Char('=') + v.Valore;
    return r;
}

// Removes every section of that name; otherwise a later duplicate would take the place of the
// erased one in lookups.
void TIniFile::EraseSection(const QString& Sezione) {
    std::erase_if(FSezioni, [&](const TSezione& s) { return Uguali(s.Nome, Sezione); });
}

void TIniFile::DeleteKey(const QString& Sezione, const QString& Chiave) {
    for (TSezione& s : FSezioni)
        if (Uguali(s.Nome, Sezione)) {
            // All duplicates of the key go, so no later one comes to light on the next read.
            // Further sections of the same name are left alone.
            std::erase_if(s.Voci, [&](const TVoce& v) { return Uguali(v.Chiave, Chiave); });
            return;
        }
}
