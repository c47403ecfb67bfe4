#pragma once

// The element writers of quadri RU, RW, NR, DI and VO: one module per row of RU, RW and NR, in
// the rows' element order (RU's map run per row, and its description for the print only; RW's
// column 5 of each line used; NR28 from the registry's card), DI twenty rows a module from one
// read, VO through its map. Every table is read by the return's own key.

#include "telematic/ScrittoriElementi.h"

#include <QList>

// RU row n through the map "ZOV-2025-ru" in module n; in the print also RU001000.
void ScriviQuadroRU(TCreaTelematico& w);
// RW001005-RW005005 of each row used: "0" with "FZ" for an amount of 0, else the amount ("$").
void ScriviQuadroRW(TCreaTelematico& w);
// NR028002-NR028006 of each NR row from the card of its tax code; a code the registry does not
// hold writes nothing and is reported.
void ScriviRigoNR28(TCreaTelematico& w);
// DI: lines 001-020 of each module, row (b - 1) x 20 + j on line j of module b.
void ScriviQuadroDI(TCreaTelematico& w);
// One DI line: a row whose values cannot go into the supply is reported with its row and left out
// whole; the next goes on.
void ScriviRigoDI(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
// VO through the map "iva-2025-U-VO", module 1.
void ScriviQuadroVO(TCreaTelematico& w);

// Puts the writers into their steps of the supply.
void RegistraScrittoriRUDI();

// The columns these writers read by name, by table.
QList<TColonneLette> ColonneLetteRUDI();
