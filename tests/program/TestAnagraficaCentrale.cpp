// The central registry in the running program, on both engines: the taxpayer panel, the ribbon's
// archive commands and the product's dispatcher open the registry masks, the card viewer hands
// a card over to the registry mask through the main window, and what the product cannot open yet
// is said by name. Masks run headless, dialogs are answered by the test.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibRibbon.h"
#include "program/Y317Prg.h"
#include "shell/LibMainForm.h"
#include "shell/LibMenuComune.h"
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibRenameDichForm.h"
#include "tests/support/ProgrammaAvviatoTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {

const QString SenzaScheda = QStringLiteral("BNCLCU90E45L219J");

} // namespace

class TestAnagraficaCentrale : public ProgrammaTest {
protected:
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

// A name corrected in the registry card is the name under the taxpayer box once the card is saved,
// without selecting the taxpayer again.
TEST_P(TestAnagraficaCentrale, IlNomeCorrettoNellaSchedaSiLeggeSottoLaCasella) {
    NelProgramma([] {
        MainForm->AggiornaLookupAnagraficaDichiarante();
        MainForm->EditDich->setEditText(Reale);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
        ASSERT_EQ(MainForm->LabelSottoDich->text(), QStringLiteral("ROSSI MARIO"));
        bool Salvata = false;
        TVistaMaskFormTest::Accoda([&Salvata](TMaskForm& F, TVistaMaskFormTest& V) {
            ASSERT_TRUE(V.Digita(102, QStringLiteral("ROSSINI")));
            V.Esci();
            Salvata = F.SalvaMaschera(false, true);
        });
        MainForm->ButtonApriAnagraficaUnicaDichiarante->trigger();
        ASSERT_TRUE(Salvata) << TestiDialoghi().join(u'|').toStdString();
        EXPECT_EQ(MainForm->LabelSottoDich->text(), QStringLiteral("ROSSINI MARIO"));
        EXPECT_EQ(MainForm->EditDich->currentText(), Reale);
    });
}

// The return selected, the user goes to the tab "Archivi" (the panel lets it go), renames its code
// with "Rinomina" and comes back: the box names the new code and the return is taken again under
// it without a question, as "Dichiaranti recenti" already names it; nothing offers the old code.
TEST_P(TestAnagraficaCentrale, LaRinominaPortaLaSelezioneSulNuovoCodice) {
    NelProgramma([] {
        MainForm->ApriStatoQuadri();
        MainForm->EditDich->setEditText(Reale);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
        MainForm->Ribbon()->SetActiveTab(TrovaRibbonTab(QStringLiteral("Archivi")));
        QCoreApplication::processEvents();
        ASSERT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());

        RisponditoreTest().Azzera();
        bool Rinominato = false;
        RisponditoreTest().AccodaFinestra([&Rinominato](QDialog& Finestra) {
            auto& f = dynamic_cast<TRenameDichForm&>(Finestra);
            f.EditPrimo->setText(Reale);
            f.EditSecondo->setText(SenzaScheda);
            RisponditoreTest().AccodaRisultato(RispostaSi); // "Procedere con la sostituzione del codice fiscale?"
            f.ButtonElabora->click();
            Rinominato = f.MemoResult->toPlainText().contains(QStringLiteral("Operazione completata"));
            return int(QDialog::Rejected);
        });
        ASSERT_NO_FATAL_FAILURE(Clicca(9205, QStringLiteral("Archivi")));
        ASSERT_TRUE(Rinominato) << TestiDialoghi().join(u'|').toStdString();
        EXPECT_EQ(MainForm->EditDich->currentText(), SenzaScheda);
        EXPECT_EQ(PrgConf.Impostazioni.ApplicazioneUtente.UltimoCF, SenzaScheda);

        RisponditoreTest().Azzera();
        MainForm->Ribbon()->ApplicationButton()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(TestiDialoghi(), QStringList{});
        EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, SenzaScheda);
        EXPECT_EQ(MainForm->EditDich->currentText(), SenzaScheda);
        EXPECT_EQ(MainForm->LabelSottoDich->text(), QStringLiteral("ROSSI MARIO"));
        EXPECT_TRUE(MainForm->LabelHeader->text().contains(SenzaScheda)) << MainForm->LabelHeader->text().toStdString();
    });
}

// Until the return's own sections exist, a new return and a section that cannot open say so, by
// the names the user knows; the taxpayer whose return was not made stays unselected.
TEST_P(TestAnagraficaCentrale, WhatTheProgramCannotDoYetItSays) {
    NelProgramma([] {
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s", "nome"},
                                      {SenzaScheda, QStringLiteral("BIANCHI"), QStringLiteral("LUCIA")}));
        MainForm->EditDich->setEditText(SenzaScheda);
        RisponditoreTest().AccodaRisultato(RispostaSi);
        EXPECT_FALSE(MainForm->ConvalidaDichiarante(false, true));
        EXPECT_EQ(TestiDialoghi(),
                  (QStringList{QStringLiteral("Dichiarante non trovato, lo vuoi creare?"),
                               QStringLiteral("Creazione della dichiarazione: funzione non disponibile in questa "
                                              "versione del programma.")}));
        EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());
        EXPECT_TRUE(MainForm->LabelHeader->text().isEmpty()) << MainForm->LabelHeader->text().toStdString();

        RisponditoreTest().Azzera();
        THandleEventParams p{};
        OnProgramEvent(MSG_OPEN_MASKFORM, 406, 0, p);
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral(
                                       "Apertura del quadro RC - Redditi di lavoro dipendente e assimilati: funzione "
                                       "non disponibile in questa versione del programma.")});
    });
}

INSTANTIATE_TEST_SUITE_P(Motori, TestAnagraficaCentrale, testing::Values(mdSQLite, mdPostgreSQL), NomeMotoreTest);
