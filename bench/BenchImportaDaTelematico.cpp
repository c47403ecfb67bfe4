// The porting's backups and restores of this year's tables on the shipped model, per engine: 1,000
// taxpayers in 20 of its return tables (the others empty), saved aside, emptied and put back as
// the porting does it, against plain "create table ... as select", "delete", "insert ... select" and
// "drop" of the same tables on a plain connection, in one transaction each. PostgreSQL runs when
// ZOV_PG_HOST names a server.
//
// Reading a porting workbook: 20,000 rows of 50 columns (texts and numbers in turn) opened with
// the workbook wrapper and read cell by cell as the porting reads it, against a bare
// QXmlStreamReader pass over the same sheet's XML (the unpacking of the part included in both).
// The wrapper's memory is given per cell: the heap in use with the workbook open, less before.
// The same sheet as a legacy .xls (written by Debian's python3-xlwt; skipped without it) read
// through the wrapper against FreeXL's own walk over its cells. ZOV_BENCH_XLS_RIGHE sets the rows.

#include "bench/BenchModello.h"
#include "bench/BenchFreeXL.h"
#include "database/definizioni/LibStruttura.h"
#include "framework/LibFileXLS.h"
#include "imports/LibImpDaTelematico.h"
#include "platform/Zip.h"

#include <QSqlQuery>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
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

// The same rows as a legacy workbook; empty when python3-xlwt is missing.
const QString& LibroXls() {
    static QTemporaryDir Cartella;
    static const QString File = [] {
        const QString f = Cartella.filePath(QStringLiteral("porting.xls"));
        const QString Script = QStringLiteral(
            "import xlwt,sys\n"
            "righe,colonne=int(sys.argv[2]),int(sys.argv[3])\n"
            "w=xlwt.Workbook(encoding='utf-8');s=w.add_sheet('Dati')\n"
            "for c in range(colonne): s.write(0,c,'c%d'%c)\n"
            "for r in range(1,righe+1):\n"
            "  for c in range(colonne):\n"
            "    s.write(r,c,(r*0.25+c) if c%2 else 't%d-%d'%(r%97,c))\n"
            "w.save(sys.argv[1])\n");
        return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"), Script, f, QString::number(NumeroRighe()),
                                  QString::number(NumeroColonne)}) == 0
                   ? f
                   : QString();
    }();
    return File;
}

qint64 CelleTotali() {
    return qint64(NumeroRighe() + 1) * NumeroColonne;
}

// The workbook opened and read as the porting reads it: its extent, then every cell's text.
void LetturaComePorting(benchmark::State& Stato, const QString& File) {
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

void LetturaWorkbook(benchmark::State& Stato) {
    LetturaComePorting(Stato, Libro());
}

void LetturaXls(benchmark::State& Stato) {
    if (LibroXls().isEmpty())
        return Stato.SkipWithError("python3-xlwt non installato");
    LetturaComePorting(Stato, LibroXls());
}

// The reference: FreeXL opens the file and hands out every cell's value.
void LetturaXlsSoloFreeXL(benchmark::State& Stato) {
    if (LibroXls().isEmpty())
        return Stato.SkipWithError("python3-xlwt non installato");
    const QByteArray Nome = QFile::encodeName(LibroXls());
    for (auto _ : Stato) {
        const long long n = LeggiCelleConFreeXL(Nome);
        if (n < 0)
            return Stato.SkipWithError("FreeXL non apre il file");
        benchmark::DoNotOptimize(n);
    }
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
BENCHMARK(LetturaXlsSoloFreeXL)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(LetturaXls)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr int Contribuenti = 1000;
constexpr int TabellePiene = 20;

QString PopolaModello(TMotoreDB Motore, TAmbienteMotore& a);
TAmbientiModello<> Modello(QStringLiteral("porting"), PopolaModello);

// The tables the porting walks; the first TabellePiene of them hold a row per taxpayer.
QString PopolaModello(TMotoreDB Motore, TAmbienteMotore& a) {
    ImpostaUtente();
    if (!AvviaModello(Motore, Modello.NomeDatabase(Motore)) || !CreaResInfoList(QStringLiteral("ZOV-2025.INF")) ||
        !CreaTabelle(TImportaDaTelematico::IdResTabelleCorrenti()))
        return QStringLiteral("modello non installato");
    if (QString Errore = Modello.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    for (int IdRes : TImportaDaTelematico::IdResTabelleCorrenti().mid(0, TabellePiene)) {
        const QString t = GetNomeTabellaDaIdRes(IdRes);
        const bool Elementi = EsisteCampo(t, {QStringLiteral("key2")});
        if (!Riempi(Db, QStringLiteral("insert into ") + t + (Elementi ? QStringLiteral(" (key1, key2) values (?, 1)")
                                                                         : QStringLiteral(" (key1) values (?)")),
                    Contribuenti, [](int r) { return QVariantList{QStringLiteral("CF%1").arg(r, 14, 10, QLatin1Char('0'))}; }))
            return QStringLiteral("righe non scritte");
    }
    return {};
}

void BackupERestore(benchmark::State& Stato) {
    TAmbienteMotore* a = Modello.Prepara(Stato);
    if (!a)
        return;
    const bool Programma = Stato.range(1) == 0;
    QStringList Tabelle;
    for (int IdRes : TImportaDaTelematico::IdResTabelleCorrenti())
        Tabelle << GetNomeTabellaDaIdRes(IdRes);
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    for (auto _ : Stato) {
        if (Programma) {
            TImportaDaTelematico Porting(Cartella().filePath(QStringLiteral("*.xls")));
            const bool Ok = InizioTransazione() && Porting.BackupTabelleAnnoCorrente() &&
                            Porting.RestoreTabelleAnnoCorrente() && ConsolidaTransazione();
            FineTransazione();
            if (!Ok)
                Stato.SkipWithError("backup o restore non riuscito");
            continue;
        }
        Db.transaction();
        QSqlQuery q(Db);
        for (const QString& t : Tabelle)
            if (!q.exec(QStringLiteral("create table _r_") + t + QStringLiteral(" as select * from ") + t) ||
                !q.exec(QStringLiteral("delete from ") + t))
                Stato.SkipWithError("copia non riuscita");
        for (const QString& t : Tabelle)
            if (!q.exec(QStringLiteral("insert into ") + t + QStringLiteral(" select * from _r_") + t) ||
                !q.exec(QStringLiteral("drop table _r_") + t))
                Stato.SkipWithError("ripristino non riuscito");
        Db.commit();
    }
    Stato.SetItemsProcessed(Stato.iterations() * Contribuenti * TabellePiene);
    UniDB = nullptr;
}

BENCHMARK(BackupERestore)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Modello.Chiudi(); });
}
