// Quadro RN on both engines: the ripresa of the other sections into the record, the calcolo of
// the tax, the balance and the advances, run without a window as the recalculation chain runs it.

#include "computation/EF24Nomi.h"
#include "computation/Y317RN.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/CalcoloTest.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QScopeGuard>
#include <cmath>
#include <limits>

namespace {

inline constexpr int IdResRC = 7;
inline constexpr int IdResRE = 14;
inline constexpr int IdResRP = 11;
inline constexpr int IdResRH = 26;
inline constexpr int IdResRF = 27;

} // namespace

class TestQuadroRN : public TCalcoloTest {
protected:
    // Opens RN in its window and saves it there, as the user does: whether the window opened.
    static bool SalvaRNNellaFinestra() {
        TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) { F.SalvaMaschera(true, true); });
        return ApriQuadroRN();
    }
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TCalcoloTest::Prepara());
        ServiziProgramma().RicalcolaMascheraFamiliari = [this] {
            ++RicalcoliFamiliari;
            return true;
        };
        ServiziProgramma().RicalcolaQuadroRP = [this](double A, double B, double C, double D, double E) {
            ChiamateRP << QList<double>{A, B, C, D, E};
            return true;
        };
    }
    void Riordina() override {
        RipristinaServiziProgramma();
        TCalcoloTest::Riordina();
    }

    // The column of the RN record that field IdMask is bound to.
    static QString Colonna(int IdMask, int IdRes = IdResRNSaldo) {
        const TResInfo* res = GetResInfo(IdRes, 0);
        for (int i = 1; res && i < res->SectionCount(); ++i)
            if (res->MemIniFile->ReadInteger(res->GetSection(i), QStringLiteral("IdMask"), 0) == IdMask)
                return res->GetSection(i);
        ADD_FAILURE() << "field " << IdMask << " not in the RN definition";
        return QStringLiteral("key1");
    }
    // The stored value of field IdMask of the return's RN record.
    static double RN(int IdMask, const QString& Key1 = {}) {
        const QString chiave = Key1.isEmpty() ? PrgConf.CurrDich.CodFiscEsteso : Key1;
        const QStringList r = RigheQuery("select " + Colonna(IdMask) + " from " + Tabella(IdResRNSaldo) +
                                         " where key1 = " + Letterale(chiave));
        // The program writes its decimals with a comma.
        return r.isEmpty() ? std::numeric_limits<double>::quiet_NaN() : QString(r[0]).replace(u',', u'.').toDouble();
    }
    static QString TestoRN(int IdMask) {
        const QStringList r = RigheQuery("select " + Colonna(IdMask) + " from " + Tabella(IdResRNSaldo) +
                                         " where key1 = " + Letterale(PrgConf.CurrDich.CodFiscEsteso));
        return r.value(0);
    }
    // The record recomputed without a window, as the recalculation chain does it.
    void Ricalcola() {
        if (RigheQuery("select key1 from " + Tabella(IdResRNSaldo) + " where key1 = " +
                       Letterale(PrgConf.CurrDich.CodFiscEsteso))
                .isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, {}));
        }
        ASSERT_TRUE(RicalcolaQuadroRN()) << MessaggiMostrati();
    }
    // Removes the return's rows of the sections a case filled.
    static void Svuota(std::initializer_list<int> IdRes) {
        for (const int i : IdRes)
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(i)));
    }
    static TValori RigaRC(const QString& Tipo, const QString& Contratto, const QString& Importo,
                          const TValori& Altri = {}) {
        return Con({{"key2", "1"}, {"rc001001", Tipo}, {"rc001002", Contratto}, {"rc001003", Importo}}, Altri);
    }
    // A year of employment income (type 2, contract 1) with its days, as a line of RC.
    static TValori LavoroAnnuo(const QString& Reddito, const TValori& Altri = {}) {
        return RigaRC("2", "1", Reddito, Con({{"rc005002", Reddito}, {"rc006001", "365"}}, Altri));
    }

    // The labels of section 1 that explain field 102.
    static int EtichetteRedditiDigitati(TMaskForm& F) {
        const TPannelloSezione* p = GetPanelSezione(&F, 1);
        if (!p)
            return -1;
        return int(std::count_if(p->Etichette.begin(), p->Etichette.end(), [](const auto& l) {
            return l->Caption.startsWith(QStringLiteral("Barrare la casella per modificare i redditi"));
        }));
    }
    // A status text of 100 "V" with Lettera at the given IdRes.
    static QString Stato(std::initializer_list<int> IdRes, char Lettera) {
        QString t(LunghezzaStatoQuadri, u'V');
        for (const int i : IdRes)
            t[i - 1] = QLatin1Char(Lettera);
        return t;
    }

    int RicalcoliFamiliari = 0;
    QList<QList<double>> ChiamateRP;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRN);

TEST_P(TestQuadroRN, DichiarazioneVuota) {
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    for (const int campo : {cTerreni, cFabbricati, cRedditiRC, cRedditoRE, cTotaleRedditi, cRedditoComplessivo,
                            cGiorniLavoro, cGiorniPensione, cImportoRU, cImpostaLorda, cDifferenza, cPrimoAcconto,
                            cSecondoAcconto}) {
        SCOPED_TRACE(campo);
        EXPECT_EQ(RN(campo), 0);
    }
    // The other return of the same person has no record of its own, and gets none.
    EXPECT_TRUE(std::isnan(RN(cTerreni, Estesa)));
}

TEST_P(TestQuadroRN, RipresaDegliAltriQuadri) {
    {
        SCOPED_TRACE("days beyond a year");
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, {{"key2", "1"}, {"rc006001", "400"}, {"rc006002", "365"}}));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cGiorniLavoro), 365);
        EXPECT_EQ(RN(cGiorniPensione), 365);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRC}));
    }
    {
        SCOPED_TRACE("a self-employment loss");
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRE, {{"e26_07", "-300"}}));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cPerditaRE), 300);
        EXPECT_EQ(RN(cRedditoRE), 0);
        EXPECT_EQ(RN(cTotalePerdite), 300);
        // The losses beyond the incomes offset at most the amounts added to the income: none here,
        // then RL's 100.
        EXPECT_EQ(RN(cPerditeCompensabili), 0);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(15, {{"l4_08_5", "100"}}));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cImportiAggiunti), 100);
        EXPECT_EQ(RN(cPerditeCompensabili), 100);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRE, 15}));
    }
    {
        SCOPED_TRACE("the minimum income of RF");
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRF, {{"f44_3_08", "1000"}, {"f43_2", "800"}}));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cRedditoMinimo), 800);
        EXPECT_EQ(RN(cRedditoComplessivo), 800);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRF}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRF, {{"f44_3_08", "-5"}, {"f43_2", "800"}}));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cRedditoMinimo), 0);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRF}));
    }
    {
        SCOPED_TRACE("a participation loss");
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRH, {{"h17", "-200"}, {"h18", "50"}}));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cPerditaRH), 200);
        EXPECT_EQ(RN(cRedditoRH), 50);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRH}));
    }
}

// The deduction of each RC line by its type, contract and days; with employment and pension
// together the larger guaranteed minimum is granted once, and only when it beats both deductions
// scaled by their days.
TEST_P(TestQuadroRN, LineeRCPerTipoEContratto) {
    // 5000 of employment over 100 days: 1955 scaled to 535.62, below either minimum, so alone the
    // minimum shows the contract.
    const auto lavoro = [](const char* Contratto) {
        return RigaRC("2", Contratto, "5000", {{"rc005002", "5000"}, {"rc006001", "100"}});
    };
    // A pension line of type 7 earns the pension deduction: 1955 over 20 days is 107.12.
    const auto pensione = [](const char* Key2, const char* Importo, const char* Giorni) {
        return RigaRC("7", "", Importo, {{"key2", Key2}, {"rc005001", Importo}, {"rc006002", Giorni}});
    };
    struct TCaso {
        const char* Nome;
        QList<TValori> Righe;
        double Lavoro;
        double Pensione;
    };
    const TCaso casi[] = {
        {"permanent contract", {lavoro("1")}, 690, 0},
        {"fixed-term contract", {lavoro("2")}, 1380, 0},
        {"pension of type 7", {pensione("1", "5000", "100")}, 0, 713},
        {"the pension's 713 beats 535.62 + 107.12", {lavoro("1"), pensione("2", "1000", "20")}, 0, 713},
        {"the fixed-term 1380 beats the pension's 713", {lavoro("2"), pensione("2", "1000", "20")}, 1380, 0},
        {"the scaled deductions beat 713", {lavoro("1"), pensione("2", "1000", "100")}, 536, 536},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        for (const TValori& r : c.Righe)
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, r));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cDetrazioneLavoro), c.Lavoro);
        EXPECT_EQ(RN(cDetrazionePensione), c.Pensione);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRC}));
    }
}

TEST_P(TestQuadroRN, TerreniDiUnImprenditoreAgricolo) {
    // Dominical and agrarian incomes of 5000 revalued to the IAP totals 9000 and 8500: 10000 exempt,
    // 5000 half taxed, 2500 wholly taxed.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(50, {{"key2", "1"}, {"idterreno", "T1"}, {"soggirpef", "X"},
                                                {"ggpossesso", "365"}, {"possesso", "100"}, {"titolo", "1"},
                                                {"valoredom", "5000"}, {"valoreagr", "5000"}, {"coltivdir", "X"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cTerreni), 5000);
    EXPECT_EQ(RN(cFondiariNonImponibili), 12500);
}

TEST_P(TestQuadroRN, LavoroDipendenteFinoAgliAcconti) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, LavoroAnnuo("40000", {{"rc010001", "8000"}})));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cRedditiRC), 40000);
    EXPECT_EQ(RN(cRedditoComplessivo), 40000);
    EXPECT_EQ(RN(cRedditoImponibile), 40000);
    EXPECT_EQ(RN(cImpostaLorda), 10640);
    EXPECT_EQ(RN(cDetrazioneLavoro), 868);
    EXPECT_EQ(RN(cImpostaNetta), 9772);
    EXPECT_EQ(RN(cRitenuteTotali), 8000);
    EXPECT_EQ(RN(cDifferenza), 1772);
    EXPECT_EQ(RN(cImpostaDebito), 1772);
    EXPECT_EQ(RN(cPrimoAcconto), 709);
    EXPECT_EQ(RN(cSecondoAcconto), 1063);
    // The sections that read RN ran once, RP with the land income, 0, the reference income, the
    // main home and the gross tax.
    EXPECT_EQ(RicalcoliFamiliari, 1);
    ASSERT_EQ(ChiamateRP.size(), 1);
    EXPECT_EQ(ChiamateRP[0], (QList<double>{0, 0, 40000, 0, 10640}));
    // The TR amount shown is at most the balance due.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(38, {{"tr004003", "5000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cDiCuiTR), 1772);

    // A deceased taxpayer pays no advances.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(3) + " set statociv = \"6\" where key1 = " + Letterale(Reale)));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cDifferenza), 1772);
    for (const int campo : {cPrimoAcconto, cSecondoAcconto, cAccontiReddito, cAccontiImpostaNetta, cAccontiDifferenza})
        EXPECT_EQ(RN(campo), 0) << campo;
}

// A land parcel let for Canone a year: the rent is its income.
static QList<std::pair<QString, QString>> TerrenoAffittato(const QString& Canone) {
    return {{"key2", "1"},        {"idterreno", "T1"}, {"soggirpef", "X"},      {"ggpossesso", "365"},
            {"possesso", "100"}, {"titolo", "2"},     {"valoredom", "500"},    {"canonefitt", Canone}};
}

TEST_P(TestQuadroRN, RedditiInferioriAiLimiti) {
    struct TCaso {
        const char* Nome;
        const char* Pensione; // RC line of type 1 over 365 days; empty: none
        const char* Terreni;
        bool Azzerata;
    };
    const TCaso casi[] = {
        {"pension 7000 and land 150", "7000", "150", true},
        {"pension 7500, the limit", "7500", "150", true},
        {"pension 7600", "7600", "150", false},
        {"land 185", "7000", "185", true},
        // 185.92 is the limit (art. 11 c. 2 TUIR): 186 is above it.
        {"land 186", "7000", "186", false},
        {"land of 500 alone", "", "500", true},
        {"land of 501 alone", "", "501", false},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        if (*c.Pensione) {
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(
                IdResRC, RigaRC("1", "", c.Pensione, {{"rc005002", c.Pensione}, {"rc006002", "365"}})));
        }
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(50, TerrenoAffittato(c.Terreni)));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cTerreni), QString(c.Terreni).toDouble());
        EXPECT_EQ(TestoRN(cCasellaRedditiMinimi), c.Azzerata ? "X" : "");
        if (c.Azzerata)
            EXPECT_EQ(RN(cImpostaLorda), 0);
        else
            EXPECT_GT(RN(cImpostaLorda), 0);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRC, 50}));
    }
}

TEST(CoefficienteSpese, DaUnoAZeroSuQuattroDecimali) {
    EXPECT_EQ(CoefficienteSpese(120000), 1);
    EXPECT_EQ(CoefficienteSpese(130000), 0.9167);
    EXPECT_EQ(CoefficienteSpese(180000), 0.5);
    EXPECT_EQ(CoefficienteSpese(240000), 0);
    EXPECT_EQ(CoefficienteSpese(1e9), 0);
}

TEST_P(TestQuadroRN, DetrazioniPerSpese) {
    struct TCaso {
        const char* Nome;
        const char* Reddito;
        TValori RP;
        double Detrazione;
    };
    // M is the medical part: above 50000 only the rest loses 260, floored at 0.
    const TCaso casi[] = {
        {"medical expenses over the franchise", "60000",
         {{"totale", "1000"}, {"e1_sp", "100"}, {"e2_sp", "20"}, {"e3_sp", "50"}}, 10},
        {"a quarter of them with e1casella", "60000",
         {{"totale", "1000"}, {"e1_sp", "100"}, {"e2_sp", "20"}, {"e3_sp", "50"}, {"e1casella", "X"}}, 2},
        // 179 of medical expenses less the franchise of 129.11, as RP stores them: 19 % of 49.89.
        {"the franchise of 129.11", "30000", {{"totale", "49,89"}, {"e1_sp", "179"}}, 9},
        {"income 40000", "40000", {{"totale", "1500"}, {"totale_19_redd", "800"}, {"e4", "1000"}}, 437},
        // 50000 is not above the limit: nothing is taken off.
        {"income 50000", "50000", {{"totale", "1500"}, {"totale_19_redd", "800"}, {"e4", "1000"}}, 437},
        {"income 60000", "60000", {{"totale", "1500"}, {"totale_19_redd", "800"}, {"e4", "1000"}}, 190},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, LavoroAnnuo(c.Reddito)));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRP, Con({{"key2", "1"}}, c.RP)));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cDetrazioneOneri), c.Detrazione);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRC, IdResRP}));
    }
    for (const auto& [somme, atteso] : std::vector<std::pair<TValori, double>>{
             {{{"rc015_1", "400"}, {"rc015_2", "150"}, {"rc015_3", "100"}}, 511},
             {{{"rc015_1", "200"}, {"rc015_2", "100"}, {"rc015_3", "100"}}, 300}}) {
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, Con({{"key2", "1"}}, somme)));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cDetrazioneRC15), atteso);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRC}));
    }
    // No income at all: the rent deduction is used whole.
    ASSERT_NO_FATAL_FAILURE(
        InserisciRiga(IdResRP, {{"key2", "1"}, {"e711", "1"}, {"e712", "365"}, {"e713", "100"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cDetrazioneCanoni), 300);
    EXPECT_EQ(RN(cCanoniFruiti), 300);
    ASSERT_NO_FATAL_FAILURE(Svuota({IdResRP}));

    // At 180000 the E82 deduction is 1000 x (240000 - 180000) / 120000; E1's amount gives a
    // credit of 19 %.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, LavoroAnnuo("180000")));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRP, {{"key2", "1"}, {"e82", "X"}, {"e1dicui_1", "1000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cDetrazioneE82E83), 500);
    EXPECT_EQ(RN(cCreditoE1), 190);
}

TEST_P(TestQuadroRN, LettureDelQuadroRP) {
    // The rent deductions by the income of the last calcolo, which the record holds when it loads.
    const auto canoni = [&](const QString& R0) {
        EXPECT_TRUE(EseguiSQL("delete from " + Tabella(IdResRNSaldo)));
        InserisciRiga(IdResRNSaldo, {{"n1_1_12", R0}});
        EXPECT_TRUE(RicalcolaQuadroRN()) << MessaggiMostrati();
        return RN(cDetrazioneCanoni);
    };
    ASSERT_NO_FATAL_FAILURE(
        InserisciRiga(IdResRP, {{"key2", "1"}, {"e711", "1"}, {"e712", "365"}, {"e713", "100"}}));
    EXPECT_EQ(canoni("15000"), 300);
    EXPECT_EQ(canoni("15493"), 300);
    // 15493.71 is the limit (art. 16 TUIR).
    EXPECT_EQ(canoni("15494"), 150);
    EXPECT_EQ(canoni("20000"), 150);
    EXPECT_EQ(canoni("31000"), 0);
    ASSERT_NO_FATAL_FAILURE(Svuota({IdResRP}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(
        IdResRP, {{"key2", "1"}, {"e711", "4"}, {"e712", "365"}, {"e713", "100"}, {"e714", "6000"}}));
    EXPECT_EQ(canoni("15000"), 1200);
    EXPECT_EQ(canoni("16000"), 0);
    ASSERT_NO_FATAL_FAILURE(Svuota({IdResRP}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(
        IdResRP, {{"key2", "1"}, {"e711", "4"}, {"e712", "365"}, {"e713", "100"}, {"e714", "3000"}}));
    EXPECT_EQ(canoni("15000"), 992);
    ASSERT_NO_FATAL_FAILURE(Svuota({IdResRP}));

    // The other return's RP rows are its own.
    ASSERT_NO_FATAL_FAILURE(
        InserisciRiga(IdResRP, Estesa, {{"key2", "1"}, {"e711", "1"}, {"e712", "365"}, {"e713", "100"}}));
    EXPECT_EQ(canoni("15000"), 0);

    // Renovation lists: each rate's product rounded; a single instalment stays out of RataArr.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(71, {{"key2", "1"}, {"spetta50", "1001"}, {"anno", "2020"},
                                               {"arr_nrata", "1"}, {"arr_rata", "80"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(71, {{"key2", "2"}, {"arr_nrata", "2"}, {"arr_rata", "41"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cDetrazioneRecupero), 501);
    EXPECT_EQ(TotaliRN().RP.RateSezIIIAnte2022, 501);
    EXPECT_EQ(TotaliRN().RP.RataArr, 21);
}

TEST_P(TestQuadroRN, TrattamentoIntegrativo) {
    struct TCaso {
        const char* Nome;
        const char* Reddito;
        const char* Ricevuto;
        double Spettante, DaRicevere, DaRestituire;
        const char* DetrazioneFigli = "";
    };
    const TCaso casi[] = {
        {"14000", "14000", "", 1200, 1200, 0},
        {"15000, the limit of the whole bonus", "15000", "", 1200, 1200, 0},
        // Up to 28000 the deductions above the gross tax: 5000 + 1975 - 6440.
        {"28000 with deductions above the tax", "28000", "", 535, 535, 0, "5000"},
        {"300 received", "14000", "300", 1200, 900, 0},
        {"1300 received", "14000", "1300", 1200, 0, 100},
        // The tax 1840 does not exceed the deduction 1955 less 75.
        {"8000", "8000", "", 0, 0, 0},
        {"8200", "8200", "", 1200, 1200, 0},
        // The exact amounts compare: a tax of 1880.02 exceeds 1880.00 (8174 to 8176 were lost to
        // a comparison in whole euro), 1879.79 does not.
        {"8174", "8174", "", 1200, 1200, 0},
        {"8176", "8176", "", 1200, 1200, 0},
        {"8173", "8173", "", 0, 0, 0},
        {"above 28000", "28001", "500", 0, 0, 500},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(
            IdResRC, RigaRC("2", "1", c.Reddito,
                            {{"rc005002", c.Reddito}, {"rc006001", "365"}, {"rc014_4_21", c.Ricevuto}})));
        if (*c.DetrazioneFigli) {
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(72, {{"key2", "1"}, {"dfigli", c.DetrazioneFigli}}));
        }
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cBonusSpettante), c.Spettante);
        EXPECT_EQ(RN(cBonusDaRicevere), c.DaRicevere);
        EXPECT_EQ(RN(cBonusDaRestituire), c.DaRestituire);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRC, 72}));
    }
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, {{"key2", "1"}, {"rc014_8_25", "365"}, {"rc014_5_25", "20000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cBonus2Spettante), 100);
    EXPECT_EQ(RN(cBonus2DaRicevere), 100);
    // An income of 28000 still has it.
    ASSERT_NO_FATAL_FAILURE(Svuota({IdResRC}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(
        IdResRC, RigaRC("2", "1", "28000",
                        {{"rc005002", "28000"}, {"rc006001", "365"}, {"rc014_8_25", "365"}, {"rc014_5_25", "20000"}})));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cBonus2Spettante), 100);
}

TEST_P(TestQuadroRN, CreditiEOneriResidui) {
    // A gross tax of 300.15 (RT income 1305): 500 of the first-home credit leaves 200; the
    // rent credit after it finds no room.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(73, {{"rt82_1", "1305"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(42, {{"cr7saldo05", "500"}, {"cr9saldo05", "100"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cImpostaLorda), 300.15);
    EXPECT_EQ(RN(cCreditoPrimaCasa), 500);
    EXPECT_EQ(RN(cResiduoPrimaCasa), 200);
    EXPECT_EQ(RN(cResiduoCanoni), 100);
    ASSERT_NO_FATAL_FAILURE(Svuota({73, 42}));

    // No net tax: the whole code-11 credit is residual.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(42, {{"cr31_1_20", "11"}, {"cr31_4_20", "300"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cCodice11), 100);
    EXPECT_EQ(RN(cCodice11Fruito), 0);
    EXPECT_EQ(RN(cCodice11Residuo), 100);
    ASSERT_NO_FATAL_FAILURE(Svuota({42}));

    // A nil taxable income: the charges the income could not absorb are listed.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(73, {{"rt82_1", "400"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRP, {{"key2", "1"}, {"e33_3", "500"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cOneriDeducibili), 500);
    EXPECT_EQ(RN(cRedditoImponibile), 0);
    EXPECT_EQ(RN(cOnereE33), 100);
}

// The credits set against the net tax in their order, each taking what the earlier ones left;
// what does not fit is residual. Employment income of 40000 gives a net tax of 9772; 70000 gives
// 22740 (14140 + 43 % of 20000, no employment deduction above 50000).
TEST_P(TestQuadroRN, CreditiControLImpostaNetta) {
    struct TCaso {
        const char* Nome;
        const char* Reddito;
        TValori CR;
        QList<std::pair<int, double>> Attesi;
    };
    const TCaso casi[] = {
        // Code 10 of the credits then finds the 6740 left and keeps what it was due.
        {"the credit of line CR11 stops at 16000", "70000", {{"cr11_5_10", "20000"}, {"cr10_5_10", "8000"}},
         {{cCreditoCR11, 16000}, {cCreditoCR10, 6740}, {cCreditoCR10Spettante, 8000}}},
        {"CR14 beyond the tax", "40000", {{"cr14_2_16", "10000"}},
         {{cCR14, 10000}, {cCR14Fruito, 9772}, {cCR14Residuo, 228}}},
        {"CR15 beyond the tax", "40000", {{"cr15_2_18", "10000"}}, {{cCR15Fruito, 9772}, {cCR15Residuo, 228}}},
        // 65 % of 3000 is 1950, below 15 % of the taxable income (6000): a third of it.
        {"code 11 at 65 %", "40000", {{"cr31_1_20", "11"}, {"cr31_2_20", "3000"}},
         {{cCodice11Rata, 650}, {cCodice11, 650}, {cCodice11Fruito, 650}, {cCodice11Residuo, 0}}},
        // 30 % and 60 % of 3000, a third of each.
        {"code 14 at 30 %", "40000", {{"cr31_1_20", "14"}, {"cr31_2_20", "3000"}},
         {{cCodice14Fruito, 300}, {cCodice14Residuo, 0}}},
        {"code 15 at 60 %", "40000", {{"cr31_1_20", "15"}, {"cr31_2_20", "3000"}},
         {{cCodice15Fruito, 600}, {cCodice15Residuo, 0}}},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, LavoroAnnuo(c.Reddito)));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(42, c.CR));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        for (const auto& [campo, atteso] : c.Attesi)
            EXPECT_EQ(RN(campo), atteso) << campo;
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRC, 42}));
    }
}

// The further deductions typed in the record, each taking what the tax left after the earlier
// ones: with a net room of 9772 (40000 of employment), 5000 fit whole and 6000 leave 1228.
TEST_P(TestQuadroRN, DetrazioniUlterioriInCatena) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, {{Colonna(cUlteriore2), "5000"}, {Colonna(cUlteriore3), "6000"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, LavoroAnnuo("40000")));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cUlteriore2Fruita), 5000);
    EXPECT_EQ(RN(cUlteriore2Residua), 0);
    EXPECT_EQ(RN(cUlteriore3Fruita), 4772);
    EXPECT_EQ(RN(cUlteriore3Residua), 1228);
}

// Suspended withholdings are limited to the withholdings and stay while the balance is not due;
// a balance due clears them. 40000 of employment: a net tax of 9772.
TEST_P(TestQuadroRN, RitenuteSospeseNelSaldo) {
    struct TCaso {
        const char* Nome;
        const char* Ritenute;
        const char* Sospese;
        const char* Versamenti;
        double SospeseDopo, Debito, Credito;
    };
    const TCaso casi[] = {
        // 20000 limited to 8000: 9772 due less 20000 paid leaves a credit.
        {"above the withholdings", "8000", "20000", "20000", 8000, 0, 10228},
        // 9772 + 100 - 9872: nothing due, nothing to clear.
        {"a balance of 0", "9872", "100", "", 100, 0, 0},
        {"a balance due", "8000", "100", "", 0, 1872, 0},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(
            IdResRNSaldo, {{Colonna(cRitenuteSospese), c.Sospese}, {Colonna(cAltriVersamenti1), c.Versamenti}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, LavoroAnnuo("40000", {{"rc010001", c.Ritenute}})));
        ASSERT_NO_FATAL_FAILURE(Ricalcola());
        EXPECT_EQ(RN(cRitenuteSospese), c.SospeseDopo);
        EXPECT_EQ(RN(cImpostaDebito), c.Debito);
        EXPECT_EQ(RN(cImpostaCredito), c.Credito);
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRC, IdResRNSaldo}));
    }
}

// Amateur-sports pay is taxed at the rates of the income above it without adding to the taxable
// income: with 40000 of employment the tax on 50000 less the tax on 10000.
TEST_P(TestQuadroRN, CompensiSportiviAlleAliquoteDelReddito) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, LavoroAnnuo("40000")));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(15, {{"l25col1", "10000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cRedditoImponibile), 40000);
    EXPECT_EQ(RN(cImpostaLorda), 11840);
}

// RP's E91 amounts take half of the net tax in their share of the total income: 4000 of 40000
// takes 5 % of 9772, 9283.40 in a field of whole euro.
TEST_P(TestQuadroRN, QuotaE91DellImpostaNetta) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, LavoroAnnuo("40000")));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRP, {{"key2", "1"}, {"e91_1", "4000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cImpostaNetta), 9283);
}

TEST_P(TestQuadroRN, LetturaFallitaNonSalvaNulla) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, {{"n1_4", "123"}, {"n5", "45"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, RigaRC("2", "1", "40000", {{"rc005002", "40000"}})));
    // RE's table is gone: the ripresa stops at its read.
    ASSERT_TRUE(UniDB->EliminaTabella(Tabella(IdResRE)));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RicalcolaQuadroRN());
    EXPECT_FALSE(MessaggiMostrati().empty());
    EXPECT_EQ(RN(cRedditoComplessivo), 123);
    EXPECT_EQ(RN(cImpostaLorda), 45);
    EXPECT_EQ(RN(cRedditiRC), 0);
    EXPECT_EQ(RicalcoliFamiliari, 0);
}

TEST_P(TestQuadroRN, ValoriOstiliInerti) {
    // Text in amount columns, days beyond a year, negative and huge incomes: finite results.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(
        IdResRC, RigaRC("x", "\"", "1000000000", {{"rc005002", "1000000000"}, {"rc006001", "400"}, {"rc010001", "-5"}})));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRE, {{"e26_07", "-1000000000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    for (const int campo : {cRedditoComplessivo, cImpostaLorda, cImpostaNetta, cDifferenza, cPrimoAcconto})
        EXPECT_TRUE(std::isfinite(RN(campo))) << campo;
    EXPECT_EQ(RN(cGiorniLavoro), 365);
}

TEST_P(TestQuadroRN, ConcordatoScrittoSoloSullaPropriaRigaCP) {
    const auto RedditoConcordato = [this](const QString& Chiave) {
        return RigheQuery("select cp010006 from " + Tabella(48) + " where key1 = " + Letterale(Chiave));
    };
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(48, {{"cp001001", "1000"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(48, Estesa, {{"cp001001", "1000"}, {"cp010006", "7"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, RigaRC("2", "1", "20000", {{"rc005002", "20000"}})));
    // A recalculation without a window leaves CP alone.
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RedditoConcordato(Reale), QStringList{"0"});
    // A save in the window writes the arrangement's income on the return's own row.
    ASSERT_TRUE(SalvaRNNellaFinestra()) << MessaggiMostrati();
    EXPECT_EQ(RedditoConcordato(Reale), QStringList{"20000"});
    EXPECT_EQ(RedditoConcordato(Estesa), QStringList{"7"});

    // The further return's save writes its own row, and leaves the first return's as it was.
    PrgConf.CurrDich.CodFiscEsteso = Estesa;
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, RigaRC("2", "1", "30000", {{"rc005002", "30000"}})));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    ASSERT_TRUE(SalvaRNNellaFinestra()) << MessaggiMostrati();
    EXPECT_EQ(RedditoConcordato(Estesa), QStringList{"30000"});
    EXPECT_EQ(RedditoConcordato(Reale), QStringList{"20000"});
}

// The credit of code 14 is capped at 15 % of the taxable income, of the arrangement's one when the
// arrangement applies; the effects then reach CP on a save in the window.
TEST_P(TestQuadroRN, LimiteDelCreditoCR14ConIlConcordato) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, LavoroAnnuo("40000")));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(42, {{"cr14_1_16", "1"}}));
    // RF's arrangement effect lowers the arrangement income to 30000.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRF, {{"f101_eff_cpb", "-10000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cRedditoImponibile), 40000);
    // 6500 capped at 15 % of 40000, a third of it.
    EXPECT_EQ(RN(cCR14Rata), 2000);

    ASSERT_NO_FATAL_FAILURE(InserisciRiga(48, {{"cp001001", "1000"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cRedditoImponibile), 40000);
    // Capped at 15 % of the arrangement's 30000.
    EXPECT_EQ(RN(cCR14Rata), 1500);
    ASSERT_TRUE(SalvaRNNellaFinestra()) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select cp010001, cp010006 from " + Tabella(48) + " where key1 = " + Letterale(Reale)),
              QStringList{"-10000|30000"});
}

TEST_P(TestQuadroRN, MaschereDeiDueRecord) {
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_FALSE(FlagRNAcconti);
        EXPECT_TRUE(IsSezioniCompresse({2, 3}));
        EXPECT_TRUE(IsSezioniVisibili({2, 3}));
        EXPECT_FALSE(IsSezioniVisibili({9}));
        EXPECT_FALSE(GetMaskObj(cRedditiDigitati)->Visible());
        EXPECT_FALSE(GetMaskObj(cE80_6aResidua)->Visible());
        // The small-income box is computed only, and says why.
        THandleEventParams p;
        EXPECT_EQ(HandleEventRN(MSG_ON_ENTER, cCasellaRedditiMinimi, 0, p), 1);
        EXPECT_TRUE(MaskFormCorrente->RigheInfo.join(u' ').startsWith(
            QStringLiteral("In caso di redditi di pensione e/o redditi fondiari inferiori ai limiti")));
        // Incomes are taken from the sections, never typed here.
        EXPECT_EQ(HandleEventRN(MSG_ON_ENTER, cTerreni, 0, p), 1);
    });
    ASSERT_TRUE(ApriQuadroRN()) << MessaggiMostrati();

    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, RigaRC("2", "1", "3000", {{"rc005002", "3000"}, {"rc005000", "500"}})));
    for (int apertura = 0; apertura < 2; ++apertura) {
        TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) {
            EXPECT_TRUE(FlagRNAcconti);
            // Placed once per opening, not once more for each earlier one.
            EXPECT_EQ(EtichetteRedditiDigitati(F), 1);
            EXPECT_TRUE(IsSezioniCompresse({2, 3, 4, 5, 6, 7, 8}));
            EXPECT_FALSE(IsSezioniVisibili({2}));
            EXPECT_FALSE(IsSezioniVisibili({8}));
            EXPECT_TRUE(GetMaskObj(cRedditiDigitati)->Visible());
            // The advance-payment record adds RC's column 5000.
            EXPECT_EQ(GetMaskFloat(cRedditiRC), 3500);
            // Ticked: the typed incomes survive a load; unticked: computed again at once.
            SetMaskString(cRedditiDigitati, QStringLiteral("X"));
            SetMaskFloat(cRedditiRC, 999);
            ASSERT_TRUE(F.SalvaMaschera(false, true));
            EXPECT_EQ(GetMaskFloat(cRedditiRC), 999);
            SetMaskString(cRedditiDigitati, QString());
            THandleEventParams p;
            HandleEventRN(MSG_ON_CLICK, cRedditiDigitati, 0, p);
            EXPECT_EQ(GetMaskFloat(cRedditiRC), 3500);
            ASSERT_TRUE(F.SalvaMaschera(true, true));
        });
        ASSERT_TRUE(ApriQuadroRNAcconti()) << MessaggiMostrati();
        EXPECT_FALSE(FlagRNAcconti);
    }
    // The record of the advance payments was saved and RN recomputed after it.
    EXPECT_EQ(RigheQuery("select rc_1 from " + Tabella(IdResRNAcconti)), QStringList{"3500"});
    EXPECT_EQ(RN(cRedditiRC), 3000);
}

// A save in the window marks the sections that read the record to be recalculated, Debiti among
// them, and clears the record's own mark; the advance-payment record marks Debiti too.
TEST_P(TestQuadroRN, IlSalvataggioSegnaIQuadriCheLoLeggono) {
    const auto segna = [&](const QString& Relazioni) {
        ASSERT_TRUE(EseguiSQL("update " + Tabella(3) + " set statosq = " + Letterale(Stato({17, 19, 20, 28, 36}, 'C')) +
                              ", relazsq = " + Letterale(Relazioni) + " where key1 = " + Letterale(Reale)));
    };
    const auto salva = [](TMaskForm& F, TVistaMaskFormTest&) { ASSERT_TRUE(F.SalvaMaschera(true, true)); };
    ASSERT_NO_FATAL_FAILURE(segna(Stato({19}, 'R')));
    TVistaMaskFormTest::Accoda(salva);
    ASSERT_TRUE(ApriQuadroRN()) << MessaggiMostrati();
    EXPECT_EQ(ReadRelazioniQuadri(Reale), Stato({17, 28, 36}, 'R'));

    ASSERT_NO_FATAL_FAILURE(segna(Stato({20}, 'R')));
    TVistaMaskFormTest::Accoda(salva);
    ASSERT_TRUE(ApriQuadroRNAcconti()) << MessaggiMostrati();
    const QString r = ReadRelazioniQuadri(Reale);
    EXPECT_EQ(r[28 - 1], u'R');
    EXPECT_EQ(r[20 - 1], u'V');
    EXPECT_EQ(r[19 - 1], u'V');
}

TEST(FlagRNAcconti, AccesoSoloDentroLaGuardia) {
    EXPECT_FALSE(FlagRNAcconti);
    EXPECT_EQ(IdResRN(), IdResRNSaldo);
    try {
        const TGuardiaRNAcconti guardia;
        EXPECT_TRUE(FlagRNAcconti);
        EXPECT_EQ(IdResRN(), IdResRNAcconti);
        throw std::runtime_error("callback");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(FlagRNAcconti);
}

TEST_P(TestQuadroRN, CreditoEAccontiDellAnnoPrecedente) {
    const QString indice = NomeFileResAnnoPrecedente;
    NomeFileResAnnoPrecedente = QStringLiteral("zov-2024.inf");
    const auto ripristina = qScopeGuard([&] { NomeFileResAnnoPrecedente = indice; });
    Memorizza(QStringLiteral("zov-2024.inf"), QStringLiteral("[36]\nFileRes=zov-2024-rx.res\n\n[28]\nFileRes=zov-2024-debiti.res\n"));
    Memorizza(QStringLiteral("zov-2024-rx.res"), QStringLiteral("[globale]\nFileDBF=zov_2024_rx\n"));
    Memorizza(QStringLiteral("zov-2024-debiti.res"), QStringLiteral("[globale]\nFileDBF=zov_2024_debiti\n"));
    ASSERT_TRUE(EseguiSQL("create table zov_2024_rx (key1 varchar(20), rx001005 decimal(15,5), rx005005 decimal(15,5))"));
    ASSERT_TRUE(EseguiSQL("create table zov_2024_debiti (key1 varchar(20), x1irpef decimal(15,5), x2irpef decimal(15,5), "
                          "magg_cpb decimal(15,5), magg_cpb_forf decimal(15,5))"));
    ASSERT_NO_FATAL_FAILURE(Inserisci("zov_2024_rx", {{"key1", Reale}, {"rx001005", "120"}, {"rx005005", "30"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci("zov_2024_debiti", {{"key1", Reale}, {"x1irpef", "300"}, {"x2irpef", "450"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(84, {{"key2", "1"}, {"di001001", "4001"}, {"di001003", "50"}}));
    // The F24 archive: 120 paid in a form and 30 used outside it of last year's IRPEF credit.
    Inserisci(NomeTabellaF24(IdResF24Crediti),
              {{"key1", Reale}, {"key2", "1"}, {"c_t_", "4001"}, {"anno", "2023"}, {"id_unico", "U1"}});
    Inserisci(NomeTabellaF24(IdResF24Deleghe), {{"key1", Reale}, {"key2", "1"}, {"identif", "P1"}, {"f24pagata", "X"}});
    Inserisci(NomeTabellaF24(IdResF24Utilizzi),
              {{"key1", Reale}, {"key2", "1"}, {"id_unico", "U1"}, {"id_f24", "P1"}, {"importo", "120"}});
    Inserisci(NomeTabellaF24(IdResF24Utilizzi),
              {{"key1", Reale}, {"key2", "2"}, {"id_unico", "U1"}, {"id_f24", ""}, {"importo", "30"}, {"altro_sw", "X"}});

    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(GetMaskFloat(cEccedenzaPrecedente), 200);
        EXPECT_EQ(GetMaskFloat(cAccontiVersati), 750);
        EXPECT_EQ(GetMaskFloat(cEccedenzaCompensata), 0);
        THandleEventParams p;
        HandleEventRN(MSG_ON_CLICK_EDIT_BUTTON, cEccedenzaCompensata, 0, p);
        EXPECT_EQ(GetMaskFloat(cEccedenzaCompensata), 150);
        ASSERT_TRUE(F.SalvaMaschera(true, true));
    });
    ASSERT_TRUE(ApriQuadroRN()) << MessaggiMostrati();
    EXPECT_EQ(RN(cEccedenzaPrecedente), 200);
    EXPECT_EQ(RN(cEccedenzaCompensata), 150);

    // Once the record exists the carry-over is not repeated, and the ripresa leaves 188 alone.
    ASSERT_TRUE(EseguiSQL("update zov_2024_rx set rx001005 = 999"));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cEccedenzaPrecedente), 200);
    EXPECT_EQ(RN(cAccontiVersati), 750);
    EXPECT_EQ(RN(cEccedenzaCompensata), 150);
}
