#pragma once

// Services between the framework and its surroundings that need no database: version comparison,
// ini files kept in memory, the Java runtime and the revenue agency's "Desktop Telematico" on this
// workstation, drives, and the exchange folders. The routines that read the shared version table
// live in shell/LibInfoPC.
//
// Drive letters and drive mapping do not exist on this platform: the drive list is empty,
// MapNetworkDrive and EnableLinkedConnections say "non disponibile".

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>
#include <memory>

// Compares the first three dot-separated numbers (0 for a part that is not a number): 0 when the
// first version is older, 2 when newer, 1 when equal; the fourth number is not compared.
int ConfrontaBuild(const QString& Prima, const QString& Seconda);

// The file read into memory (empty when missing); nullptr when it stays in use or cannot be read.
std::unique_ptr<TIniFile> OpenMemIniFile(const QString& FileName);
// Writes the ini back to its file; true only when the file was really written (nullptr: true).
bool UpdateMemIniFile(const TIniFile* IniFile);
// The ini's lines joined by CR LF; empty for nullptr.
QString MemIniFileToString(const TIniFile* IniFile);
// A new in-memory ini without a file, from the lines of the text.
std::unique_ptr<TIniFile> StringToMemIniFile(const QString& Testo);

QString GetDirOmbrisca();
QString GetDirMorvelant();

// The Java runtime's "bin/" folder: from the registry values of the runtime when present, else
// the folder of the "java" program on the search path; empty when none holds "java".
QString GetPathJava();

// The value cut (not rounded) to that many decimals, through its fixed 6-decimal text.
long double TroncaDecimali(qint16 Decimali, double Valore);

QString GetListaDrive();
bool MapNetworkDrive(const QString& PathUNC, const QString& Drive);
// The file system that holds the path is a local disk / a network file system.
bool IsDriveFisso(const QString& Path);
bool IsDriveDiRete(const QString& Path);
void EnableLinkedConnections();
// Writes this workstation's drives into "InfoSetupDV.txt" of the configuration folder.
void ScriviInfoXSetupDV();

// The program file of "Desktop Telematico" below its install folder.
inline constexpr const char* ProgrammaDesktopTelematico = "DesktopTelematico/DesktopTelematico";
// The install folder (with '/'); asks for it when the setting does not hold the program.
QString GetPathDesktopTelematico();
void AvviaDesktopTelematico();
// The user and data folder chosen from the program's log.
bool GetPathDaDesktopTelematico(QString& Utente, QString& Percorso);
