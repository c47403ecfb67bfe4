// Section RW: a module's taxes and the totals from tables of cases, then on the shipped definition
// and layout, on both engines, for the return "…_2" of a person whose first return has RW rows of
// its own: the totals written onto the first element after a save and a deletion (one summed read,
// one keyed update), the crypto-asset advances, last year's figures, the save warnings and the
// frontispiece's RW box.

#include "sections/QuadroRW.h"

#include "database/sessione/LibDB.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CampoRW;

namespace {

TModuloRW Modulo(const char* Codice, double Valore, double Quota, std::optional<int> Giorni,
                 std::optional<int> Mesi = std::nullopt) {
    TModuloRW m;
    m.Codice = QString::fromLatin1(Codice);
    m.Valore = Valore;
    m.Quota = Quota;
    m.Giorni = Giorni;
    m.Mesi = Mesi;
    return m;
}

} // namespace

TEST(CalcoloRW, ImposteDelModulo) {
    const struct {
        const char* Nome;
        TModuloRW Dati;
        const char* Sigla;
        double IVAFE, IVIE, Cripto;
    } casi[] = {
        {"conto entro la giacenza", Modulo("1", 5000, 100, 365), "ZOV", 0, 0, 0},
        {"conto oltre la giacenza", Modulo("1", 5000.01, 100, 365), "ZOV", 34.2, 0, 0},
        {"conto, altro modello", Modulo("1", 5000.01, 100, 365), "ENC", 100, 0, 0},
        {"conto per 73 giorni", Modulo("1", 5000.01, 100, 73), "ZOV", 6.84, 0, 0},
        {"obbligazioni al 50 %", Modulo("3", 100000, 50, 365), "ZOV", 100, 0, 0},
        {"immobile sotto la soglia", Modulo("15", 18000, 100, std::nullopt, 6), "ZOV", 0, 0, 0},
        {"immobile per sei mesi", Modulo("15", 20000, 100, std::nullopt, 6), "ZOV", 0, 106, 0},
        {"abitazione principale senza soglia", Modulo("19", 100000, 100, std::nullopt, 12), "ZOV", 0, 400, 0},
        {"cripto-attività", Modulo("21", 50000, 100, 365), "ZOV", 0, 0, 100},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TModuloRW r = CalcolaModuloRW(c.Dati, QString::fromLatin1(c.Sigla));
        EXPECT_NEAR(r.IVAFE, c.IVAFE, 1e-9);
        EXPECT_NEAR(r.IVAFENetta, c.IVAFE, 1e-9);
        EXPECT_NEAR(r.IVIE, c.IVIE, 1e-9);
        EXPECT_NEAR(r.IVIENetta, c.IVIE, 1e-9);
        EXPECT_NEAR(r.Cripto, c.Cripto, 1e-9);
        EXPECT_NEAR(r.CriptoNetta, c.Cripto, 1e-9);
    }
    TModuloRW maggiorata = Modulo("3", 100000, 50, 365);
    maggiorata.AliquotaMaggiorata = true;
    EXPECT_NEAR(CalcolaModuloRW(maggiorata, QStringLiteral("ZOV")).IVAFE, 200, 1e-9);
}

TEST(CalcoloRW, GiorniMesiECredito) {
    const TModuloRW giorni = CalcolaModuloRW(Modulo("3", 1000, 100, 400, 14), QStringLiteral("ZOV"));
    EXPECT_EQ(giorni.Giorni, 365);
    // Months belong to buildings only; days empty them.
    EXPECT_FALSE(giorni.Mesi);
    const TModuloRW mesi = CalcolaModuloRW(Modulo("15", 20000, 100, 30, 14), QStringLiteral("ZOV"));
    EXPECT_FALSE(mesi.Giorni);
    EXPECT_EQ(mesi.Mesi, 12);

    TModuloRW credito = Modulo("1", 5000.01, 100, 365);
    credito.Credito = 500;
    const TModuloRW r = CalcolaModuloRW(credito, QStringLiteral("ZOV"));
    EXPECT_NEAR(r.Credito, 34.2, 1e-9);
    EXPECT_DOUBLE_EQ(r.IVAFENetta, 0);
    EXPECT_DOUBLE_EQ(r.IVIENetta, 0);
    EXPECT_DOUBLE_EQ(r.CriptoNetta, 0);

    TModuloRW monitoraggio = Modulo("21", 50000, 100, 365);
    monitoraggio.SoloMonitoraggio = true;
    monitoraggio.ImportoTitolare = 10;
    const TModuloRW m = CalcolaModuloRW(monitoraggio, QStringLiteral("ZOV"));
    EXPECT_DOUBLE_EQ(m.Cripto, 0);
    EXPECT_FALSE(m.Giorni);
    EXPECT_DOUBLE_EQ(m.ImportoTitolare, 0);

    // Hostile values: a percentage out of range, negative days, a huge value, a code that is no
    // number, numbers that are not finite: every result finite.
    const TModuloRW ostili[] = {Modulo("3", 1e12, 150, -1), Modulo("abc", 1e12, -5, 365),
                                Modulo("1", std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(), 365)};
    for (const TModuloRW& o : ostili) {
        const TModuloRW x = CalcolaModuloRW(o, QStringLiteral("ZOV"));
        for (const double v : {x.IVAFE, x.IVAFENetta, x.IVIE, x.IVIENetta, x.Cripto, x.CriptoNetta, x.Credito})
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(CalcoloRW, TotaliEAccontiCripto) {
    TTotaliRW t;
    t.Imposte[0] = {134.2, 100, 10, 20};
    t.Imposte[1] = {50, 80};
    t.Imposte[2] = {1000};
    const TTotaliRW r = CalcolaTotaliRW(t, true, 40, 60);
    EXPECT_NEAR(r.Imposte[0].Debito, 24.2, 1e-9);
    EXPECT_DOUBLE_EQ(r.Imposte[0].Credito, 0);
    EXPECT_DOUBLE_EQ(r.Imposte[1].Debito, 0);
    EXPECT_DOUBLE_EQ(r.Imposte[1].Credito, 30);
    EXPECT_DOUBLE_EQ(r.PrimoAcconto, 400);
    EXPECT_DOUBLE_EQ(r.SecondoAcconto, 600);
    const TTotaliRW isa = CalcolaTotaliRW(t, true, 50, 50);
    EXPECT_DOUBLE_EQ(isa.PrimoAcconto, 500);
    EXPECT_DOUBLE_EQ(isa.SecondoAcconto, 500);
    const TTotaliRW altro = CalcolaTotaliRW(t, false, 40, 60);
    EXPECT_DOUBLE_EQ(altro.PrimoAcconto, 0);
    EXPECT_DOUBLE_EQ(altro.SecondoAcconto, 0);
    // A credit of the crypto-asset tax takes no advance.
    t.Imposte[2] = {100, 300};
    EXPECT_DOUBLE_EQ(CalcolaTotaliRW(t, true, 40, 60).PrimoAcconto, 0);
}

class TestQuadroRW : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The first return's rows, which the further return must never read nor write.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRW, Reale, {{"key2", "1"}, {"rw0601", "999"}, {"rw0130", "77"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRW, Reale, {{"key2", "2"}, {"rw0130", "55"}, {"rw0132", "66"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"key11", "X"}}));
        Dichiarazione(Estesa);
    }
    void Riordina() override {
        NomeFileResAnnoPrecedente.clear();
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        TQuadriTest::Riordina();
    }
    static double Letto(const QString& Key1, const char* Colonna, int Elemento = 1) {
        const QStringList r = RigheQuery(QStringLiteral("select ") + QLatin1String(Colonna) + QStringLiteral(" from ") +
                                         Tabella(IdResRW) + QStringLiteral(" where key1 = \"") + Key1 +
                                         QStringLiteral("\" and key2 = ") + QString::number(Elemento));
        return QString(r.value(0)).replace(u',', u'.').toDouble();
    }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroRW();
    }
    // Types the module's fields, each left as a user leaves it.
    static void Compila(TVistaMaskFormTest& V, int Modulo, std::initializer_list<std::pair<int, const char*>> Campi) {
        for (const auto& [scarto, testo] : Campi) {
            ASSERT_TRUE(V.Digita(Basi[Modulo] + scarto, QString::fromUtf8(testo)));
            V.Esci();
        }
    }
    // The reads and writes of the totals' table in the statements given.
    static QStringList Istruzioni(const TRegistroSQL& Registro, const char* Parte) {
        QStringList r;
        for (const QString& t : Registro.Testi)
            if (t.contains(Tabella(IdResRW)) && t.contains(QLatin1String(Parte), Qt::CaseInsensitive))
                r << t;
        return r;
    }
};

// Element 1 with a current account, element 2 with securities and a building: after each save the
// first element holds the totals of both, after the deletion of element 2 its own again. One
// summed read and one keyed update; the first return's rows are neither summed nor written.
TEST_P(TestQuadroRW, TotaliSulPrimoElemento) {
    EXPECT_TRUE(Apri([this](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        Compila(V, 0, {{CodiceBene, "1"}, {Quota, "100"}, {Valore, "5001"}, {Giorni, "365"}});
        EXPECT_DOUBLE_EQ(GetMaskFloat(Basi[0] + IVAFENetta), 34.2);
        EXPECT_DOUBLE_EQ(GetMaskFloat(TotaliIVAFE), 34.2);
        ASSERT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0601"), 34.2);

        F.NuovoElemento();
        ASSERT_EQ(GetMaskInteger(Elemento), 2);
        Compila(V, 0, {{CodiceBene, "3"}, {Quota, "100"}, {Valore, "50000"}, {Giorni, "365"}});
        Compila(V, 1, {{CodiceBene, "15"}, {Quota, "100"}, {Valore, "20000"}, {Mesi, "6"}});
        TRegistroSQL registro;
        ASSERT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0130", 2), 100);
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0232", 2), 106);
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0601"), 134.2);
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0605"), 134.2);
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0701"), 106);
        // The totals' two statements: one summed read, one update keyed on the first element.
        EXPECT_EQ(Istruzioni(registro, "sum(coalesce(").size(), 1) << registro.Testi.join(u'\n').toStdString();
        const QStringList aggiornamenti = Istruzioni(registro, "set rw0601 =");
        ASSERT_EQ(aggiornamenti.size(), 1) << registro.Testi.join(u'\n').toStdString();
        for (const QString& t : Istruzioni(registro, "select"))
            EXPECT_TRUE(t.contains(QLatin1String("key1"))) << t.toStdString();
        EXPECT_TRUE(aggiornamenti[0].contains(QLatin1String("key1"))) << aggiornamenti[0].toStdString();
        EXPECT_TRUE(aggiornamenti[0].contains(QLatin1String("key2"))) << aggiornamenti[0].toStdString();

        EXPECT_TRUE(F.EliminaRecord()) << MessaggiMostrati();
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0601"), 34.2);
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0701"), 0);
    }));
    EXPECT_DOUBLE_EQ(Letto(Reale, "rw0601"), 999);
    EXPECT_DOUBLE_EQ(Letto(Reale, "rw0130", 2), 55);
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();
}

// A failed write of the totals takes the save back with it.
TEST_P(TestQuadroRW, TotaliNonScrittiAnnullanoIlSalvataggio) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRW, Estesa, {{"key2", "1"}, {"rw0130", "10"}}));
    EXPECT_TRUE(Apri([this](TMaskForm& F, TVistaMaskFormTest& V) {
        Compila(V, 0, {{CodiceBene, "1"}, {Quota, "100"}, {Valore, "5001"}, {Giorni, "365"}});
        // The first element's totals can no longer be written.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("alter table ") + Tabella(IdResRW) +
                              QStringLiteral(" rename column rw0601 to rw0601_x")));
        RisponditoreTest().Azzera();
        EXPECT_FALSE(F.SalvaMaschera(false, true));
    }));
    EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0130"), 10);
}

// The crypto-asset tax due gives its two advances at 40 and 60 %, at 50 and 50 % for a taxpayer
// under ISA, none for another model.
TEST_P(TestQuadroRW, AccontiDelleCriptoAttivita) {
    const auto conCripto = [this](const char* Sigla, double Primo, double Secondo) {
        PrgConf.AppInfo.Sigla = QString::fromLatin1(Sigla);
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
            Compila(V, 0, {{CodiceBene, "21"}, {Quota, "100"}, {Valore, "500000"}, {Giorni, "365"}});
            EXPECT_DOUBLE_EQ(GetMaskFloat(TotaliCripto + 4), 1000);
            EXPECT_DOUBLE_EQ(GetMaskFloat(PrimoAcconto), Primo);
            EXPECT_DOUBLE_EQ(GetMaskFloat(SecondoAcconto), Secondo);
            ASSERT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        }));
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw081acconto"), Primo);
        EXPECT_DOUBLE_EQ(Letto(Estesa, "rw082acconto"), Secondo);
    };
    SCOPED_TRACE("ZOV");
    conCripto("ZOV", 400, 600);
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRW) + " where key1 = \"" + Estesa + "\""));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(34, Estesa, {{"key2", "1"}, {"rs430000", "X"}}));
    conCripto("ZOV", 500, 500);
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRW) + " where key1 = \"" + Estesa + "\""));
    conCripto("ENC", 0, 0);
}

// Crypto-assets saved on another element: the first element's totals and advances follow, so that
// the F24 hand-over never passes advances of an earlier total.
TEST_P(TestQuadroRW, AccontiDaUnAltroElemento) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRW, Estesa, {{"key2", "1"}}));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        ASSERT_EQ(GetMaskInteger(Elemento), 2);
        Compila(V, 0, {{CodiceBene, "21"}, {Quota, "100"}, {Valore, "500000"}, {Giorni, "365"}});
        ASSERT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0801"), 1000);
    EXPECT_DOUBLE_EQ(Letto(Estesa, "rw0805"), 1000);
    EXPECT_DOUBLE_EQ(Letto(Estesa, "rw081acconto"), 400);
    EXPECT_DOUBLE_EQ(Letto(Estesa, "rw082acconto"), 600);
}

// Last year's RX excess of IVAFE and IVIE, and its Debiti advances when none is typed; the first
// return's rows of last year are not read. Without last year's tables the fields keep what they
// hold.
TEST_P(TestQuadroRW, DatiDellAnnoPrecedente) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRW, Estesa, {{"key2", "1"}, {"rw0602", "3"}, {"rw0704", "7"}}));
    NomeFileResAnnoPrecedente = QStringLiteral("zov-2024.inf");
    Memorizza(QStringLiteral("zov-2024.inf"),
              QStringLiteral("[28]\nFileRes=zov-2024-debiti.res\n\n[36]\nFileRes=zov-2024-rx.res\n"));
    Memorizza(QStringLiteral("zov-2024-debiti.res"),
              QStringLiteral("[globale]\nFileDBF=zov_2024_debiti\n\n[key1]\nPosizione=1\nTipoCampo=A\nLenCampo=20\n\n"
                             "[x1ivafe]\nPosizione=2\nTipoCampo=N\nIdMask=101\n\n[x2ivafe]\nPosizione=3\nTipoCampo=N\n"
                             "IdMask=102\n\n[x1ivie]\nPosizione=4\nTipoCampo=N\nIdMask=103\n\n[x2ivie]\nPosizione=5\n"
                             "TipoCampo=N\nIdMask=104\n"));
    Memorizza(QStringLiteral("zov-2024-rx.res"),
              QStringLiteral("[globale]\nFileDBF=zov_2024_rx\n\n[key1]\nPosizione=1\nTipoCampo=A\nLenCampo=20\n\n"
                             "[rx025005]\nPosizione=2\nTipoCampo=N\nIdMask=101\n\n[rx026005]\nPosizione=3\n"
                             "TipoCampo=N\nIdMask=102\n"));
    // Last year's definitions without their tables.
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_DOUBLE_EQ(GetMaskFloat(TotaliIVAFE + 1), 3);
        EXPECT_DOUBLE_EQ(GetMaskFloat(TotaliIVAFE + 3), 0);
    }));
    ASSERT_TRUE(EseguiSQL("create table zov_2024_debiti (key1 varchar(20), x1ivafe numeric(15,2), x2ivafe "
                          "numeric(15,2), x1ivie numeric(15,2), x2ivie numeric(15,2))"));
    ASSERT_TRUE(EseguiSQL("create table zov_2024_rx (key1 varchar(20), rx025005 numeric(15,2), rx026005 numeric(15,2))"));
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_debiti values (\"" + Reale + "\", 900, 900, 900, 900)"));
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_rx values (\"" + Reale + "\", 900, 900)"));
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_debiti values (\"" + Estesa + "\", 10, 15, 30, 40)"));
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_rx values (\"" + Estesa + "\", 20, 50)"));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_DOUBLE_EQ(GetMaskFloat(TotaliIVAFE + 1), 50);
        EXPECT_DOUBLE_EQ(GetMaskFloat(TotaliIVIE + 1), 20);
        EXPECT_DOUBLE_EQ(GetMaskFloat(TotaliIVAFE + 3), 25);
        // A typed advance stays.
        EXPECT_DOUBLE_EQ(GetMaskFloat(TotaliIVIE + 3), 7);
        EXPECT_DOUBLE_EQ(GetMaskFloat(TotaliIVAFE + 5), 75);
    }));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

// A current account without days and a building without months are pointed out, and saved.
TEST_P(TestQuadroRW, AvvisiDelSalvataggio) {
    EXPECT_TRUE(Apri([this](TMaskForm& F, TVistaMaskFormTest& V) {
        Compila(V, 0, {{CodiceBene, "1"}, {Valore, "100"}});
        Compila(V, 2, {{CodiceBene, "19"}, {Valore, "100"}});
        RisponditoreTest().Azzera();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    const QStringList testi = TestiDialoghi();
    EXPECT_TRUE(testi.contains(QStringLiteral("Attenzione: Rigo 1 - Indicare i giorni"))) << MessaggiMostrati();
    EXPECT_TRUE(testi.contains(QStringLiteral("Attenzione: Rigo 3 - Indicare i mesi"))) << MessaggiMostrati();
    EXPECT_EQ(Letto(Estesa, "rw0103"), 1);
}

// 403 opens the section only when the frontispiece ticks the RW box; the pick lists.
TEST_P(TestQuadroRW, AperturaDalDispatcher) {
    RegistraServiziQuadri();
    TMascheraAperta aperta = ApriDalNumero(403);
    EXPECT_EQ(aperta.IdRes, IdResRW);
    EXPECT_EQ(aperta.Versione, QStringLiteral("25.3.20"));
    EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
    // The first return's frontispiece does not tick the box: no mask plays the script queued.
    Dichiarazione(Reale);
    bool apertaSenzaCasella = false;
    TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest&) { apertaSenzaCasella = true; });
    OpenMaskByNumber(403);
    EXPECT_FALSE(apertaSenzaCasella);
    TVistaMaskFormTest::Disinstalla();
    TVistaMaskFormTest::Installa();
    Dichiarazione(Estesa);
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        F.DoHandleEvent(MSG_ON_ENTER, Basi[1] + CodiceBene, 0);
        EXPECT_EQ(GetMaskCountComboBox(Basi[1] + CodiceBene), 21);
        F.DoHandleEvent(MSG_ON_ENTER, Basi[1] + TipoContribuente, 0);
        EXPECT_EQ(GetMaskCountComboBox(Basi[1] + TipoContribuente), 2);
        EXPECT_EQ(F.DoHandleEvent(MSG_ON_ENTER, Basi[1] + DetrazioneIVIE, 0), 0);
    }));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRW);
