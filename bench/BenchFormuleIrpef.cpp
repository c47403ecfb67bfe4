/*
 * Times the income tax formulas and the INPS code lines, each followed by a yardstick that does
 * comparable work in plain doubles or plain string building. Both benchmarks of a pair draw on one
 * input vector, built at its first use and fetched before the timed loop, so generating it is
 * never measured. The results flow into a running sum or total length, which is then used so that
 * the work cannot be dropped. The item counts let a pair be compared per income or per line.
 */
#include "bench/ContatoreAllocazioni.h"
#include "computation/CodelineInps.h"
#include "computation/Y317Formule.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

// Quadro RN computes the gross tax and the deductions of every return, and a contribution section
// its INPS code lines: the exact band coefficients and the integer check values must cost little
// next to a plain transcription in doubles, and the formulas must not touch the heap.

namespace {

constexpr int NumeroRedditi = 1000000;
constexpr int NumeroLinee = 100000;

// Incomes to the cent, most inside the bands, the same at every run.
const std::vector<double>& Redditi() {
    static const std::vector<double> redditi = [] {
        // The seed is fixed and the engine's sequence is set by the standard; taking a plain
        // remainder rather than a library distribution keeps the values equal across standard
        // libraries.
        std::mt19937_64 caso(20240101);
        std::vector<double> r;
        r.reserve(NumeroRedditi);
        // The remainder is a number of cents from 0 to 11999999, so 1234567 gives 12345.67 and the
        // highest income is 119999.99.
        for (int i = 0; i < NumeroRedditi; ++i)
            r.push_back(double(caso() % 12000000) / 100);
        return r;
    }();
    return redditi;
}

void BM_FormuleIrpef(benchmark::State& Stato) {
    const std::vector<double>& redditi = Redditi();
    double somma = 0;
    {
        // The block bounds the counter's life to the loop, leaving out the fetching of the incomes
        // above.
        TContatoreAllocazioni contatore(Stato);
        for (auto _ : Stato)
            for (const double r : redditi) {
                double minimo, base;
                somma += CalcolaImpostaLorda(365, 365, r);
                somma += CalcolaDetrazioneLavoroDipendente(365, false, true, r, minimo, base);
                somma += CalcolaDetrazionePensioneGiorni(365, 70, minimo, r, base);
                somma += CalcolaDetrazioneAltriRedditi(true, r);
            }
    }
    benchmark::DoNotOptimize(somma);
    // One income counts as one item, although four formulas run on it.
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRedditi);
}
BENCHMARK(BM_FormuleIrpef)->Unit(benchmark::kMillisecond);

// The yardstick: the same formulas in plain doubles, the coefficient rounded from its binary
// quotient and the tax to cents by std::round.
double CoefficienteDouble(double Limite, double R, double Ampiezza) {
    // With a limit of 28000, an income of 20000 and a width of 13000 the quotient 0.61538...
    // becomes 0.6154. At the limit itself the result is 0.
    const double c = (Limite - R) / Ampiezza;
    return c <= 0 ? 0 : std::round(c * 10000) / 10000;
}

double ImpostaDouble(double R) {
    if (R <= 0)
        return 0;
    // Each constant is the tax due at the start of its band: 28000 * 0.23 = 6440, and 6440 + 22000
    // * 0.35 = 14140. An income of 40000 gives 12000 * 0.35 + 6440 = 10640.
    const double t = R <= 28000 ? R * 0.23 : R <= 50000 ? (R - 28000) * 0.35 + 6440 : (R - 50000) * 0.43 + 14140;
    return std::round(t * 100) / 100;
}

// The extra 65 covers incomes above 25000 and up to 35000, so its two ends sit in different
// branches. For 20000 the result is 1910 + 1190 * 0.6154 = 2642.326, not rounded to cents.
double LavoroDouble(double R) {
    if (R <= 15000)
        return 1955;
    if (R <= 28000)
        return 1910 + 1190 * CoefficienteDouble(28000, R, 13000) + (R > 25000 ? 65 : 0);
    if (R <= 50000)
        return 1910 * CoefficienteDouble(50000, R, 22000) + (R <= 35000 ? 65 : 0);
    return 0;
}

// Here the extra 50 runs from above 25000 to 29000, again across two branches. For 18250 the
// coefficient is 0.5 and the result 700 + 627.5 = 1327.5.
double PensioneDouble(double R) {
    if (R <= 8500)
        return 1955;
    if (R <= 28000)
        return 700 + 1255 * CoefficienteDouble(28000, R, 19500) + (R > 25000 ? 50 : 0);
    if (R <= 50000)
        return 700 * CoefficienteDouble(50000, R, 22000) + (R <= 29000 ? 50 : 0);
    return 0;
}

// The extra 50 lies wholly inside the middle band: 16750 gives 500 + 765 * 0.5 + 50 = 932.5.
double AltriDouble(double R) {
    if (R <= 5500)
        return 1265;
    if (R <= 28000)
        return 500 + 765 * CoefficienteDouble(28000, R, 22500) + (R > 11000 && R <= 17000 ? 50 : 0);
    if (R <= 50000)
        return 500 * CoefficienteDouble(50000, R, 22000);
    return 0;
}

void BM_FormuleIrpefDouble(benchmark::State& Stato) {
    const std::vector<double>& redditi = Redditi();
    double somma = 0;
    for (auto _ : Stato)
        for (const double r : redditi)
            somma += ImpostaDouble(r) + LavoroDouble(r) + PensioneDouble(r) + AltriDouble(r);
    benchmark::DoNotOptimize(somma);
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRedditi);
}
BENCHMARK(BM_FormuleIrpefDouble)->Unit(benchmark::kMillisecond);

struct TDatiLinea {
    QString Matricola;
    QString Sede;
    double Importo;
};

const std::vector<TDatiLinea>& DatiLinee() {
    static const std::vector<TDatiLinea> dati = [] {
        std::mt19937 caso(20240101);
        std::vector<TDatiLinea> d;
        d.reserve(NumeroLinee);
        // Braces evaluate their elements from left to right, which fixes which draw goes to which
        // field. Padding keeps the widths constant: 1234 becomes 00001234 and 57 becomes 0057.
        for (int i = 0; i < NumeroLinee; ++i)
            d.push_back({QStringLiteral("%1").arg(caso() % 100000000, 8, 10, QLatin1Char('0')),
                         QStringLiteral("%1").arg(caso() % 10000, 4, 10, QLatin1Char('0')),
                         double(caso() % 1000000) / 100});
        return d;
    }();
    return dati;
}

void BM_CodelineInps(benchmark::State& Stato) {
    const std::vector<TDatiLinea>& dati = DatiLinee();
    const QString codice = QStringLiteral("01"), tipo = QStringLiteral("1"), anno = QStringLiteral("2024");
    qsizetype lunghezze = 0;
    // Declared outside the loops, so that one string object serves every line.
    QString linea;
    {
        TContatoreAllocazioni contatore(Stato);
        for (auto _ : Stato)
            for (const TDatiLinea& d : dati) {
                CalcolaCodelineInps(d.Matricola, codice, tipo, anno, d.Sede, true, d.Importo, linea);
                lunghezze += linea.size();
            }
    }
    if (lunghezze != qsizetype(Stato.iterations()) * NumeroLinee * 17)
        Stato.SkipWithError("a line is not 17 characters long");
    Stato.SetItemsProcessed(Stato.iterations() * NumeroLinee);
}
BENCHMARK(BM_CodelineInps)->Unit(benchmark::kMillisecond);

// The yardstick: the same 34 characters built with QString::arg, without any check value.
void BM_CodelineConArg(benchmark::State& Stato) {
    const std::vector<TDatiLinea>& dati = DatiLinee();
    qsizetype lunghezze = 0;
    for (auto _ : Stato)
        for (const TDatiLinea& d : dati) {
            // The first arg fills %1 with the whole euros, so 1234.56 gives 0000001234; the second
            // fills the other five places in a single call. The widths add up to 10 + 4 + 4 + 8 +
            // 6 + 2 = 34.
            const QString g = QStringLiteral("%1%2%3%4%5%6")
                                  .arg(qint64(d.Importo), 10, 10, QLatin1Char('0'))
                                  .arg(QStringLiteral("2024"), d.Sede, d.Matricola, QStringLiteral("241011"),
                                       QStringLiteral("00"));
            lunghezze += g.size();
        }
    benchmark::DoNotOptimize(lunghezze);
    Stato.SetItemsProcessed(Stato.iterations() * NumeroLinee);
}
BENCHMARK(BM_CodelineConArg)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
