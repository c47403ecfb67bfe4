// The family dependants on each engine, with 50,000 elements in their table (25,000 returns of two
// elements, four children each, every child's code on about three lines of the archive with a
// third of it on each), each against the same work as plain statements prepared once on a
// connection of their own:
// - the after-save check, ControllaFamiliari on one return; counters: the statements it sends (one
//   read of the return's elements plus one per distinct code) and how many of them the engine
//   plans as a read of the whole table (none may);
// - the hidden recompute, RicalcolaMascheraFamiliari on 200 returns with their RN and RS rows;
//   counter: the statements per return (a constant plus a constant per element).
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "sections/QuadroFamiliari.h"
#include "tests/support/PercorsiBuild.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace {

constexpr int Righe = 50000;
constexpr int ElementiPerDichiarazione = 2;
constexpr int RighiPerElemento = 4;
// Consecutive lines of the archive that share a child's code.
constexpr int LineePerCodice = 3;
const QString Dichiarazione = QStringLiteral("RSSMRA45C12F205C");
const QString IndiceQuadri = QStringLiteral("QUADRI-TEST.INF");

struct TAmbiente : TAmbienteMotore {
    QString Tabella;
};

QString CodiceDichiarazione(int i) {
    return i == 0 ? Dichiarazione : QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

QString CodiceFiglio(int Linea) {
    return QStringLiteral("FG%1").arg(Linea / LineePerCodice, 14, 10, QLatin1Char('0'));
}

QString Colonna(int Rigo, const char* Suffisso) {
    return QStringLiteral("gd00") + QString::number(Rigo) + QLatin1String(Suffisso);
}

bool Riempi(QSqlDatabase Db, const QString& Tabella) {
    QStringList colonne = {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("nfigliaff")};
    for (int rigo = 2; rigo <= 5; ++rigo)
        colonne << Colonna(rigo, "001") << Colonna(rigo, "004") << Colonna(rigo, "005") << Colonna(rigo, "a07");
    QSqlQuery q(Db);
    if (!q.prepare(QStringLiteral("insert into ") + Tabella + QStringLiteral(" (") + colonne.join(u',') +
                   QStringLiteral(") values (") + QStringList(colonne.size(), QStringLiteral("?")).join(u',') + u')'))
        return false;
    Db.transaction();
    for (int r = 0; r < Righe; ++r) {
        int c = 0;
        q.bindValue(c++, CodiceDichiarazione(r / ElementiPerDichiarazione));
        q.bindValue(c++, r % ElementiPerDichiarazione + 1);
        q.bindValue(c++, QStringLiteral("0"));
        for (int rigo = 0; rigo < RighiPerElemento; ++rigo) {
            q.bindValue(c++, QStringLiteral("F"));
            q.bindValue(c++, CodiceFiglio(r * RighiPerElemento + rigo));
            q.bindValue(c++, QStringLiteral("12"));
            q.bindValue(c++, 33.0);
        }
        if (!q.exec())
            return false;
    }
    return Db.commit();
}

QString Popola(TMotoreDB Motore, TAmbiente& a);
bool PreparaRicalcolo(const QSqlDatabase& Db);

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("familiari"), Popola);

// The model and the sections' test definitions stored, the dependants' table made with its indexes
// and filled.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Dichiarazione;
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore), {"/model/", "/tests/data/sections/"}))
        return QStringLiteral("database di prova non disponibile");
    if (!InstallaIndice(IndiceQuadri))
        return QStringLiteral("definizioni non memorizzate");
    // A database of an earlier set-up of the engine in this run (SQLite keeps its file) starts again.
    a.Tabella = GetNomeTabellaDaIdRes(IdResFamiliari);
    if (!UniDB->EliminaTabella(a.Tabella) || !UniDB->CreaTabella(IdResFamiliari, {}, {}, false, true))
        return QStringLiteral("tabella dei familiari non creata");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    if (!Riempi(db, a.Tabella) || !PreparaRicalcolo(db))
        return QStringLiteral("righe di prova non scritte");
    // The engine's statistics of a table in use, which the planner chooses its reads by.
    QSqlQuery statistiche(db);
    if (!statistiche.exec(QStringLiteral("analyze ") + a.Tabella))
        return statistiche.lastError().text();
    return {};
}

// The statements of one run of the check; empty after a failure.
QStringList IstruzioniDelProgramma() {
    QStringList testi;
    IstruzioniInviate([] { ControllaFamiliari(); }, &testi);
    return testi;
}

// Whether the engine plans Testo, with Valore in place of each parameter, as a read of the whole
// of Tabella. The engines do not prepare an explain: the value, the benchmark's own constant, is
// written into the text.
bool LetturaIntera(const QSqlDatabase& Db, TMotoreDB Motore, QString Testo, const QString& Valore, const QString& Tabella) {
    Testo.replace(u'?', u'\'' + Valore + u'\'');
    QSqlQuery q(Db);
    if (!q.exec((Motore == mdSQLite ? QStringLiteral("explain query plan ") : QStringLiteral("explain ")) + Testo))
        return true;
    const int colonna = q.record().count() - 1;
    while (q.next()) {
        const QString passo = q.value(colonna).toString();
        if (Motore == mdSQLite ? passo.startsWith(QStringLiteral("SCAN ") + Tabella) : passo.contains(QLatin1String("Seq Scan")))
            return true;
    }
    return false;
}

// The codes of the return's elements in the order the check meets them, each once.
QStringList CodiciDellaDichiarazione(QSqlQuery& Elementi) {
    QStringList codici;
    const QSqlRecord r = Elementi.record();
    while (Elementi.next())
        for (int rigo = 2; rigo <= 5; ++rigo) {
            for (int c = 0; c < r.count(); ++c)
                benchmark::DoNotOptimize(Elementi.value(c));
            const QString codice = Elementi.value(r.indexOf(Colonna(rigo, "004"))).toString().trimmed();
            if (!codice.isEmpty() && !codici.contains(codice))
                codici << codice;
        }
    return codici;
}

void Programma(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Dichiarazione;
    const QStringList testi = IstruzioniDelProgramma();
    for (auto _ : Stato)
        benchmark::DoNotOptimize(ControllaFamiliari());
    const QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    const TMotoreDB motore = TMotoreDB(Stato.range(0));
    int intere = 0;
    for (const QString& t : testi)
        if (t.contains(QLatin1String(" from ") + a->Tabella))
            intere += LetturaIntera(db, motore, t, t.contains(QLatin1String("key1 = ?")) ? Dichiarazione : CodiceFiglio(0),
                                    a->Tabella)
                          ? 1
                          : 0;
    // Per run: one read of the return's elements plus one per distinct code.
    Stato.counters["istruzioni"] = double(testi.size());
    Stato.counters["letture_intere"] = intere;
}

// The same reads through plain statements prepared once on a connection of their own: the
// return's elements by its key, then the weighted months of each code met, every value read.
void Diretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Dichiarazione;
    QString elementi, mesi;
    for (const QString& t : IstruzioniDelProgramma()) {
        if (t.contains(QLatin1String("key1 = ?")) && elementi.isEmpty())
            elementi = t;
        else if (t.contains(QLatin1String("gd002004 = ?")) && mesi.isEmpty())
            mesi = t;
    }
    if (elementi.isEmpty() || mesi.isEmpty()) {
        Stato.SkipWithError("istruzioni del programma non osservate");
        return;
    }
    const QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery leggiElementi(db), leggiMesi(db);
    leggiElementi.setForwardOnly(true);
    leggiMesi.setForwardOnly(true);
    if (!leggiElementi.prepare(elementi) || !leggiMesi.prepare(mesi)) {
        Stato.SkipWithError("istruzioni non preparate");
        return;
    }
    bool riuscito = true;
    for (auto _ : Stato) {
        leggiElementi.bindValue(0, Dichiarazione);
        riuscito = leggiElementi.exec() && riuscito;
        for (const QString& codice : CodiciDellaDichiarazione(leggiElementi)) {
            for (int i = 0; i < mesi.count(u'?'); ++i)
                leggiMesi.bindValue(i, codice);
            riuscito = leggiMesi.exec() && riuscito;
            while (leggiMesi.next())
                for (int c = 0; c < leggiMesi.record().count(); ++c)
                    benchmark::DoNotOptimize(leggiMesi.value(c));
        }
    }
    if (!riuscito)
        Stato.SkipWithError("istruzione diretta non riuscita");
}

// ---- The recompute of 200 returns ----

constexpr int DichiarazioniRicalcolate = 200;

// The returns recomputed are the first ones of the table, each with its frontispiece, RN and RS
// rows (the tables made again: SQLite keeps its file from an earlier set-up in the run).
bool PreparaRicalcolo(const QSqlDatabase& Db) {
    for (const int idRes : {3, 19, 20, 34})
        if (!UniDB->EliminaTabella(GetNomeTabellaDaIdRes(idRes)) || !UniDB->CreaTabella(idRes, {}, {}, false, true))
            return false;
    QSqlQuery rn(Db), rs(Db), fr(Db);
    if (!rn.prepare(QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(19) + QStringLiteral(" (key1, n1_1_12, n2) values (?, 30000, 1000)")) ||
        !rs.prepare(QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(34) +
                    QStringLiteral(" (key1, key2, rs03710_12, rs037022_23) values (?, 1, 500, 200)")) ||
        !fr.prepare(QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(3) + QStringLiteral(" (key1) values (?)")))
        return false;
    for (int i = 0; i < DichiarazioniRicalcolate; ++i)
        for (QSqlQuery* q : {&rn, &rs, &fr}) {
            q->bindValue(0, CodiceDichiarazione(i));
            if (!q->exec())
                return false;
        }
    return true;
}

bool RicalcolaDichiarazioni() {
    bool riuscito = true;
    for (int i = 0; i < DichiarazioniRicalcolate; ++i) {
        PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceDichiarazione(i);
        riuscito = RicalcolaMascheraFamiliari() && riuscito;
    }
    return riuscito;
}

void Ricalcolo(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    QStringList testi;
    bool riuscito = true;
    IstruzioniInviate([&] {
        PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodiceDichiarazione(1);
        riuscito = RicalcolaMascheraFamiliari();
    }, &testi);
    // Every run takes a new income from RN, as a recompute after a change does: an element whose
    // results stay as stored costs no write.
    QSqlQuery reddito(QSqlDatabase::database(a->NomeConnessioneDiretta, false));
    reddito.prepare(QStringLiteral("update ") + GetNomeTabellaDaIdRes(19) + QStringLiteral(" set n1_1_12 = ?"));
    int giro = 0;
    for (auto _ : Stato) {
        Stato.PauseTiming();
        reddito.bindValue(0, 30000 + ++giro);
        riuscito = reddito.exec() && riuscito;
        Stato.ResumeTiming();
        riuscito = RicalcolaDichiarazioni() && riuscito;
    }
    if (!riuscito)
        Stato.SkipWithError("ricalcolo non riuscito");
    // Per return: a constant plus a constant per element.
    Stato.counters["istruzioni_per_dichiarazione"] = double(testi.size());
}

// The same work through plain statements prepared once on a connection of their own, per return:
// its elements read, then for each element RN, the two RS sums and the return's elements read
// again (the children counts) and the element's results written, and the return's section mark.
void RicalcoloDiretto(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    const QString chiave = QStringLiteral(" where key1 = ?");
    const QStringList testi = {
        QStringLiteral("select * from ") + a->Tabella + chiave + QStringLiteral(" order by key2"),
        QStringLiteral("select n1_1_12, n2 from ") + GetNomeTabellaDaIdRes(19) + chiave,
        QStringLiteral("select sum(rs03710_12) from ") + GetNomeTabellaDaIdRes(34) + chiave,
        QStringLiteral("select sum(rs037022_23) from ") + GetNomeTabellaDaIdRes(34) + chiave,
        QStringLiteral("update ") + a->Tabella +
            QStringLiteral(" set redd_rif = ?, nfigli = ?, nfigli21 = ?, dconiuge = ?, dfigli = ?, dfamiliari = ? where key1 = ? and key2 = ?"),
        QStringLiteral("update ") + GetNomeTabellaDaIdRes(3) + QStringLiteral(" set relazsq = ?") + chiave,
    };
    std::vector<std::unique_ptr<QSqlQuery>> q;
    for (const QString& t : testi) {
        q.push_back(std::make_unique<QSqlQuery>(db));
        q.back()->setForwardOnly(true);
        if (!q.back()->prepare(t)) {
            Stato.SkipWithError(QString(q.back()->lastError().text() + QStringLiteral(": ") + t).toStdString().c_str());
            return;
        }
    }
    const auto leggi = [](QSqlQuery& Q, const QString& Chiave) {
        Q.bindValue(0, Chiave);
        if (!Q.exec())
            return false;
        while (Q.next())
            for (int c = 0; c < Q.record().count(); ++c)
                benchmark::DoNotOptimize(Q.value(c));
        return true;
    };
    bool riuscito = true;
    int giro = 0;
    for (auto _ : Stato) {
        ++giro;
        for (int i = 0; i < DichiarazioniRicalcolate; ++i) {
            const QString dichiarazione = CodiceDichiarazione(i);
            riuscito = leggi(*q[0], dichiarazione) && riuscito;
            for (int elemento = 1; elemento <= ElementiPerDichiarazione; ++elemento) {
                for (int l = 0; l < 4; ++l)
                    riuscito = leggi(*q[l == 3 ? 0 : l + 1], dichiarazione) && riuscito;
                QSqlQuery& scrivi = *q[4];
                const QVariantList valori = {29300.0 + giro, 1, 0, 700.0, 0.0, 0.0, dichiarazione, elemento};
                for (int v = 0; v < valori.size(); ++v)
                    scrivi.bindValue(v, valori[v]);
                riuscito = scrivi.exec() && riuscito;
            }
            q[5]->bindValue(0, QStringLiteral("X"));
            q[5]->bindValue(1, dichiarazione);
            riuscito = q[5]->exec() && riuscito;
        }
    }
    if (!riuscito)
        Stato.SkipWithError("istruzione diretta non riuscita");
}

} // namespace

BENCHMARK(Ricalcolo)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(RicalcoloDiretto)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(Programma)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(Diretta)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
