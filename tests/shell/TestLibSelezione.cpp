// The taxpayer panel: selection of the taxpayer under its shared-key lock, the section tree with
// its states, the verified mark, the notes and the lists, on both engines, driven offscreen.

#include "database/definizioni/LibFileTabelle.h"
#include "tests/support/PercorsiBuild.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "framework/LibRibbon.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibMainForm.h"
#include "shell/LibNoteForm.h"
#include "shell/LibProcedureInstallate.h"
#include "shell/LibRecenti.h"
#include "shell/LibSelezione.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/FixtureShell.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/Tastiera.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QHeaderView>
#include <QTextDocumentFragment>
#include <QThread>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The peer takes its locks with these words and the panel's own request shows them too, so the
// wait test compares both t.Info and the "Dettaglio=" line with this one constant.
const QString InfoLock = QString::fromUtf8(InfoLockStatoQuadri);

// Reduces the dialogs to their texts in the order they were shown, so that one comparison checks
// number, order and wording together; an empty list demands that nothing was said. The selection
// has a Testi() of its own, which is something else: the texts it shows for box, name and header.
QStringList Testi(const std::vector<TRichiestaDialogo>& Dialoghi) {
    QStringList t;
    for (const TRichiestaDialogo& d : Dialoghi)
        t << d.Testo;
    return t;
}

// A legend entry's words, after its dot; "colore errato: " before them when the dot lacks the
// colour in which the tree draws the state.
QString VoceLegenda(const QLabel* Voce, int Immagine) {
    // The label holds rich text. Its plain form is cut at the first dot, so "● Compilati(2)"
    // becomes "Compilati(2)"; a label without a dot yields an empty string and fails the
    // comparison.
    const QString testo = QTextDocumentFragment::fromHtml(Voce->text()).toPlainText();
    // The colour is looked for in the raw markup, because the conversion to plain text has lost
    // it. QColor::name() gives "#rrggbb" in lower case, so the legend has to spell the colour that
    // way to be found.
    const bool colore = Voce->text().contains(ColoreStatoQuadro(Immagine).name());
    // A wrong colour comes back as part of the text rather than as a separate check: the caller's
    // single EXPECT_EQ then fails and prints which of the two, colour or words, is at fault.
    return (colore ? QString() : QStringLiteral("colore errato: ")) +
           testo.section(QChar(0x25CF), 1).trimmed();
}

// Drives TPannelloSQ on loose widgets, without the main window. Prepara fills W with the widgets,
// builds the panel on them and loads tree and lookup; a test then types through Seleziona or
// through events and reads the result from the widgets, from PrgConf.CurrDich, from Eventi and
// from the dialogs recorded by RisponditoreTest().
class TestSelezione : public ModelloSelezione {
protected:
    void Prepara() override {
        // A fatal assertion leaves just the function it stands in. Without this wrapper a failed
        // base preparation would go on building the panel on data that is not there.
        ASSERT_NO_FATAL_FAILURE(ModelloSelezione::Prepara());
        // Parent of the widgets created below: deleting it deletes them as well, so the raw
        // pointers in W are dead once Finestra is reset.
        Finestra = std::make_unique<QWidget>();
        W.PanelSQ = Finestra.get();
        W.LabelHeader = new QLabel(Finestra.get());
        W.EditGruppo = new QComboBox(Finestra.get());
        // Both boxes must be editable before the panel sees them: setEditText has no effect on a
        // box that is not, and lineEdit(), which the tests use, would be null.
        W.EditGruppo->setEditable(true);
        W.EditDich = new QComboBox(Finestra.get());
        W.EditDich->setEditable(true);
        W.LabelSottoDich = new QLabel(Finestra.get());
        W.CheckVerificata = new QCheckBox(Finestra.get());
        W.LabelVerificata = new QLabel(Finestra.get());
        W.LabelVerificataDa = new QLabel(Finestra.get());
        W.MemoAppunti = new QPlainTextEdit(Finestra.get());
        W.TreeListQuadri = new QTreeWidget(Finestra.get());
        W.TreeListQuadri->setColumnCount(3);
        // The loop runs over the addresses of the legend's pointers, since it has to write the new
        // labels into W itself; a loop over the pointers would fill copies and leave W as it was.
        for (QLabel** l : {&W.Legenda.Vuoti, &W.Legenda.Compilati, &W.Legenda.DaRivedere,
                           &W.Legenda.DaRicalcolare, &W.Legenda.AnnoPrecedente})
            *l = new QLabel(Finestra.get());
        // Built after the pointers of W are set. The panel's messages go to Prodotto, which plays
        // the product: tests read what it received in Eventi and make it refuse a message by
        // putting -1 in Risposte.
        Pannello = std::make_unique<TPannelloSQ>(
            W, [this](quint32 Msg, qint32 wParam, qint32 lParam) { return Prodotto(Msg, wParam, lParam); });
        // Fatal on purpose: Nodo dereferences the tree's groups without a check, so with an empty
        // tree the tests that use it would crash instead of failing.
        ASSERT_TRUE(Pannello->CaricaAlberoQuadri());
        Pannello->Selezione().AggiornaLookupAnagraficaDichiarante();
        // Drops what the preparation may have said, so that a test counts dialogs from zero.
        RisponditoreTest().Azzera();
    }

    // Takes things down in the reverse of their dependence: a main window that a test left open,
    // then the panel, then the widgets the panel works on, and the base's data last. With Finestra
    // deleted before Pannello, the panel would be destroyed while holding pointers to widgets
    // already gone.
    void Riordina() override {
        if (MainForm)
            FreeMainForm();
        Pannello.reset();
        Finestra.reset();
        ModelloSelezione::Riordina();
    }

    // Types into the box and validates in one call, without the key and focus events that tests of
    // the desktop's behaviour send themselves. The defaults are those of a user at the box:
    // dialogs are shown and a missing return is asked about. It returns what the validation
    // answered.
    bool Seleziona(const QString& Testo, bool Silenzioso = false, bool ChiediCreazione = true) {
        W.EditDich->setEditText(Testo);
        return Pannello->Selezione().ConvalidaDichiarante(Silenzioso, ChiediCreazione);
    }

    // Starts a second lock client on the same database and the same semaphore file, but under
    // another user and computer name, so that its locks count as those of another workstation. The
    // caller owns it and sends it text commands; the integer answers are compared with 1 or with
    // the lr constants.
    std::unique_ptr<TLockPeer> AvviaPeer() {
        auto p = std::make_unique<TLockPeer>(
            QStringList{Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
            QStringLiteral("luigi"), QStringLiteral("pc2"),
            Cartella.Percorso(QStringLiteral("semaforo.txt")));
        // EXPECT rather than ASSERT, because a function that returns a value cannot contain a
        // fatal assertion.
        EXPECT_EQ(p->Comando(QStringLiteral("init")), 1);
        return p;
    }

    QTreeWidgetItem* Nodo(int Gruppo, int Riga) const {
        return W.TreeListQuadri->topLevelItem(Gruppo)->child(Riga);
    }

    // Declared before Pannello, so that even without Riordina the panel would be destroyed first:
    // members go in the reverse order of their declaration.
    std::unique_ptr<QWidget> Finestra;
    TWidgetPannelloSQ W;
    std::unique_ptr<TPannelloSQ> Pannello;
};

// TEST_P bodies run only for a fixture that has been instantiated, so a new fixture needs a line
// like this one too.
ZOV_SU_ENTRAMBI_I_MOTORI(TestSelezione);

// ---------------------------------------------------------------------------------------------
// The selection without widgets

class TestSelezioneSenzaFinestre : public ModelloSelezione {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(ModelloSelezione::Prepara());
        // Adds a second return of the same person under an extended key, with a surname of its
        // own. It tells apart what is read from the return ("Rossi bis") and what is read from the
        // registry under the real code.
        Riga(3, {QStringLiteral("key1"), QStringLiteral("cognome")}, {Rossi2, QStringLiteral("Rossi bis")});
        // Read after the row is added: the lookup is a reading of its own, and the row would be
        // missing from one made earlier.
        Selezione.AggiornaLookupAnagraficaDichiarante();
    }

    // The keys of the locks this workstation holds.
    static QStringList Bloccati() {
        // The locks table is read between creating and removing the semaphore. The checks are
        // EXPECT, so a failed reading still reaches the removal; an early return here would leave
        // the semaphore behind for the next step that needs it.
        EXPECT_TRUE(Locks->CreaSemaforo(3000));
        EXPECT_TRUE(Locks->LeggiTabellaLocks());
        Locks->EliminaSemaforo(3000);
        return Locks->FileLocks().ReadSections();
    }

    const QString Rossi2 = Rossi + QStringLiteral("_2");
    // The selection alone, with a message function and no widget. Tests put texts in with
    // ImpostaTestoDich and ImpostaGruppo and read them back from Testi(), which stands where the
    // panel test has its boxes and labels.
    TSelezioneSQ Selezione{
        [this](quint32 Msg, qint32 wParam, qint32 lParam) { return Prodotto(Msg, wParam, lParam); }};
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestSelezioneSenzaFinestre);

// Each row starts from a known current taxpayer, runs one validation and then compares answer,
// current key, real code, box, dialogs, messages and held locks. The answer alone does not tell
// the state: when the product refuses MSG_AFTER_CONVALIDA_DICHIARANTE the call returns false, yet
// the new taxpayer is current and locked.
TEST_P(TestSelezioneSenzaFinestre, ConvalidaDichiarante) {
    // A well-formed code that the registry does not know: it gets past the checks on the code's
    // form and stops at the registry, which is the step the two rows using it are about.
    const QString nonInAnagrafica = QStringLiteral("RSSMRA80A41H501Y");
    const QString anagraficaMancante = QStringLiteral(
        "Dichiarante RSSMRA80A41H501Y non trovato in \"Anagrafica centrale\"\r\n\r\nPer procedere è "
        "necessario compilare i dati della scheda \"Anagrafica centrale\".\r\n\r\nContinuare con la "
        "compilazione?");
    const QString daCreare = QStringLiteral("Dichiarante non trovato, lo vuoi creare?");
    // The messages of a successful selection, compared as an ordered list: a step that moved
    // before another fails the row just as a missing one does.
    const QList<quint32> selezionato{MSG_BEFORE_CONVALIDA_DICHIARANTE, MSG_AFTER_CONVALIDA_DICHIARANTE,
                                     MSG_REFRESH_SQ, MSG_DICHIARAZIONE_VERIFICATA};
    // With a new return MSG_ON_NEW_DICH comes between the before and the after message: it is the
    // product that creates the row, and the selection goes on only if the return then exists. The
    // row with "_3" shows the other outcome, where the messages stop right after it.
    const QList<quint32> creato{MSG_BEFORE_CONVALIDA_DICHIARANTE, MSG_ON_NEW_DICH,
                                MSG_AFTER_CONVALIDA_DICHIARANTE, MSG_REFRESH_SQ,
                                MSG_DICHIARAZIONE_VERIFICATA};
    // Makes a Prepara action that puts the group box in use with the given text. Gruppo is
    // captured by value because the inner function is called long after this one has returned;
    // gruppi({}) is the case of a box in use with no group chosen.
    auto gruppi = [](const QString& Gruppo) {
        return [Gruppo](TSelezioneSQ& S) {
            PrgConf.SelGruppo.Visibile = true;
            S.ImpostaTestoGruppo(Gruppo);
        };
    };
    // One row of the table. The defaults describe a refused validation that says and sends
    // nothing, so a row names just what differs. Designated initialisers have to follow the order
    // of declaration, which matters when a field is added or moved.
    struct TCaso {
        const char* Descrizione;
        QString Corrente; // the taxpayer selected before
        QString Testo;    // what the box holds
        bool Silenzioso = false;
        bool ChiediCreazione = true;
        QList<int> Risposte{};                        // to the questions, in order (100 yes, 101 no)
        std::function<void(TSelezioneSQ&)> Prepara{}; // the product's behaviour, the group box
        bool Atteso = false;
        QString Dopo{};    // the current taxpayer's key afterwards
        QString Casella{}; // the box afterwards
        // Left out of a row, Messaggi and Eventi are still checked: they then demand that no
        // dialog was shown and no message sent.
        QStringList Messaggi{};
        QList<quint32> Eventi{};
    };
    // The rows that start from Rossi and fail show when the old taxpayer survives. A code of the
    // wrong kind or an empty box validated silently leaves Rossi current; a name that matches
    // nobody, a product's refusal beforehand or a missing group leaves none. The box keeps the
    // refused text, except for a taxpayer of another group, where it is emptied.
    const TCaso casi[] = {
        {.Descrizione = "a code in lower case",
         .Corrente = {},
         .Testo = Rossi.toLower(),
         .Atteso = true,
         .Dopo = Rossi,
         .Casella = Rossi,
         .Eventi = selezionato},
        {.Descrizione = "the current taxpayer again",
         .Corrente = Rossi,
         .Testo = Rossi,
         .Atteso = true,
         .Dopo = Rossi,
         .Casella = Rossi},
        {.Descrizione = "another taxpayer, the current one let go",
         .Corrente = Rossi,
         .Testo = Verdi,
         .Atteso = true,
         .Dopo = Verdi,
         .Casella = Verdi,
         .Eventi = selezionato},
        {.Descrizione = "a name in place of the code",
         .Corrente = {},
         .Testo = QStringLiteral("verdi giuseppe"),
         .Atteso = true,
         .Dopo = Verdi,
         .Casella = Verdi,
         .Eventi = selezionato},
        {.Descrizione = "an extended key: locked on the real code",
         .Corrente = {},
         .Testo = Rossi2,
         .Atteso = true,
         .Dopo = Rossi2,
         .Casella = Rossi2,
         .Eventi = selezionato},
        {.Descrizione = "a VAT number for a person",
         .Corrente = Rossi,
         .Testo = QStringLiteral("01234567897"),
         .Dopo = Rossi,
         .Casella = QStringLiteral("01234567897"),
         .Messaggi = {QStringLiteral("Tipo dichiarante incompatibile")}},
        {.Descrizione = "a VAT number for a person, silently",
         .Corrente = {},
         .Testo = QStringLiteral("01234567897"),
         .Silenzioso = true,
         .Casella = QStringLiteral("01234567897")},
        {.Descrizione = "a name that matches nobody",
         .Corrente = Rossi,
         .Testo = QStringLiteral("NESSUNO"),
         .Casella = QStringLiteral("NESSUNO"),
         .Messaggi = {QStringLiteral("Nessun dichiarante con questo nome")}},
        {.Descrizione = "an empty box",
         .Corrente = {},
         .Testo = {},
         .Messaggi = {QStringLiteral("Dichiarante non selezionato")}},
        {.Descrizione = "an empty box, silently",
         .Corrente = Rossi,
         .Testo = {},
         .Silenzioso = true,
         .Dopo = Rossi},
        {.Descrizione = "missing from the registry, not filled in",
         .Corrente = {},
         .Testo = nonInAnagrafica,
         .Risposte = {101},
         .Casella = nonInAnagrafica,
         .Messaggi = {anagraficaMancante},
         .Eventi = {MSG_BEFORE_CONVALIDA_DICHIARANTE}},
        {.Descrizione = "missing from the registry, the registry left empty",
         .Corrente = {},
         .Testo = nonInAnagrafica,
         .Risposte = {100},
         .Prepara =
             [&](TSelezioneSQ&) {
                 // The registry mask opens on the code typed.
                 ServiziEsterni().ApriMaskAnagraficaUnica99 = [&] {
                     // While the mask is open the typed code is lent to CurrDich, although nothing
                     // is selected yet; the row's empty Dopo checks that the loan is taken back
                     // afterwards.
                     EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, nonInAnagrafica);
                     // True with no registry row written: the row still expects the validation to
                     // fail, without a second question.
                     return true;
                 };
             },
         .Casella = nonInAnagrafica,
         .Messaggi = {anagraficaMancante},
         .Eventi = {MSG_BEFORE_CONVALIDA_DICHIARANTE}},
        {.Descrizione = "a new return refused",
         .Corrente = {},
         .Testo = Bianchi,
         .Risposte = {101},
         .Casella = Bianchi,
         .Messaggi = {daCreare},
         .Eventi = {MSG_BEFORE_CONVALIDA_DICHIARANTE}},
        {.Descrizione = "a new return created by the product",
         .Corrente = Rossi,
         .Testo = Bianchi,
         .Risposte = {100},
         .Prepara = [this](TSelezioneSQ&) { ProdottoCreaIlNuovo(); },
         .Atteso = true,
         .Dopo = Bianchi,
         .Casella = Bianchi,
         .Messaggi = {daCreare},
         .Eventi = creato},
        {.Descrizione = "a new return chosen from the registry, without asking",
         .Corrente = {},
         .Testo = Bianchi + QStringLiteral("_2"),
         .ChiediCreazione = false,
         .Prepara = [this](TSelezioneSQ&) { ProdottoCreaIlNuovo(); },
         .Atteso = true,
         .Dopo = Bianchi + QStringLiteral("_2"),
         .Casella = Bianchi + QStringLiteral("_2"),
         .Eventi = creato},
        {.Descrizione = "a new return the product does not create",
         .Corrente = {},
         .Testo = Bianchi + QStringLiteral("_3"),
         .ChiediCreazione = false,
         .Casella = Bianchi + QStringLiteral("_3"),
         .Eventi = {MSG_BEFORE_CONVALIDA_DICHIARANTE, MSG_ON_NEW_DICH}},
        {.Descrizione = "the product refuses before: nothing selected",
         .Corrente = Rossi,
         .Testo = Verdi,
         .Prepara = [this](TSelezioneSQ&) { Risposte[MSG_BEFORE_CONVALIDA_DICHIARANTE] = -1; },
         .Casella = Verdi,
         .Eventi = {MSG_BEFORE_CONVALIDA_DICHIARANTE}},
        {.Descrizione = "the product refuses after: the taxpayer stays",
         .Corrente = {},
         .Testo = Verdi,
         .Prepara = [this](TSelezioneSQ&) { Risposte[MSG_AFTER_CONVALIDA_DICHIARANTE] = -1; },
         .Dopo = Verdi,
         .Casella = Verdi,
         .Eventi = {MSG_BEFORE_CONVALIDA_DICHIARANTE, MSG_AFTER_CONVALIDA_DICHIARANTE}},
        {.Descrizione = "groups in use, none chosen",
         .Corrente = Rossi,
         .Testo = Verdi,
         .Prepara = gruppi({}),
         .Casella = Verdi,
         .Messaggi = {QStringLiteral("\"Gruppo\" non selezionato")}},
        {.Descrizione = "a taxpayer of another group",
         .Corrente = {},
         .Testo = Rossi,
         .Prepara = gruppi(QStringLiteral("G2")),
         .Messaggi = {QStringLiteral("Anagrafica non appartente a: Gruppo selezionato")},
         .Eventi = {MSG_BEFORE_CONVALIDA_DICHIARANTE}},
        {.Descrizione = "a taxpayer of the group",
         .Corrente = {},
         .Testo = Rossi,
         .Prepara = gruppi(QStringLiteral("G1")),
         .Atteso = true,
         .Dopo = Rossi,
         .Casella = Rossi,
         .Eventi = selezionato},
        {.Descrizione = "a taxpayer of no group",
         .Corrente = {},
         .Testo = Verdi,
         .Prepara = gruppi(QStringLiteral("G1")),
         .Atteso = true,
         .Dopo = Verdi,
         .Casella = Verdi,
         .Eventi = selezionato},
    };
    // The order inside the loop matters: undo what the previous row changed, select the row's
    // starting taxpayer, clear the records, apply the row's own behaviour, and validate only then.
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Descrizione);
        // Switched off before the starting taxpayer is selected: with the group box still in use
        // and no group in it, that selection would be refused for lack of a group.
        PrgConf.SelGruppo.Visibile = false;
        Selezione.ImpostaGruppo({}, {});
        // A refusal left by an earlier row, such as the -1 on the before message, would otherwise
        // strike the selection of this row's starting taxpayer.
        Risposte.clear();
        SuEvento = nullptr;
        RipristinaServiziEsterni();
        Selezione.ChiudiDichiarante();
        if (!c.Corrente.isEmpty()) {
            Selezione.ImpostaTestoDich(c.Corrente);
            // Silent and without the creation question, so that the set-up consumes no queued
            // answer. It is fatal because a row without its starting taxpayer would prove nothing.
            ASSERT_TRUE(Selezione.ConvalidaDichiarante(true, false));
        }
        // Cleared after the set-up and before the answers are queued: clearing later would throw
        // the row's answers away.
        RisponditoreTest().Azzera();
        for (int r : c.Risposte)
            RisponditoreTest().AccodaRisultato(r);
        // Applied after the starting taxpayer is in place, so that a refusal or a group touches
        // only the validation under test.
        if (c.Prepara)
            c.Prepara(Selezione);
        Eventi.clear();
        Selezione.ImpostaTestoDich(c.Testo);

        EXPECT_EQ(Selezione.ConvalidaDichiarante(c.Silenzioso, c.ChiediCreazione), c.Atteso);
        EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, c.Dopo);
        // The real code is the key without its suffix: for Rossi2 the current key ends in "_2"
        // while CodFiscReale is Rossi. With no taxpayer both are empty.
        EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, EstraiCodFiscReale(c.Dopo));
        EXPECT_EQ(Selezione.Testi().Dich, c.Casella);
        EXPECT_EQ(Testi(RisponditoreTest().Dialoghi()), c.Messaggi);
        EXPECT_EQ(Eventi, c.Eventi);
        // The current taxpayer, and only it, is held under its real code.
        EXPECT_EQ(Bloccati(), c.Dopo.isEmpty()
                                  ? QStringList()
                                  : QStringList{QStringLiteral("KEY_") + EstraiCodFiscReale(c.Dopo)});
    }
    // allWidgets() lists hidden widgets too, so a window or label that the selection had created
    // and kept would show up here.
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

// An extended key draws on two sources. The current surname comes from the return's own row, the
// name under the box and in the header from the registry under the real code, and the header puts
// the whole extended key in brackets.
TEST_P(TestSelezioneSenzaFinestre, WhatTheSelectionShowsFollowsTheCurrentTaxpayer) {
    Selezione.ImpostaTestoDich(Rossi2);
    ASSERT_TRUE(Selezione.ConvalidaDichiarante(false, true));
    EXPECT_EQ(PrgConf.CurrDich.Cognome, QStringLiteral("Rossi bis"));
    EXPECT_EQ(Selezione.Testi().SottoDich, QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(Selezione.Testi().Intestazione, QStringLiteral("[RSSMRA80A01H501U_2] ROSSI MARIO"));
    EXPECT_FALSE(Selezione.Verificata().Verificata);
    ASSERT_EQ(Selezione.Recenti().Righe().size(), 1);
    // The recent list keeps the extended key as well, not the real code: otherwise choosing the
    // entry again would open the other return of the same person.
    EXPECT_EQ(Selezione.Recenti().Righe()[0].Key1, Rossi2);

    // The registry mask opens on the code it is given; the current taxpayer comes back.
    QString maschera;
    // The function refers to a local of this test, so nothing may call it once the body has ended.
    ServiziEsterni().ApriMaskAnagraficaUnica99 = [&maschera] {
        maschera = PrgConf.CurrDich.CodFiscEsteso;
        return true;
    };
    // The mask number picks the service: 99 arrives at ApriMaskAnagraficaUnica99, while 98 in the
    // panel's test arrives at ApriMaskAnagraficaAltro. The code passed is lent for the duration of
    // the mask, and Rossi2 stays selected throughout.
    Selezione.ApriMaskForm(-1, 99, Verdi, false, false);
    EXPECT_EQ(maschera, Verdi);
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, Rossi2);

    Selezione.ChiudiDichiarante();
    EXPECT_TRUE(Selezione.Testi().Intestazione.isEmpty());
    EXPECT_TRUE(Bloccati().isEmpty());
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

// Checks the two conversions on the same texts. They are not inverse: a code passes through
// ConvDenomToCodFisc unchanged even when the lookup does not hold it, whereas text that is neither
// a code nor a known name gives an empty string. An extended key gets the name of the person
// behind it.
TEST_P(TestSelezioneSenzaFinestre, NamesAndCodesThroughTheLookup) {
    struct TCaso {
        const char* Testo;
        const char* Codice;
        const char* Denominazione;
    };
    // A name has no name of its own: the label under the box shows names of codes only.
    const TCaso casi[] = {{"verdi giuseppe", "VRDGPP85M10F205V", ""},
                          {"VRDGPP85M10F205V", "VRDGPP85M10F205V", "VERDI GIUSEPPE"},
                          {"RSSMRA80A01H501U_2", "RSSMRA80A01H501U_2", "ROSSI MARIO"},
                          {"BNCLCU90E45L219J", "BNCLCU90E45L219J", ""}, // no return: not in the lookup
                          {"NESSUNO", "", ""},
                          {"", "", ""}};
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Testo);
        EXPECT_EQ(Selezione.ConvDenomToCodFisc(QString::fromUtf8(c.Testo)), QString::fromUtf8(c.Codice));
        EXPECT_EQ(Selezione.ConvCodFiscToDenom(QString::fromUtf8(c.Testo)),
                  QString::fromUtf8(c.Denominazione));
    }
}

// Validating a group goes on to validate the taxpayer in the box, so the order of the messages and
// the state after a refusal are both checked here.
TEST_P(TestSelezioneSenzaFinestre, ConvalidaGruppo) {
    PrgConf.SelGruppo.Visibile = true;
    // The silent call comes first, so that the list of dialogs is still empty for the check below
    // and then holds exactly the one of the second call.
    EXPECT_FALSE(Selezione.ConvalidaGruppo(true));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_FALSE(Selezione.ConvalidaGruppo(false));
    EXPECT_EQ(Testi(RisponditoreTest().Dialoghi()),
              QStringList{QStringLiteral("\"Gruppo\" non selezionato")});

    // A group with a taxpayer in the box validates the taxpayer, who brings the group along.
    Selezione.ImpostaGruppo(QStringLiteral("G1"), QStringLiteral("Studio uno"));
    Selezione.ImpostaTestoDich(Rossi);
    Eventi.clear();
    ASSERT_TRUE(Selezione.ConvalidaGruppo(false));
    // Only the first three messages are compared: the group is settled before the taxpayer's
    // validation starts, and that validation's further messages have their own test.
    EXPECT_EQ(Eventi.mid(0, 3), (QList<quint32>{MSG_BEFORE_CONVALIDA_GRUPPO, MSG_AFTER_CONVALIDA_GRUPPO,
                                                MSG_BEFORE_CONVALIDA_DICHIARANTE}));
    EXPECT_EQ(PrgConf.CurrGruppo.Gruppo, QStringLiteral("G1"));
    EXPECT_EQ(PrgConf.CurrGruppo.Cognome, QStringLiteral("Studio uno"));

    // The same group again does nothing; the product may refuse another one.
    Eventi.clear();
    EXPECT_TRUE(Selezione.ConvalidaGruppo(false));
    EXPECT_TRUE(Eventi.isEmpty());
    // Refusing the after message leaves G1 current. This differs from the taxpayer, whose new
    // value stays when its own after message is refused.
    Risposte[MSG_AFTER_CONVALIDA_GRUPPO] = -1;
    Selezione.ImpostaGruppo(QStringLiteral("G2"), {});
    EXPECT_FALSE(Selezione.ConvalidaGruppo(false));
    EXPECT_EQ(Eventi, (QList<quint32>{MSG_BEFORE_CONVALIDA_GRUPPO, MSG_AFTER_CONVALIDA_GRUPPO}));
    EXPECT_EQ(PrgConf.CurrGruppo.Gruppo, QStringLiteral("G1"));
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

// Dropping the table makes the query fail, which is not the same as a query that finds no row.
// Were the two confused, the user would be offered to create a return that already exists.
TEST_P(TestSelezioneSenzaFinestre, AReturnsTableThatCannotBeReadIsNotAMissingTaxpayer) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + Tabella(3)));
    Selezione.ImpostaTestoDich(Rossi);
    EXPECT_FALSE(Selezione.ConvalidaDichiarante(false, true));
    // Only the creation question is ruled out, since an error about the table may well be shown.
    // No new-return message, no current taxpayer and no lock may be left behind.
    EXPECT_FALSE(Testi(RisponditoreTest().Dialoghi())
                     .contains(QStringLiteral("Dichiarante non trovato, lo vuoi creare?")));
    EXPECT_FALSE(Eventi.contains(MSG_ON_NEW_DICH));
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
    EXPECT_TRUE(Bloccati().isEmpty());
}

// The last argument asks for silence, so the answer is the return value alone. The suffix does not
// count: a company number with "_3" is still a company, a person's code with "_2" still a person.
// tlAll and tlNone both accept even "X".
TEST(VerificaTipoDichiarante, KindOfTaxpayerFollowsTheFilter) {
    struct TCaso {
        TFiltroCF Filtro;
        const char* Testo;
        bool Atteso;
    };
    const TCaso casi[] = {{tlPersonaFisica, "RSSMRA80A01H501U", true},
                          {tlPersonaFisica, "01234567897", false},
                          {tlPersonaFisica, "RSSMRA80A01H501U_2", true},
                          {tlPersonaFisica, "#01234", true},
                          {tlSocieta, "01234567897_3", true},
                          {tlSocieta, "RSSMRA80A01H501U", false},
                          {tlAll, "X", true},
                          {tlNone, "X", true}};
    // This test has no fixture to clear the records, so dialogs left by an earlier test would fail
    // the last check.
    RisponditoreTest().Azzera();
    for (const TCaso& c : casi)
        EXPECT_EQ(VerificaTipoDichiarante(c.Filtro, QLatin1String(c.Testo), true), c.Atteso) << c.Testo;
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// ---------------------------------------------------------------------------------------------
// Selection

TEST_P(TestSelezione, ValidTaxpayerIsLockedMadeCurrentAndAnnouncedAndRetypingItSendsNothing) {
    // Typed in lower case, so that the exact comparisons below also show that the stored key is
    // the upper-case one.
    ASSERT_TRUE(Seleziona(Rossi.toLower()));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Rossi);
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, Rossi);
    EXPECT_EQ(PrgConf.CurrDich.Cognome, QStringLiteral("Rossi"));
    EXPECT_EQ(Eventi, (QList<quint32>{MSG_BEFORE_CONVALIDA_DICHIARANTE, MSG_AFTER_CONVALIDA_DICHIARANTE,
                                      MSG_REFRESH_SQ, MSG_DICHIARAZIONE_VERIFICATA}));
    EXPECT_EQ(W.LabelHeader->text(), QStringLiteral("[RSSMRA80A01H501U] ROSSI MARIO"));
    EXPECT_EQ(W.LabelSottoDich->text(), QStringLiteral("ROSSI MARIO"));
    ASSERT_EQ(Pannello->Selezione().Recenti().Righe().size(), 1);
    EXPECT_EQ(Pannello->Selezione().Recenti().Righe()[0].Key1, Rossi);
    // Held under the shared key: another workstation cannot take it.
    auto peer = AvviaPeer();
    // A refusal is the proof that the lock exists: the peer asks for the same shared key and is
    // told that it is taken. After the switch to Verdi the same command succeeds, and the peer
    // then keeps Rossi to the end of the test.
    EXPECT_EQ(peer->Comando(QStringLiteral("start share ") + Rossi + QStringLiteral(" prova")), lrOccupato);

    // Validating the current taxpayer again must send nothing, or the product would treat each
    // Enter in the box as a change of taxpayer.
    Eventi.clear();
    EXPECT_TRUE(Seleziona(Rossi));
    EXPECT_TRUE(Eventi.isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    // Choosing another taxpayer releases the first.
    ASSERT_TRUE(Seleziona(Verdi));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Verdi);
    EXPECT_EQ(peer->Comando(QStringLiteral("start share ") + Rossi + QStringLiteral(" prova")), lrPreso);
    Pannello->Selezione().ChiudiDichiarante();
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
    EXPECT_TRUE(W.LabelHeader->text().isEmpty());
    EXPECT_EQ(peer->Comando(QStringLiteral("start share ") + Verdi + QStringLiteral(" prova")), lrPreso);
}

// The wait is not shown: AccodaAttesa hands the attempts object to a function that plays the user
// and the other workstation. It tries once while the peer holds the key, makes the peer release it
// and tries again. What it notes is checked after Seleziona has returned.
TEST_P(TestSelezione, SecondWorkstationWaitsForTheTaxpayerAndGetsItWhenTheFirstLetsGo) {
    auto peer = AvviaPeer();
    ASSERT_EQ(peer->Comando(QStringLiteral("start share ") + Rossi + QLatin1Char(' ') + InfoLock), lrPreso);
    QString infoAttesa;
    QStringList righe;
    bool primoTentativoFallito = false;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        infoAttesa = t.Info;
        // Tried before the peer lets go, so that the failure shows the key was really contended;
        // an attempt after the release could succeed without any wait.
        t.EseguiTentativo();
        primoTentativoFallito = !t.Ottenuto();
        righe = t.Righe();
        EXPECT_EQ(peer->Comando(QStringLiteral("end share ") + Rossi), 1);
        // At most five further attempts: a lock that never comes ends in a failed check instead of
        // a test that hangs.
        for (int i = 0; i < 5 && !t.Ottenuto(); ++i)
            t.EseguiTentativo();
    });
    ASSERT_TRUE(Seleziona(Rossi));
    EXPECT_TRUE(primoTentativoFallito);
    EXPECT_EQ(infoAttesa, InfoLock);
    EXPECT_TRUE(righe.contains(QStringLiteral("Dettaglio=") + InfoLock))
        << righe.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Rossi);
    EXPECT_EQ(peer->Comando(QStringLiteral("start share ") + Rossi + QStringLiteral(" prova")), lrOccupato);

    // Giving up in the wait leaves no taxpayer selected, the previous one released.
    ASSERT_EQ(peer->Comando(QStringLiteral("start share ") + Verdi + QLatin1Char(' ') + InfoLock), lrPreso);
    // A function that makes no attempt leaves the wait without the lock, which is the user giving
    // up at once.
    RisponditoreTest().AccodaAttesa<TTentativiLock>([](TTentativiLock&) {});
    EXPECT_FALSE(Seleziona(Verdi));
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
    // The answer 1 shows that the peer still had its lock to release: the abandoned wait did not
    // disturb it.
    EXPECT_EQ(peer->Comando(QStringLiteral("end share ") + Verdi), 1);
}

// The selected taxpayer's lock taken by another program (here one of the same user on this computer,
// who may take a plain key over): selecting the taxpayer again asks for its lock back, waiting
// while the other holds it, instead of keeping a selection that holds nothing.
TEST_P(TestSelezione, SelectingAgainATaxpayerWhoseLockWasTakenAsksForItBack) {
    ASSERT_TRUE(Seleziona(Rossi));
    // Unlike AvviaPeer, this client uses the program's own user and computer name. That is what
    // lets its plain "start key" succeed below although the panel holds the taxpayer.
    TLockPeer stesso({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                     PrgConf.AppInfo.UserName, PrgConf.AppInfo.NomeComputer, Cartella.Percorso(QStringLiteral("semaforo.txt")));
    ASSERT_EQ(stesso.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(stesso.Comando(QStringLiteral("start key ") + Rossi + QStringLiteral(" Altra finestra")), lrPreso);
    // value_or turns an unanswered reading into an empty string, so this check fails both when no
    // other holder is named and when the holder could not be read.
    ASSERT_NE(TitolareLockChiave(Rossi).value_or(QString()), QString());
    bool attesoIlRilascio = false;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        // Attempted while the other program still holds the key: had the selection trusted its old
        // lock, there would have been no wait and attesoIlRilascio would have stayed false.
        t.EseguiTentativo();
        attesoIlRilascio = !t.Ottenuto();
        EXPECT_EQ(stesso.Comando(QStringLiteral("end key ") + Rossi), 1);
        for (int i = 0; i < 5 && !t.Ottenuto(); ++i)
            t.EseguiTentativo();
    });
    ASSERT_TRUE(Seleziona(Rossi));
    EXPECT_TRUE(attesoIlRilascio);
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Rossi);
    EXPECT_EQ(LockChiavePerso(Rossi), QString());
    // The result is an optional: one without a value differs from an empty string, so a failed
    // reading cannot pass for "no other holder".
    EXPECT_EQ(TitolareLockChiave(Rossi), QString());
}

// Giving up the wait for a taxpayer another workstation holds: the panel shows no taxpayer (code,
// name and header cleared together); the windows that come and go as the wait closes start no
// second wait, and the taxpayer is not taken later when the other workstation lets it go.
TEST_P(TestSelezione, GivingUpTheWaitGivesUp) {
    // Starts from a selected Verdi, so that the end of the test can tell whether giving up on
    // Rossi also released the one before.
    ASSERT_TRUE(Seleziona(Verdi));
    auto peer = AvviaPeer();
    ASSERT_EQ(peer->Comando(QStringLiteral("start share ") + Rossi + QLatin1Char(' ') + InfoLock), lrPreso);
    // The window has to be shown and active for the box to take the focus; without it the Enter
    // below would have no focus widget to go to.
    Finestra->show();
    QApplication::setActiveWindow(Finestra.get());
    W.EditDich->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), W.EditDich);
    // The wait's window, in front while the user waits; the desktop tells of its going and of
    // the question's only after the wait is over.
    QWidget attesa;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        attesa.show();
        QApplication::setActiveWindow(&attesa);
        t.EseguiTentativo();
        // Queued here, inside the wait, because it is Interrompi that asks the question;
        // Interrompi returns true only if the answer confirms the interruption.
        RisponditoreTest().AccodaRisultato(100); // "Interrompi operazione", then "Sì"
        EXPECT_TRUE(t.Interrompi(TTentativi::RisultatoAbort));
    });
    W.EditDich->setEditText(Rossi);
    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &invio);
    // Replays the changes of active window that reach the program when the wait closes. Each one
    // can take the focus from the box or give it back, which is the moment when text left in the
    // box would be validated again; processEvents delivers what was queued.
    QApplication::setActiveWindow(Finestra.get());
    QApplication::setActiveWindow(&attesa);
    attesa.hide();
    QApplication::setActiveWindow(Finestra.get());
    QCoreApplication::processEvents();

    // One entry means one wait: a second validation of the same text would have recorded a second
    // "LockForm".
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("LockForm")});
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
    EXPECT_TRUE(W.EditDich->currentText().isEmpty());
    EXPECT_TRUE(W.LabelSottoDich->text().isEmpty());
    EXPECT_TRUE(W.LabelHeader->text().isEmpty());
    // The taxpayer selected before is released.
    EXPECT_EQ(peer->Comando(QStringLiteral("start share ") + Verdi + QStringLiteral(" prova")), lrPreso);

    EXPECT_EQ(peer->Comando(QStringLiteral("end share ") + Rossi), 1);
    // The event loop runs for a second and a half with the key free, so that an attempt still
    // pending would have time to take it. The peer's "start share" afterwards succeeds only if
    // none did.
    QTest::qWait(1500);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1);
    EXPECT_EQ(peer->Comando(QStringLiteral("start share ") + Rossi + QStringLiteral(" prova")), lrPreso);
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
}

TEST_P(TestSelezione, ValidationStartedDuringAnotherAnswersFalseWithoutEffect) {
    // Starts as true, so that the final false proves both that the inner call was made and that it
    // was refused.
    bool interna = true;
    // Runs in the middle of the outer validation, which is waiting for the answer to its before
    // message. The box is put back on Rossi afterwards because the inner attempt typed Verdi. If
    // the inner call sent its own before message, this function would call itself without end.
    SuEvento = [&](quint32 Msg) {
        if (Msg == MSG_BEFORE_CONVALIDA_DICHIARANTE) {
            W.EditDich->setEditText(Verdi);
            interna = Pannello->Selezione().ConvalidaDichiarante(false, true);
            W.EditDich->setEditText(Rossi);
        }
    };
    EXPECT_TRUE(Seleziona(Rossi));
    EXPECT_FALSE(interna);
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Rossi);
}

// The name is looked up and the box is rewritten with the code found, so box and current taxpayer
// agree after the validation.
TEST_P(TestSelezione, NameTypedIsTurnedIntoTheCodeThroughTheLookup) {
    ASSERT_TRUE(Seleziona(QStringLiteral("VERDI GIUSEPPE")));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Verdi);
    EXPECT_EQ(W.EditDich->currentText(), Verdi);
    // The drop-down's filter keeps the names that contain the text.
    Pannello->FiltraLookup(QStringLiteral("ossi"));
    ASSERT_EQ(Pannello->ModelloLookupFiltrato()->rowCount(), 1);
    EXPECT_EQ(Pannello->ModelloLookupFiltrato()->index(0, 0).data().toString(), Rossi);
}

// The drop-down's columns are titled as their definitions describe them, the registry's words
// for a column the return's table leaves undescribed, never a column's name; none is narrower than
// its title.
TEST_P(TestSelezione, LeColonneDellElencoHannoITitoliDelleDefinizioniInteri) {
    // Three fields are configured but four columns are expected: the registry's full name stands
    // second, between the code and the return's own surname.
    PrgConf.SelDich.View.ListaNomeCampi = QStringLiteral("key1,cognome,ultmoddate");
    Pannello->Selezione().AggiornaLookupAnagraficaDichiarante();
    const auto* griglia = qobject_cast<QTableView*>(W.EditDich->view());
    ASSERT_NE(griglia, nullptr);
    const QAbstractItemModel* m = griglia->model();
    QStringList titoli;
    for (int c = 0; c < m->columnCount(); ++c) {
        titoli << m->headerData(c, Qt::Horizontal).toString();
        // sectionSizeHint covers the title with its margins, so a column at least that wide shows
        // the title uncut.
        EXPECT_GE(griglia->columnWidth(c), griglia->horizontalHeader()->sectionSizeHint(c)) << c;
    }
    EXPECT_EQ(titoli, (QStringList{QStringLiteral("Codice"), QStringLiteral("Cognome / Denominazione"),
                                   QStringLiteral("Cognome"), QStringLiteral("Ultima modifica")}));
}

// The drop-down opens wide enough for all its columns, not as narrow as the box, and stays on the
// screen.
TEST_P(TestSelezione, LElencoSiApreLargoQuantoLeSueColonne) {
    PrgConf.SelDich.View.ListaNomeCampi = QStringLiteral("key1,cognome,ultmoddate");
    Pannello->Selezione().AggiornaLookupAnagraficaDichiarante();
    Finestra->show();
    QApplication::setActiveWindow(Finestra.get());
    const auto* griglia = qobject_cast<QTableView*>(W.EditDich->view());
    ASSERT_NE(griglia, nullptr);
    // The width to reach is the sum of the columns as the panel has already sized them, not a
    // fixed figure, so the check holds with other fonts.
    int colonne = 0;
    for (int c = 0; c < griglia->model()->columnCount(); ++c)
        colonne += griglia->columnWidth(c);
    // Guards the test itself: with columns that fit the box, a drop-down as narrow as the box
    // would pass as well.
    ASSERT_GT(colonne, W.EditDich->width()) << "the case needs columns wider than the box";
    W.EditDich->showPopup();
    const QWidget* tendina = griglia->window();
    ASSERT_TRUE(tendina->isVisible());
    const QRect schermo = W.EditDich->screen()->availableGeometry();
    // On a narrow screen the whole sum cannot be asked for. With columns of 900 pixels on a screen
    // of 800 the viewport must reach 740, with columns of 500 it must reach 500. The viewport is
    // measured, not the window, because frame and scroll bar hide part of the window's width.
    EXPECT_GE(griglia->viewport()->width(), qMin(colonne, schermo.width() - 60));
    EXPECT_TRUE(schermo.contains(tendina->geometry()))
        << tendina->geometry().x() << "," << tendina->geometry().width() << " in " << schermo.width();
    W.EditDich->hidePopup();
}

// The lookup is read again while the user types in the box (a registry card saved, the start's
// own reading): the box keeps the text, the cursor and what the selection holds; a text the
// selection puts in the box is wholly replaced by the next keys.
TEST_P(TestSelezione, WhatIsTypedInTheBoxSurvivesTheLookupAndReplacesWhatWasPutThere) {
    // The window must be shown, active and focused, since the keys below are typed into the box as
    // the user would.
    Finestra->show();
    QApplication::setActiveWindow(Finestra.get());
    W.EditDich->setFocus();
    QLineEdit* testo = W.EditDich->lineEdit();
    // A name being typed, in any case (the box takes capitals): the drop-down's filter keeps a row
    // of it.
    QTest::keyClicks(W.EditDich, QStringLiteral("Ro"));
    EXPECT_EQ(W.EditDich->currentText(), QStringLiteral("RO"));
    // The lookup is read again between two groups of keys. If it restored the text by selecting
    // it, the next keys "ss" would give "SS" instead of "ROSS".
    Pannello->Selezione().AggiornaLookupAnagraficaDichiarante();
    EXPECT_EQ(W.EditDich->currentText(), QStringLiteral("RO"));
    EXPECT_EQ(Pannello->Selezione().Testi().Dich, QStringLiteral("RO"));
    QTest::keyClicks(W.EditDich, QStringLiteral("ss"));
    EXPECT_EQ(W.EditDich->currentText(), QStringLiteral("ROSS"));
    // A code typed with a blank, the cursor moved back into it.
    testo->clear();
    QTest::keyClicks(W.EditDich, QStringLiteral("rss mra"));
    // With the cursor at 3 in "RSS MRA" the next key gives "RSSX MRA"; a refresh that sent the
    // cursor to the end would give "RSS MRAX".
    testo->setCursorPosition(3);
    Pannello->Selezione().AggiornaLookupAnagraficaDichiarante();
    QTest::keyClicks(W.EditDich, QStringLiteral("x"));
    EXPECT_EQ(W.EditDich->currentText(), QStringLiteral("RSSX MRA"));

    // Text set by the selection is left selected, unlike text the user types, so "BNC" replaces
    // the whole code instead of being added to it.
    Pannello->Selezione().ImpostaTestoDich(Verdi);
    ASSERT_EQ(W.EditDich->currentText(), Verdi);
    QTest::keyClicks(W.EditDich, QStringLiteral("BNC"));
    EXPECT_EQ(W.EditDich->currentText(), QStringLiteral("BNC"));
    EXPECT_EQ(Pannello->Selezione().Testi().Dich, QStringLiteral("BNC"));
}

// The box holding the last taxpayer, clicked into in the middle of its code: the first click
// selects the whole code, so that the code typed next replaces it; a click into the box that has
// the focus places the cursor. A key past the length the box takes is refused with a word.
TEST_P(TestSelezione, ClickInTheBoxSelectsTheCodeAndAKeyPastItsLengthIsToldOf) {
    // The fixture does not make this call itself, and the length limit asserted just below is
    // needed by the last part of the test.
    Pannello->InitSelezioneDichiarante();
    QLineEdit* testo = W.EditDich->lineEdit();
    ASSERT_EQ(testo->maxLength(), 20);
    W.EditDich->resize(300, W.EditDich->sizeHint().height()); // the code whole in sight, as in the panel
    Finestra->show();
    QApplication::setActiveWindow(Finestra.get());
    // The focus starts elsewhere, so that the first click is the one that brings it to the box;
    // only such a click selects the code.
    W.MemoAppunti->setFocus();
    Pannello->Selezione().ImpostaTestoDich(Verdi);
    // ImpostaTestoDich leaves the code selected. The selection is removed here, otherwise the text
    // found selected after the click could be the one from before it.
    testo->setCursorPosition(int(Verdi.size()));
    testo->deselect();
    const QPoint mezzo = PuntoDelCarattere(*testo, 8);
    ASSERT_EQ(testo->cursorPositionAt(mezzo), 8);

    QTest::mouseClick(testo, Qt::LeftButton, {}, mezzo);
    EXPECT_EQ(QApplication::focusWidget(), W.EditDich);
    EXPECT_EQ(testo->selectedText(), Verdi);
    QTest::keyClicks(W.EditDich, Rossi);
    EXPECT_EQ(W.EditDich->currentText(), Rossi);
    // Same point, but the box now has the focus: the click places the cursor and selects nothing,
    // so that a single character can be corrected.
    QTest::mouseClick(testo, Qt::LeftButton, {}, mezzo);
    EXPECT_FALSE(testo->hasSelectedText());
    EXPECT_EQ(testo->cursorPosition(), testo->cursorPositionAt(mezzo));
    EXPECT_GT(testo->cursorPosition(), 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Testi(RisponditoreTest().Dialoghi()).join(u'|').toStdString();

    // Selected first, so that the twenty characters replace the code instead of meeting the limit
    // halfway. The sixteen of a code plus four fit exactly; the next key is the twenty-first,
    // which is refused with the message while the text stays as it was.
    testo->selectAll();
    QTest::keyClicks(W.EditDich, QStringLiteral("RSSMRA80C15H501MBNCL"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << "twenty characters fit";
    QTest::keyClicks(W.EditDich, QStringLiteral("M"));
    EXPECT_EQ(W.EditDich->currentText(), QStringLiteral("RSSMRA80C15H501MBNCL"));
    EXPECT_EQ(Testi(RisponditoreTest().Dialoghi()),
              QStringList{QStringLiteral("Codice troppo lungo: la casella accetta al massimo 20 caratteri.")});
}

TEST_P(TestSelezione, EnterInTheBoxValidatesAndTheGroupBoxClearsOnDelete) {
    W.EditDich->setEditText(Verdi);
    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(W.EditDich->lineEdit(), &invio);
    // Accepted means that the box has consumed the Enter, so it does not travel on to the parent
    // widgets.
    EXPECT_TRUE(invio.isAccepted());
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Verdi);

    W.EditGruppo->setEditText(QStringLiteral("G1"));
    // The tooltip belongs to the group being shown, so Delete has to clear it together with the
    // text; otherwise an empty box would still describe a group.
    W.EditGruppo->setToolTip(QStringLiteral("Gruppo uno"));
    QKeyEvent canc(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(W.EditGruppo->lineEdit(), &canc);
    EXPECT_TRUE(W.EditGruppo->currentText().isEmpty());
    EXPECT_TRUE(W.EditGruppo->toolTip().isEmpty());
}

// Keys and focus reach an editable box as the desktop delivers them, on the box itself (its text
// field is only its part): Enter and leaving the box validate what was typed, and a code that is
// wrong says so with the tax-code check's own message.
TEST_P(TestSelezione, EnterOLUscitaDalBoxConvalidanoIlTesto) {
    Finestra->show();
    QApplication::setActiveWindow(Finestra.get());
    W.EditDich->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), W.EditDich);
    // Each row is a text and a way of confirming it. The lambdas send the key to whichever widget
    // has the focus, or move the focus away, rather than calling the validation themselves.
    const struct {
        const char* Nome;
        QString Testo;
        std::function<void()> Conferma;
        QString Messaggio; // empty: the taxpayer is selected
    } casi[] = {
        {"Invio",
         Verdi,
         [&] {
             QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(QApplication::focusWidget(), &invio);
         },
         {}},
        {"uscita dal box", Rossi, [&] { W.MemoAppunti->setFocus(); }, {}},
        {"codice errato con Invio", QStringLiteral("RSSMRA80A01H501X"),
         [&] {
             QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(QApplication::focusWidget(), &invio);
         },
         QStringLiteral("Codice fiscale errato.")},
        {"codice corto in uscita", QStringLiteral("RSSMRA80A01H"), [&] { W.MemoAppunti->setFocus(); },
         QStringLiteral("Controllo codice fiscale: lunghezza errata")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        // The taxpayer is let go and the focus brought back before the text is set: a row that
        // ended in the notes would otherwise have no box to leave, and its focus change would not
        // happen.
        Pannello->Selezione().ChiudiDichiarante();
        W.EditDich->setFocus();
        RisponditoreTest().Azzera();
        W.EditDich->setEditText(c.Testo);
        c.Conferma();
        if (c.Messaggio.isEmpty()) {
            EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, c.Testo);
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
        } else {
            EXPECT_TRUE(PrgConf.CurrDich.CodFiscReale.isEmpty());
            // Fatal, because the next line reads the first dialog; the count also catches a
            // message shown twice, once for Enter and once for the focus.
            ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
            EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, c.Messaggio);
        }
    }
}

// Names are typed and found as the registry stores them, apostrophes and accents included, case
// and accents aside, whole or by a part that only one name holds; a name nobody has, or one that
// several share, says so.
TEST_P(TestSelezione, NomiConApostrofiEAccentiDigitatiETrovati) {
    const QString Nicolo = QStringLiteral("DMCNCL80A01H501P");
    const QString Luca = QStringLiteral("DMCLCU80A01H501W");
    const QStringList au{QStringLiteral("key1"), QStringLiteral("cogn_rag_s"), QStringLiteral("nome")};
    // The two share a surname but not its spelling: this one has the straight apostrophe, the next
    // the typographic one. Both must be found with the straight apostrophe a keyboard produces.
    Riga(0, au, {Nicolo, QStringLiteral("D'AMICO"), QStringLiteral("NICOLÒ")});
    Riga(0, au, {Luca, QStringLiteral("D\u2019AMICO"), QStringLiteral("LUCA")});
    for (const QString& c : {Nicolo, Luca})
        Riga(3, {QStringLiteral("key1"), QStringLiteral("cognome")}, {c, QStringLiteral("D'Amico")});
    Pannello->Selezione().AggiornaLookupAnagraficaDichiarante();
    Finestra->show();
    QApplication::setActiveWindow(Finestra.get());
    // The rows cover a full name with its accent, the same without it, a first name that only one
    // person has, a surname two persons share, and a surname wrong by one letter, which must not
    // be matched to the nearest one.
    const struct {
        QString Digitato;
        QString Dopo; // the taxpayer selected; empty: none, with Messaggio
        QString Messaggio;
    } casi[] = {
        {QStringLiteral("d'amico nicolò"), Nicolo, {}},
        {QStringLiteral("D'AMICO NICOLO"), Nicolo, {}},
        {QStringLiteral("nicolò"), Nicolo, {}},
        {QStringLiteral("d'amico luca"), Luca, {}},
        // A name two taxpayers share opens the list of just those two; the one picked is selected.
        {QStringLiteral("d'amico"), Luca, {}},
        {QStringLiteral("d'amici luca"), {}, QStringLiteral("Nessun dichiarante con questo nome")},
    };
    QStringList omonimi;
    QString titolo;
    // Plays the list from which the user picks. It runs the query it was given, notes which keys
    // it offers and answers with Luca, so the query is tested on the engine in use and not just as
    // text.
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& G, QString& Scelta) {
        titolo = G.Caption;
        TUniQuery* q = EseguiQuery(G.SQL);
        EXPECT_NE(q, nullptr) << G.SQL.toStdString();
        if (!q)
            return false;
        for (q->First(); !q->Eof(); q->Next())
            omonimi << GetValoreCampo(q, G.CampoChiave, QString()).toString();
        ChiudiQuery(q);
        Scelta = Luca;
        return true;
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Digitato.toStdString());
        Pannello->Selezione().ChiudiDichiarante();
        W.EditDich->setFocus();
        W.EditDich->setEditText({});
        RisponditoreTest().Azzera();
        // Key by key as the desktop delivers them (Qt Test types only ASCII).
        for (const QChar ch : c.Digitato) {
            // The character travels in the event's text, with no key code, so letters such as "ò"
            // arrive although no Qt::Key is named for them here.
            QKeyEvent tasto(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(W.EditDich->lineEdit(), &tasto);
        }
        // The box turns what is typed into capitals, accents kept: "nicolò" must read "NICOLÒ". A
        // shorter text would mean that a key had been refused.
        EXPECT_EQ(Pannello->Selezione().TestoDich(), c.Digitato.toUpper()) << "a character was dropped";
        QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &invio);
        EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, c.Dopo);
        EXPECT_EQ(Testi(RisponditoreTest().Dialoghi()),
                  c.Messaggio.isEmpty() ? QStringList() : QStringList{c.Messaggio});
    }
    // Sorted because the list's order is not what is tested. Exactly two keys also show that the
    // list opened once: a second opening would have added them again.
    omonimi.sort();
    EXPECT_EQ(omonimi, (QStringList{Luca, Nicolo}));
    EXPECT_EQ(titolo, QStringLiteral("Più di un dichiarante con il nome \"D'AMICO\": sceglierlo dall'elenco"));
    // The drop-down filters the same way.
    Pannello->FiltraLookup(QStringLiteral("amico nicolo"));
    ASSERT_EQ(Pannello->ModelloLookupFiltrato()->rowCount(), 1);
    EXPECT_EQ(Pannello->ModelloLookupFiltrato()->index(0, 0).data().toString(), Nicolo);
}

// Only a real leaving of a box with text validates: an empty box left for any control stays silent
// and lets the focus go, and a dialog or list opening over the window (the window, not the box,
// loses the focus) validates nothing, whatever the box holds.
TEST_P(TestSelezione, SoloUscireDaUnBoxConTestoConvalida) {
    Finestra->show();
    QApplication::setActiveWindow(Finestra.get());
    ASSERT_TRUE(Seleziona(Rossi));
    RisponditoreTest().Azzera();
    // Each of the three controls takes the focus from an emptied box. The focus must really
    // arrive, and Rossi stays current although the box no longer shows it.
    for (QWidget* verso : std::initializer_list<QWidget*>{W.TreeListQuadri, W.CheckVerificata, W.MemoAppunti}) {
        W.EditDich->setFocus();
        W.EditDich->setEditText({});
        verso->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), verso) << verso->metaObject()->className();
    }
    EXPECT_EQ(Testi(RisponditoreTest().Dialoghi()), QStringList());
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Rossi);

    // The event is built by hand because the reason is what counts: with these two the window or a
    // popup took the focus, not another control. "NESSUNO" would raise the message about an
    // unknown name if it were validated.
    for (const Qt::FocusReason motivo : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        W.EditDich->setFocus();
        W.EditDich->setEditText(QStringLiteral("NESSUNO"));
        QFocusEvent uscita(QEvent::FocusOut, motivo);
        QApplication::sendEvent(W.EditDich, &uscita);
    }
    EXPECT_EQ(Testi(RisponditoreTest().Dialoghi()), QStringList());
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Rossi);
}

// ---------------------------------------------------------------------------------------------
// Section tree

TEST_P(TestSelezione, TreeReadsGroupsAndLinesFromTheSectionFile) {
    // The tree is already loaded by Prepara; a node's two numbers are kept apart from its text and
    // read back with IdResNodo and ValoreNodo.
    ASSERT_EQ(W.TreeListQuadri->topLevelItemCount(), 2);
    QTreeWidgetItem* a = W.TreeListQuadri->topLevelItem(0);
    EXPECT_EQ(a->text(0), QStringLiteral("Gruppo A"));
    EXPECT_TRUE(a->font(0).bold());
    EXPECT_TRUE(a->isExpanded());
    ASSERT_EQ(a->childCount(), 3); // line 4 shows although line 3 is missing
    EXPECT_EQ(Nodo(0, 2)->text(0), QStringLiteral("Q20 - Quadro venti"));
    EXPECT_EQ(IdResNodo(Nodo(0, 2)), 20);
    EXPECT_EQ(ValoreNodo(Nodo(0, 2)), 120);
    EXPECT_EQ(IdResNodo(Nodo(1, 0)), 0);
    EXPECT_EQ(ValoreNodo(Nodo(1, 1)), 0);
    // In a narrow tree the names keep the width they need rather than a fixed share of it.
    W.TreeListQuadri->resize(160, 300);
    Finestra->show();
    W.TreeListQuadri->expandAll();
    QCoreApplication::processEvents();
    // The longest name is measured in the tree's own font and compared, with the indentation
    // added, to the column; a column that took a fixed share of 160 pixels would cut it.
    int larghezza = 0;
    for (int g = 0; g < W.TreeListQuadri->topLevelItemCount(); ++g)
        for (int r = 0; r < W.TreeListQuadri->topLevelItem(g)->childCount(); ++r)
            larghezza =
                std::max(larghezza, W.TreeListQuadri->fontMetrics().horizontalAdvance(Nodo(g, r)->text(0)));
    EXPECT_GE(W.TreeListQuadri->columnWidth(colDescrizione), W.TreeListQuadri->indentation() + larghezza);

    // A missing file is an error that says where it was looked for; the tree keeps what it had.
    PrgConf.NomeFileSQ = QStringLiteral("manca.msk");
    PrgConf.Dirs.ImportaDati = QStringLiteral("/dati/ImportaDati/");
    // Fails without emptying the tree first, which the last check of this test depends on.
    EXPECT_FALSE(Pannello->CaricaAlberoQuadri());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
    EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
    EXPECT_TRUE(d.Testo.startsWith(QStringLiteral("File non trovato: manca.msk\r\n")))
        << d.Testo.toStdString();
    EXPECT_TRUE(d.Testo.contains(QStringLiteral("nella cartella di importazione /dati/ImportaDati/")));
    EXPECT_TRUE(d.Testo.contains(QStringLiteral("nella cartella del modello installata con il programma")));
    EXPECT_EQ(W.TreeListQuadri->topLevelItemCount(), 2);
}

// Feeds both status texts and real rows, then checks the lines, their dots, the groups and the
// legend against the same table of expected states.
TEST_P(TestSelezione, StatesCountsAndLegendFollowTheStatusTexts) {
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Rossi,
                                  {QStringLiteral("statosq"), QStringLiteral("relazsq")},
                                  {Testo({{3, 'C'}, {10, 'R'}, {20, 'C'}, {25, 'O'}}), Testo({{20, 'R'}})}));
    Riga(10, {QStringLiteral("key1")}, {Rossi});
    // The number beside a line counts the taxpayer's rows in that section's table: one row in
    // table 10 shows "1", these three in table 20 show "3".
    for (int i = 1; i <= 3; ++i)
        Riga(20, {QStringLiteral("key1"), QStringLiteral("key2")}, {Rossi, i});
    ASSERT_TRUE(Seleziona(Rossi));

    struct TAtteso {
        int Gruppo, Riga, Immagine;
        const char* Elementi;
    };
    // Section 20 has C in the first text and R in the second and is expected as to be
    // recalculated, so the second text prevails over the first.
    const TAtteso attesi[] = {{0, 0, imgQuadroCompilato, "1"},     {0, 1, imgQuadroDaRivedere, "1"},
                              {0, 2, imgQuadroDaRicalcolare, "3"}, {1, 0, imgQuadroVuoto, ""},
                              {1, 1, imgQuadroAnnoPrecedente, ""}, {1, 2, imgQuadroDaRivedere, "1"}};
    for (const TAtteso& a : attesi) {
        SCOPED_TRACE(Nodo(a.Gruppo, a.Riga)->text(0).toStdString());
        EXPECT_EQ(ImmagineNodo(Nodo(a.Gruppo, a.Riga)), a.Immagine);
        EXPECT_EQ(Nodo(a.Gruppo, a.Riga)->text(colElementi), QLatin1String(a.Elementi));
    }
    // Each dot of the tree has its state's colour, the one of the legend's entry.
    for (const TAtteso& a : attesi) {
        // The centre of a 16 by 16 icon lies inside the dot, away from its blended edge, so the
        // pixel has the pure colour.
        const QImage punto = Nodo(a.Gruppo, a.Riga)->icon(colDescrizione).pixmap(16, 16).toImage();
        EXPECT_EQ(punto.pixelColor(8, 8), ColoreStatoQuadro(a.Immagine)) << a.Immagine;
    }
    // C does not cover a later R; the recalculation mark wins last.
    EXPECT_EQ(ImmagineNodo(W.TreeListQuadri->topLevelItem(0)), imgQuadroDaRicalcolare);
    // A group takes the state that most needs attention among its lines: here one empty, one from
    // the previous year and one to review give "to review".
    EXPECT_EQ(ImmagineNodo(W.TreeListQuadri->topLevelItem(1)), imgQuadroDaRivedere);
    EXPECT_TRUE(W.Legenda.Vuoti->isHidden());
    // The counts overlap. Sections 3 and 20 both carry C and both are counted here, although the
    // tree draws 20 as to be recalculated, which the legend counts once more under its own entry.
    EXPECT_EQ(VoceLegenda(W.Legenda.Compilati, imgQuadroCompilato), QStringLiteral("Compilati(2)"));
    EXPECT_EQ(VoceLegenda(W.Legenda.DaRivedere, imgQuadroDaRivedere), QStringLiteral("Da rivedere(2)"));
    EXPECT_EQ(VoceLegenda(W.Legenda.DaRicalcolare, imgQuadroDaRicalcolare),
              QStringLiteral("Da ricalcolare(1)"));
    EXPECT_EQ(VoceLegenda(W.Legenda.AnnoPrecedente, imgQuadroAnnoPrecedente),
              QStringLiteral("Anno precedente(1)"));

    // Without a taxpayer every line is empty and only "Non compilati" shows.
    Pannello->Selezione().ChiudiDichiarante();
    // The same positions are checked again, so a line that kept its old dot or count after the
    // taxpayer was let go would be found.
    for (const TAtteso& a : attesi) {
        EXPECT_EQ(ImmagineNodo(Nodo(a.Gruppo, a.Riga)), imgQuadroVuoto);
        EXPECT_TRUE(Nodo(a.Gruppo, a.Riga)->text(colElementi).isEmpty());
    }
    EXPECT_FALSE(W.Legenda.Vuoti->isHidden());
    EXPECT_EQ(VoceLegenda(W.Legenda.Vuoti, imgQuadroVuoto), QStringLiteral("Non compilati"));
    for (QLabel* l :
         {W.Legenda.Compilati, W.Legenda.DaRivedere, W.Legenda.DaRicalcolare, W.Legenda.AnnoPrecedente})
        EXPECT_TRUE(l->isHidden());
}

TEST_P(TestSelezione, TaxpayerWithoutStatusTextShowsEverySectionEmpty) {
    // Null, not empty text: rows that never had their states written must read like rows with no
    // section filled in.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella(3) +
                          QStringLiteral(" set statosq = null, relazsq = null")));
    ASSERT_TRUE(Seleziona(Rossi));
    EXPECT_EQ(ImmagineNodo(Nodo(0, 0)), imgQuadroVuoto);
    EXPECT_EQ(ImmagineNodo(W.TreeListQuadri->topLevelItem(0)), imgQuadroVuoto);
    EXPECT_FALSE(W.Legenda.Vuoti->isHidden());
}

TEST_P(TestSelezione, ALineOpensItsSectionThroughTheProductOnlyWithAValue) {
    // The code is only typed here, not validated: opening a section has to validate it first, and
    // the current taxpayer is checked afterwards.
    W.EditDich->setEditText(Rossi);
    Pannello->ApriQuadroDaNodo(Nodo(1, 1)); // no value: nothing, not even a validation
    EXPECT_TRUE(Eventi.isEmpty());
    Pannello->ApriQuadroDaNodo(Nodo(0, 2));
    ASSERT_FALSE(Eventi.isEmpty());
    EXPECT_EQ(Eventi.last(), MSG_OPEN_MASKFORM);
    // The message carries the line's value first and its table number second: 120 and 20 for the
    // third line, 110 and 10 for the second.
    EXPECT_EQ(UltimiParametri, qMakePair(120, 20));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Rossi);

    // Enter on a line opens it too; on a closed group it opens the group.
    Eventi.clear();
    W.TreeListQuadri->setCurrentItem(Nodo(0, 1));
    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(W.TreeListQuadri, &invio);
    EXPECT_EQ(UltimiParametri, qMakePair(110, 10));
    W.TreeListQuadri->topLevelItem(1)->setExpanded(false);
    W.TreeListQuadri->setCurrentItem(W.TreeListQuadri->topLevelItem(1));
    QApplication::sendEvent(W.TreeListQuadri, &invio);
    EXPECT_TRUE(W.TreeListQuadri->topLevelItem(1)->isExpanded());

    // Without a valid taxpayer nothing opens.
    Pannello->Selezione().ChiudiDichiarante();
    // The box is emptied too, since a code left in it would be validated by the opening itself and
    // the section would open after all.
    W.EditDich->setEditText(QString());
    Eventi.clear();
    Pannello->ApriQuadroDaNodo(Nodo(0, 2));
    EXPECT_FALSE(Eventi.contains(MSG_OPEN_MASKFORM));
}

// Once the database in use is found damaged nothing is written into it any more: a section or the
// registry card asked for opens nothing, and the message says why, naming the file, instead of
// leaving every step of the opening to be refused without a word.
TEST_P(TestSelezione, SuUnDatabaseDanneggiatoNonSiApreNullaESiDiceIlPerche) {
    // The damage is done to the database's file on disk, which exists for the program only with
    // the engine that keeps one.
    if (IsPostgreSQL())
        GTEST_SKIP() << "i file di un database del server non sono del programma";
    for (const QString& t : {QStringLiteral("prova_sana"), QStringLiteral("prova_danno")})
        ASSERT_NO_FATAL_FAILURE(CreaTabellaDaDanneggiare(t));
    // Selected again, the database is one whole file, its log folded into it.
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    // The engine keeps one file per database, named in lower case with the extension .db, in the
    // folder given as server. The final message must quote this same path.
    const QString File = QDir(Parametri().Server).filePath(NomeDatabase().toLower() + QStringLiteral(".db"));
    ASSERT_NO_FATAL_FAILURE(DanneggiaTabella(File, QStringLiteral("prova_danno")));
    ASSERT_NO_FATAL_FAILURE(ScriveUnAltroProcesso(File, QStringLiteral("prova_sana")));
    // The damage is noticed only when something reads the damaged table: this query fails, and the
    // connection is expected to know of it from then on. There is no result to close, because
    // EseguiQuery returned null.
    EXPECT_EQ(EseguiQuery(QStringLiteral("select key1, testo from prova_danno")), nullptr);
    ASSERT_TRUE(UniDB->Connessione()->DatabaseDanneggiato());
    W.EditDich->setEditText(Rossi);
    // Two ways in, one by way of a section and one by way of the registry card. Both must stop
    // before any window or MSG_OPEN_MASKFORM, with a single message each.
    const struct {
        const char* Nome;
        std::function<void()> Apri;
    } Casi[] = {{"doppio clic su un quadro", [&] { Pannello->ApriQuadroDaNodo(Nodo(0, 2)); }},
                {"Modifica della scheda anagrafica", [&] { Pannello->Selezione().ApriAnagraficaDichiarante(); }}};
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        Eventi.clear();
        c.Apri();
        EXPECT_FALSE(Eventi.contains(MSG_OPEN_MASKFORM));
        EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
        const QStringList Detti = TestiDialoghi();
        ASSERT_EQ(Detti.size(), 1) << Detti.join(u'|').toStdString();
        EXPECT_TRUE(Detti[0].startsWith(QStringLiteral("Il database ") + NomeDatabase().toLower() +
                                        QStringLiteral(" è danneggiato: il programma non vi scrive più. Schede e "
                                                       "quadri delle dichiarazioni non vengono aperti.\r\nFile: ") +
                                        File))
            << Detti[0].toStdString();
    }
}

TEST_P(TestSelezione, RowListOfASectionRunsOnTheEngineAndOpensTheChosenRow) {
    for (int i = 1; i <= 2; ++i)
        Riga(20, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("descr")},
             {Rossi, i, QStringLiteral("riga %1").arg(i)});
    // A row of another taxpayer in the same table: the list would offer a third entry if its query
    // did not restrict itself to the current one.
    Riga(20, {QStringLiteral("key1"), QStringLiteral("key2")}, {Verdi, 1});
    ASSERT_TRUE(Seleziona(Rossi));
    QStringList righe;
    QString caption;
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& G, QString& Scelta) {
        caption = G.Caption;
        TUniQuery* q = EseguiQuery(G.SQL);
        EXPECT_NE(q, nullptr) << G.SQL.toStdString();
        if (!q)
            return false;
        for (q->First(); !q->Eof(); q->Next())
            righe << GetValoreCampo(q, G.CampoChiave, QString()).toString();
        ChiudiQuery(q);
        // value(1) picks the second row, or an empty string if there is none; the function then
        // answers false, as when the user closes the list without choosing.
        Scelta = righe.value(1);
        return !Scelta.isEmpty();
    };
    Eventi.clear();
    Pannello->ApriMaskFormByNodeElementi(Nodo(0, 2));
    EXPECT_EQ(caption, QStringLiteral("Lista elementi"));
    EXPECT_EQ(righe, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The key chosen as text in the list becomes the number of the current element, which is set
    // by the time the section has been opened.
    EXPECT_EQ(PrgConf.CurrDich.Elemento, 2);
    EXPECT_TRUE(Eventi.contains(MSG_OPEN_MASKFORM));
}

// ---------------------------------------------------------------------------------------------
// Verified return

TEST_P(TestSelezione, VerifiedCannotBeTickedWhileASectionNeedsRecalculation) {
    // Section 10 is filled: its recalculation mark is not cleared as that of an empty section.
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Rossi,
                                  {QStringLiteral("statosq"), QStringLiteral("relazsq")},
                                  {Testo({{10, 'C'}}), Testo({{10, 'R'}})}));
    ASSERT_TRUE(Seleziona(Rossi));
    RisponditoreTest().Azzera();
    // click() toggles the box first and tells the panel afterwards, so a refusal has to untick it
    // again. Both the box and the stored mark are checked, because either could be left ahead of
    // the other.
    W.CheckVerificata->click();
    EXPECT_FALSE(W.CheckVerificata->isChecked());
    EXPECT_EQ(Testi(RisponditoreTest().Dialoghi()),
              QStringList{QStringLiteral(
                  "Impossibile eseguire l'operazione richiesta:\r\nIn quanto esistono quadri da "
                  "ricalcolare")});
    EXPECT_FALSE(IsDichiarazioneVerificata(Rossi));
}

TEST_P(TestSelezione, VerifiedMarkAsksAboutSectionsToReviewAndIsStoredWithDateAndUser) {
    // An R in statosq asks for a review and permits the mark after a question; an R in relazsq, as
    // in the test before, forbids it.
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Rossi, {QStringLiteral("statosq")},
                                  {Testo({{10, 'R'}})}));
    ASSERT_TRUE(Seleziona(Rossi));
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(101); // No
    W.CheckVerificata->click();
    EXPECT_FALSE(W.CheckVerificata->isChecked());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    // The question names the sections concerned, one per line, with the text the tree shows for
    // them.
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(QStringLiteral("Q10 - Quadro dieci\r\n")));
    EXPECT_FALSE(IsDichiarazioneVerificata(Rossi));

    Eventi.clear();
    RisponditoreTest().AccodaRisultato(100); // Sì
    W.CheckVerificata->click();
    EXPECT_TRUE(W.CheckVerificata->isChecked());
    EXPECT_TRUE(IsDichiarazioneVerificata(Rossi));
    EXPECT_TRUE(W.LabelVerificata->text().startsWith(QStringLiteral("Verificata il: ")));
    EXPECT_EQ(W.LabelVerificataDa->text(), QStringLiteral("da: mario"));
    EXPECT_EQ(Eventi.last(), MSG_DICHIARAZIONE_VERIFICATA);
    // The message's first parameter carries the new state, here 1 for verified.
    EXPECT_EQ(UltimiParametri.first, 1);

    // Unchecking asks nothing; another taxpayer shows its own state.
    RisponditoreTest().Azzera();
    W.CheckVerificata->click();
    EXPECT_FALSE(IsDichiarazioneVerificata(Rossi));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(W.LabelVerificata->text(), QStringLiteral("Non verificata"));
}

// ---------------------------------------------------------------------------------------------
// Notes and masks

TEST_P(TestSelezione, NoteFollowsTheTaxpayerAndBlanksAreStoredEmpty) {
    ASSERT_TRUE(SalvaAppunti(Rossi, QStringLiteral("  telefonare  ")));
    EXPECT_EQ(CaricaAppunti(Rossi), QStringLiteral("telefonare"));
    ASSERT_TRUE(Seleziona(Rossi));
    EXPECT_EQ(W.MemoAppunti->toPlainText(), QStringLiteral("telefonare"));
    // Blanks typed over a stored note are a change, so they are written when the taxpayer is
    // released, but trimmed to nothing.
    W.MemoAppunti->setPlainText(QStringLiteral("   "));
    ASSERT_TRUE(Seleziona(Verdi)); // releasing Rossi stores the memo
    EXPECT_TRUE(W.MemoAppunti->toPlainText().isEmpty());
    EXPECT_EQ(Valore(IdResAppunti, Rossi, QStringLiteral("descriz")), QString());
    // Emptying a note clears its text and keeps its row; the row is not deleted.
    EXPECT_EQ(NumeroRighe(IdResAppunti, Rossi), 1);
    EXPECT_FALSE(SalvaAppunti(QString(), QStringLiteral("x")));

    // Notes left as they were read are not written again: not over what another workstation wrote
    // meanwhile, nor as something a closing could not save.
    ASSERT_TRUE(SalvaAppunti(Rossi, QStringLiteral("telefonare")));
    ASSERT_TRUE(Seleziona(Rossi));
    // Writes to the table without going through the memo, as another workstation would. The memo
    // still shows "telefonare"; storing it on release would bring the old note back over
    // "richiamare".
    ASSERT_TRUE(SalvaAppunti(Rossi, QStringLiteral("richiamare")));
    ASSERT_TRUE(Seleziona(Verdi));
    EXPECT_EQ(Valore(IdResAppunti, Rossi, QStringLiteral("descriz")), QStringLiteral("richiamare"));
}

TEST_P(TestSelezione, RegistryMaskOpensOnTheGivenCodeAndTheCurrentTaxpayerComesBack) {
    ASSERT_TRUE(Seleziona(Rossi));
    QString codiceInMaschera;
    ServiziEsterni().ApriMaskAnagraficaAltro = [&] {
        codiceInMaschera = PrgConf.CurrDich.CodFiscEsteso;
        return true;
    };
    // The panel must still be in sight afterwards and Rossi selected: the mask on Verdi borrows
    // the current taxpayer and does not change the selection.
    Pannello->Selezione().ApriMaskForm(-1, 98, Verdi, false, false);
    EXPECT_EQ(codiceInMaschera, Verdi);
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, Rossi);
    EXPECT_FALSE(W.PanelSQ->isHidden());

    // A section mask that closes tells the product and repaints the states.
    Eventi.clear();
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Rossi, {QStringLiteral("statosq")},
                                  {Testo({{10, 'C'}})}));
    // The state was changed in the table behind the panel's back, so the tree can show it only if
    // closing the mask reads the status texts again.
    Pannello->Selezione().MaskFormChiusa(10, false);
    EXPECT_EQ(Eventi, QList<quint32>{MSG_AFTER_FREE_MASKFORM});
    EXPECT_EQ(ImmagineNodo(Nodo(0, 1)), imgQuadroCompilato);
}

// A start on a code of the command line: the box holds it, not yet taken, when the start's import
// computes a return it brought, made current for the computation. The computation's end, which
// reaches the panel later, leaves the box on the command line's code, which the section named on
// the command line then opens. A window that closes names the selected return again.
TEST_P(TestSelezione, UnCalcoloSuUnAltraDichiarazioneLasciaIlDichiaranteDelBox) {
    W.EditDich->setEditText(Rossi);
    // Sets the current taxpayer directly, with no validation and no lock, which is how a
    // computation borrows it. It is cleared again below, because the computation leaves nothing
    // selected.
    PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = Verdi;
    Pannello->Selezione().MaskFormChiusa(10, true);
    PrgConf.CurrDich = TPrgConfCurrDich{};
    EXPECT_EQ(W.EditDich->currentText(), Rossi);
    ASSERT_TRUE(Pannello->Selezione().ConvalidaDichiarante(false, true));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, Rossi);

    // The opposite case: the last argument is false, a window has closed, and the box returns from
    // the typed Verdi to the Rossi that is selected.
    W.EditDich->setEditText(Verdi);
    Pannello->Selezione().MaskFormChiusa(10, false);
    EXPECT_EQ(W.EditDich->currentText(), Rossi);
}

// ---------------------------------------------------------------------------------------------
// Lists

TEST_P(TestSelezione, TaxpayerListComputesItsMarkColumnsAndValidatesTheChoice) {
    // Gives Verdi a section to review, no recalculation and a key20, so that two of the three
    // computed columns must be filled and the middle one blank. Rossi, untouched, must have all
    // three blank.
    ASSERT_TRUE(
        UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Verdi,
                          {QStringLiteral("statosq"), QStringLiteral("relazsq"), QStringLiteral("key20")},
                          {Testo({{10, 'R'}}), Testo({}), QStringLiteral("X")}));
    PrgConf.SelDich.View.Filtro = 0x07; // R__, C__, V__
    QHash<QString, QStringList> colonne;
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& G, QString& Scelta) {
        TUniQuery* q = EseguiQuery(G.SQL);
        EXPECT_NE(q, nullptr) << G.SQL.toStdString();
        if (!q)
            return false;
        // Collected by key, since the order of the list is not what is tested. Reading the columns
        // by name also proves that the query defines them.
        for (q->First(); !q->Eof(); q->Next())
            colonne.insert(GetValoreCampo(q, QStringLiteral("key1"), QString()).toString(),
                           {GetValoreCampo(q, QStringLiteral("R__"), QString()).toString(),
                            GetValoreCampo(q, QStringLiteral("C__"), QString()).toString(),
                            GetValoreCampo(q, QStringLiteral("V__"), QString()).toString()});
        ChiudiQuery(q);
        Scelta = Verdi;
        return true;
    };
    Pannello->Selezione().ApriDichiarante();
    EXPECT_EQ(colonne.value(Verdi), (QStringList{QStringLiteral("X"), QString(), QStringLiteral("X")}));
    EXPECT_EQ(colonne.value(Rossi), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Verdi);
}

TEST_P(TestSelezione, RegistryListCreatesTheChosenTaxpayerWithoutAsking) {
    QStringList scelti;
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& G, QString& Scelta) {
        TUniQuery* q = EseguiQuery(G.SQL);
        EXPECT_NE(q, nullptr) << G.SQL.toStdString();
        for (q->First(); q && !q->Eof(); q->Next())
            scelti << GetValoreCampo(q, QStringLiteral("key1"), QString()).toString();
        ChiudiQuery(q);
        Scelta = Bianchi;
        return true;
    };
    // The product has to be ready before the list opens, because the choice leads to validation at
    // once. The creation question is skipped here: choosing from the registry already states the
    // intention, and the last check demands no dialog.
    ProdottoCreaIlNuovo();
    Pannello->Selezione().SelezionaDaAnagraficaUnica();
    EXPECT_EQ(scelti, (QStringList{Bianchi, Rossi, Verdi})); // ordered by surname
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Bianchi);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST_P(TestSelezione, ServicesNotYetAvailableSaySoAndChangeNothing) {
    // This test installs no list service. The selection must say so and leave the current taxpayer
    // alone, rather than act as if something had been chosen.
    Pannello->Selezione().ApriDichiarante();
    EXPECT_EQ(Testi(RisponditoreTest().Dialoghi()),
              QStringList{QStringLiteral("Dichiarante: non disponibile")});
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Recent taxpayers

TEST_P(TestSelezione, RecentListKeepsTheThirtyMostRecentTaxpayersNewestFirst) {
    ASSERT_TRUE(CreaTabellaImpostazioni());
    // Pads to nine digits, so codice(1) has the sixteen characters of a tax code. The padding also
    // keeps one code from being contained in another, on which the search for codice(2) below
    // relies.
    auto codice = [](int n) { return QStringLiteral("RECENTE%1").arg(n, 9, 10, QLatin1Char('0')); };
    const QDateTime inizio(QDate(2025, 5, 6), QTime(8, 0));
    TDichiarantiRecenti recenti;
    // One taxpayer more than the list may store, each a minute later than the one before, so the
    // order of age is certain and one entry has to go.
    for (int n = 1; n <= MaxDocumentiRecenti + 1; ++n) {
        Riga(3, {QStringLiteral("key1")}, {codice(n)});
        FissaAdesso(inizio.addSecs(60 * n));
        recenti.AddDichiarantiRecenti(codice(n), QStringLiteral("Cognome %1").arg(n), QStringLiteral("Nome"));
    }
    // Choosing the first one again makes it the newest, once.
    FissaAdesso(inizio.addSecs(3600));
    // Typed in lower case, it must be recognised as the entry already present: the count stays at
    // MaxDocumentiRecenti + 1 instead of growing by one.
    recenti.AddDichiarantiRecenti(codice(1).toLower(), QStringLiteral("Cognome 1"), QStringLiteral("Nome"));
    EXPECT_EQ(recenti.Righe().size(), MaxDocumentiRecenti + 1);
    // The limit is applied here, when the list is stored, not while it is in use. With the first
    // one renewed the second is the oldest, so codice(2) is the one dropped.
    recenti.DoneDichiarantiRecenti();

    const QStringList salvati = PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti;
    ASSERT_EQ(salvati.size(), MaxDocumentiRecenti);
    EXPECT_TRUE(salvati[0].startsWith(codice(1).toLower() + QLatin1Char('*')));
    EXPECT_TRUE(salvati[1].startsWith(codice(MaxDocumentiRecenti + 1) + QLatin1Char('*')));
    EXPECT_FALSE(salvati.join(QLatin1Char('|')).contains(codice(2)));

    // Back from the settings table, as at the next start.
    PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti.clear();
    // Goes through the table, so that the text form of entries and dates is tested in both
    // directions; the time must come back exact to the second.
    ASSERT_TRUE(CaricaImpostazioni());
    TDichiarantiRecenti letti;
    letti.InitDichiarantiRecenti();
    ASSERT_EQ(letti.Righe().size(), MaxDocumentiRecenti);
    const TDichiaranteRecente piuRecente = letti.Ordinati().first();
    EXPECT_EQ(piuRecente.Key1, codice(1).toLower());
    EXPECT_EQ(piuRecente.LastAccess, inizio.addSecs(3600));
}

TEST_P(TestSelezione, RecentEntriesOfVanishedTaxpayersAreDroppedAndNamesComeFromTheRegistry) {
    // An entry is key, surname, name and time, separated by asterisks. Of these four, one has no
    // return any more and one has no key: both are dropped. A stale name or an unreadable date
    // does not cost an entry its place.
    PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti = {
        Rossi + QStringLiteral("*vecchio*nome*01/02/2025 10:11:12"),
        QStringLiteral("CANCELLATO000000*X*Y*01/02/2025 10:11:12"), QStringLiteral("*senza*codice*"),
        Verdi.toLower() + QStringLiteral("*a*b*non è una data")};
    TDichiarantiRecenti recenti;
    recenti.InitDichiarantiRecenti();
    ASSERT_EQ(recenti.Righe().size(), 2);
    EXPECT_EQ(recenti.Righe()[0].Cognome, QStringLiteral("ROSSI"));
    EXPECT_EQ(recenti.Righe()[0].Nome, QStringLiteral("MARIO"));
    // The day comes first in the stored text: 01/02/2025 is the first of February.
    EXPECT_EQ(recenti.Righe()[0].LastAccess, QDateTime(QDate(2025, 2, 1), QTime(10, 11, 12)));
    EXPECT_EQ(recenti.Righe()[1].Cognome, QStringLiteral("VERDI"));
    EXPECT_FALSE(recenti.Righe()[1].LastAccess.isValid());
}

// A taxpayer another workstation deleted after it was chosen here is not offered again: choosing
// it would start a new, empty return under its old code.
TEST_P(TestSelezione, RecentListOffersNoTaxpayerGoneMeanwhile) {
    ASSERT_TRUE(Seleziona(Rossi));
    ASSERT_TRUE(Seleziona(Verdi));
    // Let go before the row is deleted, so that the deletion concerns a taxpayer that is merely
    // listed and no longer selected.
    Pannello->Selezione().ChiudiDichiarante();
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + GetNomeTabellaDaIdRes(3) + QStringLiteral(" where key1 = \"") +
                          Verdi + QStringLiteral("\"")));
    QList<QStringList> Offerti;
    ServiziEsterni().ViewDBGridFormDefWidth = [&](const TGrigliaSelezione&, const QList<QStringList>& Righe,
                                                  QString&) {
        // Notes what is offered and answers false, as a user who closes the list: the test
        // concerns the offer, not a choice.
        Offerti = Righe;
        return false;
    };
    Pannello->Selezione().ApriDichiarantiRecenti();
    RipristinaServiziEsterni();
    ASSERT_EQ(Offerti.size(), 1);
    EXPECT_EQ(Offerti[0].value(0), Rossi);
    // The vanished entry is gone from the list itself, not just from this one display, so it is
    // not stored again at the end.
    EXPECT_EQ(Pannello->Selezione().Recenti().Righe().size(), 1);
}

// ---------------------------------------------------------------------------------------------
// The panel inside the main window

TEST_P(TestSelezione, MainWindowSelectsThroughThePanelAndStoresTheRecentTaxpayersWhenItGoes) {
    ASSERT_TRUE(CreaTabellaImpostazioni());
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Rossi, {QStringLiteral("statosq")},
                                  {Testo({{10, 'C'}})}));
    // The main window comes with a panel and widgets of its own, so the fixture's panel is removed
    // first and W is not used in this test.
    Pannello.reset();
    CreateMainForm();
    QList<quint32> eventi;
    // From here on the messages go to the main window's HandleEvent and not to the fixture's
    // Prodotto; answering 0 lets each step go on.
    MainForm->HandleEvent = [&](quint32 Msg, qint32, qint32, THandleEventParams&) -> qint32 {
        eventi << Msg;
        return 0;
    };
    ASSERT_EQ(MainForm->TreeListQuadri->topLevelItemCount(), 2);
    MainForm->EditDich->setEditText(Rossi);
    ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Rossi);
    EXPECT_TRUE(eventi.contains(MSG_AFTER_CONVALIDA_DICHIARANTE));
    EXPECT_EQ(ImmagineNodo(MainForm->TreeListQuadri->topLevelItem(0)->child(1)), imgQuadroCompilato);
    EXPECT_EQ(MainForm->LabelHeader->text(), QStringLiteral("[RSSMRA80A01H501U] ROSSI MARIO"));

    // While a registry mask is open the ribbon with its groups and the panel stay in sight,
    // disabled: a message of the mask has the window behind, not an empty one.
    MainForm->ApriStatoQuadri();
    ASSERT_TRUE(MainForm->PannelloSQVisibile());
    // Each value starts as the opposite of what is expected, so a mask that never opened would
    // fail all four checks.
    bool durante[4] = {false, false, true, true};
    ServiziEsterni().ApriMaskAnagraficaUnica99 = [&] {
        durante[0] = MainForm->PannelloSQVisibile();
        durante[1] = MainForm->Ribbon()->ShowTabGroups();
        durante[2] = MainForm->PanelSQ->isEnabled();
        durante[3] = MainForm->Ribbon()->isEnabled();
        return true;
    };
    // Returns only after the mask has closed, so the values noted while it was open can be
    // compared right away, and the checks after them see the window enabled again.
    MainForm->InviaEvento(MSG_ON_MENU, 50061, 0);
    EXPECT_TRUE(durante[0]);
    EXPECT_TRUE(durante[1]);
    EXPECT_FALSE(durante[2]);
    EXPECT_FALSE(durante[3]);
    EXPECT_TRUE(MainForm->PanelSQ->isEnabled());
    EXPECT_TRUE(MainForm->Ribbon()->isEnabled());
    EXPECT_TRUE(MainForm->PannelloSQVisibile());
    EXPECT_TRUE(MainForm->Ribbon()->ShowTabGroups());

    // A section named on the command line opens once, on the line of its table.
    eventi.clear();
    PrgConf.CommandLine.ApriQuadro = 20;
    // Looks for the line by its table number, 20, and then sets the request back to 0, so that a
    // later call does not open the section again.
    MainForm->ApriQuadroDaLineaComando();
    EXPECT_TRUE(eventi.contains(MSG_OPEN_MASKFORM));
    EXPECT_EQ(PrgConf.CommandLine.ApriQuadro, 0);

    // Reopening on a text keeps its first word and validates nothing by itself.
    MainForm->RiapriPannelloSQ(Verdi + QStringLiteral(" VERDI GIUSEPPE"), false);
    EXPECT_EQ(MainForm->EditDich->currentText(), Verdi);
    EXPECT_TRUE(MainForm->PannelloSQVisibile());
    // Reopening lets the previous taxpayer go, and UltimoCF keeps it: the text put in the box is a
    // proposal, which counts only once it has been validated.
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
    EXPECT_EQ(PrgConf.Impostazioni.ApplicazioneUtente.UltimoCF, Rossi);
    MainForm->EditDich->setEditText(Rossi);
    ASSERT_TRUE(MainForm->ConvalidaDichiarante(true, true));

    // Closing the panel remembers the taxpayer and lets it go.
    MainForm->ChiudiPannelloSQ();
    EXPECT_EQ(PrgConf.Impostazioni.ApplicazioneUtente.UltimoCF, Rossi);
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
    auto peer = AvviaPeer();
    EXPECT_EQ(peer->Comando(QStringLiteral("start share ") + Rossi + QStringLiteral(" prova")), lrPreso);

    // Emptied just before the window goes, so that the single entry found afterwards must have
    // been written by its closing. Verdi is not there, since it was only put in the box.
    PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti.clear();
    FreeMainForm();
    ASSERT_EQ(PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti.size(), 1);
    EXPECT_TRUE(
        PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti[0].startsWith(Rossi + QLatin1Char('*')));
}

// A verified return greys the registry buttons of the main window; they follow the taxpayer the box
// moves to, also when the move ends with no taxpayer selected.
TEST_P(TestSelezione, RegistryButtonsFollowTheTaxpayerAfterAVerifiedReturn) {
    ASSERT_TRUE(SetDichiarazioneVerificata(Rossi, true, true));
    Pannello.reset();
    CreateMainForm();
    MainForm->HandleEvent = [](quint32, qint32, qint32, THandleEventParams&) -> qint32 { return 0; };
    // Reads the two registry commands from the bar, where the user sees them greyed, instead of
    // asking the selection about the verified mark.
    const auto abilitati = [] {
        QList<bool> r;
        for (const qint32 c : {50061, 50062})
            r << TrovaBarItem(MainForm->BarManager(), c)->isEnabled();
        return r;
    };
    const auto seleziona = [](const QString& Codice) {
        MainForm->EditDich->setEditText(Codice);
        return MainForm->ConvalidaDichiarante(false, true);
    };
    ASSERT_TRUE(seleziona(Rossi));
    EXPECT_EQ(abilitati(), QList<bool>({false, false}));
    ASSERT_TRUE(seleziona(Verdi));
    EXPECT_EQ(abilitati(), QList<bool>({true, true}));

    // A taxpayer of the registry without a return, not created: nothing is selected any more.
    ASSERT_TRUE(seleziona(Rossi));
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(101); // No
    // The refusal ends with no taxpayer, so no verified state arrives to replace Rossi's. Unless
    // the buttons are refreshed on that path too, they stay grey for a return that is no longer
    // selected.
    EXPECT_FALSE(seleziona(Bianchi));
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
    EXPECT_EQ(abilitati(), QList<bool>({true, true}));

    // The panel closed on the verified return.
    ASSERT_TRUE(seleziona(Rossi));
    MainForm->ChiudiPannelloSQ();
    EXPECT_EQ(abilitati(), QList<bool>({true, true}));
}

// At start the box holds the last taxpayer of the previous session: the panel, once opened, shows
// it selected, with its verified mark ticked and its header, as for a taxpayer chosen. A last
// taxpayer without a return stays in the box: nothing is asked and no return is created.
TEST_P(TestSelezione, AtStartThePanelOpensOnTheLastTaxpayerSelected) {
    ASSERT_TRUE(SetDichiarazioneVerificata(Rossi, true, true));
    Pannello.reset();
    // Bianchi has no return and Rossi has one; each gets a main window of its own, freed at the
    // end of its turn, as two separate starts.
    for (const QString& ultimo : {Bianchi, Rossi}) {
        SCOPED_TRACE(ultimo.toStdString());
        const bool conDichiarazione = ultimo == Rossi;
        // Set before the window is created, since the window takes the box's first text from it.
        PrgConf.SelDich.EditTextValue = ultimo;
        CreateMainForm();
        MainForm->HandleEvent = [](quint32, qint32, qint32, THandleEventParams&) -> qint32 { return 0; };
        MainForm->show();
        // Only dialogs from the opening of the panel count for the check at the end of the turn.
        RisponditoreTest().Azzera();
        MainForm->ApriStatoQuadri();
        EXPECT_EQ(MainForm->EditDich->currentText(), ultimo);
        EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, conDichiarazione ? Rossi : QString());
        EXPECT_EQ(MainForm->CheckVerificata->isChecked(), conDichiarazione);
        if (conDichiarazione) {
            EXPECT_EQ(MainForm->LabelHeader->text(), QStringLiteral("[RSSMRA80A01H501U] ROSSI MARIO"));
        }
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
        FreeMainForm();
    }
    // Asks the table itself: an empty result shows that opening on Bianchi did not create a return
    // without saying so.
    EXPECT_TRUE(RigheQuery(QStringLiteral("select key1 from ") +
                           GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes) + QStringLiteral(" where key1 = ") +
                           Letterale(Bianchi))
                    .isEmpty());
}

} // namespace

// Reads the section file shipped with the sources and checks that it is consistent: the groups
// expected, each value positive and used once, each table number below 100. A line with a name and
// no value reads as 0 and fails.
TEST(FileSezioni, ShippedSectionFileGroupsEverySectionOnceWithItsMaskNumber) {
    TIniFile ini;
    ASSERT_TRUE(ini.CaricaDaFile(PercorsoSorgenti("/model/ZOV-2025-SQ.MSK")));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Fascicolo 1"), QStringLiteral("Fascicolo 2"),
                                               QStringLiteral("Fascicolo 3")}));
    QSet<int> valori;
    for (const QString& s : ini.ReadSections())
        for (int n = 1; n <= 50; ++n) {
            // The numbers may have gaps, so a missing name is skipped and does not end the group;
            // lines numbered above 50 would escape this check.
            const QString num = QString::number(n);
            if (ini.ReadString(s, QStringLiteral("Name") + num).isEmpty())
                continue;
            const int valore = ini.ReadInteger(s, QStringLiteral("Value") + num, 0);
            EXPECT_GT(valore, 0) << s.toStdString() << n;
            // The set spans the groups, so the same value in two different groups is caught as
            // well: a value has to lead to one line only.
            EXPECT_FALSE(valori.contains(valore)) << valore;
            valori.insert(valore);
            EXPECT_LT(ini.ReadInteger(s, QStringLiteral("IdRes") + num, 0), 100);
        }
    for (int v : {100, 109, 114, 122, 123, 403})
        EXPECT_TRUE(valori.contains(v)) << v;
}

// ---------------------------------------------------------------------------------------------
// Installed programs (no database)

TEST(ProcedureInstallate, GalleryStopsAtTheFirstMissingNumberMarksItselfAndStartsOthersOnTheTaxpayer) {
    // Works on a folder of its own with a small menu file and a script in place of the other
    // program, so nothing installed on the computer is touched or started.
    TCartellaTest cartella;
    AzzeraPrgConf();
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.Dirs.App = cartella.Percorso(QStringLiteral("app/"));
    ASSERT_TRUE(QDir().mkpath(PrgConf.Dirs.App));
    PrgConf.FileSemaforo.NomeFile = cartella.Percorso(QStringLiteral("semaforo.txt"));
    PrgConf.Apps.FileNameMenu = cartella.Percorso(QStringLiteral("MenuApps-2025.txt"));
    TIniFile ini;
    // Number 3 is left out on purpose: reading stops there, so ICI under 4 does not appear and the
    // group has two entries.
    for (const auto& [k, v] : {std::pair{"1", "ZOV"}, {"2", "ALT"}, {"4", "ICI"}})
        ini.WriteString(QStringLiteral("*Dichiarativi"), QLatin1String(k), QLatin1String(v));
    for (const auto& [sigla, exe] : {std::pair{"ZOV", "zov"}, {"ALT", "altro"}, {"ICI", "ici"}}) {
        ini.WriteString(QLatin1String(sigla), QStringLiteral("Descr"), QStringLiteral("Procedura ") + sigla);
        ini.WriteString(QLatin1String(sigla), QStringLiteral("ExeName"), QLatin1String(exe));
    }
    // A group whose name lacks the leading asterisk: it must not become a group of the gallery,
    // which is why one group is expected.
    ini.WriteString(QStringLiteral("Senza stella"), QStringLiteral("1"), QStringLiteral("ICI"));
    ASSERT_TRUE(ini.SalvaSuFile(PrgConf.Apps.FileNameMenu));
    // The other program writes its arguments, one per line, beside itself.
    const QString altro = PrgConf.Dirs.App + QStringLiteral("altro");
    {
        // The inner block closes the file before the program is started: its content is then on
        // disk, and the system refuses to run a file that is still open for writing.
        QFile f(altro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes one argument per line, and "$@" in quotes keeps each whole, so a switch split in
        // two or two switches joined would show in the file.
        f.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.argomenti\"\n");
    }
    QFile(altro).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QList<TGruppoProcedure> gruppi = AggiornaProceduteInstallate();
    ASSERT_EQ(gruppi.size(), 1);
    EXPECT_EQ(gruppi[0].Intestazione, QStringLiteral("Dichiarativi"));
    ASSERT_EQ(gruppi[0].Voci.size(), 2);
    const TProceduraInstallata& se = gruppi[0].Voci[0];
    const TProceduraInstallata& altra = gruppi[0].Voci[1];
    EXPECT_TRUE(se.Selezionata);
    EXPECT_FALSE(se.Abilitata); // no executable of its own in the test folder
    EXPECT_EQ(se.Immagine, imgProceduraNonDisponibile);
    EXPECT_TRUE(altra.Abilitata);
    EXPECT_EQ(altra.Descrizione, QStringLiteral("Procedura ALT"));
    EXPECT_EQ(altra.Percorso, altro);

    // The program's own entry is not started a second time, and without a message: it is in the
    // gallery to mark where the user is.
    EXPECT_FALSE(RunProceduraInstallata(se, {}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    TProceduraInstallata mancante = altra;
    mancante.Percorso += QStringLiteral("-manca");
    EXPECT_FALSE(RunProceduraInstallata(mancante, {}));
    EXPECT_EQ(Testi(RisponditoreTest().Dialoghi()),
              QStringList{QStringLiteral("Applicazione non trovata\r\n") + mancante.Percorso});

    // With no taxpayer the /CF switch is left out altogether instead of being passed empty.
    EXPECT_EQ(ParametriProceduraInstallata({}, 42), QStringLiteral(" /RUNHANDLE=42"));
    ASSERT_TRUE(RunProceduraInstallata(altra, ParametriProceduraInstallata(Rossi, 42)));
    // Each switch reaches the program as an argument of its own.
    auto letti = [&] {
        QFile f(altro + QStringLiteral(".argomenti"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // The program runs on its own, so its file is awaited for up to five seconds, 200 turns of 25
    // milliseconds. The end of the last line is waited for, not just the file, because the file
    // exists before it is complete.
    for (int i = 0; i < 200 && !letti().endsWith(QStringLiteral("42\n")); ++i)
        QThread::msleep(25);
    EXPECT_EQ(letti(), QStringLiteral("/CF=RSSMRA80A01H501U\n/RUNHANDLE=42\n"));
}
