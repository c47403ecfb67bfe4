// "Passaggio F24": what the Debiti section, RR, RW and RX hand to the F24 archive, and what the
// log window says, on both engines.

#include "computation/DEBITI.h"
#include "computation/y317passaggioF24.h"
#include "framework/LibLogForm.h"
#include "tests/computation/F24Test.h"

#include <QRegularExpression>
#include <QTextEdit>

class TestPassaggioF24 : public TF24Test {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TF24Test::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_f24_2025_tdupf")));
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_f24_2025_tdinps")));
        // Plan 1 in up to 7 instalments; plan 9, the second advances' one payment.
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_f24_2025_rtupf")));
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_f24_2025_rtinps")));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(
            Reale, {{"cod_region", "08"}, {"codcom3112", "F205"}, {"com0101ac", "H501"}, {"sede_inps", "1300"}}));
        RisponditoreTest().Azzera();
    }
    static void Debiti(const TValori& Valori) {
        InserisciRiga(IdResDebiti, Con({{"flag", "1"}, {"nrate", "1"}}, Valori));
    }
    // The archive's debts of the person as "tax type|amount|instalments|flag", by tax type.
    QStringList Archivio(const QString& Colonne = QStringLiteral("tipoimpost, impostadeb, rate, flagrate")) const {
        return RigheQuery("select " + Colonne + " from " + NomeTabellaF24(IdResF24Debiti) +
                          " where key1 = " + Letterale(Reale) + " order by tipoimpost");
    }
    QStringList Crediti(const QString& Colonne = QStringLiteral("c_t_, importo")) const {
        return RigheQuery("select " + Colonne + " from " + NomeTabellaF24(IdResF24Crediti) +
                          " where key1 = " + Letterale(Reale) + " order by c_t_");
    }
    // Runs the command; the log window's lines.
    QStringList Passaggio(bool Atteso = true) {
        QStringList righe;
        RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
            righe = RigheLog(*static_cast<TLogForm&>(Finestra).RichEdit1);
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(EseguiPassaggioF24(), Atteso) << MessaggiMostrati();
        return righe;
    }
    static QStringList Colorate(const QStringList& Righe) {
        QStringList c;
        for (const QString& r : Righe)
            if (r.startsWith(u'V') || r.startsWith(u'R'))
                c << r;
        return c;
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestPassaggioF24);

TEST_P(TestPassaggioF24, DebitiInRateEAcconti) {
    Debiti({{"nrate", "3"}, {"x1irpef", "600"}, {"x2irpef", "900"}, {"man1_cm", "2"}, {"x1_cm", "200"},
            {"x2_cm", "300"}});
    // Once the log is closed, the debts' mask shows the rows written.
    int mostrati = -1;
    TVistaMaskFormTest::Accoda([&mostrati](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(F.CurrIdRes, IdResF24Debiti);
        mostrati = F.MaxInputElemento - 1;
    });
    const QStringList righe = Passaggio();
    EXPECT_EQ(mostrati, 4);
    EXPECT_EQ(Archivio(), (QStringList{"50|600|3|1", "70|900|1|9", "81|200|3|1", "82|300|1|9"}));
    ASSERT_GE(righe.size(), 3);
    // Said in words, each line as the debt's own label writes it.
    EXPECT_EQ(righe.first(),
              QStringLiteral("  Passaggio dei debiti e dei crediti della dichiarazione all'archivio F24"));
    EXPECT_EQ(Colorate(righe),
              (QStringList{"V• Debito 1° acconto quadro LM - € 200,00 - Anno in delega: 2025",
                           "V• Debito 2° acconto quadro LM - € 300,00 - Anno in delega: 2025",
                           "V• Debito 1° acconto irpef - 4033 - € 600,00 - Anno in delega: 2025",
                           "V• Debito 2° acconto irpef - 4034 - € 900,00 - Anno in delega: 2025"}));
    ASSERT_GE(righe.size(), 4);
    EXPECT_EQ(righe.mid(righe.size() - 4),
              (QStringList{"G Debiti passati all'archivio F24: 4, totale € 2.000,00",
                           "G Crediti passati all'archivio F24: 0, totale € 0,00",
                           "G Alla chiusura di questa finestra si apre \"Debiti F24 e piano rate\" con le righe "
                           "passate, da cui si compongono le deleghe F24.",
                           "G Passaggio dati terminato... per continuare chiudere la finestra"}));

    // Again without the option: the LM advances move to 78 and 79, 81 and 82 are removed.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResDebiti) + " set man1_cm = \"\""));
    Passaggio();
    EXPECT_EQ(Archivio(), (QStringList{"50|600|3|1", "70|900|1|9", "78|200|3|1", "79|300|1|9"}));
    // Option "3" pays them under 81 and 82 as "2" does.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResDebiti) + " set man1_cm = \"3\""));
    Passaggio();
    EXPECT_EQ(Archivio(), (QStringList{"50|600|3|1", "70|900|1|9", "81|200|3|1", "82|300|1|9"}));
}

TEST_P(TestPassaggioF24, SenzaQuadroDebiti) {
    InserisciRiga(92, {{"key2", "1"}, {"rw081acconto", "500"}, {"rw082acconto", "700"}});
    const QStringList righe = Passaggio(false);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Attenzione il quadro \"Debiti\" non è stato registrato")));
    EXPECT_TRUE(DialogoMostrato(
        QStringLiteral("Non è stato indicato il piano di rateizzazione nel quadro \"Debiti\".")));
    // The second advance (flag 9) passes; the first is refused, and the log counts it apart.
    EXPECT_EQ(Archivio(), QStringList{"92|700|1|9"});
    EXPECT_EQ(Colorate(righe).mid(0, 2),
              (QStringList{"R• Debito 1° Acconto - RW8 - 1728 - € 500,00 - Anno in delega: 2025: non passato "
                           "all'archivio F24",
                           "V• Debito 2° Acconto - RW8 - 1729 - € 700,00 - Anno in delega: 2025"}))
        << righe.join(u'\n').toStdString();
    EXPECT_EQ(righe.mid(righe.size() - 3),
              (QStringList{"G Debiti passati all'archivio F24: 1, totale € 700,00",
                           "G Crediti passati all'archivio F24: 0, totale € 0,00",
                           "R Importi non passati all'archivio F24: 1, totale € 500,00. Passaggio dati non "
                           "completato: correggere quanto indicato e ripeterlo."}));
}

TEST_P(TestPassaggioF24, QuadroRRERW) {
    Debiti({});
    InserisciRiga(37, {{"key2", "1"}, {"r2_commerc", "X"}, {"r2_32", "1000"}, {"r2_2", "M1"}, {"r2_33_17", "50"},
                       {"r2_19_17", "10"}});
    InserisciRiga(92, {{"key2", "1"}, {"rw081acconto", "500"}, {"rw082acconto", "700"}});
    InserisciRiga(33, {{"key2", "2"}, {"privodicas", "X"}, {"r10", "400"}, {"rr009007", "E"}, {"rr010001", "300"}});
    QStringList righe = Passaggio();
    EXPECT_EQ(Archivio("tipoimpost, impostadeb, rate, flagrate, matricolai, codiceregi"),
              (QStringList{"5|1000|1|1|M1|1300", "9|400|1|1|#2|1300", "14|300|1|1|#2|1300", "91|500|1|1||",
                           "92|700|1|9||"}));
    EXPECT_EQ(Crediti("c_t_, importo, matricolai, sede_inps"), QStringList{"CP|50|M1|1300"});
    EXPECT_TRUE(righe.contains(
        QStringLiteral("R• Trovato credito AF/CF - il programma non lo passerà nel quadro crediti F24")));
    EXPECT_TRUE(righe.contains(
        QStringLiteral("R• Credito RR sez.1 commerciante (extra minimale) - CP - € 50,00 - Matricola: M1")));
    // Without months the balances' period is the whole year.
    EXPECT_EQ(Archivio("tipoimpost, periodo").filter(QRegularExpression("^(5|9|14)\\|")),
              (QStringList{"5|01122024", "9|01122024", "14|01122024"}));

    // Four instalments: the trader's balance moves to 7, 5 is removed; section II to 11.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResDebiti) + " set nrate = 4"));
    Passaggio();
    EXPECT_EQ(Archivio("tipoimpost, impostadeb, rate"),
              (QStringList{"7|1000|4", "11|400|4", "24|300|4", "91|500|4", "92|700|1"}));
    // Two are instalments as well.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResDebiti) + " set nrate = 2"));
    Passaggio();
    EXPECT_EQ(Archivio("tipoimpost, impostadeb, rate"),
              (QStringList{"7|1000|2", "11|400|2", "24|300|2", "91|500|2", "92|700|1"}));

    // Any other mark passes nothing for the balance.
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(37)));
    InserisciRiga(37, {{"key2", "1"}, {"r2_commerc", "Y"}, {"r2_32", "1000"}});
    Passaggio();
    EXPECT_EQ(Archivio("tipoimpost").filter(QRegularExpression("^[4-7]$")), QStringList{"7"});
}

TEST_P(TestPassaggioF24, QuadroRX) {
    Debiti({{"rb011011", "500"}});
    InserisciRiga(36, {{"lm_sez1", "X"}, {"rx031001", "100"}, {"rx031005", "30"}, {"rx001005", "120"}, {"rx002001", "80"}});
    QStringList righe = Passaggio();
    EXPECT_EQ(Archivio("tipoimpost, impostadeb, codiceregi"),
              (QStringList{"2|80|08", "62|100|", "63|500|"}));
    EXPECT_TRUE(righe.contains(QStringLiteral("R• Credito RX1 - IRPEF - 4001 - € 120,00")))
        << righe.join(u'\n').toStdString();
    EXPECT_TRUE(righe.contains(QStringLiteral(
        "V• Debito RX02 Addizionale regionale all'IRPEF - 3801 - € 80,00 - Anno in delega: 2024")))
        << righe.join(u'\n').toStdString();
    EXPECT_EQ(Crediti("c_t_, importo, anno, maxdata"),
              (QStringList{"1795|30|2024|31/12/2025", "4001|120|2024|31/12/2025"}));
    // Handed over again, the credit that applies is the same entry (its usages stay with it).
    const QStringList credito = Crediti("c_t_, id_unico");
    // RX4's own balance replaces RB11's.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(36) + " set rx004001 = 600"));
    Passaggio();
    EXPECT_EQ(Archivio("tipoimpost, impostadeb").filter(QRegularExpression("^63\\|")), QStringList{"63|600"});
    EXPECT_EQ(Crediti("c_t_, id_unico"), credito);

    // With section III's tax as well, RX31 goes under 1792: the entries of 1795 are cleared.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(36) + " set lm_sez3 = \"X\""));
    Passaggio();
    EXPECT_EQ(Crediti("c_t_, importo").filter(QRegularExpression("^179")), QStringList{"1792|30"});
    EXPECT_EQ(Archivio("tipoimpost, impostadeb").filter(QRegularExpression("^(28|62)\\|")), QStringList{"28|100"});

    // Without the registry card: "???" and a red line.
    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(0)));
    righe = Passaggio();
    EXPECT_EQ(Archivio("tipoimpost, codiceregi").filter(QRegularExpression("^2\\|")), QStringList{"2|???"});
    EXPECT_TRUE(righe.contains(QStringLiteral("R• Dati anagrafici non trovati: riferimento \"???\" per RX02 "
                                              "Addizionale regionale all'IRPEF - 3801")))
        << righe.join(u'\n').toStdString();
}

// The period, the instalments and the reference of each line: RX5 and RX8 in the period of their
// income, RX8 never in instalments, the municipal surcharge's advance under the municipality of
// the advance, RX3's credit under the balance's.
TEST_P(TestPassaggioF24, PeriodiRateERiferimenti) {
    Debiti({{"nrate", "3"}, {"x1comun", "40"}});
    InserisciRiga(36, {{"rx001001", "50"}, {"rx005001", "100"}, {"rx008001", "200"}, {"rx003005", "30"}});
    Passaggio();
    EXPECT_EQ(Archivio("tipoimpost, impostadeb, rate, periodo, codiceregi"),
              (QStringList{"1|50|3|2024|", "13|100|3|122024|", "20|200|1|122024|", "80|40|3|2025|H501"}));
    EXPECT_EQ(Crediti("c_t_, importo, comune"), QStringList{"3844|30|F205"});

    // A row saved without instalments passes in one.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResDebiti) + " set nrate = 0"));
    Passaggio();
    EXPECT_EQ(Archivio("tipoimpost, rate").filter(QRegularExpression("^(1|80)\\|")), (QStringList{"1|1", "80|1"}));
}

TEST_P(TestPassaggioF24, TuttoAZeroETabellaIlleggibile) {
    Debiti({{"x1irpef", "600"}});
    Passaggio();
    ASSERT_EQ(Archivio("tipoimpost"), QStringList{"50"});
    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResDebiti) + " set x1irpef = 0"));
    const QStringList righe = Passaggio();
    EXPECT_TRUE(Colorate(righe).isEmpty()) << righe.join(u'\n').toStdString();
    EXPECT_TRUE(Archivio().isEmpty());
    EXPECT_EQ(righe.last(), QStringLiteral("G Passaggio dati terminato... per continuare chiudere la finestra"));

    // A source that cannot be read: a red line naming it, no closing line, false.
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(92)));
    RisponditoreTest().Azzera();
    const QStringList interrotto = Passaggio(false);
    ASSERT_FALSE(interrotto.isEmpty());
    EXPECT_TRUE(interrotto.last().startsWith("R Impossibile leggere la tabella " + Tabella(92)))
        << interrotto.join(u'\n').toStdString();
}

TEST_P(TestPassaggioF24, ValoriOstili) {
    // The other return of the person: its rows are never read for this one.
    InserisciRiga(IdResDebiti, Estesa, {{"flag", "1"}, {"nrate", "1"}, {"x1irpef", "999"}});
    InserisciRiga(37, Estesa, {{"key2", "1"}, {"r2_32", "999"}});
    // A row of nulls but its key: no plan, no instalments, nothing to pass.
    InserisciRiga(IdResDebiti, {});
    InserisciRiga(33, {{"key2", "1"}, {"r10", "-40"}});
    // A quote in the registry's codes is a value like any other.
    ASSERT_TRUE(EseguiSQL("update " + GetNomeTabellaDaIdRes(500) + " set sede_inps = \"13\"\"0\""));
    Passaggio();
    EXPECT_TRUE(Archivio().isEmpty()) << Archivio().join(u'\n').toStdString();

    ASSERT_TRUE(EseguiSQL("update " + Tabella(IdResDebiti) + " set flag = 1, nrate = 2, x2irpef = 70 where key1 = " +
                          Letterale(Reale)));
    ASSERT_TRUE(EseguiSQL("update " + Tabella(33) + " set r10 = 40 where key1 = " + Letterale(Reale)));
    Passaggio();
    EXPECT_EQ(Archivio("tipoimpost, impostadeb, codiceregi"), (QStringList{"10|40|13\"0", "70|70|"}));
    // The other return's row is as it was.
    EXPECT_EQ(RigheQuery("select x1irpef from " + Tabella(IdResDebiti) + " where key1 = " + Letterale(Estesa)),
              QStringList{"999"});
}
