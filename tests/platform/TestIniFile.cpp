/*
 * Exercises the INI reader and writer on text held in memory and on real files. Lookups must
 * ignore case while listing and saving keep names as written, and a missing key gives the caller's
 * default. The file tests compare exact bytes, because a load settles the encoding that a later
 * save has to use. The remaining tests cover how numbers read as booleans and how far a deletion
 * reaches.
 */
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(IniFile, KeysAndSectionsIgnoreCaseAndDuplicatesStayInOrder) {
    TIniFile ini;
    ini.CaricaDaTesto(QStringLiteral("[Globale]\r\nNome=uno\r\n[campo]\r\nTipo=T\r\n[CAMPO]\r\nTipo=N\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GLOBALE"), QStringLiteral("nome")), QStringLiteral("uno"));
    // Sections whose names differ only in case are not merged: both are listed, in file order and
    // with their own spelling.
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Globale"), QStringLiteral("campo"), QStringLiteral("CAMPO")}));
    // Of the two matching sections the first one answers, so the result is T and not N.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Campo"), QStringLiteral("TIPO")), QStringLiteral("T"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Globale"), QStringLiteral("manca"), 7), 7);
}

TEST(IniFile, SavesWindows1252WithCrLfAndReadsItBack) {
    TCartellaTest dir;
    const QString nome = dir.Percorso(QStringLiteral("prova.ini"));
    TIniFile ini;
    ini.WriteString(QStringLiteral("Sezione"), QStringLiteral("Città"), QString::fromUtf8("Forlì €"));
    ini.WriteBool(QStringLiteral("Sezione"), QStringLiteral("Flag"), true);
    ASSERT_TRUE(ini.SalvaSuFile(nome));

    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A boolean is stored as 1, and a blank line closes the section. The accented letters and the
    // euro sign take one byte each.
    EXPECT_EQ(f.readAll(), QByteArray("[Sezione]\r\nCitt\xe0=Forl\xec \x80\r\nFlag=1\r\n\r\n"));

    TIniFile letto(nome);
    EXPECT_EQ(letto.ReadString(QStringLiteral("sezione"), QString::fromUtf8("città")), QString::fromUtf8("Forlì €"));
    EXPECT_TRUE(letto.ReadBool(QStringLiteral("Sezione"), QStringLiteral("flag")));
}

// A file written by hand is read in the encoding it was saved in, and a save writes it back in
// that encoding: UTF-8 only when its bytes are valid UTF-8 and the reader allows for it, and
// Windows-1252 otherwise (text that is both, plain ASCII, stays the program's own).
TEST(IniFile, UnFileScrittoAManoSiRileggeERiscriveNellaSuaCodifica) {
    TCartellaTest dir;
    const QString nome = dir.Percorso(QStringLiteral("scritto.cfg"));
    const QString Cartella = QString::fromUtf8("/srv/Studio Nicolò & C/dati");
    const QString Testo = QStringLiteral("[App]\r\nBaseDir=") + Cartella + QStringLiteral("\r\n\r\n");
    const QByteArray Utf8 = Testo.toUtf8();
    // The byte F2 followed by a space cannot be valid UTF-8, so this file is read as Windows-1252
    // even where UTF-8 is allowed for.
    const QByteArray Cp1252 = QByteArray("[App]\r\nBaseDir=/srv/Studio Nicol\xf2 & C/dati\r\n\r\n");
    // In the expected bytes chopped(2) drops the closing blank line, because a new key goes right
    // after the section's last one and before that line. A leading UTF-8 mark settles the encoding
    // even with RiconosciUtf8 false. Without mark or permission the two bytes of ò read as two
    // characters, Ã and ².
    const struct {
        const char* Nome;
        QByteArray Dati;
        bool RiconosciUtf8;
        QString Letto;
        QByteArray Riscritto; // after a value of its own is added: "Già=sì"
    } Casi[] = {
        {"UTF-8 riconosciuto", Utf8, true, Cartella, Utf8.chopped(2) + "Gi\xc3\xa0=s\xc3\xac\r\n\r\n"},
        {"Windows-1252 dove si riconosce UTF-8", Cp1252, true, Cartella,
         Cp1252.chopped(2) + "Gi\xe0=s\xec\r\n\r\n"},
        {"UTF-8 con la sua marca", "\xEF\xBB\xBF" + Utf8, false, Cartella,
         "\xEF\xBB\xBF" + Utf8.chopped(2) + "Gi\xc3\xa0=s\xc3\xac\r\n\r\n"},
        {"UTF-8 dove non lo si riconosce",
         Utf8,
         false,
         QString::fromUtf8("/srv/Studio NicolÃ² & C/dati"),
         {}},
        {"solo ASCII", "[App]\r\nBaseDir=/srv/dati\r\n\r\n", true, QStringLiteral("/srv/dati"),
         "[App]\r\nBaseDir=/srv/dati\r\nGi\xe0=s\xec\r\n\r\n"},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        ScriviFileTest(nome, c.Dati);
        TIniFile ini;
        ASSERT_TRUE(ini.CaricaDaFile(nome, c.RiconosciUtf8));
        EXPECT_EQ(ini.ReadString(QStringLiteral("App"), QStringLiteral("BaseDir")), c.Letto);
        // An empty Riscritto marks a case where only the reading is checked.
        if (c.Riscritto.isEmpty())
            continue;
        ini.WriteString(QStringLiteral("App"), QString::fromUtf8("Già"), QString::fromUtf8("sì"));
        // Salva takes no name: it writes to the file that was loaded.
        ASSERT_TRUE(ini.Salva());
        EXPECT_EQ(LeggiFileTest(nome), c.Riscritto);
    }
}

// Any whole number but 0 is true and 0 is false, whatever the default; only a missing or empty
// value gives the default.
TEST(IniFile, ReadBoolReadsNumbersAsTheyStandWhateverTheDefault) {
    TIniFile ini;
    ini.CaricaDaTesto(QStringLiteral("[s]\ndue=2\nmeno=-1\nzero=0\nvuoto=\n"));
    // Both defaults are tried so that a value really read can be told from a default handed back:
    // with false alone, "zero" would pass even if it were ignored.
    for (const bool Default : {false, true}) {
        SCOPED_TRACE(Default);
        EXPECT_TRUE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("due"), Default));
        EXPECT_TRUE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("meno"), Default));
        EXPECT_FALSE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("zero"), Default));
        EXPECT_EQ(ini.ReadBool(QStringLiteral("s"), QStringLiteral("vuoto"), Default), Default);
        EXPECT_EQ(ini.ReadBool(QStringLiteral("s"), QStringLiteral("manca"), Default), Default);
    }
}

TEST(IniFile, EraseAndDeleteTouchOnlyTheirTarget) {
    TIniFile ini;
    ini.CaricaDaTesto(QStringLiteral("[a]\nx=1\ny=2\n[b]\nx=3\n"));
    // The names are given in the other case on purpose: deletion must match as loosely as reading
    // does.
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("X"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("a")), QStringList{QStringLiteral("y")});
    ini.EraseSection(QStringLiteral("B"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("b")));
    // Section a and its remaining key must outlive the removal of b.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("a"), QStringLiteral("Y")));
}
