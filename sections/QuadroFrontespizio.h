#pragma once

// The frontispiece: the first section of a return, one row per return in table IdRes 3. It holds
// the type of return, the person who signs for the taxpayer, the intermediary and the engagement,
// the signatures, the per mille choices, the boxes of the sections filled in, the taxpayer's
// sequence number and the compilation-status texts (which the status routines keep; the section
// reads them to tick its boxes, when it opens and when the general recalculation recomputes it).

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// ---- Fields of the mask ----
inline constexpr int frCognome = 103;
inline constexpr int frNome = 104;
inline constexpr int frDataVariazione = 105;
inline constexpr int frDomicilioDiverso = 106;
inline constexpr int frPrimaDichiarazione = 107;
inline constexpr int frStatoCivile = 109;
// The boxes of the related declarations (VO, AC, RW, ISA).
inline constexpr int frQuadroVO = 114;
inline constexpr int frQuadroISA = 117;
inline constexpr int frParametri = 118;
inline constexpr int frCorrettiva = 119;
inline constexpr int frIntegrativa = 120;
inline constexpr int frEventiEccezionali = 121;
inline constexpr int frIntegrativa8Ter = 1121;
inline constexpr int frIntegrativaFavore = 1124;
inline constexpr int frCittadinanza = 129;
inline constexpr int frCodFiscFirmatario = 130;
inline constexpr int frCodiceCarica = 131;
inline constexpr int frDataInizio = 133;
inline constexpr int frNonTerminata = 134;
inline constexpr int frDataFine = 135;
inline constexpr int frEreditaGiacente = 136;
inline constexpr int frCodFiscIntermediario = 137;
inline constexpr int frIndicatori = 138;
inline constexpr int frDataImpegno = 139;
inline constexpr int frPredispostaDa = 140;
inline constexpr int frAnomalie8x1000 = 146;
inline constexpr int frScelta8x1000 = 147;
inline constexpr int frFinalita8x1000 = 1472;
inline constexpr int frPeriodoLiquidazione = 1130;
inline constexpr int frScelta5x1000 = 1153;
inline constexpr int frAnomalie5x1000 = 1156;
inline constexpr int frSoloRMRURSRX = 1174;
inline constexpr int frRettificaVisto = 1212;
inline constexpr int frPartito2x1000 = 1421;
inline constexpr int frCanoneCasi = 2171;
inline constexpr int frCanoneTrasmissione = 2180;
// Section boxes, by the section they stand for.
inline constexpr int frBoxRA = 154;
inline constexpr int frBoxRB = 155;
inline constexpr int frBoxRE = 163;
inline constexpr int frBoxRF = 169;
inline constexpr int frBoxRG = 170;
inline constexpr int frBoxDebiti = 180;
inline constexpr int frFirmaDichiarante = 193;
inline constexpr int frFirmaIntermediario = 194;
inline constexpr int frStatoSQ = 500;
inline constexpr int frVerificata = 701;
inline constexpr int frDataVerifica = 702;
inline constexpr int frNumeroProgressivo = 1101;

// The mask section that holds the service data, never shown.
inline constexpr int frSezioneServizio = 19;

// A section box and the sections (IdRes, the position of its character in the status text) that
// tick it; the boxes themselves are CaselleQuadriCompilati (program/ColonneFrontespizio.h).
struct TCasellaQuadri {
    int IdMask;
    int IdRes[3];
};

// Whether a status text ticks the box: it has at least 99 characters and the character of one of
// the box's sections is neither "V" (empty) nor "O" (previous year).
bool CasellaDaStato(const QString& StatoSQ, const int (&IdRes)[3]);
inline bool CasellaDaStato(const QString& StatoSQ, const TCasellaQuadri& Casella) {
    return CasellaDaStato(StatoSQ, Casella.IdRes);
}

// The section boxes the current return's data tick, by IdMask ("X" or empty), as the mask ticks
// them when it opens: RA and RB from the property rows subject to IRPEF, the sections' boxes from
// the status text StatoSQ, the flat-tax rents' box from the debts record.
QHash<int, QString> CaselleDaiQuadri(const QString& StatoSQ);
// The sections of the current return CodFisc whose stored box differs from what their data tick
// (their names, "RN", "Familiari a carico"...), a section counting as filled when it holds rows;
// none for an integrative return, whose boxes are the user's to tick. Nothing when the
// frontispiece could not be read (the database layer has said why).
std::optional<QStringList> CaselleQuadriDiscordanti(const QString& CodFisc);

// The operation lock under which a new return's sequence number is given, for the frontispiece
// table Tabella: another workstation giving one waits for it.
QString NomeLockNumeroProgressivo(const QString& Tabella);

// Opens the frontispiece of the current return (a new return starts on it).
bool ApriMascheraFrontespizio();
// Recomputes and saves the frontispiece without showing it, its section boxes ticked again from
// the sections that hold data (an integrative return's are left as the user ticked them);
// nothing without a row.
bool RicalcolaMascheraFrontespizio();
