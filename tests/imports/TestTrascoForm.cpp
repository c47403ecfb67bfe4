/*
 * Exercises the porting window at two levels: functions that take only a TTrascoDati, or nothing,
 * are called directly, then the window itself is opened through its registered menu command.
 * Dialogs never wait for a person: answers are queued on RisponditoreTest() beforehand and the
 * texts shown are compared afterwards. The window test puts a long sleeping script in place of the
 * external program, so that a timer can act on the widgets while the command is still running.
 * PrgConf and the dialog record outlive a single step, so tests put the first back and clear the
 * second between steps.
 */
#include "tests/imports/PortingFiscaliTest.h"

#include "database/amministrazione/LibServiziAmministrazione.h"
#include "framework/LibRibbon.h"
#include "imports/LibInstallazione.h"
#include "imports/LibPortingFiscali.h"
#include "imports/LibTrascoFormVista.h"
#include "imports/ServiziImportazioni.h"
#include "program/Y317Servizi.h"
#include "shell/LibServiziEsterni.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The pages by the ribbon tab's name, whatever its case; another name changes nothing.
TEST(TrascoForm, PaginaDelTab) {
    // The rows vary the case of known names. "RibbonTab" is the common prefix of those names and
    // must still give -1, so a partial match is not enough.
    const std::pair<const char*, int> Casi[] = {
        {"RibbonTabInstallazione", 0}, {"ribbontabvareduz", 1}, {"RIBBONTABGESTIONALE", 2},
        {"RibbonTabAltro", 3},         {"RibbonTab", -1},       {"", -1},
    };
    for (const auto& [Nome, Pagina] : Casi)
        EXPECT_EQ(PaginaDaTab(QLatin1String(Nome)), Pagina) << Nome;
}

// The window's commands that need no widget: closing and "Interrompi" while an operation runs ask
// or refuse; the database commands say they are not available; the porting folder opens.
TEST(TrascoForm, ComandiDellaFinestra) {
    TTrascoDati Dati;
    RisponditoreTest().Azzera();
    EXPECT_TRUE(FormCloseQuery(Dati));
    Dati.OperazioneInCorso = true;
    EXPECT_FALSE(FormCloseQuery(Dati));
    // Exactly one text in the list also proves that the first, accepted close showed no dialog.
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Attendere completamento operazioni")});

    // Running: "No" leaves the operation alone, "Si" stops it.
    RisponditoreTest().Azzera();
    // The answer is queued before the click because the question is asked and answered inside the
    // call. OperazioneInCorso is still true from the steps above.
    RisponditoreTest().AccodaRisultato(RispostaNo);
    ButtonInterrompiTrascoClick(Dati);
    EXPECT_FALSE(Dati.Interrompi);
    RisponditoreTest().AccodaRisultato(RispostaSi);
    ButtonInterrompiTrascoClick(Dati);
    EXPECT_TRUE(Dati.Interrompi);
    // Two copies of the question: a "No" is not remembered, and the next click asks again.
    EXPECT_EQ(TestiDialoghi(), QStringList(2, QStringLiteral("Interrompere l'operazione corrente?")));

    RisponditoreTest().Azzera();
    ButtonCreaDatabaseClick();
    ButtonEliminaDatabaseClick();
    EXPECT_EQ(TestiDialoghi(), (QStringList{QStringLiteral("Crea Database: non disponibile"),
                                            QStringLiteral("Elimina Database: non disponibile")}));

    // PrgConf belongs to the whole program, so this copy is written back at the end of the test.
    const TPrgConf Salvato = PrgConf;
    TCartellaTest Dir;
    PrgConf.Dirs.Porting = Dir.Percorso(QStringLiteral("Porting/"));
    QDir().mkpath(PrgConf.Dirs.Porting);
    TAperture Aperture;
    ButtonOpenPortingClick();
    ASSERT_EQ(Aperture.Percorsi.size(), 1);
    // Canonical paths are compared because the configured folder ends with a slash and the
    // temporary folder may be reached through a symbolic link.
    EXPECT_EQ(QFileInfo(Aperture.Percorsi[0]).canonicalFilePath(), QFileInfo(PrgConf.Dirs.Porting).canonicalFilePath());
    PrgConf = Salvato;
}

// "Avvia" fills the memo: what it wrote, what it left as it was, what this platform does not do.
TEST(TrascoForm, MemoDellInstallazione) {
    TCartellaTest Dir;
    const TPrgConf Salvato = PrgConf;
    PrgConf.Dirs.Configs.Configs = Dir.Percorso(QStringLiteral("Configs/"));
    QDir().mkpath(PrgConf.Dirs.Configs.Configs);
    TTrascoDati Dati;
    RisponditoreTest().Azzera();
    // DriveInstallazione is still empty, so the run is refused with a message and returns no memo
    // lines.
    EXPECT_TRUE(AvviaInstallazione(Dati).isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Unità di installazione non assegnata.")));

    Dati.DriveInstallazione = Dir.Percorso(QStringLiteral("lurvina/"));
    const QString Configurazione = FileServerConfig(Dati.DriveInstallazione);
    const QString NonDisponibile = QStringLiteral("Non disponibile su questa piattaforma: download e avvio "
                                                  "dell'installazione, mappatura delle unità di rete, modifica del "
                                                  "registro di sistema.");
    EXPECT_EQ(AvviaInstallazione(Dati),
              (QStringList{QStringLiteral("Installazione su: ") + Dati.DriveInstallazione,
                           QStringLiteral("File creato: ") + Configurazione, NonDisponibile}));
    // The first run left the file behind, so the same call now reports it as present. value(1) is
    // the second memo line and gives an empty string, not a crash, if the memo is shorter.
    EXPECT_EQ(AvviaInstallazione(Dati).value(1), QStringLiteral("File già presente, lasciato invariato: ") + Configurazione);

    RisponditoreTest().Azzera();
    // The drive is assigned by now, so only the running flag can cause this refusal.
    Dati.OperazioneInCorso = true;
    EXPECT_TRUE(AvviaInstallazione(Dati).isEmpty());
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Attendere completamento operazioni")});
    PrgConf = Salvato;
}

// Adds to the fiscal porting fixture the restoring of the external, program and administration
// services, done before the base fixture's own cleanup.
class TestTrascoForm : public TPortingFiscaliTest {
protected:
    void Riordina() override {
        RipristinaServiziEsterni();
        RipristinaServiziProgramma();
        RipristinaServiziAmministrazione();
        TPortingFiscaliTest::Riordina();
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestTrascoForm);

// Command 50104 opens the window on "Installazione" with the drive list disabled and empty; a
// fiscal run from its button shows its rows and label, switching tabs while it runs only changes
// the page, closing is refused, and "Interrompi" stops it.
TEST_P(TestTrascoForm, FinestraPorting) {
    const QString FilePid = Dir.Percorso(QStringLiteral("pid.txt"));
    // The shell writes its own pid and exec then turns that same process into sleep, so the pid in
    // the file stays that of the running program. The file also tells the timer below that the
    // program has started.
    Programma(0, "echo $$ > \"" + QFile::encodeName(FilePid) + "\"\nexec sleep 1000\n");
    // Must come before the lookup of command 50104 at the end, which is called without checking
    // that it was found.
    RegistraServiziImportazioni();
    // Set by the checks themselves: without it, a command that opened no window would pass with
    // nothing verified.
    bool Mostrata = false;
    // A separate lambda returning nothing, because the ASSERT macros leave with a bare return,
    // which the callback returning int further down could not contain.
    auto Verifica = [&](TTrascoForm& f) {
        f.show();
        Mostrata = true;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Porting"));
        EXPECT_EQ(f.RibbonTrasco->ActiveTab(), f.RibbonTabInstallazione);
        EXPECT_EQ(f.PageControlTrasco->currentWidget()->objectName(), QStringLiteral("TabSheetInstallazione"));
        EXPECT_FALSE(f.ComboBoxUnitaDiRete->isEnabled());
        EXPECT_EQ(f.ComboBoxUnitaDiRete->count(), 0);
        EXPECT_FALSE(f.CheckBoxUnitaGiaPresente->isChecked());
        EXPECT_EQ(f.LabelInfoInstallazione->text(), QStringLiteral("Unità di installazione:"));
        EXPECT_TRUE(f.ButtonInterrompiTrasco->isEnabled());
        auto Voce = [&](const char* Nome) { return f.BarManagerTrasco->findChild<TBarItem*>(QLatin1String(Nome)); };
        ASSERT_NE(Voce("ButtonImportaF24"), nullptr);
        EXPECT_FALSE(Voce("ButtonImportaF24")->isEnabled());
        EXPECT_EQ(Voce("ButtonAvanzate")->Links().size(), 8);

        f.RibbonTrasco->SetActiveTab(f.RibbonTabVareduz);
        EXPECT_EQ(f.PageControlTrasco->currentWidget()->objectName(), QStringLiteral("TabSheetTrascoVareduz"));
        // Triggering the command does not return until the run ends, so whatever must be checked
        // during the run is done from this timer.
        QTimer Prova;
        Prova.setInterval(50);
        QObject::connect(&Prova, &QTimer::timeout, [&] {
            // The shell creates the file before it writes the pid, so an existing but empty file
            // means "not yet" and the next tick looks again.
            if (!QFileInfo::exists(FilePid) || LeggiFileTest(FilePid).trimmed().isEmpty())
                return;
            // Stopped before the checks so that they happen once, even if handling a dialog lets
            // further timer events through.
            Prova.stop();
            EXPECT_EQ(f.TreeListTrascoVareduz->topLevelItemCount(), 1);
            if (QTreeWidgetItem* Riga = f.TreeListTrascoVareduz->topLevelItem(0)) {
                EXPECT_EQ(Riga->text(0), QStringLiteral("Generazione telematici: prog0"));
                EXPECT_EQ(Riga->text(2), QStringLiteral("Elaborazione in corso..."));
                EXPECT_EQ(f.TreeListTrascoVareduz->currentItem(), Riga);
            }
            EXPECT_TRUE(f.ButtonInterrompiTrasco->isEnabled());
            f.RibbonTrasco->SetActiveTab(f.RibbonTabAltro);
            EXPECT_EQ(f.PageControlTrasco->currentWidget()->objectName(), QStringLiteral("TabSheetAltro"));
            EXPECT_TRUE(f.Dati.OperazioneInCorso);
            // A refused close leaves the window visible and adds the first of the three texts
            // compared below.
            f.reject();
            EXPECT_TRUE(f.isVisible());
            // Queued after the refused close, so that this "Si" goes to the question asked by
            // "Interrompi".
            RisponditoreTest().AccodaRisultato(RispostaSi);
            f.ButtonInterrompiTrasco->trigger();
        });
        Prova.start();
        Voce("ButtonEsportaTelematici")->trigger();
        // Reached only after the timer has interrupted the run, so these lines see the final
        // state.
        EXPECT_EQ(f.TreeListTrascoVareduz->topLevelItem(0)->text(2), QStringLiteral("Elaborazione interrotta"));
        EXPECT_FALSE(f.ButtonInterrompiTrasco->isEnabled());
        EXPECT_EQ(f.LabelInfoPortingVareduz->text(), QStringLiteral("Porting fiscali"));
        EXPECT_EQ(TestiDialoghi(), (QStringList{QStringLiteral("Attendere completamento operazioni"),
                                                QStringLiteral("Interrompere l'operazione corrente?"),
                                                QStringLiteral("Porting \"Telematici\" interrotta")}));

        // The management page's routines are reached from its widgets.
        f.RibbonTrasco->SetActiveTab(f.RibbonTabGestionale);
        EXPECT_EQ(f.PageControlTrasco->currentWidget()->objectName(), QStringLiteral("TabSheetTrascoGestionale"));
        // The archives are put straight into the data; the two rows asserted below appear in the
        // tree after the select-all command.
        f.Gestionale.Archivi = {{false, QStringLiteral("1"), QStringLiteral("Alfa"), {}, QStringLiteral("a.gdb"), {}},
                                {false, QStringLiteral("2"), QStringLiteral("Beta"), {}, QStringLiteral("b.gdb"), {}}};
        Voce("ButtonSelTutti")->trigger();
        ASSERT_EQ(f.TreeListTrascoGestionale->topLevelItemCount(), 2);
        EXPECT_EQ(f.TreeListTrascoGestionale->topLevelItem(1)->text(2), QStringLiteral("Beta"));
        EXPECT_EQ(f.TreeListTrascoGestionale->topLevelItem(1)->checkState(0), Qt::Checked);
        // The other direction: unticking a row in the tree writes back to the archive at the same
        // position and leaves its neighbour selected.
        f.TreeListTrascoGestionale->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        EXPECT_FALSE(f.Gestionale.Archivi[0].Selezione);
        EXPECT_TRUE(f.Gestionale.Archivi[1].Selezione);

        f.reject();
        EXPECT_FALSE(f.isVisible());
    };
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        // The cast to a reference throws if another dialog was opened, so a wrong window cannot
        // pass for the right one.
        Verifica(dynamic_cast<TTrascoForm&>(d));
        return int(QDialog::Rejected);
    });
    ServiziEsterni().ComandiMenuComune.value(50104)();
    EXPECT_TRUE(Mostrata);
}

} // namespace
