// What the table routines do differently on the two engines: column types, temporary tables,
// the catalog (columns, indexes, defaults), renames, files and the sessions on a database.
//
// Column types: a text column refuses a longer text on both engines (SQLite through a length
// check of its own). Decimals are "decimal(p,s)", dates "date", memos "text".
//
// Temporary tables: "#name" is a temporary table of the connection (invisible to the others,
// dropped by the engine with the connection); "##name" is a table of the database recorded in
// zov_tabelle_globali with the session that made it, and dropped by the next session that finds
// its maker gone.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBValori.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibEccezioni.h"
#include "platform/Ambiente.h"
#include "platform/Processi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

const QString TabellaGlobali = QStringLiteral("zov_tabelle_globali");
const QString TabellaPresenze = QStringLiteral("zov_presenze");

bool IsPostgreSQL(const TUniDB& Sessione) {
    return Sessione.Connessione() && Sessione.Connessione()->Dialetto().Motore() == mdPostgreSQL;
}

// Engine text with "?" placeholders, sent as it stands.
QList<QVector<QVariant>> Leggi(TUniConnection* c, const QString& SQL, const QVariantList& Valori = {}) {
    return c->Apri({SQL, Valori}).Righe;
}
int Esegui(TUniConnection* c, const QString& SQL, const QVariantList& Valori = {}) {
    return c->EseguiPreparato({SQL, Valori});
}
// Program text (names of temporary tables quoted, literals bound) sent through the checks.
int EseguiTesto(TUniConnection* c, const QString& SQL) {
    return c->Esegui(SQL);
}

// How the engine stores the name: temporary names and PostgreSQL names are lower case.
QString NomeCatalogo(const QString& Nome) {
    return Nome.toLower();
}
// A name for PostgreSQL's to_regclass: quoted, so that "#" names resolve too.
QString NomeRegclass(const QString& Nome) {
    return IdentificatoreQuotato(NomeCatalogo(Nome));
}

// The identity of this process's session: the engine's own for PostgreSQL, host and process for
// SQLite (one workstation, any number of processes).
QString IdentitaProcesso() {
    return NomeComputerSistema() + u':' + QString::number(QCoreApplication::applicationPid());
}

bool ProcessoDellIdentitaVivo(const QString& Identita) {
    const int i = int(Identita.lastIndexOf(u':'));
    if (i < 0 || Identita.left(i) != NomeComputerSistema())
        return true; // another machine: nothing can be said, keep it
    bool Ok = false;
    const qint64 Pid = Identita.mid(i + 1).section(u'/', 0, 0).toLongLong(&Ok);
    return Ok && ProcessoVivo(Pid);
}

// The server process of the connection: the one thing every login can see of every session.
QString IdentitaSessionePG(TUniConnection* c) {
    const auto r = Leggi(c, QStringLiteral("select pg_backend_pid()"));
    return r.isEmpty() ? QString() : r[0][0].toString();
}

QString CartellaServer(const TUniDB& Sessione) {
    return AnalizzaNomeServer(Sessione.Server()).Host;
}

} // namespace

QString TUniDB::TipoColonnaSQL(const TCampoDef& Campo) {
    // The session's dialect turns the types into the engine's own when the table is created
    // (case-insensitive text, a length PostgreSQL can report); SQLite also gets the length check
    // it does not make by itself.
    QString Tipo = TipoSQLCampo(Campo);
    if (Campo.Tipo == tcText && Campo.Size > 0 && !IsPostgreSQL(*this))
        Tipo += QStringLiteral(" check (length(") + Campo.Nome + QStringLiteral(") <= ") +
                QString::number(Campo.Size) + u')';
    return Tipo;
}

QString TUniDB::TestoCreaTabella(const QString& NomeTabella, const QString& Colonne) {
    return (IsTabellaTempLocale(NomeTabella) ? QStringLiteral("create temporary table ")
                                             : QStringLiteral("create table ")) +
           NomeTabella + u' ' + Colonne;
}

void TUniDB::DopoCreaTabella(const QString& NomeTabella) {
    if (!IsTabellaTempGlobale(NomeTabella))
        return;
    TUniConnection* c = FConnessione.get();
    Esegui(c, QStringLiteral("create table if not exists ") + TabellaGlobali +
                  QStringLiteral(" (nome varchar(80) primary key, sessione varchar(200))"));
    const QString Sessione = IsPostgreSQL(*this) ? IdentitaSessionePG(c) : IdentitaProcesso();
    Esegui(c, QStringLiteral("delete from ") + TabellaGlobali + QStringLiteral(" where nome = ?"),
           {NomeCatalogo(NomeTabella)});
    Esegui(c,
           QStringLiteral("insert into ") + TabellaGlobali +
               QStringLiteral(" (nome, sessione) values (?, ?)"),
           {NomeCatalogo(NomeTabella), Sessione});
}

void TUniDB::EliminaTabelleGlobaliOrfane() {
    TUniConnection* c = FConnessione.get();
    const TDialettoDB& d = c->Dialetto();
    QSqlDatabase Db = QSqlDatabase::database(c->NomeConnessione(), false);
    if (!d.EsisteTabella(Db, TabellaGlobali))
        return;
    const bool PG = IsPostgreSQL(*this);
    QStringList Vive;
    if (PG)
        for (const auto& r : Leggi(c, QStringLiteral("select pid from pg_stat_activity")))
            Vive << r[0].toString();
    for (const auto& r : Leggi(c, QStringLiteral("select nome, sessione from ") + TabellaGlobali)) {
        const QString Nome = r[0].toString();
        const QString Sessione = r[1].toString();
        const bool Orfana = PG ? !Vive.contains(Sessione) : !ProcessoDellIdentitaVivo(Sessione);
        const bool Esiste = d.EsisteTabella(Db, Nome);
        if (!Orfana && Esiste)
            continue;
        if (Esiste)
            Esegui(c, QStringLiteral("drop table ") + IdentificatoreQuotato(Nome));
        Esegui(c, QStringLiteral("delete from ") + TabellaGlobali + QStringLiteral(" where nome = ?"),
               {Nome});
    }
}

QList<TDefCampo> TUniDB::DescriviTabella(const QString& NomeTabella) {
    // Both dialects describe a table's columns with their declared lengths and scales.
    const std::vector<TTestoSQL> t =
        AnalizzaTestoSQL(QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" where 1=0"));
    return FConnessione->Apri(t.front()).Colonne;
}

QStringList TUniDB::ListaTabelleDatabase() {
    const QString SQL =
        IsPostgreSQL(*this)
            ? QStringLiteral("select table_name from information_schema.tables where "
                             "table_schema = current_schema() and table_name not in (?, ?)")
            : QStringLiteral("select name from sqlite_master where type in ('table', 'view') and "
                             "name not like 'sqlite\\_%' escape '\\' and name not in (?, ?) "
                             "order by rowid");
    QStringList r;
    for (const auto& Riga : Leggi(FConnessione.get(), SQL, {TabellaGlobali, TabellaPresenze}))
        r << Riga[0].toString();
    return r;
}

QStringList TUniDB::IndiciTabella(const QString& NomeTabella) {
    const QString SQL =
        IsPostgreSQL(*this)
            ? QStringLiteral("select c.relname from pg_index i join pg_class c on c.oid = "
                             "i.indexrelid where i.indrelid = to_regclass(?) order by c.relname")
            : QStringLiteral("select name from (select name, tbl_name from sqlite_master where "
                             "type = 'index' union all select name, tbl_name from "
                             "sqlite_temp_master where type = 'index') where tbl_name = ? collate "
                             "nocase order by name");
    const QString Nome = IsPostgreSQL(*this) ? NomeRegclass(NomeTabella) : NomeCatalogo(NomeTabella);
    QStringList r;
    for (const auto& Riga : Leggi(FConnessione.get(), SQL, {Nome}))
        r << Riga[0].toString();
    return r;
}

QString TUniDB::TestoRebuildIndice(const QString& NomeIndice) {
    return (IsPostgreSQL(*this) ? QStringLiteral("reindex index ") : QStringLiteral("reindex ")) + NomeIndice;
}

bool TUniDB::RinominaTabellaMotore(const QString& NomeTabellaOld, const QString& NomeTabellaNew) {
    TUniConnection* c = FConnessione.get();
    const QString IndiceOld = CreaNomeIndice(NomeTabellaOld);
    const QString IndiceNew = CreaNomeIndice(NomeTabellaNew);
    const bool HaIndice =
        IndiciTabella(NomeTabellaOld).contains(NomeCatalogo(IndiceOld), Qt::CaseInsensitive);
    // The index goes with its table, so that the old name can be created again with its index.
    if (IsPostgreSQL(*this)) {
        EseguiTesto(c, QStringLiteral("alter table ") + NomeTabellaOld + QStringLiteral(" rename to ") +
                           NomeTabellaNew);
        if (HaIndice)
            EseguiTesto(c, QStringLiteral("alter index ") + IndiceOld + QStringLiteral(" rename to ") +
                               IndiceNew);
        return true;
    }
    QString Definizione;
    if (HaIndice) {
        const auto r = Leggi(c,
                             QStringLiteral("select sql from sqlite_master where type = 'index' and "
                                            "name = ? collate nocase union all select sql from "
                                            "sqlite_temp_master where type = 'index' and name = ? "
                                            "collate nocase"),
                             {NomeCatalogo(IndiceOld), NomeCatalogo(IndiceOld)});
        Definizione = r.isEmpty() ? QString() : r[0][0].toString();
        EseguiTesto(c, QStringLiteral("drop index ") + IndiceOld);
    }
    EseguiTesto(c, QStringLiteral("alter table ") + NomeTabellaOld + QStringLiteral(" rename to ") +
                       NomeTabellaNew);
    if (!Definizione.isEmpty()) {
        // "create [unique] index <old>_idx on <old> (...)" with the new names.
        static const QRegularExpression Re(
            QStringLiteral("^\\s*create\\s+(unique\\s+)?index\\s+\\S+\\s+on\\s+\\S+\\s*\\("),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = Re.match(Definizione);
        if (m.hasMatch())
            EseguiTesto(c, QStringLiteral("create ") + m.captured(1) + QStringLiteral("index ") + IndiceNew +
                               QStringLiteral(" on ") + NomeTabellaNew + QStringLiteral(" (") +
                               Definizione.mid(m.capturedEnd()));
    }
    return true;
}

QStringList TUniDB::ColonneConDefault(const QString& NomeTabella) {
    const bool PG = IsPostgreSQL(*this);
    const QString SQL =
        PG ? QStringLiteral("select a.attname from pg_attrdef d join pg_attribute a on a.attrelid = "
                            "d.adrelid and a.attnum = d.adnum where d.adrelid = to_regclass(?) "
                            "order by a.attnum")
           : QStringLiteral("select name from pragma_table_info(?) where dflt_value is not null "
                            "order by cid");
    QStringList r;
    for (const auto& Riga :
         Leggi(FConnessione.get(), SQL, {PG ? NomeRegclass(NomeTabella) : NomeCatalogo(NomeTabella)}))
        r << Riga[0].toString();
    return r;
}

bool TUniDB::ImpostaDefaultColonne(const QString& NomeTabella, const QStringList& Colonne,
                                   const QStringList& Default) {
    TUniConnection* c = FConnessione.get();
    if (IsPostgreSQL(*this)) {
        for (int i = 0; i < Colonne.size(); ++i)
            EseguiTesto(c, QStringLiteral("alter table ") + NomeTabella + QStringLiteral(" alter column ") +
                               Colonne[i] +
                               (Default[i].isEmpty() ? QStringLiteral(" drop default")
                                                     : QStringLiteral(" set default ") + Default[i]));
        return true;
    }
    // SQLite cannot change a column's default: the table is built again with the same columns
    // and rows, and its index.
    const TListaCampiDef Lista = GetListaCampiTabella(NomeTabella);
    if (Lista.isEmpty())
        return false;
    static const QRegularExpression ReDefault(QStringLiteral("\\s+default\\s+('[^']*'|\\S+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QStringList ConDefault = ColonneConDefault(NomeTabella);
    QStringList Righe;
    for (const TCampoDef& Campo : Lista) {
        QString Tipo = TipoColonnaSQL(Campo);
        if (Tipo.isEmpty())
            return false;
        Tipo.remove(ReDefault);
        const int i =
            int(Colonne.indexOf(QRegularExpression(u'^' + QRegularExpression::escape(Campo.Nome) + u'$',
                                                   QRegularExpression::CaseInsensitiveOption)));
        const bool Aveva = ConDefault.contains(Campo.Nome, Qt::CaseInsensitive);
        QString Valore;
        if (i >= 0)
            Valore = Default[i];
        else if (Aveva)
            Valore = InfoTipoCampo(Campo.Tipo)->Default;
        Righe << Campo.Nome + u' ' + Tipo +
                     (Valore.isEmpty() ? QString() : QStringLiteral(" default ") + Valore);
    }
    const auto Indici = Leggi(c,
                              QStringLiteral("select sql from sqlite_master where type = 'index' and "
                                             "tbl_name = ? collate nocase and sql is not null union "
                                             "all select sql from sqlite_temp_master where type = "
                                             "'index' and tbl_name = ? collate nocase and sql is not null"),
                              {NomeCatalogo(NomeTabella), NomeCatalogo(NomeTabella)});
    const QString Appoggio = IsTabellaTempLocale(NomeTabella) ? QStringLiteral("#zov_ricostruzione")
                                                              : QStringLiteral("zov_ricostruzione");
    // The copy is a local temporary table when the table is one: the names are alike in that.
    EseguiTesto(c, TestoCreaTabella(Appoggio, u'(' + Righe.join(QStringLiteral(", ")) + u')'));
    EseguiTesto(c,
                QStringLiteral("insert into ") + Appoggio + QStringLiteral(" select * from ") + NomeTabella);
    EseguiTesto(c, QStringLiteral("drop table ") + NomeTabella);
    EseguiTesto(c, QStringLiteral("alter table ") + Appoggio + QStringLiteral(" rename to ") + NomeTabella);
    for (const auto& r : Indici)
        Esegui(c, r[0].toString());
    return true;
}

double TUniDB::DimensioneFileMB(const QString& NomeDatabase, const QString& NomeFile, bool Limite,
                                bool& Trovato) {
    // Files grow without a limit on both engines: the limit of a found file is "unlimited",
    // written as the catalog writes it (-1 pages).
    constexpr double Illimitato = -1.0 * 8 / 1024;
    Trovato = false;
    const bool Dati = NomeFile.compare(NomeDatabase, Qt::CaseInsensitive) == 0;
    const bool Log = NomeFile.compare(NomeDatabase + QStringLiteral("_log"), Qt::CaseInsensitive) == 0;
    if (IsPostgreSQL(*this)) {
        // The write-ahead log belongs to the whole server, not to one database.
        if (!Dati)
            return 0;
        const auto r = Leggi(FConnessione.get(),
                             QStringLiteral("select pg_database_size(datname) from pg_database "
                                            "where lower(datname) = lower(?)"),
                             {NomeDatabase});
        if (r.isEmpty())
            return 0;
        Trovato = true;
        return Limite ? Illimitato : r[0][0].toDouble() / (1024.0 * 1024.0);
    }
    if (!Dati && !Log)
        return 0;
    const QString File = QDir(CartellaServer(*this)).filePath(NomeDatabase.toLower() + QStringLiteral(".db"));
    if (!QFileInfo::exists(File))
        return 0;
    Trovato = true;
    if (Limite)
        return Illimitato;
    return double(QFileInfo(Dati ? File : File + QStringLiteral("-wal")).size()) / (1024.0 * 1024.0);
}

QDateTime TUniDB::LeggiDataOraServer() {
    if (!IsPostgreSQL(*this))
        return Adesso(); // the "server" is this machine
    const auto r = Leggi(FConnessione.get(), QStringLiteral("select localtimestamp(3)"));
    return r.isEmpty() ? QDateTime() : r[0][0].toDateTime();
}

QStringList TUniDB::LeggiProprietaServer() {
    TUniConnection* c = FConnessione.get();
    QSqlDatabase Db = QSqlDatabase::database(c->NomeConnessione(), false);
    const bool PG = IsPostgreSQL(*this);
    QString Piattaforma = QSysInfo::prettyProductName();
    if (PG) {
        const auto r = Leggi(c, QStringLiteral("select version()"));
        Piattaforma = r.isEmpty() ? QString() : r[0][0].toString();
    }
    return {QStringLiteral("ProductName"),    PG ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"),
            QStringLiteral("ProductVersion"), c->Dialetto().VersioneServer(Db),
            QStringLiteral("Platform"),       Piattaforma};
}

TUniDB::TListaUtentiConnessi TUniDB::LeggiUtentiConnessi() {
    TUniConnection* c = FConnessione.get();
    TListaUtentiConnessi Lista;
    if (IsPostgreSQL(*this)) {
        const auto Righe =
            Leggi(c, QStringLiteral("select coalesce(client_hostname, host(client_addr), ''), "
                                    "coalesce(application_name, ''), pid, coalesce(usename, '') from "
                                    "pg_stat_activity where datname = current_database() and backend_type "
                                    "= 'client backend' order by backend_start"));
        for (const auto& r : Righe)
            Lista << TUtenteConnesso{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()};
        return Lista;
    }
    RegistraPresenza();
    const auto Righe = Leggi(c, QStringLiteral("select sessione, host, programma, processo, utente from ") +
                                    TabellaPresenze + QStringLiteral(" order by rowid"));
    for (const auto& r : Righe) {
        if (!ProcessoDellIdentitaVivo(r[0].toString())) {
            // A process that ended without saying goodbye does not count.
            Esegui(c,
                   QStringLiteral("delete from ") + TabellaPresenze + QStringLiteral(" where sessione = ?"),
                   {r[0]});
            continue;
        }
        Lista << TUtenteConnesso{r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()};
    }
    return Lista;
}

void TUniDB::RegistraPresenza() {
    if (!Connesso() || IsPostgreSQL(*this) || GetNomeDatabase().isEmpty())
        return;
    try {
        TUniConnection* c = FConnessione.get();
        Esegui(c, QStringLiteral("create table if not exists ") + TabellaPresenze +
                      QStringLiteral(" (sessione varchar(200) primary key, host varchar(200), "
                                     "programma varchar(200), processo varchar(20), utente "
                                     "varchar(200))"));
        Esegui(c,
               QStringLiteral("insert or replace into ") + TabellaPresenze +
                   QStringLiteral(" (sessione, host, programma, processo, utente) values (?, ?, ?, ?, ?)"),
               {QString(IdentitaProcesso() + u'/' + QString::number(quintptr(this))), NomeComputerSistema(),
                QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                QString::number(QCoreApplication::applicationPid()), NomeUtenteSistema()});
    } catch (const EUniError&) {
        SegnalaEccezione(QStringLiteral("RegistraPresenza"));
    }
}

void TUniDB::RimuoviPresenza() {
    if (!Connesso() || IsPostgreSQL(*this) || GetNomeDatabase().isEmpty())
        return;
    try {
        TUniConnection* c = FConnessione.get();
        QSqlDatabase Db = QSqlDatabase::database(c->NomeConnessione(), false);
        if (c->Dialetto().EsisteTabella(Db, TabellaPresenze))
            Esegui(c,
                   QStringLiteral("delete from ") + TabellaPresenze + QStringLiteral(" where sessione = ?"),
                   {QString(IdentitaProcesso() + u'/' + QString::number(quintptr(this)))});
    } catch (const EUniError&) {
        SegnalaEccezione(QStringLiteral("RimuoviPresenza"));
    }
}
