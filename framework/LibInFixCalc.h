#pragma once

#include <QString>

// Evaluator of arithmetic expressions in infix notation: numbers with a decimal point and an
// optional exponent, + - * /, parentheses and the functions ABS, ARCTAN, COS, EXP, LN, PI, SIN, SQR
// and SQRT. Results are kept within 10^±37; an operation that would leave that range is an error,
// one that would come closer to 0 gives 0.
//
// PosizioneErrore is 0 when the whole text was a valid expression, otherwise the 1-based position
// at which the scan stopped (never wrapped, so a long text still reports its error). Valore is the
// result, or after an error the value reached so far.
void ValutaEspressione(const QString& Testo, double& Valore, int& PosizioneErrore);

// The error text of the last evaluation ("Error:  division by zero attempted."), empty when it
// succeeded.
QString TestoErroreEspressione();
