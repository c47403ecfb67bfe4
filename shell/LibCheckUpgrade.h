#pragma once

// The program update check: reads the update file and the tables list from the update server,
// tells whether something newer is offered, asks, and downloads the offered installer (or package
// of definition tables) in the download window, or without a window while the main window does
// not exist yet. Nothing happens while updates are off or no update file is named.

#include "platform/IniFile.h"

#include <QString>

void CheckUpgrade();
// Whether the tables list offers a newer package than the definition file it names; Ini is
// reloaded with the tables list. Versions compare by their numbers.
bool EsisteAggiornamentoTabelle(TIniFile& Ini, const QString& Lista);
// The "Versione" of section "Globale" of a definition file kept in the file tables; empty when
// that file is not stored.
QString LeggiVersioneFileTabella(const QString& NomeFile);
