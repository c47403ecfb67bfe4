// The land parcels' IMU, on each engine: RicalcolaMascheraTerreni on one return of 50 parcels
// among 100,000 rows of other taxpayers, with a rates table of 8,000 municipalities of 20 rows
// each, next to the same reads and writes made with plain prepared Qt queries (each run writes
// new amounts: the municipality's rate alternates between runs). Counters: the time per parcel
// and the statements the session sends per parcel: 3 (the row read, its rate read, the row
// written) and 7 for the run.
// The buildings' IMU the same way: RicalcolaMascheraFabbricati on one return of 50 buildings (10
// main homes sharing the deduction) and on one of 5, among 100,000 buildings of 10,000 other
// returns, next to plain prepared queries making the same statements (the row read, the
// municipality's deduction, the other buildings' deduction in one grouped reading, the
// municipality's rates, the row written); and the recompute of 1,000 returns of 10 buildings each,
// in ms per building.
// Then the possession periods of 1,000,000 date pairs against the same arithmetic on
// QDate::toJulianDay. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchImmobili.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "imu/PeriodiImu.h"
#include "imu/icifabbricati.h"
#include "imu/iciterreni.h"
#include "program/Y317Prg.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int Particelle = 50;
constexpr int RigheAltri = 100000;
constexpr int Comuni = 8000;
constexpr int RighePerComune = 20;
const QString Dichiarazione = QStringLiteral("RSSMRA45C12F205C");
const QString ComuneDichiarazione = QStringLiteral("F205");

// The buildings: one return of 50 (the first 10 main homes), one of 5 (the first a main home),
// and 10,000 returns of 10 each.
constexpr int FabbricatiGrande = 50;
constexpr int FabbricatiPiccola = 5;
constexpr int AbitazioniGrande = 10;
constexpr int AltreDichiarazioni = 10000;
constexpr int FabbricatiPerDichiarazione = 10;
constexpr int DichiarazioniMille = 1000;
const QString DichiarazionePiccola = QStringLiteral("VRDLGU80A01H501X");

QString AltraDichiarazione(int i) {
    return QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

struct TAmbiente : TAmbienteMotore {
    QString Terreni, Aliquote, Fabbricati;
};

// Cadastral-like codes of four characters: a letter and three digits.
QString Comune(int i) {
    return i == 0 ? ComuneDichiarazione
                  : QChar(u'A' + i / 1000) + QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
}

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("imu"), Popola, [](TAmbiente&) {
    FreeResInfoList();
    DoneLocks();
});

// Main homes of category A1 (kind 1, deduction code 1, twelve months, whole share) and A2 buildings
// at disposal, all in the return's municipality, subject to IRPEF and IMU.
bool PopolaFabbricati(const QSqlDatabase& Db, const TAmbiente& a) {
    const int grandi = FabbricatiGrande + FabbricatiPiccola;
    return Riempi(Db,
                  QStringLiteral("insert into ") + a.Fabbricati +
                      QStringLiteral(" (key1, key2, idfabbrica, codicecomu, categoriac, tipoutil, utilizzo, soggirpef, "
                                     "soggici, renditair, renditariv, giorniposs, possesso, rendita, possesso1_, "
                                     "mesi1sem, mesi2sem, tipocontr, riduzione, codaliq, coddetraz, detrbmesi, detrbperc) "
                                     "values (?, ?, ?, ?, ?, ?, ?, 'X', 'X', 1000, 1050, 365, 100, 1000, 100, '6', '6', "
                                     "'0', '0', '1', '1', 12, 100)"),
                  grandi + AltreDichiarazioni * FabbricatiPerDichiarazione, [](int r) {
                      QString key1;
                      int key2 = 0;
                      bool abitazione = false;
                      if (r < FabbricatiGrande) {
                          key1 = Dichiarazione;
                          key2 = r + 1;
                          abitazione = r < AbitazioniGrande;
                      } else if (r < FabbricatiGrande + FabbricatiPiccola) {
                          key1 = DichiarazionePiccola;
                          key2 = r - FabbricatiGrande + 1;
                          abitazione = key2 == 1;
                      } else {
                          const int i = r - FabbricatiGrande - FabbricatiPiccola;
                          key1 = AltraDichiarazione(i / FabbricatiPerDichiarazione);
                          key2 = i % FabbricatiPerDichiarazione + 1;
                          abitazione = key2 <= 2;
                      }
                      return QVariantList{key1,
                                          key2,
                                          QStringLiteral("FB%1").arg(r, 7, 10, QLatin1Char('0')),
                                          ComuneDichiarazione,
                                          abitazione ? QStringLiteral("A1") : QStringLiteral("A2"),
                                          abitazione ? QStringLiteral("1") : QStringLiteral("0"),
                                          abitazione ? QStringLiteral("1") : QStringLiteral("2")};
                  });
}

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    if (!AvviaModelloImmobili(Ambienti, Motore, a, Dichiarazione) || !UniDB->CreaTabella(3, {}, {}, false, true) ||
        !InsertValoreCampo(GetNomeTabellaDaIdRes(3), {QStringLiteral("key1")}, {Dichiarazione}))
        return QStringLiteral("database di prova non disponibile");
    a.Terreni = GetNomeTabellaDaIdRes(IdResTerreni);
    a.Aliquote = GetNomeTabellaDaIdRes(IdResAliquoteImu, 0, QString::fromLatin1(NomeFileResImmobili));
    a.Fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    const int righe = RigheAltri + Particelle;
    const bool ok =
        Riempi(db,
               QStringLiteral("insert into ") + a.Terreni +
                   QStringLiteral(" (key1, key2, idterreno, codicecomu, soggirpef, soggici, titolo, valoredom, "
                                  "valoreagr, ggpossesso, possesso, valorevena, possesso1_, mesi1sem, mesi2sem, "
                                  "tipoterreno, codaliq) values (?, ?, ?, ?, 'X', 'X', '1', 100, 80, 365, 100, 100, "
                                  "100, '6', '6', '0', '1')"),
               righe,
               [](int r) {
                   const bool propria = r < Particelle;
                   const int dich = propria ? 0 : 1 + (r - Particelle) / Particelle;
                   return QVariantList{propria ? Dichiarazione : QStringLiteral("CF%1").arg(dich, 14, 10, QLatin1Char('0')),
                                       r % Particelle + 1, QStringLiteral("TE%1").arg(r, 7, 10, QLatin1Char('0')),
                                       Comune(propria ? 0 : r % Comuni)};
               }) &&
        Riempi(db,
               QStringLiteral("insert into ") + a.Aliquote +
                   QStringLiteral(" (key1, tiporec, key2, a_codaliq, a_subaliq, a_aliquota, a_descraliq) "
                                  "values (?, 'A', ?, ?, ?, ?, 'Aliquota')"),
               Comuni * RighePerComune, [](int r) {
                   const int codice = r % RighePerComune;
                   return QVariantList{Comune(r / RighePerComune), codice + 1, QString::number(codice / 4 + 1),
                                       codice % 4 == 0 ? QString() : QStringLiteral("%1").arg(codice % 4, 3, 10, QLatin1Char('0')),
                                       0.76};
               }) &&
        Riempi(db,
               QStringLiteral("insert into ") + a.Aliquote +
                   QStringLiteral(" (key1, tiporec, key2, c_detrmax, d_codaliq, d_coddetraz, d_detrazione) "
                                  "values (?, ?, ?, '', '1', '1', 200)"),
               2, [](int r) { return QVariantList{ComuneDichiarazione, r == 0 ? "C" : "D", 1000 + r}; }) &&
        PopolaFabbricati(db, a);
    return ok ? QString() : QStringLiteral("righe di prova non scritte");
}

// Each run finds another rate for the return's municipality, so that every parcel is written.
int Giro = 0;
bool CambiaAliquota(const TAmbiente& a) {
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec(QStringLiteral("update ") + a.Aliquote + QStringLiteral(" set a_aliquota = ") +
                  QString::number(++Giro % 2 ? 0.86 : 0.76) + QStringLiteral(" where key1 = '") + ComuneDichiarazione + u'\'');
}

// The program's run: the statements it sends counted on a first run, then the runs measured.
void MisuraProgramma(benchmark::State& State, const TAmbiente& a, int Elementi, const char* Contatore,
                     const std::function<bool()>& Ricalcola) {
    bool contato = CambiaAliquota(a);
    const qint64 istruzioni = IstruzioniInviate([&] { contato = Ricalcola() && contato; });
    if (!contato) {
        State.SkipWithError("ricalcolo non riuscito");
        return;
    }
    MisuraGiri(State, [&] { return CambiaAliquota(a); }, Ricalcola, "ricalcolo non riuscito");
    State.counters[Contatore] = double(istruzioni) / Elementi;
}

// The same work with plain prepared queries: each parcel read, its rate read, its computed
// fields written back with the row's status.
void QueryPreparate(benchmark::State& State, const TAmbiente& a) {
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta);
    QSqlQuery leggi(Db), aliquota(Db), scrivi(Db);
    const QStringList scritte = {"redditodom", "redditoagr", "imponimu", "aliquota", "aliqrid", "impostaimu",
                                 "impostadov", "accstato",  "acccomune", "sdostato", "sdocomune"};
    if (!leggi.prepare(QStringLiteral("select * from ") + a.Terreni + QStringLiteral(" where key1 = ? and key2 = ?")) ||
        !aliquota.prepare(QStringLiteral("select a_codaliq, a_subaliq, a_aliquota, a_descraliq from ") + a.Aliquote +
                          QStringLiteral(" where key1 = ? and tiporec = 'A' and a_codaliq = ? order by key2, a_subaliq")) ||
        !scrivi.prepare(QStringLiteral("update ") + a.Terreni + QStringLiteral(" set ") + scritte.join(QStringLiteral(" = ?, ")) +
                        QStringLiteral(" = ?, newstatus = ?, ultmoddate = ?, username = ? where key1 = ? and key2 = ?"))) {
        State.SkipWithError("istruzioni non preparate");
        return;
    }
    MisuraGiri(State, [&] { return CambiaAliquota(a); }, [&] {
        // One transaction for the run: the cheapest way the engine allows.
        Db.transaction();
        for (int i = 1; i <= Particelle; ++i) {
            leggi.addBindValue(Dichiarazione);
            leggi.addBindValue(i);
            leggi.exec();
            const double somma = SommaValori(leggi);
            aliquota.addBindValue(ComuneDichiarazione);
            aliquota.addBindValue(QStringLiteral("1"));
            aliquota.exec();
            double r = 0;
            while (aliquota.next())
                r = aliquota.value(2).toDouble();
            for (int c = 0; c < scritte.size(); ++c)
                scrivi.addBindValue(r * (c + 1) + somma * 0);
            scrivi.addBindValue(QString());
            scrivi.addBindValue(QStringLiteral("202503011015"));
            scrivi.addBindValue(QStringLiteral("rossi"));
            scrivi.addBindValue(Dichiarazione);
            scrivi.addBindValue(i);
            scrivi.exec();
        }
        return Db.commit();
    }, "riferimento non riuscito");
}

// Argument 1: 0 the program's recompute, 1 the plain prepared queries.
void RicalcoloTerreni(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    if (State.range(1) == 1)
        QueryPreparate(State, *a);
    else
        MisuraProgramma(State, *a, Particelle, "istruzioni_per_particella", RicalcolaMascheraTerreni);
    State.counters["s_per_particella"] = benchmark::Counter(
        Particelle, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- The buildings ----

// The recompute of the return Key1, the current return put back after it.
bool RicalcolaFabbricati(const QString& Key1) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Key1;
    const bool ok = RicalcolaMascheraFabbricati();
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Dichiarazione;
    return ok;
}

// The same statements with plain prepared queries, per building: the row, the municipality's
// deduction, the other buildings' deduction (one grouped reading), the municipality's rates, and
// the computed fields written back with the row's status.
void QueryPreparateFabbricati(benchmark::State& State, const TAmbiente& a, const QString& Key1, int Quanti) {
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta);
    QSqlQuery leggi(Db), detrazione(Db), altri(Db), aliquote(Db), scrivi(Db);
    const QStringList scritte = {"renditariv", "imponimu", "aliquota", "aliqrid", "impostaimu", "impostadov",
                                 "detrazione", "acc1detrb", "sdodetrb", "accstato", "acc1comune", "sdostato",
                                 "sdocomune"};
    if (!leggi.prepare(QStringLiteral("select * from ") + a.Fabbricati + QStringLiteral(" where key1 = ? and key2 = ?")) ||
        !detrazione.prepare(QStringLiteral("select d_detrazione from ") + a.Aliquote +
                            QStringLiteral(" where key1 = ? and tiporec = 'D' and d_coddetraz = ? order by key2")) ||
        !altri.prepare(QStringLiteral("select sum(case when coalesce(tipoutil, '') not in ('8', '91', '92') then "
                                      "coalesce(acc1detrb, 0) + coalesce(sdodetrb, 0) else 0 end), sum(case when "
                                      "tipoutil = '1' then coalesce(detrbperc, 0) * coalesce(detrbmesi, 0) else 0 end) "
                                      "from ") +
                       a.Fabbricati + QStringLiteral(" where key1 = ? and key2 <> ? and soggici = 'X'")) ||
        !aliquote.prepare(QStringLiteral("select tiporec, c_detrmax, a_codaliq, a_subaliq, a_aliquota, d_coddetraz, "
                                         "d_codaliq, d_subaliq, d_detrazione from ") +
                          a.Aliquote + QStringLiteral(" where key1 = ? order by key2, a_subaliq")) ||
        !scrivi.prepare(QStringLiteral("update ") + a.Fabbricati + QStringLiteral(" set ") +
                        scritte.join(QStringLiteral(" = ?, ")) +
                        QStringLiteral(" = ?, newstatus = ?, ultmoddate = ?, username = ? where key1 = ? and key2 = ?"))) {
        State.SkipWithError("istruzioni non preparate");
        return;
    }
    MisuraGiri(State, [&] { return CambiaAliquota(a); }, [&] {
        Db.transaction();
        for (int i = 1; i <= Quanti; ++i) {
            leggi.addBindValue(Key1);
            leggi.addBindValue(i);
            leggi.exec();
            double v = SommaValori(leggi);
            detrazione.addBindValue(ComuneDichiarazione);
            detrazione.addBindValue(QStringLiteral("1"));
            detrazione.exec();
            v += SommaValori(detrazione);
            altri.addBindValue(Key1);
            altri.addBindValue(i);
            altri.exec();
            v += SommaValori(altri);
            aliquote.addBindValue(ComuneDichiarazione);
            aliquote.exec();
            v += SommaValori(aliquote);
            for (int c = 0; c < scritte.size(); ++c)
                scrivi.addBindValue(Giro * (c + 1) + v * 0);
            scrivi.addBindValue(QString());
            scrivi.addBindValue(QStringLiteral("202503011015"));
            scrivi.addBindValue(QStringLiteral("rossi"));
            scrivi.addBindValue(Key1);
            scrivi.addBindValue(i);
            scrivi.exec();
        }
        return Db.commit();
    }, "riferimento non riuscito");
}

// Arguments: the engine; 0 the program's recompute, 1 the plain prepared queries; the buildings
// of the return (50 or 5).
void RicalcoloFabbricati(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    const int quanti = int(State.range(2));
    const QString key1 = quanti == FabbricatiPiccola ? DichiarazionePiccola : Dichiarazione;
    if (State.range(1) == 1)
        QueryPreparateFabbricati(State, *a, key1, quanti);
    else
        MisuraProgramma(State, *a, quanti, "istruzioni_per_fabbricato", [&] { return RicalcolaFabbricati(key1); });
    State.counters["s_per_fabbricato"] =
        benchmark::Counter(quanti, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The recompute of 1,000 returns of 10 buildings each, one after the other.
void RicalcoloMilleDichiarazioni(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    MisuraGiri(State, [&] { return CambiaAliquota(*a); }, [] {
        bool ok = true;
        for (int d = 0; d < DichiarazioniMille && ok; ++d)
            ok = RicalcolaFabbricati(AltraDichiarazione(d));
        return ok;
    }, "ricalcolo non riuscito");
    State.counters["s_per_fabbricato"] =
        benchmark::Counter(DichiarazioniMille * FabbricatiPerDichiarazione,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- The periods ----

struct TCoppia {
    QDate Acquisto, Cessione;
};

const std::vector<TCoppia>& Coppie() {
    static const std::vector<TCoppia> coppie = [] {
        std::vector<TCoppia> c;
        QRandomGenerator g(2025);
        const qint64 inizio = QDate(2023, 6, 1).toJulianDay();
        for (int i = 0; i < 1000000; ++i) {
            const qint64 a = inizio + g.bounded(900);
            const qint64 b = a + g.bounded(900);
            c.push_back({i % 5 == 0 ? QDate() : QDate::fromJulianDay(a), i % 3 == 0 ? QDate() : QDate::fromJulianDay(b)});
        }
        return c;
    }();
    return coppie;
}

// The reference: the same days and months as plain arithmetic on the dates' Julian day numbers,
// the month boundaries of the year computed once.
struct TRiferimento {
    qint64 Mese[14];
    explicit TRiferimento(int Anno) {
        for (int m = 1; m <= 12; ++m)
            Mese[m] = QDate(Anno, m, 1).toJulianDay();
        Mese[13] = QDate(Anno + 1, 1, 1).toJulianDay();
    }
    int Mesi(qint64 Da, qint64 A, int Primo, int Ultimo, qint64 Acquisto) const {
        int n = 0;
        for (int m = Primo; m <= Ultimo; ++m) {
            const qint64 giorni = Mese[m + 1] - Mese[m];
            const qint64 h = std::min(A, Mese[m + 1]) - std::max(Da, Mese[m]);
            if (h > 0 && (2 * h > giorni || (2 * h == giorni && Acquisto >= Mese[m] && Acquisto < Mese[m + 1])))
                ++n;
        }
        return n;
    }
    int Semestre(qint64 Acquisto, qint64 Cessione, int S) const {
        const int primo = S == 1 ? 1 : 7;
        const qint64 da = std::max(Acquisto, Mese[primo]);
        const qint64 a = std::min(Cessione, Mese[primo + 6]);
        return da < a ? Mesi(da, a, primo, primo + 5, Acquisto) : 0;
    }
};

int GiorniRiferimento(const TRiferimento& R, qint64 Acquisto, qint64 Cessione) {
    const qint64 da = std::max(Acquisto, R.Mese[1]);
    const qint64 a = std::min(Cessione, R.Mese[13]);
    if (a <= da)
        return 0;
    return int(a - da - (da < R.Mese[3] && a >= R.Mese[3] && R.Mese[3] - R.Mese[2] == 29 ? 1 : 0));
}

void Periodi(benchmark::State& State) {
    const std::vector<TCoppia>& coppie = Coppie();
    const TRiferimento r2024(2024), r2025(2025);
    for (auto _ : State) {
        qint64 totale = 0;
        if (State.range(0) == 0) {
            for (const TCoppia& c : coppie)
                totale += GiorniPossesso(c.Acquisto, c.Cessione, 2024) + MesiSemestre(c.Acquisto, c.Cessione, 2025, 1) +
                          MesiSemestre(c.Acquisto, c.Cessione, 2025, 2);
        } else {
            for (const TCoppia& c : coppie) {
                const qint64 a = c.Acquisto.isValid() ? c.Acquisto.toJulianDay() : 0;
                const qint64 s = c.Cessione.isValid() ? c.Cessione.toJulianDay() : std::numeric_limits<qint64>::max();
                totale += GiorniRiferimento(r2024, a, s) + r2025.Semestre(a, s, 1) + r2025.Semestre(a, s, 2);
            }
        }
        benchmark::DoNotOptimize(totale);
    }
    State.SetLabel(State.range(0) == 0 ? "programma" : "toJulianDay");
    State.counters["s_per_coppia"] = benchmark::Counter(
        double(coppie.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(RicalcoloTerreni)
    ->ArgNames({"motore", "percorso"})
    ->Args({mdSQLite, 0})
    ->Args({mdSQLite, 1})
    ->Args({mdPostgreSQL, 0})
    ->Args({mdPostgreSQL, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RicalcoloFabbricati)
    ->ArgNames({"motore", "percorso", "fabbricati"})
    ->ArgsProduct({{mdSQLite, mdPostgreSQL}, {0, 1}, {FabbricatiGrande, FabbricatiPiccola}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RicalcoloMilleDichiarazioni)
    ->ArgName("motore")
    ->Arg(mdSQLite)
    ->Arg(mdPostgreSQL)
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Periodi)->ArgName("percorso")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
