// The imports on the shipped model, on each engine, next to the same writes sent through plain
// prepared Qt queries:
// - an exchange file of 200 taxpayers with a row in the frontispiece and in 10 sections each
//   (2,200 elements) into tables that already hold 20,000 rows of other taxpayers, and 100,000 in
//   a second run: per element the import finds the row by its key and updates it; the reference
//   runs the same select and update, one transaction per taxpayer. The allocations per element
//   show whether memory grows with the tables;
// - a telematic file of 60 detail records into a known return: the four maps applied to each
//   record, the reference the same select and update per record and map;
// - the deletion of 1,000 returns per run (5 runs: 5,000): the program's path deletes in every
//   table of the return under the taxpayer's lock, the reference deletes the rows of the tables
//   that hold them, with the same lock round trips.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchModello.h"
#include "bench/ContatoreAllocazioni.h"
#include "database/sessione/LibDBValori.h"
#include "imports/KRipresaAscii.h"
#include "imports/LibDeleteDichForm.h"
#include "imports/RipresaTelematico.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>

namespace {

// Times three of the program's write paths, each against plain prepared queries on a direct
// connection. Popola builds the environment of an engine once: database, section list, rows of
// other taxpayers and the two import files. Each benchmark takes that environment from
// Ambienti.Prepara and reads argument 1 to choose the path, 0 for the program and 1 for the
// reference. The runs share the environment and its tables, so the row count they reach carries
// over from one run to the next. main hands over the closing of the environments as a callback.
constexpr int Dichiaranti = 200;
constexpr int DettagliTelematico = 60;
constexpr int CancellazioniPerGiro = 1000;
// Popola has to create the table of each id listed here. Cancellazione takes the first two as its
// filled sections and inserts into them by key1 alone.
const int IdResQuadri[] = {10, 11, 14, 15, 16, 17, 19, 20, 22, 23};

// Four letters and twelve digits make 16 characters, as in DICH000000000007 for 7. The telematic
// records rely on that width, because the code replaces exactly 16 bytes.
QString Dichiarante(int i) {
    return QStringLiteral("DICH%1").arg(i, 12, 10, QLatin1Char('0'));
}

// A section as the runs write it: its table, whether it has key2, and two numeric columns.
struct TQuadro {
    int IdRes = 0;
    QString Tabella;
    bool Key2 = false;
    // At most two names, filled by Quadro; a table with fewer numeric columns gives a shorter
    // list.
    QStringList Colonne = {};
};

struct TAmbiente : TAmbienteMotore {
    QList<TQuadro> Quadri;
    // Rows of other taxpayers already in each section table, which is also the number the next
    // filling starts from.
    int RigheAltrui = 0;
    QString FileAscii;
    QString FileTelematico;
    QList<TMappaDef> Mappe;
    int Valore = 0;
};

// Declared ahead because Ambienti takes it as an argument, while its body in turn uses Ambienti.
QString Popola(TMotoreDB Motore, TAmbiente& a);
TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("ripresa_ascii"), Popola);

// Reads the table's column list once: key2 sets the flag, and the first two float or integer
// columns whose names do not start with "key" become the ones the runs write.
TQuadro Quadro(int IdRes) {
    TQuadro q{IdRes, GetNomeTabellaDaIdRes(IdRes)};
    for (const TCampoDef& c : UniDB->GetListaCampiTabella(q.Tabella)) {
        if (c.Nome.compare(QLatin1String("key2"), Qt::CaseInsensitive) == 0)
            q.Key2 = true;
        else if ((c.Tipo == tcFloat || c.Tipo == tcInteger) && !c.Nome.startsWith(QLatin1String("key")) &&
                 q.Colonne.size() < 2)
            q.Colonne << c.Nome;
    }
    return q;
}

// Rows of other taxpayers up to Righe in every section table.
bool Riempi(TAmbiente& a, int Righe) {
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    for (const TQuadro& q : std::as_const(a.Quadri)) {
        const QString SQL = QStringLiteral("insert into ") + q.Tabella + (q.Key2 ? QStringLiteral(" (key1, key2) values (?, ?)")
                                                                                  : QStringLiteral(" (key1) values (?)"));
        // Only the missing rows are added. Going from 20,000 to 100,000, Da is 20000 and 80,000
        // rows are inserted; adding Da to the row number keeps the new keys from repeating those
        // already there.
        const int Da = a.RigheAltrui;
        if (!::Riempi(Db, SQL, Righe - Da, [&](int r) {
                const QString k = QStringLiteral("ALTRO%1").arg(Da + r, 11, 10, QLatin1Char('0'));
                return q.Key2 ? QVariantList{k, 1} : QVariantList{k};
            }))
            return false;
    }
    // Moved forward only after all the section tables have been filled, since one count stands for
    // them all.
    a.RigheAltrui = Righe;
    return true;
}

// Answers an empty string on success and otherwise the reason. The order matters: tables need the
// model, the filling needs the direct connection and the section list, and the first import needs
// the exchange file.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    ImpostaUtente();
    PrgConf.Dirs.Temp = Cartella().filePath(QStringLiteral("temp%1/").arg(int(Motore)));
    QDir().mkpath(PrgConf.Dirs.Temp);
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("modello non caricato");
    // Covers the frontispiece (3), the ten sections and the tables of the four maps (34, 27, 32
    // and 14); 14 is both a section and a map's table.
    if (!CreaTabelle({0, 98, 3, 10, 11, 14, 15, 16, 17, 19, 20, 22, 23, 27, 32, 34}))
        return QStringLiteral("tabelle non create");
    if (const QString e = Ambienti.ApriConnessioneDiretta(Motore, a); !e.isEmpty())
        return e;
    // Must come before Riempi, which loops over this list.
    for (const int IdRes : IdResQuadri)
        a.Quadri << Quadro(IdRes);
    if (!Riempi(a, 20000))
        return QStringLiteral("righe non scritte");

    // The exchange file, and its taxpayers' returns written once by it.
    QStringList Righe;
    // Each taxpayer gives one frontispiece element with only its key, then one element per
    // section: 200 x (1 + 10) = 2,200.
    for (int i = 0; i < Dichiaranti; ++i) {
        Righe << QStringLiteral("[3]") << QStringLiteral("key1=") + Dichiarante(i);
        for (const TQuadro& q : std::as_const(a.Quadri)) {
            Righe << QStringLiteral("[%1]").arg(q.IdRes) << QStringLiteral("key1=") + Dichiarante(i);
            if (q.Key2)
                Righe << QStringLiteral("key2=1");
            for (const QString& c : q.Colonne)
                Righe << c + QStringLiteral("=1.234,5");
        }
    }
    a.FileAscii = Cartella().filePath(QStringLiteral("dati%1.zov").arg(int(Motore)));
    QFile f(a.FileAscii);
    // Every line ends with its line break: a last line without one is a file cut short.
    const QByteArray Testo = CodificaCp1252(Righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    if (!f.open(QIODevice::WriteOnly) || f.write(Testo) < 0)
        return QStringLiteral("file non scritto");
    f.close();
    // After this first import the rows exist, so the measured imports update them and the
    // reference's updates find a row to write.
    TRipresaAscii r;
    if (!r.RipresaDaAscii(a.FileAscii, 1))
        return r.Errore().join(u' ');

    // The telematic file: three codes of each map in every detail record.
    for (const auto& [Nome, IdRes] : {std::pair{"zov-2025-rs.def", 34}, {"zov-2025-rf.def", 27},
                                      {"zov-2025-rg.def", 32}, {"zov-2025-re.def", 14}}) {
        // Loading a map may throw; here that becomes an error text like the other failures of
        // Popola.
        try {
            a.Mappe << CaricaMappaDef(QLatin1String(Nome), IdRes);
        } catch (...) {
            return QStringLiteral("mappa non disponibile");
        }
    }
    // A blank record of the fixed length; the replacements below put in as many bytes as they take
    // out, so its length does not change.
    QByteArray Record(LunghezzaRecordTelematico, ' ');
    Record[0] = 'C';
    Record.replace(1, 16, Dichiarante(0).toLatin1());
    // Runs on across the maps, so the codes of one map follow those of the previous one in the
    // same record.
    int Casella = 0;
    // Keeps a code that appears in more than one map from being written twice in the record.
    QSet<QString> Usati;
    for (const TMappaDef& m : std::as_const(a.Mappe)) {
        // Upper limit for an entry's column number: an entry pointing past the table's columns is
        // passed over.
        const int Colonne = int(UniDB->GetListaCampiTabella(GetNomeTabellaDaIdRes(m.IdRes)).size());
        int Prese = 0;
        for (const TVoceMappa& v : m.Voci)
            if (v.Colonna > 2 && v.Colonna <= Colonne && v.Codice.size() == 8 && Prese < 3 && !Usati.contains(v.Codice)) {
                Usati << v.Codice;
                // A slot is 24 bytes: the 8 of the code and a value of 16, here 1 right-aligned
                // after 15 blanks. Slot 0 starts at 89 and slot 1 at 113; four maps with three
                // codes each fill at most 12 slots.
                Record.replace(89 + 24 * Casella, 24, (v.Codice + QStringLiteral("%1").arg(1, 16)).toLatin1());
                ++Casella;
                ++Prese;
            }
    }
    QByteArray B(LunghezzaRecordTelematico, ' ');
    B[0] = 'B';
    B.replace(1, 16, Dichiarante(0).toLatin1());
    // One B record followed by 60 copies of the detail record, joined with no line breaks: 61
    // times the record length.
    QByteArray File = B;
    for (int i = 0; i < DettagliTelematico; ++i)
        File += Record;
    a.FileTelematico = Cartella().filePath(QStringLiteral("RPF_%1_%2.ZOV").arg(Dichiarante(0)).arg(int(Motore)));
    QFile t(a.FileTelematico);
    if (!t.open(QIODevice::WriteOnly) || t.write(File) != File.size())
        return QStringLiteral("file telematico non scritto");
    return {};
}

// ---- Exchange file ----

void RipresaAscii(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    // Tables only grow. Popola has already written 20,000 rows, so the first run at 100,000 adds
    // 80,000, outside the measured loop. A smaller run after a larger one would measure the larger
    // tables, hence the order set in ConRighe.
    if (a->RigheAltrui < Stato.range(2) && !Riempi(*a, int(Stato.range(2)))) {
        Stato.SkipWithError("righe non scritte");
        return;
    }
    const int Elementi = Dichiaranti * (1 + int(a->Quadri.size()));
    if (Stato.range(1) == 0) {
        TRipresaAscii r;
        const auto Esegui = [&] {
            if (!r.RipresaDaAscii(a->FileAscii, 1))
                Stato.SkipWithError(r.Errore().join(u' ').toStdString().c_str());
        };
        // Statements are counted on an import of their own, before the timed loop and before
        // allocations are counted, so that observing them weighs on neither figure.
        Stato.counters["istruzioni_per_elemento"] = double(IstruzioniInviate(Esegui)) / Elementi;
        Allocazioni = 0;
        // Switched on only around the loop, so the counter holds the allocations of the measured
        // imports.
        ContaAllocazioni = true;
        for (auto _ : Stato)
            Esegui();
        ContaAllocazioni = false;
        Stato.counters["allocazioni_per_elemento"] = double(Allocazioni) / Elementi / double(Stato.iterations());
    } else {
        QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
        struct TPreparate {
            std::unique_ptr<QSqlQuery> Cerca, Scrivi;
            bool Key2;
            int Colonne;
        };
        // Prepares the select and the update of a table with the same condition. It is called
        // before the measured loop, so the cost of preparing is not timed.
        const auto Prepara = [&](const QString& Tabella, bool Key2, const QStringList& Colonne) {
            TPreparate p{std::make_unique<QSqlQuery>(Db), std::make_unique<QSqlQuery>(Db), Key2, int(Colonne.size())};
            const QString Dove = Key2 ? QStringLiteral(" where key1 = ? and key2 = ?") : QStringLiteral(" where key1 = ?");
            p.Cerca->prepare(QStringLiteral("select key1 from ") + Tabella + Dove);
            QStringList Set;
            for (const QString& c : Colonne)
                Set << c + QStringLiteral(" = ?");
            // Set for every table, so the frontispiece, which has no value columns here, still
            // gets a valid update: set username = ? where key1 = ?.
            Set << QStringLiteral("username = ?");
            p.Scrivi->prepare(QStringLiteral("update ") + Tabella + QStringLiteral(" set ") + Set.join(u',') + Dove);
            return p;
        };
        std::vector<TPreparate> Preparate;
        Preparate.push_back(Prepara(GetNomeTabellaDaIdRes(3), false, {}));
        for (const TQuadro& q : std::as_const(a->Quadri))
            Preparate.push_back(Prepara(q.Tabella, q.Key2, q.Colonne));
        for (auto _ : Stato) {
            for (int i = 0; i < Dichiaranti; ++i) {
                // One transaction holds a taxpayer's 11 selects and 11 updates.
                Db.transaction();
                for (TPreparate& p : Preparate) {
                    const QString k = Dichiarante(i);
                    p.Cerca->bindValue(0, k);
                    if (p.Key2)
                        p.Cerca->bindValue(1, 1);
                    p.Cerca->exec();
                    p.Cerca->next();
                    // Next placeholder to bind, in the order of the update's text. With two
                    // columns and key2: values at 0 and 1, username at 2, key1 at 3, key2 at 4.
                    int b = 0;
                    // The same number the exchange file writes as 1.234,5.
                    for (int c = 0; c < p.Colonne; ++c)
                        p.Scrivi->bindValue(b++, QStringLiteral("1234.50000"));
                    p.Scrivi->bindValue(b++, QStringLiteral("vlr-imp-ascii-ZOV"));
                    p.Scrivi->bindValue(b++, k);
                    if (p.Key2)
                        p.Scrivi->bindValue(b++, 1);
                    p.Scrivi->exec();
                }
                Db.commit();
            }
        }
    }
    // An inverted rate is seconds divided by the value; with the value in thousands of elements
    // the result is milliseconds per element. For example, 2,200 elements in 1.1 s give 1.1 / 2.2
    // = 0.5.
    Stato.counters["ms_per_elemento"] = benchmark::Counter(double(Elementi) * Stato.iterations() / 1000.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- Telematic file ----

void RipresaTelematico(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    if (Stato.range(1) == 0) {
        TRipresaTelematico r;
        const auto Esegui = [&] {
            if (!r.RipresaDaMorvelant(a->FileTelematico, QStringLiteral("ZOV"), Dichiarante(0)))
                Stato.SkipWithError(r.Errore().join(u' ').toStdString().c_str());
        };
        Stato.counters["istruzioni_per_record"] = double(IstruzioniInviate(Esegui)) / DettagliTelematico;
        for (auto _ : Stato)
            Esegui();
    } else {
        QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
        std::vector<std::pair<std::unique_ptr<QSqlQuery>, std::unique_ptr<QSqlQuery>>> Preparate;
        for (const TMappaDef& m : std::as_const(a->Mappe)) {
            const QString Tabella = GetNomeTabellaDaIdRes(m.IdRes);
            const bool Key2 = EsisteCampo(Tabella, {QStringLiteral("key2")});
            // key2 is written into the text as 1, so key1 is the only key left to bind, whether or
            // not the table has key2.
            const QString Dove = Key2 ? QStringLiteral(" where key1 = ? and key2 = 1") : QStringLiteral(" where key1 = ?");
            auto c = std::make_unique<QSqlQuery>(Db);
            auto s = std::make_unique<QSqlQuery>(Db);
            c->prepare(QStringLiteral("select key1 from ") + Tabella + Dove);
            s->prepare(QStringLiteral("update ") + Tabella + QStringLiteral(" set newstatus = ?") + Dove);
            Preparate.emplace_back(std::move(c), std::move(s));
        }
        for (auto _ : Stato) {
            // A single transaction spans all 60 records, unlike the exchange file's reference with
            // one per taxpayer. Inside it run 60 x 4 = 240 selects and as many updates.
            Db.transaction();
            for (int r = 0; r < DettagliTelematico; ++r)
                for (auto& [Cerca, Scrivi] : Preparate) {
                    Cerca->bindValue(0, Dichiarante(0));
                    Cerca->exec();
                    Cerca->next();
                    Scrivi->bindValue(0, QString());
                    Scrivi->bindValue(1, Dichiarante(0));
                    Scrivi->exec();
                }
            Db.commit();
        }
    }
    Stato.counters["ms_per_record"] = benchmark::Counter(double(DettagliTelematico) * Stato.iterations() / 1000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- Deletion ----

QString DaCancellare(int i) {
    // The prefix differs from those of the other keys, so deleting these returns leaves the rows
    // of the import runs alone.
    return QStringLiteral("CANC%1").arg(i, 12, 10, QLatin1Char('0'));
}

void Cancellazione(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    // The returns of a run: a frontispiece and a row in two sections each.
    const QStringList Piene = {GetNomeTabellaDaIdRes(3), a->Quadri[0].Tabella, a->Quadri[1].Tabella};
    const auto Crea = [&] {
        for (const QString& t : Piene)
            ::Riempi(Db, QStringLiteral("insert into ") + t + QStringLiteral(" (key1) values (?)"), CancellazioniPerGiro,
                     [](int r) { return QVariantList{DaCancellare(r)}; });
    };
    // Read once, outside the measurement, and passed to each deletion.
    const QStringList Tabelle = TabelleDichiarazione();
    for (auto _ : Stato) {
        // Creating the returns is left out of the time. Each iteration deletes what it created, so
        // the next one can insert the same keys again.
        Stato.PauseTiming();
        Crea();
        Stato.ResumeTiming();
        if (Stato.range(1) == 0) {
            // A true answer from EliminaDichiarazione means failure.
            for (int i = 0; i < CancellazioniPerGiro; ++i)
                if (EliminaDichiarazione(DaCancellare(i), Tabelle))
                    Stato.SkipWithError("cancellazione non riuscita");
        } else {
            // Prepared inside the measured time, once per iteration: three statements spread over
            // 1,000 returns.
            std::vector<std::unique_ptr<QSqlQuery>> Elimina;
            for (const QString& t : Piene) {
                Elimina.push_back(std::make_unique<QSqlQuery>(Db));
                Elimina.back()->prepare(QStringLiteral("delete from ") + t + QStringLiteral(" where key1 = ?"));
            }
            for (int i = 0; i < CancellazioniPerGiro; ++i) {
                const QString k = DaCancellare(i);
                // The lock is taken before the transaction opens and given back after the commit,
                // so it covers the whole deletion of that return.
                StartLock(k, ltKey, QStringLiteral("Cancellazione"), true);
                Db.transaction();
                for (auto& q : Elimina) {
                    q->bindValue(0, k);
                    q->exec();
                }
                Db.commit();
                EndLock(k, ltKey);
            }
        }
    }
    // How many tables the program's path is given, to be read beside the three the reference
    // deletes from.
    Stato.counters["tabelle"] = double(Tabelle.size());
    Stato.counters["ms_per_cancellazione"] = benchmark::Counter(double(CancellazioniPerGiro) * Stato.iterations() / 1000.0,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The order of the arguments is what the benchmark reads by position: range(1) is the path and
// range(2) the rows. Rows are looped outside the path, so both paths meet tables of the same size,
// and 20,000 comes before 100,000 on each engine.
void ConRighe(benchmark::internal::Benchmark* b) {
    b->ArgNames({"motore", "percorso", "righe"});
    for (const TMotoreDB m : {mdSQLite, mdPostgreSQL})
        for (const int Righe : {20000, 100000})
            for (const int p : {0, 1})
                b->Args({m, p, Righe});
}

// One iteration is already a full import of 2,200 elements; the spread comes from the five
// repetitions, reported only as aggregates.
BENCHMARK(RipresaAscii)->Apply(ConRighe)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(RipresaTelematico)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Cancellazione)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
