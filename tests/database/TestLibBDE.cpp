// dBASE tables of earlier years read into in-memory tables: the column of each field type, the
// records left out, and the files and statements refused, on both engines.

#include "database/backup/LibBDE.h"

#include "database/sessione/LibDBValori.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/DbfTest.h"

// Checks the reading of dBASE files in two stages: first the mapping of field descriptors to
// column definitions, which needs no session, then whole files written to a test folder and read
// back through QueryDBFDaFile or QueryDBF. A refusal shows as a false or null result together with
// a dialog. The dialogs pile up in the shared RisponditoreTest, so it is emptied before the checks
// that depend on what was shown.
TEST(TestGetFieldDescListDBF, TipoDiOgniCampo) {
    // Width and decimals decide a numeric column: N 5,0 gives an integer, N 5,2 a percentage, N
    // 7,0 a float. Only text columns keep a size, and a logical field becomes text of size 1.
    const struct {
        TCampoDbf Campo;
        TTipoCampo Tipo;
        int Size;
    } casi[] = {
        {{"C", 'C', 20, 0}, tcText, 20},  {{"N50", 'N', 5, 0}, tcInteger, 0}, {{"N52", 'N', 5, 2}, tcPercent, 0},
        {{"N70", 'N', 7, 0}, tcFloat, 0}, {{"F102", 'F', 10, 2}, tcFloat, 0},  {{"D", 'D', 8, 0}, tcDate, 0},
        {{"L", 'L', 1, 0}, tcText, 1},    {{"M", 'M', 10, 0}, tcMemo, 0},
    };
    QList<TCampoDbf> campi;
    for (const auto& c : casi)
        campi << c.Campo;
    TListaCampiDef lista;
    ASSERT_TRUE(GetFieldDescListDBF(campi, lista));
    // Stops here on a mismatch, since the loop below uses one index for all three lists.
    ASSERT_EQ(lista.size(), campi.size());
    for (int i = 0; i < lista.size(); ++i) {
        EXPECT_EQ(lista[i].Nome, campi[i].Nome);
        EXPECT_EQ(lista[i].Tipo, casi[i].Tipo) << campi[i].Nome.toStdString();
        EXPECT_EQ(lista[i].Size, casi[i].Size) << campi[i].Nome.toStdString();
    }

    RisponditoreTest().Azzera();
    // The list still holds the columns of the call above and field A is valid, yet one bad field
    // must leave it empty.
    EXPECT_FALSE(GetFieldDescListDBF({{"A", 'C', 2, 0}, {"X", 'I', 4, 0}}, lista));
    EXPECT_TRUE(lista.isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Tipo campo non valido\r\nNome campo: X\r\nI")))
        << TestiDialoghi().join(u'|').toStdString();
    EXPECT_TRUE(InitBDEConRiprova());
}

class TestLibBDE : public DatabaseTest {
protected:
    // Without this, dialogs of an earlier test could upset the check that none was shown.
    void Prepara() override { RisponditoreTest().Azzera(); }
    TCartellaTest Cartella;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibBDE);

TEST_P(TestLibBDE, RigheEColonneDelFile) {
    ScriviFileTest(Cartella.Percorso("AU.DBF"),
                   CreaDbf(0x03, 0, {{"KEY1", 'C', 16, 0}, {"PERC", 'N', 5, 2}, {"FLAG", 'L', 1, 0}, {"DATA", 'D', 8, 0}},
                           {{false, {"RSSMRA80A01H501U", "12.50", "T", "20240229"}},
                            {false, {"", "1.00", "F", ""}},
                            {false, {"VRDLGU70B02F205X", "", "F", ""}}}));
    // The file is AU.DBF but au.txt is asked for: neither letter case nor extension has to match.
    TVirtualTable* v = QueryDBFDaFile(Cartella.Percorso("au.txt"));
    ASSERT_NE(v, nullptr) << TestiDialoghi().join(u'|').toStdString();
    EXPECT_EQ(v->NomiCampi(), (QStringList{"key1", "perc", "flag", "data"}));
    // Values are compared as displayed: 12.50 reads 12,5, an empty number 0, an empty date
    // nothing.
    QStringList righe;
    for (v->First(); !v->Eof(); v->Next())
        righe << TestoValore(v->Fields(0)->Value()) + u'|' + TestoValore(v->Fields(1)->Value()) + u'|' +
                     TestoValore(v->Fields(2)->Value()) + u'|' + TestoValore(v->Fields(3)->Value());
    // The record without a key is left out.
    EXPECT_EQ(righe, (QStringList{"RSSMRA80A01H501U|12,5|T|29/02/2024", "VRDLGU70B02F205X|0|F|"}));
    UnlockTabella(v);
    EXPECT_TRUE(TestiDialoghi().isEmpty());
}

TEST_P(TestLibBDE, FileEIstruzioniRifiutati) {
    EXPECT_EQ(QueryDBFDaFile(Cartella.Percorso("manca.dbf")), nullptr);

    ScriviFileTest(Cartella.Percorso("intero.dbf"), CreaDbf(0x03, 0, {{"K", 'C', 2, 0}, {"X", 'I', 4, 0}},
                                                              {{false, {"AA", QByteArray(4, '\0')}}}));
    EXPECT_EQ(QueryDBFDaFile(Cartella.Percorso("intero.dbf")), nullptr);
    EXPECT_TRUE(DialogoMostrato("Tipo campo non valido\r\nNome campo: X"));

    // A file cut short, or one whose header claims 2 GB of records: refused with its name.
    const QByteArray buono = CreaDbf(0x03, 0, {{"K", 'C', 10, 0}}, {{false, {"UNO"}}, {false, {"DUE"}}});
    QByteArray enorme = buono;
    // The header keeps its record count at offset 4; the data still hold two records.
    Le32(enorme, 4, 0x7fffffff);
    // A record takes 11 bytes, deletion flag included, so losing 8 cuts into the second one.
    for (const auto& [nome, dati] : {std::pair{"corto.dbf", buono.left(buono.size() - 8)}, std::pair{"enorme.dbf", enorme}}) {
        // Emptied at each turn, or the first file's dialog would satisfy the second's check.
        RisponditoreTest().Azzera();
        ScriviFileTest(Cartella.Percorso(nome), dati);
        EXPECT_EQ(QueryDBFDaFile(Cartella.Percorso(nome)), nullptr) << nome;
        EXPECT_TRUE(DialogoMostrato("QueryDBF")) << nome;
        EXPECT_TRUE(DialogoMostrato(QLatin1String(nome))) << nome << TestiDialoghi().join(u'|').toStdString();
    }

    RisponditoreTest().Azzera();
    for (const QString& sql : QStringList{QStringLiteral("delete from \"") + Cartella.Percorso("corto.dbf") + u'"',
                               QStringLiteral("select * from x; drop table y")})
        EXPECT_EQ(QueryDBF(sql), nullptr) << sql.toStdString();
    // One dialog for each refused statement.
    EXPECT_EQ(TestiDialoghi().size(), 2);
    EXPECT_TRUE(DialogoMostrato("QueryDBF: istruzione non supportata"));
}
