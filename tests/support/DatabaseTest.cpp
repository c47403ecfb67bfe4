#include "tests/support/DatabaseTest.h"

#include "database/dialetti/LibDBDialettoSQLite.h"
#include "database/sessione/LibDBValori.h"
#include "tests/support/PercorsiBuild.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <optional>
#include <utility>

namespace {

QAtomicInt ContatoreDatabase;

QString VariabileAmbiente(const char* Nome) {
    return qEnvironmentVariable(Nome);
}

QString Quotato(const QString& Nome) {
    return u'"' + Nome + u'"';
}

// The PostgreSQL server as this process's tests use it. A new server process pays several times
// over for its first CREATE DATABASE, so dropping and copying the test databases goes through one
// connection kept for the whole run. Every database after the process's first is a copy of a
// model the program made with its own CreaDatabase and ConnettiDatabase, with what they add (the
// case-insensitive text type): a copy is the same fresh database for a fraction of the cost.
class TServerDiProva : public testing::Environment {
public:
    // The model's name; empty until the program has made it.
    const QString& Modello() const { return FModello; }
    QString NomeModello() const {
        return QStringLiteral("zovtest_%1_modello").arg(QCoreApplication::applicationPid());
    }
    void ModelloPronto(const TDBParams& Parametri) {
        FModello = NomeModello();
        Esegui(Parametri, QStringLiteral("alter database ") + Quotato(FModello) + QStringLiteral(" is_template true"));
    }

    // Each fails the test with the server's message when the statement does not run.
    // The model and the kept copies are templates, as they are used: a start of the program backs
    // up every database of its server but templates, and a start of a test that shares the server
    // would otherwise spend seconds dumping them, once a copy at every start of a kept one. The
    // server drops a template only once it is no longer one.
    void Elimina(const TDBParams& Parametri, const QString& Nome) {
        TerminaSessioni(Parametri, Nome);
        const std::optional<bool> modello = EModello(Parametri, Nome);
        if (!modello)
            return;
        if (*modello)
            Esegui(Parametri, QStringLiteral("alter database ") + Quotato(Nome) + QStringLiteral(" is_template false"));
        Esegui(Parametri,
               QStringLiteral("drop database if exists ") + Quotato(Nome) + QStringLiteral(" with (force)"));
    }
    void CopiaModello(const TDBParams& Parametri, const QString& Nome) { Copia(Parametri, FModello, Nome); }
    // Conservata: the copy is kept, a template.
    void Copia(const TDBParams& Parametri, const QString& Origine, const QString& Nome, bool Conservata = false) {
        const std::optional<QString> strategia = StrategiaCopia(Parametri);
        if (!strategia)
            return;
        Esegui(Parametri, QStringLiteral("create database ") + Quotato(Nome) + QStringLiteral(" template ") +
                              Quotato(Origine) + *strategia +
                              (Conservata ? QStringLiteral(" is_template true") : QString()));
    }

    // The copies kept for the run (DatabaseTest::ConservaCopia), by key: a database's name on
    // PostgreSQL, a file's path on SQLite; empty for a key without one.
    QString Conservata(const QString& Chiave) const { return FCopie.value(Chiave); }
    void AggiungiCopia(const QString& Chiave, const QString& NomeOFile) { FCopie.insert(Chiave, NomeOFile); }
    QString NuovoNomeCopia() {
        return QStringLiteral("zovtest_%1_copia_%2").arg(QCoreApplication::applicationPid()).arg(++FNumeroCopie);
    }
    // The folder of the SQLite copies; empty when it cannot be made.
    QString CartellaCopie() {
        if (!FCartellaCopie)
            FCartellaCopie = std::make_unique<QTemporaryDir>();
        return FCartellaCopie->isValid() ? FCartellaCopie->path() + u'/' : QString();
    }

    // The model and the copies go with the run; a database that stays behind on the server is a
    // failure.
    void TearDown() override {
        if (!FModello.isEmpty())
            Elimina(FParametri, FModello);
        FModello.clear();
        // A SQLite copy is a path, and goes with its folder.
        for (const QString& nome : std::as_const(FCopie))
            if (!nome.contains(u'/'))
                Elimina(FParametri, nome);
        FCopie.clear();
        FCartellaCopie.reset();
        FConnessione.reset();
    }

private:
    // The kept connection, made on first use; null, with the test failed, when it cannot be.
    TUniConnection* Connessione(const TDBParams& Parametri) {
        if (!FConnessione) {
            try {
                FParametri = Parametri;
                auto c = std::make_unique<TUniConnection>(CreaDialetto(mdPostgreSQL));
                c->Connetti(Parametri.Server, Parametri.Username, Parametri.Password);
                FConnessione = std::move(c);
            } catch (const EUniError& e) {
                ADD_FAILURE() << "connessione al server di prova: " << e.Messaggio().toStdString();
            }
        }
        return FConnessione.get();
    }

    // The test databases are small and the test server runs without fsync: copied file by file
    // they are made in about two thirds of the time the default copy through the log takes (a
    // database of the program's start: 25 ms against 40). The clause exists from version 15 on;
    // nothing, with the test failed, when the server's version cannot be read.
    std::optional<QString> StrategiaCopia(const TDBParams& Parametri) {
        if (FStrategiaCopia)
            return FStrategiaCopia;
        TUniConnection* c = Connessione(Parametri);
        if (!c)
            return std::nullopt;
        QSqlQuery versione(c->Db());
        if (!versione.exec(QStringLiteral("show server_version_num")) || !versione.next()) {
            ADD_FAILURE() << "versione del server di prova illeggibile: " << versione.lastError().text().toStdString();
            return std::nullopt;
        }
        FStrategiaCopia = versione.value(0).toInt() >= 150000 ? QStringLiteral(" strategy file_copy") : QString();
        return FStrategiaCopia;
    }

    // Whether the database is a template (false when there is none); nothing, with the test
    // failed, when the server does not answer.
    std::optional<bool> EModello(const TDBParams& Parametri, const QString& Nome) {
        TUniConnection* c = Connessione(Parametri);
        if (!c)
            return std::nullopt;
        QSqlQuery q(c->Db());
        q.prepare(QStringLiteral("select datistemplate from pg_database where datname = ?"));
        q.addBindValue(Nome);
        if (!q.exec()) {
            ADD_FAILURE() << "catalogo del server di prova illeggibile: " << q.lastError().text().toStdString();
            return std::nullopt;
        }
        return q.next() && q.value(0).toBool();
    }

    void Esegui(const TDBParams& Parametri, const QString& SQL) {
        TUniConnection* c = Connessione(Parametri);
        if (!c)
            return;
        try {
            c->EseguiPreparato({SQL, {}});
        } catch (const EUniError& e) {
            FAIL() << SQL.toStdString() << ": " << e.Messaggio().toStdString();
        }
    }

    // A drop with "force" ends the sessions on the database and waits for them to go, looking
    // again only every tenth of a second; the test's session, closed just before, is nearly
    // always still on its way out at the first look. Ending them here and waiting in steps of a
    // millisecond saves that tenth per test. The wait is bounded, and a failed statement ends it:
    // the drop still ends what is left and reports its own failure.
    void TerminaSessioni(const TDBParams& Parametri, const QString& Nome) {
        TUniConnection* c = Connessione(Parametri);
        if (!c)
            return;
        QSqlQuery termina(c->Db());
        termina.prepare(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                       "where datname = ? and pid <> pg_backend_pid()"));
        termina.addBindValue(Nome);
        if (!termina.exec())
            return;
        termina.finish();
        QSqlQuery rimaste(c->Db());
        rimaste.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname = ?"));
        rimaste.addBindValue(Nome);
        const QDeadlineTimer limite(5000);
        while (rimaste.exec() && rimaste.next() && rimaste.value(0).toInt() > 0 && !limite.hasExpired()) {
            rimaste.finish();
            QThread::msleep(1);
        }
    }

    std::unique_ptr<TUniConnection> FConnessione;
    std::optional<QString> FStrategiaCopia;
    TDBParams FParametri;
    QString FModello;
    QHash<QString, QString> FCopie;
    int FNumeroCopie = 0;
    std::unique_ptr<QTemporaryDir> FCartellaCopie;
};

// GoogleTest owns it and tears it down once the tests have run, while Qt still works.
TServerDiProva& ServerDiProva =
    *static_cast<TServerDiProva*>(testing::AddGlobalTestEnvironment(new TServerDiProva));

} // namespace

bool DatabaseTest::PostgreSQLDisponibile() {
    return !VariabileAmbiente("ZOV_PG_HOST").isEmpty();
}

TDBParams DatabaseTest::ParametriServer(TMotoreDB Motore, const QString& Cartella) {
    TDBParams p;
    p.Authentication = QStringLiteral("auServer");
    if (Motore == mdSQLite) {
        p.Server = Cartella;
        return p;
    }
    const QString Porta = VariabileAmbiente("ZOV_PG_PORT");
    p.Server = QStringLiteral("pg:") + VariabileAmbiente("ZOV_PG_HOST") +
               (Porta.isEmpty() ? QString() : u':' + Porta);
    p.Username = VariabileAmbiente("ZOV_PG_USER");
    if (p.Username.isEmpty())
        p.Username = QStringLiteral("postgres");
    p.Password = VariabileAmbiente("ZOV_PG_PASSWORD");
    return p;
}

void DatabaseTest::SetUp() {
    CreaDatabaseDiProva();
    if (IsSkipped() || HasFatalFailure())
        return;
    FPreparato = true;
    Prepara();
    if (FDallaPartenza && !FPartenzaChiesta && !IsSkipped() && !HasFatalFailure())
        ADD_FAILURE() << "database fatto dalla partenza conservata \"" << ChiavePartenza().toStdString()
                      << "\", che Prepara non ha chiesto";
}

void DatabaseTest::CreaDatabaseDiProva() {
    if (IsPostgreSQL() && !PostgreSQLDisponibile())
        GTEST_SKIP() << "PostgreSQL non disponibile (ZOV_PG_HOST non impostato): solo SQLite";
    FCartella = std::make_unique<TCartellaTest>();
    FParametri = ParametriServer(Motore(), FCartella->Percorso());
    FNomeDatabase = QStringLiteral("zovtest_%1_%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(ContatoreDatabase.fetchAndAddRelaxed(1) + 1);
    FParametri.Database = FNomeDatabase;
    ASSERT_EQ(UniDB, nullptr) << "una sessione precedente non è stata chiusa";
    FDallaPartenza = FPartenzaChiesta = false;
    if (IsPostgreSQL() && ServerProprio()) {
        ASSERT_NO_FATAL_FAILURE(AvviaClusterProprio());
        ASSERT_NO_FATAL_FAILURE(CreaConLaSessione());
        ASSERT_TRUE(ConnettiDatabase(FNomeDatabase));
        RisponditoreTest().Azzera();
        return;
    }
    const QString partenza = CopiaPartenza();
    if (!IsPostgreSQL()) {
        ASSERT_NO_FATAL_FAILURE(partenza.isEmpty() ? CreaConLaSessione() : CopiaFileDatabase(partenza));
    } else {
        // A database of a process that ended before dropping it may carry the same name.
        ASSERT_NO_FATAL_FAILURE(ServerDiProva.Elimina(FParametri, FNomeDatabase));
        if (ServerDiProva.Modello().isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(ServerDiProva.Elimina(FParametri, ServerDiProva.NomeModello()));
            ASSERT_NO_FATAL_FAILURE(CreaConLaSessione(ServerDiProva.NomeModello()));
            ASSERT_NO_FATAL_FAILURE(ServerDiProva.ModelloPronto(FParametri));
        } else {
            // A kept start is itself a copy of the model, with the start built on it.
            ASSERT_NO_FATAL_FAILURE(partenza.isEmpty() ? ServerDiProva.CopiaModello(FParametri, FNomeDatabase)
                                                       : ServerDiProva.Copia(FParametri, partenza, FNomeDatabase));
            UniDB = CreaConnessioneSQLServer(FParametri);
            ASSERT_NE(UniDB, nullptr) << "connessione al server di prova non riuscita";
        }
    }
    ASSERT_TRUE(ConnettiDatabase(FNomeDatabase));
    FDallaPartenza = !partenza.isEmpty();
    RisponditoreTest().Azzera();
}

void DatabaseTest::AvviaClusterProprio() {
    const QString Password = QStringLiteral("Prova-Cluster1");
    FCluster = std::make_unique<TClusterPostgreSQLTest>(Password);
    if (!FCluster->ProgrammiDisponibili())
        GTEST_SKIP() << FCluster->Motivo().toStdString();
    ASSERT_TRUE(FCluster->Avviato()) << FCluster->Motivo().toStdString();
    FParametri.Server = FCluster->NomeServer();
    FParametri.Username = QStringLiteral("postgres");
    FParametri.Password = Password;
}

namespace {

QString FileStoreLocks(const TDBParams& Parametri, const QString& Estensione) {
    return TDialettoSQLite::FileDatabase(Parametri.Server, DatabaseStoreLocks) + Estensione;
}

} // namespace

void DatabaseTest::InterrompiServer() {
    ASSERT_TRUE(IsPostgreSQL() ? FCluster != nullptr : ServerProprio()) << "il server della prova non è suo";
    FInterrotto = true;
    if (IsPostgreSQL()) {
        FCluster->Ferma();
        return;
    }
    for (const QString& e : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile f(FileStoreLocks(FParametri, e));
        if (!f.exists())
            continue;
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << f.fileName().toStdString();
        FCopieStore[e] = f.readAll();
        f.seek(0);
        ASSERT_EQ(f.write(QByteArray(FCopieStore[e].size(), '\xff')), FCopieStore[e].size());
    }
}

void DatabaseTest::RiprendiServer() {
    if (!std::exchange(FInterrotto, false))
        return;
    if (IsPostgreSQL()) {
        FCluster->Avvia();
        return;
    }
    for (const auto& [e, contenuto] : std::exchange(FCopieStore, {})) {
        QFile f(FileStoreLocks(FParametri, e));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate)) << f.fileName().toStdString();
        ASSERT_EQ(f.write(contenuto), contenuto.size());
    }
}

void DatabaseTest::RiavviaServer() {
    if (IsPostgreSQL()) {
        ASSERT_NO_FATAL_FAILURE(InterrompiServer());
        RiprendiServer();
        return;
    }
    const QString nome = QStringLiteral("zov-avvio-precedente");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(FileStoreLocks(FParametri, {}));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("update avvio_") + FNomeDatabase +
                           QStringLiteral(" set avvio = 'un avvio precedente della macchina'")))
            << q.lastError().text().toStdString();
        EXPECT_EQ(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(nome);
}

void DatabaseTest::CreaConLaSessione(const QString& Modello) {
    UniDB = CreaConnessioneSQLServer(FParametri);
    ASSERT_NE(UniDB, nullptr) << "connessione al server di prova non riuscita";
    ASSERT_TRUE(CreaDatabase(FNomeDatabase));
    if (Modello.isEmpty())
        return;
    // The model is made the same way, and left for the next database to be copied from.
    ASSERT_TRUE(CreaDatabase(Modello));
    ASSERT_TRUE(ConnettiDatabase(Modello));
}

void DatabaseTest::CopiaFileDatabase(const QString& Copia) {
    const QString file = TDialettoSQLite::FileDatabase(FParametri.Server, FNomeDatabase);
    ASSERT_TRUE(QFile::copy(Copia, file)) << "copia del database non riuscita: " << file.toStdString();
    UniDB = CreaConnessioneSQLServer(FParametri);
    ASSERT_NE(UniDB, nullptr) << "connessione al server di prova non riuscita";
}

void DatabaseTest::TearDown() {
    if (FPreparato)
        Riordina();
    FreeConnessioneSQLServer(UniDB);
    // A cluster of the test's own goes with its databases.
    if (IsPostgreSQL() && !FNomeDatabase.isEmpty() && !FCluster)
        ServerDiProva.Elimina(FParametri, FNomeDatabase);
    FCluster.reset();
    FCartella.reset();
}

QString DatabaseTest::ChiaveCopia(const QString& Chiave) const {
    return QString::fromStdString(NomeMotoreTest({Motore(), 0})) + u'|' + Chiave;
}

// A test on a server of its own keeps no copy and takes none: the run's copies live on the shared
// server, and one made on its own would go with it.
bool DatabaseTest::CopieCondivise() const {
    return !(ServerProprio() && IsPostgreSQL());
}

bool DatabaseTest::CopiaConservata(const QString& Chiave) const {
    return CopieCondivise() && !ServerDiProva.Conservata(ChiaveCopia(Chiave)).isEmpty();
}

QString DatabaseTest::CopiaPartenza() const {
    const QString chiave = ChiavePartenza();
    return chiave.isEmpty() || !CopieCondivise()
               ? QString()
               : ServerDiProva.Conservata(ChiaveCopia(QStringLiteral("partenza|") + chiave));
}

bool DatabaseTest::DatabaseDallaPartenza() {
    FPartenzaChiesta = true;
    return FDallaPartenza;
}

void DatabaseTest::ConservaPartenza() {
    const QString chiave = ChiavePartenza();
    ASSERT_FALSE(chiave.isEmpty()) << "partenza senza chiave";
    if (!CopiaConservata(QStringLiteral("partenza|") + chiave)) {
        ASSERT_NO_FATAL_FAILURE(ConservaCopia(QStringLiteral("partenza|") + chiave));
    }
}

void DatabaseTest::ConservaCopia(const QString& Chiave) {
    if (!CopieCondivise())
        return;
    ASSERT_FALSE(CopiaConservata(Chiave)) << "copia già conservata: " << Chiave.toStdString();
    QString copia;
    if (IsPostgreSQL()) {
        copia = ServerDiProva.NuovoNomeCopia();
        ASSERT_NO_FATAL_FAILURE(FuoriDalDatabase([&] {
            // A copy of a process that ended before dropping it may carry the same name.
            ASSERT_NO_FATAL_FAILURE(ServerDiProva.Elimina(FParametri, copia));
            ASSERT_NO_FATAL_FAILURE(ServerDiProva.Copia(FParametri, FNomeDatabase, copia, true));
        }));
    } else {
        const QString cartella = ServerDiProva.CartellaCopie();
        ASSERT_FALSE(cartella.isEmpty()) << "cartella delle copie non creata";
        copia = cartella + ServerDiProva.NuovoNomeCopia() + QStringLiteral(".db");
        const QString file = TDialettoSQLite::FileDatabase(FParametri.Server, FNomeDatabase);
        ASSERT_NO_FATAL_FAILURE(FuoriDalDatabase([&] {
            // With the session gone the engine has folded its log into the file.
            ASSERT_FALSE(QFile::exists(file + QStringLiteral("-wal"))) << "log del database ancora aperto";
            ASSERT_TRUE(QFile::copy(file, copia)) << "copia del database non riuscita: " << copia.toStdString();
        }));
    }
    ServerDiProva.AggiungiCopia(ChiaveCopia(Chiave), copia);
}

void DatabaseTest::RipristinaCopia(const QString& Chiave) {
    const QString copia = ServerDiProva.Conservata(ChiaveCopia(Chiave));
    ASSERT_FALSE(copia.isEmpty()) << "nessuna copia conservata: " << Chiave.toStdString();
    ASSERT_NO_FATAL_FAILURE(FuoriDalDatabase([&] {
        if (IsPostgreSQL()) {
            ASSERT_NO_FATAL_FAILURE(ServerDiProva.Elimina(FParametri, FNomeDatabase));
            ASSERT_NO_FATAL_FAILURE(ServerDiProva.Copia(FParametri, copia, FNomeDatabase));
            return;
        }
        const QString file = TDialettoSQLite::FileDatabase(FParametri.Server, FNomeDatabase);
        for (const char* s : {"", "-wal", "-shm", "-journal"}) {
            const QString f = file + QLatin1String(s);
            ASSERT_TRUE(!QFile::exists(f) || QFile::remove(f)) << "file non eliminato: " << f.toStdString();
        }
        ASSERT_TRUE(QFile::copy(copia, file)) << "copia del database non riuscita: " << file.toStdString();
    }));
}

void DatabaseTest::ConservaDatabase(const QString& Chiave, const QString& Nome) {
    const TDBParams server = ParametriServer(mdPostgreSQL, {});
    const QString chiave = QStringLiteral("database|") + Chiave;
    ASSERT_TRUE(ServerDiProva.Conservata(chiave).isEmpty()) << "copia già conservata: " << Chiave.toStdString();
    const QString copia = ServerDiProva.NuovoNomeCopia();
    // A copy of a process that ended before dropping it may carry the same name.
    ASSERT_NO_FATAL_FAILURE(ServerDiProva.Elimina(server, copia));
    ASSERT_NO_FATAL_FAILURE(ServerDiProva.Copia(server, Nome, copia, true));
    ServerDiProva.AggiungiCopia(chiave, copia);
}

void DatabaseTest::RipristinaDatabase(const QString& Chiave, const QString& Nome) {
    const TDBParams server = ParametriServer(mdPostgreSQL, {});
    const QString copia = ServerDiProva.Conservata(QStringLiteral("database|") + Chiave);
    ASSERT_FALSE(copia.isEmpty()) << "nessuna copia conservata: " << Chiave.toStdString();
    ASSERT_NO_FATAL_FAILURE(ServerDiProva.Elimina(server, Nome));
    ASSERT_NO_FATAL_FAILURE(ServerDiProva.Copia(server, copia, Nome));
}

void DatabaseTest::FuoriDalDatabase(const std::function<void()>& Copia) {
    ASSERT_TRUE(DisconnettiDatabase()) << "sessione non staccata dal database di prova";
    Copia();
    // Back on the test's database also after a failed step, for the test's own tear-down.
    ASSERT_TRUE(ConnettiDatabase(FNomeDatabase)) << "sessione non riconnessa al database di prova";
}

std::unique_ptr<TUniConnection> DatabaseTest::NuovaConnessione() const {
    auto c = std::make_unique<TUniConnection>(CreaDialetto(Motore()));
    c->Connetti(FParametri.Server, FParametri.Username, FParametri.Password, FNomeDatabase);
    return c;
}

QProcessEnvironment DatabaseTest::AmbienteFiglio() const {
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_SERVER"), FParametri.Server);
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_UTENTE"), FParametri.Username);
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_PASSWORD"), FParametri.Password);
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_DATABASE"), FNomeDatabase);
    return Ambiente;
}

QString ConnettiDatabaseDelPadre() {
    TDBParams p;
    p.Server = VariabileAmbiente("ZOV_FIGLIO_SERVER");
    p.Username = VariabileAmbiente("ZOV_FIGLIO_UTENTE");
    p.Password = VariabileAmbiente("ZOV_FIGLIO_PASSWORD");
    p.Authentication = QStringLiteral("auServer");
    const QString Database = VariabileAmbiente("ZOV_FIGLIO_DATABASE");
    UniDB = CreaConnessioneSQLServer(p);
    return UniDB != nullptr && ConnettiDatabase(Database) ? Database : QString();
}

QString DettoDalFiglio(const QString& Uscita, const QString& Chiave) {
    return QRegularExpression(QStringLiteral("^") + Chiave + QStringLiteral("=(.*)$"),
                              QRegularExpression::MultilineOption)
        .match(Uscita)
        .captured(1);
}

QStringList TFermataFiglio::Dialoghi() const {
    QStringList r;
    static const QRegularExpression Riga(QStringLiteral("^DIALOGO=(.*)$"), QRegularExpression::MultilineOption);
    for (auto i = Riga.globalMatch(Uscita); i.hasNext();)
        r << QString::fromUtf8(QByteArray::fromBase64(i.next().captured(1).toLatin1()));
    return r;
}

bool TFermataFiglio::SessioniFinite() const {
    const QDeadlineTimer Limite(10000);
    for (const QString& Sessione : DettoDalFiglio(Uscita, QStringLiteral("SESSIONI")).split(u',', Qt::SkipEmptyParts))
        while (UniDB->Dialetto()->SessioneAttiva(*UniDB->Connessione(), Sessione)) {
            if (Limite.hasExpired())
                return false;
            QThread::msleep(20);
        }
    return true;
}

namespace {

// The exit code of a process the library of LibreriaFermata stopped.
constexpr int UscitaFermata = 3;

// The last step of a database swap the process reached.
const char* UltimoPasso = "";

// The server's sessions of each of the process's connections, which end only once it is gone. The
// client library knows each one's server process without asking the server, so that a stop in the
// middle of a statement tells them all, those the process opened after the stop was armed too.
QString SessioniAperte() {
    QStringList Sessioni;
    for (const QString& Nome : QSqlDatabase::connectionNames()) {
        const QSqlDatabase Db = QSqlDatabase::database(Nome, false);
        const QVariant h = Db.isOpen() ? Db.driver()->handle() : QVariant();
        if (h.isValid() && qstrcmp(h.typeName(), "pg_conn*") == 0)
            if (const int Pid = PQbackendPID(*static_cast<PGconn* const*>(h.data())); Pid > 0)
                Sessioni << QString::number(Pid);
    }
    return Sessioni.join(u',');
}

void DiciFermata(const char* Passo, const QString& Sessioni) {
    std::printf("PASSO=%s\nSESSIONI=%s\n", Passo, qPrintable(Sessioni));
    std::fflush(stdout);
}

// Each message whole on a line of its own: a message has lines of its own.
void DiciDialoghi() {
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        std::printf("DIALOGO=%s\n", d.Testo.toUtf8().toBase64().constData());
    std::fflush(stdout);
}

} // namespace

void DiciPassoRaggiunto(const char* Passo) {
    DiciFermata(Passo, SessioniAperte());
}

void FermaAOgniOperazione(const QString& Caso, const std::function<QProcessEnvironment()>& Prima,
                          const std::function<void(const TFermataFiglio&)>& Dopo, bool SoloScritture) {
    for (long Numero = 1; Numero <= 1000; ++Numero) {
        QProcessEnvironment Ambiente = Prima();
        if (testing::Test::HasFatalFailure())
            return;
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_OPERAZIONE"), QString::number(Numero));
        if (SoloScritture)
            Ambiente.insert(QStringLiteral("ZOV_FIGLIO_SOLO_SCRITTURE"), QStringLiteral("1"));
        Ambiente.insert(QStringLiteral("LD_PRELOAD"), LibreriaFermata());
        QProcess Processo;
        Processo.setProcessEnvironment(Ambiente);
        Processo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Caso});
        ASSERT_TRUE(Processo.waitForStarted());
        ASSERT_TRUE(Processo.waitForFinished(120000));
        TFermataFiglio Figlio;
        Figlio.Numero = Numero;
        Figlio.Uscita = QString::fromUtf8(Processo.readAllStandardOutput());
        Figlio.Fermato = Processo.exitStatus() == QProcess::NormalExit && Processo.exitCode() == UscitaFermata;
        ASSERT_TRUE(Figlio.Fermato || (Processo.exitStatus() == QProcess::NormalExit && Processo.exitCode() == 0))
            << Figlio.Uscita.toStdString() << QString::fromUtf8(Processo.readAllStandardError()).toStdString();
        SCOPED_TRACE(Figlio.Fermato ? QString(QString::number(Numero) + QStringLiteral(": ") + Figlio.Passo() +
                                              QStringLiteral(" / ") + Figlio.Operazione())
                                          .toStdString()
                                    : std::string("eseguito fino alla fine"));
        Dopo(Figlio);
        if (testing::Test::HasFatalFailure() || !Figlio.Fermato)
            return;
    }
    ADD_FAILURE() << "il processo non arriva mai alla fine";
}

bool ArmaFermataDelPadre() {
    const long Operazione = qEnvironmentVariableIntValue("ZOV_FIGLIO_OPERAZIONE");
    const auto Arma = reinterpret_cast<void (*)(long, void (*)(const char*))>(dlsym(RTLD_DEFAULT, "ZovFermataArma"));
    const auto SoloScritture = reinterpret_cast<void (*)(bool)>(dlsym(RTLD_DEFAULT, "ZovFermataSoloScritture"));
    if (Operazione <= 0 || !Arma || !SoloScritture)
        return false;
    SoloScritture(qEnvironmentVariableIntValue("ZOV_FIGLIO_SOLO_SCRITTURE") == 1);
    PassoSostituzioneDatabase = [](const char* Passo) { UltimoPasso = Passo; };
    Arma(Operazione, [](const char*) {
        DiciFermata(UltimoPasso, SessioniAperte());
        DiciDialoghi();
    });
    return true;
}

void DisarmaFermata() {
    if (const auto Disarma = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "ZovFermataDisarma")))
        Disarma();
    PassoSostituzioneDatabase = nullptr;
    DiciDialoghi();
}

void DatabaseTest::Esegui(TUniConnection& Connessione, const QString& SQL) {
    try {
        Connessione.Esegui(SQL);
    } catch (const EUniError& e) {
        ADD_FAILURE() << SQL.toStdString() << ": " << e.Messaggio().toStdString();
    }
}

std::string NomeMotoreTest(const testing::TestParamInfo<TMotoreDB>& Info) {
    return Info.param == mdPostgreSQL ? "PostgreSQL" : "SQLite";
}

void CreaTabellaDaDanneggiare(const QString& Tabella) {
    ASSERT_TRUE(
        UniDB->CreaTabella(Tabella, {{QStringLiteral("key1"), tcText, 16}, {QStringLiteral("testo"), tcMemo, 0}}));
    ASSERT_TRUE(UniDB->InTransazione([&] {
        for (int i = 0; i < 200; ++i)
            if (!InsertValoreCampo(Tabella, {"key1", "testo"}, {QString::number(i), QString(300, u'x')}))
                return false;
        return true;
    }));
}

void DanneggiaTabella(const QString& File, const QString& Tabella) {
    int Pagina = 0, Dimensione = 0;
    {
        const QString Connessione = QStringLiteral("pagina-tabella");
        {
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connessione);
            Db.setDatabaseName(File);
            ASSERT_TRUE(Db.open());
            QSqlQuery q(Db);
            q.prepare(
                QStringLiteral("select rootpage, (select page_size from pragma_page_size) from sqlite_master "
                               "where name = ?"));
            q.addBindValue(Tabella);
            ASSERT_TRUE(q.exec() && q.next());
            Pagina = q.value(0).toInt();
            Dimensione = q.value(1).toInt();
        }
        QSqlDatabase::removeDatabase(Connessione);
    }
    ASSERT_GT(Pagina, 1);
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(Pagina - 1) * Dimensione));
    ASSERT_EQ(f.write(QByteArray(Dimensione, char(0xa5))), Dimensione);
}

void ScriveUnAltroProcesso(const QString& File, const QString& Tabella) {
    const QString Connessione = QStringLiteral("altro-processo");
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connessione);
        Db.setDatabaseName(File);
        ASSERT_TRUE(Db.open());
        QSqlQuery q(Db);
        EXPECT_TRUE(q.exec(QStringLiteral("insert into ") + Tabella + QStringLiteral(" (key1) values ('altro')")))
            << q.lastError().text().toStdString();
        Db.close();
    }
    QSqlDatabase::removeDatabase(Connessione);
}

QStringList TestiDialoghi() {
    QStringList r;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        r << d.Testo;
    return r;
}

bool DialogoMostrato(const QString& Parte) {
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        if (d.Testo.contains(Parte))
            return true;
    return false;
}

TRegistroSQL::TRegistroSQL() {
    InitDBMonitor();
    DBMonitor->Osservatore = [this](const QString& t) { Testi << t; };
    AbilitaDBMonitor(true);
}

TRegistroSQL::~TRegistroSQL() {
    FreeDBMonitor();
}

QStringList TRegistroSQL::Scritture() const {
    QStringList r;
    for (const QString& t : Testi)
        if (t.startsWith(QLatin1String("insert"), Qt::CaseInsensitive) ||
            t.startsWith(QLatin1String("update"), Qt::CaseInsensitive) ||
            t.startsWith(QLatin1String("delete"), Qt::CaseInsensitive))
            r << t;
    return r;
}

QStringList RigheTabella(const QString& Tabella, const QString& Ordine, bool ConNomi) {
    return RigheQuery(QStringLiteral("select * from ") + Tabella + QStringLiteral(" order by ") + Ordine,
                      ConNomi);
}

QStringList StatoDatabase(const QString& NomeDatabase) {
    QStringList stato;
    if (UniDB->Connessione()->Dialetto().Motore() == mdPostgreSQL) {
        stato += RigheQuery(QStringLiteral(
            "select table_name, column_name, data_type, character_maximum_length, numeric_precision, "
            "numeric_scale, is_nullable, column_default from information_schema.columns "
            "where table_schema = current_schema() order by table_name, ordinal_position"));
        stato += RigheQuery(QStringLiteral("select indexdef from pg_indexes where schemaname = current_schema() order by 1"));
        stato += RigheQuery(QStringLiteral("select sequencename, last_value from pg_sequences order by 1"));
    } else {
        stato += RigheQuery(QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by name"));
        if (UniDB->EsisteTabella(QStringLiteral("sqlite_sequence"), false))
            stato += RigheQuery(QStringLiteral("select name, seq from sqlite_sequence order by name"));
    }
    const std::unique_ptr<QStringList> tabelle = UniDB->GetListaTabelle(NomeDatabase, true);
    EXPECT_TRUE(tabelle);
    for (const QString& t : tabelle ? *tabelle : QStringList()) {
        QStringList righe = RigheQuery(QStringLiteral("select * from ") + t, true);
        std::sort(righe.begin(), righe.end());
        stato << t + u':' + righe.join(u'\n');
    }
    return stato;
}

QStringList RigheQuery(const QString& SQL, bool ConNomi) {
    QStringList r;
    TUniQuery* q = EseguiQuery(SQL, false, {}, false);
    if (!q)
        return {QStringLiteral("(illeggibile)")};
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList Riga;
        for (int i = 0; i < q->FieldCount(); ++i)
            Riga << (ConNomi
                         ? q->Fields(i)->FieldName() + u'=' +
                               (q->Fields(i)->IsNull() ? QStringLiteral("<null>") : q->Fields(i)->AsString())
                         : q->Fields(i)->AsString());
        r << Riga.join(u'|');
    }
    ChiudiQuery(q);
    return r;
}

void DatabaseTest::RifiutaInserimenti(const QString& Tabella, const QString& Campo, bool AncheAggiornamenti,
                                      const QString& Valore) const {
    RifiutaScritture(Motore(), Tabella, Campo, AncheAggiornamenti, Valore);
}

void RifiutaScritture(TMotoreDB Motore, const QString& Tabella, const QString& Campo, bool AncheAggiornamenti,
                      const QString& Valore) {
    QSqlQuery q(UniDB->Connessione()->Db());
    const QString nome = QStringLiteral("rifiuta_") + Tabella;
    const QString rifiutato = u'\'' + Valore + u'\'';
    if (Motore == mdPostgreSQL) {
        ASSERT_TRUE(q.exec(QStringLiteral("create function ") + nome +
                           QStringLiteral("() returns trigger language plpgsql as $$ begin if new.") + Campo +
                           QStringLiteral(" = ") + rifiutato +
                           QStringLiteral(" then raise exception 'rifiutato'; end if; return new; end $$")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("create trigger ") + nome + QStringLiteral(" before insert ") +
                           (AncheAggiornamenti ? QStringLiteral("or update ") : QString()) + QStringLiteral("on ") +
                           Tabella + QStringLiteral(" for each row execute function ") + nome + QStringLiteral("()")))
            << q.lastError().text().toStdString();
        return;
    }
    QStringList operazioni{QStringLiteral("insert")};
    if (AncheAggiornamenti)
        operazioni << QStringLiteral("update");
    for (const QString& o : operazioni)
        ASSERT_TRUE(q.exec(QStringLiteral("create trigger ") + nome + u'_' + o + QStringLiteral(" before ") + o +
                           QStringLiteral(" on ") + Tabella + QStringLiteral(" when new.") + Campo +
                           QStringLiteral(" = ") + rifiutato + QStringLiteral(" begin select raise(abort, 'rifiutato'); end")))
            << q.lastError().text().toStdString();
}
