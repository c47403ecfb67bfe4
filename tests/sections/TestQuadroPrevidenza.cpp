// The complementary pension funds: the limit and its split from a table of cases, then on the
// shipped definition and layout, on both engines, for the return "…_2" of a person whose first
// return has an RN row of its own: RN recomputed before the mask opens, its income taken, the
// computed fields read-only.

#include "sections/QuadroPrevidenza.h"

#include "computation/Y317RN.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CampoPrevidenza;

TEST(CalcoloPrevidenza, LimiteERipartizione) {
    const struct {
        const char* Nome;
        int Codice;
        bool Senza12;
        TImportiPrevidenza Dati;
        TImportiPrevidenza Attesi;
    } casi[] = {
        {"12 % del reddito", 3, false, {{RedditoComplessivo, 30000}}, {{Limite, 3600}}},
        {"limite fisso in centesimi", 3, false, {{RedditoComplessivo, 50000}}, {{Limite, 5164.57}, {LimiteAnno, 5164.57}}},
        {"limite della posizione", 1, false,
         {{Esclusi, 100}, {RedditoComplessivo, 60000}, {LimitePosizione, 6000}}, {{Limite, 5900}}},
        {"limite della posizione sotto il fisso", 1, true, {{LimitePosizione, 5000}}, {{Limite, 5164.57}}},
        {"squilibrio: i contributi", 2, false, {{Versati, 2500}}, {{Limite, 2500}, {NelLimite, 2500}}},
        {"primi cinque anni", 3, true, {{PrimiCinqueAnni, 1000}, {Versati, 800}},
         {{Versati, 1000}, {OltrePrimiCinqueAnni, 0}, {NelLimite, 1000}}},
        {"TFR assente, codice 4", 4, false, {{QuotaTFR, 0}, {RedditiLavoro, 3000}}, {{Ulteriore, 0}}},
        {"TFR, codice 3", 3, false, {{QuotaTFR, 500}, {RedditiLavoro, 3000}}, {{Ulteriore, 1000}}},
        {"codice estraneo", -1, false, {{Limite, 77}, {Versati, 100}}, {{Limite, 77}, {NelLimite, 77}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TImportiPrevidenza r = CalcolaPrevidenza(c.Dati, c.Codice, c.Senza12);
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_NEAR(r.at(idMask), atteso, 1e-9) << idMask;
    }
    const TImportiPrevidenza ostili = CalcolaPrevidenza(
        {{RedditoComplessivo, std::numeric_limits<double>::infinity()}, {Versati, 1e12},
         {Esclusi, std::numeric_limits<double>::quiet_NaN()}},
        3, false);
    for (const auto& [idMask, valore] : ostili)
        EXPECT_TRUE(std::isfinite(valore)) << idMask;
}

class TestQuadroPrevidenza : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Reale, {{"n1_1_12", "99999"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Estesa, {{"n1_1_12", "30000"}}));
    }
};

// The dispatcher's 412: RN recomputed once before the mask opens, its income in 206, the limit
// of code 3 at 12 % of it; 206 and 208 to 219 refuse the typing, 202 takes it.
TEST_P(TestQuadroPrevidenza, LaMascheraRiprendeIlRedditoDiRN) {
    RegistraServiziQuadri();
    TVistaMaskFormTest::Accoda([this](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        EXPECT_EQ(RicalcoliRN, 1);
        EXPECT_DOUBLE_EQ(GetMaskFloat(RedditoComplessivo), 30000);
        EXPECT_EQ(F.DoHandleEvent(MSG_ON_ENTER, Codice, 0), 0);
        EXPECT_EQ(GetMaskCountComboBox(Codice), 4);
        ASSERT_TRUE(V.Digita(Codice, QStringLiteral("3")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Limite), 3600);
        for (const int id : {RedditoComplessivo, AltriRedditi, Limite, Deducibile, EccedenzaPrimiCinqueAnni})
            EXPECT_EQ(F.DoHandleEvent(MSG_ON_ENTER, id, 0), 1) << id;
        EXPECT_EQ(F.DoHandleEvent(MSG_ON_ENTER, Versati, 0), 0);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    ASSERT_TRUE(ServiziProgramma().ApriMascheraPrevidenzaComplementare());
    EXPECT_EQ(RicalcoliRN, 1);
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResPrevidenza, Estesa, Limite), 3600);
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResPrevidenza, Reale, Limite), 0);
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroPrevidenza);
