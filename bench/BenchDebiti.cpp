// The Debiti section and the hand-over to F24 on each engine: RicalcolaQuadroDebiti of a return
// with 30 buildings (200 rows) in 100,000-row property tables and a row in every section it reads,
// and the hand-over of that return's amounts (about 120 writer calls) into an archive of 50,000
// debts (500 taxpayers of 100); each against the same statements as plain prepared QSqlQuery on a
// connection of its own. The counters give the statements of one run of the program's path and
// its reads without the return's or the taxpayer's key (none may read a whole table).
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "computation/DEBITI.h"
#include "computation/EF24Nomi.h"
#include "computation/F24pass_2025.h"
#include "computation/y317passaggioF24.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBOsservatoreValori.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "program/Y317Prg.h"
#include "tests/support/PercorsiBuild.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int RighePerTabella = 100000;
constexpr int RighePerDichiarazione = 200;
constexpr int Fabbricati = 30;
constexpr int Debiti = 50000;
constexpr int DebitiPerContribuente = 100;
const QString Dichiarazione = QStringLiteral("RSSMRA45C12F205C");
const QString IndiceCalcolo = QStringLiteral("CALCOLO-TEST.INF");

QString Codice(int i) {
    return i == 0 ? Dichiarazione : QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

struct TAmbiente : TAmbienteMotore {
    QString Fabbricati, DebitiF24;
};

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("debiti"), Popola, [](TAmbiente&) {
    FreeResInfoList();
    DoneLocks();
});

// A row of the return in the table of IdRes, its columns given by name.
bool Riga(QSqlDatabase Db, int IdRes, const QList<std::pair<QString, QVariant>>& Valori) {
    QStringList colonne = {QStringLiteral("key1")};
    QVariantList v = {Dichiarazione};
    for (const auto& [c, x] : Valori) {
        colonne << c;
        v << x;
    }
    return Riempi(Db,
                  QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(IdRes) + QStringLiteral(" (") + colonne.join(u',') +
                      QStringLiteral(") values (") + QStringList(colonne.size(), QStringLiteral("?")).join(u',') + u')',
                  1, [&](int) { return v; });
}

// The return's sections: an amount in every column the hand-over reads.
bool RigheDellaDichiarazione(QSqlDatabase Db) {
    QList<std::pair<QString, QVariant>> debiti = {{"flag", 1}, {"nrate", 4}, {"nratemax", 7}};
    for (const char* c : {"ivastudi", "rb011011", "x1cedol", "x2cedol", "x1_cm", "x2_cm", "x1irpef", "x2irpef",
                          "x1comun", "x1ivie", "x2ivie", "x1ivafe", "x2ivafe", "x1etica", "x2etica"})
        debiti << std::pair<QString, QVariant>{QLatin1String(c), 500};
    QList<std::pair<QString, QVariant>> rx = {{"lm_sez1", "X"}};
    // The debt and, where the line has one, the credit to carry over.
    const QSqlRecord colonneRX = Db.record(GetNomeTabellaDaIdRes(36));
    for (const int r : {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 20, 25, 26, 27, 31, 34, 35, 36, 37, 39})
        for (const int c : {1, 5})
            if (const QString n = QStringLiteral("rx%1%2").arg(r, 3, 10, QLatin1Char('0')).arg(c, 3, 10, QLatin1Char('0'));
                c == 1 || colonneRX.contains(n))
                rx << std::pair<QString, QVariant>{n, 100 + r};
    bool ok = Riga(Db, IdResDebiti, debiti) && Riga(Db, 36, rx) &&
              Riga(Db, 92, {{"key2", 1}, {"rw0601", 900}, {"rw0701", 800}, {"rw081acconto", 300}, {"rw082acconto", 400}}) &&
              Riga(Db, 17, {{"v17_5", 80}}) && Riga(Db, 23, {{"q21_2_10", 1000}, {"q80_2_15", 300}}) &&
              Riga(Db, 20, {{"n61_1_14", 400}, {"n61_2_14", 600}}) && Riga(Db, 9, {{"lm038001", 2000}}) &&
              Riga(Db, 15, {{"l10_7_25", 1000}, {"l10_6_19", 1000}});
    for (int k = 1; k <= 2 && ok; ++k)
        ok = Riga(Db, 37, {{"key2", k}, {"r2_commerc", QString(k == 1 ? "X" : "")}, {"r2_2", QString("M" + QString::number(k))},
                           {"matr_accon", QString("A" + QString::number(k))}, {"r2_32", 1000}, {"r2_primara", 400},
                           {"r2_seconda", 600}, {"r2_33_17", 50}}) &&
             Riga(Db, 33, {{"key2", k}, {"privodicas", QString(k == 1 ? "X" : "")}, {"r10", 700}, {"primarata", 300},
                           {"secondarat", 350}, {"r11_2", 40}, {"rr010001", 200}, {"s3_rata1", 150}, {"s3_rata2", 160}});
    return ok;
}

// The model and the computation's test sections stored, every table of the index made, the
// property archive and the F24 archive filled.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Dichiarazione;
    // The returns are the model's frontispiece rows, as the program selects them.
    PrgConf.SelDich.IdRes = 3;
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore), {"/model/", "/tests/data/computation/"}))
        return QStringLiteral("database di prova non disponibile");
    const std::unique_ptr<TIniFile> indice = InstallaIndice(IndiceCalcolo);
    if (!indice || !InstallaTabelleImmobili() || !InstallaTabelleF24())
        return QStringLiteral("indice di prova non disponibile");
    for (const QString& idRes : indice->ReadSections())
        if (!UniDB->EsisteTabella(GetNomeTabellaDaIdRes(idRes.toInt()), false) &&
            !UniDB->CreaTabella(idRes.toInt(), {}, {}, false, true))
            return QStringLiteral("sezioni di prova non create");
    for (const int idRes : {0, 500, 495})
        if (!UniDB->EsisteTabella(GetNomeTabellaDaIdRes(idRes), false) && !UniDB->CreaTabella(idRes, {}, {}, false, true))
            return QStringLiteral("tabelle di sistema non create");
    for (const char* t : {"tbgen_f24_codici_tributo", "tbgen_f24_2025_tdupf", "tbgen_f24_2025_rtupf", "tbgen_2025_isa"})
        if (!CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/") + QLatin1String(t) + QStringLiteral(".csv")))
            return QStringLiteral("tabelle generali non caricate");
    a.Fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati, 0, QString::fromLatin1(NomeFileResImmobili));
    a.DebitiF24 = NomeTabellaF24(IdResF24Debiti);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    const bool pieni =
        Riempi(db,
               QStringLiteral("insert into ") + a.Fabbricati +
                   QStringLiteral(" (key1, key2, idfabbrica, idcontinua, continuaz, soggirpef, renditair, utilizzo, giorniposs, "
                                  "possesso, redd_effet, cedsecca) values (?, ?, ?, ?, ?, 'X', 100, '3', 365, 100, 1200, ?)"),
               RighePerTabella,
               [](int r) {
                   const int riga = r % RighePerDichiarazione;
                   const int principale = riga * Fabbricati / RighePerDichiarazione;
                   const bool primo = riga == 0 || principale != (riga - 1) * Fabbricati / RighePerDichiarazione;
                   return QVariantList{Codice(r / RighePerDichiarazione), riga + 1,
                                       primo ? QStringLiteral("P%1").arg(principale) : QStringLiteral("I%1").arg(riga),
                                       primo ? QString() : QStringLiteral("P%1").arg(principale),
                                       primo ? QString() : QStringLiteral("X"), QStringLiteral("1")};
               }) &&
        Riempi(db,
               QStringLiteral("insert into ") + a.DebitiF24 +
                   QStringLiteral(" (key1, key2, provenienz, annoprove, tipoimpost, flagrate, rate, impostadeb) values "
                                  "(?, ?, '1', '2025', ?, 1, 4, 1000)"),
               Debiti,
               [](int r) {
                   // The return's own person holds none: the hand-over writes every one of its debts.
                   return QVariantList{Codice(r / DebitiPerContribuente + 1), r % DebitiPerContribuente + 1,
                                       r % DebitiPerContribuente + 1};
               }) &&
        RigheDellaDichiarazione(db) &&
        Riempi(db, QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(0) + QStringLiteral(" (key1) values (?)"), 1,
               [](int) { return QVariantList{Dichiarazione}; }) &&
        Riempi(db,
               QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(500) +
                   QStringLiteral(" (key1, cod_region, codcom3112, sede_inps) values (?, '08', 'F205', '1300')"),
               1, [](int) { return QVariantList{Dichiarazione}; });
    return pieni ? QString() : QStringLiteral("righe di prova non scritte: ") + ErroreRiempi();
}

// The kinds of run, argument 1.
enum TTipoMisura { tmRicalcolo, tmPassaggio };

bool EseguiProgramma(int Tipo) {
    return Tipo == tmRicalcolo ? RicalcolaQuadroDebiti() : PassaggioF24(nullptr);
}

// A statement the program sent, with the values it bound and whether a transaction was open.
struct TInviata {
    QString Testo;
    QVariantList Valori;
    bool InTransazione = false;
};

// The statements of one run of the program's path, as the session's monitor sees them; empty
// after a failure.
QList<TInviata> Osserva(int Tipo) {
    QList<TInviata> inviate;
    InitDBMonitor();
    OsservatoreIstruzioniConValori = [&](const QString& Testo, const QVariantList& Valori) {
        inviate << TInviata{Testo, Valori, UniDB->Connessione()->InTransaction()};
    };
    AbilitaDBMonitor(true);
    const bool riuscito = EseguiProgramma(Tipo);
    OsservatoreIstruzioniConValori = nullptr;
    FreeDBMonitor();
    if (qEnvironmentVariableIsSet("ZOV_BENCH_ISTRUZIONI"))
        for (const TInviata& i : inviate)
            std::fprintf(stderr, "%s\n", qPrintable(i.Testo.left(160)));
    return riuscito ? inviate : QList<TInviata>();
}

// The statements of one run after a first one (the working table and the archive's entries
// there, as in the measured runs).
QList<TInviata> IstruzioniDelProgramma(int Tipo) {
    return EseguiProgramma(Tipo) ? Osserva(Tipo) : QList<TInviata>();
}

// The statement that makes the buildings' working table as the program makes it: the program's
// connection keeps the table from one run to the next, so it is dropped there and one run is
// observed making it again. Empty after a failure.
QString CreazioneTabellaDiLavoro(int Tipo) {
    if (!UniDB->EliminaTabella(QStringLiteral("#fabbricatiirpef")))
        return {};
    for (const TInviata& i : Osserva(Tipo))
        if (i.Testo.startsWith(QLatin1String("create temporary table \"#fabbricatiirpef\"")))
            return i.Testo;
    return {};
}

// Reads of the tables of every return or taxpayer that name no key: none may read a whole table.
int LettureSenzaChiave(const QList<TInviata>& Inviate, const QStringList& Tabelle) {
    int n = 0;
    for (const TInviata& i : Inviate) {
        const QString& t = i.Testo;
        if (!t.startsWith(QLatin1String("select")) || t.contains(QLatin1String("key1 = ?")) ||
            t.contains(QLatin1String("key1=?")) || t.contains(QLatin1String("where 1=?")) ||
            t.contains(QLatin1String("id_unico = ?")))
            continue;
        if (NominaUnaTabella(t, Tabelle, QStringLiteral(" ")))
            ++n;
    }
    return n;
}

bool Scrittura(const TInviata& I) {
    return I.Testo.startsWith(QLatin1String("update ")) || I.Testo.startsWith(QLatin1String("insert ")) ||
           I.Testo.startsWith(QLatin1String("delete "));
}

void Contatori(benchmark::State& Stato, const TAmbiente& a, const QList<TInviata>& Inviate) {
    Stato.counters["istruzioni"] = double(Inviate.size());
    Stato.counters["scritture"] = double(std::count_if(Inviate.begin(), Inviate.end(), Scrittura));
    Stato.counters["letture_senza_chiave"] =
        LettureSenzaChiave(Inviate, {a.Fabbricati, a.DebitiF24, NomeTabellaF24(IdResF24Crediti),
                                     NomeTabellaF24(IdResF24Utilizzi), GetNomeTabellaDaIdRes(IdResDebiti)});
}

void Programma(benchmark::State& Stato, const TAmbiente& a, int Tipo) {
    const QList<TInviata> inviate = IstruzioniDelProgramma(Tipo);
    bool ok = !inviate.isEmpty();
    for (auto _ : Stato)
        ok = EseguiProgramma(Tipo) && ok;
    if (!ok)
        Stato.SkipWithError("esecuzione non riuscita");
    Contatori(Stato, a, inviate);
}

// The table the program holds through its lock manager from this statement on: the F24 archive's
// debts and credits from the writer's read of the stored entry to its commit, the buildings from
// the working table's rebuild to its read. Empty for none.
QString TabellaTenuta(const TAmbiente& a, const QString& Testo) {
    if (Testo.startsWith(QLatin1String("select key2,impostadeb,")))
        return a.DebitiF24;
    if (Testo.startsWith(QLatin1String("select key2,importo,id_unico from ")))
        return NomeTabellaF24(IdResF24Crediti);
    if (Testo.startsWith(QLatin1String("select * from ") + a.Fabbricati + QLatin1String(" where 1=")))
        return a.Fabbricati;
    return {};
}

// Runs the statements in order on the plain connection, each distinct text prepared once, every
// value of every row read, the program's transactions opened and closed in the same places and,
// with Tenute, its table locks taken and given back through the lock manager where it holds them;
// the error text of the first that fails (none when Tollera: the first run meets no working table).
QString Riesegui(const TAmbiente& a, QSqlDatabase& Db, const QList<TInviata>& Inviate,
                 std::map<QString, std::unique_ptr<QSqlQuery>>& Preparate, bool Tenute, bool Tollera) {
    bool aperta = false;
    QString tenuta;
    const auto rilascia = [&] {
        if (!tenuta.isEmpty())
            EndLockNomeTabella(tenuta);
        tenuta.clear();
    };
    const auto transazione = [&](bool Aperta) {
        if (Aperta != aperta && !(Aperta ? Db.transaction() : Db.commit()))
            return false;
        if (aperta && !Aperta && tenuta != a.Fabbricati)
            rilascia();
        aperta = Aperta;
        return true;
    };
    for (const TInviata& i : Inviate) {
        if (!transazione(i.InTransazione))
            return Db.lastError().text();
        if (Tenute) {
            if (const QString t = TabellaTenuta(a, i.Testo); !t.isEmpty()) {
                rilascia();
                if (!StartLockNomeTabella(t, {}, false))
                    return QStringLiteral("tabella non tenuta: ") + t;
                tenuta = t;
            } else if (tenuta == a.Fabbricati && i.Testo.startsWith(QLatin1String("select * from \"#fabbricatiirpef\""))) {
                rilascia();
            } else if (i.Testo.startsWith(QLatin1String("select key1 from f24_contribuenti"))) {
                rilascia();
            }
        }
        // The transaction's own statements: opened and closed above, as the program's were.
        if (i.Testo.startsWith(QLatin1String("begin")) || i.Testo == QLatin1String("commit") ||
            i.Testo == QLatin1String("rollback"))
            continue;
        // A table's definition, or the emptying of one, is sent as it is (PostgreSQL prepares
        // neither), as the program sends it.
        if (i.Testo.startsWith(QLatin1String("drop ")) || i.Testo.startsWith(QLatin1String("create ")) ||
            i.Testo.startsWith(QLatin1String("truncate "))) {
            QSqlQuery ddl(Db);
            if (!ddl.exec(i.Testo) && !Tollera)
                return ddl.lastError().text() + QStringLiteral(": ") + i.Testo.left(80);
            continue;
        }
        auto& q = Preparate[i.Testo];
        if (!q) {
            q = std::make_unique<QSqlQuery>(Db);
            q->setForwardOnly(true);
            if (!q->prepare(i.Testo)) {
                // A statement on the working table prepares only once the table is there.
                const QString errore = q->lastError().text() + QStringLiteral(": ") + i.Testo.left(80);
                Preparate.erase(i.Testo);
                if (Tollera)
                    continue;
                return errore;
            }
        }
        for (int k = 0; k < i.Valori.size(); ++k)
            q->bindValue(k, i.Valori[k]);
        if (!q->exec()) {
            if (!Tollera)
                return q->lastError().text() + QStringLiteral(": ") + i.Testo.left(80);
            continue;
        }
        const int colonne = q->record().count();
        while (q->next())
            for (int c = 0; c < colonne; ++c)
                benchmark::DoNotOptimize(q->value(c));
    }
    const bool chiusa = transazione(false);
    rilascia();
    return chiusa ? QString() : Db.lastError().text();
}

// The reference: the very statements one run of the program sent, with the same values, as plain
// prepared QSqlQuery on a connection of their own; with Tenute the program's table locks too,
// which no plain statement replaces.
void Diretta(benchmark::State& Stato, const TAmbiente& a, int Tipo, bool Tenute) {
    const QString lavoro = CreazioneTabellaDiLavoro(Tipo);
    const QList<TInviata> inviate = IstruzioniDelProgramma(Tipo);
    const bool usaLavoro = std::any_of(inviate.begin(), inviate.end(), [](const TInviata& i) {
        return i.Testo.contains(QLatin1String("\"#fabbricatiirpef\""));
    });
    if (inviate.isEmpty() || (usaLavoro && lavoro.isEmpty())) {
        Stato.SkipWithError("istruzioni del programma non osservate");
        return;
    }
    // The plain connection starts with the working table, as the program's does.
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery(db).exec(QStringLiteral("drop table if exists \"#fabbricatiirpef\""));
    if (QSqlQuery crea(db); usaLavoro && !crea.exec(lavoro)) {
        Stato.SkipWithError(QString(QStringLiteral("tabella di lavoro non creata: ") + crea.lastError().text()).toStdString().c_str());
        return;
    }
    std::map<QString, std::unique_ptr<QSqlQuery>> preparate;
    Riesegui(a, db, inviate, preparate, Tenute, true);
    QString errore;
    for (auto _ : Stato)
        if (errore.isEmpty())
            errore = Riesegui(a, db, inviate, preparate, Tenute, false);
    if (!errore.isEmpty()) {
        Stato.SkipWithError(QString(QStringLiteral("istruzione diretta non riuscita: ") + errore).toStdString().c_str());
        return;
    }
    Contatori(Stato, a, inviate);
}

// Argument 1: the run (0 RicalcolaQuadroDebiti, 1 the hand-over); argument 2: 0 the program's
// path, 1 the same statements as plain prepared queries with the program's table locks, 2 the
// statements alone.
void Debiti_(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    if (Stato.range(2) == 0)
        Programma(Stato, *a, int(Stato.range(1)));
    else
        Diretta(Stato, *a, int(Stato.range(1)), Stato.range(2) == 1);
}

} // namespace

BENCHMARK(Debiti_)
    ->Name("Debiti")
    ->ArgNames({"motore", "tipo", "diretta"})
    ->ArgsProduct({{mdSQLite, mdPostgreSQL}, {tmRicalcolo, tmPassaggio}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    FissaAdesso(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
