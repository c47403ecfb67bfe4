// The writers of quadro RP on both engines, read back from the print target's item lines: the
// other expenses by code and the totals of all RP rows, RN's values, sections III and IV packed
// into their lines with their totals and percentages; a further return "…_2" writes only its own
// rows.

#include "tests/telematic/ScrittoriTest.h"

#include <QRegularExpression>

namespace test_scrittori_rp {

// The first argument of Riga picks the table a row goes into. RN is here although only RP is
// written, because the RP writer takes lines RP15 and RP39 from the RN row.
constexpr int RP = 11, RN = 19, SezioneIII = 71, SezioneIV = 74;

class TestScrittoriRP : public TScrittoriTest {};

ZOV_SU_ENTRAMBI_I_MOTORI(TestScrittoriRP);

// Column 2 of lines 8-13 by expense code in each row's module, the totals in module 1, RP15 and
// RP39 from RN.
TEST_P(TestScrittoriRP, SpeseTotaliEDaRN) {
    ASSERT_NO_FATAL_FAILURE(Riga(RP, Reale, 1, {{"e8_sp", "100"}, {"e8_1", "29"}, {"e8", "50"},
                                                {"e9_sp", "0"}, {"e9_1", "1"}, {"e9", "70"},
                                                {"e10_sp", "30"}, {"e10_1", "1"}, {"e10", "25"},
                                                {"e32", "10"}, {"e80_5", "20"}, {"e80_5a", "30"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RP, Reale, 2, {{"e8_sp", "40"}, {"e8_1", "1"}, {"e8", "35"}, {"e32", "5"}, {"e80_5", "1"}}));
    TValori Rn{{"p39_15", "39"}};
    // Each of the seven columns holds its own number, so two swapped columns would fail the check
    // on RP015002-RP015008.
    for (int c = 2; c <= 8; ++c)
        Rn << std::pair{QStringLiteral("p15_%1_21").arg(c), QString::number(c)};
    ASSERT_NO_FATAL_FAILURE(Riga(RN, Reale, 0, Rn));
    // If the rows of the two returns were mixed, the e32 total would be 22 in place of 15 and 7.
    ASSERT_NO_FATAL_FAILURE(Riga(RP, Esteso, 1, {{"e8_sp", "900"}, {"e8_1", "29"}, {"e32", "7"}}));

    const TVoci r = Scrivi(Reale, QStringLiteral("RP#"));
    EXPECT_EQ(r(1, "RP008002"), QStringLiteral("100")) << "code 29: the amount spent";
    EXPECT_EQ(r(2, "RP008002"), QStringLiteral("35")) << "another code: the amount";
    EXPECT_FALSE(r.Contiene(1, "RP009002")) << "nothing spent, whatever the amount";
    EXPECT_EQ(r(1, "RP010002"), QStringLiteral("25"));
    EXPECT_EQ(r(1, "RP032004"), QStringLiteral("15"));
    EXPECT_EQ(r(1, "RP080006"), QStringLiteral("21"));
    EXPECT_EQ(r(1, "RP08006A"), QStringLiteral("30"));
    // The module 2 row has an e32 of its own, yet no total may appear beside it.
    EXPECT_FALSE(r.Contiene(2, "RP032004"));
    // Valori is keyed "module|code", which suits codes put together at run time.
    for (int c = 2; c <= 8; ++c)
        EXPECT_EQ(r.Valori.value(QStringLiteral("1|RP01500%1").arg(c)), QString::number(c));
    EXPECT_EQ(r(1, "RP039001"), QStringLiteral("39"));

    const TVoci e = Scrivi(Esteso, QStringLiteral("RP#"));
    EXPECT_EQ(e(1, "RP008002"), QStringLiteral("900"));
    EXPECT_EQ(e(1, "RP032004"), QStringLiteral("7"));
    EXPECT_FALSE(e.Contiene(2, "RP008002"));
    EXPECT_TRUE(e.Codici(QStringLiteral("RP015")).isEmpty() && !e.Contiene(1, "RP039001")) << "no RN row of its own";
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Section III: each row section packed into its lines with its own module count, the first base
// above 0 in column 010, the ten sums, their percentages and the instalments in module 1; the
// columns read by number.
TEST_P(TestScrittoriRP, SezioneIII) {
    const QString ContrattoLungo = QStringLiteral("CONTRATTO12345678"); // 17 characters
    // Lines RP41-RP47 take seven rows a module, so the eighth row opens module 2. The spetta50
    // values 100 to 800 add up to 3600.
    for (int k = 1; k <= 8; ++k) {
        TValori v{{"spetta50", QString::number(100 * k)}, {"anno", "2022"}, {"importo", QString::number(1000 * k)}};
        if (k == 1)
            v += TValori{{"spetta65", "7"}, {"spetta_verde", "5000"}, {"dc_nimmob", "1"}, {"dc_codcom", "F205"},
                         {"dc_foglio", "12"}, {"arr_nrata", "1"}, {"arr_spesa", "10"}, {"arr_rata", "1"},
                         {"rata_50", "11"}, {"rata_70", "14"}};
        // This row fills the bases the first one lacks and still has spetta50 = 200, so column 010
        // must pick spetta60 = 1 by precedence, not by size.
        if (k == 2)
            v += TValori{{"spetta60", "1"},  {"spetta70", "3"},  {"spetta75", "4"},  {"spetta80", "5"},
                         {"spetta85", "6"},  {"spetta90", "8"},  {"spetta110", "9"}, {"dc_nimmob", "2"},
                         {"arr_nrata", "2"}, {"arr_spesa", "20"}, {"arr_rata", "2"}};
        // The third row is still in module 1 for RP43 but already in module 2 for RP51 and RP57,
        // which hold two entries a module; this is what shows that the module counts are separate.
        if (k == 3)
            v += TValori{{"dc_nimmob", "3"}, {"arr_nrata", "3"}, {"arr_spesa", "30"}, {"arr_rata", "3"}};
        if (k == 4)
            v += TValori{{"pcc_cf", Reale}};
        if (k == 5)
            v += TValori{{"al_nimmob", "7"}, {"c_data", "01/02/2023"}, {"c_contratto", ContrattoLungo}, {"a_provuff", "MI"}};
        if (k == 6)
            v += TValori{{"giov_cas", "X"}, {"giov_spesa", "100"}, {"giov_rata", "10"}};
        if (k == 7)
            v += TValori{{"iva_nrata", "2"}, {"iva_sostenuto", "50"}, {"iva_rata", "5"}};
        // A fatal failure inside a helper ends only the helper; the wrapper ends the test too,
        // which would otherwise go on with rows missing.
        ASSERT_NO_FATAL_FAILURE(Riga(SezioneIII, Reale, k, v));
    }
    // A row without a base writes no RP41 line.
    ASSERT_NO_FATAL_FAILURE(Riga(SezioneIII, Reale, 9, {{"importo", "5"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(SezioneIII, Esteso, 1, {{"spetta50", "999"}}));

    const TVoci r = Scrivi(Reale, QStringLiteral("RP#"));
    EXPECT_EQ(r(1, "RP041010"), QStringLiteral("100")) << "spetta50 before spetta65";
    EXPECT_EQ(r(1, "RP042010"), QStringLiteral("1")) << "spetta60 first";
    for (int k = 3; k <= 7; ++k)
        EXPECT_EQ(r.Valori.value(QStringLiteral("1|RP04") + QString::number(k) + QStringLiteral("010")), QString::number(100 * k));
    EXPECT_EQ(r(2, "RP041010"), QStringLiteral("800"));
    EXPECT_FALSE(r.Contiene(2, "RP042010"));
    EXPECT_FALSE(r.Contiene(2, "RP042009")) << "the ninth row has no base";
    EXPECT_EQ(r(1, "RP041001"), QStringLiteral("2022"));

    // Sums by column, over all rows and bases, including those that lost column 010: spetta65 = 7
    // is counted in column 3 although line RP41 shows 100.
    const char* Basi[] = {"1", "3600", "7", "3", "4", "5", "6", "5000", "8", "9"};
    // Each sum times its rate, rounded to a whole number: 7 x 0,65 = 4,55 gives 5, 3 x 0,70 = 2,1
    // gives 2, 5000 x 0,36 = 1800, 9 x 1,10 = 9,9 gives 10.
    const char* Percentuali[] = {"1", "1800", "5", "2", "3", "4", "5", "1800", "7", "10"};
    for (int c = 1; c <= 10; ++c) {
        SCOPED_TRACE(c);
        // The column is padded to three digits, so 1 becomes RP048001 and 10 becomes RP048010.
        EXPECT_EQ(r.Valori.value(QStringLiteral("1|RP048%1").arg(c, 3, 10, QLatin1Char('0'))), QLatin1String(Basi[c - 1]));
        EXPECT_EQ(r.Valori.value(QStringLiteral("1|RP049%1").arg(c, 3, 10, QLatin1Char('0'))), QLatin1String(Percentuali[c - 1]));
    }
    EXPECT_EQ(r(1, "RP060001"), QStringLiteral("11"));
    EXPECT_EQ(r(1, "RP060004"), QStringLiteral("14"));

    EXPECT_EQ(r(1, "RP051001"), QStringLiteral("1"));
    EXPECT_EQ(r(1, "RP051003"), QStringLiteral("F205"));
    EXPECT_EQ(r(1, "RP051006"), QStringLiteral("12"));
    EXPECT_EQ(r(1, "RP052001"), QStringLiteral("2"));
    EXPECT_EQ(r(2, "RP051001"), QStringLiteral("3"));
    EXPECT_FALSE(r.Contiene(2, "RP052001"));
    EXPECT_EQ(r(1, "RP053001"), QStringLiteral("7"));
    EXPECT_EQ(r(1, "RP053003"), QStringLiteral("01022023"));
    // One 16-character value cannot hold this number, so it must come back joined, with its last
    // character.
    EXPECT_EQ(r(1, "RP053007"), ContrattoLungo);
    EXPECT_EQ(r(1, "RP053010"), QStringLiteral("MI"));
    EXPECT_FALSE(r.Contiene(2, "RP053001"));

    EXPECT_EQ(r.Codici(QStringLiteral("RP056")), QStringList{"1|RP056007"}) << "only pcc_cf filled";
    EXPECT_EQ(r(1, "RP056007"), Reale);

    // Two rows share one RP57 line: the first takes columns 1-3, the second columns 4-6, and the
    // third starts again at column 1 in module 2.
    const struct {
        int Modulo;
        const char* Codice;
        const char* Valore;
    } Arredi[] = {{1, "RP057001", "1"}, {1, "RP057002", "10"}, {1, "RP057003", "1"}, {1, "RP057004", "2"},
                  {1, "RP057005", "20"}, {1, "RP057006", "2"}, {2, "RP057001", "3"}, {2, "RP057002", "30"},
                  {2, "RP057003", "3"}};
    for (const auto& a : Arredi)
        EXPECT_EQ(r(a.Modulo, a.Codice), QLatin1String(a.Valore)) << a.Modulo << " " << a.Codice;
    EXPECT_FALSE(r.Contiene(2, "RP057004"));
    EXPECT_EQ(r(1, "RP058001"), QStringLiteral("1"));
    EXPECT_EQ(r(1, "RP058002"), QStringLiteral("100"));
    EXPECT_EQ(r(1, "RP059002"), QStringLiteral("50"));
    EXPECT_EQ(r(1, "RP059003"), QStringLiteral("5"));

    const TVoci e = Scrivi(Esteso, QStringLiteral("RP#"));
    // The exact list also proves that sums of 0 are not written: of the ten columns only 002
    // appears.
    EXPECT_EQ(e.Codici(QStringLiteral("RP04")),
              (QStringList{"1|RP041010", "1|RP048002", "1|RP049002"}));
    EXPECT_EQ(e(1, "RP049002"), QStringLiteral("500")) << "999 x 0,50 = 499,50";
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Section IV: four lines per module without column 003, the first instalment above 0 in column
// 010 (a second one named in the run's warnings), the sums and their percentages.
TEST_P(TestScrittoriRP, SezioneIV) {
    // Row 1 has two instalments above 0, so one must be chosen and a warning given. Row 2 has
    // imp_rata at 0 beside imp_rata_60 = 20, which is no conflict, since 0 does not count as
    // filled.
    for (int k = 1; k <= 5; ++k) {
        TValori v{{"intervento", "1"}, {"anno", "2021"}, {"annoridet", "2020"}, {"imp_spesa", QString::number(100 * k)},
                  {"imp_rata", k == 1 ? "1000,90" : "0"}};
        if (k == 1)
            v += TValori{{"imp_rata_50", "3"}};
        if (k == 2)
            v += TValori{{"imp_rata_60", "20"}};
        ASSERT_NO_FATAL_FAILURE(Riga(SezioneIV, Reale, k, v));
    }
    ASSERT_NO_FATAL_FAILURE(Riga(SezioneIV, Esteso, 1, {{"imp_spesa", "7"}}));

    // The writer is created here and handed to Scrivi so that its warnings can still be read after
    // the run.
    MakeZOV_2025 w(QString(), STAMPA);
    const TVoci r = Scrivi(Reale, QStringLiteral("RP#"), nullptr, &w);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(r.Valori.value(QStringLiteral("1|RP06") + QString::number(k) + QStringLiteral("008")), QString::number(100 * k));
    EXPECT_EQ(r(2, "RP061008"), QStringLiteral("500"));
    EXPECT_FALSE(r.Contiene(2, "RP062008"));
    EXPECT_TRUE(r.Codici(QStringLiteral("RP06")).filter(QRegularExpression(QStringLiteral("RP06[1-4]003$"))).isEmpty());
    EXPECT_EQ(r(1, "RP061010"), QStringLiteral("3")) << "imp_rata_50 first";
    EXPECT_EQ(r(1, "RP062010"), QStringLiteral("20"));
    const QStringList Rate = w.Avvisi().filter(QStringLiteral("010 modulo"));
    // This must be a fatal check: Rate[0] below needs an element to exist.
    ASSERT_EQ(Rate.size(), 1) << w.Avvisi().join(u'\n').toStdString();
    EXPECT_TRUE(Rate[0].startsWith(Reale + QStringLiteral(" RP061010 modulo 1: "))) << Rate[0].toStdString();
    EXPECT_TRUE(Rate[0].contains(QStringLiteral("imp_rata_50, imp_rata"))) << Rate[0].toStdString();

    EXPECT_EQ(r(1, "RP065001"), QStringLiteral("3"));
    EXPECT_EQ(r(1, "RP065010"), QStringLiteral("20"));
    // The imp_rata of row 1 is summed although column 010 shows imp_rata_50. Rounding 550,495 once
    // to a whole number would give 550; 551 needs an earlier rounding, of the base to 1001
    // (550,55) or of the product to 550,50.
    EXPECT_EQ(r(1, "RP066002"), QStringLiteral("551")) << "1000,90 x 0,55 = 550,495";
    EXPECT_EQ(r(1, "RP066001"), QStringLiteral("2")) << "3 x 0,50 = 1,50";
    EXPECT_EQ(r(1, "RP066010"), QStringLiteral("12"));

    const TVoci e = Scrivi(Esteso, QStringLiteral("RP#"));
    // With no instalment in the row, neither column 010 nor the total lines RP65 and RP66 are
    // written.
    EXPECT_EQ(e.Codici(QStringLiteral("RP06")), QStringList{"1|RP061008"});
}

} // namespace test_scrittori_rp
