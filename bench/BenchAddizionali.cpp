// The municipal surcharge on each engine, on the shipped rates: ComputeMunicipalSurcharge for the
// balance of every municipality with 2024 rates, then from the first again, 8,000 in all, against
// the same two keyed reads (the municipality's rows, then its brackets when it has them) through
// plain statements prepared once on a connection of their own. Counters: the statements per
// municipality and how many of the program's statements the engine plans as a read of the whole
// table (none may). PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/lock/LibLockUtils.h"
#include "sections/AddizionaleComunale.h"
#include "tests/support/PercorsiBuild.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int Comuni = 8000;
const QString Tabella = QLatin1String(TabellaAddizionaliComunali);
const QString TabellaScaglioni = QLatin1String(TabellaScaglioniComunali);

struct TAmbiente : TAmbienteMotore {
    QStringList Codici; // 8,000, in the order measured
    QSet<QString> ConScaglioni;
};

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("addizionali"), Popola);

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    // The trace table keeps the date of the copy each general table was loaded from.
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")) ||
        !UniDB->EliminaTabella(GetNomeTabellaDaIdRes(495)) || !CreaTabelle({495}))
        return QStringLiteral("database di prova non disponibile");
    for (const QString& t : {Tabella, TabellaScaglioni})
        if (!UniDB->EliminaTabella(t) ||
            !CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/") + t + QStringLiteral(".csv")))
            return QStringLiteral("tabelle delle addizionali non caricate");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select key1, flagmultialiquota from ") + Tabella +
                QStringLiteral(" where key2 = '2024' order by key1")))
        return q.lastError().text();
    QStringList codici;
    while (q.next()) {
        codici << q.value(0).toString();
        if (q.value(1).toInt() != 0)
            a.ConScaglioni.insert(q.value(0).toString());
    }
    if (codici.isEmpty())
        return QStringLiteral("nessun comune");
    for (int i = 0; i < Comuni; ++i)
        a.Codici << codici.at(i % codici.size());
    for (const QString& t : {Tabella, TabellaScaglioni})
        if (!q.exec(QStringLiteral("analyze ") + t))
            return q.lastError().text();
    return {};
}

TDatiAddizionaleComunale Dati() {
    TDatiAddizionaleComunale d;
    d.TI = d.TOT = 29000;
    return d;
}

// The program's statements for one municipality with brackets.
QStringList IstruzioniDelProgramma(const TAmbiente& a) {
    QStringList testi;
    IstruzioniInviate([&] {
        QString testo;
        double aliquota = 0;
        ComputeMunicipalSurcharge(*a.ConScaglioni.cbegin(), true, Dati(), testo, aliquota);
    }, &testi);
    return testi;
}

void Programma(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    if (a->ConScaglioni.isEmpty()) {
        Stato.SkipWithError("nessun comune con scaglioni");
        return;
    }
    const TDatiAddizionaleComunale dati = Dati();
    const QStringList testi = IstruzioniDelProgramma(*a);
    for (auto _ : Stato)
        for (const QString& comune : a->Codici) {
            QString testo;
            double aliquota = 0;
            benchmark::DoNotOptimize(ComputeMunicipalSurcharge(comune, true, dati, testo, aliquota));
        }
    const QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    int intere = 0, letture = 0;
    for (const QString& t : testi)
        if (NominaUnaTabella(t, {Tabella, TabellaScaglioni}, QStringLiteral(" from "))) {
            ++letture;
            intere += LetturaIntera(db, TMotoreDB(Stato.range(0)),
                                    TInviata{t, {*a->ConScaglioni.cbegin(), QStringLiteral("2024")}})
                          ? 1
                          : 0;
        }
    // A municipality with brackets: its rows and its brackets, and nothing else but the two
    // existence checks of the tables.
    Stato.counters["istruzioni_con_scaglioni"] = double(testi.size());
    Stato.counters["letture"] = letture;
    Stato.counters["letture_intere"] = intere;
    Stato.counters["comuni"] = double(a->Codici.size());
}

// The same two reads prepared once: the rows of the municipality, then its brackets of 2024 for a
// municipality with brackets; every value read.
void Diretta(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const QSqlDatabase db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    QSqlQuery righe(db), scaglioni(db);
    righe.setForwardOnly(true);
    scaglioni.setForwardOnly(true);
    if (!righe.prepare(QStringLiteral("select key2, data_pubbl, flagmultialiquota, aliquota, codesenzione, "
                                      "limiteesenzione, limiteterreni, flagprimacasa from ") +
                       Tabella + QStringLiteral(" where key1 = ?")) ||
        !scaglioni.prepare(QStringLiteral("select importomin, importomax, aliquota from ") + TabellaScaglioni +
                           QStringLiteral(" where key1 = ? and anno = ? order by key2"))) {
        Stato.SkipWithError("istruzioni non preparate");
        return;
    }
    const auto leggi = [](QSqlQuery& Q) {
        if (!Q.exec())
            return false;
        while (Q.next())
            for (int c = 0; c < Q.record().count(); ++c)
                benchmark::DoNotOptimize(Q.value(c));
        return true;
    };
    bool riuscito = true;
    for (auto _ : Stato)
        for (const QString& comune : a->Codici) {
            righe.bindValue(0, comune);
            riuscito = leggi(righe) && riuscito;
            if (a->ConScaglioni.contains(comune)) {
                scaglioni.bindValue(0, comune);
                scaglioni.bindValue(1, QStringLiteral("2024"));
                riuscito = leggi(scaglioni) && riuscito;
            }
        }
    if (!riuscito)
        Stato.SkipWithError("istruzione diretta non riuscita");
}

// The same two reads through the program's session, without the surcharge around them: what the
// session itself costs over the plain statements.
void Sessione(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const auto leggi = [](const QString& Testo) {
        const TQueryAperta q(EseguiQuery(Testo));
        if (!q)
            return false;
        for (q->First(); !q->Eof(); q->Next())
            for (int c = 0; c < q->FieldCount(); ++c)
                benchmark::DoNotOptimize(q->Fields(c)->Value());
        return true;
    };
    bool riuscito = true;
    for (auto _ : Stato)
        for (const QString& comune : a->Codici) {
            const QString chiave = SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, comune));
            riuscito = leggi(SQLSelect({QStringLiteral("key2"), QStringLiteral("data_pubbl"),
                                        QStringLiteral("flagmultialiquota"), QStringLiteral("aliquota"),
                                        QStringLiteral("codesenzione"), QStringLiteral("limiteesenzione"),
                                        QStringLiteral("limiteterreni"), QStringLiteral("flagprimacasa")}) +
                             SQLFrom(Tabella) + chiave) &&
                       riuscito;
            if (a->ConScaglioni.contains(comune))
                riuscito = leggi(SQLSelect({QStringLiteral("importomin"), QStringLiteral("importomax"),
                                            QStringLiteral("aliquota")}) +
                                 SQLFrom(TabellaScaglioni) + chiave +
                                 SQLAnd(SQLConfrontoStr(QStringLiteral("anno"), 0, QStringLiteral("2024"))) +
                                 SQLOrderBy({QStringLiteral("key2")})) &&
                           riuscito;
        }
    if (!riuscito)
        Stato.SkipWithError("lettura non riuscita");
}

} // namespace

BENCHMARK(Programma)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(Sessione)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(Diretta)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
    });
}
