#pragma once

// Section RC: employment and pension income, one element per employer's certification. Its two
// reduced-rate computations (performance bonuses, then the second one of fields 2400 to 2510) are
// plain arithmetic on the element's fields, kept apart from the mask so that every case can be
// shown without a window. Members are named after the field they carry.

#include <QString>

// The performance bonuses of one element: the limit code 901 ("1" for 3,000 euro, "2" for 4,000),
// the amounts 902 to 1905 and the boxes 906, 907, 1908 (true when ticked).
struct TDatiPremiRisultato {
    QString c901;
    double c902 = 0;
    double c903 = 0;
    double c904 = 0;
    double c905 = 0;
    double c1905 = 0;
    bool c906 = false;
    bool c907 = false;
    bool c1908 = false;
};

struct TRisultatoPremiRisultato {
    double c908 = 0;
    double c909 = 0;
    double c910 = 0;
    double c911 = 0;
};

// Fields 908 to 911 from the element's bonus fields. An amount that is not a finite number counts
// as 0, so the results are always finite.
TRisultatoPremiRisultato CalcolaPremiRisultato(const TDatiPremiRisultato& Dati);

// The second reduced-rate computation of one element: amounts 2400 to 2430, boxes 2440 to 2460.
struct TDatiSecondaAgevolazione {
    double c2400 = 0;
    double c2410 = 0;
    double c2420 = 0;
    double c2430 = 0;
    bool c2440 = false;
    bool c2450 = false;
    bool c2460 = false;
};

struct TRisultatoSecondaAgevolazione {
    double c2470 = 0;
    double c2480 = 0;
    double c2490 = 0;
    double c2500 = 0;
    double c2510 = 0;
};

// Fields 2470 to 2510: at most a quarter of 2400 (whole euro) taxed at 5 %, the rest in the
// ordinary way, and the tax still due or to be credited against 2430. An amount that is not a
// finite number counts as 0.
TRisultatoSecondaAgevolazione CalcolaSecondaAgevolazione(const TDatiSecondaAgevolazione& Dati);
