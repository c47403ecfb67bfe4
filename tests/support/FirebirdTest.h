#pragma once

// Firebird archives made for the tests by isql-fb from a script of the test data, read by the
// embedded engine.

#include <QString>

// What keeps archives from being made on this machine (the Qt driver, isql-fb), for the skip
// message; empty when nothing is missing.
QString FirebirdMancante();

// Points the embedded engine's lock and temporary files into Cartella ("lock", "tmp"): the engine
// reads these once, at its first use, so the folder must live as long as the test program.
void ImpostaCartelleFirebird(const QString& Cartella);

// Runs the isql-fb script NomeScript; empty when it ended well and FileAtteso exists, else what
// isql-fb said.
QString EseguiScriptIsql(const QString& NomeScript, const QString& FileAtteso);
