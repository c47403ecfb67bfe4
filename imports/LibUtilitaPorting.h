#pragma once

// The porting utility: an outside program, named in the machine's settings, that carries the
// porting files and the telematic files into the installation product. It tells the installation
// folder and runs three imports; each run writes an outcome file (and a log file) in the porting
// folder, which this program reads once the utility has ended.
//
// The utility is started from an argument vector, one switch an element, and waited for with the
// event loop running, so that "Interrompi" stays usable; "Interrompi" ends only the process this
// program started. Success needs both an outcome other than "0" and a normal exit.

#include "imports/LibTrascoDati.h"

#include <QString>

// Settings of the porting, in the machine's registry file.
inline constexpr const char* ChiaveRegistroPorting = "\\Software\\Quorvane\\Porting";
// The utility's path (value "Utilita"); empty when none is set.
QString UtilitaPorting();
// The telematic supplies to import, by index 0 to 4: their file in the porting folder and the type
// code passed to the utility (values "Telematico<i>" and "TipoTelematico<i>").
QString FileTelematicoPorting(int Indice);
QString TipoFileTelematicoPorting(int Indice);

// The installation's server file in a folder: <folder>/Quib-Std/ServerConfig.ini.
QString FileServerConfig(const QString& Drive);

// The utility is set and is an executable file; otherwise "Utilità di porting non disponibile".
bool VerificaFileTrasco();
// The installation folder as the utility tells it (line 2 of its answer), checked to exist; empty
// after the message naming the cause.
void GetDriveInstallazioneDaDLL(TTrascoDati& Dati, QString& Drive);
// The folder, with a trailing "/", when its server file exists; "Errore" when the folder is known
// but the file is missing; empty when the utility is missing or tells no folder.
void GetDriveInstallazioneVerificata(TTrascoDati& Dati, QString& Drive);

// The imports: true when the utility ended normally with a successful outcome (its log is then
// opened). The telematic import adds its row to the run list; a missing telematic file is noted
// there and gives true without starting anything.
bool ImportaAnagraficaDaDLL(TTrascoDati& Dati, const QString& Drive);
bool ImportaTelematicoDaDLL(TTrascoDati& Dati, const QString& Drive, int Indice, const QString& TipoFileTelematico);
bool ImportaImmobiliDaDLL(TTrascoDati& Dati, const QString& Drive);

// "Verifica prerequisiti": shows the verified installation folder.
void ButtonVerificaPrerequisitiClick(TTrascoDati& Dati);
// "File ServerConfig": opens the installation's server file.
void OpenFileServerConfigClick(TTrascoDati& Dati);

// The dots of the wait: one more each second, back to one after ten.
QString AvanzaPuntini(const QString& Puntini);
