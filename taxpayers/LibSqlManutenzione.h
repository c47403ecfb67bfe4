#pragma once

// The statements of the maintenance runs: the program's text (values between double quotes, bound
// when sent), names already checked against the catalogue. Each raises an EUniError with the
// engine's own reason, so that a run can say which table failed and why before it undoes itself.

#include "database/sessione/LibDB.h"

#include <QList>
#include <QString>
#include <QStringList>

// Runs one statement on the session (waiting out a lock time-out); the rows it changed.
int EseguiIstruzione(const QString& SQL);
// Fills a table with rows of text values (one value per column), a few hundred rows per
// statement: a list of thousands of codes costs a few round trips, every value still bound.
void InserisciRighe(const QString& Tabella, const QStringList& Colonne, const QList<QStringList>& Righe);
// The first row of a read, each value as text (empty for a null); empty without rows.
QStringList LeggiRiga(const QString& SQL);
// The whole numbers of the first row of a read (0 for a null).
QList<qint64> LeggiConteggi(const QString& SQL);
// The first column of every row of a read, as text.
QStringList LeggiValori(const QString& SQL);
// The columns of a table as the engine describes them (name, type, declared size).
QList<TDefCampo> LeggiColonne(const QString& Tabella);
// A table as the user knows it: its definition's title, its own name when no definition has it.
QString TitoloTabella(const QString& Tabella);
