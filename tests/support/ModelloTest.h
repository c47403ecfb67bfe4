#pragma once

// A database per test (both engines) with the file tables in place and the program's folders
// pointing into a folder of the test's own, plus the model of the repository ready to load.

#include "tests/support/DatabaseTest.h"
#include "tests/support/TestSupport.h"

#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TModelloTest : public DatabaseTest {
protected:
    void Prepara() override;
    void Riordina() override;

    // The part of Prepara outside the database: the program's folders, the events, the locks.
    void PreparaSessione();

    // Stores one file in the file table of its extension (in place of any stored copy).
    void Memorizza(const QString& NomeFile, const QString& Testo,
                   const QString& UltMod = QStringLiteral("20250101000000"));
    // Stores the model folder of the repository and loads its index.
    bool CaricaModello();
    // On a database that holds the model stored by an earlier CaricaModello (a kept start, see
    // DatabaseTest::ChiavePartenza): loads the model's index as CaricaModello did, which read then
    // the stored definitions Definizioni (DefinizioniLette).
    bool RicaricaIndiceDelModello(const std::optional<QString>& Definizioni);
    const std::optional<QString>& DefinizioniLette() const { return FDefinizioniDelModello; }
    // Every message shown so far, for failure reports.
    static std::string MessaggiMostrati();
    // Replaces a stored definition with a newer text and reloads the index.
    bool CambiaDefinizione(const QString& NomeFile, const QString& Testo);

    // Whether the definitions in memory are the ones the last CaricaModello read from the model's
    // index, on the stored index and definitions as they now stand: none read again, none stored
    // anew since. False also when they cannot be read.
    bool DefinizioniDelModelloInMemoria() const;
    // The stored model's index and definitions: each one's name, time and length. Nothing when
    // they cannot be read.
    static std::optional<QString> ImprontaDefinizioni();

    // Product events received since SetUp: (code, wParam).
    QList<std::pair<quint32, qint32>> Eventi;
    TCartellaTest Cartella;
    QString CartellaImporta;

private:
    // What the last CaricaModello read: the entries of the list, the stored definitions.
    std::vector<const void*> FListaDelModello;
    std::optional<QString> FDefinizioniDelModello;
};
