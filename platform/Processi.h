#pragma once

// Processes of this machine: whether one still runs and whose it is.

#include <QString>
#include <optional>

// Whether the process still runs. A zombie counts as ended: it has run its last instruction,
// its files are closed and its locks released, and only its exit status waits for its parent.
// Whatever the process held (a table it made, a presence it registered) is as gone as for a
// process that has disappeared, and a program waiting for it to end must not wait for a parent
// that may never collect it. A process of another user, which this one may not signal, counts
// as running. Pid 0 and negative pids (process groups) are never a process.
bool ProcessoVivo(qint64 Pid);

// When the process started, in the system's clock ticks since the machine's boot: with the boot,
// it tells the process from a later one that was given the same id. Nullopt when it cannot be
// read (no such process, or one the system hides from this user).
std::optional<quint64> AvvioProcesso(qint64 Pid);

// This process as any process of the machine can tell it later, even once its id is another's:
// "<pid>.<start>@<machine>" (AvvioProcesso, IdentitaMacchina). Read once, at the first call: a
// process keeps it for its life. Where the system does not say, a random mark of this process
// alone, which no process can judge.
QString ImprontaProcesso();
// Whether the process of such a print has ended: its id is free, or another process's now.
// False when it cannot be told: the print is another machine's, or none.
bool ProcessoTerminato(const QString& Impronta);
// Whether the print names a process of this machine that still runs (one the system hides from
// this user counts as running). False for another machine's print, or none.
bool ProcessoInCorso(const QString& Impronta);
// For tests: the print this process gives (as a process of another machine would, or one whose
// id is now another's); an empty optional restores the real one.
void FissaImprontaProcesso(std::optional<QString> Valore);

// This process as the names of the files it makes while it works tell it, in a folder the
// computers of an office may share: "<pid>@<computer's name>", a name that outlives a restart of
// the computer (after which a file a stopped process left is still known for its own).
QString MarcaProcessoFile();
// Whether such a mark names a process of this computer that no longer runs. False for another
// computer's, which cannot be told.
bool ProcessoDellaMarcaTerminato(const QString& Marca);

// The account that owns the process; the domain is the computer's name. False, with both texts
// empty, when there is no such process.
bool GetUtenteProcesso(qint64 Pid, QString& NomeUtente, QString& Dominio);
