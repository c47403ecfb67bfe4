#pragma once

// Rows written by the imports of exchange and telematic files: a row found by its key and
// updated, or a new one added, one statement each with bound values; the whole table is never
// read. A run keeps each table's columns once, takes each table's lock the first time it writes
// there and holds it until RilasciaBlocchi or its end (after the transactions that wrote there),
// so that the number given to a new frontispiece (the highest plus one) stays unique across
// workstations.
//
// Every failure raises ECausaNota whose lines say, in the user's words, what could not be done.

#include "database/sessione/LibDBValori.h"
#include "shell/LibDichiarazioniVerificate.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// A table as a run writes it: its columns in the table's order.
struct TTabellaImportazione {
    TTabellaImportazione() = default;
    TTabellaImportazione(int IdRes, QString Nome, TListaCampiDef Colonne);
    int IdRes = 0;
    QString Nome;
    TListaCampiDef Colonne;
    // Position of a column by name (ignoring case); -1 when the table has none.
    int Indice(const QString& NomeColonna) const;
    bool HaKey2() const { return Key2 >= 0; }
    // The positions of the columns every element looks for; -1 when the table has none.
    int Key1 = -1, Key2 = -1, Key3 = -1, Username = -1;

private:
    // Positions by name in lower case: every value of every element is placed by its name.
    QHash<QString, int> FPerNome;
};

// Values of one row by column position.
using TValoriRiga = QList<QPair<int, QVariant>>;

class TScrittoreImportazione {
public:
    // InfoLock: what the other workstations read on the table locks of the run.
    explicit TScrittoreImportazione(QString InfoLock);
    ~TScrittoreImportazione();
    TScrittoreImportazione(const TScrittoreImportazione&) = delete;
    TScrittoreImportazione& operator=(const TScrittoreImportazione&) = delete;

    // The table of IdRes (NomeFileInf: the definition index, empty for the current one). Raises
    // for an IdRes without definition or a table missing from the database.
    const TTabellaImportazione& Tabella(int IdRes, const QString& NomeFileInf = {});
    // Takes the table's lock unless the run holds it; raises when it is not obtained.
    void Blocca(const TTabellaImportazione& Tabella);
    void RilasciaBlocchi();

    // Asks for the returns Chiavi of the taxpayer about to be written (its first key names it),
    // before anything of it is written: the writer then holds their write until the next taxpayer,
    // RilasciaDichiarante or its end. False when another workstation holds one of them: the
    // taxpayer is named with its holder in InUso, and nothing of it may be written. Raises
    // ECausaNota when the lock list cannot be read.
    bool PrendiDichiarante(const QStringList& Chiavi, TDichiarazioniInUso& InUso);
    void RilasciaDichiarante() { FDichiarante.reset(); }

    // The key2 of the row keyed Key1 and Key2 (the first such row by key2 when Key2 is empty; null
    // for a table without key2); none when there is no such row. Keys compare as the database
    // compares text.
    std::optional<QVariant> TrovaRiga(const TTabellaImportazione& Tabella, const QString& Key1,
                                      const QString& Key2 = {});
    // Writes Valori into the row keyed Key1 and Key2 (as TrovaRiga gives it); the rows written,
    // none when Valori is empty or no row has those keys.
    int Aggiorna(const TTabellaImportazione& Tabella, const QString& Key1, const QVariant& Key2,
                  const TValoriRiga& Valori);
    void Inserisci(const TTabellaImportazione& Tabella, const TValoriRiga& Valori);

    // The number of a new frontispiece: the highest key3 of the table plus one (1 for an empty
    // table). Read under the table's lock; while the run holds it, the number given last is the
    // highest once it is in the table, and the next follows it without a look at every row.
    QVariant NuovoKey3(const TTabellaImportazione& Frontespizio);
    // The key3 of the return's frontispiece row, null when it has none.
    QVariant Key3Frontespizio(const QString& Key1);

    // The text as its column keeps it: a number with decimal comma (dots only between
    // groups of three digits of the whole part),
    // a date "dd/mm/yyyy", a text within its length. Raises naming the column (as NomeMostrato
    // gives it, when given: asked only for a refusal) and the value.
    static QVariant Converti(const TCampoDef& Colonna, const QString& Testo,
                             const std::function<QString()>& NomeMostrato = {});

    // A statement of the run's own text, its values bound to its "''" in order: the rows read, and
    // the rows written. Raise ECausaNota with the engine's words in the details.
    QList<QVector<QVariant>> Leggi(const QString& SQL, const QVariantList& Valori);
    int Esegui(const QString& SQL, const QVariantList& Valori);

private:
    TTestoSQL TestoLegato(const QString& SQL, const QVariantList& Valori);

    QString FInfoLock;
    QHash<QString, TTabellaImportazione> FTabelle; // by IdRes and index
    QStringList FBloccate;
    QHash<QString, TTestoSQL> FTesti;
    std::optional<TScritturaDichiarazioni> FDichiarante;
    // The last frontispiece number given under the run's lock: its table, and the transaction
    // that wrote it (NumeroTransazioni).
    struct TUltimoKey3 {
        QString Tabella;
        qint64 Numero;
        quint64 Transazione;
    };
    std::optional<TUltimoKey3> FUltimoKey3;
};

// A section and a field as the user knows them: the section's title ("Quadro RC - Redditi di
// lavoro dipendente e assimilati"), the field's description with its column ("RC1 - Reddito
// (rc001003)"); the bare IdRes ("[7]") or column where the definitions give none.
QString TitoloQuadro(int IdRes);
QString NomeCampoQuadro(int IdRes, const QString& Colonna);

// Runs Corpo; when it fails, the lines of the cause (the engine's or the system's own words in
// Dettagli). Nothing on success.
std::optional<QStringList> CausaFallimento(const std::function<void()>& Corpo, QString& Dettagli);
