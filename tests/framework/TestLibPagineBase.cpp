// Our base pages from their layouts: the pages, their fields by key and the coordinates in page
// order; and the shipped pages, every coordinate a field of its PDF.

#include "framework/LibPagineBase.h"
#include "platform/IniFile.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QStringList CampiConPagina(const QString& Pdf) {
    QStringList r;
    for (const TCampoPdf& c : CampiPdf(Pdf))
        r << QStringLiteral("%1@%2").arg(c.Nome).arg(c.Pagina);
    return r;
}

TEST(TestLibPagineBase, DueAPagineDalLayout) {
    TCartellaTest Cartella;
    const QString Layout = Cartella.Percorso(QStringLiteral("prova.layout"));
    // Two pages of one title: two sections all the same.
    ScriviFileTest(Layout, "; commento\n[Pagina]\nA=10;20;100;12;Didascalia \xe0\nB=300,5;40;-50;-10;\n[Pagina]\nA=10;700;100;12;Ancora A\n");
    const QString Pdf = Cartella.Percorso(QStringLiteral("prova.pdf"));
    const QString Ini = Cartella.Percorso(QStringLiteral("prova.ini"));
    QString Errore;
    ASSERT_TRUE(GeneraPaginaBase(Layout, Pdf, Ini, Errore)) << Errore.toStdString();
    EXPECT_EQ(ControlloQpdf(Pdf), QString());
    EXPECT_EQ(PaginePdf(Pdf), 2);
    EXPECT_EQ(CampiConPagina(Pdf), QStringList({QStringLiteral("A@1"), QStringLiteral("B@1"), QStringLiteral("A@2")}));
    EXPECT_EQ(LeggiFileTest(Ini), QByteArray("[Pagina]\r\nA=10;20;100;12;\r\nB=250,5;30;50;10;\r\n\r\n"
                                             "[Pagina]\r\nA=10;700;100;12;\r\n\r\n"));
    const QString Testo = TestoPdf(Pdf);
    if (!Testo.isEmpty()) {
        EXPECT_TRUE(Testo.contains(QStringLiteral("Didascalia \u00e0"))) << Testo.toStdString();
    }

    ScriviFileTest(Layout, "[Pagina]\nA=a;b;c;d;\n");
    ScriviFileTest(Pdf, "precedente");
    EXPECT_FALSE(GeneraPaginaBase(Layout, Pdf, Ini, Errore));
    EXPECT_EQ(Errore, QStringLiteral("Misure non valide del campo A in Pagina"));
    EXPECT_EQ(LeggiFileTest(Pdf), QByteArray("precedente"));
    EXPECT_FALSE(GeneraPaginaBase(Cartella.Percorso(QStringLiteral("manca.layout")), Pdf, Ini, Errore));
    EXPECT_TRUE(Errore.startsWith(QStringLiteral("Impossibile leggere il file: ")));
}

// The pages built for the model: every key of the coordinates is a field of its page.
TEST(TestLibPagineBase, PagineSpediteConICampiDelleCoordinate) {
    const QString Cartella = QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/");
    for (const QString& Base : {QStringLiteral("ZOV-2025-Quote")}) {
        SCOPED_TRACE(Base.toStdString());
        const QString Pdf = Cartella + Base + QStringLiteral(".pdf");
        ASSERT_TRUE(QFileInfo::exists(Pdf));
        EXPECT_EQ(ControlloQpdf(Pdf), QString());
        const QStringList Campi = CampiConPagina(Pdf);
        const TIniFile Ini(Cartella + Base + QStringLiteral(".ini"));
        ASSERT_FALSE(Ini.Sezioni().empty());
        QStringList Attesi;
        for (size_t p = 0; p < Ini.Sezioni().size(); ++p)
            for (const TIniFile::TVoce& v : Ini.Sezioni()[p].Voci)
                Attesi << QStringLiteral("%1@%2").arg(v.Chiave).arg(p + 1);
        EXPECT_EQ(Campi, Attesi);
        EXPECT_EQ(PaginePdf(Pdf), int(Ini.Sezioni().size()));
    }
}

} // namespace
