// The record buffer of the supply: the four field writes, the reads, the closing bytes and the
// characters a record can hold.

#include "telematic/LibTelemBuffer.h"
#include "tests/support/DatabaseTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace test_telem_buffer {

// Each write on a fresh buffer, read back over its field.
TEST(TestTelemBuffer, ScritturaDeiCampi) {
    const struct {
        const char* Nome;
        std::function<void(TTelemBuffer&)> Scrivi;
        int Da, A;
        const char* Atteso;
    } Casi[] = {
        {"N corto", [](TTelemBuffer& b) { b.ScrivoBufferN(10, 5, "12"); }, 10, 5, "00012"},
        {"N vuoto", [](TTelemBuffer& b) { b.ScrivoBufferN(10, 5, ""); }, 10, 5, "00000"},
        {"N lungo", [](TTelemBuffer& b) { b.ScrivoBufferN(10, 5, "1234567"); }, 10, 6, "12345 "},
        {"NN", [](TTelemBuffer& b) { b.ScrivoBufferNN(10, 5, "7"); }, 10, 5, "    7"},
        {"NN vuoto", [](TTelemBuffer& b) { b.ScrivoBufferNN(10, 3, ""); }, 10, 3, "  0"},
        {"C pieno", [](TTelemBuffer& b) { b.ScrivoBufferC(10, "X"); }, 10, 1, "1"},
        {"C vuoto", [](TTelemBuffer& b) { b.ScrivoBufferC(10, ""); }, 10, 1, "0"},
        {"A tagliato", [](TTelemBuffer& b) { b.ScrivoBufferA(10, 3, "ABCDE"); }, 10, 4, "ABC "},
        {"A vuoto lascia il campo",
         [](TTelemBuffer& b) {
             b.ScrivoBufferN(10, 5, "0");
             b.ScrivoBufferA(10, 5, "");
         },
         10, 5, "00000"},
        {"A corto lascia il resto",
         [](TTelemBuffer& b) {
             b.ScrivoBufferN(10, 5, "0");
             b.ScrivoBufferA(10, 5, "AB");
         },
         10, 5, "AB000"},
        {"oltre la fine", [](TTelemBuffer& b) { b.ScrivoBufferA(1896, 10, "XYZWV"); }, 1896, 5, "XYA\r\n"},
        {"apici e trattini", [](TTelemBuffer& b) { b.ScrivoBufferA(10, 6, QStringLiteral("“L’a–b”")); }, 10, 6, "\"L'a-b"},
    };
    for (const auto& c : Casi) {
        TTelemBuffer b;
        c.Scrivi(b);
        EXPECT_EQ(b.LeggoAlfa(c.Da, c.A), QString::fromLatin1(c.Atteso)) << c.Nome;
        EXPECT_EQ(b.Record().right(3), QByteArray("A\r\n")) << c.Nome << ": every record ends A CR LF";
        EXPECT_EQ(b.Record().size(), LunghezzaRecord);
    }
    // A character up to U+00FF keeps its byte.
    TTelemBuffer b;
    b.ScrivoBufferA(1, 3, QStringLiteral("àÈÿ"));
    EXPECT_EQ(b.Record().left(3), QByteArray("\xe0\xc8\xff"));
    b.PulisciBuffer();
    EXPECT_EQ(b.Record(), QByteArray(1897, ' ') + "A\r\n");
}

// A character without a byte, or one that would break the record, fails the write naming it; a
// field the layout cannot hold stops the run.
TEST(TestTelemBuffer, CaratteriEFaltiRifiutati) {
    // DEL and the C1 controls (U+0085 ends a line for some readers) are control characters too.
    for (const QString& Testo : {QStringLiteral("10 €"), QStringLiteral("a\nb"), QStringLiteral("a\x01"),
                                 QStringLiteral("中"), QStringLiteral("a\x7f"), QStringLiteral("a\u0085")}) {
        TTelemBuffer b;
        try {
            b.ScrivoBufferA(1, 10, Testo);
            ADD_FAILURE() << "accepted " << Testo.toStdString();
        } catch (const EValoreTelematico& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("carattere non ammesso"))) << e.Message().toStdString();
        }
        EXPECT_EQ(b.LeggoAlfa(1, 10), QString(10, u' ')) << "nothing of it written";
    }
    TTelemBuffer b;
    EXPECT_THROW(b.ScrivoBufferN(1, 256, "1"), EFornituraTelematica);
    EXPECT_NO_THROW(b.ScrivoBufferN(1, 255, "1"));
}

// Reading a number: blanks trimmed, empty as 0; a text that is no number is reported and gives
// its leading digits.
TEST(TestTelemBuffer, LetturaDiUnNumero) {
    const struct {
        const char* Campo;
        int Atteso;
        bool Messaggio;
    } Casi[] = {{"  12", 12, false}, {"    ", 0, false}, {"12x ", 12, true}, {"x   ", 0, true}, {"0007", 7, false}, {" -12", -12, false}, {"+012", 12, false}};
    for (const auto& c : Casi) {
        RisponditoreTest().Azzera();
        TTelemBuffer b;
        b.ScrivoBufferA(18, 4, QLatin1String(c.Campo));
        EXPECT_EQ(b.LeggoNum(18, 4), c.Atteso) << c.Campo;
        EXPECT_EQ(TestiDialoghi().size(), c.Messaggio ? 1 : 0) << c.Campo;
    }
    RisponditoreTest().Azzera();
    TTelemBuffer b;
    b.ScrivoBufferA(18, 3, "12x");
    b.LeggoNum(18, 3);
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Errore di decodifica telematico!!: (12x)")});
    RisponditoreTest().Azzera();
}

} // namespace test_telem_buffer
