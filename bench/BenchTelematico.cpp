// The supply writer. (1) 10,000 returns of record B and 9 detail records (675 items each): their
// packing into detail records and the final copy (the work file, the sort, the renumbering, record
// Z and the finished supply: 100,000 records), the items' own formatting left out of the clock,
// against raw buffered file I/O of the same records (written, read back by offset in sorted order,
// written). Counters: microseconds and index bytes per record, records per second. The writer's
// whole path (the items formatted too) is timed per return against its share of the batch goal.
// (2) On each engine, one return with rows in every table the 18 shipped maps read, written by
// GeneraTelematicoupf with the run's writer (its maps already read, so no map is read per return),
// against the same statements as plain prepared queries. Counters: statements and microseconds per
// return. (3) On each engine, the element writers of land, buildings, LC and RP for one return of
// 30 parcels and 30 buildings among property tables of 100,000 rows, 10 RP elements, 20 section
// III and 10 section IV rows (the section tables hold 10,000 rows of other returns), against the
// same statements as plain prepared queries. Counters: statements per return (those of the two
// working tables' build and drop apart), reads planned over a whole table, microseconds per
// return and their share of the supply writer's 1,500 per return. PostgreSQL runs when
// ZOV_PG_HOST names a server.
// (4) The final phase of a supply of 1,000 ISA-flagged returns (10 records each): the returns'
// records of a 20,000-record transfer file (and of one twice as long) merged into the supply and
// sorted, against raw buffered I/O of the same bytes (both files read, the result written).
// (5) The merge of two 50,000-record supplies against raw buffered I/O of the same bytes.
// (6) On each engine, event 200 (the batch supply, no user) over Arg(0) verified returns, each with
// the rows of (2): milliseconds and statements per return against the writer's 1.5 ms.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "computation/ServiziCalcolo.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "platform/Cp1252.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/LibComandiTelematico.h"
#include "telematic/LibMappeTelematico.h"
#include "telematic/LibUnisciTelematici.h"
#include "telematic/MakeZOV_2025.h"
#include "telematic/ScrittoriImmobili.h"
#include "telematic/ScrittoriRP.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

namespace {

constexpr int Dichiarazioni = 10000;
constexpr int DettagliPerDichiarazione = 9;
constexpr int Record = Dichiarazioni * (1 + DettagliPerDichiarazione);

// 16 characters, one per return.
QString Codice(int i) {
    return QStringLiteral("RSSMRA80A01H") + QString::number(i).rightJustified(4, u'0');
}

// The returns in an order that is not the sorted one, as a batch of selected returns comes.
std::vector<int> Ordine() {
    std::vector<int> o(Dichiarazioni);
    std::iota(o.begin(), o.end(), 0);
    std::shuffle(o.begin(), o.end(), std::mt19937(7));
    return o;
}

// The item lines of a return: 675 items of 9 modules.
const QStringList& CodiciVoci() {
    static const QStringList Codici = [] {
        QStringList c;
        for (int i = 0; i < 75 * DettagliPerDichiarazione; ++i)
            c << QStringLiteral("RN%1%2").arg(i / 5 + 1, 3, 10, QLatin1Char('0')).arg(i % 5 + 1, 3, 10, QLatin1Char('0'));
        return c;
    }();
    return Codici;
}

void Voci(MakeZOV_2025& w) {
    const QStringList& Codici = CodiciVoci();
    for (qsizetype v = 0; v < Codici.size(); ++v)
        w.Scrividettaglio(QString::number(v / 75 + 1), Codici[v], QString::number(v * 7 + 1), QStringLiteral("NU"), false);
}

// One supply of the 10,000 returns; Voci formats a return's items (Pausa: outside the clock).
bool Fornitura(benchmark::State& State, bool Pausa, qsizetype& Indice) {
    const QString Risultato = Cartella().filePath(QStringLiteral("RPF25.TEL"));
    static const std::vector<int> Sequenza = Ordine();
    MakeZOV_2025 w(Risultato, TELEMATICO);
    w.ScrivoBufferA(1, 1, QStringLiteral("A"));
    w.ScrivoRecordHd();
    for (const int d : Sequenza) {
        w.IniziaDichiarazione(Codice(d));
        w.ScrivoBufferA(1, 1, QStringLiteral("B"));
        w.ScrivoBufferA(2, 16, w.CodiceReale());
        w.ScrivoBufferN(18, 8, QStringLiteral("1"));
        w.ScrivoRecordHd();
        if (Pausa)
            State.PauseTiming();
        Voci(w);
        if (Pausa)
            State.ResumeTiming();
        w.ScrivoGenerico();
        w.ConcludiDichiarazione();
    }
    Indice = w.NumeroRecord();
    if (!w.Dealloca(true)) {
        State.SkipWithError(w.Errore().toStdString().c_str());
        return false;
    }
    return true;
}

void PreparaScrittore() {
    PrgConf.Dirs.Temp = Cartella().filePath(QStringLiteral("temp/"));
    PrgConf.AppInfo.UserName = QStringLiteral("rossi");
    // A supply is written only with the producer's partita IVA.
    PrgConf.Copyright.PartitaIva = QStringLiteral("12345678903");
}

// The packing and the final copy: each return begun, its record B, its item lines packed into
// detail records and appended to the work file; then the sort, the renumbering and record Z into
// the finished supply. The items' formatting is outside the clock.
void Impacchettamento(benchmark::State& State) {
    PreparaScrittore();
    qsizetype Indice = 0;
    for (auto _ : State)
        if (!Fornitura(State, true, Indice))
            break;
    State.counters["record"] = double(Indice);
    State.counters["us_per_record"] =
        benchmark::Counter(double(Record) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["record_al_secondo"] = benchmark::Counter(double(Record), benchmark::Counter::kIsIterationInvariantRate);
    State.counters["byte_indice_per_record"] = double(sizeof(TVoceIndice));
}

// The writer's whole path, the 675 items of each return formatted too: its share of the batch
// goal is at most 1,500 microseconds per return.
void Scrittore(benchmark::State& State) {
    PreparaScrittore();
    qsizetype Indice = 0;
    for (auto _ : State)
        if (!Fornitura(State, false, Indice))
            break;
    State.counters["us_per_dichiarazione"] = benchmark::Counter(
        double(Dichiarazioni) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The reference: the same 100,000 records written to a file, read back by offset in sorted
// order and written to the result, with buffered file I/O and nothing else.
void IODiretto(benchmark::State& State) {
    const QString Lavoro = Cartella().filePath(QStringLiteral("diretto.tel"));
    const QString Risultato = Cartella().filePath(QStringLiteral("diretto-risultato.tel"));
    const std::vector<int> Sequenza = Ordine();
    QByteArray r(1900, ' ');
    for (auto _ : State) {
        QFile f(Lavoro);
        if (!f.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            State.SkipWithError("file di lavoro");
            break;
        }
        std::vector<std::pair<int, qint64>> Posizioni;
        Posizioni.reserve(Record);
        for (const int d : Sequenza)
            for (int k = 0; k <= DettagliPerDichiarazione; ++k) {
                r[0] = k == 0 ? 'B' : 'C';
                Posizioni.emplace_back(d * 16 + k, f.pos());
                f.write(r);
            }
        f.flush();
        std::sort(Posizioni.begin(), Posizioni.end());
        QFile o(Risultato);
        if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            State.SkipWithError("file risultato");
            break;
        }
        for (const auto& p : Posizioni) {
            f.seek(p.second);
            o.write(f.read(1900));
        }
        o.close();
        benchmark::DoNotOptimize(o.size());
    }
    State.counters["us_per_record"] =
        benchmark::Counter(double(Record) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["record_al_secondo"] = benchmark::Counter(double(Record), benchmark::Counter::kIsIterationInvariantRate);
}

// ---- (2) one return through the maps, on each engine ----

constexpr int Ripetizioni = 200;
const QString Chiave = QStringLiteral("RSSMRA80A01H501U");

struct TAmbiente : TAmbienteMotore {
    std::unique_ptr<MakeZOV_2025> Scrittore;
};

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("telematico"), Popola, [](TAmbiente& a) {
    ImpostaScrittoreCorrente(nullptr);
    a.Scrittore.reset();
});

// The rows of the return in the tables the shipped maps read: in each, the first three numbers a
// map writes as they stand (a table two maps read gets both maps' columns).
QStringList RigheDelleMappe(const QString& Chiave) {
    std::map<QString, QStringList> Colonne; // table -> "column=value"
    const QDir Modello(PercorsoSorgenti("/model/"));
    int Valore = 10;
    for (const TPassoTelematico& p : GeneraTelematicoupfPassi()) {
        QFile f(Modello.filePath(QLatin1String(p.Mappa) + QStringLiteral(".DEF")));
        if (p.Azione != apMappa || p.Condizione == cpTabellaSenzaRighe || !f.open(QIODevice::ReadOnly))
            continue;
        const QString Tabella = GetNomeTabellaDaIdRes(p.IdRes, 0);
        TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + Tabella + QStringLiteral(" where 1 = 0")));
        if (!Q)
            continue;
        QStringList& Righe = Colonne[Tabella];
        if (Righe.isEmpty() && Q->FindField(QStringLiteral("key2")))
            Righe << QStringLiteral("key2=1");
        int Scritte = 0;
        for (const TRigaMappa& r : LeggiMappa(QLatin1String(p.Mappa), DecodificaCp1252(f.readAll())).Righe)
            if ((r.Formato == QStringLiteral("NU") || r.Formato == QStringLiteral("N")) && Scritte < 3) {
                // An amount takes two digits; a numeric code one, which fits the narrowest code column.
                const int v = ++Valore % 90 + 10;
                Righe << Q->Fields(r.Colonna - 1)->FieldName().toLower() + u'=' +
                             QString::number(r.Formato == QStringLiteral("N") ? v % 9 + 1 : v);
                ++Scritte;
            }
    }
    QStringList Istruzioni;
    for (const auto& [Tabella, Campi] : Colonne) {
        QStringList Nomi{QStringLiteral("key1")}, Valori{u'\'' + Chiave + u'\''};
        for (const QString& c : Campi) {
            Nomi << c.section(u'=', 0, 0);
            Valori << c.section(u'=', 1);
        }
        Istruzioni << QStringLiteral("insert into ") + Tabella + QStringLiteral(" (") + Nomi.join(u',') +
                          QStringLiteral(") values (") + Valori.join(u',') + u')';
    }
    return Istruzioni;
}

// The observed statements of one return sent Volte times per iteration as plain prepared queries;
// Prepara readies the connection once, before the first.
void Ripeti(benchmark::State& State, const QSqlDatabase& Db, const QList<TInviata>& Inviate, int Volte,
            const std::function<void()>& Prepara = {}) {
    // The replay keeps a reference to the passes: they live here.
    const std::vector<QList<TInviata>> Passi(size_t(Volte), Inviate);
    TRipetizione ripetizione(Db, Passi);
    if (Prepara)
        Prepara();
    MisuraRipetizione(State, ripetizione);
}

// ---- (3) the element writers ----

constexpr int RigheImmobili = 100000;
constexpr int ImmobiliDichiarazione = 30;
constexpr int RigheAltreDichiarazioni = 10000;
constexpr int RipetizioniScrittori = 20;

// Row r of a table: the return's for the first Propri rows, then Per rows of each other return.
QString ChiaveRiga(int r, int Propri, int Per) {
    return r < Propri ? Chiave : QStringLiteral("CF%1").arg(r / Per, 14, 10, QLatin1Char('0'));
}

// The property tables and the sections the element writers read, the return's rows among those of
// many other returns; the error text when they cannot be written.
QString PopolaScrittori(const QSqlDatabase& Db) {
    if (!InstallaTabelleImmobili())
        return QStringLiteral("tabelle degli immobili non create");
    for (const int IdRes : {28, 71, 74})
        if (!UniDB->CreaTabella(IdRes, {}, {}, false, true))
            return QStringLiteral("tabelle delle sezioni non create");
    const QString Immobili = QString::fromLatin1(NomeFileResImmobili);
    const auto Elemento = [](int r, int Propri, int Per) { return r < Propri ? r + 1 : r % Per + 1; };
    bool Riuscito =
        Riempi(Db,
               QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(IdResTerreni, 0, Immobili) +
                   QStringLiteral(" (key1, key2, idterreno, soggirpef, valoredom, valoreagr, titolo, ggpossesso, possesso, "
                                  "quotadom, quotacan, quotaagr) values (?, ?, ?, 'X', 100.5, 80, '1', 365, 100, 10, 5, 3)"),
               RigheImmobili,
               [&](int r) {
                   return QVariantList{ChiaveRiga(r, ImmobiliDichiarazione, ImmobiliDichiarazione),
                                       Elemento(r, ImmobiliDichiarazione, ImmobiliDichiarazione), QStringLiteral("T%1").arg(r)};
               }) &&
        Riempi(Db,
               QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(IdResFabbricati, 0, Immobili) +
                   QStringLiteral(" (key1, key2, idfabbrica, soggirpef, renditair, utilizzo, giorniposs, possesso, impirpef, "
                                  "cedsecca21, nordine, nmodello, dataregist, nregistr, nordine_cin, codice_cin) "
                                  "values (?, ?, ?, 'X', 1000, '3', 365, 100, 1200, 10, ?, ?, ?, ?, ?, ?)"),
               RigheImmobili,
               [&](int r) {
                   // A contract on every third building, a CIN code on every other.
                   const bool Contratto = r % 3 == 0, Cin = r % 2 == 0;
                   return QVariantList{ChiaveRiga(r, ImmobiliDichiarazione, ImmobiliDichiarazione),
                                       Elemento(r, ImmobiliDichiarazione, ImmobiliDichiarazione),
                                       QStringLiteral("F%1").arg(r),
                                       Contratto ? QString::number(r % 30 + 1) : QString(),
                                       Contratto ? QStringLiteral("1") : QString(),
                                       Contratto ? QStringLiteral("15/03/2024") : QString(),
                                       Contratto ? QStringLiteral("N%1").arg(r) : QString(),
                                       Cin ? QString::number(r % 30 + 1) : QString(),
                                       Cin ? QStringLiteral("IT015146C2ABCDE%1").arg(r % 100, 3, 10, QLatin1Char('0')) : QString()};
               });
    // The sections: the return's rows first (as many as Propri), then as many of each other return.
    const struct {
        int IdRes;
        const char* Colonne;
        const char* Valori;
        int Propri;
    } Sezioni[] = {
        {11, "e8_sp, e8_1, e8, e9_sp, e9_1, e9, e32, e80_5", "100, '29', 50, 30, '1', 25, 10, 20", 10},
        {71, "anno, spetta50, spetta65, importo, dc_nimmob, dc_codcom, arr_nrata, arr_spesa, arr_rata, rata_50",
         "'2022', 500, 100, 1000, '1', 'F205', '1', 100, 10, 50", 20},
        {74, "intervento, anno, imp_spesa, imp_rata, imp_rata_50", "'1', '2021', 1000, 100.1, 10", 10},
        {28, "rb011001, rb011003, acc1cedola", "11, 14, 200.5", 1},
    };
    for (const auto& z : Sezioni) {
        const bool Elementi = z.Propri > 1;
        Riuscito = Riuscito &&
                         Riempi(Db,
                                QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(z.IdRes) + QStringLiteral(" (key1, ") +
                                    (Elementi ? QStringLiteral("key2, ") : QString()) + QLatin1String(z.Colonne) +
                                    QStringLiteral(") values (?, ") + (Elementi ? QStringLiteral("?, ") : QString()) +
                                    QLatin1String(z.Valori) + u')',
                                RigheAltreDichiarazioni + z.Propri, [&](int r) {
                                    QVariantList v{ChiaveRiga(r, z.Propri, z.Propri)};
                                    if (Elementi)
                                        v << Elemento(r, z.Propri, z.Propri);
                                    return v;
                                });
    }
    if (!Riuscito)
        return QStringLiteral("righe degli scrittori non scritte: ") + Db.lastError().text();
    RegistraServiziCalcolo();
    return {};
}

// The element writers of land, buildings, RP and LC for the return, as the steps run them (without
// those of land and buildings, the writers that read no working table); false when one refused it.
bool ScriviElementi(MakeZOV_2025& w, bool ConImmobili) {
    using TScrittore = void (*)(TCreaTelematico&);
    static constexpr TScrittore Scrittori[] = {ScriviQuadroRA,     ScriviQuadroRB,    ScriviSpeseRP, ScriviTotaliRPDaRN,
                                               ScriviSezioneIIIRP, ScriviSezioneIVRP, ScriviQuadroLC};
    try {
        w.IniziaDichiarazione(Chiave);
        for (const TScrittore Scrittore : std::span(Scrittori).subspan(ConImmobili ? 0 : 2))
            Scrittore(w);
        w.PuliscoFileTemporaneo();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The statements of the two working tables' build and drop alone.
qint64 IstruzioniTabelleDiLavoro() {
    const std::vector<QList<TInviata>> inviate = OsservaIstruzioni(1, [](int) {
        bool r = true;
        for (const auto& [Tipo, Nome] : {std::pair{0, "#TerreniIrpef"}, {1, "#FabbricatiIrpef"}})
            r = EseguiServizio(&TServiziProgramma::GeneraTabellaImmobiliIrpef, Tipo, QString::fromLatin1(Nome)) &&
                UniDB->EliminaTabella(QString::fromLatin1(Nome)) && r;
        return r;
    });
    return inviate.empty() ? -1 : inviate.front().size();
}

// Argument 1: 0 the writers, 1 the same statements as plain prepared queries. Argument 2: 0 every
// writer, 1 those that read no working table (RP and LC).
void ScrittoriElementi(benchmark::State& State) {
    TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Chiave;
    MakeZOV_2025& w = *a->Scrittore;
    const bool ConImmobili = State.range(2) == 0;
    const std::vector<QList<TInviata>> inviate = OsservaIstruzioni(1, [&](int) { return ScriviElementi(w, ConImmobili); });
    if (inviate.empty()) {
        State.SkipWithError("scrittori non riusciti");
        return;
    }
    const QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    const QString Immobili = QString::fromLatin1(NomeFileResImmobili);
    const QStringList Tabelle{GetNomeTabellaDaIdRes(IdResTerreni, 0, Immobili), GetNomeTabellaDaIdRes(IdResFabbricati, 0, Immobili),
                              GetNomeTabellaDaIdRes(11), GetNomeTabellaDaIdRes(19), GetNomeTabellaDaIdRes(28),
                              GetNomeTabellaDaIdRes(71), GetNomeTabellaDaIdRes(74)};
    // The reads of the tables of every return (the working tables hold the return's rows only; the
    // structure read "where 1=?" reads no row; their build is bench_immobili_irpef's). PostgreSQL
    // told to avoid scans still plans one for a read that no index serves.
    const TMotoreDB Motore = TMotoreDB(State.range(0));
    QSqlQuery Impostazione(Db);
    if (Motore == mdPostgreSQL)
        Impostazione.exec(QStringLiteral("set enable_seqscan = off"));
    int Intere = 0;
    for (const TInviata& i : inviate.front())
        if (i.Testo.startsWith(QLatin1String("select ")) && !i.Testo.contains(QLatin1String("where 1=?")) &&
            NominaUnaTabella(i.Testo, Tabelle, QStringLiteral(" from ")) && LetturaIntera(Db, Motore, i))
            ++Intere;
    if (Motore == mdPostgreSQL)
        Impostazione.exec(QStringLiteral("reset enable_seqscan"));
    if (State.range(1) == 0) {
        for (auto _ : State)
            for (int i = 0; i < RipetizioniScrittori; ++i)
                if (!ScriviElementi(w, ConImmobili)) {
                    State.SkipWithError("scrittura non riuscita");
                    return;
                }
    } else {
        // Each pass makes the working tables and drops them, as the writers do: none at its start.
        Ripeti(State, Db, inviate.front(), RipetizioniScrittori, [&] {
            for (const char* Nome : {"\"#terreniirpef\"", "\"#fabbricatiirpef\""})
                QSqlQuery(Db).exec(QStringLiteral("drop table if exists ") + QLatin1String(Nome));
        });
    }
    const qint64 Lavoro = ConImmobili ? IstruzioniTabelleDiLavoro() : 0;
    State.counters["istruzioni_per_dichiarazione"] = double(inviate.front().size());
    State.counters["istruzioni_tabelle_di_lavoro"] = double(Lavoro);
    State.counters["istruzioni_scrittori"] = double(inviate.front().size() - Lavoro);
    State.counters["letture_intere"] = Intere;
    State.counters["us_per_dichiarazione"] = benchmark::Counter(
        double(RipetizioniScrittori) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The share of the supply writer's 1,500 microseconds per return, in percent.
    State.counters["quota_percento_di_1500us"] = benchmark::Counter(
        double(RipetizioniScrittori) * 1e-6 * 1500 / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The model's tables, the return's rows in each table a shipped map reads, the maps in the work
// folder, and the run's writer with its maps read by a first pass.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    PrgConf.AppInfo.UserName = QStringLiteral("rossi");
    PrgConf.Copyright.PartitaIva = QStringLiteral("12345678903");
    PrgConf.SelDich.IdRes = 3;
    PrgConf.Dirs.Temp = Cartella().filePath(QStringLiteral("temp%1/").arg(int(Motore)));
    QDir().mkpath(PrgConf.Dirs.Temp);
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("database di prova non disponibile");
    // Every table a step reads, as the program has them: a map's table, and the section whose rows
    // a step asks about first.
    QSet<int> Tabelle{0, 500, 3};
    for (const TPassoTelematico& p : GeneraTelematicoupfPassi()) {
        const bool righe = p.Condizione == cpTabellaConRighe || p.Condizione == cpTabellaSenzaRighe;
        for (const int IdRes : {p.Azione == apMappa ? p.IdRes : 0, righe ? p.Valore : 0})
            if (IdRes > 0 && !GetNomeTabellaDaIdRes(IdRes, 0).isEmpty())
                Tabelle << IdRes;
    }
    if (!CreaTabelle(Tabelle.values()))
        return QStringLiteral("tabelle del modello non create");
    const QDir Modello(PercorsoSorgenti("/model/"));
    for (const QString& f : Modello.entryList({QStringLiteral("*.DEF")}, QDir::Files))
        QFile::copy(Modello.filePath(f), PrgConf.Dirs.Temp + f);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    const QStringList Righe = QStringList{
        "insert into " + GetNomeTabellaDaIdRes(0) + " (key1, cogn_rag_s, nome) values ('" + Chiave + "', 'ROSSI', 'MARIO')",
        "insert into " + GetNomeTabellaDaIdRes(3) + " (key1, scelta8x1000, qc_rc, qc_rn) values ('" + Chiave + "', '3', 'X', 'X')",
    } + RigheDelleMappe(Chiave);
    for (const QString& r : Righe)
        if (!q.exec(r))
            return QStringLiteral("righe di prova non scritte: ") + r + QStringLiteral(": ") + q.lastError().text();
    if (QString Errore = PopolaScrittori(QSqlDatabase::database(a.NomeConnessioneDiretta, false)); !Errore.isEmpty())
        return Errore;
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Chiave;
    try {
        a.Scrittore = std::make_unique<MakeZOV_2025>(Cartella().filePath(QStringLiteral("RPF25-%1.TEL").arg(int(Motore))),
                                                     TELEMATICO);
    } catch (const Exception& e) {
        return e.Message();
    }
    ImpostaScrittoreCorrente(a.Scrittore.get());
    return GeneraTelematicoupf(Chiave, false, false) == 0 ? QString() : QStringLiteral("prima scrittura non riuscita");
}

// Argument 1: 0 GeneraTelematicoupf, 1 the same statements as plain prepared queries.
void Dichiarazione(benchmark::State& State) {
    TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    ImpostaScrittoreCorrente(a->Scrittore.get());
    const std::vector<QList<TInviata>> inviate =
        OsservaIstruzioni(1, [](int) { return GeneraTelematicoupf(Chiave, false, false) == 0; });
    if (inviate.empty()) {
        State.SkipWithError("istruzioni del programma non osservate");
        return;
    }
    for (const TInviata& i : inviate.front())
        if (i.Testo.contains(QLatin1String("tbl_file"), Qt::CaseInsensitive)) {
            State.SkipWithError("una mappa letta per dichiarazione");
            return;
        }
    if (State.range(1) == 0) {
        for (auto _ : State)
            for (int i = 0; i < Ripetizioni; ++i)
                if (GeneraTelematicoupf(Chiave, false, false) != 0) {
                    State.SkipWithError("scrittura non riuscita");
                    return;
                }
    } else {
        Ripeti(State, QSqlDatabase::database(a->NomeConnessioneDiretta, false), inviate.front(), Ripetizioni);
    }
    State.counters["istruzioni_per_dichiarazione"] = double(inviate.front().size());
    State.counters["us_per_dichiarazione"] = benchmark::Counter(
        double(Ripetizioni) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each engine, the program's path (0) and the plain statements (1); with Terzo, a third argument
// of that name taking 0 and 1.
void MotoriEPercorsi(benchmark::internal::Benchmark* b, const char* Terzo) {
    std::vector<std::string> Nomi{"motore", "percorso"};
    if (Terzo)
        Nomi.emplace_back(Terzo);
    b->ArgNames(Nomi)->UseRealTime()->Unit(benchmark::kMillisecond);
    for (const int Motore : {mdSQLite, mdPostgreSQL})
        for (const int Valore : Terzo ? std::vector<int>{0, 1} : std::vector<int>{-1})
            for (const int Percorso : {0, 1})
                b->Args(Valore < 0 ? std::vector<int64_t>{Motore, Percorso} : std::vector<int64_t>{Motore, Percorso, Valore});
}

// A file of records of the taxpayers Codici(i) for i in [Da, A), Per records each, of types
// cycling through Tipi, with record A and Z around them when Testa.
void ScriviRecord(const QString& Nome, int Da, int A, int Per, const char* Tipi, bool Testa) {
    QFile f(Nome);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray r(1900, ' ');
    r[1897] = 'A';
    r[1898] = '\r';
    r[1899] = '\n';
    const auto Scrivi = [&](char Tipo, const QString& c, int Modulo) {
        r[0] = Tipo;
        r.replace(1, 16, c.toLatin1().leftJustified(16, ' ', true));
        r.replace(17, 8, QByteArray::number(Modulo).rightJustified(8, ' '));
        f.write(r);
    };
    if (Testa)
        Scrivi('A', {}, 0);
    const qsizetype NumeroTipi = qsizetype(std::strlen(Tipi));
    for (int i = Da; i < A; ++i)
        for (int n = 0; n < Per; ++n)
            Scrivi(Tipi[n % NumeroTipi], Codice(i), n / int(NumeroTipi) + 1);
    if (Testa)
        Scrivi('Z', {}, 0);
}

// The reference: each input read in blocks, the result written, nothing else.
void CopiaDiretta(const QStringList& Ingressi, const QString& Uscita) {
    QFile o(Uscita);
    if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray b(512 * 1900, Qt::Uninitialized);
    for (const QString& i : Ingressi) {
        QFile f(i);
        if (!f.open(QIODevice::ReadOnly))
            return;
        for (qint64 n; (n = f.read(b.data(), b.size())) > 0;)
            o.write(b.constData(), n);
    }
}

constexpr int Isa = 1000;

// The ISA final phase: the supply of 1,000 flagged returns and a transfer file of Arg(0) records
// (the flagged taxpayers' 5 each, the rest of others); Arg(1) 1 times the raw copy instead.
void FaseFinaleIsa(benchmark::State& State) {
    PreparaScrittore();
    QDir().mkpath(PrgConf.Dirs.Temp);
    PrgConf.Dirs.ISA = Cartella().filePath(QStringLiteral("isa/"));
    QDir().mkpath(PrgConf.Dirs.ISA);
    const int Trasferiti = int(State.range(0));
    const QString Lavoro = PrgConf.Dirs.Temp + QStringLiteral("REDTMP");
    const QString Finale = Cartella().filePath(QStringLiteral("finale-isa.tel"));
    ScriviRecord(Lavoro, 0, Isa, 10, "BCCCCCCCCC", true);
    // The flagged taxpayers' records, then those of others to make up the length.
    ScriviRecord(NomeFileISA(), 0, Isa, 5, "PQR", false);
    ScriviRecord(NomeFileISA() + QStringLiteral(".altri"), 2 * Isa, 2 * Isa + (Trasferiti - 5 * Isa) / 5, 5, "PQR",
                 false);
    {
        QFile a(NomeFileISA() + QStringLiteral(".altri"));
        QFile t(NomeFileISA());
        if (a.open(QIODevice::ReadOnly) && t.open(QIODevice::Append))
            t.write(a.readAll());
    }
    QStringList Lista;
    for (int i = 0; i < Isa; ++i)
        Lista << Codice(i);
    for (auto _ : State) {
        if (State.range(1)) {
            CopiaDiretta({Lavoro, NomeFileISA()}, Finale);
        } else if (!generazionetelematico(Lavoro, Finale, Lista, TFileIntero::Sostituisce)) {
            State.SkipWithError("fase finale");
            break;
        }
    }
    State.counters["record_trasferiti"] = Trasferiti;
}

// The merge of two supplies of 50,000 records about the same taxpayers; Arg(0) 1 times the raw
// copy instead.
void UnioneDueFile(benchmark::State& State) {
    PreparaScrittore();
    QDir().mkpath(PrgConf.Dirs.Temp);
    const QString Uno = Cartella().filePath(QStringLiteral("uno.tel"));
    const QString Due = Cartella().filePath(QStringLiteral("due.tel"));
    const QString Finale = Cartella().filePath(QStringLiteral("unito.tel"));
    ScriviRecord(Uno, 0, 5000, 10, "BCCCCCCCCC", true);
    ScriviRecord(Due, 0, 5000, 10, "BCCCCCCCCC", true);
    for (auto _ : State) {
        if (State.range(0)) {
            CopiaDiretta({Uno, Due}, Finale);
            continue;
        }
        TUnisciTEL u(Finale, {}, Uno, Due);
        if (!u.UnisciDisk(false) || !u.Dealloca(false)) {
            State.SkipWithError("unione");
            break;
        }
    }
}

// The return of (2) copied to Quante returns of keys "RSSMRA80A0" + 100001..., every one verified,
// and an intermediary: the database as event 200 finds it. Why it could not, or nothing.
QString MoltiplicaDichiarazioni(TAmbiente& a, int Quante) {
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    if (!UniDB->EsisteTabella(GetNomeTabellaDaIdRes(201), false) && !UniDB->CreaTabella(201, {}, {}, false, true))
        return QStringLiteral("tabella degli intermediari non creata");
    QStringList Istruzioni{
        QStringLiteral("drop table if exists bench_numeri"), QStringLiteral("create table bench_numeri (n integer)"),
        QStringLiteral("insert into bench_numeri (n) with recursive c(n) as (select 1 union all select n + 1 from c "
                       "where n < %1) select n from c")
            .arg(Quante),
        QStringLiteral("delete from ") + GetNomeTabellaDaIdRes(201),
        QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(201) +
            QStringLiteral(" (key1, cognome, nome, tipo_utent) values ('RSSMRA45C12F205C', 'ROSSI', 'MARIO', '10')")};
    QSet<int> Tabelle{0, 3};
    for (const TPassoTelematico& p : GeneraTelematicoupfPassi())
        if (p.Azione == apMappa && !GetNomeTabellaDaIdRes(p.IdRes, 0).isEmpty())
            Tabelle << p.IdRes;
    for (const int IdRes : Tabelle) {
        const QString t = GetNomeTabellaDaIdRes(IdRes, 0);
        QStringList Colonne;
        {
            TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + t + QStringLiteral(" where 1 = 0")));
            if (!Q)
                return QStringLiteral("tabella non letta: ") + t;
            for (int i = 0; i < Q->FieldCount(); ++i)
                if (const QString c = Q->Fields(i)->FieldName().toLower(); c != QLatin1String("key1"))
                    Colonne << c;
        }
        Istruzioni << QStringLiteral("delete from ") + t + QStringLiteral(" where key1 <> '") + Chiave + u'\'';
        Istruzioni << QStringLiteral("insert into ") + t + QStringLiteral(" (key1, ") + Colonne.join(u',') +
                          QStringLiteral(") select 'RSSMRA80A0' || (100000 + n), ") + Colonne.join(u',') +
                          QStringLiteral(" from ") + t + QStringLiteral(", bench_numeri where key1 = '") + Chiave + u'\'';
    }
    // The copies are the verified returns; the model return stays, unverified, for the next run.
    Istruzioni << QStringLiteral("update ") + GetNomeTabellaDaIdRes(3) + QStringLiteral(" set key20 = 'X'")
               << QStringLiteral("update ") + GetNomeTabellaDaIdRes(3) + QStringLiteral(" set key20 = null where key1 = '") +
                      Chiave + u'\'';
    for (const QString& i : Istruzioni)
        if (!q.exec(i))
            return i + QStringLiteral(": ") + q.lastError().text();
    return {};
}

// Event 200 over Arg(0) returns: every verified return into the porting folder, no window.
void Evento200(benchmark::State& State) {
    TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    const int Quante = int(State.range(1));
    if (const QString e = MoltiplicaDichiarazioni(*a, Quante); !e.isEmpty()) {
        State.SkipWithError(e.toStdString().c_str());
        return;
    }
    PrgConf.Dirs.Porting = Cartella().filePath(QStringLiteral("porting/"));
    PrgConf.AppInfo.SiglaTel = QStringLiteral("RPF25");
    QDir().mkpath(PrgConf.Dirs.Porting);
    PrgConf.CommandLine.ExpoDV = true;
    const std::vector<QList<TInviata>> inviate = OsservaIstruzioni(1, [](int) { return createlematicoDV(); });
    for (auto _ : State)
        if (!createlematicoDV()) {
            State.SkipWithError("evento 200 non riuscito");
            break;
        }
    PrgConf.CommandLine.ExpoDV = false;
    if (!inviate.empty())
        State.counters["istruzioni_per_dichiarazione"] = double(inviate.front().size()) / Quante;
    State.counters["ms_per_dichiarazione"] = benchmark::Counter(
        double(Quante) * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(Dichiarazione)->Apply([](benchmark::internal::Benchmark* b) { MotoriEPercorsi(b, nullptr); });
BENCHMARK(ScrittoriElementi)->Apply([](benchmark::internal::Benchmark* b) { MotoriEPercorsi(b, "senza_immobili"); });
BENCHMARK(Impacchettamento)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Scrittore)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IODiretto)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FaseFinaleIsa)
    ->ArgNames({"trasferiti", "diretto"})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({40000, 0})
    ->Args({40000, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Evento200)
    ->ArgNames({"motore", "dichiarazioni"})
    ->Args({mdSQLite, 10000})
    ->Args({mdPostgreSQL, 10000})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UnioneDueFile)->ArgNames({"diretto"})->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
