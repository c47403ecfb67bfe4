// The IRPEF of land and buildings and the RC exempt quotas on each engine, in property tables of
// 100,000 rows: TImpTer::Run and TImpFab::Run on one return of 30 parcels (200 rows each table)
// whose stored quotas all change, and RicalcoloQuotaEsenteRC on 5 RC rows among 100,000; each
// against the same statements as plain prepared QSqlQuery. The counters give the statements our
// path sends per run and how many rows it wrote. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "computation/icicalcoloirpef.h"
#include "computation/y317CalcoloCampione.h"
#include "computation/y317QuotaEsenteRC.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "platform/IniFile.h"
#include "program/Y317Prg.h"
#include "tests/support/PercorsiBuild.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int RighePerTabella = 100000;
constexpr int RighePerDichiarazione = 200;
constexpr int Particelle = 30;
constexpr int RigheRC = 5;
const QString Dichiarazione = QStringLiteral("RSSMRA45C12F205C");

struct TAmbiente : TAmbienteMotore {
    QString Terreni, Fabbricati, RC;
};

QString Codice(int i) {
    return i == 0 ? Dichiarazione : QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

// 500 returns of 200 rows each: 30 main rows, each followed by its continuations.
bool RiempiImmobili(QSqlDatabase Db, const QString& Tabella, const QString& Id, const QString& Colonne,
                    const QString& Valori) {
    QSqlQuery q(Db);
    if (!q.prepare(QStringLiteral("insert into ") + Tabella + QStringLiteral(" (key1, key2, ") + Id +
                   QStringLiteral(", idcontinua, continuaz, soggirpef, ") + Colonne + QStringLiteral(") values (?, ?, ?, ?, ?, 'X', ") +
                   Valori + u')'))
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

bool RiempiRC(QSqlDatabase Db, const QString& Tabella) {
    QSqlQuery q(Db);
    if (!q.prepare(QStringLiteral("insert into ") + Tabella +
                   QStringLiteral(" (key1, key2, rc001001, rc001003, rc017001_25) values (?, ?, '4', 12000, 400)")))
        return false;
    Db.transaction();
    for (int r = 0; r < RighePerTabella; ++r) {
        q.bindValue(0, Codice(r / RigheRC));
        q.bindValue(1, r % RigheRC + 1);
        if (!q.exec())
            return false;
    }
    return Db.commit();
}

QString Popola(TMotoreDB Motore, TAmbiente& a);

// The model's index completed with the computation's fixture sections it does not hold yet, stored
// under the fixture index's name, as the computation's test bed stores it.
bool CompletaIndice() {
    const QString nome = QStringLiteral("CALCOLO-TEST.INF");
    const auto modello = FileTabellaToMemIni(QStringLiteral("ZOV-2025.INF"));
    const auto fixture = FileTabellaToMemIni(nome);
    if (!modello || !fixture)
        return false;
    for (const QString& idRes : fixture->ReadSections())
        if (!modello->SectionExists(idRes))
            modello->WriteString(idRes, QStringLiteral("FileRes"), fixture->ReadString(idRes, QStringLiteral("FileRes")));
    return AggiornaFileTabella(GetNomeTabellaFile(nome), nome.toLower(), modello->Testo(),
                               QStringLiteral("20900101000000")) &&
           CreaResInfoList(nome);
}

TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("immirpef"), Popola, [](TAmbiente&) {
    FreeResInfoList();
    DoneLocks();
});

// The model and the computation's test sections stored, the property tables made with their index.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    PrgConf.Dirs.ImportaDati = Cartella().filePath(QStringLiteral("importa%1/").arg(int(Motore)));
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Dichiarazione;
    if (!InitLocks(Ambienti.NomeDatabase(Motore)) || !CreaFileTabella(QLatin1String(TabellaFileInf)) ||
        !CreaFileTabella(QLatin1String(TabellaFileRes)) || !CreaFileTabella(QLatin1String(TabellaFileMsk)) ||
        !CreaFileTabella(QLatin1String(TabellaFileGen)) ||
        !CopiaFileModello(PercorsoSorgenti("/model/"), PrgConf.Dirs.ImportaDati) ||
        !CopiaFileModello(PercorsoSorgenti("/tests/data/computation/"), PrgConf.Dirs.ImportaDati) ||
        !CreaTabelleDiSistema() || !CompletaIndice() || !InstallaTabelleImmobili())
        return QStringLiteral("database di prova non disponibile");
    for (const int idRes : {7, 11, 14, 15})
        if (!UniDB->CreaTabella(idRes, {}, {}, false, true))
            return QStringLiteral("sezioni di prova non create");
    a.Terreni = GetNomeTabellaDaIdRes(IdResTerreni, 0, QString::fromLatin1(NomeFileResImmobili));
    a.Fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati, 0, QString::fromLatin1(NomeFileResImmobili));
    a.RC = GetNomeTabellaDaIdRes(7);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    if (!RiempiImmobili(db, a.Terreni, QStringLiteral("idterreno"),
                        QStringLiteral("valoredom, valoreagr, titolo, ggpossesso, possesso"), QStringLiteral("100, 80, '1', 365, 100")) ||
        !RiempiImmobili(db, a.Fabbricati, QStringLiteral("idfabbrica"),
                        QStringLiteral("renditair, utilizzo, giorniposs, possesso, redd_effet"),
                        QStringLiteral("1000, '3', 365, 100, 1200")) ||
        !RiempiRC(db, a.RC))
        return QStringLiteral("righe di prova non scritte");
    return {};
}

// Makes every stored quota of the return differ from what the computation writes.
bool Sporca(const TAmbiente& a, const QString& Tabella, const QString& Colonna) {
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec(QStringLiteral("update ") + Tabella + QStringLiteral(" set ") + Colonna +
                  QStringLiteral(" = -1 where key1 = '") + Dichiarazione + u'\'');
}

// Counts the statements of one run of Esegui.
qint64 Istruzioni(const std::function<void()>& Esegui) {
    qint64 n = 0;
    InitDBMonitor();
    DBMonitor->Osservatore = [&n](const QString&) { ++n; };
    AbilitaDBMonitor(true);
    Esegui();
    FreeDBMonitor();
    return n;
}

// Argument 1: 0 land, 1 buildings, 2 RC exempt quotas.
void Programma(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const int tipo = int(Stato.range(1));
    const QString tabella = tipo == 0 ? a->Terreni : tipo == 1 ? a->Fabbricati : a->RC;
    const QString colonna = tipo == 0 ? QStringLiteral("quotadom") : tipo == 1 ? QStringLiteral("impirpef") : QStringLiteral("rc005000");
    const auto esegui = [&] {
        if (tipo == 0) {
            TImpTer t;
            return t.Run();
        }
        if (tipo == 1) {
            TImpFab f;
            return f.Run();
        }
        return RicalcoloQuotaEsenteRC();
    };
    bool riuscito = Sporca(*a, tabella, colonna);
    const qint64 istruzioni = Istruzioni([&] { riuscito = esegui() && riuscito; });
    for (auto _ : Stato) {
        Stato.PauseTiming();
        riuscito = Sporca(*a, tabella, colonna) && riuscito;
        Stato.ResumeTiming();
        riuscito = esegui() && riuscito;
    }
    if (!riuscito)
        Stato.SkipWithError("calcolo non riuscito");
    Stato.counters["istruzioni"] = double(istruzioni);
}

// The same statements through plain prepared queries: the working table made and filled by one
// statement, read, and the return's rows written in one transaction.
void Diretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a || Stato.range(1) == 2)
        return;
    const bool terreni = Stato.range(1) == 0;
    const QString tabella = terreni ? a->Terreni : a->Fabbricati;
    const QString id = terreni ? QStringLiteral("idterreno") : QStringLiteral("idfabbrica");
    const QString colonne = terreni ? QStringLiteral("quotadom = ?, quotacan = ?, quotadomiap = ?, domnonsogg = ?, domxacc = ?, "
                                                     "quotaagr = ?, quotaagriap = ?, agrnonsogg = ?, agrxacc = ?")
                                    : QStringLiteral("quotairpef = ?, quotacan = ?, impirpef = ?, impabpr = ?, impabprns = ?, "
                                                     "impnonsogg = ?, cedsecca21 = ?, cedsecca19 = ?, cedsecca26 = ?");
    QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    const QString principali = QStringLiteral("p.key1 = ? and p.soggirpef = 'X' and coalesce(p.idcontinua, '') = ''");
    const QString copia =
        QStringLiteral("insert into lavoro select p.*, p.key2 from ") + tabella + QStringLiteral(" p where ") + principali +
        QStringLiteral(" union all select c.*, c.key2 from ") + tabella + QStringLiteral(" c join ") + tabella +
        QStringLiteral(" p on p.key1 = c.key1 and p.") + id + QStringLiteral(" = c.idcontinua and ") + principali +
        QStringLiteral(" where c.key1 = ? and c.soggirpef = 'X' and coalesce(c.idcontinua, '') <> ''");
    QSqlQuery elimina(db), crea(db), inserisci(db), leggi(db), scrivi(db);
    leggi.setForwardOnly(true);
    if (!scrivi.prepare(QStringLiteral("update ") + tabella + QStringLiteral(" set ") + colonne +
                        QStringLiteral(" where key1 = ? and key2 = ?"))) {
        Stato.SkipWithError("istruzione non preparata");
        return;
    }
    bool riuscito = true;
    for (auto _ : Stato) {
        Stato.PauseTiming();
        riuscito = Sporca(*a, tabella, terreni ? QStringLiteral("quotadom") : QStringLiteral("impirpef")) && riuscito;
        Stato.ResumeTiming();
        elimina.exec(QStringLiteral("drop table if exists lavoro"));
        riuscito = crea.exec(QStringLiteral("create temporary table lavoro as select t.*, t.key2 as key2orig from ") + tabella +
                             QStringLiteral(" t where 1 = 0")) && riuscito;
        inserisci.prepare(copia);
        inserisci.bindValue(0, Dichiarazione);
        inserisci.bindValue(1, Dichiarazione);
        inserisci.bindValue(2, Dichiarazione);
        riuscito = inserisci.exec() && riuscito;
        riuscito = leggi.exec(QStringLiteral("select * from lavoro order by key2")) && riuscito;
        QList<int> elementi;
        const int k2 = leggi.record().indexOf(QStringLiteral("key2orig"));
        while (leggi.next()) {
            for (int c = 0; c < leggi.record().count(); ++c)
                benchmark::DoNotOptimize(leggi.value(c));
            elementi << leggi.value(k2).toInt();
        }
        db.transaction();
        for (const int e : elementi) {
            for (int c = 0; c < 9; ++c)
                scrivi.bindValue(c, 1.0 * c);
            scrivi.bindValue(9, Dichiarazione);
            scrivi.bindValue(10, e);
            riuscito = scrivi.exec() && riuscito;
        }
        db.commit();
    }
    if (!riuscito)
        Stato.SkipWithError(scrivi.lastError().text().toStdString().c_str());
}

} // namespace

BENCHMARK(Programma)->ArgsProduct({{mdSQLite, mdPostgreSQL}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(Diretta)->ArgsProduct({{mdSQLite, mdPostgreSQL}, {0, 1}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
