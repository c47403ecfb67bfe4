// The program module's own work on each engine, with the routines of the later subsystems left
// as their stand-ins:
// - events 94 and 97 over a trace table of 100,000 rows without the return's mark, against the
//   same lookup as one plain prepared QSqlQuery;
// - the general recalculation of a return: time and statements sent per call;
// - event 10 packing the LM elements of 10,000 taxpayers with 5 rows each (elements 2, 4, 6, 8,
//   10), against the same renumbering as prepared updates in one transaction.
// PostgreSQL runs when ZOV_PG_HOST names a server. One engine per run of the program
// (--benchmark_filter=/motore:0 or /motore:1): an engine let go for the other is not set up again.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "tests/support/PercorsiBuild.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "program/Y317Prg.h"
#include "shell/LibOperazioni.h"

#include <QSqlQuery>

namespace {

constexpr int RigheTraccia = 100000;
constexpr int Dichiaranti = 10000;
constexpr int ElementiLM = 5;
const QString Chiave = QStringLiteral("RSSMRA80A01H501U_2");
const QString TracciaLM = QStringLiteral("ZOV-2025-LM-elementi");

struct TAmbiente : TAmbienteMotore {
    QString Traccia, LM;
};

const char* const IndiceBench = "[3]\r\nFileRes=zov-2025-fr.res\r\n[9]\r\nFileRes=lm-bench.res\r\n";
const char* const DefinizioneLM = "[globale]\r\nFileDBF=lm_bench\r\nTitolo=LM\r\n"
                                  "[key1]\r\nPosizione=1\r\nTipoCampo=A\r\nLenCampo=20\r\n"
                                  "[key2]\r\nPosizione=2\r\nTipoCampo=S\r\n"
                                  "[descriz]\r\nPosizione=3\r\nTipoCampo=A\r\nLenCampo=20\r\n"
                                  "[newstatus]\r\nPosizione=4\r\nTipoCampo=A\r\nLenCampo=2\r\n"
                                  "[ultmoddate]\r\nPosizione=5\r\nTipoCampo=A\r\nLenCampo=12\r\n"
                                  "[username]\r\nPosizione=6\r\nTipoCampo=A\r\nLenCampo=30\r\n";

QString CodiceLM(int i) {
    return QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

// The LM rows with their scattered elements, written again before each pack.
bool RiempiLM(QSqlDatabase Db, const QString& Tabella) {
    QSqlQuery q(Db);
    if (!q.exec(QStringLiteral("delete from ") + Tabella) ||
        !q.prepare(QStringLiteral("insert into ") + Tabella + QStringLiteral(" (key1, key2, descriz) values (?, ?, 'x')")))
        return false;
    Db.transaction();
    for (int i = 0; i < Dichiaranti; ++i)
        for (int e = 1; e <= ElementiLM; ++e) {
            q.bindValue(0, CodiceLM(i));
            q.bindValue(1, 2 * e);
            if (!q.exec())
                return false;
        }
    return Db.commit();
}

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("programma"), Popola);

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.SelDich.IdRes = 3;
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) ||
        !AggiornaFileTabella(QLatin1String(TabellaFileInf), QStringLiteral("bench-prg.inf"),
                             QLatin1String(IndiceBench), QStringLiteral("20250101000000")) ||
        !AggiornaFileTabella(QLatin1String(TabellaFileRes), QStringLiteral("lm-bench.res"),
                             QLatin1String(DefinizioneLM), QStringLiteral("20250101000000")) ||
        !CreaResInfoList(QStringLiteral("bench-prg.inf")) || !UniDB->CreaTabella(3, {}, {}, false, true) ||
        !UniDB->CreaTabella(9, {}, {}, false, true) || !UniDB->CreaTabella(495, {}, {}, false, true))
        return QStringLiteral("database di prova non disponibile");
    a.Traccia = GetNomeTabellaDaIdRes(495);
    a.LM = GetNomeTabellaDaIdRes(9);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery q(Db);
    if (!q.prepare(QStringLiteral("insert into ") + a.Traccia + QStringLiteral(" (key1, descriz) values (?, '01/03/2025')")))
        return QStringLiteral("traccia non scritta");
    Db.transaction();
    for (int i = 0; i < RigheTraccia; ++i) {
        q.bindValue(0, QStringLiteral("CF%1-IMMOBILI-2025.RIC").arg(i, 14, 10, QLatin1Char('0')));
        if (!q.exec())
            return QStringLiteral("traccia non scritta");
    }
    Db.commit();
    return {};
}

qint32 Evento(quint32 Msg, qint32 wParam) {
    THandleEventParams p{};
    return OnProgramEvent(Msg, wParam, 0, p);
}

// Argument 1: 0 event 94, 1 event 97, 2 the lookup as a plain prepared query.
void EventiImmobili(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    PrgConf.CurrDich.CodFiscEsteso = Chiave;
    if (State.range(1) == 2) {
        QSqlQuery q(QSqlDatabase::database(a->NomeConnessioneDiretta));
        if (!q.prepare(QStringLiteral("select * from ") + a->Traccia + QStringLiteral(" where key1 = ?"))) {
            State.SkipWithError("istruzione non preparata");
            return;
        }
        for (auto _ : State) {
            q.bindValue(0, QString(Chiave + QStringLiteral("-IMMOBILI-2025.RIC")));
            q.exec();
            benchmark::DoNotOptimize(q.next());
        }
        return;
    }
    const quint32 msg = State.range(1) == 0 ? MSG_OPEN_MASKFORM : MSG_AFTER_CONVALIDA_DICHIARANTE;
    for (auto _ : State)
        benchmark::DoNotOptimize(Evento(msg, 0));
}

void RicalcoloGeneraleVuoto(benchmark::State& State) {
    if (!Ambienti.Prepara(State))
        return;
    PrgConf.CurrDich.CodFiscEsteso = Chiave;
    const qint64 istruzioni = IstruzioniInviate([] { RicalcoloGenerale(); });
    for (auto _ : State)
        benchmark::DoNotOptimize(RicalcoloGenerale());
    State.counters["istruzioni_per_dichiarazione"] = double(istruzioni);
}

// Argument 1: 0 event 10, 1 the renumbering as prepared updates in one transaction.
void RicompattazioneLM(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta);
    QSqlQuery aggiorna(Db);
    if (!aggiorna.prepare(QStringLiteral("update ") + a->LM + QStringLiteral(" set key2 = ? where key1 = ? and key2 = ?"))) {
        State.SkipWithError("istruzione non preparata");
        return;
    }
    for (auto _ : State) {
        State.PauseTiming();
        const bool pronto = RiempiLM(Db, a->LM) && CancellaTraceLog(TracciaLM);
        State.ResumeTiming();
        if (!pronto) {
            State.SkipWithError("righe LM non scritte");
            return;
        }
        if (State.range(1) == 0) {
            Evento(MSG_INIT_PRG, 0);
            continue;
        }
        Db.transaction();
        for (int i = 0; i < Dichiaranti; ++i)
            for (int e = 1; e <= ElementiLM; ++e) {
                aggiorna.bindValue(0, e);
                aggiorna.bindValue(1, CodiceLM(i));
                aggiorna.bindValue(2, 2 * e);
                aggiorna.exec();
            }
        Db.commit();
    }
    if (State.range(1) == 0 && !EsisteTraceLog(TracciaLM))
        State.SkipWithError("elementi LM non ricompattati");
}

} // namespace

BENCHMARK(EventiImmobili)
    ->ArgNames({"motore", "modo"})
    ->ArgsProduct({{mdSQLite, mdPostgreSQL}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RicalcoloGeneraleVuoto)->ArgNames({"motore"})->Args({mdSQLite})->Args({mdPostgreSQL})->Unit(benchmark::kMicrosecond);
BENCHMARK(RicompattazioneLM)
    ->ArgNames({"motore", "query_preparate"})
    ->ArgsProduct({{mdSQLite, mdPostgreSQL}, {0, 1}})
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
