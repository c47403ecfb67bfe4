#pragma once

// The program folders below the installation folder, computed once into PrgConf.Dirs and
// PrgConf.OldDirs, created at start-up, and the user's choice of the documents and telematic
// folders; the version number written into an executable file.

#include <QString>

// Fills the folder fields of PrgConf from the root folders, the model code, the title and the user.
void ImpostaCartelleProgramma();
// Creates the missing program folders and renews the temporary folder (a folder of this user only,
// mode 0700, never reached through a link); raises on failure (ECausaNota, naming the folder, when
// a program folder cannot be made or written).
void CreaCartelleProgramma();

// The root of the program's data (PrgConf.AppInfo's root folders), and a short mark of it that
// tells apart copies of the program working on different data.
QString GetCartellaDati();
QString ImprontaCartellaDati();

// Makes the folder, with its parents, when it is missing; raises, naming the folder by its use
// ("di backup") and path and giving the system's reason, when it cannot be made.
void AssicuraCartella(const QString& Uso, const QString& Cartella);

// The temporary folder, made when it went missing since the start; raises, naming the folder and
// the system's reason, when it cannot be made. Every file the program puts there asks for it.
QString CartellaTemp();

QString GetPathTelematiciPredefinito();
QString GetPathDocumentiPredefinito();
void ImpostaPathTelematiciPredefinito();
void ImpostaPathDocumentiPredefinito();
// The user's choice (may be empty: the defaults). A folder that cannot be created restores the
// defaults and says why.
void ImpostaPathTelematici(const QString& Cartella);
void ImpostaPathDocumenti(const QString& Cartella);

// The file's version as "major.minor.release.build"; empty when the file is missing or carries no
// version. Executables carry it as the marker below followed by the four numbers.
QString GetInfoBuild(const QString& NomeFile);
inline constexpr char MarcatoreVersioneFile[] = "ZOV-VERSIONE-FILE:";

// Embeds the version into the executable that expands it at namespace scope, e.g.
// ZOV_VERSIONE_FILE("25.1.0.0").
#define ZOV_VERSIONE_FILE(Versione)                                                                          \
    extern "C" __attribute__((used)) const char ZovVersioneFile[] = "ZOV-VERSIONE-FILE:" Versione
