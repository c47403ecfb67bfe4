// The client-side dataset: rows read whole at open, navigation, field values, search, client
// filter, and changes written to the table with bound values.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBFlusso.h"
#include "framework/LibEccezioni.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Conversions between the program's values and the column types

namespace {

// The formats are tried in order on the first ten characters, with the day before the month:
// "5/3/2024" is 5 March. A time after a ten-character date is cut off, so "2024-03-05 10:20:00"
// gives 2024-03-05. Text that fits none gives an invalid date, which callers must test.
QDate LeggiData(const QString& Testo) {
    const QString t = Testo.trimmed();
    for (const char* f : {"d/M/yyyy", "yyyy-MM-dd", "yyyy/MM/dd", "d-M-yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t.left(10), QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Returns false when the value is no number, and then Numero must not be used. "12,5" becomes
// "12.5" and reads as 12.5, while "1.234,5" becomes "1.234.5" and is refused.
bool LeggiNumero(const QVariant& v, double& Numero) {
    bool Ok = false;
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString().trimmed();
        // The program writes decimals with "," (and never thousands separators in values).
        t.replace(u',', u'.');
        Numero = t.toDouble(&Ok);
    } else {
        Numero = v.toDouble(&Ok);
    }
    return Ok;
}

// Rounds halves away from zero: with two decimals 2.346 becomes 234.6, then 235, then 2.35.
double Arrotonda(double Valore, int Decimali) {
    const double f = std::pow(10.0, Decimali);
    return std::round(Valore * f) / f;
}

// The value as the column keeps it; false when it cannot be one.
bool Converti(const QVariant& Valore, const TDefCampo& Def, QVariant& Risultato) {
    // The result starts as null, so the early returns below mean "valid, and null". A null is
    // accepted for any column type here; whether the column allows it is left to the table.
    Risultato = QVariant();
    if (Valore.isNull() || !Valore.isValid())
        return true;
    const bool Testo = Valore.typeId() == QMetaType::QString;
    // Blank text clears a number, date or boolean, as when the user empties an input. In text
    // columns and those of unknown type it is a value like any other and is kept.
    if (Testo && Valore.toString().trimmed().isEmpty() && Def.Tipo != tdStringa && Def.Tipo != tdMemo &&
        Def.Tipo != tdSconosciuto)
        return true;
    switch (Def.Tipo) {
    case tdStringa:
    case tdMemo:
        if (Valore.typeId() == QMetaType::QDate)
            Risultato = Valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else
            Risultato = Valore.toString();
        return true;
    case tdIntero: {
        double n;
        if (!LeggiNumero(Valore, n))
            return false;
        // A fraction is rounded, not cut: "2,5" is stored as 3 and "-2,5" as -3.
        Risultato = qlonglong(std::llround(n));
        return true;
    }
    case tdFloat:
    case tdBCD:
    case tdFMTBcd: {
        double n;
        if (!LeggiNumero(Valore, n))
            return false;
        // A floating column keeps the number as given. The decimal types are rounded to the
        // column's scale, so the value held in memory has no more decimals than the one sent to
        // the table.
        Risultato = Def.Tipo == tdFloat ? n : Arrotonda(n, Def.Size);
        return true;
    }
    case tdData: {
        QDate d;
        if (Valore.typeId() == QMetaType::QDate)
            d = Valore.toDate();
        else if (Valore.typeId() == QMetaType::QDateTime)
            d = Valore.toDateTime().date();
        else
            d = LeggiData(Valore.toString());
        if (!d.isValid())
            return false;
        Risultato = d;
        return true;
    }
    case tdDataOra: {
        QDateTime d;
        if (Valore.typeId() == QMetaType::QDateTime)
            d = Valore.toDateTime();
        else if (Valore.typeId() == QMetaType::QDate)
            d = Valore.toDate().startOfDay();
        else {
            // From the most to the least complete form: the program's own date and time, then ISO,
            // then a date alone, which becomes the start of that day. Trying the date alone first
            // would lose the time of a text that has one.
            const QString t = Valore.toString().trimmed();
            d = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            if (!d.isValid())
                d = QDateTime::fromString(t, Qt::ISODate);
            if (!d.isValid() && LeggiData(t).isValid())
                d = LeggiData(t).startOfDay();
        }
        if (!d.isValid())
            return false;
        Risultato = d;
        return true;
    }
    case tdBooleano:
        // Qt's rule for text applies: "0" and "false", in either case, are false and other text is
        // true. Blank text does not get here, having become null above.
        Risultato = Valore.toBool();
        return true;
    default:
        Risultato = Valore;
        return true;
    }
}

// A value as a bound parameter: decimals with exactly the column's scale, so that they compare
// equal on an engine that keeps exact decimals.
QVariant ValoreParametro(const QVariant& Valore, const TDefCampo& Def) {
    // Both the values written and the values compared in a where clause pass through here, so a
    // decimal is sent in one form in either role. A null gives an invalid variant.
    if (Valore.isNull())
        return {};
    if (Def.Tipo == tdBCD || Def.Tipo == tdFMTBcd)
        return TestoDecimale(Valore.toDouble(), Def.Size);
    return Valore;
}

// Fifteen significant digits hide the binary tail of a double, so 0.1 + 0.2 shows as "0,3".
// Numbers that would come out with an exponent are written again with six decimals: 0.00001 goes
// from "1e-05" to "0.000010" and ends as "0,00001".
QString NumeroInTesto(double n) {
    QString t = QString::number(n, 'g', 15);
    if (t.contains(u'e'))
        t = QString::number(n, 'f', 6);
    // Zeros are cut only behind a decimal point; without this test 100 would become "1".
    if (t.contains(u'.') && !t.contains(u'e')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t.replace(u'.', u',');
}

// "dd/mm/yyyy", written directly: read for every date of every row, where the general date
// formatting would cost more than the read itself.
QString DataInTesto(const QDate& d) {
    if (!d.isValid())
        return {};
    int Anno = d.year();
    const int Mese = d.month(), Giorno = d.day();
    // The digits below fill exactly four places for the year, so years outside 0-9999 go to the
    // general formatting.
    if (Anno < 0 || Anno > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    // The text starts as ten slashes and the digits overwrite all but positions 2 and 5, which
    // remain as separators.
    QString r(10, u'/');
    r[0] = QChar(u'0' + Giorno / 10);
    r[1] = QChar(u'0' + Giorno % 10);
    r[3] = QChar(u'0' + Mese / 10);
    r[4] = QChar(u'0' + Mese % 10);
    // The year is written from its last digit backwards: 2024 puts 4 at position 9, then 2, 0 and
    // 2 down to position 6. A short year gets leading zeros, as 33 gives "0033".
    for (int i = 9; i >= 6; --i, Anno /= 10)
        r[i] = QChar(u'0' + Anno % 10);
    return r;
}

// Two nulls are equal here, unlike in SQL: an unchanged null is no change for a save, and a search
// for null finds null.
bool UgualeValore(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

// Equal as the engine would store them: a null text written over a null column changes nothing,
// and costs no statement.
bool UgualeComeLegato(const QVariant& Letto, const QVariant& Nuovo) {
    return UgualeValore(Letto, Nuovo) || (ValoreLegatoNullo(Letto) && ValoreLegatoNullo(Nuovo));
}

// A table name cannot be a bound parameter and becomes part of the statement's text, so it is
// checked before any use. Names starting with "#" are lowered and quoted; the others are used as
// they stand.
QString NomeTabellaPerSQL(const QString& Nome) {
    if (!NomeIdentificatoreValido(Nome))
        throw EUniError(QStringLiteral("Dataset non aggiornabile: nome tabella non valido (") + Nome + u')');
    return Nome.startsWith(u'#') ? IdentificatoreQuotato(Nome.toLower()) : Nome;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fields

TCampo::TCampo(TDataSet* DataSet, int Indice, TDefCampo Def)
    : FDataSet(DataSet), FIndice(Indice), FDef(std::move(Def)) {}

// A copy, which the caller may keep. Valore below gives a reference into the dataset's row, cache
// or edit buffer, to be used before the dataset moves or changes.
QVariant TCampo::Value() const {
    return FDataSet->ValoreCorrente(FIndice);
}

const QVariant& TCampo::Valore() const {
    return FDataSet->ValoreCorrente(FIndice);
}

bool TCampo::IsNull() const {
    return Valore().isNull();
}

// The decimals carry a comma, the form LeggiNumero takes back, so a number's text can be given to
// SetAsString. A null gives empty text; use IsNull to tell it from an empty string.
QString TCampo::AsString() const {
    const QVariant& v = Valore();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return DataInTesto(v.toDate());
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Double:
        return NumeroInTesto(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// A null and a text that is no number both give 0, so test IsNull when the difference matters.
// Fractions are rounded: a text column holding "12,5" gives 13.
int TCampo::AsInteger() const {
    double n = 0;
    const QVariant& v = Valore();
    return v.isNull() || !LeggiNumero(v, n) ? 0 : int(std::llround(n));
}

double TCampo::AsFloat() const {
    double n = 0;
    const QVariant& v = Valore();
    return v.isNull() || !LeggiNumero(v, n) ? 0.0 : n;
}

bool TCampo::AsBoolean() const {
    return Valore().toBool();
}

// The conversion comes before the buffer is touched, so a refused value leaves the field as it
// was. What goes in has the column's own type, which is what the comparison with the row read
// relies on at save. Outside edit and insert the dataset throws.
void TCampo::SetValue(const QVariant& Valore) {
    QVariant Convertito;
    if (!Converti(Valore, FDef, Convertito))
        throw EUniError(QStringLiteral("'") + Valore.toString() +
                        QStringLiteral("' non è un valore valido per il campo ") + FDef.Nome);
    FDataSet->ImpostaValoreCorrente(FIndice, Convertito);
}

void TCampo::SetAsString(const QString& Valore) {
    SetValue(Valore);
}

// No conversion is needed, since null is accepted for any column type. The edit or insert state is
// still required.
void TCampo::Clear() {
    FDataSet->ImpostaValoreCorrente(FIndice, QVariant());
}

// ---------------------------------------------------------------------------------------------
// Client-side filter: a small condition language over the fields

struct TDataSet::TFiltroCompilato {
    // The kind decides which members of a node count. Or and And use two children, Not uses one;
    // Confronto uses A, B and Operatore; Like uses A and Modello; IsNull uses A alone.
    enum TTipo { Or, And, Not, Confronto, Like, IsNull };
    struct TOperando {
        int Campo = -1; // index of a field, or -1 for a constant
        QVariant Costante;
    };
    struct TNodo {
        TTipo Tipo = Confronto;
        QString Operatore;
        // Set by "is not null" and "not like". A "not" written in front of a condition makes a Not
        // node instead.
        bool Negato = false;
        std::vector<TNodo> Figli;
        TOperando A, B;
        QRegularExpression Modello;
    };
    TNodo Radice;
};

namespace {

// A recursive descent reader with one function per precedence level, sharing the cursor FPos. "or"
// binds loosest, then "and", then "not": A = 1 or B = 2 and C = 3 becomes Or(A = 1, And(B = 2, C =
// 3)). Field names are turned into indexes while reading, so the tree can be evaluated row by row
// with no name lookups.
class TLettoreFiltro {
public:
    using TNodo = TDataSet::TFiltroCompilato::TNodo;
    using TOperando = TDataSet::TFiltroCompilato::TOperando;
    using F = TDataSet::TFiltroCompilato;

    TLettoreFiltro(const QString& Testo, const TDataSet& DataSet, bool IgnoraMaiuscole)
        : FTesto(Testo), FDataSet(DataSet), FIgnora(IgnoraMaiuscole) {}

    // Text left over after a complete condition is an error, so "A = 1 B" is refused instead of
    // being read as "A = 1".
    TNodo Leggi() {
        TNodo n = LeggiOr();
        Spazi();
        if (FPos < FTesto.size())
            Errore();
        return n;
    }

private:
    [[noreturn]] void Errore() { throw EUniError(QStringLiteral("Filtro non valido: ") + FTesto); }
    void Spazi() {
        while (FPos < FTesto.size() && FTesto[FPos].isSpace())
            ++FPos;
    }
    // Matches a whole word in either case, and moves past it only on success, so callers can try
    // one word after another. The check of the next character keeps "or" from matching the start
    // of a field called "ordine".
    bool Parola(const char* p) {
        Spazi();
        const QString s = QLatin1String(p);
        if (FTesto.mid(FPos, s.size()).compare(s, Qt::CaseInsensitive) != 0)
            return false;
        const int Fine = FPos + int(s.size());
        if (Fine < FTesto.size() && (FTesto[Fine].isLetterOrNumber() || FTesto[Fine] == u'_'))
            return false;
        FPos = Fine;
        return true;
    }
    // Compared as plain text with no word boundary, as "<" or "(" may touch what follows. The
    // cursor passes the symbol only when it matches; spaces before it are skipped either way.
    bool Simbolo(const QString& s) {
        Spazi();
        if (FTesto.mid(FPos, s.size()) != s)
            return false;
        FPos += int(s.size());
        return true;
    }
    TNodo LeggiOr() {
        TNodo n = LeggiAnd();
        // A chain nests to the left: A or B or C becomes Or(Or(A, B), C). Each node gets exactly
        // two children, which the evaluation in ApplicaFiltro takes for granted.
        while (Parola("or")) {
            TNodo o;
            o.Tipo = F::Or;
            o.Figli.push_back(std::move(n));
            o.Figli.push_back(LeggiAnd());
            n = std::move(o);
        }
        return n;
    }
    TNodo LeggiAnd() {
        TNodo n = LeggiNot();
        while (Parola("and")) {
            TNodo a;
            a.Tipo = F::And;
            a.Figli.push_back(std::move(n));
            a.Figli.push_back(LeggiNot());
            n = std::move(a);
        }
        return n;
    }
    TNodo LeggiNot() {
        // Reading again at this level allows "not not" and makes "not" bind tighter than "and":
        // not A = 1 and B = 2 is And(Not(A = 1), B = 2).
        if (Parola("not")) {
            TNodo n;
            n.Tipo = F::Not;
            n.Figli.push_back(LeggiNot());
            return n;
        }
        // Parentheses group conditions, not operands: the text inside is read from the loosest
        // level again, and a missing ")" is an error.
        if (Simbolo(QStringLiteral("("))) {
            TNodo n = LeggiOr();
            if (!Simbolo(QStringLiteral(")")))
                Errore();
            return n;
        }
        return LeggiConfronto();
    }
    TOperando LeggiOperando() {
        Spazi();
        TOperando o;
        if (FPos >= FTesto.size())
            Errore();
        const QChar c = FTesto[FPos];
        // Either quote opens a constant and the same one closes it. That quote doubled stands for
        // itself: 'L''uovo' gives L'uovo. So double quotes do not enclose a field name; brackets
        // do.
        if (c == u'\'' || c == u'"') {
            QString v;
            ++FPos;
            for (;; ++FPos) {
                if (FPos >= FTesto.size())
                    Errore();
                if (FTesto[FPos] == c) {
                    if (FPos + 1 < FTesto.size() && FTesto[FPos + 1] == c) {
                        v += c;
                        ++FPos;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                v += FTesto[FPos];
            }
            o.Costante = v;
            return o;
        }
        // Unquoted numbers take a point, not a comma. "1.2.3" is collected whole and then refused
        // by the conversion. A number with a comma can be given in quotes, and is converted to the
        // type of the field it is compared with.
        if (c.isDigit() || c == u'-' || c == u'.') {
            const int Inizio = FPos;
            ++FPos;
            while (FPos < FTesto.size() && (FTesto[FPos].isDigit() || FTesto[FPos] == u'.'))
                ++FPos;
            bool Ok;
            const double n = FTesto.mid(Inizio, FPos - Inizio).toDouble(&Ok);
            if (!Ok)
                Errore();
            o.Costante = n;
            return o;
        }
        QString Nome;
        // Everything up to the first "]" is the name, so a column with spaces or symbols in its
        // name can be used.
        if (c == u'[') {
            const int Fine = int(FTesto.indexOf(u']', FPos));
            if (Fine < 0)
                Errore();
            Nome = FTesto.mid(FPos + 1, Fine - FPos - 1);
            FPos = Fine + 1;
        } else {
            const int Inizio = FPos;
            while (FPos < FTesto.size() && (FTesto[FPos].isLetterOrNumber() || FTesto[FPos] == u'_'))
                ++FPos;
            Nome = FTesto.mid(Inizio, FPos - Inizio);
        }
        TCampo* f = FDataSet.FindField(Nome);
        if (!f)
            throw EUniError(QStringLiteral("Filtro non valido: campo ") + Nome +
                            QStringLiteral(" inesistente"));
        o.Campo = f->Indice();
        return o;
    }
    TNodo LeggiConfronto() {
        TNodo n;
        n.A = LeggiOperando();
        if (Parola("is")) {
            n.Tipo = F::IsNull;
            n.Negato = Parola("not");
            if (!Parola("null"))
                Errore();
            return n;
        }
        // This "not" comes after the first operand and belongs to "like". With any other operator
        // behind it the condition is refused below.
        n.Negato = Parola("not");
        if (Parola("like")) {
            n.Tipo = F::Like;
            n.B = LeggiOperando();
            // The pattern must be a constant, because it is compiled once here and not for each
            // row.
            if (n.B.Campo >= 0)
                Errore();
            // "escape 'c'": c before "%", "_" or itself matches that character as it stands.
            // Characters are code points: one outside the 16-bit plane is two units of the text
            // that escape, and "_" matches, together.
            char32_t Escape = 0;
            if (Parola("escape")) {
                const TOperando e = LeggiOperando();
                const QList<uint> c = e.Costante.toString().toUcs4();
                if (e.Campo >= 0 || c.size() != 1)
                    Errore();
                Escape = c.front();
            }
            QString Re;
            const QList<uint> Modello = n.B.Costante.toString().toUcs4();
            const auto Letterale = [](uint c) {
                const char32_t u = c;
                return QRegularExpression::escape(QString::fromUcs4(&u, 1));
            };
            // With escape '!', the pattern "10!%%" gives the literals 1, 0 and "%", then ".*", and
            // matches "10% sconto". An escape in last place has nothing to protect and is read as
            // an ordinary character. Other characters are escaped for the expression, so a "." in
            // the pattern matches just a point.
            for (qsizetype i = 0; i < Modello.size(); ++i) {
                const uint c = Modello[i];
                if (Escape != 0 && c == Escape && i + 1 < Modello.size())
                    Re += Letterale(Modello[++i]);
                else if (c == u'%')
                    Re += QStringLiteral(".*");
                else if (c == u'_')
                    Re += u'.';
                else
                    Re += Letterale(c);
            }
            // Anchored, because "like" must match the whole value, and with the dot matching line
            // breaks, so "%" spans the lines of a memo. The case option becomes part of the
            // expression: a change of it requires compiling the filter again.
            n.Modello = QRegularExpression(
                QRegularExpression::anchoredPattern(Re),
                (FIgnora ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption) |
                    QRegularExpression::DotMatchesEverythingOption);
            return n;
        }
        if (n.Negato)
            Errore();
        // The longer operators come first. With "<" ahead of "<=", the text "A <= 5" would stop at
        // "<" and then fail on "=" as an operand.
        for (const char* Op : {"<>", "!=", "<=", ">=", "=", "<", ">"}) {
            if (Simbolo(QLatin1String(Op))) {
                n.Tipo = F::Confronto;
                n.Operatore = QLatin1String(Op);
                n.B = LeggiOperando();
                return n;
            }
        }
        Errore();
    }

    QString FTesto;
    int FPos = 0;
    const TDataSet& FDataSet;
    bool FIgnora;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The rows of a dataset

namespace {

// Rows already converted, as a list: what a read that is not the engine's own result gives.
class TSorgenteValori : public TSorgenteRighe {
public:
    explicit TSorgenteValori(QList<QVector<QVariant>> Righe) : FRighe(std::move(Righe)) {}
    int NumeroRighe() const override { return int(FRighe.size()); }
    QVariant Valore(int Riga, int Colonna) const override {
        const QVariant* v = ValoreInPosto(Riga, Colonna);
        return v ? *v : QVariant();
    }
    // The pointer goes into the list, which does not change after construction, so it holds as
    // long as this object does. Null means outside the rows, or beyond the end of a row shorter
    // than the others.
    const QVariant* ValoreInPosto(int Riga, int Colonna) const override {
        if (Riga < 0 || Riga >= FRighe.size() || Colonna < 0 || Colonna >= FRighe[Riga].size())
            return nullptr;
        return &FRighe[Riga][Colonna];
    }

private:
    QList<QVector<QVariant>> FRighe;
};

} // namespace

// The rows read stay in their source; the dataset keeps its own copy only of a row it changed,
// added or found the id of. Until the first such change row i is the source's row i; from then
// on a list says where each row is.
// A long read comes as a stream (Flusso): while the reader only walks forward, row i is the
// stream's row i, stepped when reached, and the rows passed are let go. Whatever needs the rows
// as a whole (going back, a search, a filter, an edit) has them all read first (Tutte).
struct TDataSet::TRighe {
    // The id travels with the values, since the source is no longer asked about a row once it is
    // the dataset's own. It may be null, as for a row added to a table in memory.
    struct TPropria {
        QVector<QVariant> Valori;
        QVariant Id;
    };

    std::shared_ptr<const TSorgenteRighe> Sorgente;
    std::shared_ptr<TSorgenteFlusso> Flusso; // the source, while it is walked as a stream
    TUniConnection* Connessione = nullptr;   // the stream's, which tells a damaged database
    int Scarto = 0;   // source columns before the fields (the row id)
    int Colonne = 0;  // fields of a row
    int Numero = 0;   // rows
    bool Indicizzate = false;
    // The "+ 1" keeps own row 0 apart from source row 0: Proprie[0] is written as -1, Proprie[2]
    // as -3, and -p - 1 gives the index back.
    QList<int> Posizioni; // when Indicizzate: >= 0 a source row, < 0 own row -(p + 1)
    QList<TPropria> Proprie;
    // The values of the current record's source row, each converted once, when it is first read,
    // for the reads that take them in place: a reader of a few columns of a wide row pays for
    // those alone. RigaConvertita[c] is the source row whose value Convertita[c] holds (-1: none).
    mutable QVector<int> RigaConvertita;
    mutable QVector<QVariant> Convertita;

    // Starting from an empty TRighe drops the positions, own rows and converted values of the
    // previous read; a converted value left behind would be returned for the same row number of
    // the new source. NumeroCampi does not count the row id, which Scarto skips when it is in
    // column 0.
    void Carica(TRisultato&& r, int NumeroCampi, TUniConnection* DellaConnessione) {
        *this = TRighe();
        Connessione = DellaConnessione;
        Colonne = NumeroCampi;
        Scarto = r.ColonnaId ? 1 : 0;
        Sorgente = r.Sorgente ? std::move(r.Sorgente) : std::make_shared<TSorgenteValori>(std::move(r.Righe));
        // The cast drops const because walking a stream changes it. A stream that is already
        // complete is treated as an ordinary source; for one still being read Numero stays 0 until
        // Tutte sets it.
        auto f = std::dynamic_pointer_cast<TSorgenteFlusso>(std::const_pointer_cast<TSorgenteRighe>(Sorgente));
        if (f && !f->Completo())
            Flusso = std::move(f);
        else
            Numero = Sorgente->NumeroRighe();
    }
    // Row Riga is there to be read (a stream steps to it).
    bool Tenuta(int Riga) const {
        // With a stream, Numero is not known yet, so the question goes to the stream and may read
        // further from the database.
        if (!Flusso)
            return Riga < Numero;
        try {
            return Flusso->Presente(Riga);
        } catch (const EUniError& e) {
            Rilancia(e);
        }
    }
    // A failure of the stream as its connection's statements say it (a damaged database).
    [[noreturn]] void Rilancia(const EUniError& e) const {
        if (Connessione)
            Connessione->Rilancia(e);
        throw e;
    }

    // Every row of the dataset held, for a reader that needs them as a whole: the rest of the
    // stream read or, when rows were let go, the whole read again. The position stays.
    static void Tutte(TDataSet& d) {
        // Does nothing when no stream is open, so the methods that need whole rows call it without
        // asking. r stays good through the reload because Carica assigns into the same object.
        TRighe& r = *d.FRighe;
        if (!r.Flusso)
            return;
        if (r.Flusso->Primo() > 0) {
            // The read let go stays open until the new one holds its rows: both read the same
            // state of the database.
            const std::shared_ptr<TSorgenteFlusso> Lasciata = r.Flusso;
            // The read is repeated but the fields are not rebuilt, so that TCampo pointers held by
            // callers keep working. The new read must therefore have as many columns as before.
            TRisultato Di_nuovo = d.LeggiRighe();
            if (size_t(Di_nuovo.Colonne.size()) != d.FCampi.size())
                throw EUniError(QStringLiteral("Le colonne del dataset sono cambiate durante la lettura"));
            r.Carica(std::move(Di_nuovo), int(d.FCampi.size()), d.FConnessione);
        }
        // Tested again because the reload may have produced a new stream or an ordinary source.
        if (r.Flusso) {
            try {
                r.Flusso->Completa();
            } catch (const EUniError& e) {
                r.Rilancia(e);
            }
        }
        // From here on the rows count as held and the stream is no longer walked. Sorgente still
        // owns it, so dropping Flusso loses no row.
        r.Numero = r.Sorgente->NumeroRighe();
        r.Flusso.reset();
        // A filter excludes a stream, so the visible rows are simply all of them in order. The
        // current number keeps its meaning; a repeated read may return fewer rows, and then the
        // last one becomes current, or -1 with none.
        d.FVisibili.resize(r.Numero);
        for (int i = 0; i < r.Numero; ++i)
            d.FVisibili[i] = i;
        if (d.FCorrente >= r.Numero)
            d.FCorrente = r.Numero - 1;
    }
    int Posizione(int Riga) const { return Indicizzate ? Posizioni[Riga] : Riga; }
    void Indicizza() {
        if (Indicizzate)
            return;
        // The list starts with each row at its own number, and costs one integer per row, so it is
        // built at the first change only. Numero must be final: call Tutte before anything that
        // gets here.
        Posizioni.resize(Numero);
        for (int i = 0; i < Numero; ++i)
            Posizioni[i] = i;
        Indicizzate = true;
    }

    QVariant Valore(int Riga, int Colonna) const {
        if (Riga < 0 || Colonna < 0 || Colonna >= Colonne || !Tenuta(Riga))
            return {};
        const int p = Posizione(Riga);
        if (p < 0)
            return Proprie[-p - 1].Valori.value(Colonna);
        // Uses a value already converted for this source row but does not store one: scans over
        // many rows leave the current record's converted values in place.
        if (Colonna < RigaConvertita.size() && RigaConvertita[Colonna] == p)
            return Convertita[Colonna];
        return Sorgente->Valore(p, Colonna + Scarto);
    }
    // In place: valid until another row is read this way or the rows change.
    const QVariant& ValoreInPosto(int Riga, int Colonna) const {
        static const QVariant Nessuno;
        if (Riga < 0 || Colonna < 0 || Colonna >= Colonne || !Tenuta(Riga))
            return Nessuno;
        const int p = Posizione(Riga);
        if (p < 0) {
            const QVector<QVariant>& v = Proprie[-p - 1].Valori;
            return Colonna < v.size() ? v[Colonna] : Nessuno;
        }
        // A source that holds its values ready gives them directly. Otherwise the value is
        // converted once and kept per column: reading column 2 of row 7 twice converts it once,
        // and reading column 2 of row 8 then replaces it, along with what the earlier reference
        // shows.
        if (const QVariant* v = Sorgente->ValoreInPosto(p, Colonna + Scarto))
            return *v;
        if (RigaConvertita.size() != Colonne) {
            RigaConvertita.fill(-1, Colonne);
            Convertita.resize(Colonne);
        }
        if (RigaConvertita[Colonna] != p) {
            Convertita[Colonna] = Sorgente->Valore(p, Colonna + Scarto);
            RigaConvertita[Colonna] = p;
        }
        return Convertita[Colonna];
    }
    // A full copy, free of the in-place limits. Riga must be a row that is held; it is not checked
    // here.
    QVector<QVariant> Riga(int Riga) const {
        const int p = Posizione(Riga);
        if (p < 0)
            return Proprie[-p - 1].Valori;
        QVector<QVariant> r(Colonne);
        for (int c = 0; c < Colonne; ++c)
            r[c] = Valore(Riga, c);
        return r;
    }
    QVariant Id(int Riga) const {
        const int p = Posizione(Riga);
        if (p < 0)
            return Proprie[-p - 1].Id;
        // Null for the rows of a query, which are read without an id; TDataSet::IdRiga then looks
        // it up in the table.
        return Scarto > 0 ? Sorgente->Valore(p, 0) : QVariant();
    }

    // The row becomes the dataset's own, with these values and id.
    void Imposta(int Riga, QVector<QVariant> Valori, QVariant Id) {
        Indicizza();
        // An own row is replaced in its slot. A source row is added to Proprie and its position
        // turned negative: as the third own row it gets -3. The source itself is not changed, so
        // other datasets may share it.
        int& p = Posizioni[Riga];
        if (p < 0) {
            Proprie[-p - 1] = {std::move(Valori), std::move(Id)};
            return;
        }
        Proprie.push_back({std::move(Valori), std::move(Id)});
        p = -int(Proprie.size());
    }
    void Imposta(int Riga, QVector<QVariant> Valori) { Imposta(Riga, std::move(Valori), this->Id(Riga)); }
    // "this->" is needed because the parameters hide the methods of the same name. The values are
    // copied before the row is replaced.
    void ImpostaId(int Riga, QVariant Id) { Imposta(Riga, this->Riga(Riga), std::move(Id)); }
    // The new row takes the last number, Numero - 1 after the call, and Post counts on that.
    void Aggiungi(QVector<QVariant> Valori, QVariant Id) {
        Indicizza();
        Proprie.push_back({std::move(Valori), std::move(Id)});
        Posizioni.push_back(-int(Proprie.size()));
        ++Numero;
    }
    // An own row removed keeps its place in Proprie: the positions of the others stay valid.
    void Rimuovi(int Riga) {
        // The rows after the removed one move down by one number, so a list of row numbers kept
        // elsewhere must be adjusted, as Delete does with FVisibili.
        Indicizza();
        Posizioni.removeAt(Riga);
        --Numero;
    }
};

// ---------------------------------------------------------------------------------------------
// The dataset

TDataSet::TDataSet(TUniConnection* Connessione) : FConnessione(Connessione), FRighe(std::make_unique<TRighe>()) {}

// Defined here because TRighe is incomplete in the header, and unique_ptr needs the whole type to
// destroy it.
TDataSet::~TDataSet() = default;

// The old TCampo objects are destroyed, so pointers to fields obtained before are no longer good.
// A field's index is its place in FCampi and also its column in the rows and in the edit buffer.
void TDataSet::CostruisciCampi(const QList<TDefCampo>& Colonne) {
    FCampi.clear();
    for (int i = 0; i < Colonne.size(); ++i)
        FCampi.push_back(std::make_unique<TCampo>(this, i, Colonne[i]));
    FRighe->Colonne = int(FCampi.size());
}

// Makes the dataset active and empty with these columns, without reading. Close comes first
// because it replaces the rows, where CostruisciCampi then records the number of columns.
void TDataSet::DefinisciColonne(const QList<TDefCampo>& Colonne) {
    Close();
    CostruisciCampi(Colonne);
    FAttivo = true;
    FStato = dsNavigazione;
    ApplicaFiltro();
}

void TDataSet::Open() {
    if (FAttivo)
        return;
    // Read before anything changes, so a failing statement leaves the dataset closed. The fields
    // are built before Carica, which takes the result over.
    TRisultato r = LeggiRighe();
    CostruisciCampi(r.Colonne);
    FRighe->Carica(std::move(r), int(FCampi.size()), FConnessione);
    FAttivo = true;
    FStato = dsNavigazione;
    ApplicaFiltro();
}

// A change not yet posted is dropped. The fields stay, so their definitions can still be asked for
// on a closed dataset; TVirtualTable::LeggiRighe depends on it.
void TDataSet::Close() {
    *FRighe = TRighe();
    FVisibili.clear();
    FBuffer.clear();
    FCorrente = -1;
    FEof = FBof = true;
    FAttivo = false;
    FStato = dsInattivo;
}

void TDataSet::Refresh() {
    // Taken before Close resets it. The place is restored by number, not by record: if rows were
    // added or removed before it, another record becomes current, and with fewer rows the last
    // one. A pending edit is lost in Close.
    const int Posizione = RecNo();
    Close();
    Open();
    if (Posizione > 0 && RecordCount() > 0)
        SetRecNo(qMin(Posizione, RecordCount()));
}

void TDataSet::ApplicaFiltro() {
    const bool Filtro = FFiltrato && !FFiltro.trimmed().isEmpty() && FAttivo;
    // A stream can stay open only with no filter and with its first row still present; otherwise
    // the rows are read whole. FVisibili stays empty while streaming, and FCorrente is then the
    // stream's row number.
    if (FRighe->Flusso && (Filtro || FRighe->Flusso->Primo() > 0))
        TRighe::Tutte(*this);
    FVisibili.clear();
    if (FRighe->Flusso) {
        // Asking for row 0 steps the stream to it, which tells an empty result from one with rows.
        FCorrente = FRighe->Tenuta(0) ? 0 : -1;
        FEof = FBof = FCorrente < 0;
        FBof = true;
        return;
    }
    if (Filtro) {
        if (!FFiltroCompilato) {
            auto c = std::make_shared<TFiltroCompilato>();
            try {
                c->Radice = TLettoreFiltro(FFiltro, *this, FFiltroIgnoraMaiuscole).Leggi();
            } catch (...) {
                // A condition that cannot be read filters nothing: every row stays visible.
                FFiltrato = false;
                // With the filter now off, this inner call lists the rows and goes no deeper. The
                // exception then continues, so the caller learns of the bad condition with the
                // dataset still usable.
                ApplicaFiltro();
                throw;
            }
            FFiltroCompilato = c;
        }
        const bool Ignora = FFiltroIgnoraMaiuscole;
        std::function<bool(const TFiltroCompilato::TNodo&, int)> Valuta;
        // A constant compared with a field is first converted to that field's type, so
        // '05/03/2024' is compared with a date column as a date. If it cannot be converted it
        // stays as written, and the comparison falls back to text.
        auto Operando = [this](const TFiltroCompilato::TOperando& o, int r,
                               const TFiltroCompilato::TOperando& Altro) -> QVariant {
            if (o.Campo >= 0)
                return FRighe->Valore(r, o.Campo);
            QVariant v;
            if (Altro.Campo >= 0 && Converti(o.Costante, FCampi[Altro.Campo]->Definizione(), v))
                return v;
            return o.Costante;
        };
        // Conditions are just true or false, with no third "unknown" value as in SQL. A comparison
        // with null is false, so A <> 1 leaves out rows where A is null, but not (A = 1) keeps
        // them.
        Valuta = [&](const TFiltroCompilato::TNodo& n, int r) -> bool {
            switch (n.Tipo) {
            case TFiltroCompilato::Or:
                return Valuta(n.Figli[0], r) || Valuta(n.Figli[1], r);
            case TFiltroCompilato::And:
                return Valuta(n.Figli[0], r) && Valuta(n.Figli[1], r);
            case TFiltroCompilato::Not:
                return !Valuta(n.Figli[0], r);
            case TFiltroCompilato::IsNull: {
                const QVariant a = Operando(n.A, r, n.B);
                // Empty text counts as null for "is null", though a null and an empty text are
                // kept apart elsewhere in the dataset.
                const bool Nullo = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
                return Nullo != n.Negato;
            }
            case TFiltroCompilato::Like: {
                const QVariant a = Operando(n.A, r, n.B);
                // A null matches neither "like" nor "not like", so this test comes before Negato
                // is applied.
                if (a.isNull())
                    return false;
                return n.Modello.match(a.toString()).hasMatch() != n.Negato;
            }
            case TFiltroCompilato::Confronto: {
                const QVariant a = Operando(n.A, r, n.B);
                const QVariant b = Operando(n.B, r, n.A);
                if (a.isNull() || b.isNull())
                    return false;
                int c;
                // One text side is enough to compare as text, where "10" comes before "9". That
                // happens with two fields of different types or a constant that could not be
                // converted.
                if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
                    c = QString::compare(a.toString(), b.toString(),
                                         Ignora ? Qt::CaseInsensitive : Qt::CaseSensitive);
                else {
                    const auto o = QVariant::compare(a, b);
                    c = o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
                }
                const QString& Op = n.Operatore;
                if (Op == QLatin1String("="))
                    return c == 0;
                if (Op == QLatin1String("<>") || Op == QLatin1String("!="))
                    return c != 0;
                if (Op == QLatin1String("<"))
                    return c < 0;
                if (Op == QLatin1String(">"))
                    return c > 0;
                if (Op == QLatin1String("<="))
                    return c <= 0;
                return c >= 0;
            }
            }
            return false;
        };
        for (int i = 0; i < FRighe->Numero; ++i)
            if (Valuta(FFiltroCompilato->Radice, i))
                FVisibili << i;
    } else {
        FVisibili.resize(FRighe->Numero);
        for (int i = 0; i < FRighe->Numero; ++i)
            FVisibili[i] = i;
    }
    PosizionaSuVisibile(FVisibili.isEmpty() ? -1 : 0);
    FBof = true;
}

// The compiled form belongs to the old text and must go. The new one is read when the filter is
// applied, so a bad condition throws here if filtering is on, and otherwise when it is turned on.
void TDataSet::SetFilter(const QString& Condizione) {
    FFiltro = Condizione;
    FFiltroCompilato.reset();
    if (FAttivo && FFiltrato)
        ApplicaFiltro();
}

// The condition has not changed, so its compiled form is kept. Applying the filter also goes back
// to the first visible row.
void TDataSet::SetFiltered(bool Valore) {
    FFiltrato = Valore;
    if (FAttivo)
        ApplicaFiltro();
}

// The compiled "like" patterns contain the case option, so they must be built again.
void TDataSet::SetFiltroIgnoraMaiuscole(bool Valore) {
    FFiltroIgnoraMaiuscole = Valore;
    FFiltroCompilato.reset();
    if (FAttivo && FFiltrato)
        ApplicaFiltro();
}

// Both end flags are set just for an empty dataset, where callers pass -1. First and Last then set
// the flag of the end they moved to.
void TDataSet::PosizionaSuVisibile(int Visibile) {
    FCorrente = Visibile;
    FEof = FBof = FVisibili.isEmpty();
}

int TDataSet::RecordCount() const {
    // Counts the rows that pass the filter, not the rows held. FVisibili is empty during a stream,
    // so the number comes from the stream.
    if (FRighe->Flusso)
        return FRighe->Flusso->NumeroRighe();
    return int(FVisibili.size());
}

int TDataSet::RecNo() const {
    if (FRighe->Flusso)
        return FCorrente + 1;
    return FVisibili.isEmpty() || FCorrente < 0 ? 0 : FCorrente + 1;
}

namespace {
// Leaving a record saves it. If Post throws, the movement does not happen and the buffer is kept,
// so the user can correct it or cancel.
void ControllaNavigazione(TDataSet& d) {
    if (d.State() == dsModifica || d.State() == dsInserimento)
        d.Post();
}
} // namespace

// Numbers count from 1 over the visible rows. One out of range leaves the position alone, but a
// pending edit has been posted and a stream read whole by then.
void TDataSet::SetRecNo(int Numero) {
    ControllaNavigazione(*this);
    TRighe::Tutte(*this);
    if (Numero >= 1 && Numero <= RecordCount()) {
        FCorrente = Numero - 1;
        FEof = FBof = false;
    }
}

void TDataSet::First() {
    ControllaNavigazione(*this);
    // ApplicaFiltro puts a stream back on row 0, which costs nothing more while that row is still
    // present and a whole read once it was let go.
    if (FRighe->Flusso) {
        ApplicaFiltro();
        return;
    }
    PosizionaSuVisibile(FVisibili.isEmpty() ? -1 : 0);
    FBof = true;
}

void TDataSet::Last() {
    ControllaNavigazione(*this);
    TRighe::Tutte(*this);
    PosizionaSuVisibile(int(FVisibili.size()) - 1);
    FEof = true;
}

void TDataSet::Next() {
    ControllaNavigazione(*this);
    if (const auto& Flusso = FRighe->Flusso) {
        // The next row is requested before moving. On success the rows before the new current one
        // are released, which keeps the memory of a long forward walk small, and is why going back
        // needs Tutte.
        if (FCorrente >= 0 && Flusso->Presente(FCorrente + 1)) {
            Flusso->Rilascia(++FCorrente);
            FEof = false;
        } else {
            FEof = true;
        }
        FBof = false;
        return;
    }
    // Reaching the last row does not set FEof; trying to go past it does. FCorrente then stays on
    // that row, so a "while not Eof" loop handles the last record too, and its fields can still be
    // read afterwards.
    if (FCorrente + 1 < FVisibili.size()) {
        ++FCorrente;
        FEof = false;
    } else {
        FEof = true;
    }
    FBof = false;
}

void TDataSet::Prior() {
    ControllaNavigazione(*this);
    TRighe::Tutte(*this);
    if (FCorrente > 0) {
        --FCorrente;
        FBof = false;
    } else {
        FBof = true;
    }
    FEof = false;
}

// Returns the rows really moved, negative when going back. On record 3 of 5, MoveBy(10) moves 2
// and returns 2; the remaining 8 set FEof.
int TDataSet::MoveBy(int Distanza) {
    TRighe::Tutte(*this);
    int Fatti = 0;
    for (; Distanza > 0 && FCorrente + 1 < FVisibili.size(); --Distanza, ++Fatti)
        Next();
    for (; Distanza < 0 && FCorrente > 0; ++Distanza, --Fatti)
        Prior();
    if (Distanza > 0)
        FEof = true;
    if (Distanza < 0)
        FBof = true;
    return Fatti;
}

// The number of the row among those held, not of its place among the visible ones, so it still
// finds the record after the filter changes. Deleting an earlier row shifts it, and a new read may
// give it to another record.
int TDataSet::Segnalibro() const {
    if (FRighe->Flusso)
        return FCorrente;
    return FCorrente >= 0 && FCorrente < FVisibili.size() ? FVisibili[FCorrente] : -1;
}

bool TDataSet::VaiASegnalibro(int Segnalibro) {
    TRighe::Tutte(*this);
    // Fails without moving when the filter hides the row. The place found here stays right through
    // the Post below, because Post replaces a row or appends one at the end and moves no other.
    const int Visibile = int(FVisibili.indexOf(Segnalibro));
    if (Segnalibro < 0 || Visibile < 0)
        return false;
    ControllaNavigazione(*this);
    FCorrente = Visibile;
    FEof = FBof = false;
    return true;
}

// Reads a visible row by its number from 1, leaving the current record where it is. A row ahead of
// a stream is stepped to without releasing those before it, so the current one remains readable.
QVariant TDataSet::ValoreRiga(int Numero, int Indice) const {
    if (FRighe->Flusso) {
        if (Numero < 1)
            return {};
        if (Numero - 1 >= FRighe->Flusso->Primo())
            return FRighe->Valore(Numero - 1, Indice);
        // A row behind a forward walk: from now on the dataset holds them all.
        TRighe::Tutte(const_cast<TDataSet&>(*this));
    }
    if (Numero < 1 || Numero > FVisibili.size())
        return {};
    return FRighe->Valore(FVisibili[Numero - 1], Indice);
}

TCampo* TDataSet::Fields(int Indice) const {
    return Indice >= 0 && Indice < int(FCampi.size()) ? FCampi[Indice].get() : nullptr;
}

TCampo* TDataSet::FindField(const QString& Nome) const {
    // Names are nearly always written as the columns are: the exact match first, compared as
    // plain memory (many column names share their length).
    const qsizetype n = Nome.size();
    for (const auto& f : FCampi)
        if (const QString& c = f->FieldName();
            c.size() == n && std::memcmp(c.constData(), Nome.constData(), size_t(n) * sizeof(QChar)) == 0)
            return f.get();
    // Reached when no name matches exactly. With columns "Nome" and "NOME", each is found by its
    // own spelling, while "nome" gives whichever comes first.
    for (const auto& f : FCampi)
        if (f->FieldName().compare(Nome, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TCampo* TDataSet::FieldByName(const QString& Nome) const {
    TCampo* f = FindField(Nome);
    if (!f)
        throw EUniError(QStringLiteral("Field '") + Nome + QStringLiteral("' not found"));
    return f;
}

QStringList TDataSet::NomiCampi() const {
    QStringList r;
    for (const auto& f : FCampi)
        r << f->FieldName();
    return r;
}

QList<TDefCampo> TDataSet::DefinizioniCampi() const {
    QList<TDefCampo> r;
    for (const auto& f : FCampi)
        r << f->Definizione();
    return r;
}

const QVariant& TDataSet::ValoreCorrente(int Indice) const {
    // Read in place: every field read of every reader passes here.
    static const QVariant Nessuno;
    // During an edit or insert the fields show the buffer, so values just set are read back before
    // Post. The static null allows a reference to be returned when there is no record.
    if (FStato == dsModifica || FStato == dsInserimento)
        return Indice >= 0 && Indice < FBuffer.size() ? FBuffer[Indice] : Nessuno;
    if (FRighe->Flusso)
        return FCorrente >= 0 ? FRighe->ValoreInPosto(FCorrente, Indice) : Nessuno;
    if (FCorrente >= 0 && FCorrente < FVisibili.size())
        return FRighe->ValoreInPosto(FVisibili[FCorrente], Indice);
    return Nessuno;
}

// Changes the buffer alone; the row and the table are not touched until Post, so Cancel has just
// to drop the buffer.
void TDataSet::ImpostaValoreCorrente(int Indice, const QVariant& Valore) {
    if (FStato != dsModifica && FStato != dsInserimento)
        throw EUniError(QStringLiteral("Dataset not in edit or insert mode"));
    if (Indice >= 0 && Indice < FBuffer.size())
        FBuffer[Indice] = Valore;
}

// Searches the visible rows from the first, not from the current one, and moves only on a match. A
// value that cannot be of the column's type returns false, while an unknown field name throws.
bool TDataSet::Locate(const QStringList& Campi, const QVariantList& Valori, bool IgnoraMaiuscole,
                      bool Parziale) {
    ControllaNavigazione(*this);
    TRighe::Tutte(*this);
    if (Campi.size() != Valori.size() || Campi.isEmpty())
        return false;
    std::vector<int> Indici;
    QVariantList Cercati;
    for (int i = 0; i < Campi.size(); ++i) {
        TCampo* f = FieldByName(Campi[i].trimmed());
        Indici.push_back(f->Indice());
        QVariant v;
        if (!Converti(Valori[i], f->Definizione(), v))
            return false;
        Cercati << v;
    }
    for (int k = 0; k < FVisibili.size(); ++k) {
        bool Uguale = true;
        for (size_t i = 0; i < Indici.size() && Uguale; ++i) {
            const QVariant a = FRighe->Valore(FVisibili[k], Indici[i]);
            const QVariant& b = Cercati[int(i)];
            if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
                const auto Cs = IgnoraMaiuscole ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // A partial search applies to text against text: "Ro" finds "Rossi". Numbers,
                // dates and nulls must be equal even when Parziale is set.
                Uguale = Parziale ? a.toString().startsWith(b.toString(), Cs)
                                  : a.toString().compare(b.toString(), Cs) == 0;
            } else {
                Uguale = UgualeValore(a, b);
            }
        }
        if (Uguale) {
            FCorrente = k;
            FEof = FBof = false;
            return true;
        }
    }
    return false;
}

void TDataSet::Edit() {
    if (!FAttivo)
        throw EUniError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (FStato == dsModifica || FStato == dsInserimento)
        return;
    // Needed before the test below: a stream has an empty FVisibili, and Edit would take the
    // dataset for an empty one and start an insert.
    TRighe::Tutte(*this);
    if (FVisibili.isEmpty()) {
        Append();
        return;
    }
    FBuffer = FRighe->Riga(FVisibili[FCorrente]);
    FStato = dsModifica;
}

void TDataSet::Append() {
    if (!FAttivo)
        throw EUniError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    ControllaNavigazione(*this);
    TRighe::Tutte(*this);
    // A new row starts with every field null. The state is set before the event because its
    // handler fills in default values, and setting a field outside an insert throws. FCorrente
    // does not move, so Cancel shows the previous record again.
    FBuffer = QVector<QVariant>(int(FCampi.size()));
    FStato = dsInserimento;
    if (FOnNewRecord)
        FOnNewRecord(this);
}

void TDataSet::Cancel() {
    if (FStato == dsModifica || FStato == dsInserimento) {
        FBuffer.clear();
        FStato = dsNavigazione;
    }
}

// The table is written first, then the rows in memory. If the write throws, buffer and state are
// untouched and Post can be tried again. The filter is not applied again, so a row that no longer
// satisfies it stays visible until the next time it is.
void TDataSet::Post() {
    if (FStato == dsModifica) {
        const int Riga = FVisibili[FCorrente];
        QVector<QVariant> Nuova = FBuffer;
        if (ScriveSulServer())
            ScriviModifica(Riga, Nuova);
        else
            FRighe->Imposta(Riga, Nuova);
    } else if (FStato == dsInserimento) {
        QVector<QVariant> Nuova = FBuffer;
        QVariant Id;
        // ScriviInserimento may replace the values with those the table stored, and gives the id.
        // For a table in memory the values go in as they are and the id stays null.
        if (ScriveSulServer())
            ScriviInserimento(Nuova, Id);
        FRighe->Aggiungi(Nuova, Id);
        FVisibili << FRighe->Numero - 1;
        FCorrente = int(FVisibili.size()) - 1;
    } else {
        return;
    }
    FBuffer.clear();
    FStato = dsNavigazione;
    FEof = FBof = false;
}

void TDataSet::Delete() {
    // A row being inserted exists nowhere but in the buffer, so deleting it is cancelling it, and
    // the current record remains.
    if (FStato == dsInserimento) {
        Cancel();
        return;
    }
    Cancel();
    TRighe::Tutte(*this);
    if (FVisibili.isEmpty())
        throw EUniError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int Riga = FVisibili[FCorrente];
    // Written before memory is changed: if the table refuses, the row is still in the dataset.
    if (ScriveSulServer())
        ScriviCancellazione(Riga);
    FRighe->Rimuovi(Riga);
    FVisibili.removeAt(FCorrente);
    // Rows after the deleted one now have a lower number. With visible rows 0, 2 and 5, deleting
    // row 2 leaves 0 and 5, and the 5 becomes 4.
    for (int& v : FVisibili)
        if (v > Riga)
            --v;
    // After deleting the last visible row the one before it becomes current, or -1 when none is
    // left.
    if (FCorrente >= FVisibili.size())
        FCorrente = int(FVisibili.size()) - 1;
    FEof = FBof = FVisibili.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// An in-memory copy of a dataset: the session's, made here where the rows are known

TVirtualTable* TUniDB::CreaTabellaVirtuale(TDataSet* DataSet, bool SoloStruttura) {
    // Failures come back as null, not as an exception: an error during the copy is reported and
    // the new table closed. Callers must test the result.
    if (!FConnesso || !DataSet)
        return nullptr;
    if (SoloStruttura) {
        const TListaCampiDef Lista = GetListaCampiTabella(DataSet);
        return Lista.isEmpty() ? nullptr : CreaTabellaVirtuale(Lista);
    }
    TTabellaVirtualeAperta V(CreaTabellaVirtuale(), this);
    if (!V)
        return nullptr;
    try {
        V->CreaColonne(DataSet->DefinizioniCampi());
        V->SetSolaLettura(false);
        TDataSet::TRighe::Tutte(*DataSet);
        const TDataSet& Origine = *DataSet;
        // Sharing takes over the whole row store, so it is allowed only if the source shows each
        // of its rows, in their order. With a filter on, the copy would otherwise contain the
        // hidden rows too.
        const bool Tutte = Origine.FVisibili.size() == Origine.FRighe->Numero &&
                           std::is_sorted(Origine.FVisibili.begin(), Origine.FVisibili.end());
        if (!Origine.ScriveSulServer() && Tutte) {
            // Another in-memory table's rows hold nothing of a connection: they are shared, and each
            // table makes its own copy of a row only when it changes it.
            *V->FRighe = *Origine.FRighe;
            V->FRighe->RigaConvertita.clear();
        } else {
            // The rows the dataset shows, in its order, read once into a list of the copy's own.
            QList<QVector<QVariant>> Righe;
            Righe.reserve(Origine.FVisibili.size());
            for (const int r : Origine.FVisibili)
                Righe << Origine.FRighe->Riga(r);
            // No id column and no connection: the copy is on its own, and a change to it goes to
            // memory.
            V->FRighe->Carica({{}, std::move(Righe), {}, false}, V->FieldCount(), nullptr);
        }
        // Neither way of filling the rows touches the list of visible ones, which is built here;
        // without it the copy would look empty.
        V->ApplicaFiltro();
        V->First();
        return V.Rilascia();
    } catch (...) {
        V.Chiudi();
        SegnalaEccezioneParametri(QStringLiteral("CreaTabellaVirtuale"),
                                  {QStringLiteral("Nome tabella: ") + GetNomeTabellaFromDataSet(DataSet)});
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing to the table

QString TDataSet::CondizioneRigaLetta(int Riga, QVariantList& Parametri) const {
    // Written in place: every save of a row of a hundred columns comes here.
    QString Condizione;
    // An estimate of 24 characters per column, to avoid growing the text repeatedly.
    Condizione.reserve(qsizetype(FCampi.size()) * 24);
    // The values as read, not those being saved: until the write succeeds the edited ones are in
    // the buffer, and these are what the table should still contain.
    const QVector<QVariant> Letta = FRighe->Riga(Riga);
    for (const auto& f : FCampi) {
        if (f->DataType() == tdBlob)
            continue;
        const QVariant& v = Letta[f->Indice()];
        if (!Condizione.isEmpty())
            Condizione += QLatin1String(" and ");
        Condizione += IdentificatoreQuotato(f->FieldName());
        // In SQL "= null" is not true even for a null, so nulls need their own form and take no
        // parameter. A row with CODICE 7 and a null NOTE gives CODICE = ? and NOTE is null, names
        // quoted, with 7 as its one parameter.
        if (v.isNull()) {
            Condizione += QLatin1String(" is null");
        } else {
            Condizione += QLatin1String(" = ?");
            Parametri << ValoreParametro(v, f->Definizione());
        }
    }
    return Condizione;
}

// The id picks the one row and the values read prove that nobody changed it since: if another user
// did, the statement touches no row and the caller reports it. Parameters must follow the order of
// the "?" marks, so the id goes in last.
QString TDataSet::CondizioneScrittura(int Riga, QVariantList& Parametri) {
    const QVariant Id = IdRiga(Riga);
    const QString Condizione = CondizioneRigaLetta(Riga, Parametri);
    Parametri << Id;
    return QStringLiteral(" where ") + Condizione + QStringLiteral(" and ") +
           FConnessione->Dialetto().EspressioneIdRiga() + QStringLiteral(" = ?");
}

QVariant TDataSet::IdRiga(int Riga) {
    if (const QVariant Id = FRighe->Id(Riga); Id.isValid() && !Id.isNull())
        return Id;
    // A row of a query: found by the values it had when it was read.
    const TDialettoDB& d = FConnessione->Dialetto();
    const QString Tabella = NomeTabellaPerSQL(NomeTabellaAggiornamento());
    TTestoSQL t;
    const QString Condizione = CondizioneRigaLetta(Riga, t.Parametri);
    // Identical rows cannot be told apart by their values, so one of them is taken; its id then
    // limits the write to that single row.
    t.Testo = QStringLiteral("select ") + d.EspressioneIdRiga() + QStringLiteral(" from ") + Tabella +
              QStringLiteral(" where ") + Condizione + QStringLiteral(" limit 1");
    const TUniConnection::TRisultato r = FConnessione->Apri(t);
    if (r.Righe.isEmpty())
        throw EUniError(QStringLiteral("Record non trovato: modificato o eliminato da un altro "
                                       "utente (tabella ") +
                        NomeTabellaAggiornamento() + u')',
                        teRecordCambiato);
    // Stored with the row, so the search is made once. ScriviModifica also reads it back from
    // there after its update.
    FRighe->ImpostaId(Riga, r.Righe.front().value(0));
    return FRighe->Id(Riga);
}

QVector<QVariant> TDataSet::RileggiRiga(const QVariant& Id) {
    const TDialettoDB& d = FConnessione->Dialetto();
    QStringList Colonne;
    // Columns are named in the order of the fields, so the row returned can be used directly with
    // the fields' indexes. An empty result means the row is not there.
    for (const auto& f : FCampi)
        Colonne << IdentificatoreQuotato(f->FieldName());
    const TTestoSQL t{QStringLiteral("select ") + Colonne.join(u',') + QStringLiteral(" from ") +
                          NomeTabellaPerSQL(NomeTabellaAggiornamento()) + QStringLiteral(" where ") +
                          d.EspressioneIdRiga() + QStringLiteral(" = ?"),
                      {Id}};
    const TUniConnection::TRisultato r = FConnessione->Apri(t);
    return r.Righe.isEmpty() ? QVector<QVariant>() : r.Righe.front();
}

void TDataSet::ScriviModifica(int Riga, const QVector<QVariant>& Nuova) {
    if (FSolaLettura)
        throw EUniError(QStringLiteral("Dataset in sola lettura"));
    const TDialettoDB& d = FConnessione->Dialetto();
    TTestoSQL t;
    QStringList Assegnazioni;
    const QVector<QVariant> Letta = FRighe->Riga(Riga);
    for (const auto& f : FCampi) {
        const int i = f->Indice();
        // Only the changed columns are set, which leaves the others as the table has them. If none
        // changed, no statement runs and the row stays as it was read.
        if (UgualeComeLegato(Letta[i], Nuova[i]))
            continue;
        Assegnazioni << IdentificatoreQuotato(f->FieldName()) + QStringLiteral(" = ?");
        t.Parametri << ValoreParametro(Nuova[i], f->Definizione());
    }
    if (Assegnazioni.isEmpty())
        return;
    // The new values are already in the parameters and CondizioneScrittura adds its own after
    // them, in the same order as "set" and "where" in the text.
    t.Testo = d.AdattaUpdatePerId(QStringLiteral("update ") + NomeTabellaPerSQL(NomeTabellaAggiornamento()) +
                                  QStringLiteral(" set ") + Assegnazioni.join(QStringLiteral(", ")) +
                                  CondizioneScrittura(Riga, t.Parametri));
    QVariant NuovoId;
    // Dialects differ in how a row keeps its id. Where IdDaLastInsert holds, the id stays the same
    // and the row count tells whether the row was found. Elsewhere the update gives back the row's
    // id, and a null one also means that nothing was updated.
    const int Righe = FConnessione->EseguiPreparato(t, d.IdDaLastInsert() ? nullptr : &NuovoId);
    if (Righe == 0 || (!d.IdDaLastInsert() && NuovoId.isNull()))
        throw EUniError(QStringLiteral("Record non trovato: modificato o eliminato da un altro "
                                       "utente (tabella ") +
                        NomeTabellaAggiornamento() + u')',
                        teRecordCambiato);
    const QVariant Id = d.IdDaLastInsert() ? FRighe->Id(Riga) : NuovoId;
    // Reading the row again picks up what the table itself changed during the write. If it is not
    // asked for or finds nothing, the values sent are kept. The id is stored with them, since the
    // next write finds the row by it.
    QVector<QVariant> Riletta = FRileggiScritte ? RileggiRiga(Id) : QVector<QVariant>();
    FRighe->Imposta(Riga, Riletta.isEmpty() ? Nuova : Riletta, Id);
}

void TDataSet::ScriviInserimento(QVector<QVariant>& Nuova, QVariant& Id) {
    if (FSolaLettura)
        throw EUniError(QStringLiteral("Dataset in sola lettura"));
    const TDialettoDB& d = FConnessione->Dialetto();
    const QString Tabella = NomeTabellaPerSQL(NomeTabellaAggiornamento());
    TTestoSQL t;
    QStringList Colonne, Segnaposto;
    for (const auto& f : FCampi) {
        const QVariant& v = Nuova[f->Indice()];
        // A null column is left out, so that the table's default applies to it instead of an
        // explicit null.
        if (v.isNull())
            continue;
        Colonne << IdentificatoreQuotato(f->FieldName());
        Segnaposto << QStringLiteral("?");
        t.Parametri << ValoreParametro(v, f->Definizione());
    }
    // An insert cannot have an empty column list; this form creates a row made of defaults alone.
    if (Colonne.isEmpty())
        t.Testo = QStringLiteral("insert into ") + Tabella + QStringLiteral(" default values");
    else
        t.Testo = QStringLiteral("insert into ") + Tabella + QStringLiteral(" (") + Colonne.join(u',') +
                  QStringLiteral(") values (") + Segnaposto.join(u',') + u')';
    t.Testo = d.AdattaInsertPerId(t.Testo);
    FConnessione->EseguiPreparato(t, &Id);
    // Without an id the row keeps the values sent and a null id, and IdRiga will look for it by
    // those values at the next write.
    if (FRileggiScritte && Id.isValid() && !Id.isNull()) {
        // The row as the table holds it, with its column defaults.
        QVector<QVariant> Letta = RileggiRiga(Id);
        if (!Letta.isEmpty())
            Nuova = Letta;
    }
}

void TDataSet::ScriviCancellazione(int Riga) {
    if (FSolaLettura)
        throw EUniError(QStringLiteral("Dataset in sola lettura"));
    TTestoSQL t;
    t.Testo = QStringLiteral("delete from ") + NomeTabellaPerSQL(NomeTabellaAggiornamento()) +
              CondizioneScrittura(Riga, t.Parametri);
    // No row deleted means that it was changed or removed since it was read. The exception stops
    // Delete before it takes the row out of memory.
    if (FConnessione->EseguiPreparato(t) == 0)
        throw EUniError(QStringLiteral("Record non trovato: modificato o eliminato da un altro "
                                       "utente (tabella ") +
                        NomeTabellaAggiornamento() + u')',
                        teRecordCambiato);
}

// ---------------------------------------------------------------------------------------------
// Kinds of dataset

const QString& TUniQuery::SQL() const {
    // The text is prepared from the program's own form when first asked for, then kept. A query
    // that runs from its analysed form need not build it at all.
    if (FSQL.isEmpty() && !FProgramma.isEmpty())
        FSQL = PreparaTestoSQL(FProgramma);
    return FSQL;
}

void TUniQuery::SetSQL(const QString& Testo) {
    // The analysed statement must be dropped with the old text, or LeggiRighe would go on running
    // it in place of the new one.
    FSQL = Testo;
    FProgramma.clear();
    FAnalizzato.reset();
}

void TUniQuery::SetAnalizzato(const QString& TestoProgramma, TTestoSQL Analizzato) {
    FSQL.clear();
    FProgramma = TestoProgramma;
    FAnalizzato = std::move(Analizzato);
}

TDataSet::TRisultato TUniQuery::LeggiRighe() {
    if (!Connessione())
        throw EUniError(QStringLiteral("Connessione non assegnata"));
    const bool Filtrata = !FiltroSQL().trimmed().isEmpty();
    std::vector<TTestoSQL> Parti;
    // A filter needs the statement's text, which becomes a subquery: select * from (select ...)
    // zov_filtro where (condition). The condition therefore sees the names of the result's
    // columns, aliases included. Without a filter an analysed statement runs as it is.
    if (!FAnalizzato || Filtrata) {
        Parti = AnalizzaTestoSQL(Filtrata ? QStringLiteral("select * from (") + SQL() +
                                                QStringLiteral(") zov_filtro where (") + FiltroSQL() + u')'
                                          : SQL());
        if (Parti.empty())
            throw EUniError(QStringLiteral("Testo SQL vuoto"), teTestoSQLNonValido);
    }
    // Parti is empty only when the analysed form is in use. The rows come without an id column, so
    // IdRiga has to find the id before a write.
    TUniConnection::TRisultato r = Connessione()->Apri(Parti.empty() ? *FAnalizzato : Parti.front(), true);
    return {std::move(r.Colonne), std::move(r.Righe), std::move(r.Sorgente)};
}

QString TUniQuery::NomeTabellaAggiornamento() const {
    return UniDB ? UniDB->GetNomeTabellaFromQuery(SQL()) : QString();
}

TDataSet::TRisultato TUniTable::LeggiRighe() {
    if (!Connessione())
        throw EUniError(QStringLiteral("Connessione non assegnata"));
    const TDialettoDB& d = Connessione()->Dialetto();
    if (!NomeIdentificatoreValido(FNomeTabella))
        throw EUniError(QStringLiteral("Nome tabella non valido: ") + FNomeTabella);
    // The condition is session text: checked and bound like any statement.
    const std::vector<TTestoSQL> Parti = AnalizzaTestoSQL(d.SelectConIdRiga(
        FNomeTabella.startsWith(u'#') ? FNomeTabella : FNomeTabella, FiltroSQL().trimmed()));
    // The condition must leave exactly one statement: text that ends this one and begins another
    // is refused.
    if (Parti.size() != 1)
        throw EUniError(QStringLiteral("Filtro non valido: ") + FiltroSQL(), teTestoSQLNonValido);
    TUniConnection::TRisultato r = Connessione()->Apri(Parti.front(), true);
    // The select puts the row id first. It is removed from the columns, so it makes no field, but
    // the rows still carry it; the final true tells Carica to skip it and keep it as the row's id.
    return {r.Colonne.mid(1), std::move(r.Righe), std::move(r.Sorgente), true};
}

TDataSet::TRisultato TVirtualTable::LeggiRighe() {
    // Nothing stands behind a table in memory, so opening it gives the same columns, which survive
    // Close, and no rows. A Refresh therefore empties it.
    return {DefinizioniCampi(), {}, {}};
}

void TVirtualTable::EseguiAzione() {
    // Only datasets of the server have an action to repeat.
    throw EUniError(QStringLiteral("DataSet non valido: ") + ClassName());
}

// In Qt 6 a variant holding a null QString or an invalid QDate is not itself null, so the value
// inside is examined, in place to avoid a copy. An empty but not null text is a real value and
// returns false.
bool ValoreLegatoNullo(const QVariant& Valore) {
    if (Valore.isNull())
        return true;
    switch (Valore.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(Valore.constData())->isNull();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(Valore.constData())->isValid();
    default:
        return false;
    }
}
