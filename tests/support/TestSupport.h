#pragma once

#include "platform/Risponditore.h"

#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The scripted answerer every test runs with; the test main installs it before the first test.
TRisponditoreScritto& RisponditoreTest();

// A folder of the test's own, removed at the end of the test.
class TCartellaTest {
public:
    TCartellaTest();
    QString Percorso(const QString& Nome = {}) const;

private:
    QTemporaryDir FDir;
};

// Test data shipped in tests/data (and the public data sets beside the project).
QString PercorsoDatiTest(const QString& Relativo);
