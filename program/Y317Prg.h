#pragma once

// The return program module: the product that runs on the application framework. The program's
// entry hands its event hook to the framework runner, and every product-specific step of
// start-up, of the main window's life and of shutdown reaches the module as a product event.

#include "framework/LibGlobals.h"

#include <QString>

// The previous year's definition index; empty until the identity event sets it.
extern QString NomeFileResAnnoPrecedente;

// The property archive's definition index and its two tables (land and buildings).
inline constexpr const char* NomeFileResImmobili = "ICI-2025.INF";
inline constexpr int IdResTerreni = 50;
inline constexpr int IdResFabbricati = 51;

// Hands OnProgramEvent to the runner; start-up, the message loop and shutdown run inside. False
// when the start stopped.
bool Start();
// What the lower layers call of the masks and the registry (their windows and openers), installed
// by Start before the runner.
void InstallaServiziProdotto();
qint32 OnProgramEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);

// The product's ribbon: its "Home" tab and the common menus, in the order the common menu expects.
void CreaMenuProgramma();

// Creates the property archive's land and building tables from its definition index when they
// are missing (the separate property procedure that made them on the original platform does not
// exist here). False when the index is not stored or a table cannot be made.
bool InstallaTabelleImmobili();
