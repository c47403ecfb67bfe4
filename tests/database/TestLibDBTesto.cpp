// SQL text without a server: the program's literal conversion, the checks that refuse unsafe
// text, and the builders.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct TCasoTesto {
    const char* Ingresso;
    const char* Atteso;
};

} // namespace

TEST(TestLibDBTesto, PreparaTestoSQLConverteLetteraliDelProgramma) {
    const TCasoTesto Casi[] = {
        // unchanged without quotes of either kind
        {"select * from t where n = 1", "select * from t where n = 1"},
        // a surname with an apostrophe inside a double-quoted literal
        {"where cognome = \"D'Amico\"", "where cognome = 'D''Amico'"},
        // apostrophes without double quotes: all doubled
        {"it's o'clock", "it''s o''clock"},
        // an empty literal
        {"where a = \"\"", "where a = ''"},
        // a double quote inside a value, written doubled by the builders, stays in the value
        {"where a = \"x\"\" or \"\"1\"\"=\"\"1\"", "where a = 'x\" or \"1\"=\"1'"},
    };
    for (const auto& c : Casi)
        EXPECT_EQ(PreparaTestoSQL(QString::fromUtf8(c.Ingresso)), QString::fromUtf8(c.Atteso)) << c.Ingresso;
}

TEST(TestLibDBTesto, LetteraliDiventanoParametri) {
    const auto Parti = AnalizzaTestoSQL(
        QStringLiteral("select * from t where a = 'O''Brien' and d >= '2025/03/05' and c = 'x;--'"));
    ASSERT_EQ(Parti.size(), 1u);
    EXPECT_EQ(Parti[0].Testo, QStringLiteral("select * from t where a = ? and d >= ? and c = ?"));
    // Each value is bound exactly as written, a date-shaped text too: only a date column reads it
    // as a date.
    EXPECT_EQ(Parti[0].Parametri, (QVariantList{QStringLiteral("O'Brien"), QStringLiteral("2025/03/05"),
                                                QStringLiteral("x;--")}));
    EXPECT_FALSE(Parti[0].Definizione);
}

TEST(TestLibDBTesto, TestoNonSicuroRifiutato) {
    const char* const Rifiutati[] = {
        "select * from t where a = 'x",   // unbalanced apostrophe
        "select * from t where a = \"x",  // unbalanced double quote
        "select * from [t where a = 1",   // unbalanced bracket
        "select * from t; drop table t",  // a second statement
        "select * from t -- where a = 1", // a comment
        "select * from t /* x */",        // a block comment
        "select * from t where a = ?",    // a marker of our own outside a value
        "update t set a = 'x' where b = 'y'; delete from t",
    };
    for (const char* s : Rifiutati) {
        try {
            AnalizzaTestoSQL(QString::fromUtf8(s));
            ADD_FAILURE() << "accettato: " << s;
        } catch (const EUniError& e) {
            EXPECT_EQ(e.Tipo(), teTestoSQLNonValido) << s;
        }
    }
}

TEST(TestLibDBTesto, PuntoEVirgolaFinaleEScriptAmmessi) {
    EXPECT_EQ(AnalizzaTestoSQL(QStringLiteral("delete from t ;  ")).size(), 1u);
    const auto Parti = AnalizzaTestoSQL(QStringLiteral("insert into t values ('a;b'); delete from t;"), true);
    ASSERT_EQ(Parti.size(), 2u);
    EXPECT_EQ(Parti[0].Parametri, QVariantList{QStringLiteral("a;b")});
}

TEST(TestLibDBTesto, NomiTemporaneiEDefinizioni) {
    const auto Parti = AnalizzaTestoSQL(QStringLiteral("create table #Tmp (a varchar(5) default '')"));
    ASSERT_EQ(Parti.size(), 1u);
    EXPECT_TRUE(Parti[0].Definizione);
    EXPECT_EQ(InserisciLetterali(Parti[0]),
              QStringLiteral("create table \"#tmp\" (a varchar(5) default '')"));
    // A literal of a definition is written back quoted, never as raw text.
    const auto Difesa = AnalizzaTestoSQL(QStringLiteral("alter table t add a varchar(5) default 'x'')--'"));
    EXPECT_EQ(InserisciLetterali(Difesa[0]),
              QStringLiteral("alter table t add a varchar(5) default 'x'')--'"));
}

TEST(TestLibDBTesto, MascheraValoriNeiReport) {
    EXPECT_EQ(MascheraValoriSQL(QStringLiteral("select * from t where cf = 'RSSMRA80' and p = \"x\"")),
              QStringLiteral("select * from t where cf = '?' and p = \"?\""));
}

TEST(TestLibDBTesto, NomiIdentificatori) {
    for (const char* Buono : {"tbl_accounts", "#tmp", "##glob", "ZOV2025"})
        EXPECT_TRUE(NomeIdentificatoreValido(QString::fromUtf8(Buono))) << Buono;
    for (const char* Cattivo : {"", "a b", "x;drop", "a-b", "../x", "###x", "t\"", "è"})
        EXPECT_FALSE(NomeIdentificatoreValido(QString::fromUtf8(Cattivo))) << Cattivo;
    EXPECT_FALSE(NomeIdentificatoreValido(QString(64, u'a')));
}

TEST(TestLibDBTesto, Costruttori) {
    const QString f = QStringLiteral("f");
    const std::pair<QString, QString> Attesi[] = {
        {SQLSelect({}), "select * "},
        {SQLSelect({"a"}), "select a "},
        {SQLSelect({"a", "b"}), "select a,b "},
        {SQLFrom("t"), "from t "},
        {SQLWhere(""), "where  "},
        {SQLAnd(""), "and "},
        {SQLOr(""), "or "},
        {SQLAnd("x"), "and ( x) "},
        {SQLOr("x"), "or ( x) "},
        {SQLOrderBy({}, true), ""},
        {SQLOrderBy({}, false), ""},
        {SQLOrderBy({"a", "b"}, true), "order by a,b asc "},
        {SQLOrderBy({"a"}, false), "order by a desc "},
        {SQLConfrontoStr(f, 1, ""), "( f <> \"\" ) "},
        {SQLConfrontoStr(f, 0, "x\"y"), "( f = \"x\"\"y\" ) "},
        {SQLConfrontoInt(f, 5, -12), "( f >= -12 ) "},
        {SQLConfrontoFloat(f, 0, 0.1), "( f = 0.1 ) "},
        {SQLConfrontoFloat(f, 0, -2), "( f = -2 ) "},
        {SQLConfrontoFloat(f, 2, 1234.5), "( f < 1234.5 ) "},
        {SQLConfrontoFloat(f, 3, 0.000001), "( f > 1E-6 ) "},
        {SQLConfrontoData(f, 4, "05/03/2025"), "( f <= \"2025/03/05\" ) "},
        {SQLLike(f, 0, "ROSSI"), "( f LIKE  \"ROSSI%\" ) "},
        {SQLLike(f, 1, "ROSSI"), "( f LIKE  \"%ROSSI%\" ) "},
        {SQLLike(f, 2, "ROSSI"), "( f LIKE  \"ROSSI\" ) "},
        {SQLLike(f, 3, "ROSSI"), "( f LIKE  \"%ROSSI\" ) "},
        // What a user types is found as typed: wildcards and the escape in it are marked.
        {SQLLike(f, 0, "50%_x"), "( f LIKE  \"50\\%\\_x%\" ESCAPE \"\\\" ) "},
        {SQLLike(f, 2, "C:\\tmp"), "( f LIKE  \"C:\\\\tmp\" ESCAPE \"\\\" ) "},
    };
    for (const auto& [Ottenuto, Atteso] : Attesi)
        EXPECT_EQ(Ottenuto, Atteso);
    EXPECT_THROW(SQLConfrontoData(f, 0, "31/02/2025"), EUniError);
    EXPECT_THROW(SQLConfrontoStr(f, 6, "x"), EUniError);
}

TEST(TestLibDBTesto, NumeriDeiValoriLegatiComeParametri) {
    struct TCaso {
        const char* Testo;
        const char* Atteso;
        QVariantList Parametri;
    } Casi[] = {
        {"select * from t where a = 12 and b >= -1.5 order by 1",
         "select * from t where a = ? and b >= ? order by 1",
         {qlonglong(12), -1.5}},
        {"insert into t (a, b, c) values (1, 'x', 2.5e3)",
         "insert into t (a, b, c) values (?, ?, ?)",
         {qlonglong(1), QStringLiteral("x"), 2500.0}},
        // numbers that are not values stay in the text
        {"select substring(x, 1, 3) from t where rx001005 = 3 and y = z - 1",
         "select substring(x, 1, 3) from t where rx001005 = ? and y = z - 1",
         {qlonglong(3)}},
        {"select top 10 a from t where b in (1, 2)", "select top 10 a from t where b in (1, 2)", {}},
        {"update t set a = 5, b = a+1 where c <> 0",
         "update t set a = ?, b = a+1 where c <> ?",
         {qlonglong(5), qlonglong(0)}},
        {"alter table t add a decimal(15,5) default 0 check (a >= 0)",
         "alter table t add a decimal(15,5) default 0 check (a >= 0)",
         {}},
    };
    for (const auto& c : Casi) {
        const auto Parti = AnalizzaTestoSQL(QString::fromUtf8(c.Testo));
        ASSERT_EQ(Parti.size(), 1u) << c.Testo;
        EXPECT_EQ(Parti[0].Testo, QString::fromUtf8(c.Atteso)) << c.Testo;
        EXPECT_EQ(Parti[0].Parametri, c.Parametri) << c.Testo;
    }
}

// A decimal's text at a column's scale comes from the digits the value was written with, rounded
// half away from zero, never from its binary tail (-2.000005 is -2.0000049999... in binary).
TEST(TestLibDBTesto, TestoDecimaleAllaScala) {
    const struct {
        double Valore;
        int Scala;
        const char* Atteso;
    } Casi[] = {
        {-2.000005, 5, "-2.00001"},
        {1.234567, 5, "1.23457"},
        {7.6, 0, "8"},
        {-2.5, 0, "-3"},
        {0.0004, 3, "0.000"},
        {-0.0004, 3, "0.000"},
        {0.1, 3, "0.100"},
        {999.9999995, 6, "1000.000000"},
        {1e20, 2, "100000000000000000000.00"},
        {4.4e-20, 5, "0.00000"},
        {0.0005, 3, "0.001"},
        {12345678901.234567, 5, "12345678901.23457"},
        {12345678901234.123456, 6, "12345678901234.123000"},
        // zero of either sign, halves in decimal that are not halves in binary
        {0.0, 2, "0.00"},
        {-0.0, 0, "0"},
        {-0.005, 2, "-0.01"},
        {0.005, 2, "0.01"},
        {-0.015, 2, "-0.02"},
        {2.675, 2, "2.68"},
        {1.005, 2, "1.01"},
        {-0.125, 2, "-0.13"},
        {-1.06, 4, "-1.0600"},
        {5e-5, 4, "0.0001"},
        {1e-5, 4, "0.0000"},
        {1e-15, 15, "0.000000000000001"},
        {1e-16, 15, "0.000000000000000"},
        {9999999999.995, 2, "10000000000.00"},
        {-9999999999.995, 2, "-10000000000.00"},
        // 18 digits and more: the value's first 15 or, past them, its shortest digits
        {123456789012345678.0, 0, "123456789012345680"},
        {-999999999999999999.0, 2, "-1000000000000000000.00"},
        {999999999999999.5, 0, "1000000000000000"},
        {100000000000000.05, 1, "100000000000000.1"},
        // the binary tail of a sum or a quotient, kept only where the scale reaches it
        {0.1 + 0.2, 2, "0.30"},
        {0.1 + 0.2, 17, "0.30000000000000004"},
        {1.0 / 3, 5, "0.33333"},
        {-2.0 / 3, 0, "-1"},
        // the smallest numbers, one below the normal range, and what is no number for a column
        {5e-324, 2, "0.00"},
        {2.2250738585072014e-308, 2, "0.00"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
        {-std::numeric_limits<double>::infinity(), 0, "-inf"},
        {1.5, -1, "1.5"},
    };
    for (const auto& c : Casi)
        EXPECT_EQ(TestoDecimale(c.Valore, c.Scala), QString::fromLatin1(c.Atteso))
            << c.Valore << " " << c.Scala;
}

// The one-pass reading of the program's text gives exactly what the session's analysis gives of
// it once converted, and takes nothing that the long way refuses.
TEST(TestLibDBTesto, TestoDelProgrammaInUnaPassata) {
    const struct {
        const char* Testo;
        bool Preso; // false: refused, or left to the long way
        const char* Istruzione;
        QVariantList Parametri;
    } Casi[] = {
        {"insert into t (a, b, c, d) values (\"CF1\", 12, \"D'Amico\", -1.5e3)",
         true,
         "insert into t (a, b, c, d) values (?, ?, ?, ?)",
         {QStringLiteral("CF1"), qlonglong(12), QStringLiteral("D'Amico"), -1500.0}},
        // a double quote of the value, written doubled, and a quote of each kind side by side
        {"select * from t where a = \"x\"\" or \"\"1\"\"=\"\"1\"",
         true,
         "select * from t where a = ?",
         {QStringLiteral("x\" or \"1\"=\"1")}},
        {"update t set a = \"'\"\"'\", b = \"''\"", true, "update t set a = ?, b = ?",
         {QStringLiteral("'\"'"), QStringLiteral("''")}},
        // empty values, and a value that is one double quote
        {"where a = \"\" and b = \"\"\"\" and c = \"\"", true, "where a = ? and b = ? and c = ?",
         {QStringLiteral(""), QStringLiteral("\""), QStringLiteral("")}},
        // what would end the statement or open a comment stays inside its value
        {"delete from t where a = \"x;--/*?#[\" ;  ", true, "delete from t where a = ? ",
         {QStringLiteral("x;--/*?#[")}},
        // a value glued to the next word, names of every kind, text beyond ASCII
        {"select [Col] from #Tmp where a = \"Perché\"and b = 1", true,
         "select \"col\" from \"#tmp\" where a = ? and b = ?",
         {QStringLiteral("Perché"), qlonglong(1)}},
        // a definition keeps its values to be written back into the text
        {"create table t (a varchar(5) default \"x'y\")", true, "create table t (a varchar(5) default ?)",
         {QStringLiteral("x'y")}},
        // refused: an apostrophe outside a value, an unclosed value, a comment, a second
        // statement, a marker of our own, an unclosed name, nothing at all
        {"select 'x' from t", false, "", {}},
        {"select * from t where a = \"x", false, "", {}},
        {"select * from t where a = \"x\"\"", false, "", {}},
        {"select * from t -- where a = 1", false, "", {}},
        {"select * from t /* x */", false, "", {}},
        {"update t set a = \"x\"; delete from t", false, "", {}},
        {"select * from t where a = ?", false, "", {}},
        {"select * from [t where a = 1", false, "", {}},
        {"  ;  ", false, "", {}},
        // a quote inside a [name]: left to the long way
        {"select [a\"b] from t where c = \"d\"", false, "", {}},
        {"select [a'b] from t", false, "", {}},
    };
    for (const auto& c : Casi) {
        const QString Testo = QString::fromUtf8(c.Testo);
        TTestoSQL Preso;
        ASSERT_EQ(AnalizzaTestoProgramma(Testo, Preso), c.Preso) << c.Testo;
        if (!c.Preso)
            continue;
        EXPECT_EQ(Preso.Testo, QString::fromUtf8(c.Istruzione)) << c.Testo;
        EXPECT_EQ(Preso.Parametri, c.Parametri) << c.Testo;
        const std::vector<TTestoSQL> Lunga = AnalizzaTestoSQL(PreparaTestoSQL(Testo));
        ASSERT_EQ(Lunga.size(), 1u) << c.Testo;
        EXPECT_EQ(Preso.Testo, Lunga[0].Testo) << c.Testo;
        EXPECT_EQ(Preso.Parametri, Lunga[0].Parametri) << c.Testo;
        EXPECT_EQ(Preso.Definizione, Lunga[0].Definizione) << c.Testo;
    }
    // An empty value is an empty text, never a null.
    TTestoSQL Vuoto;
    ASSERT_TRUE(AnalizzaTestoProgramma(QStringLiteral("update t set a = \"\""), Vuoto));
    EXPECT_FALSE(Vuoto.Parametri.at(0).toString().isNull());
}

// A text read again with other values in its literals binds its own values, in their places among
// the numbers, at every reading: the first, the one that keeps its shape, and those that find it
// kept, by its shape or as it stands. Names and values holding a delimiter or an end of statement
// keep their shape; a value holding the shapes' own mark is read the long way, just as right.
TEST(TestLibDBTesto, OgniLetturaLegaIValoriDelProprioTesto) {
    const struct {
        const char* Forma; // %1, %2: a literal's place
        bool Script;
        QStringList Istruzioni;
        // Where each literal's value goes among the parameters of its statement; the numbers bind
        // the values given beside them.
        QList<QVariantList> Numeri;
    } Casi[] = {
        {"select * from t where a = %1 and n = 5 and b = %2", false, {"select * from t where a = ? and n = ? and b = ?"},
         {{QVariant(), qlonglong(5), QVariant()}}},
        {"select \"it's\", [x'y] from t where a = %1and b = %2", false,
         {"select \"it's\", \"x'y\" from t where a = ? and b = ?"}, {{QVariant(), QVariant()}}},
        {"insert into t values (%1, 3); delete from t where a = %2", true,
         {"insert into t values (?, ?)", " delete from t where a = ?"}, {{QVariant(), qlonglong(3)}, {QVariant()}}},
    };
    const QStringList Valori[] = {{QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("x")},
                                  {QStringLiteral(""), QStringLiteral("O'Brien;--?\x01")},
                                  {QStringLiteral("\"[']"), QStringLiteral("")},
                                  {QStringLiteral("BNCLRA70B41F205X"), QStringLiteral("y")},
                                  // the first text again, as it stands: found whole at its third reading
                                  {QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("x")},
                                  {QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("x")},
                                  {QStringLiteral(""), QStringLiteral("O'Brien;--?\x01")}};
    for (const auto& c : Casi)
        for (const QStringList& v : Valori) {
            QString Testo = QString::fromUtf8(c.Forma);
            for (qsizetype i = 0; i < v.size(); ++i)
                Testo.replace(QStringLiteral("%") + QString::number(i + 1),
                              u'\'' + QString(v[i]).replace(u'\'', QStringLiteral("''")) + u'\'');
            const std::vector<TTestoSQL> Parti = AnalizzaTestoSQL(Testo, c.Script);
            ASSERT_EQ(Parti.size(), size_t(c.Istruzioni.size())) << qPrintable(Testo);
            qsizetype Letterale = 0;
            for (size_t s = 0; s < Parti.size(); ++s) {
                EXPECT_EQ(Parti[s].Testo, c.Istruzioni[qsizetype(s)]) << qPrintable(Testo);
                QVariantList Attesi = c.Numeri[qsizetype(s)];
                for (QVariant& a : Attesi)
                    if (!a.isValid())
                        a = v[Letterale++];
                EXPECT_EQ(Parti[s].Parametri, Attesi) << qPrintable(Testo);
            }
        }
    // The program's own text, whose values stand between double quotes, the same way.
    for (const QStringList& v : Valori) {
        const QString Testo = QStringLiteral("update [t] set a = \"%1\", n = 5 where b = \"%2\"")
                                  .arg(QString(v[0]).replace(u'"', QStringLiteral("\"\"")),
                                       QString(v[1]).replace(u'"', QStringLiteral("\"\"")));
        TTestoSQL Preso;
        ASSERT_TRUE(AnalizzaTestoProgramma(Testo, Preso)) << qPrintable(Testo);
        EXPECT_EQ(Preso.Testo, QStringLiteral("update \"t\" set a = ?, n = ? where b = ?")) << qPrintable(Testo);
        EXPECT_EQ(Preso.Parametri, (QVariantList{v[0], qlonglong(5), v[1]})) << qPrintable(Testo);
    }
    // A text refused is refused at every reading: nothing of it is kept.
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(AnalizzaTestoSQL(QStringLiteral("select * from t where a = 'x%1'; drop table t").arg(i)),
                     EUniError);
}

// A text read by its shape binds what the long reading of the same text binds, whatever its numbers
// (negative, decimal, with an exponent, too large for their type, glued to a word) and whether the
// statement binds them or copies them (a column's number, a sum, a limit): each shape is read again
// and again with other values, so that it is kept and then found, and each text twice, so that it is
// also found whole. The long reading is the same text's under a table's name never seen before.
TEST(TestLibDBTesto, UnTestoLettoPerFormaLegaQuelloCheLegaLaLetturaPerEsteso) {
    const struct {
        const char* Forma; // {T}: the table's name; %1 to %3: the values
        bool Script;
    } Forme[] = {
        {"select * from {T} where a = %1 and n = %2 and b = %3", false},
        {"insert into {T} (a, b, c) values (%1, %2, %3)", false},
        {"select %1 as x, a from {T} where k = %2 and j < %3 limit 5", false},
        {"update {T} set a = %1, b = b + %2 where c >= %3", false},
        {"insert into {T} values (%1, 3); delete from {T} where a = %2 or a = %3", true},
        {"create table {T} (a decimal(%1,5), b varchar(20) default %2, c int default %3)", false},
    };
    // {G}: the round, so that each round's texts are new ones of the same shapes.
    const QStringList Valori[] = {
        {"5", "'x{G}'", "-12"},       {"7{G}", "''", "3.25"},     {"'O''Brien'", "1e{G}", ".5"},
        {"+8", "12{G}", "1"},         {"+7", "9999999999999999999{G}", "0"},
        {"5", "'x'", "-1{G}"},        {"12", "'y;--?{G}'", "-1"}, {"1abc", "2", "3{G}"},
        {"-0.{G}", "'a'", "1E-2"},    {"15", "6", "'\x01{G}\x02'"},
    };
    int Nuove = 0;
    const auto Letto = [](const QString& Testo, bool Script) {
        QStringList Parti;
        for (const TTestoSQL& t : AnalizzaTestoSQL(Testo, Script)) {
            QStringList Valori;
            for (const QVariant& v : t.Parametri)
                Valori << QString::fromUtf8(v.typeName()) + u':' + v.toString();
            Parti << t.Testo + QStringLiteral(" | ") + Valori.join(u',');
        }
        return Parti;
    };
    for (int Giro = 0; Giro < 3; ++Giro)
        for (const auto& f : Forme)
            for (const QStringList& v : Valori) {
                QString Testo = QString::fromUtf8(f.Forma);
                for (qsizetype i = 0; i < v.size(); ++i)
                    Testo.replace(QStringLiteral("%") + QString::number(i + 1), v[i]);
                Testo.replace(QStringLiteral("{G}"), QString::number(Giro));
                const QString Nome = QStringLiteral("nuova_%1").arg(++Nuove);
                const QStringList Atteso =
                    Letto(QString(Testo).replace(QStringLiteral("{T}"), Nome), f.Script).replaceInStrings(Nome, QStringLiteral("t"));
                Testo.replace(QStringLiteral("{T}"), QStringLiteral("t"));
                EXPECT_EQ(Letto(Testo, f.Script), Atteso) << qPrintable(Testo);
                EXPECT_EQ(Letto(Testo, f.Script), Atteso) << qPrintable(Testo);
            }
}

// Which returns a write names: the values a statement gives key1 in the rows it writes, read from
// the session text as the program and the datasets write it; what the text does not say is
// unknown (nullopt), never an empty list.
TEST(TestLibDBTesto, ValoriDellaColonnaScrittiDaUnaIstruzione) {
    struct TCaso {
        const char* Testo;
        std::optional<QStringList> Attesi;
    };
    const QStringList A{QStringLiteral("A")}, AB{QStringLiteral("A"), QStringLiteral("B")};
    const TCaso Casi[] = {
        {"delete from t where key1 = 'A'", A},
        {"delete t where key1 = 'A' and key2 = 3", A},
        {"delete from t where key2 = 3 and (key1 = 'A')", A},
        {"delete from t where (key1 = 'A' and key2 = 1)", A},
        {"delete from t where 'A' = key1", A},
        {"delete from t where upper(key1) = 'A'", A},
        {"delete from t where t.key1 = 'A'", A},
        {"delete from t where \"key1\" = 'A' and \"key2\" is null and rowid = 7", A},
        {"delete from t where key1 in ('A', 'B')", AB},
        {"delete from t where key1 is null", QStringList()},
        {"update t set a = 1, b = 'x' where key1 = 'A'", A},
        {"update t set key1 = 'B' where key1 = 'A'", QStringList{QStringLiteral("B"), QStringLiteral("A")}},
        {"update t as x set a = a + 1 where x.key1 = 'A'", A},
        {"insert into t (key1, a) values ('A', 1)", A},
        {"insert into t (a, \"key1\") values (1, 'A'), (2, 'B')", AB},
        {"insert into t (key1, a) values (null, 1)", QStringList()},
        {"insert into t (a, b) values (1, 2)", QStringList()},
        {"insert into t default values", QStringList()},
        {"insert or replace into t (key1) values ('A')", A},
        // What the text does not say: any return may be written.
        {"delete from t", std::nullopt},
        {"delete from t where key2 = 3", std::nullopt},
        {"delete from t where key1 = 'A' or key2 = 3", std::nullopt},
        {"delete from t where key1 like 'A%'", std::nullopt},
        {"delete from t where key1 >= 'A'", std::nullopt},
        {"delete from t where not key1 = 'A'", std::nullopt},
        {"delete from t where key1 in (select key1 from u)", std::nullopt},
        {"delete from t where key10 = 'A'", std::nullopt},
        {"update t set key1 = upper(key1) where key1 = 'A'", std::nullopt},
        {"update t set a = 1", std::nullopt},
        {"update t set a = 1 from u where t.key1 = 'A'", std::nullopt},
        {"insert into t select * from u where key1 = 'A'", std::nullopt},
        {"insert into t (key1, a) select key1, a from u", std::nullopt},
        {"insert into t (key1) values (lower('A'))", std::nullopt},
        {"insert into t values ('A', 1)", std::nullopt},
        {"select * from t where key1 = 'A'", std::nullopt},
    };
    for (const TCaso& c : Casi) {
        const auto parti = AnalizzaTestoSQL(QString::fromUtf8(c.Testo));
        ASSERT_EQ(parti.size(), 1u) << c.Testo;
        const std::optional<QVariantList> valori = ValoriColonnaScritta(parti.front(), u"KEY1");
        std::optional<QStringList> letti;
        if (valori) {
            letti.emplace();
            for (const QVariant& v : *valori)
                *letti << v.toString();
        }
        EXPECT_EQ(letti, c.Attesi) << c.Testo;
    }
}
