#include "tests/support/DatabaseTest.h"

class TestLibDBSessione : public DatabaseTest {};

TEST_P(TestLibDBSessione, LaSessioneEConnessaAlDatabaseDiProva) {
    ASSERT_NE(UniDB, nullptr);
    EXPECT_TRUE(UniDB->Connesso());
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    ASSERT_TRUE(EseguiSQL("create table t (key1 varchar(16), n decimal(15,5))"));
    ASSERT_TRUE(EseguiSQL("insert into t (key1, n) values (\"ABC\", 1.5)"));
    TUniQuery* q = EseguiQuery("select * from t where key1 = \"abc\"");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(q->FieldByName("n")->AsFloat(), 1.5);
    ChiudiQuery(q);
    EXPECT_EQ(q, nullptr);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBSessione);
