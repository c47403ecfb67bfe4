// Start-up time of the whole model without windows: InitApplication (settings, connection,
// database, system tables, definitions, starting tables) and DoneApplication, with the product's
// own hook. Cold: a new installation and a new embedded database each time; warm: the same
// installation started again. Run with QT_QPA_PLATFORM=offscreen.

#include "shell/LibRunner.h"
#include "tests/support/PercorsiBuild.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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

} // namespace

BENCHMARK(AvvioAFreddo)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(AvvioACaldo)->Unit(benchmark::kMillisecond)->Iterations(10);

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
