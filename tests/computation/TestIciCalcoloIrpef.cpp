// The IRPEF income of land and buildings: the rules of a row and of a parcel or building as pure
// functions, then the runs on the property tables of both engines: totals on the first row, only
// changed rows written, the other return's rows untouched, another workstation's lock waited for.

#include "computation/icicalcoloirpef.h"
#include "computation/y317AggiornaRighe.h"
#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibImporti.h"
#include "platform/Risponditore.h"
#include "tests/support/CalcoloTest.h"
#include "tests/support/LockPeerClient.h"

namespace {

TCampiA Terreno(double Dom, double Agr, int Titolo = 1, int Caso = 0, const char* Coltiv = "") {
    TCampiA r;
    r.Elemento = 1;
    r.ValoreDominicale = Dom;
    r.ValoreAgrario = Agr;
    r.Titolo = Titolo;
    r.CasiParticolari = Caso;
    r.GGPossesso = 365;
    r.PercPossesso = 100;
    r.ColtivDiretto = QString::fromLatin1(Coltiv);
    return r;
}

// quotadom, quotacan, quotadomiap, quotaagr, quotaagriap of the parcel, rounded.
QList<double> Quote(std::vector<TCampiA> Righe) {
    const TTotaliParticella t = CalcoloParticella(Righe);
    return {RoundAmount(0, t.QuotaDominicale), RoundAmount(0, t.Affitto), RoundAmount(0, t.QuotaDominicaleIAP),
            RoundAmount(0, t.QuotaAgrario), RoundAmount(0, t.QuotaAgrarioIAP)};
}

TCampiA ConAffitto(TCampiA R, double Canone) {
    R.CanoneAffitto = Canone;
    return R;
}

TCampiB Fabbricato(double Rendita, int Utilizzo, double Canone = 0, const char* Ced = "", const char* Imu = "",
                   double Perc = 100) {
    TCampiB r;
    r.Elemento = 1;
    r.Rendita = Rendita;
    r.Utilizzo = Utilizzo;
    r.GGPossesso = 365;
    r.PercPossesso = Perc;
    r.CanoneAffitto = Canone;
    r.CedolareSecca = QString::fromLatin1(Ced);
    r.EsenteIMU = QString::fromLatin1(Imu);
    return r;
}

TCampiB ConCaso(TCampiB R, int Caso) {
    R.CasiParticolari = Caso;
    return R;
}

// impirpef, impabpr, impabprns, impnonsogg, cedsecca21, cedsecca19, cedsecca26, rounded.
QList<double> Totali(std::vector<TCampiB> Righe) {
    const TTotaliFabbricato t = CalcoloEdificio(Righe);
    QList<double> v;
    for (const double x : {t.Imponibile, t.ImpAbitPrinc, t.ImpAbitPrincNonSogg, t.ImpNonSoggetto, t.ImpCedSecca21,
                           t.ImpCedSecca10, t.ImpCedSecca26})
        v << RoundAmount(0, x);
    return v;
}

} // namespace

TEST(CalcoloTerreni, RegoleDellaRigaEDellaParticella) {
    const struct {
        const char* Caso;
        std::vector<TCampiA> Righe;
        QList<double> Attese; // quotadom, quotacan, quotadomiap, quotaagr, quotaagriap
    } casi[] = {
        {"titolo 1", {Terreno(100, 100)}, {234, 0, 0, 221, 0}},
        // The land of a direct farmer goes to the IAP quotas only.
        {"coltivatore diretto", {Terreno(100, 100, 1, 0, "X")}, {0, 0, 180, 0, 170}},
        {"coltivatore minuscolo", {Terreno(100, 100, 1, 0, "x")}, {0, 0, 180, 0, 170}},
        {"titolo 4", {Terreno(100, 100, 4)}, {0, 0, 0, 221, 0}},
        // A tenant farmer's title: the owner's income stays, the farming income is not his.
        {"titolo 3", {Terreno(100, 100, 3)}, {234, 0, 0, 0, 0}},
        {"caso 3 su titolo 2", {Terreno(100, 100, 2, 3)}, {234, 0, 0, 221, 0}},
        {"caso 4 senza conduzione associata", {Terreno(100, 100, 1, 4)}, {130, 0, 0, 0, 0}},
        // 0.8 x 1170 = 936: a lower rent replaces the owner's income, an equal one does not.
        {"affitto minore", {ConAffitto(Terreno(500, 0, 2), 700)}, {0, 700, 0, 0, 0}},
        {"affitto pari all'80 %", {ConAffitto(Terreno(500, 0, 2), 936)}, {1170, 0, 0, 0, 0}},
        // Cases 1, 2, 5, 6 tax nothing, while their rent still counts in the parcel.
        {"caso 1 con affitto", {Terreno(500, 0), ConAffitto(Terreno(100, 100, 2, 1), 700)}, {0, 700, 0, 0, 0}},
        {"caso 2", {Terreno(100, 100, 1, 2)}, {0, 0, 0, 0, 0}},
        {"caso 5", {Terreno(100, 100, 1, 5)}, {0, 0, 0, 0, 0}},
        {"caso 6", {Terreno(100, 100, 1, 6)}, {0, 0, 0, 0, 0}},
        {"caso sconosciuto", {Terreno(100, 100, 1, 99)}, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : casi)
        EXPECT_EQ(Quote(c.Righe), c.Attese) << c.Caso;

    // 366 days are 366/365 of the year; the associated-farming share replaces possession.
    TCampiA r = Terreno(365, 0);
    r.GGPossesso = 366;
    EXPECT_DOUBLE_EQ(Quote({r})[0], RoundAmount(0, 2.34 * 366));
    r = Terreno(0, 100, 1, 4);
    r.ConduzAssociata = 50;
    EXPECT_EQ(Quote({r})[3], 65);
}

TEST(CalcoloFabbricati, RegoleDelleDestinazioni) {
    const struct {
        const char* Caso;
        std::vector<TCampiB> Righe;
        QList<double> Attesi; // impirpef, impabpr, impabprns, impnonsogg, ced21, ced10, ced26
    } casi[] = {
        {"utilizzo 2", {Fabbricato(1000, 2)}, {0, 0, 0, 1400, 0, 0, 0}},
        {"utilizzo 2 IMU 1", {Fabbricato(1000, 2, 0, "", "1")}, {1400, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 3 canone maggiore", {Fabbricato(1000, 3, 1200)}, {1200, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 3 rendita maggiore", {Fabbricato(1000, 3, 900)}, {1050, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 8", {Fabbricato(1000, 8, 1200)}, {840, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 3 cedolare 1", {Fabbricato(1000, 3, 1200, "1")}, {0, 0, 0, 0, 1200, 0, 0}},
        {"utilizzo 3 cedolare 3", {Fabbricato(1000, 3, 900, "3")}, {0, 0, 0, 0, 0, 0, 1050}},
        {"utilizzo 8 cedolare", {Fabbricato(1000, 8, 1200, "3")}, {0, 0, 0, 0, 0, 1200, 0}},
        {"utilizzo 4 senza canone", {Fabbricato(1000, 4)}, {0, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 16", {Fabbricato(1000, 16, 0, "", "", 50)}, {1000, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 17", {Fabbricato(1000, 17, 0, "", "", 50)}, {0, 0, 0, 1000, 0, 0, 0}},
        // Half taxed and half main home, or half each of the IMU cases.
        {"utilizzo 6", {Fabbricato(1000, 6)}, {525, 525, 0, 0, 0, 0, 0}},
        {"utilizzo 6 IMU 2", {Fabbricato(1000, 6, 0, "", "2")}, {0, 0, 525, 525, 0, 0, 0}},
        {"utilizzo 9", {Fabbricato(1000, 9)}, {0, 0, 0, 1050, 0, 0, 0}},
        {"utilizzo 9 caso 1", {ConCaso(Fabbricato(1000, 9), 1)}, {0, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 15", {Fabbricato(1000, 15)}, {0, 0, 0, 735, 0, 0, 0}},
        {"abitazione principale", {Fabbricato(800, 1, 0, "", "", 50)}, {0, 420, 0, 0, 0, 0, 0}},
        {"abitazione principale IMU 2", {Fabbricato(800, 1, 0, "", "2", 50)}, {0, 0, 420, 0, 0, 0, 0}},
        {"abitazione principale IMU 1", {Fabbricato(800, 1, 0, "", "1", 50)}, {0, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 11 canone maggiore", {Fabbricato(1000, 11, 1200)}, {1200, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 11 rendita maggiore", {Fabbricato(1000, 11, 900)}, {0, 1050, 0, 0, 0, 0, 0}},
        // The second row without a use ends the building.
        {"seconda riga utilizzo 0", {Fabbricato(1000, 2), Fabbricato(0, 0), Fabbricato(1000, 16)}, {0, 0, 0, 1400, 0, 0, 0}},
        {"utilizzi fuori regola", {Fabbricato(1000, 18), Fabbricato(1000, 25), Fabbricato(1000, 99), Fabbricato(1000, -3)},
         {0, 0, 0, 0, 0, 0, 0}},
        {"utilizzo 0", {Fabbricato(1000, 0), Fabbricato(1000, 16)}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : casi)
        EXPECT_EQ(Totali(c.Righe), c.Attesi) << c.Caso;

    // Special cases 5 and 8: the whole rent whatever the share.
    TCampiB r = Fabbricato(100, 3, 1000, "", "", 50);
    r.CasiParticolari = 8;
    EXPECT_EQ(Totali({r})[0], 1000);
}

class TestIciCalcoloIrpef : public TCalcoloTest {
protected:
    // A land row of the current return (or of Key1), subject to IRPEF.
    static void Terreno(int Key2, const QString& Id, const QString& Continua, const TValori& Valori,
                        const QString& Key1 = {}) {
        InserisciRiga(50, Key1.isEmpty() ? PrgConf.CurrDich.CodFiscEsteso : Key1,
                      Con({{"key2", QString::number(Key2)}, {"idterreno", Id}, {"idcontinua", Continua},
                           {"continuaz", Continua.isEmpty() ? "" : "X"}, {"soggirpef", "X"}, {"ggpossesso", "365"},
                           {"possesso", "100"}, {"titolo", "1"}},
                          Valori));
    }
    static void Fabbricato(int Key2, const QString& Id, const QString& Continua, const TValori& Valori) {
        InserisciRiga(51, Con({{"key2", QString::number(Key2)}, {"idfabbrica", Id}, {"idcontinua", Continua},
                               {"continuaz", Continua.isEmpty() ? "" : "X"}, {"soggirpef", "X"},
                               {"giorniposs", "365"}, {"possesso", "100"}},
                              Valori));
    }
    static QStringList Righe(int IdRes, const QString& Colonne, const QString& Key1) {
        return RigheQuery("select key2, " + Colonne + " from " + Tabella(IdRes) + " where key1 = " + Letterale(Key1) +
                          " order by key2");
    }
    static QStringList Aggiornamenti(const TRegistroSQL& Registro, int IdRes) {
        return Registro.Scritture().filter(QStringLiteral("update ") + Tabella(IdRes), Qt::CaseInsensitive);
    }
    static inline const QString ColonneTerreni =
        "quotadom, quotacan, quotadomiap, domnonsogg, domxacc, quotaagr, quotaagriap, agrnonsogg, agrxacc";
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestIciCalcoloIrpef);

TEST_P(TestIciCalcoloIrpef, ParticellaTotaliSullaPrimaRiga) {
    Terreno(1, "T1", "", {{"valoredom", "100,50"}, {"valoreagr", "100"}});
    Terreno(2, "T1C", "T1", {{"valoredom", "100,49"}, {"valoreagr", "100"}});
    Terreno(3, "T1D", "T1", {{"valoredom", "100"}, {"valoreagr", "100"}, {"coltivdir", "X"}, {"quotadom", "55"}});
    Terreno(4, "T2", "", {{"valoredom", "500"}, {"titolo", "2"}, {"canonefitt", "700"}});
    // The other return: untouched.
    Terreno(1, "T1", "", {{"valoredom", "100"}, {"quotadom", "5"}}, Estesa);
    TImpTer t;
    EXPECT_TRUE(t.Run()) << MessaggiMostrati();
    // 101 and 100 read whole: 236.34 + 234; the direct farmer's row only in the IAP quotas.
    EXPECT_EQ(Righe(50, ColonneTerreni, Reale),
              (QStringList{"1|470|0|180|0|470|442|170|0|442", "2|0|0|0|0|0|0|0|0|0", "3|0|0|0|0|0|0|0|0|0",
                           "4|0|700|0|0|700|0|0|0|0"}));
    EXPECT_EQ(t.Imp_Dominicale, 1170);
    EXPECT_EQ(t.Imp_DominicaleIAP, 180);
    EXPECT_EQ(t.Imp_Agrario, 442);
    EXPECT_EQ(t.Imp_AgrarioIAP, 170);
    EXPECT_EQ(t.Imp_DominicaleAcconti, 1170);
    EXPECT_EQ(Righe(50, "quotadom, quotaagr", Estesa), QStringList{"1|5|0"});

    // A second run finds every row as it would write it.
    TRegistroSQL registro;
    TImpTer di_nuovo;
    EXPECT_TRUE(di_nuovo.Run());
    EXPECT_TRUE(Aggiornamenti(registro, 50).isEmpty()) << Aggiornamenti(registro, 50).join(u'\n').toStdString();
    EXPECT_EQ(di_nuovo.Imp_Dominicale, 1170);
}

TEST_P(TestIciCalcoloIrpef, ParticellaDiSessantaRigheEValoriIllegibili) {
    Terreno(1, "T1", "", {{"valoredom", "100"}});
    for (int i = 2; i <= 60; ++i)
        Terreno(i, "C" + QString::number(i), "T1", {{"valoredom", "100"}});
    // Bad values: negative days and shares, a text that is no number, a first row that says it
    // continues, a quote in an identifier.
    Terreno(61, "T\"9", "", {{"valoredom", "100"}, {"ggpossesso", "-30"}});
    Terreno(62, "T\"9C", "T\"9", {{"valoredom", "100"}, {"possesso", "-50"}, {"condizione", "ab"}});
    TImpTer t;
    EXPECT_TRUE(t.Run()) << MessaggiMostrati();
    EXPECT_EQ(Righe(50, "quotadom", Reale).first(), "1|14040");
    EXPECT_EQ(Righe(50, "quotadom", Reale).mid(60), (QStringList{"61|0", "62|0"}));
    EXPECT_EQ(t.Imp_Dominicale, 14040);
}

TEST_P(TestIciCalcoloIrpef, RigaScomparsaSaltata) {
    Terreno(1, "T1", "", {{"valoredom", "100"}});
    EXPECT_TRUE(AggiornaRigheDichiarazione(Tabella(50), {"quotadom"}, {{99, {10}, {}}, {1, {20}, {}}}, "prova"));
    EXPECT_EQ(Righe(50, "quotadom", Reale), QStringList{"1|20"});
}

TEST_P(TestIciCalcoloIrpef, FabbricatiQuoteSuOgniRigaTotaliSullaPrima) {
    Fabbricato(1, "F1", "", {{"renditair", "1000"}, {"utilizzo", "3"}, {"redd_effet", "1200"}});
    Fabbricato(2, "F1B", "F1", {{"renditair", "800"}, {"utilizzo", "1"}, {"possesso", "50"}});
    Fabbricato(3, "F1C", "F1", {{"renditair", "500"}, {"utilizzo", "0"}, {"quotairpef", "7"}});
    Fabbricato(4, "F2", "", {{"renditair", "1000"}, {"utilizzo", "2"}, {"esenteimu", "1"}});
    TImpFab f;
    EXPECT_TRUE(f.Run()) << MessaggiMostrati();
    EXPECT_EQ(Righe(51, "quotairpef, quotacan, impirpef, impabpr, impnonsogg", Reale),
              (QStringList{"1|1050|1200|1200|420|0", "2|420|0|0|0|0", "3|0|0|0|0|0", "4|1050|0|1400|0|0"}));
    EXPECT_EQ(f.Imponibile_Fabbricati, 2600);
    EXPECT_EQ(f.Imponibile_AbitPrinc, 420);
    TRegistroSQL registro;
    TImpFab di_nuovo;
    EXPECT_TRUE(di_nuovo.Run());
    EXPECT_TRUE(Aggiornamenti(registro, 51).isEmpty()) << Aggiornamenti(registro, 51).join(u'\n').toStdString();
}

TEST_P(TestIciCalcoloIrpef, TabellaTenutaDaUnAltraPostazione) {
    Terreno(1, "T1", "", {{"valoredom", "100"}, {"valoreagr", "100"}});
    TLockPeer altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso("semaforo.txt"));
    ASSERT_EQ(altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(altra.Comando("start tbl " + Tabella(50).toUpper() + " Modifica"), lrPreso);

    // Given up: nothing written, nothing counted.
    TImpTer rinuncia;
    EXPECT_FALSE(rinuncia.Run());
    EXPECT_EQ(rinuncia.Imp_Dominicale, 0);
    EXPECT_EQ(Righe(50, "quotadom", Reale), QStringList{"1|0"});

    // Waited for: the run goes on once the other workstation lets the table go.
    int tentativi = 0;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        t.EseguiTentativo();
        EXPECT_FALSE(t.Ottenuto());
        EXPECT_EQ(altra.Comando("end tbl " + Tabella(50).toUpper()), 1);
        while (!t.Ottenuto() && ++tentativi < 5)
            t.EseguiTentativo();
    });
    TImpTer attesa;
    EXPECT_TRUE(attesa.Run()) << MessaggiMostrati();
    EXPECT_EQ(tentativi, 1);
    EXPECT_EQ(attesa.Imp_Dominicale, 234);
    EXPECT_EQ(Righe(50, "quotadom", Reale), QStringList{"1|234"});
}
