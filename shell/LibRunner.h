#pragma once

// The start-up runner: owns the life of the process. The product hands its event hook to
// StartApplication, which runs InitApplication (checks, configuration, server connection,
// database, system tables, definitions), RunApplication (product set-up, main window, message
// loop) and DoneApplication (product shutdown events and release of everything). A downloaded
// installer queued in PrgConf.LastCommandBeforeExit is left for the user to run.

#include "framework/LibGlobals.h"

#include <QStringList>
#include <functional>
#include <optional>

// What the runner takes from the process, replaceable so that its steps can run in a test: the
// arguments (without the program's own name), the executable's path and the message loop.
struct TOpzioniRunner {
    std::optional<QStringList> Argomenti;
    QString Eseguibile;
    std::function<void()> CicloMessaggi;
};
TOpzioniRunner& OpzioniRunner();
// The loop of the real program (unless replaced): until the main window is closed.
void CicloMessaggiPredefinito();

// True when the program started and ran to its end; false when a step of the start stopped it
// (the process then ends with a failure status).
bool StartApplication(const THandleEventCallBack& HandleEvent);
bool InitApplication();
// Qt's own texts (file and folder choosers, the context menus of text boxes, standard buttons) in
// Italian, from Debian's Qt translations; once per process.
void TraduciResourceString();
bool RunApplication();
bool DoneApplication();

// The steps that can be seen from outside the runner.

// The command-line switches into PrgConf (SelDich.EditTextValue and CommandLine).
void LeggiLineaComando(const QStringList& Argomenti);
// True when the arguments ask for batch mode ("/EXPODV=" followed by true, any case).
bool IsModalitaBatch(const QStringList& Argomenti);
// Reads the configuration file beside the program (PrgConf.NomeFileEsterni), when it exists.
void CaricaConfigurazione();
// The file names and flags derived from the folders.
void ImpostaNomiFileConfigurazione();
// The system information of AppInfo and the built-in root folders.
void InitInfoSistema();
// With no server in the settings: the embedded database folder of this installation.
void CercaServerSQL();
bool CheckConnessioneAlServer();

// True when another copy of this program runs for the same user: it was asked to come forward.
// Otherwise this copy starts listening for later ones.
bool ApplicazioneGiaAttiva();
// Stops listening (at shutdown).
void FineIstanzaUnica();
// The name under which the running copy listens: the executable, the user and the data root.
QString NomeIstanzaUnica();
