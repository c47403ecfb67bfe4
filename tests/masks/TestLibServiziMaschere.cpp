// The browse grid behind the services of the layers below the mask engine, on both engines: the
// lookups of coded fields, and the taxpayer panel's lists, whose chosen row selects the taxpayer.

#include "database/amministrazione/LibListEditDBGridForm.h"
#include "database/amministrazione/LibServiziAmministrazione.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibFinestraDBGrid.h"
#include "masks/LibFinestraSelect.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibServiziMaschere.h"
#include "shell/LibSelezione.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/FixtureShell.h"
#include "tests/support/MaschereTest.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// What the grid showed, and the row chosen in it by a key field and value (no value: cancel).
struct TScelta {
    // Campo and Valore are the request; the other members are filled when the window opens. Since
    // an empty Valore means cancel, a row with an empty key cannot be chosen this way.
    explicit TScelta(QString ACampo, QString AValore = {}) : Campo(std::move(ACampo)), Valore(std::move(AValore)) {}
    QString Campo;
    QString Valore;
    QString Titolo;
    QString Corrente;   // the key field's value where the grid stood when it opened
    QStringList Chiavi; // the key field's values of every row
    QStringList Colonne;
    int Caselle = 0;
};

// Queues the answer to the next grid window, so it must be called before the action that opens it.
// Scelta is held by reference: it must outlive the window, and its results are meaningful only
// after that action returns.
void AccodaScelta(TScelta& Scelta) {
    RisponditoreTest().AccodaFinestra([&Scelta](QDialog& d) {
        auto& f = dynamic_cast<TFinestraDBGrid&>(d);
        TDataSet* ds = f.Form().DataSet();
        Scelta.Titolo = f.windowTitle();
        // Read before LocateValue moves the grid, otherwise it would give the chosen row and not
        // the one the grid opened on.
        Scelta.Corrente = ds->FieldByName(Scelta.Campo)->AsString();
        // Rows are numbered from 1, so the last is RecordCount itself.
        for (int i = 1; i <= ds->RecordCount(); ++i)
            Scelta.Chiavi << TestoValore(ds->ValoreRiga(i, ds->FieldByName(Scelta.Campo)->Indice()));
        Scelta.Colonne = Intestazioni(f.Form().Colonne());
        Scelta.Caselle = int(f.Form().CaselleStato().size());
        // The cancel comes after the recording, so a test can also check what a cancelled window
        // showed.
        if (Scelta.Valore.isEmpty())
            return int(QDialog::Rejected);
        // Accepting returns no value of its own: the choice is the row on which the grid stands,
        // so the move must come first.
        f.Form().LocateValue(Scelta.Campo, Scelta.Valore);
        return int(QDialog::Accepted);
    });
}

// Runs the same coded fields as the lookup tests, but with the real browse grid. Only the user's
// answer is simulated, through AccodaScelta.
class TestLookupNellaGriglia : public TMaschereTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TMaschereTest::Prepara());
        CreaTabelleCodici();
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        BuildMaskForm(&Form, 10);
        // Puts the mask engine's windows behind the services that the fields call. Without it a
        // lookup would not reach TFinestraDBGrid, and the queued answer would find no window.
        InstallaServiziMaschere();
        RisponditoreTest().Azzera();
    }
    TMaskObj& Campo(int TipoInput) { return *Form.TrovaMaskObj(1000 + TipoInput); }
    TMaskForm Form;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestLookupNellaGriglia);

TEST_P(TestLookupNellaGriglia, F8ApreLaTabellaSulValoreEOKScriveCodiceEDescrizione) {
    TMaskObj& regione = Campo(102);
    regione.SetAsString(QStringLiteral("02"));
    TScelta s(QStringLiteral("key1"), QStringLiteral("01"));
    AccodaScelta(s);
    quint16 f8 = VK_F8;
    // F8 and the edit button, used further down, lead to the same grid. It opens on the field's
    // value "02", the answer moves to "01", and the field then takes both code and description
    // from that row.
    regione.HandleOnKeyDown(f8, Qt::NoModifier);
    EXPECT_EQ(s.Titolo, QStringLiteral("Regioni"));
    EXPECT_EQ(s.Corrente, QStringLiteral("02"));
    EXPECT_EQ(s.Colonne, QStringList({"Codice", "Regione"}));
    EXPECT_EQ(regione.AsString(), QStringLiteral("01"));
    EXPECT_EQ(regione.LabelInput()->Caption, QStringLiteral("Piemonte"));

    // Annulla changes nothing.
    TScelta annulla(QStringLiteral("key1"));
    // A new TScelta is needed for each window, because the handler appends the keys to the list it
    // finds.
    AccodaScelta(annulla);
    regione.HandleOnEditButtonClick(0);
    EXPECT_EQ(regione.AsString(), QStringLiteral("01"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestLookupNellaGriglia, IlCodiceFiscaleElencaSoloICodiciCompleti) {
    TScelta s(QStringLiteral("key1"), QStringLiteral("VRDLGU75B02F205X"));
    AccodaScelta(s);
    Campo(121).HandleOnEditButtonClick(0);
    // The order in which the grid lists the codes is not under test here, so the keys are sorted
    // before comparing.
    s.Chiavi.sort();
    EXPECT_EQ(s.Chiavi, QStringList({"RSSMRA80A01H501U", "VRDLGU75B02F205X"}));
    EXPECT_EQ(Campo(121).AsString(), QStringLiteral("VRDLGU75B02F205X"));
    EXPECT_EQ(Campo(121).LabelInput()->Caption, QStringLiteral("Verdi - Luigi"));
}

TEST_P(TestLookupNellaGriglia, LaTabellaDiControlloSiScegliePerLaPrimaColonna) {
    TMaskObj& testo = Campo(1);
    // The key is second in this select on purpose: the grid must still show Codice first, since
    // the choice is made on the first column.
    TUniQuery* q = EseguiQuery(QStringLiteral("select regione, key1 from tbgen_regioni"));
    ASSERT_TRUE(testo.AssignTabellaDiControllo(q, QStringLiteral("key1")));
    ChiudiQuery(q);
    testo.SetAsString(QStringLiteral("01"));
    TScelta s(QStringLiteral("key1"), QStringLiteral("02"));
    AccodaScelta(s);
    testo.ViewTabellaDiControllo();
    EXPECT_EQ(s.Corrente, QStringLiteral("01"));
    EXPECT_EQ(s.Colonne, QStringList({"Codice", "Regione"}));
    EXPECT_EQ(testo.AsString(), QStringLiteral("02"));
    // A null query takes the check table off the field again.
    EXPECT_TRUE(testo.AssignTabellaDiControllo(nullptr, {}));
}

// ---------------------------------------------------------------------------------------------
// The table administration windows

class TestGriglieAmministrazione : public TMaschereTest {
protected:
    // No mask is built here: the administration windows work on the table name alone and need only
    // the code tables and the services.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TMaschereTest::Prepara());
        CreaTabelleCodici();
        InstallaServiziMaschere();
    }
    // The administration services are shared by the whole program, so they are put back before the
    // base tears down. Otherwise the mask grids would stay installed for the tests that follow.
    void Riordina() override {
        RipristinaServiziAmministrazione();
        TMaschereTest::Riordina();
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestGriglieAmministrazione);

TEST_P(TestGriglieAmministrazione, VisualizzaESelezioneUsanoLeGriglieDelleMaschere) {
    // No value is given, so the window is cancelled once its title and rows are recorded; viewing
    // a table has nothing to choose.
    TScelta s(QStringLiteral("key1"));
    AccodaScelta(s);
    VisualizzaTabella(QStringLiteral("tbgen_regioni"));
    EXPECT_TRUE(s.Titolo.endsWith(QStringLiteral("tbgen_regioni"))) << s.Titolo.toStdString();
    EXPECT_EQ(s.Chiavi, QStringList({"01", "02"}));

    // The multi-select grid: ticked rows come back marked, a cancelled one gives nothing.
    const TQueryAperta q(EseguiQuery(QStringLiteral("select * from tbgen_regioni order by key1")));
    ASSERT_TRUE(q);
    // One pass confirms and the other cancels, through the same service call. The handler takes
    // Conferma by copy, so it does not depend on the loop variable.
    for (const bool Conferma : {true, false}) {
        RisponditoreTest().AccodaFinestra([Conferma](QDialog& d) {
            auto& f = dynamic_cast<TFinestraSelect&>(d);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Nome tabella: tbgen_regioni"));
            if (!Conferma)
                return int(QDialog::Rejected);
            f.ButtonSelezionaTutti->click();
            f.ButtonConferma->click();
            return f.result();
        });
        const TTabellaVirtualeAperta Scelta(
            ServiziAmministrazione().ViewSelectForm(QStringLiteral("Nome tabella: tbgen_regioni"), q));
        // The holder must be empty exactly when the window was cancelled. The assertion stops the
        // test before an empty one could be used.
        ASSERT_EQ(bool(Scelta), Conferma);
        if (Scelta) {
            EXPECT_EQ(Scelta->RecordCount(), 2);
            // Looks at the current row only; the count above shows that both rows are in the copy.
            EXPECT_TRUE(Scelta->FieldByName(QLatin1String(CampoSelezione))->AsBoolean());
        }
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// ---------------------------------------------------------------------------------------------
// The mask's own lists

class TestListeMaschera : public TSessioneMaschereTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TSessioneMaschereTest::Prepara());
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        // Comes after the session set-up, so the lists that a mask opens during the tests are the
        // real grids.
        InstallaServiziMaschere();
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestListeMaschera);

TEST_P(TestListeMaschera, ListaElementiSceglieLElemento) {
    // Three elements with text A1 to A3, so that the text in field 101 tells which element the
    // mask is on.
    for (int n = 1; n <= 3; ++n)
        Riga(11, {QStringLiteral("key2"), QStringLiteral("a")}, {n, QStringLiteral("A%1").arg(n)});
    TScelta s(QStringLiteral("key2"), QStringLiteral("3"));
    AccodaScelta(s);
    // Two answers are queued and nested: this one runs when the mask opens, and its ApriElenco
    // opens the list answered by AccodaScelta. When ApriElenco returns, the mask has already moved
    // to element 3.
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) {
        F.ApriElenco();
        EXPECT_EQ(F.CurrKey2, 3);
        EXPECT_EQ(F.TrovaMaskObj(101)->AsString(), QStringLiteral("A3"));
    });
    // Everything above only prepares; this call opens the mask and runs both handlers. That is why
    // the checks on s come after it.
    ASSERT_TRUE(CreateMaskForm(11, {}, {}, Callback(), {}, 0, 0, true));
    EXPECT_EQ(s.Titolo, QStringLiteral("Lista elementi - Nome tabella: Elementi di prova"));
    // The mask opened on its first element, so the list starts there.
    EXPECT_EQ(s.Corrente, QStringLiteral("1"));
    EXPECT_EQ(s.Chiavi, QStringList({"1", "2", "3"}));
}

TEST_P(TestListeMaschera, LaDuplicaSceglieIlDichiaranteDallElenco) {
    const QString verdi = QStringLiteral("VRDGPP85M10F205V");
    // The target must be in the list of taxpayers before it can be picked, hence its row in table
    // 3. Table 14 holds a single row, belonging to CodFisc, as the final query confirms.
    Riga(3, {QStringLiteral("key1"), QStringLiteral("cognome")}, {verdi, QStringLiteral("VERDI")});
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("da copiare")});
    TScelta s(QStringLiteral("key1"), verdi);
    AccodaScelta(s);
    // Duplica asks for the target through the same kind of list, opened on the current taxpayer
    // and answered with verdi.
    Apri(14, [](TMaskForm& F, TVistaMaskFormTest&) { F.Duplica(); });
    EXPECT_EQ(s.Titolo, QStringLiteral("Elenco - Nome tabella: Frontespizio"));
    EXPECT_EQ(s.Corrente, CodFisc);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Duplica effettuata\r\nCodice fiscale: ") + verdi)) << MessaggiMostrati();
    // The source row must survive beside its copy. RigheQuery gives each row as one string with
    // the values joined by "|".
    EXPECT_EQ(RigheQuery(QStringLiteral("select key1, testo from ") + Tabella(14) + QStringLiteral(" order by key1")),
              QStringList({CodFisc + QStringLiteral("|da copiare"), verdi + QStringLiteral("|da copiare")}));
}

// ---------------------------------------------------------------------------------------------
// The taxpayer panel

class TestListePannello : public ModelloSelezione {
protected:
    // The lookup of taxpayers is refreshed after the model has its data. Azzera is last, so
    // dialogs from the set-up do not count in the tests.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(ModelloSelezione::Prepara());
        InstallaServiziMaschere();
        Selezione.AggiornaLookupAnagraficaDichiarante();
        RisponditoreTest().Azzera();
    }

    // Messages from the selection go to Prodotto of this fixture, and tests look for them in
    // Eventi. The callback holds the fixture's pointer, so the selection must not outlive it; as a
    // member it cannot.
    TSelezioneSQ Selezione{
        [this](quint32 Msg, qint32 wParam, qint32 lParam) { return Prodotto(Msg, wParam, lParam); }};
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestListePannello);

TEST_P(TestListePannello, ElencoDichiarantiSelezionaIlDichiaranteScelto) {
    // 0x07 is 111 in binary: three state bits set, for the three check boxes expected in the grid.
    PrgConf.SelDich.View.Filtro = 0x07; // R__, C__, V__
    // The text only has to be in the field: the list opens on Rossi from it, and choosing Verdi
    // then makes him the current taxpayer.
    Selezione.ImpostaTestoDich(Rossi);
    TScelta s(QStringLiteral("key1"), Verdi);
    AccodaScelta(s);
    Selezione.ApriDichiarante();
    EXPECT_EQ(s.Titolo, QStringLiteral("Dichiarante - Nome tabella: Frontespizio"));
    EXPECT_EQ(s.Corrente, Rossi);
    EXPECT_EQ(s.Caselle, 3);
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Verdi);
    EXPECT_TRUE(Eventi.contains(MSG_AFTER_CONVALIDA_DICHIARANTE));

    // Annulla keeps the taxpayer.
    TScelta annulla(QStringLiteral("key1"));
    // Corrente now shows Verdi, so the second opening starts from the choice just made, and a
    // cancel leaves it alone.
    AccodaScelta(annulla);
    Selezione.ApriDichiarante();
    EXPECT_EQ(annulla.Corrente, Verdi);
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Verdi);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

TEST_P(TestListePannello, AnagraficaCentraleCreaIlDichiaranteScelto) {
    ProdottoCreaIlNuovo();
    TScelta s(QStringLiteral("key1"), Bianchi);
    AccodaScelta(s);
    Selezione.SelezionaDaAnagraficaUnica();
    EXPECT_EQ(s.Colonne, QStringList({"Codice fiscale", "P.iva", "Cognome/denominazione", "Nome"}));
    // Compared without sorting, so the order of the list is checked too.
    EXPECT_EQ(s.Chiavi, QStringList({Bianchi, Rossi, Verdi}));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Bianchi);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'\n').toStdString();
}

TEST_P(TestListePannello, ElencoGruppiPortaIlGruppoScelto) {
    // The groups of this model are the registry's cards.
    PrgConf.SelGruppo.IdRes = 0;
    PrgConf.SelGruppo.View.ListaNomeCampi = QStringLiteral("key1,cogn_rag_s");
    // The key is sought in lower case, yet the group field must end up with the code as the row
    // holds it, not as it was typed.
    TScelta s(QStringLiteral("key1"), Bianchi.toLower());
    AccodaScelta(s);
    Selezione.ApriGruppo();
    EXPECT_EQ(s.Chiavi, QStringList({Bianchi, Rossi, Verdi}));
    EXPECT_EQ(Selezione.TestoGruppo(), Bianchi);
    EXPECT_TRUE(Eventi.contains(MSG_BEFORE_CONVALIDA_GRUPPO));
}

TEST_P(TestListePannello, DichiarantiRecentiSelezionaIlRecenteScelto) {
    // The entry chosen below is the first one added, not the latest, so the test cannot pass by
    // taking the most recent taxpayer by default.
    Selezione.Recenti().AddDichiarantiRecenti(Rossi, QStringLiteral("ROSSI"), QStringLiteral("MARIO"));
    Selezione.Recenti().AddDichiarantiRecenti(Verdi, QStringLiteral("VERDI"), QStringLiteral("GIUSEPPE"));
    TScelta s(QStringLiteral("key1"), Rossi);
    AccodaScelta(s);
    Selezione.ApriDichiarantiRecenti();
    EXPECT_EQ(s.Chiavi.size(), 2);
    EXPECT_EQ(s.Colonne.mid(0, 3), QStringList({"Codice fiscale", "Cognome", "Nome"}));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Rossi);
    // The test opens no query itself, so after the choice nothing may be left open and the
    // expected count is zero.
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
}

TEST_P(TestListePannello, LeRigheDiUnQuadroApronoLaRigaScelta) {
    // Two rows for the same taxpayer, told apart by key2. With more than one row there is
    // something to choose, and the list must appear.
    for (int i = 1; i <= 2; ++i)
        Riga(20, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("descr")},
             {Rossi, i, QStringLiteral("riga %1").arg(i)});
    // Declared before the panel, so it is destroyed after it. As their parent it also deletes the
    // combo box and the tree, which the panel must still find while it closes.
    QWidget finestra;
    TWidgetPannelloSQ w;
    w.PanelSQ = &finestra;
    w.EditDich = new QComboBox(&finestra);
    w.EditDich->setEditable(true);
    w.TreeListQuadri = new QTreeWidget(&finestra);
    w.TreeListQuadri->setColumnCount(3);
    // The panel has its own selection, reached through pannello.Selezione(); the fixture's member
    // plays no part in this test.
    TPannelloSQ pannello(w, [this](quint32 Msg, qint32 wParam, qint32 lParam) { return Prodotto(Msg, wParam, lParam); });
    // The tree is filled before the taxpayer is chosen, and the node opened further down exists
    // only after this call.
    ASSERT_TRUE(pannello.CaricaAlberoQuadri());
    w.EditDich->setEditText(Rossi);
    // The rows listed are those of the current taxpayer, so one must be validated before a node is
    // opened.
    ASSERT_TRUE(pannello.Selezione().ConvalidaDichiarante(false, true));
    TScelta s(QStringLiteral("key2"), QStringLiteral("2"));
    AccodaScelta(s);
    // Validation sends messages as well. Clearing them here ties MSG_OPEN_MASKFORM below to the
    // opening of the row.
    Eventi.clear();
    // The third child of the first branch is the node of table 20, as the title of the list
    // confirms.
    pannello.ApriMaskFormByNodeElementi(w.TreeListQuadri->topLevelItem(0)->child(2));
    EXPECT_EQ(s.Titolo, QStringLiteral("Lista elementi - Nome tabella: Quadro venti"));
    EXPECT_EQ(s.Chiavi, QStringList({"1", "2"}));
    // The chosen key2 becomes the current element, the one with which the mask is to open.
    EXPECT_EQ(PrgConf.CurrDich.Elemento, 2);
    EXPECT_TRUE(Eventi.contains(MSG_OPEN_MASKFORM));
    // Closes the taxpayer while the panel and its widgets still exist.
    pannello.Selezione().ChiudiDichiarante();
}

} // namespace
