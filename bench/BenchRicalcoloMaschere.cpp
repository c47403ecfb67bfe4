// The recalculation of a section of repeated rows without a window, next to the same reads and
// updates made with plain prepared Qt queries, on each engine: 1,000 elements of a 40-column
// section whose callback writes 10 fields of each, and the same run with a callback that also
// updates its own row through SQL while it recomputes (as a section's ripresa does). The mask runs
// as the program runs it, with the lock manager in place. Counters: the time per element and the
// statements the session sends per element. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchMascheraGenerata.h"
#include "bench/BenchModello.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibStatoQuadri.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int Elementi = 1000;
constexpr int IdResSezione = 12;
const QString Chiave = QStringLiteral("RSSMRA80A01H501U");
// The fields the callback writes: amounts of types 2, 3, 4 and 24.
const QList<int> CampiScritti = {2, 3, 4, 10, 12, 13, 14, 20, 22, 23};

struct TAmbiente : TAmbienteMotore {
    QString Tabella;
};

// The generated section and the frontispiece stored and loaded, the taxpayer's elements written.
bool PreparaModello(TAmbiente& A, const QString& NomeDb) {
    const TMascheraGenerata m = GeneraMaschera(4, 10, QStringLiteral("ricalcolo.msk"), true);
    if (!PreparaMascheraGenerata(NomeDb, IdResSezione, m, QStringLiteral("ricalcolo"), true).isEmpty())
        return false;
    A.Tabella = GetNomeTabellaDaIdRes(IdResSezione);
    UniDB->Connessione()->StartTransaction();
    bool ok = InsertValoreCampo(GetNomeTabellaDaIdRes(3), {QStringLiteral("key1")}, {Chiave});
    for (int i = 1; ok && i <= Elementi; ++i)
        ok = InsertValoreCampo(A.Tabella, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("c0001")},
                               {Chiave, i, QStringLiteral("Elemento %1").arg(i)});
    UniDB->Connessione()->Commit();
    return ok;
}

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("ricalcolo"), Popola);

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    if (!PreparaModello(a, Ambienti.NomeDatabase(Motore)))
        return QStringLiteral("database di prova non disponibile");
    return Ambienti.ApriConnessioneDiretta(Motore, a);
}

// Every run writes new values, as a recomputation after a change does: a row written with the
// values it holds costs no update.
int Giro = 0;

double Valore(int Elemento, int IdMask) {
    return Elemento * 1.25 + IdMask + Giro;
}

// The callback also writes a column of its own row through SQL; a write that fails makes the
// run's figure worthless.
bool ScriveLaPropriaRiga = false;
bool ScritturaFallita = false;
QString TabellaSezione;

qint32 Sezione(quint32 Msg, qint32, qint32, THandleEventParams&) {
    if (Msg == MSG_CALCOLO) {
        const int elemento = GetMaskInteger(15);
        for (int id : CampiScritti)
            SetMaskFloat(id, Valore(elemento, id));
        if (ScriveLaPropriaRiga &&
            !EseguiSQL(QStringLiteral("update ") + TabellaSezione + QStringLiteral(" set c0040 = ") +
                       QString::number(Valore(elemento, 40)) + QStringLiteral(" where key1 = \"") + Chiave +
                       QStringLiteral("\" and key2 = ") + QString::number(elemento)))
            ScritturaFallita = true;
    }
    return 0;
}

bool Ricalcola() {
    ++Giro;
    ScritturaFallita = false;
    return CreateMaskForm(IdResSezione, {}, {}, Sezione, {}, 0, 0, true, true) && !ScritturaFallita;
}

void RicalcoloMaschera(benchmark::State& State) {
    PrgConf.CurrDich.CodFiscEsteso = Chiave;
    // The statements of one run, counted outside the measurement.
    bool contato = false;
    const qint64 istruzioni = IstruzioniInviate([&] { contato = Ricalcola(); });
    if (!contato) {
        State.SkipWithError("ricalcolo non riuscito");
        return;
    }
    for (auto _ : State)
        if (!Ricalcola()) {
            State.SkipWithError("ricalcolo non riuscito");
            break;
        }
    State.counters["s_per_elemento"] =
        benchmark::Counter(Elementi, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["istruzioni_per_elemento"] = double(istruzioni) / Elementi;
}

// The same work with plain prepared queries: read each element, write its 10 fields and status.
void QueryPreparate(benchmark::State& State, const TAmbiente& a) {
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta);
    QSqlQuery leggi(Db);
    QSqlQuery scrivi(Db);
    QStringList assegnazioni;
    for (int id : CampiScritti)
        assegnazioni << QStringLiteral("c%1 = ?").arg(id, 4, 10, QLatin1Char('0'));
    if (!leggi.prepare(QStringLiteral("select * from ") + a.Tabella + QStringLiteral(" where key1 = ? and key2 = ?")) ||
        !scrivi.prepare(QStringLiteral("update ") + a.Tabella + QStringLiteral(" set ") + assegnazioni.join(u',') +
                        QStringLiteral(", newstatus = ?, ultmoddate = ?, username = ? where key1 = ? and key2 = ?"))) {
        State.SkipWithError("istruzioni non preparate");
        return;
    }
    for (auto _ : State) {
        ++Giro;
        for (int i = 1; i <= Elementi; ++i) {
            leggi.addBindValue(Chiave);
            leggi.addBindValue(i);
            leggi.exec();
            double somma = 0;
            while (leggi.next())
                for (int c = 0; c < leggi.record().count(); ++c)
                    somma += leggi.value(c).toDouble();
            benchmark::DoNotOptimize(somma);
            for (int id : CampiScritti)
                scrivi.addBindValue(Valore(i, id));
            scrivi.addBindValue(QString());
            scrivi.addBindValue(QStringLiteral("202503011015"));
            scrivi.addBindValue(QStringLiteral("rossi"));
            scrivi.addBindValue(Chiave);
            scrivi.addBindValue(i);
            scrivi.exec();
        }
    }
    State.counters["s_per_elemento"] =
        benchmark::Counter(Elementi, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Argument 1: 0 the mask's recalculation, 1 the plain prepared queries, 2 the mask's
// recalculation whose callback writes its own row through SQL.
void Ricalcolo(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    TabellaSezione = a->Tabella;
    ScriveLaPropriaRiga = State.range(1) == 2;
    if (State.range(1) == 1)
        QueryPreparate(State, *a);
    else
        RicalcoloMaschera(State);
}

} // namespace

BENCHMARK(Ricalcolo)
    ->Apply([](benchmark::internal::Benchmark* b) { SuiMotori(b, {0, 2, 1}); })
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
