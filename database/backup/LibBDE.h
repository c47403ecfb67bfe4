#pragma once

#include "database/sessione/LibDBValori.h"
#include "platform/Dbf.h"

#include <QString>

// Legacy dBASE tables of earlier years, read by the program's own reader (platform/Dbf.h) into
// in-memory tables of the session: no outside engine has to be started or configured for it.

// The columns of a dBASE table's fields, in field order: C text of its width, D date, M memo,
// L text of 1, N and F of width under 7 integer (no decimals) or percent (decimals), of width 7 or
// more float. Any other type (I, 32-bit integer, included) is refused: a message of kind 2 says
// "Tipo campo non valido" with the field's name and type, and the result is false.
bool GetFieldDescListDBF(const QList<TCampoDbf>& Campi, TListaCampiDef& ListaCampi);

// There is no outside engine to start: the program's own reader is always there.
bool InitBDEConRiprova();

// The rows of the dBASE file named by the statement, which must be select * from "<path>" (any
// other statement says "QueryDBF: istruzione non supportata"), in a new in-memory table registered
// with the session with the columns of GetFieldDescListDBF in lower case; records whose first
// field is empty are left out, and a value a column cannot hold leaves it empty (the first such
// failure is shown at the end). Null after a message when the file cannot be read.
TVirtualTable* QueryDBF(const QString& SQL);

// The rows of the dBASE table named like FileName with the extension ".dbf" (found whatever the
// case of its name), in a new in-memory table registered with the session, with the table's
// columns in lower case; rows whose first field is empty are left out. Close it with
// UnlockTabella. Null when the file does not exist, or after a report under "QueryDBF" when it
// cannot be read.
TVirtualTable* QueryDBFDaFile(const QString& FileName);
// The ".dbf" file named like FileName: the exact name first, else one that differs only in case;
// empty when there is none.
QString FileDbf(const QString& FileName);
