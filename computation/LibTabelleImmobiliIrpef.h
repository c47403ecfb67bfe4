#pragma once

// The working copies of the current return's property rows that the IRPEF computation, the
// property lists and the prints read: the rows subject to IRPEF (or, for the business variant,
// the buildings of business income), each main row followed by its continuation rows, key2
// renumbered 1..n in that order and the stored element number kept in key2orig.

#include <QString>

// The kinds of working table.
enum TTipoTabellaImmobili : int {
    ttiTerreni = 0,          // land, rows subject to IRPEF
    ttiFabbricati = 1,       // buildings, rows subject to IRPEF
    ttiFabbricatiSocieta = 2 // buildings of business income
};

// Builds the local temporary table NomeTabella ("#" and a name) of kind Tipo (any value but 0
// is buildings) for the current return, replacing one of that name. False, after a report under
// "Generazione " and the kind's label, when it could not be built; no table is left then.
bool GeneraTabellaImmobiliIrpef(int Tipo, const QString& NomeTabella);
// The same from Sorgente, the property table of that kind when the caller has already looked it
// up in the property archive's index (a look-up reads the index and the definition again); empty:
// looked up here.
bool GeneraTabellaImmobiliIrpefDa(int Tipo, const QString& NomeTabella, const QString& Sorgente);
