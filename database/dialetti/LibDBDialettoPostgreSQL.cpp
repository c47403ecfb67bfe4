// PostgreSQL: the shared server. Case-insensitive text comes from the citext extension, which
// every database of the program carries; a lock time-out is the server's lock_timeout (55P03).

#include "database/dialetti/LibDBDialetto.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>

TTipoDatoCampo TipoDecimale(int Cifre, int Decimali);

namespace {

PGconn* Handle(const QSqlDatabase& Db) {
    const QVariant h = Db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "pg_conn*") == 0)
        return *static_cast<PGconn* const*>(h.data());
    return nullptr;
}

QSqlQuery Esegui(QSqlDatabase& Db, const QString& Testo, const QVariantList& Valori = {}) {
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
};

class TDialettoPostgreSQL : public TDialettoDB {
    mutable QHash<QPair<uint, int>, QString> FTipiColonne;

public:
    TMotoreDB Motore() const override { return mdPostgreSQL; }
    QString NomeDriver() const override { return QStringLiteral("QPSQL"); }
    QString NomeClient() const override { return QStringLiteral("libpq"); }

    void ConfiguraConnessione(QSqlDatabase& Db, const QString& Server, const QString& Utente,
                              const QString& Password, const QString& Database) const override {
        const TIndirizzoServer s = AnalizzaNomeServer(Server);
        if (s.Host.isEmpty())
            throw EUniError(QStringLiteral("Nome server non assegnato"));
        Db.setHostName(s.Host);
        Db.setPort(s.Porta);
        Db.setUserName(Utente);
        Db.setPassword(Password);
        // The maintenance database stands for "no database selected".
        Db.setDatabaseName(Database.isEmpty() ? QStringLiteral("postgres") : Database.toLower());
        Db.setConnectOptions(QStringLiteral("connect_timeout=60;application_name=zov"));
    }

    void DopoConnessione(QSqlDatabase& Db, int TimeoutLockMs) const override {
        FTipiColonne.clear();
        Esegui(Db, QStringLiteral("set standard_conforming_strings = on"));
        Esegui(Db, QStringLiteral("set datestyle = 'ISO, YMD'"));
        ImpostaTimeoutLock(Db, TimeoutLockMs);
    }

    void ImpostaTimeoutLock(QSqlDatabase& Db, int TimeoutLockMs) const override {
        Esegui(Db, QStringLiteral("set lock_timeout = ") + QString::number(qMax(1, TimeoutLockMs)));
    }

    TTipoErroreDB ClassificaErrore(const QSqlDatabase& Db, const QSqlError& Errore) const override {
        const QString Codice = Errore.nativeErrorCode();
        if (Codice == QLatin1String("55P03"))
            return teTimeoutLock;
        if (Codice.startsWith(QLatin1String("08")) || Codice == QLatin1String("57P01") ||
            Codice == QLatin1String("57P02") || Codice == QLatin1String("57P03"))
            return teConnessionePersa;
        PGconn* h = Handle(Db);
        if (h && PQstatus(h) == CONNECTION_BAD)
            return teConnessionePersa;
        return teGenerico;
    }

    bool UsaSavepoint() const override { return true; }
    QString InizioTransazione() const override { return QStringLiteral("begin"); }

    bool EsisteDatabase(const QString&, QSqlDatabase& Db, const QString& Nome) const override {
        return Esegui(Db, QStringLiteral("select 1 from pg_database where datname = ?"), {Nome.toLower()})
            .next();
    }

    void CreaDatabase(const QString&, QSqlDatabase& Db, const QString& Nome) const override {
        Esegui(Db, QStringLiteral("create database ") + IdentificatoreQuotato(Nome.toLower()) +
                       QStringLiteral(" template template0 encoding 'UTF8'"));
    }

    void EliminaDatabase(const QString&, QSqlDatabase& Db, const QString& Nome) const override {
        Esegui(Db, QStringLiteral("drop database ") + IdentificatoreQuotato(Nome.toLower()));
    }

    QStringList ListaDatabase(const QString&, QSqlDatabase& Db) const override {
        QStringList r;
        QSqlQuery q = Esegui(Db, QStringLiteral("select datname from pg_database where not "
                                                "datistemplate and datname <> 'postgres' order "
                                                "by datname"));
        while (q.next())
            r << q.value(0).toString();
        return r;
    }

    bool ConfrontoSenzaMaiuscole(QSqlDatabase& Db) const override {
        return Esegui(Db, QStringLiteral("select 1 from pg_extension where extname = 'citext'")).next();
    }
    void AttivaConfrontoSenzaMaiuscole(QSqlDatabase& Db) const override {
        Esegui(Db, QStringLiteral("create extension if not exists citext"));
    }

    int IdSessione(QSqlDatabase& Db) const override {
        QSqlQuery q = Esegui(Db, QStringLiteral("select pg_backend_pid()"));
        return q.next() ? q.value(0).toInt() : 0;
    }
    QString VersioneClient() const override {
        const int v = PQlibVersion();
        return v <= 0 ? QString() : QString::number(v / 10000) + u'.' + QString::number(v % 10000);
    }
    QString VersioneServer(QSqlDatabase& Db) const override {
        QSqlQuery q = Esegui(Db, QStringLiteral("show server_version"));
        return q.next() ? q.value(0).toString().section(u' ', 0, 0) : QString();
    }
    QString VersioneClientMinima() const override { return QStringLiteral("10"); }
    QString VersioneServerMinima() const override { return QStringLiteral("13"); }

    QString FunzioneLunghezza() const override { return QStringLiteral("char_length"); }
    QString EspressioneIdRiga() const override { return QStringLiteral("ctid"); }
    QString SelectConIdRiga(const QString& Tabella, const QString& Condizione) const override {
        return QStringLiteral("select ctid, * from ") + Tabella +
               (Condizione.isEmpty() ? QString() : QStringLiteral(" where (") + Condizione + u')');
    }
    QString AdattaInsertPerId(const QString& Insert) const override {
        return Insert + QStringLiteral(" returning ctid");
    }
    bool IdDaLastInsert() const override { return false; }
    QString AdattaUpdatePerId(const QString& Update) const override {
        return Update + QStringLiteral(" returning ctid");
    }

    QString AdattaDefinizione(QSqlDatabase& Db, const QString& Testo) const override {
        QString t = Testo;
        static const QRegularExpression Temporanea(QStringLiteral("^(\\s*create\\s+)(table\\s+\"#[^#])"),
                                                   QRegularExpression::CaseInsensitiveOption);
        t.replace(Temporanea, QStringLiteral("\\1temporary \\2"));
        // Text with a length: a domain over citext per length, so that the length can be read
        // back from the column's type.
        static const QRegularExpression Lunghezza(
            QStringLiteral("\\b(?:n?varchar|n?char)\\s*\\(\\s*(\\d+)\\s*\\)(?!\\s*collate)"),
            QRegularExpression::CaseInsensitiveOption);
        QString r;
        qsizetype Ultimo = 0;
        for (auto it = Lunghezza.globalMatch(t); it.hasNext();) {
            const auto m = it.next();
            const int n = m.captured(1).toInt();
            r += t.mid(Ultimo, m.capturedStart() - Ultimo) + DominioTesto(Db, n);
            Ultimo = m.capturedEnd();
        }
        r += t.mid(Ultimo);
        static const QRegularExpression Memo(QStringLiteral("\\b(?:n?text|memo)\\b(?!\\s*collate)"),
                                             QRegularExpression::CaseInsensitiveOption);
        r.replace(Memo, QStringLiteral("citext"));
        static const QRegularExpression DataOra(QStringLiteral("\\bdatetime\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        r.replace(DataOra, QStringLiteral("timestamp(3)"));
        return r;
    }

    bool LetturaSoloAvanti() const override { return false; }

    bool RiusaLetture() const override { return true; }

    // The driver writes a double with 17 digits (0.1 as 0.10000000000000001), which an exact
    // decimal column then compares as another number: 15 significant digits give the number
    // as it was written.
    QVariant ValoreParametro(const QVariant& Valore) const override {
        if (Valore.typeId() == QMetaType::Double)
            return QString::number(Valore.toDouble(), 'g', 15);
        return Valore;
    }

    QList<TDefCampo> DescriviColonne(QSqlDatabase& Db, QSqlQuery& Q) const override {
        QList<TDefCampo> r;
        const QSqlRecord Rec = Q.record();
        const QVariant h = Q.result()->handle();
        const PGresult* Risultato = h.isValid() && qstrcmp(h.typeName(), "pg_result*") == 0
                                        ? *static_cast<PGresult* const*>(h.data())
                                        : nullptr;
        for (int i = 0; i < Rec.count(); ++i) {
            const QSqlField f = Rec.field(i);
            TDefCampo d;
            d.Nome = f.name();
            switch (f.typeID()) {
            case oidVarchar:
            case oidBpchar:
                d.Tipo = tdStringa;
                d.Size = qMax(0, f.length());
                break;
            case oidText:
                d.Tipo = tdMemo;
                break;
            case oidNumeric:
                d.Precisione = f.length() > 0 ? f.length() : 18;
                d.Size = qMax(0, f.precision());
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
                // citext (an extension type with an OID of its own database), its domains and
                // the rest of the textual types.
                d.Tipo = f.metaType().id() == QMetaType::QString ? tdStringa : tdSconosciuto;
                d.Size = qMax(0, f.length());
                if (Risultato && d.Tipo == tdStringa)
                    TipoDaColonna(Db, PQftable(Risultato, i), PQftablecol(Risultato, i), d);
                break;
            }
            r << d;
        }
        return r;
    }

    // The name of the text domain of that length, created when missing.
    QString DominioTesto(QSqlDatabase& Db, int Lunghezza) const {
        const QString Nome = QStringLiteral("zov_varchar_") + QString::number(Lunghezza);
        Esegui(Db, QStringLiteral("do $$ begin if not exists (select 1 from pg_type where typname "
                                  "= '%1') then create domain %1 as citext check "
                                  "(char_length(value) <= %2); end if; exception when "
                                  "duplicate_object or unique_violation then null; end $$")
                       .arg(Nome)
                       .arg(Lunghezza));
        return Nome;
    }

    // A text column of a table: its length from the domain it was created with, or a memo.
    void TipoDaColonna(QSqlDatabase& Db, Oid Tabella, int Colonna, TDefCampo& d) const {
        if (Tabella == InvalidOid || Colonna <= 0)
            return;
        const auto Chiave = qMakePair(uint(Tabella), Colonna);
        auto it = FTipiColonne.constFind(Chiave);
        if (it == FTipiColonne.constEnd()) {
            QString Tipo;
            QSqlQuery t(Db);
            t.prepare(QStringLiteral("select t.typname from pg_attribute a join pg_type t on t.oid "
                                     "= a.atttypid where a.attrelid = ? and a.attnum = ?"));
            t.addBindValue(uint(Tabella));
            t.addBindValue(Colonna);
            if (t.exec() && t.next())
                Tipo = t.value(0).toString();
            it = FTipiColonne.insert(Chiave, Tipo);
        }
        if (it->startsWith(QLatin1String("zov_varchar_"))) {
            d.Tipo = tdStringa;
            d.Size = it->mid(12).toInt();
        } else if (*it == QLatin1String("citext")) {
            d.Tipo = tdMemo;
            d.Size = 0;
        }
    }

    bool EsisteTabella(QSqlDatabase& Db, const QString& Nome) const override {
        return Esegui(Db,
                      QStringLiteral("select 1 from pg_class c join pg_namespace n on n.oid = "
                                     "c.relnamespace where lower(c.relname) = lower(?) and "
                                     "c.relkind in ('r','v','p') and (n.nspname = "
                                     "current_schema() or n.oid = pg_my_temp_schema())"),
                      {Nome})
            .next();
    }

    // ---- Lock manager (LibLockUtils) ----
    void PreparaConnessioneLocks(QSqlDatabase&) const override {}

    bool ProvaSemaforoLocks(QSqlDatabase& Db, const QString& Nome) const override {
        QSqlQuery q(Db);
        if (!q.exec(QStringLiteral("BEGIN"))) {
            // Only a connection that the server ended refuses to begin: open it again, so that a
            // later attempt succeeds once the server is back.
            Db.close();
            Db.open();
            return false;
        }
        // An advisory lock of the transaction: it ends with the transaction or the connection.
        q.prepare(QStringLiteral("select pg_try_advisory_xact_lock(hashtextextended(?, 0))"));
        q.addBindValue(Nome);
        if (q.exec() && q.next() && q.value(0).toBool())
            return true;
        q.finish();
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    // ---- end of the lock manager's block ----
};

} // namespace

std::unique_ptr<TDialettoDB> CreaDialettoPostgreSQL() {
    return std::make_unique<TDialettoPostgreSQL>();
}
