// The placing of a section's rows, and the writers of land (RA), buildings (RB) and LC on both
// engines: read back from the print target's item lines, a further return "…_2" with parcels,
// buildings and rows of its own beside the plain one, and the values the supply cannot hold.

#include "telematic/ScrittoriElementi.h"
#include "tests/telematic/ScrittoriTest.h"

#include <QRegularExpression>

namespace test_scrittori_immobili {

// The k-th row of a section of L lines per module after line Offset, and the counters that a
// section loop advances row by row agree with it.
TEST(PostoRiga, DallaTabella) {
    const struct {
        int k, L, Offset;
        TPosto Atteso;
    } Casi[] = {
        {23, 22, 0, {2, 1}}, {10, 9, 0, {2, 1}},  {3, 1, 20, {3, 21}}, {3, 2, 23, {2, 24}},
        {8, 7, 40, {2, 41}}, {5, 4, 60, {2, 61}}, {1, 22, 0, {1, 1}},  {22, 22, 0, {1, 22}},
        {2, 2, 23, {1, 25}}, {1, 1, 55, {1, 56}},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " L " << c.L << " offset " << c.Offset);
        EXPECT_EQ(PostoRiga(c.k, c.L, c.Offset), c.Atteso);
        TContatori Contatori;
        for (int k = 0; k < 30; ++k) // a section before left them elsewhere
            Contatori.Avanza(2, 5);
        Contatori.AzzeraContatoriModulo();
        EXPECT_EQ(Contatori.ContatoreModulo(), 1);
        EXPECT_EQ(Contatori.ContatoreRiga(), 0);
        TPosto p;
        for (int k = 1; k <= c.k; ++k)
            p = Contatori.Avanza(c.L, c.Offset);
        EXPECT_EQ(p, c.Atteso);
        EXPECT_EQ(Contatori.ContatoreModulo(), c.Atteso.Modulo);
        EXPECT_EQ(Contatori.ContatoreRiga(), c.Atteso.Riga - c.Offset);
    }
}

class TestScrittoriImmobili : public TScrittoriTest {};

ZOV_SU_ENTRAMBI_I_MOTORI(TestScrittoriImmobili);

// 23 parcels: lines 1-22 in module 1, line 1 in module 2, the totals in module 1; whole-euro
// rounding and the additions of one row. The further return writes its own two parcels only.
TEST_P(TestScrittoriImmobili, TerreniInModuliETotali) {
    for (int k = 1; k <= 23; ++k) {
        TValori v{{"valoredom", k == 1 ? "100,50" : k == 2 ? "100,49" : QString::number(1000 + k)},
                  {"quotaagr", "3"}, {"titolo", "1"}, {"possesso", "50,5"}};
        if (k == 1)
            v += TValori{{"quotadom", "10"},    {"quotacan", "5"},     {"domnonsogg", "1"}, {"agrnonsogg", "2"},
                         {"quotadomiap", "4"},  {"quotaagriap", "8"},  {"continuaz", "X"},  {"vegetali", "X"}};
        ASSERT_NO_FATAL_FAILURE(Immobile(IdResTerreni, Reale, k, v));
    }
    // Not subject to IRPEF: no line.
    ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaImmobili(IdResTerreni), {{"key1", Reale}, {"key2", "24"}, {"valoredom", "9"}}));
    ASSERT_NO_FATAL_FAILURE(Immobile(IdResTerreni, Esteso, 1, {{"valoredom", "700"}}));
    ASSERT_NO_FATAL_FAILURE(Immobile(IdResTerreni, Esteso, 2, {{"valoredom", "701"}, {"quotaagr", "6"}}));

    const TVoci r = Scrivi(Reale, QStringLiteral("RA#"));
    EXPECT_EQ(r(1, "RA001001"), QStringLiteral("101"));
    EXPECT_EQ(r(1, "RA002001"), QStringLiteral("100"));
    EXPECT_EQ(r(1, "RA022001"), QStringLiteral("1022"));
    EXPECT_EQ(r(2, "RA001001"), QStringLiteral("1023"));
    EXPECT_FALSE(r.Contiene(2, "RA002001"));
    EXPECT_EQ(r(1, "RA001011"), QStringLiteral("15")) << "quotadom + quotacan";
    EXPECT_EQ(r(1, "RA001013"), QStringLiteral("3")) << "domnonsogg + agrnonsogg";
    EXPECT_EQ(r(1, "RA001005"), QStringLiteral("50,5"));
    EXPECT_EQ(r(1, "RA001008"), QStringLiteral("1"));
    EXPECT_EQ(r(1, "RA001016"), QStringLiteral("1"));
    EXPECT_FALSE(r.Contiene(1, "RA002011"));
    const struct {
        const char* Codice;
        const char* Valore;
    } Totali[] = {{"RA023011", "15"}, {"RA023012", "69"}, {"RA023013", "15"}, {"RA023014", "4"}, {"RA023015", "8"}};
    for (const auto& t : Totali)
        EXPECT_EQ(r(1, t.Codice), QLatin1String(t.Valore)) << t.Codice;
    EXPECT_FALSE(r.Contiene(2, "RA023012"));
    EXPECT_EQ(r.Codici(QStringLiteral("RA0")).filter(QRegularExpression(QStringLiteral("\\|RA0\\d\\d001$"))).size(), 23);

    const TVoci e = Scrivi(Esteso, QStringLiteral("RA#"));
    EXPECT_EQ(e.Codici(QStringLiteral("RA")),
              (QStringList{"1|RA001001", "1|RA002001", "1|RA002012", "1|RA023012"}));
    EXPECT_EQ(e(1, "RA001001"), QStringLiteral("700"));
    EXPECT_EQ(e(1, "RA023012"), QStringLiteral("6"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// RB10 from RN whenever the return has an RN row (its empty columns too), from the buildings' sums
// without it; building lines, RB11 from the debts' row, a module per contract, two CIN codes per
// module. Both returns in one run: each one's working table is its own.
TEST_P(TestScrittoriImmobili, FabbricatiContrattiECin) {
    const QString Cin20 = QStringLiteral("CIN0123456789ABCDEFG");
    for (int k = 1; k <= 4; ++k) {
        TValori v{{"renditair", k == 1 ? "100,50" : "200"}, {"impirpef", "100"}, {"cedsecca21", "10"},
                  {"cedsecca19", "20"}, {"impnonsogg", "1"}, {"impabpr", "2"}, {"codicecomu", "F205"}};
        if (k <= 3)
            v += TValori{{"nordine", QString::number(k)}, {"nmodello", "1"}, {"dataregist", "15/03/2024"},
                         {"nregistr", QStringLiteral("N%1").arg(k)}, {"serie", "3T"}, {"annocontr", "2024"},
                         {"nordine_cin", QString::number(k)}, {"nmodello_cin", "1"},
                         {"codice_cin", k == 3 ? Cin20 : QStringLiteral("CIN%1").arg(k)}};
        // The buildings mask keeps the flat-tax option as its code and the contract's rent.
        if (k == 2)
            v += TValori{{"cedsecca", "3"}, {"percded", "3"}, {"redd_effet", "10000"}};
        ASSERT_NO_FATAL_FAILURE(Immobile(IdResFabbricati, Reale, k, v));
    }
    ASSERT_NO_FATAL_FAILURE(Immobile(IdResFabbricati, Esteso, 1, {{"renditair", "900"}, {"impirpef", "900"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(19, Reale, 0, {{"cedsec21", "77"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(28, Reale, 0, {{"rb011001", "11"}, {"rb011002", "12"}, {"rb011003_25", "13"}, {"rb011003", "14"}}));

    MakeZOV_2025 w(QString(), STAMPA);
    const TVoci r = Scrivi(Reale, QStringLiteral("RB#"), nullptr, &w);
    const TVoci e = Scrivi(Esteso, QStringLiteral("RB#"), nullptr, &w);

    EXPECT_EQ(r(1, "RB010013"), QStringLiteral("400"));
    EXPECT_EQ(r(1, "RB010014"), QStringLiteral("77")) << "from RN";
    EXPECT_FALSE(r.Contiene(1, "RB010015")) << "RN's empty column, not the buildings' 80";
    EXPECT_EQ(r(1, "RB010018"), QStringLiteral("4"));
    EXPECT_EQ(r(1, "RB010019"), QStringLiteral("8"));
    EXPECT_EQ(r(1, "RB001001"), QStringLiteral("101"));
    EXPECT_EQ(r(1, "RB004001"), QStringLiteral("200"));
    EXPECT_EQ(r(1, "RB001009"), QStringLiteral("F205"));
    EXPECT_EQ(r(1, "RB002011"), QStringLiteral("3"));
    EXPECT_EQ(r(1, "RB002005"), QStringLiteral("3"));
    EXPECT_EQ(r(1, "RB002006"), QStringLiteral("10000"));
    EXPECT_TRUE(r.Codici(QStringLiteral("RB00")).filter(QRegularExpression(QStringLiteral("010$"))).isEmpty());
    for (const auto& [Codice, Valore] : {std::pair{"RB011001", "11"}, {"RB011002", "12"}, {"RB011003", "13"}, {"RB011004", "14"}})
        EXPECT_EQ(r(1, Codice), QLatin1String(Valore)) << Codice;
    for (int m = 1; m <= 3; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(r(m, "RB021001"), QString::number(m));
        EXPECT_EQ(r(m, "RB021003"), QStringLiteral("15032024"));
        EXPECT_EQ(r(m, "RB021A05"), QStringLiteral("N%1").arg(m));
        EXPECT_EQ(r(m, "RB021009"), QStringLiteral("2024"));
    }
    EXPECT_FALSE(r.Contiene(4, "RB021001")) << "the fourth building has no contract";
    EXPECT_EQ(r(1, "RB024003"), QStringLiteral("CIN1"));
    EXPECT_EQ(r(1, "RB025003"), QStringLiteral("CIN2"));
    EXPECT_EQ(r(2, "RB024003"), Cin20) << "a long code goes on in a continuation piece";
    EXPECT_FALSE(r.Contiene(2, "RB025003"));

    EXPECT_EQ(e.Codici(QStringLiteral("RB")), (QStringList{"1|RB001001", "1|RB001013", "1|RB010013"}));
    EXPECT_EQ(e(1, "RB010013"), QStringLiteral("900"));

    // Without an RN row columns 14-17 are the buildings' sums.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + GetNomeTabellaDaIdRes(19)));
    const TVoci s = Scrivi(Reale, QStringLiteral("RB#"));
    EXPECT_EQ(s(1, "RB010014"), QStringLiteral("40"));
    EXPECT_EQ(s(1, "RB010015"), QStringLiteral("80"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// LC from the first row of the debts' table, rounded where it computes; nothing without a row.
TEST_P(TestScrittoriImmobili, QuadroLC) {
    ASSERT_NO_FATAL_FAILURE(Riga(28, Reale, 0, {{"rb011003", "14"}, {"rb011002_18", "3"}, {"rb011012", "9"},
                                                 {"acc1cedola", "200,50"}, {"acc2cedola", "300,49"}}));
    const TVoci r = Scrivi(Reale, QStringLiteral("RP#"));
    EXPECT_EQ(r.Codici(QStringLiteral("LC")),
              (QStringList{"1|LC001001", "1|LC001002", "1|LC001013", "1|LC002001", "1|LC002002"}));
    EXPECT_EQ(r(1, "LC001001"), QStringLiteral("14"));
    EXPECT_EQ(r(1, "LC001013"), QStringLiteral("9"));
    EXPECT_EQ(r(1, "LC002001"), QStringLiteral("201"));
    EXPECT_EQ(r(1, "LC002002"), QStringLiteral("300"));
    EXPECT_TRUE(Scrivi(Esteso, QStringLiteral("RP#")).Codici(QStringLiteral("LC")).isEmpty());
}

// A value the supply cannot hold, or a working table that cannot be built: the return is left out
// and the report names it and its section; the next return of the run is written whole, with
// nothing of the refused one.
TEST_P(TestScrittoriImmobili, ValoriRifiutati) {
    const struct {
        const char* Caso;
        const char* Sezione;
        int IdRes;
        TValori Valori;
        const char* Motivo;
    } Casi[] = {
        // A numeric column refuses a text itself: a text column read as an amount.
        {"importo non numerico", "RB#", IdResFabbricati, {{"altridati", "abc"}}, "quadro RB: campo RB001020: \"abc\" non"},
        {"reddito negativo", "RA#", IdResTerreni, {{"valoredom", "-5"}}, "quadro RA: campo RA001001: importo negativo"},
        {"reddito di -1 euro", "RA#", IdResTerreni, {{"valoredom", "-1"}}, "quadro RA: campo RA001001: importo negativo"},
        {"data senza gli zeri", "RB#", IdResFabbricati, {{"nordine", "1"}, {"dataregist", "1/2/2024"}},
         "quadro RB: campo RB021003: data non valida"},
        {"data impossibile", "RB#", IdResFabbricati, {{"nordine", "1"}, {"dataregist", "31/02/2024"}},
         "quadro RB: campo RB021003: data non valida"},
        {"tabella non generata", "RA#", 0, {}, "quadro RA: tabella dei terreni non generata"},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        for (const int IdRes : {IdResTerreni, IdResFabbricati})
            ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + TabellaImmobili(IdRes)));
        RisponditoreTest().Azzera();
        const auto Generazione = ServiziProgramma().GeneraTabellaImmobiliIrpef;
        if (c.IdRes) {
            ASSERT_NO_FATAL_FAILURE(Immobile(c.IdRes, Reale, 1, c.Valori));
        }
        if (!c.IdRes)
            ServiziProgramma().GeneraTabellaImmobiliIrpef = [](int, const QString&) { return false; };
        ASSERT_NO_FATAL_FAILURE(Immobile(IdResTerreni, Esteso, 1, {{"valoredom", "700"}}));
        ASSERT_NO_FATAL_FAILURE(Immobile(IdResFabbricati, Esteso, 1, {{"renditair", "800"}}));

        MakeZOV_2025 w(QString(), STAMPA);
        int Esito = 0;
        EXPECT_TRUE(Scrivi(Reale, QLatin1String(c.Sezione), &Esito, &w).Valori.isEmpty());
        EXPECT_EQ(Esito, 1);
        const std::string Messaggi = MessaggiMostrati();
        EXPECT_NE(Messaggi.find(Reale.toStdString()), std::string::npos) << Messaggi;
        EXPECT_NE(Messaggi.find(c.Motivo), std::string::npos) << Messaggi;
        for (const char* Tabella : {"#TerreniIrpef", "#FabbricatiIrpef"})
            EXPECT_FALSE(UniDB->EsisteTabella(QLatin1String(Tabella), false)) << Tabella << ": dropped however the writer ended";
        if (c.IdRes) {
            const TVoci e = Scrivi(Esteso, QStringLiteral("RA#RB#"), nullptr, &w);
            EXPECT_EQ(e(1, "RA001001"), QStringLiteral("700"));
            EXPECT_EQ(e(1, "RB001001"), QStringLiteral("800"));
            EXPECT_EQ(e.Valori.size(), 2) << "no item of the refused return";
        }
        ServiziProgramma().GeneraTabellaImmobiliIrpef = Generazione;
    }
}

} // namespace test_scrittori_immobili
