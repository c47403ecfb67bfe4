// The take-over of last year's table against the plainest copy Qt allows, on each engine: TrascoFiles
// (map read and checked, every value typed to its column, one transaction) and a prepared
// QSqlQuery select and insert of the same rows in one transaction. ZOV_BENCH_TRASCO_RIGHE sets the
// rows (20,000 by default) of the 300 columns (key1, then decimals and texts in turn).
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "imports/Trasco.h"

#include <QSqlQuery>

namespace {

constexpr int NumeroColonne = 300;

int NumeroRighe() {
    static const int n = qEnvironmentVariableIntValue("ZOV_BENCH_TRASCO_RIGHE") > 0
                             ? qEnvironmentVariableIntValue("ZOV_BENCH_TRASCO_RIGHE")
                             : 20000;
    return n;
}

QString Colonna(int i) {
    return QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
}

QString Colonne() {
    QStringList c{QStringLiteral("key1 varchar(20)")};
    for (int i = 2; i <= NumeroColonne; ++i)
        c << Colonna(i) + (i % 2 ? QStringLiteral(" varchar(10)") : QStringLiteral(" decimal(15,5)"));
    return u'(' + c.join(QStringLiteral(", ")) + u')';
}

QString Popola(TMotoreDB Motore, TAmbienteMotore& a);

TAmbientiMotori<> Ambienti(QStringLiteral("trasco"), Popola);

QString Popola(TMotoreDB Motore, TAmbienteMotore& a) {
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    if (!EseguiSQL(QStringLiteral("create table vecchia ") + Colonne()) ||
        !EseguiSQL(QStringLiteral("create table nuova ") + Colonne()) || !CreaFileTabella(QStringLiteral("tbl_file_gen")))
        return QStringLiteral("tabelle non create");
    QString mappa;
    for (int i = 1; i <= NumeroColonne; ++i)
        mappa += QString::number(i) + QStringLiteral(">\r\n");
    if (!AggiornaFileTabella(QStringLiteral("tbl_file_gen"), QStringLiteral("bench.trc"), mappa,
                             QStringLiteral("20250101000000")))
        return QStringLiteral("mappa non memorizzata");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    QStringList segnaposto(NumeroColonne, QStringLiteral("?"));
    const bool ok = Riempi(QSqlDatabase::database(a.NomeConnessioneDiretta, false),
                           QStringLiteral("insert into vecchia values (") + segnaposto.join(u',') + u')', NumeroRighe(),
                           [](int r) {
                               QVariantList v{QStringLiteral("CF%1").arg(r, 14, 10, QLatin1Char('0'))};
                               for (int i = 2; i <= NumeroColonne; ++i)
                                   v << (i % 2 ? QVariant(QStringLiteral("t%1").arg(i)) : QVariant(r * 0.25 + i));
                               return v;
                           });
    return ok ? QString() : QStringLiteral("righe non scritte");
}

void Svuota(const TAmbienteMotore& a) {
    QSqlQuery(QSqlDatabase::database(a.NomeConnessioneDiretta, false)).exec(QStringLiteral("delete from nuova"));
}

void Trasco(benchmark::State& Stato) {
    TAmbienteMotore* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const bool programma = Stato.range(1) == 0;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QStringList segnaposto(NumeroColonne, QStringLiteral("?"));
    for (auto _ : Stato) {
        Stato.PauseTiming();
        Svuota(*a);
        Stato.ResumeTiming();
        if (programma) {
            if (!TrascoFiles(QStringLiteral("vecchia"), QStringLiteral("nuova"), QStringLiteral("bench.trc"), false, false))
                Stato.SkipWithError("TrascoFiles non riuscita");
            continue;
        }
        Db.transaction();
        // Read whole before the writes: PostgreSQL's driver cannot fetch a result row by row while
        // the same connection runs another statement.
        QSqlQuery leggi(Db), scrivi(Db);
        QSqlQuery(Db).exec(QStringLiteral("delete from nuova"));
        scrivi.prepare(QStringLiteral("insert into nuova values (") + segnaposto.join(u',') + u')');
        leggi.exec(QStringLiteral("select * from vecchia"));
        while (leggi.next()) {
            for (int i = 0; i < NumeroColonne; ++i)
                scrivi.bindValue(i, leggi.value(i));
            if (!scrivi.exec())
                Stato.SkipWithError("insert non riuscita");
        }
        Db.commit();
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe());
    UniDB = nullptr;
}

BENCHMARK(Trasco)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
