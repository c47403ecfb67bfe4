// Section RX: the split of its lines from tables of cases (refunds within the available credit,
// the offsets, the carried rows, the further line, the minimum on refunds with the offsets worked
// out again), the amounts its ripresa derives from the sources, then on the shipped definition
// and layout, on both engines, for the return "…_2" of a person whose first return has RN, RV and
// DI rows of its own.

#include "sections/QuadroRX.h"

#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/QuadroRM.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

using namespace CampoRX;

namespace {

using TCoppie = std::initializer_list<std::pair<int, double>>;

TValoriRX Valori(TCoppie Coppie) {
    TValoriRX v;
    for (const auto& [idMask, valore] : Coppie) v[idMask] = valore;
    return v;
}

double Letto(const TValoriRX& V, int IdMask) {
    const auto i = V.find(IdMask);
    return i == V.end() ? 0 : i->second;
}

} // namespace

TEST(CalcoloRX, RighiRiportatiEMinimi) {
    const struct {
        const char* Nome;
        TValoriRX Dati;
        TCoppie Attesi;
    } casi[] = {
        {"rimborso oltre il credito", Valori({{104, 150}, {106, 200}}), {{106, 150}, {107, 0}}},
        {"eccedenza", Valori({{104, 150}, {105, 50}, {106, 20}}), {{106, 20}, {107, 180}}},
        // A refund within the minimum is dropped and offset instead.
        {"rimborso 12", Valori({{104, 100}, {106, 12}}), {{106, 0}, {107, 100}}},
        {"rimborso 13", Valori({{104, 100}, {106, 13}}), {{106, 13}, {107, 87}}},
        // The minimum on the offsets of the first three lines only.
        {"compensazioni minime", Valori({{104, 10}, {109, 12}, {161, 5}}), {{107, 0}, {112, 0}, {164, 5}}},
        {"riportato", Valori({{246, 100}, {247, 130}}), {{247, 100}, {248, 0}, {249, 0}}},
        {"riportato con rimborso", Valori({{251, 100}, {252, 30}, {253, 90}}), {{253, 70}, {254, 0}}},
        {"riportato, rimborso minimo", Valori({{255, 100}, {256, 30}, {257, 10}}), {{257, 0}, {258, 70}}},
        {"rigo 242", Valori({{243, 10}, {244, 20}, {245, 50}}), {{245, 30}}},
        {"rigo ulteriore", Valori({{279, 100}, {280, 30}, {281, 10}, {282, 100}}), {{282, 80}, {283, 0}}},
        {"totale 291", Valori({{288, 100}, {289, 50}, {290, 10}, {285, 40}, {286, 10}}), {{291, 110}}},
        {"totale 291 non sottratto", Valori({{288, 100}, {285, 10}, {286, 10}}), {{291, 100}}},
        {"totale 291 mai negativo", Valori({{288, 10}, {285, 40}}), {{291, 0}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TValoriRX r = CalcolaRX(c.Dati);
        for (const auto& [idMask, atteso] : c.Attesi) EXPECT_DOUBLE_EQ(Letto(r, idMask), atteso) << idMask;
    }
    const TValoriRX r = CalcolaRX(Valori({{104, std::numeric_limits<double>::quiet_NaN()},
                                          {106, std::numeric_limits<double>::infinity()},
                                          {246, -1e9},
                                          {279, 1e12}}));
    for (const auto& [idMask, valore] : r) EXPECT_TRUE(std::isfinite(valore)) << idMask;
}

TEST(CalcoloRX, LaRipresaDivideISaldi) {
    TFontiRX f;
    f.Somme[{frRN, QStringLiteral("n40")}] = 1000;
    f.Somme[{frRN, QStringLiteral("n41_2")}] = 1150;
    f.Somme[{frRV, QStringLiteral("v7")}] = 100;
    f.Somme[{frRV, QStringLiteral("v8")}] = 30;
    f.DI[QStringLiteral("3801")] = 20;
    f.Somme[{frCP, QStringLiteral("cp001005")}] = 100;
    f.Somme[{frRS, QStringLiteral("rs00610a")}] = 300;
    f.Somme[{frX16, QString()}] = 40;
    f.Somme[{frRM, QStringLiteral("rm082007")}] = 100;
    f.Somme[{frLM, QStringLiteral("lm039001")}] = 7;
    f.LMVantaggio = 50;
    const TRipresaRX r = RipresaRX(f);
    const std::pair<int, double> attesi[] = {{103, 0},  {104, 150}, {108, 50}, {109, 0},
                                             {113, 0},  {114, 0},   {234, 0},  {165, 60},
                                             {231, 7}};
    for (const auto& [idMask, atteso] : attesi) EXPECT_DOUBLE_EQ(Letto(r.Importi, idMask), atteso) << idMask;
    EXPECT_TRUE(r.RegimeVantaggio);
    EXPECT_FALSE(r.RegimeForfetarioCPB);
    // Every line writes its due field, a balance line its credit too; nothing else.
    std::size_t campi = 0;
    for (const TRigoRX& rigo : RighiRX()) campi += rigo.Saldo ? 2 : 1;
    EXPECT_EQ(r.Importi.size(), campi);
    EXPECT_EQ(RighiRX().size(), 34u);
}

class TestQuadroRX : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The first return's rows, which the further return must never read.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Reale, {{"n40", "9000"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDI, Reale, {{"key2", "1"}, {"di001001", "3801"}, {"di001003", "999"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Estesa, {{"n40", "1000"}, {"n41_2", "1150"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRV, Estesa, {{"v7", "100"}, {"v8", "30"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDI, Estesa, {{"key2", "1"}, {"di001001", "3801"}, {"di001003", "20"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCP, Estesa, {{"cp001005", "100"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRS, Estesa, {{"key2", "1"}, {"rs00610a", "300"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResLM, Estesa, {{"key2", "1"}, {"cm11", "50"}, {"lm039001", "0"}}));
    }
    double Letto(int IdMask, int Elemento = 1) {
        const QStringList r = RigheQuery("select " + Colonna(IdResRX, IdMask) + " from " + Tabella(IdResRX) +
                                         " where key1 = \"" + Estesa + "\" and key2 = " + QString::number(Elemento));
        return r.value(0).toDouble();
    }
    QString Testo(int IdMask) {
        const QStringList r = RigheQuery("select " + Colonna(IdResRX, IdMask) + " from " + Tabella(IdResRX) +
                                         " where key1 = \"" + Estesa + "\" and key2 = 1");
        return r.value(0).trimmed();
    }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroRX();
    }

    static constexpr int IdResRV = 17;
    static constexpr int IdResDI = 84;
    static constexpr int IdResCP = 48;
    static constexpr int IdResRS = 34;
    static constexpr int IdResLM = 9;
};

// The first element takes the balances of the further return's own sources and splits them; the
// second keeps what was typed, and is recomputed all the same.
TEST_P(TestQuadroRX, IlRicalcoloRiprendeESuddivide) {
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRX, Estesa, {{Elemento, "1"}, {106, "200"}, {293, "X"}, {294, "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRX, Estesa, {{"key2", "2"}, {"rx001001", "77"}, {"rx001002", "100"},
                                                            {"rx001004", "12"}}));
    ASSERT_TRUE(RicalcolaQuadroRX()) << MessaggiMostrati();
    const std::pair<int, double> attesi[] = {{103, 0}, {104, 150}, {106, 150}, {107, 0},
                                             {108, 50}, {109, 0}, {234, 0}};
    for (const auto& [idMask, atteso] : attesi) EXPECT_DOUBLE_EQ(Letto(idMask), atteso) << idMask;
    EXPECT_EQ(Testo(293), QStringLiteral("X"));
    EXPECT_TRUE(Testo(294).isEmpty());
    EXPECT_DOUBLE_EQ(Letto(103, 2), 77);
    EXPECT_DOUBLE_EQ(Letto(104, 2), 100);
    EXPECT_DOUBLE_EQ(Letto(106, 2), 0);
    EXPECT_DOUBLE_EQ(Letto(107, 2), 100);
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore interno"))) << MessaggiMostrati();
}

// Line 7 takes line RM31's credits as the RM window stores them, only where nothing was paid on
// that line; RM's other lines (the foreign income's tax) do not reach it.
TEST_P(TestQuadroRX, IlRigo7PrendeICreditiDelRigoRM31) {
    constexpr int VersatoRM31 = 281;
    constexpr int CreditiRM31 = 282;
    constexpr int ImpostaEstero = 144;
    const struct {
        int Campo;
        const char* Valore;
        double Atteso;
    } passi[] = {{CreditiRM31, "150", 150}, {ImpostaEstero, "70", 150}, {VersatoRM31, "40", 0}, {VersatoRM31, "", 150}};
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRX, Estesa, {{Elemento, "1"}}));
    for (const auto& p : passi) {
        SCOPED_TRACE(std::to_string(p.Campo) + "=" + p.Valore);
        TVistaMaskFormTest::Accoda([&p](TMaskForm& F, TVistaMaskFormTest& V) {
            ASSERT_TRUE(V.Digita(p.Campo, QString::fromLatin1(p.Valore)));
            V.Esci();
            EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        });
        EXPECT_TRUE(ApriQuadroRM());
        ASSERT_TRUE(RicalcolaQuadroRX()) << MessaggiMostrati();
        EXPECT_DOUBLE_EQ(Letto(131), p.Atteso);
    }
}

// A source that cannot be read: the recompute answers false and the section keeps what it held.
TEST_P(TestQuadroRX, UnaFonteIlleggibileNonScriveNulla) {
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRX, Estesa, {{Elemento, "1"}, {108, "5"}, {109, "6"}}));
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(IdResRV)));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RicalcolaQuadroRX());
    EXPECT_DOUBLE_EQ(Letto(108), 5);
    EXPECT_DOUBLE_EQ(Letto(109), 6);
    EXPECT_TRUE(DialogoMostrato(Tabella(IdResRV))) << MessaggiMostrati();
}

// The shipped layout opens without a warning, through the dispatcher's slot too; the year's list.
TEST_P(TestQuadroRX, LaMascheraSiApre) {
    RegistraServiziQuadri();
    // A return without RX gets its first element, computed.
    EXPECT_TRUE(ServiziProgramma().RicalcolaQuadroRX());
    EXPECT_EQ(RigheQuery("select key1, key2 from " + Tabella(IdResRX)), QStringList{Estesa + QStringLiteral("|1")});
    EXPECT_DOUBLE_EQ(Letto(104), 150);
    EXPECT_TRUE(ServiziProgramma().RicalcolaQuadroRX());
    EXPECT_EQ(RigheQuery("select key1 from " + Tabella(IdResRX)).size(), 1);
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        ASSERT_TRUE(V.Digita(Anno, QStringLiteral("2020")));
        V.Esci();
    }));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRX);
