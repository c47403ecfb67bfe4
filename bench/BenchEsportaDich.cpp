// The export of chosen returns to XML table files on each engine: 20,000 taxpayers with a row in
// each of 40 tables, 2,000 of them ticked. The program's export next to the same reads as plain
// statements prepared once on a connection of their own, over the same kind of temporary table of
// keys (its column typed by the engine's dialect as the program's are), each table's rows written
// by a bare QXmlStreamWriter. Counters: time per ticked taxpayer and
// the process's peak resident memory. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibGlobals.h"
#include "taxpayers/LibEsportaDich.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamWriter>
#include <sys/resource.h>

namespace {

constexpr int Dichiaranti = 20000;
constexpr int Tabelle = 40;
constexpr int Scelti = 2000;

QString Tabella(int t) {
    return QStringLiteral("esp_2025_%1").arg(t, 2, 10, QLatin1Char('0'));
}
QString Codice(int i) {
    return QStringLiteral("DICH%1").arg(i, 12, 10, QLatin1Char('0'));
}

struct TAmbiente : TAmbienteMotore {
    QStringList Codici; // the ticked ones: every tenth
};

QString Popola(TMotoreDB Motore, TAmbiente& a);
TAmbientiModello<TAmbiente> Ambienti(QStringLiteral("esporta_dich"), Popola);

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")) ||
        !CreaTabelle({0, 500, 495}))
        return QStringLiteral("database di prova non disponibile");
    ImpostaUtente();
    if (const QString e = Ambienti.ApriConnessioneDiretta(Motore, a); !e.isEmpty())
        return e;
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    for (int t = 0; t < Tabelle; ++t)
        if (!UniDB->CreaTabella(Tabella(t), {{QStringLiteral("key1"), tcText, 20},
                                             {QStringLiteral("key2"), tcInteger, 0},
                                             {QStringLiteral("coniuge"), tcText, 16},
                                             {QStringLiteral("descrizione"), tcText, 40},
                                             {QStringLiteral("importo"), tcFloat, 0}}) ||
            !UniDB->EseguiSQL(QStringLiteral("create index ix_") + Tabella(t) + QStringLiteral(" on ") + Tabella(t) +
                              QStringLiteral(" (key1, key2)")) ||
            !Riempi(Db, QStringLiteral("insert into ") + Tabella(t) + QStringLiteral(" values (?, ?, ?, ?, ?)"), Dichiaranti,
                    [t](int r) {
                        return QVariantList{Codice(r), 1, QStringLiteral("NESSUNO"), QStringLiteral("riga %1 di %2").arg(r).arg(t),
                                            r * 1.25};
                    }))
            return QStringLiteral("tabella non creata: ") + Tabella(t);
    for (int i = 0; i < Dichiaranti; i += Dichiaranti / Scelti)
        a.Codici << Codice(i);
    if (!Riempi(Db, QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(0) + QStringLiteral(" (key1) values (?)"),
                Scelti, [&a](int r) { return QVariantList{a.Codici[r]}; }))
        return QStringLiteral("anagrafica non creata");
    for (int t = 0; t < Tabelle; ++t)
        QSqlQuery(Db).exec(QStringLiteral("analyze ") + Tabella(t));
    return {};
}

QString CartellaUscita(const char* Nome) {
    const QString c = Cartella().filePath(QString::fromLatin1(Nome)) + u'/';
    QDir().mkpath(c);
    return c;
}

void Misure(benchmark::State& Stato) {
    // Seconds per ticked taxpayer (of CPU time, as Google Benchmark's rates are).
    Stato.counters["s_per_dichiarante"] =
        benchmark::Counter(double(Scelti), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    Stato.counters["picco_memoria_MB"] = double(u.ru_maxrss) / 1024.0;
}

void EsportazioneProgramma(benchmark::State& Stato, TAmbiente* a) {
    PrgConf.Dirs.ImpExpDich = CartellaUscita("programma");
    for (auto _ : Stato) {
        TEsportazioneDichiaranti e;
        if (e.ButtonEsportaClick(a->Codici, {}) != TEsportazioneDichiaranti::edCompletata)
            Stato.SkipWithError("esportazione non riuscita");
    }
}

// The same reads as plain prepared statements and the rows written by a bare stream writer.
void EsportazioneDiretta(benchmark::State& Stato, TAmbiente* a) {
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    const QString Uscita = CartellaUscita("diretta");
    const bool Pg = Stato.range(0) == mdPostgreSQL;
    const QString Temp = Pg ? QStringLiteral("pg_temp.scelti") : QStringLiteral("temp.scelti");
    for (auto _ : Stato) {
        QSqlQuery q(Db);
        q.exec(QStringLiteral("drop table if exists ") + Temp);
        // The keys' column as the program's own temporary table has it: the same case-blind
        // comparison of the codes (a plain column would compare them byte by byte, a cheaper join
        // that is not the export's).
        q.exec(CreaDialetto(TMotoreDB(Stato.range(0)))
                   ->AdattaDefinizione(Db, QStringLiteral("create temporary table scelti (key1 varchar(20))")));
        Riempi(Db, QStringLiteral("insert into scelti values (?)"), int(a->Codici.size()),
               [a](int r) { return QVariantList{a->Codici[r]}; });
        for (int t = 0; t < Tabelle; ++t) {
            QSqlQuery s(Db);
            s.setForwardOnly(true);
            if (!s.exec(QStringLiteral("select * from ") + Tabella(t) +
                        QStringLiteral(" where key1 in (select key1 from scelti) order by key1, key2"))) {
                Stato.SkipWithError("lettura non riuscita");
                break;
            }
            QFile f(Uscita + Tabella(t) + QStringLiteral(".xml"));
            f.open(QIODevice::WriteOnly);
            QXmlStreamWriter x(&f);
            x.writeStartDocument();
            x.writeStartElement(QStringLiteral("data"));
            const QSqlRecord r = s.record();
            while (s.next()) {
                x.writeEmptyElement(QStringLiteral("row"));
                for (int c = 0; c < r.count(); ++c)
                    if (!s.isNull(c))
                        x.writeAttribute(r.fieldName(c), s.value(c).toString());
            }
            x.writeEndDocument();
        }
    }
}

// Path 0 is the program's export, path 1 the reference.
void Esportazione(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    if (Stato.range(1) == 0)
        EsportazioneProgramma(Stato, a);
    else
        EsportazioneDiretta(Stato, a);
    Misure(Stato);
    UniDB = nullptr;
}

} // namespace

BENCHMARK(Esportazione)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
