// The debts handed to the F24 archive: one row per debt, the thresholds, the refusals, the forms
// already blocked, on both engines.

#include "computation/F24pass_2025.h"
#include "shell/LibOperazioni.h"
#include "tests/computation/F24Test.h"

// Sends debts through PassaDebito_V12_x2025 and checks the rows left in the debts table, along
// with the forms, usages and notes that the call touches. The fixture builds a debt that passes
// the checks, and a test changes one or two fields to reach a threshold, a refusal or an update.
// Where a form matters, the debt and the form holding its first instalment are inserted directly,
// so the call meets an archive already in use. A form that is historic or dated before 15/06/2025
// brings a warning, an open one does not.
class TestF24Debiti : public TF24Test {
protected:
    // The base setup must come first, since the card is written into what it prepares. The surname
    // and name are needed because passing a debt copies them to the F24 taxpayers table.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TF24Test::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    }
    // TipoMinimo 4 lets through amounts from one cent up, so the thresholds stay out of the way
    // unless a test picks another type.
    TDebitoF24 Debito(double Importo) const {
        TDebitoF24 d;
        d.Key1 = Reale;
        d.Provenienza = QStringLiteral("1");
        d.AnnoDichiarazione = QStringLiteral("2025");
        d.TipoImposta = 50;
        d.FlagRate = 1;
        d.NumeroRate = 1;
        d.Importo = Importo;
        d.TipoMinimo = 4;
        d.Etichetta = QStringLiteral("1° acconto irpef - 4033");
        d.Periodo = QStringLiteral("2025");
        return d;
    }
    static QString T(int IdRes) { return NomeTabellaF24(IdRes); }
    QStringList Debiti(const QString& Colonne = QStringLiteral("key2, tipoimpost, impostadeb")) const {
        return RigheQuery("select " + Colonne + " from " + T(IdResF24Debiti) + " where key1 = " + Letterale(Reale) +
                          " order by key2");
    }
    // A debt of 800 whose instalment 1 is in the form F1, and that form.
    void DebitoInDelega(const TValori& Delega) const {
        // Provenienza, year and type repeat those of Debito(), so a later pass finds this row and
        // updates it instead of adding a second one.
        Inserisci(T(IdResF24Debiti), {{"key1", Reale}, {"key2", "1"}, {"provenienz", "1"}, {"annoprove", "2025"},
                                      {"tipoimpost", "50"}, {"impostadeb", "800"}, {"id_f24_1", "F1"}});
        // The identifier must equal id_f24_1 above, since that text is the link between debt and
        // form. The caller's values decide whether the form is open or blocked.
        Inserisci(T(IdResF24Deleghe), Con({{"key1", Reale}, {"key2", "1"}, {"identif", "F1"}}, Delega));
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestF24Debiti);

TEST_P(TestF24Debiti, UnaRigaPerDebitoENumeriInOrdine) {
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(500)));
    // Repeating the same debt must not add a row, and the later 450 overwrites the 500 in row 1.
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(500)));
    TDebitoF24 secondo = Debito(300);
    secondo.TipoImposta = 70;
    EXPECT_TRUE(PassaDebito_V12_x2025(secondo));
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(450)));
    EXPECT_EQ(Debiti(), (QStringList{"1|50|450", "2|70|300"}));
    // The first is removed: the other takes element 1.
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(0)));
    EXPECT_EQ(Debiti(), QStringList{"1|70|300"});
    // The person is written once however many debts are passed, and stays when one of them is
    // removed.
    EXPECT_EQ(RigheQuery("select key1, cognome, nome from " + T(IdResF24Contribuenti)),
              QStringList{Reale + "|ROSSI|MARIO"});
    // Several changes leave a single request for recalculation. The search is by prefix, because
    // the stored key may continue after the person's.
    EXPECT_EQ(RigheQuery("select descriz from " + GetNomeTabellaDaIdRes(495) + " where key1 like " +
                         Letterale(Reale + "%")),
              QStringList{"Devo effettuare ricalcolo Rate in F24"});
    EXPECT_TRUE(EsisteTraceLog(Reale + ".SFF"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestF24Debiti, SoglieDelTipoMinimo) {
    // The limit itself stays out: with type 1, 12.00 is not written and 12.01 is. Type 2 turns at
    // 10.33 in the same way.
    const struct {
        quint8 Tipo;
        double Importo;
        bool Scritto;
    } casi[] = {{1, 12.00, false}, {1, 12.01, true}, {2, 10.33, false}, {2, 10.34, true},
                {3, 10.33, false}, {4, 0.01, true},  {5, 0, false}};
    for (const auto& c : casi) {
        TDebitoF24 d = Debito(c.Importo);
        d.TipoMinimo = c.Tipo;
        // Starts true for the amounts kept out, so the last case, 0 with type 5, passes only if
        // the call itself sets it to false.
        bool nonDovuto = !c.Scritto;
        EXPECT_TRUE(PassaDebito_V12_x2025(d, &nonDovuto));
        EXPECT_EQ(Debiti().size(), c.Scritto ? 1 : 0) << int(c.Tipo) << " " << c.Importo;
        // Only an amount to pay that the minimum keeps out is not due.
        EXPECT_EQ(nonDovuto, !c.Scritto && c.Importo > 0) << int(c.Tipo) << " " << c.Importo;
        // Passing 0 also empties the table, so the next case starts with no stored debt.
        d.Importo = 0;
        EXPECT_TRUE(PassaDebito_V12_x2025(d)); // a stored row at the threshold is deleted
        EXPECT_TRUE(Debiti().isEmpty());
    }
}

TEST_P(TestF24Debiti, RifiutiSenzaScrittura) {
    TDebitoF24 senzaFlag = Debito(500);
    // Without an instalment plan an amount to pay is refused; the same flag is accepted further
    // down, once the amount is 0.
    senzaFlag.FlagRate = 0;
    EXPECT_FALSE(PassaDebito_V12_x2025(senzaFlag));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo,
              QStringLiteral("Non è stato indicato il piano di rateizzazione nel quadro \"Debiti\"."));
    // The program's own title, no version of a routine.
    EXPECT_FALSE(RisponditoreTest().Dialoghi().front().Titolo.contains(QStringLiteral("ver.")));
    EXPECT_TRUE(Debiti().isEmpty());

    // 0 with flag 0 goes on and deletes the stored row.
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(500)));
    senzaFlag.Importo = 0;
    EXPECT_TRUE(PassaDebito_V12_x2025(senzaFlag));
    EXPECT_TRUE(Debiti().isEmpty());

    RisponditoreTest().Azzera();
    TDebitoF24 senzaTipo = Debito(500);
    senzaTipo.TipoImposta = 0;
    // Type 0 is refused for provenienza 1, with an internal error shown to the user and no row
    // written.
    EXPECT_FALSE(PassaDebito_V12_x2025(senzaTipo));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("errore interno (n. 1705)... contattare il servizio assistenza")));
    EXPECT_TRUE(Debiti().isEmpty());
    // Provenienza 11 is accepted without a type, so the same debt is now stored with tipoimpost 0.
    senzaTipo.Provenienza = QStringLiteral("11");
    EXPECT_TRUE(PassaDebito_V12_x2025(senzaTipo));
    EXPECT_EQ(Debiti(), QStringList{"1|0|500"});
}

TEST_P(TestF24Debiti, ValoriOstiliInerti) {
    TDebitoF24 d = Debito(std::nan(""));
    d.Matricola = QStringLiteral("A\"B' or 1=1");
    d.CodiceRegione = QStringLiteral("\"");
    EXPECT_TRUE(PassaDebito_V12_x2025(d)); // nothing to pay: nothing stored
    // A negative amount, like NaN, succeeds without storing anything: there is nothing to pay.
    d.Importo = -50;
    EXPECT_TRUE(PassaDebito_V12_x2025(d));
    EXPECT_TRUE(Debiti().isEmpty());
    d.Importo = 70;
    EXPECT_TRUE(PassaDebito_V12_x2025(d));
    // The quotes in both fields come back as they were given, so they did not alter the statement.
    EXPECT_EQ(Debiti("matricolai, codiceregi"), QStringList{"A\"B' or 1=1|\""});
    TDebitoF24 vuoto = Debito(500);
    vuoto.Key1.clear();
    // The missing key makes the call fail, and the row already stored is not touched.
    EXPECT_FALSE(PassaDebito_V12_x2025(vuoto));
    EXPECT_EQ(Debiti().size(), 1);
}

TEST_P(TestF24Debiti, CodiceRegioneCorrettoSullaStessaRiga) {
    TDebitoF24 d = Debito(90);
    d.TipoImposta = 80;
    d.TipoMinimo = 1;
    d.CodiceRegione = QStringLiteral("???");
    EXPECT_TRUE(PassaDebito_V12_x2025(d));
    d.CodiceRegione = QStringLiteral("F205");
    EXPECT_TRUE(PassaDebito_V12_x2025(d));
    EXPECT_EQ(Debiti("key2, codiceregi, impostadeb"), QStringList{"1|F205|90"});
    // A further return of the same person meets the same archive.
    PrgConf.CurrDich.CodFiscEsteso = Estesa;
    d.Importo = 95;
    EXPECT_TRUE(PassaDebito_V12_x2025(d));
    EXPECT_EQ(Debiti("key2, codiceregi, impostadeb"), QStringList{"1|F205|95"});
}

TEST_P(TestF24Debiti, DebitoInDelegaBloccata) {
    DebitoInDelega({{"storico", "X"}});
    // The amount equals the stored 800, so nothing changes for the blocked form and there is no
    // warning.
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(800)));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    // A warning is not a refusal: the call returns true, writes 900 and keeps the link to F1.
    // Going up from 800 means too little was paid, hence the message on lower payments.
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(900)));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("risultano BLOCCATE o con data antecedente!!")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nel caso di rate versate in misura inferiore, ")));
    EXPECT_EQ(Debiti("key2, impostadeb, id_f24_1"), QStringList{"1|900|F1"});
    RisponditoreTest().Azzera();
    // From 900 down to 700 the instalments may exceed the debt, so the advice is the one for
    // higher payments.
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(700)));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nel caso di rate versate in misura superiore compilare")));
    // Posted over the blocked form even when it falls to nothing.
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(0)));
    // The row stays with amount 0 instead of being deleted, so the blocked form still has its
    // debt.
    EXPECT_EQ(Debiti("key2, impostadeb"), QStringList{"1|0"});
}

TEST_P(TestF24Debiti, DataDellaDelegaConfrontataConOggi) {
    const struct {
        const char* Mese;
        bool Avviso;
    } casi[] = {{"14/06/2025", true}, {"15/06/2025", false}, {"01/01/2026", false}};
    for (const auto& c : casi) {
        // DebitoInDelega uses number 1 for both rows, so the tables are emptied before the next
        // round.
        ASSERT_TRUE(EseguiSQL("delete from " + T(IdResF24Debiti)));
        ASSERT_TRUE(EseguiSQL("delete from " + T(IdResF24Deleghe)));
        DebitoInDelega({{"mese", QString::fromLatin1(c.Mese)}});
        RisponditoreTest().Azzera();
        EXPECT_TRUE(PassaDebito_V12_x2025(Debito(900)));
        EXPECT_EQ(DialogoMostrato(QStringLiteral("risultano BLOCCATE")), c.Avviso) << c.Mese;
        // The amount is saved in all three cases; the date decides only about the warning.
        EXPECT_EQ(Debiti("impostadeb"), QStringList{"900"});
    }
}

TEST_P(TestF24Debiti, DebitoAzzeratoPerdeLeDelegheAperte) {
    DebitoInDelega({{"mese", "30/06/2025"}});
    Inserisci(T(IdResF24Deleghe), {{"key1", Reale}, {"key2", "2"}, {"identif", "F9"}, {"mese", "30/06/2025"}});
    Inserisci(T(IdResF24Utilizzi), {{"key1", Reale}, {"key2", "1"}, {"id_unico", "1"}, {"id_f24", "F1"}, {"importo", "50"}});
    Inserisci(T(IdResF24Utilizzi), {{"key1", Reale}, {"key2", "2"}, {"id_unico", "1"}, {"id_f24", "F9"}, {"importo", "20"}});
    // With an open form the debt at 0 is deleted, and F1 and its usage go with it. F9 and its
    // usage are not linked to the debt: they stay and take number 1.
    EXPECT_TRUE(PassaDebito_V12_x2025(Debito(0)));
    EXPECT_TRUE(Debiti().isEmpty());
    EXPECT_EQ(RigheQuery("select key2, identif from " + T(IdResF24Deleghe)), QStringList{"1|F9"});
    EXPECT_EQ(RigheQuery("select key2, id_f24 from " + T(IdResF24Utilizzi)), QStringList{"1|F9"});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}
