#pragma once

// The land-parcel mask (IdRes 50, dispatcher number 315): one element per parcel, with its IRPEF
// data (the lines of section RA) and its IMU 2025. Its save leaves the mark with which the return
// program recomputes the IRPEF of land and buildings; the general recalculation recomputes every
// parcel of the return without a window.
//
// The revaluation and the IMU are plain functions of the fields they read; the mask's routines
// only move values between the fields and them.

#include <QString>
#include <QStringList>

#include <optional>

struct TDescrittoreQuadro;

// The fields of the mask by their IdMask.
namespace CampiTerreni {
inline constexpr int Identificativo = 103;
inline constexpr int Principale = 104;
inline constexpr int Comune = 105;
inline constexpr int Foglio = 106;
inline constexpr int Acquisto = 107;
inline constexpr int Cessione = 108;
inline constexpr int SoggettoIrpef = 109;
inline constexpr int SoggettoImu = 110;
inline constexpr int Particella = 112;
inline constexpr int Sezione = 113;
inline constexpr int Subalterno = 114;
inline constexpr int Dominicale = 117;
inline constexpr int DominicaleRivalutato = 118;
inline constexpr int Titolo = 119;
inline constexpr int Agrario = 120;
inline constexpr int AgrarioRivalutato = 121;
inline constexpr int Giorni = 122;
inline constexpr int Possesso = 123;
inline constexpr int Canone = 124;
inline constexpr int CasoParticolare = 125;
inline constexpr int ConduzioneAssociata = 127;
inline constexpr int ColtivatoreDiretto = 128;
inline constexpr int Continuazione = 129;
inline constexpr int ValoreImu = 138;
inline constexpr int PossessoImu = 139;
inline constexpr int MesiPrimo = 140;
inline constexpr int MesiSecondo = 141;
inline constexpr int TipoTerreno = 142;
inline constexpr int Versamento = 143;
inline constexpr int Esenzione = 144;
inline constexpr int AccontoManuale = 145;
inline constexpr int CodiceAliquota = 146;
inline constexpr int SubCodiceAliquota = 1146;
inline constexpr int Imponibile = 147;
inline constexpr int AliquotaBase = 148;
inline constexpr int Aliquota = 149;
inline constexpr int ImpostaStato = 150;
inline constexpr int ImpostaComune = 151;
inline constexpr int AccontoStato = 152;
inline constexpr int AccontoComune = 153;
inline constexpr int SaldoStato = 154;
inline constexpr int SaldoComune = 155;
inline constexpr int TerzaRataComune = 1155;
inline constexpr int SaldoManuale = 1145;
inline constexpr int TerzaRataManuale = 1156;
inline constexpr int RipresaAcconto = 1452;
} // namespace CampiTerreni

// The reference base rate the mask shows.
inline constexpr double AliquotaBaseTerreni = 0.86;

// The IRPEF incomes of a parcel: what the revaluation reads (the cadastral incomes, the rent, the
// title, the special case, the direct-farmer flag) and writes (the revalued incomes, and the
// agrarian income and the rent where the title excludes them).
struct TRedditiTerreno {
    double Dominicale = 0;
    double Agrario = 0;
    double Canone = 0;
    QString Titolo;
    QString CasoParticolare;
    QString ColtivatoreDiretto;
    double DominicaleRivalutato = 0;
    double AgrarioRivalutato = 0;
};
TRedditiTerreno RivalutaRedditiTerreno(TRedditiTerreno R);

// The IMU 2025 of a parcel: what the computation reads and, from the months on, what it writes.
// Base, tax and instalments are in cents. The first instalment is the tax of the first half-year
// (art. 1 c. 762 L. 160/2019) rounded to the cent, the balance the rest, so that the two add up
// to the year's tax. A parcel subject to IMU whose kind is none of the list is not computed: its
// base depends on the kind, and no kind stands in for a missing one.
struct TImuTerreno {
    QString CodiceComune;
    QString SoggettoImu;
    QString Acquisto;
    QString Cessione;
    QString TipoTerreno;
    QString Versamento;
    QString Esenzione;
    QString AccontoManuale;
    QString RipresaAcconto;
    QString SaldoManuale;
    QString TerzaRataManuale;
    QString TipoDichiarazione;
    double Valore = 0;
    double Possesso = 0;
    // Written
    QString MesiPrimo;
    QString MesiSecondo;
    double Imponibile = 0;
    double AliquotaBase = 0;
    double Aliquota = 0;
    double ImpostaStato = 0;
    double ImpostaComune = 0;
    double AccontoStato = 0;
    double AccontoComune = 0;
    double SaldoStato = 0;
    double SaldoComune = 0;
    double TerzaRataComune = 0;
    // Why the tax was not computed (the months alone were written); empty when it was.
    QString Difetto;
};
TImuTerreno CalcoloImuTerreno(TImuTerreno I);

// Why the IMU of a parcel cannot be computed from its kind ("Tipo terreno"), as the save check
// says it; empty when the parcel is not subject to IMU or its kind is one of the list.
QString DifettoTipoTerreno(const QString& SoggettoImu, const QString& Tipo);
// The parcels of the return Key1 whose IMU cannot be computed from their kind: a heading naming
// the return, then a line each naming the parcel by its element number and municipality and
// saying why; empty when there are none, null when the land table could not be read (reported).
std::optional<QStringList> TerreniSenzaTipoImu(const QString& Key1);

const TDescrittoreQuadro& MascheraTerreni();
// The mask in its window on the current return; false when it could not open.
bool ApriMascheraTerreni();
// Every parcel of the current return recomputed and saved without a window; the parcels whose
// IMU could not be computed from their kind are left without IMU figures and named in
// NonCalcolati (a heading naming the return, a line each), for a caller that says them at its end.
bool RicalcolaTerreni(QStringList& NonCalcolati);
// The same, those parcels named in a warning.
bool RicalcolaMascheraTerreni();

// The lookups of the current parcel in the IMU rates table: the rate of its municipality, code
// and sub-code into 149; the check that the code and sub-code exist; the pick lists of the codes
// and of the sub-codes (false when the code has no sub-codes: the field is then read-only).
void LeggiAliquotaTerreni();
void VerificaCodiciAliquotaTerreni();
void CaricaCodiciAliquotaTerreni();
bool CaricaSubCodiciAliquotaTerreni();

// The IRPEF days of the current parcel with its main parcel and the main parcel's other
// continuations, the stored row of the parcel itself replaced by the days on screen.
int TotaleGiorniPossessoTerreno();

// The choice of the main parcel from the list (edit button of field 104).
bool SelezionaTerrenoPrincipale();
