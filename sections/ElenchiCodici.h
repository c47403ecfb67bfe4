#pragma once

// The coded pick lists of the sections' fields: constant tables of code and description, put into
// a field of the current mask when it is entered.

#include <span>

struct TCodiceElenco {
    const char* Codice; // UTF-8
    const char* Descrizione;
};

// Empties the field's list and adds the pairs in order.
void CaricaElencoCodici(int IdMask, std::span<const TCodiceElenco> Elenco);
