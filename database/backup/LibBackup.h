#pragma once

#include <QDateTime>
#include <QString>

// Backups of whole databases. A backup file holds a short header (the program's mark, the engine,
// the database, the backup's name and description, its date, the size and SHA-256 digest of the
// content) followed by the engine's own copy, as its dialect makes it (a database file, or the
// server's own dump archive). A file whose mark, size or digest does not match is not a backup of ours: a
// restore refuses it and the removal of old backups leaves it alone.
//
// A restore is made beside the database, checked, and only then takes the database's place; the
// current data are never dropped first, and a restore is refused while another workstation works
// on the database.
//
// These are the global forms of the session's methods; each gives false or an empty text without
// a connected session.

struct TInfoBackup {
    QString Motore; // "sqlite" or "postgresql"
    QString Database;
    QString Nome;
    QString Descrizione;
    QDateTime Data;
    qint64 Dimensione = 0; // of the content after the header
};

// Reads the header; with VerificaContenuto also checks the content's size and digest. False with
// the reason in Errore for a file that is not a whole backup of ours.
bool LeggiInfoBackup(const QString& NomeFile, TInfoBackup& Info, QString& Errore, bool VerificaContenuto);

// The folder the backups are written into (ending in "/"). It is only named here: the backup makes
// it when missing and says why when it cannot.
QString GetDirectoryBackup();
// Removes what backups of this machine left in the folder when their process was stopped before
// the end: the engine's copy made beside a backup file, and the engine's files beside that copy. A
// backup does it in its own folder before it starts; the start-up in the backup folder.
void EliminaCopieBackupInterrotte(const QString& Cartella);
bool EsisteFileBackup(const QString& NomeFile);
// Removes the backups of ours with the extension "bak" in the folder that were taken before the
// date ("yyyy/mm/dd", optionally followed by a time); other files are never touched.
bool DeleteFileBackup(const QString& PathBackup, const QString& DataStart);
bool BackupDatabase(const QString& NomeDatabase, const QString& BackupFile, const QString& Nome,
                    const QString& Descrizione, bool Verifica);
// Once done the restore is said: Eseguito's lines, by default that it was done from that backup.
bool RestoreDatabase(const QString& NomeDatabase, const QString& BackupFile, const QStringList& Eseguito = {});
