#pragma once

// What the calcolo's units of quadro RN share: the fields of the current mask read and written
// as amounts, the two roundings they use, and the small-income limit.

#include "framework/LibImporti.h"
#include "masks/LibMaskFormCampi.h"

#include <cmath>

namespace CampiRN {

// The exemption limit of small incomes (art. 13 TUIR), with its cents.
inline constexpr double LimiteRedditoEsente = 9296.22;

inline double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

// A value that is not a number is written as 0.
inline void Scrivi(int IdMask, double Valore) {
    SetMaskFloat(IdMask, std::isfinite(Valore) ? Valore : 0);
}

// A negative value becomes 0.
inline double Pavimento(double Valore) {
    return Valore > 0 ? Valore : 0;
}

// To whole euro, 50 cents up.
inline double Arrotonda(double Valore) {
    return RoundAmount(0, Valore);
}

} // namespace CampiRN
