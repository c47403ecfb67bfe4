#pragma once

#include "database/sessione/LibDBValori.h"

#include <QString>

// At every start each table of the model is made to exist with the structure its definition
// describes: missing tables are created, differing ones rebuilt keeping their rows.

// The trace table ("Log trace"), handled before every other one.
constexpr int ID_RES_LOG_TRACE = 495;

bool CreaTabella(const QString& NomeTabella, TListaCampiDef& ListaCampi);
bool CreaTabellaDaIdRes(int IdRes, const QString& PathAlternativa, const QString& NomeAlternativo,
                        bool GeneraMessaggio, bool GeneraIndice);
bool CreaTabellaDiPartenza(int IdRes, bool Messaggi, const TProgressCallBack& CallBack, int Totale);
bool CreaTabelleDiPartenza(bool Messaggi, const TProgressCallBack& CallBack);
bool CreaTabelleSpeciali();
void ProgressRistrutturazione(const QString& Testo, int Posizione, int Totale);
