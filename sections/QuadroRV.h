#pragma once

// Section RV: the regional and the municipal surcharge of the tax year (due, withheld, carried
// from the previous return, offset, balance) and the advance of the municipal surcharge. Every
// amount that can be derived is derived from RN, RC, RL, the dependants and the central registry;
// the user enters the special cases, the reliefs and the amounts paid outside the withholdings.

#include <QString>
#include <QUrl>

struct TDescrittoreQuadro;

inline constexpr int IdResRV = 17;

// The fields of the mask by IdMask.
namespace CampoRV {
inline constexpr int Imponibile = 101;
inline constexpr int CasoParticolare = 1102;
inline constexpr int RegionaleDovuta = 102;
inline constexpr int RegionaleDiCui = 103;
inline constexpr int RegionaleTrattenuta = 104;
inline constexpr int RegionaleEccedenza = 106;
inline constexpr int RegionaleEccedenzaDiCui = 1106;
inline constexpr int RegionaleCompensata = 107;
inline constexpr int RegionaleMeno = 108;
inline constexpr int RegionalePiu = 109;
inline constexpr int RegionaleDebito = 110;
inline constexpr int RegionaleCredito = 111;
inline constexpr int Aliquota = 112;
inline constexpr int Scaglioni = 1112;
inline constexpr int ComunaleDovuta = 113;
inline constexpr int Agevolazione = 1113;
inline constexpr int ComunaleNonDovuta = 128;
inline constexpr int ComunaleDiCui = 114;
inline constexpr int ComunaleRitenute = 214;
inline constexpr int ComunaleUlteriori = 314;
inline constexpr int ComunaleTrattenuta = 115;
inline constexpr int ComunaleEccedenza = 117;
inline constexpr int ComunaleEccedenzaDiCui = 1107;
inline constexpr int ComunaleCompensata = 118;
inline constexpr int ComunaleMeno = 119;
inline constexpr int ComunalePiu = 120;
inline constexpr int ComunaleDebito = 121;
inline constexpr int ComunaleCredito = 122;
inline constexpr int ImponibileAcconto = 323;
inline constexpr int ImponibileAccontoIndicato = 423;
inline constexpr int AliquotaAcconto = 123;
inline constexpr int ScaglioniAcconto = 1123;
inline constexpr int AgevolazioneAcconto = 223;
inline constexpr int AccontoNonDovuto = 1128;
inline constexpr int Acconto = 124;
inline constexpr int AccontoTrattenuto = 125;
inline constexpr int AccontoVersato = 126;
inline constexpr int AccontoDaVersare = 127;
} // namespace CampoRV

// The public page of the municipal surcharge rates of the year for the municipality (a cadastral
// code, checked); an empty address for a code that is not one. The host is the setting
// ZOV_HOST_ADDIZIONALI (the finance ministry's site unless set).
QUrl IndirizzoAliquoteComunali(const QString& CodiceCatastale, int Anno);

const TDescrittoreQuadro& QuadroRV();
// Opens the section (dispatcher number 123).
bool ApriQuadroRV();
// Recomputes and saves the section without showing it; a step of the general recalculation.
bool RicalcolaQuadroRV();
// The fields 106 and 117 from last year's RX of the return, when that return's archive is present.
void RiprendiRXPrecedenti();
