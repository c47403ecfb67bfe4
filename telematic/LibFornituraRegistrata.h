#pragma once

// A supply file and its register rows, both or neither, even when the program is killed half way.
//
// The file takes its name only once the register holds its rows: a file that can be sent is
// always one the register knows. Before the rows are written a note is left in the telematic
// folder naming the file and the process; it goes once the file has its name. A run killed
// between the two leaves the note, and the next start settles what it finds: rows without their
// file are removed, a file with its rows is kept, and the user is told which.

#include "framework/LibFileIntero.h"

#include <QString>
#include <QStringList>
#include <functional>

// Where a test stops a registering process: called with the step reached ("annotata",
// "registrata", "nominata").
inline std::function<void(const char* Passo)> PassoFornituraRegistrata;

// Registers the supply NomeFinale holding the returns Chiavi, then gives the complete supply
// Completo that name as Modo allows. False, with neither the file nor its rows, after saying why.
bool RegistraENomina(const QString& Completo, const QString& NomeFinale, TFileIntero::TNome Modo,
                     const QStringList& Chiavi);

// At start: the notes of this machine's runs that ended before their file took its name,
// settled and said in one message. A note of a run still going, or of another machine's, is left.
void SistemaFornitureInterrotte();
