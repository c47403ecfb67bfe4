/*
 * Checks the program's global record, the name tables for message and input type codes, the
 * application list and the way events travel through the hooks. The event tests put
 * HookHandleEvent in HandleEventApp and lambdas in HandleEventProdotto or ComandiFramework, send
 * events mostly with InviaEventoApp, then read the answer, UltimoEvento or the dialogs recorded by
 * RisponditoreTest(). The record and the hooks are process-wide, so the fixture clears them around
 * each test. The remaining tests compare tables with their lookups and with the model files in the
 * source tree.
 */
#include "framework/LibDesktop.h"
#include "tests/support/PercorsiBuild.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <set>

namespace {

// Every test starts from a zeroed record and no hooks.
class LibGlobals : public testing::Test {
protected:
    // Clearing before as well as after keeps a test independent of earlier ones; the clearing
    // afterwards also drops lambdas whose captured locals no longer exist.
    void SetUp() override { Azzera(); }
    void TearDown() override { Azzera(); }
    static void Azzera() {
        AzzeraPrgConf();
        HandleEventApp = nullptr;
        HandleEventProdotto = nullptr;
        ComandiFramework = nullptr;
        UltimoEvento = {};
        InterfacciaPronta = false;
        CicloMessaggiTerminato = false;
    }
};

// Each name carries the table's prefix, appears once, and is what the lookup gives back for its
// code (a code listed twice would hide its second name).
void VerificaTabella(const QList<TNomeCodice>& Tabella, const char* Prefisso,
                     QString (*Nome)(qint32 Codice)) {
    // On an empty table the loop below would pass without checking anything. A failed ASSERT
    // leaves just this helper, so the caller goes on to its next table.
    ASSERT_FALSE(Tabella.isEmpty());
    // Holding std::string copies makes the comparison go by text; a set of const char* would
    // compare addresses.
    std::set<std::string> nomi;
    for (const TNomeCodice& c : Tabella) {
        EXPECT_TRUE(nomi.insert(c.Nome).second) << c.Nome;
        EXPECT_TRUE(QString::fromLatin1(c.Nome).startsWith(QLatin1String(Prefisso))) << c.Nome;
        EXPECT_EQ(Nome(c.Codice), QString::fromLatin1(c.Nome)) << c.Codice;
    }
}

} // namespace

TEST_F(LibGlobals, NameTablesAreUnambiguous) {
    VerificaTabella(TabellaNomiMessaggi(), "MSG_", GetNomeMessaggio);
    VerificaTabella(TabellaNomiTipoInput(), "TIPO_INPUT_", GetNomeTipoInput);
}

// The two tables are separate: 80 is a message but no input type, and 122 the reverse. A code that
// a table lacks, negative ones included, comes back as its decimal text, so 17 gives "17" from
// both.
TEST_F(LibGlobals, NamesOfKnownAndUnknownCodes) {
    struct {
        qint32 Codice;
        const char* Messaggio;
        const char* TipoInput;
    } casi[] = {
        {0, "0", "TIPO_INPUT_NONE"},
        {1, "MSG_INIT_APP", "TIPO_INPUT_STRINGA"},
        {6, "6", "TIPO_INPUT_DECIMAL_0_100"},
        {17, "17", "17"},
        {80, "MSG_ON_MENU", "80"},
        {122, "122", "TIPO_INPUT_CODICEATTIVITA2025"},
        {155, "MSG_AFTER_CHECK_FILE_DBF", "155"},
        {181, "MSG_FINE_IMPORTA_DA_TELEMATICO", "181"},
        {200, "200", "200"},
        {-1, "-1", "-1"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(GetNomeMessaggio(c.Codice), QString::fromLatin1(c.Messaggio)) << c.Codice;
        EXPECT_EQ(GetNomeTipoInput(c.Codice), QString::fromLatin1(c.TipoInput)) << c.Codice;
    }
    EXPECT_EQ(GetNomeMessaggio(MSG_COMANDO_NASCOSTO), QStringLiteral("MSG_COMANDO_NASCOSTO"));
    EXPECT_EQ(GetNomeTipoInput(TIPO_INPUT_CODCATASTCOMUNE), QStringLiteral("TIPO_INPUT_CODCATASTCOMUNE"));
}

TEST_F(LibGlobals, ZeroingClearsEveryPart) {
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.Impostazioni.Globale.PathBackupSupp[4] = QStringLiteral("/b");
    PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti << QStringLiteral("x");
    PrgConf.DBParams.Password = QStringLiteral("segreta");
    PrgConf.SelDich.FiltroCF = tlPersonaFisica;
    PrgConf.ShowSplashForm = true;
    AzzeraPrgConf();
    EXPECT_TRUE(PrgConf.AppInfo.Sigla.isEmpty());
    EXPECT_TRUE(PrgConf.Impostazioni.Globale.PathBackupSupp[4].isEmpty());
    EXPECT_TRUE(PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti.isEmpty());
    EXPECT_TRUE(PrgConf.DBParams.Password.isEmpty());
    EXPECT_EQ(PrgConf.SelDich.FiltroCF, tlNone);
    EXPECT_FALSE(PrgConf.ShowSplashForm);
    EXPECT_FALSE(PrgConf.Disturba);
    EXPECT_FALSE(PrgConf.DisableCheckOldOS);
}

// The general definitions are added to every model index: each needs a number of its own, one the
// model's index does not use already (loading would stop on a duplicate), and a file the model ships.
TEST_F(LibGlobals, GeneralDefinitionsFitTheShippedModel) {
    const QString modello = PercorsoSorgenti("/model/");
    const QStringList sezioniIndice = TIniFile(modello + QStringLiteral("ZOV-2025.INF")).ReadSections();
    // With no sections read, the check for numbers already taken could not fail, so the test stops
    // here.
    ASSERT_FALSE(sezioniIndice.isEmpty()) << "model index not read";
    std::set<qint32> numeri;
    for (const TDefinizioneGenerale& d : DefinizioniGenerali()) {
        EXPECT_TRUE(numeri.insert(d.IdRes).second) << d.IdRes;
        EXPECT_FALSE(sezioniIndice.contains(QString::number(d.IdRes))) << d.IdRes;
        EXPECT_TRUE(QFileInfo::exists(modello + QLatin1String(d.FileRes))) << d.FileRes;
    }
}

// Every application is found by its code, in any case, and by its number, and the two lookups
// agree; this program is one of them.
TEST_F(LibGlobals, ApplicationsAreFoundByCodeAndByNumber) {
    std::set<qint32> numeri;
    for (qsizetype i = 0; i < ElencoApplicazioni().size(); ++i) {
        const TApplicazione& a = ElencoApplicazioni()[i];
        const QString sigla = QString::fromLatin1(a.Sigla);
        SCOPED_TRACE(a.Sigla);
        EXPECT_EQ(sigla.size(), 3);
        EXPECT_TRUE(numeri.insert(a.Numero).second) << "number used twice";
        // Both index lookups count from 1, leaving 0 for not found: the entry at i = 0 must answer
        // 1. The lower-case code also proves that case is ignored.
        EXPECT_EQ(GetIndiceApplicazione(sigla.toLower()), i + 1) << "another code matches first";
        EXPECT_EQ(GetIndiceApplicazioneDaId(a.Numero), i + 1);
        EXPECT_EQ(GetIdApplicazione(sigla), a.Numero);
    }
    EXPECT_GT(GetIndiceApplicazione(QStringLiteral("ZOV")), 0);
    EXPECT_EQ(GetIndiceApplicazione(QStringLiteral("XYZ")), 0);
    EXPECT_EQ(GetIdApplicazione(QStringLiteral("XYZ")), 0);
}

TEST_F(LibGlobals, HookRecordsTheEventAndTheBusyFlagOnlyWhileTheHookRuns) {
    bool occupatoDentro = false;
    HandleEventProdotto = [&](quint32, qint32, qint32, THandleEventParams&) {
        occupatoDentro = UltimoEvento.Occupato;
        return -1;
    };
    HandleEventApp = HookHandleEvent;
    EXPECT_EQ(InviaEventoApp(MSG_INIT_PRG, 7, -3), -1);
    EXPECT_TRUE(occupatoDentro);
    EXPECT_FALSE(UltimoEvento.Occupato);
    // The message and its two parameters stay in the record after the event ends; just the flag is
    // lowered.
    EXPECT_EQ(UltimoEvento.Msg, MSG_INIT_PRG);
    EXPECT_EQ(UltimoEvento.WParam, 7);
    EXPECT_EQ(UltimoEvento.LParam, -3);
}

TEST_F(LibGlobals, NestedEventGivesTheOuterRecordBack) {
    TUltimoEvento visto;
    HandleEventProdotto = [&](quint32 Msg, qint32, qint32, THandleEventParams&) {
        // The inner event enters this same lambda, so the test on Msg is also what stops the
        // recursion.
        if (Msg == MSG_ON_MENU) {
            InviaEventoApp(MSG_REFRESH_SQ, 1, 2);
            visto = UltimoEvento; // a failure here must be reported for the menu event
        }
        return 0;
    };
    HandleEventApp = HookHandleEvent;
    InviaEventoApp(MSG_ON_MENU, 50004, 0);
    EXPECT_EQ(visto.Msg, MSG_ON_MENU);
    EXPECT_EQ(visto.WParam, 50004);
    // The end of the inner event must not lower the flag while the outer one is still running.
    EXPECT_TRUE(visto.Occupato);
    EXPECT_FALSE(UltimoEvento.Occupato);
}

TEST_F(LibGlobals, HookClearsTheBusyFlagWhenTheProductRaisesAndLetsTheExceptionGoOn) {
    // The return type is spelled out because a body without a return statement would deduce void,
    // which does not fit the hook.
    HandleEventProdotto = [](quint32, qint32, qint32, THandleEventParams&) -> qint32 {
        RaiseEccezione(QStringLiteral("rotto"));
    };
    THandleEventParams p{};
    // The hook is called directly so that the exception reaches EXPECT_THROW; through
    // InviaEventoApp it would end in a dialog, as with the failing command further down.
    EXPECT_THROW(HookHandleEvent(MSG_INIT_APP, 0, 0, p), Exception);
    EXPECT_FALSE(UltimoEvento.Occupato);
    EXPECT_EQ(UltimoEvento.Msg, MSG_INIT_APP);
}

TEST_F(LibGlobals, FrameworkCommandsAreServedBeforeTheProductOnlyForMenuEvents) {
    QStringList ordine;
    ComandiFramework = [&](qint32 c) { ordine << QStringLiteral("fw %1").arg(c); };
    HandleEventProdotto = [&](quint32 Msg, qint32, qint32, THandleEventParams&) {
        ordine << QStringLiteral("prodotto %1").arg(Msg);
        return 5;
    };
    HandleEventApp = HookHandleEvent;
    // The command function gets WParam, 50015, and the product then gets the same event; the
    // answer 5 is the product's. MSG_CALCOLO skips the first step, so the list holds three
    // entries, where 80 and 92 are the numbers of the two messages.
    EXPECT_EQ(InviaEventoApp(MSG_ON_MENU, 50015, 0), 5);
    EXPECT_EQ(InviaEventoApp(MSG_CALCOLO, 50015, 0), 5);
    EXPECT_EQ(ordine, QStringList({QStringLiteral("fw 50015"), QStringLiteral("prodotto 80"),
                                   QStringLiteral("prodotto 92")}));
}

TEST_F(LibGlobals, AppHandleEventReportsAFailingCommandAndKeepsGoing) {
    ComandiFramework = [](qint32) { RaiseEccezione(QStringLiteral("comando fallito")); };
    bool inoltrato = false;
    HandleEventProdotto = [&](quint32, qint32, qint32, THandleEventParams&) {
        inoltrato = true;
        return 9;
    };
    HandleEventApp = HookHandleEvent;
    // The exception leaves HookHandleEvent before the product is called, so the answer is 0 and
    // not the handler's 9.
    EXPECT_EQ(InviaEventoApp(MSG_ON_MENU, 50004, -2), 0);
    EXPECT_FALSE(inoltrato) << "an exception in a command is not forwarded";
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const QString testo = RisponditoreTest().Dialoghi()[0].Testo;
    EXPECT_TRUE(testo.contains(QLatin1String("Eccezione catturata dalla funzione: AppHandleEvent")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QLatin1String("Msg: 80\r\nWParam: 50004\r\nLParam: -2")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QLatin1String("comando fallito"))) << testo.toStdString();
}

TEST_F(LibGlobals, EventsWithoutHooksAnswerZero) {
    EXPECT_EQ(InviaEventoApp(MSG_INIT_APP), 0);
    HandleEventApp = HookHandleEvent;
    // Now the application hook runs but finds neither a product handler nor a command function
    // behind it.
    EXPECT_EQ(InviaEventoApp(MSG_INIT_APP), 0);
}
