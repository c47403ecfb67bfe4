/*
 * Computes a return's regional surcharge from figures already gathered. ComputeRegionalSurcharge
 * checks the taxable income and the region code, derives the incomes that the limits test and
 * passes them in a TContesto to the region's rule, which charges by the bracket tables or by a
 * rate on the whole income and then takes off its deductions. The family lines and the RL amount
 * come through the reader only when a rule asks for them. The archive reader keeps the family
 * lines for its lifetime; a failed read leaves the rules with no dependants, or with an RL amount
 * of 0.
 */
#include "sections/AddizionaleRegionale.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "sections/QuadroFamiliari.h"

#include <QSet>
#include <array>
#include <cmath>
#include <limits>

namespace LocaliAddizionaleRegionale {
namespace {

// As the limit of the last bracket it lets every income match, so a schedule needs no special case
// for its open end.
constexpr double Oltre = std::numeric_limits<double>::infinity();
constexpr int IdResRL = 15;

// The amounts due at each lower bound follow from the brackets below it; those of the top brackets
// of regions 9 and 17 (1044.00 and 1129.30) are the sums, so that the surcharge never drops as the
// income grows past 50000.
constexpr std::array<TScaglioneRegionale, 1> Unica173{{{Oltre, 1.73, 0}}};
constexpr std::array<TScaglioneRegionale, 1> Unica123{{{Oltre, 1.23, 0}}};
constexpr std::array<TScaglioneRegionale, 2> Regione3{{{50000, 1.23, 0}, {Oltre, 1.73, 615.00}}};
constexpr std::array<TScaglioneRegionale, 4> Regione5{
    {{15000, 1.73, 0}, {28000, 2.96, 259.50}, {50000, 3.20, 644.30}, {Oltre, 3.33, 1348.30}}};
constexpr std::array<TScaglioneRegionale, 4> Regione6{
    {{15000, 1.33, 0}, {28000, 1.93, 199.50}, {50000, 2.03, 450.40}, {Oltre, 2.27, 897.00}}};
constexpr std::array<TScaglioneRegionale, 2> Regione8{{{15000, 1.73, 0}, {Oltre, 3.33, 259.50}}};
constexpr std::array<TScaglioneRegionale, 3> Regione9{{{28000, 1.23, 0}, {50000, 3.18, 344.40}, {Oltre, 3.23, 1044.00}}};
constexpr std::array<TScaglioneRegionale, 4> Regione10{
    {{15000, 1.23, 0}, {28000, 1.58, 184.50}, {50000, 1.72, 389.90}, {Oltre, 1.73, 768.30}}};
constexpr std::array<TScaglioneRegionale, 4> Regione11{
    {{15000, 1.23, 0}, {28000, 1.53, 184.50}, {50000, 1.70, 383.40}, {Oltre, 1.73, 757.40}}};
constexpr std::array<TScaglioneRegionale, 3> Regione12{{{15000, 2.03, 0}, {28000, 2.23, 304.50}, {Oltre, 3.63, 594.40}}};
constexpr std::array<TScaglioneRegionale, 4> Regione13{
    {{15000, 1.62, 0}, {28000, 2.13, 243.00}, {50000, 2.75, 519.90}, {Oltre, 3.33, 1124.90}}};
constexpr std::array<TScaglioneRegionale, 4> Regione14{
    {{15000, 1.33, 0}, {28000, 1.43, 199.50}, {50000, 1.63, 385.40}, {Oltre, 1.85, 744.00}}};
constexpr std::array<TScaglioneRegionale, 4> Regione17{
    {{15000, 1.42, 0}, {28000, 1.43, 213.00}, {50000, 3.32, 398.90}, {Oltre, 3.33, 1129.30}}};
constexpr std::array<TScaglioneRegionale, 2> Regione18{{{50000, 1.23, 0}, {Oltre, 1.73, 615.00}}};
constexpr std::array<TScaglioneRegionale, 4> Regione19{
    {{15000, 1.23, 0}, {28000, 1.62, 184.50}, {50000, 1.67, 395.10}, {Oltre, 1.83, 762.50}}};

// Region 7 charges its rate on the whole income, not by brackets: it has a rule of its own.
constexpr std::array<TTariffaRegionale, 20> Tariffe{{
    {1, Unica173},  {2, Unica123},  {3, Regione3},   {4, Unica173},   {5, Regione5},
    {6, Regione6},  {8, Regione8},  {9, Regione9},   {10, Regione10}, {11, Regione11},
    {12, Regione12}, {13, Regione13}, {14, Regione14}, {15, Unica123}, {16, Unica123},
    {17, Regione17}, {18, Regione18}, {19, Regione19}, {20, Unica123}, {21, Unica123},
}};

std::span<const TScaglioneRegionale> ScaglioniRegione(int Regione) {
    for (const TTariffaRegionale& t : Tariffe)
        if (t.Regione == Regione)
            return t.Scaglioni;
    return {};
}

// Walks the brackets in ascending order and charges only the part above the previous limit, since
// Importo already holds the tax below it. Region 5 on 30000: 644.30 + (30000 - 28000) * 3.20 / 100
// = 708.30. A negative income falls in the first bracket and gives a negative amount, which the
// calling rule has to deal with.
double SuScaglioni(int Regione, double Reddito) {
    double inferiore = 0;
    for (const TScaglioneRegionale& s : ScaglioniRegione(Regione)) {
        if (Reddito <= s.Limite)
            return s.Importo + (Reddito - inferiore) * s.Aliquota / 100;
        inferiore = s.Limite;
    }
    // Reached when the region has no entry in Tariffe, as with region 7.
    return 0;
}

double Percento(double Importo, double Aliquota) {
    return Importo * Aliquota / 100;
}

double AlmenoZero(double Importo) {
    return Importo < 0 ? 0 : Importo;
}

// What a rule reads: the figures, the incomes derived from them and the dependants on demand.
struct TContesto {
    const TDatiAddizionaleRegionale& Dati;
    IFamiliariAddizionale& Lettore;
    double I;
    double R;
    double S;

    QList<TFamiliareAddizionale> Familiari() const { return Lettore.Familiari().value_or(QList<TFamiliareAddizionale>()); }
    double FAM(double a, double b, bool SoloMinori = false) const {
        return ImportoFamiliariMesi(Familiari(), a, b, SoloMinori);
    }
    double K() const { return CoefficienteDetrazione(Dati.Children, Dati.DeductionIncome); }
    double L25() const { return Lettore.RedditoL25().value_or(0); }
};

// 430.50 is 1.23 % of 35000, so the surcharge is nil up to that income. The further reduction
// grows with R above 50000, 50 at 60000, and stops at 125 from 75000 on.
double Regola3(const TContesto& c) {
    double r = SuScaglioni(3, c.I) - 430.50;
    if (c.R > 50000)
        r -= std::min((c.R - 50000) / 25000 * 125, 125.0);
    if (c.S <= 70000)
        r -= c.FAM(252, 252);
    return AlmenoZero(r);
}

double Regola5(const TContesto& c) {
    double r = SuScaglioni(5, c.I);
    if (c.S <= 28000) {
        // Children is the return's own count, not the number of lines read. With two or more, each
        // child brings 30 and each disabled child 70 instead of 40.
        if (c.Dati.Children < 2)
            r -= c.FAM(0, 40);
        else
            r -= c.FAM(30, 0) + c.FAM(0, 70);
    }
    return AlmenoZero(r);
}

// The rate applies to the whole income, so the amount jumps at the limit: 15000 pays 105.00, 15001
// pays 184.51.
double Regola7(const TContesto& c) {
    return Percento(c.I, c.I <= 15000 ? 0.70 : 1.23);
}

// Charged on R, not I, so under the arrangement the reference income sets both the brackets and
// the reduction.
double Regola8(const TContesto& c) {
    double r = SuScaglioni(8, c.R);
    if (c.R > 28000 && c.R <= 35000)
        r -= 60;
    return AlmenoZero(r);
}

double Regola9(const TContesto& c) {
    double r = SuScaglioni(9, c.I);
    // Weighted by share alone: a child dependent for part of the year still brings the full
    // amount.
    if (c.S <= 28000 && c.Dati.Children >= 2)
        r -= ImportoFamiliariQuota(c.Familiari(), 40, 45);
    return AlmenoZero(r);
}

double Regola11(const TContesto& c) {
    // The special case is tested first, so the dependants are not read when it already decides.
    if (c.S <= 50000 && (c.Dati.SpecialCase == 1 || ContaFigliDisabili(c.Familiari()) > 0))
        return Percento(c.R, 1.23);
    return SuScaglioni(11, c.I);
}

// K scales both family amounts, so they fade as DeductionIncome grows and vanish once it reaches
// the coefficient's base.
double Regola13(const TContesto& c) {
    double r = SuScaglioni(13, c.I) - c.FAM(0, 250) * c.K();
    if (c.Dati.Children > 3)
        r -= c.FAM(100, 0) * c.K();
    return AlmenoZero(r);
}

double Regola14(const TContesto& c) {
    double r = SuScaglioni(14, c.I);
    if (c.Dati.Children > 3)
        r -= c.FAM(20, 395) * c.K();
    return AlmenoZero(r);
}

double Regola15(const TContesto& c) {
    double r = SuScaglioni(15, c.I);
    if (c.R + c.Dati.LM38 <= 50000)
        r -= c.FAM(200, 300, true);
    return AlmenoZero(r);
}

// The limit is a threshold, not an allowance: just above it the whole income is charged from the
// first euro. If RL cannot be read, R alone is tested.
double Regola18(const TContesto& c) {
    if (c.R + c.L25() <= 30000)
        return 0;
    return SuScaglioni(18, std::max(c.I, 0.0));
}

double Regola20(const TContesto& c) {
    if (c.R + c.L25() <= 15000)
        return 0;
    return SuScaglioni(20, c.I);
}

double Regola21(const TContesto& c) {
    if ((c.Dati.SpecialCase == 1 || c.Dati.SpecialCase == 2) && c.R <= 50000)
        return Percento(c.I, 0.90);
    return SuScaglioni(21, c.I);
}

// Regions without a case are charged by their schedule alone. A region with a rule of its own
// needs its case here, or its deductions are silently left out.
double Regola(int Regione, const TContesto& c) {
    switch (Regione) {
    case 3: return Regola3(c);
    case 5: return Regola5(c);
    case 7: return Regola7(c);
    case 8: return Regola8(c);
    case 9: return Regola9(c);
    case 11: return Regola11(c);
    case 13: return Regola13(c);
    case 14: return Regola14(c);
    case 15: return Regola15(c);
    case 18: return Regola18(c);
    case 20: return Regola20(c);
    case 21: return Regola21(c);
    default: return SuScaglioni(Regione, c.I);
    }
}

bool Conta(const TFamiliareAddizionale& f) {
    return f.Relazione == u"F" || f.Relazione == u"D";
}

double Importo(const TFamiliareAddizionale& f, double a, double b) {
    return f.Relazione == u"F" ? a : b;
}

// A percentage from 0 to 100, unlike the fraction used in ImportoFamiliariMesi.
double Quota(const TFamiliareAddizionale& f) {
    return f.ConiugeAssente ? 100 : f.Percentuale;
}

// A child counts as a minor without a code, or with a code whose birth year (omocodia letters read
// as their digits) lies from 06 to 24; any other code never counts.
bool Minore(const TFamiliareAddizionale& f) {
    if (f.CodFisc.isEmpty())
        return true;
    if (f.CodFisc.size() != 16)
        return false;
    const int anno = LeggiNascitaCodiceFiscale(f.CodFisc).Anno;
    return anno >= 6 && anno <= 24;
}

} // namespace
} // namespace LocaliAddizionaleRegionale

double ImportoFamiliariMesi(const QList<TFamiliareAddizionale>& Familiari, double a, double b, bool SoloMinori) {
    using namespace LocaliAddizionaleRegionale;
    double totale = 0;
    for (const TFamiliareAddizionale& f : Familiari) {
        if (!Conta(f) || (SoloMinori && !Minore(f)))
            continue;
        // A child with a=252, a 50 % share and 6 months gives 252 * 0.5 * 6 / 12 = 63.
        const double quota = f.ConiugeAssente ? 1 : f.Percentuale / 100;
        totale += Importo(f, a, b) * quota * f.Mesi / 12;
    }
    return totale;
}

bool NeEsisteUnAltro(const QList<TFamiliareAddizionale>& Familiari, qsizetype Indice) {
    using namespace LocaliAddizionaleRegionale;
    const TFamiliareAddizionale& f = Familiari.at(Indice);
    // The comparison is strict because lines with equal shares would otherwise rule each other out
    // and neither would count.
    for (qsizetype i = 0; i < Familiari.size(); ++i)
        if (i != Indice && Familiari.at(i).CodFisc == f.CodFisc && Quota(Familiari.at(i)) > Quota(f))
            return true;
    return false;
}

double ImportoFamiliariQuota(const QList<TFamiliareAddizionale>& Familiari, double a, double b) {
    using namespace LocaliAddizionaleRegionale;
    double totale = 0;
    for (qsizetype i = 0; i < Familiari.size(); ++i) {
        const TFamiliareAddizionale& f = Familiari.at(i);
        // Lines without a code skip the duplicate test: their empty codes would all match, and
        // distinct children would be taken for one.
        if (!Conta(f) || (!f.CodFisc.isEmpty() && NeEsisteUnAltro(Familiari, i)))
            continue;
        totale += Importo(f, a, b) * Quota(f) / 100;
    }
    return totale;
}

int ContaFigliDisabili(const QList<TFamiliareAddizionale>& Familiari) {
    using namespace LocaliAddizionaleRegionale;
    QSet<QString> codici;
    int senzaCodice = 0;
    for (const TFamiliareAddizionale& f : Familiari) {
        // Only a full share counts, so a disabled child split at 50 % does not open the reduced
        // rate of region 11.
        if (f.Relazione != u"D" || Quota(f) != 100)
            continue;
        if (f.CodFisc.isEmpty())
            ++senzaCodice;
        else
            codici.insert(f.CodFisc);
    }
    return int(codici.size()) + senzaCodice;
}

// A ratio of 1 or more (no income, or a negative one) gives the whole deduction: the deduction
// shrinks as the income grows and never exceeds its nominal amount.
double CoefficienteDetrazione(int Figli, double DeductionIncome) {
    // The base is 95000 for one child and 15000 more for each further one. Four children and an
    // income of 40000: (140000 - 40000) / 140000 = 0.71428..., cut to 0.7142.
    const double base = 95000 + (Figli - 1) * 15000.0;
    const double q = (base - DeductionIncome) / base;
    if (q <= 0)
        return 0;
    if (q >= 1)
        return 1;
    // Truncated, not rounded; the tiny allowance keeps a ratio stored just below a fourth decimal
    // from losing it.
    return std::floor(q * 10000 + 1e-9) / 10000;
}

std::span<const TTariffaRegionale> TariffeRegionali() {
    using namespace LocaliAddizionaleRegionale;
    return Tariffe;
}

double ComputeRegionalSurcharge(const TDatiAddizionaleRegionale& Dati, IFamiliariAddizionale& Familiari) {
    using namespace LocaliAddizionaleRegionale;
    // Returns before any rule runs, so a return without taxable income causes no read.
    if (Dati.Taxable == 0)
        return 0;
    bool numero = false;
    // Read as a decimal number, so "06" and "6" are the same region; text that is not a number is
    // refused below.
    const int regione = Dati.RegionCode.trimmed().toInt(&numero);
    if (!numero || regione < 1 || regione > 21)
        return 0;
    const double r = Dati.Concordato ? Dati.AltIncome : Dati.Taxable;
    const TContesto c{Dati, Familiari, Dati.Taxable, r, r + Dati.FlatTaxIncomes + Dati.RC016 + Dati.LM38};
    return Regola(regione, c);
}

// ---- The reader over the return's rows ----

TFamiliariAddizionaleArchivio::TFamiliariAddizionaleArchivio(QString Key1) : FKey1(std::move(Key1)) {}

std::optional<QList<TFamiliareAddizionale>> TFamiliariAddizionaleArchivio::Familiari() {
    if (FLetti)
        return FFamiliari;
    // Set before the read, so a failed one is not tried again, nor its error shown again, each
    // time a rule asks for the dependants.
    FLetti = true;
    const std::optional<QList<TElementoFamiliari>> elementi = LeggiElementiFamiliari(FKey1);
    if (!elementi)
        return FFamiliari;
    QList<TFamiliareAddizionale> familiari;
    // Months or a share that cannot be read become 0, so the line stays in the list but adds
    // nothing where that value is a weight.
    for (const TElementoFamiliari& e : *elementi)
        for (const TRigoElemento& r : e.Righi)
            familiari << TFamiliareAddizionale{r.Relazione, r.CodFisc, LeggiMesi(r.Mesi).value_or(0),
                                               LeggiPercentuale(r.Percentuale).value_or(0), r.ConiugeAssente == u"C"};
    FFamiliari = familiari;
    return FFamiliari;
}

std::optional<double> TFamiliariAddizionaleArchivio::RedditoL25() {
    using namespace LocaliAddizionaleRegionale;
    // Starts with one empty value for the single column summed; if it stays empty it converts to
    // 0. Unlike the dependants, this total is queried again at each call.
    QVariantList somma{QVariant()};
    if (!EseguiSQLSum(GetNomeTabellaDaIdRes(IdResRL), {QStringLiteral("l25col1")}, somma,
                      SQLConfrontoStr(QStringLiteral("key1"), 0, FKey1)))
        return std::nullopt;
    return somma.front().toDouble();
}
