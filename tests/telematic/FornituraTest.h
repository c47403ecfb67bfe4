#pragma once

// Supply files written by hand for the merge tests: records of a type, a tax code, a module and a
// mark that tells them apart, and a supply read back as one line per record.

#include "framework/LibGlobals.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/RecordTelematicoTest.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

namespace fornitura_test {

// A record: Tipo at 1, the tax code at 2-17 as given (padding, case), the module at 18-25, the
// mark at 90.
inline QByteArray Record(char Tipo, const QByteArray& Codice = {}, int Modulo = 1, const QByteArray& Segno = {}) {
    if (Tipo == 'A')
        return RecordTelematico({{1, 1, "A"}, {16, 5, "RPF25"}, {90, 16, Segno}});
    if (Tipo == 'Z')
        return RecordTelematico({{1, 1, "Z"}, {90, 16, Segno}});
    return RecordTelematico({{1, 1, QByteArray(1, Tipo)},
                             {2, 16, Codice},
                             {18, 8, QByteArray::number(Modulo).rightJustified(8, ' ')},
                             {26, 3, "999"},
                             {90, 16, Segno}});
}

// Record Z as a supply closes with it: the mark at 90 and the counts of records B, C, P, Q and R
// at 16, 25, 34, 43 and 52.
inline QByteArray RecordZ(const QByteArray& Segno, int B, int C, int P = 0, int Q = 0, int R = 0) {
    QList<TCampoRecord> Campi{{1, 1, "Z"}, {2, 14, QByteArray(14, '0')}, {90, 16, Segno}};
    int Posizione = 16;
    for (const int n : {B, C, P, Q, R}) {
        Campi << TCampoRecord{Posizione, 9, QByteArray::number(n).rightJustified(9, '0')};
        Posizione += 9;
    }
    return RecordTelematico(Campi);
}

// One line per record: "A <mark>", "<type> <code trimmed> <module 18-25> <26-28> <mark>" (no mark for
// record B), and for
// record Z its five counters "Z B<n> C<n> P<n> Q<n> R<n>".
inline QStringList Sommario(const QByteArray& File) {
    QStringList s;
    for (qsizetype p = 0; p + 1900 <= File.size(); p += 1900) {
        const QByteArray r = File.mid(p, 1900);
        if (r[0] == 'Z') {
            s << QStringLiteral("Z B%1 C%2 P%3 Q%4 R%5")
                     .arg(r.mid(15, 9).toInt())
                     .arg(r.mid(24, 9).toInt())
                     .arg(r.mid(33, 9).toInt())
                     .arg(r.mid(42, 9).toInt())
                     .arg(r.mid(51, 9).toInt());
            continue;
        }
        if (r[0] == 'A') {
            s << QString::fromLatin1("A " + r.mid(89, 16).trimmed()).trimmed();
            continue;
        }
        // Record B's own fields follow at 90: not a mark.
        const QByteArray Segno = r[0] == 'B' ? QByteArray() : r.mid(89, 16).trimmed();
        s << QString::fromLatin1(r.left(1) + ' ' + r.mid(1, 16).trimmed() + ' ' +
                                 QByteArray::number(r.mid(17, 8).trimmed().toInt()) + ' ' + r.mid(25, 3) + ' ' + Segno)
                 .trimmed();
    }
    return s;
}

// Supply files in a folder of the test's own, with the program's folders inside it (temporary,
// ISA, checked files) and the configuration as it was afterwards.
class TFileFornituraTest : public testing::Test {
protected:
    void SetUp() override {
        TPrgConfDirs& d = PrgConf.Dirs;
        d.Temp = Cartella.Percorso(QStringLiteral("temp")) + u'/';
        d.ISA = Cartella.Percorso(QStringLiteral("isa")) + u'/';
        d.Telematici = Cartella.Percorso() + u'/';
        for (const QString& c : {d.Temp, d.ISA})
            QDir().mkpath(c);
        RisponditoreTest().Azzera();
    }
    // The services a case registered would answer the next case, which counts on their absence.
    void TearDown() override {
        RipristinaServiziTelematico();
        PrgConf = Salvato;
    }

    // The file of that name in the test's folder, written with the bytes.
    QString File(const QString& Nome, const QByteArray& Dati) {
        const QString f = Cartella.Percorso(Nome);
        ScriviFileTest(f, Dati);
        return f;
    }

    const TPrgConf Salvato = PrgConf;
    TCartellaTest Cartella;
};

} // namespace fornitura_test
