// The losses of previous years: the calcolo and the row flags from tables of cases, then the mask
// on the shipped definition, on both engines, for the return "…_2" of a person whose first return
// has losses and section rows of its own: the current year's losses taken from RH and RF, and the
// sections that read the shares recomputed in their order after a save and a deletion.

#include "sections/QuadroPerdite.h"

#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/QuadroRF.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/VistaMaskFormTest.h"

#include <gtest/gtest.h>

namespace {

const QString AvvisoRF =
    QStringLiteral("Quota delle perdite indicate da utilizzare, superiore al reddito del quadro RF: 0");

TEST(CalcolaPerdite, WithoutIncomesAShareIsOneWarningNamingTheSection) {
    TValoriPerdite v;
    v.Importi = {{114, 1000}, {121, 100}};
    EXPECT_EQ(CalcolaPerdite(v, {}), QStringList{AvvisoRF});
    EXPECT_DOUBLE_EQ(v[149], 900);
}

TEST(CalcolaPerdite, ARowWithoutAvailableLossesIsCleared) {
    TValoriPerdite v;
    v.Importi = {{114, 0},  {121, 10}, {1142, 20}, {128, 30}, {135, 40},
                 {142, 50}, {149, 60}, {115, 100}, {122, 5}};
    CalcolaPerdite(v, {});
    for (const int c : {121, 1142, 128, 135, 142, 149})
        EXPECT_DOUBLE_EQ(v[c], 0) << c;
    EXPECT_DOUBLE_EQ(v[122], 5);
    EXPECT_DOUBLE_EQ(v[150], 95);
}

TEST(CalcolaPerdite, TheLMLossGoesToTheRowItsFlagNames) {
    const struct {
        const char* Flag;
        double Riga6, Riga7;
    } casi[] = {{"X", 0, 3000}, {"", 3000, 0}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Flag);
        TValoriPerdite v;
        TRedditiPerdite r;
        r.PerditaLM = 3000;
        r.FlagLM = QString::fromLatin1(c.Flag);
        CalcolaPerdite(v, r);
        EXPECT_DOUBLE_EQ(v[3119], c.Riga6);
        EXPECT_DOUBLE_EQ(v[3120], c.Riga7);
    }
}

// Share 110 is used against RH, so the residual of row 2 takes it off.
TEST(CalcolaPerdite, TheProfessionalResidualTakesEveryShareOff) {
    TValoriPerdite v;
    v.Importi = {{1102, 1000}, {107, 200}, {1107, 100}, {110, 300}};
    TRedditiPerdite r;
    r.RE = r.LM = r.RHProfessionisti = 1000;
    EXPECT_TRUE(CalcolaPerdite(v, r).isEmpty());
    EXPECT_DOUBLE_EQ(v[113], 400);
}

TEST(CalcolaPerdite, SeveralFailedChecksMakeOneLineEach) {
    TValoriPerdite v;
    v.Importi = {{114, 100}, {121, 300}, {3116, 50}, {3130, 10}};
    TRedditiPerdite r;
    r.RF = 250.5;
    EXPECT_EQ(
        CalcolaPerdite(v, r),
        (QStringList{
            QStringLiteral("Quota delle perdite indicate da utilizzare, superiore alla perdita disponibile"),
            QStringLiteral(
                "Quota delle perdite indicate da utilizzare, superiore al reddito del quadro RF: 250,5"),
            QStringLiteral(
                "Quota delle perdite indicate da utilizzare, superiore al reddito del quadro RG: 0")}));
}

// Every over-used row is a warning of its own, before the incomes' warnings.
TEST(CalcolaPerdite, EachOverUsedRowIsAWarning) {
    TValoriPerdite v;
    v.Importi = {{114, 100}, {121, 300}, {115, 50}, {122, 80}, {3114, 60}, {3121, 10}};
    TRedditiPerdite r;
    r.RF = 1000;
    const QString disponibile = QStringLiteral("Quota delle perdite indicate da utilizzare, superiore alla perdita disponibile");
    EXPECT_EQ(CalcolaPerdite(v, r), (QStringList{disponibile, disponibile}));
}

// A share may use the whole available loss and the whole income; a cent more of either is warned.
// The second block's RE column counts against RE.
TEST(CalcolaPerdite, SharesUpToTheirLimitsPass) {
    TValoriPerdite v;
    v.Importi = {{114, 100}, {121, 100}, {3114, 50}, {32142, 40}};
    TRedditiPerdite r;
    r.RF = 100;
    r.RE = 40;
    EXPECT_EQ(CalcolaPerdite(v, r), QStringList());
    EXPECT_EQ(v[149], 0);

    v.Importi = {{114, 100}, {121, 100.01}, {3114, 50}, {32142, 40.01}};
    EXPECT_EQ(CalcolaPerdite(v, r),
              (QStringList{
                  QStringLiteral("Quota delle perdite indicate da utilizzare, superiore alla perdita disponibile"),
                  QStringLiteral("Quota delle perdite indicate da utilizzare, superiore al reddito del quadro RF: 100"),
                  QStringLiteral("Quota delle perdite indicate da utilizzare, superiore al reddito del quadro RE: 40")}));
}

TEST(CampoPerditeBloccato, TheRowFlagOpensTheRowToTheBusinessSections) {
    TValoriPerdite v;
    v.Flag[3109] = QStringLiteral("X");
    for (const int c : {3123, 3130, 3137, 3144})
        EXPECT_FALSE(CampoPerditeBloccato(c, v)) << c;
    EXPECT_TRUE(CampoPerditeBloccato(32144, v));
    v.Flag[3109].clear();
    for (const int c : {3123, 3130, 3137, 3144})
        EXPECT_TRUE(CampoPerditeBloccato(c, v)) << c;
    EXPECT_FALSE(CampoPerditeBloccato(32144, v));
    EXPECT_FALSE(CampoPerditeBloccato(31144, v));
    EXPECT_FALSE(CampoPerditeBloccato(123, v));
}

} // namespace

class TestQuadroPerdite : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
    }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriMascheraPerdite();
    }
};

// The current year's losses: RH's into rows 6 and 7 of block 1, RF's into the row its flag names;
// only this return's rows are read.
TEST_P(TestQuadroPerdite, TheYearsLossesComeFromRHAndRF) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(26, Estesa, {{"perdimp", "500"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(26, Reale, {{"perdimp", "7777"}}));
    ASSERT_NO_FATAL_FAILURE(
        InserisciRiga(27, Estesa, {{"key2", "1"}, {"f46_1_08", "1000"}, {"f48_2", "-400"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Estesa, {}));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_DOUBLE_EQ(GetMaskFloat(119), 1900);
        EXPECT_DOUBLE_EQ(GetMaskFloat(120), 0);
    })) << MessaggiMostrati();
    ASSERT_TRUE(EseguiSQL("update " + Tabella(27) + " set f46_flag = \"X\" where key1 = \"" + Estesa + "\""));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_DOUBLE_EQ(GetMaskFloat(119), 500);
        EXPECT_DOUBLE_EQ(GetMaskFloat(120), 1400);
        EXPECT_TRUE(Etichette(F).contains(QStringLiteral("RF Perdite non compensate: 1000,00")))
            << Etichette(F).join(u'|').toStdString();
    })) << MessaggiMostrati();
}

// The calcolo's warnings come one message at a time, in their order.
TEST_P(TestQuadroPerdite, TheWarningsAreShownOneByOne) {
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        for (const auto& [idMask, valore] : {std::pair{114, 100.0}, {121, 300.0}, {115, 50.0}, {122, 80.0}})
            SetMaskFloat(idMask, valore);
        RisponditoreTest().Azzera();
        F.DoHandleEvent(MSG_CALCOLO);
        const QString disponibile =
            QStringLiteral("Quota delle perdite indicate da utilizzare, superiore alla perdita disponibile");
        EXPECT_EQ(TestiDialoghi(),
                  (QStringList{disponibile, disponibile,
                               QStringLiteral("Quota delle perdite indicate da utilizzare, superiore al reddito del quadro RF: 0")}));
        F.SetQuadroModificato(false);
    })) << MessaggiMostrati();
}

// A save recomputes RE, RF, RG, RH section 3, RD and LM in this order, with no share changed too;
// RF and LM then hold this return's shares, never the plain return's; the mask goes on writing its
// own row.
TEST_P(TestQuadroPerdite, ASaveRecomputesTheSectionsInOrder) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(14, Estesa, {}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(27, Estesa, {{"key2", "1"}, {"f43_2", "5000"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(32, Estesa, {{"key2", "1"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(26, Estesa, {}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(30, Estesa, {}));
    // The flat-rate regime with losses taken to it (901) and an income of 7800 to take them from.
    ASSERT_NO_FATAL_FAILURE(
        InserisciRiga(9, Estesa, {{"key2", "1"}, {"lm_901", "X"}, {"lm_908", "78"}, {"lm_910", "10000"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Reale,
                                          {{"perd_i_02", "9000"}, {"util_f_02", "999"}, {"util_cm_02", "888"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Estesa,
                                          {{"perd_i_02", "1000"}, {"util_f_02", "100"}, {"util_cm_02", "50"}}));
    const QStringList tabelle = {Tabella(14), Tabella(27), Tabella(32), Tabella(26), Tabella(30), Tabella(9)};
    QStringList ordine;
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        {
            TRegistroSQL registro;
            EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
            for (const QString& s : registro.Testi)
                for (const QString& t : tabelle)
                    if (s.contains(t, Qt::CaseInsensitive) && !ordine.contains(t))
                        ordine << t;
        }
        SetMaskFloat(114, 1200);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    })) << MessaggiMostrati();
    EXPECT_EQ(ordine, tabelle);
    EXPECT_EQ(RigheQuery("select f100_3_19 from " + Tabella(27) + " where key1 = \"" + Estesa + "\""),
              QStringList{QStringLiteral("100")});
    EXPECT_EQ(RigheQuery("select lm037001 from " + Tabella(9) + " where key1 = \"" + Estesa + "\""),
              QStringList{QStringLiteral("50")});
    EXPECT_EQ(
        RigheQuery("select perd_i_02 from " + Tabella(IdResPerdite) + " where key1 = \"" + Estesa + "\""),
        QStringList{QStringLiteral("1200")});
    EXPECT_EQ(
        RigheQuery("select perd_i_02 from " + Tabella(IdResPerdite) + " where key1 = \"" + Reale + "\""),
        QStringList{QStringLiteral("9000")});
}

// Deleting the row recomputes RF too: its share is gone.
TEST_P(TestQuadroPerdite, ADeletionRecomputesTheSections) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(
        27, Estesa, {{"key2", "1"}, {"f43_2", "5000"}, {"f48_2", "5000"}, {"f100_3_19", "100"}}));
    ASSERT_NO_FATAL_FAILURE(
        InserisciRiga(IdResPerdite, Estesa, {{"perd_i_02", "1000"}, {"util_f_02", "100"}}));
    RisponditoreTest().AccodaRisultato(RispostaSi);
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) { EXPECT_TRUE(F.CancellaElemento()); }))
        << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select f100_3_19 from " + Tabella(27) + " where key1 = \"" + Estesa + "\""),
              QStringList{QStringLiteral("0")});
}

// A section that cannot be recomputed is named; the losses row stays saved.
TEST_P(TestQuadroPerdite, AFailedRecomputeIsNamed) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(27, Estesa, {{"key2", "1"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Estesa, {{"perd_i_02", "1000"}}));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        ASSERT_TRUE(EseguiSQL("drop table " + Tabella(32)));
        SetMaskFloat(114, 1500);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    })) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("non è stato possibile ricalcolare"))) << MessaggiMostrati();
    EXPECT_EQ(
        RigheQuery("select perd_i_02 from " + Tabella(IdResPerdite) + " where key1 = \"" + Estesa + "\""),
        QStringList{QStringLiteral("1500")});
}

// An RF module with RF100's columns 1 and 2 at 100 saves once the losses row carries 100 to it.
TEST_P(TestQuadroPerdite, RFSavesWithTheSharesOfTheLosses) {
    ASSERT_NO_FATAL_FAILURE(
        InserisciRiga(IdResPerdite, Estesa, {{"perd_i_02", "1000"}, {"util_f_02", "100"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(
        27, Estesa, {{"key2", "1"}, {"f43_2", "5000"}, {"rf058001", "60"}, {"f100_2_19", "40"}}));
    ASSERT_TRUE(RicalcolaQuadroRF()) << MessaggiMostrati();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("RF100 non può essere inferiore"))) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select f100_3_19 from " + Tabella(27) + " where key1 = \"" + Estesa + "\""),
              QStringList{QStringLiteral("100")});
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroPerdite);
