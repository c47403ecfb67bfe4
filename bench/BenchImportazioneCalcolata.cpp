// The exchange-file import of 500 (and 50) returns as its window runs it ("&Importa"), on the
// shipped model and each engine: each return an employee's frontispiece and RC (income, days,
// withholdings), so that the import writes two sections per return and then computes RC as its
// window's save would. Each pass imports a new set of returns. Counters, per return: the time, the
// statements the session sent, the exchanges with the database server (every connection's, the lock
// store's among them; none on SQLite), the commits they made, and the lock store's transactions
// (holds of its semaphore, on a connection of its own) and writes of its shared list.
// Beside it (percorso 1), the same import with its computation sent return by return, each on its
// own, as before the returns were computed as one series. Built on an earlier version of the
// program, whose import computed nothing, percorso 0 of the same file gives the import alone: there
// the line that installs the computation and percorso 1 are left out, as that version has neither.
// Percorso 2: the same file brought in by the start-up import of the accounting folder, which also
// records each return it writes with it, under the file's lock, and then deletes the file.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchModello.h"
#include "app/ServiziSottosistemi.h"
#include "database/sessione/LibDBValori.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/KRipresaAscii.h"
#include "platform/Cp1252.h"
#include "program/Y317Prg.h"
#include "shell/LibServiziEsterni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <atomic>
#include <dlfcn.h>
#include <sys/types.h>

// The exchanges with a database server: a turn from reading a socket to writing it again is one
// round trip the client waited for. The engines' client libraries send and receive through these
// two calls, which this program stands in for, counting, before it passes each on to the system.
namespace {

std::atomic<quint64> Scambi{0};
// Whether the last use of each socket was a send: only a send after a receive begins an exchange.
std::array<std::atomic<bool>, 4096> Inviando{};

template <typename F> F Originale(const char* Nome) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, Nome));
}

} // namespace

extern "C" ssize_t send(int Socket, const void* Dati, size_t Lunghezza, int Opzioni) {
    static const auto Invia = Originale<ssize_t (*)(int, const void*, size_t, int)>("send");
    if (Socket >= 0 && size_t(Socket) < Inviando.size() && !Inviando[size_t(Socket)].exchange(true))
        ++Scambi;
    return Invia(Socket, Dati, Lunghezza, Opzioni);
}

extern "C" ssize_t recv(int Socket, void* Dati, size_t Lunghezza, int Opzioni) {
    static const auto Ricevi = Originale<ssize_t (*)(int, void*, size_t, int)>("recv");
    if (Socket >= 0 && size_t(Socket) < Inviando.size())
        Inviando[size_t(Socket)] = false;
    return Ricevi(Socket, Dati, Lunghezza, Opzioni);
}

namespace {

constexpr int IdResFrontespizio = 3, IdResRC = 7;

struct TAmbiente : TAmbienteMotore {
    int Passo = 0;
    // The columns of RC by the field they hold.
    QHash<int, QString> ColonneRC;
};

QString Popola(TMotoreDB Motore, TAmbiente& a);
TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("importazione_calcolata"), Popola);

QString Codice(int Passo, int i) {
    return QStringLiteral("IMP%1%2").arg(Passo, 4, 10, QLatin1Char('0')).arg(i, 9, 10, QLatin1Char('0'));
}

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    ImpostaUtente();
    PrgConf.Dirs.Temp = Cartella().filePath(QStringLiteral("temp%1/").arg(int(Motore)));
    QDir().mkpath(PrgConf.Dirs.Temp);
    PrgConf.Dirs.Ombrisca = Cartella().filePath(QStringLiteral("ombrisca%1/").arg(int(Motore)));
    QDir().mkpath(PrgConf.Dirs.Ombrisca);
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("modello non caricato");
    // Every table of the model's index, as the program's start finds them.
    QList<int> tabelle;
    for (const auto& r : *ResInfoList)
        if (r && r->IdRes >= 0 && !tabelle.contains(r->IdRes))
            tabelle << r->IdRes;
    for (const int t : std::as_const(tabelle))
        if (!UniDB->EsisteTabella(GetNomeTabellaDaIdRes(t), false) && !UniDB->CreaTabella(t, {}, {}, false, true))
            return QStringLiteral("tabelle non create");
    if (!InstallaTabelleImmobili() || !InstallaTabelleF24())
        return QStringLiteral("archivi non creati");
    // The program's start: every subsystem's routines, and the computation the import runs.
    RegistraServiziSottosistemi();
    ServiziEsterni().CalcolaQuadriScritti = CalcolaQuadriScritti;
    // An employee's year: type, income, days, withholdings and surcharges.
    for (const auto& [IdMask, Valore] : {std::pair{101, "2"}, {103, "30000"}, {115, "365"}, {1121, "6000"}, {122, "380"},
                                         {123, "150"}, {124, "40"}}) {
        const QString c = ColonnaDelCampo(IdResRC, IdMask);
        if (c.isEmpty())
            return QStringLiteral("campo di RC non trovato");
        a.ColonneRC.insert(IdMask, c + u'=' + QLatin1String(Valore));
    }
    return {};
}

// The file of the pass: each return its frontispiece and its RC.
QString ScriviFile(const TAmbiente& a, int Passo, int Dichiarazioni) {
    QStringList righe;
    for (int i = 0; i < Dichiarazioni; ++i) {
        const QString k = QStringLiteral("key1=") + Codice(Passo, i);
        righe << QStringLiteral("[%1]").arg(IdResFrontespizio) << k << QStringLiteral("cognome=ROSSI")
              << QStringLiteral("nome=MARIO") << QStringLiteral("[%1]").arg(IdResRC) << k << QStringLiteral("key2=1");
        for (const QString& v : a.ColonneRC)
            righe << v;
    }
    const QString nome = Cartella().filePath(QStringLiteral("passo%1.%2").arg(Passo).arg(PrgConf.AppInfo.Sigla));
    QFile f(nome);
    const QByteArray testo = CodificaCp1252(righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size())
        return {};
    return nome;
}

// What a run sends: the session's statements, the exchanges with the server and the commits, and
// the lock store's transactions (holds of its semaphore) and writes of its list.
struct TConteggio {
    qint64 Istruzioni = 0;
    quint64 Scambi = 0, Commit = 0, PreseLock = 0, ScrittureLock = 0;
};

TConteggio Conta(const std::function<void()>& Esegui) {
    const quint64 prese = Locks->PreseSemaforo(), scritture = Locks->ScrittureLista();
    const quint64 scambi = Scambi;
    TConteggio c;
    c.Istruzioni = IstruzioniInviate([&] {
        // Each transaction's commit, and each write sent outside a transaction, which the engine
        // commits on its own (on SQLite, a sync of the disk each).
        const auto contata = DBMonitor->Osservatore;
        DBMonitor->Osservatore = [&c, contata](const QString& Testo) {
            contata(Testo);
            const QString t = Testo.trimmed().left(6).toLower();
            if (t == QLatin1String("commit") ||
                (!UniDB->Connessione()->InTransaction() &&
                 (t == QLatin1String("insert") || t == QLatin1String("update") || t == QLatin1String("delete"))))
                ++c.Commit;
        };
        Esegui();
    });
    c.Scambi = Scambi - scambi;
    c.PreseLock = Locks->PreseSemaforo() - prese;
    c.ScrittureLock = Locks->ScrittureLista() - scritture;
    return c;
}

// The kinds of run, argument "percorso": the window's import, or the same import with its
// computation sent return by return, each on its own, as the program did before it ran the returns
// as one series, or the start-up import of the file left in the accounting folder.
enum TPercorso { prImportazione, prDichiarazionePerDichiarazione, prCartella };

bool Importa(int Percorso, int Passo, const QString& File, int Dichiarazioni) {
    TRipresaAscii r;
    if (Percorso == prImportazione)
        return r.Importa(File);
    if (Percorso == prCartella)
        return QFile::rename(File, QDir(PrgConf.Dirs.Ombrisca).filePath(QFileInfo(File).fileName())) &&
               ImportazioneFromContabilita();
    bool riuscita = r.RipresaDaAscii(File, 1);
    for (int i = 0; i < Dichiarazioni; ++i)
        riuscita = CalcolaQuadriScritti(Codice(Passo, i), {IdResFrontespizio, IdResRC}).Vuoto() && riuscita;
    return riuscita;
}

void BM_ImportazioneCalcolata(benchmark::State& State) {
    TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    const int percorso = int(State.range(1));
    const int dichiarazioni = int(State.range(2));
    bool riuscita = true;
    TConteggio conteggio;
    for (auto _ : State) {
        State.PauseTiming();
        const QString file = ScriviFile(*a, ++a->Passo, dichiarazioni);
        State.ResumeTiming();
        riuscita = !file.isEmpty() && Importa(percorso, a->Passo, file, dichiarazioni) && riuscita;
    }
    // Counted once more, outside the measurement.
    const QString file = ScriviFile(*a, ++a->Passo, dichiarazioni);
    conteggio = Conta([&] { Importa(percorso, a->Passo, file, dichiarazioni); });
    if (!riuscita)
        State.SkipWithError("importazione non riuscita");
    State.counters["s_per_dich"] =
        benchmark::Counter(double(State.iterations()) * dichiarazioni, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["istruzioni_per_dich"] = double(conteggio.Istruzioni) / dichiarazioni;
    State.counters["scambi_per_dich"] = double(conteggio.Scambi) / dichiarazioni;
    State.counters["commit_per_dich"] = double(conteggio.Commit) / dichiarazioni;
    State.counters["transazioni_lock_per_dich"] = double(conteggio.PreseLock) / dichiarazioni;
    State.counters["scritture_lock_per_dich"] = double(conteggio.ScrittureLock) / dichiarazioni;
}

// Each engine, each kind of run, with 500 and 50 returns.
void Argomenti(benchmark::internal::Benchmark* b) {
    b->ArgNames({"motore", "percorso", "dichiarazioni"});
    for (const TMotoreDB m : {mdSQLite, mdPostgreSQL})
        for (const int p : {prImportazione, prDichiarazionePerDichiarazione, prCartella})
            for (const int n : {500, 50})
                b->Args({m, p, n});
}

BENCHMARK(BM_ImportazioneCalcolata)
    ->Apply(Argomenti)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
