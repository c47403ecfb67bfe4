// The business sections RF and RG on their shipped definitions and layouts, on both engines: the
// gate of the registry's section code, the calcolo of their modules, the take-over from RS, the
// arrangement and the CP amounts, the checks of a save and the code lists. The computations run
// on the return "…_2" of a person whose first return has losses, CP and RS rows of its own.

#include "sections/QuadroRF.h"
#include "sections/QuadroRG.h"

#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "sections/LibListeRFRG.h"
#include "sections/LibQuadriImpresa.h"
#include "sections/LibModuloQuadro.h"
#include "tests/support/QuadriTest.h"

namespace {

// These numbers pick a section's table in Tabella, InserisciRiga and ValoreRiga; IdResRF and
// IdResRG also decide which section Apri and Ricalcola work on.
constexpr int IdResRF = 27;
constexpr int IdResRG = 32;
constexpr int IdResPerditeImpresa = 4;
constexpr int IdResCP = 48;
// Besides picking the table, this number gives the place of RS in the frontispiece's statosq and
// relazsq strings: section n stands at index n - 1, so RS is at index 33.
constexpr int IdResRS = 34;
using TCampi = QList<std::pair<int, QString>>;

} // namespace

// Fixture with two returns of one person: Reale, the plain one, and Estesa, the further one that
// the tests compute. Letto and Ricalcola address Estesa only, so rows of Reale act as bait: if a
// computation picked them up, the expected amounts would not come out.
class TestQuadriImpresa : public TQuadriTest {
protected:
    // The base preparation has to succeed before any row goes in. The registry card is stored
    // under Reale, yet its section code also opens the sections for Estesa. It starts with "RF",
    // so a test that opens RG must call Scheda first.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"cod_quadro", "RF"}, {"cod_att_", "471100"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}}));
        // The first return's rows, which no computation of the further return may read.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerditeImpresa, Reale, {{"util_f_02", "900"}, {"util_g_02", "900"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCP, Reale, {{"cp001003", "100"}, {"cp007005", "99"}}));
        // The 9 differs from the RS amounts that the take-over test stores for Estesa, so reading
        // the wrong return would show there as a wrong figure.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRS, Reale, {{"key2", "1"}, {"quadrodico", "RF"}, {"rs003001", "9"}}));
        // Makes Estesa the current return. The recompute and open functions take no key and depend
        // on this choice, whereas the inserts above name their return themselves.
        Dichiarazione(Estesa);
    }
    // Stores module 1 of the further return with the values by field and recomputes the section.
    void Ricalcola(int IdRes, const TCampi& Valori) {
        // The module number comes first and the caller's fields are added to it; a field the
        // caller leaves out is not written, so a value found in it later comes from the recompute.
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdRes, Estesa, TCampi{{CampiImpresa::Elemento, "1"}} + Valori));
        ASSERT_TRUE(IdRes == IdResRF ? RicalcolaQuadroRF() : RicalcolaQuadroRG()) << MessaggiMostrati();
    }
    // Reads the stored row, not the open window, so a value typed in a script is visible here only
    // after SalvaMaschera has succeeded.
    double Letto(int IdRes, int IdMask) { return ValoreRiga(IdRes, Estesa, IdMask); }
    // The update has no where clause and changes every card in the table, which is enough here
    // because the fixture adds just the one.
    void Scheda(const QString& Quadro) {
        ASSERT_TRUE(EseguiSQL("update " + TabellaAltriDati + " set cod_quadro = \"" + Quadro + "\""));
    }
    // The script must be queued before the section opens, since it is run on the window while that
    // is open. The result is that of the opening: false when the gate refuses, but still true when
    // a save inside the script was refused.
    static bool Apri(int IdRes, TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return IdRes == IdResRF ? ApriQuadroRF() : ApriQuadroRG();
    }
};

// Without the section's code on the registry card neither section opens; each says so in its own
// words.
TEST_P(TestQuadriImpresa, TheGateNeedsTheCardsSectionCode) {
    // The closing quotation mark is left off on purpose of the comparison: RF's message ends with
    // it and gets it appended below, RG's message ends without it.
    const QString testo = QStringLiteral(
        "Per avere accesso al quadro compilare il campo \"codice quadro impresa\" in \"altri dati anagrafici");
    // RF is refused both for an empty code and for the code of the other section, so a filled
    // field alone does not open the gate.
    for (const char* codice : {"", "RG"}) {
        ASSERT_NO_FATAL_FAILURE(Scheda(QString::fromLatin1(codice)));
        RisponditoreTest().Azzera();
        EXPECT_FALSE(Apri(IdResRF, {}));
        // An ASSERT, because front() on an empty list of dialogs would be undefined behaviour. The
        // count also proves that the refusal is told once.
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo, testo + u'"');
    }
    ASSERT_NO_FATAL_FAILURE(Scheda(QStringLiteral("RF")));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Apri(IdResRG, {}));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo, testo);
    // The case of no card at all comes last, because Scheda only updates existing cards and could
    // not bring one back.
    ASSERT_TRUE(EseguiSQL("delete from " + TabellaAltriDati));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Apri(IdResRF, {}));
    EXPECT_TRUE(DialogoMostrato(testo)) << MessaggiMostrati();
}

// Each case stores one module, recomputes it and reads the result back. With shares of 30 and 70,
// an income of 10000 gives 3000 to the family and 7000 to the holder, and the 1000 in field 191
// gives 700 in 192. In RG a loss of 5000 cuts the 8000 in 145 down to 5000, bringing the
// activity's income to 0; with an income instead, 145 becomes 0 and 144 is deducted: 5000 - 1000 =
// 4000.
TEST_P(TestQuadriImpresa, TheRecomputeGivesTheIncome) {
    // Campi and Attesi go by mask number, Perdite and CP by column name. Previous losses add up
    // over their columns: 700 and 300 give 1000, leaving 9000 of 10000. For the CFC loss, 700
    // against a profit of 500 uses 500 and leaves 200.
    const struct {
        const char* Caso;
        int IdRes;
        TCampi Campi;
        TValori Perdite, CP;
        TCampi Attesi;
    } casi[] = {
        {"RF reduced to 30 %", IdResRF, {{CampiRF::Utile, "10000"}, {CampiImpresa::RiduzioneReddito, "2"}}, {}, {},
         {{CampiImpresa::Risultato, "10000"}, {CampiRF::RedditoAttivita, "10000"}, {CampiRF::RedditoRidotto, "3000"},
          {CampiRF::RedditoNetto, "3000"}}},
        {"RF reduction code 3 applies no factor", IdResRF, {{CampiRF::Utile, "10000"}, {CampiImpresa::RiduzioneReddito, "3"}},
         {}, {}, {{CampiRF::RedditoRidotto, "10000"}}},
        {"RF a loss is not reduced", IdResRF, {{CampiRF::Perdita, "10000"}, {CampiImpresa::RiduzioneReddito, "2"}}, {}, {},
         {{CampiRF::RedditoRidotto, "-10000"}, {CampiRF::RedditoNetto, "0"}}},
        {"RF without arrangement", IdResRF, {{CampiRF::Utile, "10000"}, {CampiImpresa::Aumento1, "1000"}}, {}, {},
         {{CampiRF::RedditoConcordato, "11000"}}},
        {"RF arrangement code 3", IdResRF,
         {{CampiRF::Utile, "10000"}, {CampiImpresa::Aumento1, "1000"}, {CampiRF::CPBCodice, "3"}}, {}, {},
         {{CampiRF::RedditoConcordato, "10000"}}},
        {"RF with CP amounts", IdResRF, {{CampiRF::Utile, "10000"}}, {{"util_f_02", "700"}}, {{"cp001003", "500"}},
         {{CampiRF::RedditoAttivita, "0"}, {CampiRF::RedditoRidotto, "1500"}, {CampiRF::RedditoNetto, "1500"},
          {CampiImpresa::ImportoP, "9300"}}},
        {"RF losses of previous years", IdResRF, {{CampiRF::Utile, "10000"}}, {{"util_f_02", "700"}, {"xxutil_f_x", "300"}},
         {}, {{CampiRF::PerditePregresse, "1000"}, {CampiRF::RedditoNetto, "9000"}}},
        {"RF the family members' share", IdResRF, {{CampiRF::Utile, "10000"}, {CampiRF::QuoteFamiliari, "30"}, {CampiRF::QuotaTitolare, "70"}, {191, "1000"}},
         {}, {},
         {{CampiRF::QuotaTitolare, "70"}, {CampiRF::QuotaFamiliari, "3000"}, {CampiRF::RedditoRidotto, "7000"},
          {192, "700"}}},
        {"RF the CFC loss", IdResRF, {{CampiRF::Utile, "500"}, {99207, "-700"}}, {}, {},
         {{CampiImpresa::PerditaCFC, "700"}, {CampiImpresa::UtilizzataCFC, "500"}, {CampiImpresa::ResiduaCFC, "200"}}},
        {"RG a loss against 145", IdResRG, {{130, "5000"}, {CampiRG::Rettifica145, "8000"}}, {}, {},
         {{CampiRG::RedditoConcordato, "-5000"}, {CampiRG::Rettifica145, "5000"}, {CampiRG::RedditoAttivita, "0"}}},
        {"RG an income against 144", IdResRG,
         {{CampiRG::Ricavi, "5000"}, {CampiRG::Rettifica144, "1000"}, {CampiRG::Rettifica145, "8000"}}, {}, {},
         {{CampiRG::Rettifica145, "0"}, {CampiRG::RedditoAttivita, "4000"}}},
        {"RG revenues never below 114", IdResRG, {{CampiRG::MinimoRicavi, "300"}, {CampiRG::Ricavi, "100"}}, {}, {},
         {{CampiRG::Ricavi, "300"}}},
        {"RG revenues above 114", IdResRG, {{CampiRG::MinimoRicavi, "300"}, {CampiRG::Ricavi, "500"}}, {}, {},
         {{CampiRG::Ricavi, "500"}}},
        {"RG reduced to 10 %", IdResRG, {{CampiRG::Ricavi, "20000"}, {CampiImpresa::RiduzioneReddito, "4"}}, {}, {},
         {{CampiRG::BaseFamiliari, "20000"}, {CampiRG::RedditoRidotto, "2000"}, {CampiRG::RedditoNetto, "2000"}}},
        {"RG losses of previous years", IdResRG, {{CampiRG::Ricavi, "20000"}}, {{"util_g_03", "5000"}}, {},
         {{CampiRG::PerditePregresse, "5000"}, {CampiRG::RedditoNetto, "15000"}}},
        {"RG a new module", IdResRG, {{CampiRG::Ricavi, "100"}}, {}, {},
         {{CampiRG::QuoteFamiliari, "0"}, {CampiRG::QuotaTitolare, "100"}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        // The cases share one database, so the loss and CP rows of the case before must go, or its
        // 700 would lower later incomes. Only Estesa's rows are deleted; those of Reale stay to
        // prove that they are ignored.
        for (const int idRes : {IdResPerditeImpresa, IdResCP})
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(idRes) + " where key1 = \"" + Estesa + "\""));
        // An empty set inserts no row at all, so these cases also cover a return that has nothing
        // stored in the table, not merely zero amounts.
        if (!c.Perdite.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerditeImpresa, Estesa, c.Perdite));
        }
        if (!c.CP.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCP, Estesa, c.CP));
        }
        ASSERT_NO_FATAL_FAILURE(Ricalcola(c.IdRes, TCampi{{CampiImpresa::Attivita, "471100"}} + c.Campi));
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(Letto(c.IdRes, idMask), atteso.toDouble()) << idMask;
        // The dialogs are not reset within the loop, so a message shown in one case makes this
        // check fail in the following ones too; the first failing trace is the one to look at.
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
}

// The recompute saves a first module without activity code, which a save from the window
// refuses, and shows nothing.
TEST_P(TestQuadriImpresa, TheRecomputeSavesAModuleWithoutActivityCode) {
    ASSERT_NO_FATAL_FAILURE(Ricalcola(IdResRF, {{CampiRF::Utile, "1000"}}));
    // The module was stored with the profit alone, so a net income of 1000 in the table shows that
    // the recompute did write the row.
    EXPECT_DOUBLE_EQ(Letto(IdResRF, CampiRF::RedditoNetto), 1000);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Each of RG's coded rows of other positive components, typed alone in the window with an amount
// of its own, reaches their total and the total of the positive components.
TEST_P(TestQuadriImpresa, EachOtherPositiveRowOfRGReachesTheTotal) {
    // Code and amount fields of the rows.
    const std::pair<int, int> righe[] = {
        {8143, 8144}, {8145, 8146}, {8147, 8148}, {8149, 8150}, {8151, 8152}, {8153, 8154}, {8155, 8156},
        {8157, 8158}, {8160, 8162}, {8164, 8166}, {9143, 9144}, {9145, 9146}, {9147, 9148}, {9149, 9150},
        {9151, 9152}, {9153, 9154}, {9155, 9156}, {9157, 9158}, {9159, 9160}};
    // The fixture's card carries "RF", with which RG would not open.
    ASSERT_NO_FATAL_FAILURE(Scheda(QStringLiteral("RG")));
    EXPECT_TRUE(Apri(IdResRG, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        int importo = 1000;
        for (const auto& [codice, campoImporto] : righe) {
            SCOPED_TRACE(campoImporto);
            // Raised before use, so the nineteen rows get 1001 to 1019. With a different amount
            // for each, a total left over from the row before cannot pass for the right one.
            ++importo;
            ASSERT_TRUE(V.Digita(codice, QStringLiteral("1")));
            ASSERT_TRUE(V.Digita(campoImporto, QString::number(importo)));
            V.Esci();
            // The save has to come before the two reads below, which look at the table.
            ASSERT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
            EXPECT_DOUBLE_EQ(Letto(IdResRG, CampiRG::AltriPositivi), importo);
            // No other positive component is filled in, so the overall total must equal the single
            // amount; a row counted twice would show here.
            EXPECT_DOUBLE_EQ(Letto(IdResRG, CampiRG::TotalePositivi), importo);
            // Emptied before the next row, which counts alone.
            ASSERT_TRUE(V.Digita(campoImporto, QStringLiteral("0")));
            ASSERT_TRUE(V.Digita(codice, QString()));
            V.Esci();
        }
    }));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// RS amounts are taken over while the box is empty; ticked, what the user typed stays.
TEST_P(TestQuadriImpresa, TheRSAmountsAreTakenOverUnlessTheBoxIsTicked) {
    // Both RS rows belong to the same return and are told apart by quadrodico: RF must take the
    // amounts of row 1 and RG those of row 2. All the amounts differ, so swapped columns or rows
    // would be noticed.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRS, Estesa, {{"key2", "1"}, {"quadrodico", "RF"}, {"rs003001", "300"},
                                                            {"rs003002", "400"}, {"rs002001", "20"}, {"rs002002", "30"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRS, Estesa, {{"key2", "2"}, {"quadrodico", "RG"}, {"rs003001", "50"},
                                                            {"rs003002", "60"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola(IdResRF, {{CampiImpresa::Attivita, "1"}}));
    EXPECT_DOUBLE_EQ(Letto(IdResRF, CampiRF::DaRS3Colonna1), 300);
    EXPECT_DOUBLE_EQ(Letto(IdResRF, CampiRF::DaRS3Colonna2), 400);
    EXPECT_DOUBLE_EQ(Letto(IdResRF, CampiRF::DaRS2Colonna1), 20);
    EXPECT_DOUBLE_EQ(Letto(IdResRF, CampiRF::DaRS2Colonna2), 30);
    // The box for RS3 keeps the typed 77 instead of the 400 in RS. It does not reach the RS2
    // amounts: these are not among the values stored here, so the 30 expected below has to be
    // taken over again.
    ASSERT_NO_FATAL_FAILURE(
        Ricalcola(IdResRF, {{CampiImpresa::Attivita, "1"}, {CampiRF::CasellaRS3, "X"}, {CampiRF::DaRS3Colonna2, "77"}}));
    EXPECT_DOUBLE_EQ(Letto(IdResRF, CampiRF::DaRS3Colonna2), 77);
    EXPECT_DOUBLE_EQ(Letto(IdResRF, CampiRF::DaRS2Colonna2), 30);
    ASSERT_NO_FATAL_FAILURE(Ricalcola(IdResRG, {{CampiImpresa::Attivita, "1"}}));
    EXPECT_DOUBLE_EQ(Letto(IdResRG, CampiRG::DaRSColonna1), 50);
    EXPECT_DOUBLE_EQ(Letto(IdResRG, CampiRG::DaRSColonna2), 60);
}

// The checks of a save from the window: the activity code of the first module, the losses of
// RF100 and RG35 against their columns.
TEST_P(TestQuadriImpresa, TheSaveChecksTheActivityCodeAndTheLosses) {
    // With the card's activity code emptied, a new first module has no code to rely on and the
    // save must refuse it.
    ASSERT_TRUE(EseguiSQL("update " + TabellaAltriDati + " set cod_att_ = \"\""));
    EXPECT_TRUE(Apri(IdResRF, [](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(CampiRF::Utile, QStringLiteral("1000")));
        V.Esci();
        EXPECT_FALSE(F.SalvaMaschera(false, true));
    }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice attività obbligatorio!!"))) << MessaggiMostrati();
    // The query has no key, so it also proves that the refused module was not stored under another
    // return.
    EXPECT_EQ(RigheQuery("select key1 from " + Tabella(IdResRF)).size(), 0);

    // A further module without code is saved after the warning.
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRF, Estesa, {{CampiImpresa::Elemento, "1"}, {CampiImpresa::Attivita, "1"}}));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(Apri(IdResRF, [](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        EXPECT_EQ(GetMaskInteger(CampiImpresa::Elemento), 2);
        ASSERT_TRUE(V.Digita(CampiRF::Utile, QStringLiteral("1000")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true));
    }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice attività assente!!"))) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key2 from " + Tabella(IdResRF) + " where key1 = \"" + Estesa + "\"").size(), 2);

    for (const int idRes : {IdResRF, IdResRG}) {
        SCOPED_TRACE(idRes);
        ASSERT_NO_FATAL_FAILURE(Scheda(idRes == IdResRF ? QStringLiteral("RF") : QStringLiteral("RG")));
        const int colonna = idRes == IdResRF ? CampiRF::PerditeColonna1 : CampiRG::PerditeColonna1;
        // Column 1 holds 100 while the total is left empty, so the total is below the sum of its
        // columns. The activity code is filled in because its own check would otherwise refuse the
        // save, the card having none in this test.
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(idRes, Estesa, {{CampiImpresa::Elemento, "1"},
                                                                {CampiImpresa::Attivita, "1"}, {colonna, "100"}}));
        RisponditoreTest().Azzera();
        EXPECT_TRUE(Apri(idRes, [](TMaskForm& F, TVistaMaskFormTest&) { EXPECT_FALSE(F.SalvaMaschera(false, true)); }));
        EXPECT_TRUE(DialogoMostrato(idRes == IdResRF
                                        ? QStringLiteral("RF100 non può essere inferiore alla somma delle colonne 1-2")
                                        : QStringLiteral("RG35 non può essere inferiore alla somma delle colonne 1-2")))
            << MessaggiMostrati();
    }
}

// A VAT amount of the average rate marks RS of this return to be reviewed, not the plain return's.
TEST_P(TestQuadriImpresa, AVATAmountMarksRSOfThisReturn) {
    // One character for each section, blank except for RS, which gets "C".
    QString stato(100, u' ');
    stato[IdResRS - 1] = u'C';
    // Both returns start from the same state with an empty relazsq, so a mark found afterwards can
    // only come from the save.
    for (const QString& chiave : {Estesa, Reale})
        ASSERT_TRUE(UpdateValoreCampo(TabellaFrontespizio, QStringLiteral("key1"), chiave,
                                      {QStringLiteral("statosq"), QStringLiteral("relazsq")}, {stato, QString()}));
    EXPECT_TRUE(Apri(IdResRF, [](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(CampiImpresa::ImponibileIVA, QStringLiteral("1000")));
        // The first field is left before the rate is typed; the tax then follows from both, 1000
        // at 20 % giving the 200 expected below.
        V.Esci();
        ASSERT_TRUE(V.Digita(CampiImpresa::AliquotaMedia, QStringLiteral("20")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    const auto relazsq = [&](const QString& Chiave) {
        return RigheQuery(SQLSelect({QStringLiteral("relazsq")}) + SQLFrom(TabellaFrontespizio) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Chiave)))
            .value(0);
    };
    EXPECT_DOUBLE_EQ(Letto(IdResRF, CampiImpresa::ImpostaIVA), 200);
    // The string was emptied above, so its length is checked before index 33 is read.
    ASSERT_GE(relazsq(Estesa).size(), IdResRS);
    EXPECT_EQ(relazsq(Estesa)[IdResRS - 1], u'R');
    EXPECT_FALSE(relazsq(Reale).contains(u'R'));
}

// Leaving the family share at 50 or more shows the limit and keeps 50; below 50 nothing is said.
TEST_P(TestQuadriImpresa, TheFamilyShareIsLimitedTo50) {
    // The cases lie on both sides of the limit: 50 itself already brings the message although the
    // value stays 50, while 49,99, typed with a decimal comma, passes unchanged as 49.99.
    const struct {
        const char* Digitato;
        double Atteso;
        bool Messaggio;
    } casi[] = {{"60", 50, true}, {"50", 50, true}, {"49,99", 49.99, false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Digitato);
        // Without the reset the last case, which expects silence, would find the message of the
        // case before.
        RisponditoreTest().Azzera();
        EXPECT_TRUE(Apri(IdResRF, [&](TMaskForm&, TVistaMaskFormTest& V) {
            ASSERT_TRUE(V.Digita(CampiRF::QuoteFamiliari, QString::fromLatin1(c.Digitato)));
            // The limit is applied when the field is left, so the value is read only after this
            // step.
            V.Esci();
            EXPECT_DOUBLE_EQ(GetMaskFloat(CampiRF::QuoteFamiliari), c.Atteso);
        }));
        EXPECT_EQ(DialogoMostrato(QStringLiteral("Il Totale Quote Familiari non può essere superiore al 49%\r\n"
                                                 "Eccetto per le Imprese Coniugali,che possono raggiungere\r\n"
                                                 "il 50%.")),
                  c.Messaggio)
            << MessaggiMostrati();
    }
}

// The shipped layouts build without a warning; a ticked 3800 locks 3802-3806; the lists fill the
// fields they belong to.
TEST_P(TestQuadriImpresa, TheMasksListsAndLocks) {
    ASSERT_NO_FATAL_FAILURE(Scheda(QStringLiteral("RG")));
    // The box is stored as ticked and never clicked here, so the locks checked below have to come
    // from loading the module.
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRG, Estesa, {{CampiImpresa::Elemento, "1"}, {CampiRG::NonCompilare, "X"},
                                                              {3802, "10"}, {3804, "20"}, {3806, "30"}}));
    EXPECT_TRUE(Apri(IdResRG, [](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        ASSERT_TRUE(V.Digita(CampiImpresa::CausaEsclusione, QStringLiteral("1")));
        ASSERT_TRUE(V.Digita(CampiImpresa::RiduzioneReddito, QStringLiteral("1")));
        // Back to the first list after a visit to another one: the field must show its own
        // fourteen codes again, not those of the field visited in between.
        ASSERT_TRUE(V.Digita(CampiImpresa::CausaEsclusione, QStringLiteral("1")));
        QStringList codici;
        for (int i = 1; i <= GetMaskCountComboBox(CampiImpresa::CausaEsclusione); ++i)
            codici << GetMaskValoreComboBox(CampiImpresa::CausaEsclusione, i, {});
        EXPECT_EQ(codici.join(u','), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14"));
        ASSERT_TRUE(V.Digita(CampiRG::CPBCodice, QStringLiteral("1")));
        EXPECT_EQ(GetMaskCountComboBox(CampiRG::CPBCodice), 3);
        ASSERT_TRUE(V.Digita(8243, QStringLiteral("99")));
        // In RG field 8243 offers the other negative components; the 46 is the length of
        // ListaAltriComponentiNegativi.
        EXPECT_EQ(GetMaskCountComboBox(8243), 46);
        for (const int id : CampiRG::Bloccati) {
            V.ImpostaFocus(cmCampo, GetMaskObj(id));
            EXPECT_TRUE(GetMaskObj(id)->ReadOnly()) << id;
        }
    }));
    ASSERT_NO_FATAL_FAILURE(Scheda(QStringLiteral("RF")));
    EXPECT_TRUE(Apri(IdResRF, [](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        ASSERT_TRUE(V.Digita(CampiRF::CPBCodice, QStringLiteral("1")));
        EXPECT_EQ(GetMaskCountComboBox(CampiRF::CPBCodice), 3);
        ASSERT_TRUE(V.Digita(8243, QStringLiteral("99")));
        // The same field number has another list in RF, the 55 decreasing variations, so the list
        // depends on the section as well as on the field. The 39 for 8143 below is the size of
        // ListaAltreVariazioniAumento.
        EXPECT_EQ(GetMaskCountComboBox(8243), 55);
        ASSERT_TRUE(V.Digita(8143, QStringLiteral("99")));
        EXPECT_EQ(GetMaskCountComboBox(8143), 39);
    }));
}

// Ticking 3800 by a click, as RG's check box does it (value written, change, click), clears
// 3802-3806 and locks them; a click that unticks it leaves the amounts as they are.
TEST_P(TestQuadriImpresa, TickingRG3800ClearsAndLocksItsAmounts) {
    ASSERT_NO_FATAL_FAILURE(Scheda(QStringLiteral("RG")));
    // The amounts are stored without the tick, so the fields start filled and unlocked, and what
    // changes later is due to the click.
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRG, Estesa, {{CampiImpresa::Elemento, "1"}, {CampiImpresa::Attivita, "1"},
                                                              {3802, "10"}, {3804, "20"}, {3806, "30"}}));
    // Acts on the mask that is open at the moment, so it can be called only from within a script.
    // An empty value stands for the unticked box.
    const auto clicca = [](const QString& Valore) {
        TMaskObj* casella = GetMaskObj(CampiRG::NonCompilare);
        casella->ScriviTestoControllo(Valore);
        casella->HandleOnChange();
        casella->HandleOnClick();
    };
    EXPECT_TRUE(Apri(IdResRG, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        for (const int id : CampiRG::Bloccati) {
            V.ImpostaFocus(cmCampo, GetMaskObj(id));
            EXPECT_FALSE(GetMaskObj(id)->ReadOnly()) << id;
        }
        clicca(QStringLiteral("X"));
        for (const int id : CampiRG::Bloccati) {
            EXPECT_DOUBLE_EQ(GetMaskFloat(id), 0) << id;
            V.ImpostaFocus(cmCampo, GetMaskObj(id));
            EXPECT_TRUE(GetMaskObj(id)->ReadOnly()) << id;
        }
        // The tick has just set the amounts to 0, so a wrong second clearing would go unseen; the
        // 5, written by code into the locked field, makes it visible.
        SetMaskFloat(3802, 5);
        clicca(QString());
        EXPECT_DOUBLE_EQ(GetMaskFloat(3802), 5);
        V.ImpostaFocus(cmCampo, GetMaskObj(3802));
        EXPECT_FALSE(GetMaskObj(3802)->ReadOnly());
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    EXPECT_DOUBLE_EQ(Letto(IdResRG, 3802), 5);
    // The row held 20 before the window opened, so the 0 proves that the cleared amount was saved
    // as well.
    EXPECT_DOUBLE_EQ(Letto(IdResRG, 3804), 0);
}

// The lists in the order of the model: B without "3", G and I with every code.
TEST(ListeRFRG, TheListsHoldTheModelsCodesInOrder) {
    // Joins the codes in the order of the list, so one comparison covers missing codes, extra
    // codes and their order.
    const auto codici = [](std::span<const TCodiceElenco> Lista) {
        QStringList c;
        for (const TCodiceElenco& v : Lista)
            c << QString::fromUtf8(v.Codice);
        return c.join(u',');
    };
    EXPECT_EQ(codici(ListaRiduzioneReddito), QStringLiteral("1,2,4"));
    // Code 3 is not offered in the list but still has a factor, 1, which leaves the income whole.
    // Code 4 gives 0.1, as in the RG case above where 20000 becomes 2000.
    EXPECT_EQ(CoefficienteRiduzioneReddito(QStringLiteral("3")), 1);
    EXPECT_EQ(CoefficienteRiduzioneReddito(QStringLiteral("4")), 0.1);
    // Adding or removing a code here also changes the number of entries that the mask test expects
    // in field 8243, 55 for RF and 46 for RG.
    EXPECT_EQ(codici(ListaAltreVariazioniDiminuzione),
              QStringLiteral("1,3,4,5,6,10,12,14,15,21,24,25,28,29,31,32,33,34,40,41,43,44,47,50,53,55,56,57,58,59,60,"
                             "61,62,63,66,67,68,69,71,75,76,77,79,80,82,83,85,86,89,91,92,93,94,98,99"));
    EXPECT_EQ(codici(ListaAltriComponentiNegativi),
              QStringLiteral("2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,19,20,21,22,23,26,27,28,29,30,31,34,35,36,37,38,"
                             "41,42,43,44,45,47,49,50,53,54,55,56,57,99"));
    EXPECT_EQ(ListaAltreVariazioniAumento.size(), 39u);
    EXPECT_EQ(ListaAltriComponentiPositivi.size(), 21u);
}

// Supplies the engines as parameters for the TEST_P cases of the fixture. The ListeRFRG test is a
// plain TEST without a database and does not depend on it.
ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadriImpresa);
