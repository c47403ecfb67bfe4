// The windows a newcomer meets first, opened offscreen in the running program on a small screen
// (the run names it in ZOV_SCHERMO, "1024x600" or "1280x800"): none is larger than the screen's
// free area, their captions are Italian, grid columns are named as the user reads them, the
// settings page's captions do not cover each other and every box of the registry card has its
// label in sight.

#include "database/amministrazione/LibEditDbGridForm.h"
#include "database/amministrazione/LibListEditDBGridForm.h"
#include "framework/LibRibbon.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormVista.h"
#include "platform/IniFile.h"
#include "program/y317squote.h"
#include "shell/LibAccountLoginForm.h"
#include "shell/LibAccountsManagerForm.h"
#include "shell/LibConfigForm.h"
#include "shell/LibAlberoQuadri.h"
#include "shell/LibMainForm.h"
#include "taxpayers/LibBatchForm.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/ProgrammaTest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

std::string Descrivi(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The window, shown, lies with its frame inside the screen's free area.
void EntraNelloSchermo(QWidget& Finestra) {
    Finestra.show();
    QCoreApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(Finestra.frameGeometry()))
        << Finestra.windowTitle().toStdString() << ": " << Descrivi(Finestra.frameGeometry()) << " in "
        << Descrivi(area);
}

// The captions of a grid's columns as shown.
QStringList Intestazioni(const QAbstractItemView& Griglia) {
    QStringList t;
    const auto* v = qobject_cast<const QTableView*>(&Griglia);
    const QHeaderView* h = v ? v->horizontalHeader() : nullptr;
    if (!h || !Griglia.model())
        return t;
    for (int c = 0; c < Griglia.model()->columnCount(); ++c)
        if (!h->isSectionHidden(c))
            t << Griglia.model()->headerData(c, Qt::Horizontal).toString();
    return t;
}

// The column captions of the grid window that Apri opens; the window must fit the screen.
QStringList ColonneDellaGriglia(const std::function<void()>& Apri) {
    QStringList colonne;
    RisponditoreTest().AccodaFinestra([&colonne](QDialog& d) {
        EntraNelloSchermo(d);
        if (const auto* g = d.findChild<QTableView*>())
            colonne = Intestazioni(*g);
        return int(QDialog::Rejected);
    });
    Apri();
    return colonne;
}

// The visible captions and controls of a page, in the page's coordinates.
QList<QPair<QString, QRect>> ControlliVisibili(QWidget& Pagina) {
    QList<QPair<QString, QRect>> r;
    for (QWidget* w : Pagina.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&Pagina) || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                          qobject_cast<QLineEdit*>(w)))
            continue;
        const QString nome = qobject_cast<QLabel*>(w)            ? qobject_cast<QLabel*>(w)->text()
                             : qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                                 : w->objectName();
        r << qMakePair(nome, QRect(w->mapTo(&Pagina, QPoint(0, 0)), w->size()));
    }
    return r;
}

// No two of the page's captions and controls cover each other.
void NessunaSovrapposizione(QWidget& Pagina) {
    const auto controlli = ControlliVisibili(Pagina);
    for (int i = 0; i < controlli.size(); ++i)
        for (int j = i + 1; j < controlli.size(); ++j)
            EXPECT_FALSE(controlli[i].second.intersects(controlli[j].second))
                << "\"" << controlli[i].first.toStdString() << "\" " << Descrivi(controlli[i].second) << " e \""
                << controlli[j].first.toStdString() << "\" " << Descrivi(controlli[j].second);
}

} // namespace

class TestFinestre : public ProgrammaTest {
protected:
    void SetUp() override {
        if (SchermoRichiesto().isEmpty())
            GTEST_SKIP() << "runs only on a screen named by ZOV_SCHERMO";
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), SchermoRichiesto());
        ProgrammaTest::SetUp();
    }
};

namespace {

// Every text a window carries: its title, the captions of its labels, buttons, boxes and pages.
QStringList TestiDellaFinestra(const QWidget& Finestra) {
    QStringList t{Finestra.windowTitle()};
    for (const QObject* o : Finestra.findChildren<QObject*>()) {
        if (const auto* l = qobject_cast<const QLabel*>(o))
            t << l->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(o))
            t << b->text();
        else if (const auto* g = qobject_cast<const QGroupBox*>(o))
            t << g->title();
        else if (const auto* p = qobject_cast<const QTabWidget*>(o))
            for (int i = 0; i < p->count(); ++i)
                t << p->tabText(i);
        else if (const auto* a = qobject_cast<const QAction*>(o))
            t << a->text();
    }
    return t;
}

// The main window fits the screen, and the taxpayer list it opens names its columns as the user
// reads them.
void LaFinestraPrincipaleELElencoDeiDichiaranti() {
    EntraNelloSchermo(*MainForm);
    // The group and taxpayer boxes are not covered by their list buttons.
    NessunaSovrapposizione(*MainForm->EditDich->parentWidget());
    const QStringList colonne = ColonneDellaGriglia([] { MainForm->ApriDichiarante(); });
    ASSERT_FALSE(colonne.isEmpty()) << "the taxpayer list did not open";
    for (const QString& c : colonne)
        EXPECT_FALSE(c.contains(QLatin1Char('_'))) << c.toStdString();
}

// The windows of the settings, the accounts and the table administration speak Italian: each has
// its Italian title and captions, and none of the English or Windows texts they once showed comes
// back.
void DidascalieInItaliano() {
    struct TFinestraAttesa {
        const char* Nome;
        std::function<std::unique_ptr<QWidget>()> Crea;
        QString Titolo;
        QStringList Testi;
    };
    const TFinestraAttesa Finestre[] = {
        {"impostazioni",
         [] {
             auto f = std::make_unique<TConfigForm>();
             f->FormShow();
             return f;
         },
         QStringLiteral("Impostazioni"),
         {QStringLiteral("Account"), QStringLiteral("Percorsi supplementari di backup (Lato server; Es. /mnt/backup)")}},
        {"gestione account", [] { return std::make_unique<TAccountsManagerForm>(); },
         QStringLiteral("Gestione account"), {QStringLiteral("Account")}},
        {"accesso con account", [] { return std::make_unique<TAccountLoginForm>(); },
         QStringLiteral("Accesso con account"), {}},
        {"amministrazione delle tabelle", [] { return std::make_unique<TListEditDBGridForm>(); }, {},
         {QStringLiteral("SQL Debug")}},
    };
    const QStringList inglesi{QStringLiteral("Accounts"), QStringLiteral("Account login"),
                              QStringLiteral("Manager"), QStringLiteral("f:\\"),
                              // Another product's database, drives this system has not.
                              QStringLiteral("Bilanci_XBRL"), QStringLiteral("mappatura dischi"),
                              QStringLiteral("database(")};
    for (const TFinestraAttesa& f : Finestre) {
        SCOPED_TRACE(f.Nome);
        const std::unique_ptr<QWidget> finestra = f.Crea();
        EntraNelloSchermo(*finestra);
        const QStringList testi = TestiDellaFinestra(*finestra);
        if (!f.Titolo.isEmpty()) {
            EXPECT_EQ(finestra->windowTitle(), f.Titolo);
        }
        for (const QString& atteso : f.Testi)
            EXPECT_TRUE(testi.contains(atteso)) << atteso.toStdString() << " in " << testi.join(u'|').toStdString();
        for (const QString& testo : testi)
            for (const QString& inglese : inglesi)
                EXPECT_FALSE(testo.contains(inglese)) << testo.toStdString();
    }
}

void LAmministrazioneDelleTabelle() {
    TListEditDBGridForm elenco;
    EntraNelloSchermo(elenco);

    const QStringList colonne = ColonneDellaGriglia([] { ViewEditDBGridForm(GetNomeTabellaDaIdRes(0)); });
    // The registry's columns by the names its definition gives them.
    EXPECT_TRUE(colonne.contains(QStringLiteral("Cognome o denominazione"))) << colonne.join(u'|').toStdString();
    EXPECT_FALSE(colonne.contains(QStringLiteral("cogn_rag_s"))) << colonne.join(u'|').toStdString();
}

// The settings page "Generale": no caption or control covers another.
void ImpostazioniGenerali() {
    TConfigForm impostazioni;
    EntraNelloSchermo(impostazioni);
    impostazioni.PageControlImpostazioni->setCurrentWidget(impostazioni.TabGenerale);
    QCoreApplication::processEvents();
    NessunaSovrapposizione(*impostazioni.TabGenerale);
}

// The selection of "Prospetto quote Imp.Fam." fits the screen: its command groups go on to a new
// line where the screen is narrow.
void LaSelezioneDelProspettoQuote() {
    bool mostrata = false;
    RisponditoreTest().AccodaFinestra([&mostrata](QDialog& d) {
        mostrata = true;
        EntraNelloSchermo(d);
        return int(QDialog::Rejected);
    });
    ApriStampaModelloQuote();
    EXPECT_TRUE(mostrata);
}

// "Programmi installati" names each program as the user knows it.
void ProgrammiInstallatiPerNome() {
    QToolButton* programmi = nullptr;
    for (QToolButton* b : MainForm->findChildren<QToolButton*>())
        if (b->text().simplified() == QStringLiteral("Programmi installati"))
            programmi = b;
    ASSERT_NE(programmi, nullptr);
    TIniFile ini;
    ini.WriteString(QStringLiteral("*Dichiarativi"), QStringLiteral("1"), QStringLiteral("ZOV"));
    ini.WriteString(QStringLiteral("ZOV"), QStringLiteral("Descr"), QStringLiteral("Persone Fisiche - 2025"));
    ini.WriteString(QStringLiteral("ZOV"), QStringLiteral("ExeName"), QStringLiteral("zov"));
    ASSERT_TRUE(ini.SalvaSuFile(PrgConf.Apps.FileNameMenu));
    Q_EMIT programmi->menu()->aboutToShow();
    QStringList voci;
    for (const QAction* a : programmi->menu()->actions())
        if (!a->isSeparator())
            voci << a->text();
    EXPECT_EQ(voci, QStringList{QStringLiteral("Persone Fisiche - 2025")});
}

// The lists a newcomer meets name their columns as their definitions describe them, never by the
// columns' own names: the selection window of a print over the returns (as "Prospetto quote
// Imp.Fam." opens it) and the recent taxpayers.
void ColonneDalleDescrizioniDelleDefinizioni(const QString& Reale) {
    const QStringList grezzi{QStringLiteral("Integr8ter"), QStringLiteral("Integrvar"), QStringLiteral("Eventi2002"),
                             QStringLiteral("Rettvisto"),  QStringLiteral("Lastaccess"), QStringLiteral("Zonepostal")};
    const auto colonneDi = [](const std::function<void()>& Apri) {
        QStringList colonne;
        RisponditoreTest().AccodaFinestra([&colonne](QDialog& d) {
            // The window loads its rows once shown.
            QCoreApplication::processEvents();
            if (const auto* g = d.findChild<QTableView*>())
                colonne = Intestazioni(*g);
            return int(QDialog::Rejected);
        });
        Apri();
        return colonne;
    };
    const QStringList selezione = colonneDi([] {
        ViewBatchForm([](const QString&, bool, bool) { return 0; }, true, {}, GetNomeTabellaDaIdRes(3),
                      QStringLiteral("key1"), false, QStringLiteral("Selezione"), QStringLiteral("&Archivia stampa"),
                      false, true, true);
    });
    EXPECT_TRUE(selezione.contains(QStringLiteral("Dichiarazione integrativa art. 2, comma 8-ter")))
        << selezione.join(u'|').toStdString();
    MainForm->EditDich->setEditText(Reale);
    ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
    QToolButton* recenti = nullptr;
    for (QToolButton* b : MainForm->findChildren<QToolButton*>())
        if (b->text().simplified() == QStringLiteral("Dichiaranti recenti"))
            recenti = b;
    ASSERT_NE(recenti, nullptr);
    const QStringList ultimi = colonneDi([recenti] { recenti->click(); });
    EXPECT_TRUE(ultimi.contains(QStringLiteral("Ultimo accesso"))) << ultimi.join(u'|').toStdString();
    for (const QString& colonna : selezione + ultimi)
        for (const QString& grezzo : grezzi)
            EXPECT_NE(colonna.compare(grezzo, Qt::CaseInsensitive), 0) << colonna.toStdString();
}

// The section tree of the selected return shows the same states and counts after the user has
// looked at another tab and come back: the return is still the one selected.
void LAlberoDeiQuadriDopoUnAltraScheda(const QString& Reale) {
    MainForm->EditDich->setEditText(Reale);
    ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true)) << TestiDialoghi().join(u'|').toStdString();
    const auto stato = [] {
        QStringList righe;
        for (int g = 0; g < MainForm->TreeListQuadri->topLevelItemCount(); ++g) {
            const QTreeWidgetItem* gruppo = MainForm->TreeListQuadri->topLevelItem(g);
            for (int i = 0; i < gruppo->childCount(); ++i)
                righe << gruppo->child(i)->text(colDescrizione) + u'|' +
                             QString::number(ImmagineNodo(gruppo->child(i))) + u'|' +
                             gruppo->child(i)->text(colElementi);
        }
        return righe;
    };
    const QStringList prima = stato();
    ASSERT_FALSE(prima.isEmpty());
    // The columns' titles read whole beside the counts: "Elementi", never "Element".
    EXPECT_EQ(TitoliTagliati(*MainForm->TreeListQuadri), QStringList());
    EXPECT_TRUE(std::any_of(prima.cbegin(), prima.cend(), [](const QString& r) { return !r.endsWith(u'|'); }))
        << "no section of the return shows a count: " << prima.join(u'\n').toStdString();
    TRibbonTab* altra = nullptr;
    for (TRibbonTab* t : MainForm->Ribbon()->Tabs())
        if (t != MainForm->RibbonTabStatoQuadri && t->Visibile())
            altra = t;
    ASSERT_NE(altra, nullptr);
    MainForm->Ribbon()->SetActiveTab(altra);
    QCoreApplication::processEvents();
    EXPECT_FALSE(MainForm->PannelloSQVisibile());
    MainForm->RibbonMainFormApplicationMenuClick();
    QCoreApplication::processEvents();
    ASSERT_TRUE(MainForm->PannelloSQVisibile());
    EXPECT_EQ(PrgConf.CurrDich.CodFiscReale, Reale);
    EXPECT_EQ(stato(), prima);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'|').toStdString();
}

} // namespace

// The windows above are only looked at and closed: none writes what another one shows (the menu
// file of the installed programs, written last, is read by no other), so one start of the program
// serves them all, each in its own step with a fresh answerer.
TEST_P(TestFinestre, FinestreSoloGuardate) {
    const std::pair<const char*, void (*)()> Passi[] = {
        {"finestra principale ed elenco dei dichiaranti", LaFinestraPrincipaleELElencoDeiDichiaranti},
        {"didascalie in italiano", DidascalieInItaliano},
        {"amministrazione delle tabelle", LAmministrazioneDelleTabelle},
        {"impostazioni generali", ImpostazioniGenerali},
        {"selezione del prospetto quote", LaSelezioneDelProspettoQuote},
        {"programmi installati", ProgrammiInstallatiPerNome},
    };
    NelProgramma([&Passi] {
        for (const auto& [Nome, Passo] : Passi) {
            SCOPED_TRACE(Nome);
            RisponditoreTest().Azzera();
            Passo();
        }
    });
}

// The lists and the section tree of a selected return share a start as well: the tree's step
// selects the return again (nothing changes for a return already selected) and goes last, since
// it moves to another tab of the ribbon.
TEST_P(TestFinestre, ColonneEAlberoDelDichiaranteSelezionato) {
    NelProgramma([] {
        {
            SCOPED_TRACE("colonne dalle descrizioni delle definizioni");
            ColonneDalleDescrizioniDelleDefinizioni(Reale);
        }
        SCOPED_TRACE("albero dei quadri dopo un'altra scheda");
        RisponditoreTest().Azzera();
        LAlberoDeiQuadriDopoUnAltraScheda(Reale);
    });
}

// The registry card fits the screen, and every caption of its layout is in sight: the birth
// place's and each of the three phone numbers' among them.
TEST_P(TestFinestre, LaSchedaAnagrafica) {
    NelProgramma(
        [] {
            QStringList coperte, testi;
            RisponditoreTest().AccodaFinestra([&](QDialog& d) {
                EntraNelloSchermo(d);
                const auto* f = d.findChild<TFinestraMaskForm*>();
                if (!f) {
                    coperte << QStringLiteral("nessuna maschera");
                    return int(QDialog::Rejected);
                }
                coperte = ParoleCoperte(f->Form());
                for (const auto& g : f->Form().LayoutSezioni)
                    if (g->Pannello)
                        for (const auto& l : g->Pannello->Etichette)
                            testi << l->Caption.simplified();
                return int(QDialog::Rejected);
            });
            PrgConf.CurrDich.CodFiscReale = Reale;
            PrgConf.CurrDich.CodFiscEsteso = Reale;
            ServiziEsterni().ApriMaskAnagraficaUnica99();
            EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 1)
                << RisponditoreTest().FinestreMostrate().join(u'|').toStdString();
            EXPECT_EQ(coperte, QStringList());
            const QString tutti = testi.join(u'|');
            for (const char* didascalia : {"Comune di nascita", "Telefono", "Cellulare", "Fax"})
                EXPECT_TRUE(tutti.contains(QLatin1String(didascalia))) << didascalia;
        },
        true);
}

INSTANTIATE_TEST_SUITE_P(Motori, TestFinestre, testing::Values(mdSQLite, mdPostgreSQL), NomeMotoreTest);
