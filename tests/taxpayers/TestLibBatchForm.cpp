/*
 * Drives the batch window and its runner over small tables and checks which rows reach the step
 * callback, in what order, under which key locks and with which messages. A test hands an action
 * to the fixture, which queues it with the test answerer before calling ViewBatchForm; the action
 * then operates the form while that call is in progress, and a recorder plays the step. The runner
 * changes the global PrgConf for each row, so tests read it during the step and compare it after
 * the run. Lock tests add a second workstation on the same database and semaphore file. With
 * PrgConf.CommandLine.ExpoDV set, the same call runs with no batch window.
 */
#include "tests/support/FixtureShell.h"
#include "tests/support/LockPeerClient.h"

#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibBatchForm.h"
#include "framework/LibUtilsMessaggi.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <gtest/gtest.h>

// The batch window and its runner on both engines: a table of keys of the test's own (text keys in
// "lotto", numbers in "numeri"), the frontispiece of the status model for the taxpayer mode, the
// window driven through the test answerer, a second workstation for the key locks.

namespace {

// Stored in PrgConf.AppInfo.Titolo by Prepara and expected back as the title of the dialog shown
// when no callback is given.
const QString Titolo = QStringLiteral("Persone Fisiche - 2025");
// Kept in key order, since tests compare it directly with the keys the step received and cut
// ranges out of it: mid(2) is everything from the first "RSS…" key on, three keys. The pair with
// and without "_2" shares one real code, which separates checks on the row's key from checks on
// the real code.
const QStringList Lotto{QStringLiteral("AAA"), QStringLiteral("BBB"), QStringLiteral("RSSMRA45C12F205C"),
                        QStringLiteral("RSSMRA45C12F205C_2"), QStringLiteral("ZZZ")};

// What the steps saw, one entry per call.
struct TPassi {
    // Its size doubles as the number of the current call: Ferma and Lancia are compared with it
    // after the key is added.
    QStringList Chiavi;
    // The real code in PrgConf at the moment of the call; it differs from the entry in Chiavi when
    // the key has a suffix such as "_2".
    QStringList Reali;
    QList<bool> Principale;
    QList<bool> Documentale;
    // The call (1-based) that answers -1, and the one that throws; 0 for none.
    int Ferma = 0;
    int Lancia = 0;
    // Optional hook run inside the step, after the call is recorded and before it stops or throws,
    // so Chiavi.last() is the key being processed.
    std::function<void()> Durante;

    // The callback keeps a pointer to this object, so the recorder must outlive the run. Assigning
    // {} to the recorder between runs empties the lists, removes the hook and sets both triggers
    // back to 0.
    TBatchEventCallBack Passo() {
        return [this](const QString& Key, bool Checked, bool DocuWare) {
            Chiavi << Key;
            Reali << PrgConf.CurrDich.CodFiscReale;
            Principale << Checked;
            Documentale << DocuWare;
            if (Durante)
                Durante();
            // The size is at least 1 here, so a trigger left at 0 matches no call. With Lancia = 2
            // the second key is already recorded when the exception leaves, hence two entries for
            // a run that failed on its second row.
            if (Chiavi.size() == Lancia)
                throw Exception(QStringLiteral("passo fallito"));
            return Chiavi.size() == Ferma ? -1 : 0;
        };
    }
};

// Fixture with the two key tables and the helpers that open the window, type in it and read its
// rows. Parameterised, so each test body runs once per database engine.
class TestLibBatchForm : public ModelloStatoQuadri {
protected:
    void Prepara() override {
        // A fatal failure in the base setup only returns from that function; the macro makes this
        // one return too, instead of going on with a half-built database.
        ASSERT_NO_FATAL_FAILURE(ModelloStatoQuadri::Prepara());
        PrgConf.AppInfo.Titolo = Titolo;
        // The second workstation presents itself as "pcA", so the two sides differ by computer
        // name.
        PrgConf.AppInfo.NomeComputer = QStringLiteral("pcB");
        // The lock tests hand this same path to their second workstation; with different files the
        // two sides would not share the semaphore.
        PrgConf.FileSemaforo.NomeFile = Cartella.Percorso(QStringLiteral("semaforo.txt"));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create table lotto (key1 varchar(20), descr varchar(30))")));
        // Stored out of order: the list is in key order.
        for (int i : {3, 0, 4, 1, 2})
            ASSERT_TRUE(InsertValoreCampo(QStringLiteral("lotto"),
                                          {QStringLiteral("key1"), QStringLiteral("descr")},
                                          {Lotto[i], QStringLiteral("riga %1").arg(i + 1)}));
        // The numbers are chosen so that numeric order (1, 2, 9, 10) differs from text order (1,
        // 10, 2, 9).
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create table numeri (numero integer, descr varchar(20))")));
        for (int n : {10, 2, 9, 1})
            ASSERT_TRUE(InsertValoreCampo(QStringLiteral("numeri"),
                                          {QStringLiteral("numero"), QStringLiteral("descr")},
                                          {n, QStringLiteral("n%1").arg(n)}));
    }
    // PrgConf and the external service hooks are global: a batch flag or a replaced pick list left
    // behind would reach the next test. They are put back before the base class does its own
    // cleanup.
    void Riordina() override {
        PrgConf.CommandLine.ExpoDV = false;
        RipristinaServiziEsterni();
        ModelloStatoQuadri::Riordina();
    }

    // Opens the window on the table (text keys on "key1" unless said otherwise) and lets Azione act
    // on it once its rows are loaded; the window's answer. Chiusa tells whether the window closed.
    bool Finestra(TPassi& Passi, const std::function<void(TBatchForm&)>& Azione,
                  const QString& Tabella = QStringLiteral("lotto"),
                  const QString& Campo = QStringLiteral("key1"), bool Numerico = false,
                  const QString& Opzione = {}, bool Definitiva = true, bool EnableLock = false) {
        // A test may open the window more than once, so the flag of an earlier opening must not
        // survive.
        Chiusa = false;
        // Queued before ViewBatchForm is called, because that call returns only after the window
        // has been answered. The cast is to a reference, so a dialog of another type throws
        // std::bad_cast instead of being driven by mistake.
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& f = dynamic_cast<TBatchForm&>(d);
            // Set only when the dialog really finishes. An action that leaves the window open
            // therefore shows as Chiusa == false, even though ViewBatchForm has returned.
            QObject::connect(&f, &QDialog::finished, [this] { Chiusa = true; });
            // Handles the events pending from the opening before the action looks at the rows.
            QCoreApplication::processEvents();
            Azione(f);
            // The result set by the form when it closed; a dialog that nothing closed still has
            // QDialog's initial result, 0.
            return f.result();
        });
        // Escluse is passed on without being emptied, unlike Chiusa, so a test that checks it
        // after a second run clears it first.
        return ViewBatchForm(Passi.Passo(), true, {}, Tabella, Campo, Numerico, QStringLiteral("Selezione"),
                             Opzione, false, Definitiva, EnableLock, &Escluse);
    }

    // Ticks every row first, because the window opens with none ticked. The run takes place inside
    // the second click and is over when this returns.
    static void Elabora(TBatchForm& f) {
        f.ButtonSelezionaTutti->click();
        f.BtnElabora->click();
    }

    // setText alone emits neither textEdited nor editingFinished, which Qt ties to the user's
    // typing and to leaving the field. Both are emitted by hand, in the order a user would cause
    // them, so that the form applies the new limit.
    static void Digita(QLineEdit* Edit, const QString& Testo) {
        Edit->setText(Testo);
        Q_EMIT Edit->textEdited(Testo);
        Q_EMIT Edit->editingFinished();
    }

    // Column 0 holds the key; the result follows the runner's row order, so it can be compared
    // with a slice of the expected list.
    static QStringList Righe(const TElaborazioneBatch& e) {
        QStringList r;
        for (int i = 0; i < e.NumeroRighe(); ++i)
            r << e.Testo(i, 0);
        return r;
    }

    bool Chiusa = false;
    // The keys the runner left out because another workstation held them, filled through the
    // pointer given to ViewBatchForm.
    QStringList Escluse;
};

TEST_P(TestLibBatchForm, OgniRigaSpuntataInOrdineConIlDichiaranteRipristinato) {
    // A declarant that is not among the rows of the table, with every field filled, so that a
    // field the runner failed to put back would show in the comparison after the run.
    PrgConf.CurrDich = {QStringLiteral("VRDGPP60A01L219X"),
                        QStringLiteral("VRDGPP60A01L219X_3"),
                        QStringLiteral("VERDI"),
                        QStringLiteral("GIUSEPPE"),
                        QStringLiteral("cognome"),
                        QStringLiteral("nome"),
                        4,
                        QStringLiteral("BNCLCU75B02F205X")};
    const TPrgConfCurrDich Prima = PrgConf.CurrDich;
    TPassi Passi;
    QStringList Estesi;
    // The extended code keeps the suffix that the real code drops. For the fourth key, the one
    // ending in "_2", this records the key as stored while Reali records it without "_2".
    Passi.Durante = [&] { Estesi << PrgConf.CurrDich.CodFiscEsteso; };
    QStringList Didascalie;

    EXPECT_TRUE(Finestra(Passi, [&](TBatchForm& f) {
        // The limits open on the first and last key of the table, although the rows were inserted
        // in another order.
        EXPECT_EQ(f.EditStart->text(), QStringLiteral("AAA"));
        EXPECT_EQ(f.EditEnd->text(), QStringLiteral("ZZZ"));
        EXPECT_EQ(f.Elaborazione->NumeroSpuntate(), 0) << "the opening ticks nothing";
        Didascalie = f.Elaborazione->Didascalie();
        Elabora(f);
    }));
    EXPECT_TRUE(Chiusa);
    EXPECT_EQ(Passi.Chiavi, Lotto);
    EXPECT_EQ(Estesi, Lotto);
    EXPECT_EQ(Passi.Reali,
              (QStringList{QStringLiteral("AAA"), QStringLiteral("BBB"), QStringLiteral("RSSMRA45C12F205C"),
                           QStringLiteral("RSSMRA45C12F205C"), QStringLiteral("ZZZ")}));
    EXPECT_TRUE(PrgConf.CurrDich == Prima);
    EXPECT_EQ(Didascalie, (QStringList{QStringLiteral("Codice"), QStringLiteral("Descr")}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

TEST_P(TestLibBatchForm, UnPassoCheFermaOFallisceFermaLaCorsa) {
    // Ferma and Lancia are copied to the recorder; Passi is the number of calls expected, Chiusa
    // whether the window closes, and a null Messaggio means that no dialog may appear.
    struct TCaso {
        const char* Nome;
        int Ferma, Lancia;
        int Passi;
        bool Chiusa;
        const char* Messaggio;
    };
    // What matters for -1 is whether a row was done before it. On call 1 nothing was, so the
    // window stays open with a message; on call 3 two rows were, so it closes without one. An
    // exception on call 2 closes it and names the second key. ViewBatchForm returns false in all
    // three cases.
    const TCaso Casi[] = {
        {"-1 alla prima riga: niente elaborato, la finestra resta aperta", 1, 0, 1, false,
         "Nessun identificativo elaborato"},
        {"-1 alla terza riga: la finestra si chiude annullata", 3, 0, 3, true, nullptr},
        {"un passo che fallisce è segnalato con la sua chiave", 0, 2, 2, true, "Key: BBB"},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        // Forgets the dialogs of the previous case, so each case is judged on its own. It also
        // means that the check after the loop sees only the dialogs of the last case, the throwing
        // one.
        RisponditoreTest().Azzera();
        const TPrgConfCurrDich Prima = PrgConf.CurrDich;
        TPassi Passi;
        Passi.Ferma = c.Ferma;
        Passi.Lancia = c.Lancia;
        EXPECT_FALSE(Finestra(Passi, Elabora));
        EXPECT_EQ(Passi.Chiavi.size(), c.Passi);
        EXPECT_EQ(Chiusa, c.Chiusa);
        EXPECT_TRUE(PrgConf.CurrDich == Prima);
        if (c.Messaggio)
            EXPECT_TRUE(DialogoMostrato(QString::fromUtf8(c.Messaggio)))
                << TestiDialoghi().join(u'\n').toStdString();
        else
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    }
    // The dialog for the failed step also carries the name CallBatchEvent, besides the key checked
    // in the loop.
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("CallBatchEvent")));
}

// Another workstation works on the second key: its lock window is abandoned, the step runs for the
// first and the third, and the second is named instead of counting as done.
TEST_P(TestLibBatchForm, UnaChiaveInUsoAltroveNonEElaborataEDSegnalata) {
    // Leaves AAA, BBB and ZZZ, so the held key lies between two free ones and the run has to go on
    // past it.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from lotto where key1 > \"BBB\" and key1 < \"ZZZ\"")));
    // Same database and semaphore file as the fixture, but another user and computer, so its locks
    // count as those of a different workstation.
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(Altra.Comando(QStringLiteral("start key BBB Modifica dichiarazione")), lrPreso);

    TPassi Passi;
    QList<long long> AltraDurante;
    // From inside the step the second workstation asks for the very key being processed; an answer
    // of lrOccupato proves that the run holds it at that moment.
    Passi.Durante = [&] {
        AltraDurante << Altra.Comando(QStringLiteral("start key ") + Passi.Chiavi.last() + " x");
    };
    // A row left out does not make the run fail: with two of three rows done the answer is still
    // true.
    EXPECT_TRUE(
        Finestra(Passi, Elabora, QStringLiteral("lotto"), QStringLiteral("key1"), false, {}, true, true));
    EXPECT_EQ(Passi.Chiavi, (QStringList{QStringLiteral("AAA"), QStringLiteral("ZZZ")}));
    EXPECT_EQ(Escluse, QStringList{QStringLiteral("BBB")});
    const auto Avviso = std::find_if(
        RisponditoreTest().Dialoghi().begin(), RisponditoreTest().Dialoghi().end(),
        [](const TRichiestaDialogo& d) { return d.Testo.contains(QStringLiteral("non elaborati")); });
    // Fatal, because the iterator is dereferenced just below.
    ASSERT_NE(Avviso, RisponditoreTest().Dialoghi().end()) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Avviso->Testo, QStringLiteral("Identificativi non elaborati perché in uso:\r\nBBB"));
    EXPECT_EQ(Avviso->Icona, TIconaDialogo::Avviso);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 2) << "the batch window and one lock window";
    // Each step ran under its key lock, released afterwards.
    EXPECT_EQ(AltraDurante, (QList<long long>{lrOccupato, lrOccupato}));
    EXPECT_EQ(Altra.Comando(QStringLiteral("start key ZZZ x")), lrPreso);

    // Batch mode: the same rows left out, kept for the caller, no batch window.
    EXPECT_EQ(Altra.Comando(QStringLiteral("end key ZZZ")), 1);
    PrgConf.CommandLine.ExpoDV = true;
    RisponditoreTest().Azzera();
    // This also removes the hook, so the second workstation makes no requests during the
    // batch-mode run.
    Passi = {};
    Escluse.clear();
    EXPECT_TRUE(ViewBatchForm(Passi.Passo(), true, {}, QStringLiteral("lotto"), QStringLiteral("key1"), false,
                              QStringLiteral("Selezione"), {}, false, true, true, &Escluse));
    EXPECT_EQ(Passi.Chiavi, (QStringList{QStringLiteral("AAA"), QStringLiteral("ZZZ")}));
    EXPECT_EQ(Escluse, QStringList{QStringLiteral("BBB")});
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Identificativi non elaborati perché in uso:\r\nBBB")));
    EXPECT_FALSE(RisponditoreTest().FinestreMostrate().contains(QStringLiteral("BatchForm")));
}

// A run that processes nothing ends with one message saying why: the rows left out as in use, or
// what the step said before it stopped; no bare box comes after it.
TEST_P(TestLibBatchForm, UnaCorsaSenzaElaboratiFiniseConUnSoloMessaggio) {
    // Leaves a single row, the one about to be held, so no row at all can be processed.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from lotto where key1 <> \"BBB\"")));
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(Altra.Comando(QStringLiteral("start key BBB Modifica dichiarazione")), lrPreso);
    TPassi Passi;
    Finestra(Passi, Elabora, QStringLiteral("lotto"), QStringLiteral("key1"), false, {}, true, true);
    EXPECT_TRUE(Passi.Chiavi.isEmpty());
    // The reason for the empty run and the list of keys in use arrive as two parts of one text,
    // not as two dialogs.
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Nessun identificativo elaborato\r\n"
                                                          "Identificativi non elaborati perché in uso:\r\nBBB")});

    // With the key free again the step does run, so this time the empty result comes from the step
    // itself.
    ASSERT_EQ(Altra.Comando(QStringLiteral("end key BBB")), 1);
    RisponditoreTest().Azzera();
    Passi = {};
    // The hook runs before the return value is chosen, so the only call first gives its warning
    // and then answers -1.
    Passi.Ferma = 1;
    Passi.Durante = [] { ViewMessaggioStr(QStringLiteral("Quadro RP assente"), {}, mtWarning); };
    Finestra(Passi, Elabora, QStringLiteral("lotto"), QStringLiteral("key1"), false, {}, true, true);
    EXPECT_EQ(Passi.Chiavi, QStringList{QStringLiteral("BBB")});
    const QStringList Testi = TestiDialoghi();
    // The warning was raised through ViewMessaggioStr during the step, yet only one dialog is
    // recorded: its text is held back and appears in the final list.
    ASSERT_EQ(Testi.size(), 1) << Testi.join(u'\n').toStdString();
    // The row that answered -1 is not counted as processed but does count among those with
    // messages, hence 0 and 1. Then come an empty line, the key, and the message indented by four
    // spaces.
    EXPECT_EQ(Testi[0].split(QStringLiteral("\r\n")),
              (QStringList{QStringLiteral("Identificativi elaborati: 0, con segnalazioni: 1"), QString(),
                           QStringLiteral("BBB"), QStringLiteral("    Quadro RP assente")}));
}

// Workstations lock a person by the real code: while another one holds "RSSMRA45C12F205C", its
// further return "…_2" is left out too, and a step on "…_2" holds the real code.
TEST_P(TestLibBatchForm, IlLockEQuelloDelCodiceReale) {
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    // Only the real code is locked; the key with "_2" is never asked for by name.
    ASSERT_EQ(Altra.Comando(QStringLiteral("start key RSSMRA45C12F205C Modifica dichiarazione")), lrPreso);
    TPassi Passi;
    EXPECT_TRUE(
        Finestra(Passi, Elabora, QStringLiteral("lotto"), QStringLiteral("key1"), false, {}, true, true));
    EXPECT_EQ(Passi.Chiavi, (QStringList{QStringLiteral("AAA"), QStringLiteral("BBB"), QStringLiteral("ZZZ")}));
    // The rows are named by their own keys, not by the code they share, so one lock produces two
    // entries.
    EXPECT_EQ(Escluse, (QStringList{QStringLiteral("RSSMRA45C12F205C"), QStringLiteral("RSSMRA45C12F205C_2")}));

    ASSERT_EQ(Altra.Comando(QStringLiteral("end key RSSMRA45C12F205C")), 1);
    Passi = {};
    Escluse.clear();
    QMap<QString, long long> AltraDurante;
    // On both rows the second workstation asks for the plain code. Being refused during the "_2"
    // row shows that the lock held there is on the real code and not on the row's key.
    Passi.Durante = [&] {
        if (Passi.Chiavi.last().startsWith(QStringLiteral("RSSMRA45C12F205C")))
            AltraDurante[Passi.Chiavi.last()] = Altra.Comando(QStringLiteral("start key RSSMRA45C12F205C x"));
    };
    EXPECT_TRUE(
        Finestra(Passi, Elabora, QStringLiteral("lotto"), QStringLiteral("key1"), false, {}, true, true));
    // With the other workstation's lock gone all five rows run, the two that share a code one
    // after the other.
    EXPECT_EQ(Passi.Chiavi, Lotto);
    EXPECT_TRUE(Escluse.isEmpty());
    EXPECT_EQ(AltraDurante.value(QStringLiteral("RSSMRA45C12F205C")), lrOccupato);
    EXPECT_EQ(AltraDurante.value(QStringLiteral("RSSMRA45C12F205C_2")), lrOccupato);
}

// A run over more keys than a block takes at once: a key another workstation holds in the middle
// of the first block, and one it takes during the run further on, are both left out and named;
// every other row runs under its lock, and a run that ends early or late leaves no key held.
TEST_P(TestLibBatchForm, LeChiaviInUsoAltroveNeiBlocchiDiLockSonoEscluse) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table molte (key1 varchar(20))")));
    QStringList Chiavi;
    for (int i = 1; i <= 20; ++i) {
        // Padded to two digits (K01 to K20), so that text order is also numeric order; without it
        // K10 would come before K2.
        Chiavi << QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("molte"), {QStringLiteral("key1")}, {Chiavi.last()}));
    }
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(Altra.Comando(QStringLiteral("start key K05 Modifica dichiarazione")), lrPreso);
    PrgConf.CommandLine.ExpoDV = true;

    TPassi Passi;
    QList<long long> AltraDurante;
    // Each call asks for the key being processed and adds one answer. The second call, on K02,
    // adds another by taking K15, which works only because the run has not yet reached the block
    // containing K15.
    Passi.Durante = [&] {
        AltraDurante << Altra.Comando(QStringLiteral("start key ") + Passi.Chiavi.last() + " x");
        if (Passi.Chiavi.size() == 2)
            AltraDurante << Altra.Comando(QStringLiteral("start key K15 Modifica dichiarazione"));
    };
    EXPECT_TRUE(ViewBatchForm(Passi.Passo(), true, {}, QStringLiteral("molte"), QStringLiteral("key1"), false,
                              QStringLiteral("Selezione"), {}, false, true, true, &Escluse));
    // 18 keys remain of the 20: K05 was held before the start and K15 was taken on the way.
    QStringList Attese = Chiavi;
    Attese.removeAll(QStringLiteral("K05"));
    Attese.removeAll(QStringLiteral("K15"));
    EXPECT_EQ(Passi.Chiavi, Attese);
    EXPECT_EQ(Escluse, (QStringList{QStringLiteral("K05"), QStringLiteral("K15")}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Identificativi non elaborati perché in uso:\r\nK05\r\nK15")))
        << TestiDialoghi().join(u'\n').toStdString();
    // One refusal for each of the 18 rows, plus the request for K15. The answers for K01 and K02
    // fill positions 0 and 1 and K15 follows within the same call, so lrPreso goes in at position
    // 2, making 19 entries.
    QList<long long> Attesi(Attese.size(), lrOccupato);
    Attesi.insert(2, lrPreso);
    EXPECT_EQ(AltraDurante, Attesi) << "each row held while its step runs; K15 free until its block";
    // Each key the run processed can now be taken by the other workstation, so none was kept after
    // the end.
    for (const QString& k : Attese)
        EXPECT_EQ(Altra.Comando(QStringLiteral("start key ") + k + " x"), lrPreso) << k.toStdString();

    // A step that stops the run in the first block: the keys taken ahead are let go too.
    for (const QString& k : Chiavi)
        Altra.Comando(QStringLiteral("end key ") + k);
    // The second workstation has just let go of all its keys, so this run starts with every key
    // free and K05 is no longer left out.
    Passi = {};
    Passi.Ferma = 3;
    Escluse.clear();
    EXPECT_FALSE(ViewBatchForm(Passi.Passo(), true, {}, QStringLiteral("molte"), QStringLiteral("key1"), false,
                               QStringLiteral("Selezione"), {}, false, true, true, &Escluse));
    EXPECT_EQ(Passi.Chiavi.size(), 3);
    // Asks for all twenty keys, not only the three the step saw: a key locked ahead with its block
    // and never reached would be refused here.
    for (const QString& k : Chiavi)
        EXPECT_EQ(Altra.Comando(QStringLiteral("start key ") + k + " x"), lrPreso) << k.toStdString();
}

TEST_P(TestLibBatchForm, ModalitaBatchSenzaFinestreESenzaPassi) {
    PrgConf.CommandLine.ExpoDV = true;
    TPassi Passi;
    // Without locking and without a list for the keys left out, whose argument is omitted here.
    EXPECT_TRUE(ViewBatchForm(Passi.Passo(), true, {}, QStringLiteral("lotto"), QStringLiteral("key1"), false,
                              QStringLiteral("Selezione"), QStringLiteral("&Archivia"), false, true, false));
    EXPECT_EQ(Passi.Chiavi, Lotto);
    // The main option given by the caller reaches each of the five calls even though there is no
    // check box to read it from.
    EXPECT_EQ(Passi.Principale, QList<bool>(5, true));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_TRUE(PrgConf.Definitiva.Valore);

    // The step with its parameters gets the caller's data and the table on its row.
    int Dato = 7;
    QStringList Descrizioni;
    // The variant with parameters. Rows come in numeric order, so descr reads n1, n2, n9, n10,
    // where text order would give n1, n10, n2, n9; reading it from p.DataSet also shows that the
    // dataset stands on the row of the current call.
    EXPECT_TRUE(ViewBatchFormParams(
        {},
        [&](TParamsEventBatchForm& p) {
            // Compares addresses: the step receives the caller's own pointer, not a copy of the
            // number.
            EXPECT_EQ(p.Data, TArrayOfPointer{&Dato});
            Descrizioni << GetValoreCampo(p.DataSet, QStringLiteral("descr"), {}).toString();
            return 0;
        },
        {&Dato}, false, {}, QStringLiteral("numeri"), QStringLiteral("numero"), true, {}, {}, false, true,
        false));
    EXPECT_EQ(Descrizioni, (QStringList{QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n9"),
                                        QStringLiteral("n10")}));

    // With neither callback given, both modes behave alike: false is returned, one dialog names
    // the two missing callbacks and no window opens.
    for (bool Batch : {true, false}) {
        PrgConf.CommandLine.ExpoDV = Batch;
        RisponditoreTest().Azzera();
        EXPECT_FALSE(ViewBatchForm({}, true, {}, QStringLiteral("lotto"), QStringLiteral("key1"), false, {},
                                   {}, false, true, false));
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
                  QStringLiteral("BatchEventCallBack = nil\r\nBatchEventParamsCallBack = nil"));
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Titolo, Titolo);
        EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    }
}

TEST_P(TestLibBatchForm, IntervalloDaAERiletturaDelleRighe) {
    TPassi Passi;
    Finestra(Passi, [&](TBatchForm& f) {
        TElaborazioneBatch& e = *f.Elaborazione;
        // "Da:" typed and left: the rows from there, all ticked.
        Digita(f.EditStart, QStringLiteral("rss"));
        // Typed in lower case, shown in upper case, the case of the keys in the table.
        EXPECT_EQ(f.EditStart->text(), QStringLiteral("RSS"));
        // A limit need not be an existing key. "RSS" sorts after "BBB" and before the longer keys
        // that begin with it, so the last three rows remain.
        EXPECT_EQ(Righe(e), Lotto.mid(2));
        EXPECT_EQ(e.NumeroSpuntate(), 3);
        // The flag is down again once the typed limit has been applied.
        EXPECT_FALSE(e.DaModificato);
        // Ends in D where the two similar keys have C, so it sorts after both, including the one
        // with "_2", and before "ZZZ". Two rows are left.
        Digita(f.EditEnd, QStringLiteral("RSSMRA45C12F205D"));
        EXPECT_EQ(Righe(e), Lotto.mid(2, 2));
        // "Reimposta limiti": the whole range again, nothing ticked.
        f.ButtonReimpostaLimiti->click();
        EXPECT_EQ(f.EditStart->text(), QStringLiteral("AAA"));
        EXPECT_EQ(f.EditEnd->text(), QStringLiteral("ZZZ"));
        EXPECT_EQ(Righe(e), Lotto);
        EXPECT_EQ(e.NumeroSpuntate(), 0);
        // The masks: letters and digits only; the runner takes nothing else either.
        int Posizione = 0;
        QString Testo = QStringLiteral("A'B");
        // The edit's mask rejects the apostrophe; the lines below make the same demand of the
        // runner directly, which refuses the text and keeps its earlier limit.
        EXPECT_EQ(f.EditStart->validator()->validate(Testo, Posizione), QValidator::Invalid);
        EXPECT_FALSE(e.ImpostaDa(QStringLiteral("A\" or \"1\"=\"1")));
        EXPECT_EQ(e.Da(), QStringLiteral("AAA"));
        // Pressing "Elabora" with rows listed but none ticked calls no step, leaves the window
        // open and says that nothing was processed.
        f.ButtonDeselezionaTutti->click();
        f.BtnElabora->click();
    });
    EXPECT_TRUE(Passi.Chiavi.isEmpty());
    EXPECT_FALSE(Chiusa);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nessun identificativo elaborato")));

    // A numeric column compares as numbers (2 to 10 holds 9), and takes digits only.
    Finestra(
        Passi,
        [&](TBatchForm& f) {
            TElaborazioneBatch& e = *f.Elaborazione;
            EXPECT_EQ(f.EditStart->text(), QStringLiteral("1"));
            EXPECT_EQ(f.EditEnd->text(), QStringLiteral("10"));
            Digita(f.EditStart, QStringLiteral("2"));
            // Compared as text, "10" would fall before "2" and be lost from the range; compared as
            // numbers it stays as the last row.
            EXPECT_EQ(Righe(e),
                      (QStringList{QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10")}));
            int Posizione = 0;
            QString Testo = QStringLiteral("1A");
            EXPECT_EQ(f.EditStart->validator()->validate(Testo, Posizione), QValidator::Invalid);
            EXPECT_FALSE(e.ImpostaA(QStringLiteral("1A")));
            // An emptied limit leaves its side open.
            Digita(f.EditEnd, {});
            // The rows do not change, as 10 was the highest number anyway. Emptying the lower
            // limit as well brings back the 1, which makes four.
            EXPECT_EQ(Righe(e),
                      (QStringList{QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10")}));
            Digita(f.EditStart, {});
            EXPECT_EQ(e.NumeroRighe(), 4);
        },
        QStringLiteral("numeri"), QStringLiteral("numero"), true);
}

// "Anagrafica" of each limit (F8 in the limit): the pick list of the range, the chosen key as the
// limit, the other limit following when the range would be empty, the rows loaded ticked.
TEST_P(TestLibBatchForm, ListeAnagraficaDeiLimiti) {
    QList<TGrigliaSelezione> Griglie;
    // Consumed one per opening of the pick list: the first answers "Da:", the second "A:". A third
    // opening would find the list empty.
    QStringList Scelte{QStringLiteral("RSSMRA45C12F205C"), QStringLiteral("BBB")};
    // Stands in for the external pick list: keeps each request for the checks below, gives back
    // the next prepared choice and answers true, as if the user had confirmed. Riordina puts the
    // services back.
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& g, QString& Scelta) {
        Griglie << g;
        Scelta = Scelte.takeFirst();
        // The list's statement runs as it stands: its limits are literals of the program's text.
        TUniQuery* q = EseguiQuery(g.SQL);
        EXPECT_NE(q, nullptr) << g.SQL.toStdString();
        ChiudiQuery(q);
        return true;
    };
    TPassi Passi;
    Finestra(Passi, [&](TBatchForm& f) {
        TElaborazioneBatch& e = *f.Elaborazione;
        QKeyEvent F8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        // Sent straight to the edit, so the test does not depend on which widget has the focus.
        QCoreApplication::sendEvent(f.EditStart, &F8);
        EXPECT_EQ(e.Da(), QStringLiteral("RSSMRA45C12F205C"));
        EXPECT_EQ(Righe(e), Lotto.mid(2));
        EXPECT_EQ(e.NumeroSpuntate(), 3);
        // "A:" below "Da:": both take it.
        f.ButtonAnagraficaEnd->click();
        // "BBB" as upper limit lies below the lower limit chosen just before, which would leave no
        // row. The lower limit moves down to it and the range becomes that single key.
        EXPECT_EQ(e.Da(), QStringLiteral("BBB"));
        EXPECT_EQ(f.EditEnd->text(), QStringLiteral("BBB"));
        EXPECT_EQ(Righe(e), QStringList{QStringLiteral("BBB")});
    });
    ASSERT_EQ(Griglie.size(), 2);
    EXPECT_EQ(Griglie[0].Caption, QStringLiteral("Selezione:"));
    EXPECT_EQ(Griglie[0].ValoreIniziale, QStringLiteral("AAA"));
    EXPECT_EQ(Griglie[0].CampoChiave, QStringLiteral("key1"));
    EXPECT_EQ(Griglie[1].Caption, QStringLiteral("Selezione"));
    EXPECT_EQ(Griglie[1].ValoreIniziale, QStringLiteral("ZZZ"));
    // The list for "A:" is not cut at the current upper limit, otherwise a key beyond it could not
    // be picked.
    EXPECT_FALSE(Griglie[1].SQL.contains(QStringLiteral("<=")));
}

// An empty table name puts the window in taxpayer mode: the rows come from the status model's
// table 3 instead of a table named by the caller.
TEST_P(TestLibBatchForm, ModalitaDichiarantiSuChiaviDiTesto) {
    // Names the column that holds the surname; it feeds the second column of the list and the
    // Cognome field of the current declarant.
    PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
    for (const auto& [Codice, Cognome] : {std::pair{"RSSMRA45C12F205C", "ROSSI"},
                                          {"BNCLCU75B02F205X", "BIANCHI"},
                                          {"VRDGPP60A01L219X", "VERDI"}})
        Riga(3, {QStringLiteral("key1"), QStringLiteral("cognome")},
             {QString::fromLatin1(Codice), QString::fromLatin1(Cognome)});
    // The pick list of "A:" lists the taxpayer table by its statement, which must run as built.
    QStringList Elencati;
    // Runs the statement and collects its first column, so that the test checks the keys offered
    // and not just that the SQL is accepted.
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& g, QString& Scelta) {
        EXPECT_EQ(g.CampoChiave, QStringLiteral("key1"));
        const TQueryAperta q(EseguiQuery(g.SQL));
        EXPECT_TRUE(q) << g.SQL.toStdString();
        if (q)
            for (q->First(); !q->Eof(); q->Next())
                Elencati << q->Fields(0)->AsString();
        Scelta = QStringLiteral("RSSMRA45C12F205C");
        return true;
    };
    // In key order, which is not the order of insertion above.
    const QStringList Tutti{QStringLiteral("BNCLCU75B02F205X"), QStringLiteral("RSSMRA45C12F205C"),
                            QStringLiteral("VRDGPP60A01L219X")};
    TPassi Passi;
    QStringList Cognomi;
    // Read during the step, to show that the runner fills in the surname of each row's taxpayer
    // and not only the code.
    Passi.Durante = [&] { Cognomi << PrgConf.CurrDich.Cognome; };
    EXPECT_TRUE(Finestra(
        Passi,
        [&](TBatchForm& f) {
            TElaborazioneBatch& e = *f.Elaborazione;
            EXPECT_EQ(Righe(e), Tutti);
            EXPECT_EQ(e.Didascalie(), (QStringList{QStringLiteral("Codice"), QStringLiteral("Cognome")}));
            // Leaves the two keys from "R" on, already ticked, so "Elabora" can be pressed without
            // selecting anything.
            Digita(f.EditStart, QStringLiteral("R"));
            EXPECT_EQ(Righe(e), Tutti.mid(1));
            EXPECT_EQ(e.NumeroSpuntate(), 2);
            f.BtnElabora->click();
        },
        {}));
    EXPECT_EQ(Passi.Chiavi, Tutti.mid(1));
    EXPECT_EQ(Cognomi, (QStringList{QStringLiteral("ROSSI"), QStringLiteral("VERDI")}));

    Passi = {};
    EXPECT_TRUE(Finestra(Passi,
                         [&](TBatchForm& f) {
                             TElaborazioneBatch& e = *f.Elaborazione;
                             f.ButtonAnagraficaEnd->click();
                             // Picking the middle key as upper limit keeps the rows up to and
                             // including it: two of three, ticked by the loading.
                             EXPECT_EQ(f.EditEnd->text(), Tutti[1]);
                             EXPECT_EQ(Righe(e), Tutti.mid(0, 2));
                             EXPECT_EQ(e.NumeroSpuntate(), 2);
                             f.BtnElabora->click();
                         },
                         {}));
    EXPECT_EQ(Elencati, Tutti);
    EXPECT_EQ(Passi.Chiavi, Tutti.mid(0, 2));
}

TEST_P(TestLibBatchForm, CaselleDiOpzione) {
    // Both settings start at the opposite of the value expected inside the window, so the checks
    // there show that opening it changed them.
    PrgConf.Definitiva.Valore = false;
    PrgConf.ProtocolloEntratel.StampaProtocollo = true;
    TPassi Passi;
    EXPECT_TRUE(Finestra(
        Passi,
        [&](TBatchForm& f) {
            // isHidden reports whether the widget itself was hidden, whereas isVisible would also
            // depend on its parents being shown.
            EXPECT_FALSE(f.CheckBoxMain->isHidden());
            EXPECT_EQ(f.CheckBoxMain->text(), QStringLiteral("&Archivia"));
            EXPECT_TRUE(f.CheckBoxMain->isChecked());
            EXPECT_FALSE(f.CheckBoxDocumentale->isHidden());
            EXPECT_EQ(f.CheckBoxDocumentale->text(), QStringLiteral("Archiviazione documentale"));
            EXPECT_FALSE(f.CheckBoxDocumentale->isChecked());
            EXPECT_TRUE(f.CheckBoxEntratel->isHidden());
            EXPECT_TRUE(f.CheckBoxDefinitiva->isHidden());
            EXPECT_TRUE(PrgConf.Definitiva.Valore) << "a hidden Definitiva box still sets the setting";
            EXPECT_FALSE(PrgConf.ProtocolloEntratel.StampaProtocollo);
            // Ticked before the run starts, so all five calls receive true as their third
            // argument.
            f.CheckBoxDocumentale->setChecked(true);
            Elabora(f);
        },
        QStringLiteral("lotto"), QStringLiteral("key1"), false, QStringLiteral("&Archivia"), false));
    EXPECT_EQ(Passi.Principale, QList<bool>(5, true));
    EXPECT_EQ(Passi.Documentale, QList<bool>(5, true));

    // Without a main text and without the two settings the group hides.
    Finestra(
        Passi,
        [&](TBatchForm& f) {
            EXPECT_TRUE(f.CheckBoxMain->isHidden());
            // The document archiving box goes together with the main option: it was shown when a
            // text was given and is hidden here without one.
            EXPECT_TRUE(f.CheckBoxDocumentale->isHidden());
            EXPECT_TRUE(f.GruppoOpzioni->isHidden());
        },
        QStringLiteral("lotto"), QStringLiteral("key1"), false, {}, false);
}

TEST_P(TestLibBatchForm, EsportazioneInExcel) {
    // Captured by reference in the hook below, so the action can switch between "ticked rows only"
    // and "all rows" from one export to the next.
    bool Tutte = true;
    int Richieste = 0;
    ServiziEsterni().GetOpzioniEsportaGriglia = [&](bool& Espandi, bool& TutteLeRighe) {
        ++Richieste;
        Espandi = true;
        TutteLeRighe = Tutte;
        return true;
    };
    TPassi Passi;
    Finestra(Passi, [&](TBatchForm& f) {
        // Only the ticked rows, and none is ticked.
        Tutte = false;
        f.ButtonExcel->click();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nessun elemento selezionato")));

        // The file name and the answer to the question that follows are queued before the click,
        // because the export asks for both while the click is being handled.
        RisponditoreTest().AccodaFile(Cartella.Percorso(QStringLiteral("scelte.xlsx")));
        RisponditoreTest().AccodaRisultato(101); // do not open it
        // Rows count from 0, so this ticks the second one, BBB.
        f.Elaborazione->ImpostaSpunta(1, true);
        f.ButtonExcel->click();

        Tutte = true;
        RisponditoreTest().AccodaFile(Cartella.Percorso(QStringLiteral("tutto.xlsx")));
        RisponditoreTest().AccodaRisultato(101);
        f.ButtonExcel->click();
        // Whatever the export does to the grid's selection, it ends with the grid in single
        // selection mode.
        EXPECT_EQ(f.Griglia->selectionMode(), QAbstractItemView::SingleSelection);
    });
    // One request per click, including the first, which ended without a file because no row was
    // ticked.
    EXPECT_EQ(Richieste, 3);
    // An xlsx file is a zip archive, and this entry holds the texts its cells share, so keys and
    // captions can be looked for without reading the sheets.
    const QByteArray Tutto = VoceZip(Cartella.Percorso(QStringLiteral("tutto.xlsx")), "xl/sharedStrings.xml");
    for (const QString& k :
         Lotto + QStringList{QStringLiteral("Codice"), QStringLiteral("Descr"), QStringLiteral("riga 5")})
        EXPECT_TRUE(Tutto.contains(k.toUtf8())) << k.toStdString();
    const QByteArray Scelte =
        VoceZip(Cartella.Percorso(QStringLiteral("scelte.xlsx")), "xl/sharedStrings.xml");
    EXPECT_TRUE(Scelte.contains("BBB"));
    EXPECT_FALSE(Scelte.contains("AAA"));
    EXPECT_FALSE(Scelte.contains("ZZZ"));
}

// Keys with quotes are values like any other; an empty table runs nothing and says nothing.
TEST_P(TestLibBatchForm, ChiaviConVirgoletteETabellaVuota) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from lotto")));
    // Already in sort order, so the list is also the expected order of the calls. Typed limits
    // refuse quotes, but these keys come from the table and must reach the step unchanged.
    const QStringList Strane{QStringLiteral("A\" OR \"1\"=\"1"), QStringLiteral("B' OR '1'='1"),
                             QStringLiteral("C;--")};
    for (const QString& k : Strane)
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("lotto"), {QStringLiteral("key1")}, {k}));
    TPassi Passi;
    EXPECT_TRUE(Finestra(Passi, Elabora));
    EXPECT_EQ(Passi.Chiavi, Strane);

    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from lotto")));
    RisponditoreTest().Azzera();
    Passi = {};
    // Starting on an empty table returns false and leaves the window open, as when no row is
    // ticked, but here without the message that nothing was processed.
    EXPECT_FALSE(Finestra(Passi, [&](TBatchForm& f) {
        EXPECT_EQ(f.Elaborazione->NumeroRighe(), 0);
        EXPECT_EQ(f.EditStart->text(), QString());
        Elabora(f);
    }));
    EXPECT_FALSE(Chiusa);
    EXPECT_TRUE(Passi.Chiavi.isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

// While a run goes only "Interrompi" acts: reloading would replace the rows the run walks.
// "Fine" stops the run before the next row and the window closes cancelled.
TEST_P(TestLibBatchForm, DuranteLaCorsaSoloInterrompiAgisce) {
    TPassi Passi;
    // Set by the action just before it starts the run; the step hook needs it to reach the window
    // that is running it.
    TBatchForm* Form = nullptr;
    Passi.Durante = [&] {
        // Acts on the second row only, when one row is already done and three are still to come.
        if (Passi.Chiavi.size() != 2)
            return;
        TElaborazioneBatch& e = *Form->Elaborazione;
        EXPECT_EQ(Form->BtnElabora->text(), QStringLiteral("Interrompi"));
        for (QWidget* w :
             {static_cast<QWidget*>(Form->GruppoSelezione), static_cast<QWidget*>(Form->GruppoLimiti),
              static_cast<QWidget*>(Form->GruppoEsporta)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(e.CreateBatchQuery(true));
        // These two calls return nothing to check, so the count of five ticks below is what proves
        // that they had no effect.
        e.SelDeselTutti(false);
        e.ImpostaSpunta(2, false);
        EXPECT_FALSE(e.ImpostaDa(QStringLiteral("ZZZ")));
        EXPECT_EQ(e.NumeroSpuntate(), 5);
        EXPECT_EQ(e.NumeroRighe(), 5);
        // Queued first, because the click below opens the question and needs its answer at once.
        RisponditoreTest().AccodaRisultato(101); // "Fine"
        // The same button that started the run, pressed from inside a step, so the click is
        // handled while the original one is still in progress.
        Form->BtnElabora->click();
        EXPECT_TRUE(e.InterrompiElabora());
    };
    EXPECT_FALSE(Finestra(Passi, [&](TBatchForm& f) {
        Form = &f;
        Elabora(f);
        EXPECT_EQ(f.BtnElabora->text(), QStringLiteral("Elabora"));
    }));
    EXPECT_TRUE(Chiusa);
    // The second row counts as called because the stop was asked for during its step; the third is
    // never started.
    EXPECT_EQ(Passi.Chiavi, Lotto.mid(0, 2));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Ripredere l'esecuzione?")));
}

// A run over returns without registry cards goes on to its end, then lists under each return's
// code and name what its step said, each message once; a question still comes when it is asked.
// The grid shows the surname right after the code, so that the two "ROSSI MARIO" differ.
TEST_P(TestLibBatchForm, LeSegnalazioniDeiPassiSonoElencateAllaFine) {
    PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
    // In key order C comes first, then A, then B, which is the order of calls expected further
    // down.
    const QString A = QStringLiteral("RSSMRA45C12F205C"), B = QStringLiteral("RSSMRA80A01H501U"),
                  C = QStringLiteral("BNCLCU75B02F205X");
    for (const auto& [Codice, Cognome] : {std::pair{A, "ROSSI MARIO"}, {B, "ROSSI MARIO"}, {C, "BIANCHI LUCA"}})
        Riga(3, {QStringLiteral("key1"), QStringLiteral("cognome")}, {Codice, QString::fromLatin1(Cognome)});
    // Gives C alone a row in table 0, so looking it up produces no message; A and B have none and
    // each gets one.
    Riga(0, {QStringLiteral("key1"), QStringLiteral("cogn_rag_s")}, {C, QStringLiteral("BIANCHI")});
    TPassi Passi;
    Passi.Durante = [&] {
        // Looks up the same code twice, so each message is raised twice and the final list has to
        // merge the two.
        for (int Pagina = 0; Pagina < 2; ++Pagina)
            GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale);
        if (PrgConf.CurrDich.CodFiscEsteso == C) {
            EXPECT_EQ(ViewQueryMessaggio(QStringLiteral("Continuare?"), {}, mtConfirmation, {mbYes, mbNo}, mbYes), mrYes);
        }
    };
    QStringList Didascalie;
    EXPECT_TRUE(Finestra(
        Passi,
        [&](TBatchForm& f) {
            Didascalie = f.Elaborazione->Didascalie();
            Elabora(f);
        },
        Tabella(3)));
    EXPECT_EQ(Passi.Chiavi, (QStringList{C, A, B}));
    EXPECT_EQ(Didascalie.mid(0, 2), (QStringList{QStringLiteral("Codice"), QStringLiteral("Cognome")}));
    const auto& Dialoghi = RisponditoreTest().Dialoghi();
    // The question and the final list, nothing else. The question comes first because it was asked
    // during a step, while the messages waited for the end.
    ASSERT_EQ(Dialoghi.size(), 2u) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Dialoghi[0].Testo, QStringLiteral("Continuare?"));
    EXPECT_EQ(Dialoghi[1].Titolo, QStringLiteral("Segnalazioni dell'elaborazione"));
    const QStringList Righe = Dialoghi[1].Testo.split(QStringLiteral("\r\n"));
    // All three rows count as processed; a message does not stop its row, it only adds it to the
    // second number.
    EXPECT_EQ(Righe.value(0), QStringLiteral("Identificativi elaborati: 3, con segnalazioni: 2"));
    EXPECT_EQ(Righe.filter(QStringLiteral(" - ROSSI MARIO")), (QStringList{A + " - ROSSI MARIO", B + " - ROSSI MARIO"}));
    EXPECT_EQ(Righe.filter(QStringLiteral("codice fiscale: ") + A).size(), 1) << Dialoghi[1].Testo.toStdString();
    EXPECT_EQ(Righe.filter(QStringLiteral("codice fiscale: ") + B).size(), 1);
    // The return that raised no message does not appear in the list, not even by its code.
    EXPECT_TRUE(Righe.filter(C).isEmpty());
}

// A TEST_P body runs only for the parameters its suite is instantiated with; this line provides
// them, one per engine.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibBatchForm);

} // namespace
