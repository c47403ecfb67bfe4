#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "tests/framework/OracoloPython.h"
#include "tests/support/TestSupport.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct TArrotondamento {
    unsigned char Modo;
    double Valore;
    double Atteso;
};

TEST(RoundAmount, TheFifteenDigitTextDecidesNotTheBinaryValue) {
    const TArrotondamento casi[] = {
        // The doubles of 2.675 and 1.005 lie just below the half cent; their texts end in 5.
        {1, 2.675, 2.68},
        {1, 1.005, 1.01},
        {1, 2.6749, 2.67}, // only the third decimal counts
        {1, 0.004, 0},
        {1, 0.005, 0.01},
        {1, 1234567.8949999999, 1234567.90}, // its 15-digit text already ends in 895
        {1, -2.675, -2.68},
        {1, 0, 0},
        {1, 42, 42},
        {1, 0.00001, 0},
        {1, 99999999999.995, 100000000000},
        {0, 12.49, 12},
        {0, 12.50, 13},
        {0, 12.495, 13}, // cents first: 12.50
        {0, -12.5, -13},
        {0, 0.494, 0},
        {0, 0.499, 1}, // 0.50 once in cents
        {0, 0, 0},
        {0, 1e15 + 1, 1e15 + 1}, // beyond 15 digits the value is whole already
        {7, 2.675, 2.68},        // any mode but 0 rounds to cents
        {255, -1.005, -1.01},
    };
    for (const TArrotondamento& c : casi) {
        SCOPED_TRACE(testing::Message() << int(c.Modo) << " " << c.Valore);
        EXPECT_EQ(RoundAmount(c.Modo, c.Valore), c.Atteso);
    }
}

TEST(RoundAmount, NothingLeftIsPlainZeroAndNonNumbersPassThrough) {
    EXPECT_FALSE(std::signbit(RoundAmount(1, -0.004)));
    EXPECT_FALSE(std::signbit(RoundAmount(0, -0.3)));
    EXPECT_TRUE(std::isnan(RoundAmount(1, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(RoundAmount(0, std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_EQ(RoundAmount(1, -std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(RoundAmount(1, std::numeric_limits<double>::max()), std::numeric_limits<double>::max());
    EXPECT_EQ(RoundAmount(1, std::numeric_limits<double>::denorm_min()), 0);
}

double Numero(QStringView Testo) {
    const QByteArray t = Testo.toLatin1();
    double valore = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(t.data(), t.data() + t.size(), valore);
    return valore;
}

// Amounts of every kind against the same steps taken in exact decimal arithmetic.
TEST(RoundAmount, AgreesWithExactDecimalArithmetic) {
    QStringList righe;
    QString motivo;
    const TEsitoOracolo esito = EseguiOracolo(QStringLiteral("OracoloImporti.py"), {}, righe, motivo);
    if (esito == TEsitoOracolo::NonDisponibile)
        GTEST_SKIP() << motivo.toStdString();
    ASSERT_EQ(esito, TEsitoOracolo::Eseguito) << motivo.toStdString();
    ASSERT_EQ(righe.size(), 100000);
    int differenze = 0;
    for (const QString& riga : righe) {
        const QList<QStringView> campi = QStringView(riga).split(u'\t');
        ASSERT_EQ(campi.size(), 3) << riga.toStdString();
        const double valore = Numero(campi[0]);
        const double euro = RoundAmount(0, valore), centesimi = RoundAmount(1, valore);
        if (euro != Numero(campi[1]) || centesimi != Numero(campi[2])) {
            ADD_FAILURE() << riga.toStdString() << " -> " << euro << " " << centesimi;
            if (++differenze == 20)
                return;
        }
    }
}

// A typed amount is taken only in the shapes an Italian writes it; every other text is refused and
// leaves the value as it was, never read as another number.
TEST(LeggiImportoDigitato, OnlyTheShapesAnItalianWrites) {
    constexpr double Rifiutato = -777;
    const std::pair<const char*, double> casi[] = {
        {"1234,56", 1234.56},  {"1.234,56", 1234.56}, {"1234", 1234},         {"1.234", 1234},
        {"1.234.567,89", 1234567.89}, {"-1.234,5", -1234.5}, {"12,", 12},     {",5", 0.5},
        {"  250  ", 250},      {"", 0},               {"   ", 0},            {"-0", 0},
        {"007", 7},            {"0,10", 0.1},         {"99999999999", 99999999999.0},
        // As the program writes its amounts with many digits, and a fraction with many decimals.
        {"123456789012345678", 123456789012345678.0}, {"0,1234567890123456789", 0.1234567890123456789},
        {"2.50", Rifiutato},   {"1.5", Rifiutato},    {"12,345,6", Rifiutato}, {"12 345", Rifiutato},
        {"1,2,3", Rifiutato},  {"1e9", Rifiutato},    {"1E9", Rifiutato},      {"+5", Rifiutato},
        {"1234.567", Rifiutato}, {"1.2345", Rifiutato}, {".123", Rifiutato},  {"1..234", Rifiutato},
        {"1.234.", Rifiutato}, {"1.234,5.6", Rifiutato}, {"0.500", Rifiutato}, {"-", Rifiutato},
        {",", Rifiutato},      {"-,", Rifiutato},     {"--5", Rifiutato},      {"5-", Rifiutato},
        {"abc", Rifiutato},    {"12a", Rifiutato},    {"1.234a", Rifiutato},   {"٣", Rifiutato},
        {"nan", Rifiutato},    {"inf", Rifiutato},    {"1\u00a0234", Rifiutato}, {"12%", Rifiutato},
    };
    for (const auto& [testo, atteso] : casi) {
        SCOPED_TRACE(testo);
        double valore = Rifiutato;
        EXPECT_EQ(LeggiImportoDigitato(QString::fromUtf8(testo), valore), atteso != Rifiutato);
        EXPECT_EQ(valore, atteso);
        EXPECT_FALSE(std::signbit(valore) && valore == 0);
    }
    // A whole number takes no decimals; a number too large for a double is none.
    double valore = 1;
    EXPECT_TRUE(LeggiImportoDigitato(u"1.234", valore, false));
    EXPECT_EQ(valore, 1234);
    EXPECT_FALSE(LeggiImportoDigitato(u"12,0", valore, false));
    EXPECT_FALSE(LeggiImportoDigitato(QString(400, u'9'), valore));
    EXPECT_EQ(valore, 1234);
}

TEST(FormattaDueDecimali, CompletesOneOrNoDecimalAndLeavesTheRest) {
    const std::pair<const char*, const char*> casi[] = {
        {"12", "12,00"}, {"12,5", "12,50"}, {"12,50", "12,50"}, {"12,345", "12,345"},
        {"12,", "12,"},  {"", ",00"},       {"-1.234,5", "-1.234,50"},
    };
    for (const auto& [testo, atteso] : casi)
        EXPECT_EQ(FormattaDueDecimali(QString::fromUtf8(testo)), QString::fromUtf8(atteso)) << testo;
}

// An amount written to the user reads as an Italian writes it: the thousands marked, two decimals.
TEST(ImportoScritto, MigliaiaEDueDecimali) {
    const std::pair<double, const char*> casi[] = {
        {1221, "1.221,00"}, {0, "0,00"}, {999.5, "999,50"}, {-12345.678, "-12.345,68"}, {1234567.1, "1.234.567,10"},
    };
    for (const auto& [valore, atteso] : casi)
        EXPECT_EQ(ImportoScritto(valore), QString::fromUtf8(atteso)) << valore;
}

// A print's amount: zero and empty are blank, any other number stays as written, a text that is
// no number is refused.
TEST(ValoreNonZero, BlankForZeroRefusedForText) {
    const std::pair<const char*, const char*> casi[] = {
        {"0", ""}, {"0,00", ""}, {"", ""}, {" ", ""}, {"-3,5", "-3,5"}, {"1000", "1000"}, {"0,01", "0,01"},
    };
    for (const auto& [testo, atteso] : casi)
        EXPECT_EQ(ValoreNonZero(QString::fromUtf8(testo)), QString::fromUtf8(atteso)) << testo;
    EXPECT_THROW(ValoreNonZero(QStringLiteral("abc")), EConvertError);
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinito = std::numeric_limits<double>::infinity();

TEST(CalcoliImporti, PercentageAgeAndFlatTax) {
    EXPECT_EQ(CalcolaPercentuale(200, 15), 30);
    EXPECT_EQ(CalcolaPercentuale(0, 15), 0);
    EXPECT_EQ(CalcolaPercentuale(200, -15), 0);
    EXPECT_EQ(CalcolaPercentuale(NaN, 15), 0);
    EXPECT_EQ(CalcolaPercentuale(Infinito, 15), 0);
    EXPECT_EQ(CalcolaPercentuale(std::numeric_limits<double>::max(), 200), 0); // no infinity either

    EXPECT_EQ(CalcolaImposta43(1000), 430);
    EXPECT_EQ(CalcolaImposta43(-5), 0);
    EXPECT_EQ(CalcolaImposta43(NaN), 0);
    EXPECT_EQ(CalcolaImposta43(-Infinito), 0);

    const std::pair<const char*, int> eta[] = {
        {"15/03/1950", 74},
        {"31/02/1950", 74}, // only the year is read
        {"1950", 0},
        {"15/03/19a0", 0},
        {"15/03/19 0", 0},
        {"15/03/+950", 0},
        {"15/03/1950 ", 0},
        {"", 0},
        {"15/03/１９５０", 0}, // full-width digits are not a year
    };
    for (const auto& [data, attesa] : eta)
        EXPECT_EQ(CalcolaEta(QString::fromUtf8(data), 2024), attesa) << data;
}

TEST(CalcoliImporti, AdvancesFrom52WithAFirstInstalmentOnlyAbove103) {
    struct TCaso {
        double Prima, Seconda, Base, AttesaPrima, AttesaSeconda;
    };
    const TCaso casi[] = {
        {40, 60, 51, 0, 0},          {40, 60, 51.99, 0, 0},     {40, 60, 52, 0, 52},
        {40, 60, 257.5, 0, 257.5},   {40, 60, 258, 103.2, 154.8}, {50, 50, 206, 0, 206},
        {50, 50, 206.02, 103.01, 103.01}, {50, 50, 300, 150, 150},  {40, 60, -300, 0, 0},
        {40, 60, NaN, 0, 0},         {40, 60, Infinito, 0, 0},  {NaN, 60, 300, 0, 0},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.Prima << "/" << c.Seconda << " " << c.Base);
        double prima = -1, seconda = -1;
        CalcolaRateAcconto(prima, seconda, 100, c.Prima, c.Seconda, c.Base);
        EXPECT_DOUBLE_EQ(prima, c.AttesaPrima);
        EXPECT_DOUBLE_EQ(seconda, c.AttesaSeconda);
    }
    // The overall percentage scales the advance before it is split.
    double prima = 0, seconda = 0;
    CalcolaRateAcconto(prima, seconda, 50, 40, 60, 1000);
    EXPECT_DOUBLE_EQ(prima, 200);
    EXPECT_DOUBLE_EQ(seconda, 300);
}

} // namespace
