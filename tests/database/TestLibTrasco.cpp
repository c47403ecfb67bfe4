// Last year's table carried into the new year's, column by column by name, on both engines.

#include "database/tabelle/LibTrasco.h"

#include "database/sessione/LibDBValori.h"
#include "tests/support/DatabaseTest.h"

class TestLibTrasco : public DatabaseTest {
protected:
    void Prepara() override {
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create table vecchia (key1 varchar(16), comune varchar(4), "
                                             "tolta varchar(10))")));
        // The new year's columns in another order, one of them new.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create table nuova (nuovo varchar(10), comune varchar(4), "
                                             "key1 varchar(16))")));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create unique index nuova_key1 on nuova (key1)")));
        RisponditoreTest().Azzera();
    }
    static void Vecchia(const QStringList& Righe) {
        for (const QString& r : Righe) {
            const QStringList v = r.split(u'|');
            ASSERT_TRUE(InsertValoreCampo(QStringLiteral("vecchia"), {"key1", "comune", "tolta"},
                                          {v[0], v[1], QStringLiteral("x")}));
        }
    }
    static QStringList Nuova() {
        return RigheQuery(QStringLiteral("select key1, comune, nuovo from nuova order by key1"));
    }
};

TEST_P(TestLibTrasco, TheRowsGoOverOnceByColumnName) {
    ASSERT_NO_FATAL_FAILURE(Vecchia({"B|F205", "A|C503"}));
    Trascofileaggiungendouncampo(QStringLiteral("vecchia"), QStringLiteral("nuova"));
    const QStringList copiate = {"A|C503|", "B|F205|"};
    EXPECT_EQ(Nuova(), copiate);
    // The new table holds rows now: a second run copies nothing.
    ASSERT_NO_FATAL_FAILURE(Vecchia({"C|A074"}));
    Trascofileaggiungendouncampo(QStringLiteral("vecchia"), QStringLiteral("nuova"));
    EXPECT_EQ(Nuova(), copiate);
    // Without last year's table, or this year's, there is nothing to do.
    Trascofileaggiungendouncampo(QStringLiteral("manca"), QStringLiteral("nuova"));
    Trascofileaggiungendouncampo(QStringLiteral("vecchia"), QStringLiteral("manca"));
    EXPECT_EQ(Nuova(), copiate);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

// A row the new table refuses is reported, by its cause first, and left out; the others are copied.
TEST_P(TestLibTrasco, ARefusedRowIsReportedAndTheOthersGoOver) {
    ASSERT_NO_FATAL_FAILURE(Vecchia({"A|C503", "A|Z999", "B|F205"}));
    Trascofileaggiungendouncampo(QStringLiteral("vecchia"), QStringLiteral("nuova"));
    EXPECT_EQ(Nuova().size(), 2) << Nuova().join(u'\n').toStdString();
    EXPECT_TRUE(Nuova().contains(QStringLiteral("B|F205|"))) << Nuova().join(u'\n').toStdString();
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'\n').toStdString();
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi()[0];
    EXPECT_TRUE(d.Testo.endsWith(QStringLiteral(": esiste già una riga con la stessa chiave."))) << d.Testo.toStdString();
    EXPECT_TRUE(d.Dettagli.contains(QStringLiteral("Questo record non verrà importato"))) << d.Dettagli.toStdString();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibTrasco);
