// Quadro RN on each engine: RicalcolaQuadroRN over 50 returns, each with 30 land parcels and 30
// buildings (200 rows in each property table) among 100,000 rows per table, its RN row, and rows in
// RC, RE, RL, RP, RS, CR and LM; against the very statements the program sends for them, each
// prepared once as a plain QSqlQuery on a connection of its own and run with the values the
// program bound. Counters: the time per return, the statements per return (the same for every
// return: a constant of the section, since no stored row changes between runs), the rows written per
// return and the statements that read a property table without the return's key (none may; the
// structure reads that return no row are counted apart).
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "computation/Y317RN.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBOsservatoreValori.h"
#include "program/Y317Prg.h"
#include "taxpayers/LibBatchFormElaborazione.h"
#include "tests/support/PercorsiBuild.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int RighePerTabella = 100000;
constexpr int RighePerDichiarazione = 200;
constexpr int Particelle = 30;
constexpr int Dichiarazioni = 50;
const QString IndiceCalcolo = QStringLiteral("CALCOLO-TEST.INF");

struct TAmbiente : TAmbienteMotore {
    QString Terreni, Fabbricati;
};

QString Codice(int i) {
    return QStringLiteral("RSSMRA80A01H%1U").arg(i, 3, 10, QLatin1Char('0'));
}

// 500 returns of 200 rows each: 30 main rows, each followed by its continuations.
bool RiempiImmobili(QSqlDatabase Db, const QString& Tabella, const QString& Id, const QString& Colonne,
                    const QString& Valori) {
    QSqlQuery q(Db);
    if (!q.prepare(QStringLiteral("insert into ") + Tabella + QStringLiteral(" (key1, key2, ") + Id +
                   QStringLiteral(", idcontinua, continuaz, soggirpef, ") + Colonne +
                   QStringLiteral(") values (?, ?, ?, ?, ?, 'X', ") + Valori + u')'))
        return false;
    Db.transaction();
    for (int r = 0; r < RighePerTabella; ++r) {
        const int dich = r / RighePerDichiarazione, riga = r % RighePerDichiarazione;
        const int principale = riga * Particelle / RighePerDichiarazione;
        const bool primo = riga == 0 || principale != (riga - 1) * Particelle / RighePerDichiarazione;
        q.bindValue(0, Codice(dich));
        q.bindValue(1, riga + 1);
        q.bindValue(2, primo ? QStringLiteral("P%1").arg(principale) : QStringLiteral("I%1").arg(riga));
        q.bindValue(3, primo ? QString() : QStringLiteral("P%1").arg(principale));
        q.bindValue(4, primo ? QString() : QStringLiteral("X"));
        if (!q.exec())
            return false;
    }
    return Db.commit();
}

// Each measured return: its RN row and a row in every source section RN reads. Empty on success,
// else the statement that failed and why.
QString RiempiSezioni(QSqlDatabase Db) {
    const QStringList righe = {
        GetNomeTabellaDaIdRes(3) + QStringLiteral(" (key1) values (?)"),
        GetNomeTabellaDaIdRes(IdResRNSaldo) + QStringLiteral(" (key1) values (?)"),
        GetNomeTabellaDaIdRes(7) + QStringLiteral(" (key1, key2, rc001001, rc001002, rc001003, rc005002, rc006001, "
                                                  "rc010001) values (?, 1, '2', '1', 30000, 30000, 365, 6000)"),
        GetNomeTabellaDaIdRes(14) + QStringLiteral(" (key1, e26_07, e25rit) values (?, 5000, 1000)"),
        GetNomeTabellaDaIdRes(15) + QStringLiteral(" (key1, l3_2, l3_3) values (?, 800, 160)"),
        GetNomeTabellaDaIdRes(11) + QStringLiteral(" (key1, key2, totale, e1_sp, e4, e711, e712, e713) "
                                                   "values (?, 1, 1500, 400, 300, '1', 365, 100)"),
        GetNomeTabellaDaIdRes(34) + QStringLiteral(" (key1, rs19_10) values (?, 50)"),
        GetNomeTabellaDaIdRes(42) + QStringLiteral(" (key1, cr7saldo05) values (?, 200)"),
        GetNomeTabellaDaIdRes(9) + QStringLiteral(" (key1, cm12_1) values (?, 20)"),
    };
    Db.transaction();
    for (const QString& r : righe) {
        QSqlQuery q(Db);
        if (!q.prepare(QStringLiteral("insert into ") + r))
            return r + QStringLiteral(": ") + q.lastError().text();
        for (int i = 0; i < Dichiarazioni; ++i) {
            q.bindValue(0, Codice(i));
            if (!q.exec())
                return r + QStringLiteral(": ") + q.lastError().text();
        }
    }
    return Db.commit() ? QString() : Db.lastError().text();
}

QString Popola(TMotoreDB Motore, TAmbiente& a);
bool RicalcolaTutte();

// The computation's completed index stored in place of the fixture's own, as its test bed stores it,
// and every table of it made, empty.
bool CompletaIndice() {
    const std::unique_ptr<TIniFile> indice = InstallaIndice(IndiceCalcolo);
    QList<int> idRes;
    for (const QString& s : indice ? indice->ReadSections() : QStringList())
        idRes << s.toInt();
    return indice && CreaTabelle(idRes);
}

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("quadrorn"), Popola);

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    ImpostaUtente();
    PrgConf.CommandLine.ExpoDV = true;
    // The model's files copied last: a shipped section wins over a fixture of the same name, as in
    // the computation's test bed.
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore), {"/tests/data/computation/", "/model/"}) ||
        !CompletaIndice() || !InstallaTabelleImmobili() ||
        // The card's other data, which the age is read with: a table the database holds.
        !CreaTabelle({0, 500}))
        return QStringLiteral("database di prova non disponibile");
    a.Terreni = GetNomeTabellaDaIdRes(IdResTerreni, 0, QString::fromLatin1(NomeFileResImmobili));
    a.Fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati, 0, QString::fromLatin1(NomeFileResImmobili));
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    if (!RiempiImmobili(db, a.Terreni, QStringLiteral("idterreno"),
                        QStringLiteral("valoredom, valoreagr, titolo, ggpossesso, possesso"),
                        QStringLiteral("100, 80, '1', 365, 100")) ||
        !RiempiImmobili(db, a.Fabbricati, QStringLiteral("idfabbrica"),
                        QStringLiteral("renditair, utilizzo, giorniposs, possesso, redd_effet"),
                        QStringLiteral("1000, '3', 365, 100, 1200")))
        return QStringLiteral("righe di prova non scritte");
    if (QString Errore = RiempiSezioni(db); !Errore.isEmpty())
        return QStringLiteral("righe di prova non scritte: ") + Errore;
    // A first recompute writes the quotas and the records; the measured runs are the later ones.
    return RicalcolaTutte() ? QString() : QStringLiteral("primo ricalcolo non riuscito");
}

void RendiCorrente(int i) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Codice(i);
}

bool RicalcolaTutte() {
    for (int i = 0; i < Dichiarazioni; ++i) {
        RendiCorrente(i);
        if (!RicalcolaQuadroRN())
            return false;
    }
    return true;
}

// The statements of each return's recompute, outside any measurement; empty after a failure.
std::vector<QList<TInviata>> IstruzioniDelProgramma() {
    return OsservaIstruzioni(Dichiarazioni, [](int i) {
        RendiCorrente(i);
        return RicalcolaQuadroRN();
    });
}

void Contatori(benchmark::State& State, const std::vector<QList<TInviata>>& Inviate, const TAmbiente& a) {
    State.counters["s_per_dichiarazione"] =
        benchmark::Counter(Dichiarazioni, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["istruzioni_per_dichiarazione"] = double(IstruzioniPerDichiarazione(Inviate));
    State.counters["scritture_per_dichiarazione"] = double(IstruzioniPerDichiarazione(Inviate, Scrittura));
    // Reads of a property table that do not name the return's key: none may read a whole table.
    // The structure read that makes the working table ("where 1=0", the constant bound as a value)
    // is counted apart: the engine tests its condition before opening the table and reads no row.
    const auto struttura = [](const TInviata& i) {
        return i.Testo.endsWith(QLatin1String(" where 1=?")) && i.Valori.size() == 1 && i.Valori[0].toString() == u'0';
    };
    const auto senzaChiave = [&](const TInviata& i) {
        return NominaUnaTabella(i.Testo, {a.Terreni, a.Fabbricati}, QStringLiteral(" from ")) &&
               !i.Testo.contains(QLatin1String("key1"));
    };
    State.counters["letture_senza_chiave"] = double(std::count_if(Inviate[0].begin(), Inviate[0].end(), [&](const TInviata& i) {
        return senzaChiave(i) && !struttura(i);
    }));
    State.counters["letture_struttura"] = double(std::count_if(Inviate[0].begin(), Inviate[0].end(), [&](const TInviata& i) {
        return senzaChiave(i) && struttura(i);
    }));
}

void RicalcoloProgramma(benchmark::State& State, const TAmbiente& a) {
    const std::vector<QList<TInviata>> inviate = IstruzioniDelProgramma();
    if (inviate.empty()) {
        State.SkipWithError("ricalcolo non riuscito");
        return;
    }
    bool riuscito = true;
    for (auto _ : State)
        riuscito = RicalcolaTutte() && riuscito;
    if (!riuscito)
        State.SkipWithError("ricalcolo non riuscito");
    Contatori(State, inviate, a);
}

// The reference: the statements the program sent for the returns, each distinct text prepared
// once on the plain connection, run in the same order with the same values, every value of every
// row read; a transaction the program opened and closed is opened and closed here.
void RicalcoloDiretto(benchmark::State& State, const TAmbiente& a) {
    const QStringList lavoro = CreazioniTabelleDiLavoro({QStringLiteral("#terreniirpef"), QStringLiteral("#fabbricatiirpef")}, [] {
        RendiCorrente(0);
        return RicalcolaQuadroRN();
    });
    const std::vector<QList<TInviata>> inviate = IstruzioniDelProgramma();
    if (inviate.empty()) {
        State.SkipWithError("istruzioni del programma non osservate");
        return;
    }
    // The replay starts with the working tables of the land and the buildings the program's
    // connection keeps from one return to the next.
    TRipetizione ripetizione(QSqlDatabase::database(a.NomeConnessioneDiretta, false), inviate, lavoro);
    if (MisuraRipetizione(State, ripetizione))
        Contatori(State, inviate, a);
}

// Argument 1: 0 RicalcolaQuadroRN over the returns, 1 the same statements as plain prepared queries.
void QuadroRN(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    if (State.range(1) == 0)
        RicalcoloProgramma(State, *a);
    else
        RicalcoloDiretto(State, *a);
}

// The same returns through the batch runner, as a batch recompute runs them: each return made the
// current one under its key lock. The counter: returns a second of wall time.
void LottoRN(benchmark::State& State) {
    if (!Ambienti.Prepara(State))
        return;
    TParametriBatch p;
    p.BatchEvent = [](const QString&, bool, bool) { return RicalcolaQuadroRN() ? 0 : -1; };
    p.Key1IsCodFisc = true;
    p.NomeTabella = GetNomeTabellaDaIdRes(3);
    p.NomeCampo = QStringLiteral("key1");
    p.Caption = QStringLiteral("Ricalcolo quadro RN");
    p.EnableLock = true;
    TElaborazioneBatch lotto(std::move(p));
    lotto.AssegnaMinMax();
    lotto.CreateBatchQuery(true);
    for (auto _ : State)
        if (lotto.Elabora() != TElaborazioneBatch::esOk || lotto.Elaborati() != Dichiarazioni)
            State.SkipWithError("lotto non riuscito");
    // 10,000 returns a minute are 166.7 a second.
    State.counters["dichiarazioni"] =
        benchmark::Counter(double(State.iterations()) * Dichiarazioni, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(QuadroRN)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(LottoRN)->Arg(mdSQLite)->Arg(mdPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
