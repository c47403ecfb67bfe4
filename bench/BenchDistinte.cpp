// Saving an itemized list of 1,000 items (the stored list deleted and written again in one
// transaction) next to 1,000 plain prepared inserts in one transaction, on each engine.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "tests/support/PercorsiBuild.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "masks/LibDistinteForm.h"

#include <QSqlQuery>

namespace {

// Both benchmarks write this many rows per iteration and pass the same number to
// SetItemsProcessed, so their items-per-second figures can be compared directly.
constexpr int NumeroVoci = 1000;
const QString CodFisc = QStringLiteral("RSSMRA80A01H501U");
const QString Key42 = QStringLiteral("20250301101500000");

struct TAmbiente : TAmbienteMotore {
    QString Tabella;
};

// The shipped model stored as at start-up (the definitions need their index), the itemized-list
// table, and a plain connection beside the session.
QString Popola(TMotoreDB Motore, TAmbiente& a);

// Popola is declared above and defined below this object because each needs the other: the
// constructor takes the function, and the function's body calls Ambienti.
TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("distinte"), Popola, [](TAmbiente&) { DoneLocks(); });

// Returns an error text if a step fails. The || chain stops at the first failure, so the table is
// created only once the model and the definitions are loaded.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    FreeResInfoList();
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")) ||
        !UniDB->CreaTabella(IdResDistinte, {}, {}, false, false))
        return QStringLiteral("modello di prova non caricato");
    a.Tabella = GetNomeTabellaDaIdRes(IdResDistinte);
    return Ambienti.ApriConnessioneDiretta(Motore, a);
}

TAmbiente* Prepara(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    // Both benchmarks pass through here, so the global fiscal code matches the key1 that
    // InserimentiDiretti binds. A null result means the run must stop.
    if (a)
        PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    return a;
}

QString Descrizione(int i) {
    return QStringLiteral("Spesa numero %1").arg(i);
}

void SalvaDistinte(benchmark::State& Stato) {
    TAmbiente* a = Prepara(Stato);
    if (!a)
        return;
    TDistinteForm form(102, QStringLiteral("rata"), 142, Key42);
    // Filled once, outside the timed loop. Nuova comes first so that row i exists when the setters
    // address it. The amount is text with a decimal comma: i = 7 gives "7,25", the 7.25 bound by
    // the direct inserts.
    for (int i = 0; i < NumeroVoci; ++i) {
        form.Nuova();
        form.ImpostaDescrizione(i, Descrizione(i));
        form.ImpostaImporto(i, QStringLiteral("%1,25").arg(i));
    }
    // SkipWithError ends the loop without a return, so the reset of UniDB below is still reached.
    for (auto _ : Stato)
        if (!form.SalvaDistinte())
            Stato.SkipWithError("salvataggio non riuscito");
    Stato.SetItemsProcessed(Stato.iterations() * NumeroVoci);
    UniDB = nullptr;
}

void InserimentiDiretti(benchmark::State& Stato) {
    TAmbiente* a = Prepara(Stato);
    if (!a)
        return;
    // Passing false returns the connection without opening it, so it must already have been opened
    // by Popola.
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery q(Db);
    q.prepare(QStringLiteral("insert into ") + a->Tabella +
              QStringLiteral(" (key1, key2, descriz, importo, key42) values (?, ?, ?, ?, ?)"));
    for (auto _ : Stato) {
        Db.transaction();
        for (int i = 0; i < NumeroVoci; ++i) {
            q.bindValue(0, CodFisc);
            q.bindValue(1, QStringLiteral("rata"));
            q.bindValue(2, Descrizione(i));
            q.bindValue(3, i + 0.25);
            q.bindValue(4, Key42);
            q.exec();
        }
        Db.commit();
        // Emptying the table is left out of the timing. It follows the commit, so the next
        // iteration again inserts into an empty table.
        Stato.PauseTiming();
        QSqlQuery(Db).exec(QStringLiteral("delete from ") + a->Tabella);
        Stato.ResumeTiming();
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroVoci);
    UniDB = nullptr;
}

} // namespace

BENCHMARK(SalvaDistinte)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(InserimentiDiretti)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
