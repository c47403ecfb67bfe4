// The field routines of the current mask: neutral answers without a mask, the internal-error
// message for a missing field, values normalised by their type, the selector as field 15, lists,
// state, sections, buttons, information lines and registry links.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/MaschereTest.h"

#include <gtest/gtest.h>
#include <type_traits>

namespace {

// Runs outside the fixture with no mask alive. Readers go through a table that pairs each call
// with its neutral answer, while writers are simply called one after the other. One check for
// dialogs at the end covers both groups.
TEST(CampiSenzaMaschera, RisposteNeutreSenzaMessaggi) {
    // A mask becomes current as soon as it is constructed, so one left alive by another test would
    // make every answer below meaningless. The test stops here in that case.
    ASSERT_EQ(MaskFormCorrente, nullptr);
    // Dialogs recorded by earlier tests are dropped, so that the final emptiness check speaks only
    // of the calls made here.
    RisponditoreTest().Azzera();
    struct TCaso {
        const char* Nome;
        // Wrapping each call in a function delays it until the loop, and QVariant lets int, bool,
        // double and text answers share one table. Routines that return a pointer are reduced to a
        // comparison with nullptr, so their expected value is true.
        std::function<QVariant()> Chiama;
        QVariant Atteso;
    };
    // The neutral answer is not the same for every routine: lookups of an identifier or index give
    // -1, a combo box value gives back the caller's default "d", and two states, insert mode and
    // section visibility, answer true rather than false.
    const TCaso casi[] = {
        {"GetMaskObj", [] { return QVariant(GetMaskObj(101) == nullptr); }, true},
        {"EsisteMaskObj", [] { return QVariant(EsisteMaskObj(101)); }, false},
        {"GetIdMaskDaNomeCampo", [] { return QVariant(GetIdMaskDaNomeCampo(QStringLiteral("testo"))); }, -1},
        {"GetMaskIdRes", [] { return QVariant(GetMaskIdRes()); }, -1},
        {"IsEditModeInserimento", [] { return QVariant(IsEditModeInserimento()); }, true},
        {"GetMaskRicalcolo", [] { return QVariant(GetMaskRicalcolo()); }, false},
        {"GetMaskCalcoloManuale", [] { return QVariant(GetMaskCalcoloManuale()); }, false},
        {"GetMaskInteger 15", [] { return QVariant(GetMaskInteger(15)); }, 0},
        {"GetMaskFloat", [] { return QVariant(GetMaskFloat(102)); }, 0.0},
        {"GetMaskString 15", [] { return QVariant(GetMaskString(15)); }, QString()},
        {"GetMaskString", [] { return QVariant(GetMaskString(101)); }, QString()},
        {"GetMaskCountComboBox", [] { return QVariant(GetMaskCountComboBox(1)); }, 0},
        {"GetMaskValoreComboBox", [] { return QVariant(GetMaskValoreComboBox(1, 1, QStringLiteral("d"))); },
         QStringLiteral("d")},
        {"EsisteMaskValoreInComboBox", [] { return QVariant(EsisteMaskValoreInComboBox(1, QStringLiteral("M"))); },
         false},
        {"CanFocusMaskObj", [] { return QVariant(CanFocusMaskObj(101)); }, false},
        {"AddMaskEditButton", [] { return QVariant(AddMaskEditButton(101, 65, 0, {}) == nullptr); }, true},
        {"SetMaskImageEditButton", [] { return QVariant(SetMaskImageEditButton(101, 3, 0)); }, -1},
        {"GetMaskEditButtonIndex", [] { return QVariant(GetMaskEditButtonIndex(101, QStringLiteral("x"))); }, -1},
        {"AddLabelSezione", [] { return QVariant(AddLabelSezione(1, 0, 50, QStringLiteral("x"), 8, 0, -1, clNero) == nullptr); },
         true},
        {"AddLabelSezioneRiga", [] { return QVariant(AddLabelSezioneRiga(1, 0, 2, QStringLiteral("x"), 8, 0, -1, clNero) == nullptr); },
         true},
        {"IsSezioniVisibili", [] { return QVariant(IsSezioniVisibili({1})); }, true},
        {"IsSezioniCompresse", [] { return QVariant(IsSezioniCompresse({1})); }, false},
        {"IsBottoneAbilitato", [] { return QVariant(IsBottoneAbilitato(4)); }, false},
        {"IsBottoneVisibile", [] { return QVariant(IsBottoneVisibile(4)); }, false},
        {"SalvaMaskForm", [] { return QVariant(SalvaMaskForm()); }, false},
    };
    for (const TCaso& c : casi)
        EXPECT_EQ(c.Chiama(), c.Atteso) << c.Nome;
    // Writers do nothing.
    SetMaskString(101, QStringLiteral("x"));
    // Number 15 is the selector rather than an ordinary field, so it is written here on its own
    // and again in the list below, to cover both paths without a mask.
    SetMaskInteger(15, 3);
    SetMaskStringFields({101, 15}, QStringLiteral("x"));
    ClearMaskFieldsRange(1, 200);
    EnableMaskFields({101}, false);
    SetMaskVisible({101}, false);
    SetStatoSezioni({1}, csCompressa, vsNascosta, tsTitoloNascosto);
    AbilitaBottoniMaskForm({4}, false);
    MostraBottoniMaskForm({4}, false);
    AggiungiComandoMaskForm(500, QStringLiteral("Comando"));
    DisplayInfoMask(true, QStringLiteral("riga"));
    FocusDisplayInfoMask(QStringLiteral("riga"));
    SetFocusMaskObj(101);
    AssignIdMaskToAnagrUnica(101, {QStringLiteral("nome")}, {102});
    AssignIdMaskExtToAnagrUnica({}, {});
    // Covers the table and the writers together: a missing mask is silent, unlike a missing field
    // on an existing mask, which does show a message.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// A section's own command on the bar "Avanzate", as the mask holds it without a window: added
// once per number, pressed into MSG_ON_MENU with its number, silent while hidden or disabled, and
// never shown nor pressed in a read-only mask.
TEST(ComandiDellaSezione, AggiuntiPremutiENascosti) {
    // Collects the wParam and lParam of each menu message, so a press is checked by its command
    // number and by the zero that goes with it.
    QList<std::pair<qint32, qint32>> menu;
    // Constructing the form makes it the current mask. That is how the free routine
    // AggiungiComandoMaskForm, which takes no form, reaches this object below.
    TMaskForm f;
    f.HandleEvent = [&](quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) -> qint32 {
        // Only menu messages are recorded; any other event still gets the answer 0 and cannot
        // disturb the comparison.
        if (Msg == MSG_ON_MENU)
            menu.append({wParam, lParam});
        return 0;
    };
    f.ImpostaBottoni();
    // With no command added yet the bar stays hidden, even after the buttons have been set up.
    EXPECT_FALSE(f.BarraAvanzateVisibile());
    AggiungiComandoMaskForm(500, QStringLiteral("Riepilogo"), QStringLiteral("Riepilogo delle spese"), 7);
    AggiungiComandoMaskForm(501, QStringLiteral("Altro"));
    // Command 501 is hidden but left enabled. It stays hidden for the rest of the test, so from
    // here on the visibility of the bar depends on command 500 alone.
    f.SetStatoBottoneMenu(501, false, true);
    // Added again on every load: one command, its state kept.
    AggiungiComandoMaskForm(501, QStringLiteral("Altro comando"));
    // Three calls leave two entries, because the number is the key. The repeated 501 takes the new
    // caption but keeps its hidden state, so a section can add its commands on every load without
    // undoing a choice already made.
    ASSERT_EQ(f.ComandiAvanzate.size(), 2);
    EXPECT_EQ(f.ComandiAvanzate[0].Hint, QStringLiteral("Riepilogo delle spese"));
    EXPECT_EQ(f.ComandiAvanzate[0].Immagine, 7);
    EXPECT_EQ(f.ComandiAvanzate[1].Caption, QStringLiteral("Altro comando"));
    EXPECT_FALSE(f.ComandiAvanzate[1].Visibile);
    // One visible command is enough for the bar: 500 shows although 501 is hidden.
    EXPECT_TRUE(f.BarraAvanzateVisibile());

    // The first three flags are the input and the last two the expected result. A disabled command
    // keeps the bar but ignores the press, a hidden one takes the bar away, and a read-only mask
    // does both even when the command is visible and enabled.
    const struct {
        const char* Nome;
        bool Visibile, Abilitato, SolaLettura;
        bool Barra, Premuto;
    } casi[] = {
        {"visibile e abilitato", true, true, false, true, true},
        {"disabilitato", true, false, false, true, false},
        {"nascosto", false, true, false, false, false},
        {"quadro di sola consultazione", true, true, true, false, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        menu.clear();
        // The form is reused, so each row sets the read-only mode again, runs the button setup and
        // then gives command 500 its state, replacing whatever the previous row left.
        f.SetQuadroSolaConsultazione(c.SolaLettura);
        f.ImpostaBottoni();
        f.SetStatoBottoneMenu(500, c.Visibile, c.Abilitato);
        EXPECT_EQ(f.BarraAvanzateVisibile(), c.Barra);
        f.PremiComandoMenu(500);
        // Number 502 was never added. Pressing it must send nothing, so the expected list holds at
        // most the pair 500 and 0.
        f.PremiComandoMenu(502);
        EXPECT_EQ(menu, (c.Premuto ? QList<std::pair<qint32, qint32>>{{500, 0}} : QList<std::pair<qint32, qint32>>{}));
    }
}

// Gives each test a mask 14 built on a prepared session, with a test view attached and no dialogs
// recorded. Tests reach it directly through Form or through the free routines, which act on the
// current mask.
class TestCampiMaschera : public TSessioneMaschereTest {
protected:
    void Prepara() override {
        // A fatal failure inside the base method only returns from that method. This wrapper makes
        // Prepara stop as well, so that no mask is built on a session that is not ready.
        ASSERT_NO_FATAL_FAILURE(TSessioneMaschereTest::Prepara());
        Form = std::make_unique<TMaskForm>();
        // The table name is set before the build, and it is also the name that the missing-field
        // message prints.
        Form->CurrNomeTabella = Tabella(14);
        BuildMaskForm(Form.get(), 14);
        // The form owns the view, while the view is built on the form itself. It therefore lives
        // exactly as long as the form keeps it.
        Form->SetVista(std::make_unique<TVistaMaskFormTest>(*Form));
        Form->SetTipoQuadro(tqElementi);
        // Cleared last, after the build and the setup, so that tests can count dialogs from zero.
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        // The mask goes before the session it was built on, in the reverse order of Prepara.
        Form.reset();
        TSessioneMaschereTest::Riordina();
    }
    // The cast is unchecked. It holds only because Prepara installs a view of this type, so a test
    // that puts another type on Form must not call this.
    TVistaMaskFormTest& Vista() { return static_cast<TVistaMaskFormTest&>(*Form->Vista()); }
    std::unique_ptr<TMaskForm> Form;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestCampiMaschera);

// Follows one mask through a sequence of reads and writes. The dialog count is part of the check:
// the first read of a missing field brings it to 1, and nothing after that may raise it.
TEST_P(TestCampiMaschera, CampoMancanteValoriESelettore) {
    ASSERT_EQ(MaskFormCorrente, Form.get());
    EXPECT_EQ(GetMaskFloat(999), 0);
    ASSERT_EQ(TestiDialoghi().size(), 1);
    // The message names GetMaskObj although the caller was GetMaskFloat, because the field lookup
    // is what reports the error. It carries the field number, the resource number and the table
    // name.
    EXPECT_EQ(TestiDialoghi()[0], QStringLiteral("Errore interno\r\nGetMaskObj\r\nIdentificativo campo non trovato nella res\r\n"
                                                 "IdMask: 999\r\nIdRes: 14\r\nNomeTabella: ") + Tabella(14));
    // Passing false as the second argument silences the missing-field message, so the answer is
    // just empty text and the count stays at 1.
    EXPECT_EQ(GetMaskString(999, false), QString());
    EXPECT_EQ(TestiDialoghi().size(), 1);

    struct TCaso {
        int IdMask;
        double Scritto;
        double Letto;
        const char* Testo;
    };
    // Field 102 keeps whole units, so 1234.567 is stored as 1235 and reads as "1235,00". Field 103
    // keeps two decimals, so 1234.565 becomes 1234.57. Zero reads as empty text, not as "0,00".
    const TCaso importi[] = {{102, 1234.567, 1235, "1235,00"}, {103, 1234.565, 1234.57, "1234,57"}, {102, 0, 0, ""}};
    for (const TCaso& c : importi) {
        SetMaskFloat(c.IdMask, c.Scritto);
        EXPECT_DOUBLE_EQ(GetMaskFloat(c.IdMask), c.Letto) << c.IdMask << " " << c.Scritto;
        EXPECT_EQ(GetMaskString(c.IdMask), QLatin1String(c.Testo)) << c.IdMask << " " << c.Scritto;
    }
    EXPECT_TRUE(Form->QuadroModificato());
    EXPECT_EQ(Vista().Aggiornamenti > 0, true);
    EXPECT_TRUE(Eventi.isEmpty());

    SetMaskInteger(15, 3);
    EXPECT_EQ(GetMaskInteger(15), 3);
    // The selector answers to the integer and text routines only. Read as a float it gives 0 even
    // though it holds 3, and false keeps that read silent.
    EXPECT_EQ(GetMaskFloat(15, false), 0);
    // A list of fields may mix an ordinary field with the selector, and both receive the same
    // text.
    SetMaskStringFields({101, 15}, QStringLiteral("7"));
    EXPECT_EQ(GetMaskString(15), QStringLiteral("7"));
    EXPECT_EQ(GetMaskString(101), QStringLiteral("7"));
    SetMaskInteger(107, 12);
    // Reversed bounds make an empty range and are not swapped: from 108 to 101 nothing is cleared,
    // and field 107 keeps its 12.
    ClearMaskFieldsRange(108, 101);
    EXPECT_EQ(GetMaskInteger(107), 12);
    // Both ends are included. Field 101 at the lower end becomes empty text, and field 107 at the
    // upper end goes back to 0.
    ClearMaskFieldsRange(101, 107);
    EXPECT_EQ(GetMaskInteger(107), 0);
    EXPECT_EQ(GetMaskString(101), QString());
    // The field is named "importo" in lower case, so the lookup by name ignores case.
    EXPECT_EQ(GetIdMaskDaNomeCampo(QStringLiteral("IMPORTO")), 102);
    EXPECT_EQ(TestiDialoghi().size(), 1);
}

// A write marks the mask modified only when the value the field stores changes: a section that
// writes back what a field holds, or a value that normalises to it, has nothing to save.
TEST_P(TestCampiMaschera, SoloUnValoreCambiatoSegnaLaMascheraModificata) {
    struct TCaso {
        const char* Nome;
        std::function<void()> Scrivi;
        bool Modificata;
    };
    // Every row starts from the same contents: text in 101, 1234 in 102, 1 in 104 and 12 in 107.
    // Writing 1234.4 to 102 rounds to the 1234 already there and changes nothing, while 1235 does.
    // Clearing 103, 105 and 106 touches fields that are already empty, but clearing 106 to 107
    // removes the 12.
    const TCaso casi[] = {
        {"importo riscritto", [] { SetMaskFloat(102, GetMaskFloat(102)); }, false},
        {"importo arrotondato allo stesso", [] { SetMaskFloat(102, 1234.4); }, false},
        {"importo come testo", [] { SetMaskString(102, QStringLiteral("1234")); }, false},
        {"testo riscritto", [] { SetMaskString(101, GetMaskString(101)); }, false},
        {"numero riscritto", [] { SetMaskInteger(107, GetMaskInteger(107)); }, false},
        {"casella riscritta", [] { SetMaskInteger(104, 1); }, false},
        {"vuoti svuotati", [] { ClearMaskFieldsRange(103, 103); ClearMaskFieldsRange(105, 106); }, false},
        {"limiti", [] {
             // Setting limits is not a write. Field 107 holds 12, outside 1 to 5, yet the mask
             // stays unmodified and no message appears, because limits are applied only when the
             // user leaves the field.
             SetMaskIntRange(107, 1, 5);
             SetMaskFloatRange(102, 0, 10);
             SetMaskStringRange(105, QStringLiteral("01/01/2000"), QStringLiteral("31/12/2000"));
         }, false},
        {"importo cambiato", [] { SetMaskFloat(102, 1235); }, true},
        {"testo cambiato", [] { SetMaskStringFields({101}, QStringLiteral("Luigi")); }, true},
        {"casella tolta", [] { SetMaskFloat(104, 0); }, true},
        {"campo pieno svuotato", [] { ClearMaskFieldsRange(106, 107); }, true},
    };
    for (const TCaso& c : casi) {
        SetMaskString(101, QStringLiteral("Mario"));
        SetMaskFloat(102, 1234);
        SetMaskInteger(104, 1);
        SetMaskInteger(107, 12);
        // The flag is reset after the fields are filled, since filling them can itself set it.
        // Only the row's own write is then measured.
        Form->SetQuadroModificato(false);
        c.Scrivi();
        EXPECT_EQ(Form->QuadroModificato(), c.Modificata) << c.Nome;
        // The second status panel must agree with the flag: it is empty exactly while the mask is
        // unmodified.
        EXPECT_EQ(Form->PannelliStato[1].isEmpty(), !c.Modificata) << c.Nome;
    }
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

// Pick lists filled from a query or an SQL text, a check table of its own per field, ranges that
// the exit check applies, and visibility by a range of numbers, on the mask with one field of each
// input type (IdMask 1000 + the type).
TEST_P(TestCampiMaschera, ListeTabelleDiControlloLimitiEVisibilita) {
    CreaTabellaTesto(QStringLiteral("tbgen_regioni"), {{QStringLiteral("key1"), 2}, {QStringLiteral("regione"), 40}},
                     {{QStringLiteral("01"), QStringLiteral("PIEMONTE")}, {QStringLiteral("02"), QStringLiteral("VALLE D'AOSTA")}});
    // The order by key1 fixes the list positions used below: entry 1 is "01" and entry 2 is "02".
    const QString regioni = QStringLiteral("select key1, regione from tbgen_regioni order by key1");
    TGrigliaSelezione griglia;
    QList<QStringList> righeGriglia;
    // Stands in for the selection window. It keeps the grid and the rows it was given, then
    // answers as if the user had picked "02".
    ServiziEsterni().ViewDBGridFormDefWidth = [&](const TGrigliaSelezione& G, const QList<QStringList>& Righe, QString& Scelta) {
        griglia = G;
        righeGriglia = Righe;
        Scelta = QStringLiteral("02");
        return true;
    };
    // Types a text, leaves the field and returns the first message shown. Old dialogs are dropped
    // first, and value(0) gives empty text when there are none, so an empty result means the exit
    // check accepted the value.
    const auto esce = [](TVistaMaskFormTest& V, int IdMask, const QString& Testo) {
        RisponditoreTest().Azzera();
        EXPECT_TRUE(V.Digita(IdMask, Testo));
        V.Esci();
        return TestiDialoghi().value(0);
    };
    Apri(10, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        // A list field's list is replaced, a text field gets none; an empty text changes nothing.
        AddItemComboBoxSQL({1023, 1013, 1001}, regioni, QStringLiteral("key1"), QStringLiteral("regione"));
        // The count is 2, not the old entries plus two, because filling replaces the list.
        // Positions start from 1, as the next reads show.
        EXPECT_EQ(GetMaskCountComboBox(1023), 2);
        EXPECT_EQ(GetMaskCountComboBox(1013), 2);
        EXPECT_EQ(GetMaskValoreComboBox(1013, 1, {}), QStringLiteral("01"));
        EXPECT_EQ(GetMaskCountComboBox(1001), 0);
        AddItemComboBoxSQL({1023}, {}, QStringLiteral("key1"), QStringLiteral("regione"));
        EXPECT_EQ(GetMaskCountComboBox(1023), 2);
        {
            // The inner block closes the query before the list is read, so the entries cannot
            // depend on an open dataset.
            const TQueryAperta q(EseguiQuery(regioni));
            ASSERT_TRUE(q);
            // The query has no column "manca". The two keys are still added and their descriptions
            // are left empty, so a wrong description column does not lose the entries.
            AddItemComboBox({1014}, q, QStringLiteral("key1"), QStringLiteral("manca"));
        }
        EXPECT_EQ(GetMaskCountComboBox(1014), 2);
        EXPECT_EQ(F.TrovaMaskObj(1014)->GetDescrizioneComboBox(2, QStringLiteral("?")), QString());
        SetMaskDescrizioneComboBox(1023, 2, QStringLiteral("Valle d'Aosta"));
        // Position 3 is past the end of a list of two. The call is ignored and does not add an
        // entry, so the count below is still 2.
        SetMaskDescrizioneComboBox(1023, 3, QStringLiteral("fuori"));
        EXPECT_EQ(F.TrovaMaskObj(1023)->GetDescrizioneComboBox(2, {}), QStringLiteral("Valle d'Aosta"));
        EXPECT_EQ(GetMaskCountComboBox(1023), 2);
        // A query that fails is reported and leaves the list as it was.
        RisponditoreTest().Azzera();
        AddItemComboBoxSQL({1023}, QStringLiteral("select key1 from tabella_assente"), QStringLiteral("key1"), {});
        EXPECT_EQ(GetMaskCountComboBox(1023), 2);
        EXPECT_FALSE(TestiDialoghi().isEmpty());

        // Each field keeps its own copy of the rows: the dataset may go.
        {
            const TQueryAperta q(EseguiQuery(regioni));
            ASSERT_TRUE(q);
            AssignMaskTabellaDiControllo({1001, 1008}, q, QStringLiteral("key1"));
        }
        // The table holds only "01" and "02", so "03" is refused on exit. The field goes back to
        // its earlier value and keeps the focus, as the next check shows.
        EXPECT_EQ(esce(V, 1001, QStringLiteral("03")),
                  QStringLiteral("Valore non presente in tabella nel campo Stringa: \"03\".\r\nIl campo torna al valore che aveva."));
        EXPECT_TRUE(V.HaFocus(cmCampo));
        EXPECT_EQ(esce(V, 1001, QStringLiteral("01")), QString());
        EXPECT_EQ(esce(V, 1008, QStringLiteral("02")), QString());
        // Opens the list through the replaced service. The picked "02" overwrites the "01"
        // accepted just before, and the grid receives the key column and both rows from the
        // field's own copy.
        ViewMaskTabellaDiControllo(1001);
        EXPECT_EQ(GetMaskString(1001), QStringLiteral("02"));
        EXPECT_EQ(griglia.CampoChiave, QStringLiteral("key1"));
        EXPECT_EQ(righeGriglia.size(), 2);

        // Ranges hold at the exit check.
        SetMaskIntRange(1009, 1, 10);
        SetMaskFloatRange(1004, 0, 100);
        SetMaskStringRange(1007, QStringLiteral("01/01/2020"), QStringLiteral("31/12/2020"));
        // 11 is refused against 1 to 10, while the 10 tried next is accepted, so the upper limit
        // belongs to the range.
        EXPECT_EQ(esce(V, 1009, QStringLiteral("11")),
                  QStringLiteral("Valore fuori dai limiti nel campo Intero: \"11\".\r\nMin: 1\r\nMax: 10\r\nIl campo torna al valore che aveva."));
        EXPECT_EQ(esce(V, 1009, QStringLiteral("10")), QString());
        // The message shows the value as it was typed, "150", but the limits in the field's own
        // format with two decimals.
        EXPECT_EQ(esce(V, 1004, QStringLiteral("150")),
                  QStringLiteral("Valore fuori dai limiti nel campo Importo in unita: \"150\".\r\nMin: 0,00\r\n"
                                 "Max: 100,00\r\nIl campo torna al valore che aveva."));
        EXPECT_EQ(esce(V, 1004, QStringLiteral("99")), QString());
        // One day before the first allowed date. The limits were given as text but are compared as
        // dates.
        EXPECT_EQ(esce(V, 1007, QStringLiteral("31/12/2019")),
                  QStringLiteral("Data fuori dai limiti nel campo Data: \"31/12/2019\".\r\nMin: 01/01/2020\r\n"
                                 "Max: 31/12/2020\r\nIl campo torna al valore che aveva."));
        EXPECT_EQ(esce(V, 1007, QStringLiteral("15/06/2020")), QString());

        SetMaskVisibleRange(1001, 1003, false);
        // As with clearing, reversed bounds select nothing: fields 1004 and 1006 stay visible.
        SetMaskVisibleRange(1006, 1004, false);
        EXPECT_FALSE(F.TrovaMaskObj(1001)->Visible() || F.TrovaMaskObj(1002)->Visible() || F.TrovaMaskObj(1003)->Visible());
        EXPECT_TRUE(F.TrovaMaskObj(1004)->Visible() && F.TrovaMaskObj(1006)->Visible());
        SetMaskVisibleRange(1001, 1003, true);
        EXPECT_TRUE(F.TrovaMaskObj(1002)->Visible());
    });
}

TEST_P(TestCampiMaschera, StatoListeBottoniEInformazioni) {
    // Pick lists exist only on list fields.
    AddMaskItemComboBox(101, QStringLiteral("A"), QStringLiteral("uno"));
    EXPECT_EQ(GetMaskCountComboBox(101), 0);

    EnableMaskFields({101}, false);
    // Disabling a field sets two states together, read-only and not enabled, and either routine,
    // for a list or for one field, can undo them.
    EXPECT_TRUE(Form->TrovaMaskObj(101)->ReadOnly());
    EXPECT_FALSE(Form->TrovaMaskObj(101)->Enabled());
    EXPECT_FALSE(CanFocusMaskObj(101));
    EnableMaskField(101, true);
    EXPECT_TRUE(CanFocusMaskObj(101));
    // The selector is not a control of the mask, so it can never take the focus through this
    // routine.
    EXPECT_FALSE(CanFocusMaskObj(15));
    SetMaskObbligatorio({101}, true);
    EXPECT_TRUE(Form->TrovaMaskObj(101)->Obbligatorio());
    // Takes no field list: it clears the mandatory mark on the mask's fields, here the one just
    // set on 101.
    RimuoviMaskObbligatori();
    EXPECT_FALSE(Form->TrovaMaskObj(101)->Obbligatorio());

    AbilitaBottoniMaskForm({4, 13}, false);
    EXPECT_FALSE(IsBottoneAbilitato(4));
    EXPECT_FALSE(IsBottoneAbilitato(13));
    // Hiding these four buttons makes the bar bbOperazioni disappear as a whole, while bbComandi
    // is untouched.
    MostraBottoniMaskForm({8, 9, 10, 12}, false);
    EXPECT_FALSE(Form->BarreVisibili[bbOperazioni]);
    EXPECT_TRUE(Form->BarreVisibili[bbComandi]);
    EXPECT_FALSE(IsBottoneVisibile(9));

    DisplayInfoMaskLines(true, {QStringLiteral("A - uno"), QStringLiteral("seconda")});
    DisplayInfoMask(false, QStringLiteral("senza trattino"));
    DisplayInfoMask(false, QStringLiteral(" b - due"));
    // The key is matched without regard to case or leading blanks: "B" selects the line " b -
    // due". Four texts were passed in, but three entries are expected, and the selected one has
    // index 2.
    FocusDisplayInfoMask(QStringLiteral("B"));
    EXPECT_EQ(Form->RigheInfo.size(), 3);
    EXPECT_EQ(Form->RigaInfoSelezionata, 2);

    TEditButton* b = AddMaskEditButton(101, 't', 86, QStringLiteral("Distinta: rata"), true, QStringLiteral("Distinta"));
    ASSERT_NE(b, nullptr);
    // The name is matched without regard to case, and the index is 0 because this is the field's
    // first button.
    EXPECT_EQ(GetMaskEditButtonIndex(101, QStringLiteral("distinta")), 0);
    // The result is -1 although the image does change to 88, so this value must not be read as a
    // failure. The effect shows only on the button itself.
    EXPECT_EQ(SetMaskImageEditButton(101, 88, 0), -1);
    EXPECT_EQ(b->ImageIndex, 88);
    EXPECT_TRUE(TestiDialoghi().isEmpty());
}

// The state of sections is given collapsed, visible, title shown: a call with three Booleans, or
// with the title before the visibility (as a section might write it), does not build.
static_assert(std::is_invocable_v<decltype(&SetStatoSezioni), QList<int>, TCompressioneSezione, TVisibilitaSezione,
                                  TTitoloSezione>);
// The parameters are three distinct enumeration types. C++ has no implicit conversion from bool to
// an enumeration, so the mistake is caught while compiling, before any test runs.
static_assert(!std::is_invocable_v<decltype(&SetStatoSezioni), QList<int>, bool, bool, bool>);
static_assert(!std::is_invocable_v<decltype(&SetStatoSezioni), QList<int>, TCompressioneSezione, TTitoloSezione,
                                   TVisibilitaSezione>);
// The other possible swap, visibility before collapse, is refused for the same reason.
static_assert(!std::is_invocable_v<decltype(&SetStatoSezioni), QList<int>, TVisibilitaSezione, TCompressioneSezione,
                                   TTitoloSezione>);

TEST_P(TestCampiMaschera, SezioniEdEtichetteSulleRigheDelLayout) {
    SetStatoSezioni({1}, csCompressa, vsVisibile, tsTitoloVisibile);
    // Collapsing a section does not recompute the section areas. The counter moves to 1 only when
    // a section is hidden further down.
    EXPECT_EQ(Vista().AreeSezioniAggiornate, 0);
    // Section 99 does not exist and is skipped, so it neither makes this false nor spoils the
    // visibility check below.
    EXPECT_TRUE(IsSezioniCompresse({1, 99}));
    // CanFocusMaskObj describes the present state only and does not expand anything.
    // SetFocusMaskObj may therefore succeed where this has just answered false.
    EXPECT_FALSE(CanFocusMaskObj(101));
    // A field of a collapsed section expands it to take the focus.
    SetFocusMaskObj(101);
    EXPECT_FALSE(IsSezioniCompresse({1}));
    EXPECT_TRUE(Vista().HaFocus(cmCampo));

    SetStatoSezioni({2}, csEspansa, vsNascosta, tsTitoloNascosto);
    EXPECT_EQ(Vista().AreeSezioniAggiornate, 1);
    // One hidden section in the list is enough for false; the answer is true only when the
    // existing ones are all visible.
    EXPECT_FALSE(IsSezioniVisibili({1, 2}));
    EXPECT_TRUE(IsSezioniVisibili({1, 99}));
    // Section 2 is shown again, because the labels that follow are placed in it.
    SetStatoSezioni({2}, csEspansa, vsVisibile, tsTitoloVisibile);

    const TPannelloSezione* p = GetPanelSezione(Form.get(), 2);
    ASSERT_NE(p, nullptr);
    const TMaskLabel* riga5 = nullptr;
    // The existing label "Riga cinque" serves as the reference for layout row 5, so the expected
    // height comes from the built mask and not from a fixed number of pixels.
    for (const auto& l : p->Etichette)
        if (l->Caption == QStringLiteral("Riga cinque"))
            riga5 = l.get();
    ASSERT_NE(riga5, nullptr);
    const TMaskLabel* l = AddLabelSezioneRiga(2, 300, 5, QStringLiteral("Nota"), 10, 0, 40, clBlu);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Geometria.top(), riga5->Geometria.top());
    EXPECT_EQ(l->Geometria.left(), 300);
    // The width passed was 40, but with 0 as the preceding argument the label takes the measured
    // width of its text in its own font. The next label passes 1 there and does get 40.
    EXPECT_EQ(l->Geometria.width(), Form->MisuraTesto().Larghezza(QStringLiteral("Nota"), l->Font));
    EXPECT_EQ(l->Font.Size, 10);
    // The requested top of 142 becomes 100 in the label's geometry, while the left position stays
    // at 10.
    EXPECT_EQ(AddLabelSezione(2, 10, 142, QStringLiteral("x"), 8, 1, 40, clNero)->Geometria, QRect(10, 100, 40, 13));
    // There is no section 7, so no label is created and the caller gets nullptr.
    EXPECT_EQ(AddLabelSezione(7, 10, 142, QStringLiteral("x"), 8, 1, 40, clNero), nullptr);
}

TEST_P(TestCampiMaschera, CollegamentiAllAnagrafica) {
    // Field 102 is an amount, and only text input types can be linked. The refusal names the field
    // and the types that are accepted.
    AssignIdMaskToAnagrUnica(102, {QStringLiteral("nome")}, {101});
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Funzione: AssignIdMaskToAnagrUnica\r\nTipo di input valido: "
                                               "[TIPO_INPUT_STRINGA, TIPO_INPUT_STRING_NUMERICA]\r\nNome campo: importo")));
    // Two column names against one destination field. The lists are paired by position, so
    // different lengths are refused, and the field is left unlinked.
    AssignIdMaskToAnagrUnica(101, {QStringLiteral("nome"), QStringLiteral("cognome")}, {142});
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Numero NomeCampiAnagrUnica <> IdMaskDest")));
    EXPECT_FALSE(Form->TrovaMaskObj(101)->LinkAnagrUnica);

    // A valid link also adds two buttons to the field: index 0 opens the registry table and index
    // 1 forces the values to be taken from it again.
    AssignIdMaskToAnagrUnica(101, {QStringLiteral("cogn_rag_s")}, {142});
    const TMaskObj* c = Form->TrovaMaskObj(101);
    EXPECT_TRUE(c->LinkAnagrUnica);
    ASSERT_EQ(c->EditButtons.size(), 2u);
    EXPECT_EQ(c->EditButtons[0]->Hint, QStringLiteral("Tabella anagrafica"));
    EXPECT_EQ(c->EditButtons[1]->Hint, QStringLiteral("Forza ripresa da anagrafica"));

    // With the selector as source there is no field to hold the link, so the pairs are kept on the
    // form: the first column goes to field 101 and the second to 142.
    AssignIdMaskToAnagrUnica(15, {QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}, {101, 142});
    EXPECT_EQ(Form->NomeCampiAUExt, QStringList({QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}));
    EXPECT_EQ(Form->IdMaskDestAUExt, QList<int>({101, 142}));
}

// The second button of a registry code without registry columns shows the code's card, with
// "Modifica" when it is another card than the mask's; a field linked to registry columns does not.
TEST_P(TestCampiMaschera, IlSecondoBottoneDiUnCodiceMostraLaScheda) {
    QStringList mostrate;
    // Replaces the card window with a record of the code and of whether "Modifica" was offered.
    ServiziEsterni().ViewAUFormByCF = [&mostrate](const QString& Codice, bool ShowModifica) {
        mostrate << Codice + (ShowModifica ? QStringLiteral(" modifica") : QString());
    };
    ASSERT_TRUE(Apri(14, [](TMaskForm& F, TVistaMaskFormTest&) {
        // Both buttons are added by hand, because the field is not linked yet and the clicks below
        // need a button at index 1.
        ASSERT_NE(AddMaskEditButton(101, 65, 0, {}), nullptr);
        ASSERT_NE(AddMaskEditButton(101, 66, 0, {}), nullptr);
        TMaskObj* c = F.TrovaMaskObj(101);
        c->TipoInput = TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA;
        c->SetAsString(QStringLiteral("RSSMRA45C12F205C"));
        // The same code as the field's, in lower case. It must count as the mask's own card, so
        // the first entry carries no "modifica".
        F.CurrKey1 = QStringLiteral("rssmra45c12f205c");
        c->HandleOnEditButtonClick(1);
        F.CurrKey1 = QStringLiteral("BNCLCU90E45L219J");
        c->HandleOnEditButtonClick(1);
        c->TipoInput = TIPO_INPUT_CODICI_ANAGRAFICA_UNICA;
        c->HandleOnEditButtonClick(1);
        // The type goes back to plain text before linking, because AssignIdMaskToAnagrUnica
        // accepts only text input types.
        c->TipoInput = TIPO_INPUT_STRINGA;
        AssignIdMaskToAnagrUnica(101, {QStringLiteral("cogn_rag_s")}, {142});
        ASSERT_TRUE(c->LinkAnagrUnica);
        c->HandleOnEditButtonClick(1);
    }));
    // Four clicks leave three entries: the last came after the link to registry columns and shows
    // no card.
    EXPECT_EQ(mostrate, (QStringList{"RSSMRA45C12F205C", "RSSMRA45C12F205C modifica", "RSSMRA45C12F205C modifica"}));
}

TEST_P(TestCampiMaschera, LiberaSoloUnaMascheraCheEsiste) {
    // Constructing a second mask takes the place of the fixture's one as current, although Form is
    // still alive.
    TMaskForm* altra = new TMaskForm;
    // A second pointer to the same mask, kept because the call below resets the variable it is
    // given.
    TMaskForm* copia = altra;
    EXPECT_EQ(MaskFormCorrente, altra);
    LiberaMaskFormSeAperta(altra);
    EXPECT_EQ(altra, nullptr);
    EXPECT_FALSE(MaskFormEsistenti().contains(copia));
    // Freeing the current mask leaves none. The fixture's Form still exists but does not become
    // current again by itself.
    EXPECT_EQ(MaskFormCorrente, nullptr);
    // Freed already: the reference is left alone.
    LiberaMaskFormSeAperta(copia);
    // The address is no longer among the existing masks, so the call neither frees it again nor
    // resets the pointer. Being non-null therefore does not mean the mask is alive, and copia must
    // not be dereferenced.
    EXPECT_NE(copia, nullptr);
}

} // namespace
