// The mask window offscreen, on SQLite: opening a generated 60-page layout (600 fields) in its
// window and showing it, with the time spent in the window's Qt part (the window made, its
// controls made and shown) apart from the rest (the mask built from its definition, the row
// read); the layout with one field a line, and with three a line, where the captions after the
// fields get the room the fields take; and leaving a field in the shown window with Tab, its
// checks run and 61 and 92 sent to a callback that does nothing. Counters: the time of each part
// per opening, per field left.

#include "bench/BenchMascheraGenerata.h"
#include "bench/FinestraCronometrata.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace {

constexpr int IdResGenerata = 40;
const QString Chiave = QStringLiteral("RSSMRA80A01H501U");

// The generated layout (CampiPerRiga fields a line) and the frontispiece stored and loaded, the
// taxpayer's rows written.
QString Popola(const QString& NomeDatabase, int CampiPerRiga) {
    const QString errore = PreparaMascheraGenerata(NomeDatabase, IdResGenerata,
                                                   GeneraMaschera(60, 10, QStringLiteral("generata.msk"), false, CampiPerRiga),
                                                   QStringLiteral("generata"), false);
    return errore.isEmpty() ? ScriviDichiarazioneGenerata(IdResGenerata, Chiave) : errore;
}

void Chiudi(TAmbienteMotore&) {
    DoneLocks();
    FreeResInfoList();
}

// One field a line, and three a line each after its caption: the captions that follow a field get
// the room it takes.
TAmbientiMotori<> Ambienti(QStringLiteral("finestra"),
                           [](TMotoreDB Motore, TAmbienteMotore&) { return Popola(Ambienti.NomeDatabase(Motore), 1); },
                           Chiudi);
TAmbientiMotori<> AmbientiTreARiga(QStringLiteral("finestra3"),
                                   [](TMotoreDB Motore, TAmbienteMotore&) {
                                       return Popola(AmbientiTreARiga.NomeDatabase(Motore), 3);
                                   },
                                   Chiudi);

qint32 SezioneVuota(quint32, qint32, qint32, THandleEventParams&) {
    return 0;
}

// Opens the generated mask in the window; Mostrata runs once it is on the screen, then it closes.
bool Apri(const std::function<void(QDialog& Finestra)>& Mostrata, qint64& ParteQt) {
    return ApriFinestraCronometrata(
        [] { return CreateMaskForm(IdResGenerata, {}, QStringLiteral("25.4.15"), SezioneVuota, {}, 0, 0, true, false); },
        Mostrata, ParteQt);
}

// The run's layout: the other one's database, locks and definitions let go first, as the
// program holds one index at a time.
bool Prepara(benchmark::State& State, int CampiPerRiga) {
    (CampiPerRiga == 3 ? Ambienti : AmbientiTreARiga).Chiudi();
    return (CampiPerRiga == 3 ? AmbientiTreARiga : Ambienti).Prepara(State) != nullptr;
}

void FinestraMostrata(benchmark::State& State) {
    if (!Prepara(State, int(State.range(1))))
        return;
    MisuraAperture(State, [](qint64& ParteQt) { return Apri({}, ParteQt); });
}

void Premi(Qt::Key Tasto, Qt::KeyboardModifiers Modificatori) {
    QWidget* w = QApplication::focusWidget();
    QKeyEvent giu(QEvent::KeyPress, Tasto, Modificatori);
    QKeyEvent su(QEvent::KeyRelease, Tasto, Modificatori);
    QApplication::sendEvent(w, &giu);
    QApplication::sendEvent(w, &su);
}

// Tab from field 2 (an amount) to 3, Shift+Tab back: two fields left per round.
void UscitaDaUnCampo(benchmark::State& State) {
    if (!Prepara(State, 1))
        return;
    qint64 parteQt = 0;
    const bool aperta = Apri(
        [&](QDialog& Finestra) {
            Finestra.activateWindow();
            QCoreApplication::processEvents();
            SetFocusMaskObj(2);
            Premi(Qt::Key_Tab, {});
            if (!QApplication::focusWidget() || GetMaskObj(3) != MaskFormCorrente->CurrMaskObj) {
                State.SkipWithError("il Tab non passa al campo successivo");
                return;
            }
            Premi(Qt::Key_Backtab, Qt::ShiftModifier);
            for (auto _ : State) {
                Premi(Qt::Key_Tab, {});
                Premi(Qt::Key_Backtab, Qt::ShiftModifier);
            }
            if (GetMaskObj(2) != MaskFormCorrente->CurrMaskObj)
                State.SkipWithError("il focus non e' tornato al campo di partenza");
        },
        parteQt);
    if (!aperta)
        State.SkipWithError("maschera non aperta");
    State.counters["s_per_campo_lasciato"] =
        benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// The window's speed does not depend on the engine: SQLite only.
BENCHMARK(FinestraMostrata)->ArgNames({"motore", "campi_per_riga"})->Args({mdSQLite, 1})->Args({mdSQLite, 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UscitaDaUnCampo)->ArgName("motore")->Arg(mdSQLite)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
        AmbientiTreARiga.Chiudi();
    });
}
