#pragma once

// Rounding and display of amounts in euro, shared by the masks, the computations, the sections and
// the prints.

#include <QString>

// Rounds an amount to cents (Modo 1, and any mode but 0) or to whole euro (Modo 0). The value's
// decimal text with 15 significant digits decides, never its binary form: the third decimal of
// that text (later decimals dropped) rounds the cents up from 5, and whole euro are rounded from
// the cents so reached (50 and above round up). Halves go away from zero. The result is the double
// nearest the decimal result; NaN and infinities come back unchanged.
double RoundAmount(unsigned char Modo, double Valore);

// Completes the decimal part of an amount text to two digits: "12" gives "12,00", "12,5" gives
// "12,50"; a text with no digit or with two or more after the comma is returned as it is.
QString FormattaDueDecimali(const QString& Testo);
