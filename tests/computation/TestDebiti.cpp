// The Debiti section: the rules of its fields, the values it gathers from the other sections,
// the cedolare secca and the advances its calculation computes, on both engines.

#include "computation/DEBITI.h"
#include "computation/EF24Nomi.h"
#include "masks/LibMaskFormCampi.h"
#include "platform/Ambiente.h"
#include "program/Y317Prg.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/CalcoloTest.h"
#include "tests/support/VistaMaskFormTest.h"

using namespace CampiDebiti;

class TestDebiti : public TCalcoloTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TCalcoloTest::Prepara());
        FissaAdesso(QDateTime(QDate(2025, 6, 15), QTime(10, 30)));
        // The shipped plans: 1 and 2 for the user, 9 reserved to the program.
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_f24_2025_rtupf")));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        FissaAdesso(std::nullopt);
        TCalcoloTest::Riordina();
    }
    // The return's Debiti row: plan 1, one instalment, then the test's values.
    static void Debiti(const TValori& Valori = {}) { Debiti(PrgConf.CurrDich.CodFiscEsteso, Valori); }
    static void Debiti(const QString& Key1, const TValori& Valori) {
        InserisciRiga(IdResDebiti, Key1, Con({{"flag", "1"}, {"nratemax", "1"}, {"nrate", "1"}}, Valori));
    }
    static QStringList Riga(const QString& Colonne, const QString& Key1 = {}) {
        return RigheQuery("select " + Colonne + " from " + Tabella(IdResDebiti) +
                          " where key1 = " + Letterale(Key1.isEmpty() ? PrgConf.CurrDich.CodFiscEsteso : Key1));
    }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroDebiti();
    }
    static qint32 Evento(quint32 Msg, int IdMask) {
        THandleEventParams p;
        return HandleEventDebiti(Msg, IdMask, 0, p);
    }
    const QString PianoUno = QStringLiteral("Versamento entro il 30/06/2025");
    const QString PianoDue = QStringLiteral("Versamento entro il 30/07/2025 con maggiorazione 0,40%");
    // A building of the return with its rent under the cedolare secca.
    static void Fabbricato(int Key2, int Utilizzo, const QString& Canone, const QString& Cedolare) {
        InserisciRiga(51, {{"key2", QString::number(Key2)}, {"idfabbrica", "F" + QString::number(Key2)},
                           {"soggirpef", "X"}, {"giorniposs", "365"}, {"possesso", "100"}, {"renditair", "100"},
                           {"utilizzo", QString::number(Utilizzo)}, {"redd_effet", Canone}, {"cedsecca", Cedolare}});
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestDebiti);

TEST_P(TestDebiti, RegoleDeiCampi) {
    // Plan 1 of the table: up to 7 instalments, whatever the row held.
    Debiti({{"nratemax", "3"}, {"descflag", "Unica soluzione"}});
    QString sql;
    const auto griglia = ServiziEsterni().ViewDBGridFormBySQLDefWidth;
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& G, QString& Scelta) {
        sql = G.SQL;
        Scelta = QStringLiteral("2");
        return true;
    };
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        // The shipped layout places every field once.
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        EXPECT_EQ(Evento(MSG_ON_ENTER, NumeroRate), 0);
        EXPECT_EQ(GetMaskString(DescrizionePiano), PianoUno);
        ASSERT_EQ(GetMaskCountComboBox(NumeroRate), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(GetMaskValoreComboBox(NumeroRate, i + 1, {}), QString::number(i + 1));
        for (const int c : {103, 104, 110, 111, 138, 150, 151, 152, 153, 3158, 3159})
            EXPECT_EQ(Evento(MSG_ON_ENTER, c), 1) << c;
        for (const int c : {102, 105, 112, 143, 211})
            EXPECT_EQ(Evento(MSG_ON_ENTER, c), 0) << c;
        EXPECT_EQ(Evento(MSG_ON_ENTER, OpzioneForfetario), 0);
        EXPECT_EQ(GetMaskCountComboBox(OpzioneForfetario), 4);

        // Leaving the plan: a known one fills its description and number, an unknown one leaves them.
        SetMaskInteger(PianoRate, 2);
        Evento(MSG_ON_EXIT, PianoRate);
        EXPECT_EQ(GetMaskString(DescrizionePiano), PianoDue);
        EXPECT_EQ(GetMaskInteger(MassimoRate), 6);
        SetMaskInteger(PianoRate, 4);
        Evento(MSG_ON_EXIT, PianoRate);
        EXPECT_EQ(GetMaskString(DescrizionePiano), PianoDue);
        EXPECT_EQ(GetMaskInteger(MassimoRate), 6);

        // The button lists the plans not reserved to the program.
        SetMaskInteger(PianoRate, 1);
        Evento(MSG_ON_CLICK_EDIT_BUTTON, PianoRate);
        QStringList piani;
        const TQueryAperta q(EseguiQuery(sql));
        ASSERT_TRUE(q);
        for (q->First(); !q->Eof(); q->Next())
            piani << q->Fields(0)->AsString() + u'|' + q->Fields(1)->AsString();
        EXPECT_EQ(piani, (QStringList{"1|" + PianoUno, "2|" + PianoDue}));
        EXPECT_EQ(GetMaskInteger(PianoRate), 2);

        // No plan: the save is refused and the plan focused.
        SetMaskInteger(PianoRate, 0);
        RisponditoreTest().Azzera();
        EXPECT_EQ(Evento(MSG_ON_SAVE_DB, 0), 2);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Il piano di rateizzazione è obbligatorio.")));
        EXPECT_EQ(V.CampoConFocus() ? V.CampoConFocus()->IdMask() : 0, PianoRate);
        SetMaskInteger(PianoRate, 2);
        EXPECT_EQ(Evento(MSG_ON_SAVE_DB, 0), 0);
    }));
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = griglia;
}

// The row keeps the plan's description and number of instalments from the plan table, also for
// the plan the calculation sets; the instalments chosen stay within that number.
TEST_P(TestDebiti, PianoENumeroDiRate) {
    Debiti({{"flag", "2"}, {"nratemax", "3"}, {"nrate", "8"}});
    Debiti(Estesa, {{"flag", "0"}, {"nratemax", "0"}, {"nrate", "0"}});
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("flag, descflag, nratemax, nrate"), QStringList{"2|" + PianoDue + "|6|6"});
    EXPECT_EQ(Riga("flag, nrate", Estesa), QStringList{"0|0"});
    PrgConf.CurrDich.CodFiscEsteso = Estesa;
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("flag, descflag, nratemax, nrate", Estesa), QStringList{"1|" + PianoUno + "|7|1"});
    // A plan the table does not hold keeps what the row had.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResDebiti) + " set flag = 4, nratemax = 3, nrate = 5"));
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("flag, descflag, nratemax, nrate", Estesa), QStringList{"4|" + PianoUno + "|3|3"});
}

TEST_P(TestDebiti, SaldoECreditoDellaCedolare) {
    // No cedolare, a credit of last year of 150: V = -150.
    Debiti({{"rb011004", "150"}});
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("rb011011, rb011012"), QStringList{"0|150"});
    // RN's excess above the cedolare due leaves nothing due, and no credit of its own.
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResDebiti)));
    Debiti({{"rb011004_18", "500"}});
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("rb011005_18, rb011011, rb011012"), QStringList{"0|0|0"});
}

TEST_P(TestDebiti, AccontiDelRegimeForfetario) {
    const struct {
        const char* Nome;
        TValori Debiti;
        TValori LM;
        bool ISA;
        const char* Attesi;
    } casi[] = {
        {"15 % di lm038001", {}, {{"lm038001", "2000"}, {"cm5_16", "0"}}, false, "120|180"},
        {"X: nessun acconto", {{"man1_cm", "X"}}, {{"lm038001", "2000"}}, false, "0|0"},
        {"F: quelli digitati", {{"man1_cm", "F"}, {"x1_cm", "77"}, {"x2_cm", "88"}}, {{"lm038001", "2000"}}, false,
         "77|88"},
        {"3: quelli digitati", {{"man1_cm", "3"}, {"x1_cm", "77"}, {"x2_cm", "88"}}, {{"lm038001", "2000"}}, false,
         "77|88"},
        {"2: come senza opzione", {{"man1_cm", "2"}, {"x1_cm", "77"}}, {{"lm038001", "2000"}}, false, "120|180"},
        {"250 al 40/60", {}, {{"lm038001", "1666,67"}}, false, "0|250"},
        {"300 al 50/50", {}, {{"lm038001", "2000"}}, true, "150|150"},
        {"base dai ricavi", {}, {{"cm4", "20000"}, {"cm5", "1000"}, {"cm5_16", "200"}, {"cm7_1", "1200"}}, false,
         "360|540"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResDebiti)));
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(9)));
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(34)));
        Debiti(c.Debiti);
        InserisciRiga(9, c.LM);
        if (c.ISA)
            InserisciRiga(34, {{"key2", "1"}, {"rs430000", "X"}});
        ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
        EXPECT_EQ(Riga("x1_cm, x2_cm"), QStringList{c.Attesi});
    }
    // A forced first IRPEF advance keeps what was typed; the second takes RN's.
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResDebiti)));
    Debiti({{"f1irpef", "F"}, {"x1irpef", "333"}});
    InserisciRiga(19, {{"n61_1_14", "400"}, {"n61_2_14", "600"}});
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("x1irpef, x2irpef"), QStringList{"333|600"});
}

TEST(BaseAccontoForfetario, DallaRigaLM) {
    TRigaLMForfetario r;
    r.lm038001 = 2000;
    EXPECT_DOUBLE_EQ(BaseAccontoForfetario(r), 300);
    r = {};
    r.cm4 = 20000;
    r.cm5 = 1000;
    r.cm5_16 = 200;
    r.cm7_1 = 1200;
    EXPECT_DOUBLE_EQ(BaseAccontoForfetario(r), 900);
    // F above E takes E: nothing left to tax; then the other items.
    r.cm7_1 = 50000;
    r.lm039001 = 100;
    r.cm12 = 30;
    r.cm14 = 20;
    EXPECT_DOUBLE_EQ(BaseAccontoForfetario(r), 50);
    // Costs above the receipts: E is 0.
    r = {};
    r.cm4 = 100;
    r.cm5 = 5000;
    r.cm5_16 = 1;
    EXPECT_DOUBLE_EQ(BaseAccontoForfetario(r), 0);
}

TEST_P(TestDebiti, CedolareSecca) {
    Fabbricato(1, 3, "10000", "1");
    Fabbricato(2, 8, "5000", "1");
    Fabbricato(3, 3, "1000", "3");
    InserisciRiga(15, {{"l10_7_25", "1000"}, {"l10_6_19", "1000"}});
    Debiti({{"rb011004_18", "500"}});
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("rb011001, rb011002, rb011003_25, rb011003, rb011002_18, rb011003_18, rb011005_18, rb011011, "
                   "rb011012, acc1cedola, acc2cedola, x1cedol, x2cedol"),
              QStringList{"2100|500|260|2860|470|3330|2830|2830|0|1132|1698|1132|1698"});

    // The rent at 21 % grows: one recalculation brings every total and advance along.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(51) + " set redd_effet = 12000 where key2 = 1"));
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("rb011001, rb011003, rb011003_18, rb011005_18, rb011011, acc1cedola, acc2cedola"),
              QStringList{"2520|3280|3750|3250|3250|1300|1950"});

    // A forced advance keeps what was typed.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResDebiti) + " set f2cedol = \"F\", x2cedol = 7"));
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("x1cedol, x2cedol"), QStringList{"1300|7"});
}

TEST_P(TestDebiti, ValoriRaccolti) {
    Debiti();
    Debiti(Estesa, {});
    InserisciRiga(37, {{"key2", "1"}, {"r2_32", "100"}, {"r2_primara", "50"}, {"r2_seconda", "5"}});
    InserisciRiga(37, {{"key2", "2"}, {"r2_32", "10"}});
    InserisciRiga(33, {{"key2", "1"}, {"r10", "200"}, {"primarata", "60"}, {"s3_rata1", "70"}, {"rr010001", "9"}});
    InserisciRiga(33, Estesa, {{"key2", "1"}, {"r10", "999"}});
    // The municipal advance: 86 due, 75 withheld by the employer, 11 still to pay.
    InserisciRiga(17, {{"v17_5", "86"}, {"v17_6", "75"}, {"v17_8", "11"}, {"v7", "300"}, {"v8", "100"},
                       {"v15", "90"}, {"v16", "30"}});
    InserisciRiga(23, {{"q80_2_15", "300"}, {"q21_2_10", "1000"}});
    InserisciRiga(92, {{"key2", "1"}, {"rw0601", "500"}, {"rw0701", "2000"}});
    InserisciRiga(20, {{"n61_1_14", "400"}, {"n61_2_14", "600"}});
    InserisciRiga(19, {{"n61_1_14", "1"}, {"n61_2_14", "2"}, {"n40", "500"}, {"n41_2", "100"}});
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    // The balances the summary of the main balances shows: RN's IRPEF due less its credit, the
    // regional and municipal surcharges due less what was withheld.
    EXPECT_EQ(Riga("rn, rvregional, rvcomunale"), QStringList{"400|200|60"});
    EXPECT_EQ(Riga("rrsez_1, x1ivs, x2ivs, rrsez_2, x1_1013per, x1_rrsez3, rrsez_3, x1comun, ivastudi, x1irpef, x2irpef"),
              QStringList{"110|50|5|200|60|70|9|11|0|400|600"});
    // IVAFE 500, IVIE 2000, ethics tax 1000 at 40 and 60 %.
    EXPECT_EQ(Riga("x1ivafe, x2ivafe, x1ivie, x2ivie, x1etica, x2etica"), QStringList{"200|300|800|1200|400|600"});

    // The ISA box of the frontispiece brings the VAT integration in.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(3) + " set key14 = \"X\" where key1 = " + Letterale(Reale)));
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(20)));
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("ivastudi, x1irpef, x2irpef"), QStringList{"300|1|2"});
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(19)));
    ASSERT_TRUE(RicalcolaQuadroDebiti()) << MessaggiMostrati();
    EXPECT_EQ(Riga("x1irpef, x2irpef"), QStringList{"0|0"});
    // The other return's rows were neither read nor written.
    EXPECT_EQ(Riga("rrsez_2, x1irpef", Estesa), QStringList{"0|0"});
}

TEST_P(TestDebiti, CreditoDellAnnoPrecedente) {
    Debiti({{"rb011004", "10"}});
    const QString precedente = NomeFileResAnnoPrecedente;
    NomeFileResAnnoPrecedente = QStringLiteral("zov-2024.inf");
    // Without last year's index the field stays as it is.
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) {
        Evento(MSG_ON_CLICK_EDIT_BUTTON, CedolareCreditoPrecedente);
        EXPECT_EQ(GetMaskFloat(CedolareCreditoPrecedente), 10);
    }));
    Memorizza(QStringLiteral("zov-2024.inf"), QStringLiteral("[28]\r\nFileRes=zov-2024-debiti.res\r\n"));
    Memorizza(QStringLiteral("zov-2024-debiti.res"),
              QStringLiteral("[globale]\r\nFileDBF=zov_2024_debiti\r\n\r\n[key1]\r\nPosizione=1\r\nTipoCampo=A\r\n"
                             "LenCampo=20\r\nDescrizione=Codice fiscale\r\n\r\n[rb011012]\r\nPosizione=2\r\n"
                             "TipoCampo=N\r\nDescrizione=Credito\r\n"));
    // The index without its table: still nothing.
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) {
        Evento(MSG_ON_CLICK_EDIT_BUTTON, CedolareCreditoPrecedente);
        EXPECT_EQ(GetMaskFloat(CedolareCreditoPrecedente), 10);
    }));
    ASSERT_TRUE(EseguiSQL("create table zov_2024_debiti (key1 varchar(20), rb011012 numeric(15, 2))"));
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_debiti (key1, rb011012) values (" + Letterale(Estesa) + ", 5)"));
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_debiti (key1, rb011012) values (" + Letterale(Reale) + ", 75)"));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) {
        Evento(MSG_ON_CLICK_EDIT_BUTTON, CedolareCreditoPrecedente);
        EXPECT_EQ(GetMaskFloat(CedolareCreditoPrecedente), 75);
    }));
    NomeFileResAnnoPrecedente = precedente;
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestDebiti, SceltaDelPianoDiRate) {
    // What the user picks in the grid of the plans; empty: the grid is closed without a choice.
    QString scelta;
    TGrigliaSelezione mostrata;
    int griglie = 0;
    const auto griglia = ServiziEsterni().ViewDBGridFormBySQLDefWidth;
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& G, QString& Scelta) {
        mostrata = G;
        ++griglie;
        Scelta = scelta;
        return !scelta.isEmpty();
    };
    const struct {
        const char* Tabella;
        const char* Scelta;
        bool Griglia; // the grid is shown
        QStringList Campi; // plan, description and number afterwards
        bool Messaggio = false; // the user is told the plan is not there
    } casi[] = {
        {"tbgen_f24_2025_rtupf", "2", true, {"2", PianoDue, "6"}},
        {"tbgen_f24_2025_rtupf", "1", true, {"1", PianoUno, "7"}},
        // Closed without a choice, or a plan that is not in the table: the fields stay.
        {"tbgen_f24_2025_rtupf", "", true, {"7", "Prima", "5"}},
        {"tbgen_f24_2025_rtupf", "8", true, {"7", "Prima", "5"}, true},
        // A table name that is not a plain name reaches no query.
        {"tbgen_f24_2025_rtupf; drop table x", "2", false, {"7", "Prima", "5"}},
    };
    EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        for (const auto& c : casi) {
            SetMaskInteger(PianoRate, 7);
            SetMaskString(DescrizionePiano, QStringLiteral("Prima"));
            SetMaskInteger(MassimoRate, 5);
            scelta = QString::fromLatin1(c.Scelta);
            RisponditoreTest().Azzera();
            griglie = 0;
            mostrata = {};
            SelezionaPianoRate(QString::fromLatin1(c.Tabella), PianoRate, DescrizionePiano, MassimoRate);
            EXPECT_EQ(griglie, c.Griglia ? 1 : 0) << c.Tabella << " " << c.Scelta;
            EXPECT_EQ(QStringList({GetMaskString(PianoRate), GetMaskString(DescrizionePiano), GetMaskString(MassimoRate)}),
                      c.Campi) << c.Tabella << " " << c.Scelta;
            EXPECT_EQ(!RisponditoreTest().Dialoghi().empty(), c.Messaggio) << c.Scelta << MessaggiMostrati();
            if (!c.Griglia)
                continue;
            // The grid: its caption, and only the plans not reserved to the program.
            EXPECT_EQ(mostrata.Caption, QStringLiteral("Seleziona rate"));
            EXPECT_EQ(mostrata.CampoChiave, QStringLiteral("key1"));
            QStringList piani;
            const TQueryAperta q(EseguiQuery(mostrata.SQL));
            ASSERT_TRUE(q);
            for (q->First(); !q->Eof(); q->Next())
                piani << q->Fields(0)->AsString() + u'|' + q->Fields(1)->AsString() + u'|' + q->Fields(2)->AsString();
            EXPECT_EQ(piani, (QStringList{"1|" + PianoUno + "|7", "2|" + PianoDue + "|6"}));
        }
    }));
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = griglia;
}
