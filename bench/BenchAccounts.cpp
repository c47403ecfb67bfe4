// The account login on each engine: a wrong password for a known name against a password for a
// name that does not exist. Both answers must cost the same key derivation, so that the time of
// the answer does not tell which names exist. PostgreSQL runs when ZOV_PG_HOST names a server.
//
// Run with --benchmark_enable_random_interleaving=true so that the two cases alternate.

#include "bench/BenchComune.h"
#include "shell/LibAccounts.h"

namespace {

QString Popola(TMotoreDB, TAmbienteMotore&) {
    TAccountData a;
    a.NomeAccount = QStringLiteral("Mario");
    a.Tipo = taAmministratore;
    a.Password = QStringLiteral("Segreto1");
    a.DisabilitaScadenzaPassword = 1;
    return SalvaAccount(a) ? QString() : QStringLiteral("account di prova non salvato");
}

TAmbientiMotori<> Ambienti(QStringLiteral("accounts"), Popola);

void Login(benchmark::State& Stato, const QString& Nome, const QString& Atteso) {
    if (!Ambienti.Prepara(Stato))
        return;
    for (auto _ : Stato)
        if (VerificaLoginAccount(Nome, QStringLiteral("Sbagliata1")).Messaggio != Atteso)
            Stato.SkipWithError("risposta inattesa");
}

void LoginNomeNoto(benchmark::State& Stato) {
    Login(Stato, QStringLiteral("Mario"), QStringLiteral("Password non valida"));
}

void LoginNomeSconosciuto(benchmark::State& Stato) {
    Login(Stato, QStringLiteral("Nessuno"), QStringLiteral("Nome account non trovato"));
}

} // namespace

BENCHMARK(LoginNomeNoto)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(9);
BENCHMARK(LoginNomeSconosciuto)
    ->Arg(mdSQLite)
    ->Arg(mdPostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(9);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
