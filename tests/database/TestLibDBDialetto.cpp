// What the program relies on from either engine, as one table of cases: each case runs its
// statements and queries in order and compares the rows every query gives, so that SQLite and
// PostgreSQL are held to the same answers. Text compares, matches, sorts and keys without regard
// to case; "#" tables belong to their session and "##" tables to every session; dates are dates;
// decimals keep their column's scale; hostile values are stored and found exactly.

#include "tests/support/DatabaseTest.h"

#include <vector>

namespace {

// What TestLibDBDialetto::Passo checks for a step. For aRifiuta it checks only that the statement
// failed; that nothing changed shows up in a later aLeggi step of the same case, so a refusal that
// matters is best followed by a query on its table.
enum TAzione {
    aEsegui,  // the statement runs
    aRifiuta, // the statement fails and changes nothing
    aLeggi,   // the query gives exactly these rows, in this order
};

// One step of a case. The builders below fill it as an aggregate in declaration order and leave
// SuAltra to its default, so a field inserted before Righe would shift their values.
struct TPasso {
    TAzione Azione;
    QString SQL;
    // An empty list with aLeggi means that the query must give no rows at all, not that the rows
    // go unchecked. A null value is shown as empty text, so "c|300|" would match a null as well as
    // an empty string in the last column.
    QStringList Righe;    // aLeggi: each row's values joined by '|', as the program shows them
    bool SuAltra = false; // on a second connection to the database, as another workstation
};

TPasso Esegui(const QString& SQL) {
    return {aEsegui, SQL, {}};
}
TPasso Rifiuta(const QString& SQL) {
    return {aRifiuta, SQL, {}};
}
TPasso Leggi(const QString& SQL, const QStringList& Righe) {
    return {aLeggi, SQL, Righe};
}
// Works on its own copy of the step, so it can wrap any of the three builders, as in
// SuAltra(Leggi(...)), without changing what the step does.
TPasso SuAltra(TPasso Passo) {
    Passo.SuAltra = true;
    return Passo;
}

// Each case works on tables of its own: the cases share one database.
struct TCaso {
    QString Nome;
    std::vector<TPasso> Passi;
};

// A value that SQL text could mistake for part of the statement: each is stored, found by the
// builders' comparison alone, and an update keyed on it touches its row alone.
TCaso ValoreOstile(int Numero, const QString& Valore) {
    // The number serves as table suffix and as row key: value 6 lives in table ostili_6 under the
    // key "6". Two values given the same number would collide on the create statement.
    const QString k = QString::number(Numero);
    const QString t = QStringLiteral("ostili_") + k;
    // Built once and used by both the select and the update, so the two steps test the very same
    // comparison text.
    const QString dove = SQLWhere(SQLConfrontoStr(QStringLiteral("v"), 0, Valore));
    // The row "altro" is there to be missed. If the value broke out of its literal and made the
    // condition true for every row, the select would give two rows and the search for "toccata"
    // two keys instead of one. The final count of 2 shows that no step added or removed a row.
    return {QStringLiteral("valore ostile ") + Valore,
            {Esegui(QStringLiteral("create table ") + t +
                    QStringLiteral(" (k varchar(5), v varchar(60), n varchar(10))")),
             Esegui(QStringLiteral("insert into ") + t +
                    QStringLiteral(" (k, v, n) values (\"altro\", \"x\", \"\")")),
             Esegui(QStringLiteral("insert into ") + t + QStringLiteral(" (k, v, n) values (") +
                    Letterale(k) + QStringLiteral(", ") + Letterale(Valore) + QStringLiteral(", \"\")")),
             Leggi(SQLSelect({QStringLiteral("k"), QStringLiteral("v")}) + SQLFrom(t) + dove,
                   {k + u'|' + Valore}),
             Esegui(QStringLiteral("update ") + t + QStringLiteral(" set n = \"toccata\" ") + dove),
             Leggi(QStringLiteral("select k from ") + t + QStringLiteral(" where n = \"toccata\""), {k}),
             Leggi(QStringLiteral("select count(*) from ") + t, {QStringLiteral("2")})}};
}

// Every value is found by itself through SQLLike in every mode, whatever it holds: "%", "_" and
// "\" typed by the user are characters to find, never wildcards. The rows expected are those the
// mode's own text comparison picks.
TCaso RicercheLike() {
    // Several values are near misses of each other: "a_b" would also find "axb" if the underscore
    // were a wildcard, and "50%" would also find "50 euro" if the percent sign were one. The
    // doubled backslashes are C++ escapes, so the last value is a single backslash.
    const QStringList Valori = {QStringLiteral("C:\\temp\\x"), QStringLiteral("a\\%b"), QStringLiteral("50%"),
                                QStringLiteral("50 euro"),     QStringLiteral("a_b"),    QStringLiteral("axb"),
                                QStringLiteral("Nicolò"),      QStringLiteral("%"),      QStringLiteral("\\")};
    TCaso c{QStringLiteral("LIKE con caratteri speciali"),
            {Esegui("create table like_speciali (k varchar(5), v varchar(20))")}};
    // The key is the value's position written as text. With nine values it stays one digit long,
    // so "order by k" gives the same order as the loop that fills Attese; from the eleventh value
    // on, "10" would sort before "2" and the expected lists would no longer line up.
    for (int i = 0; i < Valori.size(); ++i)
        c.Passi.push_back(Esegui(QStringLiteral("insert into like_speciali (k, v) values (") +
                                 Letterale(QString::number(i)) + QStringLiteral(", ") + Letterale(Valori[i]) +
                                 u')'));
    // Every value is searched in each of the four modes, which makes 36 queries on the one table.
    for (const QString& Cercato : Valori) {
        for (int Modo = 0; Modo < 4; ++Modo) {
            QStringList Attese;
            for (int i = 0; i < Valori.size(); ++i) {
                const QString& v = Valori[i];
                // The expected rows are worked out in C++, independently of the engine: mode 0
                // compares the start, 1 any position, 2 the whole text, 3 the end. Searching "%"
                // must therefore give 7 in mode 0, then 1, 2 and 7 in mode 1, 7 in mode 2, and 2
                // and 7 in mode 3. As a wildcard it would give all nine rows each time.
                const bool Trovato =
                    Modo == 0   ? v.startsWith(Cercato, Qt::CaseInsensitive)
                    : Modo == 1 ? v.contains(Cercato, Qt::CaseInsensitive)
                    : Modo == 2 ? v.compare(Cercato, Qt::CaseInsensitive) == 0
                                : v.endsWith(Cercato, Qt::CaseInsensitive);
                if (Trovato)
                    Attese << QString::number(i);
            }
            c.Passi.push_back(Leggi(QStringLiteral("select k from like_speciali where ") +
                                        SQLLike(QStringLiteral("v"), Modo, Cercato) + QStringLiteral("order by k"),
                                    Attese));
        }
    }
    return c;
}

// Builds the whole list: the written cases first, then one case for each hostile value, then the
// LIKE searches. Steps inside a case build on the rows left by the earlier ones, so they can't be
// reordered freely. Cases don't read each other's tables, so a new case needs table names used
// nowhere else in the list.
std::vector<TCaso> Casi() {
    // Some expected rows need working out. In "scala", 1.234567 is rounded to 1.23457 when stored,
    // so tripling it gives 3.70371 and not 3.7037; -2.5 becomes -3 because halves round away from
    // zero. In "intervallo", -999999.4 rounds to six digits and fits decimal(6,0), while 999999.5
    // rounds to 1000000 and is refused. In "ci_ordine", "Rossi" and "ROSSI" count as one distinct
    // name, which gives 4, but as two rows between "B" and "s", which gives 3.
    std::vector<TCaso> casi = {
        {QStringLiteral("uguaglianza senza maiuscole"),
         {Esegui("create table ci_uguale (k varchar(16), cognome varchar(30))"),
          Esegui("insert into ci_uguale (k, cognome) values (\"RSSMRA80A01H501U\", \"Rossi\")"),
          Esegui("insert into ci_uguale (k, cognome) values (\"VRDGPP\", \"Àccentata\")"),
          Leggi("select cognome from ci_uguale where k = \"rssmra80a01h501u\"", {"Rossi"}),
          Leggi("select k from ci_uguale where cognome = \"ÀCCENTATA\"", {"VRDGPP"}),
          // Case is ignored, accents are not.
          Leggi("select k from ci_uguale where cognome = \"accentata\"", {}),
          Leggi("select k from ci_uguale where cognome in (\"ROSSI\", \"bianchi\")", {"RSSMRA80A01H501U"}),
          Leggi("select k from ci_uguale where cognome <> \"rOSSI\"", {"VRDGPP"})}},
        {QStringLiteral("LIKE senza maiuscole"),
         {Esegui("create table ci_like (k varchar(5), note varchar(30))"),
          Esegui("insert into ci_like (k, note) values (\"a\", \"Prima Nota\")"),
          Esegui("insert into ci_like (k, note) values (\"b\", \"àncora\")"),
          Esegui("insert into ci_like (k, note) values (\"c\", \"Seconda\")"),
          Leggi("select k from ci_like where note like \"%nota\"", {"a"}),
          Leggi("select k from ci_like where note like \"PRIMA%\"", {"a"}),
          Leggi("select k from ci_like where note like \"_RIMA NOTA\"", {"a"}),
          Leggi("select k from ci_like where note like \"%CO%\" order by k", {"b", "c"}),
          Leggi(QStringLiteral("select k from ci_like where ") +
                    SQLLike(QStringLiteral("note"), 0, QStringLiteral("prima")),
                {"a"})}},
        {QStringLiteral("ordinamento senza maiuscole"),
         {Esegui("create table ci_ordine (cognome varchar(30))"),
          Esegui("insert into ci_ordine (cognome) values (\"bianchi\")"),
          Esegui("insert into ci_ordine (cognome) values (\"Rossi\")"),
          Esegui("insert into ci_ordine (cognome) values (\"Zeta\")"),
          Esegui("insert into ci_ordine (cognome) values (\"alfa\")"),
          Esegui("insert into ci_ordine (cognome) values (\"ROSSI\")"),
          Leggi("select cognome from ci_ordine where cognome <> \"rossi\" order by cognome",
                {"alfa", "bianchi", "Zeta"}),
          Leggi("select cognome from ci_ordine where cognome <> \"rossi\" order by cognome desc",
                {"Zeta", "bianchi", "alfa"}),
          Leggi("select min(cognome), max(cognome) from ci_ordine", {"alfa|Zeta"}),
          Leggi("select count(distinct cognome) from ci_ordine", {"4"}),
          Leggi("select count(*) from ci_ordine where cognome > \"B\" and cognome < \"s\"", {"3"})}},
        {QStringLiteral("prefissi comuni e lettere accentate senza maiuscole"),
         {Esegui("create table ci_prefissi (k varchar(5), nome varchar(30))"),
          Esegui("insert into ci_prefissi (k, nome) values (\"1\", \"nicolò\")"),
          Esegui("insert into ci_prefissi (k, nome) values (\"2\", \"NICOLA\")"),
          Esegui("insert into ci_prefissi (k, nome) values (\"3\", \"Nicol\")"),
          Esegui("insert into ci_prefissi (k, nome) values (\"4\", \"nicolaS\")"),
          Leggi("select nome from ci_prefissi order by nome", {"Nicol", "NICOLA", "nicolaS", "nicolò"}),
          Leggi("select k from ci_prefissi where nome = \"NICOLAS\"", {"4"}),
          Leggi("select k from ci_prefissi where nome = \"NICOLÒ\"", {"1"}),
          Leggi("select k from ci_prefissi where nome > \"nicolz\"", {"1"}),
          Leggi("select k from ci_prefissi where nome < \"NICOLA\"", {"3"})}},
        // Texts of every length the engine is given, each kept whole and its length checked.
        {QStringLiteral("testi lunghi e corti"),
         {Esegui("create table lunghezze (k varchar(5), v varchar(300), c varchar(3))"),
          Esegui(QStringLiteral("insert into lunghezze (k, v, c) values (\"a\", \"%1\", \"abc\")")
                     .arg(QString(255, u'x'))),
          Esegui(QStringLiteral("insert into lunghezze (k, v, c) values (\"b\", \"%1\", \"àèì\")")
                     .arg(QString(256, u'y'))),
          Esegui(QStringLiteral("insert into lunghezze (k, v, c) values (\"c\", \"%1\", \"\")")
                     .arg(QString(299, u'z') + u'ò')),
          Rifiuta("insert into lunghezze (k, v, c) values (\"d\", \"\", \"abcd\")"),
          Rifiuta(QStringLiteral("insert into lunghezze (k, v, c) values (\"e\", \"%1\", \"\")")
                      .arg(QString(301, u'x'))),
          Leggi("select k, length(v), c from lunghezze order by k", {"a|255|abc", "b|256|àèì", "c|300|"}),
          Leggi(QStringLiteral("select k from lunghezze where v = \"%1\"").arg(QString(256, u'Y')), {"b"})}},
        {QStringLiteral("chiavi uniche senza maiuscole"),
         {Esegui("create table ci_chiave (k varchar(16), n varchar(5))"),
          Esegui("create unique index ci_chiave_idx on ci_chiave (k)"),
          Esegui("insert into ci_chiave (k, n) values (\"ABC\", \"1\")"),
          Rifiuta("insert into ci_chiave (k, n) values (\"abc\", \"2\")"),
          Esegui("insert into ci_chiave (k, n) values (\"abd\", \"3\")"),
          Rifiuta("update ci_chiave set k = \"aBc\" where n = \"3\""),
          Leggi("select k, n from ci_chiave order by k", {"ABC|1", "abd|3"})}},
        {QStringLiteral("nomi italiani e stranieri senza maiuscole"),
         {Esegui("create table ci_nomi (k varchar(5), nome varchar(30))"),
          Esegui("create unique index ci_nomi_idx on ci_nomi (nome)"),
          Esegui("insert into ci_nomi (k, nome) values (\"1\", \"nicolò\")"),
          Esegui("insert into ci_nomi (k, nome) values (\"2\", \"Müller\")"),
          Esegui("insert into ci_nomi (k, nome) values (\"3\", \"Àbaco\")"),
          Esegui("insert into ci_nomi (k, nome) values (\"4\", \"ÉLISE\")"),
          Esegui("insert into ci_nomi (k, nome) values (\"5\", \"àngela\")"),
          Esegui("insert into ci_nomi (k, nome) values (\"6\", \"Øresund\")"),
          Rifiuta("insert into ci_nomi (k, nome) values (\"9\", \"NICOLÒ\")"),
          Rifiuta("insert into ci_nomi (k, nome) values (\"9\", \"müller\")"),
          Rifiuta("update ci_nomi set nome = \"ÀBACO\" where k = \"5\""),
          Leggi("select k from ci_nomi where nome = \"NICOLÒ\"", {"1"}),
          Leggi("select k from ci_nomi where nome = \"MÜLLER\"", {"2"}),
          Leggi("select k from ci_nomi where nome = \"àbaco\"", {"3"}),
          Leggi("select k from ci_nomi where nome in (\"élise\", \"ørESUND\") order by k", {"4", "6"}),
          Leggi("select k from ci_nomi where nome like \"àB%\"", {"3"}),
          Leggi("select k from ci_nomi where nome like \"ÀN%\"", {"5"}),
          Leggi("select k from ci_nomi where nome like \"%OLÒ\"", {"1"}),
          Leggi("select k from ci_nomi where nome like \"_LISE\"", {"4"}),
          Leggi("select k from ci_nomi where nome like \"%ÜLL%\"", {"2"}),
          // Characters in their code order once folded: the accented ones after the plain letters.
          Leggi("select nome from ci_nomi order by nome",
                {"Müller", "nicolò", "Àbaco", "àngela", "ÉLISE", "Øresund"}),
          Leggi("select count(distinct nome) from ci_nomi where nome > \"MÜLLER\"", {"5"})}},
        {QStringLiteral("testo con la forma di una data"),
         {Esegui("create table testo_data (k varchar(5), t varchar(10), d date)"),
          Esegui("insert into testo_data (k, t, d) values (\"a\", \"2024/01/15\", \"2024/01/15\")"),
          Esegui("insert into testo_data (k, t, d) values (\"b\", \"1980/01/01\", \"1980-01-01\")"),
          Leggi("select t, d from testo_data order by k", {"2024/01/15|15/01/2024", "1980/01/01|01/01/1980"}),
          Leggi("select k from testo_data where t = \"2024/01/15\"", {"a"}),
          Leggi("select k from testo_data where t = \"2024-01-15\"", {}),
          Leggi("select k from testo_data where d = \"1980/01/01\"", {"b"}),
          Leggi("select k from testo_data where d >= \"2024-01-15\"", {"a"}),
          Leggi("select min(d), max(d) from testo_data", {"01/01/1980|15/01/2024"})}},
        {QStringLiteral("decimali arrotondati alla scala in scrittura"),
         {Esegui("create table scala (k varchar(5), imp decimal(15,5), n decimal(6,0), perc decimal(6,3))"),
          Esegui("insert into scala (k, imp, n, perc) values (\"a\", 1.234567, 7.6, 2.0005)"),
          Esegui("insert into scala (k, imp, n, perc) values (\"b\", -1.000005, -2.5, 0.0004)"),
          Leggi("select k from scala where imp = 1.23457", {"a"}),
          Esegui("update scala set imp = imp * 3 where k = \"a\""),
          Leggi("select imp, n, perc from scala order by k", {"3,70371|8|2,001", "-1,00001|-3|0"}),
          Leggi("select k from scala where imp = 3.70371 and n = 8 and perc = 2.001", {"a"}),
          Leggi("select k from scala where n = -3 and perc = 0", {"b"})}},
        {QStringLiteral("intervallo dei numeri e lunghezza dei testi"),
         {Esegui("create table intervallo (k varchar(3), n decimal(6,0), imp decimal(15,5))"),
          Esegui("insert into intervallo (k, n, imp) values (\"a\", 999999, 9999999999.99999)"),
          Esegui("insert into intervallo (k, n, imp) values (\"àèì\", -999999.4, -1)"),
          Rifiuta("insert into intervallo (k, n) values (\"c\", 1234567)"),
          Rifiuta("insert into intervallo (k, n) values (\"c\", 999999.5)"),
          Rifiuta("insert into intervallo (k, imp) values (\"c\", 10000000000)"),
          Rifiuta("insert into intervallo (k, n) values (\"c\", \"abc\")"),
          Rifiuta("update intervallo set n = n + 1 where k = \"a\""),
          Rifiuta("insert into intervallo (k) values (\"abcd\")"),
          Leggi("select k, n from intervallo order by n", {"àèì|-999999", "a|999999"})}},
        {QStringLiteral("tabelle temporanee locali e globali"),
         {Esegui("create table #tmp_locale (a varchar(5))"),
          Esegui("insert into #tmp_locale (a) values (\"x\")"), Leggi("select a from #tmp_locale", {"x"}),
          SuAltra(Rifiuta("select a from #tmp_locale")),
          SuAltra(Esegui("create table #tmp_locale (a varchar(5))")),
          SuAltra(Leggi("select count(*) from #tmp_locale", {"0"})),
          Leggi("select a from #tmp_locale", {"x"}), Esegui("create table ##tmp_globale (a varchar(5))"),
          Esegui("insert into ##tmp_globale (a) values (\"y\")"),
          SuAltra(Leggi("select a from ##tmp_globale", {"y"})),
          SuAltra(Esegui("insert into ##tmp_globale (a) values (\"z\")")),
          Leggi("select a from ##tmp_globale order by a", {"y", "z"}), Esegui("drop table ##tmp_globale")}},
        {QStringLiteral("date come date"),
         {Esegui("create table date_ (k varchar(5), d date)"),
          Esegui("insert into date_ (k, d) values (\"c\", \"2025/03/05\")"),
          Esegui("insert into date_ (k, d) values (\"a\", \"1980/01/01\")"),
          Esegui("insert into date_ (k, d) values (\"b\", \"2024/12/01\")"),
          Esegui("insert into date_ (k, d) values (\"n\", null)"),
          Leggi("select k, d from date_ where d is not null order by d",
                {"a|01/01/1980", "b|01/12/2024", "c|05/03/2025"}),
          Leggi("select k from date_ where d = \"1980/01/01\"", {"a"}),
          Leggi("select k from date_ where d > \"2024/06/30\" order by d desc", {"c", "b"}),
          Leggi("select k from date_ where d between \"2024/12/01\" and \"2025/03/04\"", {"b"}),
          Leggi("select k from date_ where d is null", {"n"})}},
        {QStringLiteral("decimali alla scala della colonna"),
         {Esegui(
              "create table decimali (k varchar(5), imp decimal(15,5), perc decimal(6,3), n decimal(6,0))"),
          Esegui("insert into decimali (k, imp, perc, n) values (\"a\", 1234.56789, 12.345, 8)"),
          Esegui("insert into decimali (k, imp, perc, n) values (\"b\", 0.1, 0.2, 0)"),
          Esegui("insert into decimali (k, imp, perc, n) values (\"c\", 0.2, 0.1, -3)"),
          Leggi("select imp, perc, n from decimali where k = \"a\"", {"1234,56789|12,345|8"}),
          Leggi("select k from decimali where imp = 1234.56789 and perc = 12.345", {"a"}),
          Leggi("select sum(imp), sum(perc), sum(n) from decimali where k <> \"a\"", {"0,3|0,3|-3"}),
          Leggi("select k from decimali where imp > 0.1 order by imp desc", {"a", "c"})}},
    };
    // The position of a value becomes its table number, so these fill ostili_0 to ostili_14. A
    // value added here has to fit varchar(60) and must differ from "x" even ignoring case, since
    // "x" is the text of the row that ValoreOstile expects not to be found.
    const QStringList ostili = {QStringLiteral("x\" or \"1\"=\"1"),
                                QStringLiteral("' or '1'='1"),
                                QStringLiteral("O'Brien"),
                                QStringLiteral("a;b"),
                                QStringLiteral("--c"),
                                QStringLiteral("/*d*/"),
                                QStringLiteral("\""),
                                QStringLiteral("'"),
                                QStringLiteral("Robert'); drop table t;--"),
                                QStringLiteral("#tmp ?"),
                                QStringLiteral("$1 :a @b"),
                                QStringLiteral("c:\\dati\\"),
                                QStringLiteral("50% _x_"),
                                QStringLiteral("€ àèìòù"),
                                QStringLiteral("riga\r\nriga")};
    for (int i = 0; i < ostili.size(); ++i)
        casi.push_back(ValoreOstile(i, ostili[i]));
    casi.push_back(RicercheLike());
    return casi;
}

// Used for rows read on the second connection. A null is turned into empty text explicitly, so
// that it joins into a row the same way whatever type the null carries.
QString Testo(const QVariant& Valore) {
    return Valore.isNull() ? QString() : Valore.toString();
}

} // namespace

// Runs the cases against the engine under test. A step goes either through the session, with
// EseguiSQL and RigheQuery, or straight to a second connection; both routes end in the same two
// results, a success flag or a list of joined rows, so that Passo can check them without knowing
// which route was taken.
class TestLibDBDialetto : public DatabaseTest {
protected:
    // Destroys the second connection if a step opened one, and with it the "#" tables that belong
    // to it. When no step needed it, the reset does nothing.
    void Riordina() override { FAltra.reset(); }

    // Runs one step; a failure names the step.
    void Passo(const TPasso& p) {
        // This trace nests inside the one that names the case, so a failed check reports the case,
        // the connection and the SQL text together.
        SCOPED_TRACE((p.SuAltra ? "altra connessione: " : "") + p.SQL.toStdString());
        switch (p.Azione) {
        case aEsegui:
            // The dialog texts go into the failure message because the session's route returns
            // only false and no reason.
            EXPECT_TRUE(EsegueSenzaErrore(p)) << TestiDialoghi().join(u'\n').toStdString();
            break;
        case aRifiuta:
            EXPECT_FALSE(EsegueSenzaErrore(p));
            break;
        case aLeggi:
            // The lists are compared whole, so a missing row, an extra row or a different order
            // fails. A query whose order matters needs its own "order by", as neither engine
            // promises one without it.
            EXPECT_EQ(Righe(p), p.Righe);
            break;
        }
        // Done after the checks, since the aEsegui branch may still need the dialog texts for its
        // message, and after each step, so that an expected refusal leaves nothing behind for the
        // next one.
        RisponditoreTest().Azzera();
    }

private:
    // Brings two ways of reporting failure down to one flag: the session's EseguiSQL returns
    // false, while the second connection throws.
    bool EsegueSenzaErrore(const TPasso& p) {
        if (!p.SuAltra)
            return EseguiSQL(p.SQL, {}, {}, false);
        try {
            // The connection is used directly here, so the test itself calls PreparaTestoSQL to
            // turn the double-quoted literals of the cases into the form a connection takes.
            Altra().Esegui(PreparaTestoSQL(p.SQL));
            return true;
        } catch (const EUniError&) {
            // Only EUniError counts as a refusal. Any other exception leaves this method and fails
            // the test, so an unrelated fault can't make an aRifiuta step pass.
            return false;
        }
    }

    // Returns the rows in the form TPasso::Righe uses, values joined by '|', whichever connection
    // reads them.
    QStringList Righe(const TPasso& p) {
        QStringList r;
        if (p.SuAltra) {
            try {
                // Only the first analysed statement is opened, so a step on the second connection
                // must hold exactly one query; text without any statement would make front()
                // undefined.
                for (const QVector<QVariant>& riga :
                     Altra().Apri(AnalizzaTestoSQL(PreparaTestoSQL(p.SQL)).front()).Righe) {
                    QStringList valori;
                    for (const QVariant& v : riga)
                        valori << Testo(v);
                    r << valori.join(u'|');
                }
            } catch (const EUniError& e) {
                // The error becomes a row of its own. Returning an empty list instead would let a
                // failed query pass as one that rightly finds nothing.
                r << QStringLiteral("(errore: ") + e.Messaggio() + u')';
            }
            return r;
        }
        return RigheQuery(p.SQL);
    }

    // Opens the second connection at the first step that asks for it and then keeps it. The steps
    // rely on getting the same connection each time: "#tmp_locale" created by one SuAltra step
    // must still exist when the next one counts its rows.
    TUniConnection& Altra() {
        if (!FAltra)
            FAltra = NuovaConnessione();
        return *FAltra;
    }

    // Owns the second connection; null until Altra is first called and again after Riordina.
    std::unique_ptr<TUniConnection> FAltra;
};

// All cases run inside one test for each parameter. The step checks are EXPECT, not ASSERT, so a
// failure doesn't stop the run; when several steps of a case fail, the first is the one to look
// at, as the later ones may only follow from it.
TEST_P(TestLibDBDialetto, StesseRisposteSuEntrambiIMotori) {
    for (const TCaso& c : Casi()) {
        // Lives for one turn of the loop, so the failures of a case carry that case's name and no
        // other.
        SCOPED_TRACE(c.Nome.toStdString());
        for (const TPasso& p : c.Passi)
            Passo(p);
    }
}

// A TEST_P body runs only when its suite is instantiated with parameters, so every suite of this
// kind needs a line like this one.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBDialetto);
