// The totals other sections read of the current return: only the return's own rows, only the
// rows a reader names, and 0 (after a message) when a table cannot be read.

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "tests/support/CalcoloTest.h"

class TestLibDatiDichiaranteLetture : public TCalcoloTest {};

TEST_P(TestLibDatiDichiaranteLetture, SommeDelleSoleRigheRichieste) {
    // RC: type-9 lines on every line and row, capped; the other return's rows never count.
    InserisciRiga(7, {{"key2", "1"}, {"rc001001", "9"}, {"rc001003", "6000"}, {"rc002001", "8"}, {"rc002003", "5000"}});
    InserisciRiga(7, {{"key2", "2"}, {"rc002001", "9"}, {"rc002003", "3000"}, {"rc003001", "9"}, {"rc003003", "2000"}});
    InserisciRiga(7, Estesa, {{"key2", "1"}, {"rc001001", "9"}, {"rc001003", "9000"}});
    EXPECT_EQ(recuperoRCTipo9(), 11000);
    InserisciRiga(7, {{"key2", "3"}, {"rc001001", "9"}, {"rc001003", "4500"}});
    EXPECT_EQ(recuperoRCTipo9(), 15000);

    // CR holds one row per return: its code selects it or not.
    InserisciRiga(42, {{"cr31_1_20", "17"}, {"cr31_2_20", "150"}, {"cr31_5_25", "7"}, {"cr31_4_20", "6"}});
    InserisciRiga(42, Estesa, {{"cr31_1_20", "17"}, {"cr31_2_20", "1000"}});
    double a = -1, b = -1, c = -1, d = -1, e = -1, f = -1;
    recuperoCR31(17, a, b, c, d, e, f);
    EXPECT_EQ(QList<double>({a, b, c, d, e, f}), QList<double>({150, 0, 0, 7, 0, 6}));
    for (const int altro : {18, 99}) {
        recuperoCR31(altro, a, b, c, d, e, f);
        EXPECT_EQ(QList<double>({a, b, c, d, e, f}), QList<double>({0, 0, 0, 0, 0, 0})) << altro;
    }

    InserisciRiga(84, {{"key2", "1"}, {"di001001", "4001"}, {"di001003", "300"}});
    InserisciRiga(84, {{"key2", "2"}, {"di001001", "4002"}, {"di001003", "40"}});
    InserisciRiga(84, {{"key2", "3"}, {"di001001", "4001"}, {"di001003", "5"}});
    EXPECT_EQ(recuperoDI(QStringLiteral("4001")), 305);
    // A code with a quote is a value like any other.
    EXPECT_EQ(recuperoDI(QStringLiteral("40\"01")), 0);

    InserisciRiga(34, {{"key2", "1"}, {"quadrodico", "RF"}, {"rs002001", "70"}, {"rs037010", "1"}});
    InserisciRiga(34, {{"key2", "2"}, {"quadrodico", "RG"}, {"rs002001", "80"}, {"rs037010", "2"}});
    InserisciRiga(34, {{"key2", "3"}, {"quadrodico", "rf"}, {"rs002001", "9"}});
    EXPECT_EQ(recuperors(QStringLiteral("RF"), QStringLiteral("rs002001")), 79);
    EXPECT_EQ(recuperoRS037010(), 3);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestLibDatiDichiaranteLetture, QuadroLMTabellaMancanteEValoriIllegibili) {
    // LM line 38, replaced by the effective amount when lines 32 and 33 hold something.
    InserisciRiga(9, {{"lm038001", "700"}, {"lm38_eff_cpb", "900"}});
    EXPECT_EQ(recuperoLM38(), 700);
    ASSERT_TRUE(UpdateValoreCampo(Tabella(9), "key1", Reale, {"lm033001"}, {1}));
    EXPECT_EQ(recuperoLM38(), 900);
    ASSERT_TRUE(UpdateValoreCampo(Tabella(9), "key1", Reale, {"lm033001", "lm032002"}, {1, -1}));
    EXPECT_EQ(recuperoLM38(), 700);

    // A table that cannot be read gives 0, and the user is told why.
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(34)));
    EXPECT_EQ(recuperoRS037010(), 0);
    EXPECT_EQ(recuperors(QStringLiteral("RF"), QStringLiteral("rs002001")), 0);
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());

    // Amounts read from text: numbers with either decimal mark; anything else is nothing.
    for (const auto& [valore, importo] : QList<std::pair<QVariant, double>>{
             {QVariant(), 0}, {QStringLiteral("12.5"), 12.5}, {QStringLiteral(" 12,5 "), 12.5},
             {QStringLiteral("abc"), 0}, {QStringLiteral(""), 0}, {qQNaN(), 0}, {qInf(), 0}, {-3, -3}})
        EXPECT_EQ(ValoreImporto(valore), importo) << valore.toString().toStdString();
}

TEST_P(TestLibDatiDichiaranteLetture, ConcordatoPreventivoUnaCondizioneBasta) {
    const struct {
        int IdRes;
        TValori Valori;
    } condizioni[] = {
        {48, {{"cp001001", "1"}}}, {48, {{"cp007001", "1"}}}, {48, {{"cp002001", "1"}}}, {48, {{"cp009001", "1"}}},
        {27, {{"key2", "1"}, {"f58_3d", "X"}}}, {27, {{"key2", "1"}, {"f58_3a", "5"}}}, {27, {{"key2", "1"}, {"f58_3b", "5"}}},
        {32, {{"key2", "1"}, {"g26_3d", "X"}}}, {32, {{"key2", "1"}, {"g26_3a", "5"}}}, {32, {{"key2", "1"}, {"g26_3b", "5"}}},
        {25, {{"key2", "1"}, {"c13a", "X"}}},   {25, {{"key2", "1"}, {"c14", "1"}}},
        {22, {{"key2", "1"}, {"c14a", "X"}}},   {22, {{"key2", "1"}, {"c15", "1"}}},
    };
    EXPECT_FALSE(EsisteConcordatoPreventivo());
    for (const auto& c : condizioni) {
        // On the other return only, it is not this return's arrangement.
        InserisciRiga(c.IdRes, Estesa, c.Valori);
        EXPECT_FALSE(EsisteConcordatoPreventivo()) << c.IdRes;
        InserisciRiga(c.IdRes, c.Valori);
        EXPECT_TRUE(EsisteConcordatoPreventivo()) << c.IdRes << " " << c.Valori.first().first.toStdString();
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(c.IdRes)));
    }
    // Amounts that are not above 0 do not show it either.
    InserisciRiga(27, {{"key2", "1"}, {"f58_3a", "-5"}, {"f58_3b", "0"}});
    EXPECT_FALSE(EsisteConcordatoPreventivo());

    InserisciRiga(48, {{"cp001002", "3"}});
    EXPECT_TRUE(EsistonoImportiQuadroCP());
    EXPECT_FALSE(EsisteConcordatoPreventivo());
}

TEST_P(TestLibDatiDichiaranteLetture, PercentualiAccontoDagliISA) {
    const auto percentuali = [] {
        double prima = 0, seconda = 0;
        DeterminaPercentualiAcconto(prima, seconda);
        return std::pair{prima, seconda};
    };
    const std::pair<double, double> ordinarie{40, 60}, isa{50, 50};
    EXPECT_EQ(percentuali(), ordinarie);

    InserisciRiga(26, {{"part_isa", "X"}});
    EXPECT_EQ(percentuali(), isa);
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(26)));
    InserisciRiga(34, {{"key2", "1"}, {"rs430000", "X"}});
    EXPECT_EQ(percentuali(), isa);
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(34)));

    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2025_isa"),
                                          "key1:A:6;descr:A:250\n461100;Intermediari\n016100;Attività\n"));
    // A code that is not in the table, then one that is, on the first RF row.
    InserisciRiga(27, {{"key2", "1"}, {"cod_att_", "999999"}});
    InserisciRiga(27, {{"key2", "2"}, {"cod_att_", "461100"}});
    EXPECT_EQ(percentuali(), ordinarie);
    ASSERT_TRUE(EseguiSQL("update " + Tabella(27) + " set cod_att_ = \"461100\" where key2 = 1"));
    EXPECT_EQ(percentuali(), isa);
    // Excluded from ISA: the code is not looked up.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(27) + " set esclusion2 = \"3\""));
    EXPECT_EQ(percentuali(), ordinarie);
    // Another section's code still counts; the other return's never does.
    InserisciRiga(9, Estesa, {{"lm022001", "016100"}});
    EXPECT_EQ(percentuali(), ordinarie);
    InserisciRiga(9, {{"lm022001", "016100"}});
    EXPECT_EQ(percentuali(), isa);
    // A section that cannot be read leaves the percentages found so far.
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(26)));
    EXPECT_EQ(percentuali(), ordinarie);
}

TEST_P(TestLibDatiDichiaranteLetture, RedditiDellaFranchigia) {
    InserisciRiga(7, {{"key2", "1"}, {"rc001001", "8"}, {"rc001003", "6000"}, {"rc003001", "8"}, {"rc003003", "4000"}});
    InserisciRiga(7, {{"key2", "2"}, {"rc002001", "2"}, {"rc002003", "7000"}});
    InserisciRiga(15, {{"l29col1", "12000"}, {"l29col2", "8000"}});
    InserisciRiga(14, Estesa, {{"e21_4_24", "500"}});
    double c = -1, l = -1, e = -1;
    LeggiRedditiFranchigia15000(c, l, e);
    EXPECT_EQ(QList<double>({c, l, e}), QList<double>({10000, 20000, 0}));
    RipartisciFranchigia15000(c, l, e);
    EXPECT_EQ(QList<double>({c, l, e}), QList<double>({5000, 10000, 0}));
}

TEST_P(TestLibDatiDichiaranteLetture, TotaleRedditoDelQuadroRN) {
    // RN holds one row per return: the total is the current return's, whatever the other holds.
    const struct {
        const char* Reale;  // n1_1_12 of the return of Reale; nullptr: no row
        const char* Estesa; // of the further return
        bool SuEstesa;      // the further return is the current one
        double Totale;
    } casi[] = {
        {nullptr, nullptr, false, 0},
        {"32500", nullptr, false, 32500},
        {"32500", "9000", false, 32500},
        {nullptr, "9000", false, 0},
        {"32500", "9000", true, 9000},
        {"-1200", nullptr, false, -1200}, // a loss reads as it stands
        {"", nullptr, false, 0},          // a row without the amount
    };
    const QString reale = PrgConf.CurrDich.CodFiscEsteso;
    for (const auto& c : casi) {
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(19)));
        if (c.Reale)
            InserisciRiga(19, Reale, *c.Reale ? TValori{{"n1_1_12", c.Reale}} : TValori{{"n1_4", "1"}});
        if (c.Estesa)
            InserisciRiga(19, Estesa, {{"n1_1_12", c.Estesa}});
        PrgConf.CurrDich.CodFiscEsteso = c.SuEstesa ? Estesa : reale;
        EXPECT_EQ(recuperoN1_1_12(), c.Totale) << (c.Reale ? c.Reale : "-") << " " << (c.Estesa ? c.Estesa : "-") << " " << c.SuEstesa;
    }
    // Without a current return there is nothing to read.
    PrgConf.CurrDich.CodFiscEsteso.clear();
    EXPECT_EQ(recuperoN1_1_12(), 0);
    PrgConf.CurrDich.CodFiscEsteso = reale;
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // A table that cannot be read gives 0, and the user is told why.
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(19)));
    EXPECT_EQ(recuperoN1_1_12(), 0);
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDatiDichiaranteLetture);
