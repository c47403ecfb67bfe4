// The writers of quadri AC and RR on both engines, read back from the print target's item lines:
// the condominiums' suppliers six a module under their condominium's heading, packed after the
// return's other items; RR's rows by management code two a module, its heading and totals. A
// further return "…_2" writes only its own rows.

#include "tests/telematic/ScrittoriQuadriTest.h"

#include <QRegularExpression>

namespace test_scrittori_acrr {

constexpr int Condomini = 95, Fornitori = 96, RR = 37, RRTotali = 33;

class TestScrittoriACRR : public TScrittoriQuadriTest {
protected:
    static QString Fornitore(int n) { return QStringLiteral("FRN%1TS80A01F205").arg(n, 2, 10, QLatin1Char('0')); }
    static void Condominio(const QString& Chiave, int Elemento, const QString& CodFisc, const QString& Foglio) {
        Riga(Condomini, Chiave, Elemento,
             {{"ac001001", CodFisc}, {"ac002001", "F205"}, {"ac002002", "U"}, {"ac002004", "A"}, {"ac002005", Foglio},
              {"ac002a06", "123"}, {"ac002b06", "4"}, {"ac002007", "7"}, {"ac003001", "15/03/2024"},
              {"ac003002", "99"}, {"ac003003", "MI"}});
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestScrittoriACRR);

// Two condominiums with 3 and 8 suppliers: modules 1 (004-006), 2 (004-009) and 3 (004-005), each
// with its condominium's heading; suppliers with no amount take no line; a supplier the registry
// lacks keeps its line empty and is reported; the AC items come after the return's others.
TEST_P(TestScrittoriACRR, CondominiEFornitori) {
    ASSERT_NO_FATAL_FAILURE(Barra("key13"));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("90000000001"), {{"cogn_rag_s", "CONDOMINIO UNO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("90000000002"), {{"cogn_rag_s", "CONDOMINIO DUE"}}));
    ASSERT_NO_FATAL_FAILURE(Condominio(Reale, 1, QStringLiteral("90000000001"), QStringLiteral("11")));
    ASSERT_NO_FATAL_FAILURE(Condominio(Reale, 2, QStringLiteral("90000000002"), QStringLiteral("22")));
    for (int n = 1; n <= 11; ++n)
        if (n != 5) {
            ASSERT_NO_FATAL_FAILURE(Persona(Fornitore(n), QStringLiteral("FORNITORE %1").arg(n)));
        }
    int Elemento = 0;
    // Condominium 1: three suppliers, the second typed in lower case; two without an amount.
    for (const auto& [n, Importo] : QList<std::pair<int, const char*>>{{1, "100"}, {2, "200"}, {20, "0"}, {21, ""}, {3, "300"}})
        ASSERT_NO_FATAL_FAILURE(Riga(Fornitori, Reale, ++Elemento,
                                     {{"collegam", "90000000001"},
                                      {"ac002011", n == 2 ? Fornitore(n).toLower() : Fornitore(n)},
                                      {"ac002012", Importo}}));
    // Condominium 2: eight, the fifth (supplier 5) missing from the registry.
    for (int n = 4; n <= 11; ++n)
        ASSERT_NO_FATAL_FAILURE(Riga(Fornitori, Reale, ++Elemento,
                                     {{"collegam", "90000000002"}, {"ac002011", Fornitore(n)}, {"ac002012", QString::number(10 * n)}}));
    // The further return: one condominium, one supplier; an RR row so that other items precede AC's.
    ASSERT_NO_FATAL_FAILURE(Condominio(Esteso, 1, QStringLiteral("90000000002"), QStringLiteral("33")));
    ASSERT_NO_FATAL_FAILURE(Riga(Fornitori, Esteso, 1, {{"collegam", "90000000002"}, {"ac002011", Fornitore(9)}, {"ac002012", "7"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RR, Reale, 1, {{"r1", "A"}, {"rr002003", "5"}}));

    QStringList Avvisi;
    const TVoci r = ScriviConAvvisi(Reale, QStringLiteral("RR#AC#"), Avvisi);
    const struct {
        int Modulo;
        const char* Condominio;
        const char* Foglio;
        QList<int> Fornitori; // by line from 004, 0 for a line left empty
    } Moduli[] = {{1, "90000000001", "11", {1, 2, 3}},
                  {2, "90000000002", "22", {4, 0, 6, 7, 8, 9}},
                  {3, "90000000002", "22", {10, 11}}};
    QStringList Linee;
    for (const auto& m : Moduli) {
        SCOPED_TRACE(m.Modulo);
        EXPECT_EQ(r(m.Modulo, "AC001001"), QLatin1String(m.Condominio));
        EXPECT_EQ(r(m.Modulo, "AC002005"), QLatin1String(m.Foglio));
        EXPECT_EQ(r(m.Modulo, "AC003001"), QStringLiteral("15032024"));
        EXPECT_EQ(r(m.Modulo, "AC003003"), QStringLiteral("MI"));
        for (int i = 0; i < m.Fornitori.size(); ++i) {
            const QString Linea = QStringLiteral("AC%1").arg(i + 4, 3, 10, QLatin1Char('0'));
            const QString Chiave = QString::number(m.Modulo) + u'|' + Linea;
            if (m.Fornitori[i] == 0) {
                EXPECT_FALSE(r.Valori.contains(Chiave + QStringLiteral("001")));
                continue;
            }
            Linee << Chiave;
            EXPECT_EQ(r.Valori.value(Chiave + QStringLiteral("001")), Fornitore(m.Fornitori[i]));
            EXPECT_EQ(r.Valori.value(Chiave + QStringLiteral("002")), QStringLiteral("FORNITORE %1").arg(m.Fornitori[i]));
            EXPECT_EQ(r.Valori.value(Chiave + QStringLiteral("005")), QStringLiteral("02031970"));
        }
    }
    EXPECT_EQ(r(1, "AC001002"), QStringLiteral("CONDOMINIO UNO"));
    EXPECT_EQ(r(1, "AC006008"), QStringLiteral("300"));
    EXPECT_FALSE(r.Contiene(1, "AC007001")) << "suppliers without an amount take no line";
    EXPECT_FALSE(r.Contiene(3, "AC006001"));
    EXPECT_FALSE(r.Contiene(4, "AC001001"));
    QStringList Scritte;
    for (const QString& k : r.Codici(QStringLiteral("AC")))
        if (k.section(u'|', 1).endsWith(QStringLiteral("001")) && k.section(u'|', 1) != QStringLiteral("AC001001") &&
            k.section(u'|', 1) != QStringLiteral("AC002001") && k.section(u'|', 1) != QStringLiteral("AC003001"))
            Scritte << k.chopped(3);
    Linee.sort();
    EXPECT_EQ(Scritte, Linee);
    EXPECT_EQ(Avvisi.filter(Fornitore(5)).size(), 1) << Avvisi.join(u'\n').toStdString();
    EXPECT_TRUE(Avvisi.filter(Fornitore(5))[0].contains(QStringLiteral("AC005001 modulo 2")))
        << Avvisi.join(u'\n').toStdString();

    // The AC lines close the return's scratch file, after every other item.
    QFile f(PrgConf.Dirs.Temp + Reale + QStringLiteral(".C"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> Righe = f.readAll().split('\n');
    qsizetype UltimaAltra = -1, PrimaAC = -1;
    for (qsizetype i = 0; i < Righe.size(); ++i) {
        if (!Righe[i].contains('|'))
            continue;
        if (Righe[i].contains("|AC"))
            PrimaAC = PrimaAC < 0 ? i : PrimaAC;
        else
            UltimaAltra = i;
    }
    EXPECT_GE(UltimaAltra, 0);
    EXPECT_GT(PrimaAC, UltimaAltra);

    const TVoci e = Scrivi(Esteso, QStringLiteral("AC#"));
    EXPECT_EQ(e(1, "AC002005"), QStringLiteral("33"));
    EXPECT_EQ(e(1, "AC004001"), Fornitore(9));
    EXPECT_EQ(e(1, "AC004008"), QStringLiteral("7"));
    EXPECT_TRUE(e.Codici(QStringLiteral("AC005")).isEmpty()) << "one supplier";
    EXPECT_FALSE(e.Contiene(2, "AC004001"));
}

// Without the frontispiece's AC box nothing of AC is written.
TEST_P(TestScrittoriACRR, SenzaCasellaAC) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("90000000001"), {{"cogn_rag_s", "CONDOMINIO UNO"}}));
    ASSERT_NO_FATAL_FAILURE(Persona(Fornitore(1), QStringLiteral("FORNITORE")));
    ASSERT_NO_FATAL_FAILURE(Condominio(Reale, 1, QStringLiteral("90000000001"), QStringLiteral("11")));
    ASSERT_NO_FATAL_FAILURE(Riga(Fornitori, Reale, 1, {{"collegam", "90000000001"}, {"ac002011", Fornitore(1)}, {"ac002012", "5"}}));
    EXPECT_TRUE(Scrivi(Reale, QStringLiteral("AC#")).Codici(QStringLiteral("AC")).isEmpty());
}

// Section I's rows by management code ("a" with "A", as the database compares them), two a
// module, each code from a new module; RR001 in every module from its first row; RR004 once in
// module 1; every column at its code, columns 9 and 22 never, no code 023; RR6-RR8 in module 1.
TEST_P(TestScrittoriACRR, RigheETotaliRR) {
    // Row 1 of code A carries a value in every column the row writer reads, and in 9 and 22.
    const struct {
        const char* Colonna;
        const char* Valore;
        const char* Codice; // nullptr: never written
        const char* Scritto;
    } Colonne[] = {
        {"rr002000", "2", "RR002000", "2"},     {"rr002001", "DESCR", "RR002001", "DESCR"},
        {"rr_acc_rid", "X", nullptr, nullptr},  {"rr002002", "MA", "RR002002", "MA"},
        {"rr002003", "11", "RR002003", "11"},   {"rr00200a", "12", "RR002A03", "12"},
        {"rr00200b", "13", "RR002B03", "13"},   {"rr00200c", "14", "RR002C03", "14"},
        {"rr00200d", "X", "RR002D03", "1"},     {"r2_5", "3", "RR002004", "3"},
        {"r2_6", "9", "RR002005", "9"},         {"rr002006", "X", "RR002006", "1"},
        {"rr002007", "K", "RR002007", "K"},     {"rr002008", "4", "RR002008", "4"},
        {"rr002009", "5", "RR002009", "5"},     {"rr_acc_blo", "X", nullptr, nullptr},
        {"rr002010", "23", "RR002010", "23"},   {"rr002011", "24", "RR002011", "24"},
        {"rr002017", "30", "RR002017", "30"},   {"r2_18_17", "31", "RR002018", "31"},
        {"r2_19_17", "32", "RR002019", "32"},   {"r2_21", "33", "RR002020", "33"},
        {"rr002022", "35", "RR002022", "35"},   {"rr002024", "36", "RR002024", "36"},
        {"r2_32_17", "42", "RR002030", "42"},   {"r2_33_17", "43", "RR002031", "43"},
        {"r2_33", "45", "RR002033", "45"},      {"r2_34_2005", "46", "RR002034", "46"},
        {"r2_seconda", "48", "RR002036", "48"},
    };
    TValori Prima{{"r1", "A"}, {"r1_2", "1"}, {"rr001003", "500"}, {"r2_commerc", "X"}};
    for (const auto& c : Colonne)
        Prima << std::pair{QLatin1String(c.Colonna), QLatin1String(c.Valore)};
    ASSERT_NO_FATAL_FAILURE(Riga(RR, Reale, 1, Prima));
    // Code A's five rows by element (one typed "a"), code B's two between them.
    const struct {
        int Elemento;
        const char* Codice;
        const char* Dato;
    } Altre[] = {{2, "B", "8"}, {3, "a", "3"}, {4, "A", "4"}, {5, "B", "9"}, {6, "A", "6"}, {7, "A", "7"}};
    for (const auto& a : Altre)
        ASSERT_NO_FATAL_FAILURE(Riga(RR, Reale, a.Elemento, {{"r1", a.Codice}, {"r1_2", a.Dato}, {"rr002003", QString::number(a.Elemento)}, {"r2_21", "1"}}));
    for (const auto& [k, Valori] : QList<std::pair<int, TValori>>{
             {1, {{"r7_5", "100"}, {"r7_6", "10"}, {"r10", "5"}, {"r11_3", "1"}, {"r11_2", "2"}, {"r11_1", "3"}}},
             {2, {{"r7_5", "50"}, {"r11_1", "4"}}}})
        ASSERT_NO_FATAL_FAILURE(Riga(RRTotali, Reale, k, Valori));
    ASSERT_NO_FATAL_FAILURE(Riga(RR, Esteso, 1, {{"r1", "Z"}, {"rr002003", "77"}}));

    const TVoci r = Scrivi(Reale, QStringLiteral("RR#"));
    for (const auto& c : Colonne)
        if (c.Codice) {
            EXPECT_EQ(r.Valori.value(QStringLiteral("1|") + QLatin1String(c.Codice)), QLatin1String(c.Scritto)) << c.Codice;
        }
    for (const QString& k : r.Codici(QStringLiteral("RR")))
        EXPECT_FALSE(k.endsWith(QStringLiteral("023"))) << k.toStdString();
    const QStringList Modulo1Riga2 = r.Codici(QStringLiteral("RR002")).filter(QStringLiteral("1|"));
    EXPECT_EQ(Modulo1Riga2.size(), int(std::size(Colonne)) - 2) << Modulo1Riga2.join(u' ').toStdString();

    // Code A: elements 1, 3 | 4, 6 | 7; code B: 2, 5.
    const struct {
        int Modulo;
        const char* Codice;
        const char* Valore;
    } Posti[] = {{1, "RR002003", "11"}, {1, "RR003003", "3"}, {2, "RR002003", "4"}, {2, "RR003003", "6"},
                 {3, "RR002003", "7"},  {4, "RR002003", "2"}, {4, "RR003003", "5"},
                 {1, "RR001001", "A"},  {1, "RR001002", "1"}, {1, "RR001003", "500"}, {1, "RR001004", "1"},
                 {2, "RR001002", "4"},  {3, "RR001002", "7"}, {4, "RR001001", "B"}, {4, "RR001002", "8"},
                 {1, "RR004001", "84"}, {1, "RR004002", "46"}, {1, "RR004003", "73"}, {1, "RR004004", "75"},
                 {1, "RR006001", "150"}, {1, "RR006002", "10"}, {1, "RR007001", "5"}, {1, "RR008001", "1"},
                 {1, "RR008002", "2"},  {1, "RR008003", "7"}};
    for (const auto& p : Posti)
        EXPECT_EQ(r(p.Modulo, p.Codice), QLatin1String(p.Valore)) << p.Modulo << " " << p.Codice;
    EXPECT_FALSE(r.Contiene(3, "RR003003"));
    EXPECT_FALSE(r.Contiene(5, "RR002003"));
    EXPECT_EQ(r.Codici(QStringLiteral("RR004")).filter(QStringLiteral("1|")).size(), 4);
    EXPECT_TRUE(r.Codici(QStringLiteral("RR004")).filter(QRegularExpression(QStringLiteral("^[2-9]\\|"))).isEmpty());

    const TVoci e = Scrivi(Esteso, QStringLiteral("RR#"));
    EXPECT_EQ(e(1, "RR002003"), QStringLiteral("77"));
    EXPECT_EQ(e(1, "RR001001"), QStringLiteral("Z"));
    EXPECT_FALSE(e.Contiene(2, "RR002003"));
    EXPECT_TRUE(e.Codici(QStringLiteral("RR006")).isEmpty()) << "no totals rows of its own";
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// No rows in section I: no RR row and no RR004; the totals of sections II and III still come.
// Rows with an empty code form their own group, before the others.
TEST_P(TestScrittoriACRR, SenzaRigheOCodice) {
    ASSERT_NO_FATAL_FAILURE(Riga(RRTotali, Reale, 1, {{"r10", "9"}}));
    TVoci r = Scrivi(Reale, QStringLiteral("RR#"));
    EXPECT_EQ(r.Codici(QStringLiteral("RR")), QStringList{"1|RR007001"});
    EXPECT_EQ(r(1, "RR007001"), QStringLiteral("9"));

    ASSERT_NO_FATAL_FAILURE(Riga(RR, Reale, 1, {{"r1", "B"}, {"rr002003", "1"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RR, Reale, 2, {{"rr002003", "2"}}));
    r = Scrivi(Reale, QStringLiteral("RR#"));
    EXPECT_EQ(r(1, "RR002003"), QStringLiteral("2"));
    EXPECT_FALSE(r.Contiene(1, "RR001001"));
    EXPECT_EQ(r(2, "RR002003"), QStringLiteral("1"));
    EXPECT_EQ(r(2, "RR001001"), QStringLiteral("B"));
}

} // namespace test_scrittori_acrr
