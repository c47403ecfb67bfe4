// Section TR: the exit-tax totals from tables of cases (the parts at RN's average rate and at 20 %,
// the rate cut to three decimals), then on the shipped definition and layout, on both engines, for
// the return "…_2" of a person whose first return has RF, TR and RN rows of its own: RN recomputed
// before the mask opens, the first amount raised to RF's exit-tax income, the other elements'
// amounts by code, the mandatory codes, and RN's reading of the tax due.

#include "sections/QuadroTR.h"

#include "computation/Y317RN.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CampoTR;

namespace {

TValoriTR Valori(std::map<int, double> Importi, const char* Codice1 = "", const char* Codice2 = "") {
    return {std::move(Importi), QString::fromLatin1(Codice1), QString::fromLatin1(Codice2)};
}

TRipresaTR Ripresa(std::optional<double> S, double Aliquota, TAltriElementiTR Altri = {}) {
    Altri.Aliquota = Aliquota;
    return {S, Altri};
}

} // namespace

TEST(CalcoloTR, AliquotaMediaETotali) {
    EXPECT_DOUBLE_EQ(AliquotaMediaTR(12000, 48000), 25);
    EXPECT_DOUBLE_EQ(AliquotaMediaTR(12345, 67890), 18.183);
    EXPECT_DOUBLE_EQ(AliquotaMediaTR(12000, 0), 0);
    EXPECT_DOUBLE_EQ(AliquotaMediaTR(std::numeric_limits<double>::quiet_NaN(), 100), 0);

    const struct {
        const char* Nome;
        TValoriTR Dati;
        TRipresaTR Ripresa;
        bool Primo;
        std::map<int, double> Attesi;
    } casi[] = {
        {"RF alza il primo importo", Valori({{Importo1, 8000}}), Ripresa(10000, 0), false, {{Importo1, 10000}}},
        {"RF illeggibile", Valori({{Importo1, 8000}}), Ripresa(std::nullopt, 0), false, {{Importo1, 8000}}},
        {"ad aliquota media", Valori({{Importo1, 50000}, {DiCui1, 30000}}, "1"), Ripresa(0, 25), true,
         {{Totale, 50000}, {AliquotaMediaBase, 30000}, {BaseAliquotaMedia, 30000}, {AliquotaMedia, 25},
          {ImpostaAliquotaMedia, 7500}, {Separata, 0}}},
        {"tassazione separata", Valori({{Importo1, 50000}, {DiCui1, 30000}}, "2"), Ripresa(0, 25), true,
         {{Separata, 50000}, {ImpostaSeparata, 10000}, {AliquotaMediaBase, 0}, {AliquotaMedia, 0}}},
        {"reddito RN nullo", Valori({{Importo1, 50000}, {DiCui1, 30000}}, "1"), Ripresa(0, 0), true,
         {{AliquotaMedia, 0}, {ImpostaAliquotaMedia, 0}}},
        {"parti entro gli importi", Valori({{Importo1, 100}, {DiCui1, 300}, {Importo2, 50}, {DiCui2, 80}}),
         Ripresa(0, 0), false, {{DiCui1, 100}, {DiCui2, 50}}},
        // The other elements' code "2" counts their whole amounts, as the first element's own.
        {"altri elementi", Valori({}), Ripresa(0, 20, {1400, 600, 0, 0, 400}), true,
         {{Totale, 1400}, {AliquotaMediaBase, 600}, {Separata, 400}, {ImpostaSeparata, 80}}},
        {"imposta sospesa", Valori({{Imposta, 1000}, {Sospesa, 300}}), Ripresa(0, 0), true, {{Dovuta, 700}}},
        {"imposta nulla", Valori({{Imposta, 0}, {Sospesa, 300}, {Dovuta, 9}}), Ripresa(0, 0), true, {{Dovuta, 0}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TValoriTR r = CalcolaTR(c.Dati, c.Ripresa, c.Primo);
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(r.Importi.at(idMask), atteso) << idMask;
    }
    const TValoriTR ostili = CalcolaTR(Valori({{Importo1, std::numeric_limits<double>::infinity()}, {Importo2, 1e12}}, "abc"),
                                       Ripresa(std::numeric_limits<double>::quiet_NaN(), 18), true);
    for (const auto& [idMask, valore] : ostili.Importi)
        EXPECT_TRUE(std::isfinite(valore)) << idMask;
}

class TestQuadroTR : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The first return's rows, which the further return must never read.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRF, Reale, {{"key2", "1"}, {"f25_1c_08", "39"}, {"f25_1i_08", "99999"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResTR, Reale, {{"key2", "2"}, {"tr001001", "7777"}, {"tr001003", "2"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Reale, {{"n26", "1"}, {"n1_4", "1"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
        // RF's exit-tax income, one code with blanks around it, and another code not counted.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRF, Estesa, {{"key2", "1"}, {"f25_1c_08", "39"}, {"f25_1i_08", "9000"},
                                                                {"f25_9c_15", "39 "}, {"f25_9i_15", "1000"},
                                                                {"f25_2c_08", "41"}, {"f25_2i_08", "500"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Estesa, {{"n26", "12000"}, {"n1_4", "48000"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResTR, Estesa, {{"key2", "1"}, {"tr001001", "8000"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResTR, Estesa, {{"key2", "2"}, {"tr001001", "1000"}, {"tr001002", "600"},
                                                                {"tr001003", "1"}, {"tr002001", "400"},
                                                                {"tr002002", "100"}, {"tr002003", "2"}}));
    }
    static constexpr int IdResRF = 27;
    static constexpr int IdResRC = 7;
};

// 119: RN recomputed once before the mask opens; 104 raised to RF's 10000; the other element's
// amounts by code; the average rate of RN; 109 and 110 mandatory with 107.
TEST_P(TestQuadroTR, LaMascheraRiprendeETotalizza) {
    RegistraServiziQuadri();
    TVistaMaskFormTest::Accoda([this](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        EXPECT_EQ(RicalcoliRN, 1);
        ASSERT_TRUE(V.Digita(DiCui1, QStringLiteral("6000")));
        V.Esci();
        ASSERT_TRUE(V.Digita(Codice1, QStringLiteral("1")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Importo1), 10000);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Totale), 11400);
        EXPECT_DOUBLE_EQ(GetMaskFloat(AliquotaMediaBase), 6600);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Separata), 400);
        EXPECT_DOUBLE_EQ(GetMaskFloat(ImpostaSeparata), 80);
        EXPECT_DOUBLE_EQ(GetMaskFloat(AliquotaMedia), 25);
        EXPECT_DOUBLE_EQ(GetMaskFloat(ImpostaAliquotaMedia), 1650);
        for (const int id : {Totale, AliquotaMedia, ImpostaAliquotaMedia})
            EXPECT_EQ(F.DoHandleEvent(MSG_ON_ENTER, id, 0), 1) << id;
        F.DoHandleEvent(MSG_ON_ENTER, Codice2, 0);
        EXPECT_EQ(GetMaskCountComboBox(Codice2), 2);

        ASSERT_TRUE(V.Digita(Importo2, QStringLiteral("500")));
        V.Esci();
        RisponditoreTest().Azzera();
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Campo obbligatorio non compilato"))) << MessaggiMostrati();
        ASSERT_TRUE(V.Digita(Importo2, QStringLiteral("0")));
        V.Esci();
        ASSERT_TRUE(V.Digita(Imposta, QStringLiteral("1000")));
        V.Esci();
        ASSERT_TRUE(V.Digita(Sospesa, QStringLiteral("300")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Dovuta), 700);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    ASSERT_TRUE(ServiziProgramma().ApriQuadroTR());
    EXPECT_EQ(RicalcoliRN, 1);
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResTR, Reale, Importo1), 7777);
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();

    // RN's "di cui TR" reads the tax due of this return's TR rows only (within RN's own tax due).
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, Estesa, {{"key2", "1"}, {"rc001001", "2"}, {"rc001002", "1"},
                                                            {"rc001003", "40000"}, {"rc005002", "40000"}}));
    ASSERT_TRUE(RicalcolaQuadroRN()) << MessaggiMostrati();
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResRNSaldo, Estesa, 1202), 700);
}

// An RF read that fails leaves 104 as stored, and the user is told which table.
TEST_P(TestQuadroTR, RFIlleggibileNonCambiaIlPrimoImporto) {
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(IdResRF)));
    RisponditoreTest().Azzera();
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(DiCui1, QStringLiteral("100")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Importo1), 8000);
    });
    ASSERT_TRUE(ApriQuadroTR());
    EXPECT_TRUE(DialogoMostrato(Tabella(IdResRF))) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroTR);
