// Our base pages from their layouts: the pages, their fields by key and the coordinates in page
// order; the shipped pages, every coordinate a field of its PDF, and every one readable: no text
// over another text or a field, no field over another, every field on the page. The same page
// from machines with different fonts; a text wider than its column and a missing font stop the
// build, leaving the files as they were.

#include "framework/LibCaratteriStampa.h"
#include "framework/LibPagineBase.h"
#include "platform/IniFile.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

QStringList CampiConPagina(const QString& Pdf) {
    QStringList r;
    for (const TCampoPdf& c : CampiPdf(Pdf))
        r << QStringLiteral("%1@%2").arg(c.Nome).arg(c.Pagina);
    return r;
}

// What makes a page unreadable: a field or a text off the page, two boxes (fields, captions,
// texts, the title) over each other.
QStringList Illeggibili(const TPaginaBase& p) {
    const QRectF Foglio = RiquadroPaginaBase();
    QStringList r;
    QList<std::pair<QString, QRectF>> Riquadri;
    for (const TCampoPaginaBase& c : p.Campi)
        Riquadri << std::pair(QStringLiteral("campo ") + c.Chiave, c.Riquadro);
    for (const TTestoPaginaBase& t : p.Testi)
        Riquadri << std::pair(QStringLiteral("testo \"") + t.Testo + u'"', t.Riquadro);
    for (qsizetype i = 0; i < Riquadri.size(); ++i) {
        if (!Foglio.contains(Riquadri[i].second))
            r << Riquadri[i].first + QStringLiteral(" fuori pagina");
        for (qsizetype j = i + 1; j < Riquadri.size(); ++j)
            if (Riquadri[i].second.intersects(Riquadri[j].second))
                r << Riquadri[i].first + QStringLiteral(" / ") + Riquadri[j].first;
    }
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
    for (const QString& l : Layout) {
        SCOPED_TRACE(l.toStdString());
        std::vector<TPaginaBase> Pagine;
        QString Errore;
        ASSERT_TRUE(LeggiPagineBase(Sorgenti.filePath(l), Pagine, Errore)) << Errore.toStdString();
        for (size_t n = 0; n < Pagine.size(); ++n) {
            const QStringList Sovrapposti = Illeggibili(Pagine[n]);
            EXPECT_TRUE(Sovrapposti.isEmpty()) << "pagina " << n + 1 << ", " << Sovrapposti.size() << " illeggibili: "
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

// A row of a shipped page moved up by one line of captions: its captions are drawn over the
// fields above them, and the check of the pages sees it; as shipped, it sees nothing. Where the
// moved caption also runs into the field beside the one above it, the build itself refuses it.
TEST(TestLibPagineBase, UnaRigaSpostataSiLegge) {
    TCartellaTest Cartella;
    const QByteArray Originale = LeggiFileTest(PercorsoSorgenti("/model/pdf/ZOV-2025-CE.layout"));
    for (const char* Riga : {"CE001006=40;122;122;12;CE1 - Imposta lorda", "CE001007=170;122;122;12;CE1 - Imposta netta",
                             "CE001008=300;122;252;12;CE1 - Credito utilizzato negli anni precedenti"})
        ASSERT_TRUE(Originale.contains(Riga)) << Riga;
    // The second row of CE1 (top 122, under the first at 100 to 112) eight points up: its two
    // narrow fields, then the wide one too.
    QByteArray Spostato = Originale;
    Spostato.replace(";122;122;12;", ";114;122;12;");
    QByteArray Tutta = Spostato;
    Tutta.replace(";122;252;12;", ";114;252;12;");
    struct TCaso {
        const char* Nome;
        QByteArray Testo;
        QStringList Illeggibili;
        QString Errore;
    };
    const TCaso Casi[] = {
        {"spedito", Originale, {}, {}},
        {"spostato", Spostato,
         {QStringLiteral("campo CE001002 / testo \"CE1 - Imposta lorda\""),
          QStringLiteral("campo CE001003 / testo \"CE1 - Imposta netta\"")},
         {}},
        {"tutta la riga", Tutta, {},
         QStringLiteral("il testo \"CE1 - Credito utilizzato negli anni precedenti\" è largo 133,7 punti, più della sua colonna (130 punti)")},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString Layout = Cartella.Percorso(QStringLiteral("riga.layout"));
        ScriviFileTest(Layout, c.Testo);
        std::vector<TPaginaBase> Pagine;
        QString Errore;
        if (!c.Errore.isEmpty()) {
            EXPECT_FALSE(LeggiPagineBase(Layout, Pagine, Errore));
            EXPECT_TRUE(Errore.endsWith(c.Errore)) << Errore.toStdString();
            continue;
        }
        ASSERT_TRUE(LeggiPagineBase(Layout, Pagine, Errore)) << Errore.toStdString();
        QStringList Trovati;
        for (const TPaginaBase& p : Pagine)
            Trovati << Illeggibili(p);
        EXPECT_EQ(Trovati, c.Illeggibili);
    }
}

// A machine's font configuration: a private fontconfig file that names only the given folders of
// fonts (a missing one is left out), with its own cache, the hinting it prefers and, where asked,
// the aliases of a desktop with the URW and Liberation fonts, which put Nimbus Sans or Liberation
// Sans in the place of "Helvetica" and of the generic sans-serif.
QString ConfigurazioneCaratteri(const TCartellaTest& Cartella, const QString& Nome, const QStringList& Cartelle,
                                const char* Hinting, bool Alias) {
    QByteArray x = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const QString& c : Cartelle)
        if (QFileInfo(c).isDir())
            x += "  <dir>" + c.toUtf8() + "</dir>\n";
    x += "  <cachedir>" + Cartella.Percorso(Nome + QStringLiteral("-cache")).toUtf8() + "</cachedir>\n";
    x += QByteArray("  <match target=\"font\">\n    <edit name=\"hinting\" mode=\"assign\"><bool>") +
         (qstrcmp(Hinting, "hintnone") == 0 ? "false" : "true") + "</bool></edit>\n" +
         "    <edit name=\"hintstyle\" mode=\"assign\"><const>" + Hinting + "</const></edit>\n  </match>\n";
    if (Alias)
        for (const char* Famiglia : {"Helvetica", "Arial", "sans-serif", "Sans Serif"})
            x += QByteArray("  <alias binding=\"strong\"><family>") + Famiglia +
                 "</family><prefer><family>Nimbus Sans</family><family>Liberation Sans</family></prefer></alias>\n";
    if (Alias)
        for (const char* Famiglia : {"Courier New", "Courier", "monospace"})
            x += QByteArray("  <alias binding=\"strong\"><family>") + Famiglia +
                 "</family><prefer><family>Liberation Mono</family><family>Nimbus Mono PS</family></prefer></alias>\n";
    x += "</fontconfig>\n";
    const QString File = Cartella.Percorso(Nome + QStringLiteral(".conf"));
    ScriviFileTest(File, x);
    return File;
}

// The build's program on the layout under that font configuration; its error output, empty when
// it succeeded.
QString CostruisciCon(const QString& Configurazione, const QString& Layout, const QString& Pdf, const QString& Ini) {
    QProcess p;
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    Ambiente.insert(QStringLiteral("FONTCONFIG_FILE"), Configurazione);
    Ambiente.remove(QStringLiteral("FONTCONFIG_PATH"));
    Ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(Ambiente);
    p.start(EseguibilePagineBase(), {Layout, Pdf, Ini});
    if (!p.waitForFinished(120000))
        return QStringLiteral("non terminato");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("uscita %1: ").arg(p.exitCode()) + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// One layout built on a machine with only DejaVu and no hinting, and on one with the URW and
// Liberation fonts too, full hinting and their aliases: the same fonts embedded, the same drawing
// (every glyph where it was), the same words in the same places, the same fields in the same
// boxes, the same coordinates.
TEST(TestLibPagineBase, LaStessaPaginaConOgniCaratteriDelSistema) {
    TCartellaTest Cartella;
    const QString DejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu");
    const QString SoloDejaVu = ConfigurazioneCaratteri(Cartella, QStringLiteral("dejavu"), {DejaVu}, "hintnone", false);
    const QString ConUrw = ConfigurazioneCaratteri(
        Cartella, QStringLiteral("urw"),
        {DejaVu, QStringLiteral("/usr/share/fonts/opentype/urw-base35"), QStringLiteral("/usr/share/fonts/type1/urw-base35"),
         QStringLiteral("/usr/share/fonts/truetype/liberation2"), QStringLiteral("/usr/share/fonts/truetype/liberation")},
        "hintfull", true);
    const QString Layout = PercorsoSorgenti("/model/pdf/zov-2025-riepilogo.layout");
    struct TCostruita {
        QString Pdf, Ini;
    };
    std::vector<TCostruita> Pagine;
    for (const QString& c : {SoloDejaVu, ConUrw}) {
        const QString Base = QFileInfo(c).completeBaseName();
        TCostruita t{Cartella.Percorso(Base + QStringLiteral(".pdf")), Cartella.Percorso(Base + QStringLiteral(".ini"))};
        ASSERT_EQ(CostruisciCon(c, Layout, t.Pdf, t.Ini), QString()) << Base.toStdString();
        Pagine.push_back(t);
    }
    const TCostruita& a = Pagine[0];
    const TCostruita& b = Pagine[1];
    EXPECT_EQ(CaratteriPdf(a.Pdf), (QStringList{QStringLiteral("DejaVuSans"), QStringLiteral("DejaVuSans-Bold")}));
    EXPECT_EQ(CaratteriPdf(b.Pdf), CaratteriPdf(a.Pdf));
    ASSERT_FALSE(ContenutoPagina(a.Pdf, 1).isEmpty());
    EXPECT_TRUE(ContenutoPagina(a.Pdf, 1) == ContenutoPagina(b.Pdf, 1)) << "il disegno della pagina cambia";
    const QList<TParolaPdf> ParoleA = ParolePdf(a.Pdf);
    const QList<TParolaPdf> ParoleB = ParolePdf(b.Pdf);
    ASSERT_EQ(ParoleA.size(), ParoleB.size());
    for (qsizetype i = 0; i < ParoleA.size(); ++i) {
        EXPECT_EQ(ParoleA[i].Testo, ParoleB[i].Testo);
        EXPECT_EQ(ParoleA[i].Riquadro, ParoleB[i].Riquadro) << ParoleA[i].Testo.toStdString();
    }
    const QList<TCampoPdf> CampiA = CampiPdf(a.Pdf);
    const QList<TCampoPdf> CampiB = CampiPdf(b.Pdf);
    ASSERT_EQ(CampiA.size(), 227);
    ASSERT_EQ(CampiB.size(), CampiA.size());
    for (qsizetype i = 0; i < CampiA.size(); ++i) {
        EXPECT_EQ(CampiA[i].Nome, CampiB[i].Nome);
        EXPECT_EQ(CampiA[i].Riquadro, CampiB[i].Riquadro) << CampiA[i].Nome.toStdString();
    }
    EXPECT_EQ(LeggiFileTest(a.Ini), LeggiFileTest(b.Ini));
}

// A text wider than its column stops the build, naming the layout, the page and the text, and the
// files already there stay as they were, with nothing beside them; a caption may reach to the next
// field of its row, or to the page's edge.
TEST(TestLibPagineBase, TestoPiuLargoDellaSuaColonna) {
    TCartellaTest Cartella;
    const QString Layout = Cartella.Percorso(QStringLiteral("colonne.layout"));
    const QString Pdf = Cartella.Percorso(QStringLiteral("colonne.pdf"));
    const QString Ini = Cartella.Percorso(QStringLiteral("colonne.ini"));
    const QByteArray Lunga = "Una didascalia decisamente lunga";
    const QByteArray Titolo = QByteArray("Pagina ") + QByteArray(70, 'W');
    // The start of the error naming page Numero, titled NomePagina, and the text too wide.
    const auto TroppoLargo = [&](int Numero, const QByteArray& NomePagina,
                                 const QByteArray& Testo) -> QString {
        return QStringLiteral("Pagina base ") + Layout + QStringLiteral(", pagina ") +
               QString::number(Numero) + QStringLiteral(" \"") + QString::fromLatin1(NomePagina) +
               QStringLiteral("\": il testo \"") + QString::fromLatin1(Testo) + QStringLiteral("\" è largo ");
    };
    struct TCaso {
        const char* Nome;
        QByteArray Testo;
        QString Errore; // the start of the error, empty when the page is built
    };
    const TCaso Casi[] = {
        {"fino al campo accanto", "[Uno]\nA=40;100;160;12;" + Lunga + "\nB=210;100;60;12;Corta\n", {}},
        {"fino al bordo", "[Uno]\nA=500;100;40;12;" + Lunga.left(20) + "\n", {}},
        {"oltre il campo accanto",
         "[Uno]\nA=40;100;60;12;Corta\n[Due]\nA=40;100;60;12;" + Lunga + "\nB=110;100;60;12;Corta\n",
         TroppoLargo(2, "Due", Lunga)},
        {"oltre il testo accanto", "[Uno]\nA=40;100;60;12;" + Lunga + "\n@t=110;90;100;10;Colonna\n",
         TroppoLargo(1, "Uno", Lunga)},
        {"oltre il bordo", "[Uno]\nA=500;100;40;12;" + Lunga + "\n", TroppoLargo(1, "Uno", Lunga)},
        {"testo oltre il suo riquadro", "[Uno]\n@t=40;100;60;10;" + Lunga + "\n",
         TroppoLargo(1, "Uno", Lunga)},
        {"titolo", "[" + Titolo + "]\nA=40;100;60;12;Corta\n", TroppoLargo(1, Titolo, Titolo)},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        ScriviFileTest(Layout, c.Testo);
        ScriviFileTest(Pdf, "precedente");
        ScriviFileTest(Ini, "precedente");
        QString Errore;
        std::vector<TPaginaBase> Pagine;
        EXPECT_EQ(LeggiPagineBase(Layout, Pagine, Errore), c.Errore.isEmpty()) << Errore.toStdString();
        EXPECT_EQ(GeneraPaginaBase(Layout, Pdf, Ini, Errore), c.Errore.isEmpty()) << Errore.toStdString();
        EXPECT_EQ(QDir(Cartella.Percorso()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("colonne.ini"), QStringLiteral("colonne.layout"), QStringLiteral("colonne.pdf")}));
        if (c.Errore.isEmpty()) {
            EXPECT_NE(LeggiFileTest(Pdf), QByteArray("precedente"));
            continue;
        }
        EXPECT_TRUE(Errore.startsWith(c.Errore)) << Errore.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("è largo [0-9,]+ punti, più della sua colonna \\([0-9,]+ punti\\)$"))
                        .match(Errore)
                        .hasMatch())
            << Errore.toStdString();
        EXPECT_EQ(LeggiFileTest(Pdf), QByteArray("precedente"));
        EXPECT_EQ(LeggiFileTest(Ini), QByteArray("precedente"));
    }
}

// Without the prints' fonts the build stops, naming the layout, the missing file and the package
// to install, and writes nothing.
TEST(TestLibPagineBase, SenzaICaratteriDiStampa) {
    TCartellaTest Cartella;
    const QString Layout = Cartella.Percorso(QStringLiteral("pagina.layout"));
    const QString Pdf = Cartella.Percorso(QStringLiteral("pagina.pdf"));
    const QString Ini = Cartella.Percorso(QStringLiteral("pagina.ini"));
    ScriviFileTest(Layout, "[Pagina]\nA=40;100;60;12;Didascalia\n");
    ImpostaCartellaCaratteriStampa(Cartella.Percorso(QStringLiteral("vuota")));
    const auto Ripristina = qScopeGuard([] { ImpostaCartellaCaratteriStampa({}); });
    QString Errore;
    std::vector<TPaginaBase> Pagine;
    EXPECT_FALSE(LeggiPagineBase(Layout, Pagine, Errore));
    const QString Atteso = QStringLiteral("Pagina base ") + Layout + QStringLiteral(": Carattere di stampa \"DejaVu Sans\" mancante: ") +
                           Cartella.Percorso(QStringLiteral("vuota")) +
                           QStringLiteral("/DejaVuSans-Bold.ttf (installare il pacchetto fonts-dejavu-core)");
    EXPECT_EQ(Errore, Atteso);
    Errore.clear();
    EXPECT_FALSE(GeneraPaginaBase(Layout, Pdf, Ini, Errore));
    EXPECT_EQ(Errore, Atteso);
    EXPECT_EQ(QDir(Cartella.Percorso()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pagina.layout")});
    // Back with the fonts, the page is built.
    ImpostaCartellaCaratteriStampa({});
    EXPECT_TRUE(GeneraPaginaBase(Layout, Pdf, Ini, Errore)) << Errore.toStdString();
}

} // namespace
