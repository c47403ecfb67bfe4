// Section RR: the computations of section I and of sections II and III from tables of cases, then
// the masks on the shipped definitions, on both engines, for the return "…_2" of a person whose
// first return has rows of its own that must never be read or written: code lines from the
// registry card, the income pick-ups, row 1's codes on later rows, the F24 pick-up, the save
// checks and what Debiti then reads.

#include "sections/QuadroRR.h"

#include "computation/CodelineInps.h"
#include "computation/DEBITI.h"
#include "framework/LibImporti.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/LibModuloQuadro.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/VistaMaskFormTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using TCampi = QList<std::pair<int, QString>>;

// ---- Section I ----

// A figure a case expects of the result: a member of the row, of the result or of the month counts.
using TCampoRR1 = std::variant<double TRRSez1::*, QString TRRSez1::*, double TEsitoRRSez1::*,
                               bool TEsitoRRSez1::*, int TMesiRR::*>;
// The type held in Valore decides how the figure is compared later, so a text field needs a
// QString here: read as a number, a text that is no number gives 0 and would match an expected 0.
struct TAttesoRR1 {
    TCampoRR1 Campo;
    QVariant Valore;
};

// Dati changes a row that starts from its default values, so a case states only what differs from
// them. Attesi lists just the figures the case is about; other members of the result go unchecked.
struct TCasoRR1 {
    const char* Caso;
    std::function<void(TRRSez1&)> Dati;
    std::vector<TAttesoRR1> Attesi;
};

// The member pointer's type carries the class it belongs to, and that picks the object to read:
// the row inside the result, its month counts, or the result itself. A new alternative in
// TCampoRR1 that points into yet another class needs its own branch here, because the last one
// applies the pointer to the result.
QVariant Leggi(const TEsitoRRSez1& e, const TCampoRR1& Campo) {
    return std::visit(
        [&](auto m) -> QVariant {
            using TMembro = decltype(m);
            // The choice has to be made at compile time: with a plain if, the branches for the
            // other classes would be compiled too, and a pointer to a member of one class cannot
            // be applied to an unrelated one.
            if constexpr (std::is_same_v<TMembro, double TRRSez1::*> ||
                          std::is_same_v<TMembro, QString TRRSez1::*>)
                return e.Riga.*m;
            else if constexpr (std::is_same_v<TMembro, int TMesiRR::*>)
                return e.Mesi.*m;
            else
                return e.*m;
        },
        Campo);
}

// Texts compare as texts, every other figure as a number: amounts are rounded to cents and rates
// are sums of decimals, so a billionth tells a right figure from a wrong one.
void Verifica(const QVariant& Letto, const QVariant& Atteso, size_t Indice) {
    // The position is shown counting from 1, in the order of the case's list, since a member
    // pointer has no name to print.
    SCOPED_TRACE(testing::Message() << "expected figure " << Indice + 1);
    // The expected value's type is tested, not the read one's. A bool goes through the numeric
    // branch as 0 or 1, which is how AccontiCalcolati is checked.
    if (Atteso.typeId() == QMetaType::QString)
        EXPECT_EQ(Letto.toString(), Atteso.toString());
    else
        EXPECT_NEAR(Letto.toDouble(), Atteso.toDouble(), 1e-9);
}

// Serves as a case's whole setup or as the first step of a longer one. Cases that skip it leave
// the period blank, which counts as one month and not as twelve.
void FullYear(TRRSez1& r) {
    r.MeseDal = "01";
    r.MeseAl = "12";
}

TEST(CalcolaRRSez1, CasesFromTheTable) {
    // The yearly minimum of 18415 follows the months: a blank period counts as one, and 18415 / 12
    // = 1534.58. Amounts such as ContributiEccedente keep their cents, while ContributiMinimale is
    // expected in whole euro.
    const TCasoRR1 casi[] = {
        {"a full year",
         FullYear,
         {{&TMesiRR::Totali, 12},
          {&TMesiRR::Ordinari, 12},
          {&TMesiRR::Riduzione, 0},
          {&TRRSez1::RedditoMinimale, 18415.00},
          {&TRRSez1::Maternita, 7.44}}},
        {"no months", [](TRRSez1&) {}, {{&TMesiRR::Totali, 1}, {&TRRSez1::RedditoMinimale, 1534.58}}},
        {"reduction B over 6 months",
         [](TRRSez1& r) {
             FullYear(r);
             // Six reduced months out of twelve take 1.5 points off both rates: 24 becomes 22.5
             // and 25 becomes 23.5.
             r.Riduzione = "B";
             r.RiduzioneDal = "07";
             r.RiduzioneAl = "12";
         },
         {{&TEsitoRRSez1::Aliquota1, 22.5}, {&TEsitoRRSez1::Aliquota2, 23.5}}},
        {"reduction B, trader",
         [](TRRSez1& r) {
             FullYear(r);
             r.Riduzione = "B";
             r.RiduzioneDal = "07";
             r.RiduzioneAl = "12";
             // A trader's rates start 0.48 higher and lose the same 1.5 points: 24.48 - 1.5 =
             // 22.98 and 25.48 - 1.5 = 23.98.
             r.Commerciante = "X";
         },
         {{&TEsitoRRSez1::Aliquota1, 22.98}, {&TEsitoRRSez1::Aliquota2, 23.98}}},
        {"income 30000",
         [](TRRSez1& r) {
             FullYear(r);
             // Only the part above the minimum counts: 30000 - 18415 = 11585, and 24 % of that is
             // 2780.40.
             r.Reddito = 30000;
         },
         {{&TRRSez1::RedditoEccedente, 11585}, {&TRRSez1::ContributiEccedente, 2780.40}}},
        {"income 60000",
         [](TRRSez1& r) {
             FullYear(r);
             // This income passes the bracket limit, 55008 for a full year, so two rates apply:
             // 0.24 x (55008 - 18415) + 0.25 x (60000 - 55008) = 8782.32 + 1248 = 10030.32.
             r.Reddito = 60000;
         },
         {{&TRRSez1::ContributiEccedente, 10030.32}}},
        {"6 months",
         [](TRRSez1& r) {
             r.MeseDal = "01";
             // Both limits shrink with the months worked: 27504 is half of the yearly 55008.
             r.MeseAl = "06";
         },
         {{&TEsitoRRSez1::Massimale, 45840}, {&TEsitoRRSez1::LimiteScaglione, 27504}}},
        {"6 months, fixed maximum",
         [](TRRSez1& r) {
             r.MeseDal = "01";
             r.MeseAl = "06";
             // The fixed maximum is not scaled: six months still give the whole 119650, where the
             // case before gives 45840.
             r.MassimaleFisso = "X";
         },
         {{&TEsitoRRSez1::Massimale, 119650}}},
        {"advance on 30000",
         [](TRRSez1& r) { r.Reddito = 30000; },
         {{&TRRSez1::Acconti, 2746.80},
          {&TRRSez1::PrimoAcconto, 1373.40},
          {&TRRSez1::SecondoAcconto, 1373.40}}},
        {"advance on 30000, reduction A",
         [](TRRSez1& r) {
             r.Reddito = 30000;
             // Advances use a minimum of their own, 18555: 0.24 x (30000 - 18555) = 2746.80
             // without a reduction. Reduction A halves it to 1373.40, and each instalment is half
             // of that, 686.70.
             r.Riduzione = "A";
         },
         {{&TRRSez1::Acconti, 1373.40}, {&TRRSez1::PrimoAcconto, 686.70}}},
        {"advance cut at the maximum",
         [](TRRSez1& r) { r.Reddito = 100000; },
         {{&TRRSez1::Acconti, 18095.57}}},
        // 0.24 x (55448 - 18555) + 0.25 x (120607 - 55448).
        {"advance cut at the fixed maximum",
         [](TRRSez1& r) {
             // The income must lie above 120607, the ceiling in the sum above, or the cut would
             // not show.
             r.Reddito = 150000;
             r.MassimaleFisso = "X";
         },
         {{&TRRSez1::Acconti, 25144.07}}},
        {"advance at the second rates",
         [](TRRSez1& r) {
             r.Reddito = 30000;
             // The second rates are 0.3 points lower. The advance rates are fractions, 0.237 for
             // 23.7 %, whereas Aliquota1 and Aliquota2 are percentages.
             r.SecondeAliquote = "X";
         },
         {{&TEsitoRRSez1::AliquotaAcconto1, 0.237}, {&TEsitoRRSez1::AliquotaAcconto2, 0.247}}},
        {"the substitute income before the income",
         [](TRRSez1& r) {
             FullYear(r);
             r.Reddito = 10000;
             // With both incomes present the substitute one is used: 30000 - 18415 = 11585. The
             // 10000 alone lies under the minimum and would leave no excess.
             r.RedditoSostitutivo = 30000;
         },
         {{&TRRSez1::RedditoEccedente, 11585}}},
        // 18415 x 24 % = 4419.60, less 35 % over the whole year: 2872.74, in whole euro.
        {"reduction D over the year",
         [](TRRSez1& r) {
             FullYear(r);
             r.Riduzione = "D";
             r.RiduzioneDal = "01";
             r.RiduzioneAl = "12";
         },
         {{&TRRSez1::ContributiMinimale, 2873}}},
        {"special activity",
         [](TRRSez1& r) {
             FullYear(r);
             // The special activity drops the minimum and what hangs on it, including the 50 and
             // the 10 entered below. The advances are then taken on the whole income: 24 % of
             // 30000 = 7200.
             r.AttivitaParticolare = "1";
             r.Reddito = 30000;
             r.AggiuntaMinimale = 50;
             r.CreditoDisponibile = 10;
         },
         {{&TRRSez1::RedditoMinimale, 0},
          {&TRRSez1::ContributiMinimale, 0},
          {&TRRSez1::Maternita, 0},
          {&TRRSez1::AggiuntaMinimale, 0},
          {&TRRSez1::CreditoDisponibile, 0},
          {&TRRSez1::DebitoMinimale, 0},
          {&TRRSez1::Acconti, 7200.00}}},
        {"advances kept",
         [](TRRSez1& r) {
             r.Reddito = 30000;
             r.AccontiBloccati = "X";
             // The three figures do not add up on purpose, 2 + 3 against 1, so a recomputation of
             // any of them would show.
             r.Acconti = 1;
             r.PrimoAcconto = 2;
             r.SecondoAcconto = 3;
         },
         {{&TEsitoRRSez1::AccontiCalcolati, false},
          {&TRRSez1::Acconti, 1},
          {&TRRSez1::PrimoAcconto, 2},
          {&TRRSez1::SecondoAcconto, 3}}},
        // "al" before "dal": one month, no reduction months, and the reduction leaves the amount
        // as it is instead of raising it.
        {"periods reversed",
         [](TRRSez1& r) {
             // One month of the minimum contribution remains: 18415 / 12 x 24 % = 368.30, in whole
             // euro 368.
             r.MeseDal = "12";
             r.MeseAl = "01";
             r.Riduzione = "A";
             r.RiduzioneDal = "10";
             r.RiduzioneAl = "02";
         },
         {{&TMesiRR::Totali, 1}, {&TMesiRR::Riduzione, 0}, {&TRRSez1::ContributiMinimale, 368}}},
        {"months that are no months",
         [](TRRSez1& r) {
             // A text that is not numeric and a number past 12 are both treated as an unusable
             // period, which falls back to one month.
             r.MeseDal = "ab";
             r.MeseAl = "13";
         },
         {{&TMesiRR::Totali, 1}}},
        {"code 2 of the management marks a trader",
         [](TRRSez1& r) {
             // Commerciante is not set here: the result must fill it in from the code, and the
             // trader's advance rate, 0.2448 instead of 0.24, must follow from it.
             r.Gestione = "2123";
             r.Reddito = 30000;
         },
         {{&TRRSez1::Commerciante, QStringLiteral("X")}, {&TEsitoRRSez1::AliquotaAcconto1, 0.2448}}},
        {"credits limited",
         [](TRRSez1& r) {
             FullYear(r);
             r.CreditoDisponibile = 100;
             // Each credit is capped by the amount it draws on: 300 used falls to the 100
             // available and leaves no residue, 80 compensated falls to the previous 50, and the
             // first part, 900, falls to the 500 of the excess credit, leaving 0 for the second.
             r.CreditoUtilizzato = 300;
             r.CreditoPrecedente = 50;
             r.CreditoCompensato = 80;
             r.DeduzioneEccedente1 = 500;
             r.CreditoParte1 = 900;
         },
         {{&TRRSez1::CreditoUtilizzato, 100},
          {&TRRSez1::CreditoResiduo, 0},
          {&TRRSez1::CreditoCompensato, 50},
          {&TRRSez1::CreditoEccedente, 500},
          {&TRRSez1::CreditoParte1, 500},
          {&TRRSez1::CreditoParte2, 0}}},
        {"a value that is no number",
         [](TRRSez1& r) {
             FullYear(r);
             // NaN compares false with every number, so limits written with < and > would let it
             // through and it would spread to each amount computed from it. The row must come back
             // with 0 instead.
             r.Reddito = std::nan("");
         },
         {{&TRRSez1::Reddito, 0}, {&TRRSez1::ContributiEccedente, 0}}},
    };
    for (const TCasoRR1& c : casi) {
        SCOPED_TRACE(c.Caso);
        // A fresh row for each case keeps one case's flags out of the next.
        TRRSez1 r;
        c.Dati(r);
        // Expected figures are read from the returned result and its own copy of the row, not from
        // r.
        const TEsitoRRSez1 e = CalcolaRRSez1(r);
        for (size_t i = 0; i < c.Attesi.size(); ++i)
            Verifica(Leggi(e, c.Attesi[i].Campo), c.Attesi[i].Valore, i);
    }
}

// ---- Sections II and III ----

struct TCasoRR23 {
    // Here the computation takes and returns the same type and the expected figures are all
    // amounts, so a plain member pointer is enough and no variant is needed.
    const char* Caso;
    std::function<void(TRRSez2e3&)> Dati;
    std::vector<std::pair<double TRRSez2e3::*, double>> Attesi;
};

TEST(CalcolaRRSez2e3, CasesFromTheTable) {
    const TCasoRR23 casi[] = {
        {"a share under another fund is left out, rate C is 26.07",
         [](TRRSez2e3& r) {
             r.Tipo[0] = "1";
             r.Importo[0] = 10000;
             // Type 5A keeps the 5000 out of the base: 26.07 % of 10000 is 2607, while 15000 would
             // give 3910.50.
             r.Tipo[1] = "5A";
             r.Importo[1] = 5000;
             r.Aliquota = "C";
         },
         {{&TRRSez2e3::Base, 10000}, {&TRRSez2e3::Contributi, 2607}}},
        {"rate B is 25.72",
         [](TRRSez2e3& r) {
             // The type is left blank and the share still counts: 25.72 % of 10000 = 2572.
             r.Importo[0] = 10000;
             r.Aliquota = "B";
         },
         {{&TRRSez2e3::Contributi, 2572}}},
        {"a share of type 5D is left out",
         [](TRRSez2e3& r) {
             r.Importo[0] = 10000;
             r.Tipo[1] = "5D";
             r.Importo[1] = 5000;
         },
         {{&TRRSez2e3::Base, 10000}}},
        {"the maximums",
         [](TRRSez2e3& r) { r.Importo[0] = 150000; },
         {{&TRRSez2e3::Base, 119650}, {&TRRSez2e3::BaseAcconti, 120607}}},
        {"bases kept, advance base brought into range",
         [](TRRSez2e3& r) {
             // The lock keeps Base at 7 although the share is 50000, but it does not switch off
             // the range check on the advance base: 130000 still comes down to 120607.
             r.BasiBloccate = "X";
             r.Importo[0] = 50000;
             r.Base = 7;
             r.BaseAcconti = 130000;
         },
         {{&TRRSez2e3::Base, 7}, {&TRRSez2e3::BaseAcconti, 120607}}},
        {"a negative advance base",
         [](TRRSez2e3& r) {
             r.BasiBloccate = "X";
             // Zero is the lower end of the same range, applied under the lock as well.
             r.BaseAcconti = -5;
         },
         {{&TRRSez2e3::BaseAcconti, 0}}},
        {"section III, code E",
         [](TRRSez2e3& r) {
             r.Reddito3 = 20000;
             // The deduction is cut to 5000, a quarter of the 20000 income. That leaves 15000,
             // half of it is 7500, and 2035.50 is 27.14 % of that half.
             r.Deduzione3 = 8000;
             r.Codice3 = "E";
         },
         {{&TRRSez2e3::Deduzione3, 5000},
          {&TRRSez2e3::Base3, 15000},
          {&TRRSez2e3::MetaBase3, 7500},
          {&TRRSez2e3::Contributi3, 2035.50},
          {&TRRSez2e3::DebitoSez3, 2035.50}}},
        {"section III, code F",
         [](TRRSez2e3& r) {
             r.Reddito3 = 20000;
             r.Deduzione3 = 8000;
             // Same bases as under code E, with a lower rate: 1800 is 24 % of 7500.
             r.Codice3 = "F";
         },
         {{&TRRSez2e3::Contributi3, 1800}}},
        {"advances at code A",
         [](TRRSez2e3& r) {
             // Locking the bases lets the case enter the advance base directly; otherwise it would
             // be computed from the shares, which are empty here. The 1920 expected on 10000
             // splits into two instalments of 960.
             r.BasiBloccate = "X";
             r.BaseAcconti = 10000;
             r.AliquotaAcconti = "A";
         },
         {{&TRRSez2e3::Acconti, 1920}, {&TRRSez2e3::PrimaRata, 960}, {&TRRSez2e3::SecondaRata, 960}}},
        {"advances at code B",
         [](TRRSez2e3& r) {
             r.BasiBloccate = "X";
             r.BaseAcconti = 10000;
             // 2085.60 is 80 % of the 2607 that a rate of 26.07 % gives on 10000.
             r.AliquotaAcconti = "B";
         },
         {{&TRRSez2e3::Acconti, 2085.60}}},
        {"a first instalment kept",
         [](TRRSez2e3& r) {
             r.BasiBloccate = "X";
             r.BaseAcconti = 10000;
             r.AliquotaAcconti = "A";
             // Only the first instalment is kept. The second stays at half of the total, 960, and
             // does not make up the difference to 1920.
             r.PrimaRataBloccata = "X";
             r.PrimaRata = 5;
         },
         {{&TRRSez2e3::PrimaRata, 5}, {&TRRSez2e3::SecondaRata, 960}}},
        {"no rate code",
         [](TRRSez2e3& r) {
             // Without a rate the contribution is 0, so the net figure goes negative: 0 - 100 =
             // -100. Taking off the 50 as well gives -150, which appears as a credit of 150 and a
             // debit of 0, not as a negative debit.
             r.Importo[0] = 1000;
             r.Deduzione = 100;
             r.Confronto = 50;
         },
         {{&TRRSez2e3::Contributi, 0},
          {&TRRSez2e3::ContributiNetti, -100},
          {&TRRSez2e3::Debito, 0},
          {&TRRSez2e3::Credito, 150}}},
    };
    for (const TCasoRR23& c : casi) {
        SCOPED_TRACE(c.Caso);
        TRRSez2e3 r;
        c.Dati(r);
        // The input row is left for comparison only in name: the figures are read from the
        // returned copy.
        const TRRSez2e3 esito = CalcolaRRSez2e3(r);
        for (size_t i = 0; i < c.Attesi.size(); ++i)
            Verifica(esito.*c.Attesi[i].first, c.Attesi[i].second, i);
    }
}

// The credit lines compare in cents: 30.30 is 10.10 + 20.20.
TEST(ControlliRRSez2e3, CreditLinesCompareInCents) {
    // Binary doubles cannot hold these decimals exactly, so a direct comparison of the sum could
    // report a difference that does not exist.
    EXPECT_TRUE(ControlliRRSez2e3(30.30, 10.10, 20.20, 0, 0, 0).isEmpty());
    // The first three arguments are line RR8: 10 + 20.20 = 30.20 against 30.30. Comparing the
    // whole list also proves that RR11, all zeros, adds no message.
    EXPECT_EQ(ControlliRRSez2e3(30.30, 10, 20.20, 0, 0, 0),
              QStringList{QStringLiteral("Il rigo RR8 colonna 1 è diverso dalla somma delle colonne 2 e 3")});
    // The last three arguments are line RR11, where 1 stands against a sum of 0.
    EXPECT_EQ(
        ControlliRRSez2e3(0, 0, 0, 1, 0, 0),
        QStringList{QStringLiteral("Il rigo RR11 colonna 1 è diverso dalla somma delle colonne 2 e 3")});
}

} // namespace

// ---- The masks ----

class TestQuadroRR : public TQuadriTest {
protected:
    void Prepara() override {
        // An ASSERT inside a helper returns only from that helper; the wrapper makes its failure
        // stop this method too.
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The registry card is stored under the person's plain key, while the return worked on is
        // Estesa. The code line test depends on this split, and Codeline repeats these two values.
        ASSERT_NO_FATAL_FAILURE(
            InserisciAltriDati(Reale, {{"matr_inps", "12345678"}, {"sede_inps", "1300"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
    }
    // Finds the column from the mask's field number, so tests need no column names. A missing row
    // gives an empty text, just like an empty column, so an isEmpty check does not prove that the
    // row exists.
    static QString Testo(int IdRes, const QString& Key1, int Key2, int IdMask) {
        const QStringList r =
            RigheQuery("select " + Colonna(IdRes, IdMask) + " from " + Tabella(IdRes) + " where key1 = \"" +
                       Key1 + "\" and key2 = " + QString::number(Key2));
        return r.value(0);
    }
    // A missing row or an empty text reads as 0, so an expected 0 alone does not show that a row
    // was written.
    static double Importo(int IdRes, const QString& Key1, int Key2, int IdMask) {
        // The program's text of a decimal has a comma.
        return Testo(IdRes, Key1, Key2, IdMask).replace(u',', u'.').toDouble();
    }
    // A row of section I or II of the return "…_2" with the values given by field.
    void Riga(int IdRes, int Key2, const TCampi& Valori) {
        // The row number goes in by column name because it comes as a parameter; the other values
        // are given by mask field and translated.
        TValori riga{{QStringLiteral("key2"), QString::number(Key2)}};
        for (const auto& [idMask, valore] : Valori)
            riga << std::pair{Colonna(IdRes, idMask), valore};
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdRes, Estesa, riga));
    }
    // Builds the expected line with the program's own function, so the tests check which data the
    // section passes and not the line's format. The card number and office must match Prepara, and
    // "10" must match the CodiceSoggetto of the test's row.
    static QString Codeline(const QString& Anno, bool PrimoPrefisso) {
        QString c;
        CalcolaCodelineInps(QStringLiteral("12345678"), QStringLiteral("10"), QStringLiteral("6"), Anno,
                            QStringLiteral("1300"), PrimoPrefisso, 0, c);
        return c;
    }
};

// The code lines come from the person's registry card, for the return "…_2" as well; without
// advances the one of the advances is empty. The plain return's row is left alone.
TEST_P(TestQuadroRR, CodeLinesFromTheRegistryCard) {
    using namespace CampiRR1;
    // The income is high enough to produce advances; without them there would be no advance code
    // line to check.
    ASSERT_NO_FATAL_FAILURE(Riga(IdResRRSez1, 1, {{CodiceSoggetto, "10"}, {Reddito, "30000"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRRSez1, Reale, {{"key2", "1"}, {"r2_2", "ALTRA"}}));
    ASSERT_TRUE(RicalcolaQuadro(QuadroRRSez1())) << MessaggiMostrati();
    // Guards the comparisons below: if the function produced nothing, two empty texts would match.
    ASSERT_FALSE(Codeline("2024", true).isEmpty());
    EXPECT_EQ(Testo(IdResRRSez1, Estesa, 1, CodelineSaldo), Codeline("2024", true));
    EXPECT_EQ(Testo(IdResRRSez1, Estesa, 1, CodelineAcconti), Codeline("2025", false));
    // The row was inserted without a tax code. The recomputation fills in the person's own,
    // without the suffix of the second return.
    EXPECT_EQ(Testo(IdResRRSez1, Estesa, 1, CodiceFiscale), Reale);
    EXPECT_DOUBLE_EQ(Importo(IdResRRSez1, Estesa, 1, Acconti), 2746.80);
    EXPECT_DOUBLE_EQ(Importo(IdResRRSez1, Estesa, 1, SaldoF24),
                     Importo(IdResRRSez1, Estesa, 1, DebitoEccedente));
    EXPECT_EQ(Testo(IdResRRSez1, Reale, 1, CodelineSaldo), QStringLiteral("ALTRA"));

    // The row already holds an advance code line, so this shows that a recomputation clears it and
    // does not merely skip writing it.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResRRSez1) + " set " + Colonna(IdResRRSez1, Reddito) +
                          " = 0 where key1 = \"" + Estesa + "\""));
    ASSERT_TRUE(RicalcolaQuadro(QuadroRRSez1())) << MessaggiMostrati();
    EXPECT_TRUE(Testo(IdResRRSez1, Estesa, 1, CodelineAcconti).isEmpty());
}

// Row 2 takes row 1's management codes; the F24 button adds the credits used under AP and CP;
// a period under 12 months is pointed out and saved.
TEST_P(TestQuadroRR, LaterRowsTheF24ButtonAndShortPeriods) {
    using namespace CampiRR1;
    // Only row 1 has the codes; row 2 is stored empty, so whatever the mask shows there was taken
    // over.
    ASSERT_NO_FATAL_FAILURE(Riga(IdResRRSez1, 1, {{Gestione, "2"}, {AttivitaParticolare, "2"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(IdResRRSez1, 2, {}));
    QStringList chiamate;
    ServiziProgramma().RipresaTributoF24 = [&](const QString& Key1, const QString& Codice, int Anno,
                                               double& Importo) {
        chiamate << Key1 + u' ' + Codice + u' ' + QString::number(Anno);
        Importo = Codice == u"AP" ? 100 : 50;
        return true;
    };
    // The script is queued before the section is opened, because it runs while the mask is open.
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NavigaElemento(true);
        // Confirms that the mask has really moved to row 2 before its codes are read.
        EXPECT_EQ(GetMaskInteger(15), 2);
        EXPECT_EQ(GetMaskString(Gestione), QStringLiteral("2"));
        EXPECT_EQ(GetMaskString(AttivitaParticolare), QStringLiteral("2"));
        // Has to come before the button: the compensated credit is capped by the previous one, so
        // without the 500 the 150 picked up would be cut.
        ASSERT_TRUE(V.Digita(CreditoPrecedente, QStringLiteral("500")));
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, CreditoCompensato, 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(CreditoCompensato), 150);
        ASSERT_TRUE(V.Digita(MeseAl, QStringLiteral("06")));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroRRSez1()) << MessaggiMostrati();
    RipristinaServiziProgramma();
    // The service is asked with the person's plain key, not with that of the second return, and
    // once for each code.
    EXPECT_EQ(chiamate,
              (QStringList{Reale + QStringLiteral(" AP 2023"), Reale + QStringLiteral(" CP 2023")}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Periodo contributivo inferiore a 12 mesi")))
        << MessaggiMostrati();
    EXPECT_DOUBLE_EQ(Importo(IdResRRSez1, Estesa, 2, CreditoCompensato), 150);
    EXPECT_EQ(Testo(IdResRRSez1, Estesa, 2, MeseAl), QStringLiteral("06"));
    // Nobody typed this mark: it follows from management code 2, itself taken over from row 1, so
    // it proves that the copied code reaches the computation and the table.
    EXPECT_EQ(Testo(IdResRRSez1, Estesa, 2, Commerciante), QStringLiteral("X"));
}

// What the rows of section I leave is what Debiti reads: balances and advances of this return only.
TEST_P(TestQuadroRR, DebitiReadsTheRows) {
    using namespace CampiRR1;
    ASSERT_NO_FATAL_FAILURE(Riga(IdResRRSez1, 1, {{Reddito, "60000"}, {MeseDal, "01"}, {MeseAl, "12"}}));
    // The 999 would show up in the figures of Debiti if its query were not limited to the current
    // return.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRRSez1, Reale, {{"key2", "1"}, {"r2_32", "999"}}));
    ASSERT_TRUE(RicalcolaQuadro(QuadroRRSez1())) << MessaggiMostrati();
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(28, Estesa, {}));
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    // Debiti keeps whole euro.
    const double saldo = Importo(IdResRRSez1, Estesa, 1, DebitoEccedente);
    // Pins the amount, since the comparisons with Debiti would also pass if both sides were 0.
    EXPECT_DOUBLE_EQ(saldo, 10030.32);
    // The columns of a row come back joined by a bar, in the order of the select; the three checks
    // below rely on that order.
    const QStringList debiti =
        RigheQuery("select rrsez_1, x1ivs, x2ivs from " + Tabella(28) + " where key1 = \"" + Estesa + "\"")
            .value(0)
            .split(u'|');
    // 10030.32 in the section becomes 10030 here.
    EXPECT_DOUBLE_EQ(debiti.value(0).toDouble(), RoundAmount(0, saldo));
    EXPECT_DOUBLE_EQ(debiti.value(1).toDouble(),
                     RoundAmount(0, Importo(IdResRRSez1, Estesa, 1, PrimoAcconto)));
    EXPECT_DOUBLE_EQ(debiti.value(2).toDouble(),
                     RoundAmount(0, Importo(IdResRRSez1, Estesa, 1, SecondoAcconto)));
}

// The business income of the row's person: for row 1 the current return's sections; a section that
// cannot be read leaves the income as it was and says which.
TEST_P(TestQuadroRR, TheIncomePickUp) {
    using namespace CampiRR1;
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(27, Estesa, {}));
    // These two amounts enter with opposite signs, 50000 - 1000, and the 200 of table 34 is added.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(27) + " set f43_2 = 50000, f47_2 = 1000 where key1 = \"" +
                          Estesa + "\""));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(27, Reale, {{"f43_2", "70000"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(34, Estesa, {{"rs03711_12", "200"}}));
    // LM contributes the difference of its two columns, 3000 - 500 = 2500.
    ASSERT_NO_FATAL_FAILURE(
        InserisciRiga(9, Estesa, {{"key2", "1"}, {"impresa", "X"}, {"cm6", "3000"}, {"cm9", "500"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(9, Reale, {{"key2", "1"}, {"impresa", "X"}, {"cm6", "8888"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(IdResRRSez1, 1, {{Reddito, "1"}}));
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, Reddito, 0);
        // 50000 - 1000 + 200 + 2500 = 51700. The 70000 and the 8888 of the first return must stay
        // out, as must the 1 that the field held before.
        EXPECT_DOUBLE_EQ(GetMaskFloat(Reddito), 51700);
        // Dropping the table makes the section unreadable, which is different from having no rows.
        // It comes after the full sum, which needs LM's row.
        ASSERT_TRUE(EseguiSQL("drop table " + Tabella(9)));
        // A small marker replaces the earlier result, so that a partial sum written before the
        // failure would be noticed.
        SetMaskFloat(Reddito, 5);
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, Reddito, 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Reddito), 5);
        // Table 32 held no rows from this test, yet losing it must also stop the pick-up, with a
        // message that names RG.
        ASSERT_TRUE(EseguiSQL("drop table " + Tabella(32)));
        SetMaskFloat(Reddito, 7);
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, Reddito, 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Reddito), 7);
    });
    EXPECT_TRUE(ApriQuadroRRSez1()) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("il quadro LM non è leggibile"))) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("il quadro RG non è leggibile"))) << MessaggiMostrati();
}

// A collaborator's code that is no tax code reads nothing.
TEST_P(TestQuadroRR, ACollaboratorsCodeIsChecked) {
    using namespace CampiRR1;
    ASSERT_NO_FATAL_FAILURE(Riga(IdResRRSez1, 1, {}));
    // The quote in the code would end a quoted text inside a query, so the code must be refused
    // before it is used in one. The 3 shows that the income stays untouched.
    ASSERT_NO_FATAL_FAILURE(Riga(IdResRRSez1, 2, {{CodiceFiscale, "A\"B"}, {Reddito, "3"}}));
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        // The check concerns the code typed on a later row, since row 1 takes the sections of the
        // current return.
        F.NavigaElemento(true);
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, Reddito, 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Reddito), 3);
    });
    EXPECT_TRUE(ApriQuadroRRSez1()) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("non è valido"))) << MessaggiMostrati();
}

// Sections II and III: the month list, the save check, the pick-up from RE and LM of this return
// only (LM's income only when positive).
TEST_P(TestQuadroRR, SectionsIIAndIII) {
    using namespace CampiRR23;
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(14, Estesa, {{"e26_07", "4000"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(14, Reale, {{"e26_07", "9999"}}));
    // LM adds 2000 - 500 = 1500 to the 4000 of RE, which makes the 5500 expected below.
    ASSERT_NO_FATAL_FAILURE(
        InserisciRiga(9, Estesa, {{"key2", "1"}, {"autonomo", "X"}, {"cm6", "2000"}, {"cm9", "500"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(9, Reale, {{"key2", "1"}, {"autonomo", "X"}, {"cm6", "8888"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(IdResRRSez2e3, 1, {}));
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(MeseDal, QStringLiteral("05")));
        // The list is built on entering the field, so the starting month has to be typed first.
        // From 05 to 12 there are 8 entries, numbered from 1.
        F.DoHandleEvent(MSG_ON_ENTER, MeseAl, 0);
        ASSERT_EQ(GetMaskCountComboBox(MeseAl), 8);
        EXPECT_EQ(GetMaskValoreComboBox(MeseAl, 1, {}), QStringLiteral("05"));
        EXPECT_EQ(GetMaskValoreComboBox(MeseAl, 8, {}), QStringLiteral("12"));
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, ImportoReddito[0], 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(ImportoReddito[0]), 5500);
        // The button fills the pair: the type is set together with the amount.
        EXPECT_EQ(GetMaskString(TipoReddito[0]), QStringLiteral("1"));
        // LM is now -1000 - 500 = -1500. It is left out and not subtracted, so the result is 4000
        // and not 2500.
        ASSERT_TRUE(EseguiSQL("update " + Tabella(9) + " set cm6 = -1000 where key1 = \"" + Estesa + "\""));
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, ImportoReddito[0], 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(ImportoReddito[0]), 4000);
        // With no rate and no income the contribution is 0, so this deduction alone becomes the
        // credit of 30.30 that the two credit columns must add up to. Typed amounts use the
        // decimal comma.
        ASSERT_TRUE(V.Digita(Deduzione, QStringLiteral("30,30")));
        ASSERT_TRUE(V.Digita(Aliquota, QString()));
        ASSERT_TRUE(V.Digita(ImportoReddito[0], QStringLiteral("0")));
        ASSERT_TRUE(V.Digita(Credito2, QStringLiteral("10,10")));
        ASSERT_TRUE(V.Digita(Credito3, QStringLiteral("20,20")));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Credito), 30.30);
        // Must be checked at this point: the next save raises this very message, and it would then
        // be too late to tell the two saves apart.
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("RR8"))) << MessaggiMostrati();
        // 10 + 20.20 = 30.20 no longer matches 30.30. The difference is pointed out but does not
        // block the save, and the 10 is stored.
        ASSERT_TRUE(V.Digita(Credito2, QStringLiteral("10")));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroRRSez2()) << MessaggiMostrati();
    EXPECT_TRUE(
        DialogoMostrato(QStringLiteral("Il rigo RR8 colonna 1 è diverso dalla somma delle colonne 2 e 3")))
        << MessaggiMostrati();
    EXPECT_DOUBLE_EQ(Importo(IdResRRSez2e3, Estesa, 1, Credito2), 10);
    // Neither the pick-up nor the saves may have created a row for the first return.
    EXPECT_EQ(
        RigheQuery("select count(*) from " + Tabella(IdResRRSez2e3) + " where key1 = \"" + Reale + "\""),
        QStringList{QStringLiteral("0")});

    // 13 is no month: the list stays empty.
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        SetMaskString(MeseDal, QStringLiteral("13"));
        F.DoHandleEvent(MSG_ON_ENTER, MeseAl, 0);
        EXPECT_EQ(GetMaskCountComboBox(MeseAl), 0);
        // LM, then RE, unreadable: the pair keeps what it holds, its type too.
        SetMaskString(TipoReddito[0], QString());
        // A marker that no section holds, so both a new amount and a reset to 0 would be noticed.
        SetMaskFloat(ImportoReddito[0], 12);
        ASSERT_TRUE(EseguiSQL("drop table " + Tabella(9)));
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, ImportoReddito[0], 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(ImportoReddito[0]), 12);
        EXPECT_TRUE(GetMaskString(TipoReddito[0]).isEmpty());
        // LM is already gone by now. The message for RE must still appear, so a failure of LM may
        // not hide one of RE.
        ASSERT_TRUE(EseguiSQL("drop table " + Tabella(14)));
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, ImportoReddito[0], 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(ImportoReddito[0]), 12);
    });
    EXPECT_TRUE(ApriQuadroRRSez2()) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("il quadro LM non è leggibile"))) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("il quadro RE non è leggibile"))) << MessaggiMostrati();
}

// The TEST_P cases run only once they are instantiated with an engine; the plain TEST cases above
// do not depend on this line.
ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRR);
