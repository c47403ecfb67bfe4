/*
 * Builds fixed-length records from positioned fields and compares records and whole files byte for
 * byte. Positions count from 1 and become offsets by subtracting 1. Writing and checking share
 * Riempito, so a short text is padded alike on both sides.
 */
#include "tests/support/RecordTelematicoTest.h"

#include "framework/LibGlobals.h"

#include <QDir>
#include <QFile>

namespace {

// Bytes of one supply record, closing bytes included; the functions that cut a file into records
// divide by it.
constexpr int Lunghezza = 1900;

QByteArray Riempito(const TCampoRecord& c) {
    // The last argument also cuts: at length 3, "AB" becomes "AB " and "ABCD" becomes "ABC". With
    // exactly the field's length, a replacement never shifts the bytes after it.
    return c.Testo.leftJustified(c.Lunghezza, ' ', true);
}

} // namespace

QByteArray RecordTelematico(const QList<TCampoRecord>& Campi) {
    QByteArray r(Lunghezza, ' ');
    // The closing bytes take positions 1898 to 1900. They are set before the fields, so a field
    // reaching that far overwrites them.
    r[Lunghezza - 3] = 'A';
    r[Lunghezza - 2] = '\r';
    r[Lunghezza - 1] = '\n';
    for (const TCampoRecord& c : Campi)
        r.replace(c.Posizione - 1, c.Lunghezza, Riempito(c));
    return r;
}

// The parameter Lunghezza hides the constant of the same name, so a receipt can have another size.
QByteArray RecordRicevuta(const QList<TCampoRecord>& Campi, int Lunghezza) {
    QByteArray r(Lunghezza, ' ');
    for (const TCampoRecord& c : Campi)
        r.replace(c.Posizione - 1, c.Lunghezza, Riempito(c));
    return r;
}

testing::AssertionResult CampiRecord(const QByteArray& Record, const QList<TCampoRecord>& Campi) {
    if (Record.size() != Lunghezza)
        return testing::AssertionFailure() << "record of " << Record.size() << " bytes";
    for (const TCampoRecord& c : Campi) {
        const QByteArray Letto = Record.mid(c.Posizione - 1, c.Lunghezza);
        if (Letto != Riempito(c))
            return testing::AssertionFailure() << "at " << c.Posizione << "/" << c.Lunghezza << ": \""
                                               << Letto.toStdString() << "\" instead of \""
                                               << Riempito(c).toStdString() << "\"";
    }
    return testing::AssertionSuccess();
}

QByteArray RecordDelFile(const QByteArray& File, int Numero) {
    // Record 2 starts at offset 1900; a number past the end gives an empty array.
    return File.mid(qsizetype(Numero - 1) * Lunghezza, Lunghezza);
}

testing::AssertionResult FileTelematicoUguale(const QByteArray& Atteso, const QByteArray& Scritto) {
    if (Scritto.size() % Lunghezza != 0)
        return testing::AssertionFailure() << "a file of " << Scritto.size() << " bytes is no supply";
    const qsizetype Comune = std::min(Atteso.size(), Scritto.size());
    for (qsizetype i = 0; i < Comune; ++i)
        if (Atteso[i] != Scritto[i]) {
            // An offset of 1905 is reported as record 2, position 6. The type shown is the first
            // byte of the written record.
            const qsizetype Record = i / Lunghezza;
            return testing::AssertionFailure()
                   << "record " << Record + 1 << " (type " << Scritto[Record * Lunghezza] << "), position "
                   << i % Lunghezza + 1 << ": \"" << Scritto.mid(i, 24).toStdString() << "\" instead of \""
                   << Atteso.mid(i, 24).toStdString() << "\"";
        }
    // Reached only when the shorter file equals the start of the longer one.
    if (Atteso.size() != Scritto.size())
        return testing::AssertionFailure() << Scritto.size() / Lunghezza << " records instead of "
                                           << Atteso.size() / Lunghezza;
    return testing::AssertionSuccess();
}

void ImpostaPartitaIvaProduttore(const QString& PartitaIva) {
    PrgConf.Copyright.PartitaIva = PartitaIva;
}
