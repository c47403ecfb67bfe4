// The credits handed to the F24 archive, the states and removals of forms, the usages of credits
// and the amount of a credit already used, on both engines.

#include "computation/F24pass_2025.h"
#include "computation/LibUtilizzoCrediti.h"
#include "computation/ServiziCalcolo.h"
#include "program/Y317Servizi.h"
#include "tests/computation/F24Test.h"

// Passes credits built by the fixture to PassaCredito_V12_x2025 and reads back, as text joined
// with |, the rows left in the credits, usages and forms tables. Forms and usages are inserted
// directly, so a test can set up a paid, blocked or dated form before the call it examines. The
// same tables then serve the checks on form states, the removals and the total of a credit already
// used. The rows hang on the key Reale, and the expected states follow from a clock that stands at
// 15/06/2025. Dialogs pile up in RisponditoreTest until Azzera, so a test that needs a fresh count
// clears them first.
class TestF24Crediti : public TF24Test {
protected:
    // Only the code and the amount vary, so a second call with the same code meets the stored
    // credit again and changes or removes it instead of adding a row.
    TCreditoF24 Credito(const QString& Codice, double Importo) const {
        TCreditoF24 c;
        c.Key1 = Reale;
        c.DataRiferimento = QStringLiteral("15/06/2025");
        c.CodiceTributo = Codice;
        c.Anno = QStringLiteral("2024");
        c.Provenienza = QStringLiteral("1");
        c.Importo = Importo;
        c.DataMassima = QStringLiteral("31/12/2025");
        return c;
    }
    static QString T(int IdRes) { return NomeTabellaF24(IdRes); }
    // An empty column still leaves its separator: a credit with nothing in blocca reads
    // 1|4001|1000|1000| with a trailing bar.
    QStringList Crediti(const QString& Colonne = QStringLiteral("key2, c_t_, importo, maximporto, blocca")) const {
        return RigheQuery("select " + Colonne + " from " + T(IdResF24Crediti) + " where key1 = " + Letterale(Reale) +
                          " order by key2");
    }
    // Searches by code without a key, so the test must keep one credit per code; with no row it
    // gives an empty string.
    QString IdUnico(const QString& Codice) const {
        const QStringList r = RigheQuery("select id_unico from " + T(IdResF24Crediti) + " where c_t_ = " + Letterale(Codice));
        return r.isEmpty() ? QString() : r.front();
    }
    // Reads the whole table without a key filter, so a usage left behind under another key would
    // also show up.
    static QStringList Utilizzi() {
        return RigheQuery("select key2, id_unico, id_f24, importo from " + T(IdResF24Utilizzi) + " order by key2");
    }
    void Utilizzo(int Key2, const QString& IdUnico, const QString& IdF24, const char* Importo, const TValori& Altro = {}) const {
        Inserisci(T(IdResF24Utilizzi), Con({{"key1", Reale}, {"key2", QString::number(Key2)}, {"id_unico", IdUnico},
                                            {"id_f24", IdF24}, {"importo", Importo}},
                                           Altro));
    }
    void Delega(int Key2, const QString& Id, const TValori& Altro = {}) const {
        Inserisci(T(IdResF24Deleghe), Con({{"key1", Reale}, {"key2", QString::number(Key2)}, {"identif", Id}}, Altro));
    }
};

// Instantiates the fixture once per database engine, so each TEST_P below has to hold on both.
ZOV_SU_ENTRAMBI_I_MOTORI(TestF24Crediti);

TEST_P(TestF24Crediti, CreditoIvaChiedeUnaVoltaENoLoBlocca) {
    // The answer is queued before the call because the question is asked, and must be answered,
    // inside it.
    RisponditoreTest().AccodaRisultato(RispostaNo);
    EXPECT_TRUE(PassaCredito_V12_x2025(Credito(QStringLiteral("6099"), 500)));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Devo trasferire un credito iva di un importo pari a: 500 lo vuoi utilizzare "
                                               "automaticamente in compensazione?")));
    // Answering no is not a failure: the credit is stored in full and the X in blocca keeps it out
    // of automatic use.
    EXPECT_EQ(Crediti(), QStringList{"1|6099|500|500|X"});
    EXPECT_EQ(Crediti("sezionef24, rateazione, maxdata, datariferi").front(), QStringLiteral("1|0000|31/12/2025|15/06/2025"));
    EXPECT_EQ(IdUnico("6099").size(), 17);
    // The same amount again: nothing asked, nothing written.
    RisponditoreTest().Azzera();
    EXPECT_TRUE(PassaCredito_V12_x2025(Credito(QStringLiteral("6099"), 500)));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestF24Crediti, CreditoRidottoSecondoGliUtilizziBloccati) {
    EXPECT_TRUE(PassaCredito_V12_x2025(Credito(QStringLiteral("4001"), 1000)));
    const QString id = IdUnico("4001");
    // Both the form and its usage carry storico, so these 400 are already committed and set the
    // floor for later reductions of the credit.
    Delega(1, "B1", {{"storico", "X"}});
    Utilizzo(1, id, "B1", "400", {{"storico", "X"}});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // 300 is below the 400 already used, so the call returns false and the stored 1000 stays. 500
    // still covers the 400, so the next call succeeds and moves both importo and maximporto to
    // 500.
    EXPECT_FALSE(PassaCredito_V12_x2025(Credito(QStringLiteral("4001"), 300)));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Si consiglia di sbloccare l'utilizzo dei crediti per tutte ")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral(" risulta un utilizzo pari a: 400")));
    EXPECT_EQ(Crediti(), QStringList{"1|4001|1000|1000|"});
    EXPECT_TRUE(PassaCredito_V12_x2025(Credito(QStringLiteral("4001"), 500)));
    EXPECT_EQ(Crediti(), QStringList{"1|4001|500|500|"});
    // To 0 with a blocked usage: warning A, kept.
    RisponditoreTest().Azzera();
    EXPECT_FALSE(PassaCredito_V12_x2025(Credito(QStringLiteral("4001"), 0)));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Si consiglia di sbloccare le deleghe non versate dove è presente il credito ")));
    EXPECT_EQ(Crediti().size(), 1);
    // The identifier must survive the refusal, because the blocked usage refers to the credit
    // through it.
    EXPECT_EQ(IdUnico("4001"), id);
}

TEST_P(TestF24Crediti, CreditoAzzeratoConUtilizziFuturi) {
    EXPECT_TRUE(PassaCredito_V12_x2025(Credito(QStringLiteral("4001"), 1000)));
    EXPECT_TRUE(PassaCredito_V12_x2025(Credito(QStringLiteral("3801"), 200)));
    const QString a = IdUnico("4001"), b = IdUnico("3801");
    // One fixed clock: the second credit takes the next free identifier.
    ASSERT_EQ(a.size(), 17);
    EXPECT_NE(a, b);
    // The 17 digits fit in a 64-bit integer, so the two identifiers can be compared as numbers.
    EXPECT_EQ(b.toLongLong(), a.toLongLong() + 1);
    // A date after 15/06/2025 and no storico leave the form open, so its usages do not hold the
    // credit back.
    Delega(1, "F1", {{"mese", "30/06/2025"}});
    Utilizzo(1, a, "F1", "300", {{"data_rif", "30/06/2025"}});
    Utilizzo(2, b, "F1", "100", {{"data_rif", "30/06/2025"}});
    EXPECT_TRUE(PassaCredito_V12_x2025(Credito(QStringLiteral("4001"), 0)));
    EXPECT_EQ(Crediti("key2, c_t_"), QStringList{"1|3801"});
    // The usage of the removed credit goes with it, while the one of the other credit in the same
    // form stays and is renumbered from 2 to 1.
    EXPECT_EQ(Utilizzi(), QStringList{"1|" + b + "|F1|100"});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestF24Crediti, StatiDelleDeleghe) {
    // Two separate marks count as payment: X in f24pagata, as here, or 1 in key99, as in P2.
    Delega(1, "P1", {{"f24pagata", "X"}, {"mese", "30/06/2025"}});
    Delega(2, "P2", {{"key99", "1"}, {"mese", "30/06/2025"}});
    Delega(3, "S1", {{"storico", "X"}, {"mese", "30/06/2025"}});
    // A form dated today is still open; V1, one day earlier, is blocked by its date alone.
    Delega(4, "O1", {{"mese", "15/06/2025"}});
    Delega(5, "V1", {{"mese", "14/06/2025"}});
    // An empty identifier counts as existing, yet below it is neither paid nor blocked.
    EXPECT_TRUE(Check_F24byID_Esiste(""));
    EXPECT_TRUE(Check_F24byID_Esiste("O1"));
    EXPECT_FALSE(Check_F24byID_Esiste("X9"));
    // The quotes must be compared as part of the identifier. Pasted raw into the query, this text
    // would make the condition true for all rows.
    EXPECT_FALSE(Check_F24byID_Esiste("O1\" or \"1\"=\"1"));
    EXPECT_TRUE(Check_F24byID_Pagato("P1"));
    EXPECT_TRUE(Check_F24byID_Pagato("P2"));
    EXPECT_FALSE(Check_F24byID_Pagato("O1"));
    EXPECT_FALSE(Check_F24byID_Pagato(""));
    EXPECT_TRUE(Check_F24byID_Bloccato("S1"));
    EXPECT_TRUE(Check_F24byID_Bloccato("V1"));
    EXPECT_FALSE(Check_F24byID_Bloccato("O1"));
    EXPECT_FALSE(Check_F24byID_Bloccato(""));
    // A further return of the person sees the same forms.
    PrgConf.CurrDich.CodFiscEsteso = Estesa;
    EXPECT_TRUE(Check_F24byID_Pagato("P1"));
    for (const char* id : {"P1", "P2", "S1", "O1"})
        RimuovoF24_byID(QString::fromLatin1(id));
    // Paid and historic forms withstand the removal and only O1 goes. V1 was not asked for, and
    // moves from 5 to 4 to close the gap.
    EXPECT_EQ(RigheQuery("select key2, identif from " + T(IdResF24Deleghe) + " order by key2"),
              (QStringList{"1|P1", "2|P2", "3|S1", "4|V1"}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestF24Crediti, RimozioneDellaDelegaEDeiRiferimenti) {
    Delega(1, "F1", {{"mese", "30/06/2025"}});
    Delega(2, "F2", {{"mese", "30/06/2025"}});
    // Both debts name F1 in two columns and F2 in one, which shows that the references are cleared
    // by value and across rows.
    for (const char* key2 : {"1", "2"})
        Inserisci(T(IdResF24Debiti), {{"key1", Reale}, {"key2", key2}, {"provenienz", "1"}, {"tipoimpost", key2},
                                      {"id_f24_0", "F1"}, {"id_f24_3", "F2"}, {"id_f24_10", "F1"}});
    Utilizzo(1, "A", "F1", "10");
    Utilizzo(2, "A", "F2", "20");
    Utilizzo(3, "B", "F1", "30", {{"storico", "X"}});
    RimuovoF24ERiferimenti("F1");
    EXPECT_EQ(RigheQuery("select key2, identif from " + T(IdResF24Deleghe)), QStringList{"1|F2"});
    EXPECT_EQ(RigheQuery("select key2, id_f24_0, id_f24_3, id_f24_10 from " + T(IdResF24Debiti) + " order by key2"),
              (QStringList{"1||F2|", "2||F2|"}));
    // Usage 3 goes although it is historic, because its form no longer exists; usage 2 belongs to
    // F2 and becomes number 1.
    EXPECT_EQ(Utilizzi(), QStringList{"1|A|F2|20"});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestF24Crediti, PuliziaDegliUtilizzi) {
    Delega(1, "F1");
    Utilizzo(1, "A", "F1", "10");
    Utilizzo(2, "A", "F8", "20");
    Utilizzo(3, "B", "F8", "30", {{"storico", "X"}});
    Utilizzo(4, "B", "F9", "40", {{"storico", "X"}});
    // An empty identifier must delete nothing, so the four usages are still there.
    PulisciUtilizzoCrediti_ByIDF24({});
    EXPECT_EQ(Utilizzi().size(), 4);
    QStringList log;
    EliminaUtilizzoCrediti_SenzaF24(&log);
    EXPECT_EQ(log, QStringList{"Elimino tutti gli utilizzi dei crediti dove (storico = \"\") e la F24 è stata eliminata"});
    // F8's usages go with the one not historic; F9's only usage is historic.
    EXPECT_EQ(Utilizzi(), (QStringList{"1|A|F1|10", "2|B|F9|40"}));
    // Here the form F1 still exists: this call deletes the usages by identifier without looking at
    // the form.
    PulisciUtilizzoCrediti_ByIDF24("F1");
    EXPECT_EQ(Utilizzi(), QStringList{"1|B|F9|40"});
}

TEST_P(TestF24Crediti, RipresaDelTributo) {
    Inserisci(T(IdResF24Crediti), {{"key1", Reale}, {"key2", "1"}, {"c_t_", "4001"}, {"anno", "2023"}, {"id_unico", "U1"}});
    Inserisci(T(IdResF24Crediti), {{"key1", Reale}, {"key2", "2"}, {"c_t_", "4001"}, {"anno", "2024"}, {"id_unico", "U2"}});
    Delega(1, "P1", {{"f24pagata", "X"}});
    Delega(2, "O1");
    Utilizzo(1, "U1", "P1", "120");
    Utilizzo(2, "U1", "O1", "500");
    Utilizzo(3, "U1", "", "30", {{"altro_sw", "X"}});
    Utilizzo(4, "U2", "P1", "70");
    // 120 in the paid form P1 plus 30 marked altro_sw make 150. The 500 sit in the unpaid O1, and
    // the 70 belong to the credit of 2024.
    EXPECT_EQ(RipresaTributoF24(Reale, "4001", 2023), 150);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo,
              QStringLiteral("Ripresa del tributo: 4001/2023\n\r\n\rDeleghe F24 pagate: 120,00\n\r\n\rUtilizzi esterni: "
                             "30,00\n\r\n\rTOTALE CALCOLATO..: 150,00\n\r"));
    RisponditoreTest().Azzera();
    // With no credit of that code the result is 0 and no summary is shown.
    EXPECT_EQ(RipresaTributoF24(Reale, "1842", 2023), 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    // Through the program's table, as the sections reach it; a failed read is no 0.
    RegistraServiziCalcolo();
    // Starting from -1 tells a value written by the service from one left untouched.
    double usato = -1;
    EXPECT_TRUE(EseguiServizio(&TServiziProgramma::RipresaTributoF24, Reale, QStringLiteral("4001"), 2023, usato));
    EXPECT_EQ(usato, 150);
    // Dropping the table forces the read to fail; the service must then return false and leave
    // usato at -1.
    ASSERT_TRUE(EseguiSQL("drop table " + T(IdResF24Utilizzi)));
    usato = -1;
    EXPECT_FALSE(EseguiServizio(&TServiziProgramma::RipresaTributoF24, Reale, QStringLiteral("4001"), 2023, usato));
    EXPECT_EQ(usato, -1);
    // The service table is shared by the program, so the registration is undone before other tests
    // run.
    RipristinaServiziProgramma();
}

TEST_P(TestF24Crediti, ValoriOstiliInerti) {
    // NaN compares false with any number, so a test for a positive amount has to treat it as no
    // credit.
    TCreditoF24 c = Credito(QStringLiteral("4\"'1"), std::nan(""));
    EXPECT_TRUE(PassaCredito_V12_x2025(c)); // nothing to credit: nothing stored
    c.Importo = -10;
    EXPECT_TRUE(PassaCredito_V12_x2025(c));
    EXPECT_TRUE(Crediti().isEmpty());
    c.Importo = 10;
    EXPECT_TRUE(PassaCredito_V12_x2025(c));
    // Both kinds of quote come back unchanged, so the code was stored as a plain value.
    EXPECT_EQ(Crediti("c_t_, importo"), QStringList{"4\"'1|10"});
    c.Key1.clear();
    // Without a key there is no archive to write to: the credit is refused, silently.
    EXPECT_FALSE(PassaCredito_V12_x2025(c));
    EXPECT_EQ(RipresaTributoF24({}, "4001", 2023), 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}
