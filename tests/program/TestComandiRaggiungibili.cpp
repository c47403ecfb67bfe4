// The running program with every subsystem, offscreen on the screen the run names (ZOV_SCHERMO,
// "1280x800"): every command the program serves is reached by the user, from a button of the
// ribbon (or of its drop-downs), from a control of the settings window, or, for a short list,
// from where the reason beside it says; every button's command is served; and the windows the
// ribbon's commands open fit the screen.

#include "app/ServiziSottosistemi.h"
#include "framework/LibRibbon.h"
#include "masks/LibMaskFormVista.h"
#include "platform/IniFile.h"
#include "tests/support/PercorsiBuild.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibComandi.h"
#include "shell/LibConfigForm.h"
#include "shell/LibMainForm.h"
#include "shell/LibMenuComune.h"
#include "telematic/LibIntermediari.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/ProgrammaAvviatoTest.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <functional>

namespace {

// The commands that no button of this model's ribbon carries, and where the user meets them.
const struct {
    qint32 Comando;
    const char* Motivo;
} RaggiuntiAltrimenti[] = {
    {9009, "the 2013 surcharges grid: raised by the menus of other models of the family"},
    {9100, "the list of registered taxpayers by surname: raised by other models' menus"},
    {9102, "the same list by code: raised by other models' menus"},
    {9301, "the registry's other data: \"Altri dati\" of \"Anagrafica centrale\" opens them for the taxpayer"},
    {9307, "the rebuild of every compilation status: raised by other models' menus"},
    {9350, "the 2014 surcharges grid: raised by other models' menus"},
    {9503, "a help document: raised by other models' menus"},
    {9504, "a help document: raised by other models' menus"},
    {9505, "a help document: raised by other models' menus"},
    {9712, "the sendings' states: the register's receipts open them"},
    {9728, "the sending product's receipts: its group shows only where the product is installed"},
    {9729, "the sending product's login: asked by the export to the product"},
    {9730, "the sending product's start: its group shows only where the product is installed"},
    {50104, "the porting window: no item of this model carries it, a sender of the menu event raises it"},
};

// The buttons with a command in the ribbon's visible groups, drop-downs included.
QList<TBarItem*> VociSulNastro() {
    QList<TBarItem*> r;
    std::function<void(TBarItem*)> voce = [&](TBarItem* i) {
        if (!i->isVisible())
            return;
        if (i->Comando() != 0)
            r << i;
        for (TBarItem* l : i->Links())
            voce(l);
    };
    // Every tab counts: the return's tab is reached through the application button.
    for (const TRibbonTab* t : MainForm->Ribbon()->Tabs()) {
        for (const TRibbonToolbar* g : t->Gruppi())
            if (!g->isHidden())
                for (TBarItem* i : g->Links())
                    voce(i);
    }
    return r;
}

QSet<qint32> ComandiSulNastro() {
    QSet<qint32> r;
    for (const TBarItem* i : VociSulNastro())
        r.insert(i->Comando());
    return r;
}

QString Descrivi(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The common commands that a control of the settings window sends: each served command is
// replaced by a spy while every button of the window's pages is looked for by its caption.
QSet<qint32> ComandiDelleImpostazioni() {
    QSet<qint32> r;
    auto& comandi = ServiziEsterni().ComandiMenuComune;
    const auto originali = comandi;
    for (const qint32 c : ComandiMenuComuneServiti())
        comandi.insert(c, [&r, c] { r.insert(c); });
    {
        TConfigForm impostazioni;
        impostazioni.FormShow();
        // Only the buttons that open another window: the others change settings or run a backup.
        for (QPushButton* b : {impostazioni.ButtonSelezioneDatabase})
            b->click();
    }
    comandi = originali;
    return r;
}

// The names of the definitions' columns that are not also one of their descriptions, in lower
// case: a grid that titles a column by one ("Tipo utent" for tipo_utent) shows the raw name.
QSet<QString> NomiGrezziDelleColonne() {
    QSet<QString> nomi, descrizioni;
    const QDir modello(PercorsoSorgenti("/model"));
    for (const QString& f : modello.entryList({QStringLiteral("*.res")}, QDir::Files)) {
        TIniFile ini;
        if (!ini.CaricaDaFile(modello.filePath(f)))
            continue;
        for (const QString& s : ini.ReadSections()) {
            nomi.insert(s.toLower());
            descrizioni.insert(ini.ReadString(s, QStringLiteral("Descrizione")).toLower());
        }
    }
    for (const QString& d : descrizioni)
        nomi.remove(d);
    nomi.remove(QString());
    return nomi;
}

// The titles of a grid's visible columns that are the raw names of the definitions' columns
// (written with blanks or underscores, whole or cut to the column's length).
QStringList TitoliGrezzi(const QAbstractItemView& Vista, const QSet<QString>& Grezzi) {
    QStringList r;
    const QHeaderView* h = IntestazioneColonne(Vista);
    if (!h || !Vista.model())
        return r;
    for (int c = 0; c < Vista.model()->columnCount(); ++c) {
        const QString titolo = Vista.model()->headerData(c, Qt::Horizontal).toString();
        if (!h->isSectionHidden(c) && Grezzi.contains(titolo.toLower().replace(u' ', u'_')))
            r << titolo;
    }
    return r;
}

// What a window does not let the user read whole: its title, a mask's covered captions and
// narrow fields, the line edits and tabs, a grid's cut columns, its columns titled by raw names,
// with no title or with another's.
QStringList NonLeggibile(QWidget& Finestra, const QSet<QString>& Grezzi) {
    QStringList r = TitoloNonLeggibile(Finestra);
    for (const TFinestraMaskForm* f : Finestra.findChildren<TFinestraMaskForm*>())
        r << ParoleCoperte(f->Form()) << CampiTroncati(f->Form());
    r << CaselleTagliate(Finestra) << SchedeTagliate(Finestra);
    for (const QAbstractItemView* v : Finestra.findChildren<QAbstractItemView*>())
        if (v->isVisible())
            r << ColonneTagliate(*v) << TitoliTagliati(*v) << TitoliGrezzi(*v, Grezzi) << TitoliDoppiOVuoti(*v);
    return r;
}

// The ribbon's buttons, on every tab, whose caption is cut (narrower than the button needs).
QStringList PulsantiTagliati() {
    QStringList r;
    MainForm->show();
    for (TRibbonTab* t : MainForm->Ribbon()->Tabs()) {
        if (!t->Visibile())
            continue;
        MainForm->Ribbon()->SetActiveTab(t);
        QCoreApplication::processEvents();
        t->layout()->activate();
        for (const QToolButton* b : t->findChildren<QToolButton*>())
            if (b->isVisible() && b->width() < b->sizeHint().width())
                r << t->Caption() + QStringLiteral(": ") + b->text().simplified() + QStringLiteral(" %1 < %2").arg(b->width()).arg(b->sizeHint().width());
    }
    return r;
}

} // namespace

class TestComandiRaggiungibili : public ProgrammaTest {
protected:
    void SetUp() override {
        if (SchermoRichiesto().isEmpty())
            GTEST_SKIP() << "runs only on a screen named by ZOV_SCHERMO";
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), SchermoRichiesto());
        // The subsystems as the program's own start registers them.
        RegistraServiziSottosistemi();
        ProgrammaTest::SetUp();
    }
    void TearDown() override {
        ProgrammaTest::TearDown();
        RipristinaServiziProgramma();
    }
};

// Each command served, common or the product's, has a way in once a return is selected (the
// buttons of "Avanzate" serve the selected return); the list of the others holds only commands
// that are served and that no button carries.
TEST_P(TestComandiRaggiungibili, OgniComandoHaUnaVia) {
    NelProgramma([] {
        MainForm->EditDich->setEditText(Reale);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
        const QSet<qint32> nastro = ComandiSulNastro();
        const QSet<qint32> impostazioni = ComandiDelleImpostazioni();
        EXPECT_TRUE(impostazioni.contains(9206)) << "\"Selezione database\" of the settings";
        const QList<qint32> serviti = ComandiMenuComuneServiti() + ComandiProgrammaServiti();
        QSet<qint32> altrimenti;
        for (const auto& a : RaggiuntiAltrimenti) {
            altrimenti.insert(a.Comando);
            EXPECT_TRUE(serviti.contains(a.Comando)) << a.Comando << " is no longer served: " << a.Motivo;
            EXPECT_FALSE(nastro.contains(a.Comando)) << a.Comando << " has a button now: " << a.Motivo;
        }
        for (const qint32 c : serviti)
            EXPECT_TRUE(nastro.contains(c) || impostazioni.contains(c) || altrimenti.contains(c))
                << "command " << c << " is served but no button, menu item or setting reaches it";
        // The administration commands that had no way in.
        for (const qint32 c : {9206, 9302})
            EXPECT_TRUE(nastro.contains(c)) << c;
    });
}

// The converse: every button of the ribbon (drop-downs, hidden groups and every tab included) sends a command
// that a routine serves, the product's or the common menu's as the subsystems registered them;
// numbers from 50000 on are the main window's and the framework's own, served before the product
// sees the event. A command left unregistered would make its button do nothing.
TEST_P(TestComandiRaggiungibili, OgniBottoneHaUnaRoutine) {
    NelProgramma([] {
        MainForm->EditDich->setEditText(Reale);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
        const QList<qint32> serviti = ComandiMenuComuneServiti() + ComandiProgrammaServiti();
        // Hidden groups too: they show where the sending product is installed.
        QStringList senzaRoutine;
        std::function<void(const TBarItem*)> voce = [&](const TBarItem* i) {
            if (i->Comando() != 0 && i->Comando() < 50000 && !serviti.contains(i->Comando()))
                senzaRoutine << QString::number(i->Comando()) + u' ' + i->text();
            for (const TBarItem* l : i->Links())
                voce(l);
        };
        int bottoni = 0;
        for (const TRibbonTab* t : MainForm->Ribbon()->Tabs())
            for (const TRibbonToolbar* g : t->Gruppi())
                for (const TBarItem* i : g->Links()) {
                    voce(i);
                    ++bottoni;
                }
        EXPECT_GT(bottoni, 40) << "the ribbon was not built";
        EXPECT_EQ(senzaRoutine, QStringList());
    });
}

// Every window a button of the ribbon opens, through the answerer or shown on its own, lies inside
// the screen's free area and is read whole, its title included, with an intermediary of the
// office active (its pick list shows a tax code, the main window's title names it). The themes
// only repaint the main window.
TEST_P(TestComandiRaggiungibili, OgniFinestraDeiComandiEntraNelloSchermo) {
    NelProgramma([] {
        TAperture aperture;
        const QString intermediario = QStringLiteral("BNCLCU80A01H501W");
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(IdResIntermediari), {"key1", "cognome", "nome", "tipo_utent"},
                                      {intermediario, QStringLiteral("BIANCHI"), QStringLiteral("LUCA"), QStringLiteral("10")}));
        ASSERT_TRUE(CaricaIntermediarioAttivo(intermediario));
        RisponditoreTest().Azzera();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QStringList fuori;
        const QSet<QString> grezzi = NomiGrezziDelleColonne();
        QStringList illeggibili;
        const auto guarda = [&](QWidget& w, const QString& Comando) {
            if (!area.contains(w.frameGeometry()))
                fuori << Comando + QStringLiteral(": ") + w.windowTitle() + u' ' + Descrivi(w.frameGeometry());
            for (const QString& d : NonLeggibile(w, grezzi))
                illeggibili << Comando + QStringLiteral(": ") + d;
        };
        for (TBarItem* i : VociSulNastro()) {
            if (i->Comando() >= CMD_TEMA && i->Comando() < CMD_PRIMO_VIDEO)
                continue;
            const QString comando = QString::number(i->Comando()) + u' ' + i->text();
            SCOPED_TRACE(comando.toStdString());
            RisponditoreTest().Azzera();
            for (int n = 0; n < 8; ++n)
                RisponditoreTest().AccodaFinestra([&](QDialog& d) {
                    d.show();
                    QCoreApplication::processEvents();
                    guarda(d, comando);
                    return int(QDialog::Rejected);
                });
            i->trigger();
            QCoreApplication::processEvents();
            for (const QString& d : TitoliMessaggiNonLeggibili(RisponditoreTest().Dialoghi()))
                illeggibili << comando + QStringLiteral(": ") + d;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != MainForm && w->isVisible() && !qobject_cast<QMenu*>(w)) {
                    guarda(*w, comando);
                    w->close();
                }
        }
        EXPECT_EQ(fuori, QStringList());
        EXPECT_EQ(illeggibili, QStringList());
        EXPECT_EQ(TitoloNonLeggibile(*MainForm), QStringList());
        EXPECT_EQ(PulsantiTagliati(), QStringList());
    });
}

INSTANTIATE_TEST_SUITE_P(Motori, TestComandiRaggiungibili, testing::Values(mdSQLite, mdPostgreSQL),
                         NomeMotoreTest);
