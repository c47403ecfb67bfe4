// SQLite: a "server" is a folder, a database the file <folder>/<name>.db. Text columns are
// created with the NOCASE collation and LIKE ignores case, so comparisons ignore case as the
// program expects.

#include "database/dialetti/LibDBDialetto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

TTipoDatoCampo TipoDecimale(int Cifre, int Decimali);

namespace {

QString PercorsoDatabase(const QString& Cartella, const QString& Nome) {
    return QDir(Cartella).filePath(Nome.toLower() + QStringLiteral(".db"));
}

sqlite3* Handle(const QSqlDatabase& Db) {
    const QVariant h = Db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(h.data());
    return nullptr;
}

void Esegui(QSqlDatabase& Db, const QString& Testo) {
    QSqlQuery q(Db);
    if (!q.exec(Testo))
        throw EUniError(q.lastError().text(), teGenerico, q.lastError().nativeErrorCode());
}

TDefCampo DefinizioneDaTipo(const QString& Nome, const QString& Dichiarato) {
    TDefCampo d;
    d.Nome = Nome;
    const QString t = Dichiarato.toLower().trimmed();
    static const QRegularExpression Num(QStringLiteral("\\((\\d+)(?:\\s*,\\s*(\\d+))?\\)"));
    const auto m = Num.match(t);
    const int a = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int b = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
    if (t.isEmpty()) {
        d.Tipo = tdSconosciuto;
    } else if (t.startsWith(QLatin1String("decimal")) || t.startsWith(QLatin1String("numeric"))) {
        d.Precisione = a ? a : 18;
        d.Size = b;
        d.Tipo = TipoDecimale(d.Precisione, d.Size);
    } else if (t.contains(QLatin1String("char"))) {
        d.Tipo = tdStringa;
        d.Size = a;
    } else if (t.startsWith(QLatin1String("text")) || t.contains(QLatin1String("clob")) ||
               t.startsWith(QLatin1String("memo"))) {
        d.Tipo = tdMemo;
    } else if (t.startsWith(QLatin1String("datetime")) || t.startsWith(QLatin1String("timestamp"))) {
        d.Tipo = tdDataOra;
    } else if (t.startsWith(QLatin1String("date"))) {
        d.Tipo = tdData;
    } else if (t.startsWith(QLatin1String("bool")) || t == QLatin1String("bit")) {
        d.Tipo = tdBooleano;
    } else if (t.contains(QLatin1String("int"))) {
        d.Tipo = tdIntero;
    } else if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa")) ||
               t.contains(QLatin1String("doub"))) {
        d.Tipo = tdFloat;
    } else if (t.contains(QLatin1String("blob"))) {
        d.Tipo = tdBlob;
    }
    return d;
}

class TDialettoSQLite : public TDialettoDB {
public:
    TMotoreDB Motore() const override { return mdSQLite; }
    QString NomeDriver() const override { return QStringLiteral("QSQLITE"); }
    QString NomeClient() const override { return QStringLiteral("SQLite"); }

    void ConfiguraConnessione(QSqlDatabase& Db, const QString& Server, const QString&, const QString&,
                              const QString& Database) const override {
        const QString Cartella = AnalizzaNomeServer(Server).Host;
        if (Cartella.isEmpty() || !QFileInfo(Cartella).isDir())
            throw EUniError(QStringLiteral("Cartella del server inesistente: ") + Cartella);
        if (Database.isEmpty()) {
            Db.setDatabaseName(QStringLiteral(":memory:"));
            return;
        }
        const QString File = PercorsoDatabase(Cartella, Database);
        if (!QFileInfo::exists(File))
            throw EUniError(QStringLiteral("Database inesistente: ") + Database);
        Db.setDatabaseName(File);
    }

    void DopoConnessione(QSqlDatabase& Db, int TimeoutLockMs) const override {
        ImpostaTimeoutLock(Db, TimeoutLockMs);
        if (Db.databaseName() == QLatin1String(":memory:"))
            return;
        // A file that is not a database, or that cannot be written, is refused here rather than
        // at the first statement.
        Esegui(Db, QStringLiteral("select count(*) from sqlite_master"));
        sqlite3* h = Handle(Db);
        if (h && sqlite3_db_readonly(h, "main") == 1)
            throw EUniError(QStringLiteral("Database in sola lettura: ") + Db.databaseName());
    }

    void ImpostaTimeoutLock(QSqlDatabase& Db, int TimeoutLockMs) const override {
        if (sqlite3* h = Handle(Db))
            sqlite3_busy_timeout(h, TimeoutLockMs);
    }

    TTipoErroreDB ClassificaErrore(const QSqlDatabase&, const QSqlError& Errore) const override {
        const int Codice = Errore.nativeErrorCode().toInt();
        if ((Codice & 0xff) == SQLITE_BUSY || (Codice & 0xff) == SQLITE_LOCKED)
            return teTimeoutLock;
        return teGenerico;
    }

    bool UsaSavepoint() const override { return false; }
    // The write lock is taken at the start, so a transaction never waits half-way through.
    QString InizioTransazione() const override { return QStringLiteral("begin immediate"); }

    bool EsisteDatabase(const QString& Server, QSqlDatabase&, const QString& Nome) const override {
        return QFileInfo::exists(PercorsoDatabase(AnalizzaNomeServer(Server).Host, Nome));
    }

    void CreaDatabase(const QString& Server, QSqlDatabase&, const QString& Nome) const override {
        const QString File = PercorsoDatabase(AnalizzaNomeServer(Server).Host, Nome);
        const QString NomeConn = QStringLiteral("zov-crea-") + Nome + u'-' + QString::number(quintptr(this));
        QString Errore;
        {
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), NomeConn);
            Db.setDatabaseName(File);
            if (!Db.open()) {
                Errore = Db.lastError().text();
            } else {
                QSqlQuery q(Db);
                // Write-ahead log: readers do not wait for a writer of another process.
                if (!q.exec(QStringLiteral("pragma journal_mode=wal")) ||
                    !q.exec(QStringLiteral("pragma user_version=1")))
                    Errore = q.lastError().text();
            }
            Db.close();
        }
        QSqlDatabase::removeDatabase(NomeConn);
        if (!Errore.isEmpty()) {
            for (const char* s : {"", "-wal", "-shm", "-journal"})
                QFile::remove(File + QLatin1String(s));
            throw EUniError(QStringLiteral("Impossibile creare il database ") + Nome + QStringLiteral(": ") +
                            Errore);
        }
    }

    void EliminaDatabase(const QString& Server, QSqlDatabase&, const QString& Nome) const override {
        const QString File = PercorsoDatabase(AnalizzaNomeServer(Server).Host, Nome);
        if (!QFileInfo::exists(File))
            throw EUniError(QStringLiteral("Database inesistente: ") + Nome);
        if (!QFile::remove(File))
            throw EUniError(QStringLiteral("Impossibile eliminare il database ") + Nome);
        for (const char* s : {"-wal", "-shm", "-journal"})
            QFile::remove(File + QLatin1String(s));
    }

    QStringList ListaDatabase(const QString& Server, QSqlDatabase&) const override {
        QStringList r;
        const auto Files = QDir(AnalizzaNomeServer(Server).Host)
                               .entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : Files)
            r << f.completeBaseName();
        return r;
    }

    bool ConfrontoSenzaMaiuscole(QSqlDatabase&) const override { return true; }
    void AttivaConfrontoSenzaMaiuscole(QSqlDatabase&) const override {}

    int IdSessione(QSqlDatabase&) const override { return int(QCoreApplication::applicationPid()); }
    QString VersioneClient() const override { return QString::fromLatin1(sqlite3_libversion()); }
    QString VersioneServer(QSqlDatabase&) const override { return VersioneClient(); }
    QString VersioneClientMinima() const override { return QStringLiteral("3.35"); }
    QString VersioneServerMinima() const override { return QStringLiteral("3.35"); }

    QString FunzioneLunghezza() const override { return QStringLiteral("length"); }
    QString EspressioneIdRiga() const override { return QStringLiteral("rowid"); }
    QString SelectConIdRiga(const QString& Tabella, const QString& Condizione) const override {
        return QStringLiteral("select rowid, * from ") + Tabella +
               (Condizione.isEmpty() ? QString() : QStringLiteral(" where (") + Condizione + u')');
    }
    QString AdattaInsertPerId(const QString& Insert) const override { return Insert; }
    bool IdDaLastInsert() const override { return true; }
    QString AdattaUpdatePerId(const QString& Update) const override { return Update; }

    QString AdattaDefinizione(QSqlDatabase&, const QString& Testo) const override {
        QString t = Testo;
        static const QRegularExpression Temporanea(QStringLiteral("^(\\s*create\\s+)(table\\s+\"#[^#])"),
                                                   QRegularExpression::CaseInsensitiveOption);
        t.replace(Temporanea, QStringLiteral("\\1temporary \\2"));
        static const QRegularExpression TipoTesto(
            QStringLiteral(
                "\\b((?:n?varchar|n?char)\\s*\\(\\s*\\d+\\s*\\)|n?text\\b|memo\\b)(?!\\s*collate)"),
            QRegularExpression::CaseInsensitiveOption);
        t.replace(TipoTesto, QStringLiteral("\\1 collate nocase"));
        return t;
    }

    bool LetturaSoloAvanti() const override { return true; }

    bool RiusaLetture() const override { return false; }

    // SQLite checks whether another connection changed a table only when a statement runs, and
    // then prepares it again with the new columns, which Qt's driver does not expect. A small
    // statement run first makes the connection read the new shape before the real one is
    // prepared.
    void PrimaDiLeggere(QSqlDatabase& Db) const override {
        QSqlQuery q(Db);
        q.exec(QStringLiteral("select 1 from sqlite_master limit 1"));
    }

    QList<TDefCampo> DescriviColonne(QSqlDatabase& Db, QSqlQuery& Q) const override {
        QList<TDefCampo> r;
        const QSqlRecord Rec = Q.record();
        sqlite3_stmt* Stmt = nullptr;
        const QVariant h = Q.result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            Stmt = *static_cast<sqlite3_stmt* const*>(h.data());
        for (int i = 0; i < Rec.count(); ++i) {
            const char* Tipo = Stmt ? sqlite3_column_decltype(Stmt, i) : nullptr;
            r << DefinizioneDaTipo(Rec.fieldName(i), Tipo ? QString::fromUtf8(Tipo) : QString());
        }
        return r;
    }

    bool EsisteTabella(QSqlDatabase& Db, const QString& Nome) const override {
        QSqlQuery q(Db);
        q.prepare(QStringLiteral("select 1 from sqlite_master where type in ('table','view') and "
                                 "name = ? collate nocase union all select 1 from "
                                 "sqlite_temp_master where type = 'table' and name = ? collate "
                                 "nocase"));
        q.addBindValue(Nome);
        q.addBindValue(Nome);
        if (!q.exec())
            throw EUniError(q.lastError().text(), teGenerico, q.lastError().nativeErrorCode());
        return q.next();
    }

    // ---- Lock manager (LibLockUtils) ----
    void PreparaConnessioneLocks(QSqlDatabase& Db) const override { ImpostaTimeoutLock(Db, 0); }

    bool ProvaSemaforoLocks(QSqlDatabase& Db, const QString&) const override {
        // A write transaction: with no busy time-out a second holder is refused at once, and the
        // file lock behind it goes with the holder's process.
        return QSqlQuery(Db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // ---- end of the lock manager's block ----
};

} // namespace

std::unique_ptr<TDialettoDB> CreaDialettoSQLite() {
    return std::make_unique<TDialettoSQLite>();
}
