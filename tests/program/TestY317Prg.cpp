// The product's event hook, its dispatcher of section numbers and commands, and its recalculation
// chain, with the routines of the later subsystems replaced by spies (TProgrammaTest), on both
// engines. The current return is the further return "…_2" of the fixture's taxpayer wherever the
// key of a return matters: its plain return beside it must never be touched.

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockForm.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/ProgrammaTest.h"

#include <QDialog>
#include <climits>
#include <gtest/gtest.h>

namespace {

class TestProgramma : public TProgrammaTest {};

ZOV_SU_ENTRAMBI_I_MOTORI(TestProgramma);

} // namespace

// The events that reach routines of other subsystems call them in the order the hook gives, and
// answer 0; batch mode answers -1 when the telematic file was not written.
TEST_P(TestProgramma, GliEventiChiamanoLeLoroRoutineInOrdine) {
    ASSERT_TRUE(ScriviTraceLog(QStringLiteral("fromedi25"), QStringLiteral("x")));
    ASSERT_TRUE(ScriviTraceLog(QStringLiteral("fromfam25"), QStringLiteral("x")));
    // Elements 2 and 5 of RF and LM, to be packed to 1 and 2.
    for (const auto& [idRes, colonna] : {std::pair{IdResRF, "cod_att_"}, std::pair{IdResLM, "descriz"}})
        for (int k : {2, 5})
            Riga(idRes, {QStringLiteral("key2"), QLatin1String(colonna)}, {k, QStringLiteral("x")});
    const QStringList sparsi = {CodFisc + QStringLiteral("|2"), CodFisc + QStringLiteral("|5")};
    const QStringList compatti = {CodFisc + QStringLiteral("|1"), CodFisc + QStringLiteral("|2")};

    // The rebuilds of the compilation state tell the main window; not what this test looks at.
    NotificaMainForm = nullptr;
    // What Riallineodati finds when it runs: the transfer steps after it have not run yet.
    QStringList visto;
    AzioniServizi[QStringLiteral("Riallineodati")] = [&] {
        visto << Elementi(IdResRF).join(u',') << QString(EsisteTraceLog(QStringLiteral("fromedi25")) ? "marca" : "");
    };
    const struct {
        const char* Nome;
        quint32 Msg;
        qint32 wParam;
        QStringList Attese;
        qint32 Risultato = 0;
    } casi[] = {
        // The rows taken over are then computed as their window's save computes them, and the
        // frontispiece after them, which signs the return.
        {"151 RF", 151, IdResRF, {"Riallineodati(27)", "CalcolaQuadroScritto(27)", "RicalcolaMascheraFrontespizio()"}},
        {"151 altro", 151, 5, {"Riallineodati(5)"}},
        {"180 RP III", 180, 71, {"TrascoOneriAnnoPrecedente()", "Riallineodati(71)"}},
        {"160 codice 19", 160, 19, {"RideterminaRataRPIIIA()"}},
        {"160 altro codice", 160, 18, {}},
        // A supply that a killed run left half-made is settled before anything is read in.
        {"13", 13, 0,
         {"SistemaFornitureInterrotte()", "KRipresaAsciiImportazioneFromContabilita()", "ImportazioneFromContabilita()"}},
        {"70", 70, 0, {"ApriMascheraFrontespizio()"}},
        {"80 comune", 80, 4711, {}},
        {"10", 10, 0, {"TrascoOneriAnnoPrecedente()"}},
        {"200", 200, 0, {"createlematicoDV()"}},
        {"evento sconosciuto", 4711, 4711, {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        Chiamate.clear();
        visto.clear();
        EXPECT_EQ(Evento(c.Msg, c.wParam), c.Risultato);
        EXPECT_EQ(Chiamate, c.Attese);
        if (c.Msg == 151 && c.wParam == IdResRF) {
            // Riallineodati before the re-pack, and the state of RF recomputed after it.
            EXPECT_EQ(visto.value(0), sparsi.join(u','));
            EXPECT_EQ(Elementi(IdResRF), compatti);
            EXPECT_EQ(StatoSQ().mid(IdResRF - 1, 1), QStringLiteral("C"));
        }
        if (c.Msg == 180) {
            // A table's porting clears no mark: a take-over the porting already made is not made
            // again.
            EXPECT_EQ(visto.value(1), QStringLiteral("marca"));
            EXPECT_TRUE(EsisteTraceLog(QStringLiteral("fromfam25")));
        }
        if (c.Msg == 10) {
            EXPECT_EQ(PrgConf.SelDich.LabelCaption, QStringLiteral("Dichiarante"));
            EXPECT_EQ(Elementi(IdResLM), compatti);
        }
    }
    // The porting's start clears the three marks, so that its take-overs run once on its rows.
    EXPECT_EQ(Evento(179, -1), 0);
    for (const char* Marca : {"fromfam25", "fromedi25", "fromene25"})
        EXPECT_FALSE(EsisteTraceLog(QLatin1String(Marca))) << Marca;
    // A take-over that failed makes the ported table fail, whichever of the two it was.
    for (const char* Servizio : {"Riallineodati", "TrascoOneriAnnoPrecedente"}) {
        EsitiServizi[QLatin1String(Servizio)] = false;
        EXPECT_EQ(Evento(180, 71), -1) << Servizio;
        EsitiServizi.remove(QLatin1String(Servizio));
    }
    // Only a section of repeated rows of RF, RG or RX is packed on its creation.
    EXPECT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella(IdResRF) + QStringLiteral(" set key2 = 7 where key2 = 2")));
    Evento(151, IdResLM);
    Evento(153, IdResRF);
    EXPECT_EQ(Elementi(IdResRF).value(1), CodFisc + QStringLiteral("|7"));

    // Batch mode: the file written answers 0; not written, or its writer missing, -1.
    EsitiServizi[QStringLiteral("createlematicoDV")] = false;
    EXPECT_EQ(Evento(200, 0), -1);
    ServiziProgramma().createlematicoDV = TServizioAssente{QStringLiteral("Creazione telematico senza interfaccia")};
    RisponditoreTest().Azzera();
    EXPECT_EQ(Evento(200, 0), -1);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Creazione telematico senza interfaccia: funzione non disponibile")));
    ServiziProgramma().createlematicoDV = nullptr;
    EXPECT_EQ(Evento(200, 0), -1);
}

// Event 4: without the property procedure's buildings table the start stops after the message,
// and the version check runs all the same; the check alone can stop it too.
TEST_P(TestProgramma, PrimaDellePartenzeTabellaImmobiliEVersione) {
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    const QString messaggio = QStringLiteral("aver installato ed ESEGUITO la procedura Gestione immobili");
    EXPECT_EQ(Evento(4, 0), 0) << MessaggiMostrati();
    EXPECT_EQ(Chiamate, QStringList{QStringLiteral("VerificaVersioneGestioneImmobili()")});
    EXPECT_FALSE(DialogoMostrato(messaggio));

    EsitiServizi[QStringLiteral("VerificaVersioneGestioneImmobili")] = false;
    Chiamate.clear();
    EXPECT_EQ(Evento(4, 0), -1);
    EXPECT_EQ(Chiamate, QStringList{QStringLiteral("VerificaVersioneGestioneImmobili()")});
    EXPECT_FALSE(DialogoMostrato(messaggio));

    // An index of the property procedure without its buildings table.
    EsitiServizi.clear();
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") +
                          GetNomeTabellaDaIdRes(51, 0, QStringLiteral("ICI-2025.INF"))));
    Memorizza(QStringLiteral("ICI-2025.INF"), QStringLiteral("[50]\r\nFileRes=ici-2025-terreni.res\r\n"),
              QStringLiteral("20900101000000"));
    Chiamate.clear();
    RisponditoreTest().Azzera();
    EXPECT_EQ(Evento(4, 0), -1);
    EXPECT_TRUE(DialogoMostrato(messaggio));
    EXPECT_EQ(Chiamate, QStringList{QStringLiteral("VerificaVersioneGestioneImmobili()")});
}

// Numbers that no event, section or command knows do nothing and show nothing.
TEST_P(TestProgramma, NumeriSconosciutiNonFannoNulla) {
    for (const qint32 n : {0, -1, INT_MAX}) {
        SCOPED_TRACE(n);
        for (const quint32 msg : {80u, 99u, 160u, 151u, 153u, 180u}) {
            Chiamate.clear();
            EXPECT_EQ(Evento(msg, n), 0);
            QStringList attese;
            if (msg == 151 || msg == 180)
                attese << QStringLiteral("Riallineodati(%1)").arg(n);
            if (msg == 180)
                attese.prepend(QStringLiteral("TrascoOneriAnnoPrecedente()"));
            EXPECT_EQ(Chiamate, attese) << msg;
        }
        Chiamate.clear();
        EXPECT_EQ(Evento(94, n), 0);
        EXPECT_EQ(Chiamate, QStringList{QStringLiteral("RicalcolaSeImmobiliVariati(") + Estesa + u')'});
        EXPECT_EQ(Evento(n, n), 0);
    }
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}
