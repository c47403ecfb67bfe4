/*
 * Converts between Windows-1252 bytes and Qt strings one character at a time. Only bytes 0x80 to
 * 0x9F need the table; the others have the same number in Unicode.
 */
#include "platform/Cp1252.h"

#include <array>

namespace {

// Bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined (decoded as C1 controls).
constexpr std::array<char16_t, 32> Alti = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t CarattereDi(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F && Alti[b - 0x80] != 0)
        return Alti[b - 0x80];
    return b;
}

} // namespace

QString DecodificaCp1252(const QByteArray& Testo) {
    QString r(Testo.size(), Qt::Uninitialized);
    QChar* p = r.data();
    for (char c : Testo)
        *p++ = QChar(CarattereDi(static_cast<unsigned char>(c)));
    return r;
}

QByteArray CodificaCp1252(const QString& Testo) {
    QByteArray r;
    r.reserve(Testo.size());
    for (QChar c : Testo) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r.append(static_cast<char>(u));
            continue;
        }
        // Each half of a surrogate pair is looked up by itself, so an emoji gives two question
        // marks.
        char out = '?';
        for (int i = 0; i < 32; ++i) {
            // The euro sign, 0x20AC, sits at index 0 and gives 0x80. A 0 entry stands for its own
            // byte: U+0081 meets index 1 and gives 0x81, so both directions agree.
            if (Alti[i] == u || (Alti[i] == 0 && u == 0x80 + i)) {
                out = static_cast<char>(0x80 + i);
                break;
            }
        }
        r.append(out);
    }
    return r;
}
