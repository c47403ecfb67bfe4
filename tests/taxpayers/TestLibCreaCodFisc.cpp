// The code prompts and the tax-code calculator, offscreen on both engines: the code grows as the
// data are typed, a municipality fills its code, province and CAP, "Salva" takes only a whole valid
// code, and the prompts return what was confirmed and nothing else.

#include "taxpayers/LibCreaCodFisc.h"
#include "taxpayers/LibCreaCodFiscForm.h"
#include "taxpayers/LibNuovoCodiceForm.h"
#include "taxpayers/LibServiziAnagrafica.h"

#include "shell/LibServiziEsterni.h"
#include "tests/support/AnagraficaTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Columns are declared in the first line as name:type:length, the rows follow with fields split by
// semicolons, empty ones included. The rows run by code, not by name: ZOAGLI comes second as B000
// but last alphabetically, so the case that checks the list order can tell a sorted list from one
// left in table order.
const QByteArray Comuni = "key1:A:4;comune:A:50;prov:A:2;cap:A:5;cocre:A:2;zonepostal:A:1;datafineval:D\n"
                          "A074;AGLIÈ;TO;10011;13;;\n"
                          "B000;ZOAGLI;GE;16035;07;;\n"
                          "F205;MILANO;MI;20121;10;X;\n"
                          "H501;ROMA;RM;00118;08;X;\n";

// Types the text into the control key by key, as the user would.
void Digita(QWidget* Controllo, const QString& Testo) {
    // The key code is taken from the upper-case character, since Qt numbers its letter keys by
    // their capitals, while the event text keeps the case given. A control that shows capitals
    // after "rossi" has therefore converted them itself.
    for (const QChar c : Testo) {
        QKeyEvent premuto(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack and the control's text can be read straight after Digita.
        QCoreApplication::sendEvent(Controllo, &premuto);
        QKeyEvent rilasciato(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(Controllo, &rilasciato);
    }
}

// Looks for the code in every column of the model, because the column the box displays holds the
// name. The row where the code is found becomes the current one; a code that is not in the list
// leaves the selection as it was.
void ScegliComune(TCreaCodFiscForm& F, const QString& CodCat) {
    const QAbstractItemModel* m = F.EditComuneNascita->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == CodCat)
                F.EditComuneNascita->setCurrentIndex(r);
}

// The calculator filled with D'AMICO MARIO, born in MILANO on 12/03/1945, then saved.
int CompilaDAmico(QDialog& Finestra) {
    // The cast is unchecked: this answer must be queued for the calculator and no other window.
    // The result goes back to the caller as the window's own, so it is Accepted when the save went
    // through and stays Rejected, the value a QDialog starts with, when it did not.
    auto& f = static_cast<TCreaCodFiscForm&>(Finestra);
    f.EditCognome->setText(QStringLiteral("D'AMICO"));
    f.EditNome->setText(QStringLiteral("MARIO"));
    f.EditDataNascita->setText(QStringLiteral("12/03/1945"));
    ScegliComune(f, QStringLiteral("F205"));
    // click() does nothing on a disabled button, so saving depends on the four values above having
    // produced a whole code first.
    f.ButtonSalva->click();
    return f.result();
}

} // namespace

class TestLibCreaCodFisc : public TAnagraficaTest {
protected:
    void Prepara() override {
        // A fatal failure inside a called function ends just that function. The wrapper ends this
        // one too, so the municipality table is not loaded on a base setup that failed.
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), Comuni));
    }
    void Riordina() override {
        // One case calls RegistraServiziAnagrafica, which changes what ServiziEsterni() offers.
        // The services are put back before the base cleanup so that the next case does not inherit
        // them.
        RipristinaServiziEsterni();
        TAnagraficaTest::Riordina();
    }
};

TEST_P(TestLibCreaCodFisc, TheCodeGrowsAsTheDataAreTypedAndSavesWhenWhole) {
    // The window's answer runs inside CreaCodFiscForm, so it has to be queued before that call.
    // What it sees is collected in these variables and compared after the window has closed.
    QStringList risultati;
    QList<bool> salva;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& f = static_cast<TCreaCodFiscForm&>(Finestra);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Crea codice fiscale"));
        EXPECT_FALSE(f.ButtonSalva->isEnabled());
        EXPECT_TRUE(f.RadioButtonM->isChecked());
        f.EditCognome->setText(QStringLiteral("D'AMICO"));
        f.EditNome->setText(QStringLiteral("MARIO"));
        f.EditDataNascita->setText(QStringLiteral("12/03/1945"));
        // Surname, name, date and the preset sex give eleven characters: DMC from D'AMICO without
        // its apostrophe, MRA from MARIO (two consonants, then the first vowel), 45 for the year,
        // C for March and 12 for the day. The place and the check letter are still to come, so the
        // button stays off.
        risultati << f.EditCodFiscResult->text();
        salva << f.ButtonSalva->isEnabled();
        // Choosing the row must fill code, province and CAP and complete the result to sixteen
        // characters, which is what enables the button.
        ScegliComune(f, QStringLiteral("F205"));
        EXPECT_EQ(f.EditCodCat->text(), QStringLiteral("F205"));
        EXPECT_EQ(f.EditProv->text(), QStringLiteral("MI"));
        EXPECT_EQ(f.EditCap->text(), QStringLiteral("20121"));
        EXPECT_EQ(f.EditComuneNascita->currentText(), QStringLiteral("MILANO"));
        risultati << f.EditCodFiscResult->text();
        salva << f.ButtonSalva->isEnabled();
        // For a woman the day is raised by 40, so 12 becomes 52. The check letter follows: the
        // digit 1 turned 5 stands in an even position and adds 4 to the sum, moving the letter
        // from O to S.
        f.RadioButtonF->setChecked(true);
        risultati << f.EditCodFiscResult->text();
        // Back to M before saving, so that the record must hold the code for the current choice
        // and not the one computed in between.
        f.RadioButtonM->setChecked(true);
        f.ButtonSalva->click();
        return f.result();
    });
    TInfoCodiceFiscale info;
    // An old surname is put in the record to show that the confirmed data replace it.
    info.Cognome = QStringLiteral("VECCHIO");
    ASSERT_TRUE(CreaCodFiscForm(info)) << MessaggiMostrati();
    EXPECT_EQ(risultati, (QStringList{QStringLiteral("DMCMRA45C12"), QStringLiteral("DMCMRA45C12F205O"),
                                      QStringLiteral("DMCMRA45C52F205S")}));
    EXPECT_EQ(salva, (QList<bool>{false, true}));
    EXPECT_EQ(info.CodiceFiscale, QStringLiteral("DMCMRA45C12F205O"));
    EXPECT_EQ(info.Cognome, QStringLiteral("D'AMICO"));
    EXPECT_EQ(info.Nome, QStringLiteral("MARIO"));
    EXPECT_EQ(info.Sesso, QStringLiteral("M"));
    EXPECT_EQ(info.DataDiNascita, QStringLiteral("12/03/1945"));
    EXPECT_EQ(info.ComuneDiNascita, QStringLiteral("MILANO"));
    EXPECT_EQ(info.CodiceCatastale, QStringLiteral("F205"));
    EXPECT_EQ(info.Provincia, QStringLiteral("MI"));
    EXPECT_EQ(info.Cap, QStringLiteral("20121"));
}

TEST_P(TestLibCreaCodFisc, SaveOnAnEmptiedResultSaysNoCodeWasMade) {
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& f = static_cast<TCreaCodFiscForm&>(Finestra);
        // With a single consonant and no vowel the surname part is filled up with X, so "D" gives
        // DXX, and the rest of the code is still absent.
        f.EditCognome->setText(QStringLiteral("D"));
        EXPECT_EQ(f.EditCodFiscResult->text(), QStringLiteral("DXX"));
        EXPECT_FALSE(f.ButtonSalva->isEnabled());
        // Here the result goes back to empty and the button becomes enabled, unlike with a partial
        // code. The click then gets the message and the window stays open.
        f.EditCognome->clear();
        EXPECT_EQ(f.EditCodFiscResult->text(), QString());
        EXPECT_TRUE(f.ButtonSalva->isEnabled());
        f.ButtonSalva->click();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice fiscale non creato")));
        EXPECT_EQ(f.result(), int(QDialog::Rejected)); // still open
        // A partial code (no municipality yet) cannot be saved: the button is disabled and a click
        // says nothing.
        RisponditoreTest().Azzera();
        f.EditCognome->setText(QStringLiteral("ROSSI"));
        f.EditNome->setText(QStringLiteral("MARIO"));
        f.EditDataNascita->setText(QStringLiteral("12/03/1945"));
        EXPECT_EQ(f.EditCodFiscResult->text(), QStringLiteral("RSSMRA45C12"));
        EXPECT_FALSE(f.ButtonSalva->isEnabled());
        f.ButtonSalva->click();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        EXPECT_EQ(f.result(), int(QDialog::Rejected));
        // Closing also clears the result box, so no part of the unfinished code is left to be
        // returned.
        f.ButtonChiudi->click();
        EXPECT_EQ(f.EditCodFiscResult->text(), QString());
        return f.result();
    });
    TInfoCodiceFiscale info;
    EXPECT_FALSE(CreaCodFiscForm(info));
    EXPECT_EQ(info.CodiceFiscale, QString());
    EXPECT_EQ(info.Cognome, QString());
}

TEST_P(TestLibCreaCodFisc, OnlyDigitsAndSlashesCanBeTypedInTheDate) {
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& f = static_cast<TCreaCodFiscForm&>(Finestra);
        // The letters, the space and the hyphen are dropped as they arrive: 1, 2, /, 0, 3, /, 1,
        // 9, 4 and 5 are what remains.
        Digita(f.EditDataNascita, QStringLiteral("1a2/0x3/ 19-45"));
        EXPECT_EQ(f.EditDataNascita->text(), QStringLiteral("12/03/1945"));
        Digita(f.EditCognome, QStringLiteral("rossi"));
        EXPECT_EQ(f.EditCognome->text(), QStringLiteral("ROSSI"));
        return int(QDialog::Rejected);
    });
    TInfoCodiceFiscale info;
    EXPECT_FALSE(CreaCodFiscForm(info));
}

// What users type: a date as digits only is read as every date field reads it, and shown as such
// on leaving; a name typed on the empty municipality box selects that municipality, and the list
// is in the order of the names.
TEST_P(TestLibCreaCodFisc, TheDateAsDigitsAndTheMunicipalityByName) {
    QString codice, data, comune;
    QStringList ordine;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& f = static_cast<TCreaCodFiscForm&>(Finestra);
        // Focus moves between controls only in an active window. Without these two calls the date
        // box would not get the focus-out on which the digits are rewritten as a date.
        f.show();
        f.activateWindow();
        f.EditCognome->setText(QStringLiteral("ROSSI"));
        f.EditNome->setText(QStringLiteral("MARIO"));
        f.EditDataNascita->setFocus();
        Digita(f.EditDataNascita, QStringLiteral("10031975"));
        // Enter leaves the date for the next box, as Tab does.
        QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(f.EditDataNascita, &invio);
        f.EditComuneNascita->setFocus();
        data = f.EditDataNascita->text();
        // No municipality is chosen beforehand, so the selection found after typing can come from
        // the typed name alone.
        EXPECT_EQ(f.EditComuneNascita->currentIndex(), -1);
        Digita(f.EditComuneNascita, QStringLiteral("ROMA"));
        comune = f.EditComuneNascita->currentText();
        codice = f.EditCodFiscResult->text();
        const QAbstractItemModel* m = f.EditComuneNascita->model();
        // Names are read from the column the box displays, in model order, to compare the list as
        // the user sees it.
        for (int r = 0; r < m->rowCount(); ++r)
            ordine << m->index(r, f.EditComuneNascita->modelColumn()).data().toString();
        return int(QDialog::Rejected);
    });
    TInfoCodiceFiscale info;
    EXPECT_FALSE(CreaCodFiscForm(info));
    EXPECT_EQ(data, QStringLiteral("10/03/1975"));
    EXPECT_EQ(comune, QStringLiteral("ROMA"));
    // The expected code is computed by the library function from the date with slashes, so the
    // window must have read the bare digits as that same date. The length check below rules out
    // two empty strings passing as equal.
    EXPECT_EQ(codice, CreaCodiceFiscale(u"ROSSI", u"MARIO", u"M", u"10/03/1975", u"H501", true));
    EXPECT_EQ(codice.size(), 16);
    EXPECT_EQ(ordine, (QStringList{QStringLiteral("AGLIÈ"), QStringLiteral("MILANO"), QStringLiteral("ROMA"),
                                   QStringLiteral("ZOAGLI")}));
}

// Accented vowels count as their base letter before the other signs are dropped.
TEST_P(TestLibCreaCodFisc, AnAccentedSurnameIsCodedFromItsBaseLetters) {
    QStringList risultati;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& f = static_cast<TCreaCodFiscForm&>(Finestra);
        // DÈ and D'È both give D, E and a filling X; had the accented vowel been dropped like the
        // apostrophe, they would give DXX. NICOLÒ has three consonants, so its vowels do not enter
        // the code.
        for (const QString& cognome : {QStringLiteral("DÈ"), QStringLiteral("D'È"), QStringLiteral("NICOLÒ")}) {
            f.EditCognome->setText(cognome);
            risultati << f.EditCodFiscResult->text();
        }
        return int(QDialog::Rejected);
    });
    TInfoCodiceFiscale info;
    EXPECT_FALSE(CreaCodFiscForm(info));
    EXPECT_EQ(risultati, (QStringList{QStringLiteral("DEX"), QStringLiteral("DEX"), QStringLiteral("NCL")}));
}

TEST_P(TestLibCreaCodFisc, WithoutTheMunicipalityListThereIsNoCalculator) {
    // The table loaded by Prepara is removed again. No window answer is queued, since the
    // calculator must give up before opening one, and the record must still come back emptied of
    // the code it held.
    ASSERT_TRUE(UniDB->EliminaTabella(QStringLiteral("tbgen_cfdati15")));
    RisponditoreTest().Azzera();
    TInfoCodiceFiscale info;
    info.CodiceFiscale = QStringLiteral("RSSMRA45C12F205C");
    EXPECT_FALSE(CreaCodFiscForm(info));
    EXPECT_EQ(info.CodiceFiscale, QString());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_EQ(CreaCodFiscDaForm(), QString());
}

TEST_P(TestLibCreaCodFisc, TheNewTaxpayerPromptChecksTheCodeWhenAsked) {
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& f = static_cast<TNuovoCodiceForm&>(Finestra);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Inserimento nuovo codice fiscale"));
        EXPECT_EQ(f.EditCodiceFiscale->text(), QStringLiteral("RSSMRA45C12F205"));
        EXPECT_EQ(f.EditCodiceFiscale->maxLength(), 20);
        // Fifteen characters are one short of a whole code: the check shows its message and the
        // window stays open, so the same answer can go on and try another value.
        f.ButtonConferma->click();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Controllo codice fiscale: lunghezza errata")));
        EXPECT_EQ(f.result(), int(QDialog::Rejected));
        // Eleven digits, the form of an Italian VAT number, are accepted by the check as well as a
        // sixteen-character code.
        f.EditCodiceFiscale->setText(QStringLiteral("00743110157"));
        f.ButtonConferma->click();
        return f.result();
    });
    TInfoCodiceFiscale info;
    info.CodiceFiscale = QStringLiteral("RSSMRA45C12F205");
    info.Cognome = QStringLiteral("ROSSI");
    ASSERT_TRUE(InputNuovoCodice(info, true));
    EXPECT_EQ(info.CodiceFiscale, QStringLiteral("00743110157"));
    EXPECT_EQ(info.Cognome, QString()); // the window starts with empty personal data

    // Without the check any text is taken.
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        auto& f = static_cast<TNuovoCodiceForm&>(Finestra);
        f.EditCodiceFiscale->setText(QStringLiteral("QUALUNQUE"));
        f.ButtonConferma->click();
        return f.result();
    });
    // The same record is passed again, still holding the code confirmed above, which the new text
    // must replace.
    ASSERT_TRUE(InputNuovoCodice(info, false));
    EXPECT_EQ(info.CodiceFiscale, QStringLiteral("QUALUNQUE"));
}

TEST_P(TestLibCreaCodFisc, ACancelledPromptLeavesAnEmptyRecord) {
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        auto& f = static_cast<TNuovoCodiceForm&>(Finestra);
        // The typed code is whole, so the empty record at the end is due to the exit button and
        // not to a failed check.
        f.EditCodiceFiscale->setText(QStringLiteral("RSSMRA45C12F205C"));
        f.ButtonExit->click();
        return f.result();
    });
    TInfoCodiceFiscale info;
    info.CodiceFiscale = QStringLiteral("RSSMRA45C12F205C");
    info.Nome = QStringLiteral("MARIO");
    EXPECT_FALSE(InputNuovoCodice(info, true));
    EXPECT_EQ(info.CodiceFiscale, QString());
    EXPECT_EQ(info.Nome, QString());
}

TEST_P(TestLibCreaCodFisc, TheCalculatorOfThePromptFillsTheCodeAndItsData) {
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        auto& f = static_cast<TNuovoCodiceForm&>(Finestra);
        // The click opens the calculator and returns when it has closed, so the second queued
        // answer runs while this one is still in progress. The code can be read on the next line.
        f.ButtonCreaCF->click();
        EXPECT_EQ(f.EditCodiceFiscale->text(), QStringLiteral("DMCMRA45C12F205O"));
        f.ButtonConferma->click();
        return f.result();
    });
    // Answers are taken in the order the windows open: the prompt first, then the calculator it
    // launches.
    RisponditoreTest().AccodaFinestra(CompilaDAmico);
    TInfoCodiceFiscale info;
    ASSERT_TRUE(InputNuovoCodice(info, true)) << MessaggiMostrati();
    EXPECT_EQ(info.CodiceFiscale, QStringLiteral("DMCMRA45C12F205O"));
    EXPECT_EQ(info.Cognome, QStringLiteral("D'AMICO"));
    EXPECT_EQ(info.CodiceCatastale, QStringLiteral("F205"));
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(),
              (QStringList{QStringLiteral("NuovoCodiceForm"), QStringLiteral("CreaCodFiscForm")}));
}

TEST_P(TestLibCreaCodFisc, TheNewCodePromptReturnsWhatWasConfirmed) {
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        auto& f = static_cast<TInputCodiceForm&>(Finestra);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Inserimento nuovo codice"));
        EXPECT_EQ(f.EditCodice->text(), QStringLiteral("VECCHIO"));
        f.EditCodice->clear();
        Digita(f.EditCodice, QStringLiteral("abc1"));
        f.ButtonConferma->click();
        return f.result();
    });
    QString codice = QStringLiteral("VECCHIO");
    ASSERT_TRUE(InputCodiceForm(codice, QStringLiteral("Nuovo codice"), QStringLiteral("Inserimento nuovo codice")));
    // The box turns the typed "abc1" into capitals before it is returned.
    EXPECT_EQ(codice, QStringLiteral("ABC1"));
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        auto& f = static_cast<TInputCodiceForm&>(Finestra);
        f.EditCodice->setText(QStringLiteral("ALTRO"));
        f.ButtonExit->click();
        return f.result();
    });
    EXPECT_FALSE(InputCodiceForm(codice));
    // On exit the string keeps the value it came in with, whereas InputNuovoCodice empties its
    // record when cancelled.
    EXPECT_EQ(codice, QStringLiteral("ABC1"));
}

// The taxpayer panel reaches the calculator, and the mask engine the code prompts, through their
// services once the registry has started.
TEST_P(TestLibCreaCodFisc, ThePanelsCalculatorAndTheMasksPromptsWorkOnceRegistered) {
    RegistraServiziAnagrafica();
    RisponditoreTest().AccodaFinestra(CompilaDAmico);
    QString codice;
    ASSERT_TRUE(ServiziEsterni().CreaCodFiscDaForm(codice));
    EXPECT_EQ(codice, QStringLiteral("DMCMRA45C12F205O"));
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("non disponibile")));
    // No answer is queued for this second call: the window opens, nothing is confirmed, and the
    // code left by the first call must be cleared.
    EXPECT_FALSE(ServiziEsterni().CreaCodFiscDaForm(codice));
    EXPECT_EQ(codice, QString());

    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        static_cast<TNuovoCodiceForm&>(Finestra).ButtonConferma->click();
        return Finestra.result();
    });
    TInfoCodiceFiscale info;
    info.CodiceFiscale = QStringLiteral("00743110157");
    EXPECT_TRUE(ServiziEsterni().InputNuovoCodice(info, true));
    EXPECT_EQ(info.CodiceFiscale, QStringLiteral("00743110157"));
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        static_cast<TInputCodiceForm&>(Finestra).ButtonConferma->click();
        return Finestra.result();
    });
    codice = QStringLiteral("X1");
    EXPECT_TRUE(ServiziEsterni().InputCodiceForm(codice, QStringLiteral("Nuovo codice"), QString()));
    EXPECT_EQ(codice, QStringLiteral("X1"));
    // Four windows were opened. mid(1) skips the first calculator, so the CreaCodFiscForm expected
    // here is the one from the unanswered call.
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().mid(1),
              (QStringList{QStringLiteral("CreaCodFiscForm"), QStringLiteral("NuovoCodiceForm"),
                           QStringLiteral("InputCodiceForm")}));
}

// TEST_P cases do not run until they are instantiated; this line does it for the two database
// engines.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibCreaCodFisc);
