#pragma once

// The element writers of land (RA), buildings (RB, with the rental contracts and the CIN codes)
// and the flat tax on rents (LC). Land and buildings are read from the working tables of the
// return's rows subject to IRPEF, built at the writer's start and dropped at its end however it
// ends; everything is selected by the return's own key, so a further return "…_2" of the same
// person writes its own parcels and buildings only.

#include "telematic/ScrittoriElementi.h"

#include <QList>

// RA lines 1-22 per module, one land row each, and the totals RA23 in module 1.
void ScriviQuadroRA(TCreaTelematico& w);
void ScriviRigoRA(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);

// RB10's totals (RN's flat-tax columns when the return has an RN row), RB lines 1-9 per module,
// RB11, a module per rental contract (RB21) and two CIN codes per module (RB24, RB25).
void ScriviQuadroRB(TCreaTelematico& w);
void ScriviRigoRB(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
void ScriviRigoRB11(TCreaTelematico& w, const TRigaElemento& Riga);
void ScriviRigoRB21(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
void ScriviRigoRB24(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);

// LC1 and LC2 from the first row of the debts' table; nothing without a row.
void ScriviQuadroLC(TCreaTelematico& w);

// Puts the writers into their steps of the supply.
void RegistraScrittoriImmobili();

// The columns these writers read, by table.
QList<TColonneLette> ColonneLetteImmobili();
