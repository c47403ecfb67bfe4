// Mask 201 of the intermediaries as a user works in it, and the active intermediary, on both
// engines.

#include "masks/LibMaskCtrlsQt.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Servizi.h"
#include "shell/LibMenuComune.h"
#include "shell/LibServiziEsterni.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/Tastiera.h"
#include "tests/telematic/TelematicoTest.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

namespace test_intermediari {

class TestIntermediari : public TTelematicoTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTelematicoTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), ComuniDiProva));
        RisponditoreTest().Azzera();
    }
    // The grids answer Scelta (a key, or a municipality of the CAP list) and are kept.
    void GrigliaSceglie(const QString& Scelta) {
        ServiziEsterni().ViewDBGridFormDefWidth = [this, Scelta](const TGrigliaSelezione& g, const QList<QStringList>&,
                                                                 QString& s) {
            Griglie << g.Caption;
            s = Scelta;
            return true;
        };
        ServiziEsterni().ViewDBGridFormBySQLDefWidth = [this, Scelta](const TGrigliaSelezione& g, QString& s) {
            Griglie << g.Caption;
            s = Scelta;
            return true;
        };
    }
    QString Riga(const QString& Key, const QString& Colonne) const {
        return RigheQuery(QStringLiteral("select ") + Colonne + QStringLiteral(" from ") + TabellaIntermediari +
                          QStringLiteral(" where key1 = \"") + Key + u'"')
            .value(0, QStringLiteral("(nessuna)"));
    }
    QStringList Griglie;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestIntermediari);

TEST_P(TestIntermediari, MascheraDegliIntermediari) {
    const QString errato = QStringLiteral("RSSMRA45C12F205X");
    bool aperta = false;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
        aperta = true;
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        for (const int cap : {ciCap, ciCapSedeLegale, ciCapCaf}) {
            ASSERT_EQ(F.TrovaMaskObj(cap)->EditButtons.size(), 1u) << cap;
            EXPECT_EQ(F.TrovaMaskObj(cap)->EditButtons.front()->Hint, QStringLiteral("Elenco"));
        }
        // A wrong code is pointed out; the row is still saved.
        V.DigitaSelezione(errato);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice fiscale errato."))) << MessaggiMostrati();
        RisponditoreTest().Azzera();

        // The supplier types of model "ZOV", rebuilt at each entry.
        for (int ingresso = 0; ingresso < 2; ++ingresso) {
            ASSERT_TRUE(V.Digita(ciTipoUtente, QStringLiteral("10")));
            const TMaskObj* tipo = F.TrovaMaskObj(ciTipoUtente);
            ASSERT_EQ(tipo->ComboBoxValore.size(), 7);
            EXPECT_EQ(tipo->ComboBoxValore.count(QStringLiteral("10")), 6);
            EXPECT_EQ(tipo->ComboBoxDescrizione.front(), QStringLiteral("Soggetti che inviano le proprie dichiarazioni"));
            V.Esci();
        }
        ASSERT_TRUE(V.Digita(101, QStringLiteral("ROSSI")));
        // A CAP of one municipality fills it without a question.
        ASSERT_TRUE(V.Digita(ciCap, QStringLiteral("20121")));
        V.Esci();
        EXPECT_EQ(GetMaskString(ciCap + 1), QStringLiteral("MILANO"));
        EXPECT_EQ(GetMaskString(ciCap + 2), QStringLiteral("MI"));
        // An empty CAP changes nothing.
        SetMaskString(ciCapSedeLegale + 1, QStringLiteral("ROMA"));
        ASSERT_TRUE(V.Digita(ciCapSedeLegale, {}));
        V.Esci();
        EXPECT_EQ(GetMaskString(ciCapSedeLegale + 1), QStringLiteral("ROMA"));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        // A CAP of several municipalities: the user picks one.
        GrigliaSceglie(QStringLiteral("SECONDO"));
        ASSERT_TRUE(V.Digita(ciCapCaf, QStringLiteral("10020")));
        V.Esci();
        EXPECT_EQ(Griglie, QStringList{QStringLiteral("Comuni con lo stesso CAP")});
        EXPECT_EQ(GetMaskString(ciCapCaf + 1), QStringLiteral("SECONDO"));
        EXPECT_EQ(GetMaskString(ciCapCaf + 2), QStringLiteral("TO"));
        // The button of the CAP lists the municipalities and writes the chosen one's CAP alone.
        Griglie.clear();
        GrigliaSceglie(QStringLiteral("C503"));
        SetMaskString(ciCapSedeLegale + 1, QStringLiteral("ROMA"));
        THandleEventParams p{};
        EXPECT_EQ(IntermediarioHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, ciCapSedeLegale, 0, p), 0);
        EXPECT_EQ(Griglie, QStringList{QStringLiteral("Elenco")});
        EXPECT_EQ(GetMaskString(ciCapSedeLegale), QStringLiteral("15020"));
        EXPECT_EQ(GetMaskString(ciCapSedeLegale + 1), QStringLiteral("ROMA"));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriMascheraIntermediario());
    EXPECT_TRUE(aperta);
    EXPECT_EQ(Riga(errato, QStringLiteral("tipo_utent, cognome, cap, comune, prov, capl, comunel, capcaf, comunecaf, provcaf")),
              QStringLiteral("10|ROSSI|20121|MILANO|MI|15020|ROMA|10020|SECONDO|TO"));

    // The other models' lists.
    EXPECT_EQ(TipiFornitore(QStringLiteral("730")).size(), 9);
    EXPECT_EQ(TipiFornitore(QStringLiteral("77O")).size(), 10);
    EXPECT_EQ(TipiFornitore(QStringLiteral("ZSP")).size(), 7);
}

// "Tipo fornitore" in the mask's window: its drop-down's titles read whole, and an entry of type 10
// (one of six), chosen by the keys, shows its code with its own words, so the user sees which it
// was; the box, wider than the code, shows them whole.
TEST_P(TestIntermediari, TipoFornitoreConLeParoleDellaVoce) {
    InstallaFinestraMaskForm();
    const QString imprese = QStringLiteral("C.A.F. imprese");
    bool aperta = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        d.show();
        QCoreApplication::processEvents();
        auto* f = d.findChild<TFinestraMaskForm*>();
        if (!f)
            return int(QDialog::Rejected);
        aperta = true;
        SetFocusMaskObj(ciTipoUtente);
        f->Sincronizza();
        QWidget* campo = f->ControlloCampo(ciTipoUtente)->Widget();
        QTest::keyClick(campo, Qt::Key_F8);
        QCoreApplication::processEvents();
        QTreeWidget* lista = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("DropDownMaschera") && w->isVisible())
                lista = w->findChild<QTreeWidget*>();
        if (!lista) {
            ADD_FAILURE() << "no drop-down";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(TitoliTagliati(*lista), QStringList());
        EXPECT_EQ(lista->topLevelItem(2)->text(1), imprese);
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Return);
        QCoreApplication::processEvents();
        f->Sincronizza();
        EXPECT_EQ(qobject_cast<QLineEdit*>(campo)->text(), QStringLiteral("10"));
        const auto* parole = campo->findChild<QLabel*>(QStringLiteral("DescrizioneValore"));
        if (!parole) {
            ADD_FAILURE() << "no words beside the code";
            return int(QDialog::Rejected);
        }
        EXPECT_TRUE(parole->isVisible());
        EXPECT_EQ(parole->text(), imprese);
        EXPECT_GE(parole->geometry().left(), campo->fontMetrics().horizontalAdvance(QStringLiteral("10")));
        // Left and entered again, the field fills its list anew: the entry chosen keeps its words.
        PremiDaSolo(Qt::Key_Tab);
        QCoreApplication::processEvents();
        SetFocusMaskObj(ciTipoUtente);
        f->Sincronizza();
        QCoreApplication::processEvents();
        EXPECT_EQ(parole->text(), imprese);
        return int(QDialog::Rejected);
    });
    ApriMascheraIntermediario();
    EXPECT_TRUE(aperta);
}

TEST_P(TestIntermediari, IntermediarioAttivo) {
    // An empty table: said, then the mask so that one can be entered.
    bool aperta = false;
    TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest&) { aperta = GetMaskIdRes() == IdResIntermediari; });
    SelezionaIntermediario();
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Nessun Intermediario trovato!!!")});
    EXPECT_TRUE(aperta);
    EXPECT_FALSE(IntermediarioAttivo().Presente());
    EXPECT_EQ(CaptionIntermediarioAttivo(), QStringLiteral("Persone Fisiche - 2025"));

    InserisciIntermediario(Proprio, {{"cognome", "ROSSI"}, {"nome", "MARIO"}, {"tipo_utent", "10"}});
    InserisciIntermediario(Cliente, {{"cognome", "BIANCHI SRL"}, {"tipo_utent", "01"}});
    RisponditoreTest().Azzera();
    GrigliaSceglie(Proprio);
    SelezionaIntermediario();
    EXPECT_EQ(Griglie, QStringList{QStringLiteral("Elenco Intermediari")});
    EXPECT_EQ(CaptionIntermediarioAttivo(),
              QStringLiteral("Persone Fisiche - 2025 - intermediario attivo: ROSSI MARIO - Tipo:10"));

    // Editing the active row changes nothing until it is chosen again.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaIntermediari +
                          QStringLiteral(" set cognome = \"VERDI\" where key1 = \"") + Proprio + u'"'));
    EXPECT_EQ(IntermediarioAttivo().Cognome, QStringLiteral("ROSSI"));
    ASSERT_TRUE(CaricaIntermediarioAttivo(Proprio));
    EXPECT_EQ(IntermediarioAttivo().Cognome, QStringLiteral("VERDI"));

    // The first of the table, without a question.
    Griglie.clear();
    AzzeraIntermediarioAttivo();
    SelezionaPrimoIntermediario();
    EXPECT_EQ(IntermediarioAttivo().Key, Cliente);
    // A company has no first name: one blank between the words of the title, never two.
    EXPECT_EQ(CaptionIntermediarioAttivo(),
              QStringLiteral("Persone Fisiche - 2025 - intermediario attivo: BIANCHI SRL - Tipo:01"));
    EXPECT_TRUE(Griglie.isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().Inputs().empty());
}

// The common menu serves the telematic commands it has, and still says which it has not.
TEST_P(TestIntermediari, ComandiDelMenuComune) {
    RegistraServiziTelematico();
    bool aperta = false;
    TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest&) { aperta = GetMaskIdRes() == IdResIntermediari; });
    EseguiComandoMenuComune(9700);
    EXPECT_TRUE(aperta);
    EseguiComandoMenuComune(9730);
    // Served by the imports layer, which lies above this one: here nothing has registered it.
    EseguiComandoMenuComune(9407);
    EXPECT_EQ(TestiDialoghi(),
              (QStringList{QStringLiteral("Sendora non disponibile"),
                           QStringLiteral("Importazione: funzione non disponibile in questa versione del "
                                          "programma.")}));
}

} // namespace test_intermediari
