#pragma once

// What the benchmarks over the property tables share: the model started on one engine with the
// property tables for one return, the measured loop of a run that needs fresh data before each
// iteration, and the reference's reading of every value a plain query returns.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "program/Y317Prg.h"

#include <QSqlQuery>
#include <QSqlRecord>

// The environment's session made current (the other engine's closed) for the return
// CodiceFiscale of the ZOV model, the model started with the property tables; false when it
// could not be.
template <typename A>
bool AvviaModelloImmobili(TAmbientiMotori<A>& Ambienti, TMotoreDB Motore, A& Ambiente, const QString& CodiceFiscale) {
    Ambienti.Chiudi(Motore == mdSQLite ? mdPostgreSQL : mdSQLite);
    UniDB = Ambiente.Sessione.get();
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceFiscale;
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    return AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) && CreaResInfoList(QStringLiteral("ZOV-2025.INF")) &&
           InstallaTabelleImmobili();
}

// Each iteration runs Passo after Prepara, which (out of the timing) changes the data so that the
// run has something to write; a failure of either ends the measure with its text.
template <typename P, typename F>
void MisuraGiri(benchmark::State& State, P&& Prepara, F&& Passo, const char* Errore) {
    for (auto _ : State) {
        State.PauseTiming();
        const bool pronto = Prepara();
        State.ResumeTiming();
        if (!pronto) {
            State.SkipWithError("dati di prova non cambiati");
            break;
        }
        if (!Passo()) {
            State.SkipWithError(Errore);
            break;
        }
    }
}

// The sum of every value of the rows a plain query returned: the reference reads each value, as
// the program's datasets do.
inline double SommaValori(QSqlQuery& Q) {
    double s = 0;
    while (Q.next())
        for (int c = 0; c < Q.record().count(); ++c)
            s += Q.value(c).toDouble();
    return s;
}
