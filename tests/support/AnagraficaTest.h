#pragma once

// The registry's database fixture: the repository's model loaded, the central registry (IdRes 0
// and 500) and the frontispiece (IdRes 3) created empty, and small general tables written from CSV
// text as the program ships them.

#include "tests/support/ModelloTest.h"
#include "tests/support/VistaMaskFormTest.h"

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

// A mask to run the lookups in: the test index "ANAGRAFICA-TEST.INF" (tests/data/taxpayers) in
// place of the model's, with IdRes 20 a single-row section of the return with the fields CAP
// 201, comune 202, prov 203, codice fiscale 204, cognome 205, nome 206, data di nascita 207 (a
// date), sesso 208 (M/F), comune 209 and provincia 210 di nascita, codice 211, descrizione 212,
// totale 213 and di cui 214, 215 (whole euros), anno 216 (a pick list). The return of Reale is
// current, with its frontispiece row; masks show through the test's view.
class TMascheraAnagraficaTest : public TAnagraficaTest {
protected:
    void Prepara() override;
    void Riordina() override;
    // Opens the mask of IdRes 20 on the current return and plays the script in it.
    bool Apri(TVistaMaskFormTest::TCopione Copione);

    static constexpr int IdResRicerche = 20;
    const QString Reale = QStringLiteral("RSSMRA45C12F205C");
};
