#pragma once

// What the hand-coded element writers of the supply share: where the k-th row of a section goes
// (module and line), the counters of one section loop, the reading of a section's rows and sums
// by the return's key, and the tables of items a row writes, run by one routine that refuses a
// value the supply cannot hold (naming the field) rather than writing it wrong.
//
// A failure here fails the return as a whole (EValoreTelematico): a section half written would be
// a wrong return, so GeneraTelematicoupf leaves the return out and reports it.

#include "database/sessione/LibDB.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "telematic/LibCreaTelematico.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <initializer_list>
#include <optional>
#include <span>

// The module (from 1) and the line of an item.
struct TPosto {
    int Modulo = 1;
    int Riga = 0;
    friend bool operator==(const TPosto&, const TPosto&) = default;
};

// Where the k-th row (from 1) of a section with L lines per module goes, its first line being
// Offset + 1: module (k - 1) div L + 1, line Offset + (k - 1) mod L + 1.
TPosto PostoRiga(int k, int L, int Offset);

// The counters of one section loop. Each section writer holds its own and resets it before its
// first row, so module numbering starts at 1 in every section.
class TContatori {
public:
    // The module being filled, and the line within it (from 1) of the last row placed: 1 and 0
    // before the first row.
    int ContatoreModulo() const { return FModulo; }
    int ContatoreRiga() const { return FRiga; }

    void AzzeraContatoriModulo();
    // The place of the next row of a section of L lines per module after line Offset.
    TPosto Avanza(int L, int Offset);

private:
    int FRighe = 0; // the rows placed since the reset
    int FModulo = 1;
    int FRiga = 0;
};

// A column of a row: by name, or by its number (from 1) in the query's column order.
struct TSorgente {
    constexpr TSorgente(const char* N) : Nome(N) {}
    constexpr TSorgente(int N) : Numero(N) {}
    const char* Nome = nullptr;
    int Numero = 0;
};

// One row as the writers read it: each value as the program's text ("1234,5", "dd/mm/yyyy"),
// empty for null.
class TRigaElemento {
public:
    virtual ~TRigaElemento() = default;
    virtual QString Testo(const TSorgente& Colonna) const = 0;
};

// Values already read (a row of sums), by number from 1.
class TRigaValori : public TRigaElemento {
public:
    explicit TRigaValori(QVariantList Valori) : FValori(std::move(Valori)) {}
    QString Testo(const TSorgente& Colonna) const override;

private:
    QVariantList FValori;
};

// The rows of a section's query, positioned by NumeroRecord. A column is looked up once per query;
// a missing one is reported once by the database layer and reads as empty.
class TRigheSezione : public TRigaElemento {
public:
    explicit TRigheSezione(TQueryAperta Query) : FQuery(std::move(Query)) {}
    int Quante() const;
    void Vai(int NumeroRecord);
    QString Testo(const TSorgente& Colonna) const override;

private:
    const TCampo* Campo(const TSorgente& Colonna) const;
    TQueryAperta FQuery;
    mutable QHash<const void*, const TCampo*> FCampi;
};

// Every row of Tabella of the return Chiave meeting Condizione (program text, may be empty), by
// key2 when PerElemento. Raises EValoreTelematico when the query cannot be opened.
TRigheSezione RigheSezione(const QString& Tabella, const QString& Chiave, const QString& Condizione = {},
                           bool PerElemento = true);
// The sums of the expressions over the return's rows of Tabella, numbered from 1 (0 without rows).
// Raises EValoreTelematico when they cannot be read.
TRigaValori SommeSezione(const QString& Tabella, const QString& Chiave, const QStringList& Espressioni);
// The table of IdRes in the model's index; raises EValoreTelematico when the model has none.
QString TabellaSezione(int IdRes);

struct TVoceElemento;
// The value of an item computed from the sources of its row.
using TCalcoloVoce = QString (*)(const TRigaElemento& Riga, const TVoceElemento& Voce);
QString Copia(const TRigaElemento& Riga, const TVoceElemento& Voce);
// The values added (empty ones as 0).
QString Somma(const TRigaElemento& Riga, const TVoceElemento& Voce);
// Whole euro (default 0).
QString ArrotondaEuro(const TRigaElemento& Riga, const TVoceElemento& Voce);
// The first value above 0 in the sources' order; empty when none is.
QString PrimoSopraZero(const TRigaElemento& Riga, const TVoceElemento& Voce);
// The value times the item's percentage, rounded to whole euro.
QString PercentualeEuro(const TRigaElemento& Riga, const TVoceElemento& Voce);

// One item of a row: its column (3 characters), its sources, its format (nullptr: a free text
// through the alphanumeric writer) and how its value is computed; a line of its own (Riga) or,
// with 0, the row's line; the percentage of PercentualeEuro in hundredths (an exact multiplier).
struct TVoceElemento {
    const char* Colonna;
    std::initializer_list<TSorgente> Sorgenti;
    const char* Formato;
    TCalcoloVoce Calcolo = Copia;
    int Riga = 0;
    int Centesimi = 0;
};

// The items of one row in the table's order, module Posto.Modulo, field code Quadro + line in
// three digits + column.
void ScriviVociRiga(TCreaTelematico& w, const char* Quadro, TPosto Posto, const TRigaElemento& Riga,
                    std::span<const TVoceElemento> Voci);
// The same items checked without writing any: a refusal raises EValoreTelematico naming the
// field, so that a row can be left out whole rather than half written.
void ControllaVociRiga(const char* Quadro, TPosto Posto, const TRigaElemento& Riga, std::span<const TVoceElemento> Voci);
// One item: the value checked against its format, then written; a refused one raises
// EValoreTelematico naming the field. An alphanumeric one ("AN" or no format) longer than an
// item's value goes on in continuation pieces.
void ScriviVoce(TCreaTelematico& w, const QString& Modulo, const QString& Codice, const QString& Valore,
                const char* Formato);
// A value's text as a number (empty: 0); raises EValoreTelematico for a text that is not one.
double NumeroVoce(const QString& Testo);

// A row writer: the row NumeroRecord of the section's query, placed with the section's counters.
using TScrittoreRiga = void (*)(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
// Row NumeroRecord of the query as the next row of a section of L lines per module after line
// Offset: its items written where it goes, which is answered.
TPosto ScriviRigaSezione(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord,
                         const char* Quadro, int L, int Offset, std::span<const TVoceElemento> Voci);
// Every row of the query through the row writer, the counters reset first.
void ScriviRighe(TCreaTelematico& w, TRigheSezione& Query, TScrittoreRiga Scrittore);

// A section writer run as a step: a refusal inside it names the section ("quadro RB: ...").
void EseguiSezione(const char* Quadro, TCreaTelematico& w, void (*Scrittore)(TCreaTelematico&));

// The columns the writers read of a table, for the model's own test: the table's IdRes, the index
// that holds it (empty: the model's) and the names.
struct TColonneLette {
    int IdRes;
    const char* Indice;
    QStringList Colonne;
};
// The names of the items' sources in the tables.
QStringList NomiSorgenti(std::initializer_list<std::span<const TVoceElemento>> Tabelle);

// A column that a writer reads by its number (from 1) in the table's column order, and the name
// the table's definition keeps at that place.
struct TColonnaPosizione {
    int Numero;
    const char* Nome;
};
struct TPosizioniLette {
    int IdRes;
    std::span<const TColonnaPosizione> Colonne;
};

// The central registry's cards that one writer reads for the current return, each read once. A
// tax code is looked up trimmed and in upper case (the registry's keys), so a code typed in lower
// case names the same person.
class TSchedeAnagrafiche {
public:
    // The card, nullptr when the registry does not hold the code (or the code is empty).
    const TAUdati* Scheda(const QString& CodFisc);

private:
    QHash<QString, std::optional<TAUdati>> FSchede;
};
// Names in the run's report a tax code that the registry does not hold: "<key> <Codice>: ...".
void AvvisaSchedaAssente(TCreaTelematico& w, const QString& Codice, const QString& CodFisc);
