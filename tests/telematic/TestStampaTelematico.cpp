// The raw listing of a supply file: its lines for positional and detail records, the files it
// refuses, and the command that asks the file and makes the PDF afresh each time.

#include "framework/LibGlobals.h"
#include "telematic/LibStampaTelematico.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/PdfTest.h"
#include "tests/support/TestSupport.h"
#include "tests/telematic/FornituraTest.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace test_stampa_telematico {

using namespace fornitura_test;

class TestStampaTelematico : public TFileFornituraTest {
protected:
    void SetUp() override {
        TFileFornituraTest::SetUp();
        PrgConf.Dirs.Documenti = Cartella.Percorso(QStringLiteral("documenti")) + u'/';
        QDir().mkpath(PrgConf.Dirs.Documenti);
        PrgConf.AppInfo.UserName = QStringLiteral("rossi");
    }
    QString Listato() const { return PrgConf.Dirs.Temp + QStringLiteral("tel2pdf"); }
    QString Pdf() const { return PrgConf.Dirs.Documenti + QStringLiteral("Telematico-rossi.pdf"); }
    // The command on a file the chooser gives.
    bool Stampa(const QString& NomeFile) {
        RisponditoreTest().AccodaFile(NomeFile);
        return StampaFileTelematico();
    }
    static QList<QByteArray> Righe(const QByteArray& Testo) {
        QList<QByteArray> r = Testo.split('\n');
        if (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
        return r;
    }
};

// A, one detail record and Z: 2 + 3 x 21 lines; positional records by 100 positions under the
// ruler, the detail record by its header and four items a line; CR and LF of every record blank.
TEST_F(TestStampaTelematico, ListatoDiTreRecord) {
    const QByteArray Dettaglio = RecordTelematico({{1, 1, "C"},
                                                   {2, 16, "RSSMRA45C12F205C"},
                                                   {90, 24, "RP001001           12345"},
                                                   {1866, 8, "RP075001"}});
    const QString File = this->File(QStringLiteral("fornitura.tel"), Record('A') + Dettaglio + Record('Z'));
    TAperture Aperture;
    ASSERT_TRUE(Stampa(File));
    const QList<QByteArray> r = Righe(LeggiFileTest(Listato()));
    ASSERT_EQ(r.size(), 65);
    for (const QByteArray& l : r) {
        EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
        EXPECT_FALSE(l.chopped(1).contains('\r')) << l.toStdString();
        EXPECT_LE(l.size() - 1, 110);
    }
    EXPECT_EQ(r[0].chopped(1), "Stampa del file: " + QFileInfo(File).absoluteFilePath().toUtf8());
    EXPECT_EQ(r[1].chopped(1), "Numero record rilevati: 3");
    EXPECT_EQ(r[2].chopped(1), "Record di tipo = A");
    EXPECT_EQ(r[3].chopped(1), "*****|----+----1----+----2----+----3----+----4----+----5"
                               "----+----6----+----7----+----8----+----9----+----0");
    for (int i = 0; i < 19; ++i)
        EXPECT_TRUE(
            r[4 + i].startsWith(QByteArray(QByteArray::number(1 + 100 * i).rightJustified(5, ' ') + '|')))
            << i;
    EXPECT_EQ(r[4].mid(6, 6), "A     ");
    EXPECT_EQ(r[4].mid(21, 5), "RPF25");
    // Positions 1801-1900: "A" at 1898, then the carriage return and the line feed as blanks.
    EXPECT_EQ(r[22].chopped(1).right(3), "A  ");
    EXPECT_EQ(r[22].size() - 1, 106);

    EXPECT_EQ(r[23].chopped(1), "Record di tipo = C");
    EXPECT_EQ(r[24].chopped(1), "     |" + Dettaglio.left(89));
    EXPECT_EQ(r[25].chopped(1), "     |" + Dettaglio.mid(89, 96));
    EXPECT_TRUE(r[25].startsWith("     |RP001001           12345"));
    EXPECT_EQ(r[43].chopped(1), "     |" + Dettaglio.mid(1817, 80) + "A  ");
    EXPECT_EQ(r[43].mid(6 + 1866 - 1818, 8), "RP075001");
    EXPECT_EQ(r[44].chopped(1), "Record di tipo = Z");

    EXPECT_TRUE(QFileInfo(Pdf()).isFile());
    EXPECT_EQ(Aperture.Percorsi, QStringList{Pdf()});
    ASSERT_EQ(RisponditoreTest().RichiesteFile().size(), 1u);
    EXPECT_EQ(RisponditoreTest().RichiesteFile()[0].Titolo, QStringLiteral("Apri file telematico..."));
    EXPECT_EQ(RisponditoreTest().RichiesteFile()[0].Cartella, PrgConf.Dirs.Telematici);
}

// A missing file, a size that is not a multiple of 1900, a cancelled choice and a listing that
// cannot be written give no PDF; an empty file lists no record.
TEST_F(TestStampaTelematico, FileRifiutati) {
    const struct {
        const char* Nome;
        QByteArray Dati;
        bool Esiste;
        const char* Messaggio;
    } Casi[] = {
        {"mancante.tel", {}, false, "File da elaborare non trovato"},
        {"lungo.tel", Record('A') + ' ', true, "Lunghezza Record non Conforme nel file!!"},
        {"corto.tel", Record('A').left(100), true, "Lunghezza Record non Conforme nel file!!"},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        const QString f = Cartella.Percorso(QString::fromLatin1(c.Nome));
        if (c.Esiste)
            ScriviFileTest(f, c.Dati);
        TAperture Aperture;
        EXPECT_FALSE(Stampa(f));
        EXPECT_EQ(TestiDialoghi().value(0).section(u'\n', 0, 0).trimmed(), QString::fromLatin1(c.Messaggio));
        EXPECT_FALSE(QFileInfo::exists(Listato()));
        EXPECT_FALSE(QFileInfo::exists(Pdf()));
        EXPECT_TRUE(Aperture.Percorsi.isEmpty());
    }
    RisponditoreTest().Azzera();
    EXPECT_TRUE(StampaFileTelematico());
    EXPECT_FALSE(QFileInfo::exists(Pdf()));

    // A listing that cannot be written is a failure, with its cause.
    PrgConf.Dirs.Temp = Cartella.Percorso(QStringLiteral("manca/"));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Stampa(File(QStringLiteral("buono.tel"), Record('A') + Record('Z'))));
    EXPECT_TRUE(TestiDialoghi().value(0).startsWith(QStringLiteral("Impossibile scrivere la stampa:")));
    EXPECT_FALSE(QFileInfo::exists(Pdf()));
    PrgConf.Dirs.Temp = Cartella.Percorso(QStringLiteral("temp")) + u'/';

    ASSERT_TRUE(TStampaTEL(File(QStringLiteral("vuoto.tel"), {}), Listato()).Scritta());
    EXPECT_EQ(Righe(LeggiFileTest(Listato())).value(1), "Numero record rilevati: 0\r");
}

// Two prints in one run: the second PDF holds its own file only.
TEST_F(TestStampaTelematico, OgniStampaRicominciaIlListato) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext non trovato";
    TAperture Aperture;
    ASSERT_TRUE(Stampa(File(QStringLiteral("primo.tel"), Record('A') + Record('Z'))));
    ASSERT_TRUE(Stampa(
        File(QStringLiteral("secondo.tel"), Record('A') + Record('B', "RSSMRA45C12F205C") + Record('Z'))));
    const QList<QByteArray> r = Righe(LeggiFileTest(Listato()));
    EXPECT_EQ(r.size(), 2 + 3 * 21);
    EXPECT_EQ(
        r.count("Stampa del file: " +
                QFileInfo(Cartella.Percorso(QStringLiteral("secondo.tel"))).absoluteFilePath().toUtf8() +
                '\r'),
        1);
    const QString Testo = TestoPdf(Pdf());
    EXPECT_TRUE(Testo.contains(QStringLiteral("secondo.tel")));
    EXPECT_FALSE(Testo.contains(QStringLiteral("primo.tel")));
    EXPECT_TRUE(Testo.contains(QStringLiteral("Numero record rilevati: 3")));
}

// Any record type outside the positional ones is listed as a detail record, whatever its bytes.
TEST(TestRigheStampaRecord, TipiDiRecord) {
    for (const char t : QByteArray("ABZSUTXV"))
        EXPECT_EQ(RigheStampaRecord(RecordTelematico({{1, 1, QByteArray(1, t)}})).value(1).left(6), "*****|")
            << t;
    for (const char t : QByteArray("CDQRa\x01"))
        EXPECT_EQ(RigheStampaRecord(RecordTelematico({{1, 1, QByteArray(1, t)}})).value(1).left(6), "     |")
            << int(t);
    QByteArray Crudo(1900, '\n');
    Crudo[0] = 'C';
    for (const QByteArray& l : RigheStampaRecord(Crudo))
        EXPECT_FALSE(l.contains('\n') || l.contains('\r'));
}

} // namespace test_stampa_telematico
