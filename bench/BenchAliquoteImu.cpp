// The IMU rates update's own work, next to the least the same work can cost:
// - loading a complete extract of 8,000 municipalities (10 rates, 3 deductions, 5 documents each)
//   for 500 of them into the in-memory rates table, against one QXmlStreamReader pass over the
//   same file that reads every attribute; counters: the rows loaded and the bytes the loaded
//   table holds (heap in use after the load less before it) beside the requested rows' text;
// - the change report of 50,000 lines written with CreaFileDiReport, against the program's plain
//   text PDF (CreaPdfTesto); counter: ms per 1,000 lines.
// Neither touches a database.

#include "bench/BenchComune.h"
#include "database/sessione/LibDB.h"
#include "framework/LibStampaPdf.h"
#include "imu/LibAliquoteImu.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <malloc.h>

namespace {

constexpr int Comuni = 8000;
constexpr int Richiesti = 500;
constexpr int RigheReport = 50000;

QString Codice(int i) { return QStringLiteral("%1%2").arg(QChar(u'A' + i / 1000)).arg(i % 1000, 3, 10, QChar(u'0')); }

struct TEstrattoGrande {
    QTemporaryDir Cartella;
    QString File;
    QStringList Codici;
    qint64 TestoRichiesto = 0; // bytes of the attribute values of the requested municipalities

    TEstrattoGrande() {
        File = Cartella.filePath(QStringLiteral("estratto.xml"));
        QFile f(File);
        f.open(QIODevice::WriteOnly);
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<estratto>\n");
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
            }
            f.write(b);
        }
        f.write("</estratto>\n");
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
    qint64 tenuti = 0;
    int righe = 0;
    for (auto _ : State) {
        TVirtualTable t;
        t.CreaColonne(ColonneAliquote());
        const size_t prima = mallinfo2().uordblks;
        if (!CaricaFileXML(e.File, &t, &cf, e.Codici, nullptr)) {
            State.SkipWithError("caricamento non riuscito");
            return;
        }
        tenuti = qint64(mallinfo2().uordblks) - qint64(prima);
        righe = t.RecordCount();
    }
    State.counters["righe"] = righe;
    State.counters["byte_tabella"] = double(tenuti);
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
BENCHMARK(ReportCreaPdfTesto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(ReportCreaFileDiReport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {});
}
