#pragma once

// The version and workstation services that read the shared database: this program's version
// against the version table shared by all the suite's applications, another application's
// installed version, the ISA activity codes and the workstation table.

#include "framework/LibGlobals.h"

#include <QStringList>
#include <functional>

// The start-up version check: records this build on first start or when it is newer; refuses
// (after explaining and offering the update check) when an application of a newer build has
// already been installed on the database. False stops the start.
bool VerificaVersioneApplicazione();
// Called by the version check when this program is older than the one installed: the program
// update check with its window. Set by the update unit; nothing happens while it is empty.
extern std::function<void()> ControlloAggiornamentiProgramma;

// The build recorded for the application of that row number (four zero words when unknown).
void GetVersioneApplicazione(int IdApplicazione, TBuildWord& Versione);
// Whether any of the activity codes is in the ISA table (false for no codes, without a query).
bool EsisteCodiceISA(const QStringList& Codici);
// Rebuilds the temporary lookup table of the central registry ("#" + registry table + "_" +
// database, lower case: key1, part_iva, cogn_rag_s, nome of every row) and keeps its name in
// PrgConf.LookupAU.NomeTabella (empty when it could not be built).
void AggiornaTabellaLookupAnagraficaUnica();
// Called after the rebuild so the main window reloads its lookups; set by the main window.
extern std::function<void()> RicaricaLookupMainForm;

// Kept for the start-up step: the workstation table is not written.
bool AggiornaInfoPC();
