#pragma once

// Tables brought from another database of the same server into the current one, and the
// program's own databases on the server.
//
// Neither engine reads across databases in one statement (PostgreSQL has no such SQL at all), so
// a second connection with the session's login reads the source, and the rows are written on the
// session's own connection with one prepared insert, inside the session's transaction: one code
// for both engines.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TUniConnection;

enum TModoCopiaTabella {
    mcSostituisci,       // the table is made again from the source: dropped, created and loaded together
    mcAggiungiMancanti,  // only the source's rows whose key1 the table lacks are added
};

// A connection with the session's login to another database of its server. Throws EUniError when
// there is no session or the database cannot be reached.
std::unique_ptr<TUniConnection> ApriConnessioneDatabase(const QString& NomeDatabase);

// The tables of the database the connection is on (the program's bookkeeping tables left out).
QStringList ListaTabelleDatabase(TUniConnection& Sorgente);
bool EsisteTabellaDatabase(TUniConnection& Sorgente, const QString& Tabella);

// Copies Tabella from the database of Sorgente into the current database, in one transaction:
// with mcSostituisci the old table stays as it was when anything fails; with mcAggiungiMancanti a
// missing table is created whole, an existing one gets the missing rows in the columns the two
// share by name. False with the cause in Errore (nothing reported).
bool CopiaTabellaDaDatabase(TUniConnection& Sorgente, const QString& Tabella, TModoCopiaTabella Modo,
                            QString& Errore);
// The same from the database named Sorgente; a failure is reported under "CopiaTabellaDaDatabase".
bool CopiaTabellaDaDatabase(const QString& Sorgente, const QString& Tabella, TModoCopiaTabella Modo);

// The table every database of the program holds.
inline const QString TabellaVersioneApp = QStringLiteral("tbl_app_version");

struct TDatabaseProgramma {
    QString Nome;
    QDateTime DataCreazione; // invalid where the engine keeps none
};
// The program's databases on the server, in the server's order: those that hold
// tbl_app_version, and the one in use. False (with the list empty) when the server cannot be read;
// reported under "GetListaDatabaseProgramma".
bool GetListaDatabaseProgramma(QList<TDatabaseProgramma>& Lista);

// How many sessions other than this process's are working on the database NomeDatabase (-1 when
// it cannot be counted, reported under "NumeroSessioniDatabase").
int NumeroSessioniDatabase(const QString& NomeDatabase);
