#pragma once

#include <QString>

// The server backups of the program's database (or of every database of the server) into the
// backup folder and up to four extra folders, with the removal of old backup files.
//
// Modo: 0 the daily backup at start-up (only when the workstation's EseguiBackup setting is on;
// one file per day), 1 a backup on demand (one file per second), 2 the backup at exit (also
// needs BackupUscita). True when every backup into the backup folder succeeded.
bool EseguiBackupGiornaliero(int Modo);

// The backup file's name in a folder: "backup_" + instance + "_" + database + "_" + stamp + ".bak",
// the name (not the folder) in lower case.
QString NomeFileBackupGiornaliero(const QString& Cartella, const QString& Istanza, const QString& Database,
                                  const QString& Timbro);

// Why the file cannot be restored into the current database; an empty Motivo when it can. A file
// passes when its name is one the backups above give the current database on this server (in any
// folder) and it is a whole backup of that database: its header read, its content of the size and
// digest the header gives. Illeggibile: the file itself is cut short, damaged or not a backup of
// the program, rather than named or made for another database.
struct TFileBackupNonValido {
    QString Motivo;
    bool Illeggibile = false;
};
TFileBackupNonValido MotivoFileBackupNonValido(const QString& NomeFile);
