// The writers of quadri RH, RL, RM, RC and RS on both engines, read back from the print target's
// item lines: RH's two row sections packed into their lines, the totals over all rows, RS's
// registry names and municipalities module by module. A further return "…_2" writes only its own.

#include "tests/telematic/ScrittoriQuadriTest.h"

#include <QRegularExpression>

namespace test_scrittori_rhrs {

constexpr int RC = 7, RL = 15, RM = 16, RH5 = 22, RH1 = 25, RS = 34;

class TestScrittoriRHRS : public TScrittoriQuadriTest {};

ZOV_SU_ENTRAMBI_I_MOTORI(TestScrittoriRHRS);

// Five rows of the first table: RH1-RH4 in module 1, RH1 in module 2, every column at its code;
// three rows of the second: RH5 and RH6 in module 1, RH5 in module 2, column 14 twice.
TEST_P(TestScrittoriRHRS, SezioniRH) {
    for (int k = 1; k <= 5; ++k) {
        TValori v{{"cod_fisc_", QStringLiteral("SOCIETA%1").arg(k)}, {"c4", QString::number(1000 * k)}};
        if (k == 1)
            v += TValori{{"tipo", "3"}, {"c5", "X"}, {"cod_agevol", "2"}, {"c8", "8"}, {"c10", "1"}, {"c12", "12"}, {"c13", "13"},
                         {"c13a", "X"}, {"c14", "14"}, {"c15", "15"}, {"c16", "16"}};
        ASSERT_NO_FATAL_FAILURE(Riga(RH1, Reale, k, v));
    }
    for (int k = 1; k <= 3; ++k)
        ASSERT_NO_FATAL_FAILURE(Riga(RH5, Reale, k, {{"cod_fisc_", QStringLiteral("ASSOC%1").arg(k)}, {"c8", QString::number(10 * k)},
                                                     {"c14a", k == 2 ? "X" : ""}, {"c17", "17"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RH1, Esteso, 1, {{"cod_fisc_", "ALTRA"}, {"c4", "9"}}));

    const TVoci r = Scrivi(Reale, QStringLiteral("RH#"));
    const struct {
        int Modulo;
        const char* Codice;
        const char* Valore;
    } Attesi[] = {{1, "RH001001", "SOCIETA1"}, {1, "RH002001", "SOCIETA2"}, {1, "RH004001", "SOCIETA4"},
                  {2, "RH001001", "SOCIETA5"}, {2, "RH001004", "5000"},     {1, "RH003004", "3000"},
                  {1, "RH001002", "3"},        {1, "RH001005", "1"},        {1, "RH001008", "2"},
                  {1, "RH001009", "8"},        {1, "RH001011", "1"},        {1, "RH001012", "12"},       {1, "RH001013", "13"},
                  {1, "RH00113A", "1"},        {1, "RH001014", "14"},       {1, "RH001016", "16"},
                  {1, "RH005001", "ASSOC1"},   {1, "RH006001", "ASSOC2"},   {2, "RH005001", "ASSOC3"},
                  {1, "RH006008", "20"},       {2, "RH005008", "30"},       {1, "RH006000", "1"},
                  {1, "RH00614A", "1"},        {2, "RH005017", "17"}};
    for (const auto& a : Attesi)
        EXPECT_EQ(r(a.Modulo, a.Codice), QLatin1String(a.Valore)) << a.Modulo << " " << a.Codice;
    EXPECT_FALSE(r.Contiene(2, "RH002001"));
    EXPECT_FALSE(r.Contiene(2, "RH006001"));
    EXPECT_FALSE(r.Contiene(1, "RH005000")) << "column 14 empty on the first row";
    EXPECT_FALSE(r.Contiene(1, "RH00514A"));

    const TVoci e = Scrivi(Esteso, QStringLiteral("RH#"));
    EXPECT_EQ(e.Codici(QStringLiteral("RH00")), (QStringList{"1|RH001001", "1|RH001004"}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The sums over the rows in module 1 (RL and RM hold one row per return, RC several): RL3 adds
// its two columns' sums.
TEST_P(TestScrittoriRHRS, TotaliRLRMRC) {
    // RL holds one row per return.
    ASSERT_NO_FATAL_FAILURE(Riga(RL, Reale, 0, {{"l1_2", "100"}, {"l2_2", "50"}, {"l1_3", "7"}, {"l2_3", "3"}, {"l16_1", "161"},
                                                {"l16_2", "162"}, {"l17_1", "17"}, {"l18_1", "18"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RM, Reale, 0, {{"rm022001", "221"}, {"rm022002", "22"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RC, Reale, 1, {{"rc009001", "90"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RC, Reale, 2, {{"rc009001", "9"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RL, Esteso, 0, {{"l1_2", "1"}}));

    const TVoci r = Scrivi(Reale, QStringLiteral("RL#RM#RC#"));
    const struct {
        const char* Codice;
        const char* Valore;
    } Attesi[] = {{"RL003002", "150"}, {"RL003003", "10"},  {"RL018001", "161"}, {"RL018002", "162"},
                  {"RL019001", "17"},  {"RL020001", "18"},  {"RM022001", "221"}, {"RM022002", "22"},
                  {"RC009001", "99"}};
    for (const auto& a : Attesi)
        EXPECT_EQ(r(1, a.Codice), QLatin1String(a.Valore)) << a.Codice;
    for (const char* p : {"RL003", "RL018", "RL019", "RL020", "RM022", "RC009"})
        EXPECT_TRUE(r.Codici(QLatin1String(p)).filter(QRegularExpression(QStringLiteral("^[2-9]\\|"))).isEmpty()) << p;

    const TVoci e = Scrivi(Esteso, QStringLiteral("RL#RM#RC#"));
    EXPECT_EQ(e(1, "RL003002"), QStringLiteral("1"));
    EXPECT_TRUE(e.Codici(QStringLiteral("RM022")).isEmpty() && e.Codici(QStringLiteral("RC009")).isEmpty());
}

// RS row n in module n: the registry's names (a code in lower case is the same person) and the
// municipalities' name, province and CAP (a code in lower case too); an empty code, a code the
// table lacks and a tax code the registry lacks write nothing, the last reported.
TEST_P(TestScrittoriRHRS, NomiEComuniRS) {
    ASSERT_NO_FATAL_FAILURE(Persona(QStringLiteral("VRDLGU60A01F205X"), QStringLiteral("VERDI")));
    ASSERT_NO_FATAL_FAILURE(Persona(QStringLiteral("BNCMRA70A41F205Y"), QStringLiteral("BIANCHI")));
    ASSERT_NO_FATAL_FAILURE(Riga(RS, Reale, 1, {{"cod_fisc_1", "VRDLGU60A01F205X"}, {"cod_fisc_2", "bncmra70a41f205y"},
                                                {"rs038005", "F205"}, {"rs039005", "C503"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RS, Reale, 2, {{"cod_fisc_1", "ASSNTE00A01F205Z"}, {"cod_fisc_2", "VRDLGU60A01F205X"},
                                                {"rs038005", "Z999"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RS, Reale, 3, {{"rs039005", "b001"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RS, Esteso, 1, {{"cod_fisc_1", "BNCMRA70A41F205Y"}}));

    QStringList Avvisi;
    const TVoci r = ScriviConAvvisi(Reale, QStringLiteral("RS#"), Avvisi);
    const struct {
        int Modulo;
        const char* Codice;
        const char* Valore;
    } Attesi[] = {{1, "RS021003", "VERDI"}, {1, "RS022003", "BIANCHI"}, {1, "RS041003", "MILANO"},
                  {1, "RS041004", "MI"},    {1, "RS041007", "20121"},   {1, "RS042003", "CERESETO"},
                  {1, "RS042004", "AL"},    {1, "RS042007", "15020"},   {2, "RS022003", "VERDI"},
                  {3, "RS042003", "PRIMO"}, {3, "RS042007", "10020"}};
    for (const auto& a : Attesi)
        EXPECT_EQ(r(a.Modulo, a.Codice), QLatin1String(a.Valore)) << a.Modulo << " " << a.Codice;
    EXPECT_FALSE(r.Contiene(2, "RS021003")) << "not in the registry";
    for (const char* c : {"RS041003", "RS041004", "RS041007", "RS042003"})
        EXPECT_FALSE(r.Contiene(2, c)) << c;
    for (const char* c : {"RS041003", "RS021003", "RS022003"})
        EXPECT_FALSE(r.Contiene(3, c)) << c;
    EXPECT_EQ(Avvisi.filter(QStringLiteral("ASSNTE00A01F205Z")).size(), 1) << Avvisi.join(u'\n').toStdString();
    EXPECT_TRUE(Avvisi.filter(QStringLiteral("ASSNTE00A01F205Z")).value(0).contains(QStringLiteral("RS021003 modulo 2")));

    const TVoci e = Scrivi(Esteso, QStringLiteral("RS#"));
    EXPECT_EQ(e(1, "RS021003"), QStringLiteral("BIANCHI"));
    EXPECT_FALSE(e.Contiene(1, "RS041003"));
    EXPECT_FALSE(e.Contiene(2, "RS021003"));
}

} // namespace test_scrittori_rhrs
