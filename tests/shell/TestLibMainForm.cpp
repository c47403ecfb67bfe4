// The main window's command entry and dispatcher, with a recording handler in place of the
// framework's, and the ribbon builders it stands on.

#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "framework/LibRibbon.h"
#include "platform/Ambiente.h"
#include "shell/LibMainForm.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace {

struct TEvento {
    quint32 Msg;
    qint32 wParam, lParam;
    friend bool operator==(const TEvento&, const TEvento&) = default;
};

// The texts of the dialogs shown so far, for failure messages.
std::string Dialoghi() {
    QStringList t;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        t << d.Testo;
    return t.join(QStringLiteral(" | ")).toStdString();
}

void PrintTo(const TEvento& e, std::ostream* os) {
    *os << '(' << e.Msg << ',' << e.wParam << ',' << e.lParam << ')';
}

class TestMainForm : public testing::Test {
protected:
    void SetUp() override {
        AzzeraPrgConf();
        InterfacciaPronta = true; // messages as while the program runs
        PrgConf.SelDich.LabelCaption = QStringLiteral("Dichiarante");
        PrgConf.SelDich.IdRes = 3;
        PrgConf.NomeFileLogEccezioni = Cartella.Percorso(QStringLiteral("ErrorLog_ZOV_2025.txt"));
        CreateMainForm();
        // What the window says about a missing section file is the panel's business, not these tests'.
        RisponditoreTest().Azzera();
        MainForm->HandleEvent = [this](quint32 Msg, qint32 w, qint32 l, THandleEventParams&) -> qint32 {
            Eventi << TEvento{Msg, w, l};
            if (Eccezione)
                throw std::runtime_error("errore del prodotto");
            return 7;
        };
        Prova = AddRibbonTab(QStringLiteral("Prova"), true);
        TRibbonToolbar* g = AddRibbonGroup(Prova, QStringLiteral("Gruppo"), true);
        Bottone = AddBarButton(g, QStringLiteral("Comando"), 777, 1, true, false, false, 2, {});
        Bottone->Tag = 5;
    }
    void TearDown() override {
        FreeMainForm();
        InterfacciaPronta = false;
    }

    // The "Compilazione" tab with its panel open, as after a click on the application button.
    static void ApriCompilazione() { MainForm->ApriStatoQuadri(); }
    static void ApriProva(TRibbonTab* Tab) {
        MainForm->ChiudiPannelloSQ();
        MainForm->Ribbon()->SetActiveTab(Tab);
    }

    TCartellaTest Cartella;
    QList<TEvento> Eventi;
    bool Eccezione = false;
    TRibbonTab* Prova = nullptr;
    TBarItem* Bottone = nullptr;
};

} // namespace

TEST_F(TestMainForm, ClickSuVoceSenzaComandoNonFaNulla) {
    ApriCompilazione();
    MainForm->BarManagerMainFormClickItem(MainForm->ButtonNuovaAU);
    EXPECT_TRUE(Eventi.isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty())
        << "a validation ran for an item without a command: " << Dialoghi();
}

TEST_F(TestMainForm, ClickConvalidaSoloInCompilazione) {
    ApriCompilazione();
    MainForm->EditDich->setEditText(QString());
    MainForm->BarManagerMainFormClickItem(Bottone);
    EXPECT_TRUE(Eventi.isEmpty()) << "the command ran without a valid taxpayer";
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(QStringLiteral("Dichiarante")));

    RisponditoreTest().Azzera();
    ApriProva(Prova);
    ASSERT_FALSE(MainForm->PannelloSQVisibile());
    MainForm->BarManagerMainFormClickItem(Bottone);
    EXPECT_EQ(Eventi, QList<TEvento>{TEvento({MSG_ON_MENU, 777, 5})});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_TRUE(MainForm->Ribbon()->ShowTabGroups()) << "the tab groups stay hidden after the command";
}

// A command of another tab runs with that tab's groups in sight and the ribbon disabled, so that a
// dialog it opens has the ribbon behind it as the user left it; the ribbon takes clicks again once
// the command has ended, also when the product failed.
TEST_F(TestMainForm, ComandoDiUnAltraSchedaConIGruppiInVistaDisabilitati) {
    MainForm->show();
    ApriProva(Prova);
    TRibbonToolbar* gruppo = Prova->Gruppi().value(0);
    ASSERT_TRUE(gruppo);
    struct TDurante {
        bool GruppiInVista = false, GruppoVisibile = false, NastroAbilitato = true;
    };
    for (const bool eccezione : {false, true}) {
        SCOPED_TRACE(eccezione ? "the product fails" : "the command ends");
        Eccezione = eccezione;
        std::optional<TDurante> durante;
        MainForm->HandleEvent = [&](quint32, qint32, qint32, THandleEventParams&) -> qint32 {
            durante = TDurante{MainForm->Ribbon()->ShowTabGroups(), gruppo->isVisible(),
                               MainForm->Ribbon()->isEnabled()};
            if (Eccezione)
                throw std::runtime_error("errore del prodotto");
            return 7;
        };
        MainForm->BarManagerMainFormClickItem(Bottone);
        ASSERT_TRUE(durante) << "the command did not reach the product";
        EXPECT_TRUE(durante->GruppiInVista);
        EXPECT_TRUE(durante->GruppoVisibile);
        EXPECT_FALSE(durante->NastroAbilitato);
        EXPECT_TRUE(MainForm->Ribbon()->isEnabled());
        EXPECT_TRUE(gruppo->isVisible());
    }
}

TEST_F(TestMainForm, ComandiCheNonPassanoOltre) {
    // The state commands need a current taxpayer; without one they end here.
    for (qint32 c : {50055, 50056})
        EXPECT_EQ(MainForm->InviaEvento(MSG_ON_MENU, c, 0), 0);
    // The section-state refresh only while the panel shows a taxpayer.
    EXPECT_EQ(MainForm->InviaEvento(MSG_STATO_QUADRI, 50058, 0), 0);
    EXPECT_TRUE(Eventi.isEmpty());
    EXPECT_EQ(MainForm->InviaEvento(MSG_STATO_QUADRI, 50059, 0), 7);
    EXPECT_EQ(MainForm->InviaEvento(MSG_ON_MENU, 50319, 3), 7);
    EXPECT_EQ(Eventi, (QList<TEvento>{{MSG_STATO_QUADRI, 50059, 0}, {MSG_ON_MENU, 50319, 3}}));
}

// "Porting" (50104) opens what the imports put in its slot, and says "non disponibile" without it.
TEST_F(TestMainForm, ComandoPortingDalloSlot) {
    MainForm->InviaEvento(MSG_ON_MENU, 50104, 0);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.startsWith(QStringLiteral("Porting: "))) << Dialoghi();
    int Aperture = 0;
    ServiziEsterni().ComandiMenuComune.insert(50104, [&Aperture] { ++Aperture; });
    RisponditoreTest().Azzera();
    MainForm->InviaEvento(MSG_ON_MENU, 50104, 0);
    RipristinaServiziEsterni();
    EXPECT_EQ(Aperture, 1);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Dialoghi();
}

TEST_F(TestMainForm, EccezioneDelProdottoRiportata) {
    Eccezione = true;
    EXPECT_EQ(MainForm->InviaEvento(MSG_ON_MENU, 777, 5), -1);
    QFile log(PrgConf.NomeFileLogEccezioni);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString testo = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(testo.contains(QStringLiteral("DoHandleEvent (TMainForm)")));
    for (const char* riga : {"Msg: 80", "WParam: 777", "LParam: 5"})
        EXPECT_TRUE(testo.contains(QLatin1String(riga))) << riga;
}

TEST_F(TestMainForm, DichiarazioneVerificataBloccaAnagrafica) {
    MainForm->InviaEvento(MSG_DICHIARAZIONE_VERIFICATA, 1, 0);
    for (qint32 c = 50061; c <= 50064; ++c)
        EXPECT_FALSE(TrovaBarItem(MainForm->BarManager(), c)->isEnabled()) << c;
    MainForm->InviaEvento(MSG_DICHIARAZIONE_VERIFICATA, 0, 0);
    for (qint32 c = 50061; c <= 50064; ++c)
        EXPECT_TRUE(TrovaBarItem(MainForm->BarManager(), c)->isEnabled()) << c;
}

TEST_F(TestMainForm, ComprimiEspandiLista) {
    MainForm->InviaEvento(MSG_ON_MENU, 50057, 0);
    EXPECT_EQ(MainForm->ButtonComprimi->text(), QStringLiteral("Espandi lista"));
    MainForm->InviaEvento(MSG_ON_MENU, 50057, 0);
    EXPECT_EQ(MainForm->ButtonComprimi->text(), QStringLiteral("Comprimi lista"));
}

TEST_F(TestMainForm, CodiceComandoNascosto) {
    const struct {
        const char* Testo;
        int Pulsante; // 1 OK, 2 Annulla
        bool Inviato;
    } casi[] = {{"19", 1, true}, {"0", 1, false}, {"", 1, false}, {"abc", 1, false}, {"19", 2, false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Testo);
        Eventi.clear();
        RisponditoreTest().AccodaFinestra([&c](QDialog& d) {
            static_cast<TInputMessaggioForm&>(d).EditInput->setCurrentText(QString::fromLatin1(c.Testo));
            return c.Pulsante;
        });
        MainForm->ComandoNascosto();
        EXPECT_EQ(Eventi,
                  c.Inviato ? QList<TEvento>{TEvento({MSG_COMANDO_NASCOSTO, 19, 0})} : QList<TEvento>{});
    }
}

TEST_F(TestMainForm, CtrlShiftF12ApreLaManutenzioneTabelleSoloSeAutorizzata) {
    const auto Premi = [] {
        for (QShortcut* s : MainForm->findChildren<QShortcut*>())
            if (s->key() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12))
                Q_EMIT s->activated();
    };
    const QString Manutenzione = QStringLiteral("Manutenzione tabelle");
    // Off by default: the service unlock is asked first, and cancelling it opens nothing.
    ASSERT_FALSE(PrgConf.Impostazioni.SuDisco.Sviluppatore);
    Premi();
    EXPECT_FALSE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_FALSE(RisponditoreTest().FinestreMostrate().contains(Manutenzione));
    RisponditoreTest().Azzera();
    PrgConf.Impostazioni.SuDisco.Sviluppatore = true;
    Premi();
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{Manutenzione});
}

TEST_F(TestMainForm, MessaggiPrivati) {
    MainForm->MessaggioPrivato(WM_MAINFORM_DOPO_SHOW);
    MainForm->MessaggioPrivato(WM_MAINFORM_MODIFICA_AU, 4, 9);
    MainForm->MessaggioPrivato(WM_MAINFORM_STATO_QUADRI, 50059, 2);
    EXPECT_EQ(Eventi, (QList<TEvento>{{MSG_MODIFICA_AU, 4, 9}, {MSG_STATO_QUADRI, 50059, 2}}));
}

// The ribbon builders.
TEST_F(TestMainForm, BarreEMenu) {
    TRibbonTab* a = AddRibbonTab(QStringLiteral("Telematico"), true);
    TRibbonTab* b = AddRibbonTab(QStringLiteral("TELEMATICO"), true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->Caption(), QStringLiteral("TELEMATICO"));

    TRibbonToolbar* g = AddRibbonGroup(a, QStringLiteral("G"), true);
    EXPECT_EQ(AddBarButton(g, QString(), 1, 3, true, false, false, 2, {})->Stile, sbiStandard);
    EXPECT_EQ(AddBarButton(g, QStringLiteral("x"), 2, -1, true, false, false, 2, {})->Stile, sbiStandard);
    EXPECT_EQ(AddBarButton(g, QStringLiteral("x"), 3, 3, true, false, false, 2, {})->Stile,
              sbiCaptionEImmagine);
    TBarItem* menu = AddBarSubItem(g, QStringLiteral("Menu"), 0, 4, true, false, {});
    EXPECT_EQ(AddBarButton(menu, QStringLiteral("voce"), 4, 1, true, false, false, 2, {})->Tipo(),
              tbiBottone);

    // Invalid parents build nothing, and so does everything built on them.
    EXPECT_EQ(AddRibbonGroup(nullptr, QStringLiteral("G"), true), nullptr);
    EXPECT_EQ(AddBarButton(nullptr, QStringLiteral("x"), 5, 1, true, true, true, 2, {}), nullptr);
    EXPECT_EQ(AddBarButton(Bottone, QStringLiteral("x"), 5, 1, true, true, true, 2, {}), nullptr);

    // Two items with the same number: only the first in the manager's order changes.
    TBarItem* primo = AddBarButton(g, QStringLiteral("p"), 900, 1, true, true, true, 2, {});
    TBarItem* secondo = AddBarButton(g, QStringLiteral("s"), 900, 1, true, true, true, 2, {});
    EXPECT_TRUE(EnableBarItem(MainForm->BarManager(), 900, false));
    EXPECT_FALSE(primo->isEnabled());
    EXPECT_TRUE(secondo->isEnabled());
    EXPECT_FALSE(EnableBarItem(MainForm->BarManager(), 901, false));
    EXPECT_TRUE(ShowBarItem(MainForm->BarManager(), 900, false));
    EXPECT_FALSE(primo->isVisible());
    EXPECT_FALSE(ShowBarItem(MainForm->BarManager(), 900, true)) << "answers the previous visibility";

    ClearPopupMenu(menu);
    EXPECT_TRUE(menu->Links().isEmpty());
    EXPECT_EQ(TrovaBarItem(MainForm->BarManager(), 4), nullptr);
}

// A product without groups shows none of the group commands (they could only say that no group
// is chosen); one with groups shows them under its own caption.
TEST_F(TestMainForm, ComandiDeiGruppiSoloConIGruppi) {
    for (const bool gruppi : {false, true}) {
        PrgConf.SelGruppo.Visibile = gruppi;
        PrgConf.SelGruppo.LabelCaption = QStringLiteral("Sostituto");
        MainForm->InitSelezioneGruppo();
        EXPECT_EQ(!MainForm->BarGruppo->isHidden(), gruppi);
        EXPECT_EQ(MainForm->ButtonApriAnagraficaUnicaGruppo->isVisible(), gruppi);
        EXPECT_EQ(MainForm->ButtonApriAnagraficaUnicaAltroGruppo->isVisible(), gruppi);
        EXPECT_EQ(!MainForm->EditGruppo->isHidden(), gruppi);
    }
    EXPECT_EQ(MainForm->BarGruppo->Caption(), QStringLiteral("Sostituto"));
}

// On a small screen (the offscreen one is 800 x 800) the window fits the screen's free area, frame
// included: no edge is cut.
TEST_F(TestMainForm, FinestraEntraNelloSchermo) {
    const QRect schermo = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(schermo.width(), 1320) << "the test needs a screen narrower than the window";
    MainForm->setWindowState(Qt::WindowNoState);
    MainForm->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(schermo.contains(MainForm->frameGeometry()))
        << MainForm->frameGeometry().width() << "x" << MainForm->frameGeometry().height();
}

// The Print Screen key, with the user's setting on, makes a PDF of the screen in the temporary
// folder and opens it; with the setting off it does nothing.
TEST_F(TestMainForm, StampaSchermoInPdf) {
    PrgConf.Dirs.Temp = Cartella.Percorso(QStringLiteral("temp/"));
    ASSERT_TRUE(QDir().mkpath(PrgConf.Dirs.Temp));
    FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15)));
    PrgConf.Impostazioni.Utente.PrintScreen = false;
    EXPECT_TRUE(MainForm->StampaSchermo().isEmpty());
    EXPECT_TRUE(QDir(PrgConf.Dirs.Temp).isEmpty());

    PrgConf.Impostazioni.Utente.PrintScreen = true;
    MainForm->show();
    TAperture aperture;
    const QString pdf = MainForm->StampaSchermo();
    FissaAdesso(std::nullopt);
    ASSERT_FALSE(pdf.isEmpty()) << (RisponditoreTest().Dialoghi().empty()
                                        ? std::string()
                                        : RisponditoreTest().Dialoghi()[0].Testo.toStdString());
    EXPECT_EQ(QFileInfo(pdf).path() + u'/', PrgConf.Dirs.Temp);
    EXPECT_TRUE(QFileInfo(pdf).fileName().endsWith(QStringLiteral(".pdf")));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_EQ(aperture.Percorsi, QStringList{pdf});
}
