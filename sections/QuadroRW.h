#pragma once

// Section RW: the assets held abroad, five modules (lines) per element, and the taxes on them: the
// tax on the value of foreign financial assets (IVAFE), on foreign real estate (IVIE) and on
// crypto-assets, each net of the module's credits. The first element carries the totals of the
// whole section with last year's excess, the amounts added and the advances paid, and the two
// advance instalments of the crypto-asset tax. The arithmetic of a module and of the totals is
// kept apart from the mask so that every case can be shown without a window.

#include <QString>

#include <array>
#include <optional>

struct TDescrittoreQuadro;

inline constexpr int IdResRW = 92;

namespace CampoRW {
inline constexpr int Elemento = 15;
inline constexpr int NumeroModuli = 5;
// The first field of each module; the others sit at fixed offsets from it.
inline constexpr int Basi[NumeroModuli] = {103, 129, 155, 181, 207};
// Each module's mark of the 0.4 % IVAFE rate.
inline constexpr int AliquotaMaggiorata[NumeroModuli] = {1224, 1484, 1744, 2004, 2264};
inline constexpr int TitoloPossesso = 0;
inline constexpr int TipoContribuente = 1;
inline constexpr int CodiceBene = 2;
inline constexpr int Quota = 4;
inline constexpr int Criterio = 5;
inline constexpr int Valore = 7;
inline constexpr int ValoreMassimo = 8;
inline constexpr int Giorni = 9;
inline constexpr int Mesi = 10;
inline constexpr int Credito = 11;
inline constexpr int DetrazioneIVIE = 12;
inline constexpr int QuadriCompilati = 13;
inline constexpr int ImportoTitolare = 14;
inline constexpr int SoloMonitoraggio = 15;
inline constexpr int IVAFE = 20;
inline constexpr int IVAFENetta = 21;
inline constexpr int IVIE = 22;
inline constexpr int IVIENetta = 23;
inline constexpr int Cripto = 24;
inline constexpr int CriptoNetta = 25;
// The totals of the first element: per tax its total, last year's excess, the amount added, the
// advances paid, the amount due and the credit, from these first fields on.
inline constexpr int TotaliIVAFE = 233;
inline constexpr int TotaliIVIE = 239;
inline constexpr int TotaliCripto = 245;
inline constexpr int PrimoAcconto = 300;
inline constexpr int SecondoAcconto = 301;
} // namespace CampoRW

// A module's values. Days and months are none when the field is empty.
struct TModuloRW {
    QString TipoContribuente;
    QString Codice;
    double Quota = 0;
    double Valore = 0;
    double ValoreMassimo = 0;
    std::optional<int> Giorni;
    std::optional<int> Mesi;
    double Credito = 0;
    double DetrazioneIVIE = 0;
    double ImportoTitolare = 0;
    bool SoloMonitoraggio = false;
    bool AliquotaMaggiorata = false;
    double IVAFE = 0;
    double IVAFENetta = 0;
    double IVIE = 0;
    double IVIENetta = 0;
    double Cripto = 0;
    double CriptoNetta = 0;
};

// The fixed IVAFE of a current account of the model code: 34.20 for "ZOV", 100 for any other.
double ImportoFissoContoCorrente(const QString& Sigla);

// A module's calcolo: days and months within the asset's kind and their limits, the three taxes
// and their nets, the credit within the three taxes. Unrounded; inputs that are not finite count
// as 0, so every result is finite.
TModuloRW CalcolaModuloRW(TModuloRW Modulo, const QString& Sigla);

// One tax's line of the totals: the total (the nets of every module), last year's excess, the
// amount added, the advances paid; the due amount and the credit are worked out.
struct TImpostaRW {
    double Totale = 0;
    double Eccedenza = 0;
    double Aggiunto = 0;
    double Acconti = 0;
    double Debito = 0;
    double Credito = 0;
};
struct TTotaliRW {
    std::array<TImpostaRW, 3> Imposte; // IVAFE, IVIE, crypto-assets
    double PrimoAcconto = 0;
    double SecondoAcconto = 0;
};

// The balance of each tax, and the advance instalments of the crypto-asset tax on its due amount
// at the percentages given (none when ConAcconti is false: a model other than "ZOV").
TTotaliRW CalcolaTotaliRW(TTotaliRW Totali, bool ConAcconti, double PercPrima, double PercSeconda);

// After an element is saved or deleted: the totals of every element's nets written onto the
// return's first element (one summed read, one keyed update; nothing without a first element).
// False when either statement failed, after the database layer has said why.
bool AggiornaTotaliSuPrimoElemento();

const TDescrittoreQuadro& QuadroRW();
// Opens the section (dispatcher number 403; the dispatcher checks the frontispiece's RW box).
bool ApriQuadroRW();
