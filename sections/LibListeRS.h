#pragma once

// The pick lists of section RS: the codes of the ministerial model, each with its wording where it
// is known; the value a field stores is the code.

#include "sections/ElenchiCodici.h"

#include <span>

// The sections field 900 always offers (the registry's business section code is added to them).
extern const std::span<const TCodiceElenco> ListaQuadriRiferimentoRS;

// The list of a coded field of RS; empty for a field without one.
std::span<const TCodiceElenco> ElencoCampoRS(int IdMask);
