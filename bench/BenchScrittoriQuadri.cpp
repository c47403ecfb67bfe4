// The element writers of AC, RR, RH, RL, RM, RC, RS, NR, RW and DI for one return, on each engine:
// 10 condominiums with 60 suppliers, 40 RR rows in 8 management codes, 20 + 20 RH rows, 10 RS rows
// (two registry codes and a municipality each), 100 DI rows, among the rows of 2,000 other returns
// in every table; against the same statements as plain prepared queries. Counters: statements per
// return, those of them that read the registry, the reads of DI's table, microseconds per return
// and their share of the supply writer's 1,500 per return. PostgreSQL runs when ZOV_PG_HOST names
// a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/sessione/LibDB.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/MakeZOV_2025.h"
#include "telematic/ScrittoriACRR.h"
#include "telematic/ScrittoriRHRS.h"
#include "telematic/ScrittoriRUDI.h"

#include <QDir>

namespace {

constexpr int Ripetizioni = 20;
constexpr int AltreDichiarazioni = 2000;
const QString Chiave = QStringLiteral("RSSMRA80A01H501U");

struct TAmbiente : TAmbienteMotore {
    std::unique_ptr<MakeZOV_2025> Scrittore;
};

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("scrittori_quadri"), Popola, [](TAmbiente& a) {
    ImpostaScrittoreCorrente(nullptr);
    a.Scrittore.reset();
});

// A registry code of the benchmark: condominiums "C", suppliers "F", RS's persons "S".
QString Codice(char Tipo, int n) {
    return QLatin1Char(Tipo) + QStringLiteral("BNCH80A01F20%1").arg(n, 3, 10, QLatin1Char('0'));
}
// The return of row r: the benchmark's return for the first Propri rows, then Per rows of each
// other return.
QString ChiaveRiga(int r, int Propri, int Per) {
    return r < Propri ? Chiave : QStringLiteral("CF%1").arg((r - Propri) / Per, 14, 10, QLatin1Char('0'));
}
int ElementoRiga(int r, int Propri, int Per) {
    return r < Propri ? r + 1 : (r - Propri) % Per + 1;
}

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    ImpostaUtente();
    // A supply is written only with the producer's partita IVA.
    PrgConf.Copyright.PartitaIva = QStringLiteral("12345678903");
    PrgConf.Dirs.Temp = Cartella().filePath(QStringLiteral("temp%1/").arg(int(Motore)));
    QDir().mkpath(PrgConf.Dirs.Temp);
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("database di prova non disponibile");
    if (!CreaTabelle({0, 500, 3, 7, 15, 16, 22, 25, 33, 34, 37, 39, 84, 92, 95, 96}))
        return QStringLiteral("tabelle del modello non create");
    if (!CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/tbgen_cfdati15.csv")))
        return QStringLiteral("comuni non caricati");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    const auto Tabella = [](int IdRes) { return GetNomeTabellaDaIdRes(IdRes); };
    // The registry: every code the return names, among the cards of the other returns.
    bool Riuscito = Riempi(Db, QStringLiteral("insert into ") + Tabella(0) +
                                   QStringLiteral(" (key1, cogn_rag_s, nome, sesso, luogonasci, prov_nasci) "
                                                  "values (?, ?, 'ANNA', 'F', 'MILANO', 'MI')"),
                           80 + AltreDichiarazioni, [](int r) {
                               const QString c = r < 10 ? Codice('C', r) : r < 70 ? Codice('F', r - 10) : r < 80 ? Codice('S', r - 70)
                                                                                                       : ChiaveRiga(r - 80, 0, 1);
                               return QVariantList{c, QStringLiteral("COGNOME %1").arg(r)};
                           });
    const struct {
        int IdRes;
        const char* Colonne; // after key1 and key2
        int Propri;
        std::function<QVariantList(int)> Valori; // the row's values after key1 and key2 (k from 0)
    } Sezioni[] = {
        {95, "ac001001, ac002001, ac002005", 10,
         [](int k) { return QVariantList{Codice('C', k % 10), QStringLiteral("F205"), QStringLiteral("12")}; }},
        {96, "collegam, ac002011, ac002012", 60,
         [](int k) { return QVariantList{Codice('C', k % 60 / 6), Codice('F', k % 60), 100 + k % 60}; }},
        {37, "r1, rr002003, r2_21, r2_33", 40,
         [](int k) { return QVariantList{QString(QLatin1Char('A' + k % 8)), 1000 + k, 10, 5}; }},
        {33, "r7_5, r10", 2, [](int k) { return QVariantList{100 + k, 5}; }},
        {25, "cod_fisc_, c4, c8", 20, [](int k) { return QVariantList{QStringLiteral("SOC%1").arg(k), 1000, 10}; }},
        {22, "cod_fisc_, c8, c14a", 20, [](int k) { return QVariantList{QStringLiteral("ASS%1").arg(k), 20, QStringLiteral("X")}; }},
        {34, "cod_fisc_1, cod_fisc_2, rs038005", 10,
         [](int k) { return QVariantList{Codice('S', k % 10), Codice('F', k % 10), QStringLiteral("F205")}; }},
        {84, "di001001, di001002, di001003, di001004", 100,
         [](int k) { return QVariantList{QStringLiteral("%1").arg(k % 100, 4, 10, QLatin1Char('0')), QStringLiteral("2021"), 10 + k % 100, 20}; }},
        {92, "rw0101, rw0105, rw0201, rw0205", 3, [](int k) { return QVariantList{QStringLiteral("1"), 0, QStringLiteral("2"), 1500 + k}; }},
    };
    for (const auto& z : Sezioni) {
        const int Colonne = int(QString::fromLatin1(z.Colonne).count(u',')) + 1;
        QStringList Segni(Colonne + 2, QStringLiteral("?"));
        Riuscito = Riuscito &&
                   Riempi(Db,
                          QStringLiteral("insert into ") + Tabella(z.IdRes) + QStringLiteral(" (key1, key2, ") +
                              QLatin1String(z.Colonne) + QStringLiteral(") values (") + Segni.join(u',') + u')',
                          z.Propri + AltreDichiarazioni * std::min(z.Propri, 5), [&](int r) {
                              const int Per = std::min(z.Propri, 5);
                              QVariantList v{ChiaveRiga(r, z.Propri, Per), ElementoRiga(r, z.Propri, Per)};
                              return v + z.Valori(r < z.Propri ? r : ElementoRiga(r, z.Propri, Per) - 1);
                          });
    }
    for (const auto& [IdRes, Colonne, Valori] :
         {std::tuple{15, "l1_2, l2_2, l16_1", "100, 50, 10"}, std::tuple{16, "rm022001, rm022002", "10, 20"},
          std::tuple{7, "key2, rc009001", "1, 90"}, std::tuple{39, "nr028001", "'SBNCH80A01F20000'"},
          std::tuple{3, "key13", "'X'"}})
        Riuscito = Riuscito && QSqlQuery(Db).exec(QStringLiteral("insert into ") + Tabella(IdRes) + QStringLiteral(" (key1, ") +
                                                  QLatin1String(Colonne) + QStringLiteral(") values ('") + Chiave +
                                                  QStringLiteral("', ") + QLatin1String(Valori) + u')');
    if (!Riuscito)
        return QStringLiteral("righe di prova non scritte: ") + Db.lastError().text();
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Chiave;
    try {
        a.Scrittore = std::make_unique<MakeZOV_2025>(Cartella().filePath(QStringLiteral("RPF25-%1.TEL").arg(int(Motore))), TELEMATICO);
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// The writers for the return, as the steps run them; false when one refused it.
bool ScriviQuadri(MakeZOV_2025& w) {
    using TScrittore = void (*)(TCreaTelematico&);
    static constexpr TScrittore Scrittori[] = {ScriviRigheRR,    ScriviTotaliRR, ScriviSezioneRH1, ScriviSezioneRH5,
                                               ScriviTotaliRL,   ScriviTotaliRM, ScriviTotaleRC,   ScriviQuadroRS,
                                               ScriviRigoNR28,   ScriviQuadroDI, ScriviQuadroRW,   ScriviQuadroAC};
    try {
        w.IniziaDichiarazione(Chiave);
        for (const TScrittore Scrittore : Scrittori)
            Scrittore(w);
        w.ScartaDichiarazione();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Argument 1: 0 the writers, 1 the same statements as plain prepared queries.
void ScrittoriQuadri(benchmark::State& State) {
    TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Chiave;
    MakeZOV_2025& w = *a->Scrittore;
    const std::vector<QList<TInviata>> inviate = OsservaIstruzioni(1, [&](int) { return ScriviQuadri(w); });
    if (inviate.empty()) {
        State.SkipWithError("scrittori non riusciti");
        return;
    }
    const QString Registro = GetNomeTabellaDaIdRes(0), AltriDati = GetNomeTabellaDaIdRes(500), Di = GetNomeTabellaDaIdRes(84);
    int Anagrafica = 0, LettureDI = 0;
    for (const TInviata& i : inviate.front()) {
        Anagrafica += NominaUnaTabella(i.Testo, {Registro, AltriDati}, QStringLiteral(" from "));
        LettureDI += NominaUnaTabella(i.Testo, {Di}, QStringLiteral(" from "));
    }
    if (State.range(1) == 0) {
        for (auto _ : State)
            for (int i = 0; i < Ripetizioni; ++i)
                if (!ScriviQuadri(w)) {
                    State.SkipWithError("scrittura non riuscita");
                    return;
                }
    } else {
        const std::vector<QList<TInviata>> Passi(size_t(Ripetizioni), inviate.front());
        TRipetizione ripetizione(QSqlDatabase::database(a->NomeConnessioneDiretta, false), Passi);
        MisuraRipetizione(State, ripetizione);
    }
    State.counters["istruzioni_per_dichiarazione"] = double(inviate.front().size());
    State.counters["istruzioni_anagrafica"] = Anagrafica;
    State.counters["letture_di"] = LettureDI;
    State.counters["us_per_dichiarazione"] = benchmark::Counter(
        double(Ripetizioni) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["quota_percento_di_1500us"] = benchmark::Counter(
        double(Ripetizioni) * 1e-6 * 1500 / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(ScrittoriQuadri)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
