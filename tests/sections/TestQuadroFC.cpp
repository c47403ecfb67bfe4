// Section FC: its calcolo from a table of cases (the adjustment chain, the split among the
// participants, the tax block), the save's one warning for the half-filled pairs; then on the
// shipped definition and layout, on both engines, for the return "…_2" of a person whose first
// return has an FC row of its own: the warning at save, the minimum of 123, a participant's code.

#include "sections/QuadroFC.h"

#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace CampoFC;

namespace {

using TCoppie = std::initializer_list<std::pair<int, double>>;

TValoriFC ValoriFC(TCoppie Coppie) {
    TValoriFC v;
    for (const auto& [id, valore] : Coppie)
        v[id] = valore;
    return v;
}

} // namespace

TEST(CalcoloFC, CatenaRipartoEImposta) {
    const struct {
        const char* Nome;
        TValoriFC Dati;
        TCoppie Attesi;
    } casi[] = {
        {"quote limitate", ValoriFC({{118, 1000}, {271, 900}, {272, 500}}),
         {{268, 1000}, {270, 1000}, {271, 800}, {272, 200}, {273, 1000}, {274, 0}}},
        {"perdita", ValoriFC({{119, 500}, {118, 0}, {350, 25}, {354, 75}}),
         {{268, -500}, {270, 0}, {274, 0}, {275, 500}, {351, 0}, {355, 0}}},
        {"utile azzera la perdita", ValoriFC({{118, 100}, {119, 500}}), {{119, 0}, {268, 100}}},
        {"riparto", ValoriFC({{118, 10000}, {271, 1000}, {272, 1000}, {350, 25}, {276, 4000}}),
         {{274, 8000}, {351, 2000}, {352, 1000}}},
        {"quote fuori dai limiti", ValoriFC({{118, 1000}, {350, -10}, {354, 250}}), {{351, 0}, {355, 1000}}},
        {"variazioni", ValoriFC({{118, 1000}, {145, 10}, {197, 20}, {120, 5}, {143, 1}, {122, 999}, {213, 7}, {265, 3},
                               {200, 2}, {211, 4}, {202, 1000}}),
         {{198, 30}, {199, 36}, {266, 10}, {267, 16}, {268, 1020}}},
        {"imposta", ValoriFC({{389, 300}, {390, 200}, {391, 400}, {392, 300}}),
         {{393, 500}, {3932, 0}, {3968, 0}, {398, 0}, {3982, 200}, {122, 0}}},
        {"imposta con credito", ValoriFC({{389, 1000}, {390, 200}, {391, 100}, {392, 100}, {394, 100}, {395, 50},
                                        {3966, 100}, {3984, 9}, {3988, 4}}),
         {{3932, 1000}, {3968, 180}, {397, 0}, {398, 820}, {122, 620}, {3972, 0}, {3990, 5}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TValoriFC r = CalcolaFC(c.Dati);
        for (const auto& [id, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(r[id], atteso) << id;
    }
    const TValoriFC r = CalcolaFC(ValoriFC({{118, std::numeric_limits<double>::quiet_NaN()},
                                          {350, std::numeric_limits<double>::infinity()}, {276, 1e12}}));
    for (const double v : r.Campo)
        EXPECT_TRUE(std::isfinite(v));
    // A field the section does not have has no place: never a value of another.
    EXPECT_THROW(TValoriFC()[500], std::out_of_range);
    EXPECT_EQ(CodiciFC20().size(), 55u);
    EXPECT_EQ(CodiciFC31().size(), 76u);
}

TEST(CalcoloFC, UnAvvisoPerOgniCoppiaIncompleta) {
    EXPECT_EQ(AvvisiCoppieFC({}), QStringList());
    const TCoppiaIncompletaFC coppie[] = {{20, false}, {20, true}, {31, true}};
    EXPECT_EQ(AvvisiCoppieFC(coppie),
              (QStringList{QStringLiteral("Attenzione: nel rigo FC20\n\rè presente un codice in assenza dell'importo"),
                           QStringLiteral("Attenzione: nel rigo FC20\n\rè presente un importo in assenza del codice"),
                           QStringLiteral("Attenzione: nel rigo FC31\n\rè presente un importo in assenza del codice")}));
}

class TestQuadroFC : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResFC, Reale, {{118, "55555"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
    }
};

// Two half-filled FC20 pairs: a warning for each, one after the other, and the row saved; the
// calcolo on exit;
// the first return's row untouched.
TEST_P(TestQuadroFC, SalvataggioConCoppieIncomplete) {
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        ASSERT_TRUE(V.Digita(PrimoCodiceFC20, QStringLiteral("1")));
        EXPECT_EQ(GetMaskCountComboBox(PrimoCodiceFC20), 55);
        ASSERT_TRUE(V.Digita(PrimoCodiceFC20 + 3, QStringLiteral("100")));
        ASSERT_TRUE(V.Digita(118, QStringLiteral("1000")));
        ASSERT_TRUE(V.Digita(271, QStringLiteral("900")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(271), 880);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroFC());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u) << MessaggiMostrati();
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              QStringLiteral("Attenzione: nel rigo FC20\n\rè presente un codice in assenza dell'importo"));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[1].Testo,
              QStringLiteral("Attenzione: nel rigo FC20\n\rè presente un importo in assenza del codice"));
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResFC, Estesa, 268), 1100);
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResFC, Reale, 118), 55555);

    // Pairs with neither part: nothing to say.
    RisponditoreTest().Azzera();
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) {
        SetMaskString(PrimoCodiceFC20, QString());
        SetMaskFloat(PrimoCodiceFC20 + 3, 0);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroFC());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// 123 may not fall below 122; a participant's code with a wrong check character is pointed out
// and kept; a share beyond 100 is out of bounds.
TEST_P(TestQuadroFC, LimitiECodiciFiscali) {
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest& V) {
        SetMaskFloat(122, 500);
        ASSERT_TRUE(V.Digita(123, QStringLiteral("100")));
        V.Esci();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Valore fuori dai limiti nel campo "))) << MessaggiMostrati();
        RisponditoreTest().Azzera();
        ASSERT_TRUE(V.Digita(123, QStringLiteral("600")));
        ASSERT_TRUE(V.Digita(PrimoPartecipante, QStringLiteral("RSSMRA45C12F205X")));
        V.Esci();
        EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
        EXPECT_EQ(GetMaskString(PrimoPartecipante).trimmed(), QStringLiteral("RSSMRA45C12F205X"));
        RisponditoreTest().Azzera();
        ASSERT_TRUE(V.Digita(PrimoPartecipante + 1, QStringLiteral("250")));
        V.Esci();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Valore fuori dai limiti nel campo "))) << MessaggiMostrati();
        SetMaskFloat(PrimoPartecipante + 1, 0);
    });
    EXPECT_TRUE(ApriQuadroFC());
}

TEST_P(TestQuadroFC, DallaVoceDellAlbero) {
    RegistraServiziQuadri();
    const TMascheraAperta aperta = ApriDalNumero(112);
    EXPECT_EQ(aperta.IdRes, IdResFC);
    EXPECT_EQ(aperta.Versione, QStringLiteral("25.3.27"));
    EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroFC);
