// The IRPEF of land and buildings, the RC exempt quotas and the Campione table on each engine, in
// tables of 100,000 rows: TImpTer::Run and TImpFab::Run on one return of 30 parcels (200 rows in
// each property table) whose stored quotas all change, RicalcoloQuotaEsenteRC on 5 RC rows among
// 100,000, and LetturaRedditiCampione; each against the same statements as plain prepared QSqlQuery
// on a connection of its own. The counters give, per run of the program's path, the statements it
// sends (a constant plus one per row written), the rows it writes and its reads without the
// return's key (none may read a whole table). PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "computation/icicalcoloirpef.h"
#include "computation/y317CalcoloCampione.h"
#include "computation/y317QuotaEsenteRC.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "program/Y317Prg.h"
#include "tests/support/PercorsiBuild.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <memory>
#include <vector>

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

const QString IndiceCalcolo = QStringLiteral("CALCOLO-TEST.INF");

TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("immirpef"), Popola, [](TAmbiente&) {
    FreeResInfoList();
    DoneLocks();
});

// The model and the computation's test sections stored, the property tables made with their index.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Dichiarazione;
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore), {"/model/", "/tests/data/computation/"}) ||
        !InstallaIndice(IndiceCalcolo) || !InstallaTabelleImmobili())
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

// The kinds of run, argument 1 of both benchmarks.
enum TTipoMisura { tmTerreni, tmFabbricati, tmQuoteRC, tmCampione };

// One run of the program's path; false after a failure.
bool EseguiProgramma(int Tipo) {
    switch (Tipo) {
    case tmTerreni: {
        TImpTer t;
        return t.Run();
    }
    case tmFabbricati: {
        TImpFab f;
        return f.Run();
    }
    case tmQuoteRC:
        return RicalcoloQuotaEsenteRC();
    default: {
        TTabCampione c;
        return LetturaRedditiCampione(c);
    }
    }
}

// Brings the stored quotas of the return away from what a run writes (a rebuild of the Campione
// table writes nothing).
bool PreparaGiro(const TAmbiente& a, int Tipo) {
    switch (Tipo) {
    case tmTerreni:
        return Sporca(a, a.Terreni, QStringLiteral("quotadom"));
    case tmFabbricati:
        return Sporca(a, a.Fabbricati, QStringLiteral("impirpef"));
    case tmQuoteRC:
        return Sporca(a, a.RC, QStringLiteral("rc005000"));
    default:
        return true;
    }
}

bool Scrittura(const QString& Testo) {
    return Testo.startsWith(QLatin1String("update "));
}

// The statements of one run of the program's path, once the working table of an earlier run is
// there to be dropped, as in the measured runs; empty after a failure.
QStringList IstruzioniDelProgramma(const TAmbiente& a, int Tipo) {
    QStringList testi;
    bool riuscito = PreparaGiro(a, Tipo) && EseguiProgramma(Tipo) && PreparaGiro(a, Tipo);
    IstruzioniInviate([&] { riuscito = EseguiProgramma(Tipo) && riuscito; }, &testi);
    return riuscito ? testi : QStringList();
}

// The program's working table for land or for buildings.
QString TabellaDiLavoro(int Tipo) {
    return Tipo == tmTerreni ? QStringLiteral("#terreniirpef") : QStringLiteral("#fabbricatiirpef");
}

// The statement that makes that table as the program makes it: the program's connection keeps the
// table from one run to the next and only empties it, so the table is dropped there and one run is
// observed making it again. Empty after a failure.
QString CreazioneTabellaDiLavoro(const TAmbiente& a, int Tipo) {
    QStringList testi;
    bool riuscito = PreparaGiro(a, Tipo) && UniDB->EliminaTabella(TabellaDiLavoro(Tipo));
    IstruzioniInviate([&] { riuscito = riuscito && EseguiProgramma(Tipo); }, &testi);
    for (const QString& t : testi)
        if (riuscito && t.startsWith(QLatin1String("create temporary table ")))
            return t;
    return {};
}

// Reads that name a table holding every return's rows without the return's key: none may read a
// whole table (the structure read, "where 1=?", reads no row).
int LettureSenzaChiave(const QStringList& Testi, const QStringList& Tabelle) {
    int n = 0;
    for (const QString& t : Testi) {
        if (Scrittura(t) || t.contains(QLatin1String("key1 = ?")) || t.contains(QLatin1String("where 1=?")))
            continue;
        if (NominaUnaTabella(t, Tabelle, QStringLiteral(" from ")))
            ++n;
    }
    return n;
}

void Programma(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const int tipo = int(Stato.range(1));
    const QStringList testi = IstruzioniDelProgramma(*a, tipo);
    bool riuscito = !testi.isEmpty();
    for (auto _ : Stato) {
        Stato.PauseTiming();
        riuscito = PreparaGiro(*a, tipo) && riuscito;
        Stato.ResumeTiming();
        riuscito = EseguiProgramma(tipo) && riuscito;
    }
    if (!riuscito)
        Stato.SkipWithError("calcolo non riuscito");
    const qint64 scritture = std::count_if(testi.begin(), testi.end(), Scrittura);
    // Per run: a constant (istruzioni - righe_scritte) plus one statement per row written.
    Stato.counters["istruzioni"] = double(testi.size());
    Stato.counters["righe_scritte"] = double(scritture);
    Stato.counters["letture_senza_chiave"] =
        LettureSenzaChiave(testi, {a->Terreni, a->Fabbricati, a->RC, GetNomeTabellaDaIdRes(11),
                                   GetNomeTabellaDaIdRes(14), GetNomeTabellaDaIdRes(15)});
}

// A statement of the reference, prepared once on its connection.
struct TIstruzione {
    std::unique_ptr<QSqlQuery> Query;
    QString Testo;
};

// Prepares Testo on Db; the error text when it cannot be.
QString Prepara(TIstruzione& I, const QSqlDatabase& Db, const QString& Testo) {
    I.Testo = Testo;
    I.Query = std::make_unique<QSqlQuery>(Db);
    I.Query->setForwardOnly(true);
    return I.Query->prepare(Testo) ? QString() : I.Query->lastError().text() + QStringLiteral(": ") + Testo.left(80);
}

// Runs I with Valori bound in order; the error text when the statement does not take exactly
// those values or fails.
QString Esegui(TIstruzione& I, const QVariantList& Valori) {
    if (I.Testo.count(u'?') != Valori.size())
        return QStringLiteral("valori diversi dai parametri: ") + I.Testo.left(80);
    for (int i = 0; i < Valori.size(); ++i)
        I.Query->bindValue(i, Valori[i]);
    return I.Query->exec() ? QString() : I.Query->lastError().text() + QStringLiteral(": ") + I.Testo.left(80);
}

// Goes through every value of every row of the read just run; the values of column Colonna
// (empty: none) in Letti.
void Leggi(QSqlQuery& q, const QString& Colonna = {}, QList<int>* Letti = nullptr) {
    const QSqlRecord struttura = q.record();
    const int colonne = struttura.count();
    const int chiave = Colonna.isEmpty() ? -1 : struttura.indexOf(Colonna);
    while (q.next()) {
        for (int c = 0; c < colonne; ++c)
            benchmark::DoNotOptimize(q.value(c));
        if (Letti && chiave >= 0)
            *Letti << q.value(chiave).toInt();
    }
}

// The first statement of Testi that starts with Inizio; empty when none does.
QString Istruzione(const QStringList& Testi, const QString& Inizio) {
    for (const QString& t : Testi)
        if (t.startsWith(Inizio))
            return t;
    return {};
}

// What the reference binds to each read of Letture: the return's key, after the line type of the
// sums of RC incomes by type (the franchise's type 8, then the exempt type 9, as the program asks
// for them).
QList<QVariantList> ValoriLetture(const QStringList& Letture) {
    QStringList tipi = {QStringLiteral("8"), QStringLiteral("9")};
    QList<QVariantList> valori;
    for (const QString& t : Letture) {
        QVariantList v;
        const bool perTipo = t.contains(QLatin1String("case when rc001001 = ?"));
        const QString tipo = perTipo && !tipi.isEmpty() ? tipi.takeFirst() : QString();
        for (qsizetype i = 1; i < t.count(u'?'); ++i)
            v << tipo;
        v << Dichiarazione;
        valori << v;
    }
    return valori;
}

// The work of the program's run through plain queries on a connection of their own, each prepared
// once, sending the very texts the statement observer saw the program send (the parameters bound
// by what they mean): for land and buildings the working table emptied, filled by the copy,
// read, and the return's rows written in one transaction; for the RC quotas the eight reads of the
// rows, the Campione table and the franchise, then the writes; for the Campione table its three
// reads. The program's reads of its index and of the table's structure have no counterpart here;
// its lock on the table has, taken from the same lock manager.
void Diretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const int tipo = int(Stato.range(1));
    const bool immobili = tipo == tmTerreni || tipo == tmFabbricati;
    const QStringList testi = IstruzioniDelProgramma(*a, tipo);
    QStringList letture;
    for (const QString& t : testi)
        if (!immobili && t.startsWith(QLatin1String("select ")))
            letture << t;
    const QString aggiorna = Istruzione(testi, QStringLiteral("update "));
    // The program empties its working table each run (truncate on PostgreSQL, delete on SQLite).
    QString svuota = Istruzione(testi, QStringLiteral("truncate "));
    if (svuota.isEmpty())
        svuota = Istruzione(testi, QStringLiteral("delete from \"#"));
    const QString crea = immobili ? CreazioneTabellaDiLavoro(*a, tipo) : QString();
    if (testi.isEmpty() || (immobili && (svuota.isEmpty() || crea.isEmpty())) || (tipo != tmCampione && aggiorna.isEmpty())) {
        Stato.SkipWithError("istruzioni del programma non osservate");
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery definizione(db);
    QString errore;
    // The plain connection starts with the working table, as the program's does (made again: an
    // earlier call of this benchmark may have left it), and the statements that name it are
    // prepared on it.
    if (immobili)
        definizione.exec(QStringLiteral("drop table if exists \"%1\"").arg(TabellaDiLavoro(tipo)));
    if (immobili && !definizione.exec(crea))
        errore = definizione.lastError().text();
    // The copy's values: the empty texts that tell a main row from a continuation (an empty text,
    // not a null one: coalesce(idcontinua, NULL) = NULL would select nothing), then the return's
    // key and the selection mark, last in the text.
    const QString testoCopia = Istruzione(testi, QStringLiteral("insert into "));
    QVariantList valoriCopia;
    for (qsizetype i = 2; i < testoCopia.count(u'?'); ++i)
        valoriCopia << QStringLiteral("");
    valoriCopia << Dichiarazione << QStringLiteral("X");
    TIstruzione copia, lavoro, scrivi;
    std::vector<TIstruzione> leggi(size_t(letture.size()));
    if (immobili && errore.isEmpty())
        errore = Prepara(copia, db, testoCopia);
    if (immobili && errore.isEmpty())
        errore = Prepara(lavoro, db, Istruzione(testi, QStringLiteral("select * from \"#")));
    if (!aggiorna.isEmpty() && errore.isEmpty())
        errore = Prepara(scrivi, db, aggiorna);
    for (int i = 0; i < letture.size() && errore.isEmpty(); ++i)
        errore = Prepara(leggi[i], db, letture[i]);
    const QList<QVariantList> valori = ValoriLetture(letture);
    const auto scriviRighe = [&](const QList<int>& Elementi) {
        if (!db.transaction())
            return db.lastError().text();
        QString e;
        for (const int elemento : Elementi) {
            QVariantList v;
            for (qsizetype c = 2; c < aggiorna.count(u'?'); ++c)
                v << 1.0 * c;
            v << Dichiarazione << elemento;
            if (e.isEmpty())
                e = Esegui(scrivi, v);
        }
        return db.commit() || !e.isEmpty() ? e : db.lastError().text();
    };
    // The work of one run; the error text when a statement failed.
    const auto giro = [&](QList<int>& Elementi) {
        if (immobili) {
            if (!definizione.exec(svuota))
                return definizione.lastError().text();
            QString e = Esegui(copia, valoriCopia);
            if (e.isEmpty())
                e = Esegui(lavoro, {});
            if (!e.isEmpty())
                return e;
            Leggi(*lavoro.Query, QStringLiteral("key2orig"), &Elementi);
            return scriviRighe(Elementi);
        }
        for (int i = 0; i < letture.size(); ++i) {
            if (QString e = Esegui(leggi[i], valori[i]); !e.isEmpty())
                return e;
            const bool righeRC = i == 0 && tipo == tmQuoteRC;
            Leggi(*leggi[i].Query, righeRC ? QStringLiteral("key2") : QString(), righeRC ? &Elementi : nullptr);
        }
        return tipo == tmQuoteRC ? scriviRighe(Elementi) : QString();
    };
    // The table the program holds from its read to its write, held the same way: through the
    // program's lock manager, which no plain statement replaces.
    const QString tenuta = tipo == tmTerreni ? a->Terreni : tipo == tmFabbricati ? a->Fabbricati
                                            : tipo == tmQuoteRC                 ? a->RC
                                                                                : QString();
    qsizetype scritte = 0;
    for (auto _ : Stato) {
        if (!errore.isEmpty())
            break;
        Stato.PauseTiming();
        if (!PreparaGiro(*a, tipo))
            errore = QStringLiteral("quote non preparate");
        Stato.ResumeTiming();
        if (!tenuta.isEmpty() && !StartLockNomeTabella(tenuta, {}, false)) {
            errore = QStringLiteral("tabella non tenuta");
            break;
        }
        QList<int> elementi;
        if (errore.isEmpty())
            errore = giro(elementi);
        if (!tenuta.isEmpty())
            EndLockNomeTabella(tenuta);
        scritte = elementi.size();
    }
    // The same work: as many rows written as the program writes.
    Stato.counters["righe_scritte"] = double(scritte);
    if (!errore.isEmpty())
        Stato.SkipWithError(QString(QStringLiteral("istruzione diretta non riuscita: ") + errore).toStdString().c_str());
}

} // namespace

BENCHMARK(Programma)
    ->ArgNames({"motore", "tipo"})
    ->ArgsProduct({{mdSQLite, mdPostgreSQL}, {tmTerreni, tmFabbricati, tmQuoteRC, tmCampione}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Diretta)
    ->ArgNames({"motore", "tipo"})
    ->ArgsProduct({{mdSQLite, mdPostgreSQL}, {tmTerreni, tmFabbricati, tmQuoteRC, tmCampione}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
