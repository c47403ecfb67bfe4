#include "tests/support/ClusterPostgreSQLTest.h"
#include "tests/support/PercorsiBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString Script = PercorsoSorgenti("/scripts/pg.sh");

bool ProgrammiPostgreSQL() {
    const QDir Radice(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& Versione : Radice.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(Radice.filePath(Versione + QStringLiteral("/bin/initdb"))))
            return true;
    return false;
}

// Runs pg.sh with the arguments; its error output when it fails.
QString EseguiScript(const QStringList& Argomenti) {
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{Script} + Argomenti);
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
    f.close();
    QFile::setPermissions(FCartella.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
    FMotivo = EseguiScript({QStringLiteral("start"), FCartella.path(), f.fileName()});
    FAvviato = FMotivo.isEmpty();
}

TClusterPostgreSQLTest::~TClusterPostgreSQLTest() {
    if (FAvviato)
        EseguiScript({QStringLiteral("stop"), FCartella.path()});
}

QString TClusterPostgreSQLTest::Riavvia() {
    FMotivo = EseguiScript({QStringLiteral("stop"), FCartella.path()});
    if (FMotivo.isEmpty())
        FMotivo = EseguiScript({QStringLiteral("start"), FCartella.path()});
    FAvviato = FMotivo.isEmpty();
    return FMotivo;
}

QString TClusterPostgreSQLTest::NomeServer() const {
    return QStringLiteral("pg:") + FCartella.path();
}
