#pragma once

// The recent taxpayers of the main window: every validated taxpayer with the time of its last
// selection. They live in memory while the program runs and in the user's settings
// (DocumentiRecenti: key1*cognome*nome*lastaccess) between runs, where at most the most recent
// MaxDocumentiRecenti are kept. A code renamed or deleted in the database is followed at once by
// every list alive in the program, so that none offers a code that names no return any more.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct TDichiaranteRecente {
    QString Key1;
    QString Cognome;
    QString Nome;
    QDateTime LastAccess;
};

class TDichiarantiRecenti {
public:
    TDichiarantiRecenti();
    ~TDichiarantiRecenti();
    TDichiarantiRecenti(const TDichiarantiRecenti&) = delete;
    TDichiarantiRecenti& operator=(const TDichiarantiRecenti&) = delete;

    // Loads the stored entries whose taxpayer still exists in the taxpayer table, then refreshes
    // their names from the central registry.
    void InitDichiarantiRecenti();
    // Adds the taxpayer, or updates its row (key1 compared without regard to case), with the
    // current time.
    void AddDichiarantiRecenti(const QString& Key1, const QString& Cognome, const QString& Nome);
    // Takes surname and name of every row from the central registry.
    void AggiornaDichiarantiRecenti();
    // Stores the rows in the settings, newest first, and saves them (when the settings table exists).
    void DoneDichiarantiRecenti();
    // Drops the rows whose taxpayer the taxpayer table no longer holds (another workstation may
    // have renamed or deleted it); the rows stay as they are when the table cannot be read.
    void RimuoviScomparsi();
    // The rows of Vecchio, and with ConUlteriori of its further returns ("<Vecchio>_<n>"), take the
    // code Nuovo (followed by their own "_<n>"), or go when Nuovo is empty. Two rows left with one
    // code become the later accessed one.
    void CambiaCodice(const QString& Vecchio, const QString& Nuovo, bool ConUlteriori);

    // The rows, newest first (the order of the "Dichiaranti recenti" list).
    QList<TDichiaranteRecente> Ordinati() const;
    const QList<TDichiaranteRecente>& Righe() const { return FRighe; }

    // One settings text per row and back.
    static QString InTesto(const TDichiaranteRecente& Riga);
    static TDichiaranteRecente DaTesto(const QString& Testo);

private:
    QList<TDichiaranteRecente> FRighe;
};

// The code Codice takes once Vecchio is replaced by Nuovo (with ConUlteriori Vecchio's further
// returns "<Vecchio>_<n>" follow as "<Nuovo>_<n>"): empty when Nuovo is empty (the code is gone);
// nothing when Codice is not one of them.
std::optional<QString> CodiceSostituito(const QString& Codice, const QString& Vecchio, const QString& Nuovo,
                                        bool ConUlteriori);

// A taxpayer's code replaced in the database: the rows of every recent list take the new code,
// with ConUlteriori also those of its further returns.
void SostituisciDichiaranteRecente(const QString& Vecchio, const QString& Nuovo, bool ConUlteriori);
// A return deleted from the database: its rows leave every recent list, with ConUlteriori also
// those of its further returns.
void RimuoviDichiaranteRecente(const QString& Codice, bool ConUlteriori);
