/*
 * Assembles and reads back one fixed-length record in memory. The numeric and flag writes shape
 * their text and pass it to ScrivoBufferA, which cuts it to the field, turns it into bytes through
 * CodificaTelematico and stores them with ScriviByte, the one place that guards the record's
 * limits. The reads take the same positions back as Latin-1 text. A writer that reuses the buffer
 * must call PulisciBuffer between records, since short or empty texts leave older bytes in place.
 */
#include "telematic/LibTelemBuffer.h"

#include "framework/LibUtilsMessaggi.h"

#include <algorithm>
#include <cstdint>

std::optional<char> ByteTelematico(QChar c) {
    switch (c.unicode()) {
    case 0x2018: // ‘ ’
    case 0x2019:
        return '\'';
    case 0x201C: // “ ”
    case 0x201D:
        return '"';
    case 0x2013: // – —
    case 0x2014:
        return '-';
    default:
        break;
    }
    // A control character would break the record (a CR or LF ends a line of the file).
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c.unicode() > 0xFF)
        return std::nullopt;
    // Up to U+00FF the code point is the byte itself: "à" (U+00E0) becomes E0. The euro sign
    // (U+20AC) lies beyond and is refused above.
    return char(c.unicode());
}

QByteArray CodificaTelematico(const QString& Testo, QStringList* Sostituiti) {
    QByteArray Byte;
    Byte.reserve(Testo.size());
    for (qsizetype i = 0; i < Testo.size(); ++i) {
        const QChar c = Testo[i];
        if (const std::optional<char> b = ByteTelematico(c)) {
            Byte += *b;
            continue;
        }
        // The character as the user typed it: both halves of one beyond the first 65536.
        const bool Coppia = c.isHighSurrogate() && i + 1 < Testo.size() && Testo[i + 1].isLowSurrogate();
        const char32_t Codice = Coppia ? QChar::surrogateToUcs4(c, Testo[i + 1]) : c.unicode();
        const QString Nome = u'"' + Testo.mid(i, Coppia ? 2 : 1) + QStringLiteral("\" (U+") +
                             QString::number(quint32(Codice), 16).toUpper().rightJustified(4, u'0') + u')';
        if (!Sostituiti)
            throw EValoreTelematico(QStringLiteral("carattere non ammesso nel file telematico: ") + Nome);
        *Sostituiti << Nome;
        // One "?" stands for the whole character, so a pair takes one byte: "a😀b" is four QChars
        // but gives three bytes.
        Byte += '?';
        if (Coppia)
            ++i;
    }
    return Byte;
}

QString TestoTagliato(const QString& Testo, qsizetype Da, qsizetype Quanti) {
    const qsizetype Fine = Da + Quanti;
    // With "ab😀" and Quanti 3 the cut would fall between the two halves, so four QChars are
    // returned. The result may thus be one longer than Quanti, and callers must still limit what
    // they write.
    const bool Parte =
        Fine > 0 && Fine < Testo.size() && Testo[Fine - 1].isHighSurrogate() && Testo[Fine].isLowSurrogate();
    return Testo.mid(Da, Parte ? Quanti + 1 : Quanti);
}

int ValoreCifreIniziali(const QString& Testo, bool& Intero) {
    qsizetype i = 0;
    const bool Negativo = Testo.startsWith(u'-');
    if (Negativo || Testo.startsWith(u'+'))
        i = 1;
    qint64 Valore = 0;
    const qsizetype Inizio = i;
    // The cap is applied at each digit, so the product never overflows 64 bits however long the
    // text. "12a" gives 12 with Intero false; a sign alone gives 0 with Intero false. Digits of
    // other scripts end the number.
    for (; i < Testo.size() && Testo[i].isDigit() && Testo[i].unicode() < 0x80; ++i)
        Valore = std::min<qint64>(Valore * 10 + (Testo[i].unicode() - '0'), INT32_MAX);
    Intero = i == Testo.size() && i > Inizio;
    return int(Negativo ? -Valore : Valore);
}

void TTelemBuffer::PulisciBuffer() {
    // The list set by SostituisciNonAmmessi is left alone: it outlives the clearing.
    FDati.fill(' ');
    FDati[LunghezzaRecord - 3] = 'A';
    FDati[LunghezzaRecord - 2] = '\r';
    FDati[LunghezzaRecord - 1] = '\n';
}

void TTelemBuffer::ScriviByte(int Start, int Lung, const QByteArray& Byte) {
    const int Quanti = std::min<int>(Lung, int(Byte.size()));
    for (int i = 0; i < Quanti; ++i) {
        // Tested byte by byte, so a field that crosses the limit is written in part: 16 bytes from
        // 1890 fill 1890 to 1897 and the other eight are dropped.
        const int Posizione = Start + i;
        // The closing bytes belong to every record: nothing writes over them.
        if (Posizione >= 1 && Posizione <= LunghezzaRecord - 3)
            FDati[size_t(Posizione - 1)] = Byte[i];
    }
}

void TTelemBuffer::ScrivoBufferA(int Start, int Lung, const QString& Dettaglio) {
    if (Dettaglio.isEmpty())
        return;
    // Cutting comes before encoding, so a character without a byte that lies beyond the field does
    // not make the write fail.
    ScriviByte(Start, Lung, CodificaTelematico(TestoTagliato(Dettaglio, 0, Lung), FSostituiti));
}

namespace {

QString Allineato(int Lung, const QString& Dettaglio, QChar Riempimento) {
    if (Lung >= 256)
        throw EFornituraTelematica(QStringLiteral("Errore nella scrivo Buffer Numero lunghezza > 255 caratteri"));
    // The value is never empty and is filled to Lung, so the whole field is overwritten, unlike
    // with a short text. With zeros and Lung 5, "42" becomes "00042" and "123456" becomes "12345".
    const QString Valore = Dettaglio.isEmpty() ? QStringLiteral("0") : Dettaglio;
    return Valore.size() >= Lung ? Valore.left(Lung) : Valore.rightJustified(Lung, Riempimento);
}

} // namespace

void TTelemBuffer::ScrivoBufferN(int Start, int Lung, const QString& Dettaglio) {
    ScrivoBufferA(Start, Lung, Allineato(Lung, Dettaglio, u'0'));
}

void TTelemBuffer::ScrivoBufferNN(int Start, int Lung, const QString& Dettaglio) {
    ScrivoBufferA(Start, Lung, Allineato(Lung, Dettaglio, u' '));
}

void TTelemBuffer::ScrivoBufferC(int Start, const QString& Dettaglio) {
    // Only emptiness counts: the text "0" also writes "1".
    ScrivoBufferA(Start, 1, Dettaglio.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
}

QString TTelemBuffer::LeggoAlfa(int Da, int A) const {
    // A is a length, not an end position. Both ends are held within the record: 10 positions from
    // 1895 give the six up to 1900, closing bytes included.
    const int Inizio = std::clamp(Da, 1, LunghezzaRecord + 1);
    const int Fine = std::clamp(Da + A, 1, LunghezzaRecord + 1);
    return QString::fromLatin1(FDati.data() + Inizio - 1, Fine - Inizio);
}

int TTelemBuffer::LeggoNum(int Da, int A) const {
    // Trimming removes the blanks ScrivoBufferNN puts on the left, which would otherwise stop the
    // digits from being read.
    const QString Testo = LeggoAlfa(Da, A).trimmed();
    if (Testo.isEmpty())
        return 0;
    bool Intero = false;
    const int Valore = ValoreCifreIniziali(Testo, Intero);
    // Reading goes on after the message: "12,5" is reported and returns 12.
    if (!Intero)
        ViewMessaggio({QStringLiteral("Errore di decodifica telematico!!: (") + Testo + u')'}, {}, mtError);
    return Valore;
}
