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
// Whether the working table of kind Tipo would hold a row for the current return, asked of the
// property table itself: a row goes there only for a main row selected, with its own continuations.
// False, after a report under "Ricerca " and the kind's label, when the rows could not be read.
bool HaImmobiliIrpef(int Tipo);

// Rebuilds "#FabbricatiIrpef" for the current return and writes back into its building rows where
// each rented building stands in the printed model: nordine/nmodello (row within the page, page
// number) when the row has a contract reference (dataregist, codcontratto or contr30), and the
// same pair nordine_cin/nmodello_cin when it has an identification code; empty otherwise. Every
// working row takes a place in the count, RighePerModello rows a page. One transaction; false
// after a reported failure.
bool ScrivoRiferimentoAffitto(int RighePerModello);

// When the property procedure left its change mark for the return CodiceFiscale (the return key):
// the buildings mask of the current return is recomputed, and the mark deleted only after that
// succeeded. True when there was nothing to do or the recomputation succeeded.
bool RicalcolaSeImmobiliVariati(const QString& CodiceFiscale);

// The property tables are the program's own, made from the shipped definitions: there is no
// separate procedure whose version could be too old.
bool VerificaVersioneGestioneImmobili();
