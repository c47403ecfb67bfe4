/*
 * Evaluates a text such as "2*(3+SIN(1))" in a single pass, computing while it reads and building
 * no tree. Control goes from ValutaEspressione down through sums, products and factors, and a
 * bracket or a function argument starts again from the sum level, so precedence follows from which
 * function calls which. The levels share one state with the text, the reading position and the
 * first error, and each leaves the position just after what it has consumed.
 * TestoErroreEspressione reads that same state, so it must be called before another evaluation
 * replaces it.
 */
#include "framework/LibInFixCalc.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <cmath>

// A recursive-descent scan over the text. The first error ends the evaluation; every level then
// hands back the value it had reached without applying the operation that failed.

namespace {

// The bound lies far inside the range of a double, so the sum or difference of two accepted
// values, at most 2e37 in size, is still finite when it is compared with it.
constexpr double Limite = 1e37;      // results stay within ±10^37
constexpr double LimiteCifre = 1e36; // a further digit of an integer part is read only up to here
constexpr int LimiteEsponente = 37;

struct TStatoValutazione {
    QString Testo;
    int Lunghezza = 0;
    int Posizione = 1; // 1-based
    // Once true it stays so until the next evaluation, and the loops of Termine and
    // EspressioneSemplice stop on it. Text left over after a valid expression does not set it:
    // that case shows only in TestoErrore and PosizioneErrore.
    bool Errore = false;
    QString TestoErrore;
    int PosizioneErrore = 0;
    double Risultato = 0;
};

// One evaluation at a time, on the main thread; the next call starts from a clean state.
TStatoValutazione Stato;

// Range tests are made on logarithms in extended precision, so that they never overflow themselves.
long double Log10(long double x) {
    return std::log(x) / std::log(10.0L);
}

bool AllaFine() {
    return Stato.Posizione > Stato.Lunghezza;
}
// Past the end this gives a null character, which is no digit, letter, sign or bracket, so the
// comparisons in the callers fail there by themselves.
QChar Corrente() {
    return AllaFine() ? QChar() : Stato.Testo.at(Stato.Posizione - 1);
}
void Avanza() {
    ++Stato.Posizione;
}

// Only the blank is passed over; a tab or a line break counts as an unexpected character.
void SaltaSpazi() {
    while (!AllaFine() && Corrente() == u' ')
        Avanza();
}

bool IsCifra(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool IsLettera(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Records the first error only; returns 0, the value of whatever failed.
double Errore(const QString& Messaggio) {
    if (!Stato.Errore) {
        Stato.Errore = true;
        Stato.TestoErrore = QStringLiteral("Error:  ") + Messaggio + u'.';
    }
    return 0;
}

QString TraVirgolette(const QString& Nome) {
    return u'"' + Nome + u'"';
}

// Only operands of the same sign can leave the range. With a = 9e36 and b = 2e36 the test compares
// 9e36 with 8e36 and reports the overflow.
double Somma(double a, double b) {
    if ((a > 0 && b > 0 && a > Limite - b) || (a < 0 && b < 0 && a + b < -Limite))
        return Errore(QStringLiteral("overflow detected during addition"));
    return a + b;
}

// Here the range can be left only when the signs differ, since the subtraction then adds the two
// sizes.
double Sottrai(double a, double b) {
    if ((a < 0 && b > 0 && a - b < -Limite) || (a > 0 && b < 0 && a - b > Limite))
        return Errore(QStringLiteral("overflow detected during subtraction"));
    return a - b;
}

// Adding the logarithms gives the size of the product beforehand: 1e20 by 1e18 gives 38, over 37,
// hence an error; 1e-20 by 1e-18 gives -38, hence 0. Zero leaves first because it has no finite
// logarithm.
double Moltiplica(double a, double b) {
    if (a == 0 || b == 0)
        return 0;
    const long double l = Log10(std::fabs(a)) + Log10(std::fabs(b));
    if (l > LimiteEsponente)
        return Errore(QStringLiteral("overflow detected during multiplication"));
    return l < -LimiteEsponente ? 0 : a * b;
}

// The divisor is tested before the dividend, so 0/0 is an error and not 0. The difference of the
// logarithms gives the size of the quotient.
double Dividi(double a, double b) {
    if (b == 0)
        return Errore(QStringLiteral("division by zero attempted"));
    if (a == 0)
        return 0;
    const long double l = Log10(std::fabs(a)) - Log10(std::fabs(b));
    if (l > LimiteEsponente)
        return Errore(QStringLiteral("overflow detected during division"));
    return l < -LimiteEsponente ? 0 : a / b;
}

// Declared ahead because Fattore and ChiamataFunzione, lower in the chain, come back to it for
// brackets and arguments.
double EspressioneSemplice();

// digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]
double NumeroSenzaSegno() {
    const int Inizio = Stato.Posizione;
    double Intero = 0;
    while (IsCifra(Corrente())) {
        // Intero only measures the integer part; the value returned comes from the text converted
        // further down. Testing before each further digit stops an endless run of digits early.
        if (Intero > LimiteCifre)
            return Errore(QStringLiteral("constant is too big"));
        Intero = Intero * 10 + (Corrente().unicode() - u'0');
        Avanza();
    }
    if (Corrente() == u'.') {
        Avanza();
        // A point needs a digit after it, so "12." and "12.+1" are both errors. A number cannot
        // begin with the point either, because Fattore comes here only on a digit.
        if (AllaFine())
            return Errore(QStringLiteral("end of expression encountered where decimal part expected"));
        if (!IsCifra(Corrente()))
            return Errore(QStringLiteral("decimal part of real number is missing"));
        while (IsCifra(Corrente()))
            Avanza();
    }
    // The digits are converted as a whole, so that 0.1 and 12.5 are as exact as a double allows.
    const double Mantissa = QLocale::c().toDouble(Stato.Testo.mid(Inizio - 1, Stato.Posizione - Inizio));
    // An "e" directly after the digits is taken as an exponent, so "2EXP(1)" fails on the X.
    if (Corrente() != u'e' && Corrente() != u'E')
        return Mantissa;

    Avanza();
    if (AllaFine())
        return Errore(QStringLiteral("end of expression encountered where exponent expected"));
    bool Negativo = false;
    if (Corrente() == u'+' || Corrente() == u'-') {
        Negativo = Corrente() == u'-';
        Avanza();
        if (AllaFine())
            return Errore(QStringLiteral("end of expression encountered where exponent magnitude expected"));
    }
    if (!IsCifra(Corrente()))
        return Errore(QStringLiteral("nonnumeric exponent encountered"));
    int Esponente = 0;
    while (IsCifra(Corrente())) {
        // The cap at 1000 keeps a long run of digits from overflowing the int, and is still well
        // over the limit of 37 tested below.
        Esponente = std::min(Esponente * 10 + (Corrente().unicode() - u'0'), 1000);
        Avanza();
    }
    if (Esponente > LimiteEsponente)
        return Errore(QStringLiteral("magnitude of exponent is too large"));
    if (Mantissa == 0)
        return 0;
    // Mantissa and exponent are judged together: "10e37" passes the exponent test but gives 1 + 37
    // = 38 and is refused, while "0.001e-36" gives -39 and becomes 0.
    const long double l = Log10(Mantissa) + (Negativo ? -Esponente : Esponente);
    if (l > LimiteEsponente)
        return Errore(QStringLiteral("constant is too big"));
    if (l < -LimiteEsponente)
        return 0;
    // The whole literal is converted again, exponent included; scaling Mantissa by a power of ten
    // could add a second rounding.
    return QLocale::c().toDouble(Stato.Testo.mid(Inizio - 1, Stato.Posizione - Inizio));
}

// Nome arrives in upper case, so the text may use either. PI is settled first, being the one
// function without an argument; the others need exactly one, and an unknown name is reported
// before its arguments are counted.
double ApplicaFunzione(const QString& Nome, const QList<double>& Argomenti) {
    const QString Citato = TraVirgolette(Nome);
    if (Nome == u"PI") {
        if (!Argomenti.isEmpty())
            return Errore(QStringLiteral("extraneous argument supplied to function ") + Citato);
        return 4 * std::atan(1.0);
    }
    static const QStringList Unarie = {QStringLiteral("ABS"), QStringLiteral("ARCTAN"), QStringLiteral("COS"),
                                       QStringLiteral("EXP"), QStringLiteral("LN"),     QStringLiteral("SIN"),
                                       QStringLiteral("SQR"), QStringLiteral("SQRT")};
    if (!Unarie.contains(Nome))
        return Errore(QStringLiteral("the function ") + Citato + QStringLiteral(" is unrecognized"));
    if (Argomenti.isEmpty())
        return Errore(QStringLiteral("argument to ") + Citato + QStringLiteral(" is missing"));
    if (Argomenti.size() > 1)
        return Errore(QStringLiteral("extraneous argument supplied to function ") + Citato);

    const double x = Argomenti.first();
    if (Nome == u"ABS")
        return std::fabs(x);
    if (Nome == u"ARCTAN")
        return std::atan(x);
    if (Nome == u"COS")
        return std::cos(x);
    if (Nome == u"SIN")
        return std::sin(x);
    if (Nome == u"EXP") {
        // exp(x) is 10 raised to x / ln 10, so this quotient is the size of the result: 86 gives
        // about 37.35 and is refused, 85 gives about 36.9 and passes.
        const long double l = x / std::log(10.0L);
        if (l > LimiteEsponente)
            return Errore(QStringLiteral("overflow detected while calculating ") + Citato);
        return l < -LimiteEsponente ? 0 : std::exp(x);
    }
    if (Nome == u"LN") {
        if (x <= 0)
            return Errore(QStringLiteral("argument to ") + Citato +
                          QStringLiteral(" is other than positive"));
        return std::log(x);
    }
    if (Nome == u"SQR") {
        if (x == 0)
            return 0;
        // Squaring doubles the logarithm: 1e19 gives 38 and is refused, 1e18 gives 36 and passes.
        const long double l = 2 * Log10(std::fabs(x));
        if (l > LimiteEsponente)
            return Errore(QStringLiteral("overflow detected during calculation of ") + Citato);
        return l < -LimiteEsponente ? 0 : x * x;
    }
    // SQRT
    if (x < 0)
        return Errore(QStringLiteral("argument to ") + Citato + QStringLiteral(" is negative"));
    return std::sqrt(x);
}

// name [ "(" simple expression { "," simple expression } ")" ]
double ChiamataFunzione() {
    const int Inizio = Stato.Posizione;
    while (IsLettera(Corrente()))
        Avanza();
    const QString Nome = Stato.Testo.mid(Inizio - 1, Stato.Posizione - Inizio).toUpper();
    SaltaSpazi();
    QList<double> Argomenti;
    // Without a bracket the list stays empty, which is how PI is written. "PI()" fails, since an
    // opened bracket wants at least one expression.
    if (Corrente() == u'(') {
        Avanza();
        for (;;) {
            const double Argomento = EspressioneSemplice();
            if (Stato.Errore)
                return 0;
            Argomenti << Argomento;
            SaltaSpazi();
            if (AllaFine())
                return Errore(QStringLiteral("\")\" to terminate function arguments is missing"));
            const QChar c = Corrente();
            Avanza();
            if (c == u')')
                break;
            if (c != u',') {
                --Stato.Posizione; // the scan stops on the stray character
                return Errore(QStringLiteral("comma missing from function arguments"));
            }
        }
    }
    return ApplicaFunzione(Nome, Argomenti);
}

// A factor takes no sign of its own: "2*-3" is an error, while "2*(-3)" works because the bracket
// starts a new simple expression.
double Fattore() {
    SaltaSpazi();
    if (AllaFine())
        return Errore(QStringLiteral("end of expression encountered where factor expected"));
    const QChar c = Corrente();
    if (c == u'(') {
        Avanza();
        const double Valore = EspressioneSemplice();
        if (Stato.Errore)
            return Valore;
        SaltaSpazi();
        if (AllaFine()) {
            Errore(QStringLiteral("end of expression encountered where \")\" was expected"));
            return Valore;
        }
        if (Corrente() != u')') {
            Errore(QStringLiteral("expression not followed by \")\""));
            return Valore;
        }
        Avanza();
        return Valore;
    }
    if (IsCifra(c))
        return NumeroSenzaSegno();
    if (IsLettera(c))
        return ChiamataFunzione();
    return Errore(QStringLiteral("function, unsigned number, or \"(\" expected"));
}

// Factors are applied from left to right as they are read, so "8/4*2" is 4. If the right factor
// fails, the loop ends before the operation and "4*" hands back 4.
double Termine() {
    SaltaSpazi();
    if (AllaFine())
        return Errore(QStringLiteral("end of expression encountered where term was expected"));
    double Valore = Fattore();
    while (!Stato.Errore) {
        SaltaSpazi();
        const QChar Operatore = Corrente();
        if (Operatore != u'*' && Operatore != u'/')
            break;
        Avanza();
        const double Destro = Fattore();
        if (Stato.Errore)
            break;
        Valore = Operatore == u'*' ? Moltiplica(Valore, Destro) : Dividi(Valore, Destro);
    }
    return Valore;
}

// A leading sign covers the whole first term, so "-2*3" negates 6, and later terms are applied
// from left to right, so "5-3-1" is 1. In "3+4*" the second term comes back with the error set,
// the sum is not carried out and 3 is returned.
double EspressioneSemplice() {
    SaltaSpazi();
    if (AllaFine())
        return Errore(QStringLiteral("end of expression encountered where simple expression expected"));
    bool Negativo = false;
    if (Corrente() == u'+' || Corrente() == u'-') {
        Negativo = Corrente() == u'-';
        Avanza();
    }
    double Valore = Termine();
    if (Negativo)
        Valore = -Valore;
    while (!Stato.Errore) {
        SaltaSpazi();
        const QChar Operatore = Corrente();
        if (Operatore != u'+' && Operatore != u'-')
            break;
        Avanza();
        const double Destro = Termine();
        if (Stato.Errore)
            break;
        Valore = Operatore == u'+' ? Somma(Valore, Destro) : Sottrai(Valore, Destro);
    }
    return Valore;
}

} // namespace

void ValutaEspressione(const QString& Testo, double& Valore, int& PosizioneErrore) {
    Stato = TStatoValutazione{};
    Stato.Testo = Testo;
    Stato.Lunghezza = int(Testo.size());
    const double Risultato = EspressioneSemplice();
    if (Stato.Errore) {
        // The scan does not move after an error, so its position is the one to report. For "1/0"
        // that is 4, one past the end, because the divisor has already been read when the division
        // fails.
        Stato.PosizioneErrore = Stato.Posizione;
    } else {
        SaltaSpazi();
        // In "2PI" the expression ends after the 2: the position reported is 2, and Valore still
        // receives the 2 already computed.
        if (!AllaFine()) {
            Stato.PosizioneErrore = Stato.Posizione;
            Stato.TestoErrore = QStringLiteral("Error:  expression followed by garbage");
        }
    }
    Stato.Risultato = Risultato + 0.0; // no negative zero
    Valore = Stato.Risultato;
    PosizioneErrore = Stato.PosizioneErrore;
}

QString TestoErroreEspressione() {
    return Stato.TestoErrore;
}
