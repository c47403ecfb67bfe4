// Section RT's computation and save checks on their own, from tables of cases: the line results
// with their markers, the 2,000 euro threshold, the offsets between groups and the taxes at the
// section's rates, the chain kept unrounded until the cents are stored, the columns compared in
// cents, and the inputs that are not usable numbers.

#include "sections/QuadroRT.h"

#include "framework/LibImporti.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

using TCoppie = std::initializer_list<std::pair<int, double>>;

TValoriRT Valori(TCoppie Campi, bool Marcatore106 = false, bool Marcatore117 = false) {
    TValoriRT v;
    for (const auto& [idMask, valore] : Campi) v[idMask] = valore;
    v.Marcatore106 = Marcatore106;
    v.Marcatore117 = Marcatore117;
    return v;
}

struct TCasoRT {
    const char* Nome;
    TValoriRT Dati;
    TCoppie Attesi;
};

} // namespace

TEST(CalcoloRT, RigheSogliaCompensazioniEImposte) {
    const TCasoRT casi[] = {
        // A loss on 107 - 108 counts only with the marker.
        {"106 barrato", Valori({{107, 100}, {108, 300}, {103, 1000}}, true), {{165, 800}, {164, 0}}},
        {"106 vuoto", Valori({{107, 100}, {108, 300}, {103, 1000}}), {{165, 1000}, {164, 0}}},
        {"117 barrato", Valori({{118, 100}, {119, 300}, {114, 1000}}, false, true), {{167, 800}, {166, 0}}},
        {"riga negativa", Valori({{125, 100}, {126, 400}}), {{169, 0}, {168, 300}}},
        {"U 1999,99", Valori({{152, 1999.99}}), {{176, 0}, {177, 0}}},
        {"U 2500", Valori({{152, 2500}}), {{176, 0}, {177, 500}}},
        {"U -2500", Valori({{153, 2500}}), {{176, 500}, {177, 0}, {222, 500}}},
        // 154 - 155 adds only when positive.
        {"U con 154", Valori({{152, 1000}, {154, 1500}}), {{177, 500}}},
        {"U senza 155", Valori({{152, 2500}, {155, 1500}}), {{177, 500}}},
        // C = 1,300 x 0.7692 = 999.96 offsets 167; what it used comes back x 1.3.
        {"164 1300, 167 500", Valori({{104, 1300}, {114, 500}}), {{164, 1300}, {167, 500}, {183, 500}, {203, 650}}},
        {"164 1300, 167 2000", Valori({{104, 1300}, {114, 2000}}),
         {{183, 999.96}, {203, 0.05}, {186, 1000.04}, {187, 260.01}}},
        {"165 800", Valori({{103, 800}, {109, 100}, {111, 0}}), {{179, 100}, {180, 700}, {181, 140}, {182, 140}}},
        {"166 compensa 165", Valori({{115, 300}, {103, 1000}}), {{178, 300}, {180, 700}, {208, 0}}},
        {"168 compensa 167", Valori({{126, 400}, {114, 1000}}), {{184, 400}, {186, 600}, {187, 156}, {213, 0}}},
        {"aliquote 189-194", Valori({{125, 1000}, {131, 1000}, {137, 1000}}),
         {{192, 400}, {193, 497.20}, {194, 581.40}, {189, 1000}}},
        {"soglia tassata", Valori({{152, 3000}, {160, 100}, {162, 200}, {163, 50}}),
         {{196, 700}, {197, 182}, {198, 132}}},
        {"differenze", Valori({{223, 500}, {224, 100}, {112, 50}, {123, 25}, {231, 10}, {232, 30}, {237, 5}, {238, 1}}),
         {{225, 325}, {233, -20}, {239, 4}}},
    };
    for (const TCasoRT& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TValoriRT r = CalcolaQuadroRT(c.Dati);
        // Compared as stored: in cents.
        for (const auto& [idMask, atteso] : c.Attesi) EXPECT_DOUBLE_EQ(RoundAmount(1, r[idMask]), atteso) << idMask;
    }
}

// The results are 164 to 198 and ten fields after them; no other field is touched.
TEST(CalcoloRT, ScriveSoloICampiRisultato) {
    QList<int> attesi;
    for (int i = 164; i <= 198; ++i) attesi << i;
    attesi << 203 << 208 << 213 << 218 << 222 << 225 << 228 << 229 << 233 << 239;
    QList<int> risultati = CampiRisultatoRT();
    std::sort(risultati.begin(), risultati.end());
    EXPECT_EQ(risultati, attesi);

    TValoriRT v;
    for (int i = 0; i < 240; ++i) v[i] = i;
    const TValoriRT r = CalcolaQuadroRT(v);
    for (int i = 0; i < 240; ++i) {
        if (!attesi.contains(i)) {
            EXPECT_EQ(r[i], v[i]) << i;
        }
    }
}

TEST(CalcoloRT, ImportiNonUtilizzabiliDannoRisultatiFiniti) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double cattivo : {-1e9, 1e12, nan, inf, -inf}) {
        TValoriRT v;
        v.Campo.fill(cattivo);
        v.Marcatore106 = v.Marcatore117 = true;
        const TValoriRT r = CalcolaQuadroRT(v);
        for (int idMask : CampiRisultatoRT()) EXPECT_TRUE(std::isfinite(r[idMask])) << cattivo << " " << idMask;
    }
}

TEST(ControlliRT, ColonneConfrontateInCentesimi) {
    const QString rt4 = QStringLiteral("RT4 col. 1 maggiore di RT4 col. 2");
    const QString rt14 = QStringLiteral("RT14 col. 1 maggiore di RT14 col. 2");
    const QString rt44 = QStringLiteral("RT44 col. 1 maggiore di RT44 col. 2");
    const struct {
        const char* Nome;
        TValoriRT Dati;
        QStringList Attesi;
    } casi[] = {
        {"RT4 e RT44", Valori({{110, 10}, {111, 5}, {161, 3}, {162, 1}}), {rt4, rt44}},
        {"tutte", Valori({{110, 10}, {111, 5}, {121, 2}, {122, 1}, {161, 3}, {162, 1}}), {rt4, rt14, rt44}},
        {"uguali", Valori({{110, 10}, {111, 10}, {121, 7}, {122, 7}}), {}},
        // Below the cent the stored values are equal.
        {"10,004 e 10", Valori({{110, 10.004}, {111, 10}}), {}},
        {"10,006 e 10", Valori({{110, 10.006}, {111, 10}}), {rt4}},
        {"non numeri", Valori({{110, std::numeric_limits<double>::quiet_NaN()}, {111, 10}}), {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        EXPECT_EQ(ControlliRT(c.Dati), c.Attesi);
    }
}
