#pragma once

// Processes of this machine: whether one still runs and whose it is.

#include <QString>

// Whether the process still runs. A zombie counts as ended: it has run its last instruction,
// its files are closed and its locks released, and only its exit status waits for its parent.
// Whatever the process held (a table it made, a presence it registered) is as gone as for a
// process that has disappeared, and a program waiting for it to end must not wait for a parent
// that may never collect it. A process of another user, which this one may not signal, counts
// as running. Pid 0 and negative pids (process groups) are never a process.
bool ProcessoVivo(qint64 Pid);

// The account that owns the process; the domain is the computer's name. False, with both texts
// empty, when there is no such process.
bool GetUtenteProcesso(qint64 Pid, QString& NomeUtente, QString& Dominio);
