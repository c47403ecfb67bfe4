// Section CE: its calcolo from tables of cases (the share of the gross tax and the credit of lines
// 1 to 3, one rounding rule for the three, lines 6 to 8, the totals), then on the shipped
// definition and layout, on both engines, for the return "…_2" of a person whose first return has
// CE and RN rows of its own: the cap of the foreign tax, the take-over from RN and the credits of
// the same year in the other elements.

#include "sections/QuadroCE.h"

#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

using namespace CampoCE;

namespace {

using TCoppie = std::initializer_list<std::pair<int, double>>;

TValoriCE ValoriCE(TCoppie Coppie) {
    TValoriCE v;
    for (const auto& [idMask, valore] : Coppie) v[idMask] = valore;
    return v;
}

double LettoCE(const TValoriCE& V, int IdMask) {
    const auto i = V.find(IdMask);
    return i == V.end() ? 0 : i->second;
}

} // namespace

TEST(CalcoloCE, QuoteCreditiETotali) {
    const struct {
        const char* Nome;
        TValoriCE Dati;
        TCoppie Attesi;
    } casi[] = {
        {"quota", ValoriCE({{103, 10000}, {105, 40000}, {106, 9000}}), {{110, 2250}}},
        {"quota intera", ValoriCE({{103, 50000}, {105, 40000}, {106, 9000}}), {{110, 9000}}},
        {"imposta oltre il reddito", ValoriCE({{103, 10000}, {105, 4000}, {106, 9000}}), {{106, 4000}, {110, 4000}}},
        {"reddito zero", ValoriCE({{103, 10000}, {104, 500}, {106, 9000}}), {{110, 0}, {111, 0}}},
        {"credito", ValoriCE({{103, 10000}, {105, 40000}, {106, 9000}, {104, 3000}, {108, 250}, {109, 250}}),
         {{111, 2000}}},
        {"credito nullo", ValoriCE({{103, 10000}, {105, 40000}, {106, 9000}, {104, 3000}, {108, 3000}, {109, 3000}}),
         {{111, 0}}},
        {"residuo", ValoriCE({{103, 10000}, {105, 40000}, {106, 9000}, {104, 3000}, {1111, 500}, {112, 5000}}),
         {{111, 2250}, {1112, 1750}, {112, 3000}}},
        // Lines 2 and 3 round the share as line 1 does.
        {"rigo 2 arrotondato", ValoriCE({{203, 1000}, {205, 3000}, {206, 1000}}), {{210, 333}}},
        {"rigo 3 arrotondato", ValoriCE({{303, 2000}, {305, 3000}, {306, 1000}}), {{310, 667}}},
        {"rigo 6 negativo", ValoriCE({{603, -500}, {605, 1000}, {607, 800}, {604, 70}}),
         {{608, -400}, {609, 70}, {614, -400}}},
        {"rigo 7", ValoriCE({{703, 500}, {705, 1000}, {707, 800}, {704, 100}, {706, 50}, {711, 100}}),
         {{708, 300}, {709, 50}, {714, 200}, {716, 0}}},
        {"rigo 8 sotto", ValoriCE({{803, 500}, {805, 1000}, {807, 800}, {804, 500}, {806, 50}, {811, 100}}),
         {{808, 0}, {809, 150}, {814, 0}, {816, 100}}},
        {"totali", ValoriCE({{404, 10}, {504, 20}, {904, 1}, {1004, 2}, {1603, 3}, {2603, 4}, {1200, 5}, {1208, 6}}),
         {{TotaleCE4CE5, 30}, {TotaleAltri, 10}, {1601, 11}, {CreditoTotale, 40}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TValoriCE r = CalcolaCE(c.Dati);
        for (const auto& [idMask, atteso] : c.Attesi) EXPECT_DOUBLE_EQ(LettoCE(r, idMask), atteso) << idMask;
    }
    const TValoriCE r = CalcolaCE(ValoriCE({{103, std::numeric_limits<double>::quiet_NaN()},
                                          {105, std::numeric_limits<double>::infinity()},
                                          {603, -1e9},
                                          {605, 1e12}}));
    for (const auto& [idMask, valore] : r) EXPECT_TRUE(std::isfinite(valore)) << idMask;
}

class TestQuadroCE : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The first return's rows, which the further return must never read.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCE, Reale, {{"key2", "2"}, {"ce001002", "2022"}, {"ce001011", "999"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Reale, {{"n1_1", "99999"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Estesa, {{"n1_1", "40000"}, {"n5", "9000"}, {"n26", "8000"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCE, Estesa, {{"key2", "1"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCE, Estesa, {{"key2", "2"}, {"ce001002", "2022"}, {"ce001011", "300"},
                                                                {"ce001007", "5000"}, {"ce001008", "100"}}));
    }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroCE();
    }
};

// The foreign tax within 43 % of the income; "Ripresa" of RN's figures of 2024 only; leaving 401
// carries the credits of the year of the other elements and of the current lines.
TEST_P(TestQuadroCE, LaMascheraRiprendeERiporta) {
    RisponditoreTest().Azzera();
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        ASSERT_TRUE(V.Digita(103, QStringLiteral("10000")));
        V.Esci();
        ASSERT_TRUE(V.Digita(104, QStringLiteral("4300")));
        double minimo = -1, massimo = -1;
        F.TrovaMaskObj(104)->GetFloatRange(minimo, massimo);
        EXPECT_DOUBLE_EQ(minimo, 0);
        EXPECT_DOUBLE_EQ(massimo, 4300);
        V.Esci();

        ASSERT_TRUE(V.Digita(102, QStringLiteral("2023")));
        V.Esci();
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, 106, 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(105), 0);
        ASSERT_TRUE(V.Digita(102, QStringLiteral("2024")));
        V.Esci();
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, 106, 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(105), 40000);
        EXPECT_DOUBLE_EQ(GetMaskFloat(106), 9000);
        EXPECT_DOUBLE_EQ(GetMaskFloat(107), 8000);

        ASSERT_TRUE(V.Digita(202, QStringLiteral("2022")));
        V.Esci();
        // Line 2 of 2022 gives a credit 211 of 200.
        for (const auto& [idMask, testo] : {std::pair{203, "5000"}, std::pair{204, "300"}, std::pair{205, "5000"},
                                            std::pair{206, "200"}, std::pair{207, "4000"}, std::pair{208, "50"}}) {
            ASSERT_TRUE(V.Digita(idMask, QString::fromLatin1(testo)));
            V.Esci();
        }
        EXPECT_DOUBLE_EQ(GetMaskFloat(211), 200);
        ASSERT_TRUE(V.Digita(Anno4, QStringLiteral("2022")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(402), 500);
        EXPECT_DOUBLE_EQ(GetMaskFloat(403), 4850);
        ASSERT_TRUE(V.Digita(Anno4, QStringLiteral("2019")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(402), 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(403), 0);
        ASSERT_TRUE(V.Digita(Anno5, QStringLiteral("A\"B")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(502), 0);
    }));
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroCE);
