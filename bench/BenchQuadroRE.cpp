// Section RE on each engine: RicalcolaQuadroRE over 200 returns (each with its registry card, its
// frontispiece, its RE row with a share of the 15000 euro exemption, a losses row and a CP row),
// against the very statements the program sends for them, each prepared once as a plain QSqlQuery
// on a connection of its own and run with the values the program bound (with RE's table held
// through the lock manager as the program holds it, and without); and RE's window opened
// offscreen on its shipped definition and layout, the window's Qt part (the window made, its
// controls made and shown) apart from the rest (the mask built, the row read, the section's
// events; the window is closed without saving). Counters: the time per return, the statements per return (the same for
// every return: a constant of the section) and the rows written per return; the Qt part, the rest
// and their ratio per opening. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "bench/FinestraCronometrata.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "masks/LibMaskForm.h"
#include "sections/QuadroRE.h"
#include "tests/support/PercorsiBuild.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int Dichiarazioni = 200;

QString Codice(int i) {
    return QStringLiteral("RSSMRA80A01H%1U").arg(i, 3, 10, QLatin1Char('0'));
}

struct TAmbiente : TAmbienteMotore {
    QString RE;
};

// Each return: fees, other income, hotel and entertainment expenses, training, an income share
// under the exemption (so that RC, RL and RE are read for its split), losses of earlier years,
// a CP row without amounts; its frontispiece marks the section RE depends on as computed.
bool RiempiDichiarazioni(const TAmbiente& a) {
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery scheda(db), frontespizio(db), re(db), perdite(db), cp(db);
    const QString stato = QString(19 - 1, u' ') + QStringLiteral("C");
    if (!scheda.prepare("insert into " + GetNomeTabellaDaIdRes(0) +
                        " (key1, cogn_rag_s, nome) values (?, 'ROSSI', 'MARIO')") ||
        !frontespizio.prepare("insert into " + GetNomeTabellaDaIdRes(3) +
                              " (key1, statosq, relazsq, cognome, nome) values (?, '" + stato +
                              "', '', 'ROSSI', 'MARIO')") ||
        !re.prepare("insert into " + a.RE +
                    " (key1, re002001, re003001, re005001, re015001, re016001, re017001, e21_4_24) "
                    "values (?, 40000, 2000, 10000, 1500, 300, 12000, 5000)") ||
        !perdite.prepare("insert into " + GetNomeTabellaDaIdRes(4) + " (key1, util_e_07) values (?, 1000)") ||
        !cp.prepare("insert into " + GetNomeTabellaDaIdRes(48) + " (key1, cp002002) values (?, 0)"))
        return false;
    db.transaction();
    for (int i = 0; i < Dichiarazioni; ++i)
        for (QSqlQuery* q : {&scheda, &frontespizio, &re, &perdite, &cp}) {
            q->bindValue(0, Codice(i));
            if (!q->exec())
                return false;
        }
    return db.commit();
}

QString Popola(TMotoreDB Motore, TAmbiente& a);
bool CambiaImporti(const TAmbiente& a);
bool RicalcolaTutte();

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("quadrore"), Popola);

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    ImpostaUtente();
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore), {"/model/", "/tests/data/sections/"}) ||
        !CreaSezioni())
        return QStringLiteral("database di prova non disponibile");
    a.RE = GetNomeTabellaDaIdRes(IdResRE);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    if (!RiempiDichiarazioni(a))
        return QStringLiteral("righe di prova non scritte");
    // A first recompute of each return writes its marks, which later ones leave as they are: the
    // measured runs are the later ones.
    return CambiaImporti(a) && RicalcolaTutte() ? QString() : QStringLiteral("primo ricalcolo non riuscito");
}

void RendiCorrente(int i) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Codice(i);
}

// Every run changes an amount of each return, as a recomputation after a change does: a row
// written with the values it holds costs no update.
int Giro = 0;

bool CambiaImporti(const TAmbiente& a) {
    ++Giro;
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec("update " + a.RE + " set re003001 = " + QString::number(2000 + Giro));
}

bool RicalcolaTutte() {
    for (int i = 0; i < Dichiarazioni; ++i) {
        RendiCorrente(i);
        if (!RicalcolaQuadroRE())
            return false;
    }
    return true;
}

QSqlDatabase Diretta(const TAmbiente& a) {
    return QSqlDatabase::database(a.NomeConnessioneDiretta, false);
}

// RE's rows as the program reads them, put back before each pass of the reference.
TRigheLette LetteRE(const TAmbiente& a, TMotoreDB Motore) {
    return TRigheLette(Diretta(a), Motore, a.RE, {QStringLiteral("key1")});
}

// The statements of each return's recompute after a change, as the session's monitor sees them,
// outside any measurement (RE's rows as read kept aside); empty after a failure.
std::vector<QList<TInviata>> IstruzioniDelProgramma(const TAmbiente& a, TRigheLette& Lette) {
    if (!CambiaImporti(a) || !Lette.Copia())
        return {};
    return OsservaIstruzioni(Dichiarazioni, [](int i) {
        RendiCorrente(i);
        return RicalcolaQuadroRE();
    });
}

void Contatori(benchmark::State& State, const std::vector<QList<TInviata>>& Inviate) {
    State.counters["s_per_dichiarazione"] =
        benchmark::Counter(Dichiarazioni, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["istruzioni_per_dichiarazione"] = double(IstruzioniPerDichiarazione(Inviate));
    State.counters["scritture_per_dichiarazione"] = double(IstruzioniPerDichiarazione(Inviate, Scrittura));
}

void RicalcoloProgramma(benchmark::State& State, const TAmbiente& a) {
    TRigheLette lette = LetteRE(a, TMotoreDB(State.range(0)));
    const std::vector<QList<TInviata>> inviate = IstruzioniDelProgramma(a, lette);
    if (inviate.empty() || IstruzioniPerDichiarazione(inviate) < 0) {
        State.SkipWithError("le dichiarazioni non mandano tutte le stesse istruzioni");
        return;
    }
    MisuraRicalcoli(State, [&] { return CambiaImporti(a); }, RicalcolaTutte);
    Contatori(State, inviate);
}

// The reference: the statements the program sent for the 200 returns, each distinct text
// prepared once on the plain connection, run in the same order with the same values, every value
// of every row read, over RE's rows as the program read them (put back before each pass, outside
// the measurement), so that it writes the rows the program writes. A transaction the program
// opened and closed is opened and closed here. Each return's recompute holds RE's table from its
// read to its write through the program's lock manager, which no plain statement replaces: the
// reference holds it the same way (argument 1 equal to 3: without it, the statements alone).
// Counter: the rows a pass wrote.
void RicalcoloDiretto(benchmark::State& State, const TAmbiente& a, bool TieneLaTabella) {
    TRigheLette lette = LetteRE(a, TMotoreDB(State.range(0)));
    std::vector<QList<TInviata>> inviate = IstruzioniDelProgramma(a, lette);
    if (inviate.empty()) {
        State.SkipWithError("istruzioni del programma non osservate");
        return;
    }
    TRipetizione ripetizione(Diretta(a), inviate);
    const std::function<bool()> tieni = [&] { return StartLockNomeTabella(a.RE, {}, false); };
    const std::function<void()> lascia = [&] { EndLockNomeTabella(a.RE); };
    bool ripristinate = true;
    for (auto _ : State) {
        State.PauseTiming();
        ripristinate = lette.Ripristina(inviate);
        State.ResumeTiming();
        if (!ripristinate || !(TieneLaTabella ? ripetizione.Esegui(tieni, lascia) : ripetizione.Esegui()))
            break;
    }
    if (!ripristinate) {
        State.SkipWithError("righe lette dal programma non ripristinate");
        return;
    }
    if (!ripetizione.Errore().isEmpty()) {
        State.SkipWithError(
            QString(QStringLiteral("istruzione diretta non riuscita: ") + ripetizione.Errore()).toStdString().c_str());
        return;
    }
    Contatori(State, inviate);
    State.counters["righe_scritte_per_passo"] = lette.Cambiate();
}

// Opens RE on the first return in its window, shown offscreen and closed at once.
bool ApriFinestraRE(qint64& ParteQt) {
    RendiCorrente(0);
    return ApriFinestraCronometrata(ApriQuadroRE, {}, ParteQt);
}

// Argument 1: 0 RicalcolaQuadroRE over the returns, 1 the same statements as plain prepared
// queries with RE's table held as the program holds it, 3 the statements alone, 2 RE's window
// opened offscreen.
void Quadro(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    switch (State.range(1)) {
    case 0:
        RicalcoloProgramma(State, *a);
        break;
    case 1:
    case 3:
        RicalcoloDiretto(State, *a, State.range(1) == 1);
        break;
    default:
        MisuraAperture(State, ApriFinestraRE);
        break;
    }
}

} // namespace

BENCHMARK(Quadro)
    ->Apply([](benchmark::internal::Benchmark* b) { SuiMotori(b, {0, 1, 3, 2}); })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
