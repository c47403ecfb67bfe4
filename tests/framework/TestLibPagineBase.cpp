// Our base pages from their layouts: the pages, their fields by key and the coordinates in page
// order; the shipped pages, every coordinate a field of its PDF, and every one readable: no text
// over another text or a field, no field over another, every field on the page.

#include "framework/LibPagineBase.h"
#include "platform/IniFile.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/TestSupport.h"

#include <QDir>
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

// Every page of every shipped layout as its drawing places it: each field on the page, no two
// boxes (fields, captions, texts, the title) over each other; the words the PDF shows lie in the
// boxes the layout gives them.
TEST(TestLibPagineBase, PagineSpediteLeggibili) {
    const QDir Sorgenti(PercorsoSorgenti("/model/pdf/"));
    const QStringList Layout = Sorgenti.entryList({QStringLiteral("*.layout")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(Layout.isEmpty());
    const QString Costruiti = QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/");
    const QRectF Foglio = RiquadroPaginaBase();
    for (const QString& l : Layout) {
        SCOPED_TRACE(l.toStdString());
        std::vector<TPaginaBase> Pagine;
        QString Errore;
        ASSERT_TRUE(LeggiPagineBase(Sorgenti.filePath(l), Pagine, Errore)) << Errore.toStdString();
        for (size_t n = 0; n < Pagine.size(); ++n) {
            const TPaginaBase& p = Pagine[n];
            QList<std::pair<QString, QRectF>> Riquadri;
            for (const TCampoPaginaBase& c : p.Campi) {
                EXPECT_TRUE(Foglio.contains(c.Riquadro)) << "pagina " << n + 1 << ": campo fuori pagina " << c.Chiave.toStdString();
                Riquadri << std::pair(QStringLiteral("campo ") + c.Chiave, c.Riquadro);
            }
            for (const TTestoPaginaBase& t : p.Testi) {
                EXPECT_TRUE(Foglio.contains(t.Riquadro)) << "pagina " << n + 1 << ": testo fuori pagina " << t.Testo.toStdString();
                Riquadri << std::pair(QStringLiteral("testo \"") + t.Testo + u'"', t.Riquadro);
            }
            QStringList Sovrapposti;
            for (qsizetype i = 0; i < Riquadri.size(); ++i)
                for (qsizetype j = i + 1; j < Riquadri.size(); ++j)
                    if (Riquadri[i].second.intersects(Riquadri[j].second))
                        Sovrapposti << Riquadri[i].first + QStringLiteral(" / ") + Riquadri[j].first;
            EXPECT_TRUE(Sovrapposti.isEmpty()) << "pagina " << n + 1 << ", " << Sovrapposti.size() << " sovrapposti: "
                                               << Sovrapposti.mid(0, 8).join(QStringLiteral("; ")).toStdString();
        }
        // What the built page shows is where the layout says.
        QStringList Fuori;
        for (const TParolaPdf& w : ParolePdf(Costruiti + QFileInfo(l).completeBaseName() + QStringLiteral(".pdf"))) {
            bool Dentro = false;
            if (size_t(w.Pagina) <= Pagine.size())
                for (const TTestoPaginaBase& t : Pagine[size_t(w.Pagina - 1)].Testi)
                    Dentro = Dentro || t.Riquadro.adjusted(-1, -1, 1, 1).contains(w.Riquadro);
            if (!Dentro)
                Fuori << QStringLiteral("%1@%2").arg(w.Testo).arg(w.Pagina);
        }
        EXPECT_TRUE(Fuori.isEmpty()) << "parole fuori dai testi: " << Fuori.mid(0, 8).join(u' ').toStdString();
    }
}

} // namespace
