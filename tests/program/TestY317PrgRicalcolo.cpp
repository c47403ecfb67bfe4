// The recalculations the program runs on its own: the general chain and "Passaggio F24", the
// IRPEF of the land and buildings after their data changed, the follow-up of closed masks and the
// once-per-database pack of the LM elements; with the routines of the later subsystems replaced by
// spies (TProgrammaTest), on both engines.

#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/ProgrammaTest.h"

#include <gtest/gtest.h>

namespace {

const QStringList Sette = {"RicalcolaMascheraTerreni()", "RicalcolaMascheraFabbricati()",
                           "RicalcolaQuadroRN()",        "RicalcolaQuadroRV()",
                           "RicalcolaQuadroRX()",        "RicalcolaQuadroDebiti()",
                           "RicalcolaMascheraFrontespizio()"};

class TestRicalcoloProgramma : public TProgrammaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TProgrammaTest::Prepara());
        for (const QString& k : {CodFisc, Estesa}) {
            ImpostaFrontespizio(k, QStringLiteral("key21"), QStringLiteral("202501011000"));
            ImpostaFrontespizio(k, QStringLiteral("key22"), QStringLiteral("bianchi"));
        }
    }
    static void Verifica(const QString& Key1, bool Verificata) {
        ImpostaFrontespizio(Key1, QStringLiteral("key20"), Verificata ? QStringLiteral("X") : QString());
    }
    // key20|key21|key22 of a frontispiece row.
    static QString Marchio(const QString& Key1) {
        return ValoreFrontespizio(Key1, QStringLiteral("key20, key21, key22"));
    }
    // LM elements 2 and 5 of the fixture's taxpayer, element 3 of AltroDichiarante: packed,
    // {1, 2} and {1}.
    static void RigheLM() {
        for (int k : {2, 5})
            Riga(IdResLM, {QStringLiteral("key2"), QStringLiteral("descriz")}, {k, QStringLiteral("a")});
        Riga(IdResLM, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("descriz")},
             {AltroDichiarante, 3, QStringLiteral("b")});
    }
    static inline const QString AltroDichiarante = QStringLiteral("VRDLGU75B02F205X");
    // The mark of the return written as another workstation would, on its own connection.
    void ScriviMarcaAltrove(const QString& Key1) {
        const auto altra = NuovaConnessione();
        ASSERT_TRUE(altra);
        Esegui(*altra, QStringLiteral("insert into ") + Tabella(495) + QStringLiteral(" (key1, descriz) values ('") +
                           Marca(Key1) + QStringLiteral("', '01/03/2025')"));
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestRicalcoloProgramma);

} // namespace

// "Passaggio F24" on a verified return: the mark cleared while the chain and the hand-over run,
// put back without touching who verified it and when; the plain return is left alone.
TEST_P(TestRicalcoloProgramma, PassaggioF24SuDichiarazioneVerificata) {
    Verifica(CodFisc, true);
    Verifica(Estesa, true);
    QStringList durante;
    AzioniServizi[QStringLiteral("RicalcolaMascheraTerreni")] = [&] { durante << Marchio(Estesa); };
    Evento(MSG_ON_MENU, 203);
    EXPECT_EQ(Chiamate, Sette + QStringList{"EseguiPassaggioF24()"});
    EXPECT_EQ(durante, QStringList{QStringLiteral("|202501011000|bianchi")});
    EXPECT_EQ(Marchio(Estesa), QStringLiteral("X|202501011000|bianchi"));
    EXPECT_EQ(Marchio(CodFisc), QStringLiteral("X|202501011000|bianchi"));
}

// A failed or thrown step still lets the rest run, hands nothing over and leaves the return not
// verified; a failed hand-over leaves it not verified too; a return that
// is not verified is not handed over, and the user is told how to verify it; without the hand-over
// nothing runs.
TEST_P(TestRicalcoloProgramma, PassaggioF24FallitoNonVerifica) {
    const struct {
        const char* Nome;
        bool Verificata;
        const char* Routine; // fails, or throws when Lancia
        bool Lancia;
    } casi[] = {
        {"RN fallito", true, "RicalcolaQuadroRN", false},
        {"passaggio fallito", true, "EseguiPassaggioF24", false},
        {"RN lancia", true, "RicalcolaQuadroRN", true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        Verifica(Estesa, c.Verificata);
        EsitiServizi.clear();
        AzioniServizi.clear();
        if (c.Lancia)
            AzioniServizi[QLatin1String(c.Routine)] = [] { throw Exception(QStringLiteral("RN guasto")); };
        else if (*c.Routine)
            EsitiServizi[QLatin1String(c.Routine)] = false;
        Chiamate.clear();
        RisponditoreTest().Azzera();
        Evento(MSG_ON_MENU, 203);
        // A failed recomputation hands nothing over.
        const bool ricalcolata = QLatin1String(c.Routine) != QLatin1String("RicalcolaQuadroRN");
        EXPECT_EQ(Chiamate, ricalcolata ? Sette + QStringList{"EseguiPassaggioF24()"} : Sette);
        EXPECT_EQ(Marchio(Estesa), QStringLiteral("|202501011000|bianchi"));
        if (!ricalcolata) {
            EXPECT_TRUE(DialogoMostrato(QStringLiteral("Passaggio all'F24 non eseguito"))) << MessaggiMostrati();
        }
        if (c.Lancia) {
            EXPECT_TRUE(DialogoMostrato(QStringLiteral("RN guasto")));
        }
    }

    Verifica(Estesa, false);
    EsitiServizi.clear();
    AzioniServizi.clear();
    Chiamate.clear();
    RisponditoreTest().Azzera();
    Evento(MSG_ON_MENU, 203);
    EXPECT_TRUE(Chiamate.isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("La dichiarazione non è verificata"))) << MessaggiMostrati();
    EXPECT_EQ(Marchio(Estesa), QStringLiteral("|202501011000|bianchi"));

    Verifica(Estesa, true);
    ServiziProgramma().EseguiPassaggioF24 = TServizioAssente{QStringLiteral("Passaggio F24")};
    Chiamate.clear();
    RisponditoreTest().Azzera();
    Evento(MSG_ON_MENU, 203);
    EXPECT_TRUE(Chiamate.isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Passaggio F24: funzione non disponibile")));
    EXPECT_EQ(Marchio(Estesa), QStringLiteral("X|202501011000|bianchi"));
}

// The steps of the chain recompute the sections for real: a verified return's rows are left as
// they are, an unverified one's are written again.
TEST_P(TestRicalcoloProgramma, SuDichiarazioneVerificataIlRicalcoloNonScrive) {
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    Riga(14, {QStringLiteral("testo"), QStringLiteral("ultmoddate")}, {QStringLiteral("a"), QStringLiteral("202401010000")});
    for (const QString& passo : Sette)
        AzioniServizi[passo.left(passo.indexOf(u'('))] = [this] { Ricalcola(14); };
    const auto ultimaModifica = [] { return RigheTabella(Tabella(14), QStringLiteral("key1"), true).value(0); };
    const QString prima = ultimaModifica();

    Verifica(CodFisc, true);
    EXPECT_TRUE(RicalcoloGenerale());
    EXPECT_EQ(ultimaModifica(), prima);

    Verifica(CodFisc, false);
    EXPECT_TRUE(RicalcoloGenerale());
    EXPECT_NE(ultimaModifica(), prima);
}

// The property data saved on one workstation are recomputed on another when a section opens: the
// IRPEF quotas, the sections' states, RN and Debiti, then the mark goes, then the property-tax
// recomputation and the section. The next opening finds no mark.
TEST_P(TestRicalcoloProgramma, ImmobiliVariatiSuUnAltraPostazione) {
    ScriviMarcaAltrove(Estesa);
    ScriviMarcaAltrove(CodFisc);
    bool marcaDuranteDebiti = false;
    AzioniServizi[QStringLiteral("RicalcolaQuadroDebiti")] = [&] { marcaDuranteDebiti = EsisteTraceLog(Marca(Estesa)); };
    EXPECT_EQ(Evento(MSG_OPEN_MASKFORM, 114), 0);
    const QStringList ultime = {QStringLiteral("RicalcolaSeImmobiliVariati(") + Estesa + u')',
                                QStringLiteral("ApriQuadroRE()")};
    EXPECT_EQ(Chiamate, QStringList({"RicalcolaTerreniIrpef()", "RicalcolaFabbricatiIrpef()", "UpdateStatusSQ",
                                     "RicalcolaQuadroRN()", "RicalcolaQuadroRV()", "RicalcolaQuadroRX()",
                                     "RicalcolaQuadroDebiti()"}) +
                            ultime);
    EXPECT_TRUE(marcaDuranteDebiti);
    EXPECT_FALSE(EsisteTraceLog(Marca(Estesa)));
    EXPECT_TRUE(EsisteTraceLog(Marca(CodFisc)));

    Chiamate.clear();
    Evento(MSG_OPEN_MASKFORM, 114);
    EXPECT_EQ(Chiamate, ultime);
}

// The mark stays while the recomputation could not bring everything up to date: a step failed, or
// the return is verified (RN, RV, RX and Debiti write nothing then); and both recomputations run for a
// number of no section and for a new current taxpayer. Without a current return nothing is asked.
TEST_P(TestRicalcoloProgramma, LaMarcaRestaFinchéIlRicalcoloNonRiesce) {
    ScriviMarcaAltrove(Estesa);
    const QStringList tutte = {"RicalcolaTerreniIrpef()", "RicalcolaFabbricatiIrpef()", "UpdateStatusSQ",
                               "RicalcolaQuadroRN()",     "RicalcolaQuadroRV()",
                               "RicalcolaQuadroRX()",     "RicalcolaQuadroDebiti()",
                               QStringLiteral("RicalcolaSeImmobiliVariati(") + Estesa + u')'};
    EsitiServizi[QStringLiteral("RicalcolaFabbricatiIrpef")] = false;
    EXPECT_EQ(Evento(MSG_OPEN_MASKFORM, 4711), 0);
    EXPECT_EQ(Chiamate, tutte);
    EXPECT_TRUE(EsisteTraceLog(Marca(Estesa)));

    EsitiServizi.clear();
    ImpostaFrontespizio(Estesa, QStringLiteral("key20"), QStringLiteral("X"));
    Chiamate.clear();
    EXPECT_EQ(Evento(MSG_AFTER_CONVALIDA_DICHIARANTE, 0), 0);
    EXPECT_EQ(Chiamate, tutte);
    EXPECT_TRUE(EsisteTraceLog(Marca(Estesa)));

    ImpostaFrontespizio(Estesa, QStringLiteral("key20"), QString());
    PrgConf.CurrDich.CodFiscEsteso.clear();
    Chiamate.clear();
    {
        TRegistroSQL registro;
        EXPECT_EQ(Evento(MSG_AFTER_CONVALIDA_DICHIARANTE, 0), 0);
        EXPECT_EQ(Evento(MSG_OPEN_MASKFORM, 114), 0);
        EXPECT_EQ(Evento(MSG_AFTER_FREE_MASKFORM, 51), 0);
        EXPECT_TRUE(registro.Testi.isEmpty()) << registro.Testi.join(u'\n').toStdString();
    }
    EXPECT_EQ(Chiamate, QStringList{QStringLiteral("ApriQuadroRE()")});
    EXPECT_TRUE(EsisteTraceLog(Marca(Estesa)));
}

// After a mask closes: RC recomputes its exempt quotas, the land mask the IRPEF of the property
// data, the buildings mask that and then their property tax; other masks nothing.
TEST_P(TestRicalcoloProgramma, DopoLaChiusuraDelleMaschere) {
    const QStringList irpef = {"RicalcolaTerreniIrpef()", "RicalcolaFabbricatiIrpef()", "UpdateStatusSQ",
                               "RicalcolaQuadroRN()", "RicalcolaQuadroRV()", "RicalcolaQuadroRX()",
                               "RicalcolaQuadroDebiti()"};
    const struct {
        qint32 IdRes;
        QStringList Attese;
    } casi[] = {
        {7, {"RicalcoloQuotaEsenteRC()"}},
        {50, irpef},
        {51, irpef + QStringList{QStringLiteral("RicalcolaSeImmobiliVariati(") + Estesa + u')'}},
        {42, {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.IdRes);
        ScriviMarcaAltrove(Estesa);
        Chiamate.clear();
        EXPECT_EQ(Evento(MSG_AFTER_FREE_MASKFORM, c.IdRes), 0);
        EXPECT_EQ(Chiamate, c.Attese);
        EXPECT_EQ(EsisteTraceLog(Marca(Estesa)), c.IdRes != 50 && c.IdRes != 51);
        CancellaTraceLog(Marca(Estesa));
    }
}

// The LM elements are packed once per database, under the operation's lock, and marked only
// after a pack that succeeded.
TEST_P(TestRicalcoloProgramma, RicompattazioneLMUnaVoltaESoloSeRiuscita) {
    const QString traccia = QStringLiteral("ZOV-2025-LM-elementi");
    const QString b = AltroDichiarante;
    ASSERT_NO_FATAL_FAILURE(RigheLM());
    const QStringList sparsi = Elementi(IdResLM);

    // Another workstation holds the lock, packs and marks meanwhile: no second pack.
    {
        auto altra = AltraPostazione();
        ASSERT_EQ(altra->Comando(QStringLiteral("start tbl ") + traccia + QStringLiteral(" Ricompattazione")), lrPreso);
        RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
            EXPECT_TRUE(ScriviTraceLog(traccia, QStringLiteral("dall'altra postazione")));
            EXPECT_EQ(altra->Comando(QStringLiteral("end tbl ") + traccia), 1);
            for (int i = 0; i < 5 && !t.Ottenuto(); ++i)
                t.EseguiTentativo();
        });
        EXPECT_EQ(Evento(MSG_INIT_PRG, 0), 0);
        EXPECT_EQ(Elementi(IdResLM), sparsi);
        QString descrizione;
        LeggiTraceLog(traccia, descrizione);
        EXPECT_EQ(descrizione, QStringLiteral("dall'altra postazione"));
    }

    // Another workstation holds the LM table: the pack waits once, is given up with the table
    // untouched and nothing marked.
    ASSERT_TRUE(CancellaTraceLog(traccia));
    {
        auto altra = AltraPostazione();
        const QString lm = Tabella(IdResLM).toUpper();
        ASSERT_EQ(altra->Comando(QStringLiteral("start tbl ") + lm + QStringLiteral(" Modifica")), lrPreso);
        RisponditoreTest().Azzera();
        Evento(MSG_INIT_PRG, 0);
        EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("LockForm")});
        EXPECT_FALSE(EsisteTraceLog(traccia));
        EXPECT_EQ(Elementi(IdResLM), sparsi);
        EXPECT_EQ(altra->Comando(QStringLiteral("end tbl ") + lm), 1);
    }

    // A pack that fails leaves no mark: the rows of one return cannot be written. The others are
    // packed all the same, that return keeps its rows.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella(IdResLM) + QStringLiteral(" set descriz = \"FALLISCE\" where key1 = \"") + b + u'"'));
    RifiutaInserimenti(Tabella(IdResLM), QStringLiteral("descriz"), true);
    RisponditoreTest().Azzera();
    Evento(MSG_INIT_PRG, 0);
    EXPECT_FALSE(EsisteTraceLog(traccia));
    EXPECT_EQ(Elementi(IdResLM), QStringList({CodFisc + "|1", CodFisc + "|2", b + "|3"}));
}

TEST_P(TestRicalcoloProgramma, RicompattazioneLM) {
    const QString traccia = QStringLiteral("ZOV-2025-LM-elementi");
    const QString b = AltroDichiarante;
    ASSERT_NO_FATAL_FAILURE(RigheLM());
    EXPECT_EQ(Evento(MSG_INIT_PRG, 0), 0);
    EXPECT_EQ(Elementi(IdResLM), QStringList({CodFisc + "|1", CodFisc + "|2", b + "|1"}));
    QString descrizione;
    LeggiTraceLog(traccia, descrizione);
    EXPECT_EQ(descrizione, QStringLiteral("01/03/2025"));

    // Without the LM table there is nothing to pack, and nothing is marked.
    ASSERT_TRUE(CancellaTraceLog(traccia));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + Tabella(IdResLM)));
    Evento(MSG_INIT_PRG, 0);
    EXPECT_FALSE(EsisteTraceLog(traccia));
}
