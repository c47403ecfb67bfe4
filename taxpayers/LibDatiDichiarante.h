#pragma once

// Questions the sections, the computations and the telematic writer ask of the current return
// without opening its masks: a return-type box of the frontispiece, the sum or the value of a
// column, the ISA and parameters boxes, the rows in the VAT archive, non-residence; and two mask
// utilities (a "di cui" check and a pick list of consecutive numbers).
//
// The return's rows are read by its key (PrgConf.CurrDich.CodFiscEsteso, which may carry a "_N"
// extension for a further return of the same person); the registry card by the person's plain
// code (CodFiscReale). Query failures give the neutral answer; the database layer shows them.

#include "database/sessione/LibDB.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// Return-type boxes of the frontispiece, by their index.
enum TFlagFrontespizio : quint8 {
    ffIVA = 0,
    ffIndicatori = 1,
    ffRW = 2,
    ffVO = 4,
    ffAC = 5,
    ffISA = 6,
    ffParametri = 7
};

// Whether the box is ticked on the frontispiece of CodFisc (empty: the current return). When it is
// not and Segnala is set, the user is told which box is missing.
bool CheckFlagFrontespizio(quint8 Flag, bool Segnala, const QString& CodFisc = {});

// The sum of the column over the current return's rows of the table; 0 when there are none.
double GetSommaCampoDichiarante(const QString& NomeTabella, const QString& NomeCampo);
// The column of the current return's first row of the table; empty when there is none.
void GetValoreCampoDichiarante(const QString& NomeTabella, const QString& NomeCampo, QString& Valore);

// ---- Totals of other sections (LibDatiDichiaranteLetture.cpp) ----
// What RN, Debiti and the sections read of the current return's other sections, each one keyed
// aggregate. A section the model does not hold reads as empty; a query that fails reads as 0 (or
// false) after the database layer has shown why.

// A column's value as an amount: 0 for null, for a text that is not a number and for NaN.
double ValoreImporto(const QVariant& Valore);
// The columns of the current return's rows in the section of IdRes, in element order where the
// section has repeated rows. An empty handle when the model has no such section (Riuscito true) or
// when the query failed (Riuscito false, the user was told).
TQueryAperta RigheDichiarazione(int IdRes, const QStringList& Colonne, bool& Riuscito);

// The sums of the expressions over the current return's rows of IdRes that also meet Condizione
// (all 0 without rows or without the section), and the columns of its first row (none without a
// row). False when the read failed, after the database layer has said why.
bool SommeDichiarazione(int IdRes, const QStringList& Espressioni, QList<double>& Risultati,
                        const QString& Condizione = {});
bool PrimaRigaDichiarazione(int IdRes, const QStringList& Colonne, QVariantList& Valori);

// The current return's row of the single-row section IdRes (the first element of a section of
// elements), added empty when the return has none, so that a recompute computes the section as its
// window's first opening would. Nothing is added
// to a verified return or for a section the model does not hold. False when the write failed
// (the database layer has said why).
bool AggiungiRigaDichiarazione(int IdRes);

// Sums over RS (IdRes 34), RN (19), RC (7) and CP (48).
double recuperoRS03710_12();
double recuperoRS037010();
double recuperoRS037022_23();
double recuperoN1_1_12();
double recuperoRC005000_24();
double recuperoRC016BaseSost_24();
double recuperoCP010006();
// The RS column NomeCampo over the rows of the business section Quadro ("RF", "RG").
double recuperors(const QString& Quadro, const QString& NomeCampo);
// Section RM's line 35 (for the "730" model, its income rows of kind "4"), summed; 0 for any other
// model code. RP keeps its advance-payment amounts while it is above 0.
double GetRedditoRM35();
// The incomes of the RH participations whose box c6 is marked.
double recuperoRHPartecipazioniBarrate();
// RL's flat-tax bases of line 10: A taxed at 21 %, B at 26 %.
void recuperoCedolareRL10(double& A, double& B);
// DI's amounts of the tax code Codice ("4001").
double recuperoDI(const QString& Codice);
// DI's amounts of each of the tax codes, read in one statement (a code without rows is absent).
// False when the read failed, after the database layer has said why.
bool ImportiDI(const QStringList& Codici, QHash<QString, double>& Importi);
// The six amounts of the other tax credits of code Codice.
void recuperoCR31(int Codice, double& Cr31_2_20, double& Cr31_3_21, double& Cr31_4_21, double& Cr31_5_25,
                  double& Cr31_3_20, double& Cr31_4_20);
// The exemption of RC's incomes of type 9.
inline constexpr double MassimoRCTipo9 = 15000;
// RC's incomes of type 9, at most 15000.
double recuperoRCTipo9();
// LM line 38; the first LM row's lm38_eff_cpb instead when its lines 32 and 33 hold amounts.
double recuperoLM38();
// Whether CP holds amounts of lines 1 and 7.
bool EsistonoImportiQuadroCP();
// Whether the return shows the two-year arrangement (CP, RF, RG or the RH participations).
bool EsisteConcordatoPreventivo();
// The advance percentages: 50 and 50 for a taxpayer subject to ISA (RH or RS say so, or an
// activity code of LM, RD, RE, RF or RG is in the ISA table), else 40 and 60.
void DeterminaPercentualiAcconto(double& PercPrima, double& PercSeconda);
// The incomes the 15000 exemption covers: C of RC (lines of type 8), L of RL, E of RE.
void LeggiRedditiFranchigia15000(double& C, double& L, double& E);
// L and E alone, for a caller that has RC's rows in hand.
void LeggiRedditiFranchigiaRLRE(double& L, double& E);
// The current return's three shares of the 15000 exemption (CalcolaQuoteFranchigia15000).
void RipartisciFranchigia15000(double& QuotaRC, double& QuotaRL, double& QuotaRE);

// The ISA and parameters boxes of the current return's frontispiece (of the definition index
// NomeFileInf, empty: the current one); with both ticked only ISA counts. CodFisc is not used.
void CosaHoBarratoParametriOStudiFRD(const QString& CodFisc, bool& ISA, bool& Parametri,
                                     const QString& NomeFileInf = {});
// Whether either box is ticked. CodFisc is not used.
bool BarratoParametriOStudiFRD(const QString& CodFisc);
// Always 0 (its callers still call it); tells the user when neither box is ticked.
double CalcolaValoreDaISA(quint8 Tipo, const QString& CodFisc, const QString& Campo, double& Valore);
// Does nothing: the business sections still call it when they save.
void RegistraImportiMaschera(quint8 Flag, double Valore1, double Valore2);

// The current return's rows in the VAT archive (IdRes 90 of "IVA-2025.INF"); 0 without it.
int ContaRecordIVA();

// A taxpayer whose registry card names a foreign state while the frontispiece leaves the foreign
// residence empty.
bool IsContribuenteNonResidente();

// When the total field of the current mask is less than the sum of the "di cui" fields, asks
// whether to carry the sum into it.
void ControllaCampoDiCui(const QList<int>& IdMaskDiCui, int IdMaskTotale);
// Fills the field's pick list with the integers from Inizio down to Fine (empty when Inizio is
// the smaller one, or a bound is not an integer).
void CaricaComboIntervallo(int IdMask, const QString& Inizio, const QString& Fine);

// The three shares of the one 15000 exemption that the RC, RL and RE incomes it covers (C, L and E)
// share: each in proportion to the whole, rounded to whole euro, and never more than its own
// income; with no RE income, RL takes what RC leaves. Amounts that are negative or not numbers
// count as 0.
struct TQuoteFranchigia15000 {
    double RC = 0;
    double RL = 0;
    double RE = 0;
};
TQuoteFranchigia15000 CalcolaQuoteFranchigia15000(double C, double L, double E);
