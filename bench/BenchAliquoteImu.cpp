// The IMU rates update's own work, next to the least the same work can cost:
// - loading a complete extract of 8,000 municipalities (10 rates, 3 deductions, 5 documents each)
//   for 500 of them, municipality by municipality as the update does, against one
//   QXmlStreamReader pass over the same file that reads every attribute; counters: the rows
//   loaded and the peak of heap the load holds (in use at each municipality, less before the
//   load) beside the requested rows' text;
// - on each engine, the merge of those 500 municipalities, each with one changed rate, among
//   100,000 property rows (land and buildings of 10,000 returns): the update run from an extract
//   that holds just those 500 (the complete extract's read is the load's own measure above), so
//   that what it times is their rows read, compared and replaced, each municipality in its own
//   transaction, with the lists of the properties on the changed rate and the report; against the
//   same deletes and inserts made with plain prepared queries, one transaction per municipality;
//   counters: the statements the session sends per municipality and the municipalities changed.
//   The same update from the complete extract of 8,000 municipalities is timed beside them;
// - the change report of 50,000 lines written with CreaFileDiReport, against the program's plain
//   text PDF (CreaPdfTesto); counter: ms per 1,000 lines.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchImmobili.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibStampaPdf.h"
#include "imu/LibAliquoteImu.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <malloc.h>

namespace {

constexpr int Comuni = 8000;
constexpr int Richiesti = 500;
constexpr int RigheReport = 50000;

QString Codice(int i) { return QStringLiteral("%1%2").arg(QChar(u'A' + i / 1000)).arg(i % 1000, 3, 10, QChar(u'0')); }

struct TEstrattoGrande {
    QTemporaryDir Cartella;
    QString File;
    QString FileRichiesti; // the requested municipalities alone, as the complete extract has them
    QStringList Codici;
    qint64 TestoRichiesto = 0; // bytes of the attribute values of the requested municipalities

    TEstrattoGrande() {
        File = Cartella.filePath(QStringLiteral("estratto.xml"));
        FileRichiesti = Cartella.filePath(QStringLiteral("richiesti.xml"));
        QFile f(File), r(FileRichiesti);
        f.open(QIODevice::WriteOnly);
        r.open(QIODevice::WriteOnly);
        const QByteArray inizio = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<estratto>\n";
        f.write(inizio);
        r.write(inizio);
        for (int i = 0; i < Comuni; ++i) {
            const QString c = Codice(i);
            QByteArray b = "<comune codicecatasto=\"" + c.toLatin1() +
                           "\" ultimamodifica=\"15/03/2025\" importominimo=\"12\" hadeliberato=\"S\" stato=\"1\" perrata=\"S\" part=\"N\">"
                           "<dati><statistici zona=\"SUD\" superficie=\"3,18\" altitudine=\"116\" abitanti=\"486\" tipo=\"MN\"/></dati><aliquote>";
            for (int a = 1; a <= 10; ++a)
                b += "<aliquota codice=\"" + QByteArray::number(a) + "\" sub=\"001\" valore=\"1,06\" descrizione=\"Aliquota ordinaria "
                     "degli altri fabbricati\" assimilato=\"N\" abpri=\"\" condir=\"\" ultimamodifica=\"01/02/2025\" dataeliminazione=\"\"/>";
            b += "</aliquote><detrazioni>";
            for (int d = 1; d <= 3; ++d)
                b += "<detrazione codice=\"" + QByteArray::number(d) + "\" valore=\"200\" descrizione=\"Detrazione abitazione "
                     "principale\" aliquotacodice=\"2\" aliquotasub=\"001\" ultimamodifica=\"01/02/2025\"/>";
            b += "</detrazioni><documenti>";
            for (int p = 1; p <= 5; ++p)
                b += "<documento tipo=\"D\" numero=\"" + QByteArray::number(p) +
                     "\" data=\"01/01/2025\" datapubblicazione=\"11/01/2025\" id=\"" + c.toLatin1() + '-' + QByteArray::number(p) +
                     "\" stato=\"1\"/>";
            b += "</documenti></comune>\n";
            if (i % (Comuni / Richiesti) == 0) {
                Codici << c;
                QXmlStreamReader x(b);
                while (!x.atEnd())
                    if (x.readNext() == QXmlStreamReader::StartElement)
                        for (const auto& a : x.attributes())
                            TestoRichiesto += a.value().size() * qint64(sizeof(QChar));
                r.write(b);
            }
            f.write(b);
        }
        f.write("</estratto>\n");
        r.write("</estratto>\n");
    }
};

TEstrattoGrande& Estratto() {
    static TEstrattoGrande e;
    return e;
}

// The rates table's columns as its definition gives them, for an in-memory table without a session.
QList<TDefCampo> ColonneAliquote() {
    QList<TDefCampo> c;
    const char* testi[] = {"key1", "tiporec", "comune", "provincia", "c_stato", "c_tipo", "c_delibera", "c_perrata", "c_part",
                           "c_zona", "c_detrmax", "c_checkmin", "c_bloccato", "a_codaliq", "a_subaliq", "a_descraliq",
                           "a_abit_princ", "a_cond_dir", "a_assimilato", "a_assim_param", "a_assim_opera", "a_ridaliq",
                           "d_coddetraz", "d_descrdetr", "d_codaliq", "d_subaliq", "p_tipo", "p_ndocum", "p_ident", "p_stato"};
    for (const char* t : testi)
        c << TDefCampo{QString::fromLatin1(t), tdStringa, 250, 0};
    c << TDefCampo{QStringLiteral("key2"), tdIntero, 0, 0};
    for (const char* d : {"dataagg", "dataelimin", "p_datadoc", "p_datapub"})
        c << TDefCampo{QString::fromLatin1(d), tdData, 0, 0};
    for (const char* n : {"c_minimo", "c_superf", "c_altitud", "c_nabitanti", "a_aliquota", "a_assim_importo", "d_detrazione"})
        c << TDefCampo{QString::fromLatin1(n), tdBCD, 5, 19};
    return c;
}

void CaricamentoEstratto(benchmark::State& State) {
    TEstrattoGrande& e = Estratto();
    TVirtualTable cf;
    cf.CreaColonne({{QStringLiteral("key1"), tdStringa, 4, 0}, {QStringLiteral("comune"), tdStringa, 50, 0},
                    {QStringLiteral("prov"), tdStringa, 2, 0}});
    qint64 picco = 0;
    int righe = 0;
    for (auto _ : State) {
        TVirtualTable t;
        t.CreaColonne(ColonneAliquote());
        const qint64 prima = qint64(mallinfo2().uordblks);
        picco = 0;
        righe = 0;
        // The update's load: each municipality handed on while the table holds it.
        const auto perComune = [&](const QString&) {
            picco = std::max(picco, qint64(mallinfo2().uordblks) - prima);
            righe += t.RecordCount();
        };
        if (!CaricaFileXML(e.File, &t, &cf, e.Codici, nullptr, perComune)) {
            State.SkipWithError("caricamento non riuscito");
            return;
        }
    }
    State.counters["righe"] = righe;
    State.counters["byte_picco"] = double(picco);
    State.counters["byte_testo_richiesto"] = double(e.TestoRichiesto);
}

void LetturaXmlRiferimento(benchmark::State& State) {
    TEstrattoGrande& e = Estratto();
    for (auto _ : State) {
        QFile f(e.File);
        f.open(QIODevice::ReadOnly);
        QXmlStreamReader x(&f);
        qint64 n = 0;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement)
                for (const auto& a : x.attributes())
                    n += a.value().size();
        benchmark::DoNotOptimize(n);
    }
}

// ---- The update on a database ----

constexpr int RigheImmobili = 100000;
constexpr int ImmobiliPerDichiarazione = 10;
const QString Dichiarazione = QStringLiteral("RSSMRA45C12F205C");
// The rate the extract has for code 3 is 1,06: each run finds this one instead in every
// municipality.
const QString AliquotaCambiata = QStringLiteral("0.99");

struct TAmbiente : TAmbienteMotore {
    QString Aliquote;
};

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("aliquoteimu"), Popola, [](TAmbiente&) {
    FreeResInfoList();
    DoneLocks();
});

// Where the update writes its extract and reports.
void ImpostaCartelle() {
    PrgConf.Dirs.Temp = Cartella().filePath(QStringLiteral("temp/"));
    PrgConf.Dirs.DocumentiImmobili = Cartella().filePath(QStringLiteral("documenti/"));
    QDir().mkpath(PrgConf.Dirs.Temp);
    QDir().mkpath(PrgConf.Dirs.DocumentiImmobili);
}

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    if (!AvviaModelloImmobili(Ambienti, Motore, a, Dichiarazione) || !UniDB->CreaTabella(0, {}, {}, false, true))
        return QStringLiteral("database di prova non disponibile");
    ImpostaCartelle();
    a.Aliquote = QString::fromLatin1(NomeTabellaAliquoteImu);
    const QString terreni = GetNomeTabellaDaIdRes(IdResTerreni);
    const QString fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    QSqlQuery q(db);
    // Half land, half buildings, spread over every municipality of the extract and every code.
    const auto immobile = [](int r) {
        return QVariantList{QStringLiteral("CF%1").arg(r / ImmobiliPerDichiarazione, 14, 10, QLatin1Char('0')),
                            r % ImmobiliPerDichiarazione + 1, Codice(r % Comuni), QString::number(r % 10 + 1)};
    };
    const bool ok =
        q.exec(QStringLiteral("create table tbgen_cfdati15 (key1 varchar(4), comune varchar(50), prov varchar(2))")) &&
        Riempi(db, QStringLiteral("insert into tbgen_cfdati15 (key1, comune, prov) values (?, ?, 'RM')"), Comuni,
               [](int i) { return QVariantList{Codice(i), QStringLiteral("COMUNE %1").arg(i)}; }) &&
        Riempi(db,
               QStringLiteral("insert into ") + terreni +
                   QStringLiteral(" (key1, key2, codicecomu, codaliq, subaliq, soggici) values (?, ?, ?, ?, '001', 'X')"),
               RigheImmobili / 2, immobile) &&
        Riempi(db,
               QStringLiteral("insert into ") + fabbricati +
                   QStringLiteral(" (key1, key2, codicecomu, codaliq, subaliq, soggici) values (?, ?, ?, ?, '001', 'X')"),
               RigheImmobili / 2, [&](int r) { return immobile(r + RigheImmobili / 2); });
    if (!ok)
        return QStringLiteral("righe di prova non scritte");
    // The first update adds the municipalities: from then on the table equals the extract.
    const TEstrattoGrande& e = Estratto();
    TEstrattoAliquoteImu primo(e.Codici.join(u','), a.Aliquote);
    return primo.ElaboraFileEstratto(e.File) ? QString() : QStringLiteral("primo aggiornamento non riuscito");
}

bool CambiaAliquote(const TAmbiente& a) {
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    return q.exec(QStringLiteral("update ") + a.Aliquote + QStringLiteral(" set a_aliquota = ") + AliquotaCambiata +
                  QStringLiteral(" where tiporec = 'A' and a_codaliq = '3'"));
}

bool Aggiorna(const TAmbiente& a, const QString& File, int* Variati = nullptr) {
    const TEstrattoGrande& e = Estratto();
    TEstrattoAliquoteImu aggiornamento(e.Codici.join(u','), a.Aliquote);
    if (!aggiornamento.ElaboraFileEstratto(File))
        return false;
    if (Variati)
        *Variati = int(std::count_if(aggiornamento.Report().cbegin(), aggiornamento.Report().cend(), [](const QString& r) {
            return r.startsWith(QLatin1String("Aliquota variata: "));
        }));
    return true;
}

void ProgrammaAggiornamento(benchmark::State& State, const TAmbiente& a, const QString& File) {
    int variati = 0;
    bool ok = CambiaAliquote(a);
    const qint64 istruzioni = IstruzioniInviate([&] { ok = Aggiorna(a, File, &variati) && ok; });
    if (!ok || variati != Richiesti) {
        State.SkipWithError("aggiornamento non riuscito");
        return;
    }
    MisuraGiri(State, [&] { return CambiaAliquote(a); }, [&] { return Aggiorna(a, File); }, "aggiornamento non riuscito");
    State.counters["istruzioni_per_comune"] = double(istruzioni) / Richiesti;
    State.counters["comuni_variati"] = variati;
}

// The same replacement with plain prepared queries: for each municipality, in its own
// transaction, its ten rates deleted and inserted again with the columns the extract fills.
void RiferimentoAggiornamento(benchmark::State& State, const TAmbiente& a) {
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta);
    QSqlQuery cancella(Db), inserisci(Db);
    if (!cancella.prepare(QStringLiteral("delete from ") + a.Aliquote +
                          QStringLiteral(" where key1 = ? and tiporec = 'A' and a_codaliq in "
                                         "('1', '2', '3', '4', '5', '6', '7', '8', '9', '10')")) ||
        !inserisci.prepare(QStringLiteral("insert into ") + a.Aliquote +
                           QStringLiteral(" (key1, key2, tiporec, comune, provincia, dataagg, dataelimin, a_aliquota, "
                                          "a_descraliq, a_subaliq, a_codaliq, a_assimilato, a_ridaliq, a_assim_param, "
                                          "a_assim_opera, a_assim_importo, a_abit_princ, a_cond_dir) values (?, ?, 'A', ?, "
                                          "'RM', ?, null, 1.06, 'Aliquota ordinaria degli altri fabbricati', '001', ?, '', "
                                          "null, null, null, null, '', '')"))) {
        State.SkipWithError("istruzioni non preparate");
        return;
    }
    const TEstrattoGrande& e = Estratto();
    const QDate data(2025, 2, 1);
    MisuraGiri(State, [&] { return CambiaAliquote(a); }, [&] {
        bool ok = true;
        for (int i = 0; i < e.Codici.size() && ok; ++i) {
            const QString& c = e.Codici[i];
            Db.transaction();
            cancella.addBindValue(c);
            ok = cancella.exec();
            for (int k = 1; k <= 10 && ok; ++k) {
                inserisci.addBindValue(c);
                inserisci.addBindValue(k);
                inserisci.addBindValue(QStringLiteral("COMUNE"));
                inserisci.addBindValue(data);
                inserisci.addBindValue(QString::number(k));
                ok = inserisci.exec();
            }
            ok = Db.commit() && ok;
        }
        return ok;
    }, "riferimento non riuscito");
}

// Arguments: the engine; 0 the program's update from the requested municipalities' extract, 1 the
// plain prepared queries, 2 the program's update from the complete extract.
void AggiornamentoComuni(benchmark::State& State) {
    const TAmbiente* a = Ambienti.Prepara(State);
    if (!a)
        return;
    ImpostaCartelle();
    if (State.range(1) == 1)
        RiferimentoAggiornamento(State, *a);
    else
        ProgrammaAggiornamento(State, *a, State.range(1) == 0 ? Estratto().FileRichiesti : Estratto().File);
    State.counters["s_per_comune"] =
        benchmark::Counter(Richiesti, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- The report ----

QStringList LineeReport() {
    QStringList r;
    for (int i = 0; i < RigheReport; ++i)
        r << QStringLiteral("Elemento: %1 - RSSMRA45C12F205C - ROSSI - MARIO").arg(i, -5);
    return r;
}

void ReportCreaFileDiReport(benchmark::State& State) {
    const QStringList righe = LineeReport();
    QTemporaryDir d;
    QElapsedTimer tempo;
    qint64 ns = 0;
    for (auto _ : State) {
        tempo.start();
        CreaFileDiReport(righe, d.filePath(QStringLiteral("r.pdf")));
        ns += tempo.nsecsElapsed();
    }
    State.counters["ms_per_1000_righe"] = double(ns) / 1e6 / double(State.iterations()) / (RigheReport / 1000.0);
}

void ReportCreaPdfTesto(benchmark::State& State) {
    const QStringList righe = LineeReport();
    QTemporaryDir d;
    QElapsedTimer tempo;
    qint64 ns = 0;
    for (auto _ : State) {
        tempo.start();
        CreaPdfTesto(righe, d.filePath(QStringLiteral("r.pdf")), QDateTime::currentDateTime());
        ns += tempo.nsecsElapsed();
    }
    State.counters["ms_per_1000_righe"] = double(ns) / 1e6 / double(State.iterations()) / (RigheReport / 1000.0);
}

} // namespace

BENCHMARK(LetturaXmlRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(CaricamentoEstratto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(AggiornamentoComuni)
    ->ArgNames({"motore", "percorso"})
    ->ArgsProduct({{mdSQLite, mdPostgreSQL}, {0, 1, 2}})
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReportCreaPdfTesto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(ReportCreaFileDiReport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
