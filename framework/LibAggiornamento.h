#pragma once

// The program's update, below the database: the update host of the installation, the comparison of
// version numbers, the update file (ini text, section "Globale") and the download of the offered
// installer without a window.
//
// An installer (or a package of definition tables) is kept only when its SHA-256 is the one the
// update file publishes under "SHA256"; the program never starts it: it stays in the updates
// folder and the user is told where it is.

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>

// The update host of this installation ("host[:port]", or an address with its scheme), from the
// setting ZOV_HOST_AGGIORNAMENTI; empty when not set: then no update address exists and the
// program contacts nothing.
QString HostAggiornamenti();
// The path on the update host; empty without a host.
QString IndirizzoAggiornamenti(const QString& Percorso);
// The path on the server of the program's update file (its scheme, host and port); empty when
// updates are off or no update file is named.
QString IndirizzoSuServerAggiornamenti(const QString& Percorso);

// -1, 0 or 1 as version A is lower than, equal to or higher than version B. Each has four parts
// split at "." (the fourth takes any rest, missing parts are empty), compared in order as numbers;
// a part that is not a number counts as 0.
int ConfrontaVersioni(const QString& A, const QString& B);
// The address of the update file's "Url1": "http://" in front unless it already names the http
// or https scheme (in any case).
QString UrlAggiornamento(const QString& Url);

// Keys of section "Globale" of the update file and of the tables list.
inline constexpr const char* ChiaveVersione = "Versione";
inline constexpr const char* ChiaveMessaggio = "Messaggio";
inline constexpr const char* ChiaveFileName = "FileName";
inline constexpr const char* ChiaveUrl1 = "Url1";
inline constexpr const char* ChiaveSHA256 = "SHA256";
inline constexpr const char* ChiaveFileNameCheckVersion = "FileNameCheckVersion";
QString LeggiAggiornamento(const TIniFile& Ini, const char* Chiave);

// Caption of every message of the program update.
inline constexpr const char* CaptionAggiornamento = "Aggiornamento programma";
// The extra line of the file-in-use question: the updates folder is shared by the workstations.
inline constexpr const char* RigaAltraPostazione =
    "Possibile causa: una'altra postazione sta effettuando il download.";
// The lines that say where the downloaded installer is (the program does not start it).
QStringList RigheProgrammaInstallazione(const QString& NomeFile);
// The update file names a file that may be stored in the updates folder and publishes its
// SHA-256; otherwise says why nothing can be downloaded and answers false.
bool AggiornamentoVerificabile(const TIniFile& Ini);
// The downloaded file is the published one; otherwise deletes it, says so and answers false.
bool VerificaFileScaricato(const QString& NomeFile, const QString& SHA256);

// Downloads the installer the update file offers into the updates folder, with the progress in the
// splash window (in the progress window when there is no splash), and queues it in
// PrgConf.LastCommandBeforeExit. For the start-up, before the main window exists.
void ScaricaAggiornamentoSenzaForm(const TIniFile& Ini);
// Its progress callback: the bytes received so far into the footer; never asks to stop.
int ProgressoDownload(const QString& NomeFile, qint64 Ricevuti, qint64 Totale);
