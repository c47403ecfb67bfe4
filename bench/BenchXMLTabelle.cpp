// XML table files of 10,000 rows on each engine: writing a table to its file, reading the file
// into memory, and loading it into a new table (what a start-up update of a reference table
// costs). PostgreSQL runs when ZOV_PG_HOST names a server.
//
// Returns imported from a folder of XML table files on the shipped model: 500 taxpayers in 40 of
// its return tables, every one imported with its sections deleted first, against a plain prepared
// delete and insert per taxpayer and table on a plain connection, a transaction per taxpayer.

#include "bench/BenchModello.h"
#include "database/sessione/LibDBValori.h"
#include "database/backup/LibXMLTabelle.h"
#include "framework/LibGlobals.h"
#include "imports/LibImpDaTelematico.h"
#include "imports/LibImportDichForm.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The row count does double duty: it sizes the table Popola fills, and it is the figure
// LetturaInMemoria checks and the others multiply by for their rates. Codes hold three base 36
// digits, so it can grow to 46,656 before they outgrow their column of 4 characters.
constexpr int NumeroRighe = 10000;

// The engine's number is part of the name, so the file written from one database never replaces
// the one written from another.
QString FileXML(TMotoreDB Motore) {
    return Cartella().filePath(QStringLiteral("comuni_%1.xml").arg(int(Motore)));
}

// A table of municipalities and its XML file.
QString Popola(TMotoreDB Motore, TAmbienteMotore&) {
    // Popola answers with an error text, and an empty string means that both the table and its
    // file are ready.
    if (!UniDB->CreaTabella(QStringLiteral("comuni"), {{QStringLiteral("codice"), tcText, 4},
                                                       {QStringLiteral("nome"), tcText, 60},
                                                       {QStringLiteral("provincia"), tcText, 2},
                                                       {QStringLiteral("aliquota"), tcPercent, 0},
                                                       {QStringLiteral("soglia"), tcFloat, 0},
                                                       {QStringLiteral("istituito"), tcDate, 0}}))
        return QStringLiteral("database di prova non disponibile");
    // All the rows go into one transaction, which spares the set-up a commit for each of the
    // 10,000 inserts.
    UniDB->InTransazione([] {
        // Each row is worked out from i, so every run and every engine gets the same data. Row
        // 9999 has code C7pr (7*1296 + 25*36 + 27), rate 0.8 + 4*0.1 = 1.2 and threshold 24999.
        for (int i = 0; i < NumeroRighe; ++i)
            InsertValoreCampo(QStringLiteral("comuni"),
                              {"codice", "nome", "provincia", "aliquota", "soglia", "istituito"},
                              {QStringLiteral("C%1").arg(i, 3, 36, QLatin1Char('0')),
                               QStringLiteral("Comune numero %1 di prova").arg(i), QStringLiteral("RM"),
                               0.8 + (i % 5) * 0.1, 15000.0 + i, QDate(1861, 3, 17).addDays(i)});
        return true;
    });
    // This file is the input of LetturaInMemoria and CaricamentoInTabella, written here so that
    // their timed loops only read it.
    if (!TabellaToXML(QStringLiteral("comuni"), FileXML(Motore), true))
        return QStringLiteral("file XML di prova non scritto");
    return {};
}

TAmbientiMotori<> Ambienti(QStringLiteral("xml"), Popola);

// On false a benchmark has to return at once, before it touches UniDB.
bool Prepara(benchmark::State& Stato) {
    return Ambienti.Prepara(Stato) != nullptr;
}

void ScritturaXML(benchmark::State& Stato) {
    if (!Prepara(Stato))
        return;
    // A file of its own, since writing over FileXML would replace the input of the reading
    // benchmarks.
    const QString File = Cartella().filePath(QStringLiteral("scrittura.xml"));
    for (auto _ : Stato)
        if (!TabellaToXML(QStringLiteral("comuni"), File, true))
            Stato.SkipWithError("scrittura non riuscita");
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    // Only the global pointer is cleared here; nothing is deleted.
    UniDB = nullptr;
}

void LetturaInMemoria(benchmark::State& Stato) {
    if (!Prepara(Stato))
        return;
    for (auto _ : Stato) {
        // The first benchmark argument is the engine, the same number that FileXML puts into the
        // name.
        TVirtualTable* v = XMLToTabellaVirtuale(FileXML(TMotoreDB(Stato.range(0))));
        if (!v || v->RecordCount() != NumeroRighe)
            Stato.SkipWithError("lettura non riuscita");
        // The table is given back within the timed loop, so its release is part of the measured
        // cost.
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
        // The table has to be gone before the next iteration loads it as a new one, but dropping
        // it is no part of loading, so the clock stands still meanwhile.
        Stato.PauseTiming();
        UniDB->EliminaTabella(QStringLiteral("caricata"));
        Stato.ResumeTiming();
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe);
    UniDB = nullptr;
}

// One iteration handles 500 * 40 = 20,000 pairs of taxpayer and table, which is the item count
// reported at the end.
constexpr int Dichiaranti = 500;
constexpr int TabelleDichiarazione = 40;

// What the reference writes: each table's columns and its rows in the order of the taxpayers.
struct TRigheTabella {
    QString Nome;
    QStringList Colonne;
    // Each row holds its values in the order of Colonne, and the row at index d belongs to the
    // same taxpayer in every table.
    QList<QVariantList> Righe;
};
struct TAmbienteImportazione : TAmbienteMotore {
    // Kept with its closing slash, because file names are appended to it directly.
    QString CartellaXml;
    QList<TRigheTabella> Tabelle;
};

// Declared ahead because Importazioni takes the function while the function's body uses
// Importazioni.
QString PopolaImportazione(TMotoreDB Motore, TAmbienteImportazione& a);
TAmbientiModello<TAmbienteImportazione> Importazioni(QStringLiteral("importdich"), PopolaImportazione);

// Zero padding gives 16 characters for every number, 7 becoming CF00000000000007, so sorting the
// keys as text also sorts them by number.
QString CodiceDichiarante(int i) {
    return QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

// The tables filled, written into the folder as another installation exports them, and read
// back for the reference.
QString PopolaImportazione(TMotoreDB Motore, TAmbienteImportazione& a) {
    ImpostaUtente();
    if (!AvviaModello(Motore, Importazioni.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("modello non installato");
    // A model with fewer than 40 tables is refused below, since the item count takes 40 for
    // granted.
    const QList<int> IdRes = TImportaDaTelematico::IdResTabelleCorrenti().mid(0, TabelleDichiarazione);
    if (IdRes.size() != TabelleDichiarazione || !CreaTabelle(IdRes + QList<int>{0}))
        return QStringLiteral("tabelle del modello non create");
    if (QString Errore = Importazioni.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    // With false, Qt hands back the connection as it is and does not try to open it.
    const QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    a.CartellaXml = Cartella().filePath(QStringLiteral("dichiarazioni%1/").arg(int(Motore)));
    QDir().mkpath(a.CartellaXml);
    for (int Id : IdRes) {
        TRigheTabella t{GetNomeTabellaDaIdRes(Id), {}, {}};
        // Tables with a key2 column get element 1, the others just the taxpayer, so either kind
        // holds one row per taxpayer.
        const bool Elementi = EsisteCampo(t.Nome, {QStringLiteral("key2")});
        if (!Riempi(Db, QStringLiteral("insert into ") + t.Nome + (Elementi ? QStringLiteral(" (key1, key2) values (?, 1)")
                                                                             : QStringLiteral(" (key1) values (?)")),
                    Dichiaranti, [](int r) { return QVariantList{CodiceDichiarante(r)}; }) ||
            !UniDB->TabellaToXML(t.Nome, a.CartellaXml + QStringLiteral("2025ZOV@") + t.Nome + QStringLiteral(".xml"), true))
            return QStringLiteral("cartella di prova non scritta");
        QSqlQuery q(Db);
        // The order by key1 is what lets the reference loop pick a taxpayer's row by index alone.
        if (!q.exec(QStringLiteral("select * from ") + t.Nome + QStringLiteral(" order by key1")))
            return QStringLiteral("righe di riferimento non lette");
        for (int c = 0; c < q.record().count(); ++c)
            t.Colonne << q.record().fieldName(c);
        while (q.next()) {
            QVariantList v;
            for (int c = 0; c < t.Colonne.size(); ++c)
                v << q.value(c);
            t.Righe << v;
        }
        a.Tabelle << t;
    }
    return {};
}

void ImportazioneCartellaXml(benchmark::State& Stato) {
    TAmbienteImportazione* a = Importazioni.Prepara(Stato);
    if (!a)
        return;
    // The second argument chooses the side: 0 runs the program's import, any other value the plain
    // reference.
    if (Stato.range(1) == 0) {
        for (auto _ : Stato) {
            // A new object for each iteration, so reading the list and selecting the taxpayers are
            // measured along with the import.
            TImportazioneDichiaranti Importazione;
            Importazione.ImpostaCartella(a->CartellaXml);
            // A list of any other length would make the reported rate wrong, so the run stops
            // here.
            if (!Importazione.LoadDichiaranti() || Importazione.Elenco.Totale() != Dichiaranti)
                return Stato.SkipWithError("elenco non letto");
            for (int i = 0; i < Importazione.Elenco.Totale(); ++i)
                Importazione.Elenco.Seleziona(i, true);
            Importazione.EliminaQuadri = true;
            if (!Importazione.ImportaDichiaranti())
                return Stato.SkipWithError("importazione non riuscita");
        }
    } else {
        // Statements are prepared once per table outside the timed loop, so the reference pays
        // only for binding, executing and committing.
        QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
        QList<std::pair<QSqlQuery, QSqlQuery>> Istruzioni;
        for (const TRigheTabella& t : std::as_const(a->Tabelle)) {
            QSqlQuery Elimina(Db), Inserisci(Db);
            Elimina.prepare(QStringLiteral("delete from ") + t.Nome + QStringLiteral(" where key1 = ?"));
            // One placeholder per column, so three columns give "?,?,?".
            Inserisci.prepare(QStringLiteral("insert into ") + t.Nome + QStringLiteral(" (") + t.Colonne.join(u',') +
                              QStringLiteral(") values (") + QStringList(t.Colonne.size(), QStringLiteral("?")).join(u',') + u')');
            Istruzioni.append({std::move(Elimina), std::move(Inserisci)});
        }
        for (auto _ : Stato)
            for (int d = 0; d < Dichiaranti; ++d) {
                // Each commit covers 40 deletes and 40 inserts, and an iteration makes 500
                // commits.
                Db.transaction();
                for (int k = 0; k < a->Tabelle.size(); ++k) {
                    auto& [Elimina, Inserisci] = Istruzioni[k];
                    const QVariantList& Riga = a->Tabelle[k].Righe[d];
                    // The delete is bound to the row's first value, so key1 must be the first
                    // column of every table. The insert then puts the same row back, which leaves
                    // the next iteration the same data to work on.
                    Elimina.bindValue(0, Riga[0]);
                    for (int c = 0; c < Riga.size(); ++c)
                        Inserisci.bindValue(c, Riga[c]);
                    if (!Elimina.exec() || !Inserisci.exec())
                        return Stato.SkipWithError("riga di riferimento non scritta");
                }
                Db.commit();
            }
    }
    Stato.SetItemsProcessed(Stato.iterations() * Dichiaranti * TabelleDichiarazione);
    UniDB = nullptr;
}

} // namespace

// The five repetitions are reported only as aggregates such as mean and deviation, not one by one.
BENCHMARK(ImportazioneCartellaXml)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ScritturaXML)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaInMemoria)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(CaricamentoInTabella)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

// Closing both environments is handed over as a callback, so EseguiBenchmark decides when it
// happens.
int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
        Importazioni.Chiudi();
    });
}
