#pragma once

// Helpers shared by the framework suites: files written in place and the messages shown.

#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

// Writes the file, creating its folder.
inline void ScriviFile(const QString& NomeFile, const QByteArray& Dati = "x") {
    QDir().mkpath(QFileInfo(NomeFile).path());
    QFile f(NomeFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Dati);
}

// True when a message shown through the answerer contains the text.
inline bool Mostrato(const QString& Testo) {
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        if (d.Testo.contains(Testo))
            return true;
    return false;
}
