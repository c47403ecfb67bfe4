#pragma once

// The regional surcharge on IRPEF: one rule per region (the region codes 1 to 21 of the central
// registry), each a schedule of brackets fixed in the program plus the region's deductions for
// children, disabled children and low incomes.
//
// The rules are plain functions of the return's figures; the dependants and the RL amount two
// regions test are read through an interface, so that every rule is shown without a database.

#include <QList>
#include <QString>
#include <optional>
#include <span>

// One dependant line as the regional rules read it.
struct TFamiliareAddizionale {
    QString Relazione;           // "F" child, "D" disabled child; any other relation never counts
    QString CodFisc;             // may be empty
    int Mesi = 0;                // months as a dependant, 0 to 12
    double Percentuale = 0;      // share of the deduction the taxpayer takes
    bool ConiugeAssente = false; // marker "C": the taxpayer takes the child's deduction in full
};

// What the rules read from the return beside its figures. A reader answers none when its read
// failed (the read has shown its error); the rule then goes on without that amount.
class IFamiliariAddizionale {
public:
    virtual ~IFamiliariAddizionale() = default;
    // Every dependant line of the return, row by row and line by line.
    virtual std::optional<QList<TFamiliareAddizionale>> Familiari() = 0;
    // The total of RL column l25col1 of the return.
    virtual std::optional<double> RedditoL25() = 0;
};

// The reader over the return's own rows (key1 = the return's key, "..._2" apart from the plain
// code): the dependants (table 72) read once, on the first rule that needs them.
class TFamiliariAddizionaleArchivio final : public IFamiliariAddizionale {
public:
    explicit TFamiliariAddizionaleArchivio(QString Key1);
    std::optional<QList<TFamiliareAddizionale>> Familiari() override;
    std::optional<double> RedditoL25() override;

private:
    QString FKey1;
    bool FLetti = false;
    std::optional<QList<TFamiliareAddizionale>> FFamiliari;
};

// The figures of the return the rules read.
struct TDatiAddizionaleRegionale {
    QString RegionCode;         // "1" to "21" ("06" too); anything else charges nothing
    bool Concordato = false;    // two-year arrangement: the income limits test AltIncome
    int SpecialCase = 0;        // the special-case code chosen in RV (0 none)
    int Children = 0;           // number of children of the return
    double RC016 = 0;           // incomes under substitute tax of RC
    double LM38 = 0;            // incomes of LM under the flat regime
    double FlatTaxIncomes = 0;  // incomes under flat taxes
    double DeductionIncome = 0; // the income on which the deduction coefficient depends
    double Taxable = 0;         // the taxable income of the surcharges
    double AltIncome = 0;       // the reference income of the arrangement
};

// The regional surcharge, not rounded.
double ComputeRegionalSurcharge(const TDatiAddizionaleRegionale& Dati, IFamiliariAddizionale& Familiari);

// ---- The family amounts the rules deduct ----

// Amount a per child ("F") and b per disabled child ("D"), weighted by the months and, without the
// marker "C", by the share. With SoloMinori only lines without a code, or whose 16-character code
// shows a birth year 06 to 24, count.
double ImportoFamiliariMesi(const QList<TFamiliareAddizionale>& Familiari, double a, double b, bool SoloMinori);
// Amount a per child and b per disabled child weighted by the share (1 with the marker "C"),
// months aside; a child listed twice counts once, with its larger share.
double ImportoFamiliariQuota(const QList<TFamiliareAddizionale>& Familiari, double a, double b);
// Whether another line holds the code of line Indice with a strictly larger share.
bool NeEsisteUnAltro(const QList<TFamiliareAddizionale>& Familiari, qsizetype Indice);
// The distinct disabled children taken at 100 % or with the marker "C"; a line without a code is
// a dependant of its own.
int ContaFigliDisabili(const QList<TFamiliareAddizionale>& Familiari);
// The coefficient that scales the deductions of two regions by the income: 0 to 1, four decimals.
double CoefficienteDetrazione(int Figli, double DeductionIncome);

// ---- The schedules ----

// A bracket up to Limite (an income equal to it belongs here): the amount due at its lower bound
// plus the rate, in percent, on the part above that bound.
struct TScaglioneRegionale {
    double Limite;
    double Aliquota;
    double Importo;
};
struct TTariffaRegionale {
    int Regione;
    std::span<const TScaglioneRegionale> Scaglioni;
};
// The schedules of the regions charged by brackets or one rate, in region order.
std::span<const TTariffaRegionale> TariffeRegionali();
