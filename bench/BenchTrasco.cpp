// The take-over of last year's table against the plainest copy Qt allows, on each engine: TrascoFiles
// (map read and checked, every value typed to its column, one transaction) and a prepared
// QSqlQuery select and insert of the same rows in one transaction. ZOV_BENCH_TRASCO_RIGHE sets the
// rows (20,000 by default) of the 300 columns (key1, then decimals and texts in turn).
// PostgreSQL runs when ZOV_PG_HOST names a server.
//
// On the shipped model, with last year's archive beside this year's: the carry-over of last year's
// advances and excesses (the three writers, 7 columns) over ZOV_BENCH_TRASCO_CONTRIBUENTI
// taxpayers (5,000 by default) against one plain update-from-select per column, counting each
// writer's statements; the take-over of the building-renovation instalments, 20,000 rows of last
// year (4 per taxpayer), against one plain insert-select of the same columns; and the rented
// buildings' places in the printed model of one return of 200 building rows among 100,000, against
// the same 200 updates prepared on a plain connection.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "computation/LibTabelleImmobiliIrpef.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "imports/RiportoAcconti.h"
#include "imports/Trasco.h"
#include "imports/TrascoOneri.h"
#include "program/Y317Prg.h"

#include <QSqlQuery>

namespace {

constexpr int NumeroColonne = 300;

int NumeroRighe() {
    static const int n = qEnvironmentVariableIntValue("ZOV_BENCH_TRASCO_RIGHE") > 0
                             ? qEnvironmentVariableIntValue("ZOV_BENCH_TRASCO_RIGHE")
                             : 20000;
    return n;
}

QString Colonna(int i) {
    return QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
}

QString Colonne() {
    QStringList c{QStringLiteral("key1 varchar(20)")};
    for (int i = 2; i <= NumeroColonne; ++i)
        c << Colonna(i) + (i % 2 ? QStringLiteral(" varchar(10)") : QStringLiteral(" decimal(15,5)"));
    return u'(' + c.join(QStringLiteral(", ")) + u')';
}

QString Popola(TMotoreDB Motore, TAmbienteMotore& a);

TAmbientiMotori<> Ambienti(QStringLiteral("trasco"), Popola);

QString Popola(TMotoreDB Motore, TAmbienteMotore& a) {
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    if (!EseguiSQL(QStringLiteral("create table vecchia ") + Colonne()) ||
        !EseguiSQL(QStringLiteral("create table nuova ") + Colonne()) || !CreaFileTabella(QStringLiteral("tbl_file_gen")))
        return QStringLiteral("tabelle non create");
    QString mappa;
    for (int i = 1; i <= NumeroColonne; ++i)
        mappa += QString::number(i) + QStringLiteral(">\r\n");
    if (!AggiornaFileTabella(QStringLiteral("tbl_file_gen"), QStringLiteral("bench.trc"), mappa,
                             QStringLiteral("20250101000000")))
        return QStringLiteral("mappa non memorizzata");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    QStringList segnaposto(NumeroColonne, QStringLiteral("?"));
    const bool ok = Riempi(QSqlDatabase::database(a.NomeConnessioneDiretta, false),
                           QStringLiteral("insert into vecchia values (") + segnaposto.join(u',') + u')', NumeroRighe(),
                           [](int r) {
                               QVariantList v{QStringLiteral("CF%1").arg(r, 14, 10, QLatin1Char('0'))};
                               for (int i = 2; i <= NumeroColonne; ++i)
                                   v << (i % 2 ? QVariant(QStringLiteral("t%1").arg(i)) : QVariant(r * 0.25 + i));
                               return v;
                           });
    return ok ? QString() : QStringLiteral("righe non scritte");
}

void Svuota(const TAmbienteMotore& a) {
    QSqlQuery(QSqlDatabase::database(a.NomeConnessioneDiretta, false)).exec(QStringLiteral("delete from nuova"));
}

void Trasco(benchmark::State& Stato) {
    TAmbienteMotore* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const bool programma = Stato.range(1) == 0;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QStringList segnaposto(NumeroColonne, QStringLiteral("?"));
    for (auto _ : Stato) {
        Stato.PauseTiming();
        Svuota(*a);
        Stato.ResumeTiming();
        if (programma) {
            if (!TrascoFiles(QStringLiteral("vecchia"), QStringLiteral("nuova"), QStringLiteral("bench.trc"), false, false))
                Stato.SkipWithError("TrascoFiles non riuscita");
            continue;
        }
        Db.transaction();
        // Read whole before the writes: PostgreSQL's driver cannot fetch a result row by row while
        // the same connection runs another statement.
        QSqlQuery leggi(Db), scrivi(Db);
        QSqlQuery(Db).exec(QStringLiteral("delete from nuova"));
        scrivi.prepare(QStringLiteral("insert into nuova values (") + segnaposto.join(u',') + u')');
        leggi.exec(QStringLiteral("select * from vecchia"));
        while (leggi.next()) {
            for (int i = 0; i < NumeroColonne; ++i)
                scrivi.bindValue(i, leggi.value(i));
            if (!scrivi.exec())
                Stato.SkipWithError("insert non riuscita");
        }
        Db.commit();
    }
    Stato.SetItemsProcessed(Stato.iterations() * NumeroRighe());
    UniDB = nullptr;
}

BENCHMARK(Trasco)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1);


// ---------------------------------------------------------------------------------------------
// Last year's archive on the shipped model

constexpr int IdResRV = 17;
constexpr int IdResRN = 19;
constexpr int IdResDebiti = 28;
constexpr int IdResRX = 36;
constexpr int IdResRPIIIA = 71;
constexpr int RatePerContribuente = 4;
constexpr int RigheFabbricati = 100000;
constexpr int FabbricatiPerDichiarazione = 200;
constexpr int RighePerModello = 4;
const QString ArchivioPrecedente = QStringLiteral("ZOV-2024.INF");
const QString Dichiarazione = QStringLiteral("RSSMRA45C12F205C");

int Contribuenti() {
    static const int n = qEnvironmentVariableIntValue("ZOV_BENCH_TRASCO_CONTRIBUENTI") > 0
                             ? qEnvironmentVariableIntValue("ZOV_BENCH_TRASCO_CONTRIBUENTI")
                             : 5000;
    return n;
}

QString Codice(int i) {
    return i == 0 ? Dichiarazione : QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

struct TAmbienteAnni : TAmbienteMotore {
    QString RN, RV, Debiti, RNPrima, DebitiPrima, RXPrima, Rate, RatePrima, Fabbricati;
};

QString PopolaAnni(TMotoreDB Motore, TAmbienteAnni& a);

TAmbientiModello<TAmbienteAnni> Anni(QStringLiteral("trascoanni"), PopolaAnni,
                                     [](TAmbienteAnni&) { NomeFileResAnnoPrecedente.clear(); });

// Last year's table of IdRes with the columns the carry-over reads, indexed on its key as the
// archive's tables are; its name, empty when it cannot be made.
QString TabellaPrecedente(int IdRes, const TListaCampiDef& Campi) {
    // The archive names a table only once it is there: its name is read from the definition.
    const QString t =
        ReadStringResEsterna(ArchivioPrecedente, 0, IdRes, QStringLiteral("globale"), QStringLiteral("FileDBF"), {}).toLower();
    return !t.isEmpty() && UniDB->CreaTabella(t, Campi) && UniDB->CreaIndice(t) ? t : QString();
}

TListaCampiDef Importi(std::initializer_list<const char*> Colonne, bool Elementi = false) {
    TListaCampiDef c{{QStringLiteral("key1"), tcText, 20}};
    if (Elementi)
        c.append({QStringLiteral("key2"), tcInteger, 0});
    for (const char* n : Colonne)
        c.append({QLatin1String(n), tcFloat, 0});
    return c;
}

// One row per taxpayer in this year's sections and last year's, every amount of last year above
// the thresholds so that every column is written; 4 instalment rows per taxpayer; 500 returns of
// 200 building rows (30 main rows with their continuations), every other one with a contract,
// every third with an identification code.
bool RiempiAnni(const TAmbienteAnni& a) {
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    const int n = Contribuenti();
    const auto chiave = [](int r) { return QVariantList{Codice(r)}; };
    for (const QString& t : {a.RN, a.RV, a.Debiti})
        if (!Riempi(db, QStringLiteral("insert into ") + t + QStringLiteral(" (key1) values (?)"), n, chiave))
            return false;
    if (!Riempi(db, QStringLiteral("insert into ") + a.DebitiPrima + QStringLiteral(" values (?, ?, ?, ?, ?, ?, ?, ?)"), n,
                [](int r) { return QVariantList{Codice(r), 100 + r, 50, 10, 5, 20, 30, 40}; }) ||
        !Riempi(db, QStringLiteral("insert into ") + a.RXPrima + QStringLiteral(" values (?, ?, ?, ?)"), n,
                [](int r) { return QVariantList{Codice(r), 1 + r, 2, 3}; }) ||
        !Riempi(db,
                QStringLiteral("insert into ") + a.RatePrima +
                    QStringLiteral(" (key1, key2, anno, rata10, importo, spetta50, ultmoddate, username) "
                                   "values (?, ?, ?, ?, ?, ?, '202501011200', 'rossi')"),
                n * RatePerContribuente, [](int r) {
                    const int rata = r % 9 + 1;
                    return QVariantList{Codice(r / RatePerContribuente), r % RatePerContribuente + 1,
                                        QString::number(2025 - rata), QString::number(rata), 1000 + r, 500};
                }))
        return false;
    return Riempi(db,
                  QStringLiteral("insert into ") + a.Fabbricati +
                      QStringLiteral(" (key1, key2, idfabbrica, idcontinua, continuaz, soggirpef, renditair, utilizzo, "
                                     "giorniposs, possesso, dataregist, codice_cin) "
                                     "values (?, ?, ?, ?, ?, 'X', 1000, '3', 365, 100, ?, ?)"),
                  RigheFabbricati, [](int r) {
                      const int riga = r % FabbricatiPerDichiarazione;
                      const int principale = riga * 30 / FabbricatiPerDichiarazione;
                      const bool primo = riga == 0 || principale != (riga - 1) * 30 / FabbricatiPerDichiarazione;
                      return QVariantList{Codice(r / FabbricatiPerDichiarazione), riga + 1,
                                          primo ? QStringLiteral("P%1").arg(principale) : QStringLiteral("I%1").arg(riga),
                                          primo ? QString() : QStringLiteral("P%1").arg(principale),
                                          primo ? QString() : QStringLiteral("X"),
                                          riga % 2 ? QStringLiteral("20240115") : QString(),
                                          riga % 3 ? QString() : QStringLiteral("IT015146A1XYZ")};
                  });
}

QString PopolaAnni(TMotoreDB Motore, TAmbienteAnni& a) {
    ImpostaUtente();
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Dichiarazione;
    NomeFileResAnnoPrecedente = ArchivioPrecedente.toLower();
    if (!AvviaModello(Motore, Anni.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")) ||
        !CreaTabelle({IdResRN, IdResRV, IdResDebiti, IdResRPIIIA}) || !InstallaTabelleImmobili())
        return QStringLiteral("database di prova non disponibile");
    a.RN = GetNomeTabellaDaIdRes(IdResRN);
    a.RV = GetNomeTabellaDaIdRes(IdResRV);
    a.Debiti = GetNomeTabellaDaIdRes(IdResDebiti);
    a.Rate = GetNomeTabellaDaIdRes(IdResRPIIIA);
    a.Fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati, 0, QString::fromLatin1(NomeFileResImmobili));
    a.DebitiPrima = TabellaPrecedente(
        IdResDebiti, Importi({"x1irpef", "x2irpef", "magg_cpb", "magg_cpb_forf", "x1comun", "x1cedol", "x2cedol"}));
    a.RXPrima = TabellaPrecedente(IdResRX, Importi({"rx001005", "rx002005", "rx003005"}));
    TListaCampiDef rate = Importi({"importo", "spetta50"}, true);
    rate << TCampoDef{QStringLiteral("anno"), tcText, 4} << TCampoDef{QStringLiteral("rata10"), tcText, 2}
         << TCampoDef{QStringLiteral("ultmoddate"), tcText, 12} << TCampoDef{QStringLiteral("username"), tcText, 30};
    a.RatePrima = TabellaPrecedente(IdResRPIIIA, rate);
    if (a.DebitiPrima.isEmpty() || a.RXPrima.isEmpty() || a.RatePrima.isEmpty())
        return QStringLiteral("tabelle dell'anno precedente non create");
    if (QString Errore = Anni.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    return RiempiAnni(a) ? QString() : QStringLiteral("righe di prova non scritte");
}

// The plain statements on the plain connection, in one transaction; false when one fails.
bool EseguiDiretta(const TAmbienteAnni& a, const QStringList& Istruzioni) {
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    db.transaction();
    QSqlQuery q(db);
    for (const QString& i : Istruzioni)
        if (!q.exec(i)) {
            db.rollback();
            return false;
        }
    return db.commit();
}

// The reference of the carry-over: per column, one update from a plain correlated select.
QStringList RiportoDiretto(const TAmbienteAnni& a) {
    QStringList l;
    const auto colonna = [&](const QString& t, const char* c, const QString& Vecchia, const char* Somma) {
        l << QStringLiteral("update ") + t + QStringLiteral(" set ") + QLatin1String(c) + QStringLiteral(" = (select ") +
                 QLatin1String(Somma) + QStringLiteral(" from ") + Vecchia + QStringLiteral(" o where o.key1 = ") + t +
                 QStringLiteral(".key1)");
    };
    colonna(a.RN, "n35_a", a.DebitiPrima, "o.x1irpef + o.x2irpef");
    colonna(a.RN, "n35_2_10", a.DebitiPrima, "o.magg_cpb + o.magg_cpb_forf");
    colonna(a.RN, "n33_a", a.RXPrima, "o.rx001005");
    colonna(a.RV, "v11_2_08", a.DebitiPrima, "o.x1comun");
    colonna(a.RV, "v4", a.RXPrima, "o.rx002005");
    colonna(a.RV, "v12", a.RXPrima, "o.rx003005");
    colonna(a.Debiti, "rb011006", a.DebitiPrima, "o.x1cedol + o.x2cedol");
    return l;
}

void Riporto(benchmark::State& Stato) {
    TAmbienteAnni* a = Anni.Prepara(Stato);
    if (!a)
        return;
    const bool programma = Stato.range(1) == 0;
    const QStringList diretto = RiportoDiretto(*a);
    for (auto _ : Stato) {
        const bool ok = programma ? riprendoacconti() && riprendoaccontiaddizionali() && riprendoacconticedolari()
                                  : EseguiDiretta(*a, diretto);
        if (!ok)
            Stato.SkipWithError("riporto non riuscito");
    }
    if (programma) {
        // Each writer's statements, outside the measurement: a constant, whatever the rows.
        Stato.counters["istruzioni_riprendoacconti"] = double(IstruzioniInviate([] { riprendoacconti(); }));
        Stato.counters["istruzioni_riprendoaccontiaddizionali"] =
            double(IstruzioniInviate([] { riprendoaccontiaddizionali(); }));
        Stato.counters["istruzioni_riprendoacconticedolari"] = double(IstruzioniInviate([] { riprendoacconticedolari(); }));
    }
    Stato.SetItemsProcessed(Stato.iterations() * Contribuenti());
}

// Empties this year's instalments, as before the take-over.
void SvuotaRate(const TAmbienteAnni& a) {
    QSqlQuery(QSqlDatabase::database(a.NomeConnessioneDiretta, false)).exec(QStringLiteral("delete from ") + a.Rate);
}

void Rate(benchmark::State& Stato) {
    TAmbienteAnni* a = Anni.Prepara(Stato);
    if (!a)
        return;
    const bool programma = Stato.range(1) == 0;
    const QString diretto =
        QStringLiteral("insert into ") + a->Rate +
        QStringLiteral(" (key1, key2, anno, rata10, importo, spetta50, ultmoddate, username, newstatus) "
                       "select key1, key2, anno, cast(cast(rata10 as integer) + 1 as varchar(2)), importo, spetta50, "
                       "ultmoddate, username, 'R' from ") +
        a->RatePrima + QStringLiteral(" where cast(rata10 as integer) between 1 and 9");
    for (auto _ : Stato) {
        Stato.PauseTiming();
        SvuotaRate(*a);
        Stato.ResumeTiming();
        const bool ok = programma ? UniDB->InTransazione([] {
            return TrascoOneriPatrimonioEdilizio(ArchivioPrecedente, IdResRPIIIA);
        })
                                  : EseguiDiretta(*a, {diretto});
        if (!ok)
            Stato.SkipWithError("rate non riprese");
    }
    Stato.SetItemsProcessed(Stato.iterations() * Contribuenti() * RatePerContribuente);
}

// The reference of the rented buildings' places: the same updates, prepared on the plain
// connection, with the places worked out beforehand.
bool RiferimentiDiretti(const TAmbienteAnni& a, const QList<QVariantList>& Valori) {
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("update ") + a.Fabbricati +
                   QStringLiteral(" set nordine = ?, nmodello = ?, nordine_cin = ?, nmodello_cin = ? "
                                  "where key1 = ? and key2 = ?")))
        return false;
    db.transaction();
    for (const QVariantList& v : Valori) {
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, v[i]);
        if (!q.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

QList<QVariantList> ValoriRiferimenti() {
    QList<QVariantList> l;
    for (int r = 0; r < FabbricatiPerDichiarazione; ++r) {
        const QString riga = QString::number(r % RighePerModello + 1), pagina = QString::number(r / RighePerModello + 1);
        const bool contratto = r % 2, cin = r % 3 == 0;
        l << QVariantList{contratto ? riga : QString(), contratto ? pagina : QString(), cin ? riga : QString(),
                          cin ? pagina : QString(), Dichiarazione, r + 1};
    }
    return l;
}

void RiferimentoAffitto(benchmark::State& Stato) {
    TAmbienteAnni* a = Anni.Prepara(Stato);
    if (!a)
        return;
    const bool programma = Stato.range(1) == 0;
    const QList<QVariantList> valori = ValoriRiferimenti();
    for (auto _ : Stato) {
        if (!(programma ? ScrivoRiferimentoAffitto(RighePerModello) : RiferimentiDiretti(*a, valori)))
            Stato.SkipWithError("riferimenti non scritti");
    }
    Stato.SetItemsProcessed(Stato.iterations() * FabbricatiPerDichiarazione);
}

BENCHMARK(Riporto)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Rate)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RiferimentoAffitto)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
        Anni.Chiudi();
    });
}
