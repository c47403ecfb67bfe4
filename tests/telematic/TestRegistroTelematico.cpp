// The register's store operations on both engines: the numbering of a model's files (also with
// another workstation registering at the same time), the updates found by file name, the receipt,
// and a register that is missing.

#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "telematic/LibRegistroTelematico.h"
#include "tests/support/LockPeerClient.h"
#include "tests/telematic/TelematicoTest.h"

namespace test_registro_telematico {

class TestRegistroTelematico : public TTelematicoTest {};

ZOV_SU_ENTRAMBI_I_MOTORI(TestRegistroTelematico);

TEST_P(TestRegistroTelematico, NumerazioneDeiFileDelModello) {
    ASSERT_TRUE(CaricaIntermediarioAttivo({}) == false); // the table is empty
    RisponditoreTest().Azzera();
    InserisciIntermediario(Proprio, {{"cognome", "ROSSI"}, {"nome", "MARIO"}, {"tipo_utent", "10"}});
    ASSERT_TRUE(CaricaIntermediarioAttivo(Proprio));

    EXPECT_EQ(GetUltimoNumeroRegistroTelematici(), 0);
    ASSERT_TRUE(MemorizzaRegistroTelematici(PrgConf.Dirs.TelematiciTemp + QStringLiteral("1012_0001_ZOV.tel")));
    EXPECT_EQ(Registro(QStringLiteral("key1, key2, nomefile, intermed, dtcreazion, stcontroll, dtinvio, dtricevuta")),
              QStringList{QStringLiteral("ZOV|1|1012_0001_ZOV.tel|") + Proprio +
                          QStringLiteral("|10/12/2025|DA CONTROLLARE||")});

    // Another model's numbers, and a row without a number, do not count; after 9 come 10 and 11.
    Registra(QStringLiteral("ZSP"), QStringLiteral("40"), QStringLiteral("altro.tel"));
    Registra(QStringLiteral("ZOV"), QStringLiteral("9"), QStringLiteral("1012_0009_ZOV.tel"));
    Registra(QStringLiteral("ZOV"), {}, QStringLiteral("senza-numero.tel"));
    EXPECT_EQ(GetUltimoNumeroRegistroTelematici(), 9);
    ASSERT_TRUE(MemorizzaRegistroTelematici(QStringLiteral("a.tel")));
    ASSERT_TRUE(MemorizzaRegistroTelematici(QStringLiteral("b.tel")));
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2 from ") + TabellaRegistro +
                         QStringLiteral(" where nomefile in (\"a.tel\", \"b.tel\") order by key2")),
              (QStringList{QStringLiteral("10"), QStringLiteral("11")}));

    // A name used under another model code, in other letters, is used all the same.
    EXPECT_EQ(EsisteFileNelRegistroTelematici(QStringLiteral("/x/ALTRO.TEL")), true);
    EXPECT_EQ(EsisteFileNelRegistroTelematici(QStringLiteral("/x/nuovo.tel")), false);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// While another workstation holds the register and registers its file, this one waits; the number
// it then writes is read after the other's row, so the two files get two numbers.
TEST_P(TestRegistroTelematico, DuePostazioniRegistranoInsieme) {
    TLockPeer altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso("semaforo-a.txt"));
    ASSERT_EQ(altra.Comando(QStringLiteral("init")), 1);
    const QString elemento = TabellaRegistro.toUpper();
    ASSERT_EQ(altra.Comando(QStringLiteral("start tbl ") + elemento + QStringLiteral(" Aggiornamento")), lrPreso);
    const std::unique_ptr<TUniConnection> connessione = NuovaConnessione();
    ASSERT_TRUE(connessione);

    int tentativi = 0;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        t.EseguiTentativo();
        EXPECT_FALSE(t.Ottenuto());
        // The other workstation writes its row with the number it read, then lets the register go.
        Esegui(*connessione, QStringLiteral("insert into ") + TabellaRegistro +
                                 QStringLiteral(" (key1, key2, nomefile) values ('ZOV', 1, 'altra.tel')"));
        EXPECT_EQ(altra.Comando(QStringLiteral("end tbl ") + elemento), 1);
        while (!t.Ottenuto() && ++tentativi < 5)
            t.EseguiTentativo();
    });
    ASSERT_TRUE(MemorizzaRegistroTelematici(QStringLiteral("questa.tel")));
    EXPECT_EQ(Registro(), (QStringList{QStringLiteral("ZOV|1|altra.tel"), QStringLiteral("ZOV|2|questa.tel")}));

    // A wait given up writes nothing.
    ASSERT_EQ(altra.Comando(QStringLiteral("start tbl ") + elemento + QStringLiteral(" Aggiornamento")), lrPreso);
    RisponditoreTest().Azzera();
    EXPECT_FALSE(MemorizzaRegistroTelematici(QStringLiteral("rinunciata.tel")));
    EXPECT_EQ(Registro().size(), 2);
    EXPECT_EQ(altra.Comando(QStringLiteral("end tbl ") + elemento), 1);
}

TEST_P(TestRegistroTelematico, AggiornamentiPerNomeDelFile) {
    Registra(QStringLiteral("ZOV"), QStringLiteral("7"), QStringLiteral("1012_0007_ZOV.tel"),
             {{"stcontroll", "DA CONTROLLARE"}});
    Registra(QStringLiteral("ZOV"), QStringLiteral("8"), QStringLiteral("x\"y'z.tel"));
    const QString colonne = QStringLiteral("key2, stcontroll, dtinvio, dtricevuta, protocollo, stato");
    const QStringList prima = Registro(colonne);

    // A name without a row changes nothing.
    EXPECT_FALSE(MemorizzaDataControlloNelRegistroTelematici(QStringLiteral("/t/ignoto.tel"), StatoControllato));
    EXPECT_FALSE(ScriviEsitoNelRegistroTelematici(QStringLiteral("ignoto.rel"), QStringLiteral("P"),
                                                  QStringLiteral("01/02/2026"), QStringLiteral("02/02/2026"),
                                                  QStringLiteral("FILE ACCOLTO")));
    // Found by the exact name only when asked so.
    EXPECT_FALSE(ScriviEsitoNelRegistroTelematici(QStringLiteral("1012_0007_zov.rel"), QStringLiteral("P"),
                                                  QStringLiteral("01/02/2026"), QStringLiteral("02/02/2026"),
                                                  QStringLiteral("FILE ACCOLTO"), false));
    EXPECT_EQ(Registro(colonne), prima);

    // The control state, found ignoring case; the hand-over to the sending product.
    ASSERT_TRUE(MemorizzaDataControlloNelRegistroTelematici(QStringLiteral("/t/1012_0007_zov.TEL"), StatoControllato));
    EXPECT_EQ(Registro(colonne).front(), QStringLiteral("7|CONTROLLATO||||"));
    ASSERT_TRUE(MemorizzaEsportatoInSendora(PrgConf.Dirs.Telematici + QStringLiteral("1012_0007_ZOV.tel")));
    EXPECT_EQ(Registro(colonne).front(), QStringLiteral("7|ESPORTATO IN SENDORA|10/12/2025|||"));
    ASSERT_TRUE(MemorizzaDataInvioNelRegistroTelematici(QStringLiteral("1012_0007_ZOV"), QStringLiteral("15/07/2025")));
    EXPECT_EQ(Registro(colonne).front(), QStringLiteral("7|ESPORTATO IN SENDORA|15/07/2025|||"));

    // The receipt: protocol, both dates and the outcome in upper case.
    ASSERT_TRUE(ScriviEsitoNelRegistroTelematici(QStringLiteral(" 1012_0007_ZOV.rel "),
                                                 QStringLiteral("25121009301234567"), QStringLiteral("11/12/2025"),
                                                 QStringLiteral("12/12/2025"), QStringLiteral("file accolto")));
    EXPECT_EQ(Registro(colonne).front(),
              QStringLiteral("7|ESPORTATO IN SENDORA|11/12/2025|12/12/2025|25121009301234567|FILE ACCOLTO"));

    // A name with quotes is a value like any other.
    ASSERT_TRUE(MemorizzaDataControlloNelRegistroTelematici(QStringLiteral("x\"y'z.tel"), StatoPresenzaErrori));
    EXPECT_EQ(Registro(colonne).back(), QStringLiteral("8|PRESENZA ERRORI||||"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestRegistroTelematico, RegistroMancante) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + TabellaRegistro));
    const struct {
        const char* Nome;
        std::function<bool()> Operazione;
    } Casi[] = {
        // Nothing read is never "no file yet" nor "not used".
        {"ultimo numero", [] { return GetUltimoNumeroRegistroTelematici().has_value(); }},
        {"esiste", [] { return EsisteFileNelRegistroTelematici(QStringLiteral("a.tel")).has_value(); }},
        {"memorizza", [] { return MemorizzaRegistroTelematici(QStringLiteral("a.tel")); }},
        {"controllo", [] { return MemorizzaDataControlloNelRegistroTelematici(QStringLiteral("a.tel"), StatoControllato); }},
        {"sendora", [] { return MemorizzaEsportatoInSendora(QStringLiteral("a.tel")); }},
        {"invio", [] { return MemorizzaDataInvioNelRegistroTelematici(QStringLiteral("a"), QStringLiteral("01/01/2026")); }},
        {"esito", [] {
             return ScriviEsitoNelRegistroTelematici(QStringLiteral("a.rel"), {}, {}, {}, QStringLiteral("FILE ACCOLTO"));
         }},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        EXPECT_FALSE(c.Operazione());
        ASSERT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
        EXPECT_TRUE(TestiDialoghi().front().contains(QStringLiteral("Registro telematici non disponibile")));
        EXPECT_TRUE(TestiDialoghi().front().contains(TabellaRegistro));
    }
}

} // namespace test_registro_telematico
