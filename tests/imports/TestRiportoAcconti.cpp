// Last year's advances and credits carried into the new return, each return by its own key.

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "imports/RiportoAcconti.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/AnnoPrecedenteTest.h"

class TestRiportoAcconti : public TAnnoPrecedenteTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnnoPrecedenteTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(DefinisciQuadri());
        // This year's rows as the transfer left them.
        for (int IdRes : {19, 17, 28})
            Righe(Tabella(Corrente, IdRes), {"key1"}, {{Reale}, {Estesa}, {Terzo}});
    }
    void Debiti(const QStringList& Colonne, const QList<QStringList>& Valori) {
        Righe(Tabella(Precedente, 28), QStringList{"key1"} + Colonne, Valori);
    }
    static QStringList Colonne(int IdRes, const QString& Nomi) {
        return RigheQuery("select key1, " + Nomi + " from " + Tabella(Corrente, IdRes) + " order by key1");
    }
    const QString Terzo = QStringLiteral("VRDLGU70B02F205X");
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestRiportoAcconti);

TEST_P(TestRiportoAcconti, AccontiIrpefECedolare) {
    Debiti({"x1irpef", "x2irpef", "magg_cpb", "magg_cpb_forf", "x1cedol", "x2cedol"},
           {{Reale, "300", "200", "10", "5", "70", "30"}, {Estesa, "-50", "", "", "", "", "1"}});
    ASSERT_TRUE(riprendoacconti()) << MessaggiMostrati();
    ASSERT_TRUE(riprendoacconticedolari()) << MessaggiMostrati();
    // A negative sum is written; a taxpayer without last year's row keeps what was copied.
    EXPECT_EQ(Colonne(19, "n35_a, n35_2_10"), (QStringList{Reale + "|500|15", Estesa + "|-50|0", Terzo + "|0|0"}));
    EXPECT_EQ(Colonne(28, "rb011006"), (QStringList{Reale + "|100", Estesa + "|1", Terzo + "|0"}));
    EXPECT_EQ(LeggiAnnoPrecedente(laAccontiIrpef, Reale), 500);
    EXPECT_EQ(LeggiAnnoPrecedente(laAccontiIrpef, Terzo), 0);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

TEST_P(TestRiportoAcconti, AddizionaleComunaleSoloOltre13) {
    ASSERT_TRUE(EseguiSQL("update " + Tabella(Corrente, 17) + " set v11_2_08 = 7"));
    Debiti({"x1comun"}, {{Reale, "13"}, {Estesa, "14"}});
    ASSERT_TRUE(riprendoaccontiaddizionali()) << MessaggiMostrati();
    EXPECT_EQ(Colonne(17, "v11_2_08"), (QStringList{Reale + "|7", Estesa + "|14", Terzo + "|7"}));
}

TEST_P(TestRiportoAcconti, EccedenzeDiRX) {
    Righe(Tabella(Precedente, 36), {"key1", "rx001005", "rx002005", "rx003005"},
          {{Reale, "-40", "12", ""}, {Estesa, "", "", "3"}});
    ASSERT_TRUE(riprendoacconti());
    ASSERT_TRUE(riprendoaccontiaddizionali());
    EXPECT_EQ(Colonne(19, "n33_a"), (QStringList{Reale + "|-40", Estesa + "|0", Terzo + "|0"}));
    EXPECT_EQ(Colonne(17, "v4, v12"), (QStringList{Reale + "|12|0", Estesa + "|0|3", Terzo + "|0|0"}));

    // Without last year's RX the columns are never written, and nothing is reported.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(Corrente, 19) + " set n33_a = 5"));
    ASSERT_TRUE(UniDB->EliminaTabella(Tabella(Precedente, 36)));
    ASSERT_TRUE(riprendoacconti());
    ASSERT_TRUE(riprendoaccontiaddizionali());
    EXPECT_EQ(Colonne(19, "n33_a"), (QStringList{Reale + "|5", Estesa + "|5", Terzo + "|5"}));
    EXPECT_EQ(Colonne(17, "v4, v12"), (QStringList{Reale + "|12|0", Estesa + "|0|3", Terzo + "|0|0"}));
    EXPECT_EQ(LeggiAnnoPrecedente(laRX1, Reale), 0);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

// CR holds one row per return: a row already there takes the credits, a missing one is made.
TEST_P(TestRiportoAcconti, CreditiDaRNInCR) {
    const QString cr = Tabella(Corrente, 42);
    Righe(cr, {"key1", "cr7_1", "cr9_1"}, {{Estesa, "1", "2"}, {Terzo, "5", "6"}});
    Righe(Tabella(Precedente, 19), {"key1", "n42_2", "n42_3"},
          {{Reale, "0", "150"}, {Estesa, "80", "0"}, {Terzo, "0", "0"}, {"BNCLRA50A41H501X", "", ""}});
    ASSERT_TRUE(TrascoCreditiDaRN()) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key1, cr7_1, cr9_1 from " + cr + " order by key1"),
              (QStringList{Reale + "|0|150", Estesa + "|80|0", Terzo + "|5|6"}));
    // Run again: the same rows, not doubled.
    ASSERT_TRUE(TrascoCreditiDaRN());
    EXPECT_EQ(GetNumeroRecords(cr), 3);
}

// A verified return takes no credit, neither into its row nor as a new one, and is named; a
// return whose last year's RN had no credit is not named.
TEST_P(TestRiportoAcconti, CreditiNonInUnaDichiarazioneVerificata) {
    const QString cr = Tabella(Corrente, 42);
    Righe(Tabella(Corrente, 3), {"key1"}, {{Reale}, {Estesa}, {Terzo}});
    for (const QString& k : {Reale, Estesa, Terzo})
        ASSERT_TRUE(SetDichiarazioneVerificata(k, k != Reale, true));
    Righe(cr, {"key1", "cr7_1", "cr9_1"}, {{Estesa, "1", "2"}});
    Righe(Tabella(Precedente, 19), {"key1", "n42_2", "n42_3"}, {{Reale, "0", "150"}, {Estesa, "80", "0"}, {Terzo, "0", "0"}});
    ASSERT_TRUE(TrascoCreditiDaRN()) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key1, cr7_1, cr9_1 from " + cr + " order by key1"),
              (QStringList{Reale + "|0|150", Estesa + "|1|2"}));
    EXPECT_EQ(TestiDialoghi(), QStringList{"Dati dell'anno precedente non riportati nella tabella " + cr + ":\r\n" +
                                           RigaDichiarazioneVerificata(Estesa, TViaVerificata::UnaVolta)});
}
