// Quadro RN: the two employment bonuses, the credits the tax did not absorb and the deductible
// charges left over when the taxable income is nil.

#include "computation/Y317RN.h"
#include "computation/Y317RNCampi.h"

#include "computation/Y317Formule.h"
#include "framework/LibImporti.h"
#include "masks/LibMaskFormCampi.h"

#include <algorithm>
#include <cmath>

namespace LocaliY317RNBonus {
namespace {

using namespace CampiRN;

// Above this income of employment net of the main home no bonus is due (art. 1 D.L. 3/2020).
inline constexpr double LimiteBonusPieno = 15000;
inline constexpr double LimiteBonus = 28000;
inline constexpr double Bonus = 1200;

double RedditoBonus(const TTotaliRN& T) {
    return F(cRedditoRiferimento) - F(cAbitazionePrincipale) + T.ValoreRC("rc014_3_19") + T.ValoreRC("rc014_6_21");
}

// The gross tax on E and the employment deduction on E for the year's days.
struct TImpostaDetrazione {
    double Imposta = 0, Detrazione = 0;
};
TImpostaDetrazione ImpostaEDetrazione(const TTotaliRN& T, double E) {
    double minimo = 0, base = 0;
    return {CalcolaImpostaLorda(365, 365, E),
            CalcolaDetrazioneLavoroDipendente(GetMaskInteger(cGiorniLavoro), T.FlagRCDeterminato,
                                              T.FlagRCIndeterminato, E, minimo, base)};
}

// Whether the tax on E exceeds the employment deduction less 75 for the year's days. The law
// compares the exact amounts (art. 1 c. 1 D.L. 3/2020): 1,880.02 of tax against 1,880.00 gives
// the bonus, which a comparison in whole euro would lose.
bool ImpostaCapienteTrattamento(const TTotaliRN& T, double E) {
    const TImpostaDetrazione d = ImpostaEDetrazione(T, E);
    return d.Imposta - (d.Detrazione - double(GetMaskInteger(cGiorniLavoro)) / 365 * 75) > 0;
}

// The second bonus compares the two amounts in whole euro.
bool ImpostaCapienteSecondoBonus(const TTotaliRN& T, double E) {
    const TImpostaDetrazione d = ImpostaEDetrazione(T, E);
    return Arrotonda(d.Imposta) - Arrotonda(d.Detrazione) > 0;
}

double TotaleDetrazioni(const TTotaliRN& T) {
    const TTotaliRP& rp = T.RP;
    return F(cDetrazioneConiuge) + F(cDetrazioneFigli) + F(cDetrazioneAltriFamiliari) + F(cDetrazioneLavoro) +
           rp.E4Rate234 + rp.E5Rate234 + rp.E6Rate234 + rp.E7Detrazione + rp.E8E13Codice10 + rp.E8E13Codice11 +
           rp.RateSezIIIAnte2022 + rp.RataPcc + rp.RataArr + rp.RataGiov + rp.RataIva + rp.RateSezIVAnte2022;
}

// The bonus due G against the amount already received: what is still to receive or to give back.
void ScriviEsito(int Spettante, int DaRicevere, int DaRestituire, double G, double Saldo) {
    Scrivi(Spettante, G);
    Scrivi(DaRicevere, Saldo > 0 ? Saldo : 0);
    Scrivi(DaRestituire, Saldo < 0 ? -Saldo : 0);
}

void ResiduiOneri(const TTotaliRN& T) {
    static const int Campi[] = {cOnereE33, cOnereE36_3, cOnereE34_3, cOnereE36_4,
                                cOnereE34_4, cOnereE36_5, cOnereE34_5, cOnereE36_6};
    for (const int c : Campi)
        Scrivi(c, 0);
    if (F(cRedditoImponibile) > 0)
        return;
    const TTotaliRP& rp = T.RP;
    const double w = rp.TotaleE33E36;
    const double e = Pavimento(w + F(cImportiAggiunti) + F(cRedditoComplessivo) - F(cAbitazionePrincipale) -
                               F(cOneriDeducibili));
    double resto = Pavimento(w - e);
    const double oneri[] = {rp.e33_3, rp.e36_3, rp.e34_3, rp.e36_4, rp.e34_4, rp.e36_5, rp.e34_5, rp.e36_6};
    for (int i = 0; i < int(std::size(Campi)); ++i) {
        Scrivi(Campi[i], std::min(oneri[i], resto));
        resto = Pavimento(resto - F(Campi[i]));
    }
}

} // namespace
} // namespace LocaliY317RNBonus

void CalcoloBonusLavoro() {
    using namespace LocaliY317RNBonus;
    const TTotaliRN& t = TotaliRN();
    const double a = RedditoBonus(t);
    const double b = F(cEsenteNetto) > LimiteRedditoEsente ? F(cEsenteLavoro) : 0;
    const double c = Pavimento(t.RedditiRCTipo4 - 7500);
    const double d = t.RedditiRCTipo2 + b + c + (t.RedditiRCTipo8e9 - t.ValoreRC("rc005000_24")) -
                     t.ValoreRC("rc005000_16");
    const double e = d + t.ValoreRC("rc004003") + t.ValoreRC("rc016003_24");
    const double ricevuto = t.ValoreRC("rc014_4_21");
    const int giorni = GetMaskInteger(cGiorniLavoro);
    if (d > 0 && ImpostaCapienteTrattamento(t, e)) {
        if (a <= LimiteBonusPieno) {
            const double g = double(giorni) * Bonus / 365;
            ScriviEsito(cBonusSpettante, cBonusDaRicevere, cBonusDaRestituire, g, g - ricevuto);
            return;
        }
        // Kept as the rule has it: the reduced bonus for incomes from 15000 to 28000 is scaled
        // by the days worked.
        const double x = Pavimento(TotaleDetrazioni(t) - F(cImpostaLorda));
        if (a <= LimiteBonus && x > 0) {
            const double g = double(giorni) * std::min(x, Bonus) / 365;
            ScriviEsito(cBonusSpettante, cBonusDaRicevere, cBonusDaRestituire, g, g - ricevuto);
            return;
        }
    }
    Scrivi(cBonusSpettante, 0);
    Scrivi(cBonusDaRicevere, 0);
    Scrivi(cBonusDaRestituire, ricevuto);
}

void CalcoloSecondoBonus() {
    using namespace LocaliY317RNBonus;
    const TTotaliRN& t = TotaliRN();
    Scrivi(cBonus2Spettante, 0);
    Scrivi(cBonus2DaRicevere, 0);
    Scrivi(cBonus2DaRestituire, t.ValoreRC("rc014_6_25"));
    if (t.ValoreRC("rc014_5_25") <= 0)
        return;
    const double e = t.ValoreRC("rc014_5_25") + t.ValoreRC("rc004003") + t.ValoreRC("rc016003_24");
    if (!ImpostaCapienteSecondoBonus(t, e) || RedditoBonus(t) > LimiteBonus)
        return;
    const double m = 100 * t.ValoreRC("rc014_8_25") / 365;
    const double o = Arrotonda(m - t.ValoreRC("rc014_6_25"));
    ScriviEsito(cBonus2Spettante, cBonus2DaRicevere, cBonus2DaRestituire, m, o);
}

void CalcoloResiduiCrediti() {
    using namespace LocaliY317RNBonus;
    const TTotaliRN& t = TotaliRN();
    for (const int c : {cResiduoE1, cResiduoPrimaCasa, cResiduoErogazioni, cResiduoCanoni, cResiduoMediazioni,
                        cResiduoCodice16, cResiduoCodice17, cResiduoCodice18})
        Scrivi(c, 0);
    const double x = F(cTotaleDetrazioni) + F(cCreditoE1) - F(cImpostaLorda);
    if (x > 0)
        Scrivi(cResiduoE1, std::min(x, F(cCreditoE1)));
    // Each credit takes what the tax left after the earlier ones; what does not fit is residual.
    const std::pair<double, int> crediti[] = {
        {F(cCreditoPrimaCasa), cResiduoPrimaCasa},
        {F(cCreditoErogazioni), cResiduoErogazioni},
        {F(cCreditoCanoni), cResiduoCanoni},
        {F(cCreditoMediazioni), cResiduoMediazioni},
        {F(cCreditoCodice16) + t.CodiceCR(16, 2), cResiduoCodice16},
        {F(cCreditoCodice17), cResiduoCodice17},
        {F(cCreditoCodice18), cResiduoCodice18},
    };
    double spazio = F(cImpostaLorda) - F(cTotaleDetrazioni);
    for (const auto& [credito, residuo] : crediti) {
        const double r = spazio <= 0 ? credito : std::max(credito - spazio, 0.0);
        Scrivi(residuo, r);
        spazio -= credito - r;
    }
    ResiduiOneri(t);
    Scrivi(cCodice3Residuo, F(cCodice3) - F(cCodice3Fruito));
    Scrivi(cAltroCreditoAResiduo, F(cAltroCreditoA) - F(cAltroCreditoAFruito));
}
