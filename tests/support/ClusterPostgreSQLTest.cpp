/*
 * Runs a temporary PostgreSQL cluster by calling pg.sh with start and stop on a folder of its own.
 * The constructor reports through its state instead of failing the test: the caller looks first at
 * whether the programs exist, then at whether the server started, with FMotivo giving the reason.
 * Ferma and Avvia act on the same folder in between, and the destructor stops the server before
 * the folder is removed.
 */
#include "tests/support/ClusterPostgreSQLTest.h"
#include "tests/support/PercorsiBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const QString Script = PercorsoSorgenti("/scripts/pg.sh");

// The folder of the newest PostgreSQL programs installed; empty when there are none.
QString CartellaProgrammi() {
    const QDir Radice(QStringLiteral("/usr/lib/postgresql"));
    QStringList Versioni = Radice.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "9" would follow "16". A name that is not a whole number,
    // such as "9.6", counts as 0 and is tried last.
    std::sort(Versioni.begin(), Versioni.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto v = Versioni.crbegin(); v != Versioni.crend(); ++v)
        if (QFileInfo::exists(Radice.filePath(*v + QStringLiteral("/bin/initdb"))))
            return Radice.filePath(*v + QStringLiteral("/bin"));
    return {};
}

bool ProgrammiPostgreSQL() {
    return !CartellaProgrammi().isEmpty();
}

// Runs pg.sh with the arguments; its error output when it fails.
QString EseguiScript(const QStringList& Argomenti) {
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{Script} + Argomenti);
    // Waits two minutes at most. The fixed prefix keeps the answer non-empty even when the script
    // printed nothing, and callers take an empty answer as success.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("pg.sh non riuscito: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

} // namespace

TClusterPostgreSQLTest::TClusterPostgreSQLTest(const QString& Password)
    : FCartella(QDir::tempPath() + QStringLiteral("/zov-pg-XXXXXX")) {
    FProgrammi = ProgrammiPostgreSQL();
    if (!FProgrammi) {
        FMotivo = QStringLiteral("programmi di PostgreSQL non installati");
        return;
    }
    // The password file lives apart from the cluster's folder, which its owner takes over.
    QTemporaryDir FilePassword;
    QFile f(FilePassword.filePath(QStringLiteral("pw")));
    if (!FCartella.isValid() || !FilePassword.isValid() || !f.open(QIODevice::WriteOnly)) {
        FMotivo = QStringLiteral("cartella temporanea non disponibile");
        return;
    }
    f.write(Password.toUtf8() + '\n');
    // Closed so that the password is on disk before the script reads it. The file disappears when
    // the constructor returns, by which time the script has ended.
    f.close();
    // A temporary folder is created for its owner alone; this lets other accounts enter and read
    // it, while only the owner can write.
    QFile::setPermissions(FCartella.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
    FMotivo = EseguiScript({QStringLiteral("start"), FCartella.path(), f.fileName()});
    FAvviato = FMotivo.isEmpty();
}

TClusterPostgreSQLTest::~TClusterPostgreSQLTest() {
    // Runs also after Ferma, which leaves FAvviato set; the script's answer is ignored here.
    if (FAvviato)
        EseguiScript({QStringLiteral("stop"), FCartella.path()});
}

QString TClusterPostgreSQLTest::NomeServer() const {
    return QStringLiteral("pg:") + FCartella.path();
}

void TClusterPostgreSQLTest::Ferma() {
    const QString Esito = EseguiScript({QStringLiteral("stop"), FCartella.path()});
    ASSERT_TRUE(Esito.isEmpty()) << Esito.toStdString();
}

// pg.sh starts the stopped cluster as it was made, with the access it was made with.
void TClusterPostgreSQLTest::Avvia() {
    const QString Esito = EseguiScript({QStringLiteral("start"), FCartella.path()});
    ASSERT_TRUE(Esito.isEmpty()) << Esito.toStdString();
}
