// A taxpayer's code across the database, on each engine: 60 tables of 20,000 rows with three
// columns that can hold a code (key1 and two 16-character ones), the code in the key1 of one row
// in 40 and in a spouse column of another. The rename, the duplicate and the deletion of a code
// next to the same statements sent through plain prepared Qt queries in one transaction; the
// element check of 1,000 taxpayers over 20 tables already packed next to a plain read of key2 by
// key1. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "taxpayers/LibManutenzioneCodFisc.h"
#include "taxpayers/LibManutenzioneElementi.h"

#include <QSqlQuery>

namespace {

// Times three maintenance operations on a taxpayer's code, plus a check of numbered rows, each
// beside hand-written SQL doing comparable work on the same tables. Popola fills both groups of
// tables for an engine, and the benchmarks share them through Ambienti, so each has to leave
// behind what the next one expects. The renames swap two codes and record in Attuale which one the
// tables hold; the copy and the deletion work on a third code and cancel each other out. UniDB is
// cleared after each measured loop, and main closes the environments at the end.
constexpr int NumeroTabelle = 60;
constexpr int RighePerTabella = 20000;
constexpr int Passo = 40;
constexpr int NumeroDichiaranti = 1000;
constexpr int TabelleElementi = 20;
constexpr int ElementiPerDichiarante = 3;
// A and N are the codes the renames alternate between, D the target of the copies. D must differ
// from the other two: the deletion removes the rows whose key1 is D, and would take the original
// rows as well if they shared it.
const QString A = QStringLiteral("RSSMRA45C12F205C");
const QString N = QStringLiteral("VRDLGU80A01H501Q");
const QString D = QStringLiteral("RSSMRA80A01H501U");

QString Tabella(int i) {
    return QStringLiteral("codici_%1").arg(i, 2, 10, QLatin1Char('0'));
}
QString TabellaElementi(int i) {
    return QStringLiteral("elementi_%1").arg(i, 2, 10, QLatin1Char('0'));
}
// Four letters and twelve digits fill 16 characters: 2 gives DICH000000000002. Popola and Codici
// both take their keys from here, so the check finds rows for the taxpayers it asks about.
QString Dichiarante(int i) {
    return QStringLiteral("DICH%1").arg(i, 12, 10, QLatin1Char('0'));
}

struct TAmbiente : TAmbienteMotore {
    QList<TTabellaCodici> Tabelle;
    // The code the tables hold now: the renames go back and forth.
    QString Attuale = A;
};

QString Popola(TMotoreDB Motore, TAmbiente& a);
TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("manutenzione_codici"), Popola, [](TAmbiente&) { DoneLocks(); });

// Returns an empty string on success, otherwise the reason; the first failure ends the work.
// Tables and indexes are made through UniDB, the rows go in through the plain connection. The lock
// manager started here is ended by the DoneLocks handed to Ambienti.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    if (!InitLocks(Ambienti.NomeDatabase(Motore)))
        return QStringLiteral("lock non disponibili");
    if (const QString e = Ambienti.ApriConnessioneDiretta(Motore, a); !e.isEmpty())
        return e;
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    for (int t = 0; t < NumeroTabelle; ++t) {
        const QString Nome = Tabella(t);
        if (!UniDB->EseguiSQL(QStringLiteral("create table ") + Nome +
                              QStringLiteral(" (key1 varchar(20), key2 integer, coniuge varchar(16), "
                                             "dichiarante varchar(16), descrizione varchar(40))")) ||
            !UniDB->EseguiSQL(QStringLiteral("create index ix_") + Nome + QStringLiteral(" on ") + Nome +
                              QStringLiteral(" (key1, key2)")) ||
            !Riempi(Db, QStringLiteral("insert into ") + Nome + QStringLiteral(" values (?, ?, ?, ?, ?)"),
                    RighePerTabella, [](int r) {
                        // Rows 0, 40, 80 and so on carry A in key1, rows 1, 41, 81 carry it in
                        // coniuge, so in each table 500 rows hold it in one column and 500 others
                        // in the second. Dichiarante gets D0 to D6, never a code. Row 41 reads
                        // ALTRO41, 41, A, D6, riga 41.
                        return QVariantList{r % Passo == 0 ? A : QStringLiteral("ALTRO%1").arg(r % 997),
                                            r, r % Passo == 1 ? A : QStringLiteral("CONIUGE%1").arg(r % 13),
                                            QStringLiteral("D%1").arg(r % 7), QStringLiteral("riga %1").arg(r)};
                    }))
            return QStringLiteral("tabella non creata: ") + Nome;
    }
    for (int t = 0; t < TabelleElementi; ++t) {
        const QString Nome = TabellaElementi(t);
        if (!UniDB->EseguiSQL(QStringLiteral("create table ") + Nome +
                              QStringLiteral(" (key1 varchar(20), key2 integer, importo integer)")) ||
            !UniDB->EseguiSQL(QStringLiteral("create index ix_") + Nome + QStringLiteral(" on ") + Nome +
                              QStringLiteral(" (key1, key2)")) ||
            !Riempi(Db, QStringLiteral("insert into ") + Nome + QStringLiteral(" values (?, ?, ?)"),
                    NumeroDichiaranti * ElementiPerDichiarante, [](int r) {
                        // Three consecutive rows per taxpayer, numbered from 1 without gaps, which
                        // is the packed state the check is meant to meet: row 7 becomes
                        // DICH000000000002 with key2 2 and importo 7.
                        return QVariantList{Dichiarante(r / ElementiPerDichiarante), r % ElementiPerDichiarante + 1, r};
                    }))
            return QStringLiteral("tabella non creata: ") + Nome;
    }
    return {};
}

TManutenzioneCodFisc Manutenzione() {
    return TManutenzioneCodFisc({});
}

// The code tables of the catalogue, as a run reads them.
QList<TTabellaCodici> TabelleCodici() {
    QList<TTabellaCodici> Tabelle;
    const std::optional<QList<TTabellaCodici>> Catalogo = Manutenzione().LeggiTabelle();
    // The prefix leaves out the elementi tables and whatever else the catalogue lists; without a
    // catalogue the list stays empty. It has to match the names made by Tabella.
    for (const TTabellaCodici& t : Catalogo.value_or(QList<TTabellaCodici>{}))
        if (t.Nome.startsWith(QStringLiteral("codici_")))
            Tabelle << t;
    return Tabelle;
}

// The statements of a rename of one table, as the run sends them (session text, "?" for values):
// one count per column and for the further returns, then one update per column holding the code.
struct TIstruzioniRinomina {
    QString Conteggio, AggiornaKey1, AggiornaConiuge;
};
// The count has eight placeholders, the same four conditions first in the select and then in the
// where, and a caller must bind them in that order. A case without an else yields null, which
// count passes over, so each figure covers just the rows matching its own condition. No update is
// made for dichiarante, since Popola puts no code there.
TIstruzioniRinomina IstruzioniRinomina(const QString& Nome) {
    const QString Ulteriori = QStringLiteral("( key1 LIKE  ? ESCAPE '\\' )");
    return {QStringLiteral("select count(case when key1 = ? then 1 end), count(case when coniuge = ? then 1 end), "
                           "count(case when dichiarante = ? then 1 end), count(case when ") +
                Ulteriori + QStringLiteral(" then 1 end) from ") + Nome +
                QStringLiteral(" where (key1 = ?) or (coniuge = ?) or (dichiarante = ?) or ") + Ulteriori,
            QStringLiteral("update ") + Nome + QStringLiteral(" set key1 = ? where key1 = ?"),
            QStringLiteral("update ") + Nome + QStringLiteral(" set coniuge = ? where coniuge = ?")};
}

// The pattern for keys made of the code, an underscore and anything more. In LIKE a bare
// underscore matches any single character; the backslash, named by the ESCAPE clause of the count,
// makes it literal, so RSSMRA45C12F205C_2 matches and RSSMRA45C12F205CX2 does not.
QString Simile(const QString& Codice) {
    return Codice + QStringLiteral("\\_%");
}

// Each pass renames the code now present to the other one, so it finds as many rows to change as
// the pass before and needs no reset between iterations. Attuale belongs to the environment, not
// to this call, so a later run starts from the code written last.
void Rinomina(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const QList<TTabellaCodici> Tabelle = TabelleCodici();
    TManutenzioneCodFisc m = Manutenzione();
    const auto Esegui = [&] {
        const QString Nuovo = a->Attuale == A ? N : A;
        if (!m.LoopRenameCodFisc(Tabelle, a->Attuale, Nuovo))
            Stato.SkipWithError("sostituzione non riuscita");
        a->Attuale = Nuovo;
    };
    // Counted once, outside the measurement (the monitor costs time of its own).
    const qint64 Istruzioni = IstruzioniInviate(Esegui);
    for (auto _ : Stato)
        Esegui();
    Stato.counters["istruzioni_per_tabella"] = double(Istruzioni) / NumeroTabelle;
    UniDB = nullptr;
}

void RinominaDiretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QList<TIstruzioniRinomina> Testi;
    for (int t = 0; t < NumeroTabelle; ++t)
        Testi << IstruzioniRinomina(Tabella(t));
    for (auto _ : Stato) {
        const QString Vecchio = a->Attuale, Nuovo = Vecchio == A ? N : A;
        Db.transaction();
        for (const TIstruzioniRinomina& i : Testi) {
            QSqlQuery c(Db);
            c.prepare(i.Conteggio);
            for (const QVariant& v : {QVariant(Vecchio), QVariant(Vecchio), QVariant(Vecchio), QVariant(Simile(Vecchio)),
                                      QVariant(Vecchio), QVariant(Vecchio), QVariant(Vecchio),
                                      QVariant(Simile(Vecchio))})
                c.addBindValue(v);
            if (!c.exec() || !c.next())
                Stato.SkipWithError("conteggio non riuscito");
            for (const QString& u : {i.AggiornaKey1, i.AggiornaConiuge}) {
                QSqlQuery q(Db);
                q.prepare(u);
                q.addBindValue(Nuovo);
                q.addBindValue(Vecchio);
                if (!q.exec())
                    Stato.SkipWithError("aggiornamento non riuscito");
            }
        }
        Db.commit();
        a->Attuale = Nuovo;
    }
    UniDB = nullptr;
}

// Times Copia (MisuraCopia) or Elimina of the copy of the current code under D: the other one
// readies the next iteration, untimed.
void MisuraCopiaOElimina(benchmark::State& Stato, bool MisuraCopia, const std::function<bool()>& Copia,
                         const std::function<bool()>& Elimina) {
    // Each iteration starts and ends without rows under D. The copy comes before the deletion in
    // both modes and only the clock moves: with MisuraCopia the deletion falls in the pause,
    // otherwise the copy does. Copying again without deleting would double the rows under D and
    // make each pass heavier than the last.
    for (auto _ : Stato) {
        Stato.PauseTiming();
        if (!MisuraCopia)
            Copia();
        Stato.ResumeTiming();
        if (!(MisuraCopia ? Copia() : Elimina()))
            Stato.SkipWithError("duplica o eliminazione non riuscita");
        Stato.PauseTiming();
        if (MisuraCopia)
            Elimina();
        Stato.ResumeTiming();
    }
    UniDB = nullptr;
}

// The copy takes a->Attuale as its source, so it works with either code the renames left. The
// lambdas hold references to local objects, which works because the loop runs and ends inside this
// call.
void CopiaElimina(benchmark::State& Stato, bool MisuraCopia) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    TManutenzioneCodFisc m = Manutenzione();
    const QList<TTabellaCodici> Tabelle = TabelleCodici();
    MisuraCopiaOElimina(
        Stato, MisuraCopia, [&] { return m.LoopCloneCodFisc(Tabelle, a->Attuale, D); },
        [&] { return m.LoopDeleteCodFisc(Tabelle, D, false); });
}

void Duplica(benchmark::State& Stato) {
    CopiaElimina(Stato, true);
}
void Elimina(benchmark::State& Stato) {
    CopiaElimina(Stato, false);
}

// Plain "insert … select" of every table, or plain "delete", in one transaction; the other side
// untimed.
void CopiaEliminaDiretta(benchmark::State& Stato, bool MisuraCopia) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    // Each table's statement, prepared on the plain connection, all in one transaction.
    const auto Tutte = [&](const std::function<QString(const QString&)>& SQL, const QVariantList& Valori) {
        Db.transaction();
        bool Ok = true;
        for (int t = 0; t < NumeroTabelle; ++t) {
            QSqlQuery q(Db);
            q.prepare(SQL(Tabella(t)));
            for (const QVariant& v : Valori)
                q.addBindValue(v);
            // exec stands before Ok so that each table's statement is sent even after one has
            // failed. The commit below comes first for the same reason: the transaction is closed
            // in either case.
            Ok = q.exec() && Ok;
        }
        return Db.commit() && Ok;
    };
    MisuraCopiaOElimina(
        Stato, MisuraCopia,
        [&] {
            return Tutte(
                [](const QString& t) -> QString {
                    // The first value replaces key1 in the copied rows and the second selects
                    // them, hence the order D, then a->Attuale. With 500 rows per table holding
                    // the code in key1, a pass copies 30,000 rows.
                    return QStringLiteral("insert into ") + t +
                           QStringLiteral(" (key1, key2, coniuge, dichiarante, descrizione) select ?, key2, coniuge, "
                                          "dichiarante, descrizione from ") +
                           t + QStringLiteral(" where (key1 = ?)");
                },
                {D, a->Attuale});
        },
        [&] {
            return Tutte([](const QString& t) -> QString { return QStringLiteral("delete from ") + t + QStringLiteral(" where (key1 = ?)"); },
                         {D});
        });
}

void DuplicaDiretta(benchmark::State& Stato) {
    CopiaEliminaDiretta(Stato, true);
}
void EliminaDiretta(benchmark::State& Stato) {
    CopiaEliminaDiretta(Stato, false);
}

QStringList Codici() {
    QStringList c;
    for (int i = 0; i < NumeroDichiaranti; ++i)
        c << Dichiarante(i);
    return c;
}

// A pass succeeds when Elabora returns true and NonRicompattati stays empty. The rows are already
// numbered 1 to 3, so each iteration meets the same data without any preparation.
void ControlloElementiPacked(benchmark::State& Stato) {
    if (!Ambienti.Prepara(Stato))
        return;
    QStringList Tabelle;
    for (int t = 0; t < TabelleElementi; ++t)
        Tabelle << TabellaElementi(t);
    const QStringList c = Codici();
    TControlloElementi Controllo;
    for (auto _ : Stato)
        if (!Controllo.Elabora(c, Tabelle, {}) || !Controllo.NonRicompattati.isEmpty())
            Stato.SkipWithError("controllo non riuscito");
    // The rate is turned over into time per taxpayer: an iteration of 50 ms over 1,000 taxpayers
    // shows as 50 microseconds.
    Stato.counters["s_per_dichiarante"] = benchmark::Counter(
        double(NumeroDichiaranti), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    UniDB = nullptr;
}

void LetturaElementiDiretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QList<std::shared_ptr<QSqlQuery>> Letture;
    for (int t = 0; t < TabelleElementi; ++t) {
        auto q = std::make_shared<QSqlQuery>(Db);
        q->prepare(QStringLiteral("select key2 from ") + TabellaElementi(t) +
                   QStringLiteral(" where key1 = ? order by key2 asc"));
        Letture << q;
    }
    const QStringList c = Codici();
    for (auto _ : Stato)
        for (const QString& k : c)
            for (const auto& q : Letture) {
                // After an exec, addBindValue starts again at the first placeholder, so one
                // prepared query serves one key after another. An iteration makes 1,000 times 20,
                // that is 20,000, executions and reads 60,000 rows.
                q->addBindValue(k);
                q->exec();
                while (q->next())
                    benchmark::DoNotOptimize(q->value(0));
            }
    Stato.counters["s_per_dichiarante"] = benchmark::Counter(
        double(NumeroDichiaranti), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    UniDB = nullptr;
}

} // namespace

BENCHMARK(Rinomina)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(RinominaDiretta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(Duplica)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(DuplicaDiretta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(Elimina)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(EliminaDiretta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(ControlloElementiPacked)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaElementiDiretta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
