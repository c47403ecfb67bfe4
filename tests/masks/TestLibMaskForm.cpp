// The mask session: the events a section receives in window mode and in recalculation mode,
// nesting of masks, refusals of the entries and reports of a failing callback, on both engines.

#include "database/sessione/LibDBValori.h"
#include "framework/LibProgressForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibMainForm.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/MaschereTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using TCodici = QList<quint32>;
// The result queued for the confirmation that precedes a deletion; with it the deletion goes
// ahead.
constexpr int PulsanteSi = 100;

// Fixture for the session tests. A test steers the section through Azione, run for the events it
// receives, and Risposte, its answer for each message, then reads the log in Eventi, or just its
// codes through Codici. The log keeps growing while masks open and close, so a test either clears
// it between phases or notes its size first and looks at what follows.
class TestMaskForm : public TSessioneMaschereTest {
protected:
    // Elements 1..N of the repeated section, field "a" holding "A<n>".
    static void Elementi(const QList<int>& Numeri, const QHash<int, QString>& Stati = {}) {
        // A number not found in Stati gets a null status. Elementi({1, 2, 4}, {{2, "M"}}) writes
        // A1, A2 and A4, with element 2 alone in manual calculation and a gap at 3.
        for (int n : Numeri)
            Riga(11, {QStringLiteral("key2"), QStringLiteral("a"), QStringLiteral("newstatus")},
                 {n, QStringLiteral("A%1").arg(n), Stati.value(n)});
    }
    static QList<qint32> WParam(const QList<TEvento>& Eventi, quint32 Msg) {
        QList<qint32> r;
        for (const TEvento& e : Eventi)
            if (e.Msg == Msg)
                r << e.wParam;
        return r;
    }
    // The main window made, noting in Chiuse every closing of masks it hears of (message 1125,
    // passed on as event 99): the IdRes and whether it closed a recalculation.
    void AscoltaChiusure() {
        CreateMainForm();
        // The message is posted, so a test has to run processEvents before it reads Chiuse, and
        // calls FreeMainForm when it has finished listening. The other messages are ignored, and
        // the answer is 0 for all of them.
        MainForm->HandleEvent = [this](quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) -> qint32 {
            if (Msg == MSG_AFTER_FREE_MASKFORM)
                Chiuse.append({wParam, lParam});
            return 0;
        };
    }
    QList<std::pair<qint32, qint32>> Chiuse;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestMaskForm);

TEST_P(TestMaskForm, FinestraSingoloEventiUscitaCampoESalva) {
    // Section 14 is the character at index 13 of the status string, which is where the end of the
    // test looks for the 'C' again after the saves.
    StatoQuadri({{14, 'C'}});
    Riga(14, {QStringLiteral("testo"), QStringLiteral("importo"), QStringLiteral("newstatus"),
              QStringLiteral("ultmoddate"), QStringLiteral("username")},
         {QStringLiteral("Mario"), 1234, QString(), QStringLiteral("202503011015"), QStringLiteral("Rossi")});
    // Slices of the log are copied while the mask is open and compared after it closes, because
    // closing adds events of its own; MSG_FREE_MASK_FORM is expected as the last.
    TCodici apertura, uscita, manuale, salva;
    const bool r = Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        apertura = Codici();
        EXPECT_EQ(F.GetStatusInfo(0, 0, 0).size(), 16);
        EXPECT_EQ(F.PannelliStato[0], QStringLiteral("Variazione"));
        EXPECT_EQ(F.PannelliStato[4], QStringLiteral("rossi il: 01/03/2025 10:15"));
        EXPECT_EQ(F.PannelliStato[5], QStringLiteral("Ver. 25.4.15"));
        EXPECT_EQ(F.TrovaMaskObj(101)->AsString(), QStringLiteral("Mario"));
        EXPECT_EQ(F.EditInfoKey1.Testo, CodFisc);
        EXPECT_FALSE(F.QuadroModificato());

        const qsizetype prima = Eventi.size();
        // Typing alone marks the mask as modified, before the field is left. The section hears of
        // the change when Esci moves on: exit, then a calculation carrying 101, the field left,
        // then the entry into the next field.
        ASSERT_TRUE(V.Digita(101, QStringLiteral("Luigi")));
        EXPECT_TRUE(F.QuadroModificato());
        EXPECT_EQ(F.PannelliStato[1], QStringLiteral("Modificato"));
        V.Esci();
        uscita = Codici(prima);
        EXPECT_EQ(WParam(Eventi.mid(prima), MSG_ON_EXIT), QList<qint32>({101}));
        EXPECT_EQ(WParam(Eventi.mid(prima), MSG_CALCOLO).first(), 101);

        // With the checks off no field event reaches the section.
        F.CheckBoxDisabilitaControlliCambiata(true);
        const qsizetype dopo = Eventi.size();
        ASSERT_TRUE(V.Digita(101, QStringLiteral("Carlo")));
        V.Esci();
        manuale = Codici(dopo);
        // The checks go back on before the save, whose expected events include the take-up and the
        // calculation of the reload. A mask in manual calculation opens without those two, as the
        // next test shows.
        F.CheckBoxDisabilitaControlliCambiata(false);

        // Moves the focus out of the fields before the position in the log is taken. Otherwise the
        // events of leaving a field could fall into the slice that must hold those of the save
        // alone.
        ASSERT_TRUE(V.ImpostaFocus(cmInfoKey1, nullptr));
        const qsizetype inizio = Eventi.size();
        // The first argument decides whether the window closes after the save. With false the mask
        // stays open and reloads, hence the set-up, take-up and calculation at the end of the
        // list; with true, further down, it asks for the closing.
        EXPECT_TRUE(F.SalvaMaschera(false, true));
        salva = Codici(inizio);
        EXPECT_FALSE(F.QuadroModificato());
        // "Salva ed esci" closes the window and tells the opener which code was saved.
        EXPECT_TRUE(F.SalvaMaschera(true, true));
        EXPECT_TRUE(V.ChiusuraRichiesta);
    });
    EXPECT_TRUE(r);
    EXPECT_EQ(PrgConf.LastCodFiscMaskForm, CodFisc);
    EXPECT_EQ(apertura, TCodici({MSG_INIT_MASK_FORM, MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_CALCOLO,
                                 MSG_AFTER_INIT_MASK_FORM}));
    EXPECT_EQ(uscita, TCodici({MSG_ON_ENTER, MSG_ON_EXIT, MSG_CALCOLO, MSG_ON_ENTER}));
    EXPECT_TRUE(manuale.isEmpty()) << manuale.size();
    EXPECT_EQ(salva, TCodici({MSG_ON_SAVE_DB, MSG_ON_SAVE_DB_INIT_TRANSACTION, MSG_ON_AFTER_SAVE_DB,
                              MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_CALCOLO}));
    EXPECT_EQ(Codici().last(), MSG_FREE_MASK_FORM);
    // "Carlo" was typed with the checks off and is stored all the same: the setting silences the
    // section, not the field. The amount stays 1234, and the user name goes from "Rossi" to the
    // lower-case "rossi" of the session.
    EXPECT_EQ(RigheQuery(QStringLiteral("select testo, importo, newstatus, ultmoddate, username from ") +
                         Tabella(14)),
              QStringList({QStringLiteral("Carlo|1234||202503011015|rossi")}));
    EXPECT_EQ(StatoSQ().at(13), QLatin1Char('C'));
    EXPECT_EQ(MaskFormCorrente, nullptr);
}

TEST_P(TestMaskForm, RigaDaRivedereInCalcoloManualeEDichiarazioneVerificata) {
    // The status holds two letters with separate effects: R ticks the box for a row to look at
    // again, M the one for manual calculation. In manual calculation the opening skips the take-up
    // and the calculation but still ends with its last event.
    Riga(14, {QStringLiteral("testo"), QStringLiteral("newstatus")}, {QStringLiteral("Mario"), QStringLiteral("RM")});
    TCodici codici;
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) {
        codici = Codici();
        EXPECT_TRUE(F.CheckBoxDaRivedere.Spuntata);
        EXPECT_TRUE(F.CheckBoxDisabilitaControlli.Spuntata);
        EXPECT_TRUE(F.CheckBoxDisabilitaControlli.Visibile);
        EXPECT_TRUE(F.QuadroDaRivedere() && F.CalcoloManuale());
    });
    EXPECT_EQ(codici, TCodici({MSG_INIT_MASK_FORM, MSG_SETUP_CAMPI, MSG_AFTER_INIT_MASK_FORM}));

    // The status is emptied so that the second opening is an ordinary row. The same short list of
    // events then comes from the verified return alone and not from manual calculation.
    ASSERT_TRUE(UpdateValoreCampo(Tabella(14), QStringLiteral("key1"), CodFisc, {QStringLiteral("newstatus")}, {QString()}));
    ASSERT_TRUE(SetDichiarazioneVerificata(CodFisc, true, false));
    Eventi.clear();
    RisponditoreTest().Azzera();
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        codici = Codici();
        EXPECT_TRUE(F.QuadroSolaConsultazione());
        EXPECT_TRUE(F.TrovaMaskObj(101)->ReadOnly());
        // A consultation mask refuses both typing and saving. The whole phase shows one dialog,
        // the text compared below, so the refusals and the notice must not add up to more.
        EXPECT_FALSE(V.Digita(101, QStringLiteral("x")));
        EXPECT_FALSE(F.SalvaQuadro());
    });
    EXPECT_EQ(codici, TCodici({MSG_INIT_MASK_FORM, MSG_SETUP_CAMPI, MSG_AFTER_INIT_MASK_FORM}));
    EXPECT_EQ(TestiDialoghi(), QStringList({QStringLiteral(
                                   "Quadro di sola consultazione\r\n\r\nPer riattivare il quadro togliere la spunta da \"Verificata\"")}));
}

// The field and selector events as a section receives them: what each carries in wParam and
// lParam, and what the engine does with the answers that count.
TEST_P(TestMaskForm, EventiDeiCampiEDelSelettore) {
    ASSERT_TRUE(UniDB->CreaTabella(86, {}, {}, false, false));
    Riga(86, {QStringLiteral("key2"), QStringLiteral("descr")}, {1, QStringLiteral("Rata")});
    using TPasso = std::function<void(TMaskForm& F, TVistaMaskFormTest& V)>;
    // One row for each event: Msg is the event that gets Risposta, Azione is what the user does,
    // Atteso is the event to find in the log with its two parameters. Effetto checks the mask
    // while it is still open; it is null where the answer has no consequence to look at.
    struct TCaso {
        const char* Nome;
        quint32 Msg;
        qint32 Risposta;
        TPasso Azione;
        TEvento Atteso;
        std::function<bool(TMaskForm& F, TVistaMaskFormTest& V)> Effetto;
    };
    const auto campo = [](TMaskForm& F, int IdMask) { return F.TrovaMaskObj(IdMask); };
    // Returns a step to be run later, once the case has opened its mask. The id is captured by
    // value because the call that supplied it has ended by then.
    const auto entra = [campo](int IdMask) {
        return [campo, IdMask](TMaskForm& F, TVistaMaskFormTest& V) { V.ImpostaFocus(cmCampo, campo(F, IdMask)); };
    };
    const TCaso casi[] = {
        {"60 risposto 1: campo di sola lettura", MSG_ON_ENTER, 1, entra(101), {MSG_ON_ENTER, 101, 0},
         [campo](TMaskForm& F, TVistaMaskFormTest&) { return campo(F, 101)->ReadOnly(); }},
        {"60 risposto 0: campo scrivibile", MSG_ON_ENTER, 0, entra(101), {MSG_ON_ENTER, 101, 0},
         [campo](TMaskForm& F, TVistaMaskFormTest&) { return !campo(F, 101)->ReadOnly(); }},
        {"61 all'uscita, poi 92", MSG_ON_EXIT, 0,
         [entra](TMaskForm& F, TVistaMaskFormTest& V) {
             // A field must hold the focus before it can lose it, so 101 is entered first and 109
             // then takes over. The event expected is the exit of 101, not the entry into 109.
             entra(101)(F, V);
             V.ImpostaFocus(cmCampo, F.TrovaMaskObj(109));
         },
         {MSG_ON_EXIT, 101, 0}, nullptr},
        {"62 con il tasto", MSG_ON_KEY_DOWN, 0,
         [campo](TMaskForm& F, TVistaMaskFormTest&) {
             quint16 tasto = 'A';
             campo(F, 109)->HandleOnKeyDown(tasto, Qt::NoModifier);
         },
         {MSG_ON_KEY_DOWN, 109, 'A'}, nullptr},
        {"63 con l'indice del bottone", MSG_ON_CLICK_EDIT_BUTTON, 0,
         [campo](TMaskForm& F, TVistaMaskFormTest&) {
             // Two buttons are added so that the click can be made on index 1. With a single
             // button the index would be 0, the same lParam that events without a second parameter
             // carry.
             AddMaskEditButton(109, VK_F6, 0, QStringLiteral("primo"));
             AddMaskEditButton(109, VK_F7, 0, QStringLiteral("secondo"));
             campo(F, 109)->HandleOnEditButtonClick(1);
         },
         {MSG_ON_CLICK_EDIT_BUTTON, 109, 1}, nullptr},
        {"64 al clic", MSG_ON_CLICK, 0, [campo](TMaskForm& F, TVistaMaskFormTest&) { campo(F, 101)->HandleOnClick(); },
         {MSG_ON_CLICK, 101, 0}, nullptr},
        {"69 alla chiusura della tendina", MSG_ON_CLOSEUP, 0,
         [campo](TMaskForm& F, TVistaMaskFormTest&) { campo(F, 109)->HandleCloseUp(); }, {MSG_ON_CLOSEUP, 109, 0},
         nullptr},
        {"66 entrando nel selettore", MSG_ON_ENTER_EDIT_EXTERNAL, 0,
         [](TMaskForm&, TVistaMaskFormTest& V) { V.ImpostaFocus(cmSelezione, nullptr); },
         {MSG_ON_ENTER_EDIT_EXTERNAL, 0, 0}, nullptr},
        {"65 risposto 1: il focus resta nel selettore", MSG_ON_EXIT_EDIT_EXTERNAL, 1,
         [entra](TMaskForm& F, TVistaMaskFormTest& V) {
             // The selector has to have the focus before the attempt to enter 101. The answer 1
             // holds the focus there, and the next case repeats the same steps with 0 and finds it
             // in a field.
             V.ImpostaFocus(cmSelezione, nullptr);
             entra(101)(F, V);
         },
         {MSG_ON_EXIT_EDIT_EXTERNAL, 0, 0},
         [](TMaskForm&, TVistaMaskFormTest& V) { return V.HaFocus(cmSelezione); }},
        {"65 risposto 0: il focus passa", MSG_ON_EXIT_EDIT_EXTERNAL, 0,
         [entra](TMaskForm& F, TVistaMaskFormTest& V) {
             V.ImpostaFocus(cmSelezione, nullptr);
             entra(101)(F, V);
         },
         {MSG_ON_EXIT_EDIT_EXTERNAL, 0, 0}, [](TMaskForm&, TVistaMaskFormTest& V) { return V.HaFocus(cmCampo); }},
    };
    for (const TCaso& c : casi) {
        // Answers are kept from one opening to the next. Without clearing them, the 1 that makes
        // 101 read-only would still apply in the following cases.
        Risposte.clear();
        Risposte[c.Msg] = c.Risposta;
        bool effetto = true;
        qsizetype prima = 0;
        Apri(86, [&](TMaskForm& F, TVistaMaskFormTest& V) {
            // Each case starts from the key editor, outside the fields and the selector, so that
            // entering one of them is a real change of focus and its event falls after the
            // position noted on the next line.
            V.ImpostaFocus(cmInfoKey1, nullptr);
            prima = Eventi.size();
            c.Azione(F, V);
            if (c.Effetto)
                effetto = c.Effetto(F, V);
        });
        const QList<TEvento> dopo = Eventi.mid(prima);
        // Takes the first event with the expected code, whatever comes before it, since one user
        // action can send several. The fatal check that follows protects the reads through the
        // iterator.
        const auto trovato = std::find_if(dopo.begin(), dopo.end(), [&](const TEvento& e) { return e.Msg == c.Atteso.Msg; });
        ASSERT_NE(trovato, dopo.end()) << c.Nome;
        EXPECT_EQ(trovato->wParam, c.Atteso.wParam) << c.Nome;
        EXPECT_EQ(trovato->lParam, c.Atteso.lParam) << c.Nome;
        EXPECT_TRUE(effetto) << c.Nome;
        if (c.Msg == MSG_ON_EXIT) {
            // The calculation must be the very next event after the exit, with nothing in between,
            // and it carries the field left, 101, not 109, which is being entered.
            ASSERT_NE(trovato + 1, dopo.end()) << c.Nome;
            EXPECT_EQ((trovato + 1)->Msg, MSG_CALCOLO) << c.Nome;
            EXPECT_EQ((trovato + 1)->wParam, 101) << c.Nome;
        }
    }
}

// The row events carry no element: the section reads it from field 15, in a window as in a
// recalculation. 79 comes only for a row whose visible fields are all empty.
TEST_P(TestMaskForm, EventiDellaRigaConLElementoNelCampo15) {
    Elementi({1, 2});
    // Element 2 loses its one filled field, so it counts as empty while element 1 does not. That
    // is why message 79 appears for 2 alone in the list of the recalculation.
    ASSERT_TRUE(UpdateValoreCampo(Tabella(11), QStringLiteral("key2"), 2, {QStringLiteral("a")}, {QString()}));
    QList<std::pair<quint32, int>> visti;
    Azione = [&](const TEvento& e) {
        // Two ranges of message codes cover the row events and the set-up, take-up and
        // calculation. Message 98, which a recalculation also sends, is outside both, as are the
        // entry and exit of fields, so the expected lists do not contain them.
        if ((e.Msg >= MSG_ON_SAVE_DB_INIT_TRANSACTION && e.Msg <= MSG_ON_QUADRO_VUOTO) ||
            (e.Msg >= MSG_SETUP_CAMPI && e.Msg <= MSG_CALCOLO))
            visti.append({e.Msg, GetMaskInteger(15)});
    };
    using TVisti = QList<std::pair<quint32, int>>;
    // Answering 1 lets the empty element through to its after-save event. In the window below
    // there is no such answer, so the save stops at message 79, returns false and tells the user
    // that no field is filled in.
    Risposte[MSG_ON_QUADRO_VUOTO] = 1;
    ASSERT_TRUE(Ricalcola(11));
    EXPECT_EQ(visti, (TVisti{{MSG_SETUP_CAMPI, 1}, {MSG_DORIPRESA, 1}, {MSG_CALCOLO, 1}, {MSG_ON_SAVE_DB_RICALCOLO, 1},
                             {MSG_ON_AFTER_SAVE_DB_RICALCOLO, 1}, {MSG_SETUP_CAMPI, 2}, {MSG_DORIPRESA, 2},
                             {MSG_CALCOLO, 2}, {MSG_ON_SAVE_DB_RICALCOLO, 2}, {MSG_ON_QUADRO_VUOTO, 2},
                             {MSG_ON_AFTER_SAVE_DB_RICALCOLO, 2}}));

    Risposte.clear();
    // Chooses the element the window opens on. Opening sends its own events, which is why the
    // record is cleared as the first step inside.
    PrgConf.CurrDich.Elemento = 2;
    TVisti vuota, salva, cancella;
    Apri(11, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        visti.clear();
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        // Takes the record and leaves it empty in one step, so that each phase starts counting
        // from nothing. The same is done after the successful save.
        vuota = std::exchange(visti, {});
        ASSERT_TRUE(V.Digita(101, QStringLiteral("A2")));
        EXPECT_TRUE(F.SalvaMaschera(false, true));
        salva = std::exchange(visti, {});
        RisponditoreTest().AccodaRisultato(PulsanteSi);
        EXPECT_TRUE(F.CancellaElemento());
        // The reload's set-up comes before the element to show is chosen.
        for (const auto& [Msg, Elemento] : visti)
            if (Msg != MSG_SETUP_CAMPI)
                cancella.append({Msg, Elemento});
    });
    EXPECT_EQ(vuota, (TVisti{{MSG_ON_SAVE_DB, 2}, {MSG_ON_QUADRO_VUOTO, 2}}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nessun campo compilato.\r\nIl quadro non verrà salvato.")));
    EXPECT_EQ(salva, (TVisti{{MSG_CALCOLO, 2}, {MSG_ON_SAVE_DB, 2}, {MSG_ON_SAVE_DB_INIT_TRANSACTION, 2},
                             {MSG_ON_AFTER_SAVE_DB, 2}, {MSG_SETUP_CAMPI, 2}, {MSG_DORIPRESA, 2}, {MSG_CALCOLO, 2}}));
    // The two deletion events still find element 2 in field 15. Once it is gone the window falls
    // back to the element that remains, so the take-up and the calculation already read 1.
    EXPECT_EQ(cancella,
              (TVisti{{MSG_ON_DELETE_DB, 2}, {MSG_ON_AFTER_DELETE_DB, 2}, {MSG_DORIPRESA, 1}, {MSG_CALCOLO, 1}}));
}

// ---------------------------------------------------------------------------------------------
// Recalculation

TEST_P(TestMaskForm, RicalcoloDiTreElementiSenzaFinestraETransazione) {
    Elementi({1, 2, 3});
    QList<bool> inTransazione;
    QList<int> elementi;
    QStringList piediTutti;
    // Needed by the callback below, which reads the label of the progress window through
    // MaskFormCorrente. The flag is turned off again further down, together with the removal of
    // that callback.
    PrgConf.ShowProgressMaskForm = true;
    Azione = [&](const TEvento& e) {
        if (e.Msg == MSG_ON_SAVE_DB_RICALCOLO || e.Msg == MSG_ON_AFTER_SAVE_DB_RICALCOLO)
            inTransazione << UniDB->Connessione()->InTransaction();
        if (e.Msg == MSG_CALCOLO)
            elementi << GetMaskInteger(15);
        if (e.Msg == MSG_SETUP_CAMPI)
            piediTutti << MaskFormCorrente->ProgressForm->LabelFooter->text();
    };
    AscoltaChiusure();
    ASSERT_TRUE(Ricalcola(11));
    // The notice of the closed mask is posted, not sent, so it reaches the main window here. It
    // must be delivered before FreeMainForm takes the window away.
    QCoreApplication::processEvents();
    FreeMainForm();
    const TCodici elemento = {MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_IF_ESEGUI_RICALCOLO, MSG_CALCOLO,
                              MSG_ON_SAVE_DB_RICALCOLO, MSG_ON_AFTER_SAVE_DB_RICALCOLO};
    // The run builds the mask once and frees it once, with six events for each element between: 1
    // + 3 x 6 + 1 = 20 codes. Neither of the two save events finds a transaction open, which gives
    // the six false values below.
    EXPECT_EQ(Codici(), TCodici{MSG_INIT_MASK_FORM} + elemento + elemento + elemento + TCodici{MSG_FREE_MASK_FORM});
    EXPECT_EQ(inTransazione, QList<bool>(6, false));
    EXPECT_EQ(elementi, QList<int>({1, 2, 3}));
    EXPECT_EQ(piediTutti, QStringList({QStringLiteral("Elemento 1 di 3"), QStringLiteral("Elemento 2 di 3"),
                                       QStringLiteral("Elemento 3 di 3")}));
    EXPECT_EQ(Chiuse, (QList<std::pair<qint32, qint32>>{{11, 1}}));
    EXPECT_EQ(RigheQuery(QStringLiteral("select distinct ultmoddate, username from ") + Tabella(11)),
              QStringList({QStringLiteral("202503011015|rossi")}));

    // Only the elements asked for, within those that exist.
    Eventi.clear();
    QStringList piedi;
    Azione = [&](const TEvento& e) {
        if (e.Msg == MSG_SETUP_CAMPI)
            piedi << MaskFormCorrente->ProgressForm->LabelFooter->text();
    };
    // Of the two numbers asked for, 7 does not exist and is passed over without an event or a
    // failure. The footer counts on the list asked for, hence "1 di 2" for element 2.
    ASSERT_TRUE(Ricalcola(11, {2, 7}));
    EXPECT_EQ(Codici(), TCodici{MSG_INIT_MASK_FORM} + elemento + TCodici{MSG_FREE_MASK_FORM});
    EXPECT_EQ(piedi, QStringList({QStringLiteral("Elemento 2 [ 1 di 2 ]")}));
    PrgConf.ShowProgressMaskForm = false;

    // 98 answered 1 skips the computation alone.
    Eventi.clear();
    // The callback still set reads the progress window, which is no longer requested from here on,
    // so it has to go before the next run.
    Azione = nullptr;
    Risposte[MSG_IF_ESEGUI_RICALCOLO] = 1;
    ASSERT_TRUE(Ricalcola(11, {1}));
    EXPECT_EQ(Codici(), TCodici({MSG_INIT_MASK_FORM, MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_IF_ESEGUI_RICALCOLO,
                                 MSG_ON_SAVE_DB_RICALCOLO, MSG_ON_AFTER_SAVE_DB_RICALCOLO, MSG_FREE_MASK_FORM}));
}

TEST_P(TestMaskForm, RicalcoloDiMilleElementiSenzaWidget) {
    QList<int> numeri;
    for (int n = 1; n <= 1000; ++n)
        numeri << n;
    // The thousand inserts share one transaction instead of each having its own. The callback
    // answers true so that the rows are kept.
    ASSERT_TRUE(UniDB->InTransazione([&] {
        Elementi(numeri);
        return true;
    }));
    // A widget left over from before would set the flag at the first event and blame the
    // recalculation, so the test begins by requiring that there is none.
    ASSERT_TRUE(QApplication::allWidgets().isEmpty());
    bool widget = false;
    int vuoti = 0;
    Azione = [&](const TEvento& e) {
        // Once true the flag stays true, so a widget that exists during a single one of the
        // thousands of events is enough to fail the test, even if it is gone at the end.
        widget = widget || !QApplication::allWidgets().isEmpty();
        vuoti += e.Msg == MSG_ON_QUADRO_VUOTO;
        // Each element computes a value from its own number, 1 x 1.5 = 1,5 and 1000 x 1.5 = 1500.
        // Reading back the first and the last shows that fields and row advance together.
        if (e.Msg == MSG_CALCOLO)
            SetMaskFloat(104, GetMaskInteger(15) * 1.5);
    };
    ASSERT_TRUE(Ricalcola(11));
    EXPECT_FALSE(widget);
    EXPECT_EQ(vuoti, 0);
    EXPECT_EQ(Codici().count(MSG_ON_AFTER_SAVE_DB_RICALCOLO), 1000);
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, a, d from ") + Tabella(11) + QStringLiteral(" where key2 in (1, 1000) order by key2")),
              QStringList({QStringLiteral("1|A1|1,5"), QStringLiteral("1000|A1000|1500")}));
}

TEST_P(TestMaskForm, RicalcoloSenzaDescrizioniNeAiuti) {
    CreaTabellaTesto(QStringLiteral("tbgen_regioni"), {{QStringLiteral("key1"), 2}, {QStringLiteral("regione"), 40}},
                     {{QStringLiteral("01"), QStringLiteral("PIEMONTE")}});
    Riga(10, {QStringLiteral("f102"), QStringLiteral("f107")}, {QStringLiteral("01"), QStringLiteral("9999")});
    // Starts recording after the set-up, because the statement that creates tbgen_regioni contains
    // one of the names the loop forbids. The description for code 01 does exist, so a
    // recalculation that looked it up would leave a trace.
    TRegistroSQL registro;
    ASSERT_TRUE(Ricalcola(10));
    for (const QString& t : registro.Testi)
        for (const char* tabella : {"tbgen_", "tbl_file_gen"})
            EXPECT_FALSE(t.contains(QLatin1String(tabella))) << t.toStdString();
    // Shows that the row was really recomputed. Without it, a run that did nothing would also
    // contain no forbidden statement.
    EXPECT_TRUE(Codici().contains(MSG_ON_AFTER_SAVE_DB_RICALCOLO));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

TEST_P(TestMaskForm, RicalcoloDiRigheManualiBuchiENessunaRiga) {
    // No row: nothing is created, no event.
    EXPECT_TRUE(Ricalcola(11));
    EXPECT_TRUE(Ricalcola(14));
    EXPECT_TRUE(Eventi.isEmpty());

    // A number missing among the elements is no failure: the run answers true.
    Elementi({1, 2, 4}, {{2, QStringLiteral("M")}});
    EXPECT_TRUE(Ricalcola(11));
    const TCodici calcolato = {MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_IF_ESEGUI_RICALCOLO, MSG_CALCOLO,
                               MSG_ON_SAVE_DB_RICALCOLO, MSG_ON_AFTER_SAVE_DB_RICALCOLO};
    const TCodici manuale = {MSG_SETUP_CAMPI, MSG_ON_SAVE_DB_RICALCOLO, MSG_ON_AFTER_SAVE_DB_RICALCOLO};
    // Element 3 gets the set-up and nothing else, then the run goes on to 4. The manual element 2
    // skips the take-up, message 98 and the calculation, yet still passes through the two save
    // events and keeps its "M".
    EXPECT_EQ(Codici(), TCodici{MSG_INIT_MASK_FORM} + calcolato + manuale + TCodici{MSG_SETUP_CAMPI} + calcolato +
                            TCodici{MSG_FREE_MASK_FORM});
    ASSERT_EQ(TestiDialoghi().size(), 1);
    EXPECT_TRUE(TestiDialoghi()[0].startsWith(QStringLiteral("Numero elementi = 0\r\nSQL: select * from ") + Tabella(11)));
    EXPECT_TRUE(TestiDialoghi()[0].contains(QStringLiteral("key2 = 3")));
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, newstatus from ") + Tabella(11) + QStringLiteral(" order by key2")),
              QStringList({QStringLiteral("1|"), QStringLiteral("2|M"), QStringLiteral("4|")}));

    // A read that fails is one: the table gone after the first element.
    Azione = [](const TEvento& e) {
        // The table is dropped once element 1 is saved, so the read of the next element is the one
        // that fails. A row not found lets the run answer true; a query that cannot be executed
        // makes it answer false.
        if (e.Msg == MSG_ON_AFTER_SAVE_DB_RICALCOLO && GetMaskInteger(15) == 1) {
            EXPECT_TRUE(EseguiSQL(QStringLiteral("drop table ") + Tabella(11)));
        }
    };
    // The dialog about element 3 is still recorded from the run before and would satisfy the last
    // check by itself.
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Ricalcola(11));
    EXPECT_FALSE(TestiDialoghi().isEmpty());
}

// A section that writes its own row through SQL while it recomputes (its ripresa does) has its
// recomputed values saved; a change another connection makes to the row meanwhile is still no
// one's to overwrite.
TEST_P(TestMaskForm, RicalcoloDellaSezioneCheScriveLaPropriaRiga) {
    Elementi({1, 2, 3});
    // Null in the first run and connected before the second: besides giving access to the
    // database, it tells the callback which of the two situations to play.
    std::unique_ptr<TUniConnection> altra;
    Azione = [&](const TEvento& e) {
        if (e.Msg != MSG_CALCOLO)
            return;
        const int n = GetMaskInteger(15);
        const QString riga = QStringLiteral(" where key1 = \"") + CodFisc + QStringLiteral("\" and key2 = ") + QString::number(n);
        // In the second run element 2 is changed by the other connection alone, while 1 and 3 are
        // still written by the section itself. The condition is built with double quotes for
        // EseguiSQL, and they become single quotes for the statement sent directly on the other
        // connection.
        if (altra && n == 2)
            Esegui(*altra, QStringLiteral("update ") + Tabella(11) + QStringLiteral(" set b = 'altrui'") +
                               QString(riga).replace(u'"', u'\''));
        else
            EXPECT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella(11) + QStringLiteral(" set c = \"propria\"") + riga));
        SetMaskFloat(104, n * 2.5 + (altra ? 100 : 0));
    };
    EXPECT_TRUE(Ricalcola(11));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, d from ") + Tabella(11) + QStringLiteral(" order by key2")),
              QStringList({QStringLiteral("1|2,5"), QStringLiteral("2|5"), QStringLiteral("3|7,5")}));

    altra = NuovaConnessione();
    // The conflict on element 2 makes the run answer false but does not stop it: 1 and 3 are saved
    // with 102,5 and 107,5. Element 2 keeps the other connection's "altrui" and the 5 computed by
    // the first run.
    EXPECT_FALSE(Ricalcola(11));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Il ricalcolo del quadro non è stato salvato.\r\nDopo la lettura di "
                                               "questo quadro, un'altra postazione lo ha modificato")))
        << MessaggiMostrati();
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, b, d from ") + Tabella(11) + QStringLiteral(" order by key2")),
              QStringList({QStringLiteral("1||102,5"), QStringLiteral("2|altrui|5"), QStringLiteral("3||107,5")}));
}

// A series of recomputes keeps one mask for every return: what the section set up on it for one
// return (a field hidden, one disabled, one made compulsory, the edit mode) and a failed save of
// that return never reach the next, which finds the mask as built and computes as it would alone.
TEST_P(TestMaskForm, InUnaSerieOgniDichiarazioneTrovaLaMascheraComeCostruita) {
    const QString altra = QStringLiteral("VRDGPP85M10F205V");
    Riga(14, {QStringLiteral("key1"), QStringLiteral("testo")}, {CodFisc, QStringLiteral("SPECIALE")});
    Riga(14, {QStringLiteral("key1"), QStringLiteral("testo")}, {altra, QStringLiteral("ORDINARIO")});
    // A picture of the mask as one return finds it. The defaulted comparison also supplies
    // equality, which lets the two lists of pictures be compared in one go.
    struct TVisto {
        bool Visibile, Abilitato, Obbligatorio;
        TEditMode Modo;
        auto operator<=>(const TVisto&) const = default;
    };
    QList<TVisto> visti;
    Azione = [&](const TEvento& e) {
        TMaskForm& f = *MaskFormCorrente;
        if (e.Msg == MSG_DORIPRESA) {
            // Taken before the changes below, so it shows the state the return finds and not the
            // one it leaves. Taken afterwards, the first return's own settings would appear in its
            // picture.
            visti << TVisto{f.TrovaMaskObj(102)->Visible(), f.TrovaMaskObj(103)->Enabled(),
                            f.TrovaMaskObj(107)->Obbligatorio(), f.EditMode()};
            // What the first return's data make the section set up on the mask.
            if (GetMaskString(101).trimmed() == QLatin1String("SPECIALE")) {
                SetMaskVisible({102}, false);
                EnableMaskField(103, false);
                SetMaskObbligatorio({107}, true);
            }
        }
    };
    // The first return's save fails after its row is written.
    Risposte[MSG_ON_AFTER_SAVE_DB_RICALCOLO] = 2;
    const auto ricalcola = [&](const QString& Codice) {
        PrgConf.CurrDich.CodFiscEsteso = Codice;
        PrgConf.CurrDich.CodFiscReale = Codice;
        return Ricalcola(14);
    };
    // Each return alone, on a mask of its own.
    EXPECT_FALSE(ricalcola(CodFisc));
    Risposte.clear();
    EXPECT_TRUE(ricalcola(altra));
    // The two returns computed separately give the reference. The record is then cleared, and the
    // same two are run again in the same order, with the same failing save for the first.
    const QList<TVisto> soli = visti;
    ASSERT_EQ(soli.size(), 2);
    visti.clear();

    // The series lasts as long as this object, so it is created after the reference runs and must
    // stay alive through both recomputes. The count of one mask built further on confirms that the
    // second return really reused the first one's.
    const TSerieMaschereRicalcolo serie;
    Risposte[MSG_ON_AFTER_SAVE_DB_RICALCOLO] = 2;
    EXPECT_FALSE(ricalcola(CodFisc));
    Risposte.clear();
    EXPECT_TRUE(ricalcola(altra)) << "the failure of the return before is not this one's";
    EXPECT_EQ(serie.Costruite(), 1);
    EXPECT_TRUE(visti == soli);
    // The code of the return is shared configuration, changed by the helper above; it is put back
    // to the fixture's own.
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = CodFisc;
}

// A section that saves its row from MSG_CALCOLO right after its ripresa (as RN does): the save and
// its reload run inside the event and store the values, in a recalculation and in a window.
TEST_P(TestMaskForm, SalvaMaskFormNelCalcoloDopoLaRipresa) {
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("Mario")});
    QList<bool> salvati;
    bool ripresa = false;
    int valore = 321;
    Azione = [&](const TEvento& e) {
        if (e.Msg == MSG_DORIPRESA)
            ripresa = true;
        else if (e.Msg == MSG_CALCOLO && ripresa) {
            // Lowered before the save, which runs inside this same event. The expected list holds
            // two saves, one for the recalculation and one for the window, so the reload within a
            // save must not lead the section to save again.
            ripresa = false;
            SetMaskFloat(102, valore);
            salvati << SalvaMaskForm();
        }
    };
    const auto importo = [this] { return RigheQuery(QStringLiteral("select importo from ") + Tabella(14)); };
    ASSERT_TRUE(Ricalcola(14));
    EXPECT_EQ(importo(), QStringList({QStringLiteral("321")}));
    // A value different from the first run's, so that finding 654 in the table proves the window's
    // save and not what the recalculation left there.
    valore = 654;
    bool modificato = true;
    ASSERT_TRUE(Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) { modificato = F.QuadroModificato(); }));
    EXPECT_EQ(importo(), QStringList({QStringLiteral("654")}));
    EXPECT_FALSE(modificato);
    EXPECT_EQ(salvati, QList<bool>({true, true}));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

TEST_P(TestMaskForm, RicalcoloConLaTabellaTenutaDaUnAltraPostazione) {
    Elementi({1, 2});
    auto altra = AltraPostazione();
    // For "start tbl" the answer 0 means the table was granted and 1 that it was refused. While
    // the other station holds it the recalculation answers false before building a mask, so the
    // section receives no event at all.
    ASSERT_EQ(altra->Comando(QStringLiteral("start tbl ") + Tabella(11) + QStringLiteral(" Import")), 0);
    EXPECT_FALSE(Ricalcola(11));
    EXPECT_TRUE(Eventi.isEmpty());
    // The run holds the table for itself until it ends.
    ASSERT_EQ(altra->Comando(QStringLiteral("end tbl ") + Tabella(11)), 1);
    long long durante = -1;
    Azione = [&](const TEvento& e) {
        // The other station tries once, after the first element is saved, since durante is
        // negative only until then. It is refused in the middle of the run and gets the table with
        // the same command after the end.
        if (e.Msg == MSG_ON_AFTER_SAVE_DB_RICALCOLO && durante < 0)
            durante = altra->Comando(QStringLiteral("start tbl ") + Tabella(11) + QStringLiteral(" Import"));
    };
    EXPECT_TRUE(Ricalcola(11));
    EXPECT_EQ(durante, 1);
    EXPECT_EQ(altra->Comando(QStringLiteral("start tbl ") + Tabella(11) + QStringLiteral(" Import")), 0);
}

// ---------------------------------------------------------------------------------------------
// Entries, nesting and failing callbacks

TEST_P(TestMaskForm, RifiutiDelleEntrateLascianoLaMascheraCorrente) {
    // Constructing a mask is enough to make it the current one. It plays the mask already open,
    // which each refused entry must leave in place as MaskFormCorrente.
    TMaskForm esterna;
    ASSERT_EQ(MaskFormCorrente, &esterna);
    struct TCaso {
        const char* Nome;
        std::function<bool()> Apri;
        QString Messaggio;
    };
    const TCaso casi[] = {
        {"callback nulla", [] { return CreateMaskForm(14, {}, {}, nullptr, {}); },
         QStringLiteral("Errore nella funzione: CreateMaskForm\r\nHandleEvent = nil")},
        {"ricalcolo fuori SQ", [this] { return Ricalcola(0); },
         QStringLiteral("Errore nella funzione: CreateMaskForm\r\nQuadro fuori SQ e ricalcolo?")},
        {"IdRes senza definizione", [this] { return Apri(77, {}); },
         QStringLiteral("Errore nella funzione: CreateMaskForm\r\nIdRes: 77 non trovato")},
    };
    for (const TCaso& c : casi) {
        // Dialogs are cleared for each case, so the message found belongs to the entry just
        // refused and not to the one before it.
        RisponditoreTest().Azzera();
        EXPECT_FALSE(c.Apri()) << c.Nome;
        EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << c.Nome << "\n" << MessaggiMostrati();
        EXPECT_EQ(MaskFormCorrente, &esterna) << c.Nome;
    }
    // Without the window's unit a mask cannot be shown, and says so.
    TVistaMaskFormTest::Disinstalla();
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Apri(14, {}));
    EXPECT_EQ(TestiDialoghi(), QStringList({QStringLiteral("Finestra della maschera: non disponibile")}));
    EXPECT_EQ(MaskFormCorrente, &esterna);
    // Holds for all the refusals together: each happens before the section is told anything, the
    // initial event included.
    EXPECT_TRUE(Eventi.isEmpty());
}

TEST_P(TestMaskForm, RicalcoloDentroUnEventoEMascheraCorrente) {
    Riga(19, {QStringLiteral("reddito")}, {100});
    QList<int> correnti;
    int dopo = -1;
    Azione = [&](const TEvento& e) {
        if (MaskFormCorrente)
            correnti << MaskFormCorrente->CurrIdRes;
        if (e.Msg == MSG_AFTER_INIT_MASK_FORM && MaskFormCorrente->CurrIdRes == 14) {
            // Forgets the events of mask 14 up to this point, so the first id recorded afterwards
            // is that of the nested recalculation's first event. It must be 19 already, and once
            // Ricalcola returns GetMaskIdRes answers 14 again.
            correnti.clear();
            EXPECT_TRUE(Ricalcola(19));
            dopo = GetMaskIdRes();
        }
    };
    EXPECT_TRUE(Apri(14, {}));
    ASSERT_FALSE(correnti.isEmpty());
    EXPECT_EQ(correnti.first(), 19);
    EXPECT_EQ(dopo, 14);
}

// Another mask's save makes an outer mask take up values (1126): its section works on its own
// fields while the event lasts, and the mask that saved is current again afterwards, also when
// the section fails in the middle.
TEST_P(TestMaskForm, LaRipresaDopoIlSalvataggioDiUnAltraMascheraAgisceSullaPropria) {
    Riga(19, {QStringLiteral("reddito")}, {100});
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("Mario")});
    bool dopoSalvataggio = false;
    bool lancia = false;
    QList<int> correnti;
    // The outer mask has a callback of its own because the fixture's serves the inner masks opened
    // with Apri. The flag limits it to the take-up caused by the inner save and leaves out the one
    // of its own opening.
    const THandleEventCallBack sezione19 = [&](quint32 Msg, qint32, qint32, THandleEventParams&) -> qint32 {
        if (Msg == MSG_DORIPRESA && dopoSalvataggio) {
            correnti << GetMaskIdRes();
            // Both masks have a field 101. If the mask that saved were still the current one here,
            // this would overwrite the name just typed in it instead of the outer mask's amount.
            SetMaskString(101, QStringLiteral("250"));
            if (lancia)
                throw std::runtime_error("guasto nella ripresa");
        }
        return 0;
    };
    QStringList valori;
    TVistaMaskFormTest::Accoda([&](TMaskForm& Esterna, TVistaMaskFormTest&) {
        // The first pass lets the section finish, the second makes it throw after it has written
        // its field. In both the inner mask must be current again as soon as the save returns, and
        // the save itself still succeeds.
        for (const bool l : {false, true}) {
            lancia = l;
            Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
                ASSERT_TRUE(V.Digita(101, l ? QStringLiteral("Carlo") : QStringLiteral("Luigi")));
                dopoSalvataggio = true;
                EXPECT_TRUE(F.SalvaMaschera(false, true));
                dopoSalvataggio = false;
                EXPECT_EQ(MaskFormCorrente, &F);
                valori << F.TrovaMaskObj(101)->AsString();
            });
        }
        // Read after both passes: the "250" written as text comes back as "250,00" in the amount
        // field of mask 19, while the two inner masks kept "Luigi" and "Carlo".
        valori << Esterna.TrovaMaskObj(101)->AsString();
        EXPECT_EQ(MaskFormCorrente, &Esterna);
    });
    ASSERT_TRUE(CreateMaskForm(19, {}, {}, sezione19, {}));
    EXPECT_EQ(correnti, QList<int>({19, 19}));
    // The field written is the outer mask's; the mask that saved keeps what was typed.
    EXPECT_EQ(valori, QStringList({QStringLiteral("Luigi"), QStringLiteral("Carlo"), QStringLiteral("250,00")}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("guasto nella ripresa"))) << MessaggiMostrati();
    EXPECT_EQ(MaskFormCorrente, nullptr);
}

// Message 1176 presses a command button only as the user could: enabled and visible.
TEST_P(TestMaskForm, Il1176PremeSoloUnBottoneVisibileEAbilitato) {
    struct TCaso {
        const char* Nome;
        bool Visibile;
        bool Abilitato;
        bool Cancella;
    };
    const TCaso casi[] = {
        {"nascosto", false, true, false},
        {"disabilitato", true, false, false},
        {"visibile e abilitato", true, true, true},
    };
    for (const TCaso& c : casi) {
        // The last case deletes the row, so each case puts its own back before it starts.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(14)));
        Riga(14, {QStringLiteral("testo")}, {QStringLiteral("Mario")});
        RisponditoreTest().Azzera();
        // The confirmation is queued in every case, also where none should be asked. A hidden or
        // disabled button that was pressed all the same would then delete the row, and the check
        // on the table would catch it.
        RisponditoreTest().AccodaRisultato(PulsanteSi);
        Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) {
            MostraBottoniMaskForm({bmCancella}, c.Visibile);
            AbilitaBottoniMaskForm({bmCancella}, c.Abilitato);
            F.MessaggioPrivato(WM_MASKFORM_PREMI_BOTTONE, bmCancella);
        });
        EXPECT_EQ(RigheQuery(QStringLiteral("select testo from ") + Tabella(14)).isEmpty(), c.Cancella) << c.Nome;
        EXPECT_EQ(DialogoMostrato(QStringLiteral("Si conferma la cancellazione?")), c.Cancella) << c.Nome;
    }
}

// A field its definition makes read-only holds what the section computes; with the checks off
// (manual calculation) the section computes nothing, and the user may type over it.
TEST_P(TestMaskForm, InCalcoloManualeUnCampoCalcolatoSiScrive) {
    ASSERT_TRUE(UniDB->CreaTabella(86, {}, {}, false, false));
    // Element 1 is stored in manual calculation and element 2 is not, so moving between them
    // changes the mode of the same open window.
    Riga(86, {QStringLiteral("key2"), QStringLiteral("descr"), QStringLiteral("newstatus")},
         {1, QStringLiteral("Prima"), QStringLiteral("M")});
    Riga(86, {QStringLiteral("key2"), QStringLiteral("descr")}, {2, QStringLiteral("Seconda")});
    QList<bool> scrivibile;
    Apri(86, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        // Whether the computed field takes typing once entered.
        const auto entra = [&] {
            TMaskObj* c = F.TrovaMaskObj(110);
            // Whether the field takes typing is settled when it is entered, so 101 gets the focus
            // first and 110 is entered anew at each call. Asking again without leaving it would
            // not show a change of mode.
            EXPECT_TRUE(V.ImpostaFocus(cmCampo, F.TrovaMaskObj(101)));
            EXPECT_TRUE(V.ImpostaFocus(cmCampo, c));
            scrivibile << !c->ReadOnly();
        };
        ASSERT_TRUE(F.CalcoloManuale());
        entra();
        EXPECT_EQ(F.PannelliStato[2], QString());
        // Switching to element 2 leaves manual calculation, and the field refuses typing. Ticking
        // the box by hand afterwards opens it again on the same element, which gives the sequence
        // true, false, true.
        V.DigitaSelezione(QStringLiteral("2"));
        ASSERT_FALSE(F.CalcoloManuale());
        entra();
        EXPECT_EQ(F.PannelliStato[2], QStringLiteral("Campo di sola lettura"));
        F.CheckBoxDisabilitaControlliCambiata(true);
        entra();
    });
    EXPECT_EQ(scrivibile, QList<bool>({true, false, true}));
    EXPECT_TRUE(WParam(Eventi, MSG_ON_ENTER).contains(110));
}

// The main window hears of closed masks once the last window of a nesting closes: the inner one
// closing while the outer stays open posts nothing.
TEST_P(TestMaskForm, Il1125SoloQuandoChiudeLaMascheraEsterna) {
    AscoltaChiusure();
    qsizetype dopoInterna = -1;
    ASSERT_TRUE(Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        Apri(19, {});
        // Gives a notice posted by the inner mask the chance to arrive before the count is taken.
        // Without this the count would be 0 even if one had been posted.
        QCoreApplication::processEvents();
        dopoInterna = Chiuse.size();
    }));
    QCoreApplication::processEvents();
    FreeMainForm();
    EXPECT_EQ(dopoInterna, 0);
    // A single entry, for mask 14, with 0 in second place because a window was closed and not a
    // recalculation.
    EXPECT_EQ(Chiuse, (QList<std::pair<qint32, qint32>>{{14, 0}}));
}

TEST_P(TestMaskForm, CallbackCheSollevaRiportaLoStatoERisponde0) {
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("Mario")});
    Azione = [](const TEvento& e) {
        if (e.Msg == MSG_CALCOLO)
            throw std::runtime_error("guasto nel calcolo");
    };
    // The answer the section would give if it did not throw. Getting 0 from DoHandleEvent instead
    // of 7 shows that the prepared answer is dropped when the callback fails.
    Risposte[MSG_CALCOLO] = 7;
    qint32 risposta = -1;
    // The section throws on each calculation, the one of the opening included, and the mask still
    // opens far enough to run this script. The direct call is what lets the test see the answer
    // and gives the report its WParam of 101.
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) { risposta = F.DoHandleEvent(MSG_CALCOLO, 101, 0); });
    EXPECT_EQ(risposta, 0);
    for (const char* parte : {"guasto nel calcolo", "DoHandleEvent (TMaskForm)", "Quadro: Quadro di prova",
                              "Messaggio: MSG_CALCOLO", "WParam: 101", "Key1: RSSMRA80A01H501U",
                              "Edit mode: Modifica"})
        EXPECT_TRUE(DialogoMostrato(QLatin1String(parte))) << parte << "\n" << MessaggiMostrati();
}

} // namespace
