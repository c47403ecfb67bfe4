// The common menu and the tools tab as the user sees them: every tab, group and button with its
// command number, kind and image, compared with the menu of the model code "ZOV"; and the common
// and framework commands that answer without a database.

#include "framework/LibGlobals.h"
#include "framework/LibLoginForm.h"
#include "framework/LibRibbon.h"
#include "shell/LibComandi.h"
#include "shell/LibMainForm.h"
#include "shell/LibMenuComune.h"
#include "shell/LibSkin.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// One line per item: tab | group | caption | command | kind (L large, S small, D drop-down) |
// image; the items of a drop-down follow it with their caption prefixed by "> ".
QStringList Voci(const QString& Tab) {
    QStringList r;
    const TRibbonTab* t = TrovaRibbonTab(Tab);
    if (!t)
        return r;
    const auto riga = [&](const TRibbonToolbar* g, const TBarItem* i, const QString& prefisso) {
        const char* tipo = i->Tipo() == tbiBottoneGrande ? "L" : i->Tipo() == tbiBottone ? "S" : "D";
        return QStringList{Tab,
                           g->Caption(),
                           prefisso + i->text(),
                           QString::number(i->Comando()),
                           QString::fromLatin1(tipo),
                           QString::number(i->ImageIndex())}
            .join(QStringLiteral(" | "));
    };
    for (const TRibbonToolbar* g : t->Gruppi())
        for (const TBarItem* i : g->Links()) {
            r << riga(g, i, {});
            for (const TBarItem* s : i->Links())
                r << riga(g, s, QStringLiteral("> "));
        }
    return r;
}

const TRibbonToolbar* Gruppo(const QString& Tab, const QString& Caption) {
    const TRibbonTab* t = TrovaRibbonTab(Tab);
    for (const TRibbonToolbar* g : t ? t->Gruppi() : QList<TRibbonToolbar*>())
        if (g->Caption() == Caption)
            return g;
    return nullptr;
}

class TestMenuComune : public testing::Test {
protected:
    void SetUp() override {
        AzzeraPrgConf();
        InterfacciaPronta = true; // messages as while the program runs
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        PrgConf.AppInfo.SiglaTel = QStringLiteral("RPF25");
        PrgConf.AppInfo.ResRicevute = 202;
        PrgConf.SelDich.LabelCaption = QStringLiteral("Dichiarante");
        PrgConf.Copyright.CompanyName = QStringLiteral("Velmor");
        PrgConf.Copyright.Azienda = QStringLiteral("Velmor Software S.r.l.");
        CreateMainForm();
        // What the window says about a missing section file is the panel's business, not these tests'.
        RisponditoreTest().Azzera();
    }
    void TearDown() override {
        FreeMainForm();
        InterfacciaPronta = false;
    }

    static void CreaMenu() {
        CreaMenuStampe();
        CreaMenuTelematico();
        CreaMenuArchivi();
    }
};

} // namespace

TEST_F(TestMenuComune, TabelleDelMenuZOV) {
    CreaMenu();
    EXPECT_EQ(Voci(QStringLiteral("Stampe")),
              QStringList{"Stampe | Documenti | Apri cartella | 19907 | L | 4"});
    EXPECT_EQ(
        Voci(QStringLiteral("Telematico")),
        (QStringList{"Telematico | File telematici | FILE controllati | 9706 | S | 4",
                     "Telematico | File telematici | file NON controllati | 9707 | S | 4",
                     "Telematico | Intermediario | Attiva | 9701 | L | 160",
                     "Telematico | Intermediario | Informazioni | 9700 | L | 9",
                     "Telematico | Intermediario | Registro | 9702 | L | 6",
                     "Telematico | Altre funzionalità | Lettera Impegno | 9710 | L | 106",
                     "Telematico | Altre funzionalità | Firma dichiarazione | 9709 | L | 85",
                     "Telematico | Dodivezize Rivoriririro | Acquisisci ricevute | 9715 | L | 24",
                     "Telematico | Dodivezize Rivoriririro | File telematici | 0 | D | 94",
                     "Telematico | Dodivezize Rivoriririro | > Visualizzatore | 9703 | S | -1",
                     "Telematico | Dodivezize Rivoriririro | > Stampa file | 9711 | S | 27",
                     "Telematico | Dodivezize Rivoriririro | > Unione files telematici | 9878 | S | 111",
                     "Telematico | Sendora | Avvia Sendora | 9730 | S | 258",
                     "Telematico | Sendora | Preleva Ricevute | 9728 | S | 258",
                     "Telematico | Telematici | Aggiorna Controlli | 9740 | S | -1",
                     "Telematico | Telematici | Desktop telematico | 9745 | S | -1"}));
    EXPECT_EQ(Voci(QStringLiteral("Archivi")),
              (QStringList{"Archivi | Anagrafica unica | Inserimento Modifica | 9300 | L | 28",
                           "Archivi | Anagrafica unica | Elimina | 9304 | L | 80",
                           "Archivi | Dichiarante | Rinomina | 9205 | L | 39",
                           "Archivi | Dichiarante | Elimina  | 9303 | L | 80",
                           "Archivi | Operazioni su archivi | Esportazione  | 9406 | S | 48",
                           "Archivi | Operazioni su archivi | Importazione  | 9407 | S | 49",
                           "Archivi | Operazioni su archivi | Importazione da file esterno  | 9600 | L | 79",
                           "Archivi | Manutenzione | Archivi | 0 | D | 125",
                           "Archivi | Manutenzione | > Controllo elementi | 9204 | S | 52",
                           "Archivi | Stampe personalizzate | Generazione | 19906 | L | 114"}));
    // The last builder leaves its tab and last group for the product.
    EXPECT_EQ(TabMenuComune, TrovaRibbonTab(QStringLiteral("Archivi")));
    EXPECT_EQ(BarMenuComune, Gruppo(QStringLiteral("Archivi"), QStringLiteral("Stampe personalizzate")));
    // Without the sending product its group exists but stays hidden.
    EXPECT_TRUE(Gruppo(QStringLiteral("Telematico"), QStringLiteral("Sendora"))->isHidden());
    EXPECT_FALSE(Gruppo(QStringLiteral("Telematico"), QStringLiteral("Telematici"))->isHidden());
}

TEST_F(TestMenuComune, GruppiCondizionati) {
    const struct {
        const char* Nome;
        QString CompanyName;
        QString Azienda;
        qint32 ResRicevute;
        bool Dodivezize, Acquisisci, FileEsterno;
    } casi[] = {
        {"O iniziale", QStringLiteral("Orvane"), QStringLiteral("Orvane"), 202, true, true, true},
        {"senza ricevute", QStringLiteral("Velmor"), QStringLiteral("Velmor"), 0, true, false, true},
        {"nome vuoto", QString(), QString(), 202, false, false, true},
        {"altra iniziale", QStringLiteral("velmor"), QStringLiteral("Gamma"), 202, false, false, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        FreeMainForm();
        CreateMainForm();
        RisponditoreTest().Azzera();
        PrgConf.Copyright.CompanyName = c.CompanyName;
        PrgConf.Copyright.Azienda = c.Azienda;
        PrgConf.AppInfo.ResRicevute = c.ResRicevute;
        CreaMenu();
        EXPECT_EQ(Gruppo(QStringLiteral("Telematico"), QStringLiteral("Dodivezize Rivoriririro")) != nullptr,
                  c.Dodivezize);
        EXPECT_EQ(TrovaBarItem(MainForm->BarManager(), 9715) != nullptr, c.Acquisisci);
        EXPECT_EQ(TrovaBarItem(MainForm->BarManager(), 9600) != nullptr, c.FileEsterno);
    }
}

TEST_F(TestMenuComune, ComandoSconosciutoNonFaNulla) {
    for (qint32 c : {0, 1, 9999, 50004, 19908})
        EseguiComandoMenuComune(c);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EseguiComandoMenuComune(9703);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(QStringLiteral("non disponibile")));
}

TEST_F(TestMenuComune, MenuStrumenti) {
    PrgConf.UpgradeInfo.UrlFileIni = QStringLiteral("aggiornamenti.example/uptxt/set-ZOV-25-qz.txt");
    PrgConf.Impostazioni.Utente.CurrentSkin = 29;
    CreaMenuStrumenti();
    const QStringList voci = Voci(QStringLiteral("Strumenti"));
    ASSERT_EQ(voci.size(), 4 + 26);
    EXPECT_EQ(voci.mid(0, 4), (QStringList{"Strumenti | Impostazioni | Modifica | 50004 | L | 9",
                                           "Strumenti | Aggiornamenti | Ricerca | 50007 | L | 24",
                                           "Strumenti | Aggiornamenti | Apri cartella | 50009 | L | 4",
                                           "Strumenti | Aspetto | Tema | 50300 | D | 125"}));
    EXPECT_EQ(voci[4], "Strumenti | Aspetto | > Blu | 50301 | S | -1");
    EXPECT_EQ(voci[22], "Strumenti | Aspetto | > Office 2010 Nero | 50326 | S | -1");
    EXPECT_EQ(voci[28], "Strumenti | Aspetto | > Express style | 50329 | S | -1");
    // The current skin (29) is the one marked.
    EXPECT_EQ(voci[29], "Strumenti | Aspetto | > VS 2010 | 50330 | S | 96");

    // No update file: no update group.
    FreeMainForm();
    CreateMainForm();
    PrgConf.UpgradeInfo.UrlFileIni.clear();
    CreaMenuStrumenti();
    EXPECT_EQ(Gruppo(QStringLiteral("Strumenti"), QStringLiteral("Aggiornamenti")), nullptr);
}

TEST_F(TestMenuComune, Temi) {
    CreaMenuStrumenti();
    const auto marcati = [] {
        QList<qint32> r;
        for (const TBarItem* i : TrovaBarItem(MainForm->BarManager(), CMD_TEMA)->Links())
            if (i->ImageIndex() == ImmagineSegnoSpunta)
                r << i->Comando();
        return r;
    };
    EseguiComandoFramework(50302, 0);
    EXPECT_EQ(PrgConf.Impostazioni.Utente.CurrentSkin, 1);
    EXPECT_EQ(PrgConf.Impostazioni.Utente.CurrentSkinName, QStringLiteral("Black"));
    EXPECT_EQ(marcati(), QList<qint32>{50302});
    // A number without a skin keeps the name, is stored, and marks nothing.
    SetSkinGlb(20);
    EXPECT_EQ(PrgConf.Impostazioni.Utente.CurrentSkin, 20);
    EXPECT_EQ(PrgConf.Impostazioni.Utente.CurrentSkinName, QStringLiteral("Black"));
    EXPECT_TRUE(marcati().isEmpty());
    // Commands 50319 to 50325 choose nothing.
    EseguiComandoFramework(50320, 0);
    EXPECT_EQ(PrgConf.Impostazioni.Utente.CurrentSkin, 20);
    EseguiComandoFramework(50333, 0);
    EXPECT_EQ(PrgConf.Impostazioni.Utente.CurrentSkinName, QStringLiteral("Office2013White"));
}

// Command 50012 shows the statement to read, without a choice.
TEST_F(TestMenuComune, DichiarazioneDiResponsabilita) {
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        EXPECT_TRUE(dynamic_cast<TResponsabilitaForm&>(d).RadioButtonAccetto->isHidden());
        return int(QDialog::Rejected);
    });
    EseguiComandoFramework(CMD_RESPONSABILITA, 0);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{"ResponsabilitaForm"});
}

// The backup-folder suggestion: shown once unless extra folders exist; the check box silences it.
TEST_F(TestMenuComune, SuggerimentoPercorsiBackup) {
    PrgConf.Impostazioni.ApplicazioneUtente.RicordaInfoBackup = true;
    PrgConf.Impostazioni.Globale.PathBackupSupp[4] = QStringLiteral("/mnt/backup/");
    SuggerimentoPercorsiBackup();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_FALSE(PrgConf.Impostazioni.ApplicazioneUtente.RicordaInfoBackup);

    PrgConf.Impostazioni.Globale.PathBackupSupp[4].clear();
    PrgConf.Impostazioni.ApplicazioneUtente.RicordaInfoBackup = true;
    RisponditoreTest().AccodaRisposta({1, false});
    SuggerimentoPercorsiBackup();
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].TestoCasella, QStringLiteral("Non ricordarmelo più"));
    EXPECT_TRUE(PrgConf.Impostazioni.ApplicazioneUtente.RicordaInfoBackup);
    RisponditoreTest().AccodaRisposta({1, true});
    SuggerimentoPercorsiBackup();
    EXPECT_FALSE(PrgConf.Impostazioni.ApplicazioneUtente.RicordaInfoBackup);
}

// The applications-menu file is written once per executable: a file written by the same
// executable stays as it is, one written by an older one is rewritten.
TEST_F(TestMenuComune, FileMenuApplicazioni) {
    TCartellaTest cartella;
    PrgConf.Apps.FileNameMenu = cartella.Percorso(QStringLiteral("MenuApps-2025.txt"));
    PrgConf.FileSemaforo.NomeFile = cartella.Percorso(QStringLiteral("semaforo.txt"));
    PrgConf.AppInfo.UltimaModifica = QStringLiteral("10/03/2025");
    PrgConf.AppInfo.ExeName = QStringLiteral("zov");
    AggiornaFileMenuApp();
    TIniFile scritto(PrgConf.Apps.FileNameMenu);
    EXPECT_EQ(scritto.ReadString(QStringLiteral("$Globale"), QStringLiteral("DataUltModExe")),
              QStringLiteral("10/03/2025"));
    EXPECT_EQ(scritto.ReadString(QStringLiteral("ZOV"), QStringLiteral("Descr")),
              QStringLiteral("Persone Fisiche - 2025"));
    scritto.WriteString(QStringLiteral("Prova"), QStringLiteral("Segno"), QStringLiteral("1"));
    ASSERT_TRUE(scritto.Salva());

    AggiornaFileMenuApp();
    EXPECT_TRUE(TIniFile(PrgConf.Apps.FileNameMenu).SectionExists(QStringLiteral("Prova")));

    PrgConf.AppInfo.UltimaModifica = QStringLiteral("11/03/2025");
    AggiornaFileMenuApp();
    const TIniFile nuovo(PrgConf.Apps.FileNameMenu);
    EXPECT_FALSE(nuovo.SectionExists(QStringLiteral("Prova")));
    EXPECT_EQ(nuovo.ReadString(QStringLiteral("$Globale"), QStringLiteral("DataUltModExe")),
              QStringLiteral("11/03/2025"));
}
