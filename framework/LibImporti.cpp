#include "framework/LibImporti.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

// The texts here are written by std::to_chars and read by std::from_chars: no locale, no heap.

namespace {

// From 2^52 up every double is whole: no decimal is left to round.
constexpr double PrimoSoloInteri = 0x1p52;
// Integers up to 2^53 are exact as doubles, so their quotient by 100 is rounded only once.
constexpr std::int64_t UltimoInteroEsatto = std::int64_t(1) << 53;

// The value cut to three decimals in its text with 15 significant digits: later digits are
// dropped, not rounded. An integer text or an exponent text (tiny or huge values) keeps the value.
double TroncaATreDecimali(double Valore) {
    char testo[32];
    const char* fine =
        std::to_chars(std::begin(testo), std::end(testo), Valore, std::chars_format::general, 15).ptr;
    const std::string_view s(testo, fine - testo);
    const std::size_t punto = s.find('.');
    if (punto == std::string_view::npos || s.find('e') != std::string_view::npos)
        return Valore;
    const std::string_view tenuto = s.substr(0, punto + 4);
    double letto = Valore;
    std::from_chars(tenuto.data(), tenuto.data() + tenuto.size(), letto);
    return letto;
}

// The thousandths of the value cut to three decimals in its text with 15 significant digits.
std::int64_t Millesimi(double Assoluto) {
    // Below 1e12 that text keeps at least three decimals and differs from the value by at most
    // 5e-15 of it, so the text need not be written: a value whose thousandths (as a double) are
    // whole has a text of those thousandths, since the double's error is below half a unit of the
    // 15th digit; a value that lies further than 1e-14 of itself from a whole thousandth has the
    // double's own thousandths. Only values in between are written out.
    // Nor need a value within 2e-16 of itself of a whole thousandth (the cents a computation
    // leaves, 497.2 read as 497.20000000000005): with the product's own error it lies within
    // 3.2e-16 of itself of that thousandth, less than half a unit of the 15th digit (at least
    // 5e-16 of the value), so its text is that thousandth.
    constexpr double LimiteDiretto = 1e12;
    constexpr double ScartoTesto = 1e-14;
    constexpr double ScartoSicuro = 2e-16;
    if (Assoluto < LimiteDiretto) {
        const double x = Assoluto * 1000;
        const double interi = std::floor(x);
        const double margine = x * ScartoTesto;
        if (x == interi || (x - interi > margine && x - interi < 1 - margine))
            return std::int64_t(interi);
        const double vicino = std::round(x);
        if (std::fabs(x - vicino) <= x * ScartoSicuro)
            return std::int64_t(vicino);
    }
    // Fixed notation with three decimals of the cut text: its digits are the thousandths.
    char testo[32];
    const char* fine = std::to_chars(std::begin(testo), std::end(testo), TroncaATreDecimali(Assoluto),
                                     std::chars_format::fixed, 3)
                           .ptr;
    std::int64_t millesimi = 0;
    for (const char* c = testo; c < fine; ++c)
        if (*c != '.')
            millesimi = millesimi * 10 + (*c - '0');
    return millesimi;
}

// The double nearest Centesimi / 100.
double DaCentesimi(std::int64_t Centesimi) {
    if (Centesimi <= UltimoInteroEsatto)
        return double(Centesimi) / 100;
    char testo[32];
    char* fine = std::to_chars(std::begin(testo), std::end(testo) - 3, Centesimi).ptr;
    *fine++ = 'e';
    *fine++ = '-';
    *fine++ = '2';
    double valore = 0;
    std::from_chars(testo, fine, valore);
    return valore;
}

} // namespace

double RoundAmount(unsigned char Modo, double Valore) {
    if (!std::isfinite(Valore))
        return Valore;
    const double assoluto = std::fabs(Valore);
    if (assoluto >= PrimoSoloInteri)
        return Valore;

    const std::int64_t millesimi = Millesimi(assoluto);
    const std::int64_t centesimi = millesimi / 10 + (millesimi % 10 >= 5 ? 1 : 0);

    const double risultato =
        Modo == 0 ? double(centesimi / 100 + (centesimi % 100 >= 50 ? 1 : 0)) : DaCentesimi(centesimi);
    // A negative amount that rounds to nothing is plain zero, never "-0" in a printed field.
    if (risultato == 0)
        return 0;
    return Valore < 0 ? -risultato : risultato;
}

bool LeggiImportoDigitato(QStringView Testo, double& Valore, bool Decimali) {
    const QStringView t = Testo.trimmed();
    if (t.isEmpty()) {
        Valore = 0;
        return true;
    }
    // Up to 15 digits make an integer below 2^53 whose quotient by a power of ten is the one
    // rounding of the decimal number, made at once: every amount the mask writes is read through
    // here. More digits are read by from_chars.
    constexpr int MaxCifreIntere = 15;
    constexpr double Potenze[MaxCifreIntere + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::int64_t cifre = 0;
    int quante = 0, decimali = 0;
    const auto cifra = [&](QChar c) {
        if (++quante <= MaxCifreIntere)
            cifre = cifre * 10 + (c.unicode() - u'0');
    };
    const bool negativo = t.front() == u'-';
    qsizetype i = negativo ? 1 : 0;
    const qsizetype inizio = i;
    qsizetype gruppo = 0; // digits since the start or the last "."
    bool separatori = false;
    for (; i < t.size() && t[i] != u','; ++i) {
        if (t[i] == u'.') {
            // A first group of one to three digits, not a lone 0 ("0.500" is no thousand), then
            // groups of three.
            if (separatori ? gruppo != 3 : gruppo == 0 || gruppo > 3 || t[inizio] == u'0')
                return false;
            separatori = true;
            gruppo = 0;
        } else if (IsDigitChar(t[i])) {
            cifra(t[i]);
            ++gruppo;
        } else {
            return false;
        }
    }
    if (separatori && gruppo != 3)
        return false;
    if (i < t.size()) {
        if (!Decimali)
            return false;
        for (++i; i < t.size(); ++i) {
            if (!IsDigitChar(t[i]))
                return false;
            cifra(t[i]);
            ++decimali;
        }
    }
    if (quante == 0)
        return false;
    double v = 0;
    if (quante <= MaxCifreIntere) {
        v = double(cifre) / Potenze[decimali];
        v = negativo ? -v : v;
    } else {
        // The text as from_chars reads it: without the thousands' dots, a "." for the comma.
        QVarLengthArray<char, 64> testo;
        for (const QChar c : t)
            if (c != u'.')
                testo.append(c == u',' ? '.' : char(c.unicode()));
        const std::from_chars_result letto = std::from_chars(testo.data(), testo.data() + testo.size(), v);
        if (letto.ec != std::errc() || !std::isfinite(v))
            return false;
    }
    Valore = v == 0 ? 0 : v;
    return true;
}

QString FormaImportoDigitato(bool Decimali) {
    return Decimali ? QStringLiteral("Un importo si scrive con la virgola prima dei decimali e, se si vuole, con il "
                                     "punto prima di ogni gruppo di tre cifre: 1234,56 oppure 1.234,56.")
                    : QStringLiteral("Un numero intero si scrive in cifre e, se si vuole, con il punto prima di ogni "
                                     "gruppo di tre cifre: 1234 oppure 1.234.");
}

QString ImportoScritto(double Valore) {
    return FormatThousands(QString::number(Valore, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
}

QString FormattaDueDecimali(const QString& Testo) {
    const qsizetype virgola = Testo.indexOf(QLatin1Char(','));
    if (virgola < 0)
        return Testo + QLatin1String(",00");
    if (Testo.size() - virgola == 2)
        return Testo + QLatin1Char('0');
    return Testo;
}

QString ValoreNonZero(const QString& Testo) {
    if (Testo.trimmed().isEmpty())
        return {};
    bool Ok = false;
    const double v = StrToFloatDef(Testo, 0.0, &Ok);
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' non è un valore numerico valido").arg(Testo));
    return v != 0.0 ? Testo : QString();
}

namespace {

// The advance thresholds of the law: nothing is due below 52 euro, and a first instalment is paid
// only above 103 euro.
constexpr double MinimoAcconto = 52;
constexpr double MinimoPrimaRata = 103;

} // namespace

double ImportoFinito(double Valore) {
    return std::isfinite(Valore) ? Valore : 0;
}

double ImportoPositivo(double Valore) {
    return std::isfinite(Valore) && Valore > 0 ? Valore : 0;
}

double CalcolaPercentuale(double A, double P) {
    A = ImportoPositivo(A);
    P = ImportoPositivo(P);
    if (A == 0 || P == 0)
        return 0;
    const double risultato = A * P / 100;
    return std::isfinite(risultato) ? risultato : 0;
}

int CalcolaEta(const QString& Data, int Anno) {
    if (Data.size() != 10)
        return 0;
    int nascita = 0;
    for (const QChar c : QStringView(Data).sliced(6)) {
        // Only ASCII digits: full-width or other scripts' digits are not a year.
        if (c < u'0' || c > u'9')
            return 0;
        nascita = nascita * 10 + (c.unicode() - u'0');
    }
    return Anno - nascita;
}

double CalcolaImposta43(double X) {
    const double imposta = ImportoPositivo(X) * 0.43;
    return std::isfinite(imposta) ? imposta : 0;
}

void CalcolaRateAcconto(double& Prima, double& Seconda, double PercTotale, double PercPrima, double PercSeconda,
                        double Base) {
    Prima = 0;
    Seconda = 0;
    if (!std::isfinite(Base) || !std::isfinite(PercTotale) || !std::isfinite(PercPrima) ||
        !std::isfinite(PercSeconda) || Base < MinimoAcconto)
        return;
    const double acconto = Base * PercTotale / 100;
    const double prima = acconto * PercPrima / 100;
    if (prima > MinimoPrimaRata) {
        Prima = prima;
        Seconda = acconto * PercSeconda / 100;
    } else
        Seconda = acconto;
}
