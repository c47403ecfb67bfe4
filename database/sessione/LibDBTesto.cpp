// SQL text: the checks and the splitting into statement and bound values, the program's own
// conversion of double-quoted literals, and the text builders.

#include "database/sessione/LibDB.h"

#include <QRegularExpression>
#include <QtMath>

EUniError::EUniError(const QString& Messaggio, TTipoErroreDB Tipo, QString CodiceErrore)
    : EDatabaseError(Messaggio), FTipo(Tipo), FCodiceErrore(std::move(CodiceErrore)) {}

qint32 EUniError::NumeroErrore() const {
    bool Ok;
    const int n = FCodiceErrore.toInt(&Ok);
    return Ok ? n : 0;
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

[[noreturn]] void Rifiuta(const QString& Motivo) {
    throw EUniError(QStringLiteral("Testo SQL non valido: ") + Motivo, teTestoSQLNonValido);
}

// Statements that define objects cannot take bound values on either engine (column defaults);
// their literals are written back into the text, quoted again.
bool IsDefinizione(const QString& Testo) {
    return IstruzioneDiDefinizione(Testo);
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
bool InizioNumero(const QString& SQL, int i) {
    if (i > 0 && (CarattereIdentificatore(SQL[i - 1]) || SQL[i - 1] == u'.'))
        return false;
    int j = i;
    if (SQL[j] == u'-' || SQL[j] == u'+')
        ++j;
    if (j < SQL.size() && SQL[j] == u'.')
        ++j;
    return j < SQL.size() && SQL[j].isDigit();
}

// The text so far ends where a value may stand: after a comparison operator, or at an item of
// a values list.
bool ContestoValore(const QString& t, int ParentesiValori) {
    int k = int(t.size()) - 1;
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
    int k = int(t.size()) - 1;
    while (k >= 0 && t[k].isSpace())
        --k;
    return k >= 5 && t.mid(k - 5, 6).compare(QLatin1String("values"), Qt::CaseInsensitive) == 0 &&
           (k == 5 || !CarattereIdentificatore(t[k - 6]));
}

// An engine literal: between apostrophes, each one inside doubled.
QString Quota(const QString& Valore) {
    return u'\'' + RaddoppiaApici(Valore) + u'\'';
}

} // namespace

std::vector<TTestoSQL> AnalizzaTestoSQL(const QString& SQL, bool Script) {
    std::vector<TTestoSQL> Risultato;
    TTestoSQL Corrente;
    QString& t = Corrente.Testo;
    t.reserve(SQL.size());
    const int n = int(SQL.size());
    int ParentesiValori = 0; // depth inside the list of a "values (...)"

    auto Chiudi = [&]() {
        if (!t.trimmed().isEmpty()) {
            Corrente.Definizione = IsDefinizione(t);
            Risultato.push_back(std::move(Corrente));
        }
        Corrente = TTestoSQL();
        ParentesiValori = 0;
    };

    for (int i = 0; i < n; ++i) {
        const QChar c = SQL[i];
        if (c == u'\'') {
            // Every statement of the program passes here: the value is copied a run at a time.
            QString Valore;
            int j = i + 1;
            for (;;) {
                const int Apice = int(SQL.indexOf(u'\'', j));
                if (Apice < 0)
                    Rifiuta(QStringLiteral("apice non chiuso"));
                Valore.append(SQL.constData() + j, Apice - j);
                if (Apice + 1 < n && SQL[Apice + 1] == u'\'') {
                    Valore += u'\'';
                    j = Apice + 2;
                    continue;
                }
                j = Apice;
                break;
            }
            // A literal is bound as written, whatever column it meets: each engine reads a date
            // written "yyyy/mm/dd" as the date it is where it meets a date column. An empty
            // literal is an empty text, not a null.
            Corrente.Parametri << (Valore.isNull() ? QStringLiteral("") : Valore);
            t += u'?';
            // A literal glued to a word ("''x") must not read as a marker with a name.
            if (j + 1 < n && CarattereIdentificatore(SQL[j + 1]))
                t += u' ';
            i = j;
        } else if (c == u'"' || c == u'[') {
            const QChar Fine = c == u'"' ? u'"' : u']';
            QString Nome;
            int j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    Rifiuta(c == u'"' ? QStringLiteral("virgolette non chiuse")
                                      : QStringLiteral("parentesi quadra non chiusa"));
                if (SQL[j] == Fine) {
                    if (Fine == u'"' && j + 1 < n && SQL[j + 1] == u'"') {
                        Nome += u'"';
                        ++j;
                        continue;
                    }
                    break;
                }
                Nome += SQL[j];
            }
            if (c == u'[')
                Nome = Nome.toLower();
            t += IdentificatoreQuotato(Nome);
            i = j;
        } else if (c == u'-' && i + 1 < n && SQL[i + 1] == u'-') {
            Rifiuta(QStringLiteral("commento fuori da un valore"));
        } else if (c == u'/' && i + 1 < n && SQL[i + 1] == u'*') {
            Rifiuta(QStringLiteral("commento fuori da un valore"));
        } else if (c == u'?') {
            Rifiuta(QStringLiteral("carattere ? fuori da un valore"));
        } else if (c == u';') {
            if (Script) {
                Chiudi();
                continue;
            }
            for (int j = i + 1; j < n; ++j)
                if (!SQL[j].isSpace() && SQL[j] != u';')
                    Rifiuta(QStringLiteral("separatore ; fuori da un valore"));
            break;
        } else if (InizioNumero(SQL, i) && ContestoValore(t, ParentesiValori) && !IsDefinizione(t)) {
            // A number written as the value of a comparison or of a values list is bound like
            // a literal, so that statements differing only in their values are prepared once.
            int j = i;
            if (SQL[j] == u'-' || SQL[j] == u'+')
                ++j;
            while (j < n && SQL[j].isDigit())
                ++j;
            bool Decimale = false;
            if (j < n && SQL[j] == u'.') {
                Decimale = true;
                ++j;
                while (j < n && SQL[j].isDigit())
                    ++j;
            }
            if (j + 1 < n && (SQL[j] == u'e' || SQL[j] == u'E') &&
                (SQL[j + 1].isDigit() ||
                 ((SQL[j + 1] == u'-' || SQL[j + 1] == u'+') && j + 2 < n && SQL[j + 2].isDigit()))) {
                Decimale = true;
                j += 2;
                while (j < n && SQL[j].isDigit())
                    ++j;
            }
            if (j < n && CarattereIdentificatore(SQL[j])) {
                // Not a number after all ("1abc"): copied as it stands.
                t += SQL.mid(i, j - i);
                i = j - 1;
                continue;
            }
            const QString Numero = SQL.mid(i, j - i);
            bool Ok = false;
            const QVariant Valore =
                Decimale ? QVariant(Numero.toDouble(&Ok)) : QVariant(Numero.toLongLong(&Ok));
            if (Ok) {
                Corrente.Parametri << Valore;
                t += u'?';
            } else {
                t += Numero;
            }
            i = j - 1;
        } else if (c == u'(' || c == u')') {
            if (c == u'(') {
                if (ParentesiValori > 0)
                    ++ParentesiValori;
                else if (FinisceConValues(t))
                    ParentesiValori = 1;
            } else if (ParentesiValori > 0) {
                --ParentesiValori;
            }
            t += c;
        } else if (c == u'#' && (i == 0 || !CarattereIdentificatore(SQL[i - 1]))) {
            // A temporary table: "#name" (local) or "##name" (global), kept as a quoted name.
            int j = i;
            while (j < n && SQL[j] == u'#')
                ++j;
            while (j < n && (SQL[j].isLetterOrNumber() || SQL[j] == u'_'))
                ++j;
            t += IdentificatoreQuotato(SQL.mid(i, j - i).toLower());
            i = j - 1;
        } else {
            // A run of plain text, copied at once.
            int j = i + 1;
            while (j < n && !Speciale(SQL[j]))
                ++j;
            t.append(SQL.constData() + i, j - i);
            i = j - 1;
        }
    }
    Chiudi();
    return Risultato;
}

namespace {

// The first word of a statement, skipping blanks and opening parentheses.
QStringView PrimaParola(const QString& Testo) {
    int i = 0;
    const int n = int(Testo.size());
    while (i < n && (Testo[i].isSpace() || Testo[i] == u'('))
        ++i;
    int j = i;
    while (j < n && Testo[j].isLetter())
        ++j;
    return QStringView(Testo).mid(i, j - i);
}

bool Tra(QStringView Parola, std::initializer_list<const char*> Parole) {
    for (const char* p : Parole)
        if (Parola.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool IstruzioneDiDefinizione(const QString& Testo) {
    return Tra(PrimaParola(Testo), {"create", "alter", "drop", "grant", "revoke", "comment"});
}

bool IstruzionePreparabile(const QString& Testo) {
    return Tra(PrimaParola(Testo), {"select", "insert", "update", "delete", "with"});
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
    // for a value that holds one) stays one double quote of the value.
    if (!SQL.contains(u'\'') && !SQL.contains(u'"'))
        return SQL;
    QString r;
    r.reserve(SQL.size() + 8);
    bool InLetterale = false;
    const int n = int(SQL.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = SQL[i];
        if (c == u'\'') {
            r += QStringLiteral("''");
        } else if (c == u'"') {
            if (InLetterale && i + 1 < n && SQL[i + 1] == u'"') {
                r += u'"';
                ++i;
            } else {
                r += u'\'';
                InLetterale = !InLetterale;
            }
        } else {
            r += c;
        }
    }
    return r;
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
