#pragma once

// Quadro RN: the record in which the return's IRPEF is worked out (IdRes 19), and the record of
// the same fields recomputed for the advance payments (IdRes 20). On every load the ripresa pulls
// the other sections' incomes, withholdings, expenses and credits into the record and into the
// working totals; the calcolo that follows turns them into the tax, the balance and the advances.
// Both records share one event callback; what differs is decided by the current mask's IdRes.

#include "framework/LibGlobals.h"

#include <QHash>
#include <QString>
#include <array>
#include <map>

inline constexpr int IdResRNSaldo = 19;
inline constexpr int IdResRNAcconti = 20;

// The fields of the RN record, by their number in the table definition.
enum TCampoRN : int {
    cRedditiDigitati = 102,
    cTerreni = 103,
    cFabbricati = 104,
    cRedditiRC = 105,
    cRitenuteRC = 106,
    cRedditoRE = 107,
    cPerditaRE = 108,
    cRitenuteRE = 109,
    cRedditoRF = 110,
    cRitenuteRF = 111,
    cRedditoRG = 112,
    cPerditaRG = 113,
    cRitenuteRG = 114,
    cRedditoRH = 115,
    cPerditaRH = 116,
    cRitenuteRH = 117,
    cRedditoRT = 118,
    cRitenuteRT = 119,
    cRedditoRL = 120,
    cRitenuteRL = 121,
    cRedditoRD = 122,
    cRitenuteRD = 123,
    cRedditoRM = 124,
    cRitenuteRM = 125,
    cTotaleRedditi = 126,
    cTotalePerdite = 127,
    cTotaleRitenute = 128,
    cRedditoMinimoRedditi = 129,
    cCasellaEsente = 130,
    cEsenteComplessivo = 131,
    cEsenteLavoro = 132,
    cEsenteDifferenza = 133,
    cEsenteAbitazione = 134,
    cEsenteNetto = 135,
    cEsenteReddito = 136,
    cEsenteRitenute = 137,
    cEsenteAltreRitenute = 138,
    cCompensiSportivi = 139,
    cGiorniLavoro = 140,
    cGiorniPensione = 141,
    cImportiAggiunti = 142,
    cPerditeCompensabili = 143,
    cRedditoMinimo = 144,
    cRedditoComplessivo = 145,
    cAbitazionePrincipale = 146,
    cOneriDeducibili = 147,
    cRedditoImponibile = 148,
    cCasellaRedditiMinimi = 149,
    cImpostaLorda = 150,
    cDetrazioneConiuge = 151,
    cDetrazioneFigli = 152,
    cDetrazioneAltriFamiliari = 154,
    cDetrazioneLavoro = 155,
    cDetrazionePensione = 156,
    cCasellaPensione = 157,
    cDetrazioneAltriRedditi = 158,
    cTotaleDetrazioniCarichi = 159,
    cDetrazioneCanoni = 160,
    cCanoniNonFruiti = 161,
    cCanoniFruiti = 162,
    cDetrazioneOneri = 163,
    cDetrazioneE82E83 = 168,
    cTotaleDetrazioni = 169,
    cCreditoE1 = 170,
    cCreditoPrimaCasa = 171,
    cCreditoCanoni = 172,
    cTotaleCrediti = 173,
    cImpostaNetta = 174,
    cCanoniCredito = 176,
    cCreditiFondi = 178,
    cCreditiImposta = 179,
    cAltriCrediti = 180,
    cAltreRitenute = 182,
    cRitenuteTotali = 183,
    cDifferenza = 184,
    cImportoRU = 185,
    cCreditiSaldo = 186,
    cTotaleCreditiSaldo = 187,
    cEccedenzaCompensata = 188,
    cAccontiVersati = 189,
    cAltriAcconti = 190,
    cAccontiSospesi = 191,
    cAccontiCeduti = 192,
    cTotaleAcconti = 193,
    cRestituzioneBonus = 197,
    cTrattenutoSostituto = 198,
    cAltriImporti = 200,
    cImpostaDebito = 202,
    cImpostaCredito = 204,
    cResiduoE1 = 205,
    cResiduoPrimaCasa = 206,
    cResiduoCanoni = 207,
    cUlteriore2 = 1101,
    cUlteriore1Fruita = 1102,
    cRitenuteRS = 1114,
    cCedolare21 = 1141,
    cRedditoRiferimento = 1142,
    cDetrazioneSezIII = 1166,
    cDetrazioneSezIV = 1168,
    cUlteriore2Fruita = 1169,
    cE80Fruita = 1170,
    cCreditoMediazioni = 1172,
    cCreditoCR11 = 1174,
    cCreditoCR10 = 1175,
    cE80_6aFruita = 1176,
    cRitenuteSospese = 1182,
    cEccedenzaPrecedente = 1189,
    cAltriCreditiSaldo = 1190,
    cAltriVersamenti1 = 1191,
    cAltriVersamenti2 = 1192,
    cAltriVersamenti3 = 1193,
    cDiCuiTR = 1202,
    cCreditoCR10Spettante = 1207,
    cAbitPrincNonSoggetta = 1208,
    cFondiariNonImponibili = 1209,
    cDetrazioneRecupero = 1632,
    cDetrazioneRC15 = 1682,
    cCodice3 = 1804,
    cCodice3Fruito = 1806,
    cAltroCreditoA = 1810,
    cAltroCreditoAFruito = 1812,
    cCodice21 = 1816,
    cCodice9 = 1818,
    cCodice10 = 1820,
    cCodice11Rata = 1822,
    cCodice11 = 1824,
    cCodice11Fruito = 1826,
    cAltroCreditoB = 1828,
    cAltroCreditoC = 1830,
    cCodice14Fruito = 1832,
    cCodice15Fruito = 1834,
    cUlteriore1 = 2100,
    cCR14Rata = 2103,
    cCR14 = 2104,
    cCR14Fruito = 2105,
    cRP19 = 2115,
    cRP19Limite = 2116,
    cRP26 = 2117,
    cRP26Limite = 2118,
    cRPOneriDeducibili = 2119,
    cRP30 = 2120,
    cRP35 = 2122,
    cRP90 = 2124,
    cBonusSpettante = 2130,
    cBonusDaRicevere = 2132,
    cBonusDaRestituire = 2134,
    cBonus2Spettante = 2136,
    cBonus2DaRicevere = 2138,
    cBonus2DaRestituire = 2140,
    cCedolare10 = 2141,
    cCedolare26 = 2144,
    cDetrazioneE80 = 2168,
    cCreditoCodice16 = 2172,
    cResiduoMediazioni = 2207,
    cCR15Fruito = 3106,
    cCR15Altro = 3107,
    cCR17Fruito = 3108,
    cAltroCredito = 3110,
    cUlteriore3 = 3169,
    cUlteriore3Fruita = 3170,
    cCreditoCodice17 = 3172,
    cCreditoErogazioni = 3174,
    cCreditoCodice18 = 3176,
    cResiduoCodice16 = 3207,
    cUlteriore2Residua = 5208,
    cOnereE33 = 5209,
    cCR14Residuo = 5210,
    cOnereE34_5 = 5212,
    cOnereE36_4 = 5214,
    cOnereE36_3 = 5216,
    cCodice3Residuo = 5218,
    cAltroCreditoAResiduo = 5220,
    cCodice21Residuo = 5226,
    cOnereE36_5 = 5228,
    cResiduoErogazioni = 5230,
    cCodice9Residuo = 5232,
    cCodice10Residuo = 5234,
    cOnereE36_6 = 5236,
    cCodice11Residuo = 5238,
    cCodice14Residuo = 5244,
    cCodice15Residuo = 5246,
    cResiduoCodice18 = 5250,
    cUlteriore3Residua = 6208,
    cOnereE34_4 = 6209,
    cRedditiEsentiRL = 6210,
    cResiduoCodice17 = 6258,
    cE80Residua = 6259,
    cPrimoAcconto = 7208,
    cSecondoAcconto = 7209,
    cAccontiReddito = 7210,
    cAccontiImpostaNetta = 7211,
    cAccontiDifferenza = 7212,
    cOnereE34_3 = 7213,
    cE80_6aResidua = 7230,
    cCR15Residuo = 7255,
    cCR17Residuo = 7256,
};

// What RN reads of quadro RP and of its renovation lists (sections III and IV).
struct TTotaliRP {
    QString e1casella;
    double e1dicui_1 = 0;
    double e1_sp = 0, e2_sp = 0, e3_sp = 0, e4 = 0, e5 = 0, e6 = 0;
    double e33_3 = 0, e34_3 = 0, e34_4 = 0, e34_5 = 0, e34_6 = 0;
    double e36_3 = 0, e36_4 = 0, e36_5 = 0, e36_6 = 0, e36_7 = 0;
    double TotaleE33E36 = 0;
    double DetrazioneE82 = 0;
    double E83Codice1 = 0, E83Codice2 = 0;
    double e91_1 = 0, e91_2 = 0, e91_3 = 0, e91_4 = 0, e80_6a = 0, e80_9 = 0;
    double E4Rate234 = 0, E5Rate234 = 0, E6Rate234 = 0;
    double E7Detrazione = 0;
    double E8E13Codice10 = 0, E8E13Codice11 = 0;
    double RateSezIIIAnte2022 = 0;
    double RataPcc = 0, RataArr = 0, RataGiov = 0, RataIva = 0;
    double RateSezIVAnte2022 = 0;
};

// The six sums of the other tax credits of one code (c1 to c6).
using TSommeCR = std::array<double, 6>;

// The working totals: filled by the ripresa, read by every calcolo until the next ripresa.
struct TTotaliRN {
    bool FlagConcordato = false;
    // f101_eff_cpb, g36_eff_cpb, e25_eff_cpb, h14_eff_cpb, h17_eff_cpb, h18_eff_cpb.
    std::array<double, 6> EffettiCPB{};
    QString StatoCivile;
    int Eta = 0;
    double AltriRedditi = 0;
    bool FlagAltriRedditi = false;
    double RedditiPensioneRC = 0;
    double RedditiRCTipo2 = 0;
    double RedditiRCTipo4 = 0;
    double RedditiRCTipo8e9 = 0;
    bool FlagRCDeterminato = false;
    bool FlagRCIndeterminato = false;
    double RedditiRC7RC8Barrati = 0;
    // RC and LM columns by name; a name never read counts 0.
    QHash<QString, double> RC;
    QHash<QString, double> LM;
    double EccedenzaRB011 = 0;
    double RedditoMinimo = 0;
    double rl32_1_15 = 0, rl32_2_15 = 0;
    double CedolareRL21 = 0, CedolareRL26 = 0;
    double RS03710_12 = 0, RS037010 = 0, RS037022_23 = 0, rs333 = 0, rs334 = 0;
    double AbbattimentoDifferenza = 0, AbbattimentoImpostaNetta = 0;
    double LM38 = 0, RC016BaseSost_24 = 0;
    double ImportoCE = 0;
    std::map<int, TSommeCR> CR;
    double CreditoCR10 = 0, CreditoCR11 = 0, CreditoCR14Base = 0, CreditoCR14Importi = 0;
    double CreditoCR15 = 0, CreditoCR17 = 0;
    double TR = 0;
    TTotaliRP RP;
    bool RipresaEseguita = false;
    // Kept by the calcolo for the arrangement's write into CP.
    double ComplessivoCPBNetto = 0;
    double ImponibileCPB = 0;

    double ValoreRC(const char* Colonna) const { return RC.value(QLatin1String(Colonna)); }
    double ValoreLM(const char* Colonna) const { return LM.value(QLatin1String(Colonna)); }
    double CodiceCR(int Codice, int Somma) const;
};

// The one instance, shared by the RN mask and the advance-payment mask.
TTotaliRN& TotaliRN();

// True exactly while the advance-payment record is open: RP and the dependants then read RN's
// values from that record.
extern bool FlagRNAcconti;
// The RN record the sections read: 20 while FlagRNAcconti is set, else 19.
int IdResRN();

// Sets FlagRNAcconti for its lifetime; the flag is clear again however the scope is left.
class TGuardiaRNAcconti {
public:
    TGuardiaRNAcconti();
    ~TGuardiaRNAcconti();
    TGuardiaRNAcconti(const TGuardiaRNAcconti&) = delete;
    TGuardiaRNAcconti& operator=(const TGuardiaRNAcconti&) = delete;
};

// The entries of the section.
bool ApriQuadroRN();
bool ApriQuadroRNAcconti();
// Recomputes the RN record without a window; false when it could not be loaded, recomputed or
// saved (a ripresa stopped by a failed read leaves the stored row as it was).
bool RicalcolaQuadroRN();

// The event callback of both records.
qint32 HandleEventRN(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);

// Whether the ripresa may write the income fields 103 to 129: not on the advance-payment record
// while its field 102 is ticked.
bool RedditiAutomatici();

// The pieces of the ripresa and the calcolo, run by the callback (Y317RNRipresa.cpp,
// Y317RNSpese.cpp, Y317RNCalcolo.cpp). doripresa answers false when a read failed and the rest
// was skipped.
bool doripresa();
void RiprendiCreditoPrecedente();
bool LetturaRigheRP();
bool LetturaRPSezIII();
bool LetturaRPSezIV();
void CalcoloRN();
void CalcoloBonusLavoro();
void CalcoloSecondoBonus();
void CalcoloResiduiCrediti();
// The share of the 19 % and 26 % expenses that an income R keeps: 1 to 120000, then falling to 0
// at 240000, rounded to four decimals.
double CoefficienteSpese(double R);
// Writes the arrangement's effects into the return's CP row (after a save in the window).
bool ScriviEffettiCPB();

// A column's value as text: a number as the program writes it (no trailing zeros, whatever the
// engine gives back), empty for null.
QString TestoColonna(const QVariant& Valore);

// The columns as RN reads them from the section of IdRes: a column its definition lacks reads as
// 0 (the sections of the model do not all carry every column RN knows yet).
QStringList ColonneLette(int IdRes, const QStringList& Colonne);

// Registers RN's entries in the program module's routine table.
void RegistraServiziRN();
