// Text, number and date helpers. They never read the machine's locale: numbers use decimal ","
// and thousands ".", dates dd/mm/yyyy, times hh:mm:ss.

#include "framework/LibUtils.h"

#include "framework/LibEccezioni.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Fixed formats
// ---------------------------------------------------------------------------------------------

void ImpostaFormatiNumeriDate() {
    // Only QLocale objects built by default after this call take the Italian locale, so call it
    // before they are needed, yet after the application object exists, because creating that may
    // set the C locale again.
    QLocale italiano(QLocale::Italian, QLocale::Italy);
    italiano.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(italiano);
    // The toolkit hands the user's locale to the C library at start: numbers that libraries print
    // into files (workbooks, PDF operators) must not take its decimal comma.
    std::setlocale(LC_NUMERIC, "C");
}

// An invalid date gives an empty text. The slashes and the digit counts are fixed by the picture
// and do not depend on the default locale.
QString FormatoData(const QDate& Data) {
    return Data.isValid() ? Data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString FormatoOra(const QTime& Ora) {
    return Ora.isValid() ? Ora.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString FormatoDataOra(const QDateTime& DataOra) {
    return FormatoData(DataOra.date()) + QLatin1Char(' ') + FormatoOra(DataOra.time());
}

// Day and month may have one digit, the year needs four. The captures are passed in reverse
// because QDate wants year, month, day. A text such as 31/02/2024 fits the pattern but still gives
// an invalid QDate, so callers test isValid().
QDate TestoInData(const QString& Testo) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = re.match(Testo.trimmed());
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

namespace {

// Most amounts are whole or have few decimals: their text is n / 10^k for the first k that makes
// the number whole, written digit by digit, where the general 15-digit form costs a thousand
// instructions (big-number arithmetic for most fractions). A decimal of at most 15 digits that
// close to the number is nearer to it than any other of 15 digits, so it is the very text of the
// general form. Nothing for other numbers and for those written with an exponent.
std::optional<QString> TestoDecimaleBreve(double Valore) {
    // Take 12.5: at k = 0 the product 12.5 is not whole, at k = 1 it is 125. The digits are then
    // written backwards, "5", the comma, "2", "1", which reads "12,5". The sign is put back at the
    // end.
    const double Assoluto = std::fabs(Valore);
    // Outside this range the 15-digit form uses an exponent, which FloatToStr writes itself. Zero
    // is let through and gives "0".
    if (Valore != 0 && (Assoluto < 1e-4 || Assoluto >= 1e15))
        return std::nullopt;
    static constexpr double Potenze[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (int k = 0; k < int(std::size(Potenze)); ++k) {
        const double Intero = Assoluto * Potenze[k];
        // Below this limit a whole product is exact in a double and fits quint64. Larger powers
        // only make the product larger, so the search can stop.
        if (Intero >= 1e15)
            return std::nullopt;
        auto n = quint64(Intero);
        if (double(n) != Intero)
            continue;
        // A rounded product may miss being whole at one power and be whole at the next, which
        // leaves a zero at the end: n = 1230 with three decimals becomes 123 with two, "1,23".
        int Decimali = k;
        while (Decimali > 0 && n % 10 == 0) {
            n /= 10;
            --Decimali;
        }
        // Filled from the end. At most 15 digits, a comma and a sign are written, so 24 places are
        // enough.
        char16_t Testo[24];
        qsizetype i = std::size(Testo);
        for (int d = 0; d < Decimali; ++d, n /= 10)
            Testo[--i] = char16_t(u'0' + n % 10);
        if (Decimali > 0)
            Testo[--i] = u',';
        // Runs at least once, so that 0.5, whose digits are used up after the decimals, still gets
        // its "0" before the comma.
        do
            Testo[--i] = char16_t(u'0' + n % 10);
        while (n /= 10);
        if (Valore < 0)
            Testo[--i] = u'-';
        return QString(reinterpret_cast<const QChar*>(Testo + i), qsizetype(std::size(Testo)) - i);
    }
    return std::nullopt;
}

} // namespace

QString FloatToStr(double Valore) {
    // Only NaN differs from itself. These three texts are not numbers for StrToFloatDef, so they
    // do not convert back.
    if (!std::isfinite(Valore))
        return Valore != Valore ? QStringLiteral("NAN")
                                : (Valore > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    if (auto Breve = TestoDecimaleBreve(Valore))
        return *std::move(Breve);
    // Fifteen significant digits hide the binary noise of a double: 0.1 + 0.2 reads "0,3". The
    // text may therefore not convert back to the identical double.
    QString s = QString::number(Valore, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // "1e+20" -> "1E20", "1e-05" -> "1E-5"
        QString esponente = s.mid(e + 1);
        const bool negativo = esponente.startsWith(QLatin1Char('-'));
        esponente.remove(
            0, esponente.startsWith(QLatin1Char('-')) || esponente.startsWith(QLatin1Char('+')) ? 1 : 0);
        // One digit must stay, hence the test on the size.
        while (esponente.size() > 1 && esponente.startsWith(QLatin1Char('0')))
            esponente.remove(0, 1);
        s = s.left(e) + QLatin1Char('E') + (negativo ? QStringLiteral("-") : QString()) + esponente;
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

namespace {

// A number as the program writes it: a sign, digits with a decimal comma, an exponent. Scanned by
// hand: the computations convert every field they read through here.
bool FormaNumeroConVirgola(QStringView t) {
    // The index is shared by both helpers, which move it past what they accept: a sign is
    // optional, and Cifre returns how many digits it passed.
    qsizetype i = 0;
    auto Segno = [&] {
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
    };
    auto Cifre = [&] {
        const qsizetype Inizio = i;
        while (i < t.size() && IsDigitChar(t[i]))
            ++i;
        return i - Inizio;
    };
    Segno();
    const qsizetype Intere = Cifre();
    qsizetype Decimali = 0;
    if (i < t.size() && t[i] == u',') {
        ++i;
        Decimali = Cifre();
    }
    // Digits on one side of the comma are enough: "5," and ",5" pass, while a lone sign or comma
    // does not.
    if (Intere == 0 && Decimali == 0)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        Segno();
        if (Cifre() == 0)
            return false;
    }
    // The scan has to reach the end. In "1.234" it stops at the dot, so a text with thousands
    // separators is refused here.
    return i == t.size();
}

} // namespace

// Up to 15 digits make an integer below 2^53 and 10^15 is a double: their quotient is the one
// rounding of the decimal value that toDouble makes of the same text.
bool NumeroSemplice(QStringView Testo, QStringView Saltati, double& Valore) {
    // With "." in Saltati, "-1.234,56" gathers cifre = 123456, quante = 6 and intere = 4, then
    // divides by 10^2 and gives -1234.56. Characters in Saltati are passed over wherever they
    // stand after the sign.
    constexpr int MaxCifre = 15;
    constexpr double Potenze[MaxCifre + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negativo = !Testo.isEmpty() && Testo.front() == u'-';
    std::int64_t cifre = 0;
    int quante = 0;
    int intere = -1; // digits before the comma, once met
    for (qsizetype i = negativo ? 1 : 0; i < Testo.size(); ++i) {
        const char16_t c = Testo[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // Leading zeros count too. False means that this short way does not apply, not that
            // the text is no number; Valore is left untouched then.
            if (++quante > MaxCifre)
                return false;
            cifre = cifre * 10 + (c - u'0');
        } else if (c == u',' && intere < 0) {
            intere = quante;
        } else if (!Saltati.contains(QChar(c))) {
            return false;
        }
    }
    // No digits at all, nothing before the comma (",5") or nothing after it ("5,") are left to the
    // caller. StrToFloatDef accepts the last two through its general scan.
    if (quante == 0 || intere == 0 || intere == quante)
        return false;
    const double v = double(cifre) / Potenze[intere < 0 ? 0 : quante - intere];
    Valore = negativo ? -v : v;
    return true;
}

// The short conversion is tried first with no characters to skip. Spaces around the number, a plus
// sign, an exponent or more than 15 digits go through the full check below.
double StrToFloatDef(const QString& Testo, double Default, bool* Ok) {
    double semplice = 0;
    if (NumeroSemplice(Testo, {}, semplice)) {
        if (Ok)
            *Ok = true;
        return semplice;
    }
    const QString t = Testo.trimmed();
    bool ok = FormaNumeroConVirgola(t);
    double v = ok ? QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok) : 0.0;
    // An exponent too large for a double, as in "1E999", counts as a failure and gives Default
    // instead of infinity.
    if (ok && !std::isfinite(v))
        ok = false;
    if (Ok)
        *Ok = ok;
    return ok ? v : Default;
}

// ---------------------------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------------------------

TCharSet::TCharSet(QStringView Caratteri) {
    for (QChar c : Caratteri)
        Aggiungi(c);
}

// Characters with a code of 256 or more, such as the euro sign, are left out without notice.
// Returning the set lets calls be chained.
TCharSet& TCharSet::Aggiungi(QChar c) {
    if (c.unicode() < 256)
        FBit.set(c.unicode());
    return *this;
}

namespace {

// Built at the first call, so it does not depend on the order in which static objects are
// initialised.
const TCharSet& Cifre() {
    static const TCharSet s(u"0123456789");
    return s;
}

} // namespace

// "0,00" and a text that is no number both give an empty text; "12,50" comes back exactly as
// written.
QString StrZeroToEmpty(const QString& Testo) {
    bool ok = false;
    const double v = StrToFloatDef(Testo, 0.0, &ok);
    return ok && v != 0.0 ? Testo : QString();
}

bool IsDigitChar(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The underscore counts as a letter, accented letters do not.
bool IsAlphaChar(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool IsAlphaNumChar(QChar c) {
    return IsDigitChar(c) || IsAlphaChar(c);
}

// An empty text is refused, here and in IsAllAlphaNumeric; IsNumericStr below accepts it.
bool IsAllDigits(const QString& Testo) {
    return !Testo.isEmpty() && std::all_of(Testo.begin(), Testo.end(), IsDigitChar);
}

bool IsAllAlphaNumeric(const QString& Testo) {
    return !Testo.isEmpty() && std::all_of(Testo.begin(), Testo.end(), IsAlphaNumChar);
}

// Looks at the characters alone, not at their order: "1-2" passes as well as "-12".
bool IsNumericStr(const QString& Testo) {
    static const TCharSet s(u"0123456789+-");
    return std::all_of(Testo.begin(), Testo.end(), [](QChar c) { return s.Contiene(c); });
}

int CountCharsInSet(const QString& Testo, const TCharSet& Insieme) {
    return int(std::count_if(Testo.begin(), Testo.end(), [&](QChar c) { return Insieme.Contiene(c); }));
}

// Positions count from 1, so that 0 can mean that no character of the set was found.
int PosOfCharInSet(const TCharSet& Insieme, const QString& Testo) {
    for (qsizetype i = 0; i < Testo.size(); ++i)
        if (Insieme.Contiene(Testo[i]))
            return int(i + 1);
    return 0;
}

QString RemoveCharsInSet(const QString& Testo, const TCharSet& Insieme) {
    QString r;
    for (QChar c : Testo)
        if (!Insieme.Contiene(c))
            r += c;
    return r;
}

QString KeepCharsInSet(const QString& Testo, const TCharSet& Insieme) {
    QString r;
    for (QChar c : Testo)
        if (Insieme.Contiene(c))
            r += c;
    return r;
}

QString ReplaceChar(const QString& Testo, QChar Vecchio, QChar Nuovo) {
    return QString(Testo).replace(Vecchio, Nuovo);
}

bool HaTesto(const QString& Testo) {
    return !Testo.trimmed().isEmpty();
}

QString TrimLeftChar(const QString& Testo, QChar c) {
    qsizetype i = 0;
    while (i < Testo.size() && Testo[i] == c)
        ++i;
    return Testo.mid(i);
}

// A text already as long as Lunghezza is returned whole, not cut; the same holds for PadRight. "7"
// padded to 3 with "0" gives "007".
QString PadLeft(const QString& Testo, int Lunghezza, QChar c) {
    return Testo.rightJustified(Lunghezza, c);
}

QString PadRight(const QString& Testo, int Lunghezza, QChar c) {
    return Testo.leftJustified(Lunghezza, c);
}

// The search starts again after each replacement, so text formed by a replacement is replaced too:
// two spaces turned into one bring "a    b" down to "a b", where a single pass would leave two
// spaces. An empty searched text is found everywhere and is refused at once.
QString ReplaceSubstring(const QString& Vecchio, const QString& Nuovo, const QString& Testo) {
    if (Vecchio.isEmpty())
        return Testo;
    // Repeating the search from the start would never end when the replacement brings the
    // searched text back: one left-to-right pass then.
    const QString unaPassata = QString(Testo).replace(Vecchio, Nuovo);
    if (Nuovo.contains(Vecchio))
        return unaPassata;
    // A longer replacement could still feed itself through its neighbours; the guard keeps the
    // routine finite whatever the pair.
    const qint64 limite = 16 * (qint64(Testo.size()) + 1) * (qint64(Nuovo.size()) + 1);
    QString r = Testo;
    qint64 giri = 0;
    for (qsizetype p = r.indexOf(Vecchio); p >= 0; p = r.indexOf(Vecchio)) {
        // Past the limit the partly rewritten text is dropped and the single pass computed above
        // is returned.
        if (++giri > limite)
            return unaPassata;
        r.replace(p, Vecchio.size(), Nuovo);
    }
    return r;
}

QString BoolToSiNo(bool Valore) {
    return Valore ? QStringLiteral("Si") : QStringLiteral("No");
}

// The text ends at the first zero byte or at the end of the array, whichever comes first.
QString CharArrayToStr(const QByteArray& Caratteri, int Limite) {
    qsizetype fine = Caratteri.indexOf('\0');
    if (fine < 0)
        fine = Caratteri.size();
    // Limite is the highest index, not a length: with 9 up to ten bytes are kept. Zero or less
    // sets no limit.
    if (Limite > 0)
        fine = std::min<qsizetype>(fine, qsizetype(Limite) + 1);
    return DecodificaCp1252(Caratteri.left(fine));
}

QByteArray HexToStr(const QByteArray& Testo) {
    QByteArray r;
    // Works on whole pairs, so a last single digit is ignored: "4142Z" gives "AB".
    for (qsizetype i = 0; i + 1 < Testo.size(); i += 2) {
        bool ok = false;
        const int v = Testo.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            break; // the conversion stops at the first pair that is not hexadecimal
        r += char(v);
    }
    return r;
}

QByteArray StrToHex(const QByteArray& Testo) {
    return Testo.toHex().toUpper();
}

// Numbers and dates go through this file's own formats, because QVariant's text conversion would
// write a decimal point and ISO dates.
QString VariantToStrDef(const QVariant& Valore, const QString& Default) {
    if (!Valore.isValid() || Valore.isNull())
        return Default;
    switch (Valore.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(Valore.toDouble());
    case QMetaType::QDate:
        return FormatoData(Valore.toDate());
    case QMetaType::QDateTime: {
        const QDateTime d = Valore.toDateTime();
        // A time of exactly midnight is taken as no time at all, and the date is written alone.
        return d.time() == QTime(0, 0) ? FormatoData(d.date()) : FormatoDataOra(d);
    }
    case QMetaType::Bool:
        return Valore.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    // Types with no text form fall back to Default.
    return Valore.canConvert<QString>() ? Valore.toString() : Default;
}

// Decimals are rounded, halves away from zero: the text "12,5" is no integer, so StrToFloatDef
// reads 12.5 and the result is 13; "-12,5" gives -13.
int VariantToIntDef(const QVariant& Valore, int Default) {
    if (!Valore.isValid() || Valore.isNull())
        return Default;
    double v = 0;
    bool ok = false;
    switch (Valore.typeId()) {
    case QMetaType::QString: {
        const QString t = Valore.toString().trimmed();
        const int i = t.toInt(&ok);
        if (ok)
            return i;
        v = StrToFloatDef(t, 0, &ok);
        break;
    }
    case QMetaType::Bool:
        return Valore.toBool() ? 1 : 0;
    default:
        v = Valore.toDouble(&ok);
    }
    // llround has no defined result for NaN or for values beyond its range, so these are turned
    // away before the rounding.
    if (!ok || !std::isfinite(v) || v < double(std::numeric_limits<int>::min()) - 0.5 ||
        v > double(std::numeric_limits<int>::max()) + 0.5)
        return Default;
    return int(std::llround(v));
}

// ---------------------------------------------------------------------------------------------
// Arrays of texts
// ---------------------------------------------------------------------------------------------

int IndexOfTextInArray(const QString& Testo, const QStringList& Array) {
    // Case is ignored and the first match wins. The position counts from 0, unlike PosOfCharInSet,
    // and -1 means not found.
    for (qsizetype i = 0; i < Array.size(); ++i)
        if (Array[i].compare(Testo, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int IndexOfText(const QString& Testo, const QStringList& Array) {
    return IndexOfTextInArray(Testo, Array);
}

bool TextInArray(const QString& Testo, const QStringList& Array) {
    return IndexOfTextInArray(Testo, Array) >= 0;
}

bool IsStringArrayEmpty(const QStringList& Array) {
    // An array without items counts as empty too.
    return std::all_of(Array.begin(), Array.end(), [](const QString& s) { return s.isEmpty(); });
}

void ClearStringArray(QStringList& Array) {
    // The texts are emptied but the items stay, so the size and the valid indexes do not change.
    for (QString& s : Array)
        s.clear();
}

void ClearVariantArray(QList<QVariant>& Array) {
    // Cleared items become invalid variants, which VariantToStrDef answers with its Default.
    for (QVariant& v : Array)
        v.clear();
}

void SplitTextToArray(const QString& Testo, QStringList& Array, int IndiceMassimo,
                      const QString& Separatore) {
    // The array gets IndiceMassimo + 1 items whatever the text holds, so callers can index up to
    // that value. "a;b" with 3 gives "a", "b" and two empty items; a negative maximum gives an
    // empty array.
    Array = QStringList(std::max(IndiceMassimo + 1, 0));
    QString resto = Testo;
    for (int i = 0; i <= IndiceMassimo; ++i) {
        // An empty separator would be found at position 0 each time; the whole text goes into the
        // first item instead.
        const qsizetype p = Separatore.isEmpty() ? -1 : resto.indexOf(Separatore);
        if (p < 0) {
            Array[i] = resto.trimmed();
            return;
        }
        Array[i] = resto.left(p).trimmed();
        // Whatever remains after the last item is dropped: "a;b;c" with a maximum of 1 keeps "a"
        // and "b".
        resto = resto.mid(p + Separatore.size());
    }
}

QString JoinStringArray(const QStringList& Array, const QString& Separatore) {
    return Array.join(Separatore);
}

QString JoinVariantArray(const QList<QVariant>& Array, const QString& Separatore) {
    QStringList t;
    // Null values become empty texts but keep their place, so the number of separators does not
    // vary.
    for (const QVariant& v : Array)
        t << VariantToStrDef(v, QString());
    return t.join(Separatore);
}

QString JoinIntegerArray(const QList<int>& Array, const QString& Separatore) {
    QStringList t;
    for (int v : Array)
        t << QString::number(v);
    return t.join(Separatore);
}

// ---------------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------------

QString FormatThousands(const QString& Testo) {
    // Dots are not in the set, so a text that is already grouped loses them here and is grouped
    // afresh.
    static const TCharSet ammessi(u"0123456789+-,");
    QString s = KeepCharsInSet(Testo, ammessi);
    QString segno;
    // The sign is taken out first, or it would count as a digit in the grouping. When both signs
    // occur, the plus is looked for last and wins.
    for (QChar c : {QLatin1Char('-'), QLatin1Char('+')}) {
        const qsizetype p = s.indexOf(c);
        if (p >= 0) {
            segno = c;
            s.remove(p, 1);
        }
    }
    QString decimali;
    const qsizetype virgola = s.indexOf(QLatin1Char(','));
    if (virgola >= 0) {
        decimali = s.mid(virgola);
        s.truncate(virgola);
    }
    // For "-1234567,8" the sign and ",8" are set aside; dots go in at 4 and then at 1, giving
    // "-1.234.567,8". Working from the right keeps the positions still to come valid. Under 4 or
    // over 12 digits the integer part stays ungrouped.
    if (s.size() >= 4 && s.size() <= 12)
        for (qsizetype p = s.size() - 3; p > 0; p -= 3)
            s.insert(p, QLatin1Char('.'));
    return segno + s + decimali;
}

namespace {

// The picture "#.##": at most two decimals, no trailing zeros, nothing for a zero integer part.
QString FormatoCancelletti(double Valore) {
    // Rounding once to whole hundredths lets a carry reach the integer part: 1.999 becomes 200 and
    // reads "2", not "1,100".
    const qint64 centesimi = std::llround(Valore * 100.0);
    const qint64 intero = centesimi / 100;
    const qint64 frazione = centesimi % 100;
    QString r = intero ? QString::number(intero) : QString();
    if (frazione) {
        // Two places keep the leading zero: 5 hundredths give "05" and so "1,05", while 50 gives
        // "50", cut to "5".
        QString f = QStringLiteral("%1").arg(frazione, 2, 10, QLatin1Char('0'));
        if (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        r += QLatin1Char(',') + f;
    }
    return r;
}

} // namespace

QString FormatByteSize(quint64 Conteggio) {
    const double n = double(Conteggio);
    if (Conteggio > 1024000000000ULL)
        return FormatoCancelletti(n / 1024000000000.0) + QLatin1String(" TB");
    if (Conteggio > 1024000000ULL)
        return FormatoCancelletti(n / 1024000000.0) + QLatin1String(" GB");
    if (Conteggio > 1024000ULL)
        return FormatoCancelletti(n / 1024000.0) + QLatin1String(" MB");
    if (Conteggio > 1024ULL)
        return FormatoCancelletti(n / 1024.0) + QLatin1String(" KB");
    return FormatoCancelletti(n) + QLatin1String(" bytes");
}

// The cut is made on the text, because multiplying would show binary noise: 0.29 * 100 falls just
// below 29. With two decimals 2.999 gives 2.99, and negative values move towards zero. A negative
// count works as 0.
double TruncateDecimals(int Decimali, double Valore) {
    if (Decimali < 0)
        Decimali = 0;
    const QString s = FloatToStr(Valore);
    const qsizetype virgola = s.indexOf(QLatin1Char(','));
    if (virgola < 0)
        return Valore;
    const QString troncato = Decimali == 0 ? s.left(virgola) : s.left(virgola + 1 + Decimali);
    return StrToFloatDef(troncato, Valore);
}

// Signs, letters and spaces are dropped, then a comma or a dot ends the number: "12,50 kg" gives
// 12, and "1.234" gives 1. With no digit before that mark, or a value too large for an int,
// Default is returned.
int CleanStrToIntDef(const QString& Testo, int Default) {
    static const TCharSet ammessi(u"0123456789,.");
    QString s = KeepCharsInSet(Testo, ammessi).replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype punto = s.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        s.truncate(punto);
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : Default;
}

// ---------------------------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------------------------

bool IsValidDateStr(const QString& Testo) {
    return !Testo.isEmpty() && TestoInData(Testo).isValid();
}

// Separators are dropped before counting, so day and month need two digits each. "310125" gives
// "31/01/2025", and five digits take the last as a year from 2000 to 2009. Other lengths return
// the bare digits. Whether the day exists is not checked; IsValidDateStr does that.
QString NormalizzaData(const QString& Testo) {
    const QString c = KeepCharsInSet(Testo.trimmed(), Cifre());
    const QString gm = c.left(2) + QLatin1Char('/') + c.mid(2, 2) + QLatin1Char('/');
    switch (c.size()) {
    case 8:
        return gm + c.mid(4);
    case 6:
        return gm + QString::number(AnnoDaDueCifre(c.mid(4).toInt()));
    case 5:
        return gm + QLatin1String("200") + c.mid(4);
    default:
        return c;
    }
}

// The century turns after 25: 25 becomes 2025 and 26 becomes 1926.
int AnnoDaDueCifre(int Anno) {
    return Anno > 25 ? 1900 + Anno : 2000 + Anno;
}

// Cuts by position, so it needs two digits for day and month and four for the year: "05/03/2024"
// gives "20240305". The result sorts as text in date order.
QString DateToYYYYMMDD(const QString& Testo) {
    const QString c = KeepCharsInSet(Testo.trimmed(), Cifre());
    return c.mid(4, 4) + c.mid(2, 2) + c.left(2);
}

// The reverse cut, also by position and without checking the date; an empty text stays empty.
QString YYYYMMDDToDate(const QString& Testo) {
    const QString t = Testo.trimmed();
    if (t.isEmpty())
        return t;
    return t.mid(6, 2) + QLatin1Char('/') + t.mid(4, 2) + QLatin1Char('/') + t.left(4);
}

bool IsDataSuccessiva(const QString& Prima, const QString& Seconda) {
    if (Prima.isEmpty() || Seconda.isEmpty())
        return false;
    // Year, month and day are put in that order so that comparing texts compares dates. Both dates
    // must be written dd/mm/yyyy in full; equal dates give false.
    auto chiave = [](const QString& d) -> QString { return d.mid(6, 4) + d.mid(3, 2) + d.mid(0, 2); };
    return chiave(Prima) > chiave(Seconda);
}

// 1900 is not a leap year and 2000 is. Year 0, which LeggiData gives for a missing year, is never
// one.
bool AnnoBisestile(int Anno) {
    return Anno != 0 && Anno % 4 == 0 && (Anno % 100 != 0 || Anno % 400 == 0);
}

namespace {

// February stands at 28; the functions that use the table add the leap day themselves.
constexpr int LunghezzaMesi[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int GiorniDelMese(int Mese, int Anno) {
    // Clamped because the month comes unchecked from a text and becomes an index into the table.
    Mese = std::clamp(Mese, 1, 12);
    return Mese == 2 && AnnoBisestile(Anno) ? 29 : LunghezzaMesi[Mese - 1];
}

struct TGiornoMeseAnno {
    int Giorno = 0;
    int Mese = 0;
    int Anno = 0;
};

// Up to three runs of digits, each followed by one separator that is skipped; a missing run is 0.
TGiornoMeseAnno LeggiData(const QString& Testo) {
    int parti[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int& parte : parti) {
        qint64 v = 0;
        while (i < Testo.size() && IsDigitChar(Testo[i])) {
            // Once v reaches nine digits the rest are passed over without being added, so the
            // value fits an int.
            if (v < 100000000)
                v = v * 10 + Testo[i].digitValue();
            ++i;
        }
        parte = int(v);
        // The character is skipped whatever it is. The index may pass the end of the text, which
        // the loop above tests before reading.
        ++i; // the separator
    }
    return {parti[0], parti[1], parti[2]};
}

// Gregorian leap years from year 1 to Anno (floor division, also for years before 1).
qint64 BisestiliFinoA(qint64 Anno) {
    // Plain division rounds towards zero; here -1 / 4 has to give -1 so that the count stays even
    // across year 1.
    auto div = [](qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return div(Anno, 4) - div(Anno, 100) + div(Anno, 400);
}

} // namespace

// Day 1 is 1 January of the base year, and an empty text gives 0. For 01/03/1904: three years make
// 1095, no leap day falls before 1904, January and February add 59, the leap day 1 and the day 1,
// in all 1156.
int DataToGiorni(const QString& Testo) {
    if (Testo.isEmpty())
        return 0;
    const TGiornoMeseAnno d = LeggiData(Testo);
    // Dates before 1901 count from 1801, so a difference between two results means days only when
    // both dates lie on the same side of 1901.
    const int base = d.Anno < 1901 ? 1801 : 1901;
    const qint64 n = qint64(d.Anno) - base;
    qint64 giorni = n * 365 + BisestiliFinoA(d.Anno - 1) - BisestiliFinoA(base - 1);
    // The cap of 13 keeps the index inside the twelve months when the text holds a larger month.
    for (int m = 1; m < std::min(d.Mese, 13); ++m)
        giorni += LunghezzaMesi[m - 1];
    if (d.Mese > 2 && AnnoBisestile(d.Anno))
        ++giorni;
    giorni += d.Giorno;
    // The year may have up to nine digits, so the sum can exceed an int; it then stops at the
    // limit.
    return int(std::clamp<qint64>(giorni, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Steps back one day at a time: "01/03/2024" less 1 reaches day 0, moves to February and takes its
// last day, "29/02/2024". A negative count moves nothing and returns 0, but Data is still
// rewritten with two-digit day and month.
int SottraiGiorniData(QString& Data, int Giorni) {
    TGiornoMeseAnno d = LeggiData(Data);
    const int mossi = std::max(Giorni, 0);
    for (int i = 0; i < mossi; ++i) {
        if (--d.Giorno > 0)
            continue;
        if (d.Mese <= 1) {
            d.Mese = 12;
            --d.Anno;
        } else {
            d.Mese = std::min(d.Mese - 1, 12);
        }
        d.Giorno = GiorniDelMese(d.Mese, d.Anno);
    }
    Data = QStringLiteral("%1/%2/%3")
               .arg(d.Giorno, 2, 10, QLatin1Char('0'))
               .arg(d.Mese, 2, 10, QLatin1Char('0'))
               .arg(d.Anno);
    return mossi;
}

// ---------------------------------------------------------------------------------------------
// Scrambling
// ---------------------------------------------------------------------------------------------

namespace {

// The arithmetic is unsigned, so overflow simply wraps, and only the low 16 bits are kept.
// Changing either constant makes texts already scrambled unreadable.
quint16 ProssimaChiave(quint8 Byte, quint16 Chiave) {
    return quint16((quint32(Byte) + Chiave) * 65476u + 79461u);
}

} // namespace

// Each byte is combined with the high byte of the key, and the scrambled byte then feeds the next
// key. The result has the same length and may hold any byte value, zero included.
QByteArray CodificaConChiave(const QByteArray& Testo, quint16 Chiave) {
    QByteArray r(Testo.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Testo.size(); ++i) {
        const quint8 uscita = quint8(Testo[i]) ^ quint8(Chiave >> 8);
        r[i] = char(uscita);
        Chiave = ProssimaChiave(uscita, Chiave);
    }
    return r;
}

QByteArray DecodificaConChiave(const QByteArray& Testo, quint16 Chiave) {
    QByteArray r(Testo.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Testo.size(); ++i) {
        const quint8 ingresso = quint8(Testo[i]);
        r[i] = char(ingresso ^ quint8(Chiave >> 8));
        // The key advances on the byte as received, which is the scrambled one CodificaConChiave
        // used; feeding the decoded byte would break the sequence from the second byte on.
        Chiave = ProssimaChiave(ingresso, Chiave);
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// The fixed-width page
// ---------------------------------------------------------------------------------------------

namespace {

// Righe may be shorter than the page, and a line not yet written is an empty text; it gets its
// width at the first write or when the page is saved.
struct TPagina {
    int Larghezza = 0;
    QStringList Righe;
};

// One page serves the whole program: CreaCollection starts it, ScriviInCollection fills it,
// ScaricaCollection saves it and LiberaCollection empties it. Starting a second page discards the
// first.
TPagina& Pagina() {
    static TPagina p;
    return p;
}

} // namespace

void CreaCollection(int Larghezza) {
    Pagina().Larghezza = std::max(Larghezza, 0);
    Pagina().Righe.clear();
}

void LiberaCollection() {
    // The width stays, so a later write still makes lines of the same length.
    Pagina().Righe.clear();
}

void ScriviInCollection(int Riga, int Colonna, int Lunghezza, const QString& Testo) {
    // Lines and columns count from 1. A line below 1 is ignored, whereas a column below 1 is taken
    // as 1.
    if (Riga < 1)
        return;
    TPagina& p = Pagina();
    while (p.Righe.size() < Riga)
        p.Righe << QString();
    // Lunghezza only cuts. A shorter text is not padded, so what stood in the rest of the field
    // remains.
    const QString t = Testo.size() > Lunghezza ? Testo.left(std::max(Lunghezza, 0)) : Testo;
    QString& riga = p.Righe[Riga - 1];
    if (riga.isEmpty())
        riga = QString(p.Larghezza, QLatin1Char(' '));
    // A field that reaches past the line's end widens the line instead of writing past it.
    const qsizetype inizio = std::max(Colonna, 1) - 1;
    if (riga.size() < inizio + t.size())
        riga = riga.leftJustified(inizio + t.size(), QLatin1Char(' '));
    // Overwrites in place: "AB" at column 4 replaces the fourth and fifth characters and moves
    // nothing after them.
    riga.replace(inizio, t.size(), t);
}

// Writes exactly Righe lines: missing ones are filled with spaces and those beyond are left out.
// The page itself is not emptied, so it can be saved again.
bool ScaricaCollection(int Righe, const QString& NomeFile) {
    try {
        const TPagina& p = Pagina();
        QString testo;
        for (int i = 0; i < Righe; ++i) {
            const QString riga = i < p.Righe.size() ? p.Righe[i] : QString();
            testo += (riga.isEmpty() ? QString(p.Larghezza, QLatin1Char(' ')) : riga) + QLatin1String("\r\n");
        }
        QFile f(NomeFile);
        // Append mode keeps what the file already holds, so pages saved one after another follow
        // each other.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            RaiseEccezione(f.errorString() + QLatin1String(": ") + NomeFile,
                           QStringLiteral("ScaricaCollection"));
        const QByteArray byte = CodificaCp1252(testo);
        // QFile buffers its output, so a full disk may show only at flush(); without it the
        // function could return true for a page that was not written.
        if (f.write(byte) != byte.size() || !f.flush())
            RaiseEccezione(f.errorString() + QLatin1String(": ") + NomeFile,
                           QStringLiteral("ScaricaCollection"));
        return true;
    } catch (...) {
        // Any exception ends here as a report and a false result, so callers have to test the
        // return value.
        SegnalaEccezione(QStringLiteral("ScaricaCollection"));
        return false;
    }
}
