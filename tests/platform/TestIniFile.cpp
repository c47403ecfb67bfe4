#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(IniFile, KeysAndSectionsIgnoreCaseAndDuplicatesStayInOrder) {
    TIniFile ini;
    ini.CaricaDaTesto(QStringLiteral("[Globale]\r\nNome=uno\r\n[campo]\r\nTipo=T\r\n[CAMPO]\r\nTipo=N\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GLOBALE"), QStringLiteral("nome")), QStringLiteral("uno"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Globale"), QStringLiteral("campo"), QStringLiteral("CAMPO")}));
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
    EXPECT_EQ(f.readAll(), QByteArray("[Sezione]\r\nCitt\xe0=Forl\xec \x80\r\nFlag=1\r\n\r\n"));

    TIniFile letto(nome);
    EXPECT_EQ(letto.ReadString(QStringLiteral("sezione"), QString::fromUtf8("città")), QString::fromUtf8("Forlì €"));
    EXPECT_TRUE(letto.ReadBool(QStringLiteral("Sezione"), QStringLiteral("flag")));
}

// Any whole number but 0 is true and 0 is false, whatever the default; only a missing or empty
// value gives the default.
TEST(IniFile, ReadBoolReadsNumbersAsTheyStandWhateverTheDefault) {
    TIniFile ini;
    ini.CaricaDaTesto(QStringLiteral("[s]\ndue=2\nmeno=-1\nzero=0\nvuoto=\n"));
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
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("X"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("a")), QStringList{QStringLiteral("y")});
    ini.EraseSection(QStringLiteral("B"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("b")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("a"), QStringLiteral("Y")));
}
