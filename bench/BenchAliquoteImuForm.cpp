// The IMU rates editor, on each engine, over a rates table of 8,000 municipalities of 20 rows each
// (160,000: one municipality, 12 rates, 3 deductions, 4 documents) and over a table of the first
// 1,000 of them:
// - LoadInfo against one plain "select *" read into a vector with a plain Qt connection, and
//   against the session's own read of the table (EseguiQuery);
// - a focus change on a municipality (its three lists and its panel filled), on 1,000 and on 8,000
//   municipalities: the index makes it cost the municipality's rows, not the table's;
// - a rate saved, from the table lock to the reload.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "imu/LibAliquoteImuForm.h"
#include "program/Y317Prg.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace {

constexpr int Comuni = 8000;
constexpr int ComuniPochi = 1000;
constexpr int RighePerComune = 20;
const QString TabellaPochi = QStringLiteral("ici_2025_aliquote_mille");

struct TAmbiente : TAmbienteMotore {
    QString Aliquote;
};

// Cadastral-like codes: a letter and three digits; the first 1,000 all begin with "A".
QString Comune(int i) {
    return QChar(u'A' + i / 1000) + QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
}

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("aliquoteimu"), Popola, [](TAmbiente&) {
    FreeResInfoList();
    DoneLocks();
});

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    Ambienti.Chiudi(Motore == mdSQLite ? mdPostgreSQL : mdSQLite);
    UniDB = a.Sessione.get();
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")) ||
        !InstallaTabelleImmobili())
        return QStringLiteral("database di prova non disponibile");
    a.Aliquote = GetNomeTabellaDaIdRes(IdResAliquoteImu, 0, QString::fromLatin1(NomeFileResImmobili));
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    const bool ok =
        Riempi(db,
               QStringLiteral("insert into ") + a.Aliquote +
                   QStringLiteral(" (key1, key2, tiporec, comune, provincia, a_codaliq, a_subaliq, a_aliquota, "
                                  "a_descraliq, d_coddetraz, d_codaliq, d_detrazione, p_tipo, p_ndocum, p_datadoc, "
                                  "p_stato) values (?, 1, ?, 'COMUNE', 'XX', ?, ?, ?, 'Aliquota', ?, ?, ?, ?, ?, ?, ?)"),
               Comuni * RighePerComune, [](int r) {
                   const int i = r % RighePerComune;
                   const QString tipo = i == 0 ? QStringLiteral("C") : i <= 12 ? QStringLiteral("A")
                                                                 : i <= 15 ? QStringLiteral("D")
                                                                           : QStringLiteral("P");
                   const bool a = tipo == QLatin1String("A"), d = tipo == QLatin1String("D"),
                              p = tipo == QLatin1String("P");
                   return QVariantList{Comune(r / RighePerComune), tipo,
                                       a ? QString::number(i) : QString(), a ? QStringLiteral("001") : QString(),
                                       a ? QVariant(0.76) : QVariant(), d ? QString::number(i) : QString(),
                                       d ? QStringLiteral("1") : QString(), d ? QVariant(200) : QVariant(),
                                       p ? QStringLiteral("D") : QString(), p ? QString::number(i) : QString(),
                                       p ? QVariant(QDate(2025, 3, i - 15)) : QVariant(),
                                       p ? QStringLiteral("1") : QString()};
               }) &&
        EseguiSQL(QStringLiteral("create table ") + TabellaPochi + QStringLiteral(" as select * from ") + a.Aliquote +
                  QStringLiteral(" where key1 < \"B\""));
    return ok ? QString() : QStringLiteral("righe di prova non scritte");
}

// LoadInfo (percorso 0) against the rows read with a plain connection into a vector (1).
void CaricaTabella(benchmark::State& State) {
    TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    TAliquoteImu o;
    o.NomeTabellaAliquoteImu = a->Aliquote;
    QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta);
    for (auto _ : State) {
        if (State.range(1) == 0) {
            o.LoadInfo(QString());
            benchmark::DoNotOptimize(o.Lista(laComuni).Righe.size());
        } else if (State.range(1) == 2) {
            // Every value read: a dataset reads its rows as they are walked.
            const TQueryAperta q(EseguiQuery(QStringLiteral("select * from ") + a->Aliquote));
            qint64 valori = 0;
            if (q)
                for (q->First(); !q->Eof(); q->Next())
                    for (int c = 0; c < q->FieldCount(); ++c)
                        valori += q->ValoreCorrente(c).isNull() ? 0 : 1;
            benchmark::DoNotOptimize(valori);
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select * from ") + a->Aliquote);
            std::vector<QVariantList> righe;
            const int colonne = q.record().count();
            while (q.next()) {
                QVariantList r;
                r.reserve(colonne);
                for (int c = 0; c < colonne; ++c)
                    r << q.value(c);
                righe.push_back(std::move(r));
            }
            benchmark::DoNotOptimize(righe.size());
        }
    }
    State.SetLabel(std::string(State.range(0) == mdSQLite ? "SQLite " : "PostgreSQL ") +
                   (State.range(1) == 0 ? "LoadInfo" : State.range(1) == 1 ? "select in un vettore" : "EseguiQuery"));
}

// A municipality focused in turn: its rates, deductions and documents listed and its panel filled.
void CambioComune(benchmark::State& State) {
    TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    TAliquoteImu o;
    o.NomeTabellaAliquoteImu = State.range(1) == Comuni ? a->Aliquote : TabellaPochi;
    o.LoadInfo(QString());
    const int n = int(o.Lista(laComuni).Righe.size());
    if (n != State.range(1)) {
        State.SkipWithError("comuni non caricati");
        return;
    }
    int i = 0;
    for (auto _ : State) {
        o.ImpostaRigaCorrente(laComuni, (i += 7919) % n);
        benchmark::DoNotOptimize(o.Valore(caComuneComune));
    }
    if (o.Lista(laAliquote).Righe.size() != 12 || o.Lista(laDocumenti).Righe.size() != 4)
        State.SkipWithError("liste del comune incomplete");
}

// A rate of a municipality saved: the table locked, the row found and written, the lock given back
// and the window reloaded.
void SalvaAliquota(benchmark::State& State) {
    TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    TAliquoteImu o;
    o.NomeTabellaAliquoteImu = a->Aliquote;
    o.CodiceComuneDiDefault = Comune(4321);
    o.LoadInfo(QString());
    int giro = 0;
    for (auto _ : State) {
        o.ImpostaValore(caAliquotaCodice, QStringLiteral("1"));
        o.ImpostaValore(caAliquotaSubCodice, QStringLiteral("001"));
        o.ImpostaValore(caAliquotaAliquota, ++giro % 2 ? QStringLiteral("0,86") : QStringLiteral("0,76"));
        o.SalvaAliquota();
    }
    if (o.Lista(laComuni).Testo(0) != Comune(4321))
        State.SkipWithError("aliquota non salvata");
}

} // namespace

// Path 2 is the session's own read of the table, the part of LoadInfo below the editor.
BENCHMARK(CaricaTabella)
    ->Apply([](benchmark::internal::Benchmark* b) { SuiMotori(b, {0, 1, 2}); })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CambioComune)
    ->ArgNames({"motore", "comuni"})
    ->ArgsProduct({{mdSQLite, mdPostgreSQL}, {ComuniPochi, Comuni}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SalvaAliquota)->ArgName("motore")->Arg(mdSQLite)->Arg(mdPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
