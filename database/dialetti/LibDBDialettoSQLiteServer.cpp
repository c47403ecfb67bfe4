// SQLite's catalog, sessions, files and backups. The "server" is this machine: its clock, its
// processes and its files. A session is a process of this machine (host:pid); the presences
// table stands in for the engine's missing list of sessions. A backup is a copy made through the
// engine's backup API, checked with integrity_check.

#include "database/dialetti/LibDBDialettoSQLite.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"

#include "platform/Ambiente.h"
#include "platform/Processi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QUrl>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <tuple>

namespace {

QList<QVector<QVariant>> Leggi(TUniConnection& c, const QString& SQL, const QVariantList& Valori = {}) {
    return c.Apri({SQL, Valori}).Righe;
}
void Esegui(TUniConnection& c, const QString& SQL, const QVariantList& Valori = {}) {
    c.EseguiPreparato({SQL, Valori});
}

// This process on this machine.
QString IdentitaProcesso() {
    return NomeComputerSistema() + u':' + QString::number(QCoreApplication::applicationPid());
}

// Whether the process named by an identity ("host:pid", possibly followed by "/...") still runs.
bool ProcessoDellIdentitaVivo(const QString& Identita) {
    const QString Processo = Identita.section(u'/', 0, 0);
    const int i = int(Processo.lastIndexOf(u':'));
    if (i < 0 || Processo.left(i) != NomeComputerSistema())
        return true; // another machine: nothing can be said, keep it
    bool Ok = false;
    const qint64 Pid = Processo.mid(i + 1).toLongLong(&Ok);
    return Ok && ProcessoVivo(Pid);
}

QString IdentitaPresenza(const QString& Chiave) {
    return IdentitaProcesso() + u'/' + Chiave;
}

// The definitions of a table's indexes (or of one index, by name), as the catalog keeps them.
QStringList DefinizioniIndici(TUniConnection& c, const QString& Colonna, const QString& Nome) {
    const QString Condizione = QStringLiteral("type = 'index' and ") + Colonna +
                               QStringLiteral(" = ? collate nocase and sql is not null");
    QStringList r;
    for (const auto& Riga :
         Leggi(c,
               QStringLiteral("select sql from sqlite_master where ") + Condizione +
                   QStringLiteral(" union all select sql from sqlite_temp_master where ") + Condizione,
               {Nome.toLower(), Nome.toLower()}))
        r << Riga[0].toString();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Files

sqlite3* ApriFile(const QString& NomeFile, int Modo) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(NomeFile).constData(), &db, Modo, nullptr) != SQLITE_OK) {
        const QString Errore =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("memoria esaurita");
        sqlite3_close(db);
        throw EUniError(QStringLiteral("Impossibile aprire il file ") + NomeFile + QStringLiteral(": ") +
                        Errore);
    }
    sqlite3_busy_timeout(db, 5000);
    // The check of a file reads its indexes in the order of the program's collations.
    if (!TDialettoSQLite::RegistraFunzioni(db)) {
        sqlite3_close(db);
        throw EUniError(QStringLiteral("Impossibile aprire il file ") + NomeFile);
    }
    return db;
}

// "ok" from the engine's own check of the whole file, else the first problem it names. The file is
// only read, as a file nobody changes meanwhile: the engine then makes no log or index beside it,
// which a restore stopped during the check would leave beside the database's name, where the next
// start would take them for a workstation's work.
void VerificaIntegrita(const QString& NomeFile) {
    sqlite3* db = ApriFile(QString::fromUtf8(QUrl::fromLocalFile(NomeFile).toEncoded()) +
                               QStringLiteral("?immutable=1"),
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    QString Esito;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        Esito = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        Esito = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (Esito != QLatin1String("ok"))
        throw EUniError(QStringLiteral("Verifica del database non riuscita: ") + Esito, teGenerico,
                        QString::number(SQLITE_CORRUPT));
}

std::filesystem::path Percorso(const QString& NomeFile) {
    return std::filesystem::path(QFile::encodeName(NomeFile).toStdString());
}

// A backup's content becomes a database as the program makes them: the presences it carries,
// those of the sessions of its day, go, and the write-ahead log its copy was made without is
// switched on again.
void PreparaRipristinato(const QString& NomeFile) {
    sqlite3* db = ApriFile(NomeFile, SQLITE_OPEN_READWRITE);
    try {
        const QByteArray Istruzione = (QStringLiteral("delete from ") + TabellaPresenze).toUtf8();
        sqlite3_stmt* st = nullptr;
        // A backup made before any session registered has no table of them.
        const bool Tabella = sqlite3_prepare_v2(db, Istruzione.constData(), -1, &st, nullptr) == SQLITE_OK;
        const int rc = Tabella ? sqlite3_step(st) : SQLITE_DONE;
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw EUniError(QString::fromUtf8(sqlite3_errmsg(db)));
        TDialettoSQLite::AttivaLog(db);
    } catch (const EUniError& e) {
        sqlite3_close(db);
        throw EUniError(QStringLiteral("Impossibile preparare il database ripristinato: ") + e.Messaggio());
    }
    sqlite3_close(db);
}

// Folds a database file's write-ahead log into it (the engine removes the log when its last
// connection closes), rolling back a transaction a stopped process left in its journal.
void SvuotaLogFile(const QString& NomeFile) {
    sqlite3* db = ApriFile(NomeFile, SQLITE_OPEN_READWRITE);
    const int rc = sqlite3_exec(db, "pragma wal_checkpoint(truncate)", nullptr, nullptr, nullptr);
    const QString Errore = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw EUniError(QStringLiteral("Impossibile chiudere il log del database ") + NomeFile +
                        QStringLiteral(": ") + Errore);
}

// Gives a database file and the engine's files beside it a second name each, leaving them as they
// are (a copy where the file system has no second names).
void ConservaFile(const QString& File, const QString& Copia, const QStringList& FileAccessori) {
    for (const QString& Resto : QStringList{QString()} + FileAccessori) {
        if (!QFileInfo::exists(File + Resto))
            continue;
        std::error_code e;
        std::filesystem::create_hard_link(Percorso(File + Resto), Percorso(Copia + Resto), e);
        if (e && !QFile::copy(File + Resto, Copia + Resto))
            throw EUniError(QStringLiteral("Impossibile conservare il database danneggiato: ") + File +
                            Resto);
    }
}

void CopiaFile(const QString& Origine, const QString& Destinazione) {
    sqlite3* src = ApriFile(Origine, SQLITE_OPEN_READONLY);
    sqlite3* dst = nullptr;
    try {
        TDialettoSQLite::CreaFile(Destinazione);
        dst = ApriFile(Destinazione, SQLITE_OPEN_READWRITE);
    } catch (...) {
        sqlite3_close(src);
        throw;
    }
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dst);
    if (b)
        sqlite3_backup_finish(b);
    // The copy must be one self-contained file, without a write-ahead log beside it.
    if (rc == SQLITE_DONE &&
        sqlite3_exec(dst, "pragma journal_mode=delete", nullptr, nullptr, nullptr) != SQLITE_OK)
        rc = sqlite3_errcode(dst);
    const QString Errore = QString::fromUtf8(sqlite3_errmsg(dst));
    sqlite3_close(src);
    sqlite3_close(dst);
    if (rc != SQLITE_DONE)
        throw EUniError(QStringLiteral("Copia del database non riuscita: ") + Errore, teGenerico,
                        QString::number(rc));
}

// What a restore keeps beside the database while it works: the restored copy until it takes the
// database's name, and the old database until the new one is in place and checked. Their names
// carry the process that makes them ("<database file>.<use>-<stamp>-<process>"): the next
// connection tells what a restore that was stopped left from the files of one at work.
const QString UsoCopia = QStringLiteral("ripristino");
const QString UsoPrecedente = QStringLiteral("precedente");
// A damaged database, kept whole beside the restored one: under the restore's name while it works
// and until a message has said where it is kept, then under
// "<database file>.danneggiato-conservato-<stamp>", the name the message gives. Earlier versions
// kept it as "<database file>.danneggiato-<stamp>" and did not always say so.
const QString UsoDanneggiato = QStringLiteral("danneggiato");
// The mark of a restore done, from its end until a message has said it: which backup, and when.
const QString UsoEseguito = QStringLiteral("eseguito");
const QByteArray ChiaveBackup = "Backup=";
const QByteArray ChiaveData = "Data=";

QString FileConservato(const QString& File, const QString& Stampo) {
    return File + u'.' + UsoDanneggiato + QStringLiteral("-conservato-") + Stampo;
}

QString FileDiRipristino(const QString& File, const QString& Uso, const QString& Stampo) {
    return File + u'.' + Uso + u'-' + Stampo + u'-' + MarcaProcessoFile();
}

// The engine's shared index of a write-ahead log: made by any connection, reading or writing.
const QString FileIndiceLog = QStringLiteral("-shm");

// How far a stopped restore went, as the old database it set aside tells.
enum class TPrecedente {
    AlSuoPosto, // still the file under the name: the copy had not taken it
    Concluso,   // the restored database has been worked on since: that restore is done
    Rimesso,    // it took the name back from the restored copy
};

// Whether the restored database under the name has been worked on since it took the name: a log
// or journal beside it holds something written (a workstation has it open, or stopped with it
// open), or its file changed after the old one last changed names (a workstation's log folded into
// it when it closed; the copy was last written before the old database was given its second name).
// An empty log, or the engine's index of one, is only a connection that read: nobody's work.
bool LavoratoDopo(const QString& File, const QString& Precedente, const QStringList& FileAccessori) {
    for (const QString& Resto : FileAccessori)
        if (Resto != FileIndiceLog && QFileInfo(File + Resto).size() > 0)
            return true;
    struct stat f {}, p {};
    return ::stat(QFile::encodeName(File).constData(), &f) == 0 &&
           ::stat(QFile::encodeName(Precedente).constData(), &p) == 0 &&
           std::tie(f.st_mtim.tv_sec, f.st_mtim.tv_nsec) > std::tie(p.st_ctim.tv_sec, p.st_ctim.tv_nsec);
}

// The old database a stopped restore set aside takes the name back from the restored copy, which
// may not have been checked in place. It does not when it is still under the name, nor when the
// restored database has been worked on since: what the workstations wrote there stays.
TPrecedente RimettiPrecedente(const QString& File, const QString& Precedente, const QStringList& FileAccessori) {
    std::error_code e;
    if (std::filesystem::equivalent(Percorso(File), Percorso(Precedente), e))
        return TPrecedente::AlSuoPosto;
    if (LavoratoDopo(File, Precedente, FileAccessori))
        return TPrecedente::Concluso;
    // What a connection that only read left beside the restored file is not the old database's.
    for (const QString& Resto : FileAccessori)
        if (QFileInfo::exists(File + Resto) && !QFile::remove(File + Resto))
            throw EUniError(QStringLiteral("Impossibile rimettere al suo posto il database ") + File +
                            QStringLiteral(": file ") + File + Resto + QStringLiteral(" non eliminato"));
    std::filesystem::rename(Percorso(Precedente), Percorso(File), e);
    if (e)
        throw EUniError(QStringLiteral("Impossibile rimettere al suo posto il database ") + File +
                        QStringLiteral(": ") + QString::fromStdString(e.message()));
    return TPrecedente::Rimesso;
}

// The damaged database a restore that did not replace it had kept is whole under its name again:
// the logs the restore had moved from beside it come back, and its second name goes.
void RimettiLogDanneggiato(const QString& File, const QString& Conservato, const QStringList& FileAccessori) {
    for (const QString& Resto : FileAccessori) {
        if (!QFileInfo::exists(Conservato + Resto) || QFileInfo::exists(File + Resto))
            continue;
        std::error_code e;
        std::filesystem::rename(Percorso(Conservato + Resto), Percorso(File + Resto), e);
        if (e)
            throw EUniError(QStringLiteral("Impossibile rimettere accanto al database ") + File +
                            QStringLiteral(" il suo file ") + Conservato + Resto + QStringLiteral(": ") +
                            QString::fromStdString(e.message()));
    }
    TDialettoSQLite::RimuoviFileDatabase(Conservato);
}

// Whether the database file under the name is the damaged one kept as Copia: the same file, or,
// where the file system keeps no second names, a copy of it byte for byte. A file that cannot be
// read is not taken for the same: the copy then stays, and is said.
bool StessoDatabase(const QString& File, const QString& Copia) {
    std::error_code e;
    if (std::filesystem::equivalent(Percorso(File), Percorso(Copia), e))
        return true;
    QFile a(File), b(Copia);
    if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    while (!a.atEnd())
        if (a.read(1 << 20) != b.read(1 << 20))
            return false;
    return b.atEnd();
}

// The damaged database kept takes the name it is kept under: its file first, in the one step that
// tells a copy said from one not said yet, then its logs. Throws EUniError.
void DaiNomeConservato(const TDanneggiatoConservato& Conservato, const QStringList& FileAccessori) {
    for (const QString& Resto : QStringList{QString()} + FileAccessori) {
        if (!QFileInfo::exists(Conservato.Attuale + Resto))
            continue;
        std::error_code e;
        std::filesystem::rename(Percorso(Conservato.Attuale + Resto), Percorso(Conservato.Nome + Resto), e);
        if (e)
            throw EUniError(QStringLiteral("Impossibile dare al database danneggiato il nome ") + Conservato.Nome +
                            QStringLiteral(" (") + QString::fromStdString(e.message()) +
                            QStringLiteral("): il file ") + Conservato.Attuale + Resto +
                            QStringLiteral(" è rimasto con il suo nome"));
    }
}

// Marks the restore done, in one file written whole. A mark that cannot be written is no reason to
// undo a restore that is done: the restore is said at once anyway, and only a process stopped before
// that goes unsaid (Segno then empty).
void SegnaEseguito(TRipristinoEseguito& Eseguito) {
    try {
        TFileIntero f(Eseguito.Segno, TFileIntero::SoloSeLibero);
        const QByteArray Testo = ChiaveBackup + Eseguito.Backup.toUtf8() + '\n' + ChiaveData +
                                 Eseguito.Data.toString(Qt::ISODate).toUtf8() + '\n';
        f.Scrivi(Testo);
        f.Concludi();
    } catch (const ECausaNota&) {
        Eseguito.Segno.clear();
    }
}

// What a mark says; its backup and date empty where it cannot be read.
TRipristinoEseguito LeggiEseguito(const QString& Segno) {
    TRipristinoEseguito Eseguito{{}, {}, Segno};
    QFile f(Segno);
    if (!f.open(QIODevice::ReadOnly))
        return Eseguito;
    for (const QByteArray& Riga : f.readAll().split('\n')) {
        if (Riga.startsWith(ChiaveBackup))
            Eseguito.Backup = QString::fromUtf8(Riga.mid(ChiaveBackup.size()));
        else if (Riga.startsWith(ChiaveData))
            Eseguito.Data = QDateTime::fromString(QString::fromUtf8(Riga.mid(ChiaveData.size())), Qt::ISODate);
    }
    return Eseguito;
}

// What the next start makes of a damaged database a restore kept, the restore's other files settled.
enum class TDanneggiato {
    Tenuto,  // another database is under the name: the copy is kept, to be said
    Rimesso, // the database under the name is that same one (the restore did not replace it, or put
             // it back): its logs are back beside it, and the copy is gone
    Nessuno, // only logs were left under the copy's name: settled without a word
};

// Settles it; NomeTenuto: the name the copy is kept under once said.
TDanneggiato SistemaDanneggiato(const QString& File, const QString& Copia, const QString& NomeTenuto,
                                const QStringList& FileAccessori) {
    if (!QFileInfo::exists(Copia)) {
        // Logs without their file: those of a copy that had taken its kept name follow it; the
        // others are what was left of a copy removed file first, nobody's.
        if (QFileInfo::exists(NomeTenuto))
            DaiNomeConservato({Copia, NomeTenuto}, FileAccessori);
        else
            TDialettoSQLite::RimuoviFileDatabase(Copia);
        return TDanneggiato::Nessuno;
    }
    if (!StessoDatabase(File, Copia))
        return TDanneggiato::Tenuto;
    RimettiLogDanneggiato(File, Copia, FileAccessori);
    return TDanneggiato::Rimesso;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The server: this machine

QString TDialettoSQLite::CartellaFileDatabase(const QString& Server) const {
    return AnalizzaNomeServer(Server).Host;
}

QDateTime TDialettoSQLite::DataCreazioneDatabase(const QString& Server, const QString& Nome) const {
    // A file system that keeps no birth time gives the last change instead.
    const QFileInfo File(FileDatabase(Server, Nome));
    return File.birthTime().isValid() ? File.birthTime() : File.lastModified();
}

QDateTime TDialettoSQLite::DataOraServer(TUniConnection&) const {
    return Adesso();
}

QString TDialettoSQLite::Piattaforma(TUniConnection&) const {
    return QSysInfo::prettyProductName();
}

bool TDialettoSQLite::DimensioneDatabase(TUniConnection& c, const QString& NomeDatabase, bool Log,
                                         double& MB) const {
    const QString File = FileDatabase(c.Server(), NomeDatabase);
    if (!QFileInfo::exists(File))
        return false;
    MB = double(QFileInfo(Log ? File + QStringLiteral("-wal") : File).size()) / (1024.0 * 1024.0);
    return true;
}

TUniConnection::TRisultato TDialettoSQLite::InfoServer(TUniConnection& c, TInfoServer Info,
                                                       const QString& Chiave) const {
    if (Info == isSistemaOperativo) {
        TUniConnection::TRisultato r;
        for (const char* Nome : {"os_name", "kernel_type", "kernel_version", "cpu_architecture", "host_name"})
            r.Colonne << TDefCampo{QString::fromLatin1(Nome), tdMemo};
        r.Righe << QVector<QVariant>{QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                     QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture(),
                                     NomeComputerSistema()};
        return r;
    }
    if (Info == isSessioni)
        UtentiConnessi(c, Chiave); // registers this session and drops those of ended processes
    return TDialettoDB::InfoServer(c, Info, Chiave);
}

// ---------------------------------------------------------------------------------------------
// Sessions

QString TDialettoSQLite::IdentitaSessione(TUniConnection&) const {
    return IdentitaProcesso();
}

bool TDialettoSQLite::SessioneAttiva(TUniConnection&, const QString& Identita) const {
    return ProcessoDellIdentitaVivo(Identita);
}

void TDialettoSQLite::RegistraPresenza(TUniConnection& c, const QString& Chiave) const {
    Esegui(c, QStringLiteral("create table if not exists ") + TabellaPresenze +
                  QStringLiteral(" (sessione varchar(200) primary key, host varchar(200), programma "
                                 "varchar(200), processo varchar(20), utente varchar(200))"));
    Esegui(c,
           QStringLiteral("insert or replace into ") + TabellaPresenze +
               QStringLiteral(" (sessione, host, programma, processo, utente) values (?, ?, ?, ?, ?)"),
           {IdentitaPresenza(Chiave), NomeComputerSistema(),
            QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
            QString::number(QCoreApplication::applicationPid()), NomeUtenteSistema()});
}

void TDialettoSQLite::RimuoviPresenza(TUniConnection& c, const QString& Chiave) const {
    QSqlDatabase Db = c.Db();
    if (EsisteTabella(Db, TabellaPresenze))
        Esegui(c, QStringLiteral("delete from ") + TabellaPresenze + QStringLiteral(" where sessione = ?"),
               {IdentitaPresenza(Chiave)});
}

TUniDB::TListaUtentiConnessi TDialettoSQLite::UtentiConnessi(TUniConnection& c, const QString& Chiave) const {
    // A damaged database is only read: this session counts without being written there.
    const bool Scrive = !c.DatabaseDanneggiato();
    if (Scrive)
        RegistraPresenza(c, Chiave);
    TUniDB::TListaUtentiConnessi Lista;
    bool Presente = false;
    const auto Righe = Leggi(c, QStringLiteral("select sessione, host, programma, processo, utente from ") +
                                    TabellaPresenze + QStringLiteral(" order by rowid"));
    for (const auto& r : Righe) {
        if (!ProcessoDellIdentitaVivo(r[0].toString())) {
            // A process that ended without saying goodbye does not count.
            if (Scrive)
                Esegui(c,
                       QStringLiteral("delete from ") + TabellaPresenze +
                           QStringLiteral(" where sessione = ?"),
                       {r[0]});
            continue;
        }
        Presente = Presente || r[0].toString() == IdentitaPresenza(Chiave);
        Lista << TUniDB::TUtenteConnesso{r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()};
    }
    if (!Presente && !Scrive)
        Lista << TUniDB::TUtenteConnesso{
            NomeComputerSistema(), QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
            QString::number(QCoreApplication::applicationPid()), NomeUtenteSistema()};
    return Lista;
}

// ---------------------------------------------------------------------------------------------
// Tables

void TDialettoSQLite::RinominaTabella(TUniConnection& c, const QString& NomeOld, const QString& NomeNew,
                                      bool ConIndice, const QString& NomeIndiceOld,
                                      const QString& NomeIndiceNew) const {
    // An index cannot be renamed: it is made again under the new name from its definition.
    QString Definizione;
    if (ConIndice) {
        Definizione = DefinizioniIndici(c, QStringLiteral("name"), NomeIndiceOld).value(0);
        c.Esegui(QStringLiteral("drop index ") + NomeIndiceOld);
    }
    c.Esegui(QStringLiteral("alter table ") + NomeOld + QStringLiteral(" rename to ") + NomeNew);
    if (Definizione.isEmpty())
        return;
    // "create [unique] index <old>_idx on <old> (...)" with the new names.
    static const QRegularExpression Re(
        QStringLiteral("^\\s*create\\s+(unique\\s+)?index\\s+\\S+\\s+on\\s+\\S+\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = Re.match(Definizione);
    if (m.hasMatch())
        c.Esegui(QStringLiteral("create ") + m.captured(1) + QStringLiteral("index ") + NomeIndiceNew +
                 QStringLiteral(" on ") + NomeNew + QStringLiteral(" (") + Definizione.mid(m.capturedEnd()));
}

void TDialettoSQLite::ImpostaDefaultColonne(TUniConnection& c, const QString& Tabella,
                                            const QList<TDefaultColonna>& Colonne) const {
    // A column's default cannot be changed: the table is built again with the same columns and
    // rows, and its indexes. The copy is a local temporary table when the table is one.
    QStringList Righe;
    for (const TDefaultColonna& Colonna : Colonne)
        Righe << Colonna.Nome + u' ' + Colonna.Tipo +
                     (Colonna.Default.isEmpty() ? QString() : QStringLiteral(" default ") + Colonna.Default);
    const QStringList Indici = DefinizioniIndici(c, QStringLiteral("tbl_name"), Tabella);
    const bool Locale = Tabella.startsWith(u'#') && !Tabella.startsWith(QLatin1String("##"));
    const QString Appoggio =
        Locale ? QStringLiteral("#zov_ricostruzione") : QStringLiteral("zov_ricostruzione");
    c.Esegui(QStringLiteral("create table ") + Appoggio + QStringLiteral(" (") +
             Righe.join(QStringLiteral(", ")) + u')');
    c.Esegui(QStringLiteral("insert into ") + Appoggio + QStringLiteral(" select * from ") + Tabella);
    c.Esegui(QStringLiteral("drop table ") + Tabella);
    c.Esegui(QStringLiteral("alter table ") + Appoggio + QStringLiteral(" rename to ") + Tabella);
    for (const QString& Indice : Indici)
        Esegui(c, Indice);
}

// ---------------------------------------------------------------------------------------------
// Backup and restore

void TDialettoSQLite::CopiaDatabase(TUniConnection& c, const QString& NomeDatabase, const QString& FileCopia,
                                    bool) const {
    CopiaFile(FileDatabase(c.Server(), NomeDatabase), FileCopia);
    VerificaIntegrita(FileCopia);
}

QString TDialettoSQLite::PreparaRipristino(TUniDB& Sessione, const QString& NomeDatabase,
                                           const QString& Stampo,
                                           const std::function<void(const QString&)>& Estrai) const {
    const QString Copia = FileDiRipristino(FileDatabase(Sessione.Server(), NomeDatabase), UsoCopia, Stampo);
    try {
        Estrai(Copia);
        PassoSostituzione("copia estratta");
        VerificaIntegrita(Copia);
        PreparaRipristinato(Copia);
        PassoSostituzione("copia pronta");
    } catch (...) {
        RimuoviFileDatabase(Copia);
        throw;
    }
    return Copia;
}

TDanneggiatoConservato TDialettoSQLite::SostituisciDatabase(TUniDB& Sessione, const QString& NomeDatabase,
                                                            const QString& Copia, const QString& Stampo,
                                                            bool Esiste, bool Danneggiato,
                                                            TRipristinoEseguito& Eseguito) const {
    const QString File = FileDatabase(Sessione.Server(), NomeDatabase);
    const QString Vecchio = FileDiRipristino(File, UsoPrecedente, Stampo);
    const QStringList& FileAccessori = Fatti().FileAccessori;
    const auto Errore = [&File](const QString& Causa) {
        return EUniError(QStringLiteral("Impossibile sostituire il file del database: ") + File +
                         (Causa.isEmpty() ? QString() : QStringLiteral(" (") + Causa + u')'));
    };
    // A log or journal left beside the name would be read into the restored file: the old
    // database's is folded into it first (and one without a database is nobody's). A damaged one
    // is not written: it is kept whole, file and journals, under a name of its own, and whole
    // under its name again where the restore does not replace it.
    const QString Conservato = Esiste && Danneggiato ? FileDiRipristino(File, UsoDanneggiato, Stampo) : QString();
    const auto RimettiDanneggiato = [&] {
        if (!Conservato.isEmpty())
            RimettiLogDanneggiato(File, Conservato, FileAccessori);
    };
    try {
        if (!Conservato.isEmpty())
            ConservaFile(File, Conservato, FileAccessori);
        else if (Esiste)
            SvuotaLogFile(File);
        for (const QString& Resto : FileAccessori)
            if (QFile::exists(File + Resto) && !QFile::remove(File + Resto))
                throw Errore(QStringLiteral("file di log in uso"));
        PassoSostituzione("log del database svuotato");
        // The old database stays under a second name until the new one is in place and checked.
        std::error_code e;
        if (Esiste) {
            // One left by a restore stopped earlier is an older copy: the database is under its name.
            QFile::remove(Vecchio);
            std::filesystem::create_hard_link(Percorso(File), Percorso(Vecchio), e);
            if (e && !QFile::copy(File, Vecchio))
                throw Errore(QStringLiteral("copia del database precedente non riuscita"));
        }
        PassoSostituzione("database precedente conservato");
        // One rename over the name: it is the old database or the new one at every moment.
        try {
            PassoSostituzione("spostamento della copia");
            std::filesystem::rename(Percorso(Copia), Percorso(File), e);
            if (e)
                throw Errore(QString::fromStdString(e.message()));
        } catch (...) {
            QFile::remove(Vecchio);
            throw;
        }
    } catch (...) {
        RimettiDanneggiato();
        throw;
    }
    PassoSostituzione("copia al posto del database");
    try {
        VerificaIntegrita(File);
    } catch (...) {
        std::error_code e;
        if (Esiste)
            std::filesystem::rename(Percorso(Vecchio), Percorso(File), e);
        else
            QFile::remove(File);
        RimettiDanneggiato();
        throw;
    }
    PassoSostituzione("copia verificata");
    // Done: so it stays, and is said, whatever stops the process from here on.
    Eseguito.Segno = FileDiRipristino(File, UsoEseguito, Stampo);
    SegnaEseguito(Eseguito);
    PassoSostituzione("ripristino segnato");
    QFile::remove(Vecchio);
    if (Conservato.isEmpty())
        return {};
    return {Conservato, FileConservato(File, Stampo)};
}

void TDialettoSQLite::ConservaDanneggiato(const TDanneggiatoConservato& Conservato) const {
    DaiNomeConservato(Conservato, Fatti().FileAccessori);
}

void TDialettoSQLite::ScartaRipristino(TUniDB&, const QString& Copia) const {
    RimuoviFileDatabase(Copia);
}

void TDialettoSQLite::RipristinoDetto(TUniDB&, const QString& Segno) const {
    if (!QFile::remove(Segno) && QFileInfo::exists(Segno))
        throw EUniError(QStringLiteral("Impossibile eliminare il file ") + Segno);
}

QList<TRipristinoInterrotto> TDialettoSQLite::CompletaSostituzioni(TUniDB& Sessione) const {
    // Versions that named no process in these files are not at work on a folder this one uses: a
    // damaged database they kept is settled as this version's are, once the restores found
    // stopped are, and said where kept.
    static const QRegularExpression Lasciato(QStringLiteral("^(.+)\\.db\\.(") + UsoCopia + u'|' +
                                             UsoPrecedente + u'|' + UsoDanneggiato + u'|' + UsoEseguito +
                                             QStringLiteral(")-((\\d+)(?:-(\\d+@.+))?)$"));
    const QString Server = Sessione.Server();
    const QDir Cartella(CartellaFileDatabase(Server));
    const QStringList& FileAccessori = Fatti().FileAccessori;
    // What one stopped restore left: its files carry the same stamp and process.
    struct TLasciati {
        QString Database, Stampo;
        QMap<QString, QString> File; // by use, the main file's path
    };
    QMap<QString, TLasciati> Ripristini;
    // The damaged databases earlier versions kept, by file.
    struct TRitrovato {
        QString Database, Stampo;
    };
    QMap<QString, TRitrovato> Ritrovati;
    const QFileInfoList Trovati = Cartella.entryInfoList(
        {QLatin1Char('*') + UsoCopia + QStringLiteral("-*"), QLatin1Char('*') + UsoPrecedente + QStringLiteral("-*"),
         QLatin1Char('*') + UsoDanneggiato + QStringLiteral("-*"), QLatin1Char('*') + UsoEseguito + QStringLiteral("-*")},
        QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : Trovati) {
        // An engine's file beside one of them goes with it (and without it, when it went first).
        const QString Nome = FileDellAccessorio(f.fileName(), FileAccessori);
        const QRegularExpressionMatch m = Lasciato.match(Nome);
        if (!m.hasMatch() || (m.hasCaptured(5) && !ProcessoDellaMarcaTerminato(m.captured(5))))
            continue;
        if (m.captured(2) == UsoDanneggiato && !m.hasCaptured(5)) {
            Ritrovati.insert(Cartella.filePath(Nome), {m.captured(1), m.captured(4)});
            continue;
        }
        TLasciati& r = Ripristini[m.captured(1) + u'-' + m.captured(3)];
        r.Database = m.captured(1);
        r.Stampo = m.captured(4);
        r.File.insert(m.captured(2), Cartella.filePath(Nome));
    }
    QList<TRipristinoInterrotto> Esiti;
    for (const TLasciati& r : std::as_const(Ripristini)) {
        const QString File = FileDatabase(Server, r.Database);
        const QString Precedente = r.File.value(UsoPrecedente);
        const QString Danneggiato = r.File.value(UsoDanneggiato);
        const QString Segno = r.File.value(UsoEseguito);
        // How far it went: marked done, it is, whatever it had not removed yet; with the old
        // database set aside, as that tells; without, before it was (its copy still there) or after
        // the restore was done (only the damaged database kept).
        const TPrecedente Esito = !Segno.isEmpty()        ? TPrecedente::Concluso
                                  : !Precedente.isEmpty() ? RimettiPrecedente(File, Precedente, FileAccessori)
                                  : r.File.contains(UsoCopia) ? TPrecedente::AlSuoPosto
                                                              : TPrecedente::Concluso;
        TRipristinoInterrotto Interrotto{r.Database, Esito == TPrecedente::Rimesso};
        // A restore that had done its work is said for its mark, which stays until then, and for the
        // damaged database it kept.
        bool Detto = Esito != TPrecedente::Concluso || !Segno.isEmpty();
        if (!Segno.isEmpty()) {
            Interrotto.Concluso = true;
            Interrotto.Eseguito = LeggiEseguito(Segno);
        }
        if (!Danneggiato.isEmpty() && Esito != TPrecedente::Concluso) {
            RimettiLogDanneggiato(File, Danneggiato, FileAccessori);
        } else if (!Danneggiato.isEmpty()) {
            const QString Tenuto = FileConservato(File, r.Stampo);
            switch (SistemaDanneggiato(File, Danneggiato, Tenuto, FileAccessori)) {
            case TDanneggiato::Tenuto:
                Interrotto.Concluso = Detto = true;
                Interrotto.Conservato = {Danneggiato, Tenuto};
                break;
            case TDanneggiato::Rimesso:
                // Put back by the restore itself, which found its copy unsound in place, then stopped.
                Interrotto.Rimesso = Detto = true;
                break;
            case TDanneggiato::Nessuno:
                break;
            }
        }
        for (const QString& Uso : {UsoCopia, UsoPrecedente})
            if (r.File.contains(Uso))
                RimuoviFileDatabase(r.File.value(Uso));
        if (Detto)
            Esiti << Interrotto;
    }
    // One that is the database under the name is a restore's stopped before it replaced it.
    for (auto i = Ritrovati.cbegin(); i != Ritrovati.cend(); ++i) {
        const QString File = FileDatabase(Server, i->Database);
        const QString Tenuto = FileConservato(File, i->Stampo);
        switch (SistemaDanneggiato(File, i.key(), Tenuto, FileAccessori)) {
        case TDanneggiato::Tenuto:
            Esiti << TRipristinoInterrotto{i->Database, false, false, true, {i.key(), Tenuto}};
            break;
        case TDanneggiato::Rimesso:
            Esiti << TRipristinoInterrotto{i->Database};
            break;
        case TDanneggiato::Nessuno:
            break;
        }
    }
    return Esiti;
}
