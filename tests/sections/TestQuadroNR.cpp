// Section NR on the shipped definition and layout, on both engines, for the return "…_2" of a
// person whose first return has an NR row of its own: the years of line NR1 checked at save, the
// exclusive pairs of marks, the lists, the section reached through the tree's number.

#include "sections/QuadroNR.h"

#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

using namespace CampoNR;

TEST(CoppieNR, VentiquattroCoppieDisgiunte) {
    const auto coppie = CoppieEsclusiveNR();
    ASSERT_EQ(coppie.size(), 24u);
    QSet<int> visti;
    for (const auto& [a, b] : coppie) {
        EXPECT_EQ(CompagnoNR(a), b);
        EXPECT_EQ(CompagnoNR(b), a);
        EXPECT_FALSE(visti.contains(a) || visti.contains(b)) << a;
        visti << a << b;
    }
    EXPECT_EQ(coppie.back(), (std::pair{167, 168}));
    for (const int id : {103, 104, 105, 106, 109, 112, 114, 117, 119, 122, 128, 169, 170, 0})
        EXPECT_EQ(CompagnoNR(id), 0) << id;
}

class TestQuadroNR : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResNR, Reale, {{Colonna(IdResNR, PrimoAnno), "2019"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
    }
    static QString Anno(const QString& Key1, int IdMask) {
        const TQueryAperta q(EseguiQuery("select " + Colonna(IdResNR, IdMask) + " from " + Tabella(IdResNR) +
                                         " where key1 = \"" + Key1 + "\""));
        return q && !q->IsEmpty() ? q->Fields(0)->AsString().trimmed() : QStringLiteral("<nessuna riga>");
    }
};

// The years: at their minimum and empty saved (with the position filled); below it, or not a number, refused with the line's
// message and the focus on the field, the values kept.
TEST_P(TestQuadroNR, AnniDelRigoNR1) {
    const struct {
        const char* Primo;
        const char* Residenza;
        const char* Messaggio;
        int Focus;
    } casi[] = {
        {"2018", "2015", nullptr, 0},
        {"2017", "2015", "Rigo NR1 - Primo anno di esercizio opzione non corretto", PrimoAnno},
        {"2018", "2014", "Rigo NR1 - Anno di acquisizione della residenza non corretto", AnnoResidenza},
        {"20x8", "", "Rigo NR1 - Primo anno di esercizio opzione non corretto", PrimoAnno},
        {"", "", nullptr, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.Primo) + "/" + c.Residenza);
        RisponditoreTest().Azzera();
        TVistaMaskFormTest::Accoda([&c](TMaskForm& F, TVistaMaskFormTest& V) {
            EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
            // The position keeps the row from being empty, which is never saved.
            SetMaskString(Posizione, QStringLiteral("1"));
            V.Digita(PrimoAnno, QString::fromLatin1(c.Primo));
            V.Digita(AnnoResidenza, QString::fromLatin1(c.Residenza));
            V.Esci();
            EXPECT_EQ(F.SalvaMaschera(false, true), c.Messaggio == nullptr) << MessaggiMostrati();
            if (c.Messaggio) {
                ASSERT_NE(V.CampoConFocus(), nullptr);
                EXPECT_EQ(V.CampoConFocus()->IdMask(), c.Focus);
                EXPECT_EQ(GetMaskString(PrimoAnno).trimmed(), QString::fromLatin1(c.Primo));
                // Put right, so that the window closes without asking.
                SetMaskString(PrimoAnno, QString());
                SetMaskString(AnnoResidenza, QString());
                EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
            }
        });
        EXPECT_TRUE(ApriQuadroNR());
        if (c.Messaggio) {
            ASSERT_FALSE(RisponditoreTest().Dialoghi().empty());
            EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo, QString::fromUtf8(c.Messaggio));
        } else {
            EXPECT_EQ(Anno(Estesa, PrimoAnno), QString::fromLatin1(c.Primo));
            EXPECT_EQ(Anno(Estesa, AnnoResidenza), QString::fromLatin1(c.Residenza));
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        }
    }
    EXPECT_EQ(Anno(Reale, PrimoAnno), QStringLiteral("2019"));
}

// Every pair: marking one empties the other; unmarking it leaves the other as it was. The lists of
// the position and of the relationship.
TEST_P(TestQuadroNR, CoppieEsclusiveEdElenchi) {
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        for (const auto& [a, b] : CoppieEsclusiveNR()) {
            SCOPED_TRACE(b);
            SetMaskString(a, QStringLiteral("X"));
            SetMaskString(b, QStringLiteral("X"));
            F.DoHandleEvent(MSG_ON_CLICK, b, 0);
            EXPECT_TRUE(GetMaskString(a).trimmed().isEmpty());
            SetMaskString(a, QStringLiteral("X"));
            SetMaskString(b, QString());
            F.DoHandleEvent(MSG_ON_CLICK, b, 0);
            EXPECT_EQ(GetMaskString(a), QStringLiteral("X"));
            F.DoHandleEvent(MSG_ON_CLICK, a, 0);
            EXPECT_TRUE(GetMaskString(b).trimmed().isEmpty());
            EXPECT_EQ(GetMaskString(a), QStringLiteral("X"));
        }
        V.Digita(Posizione, QString());
        EXPECT_EQ(GetMaskCountComboBox(Posizione), 2);
        V.Digita(Parentela, QString());
        EXPECT_EQ(GetMaskCountComboBox(Parentela), 8);
        EXPECT_EQ(GetMaskValoreComboBox(Parentela, 8, {}), QStringLiteral("8"));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroNR());
    EXPECT_EQ(Anno(Estesa, 107), QStringLiteral("X"));
    EXPECT_TRUE(Anno(Estesa, 108).isEmpty());
    EXPECT_TRUE(Anno(Reale, 107).isEmpty());
}

TEST_P(TestQuadroNR, DallaVoceDellAlbero) {
    RegistraServiziQuadri();
    const TMascheraAperta aperta = ApriDalNumero(124);
    EXPECT_EQ(aperta.IdRes, IdResNR);
    EXPECT_EQ(aperta.Versione, QStringLiteral("18.2.27"));
    EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroNR);
