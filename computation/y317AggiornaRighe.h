#pragma once

// The write-back of computed values into rows of the current return: only the rows whose values
// change are written, each by one update on its key, all in one transaction, so that a process
// stopped at any point leaves either every row of the run or none.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

struct TRigaDaAggiornare {
    int Key2 = 0;
    // The values to store, in the order of the columns, and those read before (null: not read).
    QList<double> Valori;
    QVariantList Correnti;
};

// Brings the rows Righe of the current return in Tabella to their values in Colonne (amount
// columns). A row whose stored values already equal them (to the five decimals the amount columns
// keep) is not written; a row no longer in the table is skipped. False, with nothing written, when
// a statement failed (reported under NomeFunzione).
bool AggiornaRigheDichiarazione(const QString& Tabella, const QStringList& Colonne,
                                const std::vector<TRigaDaAggiornare>& Righe, const QString& NomeFunzione);
