// XML table files of 10,000 rows on each engine: writing a table to its file, reading the file
// into memory, and loading it into a new table (what a start-up update of a reference table
// costs). PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "database/sessione/LibDBValori.h"
#include "database/backup/LibXMLTabelle.h"
#include "framework/LibGlobals.h"

namespace {

constexpr int NumeroRighe = 10000;

QString FileXML(TMotoreDB Motore) {
    return Cartella().filePath(QStringLiteral("comuni_%1.xml").arg(int(Motore)));
}

// A table of municipalities and its XML file.
QString Popola(TMotoreDB Motore, TAmbienteMotore&) {
    if (!UniDB->CreaTabella(QStringLiteral("comuni"), {{QStringLiteral("codice"), tcText, 4},
                                                       {QStringLiteral("nome"), tcText, 60},
                                                       {QStringLiteral("provincia"), tcText, 2},
                                                       {QStringLiteral("aliquota"), tcPercent, 0},
                                                       {QStringLiteral("soglia"), tcFloat, 0},
                                                       {QStringLiteral("istituito"), tcDate, 0}}))
        return QStringLiteral("database di prova non disponibile");
    UniDB->InTransazione([] {
        for (int i = 0; i < NumeroRighe; ++i)
            InsertValoreCampo(QStringLiteral("comuni"),
                              {"codice", "nome", "provincia", "aliquota", "soglia", "istituito"},
                              {QStringLiteral("C%1").arg(i, 3, 36, QLatin1Char('0')),
                               QStringLiteral("Comune numero %1 di prova").arg(i), QStringLiteral("RM"),
                               0.8 + (i % 5) * 0.1, 15000.0 + i, QDate(1861, 3, 17).addDays(i)});
        return true;
    });
    if (!TabellaToXML(QStringLiteral("comuni"), FileXML(Motore), true))
        return QStringLiteral("file XML di prova non scritto");
    return {};
}

TAmbientiMotori<> Ambienti(QStringLiteral("xml"), Popola);

bool Prepara(benchmark::State& Stato) {
    return Ambienti.Prepara(Stato) != nullptr;
}

void ScritturaXML(benchmark::State& Stato) {
    if (!Prepara(Stato))
        return;
    const QString File = Cartella().filePath(QStringLiteral("scrittura.xml"));
    for (auto _ : Stato)
        if (!TabellaToXML(QStringLiteral("comuni"), File, true))
            Stato.SkipWithError("scrittura non riuscita");
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

void LetturaInMemoria(benchmark::State& Stato) {
    if (!Prepara(Stato))
        return;
    for (auto _ : Stato) {
        TVirtualTable* v = XMLToTabellaVirtuale(FileXML(TMotoreDB(Stato.range(0))));
        if (!v || v->RecordCount() != NumeroRighe)
            Stato.SkipWithError("lettura non riuscita");
        UnlockTabella(v);
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

void CaricamentoInTabella(benchmark::State& Stato) {
    if (!Prepara(Stato))
        return;
    for (auto _ : Stato) {
        if (!XMLToTabella(FileXML(TMotoreDB(Stato.range(0))), QStringLiteral("caricata")))
            Stato.SkipWithError("caricamento non riuscito");
        Stato.PauseTiming();
        UniDB->EliminaTabella(QStringLiteral("caricata"));
        Stato.ResumeTiming();
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

} // namespace

BENCHMARK(ScritturaXML)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaInMemoria)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(CaricamentoInTabella)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
