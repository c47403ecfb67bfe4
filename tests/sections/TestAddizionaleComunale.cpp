// The municipal surcharge: the single rate and the brackets, the exemption variants and the rules
// of single municipalities on rates given by value; then the rates read from the general tables on
// both engines, with the year of the advance chosen by the publication date and the municipalities
// or codes that cannot be read.

#include "sections/AddizionaleComunale.h"

#include "database/definizioni/LibTabelleGenerali.h"
#include "database/sessione/LibDB.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "tests/support/AnagraficaTest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks the municipal surcharge in two layers. The plain tests hand rates and income straight to
// CalcolaSuTariffa, built by small helpers that start from neutral values, so each case shows only
// what differs from them. The tests on the fixture load two small tables first and read them back
// through LeggiTariffaComunale, LeggiTariffeComunali and ComputeMunicipalSurcharge. Amounts, the
// text and the rate reported are checked together, because the text tells whether a zero comes
// from an exemption or from the brackets. The expected values rest on the rows of the two test
// tables, so a changed row means changed expectations further down.
TTariffaComunale Unica(double Aliquota, const char* Esenzione = "0", double Limite = 0) {
    TTariffaComunale t;
    t.Anno = QStringLiteral("2024");
    t.Aliquota = Aliquota;
    t.CodEsenzione = QString::fromLatin1(Esenzione);
    t.LimiteEsenzione = Limite;
    return t;
}

// Built on Unica(0), so the single rate is 0 and the exemption code is "0" with no limit: whatever
// amount comes out can only come from the brackets. A case that wants an exemption as well must
// set it on the result.
TTariffaComunale AScaglioni(QList<TScaglioneComunale> Scaglioni) {
    TTariffaComunale t = Unica(0);
    t.Scaglioni = true;
    t.ListaScaglioni = std::move(Scaglioni);
    return t;
}

// Each bracket is lower bound, upper bound and rate in percent. On 20000 the first gives 15000 *
// 0.6 % = 90 and the second 5000 * 0.7 % = 35, in all 125. On 30000 all three count: 90 + 91 + 16
// = 197.
const QList<TScaglioneComunale> TreScaglioni = {{0, 15000, 0.6}, {15000, 28000, 0.7}, {28000, 999999999, 0.8}};

// Taxable and overall income start equal. A case where the two must differ, as for "1C", changes
// TOT afterwards through Cambia.
TDatiAddizionaleComunale Reddito(double TI) {
    TDatiAddizionaleComunale d;
    d.TI = TI;
    d.TOT = TI;
    return d;
}

// The data come by value, so the change touches a copy and the result can stand directly in the
// table of cases. The fields not named in the lambda keep what Reddito gave them.
TDatiAddizionaleComunale Cambia(TDatiAddizionaleComunale d, auto&& Modifica) {
    Modifica(d);
    return d;
}

// One row of the table: the inputs of CalcolaSuTariffa and the two results written out by hand.
// The rate it reports has no field, because the loop derives it from the text.
struct TCasoComunale {
    const char* Nome;
    const char* Comune;
    TTariffaComunale Tariffa;
    TDatiAddizionaleComunale Dati;
    double Atteso;
    QString Testo;
};

} // namespace

// The bracket cases fix the edges. An income above the last upper bound is still taxed at the last
// rate: with brackets ending at 28000, 30000 pays 90 + 15000 * 0.7 % = 195. When the first bracket
// starts at 15000 nothing is due up to there, and 15001 pays on one euro only, 0.008; the text
// still says brackets, not exemption, though the amount at 15000 is 0.
TEST(AddizionaleComunale, AliquotaScaglioniEdEsenzioni) {
    // Whether a limit is inclusive depends on the variant. "1" exempts at exactly 10000, while
    // "A1M" taxes 10000 and exempts 9999. Income under FT counts towards the limit but not in the
    // surcharge: 9000 + 1500 passes 10000, yet the amount is 9000 * 0.8 % = 72. Code "E" works
    // only with the rule of the municipality: G264 exempts at 71 years and not at 70, an age left
    // unset gives no exemption, and A001 ignores the code even at 90.
    const TCasoComunale casi[] = {
        {"aliquota unica", "A001", Unica(0.8), Reddito(20000), 160.00, TestoAliquotaOrdinaria},
        {"scaglioni", "A001", AScaglioni(TreScaglioni), Reddito(20000), 125.00, TestoScaglioni},
        {"sopra l'ultimo scaglione", "A001", AScaglioni(TreScaglioni), Reddito(30000), 90 + 91 + 16, TestoScaglioni},
        {"ultimo scaglione aperto", "A001", AScaglioni({{0, 15000, 0.6}, {15000, 28000, 0.7}}), Reddito(30000),
         90 + 105, TestoScaglioni},
        {"primo minimo 15000, TI 15000", "A001", AScaglioni({{15000, 999999999, 0.8}}), Reddito(15000), 0,
         TestoScaglioni},
        {"primo minimo 15000, TI 15001", "A001", AScaglioni({{15000, 999999999, 0.8}}), Reddito(15001), 0.008,
         TestoScaglioni},
        {"variante 1 al limite", "A001", Unica(0.8, "1", 10000), Reddito(10000), 0, TestoEsenzione},
        {"variante 1 un centesimo sopra", "A001", Unica(0.8, "1", 10000), Reddito(10000.01), 80.00008,
         TestoAliquotaOrdinaria},
        {"variante 1 con la cedolare", "A001", Unica(0.8, "1", 10000),
         Cambia(Reddito(9000), [](auto& d) { d.FT = 1500; }), 72, TestoAliquotaOrdinaria},
        {"A1M al limite", "A001", Unica(0.8, "A1M", 10000), Cambia(Reddito(10000), [](auto& d) { d.E = 10000; }), 80,
         TestoAliquotaOrdinaria},
        {"A1M sotto", "A001", Unica(0.8, "A1M", 10000), Cambia(Reddito(9999), [](auto& d) { d.E = 9999; }), 0,
         TestoEsenzione},
        {"A1M con altri redditi", "A001", Unica(0.8, "A1M", 10000),
         Cambia(Reddito(9000), [](auto& d) { d.E = 8000; }), 72, TestoAliquotaOrdinaria},
        // Sums compared in cents: 10000.10 + 0.20 is 10000.30 though not as a double.
        {"A somme in centesimi", "A001", Unica(0.8, "A", 20000),
         Cambia(Reddito(10000.3), [](auto& d) { d.E = 10000.1; d.P = 0.2; }), 0, TestoEsenzione},
        {"3 con REL 2 sopra il limite", "A001", Unica(0.8, "3", 10000),
         Cambia(Reddito(20000), [](auto& d) { d.REL = QStringLiteral("2"); }), 0, TestoEsenzione},
        {"3 con REL 1 sopra il limite", "A001", Unica(0.8, "3", 10000),
         Cambia(Reddito(20000), [](auto& d) { d.REL = QStringLiteral("1"); }), 160, TestoAliquotaOrdinaria},
        {"E G264 71 anni", "G264", Unica(0.8, "E"), Cambia(Reddito(15000), [](auto& d) { d.Eta = 71; }), 0,
         TestoEsenzione},
        {"E G264 70 anni", "G264", Unica(0.8, "E"), Cambia(Reddito(15000), [](auto& d) { d.Eta = 70; }), 120,
         TestoAliquotaOrdinaria},
        {"E G264 eta ignota", "G264", Unica(0.8, "E"), Reddito(15000), 120, TestoAliquotaOrdinaria},
        {"E in un altro comune", "A001", Unica(0.8, "E"), Cambia(Reddito(9000), [](auto& d) { d.Eta = 90; }), 72,
         TestoAliquotaOrdinaria},
        {"G535 con 0, REL 2", "G535", Unica(0.8, "0", 5000),
         Cambia(Reddito(20000), [](auto& d) { d.REL = QStringLiteral("2"); }), 160, TestoAliquotaOrdinaria},
        {"G535 senza variante, REL 2", "G535", Unica(0.8, "", 5000),
         Cambia(Reddito(20000), [](auto& d) { d.REL = QStringLiteral("2"); }), 0, TestoEsenzione},
        {"esenzione con scaglioni", "A001", [] { auto t = AScaglioni(TreScaglioni); t.CodEsenzione = QStringLiteral("1");
                                               // AScaglioni leaves the exemption at "0", so the
                                               // lambda sets code and limit on its result. Income
                                               // 20000 is within 25000: the exemption is tested
                                               // before the brackets are applied, or 125 would be
                                               // due.
                                               t.LimiteEsenzione = 25000; return t; }(),
         Reddito(20000), 0, TestoEsenzione},
        // Under the arrangement the limit tests its reference income, the surcharge the taxable one.
        {"CPB sotto il limite", "A001", Unica(0.8, "1", 10000),
         Cambia(Reddito(20000), [](auto& d) { d.Concordato = true; d.AltIncome = 9000; d.CPB = 9000; }), 0,
         TestoEsenzione},
        {"CPB sopra il limite", "A001", Unica(0.8, "1", 10000),
         Cambia(Reddito(5000), [](auto& d) { d.Concordato = true; d.AltIncome = 11000; d.CPB = 11000; }), 40,
         TestoAliquotaOrdinaria},
        {"M327 lavoro sotto t2", "M327", Unica(0.8, ""),
         Cambia(Reddito(14000), [](auto& d) { d.E = 14000; }), 0, TestoEsenzione},
        {"M327 altri redditi sotto t2", "M327", Unica(0.8, ""),
         Cambia(Reddito(14000), [](auto& d) { d.E = 10000; }), 112, TestoAliquotaOrdinaria},
        {"L339 pensionato oltre 65", "L339", Unica(0.8, "", 12000),
         Cambia(Reddito(12000), [](auto& d) { d.E = 12000; d.Eta = 66; }), 0, TestoEsenzione},
        // "1C" and "2C" test the overall income, the arrangement's one under the arrangement.
        {"1C sul reddito complessivo", "A001", Unica(0.8, "1C", 10000),
         Cambia(Reddito(9000), [](auto& d) { d.TOT = 12000; }), 72, TestoAliquotaOrdinaria},
        {"1C sul complessivo del concordato", "A001", Unica(0.8, "1C", 10000),
         Cambia(Reddito(5000), [](auto& d) { d.Concordato = true; d.AltIncome = 5000; d.CPB = 11000; }), 40,
         TestoAliquotaOrdinaria},
        // "D": a main home exempts only where the municipality allows it.
        {"D con l'abitazione principale non ammessa", "A001",
         [] { auto t = Unica(0.8, "D", 10000); t.LimiteTerreni = 1000; return t; }(),
         Cambia(Reddito(9000), [](auto& d) { d.E = 8000; d.A = 500; d.H = 500; }), 72, TestoAliquotaOrdinaria},
        {"D con l'abitazione principale ammessa", "A001",
         [] { auto t = Unica(0.8, "D", 10000); t.LimiteTerreni = 1000; t.PrimaCasa = true; return t; }(),
         Cambia(Reddito(9000), [](auto& d) { d.E = 8000; d.A = 500; d.H = 500; }), 0, TestoEsenzione},
        {"E L109 al limite", "L109", Unica(0.8, "E"), Cambia(Reddito(9499), [](auto& d) { d.Eta = 66; }), 0,
         TestoEsenzione},
        {"E L109 un centesimo sopra", "L109", Unica(0.8, "E"), Cambia(Reddito(9499.01), [](auto& d) { d.Eta = 66; }),
         75.99208, TestoAliquotaOrdinaria},
        {"B939 pensione all'80 %", "B939", Unica(0.8, "", 12000), Cambia(Reddito(10000), [](auto& d) { d.P = 8000; }),
         80, TestoAliquotaOrdinaria},
        {"H010 lavoro al 70 %", "H010", Unica(0.8, "", 12000), Cambia(Reddito(10000), [](auto& d) { d.E = 7000; }), 0,
         TestoEsenzione},
        {"F930 lavoro sotto 12000", "F930", Unica(0.8, "", 5000), Cambia(Reddito(11000), [](auto& d) { d.E = 11000; }),
         0, TestoEsenzione},
        // The capped part of the type-4 income is no income from work.
        {"M327 reddito di tipo 4 sotto t2", "M327", Unica(0.8, ""),
         Cambia(Reddito(14000), [](auto& d) { d.U = 14000; d.Uc = 6700; }), 112, TestoAliquotaOrdinaria},
    };
    // The cases share nothing, so their order is free. The EXPECT checks let the loop go on after
    // a mismatch, and the name printed tells which row failed.
    for (const TCasoComunale& c : casi) {
        QString testo;
        // Starts at -1, a value no case expects, so a path that returns without writing the rate
        // is caught.
        double aliquota = -1;
        // The amount is not rounded to cents: 10000.01 * 0.8 % must give 80.00008. The tolerance
        // only absorbs the error of the doubles and must stay well below such digits.
        EXPECT_NEAR(CalcolaSuTariffa(QString::fromLatin1(c.Comune), c.Tariffa, c.Dati, testo, aliquota), c.Atteso, 1e-6)
            << c.Nome;
        EXPECT_EQ(testo, c.Testo) << c.Nome;
        // A rate is reported only where the single rate was applied. With brackets no one rate
        // describes the amount, and with an exemption none was used, so both must give 0.
        EXPECT_DOUBLE_EQ(aliquota, testo == TestoAliquotaOrdinaria ? c.Tariffa.Aliquota : 0.0) << c.Nome;
    }
}

// The fields are filled one at a time and never cleared, so each step shows which one wins over
// those already set. For the balance CodCom_Fusione wins over Cod_com0101_saldo. For the advance
// the order is CodCom_Fusione_Ac, Cod_com0101_acconto, then whatever the balance uses. The last
// check proves that the advance's fields do not leak into the balance.
TEST(AddizionaleComunale, ComuneDellaSchedaECodiciCatastali) {
    TAUdati s;
    s.Cod_com0101_saldo = QStringLiteral("A001");
    EXPECT_EQ(ComuneAddizionale(s, true), u"A001");
    EXPECT_EQ(ComuneAddizionale(s, false), u"A001");
    s.CodCom_Fusione = QStringLiteral("M999");
    EXPECT_EQ(ComuneAddizionale(s, true), u"M999");
    EXPECT_EQ(ComuneAddizionale(s, false), u"M999");
    s.Cod_com0101_acconto = QStringLiteral("B002");
    EXPECT_EQ(ComuneAddizionale(s, false), u"B002");
    s.CodCom_Fusione_Ac = QStringLiteral("M998");
    EXPECT_EQ(ComuneAddizionale(s, false), u"M998");
    EXPECT_EQ(ComuneAddizionale(s, true), u"M999");

    // The accepted form is a capital letter followed by three digits. The refused ones cover the
    // empty code, a small letter, one character too few or too many, and quotes.
    EXPECT_TRUE(CodiceCatastaleValido(QStringLiteral("H501")));
    for (const char* c : {"", "h501", "H50", "H5011", "'; DROP", "A\"B", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"})
        EXPECT_FALSE(CodiceCatastaleValido(QString::fromLatin1(c))) << c;
}

namespace {

// A few municipalities as the converter writes them: a single rate, brackets (stored out of order),
// two advances published on and after the last day, another year's brackets that must not be read.
const QByteArray AliquoteDiProva =
    "key1:A:4;key2:A:4;data_pubbl:D;flagmultialiquota:S;aliquota:$;codesenzione:A:4;limiteesenzione:N;"
    "limiteterreni:N;flagprimacasa:S\n"
    "A001;2024;01/03/2024;0;0,8;0;;;0\n"
    "B001;2024;01/03/2024;1;0,8;1;12000;;0\n"
    "A100;2024;01/03/2024;0;0,5;;;;0\n"
    "A100;2025;20/12/2024;0;0,9;;;;0\n"
    "A200;2024;01/03/2024;0;0,5;;;;0\n"
    "A200;2025;23/12/2024;0;0,9;;;;0\n"
    "A300;2025;01/12/2024;0;0,4;;;;0\n"
    "B002;2025;01/12/2024;1;0,9;0;;;0\n"
    "B002;2024;01/03/2024;1;0,8;0;;;0\n";
// The rows are chosen so that the number of brackets tells which year was read: B001 has three for
// 2024 and one for 2025, B002 one for 2024 and two for 2025. B001 has no 2025 row among the rates,
// so its 2025 bracket belongs to no rate that can be picked.
const QByteArray ScaglioniDiProva =
    "key1:A:4;anno:A:4;key2:S;importomin:N;importomax:N;aliquota:$\n"
    "B001;2024;2;15000;28000;0,7\n"
    "B001;2024;1;0;15000;0,6\n"
    "B001;2024;3;28000;999999999;0,8\n"
    "B001;2025;1;0;999999999;0,1\n"
    "B002;2024;1;0;999999999;0,5\n"
    "B002;2025;1;0;10000;0,6\n"
    "B002;2025;2;10000;999999999;0,7\n";

class TestAddizionaleComunale : public TAnagraficaTest {
protected:
    // The base class prepares first, then the two tables are loaded. A failed ASSERT in a helper
    // leaves only that helper; the macro makes it leave this method too, so the second load is not
    // tried after a failed first one.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QLatin1String(TabellaAddizionaliComunali), AliquoteDiProva));
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QLatin1String(TabellaScaglioniComunali), ScaglioniDiProva));
    }
};

} // namespace

TEST_P(TestAddizionaleComunale, AliquoteEScaglioniLettiPerComuneEAnno) {
    const std::optional<TTariffaComunale> a = LeggiTariffaComunale(QStringLiteral("A001"), true);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->Scaglioni);
    EXPECT_DOUBLE_EQ(a->Aliquota, 0.8);
    EXPECT_EQ(a->CodEsenzione, u"0");

    const std::optional<TTariffaComunale> b = LeggiTariffaComunale(QStringLiteral("B001"), true);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->Scaglioni);
    // Must stop the test when the size is wrong, since the lines below index up to 2. The rows are
    // stored as 2, 1, 3, so the values at each index also prove the sorting.
    ASSERT_EQ(b->ListaScaglioni.size(), 3);
    EXPECT_DOUBLE_EQ(b->ListaScaglioni[0].Massimo, 15000);
    EXPECT_DOUBLE_EQ(b->ListaScaglioni[1].Aliquota, 0.7);
    EXPECT_DOUBLE_EQ(b->ListaScaglioni[2].Minimo, 28000);
    EXPECT_EQ(b->CodEsenzione, u"1");
    EXPECT_DOUBLE_EQ(b->LimiteEsenzione, 12000);

    QString testo;
    double aliquota = 0;
    // The whole path from the tables to the amount. B001 has variant "1" with limit 12000: 20000
    // is above it and pays 90 + 35, while 12000 is exactly on it and is exempt.
    EXPECT_DOUBLE_EQ(ComputeMunicipalSurcharge(QStringLiteral("B001"), true, Reddito(20000), testo, aliquota), 125);
    EXPECT_EQ(testo, TestoScaglioni);
    EXPECT_DOUBLE_EQ(ComputeMunicipalSurcharge(QStringLiteral("B001"), true, Reddito(12000), testo, aliquota), 0);
    EXPECT_EQ(testo, TestoEsenzione);
}

// The advance takes 2025 only when published by 20/12/2024; the balance never does.
TEST_P(TestAddizionaleComunale, AccontoSulleAliquotePubblicateInTempo) {
    const struct {
        const char* Comune;
        bool Saldo;
        double Aliquota;
    } casi[] = {{"A100", false, 0.9}, {"A100", true, 0.5}, {"A200", false, 0.5}, {"A200", true, 0.5}};
    for (const auto& c : casi) {
        // For the advance of A200 the 2025 row exists with 0.9 but was published on 23/12/2024, so
        // the 2024 rate of 0.5 is expected; A100, published on the last day, gets 0.9.
        const std::optional<TTariffaComunale> t = LeggiTariffaComunale(QString::fromLatin1(c.Comune), c.Saldo);
        ASSERT_TRUE(t) << c.Comune;
        EXPECT_DOUBLE_EQ(t->Aliquota, c.Aliquota) << c.Comune << (c.Saldo ? " saldo" : " acconto");
    }
    // Both read at once for one municipality are the two read apart, brackets and all.
    for (const char* c : {"A100", "A200", "B001", "B002"}) {
        const QString comune = QString::fromLatin1(c);
        const TTariffeComunali t = LeggiTariffeComunali(comune);
        for (const bool saldo : {true, false}) {
            const std::optional<TTariffaComunale> a = LeggiTariffaComunale(comune, saldo);
            const std::optional<TTariffaComunale>& b = saldo ? t.Saldo : t.Acconto;
            // Both optionals are dereferenced below, so an empty one must end the test here.
            ASSERT_TRUE(a && b) << c;
            EXPECT_EQ(a->Anno, b->Anno) << c;
            EXPECT_DOUBLE_EQ(a->Aliquota, b->Aliquota) << c;
            EXPECT_EQ(a->ListaScaglioni.size(), b->ListaScaglioni.size()) << c;
        }
    }
    // The advance of B001 falls back to 2024 and must bring that year's three brackets. A result
    // of 1 would mean that the 2025 bracket had been read.
    EXPECT_EQ(LeggiTariffeComunali(QStringLiteral("B001")).Acconto->ListaScaglioni.size(), 3);
    // An advance of its own year has brackets of its own.
    const TTariffeComunali b002 = LeggiTariffeComunali(QStringLiteral("B002"));
    // B002 has rates for both years, and the 2025 ones were published on 01/12/2024, in time for
    // the advance. The sizes 1 and 2 show that each tariff took the brackets of its own year.
    ASSERT_TRUE(b002.Saldo && b002.Acconto);
    EXPECT_EQ(b002.Saldo->Anno, u"2024");
    EXPECT_EQ(b002.Saldo->ListaScaglioni.size(), 1);
    EXPECT_EQ(b002.Acconto->Anno, u"2025");
    EXPECT_EQ(b002.Acconto->ListaScaglioni.size(), 2);
}

// A municipality without rates, a code that is no cadastral code or tables that are missing: no
// rates, and a warning that names the municipality.
TEST_P(TestAddizionaleComunale, SenzaAliquoteUnAvvisoCheNominaIlComune) {
    // The first two are well-formed codes without a usable row: A999 has none, and A300 has only
    // 2025, which the balance does not take. The others fail the form checked by
    // CodiceCatastaleValido.
    for (const char* c : {"A999", "A300", "h501", "'; DROP", "A\"B", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}) {
        const QString comune = QString::fromLatin1(c);
        // Text and rate start with values that are wrong on purpose, so the checks prove that a
        // failed reading clears both and leaves nothing from an earlier call.
        QString testo = QStringLiteral("x");
        double aliquota = 1;
        EXPECT_EQ(ComputeMunicipalSurcharge(comune, true, Reddito(20000), testo, aliquota), 0) << c;
        EXPECT_TRUE(testo.isEmpty());
        EXPECT_EQ(aliquota, 0);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("\"") + comune + QStringLiteral("\""))) << c << MessaggiMostrati();
    }
    // B001 is marked as having brackets, so its row among the rates is not enough: without the
    // bracket table there is no tariff at all, rather than one with an empty list. Here the
    // message names the table.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + QLatin1String(TabellaScaglioniComunali)));
    EXPECT_FALSE(LeggiTariffaComunale(QStringLiteral("B001"), true));
    EXPECT_TRUE(DialogoMostrato(QLatin1String(TabellaScaglioniComunali))) << MessaggiMostrati();
}

// A rate that is no number never reaches the table: the file is refused with a message and the
// rates loaded before it are the ones still read.
TEST_P(TestAddizionaleComunale, UnaAliquotaCheNonENumeroNonEntra) {
    const QString file = Cartella.Percorso(QLatin1String(TabellaAddizionaliComunali) + QStringLiteral(".csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The marker line, the heading taken from AliquoteDiProva up to its first line end, then one
    // row with "abc" as the rate. That row is the third line, hence "Riga 3" in the message
    // expected below.
    f.write("# UTF-8\n" + AliquoteDiProva.left(AliquoteDiProva.indexOf('\n') + 1) +
            "A001;2024;01/03/2024;0;abc;0;;;0\n");
    f.close();
    // The first close writes out the buffered text, so no later write replaces the time set next.
    // setFileTime needs an open file, and Append opens it without emptying it, as WriteOnly alone
    // would.
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2095, 1, 1), QTime()), QFileDevice::FileModificationTime));
    f.close();
    // The dialogues shown so far are counted, so that one left by the preparation cannot pass for
    // the refusal. The ASSERT below also guards the call to back(), which needs a list that is not
    // empty.
    const size_t prima = RisponditoreTest().Dialoghi().size();
    EXPECT_FALSE(CaricaTabellaGenerale(file));
    ASSERT_GT(RisponditoreTest().Dialoghi().size(), prima) << "refused without a message";
    EXPECT_TRUE(RisponditoreTest().Dialoghi().back().Testo.contains(QStringLiteral("Riga 3: aliquota: numero non valido")))
        << MessaggiMostrati();
    // The refused file also held a row for A001. Reading 0.8 shows that the earlier load is still
    // in place and was not emptied before the error was found.
    const std::optional<TTariffaComunale> a = LeggiTariffaComunale(QStringLiteral("A001"), true);
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->Aliquota, 0.8);
}

// The TEST_P bodies run only through this instantiation, once for each engine. The plain TEST
// cases above use no fixture and do not depend on it.
ZOV_SU_ENTRAMBI_I_MOTORI(TestAddizionaleComunale);
