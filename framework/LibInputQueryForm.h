#pragma once

#include <QString>

// A one-line input box built at run time: caption Titolo, prompt Richiesta, an edit holding Valore
// (at most 255 characters), "OK" and "Annulla". True with the typed text in Valore when the user
// confirms with "OK"; false with Valore unchanged otherwise.
bool InputQueryForm(const QString& Titolo, const QString& Richiesta, QString& Valore);
