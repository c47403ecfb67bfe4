/*
 * Tests the functions that build, check and read Italian tax codes and check VAT numbers, mostly
 * as tables of inputs and expected results run in a loop. Faults are reported through dialogs that
 * a test responder records; Mostrati and Messaggio read that record and empty it, so the messages
 * of one case do not leak into the next. Two tests also set the program title in the shared
 * PrgConf, because the length messages use it as caption, and clear it at their end. The last two
 * tests take their cases from a Python script and compare the results row by row.
 */
#include "framework/LibCodiceFiscale.h"
#include "tests/support/DatiPubblici.h"
#include "tests/support/PercorsiBuild.h"
#include "framework/LibGlobals.h"
#include "tests/framework/OracoloPython.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Decodes UTF-8, so an accented letter in a literal arrives as one character. The text ends at its
// first NUL, which is why the tests that need a NUL inside a text put it there with QChar(0).
QString S(const char* Testo) {
    return QString::fromUtf8(Testo);
}

// What the last check showed: one entry per message, its lines joined by CR LF.
struct TMessaggio {
    QString Testo;
    QString Titolo;
};

// Takes the messages out of the responder: a second call straight after finds nothing. A dialog
// with another icon than the error one fails the test but is still returned, so its text can be
// compared too.
std::vector<TMessaggio> Mostrati() {
    std::vector<TMessaggio> m;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi()) {
        EXPECT_EQ(d.Icona, TIconaDialogo::Errore) << d.Testo.toStdString();
        m.push_back({d.Testo, d.Titolo});
    }
    // Without this the next call would find these messages again, and Messaggio would count more
    // than one.
    RisponditoreTest().Azzera();
    return m;
}

// The single message shown, empty when none; its caption must be Titolo.
QString Messaggio(const QString& Titolo = QStringLiteral("Attenzione")) {
    const std::vector<TMessaggio> m = Mostrati();
    // EXPECT rather than ASSERT, since an ASSERT can only stand in a function returning void. With
    // several messages the test is marked failed and the first one is still compared.
    EXPECT_LE(m.size(), 1u);
    // The caption is not compared when nothing was shown, so a case that expects silence need not
    // pass the right Titolo.
    if (m.empty())
        return {};
    EXPECT_EQ(m[0].Titolo, Titolo);
    return m[0].Testo;
}

// ---------------------------------------------------------------------------------------------
// Building a code

struct TDatiPersona {
    // The date is written day/month/year with two, two and four digits; Comune is the place code
    // of one letter and three digits, not the name of the town.
    const char* Cognome;
    const char* Nome;
    const char* Sesso;
    const char* Data;
    const char* Comune;
};

// Parziale false asks for a whole code or nothing; true asks for whatever parts can be built.
QString Crea(const TDatiPersona& p, bool Parziale = false) {
    return CreaCodiceFiscale(S(p.Cognome), S(p.Nome), S(p.Sesso), S(p.Data), S(p.Comune), Parziale);
}

TEST(CreaCodiceFiscale, BuildsTheCodeOfAPerson) {
    // In the first row ROSSI gives RSS, MARIO gives MRA, 1945 gives 45, March gives C, and day 12
    // and F205 stand as they are; the check letter C closes the code. In the second a woman's day
    // 1 becomes 41 and December becomes T. The row with blanks and lower case must give the same
    // code as the first: building tidies its input, while the check further down refuses such a
    // code.
    const std::pair<TDatiPersona, const char*> casi[] = {
        {{"ROSSI", "MARIO", "M", "12/03/1945", "F205"}, "RSSMRA45C12F205C"},
        {{"CONTI", "CHIARA", "F", "01/12/1983", "D969"}, "CNTCHR83T41D969D"},
        {{"FO", "DARIO", "M", "24/03/1926", "H872"}, "FOXDRA26C24H872Y"},
        {{"ROSSI", "GIANFRANCO", "M", "05/10/1985", "H501"}, "RSSGFR85R05H501J"}, // 1st, 3rd, 4th
        {{" rossi ", "ma rio", " m ", " 12/03/1945 ", " f205 "}, "RSSMRA45C12F205C"},
        {{"ROSSI", "MARIA", "F", "29/02/2024", "H501"}, "RSSMRA24B69H501K"},
        {{"RICCI", "EMANUELE", "M", "18/11/1983", "D969"}, "RCCMNL83S18D969H"},
    };
    for (const auto& [persona, atteso] : casi)
        EXPECT_EQ(Crea(persona), S(atteso)) << persona.Cognome << " " << persona.Nome;
    // Crea does not empty the record, so a message shown for any row would still be here: one test
    // after the loop covers them all.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST(CreaCodiceFiscale, SurnameAndNameLetters) {
    // A surname takes its first three consonants, a name with four or more takes the 1st, 3rd and
    // 4th: BIANCHI has B, N, C, H, hence BNC and BCH. Vowels fill up only after the consonants, so
    // OF gives F, O and then X as padding, the same as FO.
    const std::tuple<const char*, const char*, const char*> casi[] = {
        // surname, its letters, the letters as a name
        {"ROSSI", "RSS", "RSS"},     {"BIANCHI", "BNC", "BCH"}, {"FO", "FOX", "FOX"}, {"OF", "FOX", "FOX"},
        {"AU", "AUX", "AUX"},        {"A", "AXX", "AXX"},       {"CARLO", "CRL", "CRL"},
        {"DE ROSSI", "DRS", "DSS"}, // blanks dropped
        {"DÈ", "DEX", "DEX"},        {"NICOLÒ", "NCL", "NCL"},  {"ÇELIK", "CLK", "CLK"},
    };
    for (const auto& [testo, cognome, nome] : casi) {
        SCOPED_TRACE(testo);
        // With only one field filled the partial code is just its three letters. With false the
        // other, empty parts would leave no code at all.
        EXPECT_EQ(CreaCodiceFiscale(S(testo), {}, {}, {}, {}, true), S(cognome));
        EXPECT_EQ(CreaCodiceFiscale({}, S(testo), {}, {}, {}, true), S(nome));
    }
}

TEST(CreaCodiceFiscale, AnInvalidPartLeavesNoCodeUnlessPartial) {
    // A part that is not valid is left out whole: 31/02/1985 does not exist and 5/10/1985 lacks a
    // digit, so year, month and day all go and RSSMRA is followed directly by H501. The check
    // letter appears only in the rows where the fifteen characters before it are all there.
    const std::tuple<TDatiPersona, const char*, const char*> casi[] = {
        // the data, the code, the partial code
        {{"D'AMICO", "MARIO", "M", "05/10/1985", "H501"}, "", "MRA85R05H501"},
        {{"ROSSI", "MARIO", "M", "31/02/1985", "H501"}, "", "RSSMRAH501"},
        {{"ROSSI", "MARIO", "M", "5/10/1985", "H501"}, "", "RSSMRAH501"},
        {{"ROSSI", "MARIO", "M", "05/10/1985", ""}, "", "RSSMRA85R05"},
        {{"ROSSI", "MARIO", "", "05/10/1985", ""}, "", "RSSMRA85R45"}, // no sex: a woman's day
        // Only "M" is a man's day; a sex that is no sex still completes a partial code.
        {{"ROSSI", "MARIO", "MX", "05/10/1985", "H501"}, "RSSMRA85R45H501X", "RSSMRA85R45H501X"},
        {{"ROSSI", "MARIO", "X", "05/10/1985", "H501"}, "", "RSSMRA85R45H501X"},
        {{"ROSSI", "MARIO", "M", "05/10/1985", "Z-02"}, "", "RSSMRA85R05"}, // not a letter and 3 digits
        {{"ROSSI", "MARIO", "M", "05/10/1985", "H5011"}, "", "RSSMRA85R05"},
        {{"ROSSI", "MARIO", "M", "05/10/1985", "1501"}, "", "RSSMRA85R05"},
        {{"ROSS1", "", "F", "05/10/1985", "H501"}, "", "85R45H501"},
    };
    for (const auto& [persona, codice, parziale] : casi) {
        SCOPED_TRACE(testing::Message() << persona.Cognome << " " << persona.Sesso << " " << persona.Data << " "
                                        << persona.Comune);
        // An empty expected text equals both a null and an empty QString, so this does not tell
        // the two apart.
        EXPECT_EQ(Crea(persona), S(codice));
        // The same data once more with Parziale true, so each row fixes both answers.
        EXPECT_EQ(Crea(persona, true), S(parziale));
    }
}

TEST(CreaCodiceFiscale, HostileTextsGiveNoCode) {
    const QString nul = QStringLiteral("ROS") + QChar(0) + QStringLiteral("SI");
    EXPECT_EQ(CreaCodiceFiscale(nul, u"MARIO", u"M", u"05/10/1985", u"H501", false), QString());
    // Four characters long, so the length alone does not give it away: the last one has to be
    // tested as a digit.
    EXPECT_EQ(CreaCodiceFiscale(u"ROSSI", u"MARIO", u"M", u"05/10/1985", QString(QStringLiteral("H50") + QChar(0)), false), QString());
    // These are digits to Unicode, as are the full-width ones in the next call. A test such as
    // QChar::isDigit would let them through; a code may hold only 0 to 9.
    EXPECT_EQ(CreaCodiceFiscale(u"ROSSI", u"MARIO", u"M", u"٠٥/١٠/١٩٨٥", u"H501", false), QString());
    EXPECT_EQ(CreaCodiceFiscale(u"ROSSI", u"MARIO", u"M", u"05/10/1985", u"H５０１", false), QString());
    // As surname and as name this is valid, being all consonants, and gives BBB twice; as a date,
    // two lines below, it must give no code.
    const QString lungo(100000, u'B');
    EXPECT_EQ(CreaCodiceFiscale(lungo, lungo, u"M", u"05/10/1985", u"H501", false).left(6), QStringLiteral("BBBBBB"));
    EXPECT_EQ(CreaCodiceFiscale(u"ROSSI", u"MARIO", u"M", lungo, u"H501", false), QString());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// ---------------------------------------------------------------------------------------------
// Checking a code

struct TControllo {
    const char* Codice;
    const char* Messaggio; // nullptr: valid
    // The names default to empty, and an empty name is not compared with the code. A row can thus
    // test the code alone, or only the surname.
    const char* Cognome = "";
    const char* Nome = "";
};

TEST(ControllaCodiceFiscale, NamesTheFaultAndIsSilentOnRequest) {
    // Some rows show which fault is named first. An A at a digit position is reported as such and
    // not as a wrong check letter, and a code wholly in lower case fails on its month. In
    // RSSMRAQRCMNFNLRG the letters QR, MN and NLR stand for 45, 12 and 205; the check letter is G
    // and not the C of the plain code, because it is worked out on the letters as they stand. A
    // trailing blank counts as a character: with it the code has its 16 and fails on the check
    // letter, not on the length. Of Ricci only the R is kept, which cannot give RCC.
    const TControllo casi[] = {
        {"RCCMNL83S18D969H", nullptr},
        {"MRSMSR81D60Z611H", nullptr}, // a woman: day + 40
        {"RSSMRAQRCMNFNLRG", nullptr}, // every digit an omocodia letter
        {"", nullptr},
        {"#X", nullptr},
        {"#", nullptr},
        {"CSTNGL22I10D086I", "Codice fiscale errato: Mese non valido."},
        {"CNTCHR83T32D969H", "Codice fiscale errato: Giorno non valido."},
        {"CNTCHR83T00D969H", "Codice fiscale errato: Giorno non valido."},
        {"CNTCHR83T72D969H", "Codice fiscale errato: Giorno non valido."},
        {"FOXDRA26C24H872A", "Codice fiscale errato."},
        {"RSSMRAQRCMNFNLRA", "Codice fiscale errato: Verificare Omocodice."},
        {"RCCMNL8AS18D969H", "Codice fiscale errato: Omocodice non valido.\r\nCarattere: A"},
        {"RCCMNL83S18D9W9H", "Codice fiscale errato: Omocodice non valido.\r\nCarattere: W"},
        {"RCCMNL83S18D969", "Controllo codice fiscale: lunghezza errata"},
        {"RCCMNL83S18D969HX", "Controllo codice fiscale: lunghezza errata"},
        {"RCCMNL83S18D969H_2", "Controllo codice fiscale: lunghezza errata"},
        {"RCCMNL83S18D969H", nullptr, "RICCI", "EMANUELE"},
        {"RCCMNL83S18D969H", "Controllo codice fiscale: cognome errato", "Ricci", ""}, // lower case is dropped
        {"RCCMNL83S18D969H", "Controllo codice fiscale: cognome errato", "ROSSI", "EMANUELE"},
        {"RCCMNL83S18D969H", "Controllo codice fiscale: nome errato", "RICCI", "MARIO"},
        {"FOXDRA26C24H872Y", nullptr, "F'O", "DÀRIO"},
        // Lower case, blanks and letters outside A-Z are not code characters.
        {"rccmnl83s18d969h", "Codice fiscale errato: Mese non valido."},
        {"RCCMNL83S18D969h", "Codice fiscale errato."},
        {"RCCMNL83S18D969 ", "Codice fiscale errato."},
        {"RCCMNL83S18 969H", "Codice fiscale errato."},
        {"RÇCMNL83S18D969H", "Codice fiscale errato."},
        {"RCCMNL83S18D9６9H", "Codice fiscale errato: Omocodice non valido.\r\nCarattere: ６"},
        {"00743110157", nullptr},
        {"00743110158", "Partita IVA: errata"},
    };
    for (const TControllo& c : casi) {
        SCOPED_TRACE(c.Codice);
        const QString codice = S(c.Codice);
        EXPECT_EQ(ControllaCodiceFiscale(codice, S(c.Cognome), S(c.Nome), false), c.Messaggio == nullptr);
        // Reading the message here also empties the record, so the test after the silent call sees
        // only what that call showed.
        EXPECT_EQ(Messaggio(), c.Messaggio ? S(c.Messaggio) : QString());
        // The last argument only silences the dialog: the verdict must be the same as above.
        EXPECT_EQ(ControllaCodiceFiscale(codice, S(c.Cognome), S(c.Nome), true), c.Messaggio == nullptr);
        EXPECT_TRUE(Mostrati().empty());
    }
}

// The edges of the day (a man's 1-31, a woman's 41-71), every letter from A to T as the month and
// an omocodia letter at each digit position, alone and all at once. Every code carries its right
// check letter, so only the part under test can make it wrong; both checks give the same verdict
// and the valid ones read the birth data.
TEST(ControllaCodiceFiscale, DaysMonthsAndOmocodiaPositionsAtTheirEdges) {
    struct TCaso {
        const char* Codice;
        const char* Messaggio; // nullptr: valid, with these birth data
        // Rows with a fault leave these fields at their defaults, since the loop compares them
        // only for valid codes.
        const char* Data = "";
        const char* Sesso = "";
        const char* Comune = "H501";
    };
    const char* const mese = "Codice fiscale errato: Mese non valido.";
    const char* const giorno = "Codice fiscale errato: Giorno non valido.";
    const char* const omocodice = "Codice fiscale errato: Omocodice non valido.\r\nCarattere: W";
    // The day in RSSMRA80ATMH501F reads T = 7 and M = 1, so 71, and 71 - 40 = 31 for a woman. Day
    // 40 is refused like day 00, as it would be a woman's day 0, and 32 and 72 lie just past the
    // two upper edges.
    const TCaso casi[] = {
        // Days.
        {"RSSMRA80A01H501U", nullptr, "01/01/1980", "M"},
        {"RSSMRA80A31H501X", nullptr, "31/01/1980", "M"},
        {"RSSMRA80A41H501Y", nullptr, "01/01/1980", "F"},
        {"RSSMRA80A71H501B", nullptr, "31/01/1980", "F"},
        {"RSSMRA80T71H501O", nullptr, "31/12/1980", "F"},
        {"RSSMRA80ATMH501F", nullptr, "31/01/1980", "F"}, // day 71 in omocodia letters
        {"RSSMRA80A00H501V", giorno},
        {"RSSMRA80A32H501C", giorno},
        {"RSSMRA80A40H501Z", giorno},
        {"RSSMRA80A72H501G", giorno},
        // Months: the twelve letters in order, and every other letter up to T.
        {"RSSMRA80B01H501T", nullptr, "01/02/1980", "M"},
        {"RSSMRA80C01H501Y", nullptr, "01/03/1980", "M"},
        {"RSSMRA80D01H501A", nullptr, "01/04/1980", "M"},
        {"RSSMRA80E01H501C", nullptr, "01/05/1980", "M"},
        {"RSSMRA80H01H501K", nullptr, "01/06/1980", "M"},
        {"RSSMRA80L01H501X", nullptr, "01/07/1980", "M"},
        {"RSSMRA80M01H501L", nullptr, "01/08/1980", "M"},
        {"RSSMRA80P01H501W", nullptr, "01/09/1980", "M"},
        {"RSSMRA80R01H501B", nullptr, "01/10/1980", "M"},
        {"RSSMRA80S01H501F", nullptr, "01/11/1980", "M"},
        {"RSSMRA80T01H501H", nullptr, "01/12/1980", "M"},
        {"RSSMRA80F01H501G", mese},
        {"RSSMRA80G01H501I", mese},
        {"RSSMRA80I01H501M", mese},
        {"RSSMRA80J01H501O", mese},
        {"RSSMRA80K01H501V", mese},
        {"RSSMRA80N01H501N", mese},
        {"RSSMRA80O01H501E", mese},
        {"RSSMRA80Q01H501Z", mese},
        // RSSMRA87D15F205Y with one digit, then every digit, as its omocodia letter; W is none.
        {"RSSMRA87D15F205Y", nullptr, "15/04/1987", "M", "F205"},
        {"RSSMRAU7D15F205V", nullptr, "15/04/1987", "M", "F205"},
        {"RSSMRA8TD15F205K", nullptr, "15/04/1987", "M", "F205"},
        {"RSSMRA87DM5F205J", nullptr, "15/04/1987", "M", "F205"},
        {"RSSMRA87D1RF205T", nullptr, "15/04/1987", "M", "F205"},
        {"RSSMRA87D15FN05N", nullptr, "15/04/1987", "M", "F205"},
        {"RSSMRA87D15F2L5J", nullptr, "15/04/1987", "M", "F205"},
        {"RSSMRA87D15F20RT", nullptr, "15/04/1987", "M", "F205"},
        {"RSSMRAUTDMRFNLRI", nullptr, "15/04/1987", "M", "F205"},
        {"RSSMRAW7D15F205Y", omocodice},
        {"RSSMRA8WD15F205Y", omocodice},
        {"RSSMRA87DW5F205Y", omocodice},
        {"RSSMRA87D1WF205Y", omocodice},
        {"RSSMRA87D15FW05Y", omocodice},
        {"RSSMRA87D15F2W5Y", omocodice},
        {"RSSMRA87D15F20WY", omocodice},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Codice);
        const QString codice = S(c.Codice);
        const QString atteso = c.Messaggio ? S(c.Messaggio) : QString();
        EXPECT_EQ(ControllaCodiceFiscale(codice, {}, {}, false), c.Messaggio == nullptr);
        EXPECT_EQ(Messaggio(), atteso);
        // Declared inside the loop so that each case starts with an empty date. A date left from
        // the case before would be compared with the new code instead of being filled in.
        QString data, sesso, comune;
        EXPECT_EQ(ControllaCodiceFiscaleEstraiDati(codice, {}, {}, data, sesso, comune), c.Messaggio == nullptr);
        EXPECT_EQ(Messaggio(), atteso);
        // After a fault the birth data may be partly filled, as when the day was read before a
        // wrong month; NamesTheFaultAndKeepsWhatWasSetBeforeIt looks at those values.
        if (c.Messaggio)
            continue;
        EXPECT_EQ(data, S(c.Data));
        EXPECT_EQ(sesso, S(c.Sesso));
        EXPECT_EQ(comune, S(c.Comune));
    }
}

TEST(ControllaCodiceFiscale, AccentedNamesMatchTheirBaseLetters) {
    // DÈ has one consonant and one vowel, so it gives D, E and the padding X; NICOLÒ gives N, C,
    // L. An accented letter dropped instead of reduced to its base would turn DEX into DXX.
    const QString codice = CreaCodiceFiscale(u"DÈ", u"NICOLÒ", u"M", u"01/01/1980", u"H501", false);
    EXPECT_EQ(codice, S("DEXNCL80A01H501B"));
    EXPECT_TRUE(ControllaCodiceFiscale(codice, u"DÈ", u"NICOLÒ", false));
    // The code holds only base letters, so the plain spelling has to match as well as the accented
    // one.
    EXPECT_TRUE(ControllaCodiceFiscale(codice, u"DE", u"NICOLO", false));
    QString data, sesso, comune;
    EXPECT_TRUE(ControllaCodiceFiscaleEstraiDati(codice, u"DÈ", u"NICOLÒ", data, sesso, comune));
    EXPECT_TRUE(Mostrati().empty());
}

TEST(ControllaCodiceFiscale, HostileTextsAreRefusedWithoutOverrun) {
    // Fifteen right characters and a NUL make the full length of 16, so this passes the length
    // test and must fail on the check letter.
    const QString nul = QStringLiteral("RCCMNL83S18D969") + QChar(0);
    EXPECT_FALSE(ControllaCodiceFiscale(nul, {}, {}, false));
    EXPECT_EQ(Messaggio(), S("Codice fiscale errato."));
    QString nulCifra = S("RCCMNL83S18D969H");
    // Index 13 is the middle digit of the place code D969. The message repeats the offending
    // character, so the expected text has to end with the NUL itself.
    nulCifra[13] = QChar(0);
    EXPECT_FALSE(ControllaCodiceFiscale(nulCifra, {}, {}, false));
    EXPECT_EQ(Messaggio(), S("Codice fiscale errato: Omocodice non valido.\r\nCarattere: ") + QChar(0));
    const QString lungo(100000, u'A');
    EXPECT_FALSE(ControllaCodiceFiscale(lungo, lungo, lungo, false));
    EXPECT_EQ(Messaggio(), S("Controllo codice fiscale: lunghezza errata"));
    // The surname gives RRR, which is not the RCC of the code. The call is silent, hence no
    // message is read after it.
    EXPECT_FALSE(ControllaCodiceFiscale(u"RCCMNL83S18D969H", QString(QString(100000, u'R') + u"ICCI"), {}, true));
    QString d, s, c;
    // Unlike ControllaCodiceFiscale, this function does not refuse a text for being too long but
    // looks at its first 16 characters. L stands for 0 at a digit position, which is why the
    // message adds that an omocodice was found.
    EXPECT_FALSE(ControllaCodiceFiscaleEstraiDati(QString(100000, u'L'), {}, {}, d, s, c));
    EXPECT_EQ(Messaggio(),
              S("Controllo codice fiscale: caratteri inseriti (AAA AAA NN A NN A NNN A)\r\nTrovato omocodice"));
}

// ---------------------------------------------------------------------------------------------
// Checking a code and reading its birth data

struct TEstrazione {
    const char* Codice;
    // The date handed in. Empty, it is filled from the code; otherwise it is compared with the
    // code.
    const char* DataIngresso;
    bool Valido;
    // The date expected after the call. One handed in stays as it was written, even without
    // separators.
    const char* Data;
    const char* Sesso;
    const char* Comune;
};

TEST(ControllaCodiceFiscaleEstraiDati, FillsOrComparesTheBirthData) {
    // The code has only two digits for the year, so the century must be chosen: 24 gives 2024 and
    // 26 gives 1926. The suffix _2 is accepted here, though ControllaCodiceFiscale refuses a code
    // with it for its length. In RSSMRA45C1NF205R the N is a 2, so the day is 12 and agrees with
    // the date handed in.
    const TEstrazione casi[] = {
        {"RSSMRAQRCMNFNLRG", "", true, "12/03/1945", "M", "F205"},
        {"MRSMSR81D60Z611H", "", true, "20/04/1981", "F", "Z611"},
        {"RSSMRA24B69H501K", "", true, "29/02/2024", "F", "H501"}, // born in 2024, not 1924
        {"RSSMRA20A01H501G", "", true, "01/01/2020", "M", "H501"},
        {"RSSMRA15A01H501G", "", true, "01/01/2015", "M", "H501"},
        {"RSSMRA26A01H501M", "", true, "01/01/1926", "M", "H501"},
        {"RSSMRA45C12F205C_2", "", true, "12/03/1945", "M", "F205"}, // checked on its first 16
        {"RSSMRA45C12F205C", "12/03/1945", true, "12/03/1945", "M", "F205"},
        {"RSSMRA45C12F205C", "12031945", true, "12031945", "M", "F205"}, // separators do not count
        {"RSSMRA45C1NF205R", "12/03/1945", true, "12/03/1945", "M", "F205"},
    };
    for (const TEstrazione& c : casi) {
        SCOPED_TRACE(c.Codice);
        QString data = S(c.DataIngresso), sesso, comune;
        EXPECT_EQ(ControllaCodiceFiscaleEstraiDati(S(c.Codice), {}, {}, data, sesso, comune), c.Valido);
        EXPECT_EQ(data, S(c.Data));
        EXPECT_EQ(sesso, S(c.Sesso));
        EXPECT_EQ(comune, S(c.Comune));
        EXPECT_EQ(Messaggio(), QString());
    }
}

TEST(ControllaCodiceFiscaleEstraiDati, NamesTheFaultAndKeepsWhatWasSetBeforeIt) {
    // What is already set shows the order of the steps: year, then sex and day, then month, then
    // place. A wrong day leaves 00/00/1983 and no sex; a wrong month leaves 12/00/1945 and M;
    // zeros mark what was not reached. A wrong check letter or pattern is found before any of this
    // and sets nothing.
    const std::pair<TEstrazione, const char*> casi[] = {
        {{"RSSMRA45C12F205C", "5/10/1985", false, "5/10/1985", "", ""},
         "Controllo codice fiscale: anno nascita errato"},
        {{"RSSMRA45C12F205C", "12/03/1946", false, "12/03/1946", "", ""},
         "Controllo codice fiscale: anno nascita errato"},
        {{"RSSMRA45C12F205C", "13/03/1945", false, "13/03/1945", "M", ""},
         "Controllo codice fiscale: giorno nascita errato"},
        {{"RSSMRA45C12F205C", "12/04/1945", false, "12/04/1945", "M", ""},
         "Controllo codice fiscale: mese nascita errato"},
        {{"CNTCHR83T32D969H", "", false, "00/00/1983", "", ""}, "Codice fiscale errato: Giorno non valido."},
        {{"RSSMRA45X12F205W", "", false, "12/00/1945", "M", ""}, "Codice fiscale errato: Mese non valido."},
        {{"RSSMRA45C12F205D", "", false, "", "", ""},
         "Controllo codice fiscale: caratteri inseriti (AAA AAA NN A NN A NNN A)"},
        {{"RSSMRAQRCMNFNLRA", "", false, "", "", ""},
         "Controllo codice fiscale: caratteri inseriti (AAA AAA NN A NN A NNN A)\r\nTrovato omocodice"},
        {{"RSSMRA4AC12F205C", "", false, "", "", ""}, "Codice fiscale errato: Omocodice non valido.\r\nCarattere: A"},
        {{"rssmra45c12f205c", "", false, "", "", ""},
         "Controllo codice fiscale: caratteri inseriti (AAA AAA NN A NN A NNN A)"},
    };
    for (const auto& [c, messaggio] : casi) {
        SCOPED_TRACE(testing::Message() << c.Codice << " " << c.DataIngresso);
        QString data = S(c.DataIngresso), sesso, comune;
        EXPECT_FALSE(ControllaCodiceFiscaleEstraiDati(S(c.Codice), {}, {}, data, sesso, comune));
        // When the date was handed in, a failed comparison must not overwrite it.
        EXPECT_EQ(data, S(c.Data));
        EXPECT_EQ(sesso, S(c.Sesso));
        EXPECT_EQ(comune, S(c.Comune));
        EXPECT_EQ(Messaggio(), S(messaggio));
    }
}

TEST(ControllaCodiceFiscaleEstraiDati, LengthsNamesAndVatNumbers) {
    // A wrong length is shown under the program title and not under Attenzione, so the title needs
    // a text that can be told apart from it.
    PrgConf.AppInfo.Titolo = QStringLiteral("Titolo del programma");
    QString data, sesso, comune;
    EXPECT_FALSE(ControllaCodiceFiscaleEstraiDati(u"RSSMRA45C12F205", {}, {}, data, sesso, comune));
    EXPECT_EQ(Messaggio(QStringLiteral("Titolo del programma")), S("Errore lunghezza (Codice fiscale / Partita Iva)"));
    // An empty code is refused here without a message, whereas ControllaCodiceFiscale accepts it.
    EXPECT_FALSE(ControllaCodiceFiscaleEstraiDati(u"", {}, {}, data, sesso, comune));
    EXPECT_EQ(Messaggio(), QString());

    // A VAT number leaves the birth data alone.
    data = QStringLiteral("x");
    // An x is no date, so comparing it would fail: the eleven digits have to be recognised as a
    // VAT number before the birth data are looked at.
    EXPECT_TRUE(ControllaCodiceFiscaleEstraiDati(u"00743110157", {}, {}, data, sesso, comune));
    EXPECT_FALSE(ControllaCodiceFiscaleEstraiDati(u"00743110158", {}, {}, data, sesso, comune));
    EXPECT_EQ(Messaggio(), S("Partita IVA: errata"));
    EXPECT_EQ(data, QStringLiteral("x"));
    EXPECT_TRUE(sesso.isEmpty() && comune.isEmpty());

    // From here on a tax code is read again, and the x would be compared as a birth date.
    data.clear();
    // This fills data with 18/11/1983. The two calls after it compare that same date and agree, so
    // only the name can be what they refuse.
    EXPECT_TRUE(ControllaCodiceFiscaleEstraiDati(u"RCCMNL83S18D969H", u"RICCI", u"EMANUELE", data, sesso, comune));
    EXPECT_FALSE(ControllaCodiceFiscaleEstraiDati(u"RCCMNL83S18D969H", u"ROSSI", u"EMANUELE", data, sesso, comune));
    EXPECT_EQ(Messaggio(), S("Controllo codice fiscale: cognome errato"));
    EXPECT_FALSE(ControllaCodiceFiscaleEstraiDati(u"RCCMNL83S18D969H", u"RICCI", u"MARIO", data, sesso, comune));
    EXPECT_EQ(Messaggio(), S("Controllo codice fiscale: nome errato"));
    // PrgConf is shared by the tests, so the title must not stay set for those that run later.
    PrgConf.AppInfo.Titolo.clear();
}

// Year, month and day read from a code as they stand: omocodia letters as their digits, anything else
// in the year unset, a wrong length or a non-month letter unset, never a failed conversion.
TEST(LeggiNascitaCodiceFiscale, ReadsYearMonthAndDayThroughTheOmocodiaLetters) {
    struct TCaso {
        const char16_t* Codice;
        // Two digits without a century, or -1 when unset: 0 cannot mean unset because LL is the
        // year 00.
        int Anno;
        // From 1 to 12, or 0 when the letter is no month.
        int Mese;
        // The day as written, with the 40 of a woman still in it, or -1 when unset.
        int Giorno;
    };
    // Each part fails on its own: 8A unsets the year, yet month 3 and day 10 are still read. A
    // length other than 16 unsets all three. R = 5 and M = 1 make TRM December and day 51, which
    // stays 51 and is not brought down to 11.
    for (const TCaso& c : {TCaso{u"RSSMRA85T10A562S", 85, 12, 10}, TCaso{u"RSSMRAURT10A562S", 85, 12, 10},
                           TCaso{u"RSSMRA0PC10A562S", 3, 3, 10}, TCaso{u"RSSMRALLA10A562S", 0, 1, 10},
                           TCaso{u"RSSMRA8AC10A562S", -1, 3, 10}, TCaso{u"RSSMRA85Z10A562S", 85, 0, 10},
                           TCaso{u"RSSMRA85T10A562", -1, 0, -1}, TCaso{u"RSSMRA\"BT10A562S", -1, 12, 10},
                           TCaso{u"RSSMRA85T52A562S", 85, 12, 52}, TCaso{u"RSSMRA85TRMA562S", 85, 12, 51},
                           TCaso{u"RSSMRA85T1AA562S", 85, 12, -1}}) {
        const TNascitaCodiceFiscale n = LeggiNascitaCodiceFiscale(c.Codice);
        EXPECT_EQ(n.Anno, c.Anno) << QString::fromUtf16(c.Codice).toStdString();
        EXPECT_EQ(n.Mese, c.Mese) << QString::fromUtf16(c.Codice).toStdString();
        EXPECT_EQ(n.Giorno, c.Giorno) << QString::fromUtf16(c.Codice).toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// VAT numbers

TEST(ControllaPartitaIva, ElevenDigitsNotAllZeroWithTheirCheckDigit) {
    PrgConf.AppInfo.Titolo = QStringLiteral("Titolo del programma");
    // For 12345678903 the odd places add up to 1+3+5+7+9 = 25, the even ones doubled to 4+8+3+7+0
    // = 22, and 47 needs a 3 to reach 50. With the first two digits swapped the sum is 46 and
    // needs a 4. Eleven zeros would pass this sum, so they need a rule of their own. The digits of
    // another script are eleven characters too and get past the length test.
    const std::pair<const char*, const char*> casi[] = {
        {"00743110157", nullptr},
        {"01404480202", nullptr},
        {"", nullptr},
        // Odd places count as they are, even places doubled with their digits added up.
        {"50000000005", nullptr},
        {"05000000009", nullptr},
        {"05000000005", "Partita IVA: errata"}, // not doubled
        {"05000000000", "Partita IVA: errata"}, // doubled, digits not added up
        {"99999999990", nullptr},
        {"99999999999", "Partita IVA: errata"},
        {"00000000018", nullptr},
        {"00000000109", nullptr},
        {"12345678903", nullptr},
        {"21345678903", "Partita IVA: errata"}, // two digits swapped
        {"00743110158", "Partita IVA: errata"},
        {"0074311015", "Errore lunghezza (Partita Iva = 11 caratteri)"},
        {"007431101570", "Errore lunghezza (Partita Iva = 11 caratteri)"},
        {"O0743110157", "Partita IVA: errata"}, // the letter O
        {"0074311015O", "Partita IVA: errata"},
        {"00000000000", "Partita IVA: errata"},
        {"0074311015 ", "Partita IVA: errata"},
        {"٠٠٧٤٣١١٠١٥٧", "Partita IVA: errata"}, // digits of another script
    };
    for (const auto& [numero, messaggio] : casi) {
        SCOPED_TRACE(numero);
        const QString errore = messaggio ? S(messaggio) : QString();
        EXPECT_EQ(ControllaPartitaIva(S(numero), false), messaggio == nullptr);
        // The caption follows from the expected text: the length messages carry the program title,
        // the others Attenzione.
        EXPECT_EQ(Messaggio(errore.startsWith(u"Errore lunghezza") ? PrgConf.AppInfo.Titolo
                                                                   : QStringLiteral("Attenzione")),
                  errore);
        EXPECT_EQ(ControllaPartitaIva(S(numero), true), messaggio == nullptr);
        EXPECT_TRUE(Mostrati().empty());
    }
    QString nul = S("00743110157");
    // Replacing a digit keeps the length at eleven, so the NUL must be refused as a character.
    nul[3] = QChar(0);
    EXPECT_FALSE(ControllaPartitaIva(nul, true));
    PrgConf.AppInfo.Titolo.clear();
}

// ---------------------------------------------------------------------------------------------
// An independent opinion: codes of random people born in every municipality of the national
// archive, present and ceased, and abroad; every omocodia variant of some; one character changed
// in many; VAT numbers. The script names the differences that are the program's own.

QString ArchivioComuni(const QString& Dati) {
    // Both the test for the archive's existence and the script's argument use this path, so they
    // cannot drift apart.
    return Dati + QStringLiteral("/anpr/ANPR_archivio_comuni.csv");
}

// The comparison over the municipalities of the archive in the folder Dati.
void ConfrontaConLaLibreria(const QString& Dati) {
    const QString archivio = ArchivioComuni(Dati);
    QStringList righe;
    QString motivo;
    const TEsitoOracolo esito = EseguiOracolo(QStringLiteral("OracoloCodiceFiscale.py"), {archivio}, righe, motivo);
    // If the script cannot be run the test is skipped, while any other outcome than a completed
    // run is a failure. Both macros return from this function only, which therefore returns void;
    // its callers do nothing after it.
    if (esito == TEsitoOracolo::NonDisponibile)
        GTEST_SKIP() << motivo.toStdString();
    ASSERT_EQ(esito, TEsitoOracolo::Eseguito) << motivo.toStdString();

    int differenze = 0;
    QHash<QString, int> casi;
    for (const QString& riga : righe) {
        const QStringList c = riga.split(u'\t');
        // The next line reads c[2], so a shorter row has to stop the test here.
        ASSERT_GE(c.size(), 3) << riga.toStdString();
        // Counts the rows by kind: C alone, or V and P with the first character of their verdict,
        // so a V row whose third field is 1 counts as V1.
        ++casi[c[0] + c[2].left(c[0] == u"C" ? 0 : 1)];
        QString ottenuto;
        // Fields 1 to 5 are surname, name, sex, date and place, field 6 the expected code. A code
        // that matches must also pass the check against the names it was built from. A row of
        // another kind or field count goes through to the failure below.
        if (c[0] == u"C" && c.size() == 7) {
            ottenuto = CreaCodiceFiscale(c[1], c[2], c[3], c[4], c[5], false);
            if (ottenuto == c[6] && ControllaCodiceFiscale(ottenuto, c[1], c[2], true))
                continue;
        } else if (c[0] == u"V" && c.size() == 6) {
            const bool valido = c[2] == u"1";
            QString data, sesso, comune;
            const bool estratto = ControllaCodiceFiscaleEstraiDati(c[1], {}, {}, data, sesso, comune);
            // The extraction has no silent mode, so its messages for the invalid codes are thrown
            // away; only its verdict counts here.
            RisponditoreTest().Azzera();
            const bool controllato = ControllaCodiceFiscale(c[1], {}, {}, true);
            if (controllato == valido && estratto == valido &&
                (!valido || (data == c[3] && sesso == c[4] && comune == c[5])))
                continue;
            ottenuto = QStringLiteral("%1 %2 %3 %4 %5").arg(controllato).arg(estratto).arg(data, sesso, comune);
        } else if (c[0] == u"P" && c.size() == 3) {
            const bool valido = c[2] == u"1";
            // ControllaCodiceFiscale takes VAT numbers as well, so both functions must agree with
            // the script.
            if (ControllaPartitaIva(c[1], true) == valido && ControllaCodiceFiscale(c[1], {}, {}, true) == valido)
                continue;
            ottenuto = QStringLiteral("diverso");
        }
        ADD_FAILURE() << riga.toStdString() << " -> " << ottenuto.toStdString();
        // Stops at the twentieth difference so that one systematic fault does not flood the log;
        // the counts below are then skipped too.
        if (++differenze == 20)
            return;
    }
    // Every kind of case was there, valid and not.
    for (const char* tipo : {"C", "V1", "V0", "P1", "P0"})
        EXPECT_GT(casi.value(QString::fromLatin1(tipo)), 1000) << tipo;
}

// On the sample of the archive shipped with the tests: in every clone.
TEST(CodiceFiscale, AgreesWithAnIndependentLibrary) {
    ConfrontaConLaLibreria(CampioneDatiPubblici());
}

// On the whole archive, where it lies beside the project.
TEST(CodiceFiscale, AgreesWithAnIndependentLibraryOnTheWholeArchive) {
    const QString dati = CartellaDatiPubblici();
    // The whole archive is optional, so its absence skips the test before the script is started.
    if (!QFile::exists(ArchivioComuni(dati)))
        GTEST_SKIP() << DatiPubbliciNonTrovati(dati);
    ConfrontaConLaLibreria(dati);
}

} // namespace
