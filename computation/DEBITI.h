#pragma once

// The Debiti section (IdRes 28, one row per return): what the return leaves to pay besides the
// IRPEF balance of RN - the instalment plan of the balances, the IRPEF advances of RN, the advance
// of the municipal surcharge, the cedolare secca of the year with its balance and advances, the
// advances of the flat-rate regime, of IVIE, IVAFE and the ethics tax, the INPS contributions of
// RR and the VAT integration of ISA. The hand-over to F24 and the summary print read its saved row.

#include "framework/LibGlobals.h"

inline constexpr int IdResDebiti = 28;

// The fields of the section by their IdMask.
namespace CampiDebiti {
inline constexpr int PianoRate = 102;
inline constexpr int DescrizionePiano = 103;
inline constexpr int MassimoRate = 104;
inline constexpr int NumeroRate = 105;
inline constexpr int SaldoRR1 = 110;
inline constexpr int SaldoRR2 = 111;
inline constexpr int SaldoRR3 = 112;
inline constexpr int IntegrazioneIVA = 138;
inline constexpr int ForzaAcconto1Irpef = 142;
inline constexpr int Acconto1Irpef = 143;
inline constexpr int ForzaAcconto2Irpef = 144;
inline constexpr int Acconto2Irpef = 145;
inline constexpr int Acconto1RR1 = 150;
inline constexpr int Acconto2RR1 = 151;
inline constexpr int Acconto1RR2 = 152;
inline constexpr int Acconto2RR2 = 153;
inline constexpr int Acconto1Forfetario = 154;
inline constexpr int Acconto2Forfetario = 155;
inline constexpr int OpzioneForfetario = 1155;
inline constexpr int Acconto1RR3 = 160;
inline constexpr int Acconto2RR3 = 164;
inline constexpr int Cedolare21 = 201;
inline constexpr int Cedolare10 = 202;
inline constexpr int Cedolare26 = 2024;
inline constexpr int CedolareFabbricati = 203;
inline constexpr int CedolareRL = 2032;
inline constexpr int CedolareTotale = 2034;
inline constexpr int CedolareEccedenzaRN = 2036;
inline constexpr int CedolareDovuta = 2038;
inline constexpr int CedolareCreditoPrecedente = 1203;
inline constexpr int CedolareAccontiVersati = 204;
inline constexpr int CedolareCompensato = 206;
inline constexpr int CedolareScomputo = 208;
inline constexpr int CedolareDebito = 209;
inline constexpr int CedolareSaldo = 211;
inline constexpr int CedolareCredito = 212;
inline constexpr int ForzaAccontoComunale = 1142;
inline constexpr int AccontoComunale = 1143;
inline constexpr int ForzaAcconto1Cedolare = 2142;
inline constexpr int Acconto1Cedolare = 2143;
inline constexpr int ForzaAcconto2Cedolare = 2144;
inline constexpr int Acconto2Cedolare = 2145;
inline constexpr int Acconto1CedolareCalcolato = 3158;
inline constexpr int Acconto2CedolareCalcolato = 3159;
inline constexpr int ForzaAcconto1IVIE = 3142;
inline constexpr int Acconto1IVIE = 3143;
inline constexpr int ForzaAcconto2IVIE = 3144;
inline constexpr int Acconto2IVIE = 3145;
inline constexpr int ForzaAcconto1IVAFE = 3146;
inline constexpr int Acconto1IVAFE = 3147;
inline constexpr int ForzaAcconto2IVAFE = 3148;
inline constexpr int Acconto2IVAFE = 3149;
inline constexpr int ForzaAcconto1Etica = 3154;
inline constexpr int Acconto1Etica = 3155;
inline constexpr int ForzaAcconto2Etica = 3156;
inline constexpr int Acconto2Etica = 3157;
// The balances of RN and RV that the hand-over passes to F24 (through RX), shown here with the
// other debts: a debit positive, a credit negative.
inline constexpr int SaldoIrpef = 170;
inline constexpr int SaldoRegionale = 171;
inline constexpr int SaldoComunale = 172;
} // namespace CampiDebiti

// The values the ripresa gathers from the other sections of the return, each source one keyed
// aggregate; a source that cannot be read leaves its values at 0 (the database layer said why).
struct TValoriDebiti {
    bool ISA = false;
    // The municipal surcharge's advance still to pay: the advance due less what was withheld or paid.
    double AccontoComunale = 0;
    // RN45 less RN46; the regional and the municipal balance of RV, debit less credit.
    double SaldoIrpef = 0, SaldoRegionale = 0, SaldoComunale = 0;
    double SaldoRR1 = 0, Acconto1RR1 = 0, Acconto2RR1 = 0;
    double SaldoRR2 = 0, Acconto1RR2 = 0, Acconto2RR2 = 0;
    double SaldoRR3 = 0, Acconto1RR3 = 0, Acconto2RR3 = 0;
    double BaseForfetario = 0;
    // The cedolare due on the buildings at 21 %, 10 % and 26 %, and on the rents of RL.
    double Cedolare21 = 0, Cedolare10 = 0, Cedolare26 = 0;
    double CedolareRL = 0;
    double BaseEtica = 0, BaseIVAFE = 0, BaseIVIE = 0;
    double Acconto1Irpef = 0, Acconto2Irpef = 0;
    double IntegrazioneIVA = 0;
};

// The flat-rate regime's advance base from the first LM row's columns (see the ripresa).
struct TRigaLMForfetario {
    double lm038001 = 0, lm039001 = 0;
    double cm4 = 0, cm5 = 0, cm5_16 = 0, cm7_1 = 0, cm9 = 0, cm12 = 0, cm14 = 0;
};
double BaseAccontoForfetario(const TRigaLMForfetario& Riga);

// Gathers the values of the current return.
TValoriDebiti RipresaDebiti();
// Recomputes the fields of the current mask from its own fields and the gathered values.
void CalcoloDebiti(const TValoriDebiti& Valori);
// Field 1203 from last year's Debiti row of the return, when last year's index and table are
// there; otherwise nothing changes.
void RiprendiCreditoAP();

// The mask callback of the section.
qint32 HandleEventDebiti(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params);
// Opens the section of the current return.
bool ApriQuadroDebiti();
// Recomputes and saves the section of the current return without a window.
bool RicalcolaQuadroDebiti();

// A balance of another section, kept in a column of the Debiti row that has no field: RN's IRPEF
// ("rn") and RV's surcharges ("rvregional", "rvcomunale"), each the debit less the credit.
struct TSaldoDebiti {
    QString Colonna;
    double Saldo = 0;
};
// Writes the balances into the current return's Debiti row, added when the return has none yet
// (the section's own recompute fills the rest of it). Columns the definition lacks are left out;
// false when the write failed (the database layer has said why).
bool ScriviSaldiDebiti(const QList<TSaldoDebiti>& Saldi);
