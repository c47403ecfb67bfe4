#pragma once

// Section CR (IdRes 42): the taxpayer's other tax credits - amounts with their totals and residues,
// a credit used in yearly shares, a credit paid back in 5 or 10 instalments and a coded block whose
// columns open by credit code. One row per return. It also gives section CE three values of RN.

#include <QString>

struct TDescrittoreQuadro;

// The fields of the section by their IdMask.
namespace CampiCR {
inline constexpr int PrimaCasaResiduo = 145;
inline constexpr int PrimaCasaCredito = 146;
inline constexpr int PrimaCasaCompensato = 147;
inline constexpr int PrimaCasaTotale = 1147;
inline constexpr int CanoniPrimo = 149;
inline constexpr int CanoniSecondo = 151;
inline constexpr int CanoniTotale = 1152;
inline constexpr int CreditoDisponibile = 1161;
inline constexpr int CreditoUtilizzato = 162;
inline constexpr int CreditoResiduo = 163;
inline constexpr int CodiceCredito = 180;
inline constexpr int Colonna190 = 190;
inline constexpr int Colonna1904 = 1904;
inline constexpr int Colonna1908 = 1908;
inline constexpr int Colonna1910 = 1910;
inline constexpr int Colonna200 = 200;
inline constexpr int Colonna210 = 210;
inline constexpr int AnnoAnticipazione = 801;
inline constexpr int TotaleParziale = 802;
inline constexpr int ImportoQuote = 902;
inline constexpr int QuotaAnnua = 903;
inline constexpr int NumeroQuota = 1901;
inline constexpr int QuotaUtilizzata = 1903;
inline constexpr int RiferimentoRate = 905;
inline constexpr int NumeroRateRimborso = 906;
inline constexpr int CreditoRate = 907;
inline constexpr int RataAnnua = 908;
inline constexpr int NumeroRataRimborso = 1906;
} // namespace CampiCR

const TDescrittoreQuadro& QuadroCR();
// Recomputes RN without showing it, so that the credits read current values, then opens CR.
bool ApriQuadroCR();

// RN's values for the foreign-income credit of year Anno: X the total income (n1_1 + n1_4 - n1_2),
// Y the gross tax (n5), Z the deductions (n26) of the current return; -1 each ("not available") for
// another year than 2024, without RN's table or row, or when RN cannot be read.
void recuperavaloriirpef(const QString& Anno, double& X, double& Y, double& Z);
