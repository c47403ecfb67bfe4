// PostgreSQL's catalog, sessions and backups. The server keeps its own list of sessions
// (pg_stat_activity), a session is its server process; a database's files are the server's
// business, sized through the catalog. A backup is pg_dump's custom archive, restored with
// pg_restore into a new database that then takes the old one's name.

#include "database/dialetti/LibDBDialettoPostgreSQL.h"

#include "framework/LibCartelle.h"
#include "framework/LibGlobals.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <optional>
#include <utility>

namespace {

// How long a start waits for another workstation settling stopped restores.
constexpr int AttesaAltraSistemazioneMs = 60000;

QList<QVector<QVariant>> LeggiPostgreSQLServer(TUniConnection& c, const QString& SQL,
                                               const QVariantList& Valori = {}) {
    return c.Apri({SQL, Valori}).Righe;
}

// A definition with identifiers already checked, sent as it stands.
void EseguiDefinizione(TUniConnection& c, const QString& Testo) {
    TTestoSQL t;
    t.Testo = Testo;
    t.Definizione = true;
    c.EseguiPreparato(t);
}

QString Quotato(const QString& Nome) {
    return IdentificatoreQuotato(Nome.toLower());
}

void RinominaDatabase(TUniConnection& c, const QString& Nome, const QString& NuovoNome) {
    EseguiDefinizione(c, QStringLiteral("alter database ") + Quotato(Nome) + QStringLiteral(" rename to ") +
                             Quotato(NuovoNome));
}

// ---------------------------------------------------------------------------------------------
// The server's programs

QString Programma(const QString& Nome) {
    QString p = QStandardPaths::findExecutable(Nome);
    if (p.isEmpty()) {
        const QFileInfoList Versioni = QDir(QStringLiteral("/usr/lib/postgresql"))
                                           .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (auto i = Versioni.crbegin(); i != Versioni.crend() && p.isEmpty(); ++i)
            p = QStandardPaths::findExecutable(Nome, {i->filePath() + QStringLiteral("/bin")});
    }
    if (p.isEmpty())
        throw EUniError(QStringLiteral("Programma non trovato: ") + Nome);
    return p;
}

// Runs the program with the login of the connection: arguments as a vector, the password only in
// the environment. Throws with the program's own error text when it fails.
void EseguiProgramma(const TUniConnection& c, const QString& Nome, QStringList Argomenti) {
    const TIndirizzoServer s = AnalizzaNomeServer(c.Server());
    Argomenti.prepend(QStringLiteral("--port=") + QString::number(s.Porta));
    Argomenti.prepend(QStringLiteral("--host=") + s.Host);
    if (!c.Utente().isEmpty())
        Argomenti.prepend(QStringLiteral("--username=") + c.Utente());
    Argomenti.prepend(QStringLiteral("--no-password"));
    QProcess p;
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    Ambiente.remove(QStringLiteral("PGPASSWORD"));
    if (!c.Password().isEmpty())
        Ambiente.insert(QStringLiteral("PGPASSWORD"), c.Password());
    p.setProcessEnvironment(Ambiente);
    p.start(Programma(Nome), Argomenti);
    if (!p.waitForStarted())
        throw EUniError(QStringLiteral("Impossibile avviare ") + Nome + QStringLiteral(": ") +
                        p.errorString());
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw EUniError(Nome + QStringLiteral(" non riuscito: ") +
                        QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Server information

QDateTime TDialettoPostgreSQL::DataOraServer(TUniConnection& c) const {
    const auto r = LeggiPostgreSQLServer(c, QStringLiteral("select localtimestamp(3)"));
    return r.isEmpty() ? QDateTime() : r[0][0].toDateTime();
}

QString TDialettoPostgreSQL::Piattaforma(TUniConnection& c) const {
    const auto r = LeggiPostgreSQLServer(c, QStringLiteral("select version()"));
    return r.isEmpty() ? QString() : r[0][0].toString();
}

bool TDialettoPostgreSQL::DimensioneDatabase(TUniConnection& c, const QString& NomeDatabase, bool Log,
                                             double& MB) const {
    // The write-ahead log belongs to the whole server, not to one database.
    if (Log)
        return false;
    const auto r = LeggiPostgreSQLServer(
        c,
        QStringLiteral("select pg_database_size(datname) from pg_database where lower(datname) "
                       "= lower(?)"),
        {NomeDatabase});
    if (r.isEmpty())
        return false;
    MB = r[0][0].toDouble() / (1024.0 * 1024.0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sessions: the server process of each connection, the one thing every login can see of every
// session.

QString TDialettoPostgreSQL::IdentitaSessione(TUniConnection& c) const {
    QSqlDatabase Db = c.Db();
    return QString::number(IdSessione(Db));
}

bool TDialettoPostgreSQL::SessioneAttiva(TUniConnection& c, const QString& Identita) const {
    bool Ok = false;
    const int Pid = Identita.toInt(&Ok);
    return Ok &&
           !LeggiPostgreSQLServer(c, QStringLiteral("select 1 from pg_stat_activity where pid = ?"), {Pid})
                .isEmpty();
}

TUniDB::TListaUtentiConnessi TDialettoPostgreSQL::UtentiConnessi(TUniConnection& c, const QString&) const {
    TUniDB::TListaUtentiConnessi Lista;
    const auto Righe = LeggiPostgreSQLServer(
        c, QStringLiteral("select coalesce(client_hostname, host(client_addr), ''), "
                          "coalesce(application_name, ''), pid, coalesce(usename, '') from "
                          "pg_stat_activity where datname = current_database() and "
                          "backend_type = 'client backend' order by backend_start"));
    for (const auto& r : Righe) {
        // The program's sessions name themselves "program@computer"; others (a console, a
        // maintenance tool) are known by the address they come from.
        const QString Applicazione = r[1].toString();
        const qsizetype Chiocciola = Applicazione.lastIndexOf(u'@');
        Lista << TUniDB::TUtenteConnesso{Chiocciola < 0 ? r[0].toString() : Applicazione.mid(Chiocciola + 1),
                                         Chiocciola < 0 ? Applicazione : Applicazione.left(Chiocciola),
                                         r[2].toString(), r[3].toString()};
    }
    return Lista;
}

// ---------------------------------------------------------------------------------------------
// Tables

void TDialettoPostgreSQL::RinominaTabella(TUniConnection& c, const QString& NomeOld, const QString& NomeNew,
                                          bool ConIndice, const QString& NomeIndiceOld,
                                          const QString& NomeIndiceNew) const {
    c.Esegui(QStringLiteral("alter table ") + NomeOld + QStringLiteral(" rename to ") + NomeNew);
    if (ConIndice)
        c.Esegui(QStringLiteral("alter index ") + NomeIndiceOld + QStringLiteral(" rename to ") +
                 NomeIndiceNew);
}

void TDialettoPostgreSQL::ImpostaDefaultColonne(TUniConnection& c, const QString& Tabella,
                                                const QList<TDefaultColonna>& Colonne) const {
    for (const TDefaultColonna& Colonna : Colonne)
        if (Colonna.Cambiato)
            c.Esegui(QStringLiteral("alter table ") + Tabella + QStringLiteral(" alter column ") +
                     Colonna.Nome +
                     (Colonna.Default.isEmpty() ? QStringLiteral(" drop default")
                                                : QStringLiteral(" set default ") + Colonna.Default));
}

// ---------------------------------------------------------------------------------------------
// Backup and restore

void TDialettoPostgreSQL::CopiaDatabase(TUniConnection& c, const QString& NomeDatabase,
                                        const QString& FileCopia, bool Verifica) const {
    EseguiProgramma(c, QStringLiteral("pg_dump"),
                    {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                     QStringLiteral("--file=") + FileCopia,
                     QStringLiteral("--dbname=") + NomeDatabase.toLower()});
    if (Verifica) // the archive's table of contents must read back
        EseguiProgramma(c, QStringLiteral("pg_restore"), {QStringLiteral("--list"), FileCopia});
}

// One row of the journal of the restores under way.
struct TRigaSostituzione {
    // The name the swap gives the copy: empty while the copy is only made, and once the swap is done.
    QString Database;
    QString Vecchio; // the old database set aside by the swap; empty where there is none
    QString Copia;
    QString Sessione;
    // The database the restore is for, from the making of its copy until it has been said done.
    QString Ripristinato;
    // Once the swap is done, until the restore has been said: the backup and when (ISO text).
    QString Backup;
    QString Eseguito;
};

// Whether another session runs a statement that names one of these databases.
bool IstruzioneInCorso(TUniConnection& c, const QStringList& Nomi) {
    for (const QString& Nome : Nomi)
        if (!Nome.isEmpty() &&
            !LeggiPostgreSQLServer(c,
                                   QStringLiteral("select 1 from pg_stat_activity where state <> 'idle' and "
                                                  "pid <> pg_backend_pid() and position(? in lower(query)) > 0"),
                                   {Nome.toLower()})
                 .isEmpty())
            return true;
    return false;
}

// The journal of the restores under way, in the lock store: one row per restore, with the session
// that makes it, written before its copy is made and removed after its swap's last step.
class TGiornaleSostituzioni {
public:
    explicit TGiornaleSostituzioni(TUniDB& Sessione)
        : FConnessione(Sessione.Connessione()->Dialetto().Nuovo()) {
        TUniConnection& s = *Sessione.Connessione();
        QSqlDatabase Db = s.Db();
        const TDialettoDB& d = s.Dialetto();
        if (!d.EsisteDatabase(s.Server(), Db, DatabaseStoreLocks))
            d.CreaDatabase(s.Server(), Db, DatabaseStoreLocks);
        FConnessione.Connetti(s.Server(), s.Utente(), s.Password(), DatabaseStoreLocks);
        // The journal of an earlier version did not name the database while its copy was made, nor
        // keep a restore done until it was said.
        if (!Esiste())
            return;
        for (const QString& Colonna : ColonneAggiunte)
            if (LeggiPostgreSQLServer(FConnessione,
                                      QStringLiteral("select 1 from information_schema.columns where table_schema = "
                                                     "current_schema() and table_name = ? and column_name = ?"),
                                      {Tabella, Colonna.section(u' ', 0, 0)})
                    .isEmpty())
                FConnessione.EseguiPreparato(
                    {QStringLiteral("alter table ") + Tabella + QStringLiteral(" add column if not exists ") + Colonna,
                     {}});
    }

    // The row names this journal's own connection as the restore's session.
    void Scrivi(const QString& Ripristinato, const QString& Database, const QString& Vecchio, const QString& Copia) {
        const QString Sessione = FConnessione.Dialetto().IdentitaSessione(FConnessione);
        if (!Esiste())
            FConnessione.EseguiPreparato(
                {QStringLiteral("create table if not exists ") + Tabella +
                     QStringLiteral(" (database varchar(128) not null, vecchio varchar(128) "
                                    "not null, copia varchar(128) not null, sessione "
                                    "varchar(64) not null, ") +
                     ColonneAggiunte.join(QStringLiteral(", ")) + u')',
                 {}});
        // The copy's row, written before it was made, becomes the swap's in the same statement.
        FConnessione.EseguiPreparato(
            {QStringLiteral("with fatta as (delete from ") + Tabella +
                 QStringLiteral(" where copia = ?) insert into ") + Tabella +
                 // A restore into a new name has no old database: its column holds an empty name.
                 QStringLiteral(" (database, vecchio, copia, sessione, ripristinato) values (coalesce(?, ''), "
                                "coalesce(?, ''), ?, ?, ?)"),
             {Copia, Database, Vecchio, Copia, Sessione, Ripristinato}});
    }
    void Cancella(const QString& Copia) {
        FConnessione.EseguiPreparato(
            {QStringLiteral("delete from ") + Tabella + QStringLiteral(" where copia = ?"), {Copia}});
    }
    // The swap is done: all that is left of it is the old database, to be dropped as a copy is, under
    // Segno (its name; the copy's, gone, where there was none), and the restore to be said
    // (RipristinoDetto).
    void Concludi(const QString& Copia, const QString& Segno, const QString& Ripristinato,
                  const TRipristinoEseguito& Eseguito) {
        FConnessione.EseguiPreparato(
            {QStringLiteral("update ") + Tabella +
                 QStringLiteral(" set database = '', vecchio = '', ripristinato = ?, copia = ?, backup = ?, "
                                "eseguito = ? where copia = ?"),
             {Ripristinato, Segno, Eseguito.Backup, Eseguito.Data.toString(Qt::ISODate), Copia}});
    }
    // The restore done has been said: what is left of its row is an old database to drop.
    void Detto(const QString& Segno) {
        FConnessione.EseguiPreparato({QStringLiteral("update ") + Tabella +
                                          QStringLiteral(" set ripristinato = '', backup = '', eseguito = '' "
                                                         "where copia = ?"),
                                      {Segno}});
    }
    // The row becomes the session Sessione's: other connections leave it to that one.
    void Reclama(const QString& Copia, const QString& Sessione) {
        FConnessione.EseguiPreparato(
            {QStringLiteral("update ") + Tabella + QStringLiteral(" set sessione = ? where copia = ?"),
             {Sessione, Copia}});
    }
    QList<TRigaSostituzione> Righe() { return Esiste() ? Leggi({}, {}) : QList<TRigaSostituzione>(); }
    // The row of one copy as it stands now; none once it is gone.
    std::optional<TRigaSostituzione> Riga(const QString& Copia) {
        const QList<TRigaSostituzione> r = Leggi(QStringLiteral(" where copia = ?"), {Copia});
        return r.isEmpty() ? std::nullopt : std::optional(r.first());
    }

private:
    bool Esiste() {
        return !LeggiPostgreSQLServer(FConnessione,
                                      QStringLiteral("select 1 where to_regclass(?) is not null"), {Tabella})
                    .isEmpty();
    }
    QList<TRigaSostituzione> Leggi(const QString& Condizione, const QVariantList& Valori) {
        QList<TRigaSostituzione> r;
        for (const auto& v : LeggiPostgreSQLServer(
                 FConnessione,
                 QStringLiteral("select database, vecchio, copia, sessione, ripristinato, backup, eseguito from ") +
                     Tabella + Condizione,
                 Valori))
            r.append({v[0].toString(), v[1].toString(), v[2].toString(), v[3].toString(), v[4].toString(),
                      v[5].toString(), v[6].toString()});
        return r;
    }

    const QString Tabella = QStringLiteral("zov_sostituzioni");
    // The columns later versions added, with their definitions.
    const QStringList ColonneAggiunte = {QStringLiteral("ripristinato varchar(128) not null default ''"),
                                         QStringLiteral("backup varchar(1024) not null default ''"),
                                         QStringLiteral("eseguito varchar(32) not null default ''")};
    TUniConnection FConnessione;
};

QString TDialettoPostgreSQL::PreparaRipristino(TUniDB& Sessione, const QString& NomeDatabase,
                                               const QString& Stampo,
                                               const std::function<void(const QString&)>& Estrai) const {
    const QString Copia = NomeDatabase.left(36).toLower() + QStringLiteral("_rip_") + Stampo;
    const QString Archivio = QDir(PrgConf.Dirs.Temp.isEmpty() ? QDir::tempPath() : CartellaTemp())
                                 .filePath(Copia + QStringLiteral(".dump"));
    FGiornaleRipristino = std::make_shared<TGiornaleSostituzioni>(Sessione);
    TGiornaleSostituzioni& Giornale = *FGiornaleRipristino;
    bool Creata = false;
    try {
        // A copy whose process stops while it is made is the next connection's to drop, and to say.
        Giornale.Scrivi(NomeDatabase, {}, {}, Copia);
        Estrai(Archivio);
        PassoSostituzione("copia estratta");
        if (!Sessione.CreaDatabase(Copia))
            throw EUniError(QStringLiteral("Impossibile creare il database di appoggio"));
        Creata = true;
        EseguiProgramma(*Sessione.Connessione(), QStringLiteral("pg_restore"),
                        {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"),
                         QStringLiteral("--dbname=") + Copia, Archivio});
        PassoSostituzione("copia pronta");
    } catch (...) {
        QFile::remove(Archivio);
        if (!Creata || Sessione.EliminaDatabase(Copia))
            Giornale.Cancella(Copia);
        FGiornaleRipristino.reset();
        throw;
    }
    QFile::remove(Archivio);
    return Copia;
}

// On a server a database found damaged is not kept beside the restored one: its old database is
// dropped, as any other's, once the swap is done.
TDanneggiatoConservato TDialettoPostgreSQL::SostituisciDatabase(TUniDB& Sessione, const QString& NomeDatabase,
                                                                const QString& Copia, const QString& Stampo,
                                                                bool Esiste, bool,
                                                                TRipristinoEseguito& Eseguito) const {
    TUniConnection& c = *Sessione.Connessione();
    const QString Vecchio = NomeDatabase.left(36).toLower() + QStringLiteral("_old_") + Stampo;
    // The server renames one database at a time: the journal tells the next connection how to
    // finish or undo a swap stopped between the two renames. It is the one the copy was made
    // under, whose session lasts until the swap ends.
    std::shared_ptr<TGiornaleSostituzioni> Giornale = std::exchange(FGiornaleRipristino, nullptr);
    if (!Giornale)
        Giornale = std::make_shared<TGiornaleSostituzioni>(Sessione);
    Giornale->Scrivi(NomeDatabase, NomeDatabase, Esiste ? Vecchio : QString(), Copia);
    PassoSostituzione("giornale scritto");
    if (Esiste)
        RinominaDatabase(c, NomeDatabase, Vecchio);
    PassoSostituzione("database precedente rinominato");
    try {
        PassoSostituzione("spostamento della copia");
        RinominaDatabase(c, Copia, NomeDatabase);
    } catch (...) {
        if (Esiste)
            RinominaDatabase(c, Vecchio, NomeDatabase);
        Giornale->Cancella(Copia);
        throw;
    }
    PassoSostituzione("copia al posto del database");
    // The restore is done: its row marks it so until it is said, whatever stops the process from here
    // on; the journal's session names the row as this restore's until then. An old database that
    // cannot be dropped now is left with the row, for a later connection to drop.
    Eseguito.Segno = Esiste ? Vecchio : Copia;
    Giornale->Concludi(Copia, Eseguito.Segno, NomeDatabase, Eseguito);
    FGiornaleRipristino = Giornale;
    PassoSostituzione("restore concluso");
    if (Esiste && Sessione.EliminaDatabase(Vecchio))
        PassoSostituzione("database precedente eliminato");
    return {};
}

void TDialettoPostgreSQL::RipristinoDetto(TUniDB& Sessione, const QString& Segno) const {
    std::shared_ptr<TGiornaleSostituzioni> Giornale = std::exchange(FGiornaleRipristino, nullptr);
    if (!Giornale)
        Giornale = std::make_shared<TGiornaleSostituzioni>(Sessione);
    if (Sessione.EsisteDatabase(Segno) && !Sessione.EliminaDatabase(Segno))
        Giornale->Detto(Segno);
    else
        Giornale->Cancella(Segno);
}

QList<TRipristinoInterrotto> TDialettoPostgreSQL::CompletaSostituzioni(TUniDB& Sessione) const {
    TUniConnection& c = *Sessione.Connessione();
    QSqlDatabase Db = c.Db();
    if (!EsisteDatabase(c.Server(), Db, DatabaseStoreLocks))
        return {};
    // Workstations that connect at once settle each stopped restore once: the others wait, then
    // find its row gone, rather than drop or rename a database the first one has just handled.
    // Dropping and renaming databases on a busy server outlasts the session's lock time-out, which
    // must not fail a start: the wait has a bound of its own.
    const QDeadlineTimer Attesa(AttesaAltraSistemazioneMs);
    while (!LeggiPostgreSQLServer(c, QStringLiteral("select pg_try_advisory_lock(hashtext('zov-ripristini'))"))
                .value(0)
                .value(0)
                .toBool()) {
        if (Attesa.hasExpired())
            throw EUniError(QStringLiteral("Un'altra postazione sta completando un ripristino interrotto e non ha "
                                           "finito entro ") +
                            QString::number(AttesaAltraSistemazioneMs / 1000) + QStringLiteral(" secondi"));
        QThread::msleep(100);
    }
    const auto Rilascia = qScopeGuard([&c] {
        try {
            LeggiPostgreSQLServer(c, QStringLiteral("select pg_advisory_unlock(hashtext('zov-ripristini'))"));
        } catch (const EUniError&) {
            // A connection gone takes its session's lock with it.
        }
    });
    TGiornaleSostituzioni Giornale(Sessione);
    QList<TRipristinoInterrotto> Interrotti;
    for (const TRigaSostituzione& Letta : Giornale.Righe()) {
        // A restore whose session still works is under way, not stopped.
        if (SessioneAttiva(c, Letta.Sessione))
            continue;
        // Until its session ended the restore went on writing its row (a copy's row becomes its
        // swap's): what it did is read from the row as the session left it, never as it was when
        // the list was read.
        const std::optional<TRigaSostituzione> Riga = Giornale.Riga(Letta.Copia);
        if (!Riga || Riga->Sessione != Letta.Sessione)
            continue;
        const QString &Database = Riga->Database, &Vecchio = Riga->Vecchio, &Copia = Riga->Copia;
        const auto Esiste = [&](const QString& Nome) {
            return !Nome.isEmpty() && EsisteDatabase(c.Server(), Db, Nome);
        };
        // Done and not said: the old database it left goes (once no statement of the stopped program
        // names it), and the row, this session's from now, waits until the restore is said.
        if (!Riga->Backup.isEmpty()) {
            if (IstruzioneInCorso(c, {Copia}))
                continue;
            if (Esiste(Copia))
                EliminaDatabase(c.Server(), Db, Copia);
            Giornale.Reclama(Copia, IdentitaSessione(c));
            TRipristinoInterrotto Concluso{Riga->Ripristinato};
            Concluso.Concluso = true;
            Concluso.Eseguito = {Riga->Backup, QDateTime::fromString(Riga->Eseguito, Qt::ISODate), Copia};
            Interrotti.append(Concluso);
            continue;
        }
        // A copy still written by the restore program of a stopped session is dropped once that
        // program is done.
        if (Database.isEmpty() && Esiste(Copia) &&
            !LeggiPostgreSQLServer(c, QStringLiteral("select 1 from pg_stat_activity where datname = ?"),
                                   {Copia})
                 .isEmpty())
            continue;
        // A statement the server still runs for the stopped program (a copy being created, a
        // database being renamed or dropped) ends as it would have: the restore is settled by a
        // later connection, once what it names is as that statement leaves it.
        if (IstruzioneInCorso(c, {Copia, Vecchio}))
            continue;
        // Stopped once the old database was set aside: it takes its name back from the restored
        // copy. Stopped before, with no old database (a restore into a new name), the restored
        // copy, complete before its swap began, takes the name.
        const bool Rimesso = Esiste(Vecchio);
        if (Rimesso) {
            if (Esiste(Database))
                EliminaDatabase(c.Server(), Db, Database);
            RinominaDatabase(c, Vecchio, Database);
        } else if (!Database.isEmpty() && !Esiste(Database) && Esiste(Copia)) {
            RinominaDatabase(c, Copia, Database);
        }
        // Whatever is left beside the database under the restore's other names is not the database:
        // a copy that had not taken the name replaced nothing, nor did one never made.
        const bool Scartata = Esiste(Copia);
        if (Scartata)
            EliminaDatabase(c.Server(), Db, Copia);
        Giornale.Cancella(Copia);
        if (Rimesso)
            Interrotti.append({Database, true});
        else if (!Riga->Ripristinato.isEmpty() && (Database.isEmpty() || Scartata))
            Interrotti.append({Riga->Ripristinato, false});
    }
    return Interrotti;
}

void TDialettoPostgreSQL::ScartaRipristino(TUniDB& Sessione, const QString& Copia) const {
    const std::shared_ptr<TGiornaleSostituzioni> Giornale = std::exchange(FGiornaleRipristino, nullptr);
    if (!Sessione.EliminaDatabase(Copia) || !Giornale)
        return;
    // A row left without its copy is the next connection's to remove.
    try {
        Giornale->Cancella(Copia);
    } catch (const EUniError&) {
    }
}
