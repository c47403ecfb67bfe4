#pragma once

#include "platform/IniFile.h"

#include <QString>
#include <memory>
#include <optional>

// The files that carry the model (definition index, table definitions, mask layouts and the other
// model files) live in four file tables of the shared database, so that every workstation sees
// the same model. Newer copies arrive as loose files in the import folder and are stored at
// start-up. Each table has the columns key1 (lower-case file name), testofile (the whole file as
// single-byte text) and ultmod (last change, 14-digit compact date-time).

// A stored name may not be longer than key1.
constexpr int LUNGHEZZA_MAX_NOME_FILE = 50;

QString GetNomeTabellaFile(const QString& NomeFile);
bool IsFileTabella(const QString& NomeTabella);
bool CreaFileTabella(const QString& NomeTabella);
// The start-up step: the four tables, then the loose files of the import folder.
bool CreaTabelleDiSistema();

// Stores one file when UltimaModifica is newer than the stored copy (or there is none).
bool AggiornaFileTabella(const QString& NomeTabella, const QString& NomeFile, const QString& Testo,
                         const QString& UltimaModifica);
// Stores every newer file matching the mask ("folder/*.res") and deletes the loose files.
bool AggiornaFileTabella(const QString& NomeTabella, const QString& PathMaschera);
void EliminoFileNonDiSistema(const QString& PathMaschera);

bool EsisteFileTabella(const QString& NomeFile);
// The stored copy's last change; nothing when the file is not stored. Raises when the tables
// cannot be read: a failed read is not a missing file.
std::optional<QString> UltimaModificaFileTabella(const QString& NomeFile);
// The stored text of a file; nothing when it is not stored or could not be read (the read's
// failure is reported by the database layer).
std::optional<QString> TestoFileTabella(const QString& NomeFile);
// The stored text of a file, nothing when it is not stored, in one read. Raises when the tables
// cannot be read, as UltimaModificaFileTabella.
std::optional<QString> LeggiFileTabella(const QString& NomeFile);
QString FileTabellaToString(const QString& NomeFile);
// Empty (but present) when the file is not stored; null after a failure.
std::unique_ptr<TIniFile> FileTabellaToMemIni(const QString& NomeFile);
// Destination: empty = the temporary folder; ending in '/' = that folder; else the full path.
bool FileTabellaToFile(const QString& NomeFile, const QString& Destinazione);

// A file's bytes as the file tables hold them, and back: every byte value survives, also on an
// engine whose text columns refuse the NUL character.
QString TestoFileDaByte(const QByteArray& Dati);
QByteArray ByteDaTestoFile(const QString& Testo);

// The model's files shipped with the program: copied into the import folder when newer than the
// stored copy, so that the start-up step stores them. Empty folder name: the installed one.
QString CartellaModello();
// The lines of a message that says a model file is missing: its name and where it was looked for
// (the file tables, the import folder, the model folder of the installation).
QStringList RigheFileModelloMancante(const QString& NomeFile);
// False when a copy failed, or when the file tables could not be read (reported; nothing copied
// after that).
bool CopiaFileModello(const QString& CartellaOrigine, const QString& CartellaImporta);
