#pragma once

// The framework's own commands (settings, updates, documents, skins, the applications and video
// menus), served for the menu event before it reaches the product, and the steps of the runner
// around the main window: caption and environment, the "Strumenti" tab, the video menu, the
// applications-menu file, the built-in contact data and the backup-folder suggestion.

#include <QString>

// Framework command numbers.
inline constexpr qint32 CMD_IMPOSTAZIONI = 50004;
inline constexpr qint32 CMD_RICERCA_AGGIORNAMENTI = 50007;
inline constexpr qint32 CMD_CARTELLA_AGGIORNAMENTI = 50009;
inline constexpr qint32 CMD_RESPONSABILITA = 50012;
inline constexpr qint32 CMD_SUGGERIMENTI = 50015;
inline constexpr qint32 CMD_TEMA = 50300;
inline constexpr qint32 CMD_PRIMO_TEMA = 50301;
inline constexpr qint32 CMD_PRIMO_VIDEO = 50401;

// Says that a function of the program is not available in this build (its part is not there
// yet, or the platform has nothing that could stand in for it).
void FunzioneNonDisponibile(const QString& Nome);

// Serves one framework command of the menu event; other numbers do nothing. lParam is the
// event's own (the settings window receives it).
void EseguiComandoFramework(qint32 Comando, qint32 lParam);
// Makes AppHandleEvent serve the commands above.
void InstallaComandiFramework();

void ApriVoceMenuApps(qint32 Comando);
void ImpostaCaptionMainForm();
void CreaMenuStrumenti();
void AddMenuVideo();
void AggiornaFileMenuApp();
void ImpostaCopyright();
void SuggerimentoPercorsiBackup();

// The address of the training-video list (host of the update file, then the fixed path).
QString IndirizzoListaVideo();
