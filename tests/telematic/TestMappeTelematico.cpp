// The field maps: a map's lines taken apart, every format of an item in one table, the pieces of a
// long value, and the small value routines.

#include "telematic/LibMappeTelematico.h"

#include <gtest/gtest.h>

namespace test_mappe_telematico {

// Checks how a map's line and a field's value become the fixed-width items of the telematic file,
// using literal text and no database. Voce reduces FormattaVoce's result to a plain string, with a
// marker when no item is produced, so one table can compare both outcomes. The cases then go from
// a single item to RigheVoce, which wraps items in a record prefix and splits long values, to
// LeggiMappa, which parses the map text, and last to the small value routines. No state is shared
// between the cases, so they can run in any order.
QString Voce(const char* Codice, const char* Valore, const char* Formato, const char* c4 = "", const char* c5 = "",
             const char* c6 = "") {
    const auto v = FormattaVoce(QLatin1String(Codice), QLatin1String(Valore), QLatin1String(Formato),
                                QLatin1String(c4), QLatin1String(c5), QLatin1String(c6));
    return v ? v->Voce : QStringLiteral("<nessuna>");
}

// Every format on the values the maps give it (the program's text: "1234,56", "dd/mm/yyyy").
TEST(TestMappeTelematico, FormatiDelleVoci) {
    // Must stay the same text that Voce returns for an empty result, or the cases expecting no
    // item would fail.
    const QString Nessuna = QStringLiteral("<nessuna>");
    // The value is padded on the left to 16 characters after the 8-character code, so "1234" gets
    // 12 blanks before it. An empty value gives 16 blanks, which is still an item and differs from
    // Nessuna.
    const auto Destra = [](const char* Valore) -> QString { return QStringLiteral("RP001001") + QString::fromLatin1(Valore).rightJustified(16); };
    // Left-aligned items get no trailing blanks, so their length follows the value.
    const auto Sinistra = [](const char* Valore) -> QString { return QStringLiteral("RP001001") + QString::fromLatin1(Valore); };
    const struct {
        const char* Formato;
        const char* Valore;
        QString Atteso;
        // The meaning depends on the format. For UG, c4 is the value to match, c5 the text written
        // and c6 the alignment; for C, c4 is the constant written whatever the value and c5 the
        // alignment. "SX" aligns left, empty aligns right.
        const char *c4 = "", *c5 = "", *c6 = "";
    } Casi[] = {
        {"NU", "1234,56", QStringLiteral("RP001001            1234")},
        {"NP", "1234", Destra("1234")},
        {"NU", "0", Nessuna},
        {"NU", "", Nessuna},
        {"NU", "0,000", Nessuna},
        {"FZ", "0", QStringLiteral("RP001001               0")},
        {"FZ", "", Destra("")},
        {"O", "0", Destra("0000")},
        {"O", "", Destra("")},
        {"O", "12", Destra("12")},
        {"D", "25/12/2024", Destra("25122024")},
        {"DT", "25/12/2024", Destra("25122024")},
        {"D4", "25/12/2024", Destra("2512")},
        {"D6", "25/12/2024", Destra("122024")},
        {"CB", "X", Destra("1")},
        {"CB", "", Nessuna},
        {"$", "12.500", Destra("12,5")},
        {"PC", "7.000", Destra("7")},
        {"$", "12,5", Destra("12,5")},
        {"QU", "50", Destra("50,00")},
        {"VP", "33,5", Destra("33,5")},
        {"Q", "33.333", Sinistra("33,33")},
        {"UG", "S", Sinistra("1"), "S", "1", "SX"},
        {"UG", "N", Nessuna, "S", "1", "SX"},
        {"UG", "S", Destra("1"), "S", "1", ""},
        {"C", "qualsiasi", Sinistra("K"), "K", "SX"},
        {"C", "qualsiasi", Destra("K"), "K", ""},
        {"N2", "5", Destra("05")},
        {"N3", "5", Destra("005")},
        {"N11", "123", Destra("00000000123")},
        {"N2", "123", Destra("123")},
        {"N1", "123", Destra("3")},
        {"N1", "7", Destra("7")},
        {"N", "42", Destra("42")},
        {"P", "02-1234567", Sinistra("02")},
        {"L", "02-1234567", Sinistra("1234567")},
        {"L", "0212345", Sinistra("0212345")},
        {"AN", "Testo", Sinistra("Testo")},
        {"CF", "RSSMRA45C12F205C", Sinistra("RSSMRA45C12F205C")},
        {"", "Testo", Sinistra("Testo")},
        {"XY", "Testo", Sinistra("Testo")},
    };
    for (const auto& c : Casi)
        EXPECT_EQ(Voce("RP001001", c.Valore, c.Formato, c.c4, c.c5, c.c6), c.Atteso)
            << c.Formato << " on \"" << c.Valore << "\"";
    // The result is dereferenced unchecked, so the value must be one that yields an item. NU drops
    // ",56" and the flag is the trace left of that loss.
    EXPECT_TRUE(FormattaVoce(QStringLiteral("RP001001"), QStringLiteral("1234,56"), QStringLiteral("NU"))->DecimaliTroncati);
    EXPECT_FALSE(FormattaVoce(QStringLiteral("RP001001"), QStringLiteral("1234"), QStringLiteral("NU"))->DecimaliTroncati);
    for (const char* f : {"NU", "O", "FZ", "UG", "N11", "AN", ""})
        EXPECT_TRUE(FormatoConosciuto(QLatin1String(f))) << f;
    // FormattaVoce still writes an XY value as plain text, so this check is what tells an unknown
    // format from AN.
    EXPECT_FALSE(FormatoConosciuto(QStringLiteral("XY")));
}

// A value longer than 16 characters: 16, then pieces of 15 after "+".
TEST(TestMappeTelematico, ValoriLunghi) {
    // 35 characters split as 16 + 15 + 4; each continuation repeats the code, and its "+" takes
    // the first of the 16 places.
    const QString Trentacinque = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678");
    EXPECT_EQ(RigheVoce(QStringLiteral("1"), QStringLiteral("RP001002"), Trentacinque, QStringLiteral("AN")),
              (QStringList{QStringLiteral("1|RP001002ABCDEFGHIJKLMNOP|"), QStringLiteral("1|RP001002+QRSTUVWXYZ01234|"),
                           QStringLiteral("1|RP001002+5678|")}));
    const QString Quaranta = Trentacinque + QStringLiteral("abcde");
    const QStringList Righe = RigheVoce(QStringLiteral("2"), QStringLiteral("RP001002"), Quaranta, QString());
    ASSERT_EQ(Righe.size(), 3);
    EXPECT_EQ(Righe[2], QStringLiteral("2|RP001002+5678abcde|")) << "16, 15 and the last 9";
    EXPECT_EQ(RigheVoce(QStringLiteral("1"), QStringLiteral("RP001002"), QStringLiteral("breve"), QStringLiteral("AN")),
              QStringList{QStringLiteral("1|RP001002breve|")});
    // A lone "0" yields no line even under the text format AN.
    EXPECT_TRUE(RigheVoce(QStringLiteral("1"), QStringLiteral("RP001002"), QStringLiteral("0"), QStringLiteral("AN")).isEmpty());
}

// A map's lines: short ones skipped but counted, a column that is not a number reported with its
// code, file and line, the fields after the format kept.
TEST(TestMappeTelematico, LetturaDellaMappa) {
    // The text mixes both line endings and has six lines, of which four are kept: the empty second
    // and the short fourth are dropped.
    const TMappa m = LeggiMappa(QStringLiteral("ZOV-2025-rp"),
                                QStringLiteral("RP001001|5|NU|\r\n\r\nRP001002|abc|AN|\nxx|1|\nRP002001| 7 |UG|S|1|SX|\nRP003001|8\n"));
    ASSERT_EQ(m.Righe.size(), 4u);
    EXPECT_EQ(m.Righe[0].Codice, QStringLiteral("RP001001"));
    EXPECT_EQ(m.Righe[0].Colonna, 5);
    EXPECT_EQ(m.Righe[0].Formato, QStringLiteral("NU"));
    // Numbered from 1 in the source text, so the dropped empty line still counts and messages
    // point at the real line.
    EXPECT_EQ(m.Righe[1].Riga, 3);
    // A line with a bad column stays in the list with column 0, besides being reported in Errori.
    EXPECT_EQ(m.Righe[1].Colonna, 0);
    EXPECT_EQ(m.Errori, (QStringList{QStringLiteral("Errore nella riga con id: RP001002 nfile: ZOV-2025-rp riga: 3"),
                                     QStringLiteral("Errore nella riga con id: RP003001 nfile: ZOV-2025-rp riga: 6")}));
    EXPECT_EQ(m.Righe[2].Colonna, 7);
    EXPECT_EQ(m.Righe[2].Campo4, QStringLiteral("S"));
    EXPECT_EQ(m.Righe[2].Campo5, QStringLiteral("1"));
    EXPECT_EQ(m.Righe[2].Campo6, QStringLiteral("SX"));
    EXPECT_EQ(m.Righe[3].Codice, QStringLiteral("RP003001"));
    EXPECT_EQ(m.Righe[3].Colonna, 0) << "a field without its \"|\" reads as empty, which is no number";

    QString Riga = QStringLiteral("AB|CD");
    EXPECT_EQ(TrattaLinea(Riga), QStringLiteral("AB"));
    EXPECT_EQ(Riga, QStringLiteral("CD"));
    // Without a "|" the call returns empty and leaves the text as it was, so a loop waiting for
    // the text to run out would never end.
    EXPECT_EQ(TrattaLinea(Riga), QString());
    EXPECT_EQ(Riga, QStringLiteral("CD"));
}

TEST(TestMappeTelematico, RoutineDeiValori) {
    EXPECT_EQ(AddZeri(7, 3), QStringLiteral("007"));
    // The width is a minimum: longer numbers are not cut.
    EXPECT_EQ(AddZeri(1234, 3), QStringLiteral("1234"));
    EXPECT_EQ(__TrasformoBarrata(QStringLiteral("X")), QStringLiteral("1"));
    // Only the capital X counts as ticked.
    EXPECT_EQ(__TrasformoBarrata(QStringLiteral("x")), QStringLiteral("0"));
    EXPECT_EQ(TrasformoData(QStringLiteral("01/02/2024")), QStringLiteral("01022024"));
    EXPECT_EQ(TrasformoTel(QStringLiteral(" 02-12.34/5 ")), QStringLiteral("0212345"));
    EXPECT_EQ(DammiMMAAAA(QStringLiteral("01/02/2024")), QStringLiteral("022024"));
    // Day and month need two digits each; otherwise the result is empty.
    EXPECT_EQ(DammiMMAAAA(QStringLiteral("1/2/2024")), QString());
    EXPECT_EQ(TrasformoMMAAAA(QStringLiteral("02"), QStringLiteral("98")), QStringLiteral("021998"));
    EXPECT_EQ(TrasformoMMAAAA(QStringLiteral("02"), QStringLiteral("2024")), QStringLiteral("022024"));
    EXPECT_EQ(CheckDec(QStringLiteral("12.500")), QStringLiteral("12,5"));
    EXPECT_EQ(CheckDec(QStringLiteral("7.000")), QStringLiteral("7"));
    EXPECT_EQ(CheckQuota(QStringLiteral("33.333")), QStringLiteral("33,33"));
    EXPECT_EQ(CheckQuota(QStringLiteral("50")), QStringLiteral("50,00"));
    // Only a whole number gains ",00"; a single decimal is not padded.
    EXPECT_EQ(CheckQuota(QStringLiteral("50,5")), QStringLiteral("50,5"));
    QString p, n;
    // The first separator splits prefix from number, and the later "-" is just removed.
    Telefono(QStringLiteral("02/123-45"), p, n);
    EXPECT_EQ(p, QStringLiteral("02"));
    EXPECT_EQ(n, QStringLiteral("12345"));
    Telefono(QStringLiteral("0212345"), p, n);
    // p still held "02" from the call before, so this also shows that the prefix is cleared when
    // there is no separator.
    EXPECT_EQ(p, QString());
    EXPECT_EQ(n, QStringLiteral("0212345"));
    EXPECT_EQ(TrattaNumeroTelefono(QStringLiteral("02-1"), QStringLiteral("Z")), QString());
}

} // namespace test_mappe_telematico
