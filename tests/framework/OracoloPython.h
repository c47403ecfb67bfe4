#pragma once

// Cases answered by a test-only Python script of this folder, run with Debian's interpreter (the
// script's modules are Debian packages too). A missing interpreter or module skips the test that
// asks; a script that fails fails it.

#include <QFile>
#include "tests/support/PercorsiBuild.h"
#include <QProcess>
#include <QString>
#include <QStringList>

enum class TEsitoOracolo { Eseguito, NonDisponibile, Fallito };

// Runs the script of Cartella (a folder of the source tree) with the arguments; Righe gets the
// lines it writes, Motivo why it gave none.
inline TEsitoOracolo EseguiOracolo(const QString& Script, const QStringList& Argomenti, QStringList& Righe,
                                   QString& Motivo, const char* Cartella = "/tests/framework/") {
    const QString interprete = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(interprete)) {
        Motivo = interprete + QStringLiteral(" non trovato");
        return TEsitoOracolo::NonDisponibile;
    }
    // The script's modules are missing when it exits with this status.
    constexpr int ModuloMancante = 3;
    QProcess processo;
    processo.start(interprete, QStringList{PercorsoSorgenti(Cartella) + Script} + Argomenti);
    if (!processo.waitForFinished(300000) || processo.exitStatus() != QProcess::NormalExit) {
        processo.kill();
        Motivo = Script + QStringLiteral(": ") + processo.errorString();
        return TEsitoOracolo::Fallito;
    }
    Motivo = QString::fromUtf8(processo.readAllStandardError()).trimmed();
    if (processo.exitCode() == ModuloMancante)
        return TEsitoOracolo::NonDisponibile;
    if (processo.exitCode() != 0)
        return TEsitoOracolo::Fallito;
    Righe = QString::fromUtf8(processo.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return TEsitoOracolo::Eseguito;
}
