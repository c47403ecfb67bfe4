// Start-up time of the whole model without windows: InitApplication (settings, connection,
// database, system tables, definitions, starting tables) and DoneApplication, with the product's
// own hook. Cold: a new installation and a new embedded database each time; warm: the same
// installation started again; warm on 1,000 returns: the same on a database that holds an
// office's year, for what the start reads of the whole database. Run with
// QT_QPA_PLATFORM=offscreen.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"
#include "shell/LibRunner.h"
#include "tests/support/PercorsiBuild.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A data folder with the model's files waiting in its import folder, as an installation leaves it.
std::unique_ptr<QTemporaryDir> NuovaInstallazione() {
    auto d = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(d->path()));
    const QString importa = d->path() + QStringLiteral("/Quorvane/Vareduz/ImportaDati/");
    QDir().mkpath(importa);
    for (const QFileInfo& f : QDir(PercorsoSorgenti("/model")).entryInfoList(QDir::Files))
        if (f.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0)
            QFile::copy(f.absoluteFilePath(), importa + f.fileName());
    return d;
}

bool Avvio() {
    HandleEventProdotto = OnProgramEvent;
    HandleEventApp = HookHandleEvent;
    const bool ok = InitApplication();
    DoneApplication();
    return ok;
}

// A value of the column's kind, as a return's fields hold them.
QVariant ValoreDiProva(const TUniDB::TCampoDef& Campo, int Dichiarante) {
    switch (Campo.Tipo) {
    case TUniDB::tcText:
        return QStringLiteral("V%1").arg(Dichiarante).left(std::max(1, Campo.Size));
    case TUniDB::tcMemo:
        return QStringLiteral("Nota del dichiarante %1").arg(Dichiarante);
    case TUniDB::tcDate:
        return QDate(2025, 1 + Dichiarante % 12, 1 + Dichiarante % 28);
    default: // one digit fits every numeric column, the narrowest checked ones too
        return 1 + Dichiarante % 9;
    }
}

// 1,000 returns in the model's own tables: a row of the frontispiece for each and a row in one
// section table out of three, every column filled.
bool PopolaDichiarazioni() {
    constexpr int Dichiaranti = 1000;
    if (!InitApplication())
        return false;
    bool Ok = true;
    for (int IdRes = 1; Ok && ResInfoList && IdRes < int(ResInfoList->size()); ++IdRes) {
        const QString Tabella = GetNomeTabellaDaIdRes(IdRes);
        if (IsIdResDiSistema(IdRes) || Tabella.isEmpty() || !UniDB->EsisteTabella(Tabella, false))
            continue;
        QStringList Nomi;
        QList<TUniDB::TCampoDef> Campi;
        for (const TUniDB::TCampoDef& c : UniDB->GetListaCampiTabella(Tabella))
            if (c.Nome.compare(QLatin1String("key1"), Qt::CaseInsensitive) != 0) {
                Nomi << c.Nome;
                Campi << c;
            }
        Ok = UniDB->InTransazione([&] {
            for (int d = 0; d < Dichiaranti; ++d) {
                if (IdRes != 3 && (IdRes + d) % 3 != 0)
                    continue;
                QVariantList Valori{QStringLiteral("CF%1").arg(d, 14, 10, QLatin1Char('0'))};
                for (const TUniDB::TCampoDef& c : Campi)
                    Valori << (c.Nome.compare(QLatin1String("key2"), Qt::CaseInsensitive) == 0
                                   ? QVariant(1)
                                   : ValoreDiProva(c, d));
                if (!InsertValoreCampo(Tabella, QStringList{QStringLiteral("key1")} + Nomi, Valori))
                    return false;
            }
            return true;
        });
    }
    DoneApplication();
    return Ok;
}

void AvvioAFreddo(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto installazione = NuovaInstallazione();
        State.ResumeTiming();
        const bool ok = Avvio();
        State.PauseTiming(); // the installation's removal is not part of the start
        if (!ok)
            State.SkipWithError("avvio non riuscito");
        installazione->remove();
        State.ResumeTiming();
    }
}

void AvvioACaldo(benchmark::State& State) {
    const auto installazione = NuovaInstallazione();
    if (!Avvio())
        State.SkipWithError("primo avvio non riuscito");
    for (auto _ : State)
        if (!Avvio())
            State.SkipWithError("avvio non riuscito");
}

void AvvioACaldoMilleDichiarazioni(benchmark::State& State) {
    const auto installazione = NuovaInstallazione();
    if (!Avvio() || !PopolaDichiarazioni() || !Avvio())
        State.SkipWithError("database di 1.000 dichiarazioni non preparato");
    for (auto _ : State)
        if (!Avvio())
            State.SkipWithError("avvio non riuscito");
}

} // namespace

BENCHMARK(AvvioAFreddo)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(AvvioACaldo)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(AvvioACaldoMilleDichiarazioni)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    ImpostaRisponditore(CreaRisponditoreBatch([](const QString&) {}));
    qputenv("ZOV_HOST_AGGIORNAMENTI", QByteArray(""));
    OpzioniRunner().Argomenti = QStringList{QStringLiteral("/NOSPLASH")};
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
