// Section RV on each engine: RicalcolaQuadroRV over 200 returns (each with its registry card in
// region 10 and a municipality charging by brackets, its frontispiece, RN, RC and RV rows), against
// the same statements sent as plain prepared queries. Counters: the fewest and the most statements
// of a return, and how many of the statements that read the return's tables or the rates the engine
// plans as a read of a whole table (none may). PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/lock/LibLockUtils.h"
#include "program/Y317Prg.h"
#include "sections/AddizionaleComunale.h"
#include "sections/QuadroRV.h"
#include "tests/support/PercorsiBuild.h"

#include <limits>

namespace {

constexpr int Dichiarazioni = 200;
constexpr int IdResRC = 7;
constexpr int IdResRN = 19;

QString Codice(int i) {
    return QStringLiteral("RSSMRA80A01H%1U").arg(i, 3, 10, QLatin1Char('0'));
}

void RendiCorrente(int i) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Codice(i);
}

// The returns' rows: a card in region 10 with a municipality by brackets, RN's incomes and tax, RC's
// withholdings, an empty RV row.
bool RiempiDichiarazioni(const QSqlDatabase& Db) {
    const QStringList testi = {
        "insert into " + GetNomeTabellaDaIdRes(0) + " (key1, cogn_rag_s, nome) values (?, 'ROSSI', 'MARIO')",
        "insert into " + GetNomeTabellaDaIdRes(500) + " (key1, cod_region, codcom3112) values (?, '10', 'A005')",
        "insert into " + GetNomeTabellaDaIdRes(3) + " (key1) values (?)",
        "insert into " + GetNomeTabellaDaIdRes(IdResRN) + " (key1, n1_4, n3, n5) values (?, 30000, 1000, 5000)",
        "insert into " + GetNomeTabellaDaIdRes(IdResRC) +
            " (key1, rc011001, rc012001, rc013001, rc015001) values (?, 400, 150, 60, 50)",
        "insert into " + GetNomeTabellaDaIdRes(IdResRV) + " (key1) values (?)",
    };
    std::vector<std::unique_ptr<QSqlQuery>> q;
    for (const QString& t : testi) {
        q.push_back(std::make_unique<QSqlQuery>(Db));
        if (!q.back()->prepare(t))
            return false;
    }
    QSqlDatabase db = Db;
    db.transaction();
    for (int i = 0; i < Dichiarazioni; ++i)
        for (auto& istruzione : q) {
            istruzione->bindValue(0, Codice(i));
            if (!istruzione->exec())
                return false;
        }
    return db.commit();
}

struct TAmbiente : TAmbienteMotore {};

QString Popola(TMotoreDB Motore, TAmbiente& a);
bool RicalcolaTutte();

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("quadrorv"), Popola);

// Every run changes RN's income of each return, as a recomputation after a change does.
int Giro = 0;

bool CambiaImporti(const TAmbiente& a) {
    ++Giro;
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec("update " + GetNomeTabellaDaIdRes(IdResRN) + " set n1_4 = " + QString::number(30000 + Giro));
}

// The sections' tables, the buildings archive, the rates of the surcharges as shipped, the returns;
// a first recompute of each return writes its results, as later ones change them.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    ImpostaUtente();
    NomeFileResAnnoPrecedente = QStringLiteral("zov-2024.inf");
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore), {"/model/", "/tests/data/sections/"}) ||
        !CreaSezioni() || !CreaTabelle({495}) || !InstallaTabelleImmobili())
        return QStringLiteral("database di prova non disponibile");
    for (const QString t : {QLatin1String(TabellaAddizionaliComunali), QLatin1String(TabellaScaglioniComunali),
                            QLatin1String("tbgen_2014_addizionali2013"), QLatin1String("tbgen_2014_addizionali2014")})
        if (!CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/") + t + QStringLiteral(".csv")))
            return QStringLiteral("tabelle delle addizionali non caricate");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    if (!RiempiDichiarazioni(QSqlDatabase::database(a.NomeConnessioneDiretta, false)))
        return QStringLiteral("righe di prova non scritte");
    return CambiaImporti(a) && RicalcolaTutte() ? QString() : QStringLiteral("primo ricalcolo non riuscito");
}

bool RicalcolaTutte() {
    for (int i = 0; i < Dichiarazioni; ++i) {
        RendiCorrente(i);
        if (!RicalcolaQuadroRV())
            return false;
    }
    return true;
}

std::vector<QList<TInviata>> IstruzioniDelProgramma(const TAmbiente& a) {
    if (!CambiaImporti(a))
        return {};
    return OsservaIstruzioni(Dichiarazioni, [](int i) {
        RendiCorrente(i);
        return RicalcolaQuadroRV();
    });
}

void Contatori(benchmark::State& State, const TAmbiente& a, const std::vector<QList<TInviata>>& Inviate) {
    State.counters["s_per_dichiarazione"] =
        benchmark::Counter(Dichiarazioni, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // A constant of the section, but for the writes: the registry's further data and the RV row are
    // written again, each with its time of change and the reads that check it, when their minute has
    // changed since the last recompute. The fewest and the most of any return.
    qint64 meno = std::numeric_limits<qint64>::max(), piu = 0;
    for (const QList<TInviata>& d : Inviate) {
        meno = std::min<qint64>(meno, d.size());
        piu = std::max<qint64>(piu, d.size());
    }
    State.counters["istruzioni_per_dichiarazione_min"] = double(meno);
    State.counters["istruzioni_per_dichiarazione_max"] = double(piu);
    const QStringList tabelle = {GetNomeTabellaDaIdRes(0),      GetNomeTabellaDaIdRes(500),
                                 GetNomeTabellaDaIdRes(IdResRN), GetNomeTabellaDaIdRes(IdResRC),
                                 GetNomeTabellaDaIdRes(15),     GetNomeTabellaDaIdRes(72),
                                 GetNomeTabellaDaIdRes(IdResRV), QLatin1String(TabellaAddizionaliComunali),
                                 QLatin1String(TabellaScaglioniComunali)};
    int intere = 0;
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    for (const TInviata& i : Inviate.front())
        if (i.Testo.startsWith(QLatin1String("select")) && NominaUnaTabella(i.Testo, tabelle, QStringLiteral(" from ")))
            intere += LetturaIntera(db, TMotoreDB(State.range(0)), i) ? 1 : 0;
    State.counters["letture_intere"] = intere;
}

// The reference: the statements the program sent for the returns, as the session sent them (the
// temporary buildings table by the name the session gives it), each distinct text prepared once on
// the plain connection, run in the same order with the same values, every value of every row read.
void RicalcoloDiretto(benchmark::State& State, const TAmbiente& a, const std::vector<QList<TInviata>>& Inviate,
                      const QStringList& TabelleDiLavoro) {
    TRipetizione ripetizione(QSqlDatabase::database(a.NomeConnessioneDiretta, false), Inviate, TabelleDiLavoro);
    MisuraRipetizione(State, ripetizione);
}

// Argument 1: 0 RicalcolaQuadroRV over the returns, 1 the same statements as plain prepared queries.
void Quadro(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    // The buildings' working table the program's connection keeps, made again once to see how.
    const QStringList lavoro = State.range(1) == 0 ? QStringList()
                                                   : CreazioniTabelleDiLavoro({QStringLiteral("#fabbricatiirpef")}, [] {
                                                         RendiCorrente(0);
                                                         return RicalcolaQuadroRV();
                                                     });
    const std::vector<QList<TInviata>> inviate = IstruzioniDelProgramma(*a);
    if (inviate.empty()) {
        State.SkipWithError("istruzioni del programma non osservate");
        return;
    }
    if (State.range(1) == 0)
        MisuraRicalcoli(State, [a] { return CambiaImporti(*a); }, RicalcolaTutte);
    else
        RicalcoloDiretto(State, *a, inviate, lavoro);
    if (!State.error_occurred())
        Contatori(State, *a, inviate);
}

} // namespace

BENCHMARK(Quadro)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
