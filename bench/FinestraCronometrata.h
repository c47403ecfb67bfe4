#pragma once

// A mask opened in its window (offscreen) with the window's Qt part timed apart: the window made,
// its controls made and shown. What the benchmarks of mask windows share.

#include "masks/LibMaskFormVista.h"
#include "platform/Risponditore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <memory>

// The window with its Qt part timed: made, its controls made, shown.
class TFinestraCronometrata : public TFinestraMaskForm {
public:
    TFinestraCronometrata(TMaskForm& Form, qint64& ParteQt) : TFinestraMaskForm(Form), FParteQt(ParteQt) {}
    void CreaControlli() override {
        QElapsedTimer t;
        t.start();
        TFinestraMaskForm::CreaControlli();
        FParteQt += t.nsecsElapsed();
    }

private:
    qint64& FParteQt;
};

// Runs Apri, which opens a mask, with its window timed: the Qt part is added to ParteQt; Mostrata
// runs once the window is on the screen, then the window closes without saving. Apri's answer.
inline bool ApriFinestraCronometrata(const std::function<bool()>& Apri,
                                     const std::function<void(QDialog& Finestra)>& Mostrata, qint64& ParteQt) {
    CreaVistaMaskForm = [&ParteQt](TMaskForm& Form) {
        QElapsedTimer t;
        t.start();
        auto f = std::make_unique<TFinestraCronometrata>(Form, ParteQt);
        ParteQt += t.nsecsElapsed();
        return f;
    };
    auto risponditore = std::make_unique<TRisponditoreScritto>();
    risponditore->AccodaFinestra([&](QDialog& Finestra) {
        QElapsedTimer t;
        t.start();
        Finestra.show();
        QCoreApplication::processEvents();
        ParteQt += t.nsecsElapsed();
        if (Mostrata)
            Mostrata(Finestra);
        return int(QDialog::Rejected);
    });
    auto precedente = ImpostaRisponditore(std::move(risponditore));
    const bool r = Apri();
    ImpostaRisponditore(std::move(precedente));
    CreaVistaMaskForm = nullptr;
    return r;
}

// Each iteration opens the mask in its window through Apri and closes it; counters per opening:
// the Qt part, the rest, and their ratio.
inline void MisuraAperture(benchmark::State& State, const std::function<bool(qint64& ParteQt)>& Apri) {
    qint64 parteQt = 0, tutto = 0;
    QElapsedTimer totale;
    for (auto _ : State) {
        totale.start();
        if (!Apri(parteQt)) {
            State.SkipWithError("maschera non aperta");
            return;
        }
        tutto += totale.nsecsElapsed();
    }
    const auto Media = benchmark::Counter::kAvgIterations;
    State.counters["s_parte_qt"] = benchmark::Counter(double(parteQt) / 1e9, Media);
    State.counters["s_resto"] = benchmark::Counter(double(tutto - parteQt) / 1e9, Media);
    State.counters["qt_su_resto"] = double(parteQt) / double(std::max<qint64>(1, tutto - parteQt));
}
