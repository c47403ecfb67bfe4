/*
 * Checks which dialog the message and question functions ask for, and how they turn its answer
 * into a result. No window appears: each request goes to a scripted answerer, which returns the
 * answer queued beforehand and records the request for the assertions. Two global flags,
 * InterfacciaPronta and CicloMessaggiTerminato, decide between a task dialog and a plain message
 * box for messages, so the fixture sets both before each test. A second answerer that throws on
 * its first request drives the fallback paths.
 */
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtils.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Decodes UTF-8, so that accented literals compare correctly.
QString S(const char* Testo) {
    return QString::fromUtf8(Testo);
}

class Messaggi : public testing::Test {
protected:
    // Puts the program in its normal running state, in which messages are task dialogs. The title
    // is set after the reset, since it is the caption expected when a call gives none.
    void SetUp() override {
        AzzeraPrgConf();
        PrgConf.AppInfo.Titolo = S("Persone Fisiche - 2025");
        InterfacciaPronta = true;
        CicloMessaggiTerminato = false;
    }
    void TearDown() override {
        AzzeraPrgConf();
        InterfacciaPronta = false;
    }
    // Needs at least one recorded dialog, as back() on an empty list is undefined. Call it again
    // after each new dialog rather than keeping the reference.
    const TRichiestaDialogo& Ultimo() const { return RisponditoreTest().Dialoghi().back(); }
    // The next memo window records its header and lines.
    void LeggiMemo() {
        // Serves one window per call, so it must be called before the message that may open the
        // memo. The header goes into Memo first and the lines follow.
        RisponditoreTest().AccodaFinestra([this](QDialog& d) {
            auto& f = dynamic_cast<TMsgMemoForm&>(d);
            Memo << f.LabelHeader->text() << f.Righe();
            return 0;
        });
    }
    QStringList Memo;
};

// An answerer that fails on its first request and then behaves as the scripted one.
class TRisponditoreRotto : public TRisponditoreScritto {
public:
    TRispostaDialogo Dialogo(const TRichiestaDialogo& r) override {
        if (!FRotto) {
            // Set before the throw, so the next request goes to the base class and is recorded.
            // The failed one is not, which is why the tests below count a single dialog.
            FRotto = true;
            throw std::runtime_error("finestra non disponibile");
        }
        return TRisponditoreScritto::Dialogo(r);
    }

private:
    bool FRotto = false;
};

// Installs the failing answerer for the life of the object.
class TConRisponditoreRotto {
public:
    // Installing returns the answerer that was in place; it is owned here and handed back by the
    // destructor, even when an assertion leaves the test early.
    TConRisponditoreRotto() : FPrecedente(ImpostaRisponditore(std::make_unique<TRisponditoreRotto>())) {}
    ~TConRisponditoreRotto() { ImpostaRisponditore(std::move(FPrecedente)); }
    // The cast holds while this object's answerer is the installed one. Its record is separate
    // from that of the answerer it replaced.
    TRisponditoreScritto& Registro() { return static_cast<TRisponditoreScritto&>(Risponditore()); }

private:
    std::unique_ptr<TRisponditore> FPrecedente;
};

} // namespace

TEST_F(Messaggi, EachButtonKindAnswersItsResultNumber) {
    struct {
        TMsgDlgBtn Tipo;
        const char* Caption;
        int Risultato;
    } casi[] = {{mbYes, "&Si", 6},
                {mbNo, "&No", 7},
                {mbOK, "&Ok", 1},
                {mbCancel, "&Annulla", 2},
                {mbAbort, "A&bort", 3},
                {mbRetry, "&Riprova", 4},
                {mbIgnore, "&Ignora", 5},
                {mbAll, "&Tutti", 12},
                {mbNoToAll, "No a tutti", 13},
                {mbYesToAll, "Si a tutti", 14}};
    for (const auto& c : casi) {
        // Custom buttons answer 100, 101 and so on, counting those really shown. Of the four kinds
        // passed, help and close are dropped, so mbIgnore is 100 and the kind under test 101, at
        // index 1. In the mbIgnore round the same button appears twice and the second is the
        // default.
        RisponditoreTest().AccodaRisultato(101); // the second custom button
        EXPECT_EQ(
            ViewQueryMessaggioStr(S("?"), S(""), mtConfirmation, {mbHelp, mbIgnore, c.Tipo, mbClose}, c.Tipo),
            c.Risultato)
            << c.Caption;
        EXPECT_EQ(Ultimo().Pulsanti, QStringList({S("&Ignora"), S(c.Caption)}))
            << "help and close add no button";
        EXPECT_EQ(Ultimo().PulsantePredefinito, 1);
    }
}

TEST_F(Messaggi, QuestionClosedOtherwiseAnswersZero) {
    // With two buttons just 100 and 101 are valid. The values 1 and 2 are the result numbers of OK
    // and Cancel elsewhere, but as raw answers to a question they must not pass for a choice.
    for (int risposta : {0, 1, 2, 99, 102, -1}) {
        RisponditoreTest().AccodaRisultato(risposta);
        EXPECT_EQ(ViewQueryMessaggioStr(S("Continuare?"), S(""), mtConfirmation, {mbYes, mbNo}, mbNo), 0)
            << risposta;
    }
    // With no buttons even 100 matches nothing, and the dialog does not add an OK of its own.
    RisponditoreTest().AccodaRisultato(100);
    EXPECT_EQ(ViewQueryMessaggioStr(S("Continuare?"), S(""), mtWarning, {}, mbYes), 0);
    EXPECT_TRUE(Ultimo().Pulsanti.isEmpty());
    EXPECT_FALSE(Ultimo().PulsanteOk);
}

TEST_F(Messaggi, QuestionDialogContentAndDefaults) {
    InterfacciaPronta = false; // a question is a task dialog whatever the flags say
    // 100 is the first button, mbYes, whose result number is 6, although the default is mbNo.
    RisponditoreTest().AccodaRisultato(100);
    EXPECT_EQ(ViewQueryMessaggioRighe({S("Riga 1"), S("Riga 2")}, S(""), mtWarning, {mbYes, mbNo}, mbNo,
                                      S("piede")),
              6);
    const TRichiestaDialogo& r = Ultimo();
    EXPECT_TRUE(r.TaskDialog);
    EXPECT_EQ(r.Titolo, S("Persone Fisiche - 2025"));
    EXPECT_EQ(r.Intestazione, S("Attenzione"));
    EXPECT_EQ(r.Icona, TIconaDialogo::Avviso);
    EXPECT_EQ(r.Testo, S("Riga 1\r\nRiga 2"));
    EXPECT_EQ(r.PieDiPagina, S("piede"));
    EXPECT_EQ(r.PulsantePredefinito, 1);

    // The same kind twice: the later one is the default. No match: the dialog's own default.
    ViewQueryMessaggioStr(S("?"), S("Titolo"), mtError, {mbRetry, mbCancel, mbRetry}, mbRetry);
    // An index into the buttons shown: Retry, Cancel, Retry gives 2 for the last one. In the next
    // call mbNo is not among the buttons, and the index is -1.
    EXPECT_EQ(Ultimo().PulsantePredefinito, 2);
    EXPECT_EQ(Ultimo().Titolo, S("Titolo"));
    ViewQueryMessaggioStr(S("?"), S(""), mtCustom, {mbYes}, mbNo);
    EXPECT_EQ(Ultimo().PulsantePredefinito, -1);
    EXPECT_EQ(Ultimo().Icona, TIconaDialogo::Nessuna);
    EXPECT_TRUE(Ultimo().Intestazione.isEmpty());

    // With an empty title too, the question has an empty caption (no further fallback).
    PrgConf.AppInfo.Titolo.clear();
    ViewQueryMessaggioStr(S("?"), S(""), mtConfirmation, {mbYes}, mbYes);
    EXPECT_TRUE(Ultimo().Titolo.isEmpty());
}

TEST_F(Messaggi, ReplacementCaptionsChangeOnlyTheCaptions) {
    // Captions replace the standard ones by position, while the result still follows the kind: the
    // second button reads "Annulla" but is mbNo, so the answer is 7. The third caption has no
    // button and is ignored.
    RisponditoreTest().AccodaRisultato(101);
    EXPECT_EQ(ViewQueryMessaggioRigheEtichette({S("File in uso")}, S(""), mtWarning, {mbYes, mbNo}, mbYes,
                                               {S("Riprova"), S("Annulla"), S("in più")}),
              7);
    EXPECT_EQ(Ultimo().Pulsanti, QStringList({S("Riprova"), S("Annulla")}));
    RisponditoreTest().AccodaRisultato(100);
    // One caption for two buttons: the second keeps its standard text.
    EXPECT_EQ(ViewQueryMessaggio(S("?"), S(""), mtWarning, {mbOK, mbCancel}, mbOK, {S("Procedi")}), 1);
    EXPECT_EQ(Ultimo().Pulsanti, QStringList({S("Procedi"), S("&Annulla")}));
}

TEST_F(Messaggi, MessageBoxModeBeforeTheInterfaceAndAfterTheLoop) {
    // A task dialog needs the interface ready and the message loop still running; these are the
    // three combinations in which that does not hold.
    struct {
        bool Pronta, Terminato;
    } stati[] = {{false, false}, {true, true}, {false, true}};
    for (const auto& s : stati) {
        InterfacciaPronta = s.Pronta;
        CicloMessaggiTerminato = s.Terminato;
        // This answer would press Dettaglio and tick the box in a task dialog. A message box
        // offers neither, so the result must be false and the queued memo reader must stay unused.
        RisponditoreTest().AccodaRisposta({100, true});
        LeggiMemo();
        EXPECT_FALSE(ViewMessaggioStr(S("testo"), S(""), mtError, true, S("piede"), S("Non mostrare più")));
        const TRichiestaDialogo& r = Ultimo();
        EXPECT_FALSE(r.TaskDialog);
        EXPECT_EQ(r.Icona, TIconaDialogo::Errore);
        EXPECT_TRUE(r.Pulsanti.isEmpty()) << "no Dettaglio in a message box";
        EXPECT_TRUE(r.TestoCasella.isEmpty());
        EXPECT_TRUE(r.Intestazione.isEmpty());
        EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    }
    ViewMessaggioStr(S("x"), S(""), mtCustom);
    EXPECT_EQ(Ultimo().Icona, TIconaDialogo::Nessuna);
}

TEST_F(Messaggi, TaskDialogKindsHeadingsAndCheckBox) {
    // The last kind, 9, lies outside the known values and must be treated like mtCustom: no
    // heading and no icon.
    struct {
        TMsgDlgType Tipo;
        const char* Intestazione;
        TIconaDialogo Icona;
    } casi[] = {{mtWarning, "Attenzione", TIconaDialogo::Avviso},
                {mtError, "Errore", TIconaDialogo::Errore},
                {mtInformation, "Informazione", TIconaDialogo::Informazione},
                {mtConfirmation, "Conferma", TIconaDialogo::Domanda},
                {mtCustom, "", TIconaDialogo::Nessuna},
                {TMsgDlgType(9), "", TIconaDialogo::Nessuna}};
    for (const auto& c : casi) {
        // 1 is the OK button and true the ticked box. The function returns the state of the box,
        // not the button.
        RisponditoreTest().AccodaRisposta({1, true});
        EXPECT_TRUE(
            ViewMessaggio({S("a"), S("b")}, S("Mio titolo"), c.Tipo, false, S("piede"), S("Ricorda")));
        const TRichiestaDialogo& r = Ultimo();
        EXPECT_TRUE(r.TaskDialog);
        EXPECT_EQ(r.Intestazione, S(c.Intestazione));
        EXPECT_EQ(r.Icona, c.Icona);
        EXPECT_EQ(r.Titolo, S("Mio titolo"));
        EXPECT_EQ(r.Testo, S("a\r\nb"));
        EXPECT_TRUE(r.PulsanteOk);
        EXPECT_TRUE(r.Pulsanti.isEmpty());
        EXPECT_EQ(r.TestoCasella, S("Ricorda"));
    }
    // A ticked box that was not shown reads as false.
    RisponditoreTest().AccodaRisposta({1, true});
    EXPECT_FALSE(ViewMessaggioStr(S("x")));
}

TEST_F(Messaggi, DetailButtonOpensTheMemoWithTheLines) {
    // Dettaglio is the single custom button, so it answers 100. The memo's header is the heading
    // of the message kind.
    RisponditoreTest().AccodaRisultato(100);
    LeggiMemo();
    ViewMessaggio({S("uno"), S("due")}, S(""), mtWarning, true);
    EXPECT_EQ(Ultimo().Pulsanti, QStringList({S("Dettaglio")}));
    EXPECT_EQ(Memo, QStringList({S("Attenzione"), S("uno"), S("due")}));
    RisponditoreTest().AccodaRisultato(1);
    ViewMessaggio({S("uno")}, S(""), mtWarning, true);
    // The count still includes the window opened by the first call, so 1 means that the second
    // opened none.
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1) << "OK does not open the memo";
}

TEST_F(Messaggi, CaptionFallsBackToTitleThenExecutable) {
    // With no lines and no caption the dialog is shown all the same, under the program title.
    ViewMessaggio({}, S(""), mtInformation);
    EXPECT_EQ(Ultimo().Titolo, S("Persone Fisiche - 2025"));
    EXPECT_TRUE(Ultimo().Testo.isEmpty()) << "an empty lines array is still shown";
    PrgConf.AppInfo.Titolo.clear();
    ViewMessaggio({S("x")}, S(""), mtInformation);
    // With the title empty too, the name of the executable is used. Questions do not take this
    // last step and keep an empty caption.
    EXPECT_EQ(Ultimo().Titolo, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_FALSE(Ultimo().Titolo.isEmpty());
}

TEST_F(Messaggi, FailingDialogFallsBackToAPlainErrorBox) {
    TConRisponditoreRotto rotto;
    // The first request throws; the function catches it and asks again with a plain error box, the
    // one dialog recorded. The caption and the lines are kept, under a first line naming the
    // function. The check box is lost, so the result is false.
    EXPECT_FALSE(ViewMessaggio({S("riga")}, S("Cap"), mtWarning, false, QString(), S("casella")));
    ASSERT_EQ(rotto.Registro().Dialoghi().size(), 1u);
    const TRichiestaDialogo& r = rotto.Registro().Dialoghi()[0];
    EXPECT_FALSE(r.TaskDialog);
    EXPECT_EQ(r.Icona, TIconaDialogo::Errore);
    EXPECT_EQ(r.Titolo, S("Cap"));
    EXPECT_EQ(r.Testo, S("Eccezione in ViewMessaggio\r\nriga"));
}

TEST_F(Messaggi, FailingQuestionIsReportedAndAnswersZero) {
    InterfacciaPronta = false; // the report then comes as a plain information box
    TConRisponditoreRotto rotto;
    // The exception must not reach the caller, who gets 0 as if the question had been closed
    // without a choice. The recorded dialog is the report, with the function's name and the text
    // of the exception.
    EXPECT_EQ(ViewQueryMessaggioStr(S("?"), S(""), mtConfirmation, {mbYes, mbNo}, mbYes), 0);
    ASSERT_EQ(rotto.Registro().Dialoghi().size(), 1u);
    const QString testo = rotto.Registro().Dialoghi()[0].Testo;
    EXPECT_TRUE(testo.contains(S("Eccezione catturata dalla funzione: ViewQueryMessaggio")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(S("finestra non disponibile"))) << testo.toStdString();
}
