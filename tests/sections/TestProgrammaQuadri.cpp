// The running program with every section module, offscreen on a screen of 1280x800, on both
// engines: what a user meets when making a new return and opening its sections from the tree.

#include "computation/ServiziCalcolo.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskForm.h"
#include "program/Y317Servizi.h"
#include "sections/QuadroFrontespizio.h"
#include "sections/ServiziQuadri.h"
#include "shell/LibMainForm.h"
#include "shell/LibAlberoQuadri.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibMaskAnagrafica.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/ProgrammaAvviatoTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

const QString Nuovo = QStringLiteral("BNCLCU90E45L219J");

// The node of the section tree that opens the section of that number.
QTreeWidgetItem* Nodo(int Numero) {
    QTreeWidget* albero = MainForm->TreeListQuadri;
    for (int g = 0; g < albero->topLevelItemCount(); ++g)
        for (int i = 0; i < albero->topLevelItem(g)->childCount(); ++i)
            if (ValoreNodo(albero->topLevelItem(g)->child(i)) == Numero)
                return albero->topLevelItem(g)->child(i);
    return nullptr;
}

} // namespace

class TestProgrammaQuadri : public ProgrammaTest {
protected:
    void SetUp() override {
        RegistraServiziCalcolo();
        RegistraServiziQuadri();
        ProgrammaTest::SetUp();
    }
    void TearDown() override {
        ProgrammaTest::TearDown();
        RipristinaServiziProgramma();
    }
    // The next mask window records its IdRes, then closes as the user closes it.
    static std::shared_ptr<QList<int>> RegistraMaschera() {
        auto aperte = std::make_shared<QList<int>>();
        TVistaMaskFormTest::Accoda([aperte](TMaskForm& F, TVistaMaskFormTest&) { *aperte << F.CurrIdRes; });
        return aperte;
    }
    // Whether the taxpayer box and the header name the return.
    static void SelezionataLaDichiarazione(const QString& CodFisc) {
        EXPECT_EQ(MainForm->EditDich->currentText(), CodFisc);
        EXPECT_TRUE(MainForm->LabelHeader->text().contains(CodFisc)) << MainForm->LabelHeader->text().toStdString();
        EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, CodFisc);
    }
};

// A new return made from the taxpayer box (code, Enter, "Sì", the frontispiece saved and closed)
// stays selected, box and header alike, after that window and after the registry's windows
// close, and the sections open from the tree; a double-click that cannot open a section says why.
TEST_P(TestProgrammaQuadri, LaNuovaDichiarazioneRestaSelezionataEIQuadriSiAprono) {
    NelProgramma([] {
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s", "nome"},
                                      {Nuovo, QStringLiteral("BIANCHI"), QStringLiteral("LUCIA")}));
        MainForm->ApriStatoQuadri();
        QCoreApplication::processEvents();
        MainForm->EditDich->setFocus();
        MainForm->EditDich->setEditText(Nuovo);
        RisponditoreTest().AccodaRisultato(RispostaSi);
        TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) {
            EXPECT_TRUE(F.SalvaMaschera(true, false)) << TestiDialoghi().join(u'|').toStdString();
        });
        QTest::keyClick(MainForm->EditDich, Qt::Key_Return);
        QCoreApplication::processEvents();
        SelezionataLaDichiarazione(Nuovo);

        for (const int numero : {108, 997, 999}) {
            SCOPED_TRACE(numero);
            const auto aperte = RegistraMaschera();
            QTreeWidgetItem* nodo = Nodo(numero);
            if (numero == 108) {
                ASSERT_NE(nodo, nullptr);
                Q_EMIT MainForm->TreeListQuadri->itemDoubleClicked(nodo, 0);
            } else if (numero == 997) {
                MainForm->ButtonApriAnagraficaUnicaAltroDichiarante->trigger();
            } else {
                MainForm->ButtonApriAnagraficaUnicaDichiarante->trigger();
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(aperte->size(), 1) << TestiDialoghi().join(u'|').toStdString();
            SelezionataLaDichiarazione(Nuovo);
        }

        // With nothing in the box the double-click says what is missing.
        RisponditoreTest().Azzera();
        MainForm->EditDich->setEditText(QString());
        const auto aperte = RegistraMaschera();
        Q_EMIT MainForm->TreeListQuadri->itemDoubleClicked(Nodo(108), 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(aperte->isEmpty());
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("non selezionato"))) << TestiDialoghi().join(u'|').toStdString();
        TVistaMaskFormTest::Disinstalla();
        TVistaMaskFormTest::Installa();
    });
}

// RV of a card without its other data: the region follows the municipality of residence, the
// message names the window and the field where the municipality of 01/01/2024 is filled, and the
// taxpayer's panel stays in sight behind the message and the section.
TEST_P(TestProgrammaQuadri, RVDiceDoveCompilareIlComune) {
    NelProgramma([] {
        ASSERT_TRUE(UpdateValoreCampo(GetNomeTabellaDaIdRes(0), QStringLiteral("key1"), Reale,
                                      {QStringLiteral("codcom")}, {QStringLiteral("F205")}));
        // The municipalities' table the program ships: Milan is in region 10.
        ASSERT_TRUE(CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/tbgen_cfdati15.csv")))
            << TestiDialoghi().join(u'|').toStdString();
        MainForm->ApriStatoQuadri();
        MainForm->EditDich->setEditText(Reale);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true)) << TestiDialoghi().join(u'|').toStdString();
        RisponditoreTest().Azzera();
        bool pannelloInVista = false;
        QString regione;
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
            pannelloInVista = MainForm->PanelSQ->isVisible();
            for (const auto& s : F.LayoutSezioni)
                if (s->Pannello)
                    for (const auto& e : s->Pannello->Etichette)
                        if (e->Caption.startsWith(QStringLiteral("Codice regione")))
                            regione = e->Caption;
        });
        Q_EMIT MainForm->TreeListQuadri->itemDoubleClicked(Nodo(123), 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(pannelloInVista);
        EXPECT_TRUE(regione.startsWith(QStringLiteral("Codice regione: 10"))) << regione.toStdString();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Indicarlo in Compilazione › Altri dati › Comune al 01/01/2024 (saldo)")))
            << TestiDialoghi().join(u'|').toStdString();
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("Codice regione non indicato"))) << TestiDialoghi().join(u'|').toStdString();
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("comune \"\""))) << TestiDialoghi().join(u'|').toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Motori, TestProgrammaQuadri, testing::Values(mdSQLite, mdPostgreSQL), NomeMotoreTest);

// A new return starts on its frontispiece, the taxpayer's signature ticked, whichever way the code
// typed in the taxpayer box reaches it: straight, when the registry knows the code, or through the
// registry card filled in first. Both ways: code, Enter, the questions answered "Sì", the windows
// saved as they open; then the masks that opened, the question that made the return and its row.
TEST_P(TestProgrammaQuadri, UnaNuovaDichiarazioneSiApreSulFrontespizioDaEntrambeLeVie) {
    struct TVia {
        QString Codice, Cognome, Nome;
        bool SchedaEsistente;
        QList<int> Maschere;
    };
    NelProgramma([] {
        ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s", "nome"},
                                      {Nuovo, QStringLiteral("BIANCHI"), QStringLiteral("LUCIA")}));
        MainForm->ApriStatoQuadri();
        QCoreApplication::processEvents();
        for (const TVia& via : {TVia{Nuovo, QStringLiteral("BIANCHI"), QStringLiteral("LUCIA"), true, {IdResFrontespizio}},
                                TVia{QStringLiteral("VRDGPP80A01H501U"), QStringLiteral("VERDI"),
                                     QStringLiteral("GIUSEPPE"), false, {IdResAnagraficaUnicaQuadro, IdResFrontespizio}}}) {
            SCOPED_TRACE(via.SchedaEsistente ? "dal riquadro" : "dalla scheda");
            MainForm->EditDich->setFocus();
            MainForm->EditDich->setEditText(via.Codice);
            RisponditoreTest().Azzera();
            RisponditoreTest().AccodaRisultato(RispostaSi);
            QList<int> aperte;
            QString firma;
            if (!via.SchedaEsistente) {
                RisponditoreTest().AccodaRisultato(RispostaSi);
                TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
                    aperte << F.CurrIdRes;
                    ASSERT_TRUE(V.Digita(caCognome, via.Cognome));
                    ASSERT_TRUE(V.Digita(caNome, via.Nome));
                    EXPECT_TRUE(F.SalvaMaschera(true, false)) << TestiDialoghi().join(u'|').toStdString();
                });
            }
            TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
                aperte << F.CurrIdRes;
                firma = GetMaskString(frFirmaDichiarante);
                EXPECT_TRUE(F.SalvaMaschera(true, false)) << TestiDialoghi().join(u'|').toStdString();
            });
            QTest::keyClick(MainForm->EditDich, Qt::Key_Return);
            QCoreApplication::processEvents();

            EXPECT_EQ(aperte, via.Maschere) << TestiDialoghi().join(u'|').toStdString();
            EXPECT_EQ(firma, QStringLiteral("X"));
            EXPECT_TRUE(DialogoMostrato(QStringLiteral("Dichiarante non trovato, lo vuoi creare?")))
                << TestiDialoghi().join(u'|').toStdString();
            EXPECT_EQ(RigheQuery(SQLSelect({QStringLiteral("cognome"), QStringLiteral("nome"),
                                            QStringLiteral("firmadich")}) +
                                 SQLFrom(GetNomeTabellaDaIdRes(IdResFrontespizio)) +
                                 SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, via.Codice))),
                      QStringList{via.Cognome + u'|' + via.Nome + QStringLiteral("|X")});
            SelezionataLaDichiarazione(via.Codice);
        }
    });
}
