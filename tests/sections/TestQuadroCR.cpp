// Section CR on the shipped definition, on both engines: the columns the credit code opens, the
// yearly share and the instalments, and the RN values section CE takes of the current return.

#include "sections/QuadroCR.h"

#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Prg.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

using namespace CampiCR;

namespace {

// Selects CR's table for the row helpers and the SQL below, and is also the resource the
// dispatcher test expects behind number 104.
constexpr int IdResCR = 42;
using TCampi = QList<std::pair<int, QString>>;

} // namespace

class TestQuadroCR : public TQuadriTest {
protected:
    // Replaces the row of the return Reale and recomputes it without a window, so Letto then reads
    // what the recompute stored. A failed ASSERT here only leaves this helper, so the caller wraps
    // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void Ricalcola(const TCampi& Valori) {
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResCR, Reale, Valori));
        ASSERT_TRUE(RicalcolaQuadro(QuadroCR())) << MessaggiMostrati();
    }
    double Letto(int IdMask) { return ValoreRiga(IdResCR, Reale, IdMask); }
    // The script has to be queued before the section opens, because the opening is what plays it;
    // the result is that of ApriQuadroCR.
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroCR();
    }
};

// Each case starts from a row of its own. Totals: 100 + 500 - 200 = 400, while 100 available less
// 300 used stops at 0. With 2000 in shares the yearly one is 100, and 600 used is cut to 500 at
// share 3 but to 0 at share 1. A credit of 1000 gives 200 over five instalments and 100 over ten.
TEST_P(TestQuadroCR, TheRecomputeGivesTotalsSharesAndInstalments) {
    const struct {
        const char* Caso;
        TCampi CR;
        TCampi Attesi;
    } casi[] = {
        {"totals", {{PrimaCasaResiduo, "100"}, {PrimaCasaCredito, "500"}, {PrimaCasaCompensato, "200"},
                    {CanoniPrimo, "30"}, {CanoniSecondo, "40"}, {CreditoDisponibile, "100"}, {CreditoUtilizzato, "300"}},
         {{PrimaCasaTotale, "400"}, {CanoniTotale, "70"}, {CreditoResiduo, "0"}}},
        {"the yearly share", {{ImportoQuote, "2000"}, {NumeroQuota, "3"}, {QuotaUtilizzata, "600"}},
         {{QuotaAnnua, "100"}, {QuotaUtilizzata, "500"}}},
        {"the first share uses nothing", {{ImportoQuote, "2000"}, {NumeroQuota, "1"}, {QuotaUtilizzata, "600"}},
         {{QuotaUtilizzata, "0"}}},
        {"five instalments", {{NumeroRateRimborso, "5"}, {CreditoRate, "1000"}}, {{RataAnnua, "200"}}},
        {"ten instalments", {{NumeroRateRimborso, "10"}, {CreditoRate, "1000"}}, {{RataAnnua, "100"}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        ASSERT_NO_FATAL_FAILURE(Ricalcola(c.CR));
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(Letto(idMask), atteso.toDouble()) << idMask;
    }
    // Nothing clears the recorded dialogs between the cases, so this one check covers every
    // recompute above.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The credit code opens its columns; leaving it empties those it does not open, and 1904 when
// the code closes it. 190 and 1904 exclude each other.
TEST_P(TestQuadroCR, TheCreditCodeOpensItsColumns) {
    const struct {
        const char* Codice;
        QList<int> Aperte, Chiuse;
    } casi[] = {
        {"16", {Colonna190, Colonna200, Colonna1904}, {Colonna1908, Colonna1910, Colonna210}},
        {"2", {Colonna190}, {Colonna1904, Colonna1908, Colonna1910, Colonna200, Colonna210}},
        {"14", {Colonna190, Colonna1904, Colonna1908, Colonna1910, Colonna200, Colonna210}, {}},
        {"12", {Colonna1904}, {Colonna190, Colonna1908, Colonna1910, Colonna200, Colonna210}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Codice);
        // Code 14 opens all six columns, so the starting row may hold an amount in each; what is
        // emptied later comes from the code typed in the window.
        TCampi riga = {{CodiceCredito, "14"}};
        for (const int id : {Colonna190, Colonna1908, Colonna1910, Colonna200, Colonna210})
            riga << std::pair{id, QStringLiteral("500")};
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResCR, Reale, riga));
        // Puts 500 in 1904 beside the 500 in 190, a pair that typing in the window cannot leave,
        // so the emptying of either column can be seen.
        ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResCR) + " set " + Colonna(IdResCR, Colonna1904) + " = 500"));
        EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest& V) {
            ASSERT_TRUE(V.Digita(CodiceCredito, QString::fromLatin1(c.Codice)));
            EXPECT_EQ(GetMaskCountComboBox(CodiceCredito), 14);
            // Leaving the code field is the step that empties the closed columns; the amounts must
            // not be read before it.
            V.Esci();
            for (const int id : c.Chiuse) {
                EXPECT_EQ(GetMaskFloat(id), 0) << id;
                // The read-only state is read once the focus is on the field, here and for the
                // open columns below.
                V.ImpostaFocus(cmCampo, GetMaskObj(id));
                EXPECT_TRUE(GetMaskObj(id)->ReadOnly()) << id;
            }
            for (const int id : c.Aperte) {
                V.ImpostaFocus(cmCampo, GetMaskObj(id));
                EXPECT_FALSE(GetMaskObj(id)->ReadOnly()) << id;
            }
        }));
    }
    // Code 16 opens both 190 and 1904, so the exclusion can be tried in both directions: the
    // column filled last keeps its amount and the other goes to 0.
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(CodiceCredito, QStringLiteral("16")));
        V.Esci();
        ASSERT_TRUE(V.Digita(Colonna1904, QStringLiteral("300")));
        V.Esci();
        ASSERT_TRUE(V.Digita(Colonna190, QStringLiteral("500")));
        V.Esci();
        EXPECT_EQ(GetMaskFloat(Colonna1904), 0);
        ASSERT_TRUE(V.Digita(Colonna1904, QStringLiteral("300")));
        V.Esci();
        EXPECT_EQ(GetMaskFloat(Colonna190), 0);
    }));
}

// The number of instalments is mandatory as soon as anything of the instalment line is filled.
TEST_P(TestQuadroCR, TheInstalmentsNumberIsMandatoryWithItsLine) {
    // The empty row is the negative case; each of the others fills a single field, showing that
    // any one of the three is enough.
    const struct {
        TCampi CR;
        bool Obbligatorio;
    } casi[] = {
        {{}, false},
        {{{RiferimentoRate, "ABC"}}, true},
        {{{CreditoRate, "1000"}}, true},
        {{{NumeroRataRimborso, "2"}}, true},
    };
    for (const auto& c : casi) {
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResCR, Reale, c.CR));
        // The script types nothing, so the mandatory state must already follow from the stored row
        // when the window opens.
        EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
            EXPECT_EQ(GetMaskObj(NumeroRateRimborso)->Obbligatorio(), c.Obbligatorio);
        }));
    }
}

// Opening CR recomputes RN first.
TEST_P(TestQuadroCR, OpeningRecomputesRN) {
    EXPECT_TRUE(Apri({}));
    // Exactly one recompute is expected: a second one during the opening would fail here too.
    EXPECT_EQ(RicalcoliRN, 1);
}

// RN's values of the current return for CE: only for 2024, -1 when they are not available.
TEST_P(TestQuadroCR, RecuperaValoriIrpefReadsTheCurrentReturnsRN) {
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
    // The other return holds 1 in the same columns, so reading the wrong row would give figures
    // far from those expected.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Reale, {{"n1_1", "1"}, {"n5", "1"}, {"n26", "1"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Estesa,
                                          {{"n1_1", "30000"}, {"n1_4", "2000"}, {"n1_2", "1000"}, {"n5", "7000"},
                                           {"n26", "500"}}));
    Dichiarazione(Estesa);
    double x = 0, y = 0, z = 0;
    {
        // Records the SQL run while it is in scope: an empty record shows that 2023 is answered
        // without any query. The block ends before the 2024 calls, which do read the table.
        TRegistroSQL registro;
        recuperavaloriirpef(QStringLiteral("2023"), x, y, z);
        EXPECT_EQ(QList<double>({x, y, z}), QList<double>({-1, -1, -1}));
        EXPECT_TRUE(registro.Testi.isEmpty());
    }
    recuperavaloriirpef(QStringLiteral("2024"), x, y, z);
    // The first value is more than n1_1 alone: the other n1 columns bring 30000 to 31000. The
    // second and third are n5 and n26 as stored.
    EXPECT_EQ(QList<double>({x, y, z}), QList<double>({31000, 7000, 500}));
    // The variables still hold the figures just read, so getting -1 proves that a missing row
    // overwrites them. The table itself is dropped only afterwards, since this delete needs it.
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRNSaldo) + " where key1 = \"" + Estesa + "\""));
    recuperavaloriirpef(QStringLiteral("2024"), x, y, z);
    EXPECT_EQ(QList<double>({x, y, z}), QList<double>({-1, -1, -1}));
    ASSERT_TRUE(UniDB->EliminaTabella(Tabella(IdResRNSaldo)));
    recuperavaloriirpef(QStringLiteral("2024"), x, y, z);
    EXPECT_EQ(QList<double>({x, y, z}), QList<double>({-1, -1, -1}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// RD, RQ and CR open through the section tree's numbers on their shipped definitions and layouts
// without a message of the engine (CR after its notice).
TEST_P(TestQuadroCR, TheDispatcherOpensRDRQAndCROnTheirShippedLayouts) {
    RegistraServiziQuadri();
    const struct {
        int Numero;
        int IdRes;
        qsizetype Dialoghi;
    } voci[] = {{113, 30, 0}, {120, 23, 0}, {104, IdResCR, 1}};
    for (const auto& v : voci) {
        SCOPED_TRACE(v.Numero);
        // Clears the dialogs of the previous section, so that the count below belongs to this one
        // alone.
        RisponditoreTest().Azzera();
        const TMascheraAperta aperta = ApriDalNumero(v.Numero);
        EXPECT_EQ(aperta.IdRes, v.IdRes);
        EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
        EXPECT_EQ(qsizetype(RisponditoreTest().Dialoghi().size()), v.Dialoghi) << MessaggiMostrati();
    }
}

// Instantiates the suite for the two engines; without an instantiation the TEST_P bodies above
// would not run.
ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroCR);
