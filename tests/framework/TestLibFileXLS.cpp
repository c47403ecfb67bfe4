// The workbook wrapper: typed reads and dates, cell names, writing and reading back, the legacy
// .xls fixture, and workbooks that are damaged or hostile.

#include "framework/LibFileXLS.h"
#include "framework/LibEccezioni.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

QString Messaggi() {
    QStringList t;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        t << d.Testo;
    return t.join(QStringLiteral("\n--\n"));
}

class TestLibFileXLS : public testing::Test {
protected:
    void SetUp() override { RisponditoreTest().Azzera(); }

    // A workbook of ours: a sheet "Dati" of values of every kind (texts as shared strings) and a
    // second sheet whose texts are inline strings.
    QString Fixture() {
        const QString f = Dir.Percorso(QStringLiteral("prova.xlsx"));
        lxw_workbook* w = workbook_new(QFile::encodeName(f).constData());
        lxw_worksheet* s = workbook_add_worksheet(w, "Dati");
        const char* testi[] = {"2024-03-15", "15-03-2024 10:30", nullptr, nullptr, "31/02/2024", "15/3/2024"};
        for (int r = 0; r < 6; ++r)
            if (testi[r])
                worksheet_write_string(s, lxw_row_t(r), 0, testi[r], nullptr);
        worksheet_write_number(s, 2, 0, 45366, nullptr);
        worksheet_write_string(s, 0, 1, "12,5", nullptr);
        worksheet_write_number(s, 1, 1, 12.5, nullptr);
        worksheet_write_string(s, 2, 1, "  con blank  ", nullptr);
        worksheet_write_formula_num(s, 3, 1, "=SUM(B2:B2)", nullptr, 12.5);
        worksheet_write_boolean(s, 4, 1, 1, nullptr);
        worksheet_write_number(s, 6, 3, 1e6, nullptr);
        workbook_close(w);
        return f;
    }

    // An archive of the given entries, written by hand (parts the writer would never make).
    QString Archivio(const QString& Nome, const QList<std::pair<const char*, QByteArray>>& Voci) {
        const QString f = Dir.Percorso(Nome);
        int e = 0;
        zip_t* z = zip_open(QFile::encodeName(f).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
        EXPECT_NE(z, nullptr);
        QList<QByteArray> Dati;
        for (const auto& [Voce, Testo] : Voci) {
            Dati << Testo;
            zip_source_t* s = zip_source_buffer(z, Dati.last().constData(), zip_uint64_t(Dati.last().size()), 0);
            zip_file_add(z, Voce, s, ZIP_FL_OVERWRITE);
        }
        EXPECT_EQ(zip_close(z), 0);
        return f;
    }
    // A whole workbook by hand around the sheet's data and the shared strings.
    QString LibroAMano(const QString& Nome, const QByteArray& DatiFoglio, const QByteArray& Testi = {}) {
        QByteArray Relazioni =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>";
        if (!Testi.isEmpty())
            Relazioni += "<Relationship Id=\"rId2\" Target=\"sharedStrings.xml\"/>";
        Relazioni += "</Relationships>";
        QList<std::pair<const char*, QByteArray>> v = {
            {"xl/workbook.xml",
             "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"Mano\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels", Relazioni},
            {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + DatiFoglio + "</sheetData></worksheet>"}};
        if (!Testi.isEmpty())
            v.append({"xl/sharedStrings.xml", "<sst>" + Testi + "</sst>"});
        return Archivio(Nome, v);
    }

    TCartellaTest Dir;
};

TEST_F(TestLibFileXLS, LettureTipizzateEDate) {
    TFileXLS x(Fixture());
    ASSERT_EQ(x.GetActiveSheetName(), QStringLiteral("Dati"));
    const struct {
        const char* Cella;
        QString Attesa;
        bool Segnalata;
    } date[] = {
        {"A1", QStringLiteral("15/03/2024"), false}, // year first
        {"A2", QStringLiteral("15/03/2024"), false}, // the time dropped
        {"A3", QStringLiteral("15/03/2024"), false}, // a day number
        {"A4", QStringLiteral("predefinita"), false}, // empty
        {"A5", QStringLiteral("predefinita"), true},  // no such day
        {"A6", QStringLiteral("15/3/2024"), false},   // valid, given back as written
        {"B3", QStringLiteral("predefinita"), true},  // a text that is no date
    };
    for (const auto& d : date) {
        SCOPED_TRACE(d.Cella);
        RisponditoreTest().Azzera();
        EXPECT_EQ(x.ReadDate(QString::fromLatin1(d.Cella), QStringLiteral("predefinita")), d.Attesa);
        EXPECT_EQ(Messaggi().contains(QStringLiteral("ReadDate (XLS)")), d.Segnalata) << Messaggi().toStdString();
    }
    RisponditoreTest().Azzera();
    EXPECT_EQ(x.ReadInteger(QStringLiteral("B1"), -7), -7);
    EXPECT_DOUBLE_EQ(x.ReadFloat(QStringLiteral("B1"), -7), 12.5);
    EXPECT_EQ(x.ReadText(2, 2), QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(x.ReadFloat(2, 2, 0), 12.5);
    EXPECT_EQ(x.ReadText(QStringLiteral("B3")), QStringLiteral("con blank"));
    EXPECT_EQ(x.ReadFormula(QStringLiteral("B4")), QStringLiteral("SUM(B2:B2)"));
    EXPECT_EQ(x.ReadText(QStringLiteral("B4")), QStringLiteral("12,5"));
    EXPECT_EQ(x.ReadFormula(QStringLiteral("B2")), QString());
    EXPECT_EQ(x.ReadText(QStringLiteral("B5")), QStringLiteral("VERO"));
    EXPECT_EQ(x.ReadText(QStringLiteral("D7")), QStringLiteral("1000000"));
    EXPECT_EQ(x.ReadInteger(QStringLiteral("D7"), 0), 1000000);
    EXPECT_EQ(x.GetRowCount(), 7);
    EXPECT_EQ(x.GetColCount(), 4);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Messaggi().toStdString();
}

TEST_F(TestLibFileXLS, NomiDiCella) {
    for (const char* Nome : {"A", "1A", "AA1", "A0", "b-1"}) {
        SCOPED_TRACE(Nome);
        RisponditoreTest().Azzera();
        int r = -1, c = -1;
        EXPECT_FALSE(TFileXLS::CellToRowCol(QString::fromLatin1(Nome), r, c));
        EXPECT_EQ(Messaggi(), QStringLiteral("Funzione: CellToRowCol\r\nParametro non valido\r\nCell: ") +
                                  QString::fromLatin1(Nome).toUpper());
    }
    int r = 0, c = 0;
    EXPECT_TRUE(TFileXLS::CellToRowCol(QStringLiteral("a5"), r, c));
    EXPECT_EQ(std::pair(r, c), std::pair(5, 1));
    // A by-name read of a bad name answers its neutral value.
    TFileXLS x;
    EXPECT_EQ(x.ReadDate(QStringLiteral("A0"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(x.ReadInteger(QStringLiteral("1A"), 9), 9);
}

TEST_F(TestLibFileXLS, FogliScrittiERiletti) {
    const QString nuovo = Dir.Percorso(QStringLiteral("nuovo.xlsx"));
    {
        TFileXLS x(nuovo); // missing: a new workbook of one sheet, nothing written yet
        EXPECT_FALSE(QFileInfo::exists(nuovo));
        EXPECT_EQ(x.GetSheetCount(), 1);
        x.WriteText(QStringLiteral("B2"), QStringLiteral("00123"));
        x.WriteText(3, 1, QStringLiteral("15/03/2024"));
        EXPECT_TRUE(x.AddSheet());
        x.SetActiveSheet(2);
        x.WriteText(1, 1, QStringLiteral("secondo"));
        ASSERT_TRUE(x.Save(nuovo));
        // BIFF cannot be written: the target is refused and nothing appears.
        const QString vecchio = Dir.Percorso(QStringLiteral("vecchio.xls"));
        EXPECT_FALSE(x.Save(vecchio));
        EXPECT_FALSE(QFileInfo::exists(vecchio));
        EXPECT_TRUE(Messaggi().contains(QStringLiteral("Il formato .xls non può essere scritto: usare .xlsx")));
    }
    RisponditoreTest().Azzera();
    TFileXLS x(nuovo);
    ASSERT_EQ(x.GetSheetCount(), 2);
    // Saved with its second sheet active, it opens on it.
    EXPECT_EQ(x.GetActiveSheet(), 2);
    EXPECT_EQ(x.ReadText(1, 1), QStringLiteral("secondo"));
    x.SetActiveSheet(1);
    EXPECT_EQ(x.ReadText(QStringLiteral("B2")), QStringLiteral("00123"));
    EXPECT_EQ(x.ReadInteger(QStringLiteral("B2"), 0), 123);
    EXPECT_EQ(x.ReadDate(3, 1, {}), QStringLiteral("15/03/2024"));
    x.SetActiveSheetName(x.GetSheetName(2));
    EXPECT_EQ(x.ReadText(1, 1), QStringLiteral("secondo"));
    EXPECT_FALSE(x.SheetExists(QStringLiteral("Manca")));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    // Sheets and cells that do not exist are reported and change nothing.
    x.SetActiveSheet(3);
    x.SetActiveSheetName(QStringLiteral("Manca"));
    EXPECT_EQ(x.GetSheetName(0), QString());
    x.WriteText(0, 1, QStringLiteral("x"));
    EXPECT_EQ(x.GetActiveSheet(), 2);
    for (const char* t : {"SetActiveSheet (XLS)", "SetActiveSheetName (XLS)", "GetSheetName (XLS)", "WriteText (XLS)"})
        EXPECT_TRUE(Messaggi().contains(QString::fromLatin1(t))) << t;

    // Formulas and numbers survive a save of a workbook read from a file.
    TFileXLS f(Fixture());
    const QString copia = Dir.Percorso(QStringLiteral("copia.xlsx"));
    ASSERT_TRUE(f.Save(copia));
    TFileXLS c(copia);
    EXPECT_EQ(c.ReadFormula(QStringLiteral("B4")), QStringLiteral("SUM(B2:B2)"));
    EXPECT_EQ(c.ReadDate(QStringLiteral("A3"), {}), QStringLiteral("15/03/2024"));
    EXPECT_EQ(c.ReadText(QStringLiteral("B5")), QStringLiteral("VERO"));
}

TEST_F(TestLibFileXLS, FileXlsLegacy) {
    TFileXLS x(PercorsoDatiTest(QStringLiteral("documents/porting.xls")));
    ASSERT_EQ(x.GetSheetCount(), 2);
    EXPECT_EQ(x.GetSheetName(1), QStringLiteral("Anagrafica"));
    EXPECT_EQ(x.GetSheetName(2), QStringLiteral("Importi 2024"));
    EXPECT_EQ(x.ReadText(QStringLiteral("A2")), QStringLiteral("RSSMRA45C12F205C"));
    EXPECT_EQ(x.ReadText(QStringLiteral("B2")), QStringLiteral("Rossì"));
    EXPECT_EQ(x.ReadText(QStringLiteral("C2")), QStringLiteral("12,5"));
    EXPECT_EQ(x.ReadInteger(QStringLiteral("C3"), 0), 1500);
    EXPECT_EQ(x.ReadDate(QStringLiteral("D2"), {}), QStringLiteral("15/03/2024"));
    EXPECT_EQ(x.ReadDate(QStringLiteral("D3"), {}), QStringLiteral("15/3/2024"));
    EXPECT_EQ(x.ReadText(QStringLiteral("B3")), QString());
    EXPECT_EQ(x.ReadFormula(QStringLiteral("C2")), QString());
    EXPECT_EQ(std::pair(x.GetRowCount(), x.GetColCount()), std::pair(3, 4));
    x.SetActiveSheetName(QStringLiteral("importi 2024"));
    EXPECT_EQ(x.ReadText(QStringLiteral("A1")), QStringLiteral("00123"));
    EXPECT_EQ(x.ReadText(QStringLiteral("C5")), QStringLiteral("-0,25"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Messaggi().toStdString();
}

// A legacy sheet of more cells than a block of the wrapper holds, its 2,500 texts shared and all
// different: every cell read back at its own place, whole in memory and row by row.
TEST_F(TestLibFileXLS, FileXlsGriglia) {
    const QString File = PercorsoDatiTest(QStringLiteral("documents/griglia.xls"));
    // As genera-xls.py writes it, rows and columns from 0; beyond it, empty places.
    const auto Atteso = [](int r, int c) {
        if (r >= 500 || r == 100 || c > 9 || (c == 9 && r % 7 != 0))
            return QString();
        return (c % 2 == 0 ? QStringLiteral("t%1-%2") : QStringLiteral("%1,%2")).arg(r).arg(c);
    };
    TFileXLS x(File);
    int Errate = 0;
    for (int r = 0; r <= 500; ++r)
        for (int c = 0; c <= 10; ++c)
            Errate += x.ReadText(r + 1, c + 1) != Atteso(r, c);
    EXPECT_EQ(Errate, 0);
    EXPECT_EQ(std::pair(x.GetRowCount(), x.GetColCount()), std::pair(500, 10));

    TRigheXLS Righe(File);
    int Lette = 0;
    Errate = 0;
    while (Righe.ProssimaRiga()) {
        ++Lette;
        for (int c = 0; c <= 10; ++c)
            Errate += Righe.ReadText(c + 1) != Atteso(Righe.Riga() - 1, c);
    }
    EXPECT_EQ(Errate, 0);
    EXPECT_EQ(Lette, 499);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Messaggi().toStdString();
}

TEST_F(TestLibFileXLS, StringheInlineAMano) {
    TFileXLS x(LibroAMano(QStringLiteral("inline.xlsx"),
                          "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ciao</t></is></c>"
                          "<c t=\"inlineStr\"><is><r><t>due </t></r><r><t>parti</t></r>"
                          "<rPh><t>fonetica</t></rPh></is></c></row>"));
    EXPECT_EQ(x.ReadText(QStringLiteral("A2")), QStringLiteral("Ciao"));
    EXPECT_EQ(x.ReadText(QStringLiteral("B2")), QStringLiteral("due parti"));
}

// Cells are kept row by row: whatever the order they come in, written or read, each stays at its
// own place, emptied cells leave the counts, and the last row and column of the sheet count.
TEST_F(TestLibFileXLS, CelleInOgniOrdine) {
    TFileXLS x;
    const struct {
        int Riga, Colonna;
        const char* Testo;
    } Scritte[] = {{5, 3, "c5"}, {2, 7, "g2"}, {2, 1, "a2"}, {9, 2, "b9"}, {1, 4, "d1"}, {5, 1, "a5"},
                   {1048576, 16384, "ultima"}, {1048576, 16384, ""}, {9, 2, ""}, {2, 7, "G2"}};
    for (const auto& s : Scritte)
        x.WriteText(s.Riga, s.Colonna, QString::fromLatin1(s.Testo));
    const auto Controlla = [](TFileXLS& f, const char* Dove) {
        EXPECT_EQ(std::pair(f.GetRowCount(), f.GetColCount()), std::pair(5, 7)) << Dove;
        const struct {
            const char* Cella;
            const char* Testo;
        } Attese[] = {{"C5", "c5"}, {"G2", "G2"}, {"A2", "a2"}, {"D1", "d1"}, {"A5", "a5"}, {"B9", ""},
                      {"B2", ""},   {"A3", ""},   {"H2", ""},   {"A1", ""}};
        for (const auto& a : Attese)
            EXPECT_EQ(f.ReadText(QString::fromLatin1(a.Cella)), QString::fromLatin1(a.Testo)) << Dove << " " << a.Cella;
    };
    Controlla(x, "in memoria");
    const QString Salvato = Dir.Percorso(QStringLiteral("ordine.xlsx"));
    ASSERT_TRUE(x.Save(Salvato));
    TFileXLS Riletto(Salvato);
    Controlla(Riletto, "riletto");
    // The farthest cell of a sheet is kept and counted like any other.
    x.WriteText(1048576, 16384, QStringLiteral("ultima"));
    EXPECT_EQ(x.ReadText(1048576, 16384), QStringLiteral("ultima"));
    EXPECT_EQ(std::pair(x.GetRowCount(), x.GetColCount()), std::pair(1048576, 16384));

    // A sheet whose rows come out of order, one of them twice, the later cell winning.
    TFileXLS Mano(LibroAMano(QStringLiteral("disordine.xlsx"),
                             "<row r=\"7\"><c r=\"B7\"><v>7</v></c></row>"
                             "<row r=\"3\"><c r=\"C3\"><v>3</v></c><c r=\"A3\"><v>1</v></c></row>"
                             "<row r=\"7\"><c r=\"B7\"><v>8</v></c></row>"));
    EXPECT_EQ(Mano.ReadText(QStringLiteral("B7")), QStringLiteral("8"));
    EXPECT_EQ(Mano.ReadText(QStringLiteral("C3")), QStringLiteral("3"));
    EXPECT_EQ(Mano.ReadText(QStringLiteral("A3")), QStringLiteral("1"));
    EXPECT_EQ(std::pair(Mano.GetRowCount(), Mano.GetColCount()), std::pair(7, 3));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Messaggi().toStdString();
}

// Written column by column, every row grows while it is not the last one written: the cells move
// and the room they leave is taken back, and each cell stays where it was written.
TEST_F(TestLibFileXLS, ScritturaPerColonne) {
    TFileXLS x;
    constexpr int Righe = 300, Colonne = 30;
    for (int c = 1; c <= Colonne; ++c)
        for (int r = 1; r <= Righe; ++r)
            x.WriteText(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
    for (int r = 1; r <= Righe; r += 7)
        x.WriteText(r, Colonne, QString());
    const auto Controlla = [&](TFileXLS& f) {
        int Errate = 0;
        for (int r = 1; r <= Righe; ++r)
            for (int c = 1; c <= Colonne; ++c)
                Errate += f.ReadText(r, c) !=
                          ((c == Colonne && (r - 1) % 7 == 0) ? QString() : QStringLiteral("%1-%2").arg(r).arg(c));
        EXPECT_EQ(Errate, 0);
        EXPECT_EQ(std::pair(f.GetRowCount(), f.GetColCount()), std::pair(Righe, Colonne));
    };
    Controlla(x);
    const QString Salvato = Dir.Percorso(QStringLiteral("colonne.xlsx"));
    ASSERT_TRUE(x.Save(Salvato));
    TFileXLS Riletto(Salvato);
    Controlla(Riletto);
}

TEST_F(TestLibFileXLS, FileRovinatiRifiutati) {
    const QByteArray xls = LeggiFileTest(PercorsoDatiTest(QStringLiteral("documents/porting.xls")));
    const QString troncato = Dir.Percorso(QStringLiteral("troncato.xls"));
    ScriviFileTest(troncato, xls.left(1500));
    const QString testo = Dir.Percorso(QStringLiteral("testo.xlsx"));
    ScriviFileTest(testo, "non una cartella di lavoro");
    const struct {
        QString File;
        const char* Causa;
    } casi[] = {
        {LibroAMano(QStringLiteral("indice.xlsx"), "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>",
                    "<si><t>unico</t></si>"),
         "Indice di testo condiviso non valido"},
        {LibroAMano(QStringLiteral("righe.xlsx"), "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"),
         "Numero di riga non valido"},
        {LibroAMano(QStringLiteral("cella.xlsx"), "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"),
         "Riferimento di cella non valido"},
        {LibroAMano(QStringLiteral("xml.xlsx"), "<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), "Contenuto non valido"},
        {Archivio(QStringLiteral("senza.xlsx"), {{"altro.txt", "x"}}), "Voce mancante nell'archivio"},
        {Archivio(QStringLiteral("senzafogli.xlsx"),
                  {{"xl/workbook.xml", "<workbook><sheets/></workbook>"}, {"xl/_rels/workbook.xml.rels", "<Relationships/>"}}),
         "La cartella di lavoro non ha fogli"},
        {troncato, "Il file .xls non è leggibile"},
        {testo, "non è una cartella di lavoro .xlsx o .xls"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Causa);
        try {
            TFileXLS x(c.File);
            ADD_FAILURE() << "aperto";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Causa))) << e.Message().toStdString();
        }
    }
}

// A part held whole that unpacks beyond its cap is refused while it is read, whatever its header
// says; a sheet, walked as it unpacks, is refused at a stretch no cell could hold.
TEST_F(TestLibFileXLS, ParteEnormeRifiutata) {
    const struct {
        const char* Voce;
        QByteArray Inizio, Fine;
        qsizetype Vuoti;
        const char* Causa;
    } casi[] = {
        {"xl/sharedStrings.xml", "<sst><si><t>", "</t></si></sst>", 130 * 1024 * 1024, "Voce troppo grande"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>",
         "</t></is></c></row></sheetData></worksheet>", 2 * 1024 * 1024, "byte senza marcatori"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Voce);
        const QString f = LibroAMano(QStringLiteral("enorme.xlsx"), {}, "<si><t>x</t></si>");
        {
            QByteArray Enorme = c.Inizio + QByteArray(c.Vuoti, ' ') + c.Fine;
            int e = 0;
            zip_t* z = zip_open(QFile::encodeName(f).constData(), 0, &e);
            ASSERT_NE(z, nullptr);
            zip_file_add(z, c.Voce, zip_source_buffer(z, Enorme.constData(), zip_uint64_t(Enorme.size()), 0),
                         ZIP_FL_OVERWRITE);
            zip_set_file_compression(z, zip_name_locate(z, c.Voce, 0), ZIP_CM_DEFLATE, 1);
            ASSERT_EQ(zip_close(z), 0);
        }
        EXPECT_LT(QFileInfo(f).size(), 2 * 1024 * 1024);
        for (const bool Righe : {false, true})
            try {
                if (Righe)
                    TRigheXLS(f).ProssimaRiga();
                else
                    TFileXLS x(f);
                ADD_FAILURE() << "aperto";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Causa))) << e.Message().toStdString();
            }
    }
}

// Row by row the workbook reads as it does whole, sheet after sheet, with the used range the sheet
// declares; a sheet too large to keep in memory is read row by row, while the whole workbook is
// refused naming the cause.
TEST_F(TestLibFileXLS, RigaPerRiga) {
    TRigheXLS r(Fixture());
    ASSERT_EQ(r.GetSheetCount(), 1);
    r.SetActiveSheet(1);
    EXPECT_EQ(r.GetRowCount(), 7);
    QStringList Lette;
    while (r.ProssimaRiga()) {
        QStringList Celle;
        for (int c = 1; c <= r.GetColCount(); ++c)
            Celle << r.ReadText(c);
        Lette << QString::number(r.Riga()) + u':' + Celle.join(u'|');
        if (r.Riga() == 3) {
            EXPECT_EQ(r.ReadDate(1, {}), QStringLiteral("15/03/2024"));
            EXPECT_EQ(r.ReadDate(2, QStringLiteral("x")), QStringLiteral("x"));
        }
    }
    EXPECT_EQ(Lette, QStringList({QStringLiteral("1:2024-03-15|12,5"), QStringLiteral("2:15-03-2024 10:30|12,5"),
                                  QStringLiteral("3:45366|con blank"), QStringLiteral("4:|12,5"),
                                  QStringLiteral("5:31/02/2024|VERO"), QStringLiteral("6:15/3/2024"),
                                  QStringLiteral("7:|||1000000")}));
    EXPECT_TRUE(Messaggi().contains(QStringLiteral("ReadDate (XLS)")));
    // Started over, the sheet gives its rows again.
    r.SetActiveSheet(1);
    ASSERT_TRUE(r.ProssimaRiga());
    EXPECT_EQ(r.Riga(), 1);

    TRigheXLS Legacy(PercorsoDatiTest(QStringLiteral("documents/porting.xls")));
    Legacy.SetActiveSheet(2);
    ASSERT_TRUE(Legacy.ProssimaRiga());
    EXPECT_EQ(Legacy.ReadText(1), QStringLiteral("00123"));

    // 600 rows reaching the last column: few cells, but more places than a workbook kept whole
    // may take.
    const QString Largo = Dir.Percorso(QStringLiteral("largo.xlsx"));
    lxw_workbook* w = workbook_new(QFile::encodeName(Largo).constData());
    lxw_worksheet* s = workbook_add_worksheet(w, "Largo");
    for (int i = 0; i < 600; ++i)
        worksheet_write_number(s, lxw_row_t(i), 16383, i, nullptr);
    ASSERT_EQ(workbook_close(w), LXW_NO_ERROR);
    TRigheXLS Righe(Largo);
    int n = 0;
    while (Righe.ProssimaRiga())
        n += Righe.ReadText(16384) == QString::number(n);
    EXPECT_EQ(n, 600);
    try {
        TFileXLS x(Largo);
        ADD_FAILURE() << "aperto";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("celle: troppe per tenerla in memoria (foglio Largo, riga 513)")))
            << e.Message().toStdString();
    }
}

} // namespace
