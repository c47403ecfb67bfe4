#pragma once

#include "database/sessione/LibDB.h"

#include <QString>

// Legacy dBASE tables of earlier years, read by the program's own reader (platform/Dbf.h) into
// in-memory tables of the session: no outside engine has to be started or configured for it.

// The rows of the dBASE table named like FileName with the extension ".dbf" (found whatever the
// case of its name), in a new in-memory table registered with the session, with the table's
// columns in lower case; rows whose first field is empty are left out. Close it with
// UnlockTabella. Null when the file does not exist, or after a report under "QueryDBF" when it
// cannot be read.
TVirtualTable* QueryDBFDaFile(const QString& FileName);
// The ".dbf" file named like FileName: the exact name first, else one that differs only in case;
// empty when there is none.
QString FileDbf(const QString& FileName);
