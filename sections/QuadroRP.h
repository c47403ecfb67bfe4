#pragma once

// Section RP (IdRes 11), one element per module of the return: the expenses and charges that give
// a deduction from tax (the lines with the franchigia and the instalments, the mortgage interest
// with its mortgage list, the coded expenses of lines RP8 to RP13, the leasing) or from income
// (line RP26 and the pension funds), the homes let for rent, the start-up investments, and the
// totals by group of codes that RN reads. The limits that depend on the taxpayer's income and tax
// come from RN, which recomputes the section with its five amounts.

#include <QString>

struct TDescrittoreQuadro;

// The fields of the section by their IdMask.
namespace CampiRP {
inline constexpr int Elemento = 15;
// Section I: the lines with the franchigia and the instalments.
inline constexpr int CasellaRate = 103;
inline constexpr int SpeseFranchigia1 = 104;
inline constexpr int NettoFranchigia1 = 105;
inline constexpr int SpeseFranchigia2 = 106;
inline constexpr int NettoFranchigia2 = 107;
inline constexpr int SpeseFranchigia3 = 108;
inline constexpr int NettoFranchigia3 = 109;
inline constexpr int SpeseSenzaFranchigia = 110;
inline constexpr int CopiaSenzaFranchigia = 111;
inline constexpr int RateRigo4 = 112;
inline constexpr int SpeseRigo4 = 113;
inline constexpr int AmmessoRigo4 = 114;
inline constexpr int RateRigo5 = 115;
inline constexpr int SpeseRigo5 = 116;
inline constexpr int AmmessoRigo5 = 117;
inline constexpr int NumeroRateRigo6 = 118;
inline constexpr int SpeseRigo6 = 119;
inline constexpr int RataRigo6 = 120;
// Mortgage interest (RP7): the typed amount and the one behind the mortgage list.
inline constexpr int InteressiMutuo = 1214;
inline constexpr int InteressiDistinta = 121;
inline constexpr int InteressiMutuoAmmessi = 1216;
inline constexpr int InteressiDistintaAmmessi = 122;
// Lines RP8 to RP13: code, spent, admitted, from these first fields three by three.
inline constexpr int CodiceRigo8 = 123;
inline constexpr int SpesaRigo8 = 124;
inline constexpr int AmmessoRigo8 = 125;
// Leasing (RP14).
inline constexpr int DataLeasing = 141;
inline constexpr int CodiceLeasing = 142;
inline constexpr int CanoniLeasing = 143;
inline constexpr int CanoniLeasingAmmessi = 144;
inline constexpr int RiscattoLeasing = 145;
inline constexpr int RiscattoLeasingAmmesso = 146;
// Totals by group of codes.
inline constexpr int TotalePrimoGruppo = 147;
inline constexpr int TotaleSecondoGruppo = 1474;
inline constexpr int TotaleCodice62 = 148;
inline constexpr int TotaleCodice61 = 1481;
inline constexpr int TotaleCodice71 = 1482;
inline constexpr int TotaleCodice76 = 1484;
inline constexpr int TotaleCodice81 = 1486;
// Section II.
inline constexpr int ContributiRigo21 = 149;
inline constexpr int DeducibileRigo21 = 150;
inline constexpr int CodiceFiscaleRigo22 = 151;
inline constexpr int AssegnoRigo22 = 152;
inline constexpr int SpesaRigo23 = 153;
inline constexpr int AmmessoRigo23 = 154;
inline constexpr int SpesaRigo24 = 155;
inline constexpr int AmmessoRigo24 = 156;
inline constexpr int ImportoRigo25 = 157;
inline constexpr int CodiceRigo26 = 158;
inline constexpr int SpesaRigo26 = 159;
inline constexpr int DeducibileRigo26 = 160;
inline constexpr int CondizioneRigo26 = 1602;
inline constexpr int EsclusiRigo27 = 161;
inline constexpr int EsclusiRigo28 = 164;
inline constexpr int DeducibileRigo28 = 165;
inline constexpr int EsclusiRigo29 = 167;
inline constexpr int EsclusiRigo30 = 170;
inline constexpr int UltimoRigo30 = 172;
// Homes let for rent (RP32) and the following lines.
inline constexpr int DataRigo32 = 177;
inline constexpr int ImportoRigo32 = 178;
inline constexpr int InteressiRigo32 = 179;
inline constexpr int DeduzioneRigo32 = 180;
inline constexpr int PrimoRigo33 = 181;
inline constexpr int SecondoRigo33 = 182;
inline constexpr int TotaleRigo33 = 183;
inline constexpr int CodiceFiscaleRigo34 = 184;
inline constexpr int ImportoRigo34 = 185;
inline constexpr int TotaleRigo34 = 186;
inline constexpr int UltimoRigo34 = 189;
inline constexpr int PrimoRigo35 = 1892;
inline constexpr int Entro10Rigo35 = 1894;
inline constexpr int TotaleRigo35 = 1896;
// Rent deductions.
inline constexpr int CodiceLocazione = 190;
inline constexpr int GiorniLocazione = 191;
inline constexpr int CanoneLocazione = 1924;
inline constexpr int GiorniRigo72 = 193;
// Start-up investments (RP80).
inline constexpr int TipoInvestimento = 196;
inline constexpr int Investimento = 198;
inline constexpr int TipoSocieta = 199;
inline constexpr int Detrazione30 = 200;
inline constexpr int Detrazione50 = 2004;
inline constexpr int Totale30 = 201;
inline constexpr int Totale50 = 2014;
inline constexpr int InteressiRigo80 = 202;
inline constexpr int DetrazioneRigo80 = 203;
inline constexpr int ImportoRigo81 = 206;
inline constexpr int AmmessoRigo81 = 207;
// Line RP83.
inline constexpr int CodiceRigo83 = 208;
inline constexpr int ImportoRigo83 = 209;
inline constexpr int AmmessoRigo83 = 210;
inline constexpr int TipoReddito = 2102;
inline constexpr int ImportoReddito = 2104;
// Model "730" only.
inline constexpr int Importo730 = 212;
inline constexpr int Detrazione730 = 213;
// For the advance-payment computation of RN.
inline constexpr int AccontoCodice11 = 214;
inline constexpr int AccontoCodice15 = 215;
inline constexpr int AccontoCodice24 = 216;
inline constexpr int AccontoCodice27 = 217;
inline constexpr int AccontoCodice28 = 218;
inline constexpr int AccontoCodice47 = 2184;
inline constexpr int AccontoRigo26Codice7 = 219;
inline constexpr int AccontoRigo26Codice8 = 220;
inline constexpr int AccontoRigo26Codice12 = 221;
inline constexpr int AccontoRigo83Codice2 = 223;
inline constexpr int AccontoTotale = 224;
// The list key of the element's itemized and mortgage lists.
inline constexpr int ChiaveDistinte = 225;
} // namespace CampiRP

// The layout of the section for every model code but "730".
inline const QString FileMSKQuadroRP = QStringLiteral("zov-2025-RP.msk");

const TDescrittoreQuadro& DescrittoreQuadroRP();
// Opens section RP of the current return.
bool ApriQuadroRP();
// Recomputes and saves every element of the current return's RP with RN's five amounts: the
// land income A and B, the total income C, a fourth amount D that RP only keeps, the gross tax E.
// They hold for this return only.
bool RicalcolaQuadroRP(double A, double B, double C, double D, double E);
