// The page-by-page filling of base pages, as the prints call it: the output name, where each value
// lands, copies and left-out pages, the stamps, the collection of produced files, the DocuWare
// filing, and the failures on the way; on both engines where rows are read.

#include "documents/LibPrnPDFForm.h"
#include "framework/LibPagineBase.h"
#include "framework/LibUtilsFile.h"
#include "platform/Ambiente.h"
#include "taxpayers/LibUtilsAnagrafica.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/PdfTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Tax code of the return that Prepara makes current. Its 16 characters matter to NomeDelDocumento,
// where they leave room for 19 more before the output name is cut.
const QString Reale = QStringLiteral("RSSMRA80A01H501U");

// Fixture for printing a whole document: Prepara points the configuration at temporary folders and
// builds two base pages, Documento runs the calls of a print in their required order, and Riordina
// releases the global hooks and state that would outlive the test.
class TestLibPrnPDFForm : public TAnagraficaTest {
protected:
    // The parent's preparation runs first and a fatal failure there stops this one, because every
    // later step relies on it. The bases are built last, once the folders they are written to are
    // configured.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        PrgConf.Dirs.Documenti = Cartella.Percorso(QStringLiteral("documenti/"));
        PrgConf.Dirs.Documentale.Documentale = Cartella.Percorso(QStringLiteral("docuware/"));
        PrgConf.Dirs.Configs.Configs = Cartella.Percorso(QStringLiteral("configs/"));
        // The DocuWare folder is configured above but is not among those created here.
        for (const QString& d : {PrgConf.Dirs.Documenti, PrgConf.Dirs.Configs.Configs})
            QDir().mkpath(d);
        // Timbri changes this root to switch the producer line. The title set next to it is what
        // ArchivioDocuWare expects in the Modello column of the index.
        PrgConf.AppInfo.RootBase = QStringLiteral("Quorvane/");
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        // The card inserted next supplies the names expected for this code throughout the tests:
        // "RSSMRA80A01H501U|ROSSI|MARIO|".
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
        // Replaces the opening of the list window with a recorder. The lambda holds a pointer to
        // this fixture, so Riordina must clear it before the fixture is destroyed.
        OpenPrnPDF() = [this](const QString& Lista) { ListeAperte << Lista; };
        // Two pages: A and B on the first, X on both.
        ASSERT_NO_FATAL_FAILURE(Base(QStringLiteral("prova"), "[Pagina uno]\n"
                                                             "A=100;200;-50;-10;Campo A\n"
                                                             "B=0;0;40;5;Campo B\n"
                                                             "X=300;300;100;12;Campo X\n"
                                                             "S=200;400;100;14;Spaziato\n"
                                                             "[Pagina due]\n"
                                                             "X=300;500;100;12;Campo X\n"));
        ASSERT_NO_FATAL_FAILURE(Base(QStringLiteral("una"), "[Unica]\nx=100;100;200;12;Campo\n"));
        // Forgets any dialog raised during preparation, so that the tests asserting on dialogs see
        // only their own.
        RisponditoreTest().Azzera();
    }
    // Undoes what lives outside the fixture: the hook that points to it, a collection a test may
    // have left open, and the fixed clock. Closing with false opens no list, and closing when
    // there is no collection is harmless. The parent's clean-up comes last.
    void Riordina() override {
        OpenPrnPDF() = nullptr;
        DonePdfTotale(false);
        FissaAdesso(std::nullopt);
        TAnagraficaTest::Riordina();
    }

    // A base page of our own from the layout text, in the temporary folder.
    void Base(const QString& Nome, const QByteArray& Layout) {
        // The layout stays in the test's root folder, while the PDF and its .ini coordinates go to
        // Dirs.Temp, where the tests later expect the base to be found by bare name. The function
        // returns void because ASSERT_TRUE needs it; callers wrap it to stop on failure.
        const QString l = Cartella.Percorso(Nome + QStringLiteral(".layout"));
        ScriviFileTest(l, Layout);
        QString Errore;
        ASSERT_TRUE(GeneraPaginaBase(l, PrgConf.Dirs.Temp + Nome + QStringLiteral(".pdf"),
                                     PrgConf.Dirs.Temp + Nome + QStringLiteral(".ini"), Errore))
            << Errore.toStdString();
    }

    // One document of the pages given as (base, values): every page written left-aligned at size
    // 10, saved under its running number, and the document finished. Its output file.
    using TPagina = std::pair<QString, QList<std::pair<QString, QString>>>;
    // Runs the full sequence: name the document, then open, fill and save each page, then fetch
    // the names and produce the file. With no collection open the result is also opened on screen;
    // inside one it is only recorded. The prefix serves both as the start of the file name and as
    // the key for the names.
    QString Documento(const QList<TPagina>& Pagine, const QString& Prefisso = Reale, bool Verificata = true) {
        QString Uscita;
        EXPECT_TRUE(FastInizializzaPdf(QStringLiteral("ZOV"), Prefisso, QStringLiteral("Prova"), false, 0, Uscita));
        int n = 0;
        for (const auto& [Base, Valori] : Pagine) {
            ++n;
            // The results of opening and saving a page are left unchecked on purpose of use:
            // PagineCheNonSiLeggonoONonSiSalvano passes a broken base through here. Writing a
            // value must return true even then.
            fastInitpagepdf(Base + QStringLiteral(".pdf"), QStringLiteral("Elaborato da: STUDIO"), n, Verificata);
            for (const auto& [Campo, Valore] : Valori)
                EXPECT_TRUE(FastScrivodatopdf(Campo, Valore, false, 0, 10, false, 0));
            FastDonePagePdf(Uscita, n, false);
        }
        QString Dati;
        GetDatiAnagraficiPdf(Prefisso, Dati);
        FastGeneraMostraPdf(Uscita, Dati);
        return Uscita;
    }

    // Paths of the collection lists that would have been opened, in order, filled by the hook set
    // in Prepara.
    QStringList ListeAperte;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibPrnPDFForm);

// Checks the name built from prefix, model and suffix, its folder, and the refusal of prefixes
// that carry a path. Each case then tries to write a page, to prove that a refusal also blocks the
// calls that follow.
TEST_P(TestLibPrnPDFForm, NomeDelDocumento) {
    struct TCaso {
        QString Prefisso, Suffisso;
        bool Archivia;
        QString Atteso; // empty: refused
    };
    // The name without extension is cut at 35 characters: 16 of the code plus 5 of "-ZOV-" leave
    // 14, so "Prospetto quote" ends as "Prospetto quot". A slash in the suffix is dropped, giving
    // "RN2025", while a prefix with path parts is refused outright. A double quote in the prefix
    // is kept.
    const QList<TCaso> Casi = {
        {Reale, QStringLiteral("Prospetto quote"), false, PrgConf.Dirs.Temp + Reale + QStringLiteral("-ZOV-Prospetto quot.PDF")},
        {Reale, QStringLiteral("Prospetto quote"), true, PrgConf.Dirs.Documenti + Reale + QStringLiteral("-ZOV-Prospetto quot.PDF")},
        {Reale, QStringLiteral("RN/2025"), false, PrgConf.Dirs.Temp + Reale + QStringLiteral("-ZOV-RN2025.PDF")},
        {Reale, {}, false, PrgConf.Dirs.Temp + Reale + QStringLiteral("-ZOV.PDF")},
        {QStringLiteral("RSS\"MRA"), {}, false, PrgConf.Dirs.Temp + QStringLiteral("RSS\"MRA-ZOV.PDF")},
        {QString(200, u'A'), {}, false, PrgConf.Dirs.Temp + QString(35, u'A') + QStringLiteral(".PDF")},
        {QStringLiteral("../../etc/x"), {}, false, {}},
        {QStringLiteral("/tmp/x"), {}, false, {}},
        {QStringLiteral(".."), {}, false, {}},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Prefisso.toStdString());
        RisponditoreTest().Azzera();
        // Starts from a non-empty value, so the comparison below proves that a refusal clears the
        // output name instead of leaving the previous one.
        QString Uscita = QStringLiteral("precedente");
        EXPECT_EQ(FastInizializzaPdf(QStringLiteral("ZOV"), c.Prefisso, c.Suffisso, c.Archivia, 0, Uscita),
                  !c.Atteso.isEmpty());
        EXPECT_EQ(Uscita, c.Atteso);
        EXPECT_EQ(DialogoMostrato(QStringLiteral("Nome del file PDF non valido")), c.Atteso.isEmpty());
        // A refused document writes nothing, not even its pages.
        fastInitpagepdf(QStringLiteral("una.pdf"), {}, 1, true);
        FastScrivodatopdf(QStringLiteral("x"), QStringLiteral("V"), false, 0, 10, false, 0);
        FastDonePagePdf(Uscita, 1, false);
        // Page 1 is saved in Dirs.Temp as 1.PDF under its number alone, whatever the document. It
        // is therefore removed after each case, or a refused case would find the file of an
        // earlier one.
        EXPECT_EQ(QFileInfo::exists(PrgConf.Dirs.Temp + QStringLiteral("1.PDF")), !c.Atteso.isEmpty());
        QFile::remove(PrgConf.Dirs.Temp + QStringLiteral("1.PDF"));
        // The collection is opened only so that producing the document does not open it on screen;
        // it is then closed without showing its list.
        InitPdfTotale();
        FastGeneraMostraPdf(Uscita, {});
        DonePdfTotale(false);
    }
    // QDir also reports a folder that does not exist as empty, so this passes both when "etc" was
    // never created and when nothing was put in it.
    EXPECT_TRUE(QDir(Cartella.Percorso(QStringLiteral("etc"))).isEmpty());
}

// Where each value lands: the rectangle's negative sides, the alignment's inset of 2 points, a
// rectangle lower than the text, a field on two pages, an absent field, the spaced mode.
TEST_P(TestLibPrnPDFForm, OgniValoreNelSuoRiquadro) {
    // Makes the engine draw each field's rectangle in the page content, which lets the "re S"
    // checks below read the exact position and size.
    PrgConf.CommandLine.ShowBoxPDF = true;
    QString Uscita;
    ASSERT_TRUE(FastInizializzaPdf(QStringLiteral("ZOV"), Reale, {}, false, 0, Uscita));
    ASSERT_NE(SplashPDF(), nullptr);
    EXPECT_EQ(SplashPDF()->LMDLabel1->text(), QStringLiteral("Generazione: RSSMRA80A01H501U-ZOV.PDF"));
    EXPECT_EQ(SplashPDF()->LMDLabel3->text(), QStringLiteral("Creazione del PDF"));
    ASSERT_TRUE(fastInitpagepdf(QStringLiteral("prova.pdf"), {}, 1, true));
    // The splash says what is being made, never which library or version makes it.
    for (const QLabel* l : SplashPDF()->findChildren<QLabel*>())
        EXPECT_FALSE(l->text().contains(QRegularExpression(QStringLiteral("ver\\.|lib\\.|fast|\\d+\\.\\d+\\.\\d+"),
                                                           QRegularExpression::CaseInsensitiveOption)))
            << l->text().toStdString();
    // The lower-case "a" must find the field declared as "A". The fourth argument is the
    // alignment: 0 left, 1 centred, 2 right, as the positions checked below show.
    EXPECT_TRUE(FastScrivodatopdf(QStringLiteral("a"), QStringLiteral("SIN"), false, 0, 10, false, 0));
    EXPECT_TRUE(FastScrivodatopdf(QStringLiteral("B"), QStringLiteral("BASSO"), false, 0, 10, false, 0));
    EXPECT_TRUE(FastScrivodatopdf(QStringLiteral("X"), QStringLiteral("DUE"), false, 1, 10, false, 0));
    // Spaced mode puts a blank after each character, so "12" becomes "1 2 ". The call asks for
    // size 8, yet the content is expected to hold a size 12 font, which no call here requests.
    EXPECT_TRUE(FastScrivodatopdf(QStringLiteral("S"), QStringLiteral("12"), true, 0, 8, false, 0));
    // A field missing from the layout is not an error: the call returns true and the text appears
    // nowhere.
    EXPECT_TRUE(FastScrivodatopdf(QStringLiteral("nessuno"), QStringLiteral("NIENTE"), false, 0, 10, false, 0));
    // An empty value is accepted and must not wipe the field: "DUE", written to X earlier, is
    // still looked for in its rectangle below.
    EXPECT_TRUE(FastScrivodatopdf(QStringLiteral("X"), QString(), false, 0, 10, false, 0));
    ASSERT_TRUE(FastDonePagePdf(Uscita, 1, false));
    // The same two-page base is opened again as print page 2, so the finished document has 4
    // pages: 1 and 2 from the first filling, 3 and 4 from this one.
    ASSERT_TRUE(fastInitpagepdf(QStringLiteral("prova.pdf"), {}, 2, true));
    EXPECT_TRUE(FastScrivodatopdf(QStringLiteral("A"), QStringLiteral("DES"), false, 2, 10, false, 0));
    ASSERT_TRUE(FastDonePagePdf(Uscita, 2, false));
    InitPdfTotale();
    ASSERT_TRUE(FastGeneraMostraPdf(Uscita, {}));
    EXPECT_EQ(SplashPDF(), nullptr);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(ControlloQpdf(Uscita), QString());
    ASSERT_EQ(PaginePdf(Uscita), 4);

    const QString Prima = ContenutoPagina(Uscita, 1);
    // Field A is 100;200;-50;-10. The negative width moves the left side to 100 - 50 = 50, and the
    // left inset makes it 52. PDF measures from the bottom of an 842-point page, so the lower side
    // is 842 - 200 = 642, with sides of 50 and 10.
    EXPECT_TRUE(Prima.contains(QStringLiteral("52.000 642.000 50.000 10.000 re S"))) << Prima.toStdString();
    // Field B is only 5 points high, less than its text at size 10, so the rectangle grows to
    // 7.860 from the top of the page: 842 - 7.860 = 834.140.
    EXPECT_TRUE(Prima.contains(QStringLiteral("2.000 834.140 40.000 7.860 re S")));
    EXPECT_TRUE(Prima.contains(QStringLiteral(" 12.000 Tf")));
    EXPECT_TRUE(Prima.contains(QStringLiteral("(1 2 ) Tj")));
    EXPECT_FALSE(Prima.contains(QStringLiteral("NIENTE")));
    // Right alignment applies the inset the other way: 50 - 2 = 48, so the right edge falls at 98.
    EXPECT_TRUE(ContenutoPagina(Uscita, 3).contains(QStringLiteral("48.000 642.000 50.000 10.000 re S")));

    const QList<TParolaPdf> Parole = ParolePdf(Uscita);
    // The checks on the content above have already run; only those on extracted words need
    // pdftotext.
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    // Word positions are measured from the top of the page, so field A spans 190 to 200 here, not
    // 642 to 652.
    EXPECT_EQ(TestoNelRiquadro(Parole, 1, QRectF(52, 190, 50, 10)), QStringLiteral("SIN"));
    // If the word is missing, value(0) yields an empty rectangle at 0, so the check fails instead
    // of reading past the end of the list.
    EXPECT_NEAR(ParoleUguali(Parole, 1, QStringLiteral("SIN")).value(0).Riquadro.left(), 52, 0.5);
    EXPECT_NEAR(ParoleUguali(Parole, 3, QStringLiteral("DES")).value(0).Riquadro.right(), 98, 0.5);
    EXPECT_EQ(TestoNelRiquadro(Parole, 1, QRectF(300, 300, 100, 12)), QStringLiteral("DUE"));
    EXPECT_EQ(TestoNelRiquadro(Parole, 2, QRectF(300, 500, 100, 12)), QStringLiteral("DUE"));
    // Centred text takes no inset: field X starts at 300 and is 100 wide, so its middle is 350.
    EXPECT_NEAR(ParoleUguali(Parole, 2, QStringLiteral("DUE")).value(0).Riquadro.center().x(), 350, 0.5);
    // Page 4 is the second page of the second filling, where X was never written: values do not
    // carry over from one copy to the next.
    EXPECT_TRUE(ParoleUguali(Parole, 4, QStringLiteral("DUE")).isEmpty());
}

// Copies of one base carry their own field names and values; one page is copied as it is; a page
// left out is not part of the document and its number serves the next page.
TEST_P(TestLibPrnPDFForm, CopieEPagineEscluse) {
    const QString Due = Documento({{QStringLiteral("una"), {{"x", "UNO"}}}, {QStringLiteral("una"), {{"x", "DUE"}}}});
    EXPECT_EQ(ControlloQpdf(Due), QString());
    QStringList Campi;
    // In a PDF, fields with the same full name share one value, so two copies of "x" would show
    // the same content. The suffix with the page number, as in x__1 and x__2, keeps them apart.
    for (const TCampoPdf& c : CampiPdf(Due))
        Campi << QStringLiteral("%1@%2").arg(c.Nome).arg(c.Pagina);
    EXPECT_EQ(Campi, QStringList({QStringLiteral("x__1@1"), QStringLiteral("x__2@2")}));

    const QString Una = Documento({{QStringLiteral("una"), {{"x", "SOLA"}}}});
    // With a single page the output must equal the saved 1.PDF byte for byte, which rules out any
    // rewriting by the merge.
    EXPECT_EQ(LeggiFileTest(Una), LeggiFileTest(PrgConf.Dirs.Temp + QStringLiteral("1.PDF")));

    QString Uscita;
    ASSERT_TRUE(FastInizializzaPdf(QStringLiteral("ZOV"), Reale, QStringLiteral("Esclusa"), false, 0, Uscita));
    // Each entry is value, page number and whether to leave the page out. "VUOTA" takes number 2
    // and is excluded, then "SECONDA" takes 2 again, so the document must hold two pages and no
    // trace of the excluded one.
    const QList<std::tuple<QString, int, bool>> Pagine = {
        {QStringLiteral("PRIMA"), 1, false}, {QStringLiteral("VUOTA"), 2, true}, {QStringLiteral("SECONDA"), 2, false}};
    for (const auto& [Valore, Numero, Escludi] : Pagine) {
        fastInitpagepdf(QStringLiteral("una.pdf"), {}, Numero, true);
        FastScrivodatopdf(QStringLiteral("x"), Valore, false, 0, 10, false, 0);
        FastDonePagePdf(Uscita, Numero, Escludi);
    }
    InitPdfTotale();
    FastGeneraMostraPdf(Uscita, {});
    ASSERT_EQ(PaginePdf(Uscita), 2);
    EXPECT_TRUE(ContenutoPagina(Uscita, 1).contains(QStringLiteral("(PRIMA)")));
    EXPECT_TRUE(ContenutoPagina(Uscita, 2).contains(QStringLiteral("(SECONDA)")));
    EXPECT_FALSE(ContenutoPagina(Uscita, 2).contains(QStringLiteral("VUOTA")));
}

// The stamps: the producer line, the date or the return's own protocol, the warning of a return
// not verified.
TEST_P(TestLibPrnPDFForm, Timbri) {
    // Key of a further return of the same person. The two rows get different protocols so that the
    // printed one reveals which row was read.
    const QString Esteso = Reale + QStringLiteral("_2");
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Esteso, {{"cognome", "ROSSI"}}));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaFrontespizio + QStringLiteral(" set key99 = \"PROT-BASE\" where key1 = \"") +
                          Reale + u'"'));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaFrontespizio + QStringLiteral(" set key99 = \"PROT-2\" where key1 = \"") +
                          Esteso + u'"'));
    FissaAdesso(QDateTime(QDate(2025, 6, 30), QTime(10, 20, 30)));
    PrgConf.Copyright.Azienda = QStringLiteral("STUDIO BIANCHI");
    PrgConf.Copyright.Indirizzo = QStringLiteral("VIA ROMA 1");
    PrgConf.Copyright.Citta = QStringLiteral("MILANO");

    struct TCaso {
        const char* Nome;
        QString RootBase, CodFiscEsteso;
        bool Data, Protocollo, Gestione, Verificata;
        QStringList Presenti, Assenti;
    };
    const QString Avviso = QStringLiteral("(Dichiarazione non verificata) Tj");
    const QString Data = QStringLiteral("(data/ora di stampa: 30/06/2025 10:20:30) Tj");
    const QList<TCaso> Casi = {
        {"nessuno", QStringLiteral("Quorvane/"), Reale, false, false, false, false,
         {QStringLiteral("(Elaborato da: STUDIO) Tj")}, {Avviso, QStringLiteral("data/ora"), QStringLiteral("Protocollo")}},
        {"altra radice e data", QStringLiteral("Altro/"), Reale, true, false, false, true,
         {QStringLiteral("(STUDIO BIANCHI VIA ROMA 1 MILANO) Tj"), Data}, {QStringLiteral("Elaborato da")}},
        {"protocollo della dichiarazione", QStringLiteral("quorvane/"), Esteso, true, true, true, true,
         {QStringLiteral("(Protocollo Entratel: PROT-2) Tj")}, {QStringLiteral("PROT-BASE"), QStringLiteral("data/ora"), Avviso}},
        {"non verificata", QStringLiteral("Quorvane/"), Reale, false, false, true, false,
         {Avviso, QStringLiteral("spuntare la casella \"Verificata\" della dichiarazione")}, {}},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        PrgConf.AppInfo.RootBase = c.RootBase;
        // The protocol is looked up by this extended code, not by the document's prefix, which
        // stays Reale in every case.
        PrgConf.CurrDich.CodFiscEsteso = c.CodFiscEsteso;
        PrgConf.Impostazioni.Globale.StampaDataSuPdf = c.Data;
        PrgConf.ProtocolloEntratel.StampaProtocollo = c.Protocollo;
        PrgConf.GestioneVerificata = c.Gestione;
        const QString Uscita = Documento({{QStringLiteral("una"), {{"x", "V"}}}}, Reale, c.Verificata);
        EXPECT_EQ(ControlloQpdf(Uscita), QString());
        const QString Contenuto = ContenutoPagina(Uscita, 1);
        for (const QString& t : c.Presenti)
            EXPECT_TRUE(Contenuto.contains(t)) << t.toStdString() << "\n" << Contenuto.toStdString();
        for (const QString& t : c.Assenti)
            EXPECT_FALSE(Contenuto.contains(t)) << t.toStdString();
    }
    // A protocol that is empty leaves no line, and the date is not printed in its place.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaFrontespizio + QStringLiteral(" set key99 = null")));
    // Both options are on again, so the only difference from the protocol case is the emptied
    // column.
    PrgConf.Impostazioni.Globale.StampaDataSuPdf = true;
    PrgConf.ProtocolloEntratel.StampaProtocollo = true;
    const QString Contenuto = ContenutoPagina(Documento({{QStringLiteral("una"), {{"x", "V"}}}}), 1);
    EXPECT_FALSE(Contenuto.contains(QStringLiteral("Protocollo")));
    EXPECT_FALSE(Contenuto.contains(QStringLiteral("data/ora")));
}

// Follows a collection from opening to closing: documents produced in between are recorded in a
// list file instead of being opened one by one. It then covers the empty collection, batch mode
// and the print outside a collection.
TEST_P(TestLibPrnPDFForm, RaccoltaDeiDocumentiProdotti) {
    const QString Societa = QStringLiteral("01234567890");
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Societa, {{"cogn_rag_s", "ALFA SRL"}, {"nome", "IGNORATO"}}));
    // The list file is named after the moment down to the millisecond, so 10:20:30.456 on
    // 30/06/2025 gives 20250630102030456.txt.
    FissaAdesso(QDateTime(QDate(2025, 6, 30), QTime(10, 20, 30, 456)));
    InitPdfTotale();
    // Three kinds of holder: a person with a card, a company whose card has a name that must be
    // ignored, and a code without a card, whose names stay empty.
    const QString Primo = Documento({{QStringLiteral("una"), {{"x", "1"}}}});
    const QString Secondo = Documento({{QStringLiteral("una"), {{"x", "2"}}}}, Societa);
    const QString Terzo = Documento({{QStringLiteral("una"), {{"x", "3"}}}}, QStringLiteral("BNCLGU70A01F205X"));
    EXPECT_TRUE(DonePdfTotale(true));
    const QString Lista = PrgConf.Dirs.Temp + QStringLiteral("20250630102030456.txt");
    EXPECT_EQ(ListeAperte, QStringList({Lista}));
    // One line per document in order of production: the names with their closing bar, then the
    // full path, then CRLF.
    EXPECT_EQ(LeggiFileTest(Lista), QByteArray(Reale.toLatin1() + "|ROSSI|MARIO|" + Primo.toLocal8Bit() + "\r\n" +
                                               Societa.toLatin1() + "|ALFA SRL||" + Secondo.toLocal8Bit() + "\r\n" +
                                               "BNCLGU70A01F205X|||" + Terzo.toLocal8Bit() + "\r\n"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << "documents of a collection are not opened";

    // An empty collection still writes its (empty) list, and opens no window.
    FissaAdesso(QDateTime(QDate(2025, 7, 1), QTime(8, 0, 0, 7)));
    InitPdfTotale();
    EXPECT_TRUE(DonePdfTotale(true));
    EXPECT_EQ(LeggiFileTest(PrgConf.Dirs.Temp + QStringLiteral("20250701080000007.txt")), QByteArray());
    EXPECT_EQ(ListeAperte.size(), 1);
    EXPECT_TRUE(DonePdfTotale(true)) << "without a collection there is nothing to close";

    // In batch mode no progress window shows.
    PrgConf.CommandLine.ExpoDV = true;
    QString Lotto;
    ASSERT_TRUE(FastInizializzaPdf(QStringLiteral("ZOV"), Reale, QStringLiteral("Lotto"), false, 0, Lotto));
    EXPECT_EQ(SplashPDF(), nullptr);
    FastGeneraMostraPdf(QString(), {});
    PrgConf.CommandLine.ExpoDV = false;

    // Without a collection the document is opened, or said missing.
    {
        // Records the files opened while it is in scope. No collection is open any more, so the
        // document itself must be opened, exactly once.
        TAperture Aperture;
        const QString Uscita = Documento({{QStringLiteral("una"), {{"x", "4"}}}});
        EXPECT_EQ(Aperture.Percorsi, QStringList({Uscita}));
    }
    QString Uscita;
    // No page is ever saved for this document, so there is no file to open and the message must
    // name the missing path.
    ASSERT_TRUE(FastInizializzaPdf(QStringLiteral("ZOV"), QStringLiteral("NESSUNA"), {}, false, 0, Uscita));
    FastGeneraMostraPdf(Uscita, {});
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("File non trovato: ") + Uscita));
}

// Filing needs both conditions: DocuWare found in the registry and a print that asks for it. The
// first two runs each lack one, the third has both, and the last repeats the filing over an
// existing copy.
TEST_P(TestLibPrnPDFForm, ArchivioDocuWare) {
    // This local string hides the fixture's member of the same name; inside this test Cartella is
    // the DocuWare path.
    const QString Cartella = PrgConf.Dirs.Documentale.Documentale;
    const QString Indice = Cartella + QStringLiteral("DocuWare.txt");
    // Prints one archived page, so the original goes to Dirs.Documenti, and returns the bare file
    // name that the index and the filed copy share. The collection keeps the document from being
    // opened.
    const auto Stampa = [&](quint8 DocuWare) {
        QString Uscita;
        EXPECT_TRUE(FastInizializzaPdf(QStringLiteral("ZOV"), Reale, QStringLiteral("2025"), true, DocuWare, Uscita));
        fastInitpagepdf(QStringLiteral("una.pdf"), {}, 1, true);
        FastDonePagePdf(Uscita, 1, false);
        InitPdfTotale();
        QString Dati;
        GetDatiAnagraficiPdf(Reale, Dati);
        FastGeneraMostraPdf(Uscita, Dati);
        DonePdfTotale(false);
        return QFileInfo(Uscita).fileName();
    };
    Stampa(1);
    EXPECT_FALSE(QFileInfo::exists(Indice)) << "DocuWare is not installed";
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\DOCUNET\\DocuWare"),
                               QStringLiteral("Versione"), QStringLiteral("7"), false));
    Stampa(0);
    EXPECT_FALSE(QFileInfo::exists(Indice)) << "the print did not ask for it";
    const QString Nome = Stampa(1);
    // The index starts with its header line when it is first written, then takes one line per
    // filed document, each ended by CRLF.
    const QByteArray Atteso = "Anno|CodiceFiscale|Cognome|Nome|Modello|NomefilePDF\r\n2025|" + Reale.toLatin1() +
                              "|ROSSI|MARIO|Persone Fisiche - 2025|" + Nome.toLatin1() + "\r\n";
    EXPECT_EQ(LeggiFileTest(Indice), Atteso);
    EXPECT_EQ(LeggiFileTest(Cartella + Nome), LeggiFileTest(PrgConf.Dirs.Documenti + Nome));
    // Spoils the filed copy, so that the next run proves it is replaced by the new print and not
    // left because the name already exists.
    ScriviFileTest(Cartella + Nome, "vecchia copia");
    Stampa(1);
    EXPECT_EQ(LeggiFileTest(Cartella + Nome), LeggiFileTest(PrgConf.Dirs.Documenti + Nome));
    EXPECT_EQ(LeggiFileTest(Indice), Atteso) << "a document filed before gets no second line";
}

// A base that is no PDF is said so and the next page goes on; a page that cannot be saved leaves
// its document unrecorded (the file of that number may hold a page of another document); missing
// or unreadable coordinates place nothing.
TEST_P(TestLibPrnPDFForm, PagineCheNonSiLeggonoONonSiSalvano) {
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("rotta.pdf"), "non sono un PDF");
    // The coordinates of the broken base are readable, so only its PDF can cause the failure.
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("rotta.ini"), "[P]\nx=1;2;3;4;\n");
    // Page 2 of an earlier document.
    const QString Precedente = Documento({{QStringLiteral("una"), {{"x", "ALTRO"}}}, {QStringLiteral("una"), {{"x", "ALTRUI"}}}});
    RisponditoreTest().Azzera();
    InitPdfTotale();
    // A different prefix gives a different output name; with the same one, the file of the earlier
    // document would defeat the check that nothing was produced.
    const QString Uscita = Documento({{QStringLiteral("una"), {{"x", "MIO"}}}, {QStringLiteral("rotta"), {{"x", "PERSO"}}},
                                      {QStringLiteral("una"), {{"x", "TERZA"}}}},
                                     QStringLiteral("BNCLGU70A01F205X"));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Errore nella lettura del PDF:") + PrgConf.Dirs.Temp + QStringLiteral("rotta.pdf")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Errore nel salvataggio del PDF-base")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Il documento non viene registrato: ") + Uscita));
    EXPECT_TRUE(ContenutoPagina(PrgConf.Dirs.Temp + QStringLiteral("3.PDF"), 1).contains(QStringLiteral("(TERZA)")))
        << "the page after goes on";
    EXPECT_FALSE(QFileInfo::exists(Uscita));
    // Closing with false still writes the list but does not open it. The clock is not fixed here,
    // so the file is found by its extension; it must be empty because the only document of the
    // collection was not recorded.
    EXPECT_TRUE(DonePdfTotale(false));
    QStringList Liste = QDir(PrgConf.Dirs.Temp).entryList({QStringLiteral("*.txt")});
    ASSERT_EQ(Liste.size(), 1);
    EXPECT_EQ(LeggiFileTest(PrgConf.Dirs.Temp + Liste[0]), QByteArray());
    EXPECT_TRUE(QFileInfo::exists(Precedente));

    // Coordinates: none anywhere (the file tables say so), or numbers that do not read.
    QFile::remove(PrgConf.Dirs.Temp + QStringLiteral("una.ini"));
    RisponditoreTest().Azzera();
    const QString SenzaIni = Documento({{QStringLiteral("una"), {{"x", "NESSUNO"}}}});
    EXPECT_FALSE(TestiDialoghi().filter(QStringLiteral("una.ini"), Qt::CaseInsensitive).isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_FALSE(ContenutoPagina(SenzaIni, 1).contains(QStringLiteral("NESSUNO")));
    // Letters in place of numbers read as 0, giving a rectangle 0;0;0;0. Only the inset and the
    // minimum text height remain: x is 2, width 0, height 7.860 and lower side 834.140.
    ScriviFileTest(PrgConf.Dirs.Temp + QStringLiteral("una.ini"), "[U]\nx=a;b;c;d;\n");
    PrgConf.CommandLine.ShowBoxPDF = true;
    const QString Zeri = Documento({{QStringLiteral("una"), {{"x", "ZERO"}}}});
    EXPECT_TRUE(ContenutoPagina(Zeri, 1).contains(QStringLiteral("2.000 834.140 0.000 7.860 re S")));
}

// The names of the produced-PDF list: the card's, else, for a return without a card or whose card
// names nobody, those its own frontispiece row holds (a further return's by its own key).
TEST_P(TestLibPrnPDFForm, DatiAnagraficiDelDocumento) {
    // The frontispiece columns that hold surname and name depend on the return, so the lookup
    // takes them from here.
    PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
    PrgConf.CurrDich.NomeCampoNome = QStringLiteral("nome");
    const QString Importato = QStringLiteral("VRDGPP60B02L219K"), SchedaVuota = QStringLiteral("NRELNE75C43F205Z");
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("01234567890"), {{"cogn_rag_s", "ALFA SRL"}, {"nome", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Importato, {{"cognome", "VERDI"}, {"nome", "GIUSEPPE"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Importato + "_2", {{"cognome", "VERDI BIS"}, {"nome", "GIUSEPPE"}}));
    // A surname made of one blank counts as naming nobody, so the names must come from the
    // frontispiece row inserted next.
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(SchedaVuota, {{"cogn_rag_s", " "}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(SchedaVuota, {{"cognome", "NERI"}, {"nome", "ELENA"}}));
    // This row must lose to the card: for Reale_2 the expected names are still ROSSI and MARIO.
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Reale + "_2", {{"cognome", "ALTRO"}, {"nome", "NOME"}}));
    // The "_2" selects the frontispiece row but is removed from the code in the result, as "VERDI
    // BIS" shows. The company's name field stays empty although its card holds "X". A code with a
    // double quote must pass through the query and come back unchanged with empty names.
    const QList<std::pair<QString, QString>> Casi = {
        {Reale, Reale + QStringLiteral("|ROSSI|MARIO|")},
        {Reale + "_2", Reale + QStringLiteral("|ROSSI|MARIO|")},
        {QStringLiteral("01234567890"), QStringLiteral("01234567890|ALFA SRL||")},
        {Importato, Importato + QStringLiteral("|VERDI|GIUSEPPE|")},
        {Importato + "_2", Importato + QStringLiteral("|VERDI BIS|GIUSEPPE|")},
        {SchedaVuota, SchedaVuota + QStringLiteral("|NERI|ELENA|")},
        {QStringLiteral("BNCLGU70A01F205X"), QStringLiteral("BNCLGU70A01F205X|||")},
        {QStringLiteral("o\"ne"), QStringLiteral("o\"ne|||")},
    };
    for (const auto& [CodFisc, Atteso] : Casi) {
        QString Testo;
        GetDatiAnagraficiPdf(CodFisc, Testo);
        EXPECT_EQ(Testo, Atteso);
    }
}

} // namespace
