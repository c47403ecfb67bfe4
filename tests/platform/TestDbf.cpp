// The dBASE reader on tables made here byte by byte: the three memo formats, the code pages,
// deleted records, blank values, and files that must be refused.

#include "platform/Dbf.h"
#include "tests/support/DbfTest.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The shift runs 24, 16, 8, 0, so the highest byte lands at offset o: 300 is stored as 00 00 01
// 2C. The four bytes must already be in b.
void Be32(QByteArray& b, int o, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[o + i] = char(v >> (24 - 8 * i) & 0xFF);
}

// Memo files holding the given texts in blocks 1, 2, ...; each returns the block numbers.
enum TFormatoMemo { fmDBase3, fmDBase4, fmFoxPro };

// Builds a 512-byte header, then appends each text with its format's framing, padded to whole
// blocks. Blocchi is appended to, not cleared, so its entries match Testi by position only if it
// comes in empty.
QByteArray CreaMemo(TFormatoMemo Formato, const QList<QByteArray>& Testi, QList<quint32>& Blocchi) {
    // With 64-byte blocks the header fills blocks 0 to 7, so the first FoxPro text gets number 8;
    // with 512-byte blocks it gets 1.
    const int Blocco = Formato == fmFoxPro ? 64 : 512;
    QByteArray b(512, '\0');
    // dBASE IV and FoxPro state their block size in the header, the first low byte first at offset
    // 20, the second high byte first at offset 6. dBASE III gets only a version byte.
    if (Formato == fmDBase3)
        b[16] = 0x03;
    else if (Formato == fmDBase4)
        Le16(b, 20, quint16(Blocco));
    else
        b[6] = char(Blocco >> 8), b[7] = char(Blocco & 0xFF);
    for (const QByteArray& t : Testi) {
        // Taken before the text is appended. The division is exact because the padding below keeps
        // b a whole number of blocks long.
        Blocchi.append(quint32(b.size() / Blocco));
        QByteArray c;
        if (Formato == fmDBase3) {
            // This format stores no length: two 0x1A bytes end the text.
            c = t + "\x1A\x1A";
        } else if (Formato == fmDBase4) {
            // The explicit length 4 is needed because the literal holds a zero byte, where a plain
            // conversion would stop. The length written next counts these 8 leading bytes too:
            // "breve" gives 13.
            c = QByteArray("\xFF\xFF\x08\x00", 4) + QByteArray(4, '\0') + t;
            Le32(c, 4, quint32(t.size() + 8));
        } else {
            // Both numbers are high byte first: type 1 for text, then the length of the text
            // alone, so "breve" gives 5.
            c = QByteArray(8, '\0') + t;
            Be32(c, 0, 1);
            Be32(c, 4, quint32(t.size()));
        }
        // The outer modulo adds nothing when c already fills its blocks. For "breve" in FoxPro c
        // is 13 bytes and gets 51 more.
        c.append(QByteArray((Blocco - c.size() % Blocco) % Blocco, '\0'));
        b.append(c);
    }
    // The header opens with the next free block. For the two texts of the first test that is 3
    // with 512-byte blocks and 10 with 64-byte ones.
    if (Formato == fmFoxPro)
        Be32(b, 0, quint32(b.size() / Blocco));
    else
        Le32(b, 0, quint32(b.size() / Blocco));
    return b;
}

// A failed open ends only this helper, not the calling test. The file is closed on return, so the
// reader finds all the bytes.
void Scrivi(const QString& NomeFile, const QByteArray& Dati) {
    QFile f(NomeFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Dati);
}

// Records give their values in this order, and the tests index columns by it: REDDITO is 3, NOTE
// is 6.
const QList<TCampoTest> CampiAnagrafica = {
    {"CODFIS", 'C', 16, 0}, {"COGNOME", 'C', 20, 0}, {"FIGLI", 'N', 3, 0}, {"REDDITO", 'N', 12, 2},
    {"NASCITA", 'D', 8, 0}, {"ESTERO", 'L', 1, 0},   {"NOTE", 'M', 10, 0}};

// Line breaks, quotes and markup characters must come back unchanged. All of it fits Latin-1, so
// toLatin1 loses nothing.
const QString MemoAtteso = QStringLiteral("Prima riga\r\nseconda <&'\"> riga\r\nterza");

} // namespace

// Every memo format behind the same table reads back the same values; the memo file is found
// whatever the case of its extension.
TEST(TestDbf, LeggeTuttiITipiConOgniFormatoDiMemo) {
    struct TCaso {
        const char* Nome;
        quint8 Versione;
        TFormatoMemo Formato;
        const char* Estensione;
    };
    const TCaso Casi[] = {{"dBASE III", 0x83, fmDBase3, ".DBT"},
                          {"dBASE IV", 0x8B, fmDBase4, ".dbt"},
                          {"FoxPro", 0xF5, fmFoxPro, ".FPT"}};
    for (const TCaso& Caso : Casi) {
        SCOPED_TRACE(Caso.Nome);
        TCartellaTest Cartella;
        QList<quint32> Blocchi;
        const QByteArray Memo = CreaMemo(Caso.Formato, {"breve", MemoAtteso.toLatin1()}, Blocchi);
        // "Città" in DOS code page 850: à is 0x85.
        const QByteArray Citta("Citt\x85");
        // The flag opening each record marks it deleted. The first record points to the second
        // memo text and the last to the first, so a reader that took memos in record order would
        // fail. Language byte 0x10 must give code page 850.
        const QByteArray Dbf = CreaDbf(
            Caso.Versione, 0x10, CampiAnagrafica,
            {{false,
              {"RSSMRA80A01H501U", Citta, "2", "12345.67", "19800101", "T", QByteArray::number(Blocchi[1])}},
             {true, {"CANCELLATO000000", "X", "0", "0", "20000101", "F", ""}},
             {false, {"VRDLGU70B02F205X", "Verdi", "", "-0.50", "", "?", ""}},
             {false,
              {"BNCGNN60C03L219Y", "Bianchi", "0", "", "20240229", "N", QByteArray::number(Blocchi[0])}}});
        Scrivi(Cartella.Percorso(QStringLiteral("au.dbf")), Dbf);
        Scrivi(Cartella.Percorso(QStringLiteral("AU") + QLatin1String(Caso.Estensione)), Memo);

        TTabellaDbf t;
        QString Errore;
        ASSERT_TRUE(LeggiTabellaDbf(Cartella.Percorso(QStringLiteral("au.dbf")), t, Errore))
            << Errore.toStdString();
        EXPECT_EQ(t.CodePage, cpDbf850);
        EXPECT_EQ(t.DataAggiornamento, QDate(2024, 5, 31));
        ASSERT_EQ(t.Campi.size(), 7);
        EXPECT_EQ(t.Campi[3].Nome, QStringLiteral("REDDITO"));
        EXPECT_EQ(t.Campi[3].Decimali, 2);
        ASSERT_EQ(t.Righe.size(), 3); // the deleted record is left out

        const QVariantList& r1 = t.Righe[0];
        EXPECT_EQ(r1[0], QVariant(QStringLiteral("RSSMRA80A01H501U")));
        EXPECT_EQ(r1[1].toString(), QStringLiteral("Città"));
        // A numeric field without decimals is read as a whole number, one with decimals as a
        // double.
        EXPECT_EQ(r1[2], QVariant(qlonglong(2)));
        EXPECT_DOUBLE_EQ(r1[3].toDouble(), 12345.67);
        EXPECT_EQ(r1[4].toDate(), QDate(1980, 1, 1));
        EXPECT_EQ(r1[5], QVariant(true));
        EXPECT_EQ(r1[6].toString(), MemoAtteso);

        // Blank values are null, not zero or an empty date; a blank memo is an empty text.
        const QVariantList& r2 = t.Righe[1];
        EXPECT_EQ(r2[1].toString(), QStringLiteral("Verdi"));
        EXPECT_TRUE(r2[2].isNull());
        EXPECT_DOUBLE_EQ(r2[3].toDouble(), -0.5);
        EXPECT_TRUE(r2[4].isNull());
        // The question mark is dBASE's sign for a logical value not yet set, so it reads as null
        // and not as false.
        EXPECT_TRUE(r2[5].isNull());
        EXPECT_TRUE(r2[6].toString().isEmpty());

        const QVariantList& r3 = t.Righe[2];
        // A written 0 stays a number, while the blank REDDITO beside it is null.
        EXPECT_EQ(r3[2], QVariant(qlonglong(0)));
        EXPECT_TRUE(r3[3].isNull());
        EXPECT_EQ(r3[4].toDate(), QDate(2024, 2, 29));
        EXPECT_EQ(r3[5], QVariant(false));
        EXPECT_EQ(r3[6].toString(), QStringLiteral("breve"));
    }
}

TEST(TestDbf, CodePageDallIntestazioneOImposta) {
    TCartellaTest Cartella;
    const QString Nome = Cartella.Percorso(QStringLiteral("t.dbf"));
    // 0x85 is "à" in both DOS code pages and "…" in Windows-1252; 0x9B is "¢" in 437, "ø" in 850.
    Scrivi(Nome, CreaDbf(0x03, 0x00, {{"T", 'C', 2, 0}}, {{false, {"\x85\x9B"}}}));
    struct TCaso {
        TCodePageDbf Richiesta;
        QString Atteso;
    };
    // The header's language byte is 0, so the automatic choice falls back to Windows-1252; a code
    // page asked for by the caller is used instead.
    const TCaso Casi[] = {{cpDbfAutomatica, QStringLiteral("…›")},
                          {cpDbf437, QStringLiteral("à¢")},
                          {cpDbf850, QStringLiteral("àø")}};
    for (const TCaso& c : Casi) {
        TTabellaDbf t;
        QString Errore;
        ASSERT_TRUE(LeggiTabellaDbf(Nome, t, Errore, c.Richiesta));
        EXPECT_EQ(t.Righe[0][0].toString(), c.Atteso);
    }
    EXPECT_EQ(CodePageDaLinguaDbf(0x0F), cpDbf437);
    EXPECT_EQ(CodePageDaLinguaDbf(0x57), cpDbf1252);
}

// Files that are not whole dBASE tables are refused with a reason, and nothing is returned.
TEST(TestDbf, RifiutaFileTroncatiEstranei) {
    TCartellaTest Cartella;
    QList<quint32> Blocchi;
    const QByteArray Memo = CreaMemo(fmDBase4, {"x"}, Blocchi);
    // Both records point to block 1, the only text in Memo, so this table fails only when it is
    // cut or its memo file is absent.
    const QByteArray Buona = CreaDbf(0x8B, 0, CampiAnagrafica,
                                     {{false, {"A", "B", "1", "1", "20240101", "T", "1"}},
                                      {false, {"C", "D", "2", "2", "20240102", "F", "1"}}});
    struct TCaso {
        const char* Nome;
        QByteArray Dbf;
        QByteArray Memo;
        const char* Motivo;
    };
    // Memo is two blocks long, 1024 bytes, while block 99 would start at byte 50688.
    QByteArray MemoFuori = CreaDbf(0x8B, 0, CampiAnagrafica, {{false, {"A", "B", "1", "1", "", "T", "99"}}});
    // Eight digits, but month 13 and day 40.
    QByteArray DataErrata = CreaDbf(0x03, 0, {{"D", 'D', 8, 0}}, {{false, {"20241340"}}});
    QByteArray TipoIgnoto = CreaDbf(0x03, 0, {{"G", 'G', 8, 0}}, {{false, {"x"}}});
    // A record takes 71 bytes with its deletion mark, so cutting 40 bytes breaks the last one. The
    // plain text is 72 bytes, longer than a 32-byte dBASE header, so it is not refused merely for
    // being short.
    const TCaso Casi[] = {
        {"troncata", Buona.left(Buona.size() - 40), Memo, "troncata"},
        {"testo qualsiasi", QByteArray("codice;nome\r\nA;B\r\n").repeated(4), Memo, "non è una tabella"},
        {"vuota", QByteArray(), Memo, "non è una tabella"},
        {"memo fuori dal file", MemoFuori, Memo, "Blocco memo"},
        {"memo mancante", Buona, QByteArray(), "File memo mancante"},
        {"data non valida", DataErrata, QByteArray(), "Data non valida"},
        {"tipo sconosciuto", TipoIgnoto, QByteArray(), "Tipo di campo non gestito"},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        TCartellaTest Sotto;
        const QString Nome = Sotto.Percorso(QStringLiteral("t.dbf"));
        Scrivi(Nome, c.Dbf);
        // An empty Memo means that no file is written at all, which is how the missing memo is
        // tested.
        if (!c.Memo.isEmpty())
            Scrivi(Sotto.Percorso(QStringLiteral("t.dbt")), c.Memo);
        TTabellaDbf t;
        QString Errore;
        EXPECT_FALSE(LeggiTabellaDbf(Nome, t, Errore));
        EXPECT_TRUE(Errore.contains(QString::fromUtf8(c.Motivo))) << Errore.toStdString();
        // Some cases fail only at a record's value, when the fields have already been described;
        // even then nothing may be left in t.
        EXPECT_TRUE(t.Campi.isEmpty());
        EXPECT_TRUE(t.Righe.isEmpty());
    }
    TTabellaDbf t;
    QString Errore;
    EXPECT_FALSE(LeggiTabellaDbf(Cartella.Percorso(QStringLiteral("manca.dbf")), t, Errore));
    EXPECT_FALSE(Errore.isEmpty());
}
