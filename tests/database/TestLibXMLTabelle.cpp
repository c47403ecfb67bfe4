// XML table files on both engines: round trips of every column type, the files that must be
// refused, and the progress a long file reports.

#include "database/sessione/LibDBValori.h"
#include "database/backup/LibXMLTabelle.h"
#include "tests/support/DatabaseTest.h"

#include <QFile>
#include <QFileInfo>

namespace {

// An XML parser turns raw line breaks and tabs inside an attribute into spaces and stops at a bare
// < or &. This text holds a CRLF, a lone line feed, a tab, both kinds of quote and the markup
// characters, so it comes back equal only if the writer escapes them.
const QString MemoDifficile = QStringLiteral("prima riga\r\nseconda <&'\"> riga\n\tterza");

// One column for each type the round trip compares. The number after the type is the width of a
// text column and 0 for the others; the width of 16 for key1 is also the limit that the over-long
// text case goes past.
const TListaCampiDef CampiCompleti = {
    {QStringLiteral("key1"), tcText, 16},       {QStringLiteral("descriz"), tcText, 40},
    {QStringLiteral("importo"), tcFloat, 0},    {QStringLiteral("figli"), tcInteger, 0},
    {QStringLiteral("aliquota"), tcPercent, 0}, {QStringLiteral("nascita"), tcDate, 0},
    {QStringLiteral("note"), tcMemo, 0},        {QStringLiteral("esteso"), tcExtended, 0}};

// Every row of a table (in the order of a column) as the values' texts, nulls marked.
QStringList Righe(const QString& Tabella, const QString& Ordine = QStringLiteral("key1")) {
    // Both names are joined into the statement as they are, so they must name a real table and
    // column. The ordering column should have no duplicates, or two equal tables could list their
    // rows in different orders.
    QStringList r;
    TUniQuery* q =
        EseguiQuery(QStringLiteral("select * from ") + Tabella + QStringLiteral(" order by ") + Ordine);
    // An unreadable table gives one marker row instead of an empty list, so it can't pass for a
    // table without rows.
    if (!q)
        return {QStringLiteral("(illeggibile)")};
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList Riga;
        // The field name goes in front of each value, so a renamed or moved column shows up as a
        // difference too. Null gets its own mark because AsString alone may not tell it from the
        // empty text, which row CCC has in descriz.
        for (int i = 0; i < q->FieldCount(); ++i)
            Riga << q->Fields(i)->FieldName() + u'=' +
                        (q->Fields(i)->IsNull() ? QStringLiteral("<null>") : q->Fields(i)->AsString());
        r << Riga.join(u'|');
    }
    // By now the values are copied as text into r, so nothing returned depends on the query. The
    // early return above had no query to close.
    ChiudiQuery(q);
    return r;
}

// Gives the texts of the dialogs the test responder has recorded. The tests call Azzera before the
// step under test when earlier messages could be mistaken for its own.
QStringList TestiMostrati() {
    QStringList r;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        r << d.Testo;
    return r;
}

} // namespace

// Each test builds its source table with CreaTabellaCompleta, exports it into Cartella and loads
// the file back under another table name. The suite is parameterised by engine, so each test body
// runs once on each.
class TestLibXMLTabelle : public DatabaseTest {
protected:
    // Leaves three rows, keyed AAA, BBB and CCC, which the tests count on by number and by key.
    // The ASSERT macros need a void function, and a failure in one returns to the calling test
    // without ending it.
    void CreaTabellaCompleta(const QString& Nome) {
        ASSERT_TRUE(UniDB->CreaTabella(Nome, CampiCompleti));
        // Values that a careless conversion would change: five decimals in importo, an accent and
        // double quotes in descriz, a leap day, and the difficult memo.
        ASSERT_TRUE(InsertValoreCampo(
            Nome, {"key1", "descriz", "importo", "figli", "aliquota", "nascita", "note", "esteso"},
            {"AAA", "Città d'Italia \"centro\"", 12345.67891, 3, 12.345, QDate(1980, 2, 29), MemoDifficile,
             -98765432.123456}));
        // The 0 in figli has to stay distinct from the null that CCC has there. The small
        // fractions 0.001 and 0.000001 would be lost by a writer that rounds too early or drops
        // digits.
        ASSERT_TRUE(InsertValoreCampo(Nome, {"key1", "importo", "figli", "aliquota", "esteso"},
                                      {"BBB", -0.5, 0, 0.001, 0.000001}));
        // A row whose optional columns are null.
        ASSERT_TRUE(
            EseguiSQL(QStringLiteral("insert into ") + Nome +
                      QStringLiteral(" (key1, descriz, importo, figli, aliquota, nascita, note, esteso) "
                                     "values (\"CCC\", \"\", null, null, null, null, null, null)")));
    }
    // Built again with the fixture for each test, so the tests can use the same file names.
    TCartellaTest Cartella;
};

// Follows one table through four steps: table to file, file to a new table, file to an in-memory
// dataset, and that dataset to a second file. Comparing at each end shows which step lost
// something.
TEST_P(TestLibXMLTabelle, OgniTipoDiColonnaTornaUgualeDallaTabellaEInMemoria) {
    CreaTabellaCompleta(QStringLiteral("origine"));
    const QString File = Cartella.Percorso(QStringLiteral("origine.xml"));
    ASSERT_TRUE(TabellaToXML(QStringLiteral("origine"), File, false));
    EXPECT_TRUE(QFileInfo(File).size() > 0);
    // Nothing else is left in the folder: the temporary name is gone.
    EXPECT_EQ(QDir(Cartella.Percorso()).entryList(QDir::Files), QStringList{QStringLiteral("origine.xml")});

    // The loader creates copia itself from the columns the file declares, so the table must not
    // exist beforehand.
    ASSERT_TRUE(XMLToTabella(File, QStringLiteral("copia")));
    EXPECT_TRUE(TestiMostrati().isEmpty()) << TestiMostrati().join('\n').toStdString();
    // The loop below looks only at the columns it finds, so a lost column would go unnoticed
    // without this count.
    EXPECT_EQ(UniDB->GetListaCampiTabella(QStringLiteral("copia")).size(), CampiCompleti.size());
    // The expected type is looked up by name in the original definitions, so this check doesn't
    // depend on the order of the columns.
    for (const TCampoDef& c : UniDB->GetListaCampiTabella(QStringLiteral("copia")))
        EXPECT_EQ(c.Tipo, UniDB->GetTipoCampo(CampiCompleti, c.Nome)) << c.Nome.toStdString();
    const QStringList Attese = Righe(QStringLiteral("origine"));
    // Guards the comparison that follows: if both tables were unreadable, each would give the same
    // single marker row and the lists would be equal.
    ASSERT_EQ(Attese.size(), 3);
    EXPECT_EQ(Righe(QStringLiteral("copia")), Attese);

    // The caller receives a dataset it has to give back with UnlockTabella once it has finished
    // reading.
    TVirtualTable* v = XMLToTabellaVirtuale(File);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->RecordCount(), 3);
    // Puts the cursor on the row whose values are checked next; FieldByName reads the current row.
    ASSERT_TRUE(v->Locate(QStringLiteral("key1"), QStringLiteral("AAA")));
    // A percentage comes back as a decimal of scale 3, not as a whole number.
    EXPECT_EQ(v->FieldByName(QStringLiteral("aliquota"))->DataType(), tdBCD);
    EXPECT_EQ(v->FieldByName(QStringLiteral("aliquota"))->Size(), 3);
    EXPECT_DOUBLE_EQ(v->FieldByName(QStringLiteral("aliquota"))->AsFloat(), 12.345);
    EXPECT_EQ(v->FieldByName(QStringLiteral("note"))->Value().toString(), MemoDifficile);
    EXPECT_EQ(v->FieldByName(QStringLiteral("nascita"))->Value().toDate(), QDate(1980, 2, 29));
    // A dataset written again gives the same file.
    const QString Secondo = Cartella.Percorso(QStringLiteral("secondo.xml"));
    // The in-memory dataset is now the source, so column types, widths and nulls must have
    // survived in it for the output to match.
    ASSERT_TRUE(DataSetToXML(v, Secondo, false));
    // Releases the dataset and sets the variable itself to null, which the next line checks.
    UnlockTabella(v);
    EXPECT_EQ(v, nullptr);
    // Compared byte for byte, so a difference in declarations, row order or number format would
    // show as well.
    EXPECT_EQ(LeggiFileTest(Secondo), LeggiFileTest(File));
}

// The last argument of TabellaToXML is the permission to replace an existing file. The checks run
// from refusal to replacement, because the earlier ones need the old content still in place.
TEST_P(TestLibXMLTabelle, UnFileEsistenteSiSostituisceSoloSeRichiesto) {
    CreaTabellaCompleta(QStringLiteral("origine"));
    const QString File = Cartella.Percorso(QStringLiteral("t.xml"));
    ScriviFileTest(File, "vecchio");
    EXPECT_FALSE(TabellaToXML(QStringLiteral("origine"), File, false));
    EXPECT_EQ(LeggiFileTest(File), QByteArray("vecchio"));
    // A dataset that cannot be written leaves the old file as it was.
    TVirtualTable SenzaColonne;
    // Replacing is allowed here, yet a dataset without columns fails. The old file may therefore
    // be given up only once the new one has been written successfully.
    EXPECT_FALSE(UniDB->TabellaToXML(&SenzaColonne, File, true));
    EXPECT_EQ(LeggiFileTest(File), QByteArray("vecchio"));
    EXPECT_TRUE(TabellaToXML(QStringLiteral("origine"), File, true));
    EXPECT_TRUE(LeggiFileTest(File).startsWith("<?xml"));
    // A table that cannot be read writes nothing and says so.
    const QString Mancante = Cartella.Percorso(QStringLiteral("mancante.xml"));
    EXPECT_FALSE(TabellaToXML(QStringLiteral("non_esiste"), Mancante, true));
    // The failure must not leave even an empty file behind.
    EXPECT_FALSE(QFileInfo::exists(Mancante));
}

TEST_P(TestLibXMLTabelle, SuTabellaEsistenteNonCaricaNulla) {
    CreaTabellaCompleta(QStringLiteral("origine"));
    const QString File = Cartella.Percorso(QStringLiteral("origine.xml"));
    ASSERT_TRUE(TabellaToXML(QStringLiteral("origine"), File, false));
    // Makes the outcome visible in the row count: 2 rows remain if the load did nothing, while a
    // load that put AAA back would give more.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from origine where key1 = \"AAA\"")));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(XMLToTabella(File, QStringLiteral("origine")));
    EXPECT_TRUE(TestiMostrati().join('\n').contains(QStringLiteral("Tabella già presente")));
    EXPECT_EQ(Righe(QStringLiteral("origine")).size(), 2);
}

// Files that cannot be loaded leave no table behind and name what is wrong.
TEST_P(TestLibXMLTabelle, FileNonCaricabiliSonoRifiutati) {
    CreaTabellaCompleta(QStringLiteral("origine"));
    const QString Buono = Cartella.Percorso(QStringLiteral("buono.xml"));
    ASSERT_TRUE(TabellaToXML(QStringLiteral("origine"), Buono, false));
    const QByteArray Testo = LeggiFileTest(Buono);
    // Leaves the XML well formed but declares figli with the pair number/i4, for which the loader
    // has no column type. The expected texts would not appear if the replacement had found
    // nothing.
    const QByteArray Intero = QByteArray(Testo).replace("rs:dbtype=\"currency\"", "rs:dbtype=\"i4\"");
    // A value that does not fit its column as the file declares it: one engine would refuse it,
    // the other keep it; both refuse it, naming the file's line.
    const auto Sostituito = [&](const char* Da, const char* A) {
        const QByteArray r = QByteArray(Testo).replace(Da, A);
        // Without this check, a change in how the writer formats a value would leave the text
        // untouched, and the case would then load a good file.
        EXPECT_NE(r, Testo) << Da;
        return r;
    };
    const QString Posizione =
        QStringLiteral("File: ") + Cartella.Percorso(QStringLiteral("rotto.xml")) + QStringLiteral(", riga ") +
        QString::number(Testo.left(Testo.indexOf("key1=\"AAA\"")).count('\n') + 1);
    // The day exists, but it is written day first where the file's own form is year, month, day.
    const QByteArray ValoreErrato = Sostituito("nascita=\"1980-02-29\"", "nascita=\"29/02/1980\"");
    // Righe holds fragments that must each appear somewhere in the messages shown, not complete
    // messages.
    struct TCaso {
        const char* Nome;
        QByteArray Contenuto;
        QStringList Righe;
    };
    // The cases go from a fault in the declarations, through a file cut 60 bytes short, to single
    // values that don't fit: a text past 16 characters, too many whole digits, and "inf", which
    // many number parsers accept. The last one is well-formed markup with no column description.
    const TCaso Casi[] = {
        {"colonna intera",
         Intero,
         {QStringLiteral("Tipo non trovato:"), QStringLiteral("Nome campo: figli"),
          QStringLiteral("DataType: number/i4")}},
        {"troncato",
         Testo.left(Testo.size() - 60),
         {QStringLiteral("File XML non leggibile: "), QStringLiteral("Il file finisce prima della chiusura")}},
        {"valore non valido", ValoreErrato, {QStringLiteral("Nome campo: nascita"), Posizione}},
        {"testo oltre la lunghezza",
         Sostituito("key1=\"AAA\"", "key1=\"AAAAAAAAAAAAAAAAA\""),
         {QStringLiteral("Nome campo: key1"), Posizione}},
        {"cifre intere oltre la colonna",
         Sostituito("importo=\"12345.67891\"", "importo=\"12345678901\""),
         {QStringLiteral("Nome campo: importo"), Posizione}},
        {"numero non finito", Sostituito("figli=\"3\"", "figli=\"inf\""), {QStringLiteral("Nome campo: figli"), Posizione}},
        {"estraneo",
         "<html><body>pagina</body></html>",
         {QStringLiteral("Il file non descrive le colonne di una tabella")}},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString File = Cartella.Percorso(QStringLiteral("rotto.xml"));
        ScriviFileTest(File, c.Contenuto);
        // Clears the messages of the previous case, which could otherwise supply the expected
        // fragments.
        RisponditoreTest().Azzera();
        EXPECT_FALSE(XMLToTabella(File, QStringLiteral("rotta")));
        // The load may fail after it has read the columns, so the half-made table has to be gone
        // as well. A leftover would also make the next case fail for the wrong reason, as an
        // existing table.
        EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("rotta"), false));
        EXPECT_EQ(XMLToTabellaVirtuale(File), nullptr);
        // Joins the messages of both loads, into the database and into memory, so a fragment
        // counts wherever it appears.
        const QString Mostrato = TestiMostrati().join('\n');
        for (const QString& r : c.Righe)
            EXPECT_TRUE(Mostrato.contains(r)) << Mostrato.toStdString();
    }
    RisponditoreTest().Azzera();
    EXPECT_EQ(XMLToTabellaVirtuale(Cartella.Percorso(QStringLiteral("manca.xml"))), nullptr);
    EXPECT_TRUE(TestiMostrati().join('\n').contains(QStringLiteral("File XML non trovato: ")));
}

// A file written by another installation, with single quotes and attributes in another order,
// loads like ours.
TEST_P(TestLibXMLTabelle, LeggeIFileConsegnatiNelFormatoRowset) {
    const QString File = Cartella.Percorso(QStringLiteral("comuni.xml"));
    // The first row gives nome before codice and the second has no aliquota at all, so values must
    // be matched by attribute name and a missing attribute read as null.
    ScriviFileTest(File,
           "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
           " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
           " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\r\n"
           "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly' rs:updatable='true'>\r\n"
           "<s:AttributeType name='codice' rs:number='1' rs:nullable='true'>"
           "<s:datatype dt:maxLength='4' rs:dbtype='str' dt:type='string'/></s:AttributeType>\r\n"
           "<s:AttributeType name='nome' rs:number='2'><s:datatype dt:type='string' dt:maxLength='40'/>"
           "</s:AttributeType>\r\n"
           "<s:AttributeType name='aliquota' rs:number='3'>"
           "<s:datatype dt:type='number' rs:dbtype='numeric' rs:scale='3' "
           "rs:precision='6'/></s:AttributeType>\r\n"
           "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>\r\n"
           "<rs:data><z:row nome='Roma' codice='H501' aliquota='0.9'/>\r\n"
           "<z:row codice='F205' nome='Milano'/></rs:data></xml>\r\n");
    ASSERT_TRUE(XMLToTabella(File, QStringLiteral("comuni")));
    // This table has no key1, so it is ordered by codice, which puts F205 before H501. The columns
    // follow the schema and not the order of the attributes in the row, and 0.9 is shown with a
    // decimal comma.
    EXPECT_EQ(Righe(QStringLiteral("comuni"), QStringLiteral("codice")),
              (QStringList{QStringLiteral("codice=F205|nome=Milano|aliquota=<null>"),
                           QStringLiteral("codice=H501|nome=Roma|aliquota=0,9")}));
}

TEST_P(TestLibXMLTabelle, UnFileLungoRiportaIlProgresso) {
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("lunga"), {{QStringLiteral("key1"), tcText, 8}}));
    // One transaction holds the 120 inserts. The function returns false at the first insert that
    // fails, and the ASSERT turns that into a failure of the test.
    ASSERT_TRUE(UniDB->InTransazione([] {
        for (int i = 1; i <= 120; ++i)
            if (!InsertValoreCampo(QStringLiteral("lunga"), {"key1"}, {QString::number(i)}))
                return false;
        return true;
    }));
    const QString File = Cartella.Percorso(QStringLiteral("lunga.xml"));
    ASSERT_TRUE(TabellaToXML(QStringLiteral("lunga"), File, false));
    QStringList Chiamate;
    // Records each call as text@position/maximum, so one list comparison checks order, texts and
    // numbers together. It returns 0, and the load runs to its end.
    const TProgressCallBack CallBack = [&](const QString& Testo, int Posizione, int Massimo) {
        Chiamate << Testo + u'@' + QString::number(Posizione) + u'/' + QString::number(Massimo);
        return 0;
    };
    ASSERT_TRUE(XMLToTabella(File, QStringLiteral("copia"), CallBack));
    // The load reports in two phases: reading the file, with -1 as the maximum, then copying, with
    // the real total of 120. Both report at 50 and 100 and not at the final 120, and a call with
    // 0/0 stands at each end.
    EXPECT_EQ(Chiamate,
              (QStringList{QStringLiteral("Lettura file: ") + File + QStringLiteral(" in corso..@0/0"),
                           QStringLiteral("Caricamento dati in corso: @50/-1"),
                           QStringLiteral("Caricamento dati in corso: @100/-1"),
                           QStringLiteral("Copia dati in corso...: da lunga.xml a copia@50/120"),
                           QStringLiteral("Copia dati in corso...: da lunga.xml a copia@100/120"),
                           QStringLiteral("@0/0")}));
    EXPECT_EQ(Righe(QStringLiteral("copia")).size(), 120);
}

// A table of many columns goes into the database several rows to a statement, the last statement
// shorter: every row arrives as it was, and the progress still comes every 50 rows.
TEST_P(TestLibXMLTabelle, RigheInPiuIstruzioniArrivanoTutte) {
    TListaCampiDef Campi{{QStringLiteral("key1"), tcText, 8}};
    // Odd columns are decimals and even ones text of 12 characters. With key1 at position 0,
    // Campi[c] is the column named after c.
    for (int c = 1; c < 30; ++c)
        Campi.append({QStringLiteral("c%1").arg(c), c % 2 ? tcFloat : tcText, c % 2 ? 0 : 12});
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("larga"), Campi));
    ASSERT_TRUE(UniDB->InTransazione([&] {
        // 101 is prime, so groups of any size from 2 to 100 rows leave a shorter last one.
        for (int i = 1; i <= 101; ++i) {
            QStringList Nomi{QStringLiteral("key1")};
            // Padded with zeros to four digits, as in 0001 and 0101, so that ordering by this text
            // column follows the row numbers.
            QVariantList Valori{QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))};
            // A value is null when i + c is a multiple of 7: row 1 has nulls in columns 6, 13, 20
            // and 27, row 2 in 5, 12, 19 and 26. The fraction 0.125 is exact in binary, so row
            // 101, column 29 holds exactly 101029.125.
            for (int c = 1; c < 30; ++c) {
                Nomi << Campi[c].Nome;
                // Some values left null, so that rows differ in their attributes.
                Valori << ((i + c) % 7 == 0 ? QVariant()
                           : c % 2       ? QVariant(i * 1000.0 + c + 0.125)
                                         : QVariant(QStringLiteral("r%1c%2").arg(i).arg(c)));
            }
            if (!InsertValoreCampo(QStringLiteral("larga"), Nomi, Valori))
                return false;
        }
        return true;
    }));
    const QString File = Cartella.Percorso(QStringLiteral("larga.xml"));
    ASSERT_TRUE(TabellaToXML(QStringLiteral("larga"), File, false));
    QStringList Passi;
    // Keeps only the positions of the copy phase, because the reading phase reports through the
    // same callback.
    ASSERT_TRUE(XMLToTabella(File, QStringLiteral("copia"), [&](const QString& Testo, int Posizione, int) {
        if (Testo.startsWith(QStringLiteral("Copia")))
            Passi << QString::number(Posizione);
        return 0;
    }));
    EXPECT_EQ(Passi, (QStringList{QStringLiteral("50"), QStringLiteral("100")}));
    const QStringList Attese = Righe(QStringLiteral("larga"));
    ASSERT_EQ(Attese.size(), 101);
    EXPECT_EQ(Righe(QStringLiteral("copia")), Attese);
}

// Instantiates the parameterised tests for the two engines; without an instantiation googletest
// has no parameter to run them with.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibXMLTabelle);
