#pragma once

// Section NR: the option of new residents. Line NR1 holds the taxpayer's position (principal or
// family member of a principal taxpayer), the first year of the option and the year the residence
// was acquired, both checked before the save; pairs of marks exclude each other; the family
// members are listed with their relationship.

#include <span>
#include <utility>

struct TDescrittoreQuadro;

inline constexpr int IdResNR = 39;

namespace CampoNR {
inline constexpr int Posizione = 103;
inline constexpr int PrimoAnno = 105;
inline constexpr int AnnoResidenza = 106;
inline constexpr int Parentela = 170;
inline constexpr int PrimoAnnoMinimo = 2018;
inline constexpr int AnnoResidenzaMinimo = 2015;
} // namespace CampoNR

// The pairs of marks of which only one may be set.
std::span<const std::pair<int, int>> CoppieEsclusiveNR();
// The other mark of the field's pair; 0 for a field outside the pairs.
int CompagnoNR(int IdMask);

const TDescrittoreQuadro& QuadroNR();
// Opens the section (dispatcher number 124).
bool ApriQuadroNR();
