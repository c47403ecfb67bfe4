// Saving an itemized list of 1,000 items (the stored list deleted and written again in one
// transaction) next to 1,000 plain prepared inserts in one transaction, on each engine.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "masks/LibDistinteForm.h"

#include <QSqlQuery>

namespace {

constexpr int NumeroVoci = 1000;
const QString CodFisc = QStringLiteral("RSSMRA80A01H501U");
const QString Key42 = QStringLiteral("20250301101500000");

struct TAmbiente {
    std::unique_ptr<TUniDB> Sessione;
    QString NomeConnessioneDiretta;
    QString Tabella;
    QString Errore;
};

QString NomeDatabase() {
    return QStringLiteral("zovbench_distinte_%1").arg(QCoreApplication::applicationPid());
}

TAmbiente Ambienti[2];

// The session on a database with the shipped model and the itemized-list table, and a plain
// connection beside it.
TAmbiente& Ambiente(TMotoreDB Motore) {
    TAmbiente& a = Ambienti[Motore];
    if (a.Sessione || !a.Errore.isEmpty())
        return a;
    a.Errore = CreaSessioneMotore(Motore, NomeDatabase(), a.Sessione);
    if (!a.Errore.isEmpty())
        return a;
    // The shipped model stored as at start-up: the definitions need their index.
    PrgConf.Dirs.ImportaDati = Cartella().filePath(QStringLiteral("importa/"));
    QDir().mkpath(PrgConf.Dirs.ImportaDati);
    FreeResInfoList();
    if (!InitLocks(NomeDatabase()) ||
        !CopiaFileModello(QStringLiteral(ZOV_SOURCE_DIR "/model/"), PrgConf.Dirs.ImportaDati) ||
        !CreaTabelleDiSistema() || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")) ||
        !UniDB->CreaTabella(IdResDistinte, {}, {}, false, false)) {
        a.Errore = QStringLiteral("modello di prova non caricato");
        return a;
    }
    a.Tabella = GetNomeTabellaDaIdRes(IdResDistinte);
    a.NomeConnessioneDiretta = QStringLiteral("bench-distinte-%1").arg(int(Motore));
    a.Errore = ApriConnessioneDiretta(Motore, ParametriServer(Motore), NomeDatabase(), a.NomeConnessioneDiretta);
    return a;
}

bool Prepara(benchmark::State& Stato, TAmbiente*& a) {
    a = &Ambiente(TMotoreDB(Stato.range(0)));
    if (!AvviaMisura(Stato, a->Errore))
        return false;
    UniDB = a->Sessione.get();
    PrgConf.CurrDich.CodFiscReale = CodFisc;
    return true;
}

QString Descrizione(int i) {
    return QStringLiteral("Spesa numero %1").arg(i);
}

void SalvaDistinte(benchmark::State& Stato) {
    TAmbiente* a;
    if (!Prepara(Stato, a))
        return;
    TDistinteForm form(102, QStringLiteral("rata"), 142, Key42);
    for (int i = 0; i < NumeroVoci; ++i) {
        form.Nuova();
        form.ImpostaDescrizione(i, Descrizione(i));
        form.ImpostaImporto(i, QStringLiteral("%1,25").arg(i));
    }
    for (auto _ : Stato)
        if (!form.SalvaDistinte())
            Stato.SkipWithError("salvataggio non riuscito");
    Stato.SetItemsProcessed(Stato.iterations() * NumeroVoci);
    UniDB = nullptr;
}

void InserimentiDiretti(benchmark::State& Stato) {
    TAmbiente* a;
    if (!Prepara(Stato, a))
        return;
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
        for (TAmbiente& a : Ambienti) {
            ChiudiConnessioneDiretta(a.NomeConnessioneDiretta);
            UniDB = a.Sessione.get();
            DoneLocks();
            UniDB = nullptr;
            ChiudiSessione(a.Sessione, NomeDatabase());
        }
    });
}
