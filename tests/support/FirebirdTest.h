#pragma once

// Firebird archives made for the tests by isql-fb from a script of the test data, read by the
// embedded engine.

#include <QString>

// What keeps archives from being made on this machine (the Qt driver, isql-fb), for the skip
// message; empty when nothing is missing.
QString FirebirdMancante();

// Points the embedded engine's lock and temporary files into one folder of the test program
// ("lock", "tmp"), made at the first call. The engine reads these once, at its first use: every
// fixture of the program shares that folder, which lives as long as the program, so that an
// archive opens whatever fixture ran before.
void ImpostaCartelleFirebird();

// Runs the isql-fb script NomeScript; empty when it ended well and FileAtteso exists, else what
// isql-fb said.
QString EseguiScriptIsql(const QString& NomeScript, const QString& FileAtteso);
