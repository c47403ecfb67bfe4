// The PDF engine of the prints over qpdf: loading and saving base pages with their fields, text
// placed where the top-left measures say, the page's own content kept apart, field renaming and
// merging, and failures that leave no half file.

#include "platform/TiPelkQuickPDF.h"
#include "tests/support/PdfTest.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class TestTiPelkQuickPDF : public ::testing::Test {
protected:
    TCartellaTest Cartella;

    // Two A4 pages with field "x" on the first and "y" on the second.
    QString Base(const QString& Nome = QStringLiteral("base.pdf")) {
        const QString f = Cartella.Percorso(Nome);
        CreaPdfPagine(f, {QStringLiteral("Primo"), QStringLiteral("Secondo")});
        TiPelkQuickPDF e;
        EXPECT_GT(e.LoadFromFile(f, {}), 0);
        e.SetOrigin(1);
        e.SelectPage(1);
        EXPECT_EQ(e.NewFormField(QStringLiteral("x"), 100, 100, 80, 12), 1);
        e.SelectPage(2);
        EXPECT_EQ(e.NewFormField(QStringLiteral("y"), 100, 200, 80, 12), 2);
        EXPECT_EQ(e.SaveToFile(f), 1);
        return f;
    }
};

TEST_F(TestTiPelkQuickPDF, CaricaESalvaConservandoPagineECampi) {
    const QString f = Base();
    TiPelkQuickPDF e;
    const int Id = e.LoadFromFile(f, {});
    ASSERT_GT(Id, 0);
    EXPECT_EQ(e.SelectedDocument(), Id);
    EXPECT_EQ(e.PageCount(), 2);
    ASSERT_TRUE(e.SelectPage(2));
    EXPECT_NEAR(e.PageWidth(), 595, 0.5);
    EXPECT_NEAR(e.PageHeight(), 842, 0.5);
    EXPECT_FALSE(e.SelectPage(3));
    EXPECT_EQ(e.FormFieldCount(), 2);
    EXPECT_EQ(e.GetFormFieldTitle(1), QStringLiteral("x"));
    EXPECT_EQ(e.GetFormFieldTitle(2), QStringLiteral("y"));

    const QString Copia = Cartella.Percorso(QStringLiteral("copia.pdf"));
    ASSERT_EQ(e.SaveToFile(Copia), 1);
    EXPECT_EQ(ControlloQpdf(Copia), QString());
    const QList<TCampoPdf> Campi = CampiPdf(Copia);
    ASSERT_EQ(Campi.size(), 2);
    EXPECT_EQ(Campi[0].Nome, QStringLiteral("x"));
    EXPECT_EQ(Campi[0].Pagina, 1);
    EXPECT_EQ(Campi[1].Nome, QStringLiteral("y"));
    EXPECT_EQ(Campi[1].Pagina, 2);

    EXPECT_TRUE(e.RemoveDocument(Id));
    EXPECT_EQ(e.SelectedDocument(), 0);
    EXPECT_EQ(e.SaveToFile(Copia), 0);
    EXPECT_EQ(ControlloQpdf(Copia), QString()) << "a failed save leaves the file as it was";
}

TEST_F(TestTiPelkQuickPDF, UnFileCheNonEPdfNonSiCarica) {
    const QString f = Cartella.Percorso(QStringLiteral("testo.pdf"));
    ScriviFileTest(f, "non sono un PDF");
    TiPelkQuickPDF e;
    EXPECT_EQ(e.LoadFromFile(f, {}), 0);
    EXPECT_FALSE(e.UltimoErrore().isEmpty());
    EXPECT_EQ(e.LoadFromFile(Cartella.Percorso(QStringLiteral("manca.pdf")), {}), 0);
    EXPECT_EQ(e.PageCount(), 0);
}

TEST_F(TestTiPelkQuickPDF, MisureDelTestoNeiFontStandard) {
    TiPelkQuickPDF e;
    EXPECT_EQ(e.AddStandardFont(7), 0);
    const int Grassetto = e.AddStandardFont(1);
    ASSERT_TRUE(e.SelectFont(Grassetto));
    e.SetTextSize(10);
    EXPECT_NEAR(e.GetTextHeight(), 7.86, 1e-9);
    EXPECT_NEAR(e.GetTextWidth(QStringLiteral("AB 1")), 24, 1e-9);
    ASSERT_TRUE(e.SelectFont(e.AddStandardFont(4)));
    EXPECT_NEAR(e.GetTextHeight(), 9.25, 1e-9);
    EXPECT_NEAR(e.GetTextWidth(QStringLiteral("Ai")), (667 + 222) / 100.0, 1e-9);
}

// Text in a box: left-aligned from its left edge, right-aligned to its right edge, the first
// line's top at the box's top; the page's own text stays; Windows-1252 letters read back.
TEST_F(TestTiPelkQuickPDF, IlTestoStaNelRiquadroDallAngoloInAlto) {
    const QString f = Base();
    TiPelkQuickPDF e;
    ASSERT_GT(e.LoadFromFile(f, {}), 0);
    e.SetOrigin(1);
    e.SetMeasurementUnits(0);
    ASSERT_TRUE(e.SelectPage(2));
    ASSERT_TRUE(e.SelectFont(e.AddStandardFont(1)));
    e.SetTextSize(10);
    e.SetTextAlign(0);
    ASSERT_TRUE(e.DrawTextBox(52, 190, 50, 10, QStringLiteral("SINISTRA"), 0));
    e.SetTextAlign(2);
    ASSERT_TRUE(e.DrawTextBox(48, 300, 50, 10, QStringLiteral("città"), 0));
    e.SetTextAlign(0);
    ASSERT_TRUE(e.DrawRotatedText(13, 450, 90, QStringLiteral("ruotato")));
    ASSERT_TRUE(e.DrawBox(10, 10, 20, 5, 0));
    const QString Uscita = Cartella.Percorso(QStringLiteral("scritto.pdf"));
    ASSERT_EQ(e.SaveToFile(Uscita), 1);
    EXPECT_EQ(ControlloQpdf(Uscita), QString());

    const QList<TParolaPdf> Parole = ParolePdf(Uscita);
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    const QList<TParolaPdf> s = ParoleUguali(Parole, 2, QStringLiteral("SINISTRA"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_NEAR(s[0].Riquadro.left(), 52, 0.5);
    EXPECT_NEAR(s[0].Riquadro.right(), 52 + 8 * 6, 0.5);
    EXPECT_NEAR(s[0].Riquadro.top(), 190, 1.5);
    const QList<TParolaPdf> d = ParoleUguali(Parole, 2, QStringLiteral("città"));
    ASSERT_EQ(d.size(), 1);
    EXPECT_NEAR(d[0].Riquadro.right(), 98, 0.5);
    EXPECT_EQ(ParoleUguali(Parole, 2, QStringLiteral("Secondo")).size(), 1);
    EXPECT_TRUE(ParoleUguali(Parole, 1, QStringLiteral("SINISTRA")).isEmpty());

    const QString Contenuto = ContenutoPagina(Uscita, 2);
    EXPECT_TRUE(Contenuto.startsWith(QStringLiteral("q\n"))) << Contenuto.left(40).toStdString();
    EXPECT_TRUE(Contenuto.contains(QStringLiteral("Q\nBT /ZovF1 10.000 Tf")));
    EXPECT_TRUE(Contenuto.contains(QStringLiteral("0.000 1.000 -1.000 0.000 13.000")));
    EXPECT_TRUE(Contenuto.contains(QStringLiteral("10.000 827.000 20.000 5.000 re S")));
}

// A text wider than its box shrinks to fit when asked.
TEST_F(TestTiPelkQuickPDF, AdattaRiduceIlTestoAlRiquadro) {
    const QString f = Base();
    TiPelkQuickPDF e;
    ASSERT_GT(e.LoadFromFile(f, {}), 0);
    e.SetOrigin(1);
    ASSERT_TRUE(e.SelectFont(e.AddStandardFont(0)));
    e.SetTextSize(10);
    ASSERT_TRUE(e.FitTextBox(100, 100, 30, 10, QStringLiteral("LUNGHISSIMO"), 0));
    EXPECT_EQ(e.GetTextSize(), 10);
    const QString Uscita = Cartella.Percorso(QStringLiteral("adattato.pdf"));
    ASSERT_EQ(e.SaveToFile(Uscita), 1);
    EXPECT_TRUE(ContenutoPagina(Uscita, 1).contains(QStringLiteral("/ZovF1 4.545 Tf")));
}

// Two copies of one base, their fields renamed apart, merged into one file: both pages, every
// field by its new name; the merge of a list with a missing file fails and writes nothing.
TEST_F(TestTiPelkQuickPDF, CopieRinominateEUnite) {
    const QString f = Base();
    QStringList Pagine;
    for (int Copia = 1; Copia <= 2; ++Copia) {
        TiPelkQuickPDF e;
        ASSERT_GT(e.LoadFromFile(f, {}), 0);
        for (int i = 1; i <= e.FormFieldCount(); ++i)
            ASSERT_TRUE(e.SetFormFieldChildTitle(i, e.GetFormFieldTitle(i) + QStringLiteral("__%1").arg(Copia)));
        Pagine << Cartella.Percorso(QStringLiteral("%1.PDF").arg(Copia));
        ASSERT_EQ(e.SaveToFile(Pagine.last()), 1);
    }
    TiPelkQuickPDF e;
    e.ClearFileList(QStringLiteral("fastpdf"));
    for (const QString& p : Pagine)
        e.AddToFileList(QStringLiteral("FastPdf"), p);
    EXPECT_EQ(e.FileListCount(QStringLiteral("fastpdf")), 2);
    EXPECT_EQ(e.FileListItem(QStringLiteral("fastpdf"), 2), Pagine[1]);
    const QString Uscita = Cartella.Percorso(QStringLiteral("unito.pdf"));
    ASSERT_EQ(e.MergeFileListFast(QStringLiteral("fastpdf"), Uscita), 1) << e.UltimoErrore().toStdString();
    EXPECT_EQ(ControlloQpdf(Uscita), QString());
    EXPECT_EQ(PaginePdf(Uscita), 4);
    QStringList Nomi;
    for (const TCampoPdf& c : CampiPdf(Uscita))
        Nomi << QStringLiteral("%1@%2").arg(c.Nome).arg(c.Pagina);
    EXPECT_EQ(Nomi, QStringList({QStringLiteral("x__1@1"), QStringLiteral("y__1@2"), QStringLiteral("x__2@3"),
                                 QStringLiteral("y__2@4")}));

    e.AddToFileList(QStringLiteral("fastpdf"), Cartella.Percorso(QStringLiteral("manca.PDF")));
    const QByteArray Prima = LeggiFileTest(Uscita);
    EXPECT_EQ(e.MergeFileListFast(QStringLiteral("fastpdf"), Uscita), 0);
    EXPECT_FALSE(e.UltimoErrore().isEmpty());
    EXPECT_EQ(LeggiFileTest(Uscita), Prima);
    EXPECT_FALSE(QFile::exists(Uscita + QStringLiteral(".zovtmp")));
    EXPECT_EQ(e.MergeFileListFast(QStringLiteral("vuota"), Uscita), 0);
}

} // namespace
