/*
 * Checks the moving of tax records out of temporary database tables into fixed-width text files
 * and into a workbook, and from that workbook back into text. The fixture points the global
 * configuration at a folder of its own, fills the tables through small insert helpers or writes a
 * workbook cell by cell, then calls the export, conversion or filter and compares the files byte
 * by byte. One state object is handed to each of these calls and carries the stop flag, the
 * refresh callback and the status panels, so what one call leaves there can reach the next within
 * a test. Refusals are read from the recorded dialog texts, which are cleared before a step that
 * must show its own message. Table and text file share a name in two forms: #OMN_ANA becomes
 * omn-ana.
 */
#include "tests/support/DatabaseTest.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibFileXLS.h"
#include "framework/LibGlobals.h"
#include "imports/LibTrascoDati.h"
#include "imports/LibTrascoForm.h"
#include "masks/LibFinestraSelect.h"
#include "platform/Risponditore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Sixteen characters, exactly the width of the tax code field, so it is written with no padding.
const QString CFPorting = QStringLiteral("RSSMRA80A01H501U");

// The porting tables as temporary tables of the test's connection, the porting folder in the
// test's own folder; on each engine.
class TestPortingFile : public DatabaseTest {
protected:
    void Prepara() override {
        // The configuration is global to the program: the copy must be taken before the folder is
        // changed, or Riordina would put back the test's own path.
        Salvato = PrgConf;
        // The closing slash matters: File() joins folder and name with no separator of its own.
        PrgConf.Dirs.Porting = Dir.Percorso(QStringLiteral("Porting/"));
        QDir().mkpath(PrgConf.Dirs.Porting);
    }
    void Riordina() override { PrgConf = Salvato; }

    // Takes names and widths from the layout itself, so the table follows a change to the layout.
    // Every column is text, dates included, which is why the tests insert them as yyyymmdd.
    static void CreaOmnAna() {
        TUniDB::TListaCampiDef Campi;
        for (const TCampoOmnAna& c : CampiOmnAna())
            Campi.append({c.Nome, TUniDB::tcText, c.Larghezza});
        // A failed ASSERT in a helper returns from the helper alone: the calling test is marked
        // failed but goes on with its next line.
        ASSERT_TRUE(UniDB->CreaTabellaTemp(QStringLiteral("#OMN_ANA"), Campi));
    }
    static void Tabella(const QString& Nome, const QList<QPair<QString, int>>& Colonne) {
        TUniDB::TListaCampiDef Campi;
        for (const auto& [n, w] : Colonne)
            Campi.append({n, TUniDB::tcText, w});
        ASSERT_TRUE(UniDB->CreaTabellaTemp(Nome, Campi));
    }
    // Campi and Valori are paired by position and must have the same length. Columns left out of
    // Campi get no value from the insert.
    static void Inserisci(const QString& Tabella, const QStringList& Campi, const QStringList& Valori) {
        QStringList l;
        // Each value goes through Letterale before it enters the statement, so a quote or a line
        // break in test data stays part of the value.
        for (const QString& v : Valori)
            l << Letterale(v);
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into ") + Tabella + QStringLiteral(" (") + Campi.join(QLatin1Char(',')) +
                              QStringLiteral(") values (") + l.join(QLatin1Char(',')) + QLatin1Char(')')));
    }
    // n registry records, codes numbered in order.
    static void Anagrafiche(int n) {
        // The number is padded to five digits in the code but not in the surname: record 7 is
        // CF00007 and COGNOME7. The padding makes the text order of the codes the same as their
        // numeric order.
        for (int i = 1; i <= n; ++i)
            Inserisci(QStringLiteral("#OMN_ANA"), {QStringLiteral("codicefiscale"), QStringLiteral("cognome"),
                                                   QStringLiteral("datanascita")},
                      {QStringLiteral("CF%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("COGNOME%1").arg(i),
                       QStringLiteral("19800115")});
    }
    static QString File(const QString& Nome) { return PrgConf.Dirs.Porting + Nome; }
    // "Interrompi" when the status shows that row.
    void InterrompiAllaRiga(int Riga) {
        // The callback stays in Dati after the call it was meant for, and stops any later run
        // whose status shows the same row, until Aggiorna is replaced or set to null.
        Dati.Aggiorna = [this, Riga] {
            if (Dati.Pannelli[1].contains(QString::number(Riga) + QStringLiteral(" di ")))
                Dati.Interrompere();
        };
    }
    // Row 1 of each sheet as the conversion expects it, then the rows of each sheet.
    static void ScriviLibro(const QList<QList<QStringList>>& Fogli, const QStringList& Intestazione = {}) {
        // An empty Intestazione means the layout's own names; a test passes a list to write wrong,
        // extra or differently cased ones.
        QStringList Nomi = Intestazione;
        if (Nomi.isEmpty())
            for (qsizetype i = 1; i < CampiOmnAna().size(); ++i)
                Nomi << CampiOmnAna()[i].Nome;
        TFileXLS Libro;
        for (qsizetype f = 0; f < Fogli.size(); ++f) {
            // A new workbook already has its first sheet, so one is added only from the second on.
            if (f > 0)
                Libro.AddSheet();
            // Sheets, rows and columns count from 1 here while the lists count from 0. With the
            // names in row 1, data row r = 0 lands in row 2.
            Libro.SetActiveSheet(int(f + 1));
            for (qsizetype c = 0; c < Nomi.size(); ++c)
                Libro.WriteText(1, int(c + 1), Nomi[c]);
            // An empty list of rows still leaves a sheet with its names.
            for (qsizetype r = 0; r < Fogli[f].size(); ++r)
                for (qsizetype c = 0; c < Fogli[f][r].size(); ++c)
                    Libro.WriteText(int(r + 2), int(c + 1), Fogli[f][r][c]);
        }
        ASSERT_TRUE(Libro.Save(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA"))));
    }
    // A workbook row: tax code, surname (column 16) and birth date (column 19).
    static QStringList RigaLibro(const QString& Codice, const QString& Cognome, const QString& Data) {
        // 93 cells: the 94 fields of the layout less the first. Index 15 is column 16, index 18 is
        // column 19.
        QStringList r(93);
        r[0] = Codice;
        r[15] = Cognome;
        r[18] = Data;
        return r;
    }

    TCartellaTest Dir;
    // The whole configuration as it was before Prepara, not just the porting folder.
    TPrgConf Salvato;
    TTrascoDati Dati;
};

// The registry record: 1393 characters in Windows-1252, each value at its position.
TEST_P(TestPortingFile, TestoOmnAna) {
    ASSERT_EQ(CampiOmnAna().size(), 94);
    // Positions count from 1, so the last position plus the width, less 1, is the length of the
    // line without its ending.
    EXPECT_EQ(CampiOmnAna().last().Posizione + CampiOmnAna().last().Larghezza - 1, 1393);
    CreaOmnAna();
    Inserisci(QStringLiteral("#OMN_ANA"),
              {QStringLiteral("codicefiscale"), QStringLiteral("cognome"), QStringLiteral("nome"),
               QStringLiteral("datanascita"), QStringLiteral("pi_estero")},
              {CFPorting, QStringLiteral("NÉRI"), QStringLiteral("Renée"), QStringLiteral("19800115"), QStringLiteral("X")});
    ASSERT_TRUE(EsportaTabellaTrascoDVToFile(Dati, QStringLiteral("#OMN_ANA"), {}));
    const QByteArray t = LeggiFileTest(File(QStringLiteral("omn-ana")));
    // 1393 characters plus CR and LF. The size is in bytes, so it also proves that the accented
    // letters take one byte each.
    ASSERT_EQ(t.size(), 1395);
    EXPECT_TRUE(t.endsWith("X           \r\n"));
    EXPECT_EQ(t.left(3), QByteArray("   "));
    EXPECT_EQ(t.mid(3, 16), CFPorting.toLatin1());
    // Offsets here count from 0. The surname has 20 bytes: four for the name, with É as the single
    // byte C9, then sixteen blanks, so the first name begins at 301.
    EXPECT_EQ(t.mid(281, 20), QByteArray("N\xC9RI                "));
    // The literal is split after E9 because the "e" that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(t.mid(301, 6), QByteArray("Ren\xE9" "e "));
    EXPECT_EQ(t.mid(322, 8), QByteArray("19800115"));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(QLatin1Char('\n')).toStdString();
    // The status panel is emptied when the run ends.
    EXPECT_EQ(Dati.Pannelli[1], QString());

}

// The line builder: padded to each width, cut beyond it (so that every later field keeps its
// place), the separator after every field; a value that would break the line is refused.
TEST(RigaTrasco, Costruzione) {
    // Troncate lists the indexes of the values that were cut; NonAmmessa is the index of the first
    // refused value, or -1 when the line is good.
    struct Caso {
        QStringList Valori;
        QList<int> Larghezze;
        QString Separatore;
        QByteArray Testo;
        QList<int> Troncate;
        int NonAmmessa;
    };
    // In the second case "abcd" in width 2 becomes "ab" and index 0 is noted, while "x" is padded
    // to "x ". Width 0 in the third leaves "libero" whole, neither padded nor noted as cut. The
    // same "a;b" is refused when ";" is the separator and accepted without one, whereas CR and LF
    // are refused either way.
    const Caso Casi[] = {
        {{"ab", "é", ""}, {3, 2, 1}, {}, "ab \xE9  \r\n", {}, -1},
        {{"abcd", "x"}, {2, 2}, {}, "abx \r\n", {0}, -1},
        {{"ab", "libero"}, {3, 0}, ";", "ab ;libero;\r\n", {}, -1},
        {{"a;b"}, {5}, ";", {}, {}, 0},
        {{"a;b"}, {5}, {}, "a;b  \r\n", {}, -1},
        {{"ok", "a\nb"}, {2, 5}, {}, {}, {}, 1},
        {{"a\rb"}, {5}, ";", {}, {}, 0},
    };
    for (const Caso& c : Casi) {
        const TRigaTrasco r = CostruisciRigaTrasco(c.Valori, c.Larghezze, c.Separatore);
        EXPECT_EQ(r.NonAmmessa, c.NonAmmessa) << c.Valori.join(QLatin1Char('|')).toStdString();
        // For a refused line only the index is checked; its text is not for use.
        if (c.NonAmmessa < 0) {
            EXPECT_EQ(r.Testo, c.Testo);
            EXPECT_EQ(r.Troncate, c.Troncate);
        }
    }
}

// A table that is missing or empty gives an empty file; a run first deletes the thirteen files.
TEST_P(TestPortingFile, TabelleMancantiEFileDellaCorsa) {
    // Old content in each file makes the deletion visible: a file that was merely skipped would
    // still be there with its seven bytes.
    for (const TTabellaPorting& t : TabellePorting())
        ScriviFileTest(NomeFileTrasco(t.Nome), "vecchio");
    ScriviFileTest(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA")), "libro");
    EXPECT_EQ(NomeFileTrasco(QStringLiteral("#VER_ANA")), File(QStringLiteral("ver-ana")));
    // This table exists with no rows, while the other #VER_ tables are not created: both
    // situations must end in a file of size 0.
    Tabella(QStringLiteral("#VER_CRE"), {{QStringLiteral("codicefiscale"), 16}});
    ASSERT_TRUE(EsportaTrascoF24DVToFile(Dati));
    for (const TTabellaPorting& t : TabellePorting()) {
        // The F24 run writes the #VER_ files alone, yet it deletes the others too, so those must
        // be absent and not just unchanged.
        const bool Scritto = t.Nome.startsWith(QLatin1String("#VER_"));
        EXPECT_EQ(QFileInfo::exists(NomeFileTrasco(t.Nome)), Scritto) << t.Nome.toStdString();
        if (Scritto) {
            EXPECT_EQ(QFileInfo(NomeFileTrasco(t.Nome)).size(), 0) << t.Nome.toStdString();
        }
    }
    // The workbook is not one of the files a run deletes.
    EXPECT_EQ(LeggiFileTest(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA"))), QByteArray("libro"));
}

// With ";" every field is followed by it; a value that would break a line is refused by name.
TEST_P(TestPortingFile, SeparatoreEValoriNonAmmessi) {
    Tabella(QStringLiteral("#TER"), {{QStringLiteral("codimmobile"), 10}, {QStringLiteral("foglio"), 4}});
    Inserisci(QStringLiteral("#TER"), {QStringLiteral("codimmobile"), QStringLiteral("foglio")},
              {QStringLiteral("T1"), QStringLiteral("12")});
    ASSERT_TRUE(EsportaTabellaTrascoDVToFile(Dati, QStringLiteral("#TER"), QStringLiteral(";")));
    // Padding comes before the separator: T1 and eight blanks fill width 10, 12 and two blanks
    // fill width 4, and a separator also closes the last field.
    EXPECT_EQ(LeggiFileTest(File(QStringLiteral("ter"))), QByteArray("T1        ;12  ;\r\n"));

    struct Caso {
        QString Valore;
        QString Separatore;
    };
    for (const Caso& c : {Caso{QStringLiteral("1;2"), QStringLiteral(";")}, Caso{QStringLiteral("1\r\n2"), QString()},
                          Caso{QStringLiteral("1\n"), QStringLiteral(";")}}) {
        RisponditoreTest().Azzera();
        // The good T1 row stays in the table, so the refused row is the second one and the message
        // must say row 2.
        Inserisci(QStringLiteral("#TER"), {QStringLiteral("codimmobile"), QStringLiteral("foglio")},
                  {QStringLiteral("T2"), c.Valore});
        EXPECT_FALSE(EsportaTabellaTrascoDVToFile(Dati, QStringLiteral("#TER"), c.Separatore));
        // On the first pass the file of the good export above was still there: a refused export
        // leaves neither a partial file nor the earlier one.
        EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("ter"))));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome tabella: #ter\r\nRiga: 2\r\nColonna: foglio")))
            << TestiDialoghi().join(QLatin1Char('\n')).toStdString();
        // Without this the next case would find the old bad row at row 2 and be refused for the
        // wrong value.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from #TER where codimmobile = \"T2\"")));
    }
}

// "Interrompi" stops the export at its next test point and leaves no partial file behind.
TEST_P(TestPortingFile, InterrompiNonLasciaFileParziali) {
    CreaOmnAna();
    // More records than the row where the stop comes, so the export still has work left when it is
    // interrupted.
    Anagrafiche(150);
    InterrompiAllaRiga(100);
    EXPECT_FALSE(EsportaTrascoAnagraficaDVToFile(Dati));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("omn-ana"))));
    // Lists the whole folder and not just omn-ana, so a leftover under a working name would be
    // caught too.
    EXPECT_EQ(QDir(PrgConf.Dirs.Porting).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Dati.Pannelli[1], QString());

    // Cleared by hand, so that the next export is stopped by the callback at row 100 and not by
    // the request left from this one.
    Dati.Interrompi = false;
    EXPECT_FALSE(EsportaTabellaTrascoDVToExcel(Dati, QStringLiteral("#OMN_ANA"), 50000));
    EXPECT_EQ(QDir(PrgConf.Dirs.Porting).entryList(QDir::Files), QStringList());

    // The conversion below needs a complete workbook to read, so this export must run without the
    // callback that would stop it at row 100.
    Dati.Aggiorna = nullptr;
    Dati.Interrompi = false;
    ASSERT_TRUE(EsportaTabellaTrascoDVToExcel(Dati, QStringLiteral("#OMN_ANA")));
    InterrompiAllaRiga(100);
    EXPECT_FALSE(ExcelToAnagraficaGestionaleDV(Dati));
    // Checked by name, because the folder now also holds the workbook the conversion reads.
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("omn-ana"))));
}

// The workbook: the layout's names in row 1 of every sheet, a new sheet at every multiple of the
// sheet size, dates as dd/mm/yyyy.
TEST_P(TestPortingFile, LibroOmnAna) {
    CreaOmnAna();
    // An empty table still gives a workbook: one sheet with the row of names. This differs from
    // the text export, where it gives an empty file.
    ASSERT_TRUE(EsportaTabellaTrascoDVToExcel(Dati, QStringLiteral("#OMN_ANA"), 5));
    {
        TFileXLS Vuoto(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA")));
        EXPECT_EQ(Vuoto.GetSheetCount(), 1);
        EXPECT_EQ(Vuoto.GetRowCount(), 1);
    }
    Anagrafiche(10);
    ASSERT_TRUE(EsportaTabellaTrascoDVToExcel(Dati, QStringLiteral("#OMN_ANA"), 5));
    TFileXLS Libro(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA")));
    ASSERT_EQ(Libro.GetSheetCount(), 3);
    // The record whose number is a multiple of the size opens the new sheet. With size 5, records
    // 1 to 4 fill the first sheet, 5 to 9 the second, and record 10 stands alone on the third,
    // where the first and last row are the same. The first sheet thus holds one record less than
    // the size.
    const QList<QStringList> Attesi{
        {QStringLiteral("CF00001"), QStringLiteral("CF00004")},
        {QStringLiteral("CF00005"), QStringLiteral("CF00009")},
        {QStringLiteral("CF00010"), QStringLiteral("CF00010")}};
    for (int f = 1; f <= 3; ++f) {
        Libro.SetActiveSheet(f);
        // Column and layout index agree because field 0 is left out; column 94 must therefore be
        // empty.
        for (int c = 1; c <= 93; ++c)
            ASSERT_EQ(Libro.ReadText(1, c), CampiOmnAna()[c].Nome) << f << " " << c;
        EXPECT_EQ(Libro.ReadText(1, 94), QString());
        EXPECT_EQ(Libro.ReadText(2, 1), Attesi[f - 1][0]);
        EXPECT_EQ(Libro.ReadText(Libro.GetRowCount(), 1), Attesi[f - 1][1]);
        EXPECT_EQ(Libro.ReadText(2, 19), QStringLiteral("15/01/1980"));
        // Rebuilds the surname from the code: CF00005 without its two letters is 00005, read as 5,
        // hence COGNOME5.
        EXPECT_EQ(Libro.ReadText(2, 16), QStringLiteral("COGNOME") + QString::number(Attesi[f - 1][0].mid(2).toInt()));
    }
}

// A missing table is an error for the workbook, with a message and no file, whereas the text
// export accepts it and writes an empty file.
TEST_P(TestPortingFile, LibroDiTabellaMancante) {
    EXPECT_FALSE(EsportaTrascoAnagraficaDVToExcel(Dati));
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Tabella non trovata: #omn_ana")});
    EXPECT_EQ(QDir(PrgConf.Dirs.Porting).entryList(QDir::Files), QStringList());
}

// The workbook back to text: the layout's line, the birth date as ddmmyyyy (the porting utility's
// form; the direct table export keeps the table's yyyymmdd), rows without a tax code left out.
TEST_P(TestPortingFile, ConversioneDelLibro) {
    // Names in lower case must be accepted: the check of row 1 ignores case.
    QStringList Minuscole;
    for (qsizetype i = 1; i < CampiOmnAna().size(); ++i)
        Minuscole << CampiOmnAna()[i].Nome.toLower();
    // Two sheets and one row without a code: the rows of both sheets must end in the same text
    // file, and the row of names must not be written as data.
    ScriviLibro({{RigaLibro(CFPorting, QStringLiteral("Rossi"), QStringLiteral("15/01/1980")),
                  RigaLibro({}, QStringLiteral("Senza codice"), {})},
                 {RigaLibro(QStringLiteral("VRDGPP85M10F205V"), QStringLiteral("Ò"), {})}},
                Minuscole);
    ASSERT_TRUE(ExcelToAnagraficaGestionaleDV(Dati)) << TestiDialoghi().join(QLatin1Char('\n')).toStdString();
    const QList<QByteArray> Righe = LeggiFileTest(File(QStringLiteral("omn-ana"))).split('\n');
    // Two lines, each ended by CR LF, split at LF into three parts, the last one empty. Each line
    // keeps its CR, hence 1394 bytes and not 1393.
    ASSERT_EQ(Righe.size(), 3);
    EXPECT_EQ(Righe[0].size(), 1394);
    EXPECT_TRUE(Righe[0].startsWith(QByteArray(QByteArray("   ") + CFPorting.toLatin1() + ' ')));
    EXPECT_EQ(Righe[0].mid(281, 20), QByteArray("Rossi               "));
    EXPECT_EQ(Righe[0].mid(322, 8), QByteArray("15011980"));
    EXPECT_EQ(Righe[1].mid(281, 2), QByteArray("\xD2 "));
    EXPECT_TRUE(QFileInfo::exists(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA"))));

    // Round trip: the export's workbook converts to the text export's line, but for the date.
    CreaOmnAna();
    Inserisci(QStringLiteral("#OMN_ANA"), {QStringLiteral("codicefiscale"), QStringLiteral("cognome"),
                                           QStringLiteral("datanascita"), QStringLiteral("pi_estero")},
              {CFPorting, QStringLiteral("NÉRI"), QStringLiteral("19800115"), QStringLiteral("X")});
    ASSERT_TRUE(EsportaTabellaTrascoDVToFile(Dati, QStringLiteral("#OMN_ANA"), {}));
    // Kept in memory because the conversion below writes to the same omn-ana.
    QByteArray Testo = LeggiFileTest(File(QStringLiteral("omn-ana")));
    ASSERT_EQ(Testo.mid(322, 8), QByteArray("19800115"));
    ASSERT_TRUE(EsportaTrascoAnagraficaDVToExcel(Dati));
    ASSERT_TRUE(ExcelToAnagraficaGestionaleDV(Dati));
    // All bytes but the eight of the date must match. The changed date also shows that the file is
    // the conversion's and not the one left by the text export.
    EXPECT_EQ(LeggiFileTest(File(QStringLiteral("omn-ana"))), Testo.replace(322, 8, "15011980"));
}

// A workbook that is not the layout, or missing, gives no text file and says why.
TEST_P(TestPortingFile, LibroNonValido) {
    // No workbook has been written yet in this test's folder.
    EXPECT_FALSE(ExcelToTrascoDV(Dati, QStringLiteral("#OMN_ANA")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("File non trovato.\r\n") + NomeFileXlsTrasco(QStringLiteral("#omn_ana"))));

    QStringList Fuori;
    for (qsizetype i = 1; i < CampiOmnAna().size(); ++i)
        Fuori << CampiOmnAna()[i].Nome;
    // Swaps two names of the layout: index 15 is column 16, where the surname is expected.
    Fuori[15] = QStringLiteral("Nome");
    Fuori[16] = QStringLiteral("Cognome");
    // Both sheets start out right and the second alone is spoiled below, so the fault is met after
    // a sheet with a good row.
    ScriviLibro({{RigaLibro(CFPorting, {}, {})}, {}});
    {
        TFileXLS Libro(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA")));
        Libro.SetActiveSheet(2);
        for (qsizetype c = 0; c < Fuori.size(); ++c)
            Libro.WriteText(1, int(c + 1), Fuori[c]);
        ASSERT_TRUE(Libro.Save(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA"))));
    }
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ExcelToTrascoDV(Dati, QStringLiteral("#OMN_ANA")));
    // A single message, for the first name that differs: it gives the name expected at column 16,
    // not the one found, and does not go on to column 17.
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral(
                                   "Formato file xls non valido.\r\nIl nome dei campi non corrisponde al formato "
                                   "tabella.\r\nNome tabella: #omn_ana\r\nNome campo: Cognome\r\nPosizione campo: "
                                   "16\r\nNumero foglio: 2")});
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("omn-ana"))));

    // Columns past the layout would be lost: refused.
    QStringList Larga = Fuori;
    // The swap is undone so that the names of the layout are right and the extra columns are the
    // one fault: 93 names plus 107 make 200.
    Larga[15] = QStringLiteral("Cognome");
    Larga[16] = QStringLiteral("Nome");
    for (int c = 94; c <= 200; ++c)
        Larga << QStringLiteral("Extra%1").arg(c);
    ScriviLibro({{RigaLibro(CFPorting, {}, {})}}, Larga);
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ExcelToTrascoDV(Dati, QStringLiteral("#OMN_ANA")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Il foglio ha più colonne del formato tabella.")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Numero colonne: 200")));

    // Read row by row, a data row past the layout is refused as the names are, and a workbook cut
    // short stops the conversion naming the cause: no text file either way.
    ScriviLibro({{RigaLibro(CFPorting, {}, {})}});
    {
        TFileXLS Libro(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA")));
        // Row 1 keeps its 93 names, so the check of the names passes and the width must be caught
        // on the data row itself.
        Libro.WriteText(2, 120, QStringLiteral("oltre"));
        ASSERT_TRUE(Libro.Save(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA"))));
    }
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ExcelToTrascoDV(Dati, QStringLiteral("#OMN_ANA")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Numero colonne: 120")));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("omn-ana"))));
    // Half of the bytes of a real workbook: the file exists, so this is not the "not found" case,
    // but it cannot be read to its end.
    const QByteArray Intero = LeggiFileTest(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA")));
    ScriviFileTest(NomeFileXlsTrasco(QStringLiteral("#OMN_ANA")), Intero.left(Intero.size() / 2));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ExcelToTrascoDV(Dati, QStringLiteral("#OMN_ANA")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("ExcelToTrascoDV"))) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("cartella di lavoro"))) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("omn-ana"))));

    // A cell longer than its column is cut to it, and noted.
    ScriviLibro({{RigaLibro(CFPorting, QString(300, QLatin1Char('x')), {})}});
    RisponditoreTest().Azzera();
    EXPECT_TRUE(ExcelToTrascoDV(Dati, QStringLiteral("#OMN_ANA")));
    // 300 characters in a field of 20 leave the line at its fixed length, 1393 plus CR LF. Unlike
    // a forbidden character, excess length does not refuse the row.
    EXPECT_EQ(QFileInfo(File(QStringLiteral("omn-ana"))).size(), 1395);
    // The row is the sheet's own, with the names in row 1: row 2 is the first record.
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Riga 2, colonna Cognome")));
}

// The property filter keeps the ticked taxpayers' properties; a code with a quote stays a value.
TEST_P(TestPortingFile, FiltroTerreni) {
    // Neither table exists yet.
    EXPECT_FALSE(FiltroTerreni(Dati));

    Tabella(QStringLiteral("#POSTER"), {{QStringLiteral("codicefiscale"), 16}, {QStringLiteral("codimmobile"), 10}});
    Tabella(QStringLiteral("#TER"), {{QStringLiteral("codimmobile"), 10}});
    const QString AB = QStringLiteral("A'B");
    const QString X = QStringLiteral("X"), Y = QStringLiteral("Y");
    for (const auto& [c, i] : {std::pair{X, QStringLiteral("T1")}, std::pair{X, QStringLiteral("T2")},
                               std::pair{Y, QStringLiteral("T3")}, std::pair{AB, QStringLiteral("T4")}}) {
        // One row in each table for every property: X owns two, Y and A'B one each, so the result
        // tells which codes were kept.
        Inserisci(QStringLiteral("#POSTER"), {QStringLiteral("codicefiscale"), QStringLiteral("codimmobile")}, {c, i});
        Inserisci(QStringLiteral("#TER"), {QStringLiteral("codimmobile")}, {i});
    }

    // Cancelled: nothing changes.
    EXPECT_FALSE(FiltroTerreni(Dati));
    EXPECT_EQ(RigheTabella(QStringLiteral("#TER"), QStringLiteral("codimmobile")).size(), 4);

    // The answer must be queued before the call, since it runs while the filter's window is open.
    // Row 2, counted from 1, is X. The cast to a reference throws if some other dialog opens in
    // its place.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TFinestraSelect&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Nome tabella: #POSTER"));
        // Rows in tax code order: A'B, X, Y.
        f.Form().ImpostaSelezione(2, true);
        f.ButtonConferma->click();
        return f.result();
    });
    ASSERT_TRUE(FiltroTerreni(Dati)) << TestiDialoghi().join(QLatin1Char('\n')).toStdString();
    // Both tables are cut down to X. T4 has to go as well, so the code with the quote is matched
    // as a value even when it is not ticked.
    EXPECT_EQ(RigheTabella(QStringLiteral("#TER"), QStringLiteral("codimmobile")),
              (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_EQ(RigheTabella(QStringLiteral("#POSTER"), QStringLiteral("codimmobile")),
              (QStringList{QStringLiteral("X|T1"), QStringLiteral("X|T2")}));
    EXPECT_EQ(Dati.Pannelli[0], QString());
    EXPECT_EQ(Dati.Pannelli[1], QString());

    // The building filter stops the property run when its table is missing.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TFinestraSelect&>(d);
        // Only X is left after the first filter, so ticking all the rows keeps T1 and T2.
        f.ButtonSelezionaTutti->click();
        f.ButtonConferma->click();
        return f.result();
    });
    EXPECT_FALSE(EsportaTrascoImmobiliDVToFile(Dati));
    // The property file was complete before the building filter failed, and it stays although the
    // run returns false. This run writes with ";" after the ten characters of the field.
    EXPECT_EQ(LeggiFileTest(File(QStringLiteral("ter"))), QByteArray("T1        ;\r\nT2        ;\r\n"));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("fab"))));
}

// TEST_P cases run only for the parameters given here. RigaTrasco is a plain TEST, as it needs no
// database, and runs once.
ZOV_SU_ENTRAMBI_I_MOTORI(TestPortingFile);

} // namespace
