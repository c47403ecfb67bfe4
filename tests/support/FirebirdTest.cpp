/*
 * Tells whether Firebird archives can be made here, prepares the engine's folders and runs scripts
 * through isql-fb. The folders are passed as environment variables, which a process started
 * afterwards by EseguiScriptIsql inherits too, so ImpostaCartelleFirebird belongs before the first
 * archive is made or opened.
 */
#include "tests/support/FirebirdTest.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>

namespace {

QString Isql() {
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

} // namespace

QString FirebirdMancante() {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        return QStringLiteral("il driver QIBASE (pacchetto libqt6sql6-ibase)");
    if (Isql().isEmpty())
        return QStringLiteral("isql-fb (pacchetto firebird3.0-utils)");
    return {};
}

void ImpostaCartelleFirebird() {
    // Static, so that later calls set the same two paths again instead of moving the folder.
    static const TCartellaTest Cartella;
    const QString Lock = Cartella.Percorso(QStringLiteral("lock"));
    const QString Tmp = Cartella.Percorso(QStringLiteral("tmp"));
    QDir().mkpath(Lock);
    QDir().mkpath(Tmp);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(Lock));
    qputenv("FIREBIRD_TMP", QFile::encodeName(Tmp));
}

QString EseguiScriptIsql(const QString& NomeScript, const QString& FileAtteso) {
    QProcess p;
    // With the channels merged, the text returned on failure also holds what isql-fb wrote to
    // standard error.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Isql(), {QStringLiteral("-q"), QStringLiteral("-i"), NomeScript});
    // A loaded machine makes a few archives of some thousand rows in well under this.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !QFile::exists(FileAtteso))
        return QStringLiteral("isql-fb non ha creato ") + FileAtteso + QStringLiteral(": ") +
               QString::fromLocal8Bit(p.readAll());
    return {};
}
