// Quadro RN on both engines: the ripresa of the other sections into the record, the calcolo of
// the tax, the balance and the advances, run without a window as the recalculation chain runs it.

#include "computation/Y317RN.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "program/Y317Servizi.h"
#include "tests/support/CalcoloTest.h"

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
        return r.isEmpty() ? std::numeric_limits<double>::quiet_NaN() : r[0].toDouble();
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
                .isEmpty())
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, {}));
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
        ASSERT_NO_FATAL_FAILURE(Svuota({IdResRE}));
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

TEST_P(TestQuadroRN, LineeRCPerTipoEContratto) {
    struct TCaso {
        const char* Nome;
        const char* Tipo;
        const char* Contratto;
        double Lavoro;
        double Pensione;
    };
    // 5000 over 100 days: the scaled base (535.62) is below either minimum, so the minimum shows
    // the contract; a pension line of type 7 earns the pension deduction.
    const TCaso casi[] = {
        {"permanent contract", "2", "1", 690, 0},
        {"fixed-term contract", "2", "2", 1380, 0},
        {"pension of type 7", "7", "", 0, 713},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(
            IdResRC, RigaRC(c.Tipo, c.Contratto, "5000",
                            {{c.Pensione > 0 ? "rc005001" : "rc005002", "5000"},
                             {c.Pensione > 0 ? "rc006002" : "rc006001", "100"}})));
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
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(
        IdResRC, RigaRC("2", "1", "40000", {{"rc005002", "40000"}, {"rc006001", "365"}, {"rc010001", "8000"}})));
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

    // A deceased taxpayer pays no advances.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(3) + " set statociv = \"6\" where key1 = " + Letterale(Reale)));
    ASSERT_NO_FATAL_FAILURE(Ricalcola());
    EXPECT_EQ(RN(cDifferenza), 1772);
    for (const int campo : {cPrimoAcconto, cSecondoAcconto, cAccontiReddito, cAccontiImpostaNetta, cAccontiDifferenza})
        EXPECT_EQ(RN(campo), 0) << campo;
}
