// The working tables of the property rows: main rows with their continuations in order, key2
// renumbered, key2orig kept, on both engines; and the computation's entries in the program
// module's routine table.

#include "computation/LibTabelleImmobiliIrpef.h"
#include "computation/ServiziCalcolo.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibFinestraDBGrid.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"
#include "tests/support/CalcoloTest.h"

#include <QDialog>

class TestTabelleImmobiliIrpef : public TCalcoloTest {
protected:
    void Riordina() override {
        RipristinaServiziProgramma();
        TCalcoloTest::Riordina();
    }
    static void Riga(int IdRes, int Key2, const QString& Id, const QString& Continua, const TValori& Altri = {},
                     const QString& Key1 = {}) {
        const QString colonnaId = IdRes == 50 ? "idterreno" : "idfabbrica";
        InserisciRiga(IdRes, Key1.isEmpty() ? PrgConf.CurrDich.CodFiscEsteso : Key1,
                      Con({{"key2", QString::number(Key2)}, {colonnaId, Id}, {"idcontinua", Continua}, {"soggirpef", "X"}},
                          Altri));
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestTabelleImmobiliIrpef);

TEST_P(TestTabelleImmobiliIrpef, PrincipaliEContinuazioniInOrdine) {
    Riga(50, 3, "T3", "");
    Riga(50, 1, "T1", "", {{"valoredom", "12,5"}});
    Riga(50, 2, "T3C", "T3");
    Riga(50, 4, "T1C", "T1");
    Riga(50, 5, "T9C", "T9");                             // its main row does not exist
    Riga(50, 6, "T6", "", {{"soggirpef", ""}});          // not subject to IRPEF
    Riga(50, 7, "T6C", "T6");                             // continues a main row not selected
    Riga(50, 8, "T1E", "T1", {{"soggirpef", ""}});       // not selected itself
    Riga(50, 1, "T1", "", {}, Estesa);                    // another return
    ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiTerreni, "#TerreniIrpef")) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key2, key2orig, idterreno, valoredom, key1 from #terreniirpef order by key2"),
              (QStringList{"1|1|T1|12,5|" + Reale, "2|4|T1C|0|" + Reale, "3|3|T3|0|" + Reale, "4|2|T3C|0|" + Reale}));
    // Every column of the land table, key2orig last.
    QStringList colonne = *GetListaNomeCampi(Tabella(50));
    colonne << "key2orig";
    EXPECT_EQ(GetListaNomeCampi("#TerreniIrpef")->join(u','), colonne.join(u','));

    // A build replaces the table; no rows still make one.
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(50)));
    ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiTerreni, "#terreniirpef"));
    EXPECT_EQ(GetNumeroRecords("#TerreniIrpef"), 0);
}

// Whether the return has property rows subject to IRPEF is asked of the property table itself, and
// answers as the working table would: rows there for a main row selected, none for a continuation
// alone, a row not selected or another return's.
TEST_P(TestTabelleImmobiliIrpef, LaPresenzaDiImmobiliEQuellaDellaTabellaDiLavoro) {
    const struct {
        const char* Nome;
        std::function<void(int IdRes)> Righe;
        bool Presenti;
    } casi[] = {
        {"nessuna riga", [](int) {}, false},
        {"una principale", [](int r) { Riga(r, 1, "I1", ""); }, true},
        {"una principale non soggetta", [](int r) { Riga(r, 1, "I1", "", {{"soggirpef", ""}}); }, false},
        {"una continuazione di una principale non soggetta",
         [](int r) {
             Riga(r, 1, "I1", "", {{"soggirpef", ""}});
             Riga(r, 2, "I1C", "I1");
         },
         false},
        {"una continuazione senza principale", [](int r) { Riga(r, 2, "I9C", "I9"); }, false},
        {"una principale con la sua continuazione",
         [](int r) {
             Riga(r, 1, "I1", "");
             Riga(r, 2, "I1C", "I1");
         },
         true},
        {"una principale di un'altra dichiarazione", [this](int r) { Riga(r, 1, "I1", "", {}, Estesa); }, false},
    };
    for (const auto& [tipo, idRes, lavoro] : {std::tuple{ttiTerreni, 50, "#TerreniIrpef"}, {ttiFabbricati, 51, "#FabbricatiIrpef"}})
        for (const auto& c : casi) {
            SCOPED_TRACE(std::string(c.Nome) + " " + lavoro);
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(idRes)));
            c.Righe(idRes);
            EXPECT_EQ(HaImmobiliIrpef(tipo), c.Presenti) << MessaggiMostrati();
            ASSERT_TRUE(GeneraTabellaImmobiliIrpef(tipo, QLatin1String(lavoro))) << MessaggiMostrati();
            EXPECT_EQ(GetNumeroRecords(QLatin1String(lavoro)) > 0, c.Presenti);
        }
}

TEST_P(TestTabelleImmobiliIrpef, ContinuazioniDiUnIdentificativoRipetuto) {
    // Two main rows of one identifier: the continuation follows the last of them, once; its
    // identifier is matched without regard to case, as the engines compare it.
    Riga(50, 1, "T1", "");
    Riga(50, 3, "T1", "");
    Riga(50, 2, "T1C", "t1");
    ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiTerreni, "#TerreniIrpef")) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key2, key2orig, idterreno from #terreniirpef order by key2"),
              (QStringList{"1|1|T1", "2|3|T1", "3|2|T1C"}));
}

TEST_P(TestTabelleImmobiliIrpef, TabellaDiLavoroRiusataSullaStessaConnessione) {
    Riga(50, 1, "T1", "");
    Riga(50, 2, "T2", "");
    ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiTerreni, "#TerreniIrpef")) << MessaggiMostrati();
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(50) + " where key2 = 2"));
    Riga(50, 3, "T3", "", {{"valoredom", "7"}});
    {
        // A second build of the same shape empties the table and fills it again: no table made
        // or dropped, no row of the first build left.
        TRegistroSQL registro;
        ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiTerreni, "#terreniirpef")) << MessaggiMostrati();
        for (const QString& t : registro.Testi)
            EXPECT_FALSE(t.startsWith("create", Qt::CaseInsensitive) || t.startsWith("drop", Qt::CaseInsensitive))
                << t.toStdString();
    }
    const QStringList attese{"1|1|T1|0", "2|3|T3|7"};
    EXPECT_EQ(RigheQuery("select key2, key2orig, idterreno, valoredom from #terreniirpef order by key2"), attese);

    // Dropped by someone else in between: made again.
    ASSERT_TRUE(UniDB->EliminaTabella("#TerreniIrpef"));
    ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiTerreni, "#TerreniIrpef")) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key2, key2orig, idterreno, valoredom from #terreniirpef order by key2"), attese);

    // The land table gained a column: the working table is made again with it.
    ASSERT_TRUE(EseguiSQL("alter table " + Tabella(50) + " add nuova varchar(5)"));
    ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiTerreni, "#TerreniIrpef")) << MessaggiMostrati();
    EXPECT_TRUE(GetListaNomeCampi("#TerreniIrpef")->contains("nuova", Qt::CaseInsensitive));
    EXPECT_EQ(RigheQuery("select key2, key2orig, idterreno, valoredom from #terreniirpef order by key2"), attese);
}

TEST_P(TestTabelleImmobiliIrpef, FabbricatiDiImpresa) {
    Riga(51, 1, "F1", "");
    Riga(51, 2, "F2", "", {{"soggirpef", ""}, {"soggimpr", "X"}});
    Riga(51, 3, "F2C", "F2", {{"soggirpef", ""}, {"soggimpr", "x"}});
    ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiFabbricati, "#FabbricatiIrpef"));
    EXPECT_EQ(RigheQuery("select key2orig from #fabbricatiirpef order by key2"), QStringList{"1"});
    ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiFabbricatiSocieta, "#FabbricatiIrpef"));
    EXPECT_EQ(RigheQuery("select key2orig from #fabbricatiirpef order by key2"), (QStringList{"2", "3"}));
}

TEST_P(TestTabelleImmobiliIrpef, SenzaDefinizioneONomeNonValido) {
    Riga(50, 1, "T1", "");
    ASSERT_TRUE(GeneraTabellaImmobiliIrpef(ttiTerreni, "#TerreniIrpef"));
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(50)));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(GeneraTabellaImmobiliIrpef(ttiTerreni, "#TerreniIrpef"));
    ASSERT_FALSE(RisponditoreTest().Dialoghi().empty());
    EXPECT_TRUE(MessaggiMostrati().find("Generazione terreni") != std::string::npos) << MessaggiMostrati();
    // The table of the earlier build is gone: nobody reads stale rows.
    EXPECT_FALSE(UniDB->EsisteTabella("#TerreniIrpef", false));

    for (const QString nome : {"TerreniIrpef", "#Terreni\"; drop table x", "#"})
        EXPECT_FALSE(GeneraTabellaImmobiliIrpef(ttiFabbricati, nome)) << nome.toStdString();
}

TEST_P(TestTabelleImmobiliIrpef, VociDellaTabellaDelProgramma) {
    RegistraServiziCalcolo();
    // The land list of the section tree builds its table through the entry and shows it.
    Riga(50, 1, "T1", "", {{"valoredom", "100"}, {"continuaz", ""}});
    QStringList righe;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        const auto& f = dynamic_cast<TFinestraDBGrid&>(d);
        righe << QString::number(f.Form().Colonne().size());
        return 0;
    });
    OpenMaskByNumber(110);
    EXPECT_EQ(righe, QStringList{"18"}) << MessaggiMostrati();

    // Closing the land mask with its change mark recomputes the quotas.
    ASSERT_TRUE(UpdateValoreCampo(Tabella(50), "key1", Reale, {"ggpossesso", "possesso", "titolo", "soggirpef"},
                                  {365, 100, "1", "X"}));
    ASSERT_TRUE(ScriviTraceLog(Reale + "-IMMOBILI-2025.RIC", {}));
    DopoChiusuraMaschera(50);
    EXPECT_EQ(RigheQuery("select quotadom from " + Tabella(50)), QStringList{"234"});

    // Closing RC stores its exempt quotas.
    InserisciRiga(7, {{"key2", "1"}, {"rc001001", "4"}, {"rc001003", "12000"}});
    DopoChiusuraMaschera(7);
    EXPECT_EQ(RigheQuery("select rc005000 from " + Tabella(7)), QStringList{"10000"});

    // The Campione abatement through the entry sections call.
    InserisciRiga(11, {{"key2", "1"}, {"e90_1", "1"}, {"e90", "10000"}});
    double abbattimento = -1;
    EXPECT_TRUE(EseguiServizio(&TServiziProgramma::AbbattimentoReddito, QStringLiteral("1"), abbattimento));
    EXPECT_EQ(abbattimento, 10000);
}

// The rent references of the return's buildings: every working row takes a place, RighePerModello
// to a page; a row without a contract reference gets none, an identification code its own pair.
// Another return's rows of the same element numbers stay as they are.
TEST_P(TestTabelleImmobiliIrpef, RiferimentiAffittoPerPagina) {
    Riga(51, 1, "F1", "", {{"codcontratto", "C1"}});
    Riga(51, 2, "F2", "", {{"dataregist", "01/02/2024"}, {"codice_cin", "IT001"}});
    Riga(51, 3, "F3", "", {{"nordine", "9"}, {"nmodello", "9"}});
    Riga(51, 4, "F4", "", {{"contr30", "X"}});
    Riga(51, 5, "F4C", "F4", {{"codcontratto", "C5"}, {"codice_cin", "IT005"}});
    Riga(51, 2, "F2", "", {{"nordine", "7"}, {"nmodello", "7"}}, Estesa);
    ASSERT_TRUE(ScrivoRiferimentoAffitto(3)) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key2, nordine, nmodello, nordine_cin, nmodello_cin from " + Tabella(51) +
                         " where key1 = \"" + Reale + "\" order by key2"),
              (QStringList{"1|1|1||", "2|2|1|2|1", "3||||", "4|1|2||", "5|2|2|2|2"}));
    EXPECT_EQ(RigheQuery("select nordine, nmodello from " + Tabella(51) + " where key1 = \"" + Estesa + "\""),
              QStringList{"7|7"});
}

// The property change mark is the return's own: it makes that return's buildings mask recompute
// and goes only after the recomputation succeeded.
TEST_P(TestTabelleImmobiliIrpef, RicalcoloSeImmobiliVariati) {
    int ricalcoli = 0;
    bool riesce = false;
    ServiziProgramma().RicalcolaMascheraFabbricati = [&] {
        ++ricalcoli;
        return riesce;
    };
    const QString marca = Estesa + "-IMMOBILI-2025.IMU";
    ASSERT_TRUE(ScriviTraceLog(marca, {}));
    EXPECT_TRUE(RicalcolaSeImmobiliVariati(Reale));
    EXPECT_EQ(ricalcoli, 0);
    EXPECT_FALSE(RicalcolaSeImmobiliVariati(Estesa));
    EXPECT_EQ(ricalcoli, 1);
    EXPECT_TRUE(EsisteTraceLog(marca));
    riesce = true;
    EXPECT_TRUE(RicalcolaSeImmobiliVariati(Estesa));
    EXPECT_EQ(ricalcoli, 2);
    EXPECT_FALSE(EsisteTraceLog(marca));
    EXPECT_TRUE(VerificaVersioneGestioneImmobili());
}
