#pragma once

// Section AC: the condominium administrator's communication. One mask lists the condominiums he
// administers (tax code, name from the central registry, cadastral data), the other their
// suppliers, each row linked to its condominium by the condominium's tax code; a new row starts
// linked to the condominium of the return's last row, in element order.

#include <QString>

struct TDescrittoreQuadro;

inline constexpr int IdResAC = 95;
inline constexpr int IdResACDettaglio = 96;

namespace CampoAC {
inline constexpr int CodiceFiscale = 103;
inline constexpr int Denominazione = 104;
inline constexpr int Catasto = 106;
inline constexpr int Porzione = 107;
// The supplier rows: the condominium's tax code (column collegam) and the row's own.
inline constexpr int Condominio = 200;
inline constexpr int CodiceFiscaleRiga = 201;
} // namespace CampoAC

// The layout model "730" puts in place of the condominiums', when the database holds it.
inline const QString LayoutAC730 = QStringLiteral("730-2016-KD-anag.msk");

const TDescrittoreQuadro& QuadroAC();
const TDescrittoreQuadro& QuadroACDettaglio();
// Open the masks (dispatcher numbers 410 and 411, behind the frontispiece's AC box).
bool ApriQuadroAC();
bool ApriQuadroACDettaglio();
