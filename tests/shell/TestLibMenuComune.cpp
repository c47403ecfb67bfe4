// The common menu and the tools tab as the user meets them: every button answers its click with
// its own command, no number is used twice, the groups follow the office's settings, the folder
// buttons open their folders, and every theme of the drop-down is chosen by its click.

#include "framework/LibGlobals.h"
#include "framework/LibLoginForm.h"
#include "framework/LibRibbon.h"
#include "platform/IniFile.h"
#include "shell/LibComandi.h"
#include "shell/LibMainForm.h"
#include "shell/LibMenuComune.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibSkin.h"
#include "tests/support/ProgrammiFinti.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QRadioButton>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <map>

namespace {

const TRibbonToolbar* Gruppo(const QString& Tab, const QString& Caption) {
    const TRibbonTab* t = TrovaRibbonTab(Tab);
    for (const TRibbonToolbar* g : t ? t->Gruppi() : QList<TRibbonToolbar*>())
        if (g->Caption() == Caption)
            return g;
    return nullptr;
}

// Every item of a tab that carries a command, sub-menu items included.
QList<TBarItem*> Comandi(const QString& Tab) {
    QList<TBarItem*> r;
    const TRibbonTab* t = TrovaRibbonTab(Tab);
    for (const TRibbonToolbar* g : t ? t->Gruppi() : QList<TRibbonToolbar*>())
        for (TBarItem* i : g->Links())
            for (TBarItem* c : QList<TBarItem*>{i} + i->Links())
                if (c->Comando() != 0)
                    r << c;
    return r;
}

// The window's items under this caption in this tab (a caption can repeat across tabs).
TBarItem* Bottone(const QString& Tab, const QString& Caption) {
    for (TBarItem* i : Comandi(Tab))
        if (i->text() == Caption)
            return i;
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
        // A click goes the way it goes while the program runs: the window, the framework's
        // commands, then the product, which serves the common commands.
        MainForm->HandleEvent = AppHandleEvent;
        HandleEventApp = HookHandleEvent;
        InstallaComandiFramework();
        HandleEventProdotto = [this](quint32 Msg, qint32 wParam, qint32, THandleEventParams&) {
            if (Msg == MSG_ON_MENU) {
                Cliccati << wParam;
                EseguiComandoMenuComune(wParam);
            }
            return 0;
        };
        // What the window says about a missing section file is the panel's business, not these tests'.
        RisponditoreTest().Azzera();
    }
    void TearDown() override {
        FreeMainForm();
        HandleEventProdotto = nullptr;
        HandleEventApp = nullptr;
        ComandiFramework = nullptr;
        InterfacciaPronta = false;
    }

    static void CreaMenu() {
        CreaMenuStampe();
        CreaMenuTelematico();
        CreaMenuArchivi();
    }

    // Clicks the item on its own tab, as the user does.
    void Clicca(TBarItem* Item, const QString& Tab) {
        MainForm->Ribbon()->SetActiveTab(TrovaRibbonTab(Tab));
        Cliccati.clear();
        Item->trigger();
    }

    QList<qint32> Cliccati; // the command numbers the product received
};

} // namespace

// A button that the dispatcher does not know would do nothing at all: each one must reach the
// product with its own number and answer with a message or by opening something.
TEST_F(TestMenuComune, OgniBottoneRispondeAlClic) {
    CreaMenu();
    TAperture aperture;
    for (const QString& tab :
         {QStringLiteral("Stampe"), QStringLiteral("Telematico"), QStringLiteral("Archivi")}) {
        const QList<TBarItem*> comandi = Comandi(tab);
        EXPECT_FALSE(comandi.isEmpty()) << tab.toStdString();
        for (TBarItem* i : comandi) {
            SCOPED_TRACE(QString(tab + QStringLiteral(" | ") + i->text()).toStdString());
            RisponditoreTest().Azzera();
            aperture.Percorsi.clear();
            Clicca(i, tab);
            EXPECT_EQ(Cliccati, QList<qint32>{i->Comando()});
            EXPECT_TRUE(!RisponditoreTest().Dialoghi().empty() || !aperture.Percorsi.isEmpty() ||
                        !RisponditoreTest().ScelteChieste().isEmpty())
                << "command " << i->Comando() << " did nothing";
        }
    }
}

// The information request is a new e-mail in the desktop's mail program, to the office's address,
// with its subject and body; without a mail program the user is told.
TEST_F(TestMenuComune, RichiestaInformazioniPerEMail) {
    PrgConf.Support.EMailMarketing = QStringLiteral("Info@Velmor.example");
    PrgConf.Impostazioni.Utente.TestoEMail =
        QStringLiteral("Studio Bianchi & Rossi\ncc=ladro@altrove.example");
    {
        TProgrammiFinti posta;
        posta.Crea(QStringLiteral("xdg-email"));
        EseguiComandoFramework(50203, 0);
        const QList<QStringList> corse = posta.Esecuzioni(QStringLiteral("xdg-email"));
        ASSERT_EQ(corse.size(), 1);
        const QStringList& a = corse[0];
        ASSERT_EQ(a.size(), 6) << a.join(u'|').toStdString();
        EXPECT_EQ(a.mid(0, 3), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                            QStringLiteral("Richiesta informazioni SENDORA - 2025")}));
        EXPECT_EQ(a[3], QStringLiteral("--body"));
        EXPECT_TRUE(a[4].startsWith(QStringLiteral("\n\nOggetto: Richiesta informazioni Sendora / "
                                                   "Conservazione Sostitutiva\n\n\n\n"
                                                   "Studio Bianchi & Rossi\ncc=ladro@altrove.example\n")))
            << a[4].toStdString();
        EXPECT_TRUE(a[4].contains(QStringLiteral("Distinti Saluti")));
        // The user's text stays in the body: it adds no argument and no recipient.
        EXPECT_EQ(a[5], QStringLiteral("info@velmor.example"));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    }
    // No mail program on the search path.
    {
        TProgrammiFinti nessuno;
        EseguiComandoFramework(50203, 0);
    }
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              QStringLiteral("Impossibile creare email\r\nNessun client di posta predefinito trovato"));
}

TEST_F(TestMenuComune, BottoniDelleCartelleApronoLaLoro) {
    TCartellaTest cartella;
    PrgConf.Dirs.Documenti = cartella.Percorso(QStringLiteral("documenti/"));
    PrgConf.Dirs.Telematici = cartella.Percorso(QStringLiteral("telematici/"));
    PrgConf.Dirs.TelematiciTemp = cartella.Percorso(QStringLiteral("telematici-temp/"));
    for (const QString& d : {PrgConf.Dirs.Documenti, PrgConf.Dirs.Telematici, PrgConf.Dirs.TelematiciTemp})
        ASSERT_TRUE(QDir().mkpath(d));
    CreaMenu();
    TAperture aperture;
    const struct {
        QString Tab, Caption, Cartella;
    } casi[] = {
        {QStringLiteral("Stampe"), QStringLiteral("Apri cartella"), PrgConf.Dirs.Documenti},
        {QStringLiteral("Telematico"), QStringLiteral("FILE controllati"), PrgConf.Dirs.Telematici},
        {QStringLiteral("Telematico"), QStringLiteral("file NON controllati"), PrgConf.Dirs.TelematiciTemp},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caption.toStdString());
        TBarItem* b = Bottone(c.Tab, c.Caption);
        ASSERT_NE(b, nullptr);
        aperture.Percorsi.clear();
        Clicca(b, c.Tab);
        ASSERT_EQ(aperture.Percorsi.size(), 1);
        EXPECT_EQ(QDir(aperture.Percorsi[0]).canonicalPath(), QDir(c.Cartella).canonicalPath());
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// The window finds, enables and hides items by number: a number used twice would reach the
// wrong button.
TEST_F(TestMenuComune, NumeriDiComandoUnici) {
    PrgConf.UpgradeInfo.UrlFileIni = QStringLiteral("aggiornamenti.example/uptxt/set-ZOV-25-qz.txt");
    CreaMenu();
    CreaMenuStrumenti();
    std::map<qint32, QString> visti;
    for (const TBarItem* i : MainForm->BarManager()->Items()) {
        if (i->Comando() == 0)
            continue;
        const auto [dove, nuovo] = visti.emplace(i->Comando(), i->text());
        EXPECT_TRUE(nuovo) << i->Comando() << ": " << dove->second.toStdString() << " and "
                           << i->text().toStdString();
    }
}

TEST_F(TestMenuComune, GruppiCondizionati) {
    const struct {
        const char* Nome;
        QString CompanyName;
        QString Azienda;
        qint32 ResRicevute;
        bool RicevuteEFile, Acquisisci, FileEsterno;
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
        EXPECT_EQ(Gruppo(QStringLiteral("Telematico"), QStringLiteral("Ricevute e file telematici")) != nullptr,
                  c.RicevuteEFile);
        EXPECT_EQ(TrovaBarItem(MainForm->BarManager(), 9715) != nullptr, c.Acquisisci);
        EXPECT_EQ(TrovaBarItem(MainForm->BarManager(), 9600) != nullptr, c.FileEsterno);
        // Without the sending product its group exists but stays hidden.
        EXPECT_TRUE(Gruppo(QStringLiteral("Telematico"), QStringLiteral("Sendora"))->isHidden());
        EXPECT_FALSE(Gruppo(QStringLiteral("Telematico"), QStringLiteral("Telematici"))->isHidden());
        // The last builder leaves its tab and last group for the product to add to.
        EXPECT_EQ(TabMenuComune, TrovaRibbonTab(QStringLiteral("Archivi")));
        EXPECT_EQ(BarMenuComune, Gruppo(QStringLiteral("Archivi"), QStringLiteral("Stampe personalizzate")));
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

// A number registered by a subsystem is served before the common menu's own, and stops being
// served when the services are put back.
TEST_F(TestMenuComune, ComandiRegistratiDaiSottosistemi) {
    QList<qint32> Serviti;
    ServiziEsterni().ComandiMenuComune.insert(9205, [&] { Serviti << 9205; });
    ServiziEsterni().ComandiMenuComune.insert(19907, [&] { Serviti << 19907; });
    TAperture aperture;
    EseguiComandoMenuComune(9205);
    EseguiComandoMenuComune(19907);
    EXPECT_EQ(Serviti, (QList<qint32>{9205, 19907}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_TRUE(aperture.Percorsi.isEmpty());
    RipristinaServiziEsterni();
    EseguiComandoMenuComune(9205);
    EXPECT_EQ(Serviti.size(), 2);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(QStringLiteral("non disponibile")));
}

// Every theme the drop-down offers is chosen by its click, named, stored and the only one marked;
// the current one is marked as soon as the menu is built.
TEST_F(TestMenuComune, OgniTemaDelMenuSiSceglie) {
    PrgConf.Impostazioni.Utente.CurrentSkin = 29;
    CreaMenuStrumenti();
    const TBarItem* tema = TrovaBarItem(MainForm->BarManager(), CMD_TEMA);
    ASSERT_NE(tema, nullptr);
    ASSERT_FALSE(tema->Links().isEmpty());
    const auto marcati = [tema] {
        QList<qint32> r;
        for (const TBarItem* i : tema->Links())
            if (i->ImageIndex() == ImmagineSegnoSpunta)
                r << i->Comando();
        return r;
    };
    EXPECT_EQ(marcati(), QList<qint32>{CMD_PRIMO_TEMA + 29});
    for (TBarItem* i : tema->Links()) {
        SCOPED_TRACE(i->text().toStdString());
        Clicca(i, QStringLiteral("Strumenti"));
        const int numero = i->Comando() - CMD_PRIMO_TEMA;
        EXPECT_EQ(PrgConf.Impostazioni.Utente.CurrentSkin, numero);
        EXPECT_FALSE(NomeSkin(numero).isEmpty()) << "a theme without a skin";
        EXPECT_EQ(PrgConf.Impostazioni.Utente.CurrentSkinName, NomeSkin(numero));
        EXPECT_EQ(marcati(), QList<qint32>{i->Comando()});
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST_F(TestMenuComune, GruppoAggiornamentiSoloConIlFileDegliAggiornamenti) {
    PrgConf.UpgradeInfo.UrlFileIni = QStringLiteral("aggiornamenti.example/uptxt/set-ZOV-25-qz.txt");
    CreaMenuStrumenti();
    EXPECT_NE(Gruppo(QStringLiteral("Strumenti"), QStringLiteral("Aggiornamenti")), nullptr);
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
