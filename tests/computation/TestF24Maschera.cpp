// The F24 debts mask: the instalments computed by the recalculation, the states of the forms the
// rows are in, the deletion and the copy of a debt, and the rules of its fields, on both engines.

#include "computation/EF24RATE_v12.h"
#include "computation/F24pass_2025.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "tests/computation/F24Test.h"

// Recalculates the F24 debts and opens their mask, comparing the stored rows with the fields and
// labels shown. The fixture loads small instalment plans with known numbers, so the expected
// amounts can be worked out by hand. A test inserts debts and forms, usually runs
// RicalcolaMascheraDebitiF24 to write the instalments back, then calls Apri with a script that
// acts inside the open mask. Rules that depend on the current row, such as deletion or
// duplication, are called from that script, because they read the mask's fields.
class TestF24Maschera : public TF24Test {
protected:
    // The tables load after the base setup, and the final Azzera drops any dialog raised on the
    // way, so the tests count only their own.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TF24Test::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_f24_2025_tdupf")));
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_f24_2025_tdinps")));
        // Plan 1: surcharge 0.4 %, 1 % on instalment 2, up to 4 instalments; plan 3: 3 instalments.
        const QByteArray piani = Colonne +
                                 "1;Prova;4;;0,4;30/06/2025;16/07/2025;20/08/2025;16/09/2025;;;;;;31/12/2025;1;2;3;;;;;;9\n"
                                 "3;Tre rate;3;;0;30/06/2025;16/07/2025;20/08/2025;;;;;;;;1;2;;;;;;;\n";
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_f24_2025_rtupf"), piani));
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_f24_2025_rtinps"),
                                              Colonne + "1;Senza maggiorazione;4;;0;30/06/2025;;;;;;;;;;;;;;;;;;\n"));
        // The year 2023 gets its own tables, with type 50 as the one kind of debt, so a debt of an
        // earlier year can be recalculated too.
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_f24_2023_tdupf"),
                                              "key1:S;descrizion:A:60;ct:A:4;ctinteress:A:4;periodo:A:6;percentual:$\n"
                                              "50;1 acconto;4033;;;100\n"));
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_f24_2023_rtupf"), piani));
        RisponditoreTest().Azzera();
    }
    // Names, types and lengths of the columns. The plan rows give their values by position, so a
    // column added here shifts what follows it in those rows.
    static inline const QByteArray Colonne =
        "key1:S;descrizion:A:60;numerorate:S;usointerno:A:1;maggiorazi:$;scadenza1:A:10;scadenza2:A:10;"
        "scadenza3:A:10;scadenza4:A:10;scadenza5:A:10;scadenza6:A:10;scadenza7:A:10;scadenza8:A:10;scadenza9:A:10;"
        "scadenza10:A:10;interessi2:$;interessi3:$;interessi4:$;interessi5:$;interessi6:$;interessi7:$;"
        "interessi8:$;interessi9:$;interessi10:$\n";
    static QString T(int IdRes) { return NomeTabellaF24(IdRes); }
    // A debt of 1000 with 200 offset, on plan 1 in 4 instalments.
    void Debito(int Key2, const TValori& Altro = {}) const {
        // Values in Altro take the place of the defaults with the same name: passing rate 2
        // replaces the 4 here.
        Inserisci(T(IdResF24Debiti),
                  Con({{"key1", Reale}, {"key2", QString::number(Key2)}, {"provenienz", "1"}, {"annoprove", "2025"},
                       {"tipoimpost", "50"}, {"flagrate", "1"}, {"impostadeb", "1000"}, {"credito", "200"},
                       {"rate", "4"}, {"reg_rip_", "100"}},
                      Altro));
    }
    // The parameter Colonne is the list of columns to select and hides the table header of the
    // same name.
    QStringList Riga(const QString& Colonne, int Key2 = 1) const {
        return RigheQuery("select " + Colonne + " from " + T(IdResF24Debiti) + " where key1 = " + Letterale(Reale) +
                          " and key2 = " + QString::number(Key2));
    }
    // Looks through the sections for a label that begins with the text, so a caller can leave out
    // a variable ending. Sections without a panel are skipped.
    static bool Etichetta(TMaskForm& F, const QString& Testo) {
        for (const auto& g : F.LayoutSezioni)
            if (g->Pannello)
                for (const auto& l : g->Pannello->Etichette)
                    if (l->Caption.startsWith(Testo))
                        return true;
        return false;
    }
    // The script is queued before CreateMaskForm because it runs while the mask is open. The
    // extended key is set back to the person's, where the debts were inserted.
    bool Apri(TVistaMaskFormTest::TCopione Copione) const {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale;
        return CreateMaskForm(IdResF24Debiti, {}, QStringLiteral("1.0"), HandleEventDebitiF24, {});
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestF24Maschera);

TEST_P(TestF24Maschera, RateDelRicalcolo) {
    Debito(1);
    Debito(2, {{"tipoimpost", "4"}}); // AP: INPS section
    // Plan 3 allows three instalments, so the 5 asked for become 3.
    Debito(3, {{"flagrate", "3"}, {"rate", "5"}, {"credito", "0"}});
    // With rate_man the typed instalments from the second on are kept and the first takes what
    // remains: 1000 - 100 = 900.
    Debito(4, {{"rate_man", "X"}, {"rate", "2"}, {"credito", "0"}, {"flagrate", "3"}, {"rata2", "100"}});
    Debito(5, {{"annoprove", "2013"}, {"debito", "7"}});
    Debito(6, {{"provenienz", "7"}, {"tipoimpost", "1"}, {"credito", "0"}, {"rate_man", "X"}, {"rata2", "100"},
               {"rata3", "100"}, {"rata4", "100"}});
    Debito(7, {{"annoprove", "2023"}});
    // A further return of the person: the mask works on the person's archive.
    PrgConf.CurrDich.CodFiscEsteso = Estesa;
    ASSERT_TRUE(RicalcolaMascheraDebitiF24()) << MessaggiMostrati();
    // The recalculation works on the person's archive but must leave the caller's current return
    // as it found it.
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, Estesa);
    // 1000 - 200 = 800, plus 0.4 % (3.2) gives 803.2, and a quarter of it is 200.8. Interest of 1
    // % on 200.8 is 2.008, stored as 2.01.
    EXPECT_EQ(Riga("maggior, debito, rata1, rata2, rata3, rata4, rata5, int_2n, scad10", 1),
              QStringList{"3,2|803,2|200,8|200,8|200,8|200,8|0|2,01|31/12/2025"});
    // The surcharge of 3.2 is recorded in maggior but not added to debito, so four instalments of
    // 200 make up the 800.
    EXPECT_EQ(Riga("maggior, debito, rata1, rata2, rata3, rata4, int_2n", 2), QStringList{"3,2|800|200|200|200|200|2,01"});
    const QStringList tre = Riga("rate, rata1, rata2, rata3, rata4", 3);
    ASSERT_EQ(tre.size(), 1);
    // A third of 1000 does not divide into cents, so only the start is compared; the fourth
    // instalment has to be 0.
    EXPECT_TRUE(tre.front().startsWith("3|333,3")) << tre.front().toStdString();
    EXPECT_TRUE(tre.front().endsWith("|0")) << tre.front().toStdString();
    EXPECT_EQ(Riga("rata1, rata2, rata3", 4), QStringList{"900|100|0"});
    // The debt of 2013 keeps its 7 and gets no instalments, without any message.
    EXPECT_EQ(Riga("debito, rata1", 5), QStringList{"7|0"});
    // With provenienza 7 the first instalment is the plain quarter, 250, and the last one closes
    // the sum: 1000 - 250 - 100 - 100 = 550, in place of the typed 100.
    EXPECT_EQ(Riga("rate, rata1, rata2, rata3, rata4", 6), QStringList{"4|250|100|100|550"});
    // The amounts match those of 2025, but the tenth due date stays empty although the plan loaded
    // for 2023 contains it.
    EXPECT_EQ(Riga("rata1, scad9, scad10", 7), QStringList{"200,8||"});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The balance line shows only when the instalments do not add up to the debt: the computed plan
// always does; typed instalments above the debt leave the first at 0 and the difference shown.
TEST_P(TestF24Maschera, SquadraturaSoloSeLeRateNonTornano) {
    Debito(1);
    // The typed 1500 exceed the debt of 1000. The first instalment cannot go below 0, so 1000 -
    // 1500 leaves the -500 of the label.
    Debito(2, {{"rate_man", "X"}, {"rate", "2"}, {"credito", "0"}, {"flagrate", "3"}, {"rata2", "1500"}});
    ASSERT_TRUE(RicalcolaMascheraDebitiF24()) << MessaggiMostrati();
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_EQ(GetMaskFloat(112), 803.2);
        EXPECT_EQ(GetMaskFloat(115), 200.8);
        EXPECT_FALSE(Etichetta(F, QStringLiteral("Squadratura")));
        // Choosing the other row must refresh both the fields and the balance label, which was
        // absent on the first.
        V.DigitaSelezione(QStringLiteral("2"));
        EXPECT_EQ(GetMaskFloat(115), 0);
        EXPECT_TRUE(Etichetta(F, QStringLiteral("Squadratura tra DEBITO e Totale Versamenti = -500,00")));
    }));
}

TEST_P(TestF24Maschera, AnnoNonValidoSaltaLaRiga) {
    Debito(1, {{"annoprove", "20a4"}, {"debito", "7"}});
    // One unreadable year does not fail the recalculation: the row keeps its values and a single
    // message is shown.
    ASSERT_TRUE(RicalcolaMascheraDebitiF24());
    EXPECT_EQ(Riga("annoprove, debito"), QStringList{"20a4|7"});
    EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Chiudere l'applicazione?")));
}

TEST_P(TestF24Maschera, StatiDelleDelegheERigheMarcate) {
    Debito(1, {{"id_f24_3", "P3"}, {"rata3", "150"}});
    Inserisci(T(IdResF24Deleghe), {{"key1", Reale}, {"key2", "1"}, {"identif", "P3"}, {"f24pagata", "X"}, {"mese", "30/06/2025"}});
    ASSERT_TRUE(RicalcolaMascheraDebitiF24()) << MessaggiMostrati();
    // The third instalment is in a paid form, so it stays at 150 instead of the plan's 200.8, and
    // it counts as paid.
    EXPECT_EQ(Riga("rata3, pagato"), QStringList{"150|150"});
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        // The shipped layout places every field once.
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        EXPECT_EQ(GetMaskFloat(302), 150);
        EXPECT_TRUE(Etichetta(F, QStringLiteral("F24 pagata")));
    }));
}

// A recalculation reads the person's forms once and gives each debt the states of its own forms:
// identifiers compare without regard to case, another person's form of the same identifier counts
// for nothing.
TEST_P(TestF24Maschera, RicalcoloLeggeLeDelegheUnaVolta) {
    Debito(1, {{"id_f24_3", "P3"}, {"rata3", "150"}});
    // Written in lower case on purpose, while the form is stored as P5.
    Debito(2, {{"id_f24_2", "p5"}, {"rata2", "100"}});
    Debito(3, {{"id_f24_2", "Q1"}, {"rata2", "80"}});
    Debito(4, {{"id_f24_1", "B1"}});
    const QString deleghe = T(IdResF24Deleghe);
    Inserisci(deleghe, {{"key1", Reale}, {"key2", "1"}, {"identif", "P3"}, {"f24pagata", "X"}, {"mese", "30/06/2025"}});
    Inserisci(deleghe, {{"key1", Reale}, {"key2", "2"}, {"identif", "P5"}, {"key99", "1"}, {"mese", "30/06/2025"}});
    Inserisci(deleghe, {{"key1", Reale}, {"key2", "3"}, {"identif", "B1"}, {"storico", "X"}});
    Inserisci(deleghe, {{"key1", "VRDLGI70A01H501X"}, {"key2", "1"}, {"identif", "Q1"}, {"f24pagata", "X"}});
    // Must exist before the recalculation, since it collects the statements run from then on.
    // Filtering them by the table's name then counts the reads of the forms.
    TRegistroSQL registro;
    ASSERT_TRUE(RicalcolaMascheraDebitiF24()) << MessaggiMostrati();
    EXPECT_EQ(registro.Testi.filter(deleghe).size(), 1) << registro.Testi.filter(deleghe).join(u'\n').toStdString();
    EXPECT_EQ(Riga("pagato", 1), QStringList{"150"});
    EXPECT_EQ(Riga("pagato", 2), QStringList{"100"});
    // Q1 is paid, but under another person's key, so this debt has nothing paid.
    EXPECT_EQ(Riga("pagato", 3), QStringList{"0"});
    // A historic form is blocked, not paid, so it adds nothing to pagato.
    EXPECT_EQ(Riga("pagato", 4), QStringList{"0"});
}

TEST_P(TestF24Maschera, CancellazioneSecondoLaDelega) {
    Debito(1, {{"id_f24_1", "B1"}});
    Inserisci(T(IdResF24Deleghe), {{"key1", Reale}, {"key2", "1"}, {"identif", "B1"}, {"storico", "X"}});
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_TRUE(Etichetta(F, QStringLiteral("F24 bloccata")));
        EXPECT_TRUE(Etichetta(F, QStringLiteral("Il pagamento è inserito in una delega bloccata")));
        // 3 is the refusal: the debt is in a blocked form and must stay. The message also gives
        // today's date as the limit.
        EXPECT_EQ(ControlloCancellazioneDebitoF24(), 3);
    }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Elemento non cancellabile in quanto già inserito in una delega \"BLOCCATA\" "
                                               "o con data inferiore a: 15/06/2025")));
    // Without storico and with a date after today the same form becomes open, so the debt can now
    // be deleted.
    ASSERT_TRUE(EseguiSQL("update " + T(IdResF24Deleghe) + " set storico = \"\", mese = \"2025/06/30\""));
    Inserisci(T(IdResF24Utilizzi), {{"key1", Reale}, {"key2", "1"}, {"id_unico", "U"}, {"id_f24", "B1"}, {"importo", "5"}});
    RisponditoreTest().Azzera();
    // 0 allows the deletion. The control itself has by then removed the form and its usage, as the
    // two reads after the mask closes show.
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) { EXPECT_EQ(ControlloCancellazioneDebitoF24(), 0); }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nota L'elemento appena cancellato ")));
    EXPECT_TRUE(RigheQuery("select identif from " + T(IdResF24Deleghe)).isEmpty());
    EXPECT_TRUE(RigheQuery("select id_f24 from " + T(IdResF24Utilizzi)).isEmpty());
}

TEST_P(TestF24Maschera, DebitoUgualeEDuplica) {
    // An empty provenienz marks a debt typed by the user. This one shares code, due date and
    // period with the next, which makes the second a duplicate.
    Debito(1, {{"provenienz", ""}, {"cod_trib_", "4001"}, {"scad1", "30/06/2025"}, {"periodo", "2024"}});
    Debito(2, {{"provenienz", ""}, {"cod_trib_", "4001"}, {"scad1", "30/06/2025"}, {"periodo", "2024"},
               {"id_f24_1", "F1"}, {"rata1", "5"}, {"username", "rossi"}});
    Debito(3);
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        V.DigitaSelezione(QStringLiteral("2"));
        // 2 stops the save, because row 1 already has code 4001 due on 30/06/2025.
        EXPECT_EQ(CheckInputMaschera(), 2);
        THandleEventParams p;
        EXPECT_EQ(HandleEventDebitiF24(MSG_BEFORE_DUPLICA_ELEMENTO, 2, 0, p), 0);
        V.DigitaSelezione(QStringLiteral("3"));
        // Debt 3 has provenienza 1, so it was not typed by the user and 4 refuses the copy; for
        // row 2 the same event returned 0.
        EXPECT_EQ(HandleEventDebitiF24(MSG_BEFORE_DUPLICA_ELEMENTO, 3, 0, p), 4);
    }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("È già stato inserito un debito \r\ncon codice tributo: 4001\r\ne scadenza: "
                                               "30/06/2025\r\nsalvataggio non possibile !!!")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("È consentita la duplica di elementi inseriti e gestiti dall'utente")));
    RisponditoreTest().Azzera();
    // Resets what belongs to the old debt: amounts, due date and form. The code stays, and the
    // user name gives way to a mark that the row is a copy.
    PuliscoCampiDuplicato(2);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_EQ(Riga("impostadeb, credito, rata1, scad1, id_f24_1, annoprove, username, cod_trib_", 2),
              QStringList{"0|0|0|||2025|elemento duplicato|4001"});
}

TEST_P(TestF24Maschera, RegoleDeiCampi) {
    Debito(1, {{"provenienz", ""}, {"cod_trib_", "4001"}});
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        // Setting a field from code is followed by ImpostaSezioniMaschera, which works out again
        // which sections are open and which fields are required. With 2 in field 151, section 6 is
        // open and 7 stays closed.
        SetMaskString(151, QStringLiteral("2"));
        ImpostaSezioniMaschera();
        EXPECT_FALSE(IsSezioniCompresse({6}));
        EXPECT_TRUE(IsSezioniCompresse({7}));
        for (const int id : {107, 150, 155})
            EXPECT_TRUE(GetMaskObj(id)->Obbligatorio()) << id;
        // The value 7 in field 100 lifts the obligation on 155 while 151 is unchanged; it is
        // emptied again before the next rule.
        SetMaskString(100, QStringLiteral("7"));
        ImpostaSezioniMaschera();
        EXPECT_FALSE(GetMaskObj(155)->Obbligatorio());
        SetMaskString(100, {});
        // Choosing a code fills other fields too: E075 puts 0010 in field 107 and moves the
        // section in 151 from 2 to 6.
        Tabella_CT_versamenti(QStringLiteral("E075"), true);
        EXPECT_EQ(GetMaskString(107), QStringLiteral("0010"));
        EXPECT_EQ(GetMaskString(151), QStringLiteral("6"));
        // The first 1150 is the field, the second the amount put in it. The 500 typed next is
        // lower, and the warning comes when the field is left.
        SetMaskFloat(1150, 1150);
        ASSERT_TRUE(V.Digita(109, QStringLiteral("500")));
        V.Esci();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Importo inferiore al minimo")));
        // An unknown code empties the code and its section and keeps the focus on the code.
        ASSERT_TRUE(V.Digita(148, QStringLiteral("9999")));
        V.Esci();
        EXPECT_TRUE(GetMaskString(148).isEmpty());
        EXPECT_TRUE(GetMaskString(151).isEmpty());
        EXPECT_EQ(V.Form.CurrMaskObj, GetMaskObj(148));
    }));
}
