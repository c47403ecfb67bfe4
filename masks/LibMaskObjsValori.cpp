#include "database/sessione/LibDB.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskObjs.h"
#include "shell/LibServiziEsterni.h"

#include <QDate>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

// The value of a field: how each input type writes, reads, types, enters, leaves and checks it.

namespace {

// Whether the text is Quante digits. A date typed in its right form that names no day of the
// calendar (31/02) is told apart from a wrong form: the user has to mend the day, not the way it
// was written.
bool SoloCifre(const QString& Testo, int Quante) {
    return Testo.size() == Quante && std::all_of(Testo.begin(), Testo.end(), [](QChar c) { return c.isDigit(); });
}

const TCharSet& CaratteriImporto() {
    static const TCharSet s(u"+,-0123456789");
    return s;
}
const TCharSet& CaratteriIntero() {
    static const TCharSet s(u"+-0123456789");
    return s;
}
const TCharSet& CaratteriData() {
    static const TCharSet s(u"/0123456789");
    return s;
}
const TCharSet& Cifre() {
    static const TCharSet s(u"0123456789");
    return s;
}

// Dates as the numbers the value rules compare: days from 30/12/1899.
const QDate OrigineDate(1899, 12, 30);

double DataInNumero(const QDate& Data) {
    return double(OrigineDate.daysTo(Data));
}

QDate NumeroInData(double Valore) {
    return OrigineDate.addDays(qint64(std::floor(Valore)));
}

QString TestoDecimali(double Valore, int Decimali) {
    return QString::number(Valore, 'f', Decimali).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The digits of Assoluto with Decimali places as to_chars writes them, the whole part and the
// decimals, in Cifre; false from 1e15 on.
bool CifreImporto(double Assoluto, int Decimali, char (&Cifre)[32], std::string_view& Intero,
                  std::string_view& Decimi) {
    // From the whole number of units, the common case: below 1e13 a value that is the double
    // nearest to its units (every rounded amount) lies within less than half a unit of them, so
    // to_chars writes the same digits.
    constexpr std::int64_t Scale[] = {1, 10, 100};
    if (Decimali >= 0 && Decimali <= 2 && Assoluto < 1e13) {
        const std::int64_t scala = Scale[Decimali];
        const std::int64_t unita = std::llround(Assoluto * double(scala));
        if (double(unita) / double(scala) == Assoluto) {
            char* fine = std::to_chars(std::begin(Cifre), std::begin(Cifre) + 16, unita / scala).ptr;
            Intero = std::string_view(Cifre, size_t(fine - Cifre));
            std::int64_t resto = unita % scala;
            for (int i = Decimali - 1; i >= 0; --i, resto /= 10)
                fine[i] = char('0' + resto % 10);
            Decimi = std::string_view(fine, size_t(Decimali));
            return true;
        }
    }
    if (!(Assoluto < 1e15))
        return false;
    const std::to_chars_result fine =
        std::to_chars(std::begin(Cifre), std::end(Cifre), Assoluto, std::chars_format::fixed, Decimali);
    if (fine.ec != std::errc())
        return false;
    const std::string_view testo(Cifre, size_t(fine.ptr - Cifre));
    const size_t punto = testo.find('.');
    Intero = testo.substr(0, punto);
    Decimi = punto == std::string_view::npos ? std::string_view() : testo.substr(punto + 1);
    return true;
}

// An amount already rounded to Decimali places as FormatThousands writes TestoDecimali's text (a
// decimal comma; a dot every three digits for 4 to 12 integer digits), written at once: a mask
// writes every result of a computation through it.
QString TestoImporto(double Valore, int Decimali) {
    char cifre[32];
    std::string_view intero, decimi;
    if (!CifreImporto(std::fabs(Valore), Decimali, cifre, intero, decimi))
        return FormatThousands(TestoDecimali(Valore, Decimali));
    const bool separatori = intero.size() >= 4 && intero.size() <= 12;
    // The sign, at most 31 digits, 3 separators and the comma.
    char16_t t[40];
    char16_t* fine = t;
    if (Valore < 0)
        *fine++ = u'-';
    for (size_t i = 0; i < intero.size(); ++i) {
        if (separatori && i > 0 && (intero.size() - i) % 3 == 0)
            *fine++ = u'.';
        *fine++ = char16_t(intero[i]);
    }
    if (!decimi.empty()) {
        *fine++ = u',';
        for (const char c : decimi)
            *fine++ = char16_t(c);
    }
    return QString(reinterpret_cast<const QChar*>(t), qsizetype(fine - t));
}

// Drops everything from the decimal comma on.
QString SenzaDecimali(const QString& Testo) {
    const qsizetype virgola = Testo.indexOf(QLatin1Char(','));
    return virgola < 0 ? Testo : Testo.left(virgola);
}

// Whole units without separators: "1.234,00" -> "1234".
QString VistaBreve(const QString& Testo) {
    return SenzaDecimali(Testo).remove(QLatin1Char('.'));
}

bool ControlloTesto(TClasseControllo Classe) {
    return Classe == ccTextEdit || Classe == ccPopupEdit || Classe == ccMemo;
}

int TestoInIntero(const QString& Testo) {
    bool ok = false;
    const int v = Testo.toInt(&ok);
    return ok ? v : 0;
}

// The number of a field's text without what only goes with it: the "%" a percentage may end in.
QStringView TestoDelNumero(QStringView Testo, int TipoInput) {
    if (TipoInput == TIPO_INPUT_DECIMAL_0_100 && Testo.endsWith(u'%'))
        return Testo.chopped(1).trimmed();
    return Testo;
}

// A number as an integer field's value: one beyond an int's range stays beyond the field's limits.
int InteroSaturato(double Valore) {
    return int(std::clamp(std::trunc(Valore), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The control's text
// ---------------------------------------------------------------------------------------------

QString TMaskObj::TestoControllo() const {
    switch (FClasse) {
    case ccNessuno:
    case ccButton:
        return QString();
    case ccCheckBox:
        return FSpuntato ? QStringLiteral("X") : QString();
    default:
        // What the mask writes is already trimmed; only typed text may carry spaces at its ends.
        if (FTesto.isEmpty() || (!FTesto.front().isSpace() && !FTesto.back().isSpace()))
            return FTesto;
        return FTesto.trimmed();
    }
}

// Text controls are cut to their length. An amount is never cut: its formatted text is longer
// than the column's digits, and a cut would change the number.
void TMaskObj::ScriviTestoControllo(const QString& Testo) {
    switch (FClasse) {
    case ccNessuno:
    case ccButton:
        return;
    case ccCheckBox:
        FSpuntato = Testo.trimmed() == QStringLiteral("X");
        return;
    default:
        FTesto = Testo.trimmed();
        if (FMaxLength > 0 && ControlloTesto(FClasse) && FTesto.size() > FMaxLength)
            FTesto.truncate(FMaxLength);
        return;
    }
}

void TMaskObj::TestoCambiato(const QString& Testo) {
    if (!HaControllo() || FClasse == ccCheckBox || FClasse == ccButton)
        return;
    FTesto = Testo;
    HandleOnChange();
}

void TMaskObj::SpuntaCambiata(bool Spuntata) {
    if (FClasse != ccCheckBox || ReadOnly())
        return;
    ScriviTestoControllo(Spuntata ? QStringLiteral("X") : QString());
    HandleOnChange();
    HandleOnClick();
}

void TMaskObj::ImpostaColoreNumero(double Valore) {
    FColoreTesto = Valore < 0 ? clRosso : clTestoFinestra;
}

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------

// The number written by an amount type: rounded (or cut) as the type requires, zero as empty.
void TMaskObj::ScriviNumero(double Valore) {
    const TFormaNumero forma = FormaNumero();
    if (FNumeroScritto.Valore == Valore && FNumeroScritto.Vale(FTesto, forma)) {
        FColoreTesto = FNumeroScritto.Colore;
        return;
    }
    const bool breve = FResInfoData.ShortView == 1;
    ImpostaColoreNumero(Valore);
    QString t;
    switch (TipoInput) {
    case TIPO_INPUT_DOUBLE_0_MAX_NO_ARR:
    case TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR: {
        const double v = RoundAmount(1, Valore);
        ImpostaColoreNumero(v);
        t = v == 0 ? QString() : TestoImporto(v, 2);
        break;
    }
    case TIPO_INPUT_DOUBLE_0_MAX_ARR:
    case TIPO_INPUT_DOUBLE_MIN_MAX_ARR: {
        const double v = RoundAmount(0, Valore);
        ImpostaColoreNumero(v);
        t = v == 0 ? QString() : TestoImporto(v, 2);
        if (breve)
            t = VistaBreve(t);
        break;
    }
    case TIPO_INPUT_DECIMAL_0_100:
        t = Valore == 0 ? QString() : FormattaDueDecimali(FloatToStr(Valore));
        break;
    case TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC:
    case TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR_NO_DEC: {
        const double v = std::trunc(Valore);
        t = v == 0 ? QString() : TestoImporto(v, 0);
        if (breve)
            t = VistaBreve(t);
        break;
    }
    default: // TIPO_INPUT_STRINGA_NUMERICA_DECIMAL
        t = Valore == 0 ? QString() : FormatThousands(FloatToStr(Valore));
        break;
    }
    ScriviTestoControllo(t);
    FNumeroScritto = {FTesto, forma, Valore, FColoreTesto};
}

// An integer, or a month padded to two digits; zero as empty.
void TMaskObj::ScriviIntero(qint64 Valore) {
    if (TipoInput == TIPO_INPUT_MESI) {
        ScriviTestoControllo(Valore == 0 ? QString()
                                         : QString::number(Valore).rightJustified(FMaxLength, QLatin1Char('0')));
        return;
    }
    ImpostaColoreNumero(double(Valore));
    ScriviTestoControllo(Valore == 0 ? QString() : QString::number(Valore));
}

void TMaskObj::SetAsString(const QString& Valore) {
    if (TipoInput == 0)
        return;
    if (IsTipoInputImporto(TipoInput) && TipoInput != TIPO_INPUT_N_DECIMALI) {
        ScriviNumero(StrToFloatDef(KeepCharsInSet(Valore, CaratteriImporto()), 0));
    } else if (IsTipoInputData(TipoInput)) {
        const QString d = NormalizzaData(Valore);
        ScriviTestoControllo(IsValidDateStr(d) ? d : QString());
    } else if (IsTipoInputIntero(TipoInput)) {
        ScriviIntero(TestoInIntero(KeepCharsInSet(Valore, CaratteriIntero())));
    } else if (TipoInput == TIPO_INPUT_MESI) {
        ScriviIntero(TestoInIntero(KeepCharsInSet(Valore, Cifre())));
    } else if (TipoInput == TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA) {
        ScriviTestoControllo(KeepCharsInSet(Valore, Cifre()));
        AggiornaDescrizione();
    } else {
        ScriviTestoControllo(Valore);
        if (IsTipoInputCodificato(TipoInput))
            AggiornaDescrizione();
    }
}

void TMaskObj::SetAsFloat(double Valore) {
    if (TipoInput == 0)
        return;
    const double v = std::round(Valore * 1e6) / 1e6;
    if (IsTipoInputImporto(TipoInput) && TipoInput != TIPO_INPUT_N_DECIMALI) {
        ScriviNumero(v);
    } else if (IsTipoInputData(TipoInput)) {
        const QDate d = NumeroInData(v);
        ScriviTestoControllo(v == 0 || !d.isValid() ? QString() : FormatoData(d));
    } else if (IsTipoInputIntero(TipoInput) || TipoInput == TIPO_INPUT_MESI) {
        ScriviIntero(qint64(std::trunc(v)));
    } else if (TipoInput == TIPO_INPUT_CHECKBOX) {
        FSpuntato = v != 0;
    } else {
        ScriviTestoControllo(FloatToStr(v));
        if (IsTipoInputCodificato(TipoInput))
            AggiornaDescrizione();
    }
}

void TMaskObj::SetAsInteger(int Valore) {
    if (TipoInput == 0)
        return;
    if (IsTipoInputImporto(TipoInput) && TipoInput != TIPO_INPUT_N_DECIMALI) {
        ScriviNumero(Valore);
    } else if (IsTipoInputData(TipoInput)) {
        ScriviTestoControllo(QString());
    } else if (IsTipoInputIntero(TipoInput) || TipoInput == TIPO_INPUT_MESI) {
        ScriviIntero(Valore);
    } else if (TipoInput == TIPO_INPUT_CHECKBOX) {
        FSpuntato = Valore != 0;
    } else {
        ScriviTestoControllo(QString::number(Valore));
        if (IsTipoInputCodificato(TipoInput))
            AggiornaDescrizione();
    }
}

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

// The text of an amount as a number: as a user types it, and so as the mask writes it
// ("1.234,56"), else in the forms with an exponent the program writes ("1E20"). Any other text is
// 0, never the number some of its characters make ("2.50" is no 250).
double TMaskObj::NumeroImporto() const {
    const TFormaNumero forma = FormaNumero();
    if (FNumeroLetto.Vale(FTesto, forma))
        return FNumeroLetto.Valore;
    const QString t = TestoControllo();
    double v = 0;
    if (!LeggiImportoDigitato(TestoDelNumero(t, TipoInput), v))
        v = StrToFloatDef(t, 0);
    FNumeroLetto = {FTesto, forma, v, {}};
    return v;
}

QString TMaskObj::AsString() const {
    if (TipoInput == 0)
        return QString();
    const QString t = TestoControllo();
    if (IsTipoInputImporto(TipoInput)) {
        // Without the thousands' dots; a text that is no amount stays as it is, never another number.
        const QStringView numero = TestoDelNumero(t, TipoInput);
        double v = 0;
        return LeggiImportoDigitato(numero, v) ? numero.toString().remove(u'.') : t;
    }
    if (IsTipoInputData(TipoInput)) {
        const QString d = NormalizzaData(t);
        return IsValidDateStr(d) ? d : QString();
    }
    if (TipoInput == TIPO_INPUT_MESI) {
        const int m = TestoInIntero(t);
        return m == 0 ? QString() : QString::number(m).rightJustified(FMaxLength, QLatin1Char('0'));
    }
    return t;
}

double TMaskObj::AsFloat() const {
    if (IsTipoInputImporto(TipoInput))
        return NumeroImporto();
    if (IsTipoInputData(TipoInput)) {
        const QString d = NormalizzaData(TestoControllo());
        return IsValidDateStr(d) ? DataInNumero(TestoInData(d)) : 0;
    }
    if (TipoInput == TIPO_INPUT_CHECKBOX)
        return FSpuntato ? 1 : 0;
    return StrToFloatDef(TestoControllo(), 0);
}

int TMaskObj::AsInteger() const {
    if (IsTipoInputImporto(TipoInput)) {
        const double v = std::trunc(NumeroImporto());
        return std::fabs(v) < 2147483648.0 ? int(v) : 0;
    }
    if (TipoInput == TIPO_INPUT_CHECKBOX)
        return FSpuntato ? 1 : 0;
    // An integer is typed as an amount without decimals ("1.234").
    if (IsTipoInputIntero(TipoInput)) {
        double v = 0;
        return LeggiImportoDigitato(TestoControllo(), v, false) ? InteroSaturato(v) : 0;
    }
    return TestoInIntero(TestoControllo());
}

// ---------------------------------------------------------------------------------------------
// Ranges
// ---------------------------------------------------------------------------------------------

void TMaskObj::SetIntRange(int Min, int Max) {
    FMinIntValue = Min;
    FMaxIntValue = Max;
}

void TMaskObj::SetFloatRange(double Min, double Max) {
    FMinFloatValue = Min;
    FMaxFloatValue = Max;
}

void TMaskObj::GetIntRange(int& Min, int& Max) const {
    Min = FMinIntValue;
    Max = FMaxIntValue;
}

void TMaskObj::GetFloatRange(double& Min, double& Max) const {
    Min = FMinFloatValue;
    Max = FMaxFloatValue;
}

void TMaskObj::SetStringRange(const QString& Min, const QString& Max) {
    if (IsTipoInputImporto(TipoInput)) {
        FMinFloatValue = StrToFloatDef(Min, FMinFloatValue);
        FMaxFloatValue = StrToFloatDef(Max, FMaxFloatValue);
    } else if (IsTipoInputData(TipoInput)) {
        if (IsValidDateStr(Min) && IsValidDateStr(Max)) {
            FMinFloatValue = DataInNumero(TestoInData(Min));
            FMaxFloatValue = DataInNumero(TestoInData(Max));
        }
    } else if (IsTipoInputIntero(TipoInput)) {
        bool ok = false;
        const int min = Min.trimmed().toInt(&ok);
        if (ok)
            FMinIntValue = min;
        const int max = Max.trimmed().toInt(&ok);
        if (ok)
            FMaxIntValue = max;
    }
}

void TMaskObj::GetStringRange(QString& Min, QString& Max) const {
    Min.clear();
    Max.clear();
    if (IsTipoInputImporto(TipoInput)) {
        Min = FloatToStr(FMinFloatValue);
        Max = FloatToStr(FMaxFloatValue);
    } else if (IsTipoInputIntero(TipoInput)) {
        Min = QString::number(FMinIntValue);
        Max = QString::number(FMaxIntValue);
    }
}

// ---------------------------------------------------------------------------------------------
// Typing
// ---------------------------------------------------------------------------------------------

void TMaskObj::HandleOnKeyPress(QChar& Key) {
    FInOnKeyPress = true;
    const auto fine = qScopeGuard([this] { FInOnKeyPress = false; });
    if (Key == QChar(VK_ESCAPE)) {
        Key = QChar(0);
        return;
    }
    const bool controllo = Key == QChar(VK_BACK) || Key == QChar(VK_RETURN);
    const bool cifra = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
    const QChar rifiutato(CarattereRifiutato);
    if (IsTipoInputData(TipoInput)) {
        if (!controllo && !cifra && Key != QLatin1Char('/'))
            Key = rifiutato;
    } else if (TipoInput == TIPO_INPUT_STRINGA_NUMERICA || TipoInput == TIPO_INPUT_GG_MM ||
               TipoInput == TIPO_INPUT_MM_AAAA || TipoInput == TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA) {
        if (!controllo && !cifra)
            Key = rifiutato;
        // A VAT number's digits look up the registry as they are typed.
        else if (TipoInput == TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA)
            LookupKeyPress(Key);
    } else if ((TipoInput == TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC ||
                TipoInput == TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR_NO_DEC) &&
               Key == QLatin1Char(',')) {
        Key = rifiutato;
    } else {
        LookupKeyPress(Key);
    }
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TMaskObj::HandleOnChange() {
    FInOnChange = true;
    const auto fine = qScopeGuard([this] { FInOnChange = false; });
    bool filtrato = true;
    if (IsTipoInputData(TipoInput)) {
        if (!FTesto.isEmpty())
            FTesto = KeepCharsInSet(FTesto, CaratteriData());
    } else if (TipoInput == TIPO_INPUT_STRINGA_NUMERICA || TipoInput == TIPO_INPUT_GG_MM ||
               TipoInput == TIPO_INPUT_MM_AAAA || TipoInput == TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA) {
        // Pasted text with anything but digits is refused whole.
        if (!FTesto.isEmpty() && !IsAllDigits(FTesto))
            FTesto.clear();
    } else if (TipoInput == TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC ||
               TipoInput == TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR_NO_DEC) {
        // The text stays as typed or pasted: leaving the field refuses what is no amount, where
        // keeping only its digits made "2.50" into 250.
    } else {
        filtrato = false;
    }
    if (filtrato && FTesto.isEmpty())
        return;
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// Entering and leaving
// ---------------------------------------------------------------------------------------------

void TMaskObj::HandleOnEnter() {
    FInOnEnter = true;
    const auto fine = qScopeGuard([this] { FInOnEnter = false; });
    FColoreTesto = clTestoFinestra;
    CreateLookup();
    // Amounts and integers are edited as plain numbers; a read-only one keeps the form it is read
    // in ("6.500,00").
    const bool modificabile = !ReadOnly();
    if (modificabile && IsTipoInputImporto(TipoInput)) {
        const double v = AsFloat();
        FTesto = v == 0 ? QString() : FloatToStr(v);
    } else if (modificabile && IsTipoInputIntero(TipoInput)) {
        const int v = AsInteger();
        FTesto = v == 0 ? QString() : QString::number(v);
    } else if (FClasse == ccCheckBox && modificabile) {
        FAspettoCheckBox = acBordoSingolo;
    }
    FTestoIngresso = FTesto;
    // Nothing selected, the cursor after the text.
    SelStart = int(FTesto.size());
    SelLength = 0;
    if (LabelLink)
        LabelLink->Evidenziata = true;
    if (OnEnter)
        OnEnter(this);
    // Made read-only for this visit by the section's rule (a computed amount): read, not typed, so
    // shown in the form it is read in, as if it had been read-only when entered.
    if (modificabile && ReadOnly() && IsTipoInputImporto(TipoInput) && TipoInput != TIPO_INPUT_N_DECIMALI &&
        FTesto == FTestoIngresso) {
        ScriviNumero(AsFloat());
        FTestoIngresso = FTesto;
        SelStart = int(FTesto.size());
    }
}

bool TMaskObj::HandleOnExit() {
    FInOnExit = true;
    const auto fine = qScopeGuard([this] { FInOnExit = false; });
    DestroyLookup();
    FTestoUscita = TestoControllo();
    if (!Normalizza())
        return false;
    for (const QStringList& motivo : {MotivoFuoriLimiti(), MotivoFuoriTabellaDiControllo()})
        if (!motivo.isEmpty() && !RifiutaValore(motivo))
            return false;
    if (IsTipoInputImporto(TipoInput) || IsTipoInputIntero(TipoInput))
        ImpostaColoreNumero(AsFloat());
    if (OnExit)
        OnExit(this);
    if (LabelLink)
        LabelLink->Evidenziata = false;
    return true;
}

// The typed text in the form of its type; false when a date must be corrected.
bool TMaskObj::Normalizza() {
    if (IsTipoInputImporto(TipoInput)) {
        if (!RifiutaImportoIllegibile())
            return false;
        SetAsFloat(AsFloat());
    } else if (IsTipoInputIntero(TipoInput)) {
        if (!RifiutaImportoIllegibile())
            return false;
        SetAsInteger(AsInteger());
    } else if (TipoInput == TIPO_INPUT_MESI ||
               (IsTipoInputCodificato(TipoInput) && !IsTipoInputAnagrafica(TipoInput))) {
        SetAsString(AsString());
    } else if (IsTipoInputAnagrafica(TipoInput)) {
        // The check shows its own message; the exit goes on either way.
        ServiziEsterni().ControllaCodiceFiscale(TestoControllo(), {}, {}, false);
        SetAsString(AsString());
    } else if (FClasse == ccCheckBox && !ReadOnly()) {
        FAspettoCheckBox = acSkin;
    } else if (IsTipoInputData(TipoInput)) {
        const QString d = NormalizzaData(TestoControllo());
        ScriviTestoControllo(d);
        if (!d.isEmpty() && !IsValidDateStr(d)) {
            static const QRegularExpression Forma(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
            if (Forma.match(d).hasMatch())
                return RifiutaValore({QStringLiteral("Data inesistente")});
            const QString oggi = FormatoData(QDate::currentDate());
            return RifiutaValore({QStringLiteral("Formato data non valido"), QStringLiteral("Es.: "),
                                  oggi + QStringLiteral(" - ") + QString(oggi).remove(QLatin1Char('/'))});
        }
    }
    return true;
}

// A number typed in a form an Italian does not write it in is no number: reading it as another
// ("2.50" as 250, "1,2,3" as nothing) would store what the user did not mean. The field gets back
// its value from before the edit, and the message names the field, what was typed and how a
// number is written. The text the field was entered with is the mask's own, taken as it is.
bool TMaskObj::RifiutaImportoIllegibile() {
    const QString digitato = TestoControllo();
    const bool importo = IsTipoInputImporto(TipoInput);
    double v = 0;
    if (digitato == FTestoIngresso || LeggiImportoDigitato(TestoDelNumero(digitato, TipoInput), v, importo))
        return true;
    ScriviTestoControllo(FTestoIngresso);
    ViewMessaggio({MotivoNelCampo(importo ? QStringLiteral("Importo non valido") : QStringLiteral("Numero non valido"),
                                  DescrizioneCampo(), digitato),
                   FormaImportoDigitato(importo), QStringLiteral("Il campo torna al valore che aveva.")},
                  {}, mtWarning);
    return false;
}

// The limits written as the field writes its values: amounts with the thousands' dots and the
// decimals of their type ("9.999.999.999,00"), dates as dates, integers plainly.
QStringList TMaskObj::MotivoFuoriLimiti() const {
    const QString valore = TestoControllo();
    if (IsTipoInputImporto(TipoInput)) {
        const double v = AsFloat();
        const int decimali = TipoInput == TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC ||
                                     TipoInput == TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR_NO_DEC
                                 ? 0
                                 : 2;
        if (v != 0 && (v < FMinFloatValue || v > FMaxFloatValue))
            return {QStringLiteral("Valore fuori dai limiti"), QStringLiteral("Min: ") + TestoImporto(FMinFloatValue, decimali),
                    QStringLiteral("Max: ") + TestoImporto(FMaxFloatValue, decimali)};
    } else if (IsTipoInputData(TipoInput)) {
        if (IsValidDateStr(valore)) {
            const double v = AsFloat();
            if (v < FMinFloatValue || v > FMaxFloatValue)
                return {QStringLiteral("Data fuori dai limiti"),
                        QStringLiteral("Min: ") + FormatoData(NumeroInData(FMinFloatValue)),
                        QStringLiteral("Max: ") + FormatoData(NumeroInData(FMaxFloatValue))};
        }
    } else if (IsTipoInputIntero(TipoInput)) {
        const int v = AsInteger();
        if (v != 0 && (v < FMinIntValue || v > FMaxIntValue))
            return {QStringLiteral("Valore fuori dai limiti"), QStringLiteral("Min: ") + QString::number(FMinIntValue),
                    QStringLiteral("Max: ") + QString::number(FMaxIntValue)};
    } else if (IsTipoInputLista(TipoInput)) {
        // Exact comparison: a value in another case than the list's is not one of its values.
        if (!valore.isEmpty() && !ComboBoxValore.isEmpty() && !ComboBoxValore.contains(valore))
            return {QStringLiteral("Valore non presente nella lista")};
    } else if (TipoInput == TIPO_INPUT_GG_MM && !valore.isEmpty()) {
        // An empty day and month is no wrong one: only a typed value is checked.
        if (!IsValidDateStr(NormalizzaData(valore + QLatin1String(AnnoApplicazione))))
            return SoloCifre(valore, 4) ? QStringList{QStringLiteral("Data inesistente")}
                                        : QStringList{QStringLiteral("Formato data non valido"),
                                                      QStringLiteral("Esempio: 1805")};
    } else if (TipoInput == TIPO_INPUT_MM_AAAA && !valore.isEmpty()) {
        if (!IsValidDateStr(NormalizzaData(QStringLiteral("01") + valore)))
            return SoloCifre(valore, 6) ? QStringList{QStringLiteral("Data inesistente")}
                                        : QStringList{QStringLiteral("Formato data non valido"),
                                                      QStringLiteral("Es.: 102010")};
    }
    return {};
}

QString MotivoNelCampo(const QString& Motivo, const QString& Campo, const QString& Testo) {
    return Motivo + QStringLiteral(" nel campo ") + Campo + QStringLiteral(": \"") + Testo + QStringLiteral("\".");
}

QStringList TMaskObj::NelCampo(QStringList Righe, const QString& Testo) const {
    Righe[0] = MotivoNelCampo(Righe[0], DescrizioneCampo(), Testo);
    return Righe;
}

QList<QStringList> TMaskObj::ValoriRifiutati() const {
    QList<QStringList> rifiuti;
    for (const QStringList& motivo : {MotivoFuoriLimiti(), MotivoFuoriTabellaDiControllo()})
        if (!motivo.isEmpty())
            rifiuti << NelCampo(motivo, TestoControllo());
    return rifiuti;
}

// A value the field does not take is told as a number in a wrong form is: the reason (the first
// line, without its full stop), the field and the text it was left with. Where the user may go on
// with it (the setting DisabilitaControlloLimiti) the question's "Continua" keeps it and
// "Correggi" leaves it in the field to be mended. Otherwise it is refused: a text
// typed in this visit gives way to the value the field was entered with, so that the field holds
// a value it takes and the next save is not refused again for it; a value the field already held
// stays, for the user to correct. True to go on with the value.
bool TMaskObj::RifiutaValore(QStringList Righe) {
    Righe = NelCampo(Righe, FTestoUscita);
    if (PrgConf.Impostazioni.DisabilitaControlloLimiti) {
        // Closing the question counts as "Continua".
        return ViewQueryMessaggioRigheEtichette(Righe, {}, mtWarning, {mbOK, mbCancel}, mbOK,
                                                {QStringLiteral("Continua"), QStringLiteral("Correggi")}) !=
               mrCancel;
    }
    if (FTestoUscita != FTestoIngresso) {
        ScriviTestoControllo(FTestoIngresso);
        Righe << QStringLiteral("Il campo torna al valore che aveva.");
    }
    ViewMessaggio(Righe, {}, mtWarning);
    return false;
}
