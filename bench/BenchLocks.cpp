// The lock manager as the work of a section meets it, on both engines: a table lock taken and
// given back (what every save of a section takes around its write), a taxpayer's key taken and
// given back, a section saved in its window (offscreen): a value typed, then "Salva", with its
// lock and its write, and an itemized list of the section saved; those two with the taxpayer
// selected, as in the program; and the check those saves make that this workstation holds the
// return, alone, to set against them in the same run. Each save also reports, from a few saves
// made outside the measurement, the statements the session sends for one ("istruzioni") and how
// many times one stores the lock list ("scrittureLock"), which every workstation waits on, and how
// many times one reads it from the lock store ("lettureLock").

#include "bench/BenchMascheraGenerata.h"
#include "bench/FinestraCronometrata.h"
#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"

#include <functional>
#include <utility>

namespace {

constexpr int IdResGenerata = 40;
const QString Chiave = QStringLiteral("RSSMRA80A01H501U");

QString Popola(TMotoreDB Motore, TAmbienteMotore&);

TAmbientiMotori<> Ambienti(QStringLiteral("locks"), Popola, [](TAmbienteMotore&) {
    DoneLocks();
    FreeResInfoList();
});

// A section of two pages stored and loaded, with the taxpayer's frontispiece and section rows.
QString Popola(TMotoreDB Motore, TAmbienteMotore&) {
    ImpostaUtente();
    const QString errore =
        PreparaMascheraGenerata(Ambienti.NomeDatabase(Motore), IdResGenerata,
                                GeneraMaschera(2, 10, QStringLiteral("generata.msk")), QStringLiteral("generata"), false);
    if (!errore.isEmpty())
        return errore;
    if (!UniDB->CreaTabella(IdResDistinte, {}, {}, false, false))
        return QStringLiteral("tabella delle distinte non creata");
    return ScriviDichiarazioneGenerata(IdResGenerata, Chiave);
}

// The run's engine, the other one let go first: one engine at a time owns the lock manager.
TAmbienteMotore* Prepara(benchmark::State& State) {
    Ambienti.Chiudi(TMotoreDB(State.range(0)) == mdSQLite ? mdPostgreSQL : mdSQLite);
    return Ambienti.Prepara(State);
}

// The taxpayer selected (its shared key held) for one run on its engine, as the program saves its
// return; given back when the run ends, so that the next run selects it anew.
class TContribuenteSelezionato {
public:
    explicit TContribuenteSelezionato(benchmark::State& State) {
        if (!Prepara(State))
            return;
        FPreso = StartLock(Chiave, ltShareKey, QStringLiteral("Stato quadri"), false);
        if (!FPreso)
            State.SkipWithError("contribuente non selezionato");
    }
    ~TContribuenteSelezionato() {
        if (FPreso)
            EndLock(Chiave, ltShareKey);
    }
    explicit operator bool() const { return FPreso; }

private:
    bool FPreso = false;
};

void PresaERilascioTabella(benchmark::State& State) {
    if (!Prepara(State))
        return;
    const QString tabella = GetNomeTabellaDaIdRes(IdResGenerata);
    for (auto _ : State) {
        if (!StartLockNomeTabella(tabella, QStringLiteral("Aggiornamento record"), false) ||
            !EndLockNomeTabella(tabella)) {
            State.SkipWithError("lock della tabella non preso o non rilasciato");
            return;
        }
    }
}

void PresaERilascioChiave(benchmark::State& State) {
    if (!Prepara(State))
        return;
    for (auto _ : State) {
        if (!StartLock(Chiave, ltKey, QStringLiteral("Modifica"), false) || !EndLock(Chiave, ltKey)) {
            State.SkipWithError("lock del contribuente non preso o non rilasciato");
            return;
        }
    }
}

// What one save costs beyond its time, from saves made after the measurement.
void ContaPerSalvataggio(benchmark::State& State, const std::function<bool()>& Salva) {
    constexpr int Salvataggi = 5;
    const quint64 scrittureLista = Locks->ScrittureLista();
    const quint64 lettureLista = Locks->LettureLista();
    bool salvati = true;
    const qint64 istruzioni = IstruzioniInviate([&] {
        for (int i = 0; i < Salvataggi; ++i)
            salvati = Salva() && salvati;
    });
    if (!salvati) {
        State.SkipWithError("salvataggio contato non riuscito");
        return;
    }
    State.counters["istruzioni"] = double(istruzioni) / Salvataggi;
    State.counters["scrittureLock"] = double(Locks->ScrittureLista() - scrittureLista) / Salvataggi;
    State.counters["lettureLock"] = double(Locks->LettureLista() - lettureLista) / Salvataggi;
}

qint32 SezioneVuota(quint32, qint32, qint32, THandleEventParams&) {
    return 0;
}

// Field 2 of the generated section is an amount: each save writes a new value.
void SalvataggioQuadro(benchmark::State& State) {
    const TContribuenteSelezionato selezionato(State);
    if (!selezionato)
        return;
    qint64 parteQt = 0;
    bool salvati = true;
    const bool aperta = ApriFinestraCronometrata(
        [] { return CreateMaskForm(IdResGenerata, {}, QStringLiteral("25.4.15"), SezioneVuota, {}, 0, 0, true, false); },
        [&](QDialog&) {
            int valore = 0;
            const auto salva = [&] {
                SetMaskInteger(2, ++valore % 1000 + 1);
                return MaskFormCorrente->SalvaMaschera(false, false);
            };
            for (auto _ : State)
                salvati = salva() && salvati;
            ContaPerSalvataggio(State, salva);
        },
        parteQt);
    if (!aperta || !salvati)
        State.SkipWithError("quadro non salvato");
}

// A list of five items behind field 2 of the section: each save changes one amount and writes the
// list back whole.
void SalvataggioDistinta(benchmark::State& State) {
    const TContribuenteSelezionato selezionato(State);
    if (!selezionato)
        return;
    TDistinteForm form(2, QStringLiteral("rata"), 3, QStringLiteral("20250301101500000"));
    form.BuildDistinteForm();
    for (int i = 0; i < 5; ++i) {
        form.Nuova();
        form.ImpostaDescrizione(i, QStringLiteral("Spesa %1").arg(i));
        form.ImpostaImporto(i, QStringLiteral("%1,50").arg(i + 1));
    }
    int valore = 0;
    const auto salva = [&] {
        form.ImpostaImporto(0, QString::number(++valore % 1000 + 1));
        return form.SalvaDistinte();
    };
    for (auto _ : State) {
        if (!salva()) {
            State.SkipWithError("distinta non salvata");
            return;
        }
    }
    ContaPerSalvataggio(State, salva);
}

// What a save adds to hold the return: one look at the lock list for the taxpayer.
void ControlloPossesso(benchmark::State& State) {
    const TContribuenteSelezionato selezionato(State);
    if (!selezionato)
        return;
    for (auto _ : State) {
        const TScritturaDichiarazioni scrittura({Chiave});
        if (!scrittura.Concessa()) {
            State.SkipWithError("dichiarazione non concessa");
            return;
        }
    }
}

void RegistraMisure() {
    const std::pair<const char*, void (*)(benchmark::State&)> misure[] = {
        {"PresaERilascioTabella", PresaERilascioTabella}, {"PresaERilascioChiave", PresaERilascioChiave},
        {"SalvataggioQuadro", SalvataggioQuadro},         {"SalvataggioDistinta", SalvataggioDistinta},
        {"ControlloPossesso", ControlloPossesso}};
    for (const TMotoreDB motore : {mdSQLite, mdPostgreSQL})
        for (const auto& [nome, misura] : misure)
            benchmark::RegisterBenchmark(nome, misura)
                ->ArgName("motore")
                ->Arg(motore)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    RegistraMisure();
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
