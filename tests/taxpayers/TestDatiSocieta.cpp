/*
 * Exercises the company data record and its window from typed input to the file on disk. The
 * fixture prepares the folders and two registry cards, one for a company and one for a person, on
 * which the tests rely. Some tests drive TDatiSocieta directly, others send keys and clicks to
 * TFormInfoSocieta, and both check the record, the recorded dialogs, the saved ini file or the
 * generated documents. ValidaCodiceSocieta has to succeed before a save is accepted, and it also
 * loads the company's existing file, so tests read results back through a second object.
 */
#include "tests/support/AnagraficaTest.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/Tastiera.h"
#include "tests/support/ZipTest.h"

#include "database/lock/LibLockUtils.h"
#include "framework/LibGlobals.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "taxpayers/LibDatiSocieta.h"
#include "taxpayers/LibDatiSocietaForm.h"
#include "taxpayers/adattendere.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The last digit is the check digit: the digits in odd places give 12, those in even places,
// doubled and reduced by 9 when above 9, give 11, and 23 needs 7 to reach a multiple of ten. The
// same number ending in 8 therefore serves as the wrong one.
const QString Acme = QStringLiteral("00743110157");

// Corpo goes in as it stands, without escaping, so expected texts must be passed with their
// entities already written.
QByteArray Testo(const QString& Corpo) {
    return ("<x>" + Corpo + "</x>").toUtf8();
}

} // namespace

class TestDatiSocieta : public TAnagraficaTest {
protected:
    // A fatal failure inside the base preparation would only leave that function; the wrapper
    // makes it stop this one too, before any folder or card is set up on top of it.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        // The trailing slash matters, because file names are appended to these folders by plain
        // concatenation.
        PrgConf.Dirs.Extra = Cartella.Percorso(QStringLiteral("extra/"));
        PrgConf.Dirs.Documenti = Cartella.Percorso(QStringLiteral("documenti/"));
        QDir().mkpath(PrgConf.Dirs.Extra);
        // The tests read both cards: the company's gives the name and the seat "ROMA - VIA ROMA
        // 1", the person's gives the name shown for an office holder.
        InserisciScheda(Acme, {{"cogn_rag_s", "ACME S.P.A."}, {"comune_sl", "ROMA"}, {"ind_sl", "VIA ROMA 1"}});
        InserisciScheda("RSSMRA45C12F205C", {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}});
        RisponditoreTest().Azzera();
    }
    // Builds the expected path independently of NomeFileSocieta, which the first test compares
    // with it.
    QString File() const { return PrgConf.Dirs.Extra + Acme + ".soc"; }
};

TEST_P(TestDatiSocieta, CodiceDellaSocietaEFile) {
    TDatiSocieta d;
    d.CF = Acme;
    ASSERT_TRUE(d.ValidaCodiceSocieta());
    EXPECT_EQ(d.Denominazione, QStringLiteral("ACME S.P.A."));
    EXPECT_EQ(d.SedeLegale, QStringLiteral("ROMA - VIA ROMA 1"));
    EXPECT_EQ(d.NomeFileSocieta(), File());
    EXPECT_TRUE(d.SalvaAbilitato);
    EXPECT_TRUE(d.CFBloccato);

    // A personal code is never a company's, valid or not; neither is a wrong VAT number.
    for (const QString& Codice : {QStringLiteral("RSSMRA45C12F205C"), QStringLiteral("00743110158"),
                                  QStringLiteral("../../x.soc")}) {
        SCOPED_TRACE(Codice.toStdString());
        TDatiSocieta Altro;
        Altro.CF = Codice;
        EXPECT_FALSE(Altro.ValidaCodiceSocieta());
        EXPECT_FALSE(Altro.SalvaAbilitato);
        EXPECT_FALSE(Altro.SalvaFileSocieta());
    }
    // Neither validating a good code nor the three refused saves may leave a file behind, not even
    // an empty one.
    EXPECT_TRUE(QDir(PrgConf.Dirs.Extra).entryList(QDir::Files).isEmpty());
}

// A code typed into the window and the field left with Tab: a person's code is taken whole and
// refused for what it is, a wrong VAT number or a company without a registry card is said in one
// box, and a right one is taken.
TEST_P(TestDatiSocieta, IlCodiceDigitatoERifiutatoUnaVoltaPerLaSuaCausa) {
    // Each code fails for a different reason: the first is a person's, the second has check digit
    // 8 where 7 is due, and the third has a correct check digit but no card among those inserted
    // by the fixture.
    const struct {
        QString Codice;
        QString Causa;
    } Casi[] = {
        {QStringLiteral("RSSMRA45C12F205C"), QStringLiteral("è il codice di una persona")},
        {QStringLiteral("00743110158"), QStringLiteral("Partita IVA: errata")},
        {QStringLiteral("01234567897"), QStringLiteral("la scheda non è")},
    };
    for (const auto& Caso : Casi) {
        SCOPED_TRACE(Caso.Codice.toStdString());
        TFormInfoSocieta f;
        f.show();
        f.activateWindow();
        // Key presses reach the widget that has the focus, and a window has to be active for its
        // field to get it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.Pagine->setCurrentIndex(0);
        f.EditCF->setFocus();
        // Cleared just before typing, so that the count below covers this code alone.
        RisponditoreTest().Azzera();
        DigitaDaTastiera(Caso.Codice);
        PremiDaSolo(Qt::Key_Tab);
        EXPECT_EQ(f.EditCF->text(), Caso.Codice);
        // Fatal on purpose: the next line takes the first element, which an empty list does not
        // have.
        ASSERT_EQ(TestiDialoghi().size(), 1) << TestiDialoghi().join("\n---\n").toStdString();
        EXPECT_TRUE(TestiDialoghi().first().contains(Caso.Causa)) << TestiDialoghi().first().toStdString();
        EXPECT_FALSE(f.Dati.SalvaAbilitato);
        // Left again unchanged, the code is not refused a second time.
        f.EditCF->setFocus();
        PremiDaSolo(Qt::Key_Tab);
        EXPECT_EQ(TestiDialoghi().size(), 1);
    }
    TFormInfoSocieta f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.EditCF->setFocus();
    RisponditoreTest().Azzera();
    DigitaDaTastiera(Acme);
    PremiDaSolo(Qt::Key_Tab);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join("\n---\n").toStdString();
    EXPECT_TRUE(f.Dati.SalvaAbilitato);
    EXPECT_EQ(f.EditDenominazione->text(), QStringLiteral("ACME S.P.A."));
}

// In Azioni the first index is the row and the second the column: 1 is the number, 2 the unit
// value, 3 their product, and row 9 holds the totals. Results are padded on the left to ten
// characters with a decimal point, while input may use a comma: 1000 times "1,5" gives "
// 1500.00".
TEST_P(TestDatiSocieta, TotaliDelleAzioni) {
    TDatiSocieta d;
    d.Azioni[1][1] = "1000";
    d.Azioni[1][2] = "1,5";
    d.CalcolaTotaliAzioni();
    EXPECT_EQ(d.Azioni[1][3], "   1500.00");
    EXPECT_EQ(d.Azioni[9][1], "   1000.00");
    EXPECT_EQ(d.Azioni[9][2], "      1.50");
    EXPECT_EQ(d.Azioni[9][3], "   1500.00");

    // Anything but a plain number counts as nothing: the totals stay finite.
    d.Azioni[2][1] = "abc";
    d.Azioni[2][2] = "2";
    // Each factor fits a double but the product would be infinite; the 400 nines below exceed the
    // range already on their own. Both rows must add nothing, so the number total stays 1000.00.
    d.Azioni[3][1] = "1e308";
    d.Azioni[3][2] = "1e308";
    d.Azioni[4][1] = QString(400, u'9');
    d.Azioni[4][2] = "10";
    d.CalcolaTotaliAzioni();
    EXPECT_EQ(d.Azioni[9][3], "   1500.00");
    EXPECT_EQ(d.Azioni[9][1], "   1000.00");

    // Quotas: one row shown, the total still in the hidden row 9.
    d.CambiaTipoSocieta(1);
    // The count includes the heading row, so 2 means a single row of data.
    EXPECT_EQ(d.RigheAzioni(), 2);
    EXPECT_EQ(d.CaptionAzioniQuote(), "Quote");
    // The unit value 1,5 entered before the change of type is still there, hence 10 times 1.5
    // gives 15.00.
    d.Azioni[1][1] = "10";
    d.CalcolaTotaliAzioni();
    EXPECT_EQ(d.Azioni[9][3], "     15.00");
}

// The share grid takes a number only as an Italian writes it, keeps it in the file's form and
// shows it as it was meant; any other text is refused naming its cell, which keeps its value.
TEST_P(TestDatiSocieta, LaGrigliaDelleAzioniPrendeINumeriComeSiScrivono) {
    TFormInfoSocieta f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Pagine->setCurrentIndex(0);
    QTableWidget* g = f.AdvGridAzioniQuote;
    // F2 opens the cell's editor, then the old content is selected and deleted so that Testo
    // replaces it instead of being added to it. Return closes the editor.
    const auto Digita = [&](int Riga, int Colonna, const QString& Testo) {
        g->setFocus();
        g->setCurrentCell(Riga, Colonna);
        PremiNelFocus(Qt::Key_F2);
        PremiNelFocus(Qt::Key_A, Qt::ControlModifier);
        PremiNelFocus(Qt::Key_Backspace);
        DigitaNelFocus(Testo);
        PremiNelFocus(Qt::Key_Return);
        // The item delegate commits a Return's edit from the event loop.
        QCoreApplication::processEvents();
    };
    // The dot separates thousands here, so "1.000" is one thousand. The record keeps "   1000.00"
    // and the cell shows "1.000,00"; with 2,5 the product is 2500, also the total as no other row
    // is filled.
    Digita(1, 1, "1.000");
    Digita(1, 2, "2,5");
    EXPECT_EQ(f.Dati.Azioni[1][1], "   1000.00");
    EXPECT_EQ(f.Dati.Azioni[1][2], "      2.50");
    EXPECT_EQ(g->item(1, 1)->text(), "1.000,00");
    EXPECT_EQ(g->item(1, 3)->text(), "2.500,00");
    EXPECT_EQ(g->item(9, 3)->text(), "2.500,00");
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join('\n').toStdString();

    // A dot not followed by three digits, an exponent, a space, a second comma and a word are all
    // refused. "1.5" in particular must not become 15 or one and a half.
    for (const char* Rifiutato : {"1.5", "2.50", "1e3", "12 345", "1,2,3", "venti"}) {
        RisponditoreTest().Azzera();
        Digita(1, 1, Rifiutato);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Riga \"Ordinarie\", colonna \"Numero\": \"") + Rifiutato +
                                    "\" non è un numero"))
            << Rifiutato << ": " << TestiDialoghi().join('\n').toStdString();
        EXPECT_EQ(f.Dati.Azioni[1][1], "   1000.00") << Rifiutato;
        EXPECT_EQ(g->item(1, 1)->text(), "1.000,00") << Rifiutato;
        EXPECT_EQ(g->item(9, 3)->text(), "2.500,00") << Rifiutato;
    }
    // Empty text is not an error: it clears the cell without touching the unit value, and the
    // product falls to zero.
    Digita(1, 1, "");
    EXPECT_TRUE(f.Dati.Azioni[1][1].isEmpty());
    EXPECT_EQ(g->item(9, 3)->text(), "0,00");
}

// The company's code and the share grid typed as a keyboard sends them (Shift pressed on its own
// before a capital): a word is refused named whole, the numbers typed go in, and "Salva" writes
// them to the company's file.
TEST_P(TestDatiSocieta, LaGrigliaDelleAzioniDigitataComeDaTastiera) {
    TFormInfoSocieta f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.EditCF->setFocus();
    DigitaDaTastiera(Acme);
    // Tab has not been pressed yet: the code must be accepted as soon as its last digit is in.
    ASSERT_TRUE(f.Dati.SalvaAbilitato) << TestiDialoghi().join('\n').toStdString();
    QTableWidget* g = f.AdvGridAzioniQuote;
    // Unlike the helper of the previous test, this one does not open the editor first: typing
    // straight onto the current cell has to start it without losing the first character. Tab then
    // commits the text.
    const auto Digita = [&](int Colonna, const QString& Testo) {
        g->setFocus();
        g->setCurrentCell(1, Colonna);
        DigitaDaTastiera(Testo);
        PremiNelFocus(Qt::Key_Tab);
    };
    Digita(1, "Mille");
    EXPECT_TRUE(DialogoMostrato("Riga \"Ordinarie\", colonna \"Numero\": \"Mille\" non è un numero"))
        << TestiDialoghi().join('\n').toStdString();
    Digita(1, "1.000");
    Digita(2, "2,5");
    f.ButtonSalva->click();
    // A new object can only get these values from the file, so the checks cover both writing and
    // reading.
    TDatiSocieta Letto;
    Letto.CF = Acme;
    ASSERT_TRUE(Letto.ValidaCodiceSocieta());
    // The padding does not survive the file: "   1000.00" in memory comes back as "1000.00".
    EXPECT_EQ(Letto.Azioni[1][1], "1000.00");
    EXPECT_EQ(Letto.Azioni[1][2], "2.50");
    EXPECT_EQ(Letto.Azioni[1][3], "2500.00");
}

TEST_P(TestDatiSocieta, SalvaERileggiIlFile) {
    {
        TDatiSocieta d;
        d.CF = Acme;
        ASSERT_TRUE(d.ValidaCodiceSocieta());
        d.SedeRea = "RM";
        d.NumeroRea = "123456";
        d.CambiaTipoSocieta(1);
        d.Azioni[1][1] = "100";
        d.Azioni[1][2] = "10";
        d.CalcolaTotaliAzioni();
        // The last argument is the row in the office's grid; the second call uses row 2 so that
        // the key written for it can be told from a first row.
        d.AggiornaNomeCarica(gcPresidente, "RSSMRA45C12F205C", 1);
        d.AggiornaNomeCarica(gcSindaciSupplenti, "RSSMRA45C12F205C", 2);
        ASSERT_TRUE(d.SalvaFileSocieta());
    }
    TIniFile Ini(File());
    // The comparison is sensitive to order, so both the names of the sections and their sequence
    // are fixed here.
    EXPECT_EQ(Ini.ReadSections(),
              QStringList({"GENERALE", "REA", "REGISTRO IMPRESE", "TIPO AZIENDA", "AZIONI", "TIPO AMMINISTRAZIONE",
                           "PRESIDENTE", "DELEGATO", "CONSIGLIERI", "PRESIDENTE CS", "SINDACI EFFETTIVI",
                           "SINDACI SUPPLENTI", "CONTROLLO CONTABILE"}));
    EXPECT_EQ(Ini.ReadSection("GENERALE"), QStringList({"DATA UPDATE", "CF"}));
    // Keys name the column first and the row second, the reverse of Azioni[row][column]. With
    // quotas only row 1 is written, and the total is not.
    EXPECT_EQ(Ini.ReadSection("AZIONI"), QStringList({"AZIONI*C1*R1*", "AZIONI*C2*R1*", "AZIONI*C3*R1*"}));
    EXPECT_EQ(Ini.ReadSection("PRESIDENTE"), QStringList({"ROWCOUNT", "CF*C1*R1*"}));
    EXPECT_EQ(Ini.ReadSection("PRESIDENTE CS"), QStringList({"ROWCOUNT", "CF*C1*R1*", "SCADENZA"}));
    EXPECT_EQ(Ini.ReadSection("CONTROLLO CONTABILE"), QStringList({"ROWCOUNT", "CF*C1*R1*", "TIPO", "SCADENZA"}));
    EXPECT_EQ(Ini.ReadString("DELEGATO", "ROWCOUNT"), "2"); // C.d.A. of a S.r.l.: one managing director
    EXPECT_EQ(Ini.ReadString("SINDACI SUPPLENTI", "CF*C1*R2*"), "RSSMRA45C12F205C");

    TDatiSocieta Letto;
    Letto.CF = Acme;
    ASSERT_TRUE(Letto.ValidaCodiceSocieta());
    EXPECT_EQ(Letto.SedeRea, "RM");
    EXPECT_EQ(Letto.NumeroRea, "123456");
    EXPECT_EQ(Letto.TipoSocieta, 1);
    EXPECT_EQ(Letto.Azioni[1][3].trimmed(), "1000.00");
    // The file holds only the person's code, so the name is found again from the registry card
    // when the file is read.
    EXPECT_EQ(Letto.Cariche[gcPresidente].Righe[1], qMakePair(QString("ROSSI MARIO"), QString("RSSMRA45C12F205C")));
    // No kind of accounting control was chosen before saving, and -1 is how that state comes back.
    EXPECT_EQ(Letto.ControlloContabile, -1);
}

// Two workstations saving one company follow each other: while another holds the company's key,
// nothing is written.
TEST_P(TestDatiSocieta, SalvataggioSottoIlLockDellaSocieta) {
    // This process takes a user and computer name different from those given to the peer below, so
    // that the two count as separate workstations.
    PrgConf.AppInfo.UserName = QStringLiteral("utenteB");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pcB");
    TDatiSocieta d;
    d.CF = Acme;
    ASSERT_TRUE(d.ValidaCodiceSocieta());
    {
        TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                        QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso("semaforo.txt"));
        ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
        // The key has to be the very one SalvaFileSocieta asks for, the prefix followed by the
        // company's code; any other would not hold the save back.
        ASSERT_EQ(Altra.Comando("start key SOC_" + Acme + " salva"), lrPreso);
        EXPECT_FALSE(d.SalvaFileSocieta());
        EXPECT_FALSE(QFile::exists(File()));
        // Released before the second attempt, which must then succeed with the same object and no
        // new validation.
        ASSERT_EQ(Altra.Comando("end key SOC_" + Acme), 1);
    }
    EXPECT_TRUE(d.SalvaFileSocieta());
    EXPECT_TRUE(QFile::exists(File()));
    EXPECT_TRUE(QDir(PrgConf.Dirs.Extra).entryList(QDir::Files).filter(".soc").size() == 1);
}

// Two workstations read one company, and one saves it: the other's save writes nothing over it,
// says so and keeps what was typed; read again, it saves.
TEST_P(TestDatiSocieta, UnSalvataggioNonScriveSopraQuelloCheUnAltraPostazioneHaSalvatoDopoLaLettura) {
    TDatiSocieta questa, altra;
    questa.CF = altra.CF = Acme;
    // Both read while no file exists yet, so the later refusal also proves that a file which
    // appeared after the reading counts as a change.
    ASSERT_TRUE(questa.ValidaCodiceSocieta());
    ASSERT_TRUE(altra.ValidaCodiceSocieta());
    altra.NumeroRea = "111111";
    ASSERT_TRUE(altra.SalvaFileSocieta());
    questa.NumeroRea = "222222";
    RisponditoreTest().Azzera();
    EXPECT_FALSE(questa.SalvaFileSocieta());
    EXPECT_TRUE(DialogoMostrato("Dopo la loro lettura, un'altra postazione li ha salvati")) << MessaggiMostrati();
    EXPECT_EQ(TIniFile(File()).ReadString("REA", "NUMERO"), "111111");
    EXPECT_EQ(questa.NumeroRea, "222222");
    // The other one saves again over its own save, and this one once it has read the file again.
    altra.NumeroRea = "333333";
    // A successful save also renews what the object knows of the file, otherwise its own previous
    // save would look like someone else's.
    EXPECT_TRUE(altra.SalvaFileSocieta());
    // Validating again reloads the file and replaces the typed 222222 with the saved 333333; only
    // then may this object write.
    ASSERT_TRUE(questa.ValidaCodiceSocieta());
    EXPECT_EQ(questa.NumeroRea, "333333");
    questa.NumeroRea = "444444";
    EXPECT_TRUE(questa.SalvaFileSocieta());
    EXPECT_EQ(TIniFile(File()).ReadString("REA", "NUMERO"), "444444");
}

TEST_P(TestDatiSocieta, FileParzialiOGuasti) {
    // Replaces the whole file with the given bytes and reads it through a new object, so nothing
    // from an earlier case carries over.
    const auto Leggi = [&](const QByteArray& Contenuto) {
        QFile f(File());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Contenuto);
        f.close();
        TDatiSocieta d;
        d.CF = Acme;
        EXPECT_TRUE(d.ValidaCodiceSocieta());
        return d;
    };
    // Quotas read back: two share rows, the total kept in row 9; no accounting control.
    TDatiSocieta d = Leggi("[TIPO AZIENDA]\r\nTIPO=1\r\n[AZIONI]\r\nAZIONI*C3*R9*=   99.00\r\n"
                           "[TIPO AMMINISTRAZIONE]\r\nTIPO=1\r\n");
    EXPECT_EQ(d.CaptionAzioniQuote(), "Quote");
    EXPECT_EQ(d.RigheAzioni(), 2);
    EXPECT_EQ(d.ControlloContabile, -1);
    EXPECT_TRUE(d.ScadenzaControllo.isEmpty());
    EXPECT_EQ(d.Cariche[gcConsiglieri].RowCount(), 11);

    // A sole director: the managing-director and director grids are emptied and hidden.
    d.Cariche[gcDelegato].Righe[1] = {"X", "Y"};
    d.CambiaTipoAmministrazione(0);
    EXPECT_FALSE(d.AmministratoriVisibili());
    // A row count of 1 is the heading alone: the entry put in just above is gone.
    EXPECT_EQ(d.Cariche[gcDelegato].RowCount(), 1);
    EXPECT_EQ(d.Cariche[gcConsiglieri].RowCount(), 1);
    EXPECT_EQ(d.CaptionAmm1(), "Amministratore unico");

    // Stray bytes, huge counts, a value of megabytes: the defaults, within the edits' sizes.
    d = Leggi(QByteArray("\xff\xfe\x00\x81\r\n", 6) + "[TIPO AZIENDA]\r\nTIPO=77\r\n[PRESIDENTE]\r\nROWCOUNT=999999999\r\n[REA]\r\nSEDE=" +
              QByteArray(200, 'Z') + "\r\n[TIPO AMMINISTRAZIONE]\r\nSCADENZA=32/13/2025\r\n");
    // Each bad value falls back by itself without spoiling the rest: type 77 becomes 0, 200
    // letters are cut to two, the huge row count becomes 2 and 32/13/2025 becomes the blank date.
    // The stray bytes are given with their length, 6, because a zero byte among them would end a
    // plain literal.
    EXPECT_EQ(d.TipoSocieta, 0);
    EXPECT_EQ(d.SedeRea, "ZZ");
    EXPECT_EQ(d.Cariche[gcPresidente].RowCount(), 2);
    EXPECT_EQ(d.ScadenzaAmministrazione, TDatiSocieta::DataVuota());
    // Ten megabytes are refused as a file, with a message, and the number stays empty instead of
    // being cut to size.
    d = Leggi("[REA]\r\nNUMERO=" + QByteArray(10 * 1024 * 1024, '7') + "\r\n");
    EXPECT_TRUE(d.NumeroRea.isEmpty());
    EXPECT_TRUE(TestiDialoghi().last().contains("File società non valido"));
}

TEST_P(TestDatiSocieta, DocumentiDaiMaster) {
    PrgConf.AppInfo.Sigla = QStringLiteral("MOD");
    // The name carries the three characters that XML reserves in text, so a document filled
    // without escaping would differ from the expected one.
    ASSERT_TRUE(EseguiSQL("update " + TabellaScheda + " set cogn_rag_s = \"ROSSI & FIGLI <SRL>\" where key1 = \"" +
                          Acme + "\""));
    const QString Corpo = "[DEN] [AM2-6] [CAPSOC] [DEN]";
    const QString Master = PrgConf.Dirs.Extra + "Mod-2025-Convocazione cda";
    CreaZip(Master + ".docx", {{"[Content_Types].xml", "<Types/>"},
                               {"word/document.xml", Testo(Corpo)},
                               {"word/header1.xml", Testo("[DEN] [CF]")}});
    const QString MasterOdt = PrgConf.Dirs.Extra + "Mod-2025-Deserta";
    CreaZip(MasterOdt + ".odt",
            {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", Testo(Corpo)},
             {"styles.xml", Testo("[DEN]")}});
    // Leaves the .odt as the sole master of this name, so generation has to pick the format from
    // what is there.
    QFile(PrgConf.Dirs.Extra + "Mod-2025-Deserta.docx").remove();
    QFile Doc(PrgConf.Dirs.Extra + "Mod-2025-Nomina carica.doc");
    ASSERT_TRUE(Doc.open(QIODevice::WriteOnly));
    Doc.close();
    QFile Rotto(PrgConf.Dirs.Extra + "Mod-2025-Verbale assemblea generica.docx");
    ASSERT_TRUE(Rotto.open(QIODevice::WriteOnly));
    Rotto.write("non un archivio");
    Rotto.close();

    TFormInfoSocieta f;
    ASSERT_GE(f.Pagine->indexOf(f.TabSheetStampe), 0);
    f.EditCF->setText(Acme);
    ASSERT_TRUE(f.ButtonGenera->isEnabled()) << TestiDialoghi().join('\n').toStdString();
    // Changing the items from code must recalculate like typing does: 10 times 2 gives the capital
    // of 20 used in the documents.
    f.AdvGridAzioniQuote->item(1, 1)->setText("10");
    f.AdvGridAzioniQuote->item(1, 2)->setText("2");
    EXPECT_EQ(f.AdvGridAzioniQuote->item(9, 3)->text(), "20,00");
    // Collects the paths of the documents opened from here on, so it has to exist before the first
    // generation.
    TAperture Aperture;
    const QString Escape = "ROSSI &amp; FIGLI &lt;SRL&gt;";

    // Numero is the button's id in the group and selects the master: 8 and 5 lead to the two good
    // ones, 4 and 6 to the two unusable ones. No waiting window may remain afterwards, even when
    // generation fails.
    const auto Genera = [&](int Numero) {
        f.GruppoDocumenti->button(Numero)->click();
        f.ButtonGenera->click();
        EXPECT_EQ(AttendereForm(), nullptr);
    };
    Genera(8);
    const QString Docx = PrgConf.Dirs.Documenti + Acme + "Mod-2025-Convocazione cda.docx";
    ASSERT_EQ(Aperture.Percorsi, QStringList{Docx});
    // [AM2-6]: the managing-director grid has at most five rows.
    const QByteArray Atteso = Testo(Escape + "  " + "     20.00" + " " + Escape);
    EXPECT_EQ(VoceZip(Docx, "word/document.xml"), Atteso);
    // Headers are filled too, but [CF] is not replaced and stays as written.
    EXPECT_EQ(VoceZip(Docx, "word/header1.xml"), Testo(Escape + " [CF]"));
    EXPECT_EQ(VoceZip(Docx, "[Content_Types].xml"), "<Types/>");

    Genera(5);
    const QString Odt = PrgConf.Dirs.Documenti + Acme + "Mod-2025-Deserta.odt";
    ASSERT_EQ(Aperture.Percorsi.size(), 2);
    EXPECT_EQ(VoceZip(Odt, "styles.xml"), Testo(Escape));
    EXPECT_EQ(VoceZip(Odt, "content.xml"), Atteso);

    // A master of the old format, a master that is no archive: no document.
    RisponditoreTest().Azzera();
    Genera(4);
    EXPECT_EQ(TestiDialoghi(),
              QStringList{"Formato del master non supportato: " + PrgConf.Dirs.Extra + "Mod-2025-Nomina carica.doc"});
    Genera(6);
    EXPECT_TRUE(TestiDialoghi().last().contains("generawordpage"));
    // The count is still that of the two good documents: a failed generation opens nothing.
    EXPECT_EQ(Aperture.Percorsi.size(), 2);
    EXPECT_EQ(QDir(PrgConf.Dirs.Documenti).entryList(QDir::Files).size(), 2) << "nothing half-made";

    // The window drops the print page while it is being built, so the value is set before a second
    // one is created.
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    TFormInfoSocieta Zov;
    EXPECT_EQ(Zov.Pagine->indexOf(Zov.TabSheetStampe), -1);
}

// Tests written with TEST_P run only once they are instantiated, which happens here for the whole
// fixture.
ZOV_SU_ENTRAMBI_I_MOTORI(TestDatiSocieta);
