// The exchange-file and telematic-file imports on the model the program ships, on both engines:
// amounts with the decimal comma and thousands dots only in groups of three, the telematic detail
// dates of section RS (ddmmyyyy in the record, a date column in the table).

#include "tests/support/AnagraficaTest.h"
#include "tests/support/FileTelematicoTest.h"
#include "tests/support/ImportazioniTest.h"

#include "database/definizioni/LibResUtils.h"
#include "framework/LibGlobals.h"
#include "imports/KRipresaAscii.h"
#include "imports/KRipresaAsciiForm.h"
#include "imports/RipresaTelematico.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString CFModello = QStringLiteral("RSSMRA80A01H501U");
// Section RS: rs_903 an amount (field RS008001), rs_4002 a date (field RS065002).
constexpr int IdResRSModello = 34;
// Section RC: rc001003 the income of line RC1.
constexpr int IdResRCModello = 7;

class TestRipresaModello : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        // The four sections the telematic maps write, the registry's second table and the record
        // of what of a folder's files is in.
        ASSERT_NO_FATAL_FAILURE(
            CreaTabelleMancanti({IdResRSModello, 27, 32, 14, 98, IdResRCModello, IdResFileImportati}));
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        Morvelant = PrgConf.Dirs.Morvelant = Cartella.Percorso(QStringLiteral("morvelant/"));
        ASSERT_TRUE(QDir().mkpath(Morvelant));
        RisponditoreTest().Azzera();
    }

    static QStringList RigheRS() {
        return RigheQuery(QStringLiteral("select key1, key2, rs_903, rs_4002 from ") + GetNomeTabellaDaIdRes(IdResRSModello) +
                          QStringLiteral(" order by key1, key2"));
    }
    QString Scrivi(const QString& Nome, const QStringList& Righe) {
        const QString Percorso = Cartella.Percorso(Nome);
        ScriviFileTest(Percorso, TestoAscii(Righe));
        return Percorso;
    }

    QString Morvelant;
};

// The comma is the decimal separator; a dot only separates groups of three digits of the whole
// part. Any other dot is refused with file, line, field and value, and nothing of the taxpayer is
// written: never an amount 10 or 100 times too large.
TEST_P(TestRipresaModello, ImportiDelFileDiScambio) {
    const struct {
        const char* Testo;
        const char* Salvato; // null: refused
    } Casi[] = {
        {"1.234,56", "1234,56"}, {"1234,56", "1234,56"},  {"1.234.567", "1234567"}, {"-1.234,5", "-1234,5"},
        {"1234.56", nullptr},    {"1.5", nullptr},        {"0.75", nullptr},        {"1.23", nullptr},
        {"12.3456,7", nullptr},  {"1234.567", nullptr},   {"1.234.56", nullptr},    {"1,234.56", nullptr},
        {".5", nullptr},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Testo);
        const QString f = Scrivi(QStringLiteral("importi.zov"),
                                 {"[3]", "key1=" + CFModello, "cognome=ROSSI", "[34]", "key1=" + CFModello, "key2=1",
                                  "rs_903=" + QString::fromLatin1(c.Testo)});
        TRipresaAscii r;
        const bool Ok = r.RipresaDaAscii(f, 1);
        const QString Errore = r.Errore().join(u'\n');
        if (c.Salvato) {
            ASSERT_TRUE(Ok) << Errore.toStdString();
            EXPECT_EQ(RigheRS(), QStringList{CFModello + "|1|" + c.Salvato + "|"});
        } else {
            EXPECT_FALSE(Ok);
            for (const QString& Parte : {f, QStringLiteral("Riga 7: \"rs_903="), QStringLiteral("Reddito da ripartire (rs_903)"),
                                         QString::fromLatin1(c.Testo)})
                EXPECT_TRUE(Errore.contains(Parte)) << Errore.toStdString();
            EXPECT_TRUE(RigheRS().isEmpty()) << RigheRS().join(u'\n').toStdString();
            EXPECT_TRUE(RigheQuery("select key1 from " + TabellaFrontespizio).isEmpty()) << "nothing of the taxpayer";
        }
        ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(IdResRSModello)));
        ASSERT_TRUE(EseguiSQL("delete from " + TabellaFrontespizio));
    }
}

// A file cut short in the middle of a line of section RC, imported from the window with a click:
// its taxpayer is refused whole (no frontispiece, no RC income without its days), one message
// names the file, the section and the field as the user knows them, the line and its text, and
// counts what was imported and refused; the bar is full at the end.
TEST_P(TestRipresaModello, FileTroncatoDallaFinestra) {
    const struct {
        const char* Caso;
        QStringList Righe;
        bool Troncato;
        QStringList Parti;
    } Casi[] = {
        {"cut in a line", {"rc001003=21000", "rc0060"}, true,
         {"Riga 8: \"rc0060\"", "Il file finisce a metà di questa riga"}},
        {"amount with a decimal point", {"rc001003=21.00"}, false,
         {"Riga 7: \"rc001003=21.00\"", "Valore non valido per il campo RC1 - Reddito (rc001003): \"21.00\""}},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        RisponditoreTest().Azzera();
        const QString f = Cartella.Percorso(QStringLiteral("rc.zov"));
        QByteArray Dati = TestoAscii(QStringList{"[3]", "key1=" + CFModello, "cognome=ROSSI", "", "[7]", "key1=" + CFModello} +
                                     c.Righe);
        if (c.Troncato)
            Dati.chop(2);
        ScriviFileTest(f, Dati);
        int Barra = -1;
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& w = dynamic_cast<TFormAscii&>(d);
            w.LMDFileOpenEdit1->setText(f);
            QTest::mouseClick(w.Button1, Qt::LeftButton);
            Barra = w.cxProgressBar1->value();
            return int(QDialog::Accepted);
        });
        OpenFormAscii();
        EXPECT_EQ(Barra, 100);
        EXPECT_TRUE(RigheQuery("select key1 from " + TabellaFrontespizio).isEmpty()) << "nothing of the taxpayer";
        EXPECT_TRUE(RigheQuery("select key1 from " + GetNomeTabellaDaIdRes(IdResRCModello)).isEmpty());
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'\n').toStdString();
        const TRichiestaDialogo& m = RisponditoreTest().Dialoghi().front();
        EXPECT_EQ(m.Icona, TIconaDialogo::Errore);
        for (const QString& Parte : QStringList{QStringLiteral("Importazione non completata"), QStringLiteral("File: ") + f,
                                                QStringLiteral("Dichiaranti importati: 0"),
                                                QStringLiteral("Dichiaranti rifiutati: 1"),
                                                QStringLiteral("Quadro RC - Redditi di lavoro dipendente e assimilati "
                                                               "([7] alla riga 5)")} +
                                        c.Parti)
            EXPECT_TRUE(m.Testo.contains(Parte)) << Parte.toStdString() << "\n" << m.Testo.toStdString();
        EXPECT_FALSE(m.Testo.contains(QStringLiteral("Elaborazione terminata")));
    }
}

// A date of the detail records (ddmmyyyy) reaches its date column as a date, eight zeros as no
// date; an impossible one sets the file aside naming the field, and nothing of it is written.
TEST_P(TestRipresaModello, DateDeiRecordDiDettaglio) {
    const QString Nome = "RPF_" + CFModello + ".ZOV";
    const TFrontespizioProva Rossi{CFModello, QStringLiteral("ROSSI"), QStringLiteral("MARIO")};
    ScriviFileTest(Morvelant + Nome,
                   FileTelematicoProva(Rossi, {RecordC(CFModello, {{"RS065002", "15062024"}, {"RS008001", "1500"}})}));
    EXPECT_TRUE(KRipresaAscii::ImportazioneFromContabilita()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(RigheRS(), QStringList{CFModello + "|1|1500|15/06/2024"});
    EXPECT_TRUE(QDir(Morvelant).entryList(QDir::Files).isEmpty());

    // Eight zeros are no date: the row is written with the date empty.
    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(IdResRSModello)));
    ASSERT_TRUE(EseguiSQL("delete from " + TabellaFrontespizio));
    RisponditoreTest().Azzera();
    ScriviFileTest(Morvelant + Nome,
                   FileTelematicoProva(Rossi, {RecordC(CFModello, {{"RS065002", "00000000"}, {"RS008001", "1500"}})}));
    EXPECT_TRUE(KRipresaAscii::ImportazioneFromContabilita()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(RigheRS(), QStringList{CFModello + "|1|1500|"});
    EXPECT_TRUE(QDir(Morvelant).entryList(QDir::Files).isEmpty());

    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(IdResRSModello)));
    ASSERT_TRUE(EseguiSQL("delete from " + TabellaFrontespizio));
    RisponditoreTest().Azzera();
    ScriviFileTest(Morvelant + Nome,
                   FileTelematicoProva(Rossi, {RecordC(CFModello, {{"RS065002", "31022024"}, {"RS008001", "1500"}})}));
    EXPECT_FALSE(KRipresaAscii::ImportazioneFromContabilita());
    EXPECT_EQ(QDir(Morvelant + "Non importati").entryList(QDir::Files), QStringList{Nome});
    for (const char* Parte : {"RS065002", "31022024", "rs_4002"})
        EXPECT_TRUE(TestiDialoghi().join(u'\n').contains(QLatin1String(Parte))) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(RigheRS().isEmpty());
    EXPECT_TRUE(RigheQuery("select key1 from " + TabellaFrontespizio).isEmpty());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestRipresaModello);

} // namespace
