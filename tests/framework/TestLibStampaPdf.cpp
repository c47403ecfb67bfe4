// The program's PDF helpers over the engine: the program-wide engine, loading and saving a
// document through it, and merging files into one.

#include "framework/LibCaratteriStampa.h"
#include "framework/LibStampaPdf.h"
#include "platform/TiPelkQuickPDF.h"
#include "tests/framework/FixtureFramework.h"
#include "tests/support/PdfTest.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class TestLibStampaPdf : public ::testing::Test {
protected:
    void SetUp() override { RisponditoreTest().Azzera(); }
    void TearDown() override { RilasciaLibreriaPDF(); }
    QString Pdf(const QString& Nome, const QStringList& Titoli) {
        const QString f = Cartella.Percorso(Nome);
        CreaPdfPagine(f, Titoli);
        return f;
    }
    TCartellaTest Cartella;
};

TEST_F(TestLibStampaPdf, CaricaESalvaConLoStrumentoDelProgramma) {
    const QString f = Pdf(QStringLiteral("a.pdf"), {QStringLiteral("A")});
    EXPECT_EQ(CaricaDocumentoPDF(nullptr, f, {}), 0);
    TiPelkQuickPDF* e = InizializzaLibreriaPDF();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(LibreriaPDF(), e);
    EXPECT_EQ(CaricaDocumentoPDF(e, Cartella.Percorso(QStringLiteral("manca.pdf")), {}), 0);
    const int Id = CaricaDocumentoPDF(e, f, {});
    ASSERT_GT(Id, 0);

    const QString Uscita = Cartella.Percorso(QStringLiteral("uscita.pdf"));
    ScriviFile(Uscita, "vecchio");
    EXPECT_FALSE(SalvaDocumentoPDF(Id + 1, Uscita));
    EXPECT_EQ(LeggiFileTest(Uscita), QByteArray("vecchio")) << "an unknown document leaves the file in place";
    EXPECT_TRUE(SalvaDocumentoPDF(Id, Uscita));
    EXPECT_EQ(ControlloQpdf(Uscita), QString());
    RilasciaLibreriaPDF();
    EXPECT_EQ(LibreriaPDF(), nullptr);
    EXPECT_FALSE(SalvaDocumentoPDF(Id, Uscita));
}

TEST_F(TestLibStampaPdf, UnisciPDF) {
    const QString a = Pdf(QStringLiteral("a.pdf"), {QStringLiteral("A1"), QStringLiteral("A2")});
    const QString b = Pdf(QStringLiteral("b.pdf"), {QStringLiteral("B1")});
    const QString Uscita = Cartella.Percorso(QStringLiteral("uscita.pdf"));

    EXPECT_FALSE(UnisciPDF({}, Uscita, false));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    ASSERT_TRUE(UnisciPDF({a, b, a}, Uscita, false));
    EXPECT_EQ(PaginePdf(Uscita), 5);
    EXPECT_EQ(ControlloQpdf(Uscita), QString());
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b));

    // One file is copied as it stands, even when it is no PDF, and goes when asked.
    const QString Testo = Cartella.Percorso(QStringLiteral("testo.txt"));
    ScriviFile(Testo, "solo testo");
    ASSERT_TRUE(UnisciPDF({Testo}, Uscita, true));
    EXPECT_EQ(LeggiFileTest(Uscita), QByteArray("solo testo"));
    EXPECT_FALSE(QFile::exists(Testo));

    // A merge that fails says where and why, and keeps the sources and the old output.
    EXPECT_FALSE(UnisciPDF({a, Cartella.Percorso(QStringLiteral("manca.pdf"))}, Uscita, true));
    EXPECT_TRUE(Mostrato(QStringLiteral("UnisciPDF\r\nNome file: ") + Uscita + QStringLiteral("\r\nErrore: ")));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(LeggiFileTest(Uscita), QByteArray("solo testo"));

    ASSERT_TRUE(UnisciPDF({a, b}, Uscita, true));
    EXPECT_EQ(PaginePdf(Uscita), 3);
    EXPECT_FALSE(QFile::exists(a) || QFile::exists(b));
}

} // namespace

namespace {

// The document information as pdfinfo reads it; empty when the tool is missing.
QMap<QString, QString> InformazioniPdf(const QString& NomeFile) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {NomeFile});
    QMap<QString, QString> r;
    if (!p.waitForFinished())
        return r;
    for (const QString& Riga : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        r.insert(Riga.section(u':', 0, 0), Riga.section(u':', 1).trimmed());
    return r;
}

// The PDFs these helpers draw use the prints' own fonts, whatever the machine puts in the place of
// a family name; without them nothing is written and the user is told which package to install.
TEST_F(TestLibStampaPdf, ICaratteriDiStampa) {
    const QDateTime Stampato(QDate(2025, 3, 7), QTime(9, 5, 2));
    const QString Testo = Cartella.Percorso(QStringLiteral("righe.txt"));
    ScriviFile(Testo, "Riga uno\r\nRiga due\r\n");
    QWidget Finestra;
    Finestra.resize(200, 100);
    const QString Sans = QStringLiteral("DejaVuSans");
    const QString Mono = QStringLiteral("DejaVuSansMono");
    struct TCaso {
        const char* Nome;
        std::function<bool(const QString&)> Stampa;
        QStringList Caratteri;
    };
    const TCaso Casi[] = {
        {"CreaPdfTesto", [&](const QString& f) { return CreaPdfTesto({QStringLiteral("Riga uno")}, f, Stampato); }, {Sans, Mono}},
        {"ConvertTextFileToPDF", [&](const QString& f) { return ConvertTextFileToPDF(Testo, f, 9, false, false, true); },
         {Sans, Mono}},
        {"ExportComponentToPDF",
         [&](const QString& f) {
             TExportPDFOptions o;
             o.Component = {&Finestra};
             o.NomeFilePDF = f;
             o.TextReportTitle = QStringLiteral("Titolo");
             o.TextHeaderCenter = QStringLiteral("Centro");
             return ExportComponentToPDF(o, Stampato);
         },
         {Sans, QStringLiteral("DejaVuSans-Bold")}},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        const QString f = Cartella.Percorso(QString::fromLatin1(c.Nome) + QStringLiteral(".pdf"));
        ASSERT_TRUE(c.Stampa(f));
        EXPECT_EQ(CaratteriPdf(f), c.Caratteri);
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

        const QString Senza = Cartella.Percorso(QString::fromLatin1(c.Nome) + QStringLiteral("-senza.pdf"));
        ImpostaCartellaCaratteriStampa(Cartella.Percorso(QStringLiteral("vuota")));
        const auto Ripristina = qScopeGuard([] { ImpostaCartellaCaratteriStampa({}); });
        EXPECT_FALSE(c.Stampa(Senza));
        EXPECT_FALSE(QFileInfo::exists(Senza));
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(
            QStringLiteral("(installare il pacchetto fonts-dejavu-core)")))
            << RisponditoreTest().Dialoghi()[0].Testo.toStdString();
    }
}

// A window printed as shown: the right header and footer fall back to the page counter and the
// print time, the information reaches the file, and nothing is written without components.
TEST_F(TestLibStampaPdf, ExportComponentToPDF) {
    QWidget Alto, Basso;
    Alto.resize(400, 1200); // taller than a page: two pages
    Basso.resize(400, 50);
    const QDateTime Stampato(QDate(2025, 3, 7), QTime(9, 5, 2));
    TExportPDFOptions o;
    o.Component = {&Alto, &Basso};
    o.NomeFilePDF = Cartella.Percorso(QStringLiteral("quadro.pdf"));
    o.Title = QStringLiteral("Titolo del quadro");
    o.Creator = QStringLiteral("Persone Fisiche - 2025");
    o.Author = QStringLiteral("Studio Rossì");
    o.Subject = QStringLiteral("Quadro RP");
    o.Keywords = QStringLiteral("redditi; 2025");
    o.TextReportTitle = QStringLiteral("Quadro: Prova");
    o.TextFooterLeft = QStringLiteral("Programma: Prova");
    o.TextHeaderCenter = QStringLiteral("Centro");
    ASSERT_TRUE(ExportComponentToPDF(o, Stampato));
    ASSERT_EQ(PaginePdf(o.NomeFilePDF), 2);
    const QList<TParolaPdf> Parole = ParolePdf(o.NomeFilePDF);
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    const qreal Meta = 595.0 / 2;
    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(TestoNelRiquadro(Parole, p, QRectF(Meta, 0, Meta, 40)), QString::number(p) + QStringLiteral(" di 2"));
        EXPECT_EQ(TestoNelRiquadro(Parole, p, QRectF(Meta + 100, 800, Meta - 100, 42)),
                  QStringLiteral("07/03/2025 09:05:02"));
        EXPECT_EQ(TestoNelRiquadro(Parole, p, QRectF(0, 800, Meta - 100, 42)), QStringLiteral("Programma: Prova"));
        EXPECT_EQ(TestoNelRiquadro(Parole, p, QRectF(Meta - 60, 0, 120, 40)), QStringLiteral("Centro"));
    }
    const QMap<QString, QString> Info = InformazioniPdf(o.NomeFilePDF);
    EXPECT_EQ(Info.value(QStringLiteral("Title")), o.Title);
    EXPECT_EQ(Info.value(QStringLiteral("Creator")), o.Creator);
    EXPECT_EQ(Info.value(QStringLiteral("Author")), o.Author);
    EXPECT_EQ(Info.value(QStringLiteral("Subject")), o.Subject);
    EXPECT_EQ(Info.value(QStringLiteral("Keywords")), o.Keywords);
    EXPECT_TRUE(ControlloQpdf(o.NomeFilePDF).isEmpty());

    // Right texts given are printed in place of the defaults.
    o.TextHeaderRight = QStringLiteral("Destra");
    o.TextFooterRight = QStringLiteral("Piede");
    o.Component = {&Basso};
    ASSERT_TRUE(ExportComponentToPDF(o, Stampato));
    const QList<TParolaPdf> Date = ParolePdf(o.NomeFilePDF);
    EXPECT_EQ(TestoNelRiquadro(Date, 1, QRectF(Meta, 0, Meta, 40)), QStringLiteral("Destra"));
    EXPECT_EQ(TestoNelRiquadro(Date, 1, QRectF(Meta + 100, 800, Meta - 100, 42)), QStringLiteral("Piede"));

    // No components: no file, no message.
    o.Component.clear();
    o.NomeFilePDF = Cartella.Percorso(QStringLiteral("vuoto.pdf"));
    EXPECT_FALSE(ExportComponentToPDF(o, Stampato));
    EXPECT_FALSE(QFileInfo::exists(o.NomeFilePDF));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

} // namespace

namespace {

// Where the report's lines land: the page and the bottom of the box of each line's one word.
QMap<QString, std::pair<int, double>> PosizioniRighe(const QString& File) {
    QMap<QString, std::pair<int, double>> r;
    for (const TParolaPdf& p : ParolePdf(File))
        if (p.Testo.startsWith(u'R'))
            r[p.Testo] = {p.Pagina, p.Riquadro.bottom()};
    return r;
}

} // namespace

// A report starts its first line one line below 20 points and every following page's at 30; a
// line that would pass the page height less a line and 40 points opens the next page; every page
// is signed with the print time and "Pagina n di N", an empty report too.
TEST_F(TestLibStampaPdf, CreaFileDiReportImpaginaLeRighe) {
    const QString vuoto = Cartella.Percorso(QStringLiteral("vuoto.pdf"));
    CreaFileDiReport({}, vuoto);
    EXPECT_EQ(PaginePdf(vuoto), 1);
    if (ParolePdf(vuoto).isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    EXPECT_TRUE(TestoPdf(vuoto).contains(QStringLiteral("Stampato il: "))) << TestoPdf(vuoto).toStdString();
    EXPECT_TRUE(TestoPdf(vuoto).contains(QStringLiteral("Pagina 1 di 1")));

    // The line height and page height the routine reads from the engine.
    TiPelkQuickPDF e;
    ASSERT_GT(e.NewDocument(), 0);
    e.SelectFont(e.AddStandardFont(0));
    e.SetTextSize(10);
    const double h = e.GetTextHeight();
    const double altezza = e.PageHeight();
    int primaPagina = 0;
    for (double top = 20; top + h <= altezza - h - 40; top += h)
        ++primaPagina;
    const int perPagina = int((altezza - h - 40 - 30) / h) + 1;

    QStringList righe;
    for (int i = 1; i <= primaPagina + perPagina + 5; ++i)
        righe << QStringLiteral("R%1").arg(i);
    const QString file = Cartella.Percorso(QStringLiteral("report.pdf"));
    ScriviFile(file, "vecchio");
    CreaFileDiReport(righe, file);
    ASSERT_EQ(PaginePdf(file), 3);
    const auto pos = PosizioniRighe(file);
    ASSERT_EQ(pos.size(), righe.size());
    // The box's bottom lies below the baseline by the font's descent, the same on every page.
    const double discesa = pos[QStringLiteral("R1")].second - (20 + h);
    EXPECT_NEAR(pos[QStringLiteral("R2")].second, 20 + 2 * h + discesa, 0.1);
    EXPECT_EQ(pos[QStringLiteral("R%1").arg(primaPagina)].first, 1);
    EXPECT_EQ(pos[QStringLiteral("R%1").arg(primaPagina + 1)].first, 2);
    EXPECT_NEAR(pos[QStringLiteral("R%1").arg(primaPagina + 1)].second, 30 + discesa, 0.1);
    EXPECT_EQ(pos[QStringLiteral("R%1").arg(primaPagina + perPagina + 1)].first, 3);
    EXPECT_NEAR(pos[QStringLiteral("R%1").arg(primaPagina + perPagina + 1)].second, 30 + discesa, 0.1);
    EXPECT_TRUE(TestoPdf(file).contains(QStringLiteral("Pagina 3 di 3")));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}
