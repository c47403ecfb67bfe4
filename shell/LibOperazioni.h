#pragma once

#include <QString>

// Operation locks and the trace log.
//
// An operation lock is a named table lock of the lock manager that one workstation at a time holds
// while it runs a long operation on shared data (backup, updates of tables from files or from the
// internet). Info is what the other users read in the lock window while they wait.
//
// The trace log is the table of definition 495 ("Log trace"), in which the program leaves markers
// that a one-time operation was done, or must be done, for a key: key1 is the marker, descriz a
// free text.

// True when the lock is held; waits while another workstation holds it (ShowWait offers the
// button to give up, which answers false).
bool StartLockOperazione(const QString& NomeLock, const QString& Info, bool ShowWait);
bool EndLockOperazione(const QString& NomeLock);

// Stores the marker: updates the row with that key1, or inserts it. False when the trace table is
// not defined, or reading whether the row is there or the statement failed.
bool ScriviTraceLog(const QString& Identificativo, const QString& Descrizione);
// The marker's text; empty when there is none.
void LeggiTraceLog(const QString& Identificativo, QString& Result);
// False also when the read failed (the failure is reported).
bool EsisteTraceLog(const QString& Identificativo);
// Deletes the rows of that marker; true also when there were none.
bool CancellaTraceLog(const QString& Identificativo);
