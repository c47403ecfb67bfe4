// Section AC on the shipped definitions and layouts, on both engines, for the return "…_2" of a
// person whose first return has condominiums and supplier rows of its own: the registry's name of
// a condominium, the save checks of both masks, the link a new supplier row starts with, the list
// of the return's condominiums, the masks behind the frontispiece's AC box, the columns where the
// telematic writer reads them.

#include "sections/QuadroAC.h"

#include "database/definizioni/LibResUtils.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

using namespace CampoAC;

namespace {
const QString SenzaScheda = QStringLiteral("BNCLCU90E45L219J");
} // namespace

class TestQuadroAC : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResAC, Reale, {{"key2", "1"}, {"ac001001", "ALTRARIGA"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResACDettaglio, Reale, {{"key2", "1"}, {"collegam", "ALTRARIGA"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"key13", "X"}}));
        Dichiarazione(Estesa);
    }
    void Riordina() override {
        RipristinaServiziEsterni();
        TQuadriTest::Riordina();
    }
    static QString Testo(int IdRes, const QString& Key1, int Key2, const QString& Colonna) {
        const TQueryAperta q(EseguiQuery("select " + Colonna + " from " + Tabella(IdRes) + " where key1 = \"" + Key1 +
                                         "\" and key2 = " + QString::number(Key2)));
        return q && !q->IsEmpty() ? q->Fields(0)->AsString().trimmed() : QStringLiteral("<nessuna riga>");
    }
};

// The telematic writer reads both tables by position.
TEST_P(TestQuadroAC, LeColonneStannoDoveLeLeggeIlTelematico) {
    const auto colonne = [](int IdRes) {
        const TResInfo* res = GetResInfo(IdRes, 0);
        return res ? res->Sezioni : QStringList();
    };
    const QStringList ac = colonne(IdResAC);
    ASSERT_GE(ac.size(), 15);
    // Sezioni starts with the definition's "globale".
    EXPECT_EQ(ac.mid(1, 14).join(u' '),
              QStringLiteral("key1 key2 ac001001 ac001002 ac002001 ac002002 ac002004 ac002005 ac002a06 ac002b06 "
                             "ac002007 ac003001 ac003002 ac003003"));
    EXPECT_EQ(Colonna(IdResAC, CodiceFiscale), QStringLiteral("ac001001"));
    const QStringList righe = colonne(IdResACDettaglio);
    ASSERT_GE(righe.size(), 6);
    EXPECT_EQ(righe.mid(1, 5).join(u' '), QStringLiteral("key1 key2 collegam ac002011 ac002012"));
    EXPECT_EQ(Colonna(IdResACDettaglio, Condominio), QStringLiteral("collegam"));
    EXPECT_EQ(Colonna(IdResACDettaglio, CodiceFiscaleRiga), QStringLiteral("ac002011"));
}

// 103 empty refused with the focus on it; a code the registry holds gives its name, one it does
// not hold leaves the name as it was; the lists of 106 and 107.
TEST_P(TestQuadroAC, CondominioCodiceEDenominazione) {
    TVistaMaskFormTest::Accoda([this](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        V.Digita(Catasto, QString());
        EXPECT_EQ(GetMaskCountComboBox(Catasto), 2);
        V.Digita(Porzione, QString());
        EXPECT_EQ(GetMaskCountComboBox(Porzione), 2);
        V.Digita(Denominazione, QString());
        EXPECT_TRUE(GetMaskObj(Denominazione)->ReadOnly());
        V.Esci();
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        ASSERT_NE(V.CampoConFocus(), nullptr);
        EXPECT_EQ(V.CampoConFocus()->IdMask(), CodiceFiscale);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice fiscale obbligatorio!!"))) << MessaggiMostrati();

        SetMaskString(Denominazione, QStringLiteral("CONDOMINIO VERDI"));
        ASSERT_TRUE(V.Digita(CodiceFiscale, SenzaScheda));
        V.Esci();
        EXPECT_EQ(GetMaskString(Denominazione), QStringLiteral("CONDOMINIO VERDI"));
        ASSERT_TRUE(V.Digita(CodiceFiscale, Reale));
        V.Esci();
        EXPECT_EQ(GetMaskString(Denominazione), QStringLiteral("ROSSI"));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroAC());
    EXPECT_EQ(Testo(IdResAC, Estesa, 1, "ac001002"), QStringLiteral("ROSSI"));
    EXPECT_EQ(Testo(IdResAC, Reale, 1, "ac001001"), QStringLiteral("ALTRARIGA"));
}

// The supplier row's checks, in order: its own code, then the condominium's, each alone.
TEST_P(TestQuadroAC, RigaControlliInOrdine) {
    const struct {
        const char* Riga;
        const char* Condominio;
        const char* Messaggio;
        int Focus;
    } casi[] = {
        {"", "", "Codice fiscale obbligatorio!!", CodiceFiscaleRiga},
        {"RSSMRA45C12F205C", "", "Codice fiscale CONDOMINIO obbligatorio!!", Condominio},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Messaggio);
        RisponditoreTest().Azzera();
        TVistaMaskFormTest::Accoda([&c](TMaskForm& F, TVistaMaskFormTest& V) {
            SetMaskString(CodiceFiscaleRiga, QString::fromLatin1(c.Riga));
            SetMaskString(Condominio, QString::fromLatin1(c.Condominio));
            SetMaskFloat(202, 100);
            EXPECT_FALSE(F.SalvaMaschera(false, true));
            ASSERT_NE(V.CampoConFocus(), nullptr);
            EXPECT_EQ(V.CampoConFocus()->IdMask(), c.Focus);
        });
        ApriQuadroACDettaglio();
        ASSERT_GE(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, QString::fromLatin1(c.Messaggio)) << MessaggiMostrati();
        for (size_t i = 1; i < RisponditoreTest().Dialoghi().size(); ++i)
            EXPECT_FALSE(RisponditoreTest().Dialoghi()[i].Testo.contains(QStringLiteral("obbligatorio")))
                << MessaggiMostrati();
    }
}

// A return's first supplier row starts without a condominium (the first return's rows are not
// read); with rows 1 to 3 linked to A, B and C (stored out of order) a new row starts with C. The
// list shows this return's condominiums only and puts the chosen one into 200.
TEST_P(TestQuadroAC, CollegamentoPredefinitoEdElenco) {
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, GetMaskObj(Condominio)));
        EXPECT_TRUE(GetMaskString(Condominio).trimmed().isEmpty());
    });
    EXPECT_TRUE(ApriQuadroACDettaglio());
    for (const auto& [key2, link] : {std::pair{"3", "C"}, {"1", "A"}, {"2", "B"}})
        ASSERT_NO_FATAL_FAILURE(
            InserisciRiga(IdResACDettaglio, Estesa, {{"key2", key2}, {"collegam", link}, {"ac002011", Reale}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResAC, Estesa, {{"key2", "1"}, {"ac001001", "80012345678"},
                                                            {"ac001002", "CONDOMINIO AURORA"}}));
    QList<QStringList> mostrate;
    ServiziEsterni().ViewDBGridFormDefWidth = [&mostrate](const TGrigliaSelezione&, const QList<QStringList>& Righe,
                                                          QString& Scelta) {
        mostrate = Righe;
        Scelta = QStringLiteral("80012345678");
        return true;
    };
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        ASSERT_EQ(F.CurrKey2, 4);
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, GetMaskObj(Condominio)));
        EXPECT_EQ(GetMaskString(Condominio).trimmed(), QStringLiteral("C"));
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, Condominio, 0);
        EXPECT_EQ(GetMaskString(Condominio).trimmed(), QStringLiteral("80012345678"));
    });
    EXPECT_TRUE(ApriQuadroACDettaglio());
    ASSERT_EQ(mostrate.size(), 1);
    EXPECT_EQ(mostrate[0].value(0).trimmed(), QStringLiteral("80012345678"));
    EXPECT_EQ(mostrate[0].value(1).trimmed(), QStringLiteral("CONDOMINIO AURORA"));
}

// Both masks open from the tree behind the AC box, and not without it; model "730" without its
// layout in the database opens on the shipped one and leaves the definition as it was.
TEST_P(TestQuadroAC, DalleVociDellAlberoEModello730) {
    RegistraServiziQuadri();
    for (const auto& [numero, idRes] : {std::pair{410, IdResAC}, {411, IdResACDettaglio}}) {
        SCOPED_TRACE(numero);
        const TMascheraAperta aperta = ApriDalNumero(numero);
        EXPECT_EQ(aperta.IdRes, idRes);
        EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
    Dichiarazione(Reale);
    EXPECT_EQ(ApriDalNumero(410).IdRes, -1);
    EXPECT_EQ(ApriDalNumero(411).IdRes, -1);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Casella \"AC\" non barrata nel frontespizio"))) << MessaggiMostrati();

    Dichiarazione(Estesa);
    RisponditoreTest().Azzera();
    PrgConf.AppInfo.Sigla = QStringLiteral("730");
    const TMascheraAperta aperta = ApriDalNumero(410);
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    EXPECT_EQ(aperta.IdRes, IdResAC) << MessaggiMostrati();
    EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
    EXPECT_EQ(ReadStringRes(IdResAC, QStringLiteral("globale"), QStringLiteral("FileMSK"), {}),
              QStringLiteral("zov-2025-ac.msk"));
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroAC);
