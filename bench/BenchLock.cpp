// The lock manager on each engine: its start on a server whose lock store is there (InitLocks,
// then DoneLocks), and a key taken and given back (StartLock + EndLock), as every operation on a
// return does. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "database/lock/LibLockUtils.h"

namespace {

TAmbientiMotori<> Ambienti(
    QStringLiteral("lock"), [](TMotoreDB, TAmbienteMotore&) { return QString(); },
    [](TAmbienteMotore&) { DoneLocks(); });

void AvvioLocks(benchmark::State& Stato) {
    const TMotoreDB Motore = TMotoreDB(Stato.range(0));
    if (!Ambienti.Prepara(Stato))
        return;
    for (auto _ : Stato) {
        if (!InitLocks(Ambienti.NomeDatabase(Motore))) {
            Stato.SkipWithError("InitLocks non riuscito");
            break;
        }
        DoneLocks();
    }
}

void PresaERilascioLock(benchmark::State& Stato) {
    const TMotoreDB Motore = TMotoreDB(Stato.range(0));
    if (!Ambienti.Prepara(Stato))
        return;
    if (!InitLocks(Ambienti.NomeDatabase(Motore)))
        return Stato.SkipWithError("InitLocks non riuscito");
    int i = 0;
    for (auto _ : Stato) {
        const QString Chiave = QStringLiteral("K%1").arg(i++ % 100);
        if (!StartLock(Chiave, ltKey, QStringLiteral("Misura"), true) || !EndLock(Chiave, ltKey)) {
            Stato.SkipWithError("lock non riuscito");
            break;
        }
    }
}

} // namespace

BENCHMARK(AvvioLocks)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(PresaERilascioLock)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
