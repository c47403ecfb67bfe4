#pragma once

#include "database/sessione/LibDBValori.h"

#include <QString>
#include <functional>
#include <optional>

// Tables of the model are never changed by hand: at every start each existing table is compared
// with its definition and, when it differs, rebuilt to it keeping its rows. This unit also holds
// the three transaction routines that wrap every multi-statement change of the program.

// Starts a transaction on the session; inside an open one it changes nothing (the caller works
// inside that transaction).
bool InizioTransazione();
bool ConsolidaTransazione();
// Rolls back what InizioTransazione started and was not committed; always called last.
bool FineTransazione();

// -1 cannot tell (error or no table), 0 the table matches its definition, 1 it differs.
int VerificaStruttura(int IdRes);
// Rebuilds the table of IdRes to its definition keeping its rows; all or nothing.
bool RistrutturaTabella(int IdRes, bool Messaggi, const TProgressCallBack& CallBack);
// The same for a table of fixed columns (a system table): the rows keep the columns they share
// with the new list. Completata, when given, runs on the rebuilt rows inside the same transaction;
// false from it leaves the old table as it was.
bool RistrutturaTabella(const QString& NomeTabella, const TListaCampiDef& Campi,
                        const TProgressCallBack& CallBack, const std::function<bool()>& Completata = {});
// The file date last imported into the table by AggiornaTabella; none when it never was (or the
// trace table is missing).
std::optional<QString> LeggiMarcaImportazione(const QString& NomeTabella);
// Replaces the table's rows with the source's unless this file date was already imported.
bool AggiornaTabella(const QString& NomeTabella, TDataSet* Sorgente, const QString& DataFile,
                     const TProgressCallBack& CallBack);
