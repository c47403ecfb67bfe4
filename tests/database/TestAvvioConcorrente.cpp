// Several programs starting at the same moment on one data folder: eight processes (LockPeer),
// each making the database and the lock store where they are missing, connecting and starting
// its locks as the program's start does, then adding to one shared counter under a key lock.
// Round after round on an empty folder (SQLite) or a private server without the lock store
// (PostgreSQL).

#include "database/dialetti/LibDBDialetto.h"
#include "tests/support/ClusterPostgreSQLTest.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/LockPeerClient.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr int Processi = 8;
constexpr int Giri = 20;
constexpr int Aggiunte = 3;
const QString Database = QStringLiteral("ufficio");
const QString Password = QStringLiteral("Parola-Segreta1");

// The test's own look at the server beside the processes: SQLite's folder, or PostgreSQL's
// maintenance database over one connection for every round.
class TServerOsservato {
public:
    TServerOsservato(TMotoreDB Motore, const TDBParams& Server) : FServer(Server) {
        if (Motore == mdPostgreSQL) {
            FConnessione = std::make_unique<TUniConnection>(CreaDialetto(Motore));
            FConnessione->Connetti(Server.Server, Server.Username, Server.Password);
        }
    }

    // As a new installation finds it: no database, no lock store. A server keeps the database
    // the first round made and loses only the lock store: making a database there costs as much
    // as the rest of a round, and the store is the database all of them make at once every time.
    void Svuota() {
        if (!FConnessione) {
            const QDir Cartella(FServer.Server);
            for (const QString& f : Cartella.entryList(QDir::Files | QDir::Hidden))
                ASSERT_TRUE(QFile::remove(Cartella.filePath(f))) << f.toStdString();
            return;
        }
        QSqlQuery q(FConnessione->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("drop database if exists tempdb with (force)")))
            << q.lastError().text().toStdString();
    }
    // How many additions the counter kept from the rounds before.
    int GiriConservati(int Giro) const { return FConnessione ? Giro : 0; }

    // What makes the lock store the one it is: its file, or its database; 0 when there is none.
    qint64 IdentitaStore() const {
        if (!FConnessione) {
            struct stat s;
            const QByteArray f =
                QFile::encodeName(QDir(FServer.Server).filePath(QStringLiteral("tempdb.db")));
            return ::stat(f.constData(), &s) == 0 ? qint64(s.st_ino) : 0;
        }
        QSqlQuery q(FConnessione->Db());
        return q.exec(QStringLiteral("select oid from pg_database where datname = 'tempdb'")) && q.next()
                   ? q.value(0).toLongLong()
                   : 0;
    }

    // Every file of the folder but the logs of the databases, which processes that close together
    // leave behind.
    QStringList File() const {
        QStringList r = QDir(FServer.Server).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        r.removeIf([](const QString& f) {
            // The engine's journals, and the record of a sound close of the database.
            return f.endsWith(QLatin1String("-wal")) || f.endsWith(QLatin1String("-shm")) ||
                   f.endsWith(QLatin1String("-chiuso"));
        });
        return r;
    }

private:
    TDBParams FServer;
    std::unique_ptr<TUniConnection> FConnessione;
};

} // namespace

class TestAvvioConcorrente : public testing::TestWithParam<TMotoreDB> {};

INSTANTIATE_TEST_SUITE_P(Motori, TestAvvioConcorrente, testing::Values(mdSQLite, mdPostgreSQL),
                         NomeMotoreTest);

TEST_P(TestAvvioConcorrente,
       OttoProgrammiAvviatiInsiemeSuUnaCartellaVuotaPartonoTuttiSuUnSoloArchivioDeiLock) {
    const TMotoreDB Motore = GetParam();
    TCartellaTest Cartella;
    const QString Dati = Cartella.Percorso(QStringLiteral("dati"));
    ASSERT_TRUE(QDir().mkpath(Dati));
    TDBParams Server = DatabaseTest::ParametriServer(mdSQLite, Dati);
    // The lock store's name is the server's own: PostgreSQL's rounds run on a server of their own,
    // which they empty each time.
    std::unique_ptr<TClusterPostgreSQLTest> Cluster;
    if (Motore == mdPostgreSQL) {
        if (!DatabaseTest::PostgreSQLDisponibile())
            GTEST_SKIP() << "nessun server PostgreSQL indicato (ZOV_PG_HOST)";
        Cluster = std::make_unique<TClusterPostgreSQLTest>(Password);
        ASSERT_TRUE(Cluster->Avviato()) << Cluster->Motivo().toStdString();
        Server.Server = Cluster->NomeServer();
        Server.Username = QStringLiteral("postgres");
        Server.Password = Password;
    }
    TServerOsservato Osservato(Motore, Server);
    // The same processes start and stop again at every round: what is tried is the program's
    // start on an empty server, not the loading of a process.
    std::vector<std::unique_ptr<TLockPeer>> Peer;
    for (int i = 0; i < Processi; ++i)
        Peer.push_back(std::make_unique<TLockPeer>(
            QStringList{Server.Server, Server.Username, Server.Password, Database},
            QStringLiteral("utente%1").arg(i), QStringLiteral("pc%1").arg(i),
            Cartella.Percorso(QStringLiteral("semaforo"))));
    for (int Giro = 0; Giro < Giri && !HasFailure(); ++Giro) {
        SCOPED_TRACE("giro " + std::to_string(Giro));
        ASSERT_NO_FATAL_FAILURE(Osservato.Svuota());
        // All of them are waiting for their command: they start together.
        for (auto& p : Peer)
            p->Invia(QStringLiteral("init"));
        ASSERT_EQ(Peer[0]->Risposta(), 1) << Peer[0]->Messaggi();
        const qint64 Store = Osservato.IdentitaStore();
        ASSERT_NE(Store, 0);
        for (int i = 1; i < Processi; ++i)
            ASSERT_EQ(Peer[i]->Risposta(), 1) << "processo " << i << ":\n" << Peer[i]->Messaggi();

        // Each answers the value it wrote last: the last of all is the count of every addition
        // only when no two processes ever held the key at once.
        for (auto& p : Peer)
            p->Invia(QStringLiteral("conta CONTATORE %1").arg(Aggiunte));
        long long Ultimo = 0;
        for (int i = 0; i < Processi; ++i) {
            const long long Scritto = Peer[i]->Risposta();
            EXPECT_GT(Scritto, 0) << "processo " << i << ":\n" << Peer[i]->Messaggi();
            Ultimo = std::max(Ultimo, Scritto);
        }
        EXPECT_EQ(Ultimo, Processi * Aggiunte * (Osservato.GiriConservati(Giro) + 1));
        for (auto& p : Peer)
            p->Invia(QStringLiteral("fine"));
        for (int i = 0; i < Processi; ++i)
            EXPECT_EQ(Peer[i]->Risposta(), 1) << "processo " << i << ":\n" << Peer[i]->Messaggi();

        EXPECT_EQ(Osservato.IdentitaStore(), Store);
        if (Motore == mdSQLite) {
            EXPECT_EQ(Osservato.File(),
                      (QStringList{QStringLiteral("tempdb.db"), Database + QStringLiteral(".db")}));
        }
    }
}
