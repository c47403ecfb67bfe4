// SQL text: the checks and the splitting into statement and bound values, the program's own
// conversion of double-quoted literals, and the text builders.

#include "database/sessione/LibDB.h"
#include "database/definizioni/LibResUtils.h"

#include <QHash>
#include <QMultiHash>
#include <QVarLengthArray>
#include <QRegularExpression>
#include <QtMath>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

EUniError::EUniError(const QString& Messaggio, TTipoErroreDB Tipo, QString CodiceErrore)
    : EDatabaseError(Messaggio), FTipo(Tipo), FCodiceErrore(std::move(CodiceErrore)) {}

qint32 EUniError::NumeroErrore() const {
    bool Ok;
    const int n = FCodiceErrore.toInt(&Ok);
    return Ok ? n : 0;
}

void EUniError::ImpostaScritturaRifiutata(QString Tabella, TCausaRifiuto Causa) {
    FTabellaScritta = std::move(Tabella);
    FCausaRifiuto = Causa;
}

QString MotivoRifiuto(TCausaRifiuto Causa) {
    switch (Causa) {
    case crChiaveDuplicata:
        return QStringLiteral("esiste già una riga con la stessa chiave");
    case crValoreMancante:
        return QStringLiteral("manca un valore obbligatorio");
    case crFuoriIntervallo:
        return QStringLiteral("un valore non è ammesso dalla sua colonna (troppo lungo, troppo grande o non "
                              "un numero)");
    case crVincolo:
        return QStringLiteral("i controlli della tabella non accettano i valori");
    case crDiscoPieno:
        return QStringLiteral("il disco è pieno");
    case crErroreDisco:
        return QStringLiteral("errore di scrittura sul disco");
    case crSolaLettura:
        return QStringLiteral("il database accetta solo letture (sola lettura)");
    case crPermesso:
        return QStringLiteral("il database non può essere modificato con l'accesso in uso");
    case crSconosciuta:
        break;
    }
    return {};
}

bool RifiutoDelDatabase(TCausaRifiuto Causa) {
    return Causa == crDiscoPieno || Causa == crErroreDisco || Causa == crSolaLettura || Causa == crPermesso;
}

QStringList EUniError::RigheCausa() const {
    if (!FRigheCausa.isEmpty())
        return FRigheCausa;
    // Who holds the return is the whole reason, in the user's words already.
    if (FTipo == tePossessoNegato)
        return Message().split(QStringLiteral("\r\n"));
    // A lost connection or a lock's wait has its own words; a statement refused before it was sent,
    // or one the engine could not run (a column or a table that is not there), is the program's
    // own fault, for the report.
    if (FTabellaScritta.isEmpty() || FTipo != teGenerico || FCausaRifiuto == crSconosciuta)
        return {};
    const QString Titolo = TitoloDefinitoTabella(FTabellaScritta);
    return {(Titolo.isEmpty() ? QStringLiteral("Impossibile scrivere nel database")
                              : QStringLiteral("Impossibile scrivere in \"") + Titolo + u'"') +
            QStringLiteral(": ") + MotivoRifiuto(FCausaRifiuto) + u'.'};
}

QString MascheraValoriSQL(const QString& SQL) {
    QString r;
    QChar Apertura;
    for (QChar c : SQL) {
        if (Apertura.isNull()) {
            r += c;
            if (c == u'\'' || c == u'"')
                Apertura = c;
        } else if (c == Apertura) {
            r += u'?';
            r += c;
            Apertura = QChar();
        }
    }
    if (!Apertura.isNull())
        r += u'?';
    return r;
}

namespace {

bool CarattereIdentificatore(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'$' || c == u'#';
}

bool Cifra(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Whether Parola is one of the lower-case words, in any case: letters compared as ASCII, without
// the general case folding that costs more than the rest of a statement's reading.
bool Tra(QStringView Parola, std::initializer_list<std::string_view> Parole) {
    for (const std::string_view p : Parole) {
        const qsizetype n = qsizetype(p.size());
        if (n != Parola.size())
            continue;
        qsizetype i = 0;
        while (i < n && (Parola[i].unicode() | 0x20) == char16_t(p[i]))
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

[[noreturn]] void Rifiuta(const QString& Motivo) {
    throw EUniError(QStringLiteral("Testo SQL non valido: ") + Motivo, teTestoSQLNonValido);
}

// Characters that may start something other than plain statement text.
bool Speciale(QChar c) {
    switch (c.unicode()) {
    case u'\'':
    case u'"':
    case u'[':
    case u'-':
    case u'/':
    case u'?':
    case u';':
    case u'#':
    case u'(':
    case u')':
    case u'+':
    case u'.':
        return true;
    default:
        return c.isDigit();
    }
}

// A number starts here: a digit (or a sign or point before one) not inside a word.
inline bool InizioNumero(QStringView SQL, qsizetype i) {
    if (i > 0 && (CarattereIdentificatore(SQL[i - 1]) || SQL[i - 1] == u'.'))
        return false;
    qsizetype j = i;
    if (SQL[j] == u'-' || SQL[j] == u'+')
        ++j;
    if (j < SQL.size() && SQL[j] == u'.')
        ++j;
    return j < SQL.size() && Cifra(SQL[j]);
}

// Where the number starting at i ends (one past its last character): a sign, digits, a point and
// digits, an exponent. Decimale: written with a point or an exponent.
inline qsizetype FineNumero(QStringView SQL, qsizetype i, bool& Decimale) {
    const qsizetype n = SQL.size();
    qsizetype j = i;
    if (SQL[j] == u'-' || SQL[j] == u'+')
        ++j;
    while (j < n && Cifra(SQL[j]))
        ++j;
    Decimale = false;
    if (j < n && SQL[j] == u'.') {
        Decimale = true;
        ++j;
        while (j < n && Cifra(SQL[j]))
            ++j;
    }
    if (j + 1 < n && (SQL[j] == u'e' || SQL[j] == u'E') &&
        (Cifra(SQL[j + 1]) || ((SQL[j + 1] == u'-' || SQL[j + 1] == u'+') && j + 2 < n && Cifra(SQL[j + 2])))) {
        Decimale = true;
        j += 2;
        while (j < n && Cifra(SQL[j]))
            ++j;
    }
    return j;
}

// The text so far ends where a value may stand: after a comparison operator, or at an item of
// a values list.
bool ContestoValore(const QString& t, int ParentesiValori) {
    qsizetype k = t.size() - 1;
    while (k >= 0 && t[k].isSpace())
        --k;
    if (k < 0)
        return false;
    const QChar c = t[k];
    if (c == u'=' || c == u'<' || c == u'>')
        return true;
    return ParentesiValori == 1 && (c == u'(' || c == u',');
}

bool FinisceConValues(const QString& t) {
    qsizetype k = t.size() - 1;
    while (k >= 0 && t[k].isSpace())
        --k;
    return k >= 5 && Tra(QStringView(t).mid(k - 5, 6), {"values"}) && (k == 5 || !CarattereIdentificatore(t[k - 6]));
}

// An engine literal: between apostrophes, each one inside doubled.
QString Quota(const QString& Valore) {
    return u'\'' + RaddoppiaApici(Valore) + u'\'';
}

// A number as written (ASCII digits, sign, point, exponent) as the value it stands for; a null
// QVariant when it does not fit its type.
QVariant ValoreNumero(QStringView Numero, bool Decimale) {
    char Testo[64];
    if (Numero.size() >= qsizetype(sizeof Testo))
        return {};
    qsizetype n = 0;
    for (QChar c : Numero)
        if (!(n == 0 && c == u'+'))
            Testo[n++] = char(c.unicode());
    const char* const Fine = Testo + n;
    if (Decimale) {
        double d = 0;
        const auto r = std::from_chars(Testo, Fine, d);
        return r.ec == std::errc() && r.ptr == Fine ? QVariant(d) : QVariant();
    }
    qlonglong l = 0;
    const auto r = std::from_chars(Testo, Fine, l);
    return r.ec == std::errc() && r.ptr == Fine ? QVariant(l) : QVariant();
}

// One statement's analysis in one pass over its text. The text is the session's (literals between
// apostrophes, "double-quoted" names) or the program's own (literals between double quotes, an
// apostrophe only inside one): read in its own terms, the program's text gives what the
// session's analysis gives of it once PreparaTestoSQL has converted it, without the conversion.
class TAnalisiTesto {
public:
    TAnalisiTesto(QStringView SQL, bool Script, bool Programma)
        : FSQL(SQL), FScript(Script), FProgramma(Programma), FDelimitatore(Programma ? u'"' : u'\'') {}
    std::vector<TTestoSQL> Esegui();
    // A value bound: where it starts in the text (a literal's delimiter, a number's first character),
    // its statement and its parameter.
    struct TLegato {
        qsizetype Inizio, Istruzione, Parametro;
    };
    // Every value bound, literals and numbers, in the text's order.
    const QVarLengthArray<TLegato, 16>& Legati() const { return FLegati; }

private:
    void Inizia(qsizetype Da);
    void Chiudi();
    void Lega(qsizetype Inizio, QVariant Valore);
    qsizetype Letterale(qsizetype i);
    qsizetype Identificatore(qsizetype i);
    qsizetype Numero(qsizetype i);

    QStringView FSQL;
    bool FScript;
    bool FProgramma;
    QChar FDelimitatore; // of a literal
    std::vector<TTestoSQL> FRisultato;
    TTestoSQL FCorrente;
    int FParentesiValori = 0; // depth inside the list of a "values (...)"
    QVarLengthArray<TLegato, 16> FLegati;
};

// A statement begins: whether it defines objects is read once, from its first word.
void TAnalisiTesto::Inizia(qsizetype Da) {
    FCorrente = TTestoSQL();
    FCorrente.Testo.reserve(FSQL.size() - Da);
    FCorrente.Definizione = IstruzioneDiDefinizione(FSQL.mid(Da));
    FParentesiValori = 0;
}

void TAnalisiTesto::Chiudi() {
    const QString& t = FCorrente.Testo;
    if (std::any_of(t.cbegin(), t.cend(), [](QChar c) { return !c.isSpace(); }))
        FRisultato.push_back(std::move(FCorrente));
}

// A value bound in place of "?". Room for a few is made at the first: a statement's values are
// few, and growing the list one by one costs more than the values themselves.
void TAnalisiTesto::Lega(qsizetype Inizio, QVariant Valore) {
    if (FCorrente.Parametri.isEmpty())
        FCorrente.Parametri.reserve(8);
    FLegati.append({Inizio, qsizetype(FRisultato.size()), FCorrente.Parametri.size()});
    FCorrente.Parametri.push_back(std::move(Valore));
    FCorrente.Testo += u'?';
}

// A literal from i: becomes "?" and a bound value. Returns where it ends.
qsizetype TAnalisiTesto::Letterale(qsizetype i) {
    const qsizetype n = FSQL.size();
    const QChar Delimitatore = FDelimitatore;
    qsizetype j = i + 1;
    qsizetype Fine = FSQL.indexOf(Delimitatore, j);
    QString Valore;
    if (Fine > j && (Fine + 1 >= n || FSQL[Fine + 1] != Delimitatore)) {
        // The usual value holds no delimiter of its own: taken whole.
        Valore = FSQL.sliced(j, Fine - j).toString();
    } else {
        // An empty literal is an empty text, not a null.
        Valore = QStringLiteral("");
        for (;;) {
            if (Fine < 0)
                Rifiuta(QStringLiteral("apice non chiuso"));
            Valore.append(FSQL.sliced(j, Fine - j));
            if (Fine + 1 < n && FSQL[Fine + 1] == Delimitatore) {
                Valore += Delimitatore;
                j = Fine + 2;
                Fine = FSQL.indexOf(Delimitatore, j);
                continue;
            }
            break;
        }
    }
    j = Fine;
    // Bound as written, whatever column it meets: each engine reads a date written "yyyy/mm/dd"
    // as the date it is where it meets a date column, and a text column keeps it as typed.
    Lega(i, std::move(Valore));
    // A literal glued to a word ("''x") must not read as a marker with a name.
    if (j + 1 < n && CarattereIdentificatore(FSQL[j + 1]))
        FCorrente.Testo += u' ';
    return j;
}

// A "double-quoted" or [bracketed] name from i, written as a quoted identifier.
qsizetype TAnalisiTesto::Identificatore(qsizetype i) {
    const qsizetype n = FSQL.size();
    const QChar c = FSQL[i];
    const QChar Fine = c == u'"' ? u'"' : u']';
    QString Nome;
    qsizetype j = i + 1;
    for (;;) {
        const qsizetype k = FSQL.indexOf(Fine, j);
        if (k < 0)
            Rifiuta(c == u'"' ? QStringLiteral("virgolette non chiuse")
                              : QStringLiteral("parentesi quadra non chiusa"));
        Nome.append(FSQL.mid(j, k - j));
        if (Fine == u'"' && k + 1 < n && FSQL[k + 1] == u'"') {
            Nome += u'"';
            j = k + 2;
            continue;
        }
        j = k;
        break;
    }
    // The program's conversion reads a quote inside a [name] as a literal's: such a name is left
    // to that longer way.
    if (FProgramma && (Nome.contains(u'"') || Nome.contains(u'\'')))
        Rifiuta(QStringLiteral("virgolette in un nome"));
    FCorrente.Testo += IdentificatoreQuotato(c == u'[' ? Nome.toLower() : Nome);
    return j;
}

// A number from i. Written as the value of a comparison or of a values list it is bound like a
// literal, so that statements differing only in their values are prepared once.
qsizetype TAnalisiTesto::Numero(qsizetype i) {
    const qsizetype n = FSQL.size();
    bool Decimale = false;
    const qsizetype j = FineNumero(FSQL, i, Decimale);
    const QStringView Testo = FSQL.sliced(i, j - i);
    // "1abc" is not a number: copied as it stands, like a number too large for its type.
    const QVariant Valore =
        j < n && CarattereIdentificatore(FSQL[j]) ? QVariant() : ValoreNumero(Testo, Decimale);
    if (Valore.isNull()) {
        FCorrente.Testo += Testo;
    } else {
        Lega(i, Valore);
    }
    return j - 1;
}

std::vector<TTestoSQL> TAnalisiTesto::Esegui() {
    const qsizetype n = FSQL.size();
    QString& t = FCorrente.Testo;
    Inizia(0);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = FSQL[i];
        if (c == FDelimitatore) {
            i = Letterale(i);
        } else if (FProgramma && c == u'\'') {
            Rifiuta(QStringLiteral("apice fuori da un valore"));
        } else if (c == u'"' || c == u'[') {
            i = Identificatore(i);
        } else if (c == u'-' && i + 1 < n && FSQL[i + 1] == u'-') {
            Rifiuta(QStringLiteral("commento fuori da un valore"));
        } else if (c == u'/' && i + 1 < n && FSQL[i + 1] == u'*') {
            Rifiuta(QStringLiteral("commento fuori da un valore"));
        } else if (c == u'?') {
            Rifiuta(QStringLiteral("carattere ? fuori da un valore"));
        } else if (c == u';') {
            if (FScript) {
                Chiudi();
                Inizia(i + 1);
                continue;
            }
            for (qsizetype j = i + 1; j < n; ++j)
                if (!FSQL[j].isSpace() && FSQL[j] != u';')
                    Rifiuta(QStringLiteral("separatore ; fuori da un valore"));
            break;
        } else if (!FCorrente.Definizione && InizioNumero(FSQL, i) && ContestoValore(t, FParentesiValori)) {
            i = Numero(i);
        } else if (c == u'(' || c == u')') {
            if (c == u'(') {
                if (FParentesiValori > 0)
                    ++FParentesiValori;
                else if (FinisceConValues(t))
                    FParentesiValori = 1;
            } else if (FParentesiValori > 0) {
                --FParentesiValori;
            }
            t += c;
        } else if (c == u'#' && (i == 0 || !CarattereIdentificatore(FSQL[i - 1]))) {
            // A temporary table: "#name" (local) or "##name" (global), kept as a quoted name.
            qsizetype j = i;
            while (j < n && FSQL[j] == u'#')
                ++j;
            while (j < n && (FSQL[j].isLetterOrNumber() || FSQL[j] == u'_'))
                ++j;
            t += IdentificatoreQuotato(FSQL.mid(i, j - i).toString().toLower());
            i = j - 1;
        } else {
            // A run of plain text, copied at once.
            qsizetype j = i + 1;
            while (j < n && !Speciale(FSQL[j]))
                ++j;
            t += FSQL.sliced(i, j - i);
            i = j - 1;
        }
    }
    Chiudi();
    return std::move(FRisultato);
}

} // namespace

namespace {

// Where a text's values stand. The analysis reads every literal whole and binds it as it stands,
// whatever it holds, and binds a number where it stands as a value (compared, or in a list of
// values): what the text says is decided by the rest (its shape), and the values are only what is
// bound, in their order. Every number is a place of the shape, bound or not, so that a text sent
// again with other numbers (an element's number, an amount written as it stands) is the same
// shape; a number the analysis copies into the statement stays part of the shape kept, as written.
// The shape is told by the hash of its rest and by the rest itself, compared in place: a text the
// program sends once costs a look at its characters, with nothing copied.
struct TFormaTesto {
    // The place of a value: a literal with its delimiters (Raddoppiato: holding one of them doubled),
    // or a number as written (Decimale: with a point or an exponent).
    struct TPosto {
        qsizetype Primo, Ultimo;
        bool Numero, Decimale, Raddoppiato;
    };
    QStringView Testo;
    QVarLengthArray<TPosto, 16> Posti;
    size_t Hash = 0;
};

// The marks of a bound value's place in a shape kept, a literal's and a number's; a text that holds
// one outside its values is read the long way.
constexpr char16_t SegnoLetterale = u'\x01', SegnoNumero = u'\x02';

QChar Segno(const TFormaTesto::TPosto& Posto) {
    return QChar(Posto.Numero ? SegnoNumero : SegnoLetterale);
}

// The rest between the places, each part in turn with the place that follows it (none after the
// last).
template <typename F> void PartiDellaForma(const TFormaTesto& Forma, F&& Parte) {
    qsizetype Inizio = 0;
    for (const TFormaTesto::TPosto& p : Forma.Posti) {
        Parte(Forma.Testo.sliced(Inizio, p.Primo - Inizio), &p);
        Inizio = p.Ultimo + 1;
    }
    Parte(Forma.Testo.sliced(Inizio), nullptr);
}

// Where the literal or quoted name opening at Inizio closes: at its delimiter, a doubled one
// standing inside it (Raddoppiato, when given, says whether one does); -1 when it is left open.
// Looked for a character at a time: the program's values are short.
qsizetype Chiusura(QStringView SQL, qsizetype Inizio, bool* Raddoppiato = nullptr) {
    const QChar Delimitatore = SQL[Inizio];
    const qsizetype n = SQL.size();
    for (qsizetype i = Inizio + 1; i < n; ++i) {
        if (SQL[i] != Delimitatore)
            continue;
        if (i + 1 == n || SQL[i + 1] != Delimitatore)
            return i;
        if (Raddoppiato)
            *Raddoppiato = true;
        ++i;
    }
    return -1;
}

// Hash continues with the characters of Testo, eight bytes at a time: the tables of texts read are
// the process's own, so a quick mix serves where the general hash costs more than the rest of a
// text's look.
size_t Mescola(size_t Hash, QStringView Testo) {
    constexpr quint64 Moltiplicatore = 0x9E3779B97F4A7C15ull;
    const char16_t* c = Testo.utf16();
    const qsizetype n = Testo.size();
    qsizetype i = 0;
    quint64 h = Hash;
    for (; i + 8 <= n; i += 8) {
        quint64 Parole[2];
        std::memcpy(Parole, c + i, sizeof Parole);
        h = (h ^ Parole[0]) * Moltiplicatore;
        h = (h ^ (h >> 29) ^ Parole[1]) * Moltiplicatore;
        h ^= h >> 29;
    }
    for (; i + 4 <= n; i += 4) {
        quint64 Parola;
        std::memcpy(&Parola, c + i, sizeof Parola);
        h = (h ^ Parola) * Moltiplicatore;
        h ^= h >> 29;
    }
    for (; i < n; ++i)
        h = (h ^ c[i]) * Moltiplicatore;
    return size_t(h ^ (h >> 32) ^ quint64(n));
}

// The ASCII characters the look at a text stops at (what may open a literal, a name or a number,
// and the marks), and those that go on a word.
enum : quint8 { caFerma = 1, caParola = 2 };
constexpr std::array<quint8, 128> Caratteri = [] {
    std::array<quint8, 128> c{};
    for (const char16_t x : std::u16string_view(u"\"'[+-.\x01\x02"))
        c[x] = caFerma;
    for (char16_t x = u'0'; x <= u'9'; ++x)
        c[x] = caFerma | caParola;
    for (char16_t x = u'a'; x <= u'z'; ++x)
        c[x] = c[x - 32] = caParola;
    for (const char16_t x : std::u16string_view(u"_@$#"))
        c[x] = caParola;
    return c;
}();

bool Carattere(QChar c, quint8 Classe) {
    return c.unicode() < 128 && (Caratteri[c.unicode()] & Classe);
}

// The shape of SQL, its literals and numbers found as the analysis finds them; nullopt where this
// quick look cannot tell them apart with certainty (a literal or a name left open, a mark written
// outside the values): such a text is read the long way, which says what is wrong with it.
std::optional<TFormaTesto> FormaTesto(QStringView SQL, bool Programma) {
    const QChar Delimitatore(Programma ? u'"' : u'\'');
    TFormaTesto f{SQL, {}, 0};
    const qsizetype n = SQL.size();
    for (qsizetype i = 0; i < n;) {
        const QChar x = SQL[i];
        if (!Carattere(x, caFerma)) {
            ++i;
        } else if (x == Delimitatore) {
            bool Raddoppiato = false;
            const qsizetype Fine = Chiusura(SQL, i, &Raddoppiato);
            if (Fine < 0)
                return std::nullopt;
            f.Posti.append({i, Fine, false, false, Raddoppiato});
            i = Fine + 1;
        } else if (x == u'"' || x == u'[') {
            // A name is part of the shape: a delimiter inside it opens nothing.
            const qsizetype Fine = x == u'"' ? Chiusura(SQL, i) : SQL.indexOf(u']', i + 1);
            if (Fine < 0)
                return std::nullopt;
            for (; i <= Fine; ++i)
                if (SQL[i] == SegnoLetterale || SQL[i] == SegnoNumero)
                    return std::nullopt;
        } else if (x == SegnoLetterale || x == SegnoNumero) {
            return std::nullopt;
        } else if (InizioNumero(SQL, i)) {
            bool Decimale = false;
            const qsizetype Fine = FineNumero(SQL, i, Decimale);
            f.Posti.append({i, Fine - 1, true, Decimale, false});
            i = Fine;
        } else if (Carattere(x, caParola)) {
            // A digit inside a word: no number starts before the word ends.
            while (i < n && Carattere(SQL[i], caParola))
                ++i;
        } else {
            ++i;
        }
    }
    // The rest hashed a part at a time, each place counted as the mark of its kind.
    PartiDellaForma(f, [&f](QStringView Parte, const TFormaTesto::TPosto* Dopo) {
        f.Hash = Mescola(f.Hash, Parte) ^ (Dopo ? Segno(*Dopo).unicode() : 0u);
    });
    return f;
}

// The statement a place of a shape kept binds its value in, as its next value; none for a number
// the analysis copied into its statement.
struct TLegame {
    qsizetype Istruzione = -1;
    bool Legato() const { return Istruzione >= 0; }
};

// The shape as it is kept: its parts joined by the marks of the values bound, a number copied
// written in its place.
QString TestoForma(const TFormaTesto& Forma, const std::vector<TLegame>& Legami) {
    QString Testo;
    Testo.reserve(Forma.Testo.size());
    size_t k = 0;
    PartiDellaForma(Forma, [&](QStringView Parte, const TFormaTesto::TPosto* Dopo) {
        Testo += Parte;
        if (!Dopo)
            return;
        if (Legami[k++].Legato())
            Testo += Segno(*Dopo);
        else
            Testo += Forma.Testo.mid(Dopo->Primo, Dopo->Ultimo - Dopo->Primo + 1);
    });
    return Testo;
}

// Whether the shape kept as Testo, with its places bound as Legami, is Forma's.
bool StessaForma(const QString& Testo, const std::vector<TLegame>& Legami, const TFormaTesto& Forma) {
    qsizetype Posizione = 0;
    size_t k = 0;
    bool Uguale = Legami.size() == size_t(Forma.Posti.size());
    const auto Segue = [&](QStringView Atteso) {
        Uguale = Uguale && QStringView(Testo).mid(Posizione, Atteso.size()) == Atteso;
        Posizione += Atteso.size();
    };
    PartiDellaForma(Forma, [&](QStringView Parte, const TFormaTesto::TPosto* Dopo) {
        Segue(Parte);
        if (!Uguale || !Dopo)
            return;
        if (Legami[k++].Legato())
            Uguale = Posizione < Testo.size() && Testo[Posizione++] == Segno(*Dopo);
        else if (Dopo->Numero)
            Segue(Forma.Testo.mid(Dopo->Primo, Dopo->Ultimo - Dopo->Primo + 1));
        else
            Uguale = false;
    });
    return Uguale && Posizione == Testo.size();
}

// The value of the literal at Posto, as the analysis binds it: a doubled delimiter stands for one,
// and an empty literal is an empty text, not a null.
QString ValoreLetterale(QStringView SQL, const TFormaTesto::TPosto& Posto) {
    const QChar Delimitatore = SQL[Posto.Primo];
    const QStringView Interno = SQL.mid(Posto.Primo + 1, Posto.Ultimo - Posto.Primo - 1);
    // The usual value holds no delimiter of its own: taken whole.
    if (!Posto.Raddoppiato)
        return Interno.isEmpty() ? QStringLiteral("") : Interno.toString();
    QString Valore;
    Valore.reserve(Interno.size());
    for (qsizetype i = 0; i < Interno.size(); ++i) {
        Valore += Interno[i];
        if (Interno[i] == Delimitatore)
            ++i;
    }
    return Valore;
}

// Where each place of Forma was bound by the analysis that read it (Legati); nullopt where the two
// do not agree on the places, or a statement's values are not in the order of its places (never
// expected): such a shape is not kept.
std::optional<std::vector<TLegame>> LegamiDeiPosti(const TFormaTesto& Forma,
                                                   const QVarLengthArray<TAnalisiTesto::TLegato, 16>& Legati) {
    std::vector<TLegame> Legami(size_t(Forma.Posti.size()));
    QVarLengthArray<qsizetype, 4> Valori;
    qsizetype a = 0;
    for (qsizetype k = 0; k < Forma.Posti.size(); ++k) {
        if (a < Legati.size() && Legati[a].Inizio == Forma.Posti[k].Primo) {
            const TAnalisiTesto::TLegato& l = Legati[a++];
            if (Valori.size() <= l.Istruzione)
                Valori.resize(l.Istruzione + 1, 0);
            if (l.Parametro != Valori[l.Istruzione]++)
                return std::nullopt;
            Legami[size_t(k)] = {l.Istruzione};
        } else if (!Forma.Posti[k].Numero) {
            return std::nullopt;
        }
    }
    if (a != Legati.size())
        return std::nullopt;
    return Legami;
}

// What each text says, read once for the texts the program sends over and over (every save of a
// list or a section, every read of a taxpayer's rows), where reading one costs about as much as
// the engine's own run of a short statement. A text sent again as it stands is found whole; one
// sent again with other values, by its shape. Each is kept only at its second reading: one seen
// once (a statement of a kind the program sends once) would cost more to keep than to read, and
// push the repeated ones out. Only texts read without fault are kept, a few hundred at most of
// each kind for each way of reading, all dropped when full; each thread keeps its own.
struct TTestiLetti {
    // A text with its hash, worked out once for both tables.
    struct TChiave {
        QString Testo;
        size_t Hash;
        bool operator==(const TChiave& Altra) const { return Hash == Altra.Hash && Testo == Altra.Testo; }
        friend size_t qHash(const TChiave& Chiave, size_t) { return Chiave.Hash; }
    };
    // A shape kept: its rest, its statements without their values (each with the number it binds),
    // and where each place's value is bound in them.
    struct TForma {
        QString Forma;
        std::vector<std::pair<TTestoSQL, qsizetype>> Parti;
        std::vector<TLegame> Legami;
    };

    // How the looks for the shapes of the texts that begin alike have gone (the texts' first
    // characters choose a slot): a look costs a good part of a short text's reading, so where the
    // shapes keep not being found (each text a statement of its own) the texts are read the long
    // way without it, but for one in eight, which still finds a shape that comes to repeat.
    struct TEsiti {
        quint8 Fiducia = 2; // 0: shapes not found of late; raised by a shape found or kept
        quint8 Saltati = 0; // texts read without a look since the last
    };

    static constexpr qsizetype Tenuti = 512;
    QHash<TChiave, std::vector<TTestoSQL>> Testi;
    QMultiHash<size_t, TForma> Forme;
    // The hash of the last text, and of the last shape, read once, each in a slot chosen by it: a
    // second reading finds it there.
    std::array<size_t, 2048> TestiVisti{}, FormeViste{};
    std::array<TEsiti, 256> Inizi{};
};

// Notes Hash in its slot of Visti: true when it was there already, at its second reading.
bool VistoPrima(std::array<size_t, 2048>& Visti, size_t Hash) {
    return std::exchange(Visti[Hash % Visti.size()], Hash) == Hash;
}

// The statements of the shape kept with the values of SQL, whose shape is Forma, bound in their
// places (in each statement the places' order is its values' order); nullopt for a number its type
// cannot hold, which the analysis copies as written.
std::optional<std::vector<TTestoSQL>> ConIValori(const TTestiLetti::TForma& Kept, const TFormaTesto& Forma,
                                                 QStringView SQL) {
    std::vector<TTestoSQL> Parti;
    Parti.reserve(Kept.Parti.size());
    for (const auto& [Istruzione, Valori] : Kept.Parti) {
        Parti.push_back({Istruzione.Testo, {}, Istruzione.Definizione});
        Parti.back().Parametri.reserve(Valori);
    }
    for (qsizetype k = 0; k < Forma.Posti.size(); ++k) {
        const TLegame& l = Kept.Legami[size_t(k)];
        if (!l.Legato())
            continue;
        const TFormaTesto::TPosto& p = Forma.Posti[k];
        QVariant Valore = p.Numero ? ValoreNumero(SQL.mid(p.Primo, p.Ultimo - p.Primo + 1), p.Decimale)
                                   : QVariant(ValoreLetterale(SQL, p));
        if (!Valore.isValid())
            return std::nullopt;
        Parti[size_t(l.Istruzione)].Parametri.push_back(std::move(Valore));
    }
    return Parti;
}

// The shape of SQL kept, from the analysis that read it, at its second reading; false when it is not.
bool TieniForma(TTestiLetti& t, const TFormaTesto& Forma, const TAnalisiTesto& Analisi,
                const std::vector<TTestoSQL>& Parti) {
    if (!VistoPrima(t.FormeViste, Forma.Hash))
        return false;
    std::optional<std::vector<TLegame>> legami = LegamiDeiPosti(Forma, Analisi.Legati());
    if (!legami)
        return false;
    if (t.Forme.size() >= TTestiLetti::Tenuti)
        t.Forme.clear();
    // The shape is kept without this text's values: each reading brings its own, and a large or
    // private value is not held for as long as the shape.
    TTestiLetti::TForma f{TestoForma(Forma, *legami), {}, std::move(*legami)};
    for (const TTestoSQL& p : Parti)
        f.Parti.push_back({{p.Testo, {}, p.Definizione}, p.Parametri.size()});
    t.Forme.insert(Forma.Hash, std::move(f));
    return true;
}

// The text read by its shape where shapes of texts beginning so are found: the statements of a
// shape kept, with this text's values bound; else read the long way.
std::vector<TTestoSQL> LettoPerForma(TTestiLetti& t, const QString& SQL, bool Script, bool Programma) {
    TTestiLetti::TEsiti& esiti = t.Inizi[Mescola(0, QStringView(SQL).left(32)) % t.Inizi.size()];
    if (esiti.Fiducia == 0 && ++esiti.Saltati < 16)
        return TAnalisiTesto(SQL, Script, Programma).Esegui();
    esiti.Saltati = 0;
    const std::optional<TFormaTesto> forma = FormaTesto(SQL, Programma);
    if (!forma)
        return TAnalisiTesto(SQL, Script, Programma).Esegui();
    for (auto l = t.Forme.constFind(forma->Hash); l != t.Forme.cend() && l.key() == forma->Hash; ++l)
        if (StessaForma(l->Forma, l->Legami, *forma))
            if (std::optional<std::vector<TTestoSQL>> parti = ConIValori(*l, *forma, SQL)) {
                esiti.Fiducia = 3;
                return std::move(*parti);
            }
    TAnalisiTesto analisi(SQL, Script, Programma);
    std::vector<TTestoSQL> parti = analisi.Esegui();
    if (TieniForma(t, *forma, analisi, parti))
        esiti.Fiducia = quint8(std::min(3, esiti.Fiducia + 1));
    else if (esiti.Fiducia > 0)
        --esiti.Fiducia;
    return parti;
}

std::vector<TTestoSQL> TestoLetto(const QString& SQL, bool Script, bool Programma) {
    thread_local TTestiLetti Testi[3];
    TTestiLetti& t = Testi[Programma ? 2 : Script ? 1 : 0];
    const TTestiLetti::TChiave chiave{SQL, Mescola(0, SQL)};
    if (const auto l = t.Testi.constFind(chiave); l != t.Testi.cend())
        return *l;
    std::vector<TTestoSQL> parti = LettoPerForma(t, SQL, Script, Programma);
    if (VistoPrima(t.TestiVisti, chiave.Hash)) {
        if (t.Testi.size() >= TTestiLetti::Tenuti)
            t.Testi.clear();
        t.Testi.insert(chiave, parti);
    }
    return parti;
}

} // namespace

std::vector<TTestoSQL> AnalizzaTestoSQL(const QString& SQL, bool Script) {
    return TestoLetto(SQL, Script, false);
}

bool AnalizzaTestoProgramma(const QString& SQL, TTestoSQL& Testo) {
    try {
        std::vector<TTestoSQL> Parti = TestoLetto(SQL, false, true);
        if (Parti.empty())
            return false;
        Testo = std::move(Parti.front());
        return true;
    } catch (const EUniError&) {
        return false;
    }
}

namespace {

// The first word of a statement, skipping blanks and opening parentheses.
QStringView PrimaParola(QStringView Testo) {
    qsizetype i = 0;
    const qsizetype n = Testo.size();
    while (i < n && (Testo[i].isSpace() || Testo[i] == u'('))
        ++i;
    qsizetype j = i;
    while (j < n && Testo[j].isLetter())
        ++j;
    return Testo.mid(i, j - i);
}

} // namespace

bool IstruzioneDiDefinizione(QStringView Testo) {
    return Tra(PrimaParola(Testo), {"create", "alter", "drop", "grant", "revoke", "comment"});
}

bool IstruzionePreparabile(QStringView Testo) {
    return Tra(PrimaParola(Testo), {"select", "insert", "update", "delete", "with"});
}

bool IstruzioneDiTransazione(QStringView Testo) {
    return Tra(PrimaParola(Testo), {"begin", "commit", "rollback"});
}

QString TabellaScritta(QStringView Testo) {
    static const QRegularExpression Scrittura(
        QStringLiteral(R"(^\s*(?:insert\s+(?:or\s+\w+\s+)?into|update|delete\s+from)\s+"?([\w#.]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return Scrittura.match(Testo).captured(1);
}

QString InserisciLetterali(const TTestoSQL& Testo) {
    if (Testo.Parametri.isEmpty())
        return Testo.Testo;
    QString r;
    int k = 0;
    bool InIdentificatore = false;
    for (QChar c : Testo.Testo) {
        if (c == u'"')
            InIdentificatore = !InIdentificatore;
        if (c == u'?' && !InIdentificatore && k < Testo.Parametri.size())
            r += Quota(Testo.Parametri[k++].toString());
        else
            r += c;
    }
    return r;
}

QString RaddoppiaApici(const QString& Testo) {
    QString r = Testo;
    return r.replace(u'\'', QStringLiteral("''"));
}

QString RaddoppiaVirgolette(const QString& Testo) {
    QString r = Testo;
    return r.replace(u'"', QStringLiteral("\"\""));
}

QString Letterale(const QString& Valore) {
    return u'"' + RaddoppiaVirgolette(Valore) + u'"';
}

QString IdentificatoreQuotato(const QString& Nome) {
    return u'"' + RaddoppiaVirgolette(Nome) + u'"';
}

QString PreparaTestoSQL(const QString& SQL) {
    // Apostrophes are characters of values and are doubled; each double quote delimits a literal
    // and becomes an apostrophe. A doubled double quote inside a literal (written by the builders
    // for a value that holds one) stays one double quote of the value. Text between quotes of
    // either kind is copied a run at a time.
    const QStringView Testo(SQL);
    const qsizetype n = Testo.size();
    qsizetype i = 0;
    auto ProssimaVirgoletta = [&](qsizetype Da) {
        while (Da < n && Testo[Da] != u'\'' && Testo[Da] != u'"')
            ++Da;
        return Da;
    };
    qsizetype j = ProssimaVirgoletta(0);
    if (j == n)
        return SQL;
    QString r;
    r.reserve(n + 8);
    bool InLetterale = false;
    for (;;) {
        r += Testo.mid(i, j - i);
        if (j == n)
            return r;
        if (Testo[j] == u'\'') {
            r += QLatin1String("''");
        } else if (InLetterale && j + 1 < n && Testo[j + 1] == u'"') {
            r += u'"';
            ++j;
        } else {
            r += u'\'';
            InLetterale = !InLetterale;
        }
        i = j + 1;
        j = ProssimaVirgoletta(i);
    }
}

bool NomeIdentificatoreValido(const QString& Nome) {
    static const QRegularExpression Re(QStringLiteral("^#{0,2}[A-Za-z0-9_]{1,63}$"));
    return Nome.size() <= 63 && Re.match(Nome).hasMatch();
}

QString NormalizzaNomeTabella(const QString& NomeTabella) {
    return NomeTabella;
}

// ---------------------------------------------------------------------------------------------
// Builders

namespace {

QString Operatore(int Indice) {
    static const char* const Operatori[] = {"=", "<>", "<", ">", "<=", ">="};
    if (Indice < 0 || Indice > 5)
        throw EUniError(QStringLiteral("Operatore non valido: ") + QString::number(Indice));
    return QLatin1String(Operatori[Indice]);
}

QString Confronto(const QString& Campo, int Op, const QString& Valore) {
    return QStringLiteral("( ") + Campo + u' ' + Operatore(Op) + u' ' + Valore + QStringLiteral(" ) ");
}

} // namespace

QString SQLSelect(const QStringList& NomeCampi) {
    if (NomeCampi.isEmpty())
        return QStringLiteral("select * ");
    return QStringLiteral("select ") + NomeCampi.join(u',') + u' ';
}

QString SQLFrom(const QString& NomeTabella) {
    return QStringLiteral("from ") + NomeTabella + u' ';
}

QString SQLWhere(const QString& Condizione) {
    return QStringLiteral("where ") + Condizione + u' ';
}

QString SQLAnd(const QString& Condizione) {
    return Condizione.isEmpty() ? QStringLiteral("and ")
                                : QStringLiteral("and ( ") + Condizione + QStringLiteral(") ");
}

QString SQLOr(const QString& Condizione) {
    return Condizione.isEmpty() ? QStringLiteral("or ")
                                : QStringLiteral("or ( ") + Condizione + QStringLiteral(") ");
}

QString SQLConfrontoStr(const QString& NomeCampo, int Op, const QString& Valore) {
    return Confronto(NomeCampo, Op, Letterale(Valore));
}

QString SQLConfrontoInt(const QString& NomeCampo, int Op, qint64 Valore) {
    return Confronto(NomeCampo, Op, QString::number(Valore));
}

QString SQLConfrontoFloat(const QString& NomeCampo, int Op, double Valore) {
    // General format with 15 significant digits: plain notation down to 1E-5, never a
    // thousands separator, always a decimal point.
    QString Testo;
    const double a = qAbs(Valore);
    if (Valore == 0) {
        Testo = QStringLiteral("0");
    } else if (a >= 0.00001 && a < 1e15) {
        Testo = QString::number(Valore, 'f', qMax(0, 14 - int(qFloor(std::log10(a)))));
        if (Testo.contains(u'.')) {
            while (Testo.endsWith(u'0'))
                Testo.chop(1);
            if (Testo.endsWith(u'.'))
                Testo.chop(1);
        }
    } else {
        Testo = QString::number(Valore, 'E', 14);
        // 1.00000000000000E-06 -> 1E-6
        const int e = int(Testo.indexOf(u'E'));
        QString Mantissa = Testo.left(e);
        QString Esponente = Testo.mid(e + 1);
        if (Mantissa.contains(u'.')) {
            while (Mantissa.endsWith(u'0'))
                Mantissa.chop(1);
            if (Mantissa.endsWith(u'.'))
                Mantissa.chop(1);
        }
        const QChar Segno = Esponente[0];
        Esponente = Esponente.mid(1);
        while (Esponente.size() > 1 && Esponente.startsWith(u'0'))
            Esponente.remove(0, 1);
        Testo = Mantissa + u'E' + (Segno == u'-' ? QStringLiteral("-") : QString()) + Esponente;
    }
    return Confronto(NomeCampo, Op, Testo);
}

QString SQLConfrontoData(const QString& NomeCampo, int Op, const QString& Data) {
    const QDate d = QDate::fromString(Data.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        throw EUniError(QStringLiteral("'") + Data + QStringLiteral("' is not a valid date"));
    return Confronto(NomeCampo, Op, Letterale(d.toString(QStringLiteral("yyyy/MM/dd"))));
}

QString SQLLike(const QString& NomeCampo, int Modo, const QString& Valore) {
    // The value is found as typed in every mode: "%", "_" and "\" in it stand for themselves,
    // marked by the escape "\" that both engines then read the same way.
    QString Cercato = Valore;
    static const QRegularExpression Speciali(QStringLiteral(R"(([\\%_]))"));
    const bool Marcato = Cercato.contains(Speciali);
    if (Marcato)
        Cercato.replace(Speciali, QStringLiteral(R"(\\1)"));
    QString Modello;
    switch (Modo) {
    case 0:
        Modello = Cercato + u'%';
        break;
    case 1:
        Modello = u'%' + Cercato + u'%';
        break;
    case 2:
        Modello = Cercato;
        break;
    case 3:
        Modello = u'%' + Cercato;
        break;
    default:
        break;
    }
    return QStringLiteral("( ") + NomeCampo + QStringLiteral(" LIKE ") + u' ' + Letterale(Modello) +
           (Marcato ? QStringLiteral(" ESCAPE \"\\\"") : QString()) + QStringLiteral(" ) ");
}

QString SQLOrderBy(const QStringList& NomeCampi, bool Ascendente) {
    if (NomeCampi.isEmpty())
        return {};
    return QStringLiteral("order by ") + NomeCampi.join(u',') +
           (Ascendente ? QStringLiteral(" asc ") : QStringLiteral(" desc "));
}

namespace {

// A word of a statement whose values are "?": a name (a quoted one without its quotes, the part
// after its qualifier's "."), a value's "?" with its position, or a sign.
struct TParola {
    enum TTipo { Nome, Valore, Segno } Tipo;
    QString Testo;   // a name in lower case, a sign as written
    int Indice = -1; // a value's position among the statement's values
};

std::vector<TParola> Parole(QStringView Testo) {
    std::vector<TParola> r;
    int valori = 0;
    const qsizetype n = Testo.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = Testo[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'?') {
            r.push_back({TParola::Valore, {}, valori++});
            ++i;
        } else if (c == u'"' || c == u'[') {
            const QChar chiusa = c == u'"' ? u'"' : u']';
            QString nome;
            qsizetype j = i + 1;
            for (;;) {
                const qsizetype k = Testo.indexOf(chiusa, j);
                if (k < 0) {
                    j = n;
                    break;
                }
                nome += Testo.mid(j, k - j);
                j = k + 1;
                if (chiusa != u'"' || j >= n || Testo[j] != u'"')
                    break;
                nome += u'"';
                ++j;
            }
            r.push_back({TParola::Nome, nome.toLower()});
            i = j;
        } else if (CarattereIdentificatore(c)) {
            qsizetype j = i + 1;
            while (j < n && CarattereIdentificatore(Testo[j]))
                ++j;
            r.push_back({TParola::Nome, Testo.mid(i, j - i).toString().toLower()});
            i = j;
        } else {
            const qsizetype j = i + 1 < n && QStringView(u"<>!=|:").contains(c) &&
                                        QStringView(u"<>=|:").contains(Testo[i + 1])
                                    ? i + 2
                                    : i + 1;
            r.push_back({TParola::Segno, Testo.mid(i, j - i).toString()});
            i = j;
        }
    }
    return r;
}

// Reads which of a statement's values ("?", by position) it gives one column in the rows it
// writes: the text alone says it, whatever values a run binds.
class TColonnaScritta {
public:
    TColonnaScritta(QStringView Testo, QStringView Colonna)
        : FParole(Parole(Testo)), FColonna(Colonna.toString().toLower()) {}

    std::optional<QList<int>> Valori() const {
        if (Parola(0, u"insert"))
            return Inserimento();
        if (Parola(0, u"update"))
            return Aggiornamento();
        if (Parola(0, u"delete"))
            return Cancellazione();
        return std::nullopt;
    }

private:
    using TValori = std::optional<QList<int>>;

    qsizetype Fine() const { return qsizetype(FParole.size()); }
    bool Parola(qsizetype i, QStringView Testo) const {
        return i < Fine() && FParole[size_t(i)].Tipo != TParola::Valore && FParole[size_t(i)].Testo == Testo;
    }
    bool Valore(qsizetype i) const { return i < Fine() && FParole[size_t(i)].Tipo == TParola::Valore; }
    int ValoreDi(qsizetype i) const { return FParole[size_t(i)].Indice; }

    // A name, qualified or not, from i: where it ends, and whether it is the column.
    qsizetype Nome(qsizetype i, bool* DellaColonna = nullptr) const {
        if (i >= Fine() || FParole[size_t(i)].Tipo != TParola::Nome)
            return -1;
        while (Parola(i + 1, u".") && i + 2 < Fine() && FParole[size_t(i + 2)].Tipo == TParola::Nome)
            i += 2;
        if (DellaColonna)
            *DellaColonna = FParole[size_t(i)].Testo.section(u'.', -1) == FColonna;
        return i + 1;
    }

    // From i to the first of the signs or words at depth 0 (or to the end, or to a ")" closing
    // a parenthesis opened before i).
    qsizetype FinoA(qsizetype i, std::initializer_list<QStringView> Limiti) const {
        int profondita = 0;
        for (; i < Fine(); ++i) {
            if (Parola(i, u"(")) {
                ++profondita;
            } else if (Parola(i, u")")) {
                if (--profondita < 0)
                    return i;
            } else if (profondita == 0 &&
                       std::any_of(Limiti.begin(), Limiti.end(), [&](QStringView l) { return Parola(i, l); })) {
                return i;
            }
        }
        return i;
    }

    // The table written, its alias, up to the word Dopo: where it ends.
    qsizetype Tabella(qsizetype i) const {
        i = Nome(i);
        if (i < 0)
            return -1;
        if (Parola(i, u"as"))
            ++i;
        // An alias is any name that is not the next clause's word.
        if (i < Fine() && FParole[size_t(i)].Tipo == TParola::Nome &&
            !std::any_of(std::begin(Clausole), std::end(Clausole), [&](const char16_t* c) { return Parola(i, c); }))
            ++i;
        return i;
    }
    static constexpr const char16_t* Clausole[] = {u"set", u"where", u"values", u"default", u"select", u"using", u"("};

    TValori Inserimento() const {
        qsizetype i = 1;
        if (Parola(i, u"or"))
            i += 2;
        if (!Parola(i, u"into") || (i = Tabella(i + 1)) < 0)
            return std::nullopt;
        // Without the names of its columns, the values are the table's columns in order.
        if (!Parola(i, u"("))
            return Parola(i, u"default") ? TValori(QList<int>()) : std::nullopt;
        int posizione = -1;
        for (int colonna = 0;; ++colonna) {
            bool dellaColonna = false;
            i = Nome(i + 1, &dellaColonna);
            if (i < 0)
                return std::nullopt;
            if (dellaColonna)
                posizione = colonna;
            if (Parola(i, u")"))
                break;
            if (!Parola(i, u","))
                return std::nullopt;
        }
        // A column the statement does not name gets no value of the statement's.
        if (posizione < 0)
            return QList<int>();
        if (!Parola(++i, u"values"))
            return std::nullopt;
        QList<int> valori;
        for (++i; Parola(i, u"("); ++i) {
            for (int colonna = 0;; ++colonna) {
                const qsizetype fine = FinoA(i + 1, {u","});
                if (colonna == posizione) {
                    if (fine == i + 2 && Valore(i + 1))
                        valori << ValoreDi(i + 1);
                    else if (!(fine == i + 2 && Parola(i + 1, u"null")))
                        return std::nullopt;
                }
                i = fine;
                if (Parola(i, u")"))
                    break;
                if (!Parola(i, u","))
                    return std::nullopt;
            }
            if (!Parola(i + 1, u","))
                return valori;
            ++i;
        }
        return std::nullopt;
    }

    TValori Aggiornamento() const {
        qsizetype i = Tabella(1);
        if (i < 0 || !Parola(i, u"set"))
            return std::nullopt;
        QList<int> valori;
        for (++i;;) {
            bool dellaColonna = false;
            const qsizetype uguale = Nome(i, &dellaColonna);
            if (uguale < 0 || !Parola(uguale, u"="))
                return std::nullopt;
            const qsizetype fine = FinoA(uguale + 1, {u",", u"where", u"from", u"returning"});
            if (dellaColonna) {
                if (fine != uguale + 2 || !Valore(uguale + 1))
                    return std::nullopt;
                valori << ValoreDi(uguale + 1);
            }
            i = fine;
            if (!Parola(i, u","))
                break;
            ++i;
        }
        if (!Parola(i, u"where"))
            return std::nullopt;
        const TValori condizione = Condizione(i + 1, FinoA(i + 1, {u"returning"}));
        return condizione ? TValori(valori + *condizione) : std::nullopt;
    }

    TValori Cancellazione() const {
        qsizetype i = 1;
        if (Parola(i, u"from"))
            ++i;
        i = Tabella(i);
        if (i < 0 || !Parola(i, u"where"))
            return std::nullopt;
        return Condizione(i + 1, FinoA(i + 1, {u"returning"}));
    }

    // A condition from Da to A holds the column to its values when one of its terms joined by
    // "and" does: "col = ?", "? = col", "upper(col) = ?", "col in (?, ...)", "col is null" (no
    // value), or such a condition in parentheses.
    TValori Condizione(qsizetype Da, qsizetype A) const {
        while (Parola(Da, u"(") && FinoA(Da + 1, {}) == A - 1)
            ++Da, --A;
        if (FinoA(Da, {u"or"}) < A)
            return std::nullopt;
        for (qsizetype i = Da; i < A;) {
            const qsizetype fine = std::min(FinoA(i, {u"and"}), A);
            if (const TValori v = Termine(i, fine))
                return v;
            i = fine + 1;
        }
        return std::nullopt;
    }

    TValori Termine(qsizetype Da, qsizetype A) const {
        if (Parola(Da, u"("))
            return FinoA(Da + 1, {}) == A - 1 ? Condizione(Da, A) : std::nullopt;
        bool dellaColonna = false;
        if (Valore(Da) && Parola(Da + 1, u"=") && Nome(Da + 2, &dellaColonna) == A && dellaColonna)
            return QList<int>{ValoreDi(Da)};
        qsizetype i = Da;
        if ((Parola(i, u"upper") || Parola(i, u"lower")) && Parola(i + 1, u"(")) {
            i = Nome(i + 2, &dellaColonna);
            if (i < 0 || !Parola(i, u")"))
                return std::nullopt;
            ++i;
        } else {
            i = Nome(i, &dellaColonna);
        }
        if (i < 0 || !dellaColonna)
            return std::nullopt;
        if (Parola(i, u"=") && Valore(i + 1) && i + 2 == A)
            return QList<int>{ValoreDi(i + 1)};
        if (Parola(i, u"is") && Parola(i + 1, u"null") && i + 2 == A)
            return QList<int>();
        if (!Parola(i, u"in") || !Parola(i + 1, u"("))
            return std::nullopt;
        QList<int> valori;
        for (i += 2; Valore(i); i += 2) {
            valori << ValoreDi(i);
            if (Parola(i + 1, u")"))
                return i + 2 == A ? TValori(valori) : std::nullopt;
            if (!Parola(i + 1, u","))
                break;
        }
        return std::nullopt;
    }

    std::vector<TParola> FParole;
    QString FColonna;
};

} // namespace

std::optional<QList<int>> PosizioniColonnaScritta(QStringView Testo, QStringView Colonna) {
    return TColonnaScritta(Testo, Colonna).Valori();
}

QVariantList ValoriPosizioni(const TTestoSQL& Testo, const QList<int>& Posizioni) {
    QVariantList valori;
    valori.reserve(Posizioni.size());
    for (const int p : Posizioni)
        valori << Testo.Parametri.value(p);
    return valori;
}

std::optional<QVariantList> ValoriColonnaScritta(const TTestoSQL& Testo, QStringView Colonna) {
    const std::optional<QList<int>> posizioni = PosizioniColonnaScritta(Testo.Testo, Colonna);
    if (!posizioni)
        return std::nullopt;
    return ValoriPosizioni(Testo, *posizioni);
}
