// The buildings mask on its shipped definition and layout, on both engines: opened from the
// section tree, a new building computed and saved, the IMU deduction shared among the return's
// main homes and recomputed after a change, the rent and its congruity, the rules of the fields,
// the save checks, the rates lookups and the marks a save leaves.

#include "imu/icifabbricati.h"

#include "computation/LibTabelleImmobiliIrpef.h"
#include "computation/icicalcoloirpef.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "imu/ServiziImu.h"
#include "imu/icifabbr.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "tests/support/TestSupport.h"
#include "tests/support/MaschereTest.h"
#include "tests/support/TerreniTest.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

using namespace CampiFabbricati;

namespace {

const QString Congruo = QStringLiteral("Canone di locazione congruo rispetto al redd.minimo calcolato (legge 311/2004)");
const QString NonCongruo =
    QStringLiteral("Canone di locazione NON congruo rispetto al red.min. calcolato (legge 311/2004)");
const QString ADisposizione = QStringLiteral("Presenza di fabbricati con utilizzo 2 e casi particolari IMU diverso da 1 e "
                                             "da 3 nello stesso comune dell'abitazione principale");

} // namespace

class TestIciFabbricati : public TTerreniTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTerreniTest::Prepara());
        ASSERT_FALSE(Fabbricati().isEmpty());
    }

    static QString Fabbricati() { return Tabella(IdResFabbricati); }
    static QString Aliquote() { return GetNomeTabellaDaIdRes(IdResAliquoteImu, 0, QString::fromLatin1(NomeFileResImmobili)); }
    // Adds element Elemento of the return Key1 to the buildings table.
    static void Fabbricato(const QString& Key1, int Elemento, const TValori& Valori) {
        Inserisci(Fabbricati(), TValori{{QStringLiteral("key1"), Key1}, {QStringLiteral("key2"), QString::number(Elemento)}} +
                                    Valori);
    }
    // Column Nome of the building Id (null without it).
    static QVariant Valore(const QString& Id, const QString& Nome) {
        return SQLGetValoreCampo(Fabbricati(), {QStringLiteral("idfabbrica")}, {Id}, Nome, QVariant());
    }
    static double Importo(const QString& Id, const QString& Nome) { return ValoreImporto(Valore(Id, Nome)); }
    // The rates of two municipalities: Milan (F205) with a rate for other buildings (code 1), one
    // for main homes (code 2) with a deduction of 200 and one by sub-code (code 3); Rome (H501)
    // whose deduction reaches the tax.
    static void Tariffe() {
        const struct {
            const char* Comune;
            const char* Tipo;
            TValori Valori;
        } righe[] = {
            {"F205", "C", {{"c_detrmax", ""}}},
            {"F205", "A", {{"a_codaliq", "1"}, {"a_aliquota", "1,06"}, {"a_descraliq", "Ordinaria"}}},
            {"F205", "A", {{"a_codaliq", "2"}, {"a_aliquota", "0,6"}, {"a_descraliq", "Abitazione principale"}}},
            {"F205", "D", {{"d_codaliq", "2"}, {"d_coddetraz", "1"}, {"d_detrazione", "200"}, {"d_descrdetr", "Base"}}},
            {"F205", "D", {{"d_codaliq", "2"}, {"d_coddetraz", "9"}, {"d_descrdetr", "Senza importo"}}},
            {"F205", "A", {{"a_codaliq", "3"}, {"a_subaliq", "001"}, {"a_aliquota", "1,06"}, {"a_descraliq", "Negozi"}}},
            {"F205", "A", {{"a_codaliq", "3"}, {"a_subaliq", "002"}, {"a_aliquota", "0,96"}, {"a_descraliq", "Botteghe"}}},
            {"H501", "C", {{"c_detrmax", "X"}}},
            {"H501", "A", {{"a_codaliq", "2"}, {"a_aliquota", "0,6"}, {"a_descraliq", "Abitazione principale"}}},
            {"H501", "D", {{"d_codaliq", "2"}, {"d_coddetraz", "1"}, {"d_detrazione", "200"}, {"d_descrdetr", "Base"}}},
        };
        int key2 = 0;
        for (const auto& r : righe)
            Inserisci(Aliquote(), TValori{{"key1", r.Comune}, {"key2", QString::number(++key2)}, {"tiporec", r.Tipo}} +
                                      r.Valori);
    }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriMascheraFabbricati();
    }
    // A new element of a building subject to IMU only, in Milan.
    static void SoloImu(const char* DiCategoria, double DiRendita, const char* DiTipo, const char* Codice) {
        SetMaskString(SoggettoIrpef, QString());
        SetMaskString(Comune, QStringLiteral("F205"));
        SetMaskString(Categoria, QString::fromLatin1(DiCategoria));
        SetMaskFloat(Rendita, DiRendita);
        SetMaskString(Tipo, QString::fromLatin1(DiTipo));
        SetMaskString(CodiceAliquota, QString::fromLatin1(Codice));
        SetMaskString(CodiceDetrazione, QStringLiteral("1"));
    }
    // The IRPEF data a save asks of a building at disposal in Milan.
    static void DatiIrpef(const char* Uso) {
        SetMaskString(SoggettoIrpef, QStringLiteral("X"));
        SetMaskString(Comune, QStringLiteral("F205"));
        SetMaskString(Categoria, QStringLiteral("A2"));
        SetMaskFloat(RenditaIrpef, 1000);
        SetMaskFloat(Rendita, 1000);
        SetMaskString(Utilizzo, QString::fromLatin1(Uso));
        SetMaskInteger(Giorni, 365);
        SetMaskFloat(Possesso, 100);
    }
    static QStringList Voci(int IdMask) {
        QStringList voci;
        for (int i = 1; i <= GetMaskCountComboBox(IdMask); ++i)
            voci << GetMaskValoreComboBox(IdMask, i, {});
        return voci;
    }
    static void Calcola(TMaskForm& F) { F.DoHandleEvent(MSG_CALCOLO); }
    static QString Marca(const QString& Key1, const char* Fine) { return Key1 + QStringLiteral("-IMMOBILI-2025.") + Fine; }
};

TEST_P(TestIciFabbricati, TheTreeOpensTheShippedMask) {
    const TMascheraAperta aperta = ApriDalNumero(316);
    EXPECT_EQ(aperta.IdRes, IdResFabbricati);
    EXPECT_EQ(aperta.Versione, QStringLiteral("13.2.18"));
    EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// A new building: the defaults and an identifier; the category as written on entry; a building at
// disposal in Milan gets group, kind, base, tax and instalments, saved with the mark of the return.
TEST_P(TestIciFabbricati, ANewBuildingIsComputedAndSaved) {
    Tariffe();
    QString id;
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        EXPECT_EQ(GetMaskString(SoggettoIrpef), QStringLiteral("X"));
        EXPECT_EQ(GetMaskString(SoggettoImu), QStringLiteral("X"));
        EXPECT_EQ(GetMaskFloat(PossessoImu), 100);
        EXPECT_EQ(GetMaskString(MesiPrimo), QStringLiteral("6"));
        EXPECT_EQ(GetMaskString(MesiSecondo), QStringLiteral("6"));
        EXPECT_EQ(GetMaskString(CodiceAliquota), QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(GetMaskFloat(AliquotaBase), 0.76);
        id = GetMaskString(Identificativo);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^FB[0-8]{7}$")).match(id).hasMatch()) << id.toStdString();
        ASSERT_TRUE(V.Digita(Categoria, QStringLiteral("c/6")));
        V.Esci();
        EXPECT_EQ(GetMaskString(Categoria), QStringLiteral("C6"));
        Calcola(F);
        EXPECT_EQ(GetMaskString(Gruppo), QStringLiteral("0"));
        DatiIrpef("2");
        SetMaskString(Gruppo, QString());
        Calcola(F);
        // A category changed is pointed out, not one given the first time nor one written otherwise.
        ASSERT_TRUE(V.Digita(Categoria, QStringLiteral("a/2")));
        V.Esci();
        ASSERT_TRUE(V.Digita(Categoria, QStringLiteral("A3")));
        V.Esci();
        SetMaskString(Categoria, QStringLiteral("A2"));
        EXPECT_DOUBLE_EQ(GetMaskFloat(RenditaRivalutata), 1050);
        EXPECT_EQ(GetMaskString(Gruppo), QStringLiteral("0"));
        EXPECT_EQ(GetMaskString(Tipo), QStringLiteral("0"));
        EXPECT_EQ(GetMaskString(Versamento), QStringLiteral("0"));
        EXPECT_DOUBLE_EQ(GetMaskFloat(Aliquota), 1.06);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Imponibile), 168000);
        EXPECT_NEAR(GetMaskFloat(ImpostaComune), 1780.80, 1e-9);
        EXPECT_NEAR(GetMaskFloat(AccontoComune), 890.40, 1e-9);
        EXPECT_NEAR(GetMaskFloat(SaldoComune), 890.40, 1e-9);
        EXPECT_EQ(GetMaskFloat(ImpostaStato), 0);
        EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
    }));
    EXPECT_EQ(Valore(id, "categoriac").toString(), QStringLiteral("A2"));
    EXPECT_NEAR(Importo(id, "impostadov"), 1780.80, 1e-9);
    EXPECT_NEAR(Importo(id, "sdocomune"), 890.40, 1e-9);
    EXPECT_TRUE(EsisteTraceLog(Marca(Reale, "RIC")));
    EXPECT_FALSE(EsisteTraceLog(Marca(Reale, "IMU")));
    EXPECT_EQ(Testi(), QStringList{QStringLiteral("È stata modificata la categoria. Verificare il \"tipo fabbricato\" ai fini IMU")});
}

// The kind follows the use while it is empty; without a category the IMU cannot be computed, and
// every calculation says so; a category that is none is refused at save.
TEST_P(TestIciFabbricati, KindFromTheUseAndCategoriesThatAreNone) {
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        const struct {
            const char* Utilizzo;
            const char* Tipo;
        } casi[] = {{"1", "1"}, {"5", "2"}, {"3", "6"}, {"4", "6"}, {"9", "0"}};
        F.NuovoElemento();
        for (const auto& c : casi) {
            SetMaskString(Utilizzo, QString::fromLatin1(c.Utilizzo));
            SetMaskString(Tipo, QString());
            Calcola(F);
            EXPECT_EQ(GetMaskString(Tipo), QString::fromLatin1(c.Tipo)) << c.Utilizzo;
        }
        SetMaskString(SoggettoIrpef, QString());
        SetMaskString(Comune, QStringLiteral("F205"));
        SetMaskString(Categoria, QString());
        SetMaskFloat(Rendita, 100);
        Calcola(F);
        Calcola(F);
        EXPECT_TRUE(GetMaskString(Gruppo).isEmpty());
        EXPECT_EQ(GetMaskFloat(Imponibile), 0);
        EXPECT_FALSE(F.SalvaQuadro());
        SetMaskString(Categoria, QStringLiteral("Z9"));
        EXPECT_FALSE(F.SalvaQuadro());
        F.SetQuadroModificato(false);
    }));
    const QString nonCalcolabile = QStringLiteral("IMU non calcolabile: impostare la categoria catastale");
    const QStringList testi = Testi();
    EXPECT_GE(testi.count(nonCalcolabile), 2) << MessaggiMostrati();
    EXPECT_TRUE(testi.contains(QStringLiteral("Categoria catastale obbligatoria\n\r"))) << MessaggiMostrati();
    EXPECT_TRUE(testi.contains(QStringLiteral("Categoria catastale non valida\n\r"))) << MessaggiMostrati();
}

// Two A1 main homes of one return share Milan's deduction of 200: the first saved takes it all,
// the second nothing; once the first is deleted, closing the mask recomputes the buildings from
// the saved rows and the second takes the 200, the mark of the change gone. A further return of
// the same person keeps its own mark.
TEST_P(TestIciFabbricati, TheMainHomeDeductionIsSharedAndRecomputedAfterADelete) {
    Tariffe();
    QStringList id;
    for (int volta = 0; volta < 2; ++volta)
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
            F.NuovoElemento();
            SoloImu("A1", 1250, "1", "2");
            Calcola(F);
            EXPECT_NEAR(GetMaskFloat(ImpostaComune), 1260, 1e-9);
            EXPECT_NEAR(GetMaskFloat(Detrazione), volta == 0 ? 200 : 0, 1e-9);
            id << GetMaskString(Identificativo);
            EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
        }));
    ASSERT_EQ(id.size(), 2);
    EXPECT_NEAR(Importo(id[0], "detrazione"), 200, 1e-9);
    EXPECT_NEAR(Importo(id[0], "acc1detrb"), 100, 1e-9);
    EXPECT_NEAR(Importo(id[0], "acc1comune"), 530, 1e-9);
    EXPECT_NEAR(Importo(id[0], "sdocomune"), 530, 1e-9);
    EXPECT_EQ(Importo(id[1], "detrazione"), 0);
    EXPECT_TRUE(EsisteTraceLog(Marca(Reale, "IMU")));
    // Recomputed as saved, each unit's own row left out of what the others use: nothing moves.
    ASSERT_TRUE(RicalcolaMascheraFabbricati());
    EXPECT_NEAR(Importo(id[0], "detrazione"), 200, 1e-9);
    EXPECT_EQ(Importo(id[1], "detrazione"), 0);

    ASSERT_TRUE(CancellaTraceLog(Marca(Reale, "IMU")));
    ASSERT_TRUE(ScriviTraceLog(Marca(Estesa, "IMU"), QStringLiteral("01/01/2026")));
    RisponditoreTest().AccodaRisultato(RispostaSi);
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        V.DigitaSelezione(QStringLiteral("1"));
        EXPECT_TRUE(F.CancellaElemento());
    }));
    EXPECT_TRUE(Valore(id[0], "idfabbrica").isNull());
    EXPECT_TRUE(EsisteTraceLog(Marca(Reale, "IMU")));
    THandleEventParams p;
    EXPECT_EQ(OnProgramEvent(MSG_AFTER_FREE_MASKFORM, IdResFabbricati, 0, p), 0);
    EXPECT_NEAR(Importo(id[1], "detrazione"), 200, 1e-9);
    EXPECT_FALSE(EsisteTraceLog(Marca(Reale, "IMU")));
    EXPECT_TRUE(EsisteTraceLog(Marca(Estesa, "IMU")));
    EXPECT_TRUE(RicalcolaSeImmobiliVariati(Reale));
}

// What the return's other buildings already use of the deduction: that of the main homes and
// appurtenances subject to IMU, not that of the units "after the first" (91, 92), of the
// cooperatives (8) nor of a building not subject to IMU.
TEST_P(TestIciFabbricati, TheDeductionUsedElsewhereIsThatOfTheMainHomesSubjectToImu) {
    Tariffe();
    const struct {
        const char* Tipo;
        const char* Imu;
        double Detrazione;
    } casi[] = {{"2", "X", 150}, {"91", "X", 200}, {"92", "X", 200}, {"8", "X", 200}, {"1", "", 200}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.Tipo) + " subject " + c.Imu);
        ASSERT_TRUE(EseguiSQL("delete from " + Fabbricati()));
        Fabbricato(Reale, 1, {{"idfabbrica", "FB1111111"}, {"codicecomu", "F205"}, {"categoriac", "C6"},
                              {"soggici", c.Imu}, {"tipoutil", c.Tipo}, {"acc1detrb", "30"}, {"sdodetrb", "20"}});
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
            F.NuovoElemento();
            SoloImu("A1", 1250, "1", "2");
            Calcola(F);
            EXPECT_NEAR(GetMaskFloat(Detrazione), c.Detrazione, 1e-9);
            F.SetQuadroModificato(false);
        }));
    }
}

// A municipality whose deduction reaches the tax lends that rule to no building of another: the
// building moved from Rome to Milan takes Milan's deduction of 200, not the whole tax.
TEST_P(TestIciFabbricati, TheDeductionUpToTheTaxStaysWithItsMunicipality) {
    Tariffe();
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        SoloImu("A1", 1250, "1", "2");
        ASSERT_TRUE(V.Digita(Comune, QStringLiteral("H501")));
        V.Esci();
        EXPECT_TRUE(ContestoDetrazione().DetrazioneFinoAImposta);
        Calcola(F);
        EXPECT_NEAR(GetMaskFloat(Detrazione), 1260, 1e-9);
        ASSERT_TRUE(V.Digita(Comune, QStringLiteral("F205")));
        V.Esci();
        EXPECT_FALSE(ContestoDetrazione().DetrazioneFinoAImposta);
        Calcola(F);
        EXPECT_NEAR(GetMaskFloat(Detrazione), 200, 1e-9);
        // A deduction row without an amount gives none.
        SetMaskString(CodiceDetrazione, QStringLiteral("9"));
        DeterminoAliquotaIMU();
        Calcola(F);
        EXPECT_EQ(GetMaskFloat(Detrazione), 0);
        F.SetQuadroModificato(false);
    }));
}

// An appurtenance pays when the return's main home is a luxury one (A1, A8, A9, in whatever form
// stored), and not otherwise: a luxury building that is not the main home makes no luxury
// appurtenance.
TEST_P(TestIciFabbricati, TheAppurtenanceOfALuxuryHomePays) {
    Tariffe();
    const struct {
        const char* Casa;
        const char* Tipo;
        bool Lusso;
    } casi[] = {{"A8", "1", true}, {"A2", "1", false}, {"A8", "0", false},
                // As an import or a port may have stored them.
                {"A/8", "1", true}, {"a09", "1", true}, {" A/1 ", "1", true}, {"A/2", "1", false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.Casa) + " kind " + c.Tipo);
        ASSERT_TRUE(EseguiSQL("delete from " + Fabbricati()));
        Fabbricato(Reale, 1, {{"idfabbrica", "FB1111111"}, {"codicecomu", "F205"}, {"categoriac", c.Casa},
                              {"soggici", "X"}, {"tipoutil", c.Tipo}});
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
            F.NuovoElemento();
            SoloImu("C6", 100, "2", "2");
            Calcola(F);
            EXPECT_EQ(IsPertinenzaDiLusso(), c.Lusso);
            if (c.Lusso)
                EXPECT_NEAR(GetMaskFloat(ImpostaComune), 160 * 105 * 0.006, 1e-9);
            else
                EXPECT_EQ(GetMaskFloat(ImpostaComune), 0);
            F.SetQuadroModificato(false);
        }));
    }
}

// A main home's deduction chosen for 0 months is none, also once saved and recomputed; the field
// emptied takes the months held again.
TEST_P(TestIciFabbricati, ADeductionOfNoMonthsIsNone) {
    Tariffe();
    QString id;
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        SoloImu("A1", 1000, "1", "2");
        Calcola(F);
        EXPECT_NEAR(GetMaskFloat(Detrazione), 200, 1e-9);
        ASSERT_TRUE(V.Digita(MesiDetrazione, QStringLiteral("0")));
        V.Esci();
        Calcola(F);
        EXPECT_EQ(GetMaskFloat(Detrazione), 0);
        EXPECT_NEAR(GetMaskFloat(AccontoComune), 504, 1e-9);
        EXPECT_NEAR(GetMaskFloat(SaldoComune), 504, 1e-9);
        id = GetMaskString(Identificativo);
        EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
    }));
    EXPECT_EQ(Importo(id, "detrazione"), 0);
    EXPECT_NEAR(Importo(id, "acc1comune"), 504, 1e-9);
    EXPECT_NEAR(Importo(id, "sdocomune"), 504, 1e-9);
    ASSERT_TRUE(RicalcolaMascheraFabbricati());
    EXPECT_EQ(Importo(id, "detrazione"), 0);
    EXPECT_NEAR(Importo(id, "sdocomune"), 504, 1e-9);
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        V.DigitaSelezione(QStringLiteral("1"));
        ASSERT_TRUE(V.Digita(MesiDetrazione, QString()));
        V.Esci();
        Calcola(F);
        EXPECT_EQ(GetMaskString(MesiDetrazione), QStringLiteral("12"));
        EXPECT_NEAR(GetMaskFloat(Detrazione), 200, 1e-9);
        F.SetQuadroModificato(false);
    }));
}

// The agency's page of local offices comes from the machine's settings, and only a web address
// is opened.
TEST_P(TestIciFabbricati, TheOfficesPageOpensOnlyAWebAddress) {
    PrgConf.Dirs.Configs.Configs = Cartella.Percorso(QStringLiteral("Configs/"));
    TAperture aperte(QStringLiteral("https"));
    TAperture file;
    const auto premi = [&] {
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
            F.NuovoElemento();
            F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, Ufficio, 0);
            F.SetQuadroModificato(false);
        }));
    };
    const auto imposta = [](const char* Indirizzo) {
        return WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\ServiziOnline"),
                              QStringLiteral("PaginaUfficiAgenzia"), QString::fromLatin1(Indirizzo), true);
    };
    premi();
    ASSERT_TRUE(imposta("file:///etc/passwd"));
    premi();
    ASSERT_TRUE(imposta("https://www.agenziaentrate.gov.it"));
    premi();
    EXPECT_EQ(aperte.Indirizzi, QList<QUrl>{QUrl(QStringLiteral("https://www.agenziaentrate.gov.it/indirizzi/agenzia/uffici_locali/"))});
    EXPECT_TRUE(file.Indirizzi.isEmpty());
    EXPECT_EQ(Testi(), QStringList({QStringLiteral("Indirizzo della pagina degli uffici dell'Agenzia non impostato"),
                                    QStringLiteral("Indirizzo della pagina degli uffici dell'Agenzia non valido: file:///etc/passwd")}));
}

TEST_P(TestIciFabbricati, TheRatesTableGivesCodesAndDeductions) {
    Tariffe();
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        SoloImu("A1", 1250, "1", "2");
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, GetMaskObj(CodiceAliquota)));
        EXPECT_EQ(Voci(CodiceAliquota), QStringList({"1", "2"}));
        EXPECT_FALSE(CaricaSubCodiciAliquotaFabbricati());
        CaricaCodiciDetrazione();
        EXPECT_EQ(Voci(CodiceDetrazione), QStringList({"1", "9"}));
        EXPECT_TRUE(GetMaskObj(CodiceDetrazione)->ComboBoxDescrizione.value(0).endsWith(QStringLiteral("(200)")));
        VerificaCodiciAliquotaFabbricati();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        SetMaskString(CodiceDetrazione, QStringLiteral("7"));
        VerificaCodiciAliquotaFabbricati();
        // A rate code without deductions empties the deduction code.
        SetMaskString(CodiceAliquota, QStringLiteral("1"));
        VerificaCodiciAliquotaFabbricati();
        EXPECT_TRUE(GetMaskString(CodiceDetrazione).isEmpty());
        // The rate is the sub-code's.
        SetMaskString(CodiceAliquota, QStringLiteral("3"));
        SetMaskString(SubCodiceAliquota, QStringLiteral("002"));
        DeterminoAliquotaIMU();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Aliquota), 0.96);
        // A hostile municipality code is a value like any other.
        SetMaskString(Comune, QStringLiteral("F2'05"));
        DeterminoAliquotaIMU();
        CaricaCodiciAliquotaFabbricati();
        EXPECT_TRUE(Voci(CodiceAliquota).isEmpty());
        F.SetQuadroModificato(false);
    }));
    ASSERT_EQ(Testi().size(), 1) << MessaggiMostrati();
    EXPECT_EQ(Testi()[0], QStringLiteral("Attenzione: codice detrazione assente in tabella aliquote"));
}

// The rent that counts by its code, the whole rent under the flat tax, none for a building that is
// not rented; the row keeps the contract's rent, and the IRPEF computation counts 95 % of it.
TEST_P(TestIciFabbricati, TheRentCountsByItsCode) {
    QString id;
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        DatiIrpef("3");
        SetMaskFloat(Canone, 10000);
        SetMaskString(CodiceCanone, QStringLiteral("4"));
        Calcola(F);
        EXPECT_DOUBLE_EQ(GetMaskFloat(CanoneImponibile), 6500);
        SetMaskString(Cedolare, QStringLiteral("1"));
        Calcola(F);
        EXPECT_EQ(GetMaskString(CodiceCanone), QStringLiteral("3"));
        EXPECT_DOUBLE_EQ(GetMaskFloat(CanoneImponibile), 10000);
        EXPECT_EQ(GetMaskString(Congruita), QStringLiteral("Gli importi della cedolare secca sono riportati nel quadro Debiti"));
        ASSERT_TRUE(V.Digita(Utilizzo, QStringLiteral("2")));
        V.Esci();
        EXPECT_TRUE(GetMaskString(Cedolare).isEmpty());
        Calcola(F);
        EXPECT_TRUE(GetMaskString(CodiceCanone).isEmpty());
        EXPECT_EQ(GetMaskFloat(Canone), 0);
        EXPECT_EQ(GetMaskFloat(CanoneImponibile), 0);
        SetMaskString(Utilizzo, QStringLiteral("3"));
        SetMaskFloat(Canone, 10000);
        SetMaskString(CodiceCanone, QStringLiteral("1"));
        Calcola(F);
        EXPECT_DOUBLE_EQ(GetMaskFloat(CanoneImponibile), 9500);
        id = GetMaskString(Identificativo);
        EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
    }));
    EXPECT_EQ(Importo(id, "redd_effet"), 10000);
    EXPECT_EQ(Importo(id, "canonecomp"), 9500);
    EXPECT_EQ(Valore(id, "percded").toString().trimmed(), QStringLiteral("1"));
    TImpFab irpef;
    ASSERT_TRUE(irpef.Run()) << MessaggiMostrati();
    ASSERT_EQ(irpef.CampiB.size(), 1u);
    EXPECT_DOUBLE_EQ(irpef.CampiB[0].CanoneAffitto, 9500);
}

// The minimum of law 311/2004 for an A3 of revalued income 1050 held all year is 12600.
TEST_P(TestIciFabbricati, TheRentIsCheckedAgainstTheMinimumIncome) {
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.NuovoElemento();
        DatiIrpef("3");
        SetMaskString(Categoria, QStringLiteral("A3"));
        SetMaskString(CodiceCanone, QStringLiteral("3"));
        for (const auto& [canone, testo] : {std::pair{12600.0, Congruo}, std::pair{12599.99, NonCongruo}}) {
            SetMaskFloat(Canone, canone);
            Calcola(F);
            EXPECT_DOUBLE_EQ(GetMaskFloat(RenditaRivalutata), 1050);
            EXPECT_EQ(GetMaskString(Congruita), testo) << canone;
        }
        F.SetQuadroModificato(false);
    }));
}

// Choices that contradict each other are undone at once with a message.
TEST_P(TestIciFabbricati, ContradictoryChoicesAreUndone) {
    ASSERT_TRUE(EseguiSQL("update " + TabellaScheda + " set st_estero = \"FRANCIA\""));
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        SetMaskString(SoggettoIrpef, QString());
        SetMaskString(SoggettoImpresa, QStringLiteral("X"));
        SetMaskString(SoggettoIrpef, QStringLiteral("X"));
        F.DoHandleEvent(MSG_ON_CLICK, SoggettoIrpef);
        EXPECT_TRUE(GetMaskString(SoggettoIrpef).isEmpty());
        SetMaskString(SoggettoImpresa, QString());
        SetMaskString(SoggettoIrpef, QStringLiteral("X"));
        ASSERT_TRUE(V.Digita(Utilizzo, QStringLiteral("1")));
        V.Esci();
        EXPECT_TRUE(GetMaskString(Utilizzo).isEmpty());
        // A contract reference leaves no registration data beside it.
        ASSERT_TRUE(V.Digita(Utilizzo, QStringLiteral("14")));
        V.Esci();
        SetMaskString(DataRegistrazione, QStringLiteral("01/02/2024"));
        SetMaskString(Ufficio, QStringLiteral("TK3"));
        ASSERT_TRUE(V.Digita(CodiceContratto, QStringLiteral("TK324T000123")));
        V.Esci();
        EXPECT_TRUE(GetMaskString(DataRegistrazione).isEmpty());
        EXPECT_TRUE(GetMaskString(Ufficio).isEmpty());
        F.SetQuadroModificato(false);
    }));
    EXPECT_EQ(Testi(), QStringList({QStringLiteral("Il fabbricato è già assoggettato al reddito d'impresa"),
                                    QStringLiteral("Utilizzo non consentito per contribuente residente all'estero")}));
}

// Use 14 needs its contract's registration (or a reference); another use with contract data
// asks whether to empty them, and "Si" does.
TEST_P(TestIciFabbricati, ContractDataAreCheckedAtSave) {
    QString id;
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.NuovoElemento();
        DatiIrpef("14");
        SetMaskFloat(Canone, 6000);
        Calcola(F);
        SetMaskString(DataRegistrazione, QStringLiteral("01/02/2024"));
        EXPECT_FALSE(F.SalvaQuadro());
        EXPECT_FALSE(DatiLocazioneCompleti());
        SetMaskString(ContrattoAltroModo, QStringLiteral("X"));
        EXPECT_FALSE(DatiLocazioneCompleti());
        SetMaskString(DataRegistrazione, QString());
        EXPECT_TRUE(DatiLocazioneCompleti());
        SetMaskString(ContrattoAltroModo, QString());
        for (const auto& [idMask, valore] : {std::pair{DataRegistrazione, "01/02/2024"}, std::pair{Serie, "3T"},
                                             std::pair{NumeroRegistrazione, "123"}, std::pair{Ufficio, "TK3"}})
            SetMaskString(idMask, QString::fromLatin1(valore));
        EXPECT_TRUE(DatiLocazioneCompleti());
        SetMaskString(Utilizzo, QStringLiteral("3"));
        id = GetMaskString(Identificativo);
        RisponditoreTest().AccodaRisultato(RispostaSi);
        EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
        EXPECT_TRUE(GetMaskString(DataRegistrazione).isEmpty());
    }));
    for (const char* c : {"dataregist", "serie", "nregistr", "ufficio"})
        EXPECT_TRUE(Valore(id, c).toString().trimmed().isEmpty()) << c;
    const QStringList testi = Testi();
    ASSERT_EQ(testi.size(), 2) << MessaggiMostrati();
    EXPECT_EQ(testi[0], QStringLiteral("Dati relativi ai contratti di locazione assenti o errati\n\r"));
    EXPECT_TRUE(testi[1].startsWith(QStringLiteral("Presenza dei \"Dati relativi ai contratti di locazione\"")));
}

// Contract data are asked about only when typed: a building saved without them is saved again
// without the question (its year reads back as the number column's 0); a year typed under a let
// use and kept for a use that needs none is asked about, and "Si" empties it for good.
TEST_P(TestIciFabbricati, OnlyTypedContractDataAreAskedAbout) {
    const QString domanda = QStringLiteral("Presenza dei \"Dati relativi ai contratti di locazione\"");
    QString id;
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.NuovoElemento();
        DatiIrpef("2");
        Calcola(F);
        id = GetMaskString(Identificativo);
        EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
    }));
    const auto salvaDiNuovo = [&](const QString& Anno) {
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
            ASSERT_EQ(GetMaskString(Identificativo), id);
            ASSERT_TRUE(V.Digita(Giorni, QStringLiteral("300")));
            // The contract's section shows for a let use only: a year typed there stays when the
            // use changes back.
            if (!Anno.isEmpty()) {
                ASSERT_TRUE(V.Digita(Utilizzo, QStringLiteral("14")));
                V.Esci();
                ASSERT_TRUE(V.Digita(AnnoContratto, Anno));
                V.Esci();
                ASSERT_TRUE(V.Digita(Utilizzo, QStringLiteral("2")));
            }
            V.Esci();
            EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
        }));
    };
    salvaDiNuovo({});
    EXPECT_FALSE(Testi().join(u'|').contains(domanda)) << MessaggiMostrati();

    RisponditoreTest().AccodaRisultato(RispostaSi);
    salvaDiNuovo(QStringLiteral("2020"));
    EXPECT_EQ(Testi().filter(domanda).size(), 1) << MessaggiMostrati();
    EXPECT_EQ(ValoreImporto(Valore(id, "annocontr")), 0);

    RisponditoreTest().Azzera();
    salvaDiNuovo({});
    EXPECT_TRUE(Testi().filter(domanda).isEmpty()) << MessaggiMostrati();
}

// The IMU of a building typed on screen: the base, the tax and its two instalments shown (and so
// printed) with two decimals.
TEST_P(TestIciFabbricati, TheImuAmountsShowTwoDecimals) {
    Tariffe();
    InstallaFinestraMaskForm();
    QHash<int, QString> mostrati;
    bool maschera = false;
    AccodaFinestraMaskForm([&](TFinestraMaskForm&) {
        maschera = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        const std::pair<int, const char*> campi[] = {{Comune, "F205"},       {Categoria, "A2"}, {Rendita, "1000"},
                                                     {RenditaIrpef, "1000"}, {Utilizzo, "2"},   {Giorni, "365"},
                                                     {Possesso, "100"}};
        for (const auto& [idMask, testo] : campi)
            DigitaNelCampo(idMask, QString::fromLatin1(testo));
        for (const int idMask : {Imponibile, ImpostaComune, AccontoComune, SaldoComune})
            mostrati.insert(idMask, GetMaskObj(idMask)->TestoControllo());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    });
    ApriMascheraFabbricati();
    ASSERT_TRUE(maschera) << MessaggiMostrati();
    EXPECT_EQ(mostrati.value(Imponibile), QStringLiteral("168.000,00"));
    EXPECT_EQ(mostrati.value(ImpostaComune), QStringLiteral("1.780,80"));
    EXPECT_EQ(mostrati.value(AccontoComune), QStringLiteral("890,40"));
    EXPECT_EQ(mostrati.value(SaldoComune), QStringLiteral("890,40"));
    EXPECT_EQ(RigheQuery("select impostadov, acc1comune, sdocomune from " + Fabbricati()),
              QStringList{QStringLiteral("1780,8|890,4|890,4")});
}

// After a save: a building at disposal in the municipality of the main home held all year is
// pointed out, unless its IMU case says it pays or is exempt, the main home is held for part of
// the year only, or the main homes are in two municipalities.
TEST_P(TestIciFabbricati, ABuildingAtDisposalBesideTheMainHomeIsPointedOut) {
    const TValori casa = {{"soggirpef", "X"}, {"utilizzo", "1"}, {"giorniposs", "365"}, {"codicecomu", "F205"}};
    const struct {
        const char* Caso;
        const char* CasoImu;
        const char* Giorni;
        bool SecondaCasa;
        bool Avviso;
    } casi[] = {{"no IMU case", "", "365", false, true},
                {"exempt", "1", "365", false, false},
                {"same municipality, pays", "3", "365", false, false},
                {"main home held 200 days", "", "200", false, false},
                {"main homes in two municipalities", "", "200", true, false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        ASSERT_TRUE(EseguiSQL("delete from " + Fabbricati()));
        RisponditoreTest().Azzera();
        Fabbricato(Reale, 1, Con(casa, {{"idfabbrica", "FB1111111"}, {"giorniposs", c.Giorni}}));
        if (c.SecondaCasa)
            Fabbricato(Reale, 2, Con(casa, {{"idfabbrica", "FB2222222"}, {"codicecomu", "H501"}, {"giorniposs", "165"}}));
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
            F.NuovoElemento();
            DatiIrpef("2");
            SetMaskString(CasoImu, QString::fromLatin1(c.CasoImu));
            Calcola(F);
            EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
        }));
        EXPECT_EQ(Testi().contains(ADisposizione), c.Avviso) << MessaggiMostrati();
    }
}

// ".RIC" after every save; ".IMU" when the kind was a main-home one as loaded or is one as saved;
// each under the key of the return saved.
TEST_P(TestIciFabbricati, ASaveLeavesTheMarksOfItsReturn) {
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
    const struct {
        const char* Caricato;
        const char* Salvato;
        bool Imu;
    } casi[] = {{"0", "6", false}, {"0", "1", true}, {"2", "0", true}, {"91", "92", true}, {"8", "0", false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.Caricato) + " -> " + c.Salvato);
        ASSERT_TRUE(EseguiSQL("delete from " + Fabbricati()));
        ASSERT_TRUE(EseguiSQL("delete from log_trace"));
        Fabbricato(Estesa, 1, {{"idfabbrica", "FB1111111"}, {"codicecomu", "F205"}, {"categoriac", "A2"},
                               {"soggici", "X"}, {"tipoutil", c.Caricato}, {"mesi1sem", "6"}, {"mesi2sem", "6"}});
        Dichiarazione(Estesa);
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
            SetMaskString(Tipo, QString::fromLatin1(c.Salvato));
            EXPECT_TRUE(F.SalvaQuadro()) << MessaggiMostrati();
        }));
        EXPECT_TRUE(EsisteTraceLog(Marca(Estesa, "RIC")));
        EXPECT_EQ(EsisteTraceLog(Marca(Estesa, "IMU")), c.Imu);
        EXPECT_FALSE(EsisteTraceLog(Marca(Reale, "RIC")));
        EXPECT_FALSE(EsisteTraceLog(Marca(Reale, "IMU")));
    }
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestIciFabbricati);
