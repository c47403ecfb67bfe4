#pragma once

// The pick lists of the business sections RF and RG, some of which serve other sections too: the
// causes of exclusion from the ISA (also RE) and the reductions of the income (also RD). Codes are
// those of the ministerial model; the value a field stores is the code.

#include "sections/ElenchiCodici.h"

#include <QString>

#include <span>

// A: causes of exclusion from the ISA.
extern const std::span<const TCodiceElenco> ListaCauseEsclusioneISA;
// B: reductions of the income.
extern const std::span<const TCodiceElenco> ListaRiduzioneReddito;
// C: origin of the amounts received through transparency.
extern const std::span<const TCodiceElenco> ListaProvenienzaTrasparenza;
// D: participations in subjects under the two-year arrangement.
extern const std::span<const TCodiceElenco> ListaPartecipazioniCPB;
// E: the CFC rules, in the wording of each section.
extern const std::span<const TCodiceElenco> ListaCFCQuadroRF;
extern const std::span<const TCodiceElenco> ListaCFCQuadroRG;
// F, G: RF's other increases and decreases; H, I: RG's other positive and negative components.
extern const std::span<const TCodiceElenco> ListaAltreVariazioniAumento;
extern const std::span<const TCodiceElenco> ListaAltreVariazioniDiminuzione;
extern const std::span<const TCodiceElenco> ListaAltriComponentiPositivi;
extern const std::span<const TCodiceElenco> ListaAltriComponentiNegativi;

// The factor list B applies to an income: 0.5 for "1", 0.3 for "2", 0.1 for "4"; 1 (no reduction)
// for any other text, also a code kept in the field after the user chose "Continua".
double CoefficienteRiduzioneReddito(const QString& Codice);
