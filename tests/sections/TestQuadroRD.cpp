// Section RD on the shipped definition, on both engines, computed for the return "…_2" of a person
// whose first return has RD and losses rows of its own: the income of the groups of quantities,
// the partial-taxation regime, the losses of previous years and the collaborators' shares.

#include "sections/QuadroRD.h"

#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "sections/LibModuloQuadro.h"
#include "tests/support/QuadriTest.h"

using namespace CampiRD;

namespace {

constexpr int IdResRD = 30;
constexpr int IdResPerdite = 4;
using TCampi = QList<std::pair<int, QString>>;

} // namespace

class TestQuadroRD : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        // The first return: losses and an RD row that nothing may recompute.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Reale, {{"util_d_02", "900"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRD, Reale, {{Colonna(IdResRD, AltriImporti), "100"}}));
        Dichiarazione(Estesa);
    }
    void PrimaIntatta() {
        EXPECT_DOUBLE_EQ(ValoreRiga(IdResRD, Reale, AltriImporti), 100);
        EXPECT_DOUBLE_EQ(ValoreRiga(IdResRD, Reale, RedditoNetto), 0);
    }
    void Ricalcola(const TCampi& Valori) {
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRD, Estesa, Valori));
        ASSERT_TRUE(RicalcolaQuadroRD()) << MessaggiMostrati();
    }
    double Letto(int IdMask) { return ValoreRiga(IdResRD, Estesa, IdMask); }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroRD();
    }
};

TEST_P(TestQuadroRD, TheRecomputeGivesTheIncome) {
    const struct {
        const char* Caso;
        TCampi RD;
        TCampi Attesi;
    } casi[] = {
        {"a further amount at 30 %", {{AltriImporti, "10000"}, {RegimeParziale, "2"}},
         {{TotaleNetto, "10000"}, {RedditoTitolare, "3000"}, {RedditoNetto, "3000"}}},
        {"at 50 % and at 10 %", {{AltriImporti, "10000"}, {RegimeParziale, "1"}}, {{RedditoTitolare, "5000"}}},
        {"at 10 %", {{AltriImporti, "10000"}, {RegimeParziale, "4"}}, {{RedditoTitolare, "1000"}}},
        // A code kept after "Continua" reduces nothing, as an empty one.
        {"another code", {{AltriImporti, "10000"}, {RegimeParziale, "7"}}, {{RedditoTitolare, "10000"}}},
        {"the collaborators' shares", {{AltriImporti, "10000"}, {QuotaFamiliare1, "20"}, {QuotaFamiliare2, "10,5"}},
         {{TotaleQuoteFamiliari, "30.5"}, {QuotaTitolare, "69.5"}, {RedditoFamiliari, "3050"},
          {RedditoTitolare, "6950"}}},
        {"first-group quantities only", {{1612, "10"}, {1632, "5"}},
         {{1613, "564"}, {1633, "5"}, {TotalePrimoGruppo, "569"}, {SecondoGruppo, "0"}, {Differenza, "0"},
          {RedditoConvertito, "0"}}},
        {"the converted difference", {{1637, "2"}, {1718, "1"}, {1612, "1"}},
         {{1638, "3500"}, {1719, "240"}, {TotaleSecondoGruppo, "3740"}, {PrimoGruppoConvertito, "238"},
          {Differenza, "3502"}, {RedditoConvertito, "205"}, {Totale, "205"}}},
        {"the lower factor", {{1637, "2"}, {CoefficienteRidotto, "X"}}, {{RedditoConvertito, "102"}}},
        {"a proportional item without quantity", {{ImportoProporzionale, "1000"}, {ValoreProporzionale, "50"}},
         {{EccedenzaProporzionale, "1000"}, {RedditoProporzionale, "0"}}},
        {"a proportional item", {{ImportoProporzionale, "1000"}, {QuantitaProporzionale, "100"},
                                 {ValoreProporzionale, "50"}},
         {{EccedenzaProporzionale, "800"}, {RedditoProporzionale, "400"}}},
        {"the second item's remainder is never negative",
         {{ImportoProporzionale2, "100"}, {QuantitaProporzionale2, "100"}, {ValoreProporzionale2, "50"}},
         {{EccedenzaProporzionale2, "0"}, {RedditoProporzionale2, "0"}}},
        {"the flat-rate items", {{Forfetario15, "1000"}, {Forfetario25, "1000"}, {Forfetario5, "1000"}},
         {{TotaleForfetario, "450"}, {Totale, "450"}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        ASSERT_NO_FATAL_FAILURE(Ricalcola(c.RD));
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(Letto(idMask), atteso.toDouble()) << idMask;
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    PrimaIntatta();
}

// The losses of the return's own row are set against the income, at most the income: the user is
// told, also when RD is recomputed without a window.
TEST_P(TestQuadroRD, LossesBeyondTheIncomeAreCappedAndPointedOut) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Estesa, {{"util_d_02", "4000"}, {"xxutil_d_x", "1000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{AltriImporti, "3000"}}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Verificare il prospetto perdite in quanto la perdita\r\n"
                                               "indicata è superiore a quello utilizzabile")))
        << MessaggiMostrati();
    EXPECT_DOUBLE_EQ(Letto(Perdite), 3000);
    EXPECT_DOUBLE_EQ(Letto(RedditoNetto), 0);

    RisponditoreTest().Azzera();
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{AltriImporti, "8000"}, {PerditeAnniPrecedenti1, "4000"},
                                       {PerditeAnniPrecedenti2, "2000"}}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Le perdite indicate nei di cui anni"))) << MessaggiMostrati();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Verificare il prospetto perdite")));
    EXPECT_DOUBLE_EQ(Letto(Perdite), 5000);
    EXPECT_DOUBLE_EQ(Letto(RedditoNetto), 3000);

    // A negative total of losses is none.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResPerdite) + " set util_d_02 = -9000 where key1 = \"" + Estesa + "\""));
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{AltriImporti, "8000"}}));
    EXPECT_DOUBLE_EQ(Letto(Perdite), 0);
    EXPECT_DOUBLE_EQ(Letto(RedditoNetto), 8000);
    PrimaIntatta();
}

// Without the losses table the income stays whole.
TEST_P(TestQuadroRD, AMissingLossesTableCountsNoLoss) {
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(IdResPerdite)));
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRD, Estesa, {{AltriImporti, "3000"}}));
    EXPECT_TRUE(RicalcolaQuadroRD());
    EXPECT_DOUBLE_EQ(Letto(Perdite), 0);
    EXPECT_DOUBLE_EQ(Letto(RedditoNetto), 3000);
}

// Entering a share after the total passed 49 % shows the limit; the value stays as typed. The
// computed fields are read-only, the regime's list holds three codes, a new row takes the activity
// code of the registry card.
TEST_P(TestQuadroRD, TheMaskPointsOutTheSharesLimit) {
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"cod_att_", "012345"}}));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        EXPECT_EQ(GetMaskString(Attivita), QStringLiteral("012345"));
        ASSERT_TRUE(V.Digita(QuotaFamiliare1, QStringLiteral("30")));
        V.Esci();
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("49%")));
        ASSERT_TRUE(V.Digita(QuotaFamiliare2, QStringLiteral("25")));
        V.Esci();
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, GetMaskObj(QuotaFamiliare3)));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Il Totale Quote Familiari non può essere superiore al 49%\r\n"
                                                   "Eccetto per le Imprese Coniugali,che possono raggiungere\r\n"
                                                   "il 50%.")))
            << MessaggiMostrati();
        EXPECT_EQ(GetMaskFloat(QuotaFamiliare2), 25);
        ASSERT_TRUE(V.Digita(RegimeParziale, QStringLiteral("1")));
        EXPECT_EQ(GetMaskCountComboBox(RegimeParziale), 3);
        for (const int id : {int(TotaleQuoteFamiliari), 1613, 1719, int(TotaleSecondoGruppo), int(Perdite)}) {
            V.Digita(id, QStringLiteral("1"));
            EXPECT_TRUE(GetMaskObj(id)->ReadOnly()) << id;
        }
        V.Digita(AltriImporti, QStringLiteral("1"));
        EXPECT_FALSE(GetMaskObj(AltriImporti)->ReadOnly());
    }));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRD);
