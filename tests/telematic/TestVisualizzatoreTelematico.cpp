// The supply viewer: which page shows which record, the columns of each page, the files it
// refuses while keeping the one shown, a large supply opened without reading its records, and the
// command with its file chooser.

#include "framework/LibGlobals.h"
#include "shell/LibMenuComune.h"
#include "telematic/LibVisualizzatoreTelematico.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/TestSupport.h"
#include "tests/telematic/FornituraTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace test_visualizzatore_telematico {

using namespace fornitura_test;

const QByteArray Codice = "RSSMRA45C12F205C";

class TestVisualizzatoreTelematico : public TFileFornituraTest {
protected:
    static QString Cella(TDisplayTelematicoForm& f, TPaginaTelematico p, int Riga, int Colonna) {
        const TModelloPaginaTelematico* m = f.Modello(p);
        return m->data(m->index(Riga, Colonna)).toString();
    }
    static QString Titolo(TDisplayTelematicoForm& f, TPaginaTelematico p, int Colonna) {
        return f.Modello(p)->headerData(Colonna, Qt::Horizontal).toString();
    }
    bool Apri(TDisplayTelematicoForm& f, const QString& Nome, const QByteArray& Dati) {
        f.NomeComodo = File(Nome, Dati);
        return f.ElaboroFileTelematico();
    }
    static std::array<int, 3> Righe(TDisplayTelematicoForm& f) {
        return {f.Modello(ptRecordB)->rowCount(), f.Modello(ptDettaglio)->rowCount(),
                f.Modello(ptAltro)->rowCount()};
    }

    // Items of a detail record: item 1 and item 75.
    const QByteArray Dettaglio = RecordTelematico({{1, 1, "D"},
                                                   {2, 16, Codice},
                                                   {18, 8, "       1"},
                                                   {90, 24, "RP001001           12345"},
                                                   {1866, 24, "RP075001ULTIMO"}});
    const QByteArray B = RecordTelematico({{1, 1, "B"}, {2, 16, Codice}, {90, 1, "1"}, {91, 3, "XYZ"}});
};

// A and Z on "Altro" one position per column, B on "Record B" field by field, C and D on the
// detail page one item a row, with the record's header, the item's code and its value; the line
// under the grids counts the records.
TEST_F(TestVisualizzatoreTelematico, RecordSullePagine) {
    TDisplayTelematicoForm f;
    ASSERT_TRUE(Apri(f, QStringLiteral("f.tel"),
                     Record('A') + B + Record('C', Codice, 1, "segno") + Dettaglio + Record('Z')));
    EXPECT_EQ(f.LabelInfo->text(), QStringLiteral("la fornitura è composta da: 5 record"));
    EXPECT_EQ(Righe(f), (std::array<int, 3>{1, 3, 2}));
    EXPECT_EQ(f.JvPageControl1->tabText(0), QStringLiteral("Record B"));
    EXPECT_EQ(f.JvPageControl1->tabText(1), QStringLiteral("Record C-D-E-F-G-H-I-M"));
    EXPECT_EQ(f.JvPageControl1->tabText(2), QStringLiteral("Altro"));

    EXPECT_EQ(f.Modello(ptAltro)->columnCount(), 1900);
    EXPECT_EQ(Titolo(f, ptAltro, 0), QStringLiteral("1"));
    EXPECT_EQ(Titolo(f, ptAltro, 1899), QStringLiteral("1900"));
    EXPECT_EQ(Cella(f, ptAltro, 0, 0), QStringLiteral("A"));
    EXPECT_EQ(Cella(f, ptAltro, 0, 15) + Cella(f, ptAltro, 0, 19), QStringLiteral("R5"));
    EXPECT_EQ(Cella(f, ptAltro, 1, 0), QStringLiteral("Z"));
    EXPECT_EQ(Cella(f, ptAltro, 1, 1898), QStringLiteral("\r"));

    EXPECT_EQ(f.Modello(ptRecordB)->columnCount(), 1818);
    const QStringList TitoliB{"[]",
                              "Dichiarante",
                              "Progressivo",
                              "Spazio utente 26-28",
                              "Non utilizzato 29-53",
                              "Spazio utente 54-73",
                              "Identificativo produttore",
                              "Casella di conferma",
                              "91"};
    for (int c = 0; c < TitoliB.size(); ++c)
        EXPECT_EQ(Titolo(f, ptRecordB, c), TitoliB[c]) << c;
    EXPECT_EQ(Titolo(f, ptRecordB, 1817), QStringLiteral("1900"));
    EXPECT_EQ(Cella(f, ptRecordB, 0, 1), QString::fromLatin1(Codice));
    EXPECT_EQ(Cella(f, ptRecordB, 0, 7), QStringLiteral("1"));
    EXPECT_EQ(Cella(f, ptRecordB, 0, 8) + Cella(f, ptRecordB, 0, 10), QStringLiteral("XZ"));
    EXPECT_EQ(Cella(f, ptRecordB, 0, 1815), QStringLiteral("A"));

    EXPECT_EQ(f.Modello(ptDettaglio)->columnCount(), 9);
    EXPECT_EQ(Titolo(f, ptDettaglio, 6), QStringLiteral("Identificativo produttore"));
    EXPECT_EQ(Titolo(f, ptDettaglio, 7), QStringLiteral("Codice"));
    EXPECT_EQ(Titolo(f, ptDettaglio, 8), QStringLiteral("Valore"));
    // The D record keeps its place after C, in file order, its items 1 and 75 a row each with the
    // record's header; the empty items between them show no row.
    const auto voce = [&](int Riga) -> QString {
        return Cella(f, ptDettaglio, Riga, 0) + u'|' + Cella(f, ptDettaglio, Riga, 1) + u'|' +
               Cella(f, ptDettaglio, Riga, 2) + u'|' + Cella(f, ptDettaglio, Riga, 7) + u'|' +
               Cella(f, ptDettaglio, Riga, 8);
    };
    EXPECT_EQ(voce(0), QStringLiteral("C|RSSMRA45C12F205C|       1|segno   |                "));
    EXPECT_EQ(voce(1), QStringLiteral("D|RSSMRA45C12F205C|       1|RP001001|           12345"));
    EXPECT_EQ(voce(2), QStringLiteral("D|RSSMRA45C12F205C|       1|RP075001|ULTIMO          "));
    // Every code and value is read whole and in sight as the page opens, after the type and the
    // tax code; every column of record B has a title of its own.
    f.show();
    f.JvPageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(ColonneTagliate(*f.Record_C), QStringList());
    const QHeaderView* h = f.Record_C->horizontalHeader();
    for (int c : {7, 8}) {
        EXPECT_GE(h->sectionViewportPosition(c), h->sectionViewportPosition(1) + h->sectionSize(1)) << c;
        EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), f.Record_C->viewport()->width()) << c;
    }
    EXPECT_EQ(TitoliDoppiOVuoti(*f.Record_C), QStringList());
    f.JvPageControl1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(TitoliDoppiOVuoti(*f.RecordTipoB), QStringList());
}

// An empty file shows no record; a file of 1901 bytes, or one that cannot be opened, is refused
// and the grids keep the file shown before.
TEST_F(TestVisualizzatoreTelematico, FileRifiutati) {
    TDisplayTelematicoForm f;
    ASSERT_TRUE(Apri(f, QStringLiteral("vuoto.tel"), {}));
    EXPECT_EQ(f.LabelInfo->text(), QStringLiteral("la fornitura è composta da: 0 record"));
    EXPECT_EQ(Righe(f), (std::array<int, 3>{0, 0, 0}));

    ASSERT_TRUE(Apri(f, QStringLiteral("buono.tel"), Record('A') + B + Record('Z')));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Apri(f, QStringLiteral("lungo.tel"), Record('A') + B + Record('Z') + 'x'));
    EXPECT_EQ(TestiDialoghi(),
              QStringList{QStringLiteral("Lunghezza record non conforme alle specifiche Ministeriali")});
    f.NomeComodo = Cartella.Percorso(QStringLiteral("mancante.tel"));
    EXPECT_FALSE(f.ElaboroFileTelematico());
    EXPECT_TRUE(TestiDialoghi().value(1).startsWith(QStringLiteral("File telematico non leggibile:")));
    EXPECT_EQ(Righe(f), (std::array<int, 3>{1, 0, 2}));
    EXPECT_EQ(Cella(f, ptRecordB, 0, 1), QString::fromLatin1(Codice));
    EXPECT_EQ(f.LabelInfo->text(), QStringLiteral("la fornitura è composta da: 3 record"));
}

// 20,000 records: the index counts them all, but a record is read only when its row is shown. A
// record changed on disk after the file was opened shows its new bytes.
TEST_F(TestVisualizzatoreTelematico, FornituraGrandeLettaSuRichiesta) {
    QByteArray Dati;
    Dati.reserve(20000 * 1900);
    Dati += Record('A');
    for (int i = 1; i < 19999; ++i)
        Dati += Record('C', Codice, i);
    Dati += Record('Z');
    TDisplayTelematicoForm f;
    ASSERT_TRUE(Apri(f, QStringLiteral("grande.tel"), Dati));
    EXPECT_EQ(f.LabelInfo->text(), QStringLiteral("la fornitura è composta da: 20000 record"));
    // A record without items still has its row.
    EXPECT_EQ(Righe(f), (std::array<int, 3>{0, 19998, 2}));
    EXPECT_EQ(Cella(f, ptDettaglio, 0, 7), QString());
    EXPECT_EQ(Cella(f, ptDettaglio, 0, 2), QStringLiteral("       1"));

    QFile File(f.NomeComodo);
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    ASSERT_TRUE(File.seek(qint64(15000) * 1900 + 17));
    File.write("   99999");
    File.close();
    EXPECT_EQ(Cella(f, ptDettaglio, 14999, 2), QStringLiteral("   99999"));
    EXPECT_EQ(Cella(f, ptDettaglio, 19997, 2), QStringLiteral("   19998"));
}

// "Seleziona" asks a file in the checked-files folder; a cancelled choice keeps what is shown. The
// common menu's command opens the window.
TEST_F(TestVisualizzatoreTelematico, SceltaDelFileEComando) {
    TDisplayTelematicoForm f;
    RisponditoreTest().AccodaFile(File(QStringLiteral("scelto.tel"), Record('A') + Record('Z')));
    f.ButtonSelezionaClick();
    EXPECT_EQ(Righe(f), (std::array<int, 3>{0, 0, 2}));
    ASSERT_EQ(RisponditoreTest().RichiesteFile().size(), 1u);
    EXPECT_EQ(RisponditoreTest().RichiesteFile()[0].Titolo, QStringLiteral("Seleziona file telematico..."));
    EXPECT_EQ(RisponditoreTest().RichiesteFile()[0].Cartella, PrgConf.Dirs.Telematici);
    f.ButtonSelezionaClick();
    EXPECT_TRUE(f.NomeComodo.isEmpty());
    EXPECT_EQ(Righe(f), (std::array<int, 3>{0, 0, 2}));

    RegistraServiziTelematico();
    bool Aperta = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto* v = dynamic_cast<TDisplayTelematicoForm*>(&d);
        Aperta = v && v->RecordTipoB->model() == v->Modello(ptRecordB);
        return 0;
    });
    EseguiComandoMenuComune(9703);
    EXPECT_TRUE(Aperta);
}

} // namespace test_visualizzatore_telematico
