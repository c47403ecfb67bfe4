#pragma once

// Questions the sections, the computations and the telematic writer ask of the current return
// without opening its masks: a return-type box of the frontispiece, the sum or the value of a
// column, the ISA and parameters boxes, the rows in the VAT archive, non-residence; and two mask
// utilities (a "di cui" check and a pick list of consecutive numbers).
//
// The return's rows are read by its key (PrgConf.CurrDich.CodFiscEsteso, which may carry a "_N"
// extension for a further return of the same person); the registry card by the person's plain
// code (CodFiscReale). Query failures give the neutral answer; the database layer shows them.

#include <QList>
#include <QString>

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
