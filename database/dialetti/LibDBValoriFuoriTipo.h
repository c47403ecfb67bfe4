#pragma once

// Values a column keeps although they are not of its kind. One engine keeps in a column whatever
// it is given (a text in a numeric column, more digits than the column's): such a value is
// converted or refused when the program reads the row and writes it again, so a copy made by the
// engine alone must find them first. The other engine refuses them when they are written, and
// its columns need no such check.

#include "database/tabelle/LibDBTipiCampo.h"

#include <QString>
#include <QStringList>

// Conditions, in the engine's SQL, that hold for a value (Valore: a column or an expression) that
// is not a number of the numeric column type Tipo, or has more digits than it; none where the
// engine's columns hold only their own kind.
QStringList CondizioniNumeroFuoriTipo(const QString& Valore, TTipoCampo Tipo);

// The condition that holds for a value that is neither an integer nor null; empty where the
// engine's integer columns hold only integers.
QString CondizioneNonIntero(const QString& Valore);
