/*
 * Works out the gross tax, the deductions and the taxable land income from the arguments alone,
 * with no state kept between calls. Each deduction picks a band by income; the sloping bands go
 * through Coefficiente and ConCoefficiente, and Rapporta scales by days where days count. The
 * minimum and base that the employment and pension deductions hand out are what
 * RipartisciDetrazioneImporti later weighs against each other. Only RipartisciDetrazione touches
 * the mask.
 */
#include "computation/Y317Formule.h"

#include "framework/LibImporti.h"
#include "masks/LibMaskFormCampi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace LocaliY317Formule {
namespace {

// Brackets of the gross tax: the limits and the tax already due at each.
constexpr double PrimoScaglione = 28000;
constexpr double SecondoScaglione = 50000;
// These follow from the limits and the rates in CalcolaImpostaLorda and must change with them:
// 28000 x 23 % = 6440, and 6440 + 22000 x 35 % = 14140.
constexpr double ImpostaPrimoScaglione = 6440;
constexpr double ImpostaSecondoScaglione = 14140;

constexpr int GiorniAnno = 365;
// Five decimals, as the amount columns hold them; the coefficient keeps four.
constexpr std::int64_t UnitaReddito = 100000;
constexpr std::int64_t UnitaCoefficiente = 10000;

int GiorniValidi(int Giorni) {
    return Giorni > 0 ? Giorni : 0;
}

// The band coefficient (Limite - R) / Ampiezza in ten-thousandths, rounded half up from the exact
// quotient of R read to five decimals; 0 at the upper limit and beyond. R lies inside the band,
// above 0 and below Limite, so the integers stay small.
std::int64_t Coefficiente(double R, std::int64_t Limite, std::int64_t Ampiezza) {
    const auto reddito = std::int64_t(R * double(UnitaReddito) + 0.5);
    const std::int64_t resto = Limite * UnitaReddito - reddito;
    if (resto <= 0)
        return 0;
    const std::int64_t ampiezza = Ampiezza * UnitaReddito;
    // Both sides are doubled so that adding one ampiezza rounds half up in integers: R 20000 with
    // 28000 and 13000 is 8000 / 13000, giving 6154.
    return (resto * UnitaCoefficiente * 2 + ampiezza) / (ampiezza * 2);
}

// Fisso + Variabile x the coefficient, from the exact sum in ten-thousandths.
double ConCoefficiente(std::int64_t Fisso, std::int64_t Variabile, std::int64_t Coeff) {
    return double(Fisso * UnitaCoefficiente + Variabile * Coeff) / double(UnitaCoefficiente);
}

double Rapporta(double Importo, int Giorni) {
    return Importo * Giorni / GiorniAnno;
}

} // namespace
} // namespace LocaliY317Formule

double CalcolaImpostaLorda(int D, int N, double R) {
    using namespace LocaliY317Formule;
    D = GiorniValidi(D);
    if (!std::isfinite(R) || R <= 0 || D == 0)
        return 0;
    if (N <= 0)
        N = GiorniAnno;
    // The cast keeps the division from truncating. For 73 days of 365 f is 0.2 and the limits are
    // 5600 and 10000, so R 8000 owes 2400 x 35 % + 6440 x 0.2 = 2128.
    const double f = double(D) / N;
    const double limite1 = PrimoScaglione * f;
    const double limite2 = SecondoScaglione * f;
    double imposta;
    if (R <= limite1)
        imposta = R * 23 / 100;
    else if (R <= limite2)
        imposta = (R - limite1) * 35 / 100 + ImpostaPrimoScaglione * f;
    else
        imposta = (R - limite2) * 43 / 100 + ImpostaSecondoScaglione * f;
    return RoundAmount(1, imposta);
}

double CalcolaDetrazioneLavoroDipendente(int Giorni, bool TempoDeterminato, bool, double R, double& Minimo,
                                         double& BaseRapportata) {
    using namespace LocaliY317Formule;
    Minimo = 0;
    BaseRapportata = 0;
    Giorni = GiorniValidi(Giorni);
    if (Giorni == 0 || !std::isfinite(R))
        return 0;
    // Incomes of 0 or less also end here, so Coefficiente never sees them. 100 days give a base of
    // 535.62, hence 690; the base passes that minimum from 129 days, and 1380 from 258.
    if (R <= 15000) {
        BaseRapportata = Rapporta(1955, Giorni);
        Minimo = TempoDeterminato ? 1380 : 690;
        return BaseRapportata >= Minimo ? BaseRapportata : Minimo;
    }
    // The 65 is added after the scaling, so it is not reduced by days. It covers incomes above
    // 25000 up to 35000 and therefore straddles this band and the next.
    if (R <= 28000)
        return Rapporta(ConCoefficiente(1910, 1190, Coefficiente(R, 28000, 13000)), Giorni) + (R > 25000 ? 65 : 0);
    if (R <= 50000)
        return Rapporta(ConCoefficiente(0, 1910, Coefficiente(R, 50000, 22000)), Giorni) + (R <= 35000 ? 65 : 0);
    return 0;
}

double CalcolaDetrazionePensioneGiorni(int Giorni, int, double& Minimo, double R, double& BaseRapportata) {
    using namespace LocaliY317Formule;
    Minimo = 0;
    BaseRapportata = 0;
    Giorni = GiorniValidi(Giorni);
    if (Giorni == 0 || !std::isfinite(R))
        return 0;
    if (R <= 8500) {
        // The product is exact in integers, leaving a single rounding in the division; 134 days
        // are the first to exceed 713.
        BaseRapportata = double(std::int64_t(Giorni) * 1955) / GiorniAnno;
        Minimo = 713;
        return BaseRapportata > Minimo ? BaseRapportata : Minimo;
    }
    // The 50 is likewise whole whatever the days, for incomes above 25000 up to 29000 across the
    // two bands.
    if (R <= 28000)
        return Rapporta(ConCoefficiente(700, 1255, Coefficiente(R, 28000, 19500)), Giorni) + (R > 25000 ? 50 : 0);
    if (R <= 50000)
        return Rapporta(ConCoefficiente(0, 700, Coefficiente(R, 50000, 22000)), Giorni) + (R <= 29000 ? 50 : 0);
    return 0;
}

double CalcolaDetrazionePensione(bool Spetta, double R) {
    using namespace LocaliY317Formule;
    if (!Spetta || !std::isfinite(R))
        return 0;
    if (R <= 8500)
        return 1955;
    // Same bands and constants as CalcolaDetrazionePensioneGiorni; a change there belongs here
    // too.
    if (R <= 28000)
        return ConCoefficiente(700, 1255, Coefficiente(R, 28000, 19500));
    if (R <= 50000)
        return ConCoefficiente(0, 700, Coefficiente(R, 50000, 22000));
    return 0;
}

double CalcolaDetrazioneAltriRedditi(bool Spetta, double R) {
    using namespace LocaliY317Formule;
    if (!Spetta || !std::isfinite(R))
        return 0;
    if (R <= 5500)
        return 1265;
    // R 16750 has coefficient 0.5: 500 + 382.50, plus the 50 of its range, is 932.50.
    if (R <= 28000)
        return ConCoefficiente(500, 765, Coefficiente(R, 28000, 22500)) + (R > 11000 && R <= 17000 ? 50 : 0);
    if (R <= 50000)
        return ConCoefficiente(0, 500, Coefficiente(R, 50000, 22000));
    return 0;
}

std::optional<TDetrazioniRipartite> RipartisciDetrazioneImporti(double MinimoLavoro, double BaseLavoro,
                                                                 double MinimoPensione, double BasePensione) {
    MinimoLavoro = ImportoPositivo(MinimoLavoro);
    MinimoPensione = ImportoPositivo(MinimoPensione);
    if (MinimoLavoro == 0 || MinimoPensione == 0)
        return std::nullopt;
    BaseLavoro = ImportoPositivo(BaseLavoro);
    BasePensione = ImportoPositivo(BasePensione);
    // The minimum is granted once: the larger one, the employment one when they are equal.
    if (MinimoLavoro >= MinimoPensione)
        MinimoPensione = 0;
    else
        MinimoLavoro = 0;
    // One of the two minimums is now 0. Minimums 690 and 713 with bases 300 and 200 give 0 and
    // 713; with bases 400 and 350 the bases stand, as they do on a tie.
    if (MinimoLavoro + MinimoPensione > BaseLavoro + BasePensione)
        return TDetrazioniRipartite{MinimoLavoro, MinimoPensione};
    return TDetrazioniRipartite{BaseLavoro, BasePensione};
}

void RipartisciDetrazione(int IdMaskLavoro, int IdMaskPensione, double, double MinimoLavoro, double BaseLavoro,
                          double MinimoPensione, double BasePensione) {
    // Without a split both fields keep what they hold.
    const auto importi = RipartisciDetrazioneImporti(MinimoLavoro, BaseLavoro, MinimoPensione, BasePensione);
    if (!importi)
        return;
    SetMaskFloat(IdMaskLavoro, importi->Lavoro);
    SetMaskFloat(IdMaskPensione, importi->Pensione);
}

void CalcolaImponibileTerreniIAP(double& Dominicale, double& Agrario, double& NonTassato, double DominicaleFinora,
                                 double AgrarioFinora, double NonTassatoFinora, double DominicaleIAP,
                                 double AgrarioIAP) {
    constexpr double Esente = 10000;
    constexpr double MetaTassata = 15000;
    DominicaleIAP = ImportoPositivo(DominicaleIAP);
    AgrarioIAP = ImportoPositivo(AgrarioIAP);
    const double totale = DominicaleIAP + AgrarioIAP;
    double imponibile = 0;
    // Above 15000 the middle band adds a fixed 2500: a total of 20000 is taxed on 7500, one of
    // 12000 on 1000.
    if (totale > MetaTassata)
        imponibile = totale - MetaTassata + (MetaTassata - Esente) / 2;
    else if (totale > Esente)
        imponibile = RoundAmount(0, (totale - Esente) / 2);
    // Guards the division when there is no land income.
    const double quotaDominicale = totale > 0 ? DominicaleIAP / totale : 0;
    const double dominicale = RoundAmount(0, imponibile * quotaDominicale);
    Dominicale = ImportoPositivo(DominicaleFinora) + dominicale;
    // The agrarian part is the remainder, so the two parts add up to the taxable amount: 12000 and
    // 8000 give 4500 and 3000, with 12500 exempt. Rounding can lift the dominical part above a
    // taxable amount with cents, hence the floor at 0.
    Agrario = ImportoPositivo(AgrarioFinora) + std::max(imponibile - dominicale, 0.0);
    NonTassato = ImportoPositivo(NonTassatoFinora) + totale - imponibile;
}
