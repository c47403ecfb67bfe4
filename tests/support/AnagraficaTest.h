#pragma once

// The registry's database fixture: the repository's model loaded, the central registry (IdRes 0
// and 500) and the frontispiece (IdRes 3) created empty, and small general tables written from CSV
// text as the program ships them.

#include "tests/support/ModelloTest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

class TAnagraficaTest : public TModelloTest {
protected:
    using TValori = QList<std::pair<QString, QString>>;

    void Prepara() override;
    void Riordina() override;

    // Adds a row to a table: column names and their values as text (an empty text is no value).
    static void Inserisci(const QString& Tabella, const TValori& Valori);
    // A card of the main registry table, of its other data, a frontispiece row.
    static void InserisciScheda(const QString& Key1, const TValori& Valori);
    static void InserisciAltriDati(const QString& Key1, const TValori& Valori);
    static void InserisciFrontespizio(const QString& Key1, const TValori& Valori);
    // Loads a general table from the text of its CSV file (the columns line and the rows).
    void CaricaTabella(const QString& Tabella, const QByteArray& ColonneERighe);
    // Loads the shipped general table of that name.
    static void CaricaTabellaSpedita(const QString& Tabella);

    QString TabellaScheda, TabellaAltriDati, TabellaFrontespizio;
};
