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
    const auto da = [](int Primo, int Ultimo) {
        QList<int> r;
        for (int p = Primo; p <= Ultimo; ++p)
            r << p;
        return r;
    };
    // The provenances of the debts' list with their pair of tables; any other names none.
    const struct {
        QList<int> Provenienze;
        const char* Tipologie;
        const char* Rate;
    } tabella[] = {
        {{1, 61}, "_tdupf", "_rtupf"},
        {{2, 62}, "_tdusp", "_rtusp"},
        {{3, 6, 63}, "_tdusc", "_rtusc"},
        {{4, 64}, "_tdenc", "_rtenc"},
        {{5}, "_tdiva", "_rtiva"},
        {{7}, "_tdinps", "_rtinps"},
        {{8, 9, 95, 58, 59, 60}, "_tdici", "_rtici"},
        {{10}, "_tdirap", "_rtirap"},
        // The monthly and quarterly VAT settlements, the fourth quarter's (26) among them.
        {da(11, 26), "_tdper", "_rtper"},
        {da(30, 42), "", "_rtsk"},
        {{90}, "_tdced", "_rtupf"},
    };
    const auto nome = [](const char* Anno, const char* Suffisso) {
        return *Suffisso ? QStringLiteral("tbgen_f24_") + QLatin1String(Anno) + QLatin1String(Suffisso) : QString();
    };
    for (const char* anno : {"2025", "2024"}) // the row's year, not the program's
        for (int p = -1; p <= 100; ++p) {
            if (p == 0 || (p >= 45 && p <= 56))
                continue;
            const char* tipologie = "";
            const char* rate = "";
            for (const auto& r : tabella)
                if (r.Provenienze.contains(p)) {
                    tipologie = r.Tipologie;
                    rate = r.Rate;
                }
            NomiF24Correnti = {QStringLiteral("prima"), QStringLiteral("prima")};
            EXPECT_TRUE(DeterminaNomiF24(p, QString::fromLatin1(anno))) << p;
            EXPECT_EQ(NomiF24Correnti.TipologiaImposta, nome(anno, tipologie)) << p << ' ' << anno;
            EXPECT_EQ(NomiF24Correnti.PianoRate, nome(anno, rate)) << p << ' ' << anno;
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
