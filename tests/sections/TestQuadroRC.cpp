// Section RC's two reduced-rate computations on their own: the performance bonuses (908 to 911)
// and the second one (2470 to 2510), from tables of cases, with the limit that follows the bonuses
// between 3,000 and 4,000 euro and the inputs that are not usable numbers.

#include "sections/QuadroRC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TDatiPremiRisultato Premi(const char* Limite, double p902, double p903, double p904, double p905, double p1905,
                          bool b906 = false, bool b907 = false, bool b1908 = false) {
    return {QString::fromLatin1(Limite), p902, p903, p904, p905, p1905, b906, b907, b1908};
}

struct TCasoPremi {
    const char* Nome;
    TDatiPremiRisultato Dati;
    TRisultatoPremiRisultato Atteso;
};

void Confronta(const TRisultatoPremiRisultato& r, const TRisultatoPremiRisultato& a, const char* Nome) {
    SCOPED_TRACE(Nome);
    EXPECT_DOUBLE_EQ(r.c908, a.c908);
    EXPECT_DOUBLE_EQ(r.c909, a.c909);
    EXPECT_DOUBLE_EQ(r.c910, a.c910);
    EXPECT_DOUBLE_EQ(r.c911, a.c911);
}

} // namespace

TEST(PremiRisultato, LimiteEccedenzaSostitutivaEImposta) {
    const TCasoPremi casi[] = {
        // A1 cut to 3,000: the 500 above it are taxed in the ordinary way.
        {"limite 3000, 905 3500", Premi("1", 0, 0, 0, 3500, 0), {500, 0, 0, 0}},
        // The raised limit follows the bonuses: 3,500 all within it.
        {"limite 4000, 905 3500", Premi("2", 0, 0, 0, 3500, 0), {0, 0, 0, 0}},
        {"limite 4000, oltre 4000", Premi("2", 0, 0, 0, 4500, 0), {500, 0, 0, 0}},
        // Room F 1000: 902 500 moves to the substitute rate, 5 % of 800 less 50 withheld is credited.
        {"907, imposta a credito", Premi("1", 500, 300, 50, 2000, 0, false, true), {0, 500, 0, 10}},
        // 903 500 above the room of 200: 300 taxed in the ordinary way, 5 % of 200 still due.
        {"907, 903 oltre la capienza", Premi("1", 0, 500, 0, 2800, 0, false, true), {300, 0, 10, 0}},
        // The bonuses exceed the room and 903 comes on top of the excess.
        {"907, oltre il residuo", Premi("1", 0, 100, 0, 2500, 1000, false, true), {600, 0, 0, 0}},
        {"906", Premi("1", 0, 200, 30, 1000, 0, true), {200, 0, 0, 30}},
        {"906, oltre il residuo", Premi("1", 0, 200, 30, 3500, 500, true), {1200, 0, 0, 30}},
        // 1908: everything in the ordinary way, the withholding credited; nothing else computed.
        {"1908", Premi("1", 0, 100, 20, 2000, 0, false, true, true), {2100, 0, 0, 20}},
        {"1908, limite 4000", Premi("2", 0, 100, 20, 2000, 0, false, false, true), {2100, 0, 0, 20}},
        // No limit code: 905 is neither A1 nor A2, the whole room of 3,000 stays.
        {"nessun codice", Premi("", 400, 100, 20, 2000, 0, false, true), {0, 400, 5, 0}},
    };
    for (const TCasoPremi& c : casi) Confronta(CalcolaPremiRisultato(c.Dati), c.Atteso, c.Nome);
}

// S = 3,000.50 falls between 3,000 and 3,001: the limit must be S itself, not 0 (which left a room
// of -100 and made the whole 100 already taxed look like a taxable excess).
TEST(PremiRisultato, LimiteTraTremilaETremilaUno) {
    const TRisultatoPremiRisultato r = CalcolaPremiRisultato(Premi("2", 2900.50, 0, 0, 0, 100));
    EXPECT_DOUBLE_EQ(r.c908, 0);
    // With 907 the room R = 3,000.50 - 100 shows in 909.
    const TRisultatoPremiRisultato s = CalcolaPremiRisultato(Premi("2", 2900.50, 0, 0, 0, 100, false, true));
    EXPECT_DOUBLE_EQ(s.c909, 2900.50);
    EXPECT_DOUBLE_EQ(s.c910, 2900.50 * 0.05);
    EXPECT_DOUBLE_EQ(s.c908, 0);
}

TEST(PremiRisultato, ImportiNonUtilizzabiliDannoRisultatiFiniti) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TDatiPremiRisultato casi[] = {
        Premi("1", -1e9, -1e9, -1e9, -1e9, -1e9, true, true),
        Premi("2", 1e12, 1e12, 1e12, 1e12, 1e12, false, true),
        Premi("2", nan, inf, -inf, nan, inf, true, true),
        Premi("1", nan, nan, nan, nan, nan, false, false, true),
    };
    for (const TDatiPremiRisultato& d : casi) {
        const TRisultatoPremiRisultato r = CalcolaPremiRisultato(d);
        for (double v : {r.c908, r.c909, r.c910, r.c911}) EXPECT_TRUE(std::isfinite(v));
    }
    // Not a number counts as 0: nothing is left to tax.
    const TRisultatoPremiRisultato r = CalcolaPremiRisultato(Premi("2", nan, inf, -inf, nan, inf, false, true));
    EXPECT_DOUBLE_EQ(r.c908 + r.c909 + r.c910 + r.c911, 0);
}

namespace {

struct TCasoSeconda {
    const char* Nome;
    TDatiSecondaAgevolazione Dati;
    TRisultatoSecondaAgevolazione Atteso;
};

} // namespace

TEST(SecondaAgevolazione, QuartoDelRedditoImpostaEBox) {
    // Members: 2400, 2410, 2420, 2430, boxes 2440, 2450, 2460.
    const TCasoSeconda casi[] = {
        // M = 2,500: all of it at 5 %, the 2,500 beyond M ordinary.
        {"oltre M", {10000, 3000, 0, 0, false, true, false}, {0, 2500, 125, 0, 2500}},
        // Within M: P 3,000, 5 % = 150 less 200 withheld is credited.
        {"entro M, credito", {20000, 2000, 1000, 200, false, true, false}, {0, 2000, 0, 50, 3000}},
        // E - M above 2410: the excess goes to 2470.
        {"eccedenza", {4000, 500, 1500, 0, false, true, false}, {500, 0, 50, 0, 1000}},
        // M and G are whole euro: 2400 x 0.25 = 250.5 -> 251; 5 % of 251 = 12.55 -> 13.
        {"arrotondamenti", {1002, 0, 300, 0, false, true, false}, {49, 0, 13, 0, 251}},
        {"2440", {20000, 2000, 1000, 200, true, true, false}, {0, 2000, 1000, 200, 3000}},
        {"2440 senza 2450", {20000, 2000, 1000, 200, true, false, false}, {0, 0, 1000, 200, 0}},
        {"2460", {0, 0, 700, 35, false, false, true}, {0, 0, 700, 35, 0}},
        {"nessun box", {20000, 2000, 1000, 200, false, false, false}, {0, 0, 0, 0, 0}},
    };
    for (const TCasoSeconda& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TRisultatoSecondaAgevolazione r = CalcolaSecondaAgevolazione(c.Dati);
        EXPECT_DOUBLE_EQ(r.c2470, c.Atteso.c2470);
        EXPECT_DOUBLE_EQ(r.c2480, c.Atteso.c2480);
        EXPECT_DOUBLE_EQ(r.c2490, c.Atteso.c2490);
        EXPECT_DOUBLE_EQ(r.c2500, c.Atteso.c2500);
        EXPECT_DOUBLE_EQ(r.c2510, c.Atteso.c2510);
    }
}

TEST(SecondaAgevolazione, ImportiNonUtilizzabiliDannoRisultatiFiniti) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TDatiSecondaAgevolazione casi[] = {
        {-1e9, -1e9, -1e9, -1e9, false, true, false},
        {1e12, 1e12, 1e12, 1e12, false, true, false},
        {nan, inf, -inf, nan, true, true, true},
    };
    for (const TDatiSecondaAgevolazione& d : casi) {
        const TRisultatoSecondaAgevolazione r = CalcolaSecondaAgevolazione(d);
        for (double v : {r.c2470, r.c2480, r.c2490, r.c2500, r.c2510}) EXPECT_TRUE(std::isfinite(v));
    }
}
