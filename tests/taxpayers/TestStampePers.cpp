// Custom prints: the formatting of a raw value by input type, the grids of the shipped RC
// section (elements), the dependants' section (amounts and check boxes) and the registry card for
// A, its further return "…_2" and B on both engines, and the grid's exports.

#include "tests/support/AnagraficaTest.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/PdfTest.h"
#include "tests/support/PercorsiBuild.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "taxpayers/LibStampePers.h"
#include "taxpayers/LibStampePersForm.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The cases build the custom prints' grids from three taxpayers that the fixture writes to the
// database, and compare them as lines of text. Scegli loads the lists and ticks taxpayers and
// fields on the model, the grid is built from those ticks, and Linee turns it into strings. The
// exports and the wizard work on the same model, so a value can be followed from its column to a
// cell, a file or a widget. Loading must come before ticking, and the codes below tie the rows
// written in Prepara to the lines expected.
const QString AStampe = QStringLiteral("RSSMRA45C12F205C");
const QString A2Stampe = AStampe + QStringLiteral("_2");
const QString BStampe = QStringLiteral("BNCLCU75B02F205A");
constexpr int IdResRCStampe = 7, IdResFamiliariStampe = 72, IdResAU = 99;

// A plain TEST: the formatting needs no database, so it runs once and not per engine.
TEST(TestFormattaStringa, TestoEAllineamentoPerTipoDiInput) {
    // Types differ in how they drop decimals. From "1234,567" type 2 rounds to 1.234,57, type 4
    // rounds to the unit but still shows two decimals, 1.235,00, and type 24 cuts, so even 1234,99
    // gives 1.234. Type 2 rounds halves away from zero: -0,005 becomes -0,01. Type 7 pads
    // 5/10/1985 to 05/10/1985 and leaves the impossible 31/02/1985 as it was typed.
    const struct {
        int Tipo;
        const char* Grezzo;
        // Empty input has no common result: type 2 gives 0,00, type 9 gives 0, type 12 gives No
        // and type 7 stays empty. For type 12 the capital X counts as ticked and the small x does
        // not.
        const char* Testo;
        // Type 60 is aligned by its content: "123" goes right, while "-1" and "abc" go left.
        TAllineamento Allineamento;
    } Casi[] = {
        {2, "1234,567", "1.234,57", alDestra},   {4, "1234,567", "1.235,00", alDestra},
        {24, "1234,567", "1.234", alDestra},     {24, "1234,99", "1.234", alDestra},
        {2, "", "0,00", alDestra},               {9, "", "0", alDestra},
        {26, "1234,5", "1.234,5", alDestra},     {6, "12,5", "12,50%", alDestra},
        {7, "5/10/1985", "05/10/1985", alDestra}, {7, "31/02/1985", "31/02/1985", alDestra},
        {7, "", "", alDestra},                   {9, "-12a", "-12", alDestra},
        {15, "3 mesi", "3", alDestra},           {12, "X", "Si", alCentro},
        {12, "", "No", alCentro},                {12, "x", "No", alCentro},
        {60, "123", "123", alDestra},            {60, "-1", "-1", alSinistra},
        {60, "abc", "abc", alSinistra},          {2, "-0,005", "-0,01", alDestra},
    };
    for (const auto& c : Casi) {
        const TTestoFormattato r = FormattaStringa(c.Tipo, QString::fromUtf8(c.Grezzo));
        EXPECT_EQ(r.Testo, QString::fromUtf8(c.Testo)) << c.Tipo << " " << c.Grezzo;
        EXPECT_EQ(r.Allineamento, c.Allineamento) << c.Tipo << " " << c.Grezzo;
    }
}

// A grid as lines of its cells joined by '|', bold cells between asterisks, right-aligned ones
// with a leading '>'.
QStringList Linee(const TGriglia& g) {
    QStringList l;
    for (const auto& r : g.Righe) {
        QStringList c;
        // Bold is tested first, so a bold cell shows no '>' even when it is right-aligned. A
        // centred cell has no mark and reads like a left-aligned one.
        for (const TCella& x : r)
            c << (x.Grassetto ? u'*' + x.Testo + u'*' : x.Allineamento == alDestra ? u'>' + x.Testo : x.Testo);
        // Empty cells keep their separator, so the number of leading bars tells the column: "||x"
        // is a text in the third.
        l << c.join(u'|');
    }
    return l;
}

// Starts each case with A, its further return and B. A has two RC rows, a dependants' row and a
// registry card, the further return has one RC row, and B has its front page alone.
class TestStampePers : public TAnagraficaTest {
protected:
    void Prepara() override {
        // The base set-up must come first, as the tables and rows below go into the database it
        // prepares. The wrapper is needed because a failed ASSERT leaves just the function it
        // stands in.
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        for (const int IdRes : {IdResRCStampe, IdResFamiliariStampe})
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << MessaggiMostrati();
        PrgConf.SelDich.IdRes = 3;
        // key1 is listed last on purpose: loading moves it to the front, and Scegli counts on
        // finding the code in column 0.
        PrgConf.SelDich.View.ListaNomeCampi = QStringLiteral("cognome,nome,key1");
        // The final slash matters: file names are appended to this folder as they are.
        PrgConf.Dirs.Documenti = Cartella.Percorso() + u'/';
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(AStampe, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
        // Same name as A, so the two can be told apart by the code alone.
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(A2Stampe, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(BStampe, {{"cognome", "BIANCHI"}, {"nome", "LUCA"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(AStampe, {{"cogn_rag_s", "ROSSI"}}));
        const QString Rc = GetNomeTabellaDaIdRes(IdResRCStampe);
        ASSERT_NO_FATAL_FAILURE(Inserisci(Rc, {{"key1", AStampe}, {"key2", "1"}, {"rccasipart", "1"}, {"rc001003", "1000"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(Rc, {{"key1", AStampe}, {"key2", "2"}, {"rccasipart", "2"}, {"rc001003", "2500"}}));
        // Values unlike those of A, so a row listed under the wrong return shows up in the grid.
        ASSERT_NO_FATAL_FAILURE(Inserisci(Rc, {{"key1", A2Stampe}, {"key2", "1"}, {"rccasipart", "3"}, {"rc001003", "7"}}));
        // The amounts go in as numbers with a different count of decimals, to be read back as
        // 1.234,57 and 1.234,50.
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(IdResFamiliariStampe), {"key1", "key2", "gd001001", "dconiuge", "det_r2"},
                                      {AStampe, 1, "X", 1234.567, 1234.5}))
            << MessaggiMostrati();
        // Dialogs from the set-up must not count in a case's own checks.
        RisponditoreTest().Azzera();
    }

    // Loads the lists and ticks the taxpayers and the fields of the sections named.
    void Scegli(TStampePers& s, const QStringList& Codici, const QList<std::pair<int, QStringList>>& Campi) {
        ASSERT_TRUE(s.LoadDichiaranti()) << MessaggiMostrati();
        // Whole codes are compared, so choosing A does not tick A "_2".
        for (int i = 0; i < s.Righe.size(); ++i)
            s.Selezionati[i] = Codici.contains(s.Righe[i].value(0));
        for (const auto& [IdRes, Nomi] : Campi) {
            TStampePers::TQuadro* q = Quadro(s, IdRes);
            ASSERT_TRUE(q) << IdRes;
            // The model does not carry a tick from section to fields here, so both are set by
            // hand; the wizard's case checks that link.
            q->Checked = true;
            // Fields not named are unticked, whatever the load left.
            for (const auto& c : q->ListaCampi)
                c->Checked = Nomi.contains(c->NomeCampo);
        }
    }
    // The pointer is borrowed from s.Quadri, which owns the section, and must not be used once
    // that list changes. Null if no section has that number.
    static TStampePers::TQuadro* Quadro(TStampePers& s, int IdRes) {
        for (const auto& q : s.Quadri)
            if (q->IdRes == IdRes)
                return q.get();
        return nullptr;
    }
    // Read from the definitions, so that a reworded title does not break the expected lines.
    QString TitoloRC() const { return ReadStringRes(IdResRCStampe, "globale", "Titolo", {}); }
};

TEST_P(TestStampePers, SezioniECampiDaElencare) {
    // A field without its description is listed under its column name.
    QFile f(PercorsoSorgenti("/model/zov-2025-familiari.res"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString Testo = QString::fromLatin1(f.readAll());
    // Without this text the replacement would change nothing, and the failure would show far from
    // its cause.
    ASSERT_TRUE(Testo.contains("Descrizione=Coniuge - Casella"));
    // The definition must change before the load below, which takes the descriptions from it.
    ASSERT_TRUE(CambiaDefinizione(QStringLiteral("zov-2025-familiari.res"),
                                  Testo.replace("Descrizione=Coniuge - Casella", "Descrizione=")))
        << MessaggiMostrati();

    TStampePers s;
    ASSERT_TRUE(s.LoadDichiaranti());
    // The order set in Prepara was cognome, nome, key1.
    EXPECT_EQ(s.Colonne, (QStringList{"key1", "cognome", "nome"}));
    ASSERT_EQ(s.Righe.size(), 3);
    QList<int> Id;
    for (const auto& q : s.Quadri)
        Id << q->IdRes;
    EXPECT_TRUE(Id.contains(3) && Id.contains(IdResRCStampe) && Id.contains(98) && Id.contains(99));
    // The sections offered stay within 3 and 99.
    EXPECT_TRUE(std::none_of(Id.begin(), Id.end(), [](int i) { return i < 3 || i > 99; }));
    const TStampePers::TQuadro* q = Quadro(s, IdResFamiliariStampe);
    ASSERT_TRUE(q);
    EXPECT_TRUE(std::any_of(q->ListaCampi.begin(), q->ListaCampi.end(),
                            [](const auto& c) { return c->NomeCampo == "gd001001" && c->DescrCampo == "gd001001"; }));

    // The semicolon makes this one invalid name. The load must refuse it whole and also drop the
    // three rows of the previous load.
    PrgConf.SelDich.View.ListaNomeCampi = QStringLiteral("cognome;drop");
    EXPECT_FALSE(s.LoadDichiaranti());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Campo non valido: cognome;drop")));
    EXPECT_TRUE(s.Righe.isEmpty());
    // Selecting everyone in an empty list must add nothing: the grid is left with its captions.
    s.SelDeselDich(true);
    EXPECT_EQ(Linee(s.ViewEsportaVert()), QStringList{"*Dichiarante*|*Quadro*|*Campo*|*Valore*"});
}

TEST_P(TestStampePers, GrigliaVerticale) {
    TStampePers s;
    ASSERT_NO_FATAL_FAILURE(Scegli(s, {AStampe, A2Stampe, BStampe}, {{IdResRCStampe, {"rccasipart", "rc001003"}}, {IdResAU, {"cogn_rag_s"}}}));
    const QString Rc = TitoloRC();
    const QString Au = ReadStringRes(IdResAU, "globale", "Titolo", {});
    const QString Casi = ReadStringRes(IdResRCStampe, "rccasipart", "Descrizione", {});
    const QString Reddito = ReadStringRes(IdResRCStampe, "rc001003", "Descrizione", {});
    const QString Cognome = ReadStringRes(IdResAU, "cogn_rag_s", "Descrizione", {});
    QStringList Attese{"*Dichiarante*|*Quadro*|*Campo*|*Valore*"};
    const QString Ordine[] = {BStampe, AStampe, A2Stampe};
    QStringList Codici;
    // The order of the taxpayers is taken from the list itself; the case checks that the grid
    // follows it.
    for (const auto& r : s.Righe)
        Codici << r.value(0);
    for (const QString& k : Codici) {
        Attese << '*' + k + '*';
        // B is ticked but has no rows in either section, so its code stands alone, without section
        // titles.
        if (k == BStampe)
            continue;
        const QList<std::pair<QString, QString>> Rc_ =
            k == AStampe ? QList<std::pair<QString, QString>>{{"1", "1.000,00"}, {"2", "2.500,00"}}
                   : QList<std::pair<QString, QString>>{{"3", "7,00"}};
        // Elements are numbered afresh for each return: the one row of A "_2" is its Elemento 1.
        int n = 0;
        for (const auto& [c, v] : Rc_) {
            Attese << "|*" + Rc + " - Elemento " + QString::number(++n) + '*';
            Attese << "||" + Casi + "|>" + c << "||" + Reddito + "|>" + v;
        }
        // The card was stored under A alone, yet it is expected under the further return too, and
        // without an element number.
        Attese << "|*" + Au + '*' << "||" + Cognome + "|ROSSI";
    }
    // 17 lines in all: the captions, 1 for B, 9 for A (its code, two elements of 3 lines, 2 for
    // the card) and 6 for A "_2".
    EXPECT_EQ(Linee(s.ViewEsportaVert()), Attese);
}

TEST_P(TestStampePers, GrigliaOrizzontaleEInterruzione) {
    TStampePers s;
    ASSERT_NO_FATAL_FAILURE(Scegli(s, {AStampe, A2Stampe},
                                   {{IdResRCStampe, {"rccasipart", "rc001003"}}, {IdResFamiliariStampe, {"gd001001", "dconiuge", "det_r2"}}}));
    const TGriglia g = s.ViewEsportaHorz();
    // The dependants' section has three ticked fields, so 3 + 2 = 5; the two of RC would need 4.
    EXPECT_EQ(g.Colonne, 5) << "the most ticked fields + 2";
    const QStringList l = Linee(g);
    // Fields stand in the order of the section's list, not in the one given to Scegli: det_r2
    // (1.234,50) comes before dconiuge (1.234,57).
    EXPECT_TRUE(l.contains("|Elemento 1|Si|>1.234,50|>1.234,57")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("|Elemento 2|>2|>2.500,00")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("|Elemento 1|>3|>7,00")) << "the further return's own rows";

    // "Annulla" part way: the rows written stay, in order, and are counted as they are.
    const QStringList Intera = Linee(s.ViewEsportaVert());
    int Domande = 0;
    // The first six questions are answered no and the seventh stops the build.
    const TGriglia p = s.ViewEsportaVert({{}, [&] { return ++Domande > 6; }});
    const QStringList lp = Linee(p);
    // The two bounds prove that the build had started and did not finish; otherwise the comparison
    // below would say little.
    ASSERT_GT(lp.size(), 2);
    ASSERT_LT(lp.size(), Intera.size());
    EXPECT_EQ(lp, Intera.mid(0, lp.size()));
    EXPECT_EQ(p.Righe.size(), lp.size());
}

TEST_P(TestStampePers, EsportazioniDellaGriglia) {
    TStampePers s;
    ASSERT_NO_FATAL_FAILURE(Scegli(s, {AStampe}, {{IdResFamiliariStampe, {"gd001001", "dconiuge"}}}));
    const TGriglia g = s.ViewEsportaVert();
    // Must exist before the export, which opens the file it has written: the path is collected
    // here.
    TAperture Aperture;
    ASSERT_TRUE(TStampePers::ButtonExcelClick(g)) << MessaggiMostrati();
    const QString Xlsx = PrgConf.Dirs.Documenti + "Export.xlsx";
    EXPECT_EQ(Aperture.Percorsi, QStringList{Xlsx});
    // An xlsx is a zip archive, and the cells' texts are looked for in its shared strings.
    const QByteArray Stringhe = VoceZip(Xlsx, "xl/sharedStrings.xml");
    for (const auto& r : g.Righe)
        for (const TCella& c : r)
            if (!c.Testo.isEmpty()) {
                EXPECT_TRUE(Stringhe.contains(c.Testo.toUtf8())) << c.Testo.toStdString();
            }
    const QByteArray Stili = VoceZip(Xlsx, "xl/styles.xml");
    EXPECT_TRUE(Stili.contains("FFD2B48C") && Stili.contains("FFFFFFE0") && Stili.contains("<b/>")) << Stili.constData();
    const QByteArray Foglio = VoceZip(Xlsx, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(Foglio.contains("r=\"A1\"") && Foglio.contains("r=\"D3\""));

    // A folder in the file's place: nothing written.
    ASSERT_TRUE(QFile::remove(Xlsx));
    // A folder cannot be deleted as a file, so the export fails at its first step, removing the
    // old copy.
    ASSERT_TRUE(QDir().mkpath(Xlsx));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(TStampePers::ButtonExcelClick(g));
    EXPECT_TRUE(DialogoMostrato("Impossibile cancellare il file: " + Xlsx));
    EXPECT_TRUE(QFileInfo(Xlsx).isDir());

    // The document has its title and the captions over the table, and the user is told where it went.
    const QString Pdf = PrgConf.Dirs.Documenti + "stampa.pdf";
    // The whole list of dialogs is compared below, so the earlier ones must go.
    RisponditoreTest().Azzera();
    ASSERT_TRUE(TStampePers::EsportaGriglia(g, Pdf));
    EXPECT_EQ(TestiDialoghi(), QStringList{"Esportazione completata:\r\n" + Pdf});
    // If no text comes out of the PDF these checks are skipped; the fonts below are checked in
    // either case.
    if (const QString t = TestoPdf(Pdf); !t.isEmpty()) {
        EXPECT_TRUE(t.contains("1.234,57")) << t.toStdString();
        EXPECT_TRUE(t.contains("Stampe personalizzate"));
        // The gaps between captions may be of any width; their order may not change.
        EXPECT_TRUE(QRegularExpression("Dichiarante +Quadro +Campo +Valore").match(t).hasMatch()) << t.toStdString();
    }
    // The prints' own fonts, not the desktop's.
    EXPECT_EQ(CaratteriPdf(Pdf), (QStringList{"DejaVuSans", "DejaVuSans-Bold"}));
    const QString Txt = PrgConf.Dirs.Documenti + "stampa.txt";
    ASSERT_TRUE(TStampePers::EsportaGriglia(g, Txt));
    // The grid's line with semicolons: two empty cells, the description, the amount, then CR LF.
    const QByteArray Riga =
        QByteArray(";;") + ReadStringRes(IdResFamiliariStampe, "dconiuge", "Descrizione", {}).toUtf8() + ";1.234,57\r\n";
    EXPECT_TRUE(LeggiFileTest(Txt).contains(Riga));
    for (const char* e : {"stampa.odt", "stampa.html", "stampa.xml"})
        EXPECT_TRUE(TStampePers::EsportaGriglia(g, PrgConf.Dirs.Documenti + e)) << e;
    RisponditoreTest().Azzera();
    // The format follows the file's extension, and one that is not supported is refused with a
    // message.
    EXPECT_FALSE(TStampePers::EsportaGriglia(g, PrgConf.Dirs.Documenti + "stampa.rtf"));
    EXPECT_TRUE(DialogoMostrato("non disponibile"));
}

// The wizard: a ticked section ticks its fields, a ticked field its section, and the grid shown
// is the one built; "Annulla" past the first page does not close it.
TEST_P(TestStampePers, LaProceduraGuidata) {
    TStampePersForm f;
    f.LoadDichiaranti();
    ASSERT_EQ(f.GridDich->rowCount(), 3);
    int Rc = -1;
    // Tree items and Quadri share their positions, so an index found in one serves for the other.
    // Rc stays -1 if the section is missing, and the check below stops the case.
    for (int i = 0; i < f.cxTreeListQuadri->topLevelItemCount(); ++i)
        if (f.Stampe().Quadri[size_t(i)]->IdRes == IdResRCStampe)
            Rc = i;
    ASSERT_GE(Rc, 0);
    // Changing the state from code emits the tree's signal, so the form reacts as it does to a
    // click.
    f.cxTreeListQuadri->topLevelItem(Rc)->setCheckState(0, Qt::Checked);
    const auto& q = *f.Stampe().Quadri[size_t(Rc)];
    EXPECT_TRUE(std::all_of(q.ListaCampi.begin(), q.ListaCampi.end(), [](const auto& c) { return c->Checked; }));
    EXPECT_EQ(f.cxTreeListCampi->topLevelItemCount(), int(q.ListaCampi.size()));
    // With no field left ticked, the section must lose its own tick.
    f.ButtonDeselCampo->click();
    EXPECT_EQ(f.cxTreeListQuadri->topLevelItem(Rc)->checkState(0), Qt::Unchecked);
    f.cxTreeListCampi->topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(f.cxTreeListQuadri->topLevelItem(Rc)->checkState(0), Qt::Checked);
    // The sections' and the fields' names are read whole.
    f.show();
    // The layout has to be done before the columns' widths are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(ColonneTagliate(*f.cxTreeListQuadri), QStringList());
    EXPECT_EQ(ColonneTagliate(*f.cxTreeListCampi), QStringList());
    // A section ticked through one of its fields must not tick the others: 2 is on, its neighbour
    // 3 is still off.
    EXPECT_TRUE(q.Checked && q.ListaCampi[2]->Checked && !q.ListaCampi[3]->Checked);
    for (int r = 0; r < f.GridDich->rowCount(); ++r)
        if (f.GridDich->item(r, 1)->text() == AStampe)
            f.GridDich->item(r, 0)->setCheckState(Qt::Checked);
    f.Orizzontale->setChecked(true);
    f.CostruisciGriglia();
    // The grid's first row holds the captions and is not a row of the table.
    EXPECT_EQ(f.AdvStringGridEsporta->rowCount(), f.Griglia().Righe.size() - 1);
    EXPECT_EQ(Linee(f.Griglia()).value(3), "|Elemento 1|>1");
    EXPECT_EQ(f.AdvStringGridEsporta->item(2, 2)->text(), "1");
    f.next();
    f.next();
    // The preview's fields' names and values read whole.
    QCoreApplication::processEvents();
    // A table without columns would have none cut short and would pass the next checks for
    // nothing.
    ASSERT_GT(f.AdvStringGridEsporta->columnCount(), 2);
    EXPECT_EQ(ColonneTagliate(*f.AdvStringGridEsporta), QStringList());
    EXPECT_EQ(TitoliTagliati(*f.AdvStringGridEsporta), QStringList());
    // While a build runs, "Annulla" stops it and the window stays.
    f.show();
    // Set by hand in place of a running build, which would leave no moment to press the button.
    f.ElaborazioneInCorso = true;
    // reject is virtual, so the call through QDialog still reaches the form's own version.
    static_cast<QDialog&>(f).reject();
    EXPECT_TRUE(f.AbortElaborazione);
    EXPECT_TRUE(f.isVisible());
    f.ElaborazioneInCorso = false;
    f.AbortElaborazione = false;
}

// With nothing running, "Annulla" and Escape close the wizard on every page, the last included.
TEST_P(TestStampePers, AnnullaEdEscChiudonoOgniPagina) {
    for (const bool Esc : {false, true})
        for (int Pagina = 0; Pagina < 3; ++Pagina) {
            SCOPED_TRACE((Esc ? "Esc, pagina " : "Annulla, pagina ") + std::to_string(Pagina + 1));
            // A new form for each of the six combinations, since each one ends with the window
            // closed.
            TStampePersForm f;
            f.show();
            for (int i = 0; i < Pagina; ++i)
                f.next();
            QCoreApplication::processEvents();
            // Proves that next really moved on, or the same page would be tried three times.
            ASSERT_EQ(f.currentId(), Pagina);
            if (Esc)
                QTest::keyClick(&f, Qt::Key_Escape);
            else
                f.button(QWizard::CancelButton)->click();
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(f.result(), int(QDialog::Rejected));
            // With no build running, closing must not leave a request to stop behind.
            EXPECT_FALSE(f.AbortElaborazione);
        }
}

// Without this the TEST_P cases above would have no engine to run on; a new one on this fixture is
// picked up by itself.
ZOV_SU_ENTRAMBI_I_MOTORI(TestStampePers);

} // namespace
