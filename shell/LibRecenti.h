#pragma once

// The recent taxpayers of the main window: every validated taxpayer with the time of its last
// selection. They live in memory while the program runs and in the user's settings
// (DocumentiRecenti: key1*cognome*nome*lastaccess) between runs, where at most the most recent
// MaxDocumentiRecenti are kept.

#include <QDateTime>
#include <QList>
#include <QString>

struct TDichiaranteRecente {
    QString Key1;
    QString Cognome;
    QString Nome;
    QDateTime LastAccess;
};

class TDichiarantiRecenti {
public:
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

    // The rows, newest first (the order of the "Dichiaranti recenti" list).
    QList<TDichiaranteRecente> Ordinati() const;
    const QList<TDichiaranteRecente>& Righe() const { return FRighe; }

    // One settings text per row and back.
    static QString InTesto(const TDichiaranteRecente& Riga);
    static TDichiaranteRecente DaTesto(const QString& Testo);

private:
    QList<TDichiaranteRecente> FRighe;
};
