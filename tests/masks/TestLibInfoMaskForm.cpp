// The information beside a mask and its maintenance windows, offscreen: the list of a field's
// values and its double click, the registry link of a key field, the developer view, the mask
// information window and the field-help editor, on both engines.

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibCreaHelpForm.h"
#include "masks/LibInfoMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "platform/IniFile.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/MaschereTest.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Reads top-level items and nothing below them, in the order shown. A mask line of several rows is
// one item here, so it comes back as one string with its line break inside, and the size of the
// list counts mask lines, not rows of text.
QStringList Righe(const QTreeWidget* Albero, int Colonna = 0) {
    QStringList r;
    for (int i = 0; i < Albero->topLevelItemCount(); ++i)
        r << Albero->topLevelItem(i)->text(Colonna);
    return r;
}

// A user's double click: a click, then the second press that makes it double.
void DoppioClic(QTreeWidget* Albero, QTreeWidgetItem* Riga) {
    // A row scrolled out of sight has its rectangle outside the visible area, and a click at its
    // centre would miss it. The rectangle is in viewport coordinates, so the mouse events go to
    // the viewport and not to the tree itself.
    Albero->scrollToItem(Riga);
    const QPoint punto = Albero->visualItemRect(Riga).center();
    QTest::mouseClick(Albero->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseDClick(Albero->viewport(), Qt::LeftButton, {}, punto);
}

// Fixture for the tests that open mask 10 with its widgets. ApriFinestra runs the callback it is
// given while the mask is open, and the keys sent by Premi reach the field last given the focus,
// so each step sets the focus before pressing.
class TestInfoMaskForm : public TFinestraMaschereTest {
protected:
    // Registry columns given to the fields on entering: the surname to 1065, the address to 1060.
    void CollegaAnagrafica() {
        // Takes the place of any Azione set before, and the link is made again for each mask
        // opened, on its initial event. Columns and fields pair by position, cogn_rag_s with 1065
        // and ind_r with 1060, so both lists must be reordered together.
        Azione = [](const TEvento& e) {
            if (e.Msg == MSG_INIT_MASK_FORM)
                AssignIdMaskToAnagrUnica(1001, {QStringLiteral("cogn_rag_s"), QStringLiteral("ind_r")}, {1065, 1060});
        };
        // A fatal assertion in a helper returns from the helper alone. The caller has to wrap the
        // call in ASSERT_NO_FATAL_FAILURE, or the test would go on without the registry row it
        // depends on.
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {QStringLiteral("key1"), QStringLiteral("cogn_rag_s"),
                                                                 QStringLiteral("ind_r")},
                                      {QStringLiteral("VRDLGU75B02F205X"), QStringLiteral("VERDI"),
                                       QStringLiteral("VIA ROMA 1")}));
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestInfoMaskForm);

TEST_P(TestInfoMaskForm, ValoriDelCampoEVistaSviluppatore) {
    ApriFinestra(10, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(1013);
        EXPECT_EQ(F.TreeListInfo->headerItem()->text(0), QStringLiteral("Doppio click per selezionare"));
        EXPECT_EQ(Righe(F.TreeListInfo), QStringList({QStringLiteral("M - Maschile"), QStringLiteral("F - Femminile")}));
        // The second row reads "F - Femminile", but the field receives just the code before the
        // dash, "F". Choosing a value counts as an edit and hands the focus back to the field.
        DoppioClic(F.TreeListInfo, F.TreeListInfo->topLevelItem(1));
        EXPECT_EQ(GetMaskString(1013), QStringLiteral("F"));
        EXPECT_EQ(QApplication::focusWidget(), Controllo(F, 1013));
        EXPECT_TRUE(F.Form().QuadroModificato());

        // The developer view lists the definition of the field entered and copies its column.
        SetFocusMaskObj(1002);
        // Ctrl+F2 is a toggle. While the view is on, the list follows the focus: 1002 gives
        // position 3, and moving to 1013 gives position 14 and puts "f013" on the clipboard. The
        // second press brings back the list of values.
        Premi(F, Qt::Key_F2, Qt::ControlModifier);
        const QStringList righe = Righe(F.TreeListInfo);
        // Fatal because first() and last() below must not be called on an empty list. The count is
        // a lower bound, so further lines in the middle of the definition do not break the test.
        ASSERT_GE(righe.size(), 17);
        EXPECT_EQ(righe.first(), QStringLiteral("Posizione = 3"));
        EXPECT_TRUE(righe.contains(QStringLiteral("Tipo input = 2 : DOUBLE_0_MAX_NO_ARR")));
        EXPECT_TRUE(righe.contains(QStringLiteral("Tipo campo SQL: decimal(15,5)")));
        EXPECT_TRUE(righe.contains(QStringLiteral("Link anagr. unica: False")));
        EXPECT_EQ(righe.last(), QStringLiteral("MaxViewChar: 0"));
        SetFocusMaskObj(1013);
        EXPECT_EQ(Righe(F.TreeListInfo).first(), QStringLiteral("Posizione = 14"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("f013"));
        Premi(F, Qt::Key_F2, Qt::ControlModifier);
        EXPECT_EQ(Righe(F.TreeListInfo).first(), QStringLiteral("M - Maschile"));
    });
}

// The line a section highlights is the line the window highlights, also after a line of several
// rows: the window shows one item per line of the mask.
TEST_P(TestInfoMaskForm, LaRigaEvidenziataELaStessaNellaFinestra) {
    ApriFinestra(10, [&](TFinestraMaskForm& F) {
        DisplayInfoMaskLines(true, {QStringLiteral("A - 1"), QStringLiteral("B - 2")});
        DisplayInfoMask(false, QStringLiteral("C - 3"));
        // The text searched for can be shorter than the line, and case does not matter: "a" finds
        // "A - 1\nB - 2" further down. "C - 3" is the third row of text but item 1 of the tree, so
        // a search that counted rows would highlight the wrong place.
        FocusDisplayInfoMask(QStringLiteral("C"));
        F.Sincronizza();
        EXPECT_EQ(Righe(F.TreeListInfo), QStringList({QStringLiteral("A - 1\nB - 2"), QStringLiteral("C - 3")}));
        ASSERT_NE(F.TreeListInfo->currentItem(), nullptr);
        EXPECT_EQ(F.TreeListInfo->currentItem()->text(0), QStringLiteral("C - 3"));
        FocusDisplayInfoMask(QStringLiteral("a"));
        F.Sincronizza();
        EXPECT_EQ(F.TreeListInfo->indexOfTopLevelItem(F.TreeListInfo->currentItem()), 0);
    });
}

TEST_P(TestInfoMaskForm, CampoChiaveCollegatoAllAnagrafica) {
    ASSERT_NO_FATAL_FAILURE(CollegaAnagrafica());
    QStringList schede;
    // Replaces the service that opens a card with a recorder of the codes asked for. The list is
    // compared as a whole after F5 on 1100, so a card opened by one of the earlier steps on 1001
    // would show up as an extra entry.
    ServiziEsterni().ViewAUFormByCF = [&](const QString& CodFisc, bool) { schede << CodFisc; };
    ApriFinestra(10, [&](TFinestraMaskForm& F) {
        SetMaskString(1065, QStringLiteral("VECCHIO"));
        SetMaskString(1060, QStringLiteral("VIA VECCHIA"));
        SetFocusMaskObj(1001);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("VRDLGU75B02F205X"));
        Premi(F, Qt::Key_Tab);
        // The surname follows the card; the address fills only an empty field.
        EXPECT_EQ(GetMaskString(1065), QStringLiteral("VERDI"));
        EXPECT_EQ(GetMaskString(1060), QStringLiteral("VIA VECCHIA"));
        EXPECT_EQ(static_cast<QLineEdit*>(Controllo(F, 1065))->text(), QStringLiteral("VERDI"));
        SetMaskString(1060, {});
        SetFocusMaskObj(1001);
        // The key is not typed again: leaving the field with the code already in it is enough to
        // take up the card. The address was emptied just before, so this time it is filled.
        Premi(F, Qt::Key_Tab);
        EXPECT_EQ(GetMaskString(1060), QStringLiteral("VIA ROMA 1"));

        // F5 in the key field is its button "Forza ripresa", before the window's "Precedente".
        SetMaskString(1060, QStringLiteral("ALTROVE"));
        SetFocusMaskObj(1001);
        Premi(F, Qt::Key_F5);
        // Forcing overwrites "ALTROVE", whereas leaving the key field with Tab left "VIA VECCHIA"
        // alone. That difference is what the button adds to the ordinary take-up.
        EXPECT_EQ(GetMaskString(1060), QStringLiteral("VIA ROMA 1"));
        // On a tax code without registry columns it opens the code's card.
        SetMaskString(1100, QStringLiteral("VRDLGU75B02F205X"));
        SetFocusMaskObj(1100);
        Premi(F, Qt::Key_F5);
        EXPECT_EQ(schede, QStringList({QStringLiteral("VRDLGU75B02F205X")}));

        // The key emptied: forcing says so, and the fields it gave are emptied.
        SetMaskString(1001, {});
        SetFocusMaskObj(1001);
        // Drops the dialogs recorded so far, so that the count of exactly one belongs to the next
        // F5.
        RisponditoreTest().Azzera();
        Premi(F, Qt::Key_F5);
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_TRUE(RisponditoreTest().Dialoghi().front().Testo.contains(
            QStringLiteral("Codice fiscale/Partita I.V.A. non inserita")));
        EXPECT_EQ(GetMaskString(1065), QString());
        EXPECT_EQ(GetMaskString(1060), QString());
    });
}

TEST_P(TestInfoMaskForm, FinestraInformazioniMaschera) {
    PrgConf.Dirs.PdfManuali = QStringLiteral("/manuali/");
    ApriFinestra(10, [&](TFinestraMaskForm& F) {
        // Together with the line below this gives 1003 all three states, which the window joins
        // with dashes in column 7 as "Visibile-Sola lettura-Obbligatorio".
        GetMaskObj(1003)->SetReadOnly(true);
        SetMaskObbligatorio({1003}, true);
        SetFocusMaskObj(1001);
        // Declared outside the window's handler because two of them are sampled while the
        // information window is open and the third after it has closed, and all are compared at
        // the end.
        QColor bordo1003, bordo1001, dopo1001;
        // Closed with its close button: no field chosen, the focus stays.
        const auto chiusa = [](QDialog& Finestra) {
            // QDialog turns a close into a rejection only while it is visible, so the window is
            // shown and its events processed first. The result is then 0, the same value
            // OpenInfoMaskForm returns at the end of the test.
            Finestra.show();
            QCoreApplication::processEvents();
            Finestra.close();
            return Finestra.result();
        };
        // The answer must be queued before the key is pressed, because the window opens and is
        // answered inside Premi. Answers are used in order, and the cast in the next one relies on
        // it being handed the information window.
        RisponditoreTest().AccodaFinestra(chiusa);
        Premi(F, Qt::Key_F3, Qt::ControlModifier);
        EXPECT_EQ(F.Form().CurrMaskObj->IdMask(), 1001);
        F.Finestra()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F.Finestra()));

        RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
            auto& info = static_cast<TInfoMaskForm&>(Finestra);
            info.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(info.windowTitle(), QStringLiteral("Informazioni MaskForm"));
            EXPECT_EQ(info.LabelNomeFileRes->text(), QStringLiteral("Nome file res: maschera-singolo.res"));
            QTreeWidget* t = info.TreeListInfo;
            EXPECT_EQ(t->topLevelItemCount(), int(F.Form().MaskObjList().size()));
            EXPECT_EQ(t->currentItem()->text(1), QStringLiteral("1001"));
            // Looks for the exact text in column 1, where the ids stand. An id that is not in the
            // list gives a null item, which the calls below would dereference, so use it with ids
            // of this mask.
            const auto riga = [t](const char* IdMask) { return t->findItems(QLatin1String(IdMask), Qt::MatchExactly, 1).value(0); };
            EXPECT_EQ(riga("1003")->text(7), QStringLiteral("Visibile-Sola lettura-Obbligatorio"));
            EXPECT_EQ(riga("1003")->text(6), QStringLiteral("decimal(15,5)"));
            EXPECT_EQ(riga("1066")->text(5), QString());
            EXPECT_EQ(riga("1008")->text(5), QStringLiteral("STRINGA NUMERICA"));
            EXPECT_EQ(riga("0")->text(5), QStringLiteral("NONE"));
            EXPECT_TRUE(info.MemoInfo->toPlainText().contains(QStringLiteral("Nome file pdf: /manuali/istruzioni-singolo.pdf")));
            EXPECT_TRUE(info.MemoInfo->toPlainText().contains(QStringLiteral("Pagina pdf: 3")));

            // Moving through the rows marks the matching field in the mask: 1003 turns full red
            // when selected and a paler red (255, 128, 128) when 1001 takes over. 1001 was the
            // current row at opening, yet has no border while 1003 is selected.
            t->setCurrentItem(riga("1003"));
            QCoreApplication::processEvents();
            bordo1003 = F.ControlloCampo(1003)->Bordo();
            bordo1001 = F.ControlloCampo(1001)->Bordo();
            t->setCurrentItem(riga("1001"));
            QCoreApplication::processEvents();
            EXPECT_EQ(F.ControlloCampo(1003)->Bordo(), QColor(255, 128, 128));
            EXPECT_EQ(F.ControlloCampo(1001)->Bordo(), QColor(255, 0, 0));
            // The double click chooses 1002 and ends the window by itself, so its result is read
            // without a call to close. Afterwards 1002 is the current field and neither 1001 nor
            // 1002 has a border.
            DoppioClic(t, riga("1002"));
            return info.result();
        });
        Premi(F, Qt::Key_F3, Qt::ControlModifier);
        dopo1001 = F.ControlloCampo(1001)->Bordo();
        EXPECT_EQ(bordo1003, QColor(255, 0, 0));
        EXPECT_FALSE(bordo1001.isValid());
        EXPECT_FALSE(dopo1001.isValid());
        EXPECT_FALSE(F.ControlloCampo(1002)->Bordo().isValid());
        EXPECT_EQ(F.Form().CurrMaskObj->IdMask(), 1002);
        // Back in the mask window (as the desktop activates it again), the field has the focus.
        F.Finestra()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F.Finestra()));
        EXPECT_EQ(QApplication::focusWidget(), Controllo(F, 1002));
        RisponditoreTest().AccodaFinestra(chiusa);
        EXPECT_EQ(OpenInfoMaskForm(), 0);
    });
}

TEST_P(TestInfoMaskForm, AiutoDelCampoSoloPerLoSviluppo) {
    PrgConf.Dirs.Help = Cartella.Percorso(QStringLiteral("help/"));
    const QString file = PrgConf.Dirs.Help + QStringLiteral("maschera-singolo.hfc");
    // Opens the mask, edits the help of 1001 and leaves with the button the flag selects. It
    // expects to find the caption "Stringa" each time, so the discarded run must come before the
    // saved one, and a second saved run would find "Titolo prova" instead.
    const auto scrivi = [&](bool Salva) {
        ApriFinestra(10, [&](TFinestraMaskForm& F) {
            SetFocusMaskObj(1001);
            RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
                auto& aiuto = static_cast<TCreaHelpForm&>(Finestra);
                EXPECT_EQ(aiuto.EditHelpCaption->text(), QStringLiteral("Stringa"));
                EXPECT_EQ(aiuto.EditHelpText->toPlainText(), QStringLiteral("uno\ndue"));
                aiuto.EditHelpCaption->setText(QStringLiteral("Titolo prova"));
                aiuto.EditHelpText->setPlainText(QStringLiteral("riga uno\nriga due"));
                (Salva ? aiuto.ButtonSalva : aiuto.ButtonEsci)->click();
                return aiuto.result();
            });
            Premi(F, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
            // The field of the open mask takes the new caption at once when saved, without
            // reopening the mask, and keeps the old one when the editor is left with the other
            // button.
            EXPECT_EQ(GetMaskObj(1001)->HelpCaption, Salva ? QStringLiteral("Titolo prova") : QStringLiteral("Stringa"));
        });
    };

    // Without the developer setting the keys do nothing.
    ApriFinestra(10, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(1001);
        Premi(F, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    });
    EXPECT_FALSE(RisponditoreTest().FinestreMostrate().contains(QStringLiteral("CreaHelpForm")));

    PrgConf.Impostazioni.SuDisco.Sviluppatore = true;
    scrivi(false);
    EXPECT_FALSE(QFile::exists(file));
    scrivi(true);
    // The section is named after the field's column, f001 for 1001. A line break is stored as "$",
    // which keeps the text on one line of the file, and comes back as "\r\n" when a mask reads it.
    TIniFile help(file);
    EXPECT_EQ(help.ReadString(QStringLiteral("f001"), QStringLiteral("Titolo")), QStringLiteral("Titolo prova"));
    EXPECT_EQ(help.ReadString(QStringLiteral("f001"), QStringLiteral("Testo")), QStringLiteral("riga uno$riga due"));
    EXPECT_TRUE(FileTabellaToString(QStringLiteral("maschera-singolo.hfc")).contains(QStringLiteral("Testo=riga uno$riga due")));
    // A mask opened now reads the new help.
    ApriFinestra(10, [&](TFinestraMaskForm&) {
        EXPECT_EQ(GetMaskObj(1001)->HelpText, QStringLiteral("riga uno\r\nriga due"));
    });
}

} // namespace
