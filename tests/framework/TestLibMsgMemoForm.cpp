/*
 * Checks the read-only memo opened by ViewMsgMemo and the suggestions editor opened by
 * ApriSuggForm, with their printing and saving. The fixture points the global PrgConf at a
 * temporary folder, marks the interface as ready and fixes the clock. The tests script the user
 * through RisponditoreTest(): windows, file names and button codes are queued before the code that
 * asks for them, and the windows and dialogs shown are read back afterwards. Saved files are
 * compared byte by byte, so line ends and encoding count.
 */
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibSuggForm.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"
#include "tests/support/PdfTest.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The settings, the interface flags and the clock are shared by the whole process, so they are set
// before each test rather than once; a test may then change them, as the ones on the start of the
// interface and on the missing folder do.
class FinestreTesto : public testing::Test {
protected:
    void SetUp() override {
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        PrgConf.Dirs.Temp = Cartella.Percorso() + u'/';
        PrgConf.Dirs.App = Cartella.Percorso() + u'/';
        PrgConf.Suggerimenti.FileName = Cartella.Percorso(QStringLiteral("Sugg-2025.txt"));
        InterfacciaPronta = true;
        // The test on the memo before the interface is ready ends with this flag true, so it is
        // cleared here for whichever test comes next.
        CicloMessaggiTerminato = false;
        // The print test looks for this instant in the pages, as "12/12/2026 10:30:05".
        FissaAdesso(QDateTime(QDate(2026, 12, 12), QTime(10, 30, 5)));
    }
    void TearDown() override {
        FissaAdesso(std::nullopt);
        InterfacciaPronta = false;
        AzzeraPrgConf();
    }
    // A member, so the folder exists before SetUp reads its path and outlives TearDown.
    TCartellaTest Cartella;
};

// A file that cannot be opened gives an empty array, the same as an empty file. The tests compare
// with non-empty bytes, so a file that was not written still fails them.
QByteArray Contenuto(const QString& NomeFile) {
    QFile File(NomeFile);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

TEST_F(FinestreTesto, MemoMostraIlTestoConTitoloEIntestazione) {
    bool Visto = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& Form = static_cast<TMsgMemoForm&>(Finestra);
        Visto = true;
        EXPECT_EQ(Form.windowTitle(), PrgConf.AppInfo.Titolo);
        EXPECT_EQ(Form.LabelHeader->text(), QStringLiteral("Errore"));
        EXPECT_EQ(Form.Righe(), QStringList({QStringLiteral("uno"), QStringLiteral("due")}));
        EXPECT_TRUE(Form.cxMemo1->isReadOnly());
        // QFontInfo describes the font really in use, while QFont would repeat what was requested,
        // even if the system had replaced it.
        EXPECT_TRUE(QFontInfo(Form.cxMemo1->font()).fixedPitch());
        return int(QDialog::Rejected);
    });
    ViewMsgMemo({QStringLiteral("uno"), QStringLiteral("due")}, QStringLiteral("Errore"), true);
    EXPECT_TRUE(Visto);

    ViewMsgMemoList(nullptr, QStringLiteral("Errore")); // a missing list shows nothing
    // Still the one window of the first call, as the responder was not reset in between.
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1);
}

// The lines of a report wrap within the window as it opens, 720 pixels wide: a path with no blank
// to break at too, so that no line needs the horizontal scroll bar; the lines stay as given.
TEST_F(FinestreTesto, MemoMandaACapoLeRigheNellaLarghezzaDellaFinestra) {
    const QStringList righe{
        QStringLiteral(
            "I file/s indicati contengono dichiarazioni in uso da altri programmi, che non sono state "
            "importate: restano nella cartella e saranno importati al prossimo avvio:"),
        QStringLiteral("/home/ufficio/.local/share/Quorvane/Vareduz/Ombrisca/") +
            QStringLiteral("x").repeated(200) + QStringLiteral(".ZOV")};
    for (const bool CourierNew : {false, true}) {
        SCOPED_TRACE(CourierNew);
        RisponditoreTest().Azzera();
        // Starting values that the checks below reject, so a window that never opened cannot pass
        // as one with no scrolling.
        int massimo = -1, larghezza = 0;
        QStringList mostrate;
        RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
            auto& Form = static_cast<TMsgMemoForm&>(Finestra);
            Form.show();
            // The text wraps to the width of the laid-out window, so the scroll bar's range is
            // read after the window is exposed.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
            larghezza = Form.width();
            massimo = Form.cxMemo1->horizontalScrollBar()->maximum();
            mostrate = Form.Righe();
            return int(QDialog::Accepted);
        });
        ViewMsgMemo(righe, QStringLiteral("Elaborazione interrotta"), CourierNew);
        EXPECT_EQ(larghezza, 720);
        EXPECT_EQ(massimo, 0) << "the lines need the horizontal scroll bar";
        // Righe gives back the two original lines: wrapping changes what is drawn, not the text.
        EXPECT_EQ(mostrate, righe);
    }
}

// In batch mode a report shown in the memo (the closing message of the folders' imports at start)
// is written whole: its heading and every line, not only the window's title.
TEST_F(FinestreTesto, MemoInModalitaBatchScriveOgniRiga) {
    QStringList registro;
    // The previous responder is held here and put back before the first ASSERT, which leaves the
    // test when it fails. Otherwise the batch responder would stay installed with a lambda that
    // refers to the destroyed registro.
    auto precedente = ImpostaRisponditore(CreaRisponditoreBatch([&](const QString& Riga) { registro << Riga; }));
    ViewMsgMemo({QStringLiteral("Dichiaranti in uso da altri programmi: 1"), QStringLiteral("Dichiarante X non importato.")},
                QStringLiteral("Attenzione"));
    ImpostaRisponditore(std::move(precedente));
    ASSERT_EQ(registro.size(), 1);
    // The whole report arrives in one call, joined by plain line feeds: window title, heading,
    // then the two lines.
    EXPECT_EQ(registro[0], QStringLiteral("Persone Fisiche - 2025\nAttenzione\n"
                                          "Dichiaranti in uso da altri programmi: 1\nDichiarante X non importato."));
}

// A memo, the batch's "Segnalazioni dell'elaborazione" among them, closes by its own "Chiudi",
// which Enter presses too.
TEST_F(FinestreTesto, MemoSiChiudeConIlPulsanteChiudi) {
    for (const bool ConInvio : {false, true}) {
        SCOPED_TRACE(ConInvio);
        RisponditoreTest().Azzera();
        bool Chiusa = false;
        RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
            auto& Form = static_cast<TMsgMemoForm&>(Finestra);
            Form.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
            EXPECT_EQ(Form.ButtonChiudi->text(), QStringLiteral("Chiudi"));
            EXPECT_TRUE(Form.ButtonChiudi->isVisible());
            // The key goes to the memo and not to the button, so Enter must work from within the
            // read-only text.
            if (ConInvio)
                QTest::keyClick(Form.cxMemo1, Qt::Key_Return);
            else
                Form.ButtonChiudi->click();
            // Both conditions are needed: the result tells that the window was accepted, the
            // visibility that it really went away.
            Chiusa = Form.result() == QDialog::Accepted && !Form.isVisible();
            return Form.result();
        });
        ViewMsgMemo({QStringLiteral("Identificativi elaborati: 1, con segnalazioni: 1")},
                    QStringLiteral("Segnalazioni dell'elaborazione"));
        EXPECT_TRUE(Chiusa);
    }
}

TEST_F(FinestreTesto, MemoPrimaCheLInterfacciaSiaProntaEUnAvvisoSemplice) {
    // Two states in which a window cannot be used: false leaves both flags false, before the
    // interface is ready; true sets both, when the interface is ready but its loop is over. In
    // either one the memo falls back to a plain message.
    for (bool Pronta : {false, true}) {
        InterfacciaPronta = Pronta;
        CicloMessaggiTerminato = Pronta; // after the loop has ended
        // Without the reset the second round would count the first round's message too and find
        // two.
        RisponditoreTest().Azzera();
        ViewMsgMemo({QStringLiteral("riga 1"), QStringLiteral("riga 2")}, QStringLiteral("Dettaglio"));
        EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        const TRichiestaDialogo& Avviso = RisponditoreTest().Dialoghi().front();
        EXPECT_FALSE(Avviso.TaskDialog);
        EXPECT_EQ(Avviso.Titolo, QStringLiteral("Dettaglio"));
        // The lines are joined by a carriage return and line feed with none after the last, unlike
        // the batch log, which uses a line feed alone.
        EXPECT_EQ(Avviso.Testo, QStringLiteral("riga 1\r\nriga 2"));
        EXPECT_EQ(Avviso.Icona, TIconaDialogo::Avviso);
    }
}

TEST_F(FinestreTesto, MemoDi200RigheStampaPiuPagineNumerate) {
    QStringList Righe;
    for (int i = 1; i <= 200; ++i)
        Righe << QStringLiteral("Riga di prova numero %1").arg(i);
    TMsgMemoForm Form;
    Form.cxMemo1->setPlainText(Righe.join(u'\n'));
    QFile::remove(TMsgMemoForm::NomeFilePdf());
    QFile(TMsgMemoForm::NomeFilePdf()).open(QIODevice::WriteOnly); // an old file is replaced
    ASSERT_TRUE(Form.CreaPdf());

    const QString Testo = TestoPdf(TMsgMemoForm::NomeFilePdf());
    // Pages are separated by form feeds; skipping empty parts keeps one after the last page from
    // counting as a page.
    const QStringList Pagine = Testo.split(u'\f', Qt::SkipEmptyParts);
    const int N = int(Pagine.size());
    // The number of pages is not fixed here, just that 200 lines take more than one; the footers
    // are then checked against the number found.
    ASSERT_GT(N, 1);
    for (int p = 1; p <= N; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(Pagine[p - 1].contains(QStringLiteral("Pagina %1 di %2").arg(p).arg(N)));
        EXPECT_TRUE(Pagine[p - 1].contains(QStringLiteral("Stampato il: 12/12/2026 10:30:05")));
    }
    // The line feed ends the number: without it "numero 1" would also match "numero 10" or "numero
    // 100".
    EXPECT_TRUE(Pagine.first().contains(QStringLiteral("Riga di prova numero 1\n")));
    EXPECT_TRUE(Pagine.last().contains(QStringLiteral("Riga di prova numero 200")));
    for (int i = 1; i <= 200; ++i)
        EXPECT_TRUE(Testo.contains(QStringLiteral("Riga di prova numero %1\n").arg(i))) << i;
}

TEST_F(FinestreTesto, MemoSalvatoSuUnNomeSenzaEstensioneDiventaTxt) {
    TMsgMemoForm Form;
    Form.cxMemo1->setPlainText(QStringLiteral("prima\nè seconda"));
    RisponditoreTest().AccodaFile(Cartella.Percorso(QStringLiteral("copia")));
    Form.ButtonSalva->click();
    // The name "copia" gains ".txt". The text is written in a single-byte encoding, where "è" is
    // the byte E8 (UTF-8 would give C3 A8), with CRLF line ends and one after the last line too,
    // though the memo's text has none.
    EXPECT_EQ(Contenuto(Cartella.Percorso(QStringLiteral("copia.txt"))),
              QByteArray("prima\r\n\xE8 seconda\r\n"));
    // The same save also leaves a copy under the form's own text file name.
    EXPECT_EQ(Contenuto(TMsgMemoForm::NomeFileTesto()), QByteArray("prima\r\n\xE8 seconda\r\n"));

    // An existing target is replaced.
    Form.cxMemo1->setPlainText(QStringLiteral("nuovo"));
    RisponditoreTest().AccodaFile(Cartella.Percorso(QStringLiteral("copia.txt")));
    Form.ButtonSalva->click();
    EXPECT_EQ(Contenuto(Cartella.Percorso(QStringLiteral("copia.txt"))), QByteArray("nuovo\r\n"));
    // Neither save raised a message, so replacing the existing file asked nothing here.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST_F(FinestreTesto, SuggerimentiDopoStampaChiedeAncoraDiSalvare) {
    QFile File(PrgConf.Suggerimenti.FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("prima idea\r\n");
    File.close();

    bool Visto = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& Form = static_cast<TSuggForm&>(Finestra);
        Visto = true;
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("Suggerimenti"));
        // The file's final CRLF does not become an empty last line, and loading the text does not
        // count as an edit.
        EXPECT_EQ(Form.cxMemo1->toPlainText(), QStringLiteral("prima idea"));
        EXPECT_FALSE(Form.Modificato);
        EXPECT_TRUE(Form.PanelStato->text().isEmpty());

        Form.cxMemo1->appendPlainText(QStringLiteral("seconda idea"));
        EXPECT_TRUE(Form.Modificato);
        EXPECT_EQ(Form.PanelStato->text(), QStringLiteral("Modificato"));

        Form.ButtonStampa->click(); // saves; the print dialog is cancelled
        EXPECT_EQ(Contenuto(PrgConf.Suggerimenti.FileName), QByteArray("prima idea\r\nseconda idea\r\n"));
        // Printing writes the file but does not clear the flag, so closing the window still asks.
        EXPECT_TRUE(Form.Modificato);

        RisponditoreTest().AccodaRisultato(102); // "&Annulla" keeps the window open
        Form.accept();
        // The refused accept leaves the result at Rejected, which is also QDialog's initial value.
        EXPECT_EQ(Form.result(), int(QDialog::Rejected));

        // Added after the print had saved the file, so the last check of this test can tell that
        // "&No" wrote nothing: the file still holds two ideas.
        Form.cxMemo1->appendPlainText(QStringLiteral("terza, non salvata"));
        RisponditoreTest().AccodaRisultato(101); // "&No" closes without saving
        Form.accept();
        EXPECT_EQ(Form.result(), int(QDialog::Accepted));
        return Form.result();
    });
    ApriSuggForm();
    ASSERT_TRUE(Visto);
    // One question for each of the two attempts to close; the save made by the print showed no
    // message.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u);
    const TRichiestaDialogo& Domanda = RisponditoreTest().Dialoghi().back();
    EXPECT_EQ(Domanda.Titolo, QStringLiteral("Suggerimenti"));
    EXPECT_EQ(Domanda.Testo, QStringLiteral("Salvare i cambiamenti correnti?"));
    // The codes queued in these tests follow this order: 100 for "&Si", 101 for "&No", 102 for
    // "&Annulla".
    EXPECT_EQ(Domanda.Pulsanti,
              QStringList({QStringLiteral("&Si"), QStringLiteral("&No"), QStringLiteral("&Annulla")}));
    EXPECT_EQ(Contenuto(PrgConf.Suggerimenti.FileName), QByteArray("prima idea\r\nseconda idea\r\n"));
}

TEST_F(FinestreTesto, SuggerimentiSalvaAllaChiusuraSeRichiesto) {
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& Form = static_cast<TSuggForm&>(Finestra);
        EXPECT_TRUE(Form.cxMemo1->toPlainText().isEmpty()); // no file yet
        Form.cxMemo1->setPlainText(QStringLiteral("nota"));
        RisponditoreTest().AccodaRisultato(100); // "&Si"
        // Leaving by reject asks the same question as accept, and "&Si" writes the file before the
        // window closes.
        Form.reject();
        return Form.result();
    });
    ApriSuggForm();
    EXPECT_EQ(Contenuto(PrgConf.Suggerimenti.FileName), QByteArray("nota\r\n"));

    // Saved text closes without a question.
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& Form = static_cast<TSuggForm&>(Finestra);
        Form.cxMemo1->setPlainText(QStringLiteral("nota due"));
        Form.ButtonSalvaSuFile->click();
        EXPECT_FALSE(Form.Modificato);
        Form.reject();
        return Form.result();
    });
    ApriSuggForm();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(Contenuto(PrgConf.Suggerimenti.FileName), QByteArray("nota due\r\n"));
}

TEST_F(FinestreTesto, SuggerimentiNonSalvatiNonSiPerdono) {
    // Replaces the path from SetUp with one in a folder that was never created, so that every save
    // in this test fails.
    PrgConf.Suggerimenti.FileName = Cartella.Percorso(QStringLiteral("manca/Sugg-2025.txt"));
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& Form = static_cast<TSuggForm&>(Finestra);
        Form.cxMemo1->setPlainText(QStringLiteral("nota"));
        Form.ButtonSalvaSuFile->click(); // the folder does not exist
        EXPECT_TRUE(Form.Modificato);
        EXPECT_EQ(Form.PanelStato->text(), QStringLiteral("Modificato"));

        RisponditoreTest().AccodaRisultato(100); // "&Si": the save fails again, the window stays
        Form.accept();
        EXPECT_EQ(Form.result(), int(QDialog::Rejected));
        // Ends the scripted window from outside, since the form itself has refused to close.
        return int(QDialog::Rejected);
    });
    ApriSuggForm();
    const auto& Dialoghi = RisponditoreTest().Dialoghi();
    // The save button gives the first error; accept gives the question and, after "&Si", the
    // second error.
    ASSERT_EQ(Dialoghi.size(), 3u); // error, question, error
    EXPECT_TRUE(Dialoghi[0].Testo.startsWith(QStringLiteral("Impossibile salvare il file.")));
    EXPECT_EQ(Dialoghi[1].Testo, QStringLiteral("Salvare i cambiamenti correnti?"));
}

} // namespace
