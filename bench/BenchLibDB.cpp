// The session's cost next to plain prepared Qt queries, on each engine: reading 10,000 rows
// (EseguiQuery + GetValoreCampo against QSqlQuery::value) and writing them (EseguiSQL against a
// prepared insert). PostgreSQL runs when ZOV_PG_HOST names a server. Both write paths run inside
// one transaction; ZOV_BENCH_SENZA_TRANSAZIONE=1 makes the session write each row on its own.

#include "bench/BenchComune.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"

#include <QDir>
#include <QSqlQuery>

namespace {

constexpr int NumeroRighe = 10000;

struct TAmbiente {
    std::unique_ptr<TUniDB> Sessione;
    QString NomeConnessioneDiretta;
    QString Errore;
};

QString NomeDatabase() {
    return QStringLiteral("zovbench_%1").arg(QCoreApplication::applicationPid());
}

QString Riga(int i) {
    return QStringLiteral("(\"CF%1\", %2, \"Cognome %1\", %3, \"1980/01/%4\")")
        .arg(i, 8, 10, QLatin1Char('0'))
        .arg(i % 50)
        .arg(i * 1.25)
        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
}

TAmbiente Ambienti[2];

// The session and a plain connection on the same database, made once per engine.
TAmbiente& Ambiente(TMotoreDB Motore) {
    TAmbiente& a = Ambienti[Motore];
    if (a.Sessione || !a.Errore.isEmpty())
        return a;
    a.Errore = CreaSessioneMotore(Motore, NomeDatabase(), a.Sessione);
    if (!a.Errore.isEmpty())
        return a;
    const QString Colonne = QStringLiteral(
        "(key1 varchar(16), key2 decimal(6,0), cognome varchar(40), importo decimal(15,5), nascita date)");
    EseguiSQL(QStringLiteral("create table lettura ") + Colonne);
    EseguiSQL(QStringLiteral("create table scrittura ") + Colonne);
    UniDB->Connessione()->StartTransaction();
    for (int i = 0; i < NumeroRighe; ++i)
        EseguiSQL(QStringLiteral("insert into lettura (key1, key2, cognome, importo, nascita) values ") +
                  Riga(i));
    UniDB->Connessione()->Commit();

    a.NomeConnessioneDiretta = QStringLiteral("bench-diretta-%1").arg(int(Motore));
    a.Errore = ApriConnessioneDiretta(Motore, ParametriServer(Motore), NomeDatabase(), a.NomeConnessioneDiretta);
    return a;
}

bool Prepara(benchmark::State& Stato, TAmbiente*& a) {
    a = &Ambiente(TMotoreDB(Stato.range(0)));
    if (!AvviaMisura(Stato, a->Errore))
        return false;
    UniDB = a->Sessione.get();
    return true;
}

const QStringList Campi = {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("cognome"),
                           QStringLiteral("importo"), QStringLiteral("nascita")};

void LetturaSessione(benchmark::State& Stato) {
    TAmbiente* a;
    if (!Prepara(Stato, a))
        return;
    for (auto _ : Stato) {
        TUniQuery* q = EseguiQuery(QStringLiteral("select * from lettura"));
        int n = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            for (const QString& c : Campi)
                benchmark::DoNotOptimize(GetValoreCampo(q, c, QVariant(), true, 12));
            ++n;
        }
        ChiudiQuery(q);
        if (n != NumeroRighe)
            Stato.SkipWithError("righe mancanti");
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

void LetturaDiretta(benchmark::State& Stato) {
    TAmbiente* a;
    if (!Prepara(Stato, a))
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select * from lettura"));
    for (auto _ : Stato) {
        q.exec();
        int n = 0;
        while (q.next()) {
            for (int i = 0; i < Campi.size(); ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
        q.finish();
        if (n != NumeroRighe)
            Stato.SkipWithError("righe mancanti");
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

void ScritturaSessione(benchmark::State& Stato) {
    TAmbiente* a;
    if (!Prepara(Stato, a))
        return;
    const bool Transazione = qEnvironmentVariableIsEmpty("ZOV_BENCH_SENZA_TRANSAZIONE");
    for (auto _ : Stato) {
        if (Transazione)
            UniDB->Connessione()->StartTransaction();
        for (int i = 0; i < NumeroRighe; ++i)
            EseguiSQL(
                QStringLiteral("insert into scrittura (key1, key2, cognome, importo, nascita) values ") +
                Riga(i));
        if (Transazione)
            UniDB->Connessione()->Commit();
        Stato.PauseTiming();
        EseguiSQL(QStringLiteral("delete from scrittura"));
        Stato.ResumeTiming();
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

void ScritturaDiretta(benchmark::State& Stato) {
    TAmbiente* a;
    if (!Prepara(Stato, a))
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery q(Db);
    q.prepare(QStringLiteral(
        "insert into scrittura (key1, key2, cognome, importo, nascita) values (?, ?, ?, ?, ?)"));
    for (auto _ : Stato) {
        Db.transaction();
        for (int i = 0; i < NumeroRighe; ++i) {
            // The same values, turned into text as the session's statements carry them.
            q.bindValue(0, QStringLiteral("CF%1").arg(i, 8, 10, QLatin1Char('0')));
            q.bindValue(1, i % 50);
            q.bindValue(2, QStringLiteral("Cognome %1").arg(i, 8, 10, QLatin1Char('0')));
            q.bindValue(3, i * 1.25);
            q.bindValue(4, QStringLiteral("1980-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
            q.exec();
        }
        Db.commit();
        Stato.PauseTiming();
        QSqlQuery(Db).exec(QStringLiteral("delete from scrittura"));
        Stato.ResumeTiming();
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

} // namespace

BENCHMARK(LetturaSessione)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaDiretta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(ScritturaSessione)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(ScritturaDiretta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        // Drop the PostgreSQL database of the run.
        for (TAmbiente& a : Ambienti) {
            ChiudiConnessioneDiretta(a.NomeConnessioneDiretta);
            ChiudiSessione(a.Sessione, NomeDatabase());
        }
    });
}
