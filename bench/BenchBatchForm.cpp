// The batch runner and the compilation-status rebuild, without windows.
//  - Runner (embedded database): 10,000 ticked taxpayers with an empty step (the cost per row is
//    the counter "us_per_riga"); with a key lock per row against bare StartLock + EndLock pairs.
//  - Rebuild, on each engine: RicostuisciStatusCompleto over 1,000 taxpayers and 60 section tables
//    (and the frontispiece) against its floor, AggiornamentiNudi: the same status UPDATEs, one per
//    taxpayer and table, prepared once on a plain Qt connection and run in one transaction per
//    table. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "tests/support/PercorsiBuild.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "platform/IniFile.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibBatchFormElaborazione.h"
#include "taxpayers/LibStatoCompilazione.h"

#include <QDir>
#include <QSqlQuery>

namespace {

constexpr int RigheRunner = 10000;
constexpr int RigheConLock = 500;
constexpr int Dichiaranti = 1000;
constexpr int PrimoQuadro = 10;
constexpr int Quadri = 60;

QString Codice(int i) {
    return QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

// A definition of the model: key1, the row-status columns and the given ones.
void ScriviDefinizione(const QString& Cartella, const QString& Tabella, const QStringList& Colonne) {
    TIniFile Ini;
    Ini.WriteString(QStringLiteral("globale"), QStringLiteral("FileDBF"), Tabella);
    Ini.WriteString(QStringLiteral("globale"), QStringLiteral("Titolo"), Tabella);
    int Posizione = 0;
    for (const QString& c :
         QStringList{QStringLiteral("key1:A:20")} + Colonne +
             QStringList{QStringLiteral("newstatus:A:10"), QStringLiteral("ultmoddate:A:12"),
                         QStringLiteral("username:A:30")}) {
        const QStringList p = c.split(u':');
        Ini.WriteInteger(p[0], QStringLiteral("Posizione"), ++Posizione);
        Ini.WriteString(p[0], QStringLiteral("TipoCampo"), p[1]);
        Ini.WriteInteger(p[0], QStringLiteral("LenCampo"), p[2].toInt());
    }
    Ini.SalvaSuFile(Cartella + Tabella + QStringLiteral(".res"));
}

// The frontispiece and the sections: the tables the rebuild goes through.
QList<int> Tabelle() {
    QList<int> r{3};
    for (int q = PrimoQuadro; q < PrimoQuadro + Quadri; ++q)
        r << q;
    return r;
}

bool PopolaQuadri();

// The embedded database of the whole run: the definitions, the taxpayers of the runner, the
// tables of the rebuild, the lock manager.
bool PreparaDatabase() {
    static int Esito = -1;
    if (Esito >= 0)
        return Esito == 1;
    Esito = 0;
    PrgConf.AppInfo.UserName = QStringLiteral("bench");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pc");
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    const QString Importa = Cartella().path() + QStringLiteral("/importa/");
    PrgConf.Dirs.ImportaDati = Importa;
    PrgConf.Dirs.Temp = Cartella().path() + QStringLiteral("/temp/");
    QDir().mkpath(PrgConf.Dirs.Temp);
    PrgConf.FileSemaforo.NomeFile = Cartella().path() + QStringLiteral("/semaforo.txt");
    UniDB = CreaConnessioneSQLServer(ParametriServer(mdSQLite));
    if (!UniDB || !CreaDatabase(QStringLiteral("bench")) || !ConnettiDatabase(QStringLiteral("bench")))
        return false;
    for (const char* t : {"tbl_file_inf", "tbl_file_res", "tbl_file_msk", "tbl_file_gen"})
        if (!CreaFileTabella(QLatin1String(t)))
            return false;
    if (!CopiaFileModello(PercorsoSorgenti("/model/"), Importa))
        return false;
    TIniFile Indice;
    Indice.WriteString(QStringLiteral("3"), QStringLiteral("FileRes"), QStringLiteral("fr.res"));
    ScriviDefinizione(Importa, QStringLiteral("fr"),
                      {QStringLiteral("statosq:A:100"), QStringLiteral("relazsq:A:100")});
    for (int q = PrimoQuadro; q < PrimoQuadro + Quadri; ++q) {
        const QString Nome = QStringLiteral("q%1").arg(q);
        Indice.WriteString(QString::number(q), QStringLiteral("FileRes"), Nome + QStringLiteral(".res"));
        ScriviDefinizione(Importa, Nome, {QStringLiteral("importo:N:0")});
    }
    Indice.SalvaSuFile(Importa + QStringLiteral("bench.inf"));
    if (!InitLocks(QStringLiteral("bench")) || !CreaTabelleDiSistema() ||
        !CreaResInfoList(QStringLiteral("bench.inf")) || !PopolaQuadri())
        return false;
    UniDB->Connessione()->StartTransaction();
    EseguiSQL(QStringLiteral("create table contribuenti (key1 varchar(20), cognome varchar(40))"));
    for (int i = 0; i < RigheRunner; ++i)
        EseguiSQL(QStringLiteral("insert into contribuenti (key1, cognome) values (\"%1\", \"Cognome %2\")")
                      .arg(Codice(i))
                      .arg(i));
    UniDB->Connessione()->Commit();
    Esito = 1;
    return true;
}

// The tables of the rebuild on the session's database, from the definitions loaded: the
// frontispiece and the 60 sections with their indexes (each taxpayer has rows in one section out
// of three), every status text written at its full length, so that the measured passes rewrite
// rows of the same size.
bool PopolaQuadri() {
    UniDB->Connessione()->StartTransaction();
    for (int q : Tabelle()) {
        if (!UniDB->CreaTabella(q, {}, {}, false, true))
            return false;
        const QString Tabella = GetNomeTabellaDaIdRes(q);
        for (int i = 0; i < Dichiaranti; ++i)
            if (q == 3 || (i + q) % 3 == 0)
                EseguiSQL(QStringLiteral("insert into %1 (key1) values (\"%2\")").arg(Tabella, Codice(i)));
    }
    UniDB->Connessione()->Commit();
    const QString Vuoto = Letterale(QString(LunghezzaStatoQuadri, u'V'));
    return EseguiSQL(QStringLiteral("update %1 set statosq = %2, relazsq = %2").arg(GetNomeTabellaDaIdRes(3), Vuoto));
}

// The counter "us_per_riga": the time of one iteration divided by its rows, in microseconds.
void MicrosecondiPerRiga(benchmark::State& State, int Righe) {
    State.counters["us_per_riga"] = benchmark::Counter(
        double(State.iterations()) * Righe * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::unique_ptr<TElaborazioneBatch> Runner(bool EnableLock) {
    TParametriBatch p;
    p.BatchEvent = [](const QString&, bool, bool) { return 0; };
    p.Key1IsCodFisc = true;
    p.NomeTabella = QStringLiteral("contribuenti");
    p.NomeCampo = QStringLiteral("key1");
    p.Caption = QStringLiteral("Selezione");
    p.EnableLock = EnableLock;
    auto r = std::make_unique<TElaborazioneBatch>(std::move(p));
    r->AssegnaMinMax();
    if (EnableLock)
        r->ImpostaA(Codice(RigheConLock - 1));
    r->CreateBatchQuery(true);
    return r;
}

// Argument 0: no locks, 10,000 rows; 1: a key lock per row, 500 rows.
void Corsa(benchmark::State& State) {
    if (!PreparaDatabase())
        return State.SkipWithError("database di prova non disponibile");
    const bool EnableLock = State.range(0) != 0;
    const int Righe = EnableLock ? RigheConLock : RigheRunner;
    auto r = Runner(EnableLock);
    for (auto _ : State)
        if (r->Elabora() != TElaborazioneBatch::esOk || r->Elaborati() != Righe)
            State.SkipWithError("corsa non riuscita");
    MicrosecondiPerRiga(State, Righe);
}

// The locks alone, as the runner takes them.
void SoloStartEndLock(benchmark::State& State) {
    if (!PreparaDatabase())
        return State.SkipWithError("database di prova non disponibile");
    for (auto _ : State)
        for (int i = 0; i < RigheConLock; ++i) {
            const QString k = Codice(i);
            if (!StartLock(k, ltKey, QStringLiteral("Selezione"), true) || !EndLock(k, ltKey))
                State.SkipWithError("lock non riuscito");
        }
    MicrosecondiPerRiga(State, RigheConLock);
}

// The rebuild's database on each engine: the embedded one of the run, and one on the PostgreSQL
// server with the same tables; a plain Qt connection beside each for the floor.
struct TAmbienteRicostruzione {
    TUniDB* Sessione = nullptr;
    std::unique_ptr<TUniDB> Propria; // the PostgreSQL session, owned here
    QString Database, Connessione, Errore;
    bool Pronto = false;
};
TAmbienteRicostruzione AmbientiRicostruzione[2];

TAmbienteRicostruzione* PreparaRicostruzione(benchmark::State& State) {
    const TMotoreDB Motore = TMotoreDB(State.range(0));
    TAmbienteRicostruzione& a = AmbientiRicostruzione[Motore];
    if (!a.Pronto && a.Errore.isEmpty()) {
        // The definitions are loaded with the embedded database, whichever engine runs first.
        if (!PreparaDatabase()) {
            a.Errore = QStringLiteral("database di prova non disponibile");
        } else if (Motore == mdSQLite) {
            a.Sessione = UniDB;
            a.Database = QStringLiteral("bench");
        } else {
            TUniDB* Embedded = UniDB;
            a.Database = QStringLiteral("zovbench_batchform_%1").arg(QCoreApplication::applicationPid());
            a.Errore = CreaSessioneMotore(Motore, a.Database, a.Propria);
            a.Sessione = a.Propria.get();
            if (a.Errore.isEmpty() && !PopolaQuadri())
                a.Errore = QStringLiteral("tabelle di prova non create");
            UniDB = Embedded;
        }
        if (a.Errore.isEmpty()) {
            a.Connessione = QStringLiteral("ricostruzione_%1").arg(int(Motore));
            a.Errore = ApriConnessioneDiretta(Motore, ParametriServer(Motore), a.Database, a.Connessione);
        }
        a.Pronto = a.Errore.isEmpty();
    }
    if (!AvviaMisura(State, a.Errore))
        return nullptr;
    UniDB = a.Sessione;
    return &a;
}

void RicostruzioneCompleta(benchmark::State& State) {
    TAmbienteRicostruzione* a = PreparaRicostruzione(State);
    if (!a)
        return;
    for (auto _ : State)
        RicostuisciStatusCompleto();
    UniDB = AmbientiRicostruzione[mdSQLite].Sessione;
}

// The floor of the rebuild: the status UPDATEs it has to make, each taxpayer's texts rewritten
// once per table, without computing anything.
void AggiornamentiNudi(benchmark::State& State) {
    TAmbienteRicostruzione* a = PreparaRicostruzione(State);
    if (!a)
        return;
    QStringList Stati, Relazioni;
    for (int i = 0; i < Dichiaranti; ++i) {
        Stati << ReadStatusSQ(Codice(i));
        Relazioni << ReadRelazioniQuadri(Codice(i));
    }
    QSqlDatabase Db = QSqlDatabase::database(a->Connessione, false);
    QSqlQuery q(Db);
    q.prepare(QStringLiteral("update %1 set statosq = ?, relazsq = ?, ultmoddate = ?, username = ? where key1 = ?")
                  .arg(GetNomeTabellaDaIdRes(3)));
    const QList<int> Quadri = Tabelle();
    for (auto _ : State)
        for (int t = 0; t < Quadri.size(); ++t) {
            Db.transaction();
            const QString Momento = UltimaModificaAdesso();
            for (int i = 0; i < Dichiaranti; ++i) {
                q.bindValue(0, Stati[i]);
                q.bindValue(1, Relazioni[i]);
                q.bindValue(2, Momento);
                q.bindValue(3, PrgConf.AppInfo.UserName);
                q.bindValue(4, Codice(i));
                if (!q.exec() || q.numRowsAffected() != 1)
                    State.SkipWithError("aggiornamento non riuscito");
            }
            Db.commit();
        }
    UniDB = AmbientiRicostruzione[mdSQLite].Sessione;
}

BENCHMARK(Corsa)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SoloStartEndLock)->Unit(benchmark::kMillisecond);
BENCHMARK(RicostruzioneCompleta)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AggiornamentiNudi)->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        TAmbienteRicostruzione& Pg = AmbientiRicostruzione[mdPostgreSQL];
        ChiudiConnessioneDiretta(AmbientiRicostruzione[mdSQLite].Connessione);
        ChiudiConnessioneDiretta(Pg.Connessione);
        ChiudiSessione(Pg.Propria, Pg.Database);
        UniDB = AmbientiRicostruzione[mdSQLite].Sessione;
        DoneLocks();
        FreeResInfoList();
        FreeConnessioneSQLServer(UniDB);
    });
}
