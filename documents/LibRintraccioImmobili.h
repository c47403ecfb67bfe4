#pragma once

// The property search from the user's request to the land and building rows of the return: a
// new search stored for the taxpayer, the cadastral rows matched against the return's rows, one
// row copied into the open mask, many rows written into the table at once.
//
// Keys: the search, its answer file and the stored list belong to the person (the real tax
// code, the part of the key before "_"); matching and writing touch only the rows of the return
// whose key is given.

#include "database/sessione/LibDB.h"

#include <QString>

bool AggiornaElencoImmobili(const QString& CodFisc);
// The list with `Elemento_corrispondente` filled: the element of the return with the same
// municipality, section, sheet, parcel and sub-unit (buildings) or land-register entry (lands),
// or "Nuovo". Null after a report; the caller closes the query.
TUniQuery* CreaElencoImmobiliConElementoCorrispondente(const QString& CodFisc, TDataSet* Elenco, int IdRes, int Tipo);
bool AggiornaTerrenoDaRintraccioImmobili(const QString& CodFisc, int Elemento, int IdRes);
bool AggiornaFabbricatoDaRintraccioImmobili(const QString& CodFisc, int Elemento, int IdRes);
bool AggiungiTerreniDaElencoImmobili(const QString& CodFisc, int Elemento, int IdRes, bool& ElementoAggiornato);
bool AggiungiFabbricatiDaElencoImmobili(const QString& CodFisc, int Elemento, int IdRes, bool& ElementoAggiornato);
// Sets the field of the open mask bound to the column, when there is one.
void ImpostaCampoMascheraDaNome(const QString& NomeCampo, const QString& Testo);
// The share of a title text ("Proprieta' per 1/2" -> "50"), 0 to 100 with the decimal comma;
// empty when the text holds no readable fraction.
QString QuotaDaTitolarita(const QString& Testo);

// Puts the search, the update of one element and the import of many into the services the mask
// window calls.
void RegistraServiziRintraccioImmobili();
