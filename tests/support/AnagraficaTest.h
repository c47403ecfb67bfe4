#pragma once

// The registry's database fixture: the repository's model loaded, the central registry (IdRes 0
// and 500) and the frontispiece (IdRes 3) created empty, and small general tables written from CSV
// text as the program ships them.

#include "tests/support/ModelloTest.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class TAnagraficaTest : public TModelloTest {
protected:
    using TValori = QList<std::pair<QString, QString>>;

    // Every case builds the same start: the fixture's database as Prepara leaves it before a
    // derived fixture's own set-up, which comes after it. A derived fixture that builds a longer
    // start of its own answers its own key and ends it with FinePartenza.
    QString ChiavePartenza() const override { return PartenzaAnagrafica; }
    void Prepara() override;
    // Also takes away the masks' view.
    void Riordina() override;

    // The return of CodFisc current with its frontispiece row, user "rossi" on "pc-prova", masks
    // shown through the test's view.
    void RendiCorrente(const QString& CodFisc);

    // Adds a row to a table: column names and their values as text (an empty text is no value).
    static void Inserisci(const QString& Tabella, const TValori& Valori);
    // A card of the main registry table, of its other data, a frontispiece row.
    static void InserisciScheda(const QString& Key1, const TValori& Valori);
    static void InserisciAltriDati(const QString& Key1, const TValori& Valori);
    static void InserisciFrontespizio(const QString& Key1, const TValori& Valori);
    // Creates, empty, the tables of those definitions that the database does not hold yet.
    static void CreaTabelleMancanti(std::initializer_list<int> IdRes);
    // Loads a general table from the text of its CSV file (the columns line and the rows).
    void CaricaTabella(const QString& Tabella, const QByteArray& ColonneERighe);
    // Loads the shipped general table of that name.
    static void CaricaTabellaSpedita(const QString& Tabella);
    // Stores the definitions of the test data folder Fixture and, under the name Indice, the
    // model's index completed with the entries of the fixture's index of that name that it does
    // not hold (a shipped entry wins); loads it and creates every table of it, empty.
    // On a database made from a kept start that holds this load, only reads the definitions into
    // memory as the load leaves them.
    void CaricaIndiceConFixture(const QString& Fixture, const QString& Indice);

    // Called where the start named Chiave ends, on a database built in full: when it is the
    // fixture's start (ChiavePartenza), the first case of the process keeps it, with what it left
    // in the import folder and in memory. Fails the test when a step does not succeed.
    void FinePartenza(const QString& Chiave);
    static inline const QString PartenzaAnagrafica = QStringLiteral("anagrafica");

    QString TabellaScheda, TabellaAltriDati, TabellaFrontespizio;

    // A few municipalities (tbgen_cfdati15 as shipped): Milan has several CAPs, Primo and Secondo
    // share one, Milan's region differs from the others'.
    static inline const QByteArray ComuniDiProva =
        "key1:A:4;comune:A:50;prov:A:2;cap:A:5;cocre:A:2;zonepostal:A:1;datafineval:D;capzone:M\n"
        "F205;MILANO;MI;20121;10;X;;20121 20122 20135\n"
        "C503;CERESETO;AL;15020;13;;;\n"
        "A074;AGLIÈ;TO;10011;13;;;\n"
        "B001;PRIMO;TO;10020;13;;;\n"
        "B002;SECONDO;TO;10020;13;;;\n";

private:
    // On a database made from the kept start: its import-folder files, the model's index in memory.
    void RiprendiPartenza();
    QString ChiavePartenzaDelMotore() const;

    // The fixture loads (CaricaIndiceConFixture: folder|index) made on the test's database since
    // its start was built, for FinePartenza.
    QSet<QString> FCaricamenti;
    // On a database made from a kept start, the loads it holds whose definitions Prepara has not
    // read yet: each is taken once, the first time it is asked for.
    QSet<QString> FCaricamentiDaRileggere;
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
    // Opens the mask of IdRes 20 on the current return and plays the script in it.
    bool Apri(TVistaMaskFormTest::TCopione Copione);

    static constexpr int IdResRicerche = 20;
    const QString Reale = QStringLiteral("RSSMRA45C12F205C");
};

// Answers the next batch window as a user would: every row selected, then "Elabora".
void AccodaElaborazioneDiTutti();

// The registry's own masks (main card 0 and 99, other data 500 and 98) on the repository's model
// and layouts, shown through the test's view, with ComuniDiProva loaded. The return of Reale is
// current, with its frontispiece row and its registry card (ROSSI MARIO).
class TMaschereAnagraficaTest : public TAnagraficaTest {
protected:
    void Prepara() override;
    // Runs the opener with the script queued for the window it opens.
    static bool Apri(const std::function<bool()>& Apertura, TVistaMaskFormTest::TCopione Copione);

    const QString Reale = QStringLiteral("RSSMRA45C12F205C");
};
