#pragma once

// A database per test (both engines) with the file tables in place and the program's folders
// pointing into a folder of the test's own, plus the model of the repository ready to load.

#include "tests/support/DatabaseTest.h"
#include "tests/support/TestSupport.h"

#include <QList>
#include <QString>
#include <string>
#include <utility>

class TModelloTest : public DatabaseTest {
protected:
    void Prepara() override;
    void Riordina() override;

    // Stores one file in the file table of its extension (in place of any stored copy).
    void Memorizza(const QString& NomeFile, const QString& Testo,
                   const QString& UltMod = QStringLiteral("20250101000000"));
    // Stores the model folder of the repository and loads its index.
    bool CaricaModello();
    // Every message shown so far, for failure reports.
    static std::string MessaggiMostrati();
    // Replaces a stored definition with a newer text and reloads the index.
    bool CambiaDefinizione(const QString& NomeFile, const QString& Testo);

    // Product events received since SetUp: (code, wParam).
    QList<std::pair<quint32, qint32>> Eventi;
    TCartellaTest Cartella;
    QString CartellaImporta;
};
