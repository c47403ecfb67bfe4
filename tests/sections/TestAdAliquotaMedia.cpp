// The average VAT rate calculator on both engines, headless: the window is driven by the test
// answerer. Every case keeps a further return of the same person ("…_2") beside the person's
// first one: its VAT rows must never count for the first, nor its rate be carried to it.

#include "sections/AdAliquotaMedia.h"

#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "tests/support/QuadriTest.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// What the test types into the window and what it saw there.
struct TDigitato {
    QString Cessioni, AltreNoIva, AltreNoDich;
};
struct TVisto {
    QString IVA, Volume, Cessioni, AltreNoIva, AltreNoDich, Aliquota;
};

TVisto Visto(const TfrmAliquotaMedia& f) {
    return {f.LblIVAOperazioniImponibili->text(),      f.LblVolumeDAffari->text(),
            f.edtIVACessioniBeniAmmortizzabili->text(), f.edtAltreOpNoIva->text(),
            f.edtAltreOpNoDich->text(),                 f.edtAliquotaMedia->text()};
}

} // namespace

class TestAdAliquotaMedia : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(CreaArchivioIVA());
        PrgConf.OldDirs.Dati = Cartella.Percorso(QStringLiteral("dati/"));
        QDir().mkpath(PrgConf.OldDirs.Dati);
    }

    static void RigaIVA(const QString& Key1, const char* Volume, const char* IVA) {
        Inserisci(TabellaIVA(), {{QStringLiteral("key1"), Key1},
                                 {QStringLiteral("ve040001"), QLatin1String(Volume)},
                                 {QStringLiteral("ve041001"), QLatin1String(IVA)}});
    }

    // Queues the window: types the three amounts, presses "&Calcola", records what it shows, then
    // closes it with "Salva e &Riporta totale" (Salva) or "&Esci".
    static void Accoda(const TDigitato& Digitato, bool Salva, TVisto* Aperta, TVisto* Calcolata) {
        RisponditoreTest().AccodaFinestra([=](QDialog& Finestra) {
            auto& f = static_cast<TfrmAliquotaMedia&>(Finestra);
            if (Aperta)
                *Aperta = Visto(f);
            f.edtIVACessioniBeniAmmortizzabili->setText(Digitato.Cessioni);
            f.edtAltreOpNoIva->setText(Digitato.AltreNoIva);
            f.edtAltreOpNoDich->setText(Digitato.AltreNoDich);
            f.BtnCalcola->click();
            if (Calcolata)
                *Calcolata = Visto(f);
            (Salva ? f.BtnSalva : f.BtnEsci)->click();
            return f.result();
        });
    }
};

// The turnover and VAT of the return's rows, three typed amounts, the rate shown and the one
// carried back by "Salva e &Riporta totale".
TEST_P(TestAdAliquotaMedia, TheRateIsTheVATOverTheTurnoverInPercent) {
    struct TCaso {
        const char* Volume;
        const char* IVA;
        TDigitato Digitato;
        const char* Aliquota;
        double Riportata;
    };
    const TCaso casi[] = {
        {"100000", "22000", {"2000", "0", "0"}, "20,00", 20},
        {"30000", "2000", {"0", "0", "0"}, "6,67", 6.67},
        {"0", "2000", {"0", "0", "0"}, "0,00", 0},
        // Thousands separators go, the comma marks the decimals; what is no number counts 0.
        {"10000", "2000", {"1.234,5", "abc", ""}, "7,66", 7.66},
        {"10000", "2000", {"0", "-10000", "0"}, "0,00", 0},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Aliquota);
        ASSERT_TRUE(EseguiSQL("delete from " + TabellaIVA()));
        // Two rows of the return, and a further return's row that must not count.
        RigaIVA(Reale, c.Volume, c.IVA);
        RigaIVA(Reale, "0", "0");
        RigaIVA(Estesa, "999999", "1");
        TVisto aperta, calcolata;
        Accoda(c.Digitato, true, &aperta, &calcolata);
        const std::optional<double> r = CalcolaAliquotaMedia();
        ASSERT_TRUE(r.has_value());
        EXPECT_DOUBLE_EQ(*r, c.Riportata);
        EXPECT_EQ(calcolata.Aliquota, QLatin1String(c.Aliquota));
        EXPECT_EQ(aperta.Volume, QString::number(QByteArray(c.Volume).toDouble(), 'f', 2).replace(u'.', u','));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
}

// Reopening shows the amounts typed last time for the tax code, kept in its ini file in the
// program's text form; "&Esci" carries nothing back and touches nothing.
TEST_P(TestAdAliquotaMedia, TheTypedAmountsAreKeptPerTaxCode) {
    RigaIVA(Reale, "100000", "22000");
    Accoda({"2000", "300", "0"}, true, nullptr, nullptr);
    ASSERT_TRUE(CalcolaAliquotaMedia().has_value());

    const QString ini = PrgConf.OldDirs.Dati + QStringLiteral("IVA-2025-") + Reale + QStringLiteral("-almedia.ini");
    EXPECT_EQ(TAliquotaMedia::NomeFileIni(), ini);
    EXPECT_EQ(LeggiFileTest(ini).toStdString(), "[AliquotaMedia]\r\nVE41=22000,00\r\nVE40=100000,00\r\nIVACBNA=2000\r\n"
                                                "AOPNOIVA=300\r\nAOPNODIC=0\r\nAM=19,94\r\n\r\n");

    TVisto aperta;
    Accoda({"1", "1", "1"}, false, &aperta, nullptr);
    EXPECT_FALSE(CalcolaAliquotaMedia().has_value());
    EXPECT_EQ(aperta.Cessioni, QStringLiteral("2000"));
    EXPECT_EQ(aperta.AltreNoIva, QStringLiteral("300"));
    EXPECT_EQ(aperta.AltreNoDich, QStringLiteral("0"));
    EXPECT_EQ(aperta.Aliquota, QStringLiteral("19,94"));
    EXPECT_EQ(LeggiFileTest(ini).count("IVACBNA=2000"), 1);

    // The further return of the same person shares the person's file.
    RigaIVA(Estesa, "50000", "5000");
    Dichiarazione(Estesa);
    Accoda({"0", "0", "0"}, false, &aperta, nullptr);
    EXPECT_FALSE(CalcolaAliquotaMedia().has_value());
    EXPECT_EQ(aperta.IVA, QStringLiteral("5000,00"));
    EXPECT_EQ(aperta.Cessioni, QStringLiteral("2000"));
    EXPECT_EQ(aperta.Aliquota, QStringLiteral("5,96"));
}

// Without a VAT row, or without the VAT archive at all, the user is told what to register and
// nothing opens; a rate reported in an earlier call is never carried back again.
TEST_P(TestAdAliquotaMedia, WithoutVATRowsNothingOpensAndNoRateIsCarried) {
    RigaIVA(Estesa, "100000", "22000");
    Dichiarazione(Estesa);
    Accoda({"0", "0", "0"}, true, nullptr, nullptr);
    ASSERT_EQ(CalcolaAliquotaMedia(), std::optional<double>(22));

    Dichiarazione(Reale);
    RisponditoreTest().Azzera();
    EXPECT_FALSE(CalcolaAliquotaMedia().has_value());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    ASSERT_EQ(TestiDialoghi(), QStringList(QStringLiteral("Per poter effettuare il calcolo dell'aliquota media\r\n"
                                                          "si deve registrare il quadro \"Intercalare\" della "
                                                          "dichiarazione IVA")));

    ASSERT_TRUE(UniDB->EliminaTabella(TabellaIVA()));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(CalcolaAliquotaMedia().has_value());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_EQ(TestiDialoghi().size(), 1);
}

// A tax code that would lead the file elsewhere keeps only its letters, digits, "_" and "-".
TEST_P(TestAdAliquotaMedia, TheIniNameKeepsTheFileInTheDataFolder) {
    PrgConf.CurrDich.CodFiscReale = QStringLiteral("../x/..\\y z*?.A_b-1");
    EXPECT_EQ(TAliquotaMedia::NomeFileIni(), PrgConf.OldDirs.Dati + QStringLiteral("IVA-2025-xyzA_b-1-almedia.ini"));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestAdAliquotaMedia);
