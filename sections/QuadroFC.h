#pragma once

// Section FC: the income of controlled foreign companies attributed to the taxpayer. The company's
// result is adjusted (lines FC20 and FC31 with coded reasons), the losses are set against it, the
// income is split among up to ten participants by their shares, and a tax block works out the
// credit for the foreign tax. The arithmetic is kept apart from the mask so that every case can be
// shown without a window.

#include <QString>

#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>

struct TDescrittoreQuadro;

inline constexpr int IdResFC = 83;

namespace CampoFC {
// The 27 code/amount pairs of a line: code 144 + 2 k, amount 145 + 2 k (FC20); 212 + 2 k,
// 213 + 2 k (FC31).
inline constexpr int PrimoCodiceFC20 = 144;
inline constexpr int PrimoCodiceFC31 = 212;
inline constexpr int CoppieRigo = 27;
// The ten participants: code 349 + 4 k, share, part of 274, part of 276.
inline constexpr int PrimoPartecipante = 349;
inline constexpr int Partecipanti = 10;
inline constexpr int AltroCodiceFiscale = 404;
} // namespace CampoFC

// The codes the FC20 and FC31 code fields offer.
std::span<const int> CodiciFC20();
std::span<const int> CodiciFC31();

// The section's amounts by IdMask in a plain array: the fields below 500 in their own place, those
// of the tax block (3900 to 3999) after them. Another IdMask throws std::out_of_range.
struct TValoriFC {
    std::array<double, 600> Campo{};

    static std::size_t Posto(int IdMask) {
        if (IdMask >= 0 && IdMask < 500)
            return std::size_t(IdMask);
        if (IdMask >= 3900 && IdMask < 4000)
            return std::size_t(IdMask - 3400);
        throw std::out_of_range("campo di FC senza posto");
    }
    double& operator[](int IdMask) { return Campo[Posto(IdMask)]; }
    double operator[](int IdMask) const { return Campo[Posto(IdMask)]; }
};

// The calcolo, in its order. Inputs that are not finite count as 0; a share counts within 0 and
// 100. The fields it does not compute are returned as given.
TValoriFC CalcolaFC(const TValoriFC& Valori);

// A half-filled pair of FC20 or FC31: its line and whether its code is the part missing.
struct TCoppiaIncompletaFC {
    int Rigo;
    bool SenzaCodice;
};
// The save's warnings for the half-filled pairs, one for each, shown one after the other.
QStringList AvvisiCoppieFC(std::span<const TCoppiaIncompletaFC> Coppie);

const TDescrittoreQuadro& QuadroFC();
// Opens the section (dispatcher number 112).
bool ApriQuadroFC();
