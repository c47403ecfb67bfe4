#include "sections/QuadroRC.h"

#include "framework/LibImporti.h"

#include <algorithm>
#include <cmath>

namespace {

// The fields come from user input and imports: NaN or an infinity would run through every
// comparison below unnoticed and end in the stored results.
double Finito(double Valore) { return std::isfinite(Valore) ? Valore : 0.0; }

constexpr double LimitePremiBase = 3000;
constexpr double LimitePremiMaggiorato = 4000;
constexpr double AliquotaSostitutiva = 0.05;

} // namespace

TRisultatoPremiRisultato CalcolaPremiRisultato(const TDatiPremiRisultato& Dati) {
    const double p902 = Finito(Dati.c902);
    const double p903 = Finito(Dati.c903);
    const double p904 = Finito(Dati.c904);
    const double p905 = Finito(Dati.c905);
    const double p1905 = Finito(Dati.c1905);
    const bool maggiorato = Dati.c901 == QLatin1String("2");
    const bool base = Dati.c901 == QLatin1String("1");

    TRisultatoPremiRisultato r;
    const double a2 = maggiorato ? p905 : 0.0;
    const double b2 = maggiorato ? p1905 : 0.0;
    double a1 = base ? p905 : 0.0;
    double b1 = base ? p1905 : 0.0;

    if (Dati.c1908) {
        r.c908 = p903 + a1 + a2;
        r.c911 = p904;
        return r;
    }

    b1 = std::min(b1, LimitePremiBase);
    // The raised limit follows the bonuses themselves between 3,000 and 4,000 euro. Every S above
    // 3,000 counts: leaving a gap up to 3,001 made the limit 0 there and invented a taxable excess.
    const double s = maggiorato ? p902 + p903 + p905 + p1905 : 0.0;
    const double limite = std::clamp(s, LimitePremiBase, LimitePremiMaggiorato);
    const double residuo = limite - b1 - b2;

    double eccedenza = 0;
    if (a1 > LimitePremiBase) {
        eccedenza = a1 - LimitePremiBase;
        a1 = LimitePremiBase;
    }
    const double totale = a1 + a2;
    const bool oltre = totale > residuo;
    const double capienza = oltre ? 0.0 : residuo - totale;
    const double ordinari = oltre ? totale - residuo + eccedenza : eccedenza;

    r.c908 = ordinari;
    if (Dati.c906) {
        r.c908 = oltre ? ordinari + p903 : p903;
        r.c911 = p904;
    }
    if (!Dati.c907) return r;

    double differenza;
    if (p903 <= capienza) {
        const double sostitutiva = std::min(capienza - p903, p902);
        r.c909 = sostitutiva;
        differenza = std::min(sostitutiva + p903, capienza) * AliquotaSostitutiva - p904;
    } else {
        r.c908 = oltre ? ordinari + p903 : p903 - capienza;
        differenza = capienza * AliquotaSostitutiva - p904;
    }
    if (differenza > 0) r.c910 = differenza;
    if (differenza < 0) r.c911 = -differenza;
    return r;
}

TRisultatoSecondaAgevolazione CalcolaSecondaAgevolazione(const TDatiSecondaAgevolazione& Dati) {
    const double p2410 = Finito(Dati.c2410);
    const double p2420 = Finito(Dati.c2420);
    const double p2430 = Finito(Dati.c2430);

    TRisultatoSecondaAgevolazione r;
    const double massimo = RoundAmount(0, Finito(Dati.c2400) * 0.25);
    if (Dati.c2450) {
        const double importo = p2410 + p2420;
        double agevolato;
        if (importo <= massimo) {
            agevolato = importo;
            r.c2480 = p2410;
        } else {
            agevolato = massimo;
            const double eccesso = importo - massimo - p2410;
            if (eccesso >= 0)
                r.c2470 = eccesso;
            else
                r.c2480 = std::min(-eccesso, p2410);
        }
        const double differenza = RoundAmount(0, agevolato * AliquotaSostitutiva) - p2430;
        if (differenza > 0)
            r.c2490 = differenza;
        else
            r.c2500 = -differenza;
        r.c2510 = agevolato;
    }
    if (Dati.c2440 || Dati.c2460) {
        r.c2490 = p2420;
        r.c2500 = p2430;
    }
    return r;
}
