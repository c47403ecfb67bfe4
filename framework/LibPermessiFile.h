#pragma once

// The files the program makes in the data folder, which the users of an office share: each is
// made as the system makes a new file there (0666 less what the user's umask takes, or what the
// folder's default ACL grants, in the folder's group where the folder passes its group on), never
// narrowed afterwards; and a file or a folder this user cannot write is told with whose it is and
// what to do.

#include <QString>
#include <QStringList>

// Makes the file, empty, where it is missing, as above; a file already there is left as it is.
// False, with errno set, when it cannot be made.
bool CreaFileVuoto(const QString& NomeFile);

// "dell'utente <name>", or "di un utente sconosciuto al sistema (<id>)".
QString DescrizioneProprietario(uint IdUtente);

// The system's reason this user may not write the file, or into the folder (which must let the user
// in as well), as an error number; 0 when the user may.
int ErroreScrittura(const QString& Percorso);

// Whether the disk of the folder (or of the nearest folder of its path that exists) cannot take
// Necessari bytes more; with Necessari 0, whether it has no room left at all. False where the
// system does not say.
bool DiscoPieno(const QString& Cartella, qint64 Necessari = 0);
// A write refused for lack of room, in the user's words, as every such refusal is told: "il disco
// è pieno", the folder written into, and, where the room the write needed is known (Necessari >
// 0), that room and what is left there.
QString DescrizioneDiscoPieno(const QString& Cartella, qint64 Necessari = 0);

// Why this user may not write the file, or into the folder, in the user's words: the path and the
// system's reason (Errore, or what the system answers now when 0), and where the reason is a right,
// its owner, group and permissions and what to do. Empty when the user may write it.
QStringList CausaNonScrivibile(const QString& Percorso, int Errore = 0);
