#pragma once

// The element writers of quadri RH, RL, RM, RC and RS: RH's two row sections packed into their
// lines (four and two a module), the totals of RL, RM and RC over all their rows, and in each RS
// module the names of the registry's cards and the municipalities the row names. Every table is
// read by the return's own key.

#include "telematic/ScrittoriElementi.h"

#include <QList>

// RH1-RH4: the rows of RH's first table, by element, four a module.
void ScriviSezioneRH1(TCreaTelematico& w);
void ScriviRigoRH1(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
// RH5-RH6: the rows of RH's second table, two a module; row column 14 is written twice, as
// column 000 and as 14A.
void ScriviSezioneRH5(TCreaTelematico& w);
void ScriviRigoRH5(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);

// RL3, RL18-RL20; RM22; RC9: sums over all the section's rows, in module 1.
void ScriviTotaliRL(TCreaTelematico& w);
void ScriviTotaliRM(TCreaTelematico& w);
void ScriviTotaleRC(TCreaTelematico& w);

// RS21, RS22 (registry names) and RS41, RS42 (municipality, province, CAP), RS row n in module n.
// A tax code the registry does not hold writes nothing and is reported.
void ScriviQuadroRS(TCreaTelematico& w);

// Puts the writers into their steps of the supply.
void RegistraScrittoriRHRS();

// The columns these writers read by name, and those they read by number, by table.
QList<TColonneLette> ColonneLetteRHRS();
QList<TPosizioniLette> PosizioniLetteRHRS();
