// The mask window as a user meets it, offscreen: what it shows of the mask, which buttons it
// offers, what each key does, how it closes, its print and instructions, and the field routines
// seen through its widgets, on both engines.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCalcForm.h"
#include "framework/LibEccezioni.h"
#include "framework/LibRibbon.h"
#include "framework/LibUtilsFile.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/GeneraMaschera.h"
#include "tests/support/MaschereTest.h"
#include "tests/support/PdfTest.h"
#include "tests/support/Tastiera.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QCoreApplication>
#include <QStyle>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Results that a test queues with AccodaRisultato before the key that raises the question; the
// next question then takes that one as its answer. They must be queued in the order the questions
// appear.
constexpr int PulsanteSiVista = 100;
constexpr int PulsanteNo = 101;
constexpr int PulsanteAnnulla = 102;

using TCodiciVista = QList<qint32>;

// The Active group is named explicitly, so the colour read does not depend on whether the
// offscreen window happens to be the active one or the control is disabled.
QColor Sfondo(const QWidget* Controllo) {
    return Controllo->palette().color(QPalette::Active, QPalette::Base);
}

// Adds to the base fixture the helpers that read back what the window did. Each test opens a
// window with ApriFinestra and works on it inside the callback, so whatever has to be checked
// after closing is copied to a variable declared outside. A fatal assertion inside a callback
// leaves that callback, not the whole test.
class TestMaskFormVista : public TFinestraMaschereTest {
protected:
    // Walks the indexes upwards, so the result is in ascending order. Expected lists have to be
    // written the same way, because QList equality depends on order.
    static QList<int> BottoniVisibili(const TFinestraMaskForm& F) {
        QList<int> r;
        for (int i = 0; i < NumeroBottoniMaskForm; ++i)
            if (F.Bottoni[size_t(i)]->isVisible())
                r << i;
        return r;
    }
    // Elements 1..N of the section of repeated rows, field "a" holding "A<n>".
    static void Elementi(int N) {
        // With N = 3 the rows are (1, "A1"), (2, "A2") and (3, "A3"). The numbers start at 1
        // without gaps, which is what lets the key tests expect element 4 after a new one is asked
        // for.
        for (int n = 1; n <= N; ++n)
            Riga(11, {QStringLiteral("key2"), QStringLiteral("a")}, {n, QStringLiteral("A%1").arg(n)});
    }
    // Da is an index into Eventi. A test notes Eventi.size() just before its action and passes it
    // here, which leaves out the messages sent while the window opened and the first field took
    // the focus. A Da equal to the size gives an empty list.
    QList<qint32> WParamEventi(quint32 Msg, qsizetype Da = 0) const {
        QList<qint32> r;
        for (qsizetype i = Da; i < Eventi.size(); ++i)
            if (Eventi[i].Msg == Msg)
                r << Eventi[i].wParam;
        return r;
    }
    // Looks for a fragment in the text of each dialog recorded since the last Azzera. A question
    // from an earlier step would match too, so tests clear the answerer before the step whose
    // message matters.
    static bool Messaggio(const QString& Testo) {
        for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
            if (d.Testo.contains(Testo))
                return true;
        return false;
    }
    // Stores the three-page layout with its first section's instructions file and page.
    void IstruzioniPrimaSezione(const QString& File, int Pagina) {
        QFile f(PercorsoDatiTest(QStringLiteral("masks/maschera-singolo.msk")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString testo = QString::fromLatin1(f.readAll());
        // The pattern stops before the carriage return or line feed, so the line ending survives
        // the replacement. QString::replace acts on each match in the text, and File goes in as a
        // replacement pattern, where a backslash followed by a digit would be read as a captured
        // group.
        testo.replace(QRegularExpression(QStringLiteral("FilePDF=[^\\r\\n]*")), QStringLiteral("FilePDF=") + File);
        testo.replace(QRegularExpression(QStringLiteral("PaginaPDF=\\d+")), QStringLiteral("PaginaPDF=%1").arg(Pagina));
        Memorizza(QStringLiteral("maschera-singolo.msk"), testo, QStringLiteral("20990101000000"));
    }
};

// TEST_P bodies run once for each parameter of an instantiation of their suite. Without this line
// the tests of the class would be compiled but not run.
ZOV_SU_ENTRAMBI_I_MOTORI(TestMaskFormVista);

// One row is stored first, so the window opens on existing data: the state panel says
// "Variazione", and the stamp 202503011015 with the user's name in capitals comes out as a
// lower-case name followed by 01/03/2025 10:15.
TEST_P(TestMaskFormVista, AspettoDellaMascheraDiTrePagine) {
    Riga(10, {QStringLiteral("f001"), QStringLiteral("ultmoddate"), QStringLiteral("username")},
         {QStringLiteral("ABC"), QStringLiteral("202503011015"), QStringLiteral("ROSSI")});
    const bool r = ApriFinestra(10, [&](TFinestraMaskForm& F) {
        EXPECT_EQ(F.TabMaschera->Caption(), QStringLiteral("Maschera"));
        EXPECT_EQ(F.BarComandi->Caption(), QStringLiteral("Comandi"));
        EXPECT_EQ(F.BarOperazioni->Caption(), QStringLiteral("Operazioni"));
        EXPECT_EQ(F.BarNavigatore->Caption(), QStringLiteral("Navigatore"));
        for (const TRibbonToolbar* b : {F.BarComandi, F.BarOperazioni, F.BarNavigatore})
            EXPECT_FALSE(b->isHidden()) << b->Caption().toStdString();
        EXPECT_TRUE(F.BarAvanzate->isHidden());
        EXPECT_TRUE(F.BarRintraccioImmobili->isHidden());
        EXPECT_EQ(F.PannelliStato[0]->text(), QStringLiteral("Variazione"));
        EXPECT_EQ(F.PannelliStato[4]->text(), QStringLiteral("rossi il: 01/03/2025 10:15"));
        EXPECT_EQ(F.PannelliStato[5]->text(), QStringLiteral("Ver. 25.4.15"));

        // Every control stands where the builder placed it, on every page.
        for (const auto& c : F.Form().MaskObjList())
            if (c->HaControllo()) {
                const QWidget* w = Controllo(F, c->IdMask());
                ASSERT_NE(w, nullptr) << c->IdMask();
                EXPECT_EQ(w->geometry(), c->Geometria) << c->IdMask();
            }

        // Puts one field in each state to be told apart: 1003 required, 1004 read-only, 1005
        // negative, 1001 focused. Field 1002 is left plain as the term of comparison. The calls
        // act on the mask's objects, and Sincronizza brings the widgets in line before the colours
        // are read.
        SetMaskObbligatorio({1003}, true);
        GetMaskObj(1004)->SetReadOnly(true);
        SetMaskFloat(1005, -12);
        SetFocusMaskObj(1001);
        F.Sincronizza();
        QWidget* testo = Controllo(F, 1001);
        EXPECT_EQ(QApplication::focusWidget(), testo);
        EXPECT_EQ(Sfondo(testo), QColor(225, 255, 196));
        EXPECT_EQ(Sfondo(Controllo(F, 1002)), QColor(255, 255, 255));
        EXPECT_EQ(Sfondo(Controllo(F, 1004)), QColor(214, 222, 223));
        // A required field is marked by its border, not its background. An invalid QColor stands
        // for no border, which is what the plain field 1002 must give.
        EXPECT_EQ(F.ControlloCampo(1003)->Bordo(), QColor(255, 128, 128));
        EXPECT_FALSE(F.ControlloCampo(1002)->Bordo().isValid());
        EXPECT_EQ(Controllo(F, 1005)->palette().color(QPalette::Text), QColor(255, 0, 0));
        // The label tied to the field follows the focus: green while 1001 is being edited, another
        // colour after Tab. The pointer is checked fatally because it is dereferenced here and
        // again after the Tab.
        const TMaskLabel* riga = GetMaskObj(1001)->LabelLink;
        ASSERT_NE(riga, nullptr);
        EXPECT_EQ(F.PannelloSezione(1)->ColoreEtichetta(*riga), QColor(0, 128, 0));

        // The state panel has to change at the first key, while the field is still being edited.
        // The stored "ABC" plus the typed "d" reads back as "ABCD", since the field turns typed
        // letters into capitals.
        QTest::keyClicks(testo, QStringLiteral("d"));
        EXPECT_EQ(F.PannelliStato[1]->text(), QStringLiteral("Modificato"));
        Premi(F, Qt::Key_Tab);
        EXPECT_NE(F.PannelloSezione(1)->ColoreEtichetta(*riga), QColor(0, 128, 0));
        EXPECT_EQ(Sfondo(testo), QColor(255, 255, 255));
        EXPECT_EQ(GetMaskString(1001), QStringLiteral("ABCD"));
    });
    EXPECT_TRUE(r);
}

// Needs no window and no database: ImpostaBottoni works out the button states on a bare TMaskForm,
// and those states are compared row by row. The checks are non-fatal, so the loop reaches
// AzzeraPrgConf; a fatal one would return earlier and leave the two lists set for later tests.
TEST(BottoniMaskForm, PerTipoStatoIstruzioniETabelleImmobili) {
    // Sections 50 and 51 are put in both lists, and they are the two in the table below that show
    // button 11, read-only or not.
    PrgConf.ElencoVariazioniImmobili = {50, 51};
    PrgConf.RintraccioImmobili = {50, 51};
    struct TCaso {
        const char* Nome;
        TTipoQuadro Tipo;
        int IdRes;
        bool SolaLettura;
        bool Istruzioni;
        bool CodiceFiscale;
        QList<int> Visibili;
        bool Avanzate;
        bool DaRivedere;
        const char* Rintraccio;
    };
    // Rows are best read in pairs. Instructions add button 8; the tax-code flag adds 12, but not
    // in a read-only section. IdRes 99 differs from 98 by the loss of button 6. Repeated rows
    // bring 0 to 3 and 7, of which read-only keeps 2 and 3. Button 9 is in each row, and the
    // "Avanzate" bar is off exactly in the read-only ones.
    const QList<TCaso> casi = {
        {"singolo", tqSingolo, 14, false, false, false, {4, 5, 6, 9, 10}, true, true, ""},
        {"singolo con codice fiscale", tqSingolo, 14, false, true, true, {4, 5, 6, 8, 9, 10, 12}, true, true, ""},
        {"singolo in sola lettura", tqSingolo, 14, true, true, true, {8, 9}, false, true, ""},
        {"IdRes 99", tqSingolo, 99, false, false, false, {4, 5, 9, 10}, true, false, ""},
        {"IdRes 98", tqSingolo, 98, false, false, false, {4, 5, 6, 9, 10}, true, false, ""},
        {"elementi", tqElementi, 11, false, true, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, true, ""},
        {"elementi in sola lettura", tqElementi, 11, true, true, false, {2, 3, 8, 9}, false, true, ""},
        {"terreni", tqElementi, 50, false, false, false, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}, true, true,
         "Elenco terreni da visura"},
        {"fabbricati in sola lettura", tqElementi, 51, true, false, false, {2, 3, 9, 11}, false, true, ""},
        {"fuori SQ", tqFuoriSQ, 160, false, false, false, {0, 1, 4, 5, 6, 9, 10}, true, false, ""},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        // A new form for each row, so no button state carries over from the row before. The type,
        // section number, flags and instructions file are set first because ImpostaBottoni derives
        // the result from them.
        TMaskForm f;
        f.SetTipoQuadro(c.Tipo);
        f.CurrIdRes = c.IdRes;
        f.ShowButtonCreaCodFisc = c.CodiceFiscale;
        if (c.Istruzioni)
            f.NomeFileIstruzioni = QStringLiteral("/manuali/istruzioni.pdf");
        f.SetQuadroSolaConsultazione(c.SolaLettura);
        f.ImpostaBottoni();
        QList<int> visibili;
        for (int i = 0; i < NumeroBottoniMaskForm; ++i)
            if (f.Bottoni[size_t(i)].Visibile)
                visibili << i;
        EXPECT_EQ(visibili, c.Visibili);
        // Holds even in the row where the button is visible: being shown depends on the section,
        // being enabled on the field that has the focus, and here no field has it.
        EXPECT_FALSE(f.Bottoni[bmCreaCodFisc].Abilitato);
        EXPECT_EQ(f.BarreVisibili[bbAvanzate], c.Avanzate);
        EXPECT_EQ(f.CheckBoxDaRivedere.Visibile, c.DaRivedere);
        EXPECT_EQ(f.BarraRintraccio.Caption, QString::fromLatin1(c.Rintraccio));
    }
    AzzeraPrgConf();
}

TEST_P(TestMaskFormVista, IlRibbonSegueIBottoniELaVoceDellaSezione) {
    // Collects wParam and lParam one after the other, so a single click on command 7001 must leave
    // exactly the pair 7001, 0. A second message would make the list longer and fail the
    // comparison.
    TCodiciVista menu;
    Azione = [&](const TEvento& e) {
        if (e.Msg == MSG_ON_MENU)
            menu << e.wParam << e.lParam;
    };
    ApriFinestra(10, [&](TFinestraMaskForm& F) {
        EXPECT_EQ(BottoniVisibili(F), QList<int>({4, 5, 6, 9, 10, 12}));
        // "Crea C.F." serves the tax-code field being edited only.
        SetFocusMaskObj(1100);
        // Sincronizza is not called between these focus changes: moving the focus has to refresh
        // the button by itself. The sequence goes on, off and on again to show that the state is
        // not stuck after the first change.
        EXPECT_TRUE(F.Bottoni[bmCreaCodFisc]->isEnabled());
        SetFocusMaskObj(1001);
        EXPECT_FALSE(F.Bottoni[bmCreaCodFisc]->isEnabled());
        SetFocusMaskObj(1121);
        EXPECT_TRUE(F.Bottoni[bmCreaCodFisc]->isEnabled());

        // A command a section adds to "Avanzate" is drawn there, shows the bar, reports its click
        // and follows SetStatoBottoneMenu.
        EXPECT_TRUE(F.BarAvanzate->isHidden());
        // The command is added to the form's model, and the ribbon draws it at the next
        // Sincronizza. The size is checked fatally below because front() on an empty list is
        // undefined.
        AggiungiComandoMaskForm(7001, QStringLiteral("Ricalcola"), QStringLiteral("Ricalcola la sezione"));
        F.Sincronizza();
        EXPECT_FALSE(F.BarAvanzate->isHidden());
        ASSERT_EQ(F.VociAvanzate.size(), 1);
        TBarItem* voce = F.VociAvanzate.front();
        EXPECT_EQ(voce->text(), QStringLiteral("Ricalcola"));
        EXPECT_EQ(voce->toolTip(), QStringLiteral("Ricalcola la sezione"));
        voce->trigger();
        EXPECT_EQ(menu, TCodiciVista({7001, 0}));
        // The second argument is the command's visibility and the third its enabled state. Here
        // the command stays in the bar greyed out; further down it is hidden, and the bar goes
        // away with its last visible command. The voce pointer is used after Sincronizza, so the
        // existing item has to be updated in place and not rebuilt.
        F.Form().SetStatoBottoneMenu(7001, true, false);
        F.Sincronizza();
        EXPECT_FALSE(voce->isEnabled());
        F.Form().SetStatoBottoneMenu(7001, false, false);
        F.Sincronizza();
        EXPECT_TRUE(F.BarAvanzate->isHidden());
    });
    ApriFinestra(
        10,
        [&](TFinestraMaskForm& F) {
            // A read-only section offers no save.
            EXPECT_EQ(BottoniVisibili(F), QList<int>({9}));
            AggiungiComandoMaskForm(7001, QStringLiteral("Ricalcola"));
            F.Sincronizza();
            EXPECT_TRUE(F.BarAvanzate->isHidden());
            EXPECT_TRUE(F.Finestra()->windowTitle().endsWith(QStringLiteral(" (Quadro di sola consultazione)")));
            EXPECT_EQ(F.PannelliStato[2]->text(), QStringLiteral("Quadro di sola consultazione"));
            // Its text fields, disabled, are drawn in the window's own text colour, not faded.
            int campi = 0;
            // Picks the input fields that use the default text colour, since a field with a colour
            // of its own would rightly differ. qobject_cast gives null both for a null widget and
            // for one that is not a line edit, so a single test skips both.
            for (const auto& c : F.Form().MaskObjList()) {
                QWidget* w = c->HaControllo() && c->TipoInput != 0 && c->ColoreTesto() == clTestoFinestra
                                 ? Controllo(F, c->IdMask())
                                 : nullptr;
                if (!qobject_cast<QLineEdit*>(w))
                    continue;
                ++campi;
                EXPECT_FALSE(w->isEnabled()) << c->IdMask();
                // Compares the Disabled group of the field with the Active group of the
                // application, which is the colour an enabled field would have.
                EXPECT_EQ(w->palette().color(QPalette::Disabled, QPalette::Text),
                          QApplication::palette().color(QPalette::Active, QPalette::Text))
                    << c->IdMask();
            }
            // Guards the loop above: if no field matched the filter, its checks would pass without
            // having looked at anything.
            EXPECT_GT(campi, 0);
        },
        true);
}

// Each row opens a window of its own, puts the focus on a field, presses one key and runs the
// row's check. The two external services are replaced by counters that return false, so the keys
// reaching them leave a trace without opening anything. Both counters are captured by reference
// and reset for each row.
TEST_P(TestMaskFormVista, TastiDellaFinestra) {
    Elementi(3);
    TServiziEsterni& s = ServiziEsterni();
    QStringList griglie;
    s.ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& g, QString&) {
        griglie << g.Caption;
        return false;
    };
    int codiciFiscali = 0;
    s.CreaCodFiscDaForm = [&](QString&) {
        ++codiciFiscali;
        return false;
    };
    // The state just before the key: the scroll position and the number of messages so far. The
    // checks compare against it, so a row proves what the key did and not what the opening did.
    struct TPrima {
        int Scorrimento;
        qsizetype Eventi;
    };
    struct TCaso {
        const char* Nome;
        int IdRes;
        int Focus; // IdMask, 15 the selector
        Qt::Key Tasto;
        Qt::KeyboardModifiers Modificatori;
        int Risposta; // the answer to the question the key asks, 0 none
        std::function<void(TFinestraMaskForm& F, const TPrima& Prima)> Verifica;
    };
    // The helpers below build the check of a row. This one takes Msg by value because the returned
    // lambda outlives the call. It accepts any number of such messages after the key, provided
    // there is at least one.
    const auto evento = [this](quint32 Msg) {
        return [this, Msg](TFinestraMaskForm&, const TPrima& Prima) {
            EXPECT_FALSE(WParamEventi(Msg, Prima.Eventi).isEmpty()) << Msg;
        };
    };
    // Keeps the pointer to a string literal, which lives for the whole program, so nothing has to
    // be copied.
    const auto elemento = [](const char* Numero) {
        return [Numero](TFinestraMaskForm& F, const TPrima&) {
            EXPECT_EQ(F.EditSelezione->text(), QLatin1String(Numero));
        };
    };
    const auto chiusa = [](TFinestraMaskForm& F, const TPrima&) { EXPECT_FALSE(F.Finestra()->isVisible()); };
    // Checks the form's idea of the current field as well as Qt's focus widget, because the two
    // are held separately and must agree. The null check is fatal as the pointer is used on the
    // next line.
    const auto campo = [](int IdMask) {
        return [IdMask](TFinestraMaskForm& F, const TPrima&) {
            ASSERT_NE(F.Form().CurrMaskObj, nullptr);
            EXPECT_EQ(F.Form().CurrMaskObj->IdMask(), IdMask);
            EXPECT_EQ(QApplication::focusWidget(), Controllo(F, IdMask));
        };
    };
    // The rows on section 11 open on element 2 of 3, so F5 must show 1, F6 must show 3, and F2,
    // which adds after the last, must show 4. F7 and F9 ask first and need a queued yes; the other
    // rows expect no question.
    const QList<TCaso> casi = {
        {"F2 Nuovo", 11, 101, Qt::Key_F2, {}, 0, elemento("4")},
        {"F5 Precedente", 11, 101, Qt::Key_F5, {}, 0, elemento("1")},
        {"F6 Successivo", 11, 101, Qt::Key_F6, {}, 0, elemento("3")},
        {"F7 Duplica", 11, 101, Qt::Key_F7, {}, PulsanteSiVista, evento(MSG_BEFORE_DUPLICA_ELEMENTO)},
        {"F9 Cancella", 11, 101, Qt::Key_F9, {}, PulsanteSiVista, evento(MSG_ON_DELETE_DB)},
        {"F10 Salva", 11, 101, Qt::Key_F10, {}, 0,
         [&](TFinestraMaskForm& F, const TPrima& Prima) {
             evento(MSG_ON_SAVE_DB)(F, Prima);
             // Tells F10 from F11: both send the save message, but after F10 the window has to
             // stay open.
             EXPECT_TRUE(F.Finestra()->isVisible());
         }},
        {"F11 Salva ed esci", 11, 101, Qt::Key_F11, {}, 0,
         [&](TFinestraMaskForm& F, const TPrima& Prima) {
             evento(MSG_ON_SAVE_DB)(F, Prima);
             // The closing that follows the save is completed through the event loop, so it has to
             // be run once before the window's visibility is checked.
             QCoreApplication::processEvents();
             chiusa(F, Prima);
         }},
        {"Esc", 11, 101, Qt::Key_Escape, {}, 0, chiusa},
        {"Alt+F4", 10, 1001, Qt::Key_F4, Qt::AltModifier, 0, chiusa},
        {"Invio passa al campo successivo", 10, 1001, Qt::Key_Return, {}, 0, campo(1002)},
        {"Invio in un memo va a capo", 10, 1060, Qt::Key_Return, {}, 0,
         [&](TFinestraMaskForm& F, const TPrima& Prima) {
             campo(1060)(F, Prima);
             // The focus stays in the memo and its text becomes a single line break, in the CR LF
             // form the mask uses for its text.
             EXPECT_EQ(GetMaskObj(1060)->TestoEditor(), QLatin1String(CRLF));
         }},
        {"Invio su una casella", 10, 1012, Qt::Key_Return, {}, 0, campo(1013)},
        {"Pagina giu", 10, 1001, Qt::Key_PageDown, {}, 0,
         [](TFinestraMaskForm& F, const TPrima& Prima) {
             // One press moves the box by 50, measured from the position it had before the key,
             // not from zero.
             EXPECT_EQ(F.ScrollBoxSezioni->verticalScrollBar()->value(), Prima.Scorrimento + 50);
         }},
        {"F8 nel selettore apre l'elenco", 11, 15, Qt::Key_F8, {}, 0,
         [&](TFinestraMaskForm&, const TPrima&) { EXPECT_EQ(griglie, QStringList({QStringLiteral("Lista elementi")})); }},
        {"F12 su un campo di testo", 10, 1001, Qt::Key_F12, {}, 0,
         [&](TFinestraMaskForm&, const TPrima& Prima) {
             // The key must pass without a trace on a plain text field: no call to the service, no
             // key message to the section and no dialog.
             EXPECT_EQ(codiciFiscali, 0);
             EXPECT_TRUE(WParamEventi(MSG_ON_KEY_DOWN, Prima.Eventi).isEmpty());
             EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
         }},
        {"F12 su un codice fiscale", 10, 1100, Qt::Key_F12, {}, 0,
         [&](TFinestraMaskForm&, const TPrima&) { EXPECT_EQ(codiciFiscali, 1); }},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        griglie.clear();
        codiciFiscali = 0;
        RisponditoreTest().Azzera();
        // The repeated rows open on their second element.
        PrgConf.CurrDich.Elemento = c.IdRes == 11 ? 2 : 0;
        ApriFinestra(c.IdRes, [&](TFinestraMaskForm& F) {
            SetFocusMaskObj(c.Focus);
            // Cleared a second time because opening and focusing may have shown something. The
            // answer is queued after this, right before the key that needs it.
            RisponditoreTest().Azzera();
            if (c.Risposta != 0)
                RisponditoreTest().AccodaRisultato(c.Risposta);
            // Taken after SetFocusMaskObj, since moving the focus sends messages of its own and
            // can scroll the box.
            const TPrima prima{F.ScrollBoxSezioni->verticalScrollBar()->value(), Eventi.size()};
            Premi(F, c.Tasto, c.Modificatori);
            c.Verifica(F, prima);
        });
    }
}

// Three attempts to close the same changed window, one for each way the question can end:
// cancelled, answered yes with the section refusing the save, answered no. The window has to
// survive the first two with its change still pending, or the question would not come again.
TEST_P(TestMaskFormVista, ChiusuraDiUnaMascheraModificata) {
    PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm = true;
    StatoQuadri({{14, 'C'}});
    ApriFinestra(14, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(101);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        ASSERT_TRUE(F.Form().QuadroModificato());

        RisponditoreTest().AccodaRisultato(PulsanteAnnulla);
        Premi(F, Qt::Key_Escape);
        EXPECT_TRUE(Messaggio(QStringLiteral("Salvare il quadro prima di uscire?")));
        EXPECT_TRUE(F.Finestra()->isVisible());

        // The section refuses the save: the window stays.
        Risposte.insert(MSG_ON_SAVE_DB, 2);
        RisponditoreTest().AccodaRisultato(PulsanteSiVista);
        Premi(F, Qt::Key_Escape);
        EXPECT_TRUE(F.Finestra()->isVisible());
        Risposte.remove(MSG_ON_SAVE_DB);

        RisponditoreTest().AccodaRisultato(PulsanteNo);
        Premi(F, Qt::Key_Escape);
        EXPECT_FALSE(F.Finestra()->isVisible());
    });
    // An empty result shows that neither the refused save nor the answer no left a row behind.
    EXPECT_EQ(RigheQuery(QStringLiteral("select testo from ") + Tabella(14)), QStringList());
    // The section's status is recomputed: it has no row.
    EXPECT_EQ(StatoSQ().at(13), QLatin1Char('V'));
}

// Out of the box a changed section is never closed in silence: with the setting as its declaration
// gives it when nothing is stored, the question comes, and taking its default keeps what was
// typed. Turned off, the question is not asked.
TEST_P(TestMaskFormVista, ChiusuraSenzaImpostazioniNonPerdeIDati) {
    // Applies the declared default to this one setting through its own setter, overriding whatever
    // value the fixture gave it. The fatal check that follows stops the test if the default is not
    // true, as the rest would then prove nothing.
    for (const TImpostazione& i : Impostazioni())
        if (i.Identificativo == QLatin1String("ChiediConfermaExitMaskForm"))
            i.Imposta(i.Predefinito);
    ASSERT_TRUE(PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm);
    StatoQuadri({{14, 'C'}});
    // One full round of opening, typing and closing with Esc. It is used twice, with the setting
    // on and off, so the two results differ by the setting alone.
    const auto chiudiDopo = [&](const QString& Testo) {
        ApriFinestra(14, [&](TFinestraMaskForm& F) {
            SetFocusMaskObj(101);
            QTest::keyClicks(QApplication::focusWidget(), Testo);
            // No answer queued: the question, when asked, takes its default button.
            Premi(F, Qt::Key_Escape);
            EXPECT_FALSE(F.Finestra()->isVisible());
        });
    };
    chiudiDopo(QStringLiteral("dato"));
    ASSERT_TRUE(Messaggio(QStringLiteral("Salvare il quadro prima di uscire?")));
    // A reference into the answerer's own list, so it has to be used before the Azzera further
    // down.
    const TRichiestaDialogo& domanda = RisponditoreTest().Dialoghi().back();
    ASSERT_GE(domanda.PulsantePredefinito, 0);
    // PulsantePredefinito is an index into Pulsanti. The check is on the button's text, which ties
    // the default to the answer that saves and not to a position.
    EXPECT_TRUE(domanda.Pulsanti.value(domanda.PulsantePredefinito).contains(QStringLiteral("Si")))
        << domanda.Pulsanti.join(QLatin1Char(',')).toStdString();
    // The field keeps its text in upper case.
    EXPECT_EQ(RigheQuery(QStringLiteral("select testo from ") + Tabella(14)), QStringList({QStringLiteral("DATO")}));

    RisponditoreTest().Azzera();
    PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm = false;
    // The second round opens on the row saved by the first. No question may come, and the row must
    // still hold "DATO", which shows that the new text was dropped and not written.
    chiudiDopo(QStringLiteral("perso"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(RigheQuery(QStringLiteral("select testo from ") + Tabella(14)), QStringList({QStringLiteral("DATO")}));
}

// A section that recomputes on leaving a field writes back what the fields hold: passing through
// fields without typing leaves the mask unmodified, and closing it asks nothing.
TEST_P(TestMaskFormVista, PassareTraICampiSenzaDigitareNonModifica) {
    PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm = true;
    // The text is stored in mixed case, while what is typed becomes capitals. Writing back the
    // value just read from the mask must still count as no change.
    Riga(14, {QStringLiteral("testo"), QStringLiteral("importo")}, {QStringLiteral("Mario"), 1234});
    // The handler writes each field with its own current value. If the setters marked the mask as
    // modified without comparing, two presses of Enter would be enough to bring up the closing
    // question.
    Azione = [](const TEvento& e) {
        if (e.Msg == MSG_CALCOLO) {
            SetMaskFloat(102, GetMaskFloat(102));
            SetMaskString(101, GetMaskString(101));
        }
    };
    qsizetype prima = 0;
    ApriFinestra(14, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(101);
        prima = Eventi.size();
        Premi(F, Qt::Key_Return);
        Premi(F, Qt::Key_Return);
        EXPECT_FALSE(F.Form().QuadroModificato());
        EXPECT_TRUE(F.PannelliStato[1]->text().isEmpty());
        RisponditoreTest().Azzera();
        Premi(F, Qt::Key_Escape);
        EXPECT_FALSE(F.Finestra()->isVisible());
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    });
    // Exactly one calculation for each field left, in order: Enter on 101, then Enter on 102. It
    // is checked after the window has closed, so it also shows that the closing adds none.
    EXPECT_EQ(WParamEventi(MSG_CALCOLO, prima), TCodiciVista({101, 102}));
}

// The list behind an amount opens from its field with F5, which there is not "Precedente"; a
// letter typed in the amount opens nothing.
TEST_P(TestMaskFormVista, LaDistintaDiUnImportoSiApreConF5) {
    // The test creates this table itself, then fills it with three elements so that there is one
    // before and one after the element it opens.
    ASSERT_TRUE(UniDB->CreaTabella(86, {}, {}, false, false));
    for (int n = 1; n <= 3; ++n)
        Riga(86, {QStringLiteral("key2"), QStringLiteral("descr")}, {n, QStringLiteral("Rata %1").arg(n)});
    // Stands in for the section's own code: when MSG_DORIPRESA arrives it refreshes the button of
    // field 109, and when that button is pressed it opens the list. F5 must reach the list through
    // the same button message a mouse click sends.
    Azione = [](const TEvento& e) {
        if (e.Msg == MSG_DORIPRESA)
            AggiornaBottoneDistinta(109, QStringLiteral("rata"), 142);
        if (e.Msg == MSG_ON_CLICK_EDIT_BUTTON && e.wParam == 109)
            ApriDistinta(109, QStringLiteral("rata"), 142);
    };
    PrgConf.CurrDich.Elemento = 2;
    qsizetype prima = 0;
    ApriFinestra(86, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(109);
        prima = Eventi.size();
        // The letter goes into the amount first, and no button message may have been sent by then.
        // The index taken before it serves both checks, so the final list of exactly one 109
        // belongs to F5.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("t"));
        EXPECT_TRUE(WParamEventi(MSG_ON_CLICK_EDIT_BUTTON, prima).isEmpty());
        Premi(F, Qt::Key_F5);
        // If F5 had also acted as "Precedente", the selector would show 1. Both the selector's
        // text and the form's CurrKey2 are checked, since they could drift apart.
        EXPECT_EQ(F.EditSelezione->text(), QStringLiteral("2"));
        EXPECT_EQ(F.Form().CurrKey2, 2);
    });
    EXPECT_EQ(WParamEventi(MSG_ON_CLICK_EDIT_BUTTON, prima), TCodiciVista({109}));
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().contains(QStringLiteral("DistinteForm")));
}

// A code typed into the selector of a table outside the return keeps only letters (in upper
// case), digits and "#".
TEST_P(TestMaskFormVista, IlSelettoreDiUnCodiceFiltraCioCheSiDigita) {
    QString testo;
    ApriFinestra(160, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(15);
        // Of the six characters typed, the hyphen and the blank are dropped, the two letters
        // become capitals, and "#" and "9" pass: "AB#9".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab- #9"));
        testo = F.EditSelezione->text();
    });
    EXPECT_EQ(testo, QStringLiteral("AB#9"));
}

// A service that counts its calls and returns false stands for a user who gives up the new code.
// The window must then stay open with the focus in the selector, ready for a code to be typed.
TEST_P(TestMaskFormVista, LAnagraficaApertaSenzaCodicePremeNuovo) {
    int richieste = 0;
    ServiziEsterni().InputNuovoCodice = [&](TInfoCodiceFiscale&, bool) {
        ++richieste;
        return false;
    };
    PrgConf.CurrDich.CodFiscEsteso.clear();
    ApriFinestra(0, [&](TFinestraMaskForm& F) {
        // The press of "Nuovo" is left to the event loop, so it has to be run before the count is
        // read. The second opening runs it as well, otherwise a count still at 1 would prove
        // nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(richieste, 1);
        EXPECT_TRUE(F.EditSelezione->hasFocus());
    });
    // Read-only, or on a code, it does not.
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    ApriFinestra(0, [&](TFinestraMaskForm&) { QCoreApplication::processEvents(); });
    EXPECT_EQ(richieste, 1);
}

// The print is kept among the user's documents, where it can be found again after the program
// ends: the folder the settings name is made when missing, the file named after the section, the
// element, the return and the time.
TEST_P(TestMaskFormVista, StampaDelQuadroInPdf) {
    // Two levels of folders that do not exist yet, with a blank in each name, so the print has to
    // create the whole path and not just its last part.
    PrgConf.Dirs.Documenti = Cartella.Percorso(QStringLiteral("documenti nuovi/Persone Fisiche/"));
    ASSERT_FALSE(QFileInfo::exists(PrgConf.Dirs.Documenti));
    Elementi(2);
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    PrgConf.CurrDich.Elemento = 2;
    {
        // Records the files the program asks the desktop to open. The braces matter: the recorder
        // must be gone before the next part, where the opening itself has to fail.
        TAperture aperture;
        ApriFinestra(11, [&](TFinestraMaskForm& F) {
            // Two quick presses: the second finds the print running.
            SetFocusMaskObj(101);
            QWidget* w = QApplication::focusWidget();
            // Both presses are queued before either is handled, which Premi, one call at a time,
            // would not give. The events are allocated with new because postEvent takes ownership
            // of them and deletes them after delivery.
            QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier));
            QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        });
        const QStringList pdf = QDir(PrgConf.Dirs.Documenti).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        ASSERT_EQ(pdf.size(), 1) << pdf.join(u' ').toStdString();
        // The date and minute are expected exactly, while the seconds are left as two free digits
        // because time goes on while the test runs.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Elementi di prova - elemento 2 - ") + CodFisc +
                                       QStringLiteral(" - 20250301-1015\\d\\d\\.pdf$"))
                        .match(pdf.first())
                        .hasMatch())
            << pdf.first().toStdString();
        const QString file = QDir(PrgConf.Dirs.Documenti).filePath(pdf.first());
        EXPECT_EQ(aperture.Percorsi, QStringList({file}));
        // An empty string is the passing result of the qpdf check; otherwise the text shows in the
        // failure message.
        EXPECT_EQ(ControlloQpdf(file), QString());
        const QString testo = TestoPdf(file);
        // The text may come back empty, and then the checks on the content are skipped while those
        // on the name, the opening and the structure still count.
        if (!testo.isEmpty()) {
            EXPECT_TRUE(testo.contains(QStringLiteral("Quadro: Elementi di prova (Elemento 2)"))) << testo.toStdString();
            EXPECT_TRUE(testo.contains(QStringLiteral("Programma: Persone Fisiche - 2025")));
            EXPECT_TRUE(testo.contains(QStringLiteral("1 di 1")));
            EXPECT_TRUE(testo.contains(QStringLiteral("01/03/2025 10:15")));
        }
    }

    // A desktop without a PDF viewer: the message says which file was kept and in which folder,
    // in the user's words, not the system call's.
    RisponditoreTest().Azzera();
    // Removing the folder makes the next print the single file in it, so pdf.first() is certainly
    // the one the message has to name. The print also has to create the folder again.
    QDir(PrgConf.Dirs.Documenti).removeRecursively();
    ApriFinestra(11, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(101);
        Premi(F, Qt::Key_F4);
    });
    const QStringList pdf = QDir(PrgConf.Dirs.Documenti).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdf.size(), 1);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
    const QString avviso = RisponditoreTest().Dialoghi().front().Testo;
    EXPECT_TRUE(avviso.contains(pdf.first())) << avviso.toStdString();
    // The folder is compared as an absolute path with native separators, the form in which a user
    // would look for it.
    EXPECT_TRUE(avviso.contains(QDir::toNativeSeparators(QDir(PrgConf.Dirs.Documenti).absolutePath())))
        << avviso.toStdString();
    EXPECT_TRUE(avviso.contains(QStringLiteral("Nessuna applicazione del desktop apre i file di tipo .pdf")))
        << avviso.toStdString();
    EXPECT_FALSE(avviso.contains(QStringLiteral("RunShellExecute"))) << avviso.toStdString();

    // A documents folder that cannot be made: the print names it and the system's reason, nothing
    // is opened.
    TAperture aperture;
    // An ordinary file is put where a parent folder is needed, so creating the path fails with
    // ENOTDIR. Unlike a folder without write permission, this also fails when the tests run as
    // root.
    QFile ostacolo(Cartella.Percorso(QStringLiteral("un-file")));
    ASSERT_TRUE(ostacolo.open(QIODevice::WriteOnly));
    ostacolo.close();
    PrgConf.Dirs.Documenti = ostacolo.fileName() + QStringLiteral("/documenti/");
    RisponditoreTest().Azzera();
    ApriFinestra(11, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(101);
        Premi(F, Qt::Key_F4);
    });
    // cleanPath drops the final slash of the setting, as the message does. The reason is built by
    // the same function from the error code, so the test does not depend on the wording the system
    // gives it.
    EXPECT_TRUE(Messaggio(QStringLiteral("Impossibile creare la cartella dei documenti ") + QDir::cleanPath(PrgConf.Dirs.Documenti) +
                          QStringLiteral(": ") + DescrizioneErroreSistema(ENOTDIR)))
        << MessaggiMostrati();
    EXPECT_TRUE(aperture.Percorsi.isEmpty());
}

// Follows the instructions key down to the process it starts. A page number sends the file to the
// program associated with PDF files, which here is a script that records its arguments; page 0
// goes through the desktop's ordinary opening, seen by TAperture.
TEST_P(TestMaskFormVista, IstruzioniDallaCartellaDeiManuali) {
    PrgConf.Dirs.Configs.Configs = Cartella.Percorso(QStringLiteral("Configs/"));
    // Blanks and a quote in the path: the reader still gets it as one argument.
    PrgConf.Dirs.PdfManuali = Cartella.Percorso(QStringLiteral("manuali d'uso \"2025\"/"));
    ASSERT_TRUE(QDir().mkpath(PrgConf.Dirs.PdfManuali));
    const QString rp = PrgConf.Dirs.PdfManuali + QStringLiteral("RP.pdf");
    QFile pdf(rp);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    // The program the desktop associates with PDF files: it writes down its arguments.
    const QString argomenti = Cartella.Percorso(QStringLiteral("argomenti.txt"));
    const QString lettore = Cartella.Percorso(QStringLiteral("lettore.sh"));
    QFile script(lettore);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes one argument to a line, first into a temporary file that is then renamed. The test
    // waits for the final name to appear, and with the rename it cannot read a file that is half
    // written. The first arg() fills all the %1 places and leaves the shell's %s alone.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(argomenti).toLocal8Bit());
    // Closed before use, since Linux refuses to run a file that is still open for writing. The
    // execute permission is then needed because a new file does not have it.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The association takes two steps, as in the Windows registry: the extension names a document
    // class, and the class holds the command line. In that command "%1" is the place of the
    // document's path.
    ASSERT_TRUE(WriteRegString(HKEY_CLASSES_ROOT, QStringLiteral(".pdf"), {}, QStringLiteral("AcroExch.Document"), true));
    ASSERT_TRUE(WriteRegString(HKEY_CLASSES_ROOT, QStringLiteral("AcroExch.Document\\Shell\\Open\\Command"), {},
                               QLatin1Char('"') + lettore + QStringLiteral("\" \"%1\""), true));

    struct TCaso {
        const char* Nome;
        QString File;
        int Pagina;
        bool SolaLettura;
        QStringList Argomenti; // what the associated program gets
        QStringList Aperti;    // what the desktop is asked to open
        QString Messaggio;
    };
    // The last three rows must start nothing. A read-only section ignores the key without a word,
    // while a path that climbs out of the manuals folder and a file that is not there each give
    // their own message.
    const QList<TCaso> casi = {
        {"alla pagina", QStringLiteral("RP.pdf"), 12, false, {QStringLiteral("/A"), QStringLiteral("page=12"), rp}, {}, {}},
        {"pagina 0", QStringLiteral("RP.pdf"), 0, false, {}, {rp}, {}},
        {"sola lettura", QStringLiteral("RP.pdf"), 12, true, {}, {}, {}},
        {"fuori dalla cartella", QStringLiteral("../RP.pdf"), 12, false, {}, {},
         QStringLiteral("Il file delle istruzioni deve trovarsi nella cartella dei manuali")},
        {"file mancante", QStringLiteral("manca.pdf"), 12, false, {}, {}, QStringLiteral("File non trovato")},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        // A file left by an earlier row would end the wait below at once and be taken for this
        // row's result.
        QFile::remove(argomenti);
        RisponditoreTest().Azzera();
        ASSERT_NO_FATAL_FAILURE(IstruzioniPrimaSezione(c.File, c.Pagina));
        TAperture aperture;
        ApriFinestra(
            10,
            [&](TFinestraMaskForm& F) {
                SetFocusMaskObj(1001);
                // Clears whatever the opening showed, so the dialogs counted below come from F1 or
                // from the closing after it.
                RisponditoreTest().Azzera();
                Premi(F, Qt::Key_F1);
            },
            c.SolaLettura);
        if (!c.Argomenti.isEmpty()) {
            // The script runs in a process of its own, so its file is awaited for at most 100
            // turns of 50 ms, about five seconds, and the loop ends as soon as it appears.
            for (int i = 0; i < 100 && !QFile::exists(argomenti); ++i)
                QTest::qWait(50);
            QFile f(argomenti);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << MessaggiMostrati();
            // A path broken at its blanks would give more lines than expected. SkipEmptyParts
            // drops the empty piece after the last line feed.
            EXPECT_EQ(QString::fromLocal8Bit(f.readAll()).split(u'\n', Qt::SkipEmptyParts), c.Argomenti);
        } else {
            // Nothing can be awaited when nothing should start, so a short pause gives an unwanted
            // start the time to show itself.
            QTest::qWait(100);
            EXPECT_FALSE(QFile::exists(argomenti));
        }
        // Checked in each row, so the row with a page number also proves that the file is not
        // opened a second time by the desktop.
        EXPECT_EQ(aperture.Percorsi, c.Aperti);
        if (c.Messaggio.isEmpty()) {
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        } else {
            EXPECT_TRUE(Messaggio(c.Messaggio)) << MessaggiMostrati();
        }
    }
}

TEST_P(TestMaskFormVista, RoutineDeiCampiVisteDallaFinestra) {
    // The section answers the calculation of 1001 by writing another field, 1065, which lets the
    // test tell a value written by code from one typed by the user.
    Azione = [](const TEvento& e) {
        if (e.Msg == MSG_CALCOLO && e.wParam == 1001)
            SetMaskString(1065, QStringLiteral("CALCOLATO"));
    };
    ApriFinestra(10, [&](TFinestraMaskForm& F) {
        // A value written by the section during 92 shows, and its field is neither entered nor left.
        SetFocusMaskObj(1001);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        const qsizetype prima = Eventi.size();
        Premi(F, Qt::Key_Tab);
        EXPECT_EQ(static_cast<QLineEdit*>(Controllo(F, 1065))->text(), QStringLiteral("CALCOLATO"));
        for (quint32 msg : {MSG_ON_ENTER, MSG_ON_EXIT})
            EXPECT_FALSE(WParamEventi(msg, prima).contains(1065)) << msg;
        // One exit, that of the field the user left. An extra entry would mean the written field
        // had been treated as visited.
        EXPECT_EQ(WParamEventi(MSG_ON_EXIT, prima), QList<qint32>({1001}));

        // A field of a collapsed section expands it.
        SetStatoSezioni({2}, csCompressa, vsVisibile, tsTitoloVisibile);
        F.Sincronizza();
        EXPECT_TRUE(F.PannelloSezione(2)->isHidden());
        SetFocusMaskObj(1012);
        EXPECT_TRUE(GetGruppoSezione(&F.Form(), 2)->Espanso);
        EXPECT_FALSE(F.PannelloSezione(2)->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), Controllo(F, 1012));

        // A hidden field takes no focus, not even by Tab.
        SetMaskVisible({1003}, false);
        F.Sincronizza();
        EXPECT_TRUE(Controllo(F, 1003)->isHidden());
        EXPECT_FALSE(CanFocusMaskObj(1003));
        // Asking for a hidden field is not an error: the request is ignored and the focus stays on
        // 1012, where the step before left it.
        SetFocusMaskObj(1003);
        EXPECT_EQ(QApplication::focusWidget(), Controllo(F, 1012));
        SetFocusMaskObj(1002);
        Premi(F, Qt::Key_Tab);
        // From 1002 the next field would be 1003, which is hidden, so Tab has to go on to 1004.
        EXPECT_EQ(F.Form().CurrMaskObj->IdMask(), 1004);
    });
}

// A line a field's handler writes into the Info panel reads whole: wrapped within the panel's
// width, its row as tall as the wrapped text, never cut short.
TEST_P(TestMaskFormVista, UnaRigaDellInfoSiLeggeIntera) {
    const QString Testo = QStringLiteral("Barrare la casella nel caso in cui presentate la dichiarazione per la "
                                         "prima volta, anche se negli anni precedenti era stata presentata da un "
                                         "altro soggetto per conto del contribuente");
    Azione = [&](const TEvento& e) {
        if (e.Msg == MSG_ON_ENTER && e.wParam == 1002)
            DisplayInfoMask(true, Testo);
    };
    ApriFinestra(10, [&](TFinestraMaskForm& F) {
        // The sizes compared below exist only once the window has been laid out, so the test waits
        // until it is exposed before it causes the line to be written.
        F.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
        SetFocusMaskObj(1001);
        Premi(F, Qt::Key_Tab);
        QTreeWidget* Info = F.TreeListInfo;
        // Fatal, because the item at position 0 is used from here on. The one row also shows that
        // a long line is wrapped inside its item and not split over several.
        ASSERT_EQ(Info->topLevelItemCount(), 1);
        QTreeWidgetItem* Riga = Info->topLevelItem(0);
        EXPECT_EQ(Riga->text(0), Testo);
        // The room a row gives its text: the style's margin on each side.
        const int Margini = 2 * (Info->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Info) + 1);
        // Measures twice: the rectangle the tree gives the row, and the one the font needs for the
        // same text in the same width. The height of 100000 is just a limit too large to matter,
        // so the width alone decides how many lines there are. Events are run first so that a
        // pending layout is done.
        const auto Intera = [&] {
            QCoreApplication::processEvents();
            const QRect Spazio = Info->visualItemRect(Riga);
            EXPECT_LE(Spazio.right(), Info->viewport()->width()) << "nothing to scroll sideways to";
            const QRect Serve = Info->fontMetrics().boundingRect(QRect(0, 0, Spazio.width() - Margini, 100000),
                                                                 Qt::TextWordWrap, Testo);
            EXPECT_LE(Serve.width(), Spazio.width() - Margini);
            EXPECT_GE(Spazio.height(), Serve.height()) << "row " << Spazio.height() << " for " << Serve.height();
        };
        Intera();
        // A narrower panel wraps the line again.
        const int Prima = Info->viewport()->width();
        // Narrows the panel through its container, as resizing the window's parts would. The fatal
        // check that follows confirms the viewport really shrank; otherwise the second measure
        // would repeat the first.
        Info->parentWidget()->setMaximumWidth(Info->parentWidget()->width() - 60);
        QCoreApplication::processEvents();
        ASSERT_LT(Info->viewport()->width(), Prima);
        Intera();
    });
}

TEST_P(TestMaskFormVista, CalcolatriceSulCampo) {
    // Runs in place of the user while the calculator is open. The cast relies on the test queueing
    // it right before F3, so the window it receives is the calculator. It multiplies the 12.5
    // taken from the field by 2, and "Riporta" closes with the result it returns.
    const auto calcola = [](QDialog& Finestra) {
        auto& calcolatrice = static_cast<TCalcForm&>(Finestra);
        EXPECT_EQ(calcolatrice.edtExpression->text(), QStringLiteral("12.5"));
        for (const char* tasto : {"*", "2", "Riporta"})
            calcolatrice.Tasto(QLatin1String(tasto))->click();
        return calcolatrice.result();
    };
    ApriFinestra(10, [&](TFinestraMaskForm& F) {
        SetMaskFloat(1002, 12.5);
        SetFocusMaskObj(1002);
        RisponditoreTest().AccodaFinestra(calcola);
        Premi(F, Qt::Key_F3);
        EXPECT_DOUBLE_EQ(GetMaskFloat(1002), 25);
        // The calculator works with a decimal point, the field shows a comma and two decimals.
        // Both the value and the text are checked, as the result has to reach the widget too.
        EXPECT_EQ(static_cast<QLineEdit*>(Controllo(F, 1002))->text(), QStringLiteral("25,00"));
        EXPECT_TRUE(F.Form().QuadroModificato());

        // No calculator on a text field, nor on a read-only amount.
        RisponditoreTest().Azzera();
        SetFocusMaskObj(1001);
        Premi(F, Qt::Key_F3);
        // The section locks the amount as it is entered.
        Risposte.insert(MSG_ON_ENTER, 1);
        SetFocusMaskObj(1004);
        Risposte.remove(MSG_ON_ENTER);
        ASSERT_TRUE(GetMaskObj(1004)->ReadOnly());
        Premi(F, Qt::Key_F3);
        // One check covers both F3 presses, the one on the text field and the one on the locked
        // amount, since the answerer was cleared before the first.
        EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList());
    });
}

TEST_P(TestMaskFormVista, RiempimentoDiProvaSoloPerLoSviluppo) {
    // Runs the same key with the developer setting off and on. With it off nothing may change,
    // neither the fields nor the check box, which must stay hidden as well as unticked.
    const auto riempi = [this](bool Sviluppo) {
        PrgConf.Impostazioni.SuDisco.Sviluppatore = Sviluppo;
        ApriFinestra(10, [&](TFinestraMaskForm& F) {
            SetFocusMaskObj(1001);
            Premi(F, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(F.CheckBoxDisabilitaControlli->isChecked(), Sviluppo);
            EXPECT_EQ(F.CheckBoxDisabilitaControlli->isVisible(), Sviluppo);
            if (!Sviluppo) {
                EXPECT_TRUE(GetMaskString(1001).isEmpty());
                return;
            }
            // The value is as long as the field: "1", eighteen hyphens and "*" make 20 characters,
            // so a field cut short would lose the closing star.
            EXPECT_EQ(GetMaskString(1001), QStringLiteral("1") + QString(18, u'-') + u'*');
            EXPECT_EQ(static_cast<QLineEdit*>(Controllo(F, 1001))->text(), GetMaskString(1001));
            EXPECT_EQ(GetMaskString(1007), QStringLiteral("01/03/2025"));
            EXPECT_EQ(GetMaskString(1012), QStringLiteral("X"));
            // A tax code has 16 characters and the other field takes 11, so the filling has to
            // respect the length of each kind of field.
            EXPECT_EQ(GetMaskString(1100).size(), 16);
            EXPECT_EQ(GetMaskString(1101).size(), 11);
            // Every field but the button holds a value.
            for (const auto& c : F.Form().MaskObjList())
                EXPECT_TRUE(c->TipoInput == 0 || c->TipoInput == 66 || !c->TestoControllo().isEmpty()) << c->IdMask();
        });
    };
    riempi(false);
    riempi(true);
    // The filling stays in the window: after both rounds the table must still be empty.
    EXPECT_EQ(RigheQuery(QStringLiteral("select key1 from ") + Tabella(10)), QStringList());
}

TEST_P(TestMaskFormVista, TastiMentreUnaDomandaEAperta) {
    Elementi(1);
    // The question of F9 is answered after a user pressed F10 meanwhile: the key is not taken.
    class TRisponditoreConTasto : public TRisponditoreScritto {
    public:
        std::function<void()> Durante;
        TRispostaDialogo Dialogo(const TRichiestaDialogo& Richiesta) override {
            if (Durante)
                Durante();
            return TRisponditoreScritto::Dialogo(Richiesta);
        }
    };
    auto proprio = std::make_unique<TRisponditoreConTasto>();
    TRisponditoreConTasto* r = proprio.get();
    // ImpostaRisponditore takes ownership of the new answerer and hands back the one it replaces.
    // The plain pointer r, taken before the move, can be used as long as the new one is installed.
    auto precedente = ImpostaRisponditore(std::move(proprio));
    // Puts the former answerer back however the test ends, so that later tests do not find this
    // one.
    const auto ripristina = qScopeGuard([&] { ImpostaRisponditore(std::move(precedente)); });
    qsizetype prima = 0;
    ApriFinestra(11, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(101);
        prima = Eventi.size();
        r->Durante = [&] {
            r->Durante = nullptr;
            Premi(F, Qt::Key_F10);
        };
        // The no belongs to the question of F9. With the deletion declined, a save message after
        // it could come only from the F10 pressed meanwhile.
        r->AccodaRisultato(PulsanteNo);
        Premi(F, Qt::Key_F9);
        EXPECT_TRUE(F.Finestra()->isVisible());
    });
    EXPECT_TRUE(WParamEventi(MSG_ON_SAVE_DB, prima).isEmpty());
}

// The section asks for the closing from inside its own save, the moment when closing would pull
// the window away from code still running. The request must be dropped and the save completed.
TEST_P(TestMaskFormVista, ChiusuraDuranteUnSalvataggio) {
    ApriFinestra(14, [&](TFinestraMaskForm& F) {
        Azione = [&](const TEvento& e) {
            if (e.Msg == MSG_ON_SAVE_DB)
                F.RichiediChiusura();
        };
        SetFocusMaskObj(101);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        Premi(F, Qt::Key_F10);
        // The handler holds a reference to F, which ends with this callback, and would ask for the
        // closing again at the next save, so it is removed here.
        Azione = nullptr;
        EXPECT_TRUE(F.Finestra()->isVisible());
        // The row is there with the return's code, so the save went through to the end in spite of
        // the request.
        EXPECT_EQ(RigheQuery(QStringLiteral("select key1 from ") + Tabella(14)), QStringList({CodFisc}));
    });
}

// Uses a generated section of 60 pages, too tall for the screen, to check the three ways of moving
// through it: the scroll bar, the focus and the "Sezioni" menu.
TEST_P(TestMaskFormVista, SessantaPagineSuUnoSchermoBassoScorrono) {
    const TMascheraGenerata m = GeneraMaschera(60, 10, QStringLiteral("generata.msk"));
    Memorizza(QStringLiteral("generata.msk"), m.Msk);
    Memorizza(QStringLiteral("generata.res"), m.Res);
    // Ties table 40 to the generated resources and keeps the entry of table 3. The list already
    // loaded is freed and built again, because the new index would otherwise not be read.
    Memorizza(QStringLiteral("MASCHERE-TEST.INF"),
              QStringLiteral("[3]\r\nFileRes=zov-2025-fr.res\r\n[40]\r\nFileRes=generata.res\r\n"),
              QStringLiteral("20990101000000"));
    FreeResInfoList();
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("MASCHERE-TEST.INF"))) << MessaggiMostrati();
    ASSERT_TRUE(UniDB->CreaTabella(40, {}, {}, false, false));
    ApriFinestra(40, [&](TFinestraMaskForm& F) {
        const QRect schermo = F.Finestra()->screen()->availableGeometry();
        EXPECT_LE(F.Finestra()->height(), schermo.height());
        QScrollBar* barra = F.ScrollBoxSezioni->verticalScrollBar();
        EXPECT_GT(barra->maximum(), 0);
        // The sections out of view have no controls until they come into it.
        EXPECT_FALSE(F.PannelloSezione(60)->Costruito());
        // Moving the bar to its end is what brings section 60 into view, and its controls have to
        // be built by that alone. The focus on field 1 then has to bring the box back to the top.
        barra->setValue(barra->maximum());
        EXPECT_TRUE(F.PannelloSezione(60)->Costruito());
        SetFocusMaskObj(1);
        EXPECT_EQ(barra->value(), 0);

        // "Sezioni" lists the sections; a choice brings its top to the top of the box.
        QMenu* menu = F.ButtonSezioni->menu();
        // The menu is not opened on screen, so the signal that makes it fill itself is sent by
        // hand. The count is checked fatally before entries are reached by index; index 29 is the
        // thirtieth section.
        Q_EMIT menu->aboutToShow();
        const QList<QAction*> voci = menu->actions();
        ASSERT_EQ(voci.size(), 60);
        EXPECT_EQ(voci.first()->text(), QStringLiteral("Pagina generata 1"));
        ASSERT_EQ(voci[29]->text(), QStringLiteral("Pagina generata 30"));
        voci[29]->trigger();
        const QWidget* gruppo = F.PannelloSezione(30)->parentWidget();
        // The position is taken relative to the viewport and not to the scrolled content, so 0
        // means that the top edge of the section's group is exactly at the top of what is visible.
        EXPECT_EQ(gruppo->mapTo(F.ScrollBoxSezioni->viewport(), QPoint()).y(), 0);
        EXPECT_TRUE(F.PannelloSezione(30)->Costruito());
    });
}

// The server stops while a section's window is open: its close asks nothing about the server (no
// "Riprova" to press again and again, no report), and one message at its end names the window and
// what it could not save, in Italian, the engine's words only under its details.
class TestMaskFormVistaInterruzione : public TestMaskFormVista {
protected:
    // These tests stop the server, so they ask for one of their own and do not take it away from
    // the other tests.
    bool ServerProprio() const override { return true; }
    void Riordina() override {
        // The server has to be running again before the base class tidies up, and a test may have
        // ended while it was stopped, for instance on a fatal assertion.
        RiprendiServer();
        TestMaskFormVista::Riordina();
    }
};

// A derived fixture is a suite of its own for GoogleTest, so the instantiation of the base class
// does not cover it.
ZOV_SU_ENTRAMBI_I_MOTORI(TestMaskFormVistaInterruzione);

TEST_P(TestMaskFormVistaInterruzione, ChiudereUnQuadroDuranteUnInterruzioneLoDiceInUnSoloMessaggio) {
    StatoQuadri({{14, 'C'}});
    QString titolo;
    ApriFinestra(14, [&](TFinestraMaskForm& F) {
        // Copied while the window exists, because the message is compared with it after the
        // closing.
        titolo = F.Form().Caption;
        ASSERT_NO_FATAL_FAILURE(InterrompiServer());
        RisponditoreTest().Azzera();
        Premi(F, Qt::Key_Escape);
        EXPECT_FALSE(F.Finestra()->isVisible());
    });
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty())
        << RisponditoreTest().FinestreMostrate().join(u' ').toStdString();
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi()[0];
    const QStringList righe = d.Testo.split(QStringLiteral("\r\n"));
    ASSERT_GE(righe.size(), 5) << d.Testo.toStdString();
    EXPECT_EQ(righe.mid(0, 3),
              (QStringList{QStringLiteral("Alla chiusura di \"") + titolo + QStringLiteral("\" non è stato possibile salvare:"),
                           QStringLiteral("Stato di compilazione dei quadri della dichiarazione ") + CodFisc, QString()}))
        << d.Testo.toStdString();
    // Where the program could not write, in the user's words, and why.
    EXPECT_TRUE(righe[3].startsWith(IsPostgreSQL() ? QStringLiteral("Server: ") + Parametri().Server
                                                   : QStringLiteral("File: ")))
        << d.Testo.toStdString();
    EXPECT_TRUE(righe[4].startsWith(IsPostgreSQL() ? QStringLiteral("Motivo: Il server non è raggiungibile")
                                                   : QStringLiteral("Motivo: Il file del database è illeggibile")))
        << d.Testo.toStdString();
    // The engine's words, English, only under the details; nothing to press but the button that ends.
    EXPECT_FALSE(d.Dettagli.isEmpty());
    // Takes the first line of the details and makes sure it does not turn up in the main text.
    EXPECT_FALSE(d.Testo.contains(d.Dettagli.section(QStringLiteral("\r\n"), 0, 0))) << d.Testo.toStdString();
    EXPECT_TRUE(d.Pulsanti.isEmpty()) << d.Pulsanti.join(u' ').toStdString();
    EXPECT_TRUE(d.PulsanteOk);

    // Once the server is back, a close saves and says nothing.
    ASSERT_NO_FATAL_FAILURE(RiprendiServer());
    RisponditoreTest().Azzera();
    ApriFinestra(14, [&](TFinestraMaskForm& F) { Premi(F, Qt::Key_Escape); });
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}


// The server stops while a section's window holds a typed value. Its save, from "Salva" or from
// the closing's "Sì", asks nothing about the server step by step: one message says in Italian
// what was not saved and why, the engine's words only under its details, and offers to try again
// once; taking its default (Enter) tries once more and ends with a message that only closes. The
// window stays open with what was typed, and saves it once the server is back.
TEST_P(TestMaskFormVistaInterruzione, SalvareDuranteUnInterruzioneLoDiceInUnSoloMessaggio) {
    PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm = true;
    StatoQuadri({{14, 'C'}});
    // With PostgreSQL the server cannot be reached, while with the other engine it is the database
    // file that cannot be read, so the expected reason depends on the engine under test.
    const QString Motivo = IsPostgreSQL() ? QStringLiteral("Motivo: Il server non è raggiungibile")
                                          : QStringLiteral("Motivo: Il file del database è illeggibile");
    // The message of a save that did not reach the server; Riprova: whether it offers the retry.
    const auto NonSalvato = [&](const TRichiestaDialogo& d, bool Riprova) {
        const QStringList righe = d.Testo.split(QStringLiteral("\r\n"));
        ASSERT_GE(righe.size(), 5) << d.Testo.toStdString();
        // The section named as its window is, the word "Quadro" once.
        EXPECT_EQ(righe.mid(0, 3),
                  (QStringList{QStringLiteral("Non è stato possibile salvare:"),
                               QStringLiteral("Quadro di prova della dichiarazione ") + CodFisc, QString()}))
            << d.Testo.toStdString();
        // The reason is looked for in all the lines and not at a fixed place, unlike the first
        // three, which must match exactly.
        EXPECT_TRUE(std::any_of(righe.begin(), righe.end(), [&](const QString& r) { return r.startsWith(Motivo); }))
            << d.Testo.toStdString();
        EXPECT_TRUE(righe.contains(QStringLiteral("I valori digitati restano nella finestra."))) << d.Testo.toStdString();
        EXPECT_FALSE(d.Dettagli.isEmpty());
        EXPECT_FALSE(d.Testo.contains(d.Dettagli.section(QStringLiteral("\r\n"), 0, 0))) << d.Testo.toStdString();
        if (Riprova) {
            EXPECT_EQ(d.Pulsanti, (QStringList{QStringLiteral("Riprova"), QStringLiteral("Annulla")}));
            EXPECT_EQ(d.PulsantePredefinito, 0);
        } else {
            EXPECT_TRUE(d.Pulsanti.isEmpty()) << d.Pulsanti.join(u' ').toStdString();
        }
    };
    // What must hold after each failed save: the window open, the text still there in capitals,
    // and the mask still marked as modified, since without that mark a later closing would not ask
    // to save.
    const auto DatoNellaFinestra = [](TFinestraMaskForm& F) {
        EXPECT_TRUE(F.Finestra()->isVisible());
        EXPECT_EQ(GetMaskString(101), QStringLiteral("DATO"));
        EXPECT_TRUE(F.Form().QuadroModificato());
    };
    ApriFinestra(14, [&](TFinestraMaskForm& F) {
        SetFocusMaskObj(101);
        DigitaDaTastiera(QStringLiteral("dato"));
        ASSERT_NO_FATAL_FAILURE(InterrompiServer());

        // "Salva", every message taking its default button.
        RisponditoreTest().Azzera();
        Premi(F, Qt::Key_F10);
        EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty())
            << RisponditoreTest().FinestreMostrate().join(u' ').toStdString();
        // With nothing queued, the first message takes its default, "Riprova" at index 0. The
        // server is still down, so the second attempt fails too, and its message has no buttons to
        // choose from: two dialogs and no endless series.
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u) << MessaggiMostrati();
        NonSalvato(RisponditoreTest().Dialoghi()[0], true);
        NonSalvato(RisponditoreTest().Dialoghi()[1], false);
        DatoNellaFinestra(F);

        // The closing's question answered "Sì", the retry declined.
        RisponditoreTest().Azzera();
        // Two answers in the order of the questions: yes to saving before leaving, then no to the
        // retry. With the retry declined there is no second failure message, and the closing is
        // given up.
        RisponditoreTest().AccodaRisultato(PulsanteSiVista);
        RisponditoreTest().AccodaRisultato(RispostaNo);
        Premi(F, Qt::Key_Escape);
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u) << MessaggiMostrati();
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, QStringLiteral("Salvare il quadro prima di uscire?"));
        NonSalvato(RisponditoreTest().Dialoghi()[1], true);
        DatoNellaFinestra(F);

        // Back, the server takes the value at the next save, with no word.
        ASSERT_NO_FATAL_FAILURE(RiprendiServer());
        RisponditoreTest().Azzera();
        Premi(F, Qt::Key_F10);
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        // A save that succeeds has to clear the modified mark, so that the closing which follows
        // has nothing to ask.
        EXPECT_FALSE(F.Form().QuadroModificato());
    });
    // Read from the table after the window has closed: a single row, holding the text typed before
    // the interruption.
    EXPECT_EQ(RigheQuery(QStringLiteral("select testo from ") + Tabella(14)), QStringList({QStringLiteral("DATO")}));
}

} // namespace
