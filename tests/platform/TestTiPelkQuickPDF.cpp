// The PDF engine of the prints over qpdf: loading and saving base pages with their fields, text
// placed where the top-left measures say, the page's own content kept apart, field renaming and
// merging, and failures that leave no half file.

#include "platform/TiPelkQuickPDF.h"
#include "tests/support/PdfTest.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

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

// The operators and numbers written for texts and boxes, byte for byte: rounding of halves away
// from zero, tiny values as 0, escapes, the code page, rotation, colour, outline, several pages.
TEST_F(TestTiPelkQuickPDF, OperatoriScrittiPerTestiERiquadri) {
    TiPelkQuickPDF e;
    ASSERT_GT(e.NewDocument(), 0);
    e.SetOrigin(1);
    ASSERT_TRUE(e.SelectFont(e.AddStandardFont(0)));
    e.SetTextSize(10);
    ASSERT_TRUE(e.DrawText(20, 30.5, QStringLiteral("Riga (1) \\ citt\u00e0 \u20ac\t\u0101")));
    ASSERT_EQ(e.NewPage(), 2);
    ASSERT_TRUE(e.DrawText(1, 2, QStringLiteral("seconda")));
    ASSERT_TRUE(e.SelectPage(1));
    e.SetOrigin(0);
    ASSERT_TRUE(e.SelectFont(e.AddStandardFont(4)));
    e.SetTextSize(7.25);
    e.SetTextColor(0.5, 0, 1);
    e.SetTextMode(1);
    ASSERT_TRUE(e.DrawText(0.0625, 0.1875, QStringLiteral("a")));
    ASSERT_TRUE(e.DrawText(-0.0625, 1234.5625, QStringLiteral("b")));
    ASSERT_TRUE(e.DrawText(-0.0004, 2.0004, QString()));
    ASSERT_TRUE(e.DrawRotatedText(10, 20, 30, QStringLiteral("r")));
    e.SetTextMode(0);
    e.SetOrigin(1);
    e.SetTextAlign(1);
    ASSERT_TRUE(e.DrawTextBox(100, 100, 40, 30, QStringLiteral("uno due tre"), 1));
    e.SetLineColor(0.25, 0.75, 0);
    ASSERT_TRUE(e.DrawBox(10.0625, 10, 20, 5, 1));
    const QString Uscita = Cartella.Percorso(QStringLiteral("operatori.pdf"));
    ASSERT_EQ(e.SaveToFile(Uscita), 1);
    const std::string Nero = " Tf 0 Tr 0.000 0.000 0.000 rg 0.000 0.000 0.000 RG 1.000 0.000 0.000 1.000 ";
    const std::string Viola = "BT /ZovF2 7.250 Tf 1 Tr 0.500 0.000 1.000 rg 0.500 0.000 1.000 RG ";
    EXPECT_EQ(ContenutoPagina(Uscita, 1).toLatin1().toStdString(),
              "q\n\nQ\n"
              "BT /ZovF1 10.000" + Nero + "20.000 811.390 Tm (Riga \\(1\\) \\\\ citt\xe0 \x80\\011?) Tj ET\n" +
              Viola + "1.000 0.000 0.000 1.000 0.063 0.188 Tm (a) Tj ET\n" +
              Viola + "1.000 0.000 0.000 1.000 -0.063 1234.563 Tm (b) Tj ET\n" +
              Viola + "1.000 0.000 0.000 1.000 0.000 2.000 Tm () Tj ET\n" +
              Viola + "0.866 0.500 -0.500 0.866 10.000 20.000 Tm (r) Tj ET\n"
              "BT /ZovF2 7.250 Tf 0 Tr 0.500 0.000 1.000 rg 0.500 0.000 1.000 RG 1.000 0.000 0.000 1.000 101.661 725.038 Tm (uno due tre) Tj ET\n"
              "q 0.250 0.750 0.000 RG 0.250 0.750 0.000 rg 0.5 w 10.063 826.890 20.000 5.000 re f Q\n");
    EXPECT_EQ(ContenutoPagina(Uscita, 2).toLatin1().toStdString(),
              "q\n\nQ\nBT /ZovF1 10.000" + Nero + "1.000 839.890 Tm (seconda) Tj ET\n");
}

// Every number is written as Qt writes it with three decimals (an exact half away from zero, what
// rounds to zero as 0): halves, thousandths, sixteenths, values past a billion, not a number and
// arbitrary values of both signs.
TEST_F(TestTiPelkQuickPDF, INumeriScrittiComeLiScriveQt) {
    std::vector<double> Valori = {0, -0.0004999, 0.0005, -0.0005, 0.0625, -0.1875, 841.89, 595.28, 1e-7, 123456.7895,
                                  999999999.9994, -1e9, 3e15, 12.3455, 0.0015, std::nan("")};
    std::mt19937_64 Caso(83);
    for (int i = 0; i < 2000; ++i) {
        Valori.push_back(double(std::int64_t(Caso() % 200000) - 100000) / 16);
        Valori.push_back(double(std::int64_t(Caso() % 2000000) - 1000000) / 1000);
        Valori.push_back(std::uniform_real_distribution<double>(-2000, 2000)(Caso));
    }
    TiPelkQuickPDF e;
    ASSERT_GT(e.NewDocument(), 0);
    QByteArray Attesi = "q\n\nQ\n";
    const auto Numero = [](double v) { return QByteArray::number(std::abs(v) < 0.0005 ? 0 : v, 'f', 3); };
    for (size_t i = 0; i + 1 < Valori.size(); i += 2) {
        ASSERT_TRUE(e.DrawBox(Valori[i], Valori[i + 1], 1, 2, 0));
        Attesi += "q 0.000 0.000 0.000 RG 0.000 0.000 0.000 rg 0.5 w " + Numero(Valori[i]) + ' ' +
                  Numero(Valori[i + 1]) + " 1.000 2.000 re S Q\n";
    }
    const QString Uscita = Cartella.Percorso(QStringLiteral("numeri.pdf"));
    ASSERT_EQ(e.SaveToFile(Uscita), 1);
    EXPECT_EQ(ContenutoPagina(Uscita, 1).toLatin1(), Attesi);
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

// Many copies of one base, each with its own values: the merged document shares the base's
// resources and content among its pages, so that it grows by far less than a base a page, while
// each page keeps its text and fields.
TEST_F(TestTiPelkQuickPDF, CopieUniteCondividonoLaBase) {
    const QString f = Base();
    constexpr int Copie = 20;
    TiPelkQuickPDF e;
    for (int Copia = 1; Copia <= Copie; ++Copia) {
        TiPelkQuickPDF p;
        ASSERT_GT(p.LoadFromFile(f, {}), 0);
        p.SetOrigin(1);
        p.SelectFont(p.AddStandardFont(1));
        p.SetTextSize(10);
        for (int Pagina = 1; Pagina <= 2; ++Pagina) {
            p.SelectPage(Pagina);
            ASSERT_TRUE(p.DrawText(100, 300, QStringLiteral("VALORE%1P%2").arg(Copia).arg(Pagina)));
        }
        for (int i = 1; i <= p.FormFieldCount(); ++i)
            p.SetFormFieldChildTitle(i, p.GetFormFieldTitle(i) + QStringLiteral("__%1").arg(Copia));
        const QString Pagine = Cartella.Percorso(QStringLiteral("%1.PDF").arg(Copia));
        ASSERT_EQ(p.SaveToFile(Pagine), 1);
        e.AddToFileList(QStringLiteral("fastpdf"), Pagine);
    }
    const QString Uscita = Cartella.Percorso(QStringLiteral("unito.pdf"));
    ASSERT_EQ(e.MergeFileListFast(QStringLiteral("fastpdf"), Uscita), 1) << e.UltimoErrore().toStdString();
    EXPECT_EQ(ControlloQpdf(Uscita), QString());

    // Each page its base's title and its own value; each copy's fields on its pages.
    ASSERT_EQ(PaginePdf(Uscita), 2 * Copie);
    QStringList Attesi, Nomi;
    for (int Copia = 1; Copia <= Copie; ++Copia)
        Attesi << QStringLiteral("x__%1@%2").arg(Copia).arg(2 * Copia - 1) << QStringLiteral("y__%1@%2").arg(Copia).arg(2 * Copia);
    for (const TCampoPdf& c : CampiPdf(Uscita))
        Nomi << QStringLiteral("%1@%2").arg(c.Nome).arg(c.Pagina);
    EXPECT_EQ(Nomi, Attesi);
    if (const QList<TParolaPdf> Parole = ParolePdf(Uscita); !Parole.isEmpty())
        for (int Copia = 1; Copia <= Copie; ++Copia)
            for (int Pagina = 1; Pagina <= 2; ++Pagina) {
                const int n = 2 * (Copia - 1) + Pagina;
                EXPECT_EQ(ParoleUguali(Parole, n, Pagina == 1 ? QStringLiteral("Primo") : QStringLiteral("Secondo")).size(), 1) << n;
                EXPECT_EQ(ParoleUguali(Parole, n, QStringLiteral("VALORE%1P%2").arg(Copia).arg(Pagina)).size(), 1) << n;
            }

    // The copies beyond the first add far less than a base page each.
    const qint64 Pagina = QFileInfo(Cartella.Percorso(QStringLiteral("1.PDF"))).size();
    EXPECT_LT(QFileInfo(Uscita).size() - Pagina, (Copie - 1) * Pagina / 5)
        << QFileInfo(Uscita).size() << " for " << Copie << " copies of " << Pagina;

    // Every resource and the base's content of a page are the objects of the same page of the
    // first copy; what was written on it is its own.
    QPDF Pdf;
    Pdf.processFile(QFile::encodeName(Uscita).constData());
    std::vector<QPDFPageObjectHelper> Pagine = QPDFPageDocumentHelper(Pdf).getAllPages();
    for (size_t n = 2; n < Pagine.size(); ++n) {
        QPDFObjectHandle Prima = Pagine[n % 2].getObjectHandle(), Questa = Pagine[n].getObjectHandle();
        QPDFObjectHandle Risorse = Questa.getKey("/Resources");
        int Condivise = 0;
        for (const std::string& Categoria : Risorse.getKeys())
            for (const std::string& Nome : Risorse.getKey(Categoria).getKeys()) {
                QPDFObjectHandle o = Risorse.getKey(Categoria).getKey(Nome);
                if (!o.isIndirect())
                    continue;
                EXPECT_TRUE(o.isSameObjectAs(Prima.getKey("/Resources").getKey(Categoria).getKey(Nome))) << n << Categoria << Nome;
                ++Condivise;
            }
        EXPECT_GE(Condivise, 2) << "the base's font and ours";
        QPDFObjectHandle Contenuto = Questa.getKey("/Contents"), ContenutoPrima = Prima.getKey("/Contents");
        ASSERT_EQ(Contenuto.getArrayNItems(), 3);
        EXPECT_TRUE(Contenuto.getArrayItem(1).isSameObjectAs(ContenutoPrima.getArrayItem(1))) << n;
        EXPECT_FALSE(Contenuto.getArrayItem(2).isSameObjectAs(ContenutoPrima.getArrayItem(2))) << n;
    }

    // A page whose form has other defaults keeps its fields among the others'.
    {
        QPDF Altro;
        Altro.processFile(QFile::encodeName(Cartella.Percorso(QStringLiteral("2.PDF"))).constData());
        Altro.getRoot().getKey("/AcroForm").replaceKey("/DA", QPDFObjectHandle::newString("/Helv 9 Tf 0 g"));
        QPDFWriter w(Altro, QFile::encodeName(Cartella.Percorso(QStringLiteral("altro.PDF"))).constData());
        w.write();
    }
    TiPelkQuickPDF Misto;
    for (const char* Nome : {"1.PDF", "altro.PDF", "3.PDF"})
        Misto.AddToFileList(QStringLiteral("fastpdf"), Cartella.Percorso(QLatin1String(Nome)));
    ASSERT_EQ(Misto.MergeFileListFast(QStringLiteral("fastpdf"), Uscita), 1) << Misto.UltimoErrore().toStdString();
    EXPECT_EQ(ControlloQpdf(Uscita), QString());
    Nomi.clear();
    for (const TCampoPdf& c : CampiPdf(Uscita))
        Nomi << QStringLiteral("%1@%2").arg(c.Nome).arg(c.Pagina);
    EXPECT_EQ(Nomi, (QStringList{QStringLiteral("x__1@1"), QStringLiteral("y__1@2"), QStringLiteral("x__2@3"),
                                 QStringLiteral("y__2@4"), QStringLiteral("x__3@5"), QStringLiteral("y__3@6")}));
}

} // namespace
