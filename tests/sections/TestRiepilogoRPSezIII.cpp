// The summary print of section RP III (command 500 of its mask) over the page layer, on both
// engines: the taxpayer's line, one row per element and percentage, the ten totals; rows beyond a
// page go on a further copy of it with the totals on the last; the other return's rows never show.

#include "sections/QuadroRPSezIII.h"
#include "sections/RiepilogoRPSezIII.h"

#include "documents/LibPrnPDFForm.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibPagineBase.h"
#include "masks/LibMaskForm.h"
#include "program/Y317Servizi.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QDir>

namespace {

constexpr int IdResRiepilogoRPSezIII = 71;

} // namespace

class TestRiepilogoRPSezIII : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2025_eseziii")));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRiepilogoRPSezIII, Reale, {{"key2", "1"}, {"anno", "1999"}, {"spetta50", "777"}}));
        Dichiarazione(Estesa);
        PrgConf.Dirs.Documenti = Cartella.Percorso(QStringLiteral("documenti/"));
        QDir().mkpath(PrgConf.Dirs.Documenti);
        RegistraServiziDocumenti();
        OpenPrnPDF() = [this](const QString& Lista) { Liste << Lista; };
        QString errore;
        ASSERT_TRUE(GeneraPaginaBase(PercorsoSorgenti("/model/pdf/2025-3641.layout"),
                                     PrgConf.Dirs.Temp + QStringLiteral("2025-3641.pdf"),
                                     PrgConf.Dirs.Temp + QStringLiteral("2025-3641.ini"), errore))
            << errore.toStdString();
        Coordinate = std::make_unique<TIniFile>(PrgConf.Dirs.Temp + QStringLiteral("2025-3641.ini"));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        OpenPrnPDF() = nullptr;
        DonePdfTotale(false);
        TQuadriTest::Riordina();
    }
    // Presses "Riepilogo" on the mask's bar; the file produced, empty when none.
    QString Stampa() {
        InitPdfTotale();
        TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) { F.PremiComandoMenu(ComandoRiepilogoRPSezIII); });
        EXPECT_TRUE(ApriQuadroRPSezIII()) << MessaggiMostrati();
        EXPECT_TRUE(DonePdfTotale(true));
        if (Liste.isEmpty())
            return {};
        return QString::fromLatin1(LeggiFileTest(Liste.back())).trimmed().section(u'|', 3);
    }
    QString Campo(const QList<TParolaPdf>& Parole, int Pagina, int Nome) const {
        const QStringList m = Coordinate->Sezioni()[0].ReadString(QString::number(Nome)).split(u';');
        return TestoNelRiquadro(Parole, Pagina, QRectF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble()));
    }

    std::unique_ptr<TIniFile> Coordinate;
    QStringList Liste;
};

// Two elements: the 50% row of the first, then the 110% rows of both, in the order of the
// percentages; the totals of the ten columns.
TEST_P(TestRiepilogoRPSezIII, TheRowsByPercentageAndTheTotals) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRiepilogoRPSezIII, Estesa,
                                          {{"key2", "1"}, {"anno", "2024"}, {"rata10", "1"}, {"spetta50", "9600"},
                                           {"spetta110", "100"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRiepilogoRPSezIII, Estesa,
                                          {{"key2", "2"}, {"anno", "2022"}, {"periodo06", "5"}, {"detraz110", "1"},
                                           {"rata10", "3"}, {"spetta110", "24000"}}));
    const QString uscita = Stampa();
    ASSERT_FALSE(uscita.isEmpty()) << MessaggiMostrati();
    EXPECT_TRUE(uscita.endsWith(QStringLiteral("/RSSMRA45C12F205C_2-ZOV-Riepilogo re.PDF"))) << uscita.toStdString();
    EXPECT_EQ(ControlloQpdf(uscita), QString());
    EXPECT_EQ(PaginePdf(uscita), 1);
    const QList<TParolaPdf> parole = ParolePdf(uscita);
    if (parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    EXPECT_EQ(Campo(parole, 1, 1), QStringLiteral("ROSSI MARIO RSSMRA45C12F205C"));
    const QList<std::pair<int, QString>> attesi = {
        {2, "2024"}, {5, "50"}, {10, "1"}, {11, "9600"},
        {12, "2024"}, {15, "110"}, {21, "100"},
        {22, "2022"}, {23, "5"}, {25, "110"}, {29, "1"}, {30, "3"}, {31, "24000"},
        {32, ""},
        {402, "0"}, {403, "9600"}, {411, "24100"}};
    for (const auto& [campo, testo] : attesi)
        EXPECT_EQ(Campo(parole, 1, campo), testo) << campo;
    for (const TParolaPdf& p : parole)
        EXPECT_NE(p.Testo, QStringLiteral("777")) << "a row of the other return";
}

// Forty-one rows: the forty-first on a second copy of the page, from its first row; the totals once,
// on the last page.
TEST_P(TestRiepilogoRPSezIII, RowsBeyondAPageGoOnAFurtherCopy) {
    ASSERT_TRUE(UniDB->InTransazione([&] {
        for (int i = 1; i <= 41; ++i)
            if (!EseguiSQL("insert into " + Tabella(IdResRiepilogoRPSezIII) + " (key1, key2, anno, spetta50) values (" +
                           Letterale(Estesa) + ", " + QString::number(i) + ", \"2024\", " + QString::number(i) + ")"))
                return false;
        return true;
    }));
    const QString uscita = Stampa();
    ASSERT_FALSE(uscita.isEmpty()) << MessaggiMostrati();
    EXPECT_EQ(PaginePdf(uscita), 2);
    const QList<TParolaPdf> parole = ParolePdf(uscita);
    if (parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    EXPECT_EQ(Campo(parole, 1, 401), QStringLiteral("40"));
    EXPECT_EQ(Campo(parole, 1, 403), QString());
    EXPECT_EQ(Campo(parole, 2, 1), QStringLiteral("ROSSI MARIO RSSMRA45C12F205C"));
    EXPECT_EQ(Campo(parole, 2, 11), QStringLiteral("41"));
    EXPECT_EQ(Campo(parole, 2, 12), QString());
    EXPECT_EQ(Campo(parole, 2, 403), QStringLiteral("861"));
}

// The file name keeps only letters, digits, "_" and "-" of the return's key.
TEST(NomeFileRiepilogoRPSezIII, KeepsOnlySafeCharacters) {
    EXPECT_EQ(NomeFilePdfSicuro(QStringLiteral("RSSMRA45C12F205C_2")), QStringLiteral("RSSMRA45C12F205C_2"));
    EXPECT_EQ(NomeFilePdfSicuro(QStringLiteral("RSSMRA45C12F205C_../../x y")), QStringLiteral("RSSMRA45C12F205C_xy"));
    EXPECT_EQ(NomeFilePdfSicuro(QStringLiteral("A-B\\C:D*\"<>|è")), QStringLiteral("A-BCD"));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestRiepilogoRPSezIII);
