// Tables and indexes made from table definitions, on both engines.

#include "tests/support/ModelloTest.h"
#include "database/sessione/LibDBValori.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibGlobals.h"

namespace {

// IdRes 498 of the model ("appunti.res"), whose text each test replaces.
constexpr int IdResProva = 498;

// Builds the text of a table definition: a [globale] section naming the table, then one section
// for each column in list order. Globale is put in before the first column, so its lines still
// belong to [globale]; "Index=0\r\n" is passed that way.
QString Definizione(const QString& Tabella, const QStringList& Colonne, const QString& Globale = {}) {
    QString t = QStringLiteral("[globale]\r\nFileDBF=") + Tabella + QStringLiteral("\r\n") + Globale;
    int i = 1;
    for (const QString& c : Colonne) {
        // The name and the letter must both be present, since p[0] and p[1] are read unchecked.
        // The length may be left out: "key1:A:16" gives LenCampo=16, "key2:S" gives LenCampo=0.
        const QStringList p = c.split(u':'); // name:letter[:length]
        t += QStringLiteral("\r\n[") + p[0] + QStringLiteral("]\r\nPosizione=") + QString::number(i++) +
             QStringLiteral("\r\nTipoCampo=") + p[1] + QStringLiteral("\r\nLenCampo=") +
             p.value(2, QStringLiteral("0")) + QStringLiteral("\r\n");
    }
    return t;
}

} // namespace

class TestLibDBTabelleDefinizioni : public TModelloTest {};

// The cases cover what decides the index: key1 with key2 gives a plain one, key1 alone a unique
// one, key1 alone with Index=0 a plain one, and no key1 gives none.
TEST_P(TestLibDBTabelleDefinizioni, CreaTabellaDaDefinizioneEIlSuoIndice) {
    ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
    struct TCaso {
        const char* Nome;
        QStringList Colonne;
        const char* Globale;
        bool IndiceCreato;
        bool Unico;
    };
    const TCaso Casi[] = {
        {"elementi",
         {QStringLiteral("key1:A:16"), QStringLiteral("key2:S"), QStringLiteral("imp:N")},
         "",
         true,
         false},
        {"singolo", {QStringLiteral("key1:A:16"), QStringLiteral("imp:N")}, "", true, true},
        {"senza_unico", {QStringLiteral("key1:A:16"), QStringLiteral("imp:N")}, "Index=0\r\n", true, false},
        {"senza_key1", {QStringLiteral("codice:A:5"), QStringLiteral("imp:N")}, "", false, false},
    };
    for (const TCaso& c : Casi) {
        const QString Nome = QString::fromLatin1(c.Nome);
        // The same resource is rewritten at each turn, so one IdRes creates a different table each
        // time.
        ASSERT_TRUE(CambiaDefinizione(QStringLiteral("appunti.res"),
                                      Definizione(Nome, c.Colonne, QString::fromLatin1(c.Globale))))
            << MessaggiMostrati();
        // Drops the events of the loading and of earlier turns, so that the count below covers
        // this creation alone.
        Eventi.clear();
        ASSERT_TRUE(UniDB->CreaTabella(IdResProva, QString(), QString(), true, true))
            << c.Nome << MessaggiMostrati();
        EXPECT_EQ(Eventi.size(), 2);
        // EXPECT_EQ lets the test go on after a wrong count, so the elements are read only when
        // both exist.
        if (Eventi.size() == 2) {
            EXPECT_EQ(Eventi[0], (std::pair<quint32, qint32>(MSG_BEFORE_CREATE_FILE_DBF, IdResProva)));
            EXPECT_EQ(Eventi[1], (std::pair<quint32, qint32>(MSG_AFTER_CREATE_FILE_DBF, IdResProva)));
        }
        // The index is expected straight after CreaTabella, before any explicit request for it.
        // Asking again on the next line still returns true when it exists, and false for the table
        // without key1.
        EXPECT_EQ(UniDB->EsisteIndice(Nome), c.IndiceCreato) << c.Nome;
        EXPECT_EQ(UniDB->CreaIndiceDaIdRes(IdResProva), c.IndiceCreato) << c.Nome;
        if (!c.IndiceCreato)
            continue;
        // A unique index refuses a second row of the same return.
        ASSERT_TRUE(InsertValoreCampo(Nome, {QStringLiteral("key1")}, {QStringLiteral("A")}));
        // The second value differs from the first only in case, so a unique index must refuse "a"
        // after "A".
        EXPECT_EQ(InsertValoreCampo(Nome, {QStringLiteral("key1")}, {QStringLiteral("a")}), !c.Unico)
            << c.Nome;
    }
}

TEST_P(TestLibDBTabelleDefinizioni, CreaTabellaDaDefinizioneNonToccaUnaTabellaEsistente) {
    ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
    ASSERT_TRUE(CambiaDefinizione(QStringLiteral("appunti.res"),
                                  Definizione(QStringLiteral("esistente"), {QStringLiteral("key1:A:16")})));
    ASSERT_TRUE(UniDB->CreaTabella(IdResProva, QString(), QString(), false, false));
    ASSERT_TRUE(
        InsertValoreCampo(QStringLiteral("esistente"), {QStringLiteral("key1")}, {QStringLiteral("A")}));
    EXPECT_FALSE(UniDB->CreaTabella(IdResProva, QString(), QString(), false, false));
    // The row put in before the second call is still there, so the refused creation did not empty
    // or remake the table.
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("esistente")), 1);
    // Its index, from the stored definition file; a definition whose table is missing has
    // nothing to index.
    EXPECT_FALSE(UniDB->EsisteIndice(QStringLiteral("esistente")));
    EXPECT_TRUE(UniDB->CreaIndiceDaFileRes(QStringLiteral("appunti.res")));
    EXPECT_TRUE(UniDB->EsisteIndice(QStringLiteral("esistente")));
    ASSERT_TRUE(UniDB->EliminaTabella(QStringLiteral("esistente")));
    // With the table gone the call still returns true: having nothing to index is no failure.
    EXPECT_TRUE(UniDB->CreaIndiceDaFileRes(QStringLiteral("appunti.res")));
}

TEST_P(TestLibDBTabelleDefinizioni, NomiDiTabellaFinoA28Caratteri) {
    ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
    const QString Nome28 = QStringLiteral("t").repeated(28);
    ASSERT_TRUE(
        CambiaDefinizione(QStringLiteral("appunti.res"), Definizione(Nome28, {QStringLiteral("key1:A:16")})));
    EXPECT_TRUE(UniDB->CreaTabella(IdResProva, QString(), QString(), false, false)) << MessaggiMostrati();
    // Clears what was shown so far, so that the message looked for below comes from the refused
    // creation.
    RisponditoreTest().Azzera();
    // The stored definition still holds the 28-character name; the 29-character one comes from the
    // argument, so the limit is checked there too.
    EXPECT_FALSE(UniDB->CreaTabella(IdResProva, QString(), Nome28 + u't', false, false));
    EXPECT_NE(MessaggiMostrati().find("Nome tabella troppo lungo (Max = 28)"), std::string::npos);
    EXPECT_FALSE(UniDB->EsisteTabella(Nome28 + u't', false));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBTabelleDefinizioni);
