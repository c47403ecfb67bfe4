// The F24 archive's table names by provenance and year, the refused years, and the tax codes.

#include "tests/computation/F24Test.h"
#include "tests/support/ModelloTest.h"

// The names are built from the provenance and the year alone: these cases need a session (to see
// that a refused year sends no statement) but none of the archive's tables.
class TestF24NomiSenzaArchivio : public TModelloTest {
protected:
    void Riordina() override {
        NomiF24Correnti = {};
        // The cases switch the yearly names to other years: the next test finds the program's.
        ImpostaNomiTabelleF24(QString::fromLatin1(AnnoF24Modello));
        TModelloTest::Riordina();
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestF24NomiSenzaArchivio);

class TestF24Nomi : public TF24Test {};

ZOV_SU_ENTRAMBI_I_MOTORI(TestF24Nomi);

TEST_P(TestF24NomiSenzaArchivio, NomiPerProvenienzaEAnno) {
    const struct {
        int Provenienza;
        const char* Anno;
        const char* Tipologie;
        const char* Rate;
    } casi[] = {
        {1, "2025", "tbgen_f24_2025_tdupf", "tbgen_f24_2025_rtupf"},
        {61, "2025", "tbgen_f24_2025_tdupf", "tbgen_f24_2025_rtupf"},
        {30, "2025", "", "tbgen_f24_2025_rtsk"},
        {42, "2025", "", "tbgen_f24_2025_rtsk"},
        {90, "2025", "tbgen_f24_2025_tdced", "tbgen_f24_2025_rtupf"},
        {7, "2025", "tbgen_f24_2025_tdinps", "tbgen_f24_2025_rtinps"},
        {11, "2025", "tbgen_f24_2025_tdper", "tbgen_f24_2025_rtper"},
        {44, "2025", "", ""},
        {57, "2025", "", ""},
        // The row's year, not the program's.
        {1, "2024", "tbgen_f24_2024_tdupf", "tbgen_f24_2024_rtupf"},
    };
    for (const auto& c : casi) {
        NomiF24Correnti = {QStringLiteral("prima"), QStringLiteral("prima")};
        EXPECT_TRUE(DeterminaNomiF24(c.Provenienza, QString::fromLatin1(c.Anno))) << c.Provenienza;
        EXPECT_EQ(NomiF24Correnti.TipologiaImposta, QString::fromLatin1(c.Tipologie)) << c.Provenienza;
        EXPECT_EQ(NomiF24Correnti.PianoRate, QString::fromLatin1(c.Rate)) << c.Provenienza;
    }
    // A debt the user manages, and 45 to 56, keep the names of the row before.
    for (const int p : {0, 45, 50, 56}) {
        NomiF24Correnti = {QStringLiteral("prima"), QStringLiteral("dopo")};
        EXPECT_TRUE(DeterminaNomiF24(p, QStringLiteral("2024")));
        EXPECT_EQ(NomiF24Correnti.TipologiaImposta, QStringLiteral("prima")) << p;
        EXPECT_EQ(NomiF24Correnti.PianoRate, QStringLiteral("dopo")) << p;
    }
    EXPECT_EQ(AnnoF24Predefinito(), 2025);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestF24NomiSenzaArchivio, AnnoNonDiQuattroCifreRiferitoSenzaSQLNeChiusura) {
    for (const char* anno : {"20a4", "225", "2025 ", "", "2025\"; drop table x"}) {
        RisponditoreTest().Azzera();
        NomiF24Correnti = {QStringLiteral("prima"), QStringLiteral("prima")};
        const TRegistroSQL registro;
        EXPECT_FALSE(DeterminaNomiF24(1, QString::fromLatin1(anno))) << anno;
        EXPECT_TRUE(registro.Testi.isEmpty()) << anno;
        EXPECT_TRUE(NomiF24Correnti.TipologiaImposta.isEmpty());
        EXPECT_TRUE(NomiF24Correnti.PianoRate.isEmpty());
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo,
                  QStringLiteral("Errore interno non recuperabile\r\n\r\nDetermina Nomi F24"));
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("Chiudere l'applicazione?")));
    }
    // A refused year builds no yearly name either.
    EXPECT_FALSE(ImpostaNomiTabelleF24(QStringLiteral("20a4")));
    EXPECT_TRUE(NomeTabellaAnnoF24(QStringLiteral("_tdupf")).isEmpty());
    EXPECT_TRUE(ImpostaNomiTabelleF24(QStringLiteral("2025")));
    EXPECT_EQ(NomeTabellaAnnoF24(QStringLiteral("_rtsk")), QStringLiteral("tbgen_f24_2025_rtsk"));
}

TEST_P(TestF24Nomi, CodiceTributo) {
    QString sezione = QStringLiteral("x"), formato = QStringLiteral("x");
    double minimo = 5;
    EXPECT_TRUE(Get_CT_versamenti(QStringLiteral("4001"), sezione, formato, minimo));
    EXPECT_EQ(sezione, QStringLiteral("1"));
    EXPECT_EQ(formato, QStringLiteral("NNRR"));
    EXPECT_EQ(minimo, 0);
    EXPECT_TRUE(Get_CT_versamenti(QStringLiteral("e075"), sezione, formato, minimo)); // case ignored
    EXPECT_EQ(sezione, QStringLiteral("6"));
    for (const char* codice : {"9999", "", "40\"01", "4001' or '1'='1"}) {
        sezione = formato = QStringLiteral("x");
        minimo = 5;
        EXPECT_FALSE(Get_CT_versamenti(QString::fromLatin1(codice), sezione, formato, minimo)) << codice;
        EXPECT_TRUE(sezione.isEmpty());
        EXPECT_TRUE(formato.isEmpty());
        EXPECT_EQ(minimo, 0);
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}
