// Section RQ on the shipped definition, on both engines, computed for the return "…_2" of a person
// whose first return has RN, frontispiece and RE rows of its own: the substitute taxes, the IRPEF
// excess of RN, the exceptional-events code and the ISA amounts of the business sections.

#include "sections/QuadroRQ.h"

#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "tests/support/QuadriTest.h"

using namespace CampiRQ;

namespace {

constexpr int IdResRQ = 23;
constexpr int IdResRE = 14;
using TCampi = QList<std::pair<int, QString>>;

} // namespace

class TestQuadroRQ : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The first return: ISA ticked, an IRPEF excess, an RE amount that must not count.
        ASSERT_TRUE(EseguiSQL("update " + TabellaFrontespizio + " set key14 = \"X\", eventi2002 = \"3\""));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Reale, {{"n41_2", "999"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRE, Reale, {{"key84", "7000"}, {"key86", "70"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
    }
    void Frontespizio(const QString& Isa, const QString& Eventi) {
        ASSERT_TRUE(EseguiSQL("update " + TabellaFrontespizio + " set key14 = \"" + Isa + "\", eventi2002 = \"" +
                              Eventi + "\" where key1 = \"" + Estesa + "\""));
    }
    void Ricalcola(const TCampi& Valori) {
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRQ, Estesa, Valori));
        ASSERT_TRUE(RicalcolaQuadro(QuadroRQ())) << MessaggiMostrati();
    }
    double Letto(int IdMask) { return ValoreRiga(IdResRQ, Estesa, IdMask); }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroRQ();
    }
};

TEST_P(TestQuadroRQ, TheRecomputeGivesTheTaxes) {
    const struct {
        const char* Caso;
        const char* Eccedenza; // RN's n41_2; nullptr: no RN row
        TCampi RQ;
        TCampi Attesi;
    } casi[] = {
        {"the IRPEF excess set against the 19 % tax", "500", {{Importo19, "1000"}, {Scomputo19, "50"}},
         {{Imposta19, "190"}, {EccedenzaIrpef, "140"}, {Dovuta19, "0"}}},
        {"an amount set against it beyond the tax", "500", {{Importo19, "1000"}, {Scomputo19, "300"}},
         {{Scomputo19, "190"}, {EccedenzaIrpef, "0"}, {Dovuta19, "0"}}},
        {"no RN row", nullptr, {{Importo19, "1000"}}, {{EccedenzaIrpef, "0"}, {Dovuta19, "190"}}},
        {"four instalments", nullptr, {{Importo20a, "4000"}, {Importo20b, "6000"}, {NumeroRate, "4"}},
         {{Totale20, "10000"}, {Imposta20, "2000"}, {Rata20, "500"}}},
        {"no instalments", nullptr, {{Importo20a, "4000"}, {Importo20b, "6000"}}, {{Rata20, "2000"}}},
        {"the 10 % tax", nullptr, {{Importo10, "1000"}}, {{Imposta10, "100"}, {Quarto10, "25"}}},
        {"a balance to pay", nullptr,
         {{Importo25, "1000"}, {Crediti25, "100"}, {Eccedenza25, "300"}, {Versamenti25, "0"}},
         {{Imposta25, "250"}, {Eccedenza25, "100"}, {Debito25, "250"}, {Credito25, "0"}}},
        {"a credit", nullptr, {{Importo25, "1000"}, {Crediti25, "100"}, {Eccedenza25, "300"}, {Versamenti25, "400"}},
         {{Debito25, "0"}, {Credito25, "150"}}},
        {"the floor", nullptr, {{BaseMinimo, "10000"}, {ImportoMinimo, "100"}}, {{ImportoMinimo, "360"}}},
        {"above the floor", nullptr, {{BaseMinimo, "10000"}, {ImportoMinimo, "500"}}, {{ImportoMinimo, "500"}}},
        {"the 12.5 % tax", nullptr, {{ImportoDifferenza, "2000"}, {DeduzioneDifferenza, "400"}}, {{Imposta125, "200"}}},
        {"no negative difference", nullptr, {{ImportoDifferenza, "1000"}, {DeduzioneDifferenza, "1200"}},
         {{Imposta125, "0"}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRNSaldo) + " where key1 = \"" + Estesa + "\""));
        if (c.Eccedenza) {
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Estesa, {{"n41_2", c.Eccedenza}}));
        }
        ASSERT_NO_FATAL_FAILURE(Ricalcola(c.RQ));
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(Letto(idMask), atteso.toDouble()) << idMask;
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Field 124 stays only with a numeric exceptional-events code of the return's own frontispiece.
TEST_P(TestQuadroRQ, TheExceptionalEventsCodeKeepsField124) {
    const struct {
        const char* Eventi;
        double Atteso;
    } casi[] = {{"", 0}, {"A1", 0}, {"3", 700}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Eventi);
        ASSERT_NO_FATAL_FAILURE(Frontespizio({}, QString::fromLatin1(c.Eventi)));
        ASSERT_NO_FATAL_FAILURE(Ricalcola({{EventiEccezionali, "700"}, {Importo10, "100"}}));
        EXPECT_DOUBLE_EQ(Letto(EventiEccezionali), c.Atteso);
    }
}

// With the ISA box the two columns are the business sections' ISA amounts of this return; without
// it they are 0. A first column without the second refuses the save.
TEST_P(TestQuadroRQ, TheISAColumnsComeFromTheBusinessSections) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRE, Estesa, {{"key84", "800"}}));
    ASSERT_NO_FATAL_FAILURE(Frontespizio(QStringLiteral("X"), {}));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(GetMaskFloat(ColonnaISA1), 800);
        EXPECT_EQ(GetMaskFloat(ColonnaISA2), 0);
        EXPECT_FALSE(F.SalvaMaschera(false, true));
    }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("RQ col.2 non compilata"))) << MessaggiMostrati();

    RisponditoreTest().Azzera();
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResRE) + " set key86 = 100 where key1 = \"" + Estesa + "\""));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(GetMaskFloat(ColonnaISA1), 800);
        EXPECT_EQ(GetMaskFloat(ColonnaISA2), 100);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));

    ASSERT_NO_FATAL_FAILURE(Frontespizio({}, {}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{ColonnaISA1, "800"}, {ColonnaISA2, "100"}, {Importo10, "100"}}));
    EXPECT_DOUBLE_EQ(Letto(ColonnaISA1), 0);
    EXPECT_DOUBLE_EQ(Letto(ColonnaISA2), 0);
}

// The second column alone refuses the save too; the instalments' list holds the five numbers.
TEST_P(TestQuadroRQ, TheSecondColumnAloneIsRefused) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRE, Estesa, {{"key86", "50"}}));
    ASSERT_NO_FATAL_FAILURE(Frontespizio(QStringLiteral("X"), {}));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_EQ(GetMaskFloat(ColonnaISA2), 50);
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        ASSERT_TRUE(V.Digita(NumeroRate, QStringLiteral("5")));
        EXPECT_EQ(GetMaskCountComboBox(NumeroRate), 5);
        EXPECT_EQ(GetMaskValoreComboBox(NumeroRate, 1, {}), QStringLiteral("1"));
    }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("RQ col.1 non compilata"))) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRQ);
