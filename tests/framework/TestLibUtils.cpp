/*
 * Fixes the results of the helpers for text, arrays, numbers, dates, keyed bytes and fixed-width
 * pages, mostly through tables of input and expected output. Numbers are expected with a decimal
 * comma and dates as day, month and year with slashes. Where a table cannot cover enough, a second
 * reckoning judges the helper: Qt's own number conversions over seeded random values, or a
 * calendar walked day by day. The page helpers work on a page that the callers never hold, so
 * their calls must come in order: create, write, dump, free.
 */
#include "framework/LibUtils.h"
#include "platform/Cp1252.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QPoint>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace {

QString S(const char* Testo) {
    return QString::fromUtf8(Testo);
}

} // namespace

TEST(LibUtilsTesti, CharacterTests) {
    // The three tests differ on the empty text: it passes as numeric but is neither all digits nor
    // all alphanumeric. Signs count as numeric, the underscore as alphanumeric, while a space or
    // an accented letter fails all three.
    struct {
        const char* Testo;
        bool TutteCifre, TuttoAlfanumerico, Numerico;
    } casi[] = {
        {"", false, false, true},     {"0123", true, true, true},   {"12a", false, true, false},
        {"+-12", false, false, true}, {"a_b9", false, true, false}, {"1 2", false, false, false},
        {"è", false, false, false},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(IsAllDigits(S(c.Testo)), c.TutteCifre) << c.Testo;
        EXPECT_EQ(IsAllAlphaNumeric(S(c.Testo)), c.TuttoAlfanumerico) << c.Testo;
        EXPECT_EQ(IsNumericStr(S(c.Testo)), c.Numerico) << c.Testo;
    }
    EXPECT_TRUE(IsAlphaChar(QLatin1Char('_')));
    EXPECT_FALSE(IsAlphaChar(QChar(0xE0)));
    EXPECT_TRUE(IsAlphaNumChar(QLatin1Char('7')));
}

TEST(LibUtilsTesti, CharacterSets) {
    const TCharSet cifre(u"0123456789");
    EXPECT_EQ(CountCharsInSet(S("a1b22"), cifre), 3);
    // Positions count from 1, so that 0 is free to mean that no character of the set was found.
    EXPECT_EQ(PosOfCharInSet(cifre, S("ab3c4")), 3);
    EXPECT_EQ(PosOfCharInSet(cifre, S("abc")), 0);
    EXPECT_EQ(RemoveCharsInSet(S("a1b2"), cifre), S("ab"));
    EXPECT_EQ(KeepCharsInSet(S("a1b2"), cifre), S("12"));
    // Characters above 255 never belong to a set, even one built from them.
    const TCharSet largo(u"\u0141a");
    EXPECT_FALSE(largo.Contiene(QChar(0x141)));
    EXPECT_FALSE(largo.Contiene(QChar(0x41))) << "0x141 must not alias 0x41";
    EXPECT_TRUE(largo.Contiene(QLatin1Char('a')));
}

TEST(LibUtilsTesti, SmallConversions) {
    EXPECT_EQ(StrZeroToEmpty(S("0")), QString());
    EXPECT_EQ(StrZeroToEmpty(S("0,00")), QString());
    EXPECT_EQ(StrZeroToEmpty(S("abc")), QString());
    EXPECT_EQ(StrZeroToEmpty(S("12,5")), S("12,5"));
    EXPECT_EQ(ReplaceChar(S("a.b.c"), QLatin1Char('.'), QLatin1Char('/')), S("a/b/c"));
    EXPECT_EQ(TrimLeftChar(S("000120"), QLatin1Char('0')), S("120"));
    EXPECT_EQ(PadLeft(S("12"), 5, QLatin1Char('0')), S("00012"));
    EXPECT_EQ(PadRight(S("12"), 4, QLatin1Char(' ')), S("12  "));
    EXPECT_EQ(PadLeft(S("123456"), 3, QLatin1Char('0')), S("123456"));
    EXPECT_EQ(BoolToSiNo(true), S("Si"));
    EXPECT_EQ(BoolToSiNo(false), S("No"));
    // The length is given because the literal holds a NUL, at which the reading stops. A limit of
    // 0 sets no limit, while a limit of 2, below, keeps 3 characters.
    EXPECT_EQ(CharArrayToStr(QByteArray("abc\0def", 7), 0), S("abc"));
    EXPECT_EQ(CharArrayToStr(QByteArray("abcdef"), 2), S("abc")) << "limit + 1 characters";
    EXPECT_EQ(CharArrayToStr(QByteArray("\xe8x"), 0), S("èx")) << "8-bit text is Windows-1252";
    EXPECT_EQ(StrToHex(QByteArray("\x00\xff\x1a", 3)), QByteArray("00FF1A"));
    EXPECT_EQ(HexToStr(QByteArray("00FF1a")), QByteArray("\x00\xff\x1a", 3));
    EXPECT_EQ(HexToStr(QByteArray("41ZZ42")), QByteArray("A")) << "stops at the first bad pair";
}

TEST(LibUtilsTesti, ReplaceSubstring) {
    // "aab" becomes "aba", whose new "ab" is replaced in turn, giving "baa". Repeating like this
    // would never end when the new text contains the old one, as with "a" and "aa", so such pairs
    // get a single pass.
    struct {
        const char *Vecchio, *Nuovo, *Testo, *Atteso;
    } casi[] = {
        {"aa", "a", "aaaa", "a"},    // occurrences formed by a replacement are replaced too
        {"ab", "ba", "aab", "baa"},  // repeated from the start, not one pass
        {"x", "", "axbxc", "abc"},   //
        {"", "z", "abc", "abc"},     // nothing to search
        {"a", "aa", "aba", "aabaa"}, // the replacement contains the searched text: one pass, and it ends
        {"ab", "xaby", "abab", "xabyxaby"}, //
    };
    for (const auto& c : casi)
        EXPECT_EQ(ReplaceSubstring(S(c.Vecchio), S(c.Nuovo), S(c.Testo)), S(c.Atteso)) << c.Testo;
}

TEST(LibUtilsTesti, Variants) {
    EXPECT_EQ(VariantToStrDef(QVariant(), S("def")), S("def"));
    EXPECT_EQ(VariantToStrDef(QVariant(12), S("def")), S("12"));
    EXPECT_EQ(VariantToStrDef(QVariant(1.5), S("def")), S("1,5"));
    EXPECT_EQ(VariantToStrDef(QVariant(QDate(2024, 2, 29)), S("def")), S("29/02/2024"));
    EXPECT_EQ(VariantToStrDef(QVariant(QPoint(1, 2)), S("def")), S("def"));
    EXPECT_EQ(VariantToIntDef(QVariant(S(" 42 ")), -1), 42);
    EXPECT_EQ(VariantToIntDef(QVariant(S("abc")), -1), -1);
    EXPECT_EQ(VariantToIntDef(QVariant(2.6), -1), 3);
    EXPECT_EQ(VariantToIntDef(QVariant(1e12), -1), -1) << "out of range takes the default";
    EXPECT_EQ(VariantToIntDef(QVariant(), -1), -1);
}

TEST(LibUtilsArray, SearchClearJoin) {
    const QStringList a{S("Uno"), S(""), S("tre")};
    EXPECT_EQ(IndexOfTextInArray(S("TRE"), a), 2);
    EXPECT_EQ(IndexOfText(S("quattro"), a), -1);
    EXPECT_TRUE(TextInArray(S("uno"), a));
    EXPECT_TRUE(TextInArray(S(""), a)) << "an empty text matches the empty element";
    EXPECT_FALSE(TextInArray(S(""), QStringList{S("x")}));
    QStringList b = a;
    EXPECT_FALSE(IsStringArrayEmpty(b));
    ClearStringArray(b);
    EXPECT_EQ(b.size(), 3);
    EXPECT_TRUE(IsStringArrayEmpty(b));
    QList<QVariant> v{QVariant(1), QVariant(S("x")), QVariant(2.5), QVariant()};
    EXPECT_EQ(JoinVariantArray(v, S(";")), S("1;x;2,5;"));
    ClearVariantArray(v);
    EXPECT_FALSE(v[0].isValid());
    EXPECT_EQ(JoinStringArray(a, S(",")), S("Uno,,tre"));
    EXPECT_EQ(JoinIntegerArray({1, -2, 30}, S(", ")), S("1, -2, 30"));
}

TEST(LibUtilsArray, SplitTextToArray) {
    struct {
        const char *Testo, *Separatore;
        // The index of the last slot, not a count: 3 gives four elements, the spare ones empty,
        // and 1 gives two, with "c" dropped in the second case. Pieces are trimmed.
        int Massimo;
        QStringList Atteso;
    } casi[] = {
        {"a.b", ".", 3, {S("a"), S("b"), S(""), S("")}},
        {" a . b . c ", ".", 1, {S("a"), S("b")}}, // the split ends at the last slot
        {"", ".", 1, {S(""), S("")}},
        {"a..b", ".", 2, {S("a"), S(""), S("b")}},
        {"x;;y", ";;", 1, {S("x"), S("y")}},
    };
    for (const auto& c : casi) {
        QStringList r{S("vecchio"), S("vecchio"), S("vecchio"), S("vecchio"), S("vecchio")};
        SplitTextToArray(S(c.Testo), r, c.Massimo, S(c.Separatore));
        EXPECT_EQ(r, c.Atteso) << c.Testo;
    }
}

TEST(LibUtilsNumeri, FormatThousands) {
    // Letters are dropped before grouping: "a1b2c3d4,50" is read as 1234,50. Digits after the
    // comma are left as they are, and ",5" gets no leading zero.
    struct {
        const char *Testo, *Atteso;
    } casi[] = {
        {"-1234567,5", "-1.234.567,5"},
        {"1234567890123", "1234567890123"}, // 13 digits stay as they are
        {"123456789012", "123.456.789.012"},
        {"123", "123"},
        {"1234", "1.234"},
        {"+-1000", "+1.000"}, // the "+" overrides the "-"
        {"a1b2c3d4,50", "1.234,50"},
        {"", ""},
        {",5", ",5"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(FormatThousands(S(c.Testo)), S(c.Atteso)) << c.Testo;
}

TEST(LibUtilsNumeri, FormatByteSize) {
    // The first step divides by 1024 and the later ones by 1000: 2048000 / 1024 = 2000 KB, which
    // is 2 MB, and 4000000000 / 1024 / 1000 / 1000 = 3.90625, shown as 3,91 GB. 1024 itself is
    // still in bytes, as KB begins above it; a count of 0 shows no digit.
    struct {
        quint64 Conteggio;
        const char* Atteso;
    } casi[] = {
        {0, " bytes"},           {1, "1 bytes"},          {1024, "1024 bytes"}, {1025, "1 KB"},
        {1536, "1,5 KB"},        {1024000, "1000 KB"},    {2048000, "2 MB"},    {4000000000, "3,91 GB"},
        {4294967295, "4,19 GB"}, {2048000000000, "2 TB"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(FormatByteSize(c.Conteggio), S(c.Atteso)) << c.Conteggio;
}

TEST(LibUtilsNumeri, TruncateAndCleanInteger) {
    EXPECT_DOUBLE_EQ(TruncateDecimals(2, 3.14159), 3.14);
    EXPECT_DOUBLE_EQ(TruncateDecimals(0, 3.99), 3.0);
    EXPECT_DOUBLE_EQ(TruncateDecimals(-3, -3.99), -3.0) << "negative decimals count as 0";
    EXPECT_DOUBLE_EQ(TruncateDecimals(2, 7.0), 7.0);
    EXPECT_DOUBLE_EQ(TruncateDecimals(3, 0.1), 0.1);
    EXPECT_DOUBLE_EQ(TruncateDecimals(1, 1e-7), 1e-7) << "its shortest form has no \",\"";
    // Reading skips what comes before the first digit and ends at the first dot or comma, so
    // "1.234,56" gives 1 and "€ 12" gives 12. No digits, or a number beyond int, gives the default
    // -9.
    struct {
        const char* Testo;
        int Atteso;
    } casi[] = {{"1.234,56", 1}, {"1234,56", 1234}, {"abc", -9}, {"", -9}, {"€ 12", 12}, {"99999999999", -9}};
    for (const auto& c : casi)
        EXPECT_EQ(CleanStrToIntDef(S(c.Testo), -9), c.Atteso) << c.Testo;
}

TEST(LibUtilsNumeri, FixedFormatsIgnoreTheLocale) {
    EXPECT_EQ(FloatToStr(1234.5), S("1234,5"));
    EXPECT_EQ(FloatToStr(-0.25), S("-0,25"));
    EXPECT_EQ(FloatToStr(1e20), S("1E20"));
    EXPECT_EQ(FloatToStr(1.5e-7), S("1,5E-7"));
    bool ok = false;
    EXPECT_DOUBLE_EQ(StrToFloatDef(S(" -12,75 "), 0, &ok), -12.75);
    EXPECT_TRUE(ok);
    // One side of the comma may be empty, but a comma alone is refused below. The default of 9
    // equals none of the expected values, so a refusal cannot pass for a reading.
    const struct {
        const char* Testo;
        double Atteso;
    } Validi[] = {{"5,", 5}, {",5", 0.5}, {"+1e5", 1e5}, {"1,5E-3", 1.5e-3}, {"-007", -7}, {"2e+2", 200}};
    for (const auto& v : Validi) {
        EXPECT_DOUBLE_EQ(StrToFloatDef(S(v.Testo), 9, &ok), v.Atteso) << v.Testo;
        EXPECT_TRUE(ok) << v.Testo;
    }
    for (const char* errato : {"1.5", "1.000,5", "", "abc", "inf", "1,2,3", ",", "+", "-,", "1e", "1e+", "e5",
                               "1,5e", "1 2", "1e400", "0x10", "1,5-"}) {
        EXPECT_DOUBLE_EQ(StrToFloatDef(S(errato), 9, &ok), 9) << errato;
        EXPECT_FALSE(ok) << errato;
    }
    EXPECT_EQ(FormatoDataOra(QDateTime(QDate(2025, 3, 7), QTime(8, 5, 9))), S("07/03/2025 08:05:09"));
    EXPECT_EQ(FormatoData(QDate()), QString());
}

// The plain form of an amount is read by hand; Qt's general reading of the same text (thousands
// dots away, a decimal point) is the oracle: the very same double, the sign of zero included, for
// digits of every length up to 15 and the comma anywhere among them. Any other text is refused
// and left to the general reading.
// Qt's own 15-digit general form, exponent and decimal mark written the program's way: the text
// FloatToStr has always given, whichever path it takes.
QString Forma15Cifre(double v) {
    QString s = QString::number(v, 'g', 15);
    // Qt writes a sign and at least two exponent digits, as in 1e+20 and 1.5e-07; passing them
    // through an integer gives E20 and E-7.
    if (const qsizetype e = s.indexOf(u'e'); e >= 0)
        s = s.left(e) + u'E' + QString::number(s.mid(e + 1).toInt());
    return s.replace(u'.', u',');
}

TEST(LibUtilsNumeri, FloatToStrKeepsFifteenSignificantDigitsOnEveryPath) {
    // Many values sit where the form changes: 0.0001 is still written plainly and 0.00009999 with
    // an exponent; 999999999999999 just fits the 15 digits, while 1e15, and 999999999999999.9 once
    // rounded, need an exponent.
    const double Casi[] = {0.0, -0.0, 1, -1, 0.1, 0.1 + 0.2, 0.0001, 0.00012, 0.00009999, 1e-5, 123.456,
                           1051.5, -0.05, 999999999999999.0, 999999999999999.9, 1e15, 1e14, 123456789012345.0,
                           12345678901234.56, 0.123456789, 1.0 / 3, 2.0 / 3, 5e-324, 1.7976931348623157e308,
                           4503599627370496.5, 9007199254740993.0, 1e22, 0.3e-3};
    for (double v : Casi)
        EXPECT_EQ(FloatToStr(v), Forma15Cifre(v)) << v;
    std::mt19937_64 g(78);
    for (int i = 0; i < 200000; ++i) {
        // Amounts with a few decimals, as stored, and any finite number.
        const double Scala = std::pow(10.0, double(g() % 11));
        // The modulus is a power of two up to 2^53, so the whole numbers stay within what a double
        // holds exactly, before the scale moves up to ten digits behind the comma. A negative zero
        // can occur too.
        const double Importo = double(g() % (quint64(1) << (g() % 54))) / Scala * (g() % 2 ? 1 : -1);
        double Qualsiasi = std::bit_cast<double>(g());
        if (!std::isfinite(Qualsiasi))
            Qualsiasi = 0;
        ASSERT_EQ(FloatToStr(Importo), Forma15Cifre(Importo)) << Importo;
        ASSERT_EQ(FloatToStr(Qualsiasi), Forma15Cifre(Qualsiasi)) << Qualsiasi;
    }
}

TEST(LibUtilsNumeri, PlainAmountsReadAsTheGeneralReadingDoes) {
    // The reference reading: "1.234,56" loses its dot and becomes 1234.56. Dots go wherever they
    // stand, so "1.2.3,4.5" counts as 123.45 and "-.5" as -5.
    const auto Generale = [](QString Testo) { return Testo.remove(u'.').replace(u',', u'.').toDouble(); };
    QStringList testi = {"0",     "-0",    "-0,00",          "007,50",          "999,96",
                         "0,1",   "1.234,56", "-1.234.567,8", "999999999999999", "0,00000000000001",
                         "2,675", "1,005", "123456789,0123", "99999999999,995", "90071992547,4099",
                         "1.2.3,4.5", ".5,0", "-.5"};
    std::mt19937_64 caso(20251213);
    for (int i = 0; i < 20000; ++i) {
        const int cifre = int(caso() % 15) + 1;
        QString t = caso() % 2 ? QStringLiteral("-") : QString();
        const int virgola = int(caso() % (cifre + 1)); // at cifre: none
        for (int c = 0; c < cifre; ++c) {
            // A comma drawn at 0 is left out too, because a text that starts with a comma is not
            // in the plain form, as the refusals below show.
            if (c == virgola && c > 0)
                t += u',';
            t += QChar(u'0' + char16_t(caso() % 10));
        }
        testi << t;
    }
    for (const QString& t : testi) {
        double v = 0;
        ASSERT_TRUE(NumeroSemplice(t, u".", v)) << t.toStdString();
        // Bits are compared because == holds 0 and -0 equal, and "-0,00" must keep its sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(Generale(t))) << t.toStdString();
        // StrToFloatDef refuses dots, so only texts without one can be read by both.
        if (!t.contains(u'.')) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(StrToFloatDef(t, 9)), std::bit_cast<std::uint64_t>(v))
                << t.toStdString();
        }
    }
    // No mark to skip is passed here, so "1.5" is refused though dots were accepted above. Sixteen
    // digits are one too many, and the last two entries are digits to Unicode but not ASCII ones.
    for (const char* altro : {"", "-", ",5", "5,", "-,5", "1,2,3", "+5", " 5", "5 ", "1e5", "1234567890123456",
                              "0,1234567890123456", "--5", "5-", "a", "1.5", "\u0661", "\uFF15"}) {
        double v = 7;
        EXPECT_FALSE(NumeroSemplice(S(altro), {}, v)) << altro;
        EXPECT_EQ(v, 7) << altro;
    }
}

TEST(LibUtilsDate, ValidAndNormalised) {
    struct {
        const char* Testo;
        bool Valida;
    } valide[] = {{"29/02/2024", true},  {"29/02/2023", false}, {"1/2/2024", true},    {"", false},
                  {"31/04/2024", false}, {"01-02-2024", false}, {"29/02/1900", false}, {"29/02/2000", true}};
    for (const auto& c : valide)
        EXPECT_EQ(IsValidDateStr(S(c.Testo)), c.Valida) << c.Testo;

    // Slashes go first: "1/2/99" shrinks to "1299", too short to be a date, and stays that way.
    // Six digits get slashes and a century, 25 still giving 2025 and 26 already 1926; with five,
    // the last digit is the year, so "01026" falls in 2006.
    struct {
        const char *Testo, *Atteso;
    } normali[] = {
        {"1/2/99", "1299"},
        {"010299", "01/02/1999"},
        {"010225", "01/02/2025"},
        {"010226", "01/02/1926"},
        {"01026", "01/02/2006"},
        {" 01/02/2024 ", "01/02/2024"},
        {"", ""},
        {"123", "123"},
    };
    for (const auto& c : normali)
        EXPECT_EQ(NormalizzaData(S(c.Testo)), S(c.Atteso)) << c.Testo;
}

TEST(LibUtilsDate, YearMonthDayTexts) {
    EXPECT_EQ(DateToYYYYMMDD(S(" 07/03/2025")), S("20250307"));
    EXPECT_EQ(DateToYYYYMMDD(S("")), QString());
    EXPECT_EQ(YYYYMMDDToDate(S("20250307")), S("07/03/2025"));
    EXPECT_EQ(YYYYMMDDToDate(S("  ")), QString());
    EXPECT_TRUE(IsDataSuccessiva(S("01/01/2025"), S("31/12/2024")));
    EXPECT_FALSE(IsDataSuccessiva(S("31/12/2024"), S("01/01/2025")));
    EXPECT_FALSE(IsDataSuccessiva(S("01/01/2025"), S("01/01/2025")));
    EXPECT_FALSE(IsDataSuccessiva(S(""), S("01/01/2025")));
    EXPECT_FALSE(IsDataSuccessiva(S("01/01/2025"), S("")));
}

TEST(LibUtilsDate, DayNumbersFollowTheGregorianCalendar) {
    struct {
        const char *Dopo, *Prima;
        int Differenza;
    } casi[] = {
        {"01/03/2024", "28/02/2024", 2}, //
        {"01/03/1900", "28/02/1900", 1}, // 1900 has no 29 February
        {"01/03/2100", "28/02/2100", 1}, //
        {"01/03/2000", "28/02/2000", 2}, //
        {"01/01/2025", "31/12/2024", 1}, //
        {"01/01/2100", "31/12/2099", 1}, // beyond 16 bits
        {"31/12/2200", "01/01/2200", 364},
    };
    for (const auto& c : casi)
        EXPECT_EQ(DataToGiorni(S(c.Dopo)) - DataToGiorni(S(c.Prima)), c.Differenza) << c.Dopo;
    EXPECT_EQ(DataToGiorni(S("01/01/1901")), 1);
    // Both 1801 and 1901 open with day 1, so a number alone does not tell its date, and
    // differences make sense just between dates counted from the same start.
    EXPECT_EQ(DataToGiorni(S("01/01/1801")), 1);
    EXPECT_EQ(DataToGiorni(S("")), 0);
    EXPECT_EQ(DataToGiorni(S("1-3-2024")), DataToGiorni(S("01/03/2024"))) << "any single separator";
    EXPECT_GT(DataToGiorni(S("31/12/2100")), 65535);
    // The whole range counts one day at a time.
    QDate d(1901, 1, 1);
    // The expected numbers come from counting steps, not from a formula: a wrong leap year would
    // shift the days after it and stop the loop there.
    int atteso = 1;
    for (; d.year() < 2200; d = d.addDays(1), ++atteso)
        ASSERT_EQ(DataToGiorni(FormatoData(d)), atteso) << FormatoData(d).toStdString();
}

TEST(LibUtilsDate, SubtractDays) {
    // The text is changed in place and the return value is the number of days moved; a negative
    // count moves nothing and returns 0.
    struct {
        const char* Data;
        int Giorni;
        const char* Attesa;
        int Mossi;
    } casi[] = {
        {"01/03/2024", 1, "29/02/2024", 1},   {"01/01/2025", 1, "31/12/2024", 1},
        {"01/03/1900", 1, "28/02/1900", 1},   {"15/06/2025", 0, "15/06/2025", 0},
        {"1/1/2025", 366, "01/01/2024", 366}, {"10/05/2025", -4, "10/05/2025", 0},
        {"01/03/2100", 1, "28/02/2100", 1},
    };
    for (const auto& c : casi) {
        QString data = S(c.Data);
        EXPECT_EQ(SottraiGiorniData(data, c.Giorni), c.Mossi) << c.Data;
        EXPECT_EQ(data, S(c.Attesa)) << c.Data;
    }
}

TEST(LibUtilsChiave, EveryByteValueRoundTrips) {
    QByteArray tutti;
    for (int i = 0; i < 256; ++i)
        tutti += char(i);
    // Twice over, so that each byte value is met at two places, under a key that has moved on
    // meanwhile.
    const QByteArray doppio = tutti + tutti;
    for (quint16 chiave : {quint16(0), quint16(1), quint16(0x1234), quint16(0xFFFF)}) {
        const QByteArray codificato = CodificaConChiave(doppio, chiave);
        EXPECT_EQ(codificato.size(), doppio.size());
        EXPECT_NE(codificato, doppio);
        EXPECT_EQ(DecodificaConChiave(codificato, chiave), doppio) << chiave;
    }
    // Every single byte under every high key byte.
    for (int k = 0; k < 256; ++k)
        for (int b = 0; b < 256; ++b) {
            // The first byte is combined with the high half of the key, as the next test spells
            // out, so k goes there and the low half can stay fixed.
            const QByteArray uno(1, char(b));
            ASSERT_EQ(
                DecodificaConChiave(CodificaConChiave(uno, quint16(k << 8 | 0x5A)), quint16(k << 8 | 0x5A)),
                uno);
        }
}

TEST(LibUtilsChiave, EachKeyStepFeedsOnTheOutputByte) {
    // out0 = 'A' ^ 0x12; key = (out0 + 0x1234) * 65476 + 79461 mod 65536; out1 = 'B' ^ high(key)
    const quint16 k0 = 0x1234;
    const quint8 o0 = quint8('A' ^ 0x12);
    // In numbers: o0 is 0x41 ^ 0x12 = 0x53, k1 is 0xDEC1 once cut to 16 bits, and o1 is 0x42 ^
    // 0xDE = 0x9C. Since the next key depends on the output byte, decoding has to feed on the
    // encoded byte, not on the decoded one.
    const quint16 k1 = quint16((quint32(o0) + k0) * 65476u + 79461u);
    const quint8 o1 = quint8('B' ^ (k1 >> 8));
    EXPECT_EQ(CodificaConChiave(QByteArray("AB"), k0), QByteArray().append(char(o0)).append(char(o1)));
}

TEST(LibUtilsCollection, FixedWidthPageToFile) {
    TCartellaTest cartella;
    const QString file = cartella.Percorso(S("pagina.txt"));
    CreaCollection(10);
    // Arguments are line, first column, length and text, with lines and columns counted from 1.
    ScriviInCollection(2, 3, 4, S("abcdefgh")); // cut to 4
    ScriviInCollection(2, 9, 5, S("xy"));       // length becomes 2
    ScriviInCollection(3, 9, 4, S("wxyz"));     // reaches past the width: the line grows
    ScriviInCollection(0, 1, 1, S("z"));        // no line 0
    EXPECT_TRUE(ScaricaCollection(4, file));
    EXPECT_TRUE(ScaricaCollection(1, file)) << "appends";
    LiberaCollection();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("          \r\n"
                                      "  abcd  xy\r\n"
                                      "        wxyz\r\n"
                                      "          \r\n"
                                      "          \r\n"));
}

TEST(LibUtilsCollection, WritesWindows1252AndReportsFailures) {
    TCartellaTest cartella;
    CreaCollection(3);
    ScriviInCollection(1, 1, 3, S("è€"));
    EXPECT_TRUE(ScaricaCollection(1, cartella.Percorso(S("a.txt"))));
    QFile f(cartella.Percorso(S("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xe8\x80 \r\n"));
    EXPECT_FALSE(ScaricaCollection(1, cartella.Percorso(S("manca/a.txt"))));
    // One dialog in all: the failed write into a folder that does not exist is reported, and the
    // dump that worked shows nothing.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(S("ScaricaCollection")));
    LiberaCollection();
}
