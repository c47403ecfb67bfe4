/*
 * Times the check of tax codes against a bare loop over char arrays, and times the rounding of
 * amounts on its own. Both tax code benchmarks draw on one list that the first call to Codici()
 * builds and later calls share, so their items per second compare directly. The inputs are ready
 * before each timed loop starts, and the allocation counters wrap just the loops of the program's
 * functions.
 */
#include "framework/LibCodiceFiscale.h"
#include "framework/LibImporti.h"
#include "bench/ContatoreAllocazioni.h"

#include <QString>
#include <array>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

// Every tax code typed, imported or listed is checked, and every amount of every computation is
// rounded: both must cost little next to the plain arithmetic they stand on, and neither may touch
// the heap.

namespace {

constexpr int NumeroCodici = 100000;
constexpr int NumeroImporti = 1000000;

// Valid codes of random people, the same at every run.
const std::vector<QString>& Codici() {
    static const std::vector<QString> codici = [] {
        std::mt19937 caso(20250612);
        const auto lettere = [&](int Quante) {
            QString t;
            for (int i = 0; i < Quante; ++i)
                t += QChar(char16_t(u'A' + caso() % 26));
            return t;
        };
        std::vector<QString> c;
        while (c.size() < std::size_t(NumeroCodici)) {
            // Days stop at 28 so that the date exists in every month; years run from 1926 to 2025.
            const QString data = QStringLiteral("%1/%2/%3")
                                     .arg(1 + caso() % 28, 2, 10, QLatin1Char('0'))
                                     .arg(1 + caso() % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1926 + caso() % 100);
            const QString comune = lettere(1) + QStringLiteral("%1").arg(caso() % 1000, 3, 10, QLatin1Char('0'));
            c.push_back(CreaCodiceFiscale(lettere(2 + caso() % 8), lettere(2 + caso() % 8),
                                          caso() % 2 ? u"M" : u"F", data, comune, false));
        }
        return c;
    }();
    return codici;
}

void BM_ControllaCodiceFiscale(benchmark::State& Stato) {
    const std::vector<QString>& codici = Codici();
    long validi = 0;
    {
        // The scope ends with the timed loop, so neither the building of the list above nor the
        // reporting below falls within the counter's life.
        TContatoreAllocazioni contatore(Stato);
        for (auto _ : Stato)
            for (const QString& codice : codici)
                validi += ControllaCodiceFiscale(codice, {}, {}, true);
    }
    // Every code must pass in every iteration: 3 iterations must give 300000, and a single refusal
    // discards the result.
    if (validi != long(Stato.iterations()) * NumeroCodici)
        Stato.SkipWithError("a valid code was refused");
    Stato.SetItemsProcessed(Stato.iterations() * NumeroCodici);
}
BENCHMARK(BM_ControllaCodiceFiscale)->Unit(benchmark::kMillisecond);

// The yardstick: the check letters of the same codes from plain char arrays.
void BM_LetteraControlloDaArray(benchmark::State& Stato) {
    static const int Dispari[26] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                    20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};
    std::vector<std::array<char, 16>> codici;
    for (const QString& codice : Codici()) {
        std::array<char, 16> c;
        for (int i = 0; i < 16; ++i)
            c[i] = char(codice[i].unicode());
        codici.push_back(c);
    }
    long validi = 0;
    for (auto _ : Stato)
        for (const std::array<char, 16>& c : codici) {
            int somma = 0;
            for (int i = 0; i < 15; ++i) {
                // Digits sort before letters in ASCII, so one comparison tells them apart, and '1'
                // and 'B' both give 1. At even i that adds Dispari[1], which is 0; at odd i it
                // adds 1 itself.
                const int v = c[i] <= '9' ? c[i] - '0' : c[i] - 'A';
                somma += i % 2 == 0 ? Dispari[v] : v;
            }
            validi += c[15] == 'A' + somma % 26;
        }
    // Nothing else reads validi here, so without this the compiler could drop the whole loop.
    benchmark::DoNotOptimize(validi);
    Stato.SetItemsProcessed(Stato.iterations() * NumeroCodici);
}
BENCHMARK(BM_LetteraControlloDaArray)->Unit(benchmark::kMillisecond);

// Amounts as computations make them: cents, thousandths, products with rates, both signs.
void BM_RoundAmount(benchmark::State& Stato) {
    std::mt19937_64 caso(20250612);
    std::vector<double> importi;
    importi.reserve(NumeroImporti);
    for (int i = 0; i < NumeroImporti; ++i) {
        // At i = 15 a draw of 12345 becomes 123.45, then 28.3935 after the rate; i = 15 is no
        // multiple of 4, so it stays positive.
        const double valore = double(caso() % 100000000) / (i % 3 == 0 ? 100 : 1000) * (i % 5 == 0 ? 0.23 : 1);
        importi.push_back(i % 4 == 0 ? -valore : valore);
    }
    double somma = 0;
    {
        TContatoreAllocazioni contatore(Stato);
        for (auto _ : Stato)
            for (int i = 0; i < NumeroImporti; ++i)
                somma += RoundAmount(i % 2, importi[i]);
    }
    benchmark::DoNotOptimize(somma);
    Stato.SetItemsProcessed(Stato.iterations() * NumeroImporti);
    // The inverted rate is seconds per call: 2 iterations in 0.01 s are 2000000 calls, shown as 5
    // ns.
    Stato.counters["tempo_per_chiamata"] = benchmark::Counter(
        double(Stato.iterations()) * NumeroImporti, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoundAmount)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
