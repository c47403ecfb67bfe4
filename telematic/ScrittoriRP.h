#pragma once

// The element writers of quadro RP: what its field map cannot give. Column 2 of lines 8-13 by
// expense code, the totals over all RP rows, RN's values for RP15 and RP39, the rows of sections
// III and IV packed into their lines, and those sections' totals and percentages. Every section
// reads the return's rows by its own key.

#include "telematic/ScrittoriElementi.h"

#include <QList>

// RP8-RP13 column 2 of each RP row's module, RP32 column 4, RP80 columns 6 and 6A.
void ScriviSpeseRP(TCreaTelematico& w);
void ScriviAltreSpeseRP(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
// RP15 columns 2-8 and RP39 column 1 from the RN row.
void ScriviTotaliRPDaRN(TCreaTelematico& w);

// Section III: RP41-RP47, RP51-RP52, RP53, RP56, RP57, RP58, RP59 by rows; RP48, RP49, RP60.
void ScriviSezioneIIIRP(TCreaTelematico& w);
void ScriviRigoRP41(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
void ScriviRigoRP51(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
void ScriviRigoRP53(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
void ScriviRigoRP56(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
void ScriviRigoRP57(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
void ScriviRigoRP58(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);
void ScriviRigoRP59(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);

// Section IV: RP61-RP64 by rows; RP65, RP66.
void ScriviSezioneIVRP(TCreaTelematico& w);
// Column 010 is the first instalment above 0; a row with more than one is named in the run's
// warnings (the supply has one place for it).
void ScriviRigoRP61(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord);

// Puts the writers into their steps of the supply.
void RegistraScrittoriRP();

// The columns these writers read by name, by table.
QList<TColonneLette> ColonneLetteRP();
// The columns of section III's table that RP51-RP53 read by number: (number, name).
QList<std::pair<int, QString>> ColonneRP51RP53();
