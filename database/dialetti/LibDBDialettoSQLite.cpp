// SQLite's connection, statements and reading (the dialect's other half is in
// LibDBDialettoSQLiteServer.cpp).

#include "database/dialetti/LibDBDialettoSQLite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <cerrno>
#include <sqlite3.h>
#include <unistd.h>

namespace {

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

TDefCampo DefinizioneDaTipo(const QString& Nome, const QString& Dichiarato,
                            TTipoDatoCampo (*TipoDecimale)(int, int)) {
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

TFattiMotore FattiSQLite() {
    TFattiMotore f;
    f.Motore = mdSQLite;
    f.NomeProdotto = QStringLiteral("SQLite");
    f.NomeDriver = QStringLiteral("QSQLITE");
    f.NomeClient = QStringLiteral("SQLite");
    f.VersioneClientMinima = f.VersioneServerMinima = QStringLiteral("3.35");
    f.FunzioneLunghezza = QStringLiteral("length");
    // The write lock is taken at the start, so a transaction never waits half-way through.
    f.InizioTransazione = QStringLiteral("begin immediate");
    f.LetturaSoloAvanti = true;
    // Qt's driver cannot take a statement that SQLite prepared again for a table of a new shape.
    f.RiusaLetture = false;
    f.IdRiga = QStringLiteral("rowid");
    f.SelectTabelle = QStringLiteral("select name from sqlite_master where type in ('table', 'view') and "
                                     "name not like 'sqlite\\_%' escape '\\' and name not in (?, ?) "
                                     "order by rowid");
    f.SelectIndici = QStringLiteral("select name from (select name, tbl_name from sqlite_master where "
                                    "type = 'index' union all select name, tbl_name from "
                                    "sqlite_temp_master where type = 'index') where tbl_name = ? collate "
                                    "nocase order by name");
    f.SelectColonneConDefault =
        QStringLiteral("select name from pragma_table_info(?) where dflt_value is not null order by cid");
    f.RebuildIndice = QStringLiteral("reindex %1");
    f.ControlloLunghezzaTesto =
        QStringLiteral("check (") + f.FunzioneLunghezza + QStringLiteral("(%1) <= %2)");
    f.SvuotaLog = QStringLiteral("pragma wal_checkpoint(truncate)");
    // LIKE reads any value as text and ignores the case of ASCII letters.
    f.ColonnaComeTesto = QStringLiteral("%1");
    // The sessions are the presences, those of ended processes dropped first (InfoServer).
    f.SelectInfoServer[isSessioni] =
        QStringLiteral("select sessione, host, programma, processo, utente from ") + TabellaPresenze +
        QStringLiteral(" order by rowid");
    f.SelectInfoServer[isConnessioni] = QStringLiteral(
        "select file as database_file, (select journal_mode from pragma_journal_mode) as "
        "journal_mode, (select timeout from pragma_busy_timeout) as busy_timeout, (select "
        "encoding from pragma_encoding) as encoding from pragma_database_list where name = 'main'");
    // The engine runs inside the program: it is its only service.
    f.SelectInfoServer[isServizi] = QStringLiteral("select 'SQLite' as servicename, 'In esecuzione nel "
                                                   "programma' as status_desc, sqlite_version() as version");
    f.SelectInfoServer[isFileDatabase] =
        QStringLiteral("select d.seq as file_id, d.name, d.file as physical_name, (select page_count from "
                       "pragma_page_count) * (select page_size from pragma_page_size) / 1048576.0 as size_mb "
                       "from pragma_database_list d where d.name = 'main'");
    f.SelectInfoServer[isTipiDati] = QStringLiteral(
        "select 'NULL' as name, 'Valore nullo' as descrizione union all select 'INTEGER', 'Numero intero con "
        "segno, fino a 8 byte' union all select 'REAL', 'Numero in virgola mobile, 8 byte' union all select "
        "'TEXT', 'Testo' union all select 'BLOB', 'Dati binari, come scritti'");
    return f;
}

// What Qt's driver binds as null: a null variant and a null or invalid value of the types that
// have one.
bool ValoreNullo(const QVariant& v) {
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(v.constData())->isValid();
    default:
        return false;
    }
}

// Binds a value as Qt's driver does; false for a value this path leaves to Qt's driver. Texts are
// bound in place: the values outlive the statement's execution, and their binding is cleared
// after it.
bool Lega(sqlite3_stmt* s, int i, const QVariant& v) {
    if (ValoreNullo(v))
        return sqlite3_bind_null(s, i) == SQLITE_OK;
    int Esito;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        Esito = sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_STATIC);
        break;
    }
    case QMetaType::LongLong:
    case QMetaType::UInt:
        Esito = sqlite3_bind_int64(s, i, v.toLongLong());
        break;
    case QMetaType::Int:
    case QMetaType::Bool:
        Esito = sqlite3_bind_int(s, i, v.toInt());
        break;
    case QMetaType::Double:
        Esito = sqlite3_bind_double(s, i, *static_cast<const double*>(v.constData()));
        break;
    case QMetaType::QDate: {
        const QDate d = *static_cast<const QDate*>(v.constData());
        if (d.year() < 1 || d.year() > 9999)
            return false;
        const QByteArray t = d.toString(Qt::ISODate).toLatin1();
        Esito = sqlite3_bind_text(s, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        return false;
    }
    if (Esito != SQLITE_OK)
        throw EUniError(QString::fromUtf8(sqlite3_errstr(Esito)), teGenerico, QString::number(Esito));
    return true;
}

EUniError ErroreSQLite(sqlite3* h, int Codice) {
    const int Primario = Codice & 0xff;
    return EUniError(QString::fromUtf8(sqlite3_errmsg(h)),
                     Primario == SQLITE_BUSY || Primario == SQLITE_LOCKED ? teTimeoutLock : teGenerico,
                     QString::number(sqlite3_extended_errcode(h)));
}

// Column c of the current row as the column's type keeps it, converted once: what Qt's driver
// reads (an integer, a double, a text, bytes) taken by the dialect's reading rules, with the
// common cases done here without an intermediate value.
QVariant ValoreColonna(const TDialettoDB& Dialetto, sqlite3_stmt* s, int c, const TDefCampo& Def) {
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qlonglong v = sqlite3_column_int64(s, c);
        switch (Def.Tipo) {
        case tdIntero:
        case tdSconosciuto:
            return v;
        case tdFloat:
        case tdBCD:
        case tdFMTBcd:
            return double(v);
        default:
            return Dialetto.ValoreLetto(v, Def);
        }
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(s, c);
        return Def.Tipo == tdFloat || Def.Tipo == tdBCD || Def.Tipo == tdFMTBcd ? QVariant(v)
                                                                               : Dialetto.ValoreLetto(v, Def);
    }
    case SQLITE_BLOB:
        return Dialetto.ValoreLetto(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)),
                                               sqlite3_column_bytes(s, c)),
                                    Def);
    default:
        break;
    }
    if (Def.Tipo == tdData) {
        const QDate d = DataIsoGrezza(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                      sqlite3_column_bytes(s, c));
        if (d.isValid())
            return d;
    }
    // Straight from the engine's UTF-8, without its own UTF-16 copy.
    const auto Testo = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    QString t = QString::fromUtf8(Testo, sqlite3_column_bytes(s, c));
    if (Def.Tipo == tdStringa || Def.Tipo == tdMemo || Def.Tipo == tdSconosciuto)
        return t;
    return Dialetto.ValoreLetto(t, Def);
}

} // namespace

TDialettoSQLite::TDialettoSQLite() : TDialettoDB(FattiSQLite()) {}

TDialettoSQLite::~TDialettoSQLite() {
    DimenticaIstruzioni();
}

QString TDialettoSQLite::FileDatabase(const QString& Server, const QString& Nome) {
    return QDir(AnalizzaNomeServer(Server).Host).filePath(Nome.toLower() + QStringLiteral(".db"));
}

void TDialettoSQLite::ConfiguraConnessione(QSqlDatabase& Db, const QString& Server, const QString&,
                                           const QString&, const QString& Database) const {
    const QString Cartella = AnalizzaNomeServer(Server).Host;
    if (Cartella.isEmpty() || !QFileInfo(Cartella).isDir())
        throw EUniError(QStringLiteral("Cartella del server inesistente: ") + Cartella);
    if (Database.isEmpty()) {
        // The engine writes its journals and the lock manager's store beside the databases: a
        // folder it cannot write is no server to work on.
        if (::access(QFile::encodeName(Cartella).constData(), W_OK | X_OK) != 0)
            throw EUniError(QStringLiteral("La cartella del server ") + Cartella +
                            QStringLiteral(" non può essere scritta: ") + DescrizioneErroreSistema(errno) +
                            u'.');
        Db.setDatabaseName(QStringLiteral(":memory:"));
        return;
    }
    const QString File = FileDatabase(Server, Database);
    if (!QFileInfo::exists(File))
        throw EUniError(QStringLiteral("Database inesistente: ") + Database);
    Db.setDatabaseName(File);
}

void TDialettoSQLite::DopoConnessione(QSqlDatabase& Db, int TimeoutLockMs) const {
    ImpostaTimeoutLock(Db, TimeoutLockMs);
    if (Db.databaseName() == QLatin1String(":memory:"))
        return;
    // A file that is not a database, or that cannot be written, is refused here rather than at
    // the first statement.
    Esegui(Db, QStringLiteral("select count(*) from sqlite_master"));
    sqlite3* h = Handle(Db);
    if (h && sqlite3_db_readonly(h, "main") == 1)
        throw EUniError(QStringLiteral("Database in sola lettura: ") + Db.databaseName());
}

void TDialettoSQLite::ImpostaTimeoutLock(QSqlDatabase& Db, int TimeoutLockMs) const {
    if (sqlite3* h = Handle(Db))
        sqlite3_busy_timeout(h, TimeoutLockMs);
}

TTipoErroreDB TDialettoSQLite::ClassificaErrore(const QSqlDatabase&, const QSqlError& Errore) const {
    const int Codice = Errore.nativeErrorCode().toInt();
    if ((Codice & 0xff) == SQLITE_BUSY || (Codice & 0xff) == SQLITE_LOCKED)
        return teTimeoutLock;
    return teGenerico;
}

// The folder's own messages are already the user's words.
TCausaConnessione TDialettoSQLite::CausaConnessioneRifiutata(const QString& Errore) const {
    return {Errore, false};
}

QString TDialettoSQLite::UtenteLoginPredefinito() const {
    return {};
}

bool TDialettoSQLite::DatabaseDanneggiato(const QString& CodiceErrore) const {
    const int Codice = CodiceErrore.toInt() & 0xff;
    return Codice == SQLITE_CORRUPT || Codice == SQLITE_NOTADB;
}

QString TDialettoSQLite::PosizioneDatabase(const QString& Server, const QString& Nome) const {
    return QStringLiteral("File: ") + FileDatabase(Server, Nome);
}

bool TDialettoSQLite::EsisteDatabase(const QString& Server, QSqlDatabase&, const QString& Nome) const {
    return QFileInfo::exists(FileDatabase(Server, Nome));
}

void TDialettoSQLite::CreaDatabase(const QString& Server, QSqlDatabase&, const QString& Nome) const {
    const QString File = FileDatabase(Server, Nome);
    const QString NomeConn = QStringLiteral("zov-crea-") + Nome + u'-' + QString::number(quintptr(this));
    QString Errore;
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(NomeDriver(), NomeConn);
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

void TDialettoSQLite::EliminaDatabase(const QString& Server, QSqlDatabase&, const QString& Nome) const {
    const QString File = FileDatabase(Server, Nome);
    if (!QFileInfo::exists(File))
        throw EUniError(QStringLiteral("Database inesistente: ") + Nome);
    if (!QFile::remove(File))
        throw EUniError(QStringLiteral("Impossibile eliminare il database ") + Nome);
    for (const char* s : {"-wal", "-shm", "-journal"})
        QFile::remove(File + QLatin1String(s));
}

QStringList TDialettoSQLite::ListaDatabase(const QString& Server, QSqlDatabase&) const {
    QStringList r;
    const auto Files = QDir(AnalizzaNomeServer(Server).Host)
                           .entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : Files)
        r << f.completeBaseName();
    return r;
}

int TDialettoSQLite::IdSessione(QSqlDatabase&) const {
    return int(QCoreApplication::applicationPid());
}

QString TDialettoSQLite::VersioneClient() const {
    return QString::fromLatin1(sqlite3_libversion());
}

QString TDialettoSQLite::AdattaTipi(QSqlDatabase&, const QString& Testo) const {
    static const QRegularExpression TipoTesto(
        QStringLiteral("\\b((?:n?varchar|n?char)\\s*\\(\\s*\\d+\\s*\\)|n?text\\b|memo\\b)(?!\\s*collate)"),
        QRegularExpression::CaseInsensitiveOption);
    QString t = Testo;
    return t.replace(TipoTesto, QStringLiteral("\\1 collate nocase"));
}

// SQLite checks whether another connection changed a table only when a statement runs, and then
// prepares it again with the new columns, which Qt's driver does not expect. A small statement
// run first makes the connection read the new shape before the real one is prepared.
void TDialettoSQLite::PrimaDiLeggere(QSqlDatabase& Db) const {
    QSqlQuery q(Db);
    q.exec(QStringLiteral("select 1 from sqlite_master limit 1"));
}

QList<TDefCampo> TDialettoSQLite::DescriviColonne(QSqlDatabase&, QSqlQuery& Q) const {
    QList<TDefCampo> r;
    const QSqlRecord Rec = Q.record();
    sqlite3_stmt* Stmt = nullptr;
    const QVariant h = Q.result()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
        Stmt = *static_cast<sqlite3_stmt* const*>(h.data());
    for (int i = 0; i < Rec.count(); ++i) {
        const char* Tipo = Stmt ? sqlite3_column_decltype(Stmt, i) : nullptr;
        r << DefinizioneDaTipo(Rec.fieldName(i), Tipo ? QString::fromUtf8(Tipo) : QString(), &TipoDecimale);
    }
    return r;
}

void TDialettoSQLite::DimenticaIstruzioni() {
    for (const TIstruzione& i : std::as_const(FIstruzioni))
        sqlite3_finalize(i.Stmt);
    FIstruzioni.clear();
    FOrdine.clear();
    FHandle = nullptr;
}

TDialettoSQLite::TIstruzione& TDialettoSQLite::Istruzione(sqlite3* Handle, const QString& Testo) {
    if (Handle != FHandle) {
        DimenticaIstruzioni();
        FHandle = Handle;
    }
    auto it = FIstruzioni.find(Testo);
    if (it != FIstruzioni.end())
        return *it;
    sqlite3_stmt* Stmt = nullptr;
    const int Esito = sqlite3_prepare16_v3(Handle, Testo.utf16(), int(Testo.size() * sizeof(QChar)),
                                           SQLITE_PREPARE_PERSISTENT, &Stmt, nullptr);
    if (Esito != SQLITE_OK) {
        sqlite3_finalize(Stmt);
        throw ErroreSQLite(Handle, Esito);
    }
    if (FOrdine.size() >= 64) {
        const QString Vecchia = FOrdine.takeFirst();
        sqlite3_finalize(FIstruzioni.take(Vecchia).Stmt);
    }
    FOrdine.push_back(Testo);
    return *FIstruzioni.insert(Testo, TIstruzione{Stmt, -1, {}});
}

// The columns as Qt's driver names them and as their declared types make them: described again
// only after SQLite prepared the statement anew (another connection changed a table).
void TDialettoSQLite::DescriviColonne(TIstruzione& Istruzione) const {
    sqlite3_stmt* s = Istruzione.Stmt;
    const int Preparazioni = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (Preparazioni == Istruzione.Preparazioni)
        return;
    Istruzione.Colonne.clear();
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const QString Nome = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(s, i)));
        const char* Tipo = sqlite3_column_decltype(s, i);
        Istruzione.Colonne << DefinizioneDaTipo(QString(Nome).remove(u'"'),
                                                Tipo ? QString::fromUtf8(Tipo) : QString(), &TipoDecimale);
    }
    Istruzione.Preparazioni = Preparazioni;
}

bool TDialettoSQLite::EseguiDiretto(QSqlDatabase& Db, const TTestoSQL& Testo, bool Lettura, TSavepoint,
                                    bool ConId, TEsitoDiretto& Esito) {
    sqlite3* h = Handle(Db);
    if (!h)
        return false;
    TIstruzione& i = Istruzione(h, Testo.Testo);
    sqlite3_stmt* s = i.Stmt;
    // Left ready for the next run however this one ends: no read lock held, no value bound.
    struct TRiordino {
        sqlite3_stmt* s;
        ~TRiordino() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } Riordino{s};
    if (sqlite3_bind_parameter_count(s) != Testo.Parametri.size())
        return false;
    for (int k = 0; k < Testo.Parametri.size(); ++k)
        if (!Lega(s, k + 1, ValoreParametro(Testo.Parametri[k])))
            return false;
    int Codice = sqlite3_step(s);
    if (Lettura) {
        DescriviColonne(i);
        TUniConnection::TRisultato& r = Esito.Letto;
        r.Colonne = i.Colonne;
        const int n = int(r.Colonne.size());
        for (; Codice == SQLITE_ROW; Codice = sqlite3_step(s)) {
            QVector<QVariant> Riga(n);
            for (int c = 0; c < n; ++c)
                Riga[c] = ValoreColonna(*this, s, c, r.Colonne[c]);
            r.Righe << std::move(Riga);
        }
    } else {
        while (Codice == SQLITE_ROW)
            Codice = sqlite3_step(s);
    }
    if (Codice != SQLITE_DONE)
        throw ErroreSQLite(h, Codice);
    if (!Lettura) {
        Esito.Righe = sqlite3_changes(h);
        // As Qt's driver gives it: no id when no row was ever inserted.
        if (const qlonglong Id = sqlite3_last_insert_rowid(h); ConId && Id != 0)
            Esito.IdInserito = Id;
    }
    return true;
}

bool TDialettoSQLite::EsisteTabella(QSqlDatabase& Db, const QString& Nome) const {
    QSqlQuery q(Db);
    q.prepare(QStringLiteral("select 1 from sqlite_master where type in ('table','view') and name = ? "
                             "collate nocase union all select 1 from sqlite_temp_master where type = "
                             "'table' and name = ? collate nocase"));
    q.addBindValue(Nome);
    q.addBindValue(Nome);
    if (!q.exec())
        throw EUniError(q.lastError().text(), teGenerico, q.lastError().nativeErrorCode());
    return q.next();
}

void TDialettoSQLite::PreparaConnessioneLocks(QSqlDatabase& Db) const {
    ImpostaTimeoutLock(Db, 0);
    // A store the engine could open only for reading would refuse every lock later on.
    sqlite3* h = Handle(Db);
    if (h && sqlite3_db_readonly(h, "main") == 1)
        throw EUniError(QStringLiteral("Archivio in sola lettura: ") + Db.databaseName());
}

bool TDialettoSQLite::ProvaSemaforoLocks(QSqlDatabase& Db, const QString&) const {
    // A write transaction: with no busy time-out a second holder is refused at once, and the
    // file lock behind it goes with the holder's process. Any other refusal (a store that cannot
    // be opened or written) is no holder to wait for.
    QSqlQuery q(Db);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    const int Codice = q.lastError().nativeErrorCode().toInt() & 0xff;
    if (Codice == SQLITE_BUSY || Codice == SQLITE_LOCKED)
        return false;
    throw EUniError(q.lastError().text(), teGenerico, q.lastError().nativeErrorCode());
}

std::unique_ptr<TDialettoDB> CreaDialettoSQLite() {
    return std::make_unique<TDialettoSQLite>();
}
