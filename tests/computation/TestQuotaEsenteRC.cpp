// The exempt quotas of the RC rows: the figures on the first row, 0 on the others, only the
// return's own rows, only rows that change, on both engines.

#include "computation/y317QuotaEsenteRC.h"
#include "database/sessione/LibDB.h"
#include "tests/support/CalcoloTest.h"

class TestQuotaEsenteRC : public TCalcoloTest {
protected:
    static inline const QString Colonne =
        QStringLiteral("key2, rc005000, rc005000_18, rc005001, rc005002, rc005000_24, rc017003_25, rc017004_25");
    QStringList Quote(const QString& Key1) const {
        return RigheQuery("select " + Colonne + " from " + Tabella(7) + " where key1 = " + Letterale(Key1) +
                          " order by key2");
    }
    static QStringList UpdateRC(const TRegistroSQL& Registro) {
        return Registro.Scritture().filter(QStringLiteral("update ") + Tabella(7), Qt::CaseInsensitive);
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuotaEsenteRC);

namespace {

TRigaRC Mance(double F1, double F2) {
    TRigaRC r;
    r.F1 = F1;
    r.F2 = F2;
    return r;
}

} // namespace

TEST(CalcolaQuoteEsentiRC, MancePensioniEReddito) {
    const struct {
        std::vector<TRigaRC> Righe;
        double X, Y;
    } mance[] = {
        {{Mance(800, 0), Mance(700, 0)}, 1500, 0},
        {{Mance(1500, 0)}, 0, 0},
        {{Mance(1200, 500)}, 0, 1200},
        {{Mance(900, 0)}, 0, 0},
        // 1000 alone is not above the threshold; beside other tips it is one of the low ones.
        {{Mance(1000, 0)}, 0, 0},
        {{Mance(1000, 0), Mance(500, 0)}, 1500, 0},
        {{Mance(900, 2500), Mance(300, 0)}, 1200, 0},
    };
    for (const auto& m : mance) {
        const TQuoteEsentiRC q = CalcolaQuoteEsentiRC(m.Righe, 0, 0, 0);
        EXPECT_EQ(q.X, m.X);
        EXPECT_EQ(q.Y, m.Y);
    }
    TRigaRC r;
    r.Tipo[0] = 4;
    r.Importo[0] = 12000;
    r.Tipo[1] = 7;
    r.Importo[1] = 1500;
    r.Tipo[2] = 3;
    r.Importo[2] = 400;
    r.S8 = 100;
    const TQuoteEsentiRC q = CalcolaQuoteEsentiRC({r}, 250, 300, 5000);
    EXPECT_EQ(q.Valori(), QList<double>({10000, 1250, 400, 0, 5300, 0, 0}));
    // 13900 + 100 - 10000 - 1250 - 5300 is below 0: nothing is left.
    r.Importo[0] = 30000;
    EXPECT_EQ(CalcolaQuoteEsentiRC({r}, 250, 300, 5000).Z, 31900 + 100 - 10000 - 1250 - 5300);
    // The other sums of the rows, each with its own sign.
    r.S9 = 40;
    r.S10 = 30;
    r.S11 = 20;
    r.S16 = 10;
    EXPECT_EQ(CalcolaQuoteEsentiRC({r}, 250, 300, 5000).Z, 31900 + 100 - 40 + 30 - 20 - 10000 - 10 - 1250 - 5300);
}

TEST_P(TestQuotaEsenteRC, PrimaRigaLeQuoteLeAltreZero) {
    InserisciRiga(7, {{"key2", "1"}, {"rc001001", "4"}, {"rc001003", "12000"}, {"rc005000", "77"},
                      {"newstatus", "R"}, {"ultmoddate", "202501011200"}, {"rc017001_25", "800"}});
    InserisciRiga(7, {{"key2", "2"}, {"rc001001", "2"}, {"rc001003", "3000"}, {"rc017001_25", "700"},
                      {"rc005002", "9"}, {"rc017004_25", "9"}});
    InserisciRiga(7, {{"key2", "3"}, {"rc005000_24", "1"}});
    InserisciRiga(7, Estesa, {{"key2", "1"}, {"rc001001", "4"}, {"rc001003", "50000"}, {"rc005000", "5"}});
    // Type-4 12000 capped at 10000; tips 800 + 700 over 1000 all exempt; 15000 - 10000 + 1500 left.
    EXPECT_TRUE(RicalcoloQuotaEsenteRC()) << MessaggiMostrati();
    EXPECT_EQ(Quote(Reale), (QStringList{"1|10000|0|0|6500|0|1500|0", "2|0|0|0|0|0|0|0", "3|0|0|0|0|0|0|0"}));
    EXPECT_EQ(RigheQuery("select newstatus, ultmoddate from " + Tabella(7) + " where key2 = 1 and key1 = " +
                         Letterale(Reale)),
              QStringList{"R|202501011200"});
    EXPECT_EQ(Quote(Estesa), QStringList{"1|5|0|0|0|0|0|0"});

    // Nothing changed: nothing written.
    TRegistroSQL registro;
    EXPECT_TRUE(RicalcoloQuotaEsenteRC());
    EXPECT_TRUE(UpdateRC(registro).isEmpty()) << UpdateRC(registro).join(u'\n').toStdString();
}

TEST_P(TestQuotaEsenteRC, SenzaRigheNessunaScrittura) {
    InserisciRiga(7, Estesa, {{"key2", "1"}, {"rc001001", "4"}, {"rc001003", "50000"}});
    TRegistroSQL registro;
    EXPECT_TRUE(RicalcoloQuotaEsenteRC());
    EXPECT_TRUE(registro.Scritture().isEmpty()) << registro.Scritture().join(u'\n').toStdString();
}

TEST_P(TestQuotaEsenteRC, FranchigiaPensioniCampioneETipo9) {
    // RC's share of the 15000 franchise (10000 of RC, 20000 of RL: 5000), the type-9 exemption
    // and the Campione abatement of pensions all reach the row.
    InserisciRiga(7, {{"key2", "1"}, {"rc001001", "8"}, {"rc001003", "10000"}, {"rc002001", "9"}, {"rc002003", "2000"},
                      {"rc003001", "1"}, {"rc003003", "4000"}, {"rc003004_19", "5"}});
    InserisciRiga(15, {{"l29col1", "15000"}, {"l29col2", "5000"}});
    EXPECT_TRUE(RicalcoloQuotaEsenteRC()) << MessaggiMostrati();
    // Z = 16000 - 4000 (Campione pensions) - (2000 + 5000).
    EXPECT_EQ(Quote(Reale), QStringList{"1|0|4000|0|5000|7000|0|0"});
    // Type-9 incomes of several rows are exempt up to 15000 in all; the other return's never count.
    InserisciRiga(7, {{"key2", "2"}, {"rc001001", "9"}, {"rc001003", "14000"}});
    InserisciRiga(7, Estesa, {{"key2", "1"}, {"rc001001", "9"}, {"rc001003", "14000"}});
    EXPECT_TRUE(RicalcoloQuotaEsenteRC()) << MessaggiMostrati();
    EXPECT_EQ(Quote(Reale), (QStringList{"1|0|4000|0|6000|20000|0|0", "2|0|0|0|0|0|0|0"}));
}

// RC that cannot be read is a failure that the user is told of, never a return without rows.
TEST_P(TestQuotaEsenteRC, TabellaIlleggibile) {
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(7)));
    EXPECT_FALSE(RicalcoloQuotaEsenteRC());
    EXPECT_FALSE(MessaggiMostrati().empty());
}
