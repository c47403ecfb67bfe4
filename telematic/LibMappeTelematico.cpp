/*
 * Turns the text of a field map into rows, then writes a program value as the item lines that each
 * row asks for. LeggiMappa cuts the rows, FormatoVoce resolves a row's format code once against
 * the static Formati table, and RigheVoce passes the first piece of a value through FormattaVoce
 * before adding continuation lines. The overloads taking the format as text resolve it on each
 * call, so loops over many values do better with a prepared TFormatoVoce. The small converters at
 * the end work on text alone and share no state.
 */
#include "telematic/LibMappeTelematico.h"

#include "telematic/LibTelemBuffer.h"

#include <QStringView>

// Consumes its argument, so successive calls walk the fields from left to right: "A|3|NU|" gives
// "A" and leaves "3|NU|".
QString TrattaLinea(QString& Riga) {
    const qsizetype Barra = Riga.indexOf(u'|');
    if (Barra < 0)
        return {};
    const QString Testa = Riga.left(Barra);
    Riga.remove(0, Barra + 1);
    return Testa;
}

TMappa LeggiMappa(const QString& Nome, const QString& Testo) {
    TMappa m;
    m.Nome = Nome;
    int Numero = 0;
    for (QStringView Linea : QStringView(Testo).split(u'\n')) {
        // Counted before the length test, so skipped lines still hold their place in the reported
        // numbers.
        ++Numero;
        if (Linea.endsWith(u'\r'))
            Linea.chop(1);
        if (Linea.size() < LunghezzaCodiceVoce)
            continue;
        QString Riga = Linea.toString();
        TRigaMappa r;
        r.Riga = Numero;
        // The order of these calls is the field order of the line. The code and fields 4 to 6 keep
        // their blanks, which matters because they are later compared or written exactly as they
        // stand.
        r.Codice = TrattaLinea(Riga);
        const QString Colonna = TrattaLinea(Riga).trimmed();
        r.Formato = TrattaLinea(Riga).trimmed();
        r.Campo4 = TrattaLinea(Riga);
        r.Campo5 = TrattaLinea(Riga);
        r.Campo6 = TrattaLinea(Riga);
        bool Intero = false;
        r.Colonna = ValoreCifreIniziali(Colonna, Intero);
        r.ColonnaIntera = Intero;
        // The row is still added after a bad column; ColonnaIntera is what tells a reader of Righe
        // to distrust Colonna.
        if (!Intero)
            m.Errori << QStringLiteral("Errore nella riga con id: ") + r.Codice + QStringLiteral(" nfile: ") + Nome +
                            QStringLiteral(" riga: ") + QString::number(Numero);
        m.Righe.push_back(std::move(r));
    }
    return m;
}

enum TAllineamento { Sinistra, Destra };

// A format: its value and its alignment; SX the field whose "SX" means left ("C": 5, "UG": 6).
struct TRegolaFormato {
    // The list refers to its codes without owning them. They last as long as the rule does in the
    // static table, but would dangle in a rule copied out of a local one.
    std::initializer_list<const char*> Codici;
    TAllineamento Allineamento;
    QString (*Valore)(const QString& Valore, const QString& Campo4, const QString& Campo5);
    // Zero means that Allineamento decides.
    int CampoSX = 0;
};

namespace {

// "1234,5" gives "1234"; a value without a comma passes whole.
QString Intero(const QString& v, const QString&, const QString&) {
    return v.section(u',', 0, 0);
}
QString Quota(const QString& v, const QString&, const QString&) {
    return CheckQuota(v);
}
QString Invariato(const QString& v, const QString&, const QString&) {
    return v;
}

// TFormatoVoce keeps pointers into this table, so it must stay static. Codes match exactly, case
// included. For "31/12/2024", D4 gives "3112" and D6 "122024". The zero-padded formats lengthen
// short values, "5" becoming "05" under N2, but never cut long ones.
const TRegolaFormato Formati[] = {
    {{"NU", "NP"}, Destra, Intero},
    {{"VP", "VN", "NV", "QU"}, Destra, Quota},
    {{"D4"}, Destra, [](const QString& v, const QString&, const QString&) { return TrasformoData(v).left(4); }},
    {{"D6"}, Destra, [](const QString& v, const QString&, const QString&) { return TrasformoData(v).mid(2, 6); }},
    {{"D", "DT"}, Destra, [](const QString& v, const QString&, const QString&) { return TrasformoData(v); }},
    {{"CB"}, Destra, [](const QString&, const QString&, const QString&) { return QStringLiteral("1"); }},
    {{"$", "PC"}, Destra, [](const QString& v, const QString&, const QString&) { return CheckDec(v); }},
    {{"Q"}, Sinistra, Quota},
    {{"P"}, Sinistra, [](const QString& v, const QString&, const QString&) { return TrattaNumeroTelefono(v, QStringLiteral("P")); }},
    {{"L"}, Sinistra, [](const QString& v, const QString&, const QString&) { return TrattaNumeroTelefono(v, QStringLiteral("L")); }},
    {{"C"}, Destra, [](const QString&, const QString& c4, const QString&) { return c4; }, 5},
    {{"UG"}, Destra, [](const QString&, const QString&, const QString& c5) { return c5; }, 6},
    {{"N1"}, Destra, [](const QString& v, const QString&, const QString&) { return v.size() > 1 ? v.right(1) : v; }},
    {{"N2"}, Destra, [](const QString& v, const QString&, const QString&) { return v.rightJustified(2, u'0'); }},
    {{"N3"}, Destra, [](const QString& v, const QString&, const QString&) { return v.rightJustified(3, u'0'); }},
    {{"N5"}, Destra, [](const QString& v, const QString&, const QString&) { return v.rightJustified(5, u'0'); }},
    {{"N6"}, Destra, [](const QString& v, const QString&, const QString&) { return v.rightJustified(6, u'0'); }},
    {{"N10"}, Destra, [](const QString& v, const QString&, const QString&) { return v.rightJustified(10, u'0'); }},
    {{"N11"}, Destra, [](const QString& v, const QString&, const QString&) { return v.rightJustified(11, u'0'); }},
    {{"N4", "N", "DA"}, Destra, Invariato},
    // Alphanumeric codes ("AN", "CF") and an empty one: the text as it is.
    {{"AN", "CF", ""}, Sinistra, Invariato},
};

const TRegolaFormato* TrovaFormato(const QString& Formato) {
    for (const TRegolaFormato& f : Formati)
        for (const char* c : f.Codici)
            if (Formato == QLatin1String(c))
                return &f;
    return nullptr;
}

} // namespace

// "O" and "FZ" have no table row, since FormatoVoce turns them into "NU", and so must be named
// here.
bool FormatoConosciuto(const QString& Formato) {
    const QString f = Formato.trimmed();
    return f == QStringLiteral("O") || f == QStringLiteral("FZ") || TrovaFormato(f);
}

TFormatoVoce FormatoVoce(const QString& Formato, const QString& Campo4, const QString& Campo5, const QString& Campo6) {
    TFormatoVoce r;
    QString Tipo = Formato.trimmed();
    // Both flags must be read before Tipo is replaced by "NU"; from there on "O" and "FZ" also
    // count as integer formats.
    r.ZeroInQuattro = Tipo == QStringLiteral("O");
    r.Sempre = r.ZeroInQuattro || Tipo == QStringLiteral("FZ");
    if (r.Sempre)
        Tipo = QStringLiteral("NU");
    r.SoloCampo4 = Tipo == QStringLiteral("UG");
    r.Intero = Tipo == QStringLiteral("NU") || Tipo == QStringLiteral("NP");
    // Any other code is an alphanumeric one: the text as it is, left-aligned.
    r.Regola = TrovaFormato(Tipo);
    // For "C" and "UG" just the exact text "SX" gives left alignment; an empty field gives right.
    // A code without a rule keeps the default, left.
    if (const TRegolaFormato* f = r.Regola)
        r.Destra = (f->CampoSX == 5   ? (Campo5 == QStringLiteral("SX") ? Sinistra : Destra)
                    : f->CampoSX == 6 ? (Campo6 == QStringLiteral("SX") ? Sinistra : Destra)
                                      : f->Allineamento) == Destra;
    r.Campo4 = Campo4;
    r.Campo5 = Campo5;
    return r;
}

bool VoceVuotaOmessa(const QString& Valore, const TFormatoVoce& Formato) {
    // The comparison is on text, not on the number: "0,00" is not dropped.
    return !Formato.Sempre && (Valore.isEmpty() || Valore == u"0" || Valore == u"0,000");
}

std::optional<TVoceFormattata> FormattaVoce(const QString& Codice, const QString& Valore, const TFormatoVoce& Formato) {
    if (VoceVuotaOmessa(Valore, Formato))
        return std::nullopt;
    const QString v = Formato.ZeroInQuattro && Valore == u"0" ? QStringLiteral("0000") : Valore;
    // Field 4 is the value to match here, while the text written comes from field 5 through the
    // table's rule.
    if (Formato.SoloCampo4 && v != Formato.Campo4)
        return std::nullopt;
    TVoceFormattata r;
    const QString Scritto = Formato.Regola ? Formato.Regola->Valore(v, Formato.Campo4, Formato.Campo5) : v;
    // Any comma counts, so "12,00" is reported as well as "12,50".
    r.DecimaliTroncati = Formato.Intero && v.contains(u',');
    // The padding fills what the code leaves of the item's length. It does not shorten a longer
    // text, and a left-aligned value gets no trailing blanks.
    r.Voce = Codice + (Formato.Destra ? Scritto.rightJustified(LunghezzaVoce - Codice.size(), u' ') : Scritto);
    return r;
}

std::optional<TVoceFormattata> FormattaVoce(const QString& Codice, const QString& Valore, const QString& Formato,
                                            const QString& Campo4, const QString& Campo5, const QString& Campo6) {
    return FormattaVoce(Codice, Valore, FormatoVoce(Formato, Campo4, Campo5, Campo6));
}

// Decimali is raised but never reset, so one flag can gather the result of many fields; the caller
// must start it at false.
QStringList RigheVoce(const QString& Modulo, const QString& Codice, const QString& Valore, const TFormatoVoce& Formato,
                      bool* Decimali) {
    QStringList Righe;
    const auto Riga = [&](const QString& Voce) { Righe << Modulo + u'|' + Voce + u'|'; };
    // A long text goes on in further items, none of them parting a character.
    const QString Primo = TestoTagliato(Valore, 0, LunghezzaValoreVoce);
    if (const auto v = FormattaVoce(Codice, Primo, Formato)) {
        Riga(v->Voce);
        if (Decimali && v->DecimaliTroncati)
            *Decimali = true;
    } else {
        // The first piece decides for the whole value: if the format drops it, no continuation is
        // written either.
        return Righe;
    }
    // The "+" takes one position, so 40 plain characters go out as 16, 15 and 9. Advancing by the
    // size really taken keeps the text whole when a cut falls short, and relies on each piece
    // holding at least one character.
    for (qsizetype i = Primo.size(); i < Valore.size();) {
        const QString Seguito = TestoTagliato(Valore, i, LunghezzaValoreVoce - 1);
        Riga(Codice + u'+' + Seguito);
        i += Seguito.size();
    }
    return Righe;
}

QStringList RigheVoce(const QString& Modulo, const QString& Codice, const QString& Valore, const QString& Formato,
                      const QString& Campo4, const QString& Campo5, const QString& Campo6, bool* Decimali) {
    return RigheVoce(Modulo, Codice, Valore, FormatoVoce(Formato, Campo4, Campo5, Campo6), Decimali);
}

QString AddZeri(qint64 Valore, int QuantiCaratteri) {
    return QString::number(Valore).rightJustified(QuantiCaratteri, u'0');
}

// Exactly "X" counts as ticked; a lowercase "x" or an empty text gives "0".
QString __TrasformoBarrata(const QString& Valore) {
    return Valore == QStringLiteral("X") ? QStringLiteral("1") : QStringLiteral("0");
}

QString TrasformoData(const QString& Valore) {
    return QString(Valore).remove(u'/');
}

// Blanks inside the number stay; those at the ends go.
QString TrasformoTel(const QString& Valore) {
    return QString(Valore).remove(u'-').remove(u'/').remove(u'.').trimmed();
}

// "31/12/2024" gives "122024"; a text of any length other than 10 gives an empty result.
QString DammiMMAAAA(const QString& Valore) {
    return Valore.size() == 10 ? Valore.mid(3, 2) + Valore.mid(6, 4) : QString();
}

// A two-digit year is always placed in the 1900s: "03" and "98" give "031998".
QString TrasformoMMAAAA(const QString& Valore1, const QString& Valore2) {
    return Valore1 + (Valore2.size() == 2 ? QStringLiteral("19") + Valore2 : Valore2);
}

QString CheckDec(const QString& AStr) {
    // Without this exit the loop below would strip the zeros of a whole number, turning "100" into
    // "1".
    if (!AStr.contains(u'.'))
        return AStr;
    QString s = AStr;
    // The loop stops at the dot at the latest, so the dot is still there to replace: "12.50" gives
    // "12,5", and "12.00" becomes "12," and then "12".
    while (s.endsWith(u'0'))
        s.chop(1);
    s[s.indexOf(u'.')] = u',';
    if (s.endsWith(u','))
        s.chop(1);
    return s;
}

QString CheckQuota(const QString& AStr) {
    if (AStr.contains(u','))
        return AStr;
    if (AStr.contains(u'.')) {
        QString s = AStr;
        s[s.indexOf(u'.')] = u',';
        // The last digit is cut, not rounded: "33.337" gives "33,33".
        s.chop(1);
        return s;
    }
    return AStr + QStringLiteral(",00");
}

void Telefono(const QString& NumeroUnico, QString& Prefisso, QString& Numero) {
    // The outputs are cleared before the input is read, so neither may be the same string as
    // NumeroUnico.
    Prefisso.clear();
    Numero.clear();
    qsizetype i = 0;
    while (i < NumeroUnico.size() && NumeroUnico[i].isDigit())
        ++i;
    // With no separator the prefix cannot be told apart, so all the digits go to Numero. An empty
    // input also ends here, with both results empty.
    if (i == NumeroUnico.size()) {
        Numero = NumeroUnico;
        return;
    }
    Prefisso = NumeroUnico.left(i);
    // Starts past the first separator and drops any later ones: "06/1234-56" gives "06" and
    // "123456".
    for (++i; i < NumeroUnico.size(); ++i)
        if (NumeroUnico[i].isDigit())
            Numero += NumeroUnico[i];
}

QString TrattaNumeroTelefono(const QString& Dettaglio, const QString& Cosa) {
    QString Prefisso, Numero;
    Telefono(Dettaglio, Prefisso, Numero);
    if (Cosa == QStringLiteral("P"))
        return Prefisso;
    if (Cosa == QStringLiteral("L"))
        return Numero;
    return {};
}
