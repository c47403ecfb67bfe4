// Section RT's computation and save checks on their own, from tables of cases: the line results
// with their markers, the 2,000 euro threshold, the offsets between groups and the taxes at the
// section's rates, the chain kept unrounded until the cents are stored, the columns compared in
// cents, and the inputs that are not usable numbers.

#include "sections/QuadroRT.h"

#include "framework/LibImporti.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "sections/LibModuloQuadro.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

using TCoppie = std::initializer_list<std::pair<int, double>>;

// Builds the input of a case from field and value pairs. A field left out keeps what a new
// TValoriRT holds, and a field listed twice ends with its last value. Both markers are off unless
// asked for, so a case that needs 106 or 117 ticked must say so.
TValoriRT Valori(TCoppie Campi, bool Marcatore106 = false, bool Marcatore117 = false) {
    TValoriRT v;
    for (const auto& [idMask, valore] : Campi) v[idMask] = valore;
    v.Marcatore106 = Marcatore106;
    v.Marcatore117 = Marcatore117;
    return v;
}

// Attesi only refers to the array behind its braces. That array lives as long as casi because each
// case is written in place there; a case returned from a function or copied into a longer-lived
// container would be left with a dangling list.
struct TCasoRT {
    const char* Nome;
    TValoriRT Dati;
    TCoppie Attesi;
};

} // namespace

// Each case drives one stretch of the chain and lists only the results that matter to it; the
// others go unchecked. In the taxed threshold case, 3,000 less 2,000 leaves 1,000, less 100 and
// 200 gives 700 in 196, 26% of that is 182 in 197, and less 50 it is 132 in 198. The case of the
// differences shows that 233 may be negative: 10 - 30 = -20.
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
        // The results come back unrounded, so the comparison has to round them. With 1,300 in 104
        // and 2,000 in 114, field 203 is 1,300 - 999.96 x 1.3 = 0.052, which equals the expected
        // 0.05 only in cents.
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
    // Sorted because list equality also looks at order, and the order of CampiRisultatoRT is not
    // what is tested. A missing, extra or repeated field still fails.
    QList<int> risultati = CampiRisultatoRT();
    std::sort(risultati.begin(), risultati.end());
    EXPECT_EQ(risultati, attesi);

    // Every field holds its own number, so a stray write or a value copied from another field
    // shows up as a difference. The comparison can be exact because the fields checked should come
    // through without any arithmetic.
    TValoriRT v;
    for (int i = 0; i < 240; ++i) v[i] = i;
    const TValoriRT r = CalcolaQuadroRT(v);
    for (int i = 0; i < 240; ++i) {
        if (!attesi.contains(i)) {
            EXPECT_EQ(r[i], v[i]) << i;
        }
    }
}

// Only finiteness is asked of the results, not a particular figure. Both markers are on so that
// the losses they let in take part too.
TEST(CalcoloRT, ImportiNonUtilizzabiliDannoRisultatiFiniti) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double cattivo : {-1e9, 1e12, nan, inf, -inf}) {
        TValoriRT v;
        // The result fields are filled as well: with NaN or an infinity, a result that the
        // computation forgot to write would keep the bad value and fail below.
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

// ---- The mask, on both engines ----

class TestQuadroRTMaschera : public TQuadriTest {
protected:
    // The script is queued before the opening because the opening plays it. By the time this
    // returns, the script has run, and the tests can look at the dialogs and the stored rows.
    bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroRT();
    }
    // Gives one string for each stored row, its two columns joined by a bar as in "0|400". An
    // empty list means that the return has no row.
    static QStringList Riga(const QString& Key1) {
        return RigheQuery(SQLSelect({QStringLiteral("rt64"), QStringLiteral("rt82_1")}) + SQLFrom(Tabella(IdResRT)) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1)));
    }
};

// The values typed move through the computation into the results, which are stored in cents on
// the current return only.
TEST_P(TestQuadroRTMaschera, IlCalcoloScriveIRisultatiDellaDichiarazioneCorrente) {
    // The amounts repeat the table case with 1,300 against 2,000, this time through the mask, and
    // 1,000 in 125 gives 400 in 192 at 40%. Esci comes before the checks so that the last field
    // typed has been left.
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(104, QStringLiteral("1300")));
        ASSERT_TRUE(V.Digita(114, QStringLiteral("2000")));
        ASSERT_TRUE(V.Digita(103, QStringLiteral("0")));
        ASSERT_TRUE(V.Digita(125, QStringLiteral("1000")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(183), 999.96);
        EXPECT_DOUBLE_EQ(GetMaskFloat(203), 0.05);
        EXPECT_DOUBLE_EQ(GetMaskFloat(192), 400);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    EXPECT_EQ(Riga(Reale), QStringList{QStringLiteral("0|400")});
    EXPECT_TRUE(Riga(Estesa).isEmpty());
}

// Two columns 1 above their columns 2: one error of two lines, the save refused, the values kept.
TEST_P(TestQuadroRTMaschera, IControlliRifiutanoIlSalvataggioInUnSoloMessaggio) {
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        // The first pair spells out its type because the type of the braced list is deduced from
        // it; the other pairs rely on that.
        for (const auto& [idMask, testo] : {std::pair{110, "10"}, {111, "5"}, {161, "3"}, {162, "1"}})
            ASSERT_TRUE(V.Digita(idMask, QString::fromLatin1(testo)));
        V.Esci();
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        EXPECT_EQ(GetMaskFloat(110), 10);
        EXPECT_EQ(GetMaskFloat(161), 3);
    }));
    // An assertion rather than an expectation, since the next check reads the first dialog and
    // needs it to exist.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              QStringLiteral("RT4 col. 1 maggiore di RT4 col. 2\n\rRT44 col. 1 maggiore di RT44 col. 2\n\r"));
    EXPECT_TRUE(Riga(Reale).isEmpty());
}

// Each model code leaves its own fields editable; a code the section does not serve opens nothing.
TEST_P(TestQuadroRTMaschera, IlCodiceDelModelloSceglieICampiModificabili) {
    // The two groups of fields are checked under each served code. The sizes 6 and 8 in the
    // expected lists below must follow campiZOV and campiUSP if a field is added or removed.
    const QList<int> campiUSP{137, 138, 139, 140, 141, 142, 191, 194};
    const QList<int> campiZOV{156, 157, 158, 159, 219, 220};
    const auto abilitati = [](const QList<int>& Campi) {
        QList<bool> a;
        for (int idMask : Campi) a << GetMaskObj(idMask)->Enabled();
        return a;
    };
    const QList<bool> tutti(6, true), nessuno(6, false), nessunoUSP(8, false), tuttiUSP(8, true);
    // This opening uses the code the fixture leaves in place; the later ones set Sigla first, as
    // the choice is made while the mask opens.
    EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_EQ(abilitati(campiZOV), nessuno);
        EXPECT_EQ(abilitati(campiUSP), tuttiUSP);
        EXPECT_TRUE(IsSezioniCompresse({15}));
        EXPECT_FALSE(IsSezioniVisibili({15}));
    }));
    PrgConf.AppInfo.Sigla = QStringLiteral("USP");
    EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_EQ(abilitati(campiUSP), nessunoUSP);
        EXPECT_EQ(abilitati(campiZOV), tutti);
        EXPECT_TRUE(IsSezioniVisibili({15}));
    }));
    PrgConf.AppInfo.Sigla = QStringLiteral("ENC");
    EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_EQ(abilitati(campiUSP), tuttiUSP);
        EXPECT_EQ(abilitati(campiZOV), tutti);
        // Read inside the script because it belongs to the mask currently open. The comparison
        // covers the order and the negative sign of the second entry.
        EXPECT_EQ(MaskFormCorrente->RelazioniDipendenze, (QList<int>{17, -IdResRT}));
    }));
    PrgConf.AppInfo.Sigla = QStringLiteral("CUD");
    {
        // The recorder is created just before the call, so the statements of the earlier openings
        // are not counted. No script is queued, because no mask should open to play it: the
        // refusal must come before any SQL.
        TRegistroSQL registro;
        EXPECT_FALSE(ApriQuadroRT());
        EXPECT_TRUE(registro.Testi.isEmpty()) << registro.Testi.join(u'\n').toStdString();
    }
}

// TEST_P bodies run only once instantiated with parameters. The CalcoloRT and ControlliRT tests
// are plain TESTs and need no engine.
ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRTMaschera);
