// The F24 archive on each engine, in an archive of 50,000 debts (500 taxpayers of 100) and 20,000
// credits (1,000 taxpayers of 20): 120 writer calls for one taxpayer (100 debts, each in 11 forms,
// and 20 credits, every call changing the stored amount) against the same statements as plain
// prepared QSqlQuery on a connection of their own under the same table lock; and the
// recalculation of the debts mask on that taxpayer's 100 debts against the same recalculation
// with an empty callback. The counters give the statements a writer call sends and its reads
// without the taxpayer's key (none may read a whole table). PostgreSQL runs when ZOV_PG_HOST
// names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "computation/EF24Nomi.h"
#include "computation/EF24RATE_v12.h"
#include "computation/F24pass_2025.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/lock/LibLockUtils.h"
#include "masks/LibMaskForm.h"
#include "platform/Ambiente.h"
#include "program/Y317Prg.h"
#include "tests/support/PercorsiBuild.h"

#include <QSqlQuery>
#include <memory>

namespace {

constexpr int Debiti = 50000;
constexpr int DebitiPerContribuente = 100;
constexpr int Crediti = 20000;
constexpr int CreditiPerContribuente = 20;
// This count fixes the number of id_f24_ columns filled per debt (id_f24_0 to id_f24_10), the rows
// written to the Deleghe table (100 debts by 11 forms, 1,100 rows) and the placeholders in the
// form list of Diretta's state query, so the three change together.
constexpr int Forme = 11;
const QString Contribuente = QStringLiteral("RSSMRA45C12F205C");

// Index 0 is the measured taxpayer and any other index gets a filler code of 16 characters:
// Codice(7) is CF00000000000007. As Popola divides the row number by the rows per taxpayer, the
// first 100 debts and the first 20 credits fall to the measured taxpayer.
QString Codice(int i) {
    return i == 0 ? Contribuente : QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

// The identifier that ties a debt to its forms: Popola writes it both in the debt's id_f24_
// columns and in the identif column of Deleghe, and Diretta builds it again to read the forms'
// states. Riga is the form's index within the debt, so Forma(3, 4) is F3_4.
QString Forma(int Debito, int Riga) {
    return QStringLiteral("F%1_%2").arg(Debito).arg(Riga);
}

struct TAmbiente : TAmbienteMotore {
    QString Contribuenti, CreditiT, Utilizzi, Deleghe, DebitiT, Traccia;
    // The run counter that both Scrittori and Diretta raise before computing their amounts. It
    // belongs to the environment and not to a benchmark function, so runs that share an
    // environment go on from the last amount instead of writing an earlier one again.
    int Giro = 0;
};

// Declared ahead because Ambienti takes Popola as an argument while Popola itself uses Ambienti
// for the database name and the direct connection.
QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("f24"), Popola, [](TAmbiente&) {
    FreeResInfoList();
    DoneLocks();
});

// Builds the archive the benchmarks work on and returns an empty string on success, else the
// reason for the failure. The tables come first, through the program's session, then their names
// are resolved, and only then are the rows written in bulk through the plain connection.
QString Popola(TMotoreDB Motore, TAmbiente& a) {
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Contribuente;
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) ||
        !CreaResInfoList(QStringLiteral("ZOV-2025.INF")) || !InstallaTabelleF24())
        return QStringLiteral("database di prova non disponibile");
    for (const int idRes : {3, 495, IdResF24Utilizzi, IdResF24Deleghe, IdResF24Debiti, IdResF24Codici})
        if (!UniDB->CreaTabella(idRes, {}, {}, false, true))
            return QStringLiteral("tabelle dell'archivio non create");
    for (const char* t : {"tbgen_f24_codici_tributo", "tbgen_f24_2025_tdupf", "tbgen_f24_2025_rtupf"})
        if (!CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/") + QLatin1String(t) + QStringLiteral(".csv")))
            return QStringLiteral("tabelle generali non caricate");
    a.Contribuenti = NomeTabellaF24(IdResF24Contribuenti);
    a.CreditiT = NomeTabellaF24(IdResF24Crediti);
    a.Utilizzi = NomeTabellaF24(IdResF24Utilizzi);
    a.Deleghe = NomeTabellaF24(IdResF24Deleghe);
    a.DebitiT = NomeTabellaF24(IdResF24Debiti);
    a.Traccia = GetNomeTabellaDaIdRes(495);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    // The order of this list is a contract with the row function below, which gives its values by
    // position: nine fixed columns, then the eleven form columns, twenty in all.
    QStringList colonne = {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("provenienz"), QStringLiteral("annoprove"),
                           QStringLiteral("tipoimpost"), QStringLiteral("flagrate"), QStringLiteral("rate"),
                           QStringLiteral("impostadeb"), QStringLiteral("matricolai")};
    for (int i = 0; i < Forme; ++i)
        colonne << QStringLiteral("id_f24_") + QString::number(i);
    // One question mark per column, taken from the list's own size, so the placeholders keep
    // matching when the number of forms changes.
    const QString segnaposto = QStringList(colonne.size(), QStringLiteral("?")).join(u',');
    // The fills are chained with &&, so the first one that fails stops the rest and the set-up
    // reports an error instead of measuring a partly filled archive.
    const bool pieni =
        Riempi(db, QStringLiteral("insert into ") + a.Contribuenti + QStringLiteral(" (key1) values (?)"), 1,
               [](int) { return QVariantList{Contribuente}; }) &&
        Riempi(db, QStringLiteral("insert into ") + a.DebitiT + QStringLiteral(" (") + colonne.join(u',') +
                       QStringLiteral(") values (") + segnaposto + u')',
               Debiti, [](int r) {
                   // The position within the taxpayer gives both key2 and tipoimpost, counted from
                   // 1. Row 250 has d = 50 and belongs to Codice(2), with key2 and tipoimpost both
                   // 51.
                   const int d = r % DebitiPerContribuente;
                   QVariantList v = {Codice(r / DebitiPerContribuente), d + 1, QStringLiteral("1"), QStringLiteral("2025"),
                                     d + 1, 1, 4, 1000.0, QString()};
                   // The measured taxpayer's debts alone carry form identifiers; the rest get
                   // empty columns, as Deleghe holds rows for that taxpayer only.
                   for (int i = 0; i < Forme; ++i)
                       v << (r < DebitiPerContribuente ? Forma(d, i) : QString());
                   return v;
               }) &&
        Riempi(db, QStringLiteral("insert into ") + a.Deleghe + QStringLiteral(" (key1, key2, identif, mese) values (?, ?, ?, ?)"),
               DebitiPerContribuente * Forme,
               [](int r) {
                   // Division and remainder undo the flat numbering: row 37 is form 4 of debt 3,
                   // F3_4, with key2 38. The month, 16 July 2025, is later than the day main
                   // fixes, so these forms do not count as past.
                   return QVariantList{Contribuente, r + 1, Forma(r / Forme, r % Forme), QDate(2025, 7, 16)};
               }) &&
        Riempi(db, QStringLiteral("insert into ") + a.CreditiT +
                       QStringLiteral(" (key1, key2, c_t_, anno, matricolai, importo, maximporto, id_unico) values (?, ?, ?, ?, ?, ?, ?, ?)"),
               Crediti, [](int r) {
                   // Row 45 is credit 5 of Codice(2): key2 6, code 1005. The id_unico is the
                   // global row number padded to 17 digits; for the measured taxpayer it equals
                   // the credit's own index, which is what lets Diretta rebuild it from c alone.
                   const int c = r % CreditiPerContribuente;
                   return QVariantList{Codice(r / CreditiPerContribuente), c + 1, QString::number(1000 + c), QStringLiteral("2024"),
                                       QString(), 100.0, 100.0, QStringLiteral("%1").arg(r, 17, 10, QLatin1Char('0'))};
               });
    if (!pieni)
        return QStringLiteral("righe di prova non scritte");
    // The engine's statistics of tables in use, which the planner chooses its reads by: without
    // them it may switch plans in the middle of a run, when the server's own analysis comes.
    QSqlQuery statistiche(db);
    for (const QString& t : {a.Contribuenti, a.DebitiT, a.Deleghe, a.CreditiT, a.Utilizzi})
        if (!statistiche.exec(QStringLiteral("analyze ") + t))
            return statistiche.lastError().text();
    return {};
}

// D counts from 0. The origin, year and tax type number are those Popola stored in the row with
// key2 D + 1, so they have to change in both places together; the amount is what differs from run
// to run.
TDebitoF24 Debito(int D, double Importo) {
    TDebitoF24 d;
    d.Key1 = Contribuente;
    d.Provenienza = QStringLiteral("1");
    d.AnnoDichiarazione = QStringLiteral("2025");
    d.TipoImposta = D + 1;
    d.FlagRate = 1;
    d.NumeroRate = 4;
    d.Importo = Importo;
    d.Etichetta = QStringLiteral("debito");
    d.Periodo = QStringLiteral("2025");
    return d;
}

// C counts from 0, and the code 1000 + C with the year 2024 repeats what Popola stored for the
// credit with key2 C + 1.
TCreditoF24 Credito(int C, double Importo) {
    TCreditoF24 c;
    c.Key1 = Contribuente;
    c.CodiceTributo = QString::number(1000 + C);
    c.Anno = QStringLiteral("2024");
    c.Provenienza = QStringLiteral("1");
    c.Importo = Importo;
    return c;
}

// The 120 calls of one run; each raises the stored amounts, so that every call writes.
bool Scrittori(TAmbiente& a) {
    // The counter is raised before it is added, so the first run already writes 1001 and not the
    // 1000 the debts were filled with.
    const double importo = 1000 + ++a.Giro;
    bool ok = true;
    // The writer stands to the left of && ok, so a failure is remembered but the later calls are
    // still made and a run remains 120 calls long.
    for (int d = 0; d < DebitiPerContribuente; ++d)
        ok = PassaDebito_V12_x2025(Debito(d, importo)) && ok;
    for (int c = 0; c < CreditiPerContribuente; ++c)
        ok = PassaCredito_V12_x2025(Credito(c, importo)) && ok;
    return ok;
}

// Reads of an archive table that do not name the taxpayer's key (the structure read, "where
// 1=?", reads no row).
int LettureSenzaChiave(const QStringList& Testi, const QStringList& Tabelle) {
    // Works on the statement's text alone: a select passes when it contains one of the accepted
    // key conditions anywhere, and id_unico counts as a key too. The comparison is case-sensitive,
    // so the texts have to be in lower case, with the spacing listed here.
    int n = 0;
    for (const QString& t : Testi) {
        if (!t.startsWith(QLatin1String("select")) || t.contains(QLatin1String("key1 = ?")) ||
            t.contains(QLatin1String("key1=?")) || t.contains(QLatin1String("where 1=?")) ||
            t.contains(QLatin1String("id_unico = ?")))
            continue;
        // A statement adds one at most, however many of the archive's tables it names.
        if (NominaUnaTabella(t, Tabelle, QStringLiteral(" ")))
            ++n;
    }
    return n;
}

void Programma(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QStringList testi;
    // A first run outside the timed loop keeps the cost of first use out of the timing and out of
    // the collected statements.
    bool ok = Scrittori(*a);
    // The texts are collected before the timed loop, so the collecting does not weigh on the
    // measure. The division by 120 below turns them into a figure per call: 600 texts would give
    // 5.
    IstruzioniInviate([&] { ok = Scrittori(*a) && ok; }, &testi);
    for (auto _ : Stato)
        ok = Scrittori(*a) && ok;
    if (!ok)
        Stato.SkipWithError("scrittura non riuscita");
    Stato.counters["istruzioni_per_chiamata"] = double(testi.size()) / (DebitiPerContribuente + CreditiPerContribuente);
    Stato.counters["letture_senza_chiave"] =
        LettureSenzaChiave(testi, {a->Contribuenti, a->CreditiT, a->Utilizzi, a->Deleghe, a->DebitiT});
}

// The query is held by pointer because it can only be built once the connection is known, in
// Prepara; Prepara must have succeeded before Esegui uses it.
struct TIstruzione {
    std::unique_ptr<QSqlQuery> Query;
};

bool Prepara(TIstruzione& I, const QSqlDatabase& Db, const QString& Testo) {
    I.Query = std::make_unique<QSqlQuery>(Db);
    // Forward-only has to be set before the statement is prepared; it spares Qt from keeping rows
    // for backward moves that Esegui never makes.
    I.Query->setForwardOnly(true);
    return I.Query->prepare(Testo);
}

// Values are bound by position, so each list must follow the order of the question marks in the
// text and be complete: a position left out would keep the value of the previous call.
bool Esegui(TIstruzione& I, const QVariantList& Valori) {
    for (int i = 0; i < Valori.size(); ++i)
        I.Query->bindValue(i, Valori[i]);
    if (!I.Query->exec())
        return false;
    // The rows are read to the end so that fetching them is part of the measured time and no
    // select is left half read when the next statement runs. For an update there are no rows and
    // the loop ends at once.
    while (I.Query->next())
        benchmark::DoNotOptimize(I.Query->value(0));
    return true;
}

// The writer's statements by hand, each prepared once: for a debt the taxpayer's row, the stored
// debt, its forms' states, the update and the trace row, the update in a transaction; for a
// credit the stored credit, its blocked usages and the update in a transaction; each call under
// the same table lock the program takes.
void Diretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QStringList id;
    for (int i = 0; i < Forme; ++i)
        id << QStringLiteral("id_f24_") + QString::number(i);
    // Declared after db, so the queries are destroyed before that connection handle when the
    // function returns.
    TIstruzione contribuente, debito, stati, aggiorna, traccia, credito, usati, aggiornaCredito;
    const bool preparate =
        Prepara(contribuente, db, QStringLiteral("select key1 from ") + a->Contribuenti + QStringLiteral(" where key1 = ?")) &&
        Prepara(debito, db,
                QStringLiteral("select key2, impostadeb, ") + id.join(u',') + QStringLiteral(" from ") + a->DebitiT +
                    QStringLiteral(" where key1 = ? and coalesce(provenienz, '') = ? and coalesce(annoprove, '') = ? and "
                                   "tipoimpost = ? and coalesce(matricolai, '') = ? order by key2")) &&
        Prepara(stati, db,
                QStringLiteral("select identif, coalesce(storico, ''), coalesce(f24pagata, ''), coalesce(key99, ''), case when "
                               "mese < ? then 1 else 0 end from ") +
                    a->Deleghe + QStringLiteral(" where key1 = ? and identif in (") +
                    QStringList(Forme, QStringLiteral("?")).join(u',') + u')') &&
        Prepara(aggiorna, db,
                QStringLiteral("update ") + a->DebitiT +
                    QStringLiteral(" set provenienz = ?, annoprove = ?, tipoimpost = ?, flagrate = ?, codiceregi = ?, reg_rip_ = ?, "
                                   "impostadeb = ?, rate = ?, periodo = ?, matricolai = ?, ici_ravved = ?, ici_immob = ?, "
                                   "ici_accont = ?, ici_saldo = ?, ici_n_immo = ?, ici_detraz = ?, accise_pr = ?, accise_mes = ?, "
                                   "accise_id = ? where key1 = ? and key2 = ?")) &&
        Prepara(traccia, db, QStringLiteral("select key1 from ") + a->Traccia + QStringLiteral(" where key1 = ?")) &&
        Prepara(credito, db,
                QStringLiteral("select key2, importo, id_unico from ") + a->CreditiT +
                    QStringLiteral(" where key1 = ? and coalesce(c_t_, '') = ? and coalesce(anno, '') = ? and "
                                   "coalesce(matricolai, '') = ? order by key2")) &&
        Prepara(usati, db,
                QStringLiteral("select sum(importo) from ") + a->Utilizzi +
                    QStringLiteral(" where key1 = ? and id_unico = ? and (data_rif < ? or storico = ?)")) &&
        Prepara(aggiornaCredito, db,
                QStringLiteral("update ") + a->CreditiT +
                    QStringLiteral(" set provenienz = ?, importo = ?, maximporto = ?, blocca = ? where key1 = ? and key2 = ?"));
    if (!preparate) {
        Stato.SkipWithError("istruzioni non preparate");
        return;
    }
    // Read once, before the timed loop, and used both for the forms' month and for the date of the
    // credit's usages.
    const QDate oggi = Oggi();
    bool ok = true;
    for (auto _ : Stato) {
        const double importo = 1000 + ++a->Giro;
        for (int d = 0; d < DebitiPerContribuente && ok; ++d) {
            ok = StartLockNomeTabella(a->DebitiT, {}, false) && Esegui(contribuente, {Contribuente}) &&
                 Esegui(debito, {Contribuente, QStringLiteral("1"), QStringLiteral("2025"), d + 1, QString()});
            // The date comes before the taxpayer because its question mark stands in the select
            // list, ahead of the where clause; the eleven identifiers follow, thirteen values in
            // all.
            QVariantList s = {oggi, Contribuente};
            for (int i = 0; i < Forme; ++i)
                s << Forma(d, i);
            // The reads above stay outside the transaction, which opens just before the update.
            // The && chain means that after a failed statement nothing later in the chain runs,
            // the commit included.
            ok = ok && Esegui(stati, s) && db.transaction() &&
                 Esegui(aggiorna, {QStringLiteral("1"), QStringLiteral("2025"), d + 1, 1, QString(), 100, importo, 4,
                                   QStringLiteral("2025"), QString(), QString(), QString(), QString(), QString(), 0, 0.0,
                                   QString(), QString(), QString(), Contribuente, d + 1}) &&
                 Esegui(traccia, {QVariant(Contribuente + QStringLiteral(".SFF"))}) && db.commit();
            // Outside the && chain, so the lock is given back even when a statement failed; after
            // a success it is released only once the update is committed.
            EndLockNomeTabella(a->DebitiT);
        }
        for (int c = 0; c < CreditiPerContribuente && ok; ++c) {
            ok = StartLockNomeTabella(a->CreditiT, {}, false) &&
                 Esegui(credito, {Contribuente, QString::number(1000 + c), QStringLiteral("2024"), QString()}) &&
                 Esegui(usati, {Contribuente, QStringLiteral("%1").arg(c, 17, 10, QLatin1Char('0')), oggi, QStringLiteral("X")}) &&
                 db.transaction() &&
                 Esegui(aggiornaCredito, {QStringLiteral("1"), importo, importo, QString(), Contribuente, c + 1}) && db.commit();
            EndLockNomeTabella(a->CreditiT);
        }
    }
    if (!ok)
        Stato.SkipWithError("istruzione diretta non riuscita");
}

// Has the signature the mask engine calls and returns 0 without touching the event's parameters,
// so what remains in the timing is the engine's work.
qint32 CallbackVuota(quint32, qint32, qint32, THandleEventParams&) {
    return 0;
}

// The debts mask recalculated on the taxpayer's 100 debts: with its own callback (argument 1 = 1)
// or with an empty one (0), the mask engine's own work.
void RicalcoloMaschera(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const bool proprio = Stato.range(1) == 1;
    bool ok = true;
    // As && ok comes last, the mask is recalculated in each iteration even after a failure, which
    // is reported once the loop is over.
    for (auto _ : Stato)
        ok = (proprio ? RicalcolaMascheraDebitiF24()
                      : CreateMaskForm(IdResF24Debiti, {}, QStringLiteral("1.0"), CallbackVuota, {}, 0, 0, true, true)) &&
             ok;
    if (!ok)
        Stato.SkipWithError("ricalcolo non riuscito");
}

} // namespace

BENCHMARK(Programma)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(Diretta)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
// The product gives four runs, each engine with each callback. The order of the names and of the
// lists must follow the code: range 0 is the engine, range 1 the callback.
BENCHMARK(RicalcoloMaschera)
    ->ArgNames({"motore", "callback"})
    ->ArgsProduct({{mdSQLite, mdPostgreSQL}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Fixed before any benchmark or set-up runs. With the real clock, the forms of 16 July 2025
    // would become past after that day, and the same benchmark would then measure other form
    // states.
    FissaAdesso(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
