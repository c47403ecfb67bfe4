// The temporary lookup table of the central registry, built from the model's registry table.

#include "shell/LibInfoPC.h"
#include "tests/support/ModelloTest.h"

namespace {

// Checks that the lookup copy follows the registry: it is built on the first call, rebuilt with
// the current rows on the second, and given up once the registry table is gone. The table name
// left in PrgConf is what links the steps.
class TestLookupAnagrafica : public TModelloTest {};

TEST_P(TestLookupAnagrafica, RicostruitaAOgniChiamata) {
    ASSERT_TRUE(CaricaModello());
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table au_2025 (key1 varchar(16), part_iva varchar(11), "
                                         "cogn_rag_s varchar(60), nome varchar(30), "
                                         "comune varchar(40))")));
    ASSERT_TRUE(
        EseguiSQL(QStringLiteral("insert into au_2025 (key1, part_iva, cogn_rag_s, nome, comune) values "
                                 "(\"RSSMRA80A01H501U\", \"\", \"Rossi\", \"Mario\", \"Roma\")")));
    int ricariche = 0;
    // Captures a local by reference, so it is cleared before the test ends.
    RicaricaLookupMainForm = [&] { ++ricariche; };
    AggiornaTabellaLookupAnagraficaUnica();
    // The expected name joins a fixed prefix and the database name in lower case.
    const QString atteso = QStringLiteral("#au_2025_") + NomeDatabase().toLower();
    EXPECT_EQ(PrgConf.LookupAU.NomeTabella, atteso);
    EXPECT_EQ(ricariche, 1);

    // Gives the row count of the copy, or -1 when the query fails, which keeps a missing table
    // apart from an empty one.
    auto righe = [&] {
        TUniQuery* q = EseguiQuery(QStringLiteral("select key1, cogn_rag_s from ") + atteso);
        int n = q ? q->RecordCount() : -1;
        if (q && n > 0) {
            EXPECT_EQ(q->FieldByName(QStringLiteral("cogn_rag_s"))->AsString(), QStringLiteral("Rossi"));
        }
        ChiudiQuery(q);
        return n;
    };
    EXPECT_EQ(righe(), 1);

    // A second call drops the old copy and takes the registry as it is now.
    ASSERT_TRUE(EseguiSQL(
        QStringLiteral("insert into au_2025 (key1, cogn_rag_s) values (\"BNCLCU70B02F205X\", \"Bianchi\")")));
    AggiornaTabellaLookupAnagraficaUnica();
    // The name stays the same, so the second row can only come from a rebuilt copy.
    EXPECT_EQ(PrgConf.LookupAU.NomeTabella, atteso);
    EXPECT_EQ(righe(), 2);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    // Without the registry table the name is emptied.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table au_2025")));
    AggiornaTabellaLookupAnagraficaUnica();
    EXPECT_TRUE(PrgConf.LookupAU.NomeTabella.isEmpty());
    RicaricaLookupMainForm = nullptr;
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLookupAnagrafica);

} // namespace
