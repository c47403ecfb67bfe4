// Section CP: the increments, substitute taxes and kept incomes from a table of cases, then on
// the shipped definition and layout, on both engines, for the return "…_2" of a person whose first
// return has a CP row of its own: the calcolo in the window, a net income that follows an agreed
// income set to 0, the pick lists.

#include "sections/QuadroCP.h"

#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CampoCP;

TEST(CalcoloCP, IncrementiImposteEMinimo) {
    const struct {
        const char* Nome;
        std::map<int, double> Dati;
        const char* Codice;
        std::map<int, double> Attesi;
    } casi[] = {
        {"art. 20 bis al 12 %", {{103, 50000}, {104, 40000}}, "2",
         {{105, 10000}, {107, 1200}, {108, 0}, {129, 40000}}},
        {"art. 31 bis al 3 %, in euro", {{103, 11234.56}, {104, 10000}}, "4", {{107, 0}, {108, 37}}},
        {"minimo di 2000", {{103, 1000}, {104, 1000}}, "", {{105, 0}, {129, 1000}, {133, 2000}, {134, 1000}}},
        {"nulla da tenere", {}, "", {{133, 0}, {134, 0}}},
        {"minimo dai due importi", {{103, 10000}, {104, 9000}, {131, 5000}, {132, 6000}}, "",
         {{129, 9000}, {133, 11000}, {134, 2000}}},
        // Without an agreed income the net incomes keep what they hold, and count.
        {"concordato a zero", {{103, 0}, {129, 5000}, {139, 4000}}, "",
         {{105, 0}, {129, 5000}, {133, 5000}, {134, 0}, {139, 4000}, {141, 4000}}},
        {"seconda parte", {{109, 3000}, {110, 2500}, {135, 100}, {137, 50}}, "",
         {{111, 500}, {139, 2500}, {140, 50}, {141, 2550}, {142, 0}}},
        {"seconda parte al minimo", {{109, 1500}, {110, 1000}}, "", {{139, 1000}, {141, 1500}, {142, 500}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        TValoriCP v;
        v.Importi = c.Dati;
        v.Codice1 = QString::fromLatin1(c.Codice);
        const TValoriCP r = CalcolaCP(v);
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(r.Importi.at(idMask), atteso) << idMask;
    }
    TValoriCP seconda;
    seconda.Importi = {{109, 20000}, {110, 10000}};
    seconda.Codice2 = QStringLiteral("5");
    EXPECT_DOUBLE_EQ(CalcolaCP(seconda).Importi.at(114), 1000);
    TValoriCP ostili;
    ostili.Importi = {{103, std::numeric_limits<double>::infinity()}, {104, std::numeric_limits<double>::quiet_NaN()},
                      {121, 1e12}};
    ostili.Codice1 = QStringLiteral("abc");
    for (const auto& [idMask, valore] : CalcolaCP(ostili).Importi)
        EXPECT_TRUE(std::isfinite(valore)) << idMask;
}

class TestQuadroCP : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCP, Reale, {{"cp001001", "70000"}, {"cp007001", "5000"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
    }
};

// The calcolo in the window and its save on the return's own row; the agreed income set to 0
// leaves the net income as it was; the cessation list without code "4", the year list.
TEST_P(TestQuadroCP, LaMascheraCalcolaESalva) {
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResCP, Estesa, {{Concordato, "50000"}, {Netto1, "5000"}}));
    RegistraServiziQuadri();
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        ASSERT_TRUE(V.Digita(Confronto, QStringLiteral("40000")));
        V.Esci();
        ASSERT_TRUE(V.Digita(CodiceAliquota, QStringLiteral("2")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Incremento), 10000);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Imposta20bis), 1200);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Netto1), 40000);
        ASSERT_TRUE(V.Digita(Concordato, QStringLiteral("0")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Incremento), 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Netto1), 40000);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Rilevante1), 40000);
        ASSERT_TRUE(V.Digita(Concordato, QStringLiteral("50000")));
        V.Esci();

        for (const int id : {Cessazione1, Cessazione2}) {
            F.DoHandleEvent(MSG_ON_ENTER, id, 0);
            EXPECT_EQ(GetMaskCountComboBox(id), 6);
            EXPECT_EQ(F.TrovaMaskObj(id)->IndexValoreComboBox(QStringLiteral("4")), 0);
            EXPECT_TRUE(F.TrovaMaskObj(id)->GetDescrizioneComboBox(6, {}).contains(QStringLiteral("23 dicembre 2014")));
        }
        for (const int id : {Anno1, Anno2}) {
            F.DoHandleEvent(MSG_ON_ENTER, id, 0);
            ASSERT_EQ(GetMaskCountComboBox(id), 1);
            EXPECT_EQ(GetMaskValoreComboBox(id, 1, {}), QStringLiteral("2024"));
        }
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    ASSERT_TRUE(ServiziProgramma().ApriQuadroCP());
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResCP, Estesa, Imposta20bis), 1200);
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResCP, Estesa, Netto1), 40000);
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResCP, Reale, Netto1), 5000);
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroCP);
