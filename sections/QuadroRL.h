#pragma once

// Section RL (IdRes 15): capital income, other incomes not earned habitually with their
// expenses and their flat-tax ("cedolare secca") part, amateur sports payments with their exempt
// band and their band under final withholding, receipts with a flat expense deduction that
// depends on the taxpayer's age, and the RL share of the 15,000 euro exemption.

struct TDescrittoreQuadro;

// The fields of the section by their IdMask.
namespace CampiRL {
inline constexpr int CodiceUtili = 100;
inline constexpr int Utili = 101;
inline constexpr int RitenuteUtili = 102;
inline constexpr int CodiceAltriCapitale = 103;
inline constexpr int AltriCapitale = 104;
inline constexpr int RitenuteAltriCapitale = 105;
inline constexpr int TotaleCapitale = 106;
inline constexpr int TotaleRitenuteCapitale = 107;
// Section II: incomes and their expenses.
inline constexpr int CodiceCedolare = 1194;
inline constexpr int ImportoCedolare = 1196;
inline constexpr int SpeseCedolare = 1198;
inline constexpr int Cedolare21 = 1206;
inline constexpr int Cedolare26 = 1199;
// Codes of the incomes received in euro at Campione d'Italia ("5"); 1242 also private lessons.
inline constexpr int CodiceBeniEsteri = 1222;
inline constexpr int CodiceLavoroAutonomo = 1242;
inline constexpr int CodiceAttivitaCommerciali = 1262;
inline constexpr int CodiceAltriCompensi = 3102;
inline constexpr int CodiceCompensiForfetari = 4502;
inline constexpr int CodiceCompensiProtesti = 4512;
inline constexpr int TotaleRedditi = 129;
inline constexpr int TotaleSpese = 130;
inline constexpr int RedditoNetto = 131;
inline constexpr int RitenuteRedditiDiversi = 132;
// Section III: amateur sports payments.
inline constexpr int CompensiSportivi = 202;
inline constexpr int ParteEsente = 204;
inline constexpr int ParteRitenutaImposta = 206;
inline constexpr int ParteImponibile = 208;
inline constexpr int RitenuteOperate = 209;
inline constexpr int RitenutaImposta = 210;
inline constexpr int RitenuteScomputo = 211;
inline constexpr int CompensiCollaborazioni = 212;
inline constexpr int DeduzioneCollaborazioni = 213;
inline constexpr int ImponibileCollaborazioni = 214;
inline constexpr int AltriCompensi = 215;
inline constexpr int DeduzioneAltriCompensi = 216;
inline constexpr int ImponibileAltriCompensi = 217;
// The summary lines: copies of the bands above.
inline constexpr int RiepilogoRitenutaImposta = 303;
inline constexpr int RiepilogoImponibile = 304;
inline constexpr int RiepilogoRitenute = 305;
inline constexpr int RiepilogoScomputo = 306;
inline constexpr int RiepilogoCollaborazioni = 307;
inline constexpr int RiepilogoImponibileCollaborazioni = 308;
inline constexpr int RiepilogoAltriCompensi = 309;
inline constexpr int RiepilogoImponibileAltriCompensi = 310;
inline constexpr int SportiviFranchigia1 = 3014;
inline constexpr int SportiviFranchigia2 = 3024;
// Section IV: receipts with a flat expense deduction.
inline constexpr int CompensiForfetari = 450;
inline constexpr int CompensiProtesti = 451;
inline constexpr int AltriCompensiForfetari = 452;
inline constexpr int TipoCompensiProtesti = 4504;
inline constexpr int TotaleCompensi = 453;
inline constexpr int DeduzioneForfetaria = 454;
inline constexpr int RedditoNettoForfetario = 455;
inline constexpr int ImportoLimite = 457;
inline constexpr int ImportoDiCui = 458;
inline constexpr int ImportoCollegato = 459;
} // namespace CampiRL

const TDescrittoreQuadro& DescrittoreQuadroRL();
// Opens section RL of the current return.
bool ApriQuadroRL();
