// The dependants' month and deduction rules as plain values: the months a code gives, the spouse
// deduction by income band, a line's nominal amount and its share after the income coefficient,
// and the texts a user can type into months and shares; then the section's computation on stored
// elements, on both engines, beside a further return of the same person that stays untouched.

#include "sections/QuadroFamiliari.h"

#include "database/sessione/LibDB.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

namespace {

// A code with the given characters 7 to 9 (year and month of birth).
QString Codice(const char* Nascita) {
    return QStringLiteral("RSSMRA") + QLatin1String(Nascita) + QStringLiteral("10A562S");
}

} // namespace

// Months over 21 and months from birth, for the tax year 2024 of the 2025 return: the year and
// month of the code, homocode letters read as the digits they replace, anything unreadable "0".
TEST(QuadroFamiliari, MonthsFromTheCode) {
    struct TCaso {
        QString Codice;
        const char* Oltre21;
        const char* DallaNascita;
    };
    const TCaso casi[] = {
        {Codice("03C"), "10", "12"},                   // 21 in March 2024
        {Codice("03A"), "12", "12"},                   // 21 in January
        {Codice("04A"), "0", "12"},                    // not yet 21
        {Codice("85A"), "12", "12"},                   // born in 1985
        {Codice("03C").left(15), "0", "0"},            // 15 characters
        {Codice("24R"), "0", "03"},                    // born October 2024
        {Codice("24T"), "0", "01"},                    // born December 2024
        {Codice("0PC"), "10", "12"},                   // homocode of "03C"
        {Codice("NQR"), "0", "03"},                    // homocode of "24R"
        {Codice("03Z"), "12", "12"},                   // no month letter: the whole year
        {Codice("A\"B"), "0", "12"},                   // not a year
        {Codice("03C") + QStringLiteral("XXXXXXXXXXXXXX"), "0", "0"}, // 30 characters
    };
    for (const TCaso& c : casi) {
        EXPECT_EQ(CalcolaMesiOltre21Anni(c.Codice), QLatin1String(c.Oltre21)) << c.Codice.toStdString();
        EXPECT_EQ(CalcolaMesiDallaNascita(c.Codice), QLatin1String(c.DallaNascita)) << c.Codice.toStdString();
    }
}

// The spouse deduction across the income bands and months, the whole amount of the middle bands
// not in proportion to the months; no income, a negative one or months outside the year give 0.
TEST(QuadroFamiliari, SpouseDeductionByIncomeAndMonths) {
    struct TCaso {
        int Mesi;
        double Reddito;
        double Detrazione;
    };
    const TCaso casi[] = {
        {12, 29100, 700},     {6, 29100, 355},   {12, 10000, 726.663}, {12, 60000, 345},
        {12, 15000, 690},     {12, 40000, 690},  {12, 34800, 720},     {12, 80000, 0},
        {12, 80001, 0},       {12, 0, 0},        {12, -5, 0},          {12, 1e9, 0},
        {0, 20000, 0},        {13, 20000, 0},    {-5, 20000, 0},
    };
    for (const TCaso& c : casi)
        EXPECT_NEAR(CalcolaDetrazioneConiuge(c.Mesi, c.Reddito), c.Detrazione, 1e-9)
            << c.Mesi << " mesi, reddito " << c.Reddito;
}

// A line's nominal amount and its share: children by their months over 21 and share with the cut
// coefficient of the number of children over 21, code "C" taking the larger of the child's and
// the spouse's deduction; other dependants by months and share with their rounded coefficient.
TEST(QuadroFamiliari, DependantLineNominalAndShare) {
    struct TCaso {
        TRigoFamiliare Rigo;
        double Reddito;
        int FigliMag21;
        TDetrazioneRigo Atteso;
    };
    const TCaso casi[] = {
        {{QStringLiteral("F"), 12, 12, false, 100}, 50000, 2, {950, 518.13, 0}},   // q 0.5454, cut
        {{QStringLiteral("D"), 12, 6, false, 50}, 95000 - 95000 * 0.25, 1, {237.5, 59.375, 0}},
        {{QStringLiteral("F"), 12, 12, false, 0}, 50000, 1, {0, 0, 0}},            // share 0
        {{QStringLiteral("F"), 12, 12, true, 0}, 34800, 1, {950, 720, 0}},         // spouse's larger
        {{QStringLiteral("F"), 12, 12, true, 0}, 60000, 1, {950, 950 * 0.3684, 0}}, // child's larger
        {{QStringLiteral("F"), 12, 12, false, 100}, 50000, 0, {950, 0, 0}},        // none over 21
        {{QStringLiteral("A"), 12, 0, false, 50}, 40000, 0, {375, 0, 187.5}},      // q 0.5
        {{QStringLiteral("A"), 12, 0, false, 100}, 10000, 0, {750, 0, 656.25}},    // q 0.875
        {{QStringLiteral("A"), 6, 0, false, 16.5}, 30000, 0, {61.875, 0, 61.875 * 0.625}},
        {{QStringLiteral("F"), 12, 12, false, 100}, 0, 1, {950, 0, 0}},            // no income
        {{QStringLiteral("F"), 12, 12, true, 0}, 0, 1, {950, 0, 0}},
        {{QStringLiteral("A"), 12, 0, false, 100}, 0, 0, {750, 0, 0}},
        {{QStringLiteral("F"), 12, 12, false, 100}, -5, 1, {950, 0, 0}},           // negative income
        {{QStringLiteral("A"), 12, 0, false, 100}, -5, 0, {750, 0, 0}},
        {{QStringLiteral("F"), 12, 12, false, 100}, 1e9, 1, {950, 0, 0}},
        {{QStringLiteral("A"), 12, 0, false, 100}, 1e9, 0, {750, 0, 0}},
        {{QStringLiteral("A"), 13, 0, false, 100}, 10000, 0, {0, 0, 0}},           // months 13
        {{QStringLiteral("F"), 12, -5, false, 100}, 10000, 1, {0, 0, 0}},
        {{QStringLiteral("A"), 12, 0, false, -5}, 10000, 0, {0, 0, 0}},            // shares out of range
        {{QStringLiteral("A"), 12, 0, false, 1e9}, 10000, 0, {0, 0, 0}},
        {{QStringLiteral("X"), 12, 12, true, 100}, 20000, 1, {0, 0, 0}},           // unknown relation
    };
    for (const TCaso& c : casi) {
        const TDetrazioneRigo d = CalcolaDetrazioneFamiliare(c.Rigo, c.Reddito, c.FigliMag21);
        const std::string caso = c.Rigo.Relazione.toStdString() + " reddito " + std::to_string(c.Reddito);
        EXPECT_NEAR(d.Nominale, c.Atteso.Nominale, 1e-9) << caso;
        EXPECT_NEAR(d.Figli, c.Atteso.Figli, 1e-9) << caso;
        EXPECT_NEAR(d.Altri, c.Atteso.Altri, 1e-9) << caso;
    }
}

// Months and shares as typed: only "0"/"00" to "12" and 0 to 100 (either decimal sign) are read.
TEST(QuadroFamiliari, MonthsAndSharesAsTyped) {
    EXPECT_EQ(LeggiMesi(u"").value_or(-1), 0);
    EXPECT_EQ(LeggiMesi(u"0").value_or(-1), 0);
    EXPECT_EQ(LeggiMesi(u"06").value_or(-1), 6);
    EXPECT_EQ(LeggiMesi(u"12").value_or(-1), 12);
    for (QStringView t : {u"13", u"abc", u"-5", u"1e9", u"012", u"+3", u"٣"})
        EXPECT_FALSE(LeggiMesi(t).has_value()) << t.toString().toStdString();
    EXPECT_EQ(LeggiPercentuale(u"").value_or(-1), 0.0);
    EXPECT_EQ(LeggiPercentuale(u"0,0").value_or(-1), 0.0);
    EXPECT_EQ(LeggiPercentuale(u"16,5").value_or(-1), 16.5);
    EXPECT_EQ(LeggiPercentuale(u"100").value_or(-1), 100.0);
    for (QStringView t : {u"abc", u"-5", u"1e9", u"100,01", u"nan", u"inf"})
        EXPECT_FALSE(LeggiPercentuale(t).has_value()) << t.toString().toStdString();
}

class TestQuadroFamiliari : public TQuadriTest {
protected:
    // The stored columns of the return's elements, in element order.
    QStringList Elementi(const QString& Key1, const QStringList& Colonne) {
        return RigheQuery(SQLSelect(Colonne) + SQLFrom(Tabella(IdResFamiliari)) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1)) +
                          SQLOrderBy({QStringLiteral("key2")}));
    }
    // The same element stored for the return and for the person's further return.
    void InserisciElemento(const TValori& Valori) {
        for (const QString& key1 : {Reale, Estesa})
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResFamiliari, key1, Valori));
    }
};

// The recompute of stored elements: the spouse by the reference income (the stored amount in
// cents), a child born in the tax year limited to its months since birth, a child over 21 with
// the cut coefficient of two children over 21, another dependant by months and share, the spouse
// line of a further element cleared; the further return of the person keeps its rows as they were.
TEST_P(TestQuadroFamiliari, TheRecomputeStoresTheDeductionsOfEveryElement) {
    ASSERT_NO_FATAL_FAILURE(InserisciElemento({{"key2", "1"}, {"gd001001", "X"}, {"gd001005", "12"},
                                               {"gd002001", "F"}, {"gd002004", Codice("24R")},
                                               {"gd002005", "12"}, {"gd002a07", "100"},
                                               {"redd_rif", "10000"}, {"nfigli21", "0"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciElemento({{"key2", "2"}, {"gd001001", "X"}, {"gd001005", "12"},
                                               {"gd002001", "F"}, {"gd002004", Codice("03A")},
                                               {"gd002005", "12"}, {"gd002a07", "100"}, {"gd002010", "12"},
                                               {"gd003001", "A"}, {"gd003004", Codice("60A")},
                                               {"gd003005", "12"}, {"gd003a07", "100"},
                                               {"redd_rif", "50000"}, {"nfigli21", "2"}}));
    const QStringList colonne = {"gd001001", "gd001005", "gd002005", "det_r2", "det_r3", "dconiuge", "dfigli", "dfamiliari"};
    const QStringList prima = Elementi(Estesa, colonne);
    EXPECT_TRUE(RicalcolaMascheraFamiliari()) << MessaggiMostrati();
    EXPECT_EQ(Elementi(Reale, colonne),
              (QStringList{"X|12|03|0|0|726,66|0|0", "||12|950|750|0|518,13|281,25"}));
    EXPECT_EQ(Elementi(Estesa, colonne), prima);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The program's entry opens the shipped layout on the return's first element, computed on load,
// without a message; the copy button stays off (an element holds the one spouse line).
TEST_P(TestQuadroFamiliari, TheProgramsEntryOpensTheComputedMask) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResFamiliari, {{"key2", "1"}, {"gd001001", "X"}, {"gd001005", "6"},
                                                           {"redd_rif", "29100"}}));
    RegistraServiziQuadri();
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_EQ(GetMaskFloat(IdMaskDetrazioneConiuge), 355);
        EXPECT_FALSE(IsBottoneAbilitato(7));
    });
    EXPECT_TRUE(ServiziProgramma().ApriMascheraFamiliari()) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    RipristinaServiziProgramma();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroFamiliari);
