#pragma once

// A supply file and its register rows, both or neither, and one sendable copy of it, even when the
// program is killed half way.
//
// The file takes its name only once the register holds its rows: a file that can be sent is
// always one the register knows. Before the rows are written a note is left in the telematic
// folder naming the file and the process; it goes once the file has its name. A run killed
// between the two leaves the note, and the next start settles what it finds: rows without their
// file are removed, a file with its rows is kept, and the user is told which. The move of a
// checked file into the folder of checked files is noted alike: a run killed once the checked
// copy has its name and before the original went leaves two sendable copies, and the next start
// removes the original.

#include "framework/LibFileIntero.h"

#include <QString>
#include <QStringList>
#include <functional>

// Where a test stops a registering process: called with the step reached ("annotata",
// "registrata", "nominata"; for a move "spostamento annotato", "copia controllata", "spostata").
inline std::function<void(const char* Passo)> PassoFornituraRegistrata;

// Registers the supply NomeFinale holding the returns Chiavi, then gives the complete supply
// Completo that name as Modo allows. False, with neither the file nor its rows, after saying why.
bool RegistraENomina(const QString& Completo, const QString& NomeFinale, TFileIntero::TNome Modo,
                     const QStringList& Chiavi);

// Moves the registered supply File to the checked copy Controllato, which Copia makes whole (its
// cause when it could not), recording the row as checked when Verificato, under a note that lets
// the next start finish a move the program did not. The cause when the move was not done: the
// original then stays (beside its copy only when it could not be removed, which the note settles).
QString SpostaFornituraControllata(const QString& File, const QString& Controllato, bool Verificato,
                                   const std::function<QString()>& Copia);

// At start: the notes of this machine's runs that ended before their file took its name or was
// moved, settled and said in one message. A note of a run still going, or of another machine's, is left.
void SistemaFornitureInterrotte();
