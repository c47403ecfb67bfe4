/*
 * Runs ValutaEspressione over a table of expressions and checks the value, the error position and
 * the text that TestoErroreEspressione then gives. Positions count from 1, and an expression that
 * ends too early reports the place just past its last character. The text is fetched by a separate
 * call without arguments, so it must be read before another evaluation replaces it. Two further
 * tests cover long inputs and the state left behind by a failed call.
 */
#include "framework/LibInFixCalc.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct TCaso {
    const char* Testo;
    // Compared on failure too: "1+5/0" leaves 1, the sum so far, while "5/0" leaves 0.
    double Valore;
    int Posizione;      // 0: no error
    const char* Errore; // expected error text, without the "Error:  " prefix and the final "."
};

// Casi reads this value during its own initialisation, which within one source file follows the
// order of definition.
const double Pi = 4 * std::atan(1.0);

// The overflow rows fix the ceiling: 9e36 is accepted as an operand, but 9e36+9e36, that is
// 1.8e37, is refused. The exponent has a limit of its own, so 1e-38 is an error while 0.1e-37 is
// not. A sign may open an expression but not a factor: "-2*3" gives -6, "2*-3" stops at position
// 3.
const TCaso Casi[] = {
    // precedence, association, signs, blanks
    {"2+3*4", 14, 0, ""},
    {"(2+3)*4", 20, 0, ""},
    {"-2+3", 1, 0, ""},
    {"+5", 5, 0, ""},
    {"-2*3", -6, 0, ""},
    {"10/4", 2.5, 0, ""},
    {"10-4-3", 3, 0, ""},
    {"100/10/5", 2, 0, ""},
    {"  2 * ( 3 + 4 )  ", 14, 0, ""},
    {"12.5", 12.5, 0, ""},
    {"2.5E2", 250, 0, ""},
    {"1e+2", 100, 0, ""},
    {"0.1e-37", 0, 0, ""},
    // functions (names ignore case) and the constant
    {"sqrt(16)", 4, 0, ""},
    {"Sqr(3)", 9, 0, ""},
    {"abs(-3)", 3, 0, ""},
    {"ln(1)+exp(0)", 1, 0, ""},
    {"cos(0)+sin(0)", 1, 0, ""},
    {"arctan(1)*4", Pi, 0, ""},
    {"pi", Pi, 0, ""},
    {"PI ", Pi, 0, ""},
    {"exp(-100)", 0, 0, ""},
    {"1e-20*1e-20", 0, 0, ""},
    {"1e-20/1e20", 0, 0, ""},
    // syntax errors: the value reached and where the scan stopped
    {"", 0, 1, "end of expression encountered where simple expression expected"},
    {"2+", 2, 3, "end of expression encountered where term was expected"},
    {"2*", 2, 3, "end of expression encountered where factor expected"},
    {"2*-3", 2, 3, "function, unsigned number, or \"(\" expected"},
    {"(2+3", 5, 5, "end of expression encountered where \")\" was expected"},
    {"(2+3]", 5, 5, "expression not followed by \")\""},
    {"1.", 0, 3, "end of expression encountered where decimal part expected"},
    {"1.x", 0, 3, "decimal part of real number is missing"},
    {"1e", 0, 3, "end of expression encountered where exponent expected"},
    {"1e-", 0, 4, "end of expression encountered where exponent magnitude expected"},
    {"1ex", 0, 3, "nonnumeric exponent encountered"},
    {"sqrt(1 2)", 0, 8, "comma missing from function arguments"},
    {"sqrt(1", 0, 7, "\")\" to terminate function arguments is missing"},
    {"3 4", 3, 3, "expression followed by garbage"},
    {"1,5", 1, 2, "expression followed by garbage"},
    // range limits
    {"1e38", 0, 5, "magnitude of exponent is too large"},
    {"1e-38", 0, 6, "magnitude of exponent is too large"},
    {"9e37", 0, 5, "constant is too big"},
    {"1234567890123456789012345678901234567890", 0, 38, "constant is too big"},
    {"9e36+9e36", 0, 10, "overflow detected during addition"},
    {"-9e36+(-9e36)", 0, 14, "overflow detected during addition"},
    {"-9e36-9e36", 0, 11, "overflow detected during subtraction"},
    {"1e20*1e20", 0, 10, "overflow detected during multiplication"},
    {"1e20/1e-20", 0, 11, "overflow detected during division"},
    {"5/0", 0, 4, "division by zero attempted"},
    {"1+5/0", 1, 6, "division by zero attempted"},
    // function errors
    {"SQRT(-1)", 0, 9, "argument to \"SQRT\" is negative"},
    {"ln(0)", 0, 6, "argument to \"LN\" is other than positive"},
    {"exp(100)", 0, 9, "overflow detected while calculating \"EXP\""},
    {"sqr(1e20)", 0, 10, "overflow detected during calculation of \"SQR\""},
    {"PI(1)", 0, 6, "extraneous argument supplied to function \"PI\""},
    {"sqrt(1,2)", 0, 10, "extraneous argument supplied to function \"SQRT\""},
    {"sqrt", 0, 5, "argument to \"SQRT\" is missing"},
    {"2+max(1,2)", 2, 11, "the function \"MAX\" is unrecognized"},
};

TEST(ValutaEspressione, TabellaDeiCasi) {
    for (const TCaso& Caso : Casi) {
        SCOPED_TRACE(Caso.Testo);
        // No row expects -999 or -1, so an output the call leaves unwritten shows up as a failure.
        double Valore = -999;
        int Posizione = -1;
        ValutaEspressione(QString::fromUtf8(Caso.Testo), Valore, Posizione);
        // The tolerance is absolute: it absorbs rounding in rows such as arctan(1)*4, and a result
        // near 1e-40 counts as 0.
        EXPECT_NEAR(Valore, Caso.Valore, 1e-12);
        EXPECT_EQ(Posizione, Caso.Posizione);
        // Garbage after a complete expression is the one error recorded without the final ".".
        const QString Messaggio = QString::fromUtf8(Caso.Errore);
        QString Atteso;
        if (!Messaggio.isEmpty())
            Atteso = u"Error:  " + Messaggio + (Messaggio == u"expression followed by garbage" ? "" : ".");
        EXPECT_EQ(TestoErroreEspressione(), Atteso);
    }
}

// A position past 255 must still read as an error, never wrap to 0 ("no error").
TEST(ValutaEspressione, ErroreOltreLaPosizione255) {
    double Valore = 0;
    int Posizione = 0;
    // The text has 400 characters and lacks its last term, so the error is at 401 and the value is
    // the sum of the 200 ones.
    ValutaEspressione(QStringLiteral("1+").repeated(200), Valore, Posizione);
    EXPECT_EQ(Posizione, 401);
    EXPECT_EQ(Valore, 200);
    EXPECT_EQ(TestoErroreEspressione(),
              QStringLiteral("Error:  end of expression encountered where term was expected."));

    // After 300 blanks, 7 is character 301 and 8 is character 303, where the garbage begins; the
    // value 7 is kept.
    ValutaEspressione(QString(300, u' ') + QStringLiteral("7 8"), Valore, Posizione);
    EXPECT_EQ(Posizione, 303);
    EXPECT_EQ(Valore, 7);
}

// Each call starts clean: an error does not leak into the next evaluation.
TEST(ValutaEspressione, OgniChiamataRipartePulita) {
    double Valore = 0;
    int Posizione = 0;
    ValutaEspressione(QStringLiteral("5/0"), Valore, Posizione);
    // If this call did not fail, there would be no error state to leak and the rest would prove
    // nothing.
    ASSERT_NE(Posizione, 0);
    ValutaEspressione(QStringLiteral("6/3"), Valore, Posizione);
    EXPECT_EQ(Posizione, 0);
    EXPECT_EQ(Valore, 2);
    EXPECT_TRUE(TestoErroreEspressione().isEmpty());
}

} // namespace
