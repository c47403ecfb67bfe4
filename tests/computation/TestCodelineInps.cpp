// The INPS code line: check pair and check digit against worked lines, and the inputs that give
// no line, with or without the message.

#include "computation/CodelineInps.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Read only by the direct VerificaParametriCodelineInps calls; the case tables spell out their own
// values.
const QString Matricola = QStringLiteral("12345678");
const QString Sede = QStringLiteral("1234");

// Rows are filled by position and five of the fields are plain strings, so swapping two of them
// would still compile.
struct TCaso {
    const char* Matricola;
    const char* Tipo;
    const char* Anno;
    const char* Sede;
    // Together with Anno it picks the prefix after the first eight digits: 2025 with false and
    // 2026 with true both give 251.
    bool Primo;
    double Importo;
    // A full 17-digit line, or only its first 14 digits when the check pair and digit are left
    // out.
    const char* Atteso;
};

QString Linea(const TCaso& c) {
    // The marker shows that a refused input still clears the output: a call that returned without
    // writing would leave this text and fail the comparison with an empty string.
    QString risultato = QStringLiteral("non toccato");
    CalcolaCodelineInps(QString::fromUtf8(c.Matricola), QStringLiteral("01"), QString::fromUtf8(c.Tipo),
                        QString::fromUtf8(c.Anno), QString::fromUtf8(c.Sede), c.Primo, c.Importo, risultato);
    return risultato;
}

TEST(CodelineInps, ThePairAndTheDigitCheckTheAmountYearAndOfficeToo) {
    // In the first worked row the groups are one 32-digit string cut in eights: ten zeros for the
    // amount, 2025, 1234, then the line's own first 14 digits. 951 leaves 5 over 11 and 11 - 5
    // gives the last digit 6; likewise R = 10 gives 1, and R = 1 gives 10, written 0. Between 1000
    // and 999.99 the pair stays 51 and only the last digit moves, from 5 to 9.
    const TCaso casi[] = {
        // Groups 00000000, 00202512, 34123456, 78251016: S = 1137264, pair 51; W = 951, R = 5.
        {"12345678", "6", "2025", "1234", false, 0, "12345678251016516"},
        {"12345678", "6", "2024", "1234", true, 0, "12345678241016467"},
        {"12345678", "6", "2024", "1234", true, 5000, "12345678241016467"}, // kind 6 weighs no amount
        {"12345678", "1", "2024", "1234", true, 1234.56, "12345678241011907"},
        {"12345678", "1", "2024", "1234", true, 999.999, "12345678241011515"}, // 1000.00 once in cents
        {"12345678", "1", "2024", "1234", true, 1000, "12345678241011515"},
        {"12345678", "1", "2024", "1234", true, 999.99, "12345678241011519"},
        {"12345678", "1", "2025", "1234", false, 2, "12345678251011541"},  // R = 10: digit 1
        {"12345678", "1", "2025", "1234", false, 24, "12345678251011430"}, // R = 1: digit 0
        {"12345678", "1", "2026", "1234", true, 0, "12345678251011"},
        {"12345678", "1", "2023", "1234", true, 0, "12345678231011"},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.Tipo << " " << c.Anno << " " << c.Primo << " " << c.Importo);
        const QString linea = Linea(c);
        if (QByteArrayView(c.Atteso).size() == 17)
            EXPECT_EQ(linea, QString::fromUtf8(c.Atteso));
        else // the prefixes of the years: the head only
            EXPECT_TRUE(linea.startsWith(QString::fromUtf8(c.Atteso))) << linea.toStdString();
        EXPECT_EQ(linea.size(), 17);
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST(CodelineInps, WrongLengthsNegativeAmountsAndAYearWithoutPrefixGiveNoLineQuietly) {
    // NaN needs its own row because it compares false with everything, so a test for amounts below
    // zero alone would let it through.
    const TCaso casi[] = {
        {"1234567", "1", "2024", "1234", true, 10, ""},
        {"123456789", "1", "2024", "1234", true, 10, ""},
        {"12345678", "1", "2024", "123", true, 10, ""},
        {"12345678", "1", "2024", "1234", true, -1, ""},
        {"12345678", "1", "2024", "1234", true, std::numeric_limits<double>::quiet_NaN(), ""},
        {"12345678", "1", "2024", "1234", true, std::numeric_limits<double>::infinity(), ""},
        {"12345678", "1", "2024", "1234", true, 1e300, ""},
        {"12345678", "1", "2023", "1234", false, 10, ""}, // "2023" has no second prefix
    };
    for (const TCaso& c : casi)
        EXPECT_EQ(Linea(c), QString()) << c.Matricola << " " << c.Sede << " " << c.Importo;
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    // Linea fixes the second argument at 01, so a wrong length there can only be tried by calling
    // the check directly.
    EXPECT_FALSE(VerificaParametriCodelineInps(QStringLiteral("1234567"), QStringLiteral("01"), Sede));
    EXPECT_FALSE(VerificaParametriCodelineInps(Matricola, QStringLiteral("1"), Sede));
    EXPECT_TRUE(VerificaParametriCodelineInps(Matricola, QStringLiteral("01"), Sede));
}

TEST(CodelineInps, ANonDigitWhereTheCheckReadsANumberIsReported) {
    // These values have the right lengths, so they get past the quiet refusals. The full-width row
    // is eight characters once decoded from UTF-8, though more bytes.
    const TCaso casi[] = {
        {"1234567A", "1", "2024", "1234", true, 10, ""},
        {"12345678", "1", "2024", "12a4", true, 10, ""},
        {"１２３４５６７８", "1", "2024", "1234", true, 10, ""}, // full-width digits are not digits
    };
    for (const TCaso& c : casi) {
        // Cleared for each row, so the count of one below belongs to this call alone.
        RisponditoreTest().Azzera();
        EXPECT_EQ(Linea(c), QString()) << c.Matricola;
        // Must stop the test on failure, since front() on an empty list is undefined.
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << c.Matricola;
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo, QStringLiteral("Errore nel calcolo del controcodice inps"));
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Icona, TIconaDialogo::Informazione);
    }
}

} // namespace
