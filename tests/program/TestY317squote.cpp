// The quota prospect of a family business over the page layer: one page per participant of the
// return's own RS rows in element order, the holder's and the participants' registry data, the
// amounts as the program writes numbers, the batch of returns into one collection; on both
// engines.

#include "database/sessione/LibDB.h"
#include "documents/LibPrnPDFForm.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibPagineBase.h"
#include "program/Y317Servizi.h"
#include "program/y317squote.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"

#include <QDir>
#include <QPushButton>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The extended key is the holder's code plus "_2": the current return and its RS rows are stored
// under the extended key, the registry card under the bare code. Tests that swap the two would no
// longer show whose rows are printed.
const QString Titolare = QStringLiteral("RSSMRA45C12F205C");
const QString Esteso = QStringLiteral("RSSMRA45C12F205C_2");
const QString PartecipanteA = QStringLiteral("BNCLGU70A01F205X");
// This participant is given no registry card on purpose: page 2 relies on that to check that
// amounts are printed without an identity.
const QString PartecipanteB = QStringLiteral("VRDGPP60A01L219X");
const QString PartecipanteC = QStringLiteral("NRENNA80A41F205Y");
// Stands only in an RS row of the base return, so finding it in the current return's document
// means the rows were read by the wrong key.
const QString Estraneo = QStringLiteral("ZZZZZZ80A01F205Z");

// The fixture stores two RS rows for the current return, which give three pages, and one row for
// the base return, which gives one. The page counts and texts expected below depend on exactly
// these rows.
class TestY317squote : public TAnagraficaTest {
protected:
    // "Prospetto quote Imp.Fam." over every return its batch window lists.
    static bool ElaboraTutte() {
        // The answer is queued before the window opens, because the call below does not return
        // until the window has been dealt with.
        AccodaElaborazioneDiTutti();
        return ApriStampaModelloQuote();
    }
    void Prepara() override {
        // A fatal assertion inside a helper leaves only that helper; the wrapper makes the set-up
        // stop here too.
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        // The model's own RS section.
        ASSERT_TRUE(UniDB->CreaTabella(34, {}, {}, false, true)) << MessaggiMostrati();
        // Kept for the tests that insert into, empty or drop the table by name.
        TabellaRS = GetNomeTabellaDaIdRes(34);
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(Esteso));
        // The bare code differs from the current return's key: the list line is expected to carry
        // the former, the document's file name the latter.
        PrgConf.CurrDich.CodFiscReale = Titolare;
        PrgConf.Dirs.Configs.Configs = Cartella.Percorso(QStringLiteral("configs/"));
        PrgConf.Dirs.Documenti = Cartella.Percorso(QStringLiteral("documenti/"));
        QDir().mkpath(PrgConf.Dirs.Documenti);
        PrgConf.Impostazioni.Globale.DisabilitaSchedaAC = true;
        RegistraServiziDocumenti();
        // Records the list's path instead of showing it. The lambda holds this fixture's address,
        // so Riordina must clear it before the fixture goes away.
        OpenPrnPDF() = [this](const QString& Lista) { ListeAperte << Lista; };
        QString Errore;
        // The page and its coordinates come from the same layout source, so a field moved there
        // moves in the expected rectangles as well.
        ASSERT_TRUE(GeneraPaginaBase(PercorsoSorgenti("/model/pdf/ZOV-2025-Quote.layout"),
                                     PrgConf.Dirs.Temp + QStringLiteral("ZOV-2025-Quote.pdf"),
                                     PrgConf.Dirs.Temp + QStringLiteral("ZOV-2025-Quote.ini"), Errore))
            << Errore.toStdString();
        Coordinate = std::make_unique<TIniFile>(PrgConf.Dirs.Temp + QStringLiteral("ZOV-2025-Quote.ini"));

        // The two towns differ so that the test can tell them apart: field 4 must show the
        // comune_la value, not the comune_r one.
        const TValori Persona = {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}, {"comune_r", "ROMA"}, {"prov_r", "RM"},
                                 {"comune_la", "MILANO"}, {"prov_la", "MI"}, {"ind_la", "VIA DUE 2"}, {"cap_la", "20121"}};
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Titolare, Persona));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(PartecipanteA, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LUIGI"},
                                                                {"comune_r", "COMO"}, {"comune_la", "BERGAMO"},
                                                                {"prov_la", "BG"}, {"ind_la", "VIA A 1"},
                                                                {"cap_la", "24121"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(PartecipanteC, {{"cogn_rag_s", "NERI"}, {"nome", "ANNA"},
                                                                {"comune_la", "LECCO"}, {"prov_la", "LC"}}));
        // Element 2 stored first: the pages follow key2.
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRS, {{"key1", Esteso}, {"key2", "2"}, {"tipoh", "B"},
                                                      {"cod_fisc_2", PartecipanteC}, {"possesso2", "10"},
                                                      {"quotadiff2", "99"}}));
        // Empties the recorded messages, so that those shown if the next insert fails belong to it
        // alone.
        RisponditoreTest().Azzera();
        // One row holds up to two participants, in columns ending in 1 and 2. This row fills both
        // and gives pages 1 and 2; the row of element 2 leaves the first code empty and gives only
        // page 3.
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRS, {{"key1", Esteso}, {"key2", "1"}, {"tipoh", "A"},
                                                      {"cod_fisc_1", PartecipanteA}, {"possesso1", "50"},
                                                      {"quotadiff1", "1234,5"}, {"ritenutaa1", "300"},
                                                      {"ritdicui1", "12,25"}, {"ace1", "7"},
                                                      {"cod_fisc_2", PartecipanteB}, {"possesso2", "20"},
                                                      {"quotadiff2", "400"}, {"ritenutaa2", "0"},
                                                      {"ritdicui2", "1"}, {"ace2", "2"}}))
            << MessaggiMostrati();
        // The base return's own row.
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Titolare, {{"cognome", "ROSSI"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRS, {{"key1", Titolare}, {"key2", "1"}, {"cod_fisc_1", Estraneo},
                                                      {"possesso1", "77"}}));
        // The tests count dialogs, so whatever the set-up recorded must not reach them.
        RisponditoreTest().Azzera();
    }
    // An assertion that fails between InitPdfTotale and DonePdfTotale leaves the collection open;
    // closing it here keeps it from the next test. The base class is torn down last, as its set-up
    // ran first.
    void Riordina() override {
        OpenPrnPDF() = nullptr;
        DonePdfTotale(false);
        RipristinaServiziProgramma();
        TAnagraficaTest::Riordina();
    }

    // The rectangle of the field on the page, and the text found in it.
    QRectF Riquadro(const QString& Campo) const {
        // The value is read as left;top;width;height from the file's first section. The parts are
        // indexed unchecked, so the name must be one the layout defines.
        const QStringList m = Coordinate->Sezioni()[0].ReadString(Campo).split(u';');
        return QRectF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    }
    QString Campo(const QList<TParolaPdf>& Parole, int Pagina, const QString& Nome) const {
        return TestoNelRiquadro(Parole, Pagina, Riquadro(Nome));
    }

    QString TabellaRS;
    // A pointer because the coordinates can be read only once Prepara has generated their file.
    std::unique_ptr<TIniFile> Coordinate;
    QStringList ListeAperte;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestY317squote);

TEST_P(TestY317squote, UnaPaginaPerPartecipanteDellaDichiarazione) {
    InitPdfTotale();
    // The first argument matches no return, yet the document is that of the current one: the key
    // passed does not choose what is printed.
    EXPECT_EQ(StampaModelloQuote(QStringLiteral("ignorata"), false, false), 0);
    ASSERT_TRUE(DonePdfTotale(true));
    // The name is cut to 35 characters before the extension: 18 of key, 5 of "-ZOV-" and 12 of
    // title. A bare key of 16 leaves room for 14 of title, hence "Prospetto quot" in the batch
    // test.
    const QString Uscita = PrgConf.Dirs.Temp + QStringLiteral("RSSMRA45C12F205C_2-ZOV-Prospetto qu.PDF");
    ASSERT_TRUE(QFileInfo::exists(Uscita));
    EXPECT_EQ(ControlloQpdf(Uscita), QString());
    ASSERT_EQ(PaginePdf(Uscita), 3);
    QStringList Copie;
    for (const TCampoPdf& c : CampiPdf(Uscita))
        if (c.Nome.startsWith(QStringLiteral("1__")))
            Copie << QStringLiteral("%1@%2").arg(c.Nome).arg(c.Pagina);
    // Fields of the same name in one PDF form share one value, so each page's copy takes its page
    // number as suffix: field 1 of page 2 becomes 1__2.
    EXPECT_EQ(Copie, QStringList({QStringLiteral("1__1@1"), QStringLiteral("1__2@2"), QStringLiteral("1__3@3")}));
    ASSERT_EQ(ListeAperte.size(), 1);
    EXPECT_EQ(LeggiFileTest(ListeAperte[0]), Titolare.toLatin1() + "|ROSSI|MARIO|" + Uscita.toLocal8Bit() + "\r\n");

    const QList<TParolaPdf> Parole = ParolePdf(Uscita);
    // Only the text checks need the tool; the page, field and list checks above have already run.
    if (Parole.isEmpty())
        GTEST_SKIP() << "pdftotext non installato";
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Campo(Parole, p, QStringLiteral("1")), QStringLiteral("ROSSI"));
        EXPECT_EQ(Campo(Parole, p, QStringLiteral("3")), Titolare);
        EXPECT_EQ(Campo(Parole, p, QStringLiteral("4")), QStringLiteral("MILANO"));
        EXPECT_EQ(Campo(Parole, p, QStringLiteral("6")), QStringLiteral("VIA DUE 2"));
        EXPECT_EQ(Campo(Parole, p, QStringLiteral("7")), QStringLiteral("20121"));
        EXPECT_EQ(Campo(Parole, p, QStringLiteral("20")), QString());
    }
    // Page, field, text: B (page 2) has no card, so its identity and place of business stay empty
    // while its amounts are printed.
    const QList<std::tuple<int, const char*, QString>> Attesi = {
        {1, "8", QStringLiteral("BIANCHI")}, {1, "10", PartecipanteA},        {1, "11", QStringLiteral("BERGAMO")},
        {1, "13", QStringLiteral("VIA A 1")}, {1, "15", QStringLiteral("50")}, {1, "16", QStringLiteral("A")},
        {1, "17", QStringLiteral("1234,5")}, {1, "19", QStringLiteral("12,25")}, {1, "21", QStringLiteral("7")},
        {2, "8", {}}, {2, "9", {}}, {2, "10", {}}, {2, "11", {}}, {2, "12", {}}, {2, "13", {}}, {2, "14", {}},
        {2, "15", QStringLiteral("20")}, {2, "17", QStringLiteral("400")}, {2, "18", QStringLiteral("0")},
        {2, "21", QStringLiteral("2")},      {3, "8", QStringLiteral("NERI")},  {3, "11", QStringLiteral("LECCO")},
        {3, "16", QStringLiteral("B")},      {3, "17", QStringLiteral("99")},
    };
    // An empty expected text means the field must be blank. Field 10 of page 2 is blank although
    // the RS row has the code, while field 18 shows a stored zero as "0".
    for (const auto& [Pagina, Nome, Testo] : Attesi)
        EXPECT_EQ(Campo(Parole, Pagina, QLatin1String(Nome)), Testo) << Pagina << " " << Nome;
    // Shares start 2 units inside the left edge and amounts end 2 units inside the right one.
    // Using value(0) gives a default word when nothing matches, rather than an index out of range.
    EXPECT_NEAR(ParoleUguali(Parole, 1, QStringLiteral("50")).value(0).Riquadro.left(), Riquadro("15").left() + 2, 0.5);
    EXPECT_NEAR(ParoleUguali(Parole, 1, QStringLiteral("1234,5")).value(0).Riquadro.right(), Riquadro("17").right() - 2,
                0.5);
    for (const TParolaPdf& p : Parole)
        EXPECT_NE(p.Testo, Estraneo) << "a row of the base return";
}

// The batch window over the returns: one document and one line per return with participants,
// nothing at all for the others.
TEST_P(TestY317squote, LottoDiDichiarazioni) {
    const QString SenzaRighe = QStringLiteral("BNCLGU70A01F205X");
    const QString SenzaCodici = QStringLiteral("VRDGPP60A01L219X");
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(SenzaRighe, {{"cognome", "BIANCHI"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(SenzaCodici, {{"cognome", "VERDI"}}));
    // A share without a tax code: it is the code that makes a participant, so this return must
    // give no page.
    ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaRS, {{"key1", SenzaCodici}, {"key2", "1"}, {"possesso1", "5"}}));
    EXPECT_TRUE(ElaboraTutte());
    ASSERT_EQ(ListeAperte.size(), 1);
    const QStringList Righe = QString::fromLatin1(LeggiFileTest(ListeAperte[0])).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(Righe.size(), 2) << Righe.join(u'\n').toStdString();
    EXPECT_TRUE(Righe[0].startsWith(Titolare + QStringLiteral("|ROSSI|MARIO|")));
    EXPECT_TRUE(Righe[0].endsWith(QStringLiteral("/RSSMRA45C12F205C-ZOV-Prospetto quot.PDF")));
    EXPECT_TRUE(Righe[1].endsWith(QStringLiteral("/RSSMRA45C12F205C_2-ZOV-Prospetto qu.PDF")));
    // The path is the fourth part of the line, after code, surname and name. The base return has
    // one participant, the extended one three.
    EXPECT_EQ(PaginePdf(Righe[0].section(u'|', 3)), 1);
    EXPECT_EQ(PaginePdf(Righe[1].section(u'|', 3)), 3);
    // Returns without participants are passed over silently as long as another return in the run
    // prints something.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Temp + SenzaRighe + QStringLiteral("-ZOV-Prospetto quot.PDF")));
}

// A run over returns none of which names a participant prints nothing, and says why.
TEST_P(TestY317squote, NessunPartecipanteLoDice) {
    // The table stays, so the read succeeds and finds no rows, unlike the dropped table in the
    // next test.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaRS));
    EXPECT_TRUE(ElaboraTutte());
    EXPECT_TRUE(ListeAperte.isEmpty());
    // One message for the whole run, not one for each return in it.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().front().Testo.startsWith(QStringLiteral("Nessun prospetto quote prodotto.")))
        << RisponditoreTest().Dialoghi().front().Testo.toStdString();
}

// A failed read of the RS rows finishes the document without a file: no splash left, no line.
TEST_P(TestY317squote, RigheIlleggibiliNessunDocumento) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + TabellaRS));
    InitPdfTotale();
    // The result is 0 even when the read fails, so the failure has to be checked through the
    // dialogs and the absent files.
    EXPECT_EQ(StampaModelloQuote({}, false, false), 0);
    EXPECT_EQ(SplashPDF(), nullptr);
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty()) << "the failed read is shown";
    // Closing an empty collection still succeeds, but no list is handed to the viewer.
    ASSERT_TRUE(DonePdfTotale(true));
    EXPECT_TRUE(ListeAperte.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Temp + QStringLiteral("RSSMRA45C12F205C_2-ZOV-Prospetto qu.PDF")));
    // Pages are first saved as files named by their number; without 1.PDF not even the first was
    // started.
    EXPECT_FALSE(QFileInfo::exists(PrgConf.Dirs.Temp + QStringLiteral("1.PDF")));
}

// A thousand participants make a thousand pages, numbered 1..n, in one file. (Ten thousand save
// their pages, but the merge of that many files in one pass holds them all in memory, over 4 GB:
// left to a merge by parts.)
TEST_P(TestY317squote, MilleRigheInUnSoloPdf) {
    constexpr int Righe = 1000;
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaRS));
    // All inserts share one transaction; the first that fails ends the loop with false, which the
    // assertion reports.
    ASSERT_TRUE(UniDB->InTransazione([&] {
        // The counter serves as both element and share, since %2 occurs twice: row 7 has key2 7
        // and share 7. With one code per row, pages equal rows.
        for (int i = 1; i <= Righe; ++i)
            if (!EseguiSQL(QStringLiteral("insert into ") + TabellaRS +
                           QStringLiteral(" (key1, key2, cod_fisc_1, possesso1) values (\"%1\", %2, \"%3\", %2)")
                               .arg(Esteso)
                               .arg(i)
                               .arg(PartecipanteC)))
                return false;
        return true;
    }));
    InitPdfTotale();
    EXPECT_EQ(StampaModelloQuote({}, false, false), 0);
    ASSERT_TRUE(DonePdfTotale(false));
    const QString Uscita = PrgConf.Dirs.Temp + QStringLiteral("RSSMRA45C12F205C_2-ZOV-Prospetto qu.PDF");
    ASSERT_EQ(PaginePdf(Uscita), Righe);
    // The single page files are still in the work folder after the merge, the last one being
    // 1000.PDF.
    EXPECT_TRUE(QFileInfo::exists(PrgConf.Dirs.Temp + QStringLiteral("%1.PDF").arg(Righe)));
    EXPECT_TRUE(ContenutoPagina(Uscita, Righe).contains(QStringLiteral("(%1)").arg(Righe)));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

} // namespace
