// The program's PDF helpers over the engine: the program-wide engine, loading and saving a
// document through it, and merging files into one.

#include "framework/LibStampaPdf.h"
#include "platform/TiPelkQuickPDF.h"
#include "tests/framework/FixtureFramework.h"
#include "tests/support/PdfTest.h"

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
