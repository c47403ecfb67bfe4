// Section RH on the shipped definitions, on both engines: the totals recomputed for the return
// "…_2" of a person whose first return has participations, totals and losses of its own (never
// read, never changed), the list's calcolo and the re-pack of its elements asked by section RS.

#include "sections/QuadroRH.h"

#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Prg.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "shell/LibOperazioni.h"
#include "tests/support/QuadriTest.h"

using namespace CampiRH;

namespace {

constexpr int IdResLista = 25;
constexpr int IdResLista2 = 22;
constexpr int IdResTotali = 26;
constexpr int IdResPerdite = 4;
using TCampi = QList<std::pair<int, QString>>;
using TRighe = QList<QList<std::pair<QString, QString>>>;

} // namespace

class TestQuadroRH : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        // The first return: a participation, totals and losses that nothing may read or change.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResLista, Reale, {{"key2", "1"}, {"tipo", "1"}, {"c4", "5555"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResLista2, Reale, {{"key2", "1"}, {"c4", "-777"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResTotali, Reale, {{"rh103", "1"}}));
        ASSERT_NO_FATAL_FAILURE(
            InserisciRiga(IdResPerdite, Reale, {{"util_hh_07", "999"}, {"util_h_07", "999"}}));
        Dichiarazione(Estesa);
    }
    void PrimaIntatta() {
        EXPECT_EQ(RigheQuery("select key2, c4 from " + Tabella(IdResLista) + " where key1 = \"" + Reale + "\""),
                  QStringList{QStringLiteral("1|5555")});
        EXPECT_DOUBLE_EQ(ValoreRiga(IdResTotali, Reale, TotaleRedditi), 1);
        EXPECT_DOUBLE_EQ(ValoreRiga(IdResTotali, Reale, TotalePerdite), 0);
    }
    // Replaces the return's lists, totals and losses, then recomputes the totals.
    void Ricalcola(const TRighe& Lista, const TRighe& Lista2, const TCampi& Totali,
                   const QList<std::pair<QString, QString>>& Perdite = {}) {
        for (const int id : {IdResLista, IdResLista2, IdResPerdite})
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(id) + " where key1 = \"" + Estesa + "\""));
        for (const auto& [id, righe] : {std::pair{IdResLista, Lista}, std::pair{IdResLista2, Lista2}})
            for (int i = 0; i < righe.size(); ++i)
                ASSERT_NO_FATAL_FAILURE(
                    InserisciRiga(id, Estesa, TValori{{"key2", QString::number(i + 1)}} + righe[i]));
        if (!Perdite.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Estesa, Perdite));
        }
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResTotali, Estesa, Totali));
        ASSERT_TRUE(RicalcolaQuadroRHSez3()) << MessaggiMostrati();
    }
    double Letto(int IdMask) { return ValoreRiga(IdResTotali, Estesa, IdMask); }
    static QStringList Elementi(const QString& Key1) {
        return RigheQuery("select key2, c4 from " + Tabella(IdResLista) + " where key1 = \"" + Key1 +
                          "\" order by key2");
    }
};

TEST_P(TestQuadroRH, TheTotalsOfBothLists) {
    const struct {
        const char* Caso;
        TRighe Lista, Lista2;
        TCampi Totali;
        TCampi Attesi;
    } casi[] = {
        {"an income and a loss", {{{"tipo", "1"}, {"c4", "1000"}}, {{"tipo", "1"}, {"c4", "-300"}}}, {}, {},
         {{TotaleRedditi, "1000"}, {TotalePerdite, "300"}, {Reddito, "700"}, {RedditoNetto, "700"}}},
        {"the minimum income wins", {{{"tipo", "1"}, {"c4", "200"}, {"c8", "500"}}}, {}, {},
         {{TotaleRedditoMinimo, "500"}, {Reddito, "500"}, {RedditoNetto, "500"}}},
        {"the second list: income, loss, sums", {}, {{{"c4", "400"}, {"c9", "10"}, {"c11", "5"}},
                                                     {{"c4", "-100"}, {"c13", "7"}, {"c14", "8"}}}, {},
         {{TotaleRedditi, "400"}, {TotalePerdite, "100"}, {Reddito, "300"}, {TotaleC9, "10"}, {TotaleC11, "5"},
          {TotaleC13Lista2, "7"}, {TotaleC14Lista2, "8"}}},
        {"the 80 % limit", {{{"tipo", "1"}, {"c4", "1000"}, {"c8", "100"}}}, {}, {{PerditeLimitate, "900"}},
         {{Differenza, "1000"}, {PerditeLimitate, "800"}}},
        {"the limit above the minimum income", {{{"tipo", "1"}, {"c4", "1000"}, {"c8", "300"}}}, {},
         {{PerditeLimitate, "900"}}, {{Differenza, "1000"}, {PerditeLimitate, "700"}}},
        {"losses told apart", {{{"tipo", "2"}, {"c4", "-50"}, {"c5", "X"}}, {{"tipo", "1"}, {"c4", "-50"}, {"c5", "X"}}},
         {}, {{PerditeAParte, "-20"}},
         {{PerditeAssociazioniAParte, "-50"}, {AltrePerditeAParte, "50"}, {TotalePerdite, "50"},
          {PerditeAParte, "20"}, {RH15, "0"}, {RH16, "0"}, {RH17, "0"}}},
        {"a special row", {{{"tipo", "1"}, {"c4", "1000"}}, {{"tipo", "1"}, {"c4", "-40"}, {"c14", "0"}, {"c15", "200"}}},
         {}, {}, {{TotaleRedditi, "1000"}, {TotalePerdite, "200"}, {Reddito, "800"}}},
        {"the special rows' minimum income", {{{"tipo", "1"}, {"c4", "1000"}}, {{"tipo", "3"}, {"c16", "2000"}}},
         {{{"c4", "10"}, {"c14a", "A"}, {"c17", "500"}}}, {},
         {{Reddito, "2500"}, {RedditoNetto, "2500"}, {RedditiSocietaSemplici, "2000"}}},
        {"the box of 136", {{{"tipo", "1"}, {"c4", "600"}}}, {}, {{Codice136, "1"}},
         {{RedditoNetto, "600"}, {Importo138, "600"}}},
        {"a hostile text and huge amounts", {{{"tipo", "'"}, {"c4", "999999999"}, {"c13a", "';--"}}, {{"tipo", "1"}, {"c4", "10"}}},
         {}, {}, {{TotaleRedditi, "10"}, {RH15, "0"}, {RedditiSocietaSemplici, "0"}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        ASSERT_NO_FATAL_FAILURE(Ricalcola(c.Lista, c.Lista2, c.Totali));
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(Letto(idMask), atteso.toDouble()) << idMask;
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    PrimaIntatta();
}

// Every column of a participation row holds an amount of its own (powers of two, never the sum of
// others), typed in the lists' windows: a column read from another's place changes a total.
TEST_P(TestQuadroRH, EachColumnReachesItsOwnTotal) {
    const struct {
        const char* Caso;
        TCampi Lista, Lista2;
        TCampi Attesi;
    } casi[] = {
        {"ordinary rows",
         // c4, c8, c9, c10, c12, c13
         {{TipoPartecipazione, "1"}, {QuotaReddito, "1"}, {121, "2"}, {122, "4"}, {123, "8"}, {125, "16"}, {126, "32"}},
         // c4, c8, c9, c10, c11, c12, c13, c14
         {{QuotaReddito, "64"}, {121, "128"}, {122, "256"}, {123, "512"}, {124, "1024"}, {125, "2048"}, {126, "4096"},
          {1127, "8192"}},
         {{TotaleRedditoMinimo, "130"}, {TotaleRedditi, "65"}, {TotalePerdite, "0"}, {TotaleC9, "260"},
          {TotaleC10, "520"}, {TotaleC11, "1024"}, {TotaleC12, "2064"}, {TotaleC13, "32"}, {TotaleC13Lista2, "4096"},
          {TotaleC14Lista2, "8192"}}},
        {"special rows",
         // c4, c13a, c14, c15, c16
         {{TipoPartecipazione, "1"}, {QuotaReddito, "1"}, {127, "A"}, {128, "2"}, {129, "4"}, {130, "8"}},
         // c4, c14a, c15, c16, c17
         {{QuotaReddito, "16"}, {127, "B"}, {128, "32"}, {129, "64"}, {130, "128"}},
         // The special amount, c16 and c17, is the minimum income of 106.
         {{TotaleRedditi, "34"}, {TotalePerdite, "68"}, {Reddito, "136"}, {RedditoNetto, "136"}}},
    };
    const auto digita = [](const TCampi& Campi) {
        return [Campi](TMaskForm& F, TVistaMaskFormTest& V) {
            for (const auto& [idMask, testo] : Campi) {
                ASSERT_TRUE(V.Digita(idMask, testo)) << idMask;
                V.Esci();
            }
            EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        };
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        for (const int id : {IdResLista, IdResLista2, IdResTotali})
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(id) + " where key1 = \"" + Estesa + "\""));
        TVistaMaskFormTest::Accoda(digita(c.Lista));
        EXPECT_TRUE(ApriQuadroRH());
        TVistaMaskFormTest::Accoda(digita(c.Lista2));
        EXPECT_TRUE(ApriQuadroRHSez2());
        TVistaMaskFormTest::Accoda(digita({}));
        EXPECT_TRUE(ApriQuadroRHSez3());
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(Letto(idMask), atteso.toDouble()) << idMask;
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    PrimaIntatta();
}

// The losses of previous years of the return's own row: used against the income, and set against
// RH15 at most up to it, with the error shown by both runs of the rule.
TEST_P(TestQuadroRH, LossesOfTheReturnsOwnRow) {
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{{"tipo", "1"}, {"c4", "1000"}, {"c8", "100"}}}, {}, {},
                                      {{"util_hh_07", "200"}, {"xxutil_h_7", "1000"}}));
    EXPECT_DOUBLE_EQ(Letto(PerditePregresse), 900);
    EXPECT_DOUBLE_EQ(Letto(Differenza), 100);
    EXPECT_DOUBLE_EQ(Letto(RH16), 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    ASSERT_NO_FATAL_FAILURE(Ricalcola({{{"tipo", "2"}, {"c4", "100"}}}, {}, {}, {{"util_h_07", "150"}}));
    const QString errore = QStringLiteral("Verificare il prospetto perdite in quanto il valore di RH16\r\n"
                                          "è incongruente con i valore di RH15");
    EXPECT_EQ(TestiDialoghi().count(errore), 2) << MessaggiMostrati();
    EXPECT_DOUBLE_EQ(Letto(RH15), 100);
    EXPECT_DOUBLE_EQ(Letto(RH16), 100);
    EXPECT_DOUBLE_EQ(Letto(RH17), 0);
    PrimaIntatta();
}

// The error on RH16 shows twice when the totals open (the ripresa's rule, then the calcolo's), and
// a run without a window writes it to its log.
TEST_P(TestQuadroRH, TheRH16ErrorOnOpeningAndInBatch) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResLista, Estesa, {{"key2", "1"}, {"tipo", "2"}, {"c4", "100"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Estesa, {{"util_h_07", "150"}}));
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResTotali, Estesa, {}));
    const auto errori = [](const QStringList& Testi) { return Testi.filter(QStringLiteral("RH16")).size(); };
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest&) { EXPECT_DOUBLE_EQ(GetMaskFloat(RH16), 100); });
    EXPECT_TRUE(ApriQuadroRHSez3());
    EXPECT_EQ(errori(TestiDialoghi()), 2) << MessaggiMostrati();

    QStringList registro;
    auto risponditore = ImpostaRisponditore(CreaRisponditoreBatch([&](const QString& Riga) { registro << Riga; }));
    const bool ricalcolato = RicalcolaQuadroRHSez3();
    ImpostaRisponditore(std::move(risponditore));
    EXPECT_TRUE(ricalcolato);
    EXPECT_EQ(errori(registro), 2) << registro.join(u'\n').toStdString();
}

// While 1370 is empty the ripresa fills 1380, 1390 and 1400 with the totals computed without the
// special rows; filled, it leaves them as typed.
TEST_P(TestQuadroRH, TheAmountsWithoutTheSpecialRows) {
    const TRighe lista = {{{"tipo", "1"}, {"c4", "1000"}},
                          {{"tipo", "1"}, {"c16", "2000"}},
                          {{"tipo", "2"}, {"c4", "100"}},
                          {{"tipo", "2"}, {"c4", "20"}, {"c14", "80"}, {"c15", "30"}},
                          {{"tipo", "3"}, {"c4", "400"}},
                          {{"tipo", "3"}, {"c4", "50"}, {"c14", "100"}}};
    ASSERT_NO_FATAL_FAILURE(Ricalcola(lista, {}, {}));
    EXPECT_DOUBLE_EQ(Letto(RedditoNetto), 2000);
    EXPECT_DOUBLE_EQ(Letto(RH17), 150);
    EXPECT_DOUBLE_EQ(Letto(RedditiSocietaSemplici), 500);
    EXPECT_DOUBLE_EQ(Letto(RedditoNettoSenzaSpeciali), 1000);
    EXPECT_DOUBLE_EQ(Letto(RH17SenzaSpeciali), 120);
    EXPECT_DOUBLE_EQ(Letto(SocietaSempliciSenzaSpeciali), 450);

    ASSERT_NO_FATAL_FAILURE(Ricalcola(lista, {},
                                      {{BloccoSenzaSpeciali, "X"},
                                       {RedditoNettoSenzaSpeciali, "1"},
                                       {RH17SenzaSpeciali, "2"},
                                       {SocietaSempliciSenzaSpeciali, "3"}}));
    EXPECT_DOUBLE_EQ(Letto(RedditoNetto), 2000);
    EXPECT_DOUBLE_EQ(Letto(RedditoNettoSenzaSpeciali), 1);
    EXPECT_DOUBLE_EQ(Letto(RH17SenzaSpeciali), 2);
    EXPECT_DOUBLE_EQ(Letto(SocietaSempliciSenzaSpeciali), 3);
    PrimaIntatta();
}

// The special amount found for one return never reaches another one's totals: a return whose
// list cannot be read keeps no amount of the previous return.
TEST_P(TestQuadroRH, NoSpecialAmountFromAnotherReturn) {
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{{"tipo", "1"}, {"c16", "2000"}}}, {}, {}));
    EXPECT_DOUBLE_EQ(Letto(RedditoNetto), 2000);
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(IdResLista2)));
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResTotali, Estesa, {{RedditoNetto, "5"}, {Codice136, "1"}}));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(RicalcolaQuadroRHSez3());
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
    EXPECT_DOUBLE_EQ(Letto(Reddito), 0);
    EXPECT_DOUBLE_EQ(Letto(RedditoNetto), 0);
    EXPECT_DOUBLE_EQ(Letto(Importo138), 0);
}

// A return without a totals row has nothing recomputed.
TEST_P(TestQuadroRH, NoTotalsRowNothingRuns) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResLista, Estesa, {{"key2", "1"}, {"tipo", "1"}, {"c4", "100"}}));
    EXPECT_TRUE(RicalcolaQuadroRHSez3());
    EXPECT_TRUE(RigheQuery("select key1 from " + Tabella(IdResTotali) + " where key1 = \"" + Estesa + "\"").isEmpty());
}

// The list's calcolo empties what the type excludes, when typed and in a recompute; the type
// starts as "1" and both lists fill their pick lists.
TEST_P(TestQuadroRH, TheListEmptiesWhatTheTypeExcludes) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResLista, Estesa,
                                          {{"key2", "1"}, {"tipo", "6"}, {"quota", "10"}, {"c6", "X"}, {"c8", "5"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResLista, Estesa,
                                          {{"key2", "2"}, {"tipo", "2"}, {"quota", "10"}, {"c6", "X"}, {"c8", "5"}}));
    ASSERT_TRUE(RicalcolaQuadro(QuadroRH()));
    EXPECT_EQ(RigheQuery("select key2, tipo, quota, c6, c8 from " + Tabella(IdResLista) + " where key1 = \"" + Estesa +
                         "\" order by key2"),
              QStringList({QStringLiteral("1|6|0||5"), QStringLiteral("2|2|10|X|0")}));

    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_EQ(GetMaskString(TipoPartecipazione), QStringLiteral("6"));
        F.NuovoElemento();
        EXPECT_EQ(GetMaskString(TipoPartecipazione), QStringLiteral("1"));
        ASSERT_TRUE(V.Digita(TipoPartecipazione, QStringLiteral("5")));
        EXPECT_EQ(GetMaskCountComboBox(TipoPartecipazione), 8);
        ASSERT_TRUE(V.Digita(Quota, QStringLiteral("20")));
        ASSERT_TRUE(V.Digita(PerditaAParte, QStringLiteral("X")));
        ASSERT_TRUE(V.Digita(QuotaReddito, QStringLiteral("300")));
        V.Esci();
        EXPECT_TRUE(GetMaskString(Quota).isEmpty());
        EXPECT_TRUE(GetMaskString(PerditaAParte).isEmpty());
        ASSERT_TRUE(V.Digita(CodiceAgevolazione, QStringLiteral("3")));
        EXPECT_EQ(GetMaskCountComboBox(CodiceAgevolazione), 5);
        EXPECT_TRUE(F.SalvaMaschera(false, true));
    });
    EXPECT_TRUE(ApriQuadroRH());
    EXPECT_EQ(RigheQuery("select key2, tipo, c4 from " + Tabella(IdResLista) + " where key1 = \"" + Estesa +
                         "\" and key2 = 3"),
              QStringList{QStringLiteral("3|5|300")});
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(CodiceAgevolazione, QStringLiteral("1")));
        EXPECT_EQ(GetMaskCountComboBox(CodiceAgevolazione), 5);
    });
    EXPECT_TRUE(ApriQuadroRHSez2());
    PrimaIntatta();
}

// The totals' computed fields cannot be typed into; the others can.
TEST_P(TestQuadroRH, TheTotalsComputedFieldsAreReadOnly) {
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResTotali, Estesa, {}));
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest& V) {
        for (const int id : {102, 103, 104, 106, 107, 109, 113, 114, 118, 121, 125, 127, 128, 131, 132, 133, 1118,
                             1119}) {
            V.Digita(id, QStringLiteral("1"));
            EXPECT_TRUE(GetMaskObj(id)->ReadOnly()) << id;
        }
        for (const int id : {110, 1094, 116, 134, 135}) {
            V.Digita(id, QStringLiteral("1"));
            EXPECT_FALSE(GetMaskObj(id)->ReadOnly()) << id;
        }
    });
    EXPECT_TRUE(ApriQuadroRHSez3());
}

// The mark left by section RS of another return re-packs this return's elements before the
// window opens and is gone afterwards; the person's other return keeps its gaps and its mark.
TEST_P(TestQuadroRH, TheMarkRepacksTheElementsOfThisReturnOnly) {
    for (const QString& key1 : {Estesa, Reale}) {
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResLista) + " where key1 = \"" + key1 + "\""));
        for (const int key2 : {1, 3, 4})
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResLista, key1,
                                                  {{"key2", QString::number(key2)}, {"tipo", "1"},
                                                   {"c4", QString::number(key2 * 100)}}));
        ASSERT_TRUE(ScriviTraceLog(MarcaRicompattaRH(key1), QStringLiteral("RS")));
    }
    const QStringList sparsi = {QStringLiteral("1|100"), QStringLiteral("3|300"), QStringLiteral("4|400")};
    QStringList inFinestra;
    TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest&) { inFinestra = Elementi(Estesa); });
    EXPECT_TRUE(ApriQuadroRH());
    EXPECT_EQ(inFinestra, QStringList({QStringLiteral("1|100"), QStringLiteral("2|300"), QStringLiteral("3|400")}));
    EXPECT_FALSE(EsisteTraceLog(MarcaRicompattaRH(Estesa)));
    EXPECT_EQ(Elementi(Reale), sparsi);
    EXPECT_TRUE(EsisteTraceLog(MarcaRicompattaRH(Reale)));

    // Without the mark nothing is re-packed.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResLista) + " set key2 = 7 where key1 = \"" + Estesa +
                          "\" and key2 = 3"));
    TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest&) { inFinestra = Elementi(Estesa); });
    EXPECT_TRUE(ApriQuadroRH());
    EXPECT_EQ(inFinestra, QStringList({QStringLiteral("1|100"), QStringLiteral("2|300"), QStringLiteral("7|400")}));
}

// The three masks open through the section tree's numbers on their shipped definitions and
// layouts without a message of the engine.
TEST_P(TestQuadroRH, TheDispatcherOpensTheThreeMasks) {
    RegistraServiziQuadri();
    for (const auto& [numero, idRes] : {std::pair{117, IdResLista}, {317, IdResLista2}, {217, IdResTotali}}) {
        SCOPED_TRACE(numero);
        RisponditoreTest().Azzera();
        const TMascheraAperta aperta = ApriDalNumero(numero);
        EXPECT_EQ(aperta.IdRes, idRes);
        EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRH);
