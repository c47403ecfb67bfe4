#include "platform/IniFile.h"

#include <benchmark/benchmark.h>

// A table definition of a few hundred fields is read at every start: parsing must stay cheap.
static void BM_LetturaDefinizione(benchmark::State& state) {
    QString testo = QStringLiteral("[globale]\r\nNomeTabella=prova\r\n");
    for (int i = 0; i < state.range(0); ++i)
        testo += QStringLiteral("[campo%1]\r\nTipo=T\r\nLunghezza=16\r\nDescrizione=Campo numero %1\r\n").arg(i);
    for (auto _ : state) {
        TIniFile ini;
        ini.CaricaDaTesto(testo);
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("campo10"), QStringLiteral("Tipo")));
    }
}
BENCHMARK(BM_LetturaDefinizione)->Arg(300);

BENCHMARK_MAIN();
