// The dispatcher of the section tree's numbers, the product's ribbon commands and the ribbon, with
// the routines of the later subsystems replaced by spies (TProgrammaTest), on both engines.

#include "framework/LibGlobals.h"
#include "framework/LibRibbon.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibMainForm.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/ProgrammaTest.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStyle>
#include <climits>
#include <gtest/gtest.h>

namespace {

// Feeds section numbers, ribbon commands and program events to the program, and compares what they
// set off with expected tables. The spies of the fixture log their calls in Chiamate, while
// dialogs and windows are collected by RisponditoreTest(). Both logs keep growing until they are
// emptied, so a step that expects an exact list first clears the log it reads. Where the order of
// a dialog and a routine matters, an action hung on the spy counts the dialogs at the moment of
// the call. The last test builds the real main window and reads its ribbon back as text.
class TestComandiProgramma : public TProgrammaTest {};

ZOV_SU_ENTRAMBI_I_MOTORI(TestComandiProgramma);

// Null when no dialog was recorded, so callers assert the pointer before reading it. It points at
// the recorded entry itself: use it before the next Azzera() or the next dialog.
const TRichiestaDialogo* UltimoDialogo() {
    return RisponditoreTest().Dialoghi().empty() ? nullptr : &RisponditoreTest().Dialoghi().back();
}

} // namespace

// Every section number calls its own routine and nothing else; the numbers of no section (ribbon
// commands among them) do nothing at all.
TEST_P(TestComandiProgramma, OgniNumeroApreIlSuoQuadro) {
    // Sections 403, 410, 411 and 900 depend on these three boxes of the current return. Without
    // the ticks they would show a message and call no routine, and their rows below would fail.
    for (const char* flag : {"key11", "key12", "key13"})
        ImpostaFrontespizio(Estesa, QLatin1String(flag), QStringLiteral("X"));
    // The land and building lists are shown elsewhere; here only their builder is called.
    EsitiServizi[QStringLiteral("GeneraTabellaImmobiliIrpef")] = false;
    // Names are compared without arguments, so 110 and 111 look alike here although they ask the
    // same builder for different tables. A new section number needs a row in this table.
    const std::pair<qint32, const char*> quadri[] = {
        {100, "ApriMascheraFrontespizio"},
        {104, "ApriQuadroCR"},
        {108, "ApriMascheraFamiliari"},
        {109, "ApriQuadroRP"},
        {110, "GeneraTabellaImmobiliIrpef"},
        {111, "GeneraTabellaImmobiliIrpef"},
        {112, "ApriQuadroFC"},
        {113, "ApriQuadroRD"},
        {114, "ApriQuadroRE"},
        {115, "ApriQuadroRF"},
        {116, "ApriQuadroRG"},
        {117, "ApriQuadroRH"},
        {118, "ApriQuadroRS"},
        {119, "ApriQuadroTR"},
        {120, "ApriQuadroRQ"},
        {121, "ApriQuadroDI"},
        {122, "ApriQuadroRN"},
        {123, "ApriQuadroRV"},
        {124, "ApriQuadroNR"},
        {125, "ApriQuadroRL"},
        {126, "ApriQuadroRU"},
        {127, "ApriQuadroRM"},
        {128, "ApriQuadroRT"},
        {129, "ApriMascheraPerdite"},
        {137, "ApriQuadroLM"},
        {148, "ApriQuadroCP"},
        {150, "ApriQuadroRRSez1"},
        {151, "ApriQuadroRRSez2"},
        {217, "ApriQuadroRHSez3"},
        {315, "ApriMascheraTerreni"},
        {316, "ApriMascheraFabbricati"},
        {317, "ApriQuadroRHSez2"},
        {403, "ApriQuadroRW"},
        {405, "ApriQuadroCE"},
        {406, "ApriQuadroRC"},
        {408, "ApriQuadroRX"},
        {409, "ApriQuadroDebiti"},
        {410, "ApriQuadroAC"},
        {411, "ApriQuadroACDettaglio"},
        {412, "ApriMascheraPrevidenzaComplementare"},
        {414, "ApriQuadroRNAcconti"},
        {900, "ApriQuadroVO"},
        {997, "ApriMaskAnagraficaAltro"},
        {999, "ApriMaskAnagraficaUnica99"},
        {1109, "ApriQuadroRPSezIII"},
        {2109, "ApriQuadroRPSezIV"},
    };
    for (const auto& [numero, routine] : quadri) {
        SCOPED_TRACE(numero);
        // Emptied for every number, so the comparison also fails when a number calls a second
        // routine besides its own.
        Chiamate.clear();
        OpenMaskByNumber(numero);
        EXPECT_EQ(NomiChiamati(), QStringList{QLatin1String(routine)});
    }
    // Chiamate still holds the call of the last row, 2109. The full text shows that the routine
    // was called with no arguments, which the comparison by name cannot tell.
    EXPECT_EQ(Chiamate, QStringList{QStringLiteral("ApriQuadroRPSezIV()")});

    Chiamate.clear();
    // Number 104 in the loop above left its reminder among the dialogs; without this reset the
    // check for no dialogs at the end would fail.
    RisponditoreTest().Azzera();
    // Gaps and neighbours of the valid numbers (413 lies between 412 and 414, 2110 follows 2109),
    // ribbon commands 101 to 103, and the extremes. The logs are read once after the loop, so a
    // call or dialog from any of them is caught.
    for (const qint32 numero : {0, 101, 102, 103, 105, 106, 107, 413, 2110, -1, INT_MAX})
        OpenMaskByNumber(numero);
    EXPECT_TRUE(Chiamate.isEmpty()) << Chiamate.join(u' ').toStdString();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// A section behind a return-type box opens only when the box of the current return is ticked: the
// plain return's box does not count.
TEST_P(TestComandiProgramma, QuadriConCasellaDelFrontespizio) {
    // Etichetta carries its own quotation marks because the message prints them. Rows 410 and 411
    // share the box key13 but open different routines.
    const struct {
        qint32 Numero;
        const char* Colonna;
        const char* Etichetta;
        const char* Routine;
    } casi[] = {
        {403, "key11", "\"RW\"", "ApriQuadroRW"},
        {410, "key13", "\"AC\"", "ApriQuadroAC"},
        {411, "key13", "\"AC\"", "ApriQuadroACDettaglio"},
        {900, "key12", "\"VO\"", "ApriQuadroVO"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Numero);
        // The two returns get opposite states on purpose: a lookup that used the plain key would
        // find the box ticked and open the section.
        ImpostaFrontespizio(CodFisc, QLatin1String(c.Colonna), QStringLiteral("X"));
        ImpostaFrontespizio(Estesa, QLatin1String(c.Colonna), QString());
        Chiamate.clear();
        RisponditoreTest().Azzera();
        OpenMaskByNumber(c.Numero);
        EXPECT_TRUE(Chiamate.isEmpty());
        // Stops the test unless there is exactly one dialog, since the next check reads element 0.
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo.split(QStringLiteral("\r\n")),
                  (QStringList{QStringLiteral("Casella ") + QLatin1String(c.Etichetta) +
                                   QStringLiteral(" non barrata nel frontespizio"),
                               QString(), QStringLiteral("Verificare la sezione \"Tipo dichiarazione\"")}));

        // With the box of the current return ticked, the same number must now open. Chiamate was
        // found empty just above, so the single name expected here comes from this second attempt.
        ImpostaFrontespizio(Estesa, QLatin1String(c.Colonna), QStringLiteral("X"));
        OpenMaskByNumber(c.Numero);
        EXPECT_EQ(NomiChiamati(), QStringList{QLatin1String(c.Routine)});
    }
}

// CR opens after the reminder that its credit needs the total income of RN, every time.
TEST_P(TestComandiProgramma, QuadroCRDopoIlPromemoria) {
    // Starts at -1 so that a routine that never ran is told apart from one that ran before any
    // dialog, which would give 0.
    qsizetype dialoghiAllApertura = -1;
    // Runs inside the call to the routine, so it counts the dialogs already shown at that moment.
    // Counting after OpenMaskByNumber would not reveal which came first.
    AzioniServizi[QStringLiteral("ApriQuadroCR")] = [&] { dialoghiAllApertura = qsizetype(RisponditoreTest().Dialoghi().size()); };
    // The dialogs are reset on both passes, so the second one needs a reminder of its own: a
    // reminder shown once per session would leave no dialog to read.
    for (int volta = 0; volta < 2; ++volta) {
        RisponditoreTest().Azzera();
        OpenMaskByNumber(104);
        EXPECT_EQ(dialoghiAllApertura, 1);
        const TRichiestaDialogo* d = UltimoDialogo();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Titolo, QStringLiteral("Persone Fisiche - 2025"));
        EXPECT_EQ(d->Icona, TIconaDialogo::Informazione);
        // The third line ends with a space, which is part of the expected text.
        EXPECT_EQ(d->Testo.split(QStringLiteral("\r\n")),
                  (QStringList{QStringLiteral("Attenzione ai fini di poter calcolare correttamente il"),
                               QStringLiteral("credito d'imposta relativo ai redditi prodotti all'estero"),
                               QStringLiteral("effettuare i calcoli solo dopo aver determinato il "),
                               QStringLiteral("reddito complessivo del quadro RN")}));
    }
}

// Each ribbon command reaches its own action; the instruction files open from the manuals' folder.
TEST_P(TestComandiProgramma, OgniComandoEsegueLaSuaAzione) {
    // The closing slash is needed: paths are made by joining this string and the file name
    // directly.
    PrgConf.Dirs.PdfManuali = Cartella.Percorso(QStringLiteral("manuali/"));
    ASSERT_TRUE(QDir().mkpath(PrgConf.Dirs.PdfManuali));
    for (const char* f : {"ZOV-2025-istr-1.pdf", "ZOV-2025-istr-2.pdf", "ZOV-2025-istr-3.pdf", "qz-ZOV-2025.pdf"})
        ScriviFileTest(PrgConf.Dirs.PdfManuali + QLatin1String(f), "%PDF-1.4");
    // Compared as an ordered list, so the sequence counts as well as the members: land and
    // buildings come before RN and RV, and the frontispiece is last.
    const QStringList sette = {"RicalcolaMascheraTerreni()", "RicalcolaMascheraFabbricati()",
                               "RicalcolaQuadroRN()",        "RicalcolaQuadroRV()",
                               "RicalcolaQuadroRX()",        "RicalcolaQuadroDebiti()",
                               "RicalcolaMascheraFrontespizio()"};
    // An empty Chiamate or FileAperto means that nothing may be called or opened, whereas an empty
    // Finestra means that the windows are not checked for that row.
    const struct {
        qint32 Comando;
        QStringList Chiamate;
        QString FileAperto;
        QString Finestra = {};
    } casi[] = {
        {101, {}, QStringLiteral("ZOV-2025-istr-1.pdf")},
        {102, {}, QStringLiteral("ZOV-2025-istr-2.pdf")},
        {103, {}, QStringLiteral("ZOV-2025-istr-3.pdf")},
        {201, {}, QStringLiteral("qz-ZOV-2025.pdf")},
        {202, sette, {}},
        // The return holds no row of RP III: there is nothing to recompute.
        {205, {}, {}},
        {303, {}, {}, QStringLiteral("FormSelezioneModelli")},
        {304, {"createlematicoupf()"}, {}},
        {306, {"createlematicoupf_solo_rw()"}, {}},
        {998, {}, {}, QStringLiteral("FormSelezioneModelli")},
        {1303, {"ApriStampaModelloQuote()"}, {}},
        {1305, {"verificatramitetelematicoupf()"}, {}},
        {0, {}, {}},
        {-1, {}, {}},
        {INT_MAX, {}, {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Comando);
        // Created anew for each command, so that Percorsi holds just the files opened by this one.
        TAperture aperture;
        Chiamate.clear();
        RisponditoreTest().Azzera();
        ExecuteMenuCommand(c.Comando);
        EXPECT_EQ(Chiamate, c.Chiamate);
        EXPECT_EQ(aperture.Percorsi,
                  c.FileAperto.isEmpty() ? QStringList{} : QStringList{PrgConf.Dirs.PdfManuali + c.FileAperto});
        if (!c.Finestra.isEmpty()) {
            EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{c.Finestra});
        }
        // Commands 202 and 205 end with a message of their own, and 306 announces itself with a
        // dialog that another test reads. The remaining commands must show none.
        if (c.Comando == 202) {
            EXPECT_TRUE(DialogoMostrato(QStringLiteral("Ricalcolo terminato."))) << MessaggiMostrati();
        } else if (c.Comando == 205) {
            EXPECT_TRUE(DialogoMostrato(QStringLiteral("Ricalcolo RP III-A/III-C: nulla da ricalcolare.")))
                << MessaggiMostrati();
        } else if (c.Comando != 306) {
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        }
    }
}

// "Novità" without the manual installed (no manuals folder, or one without the file) says so and
// names the file it looked for; nothing is opened.
TEST_P(TestComandiProgramma, NovitaSenzaManualeDiceCheNonEInstallato) {
    PrgConf.Dirs.PdfManuali = Cartella.Percorso(QStringLiteral("manuali/"));
    const QString atteso = QStringLiteral("Il manuale \"Novità\" non è installato.\r\nManca il file: ") +
                           PrgConf.Dirs.PdfManuali + QStringLiteral("qz-ZOV-2025.pdf");
    // The order matters: the first pass needs the folder to be absent, and once the second pass
    // has created it, it stays. The file is missing in both, so the message is the same.
    for (const bool cartella : {false, true}) {
        SCOPED_TRACE(cartella);
        if (cartella) {
            ASSERT_TRUE(QDir().mkpath(PrgConf.Dirs.PdfManuali));
        }
        TAperture aperture;
        RisponditoreTest().Azzera();
        ExecuteMenuCommand(201);
        EXPECT_TRUE(aperture.Percorsi.isEmpty());
        // Compares the whole list of dialogs, so a second message would fail too.
        EXPECT_EQ(TestiDialoghi(), QStringList{atteso});
    }
}

// The RW-only file is announced before it is written.
TEST_P(TestComandiProgramma, TelematicoSoloRWAvvisaPrima) {
    qsizetype dialoghiAllaScrittura = -1;
    // Counts the dialogs while the file routine is being called. The 1 expected below proves that
    // the notice came first; had it followed the writing, the count would be 0.
    AzioniServizi[QStringLiteral("createlematicoupf_solo_rw")] = [&] {
        dialoghiAllaScrittura = qsizetype(RisponditoreTest().Dialoghi().size());
    };
    // Goes through the event hook, with the command as the event's parameter, and so covers the
    // path from the hook to the dispatcher too.
    Evento(MSG_ON_MENU, 306);
    EXPECT_EQ(dialoghiAllaScrittura, 1);
    const TRichiestaDialogo* d = UltimoDialogo();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Testo, QStringLiteral("Nella funzione VIENE GENERATO UN FILE TELEMATICO CONTENENTE SOLO IL QUADRO RW"));
    EXPECT_EQ(d->Titolo, QStringLiteral("Persone Fisiche - 2025"));
    EXPECT_EQ(d->Icona, TIconaDialogo::Informazione);
}

namespace {

// "caption command image" of the items, a sub-menu followed by its links in brackets.
QStringList DescriviVoci(const QList<TBarItem*>& Items) {
    QStringList r;
    for (const TBarItem* i : Items) {
        // For example, the entry "Novità" with command 201 and image 107 becomes "Novità 201 107".
        QString d = i->text() + u' ' + QString::number(i->Comando()) + u' ' + QString::number(i->ImageIndex());
        // Recurses into the links, so a sub-menu reads "Istruzioni 0 41 [Redditi fascicolo 1 101
        // 41, ...]"; its own command is 0 because the links carry the commands.
        if (i->Tipo() == tbiSottoMenu)
            d += QStringLiteral(" [") + DescriviVoci(i->Links()).join(QStringLiteral(", ")) + u']';
        r << d;
    }
    return r;
}

// "group: items" of a tab.
QStringList Gruppi(const QString& Tab) {
    QStringList r;
    // An unknown tab gives an empty list, which then fails the caller's comparison.
    if (const TRibbonTab* t = TrovaRibbonTab(Tab))
        for (const TRibbonToolbar* g : t->Gruppi())
            r << g->Caption() + QStringLiteral(": ") + DescriviVoci(g->Links()).join(QStringLiteral(", "));
    return r;
}

} // namespace

// The product's tab, its groups on the common tabs, the buttons of the bar "Avanzate", and the
// F24 button following the selection of a return.
TEST_P(TestComandiProgramma, NastroDelProgramma) {
    // A global flag, set before the window is created and put back at the end of the test so that
    // later tests do not inherit it.
    InterfacciaPronta = true;
    CreateMainForm();
    // The tab exists in capitals before the program adds its groups. The program must reuse it:
    // the count below ignores case and would reach 2 if a separate "Home" were added.
    AddRibbonTab(QStringLiteral("HOME"), true);
    EXPECT_EQ(Evento(MSG_INIT_PRG, 0), 0);
    EXPECT_EQ(Evento(MSG_INIT_SQ_FORM, 0), 0);

    int home = 0;
    for (const TRibbonTab* t : MainForm->Ribbon()->Tabs())
        if (t->Caption().compare(QStringLiteral("home"), Qt::CaseInsensitive) == 0) {
            ++home;
            EXPECT_EQ(t->Caption(), QStringLiteral("Home"));
        }
    EXPECT_EQ(home, 1);
    EXPECT_EQ(Gruppi(QStringLiteral("Home")),
              QStringList({"Documentazione: Novità 201 107",
                           "Istruzioni Modelli: Istruzioni 0 41 [Redditi fascicolo 1 101 41, Redditi fascicolo 2 102 41, "
                           "Redditi fascicolo 3 103 41]"}));
    const QStringList stampe = Gruppi(QStringLiteral("Stampe"));
    // Guards the subtraction below, which needs at least two groups. Only the last two are
    // compared, so groups that come before them do not matter.
    ASSERT_GE(stampe.size(), 2);
    EXPECT_EQ(stampe.mid(stampe.size() - 2),
              QStringList({"Modelli: Modelli Vareduz 303 106, Prospetto quote Imp.Fam. 1303 106",
                           "Riepiloghi: Acconti 301 70, Saldi principali 1301 70"}));
    EXPECT_EQ(Gruppi(QStringLiteral("Telematico")).last(),
              QStringLiteral("Telematico: Generazione 304 82, Telematico SOLO RW 306 82"));
    // No button shows the toolkit's logo for an image.
    const QImage logo = QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(16).toImage();
    // Both images are rendered at 16 pixels, so they can be compared directly. Items without an
    // icon are skipped.
    for (const TBarItem* i : MainForm->BarManager()->Items())
        if (!i->icon().isNull()) {
            EXPECT_NE(i->icon().pixmap(16).toImage(), logo) << i->text().toStdString();
        }

    // The program's buttons are the last five on the bar; one added after them shifts this slice
    // and fails the comparison.
    const QList<TBarItem*> avanzate = MainForm->BarAvanzate->Links().mid(MainForm->BarAvanzate->Links().size() - 5);
    EXPECT_EQ(DescriviVoci(avanzate), QStringList({"Ricalcolo RP III-A/III-C 205 52", "Ricalcolo 202 52", "Passaggio F24 203 227",
                                               "Controllo Entratel 1305 2", "Stampa modelli 998 106"}));
    QStringList suggerimenti;
    for (const TBarItem* i : avanzate.mid(0, 3))
        suggerimenti << i->toolTip();
    EXPECT_EQ(suggerimenti, QStringList({"Ricalcolo", "Ricalcolo", "Passaggio"}));
    for (const TBarItem* i : avanzate)
        EXPECT_TRUE(i->isEnabled() && !i->InizioGruppo && i->Tipo() == tbiBottoneGrande) << i->text().toStdString();

    // Enabled whenever a return is selected, verified or not (the command says why it does not
    // hand over a return that is not verified); disabled without one.
    TBarItem* f24 = TrovaBarItem(MainForm->BarManager(), 203);
    ASSERT_TRUE(f24);
    EXPECT_EQ(Evento(MSG_DICHIARAZIONE_VERIFICATA, 0), 0);
    EXPECT_TRUE(f24->isEnabled());
    const QString corrente = PrgConf.CurrDich.CodFiscEsteso;
    // Clearing the code stands for no return being selected. The button is read after the event is
    // sent, since the event is what refreshes it.
    PrgConf.CurrDich.CodFiscEsteso.clear();
    Evento(MSG_DICHIARAZIONE_VERIFICATA, 0);
    EXPECT_FALSE(f24->isEnabled());
    PrgConf.CurrDich.CodFiscEsteso = corrente;
    // A different event from the one above, sent once the code is back: it must refresh the button
    // as well.
    Evento(MSG_AFTER_CONVALIDA_DICHIARANTE, 0);
    EXPECT_TRUE(f24->isEnabled());

    // The window goes first, then the flag. The pointers taken from its bars, f24 among them, must
    // not be used after this.
    FreeMainForm();
    InterfacciaPronta = false;
}
