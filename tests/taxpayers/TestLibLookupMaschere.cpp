// Lookups of the masks in the general tables, on both engines: the multi-CAP test, code
// descriptions, the activity-code pick list and the municipal-surcharge rates, on small tables
// and on the shipped ones.

#include "taxpayers/LibLookupMaschere.h"

#include "database/sessione/LibDBValori.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/AnagraficaTest.h"

namespace {

const QByteArray Comuni = "key1:A:4;comune:A:50;prov:A:2;cap:A:5;cocre:A:2;zonepostal:A:1;datafineval:D\n"
                          "F205;MILANO;MI;20121;10;X;\n"
                          "C503;CERESETO;AL;15020;13;;\n"
                          "A074;AGLIÈ;TO;10011;13;;\n"
                          "B001;PRIMO;TO;10020;13;;\n"
                          "B002;SECONDO;TO;10020;13;;\n";

const QByteArray Addizionali = "key1:A:4;comune:A:50;prov:A:2;aliquota:$;data_pubbl:D\n";

} // namespace

class TestLibLookupMaschere : public TAnagraficaTest {
protected:
    void Riordina() override {
        RipristinaServiziEsterni();
        TAnagraficaTest::Riordina();
    }
    // The grid answers by choosing the row whose first column is Scelta (empty: cancelled) and
    // records what it was shown.
    void GrigliaSceglie(const QString& Scelta) {
        ServiziEsterni().ViewDBGridFormDefWidth = [this, Scelta](const TGrigliaSelezione& g,
                                                                 const QList<QStringList>& Righe, QString& s) {
            Griglia = g;
            RigheMostrate = Righe;
            s = Scelta;
            return !Scelta.isEmpty();
        };
    }
    TGrigliaSelezione Griglia;
    QList<QStringList> RigheMostrate;
};

TEST_P(TestLibLookupMaschere, AMunicipalityWithSeveralCAPsIsMarked) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), Comuni));
    EXPECT_TRUE(Get_Zona_Postale(QStringLiteral("F205")));
    EXPECT_FALSE(Get_Zona_Postale(QStringLiteral("C503")));
    EXPECT_FALSE(Get_Zona_Postale(QStringLiteral("Z999")));
    EXPECT_FALSE(Get_Zona_Postale(QString()));
    EXPECT_FALSE(Get_Zona_Postale(QStringLiteral("F205\" or \"1\"=\"1")));
    // A municipality table without the column knows no multi-CAP municipality.
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), "key1:A:4;comune:A:50\nF205;MILANO\n"));
    EXPECT_FALSE(Get_Zona_Postale(QStringLiteral("F205")));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestLibLookupMaschere, ACodesDescriptionIsItsRowsSecondColumn) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_paesi"), "key1:A:3;descr:A:60\n029;FRANCIA\n"));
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
    QString codice = QStringLiteral("x"), descrizione = QStringLiteral("y");
    GrigliaSceglie(QStringLiteral("691000"));
    EXPECT_TRUE(SelezionaCodiceAteco(QStringLiteral("tbgen_ateco2025"), codice, descrizione));
    EXPECT_EQ(codice, QStringLiteral("691000"));
    EXPECT_EQ(descrizione, QStringLiteral("ATTIVITÀ LEGALI"));
    EXPECT_EQ(Griglia.Caption, QStringLiteral("\"Nuovi\" codici ATECO"));
    EXPECT_EQ(Griglia.Campi, (QStringList{QStringLiteral("key1"), QStringLiteral("descr")}));
    EXPECT_EQ(RigheMostrate.size(), 2);

    GrigliaSceglie({});
    EXPECT_FALSE(SelezionaCodiceAteco(QStringLiteral("tbgen_ateco2025"), codice, descrizione));
    EXPECT_EQ(codice, QString());
    EXPECT_EQ(descrizione, QString());
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2007_atecofin"), "key1:A:6;descr:A:250\n"));
    EXPECT_FALSE(SelezionaCodiceAteco(QStringLiteral("tbgen_2007_atecofin"), codice, descrizione));
    EXPECT_EQ(Griglia.Caption, QStringLiteral("\"Vecchi\" codici ATECO"));
}

// The advance takes a 2025 rate published by 20/12/2024; a later one gives way to the 2024 rate.
TEST_P(TestLibLookupMaschere, TheAdvanceRateMustBePublishedBy20December2024) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2014_addizionali2014"),
                                          Addizionali + "A001;UNO;TO;0,7;20/12/2024\nA002;DUE;TO;0,9;21/12/2024\n"
                                                        "A003;TRE;TO;0,4;\n"));
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2014_addizionali2013"),
                                          Addizionali + "A001;UNO;TO;0,5;01/03/2024\nA002;DUE;TO;0,6;01/03/2024\n"));
    const struct {
        const char* Comune;
        bool Saldo;
        double Aliquota;
    } casi[] = {{"A001", false, 0.7}, {"A002", false, 0.6}, {"A001", true, 0.5}, {"A002", true, 0.6},
                {"A003", false, 0.0}, {"A003", true, 0.0}, {"Z999", false, 0.0}, {"", false, 0.0}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.Comune) + (c.Saldo ? " saldo" : " acconto"));
        EXPECT_DOUBLE_EQ(GetPercentualeAddizionale(QLatin1String(c.Comune), c.Saldo), c.Aliquota);
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestLibLookupMaschere, WithoutThe2025TableEveryRateIsZeroAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2014_addizionali2013"),
                                          Addizionali + "A001;UNO;TO;0,5;01/03/2024\n"));
    EXPECT_EQ(GetPercentualeAddizionale(QStringLiteral("A001"), true), 0.0);
    EXPECT_EQ(GetPercentualeAddizionale(QStringLiteral("A001"), false), 0.0);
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
    EXPECT_DOUBLE_EQ(GetPercentualeAddizionale(QStringLiteral("C503"), false), 0.5);
    EXPECT_DOUBLE_EQ(GetPercentualeAddizionale(QStringLiteral("H501"), true), 0.9);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibLookupMaschere);
