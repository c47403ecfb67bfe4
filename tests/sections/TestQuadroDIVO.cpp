// Sections DI and VO: DI's rule and its lists by model code from tables, VO's list of each box;
// then both masks on the shipped definitions and layouts, on both engines, for the return "…_2"
// of a person whose first return has rows of its own: the lists entered, the rule at save, the
// three exclusive VO boxes, the sections reached through the tree's numbers and the VO box.

#include "sections/QuadroDIVO.h"

#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <limits>

using namespace CampoDI;

TEST(CalcoloDI, IlCreditoNonSuperaLImportoPositivo) {
    const struct {
        double Credito, Importo, Atteso;
    } casi[] = {
        {500, 300, 300}, {500, 0, 500}, {500, -10, 500}, {200, 300, 200}, {300, 300, 300},
        {std::numeric_limits<double>::quiet_NaN(), 300, 0}, {500, std::numeric_limits<double>::infinity(), 500},
    };
    for (const auto& c : casi)
        EXPECT_DOUBLE_EQ(CalcolaCreditoDI(c.Credito, c.Importo), c.Atteso) << c.Credito << " " << c.Importo;
}

TEST(CalcoloDI, CodiciPerModello) {
    const struct {
        const char* Sigla;
        qsizetype Quanti;
        const char* Primo;
        const char* Ultimo;
    } casi[] = {{"ZOV", 29, "1121", "4722"}, {"USC", 32, "1709", "1831"}, {"USP", 19, "1121", "4041"},
                {"ENC", 18, "1709", "4043"}, {"730", 0, "", ""}, {"", 0, "", ""}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Sigla);
        const QStringList codici = CodiciTributoDI(QString::fromLatin1(c.Sigla));
        ASSERT_EQ(codici.size(), c.Quanti);
        if (c.Quanti) {
            EXPECT_EQ(codici.front(), QLatin1String(c.Primo));
            EXPECT_EQ(codici.back(), QLatin1String(c.Ultimo));
            EXPECT_EQ(QSet<QString>(codici.begin(), codici.end()).size(), c.Quanti) << "codici ripetuti";
        }
    }
    EXPECT_EQ(AnniDI(), (QStringList{"2018", "2019", "2020", "2021", "2022"}));
}

TEST(ElenchiVO, VociDiOgniCasella) {
    const auto codici = [](int IdMask) {
        QString s;
        for (const TCodiceElenco& v : VociVO(IdMask))
            s += QString::fromUtf8(v.Codice);
        return s;
    };
    for (const int id : {1400, 11410, 22056, 61440, 1428, 1430})
        EXPECT_EQ(codici(id), QStringLiteral("O")) << id;
    for (const int id : {1401, 1403, 1407, 1409, 1427, 1429, 1431, 1438, 1440, 1441, 11403, 11426, 11440, 11442, 14311,
                         41435, 51436, 61437, 61438, 22000, 22010, 22014, 22020, 22024, 22054})
        EXPECT_EQ(codici(id), QStringLiteral("OR")) << id;
    EXPECT_EQ(codici(1402), QStringLiteral("IE"));
    for (const int id : {1408, 1439, 22012, 22022, 22001, 22055, 11441, 1399, 0, -1})
        EXPECT_TRUE(VociVO(id).empty()) << id;
}

class TestQuadroDIVO : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The first return's rows, which the further return must never read nor write.
        ASSERT_NO_FATAL_FAILURE(
            InserisciRiga(IdResDI, Reale, {{"key2", "1"}, {"di001001", "3801"}, {"di001003", "999"}, {"di001004", "1"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResVO, Reale, {{"vo_1428", "O"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"key12", "X"}}));
        Dichiarazione(Estesa);
    }

    // The current return's DI rows as "code|credit", by element.
    static QStringList RigheDI(const QString& Key1) {
        QStringList righe;
        const TQueryAperta q(EseguiQuery("select di001001, di001003 from " + Tabella(IdResDI) + " where key1 = \"" +
                                         Key1 + "\" order by key2"));
        for (q->First(); q && !q->Eof(); q->Next())
            righe << q->Fields(0)->AsString().trimmed() + u'|' + QString::number(q->Fields(1)->AsFloat());
        return righe;
    }
};

// The code list by model code, the years, 111 read-only with its line; at save the credit within
// a positive amount of the period, kept when the amount is 0; the first return's row untouched.
TEST_P(TestQuadroDIVO, DIElenchiERegola) {
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        ASSERT_TRUE(V.Digita(CodiceTributo, QStringLiteral("3801")));
        EXPECT_EQ(GetMaskCountComboBox(CodiceTributo), 29);
        EXPECT_EQ(GetMaskValoreComboBox(CodiceTributo, 1, {}), QStringLiteral("1121"));
        ASSERT_TRUE(V.Digita(Anno, QStringLiteral("2020")));
        EXPECT_EQ(GetMaskCountComboBox(Anno), 5);
        V.Digita(NonRichiesto, QStringLiteral("X"));
        EXPECT_TRUE(GetMaskObj(NonRichiesto)->ReadOnly());
        EXPECT_TRUE(F.RigheInfo.contains(QStringLiteral("Il campo nel modello redditi persone fisiche non è richiesto")))
            << F.RigheInfo.join(u'\n').toStdString();
        ASSERT_TRUE(V.Digita(Credito, QStringLiteral("500")));
        ASSERT_TRUE(V.Digita(Importo, QStringLiteral("300")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Credito), 300);
        // Each field's exit runs the calcolo: the amount first, then the credit.
        ASSERT_TRUE(V.Digita(Importo, QStringLiteral("0")));
        ASSERT_TRUE(V.Digita(Credito, QStringLiteral("500")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Credito), 500);
    });
    EXPECT_TRUE(ApriQuadroDI());
    EXPECT_EQ(RigheDI(Estesa), QStringList{QStringLiteral("3801|500")});
    EXPECT_EQ(RigheDI(Reale), QStringList{QStringLiteral("3801|999")});
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();
}

// Under another model code the list is that model's, and 111 is an ordinary field.
TEST_P(TestQuadroDIVO, DIPerAltriModelli) {
    const struct {
        const char* Sigla;
        int Codici;
    } casi[] = {{"USC", 32}, {"USP", 19}, {"ENC", 18}, {"730", 0}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Sigla);
        PrgConf.AppInfo.Sigla = QString::fromLatin1(c.Sigla);
        TVistaMaskFormTest::Accoda([&c](TMaskForm&, TVistaMaskFormTest& V) {
            V.Digita(CodiceTributo, QString());
            EXPECT_EQ(GetMaskCountComboBox(CodiceTributo), c.Codici);
            ASSERT_TRUE(V.Digita(NonRichiesto, QStringLiteral("ABC")));
            EXPECT_FALSE(GetMaskObj(NonRichiesto)->ReadOnly());
        });
        EXPECT_TRUE(ApriQuadroDI());
    }
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
}

// The three exclusive boxes: one filled makes the other two read-only without a list; all empty,
// 1428 and 1430 offer "O" only and 1429 "O" and "R". The other boxes' lists, and the boxes
// without one.
TEST_P(TestQuadroDIVO, VOCaselleEsclusiveEdElenchi) {
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        for (const auto& [id, voci] : {std::pair{1428, 1}, {1430, 1}, {1429, 2}, {1401, 2}, {1402, 2}, {1400, 1}}) {
            V.Digita(id, QString());
            EXPECT_FALSE(GetMaskObj(id)->ReadOnly()) << id;
            EXPECT_EQ(GetMaskCountComboBox(id), voci) << id;
        }
        V.Digita(1401, QString());
        EXPECT_EQ(GetMaskValoreComboBox(1401, 1, {}), QStringLiteral("O"));
        EXPECT_EQ(GetMaskValoreComboBox(1401, 2, {}), QStringLiteral("R"));
        V.Digita(1402, QString());
        EXPECT_EQ(GetMaskValoreComboBox(1402, 1, {}), QStringLiteral("I"));
        EXPECT_EQ(GetMaskValoreComboBox(1402, 2, {}), QStringLiteral("E"));
        for (const int id : {22012, 22022, 1408}) {
            ASSERT_TRUE(V.Digita(id, QStringLiteral("1"))) << id;
            EXPECT_EQ(GetMaskCountComboBox(id), 0) << id;
        }
        V.Esci();
        SetMaskString(1428, QStringLiteral("O"));
        for (const int id : {1429, 1430}) {
            ClearMaskItemsComboBox(id);
            V.Digita(id, QString());
            EXPECT_TRUE(GetMaskObj(id)->ReadOnly()) << id;
            EXPECT_EQ(GetMaskCountComboBox(id), 0) << id;
        }
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroVO());
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResVO, Estesa, 1429), 0);
    const TQueryAperta q(EseguiQuery("select vo_1428, vo_1429, vo_1430 from " + Tabella(IdResVO) + " where key1 = \"" +
                                     Estesa + "\""));
    ASSERT_TRUE(q && !q->IsEmpty());
    EXPECT_EQ(q->Fields(0)->AsString().trimmed(), QStringLiteral("O"));
    EXPECT_TRUE(q->Fields(1)->AsString().trimmed().isEmpty());
    EXPECT_TRUE(q->Fields(2)->AsString().trimmed().isEmpty());
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();
}

// Through the tree's numbers: DI (121) opens; VO (900) only behind the frontispiece's VO box,
// which the first return lacks.
TEST_P(TestQuadroDIVO, DalleVociDellAlbero) {
    RegistraServiziQuadri();
    for (const auto& [numero, idRes] : {std::pair{121, IdResDI}, {900, IdResVO}}) {
        SCOPED_TRACE(numero);
        const TMascheraAperta aperta = ApriDalNumero(numero);
        EXPECT_EQ(aperta.IdRes, idRes);
        EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
    Dichiarazione(Reale);
    EXPECT_EQ(ApriDalNumero(900).IdRes, -1);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Casella \"VO\" non barrata nel frontespizio"))) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroDIVO);
