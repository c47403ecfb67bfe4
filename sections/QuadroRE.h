#pragma once

// Section RE: the income of self-employed professionals. The fees, the expense lines with their
// caps, the ISA position, the partial-taxation regimes, the share of the 15000 euro exemption and
// the losses of previous years set against the income. One row per return.

#include "sections/LibModuloQuadro.h"

inline constexpr int IdResRE = 14;

// The fields of the mask, by IdMask.
enum TCampoRE : int {
    reAttivita = 102,
    reImportoAggiunto = 105,
    reCompensi = 106,
    reAltriProventi = 108,
    rePlusvalenze = 109,
    rePlusvalenzeAltre = 1110,
    reTotalePlusvalenze = 111,
    reCompensiNonAnnotati = 1108,
    reCompensiNonAnnotatiDiCui = 1109,
    reTotaleCompensi = 112,
    reAmmortamenti = 113,
    reAmmortamentiMinimo = 8112,
    reLocazioneFinanziaria = 114,
    reLocazioneFinanziariaMinimo = 8113,
    reLocazione = 115,
    reImmobile = 116,
    reImmobileAltre = 1164,
    reLavoroDipendente = 117,
    reCompensiTerzi = 118,
    reInteressi = 119,
    reConsumi = 120,
    reAlberghiere = 121,
    reAlberghiereAltre = 1214,
    reAlberghiereUlteriori = 1121,
    reTotaleAlberghiere = 122,
    reRappresentanza = 123,
    reRappresentanzaAltre = 1123,
    reRappresentanzaDeducibili = 124,
    reFormazione = 125,
    reFormazioneDeducibili = 1125,
    reCertificazione = 1264,
    reTotaleFormazione = 126,
    reSpese20 = 1127,
    reSpese50 = 1128,
    reAltreSpese = 3127,
    reAltreSpeseSeconde = 3128,
    reAltreSpeseTerze = 4128,
    reAltreSpeseDocumentate = 2128,
    reTotaleAltreSpese = 128,
    reMinusvalenze = 2126,
    reTotaleSpese = 129,
    reDifferenza = 131,
    reEsclusoCoefficiente = 1134,
    reEsclusoCoefficienteAltro = 1136,
    reRedditiFranchigia = 1138,
    reRedditoDieciPerCento = 1131,
    reReddito = 139,
    rePerdite = 1140,
    reRedditoNetto = 1141,
    reRedditoSenzaConcordato = 1434,
    reRitenute = 143,
    reCausaEsclusione = 1104,
    reRegimeParziale = 1106,
    reDetassazione = 1107,
    reImportoDaISA = 1113,
    reImportoPerISA = 1126,
    reSecondoRisultatoISA = 8888,
    reEsitoISA = 8885,
    reImponibileAliquotaMedia = 1114,
    reAliquotaMedia = 1115,
    reImportoAliquotaMedia = 1116,
    rePassaggioIRAP = 8114,
};

// The section's mask: its descriptor, its open entry (dispatcher number 114) and its recompute
// entry, which the losses mask runs after its saves.
const TDescrittoreQuadro& QuadroRE();
bool ApriQuadroRE();
bool RicalcolaQuadroRE();

// The reduction coefficient of the partial-taxation regime code of field 1106; 1 for any other code.
double CoefficienteRegimeParziale(const QString& Codice);
