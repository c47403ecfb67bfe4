// Section RV on both engines. The computations run on the return "…_2" of a person whose first
// return has RN, RC and RV rows of its own: every amount must come from the further return's rows,
// and the first return's RV row must stay as it was.

#include "sections/QuadroRV.h"

#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/AddizionaleComunale.h"
#include "sections/LibModuloQuadro.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QUrlQuery>

using namespace CampoRV;

namespace {

constexpr int IdResRCTest = 7;
constexpr int IdResRNTest = 19;

const QByteArray AliquoteRV =
    "key1:A:4;key2:A:4;data_pubbl:D;flagmultialiquota:S;aliquota:$;codesenzione:A:4;limiteesenzione:N;"
    "limiteterreni:N;flagprimacasa:S\n"
    "A001;2024;01/03/2024;0;0,8;0;;;0\n"
    "B001;2024;01/03/2024;1;0,8;0;;;0\n";
const QByteArray ScaglioniRV =
    "key1:A:4;anno:A:4;key2:S;importomin:N;importomax:N;aliquota:$\n"
    "B001;2024;1;0;15000;0,6\n"
    "B001;2024;2;15000;999999999;0,8\n";

// The rates the registry's recompute reads.
const QByteArray AliquoteRegistro = "key1:A:4;comune:A:50;prov:A:2;aliquota:$;data_pubbl:D\n"
                                    "A001;PRIMO;TO;0,8;01/03/2024\n";

// Last year's archive: its index and the RX table the ripresa reads.
const QString ResRXPrecedente = QStringLiteral("[globale]\nFileDBF=zov_2024_rx\nTitolo=Quadro RX 2024\n\n"
                                               "[key1]\nPosizione=1\nTipoCampo=A\nLenCampo=20\n\n"
                                               "[rx002005]\nPosizione=2\nTipoCampo=N\nIdMask=101\n\n"
                                               "[rx003005]\nPosizione=3\nTipoCampo=N\nIdMask=102\n");

} // namespace

class TestQuadroRV : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The buildings the main residence's income is read from.
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QLatin1String(TabellaAddizionaliComunali), AliquoteRV));
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QLatin1String(TabellaScaglioniComunali), ScaglioniRV));
        for (const char* t : {"tbgen_2014_addizionali2013", "tbgen_2014_addizionali2014"})
            ASSERT_NO_FATAL_FAILURE(CaricaTabella(QLatin1String(t), AliquoteRegistro));
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"cod_region", "10"}, {"codcom3112", "A001"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        // The first return: other amounts, and an RV row nothing may recompute.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNTest, Reale, {{"n1_4", "90000"}, {"n5", "20000"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRCTest, Reale, {{"rc011001", "999"}, {"rc015001", "999"}}));
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRV, Reale, {{RegionaleDovuta, "5"}}));
        Dichiarazione(Estesa);
        ASSERT_NO_FATAL_FAILURE(RN("5000"));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRCTest, Estesa,
                                              {{"rc011001", "400"}, {"rc012001", "150"}, {"rc013001", "60"}, {"rc015001", "50"}}));
        NomeFileResAnnoPrecedente = QStringLiteral("zov-2024.inf");
    }
    void RN(const char* N5) {
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRNTest) + " where key1 = \"" + Estesa + "\""));
        ASSERT_NO_FATAL_FAILURE(
            InserisciRiga(IdResRNTest, Estesa, {{"n1_4", "30000"}, {"n3", "1000"}, {"n5", N5}}));
    }
    void PrimaIntatta() {
        EXPECT_DOUBLE_EQ(ValoreRiga(IdResRV, Reale, RegionaleDovuta), 5);
        EXPECT_DOUBLE_EQ(ValoreRiga(IdResRV, Reale, Imponibile), 0);
    }
    // Stores the further return's RV row with the values by field and recomputes it.
    void Ricalcola(const QList<std::pair<int, QString>>& Valori = {}) {
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRV, Estesa, Valori));
        ASSERT_TRUE(RicalcolaQuadroRV()) << MessaggiMostrati();
    }
    double Letto(int IdMask) { return ValoreRiga(IdResRV, Estesa, IdMask); }
    QString Testo(int IdMask) {
        const QStringList r = RigheQuery("select " + Colonna(IdResRV, IdMask) + " from " + Tabella(IdResRV) +
                                         " where key1 = \"" + Estesa + "\"");
        return r.value(0);
    }
    // Last year's archive with an RX row for the further return and one for the first.
    void ArchivioPrecedente() {
        Memorizza(QStringLiteral("zov-2024.inf"), QStringLiteral("[36]\nFileRes=zov-2024-rx.res\n"));
        Memorizza(QStringLiteral("zov-2024-rx.res"), ResRXPrecedente);
        ASSERT_TRUE(EseguiSQL("create table zov_2024_rx (key1 varchar(20), rx002005 numeric(15,2), rx003005 numeric(15,2))"));
        ASSERT_TRUE(EseguiSQL("insert into zov_2024_rx values (\"" + Estesa + "\", 30, 12)"));
        ASSERT_TRUE(EseguiSQL("insert into zov_2024_rx values (\"" + Reale + "\", 77, 77)"));
    }
};

// Region 10, a single rate of 0.8, RN 30000 less 1000, the withholdings of RC.
TEST_P(TestQuadroRV, SaldiEAccontoDaRNERC) {
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
    const std::pair<int, double> attesi[] = {
        {Imponibile, 29000},     {RegionaleDovuta, 407},  {RegionaleTrattenuta, 400}, {RegionaleDebito, 7},
        {RegionaleCredito, 0},   {Aliquota, 0.8},         {ComunaleDovuta, 232},      {ComunaleRitenute, 210},
        {ComunaleTrattenuta, 210}, {ComunaleDebito, 22},  {ImponibileAcconto, 29000}, {AliquotaAcconto, 0.8},
        {Acconto, 70},           {AccontoTrattenuto, 50}, {AccontoDaVersare, 20},
    };
    for (const auto& [idMask, valore] : attesi)
        EXPECT_DOUBLE_EQ(Letto(idMask), valore) << idMask;
    EXPECT_TRUE(Testo(Scaglioni).isEmpty());
    PrimaIntatta();

    // A typed taxable income of the advance stays when marked.
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{ImponibileAccontoIndicato, "X"}, {ImponibileAcconto, "10000"}}));
    EXPECT_DOUBLE_EQ(Letto(ImponibileAcconto), 10000);
    EXPECT_DOUBLE_EQ(Letto(Acconto), 24);
}

TEST_P(TestQuadroRV, RegoleDelCalcolo) {
    struct TCaso {
        const char* Nome;
        const char* N5;
        QList<std::pair<int, QString>> Valori;
        QList<std::pair<int, double>> Attesi;
        QList<int> Vuoti;
    };
    const TCaso casi[] = {
        {"V 10,32", "10,32", {}, {{Imponibile, 0}, {RegionaleDovuta, 0}, {ComunaleDovuta, 0}, {Acconto, 0}}, {}},
        {"V 10,33", "10,33", {}, {{Imponibile, 29000}, {RegionaleDovuta, 407}}, {}},
        {"108 azzera 109", "5000", {{RegionaleMeno, "10"}, {RegionalePiu, "20"}},
         {{RegionalePiu, 0}, {RegionaleDebito, 0}, {RegionaleCredito, 3}}, {}},
        {"G 0", "5000", {{RegionaleDiCui, "7"}}, {{RegionaleTrattenuta, 407}, {RegionaleDebito, 0}, {RegionaleCredito, 0}}, {}},
        {"1113", "5000", {{Agevolazione, "1"}}, {{ComunaleDovuta, 0}, {Aliquota, 0.8}, {ComunaleCredito, 210}}, {Scaglioni}},
        {"223", "5000", {{AgevolazioneAcconto, "1"}, {AccontoVersato, "10"}}, {{Acconto, 0}, {AccontoDaVersare, 0}}, {}},
        {"1128", "5000", {{AccontoNonDovuto, "X"}}, {{AliquotaAcconto, 0}, {Acconto, 0}}, {}},
        {"128", "5000", {{ComunaleNonDovuta, "X"}}, {{ComunaleDovuta, 0}, {Aliquota, 0.8}}, {}},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(RN(c.N5));
        ASSERT_NO_FATAL_FAILURE(Ricalcola(c.Valori));
        for (const auto& [idMask, valore] : c.Attesi)
            EXPECT_DOUBLE_EQ(Letto(idMask), valore) << idMask;
        for (int idMask : c.Vuoti)
            EXPECT_TRUE(Testo(idMask).isEmpty()) << idMask;
    }
    PrimaIntatta();
}

// A municipality charging by brackets shows the marker in place of the rate; an exempted or
// unknown municipality leaves the rate at 0 with a warning naming it.
TEST_P(TestQuadroRV, ScaglioniEComuneSconosciuto) {
    ASSERT_TRUE(EseguiSQL("update " + GetNomeTabellaDaIdRes(500) + " set codcom3112 = \"B001\""));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(Testo(Scaglioni), u"X");
    EXPECT_DOUBLE_EQ(Letto(ComunaleDovuta), 90 + 112); // 15000 at 0.6 %, 14000 at 0.8 %
    ASSERT_TRUE(EseguiSQL("update " + GetNomeTabellaDaIdRes(500) + " set codcom3112 = \"Z999\""));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_DOUBLE_EQ(Letto(ComunaleDovuta), 0);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("\"Z999\""))) << MessaggiMostrati();
}

// A municipality without rates is told once per opening of RV, however many fields the user
// leaves, and once per return in a recompute.
TEST_P(TestQuadroRV, ComuneSenzaAliquoteSegnalatoUnaVolta) {
    const auto avvisi = [] {
        return TestiDialoghi().filter(QStringLiteral("Addizionale comunale non calcolata per il comune \"Z999\"")).size();
    };
    ASSERT_TRUE(EseguiSQL("update " + GetNomeTabellaDaIdRes(500) + " set codcom3112 = \"Z999\""));
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRV, Estesa, {}));
    TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest& V) {
        EXPECT_EQ(avvisi(), 1) << MessaggiMostrati();
        for (const int campo : {RegionaleMeno, ComunaleMeno, ComunaleUlteriori}) {
            EXPECT_TRUE(V.Digita(campo, QStringLiteral("1")));
            V.Esci();
        }
        EXPECT_EQ(avvisi(), 1) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroRV()) << MessaggiMostrati();
    EXPECT_EQ(avvisi(), 1);

    RisponditoreTest().Azzera();
    ASSERT_TRUE(RicalcolaQuadroRV()) << MessaggiMostrati();
    EXPECT_EQ(avvisi(), 1) << MessaggiMostrati();
}

// Without a registry card: no region, no municipality, the message that says so.
TEST_P(TestQuadroRV, SenzaSchedaAnagrafica) {
    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(500)));
    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(0)));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_DOUBLE_EQ(Letto(Imponibile), 29000);
    EXPECT_DOUBLE_EQ(Letto(RegionaleDovuta), 0);
    EXPECT_DOUBLE_EQ(Letto(ComunaleDovuta), 0);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice regione non indicato: compilarlo in Compilazione › Altri dati › Codice regione")))
        << MessaggiMostrati();
}

// Last year's RX gives 106 and 117 of the return's own row; without its archive they stay.
TEST_P(TestQuadroRV, EccedenzeDallRXPrecedente) {
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{RegionaleEccedenza, "5"}, {ComunaleEccedenza, "6"}}));
    EXPECT_DOUBLE_EQ(Letto(RegionaleEccedenza), 5);
    EXPECT_DOUBLE_EQ(Letto(ComunaleEccedenza), 6);
    ASSERT_NO_FATAL_FAILURE(ArchivioPrecedente());
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{RegionaleEccedenza, "5"}, {ComunaleEccedenza, "6"}}));
    EXPECT_DOUBLE_EQ(Letto(RegionaleEccedenza), 30);
    EXPECT_DOUBLE_EQ(Letto(ComunaleEccedenza), 12);
    EXPECT_DOUBLE_EQ(Letto(RegionaleCredito), 30 - 7);
}

// The window: its labels, the special case outside regions 11 and 21, the rates page.
TEST_P(TestQuadroRV, LaFinestra) {
    TAperture aperture(QStringLiteral("https"));
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRV, Estesa, {{CasoParticolare, "1"}}));
    ASSERT_TRUE(EseguiSQL("update " + GetNomeTabellaDaIdRes(500) + " set cod_region = \"08\""));
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        const QStringList etichette = Etichette(F);
        // The card has no birth date: no exemption by age, and the label says so.
        EXPECT_TRUE(etichette.contains(
            QStringLiteral("Codice regione: 08 - Data di nascita non indicata: nessuna esenzione per età")))
            << etichette.join(u'|').toStdString();
        EXPECT_TRUE(etichette.contains(QStringLiteral("Verifica assoggettamento: RN5 - RN22 - RN23 - RN29c2 - RN32c1 = 5000,00")));
        EXPECT_EQ(GetMaskString(CasoParticolare), u"1");
        SetFocusMaskObj(CasoParticolare);
        EXPECT_TRUE(GetMaskString(CasoParticolare).isEmpty());
        EXPECT_TRUE(GetMaskObj(CasoParticolare)->ReadOnly());
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, AliquotaAcconto, 0);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroRV());
    ASSERT_EQ(aperture.Indirizzi.size(), 1);
    const QUrlQuery parametri(aperture.Indirizzi.front());
    EXPECT_EQ(parametri.queryItemValue(QStringLiteral("anno")), u"2025");
    EXPECT_EQ(parametri.queryItemValue(QStringLiteral("cc")), u"A001");
    EXPECT_TRUE(Testo(CasoParticolare).isEmpty());
}

// Below 10.33 of net tax nothing is due, and the first label says so; from 10.33 the label is empty.
TEST_P(TestQuadroRV, LaPrimaEtichettaSottoLaSoglia) {
    const QString esente = QStringLiteral("Contribuente non obbligato al pagamento dell'addizionale regionale e comunale");
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRV, Estesa, {}));
    for (const auto& [n5, esonerato] : {std::pair{"10,32", true}, {"10,33", false}}) {
        SCOPED_TRACE(n5);
        ASSERT_NO_FATAL_FAILURE(RN(n5));
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
            EXPECT_EQ(Etichette(F).contains(esente), esonerato) << Etichette(F).join(u'|').toStdString();
            EXPECT_EQ(GetMaskFloat(Imponibile), esonerato ? 0 : 29000);
        });
        EXPECT_TRUE(ApriQuadroRV()) << MessaggiMostrati();
    }
}

// The buttons of 107 and 118 take the credit of last year's surcharges already used in the F24
// forms (regional "3801", municipal "3844", year 2023) of the person, through the program's table.
TEST_P(TestQuadroRV, CreditiCompensatiDaF24) {
    QStringList chiamate;
    ServiziProgramma().RipresaTributoF24 = [&](const QString& Key1, const QString& Codice, int Anno, double& Importo) {
        chiamate << Key1 + u' ' + Codice + u' ' + QString::number(Anno);
        Importo = Codice == u"3801" ? 30 : 12;
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRV, Estesa, {{RegionaleCompensata, "5"}}));
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, RegionaleCompensata, 0);
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, ComunaleCompensata, 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(RegionaleCompensata), 30);
        EXPECT_DOUBLE_EQ(GetMaskFloat(ComunaleCompensata), 12);
        // A failed read of the archive keeps what the field holds.
        ServiziProgramma().RipresaTributoF24 = [](const QString&, const QString&, int, double&) { return false; };
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, RegionaleCompensata, 0);
        EXPECT_DOUBLE_EQ(GetMaskFloat(RegionaleCompensata), 30);
    });
    EXPECT_TRUE(ApriQuadroRV()) << MessaggiMostrati();
    RipristinaServiziProgramma();
    EXPECT_EQ(chiamate, (QStringList{Reale + QStringLiteral(" 3801 2023"), Reale + QStringLiteral(" 3844 2023")}));
}

TEST_P(TestQuadroRV, CodiceCatastaleNonValidoNonApreNulla) {
    TAperture aperture(QStringLiteral("https"));
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRV, Estesa, {}));
    ASSERT_TRUE(EseguiSQL("update " + GetNomeTabellaDaIdRes(500) + " set com0101ac = \"A\"\"B\""));
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, AliquotaAcconto, 0);
    });
    ApriQuadroRV();
    EXPECT_TRUE(aperture.Indirizzi.isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice catastale del comune non valido: \"A\"B\""))) << MessaggiMostrati();
}

TEST(IndirizzoAliquoteComunali, SoloConUnCodiceCatastale) {
    const QUrl u = IndirizzoAliquoteComunali(QStringLiteral("H501"), 2025);
    EXPECT_TRUE(u.toString().endsWith(
        QStringLiteral("/addirpef_newDF/risultato.htm?anno=2025&lista=0&pagina=&cm=&pr=&cc=H501")))
        << u.toString().toStdString();
    for (const char* c : {"'; DROP", "h501", "A\"B", "H5011"})
        EXPECT_TRUE(IndirizzoAliquoteComunali(QString::fromLatin1(c), 2025).isEmpty()) << c;
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRV);
