#pragma once

// Section RT: capital gains and losses of a financial nature and their substitute taxes. The
// computation and the checks of a save are plain arithmetic on the mask's values, kept apart from
// the mask so that every case can be shown without a window.

#include <QStringList>

#include <array>

struct TDescrittoreQuadro;

inline constexpr int IdResRT = 73;

// The values of the mask by IdMask (inputs and results alike, 0 to 239), and the markers 106 and
// 117 (true when filled).
struct TValoriRT {
    std::array<double, 240> Campo{};
    bool Marcatore106 = false;
    bool Marcatore117 = false;

    double& operator[](int IdMask) { return Campo.at(static_cast<std::size_t>(IdMask)); }
    double operator[](int IdMask) const { return Campo.at(static_cast<std::size_t>(IdMask)); }
};

// The result fields of the computation, in the order it sets them.
const QList<int>& CampiRisultatoRT();

// The line results, the 2,000 euro threshold and the derived fields, unrounded, each step reading
// the results before it. Inputs that are not finite numbers count as 0, so every result is finite;
// fields other than the results are returned as given.
TValoriRT CalcolaQuadroRT(const TValoriRT& Valori);

// The lines whose column 1 exceeds column 2 (RT4, RT14, RT44), compared in cents as stored, one
// message each in this order; empty when the section may be saved.
QStringList ControlliRT(const TValoriRT& Valori);

// The section's mask under the model codes "ZOV", "ENC" and "USP" (dispatcher number 128); another
// model code opens nothing.
const TDescrittoreQuadro& QuadroRT();
bool ApriQuadroRT();
