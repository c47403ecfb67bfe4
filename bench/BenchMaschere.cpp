// The mask engine without a window: building a generated 60-page layout (600 fields) from its
// definition, in recalculation and in window mode (which also looks for the field help),
// writing then reading 100,000 amounts of input types 2 and 4, reading an amount of the
// 600-field mask through the field routines, at its start, middle and end, and writing one
// through them with and without a change of value. The counters give the time per layout line,
// per field and per value written or read.

#include "bench/BenchComune.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "tests/support/GeneraMaschera.h"

namespace {

const QString NomeMsk = QStringLiteral("generata.msk");

struct TAmbiente {
    std::unique_ptr<TUniDB> Sessione;
    std::unique_ptr<TResInfo> Res;
    TMascheraGenerata Maschera;
    QString Errore;
};

QString NomeDatabase() {
    return QStringLiteral("zovbench_maschere_%1").arg(QCoreApplication::applicationPid());
}

// An SQLite database holding the generated definition and layout, made once.
TAmbiente& Ambiente() {
    static TAmbiente a;
    if (a.Res || !a.Errore.isEmpty())
        return a;
    UniDB = CreaConnessioneSQLServer(ParametriServer(mdSQLite));
    a.Sessione.reset(UniDB);
    a.Maschera = GeneraMaschera(60, 10, NomeMsk);
    if (!UniDB || !CreaDatabase(NomeDatabase()) || !ConnettiDatabase(NomeDatabase()) ||
        !CreaFileTabella(QLatin1String(TabellaFileRes)) || !CreaFileTabella(QLatin1String(TabellaFileMsk)) ||
        !CreaFileTabella(QLatin1String(TabellaFileGen)) ||
        !AggiornaFileTabella(QLatin1String(TabellaFileMsk), NomeMsk, a.Maschera.Msk, QStringLiteral("20250101000000")) ||
        !AggiornaFileTabella(QLatin1String(TabellaFileRes), QStringLiteral("generata.res"), a.Maschera.Res,
                             QStringLiteral("20250101000000"))) {
        a.Errore = QStringLiteral("database di prova non disponibile");
        return a;
    }
    try {
        a.Res = CreaResInfo(QStringLiteral("generata.res"), 40, QString());
    } catch (...) {
        a.Errore = QStringLiteral("definizione generata non valida");
    }
    return a;
}

// The database with the generated mask; nullptr, and the run skipped, when it could not be made.
TAmbiente* AmbientePronto(benchmark::State& State) {
    TAmbiente& a = Ambiente();
    if (a.Errore.isEmpty())
        return &a;
    State.SkipWithError(a.Errore.toStdString().c_str());
    return nullptr;
}

void Costruzione(benchmark::State& State) {
    const TAmbiente* a = AmbientePronto(State);
    if (!a)
        return;
    const bool ricalcolo = State.range(0) == 1;
    for (auto _ : State) {
        TMaskForm f;
        f.FRicalcolo = ricalcolo;
        BuildMaskForm(&f, *a->Res, NomeMsk, a->Maschera.Msk);
        benchmark::DoNotOptimize(f.MaskObjList().size());
    }
    const auto PerUnita = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    State.counters["s_per_riga"] = benchmark::Counter(a->Maschera.Righe, PerUnita);
    State.counters["s_per_campo"] = benchmark::Counter(a->Maschera.Campi, PerUnita);
}

std::unique_ptr<TMaskObj> CampoImporto(int TipoInput) {
    TResInfoData d;
    d.TipoInput = TipoInput;
    d.IdMask = 1;
    d.LenCampo = 15;
    auto c = std::make_unique<TMaskObj>(d);
    c->CreateControl(nullptr, nullptr);
    return c;
}

void ImportiScrittiELetti(benchmark::State& State) {
    constexpr int Importi = 100000;
    auto centesimi = CampoImporto(2);
    auto unita = CampoImporto(4);
    for (auto _ : State) {
        double somma = 0;
        for (int i = 0; i < Importi; ++i) {
            const double v = i * 12.345 + 0.005;
            centesimi->SetAsFloat(v);
            unita->SetAsFloat(v);
            somma += centesimi->AsFloat() + unita->AsFloat();
        }
        benchmark::DoNotOptimize(somma);
    }
    State.counters["s_per_valore_scritto"] =
        benchmark::Counter(2 * Importi, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Builds the generated mask in F for a recalculation, as the field routines find it; false, and
// the run skipped, when the database could not be made.
bool CostruisciMaschera(benchmark::State& State, TMaskForm& F) {
    const TAmbiente* a = AmbientePronto(State);
    if (!a)
        return false;
    F.FRicalcolo = true;
    BuildMaskForm(&F, *a->Res, NomeMsk, a->Maschera.Msk);
    return true;
}

// Field n of the generated mask has IdMask n; 2, 302 and 592 are amounts of type 2.
void LetturaCampo(benchmark::State& State) {
    TMaskForm f;
    if (!CostruisciMaschera(State, f))
        return;
    const int idMask = int(State.range(0));
    SetMaskFloat(idMask, 1234.56);
    // The field read last is looked for first: another one is read in between.
    const int altro = idMask == 2 ? 302 : 2;
    double somma = 0;
    for (auto _ : State) {
        somma += GetMaskFloat(idMask);
        somma += GetMaskFloat(altro);
    }
    benchmark::DoNotOptimize(somma);
    State.counters["s_per_lettura"] =
        benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Writing amount 302 of the 600-field mask, to show what the check that marks the mask modified
// only when a value changes costs. Argument: 0 the field object written directly, without the
// check; 1 SetMaskFloat writing a new value each time on a mask already modified; 2 SetMaskFloat
// writing the value the field holds on an unmodified mask (the field's text is compared on every
// write).
void ScritturaCampo(benchmark::State& State) {
    TMaskForm f;
    if (!CostruisciMaschera(State, f))
        return;
    const int idMask = 302;
    const qint64 modo = State.range(0);
    SetMaskFloat(idMask, 1234.56);
    f.SetQuadroModificato(modo == 1);
    const double valori[2] = {1234.56, modo == 2 ? 1234.56 : 6543.21};
    qint64 n = 0;
    for (auto _ : State) {
        const double v = valori[n++ & 1];
        if (modo == 0)
            GetMaskObj(idMask)->SetAsFloat(v);
        else
            SetMaskFloat(idMask, v);
    }
    if (f.QuadroModificato() != (modo == 1))
        State.SkipWithError("segno di modifica inatteso");
}

} // namespace

BENCHMARK(Costruzione)->ArgName("ricalcolo")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportiScrittiELetti)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaCampo)->ArgName("idmask")->Arg(2)->Arg(302)->Arg(592);
BENCHMARK(ScritturaCampo)->ArgName("modo")->Arg(0)->Arg(1)->Arg(2);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        TAmbiente& a = Ambiente();
        a.Res.reset();
        UniDB = nullptr;
        ChiudiSessione(a.Sessione, NomeDatabase());
    });
}
