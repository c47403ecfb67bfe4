// The element numbers of repeated rows on both engines: the shipped RC section (IdRes 7), the
// return of A with its further return "…_2" and the return of B, renumbered by the element check
// and pruned by the element deletion; the common menu's commands of the taxpayers' maintenance.

#include "tests/support/AnagraficaTest.h"
#include "tests/support/LockPeerClient.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "shell/LibAccounts.h"
#include "shell/LibMenuComune.h"
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibCtrlElemForm.h"
#include "taxpayers/LibDeleteElemForm.h"
#include "taxpayers/LibManutenzioneElementi.h"
#include "taxpayers/LibSqlManutenzione.h"
#include "taxpayers/LibServiziAnagrafica.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Drives the element check, the element deletion with its window and the common menu's commands
// against real rows, then reads rows, dialogs and windows back. A fixture test starts from three
// title pages, adds its own numbered rows, runs one operation and compares what is left as
// "key2|rccasipart" texts. The tests share global state: the taxpayer selected in PrgConf, the
// held keys in Locks and the recorder behind RisponditoreTest. That recorder is cleared between
// steps, so an expectation sees only the dialogs of the step before it.
const QString AElem = QStringLiteral("RSSMRA45C12F205C");
// The suffix makes a separate key1 with rows of its own, yet a lock or a selection on AElem blocks
// this return too.
const QString A2Elem = AElem + QStringLiteral("_2");
const QString BElem = QStringLiteral("BNCLCU75B02F205A");
constexpr int IdResRCElem = 7;

class TestManutenzioneElementi : public TAnagraficaTest {
protected:
    // The base setup comes first because the table and the title pages need its database. The
    // recorder is cleared last, so nothing shown during setup counts as a dialog of the test. Each
    // helper is wrapped because a failed ASSERT leaves only the function it stands in.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_TRUE(UniDB->CreaTabella(IdResRCElem, {}, {}, false, true)) << MessaggiMostrati();
        Rc = GetNomeTabellaDaIdRes(IdResRCElem);
        // The table with this IdRes is the one the check must leave out of its list of sections.
        // The two field names below match the columns filled in the title pages, from which the
        // expected surname BIANCHI comes.
        PrgConf.SelDich.IdRes = 3;
        PrgConf.SelDich.LabelCaption = QStringLiteral("Dichiarante");
        PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
        PrgConf.CurrDich.NomeCampoNome = QStringLiteral("nome");
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(AElem, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(A2Elem, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(BElem, {{"cognome", "BIANCHI"}, {"nome", "LUCA"}}));
        ASSERT_EQ(GetNumeroAmministratori(), 0);
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        // A test may install a handler that captures its own locals by reference, as
        // ElencoDeiDichiaranti does; it must not outlive that test.
        RipristinaServiziEsterni();
        TAnagraficaTest::Riordina();
    }

    // Elements of a return: (key2, the value that tells them apart, ultmoddate).
    void Elementi(const QString& Key1, const QList<std::tuple<int, QString, QString>>& Righe) {
        // The "key2" given here is stored as it stands, gaps included, so a test can start from 1,
        // 2, 4, 7. The ASSERT inside ends only this helper, hence the wrapper at every call.
        for (const auto& [n, Valore, Data] : Righe)
            ASSERT_NO_FATAL_FAILURE(Inserisci(Rc, {{"key1", Key1},
                                                   {"key2", QString::number(n)},
                                                   {"rccasipart", Valore},
                                                   {"ultmoddate", Data},
                                                   {"username", "rossi"}}));
    }
    // Gives one text per row, such as "4|c", so one comparison checks both the number and which
    // row carries it. All the numbers used in these tests have one digit, so text order and
    // numeric order agree.
    QStringList Righe(const QString& Key1) const {
        return RigheQuery("select key2, rccasipart from " + Rc + " where key1 = \"" + Key1 + "\" order by key2");
    }

    // Known only once Prepara has created the table, so it is a member and not a constant like the
    // codes above.
    QString Rc;
};

TEST_P(TestManutenzioneElementi, IlControlloRinumeraSoloIDichiarantiEGliElementiScelti) {
    // Row order survives the renumbering: 1, 2, 4, 7 become 1, 2, 3, 4, so "c" moves from 4 to 3
    // and "d" from 7 to 4. The further return has a gap as well, but it is not passed to Elabora
    // and must keep it.
    ASSERT_NO_FATAL_FAILURE(Elementi(AElem, {{1, "a", {}}, {2, "b", {}}, {4, "c", {}}, {7, "d", {}}}));
    ASSERT_NO_FATAL_FAILURE(Elementi(A2Elem, {{1, "x", {}}, {3, "y", {}}}));
    ASSERT_NO_FATAL_FAILURE(Elementi(BElem, {{1, "p", {}}, {2, "q", {}}}));

    TControlloElementi c;
    ASSERT_TRUE(c.BuildListView());
    EXPECT_TRUE(std::any_of(c.Tabelle.begin(), c.Tabelle.end(),
                            [&](const TTabellaElementi& t) { return t.Nome == Rc && t.IdRes == IdResRCElem; }));
    EXPECT_FALSE(std::any_of(c.Tabelle.begin(), c.Tabelle.end(),
                             [&](const TTabellaElementi& t) { return t.IdRes == 3; }));
    ASSERT_EQ(c.Dichiaranti.size(), 3);
    // B was inserted last and is still listed first: it precedes A both by code and by surname.
    EXPECT_EQ(c.Dichiaranti[0].Codice, BElem);
    EXPECT_EQ(c.Dichiaranti[0].Cognome, QStringLiteral("BIANCHI"));

    RisponditoreTest().Azzera();
    {
        // The block limits the recording to this one run. B already has 1, 2, so the check must
        // read its rows without writing any.
        TRegistroSQL Registro;
        EXPECT_TRUE(c.Elabora({BElem}, {Rc}, {}));
        EXPECT_TRUE(Registro.Scritture().isEmpty()) << "1..n is left alone";
    }
    // The closing text counts what was checked and what had to be renumbered.
    EXPECT_EQ(TestiDialoghi(), QStringList{"Operazione completata\r\nDichiaranti controllati: 1 su 1\r\n"
                                           "Quadri con elementi ricompattati: 0"});
    RisponditoreTest().Azzera();
    // Two taxpayers are checked but only A has a gap, so the closing text counts 2 checked and 1
    // section renumbered.
    EXPECT_TRUE(c.Elabora({AElem, BElem}, {Rc}, {}));
    EXPECT_EQ(Righe(AElem), (QStringList{"1|a", "2|b", "3|c", "4|d"}));
    EXPECT_EQ(Righe(A2Elem), (QStringList{"1|x", "3|y"})) << "the further return is another taxpayer";
    EXPECT_EQ(TestiDialoghi(), QStringList{"Operazione completata\r\nDichiaranti controllati: 2 su 2\r\n"
                                           "Quadri con elementi ricompattati: 1"});
    EXPECT_TRUE(c.NonRicompattati.isEmpty());
}

// "Fine" after the first taxpayer: the second is not reached, and the closing text says so; a
// table that cannot be renumbered is named.
TEST_P(TestManutenzioneElementi, InterruzioneEFallimentiDelControllo) {
    ASSERT_NO_FATAL_FAILURE(Elementi(AElem, {{2, "a", {}}}));
    ASSERT_NO_FATAL_FAILURE(Elementi(BElem, {{5, "p", {}}}));
    TControlloElementi c;
    QStringList Passi;
    // Shared by the two callbacks below: the progress one raises it, the other one is asked
    // whether to stop.
    bool Fine = false;
    // The section as the user knows it, never its table's name.
    const QString TitoloRc = TitoloTabella(Rc);
    // If title and table name were equal, the progress texts below could not show which of the two
    // is displayed.
    ASSERT_NE(TitoloRc, Rc);
    // The flag goes up when A's section is announced. That section is still finished, 2 becoming
    // 1, and the stop takes effect before B: no step names B and its row keeps number 5. A stopped
    // run returns false.
    EXPECT_FALSE(c.Elabora({AElem, BElem}, {Rc},
                           {[&](const QString& Testo, int) {
                                Passi << Testo;
                                if (Testo == "Quadro: " + TitoloRc)
                                    Fine = true;
                            },
                            [&] { return Fine; }}));
    EXPECT_EQ(Righe(AElem), QStringList{"1|a"});
    EXPECT_EQ(Righe(BElem), QStringList{"5|p"});
    EXPECT_EQ(Passi, (QStringList{"Codice fiscale: " + AElem, "Quadro: " + TitoloRc}));
    // The first taxpayer was checked whole, its section renumbered, before the stop was seen.
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione interrotta\r\nDichiaranti controllati: 1 su 2\r\n"
                                               "Quadri con elementi ricompattati: 1")))
        << TestiDialoghi().join(u'\n').toStdString();

    RisponditoreTest().Azzera();
    // A table that cannot be renumbered does not make the run return false, unlike a stop. The
    // failure is reported through NonRicompattati and the closing dialog.
    EXPECT_TRUE(c.Elabora({BElem}, {QStringLiteral("tabella_che_non_c_e")}, {}));
    EXPECT_EQ(c.NonRicompattati, QStringList{BElem + " - tabella_che_non_c_e"});
    EXPECT_TRUE(DialogoMostrato("Elementi non ricompattati: " + BElem + " - tabella_che_non_c_e"));
}

// The check renumbers nobody's rows under a mask: a return open at another workstation (the
// person's key held there) and the return selected here are left and named; the others are done.
TEST_P(TestManutenzioneElementi, IlControlloLasciaIDichiarantiInUso) {
    ASSERT_NO_FATAL_FAILURE(Elementi(AElem, {{2, "a", {}}}));
    ASSERT_NO_FATAL_FAILURE(Elementi(A2Elem, {{3, "x", {}}}));
    ASSERT_NO_FATAL_FAILURE(Elementi(BElem, {{5, "p", {}}}));
    // A second user on another workstation, connected to the same database. Its key must be held
    // before Elabora starts, so the answers are asserted and not merely expected.
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso(QStringLiteral("sem.txt")));
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(Altra.Comando("start key " + AElem + " Modifica dichiarazione"), lrPreso);
    TControlloElementi c;
    // Skipped taxpayers do not make the run fail: it returns true, goes on to B and turns its 5
    // into 1.
    EXPECT_TRUE(c.Elabora({AElem, A2Elem, BElem}, {Rc}, {}));
    EXPECT_EQ(Righe(AElem), QStringList{"2|a"});
    EXPECT_EQ(Righe(A2Elem), QStringList{"3|x"}) << "the further return is locked by the person";
    EXPECT_EQ(Righe(BElem), QStringList{"1|p"});
    EXPECT_EQ(c.InUso, (QStringList{AElem + ": in uso da un altro utente", A2Elem + ": in uso da un altro utente"}));
    EXPECT_TRUE(DialogoMostrato("Dichiarante non controllato: " + AElem + ": in uso da un altro utente"))
        << TestiDialoghi().join(u'\n').toStdString();
    ASSERT_EQ(Altra.Comando("end key " + AElem), 1);

    RisponditoreTest().Azzera();
    // Selecting A here blocks its further return as well, with another reason text. The single
    // entry expected in InUso also shows that the two from the previous run are gone.
    PrgConf.CurrDich.CodFiscReale = AElem;
    EXPECT_TRUE(c.Elabora({A2Elem, BElem}, {Rc}, {}));
    EXPECT_EQ(Righe(A2Elem), QStringList{"3|x"});
    EXPECT_EQ(c.InUso, QStringList{A2Elem + ": selezionato in questa postazione"});
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty()) << "no lock window for the one selected here";
    // With the key released and the selection cleared, the same row finally goes from 3 to 1, so
    // only those two conditions had held it back.
    PrgConf.CurrDich.CodFiscReale.clear();
    EXPECT_TRUE(c.Elabora({A2Elem}, {Rc}, {}));
    EXPECT_EQ(Righe(A2Elem), QStringList{"1|x"});
    EXPECT_TRUE(Locks->FileLocks().Sezioni().empty()) << "every key given back";
}

// From the common menu the window opens only after the warning; the table maintenance opens it
// at once. Its lists come ticked by nobody.
TEST_P(TestManutenzioneElementi, ComandiDelMenuComune) {
    RegistraServiziAnagrafica();
    // Answers are queued before the command, because the dialog is shown and answered while the
    // command runs.
    RisponditoreTest().AccodaRisultato(101); // "&Annulla"
    EseguiComandoMenuComune(9204);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione da effettuare solo su precisa indicazione del servizio clienti.")));
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());

    RisponditoreTest().AccodaRisultato(100); // "&Ok"
    // Starts at -1 so that a window that never opened cannot be mistaken for one with an empty
    // list. It hides the fixture's method of the same name in this test.
    int Righe = -1;
    // Runs in place of the user once the window opens. The cast to a reference throws if another
    // window comes up, and Rejected closes the window without starting a check.
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TCtrlElemForm&>(d);
        f.BuildListView();
        Righe = f.TreeListDich->topLevelItemCount();
        EXPECT_EQ(f.TreeListDich->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // The sections by their titles; their tables' names stay out of sight.
        EXPECT_TRUE(f.TreeListElem->isColumnHidden(2));
        f.ButtonSelTuttiDich->click();
        EXPECT_EQ(f.TreeListDich->topLevelItem(2)->checkState(0), Qt::Checked);
        return int(QDialog::Rejected);
    });
    EseguiComandoMenuComune(9204);
    EXPECT_EQ(Righe, 3);

    RisponditoreTest().Azzera();
    EseguiComandoMenuComune(9205);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{"RenameDichForm"});

    RisponditoreTest().Azzera();
    // The shipped table is loaded before the command that opens its maintenance window, whose
    // title carries the table's name.
    ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2014_addizionali2013")));
    EseguiComandoMenuComune(9009);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(),
              QStringList{"Manutenzione della tabella: tbgen_2014_addizionali2013"});
}

TEST_P(TestManutenzioneElementi, CancellazioneDiElementiScelti) {
    ASSERT_NO_FATAL_FAILURE(
        Elementi(AElem, {{1, "a", "202401010000"}, {2, "b", "202503151030"}, {3, "c", "202402020000"}}));
    ASSERT_NO_FATAL_FAILURE(Elementi(A2Elem, {{1, "x", "202601010000"}}));
    TDeleteElemForm f;
    f.EditCF->setText(AElem);
    // Lists the sections of the typed code, makes the first one current and fills the element list
    // from it, as the following checks show.
    f.BuildListQuadri();
    ASSERT_EQ(f.cxTreeListQuadri->topLevelItemCount(), 1);
    EXPECT_TRUE(f.cxTreeListQuadri->isColumnHidden(1));
    EXPECT_EQ(f.cxTreeListQuadri->topLevelItem(0)->text(1), Rc);
    // A section shows the latest date among its elements: 202503151030 from element 2 beats the
    // other two. The later 202601010000 belongs to the further return and does not count.
    EXPECT_EQ(f.cxTreeListQuadri->topLevelItem(0)->text(2), QStringLiteral("15/03/2025 10:30"));
    EXPECT_EQ(f.CurrNomeTabella, Rc);
    ASSERT_EQ(f.cxTreeListElem->topLevelItemCount(), 3);
    EXPECT_EQ(f.cxTreeListElem->topLevelItem(1)->text(2), QStringLiteral("15/03/2025 10:30"));

    // Nothing ticked: the button is off, and a click says so.
    EXPECT_FALSE(f.ButtonElimina->isEnabled());
    // Called directly because click() on a disabled button does nothing in Qt.
    f.Elimina();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nessun elemento selezionato!")));
    EXPECT_EQ(Righe(AElem).size(), 3);

    f.cxTreeListElem->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(f.ButtonElimina->isEnabled());
    RisponditoreTest().Azzera();
    f.ButtonElimina->click();
    // With 2 deleted, "c" moves from 3 to 2, so the numbers stay without gaps.
    EXPECT_EQ(Righe(AElem), (QStringList{"1|a", "2|c"}));
    EXPECT_EQ(Righe(A2Elem), QStringList{"1|x"});
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione completata")));
    // The list is reloaded after the deletion with the new numbers and no ticks, which is why the
    // button goes off again.
    ASSERT_EQ(f.cxTreeListElem->topLevelItemCount(), 2);
    EXPECT_EQ(f.cxTreeListElem->topLevelItem(1)->text(1), QStringLiteral("2"));
    EXPECT_FALSE(f.ButtonElimina->isEnabled());
    EXPECT_TRUE(Locks->FileLocks().Sezioni().empty());
}

// A stop after the first of two ticked elements: what was deleted stays deleted, the rest is
// renumbered, and the window closes after "Operazione interrotta".
TEST_P(TestManutenzioneElementi, CancellazioneInterrotta) {
    ASSERT_NO_FATAL_FAILURE(Elementi(AElem, {{1, "a", {}}, {2, "b", {}}, {3, "c", {}}}));
    TDeleteElemForm f;
    f.EditCF->setText(AElem);
    f.BuildListQuadri();
    f.cxTreeListElem->topLevelItem(0)->setCheckState(0, Qt::Checked);
    f.cxTreeListElem->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // The click on "Interrompi" arrives while the first element is being deleted.
    QTimer::singleShot(0, &f, [&f] { f.InterrompiOperazione = true; });
    // click() returns only when the deletion is over. The zero timer fires once the deletion lets
    // the event loop run, so the flag rises midway: "a" is gone, the ticked "c" stays, and "b" and
    // "c" become 1 and 2.
    f.ButtonElimina->click();
    EXPECT_EQ(Righe(AElem), (QStringList{"1|b", "2|c"}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione interrotta")));
    EXPECT_EQ(f.result(), int(TDeleteElemForm::RisultatoInterrotta));
    // The flag is lowered again at the end, so it does not carry over into a later deletion.
    EXPECT_FALSE(f.InterrompiOperazione);
}

// Another workstation holds the taxpayer, or this one has it selected: nothing is deleted.
TEST_P(TestManutenzioneElementi, CancellazioneDiUnDichiaranteInUso) {
    ASSERT_NO_FATAL_FAILURE(Elementi(AElem, {{1, "a", {}}, {2, "b", {}}}));
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso(QStringLiteral("sem.txt")));
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(Altra.Comando("start key " + AElem + " Modifica dichiarazione"), lrPreso);
    TCancellaElementi c;
    EXPECT_EQ(c.Elimina(Rc, A2Elem, {1}, {}), TCancellaElementi::ceNulla) << "the further return is locked by the person";
    EXPECT_EQ(c.Elimina(Rc, AElem, {1}, {}), TCancellaElementi::ceNulla);
    EXPECT_EQ(Righe(AElem).size(), 2);
    // One lock window for each of the two refused calls. The further return has no rows in this
    // test, so the window is what shows that the lock stopped that call.
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 2);
    ASSERT_EQ(Altra.Comando("end key " + AElem), 1);

    // The other workstation has let go, so the refusal now comes from the selection made here,
    // with its own message.
    PrgConf.CurrDich.CodFiscReale = AElem;
    EXPECT_EQ(c.Elimina(Rc, AElem, {1}, {}), TCancellaElementi::ceNulla);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Per effettuare questa operazione, chiudere prima lo stato quadri")));
    EXPECT_EQ(Righe(AElem).size(), 2);
}

// "Elenco": the selection table in the order of its first list column, positioned on the typed
// code; the chosen taxpayer's sections are listed.
TEST_P(TestManutenzioneElementi, ElencoDeiDichiaranti) {
    ASSERT_NO_FATAL_FAILURE(Elementi(BElem, {{1, "p", "202501010900"}}));
    // The first name in this list, "cognome", becomes the sort column of the query expected below.
    PrgConf.SelDich.View.ListaNomeCampi = QStringLiteral("cognome,nome,key1");
    TGrigliaSelezione Chiesta;
    // Stands in for the selection window: it keeps the request for the checks below, writes the
    // choice into Scelta and returns true for a choice made.
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& g, QString& Scelta) {
        Chiesta = g;
        Scelta = BElem;
        return true;
    };
    TDeleteElemForm f;
    f.EditCF->setText(AElem);
    f.ButtonElenco->click();
    EXPECT_EQ(Chiesta.SQL, "select * from " + TabellaFrontespizio + " order by cognome ASC");
    EXPECT_EQ(Chiesta.MessaggioVuota, QStringLiteral("Nessuna anagrafica trovata"));
    EXPECT_EQ(Chiesta.ValoreIniziale, AElem);
    // The choice replaces the typed code, and both lists are filled without the test calling
    // BuildListQuadri.
    EXPECT_EQ(f.EditCF->text(), BElem);
    ASSERT_EQ(f.cxTreeListQuadri->topLevelItemCount(), 1);
    EXPECT_EQ(f.cxTreeListQuadri->topLevelItem(0)->text(2), QStringLiteral("01/01/2025 09:00"));
    EXPECT_EQ(f.cxTreeListElem->topLevelItemCount(), 1);
}

// Twelve digits are read as year, month, day, hour and minute: 202503151030 gives 15/03/2025
// 10:30. Text that is no such date comes back unchanged, as "abc" does.
TEST(TestTestoUltimaModifica, DataEOra) {
    EXPECT_EQ(TestoUltimaModifica(QStringLiteral("202503151030")), QStringLiteral("15/03/2025 10:30"));
    EXPECT_EQ(TestoUltimaModifica(QStringLiteral("")), QString());
    EXPECT_EQ(TestoUltimaModifica(QStringLiteral("abc")), QStringLiteral("abc"));
}

// The TEST_P cases run only for the parameters a suite is instantiated with; the plain TEST above
// needs none.
ZOV_SU_ENTRAMBI_I_MOTORI(TestManutenzioneElementi);

} // namespace
