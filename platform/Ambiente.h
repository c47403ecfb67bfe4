#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The one place where the program reads the clock, the user name and the machine name, so that
// tests can fix them.

QDateTime Adesso();
QDate Oggi();
QString NomeUtenteSistema();
// The name of the system's user with that id (a file's owner, a process's); empty when the system
// knows none.
QString NomeUtenteDi(unsigned Id);
QString NomeComputerSistema();
// What tells this start of the machine from the others: it changes at every restart of the system
// (empty where the system does not say).
QString AvvioSistema();
// What tells the process ids of this machine apart from any other's: its boot and the set of
// process ids this process sees (a container on the same machine has its own). Processes with
// the same identity see each other's ids. A short digest, to be stored beside a process id;
// empty where the system does not say.
QString IdentitaMacchina();

// For tests: fixed values in place of the real ones; an empty optional restores the real source.
void FissaAdesso(std::optional<QDateTime> Valore);
void FissaNomeUtente(std::optional<QString> Valore);
void FissaNomeComputer(std::optional<QString> Valore);
void FissaAvvioSistema(std::optional<QString> Valore);
