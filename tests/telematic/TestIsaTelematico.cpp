// The final phase of a supply: the ISA program's records of the flagged taxpayers merged into the
// work supply, or the work supply copied as it is; and every way the transfer file can fail it.

#include "framework/LibGlobals.h"
#include "telematic/LibUnisciTelematici.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/TestSupport.h"
#include "tests/telematic/FornituraTest.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace test_isa_telematico {

using namespace fornitura_test;

const QString X = QStringLiteral("RSSMRA45C12F205C");
const QString Y = QStringLiteral("01234567890");
const QString V = QStringLiteral("VRDGNN80A01H501U");
const QString Estraneo = QStringLiteral("BNCLGU70A01F205X");

class TestIsaTelematico : public TFileFornituraTest {
protected:
    void SetUp() override {
        TFileFornituraTest::SetUp();
        File(QStringLiteral("REDTMP"), Supply);
    }

    void Trasferimento(const QByteArray& Dati) { ScriviFileTest(NomeFileISA(), Dati); }
    bool Genera(const QStringList& ListaISA) {
        return generazionetelematico(Lavoro, Finale, ListaISA, TFileIntero::SoloSeLibero);
    }

    const QString Lavoro = Cartella.Percorso(QStringLiteral("REDTMP"));
    const QString Finale = Cartella.Percorso(QStringLiteral("1012_0007_ZOV.tel"));
    // The model's supply: three taxpayers, the module already renumbered.
    const QByteArray Supply = Record('A', {}, 0, "modello") + Record('B', Y.toLatin1()) +
                              Record('C', Y.toLatin1(), 1, "y") + Record('B', X.toLatin1()) +
                              Record('C', X.toLatin1(), 1, "x") + Record('B', V.toLatin1()) +
                              RecordZ("modello", 3, 2);
    // The ISA program's records: X's in lower case, Y's padded, and a taxpayer of no return.
    const QByteArray Isa = Record('P', X.toLower().toLatin1(), 1, "px") + Record('Q', ("   " + Y + "  ").toLatin1(), 1, "qy") +
                           Record('P', Estraneo.toLatin1(), 1, "estraneo") + Record('R', X.toLower().toLatin1(), 1, "rx");
};

// No flagged return: the final file is the work supply byte for byte.
TEST_F(TestIsaTelematico, SenzaIsaUnaCopia) {
    ASSERT_TRUE(Genera({}));
    EXPECT_EQ(LeggiFileTest(Finale), Supply);
    EXPECT_TRUE(TestiDialoghi().isEmpty());
}

// Two flagged taxpayers, written differently in the transfer file: their records join the
// supply, sorted with the model's, counted in Z; a record of a taxpayer outside the supply does
// not. A flagged taxpayer without records is named and the others are merged.
TEST_F(TestIsaTelematico, RecordUnitiEOrdinati) {
    Trasferimento(Isa);
    ASSERT_TRUE(Genera({X, Y, V}));
    EXPECT_EQ(Sommario(LeggiFileTest(Finale)),
              (QStringList{"A modello", "B " + Y + " 1 001", "C " + Y + " 1 001 y", "Q " + Y + " 1 001 qy",
                           "B " + X + " 1 001", "C " + X + " 1 001 x", "P " + X.toLower() + " 1 001 px",
                           "R " + X.toLower() + " 1 001 rx", "B " + V + " 1 001", "Z B3 C2 P1 Q1 R1"}));
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral(
                                   "Il file ISA non è stato trovato\r\nCodice fiscale: VRDGNN80A01H501U\r\n"
                                   "possibili cause:\r\nA) nel programma ISA non è stata inserita la posizione,\r\n\r\n"
                                   "B) nel frontespizio è stata erroneamente barrata la casella \"ISA\"")});
    // The single-taxpayer extract finds the padded, lower-case records too.
    const QString Estratto = Cartella.Percorso(QStringLiteral("XTMP"));
    ASSERT_TRUE(GetFileTelematicoISA2025(X, Estratto));
    EXPECT_EQ(Sommario(LeggiFileTest(Estratto)).size(), 2);
    EXPECT_FALSE(GetFileTelematicoISA2025(V, Estratto));
    EXPECT_FALSE(QFileInfo::exists(Estratto));
}

// A transfer file missing, without any flagged taxpayer's record, or not whole records: no final
// file, and the cause said.
TEST_F(TestIsaTelematico, TrasferimentoInutilizzabile) {
    const QString SetteRighe = QStringLiteral(
        "Il file ISA non è stato trovato o elaborato\r\npossibili cause:\r\n"
        "A) non è stato correttamente installato il programma fiscale ISA,\r\n\r\n"
        "B) nel programma ISA non è stata inserita la posizione,\r\n\r\n"
        "C) nel frontespizio è stata erroneamente barrata la casella \"ISA\"");
    const struct {
        const char* Nome;
        std::optional<QByteArray> Dati;
        QString UltimoMessaggio;
    } Casi[] = {
        {"mancante", std::nullopt, SetteRighe},
        {"senza i contribuenti", Record('P', Estraneo.toLatin1()), SetteRighe},
        {"1900 x k + 5", Isa + "12345",
         "Il file " + NomeFileISA() + " non è un file telematico: 7605 byte, non un multiplo di 1900\r\n"
                                      "Funzione: GetFileTelematicoISA2025"},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        QFile::remove(NomeFileISA());
        if (c.Dati)
            Trasferimento(*c.Dati);
        EXPECT_FALSE(Genera({X}));
        EXPECT_FALSE(QFileInfo::exists(Finale));
        ASSERT_FALSE(TestiDialoghi().isEmpty());
        EXPECT_EQ(TestiDialoghi().last(), c.UltimoMessaggio);
    }
}

} // namespace test_isa_telematico
