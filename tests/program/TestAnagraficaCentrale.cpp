// The central registry in the running program, on both engines: the taxpayer panel, the ribbon's
// archive commands and the product's dispatcher open the registry masks, and the card viewer hands
// a card over to the registry mask through the main window. Masks run headless, dialogs are
// answered by the test.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibRibbon.h"
#include "shell/LibMainForm.h"
#include "shell/LibMenuComune.h"
#include "shell/LibServiziEsterni.h"
#include "program/Y317Prg.h"
#include "tests/support/AvvioTest.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <memory>

namespace {

const QString Reale = QStringLiteral("RSSMRA45C12F205C");
const QString SenzaScheda = QStringLiteral("BNCLCU90E45L219J");

} // namespace

class TestAnagraficaCentrale : public AvvioTest, public testing::WithParamInterface<TMotoreDB> {
protected:
    void SetUp() override {
        AvvioTest::SetUp();
        InstallaServiziProdotto();
        if (GetParam() != mdPostgreSQL)
            return;
        if (!DatabaseTest::PostgreSQLDisponibile())
            GTEST_SKIP() << "PostgreSQL non disponibile (ZOV_PG_HOST non impostato)";
        UsaPostgreSQL();
    }
    void TearDown() override {
        RipristinaServiziEsterni();
        AvvioTest::TearDown();
    }

    // Starts the program and runs Prova in its message loop, with the return of Reale and its
    // registry card (ROSSI MARIO) and the masks shown headless.
    void NelProgramma(const std::function<void()>& Prova) {
        Registrazione.AlCiclo = [&Prova] {
            TVistaMaskFormTest::Installa();
            const QVariantList nominativo = {Reale, QStringLiteral("ROSSI"), QStringLiteral("MARIO")};
            ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s", "nome"}, nominativo));
            ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(3), {"key1", "cognome", "nome"}, nominativo));
            RisponditoreTest().Azzera();
            Prova();
            TVistaMaskFormTest::Disinstalla();
        };
        Avvia({});
        EXPECT_TRUE(Registrazione.CicloEseguito);
    }

    // The next Quante mask windows record themselves in Aperte as their IdRes and the code they
    // show first.
    static std::shared_ptr<QStringList> RegistraMaschere(int Quante) {
        auto aperte = std::make_shared<QStringList>();
        for (int i = 0; i < Quante; ++i)
            TVistaMaskFormTest::Accoda([aperte](TMaskForm& F, TVistaMaskFormTest&) {
                *aperte << QString::number(F.CurrIdRes) + u' ' + F.CurrKey1;
            });
        return aperte;
    }

    static void Clicca(qint32 Comando, const QString& Tab) {
        MainForm->Ribbon()->SetActiveTab(TrovaRibbonTab(Tab));
        TBarItem* b = TrovaBarItem(MainForm->BarManager(), Comando);
        ASSERT_NE(b, nullptr) << Comando;
        b->trigger();
    }
};

// Every way into the registry opens its mask; none is "non disponibile" any more.
TEST_P(TestAnagraficaCentrale, ThePanelTheArchivesAndTheDispatcherOpenTheRegistryMasks) {
    NelProgramma([] {
        MainForm->EditDich->setEditText(Reale);
        auto aperte = RegistraMaschere(2);
        MainForm->ButtonApriAnagraficaUnicaDichiarante->trigger();
        MainForm->ButtonApriAnagraficaUnicaAltroDichiarante->trigger();
        EXPECT_EQ(*aperte, (QStringList{QStringLiteral("99 ") + Reale, QStringLiteral("98 ") + Reale}));

        aperte = RegistraMaschere(2);
        ASSERT_NO_FATAL_FAILURE(Clicca(9300, QStringLiteral("Archivi")));
        EXPECT_EQ(TrovaBarItem(MainForm->BarManager(), 9300)->text(), QStringLiteral("Inserimento Modifica"));
        EseguiComandoMenuComune(9301);
        ASSERT_EQ(aperte->size(), 2) << aperte->join(u'|').toStdString();
        EXPECT_TRUE((*aperte)[0].startsWith(QStringLiteral("0 ")));
        EXPECT_TRUE((*aperte)[1].startsWith(QStringLiteral("500 ")));

        aperte = RegistraMaschere(2);
        PrgConf.CurrDich.CodFiscReale = Reale;
        PrgConf.CurrDich.CodFiscEsteso = Reale;
        THandleEventParams p{};
        OnProgramEvent(MSG_OPEN_MASKFORM, 999, 0, p);
        OnProgramEvent(MSG_OPEN_MASKFORM, 997, 0, p);
        EXPECT_EQ(*aperte, (QStringList{QStringLiteral("99 ") + Reale, QStringLiteral("98 ") + Reale}));
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("non disponibile"))) << TestiDialoghi().join(u'|').toStdString();
    });
}

// A missing card is created in the registry mask at once, the viewer never shows; "Modifica" opens
// the mask on the card shown once the viewer has closed.
TEST_P(TestAnagraficaCentrale, TheViewerHandsTheCardToTheRegistryMask) {
    NelProgramma([] {
        auto aperte = RegistraMaschere(1);
        RisponditoreTest().AccodaRisultato(RispostaSi);
        ServiziEsterni().ViewAUFormByCF(SenzaScheda, true);
        EXPECT_EQ(*aperte, QStringList{QStringLiteral("0 ") + SenzaScheda});
        EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty())
            << RisponditoreTest().FinestreMostrate().join(u'|').toStdString();

        aperte = RegistraMaschere(1);
        RisponditoreTest().AccodaFinestra([](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("ButtonModifica"))->click();
            return d.result();
        });
        ServiziEsterni().ViewAUFormByCF(Reale, true);
        EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("FormViewAnagrafica")});
        EXPECT_TRUE(aperte->isEmpty()) << "the mask opened inside the viewer";
        QCoreApplication::processEvents();
        EXPECT_EQ(*aperte, QStringList{QStringLiteral("0 ") + Reale});
        EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'|').toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Motori, TestAnagraficaCentrale, testing::Values(mdSQLite, mdPostgreSQL), NomeMotoreTest);
