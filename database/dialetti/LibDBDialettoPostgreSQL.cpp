// PostgreSQL's connection, statements and reading (the dialect's other half is in
// LibDBDialettoPostgreSQLServer.cpp).

#include "database/dialetti/LibDBDialettoPostgreSQL.h"

#include "platform/Ambiente.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <poll.h>
#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>

namespace {

PGconn* HandlePostgreSQL(const QSqlDatabase& Db) {
    const QVariant h = Db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "pg_conn*") == 0)
        return *static_cast<PGconn* const*>(h.data());
    return nullptr;
}

QSqlQuery EseguiPostgreSQL(QSqlDatabase& Db, const QString& Testo, const QVariantList& Valori = {}) {
    QSqlQuery q(Db);
    bool Ok;
    if (Valori.isEmpty()) {
        Ok = q.exec(Testo);
    } else {
        Ok = q.prepare(Testo);
        for (const QVariant& v : Valori)
            q.addBindValue(v);
        Ok = Ok && q.exec();
    }
    if (!Ok)
        throw EUniError(q.lastError().text(), teGenerico, q.lastError().nativeErrorCode());
    return q;
}

// OIDs of the built-in types the program's tables use.
enum : int {
    oidBool = 16,
    oidBytea = 17,
    oidInt8 = 20,
    oidInt2 = 21,
    oidInt4 = 23,
    oidText = 25,
    oidTid = 27,
    oidFloat4 = 700,
    oidFloat8 = 701,
    oidBpchar = 1042,
    oidVarchar = 1043,
    oidDate = 1082,
    oidTimestamp = 1114,
    oidTimestampTz = 1184,
    oidNumeric = 1700,
    // Read by Qt's driver as something other than text: numbers and times of no use to the program.
    oidRegproc = 24,
    oidXid = 28,
    oidCid = 29,
    oidAbstime = 702,
    oidReltime = 703,
    oidTime = 1083,
    oidTimeTz = 1266,
};

// The engine's names for the program's column types: text that compares ignoring case (a domain
// over it per length, so that the length can be read back from the column's type), and the time
// of a "datetime" to the millisecond.
const QString TipoTesto = QStringLiteral("citext");
const QString PrefissoDominioTesto = QStringLiteral("zov_varchar_");
const QString TipoDataOra = QStringLiteral("timestamp(3)");

TFattiMotore FattiPostgreSQL() {
    TFattiMotore f;
    f.Motore = mdPostgreSQL;
    f.NomeProdotto = QStringLiteral("PostgreSQL");
    f.NomeDriver = QStringLiteral("QPSQL");
    f.NomeClient = QStringLiteral("libpq");
    f.VersioneClientMinima = QStringLiteral("10");
    f.VersioneServerMinima = QStringLiteral("13");
    f.FunzioneLunghezza = QStringLiteral("char_length");
    f.InizioTransazione = QStringLiteral("begin");
    f.UsaSavepoint = true;
    // Writers of one key meet on an advisory lock of the transaction; at READ COMMITTED a row lock
    // alone does not keep out rows another writer inserts meanwhile.
    f.BloccoChiaveTransazione = QStringLiteral("select pg_advisory_xact_lock(hashtextextended(?, 0))");
    f.LetturaSoloAvanti = false;
    f.RiusaLetture = true;
    f.IdRiga = QStringLiteral("ctid");
    f.RestituisceIdRiga = QStringLiteral(" returning ctid");
    f.SelectTabelle = QStringLiteral("select table_name from information_schema.tables where table_schema = "
                                     "current_schema() and table_name not in (?, ?)");
    // quote_ident: "#" names (temporary tables) resolve too.
    f.SelectIndici =
        QStringLiteral("select c.relname from pg_index i join pg_class c on c.oid = i.indexrelid "
                       "where i.indrelid = to_regclass(quote_ident(?)) order by c.relname");
    f.SelectColonneConDefault =
        QStringLiteral("select a.attname from pg_attrdef d join pg_attribute a on a.attrelid = d.adrelid and "
                       "a.attnum = d.adnum where d.adrelid = to_regclass(quote_ident(?)) order by a.attnum");
    f.RebuildIndice = QStringLiteral("reindex index %1");
    f.EliminaRighe = QStringLiteral("truncate table %1");
    f.ColonnaComeTesto = QStringLiteral("cast(%1 as ") + TipoTesto + u')';
    f.ProgrammiOltreIlRiavvio = true;
    // The server's views; a session's statement text is left out, since it may hold values.
    f.SelectInfoServer[isSessioni] = QStringLiteral(
        "select pid as session_id, datname, usename, application_name, cast(client_addr as text) "
        "as client_addr, client_hostname, backend_start, state, backend_type from "
        "pg_stat_activity order by backend_start");
    f.SelectInfoServer[isConnessioni] =
        QStringLiteral("select a.pid as session_id, a.backend_start as connect_time, cast(a.client_addr as "
                       "text) as client_net_address, a.client_port, s.ssl, s.version as ssl_version from "
                       "pg_stat_activity a left join pg_stat_ssl s on s.pid = a.pid where a.backend_type = "
                       "'client backend' order by a.backend_start");
    f.SelectInfoServer[isSistemaOperativo] = QStringLiteral("select version() as platform");
    f.SelectInfoServer[isServizi] =
        QStringLiteral("select pid, backend_type, backend_start, wait_event from pg_stat_activity where "
                       "backend_type <> 'client backend' order by backend_type");
    f.SelectInfoServer[isFileDatabase] = QStringLiteral(
        "select d.datname as name, t.spcname as tablespace, pg_database_size(d.oid) / 1048576.0 "
        "as size_mb from pg_database d join pg_tablespace t on t.oid = d.dattablespace where "
        "d.datname = current_database()");
    f.SelectInfoServer[isTipiDati] = QStringLiteral(
        "select t.typname as name, t.typlen as length, cast(t.typcategory as text) as category "
        "from pg_type t join pg_namespace n on n.oid = t.typnamespace where n.nspname = "
        "'pg_catalog' and t.typtype = 'b' and t.typarray <> 0 order by t.typname");
    return f;
}

// The server sees neither the program nor, over a local socket, the computer of a session: the
// session names both in its application name, "program@computer", which the list of a
// database's connections reads back. The value is quoted for the connection string; the driver
// turns every ";" of its options into a blank.
QString OpzioneNomeApplicazione() {
    QString Nome =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName() + u'@' + NomeComputerSistema();
    Nome.replace(u';', u'_');
    Nome.replace(u'\\', QStringLiteral("\\\\"));
    Nome.replace(u'\'', QStringLiteral("\\'"));
    return QStringLiteral("application_name='") + Nome + u'\'';
}

} // namespace

TDialettoPostgreSQL::TDialettoPostgreSQL() : TDialettoDB(FattiPostgreSQL()) {}

void TDialettoPostgreSQL::ConfiguraConnessione(QSqlDatabase& Db, const QString& Server, const QString& Utente,
                                               const QString& Password, const QString& Database) const {
    const TIndirizzoServer s = AnalizzaNomeServer(Server);
    if (s.Host.isEmpty())
        throw EUniError(QStringLiteral("Nome server non assegnato"));
    Db.setHostName(s.Host);
    Db.setPort(s.Porta);
    Db.setUserName(Utente);
    Db.setPassword(Password);
    // The maintenance database stands for "no database selected".
    Db.setDatabaseName(Database.isEmpty() ? QStringLiteral("postgres") : Database.toLower());
    Db.setConnectOptions(QStringLiteral("connect_timeout=60;") + OpzioneNomeApplicazione());
}

void TDialettoPostgreSQL::DopoConnessione(QSqlDatabase& Db, int TimeoutLockMs) const {
    FTipiColonne.clear();
    EseguiPostgreSQL(Db, QStringLiteral("set standard_conforming_strings = on"));
    EseguiPostgreSQL(Db, QStringLiteral("set datestyle = 'ISO, YMD'"));
    ImpostaTimeoutLock(Db, TimeoutLockMs);
}

void TDialettoPostgreSQL::ImpostaTimeoutLock(QSqlDatabase& Db, int TimeoutLockMs) const {
    EseguiPostgreSQL(Db, QStringLiteral("set lock_timeout = ") + QString::number(qMax(1, TimeoutLockMs)));
}

TTipoErroreDB TDialettoPostgreSQL::ClassificaErrore(const QSqlDatabase& Db, const QSqlError& Errore) const {
    const QString Codice = Errore.nativeErrorCode();
    if (Codice == QLatin1String("55P03"))
        return teTimeoutLock;
    if (Codice.startsWith(QLatin1String("08")) || Codice == QLatin1String("57P01") ||
        Codice == QLatin1String("57P02") || Codice == QLatin1String("57P03"))
        return teConnessionePersa;
    PGconn* h = HandlePostgreSQL(Db);
    if (h && PQstatus(h) == CONNECTION_BAD)
        return teConnessionePersa;
    return teGenerico;
}

// The client library and the server describe a refusal in English words (the server in the
// language it was set up with): the known ones are told in the user's words, the rest only by the
// server's own text.
TCausaConnessione TDialettoPostgreSQL::CausaConnessioneRifiutata(const QString& Errore) const {
    const auto Contiene = [&Errore](const char* Testo) {
        return Errore.contains(QLatin1String(Testo), Qt::CaseInsensitive);
    };
    // The name in double quotes after the word (role "x", user "x", database "x"), quotes kept.
    const auto Nome = [&Errore](const char* Parola) {
        const QRegularExpression e(QLatin1String(Parola) + QStringLiteral(" (\"[^\"]*\")"),
                                   QRegularExpression::CaseInsensitiveOption);
        return e.match(Errore).captured(1);
    };
    if (Contiene("password authentication failed"))
        return {QStringLiteral("Il server ha rifiutato la password dell'utente ") + Nome("user") + u'.', true};
    if (Contiene("no password supplied"))
        return {QStringLiteral("Il server chiede una password e non ne è stata indicata nessuna."), true};
    if (Contiene("role") && Contiene("does not exist"))
        return {QStringLiteral("Il server non conosce l'utente ") + Nome("role") + u'.', true};
    if (Contiene("peer authentication failed") || Contiene("ident authentication failed"))
        return {QStringLiteral("Il server non riconosce l'utente del sistema operativo come utente ") +
                    Nome("user") + u'.',
                true};
    if (Contiene("no pg_hba.conf entry"))
        return {QStringLiteral("Il server non accetta connessioni da questa postazione con l'utente ") +
                    Nome("user") + u'.',
                true};
    if (Contiene("permission denied for database"))
        return {QStringLiteral("L'utente non ha il permesso di connettersi al database ") + Nome("database") +
                    u'.',
                true};
    if (Contiene("is not currently accepting connections"))
        return {QStringLiteral("Il database ") + Nome("database") + QStringLiteral(" non accetta connessioni."),
                false};
    if (Contiene("database") && Contiene("does not exist"))
        return {QStringLiteral("Il database ") + Nome("database") + QStringLiteral(" non esiste sul server."),
                false};
    if (Contiene("could not translate host name"))
        return {QStringLiteral("Il nome del server ") + Nome("host name") + QStringLiteral(" è sconosciuto."),
                false};
    if (Contiene("the database system is starting up") || Contiene("the database system is shutting down"))
        return {QStringLiteral("Il server si sta avviando o arrestando: riprovare fra poco."), false};
    if (Contiene("too many clients") || Contiene("remaining connection slots"))
        return {QStringLiteral("Il server ha raggiunto il numero massimo di connessioni."), false};
    if (Contiene("timeout expired"))
        return {QStringLiteral("Il server non ha risposto in tempo."), false};
    if (Contiene("connection refused") || Contiene("no such file or directory") || Contiene("could not connect") ||
        Contiene("is the server running") || Contiene("no route to host") || Contiene("network is unreachable"))
        return {QStringLiteral("Il server non è raggiungibile: non è avviato, oppure non accetta connessioni "
                               "a quell'indirizzo e porta."),
                false};
    return {};
}

// As the engine's own clients do: the user named by the environment, else the user of the
// operating system.
QString TDialettoPostgreSQL::UtenteLoginPredefinito() const {
    const QString Ambiente = qEnvironmentVariable("PGUSER");
    return Ambiente.isEmpty() ? NomeUtenteSistema() : Ambiente;
}

bool TDialettoPostgreSQL::DatabaseDanneggiato(const QString& CodiceErrore) const {
    return CodiceErrore == QLatin1String("XX001") || CodiceErrore == QLatin1String("XX002");
}

TCausaRifiuto TDialettoPostgreSQL::CausaRifiuto(const QString& CodiceErrore) const {
    // The server's SQLSTATE. A check refuses a text longer than its column's domain (the tables'
    // checks are this dialect's own); the rest of class 22 are values their column cannot hold.
    static const QHash<QString, TCausaRifiuto> Cause = {
        {QStringLiteral("23505"), crChiaveDuplicata}, {QStringLiteral("23502"), crValoreMancante},
        {QStringLiteral("23514"), crFuoriIntervallo}, {QStringLiteral("22001"), crFuoriIntervallo},
        {QStringLiteral("22003"), crFuoriIntervallo}, {QStringLiteral("22008"), crFuoriIntervallo},
        {QStringLiteral("22P02"), crFuoriIntervallo}, {QStringLiteral("23503"), crVincolo},
        {QStringLiteral("23000"), crVincolo},         {QStringLiteral("P0001"), crVincolo},
        {QStringLiteral("53100"), crDiscoPieno},      {QStringLiteral("58030"), crErroreDisco},
        {QStringLiteral("25006"), crSolaLettura},     {QStringLiteral("42501"), crPermesso}};
    return Cause.value(CodiceErrore, crSconosciuta);
}

void TDialettoPostgreSQL::ProteggiDatabase(QSqlDatabase& Db) const {
    EseguiPostgreSQL(Db, QStringLiteral("set session characteristics as transaction read only"));
}

QString TDialettoPostgreSQL::PosizioneDatabase(const QString& Server, const QString& Nome) const {
    return QStringLiteral("Database ") + Nome.toLower() + QStringLiteral(" sul server ") + Server;
}

QString TDialettoPostgreSQL::PosizioneStoreLocks(const QString& Server) const {
    return QStringLiteral("Server: ") + Server;
}

bool TDialettoPostgreSQL::EsisteDatabase(const QString&, QSqlDatabase& Db, const QString& Nome) const {
    return EseguiPostgreSQL(Db, QStringLiteral("select 1 from pg_database where datname = ?"),
                            {Nome.toLower()})
        .next();
}

// Two sessions that create the same database at once: the server makes it once and refuses the
// other, after the first has committed, as a name already taken; that one uses it as made. Until
// then the other waits for the name, on a busy server for as long as the first one's copy lasts:
// longer than the session's lock time-out, which is lifted for the creation alone.
void TDialettoPostgreSQL::CreaDatabase(const QString&, QSqlDatabase& Db, const QString& Nome) const {
    QSqlQuery Attuale = EseguiPostgreSQL(Db, QStringLiteral("select current_setting('lock_timeout')"));
    const QString TimeoutLock = Attuale.next() ? Attuale.value(0).toString() : QStringLiteral("0");
    EseguiPostgreSQL(Db, QStringLiteral("set lock_timeout = 0"));
    std::optional<EUniError> Errore;
    try {
        EseguiPostgreSQL(Db, QStringLiteral("create database ") + IdentificatoreQuotato(Nome.toLower()) +
                                 QStringLiteral(" template template0 encoding 'UTF8'"));
    } catch (const EUniError& e) {
        // "database already exists", or the catalog's unique name when both passed that check.
        if (e.CodiceErrore() != QLatin1String("42P04") && e.CodiceErrore() != QLatin1String("23505"))
            Errore = e;
    }
    try {
        EseguiPostgreSQL(Db, QStringLiteral("select set_config('lock_timeout', ?, false)"), {TimeoutLock});
    } catch (const EUniError&) {
        // A creation that failed is told by its own cause: a connection lost with it took the
        // setting along, and the next one is set up afresh.
        if (!Errore)
            throw;
    }
    if (Errore)
        throw *Errore;
}

void TDialettoPostgreSQL::EliminaDatabase(const QString&, QSqlDatabase& Db, const QString& Nome) const {
    EseguiPostgreSQL(Db, QStringLiteral("drop database ") + IdentificatoreQuotato(Nome.toLower()));
}

QStringList TDialettoPostgreSQL::ListaDatabase(const QString&, QSqlDatabase& Db) const {
    QStringList r;
    QSqlQuery q =
        EseguiPostgreSQL(Db, QStringLiteral("select datname from pg_database where not datistemplate and "
                                            "datname <> 'postgres' order by datname"));
    while (q.next())
        r << q.value(0).toString();
    return r;
}

bool TDialettoPostgreSQL::ConfrontoSenzaMaiuscole(QSqlDatabase& Db) const {
    return EseguiPostgreSQL(Db, QStringLiteral("select 1 from pg_extension where extname = ?"), {TipoTesto})
        .next();
}

void TDialettoPostgreSQL::AttivaConfrontoSenzaMaiuscole(QSqlDatabase& Db) const {
    EseguiPostgreSQL(Db, QStringLiteral("create extension if not exists ") + TipoTesto);
}

int TDialettoPostgreSQL::IdSessione(QSqlDatabase& Db) const {
    QSqlQuery q = EseguiPostgreSQL(Db, QStringLiteral("select pg_backend_pid()"));
    return q.next() ? q.value(0).toInt() : 0;
}

QString TDialettoPostgreSQL::VersioneClient() const {
    const int v = PQlibVersion();
    return v <= 0 ? QString() : QString::number(v / 10000) + u'.' + QString::number(v % 10000);
}

QString TDialettoPostgreSQL::VersioneServer(QSqlDatabase& Db) const {
    QSqlQuery q = EseguiPostgreSQL(Db, QStringLiteral("show server_version"));
    return q.next() ? q.value(0).toString().section(u' ', 0, 0) : QString();
}

QString TDialettoPostgreSQL::AdattaTipi(QSqlDatabase& Db, const QString& Testo) const {
    static const QRegularExpression Lunghezza(
        QStringLiteral("\\b(?:n?varchar|n?char)\\s*\\(\\s*(\\d+)\\s*\\)(?!\\s*collate)"),
        QRegularExpression::CaseInsensitiveOption);
    QString r;
    QList<int> Lunghezze;
    qsizetype Ultimo = 0;
    for (auto it = Lunghezza.globalMatch(Testo); it.hasNext();) {
        const auto m = it.next();
        const int n = m.captured(1).toInt();
        if (!Lunghezze.contains(n))
            Lunghezze << n;
        r += Testo.mid(Ultimo, m.capturedStart() - Ultimo) + PrefissoDominioTesto + QString::number(n);
        Ultimo = m.capturedEnd();
    }
    r += Testo.mid(Ultimo);
    CreaDominiTesto(Db, Lunghezze);
    static const QRegularExpression Memo(QStringLiteral("\\b(?:n?text|memo)\\b(?!\\s*collate)"),
                                         QRegularExpression::CaseInsensitiveOption);
    r.replace(Memo, TipoTesto);
    static const QRegularExpression DataOra(QStringLiteral("\\bdatetime\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return r.replace(DataOra, TipoDataOra);
}

// The driver writes a double with 17 digits (0.1 as 0.10000000000000001), which an exact decimal
// column then compares as another number: 15 significant digits give the number as it was written.
QVariant TDialettoPostgreSQL::ValoreParametro(const QVariant& Valore) const {
    if (Valore.typeId() == QMetaType::Double)
        return QString::number(Valore.toDouble(), 'g', 15);
    return Valore;
}

QList<TDefCampo> TDialettoPostgreSQL::DescriviColonne(QSqlDatabase& Db, QSqlQuery& Q) const {
    QList<TDefCampo> r;
    const QSqlRecord Rec = Q.record();
    const QVariant h = Q.result()->handle();
    const PGresult* Risultato = h.isValid() && qstrcmp(h.typeName(), "pg_result*") == 0
                                    ? *static_cast<PGresult* const*>(h.data())
                                    : nullptr;
    for (int i = 0; i < Rec.count(); ++i) {
        const QSqlField f = Rec.field(i);
        r << DefinizioneColonna(Db, f.name(), f.typeID(), f.length(), f.precision(),
                                f.metaType().id() == QMetaType::QString,
                                Risultato ? PQftable(Risultato, i) : InvalidOid, Risultato ? PQftablecol(Risultato, i) : 0);
    }
    return r;
}

// A column from its type (its OID, length and precision as Qt's driver gives them, and whether
// the driver reads it as text) and the table column it comes from.
TDefCampo TDialettoPostgreSQL::DefinizioneColonna(QSqlDatabase& Db, const QString& Nome, int Oid, int Lunghezza,
                                                  int Precisione, bool Testo, uint Tabella, int Colonna) const {
    TDefCampo d;
    d.Nome = Nome;
    switch (Oid) {
    case oidVarchar:
    case oidBpchar:
        d.Tipo = tdStringa;
        d.Size = qMax(0, Lunghezza);
        break;
    case oidText:
        d.Tipo = tdMemo;
        break;
    case oidNumeric:
        d.Precisione = Lunghezza > 0 ? Lunghezza : 18;
        d.Size = qMax(0, Precisione);
        d.Tipo = TipoDecimale(d.Precisione, d.Size);
        break;
    case oidInt2:
    case oidInt4:
    case oidInt8:
        d.Tipo = tdIntero;
        break;
    case oidFloat4:
    case oidFloat8:
        d.Tipo = tdFloat;
        break;
    case oidDate:
        d.Tipo = tdData;
        break;
    case oidTimestamp:
    case oidTimestampTz:
        d.Tipo = tdDataOra;
        break;
    case oidBool:
        d.Tipo = tdBooleano;
        break;
    case oidBytea:
        d.Tipo = tdBlob;
        break;
    case oidTid:
        d.Tipo = tdStringa;
        break;
    default:
        // citext (an extension type with an OID of its own database), its domains and the
        // rest of the textual types.
        d.Tipo = Testo ? tdStringa : tdSconosciuto;
        d.Size = qMax(0, Lunghezza);
        if (d.Tipo == tdStringa)
            TipoDaColonna(Db, Tabella, Colonna, d);
        break;
    }
    return d;
}

// The text domains of those lengths, each created when missing, all in one exchange (a table
// has tens of text columns). A domain another session creates meanwhile is no error.
void TDialettoPostgreSQL::CreaDominiTesto(QSqlDatabase& Db, const QList<int>& Lunghezze) const {
    if (Lunghezze.isEmpty())
        return;
    QString Blocchi;
    for (const int n : Lunghezze)
        Blocchi += QStringLiteral("begin if not exists (select 1 from pg_type where typname = '%1') then "
                                  "create domain %1 as %3 check (%4(value) <= %2); end if; exception when "
                                  "duplicate_object or unique_violation then null; end; ")
                       .arg(PrefissoDominioTesto + QString::number(n), QString::number(n), TipoTesto, FunzioneLunghezza());
    EseguiPostgreSQL(Db, QStringLiteral("do $$ begin ") + Blocchi + QStringLiteral("end $$"));
}

// A text column of a table: its length from the domain it was created with, or a memo. The
// table's column types are read in one exchange the first time one of its columns is described:
// a working table made anew for each return would otherwise cost a catalogue read per column.
void TDialettoPostgreSQL::TipoDaColonna(QSqlDatabase& Db, uint Tabella, int Colonna, TDefCampo& d) const {
    if (Tabella == InvalidOid || Colonna <= 0)
        return;
    auto Tipi = FTipiColonne.constFind(Tabella);
    if (Tipi == FTipiColonne.constEnd()) {
        QSqlQuery t(Db);
        // The OID is a number of the server's own: written in, the read is one exchange (a
        // prepared one takes three: prepare, execute, free).
        if (!t.exec(QStringLiteral("select a.attnum, t.typname from pg_attribute a join pg_type t on t.oid = "
                                   "a.atttypid where a.attrelid = %1 and a.attnum > 0")
                        .arg(Tabella)))
            return;
        QHash<int, QString> Letti;
        while (t.next())
            Letti.insert(t.value(0).toInt(), t.value(1).toString());
        // The tables of a long session come and go (a working table gets a new OID each time it
        // is made): the types of those no longer described are not kept for ever.
        if (FTipiColonne.size() >= TabelleTipiTenute)
            FTipiColonne.clear();
        Tipi = FTipiColonne.insert(Tabella, Letti);
    }
    const QString Tipo = Tipi->value(Colonna);
    if (Tipo.startsWith(PrefissoDominioTesto)) {
        d.Tipo = tdStringa;
        d.Size = Tipo.mid(PrefissoDominioTesto.size()).toInt();
    } else if (Tipo == TipoTesto) {
        d.Tipo = tdMemo;
        d.Size = 0;
    }
}

namespace {

// A value as libpq's text form, as Qt's driver writes it (texts, whole numbers, decimals already
// made text by ValoreParametro, Booleans, dates); false for one this path leaves to Qt's driver.
bool TestoParametro(const QVariant& v, QByteArray& Testo, bool& Nullo) {
    Nullo = v.isNull();
    if (Nullo)
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        Nullo = static_cast<const QString*>(v.constData())->isNull();
        Testo = static_cast<const QString*>(v.constData())->toUtf8();
        return true;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        Testo = QByteArray::number(v.toLongLong());
        return true;
    case QMetaType::Bool:
        Testo = v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        return true;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        Nullo = !d.isValid();
        if (!Nullo && (d.year() < 1 || d.year() > 9999))
            return false;
        Testo = d.toString(Qt::ISODate).toLatin1();
        return true;
    }
    default:
        return false;
    }
}

// The statement with $1, $2, ... where the session's text has "?" (never inside a quoted name).
QByteArray TestoConSegnaposto(const QString& Testo) {
    QString r;
    r.reserve(Testo.size() + 16);
    int k = 0;
    bool InIdentificatore = false;
    for (QChar c : Testo) {
        if (c == u'"')
            InIdentificatore = !InIdentificatore;
        if (c == u'?' && !InIdentificatore)
            r += u'$' + QString::number(++k);
        else
            r += c;
    }
    return r.toUtf8();
}

// Whether Qt's driver reads a type as text.
bool LettoComeTesto(int Oid) {
    switch (Oid) {
    case oidBool:
    case oidBytea:
    case oidInt8:
    case oidInt2:
    case oidInt4:
    case oidRegproc:
    case oidXid:
    case oidCid:
    case oidNumeric:
    case oidFloat4:
    case oidFloat8:
    case oidAbstime:
    case oidReltime:
    case oidDate:
    case oidTime:
    case oidTimeTz:
    case oidTimestamp:
    case oidTimestampTz:
        return false;
    default:
        return true;
    }
}

// A value of libpq's text form as Qt's driver reads it (a QVariant of the type it gives the
// column's OID), taken by the dialect's reading rules; the common cases converted straight to
// their column's type.
QVariant ValoreTesto(const TDialettoDB& Dialetto, const char* v, int n, int Oid, const TDefCampo& Def) {
    switch (Oid) {
    case oidInt2:
    case oidInt4:
    case oidInt8:
        if (Def.Tipo == tdIntero) {
            qlonglong l = 0;
            if (std::from_chars(v, v + n, l).ec == std::errc())
                return l;
        }
        return Dialetto.ValoreLetto(Oid == oidInt8 ? QVariant(QByteArray(v, n).toLongLong()) : QVariant(std::atoi(v)), Def);
    case oidRegproc:
    case oidXid:
    case oidCid:
        return Dialetto.ValoreLetto(std::atoi(v), Def);
    case oidNumeric:
    case oidFloat4:
    case oidFloat8: {
        double d = 0;
        if (std::from_chars(v, v + n, d).ec != std::errc())
            d = QByteArray(v, n).toDouble();
        return Dialetto.ValoreLetto(d, Def);
    }
    case oidBool:
        return Dialetto.ValoreLetto(v[0] == 't', Def);
    case oidDate: {
        // Anything but "yyyy-mm-dd" alone (a year of five digits, "BC") is read as Qt's driver does.
        if (const QDate d = n == 10 ? DataIsoGrezza(v, n) : QDate(); d.isValid())
            return Dialetto.ValoreLetto(d, Def);
        return Dialetto.ValoreLetto(QDate::fromString(QString::fromLatin1(v, n), Qt::ISODate), Def);
    }
    case oidTime:
    case oidTimeTz:
        return Dialetto.ValoreLetto(QTime::fromString(QString::fromLatin1(v, n), Qt::ISODate), Def);
    case oidTimestamp:
    case oidTimestampTz: {
        QString t = QString::fromLatin1(v, n);
        if (!t.endsWith(u'Z') && t.size() > 3 && t.at(t.size() - 3) == u'+')
            t += QLatin1String(":00");
        return Dialetto.ValoreLetto(QDateTime::fromString(t, Qt::ISODate), Def);
    }
    case oidBytea: {
        size_t Lunghezza = 0;
        unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &Lunghezza);
        const QByteArray Byte(reinterpret_cast<const char*>(b), qsizetype(Lunghezza));
        PQfreemem(b);
        return Dialetto.ValoreLetto(Byte, Def);
    }
    default: {
        QString t = QString::fromUtf8(v, n);
        if (Def.Tipo == tdStringa || Def.Tipo == tdMemo || Def.Tipo == tdSconosciuto)
            return t;
        return Dialetto.ValoreLetto(t, Def);
    }
    }
}

// A result kept as libpq gave it: a value is read as Qt's driver does when it is asked for, and
// the whole result is freed in one step with the last reader.
class TSorgentePostgreSQL : public TSorgenteRighe {
public:
    TSorgentePostgreSQL(const TDialettoDB& Dialetto, PGresult* Risultato, QList<TDefCampo> Colonne,
                        std::vector<int> Tipi)
        : FDialetto(Dialetto), FRisultato(Risultato), FColonne(std::move(Colonne)), FTipi(std::move(Tipi)),
          FRighe(PQntuples(Risultato)) {}
    ~TSorgentePostgreSQL() override { PQclear(FRisultato); }
    TSorgentePostgreSQL(const TSorgentePostgreSQL&) = delete;
    TSorgentePostgreSQL& operator=(const TSorgentePostgreSQL&) = delete;

    int NumeroRighe() const override { return FRighe; }
    QVariant Valore(int Riga, int Colonna) const override {
        if (Riga < 0 || Riga >= FRighe || Colonna < 0 || Colonna >= int(FTipi.size()) ||
            PQgetisnull(FRisultato, Riga, Colonna))
            return {};
        return ValoreTesto(FDialetto, PQgetvalue(FRisultato, Riga, Colonna), PQgetlength(FRisultato, Riga, Colonna),
                           FTipi[Colonna], FColonne[Colonna]);
    }

private:
    const TDialettoDB& FDialetto;
    PGresult* FRisultato;
    QList<TDefCampo> FColonne;
    std::vector<int> FTipi;
    int FRighe;
};

} // namespace

// A whole result: columns described as Qt's driver does, the rows left in the result itself.
TUniConnection::TRisultato TDialettoPostgreSQL::Righe(QSqlDatabase& Db, PGresult* Risultato) const {
    std::unique_ptr<PGresult, void (*)(PGresult*)> Proprio(Risultato, PQclear);
    TUniConnection::TRisultato r;
    const int nc = PQnfields(Risultato);
    std::vector<int> Tipi(nc);
    for (int i = 0; i < nc; ++i) {
        const int Oid = Tipi[i] = int(PQftype(Risultato, i));
        int Lunghezza = PQfsize(Risultato, i);
        int Precisione = PQfmod(Risultato, i);
        // The length and precision as Qt's driver reads them from the type's modifier.
        if (Oid == oidTimestamp || Oid == oidTimestampTz) {
            Precisione = 3;
        } else if (Oid == oidNumeric) {
            if (Precisione != -1) {
                Lunghezza = Precisione >> 16;
                Precisione = (Precisione - 4) & 0xffff;
            }
        } else if (Lunghezza == -1 && Precisione >= 4) {
            Lunghezza = Precisione - 4;
            Precisione = -1;
        }
        r.Colonne << DefinizioneColonna(Db, QString::fromUtf8(PQfname(Risultato, i)), Oid, Lunghezza, Precisione,
                                        LettoComeTesto(Oid), PQftable(Risultato, i), PQftablecol(Risultato, i));
    }
    r.Sorgente = std::make_shared<TSorgentePostgreSQL>(*this, Proprio.get(), r.Colonne, std::move(Tipi));
    Proprio.release();
    return r;
}

void TDialettoPostgreSQL::DimenticaIstruzioni() {
    FIstruzioni.clear();
    FOrdine.clear();
    FDaEliminare.clear();
    FConnessione = nullptr;
    FEsistenzaPreparata = nullptr;
}

// Statements go through libpq's pipeline: the savepoint's release and setting, the statement's
// preparation the first time its text is seen, and its execution reach the server in one
// exchange.
bool TDialettoPostgreSQL::EseguiDiretto(QSqlDatabase& Db, const TTestoSQL& Testo, bool Lettura,
                                        TSavepoint Savepoint, bool ConId, TEsitoDiretto& Esito) {
    PGconn* c = HandlePostgreSQL(Db);
    if (!c || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) == PQTRANS_ACTIVE)
        return false;
    const int n = int(Testo.Parametri.size());
    std::vector<QByteArray> Valori(n);
    std::vector<const char*> Puntatori(n);
    for (int k = 0; k < n; ++k) {
        bool Nullo;
        if (!TestoParametro(ValoreParametro(Testo.Parametri[k]), Valori[k], Nullo))
            return false;
        Puntatori[k] = Nullo ? nullptr : Valori[k].constData();
    }
    if (c != FConnessione) {
        DimenticaIstruzioni();
        FConnessione = c;
    }
    for (bool Ripetuta = false;; Ripetuta = true) {
        const auto Trovata = FIstruzioni.constFind(Testo.Testo);
        const bool DaPreparare = Trovata == FIstruzioni.constEnd();
        const QByteArray Nome = DaPreparare ? "zov_" + QByteArray::number(++FNumeroIstruzioni) : *Trovata;
        if (DaPreparare && FOrdine.size() >= IstruzioniTenute)
            FDaEliminare << FIstruzioni.take(FOrdine.takeFirst());
        if (!PQenterPipelineMode(c))
            return false;

        // What is sent, in order; the first failure is the one reported, the rest the server skips.
        enum TParte { Comando, Preparazione, Esecuzione };
        std::vector<TParte> Parti;
        bool Inviato = true;
        auto InviaComando = [&](const QByteArray& Sql) {
            Inviato = Inviato && PQsendQueryParams(c, Sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            Parti.push_back(TParte::Comando);
        };
        // A second run follows a failure inside a transaction: back to the savepoint first.
        if (Ripetuta && PQtransactionStatus(c) == PQTRANS_INERROR)
            InviaComando("rollback to savepoint zov_istruzione");
        if (Savepoint == spSposta)
            InviaComando("release savepoint zov_istruzione");
        if (Savepoint != spNessuno)
            InviaComando("savepoint zov_istruzione");
        for (const QByteArray& Vecchia : std::exchange(FDaEliminare, {}))
            InviaComando("deallocate " + Vecchia);
        if (DaPreparare) {
            Inviato = Inviato &&
                      PQsendPrepare(c, Nome.constData(), TestoConSegnaposto(Testo.Testo).constData(), 0, nullptr);
            Parti.push_back(Preparazione);
        }
        Inviato = Inviato && PQsendQueryPrepared(c, Nome.constData(), n, Puntatori.data(), nullptr, nullptr, 0);
        Parti.push_back(Esecuzione);
        Inviato = Inviato && PQpipelineSync(c);

        QString Errore, Codice;
        PGresult* Letto = nullptr; // the rows of a read, turned into values once out of the pipeline
        struct TLibera {
            PGresult*& r;
            ~TLibera() { PQclear(r); }
        } LiberaLetto{Letto};
        auto Fallita = [&](PGresult* r) {
            if (!Errore.isEmpty())
                return;
            Errore = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
            if (r)
                Codice = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            if (Errore.isEmpty())
                Errore = QStringLiteral("Errore del server");
        };
        if (Inviato) {
            for (TParte Parte : Parti) {
                PGresult* r = PQgetResult(c);
                const ExecStatusType Stato = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
                if (Stato == PGRES_FATAL_ERROR) {
                    Fallita(r);
                } else if (Stato != PGRES_PIPELINE_ABORTED) {
                    if (Parte == Preparazione) {
                        FIstruzioni.insert(Testo.Testo, Nome);
                        FOrdine.push_back(Testo.Testo);
                    } else if (Parte == Esecuzione && Lettura) {
                        Letto = r;
                    } else if (Parte == Esecuzione) {
                        Esito.Righe = QByteArray(PQcmdTuples(r)).toInt();
                        if (ConId)
                            Esito.IdInserito = PQntuples(r) > 0 ? QVariant(QString::fromUtf8(PQgetvalue(r, 0, 0)))
                                                                : QVariant();
                    }
                }
                const bool Altri = r != nullptr;
                if (r != Letto)
                    PQclear(r);
                // Each part's results end with an empty one.
                while (Altri && (r = PQgetResult(c)) != nullptr)
                    PQclear(r);
            }
            PGresult* Sync = PQgetResult(c);
            if (!Sync || PQresultStatus(Sync) != PGRES_PIPELINE_SYNC)
                Fallita(Sync);
            PQclear(Sync);
        } else {
            Fallita(nullptr);
        }
        if (!PQexitPipelineMode(c))
            Fallita(nullptr);
        if (Errore.isEmpty()) {
            if (Letto)
                Esito.Letto = Righe(Db, std::exchange(Letto, nullptr));
            return true;
        }
        // A statement kept from before its table changed shape ("cached plan must not change
        // result type") is prepared again, once.
        if (Codice == QLatin1String("0A000") && !DaPreparare && !Ripetuta &&
            PQstatus(c) == CONNECTION_OK) {
            FIstruzioni.remove(Testo.Testo);
            FOrdine.removeOne(Testo.Testo);
            FDaEliminare << Nome;
            Savepoint = spNessuno;
            continue;
        }
        const QSqlError e(QString(), Errore, QSqlError::StatementError, Codice);
        throw EUniError(Errore, ClassificaErrore(Db, e), Codice);
    }
}

namespace {

// The tables and views of the database's schema or of the connection's temporary one by name, as
// the engine folds unquoted names.
constexpr char SqlEsisteTabella[] =
    "select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace where "
    "lower(c.relname) = lower($1) and c.relkind in ('r','v','p') and (n.nspname = "
    "current_schema() or n.oid = pg_my_temp_schema())";

// The existence check in one exchange with the server: every table opened under a lock asks it.
// It is prepared once per connection: planning the catalog read again at every call costs the
// server more than the read itself.
// Nullopt when the connection is busy or gone: the caller asks the long way, which reports it.
std::optional<bool> EsisteTabellaInUnoScambio(PGconn* c, PGconn*& Preparata, const QString& Nome) {
    if (!c || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) == PQTRANS_ACTIVE)
        return std::nullopt;
    constexpr char NomeIstruzione[] = "zov_esiste";
    using TRisultato = std::unique_ptr<PGresult, void (*)(PGresult*)>;
    if (Preparata != c) {
        const TRisultato p(PQprepare(c, NomeIstruzione, SqlEsisteTabella, 1, nullptr), PQclear);
        if (PQresultStatus(p.get()) != PGRES_COMMAND_OK)
            return std::nullopt;
        Preparata = c;
    }
    const QByteArray n = Nome.toUtf8();
    const char* Valori[] = {n.constData()};
    const TRisultato r(PQexecPrepared(c, NomeIstruzione, 1, Valori, nullptr, nullptr, 0), PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        // 26000: the server no longer has it; it is prepared again at the next check.
        if (QByteArray(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE)) == "26000")
            Preparata = nullptr;
        return std::nullopt;
    }
    return PQntuples(r.get()) > 0;
}

} // namespace

bool TDialettoPostgreSQL::EsisteTabella(QSqlDatabase& Db, const QString& Nome) const {
    if (const std::optional<bool> Esiste =
            EsisteTabellaInUnoScambio(HandlePostgreSQL(Db), FEsistenzaPreparata, Nome))
        return *Esiste;
    QString Sql = QString::fromLatin1(SqlEsisteTabella);
    Sql.replace(QLatin1String("$1"), QLatin1String("?"));
    return EseguiPostgreSQL(Db, Sql, {Nome}).next();
}

namespace {

using TRisultatoPG = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// The statement that takes the advisory lock of the transaction on Nome without waiting. The name
// (the lock manager's semaphore, a session's key) is sent as a literal, escaped by libpq: a bound
// value would cost a preparation and its release, two more round trips at every lock taken or
// given back.
std::optional<QByteArray> TestoSemaforo(PGconn* c, const QString& Nome) {
    const QByteArray n = Nome.toUtf8();
    const std::unique_ptr<char, void (*)(void*)> Letterale(PQescapeLiteral(c, n.constData(), size_t(n.size())),
                                                           PQfreemem);
    if (!Letterale)
        return std::nullopt;
    return "select pg_try_advisory_xact_lock(hashtextextended(" + QByteArray(Letterale.get()) + ", 0))";
}

// Whether a result is the semaphore's one row, and whether that row says taken.
bool RispostaSemaforo(const PGresult* r) {
    return PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
}
bool SemaforoPreso(const PGresult* r) {
    return RispostaSemaforo(r) && *PQgetvalue(r, 0, 0) == 't';
}

// Ends whatever transaction a way that did not answer left open.
void Abbandona(PGconn* c) {
    if (PQtransactionStatus(c) != PQTRANS_IDLE)
        PQclear(PQexec(c, "rollback"));
}

// The transaction and its advisory lock asked for in one exchange with the server: every lock
// taken or given back starts here. True when taken; false when another holds it (nothing left
// open) or when this way did not answer (then nothing is left open either, and the caller tries
// the long way, which also opens a connection that the server ended).
std::optional<bool> ProvaSemaforoInUnoScambio(PGconn* c, const QString& Nome) {
    if (!c || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE)
        return std::nullopt;
    const std::optional<QByteArray> Semaforo = TestoSemaforo(c, Nome);
    if (!Semaforo)
        return std::nullopt;
    const QByteArray Sql = "begin; " + *Semaforo;
    const TRisultatoPG r(PQexec(c, Sql.constData()), PQclear);
    if (SemaforoPreso(r.get()))
        return true;
    Abbandona(c);
    return RispostaSemaforo(r.get()) ? std::optional<bool>(false) : std::nullopt;
}

// The SQLSTATE of a failed result; empty without one.
QString CodiceDi(const PGresult* r) {
    const char* Codice = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return Codice ? QString::fromLatin1(Codice) : QString();
}

QString ErroreDi(PGconn* c, const PGresult* r) {
    const QString Errore = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
    return Errore.isEmpty() ? QStringLiteral("Errore del server") : Errore;
}

} // namespace

// The key's advisory lock as BloccoChiaveTransazione takes it, but without waiting: a key that
// another session holds is waited for the long way, with its retries and the user's say.
bool TDialettoPostgreSQL::IniziaTenendoChiave(QSqlDatabase& Db, const QString& Chiave) const {
    return ProvaSemaforoInUnoScambio(HandlePostgreSQL(Db), Chiave).value_or(false);
}

bool TDialettoPostgreSQL::ProvaSemaforoLocks(QSqlDatabase& Db, const QString& Nome) const {
    if (const std::optional<bool> Preso = ProvaSemaforoInUnoScambio(HandlePostgreSQL(Db), Nome))
        return *Preso;
    QSqlQuery q(Db);
    // Only a connection that the server ended refuses to begin: the lock manager opens it again.
    if (!q.exec(QStringLiteral("BEGIN")))
        throw EUniError(q.lastError().text(), teConnessionePersa, q.lastError().nativeErrorCode());
    QString nome = Nome;
    nome.replace(u'\'', QLatin1String("''"));
    if (q.exec(QStringLiteral("select pg_try_advisory_xact_lock(hashtextextended('") + nome +
               QStringLiteral("', 0))")) &&
        q.next() && q.value(0).toBool())
        return true;
    q.finish();
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

// As a number: the time's text follows each session's time zone, and two workstations in two zones
// would each take the other's writing for a new life of the server.
QString TDialettoPostgreSQL::AvvioServerLocks(QSqlDatabase& Db) const {
    QSqlQuery q = EseguiPostgreSQL(Db, QStringLiteral("select extract(epoch from pg_postmaster_start_time())::text"));
    return q.next() ? q.value(0).toString() : QString();
}

namespace {

// The advisory lock of the session that marks a process working with the server: its key is the
// process's print, so that nobody else's lock meets it.
QString MarcaProcesso(const QString& Impronta) {
    return QStringLiteral("zov-processo ") + Impronta;
}

} // namespace

// A lock of the session, which the server gives back as the session ends, whatever ends it: a
// program that stops without closing, or loses the network, leaves no mark. A mark already there
// is this process's own, from another of its connections.
bool TDialettoPostgreSQL::SegnaProcessoLocks(QSqlDatabase& Db, const QString& Impronta) const {
    EseguiPostgreSQL(Db, QStringLiteral("select pg_try_advisory_lock(hashtextextended(?, 0))"),
                     {MarcaProcesso(Impronta)});
    return true;
}

// The server lists every session's advisory locks to everyone, whoever the user: a bigint key is
// kept as its two halves, with objsubid 1.
std::optional<bool> TDialettoPostgreSQL::ProcessoCollegatoLocks(QSqlDatabase& Db,
                                                                const QString& Impronta) const {
    QSqlQuery q = EseguiPostgreSQL(
        Db,
        QStringLiteral(
            "select exists (select 1 from pg_locks where locktype = 'advisory' and granted and "
            "objsubid = 1 and database = (select oid from pg_database where datname = "
            "current_database()) and ((classid::int8 << 32) | objid::int8) = hashtextextended(?, 0))"),
        {MarcaProcesso(Impronta)});
    if (!q.next())
        throw EUniError(QStringLiteral("Collegamento del processo non letto"));
    return q.value(0).toBool();
}

// A server that stops or restarts tells its connections it ends them, and closes them: what came
// in is read, which libpq does without waiting, and the second read meets the close.
bool TDialettoPostgreSQL::ConnessioneLocksTerminata(QSqlDatabase& Db) const {
    PGconn* c = HandlePostgreSQL(Db);
    if (!c)
        return false;
    for (int Lettura = 0; Lettura < 2 && PQstatus(c) == CONNECTION_OK; ++Lettura)
        if (PQtransactionStatus(c) != PQTRANS_IDLE || !PQconsumeInput(c))
            break;
    return PQstatus(c) != CONNECTION_OK;
}

namespace {

// libpq's connection made step by step: each step is taken only once the socket is ready for it,
// so that no question ever waits on the network.
class TSondaPostgreSQL : public TSondaServer {
public:
    explicit TSondaPostgreSQL(const QSqlDatabase& Db) : FLimite(AttesaMassimaMs) {
        const QByteArray host = Db.hostName().toUtf8(), porta = QByteArray::number(Db.port()),
                         database = Db.databaseName().toUtf8(), utente = Db.userName().toUtf8(),
                         password = Db.password().toUtf8();
        const char* chiavi[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* valori[] = {host.constData(), porta.constData(), database.constData(), utente.constData(),
                                password.constData(), nullptr};
        FConnessione = PQconnectStartParams(chiavi, valori, 0);
    }
    ~TSondaPostgreSQL() override {
        if (FConnessione)
            PQfinish(FConnessione);
    }
    TSondaPostgreSQL(const TSondaPostgreSQL&) = delete;
    TSondaPostgreSQL& operator=(const TSondaPostgreSQL&) = delete;

    std::optional<bool> Esito() override {
        if (FEsito)
            return FEsito;
        if (!FConnessione || PQstatus(FConnessione) == CONNECTION_BAD || FLimite.hasExpired())
            return FEsito = false;
        pollfd p{PQsocket(FConnessione), short(FStato == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (p.fd < 0 || ::poll(&p, 1, 0) <= 0)
            return std::nullopt;
        FStato = PQconnectPoll(FConnessione);
        if (FStato == PGRES_POLLING_OK)
            FEsito = true;
        else if (FStato == PGRES_POLLING_FAILED)
            FEsito = false;
        return FEsito;
    }

private:
    static constexpr int AttesaMassimaMs = 30000;
    PGconn* FConnessione = nullptr;
    PostgresPollingStatusType FStato = PGRES_POLLING_WRITING;
    QDeadlineTimer FLimite;
    std::optional<bool> FEsito;
};

} // namespace

std::unique_ptr<TSondaServer> TDialettoPostgreSQL::SondaServerLocks(const QSqlDatabase& Db) const {
    return std::make_unique<TSondaPostgreSQL>(Db);
}

double TDialettoPostgreSQL::SecondiDallAvvioLocks(QSqlDatabase& Db) const {
    QSqlQuery q = EseguiPostgreSQL(
        Db, QStringLiteral("select extract(epoch from clock_timestamp() - pg_postmaster_start_time())::float8"));
    if (!q.next())
        throw EUniError(QStringLiteral("Durata della vita del server non letta"));
    return q.value(0).toDouble();
}

namespace {

// The list's read, prepared once for the connection: the server plans it once, and a list that is
// still the reader's text comes back as one null. Text against text, byte by byte (collation
// "C"), whoever wrote it and whenever: a restart of the server, a store made again or a program
// of any version that wrote meanwhile all leave another text, or the same list.
class TLetturaListaPostgreSQL final : public TLetturaListaLocks {
public:
    TLetturaListaPostgreSQL(PGconn* Connessione, const QString& Tabella)
        : FConnessione(Connessione),
          FSql("select case when coalesce(valore, '') collate \"C\" = $1 then null else coalesce(valore, '') end "
               "from " +
               Tabella.toUtf8()) {}

    bool Invia(const std::optional<QString>& Nota) override {
        PGconn* c = FConnessione;
        if (FInviata || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE)
            return false;
        if (!FPreparata) {
            const TRisultatoPG p(PQprepare(c, NomeIstruzione, FSql.constData(), 1, nullptr), PQclear);
            // 42P05: prepared already on this connection, by a reader made before this one.
            if (PQresultStatus(p.get()) != PGRES_COMMAND_OK && CodiceDi(p.get()) != QLatin1String("42P05"))
                return false;
            FPreparata = true;
        }
        FNota = Nota;
        const QByteArray n = Nota ? Nota->toUtf8() : QByteArray();
        const char* Valori[] = {Nota ? n.constData() : nullptr};
        FInviata = PQsendQueryPrepared(c, NomeIstruzione, 1, Valori, nullptr, nullptr, 0) == 1;
        return FInviata;
    }

    TListaLocksLetta Raccogli(int AttesaMs) override {
        TListaLocksLetta Letta;
        PGconn* c = FConnessione;
        if (!FInviata) {
            Letta.Errore = QStringLiteral("Nessuna lettura dell'elenco dei lock in corso");
            return Letta;
        }
        // Only the socket is waited on, and no longer than asked: a server that stopped answering
        // leaves the read pending and the caller gives the connection up.
        const QDeadlineTimer Scadenza(AttesaMs);
        while (PQisBusy(c) && PQstatus(c) == CONNECTION_OK) {
            pollfd p{PQsocket(c), POLLIN, 0};
            const int Pronto = p.fd < 0 ? -1 : poll(&p, 1, int(Scadenza.remainingTime()));
            if (Pronto == 0 || (Pronto < 0 && errno != EINTR)) {
                Letta.Errore = Pronto == 0 ? QStringLiteral("Il server non ha risposto alla lettura dell'elenco dei lock")
                                           : ErroreDi(c, nullptr);
                return Letta;
            }
            if (Pronto > 0 && !PQconsumeInput(c))
                break;
        }
        // Every result of the read is taken, so that none is left for another statement: the
        // answer, then the end.
        FInviata = false;
        TRisultatoPG r(PQgetResult(c), PQclear);
        while (PGresult* Altro = PQgetResult(c))
            PQclear(Altro);
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            Letta.Errore = ErroreDi(c, r.get());
            Letta.CodiceErrore = CodiceDi(r.get());
            // 26000: the server no longer has it; it is prepared again at the next read.
            if (Letta.CodiceErrore == QLatin1String("26000"))
                FPreparata = false;
            return Letta;
        }
        if (PQntuples(r.get()) == 0)
            Letta.Invariata = FNota && FNota->isEmpty();
        else if (PQgetisnull(r.get(), 0, 0))
            Letta.Invariata = true;
        else
            Letta.Testo = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
        return Letta;
    }

    bool InAttesa() const override { return FInviata; }

private:
    static constexpr char NomeIstruzione[] = "zov_lista_locks";
    PGconn* FConnessione;
    QByteArray FSql;
    bool FPreparata = false;
    bool FInviata = false;
    std::optional<QString> FNota;
};

} // namespace

std::unique_ptr<TLetturaListaLocks> TDialettoPostgreSQL::LetturaListaLocks(QSqlDatabase& Db,
                                                                          const QString& Tabella) const {
    PGconn* c = HandlePostgreSQL(Db);
    if (!c || PQstatus(c) != CONNECTION_OK)
        return nullptr;
    return std::make_unique<TLetturaListaPostgreSQL>(c, Tabella);
}

// One simple query of four statements, each answered in turn. Under read committed each statement
// reads with a snapshot of its own, taken after the one before it: the list is read once the
// semaphore is held. When another holds it, the savepoint and the read ran for nothing and go with
// the rollback.
std::optional<TPresaLocks> TDialettoPostgreSQL::ProvaSemaforoELeggiLocks(QSqlDatabase& Db, const QString& Nome,
                                                                         const QString& Savepoint,
                                                                         const QString& Lettura) const {
    PGconn* c = HandlePostgreSQL(Db);
    if (!c || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE)
        return std::nullopt;
    const std::optional<QByteArray> Semaforo = TestoSemaforo(c, Nome);
    if (!Semaforo)
        return std::nullopt;
    const QByteArray Sql = "begin; " + *Semaforo + "; savepoint " + Savepoint.toUtf8() + "; " + Lettura.toUtf8();
    if (!PQsendQuery(c, Sql.constData())) {
        Abbandona(c);
        return std::nullopt;
    }
    std::vector<TRisultatoPG> r;
    while (PGresult* p = PQgetResult(c))
        r.emplace_back(p, PQclear);
    auto Stato = [&](size_t i) { return i < r.size() ? PQresultStatus(r[i].get()) : PGRES_FATAL_ERROR; };
    const bool Risposto = r.size() >= 3 && Stato(0) == PGRES_COMMAND_OK && RispostaSemaforo(r[1].get());
    if (!Risposto || !SemaforoPreso(r[1].get()) || Stato(2) != PGRES_COMMAND_OK) {
        Abbandona(c);
        return Risposto && !SemaforoPreso(r[1].get()) ? std::optional<TPresaLocks>(TPresaLocks{}) : std::nullopt;
    }
    TPresaLocks Presa;
    Presa.Preso = true;
    if (Stato(3) != PGRES_TUPLES_OK) {
        Presa.Errore = ErroreDi(c, r.size() > 3 ? r[3].get() : nullptr);
    } else if (PQntuples(r[3].get()) > 0) {
        Presa.Riga = true;
        Presa.Valore = QString::fromUtf8(PQgetvalue(r[3].get(), 0, 0));
    }
    return Presa;
}

// The statement and the commit in libpq's pipeline: a failing statement makes the server skip the
// commit, leaving the transaction at its savepoint.
std::optional<TConfermaLocks> TDialettoPostgreSQL::EseguiEConfermaLocks(QSqlDatabase& Db, const QString& SQL,
                                                                        const QVariantList& Valori) const {
    PGconn* c = HandlePostgreSQL(Db);
    if (!c || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_INTRANS)
        return std::nullopt;
    const int n = int(Valori.size());
    std::vector<QByteArray> Testi(n);
    std::vector<const char*> Puntatori(n);
    for (int k = 0; k < n; ++k) {
        bool Nullo;
        if (!TestoParametro(Valori[k], Testi[k], Nullo))
            return std::nullopt;
        Puntatori[k] = Nullo ? nullptr : Testi[k].constData();
    }
    if (!PQenterPipelineMode(c))
        return std::nullopt;
    TConfermaLocks Esito;
    const QByteArray Testo = TestoConSegnaposto(SQL);
    const bool Inviato = PQsendQueryParams(c, Testo.constData(), n, nullptr, Puntatori.data(), nullptr, nullptr, 0) &&
                         PQsendQueryParams(c, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                         PQpipelineSync(c);
    if (Inviato) {
        // The statement's result, the commit's, each followed by an empty one, then the sync.
        for (int Parte = 0; Parte < 2; ++Parte) {
            const TRisultatoPG r(PQgetResult(c), PQclear);
            const ExecStatusType Stato = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
            if (Parte == 0 && Stato == PGRES_COMMAND_OK) {
                Esito.Righe = QByteArray(PQcmdTuples(r.get())).toInt();
            } else if (Parte == 0) {
                Esito.ErroreIstruzione = ErroreDi(c, r.get());
                Esito.CodiceErrore = CodiceDi(r.get());
            } else if (Esito.ErroreIstruzione.isEmpty() &&
                       (Stato != PGRES_COMMAND_OK || qstrcmp(PQcmdStatus(r.get()), "COMMIT") != 0)) {
                Esito.ErroreConferma = ErroreDi(c, r.get());
                Esito.CodiceErrore = CodiceDi(r.get());
            }
            if (r)
                while (PGresult* Vuoto = PQgetResult(c))
                    PQclear(Vuoto);
        }
        PQclear(PQgetResult(c));
    } else {
        Esito.ErroreConferma = ErroreDi(c, nullptr);
    }
    PQexitPipelineMode(c);
    // A hold whose commit did not answer ends here without the change, never left open.
    if (!Esito.ErroreConferma.isEmpty())
        Abbandona(c);
    return Esito;
}

std::unique_ptr<TDialettoDB> CreaDialettoPostgreSQL() {
    return std::make_unique<TDialettoPostgreSQL>();
}
