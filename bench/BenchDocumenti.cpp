// The documents' own costs, each beside the bare library doing the same work:
// - a 100,000-cell .xlsx (10,000 rows of 10 columns, half of them shared strings) opened and read
//   cell by cell through the workbook wrapper, against one libzip + QXmlStreamReader pass that
//   collects the values (the heap the open workbook holds is reported as MB_in_memoria);
// - a 60,000-cell .xls read through the wrapper against FreeXL alone;
// - the merged file of 200 one-page PDFs in 3 copies made by the list window against UnisciPDF of
//   the same 600 entries;
// - a command's round trip to the ZuzodaZE stand-in over the local socket.

#include "bench/BenchComune.h"
#include "bench/BenchFreeXL.h"
#include "documents/LibSyncroSivraUICanale.h"
#include "documents/PrnPDFForm.h"
#include "framework/LibFileXLS.h"
#include "framework/LibGlobals.h"
#include "framework/LibStampaPdf.h"
#include "platform/Risponditore.h"
#include "platform/Zip.h"
#include "tests/support/PercorsiBuild.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <xlsxwriter.h>

namespace {

constexpr int Righe = 10000;
constexpr int Colonne = 10;
// Kept under the 65,536 rows that an .xls sheet can hold.
constexpr int RigheXls = 6000;
constexpr int FilePdf = 200;
constexpr int Copie = 3;

// The heap's bytes in use: what an open workbook holds is the difference.
qint64 MemoriaInUso() {
    // mallinfo2 is specific to glibc. The result is converted to a signed type so that subtracting
    // two readings can give a negative number instead of wrapping round.
    return qint64(mallinfo2().uordblks);
}

// The static is initialised by the lambda on the first call, so the file is written once per
// process and later calls only return its path. Callers ask for it before their timed loop.
const QString& FileXlsx() {
    static const QString f = [] {
        const QString n = Cartella().filePath(QStringLiteral("grande.xlsx"));
        lxw_workbook* w = workbook_new(QFile::encodeName(n).constData());
        lxw_worksheet* s = workbook_add_worksheet(w, "Dati");
        // Even columns hold text and odd ones numbers. The row is taken modulo 997 so that texts
        // repeat: rows 3 and 1000 both give "Testo 3-2" in column 2. That leaves 997 x 5 = 4,985
        // distinct strings for 50,000 text cells. Row 2, column 1 holds the number 22.
        for (int r = 0; r < Righe; ++r)
            for (int c = 0; c < Colonne; ++c)
                if (c % 2 == 0)
                    worksheet_write_string(s, lxw_row_t(r), lxw_col_t(c),
                                           QStringLiteral("Testo %1-%2").arg(r % 997).arg(c).toUtf8().constData(), nullptr);
                else
                    worksheet_write_number(s, lxw_row_t(r), lxw_col_t(c), r * 10.5 + c, nullptr);
        // The file is written only here, and the call also frees the workbook, so neither w nor s
        // may be used afterwards.
        workbook_close(w);
        return n;
    }();
    return f;
}

// The legacy workbook is written by Debian's python3-xlwt; empty when it is missing.
const QString& FileXls() {
    static const QString f = [] {
        const QString n = Cartella().filePath(QStringLiteral("grande.xls"));
        const QString Script = QStringLiteral(
            "import xlwt,sys\n"
            "righe,colonne=int(sys.argv[2]),int(sys.argv[3])\n"
            "w=xlwt.Workbook(encoding='utf-8');s=w.add_sheet('Dati')\n"
            "for r in range(righe):\n"
            "  for c in range(colonne):\n"
            "    s.write(r,c,('Testo %d-%d'%(r%997,c)) if c%2==0 else r*10.5+c)\n"
            "w.save(sys.argv[1])\n");
        // With -c, Python puts "-c" in sys.argv[0], so the path, rows and columns arrive as
        // argv[1], argv[2] and argv[3]. Their order here must match the script.
        const QStringList Argomenti = {QStringLiteral("-c"), Script, n, QString::number(RigheXls),
                                       QString::number(Colonne)};
        // QProcess::execute gives a negative number when the program cannot start or crashes, so
        // all failures end in the empty path. The static keeps that result too: the script is not
        // tried again.
        return QProcess::execute(QStringLiteral("/usr/bin/python3"), Argomenti) == 0 ? n : QString();
    }();
    return f;
}

void LetturaXlsx(benchmark::State& Stato) {
    const QString& f = FileXlsx();
    qint64 Memoria = 0;
    for (auto _ : Stato) {
        // The reading is taken around the constructor alone, so memory allocated later by ReadText
        // is not counted. The largest difference over the iterations is kept, and starting from 0
        // discards negative ones. x is destroyed at the end of each iteration, before the next
        // reading.
        const qint64 Prima = MemoriaInUso();
        TFileXLS x(f);
        Memoria = std::max(Memoria, MemoriaInUso() - Prima);
        qsizetype n = 0;
        // The wrapper counts rows and columns from 1, while the writer in FileXlsx counts from 0.
        // Summing the lengths makes use of each text read.
        for (int r = 1; r <= Righe; ++r)
            for (int c = 1; c <= Colonne; ++c)
                n += x.ReadText(r, c).size();
        benchmark::DoNotOptimize(n);
    }
    Stato.SetItemsProcessed(Stato.iterations() * Righe * Colonne);
    // kIsRate divides the cells by the elapsed seconds and kInvert turns that into seconds per
    // cell. For example, 100,000 cells in 0.2 s are 500,000 per second, hence 0.000002 s, printed
    // as 2u.
    Stato.counters["us_per_cella"] = benchmark::Counter(double(Stato.iterations()) * Righe * Colonne,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                        benchmark::Counter::kIs1000);
    Stato.counters["MB_in_memoria"] = double(Memoria) / (1024 * 1024);
}

// What any reader must do at least: unpack the parts once and collect every value.
void LetturaXlsxSoloLibreria(benchmark::State& Stato) {
    const QString& f = FileXlsx();
    for (auto _ : Stato) {
        TLetturaZip z;
        QString Errore;
        QByteArray Dati;
        if (!z.Apri(f, Errore) || !z.Leggi(QStringLiteral("xl/sharedStrings.xml"), 1 << 30, Dati, Errore))
            return Stato.SkipWithError("archivio illeggibile");
        QStringList Testi;
        QXmlStreamReader s(Dati);
        // Each string is appended in file order, so its position in Testi is the index the sheet's
        // cells refer to. This relies on one "t" element per entry, as plain strings have, and on
        // reading this part before the sheet.
        while (!s.atEnd())
            if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("t"))
                Testi << s.readElementText();
        if (!z.Leggi(QStringLiteral("xl/worksheets/sheet1.xml"), 1 << 30, Dati, Errore))
            return Stato.SkipWithError("foglio illeggibile");
        QList<QString> Valori;
        QXmlStreamReader x(Dati);
        // Lives outside the loop because a cell and its value arrive as separate elements: "c"
        // sets it and the "v" inside reads it. A cell with t="s" and value 0 yields Testi[0]; the
        // next numeric cell sets it back to false and keeps its own text.
        bool Condiviso = false;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("c"))
                Condiviso = x.attributes().value(QLatin1String("t")) == QLatin1String("s");
            else if (x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                // QList::value returns an empty string for an index out of range, where operator[]
                // would not be allowed.
                Valori << (Condiviso ? Testi.value(v.toInt()) : v);
            }
        }
        benchmark::DoNotOptimize(Valori.size());
    }
    Stato.SetItemsProcessed(Stato.iterations() * Righe * Colonne);
    Stato.counters["us_per_cella"] = benchmark::Counter(double(Stato.iterations()) * Righe * Colonne,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                        benchmark::Counter::kIs1000);
}

void LetturaXls(benchmark::State& Stato) {
    const QString& f = FileXls();
    if (f.isEmpty())
        return Stato.SkipWithError("python3-xlwt non installato");
    // The workbook is opened again in every iteration, so parsing the file is part of the measured
    // time, as in the FreeXL counterpart.
    for (auto _ : Stato) {
        TFileXLS x(f);
        qsizetype n = 0;
        for (int r = 1; r <= RigheXls; ++r)
            for (int c = 1; c <= Colonne; ++c)
                n += x.ReadText(r, c).size();
        benchmark::DoNotOptimize(n);
    }
    Stato.SetItemsProcessed(Stato.iterations() * RigheXls * Colonne);
}

void LetturaXlsSoloFreeXL(benchmark::State& Stato) {
    const QString& f = FileXls();
    if (f.isEmpty())
        return Stato.SkipWithError("python3-xlwt non installato");
    const QByteArray Nome = QFile::encodeName(f);
    for (auto _ : Stato) {
        const long long n = LeggiCelleConFreeXL(Nome);
        // A negative count signals failure; zero or more is the result of a completed read.
        if (n < 0)
            return Stato.SkipWithError("FreeXL non apre il file");
        benchmark::DoNotOptimize(n);
    }
    Stato.SetItemsProcessed(Stato.iterations() * RigheXls * Colonne);
}

// 200 one-page PDFs and the list file naming them.
const QString& ListaPdf() {
    static const QString f = [] {
        // Set on the first call, as a side effect of building the list, so ListaPdf must run
        // before CreaPDFUnico is called on the list window.
        PrgConf.Dirs.Temp = Cartella().path() + u'/';
        QByteArray Lista;
        for (int i = 0; i < FilePdf; ++i) {
            const QString Pdf = Cartella().filePath(QStringLiteral("doc%1.pdf").arg(i));
            CreaPdfTesto({QStringLiteral("Documento %1").arg(i)}, Pdf, QDateTime::currentDateTime());
            // One line per document: four fields separated by bars, with the PDF's path last,
            // ended by CR LF. The first arg fills %1 with the number, the second fills %2 with the
            // path.
            Lista += QStringLiteral("CF%1|ROSSI|MARIO|%2\r\n").arg(i).arg(Pdf).toUtf8();
        }
        const QString n = Cartella().filePath(QStringLiteral("lista.txt"));
        QFile l(n);
        l.open(QIODevice::WriteOnly);
        l.write(Lista);
        // Leaving the lambda destroys l, which flushes and closes the file before any caller can
        // open the returned path.
        return n;
    }();
    return f;
}

void CreaPDFUnico(benchmark::State& Stato) {
    TElencoPdf e({[] { return QStringLiteral("Ufficio"); }, [] { return false; }});
    e.CaricaListaFilePDF(ListaPdf());
    e.Copie = Copie;
    // An empty string from the list window means that no merged file was made.
    for (auto _ : Stato)
        if (e.CreaPDFUnico().isEmpty())
            return Stato.SkipWithError("file unico non creato");
    Stato.SetItemsProcessed(Stato.iterations() * FilePdf * Copie);
}

void CreaPDFUnicoSoloUnisciPDF(benchmark::State& Stato) {
    TElencoPdf e({[] { return QStringLiteral("Ufficio"); }, [] { return false; }});
    e.CaricaListaFilePDF(ListaPdf());
    QStringList Files;
    // The paths come from the same loaded list as in CreaPDFUnico, so both merge the same
    // documents. Copies of a file are consecutive: doc0 three times, then doc1 three times, up to
    // 600 entries.
    for (const TRigaPdf& r : e.Righe())
        for (int k = 0; k < Copie; ++k)
            Files << r.File;
    const QString Uscita = Cartella().filePath(QStringLiteral("unito.pdf"));
    for (auto _ : Stato)
        if (!UnisciPDF(Files, Uscita, false))
            return Stato.SkipWithError("unione non riuscita");
    Stato.SetItemsProcessed(Stato.iterations() * FilePdf * Copie);
}

// A command sent, acknowledged, answered and its outcome read.
void AndataERitornoCanale(benchmark::State& Stato) {
    // A socket per run: the stand-in of the previous run ends with its channel, not at once.
    static int Corsa = 0;
    // The counter is static because the library may call this function several times while it
    // looks for a suitable number of iterations. The increment comes first, so the first socket is
    // zz1.sock.
    const QString Socket = Cartella().filePath(QStringLiteral("zz%1.sock").arg(++Corsa));
    TCanaleLocale c(Socket, EseguibileFakeZuzodaZE(),
                    {QStringLiteral("--socket"), Socket, QStringLiteral("--log"), Cartella().filePath(QStringLiteral("log")),
                     QStringLiteral("--ritardo"), QStringLiteral("0"), QStringLiteral("--valore"), QStringLiteral("/x")});
    if (!c.Avvia(false))
        return Stato.SkipWithError("ZuzodaZE di prova non avviato");
    for (auto _ : Stato) {
        TSyncroHeader h{1, 1, 0, 1, 0};
        QEventLoop Ciclo;
        // Connected before the command is sent, so that the reply finds a listener. The loop lasts
        // one iteration while the channel lasts the whole run, hence the disconnection after the
        // wait.
        const auto Risposta = QObject::connect(&c, &CanaleZuzodaZE::Risposta, &Ciclo, &QEventLoop::quit);
        // Limits the wait to five seconds if no reply comes. Ciclo is the receiver, so a timer
        // still pending when the iteration ends does not fire on a destroyed loop.
        QTimer::singleShot(5000, &Ciclo, &QEventLoop::quit);
        if (!c.InviaComando(h, {11000, 1, 0, {}}))
            return Stato.SkipWithError("comando non consegnato");
        Ciclo.exec();
        QObject::disconnect(Risposta);
        TSyncroOut o;
        // Ciclo.exec returns in the same way after a reply or a timeout, so success is judged by
        // whether an outcome can be read.
        if (!c.LeggiEsito(o))
            return Stato.SkipWithError("nessun esito");
    }
}

} // namespace

BENCHMARK(LetturaXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaXlsxSoloLibreria)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaXls)->Unit(benchmark::kMillisecond);
BENCHMARK(LetturaXlsSoloFreeXL)->Unit(benchmark::kMillisecond);
BENCHMARK(CreaPDFUnico)->Unit(benchmark::kMillisecond);
BENCHMARK(CreaPDFUnicoSoloUnisciPDF)->Unit(benchmark::kMillisecond);
BENCHMARK(AndataERitornoCanale)->Unit(benchmark::kMillisecond);

// The closing callback is empty because the workbooks, lists and channel are local to their
// benchmarks and end with them.
int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {});
}
