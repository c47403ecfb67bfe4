/*
 * Builds a dBASE table in memory: a zero-filled header gets its counts, sizes and field
 * descriptors at fixed offsets, then the records follow as padded text. The two little-endian
 * writers overwrite bytes in place, so the buffer must already reach that far.
 */
#include "tests/support/DbfTest.h"

void Le16(QByteArray& b, int o, quint16 v) {
    b[o] = char(v & 0xFF);
    b[o + 1] = char(v >> 8);
}

void Le32(QByteArray& b, int o, quint32 v) {
    Le16(b, o, quint16(v & 0xFFFF));
    Le16(b, o + 2, quint16(v >> 16));
}

QByteArray CreaDbf(quint8 Versione, quint8 Lingua, const QList<TCampoTest>& Campi,
                   const QList<std::pair<bool, QList<QByteArray>>>& Record) {
    // Fields of 10 and 5 bytes give a header of 32 + 64 + 1 = 97 and a record of 16, whose extra
    // byte is the deletion mark.
    const int LunghezzaHeader = 32 + 32 * int(Campi.size()) + 1;
    int LunghezzaRecord = 1;
    for (const TCampoTest& c : Campi)
        LunghezzaRecord += c.Lunghezza;
    QByteArray b(LunghezzaHeader, '\0');
    b[0] = char(Versione);
    b[1] = char(124), b[2] = char(5), b[3] = char(31); // 31/05/2024
    Le32(b, 4, quint32(Record.size()));
    Le16(b, 8, quint16(LunghezzaHeader));
    Le16(b, 10, quint16(LunghezzaRecord));
    b[29] = char(Lingua);
    for (int i = 0; i < Campi.size(); ++i) {
        const int o = 32 + 32 * i;
        const QByteArray Nome(Campi[i].Nome);
        for (int k = 0; k < Nome.size(); ++k)
            b[o + k] = Nome[k];
        b[o + 11] = Campi[i].Tipo;
        b[o + 16] = char(Campi[i].Lunghezza);
        b[o + 17] = char(Campi[i].Decimali);
    }
    b[LunghezzaHeader - 1] = 0x0D;
    for (const auto& [Cancellato, Valori] : Record) {
        b.append(Cancellato ? '*' : ' ');
        for (int i = 0; i < Campi.size(); ++i) {
            QByteArray v = Valori[i];
            // Numbers are padded on the left, so "12" in width 5 becomes three spaces and "12";
            // the next step cuts overlong values.
            if (Campi[i].Tipo == 'N' || (Campi[i].Tipo == 'M' && Campi[i].Lunghezza == 10))
                v = v.rightJustified(Campi[i].Lunghezza, ' ');
            b.append(v.leftJustified(Campi[i].Lunghezza, ' ', true));
        }
    }
    b.append('\x1A');
    return b;
}
