#pragma once

// What the messages of the program's closing have told, so that a later step of the same closing
// that meets the same refusal adds no message of its own.

#include <QString>

// A cause of refused writes in the user's words (MotivoRifiuto: "il disco è pieno") that a message of
// the program's closing has told.
void AnnotaCausaDettaInChiusura(const QString& Causa);
bool CausaDettaInChiusura(const QString& Causa);
