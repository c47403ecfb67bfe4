#pragma once

// The tab "Installazione" of the porting window without its widgets: the folder the installation
// product lives in, shared by every workstation, and its server file Quib-Std/ServerConfig.ini,
// which points the installation at this program's database server.
//
// On this platform there are no drive letters to map and no setup to download and start: the user
// picks a folder the workstations already share, and the steps that only exist on the original
// platform (drive mapping, the linked-connections policy, the registry editor, the download and
// start of the setup) say "non disponibile".

#include "imports/LibTrascoDati.h"

#include <QString>

// The shared installation file: <configuration folder>/InfoSetupDV.txt.
QString FileInfoSetupDV();

// "Utilizza unità già presente" ticked: the user picks the folder; it becomes the installation
// folder and the shared "DriveUnivoco" (a cancelled choice leaves none). Cleared: none.
void CheckBoxUnitaGiaEsistentePropertiesChange(TTrascoDati& Dati, bool Spuntata);
// "Reset unità": no installation folder, here and in the shared file.
void ButtonResetUnitaClick(TTrascoDati& Dati);
// "File InfoSetupDV": opens the shared file.
void OpenFileInfoSetupDVClick();
// "Mappa unità", "Fix mappatura dischi", "Regedit": not available on this platform.
void ButtonMappaUnitaClick();
void ButtonFixMappaturaDischiClick();
void ButtonRegEditClick();

// "Avvia": refused without a folder or while an operation runs; otherwise runs InstallazioneDV.
void ButtonInstallazioneClick(TTrascoDati& Dati);
// Writes the server file once per folder (an existing one is left untouched), then says that the
// download and installation are not available here. False when the server file could not be
// written, and always after that message: the installation itself did not run.
bool InstallazioneDV(const QString& Drive);
