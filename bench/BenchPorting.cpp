// The porting files against the plainest way to write the same bytes, on each engine:
// - the text export of the registry table (ZOV_BENCH_PORTING_RIGHE rows, 100,000 by default, of
//   the 94 layout columns) against a plain QSqlQuery read and a raw QFile write of the same lines;
// - its workbook against libxlsxwriter's own constant-memory write of the same cells from the same
//   read, with the process's peak memory after each;
// - the conversion of a workbook back to text against reading the same workbook alone, every
//   cell's text row by row (ZOV_BENCH_PORTING_RIGHE_LIBRO records of 93 cells, 100,000 by default,
//   in sheets of 50,000 as the export writes them), with the process's peak memory after each;
// and, without an engine, a walk of ZOV_BENCH_PORTING_RIGHE_FIREBIRD rows (50,000) of a Firebird
// archive through TFirebird against a plain QIBASE QSqlQuery walk (skipped without isql-fb or the
// driver). PostgreSQL runs when ZOV_PG_HOST names a server;
// - the management product's registry read into the in-memory #OMN_ANA (ElaboraAzienda over an
//   embedded archive of ZOV_BENCH_PORTING_SOGGETTI_GESTIONALE subjects, 50,000 by default, half in
//   each of its two tables) against a plain forward-only QIBASE QSqlQuery walk of the same tables
//   with the same appends to the same in-memory table; no engine is involved.
// - a fiscal run waiting on a return program that sleeps ZOV_BENCH_PORTING_ATTESA seconds (10)
//   with the event loop running, against a blocking QProcess wait on the same program: the share
//   of a core the process used meanwhile; and "Interrompi" pressed after a second of a program that
//   never ends, against a plain kill of the same program: the time until the run has returned.

#include "bench/BenchStampe.h"
#include "framework/LibFileXLS.h"
#include "database/lock/LibLockUtils.h"
#include "framework/LibUtilsFile.h"
#include "imports/LibFirebird.h"
#include "imports/LibPortingFiscali.h"
#include "imports/LibPortingGestionale.h"
#include "imports/LibTrascoDati.h"
#include "imports/LibTrascoForm.h"
#include "imports/LibUtilitaPorting.h"
#include "platform/Ambiente.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>

#include <sys/resource.h>

#include <xlsxwriter.h>

namespace {

// Measures the porting routines, each beside a bare version of the same work, and reports time,
// peak memory or processor share. The last argument of a benchmark selects the program's routine
// with 0 and the reference with 1. The data come from a registry table filled by Popola, from a
// workbook and Firebird archives made once by functions that remember their outcome, and from a
// shell script in the role of an external return program. Sizes are read from the environment,
// where an unset, unreadable, zero or negative value gives the default. Preparation is done before
// the timed loops.
int Impostazione(const char* Nome, int Default) {
    const int n = qEnvironmentVariableIntValue(Nome);
    return n > 0 ? n : Default;
}
// Read once and kept, so the number of rows Popola writes and the number the counter of Testo
// divides by agree for the whole run. The other sizes follow the same pattern.
int NumeroRighe() {
    static const int n = Impostazione("ZOV_BENCH_PORTING_RIGHE", 100000);
    return n;
}
int RigheLibro() {
    static const int n = Impostazione("ZOV_BENCH_PORTING_RIGHE_LIBRO", 100000);
    return n;
}
int RigheFirebird() {
    static const int n = Impostazione("ZOV_BENCH_PORTING_RIGHE_FIREBIRD", 50000);
    return n;
}

// The value of column c of record r: a text of about two thirds of the column's width.
QString Valore(int r, int c, int Larghezza) {
    // The number is padded to 14 digits after CF, which gives a 16-character key that differs for
    // each record and sorts in record order: 42 becomes CF00000000000042.
    if (c == 1)
        return QStringLiteral("CF%1").arg(r, 14, 10, QLatin1Char('0'));
    if (c == 19)
        return QStringLiteral("19800115");
    // Two thirds of the width is a ceiling, not a length: record 1234 in a column of 40 gives
    // v1234, in one of 6 it is cut to v123. The minimum of 1 keeps a column of width 1, where the
    // division gives 0, from being left empty.
    return QStringLiteral("v%1").arg(r).left(qMax(1, Larghezza * 2 / 3));
}

QString Popola(TMotoreDB Motore, TAmbienteMotore& a);
TAmbientiMotori<> Ambienti(QStringLiteral("porting"), Popola);

QString Popola(TMotoreDB Motore, TAmbienteMotore& a) {
    PrgConf.Dirs.Porting = Cartella().filePath(QStringLiteral("porting/"));
    QDir().mkpath(PrgConf.Dirs.Porting);
    QStringList Colonne, Segnaposto;
    // CampiOmnAna fixes the column order for the whole table. The insert below names no columns
    // and the references read select * by position, so the create statement, the values and the
    // reads all have to follow this one list.
    for (const TCampoOmnAna& c : CampiOmnAna()) {
        Colonne << c.Nome.toLower() + QStringLiteral(" varchar(") + QString::number(c.Larghezza) + u')';
        Segnaposto << QStringLiteral("?");
    }
    if (!EseguiSQL(QStringLiteral("create table omn_ana (") + Colonne.join(u',') + u')'))
        return QStringLiteral("tabella non creata");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    const bool ok = Riempi(QSqlDatabase::database(a.NomeConnessioneDiretta, false),
                           QStringLiteral("insert into omn_ana values (") + Segnaposto.join(u',') + u')', NumeroRighe(),
                           [](int r) {
                               QVariantList v;
                               for (int c = 0; c < CampiOmnAna().size(); ++c)
                                   v << Valore(r, c, CampiOmnAna()[c].Larghezza);
                               return v;
                           });
    return ok ? QString() : QStringLiteral("righe non scritte");
}

// The reference of the text export: the rows read with a plain query, each line padded to the
// widths, written to a raw file.
bool TestoDiretto(QSqlDatabase Db, const QString& NomeFile) {
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from omn_ana")))
        return false;
    QFile f(NomeFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const int n = int(CampiOmnAna().size());
    QByteArray Riga;
    while (q.next()) {
        Riga.clear();
        // Padding with truncation gives each field exactly its layout width, so with the CR LF
        // added below each record has the same length, however long the stored value is.
        for (int c = 0; c < n; ++c)
            Riga += q.value(c).toString().toLatin1().leftJustified(CampiOmnAna()[c].Larghezza, ' ', true);
        Riga += "\r\n";
        f.write(Riga);
    }
    return true;
}

// The reference of the workbook: the same cells from a plain query, written by libxlsxwriter in
// constant memory.
bool LibroDiretto(QSqlDatabase Db, const QString& NomeFile) {
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from omn_ana order by codicefiscale asc")))
        return false;
    // In constant memory the library keeps just the row being written and flushes it when the next
    // one begins, so rows must be written in rising order; a cell of an earlier row could no
    // longer be added.
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    lxw_workbook* w = workbook_new_opt(QFile::encodeName(NomeFile).constData(), &o);
    lxw_worksheet* s = workbook_add_worksheet(w, nullptr);
    const int n = int(CampiOmnAna().size());
    // Column 0 of the layout is left out of the workbook, which moves the others one to the left:
    // layout column 1 goes into sheet column 0.
    for (int c = 1; c < n; ++c)
        worksheet_write_string(s, 0, lxw_col_t(c - 1), CampiOmnAna()[c].Nome.toUtf8().constData(), nullptr);
    int r = 1;
    while (q.next()) {
        // Row 0 belongs to the names, so the first sheet takes 49,999 records. The count restarts
        // at 1 on each new sheet, so 100,000 rows end up as 49,999, 49,999 and 2.
        if (r % 50000 == 0) {
            s = workbook_add_worksheet(w, nullptr);
            r = 1;
        }
        for (int c = 1; c < n; ++c)
            worksheet_write_string(s, lxw_row_t(r), lxw_col_t(c - 1), q.value(c).toString().toUtf8().constData(), nullptr);
        ++r;
    }
    // Closing is what assembles the file and frees the workbook with its sheets, so neither w nor
    // s may be used afterwards, and its result tells whether the file was written.
    return workbook_close(w) == LXW_NO_ERROR;
}

void Testo(benchmark::State& Stato) {
    TAmbienteMotore* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const bool Programma = Stato.range(1) == 0;
    TTrascoDati Dati;
    for (auto _ : Stato) {
        const bool ok = Programma ? EsportaTabellaTrascoDVToFile(Dati, QStringLiteral("omn_ana"), {})
                                  : TestoDiretto(QSqlDatabase::database(a->NomeConnessioneDiretta, false),
                                                 Cartella().filePath(QStringLiteral("diretto")));
        if (!ok)
            Stato.SkipWithError("esportazione non riuscita");
    }
    // An inverted rate, the time divided by rows and iterations: 2 seconds for 100,000 rows come
    // out as 20 microseconds a row.
    Stato.counters["us_per_riga"] =
        benchmark::Counter(double(NumeroRighe()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    UniDB = nullptr;
}

void Libro(benchmark::State& Stato) {
    TAmbienteMotore* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const bool Programma = Stato.range(1) == 0;
    TTrascoDati Dati;
    // The peak is reset after Prepara, so the memory spent on filling the table does not count
    // towards it; the counter then reports the highest point reached from here to the end of the
    // loop.
    AzzeraPiccoMemoria();
    for (auto _ : Stato) {
        const bool ok = Programma ? EsportaTabellaTrascoDVToExcel(Dati, QStringLiteral("omn_ana"))
                                  : LibroDiretto(QSqlDatabase::database(a->NomeConnessioneDiretta, false),
                                                 Cartella().filePath(QStringLiteral("diretto.xlsx")));
        if (!ok)
            Stato.SkipWithError("cartella di lavoro non scritta");
    }
    Stato.counters["picco_memoria_MB"] = PiccoMemoriaMB();
    UniDB = nullptr;
}

// The workbook of the conversion, written once: RigheLibro records below the layout's names, a
// new sheet at every 50,000th record as the export starts one.
QString PreparaLibroConversione() {
    // The lambda runs on the first call only and its result, empty or a reason, is handed to each
    // later one, so a failed attempt is not repeated. The folder is set here too because
    // Conversione asks for no engine, and Popola may not have run.
    static const QString Errore = [] {
        PrgConf.Dirs.Porting = Cartella().filePath(QStringLiteral("porting/"));
        QDir().mkpath(PrgConf.Dirs.Porting);
        lxw_workbook_options o{};
        o.constant_memory = LXW_TRUE;
        lxw_workbook* w = workbook_new_opt(QFile::encodeName(NomeFileXlsTrasco(QStringLiteral("#omn_ana"))).constData(), &o);
        const int n = int(CampiOmnAna().size());
        lxw_worksheet* s = nullptr;
        auto NuovoFoglio = [&] {
            s = workbook_add_worksheet(w, nullptr);
            for (int c = 1; c < n; ++c)
                worksheet_write_string(s, 0, lxw_col_t(c - 1), CampiOmnAna()[c].Nome.toUtf8().constData(), nullptr);
        };
        NuovoFoglio();
        // The two counters move together until record 50,000, which opens the next sheet and
        // becomes its row 1. From then on r falls behind i: 100,000 records give sheets of 49,999,
        // 50,000 and 1.
        for (int i = 1, r = 1; i <= RigheLibro(); ++i, ++r) {
            if (i % 50000 == 0) {
                NuovoFoglio();
                r = 1;
            }
            for (int c = 1; c < n; ++c) {
                const QString v = c == 19 ? QStringLiteral("15/01/1980") : Valore(i, c, CampiOmnAna()[c].Larghezza);
                worksheet_write_string(s, lxw_row_t(r), lxw_col_t(c - 1), v.toUtf8().constData(), nullptr);
            }
        }
        return workbook_close(w) == LXW_NO_ERROR ? QString() : QStringLiteral("cartella di lavoro non scritta");
    }();
    return Errore;
}

void Conversione(benchmark::State& Stato) {
    const bool Programma = Stato.range(0) == 0;
    Stato.SetLabel(Programma ? "ExcelToTrascoDV" : "solo lettura");
    if (const QString e = PreparaLibroConversione(); !e.isEmpty()) {
        Stato.SkipWithError(e.toStdString().c_str());
        return;
    }
    TTrascoDati Dati;
    AzzeraPiccoMemoria();
    for (auto _ : Stato) {
        if (Programma) {
            if (!ExcelToTrascoDV(Dati, QStringLiteral("#omn_ana")))
                Stato.SkipWithError("conversione non riuscita");
            continue;
        }
        TRigheXLS Libro(NomeFileXlsTrasco(QStringLiteral("#omn_ana")));
        qsizetype Caratteri = 0;
        // The cells were written at zero-based column c - 1 and ReadText counts from 1, so c names
        // the same layout column in both places. Each sheet has to be visited, as the records
        // continue from one to the next.
        for (int f = 1; f <= Libro.GetSheetCount(); ++f) {
            Libro.SetActiveSheet(f);
            while (Libro.ProssimaRiga())
                for (int c = 1; c < CampiOmnAna().size(); ++c)
                    Caratteri += Libro.ReadText(c).size();
        }
        benchmark::DoNotOptimize(Caratteri);
    }
    Stato.counters["picco_memoria_MB"] = PiccoMemoriaMB();
}

// The Firebird archive of the walk, made once by isql-fb; the reason when it cannot be.
QString PreparaArchivio(QString& Archivio) {
    // Percorso is filled inside the initializer of Errore, so it stays empty when the driver or
    // isql-fb is missing; a caller has to look at the returned reason before using Archivio.
    static QString Percorso;
    static const QString Errore = [] {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
            return QStringLiteral("manca il driver QIBASE (libqt6sql6-ibase)");
        const QString Isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (Isql.isEmpty())
            return QStringLiteral("manca isql-fb (firebird3.0-utils)");
        const QString d = Cartella().filePath(QStringLiteral("firebird"));
        QDir().mkpath(d + QStringLiteral("/lock"));
        // Set before isql-fb starts and before this process opens the archive, since both take the
        // values from this environment: lock files and temporary files then stay in the run's
        // folder.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(d + QStringLiteral("/lock")));
        qputenv("FIREBIRD_TMP", QFile::encodeName(d));
        Percorso = d + QStringLiteral("/archivio.fdb");
        // The block contains semicolons of its own, so the terminator is switched to ^ around it
        // and back for the commit. It inserts i from 0 to one less than the count, with dates one
        // day apart: i = 31 gives 1 February 1950.
        const QString Script = QStringLiteral(
                                   "create database '%1' user 'SYSDBA' default character set UTF8;\n"
                                   "create table anagrafica (codice integer, ragsoc varchar(60), nascita date, "
                                   "comune varchar(40), cap varchar(5));\n"
                                   "set term ^ ;\n"
                                   "execute block as declare i integer = 0; begin while (i < %2) do begin "
                                   "insert into anagrafica values (:i, 'Ragione sociale ' || :i, dateadd(:i day to "
                                   "date '1950-01-01'), 'Comune', '00100'); i = i + 1; end end^\n"
                                   "set term ; ^\ncommit;\n")
                                   .arg(Percorso)
                                   .arg(RigheFirebird());
        QProcess p;
        p.start(Isql, {QStringLiteral("-q")});
        p.write(Script.toUtf8());
        // Closing the input is what lets isql-fb finish, as it reads statements until the input
        // ends. Five minutes are allowed, and success needs all three: the process ended, its exit
        // code is 0 and the file is on disk.
        p.closeWriteChannel();
        if (!p.waitForFinished(300000) || p.exitCode() != 0 || !QFile::exists(Percorso))
            return QStringLiteral("archivio non creato");
        return QString();
    }();
    Archivio = Percorso;
    return Errore;
}

void Firebird(benchmark::State& Stato) {
    const bool Programma = Stato.range(0) == 0;
    Stato.SetLabel(Programma ? "TFirebird" : "QSqlQuery");
    QString Archivio;
    if (const QString e = PreparaArchivio(Archivio); !e.isEmpty()) {
        Stato.SkipWithError(e.toStdString().c_str());
        return;
    }
    const QStringList Campi{QStringLiteral("codice"), QStringLiteral("ragsoc"), QStringLiteral("nascita"),
                            QStringLiteral("comune"), QStringLiteral("cap")};
    const QString SQL = QStringLiteral("select * from anagrafica");
    if (Programma) {
        if (!ArchivioFirebird.Connetti({}, Archivio)) {
            Stato.SkipWithError("archivio non aperto");
            return;
        }
    } else {
        // Db exists only inside this branch. Qt wants no handle or query left on a connection when
        // its name is removed, so the loop and the closing fetch it again by name instead of
        // keeping it.
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("diretta"));
        Db.setDatabaseName(Archivio);
        Db.setUserName(QStringLiteral("SYSDBA"));
        if (!Db.open()) {
            Stato.SkipWithError("archivio non aperto");
            return;
        }
    }
    for (auto _ : Stato) {
        qsizetype Totale = 0;
        if (Programma) {
            std::unique_ptr<TQueryFirebird> q = ArchivioFirebird.EseguiQuery(SQL, false);
            // The loop reads before it advances, so it relies on EseguiQuery returning the query
            // already on its first row; a null query counts as no rows.
            for (; q && q->isValid(); q->next()) {
                for (const QString& c : Campi)
                    Totale += ArchivioFirebird.GetValoreCampo(q.get(), c, {}).toString().size();
                Totale += ArchivioFirebird.GetValoreCampoData(q.get(), QStringLiteral("nascita"), {}).toString().size();
            }
        } else {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("diretta"), false));
            q.exec(SQL);
            while (q.next()) {
                for (int i = 0; i < Campi.size(); ++i)
                    Totale += q.value(i).toString().size();
                Totale += q.value(2).toDate().toString(QStringLiteral("yyyyMMdd")).size();
            }
        }
        benchmark::DoNotOptimize(Totale);
    }
    if (Programma) {
        ArchivioFirebird.Disconnetti();
    } else {
        QSqlDatabase::database(QStringLiteral("diretta"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("diretta"));
    }
}

int SoggettiGestionale() {
    static const int n = Impostazione("ZOV_BENCH_PORTING_SOGGETTI_GESTIONALE", 50000);
    return n;
}

// The source columns the registry's readers copy, by table: their values also fill the reference's
// appends.
const QStringList ColonneSocieta{
    "codicefiscale", "partitaiva",  "persona",   "ragionesoc1", "ragionesoc2",          "statoresidenza",
    "codstatoestero", "numeroivastatoestero", "emailxagenziaentrate", "sesso", "datanascitapf", "comunenascitapf",
    "provnascitapf", "citta", "cap", "provincia", "indirizzo", "telperagenziaentrate", "faxperagenziaentrate",
    "statocivile"};
// The place in the list decides the field WalkGestionale fills, the first name going to field 1.
// Here that is codice, where the list above has codicefiscale, so reordering a list moves values
// to other fields.
const QStringList ColonneAnagrafica{
    "codice", "codicefiscale", "partitaiva", "statoestero", "email", "email2", "ragionesociale", "ragionesociale2",
    "datanascita", "cittanascita", "provincianascita", "citta", "cap", "provincia", "indirizzo", "telefono", "fax",
    "codiceiso"};

// The management archive of the export, made once by isql-fb: half persons, half companies.
QString PreparaArchivioGestionale(QString& Cartella) {
    static QString Percorso;
    static const QString Errore = [] {
        // Called for more than the path: it checks the driver and isql-fb and sets Firebird's
        // environment, which is why none of this is tested again here. The new archive goes into
        // the same folder.
        QString a;
        if (const QString e = PreparaArchivio(a); !e.isEmpty())
            return e;
        Percorso = QFileInfo(a).absolutePath() + QLatin1Char('/');
        // Integer division: 50,001 subjects give 25,000 rows in each table, 50,000 together.
        // Gestionale repeats the same rounding when it checks the rows read, so an odd setting is
        // accepted.
        const int Meta = SoggettiGestionale() / 2;
        // Even and odd numbers give the two kinds of subject. In the first table persona is T for
        // 6 and F for 7; in the second, 6 gets the 16-character code RSSMRA80A0100006 and 7 the 11
        // digits 11111111117.
        const QString Script =
            QStringLiteral(
                "create database '%1gestionale.gdb' user 'SYSDBA' default character set UTF8;\n"
                "create table anagraficasocieta (codicefiscale varchar(20), partitaiva varchar(20), persona char(1), "
                "ragionesoc1 varchar(80), ragionesoc2 varchar(80), statoresidenza varchar(40), codstatoestero "
                "varchar(5), numeroivastatoestero varchar(30), emailxagenziaentrate varchar(80), sesso char(1), "
                "datanascitapf date, comunenascitapf varchar(60), provnascitapf varchar(5), citta varchar(60), cap "
                "varchar(10), provincia varchar(5), indirizzo varchar(80), telperagenziaentrate varchar(20), "
                "faxperagenziaentrate varchar(20), statocivile char(1));\n"
                "create table anagrafica (codice varchar(10), codicefiscale varchar(20), partitaiva varchar(20), "
                "statoestero varchar(5), email varchar(80), email2 varchar(80), ragionesociale varchar(80), "
                "ragionesociale2 varchar(80), datanascita date, cittanascita varchar(60), provincianascita "
                "varchar(5), citta varchar(60), cap varchar(10), provincia varchar(5), indirizzo varchar(80), "
                "telefono varchar(20), fax varchar(20), codiceiso varchar(5));\n"
                "set term ^ ;\n"
                "execute block as declare i integer = 0; begin while (i < %2) do begin "
                "insert into anagraficasocieta values ('', lpad(:i, 11, '0'), iif(mod(:i, 2) = 0, 'T', 'F'), "
                "'Ragione ' || :i, 'Seconda', 'ITALIA', '', '', 'pec' || :i || '@pec.it', 'M', dateadd(:i day to "
                "date '1950-01-01'), 'ROMA', 'RM', 'ROMA', '00100', 'RM', 'VIA ROMA ' || :i, '06123456', "
                "'06654321', '1'); "
                "insert into anagrafica values ('C' || :i, iif(mod(:i, 2) = 0, 'RSSMRA80A01' || lpad(:i, 5, '0'), "
                "lpad(:i, 11, '1')), '', '', '', 'e' || :i || '@x.it', 'Cognome ' || :i, 'Nome', dateadd(:i day to "
                "date '1950-01-01'), 'TORINO', 'TO', 'TORINO', '10100', 'TO', 'VIA PO ' || :i, '011123', '011456', "
                "'IT'); i = i + 1; end end^\n"
                "set term ; ^\ncommit;\n")
                .arg(Percorso)
                .arg(Meta);
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), {QStringLiteral("-q")});
        p.write(Script.toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(600000) || p.exitCode() != 0 || !QFile::exists(Percorso + QStringLiteral("gestionale.gdb")))
            return QStringLiteral("archivio gestionale non creato");
        return QString();
    }();
    Cartella = Percorso;
    return Errore;
}

// The in-memory table with the registry record's columns, as the export makes it.
std::unique_ptr<TVirtualTable> TabellaOmnAna() {
    // All columns are strings of the layout's width, in the layout's order. Writing is switched on
    // explicitly because both sides of the comparison append rows; the caller owns the table.
    auto t = std::make_unique<TVirtualTable>();
    QList<TDefCampo> Colonne;
    for (const TCampoOmnAna& c : CampiOmnAna())
        Colonne.append({c.Nome, tdStringa, c.Larghezza, 0});
    t->CreaColonne(Colonne);
    t->SetSolaLettura(false);
    return t;
}

// The reference: each table walked forward only, every copied column read and appended to the
// same column of the in-memory table.
void WalkGestionale(QSqlDatabase Db, TVirtualTable& Tabella) {
    for (const auto& [NomeTabella, Colonne] :
         {std::pair{QStringLiteral("anagraficasocieta"), ColonneSocieta}, std::pair{QStringLiteral("anagrafica"), ColonneAnagrafica}}) {
        QSqlQuery q(Db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" order by codicefiscale asc"));
        // Positions are looked up once per table, so the row loop reads by number and pays for no
        // search by name.
        QList<int> Indici;
        const QSqlRecord r = q.record();
        for (const QString& c : Colonne)
            Indici << r.indexOf(c);
        while (q.next()) {
            Tabella.Append();
            for (int i = 0; i < Indici.size(); ++i)
                Tabella.ImpostaValoreCorrente(i + 1, q.value(Indici[i]).toString());
            Tabella.Post();
        }
    }
}

void Gestionale(benchmark::State& Stato) {
    const bool Programma = Stato.range(0) == 0;
    Stato.SetLabel(Programma ? "ElaboraAzienda" : "QSqlQuery + accodamenti");
    QString Dati;
    if (const QString e = PreparaArchivioGestionale(Dati); !e.isEmpty()) {
        Stato.SkipWithError(e.toStdString().c_str());
        return;
    }
    TTrascoDati Trasco;
    // The page is filled in by hand with the folder and the one archive in it, which
    // ArchivioCorrente selects as number 0, so the routine and the reference read the same
    // gestionale.gdb.
    TPortingGestionale Pagina;
    Pagina.NomeServer = QStringLiteral("Localhost");
    Pagina.PercorsoDati = Dati;
    Pagina.Archivi.append({true, {}, QStringLiteral("gestionale.gdb"), {}, QStringLiteral("gestionale.gdb"), {}});
    Pagina.ArchivioCorrente = 0;
    if (!Programma) {
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("gestionale"));
        Db.setDatabaseName(Dati + QStringLiteral("gestionale.gdb"));
        Db.setUserName(QStringLiteral("SYSDBA"));
        if (!Db.open()) {
            Stato.SkipWithError("archivio non aperto");
            return;
        }
    }
    qsizetype Righe = 0;
    for (auto _ : Stato) {
        // A new table for each iteration, so rows do not pile up and the check below sees one pass
        // only. Its making is timed on both sides alike.
        std::unique_ptr<TVirtualTable> Tabella = TabellaOmnAna();
        if (Programma)
            ElaboraAzienda(Trasco, Pagina, Tabella.get());
        else
            WalkGestionale(QSqlDatabase::database(QStringLiteral("gestionale"), false), *Tabella);
        Righe = Tabella->RecordCount();
        if (Righe != SoggettiGestionale() / 2 * 2)
            Stato.SkipWithError("righe lette diverse dai soggetti");
    }
    if (!Programma) {
        QSqlDatabase::database(QStringLiteral("gestionale"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("gestionale"));
    }
    Stato.counters["us_per_soggetto"] =
        benchmark::Counter(double(Righe), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

// The fiscal runs need only the operation lock of the engine.
TAmbientiMotori<> AmbientiFiscali(
    QStringLiteral("porting_fiscali"),
    [](TMotoreDB Motore, TAmbienteMotore&) {
        // The lambda names AmbientiFiscali itself, so it may run only once that object has been
        // built, as happens when a run is prepared. No table is made here.
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        PrgConf.AppInfo.UserName = QStringLiteral("rossi");
        PrgConf.AppInfo.NomeComputer = QStringLiteral("pc-prova");
        PrgConf.FileSemaforo.NomeFile = Cartella().filePath(QStringLiteral("semaforo.txt"));
        return InitLocks(AmbientiFiscali.NomeDatabase(Motore)) ? QString() : QStringLiteral("lock non disponibili");
    },
    [](TAmbienteMotore&) { DoneLocks(); });

int SecondiAttesa() {
    static const int n = Impostazione("ZOV_BENCH_PORTING_ATTESA", 10);
    return n;
}

// The folders of the fiscal runs: settings, porting and program folder in the run's folder.
void CartelleFiscali() {
    PrgConf.Dirs.Configs.Configs = Cartella().filePath(QStringLiteral("configs/"));
    PrgConf.Dirs.Porting = Cartella().filePath(QStringLiteral("porting/"));
    PrgConf.Dirs.App = Cartella().filePath(QStringLiteral("app/"));
    for (const QString& d : {PrgConf.Dirs.Configs.Configs, PrgConf.Dirs.Porting, PrgConf.Dirs.App})
        QDir().mkpath(d);
}

// The return program of the index 0 as a script of the program folder, set in the porting
// settings; the others are not set.
QString ProgrammaDormiente(const QByteArray& Corpo) {
    const QString Script = PrgConf.Dirs.App + QStringLiteral("dorme.sh");
    QFile f(Script);
    // Both fiscal runs write the same dorme.sh, so the last call decides what it does. An empty
    // result means that the script could not be written and that the setting was left as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n" + Corpo) < 0)
        return {};
    // Closed before it is run: the buffered text has to reach the file, and Linux refuses to
    // execute one still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting), QStringLiteral("Programma0"), Script, false);
    return Script;
}

// Processor time of this process (not of its children), in seconds.
double TempoProcessore() {
    // User and system time together, over all threads: 1.25 s and 0.5 s give 1.75. The figure
    // grows from the start of the process, so a caller takes the difference of two readings.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Compares how much processor this process uses while a child sleeps. The script's own work is not
// counted, so a wait that blocks stays near 0 percent, while one that polls without pause would
// approach 100.
void AttesaFiscale(benchmark::State& Stato) {
    if (!AmbientiFiscali.Prepara(Stato))
        return;
    const bool Programma = Stato.range(1) == 0;
    Stato.SetLabel(Programma ? "PortingTelematici" : "QProcess::waitForFinished");
    CartelleFiscali();
    // The folders have to be set first, as the script is placed in one of them. After the sleep it
    // writes the file of index 0, whose path is quoted because it may contain spaces.
    const QString Script = ProgrammaDormiente("sleep " + QByteArray::number(SecondiAttesa()) + "\nprintf RPF > \"" +
                                              QFile::encodeName(FileTelematicoPorting(0)) + "\"\n");
    TTrascoDati Dati;
    double Processore = 0, Durata = 0;
    for (auto _ : Stato) {
        QElapsedTimer Orologio;
        Orologio.start();
        const double Inizio = TempoProcessore();
        bool ok = false;
        if (Programma) {
            ok = PortingTelematici(Dati, mpEsporta);
        } else {
            QProcess p;
            p.start(Script, {QStringLiteral("/EXPODV=true")});
            // Minus 1 waits without a limit; Qt's default of 30 seconds would fail a longer
            // ZOV_BENCH_PORTING_ATTESA.
            ok = p.waitForFinished(-1);
        }
        Processore += TempoProcessore() - Inizio;
        Durata += double(Orologio.nsecsElapsed()) / 1e9;
        if (!ok)
            Stato.SkipWithError("il programma non ha scritto la fornitura");
    }
    // 0.05 s of processor in 10 s of waiting gives 0.5.
    Stato.counters["cpu_percento"] = Durata > 0 ? 100.0 * Processore / Durata : 0;
    UniDB = nullptr;
}

// Takes the time from the request to stop until control is back here. The second that comes before
// it is part of the benchmark's own time but not of risposta_ms, which is the figure to read.
void Interruzione(benchmark::State& Stato) {
    if (!AmbientiFiscali.Prepara(Stato))
        return;
    const bool Programma = Stato.range(1) == 0;
    Stato.SetLabel(Programma ? "Interrompi" : "QProcess::kill");
    CartelleFiscali();
    // With exec the sleep takes the shell's place and its process number, so a kill hits it
    // directly; otherwise the shell alone would die and the sleep could live on.
    const QString Script = ProgrammaDormiente("exec sleep 1000\n");
    TTrascoDati Dati;
    double Risposta = 0;
    for (auto _ : Stato) {
        QElapsedTimer DallaRichiesta;
        if (Programma) {
            // The program never ends by itself, so the request is planned before the call and
            // fires from the event loop that runs during it. The clock is captured by reference
            // and lives until the iteration ends.
            QTimer::singleShot(1000, [&] {
                DallaRichiesta.start();
                Dati.Interrompere();
            });
            PortingTelematici(Dati, mpEsporta);
        } else {
            QProcess p;
            p.start(Script, {QStringLiteral("/EXPODV=true")});
            p.waitForFinished(1000);
            DallaRichiesta.start();
            p.kill();
            p.waitForFinished(-1);
        }
        // A clock that was never started is not valid and counts as 0. The sum is in milliseconds,
        // and kAvgIterations below divides it by the iterations.
        Risposta += DallaRichiesta.isValid() ? double(DallaRichiesta.nsecsElapsed()) / 1e6 : 0;
    }
    Stato.counters["risposta_ms"] = benchmark::Counter(Risposta, benchmark::Counter::kAvgIterations);
    UniDB = nullptr;
}

// One iteration per repetition ties each memory peak to a single pass, and five repetitions supply
// the spread. The archives and the workbook are made by the first run that needs them and reused
// by the others.
BENCHMARK(Testo)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(Libro)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(Conversione)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(Firebird)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(Gestionale)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
// Real time, because a process waiting for a child uses hardly any processor time and the default
// measure would show next to nothing.
BENCHMARK(AttesaFiscale)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(Interruzione)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] {
        Ambienti.Chiudi();
        AmbientiFiscali.Chiudi();
    });
}
