// What the user types in the taxpayer box while the program's start completes: the keys come in
// while the main window is already on the screen and the start still runs, and the box then holds
// exactly what was typed, whatever the box was left with at the last start.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "shell/LibMainForm.h"
#include "tests/support/ProgrammaAvviatoTest.h"
#include "tests/support/Tastiera.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TestDigitazioneAllAvvio : public ProgrammaTest {};

TEST_P(TestDigitazioneAllAvvio, TastiDigitatiMentreLAvvioFinisceRestanoComeDigitati) {
    // A start that leaves the box on a taxpayer of the registry: the next start fills the box with it.
    ASSERT_NO_FATAL_FAILURE(PartiDaUnAvvio());
    Registrazione.AlCiclo = [] {
        const QVariantList nominativo = {Reale, QStringLiteral("ROSSI"), QStringLiteral("MARIO")};
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s", "nome"}, nominativo));
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(3), {"key1", "cognome", "nome"}, nominativo));
        MainForm->EditDich->setEditText(Reale);
    };
    Avvia({});
    ASSERT_TRUE(Registrazione.CicloEseguito);

    // Another code, also in lower case or with blanks, as a user types it: "Compilazione" is
    // clicked and the keys follow while the start still runs. Each start's box is kept for the next.
    QString lasciato = Reale;
    for (const QString& digitato :
         {QStringLiteral("RSSMRA80C15H501M"), QStringLiteral("rssmra80c15h501m"), QStringLiteral("RSSMRA 80C15 H501M")}) {
        SCOPED_TRACE(digitato.toStdString());
        QString mostrato, primaDeiTasti;
        Registrazione.AlEvento = [&](quint32 Msg) {
            if (Msg != MSG_BEFORE_RUN_PRG)
                return;
            primaDeiTasti = MainForm->EditDich->currentText();
            MainForm->PostaMessaggio(WM_MAINFORM_APRI_STATO_QUADRI);
            QMetaObject::invokeMethod(
                MainForm, [&] { QTest::keyClicks(MainForm->EditDich, digitato); }, Qt::QueuedConnection);
        };
        Registrazione.AlCiclo = [&] {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            mostrato = MainForm->EditDich->currentText();
            // The keys replaced the box; nothing of the start changes it afterwards.
            QCoreApplication::processEvents();
            EXPECT_EQ(MainForm->EditDich->currentText(), mostrato);
        };
        Avvia({});
        Registrazione.AlEvento = nullptr;
        ASSERT_TRUE(Registrazione.CicloEseguito);
        EXPECT_EQ(primaDeiTasti, lasciato) << "the box was not filled with the last taxpayer as the window showed";
        // In capitals, as the box takes codes and names.
        EXPECT_EQ(mostrato, digitato.toUpper());
        lasciato = digitato.toUpper();
    }
}

// Right after start the box holds the last taxpayer and has the focus: a click into the middle of
// the code selects it whole, the sixteen keys of another code replace it, and Return takes that
// taxpayer, whose name the panel then shows under the box.
TEST_P(TestDigitazioneAllAvvio, UnClicNelCodiceAllAvvioLoSelezionaEIlNuovoCodiceLoSostituisce) {
    const QString Altro = QStringLiteral("RSSMRA80C15H501M");
    ASSERT_NO_FATAL_FAILURE(PartiDaUnAvvio());
    Registrazione.AlCiclo = [&] {
        for (const QVariantList& n : {QVariantList{Reale, QStringLiteral("ROSSI"), QStringLiteral("MARIO")},
                                      QVariantList{Altro, QStringLiteral("ROSSI"), QStringLiteral("MARCO")}}) {
            ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s", "nome"}, n));
            ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(3), {"key1", "cognome", "nome"}, n));
        }
        MainForm->EditDich->setEditText(Reale);
    };
    Avvia({});
    ASSERT_TRUE(Registrazione.CicloEseguito);

    // "Compilazione" opened as the start completes: the box takes the focus with the last taxpayer.
    Registrazione.AlEvento = [](quint32 Msg) {
        if (Msg == MSG_BEFORE_RUN_PRG)
            MainForm->PostaMessaggio(WM_MAINFORM_APRI_STATO_QUADRI);
    };
    Registrazione.AlCiclo = [&] {
        QApplication::setActiveWindow(MainForm);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        RisponditoreTest().Azzera();
        QLineEdit* testo = MainForm->EditDich->lineEdit();
        ASSERT_EQ(MainForm->EditDich->currentText(), Reale);
        ASSERT_TRUE(MainForm->EditDich->hasFocus()) << "the box has the focus at start";
        testo->deselect();
        const QPoint mezzo = PuntoDelCarattere(*testo, 8);
        ASSERT_EQ(testo->cursorPositionAt(mezzo), 8);
        QTest::mouseClick(testo, Qt::LeftButton, {}, mezzo);
        EXPECT_EQ(testo->selectedText(), Reale);
        for (const QChar c : Altro)
            QTest::keyClick(MainForm->EditDich, c.toLatin1());
        EXPECT_EQ(MainForm->EditDich->currentText(), Altro);
        QTest::keyClick(MainForm->EditDich, Qt::Key_Return);
        EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Altro);
        EXPECT_TRUE(MainForm->LabelSottoDich->text().contains(QStringLiteral("ROSSI MARCO")))
            << MainForm->LabelSottoDich->text().toStdString();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'|').toStdString();
    };
    Avvia({});
    Registrazione.AlEvento = nullptr;
    EXPECT_TRUE(Registrazione.CicloEseguito);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestDigitazioneAllAvvio);

} // namespace
