// Bringing an archive up to date from the default database, on each engine: the program's
// CopiaTabellaDaDatabase of 4 file tables (5 MB of text), 60 general tables (100,000 rows in all,
// every table replaced) and the 20,000 registry cards the archive lacks, against the same reads
// and inserts as plain prepared QSqlQuery statements over two connections, each table in one
// transaction. Also timed: the list of the program's databases among 20, and a 1 MB .docx master
// filled with a company's data. Then "Duplica" of a database of 200 MB: the program's command next
// to the landed backup and restore it goes through, with the process's peak resident memory
// during the copy (and, on PostgreSQL, the peak of the dump and restore programs it runs).
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "database/tabelle/LibCopiaTabellaDaDatabase.h"
#include "framework/LibGlobals.h"
#include "database/backup/LibBackup.h"
#include "framework/LibDesktop.h"
#include "framework/LibUtilsMessaggi.h"
#include "taxpayers/LibCambiaDatabase.h"
#include "taxpayers/LibDatiSocieta.h"

#include <QFile>
#include <QComboBox>
#include <QRandomGenerator>
#include <QSet>
#include <sys/resource.h>
#include <zip.h>

namespace {

constexpr int TabelleGenerali = 60;
constexpr int RigheGenerali = 100000;
constexpr int Schede = 20000;
constexpr int RigheFile = 50;
constexpr int TestoFile = 25 * 1024; // 4 tables x 50 rows x 25 KB = 5 MB
constexpr int DatabaseLista = 20;

const QString Registro = QStringLiteral("au_bench");

struct TTabella {
    QString Nome;
    QString Colonne; // the definition's columns, as created on both sides
    int Righe;
};

QList<TTabella> Tabelle() {
    QList<TTabella> t;
    for (const char* f : {"tbl_file_inf", "tbl_file_res", "tbl_file_msk", "tbl_file_gen"})
        t << TTabella{QLatin1String(f), QStringLiteral("(key1 varchar(80), ultmod varchar(18), testo text)"), RigheFile};
    for (int i = 0; i < TabelleGenerali; ++i)
        t << TTabella{QStringLiteral("tbgen_bench_%1").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("(key1 varchar(10), descr varchar(50), valore decimal(15,5))"),
                      RigheGenerali / TabelleGenerali};
    return t;
}

const QString ColonneRegistro =
    QStringLiteral("(key1 varchar(16), cogn_rag_s varchar(60), nome varchar(40), comune_sl varchar(50))");

QVariantList Valori(const TTabella& t, int r) {
    if (t.Nome.startsWith(QLatin1String("tbl_file")))
        return {QStringLiteral("file%1.res").arg(r), QStringLiteral("20250101000000"), QString(TestoFile, u'x')};
    return {QStringLiteral("K%1").arg(r), QStringLiteral("descrizione %1").arg(r), r * 1.25};
}

struct TAmbienteCambio : TAmbienteMotore {
    QString Destinazione;
    QString ConnessioneDestinazione;
    QStringList AltriDatabase; // those of the list
};

QString Popola(TMotoreDB Motore, TAmbienteCambio& a);

// The archive and the list's databases go with the run.
void Congeda(TAmbienteCambio& a) {
    ChiudiConnessioneDiretta(a.ConnessioneDestinazione);
    DisconnettiDatabase();
    for (const QString& d : a.AltriDatabase + QStringList{a.Destinazione})
        if (!d.isEmpty())
            EliminaDatabase(d);
}

TAmbientiMotori<TAmbienteCambio> Ambienti(QStringLiteral("cambiodb"), Popola, Congeda);

QString Popola(TMotoreDB Motore, TAmbienteCambio& a) {
    const QString Predefinito = Ambienti.NomeDatabase(Motore);
    if (const QString e = Ambienti.ApriConnessioneDiretta(Motore, a); !e.isEmpty())
        return e;
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta);
    for (const TTabella& t : Tabelle()) {
        if (!EseguiSQL(QStringLiteral("create table ") + t.Nome + u' ' + t.Colonne))
            return QStringLiteral("tabella non creata: ") + t.Nome;
        const QString Insert = QStringLiteral("insert into ") + t.Nome + QStringLiteral(" values (?, ?, ?)");
        if (!Riempi(Db, Insert, t.Righe, [&](int r) { return Valori(t, r); }))
            return QStringLiteral("tabella non riempita: ") + t.Nome;
    }
    if (!EseguiSQL(QStringLiteral("create table ") + TabellaVersioneApp + QStringLiteral(" (key1 varchar(20))")) ||
        !EseguiSQL(QStringLiteral("create table ") + Registro + u' ' + ColonneRegistro) ||
        !Riempi(Db, QStringLiteral("insert into ") + Registro + QStringLiteral(" values (?, ?, ?, ?)"), Schede,
                [](int r) {
                    return QVariantList{QStringLiteral("CF%1").arg(r, 14, 10, QLatin1Char('0')),
                                        QStringLiteral("COGNOME %1").arg(r), QStringLiteral("NOME"),
                                        QStringLiteral("ROMA")};
                }))
        return QStringLiteral("anagrafica non riempita");
    // The archive: its registry table is there, without a card; the session works on it.
    a.Destinazione = Predefinito + QStringLiteral("_dest");
    if (!CreaDatabase(a.Destinazione) || !ConnettiDatabase(a.Destinazione) ||
        !EseguiSQL(QStringLiteral("create table ") + Registro + u' ' + ColonneRegistro))
        return QStringLiteral("archivio non creato");
    a.ConnessioneDestinazione = a.NomeConnessioneDiretta + QStringLiteral("_dest");
    return ::ApriConnessioneDiretta(Motore, ParametriServer(Motore), a.Destinazione, a.ConnessioneDestinazione);
}

// The reference: each table dropped, created and loaded by a prepared insert in one transaction;
// the registry's missing cards read against the keys it has.
bool Riferimento(TAmbienteCambio& a) {
    QSqlDatabase Sorgente = QSqlDatabase::database(a.NomeConnessioneDiretta);
    QSqlDatabase Dest = QSqlDatabase::database(a.ConnessioneDestinazione);
    const auto Carica = [&](const QString& Tabella, int Colonne, const QSet<QString>* Escluse) {
        QSqlQuery Lettura(Sorgente);
        Lettura.setForwardOnly(true);
        if (!Lettura.exec(QStringLiteral("select * from ") + Tabella))
            return false;
        QStringList Segnaposti;
        for (int i = 0; i < Colonne; ++i)
            Segnaposti << QStringLiteral("?");
        QSqlQuery Insert(Dest);
        if (!Insert.prepare(QStringLiteral("insert into ") + Tabella + QStringLiteral(" values (") +
                            Segnaposti.join(u',') + u')'))
            return false;
        while (Lettura.next()) {
            if (Escluse && Escluse->contains(Lettura.value(0).toString().toCaseFolded()))
                continue;
            for (int i = 0; i < Colonne; ++i)
                Insert.bindValue(i, Lettura.value(i));
            if (!Insert.exec())
                return false;
        }
        return true;
    };
    for (const TTabella& t : Tabelle()) {
        Dest.transaction();
        QSqlQuery q(Dest);
        if (!q.exec(QStringLiteral("drop table if exists ") + t.Nome) ||
            !q.exec(QStringLiteral("create table ") + t.Nome + u' ' + t.Colonne) || !Carica(t.Nome, 3, nullptr) ||
            !Dest.commit())
            return false;
    }
    Dest.transaction();
    QSet<QString> Presenti;
    QSqlQuery Chiavi(Dest);
    if (!Chiavi.exec(QStringLiteral("select key1 from ") + Registro))
        return false;
    while (Chiavi.next())
        Presenti.insert(Chiavi.value(0).toString().toCaseFolded());
    return Carica(Registro, 4, &Presenti) && Dest.commit();
}

// The program's path; the cause of a failure, else empty.
QString Programma(TMotoreDB Motore) {
    QString Errore;
    const std::unique_ptr<TUniConnection> Sorgente = ApriConnessioneDatabase(Ambienti.NomeDatabase(Motore));
    for (const TTabella& t : Tabelle())
        if (!CopiaTabellaDaDatabase(*Sorgente, t.Nome, mcSostituisci, Errore))
            return Errore;
    CopiaTabellaDaDatabase(*Sorgente, Registro, mcAggiungiMancanti, Errore);
    return Errore;
}

void PreparaArchivio(benchmark::State& Stato) {
    TAmbienteCambio* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const TMotoreDB Motore = TMotoreDB(Stato.range(0));
    for (auto _ : Stato) {
        Stato.PauseTiming();
        EseguiSQL(QStringLiteral("delete from ") + Registro);
        Stato.ResumeTiming();
        const QString Errore = Stato.range(1) == 0 ? Programma(Motore)
                               : Riferimento(*a) ? QString()
                                                 : QStringLiteral("copia di riferimento non riuscita");
        if (!Errore.isEmpty())
            Stato.SkipWithError(Errore.toStdString().c_str());
    }
    Stato.SetItemsProcessed(Stato.iterations() * (RigheGenerali + 4 * RigheFile + Schede));
}

// The list among DatabaseLista databases of the program.
void ListaDatabase(benchmark::State& Stato) {
    TAmbienteCambio* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const TMotoreDB Motore = TMotoreDB(Stato.range(0));
    // The run's default and its archive are two; the others are made once.
    for (int i = int(a->AltriDatabase.size()) + 2; i < DatabaseLista; ++i) {
        const QString Nome = Ambienti.NomeDatabase(Motore) + QStringLiteral("_l%1").arg(i);
        if (!CreaDatabase(Nome)) {
            Stato.SkipWithError("database non creato");
            return;
        }
        a->AltriDatabase << Nome;
        // The table's presence is what counts: a plain column type needs nothing of the program's.
        ApriConnessioneDatabase(Nome)->EseguiPreparato(
            {QStringLiteral("create table if not exists ") + TabellaVersioneApp + QStringLiteral(" (key1 integer)"), {}});
    }
    QList<TDatabaseProgramma> Lista;
    for (auto _ : Stato)
        if (!GetListaDatabaseProgramma(Lista))
            Stato.SkipWithError("lista non letta");
    Stato.counters["database"] = double(Lista.size());
}

// A 1 MB master with markers through its body and in its header.
void GeneraDocx(benchmark::State& Stato) {
    PrgConf.Dirs.Extra = Cartella().path() + QStringLiteral("/extra/");
    PrgConf.Dirs.Documenti = Cartella().path() + QStringLiteral("/documenti/");
    QDir().mkpath(PrgConf.Dirs.Extra);
    QByteArray Corpo = "<w:document><w:body>";
    while (Corpo.size() < 1024 * 1024)
        Corpo += "<w:p><w:r><w:t>La societa [DEN] con sede in [LEGALE], capitale [CAPSOC], amministrata da "
                 "[AM1-1] e [AM2-1], si e riunita.</w:t></w:r></w:p>";
    Corpo += "</w:body></w:document>";
    int Err = 0;
    zip_t* z = zip_open(QFile::encodeName(PrgConf.Dirs.Extra + QStringLiteral("Mod-2025-Convocazione cda.docx")).constData(),
                        ZIP_CREATE | ZIP_TRUNCATE, &Err);
    const QByteArray Testata = "<w:hdr>[DEN]</w:hdr>";
    zip_file_add(z, "word/document.xml", zip_source_buffer(z, Corpo.constData(), zip_uint64_t(Corpo.size()), 0), 0);
    zip_file_add(z, "word/header1.xml", zip_source_buffer(z, Testata.constData(), zip_uint64_t(Testata.size()), 0), 0);
    zip_close(z);
    TDatiSocieta d;
    d.CF = QStringLiteral("00743110157");
    d.Denominazione = QStringLiteral("ROSSI & FIGLI S.R.L.");
    d.SedeLegale = QStringLiteral("ROMA - VIA ROMA 1");
    for (auto _ : Stato)
        if (d.Genera(8).isEmpty())
            Stato.SkipWithError("documento non generato");
    Stato.SetBytesProcessed(Stato.iterations() * Corpo.size());
}


constexpr int RigheDuplica = 100000;
constexpr int TestoDuplica = 2000; // 100,000 rows of 2 KB: 200 MB

// The database Duplica copies, made once per engine beside the run's default: a program's database
// (its version table) holding 200 MB of text that compresses about as an office's data do.
QString DatabaseDaDuplicare(TMotoreDB Motore, TAmbienteCambio& a) {
    const QString Nome = Ambienti.NomeDatabase(Motore) + QStringLiteral("_dup");
    if (a.AltriDatabase.contains(Nome))
        return Nome;
    const QString Connessione = Nome + QStringLiteral("_diretta");
    const auto Chiudi = qScopeGuard([&] { ChiudiConnessioneDiretta(Connessione); });
    if (!CreaDatabase(Nome))
        return {};
    a.AltriDatabase << Nome;
    if (!::ApriConnessioneDiretta(Motore, ParametriServer(Motore), Nome, Connessione).isEmpty())
        return {};
    QSqlDatabase Db = QSqlDatabase::database(Connessione, false);
    QSqlQuery q(Db);
    if (!q.exec(QStringLiteral("create table ") + TabellaVersioneApp + QStringLiteral(" (key1 varchar(20))")) ||
        !q.exec(QStringLiteral("create table dati (key1 varchar(20), testo text)")))
        return {};
    QRandomGenerator Caso(89);
    if (!Riempi(Db, QStringLiteral("insert into dati values (?, ?)"), RigheDuplica, [&](int r) {
            QByteArray b(TestoDuplica / 4, Qt::Uninitialized);
            for (char& c : b)
                c = char(Caso.bounded(256));
            return QVariantList{QStringLiteral("R%1").arg(r), QString::fromLatin1(b.toHex() + b.toBase64().left(TestoDuplica / 2))};
        }))
        return {};
    return Nome;
}

// The process's resident memory, peak (VmHWM) or current (VmRSS), in MB.
double MemoriaMB(const char* Voce) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& r : f.readAll().split('\n'))
        if (r.startsWith(Voce))
            return r.mid(qstrlen(Voce)).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Starts the peak of resident memory afresh (Linux: "5" to clear_refs).
void AzzeraPicco() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The window's list loaded and the source focused, as the user finds them before "Duplica".
std::unique_ptr<TCambioDatabase> FinestraSu(const QString& Sorgente) {
    auto Cambio = std::make_unique<TCambioDatabase>();
    Cambio->CaricaListaDatabase();
    for (int i = 0; i < Cambio->Righe().size(); ++i)
        if (Cambio->Righe()[i].Nome.compare(Sorgente, Qt::CaseInsensitive) == 0)
            Cambio->SetFocus(i);
    return Cambio;
}

// Path 0: the "Duplica" command of the window (its new name answered); 1: the backup into the
// temporary folder and the restore under the new name, as the command makes them.
bool Duplica(TCambioDatabase* Cambio, const QString& Sorgente, const QString& Nuovo) {
    if (!Cambio) {
        const QString File = QDir(PrgConf.Dirs.Temp).filePath(QStringLiteral("duplica.bak"));
        const bool Ok = BackupDatabase(Sorgente, File, Sorgente, QStringLiteral("Duplica"), true) &&
                        RestoreDatabase(Nuovo, File);
        QFile::remove(File);
        return Ok;
    }
    auto Risponditore = std::make_unique<TRisponditoreScritto>();
    Risponditore->AccodaFinestra([Nuovo](QDialog& d) {
        dynamic_cast<TInputMessaggioForm&>(d).EditInput->setCurrentText(Nuovo);
        return int(mrOk);
    });
    auto Precedente = ImpostaRisponditore(std::move(Risponditore));
    Cambio->Duplica();
    ImpostaRisponditore(std::move(Precedente));
    return EsisteDatabase(Nuovo);
}

void DuplicaDatabase(benchmark::State& Stato) {
    TAmbienteCambio* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const TMotoreDB Motore = TMotoreDB(Stato.range(0));
    const QString Sorgente = DatabaseDaDuplicare(Motore, *a);
    if (Sorgente.isEmpty()) {
        Stato.SkipWithError("database da duplicare non creato");
        return;
    }
    PrgConf.Dirs.Temp = Cartella().filePath(QStringLiteral("temp/"));
    QDir().mkpath(PrgConf.Dirs.Temp);
    const QString Nuovo = Sorgente + QStringLiteral("_copia");
    double Picco = 0, Crescita = 0;
    for (auto _ : Stato) {
        Stato.PauseTiming();
        if (EsisteDatabase(Nuovo))
            EliminaDatabase(Nuovo);
        const std::unique_ptr<TCambioDatabase> Cambio = Stato.range(1) == 0 ? FinestraSu(Sorgente) : nullptr;
        const double Base = MemoriaMB("VmRSS:");
        AzzeraPicco();
        Stato.ResumeTiming();
        if (!Duplica(Cambio.get(), Sorgente, Nuovo)) {
            Stato.SkipWithError("duplica non riuscita");
            break;
        }
        Stato.PauseTiming();
        const double p = MemoriaMB("VmHWM:");
        Picco = qMax(Picco, p);
        Crescita = qMax(Crescita, p - Base);
        Stato.ResumeTiming();
    }
    if (EsisteDatabase(Nuovo))
        EliminaDatabase(Nuovo);
    rusage Figli{};
    getrusage(RUSAGE_CHILDREN, &Figli);
    Stato.counters["picco_MB"] = Picco;
    Stato.counters["crescita_MB"] = Crescita;
    Stato.counters["picco_figli_MB"] = double(Figli.ru_maxrss) / 1024.0;
    Stato.SetLabel(std::string(Motore == mdSQLite ? "SQLite" : "PostgreSQL") +
                   (Stato.range(1) == 0 ? " Duplica" : " BackupDatabase + RestoreDatabase"));
    Stato.SetBytesProcessed(Stato.iterations() * qint64(RigheDuplica) * TestoDuplica);
}

BENCHMARK(PreparaArchivio)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(ListaDatabase)->ArgNames({"motore"})->Arg(mdSQLite)->Arg(mdPostgreSQL)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(GeneraDocx)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(DuplicaDatabase)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
