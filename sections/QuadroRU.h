#pragma once

// Section RU: tax credits, one credit code per element. Each element makes the residue of its
// credit and the totals of its blocks; element 1 also sums the credits of the codes the summary
// counts, over every element, and applies the thresholds of 250,000 and 2,000,000 euro. The
// arithmetic is kept apart from the mask so that every case can be shown without a window.

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <span>

struct TDescrittoreQuadro;

inline constexpr int IdResRU = 89;
// The credit codes, with their descriptions.
inline const QString TabellaCodiciRU = QStringLiteral("tbgen_2025_tributi_ru");

namespace CampoRU {
inline constexpr int Elemento = 15;
inline constexpr int Codice = 103;
inline constexpr int Descrizione = 104;
inline constexpr int Residuo = 131;
inline constexpr int AltriCrediti = 245;
inline constexpr int PrimoRiepilogo = 246;
inline constexpr int UltimoRiepilogo = 262;
inline constexpr int Collegamento = 320;
} // namespace CampoRU

// The codes whose credits the summary of element 1 adds up.
std::span<const char* const> CodiciSommatiRU();
bool CodiceSommatoRU(const QString& Codice);

// What the ripresa of element 1 sums over the return's other elements.
struct TSommeRU {
    double A = 0; // the credits (ru002001) of the summed codes
    double B = 0; // the "23" amounts of the pairs of lines 523-526
    double C = 0; // the "23" amounts of the pairs of lines 527-530
    double D = 0; // ru003001 of the summed codes
    double E = 0; // ru005003 of the summed codes
};

using TValoriRU = std::map<int, double>;

struct TDatiRU {
    int Elemento = 1;
    QString Codice;
    // The codes of the eight code/amount pairs, by the code field's IdMask.
    QHash<int, QString> CodiciCoppie;
    TValoriRU Importi;
    TSommeRU Somme;
};

struct TRisultatoRU {
    // Every computed field, by IdMask; on an element after the first the summary block is not
    // among them: SvuotaRiepilogo says to empty it.
    TValoriRU Importi;
    bool SvuotaRiepilogo = false;
    // The lines cleared because negative, each followed by " - ".
    QString Azzerati;
    // 260 + 261 above the usable residue: the notice is due.
    bool SuperaResiduoUtilizzabile = false;
};

// The calcolo. Inputs that are not finite count as 0.
TRisultatoRU CalcolaRU(const TDatiRU& Dati);

// The save's warning for the lines the calcolo cleared; empty when none was.
QString AvvisoAzzeratiRU(const QString& Azzerati);

// The code fields' check tables, on the open mask: one read of the credit codes serves them all.
// Without the table the fields get none.
void SelezionaCodiceTributo();

const TDescrittoreQuadro& QuadroRU();
// Opens the section (dispatcher number 126).
bool ApriQuadroRU();
