// Lookups of the masks in the general tables, on both engines: the multi-CAP test, code
// descriptions, the activity-code pick list and the municipal-surcharge rates, on small tables
// and on the shipped ones.

#include "taxpayers/LibLookupMaschere.h"

#include "database/sessione/LibDBValori.h"
#include "shell/LibServiziEsterni.h"
#include "masks/LibMaskFormCampi.h"
#include "tests/support/AnagraficaTest.h"

namespace {

// Rows are appended straight after this header, so each must give its values in this order,
// separated by semicolons: code, municipality, province, rate with a decimal comma, publication
// date. The date may stay empty, as in "A003;TRE;TO;0,4;".
const QByteArray Addizionali = "key1:A:4;comune:A:50;prov:A:2;aliquota:$;data_pubbl:D\n";

} // namespace

// Fixture for the lookups that need no open mask. The tests load small tables, replace the
// selection grid with a stub where one is used, and then check results, grid contents and dialogs.
class TestLibLookupMaschere : public TAnagraficaTest {
protected:
    // The grid stub captures this fixture's address, so it has to be uninstalled before the
    // fixture is destroyed; a later call would otherwise write into a dead object.
    void Riordina() override {
        RipristinaServiziEsterni();
        TAnagraficaTest::Riordina();
    }
    // The grid answers by choosing the row whose first column is Scelta (empty: cancelled) and
    // records what it was shown.
    void GrigliaSceglie(const QString& Scelta) {
        // Scelta is captured by value because the caller's string is usually a temporary, gone by
        // the time the lookup opens the grid. The capture of this lets the stub fill the two
        // members below.
        ServiziEsterni().ViewDBGridFormDefWidth = [this, Scelta](const TGrigliaSelezione& g,
                                                                 const QList<QStringList>& Righe, QString& s) {
            Griglia = g;
            RigheMostrate = Righe;
            s = Scelta;
            return !Scelta.isEmpty();
        };
    }
    // Both members hold the latest grid only: each call overwrites them, a cancelled one included,
    // so check them before the next lookup.
    TGrigliaSelezione Griglia;
    QList<QStringList> RigheMostrate;
};

TEST_P(TestLibLookupMaschere, AMunicipalityWithSeveralCAPsIsMarked) {
    // A fatal assertion inside a helper returns from the helper alone. The macro ends the test
    // too, so the checks never run on a table that failed to load.
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), ComuniDiProva));
    EXPECT_TRUE(Get_Zona_Postale(QStringLiteral("F205")));
    EXPECT_FALSE(Get_Zona_Postale(QStringLiteral("C503")));
    EXPECT_FALSE(Get_Zona_Postale(QStringLiteral("Z999")));
    EXPECT_FALSE(Get_Zona_Postale(QString()));
    // Pasted unescaped between double quotes, this text would close the string and add a condition
    // that is true for every row. The expected false shows that it is compared as one code, which
    // no row has.
    EXPECT_FALSE(Get_Zona_Postale(QStringLiteral("F205\" or \"1\"=\"1")));
    // A municipality table without the column knows no multi-CAP municipality.
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), "key1:A:4;comune:A:50\nF205;MILANO\n"));
    // F205 gave true on the previous table and still has a row here, so the changed answer comes
    // from the missing column. The check after it adds that the user is not told.
    EXPECT_FALSE(Get_Zona_Postale(QStringLiteral("F205")));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestLibLookupMaschere, ACodesDescriptionIsItsRowsSecondColumn) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_paesi"), "key1:A:3;descr:A:60\n029;FRANCIA\n"));
    // The old text is there to be overwritten: an unknown code and an empty table name must both
    // leave an empty description, not the one from an earlier lookup.
    QString d = QStringLiteral("vecchia");
    GetDescrizioneCodice(QStringLiteral("tbgen_paesi"), QStringLiteral("029"), d);
    EXPECT_EQ(d, QStringLiteral("FRANCIA"));
    GetDescrizioneCodice(QStringLiteral("tbgen_paesi"), QStringLiteral("999"), d);
    EXPECT_EQ(d, QString());
    d = QStringLiteral("vecchia");
    GetDescrizioneCodice({}, QStringLiteral("029"), d);
    EXPECT_EQ(d, QString());
}

TEST_P(TestLibLookupMaschere, AnActivityCodeIsChosenFromItsTable) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_ateco2025"),
                                          "key1:A:6;descr:A:250\n011100;COLTIVAZIONE DI CEREALI\n691000;ATTIVITÀ LEGALI\n"));
    // Placeholder values, so that the checks can tell a written result from an untouched one.
    QString codice = QStringLiteral("x"), descrizione = QStringLiteral("y");
    GrigliaSceglie(QStringLiteral("691000"));
    EXPECT_TRUE(SelezionaCodiceAteco(QStringLiteral("tbgen_ateco2025"), codice, descrizione));
    EXPECT_EQ(codice, QStringLiteral("691000"));
    EXPECT_EQ(descrizione, QStringLiteral("ATTIVITÀ LEGALI"));
    EXPECT_EQ(Griglia.Caption, QStringLiteral("\"Nuovi\" codici ATECO"));
    EXPECT_EQ(Griglia.Campi, (QStringList{QStringLiteral("key1"), QStringLiteral("descr")}));
    EXPECT_EQ(RigheMostrate.size(), 2);

    // With the grid cancelled, the function returns false and also empties both outputs, which
    // still held 691000 and its description. A caller that wants to keep the old code must save it
    // first.
    GrigliaSceglie({});
    EXPECT_FALSE(SelezionaCodiceAteco(QStringLiteral("tbgen_ateco2025"), codice, descrizione));
    EXPECT_EQ(codice, QString());
    EXPECT_EQ(descrizione, QString());
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2007_atecofin"), "key1:A:6;descr:A:250\n"));
    // The cancelling stub is still installed and the table has no rows. The caption checked next
    // proves that the grid was opened all the same, and that its title depends on the table name.
    EXPECT_FALSE(SelezionaCodiceAteco(QStringLiteral("tbgen_2007_atecofin"), codice, descrizione));
    EXPECT_EQ(Griglia.Caption, QStringLiteral("\"Vecchi\" codici ATECO"));
}

// The advance takes a 2025 rate published by 20/12/2024; a later one gives way to the 2024 rate.
TEST_P(TestLibLookupMaschere, TheAdvanceRateMustBePublishedBy20December2024) {
    // The table whose name ends in 2014 holds the 2025 rates, and the one ending in 2013 the 2024
    // rates. The rows sit on the limit: A001 on the last valid day, A002 one day late, A003
    // without a date.
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2014_addizionali2014"),
                                          Addizionali + "A001;UNO;TO;0,7;20/12/2024\nA002;DUE;TO;0,9;21/12/2024\n"
                                                        "A003;TRE;TO;0,4;\n"));
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2014_addizionali2013"),
                                          Addizionali + "A001;UNO;TO;0,5;01/03/2024\nA002;DUE;TO;0,6;01/03/2024\n"));
    // The balance (Saldo true) reads the 2024 table: A001 gives 0.5. The advance takes 0.7 for
    // A001, but for A002 it discards 0.9, published on 21/12/2024, and falls back to 0.6. A003 has
    // no date and no 2024 row, so it ends at 0, like an unknown or empty code.
    const struct {
        const char* Comune;
        bool Saldo;
        double Aliquota;
    } casi[] = {{"A001", false, 0.7}, {"A002", false, 0.6}, {"A001", true, 0.5}, {"A002", true, 0.6},
                {"A003", false, 0.0}, {"A003", true, 0.0}, {"Z999", false, 0.0}, {"", false, 0.0}};
    for (const auto& c : casi) {
        // All cases share the same assertion line; the trace adds the municipality and the kind of
        // rate to a failure message.
        SCOPED_TRACE(std::string(c.Comune) + (c.Saldo ? " saldo" : " acconto"));
        EXPECT_DOUBLE_EQ(GetPercentualeAddizionale(QLatin1String(c.Comune), c.Saldo), c.Aliquota);
    }
    // A missing rate is an ordinary 0 without a message, unlike a missing table, which the next
    // test covers.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestLibLookupMaschere, WithoutThe2025TableEveryRateIsZeroAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2014_addizionali2013"),
                                          Addizionali + "A001;UNO;TO;0,5;01/03/2024\n"));
    // The 2024 table is loaded and has 0,5 for A001, yet even the balance gives 0: the lookup
    // requires the 2025 table whichever rate is asked for.
    EXPECT_EQ(GetPercentualeAddizionale(QStringLiteral("A001"), true), 0.0);
    EXPECT_EQ(GetPercentualeAddizionale(QStringLiteral("A001"), false), 0.0);
    // One message per call, with no memory of having already warned. The size is asserted first
    // because the loop below would pass without checking anything on an empty list.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u);
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        EXPECT_EQ(d.Testo, QStringLiteral("Tabella addizionali non trovata\r\ntbgen_2014_addizionali2014\r\n"
                                          "è possibile effettuare il download dal sito internet"));
}

TEST_P(TestLibLookupMaschere, TheShippedTablesGiveCeresetoItsRates) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2014_addizionali2013")));
    ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2014_addizionali2014")));
    // Its 0,8 for 2025 was published on 23/12/2024: the advance keeps the 2024 rate.
    EXPECT_DOUBLE_EQ(GetPercentualeAddizionale(QStringLiteral("C503"), true), 0.5);
    // This would be 0.8 if the publication date were ignored.
    EXPECT_DOUBLE_EQ(GetPercentualeAddizionale(QStringLiteral("C503"), false), 0.5);
    EXPECT_DOUBLE_EQ(GetPercentualeAddizionale(QStringLiteral("H501"), true), 0.9);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// TEST_P bodies run only once their suite is instantiated, so a new fixture in this file needs a
// line of its own like this one.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibLookupMaschere);

// The lookups that write into the current mask.
class TestLookupInMaschera : public TMascheraAnagraficaTest {
protected:
    void Prepara() override {
        // The base preparation comes first, then the tables. The dialogs are cleared last, so that
        // the tests can count messages from zero.
        ASSERT_NO_FATAL_FAILURE(TMascheraAnagraficaTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), ComuniDiProva));
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_paesi"), "key1:A:3;descr:A:60\n029;FRANCIA\n030;GERMANIA\n"));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        // The stub may hold the address of a test's local variable, which no longer exists once
        // the test body has ended, so it must not outlive the test.
        RipristinaServiziEsterni();
        TMascheraAnagraficaTest::Riordina();
    }
    // The grid picks the row whose first column is Scelta; empty: it is closed without a choice.
    static void GrigliaSceglie(const QString& Scelta, TGrigliaSelezione* Mostrata = nullptr) {
        // The captures are copies, the pointer included: the object behind Mostrata must stay
        // alive as long as the stub can be called. It is filled before the choice is returned, so
        // a cancelled grid is recorded too.
        ServiziEsterni().ViewDBGridFormDefWidth = [=](const TGrigliaSelezione& g, const QList<QStringList>&,
                                                      QString& s) {
            if (Mostrata)
                *Mostrata = g;
            s = Scelta;
            return !Scelta.isEmpty();
        };
    }
    // CAP, municipality and province as typed, then the CAP left.
    static QStringList ControllaCap(const QString& Cap, const QString& Comune, const QString& Prov, bool NoMessaggio) {
        // All three fields are rewritten on every call, so no case inherits what the previous one
        // left. The result is the municipality and the province after the check.
        SetMaskString(201, Cap);
        SetMaskString(202, Comune);
        SetMaskString(203, Prov);
        ControllaCapComune(201, 202, 203, NoMessaggio);
        return {GetMaskString(202), GetMaskString(203)};
    }
};

TEST_P(TestLookupInMaschera, TheCapFillsOrChecksTheMunicipality) {
    TGrigliaSelezione griglia;
    // The steps in this callback share the dialog log, the queued answers and the installed grid
    // stub, so their order matters. A failed ASSERT in here leaves only the lambda, not the whole
    // test.
    ASSERT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        // One municipality: filled silently, also over the same name in other letters.
        EXPECT_EQ(ControllaCap("15020", "", "", false), (QStringList{"CERESETO", "AL"}));
        EXPECT_EQ(ControllaCap("15020", "Cereseto", "", false), (QStringList{"CERESETO", "AL"}));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

        // Another name typed: asked first; "&No" changes nothing, "&Si" replaces it.
        RisponditoreTest().AccodaRisultato(RispostaNo);
        EXPECT_EQ(ControllaCap("15020", "ALTRO", "XX", false), (QStringList{"ALTRO", "XX"}));
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi().back().Testo,
                  QStringLiteral("Esiste una differenza tra i comuni...\r\nSelezionato: CERESETO\r\n"
                                 "Indicato: ALTRO\r\n\r\nLo vuoi sostituire?"));
        EXPECT_EQ(RisponditoreTest().Dialoghi().back().Pulsanti, (QStringList{"&Si", "&No"}));
        RisponditoreTest().AccodaRisultato(RispostaSi);
        EXPECT_EQ(ControllaCap("15020", "ALTRO", "XX", false), (QStringList{"CERESETO", "AL"}));

        // A CAP of several municipalities keeps a typed name; without one the user picks it.
        RisponditoreTest().Azzera();
        EXPECT_EQ(ControllaCap("10020", "PRIMO", "TO", false), (QStringList{"PRIMO", "TO"}));
        // The stub answers with the first column of the row, which in this list is the
        // municipality's name and not its code. The province then comes from the same row.
        GrigliaSceglie(QStringLiteral("SECONDO"), &griglia);
        EXPECT_EQ(ControllaCap("10020", "", "", false), (QStringList{"SECONDO", "TO"}));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        EXPECT_EQ(griglia.Caption, QStringLiteral("Comuni con lo stesso CAP"));
        EXPECT_EQ(griglia.Didascalie, (QStringList{"comune", "provincia"}));

        // The list closed without a choice leaves the fields: the CAP is a real one.
        GrigliaSceglie({});
        EXPECT_EQ(ControllaCap("10020", "", "", false), (QStringList{"", ""}));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

        // A CAP of one of a city's zones, typed before the city, is a real one and names it; typed
        // after it, it agrees with it.
        EXPECT_EQ(ControllaCap("20135", "", "", false), (QStringList{"MILANO", "MI"}));
        EXPECT_EQ(ControllaCap("20135", "Milano", "MI", false), (QStringList{"MILANO", "MI"}));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

        // A CAP of no municipality is wrong, unless the caller silences it (a municipality with
        // several CAPs).
        EXPECT_EQ(ControllaCap("99999", "", "", false), (QStringList{"", ""}));
        // Comparing the whole list also proves that the earlier steps, since the last clearing,
        // showed nothing.
        EXPECT_EQ(TestiDialoghi(), (QStringList{"CAP errato e/o inesistente"}));
        RisponditoreTest().Azzera();
        EXPECT_EQ(ControllaCap("10020", "", "", true), (QStringList{"", ""}));
        EXPECT_EQ(ControllaCap("99999", "", "", true), (QStringList{"", ""}));
        // An empty CAP is not an error: there is nothing to look up, and the typed municipality
        // stays.
        EXPECT_EQ(ControllaCap("", "ROMA", "RM", false), (QStringList{"ROMA", "RM"}));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }));
}

TEST_P(TestLookupInMaschera, APickListWritesTheChosenRowsColumns) {
    TGrigliaSelezione griglia;
    ASSERT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        GrigliaSceglie(QStringLiteral("030"), &griglia);
        // A 0 as the last argument means no second field: only the code is written and 212 stays
        // empty. The same call with 212 also writes the description.
        VediTabella(QStringLiteral("tbgen_paesi"), QStringLiteral("Elenco"), 211, 1, 0);
        EXPECT_EQ(GetMaskString(211), QStringLiteral("030"));
        EXPECT_EQ(GetMaskString(212), QString());
        EXPECT_EQ(griglia.Caption, QStringLiteral("Elenco"));
        VediTabella(QStringLiteral("tbgen_paesi"), QStringLiteral("Elenco"), 211, 1, 212);
        EXPECT_EQ(GetMaskString(212), QStringLiteral("GERMANIA"));
        // A general table has no definition; a definition's table is titled by its descriptions.
        EXPECT_EQ(griglia.IdResDidascalie, -1);
        GrigliaSceglie({}, &griglia);
        // The grid is cancelled because only its definition matters here: the stub records the
        // request before it refuses.
        VediTabella(GetNomeTabellaDaIdRes(0), QStringLiteral("Elenco"), 213, 1, 0);
        EXPECT_EQ(griglia.IdResDidascalie, 0);

        GrigliaSceglie(QStringLiteral("F205"));
        // The row is chosen by its first column, F205, but the value written is that of the named
        // column, here the CAP 20121.
        VediTabellaNomeCampo(QStringLiteral("tbgen_cfdati15"), QStringLiteral("Elenco"), 201, QStringLiteral("cap"), 0);
        EXPECT_EQ(GetMaskString(201), QStringLiteral("20121"));
        VediTabellaNomeCampo(QStringLiteral("tbgen_cfdati15"), QStringLiteral("Elenco"), 202, QStringLiteral("comune"), 203);
        EXPECT_EQ(GetMaskString(202), QStringLiteral("MILANO"));
        EXPECT_EQ(GetMaskString(203), QStringLiteral("MI"));

        // Nothing chosen, nothing written.
        GrigliaSceglie({});
        VediTabella(QStringLiteral("tbgen_paesi"), QStringLiteral("Elenco"), 211, 1, 212);
        EXPECT_EQ(GetMaskString(211), QStringLiteral("030"));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }));
}

TEST_P(TestLookupInMaschera, ARowsColumnsGoIntoAsManyFieldsAsGiven) {
    ASSERT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        // Three columns are read into two fields. This marker in 201, the field the other tests
        // use for the CAP, shows that the third value is dropped and not written there.
        SetMaskString(201, QStringLiteral("00000"));
        EXPECT_TRUE(GetValoriCampiInMaschera(QStringLiteral("tbgen_cfdati15"), QStringLiteral("key1"), QStringLiteral("F205"),
                                             {QStringLiteral("comune"), QStringLiteral("prov"), QStringLiteral("cap")},
                                             {202, 203}, true));
        EXPECT_EQ(GetMaskString(202), QStringLiteral("MILANO"));
        EXPECT_EQ(GetMaskString(203), QStringLiteral("MI"));
        EXPECT_EQ(GetMaskString(201), QStringLiteral("00000"));
        // Null, empty and zero keys count as no key and find nothing, like an unknown code or one
        // containing quotes. In each case the function returns false and field 209 stays empty.
        for (const QVariant& chiave : {QVariant(), QVariant(QString()), QVariant(0), QVariant(0.0),
                                       QVariant(QStringLiteral("Z999")), QVariant(QStringLiteral("F205\" or \"1\"=\"1"))})
            EXPECT_FALSE(GetValoriCampiInMaschera(QStringLiteral("tbgen_cfdati15"), QStringLiteral("key1"), chiave,
                                                  {QStringLiteral("comune")}, {209}, false));
        EXPECT_EQ(GetMaskString(209), QString());
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }));
}

TEST_P(TestLookupInMaschera, TheBirthDataComeFromTheTaxCode) {
    ASSERT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        SetMaskString(204, QStringLiteral("RSSMRA45C12F205C"));
        SetMaskString(205, QStringLiteral("ROSSI"));
        SetMaskString(206, QStringLiteral("MARIO"));
        // The code carries the data: 45 is the year, C the month of March, 12 the day (a woman's
        // would have 40 added, hence M) and F205 the municipality, whose name and province come
        // from the table loaded in Prepara.
        CompilaDatiNascitaDaCodiceFiscale(204, 205, 206, 207, 208, 209, 210);
        EXPECT_EQ(GetMaskString(207), QStringLiteral("12/03/1945"));
        EXPECT_EQ(GetMaskString(208), QStringLiteral("M"));
        EXPECT_EQ(GetMaskString(209), QStringLiteral("MILANO"));
        EXPECT_EQ(GetMaskString(210), QStringLiteral("MI"));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

        // The current taxpayer's code, and fields not asked for are left alone.
        ClearMaskFieldsRange(207, 210);
        // A 0 as the first argument takes the current taxpayer's code instead of a field; a 0
        // among the targets skips that one. The province is still written although the
        // municipality's name is not requested.
        CompilaDatiNascitaDaCodiceFiscale(0, 205, 206, 207, 0, 0, 210);
        EXPECT_EQ(GetMaskString(207), QStringLiteral("12/03/1945"));
        EXPECT_EQ(GetMaskString(208), QString());
        EXPECT_EQ(GetMaskString(209), QString());
        EXPECT_EQ(GetMaskString(210), QStringLiteral("MI"));

        // A code that does not match the surname writes nothing; the check says why.
        ClearMaskFieldsRange(207, 210);
        // BIANCHI would need BNC as the first three letters, while the code starts with RSS. The
        // targets were cleared just before, so their being empty afterwards proves that nothing
        // was written.
        SetMaskString(205, QStringLiteral("BIANCHI"));
        CompilaDatiNascitaDaCodiceFiscale(204, 205, 206, 207, 208, 209, 210);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Controllo codice fiscale: cognome errato")));
        EXPECT_EQ(GetMaskString(207), QString());
        EXPECT_EQ(GetMaskString(209), QString());
    }));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLookupInMaschera);
