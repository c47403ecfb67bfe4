// The regional surcharge by region, on fixed dependants: the schedules, the family deductions and
// the income limits of each rule.

#include "sections/AddizionaleRegionale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the regional surcharge without a database: this class stands in for the source of the
// dependants, answering ComputeRegionalSurcharge from fields the test fills in beforehand. It also
// counts how often the dependants are asked for, so a test can prove that they were not read at
// all. Most of the rules are covered by one table of cases, built by helpers that change a copy of
// neutral data. The remaining tests call the helper functions for dependants and coefficient
// directly and check the regional schedules against themselves.
class TFamiliariFissi final : public IFamiliariAddizionale {
public:
    QList<TFamiliareAddizionale> Righe;
    double L25 = 0;
    int Letture = 0;

    std::optional<QList<TFamiliareAddizionale>> Familiari() override {
        ++Letture;
        return Righe;
    }
    std::optional<double> RedditoL25() override { return L25; }
};

// By default a child without a code, fully dependent for the whole year. The last field is the
// marker "C", off here; tests that need it write the row out in full.
TFamiliareAddizionale Figlio(const QString& Codice = {}, double Percentuale = 100, int Mesi = 12) {
    return {QStringLiteral("F"), Codice, Mesi, Percentuale, false};
}

TFamiliareAddizionale Disabile(const QString& Codice = {}, double Percentuale = 100) {
    return {QStringLiteral("D"), Codice, 12, Percentuale, false};
}

// One row of the table. The dependants and L25 are kept apart from Dati because they reach the
// calculation through the interface, not through the data.
struct TCaso {
    const char* Nome;
    TDatiAddizionaleRegionale Dati;
    QList<TFamiliareAddizionale> Familiari;
    double L25;
    double Atteso;
};

TDatiAddizionaleRegionale Dati(const char* Regione, double Imponibile) {
    TDatiAddizionaleRegionale d;
    d.RegionCode = QString::fromLatin1(Regione);
    d.Taxable = Imponibile;
    return d;
}

TDatiAddizionaleRegionale Con(TDatiAddizionaleRegionale d, auto&& Modifica) {
    Modifica(d);
    return d;
}

// Used with Children at 4 and at 3. The list is the same in both, so the different result shows
// that regions 13 and 14 go by the declared number, not by the length of the list.
const QList<TFamiliareAddizionale> QuattroFigli = {Figlio(), Figlio(), Figlio(), Figlio()};

} // namespace

TEST(AddizionaleRegionale, CasiPerRegione) {
    // Many cases sit on either side of a threshold. Region 7 changes the rate on the whole income:
    // 15000 pays 105, while 15000.01 pays 1.23 % of everything, 184.500123. Region 9 deducts 40
    // per child and counts a code once: X at 50 and at 100 plus Y takes 80 off 344.40, and X twice
    // at 50 makes one full child, 40. Region 15 takes 200 off 246 for a child born in 2006 but not
    // in 2005; a missing code still deducts, one cut short does not.
    const TCaso casi[] = {
        {"imponibile 0", Dati("06", 0), {Disabile()}, 0, 0},
        {"codice 06", Dati("06", 28000), {}, 0, 450.40},
        {"codice 22", Dati("22", 28000), {}, 0, 0},
        {"codice X", Dati("X", 28000), {}, 0, 0},
        {"codice vuoto", Dati("", 28000), {}, 0, 0},
        {"6 a 15000", Dati("6", 15000), {}, 0, 199.50},
        {"6 a 50000", Dati("6", 50000), {}, 0, 897.00},
        {"9 a 50000", Dati("9", 50000), {}, 0, 1044.00},
        {"9 a 60000", Dati("9", 60000), {}, 0, 1367.00},
        {"17 a 60000", Dati("17", 60000), {}, 0, 1462.30},
        {"3 senza familiari", Dati("3", 80000), {}, 0, 578.50},
        {"3 sotto la franchigia", Dati("3", 10000), {}, 0, 0},
        {"3 con figli a S 70000", Dati("3", 70000), {Figlio()}, 0, 615.00 + 20000 * 0.0173 - 430.50 - 100 - 252},
        // The incomes under substitute tax of RC count in S: above 70000 the children deduct nothing.
        {"3 con RC016 oltre S 70000", Con(Dati("3", 60000), [](auto& d) { d.RC016 = 20000; }), {Figlio()}, 0,
         615.00 + 10000 * 0.0173 - 430.50 - 50},
        {"5 un figlio, N 1", Con(Dati("5", 28000), [](auto& d) { d.Children = 1; }), {Figlio()}, 0, 644.30},
        {"5 un figlio, N 2", Con(Dati("5", 28000), [](auto& d) { d.Children = 2; }), {Figlio()}, 0, 614.30},
        {"5 un disabile, N 1", Con(Dati("5", 28000), [](auto& d) { d.Children = 1; }), {Disabile()}, 0, 604.30},
        {"13 quattro figli", Con(Dati("13", 47500), [](auto& d) { d.Children = 4; d.DeductionIncome = 47500; }),
         QuattroFigli, 0, 1056.15 - 400 * 0.6607},
        {"13 tre figli", Con(Dati("13", 47500), [](auto& d) { d.Children = 3; d.DeductionIncome = 47500; }),
         QuattroFigli, 0, 1056.15},
        {"14 quattro figli", Con(Dati("14", 47500), [](auto& d) { d.Children = 4; d.DeductionIncome = 47500; }),
         QuattroFigli, 0, 703.25 - 80 * 0.6607},
        {"14 tre figli", Con(Dati("14", 47500), [](auto& d) { d.Children = 3; d.DeductionIncome = 47500; }),
         QuattroFigli, 0, 703.25},
        {"9 stesso figlio due volte", Con(Dati("9", 28000), [](auto& d) { d.Children = 2; }),
         {Figlio(QStringLiteral("X"), 50), Figlio(QStringLiteral("X"), 100), Figlio(QStringLiteral("Y"), 100)}, 0,
         264.40},
        {"9 stesso figlio al 50 % due volte", Con(Dati("9", 28000), [](auto& d) { d.Children = 2; }),
         {Figlio(QStringLiteral("X"), 50), Figlio(QStringLiteral("X"), 50)}, 0, 344.40 - 40},
        {"7 a 15000", Dati("7", 15000), {}, 0, 105.00},
        {"7 a 15000,01", Dati("7", 15000.01), {}, 0, 184.500123},
        {"8 su AltIncome", Con(Dati("8", 60000), [](auto& d) { d.Concordato = true; d.AltIncome = 30000; }), {}, 0,
         259.50 + 15000 * 0.0333 - 60},
        {"8 a R 28000", Dati("8", 28000), {}, 0, 259.50 + 13000 * 0.0333},
        {"8 a R 35000", Dati("8", 35000), {}, 0, 259.50 + 20000 * 0.0333 - 60},
        {"11 figlio disabile", Dati("11", 40000), {Disabile()}, 0, 492.00},
        {"11 caso particolare", Con(Dati("11", 40000), [](auto& d) { d.SpecialCase = 1; }), {}, 0, 492.00},
        {"11 disabile al 50 %", Dati("11", 40000), {Disabile(QString(), 50)}, 0, 587.40},
        {"15 figlio nato nel 2005", Dati("15", 20000), {Figlio(QStringLiteral("RSSMRA05A01H501U"))}, 0, 246.00},
        {"15 figlio nato nel 2006", Dati("15", 20000), {Figlio(QStringLiteral("RSSMRA06A01H501U"))}, 0, 46.00},
        {"15 con LM38 oltre 50000", Con(Dati("15", 20000), [](auto& d) { d.LM38 = 30000.01; }), {Figlio()}, 0, 246.00},
        {"15 figlio senza codice", Dati("15", 20000), {Figlio()}, 0, 46.00},
        {"15 anno in lettere di omocodia", Dati("15", 20000), {Figlio(QStringLiteral("RSSMRA1SA01H501U"))}, 0, 46.00},
        {"15 codice corto", Dati("15", 20000), {Figlio(QStringLiteral("RSSMRA10A01"))}, 0, 246.00},
        {"18 a R + L25 30000", Dati("18", 20000), {}, 10000, 0},
        {"18 oltre", Dati("18", 60000), {}, 0, 615.00 + 173.00},
        {"20 a R + L25 15000", Dati("20", 10000), {}, 5000, 0},
        {"20 a R + L25 15000,01", Dati("20", 10000), {}, 5000.01, 123.00},
        {"21 caso 1", Con(Dati("21", 40000), [](auto& d) { d.SpecialCase = 1; }), {}, 0, 360.00},
        {"21 caso 2", Con(Dati("21", 40000), [](auto& d) { d.SpecialCase = 2; }), {}, 0, 360.00},
        {"21 caso 1 oltre 50000", Con(Dati("21", 60000), [](auto& d) { d.SpecialCase = 1; }), {}, 0, 738.00},
    };
    for (const TCaso& c : casi) {
        // A new source for each case, so neither dependants nor L25 carry over to the next.
        TFamiliariFissi f;
        f.Righe = c.Familiari;
        f.L25 = c.L25;
        EXPECT_NEAR(ComputeRegionalSurcharge(c.Dati, f), c.Atteso, 1e-6) << c.Nome;
    }
}

// At 40000 region 5 gives no deduction for two children, so the result is the bare schedule,
// 644.30 + 384 = 1028.30. The count of 0 is the real point: the income limit is tested before the
// dependants are asked for.
TEST(AddizionaleRegionale, FamiliariLettiSoloQuandoIlLimiteLoConsente) {
    TFamiliariFissi f;
    f.Righe = {Figlio()};
    auto d = Dati("5", 40000);
    d.Children = 2;
    EXPECT_NEAR(ComputeRegionalSurcharge(d, f), 644.30 + 12000 * 0.032, 1e-6);
    EXPECT_EQ(f.Letture, 0);
}

TEST(AddizionaleRegionale, ImportiFamiliari) {
    // The marker "C" counts a half share in full; months weigh.
    const QList<TFamiliareAddizionale> familiari = {
        {QStringLiteral("F"), {}, 6, 50, true},
        {QStringLiteral("F"), {}, 12, 50, false},
        {QStringLiteral("A"), {}, 12, 100, false},
    };
    // The first row counts in full for 6 months out of 12, 100 * 6 / 12 = 50, and the second at
    // half for the whole year, again 50. The row of type "A" is no child and adds nothing.
    EXPECT_DOUBLE_EQ(ImportoFamiliariMesi(familiari, 100, 0, false), 50 + 50);
    // Here the months do not count, so the first row gives the full 100 and the second 50.
    EXPECT_DOUBLE_EQ(ImportoFamiliariQuota(familiari, 100, 0), 100 + 50);
    // Disabled children: distinct codes at 100 % or "C"; each line without a code on its own.
    const QList<TFamiliareAddizionale> disabili = {
        Disabile(QStringLiteral("X")), Disabile(QStringLiteral("X")), Disabile(), Disabile(),
        Disabile(QStringLiteral("Y"), 50), {QStringLiteral("D"), QStringLiteral("Z"), 12, 0, true}};
    // X twice counts once, the two rows without a code count as two, Y at 50 % is left out, and Z
    // counts through its marker despite a share of 0: 1 + 2 + 0 + 1 = 4.
    EXPECT_EQ(ContaFigliDisabili(disabili), 4);
    // Asks whether another row with the same code has a higher share than the row at the given
    // index. With equal shares the answer is no, so neither of two halves gives way to the other.
    EXPECT_TRUE(NeEsisteUnAltro({Figlio(QStringLiteral("X"), 50), Figlio(QStringLiteral("X"), 100)}, 0));
    EXPECT_FALSE(NeEsisteUnAltro({Figlio(QStringLiteral("X"), 50), Figlio(QStringLiteral("X"), 50)}, 0));
}

TEST(AddizionaleRegionale, CoefficienteDetrazione) {
    // The coefficient is cut to four decimals, not rounded: with no children (80000 - 988) / 80000
    // = 0.98765 gives 0.9876. It is also kept between 0 and 1, so an income of 90000 does not make
    // it negative and one of -5000 does not lift it above 1.
    EXPECT_DOUBLE_EQ(CoefficienteDetrazione(4, 47500), 0.6607);
    EXPECT_DOUBLE_EQ(CoefficienteDetrazione(0, 988), 0.9876); // 0.98765 truncated
    EXPECT_DOUBLE_EQ(CoefficienteDetrazione(0, 80000), 0);
    EXPECT_DOUBLE_EQ(CoefficienteDetrazione(0, 90000), 0);
    EXPECT_DOUBLE_EQ(CoefficienteDetrazione(2, 0), 1);
    EXPECT_DOUBLE_EQ(CoefficienteDetrazione(2, -5000), 1);
}

// Each amount due at a lower bound is the sum of the brackets below it, and no rate passes the
// ceiling of the law (1.23 % plus 2.1 points; 0.30 more for a region under a health-deficit plan).
TEST(AddizionaleRegionale, TariffeCoerenti) {
    for (const TTariffaRegionale& t : TariffeRegionali()) {
        // Both totals start again for each region. The first bracket must therefore carry an
        // amount of 0.
        double atteso = 0, inferiore = 0;
        for (const TScaglioneRegionale& s : t.Scaglioni) {
            // Compared in whole cents, because the running sum of doubles can differ from the
            // written amount in its last digits.
            EXPECT_EQ(std::llround(s.Importo * 100), std::llround(atteso * 100)) << "regione " << t.Regione;
            EXPECT_LE(s.Aliquota, t.Regione == 12 ? 3.63 : 3.33) << "regione " << t.Regione;
            // Limite is the upper bound, so the width is taken from the previous one and the
            // brackets must be listed in rising order. With a first bracket up to 15000 at 1.73 %,
            // the second must carry 259.50.
            atteso += (s.Limite - inferiore) * s.Aliquota / 100;
            inferiore = s.Limite;
        }
    }
}
