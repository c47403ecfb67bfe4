#pragma once

// The family dependants: the spouse, the first child, further children and other dependants of a
// return, with the months they were dependent, the share of the deduction and the months after
// their 21st birthday; from them the theoretical deductions that the tax computation reads.
//
// The month and deduction rules are plain functions of values, so the section, the computation
// and the year transfer share them without a mask.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

struct TDescrittoreQuadro;

// Months as the mask holds them: empty or "0" for none, "01" to "12" (a single digit too); any
// other text (months "13", "abc", "-5") cannot be read.
std::optional<int> LeggiMesi(QStringView Testo);
// A share in percent, with "," or "." as the decimal sign, from 0 to 100; any other text cannot be
// read.
std::optional<double> LeggiPercentuale(QStringView Testo);

// The months of the tax year in which the holder of the code was 21 or older: "0" for none, else
// "01" to "12". A code that is not 16 characters, or whose year cannot be read, gives "0".
QString CalcolaMesiOltre21Anni(QStringView CodiceFiscale);
// The months of the tax year from the holder's birth: fewer than 12 only for a child born in the
// tax year; "0" for a code that is not 16 characters.
QString CalcolaMesiDallaNascita(QStringView CodiceFiscale);

// The spouse deduction for the months of dependency (0 to 12; any other value counts 0) at the
// reference income. Income 0 or below gives 0.
double CalcolaDetrazioneConiuge(int Mesi, double Reddito);

// One dependant line (lines 2 to 5 of the family prospect).
struct TRigoFamiliare {
    QString Relazione;           // "F" child, "D" disabled child, "A" other dependant
    int Mesi = 0;                // months of dependency
    int MesiMag21 = 0;           // of which after the 21st birthday
    bool ConiugeAssente = false; // code "C": the child takes the spouse's deduction
    double Percentuale = 0;      // share of the deduction, 0 to 100
};

// What one line adds: its nominal amount (before the income coefficient, shown beside the line)
// and its share of the children's or of the other dependants' total.
struct TDetrazioneRigo {
    double Nominale = 0;
    double Figli = 0;
    double Altri = 0;
};

// The deduction of one line at the reference income; FigliMag21 is the number of children with
// months over 21, on which the children's coefficient depends. Months outside 0 to 12, shares
// outside 0 to 100, an unknown relation or an income of 0 or below add nothing.
TDetrazioneRigo CalcolaDetrazioneFamiliare(const TRigoFamiliare& Rigo, double Reddito, int FigliMag21);

// ---- The section's mask (table IdRes 72, one element per spouse line and four dependant lines) ----
inline constexpr int IdResFamiliari = 72;
inline constexpr int IdMaskElemento = 15;
inline constexpr int IdMaskConiuge = 103;
inline constexpr int IdMaskCodFiscConiuge = 104;
inline constexpr int IdMaskMesiConiuge = 105;
// Lines 2 to 5: seven fields each from the line's relation on, in this order.
inline constexpr int IdMaskRelazioneRigo2 = 106;
inline constexpr int CampiPerRigo = 7;
enum TCampoRigo : int { crRelazione, crCodFisc, crMesi, crPercentuale, crConiugeAssente, crAffidamento, crMesiMag21 };
inline constexpr int IdMaskCampoRigo(int Rigo, TCampoRigo Campo) {
    return IdMaskRelazioneRigo2 + (Rigo - 2) * CampiPerRigo + Campo;
}
inline constexpr int IdMaskReddito = 134;
inline constexpr int IdMaskNumeroFigli = 135;
inline constexpr int IdMaskFigliAffido = 136;
inline constexpr int IdMaskFigliMag21 = 137;
inline constexpr int IdMaskDetrazioneRigo2 = 138;
inline constexpr int IdMaskDetrazioneConiuge = 142;
inline constexpr int IdMaskDetrazioneFigli = 143;
inline constexpr int IdMaskDetrazioneAltri = 144;

// ---- The dependants of a return as stored or on the mask ----

// One of lines 2 to 5 as the mask holds it (the share as the text of its number).
struct TRigoElemento {
    QString Relazione;
    QString CodFisc;
    QString Mesi;
    QString Percentuale;
    QString ConiugeAssente;
    QString Affidamento;
    QString MesiMag21;
};

struct TElementoFamiliari {
    QString Key1;
    int Numero = 0;
    QString Coniuge;
    QString CodFiscConiuge;
    QString MesiConiuge;
    std::array<TRigoElemento, 4> Righi; // lines 2 to 5
    QString FigliAffido;
};

// The children of the elements given: the distinct codes of the lines "F" and "D" with a code,
// and of those with months over 21 the distinct codes plus the lines without a code.
struct TConteggioFigli {
    int Figli = 0;
    int FigliMag21 = 0;
};
TConteggioFigli ContaFigli(const QList<TElementoFamiliari>& Elementi);

// The elements of the return Key1 in element order; none when the read failed (its error shown).
std::optional<QList<TElementoFamiliari>> LeggiElementiFamiliari(const QString& Key1);

// The months one dependant is claimed for across every return of the archive: each line with the
// code adds its months, in proportion to its share unless it takes the spouse's deduction ("C");
// with the returns (key1) of the rows read, in the order read. One statement, the code bound, on
// the code columns the definition indexes; none when the read failed (its error shown).
struct TMediaPonderata {
    double Mesi = 0;
    QStringList Dichiarazioni;
};
std::optional<TMediaPonderata> LeggiMediaPonderata(const QString& CodFisc);
// Points out a dependant claimed for more than 12 months across the archive.
void ControllaMediaPonderata(const QString& CodFisc);

// The check after a save of the dependants, inside its transaction: each code's weighted months
// across the archive, and the foster children of the current return against its children without
// a code. 2 when the save must be rolled back (the error shown), else 0.
int ControllaFamiliari();

// Builds the temporary table NomeTabella of the dependants of the return Key1, one row per filled
// line (the spouse's with relation "C"), ordered by birth through its column DataNasc; with
// ConMaschera the current mask's element comes first and stands for its stored version.
bool CreaTemporaneaFamiliari(const QString& Key1, bool ConMaschera, const QString& NomeTabella);

// The dependants' section as its window opens it.
const TDescrittoreQuadro& DescrittoreQuadroFamiliari();
// Opens the dependants of the current return.
bool ApriMascheraFamiliari();
// Recomputes and saves every element of the current return without showing the mask.
bool RicalcolaMascheraFamiliari();
