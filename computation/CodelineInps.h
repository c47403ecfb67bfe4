#pragma once

// The 17-character code line of an INPS contribution payment: the taxpayer's registration number,
// a two-digit year prefix, the contribution's codes, a two-digit check pair and a check digit,
// both worked over the amount, the year and the office as well.

#include <QString>

// Whether the registration number has 8 characters, the code 2 and the office 4: the only lengths
// a code line is made of.
bool VerificaParametriCodelineInps(const QString& Matricola, const QString& Codice, const QString& Sede);

// The code line in Risultato, or empty: for a negative or not numeric amount, wrong lengths, or a
// year that has no second prefix ("2023") when PrimoPrefisso is false. Kind "6" weighs the amount
// as 0. A registration number, code, kind, year or office that is not all ASCII digits where the
// check pair reads it as a number shows "Errore nel calcolo del controcodice inps".
void CalcolaCodelineInps(const QString& Matricola, const QString& Codice, const QString& Tipo, const QString& Anno,
                         const QString& Sede, bool PrimoPrefisso, double Importo, QString& Risultato);
