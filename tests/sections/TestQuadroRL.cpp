// Section RL on both engines, headless. The computations run on the return "…_2" of a person whose
// first return holds a row of its own: every case must leave that row as it was, and read the
// person's one registry card for the birth date.

#include "sections/QuadroRL.h"

#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Prg.h"
#include "sections/LibModuloQuadro.h"
#include "sections/QuadroRM.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

using namespace CampiRL;

namespace {

constexpr int IdResRL = 15;

} // namespace

class TestQuadroRL : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        // The first return's row, which no computation of the further one may touch.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRL, Reale, {{Colonna(IdResRL, CompensiSportivi), "1"},
                                                               {Colonna(IdResRL, CompensiForfetari), "1"}}));
        Dichiarazione(Estesa);
    }
    // The first return's row as it was stored: nothing computed into it.
    void PrimaIntatta() {
        for (const auto& [idMask, valore] :
             {std::pair{CompensiSportivi, 1.0}, {CompensiForfetari, 1.0}, {ParteEsente, 0.0}, {DeduzioneForfetaria, 0.0}})
            EXPECT_DOUBLE_EQ(ValoreRiga(IdResRL, Reale, idMask), valore) << idMask;
    }
    // Stores the further return's row with the values by field and recomputes it.
    void Ricalcola(const QList<std::pair<int, QString>>& Valori) {
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRL, Estesa, Valori));
        ASSERT_TRUE(RicalcolaQuadro(DescrittoreQuadroRL())) << MessaggiMostrati();
    }
    double Letto(int IdMask) { return ValoreRiga(IdResRL, Estesa, IdMask); }
    // The person's registry card with that birth date.
    void NatoIl(const char* Data) {
        ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(0)));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"datanascit", Data}}));
    }
};

// The amateur sports payments: an exempt band of 10,000, a band under final withholding that ends
// at the law's 20,658.28, the rest taxable; the withholding beyond the final one counts as paid.
TEST_P(TestQuadroRL, AmateurSportsPaymentsAreSplitIntoTheirBands) {
    struct TCaso {
        const char* Compensi;
        const char* Ritenute;
        double Esente, RitenutaImposta, Imponibile, Ritenuta, Scomputo;
    };
    const TCaso casi[] = {
        {"25000", "2000", 10000, 15000, 0, 3450, 0},
        {"40000", "0", 10000, 20658.28, 9341.72, 4751.40, 0},
        {"40000", "5000", 10000, 20658.28, 9341.72, 4751.40, 248.60},
        {"6000", "0", 6000, 0, 0, 0, 0},
        {"0", "500", 0, 0, 0, 0, 500},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Compensi);
        ASSERT_NO_FATAL_FAILURE(Ricalcola({{CompensiSportivi, c.Compensi}, {RitenuteOperate, c.Ritenute}}));
        EXPECT_DOUBLE_EQ(Letto(ParteEsente), c.Esente);
        EXPECT_DOUBLE_EQ(Letto(ParteRitenutaImposta), c.RitenutaImposta);
        EXPECT_DOUBLE_EQ(Letto(ParteImponibile), c.Imponibile);
        EXPECT_DOUBLE_EQ(Letto(RitenutaImposta), c.Ritenuta);
        EXPECT_DOUBLE_EQ(Letto(RitenuteScomputo), c.Scomputo);
        // The summary repeats the bands.
        EXPECT_DOUBLE_EQ(Letto(RiepilogoRitenutaImposta), c.RitenutaImposta);
        EXPECT_DOUBLE_EQ(Letto(RiepilogoImponibile), c.Imponibile);
        EXPECT_DOUBLE_EQ(Letto(RiepilogoScomputo), c.Scomputo);
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    PrimaIntatta();
}

// The flat deduction of section IV: 40 % for a taxpayer born after 1989, 25 % otherwise and when
// the registry has no birth date; kind "1" adds 15 % of the protest receipts; the RL share of the
// 15,000 exemption comes off the net amount when the sports workers' lines hold amounts.
TEST_P(TestQuadroRL, TheFlatDeductionDependsOnTheBirthDate) {
    struct TCaso {
        const char* Nascita; // nullptr: no registry card
        QList<std::pair<int, QString>> Valori;
        double Deduzione, Netto;
    };
    const TCaso casi[] = {
        {"01/01/1990", {{CompensiForfetari, "1000"}}, 400, 600},
        {"31/12/1989", {{CompensiForfetari, "1000"}}, 250, 750},
        {"", {{CompensiForfetari, "1000"}}, 250, 750},
        {nullptr, {{CompensiForfetari, "1000"}}, 250, 750},
        {"31/12/1989",
         {{CompensiForfetari, "1000"}, {CompensiProtesti, "1000"}, {TipoCompensiProtesti, "1"}},
         400,
         1600},
        {"31/12/1989", {{CompensiForfetari, "1000"}, {CompensiProtesti, "1000"}, {TipoCompensiProtesti, "2"}}, 250, 1750},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nascita ? c.Nascita : "senza scheda");
        if (c.Nascita) {
            ASSERT_NO_FATAL_FAILURE(NatoIl(c.Nascita));
        } else {
            ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(0)));
        }
        RisponditoreTest().Azzera();
        ASSERT_NO_FATAL_FAILURE(Ricalcola(c.Valori));
        EXPECT_DOUBLE_EQ(Letto(DeduzioneForfetaria), c.Deduzione);
        EXPECT_DOUBLE_EQ(Letto(RedditoNettoForfetario), c.Netto);
        // Without a card the registry says so; the deduction goes on with the ordinary rate.
        EXPECT_EQ(DialogoMostrato(QStringLiteral("la scheda non è")), !c.Nascita) << MessaggiMostrati();
    }
    PrimaIntatta();
}

// With the stored RC income of type 8 the exemption is shared: RC takes its part in proportion,
// RL what is left of 15,000 (there is no RE income), and the share comes off the net amount.
TEST_P(TestQuadroRL, TheExemptionShareComesOffTheNetAmount) {
    ASSERT_NO_FATAL_FAILURE(NatoIl("01/01/1980"));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(7, Estesa, {{"rc001001", "8"}, {"rc001003", "5000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{SportiviFranchigia1, "6000"}, {SportiviFranchigia2, "4000"}, {CompensiForfetari, "20000"}}));
    EXPECT_DOUBLE_EQ(Letto(DeduzioneForfetaria), 5000);
    EXPECT_DOUBLE_EQ(Letto(RedditoNettoForfetario), 5000);
    // Without amounts on the sports workers' lines there is no share.
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{CompensiForfetari, "20000"}}));
    EXPECT_DOUBLE_EQ(Letto(RedditoNettoForfetario), 15000);
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{CompensiForfetari, "100"}, {ImportoDiCui, "100"}, {ImportoCollegato, "5"}}));
    EXPECT_DOUBLE_EQ(Letto(ImportoDiCui), 0);
    EXPECT_DOUBLE_EQ(Letto(ImportoCollegato), 0);
    PrimaIntatta();
}

// The flat-tax code takes its amount out of the ordinary income and its expenses to 0; without a
// code the amount is ordinary income.
TEST_P(TestQuadroRL, TheFlatTaxCodeTakesItsAmountOutOfTheTotal) {
    struct TCaso {
        const char* Codice;
        double Al21, Al26, Spese, Totale, Netto;
    };
    const TCaso casi[] = {
        {"2", 0, 5000, 0, 100, 100},
        {"1", 5000, 0, 0, 100, 100},
        {"", 0, 0, 700, 5100, 4400},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Codice);
        ASSERT_NO_FATAL_FAILURE(Ricalcola({{CodiceCedolare, c.Codice},
                                           {ImportoCedolare, "5000"},
                                           {SpeseCedolare, "700"},
                                           {108, "100"}}));
        EXPECT_DOUBLE_EQ(Letto(Cedolare21), c.Al21);
        EXPECT_DOUBLE_EQ(Letto(Cedolare26), c.Al26);
        EXPECT_DOUBLE_EQ(Letto(SpeseCedolare), c.Spese);
        EXPECT_DOUBLE_EQ(Letto(TotaleRedditi), c.Totale);
        EXPECT_DOUBLE_EQ(Letto(RedditoNetto), c.Netto);
    }
    // Expenses never exceed the amount; the net income never goes below 0.
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{ImportoCedolare, "500"}, {SpeseCedolare, "700"}, {109, "900"}}));
    EXPECT_DOUBLE_EQ(Letto(SpeseCedolare), 500);
    EXPECT_DOUBLE_EQ(Letto(TotaleSpese), 1400);
    EXPECT_DOUBLE_EQ(Letto(RedditoNetto), 0);
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{Utili, "100"}, {AltriCapitale, "50"}, {RitenuteUtili, "26"}, {RitenuteAltriCapitale, "13"}}));
    EXPECT_DOUBLE_EQ(Letto(TotaleCapitale), 150);
    EXPECT_DOUBLE_EQ(Letto(TotaleRitenuteCapitale), 39);
    PrimaIntatta();
}

// In the window: the computed totals are read-only, the codes offer their lists, amounts typed
// badly count as what they read, and a flat-tax code without its amount warns but saves.
TEST_P(TestQuadroRL, TheWindowWarnsOfAFlatTaxCodeWithoutAmount) {
    ASSERT_NO_FATAL_FAILURE(NatoIl("01/01/1990"));
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(CodiceCedolare, QStringLiteral("1")));
        EXPECT_EQ(GetMaskCountComboBox(CodiceCedolare), 2);
        V.Esci();
        ASSERT_TRUE(V.Digita(CompensiSportivi, QStringLiteral("1.234,5")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(ParteEsente), 1234.5);
        ASSERT_TRUE(V.Digita(CompensiForfetari, QStringLiteral("abc")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(DeduzioneForfetaria), 0);
        ASSERT_TRUE(V.Digita(CompensiForfetari, QStringLiteral("1000")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(DeduzioneForfetaria), 400);
        for (const int c : {TotaleCapitale, TotaleRitenuteCapitale, RedditoNetto}) {
            V.Digita(c, QStringLiteral("1"));
            EXPECT_TRUE(GetMaskObj(c)->ReadOnly()) << c;
        }
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroRL());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Casella cedolare secca barrata e importo assente"))) << MessaggiMostrati();
    EXPECT_DOUBLE_EQ(Letto(ParteEsente), 1234.5);
    EXPECT_DOUBLE_EQ(Letto(DeduzioneForfetaria), 400);
    PrimaIntatta();
}

// The return program's dispatcher opens RL (125) and RM (127) through the routine table, each
// mask built from the shipped definition and layout without a message.
TEST_P(TestQuadroRL, TheDispatcherOpensRLAndRM) {
    RegistraServiziQuadri();
    for (const auto& [numero, idRes, versione] :
         {std::tuple{125, 15, "25.3.27"}, std::tuple{127, 16, "25.4.1"}}) {
        SCOPED_TRACE(numero);
        const TMascheraAperta aperta = ApriDalNumero(numero);
        EXPECT_EQ(aperta.IdRes, idRes);
        EXPECT_EQ(aperta.Versione, QLatin1String(versione));
        EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRL);
