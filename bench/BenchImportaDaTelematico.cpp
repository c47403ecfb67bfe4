// Reading a porting workbook: 20,000 rows of 50 columns (texts and numbers in turn) opened with
// the workbook wrapper and read cell by cell as the porting reads it, against a bare
// QXmlStreamReader pass over the same sheet's XML (the unpacking of the part included in both).
// The wrapper's memory is given per cell: the heap in use with the workbook open, less before.
// ZOV_BENCH_XLS_RIGHE sets the rows.

#include "framework/LibFileXLS.h"
#include "platform/Zip.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <xlsxwriter.h>

namespace {

constexpr int NumeroColonne = 50;

int NumeroRighe() {
    static const int n = qEnvironmentVariableIntValue("ZOV_BENCH_XLS_RIGHE") > 0
                             ? qEnvironmentVariableIntValue("ZOV_BENCH_XLS_RIGHE")
                             : 20000;
    return n;
}

// The workbook, written once per run with the writer's constant-memory mode.
const QString& Libro() {
    static QTemporaryDir Cartella;
    static const QString File = [] {
        const QString f = Cartella.filePath(QStringLiteral("porting.xlsx"));
        lxw_workbook_options o{};
        o.constant_memory = LXW_TRUE;
        lxw_workbook* w = workbook_new_opt(QFile::encodeName(f).constData(), &o);
        lxw_worksheet* s = workbook_add_worksheet(w, "Dati");
        for (int c = 0; c < NumeroColonne; ++c)
            worksheet_write_string(s, 0, lxw_col_t(c), QStringLiteral("c%1").arg(c).toUtf8().constData(), nullptr);
        for (int r = 1; r <= NumeroRighe(); ++r)
            for (int c = 0; c < NumeroColonne; ++c) {
                if (c % 2)
                    worksheet_write_number(s, lxw_row_t(r), lxw_col_t(c), r * 0.25 + c, nullptr);
                else
                    worksheet_write_string(s, lxw_row_t(r), lxw_col_t(c),
                                           QStringLiteral("t%1-%2").arg(r % 97).arg(c).toUtf8().constData(), nullptr);
            }
        workbook_close(w);
        return f;
    }();
    return File;
}

qint64 CelleTotali() {
    return qint64(NumeroRighe() + 1) * NumeroColonne;
}

void LetturaWorkbook(benchmark::State& Stato) {
    const QString& File = Libro();
    double Byte = 0;
    for (auto _ : Stato) {
        const size_t Prima = mallinfo2().uordblks;
        TFileXLS x(File);
        Byte = double(mallinfo2().uordblks - Prima) / double(CelleTotali());
        const int Righe = x.GetRowCount(), Colonne = x.GetColCount();
        qint64 Lunghezza = 0;
        for (int r = 1; r <= Righe; ++r)
            for (int c = 1; c <= Colonne; ++c)
                Lunghezza += x.ReadText(r, c).size();
        benchmark::DoNotOptimize(Lunghezza);
    }
    Stato.counters["byte_per_cella"] = Byte;
    Stato.SetItemsProcessed(Stato.iterations() * CelleTotali());
}

// The reference: the sheet's part unpacked and walked once by the stream reader, every value's
// text touched.
void LetturaXmlNuda(benchmark::State& Stato) {
    const QString& File = Libro();
    for (auto _ : Stato) {
        TLetturaZip Zip;
        QString Errore;
        QByteArray Dati;
        if (!Zip.Apri(File, Errore) || !Zip.Leggi(QStringLiteral("xl/worksheets/sheet1.xml"), 1LL << 30, Dati, Errore)) {
            Stato.SkipWithError("foglio non letto");
            return;
        }
        QXmlStreamReader x(Dati);
        qint64 Lunghezza = 0;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::Characters)
                Lunghezza += x.text().size();
        benchmark::DoNotOptimize(Lunghezza);
    }
    Stato.SetItemsProcessed(Stato.iterations() * CelleTotali());
}

BENCHMARK(LetturaXmlNuda)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(LetturaWorkbook)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
