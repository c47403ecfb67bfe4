#pragma once

// Sections DI and VO, two small sections made of pick lists. DI: the credits of an amending return
// in the taxpayer's favour, a row per F24 tax code and year, whose tax codes depend on the model;
// its credit never exceeds a positive amount of the period. VO: the VAT options and revocations,
// each box taking "O" (option) and, where a revocation is possible, "R"; three boxes exclude each
// other.

#include "sections/ElenchiCodici.h"

#include <QString>
#include <QStringList>

#include <span>

struct TDescrittoreQuadro;

inline constexpr int IdResDI = 84;
inline constexpr int IdResVO = 79;

namespace CampoDI {
inline constexpr int CodiceTributo = 103;
inline constexpr int Anno = 104;
inline constexpr int Credito = 105;
inline constexpr int Importo = 106;
// A field the model "ZOV" does not ask for.
inline constexpr int NonRichiesto = 111;
} // namespace CampoDI

// The tax codes DI offers under the model code, in their order; none for a model without DI codes.
QStringList CodiciTributoDI(const QString& Sigla);
// The years DI offers.
QStringList AnniDI();
// The credit as the calcolo leaves it: never above a positive amount of the period. A value that
// is not finite counts as 0.
double CalcolaCreditoDI(double Credito, double Importo);

namespace CampoVO {
// The three boxes of which only one may be filled.
inline constexpr int Esclusivi[3] = {1428, 1429, 1430};
} // namespace CampoVO

// The items of the VO box's pick list; none for a field without one.
std::span<const TCodiceElenco> VociVO(int IdMask);

const TDescrittoreQuadro& QuadroDI();
const TDescrittoreQuadro& QuadroVO();
// Open the sections (dispatcher numbers 121 and 900, the latter behind the frontispiece's VO box).
bool ApriQuadroDI();
bool ApriQuadroVO();
