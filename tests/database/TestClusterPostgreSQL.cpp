// The private PostgreSQL cluster of the tests (scripts/pg.sh), started on a folder where it is
// already running: the start says so and gives the same environment, as a first start does.

#include "tests/support/ClusterPostgreSQLTest.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/PercorsiBuild.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(ClusterPostgreSQL, AvvioDiUnClusterGiaAvviatoNeDaLeVariabili) {
    if (!DatabaseTest::PostgreSQLDisponibile())
        GTEST_SKIP() << "nessun server PostgreSQL indicato (ZOV_PG_HOST)";
    const TClusterPostgreSQLTest Cluster(QStringLiteral("segreta"));
    ASSERT_TRUE(Cluster.Avviato()) << Cluster.Motivo().toStdString();
    const QString Cartella = Cluster.NomeServer().mid(3); // after "pg:"
    QProcess p;
    p.start(QStringLiteral("bash"), {PercorsoSorgenti("/scripts/pg.sh"), QStringLiteral("start"), Cartella});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString Uscita = QString::fromUtf8(p.readAllStandardOutput());
    const QString Errori = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << Errori.toStdString();
    EXPECT_EQ(Uscita, QStringLiteral("export ZOV_PG_HOST=%1 ZOV_PG_PORT=5432 ZOV_PG_USER=postgres\n").arg(Cartella));
    EXPECT_EQ(Errori, QStringLiteral("Il cluster in %1 è già avviato.\n").arg(Cartella));
}
