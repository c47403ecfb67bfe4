#pragma once

// The buildings mask (IdRes 51, dispatcher number 316): one element per building unit, with its
// IRPEF data (the lines of section RB: use, days, share, rent and contract, flat tax) and its IMU
// 2025 (group, base, State and municipal tax, the main-home deduction shared among the return's
// main-home units, instalments). A save leaves the mark with which the return program recomputes
// the IRPEF of the property, and for a main-home unit the one with which it recomputes the
// buildings' IMU; the general recalculation recomputes every building without a window.

#include "imu/CalcoloImuFabbricato.h"

#include <QString>

struct TDescrittoreQuadro;

// The fields of the mask by their IdMask.
namespace CampiFabbricati {
inline constexpr int Identificativo = 101;
inline constexpr int Comune = 104;
inline constexpr int Indirizzo = 109;
inline constexpr int Sezione = 110;
inline constexpr int Foglio = 111;
inline constexpr int Numero = 112;
inline constexpr int Subalterno = 113;
inline constexpr int PartitaCatastale = 114;
inline constexpr int Classe = 115;
inline constexpr int Categoria = 116;
inline constexpr int RenditaDaFattori = 121;
inline constexpr int Consistenza = 125;
inline constexpr int Tariffa = 126;
inline constexpr int Rendita = 132;
inline constexpr int PossessoImu = 133;
inline constexpr int Imponibile = 142;
inline constexpr int AliquotaBase = 143;
inline constexpr int MesiPrimo = 145;
inline constexpr int MesiSecondo = 146;
inline constexpr int Principale = 201;
inline constexpr int Acquisto = 202;
inline constexpr int Cessione = 203;
inline constexpr int SoggettoIrpef = 204;
inline constexpr int SoggettoImpresa = 205;
inline constexpr int SoggettoImu = 206;
inline constexpr int RenditaIrpef = 207;
inline constexpr int RenditaRivalutata = 208;
inline constexpr int Utilizzo = 209;
inline constexpr int Giorni = 210;
inline constexpr int Annotazioni = 211;
inline constexpr int Possesso = 212;
inline constexpr int CasoParticolare = 213;
inline constexpr int Canone = 216;
inline constexpr int SpeseDocumentate = 217;
inline constexpr int CodiceCanone = 218;
inline constexpr int CanoneImponibile = 219;
inline constexpr int Congruita = 220;
inline constexpr int DataRegistrazione = 221;
inline constexpr int Serie = 2221;
inline constexpr int NumeroRegistrazione = 222;
inline constexpr int Sottonumero = 2222;
inline constexpr int Ufficio = 223;
inline constexpr int ContrattoAltroModo = 2223;
inline constexpr int CodiceContratto = 2231;
inline constexpr int AnnoContratto = 224;
inline constexpr int Continuazione = 401;
inline constexpr int Gruppo = 500;
inline constexpr int Tipo = 502;
inline constexpr int CodiceAliquota = 505;
inline constexpr int SubCodiceAliquota = 1505;
inline constexpr int CodiceDetrazione = 1525;
inline constexpr int Versamento = 510;
inline constexpr int Riduzione = 515;
inline constexpr int AccontoManuale = 516;
inline constexpr int RipresaAcconto = 1518;
inline constexpr int SaldoManuale = 518;
inline constexpr int MesiDetrazione = 520;
inline constexpr int PercDetrazione = 525;
inline constexpr int Detrazione = 528;
inline constexpr int Aliquota = 730;
inline constexpr int ImpostaStato = 732;
inline constexpr int ImpostaComune = 735;
inline constexpr int AccontoDetrazione = 740;
inline constexpr int SaldoDetrazione = 750;
inline constexpr int AccontoStato = 775;
inline constexpr int AccontoComune = 785;
inline constexpr int SaldoStato = 800;
inline constexpr int SaldoComune = 805;
inline constexpr int TerzaRataStato = 1807;
inline constexpr int TerzaRataComune = 807;
inline constexpr int TerzaRataManuale = 810;
inline constexpr int Cedolare = 2115;
inline constexpr int CasoImu = 2116;
inline constexpr int AltriCasiImu = 2117;
inline constexpr int CanoneCalamita = 2136;
} // namespace CampiFabbricati

const TDescrittoreQuadro& MascheraFabbricati();
// The mask in its window on the current return; false when it could not open.
bool ApriMascheraFabbricati();
// Every building of the current return recomputed and saved without a window.
bool RicalcolaMascheraFabbricati();
// The lookups of the current building in the IMU rates table. DeterminoAliquotaIMU: the base
// rate from the kind, the municipal rate of code and sub-code, and the deduction context from
// the municipality's record and deduction code. The checks and pick lists of the codes, the
// sub-codes and the deduction codes (CaricaSubCodiciAliquotaFabbricati false: the field is then
// read-only).
void DeterminoAliquotaIMU();
void VerificaCodiciAliquotaFabbricati();
void CaricaCodiciAliquotaFabbricati();
bool CaricaSubCodiciAliquotaFabbricati();
void CaricaCodiciDetrazione();
// The deduction context of the element on screen: the municipality's deduction for its code, and
// what the return's other saved buildings take of it and are due (one statement over them). The
// mask reads them when it first computes the deduction of an element after loading it.
void LeggiDetrazioneComune();
void LeggiDetrazioniAltriFabbricati();
void CalcolaDetrazioneResidua();
// The context as the mask holds it now (for the element being edited).
const TContestoDetrazione& ContestoDetrazione();

// A C2, C6 or C7 appurtenance (kind 2) of a return that holds an A1, A8 or A9 main home (kind 1).
bool IsPertinenzaDiLusso();

// The IRPEF days of the building with its main building and the main building's other
// continuations.
int TotaleGiorniPossessoFabbricato();
// The buildings "a disposizione" (use 2, no IMU case 1 or 3) of the return in the municipality of
// its main home, when the return has its main home 365 days in one municipality; 0 otherwise.
int VerificaFabbricatiADisposizione();
// The contract data complete for a rented building of use 14.
bool DatiLocazioneCompleti();

// The choice of the main building from the list (edit button of field 201).
bool SelezionaFabbricatoPrincipale();
