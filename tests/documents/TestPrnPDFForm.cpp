// The list of the produced PDFs: reading the list file, the checks and counters of the window, the
// merged file, printing through lp (merged, one request per copy, stopping at a refusal, completed
// for a double-sided printer) and the e-mail to the taxpayer through xdg-email; the registry
// address on both engines.

#include "documents/LibPrnPDFForm.h"
#include "documents/PrnPDFForm.h"
#include "documents/ServiziDocumenti.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/PdfTest.h"
#include "tests/support/ProgrammiFinti.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Drives the list of PDFs with real list files and small PDFs in a test folder, while dialogs are
// recorded and lp and xdg-email are replaced by fake programs that keep the arguments they get. A
// test usually writes a list, loads it into a TElencoPdf built on a chosen printer, acts on it
// directly or through TPrnPDFForm, then reads back rows, page counts, requests or the last
// message. The dialog recorder, the temp folder and the clock are shared globals, so the fixture
// resets or restores them around each test. The e-mail test at the end uses the registry fixture
// instead.
const QString Titolo = QStringLiteral("Persone Fisiche - 2025");

// A printer of our choice in place of the system's.
TStampanti Stampante(const QString& Nome, bool FronteRetro = false) {
    // Both values are captured by copy, so the callables stay valid after the arguments of this
    // call are gone.
    return {[Nome] { return Nome; }, [FronteRetro] { return FronteRetro; }};
}

// Gives an empty string when no dialog was shown, so a missing message fails the comparison
// instead of reading the back of an empty list.
QString UltimoMessaggio() {
    const auto& d = RisponditoreTest().Dialoghi();
    return d.empty() ? QString() : d.back().Testo;
}

// Points the program's temp folder into a test folder of its own, so that tests can check exactly
// which files a run leaves there.
class TestElencoPdf : public testing::Test {
protected:
    void SetUp() override {
        RisponditoreTest().Azzera();
        // The old folder must be saved before the next line overwrites it, as TearDown puts it
        // back. The new one ends with a slash because file names are appended to it directly.
        FTemp = PrgConf.Dirs.Temp;
        PrgConf.Dirs.Temp = Dir.Percorso(QStringLiteral("temp/"));
        QDir().mkpath(PrgConf.Dirs.Temp);
    }
    // Runs even when an ASSERT ends the test early, so neither the folder nor a fixed clock passes
    // on to the next test.
    void TearDown() override {
        PrgConf.Dirs.Temp = FTemp;
        FissaAdesso(std::nullopt);
    }
    // A PDF of n pages in the test folder.
    QString Pdf(const QString& Nome, int Pagine) {
        QStringList t;
        // One text for each page: the number of strings decides the page count that the merge
        // tests add up later.
        for (int i = 1; i <= Pagine; ++i)
            t << Nome + QStringLiteral(" pagina ") + QString::number(i);
        const QString f = Dir.Percorso(Nome);
        CreaPdfPagine(f, t);
        return f;
    }
    // The list file of the lines, in Windows-1252 with CR LF as the prints write it.
    QString Lista(const QStringList& Righe) {
        // Each call writes the same file, so a test has to load one list before it makes the next.
        const QString f = Dir.Percorso(QStringLiteral("lista.txt"));
        QByteArray b;
        for (const QString& r : Righe)
            b += CodificaCp1252(r) + "\r\n";
        ScriviFileTest(f, b);
        return f;
    }
    TCartellaTest Dir;
    QString FTemp;
};

TEST_F(TestElencoPdf, RigheDelFileLista) {
    const QString a = Dir.Percorso(QStringLiteral("a.pdf"));
    const QString strano = Dir.Percorso(QStringLiteral("con blank \"e\" 'apici'.pdf"));
    {
        TElencoPdf e(Stampante(QStringLiteral("Ufficio")));
        // The three lines cover a full row, a bare path with blanks and quotes, and accented
        // letters that survive only if the file is decoded as Windows-1252.
        ASSERT_TRUE(e.CaricaListaFilePDF(Lista({QStringLiteral("CF|ROSSI|MARIO|") + a, strano,
                                                QStringLiteral("NCLRSS|ROSSÌ|NICOLÒ|/tmp/è.pdf")})));
        ASSERT_EQ(e.Totale(), 3);
        const TRigaPdf& r = e.Righe()[0];
        EXPECT_TRUE(r.Stampa);
        EXPECT_EQ(QStringList({r.CodiceFiscale, r.Cognome, r.Nome, r.File}),
                  QStringList({QStringLiteral("CF"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), a}));
        // No "|" at all: the whole line is the path.
        EXPECT_EQ(e.Righe()[1].File, strano);
        EXPECT_TRUE(e.Righe()[1].CodiceFiscale.isEmpty() && e.Righe()[1].Cognome.isEmpty());
        EXPECT_EQ(e.Righe()[2].Nome, QStringLiteral("NICOLÒ"));
        EXPECT_EQ(e.TestoSelezionati(), QStringLiteral("Selezionati: 3"));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    }
    // A line without its path stops the reading: what came before stays.
    const QString l = Lista({QStringLiteral("CF|ROSSI|MARIO|") + a, QStringLiteral("CF2|B|C|/x/b.pdf"),
                             QStringLiteral("CF|X|"), QStringLiteral("CF3|D|E|/x/d.pdf")});
    TElencoPdf e(Stampante(QStringLiteral("Ufficio")));
    EXPECT_FALSE(e.CaricaListaFilePDF(l));
    // The third line ends right after its second separator. The fourth is well formed but is not
    // reached, hence 2 rows and not 3.
    EXPECT_EQ(e.Totale(), 2);
    EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Formato del file non valido\r\n") + l);

    // A long list is read whole.
    QStringList molte;
    // The single arg call fills both markers, so i = 9999 gives CF9999 and /x/9999.pdf. No such
    // files are made here, and the list loads all the same.
    for (int i = 0; i < 10000; ++i)
        molte << QStringLiteral("CF%1|R|M|/x/%1.pdf").arg(i);
    TElencoPdf lunga(Stampante(QStringLiteral("Ufficio")));
    EXPECT_TRUE(lunga.CaricaListaFilePDF(Lista(molte)));
    EXPECT_EQ(lunga.Totale(), 10000);
    EXPECT_EQ(lunga.Righe().last().File, QStringLiteral("/x/9999.pdf"));
}

// Follows the state both ways: the loaded rows set the counters and buttons, and what is ticked or
// typed in the window must reach the TElencoPdf behind it.
TEST_F(TestElencoPdf, FinestraConteEAbilita) {
    TElencoPdf e(Stampante(QStringLiteral("Ufficio"), true));
    TPrnPDFForm f(e, Lista({QStringLiteral("CF|ROSSI|MARIO|/x/a.pdf"), QStringLiteral("VRDNNA80M55H501W|VERDI|ANNA|/x/b.pdf"),
                             QStringLiteral("/x/c.pdf")}));
    f.CaricaLista();
    ASSERT_EQ(f.ListaFile->topLevelItemCount(), 3);
    QTreeWidgetItem* primo = f.ListaFile->topLevelItem(0);
    EXPECT_EQ(primo->checkState(0), Qt::Checked);
    EXPECT_EQ(QStringList({primo->text(1), primo->text(2), primo->text(3), primo->text(4)}),
              QStringList({QStringLiteral("CF"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"),
                           QStringLiteral("/x/a.pdf")}));
    EXPECT_EQ(f.PannelloTotale->text(), QStringLiteral("Totale: 3"));
    EXPECT_TRUE(f.ButtonStampa->isEnabled());
    EXPECT_TRUE(f.ButtonViewPDF->isEnabled()); // the first row has the focus
    EXPECT_EQ(f.LabelHeaderDescr->text(),
              QStringLiteral("Stampante predefinita(modalità fronte/retro): Ufficio"));
    EXPECT_EQ(f.ButtonStampa->toolTip(), QStringLiteral("Stampa su Ufficio"));
    // Its buttons fit a screen 1280 wide, frame included; a tax code, a name, a file read whole.
    EXPECT_LE(f.minimumSizeHint().width() + 20, 1280) << f.minimumSizeHint().width();
    // The window has to be shown and its events handled before the columns are measured, since the
    // layout gets its final widths only then.
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(ColonneTagliate(*f.ListaFile), QStringList());

    f.ButtonDeselTutti->click();
    EXPECT_FALSE(f.ButtonStampa->isEnabled());
    EXPECT_EQ(f.PannelloSelezionati->text(), QStringLiteral("Selezionati: 0"));
    EXPECT_EQ(f.ListaFile->topLevelItem(2)->checkState(0), Qt::Unchecked);
    // A check set by the user counts.
    f.ListaFile->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(f.ButtonStampa->isEnabled());
    EXPECT_EQ(f.PannelloSelezionati->text(), QStringLiteral("Selezionati: 1"));
    EXPECT_TRUE(e.Righe()[1].Stampa);
    // 150 is over the limit and reaches the list as 99, which checks both the limit and the
    // passage from the window to the list.
    f.SpinCopie->setValue(150);
    EXPECT_EQ(e.Copie, 99);
    // One untick has two effects: the button for the merged file goes off and the list will print
    // its files singly.
    f.CheckBoxMerge->setChecked(false);
    EXPECT_FALSE(f.ButtonViewPDFUnico->isEnabled());
    EXPECT_FALSE(e.CreaPdfUnico);
}

TEST_F(TestElencoPdf, ApertaDallaFineDiUnaStampa) {
    // Has to come first: nothing else in this test sets the OpenPrnPDF hook called further down.
    RegistraServiziDocumenti();
    const QString manca = Dir.Percorso(QStringLiteral("manca.txt"));
    EXPECT_FALSE(ApriElencoPdf(manca));
    EXPECT_EQ(UltimoMessaggio(), QStringLiteral("File non trovato: ") + manca);
    // The end of a batch opens the window on its list.
    int Aperte = 0;
    // Queued before the window opens, because the handler acts in place of the user while the
    // window is up. If another kind of dialog came, the cast would give null, Aperte would stay 0
    // and the check below would fail.
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto* f = qobject_cast<TPrnPDFForm*>(&d);
        if (f) {
            f->CaricaLista();
            Aperte = f->ListaFile->topLevelItemCount();
        }
        return 0;
    });
    OpenPrnPDF()(Lista({QStringLiteral("CF|ROSSI|MARIO|/x/a.pdf")}));
    EXPECT_EQ(Aperte, 1);
    // The hook is global, so it is emptied to keep later tests from opening this window.
    OpenPrnPDF() = nullptr;
}

TEST_F(TestElencoPdf, NomeDelFileUnico) {
    // Every part but the year has a single digit, so the name shows the zero padding and the order
    // day, month, year: 07032025, then 090502.
    FissaAdesso(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)));
    TElencoPdf e(Stampante(QStringLiteral("Ufficio")));
    EXPECT_EQ(e.GetNomeFilePDFUnico(), PrgConf.Dirs.Temp + QStringLiteral("FilePDFUnico_07032025_090502.pdf"));
}

TEST_F(TestElencoPdf, StampaUnitaConLeCopie) {
    TProgrammiFinti finti;
    finti.Crea(QStringLiteral("lp"));
    // Page counts of 1, 2 and 5 make the total tell which files were merged.
    const QString a = Pdf(QStringLiteral("a.pdf"), 1), b = Pdf(QStringLiteral("b.pdf"), 2),
                  c = Pdf(QStringLiteral("c.pdf"), 5);
    TElencoPdf e(Stampante(QStringLiteral("Ufficio")));
    ASSERT_TRUE(e.CaricaListaFilePDF(Lista({QStringLiteral("CF|A|A|") + a, QStringLiteral("CF|B|B|") + b,
                                            QStringLiteral("CF|C|C|") + c})));
    // Unticks the third row: its five pages must not turn up in the merged file.
    e.ImpostaStampa(2, false);
    e.Copie = 3;
    ASSERT_TRUE(e.Stampa());
    const QList<QStringList> lp = finti.Esecuzioni(QStringLiteral("lp"));
    // Three copies and still one request, because the copies are repeated inside the merged file
    // and not asked of lp.
    ASSERT_EQ(lp.size(), 1);
    // The clock is not fixed here, so the name is taken from the recorded request, after "-d", the
    // printer and "--". With fewer arguments value(3) gives an empty string and the checks fail
    // without a crash.
    const QString unito = lp[0].value(3);
    EXPECT_EQ(lp[0], (QStringList{QStringLiteral("-d"), QStringLiteral("Ufficio"), QStringLiteral("--"), unito}));
    EXPECT_TRUE(unito.startsWith(PrgConf.Dirs.Temp + QStringLiteral("FilePDFUnico_")));
    // 9 pages: three copies of 1 + 2. The printer is single-sided, so no blank page is added.
    EXPECT_EQ(PaginePdf(unito), 3 * (1 + 2));
    EXPECT_EQ(e.Intestazione(), QStringLiteral("Lista File PDF (Stampante predefinita: Ufficio )"));
    EXPECT_FALSE(e.InCorso());
}

TEST_F(TestElencoPdf, StampaFileSingoliPerCopia) {
    TProgrammiFinti finti;
    finti.Crea(QStringLiteral("lp"), 0, QStringLiteral("rotto"));
    // The second name holds blanks and "-d" on purpose: it must reach lp as one argument, neither
    // split nor read as an option.
    const QString a = Pdf(QStringLiteral("a.pdf"), 1), b = Pdf(QStringLiteral("b -d x.pdf"), 1),
                  rotto = Pdf(QStringLiteral("rotto.pdf"), 1), d = Pdf(QStringLiteral("d.pdf"), 1);
    TElencoPdf e(Stampante(QStringLiteral("Ufficio")));
    e.CreaPdfUnico = false;
    e.Copie = 2;
    ASSERT_TRUE(e.CaricaListaFilePDF(Lista({a, b})));
    ASSERT_TRUE(e.Stampa());
    QList<QStringList> attese;
    // The copies of a file go one after the other, a a b b, not as two rounds of the whole list.
    for (const QString& f : {a, a, b, b})
        attese << QStringList{QStringLiteral("-d"), QStringLiteral("Ufficio"), QStringLiteral("--"), f};
    EXPECT_EQ(finti.Esecuzioni(QStringLiteral("lp")), attese);

    // A refused request stops the run: neither its second copy nor the rows after it go.
    TProgrammiFinti altri;
    // A second set of fake programs keeps its own record, so the four requests above are not
    // counted below.
    altri.Crea(QStringLiteral("lp"), 0, QStringLiteral("rotto"));
    TElencoPdf r(Stampante(QStringLiteral("Ufficio")));
    r.CreaPdfUnico = false;
    r.Copie = 2;
    ASSERT_TRUE(r.CaricaListaFilePDF(Lista({rotto, d})));
    EXPECT_FALSE(r.Stampa());
    // A full run would make 4 requests, two copies of two files; a count of 1 shows that it ended
    // at the first refusal.
    EXPECT_EQ(altri.Esecuzioni(QStringLiteral("lp")).size(), 1);
    EXPECT_TRUE(UltimoMessaggio().startsWith(QStringLiteral("Impossibile stampare il file ") + rotto))
        << UltimoMessaggio().toStdString();
}

TEST_F(TestElencoPdf, FronteRetroPagineParinellaCorsa) {
    TProgrammiFinti finti;
    finti.Crea(QStringLiteral("lp"));
    const QString tre = Pdf(QStringLiteral("tre.pdf"), 3), quattro = Pdf(QStringLiteral("quattro.pdf"), 4);
    // Two listed files of the same name in two folders keep apart.
    QDir().mkpath(Dir.Percorso(QStringLiteral("altra")));
    const QString omonimo = Dir.Percorso(QStringLiteral("altra/tre.pdf"));
    CreaPdfPagine(omonimo, {QStringLiteral("una")});
    TElencoPdf e(Stampante(QStringLiteral("Ufficio"), true));
    ASSERT_TRUE(e.CaricaListaFilePDF(Lista({tre, quattro, omonimo})));
    const QString unito = e.CreaPDFUnico();
    ASSERT_FALSE(unito.isEmpty());
    // Odd documents get one more page, so that the next one does not start on the back of their
    // last sheet: 3 becomes 4, 4 stays 4, 1 becomes 2. Had the two files named tre.pdf overwritten
    // each other, the sum would not be 10.
    EXPECT_EQ(PaginePdf(unito), 4 + 4 + 2);
    // The listed files stay as they were; the run's copies are gone with their folder.
    EXPECT_EQ(PaginePdf(tre), 3);
    EXPECT_EQ(QDir(PrgConf.Dirs.Temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(unito).fileName()});
    // A file that is not a PDF stops the merge: no merged file.
    const QString rotto = Dir.Percorso(QStringLiteral("rotto.pdf"));
    ScriviFileTest(rotto, "non un pdf");
    TElencoPdf r(Stampante(QStringLiteral("Ufficio"), true));
    ASSERT_TRUE(r.CaricaListaFilePDF(Lista({rotto})));
    // The earlier merged file goes first, so that an empty folder at the end proves the failed
    // merge left nothing behind.
    QFile::remove(unito);
    EXPECT_TRUE(r.CreaPDFUnico().isEmpty());
    EXPECT_TRUE(QDir(PrgConf.Dirs.Temp).isEmpty());
}

// "Visualizza PDF" on the letter just made, and "Apri cartella file PDF", where nothing on the
// desktop opens a PDF or a folder: one information each, naming the file and its folder.
TEST_F(TestElencoPdf, VisualizzaSenzaProgrammaDelDesktop) {
    const QString a = Pdf(QStringLiteral("lettera.pdf"), 1);
    const QString cartella = QDir::toNativeSeparators(QFileInfo(a).absolutePath());
    // No program is created in it, so the desktop has nothing to open a file or a folder with.
    TProgrammiFinti nessuno;
    TElencoPdf e(Stampante(QStringLiteral("Ufficio")));
    TPrnPDFForm f(e, Lista({QStringLiteral("CF|ROSSI|MARIO|") + a}));
    f.CaricaLista();
    f.show();
    QCoreApplication::processEvents();
    const struct {
        QPushButton* Pulsante;
        QString Testo;
    } casi[] = {
        {f.ButtonViewPDF, QStringLiteral("Il documento è stato salvato nel file lettera.pdf\r\ndella cartella ") +
                              cartella +
                              QStringLiteral(".\r\nNessuna applicazione del desktop apre i file di tipo .pdf: aprirlo "
                                             "dalla cartella con un altro programma.")},
        {f.ButtonApriCartella, QStringLiteral("La cartella ") + cartella +
                                   QStringLiteral(" non può essere mostrata.\r\nNessun gestore dei file è impostato "
                                                  "sul desktop per aprire le cartelle.")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Pulsante->text().toStdString());
        // Clears the previous button's dialog, so the count of one belongs to this click alone.
        RisponditoreTest().Azzera();
        ASSERT_TRUE(c.Pulsante->isEnabled());
        QTest::mouseClick(c.Pulsante, Qt::LeftButton);
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << UltimoMessaggio().toStdString();
        EXPECT_EQ(UltimoMessaggio(), c.Testo);
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Icona, TIconaDialogo::Informazione);
        EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Dettagli.isEmpty());
    }
}

TEST_F(TestElencoPdf, SenzaLpOStampante) {
    const QString a = Pdf(QStringLiteral("a.pdf"), 1);
    TProgrammiFinti senzaLp;
    TElencoPdf e(Stampante(QStringLiteral("Ufficio")));
    e.CreaPdfUnico = false;
    ASSERT_TRUE(e.CaricaListaFilePDF(Lista({a})));
    EXPECT_FALSE(e.Stampa());
    EXPECT_TRUE(UltimoMessaggio().startsWith(QStringLiteral("Il comando di stampa lp non è installato")));

    // lp now exists, which leaves the missing printer as the only reason for the second failure.
    senzaLp.Crea(QStringLiteral("lp"));
    // An empty name means that the system has no default printer.
    TElencoPdf n(Stampante(QString()));
    ASSERT_TRUE(n.CaricaListaFilePDF(Lista({a})));
    EXPECT_EQ(n.GetDescrizioneStampantePredefinita(), QStringLiteral("Stampante predefinita: Nessuna stampante trovata"));
    EXPECT_FALSE(n.Stampa());
    EXPECT_TRUE(UltimoMessaggio().startsWith(QStringLiteral("Nessuna stampante trovata")));
    EXPECT_TRUE(senzaLp.Esecuzioni(QStringLiteral("lp")).isEmpty());
}

TEST_F(TestElencoPdf, EMailConAllegato) {
    PrgConf.AppInfo.Titolo = Titolo;
    TProgrammiFinti finti;
    finti.Crea(QStringLiteral("xdg-email"));
    const QString a = Dir.Percorso(QStringLiteral("a.pdf"));
    // Without recipient and subject, the subject is built from the name of the attachment and the
    // command ends with the file, with no address after it.
    ASSERT_TRUE(MakeEmail({}, {}, a, {}));
    // An address is lowered; one that could pass for an option is left out.
    ASSERT_TRUE(MakeEmail(QStringLiteral("Mario@X.IT"), QStringLiteral("Oggetto"), {}, {}));
    ASSERT_TRUE(MakeEmail(QStringLiteral("--attach=/etc/passwd@x"), QStringLiteral("Oggetto"), {}, {}));
    const QList<QStringList> corse = finti.Esecuzioni(QStringLiteral("xdg-email"));
    ASSERT_EQ(corse.size(), 3);
    const QStringList& v = corse[0];
    // Seven arguments: --utf8, then --subject, --body and --attach, each with its value. Checked
    // with ASSERT because the lines below index into the list.
    ASSERT_EQ(v.size(), 7) << v.join(u'|').toStdString();
    EXPECT_EQ(v.mid(0, 4), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                        QStringLiteral("Invio: a.pdf"), QStringLiteral("--body")}));
    EXPECT_TRUE(v[4].contains(QStringLiteral("\nInvio del documento: a.pdf relativo a: ") + Titolo + u'\n'));
    EXPECT_TRUE(v[4].contains(QStringLiteral("Distinti Saluti")));
    EXPECT_TRUE(v[4].endsWith(QStringLiteral("subito dopo distruggerla. ")));
    EXPECT_EQ(v.mid(5), (QStringList{QStringLiteral("--attach"), a}));
    EXPECT_EQ(corse[1].last(), QStringLiteral("mario@x.it"));
    // Five arguments remain, up to the text of the body: there is no attachment and the address
    // was dropped, yet the message is still opened.
    EXPECT_EQ(corse[2].size(), 5);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    // An empty set takes the place of the one above, so xdg-email is no longer found.
    TProgrammiFinti nessuno;
    EXPECT_FALSE(MakeEmail({}, {}, a, {}));
    EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Impossibile creare email\r\nNessun client di posta predefinito trovato"));
}

// The address comes from the registry card of the taxpayer, whatever the return's key says after
// the code.
class TestElencoPdfEMail : public TAnagraficaTest {};

TEST_P(TestElencoPdfEMail, IndirizzoDallAnagrafica) {
    const QString Reale = QStringLiteral("RSSMRA80A01H501U");
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"email", "Mario@X.IT"}}));
    TProgrammiFinti finti;
    finti.Crea(QStringLiteral("xdg-email"));
    TCartellaTest d;
    const QString l = d.Percorso(QStringLiteral("l.txt"));
    // The first key carries "_1" after the 16 characters of the code and must still find the card;
    // the second matches no card. The text is plain ASCII, so Latin-1 gives the same bytes as
    // Windows-1252.
    ScriviFileTest(l, (Reale + QStringLiteral("_1|ROSSI|MARIO|/x/a.pdf\r\nXXXXXX|B|C|/x/b.pdf\r\n")).toLatin1());
    TElencoPdf e(Stampante(QStringLiteral("Ufficio")));
    ASSERT_TRUE(e.CaricaListaFilePDF(l));
    ASSERT_TRUE(e.CreaEMail(0));
    ASSERT_TRUE(e.CreaEMail(1));
    const QList<QStringList> corse = finti.Esecuzioni(QStringLiteral("xdg-email"));
    ASSERT_EQ(corse.size(), 2);
    EXPECT_EQ(corse[0].mid(5), (QStringList{QStringLiteral("--attach"), QStringLiteral("/x/a.pdf"),
                                            QStringLiteral("mario@x.it")}));
    // No card: no recipient, and nothing shown.
    EXPECT_EQ(corse[1].mid(5), (QStringList{QStringLiteral("--attach"), QStringLiteral("/x/b.pdf")}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// A TEST_P runs only once its suite is instantiated; this does it for the two engines.
ZOV_SU_ENTRAMBI_I_MOTORI(TestElencoPdfEMail);

} // namespace
