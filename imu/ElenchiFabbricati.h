#pragma once

// The fixed lists of the buildings mask: code and text as the return's instructions give them, and
// the return types that offer a code where not all of them do.

#include "sections/ElenchiCodici.h"

#include <QString>
#include <QStringList>
#include <span>

// A code of a list offered only to some return types (empty: to every type).
struct TCodiceTipi {
    TCodiceElenco Voce;
    QStringList Tipi;
};

// The uses for IRPEF (field 209): 1 to 17, each with the return types that offer it.
std::span<const TCodiceTipi> UtilizziFabbricato();
// The special cases of the rent (213), the rent codes (218), the flat-tax options (2115), the
// agreed rent in stricken municipalities (2136), the contract series (2221), the multiplier
// groups (500), the kinds of building for IMU (502), the payment plans (510), the reductions of
// the base (515).
std::span<const TCodiceElenco> CasiParticolariCanone();
std::span<const TCodiceElenco> CodiciCanone();
std::span<const TCodiceElenco> OpzioniCedolareSecca();
std::span<const TCodiceElenco> CanoniConcordatiCalamita();
std::span<const TCodiceElenco> SerieContratto();
std::span<const TCodiceElenco> GruppiMoltiplicatore();
std::span<const TCodiceElenco> TipiFabbricatoImu();
std::span<const TCodiceElenco> ModalitaVersamento();
std::span<const TCodiceElenco> RiduzioniImponibile();
// The IMU special cases (2116) of the return type: one for "USP"; for the others, "1" and "3"
// only for a building that is not the main home (use other than "1").
QList<TCodiceElenco> CasiParticolariImu(const QString& TipoDichiarazione, const QString& Utilizzo);

// The IMU multiplier of a group (160, 140, 80, 65, 55); 0 for an empty or unknown group.
double MoltiplicatoreGruppo(const QString& Gruppo);
