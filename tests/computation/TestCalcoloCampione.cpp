// The Campione d'Italia abatements, from the current return's RP, RC and RL rows, on both engines.

#include "computation/y317CalcoloCampione.h"
#include "database/sessione/LibDB.h"
#include "tests/support/CalcoloTest.h"

#include <cmath>

class TestCalcoloCampione : public TCalcoloTest {
protected:
    static TTabCampione Leggi() {
        TTabCampione c;
        EXPECT_TRUE(LetturaRedditiCampione(c)) << MessaggiMostrati();
        return c;
    }
    void Svuota() {
        for (const int idRes : {7, 11, 15})
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(idRes) + " where key1 = " + Letterale(Reale)));
    }
    // RP rows of the current return: (category code, amount).
    static void RigheRP(const QList<std::pair<QString, QString>>& Righe) {
        int key2 = 0;
        for (const auto& [codice, importo] : Righe)
            InserisciRiga(11, {{"key2", QString::number(++key2)}, {"e90_1", codice}, {"e90", importo}});
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestCalcoloCampione);

TEST_P(TestCalcoloCampione, SenzaRigheTuttoZero) {
    // The other return's rows are not this return's.
    InserisciRiga(11, Estesa, {{"key2", "1"}, {"e90_1", "1"}, {"e90", "10000"}});
    const TTabCampione c = Leggi();
    for (int i = 0; i < ccNumeroCategorie; ++i) {
        EXPECT_EQ(c.Agevolabile[i], 0) << i;
        EXPECT_EQ(c.Abbattimento[i], 0) << i;
    }
    EXPECT_EQ(c.AgevolabileTot, 0);
    EXPECT_EQ(c.AbbattimentoTot, 0);
    for (int codice = 0; codice <= 14; ++codice)
        EXPECT_EQ(AbbattimentoReddito(QString::number(codice)), 0) << codice;
    EXPECT_EQ(AbbattimentoImpostaNetta(), 0);
    EXPECT_EQ(AbbattimentoDifferenza(), 0);
}

TEST_P(TestCalcoloCampione, TrentaPerCentoEAlmeno26000) {
    const struct {
        QList<std::pair<QString, QString>> RP;
        QList<std::pair<QString, double>> Abbattimenti; // code, abatement
        double Differenza, ImpostaNetta, AbbattimentoTot;
    } casi[] = {
        // Below 26000 in all: the whole income.
        {{{"1", "10000"}}, {{"1", 10000}, {"2", 0}}, 10000, 0, 3000},
        // 12000 + 6000 < 26000: 26000 spread in proportion.
        {{{"1", "40000"}, {"3", "20000"}}, {{"1", 17333}, {"3", 8667}}, 26000, 34000, 18000},
        {{{"1", "50000"}, {"3", "50000"}}, {{"1", 15000}, {"3", 15000}}, 30000, 70000, 30000},
        // Two rows of one code add up, whatever order the engine gives them in.
        {{{"1", "3000"}, {"1", "2000"}}, {{"1", 5000}}, 5000, 0, 1500},
        // RF, RG and RD are not in the difference; unknown codes are ignored.
        {{{"10", "100000"}, {"11", "10000"}, {"99", "5000"}, {"x", "5"}}, {{"10", 30000}, {"11", 3000}}, 0, 77000, 33000},
        // RH is in the difference.
        {{{"13", "10000"}}, {{"13", 10000}}, 10000, 0, 3000},
    };
    for (const auto& c : casi) {
        ASSERT_NO_FATAL_FAILURE(Svuota());
        RigheRP(c.RP);
        const TTabCampione t = Leggi();
        for (const auto& [codice, atteso] : c.Abbattimenti)
            EXPECT_EQ(AbbattimentoReddito(t, codice), atteso) << codice.toStdString();
        EXPECT_EQ(AbbattimentoDifferenza(t), c.Differenza);
        EXPECT_EQ(AbbattimentoImpostaNetta(t), c.ImpostaNetta);
        EXPECT_EQ(t.AbbattimentoTot, c.AbbattimentoTot);
        // The readers that read the return again agree.
        EXPECT_EQ(AbbattimentoReddito(c.Abbattimenti.first().first), c.Abbattimenti.first().second);
        EXPECT_EQ(AbbattimentoDifferenza(), c.Differenza);
        EXPECT_EQ(AbbattimentoImpostaNetta(), c.ImpostaNetta);
    }
}

TEST_P(TestCalcoloCampione, RedditiDiRCeRL) {
    // Employment of both kinds, pensions of both types, spouse allowance and assimilated income,
    // each only with Campione's code 5.
    InserisciRiga(7, {{"key2", "1"}, {"rc001001", "2"}, {"rc001002", "1"}, {"rc001003", "6000"}, {"rc001004_19", "5"},
                      {"rc002001", "2"}, {"rc002002", "2"}, {"rc002003", "4000"}, {"rc002004_19", "5"},
                      {"rc003001", "1"}, {"rc003003", "7000"}, {"rc003004_19", "4"},
                      {"rc007001", "X"}, {"rc007002", "900"}, {"rc007003", "5"},
                      {"rc008002", "800"}, {"rc008003", "5"}});
    InserisciRiga(7, {{"key2", "2"}, {"rc001001", "7"}, {"rc001003", "1000"}, {"rc001004_19", "5"},
                      {"rc002001", "1"}, {"rc002003", "2000"}, {"rc002004_19", "5"}});
    InserisciRiga(7, Estesa, {{"key2", "1"}, {"rc001001", "2"}, {"rc001002", "1"}, {"rc001003", "50000"}, {"rc001004_19", "5"}});
    TTabCampione c = Leggi();
    EXPECT_EQ(c.Agevolabile[ccLavDipInd], 6000);
    EXPECT_EQ(c.Agevolabile[ccLavDipDet], 4000);
    EXPECT_EQ(c.Agevolabile[ccPens], 2000);
    EXPECT_EQ(c.Agevolabile[ccPensOrf], 1000);
    EXPECT_EQ(c.Agevolabile[ccAssCon], 900);
    EXPECT_EQ(c.Agevolabile[ccAssimil], 800);
    EXPECT_EQ(AbbattimentoReddito(c, QStringLiteral("4")), 10000);
    EXPECT_EQ(AbbattimentoReddito(c, QStringLiteral("5")), 3000);
    EXPECT_EQ(AbbattimentoDifferenza(c), 1700);

    // RL: the Campione share of the amateur-sports allowance.
    ASSERT_NO_FATAL_FAILURE(Svuota());
    InserisciRiga(15, {{"l21col2", "10000"}, {"l21col4", "20000"}});
    c = Leggi();
    EXPECT_EQ(c.QuotaCampione, 20439);
    EXPECT_EQ(c.Agevolabile[ccAttSport], 0);

    // RL's own income is what RP gives it less the sports compensation and the other incomes.
    for (const auto& [altri, atteso] : {std::pair{"1000", 1000.0}, std::pair{"3000", 0.0}}) {
        ASSERT_NO_FATAL_FAILURE(Svuota());
        RigheRP({{"6", "5000"}});
        InserisciRiga(15, {{"l21col4", "3000"}, {"l13_cod", "5"}, {"l13_1", altri}, {"l15_cod", "4"}, {"l15_1", "700"}});
        c = Leggi();
        EXPECT_EQ(c.Agevolabile[ccAltri], QString::fromLatin1(altri).toDouble());
        EXPECT_EQ(c.Agevolabile[ccRL], atteso) << altri;
    }
    // Line 14 counts code 7 too; the other lines only Campione's code 5.
    ASSERT_NO_FATAL_FAILURE(Svuota());
    InserisciRiga(15, {{"l13_cod", "7"}, {"l13_1", "200"}, {"l14_cod", "7"}, {"l14_1", "500"}});
    EXPECT_EQ(Leggi().Agevolabile[ccAltri], 500);
}

TEST_P(TestCalcoloCampione, SezioneIlleggibile) {
    RigheRP({{"1", "10000"}});
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(15)));
    TTabCampione c;
    EXPECT_FALSE(LetturaRedditiCampione(c));
    EXPECT_EQ(c.Abbattimento[ccDom], 0);
    EXPECT_EQ(AbbattimentoReddito(QStringLiteral("1")), 0);
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
}

// Losses may leave a positive abatement over an eligible total of 0: nothing is spread then.
TEST(CalcolaAbbattimentiCampione, TotaleNonPositivo) {
    TTabCampione c;
    c.Agevolabile[ccDom] = 5;      // 1.5 -> 2
    c.Agevolabile[ccAgr] = -1.6;   // -0.48 -> 0
    c.Agevolabile[ccFabbr] = -3.4; // -1.02 -> -1
    CalcolaAbbattimentiCampione(c);
    EXPECT_EQ(c.AgevolabileTot, 0);
    EXPECT_EQ(c.AbbattimentoTot, 1);
    EXPECT_EQ(c.Abbattimento[ccDom], 2);
    EXPECT_EQ(c.Abbattimento[ccFabbr], -1);
    for (const double a : c.Abbattimento)
        EXPECT_TRUE(std::isfinite(a));
}
