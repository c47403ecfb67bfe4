/*
 * Checks that database tables follow their definitions: they are created at start-up, compared
 * with the definition, rebuilt when it changes, and left as they were when a rebuild or a reload
 * fails. Most tests load the model, create its tables, change a definition or the table itself,
 * then look at the structure, the rows and the recorded events. VerificaStruttura is the common
 * yardstick: 0 means that table and definition agree, 1 that they differ, -1 that they could not
 * be compared. Creation needs a loaded model, and the trace table comes before the others. The
 * last tests run without a database or session.
 */
#include "tests/support/ModelloTest.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibStruttura.h"
#include "database/definizioni/LibTabellePartenza.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "framework/LibSplashForm.h"
#include "tests/support/LockPeerClient.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Gives -1 when the query itself fails, so that a missing table or column can't be taken for an
// empty result. The query is closed here, so callers have nothing to release.
int Conta(const QString& SQL) {
    TUniQuery* q = EseguiQuery(SQL);
    const int n = q ? q->RecordCount() : -1;
    ChiudiQuery(q);
    return n;
}

// Gives the first column of the first row. A failed query and one without rows both give "(nessuna
// riga)", which keeps them apart from a row whose value is empty.
QString Valore(const QString& SQL) {
    TUniQuery* q = EseguiQuery(SQL);
    const QString r = q && !q->IsEmpty() ? q->Fields(0)->AsString() : QStringLiteral("(nessuna riga)");
    ChiudiQuery(q);
    return r;
}

// Writes LenCampo only when it is not 0, except for a memo, which must state it even as 0.
// Col("descriz", 2, "M") therefore ends with LenCampo=0, while Col("importo", 5, "N") has no
// length line.
QString Col(const QString& Nome, int Pos, const QString& Tipo, int Len = 0) {
    return "[" + Nome + "]\nPosizione=" + QString::number(Pos) + "\nTipoCampo=" + Tipo + "\n" +
           (Len || Tipo == "M" ? "LenCampo=" + QString::number(Len) + "\n" : QString());
}

} // namespace

// Adds the start-up steps to the model fixture and keeps what they report: progress texts in Testi
// and, through the inherited Eventi, pairs of event number and IdRes. Neither creates anything
// until a test calls Avvia or AvviaSolo.
class TestLibStruttura : public TModelloTest {
protected:
    // Loads the model and creates its tables, recording the progress texts.
    bool Avvia() {
        // Emptied at each call, so after a second start Testi holds that start's texts alone.
        // Eventi is not emptied here; a test that compares events across two starts clears it
        // itself.
        Testi.clear();
        return CreaTabelleDiPartenza(true, [this](const QString& Testo, int, int) {
            Testi.append(Testo);
            return 0;
        });
    }
    // Loads the model and creates, as the start-up does, the trace table and the table of IdRes
    // alone: for the cases about one table, the model's other tables are only cost.
    bool AvviaSolo(int IdRes) {
        // The order matters and the first failure stops the rest: the definitions must be loaded
        // before a table can be made from them, and the trace table is created ahead of the one
        // asked for.
        return CaricaModello() && CreaTabelleSpeciali() && CreaTabellaDiPartenza(IdRes, true, nullptr, 0);
    }
    // Keeps the events of one table in the order they were recorded, since the tests compare the
    // sequence and not just the set.
    QList<quint32> EventiDi(int IdRes) const {
        QList<quint32> r;
        for (const auto& e : Eventi)
            if (e.second == IdRes)
                r.append(e.first);
        return r;
    }
    QStringList Testi;
};

TEST_P(TestLibStruttura, IlModelloCreaOgniTabellaEUnSecondoAvvioNonCambiaNulla) {
    // A model file that breaks a rule stops here, with the loader's own message.
    ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
    ASSERT_TRUE(Avvia()) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    // The trace table comes first, then the others in IdRes order.
    ASSERT_FALSE(Testi.isEmpty());
    // The first text shows the trace table ahead of all others. au_2025 is named by more than one
    // definition, yet must be created once.
    EXPECT_EQ(Testi.first(), QStringLiteral("Creazione tabella: log_trace"));
    EXPECT_EQ(Testi.last(), QStringLiteral("Analisi tabelle completata"));
    EXPECT_EQ(Testi.count(QStringLiteral("Creazione tabella: au_2025")), 1);
    EXPECT_EQ(EventiDi(495), (QList<quint32>{154, 150, 151}));
    // The position in the list is the IdRes, and places without a definition are skipped. A table
    // just created must already agree with its definition, or each start would rebuild it.
    for (int id = 0; id < int(ResInfoList->size()); ++id)
        if (EsisteIdRes(id)) {
            SCOPED_TRACE(id);
            EXPECT_EQ(VerificaStruttura(id), 0);
        }

    ASSERT_TRUE(EseguiSQL("insert into appunti (key1, descriz) values (\"RSSMRA80A01H501U\", \"nota\")"));
    // Events and dialogs of the first start are dropped, so that what follows speaks only of the
    // second.
    Eventi.clear();
    RisponditoreTest().Azzera();
    ASSERT_TRUE(Avvia());
    EXPECT_TRUE(Testi.filter(QStringLiteral("Creazione")).isEmpty());
    EXPECT_TRUE(Testi.filter(QStringLiteral("Ristrutturazione")).isEmpty());
    // A table already in order records 154 and 155 and nothing between them; the rebuild in the
    // next test records 152 and 153 there.
    EXPECT_EQ(EventiDi(498), (QList<quint32>{154, 155}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    // The row put in between the two starts is the proof that the table was not quietly made anew.
    EXPECT_EQ(Valore("select descriz from appunti"), QStringLiteral("nota"));
}

TEST_P(TestLibStruttura, DefinizioneCambiataRicostruisceTenendoLeRighe) {
    ASSERT_TRUE(CaricaModello());
    ASSERT_TRUE(Avvia());
    ASSERT_TRUE(EseguiSQL("insert into appunti (key1, descriz) values (\"A\", \"prima nota\")"));
    ASSERT_TRUE(EseguiSQL("insert into appunti (key1, descriz) values (\"B\", \"seconda\")"));

    // Longer key, a new column and the memo moved: the table differs and is rebuilt.
    ASSERT_TRUE(CambiaDefinizione("appunti.res", "[globale]\nFileDBF=appunti\n" + Col("key1", 1, "A", 30) +
                                                     Col("descriz", 2, "M") + Col("nuova", 3, "A", 5)));
    // Changing the definition does not touch the table: the difference stays until the next start
    // or an explicit rebuild.
    EXPECT_EQ(VerificaStruttura(498), 1);
    Eventi.clear();
    ASSERT_TRUE(Avvia());
    EXPECT_EQ(EventiDi(498), (QList<quint32>{154, 152, 153, 155}));
    EXPECT_EQ(VerificaStruttura(498), 0);
    EXPECT_EQ(Conta("select * from appunti"), 2);
    // Counting the rows is not enough, since a copy could keep them and lose the memo; its text is
    // read back too.
    EXPECT_EQ(Valore("select descriz from appunti where key1 = \"A\""), QStringLiteral("prima nota"));

    // The same rows survive the columns given in another order.
    ASSERT_TRUE(CambiaDefinizione("appunti.res", "[globale]\nFileDBF=appunti\n" + Col("key1", 1, "A", 30) +
                                                     Col("nuova", 2, "A", 5) + Col("descriz", 3, "M")));
    // The same columns with the same types still count as different when their order changes. Were
    // the rows copied by position, "seconda", seven characters, would land in nuova, which holds
    // five.
    EXPECT_EQ(VerificaStruttura(498), 1);
    ASSERT_TRUE(RistrutturaTabella(498, false, nullptr));
    EXPECT_EQ(VerificaStruttura(498), 0);
    EXPECT_EQ(Valore("select descriz from appunti where key1 = \"B\""), QStringLiteral("seconda"));
}

TEST_P(TestLibStruttura, OgniTipoSiRileggeComeLaDefinizione) {
    ASSERT_TRUE(CaricaModello());
    const QString testa =
        "[globale]\nFileDBF=tipi\n" + Col("key1", 1, "A", 16) + Col("testo", 2, "M") + Col("data", 3, "D");
    // The first entry is the starting table; each of the others departs from it in one column. As
    // the table is rebuilt at each step, the comparison is with the entry before: the second step,
    // for example, turns importo back from E to N and intero from S to $.
    const QString numeri[] = {
        Col("importo", 4, "N") + Col("intero", 5, "S") + Col("perc", 6, "$") + Col("esteso", 7, "E"),
        Col("importo", 4, "E") + Col("intero", 5, "S") + Col("perc", 6, "$") + Col("esteso", 7, "E"),
        Col("importo", 4, "N") + Col("intero", 5, "$") + Col("perc", 6, "$") + Col("esteso", 7, "E"),
        Col("importo", 4, "N") + Col("intero", 5, "S") + Col("perc", 6, "S") + Col("esteso", 7, "E"),
        Col("importo", 4, "N") + Col("intero", 5, "S") + Col("perc", 6, "$") + Col("esteso", 7, "N")};
    // Replaces the index with the frontispiece and one table of our own. Its definition is stored
    // in the next step, through the call that also loads the new index, so 150 is known from there
    // on.
    Memorizza(QStringLiteral("ZOV-2025.INF"),
              QStringLiteral("[3]\nFileRes=zov-2025-fr.res\n[150]\nFileRes=tipi.res\n"));
    ASSERT_TRUE(CambiaDefinizione(QStringLiteral("tipi.res"), testa + numeri[0]));
    ASSERT_TRUE(CreaTabellaDiPartenza(150, false, nullptr, 0));
    EXPECT_EQ(VerificaStruttura(150), 0);
    ASSERT_TRUE(EseguiSQL(
        "insert into tipi (key1, importo, intero, perc, esteso) values (\"A\", 1.5, 2, 3.5, 4.25)"));
    // Each change of a decimal type is seen, and rebuilt to.
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(CambiaDefinizione(QStringLiteral("tipi.res"), testa + numeri[i]));
        EXPECT_EQ(VerificaStruttura(150), 1);
        // On a table that exists but differs, this call rebuilds it; creating is only what it does
        // when the table is missing. The row inserted once must survive the four rebuilds.
        ASSERT_TRUE(CreaTabellaDiPartenza(150, false, nullptr, 0));
        EXPECT_EQ(VerificaStruttura(150), 0);
        EXPECT_EQ(Conta("select * from tipi"), 1);
    }
}

// A rebuild that fails halfway must leave neither a half-made table nor lost rows, and must not
// let the start-up continue.
TEST_P(TestLibStruttura, RicostruzioneFallitaRipristinaTabellaERighe) {
    ASSERT_TRUE(CaricaModello());
    ASSERT_TRUE(Avvia());
    // Two items of one list: key1 repeats, which the current index (key1, key2) allows.
    ASSERT_TRUE(EseguiSQL(
        "insert into distinte_2025 (key1, key2, descriz, importo) values (\"A\", \"r1\", \"uno\", 1)"));
    ASSERT_TRUE(EseguiSQL(
        "insert into distinte_2025 (key1, key2, descriz, importo) values (\"A\", \"r2\", \"due\", 2)"));
    // Without key2 in second place the new index is unique on key1: the rebuild fails at its last step.
    ASSERT_TRUE(CambiaDefinizione("2025-distinte.res",
                                  "[globale]\nFileDBF=distinte_2025\n" + Col("key1", 1, "A", 20) +
                                      Col("key42", 2, "A", 17) + Col("key2", 3, "A", 20) +
                                      Col("descriz", 4, "A", 100) + Col("importo", 5, "N")));
    Eventi.clear();
    // Both rows have key1 = A, which an index on key1 alone can't accept. The failure therefore
    // comes when the new table already exists and has been filled, the worst moment for putting
    // things back.
    EXPECT_FALSE(RistrutturaTabella(497, true, nullptr));
    // Only 152 is recorded; the successful rebuild above goes on to 153.
    EXPECT_EQ(EventiDi(497), (QList<quint32>{152}));
    // No transaction may stay open after the failure, or later statements would silently become
    // part of it.
    EXPECT_EQ(UniDB->StatoTransazione(), stNessunaTransazione);
    EXPECT_EQ(Conta("select * from distinte_2025"), 2);
    EXPECT_EQ(Valore("select descriz from distinte_2025 where key2 = \"r2\""), QStringLiteral("due"));
    // The old column order is back.
    TUniQuery* q = EseguiQuery("select * from distinte_2025");
    ASSERT_TRUE(q);
    // The new definition had key42 before key2, so this order shows that the old table is the one
    // in place, not the new one with the rows put back.
    EXPECT_EQ(q->NomiCampi(), (QStringList{"key1", "key2", "key42", "descriz", "importo"}));
    ChiudiQuery(q);
    // And the walk at start-up stops there: the tables after it are not even looked at.
    Eventi.clear();
    // The definition is still the faulty one, so the start-up meets the same failure. Tables are
    // taken in IdRes order, hence 498, right after 497, has no event.
    EXPECT_FALSE(Avvia());
    EXPECT_TRUE(EventiDi(498).isEmpty());
}

TEST_P(TestLibStruttura, RicostruzioneRifiutataDalLockDiUnAltraPostazione) {
    ASSERT_TRUE(AvviaSolo(498)) << MessaggiMostrati();
    ASSERT_TRUE(EseguiSQL("insert into appunti (key1, descriz) values (\"A\", \"x\")"));
    // A longer key makes a rebuild necessary; with the table already in order the lock would not
    // matter.
    ASSERT_TRUE(CambiaDefinizione("appunti.res", "[globale]\nFileDBF=appunti\n" + Col("key1", 1, "A", 30) +
                                                     Col("descriz", 2, "M")));
    // This process takes a user and computer different from the peer's, so that the lock counts as
    // held by somebody else.
    PrgConf.AppInfo.UserName = QStringLiteral("utenteB");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pcB");
    TLockPeer altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso("semaforo.txt"));
    ASSERT_EQ(altra.Comando(QStringLiteral("init")), 1);
    // The lock has to be held before the rebuild is tried. The peer names the table in capitals,
    // and it must still stop the rebuild of appunti.
    ASSERT_EQ(altra.Comando(QStringLiteral("start tbl APPUNTI Modifica")), lrPreso);

    // The wait window is closed without the lock: nothing is rebuilt, and the other
    // workstation's lock stays where it was.
    EXPECT_FALSE(RistrutturaTabella(498, false, nullptr));
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("LockForm")});
    EXPECT_EQ(VerificaStruttura(498), 1);
    EXPECT_EQ(Conta("select * from appunti"), 1);
    // The lock table is read while holding the semaphore, which is given back straight after the
    // read; the content already read is then examined at leisure.
    ASSERT_TRUE(Locks->CreaSemaforo(3000));
    ASSERT_TRUE(Locks->LeggiTabellaLocks());
    Locks->EliminaSemaforo(3000);
    EXPECT_EQ(Locks->FileLocks().ReadString(QStringLiteral("TBL_APPUNTI"), QStringLiteral("NomeUtente")),
              QStringLiteral("utenteA"));
    // The refusal must come without leaving a transaction open.
    EXPECT_EQ(UniDB->StatoTransazione(), stNessunaTransazione);
}

TEST_P(TestLibStruttura, TabellaMancanteESenzaMessaggi) {
    ASSERT_TRUE(AvviaSolo(498)) << MessaggiMostrati();
    ASSERT_TRUE(EseguiSQL("drop table appunti"));
    // A table that isn't there is reported in a dialog, but the result is the same -1 as for an
    // IdRes without definition: callers can't tell the two apart from the number.
    EXPECT_EQ(VerificaStruttura(498), -1);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().back().Testo.contains("Tabella non trovata: appunti"));
    EXPECT_EQ(VerificaStruttura(5), -1); // no definition

    Eventi.clear();
    // With false as second argument the rebuild succeeds without recording an event, while the
    // failed one above, called with true, recorded 152. The list is emptied first because creating
    // the tables has already recorded some.
    ASSERT_TRUE(RistrutturaTabella(495, false, nullptr));
    EXPECT_TRUE(Eventi.isEmpty());
}

TEST_P(TestLibStruttura, TransazioniAnnidateEAnnullate) {
    ASSERT_TRUE(EseguiSQL("create table t (a varchar(5))"));
    ASSERT_TRUE(InizioTransazione());
    ASSERT_TRUE(EseguiSQL("insert into t (a) values (\"x\")"));
    // The inner start answers true but opens no second level, so there is nothing to balance: one
    // FineTransazione closes the whole.
    ASSERT_TRUE(InizioTransazione()); // inside the open one: nothing changes
    EXPECT_EQ(UniDB->StatoTransazione(), stInizioTransazione);
    // Ending without ConsolidaTransazione undoes the work: the inserted row is gone. A caller that
    // forgets to consolidate loses its changes although this call answers true.
    ASSERT_TRUE(FineTransazione());
    EXPECT_EQ(UniDB->StatoTransazione(), stNessunaTransazione);
    EXPECT_EQ(Conta("select * from t"), 0);
    EXPECT_FALSE(ConsolidaTransazione());

    ASSERT_TRUE(InizioTransazione());
    ASSERT_TRUE(EseguiSQL("insert into t (a) values (\"y\")"));
    // Consolidating marks the transaction as completed but does not end it; the end that follows
    // is what returns the state to none, and this time the row stays.
    ASSERT_TRUE(ConsolidaTransazione());
    EXPECT_EQ(UniDB->StatoTransazione(), stTransazioneCompletata);
    ASSERT_TRUE(FineTransazione());
    EXPECT_EQ(Conta("select * from t"), 1);
}

TEST_P(TestLibStruttura, AggiornaTabellaUnaVoltaPerDataERecuperoNonESuccesso) {
    ASSERT_TRUE(AvviaSolo(498)) << MessaggiMostrati();
    ASSERT_TRUE(EseguiSQL("insert into appunti (key1, descriz) values (\"VECCHIO\", \"v\")"));
    ASSERT_TRUE(EseguiSQL("create table sorgente (key1 varchar(20), descriz text)"));
    ASSERT_TRUE(EseguiSQL("insert into sorgente (key1, descriz) values (\"NUOVO\", \"n\")"));
    // Opens the source anew at each call, so rows added in between are seen, and closes it itself:
    // the routine under test doesn't take over the query.
    auto aggiorna = [](const QString& Data) {
        TUniQuery* s = EseguiQuery("select * from sorgente");
        const bool r = AggiornaTabella("appunti", s, Data, nullptr);
        ChiudiQuery(s);
        return r;
    };
    // The content is replaced, not added to: the old row is gone. The date is written in the trace
    // table, where the next call compares it.
    ASSERT_TRUE(aggiorna("20250301000000"));
    EXPECT_EQ(Valore("select key1 from appunti"), QStringLiteral("NUOVO"));
    EXPECT_EQ(Valore("select descriz from log_trace where key1 = \"ImportaDati_appunti\""),
              QStringLiteral("20250301000000"));

    // Same or older date: nothing happens.
    ASSERT_TRUE(EseguiSQL("insert into sorgente (key1, descriz) values (\"ALTRO\", \"a\")"));
    // Dates are written year first, so 20250201000000 is older than the recorded 20250301000000.
    // Having nothing to do counts as success, and the single row left shows that the source's
    // second row was not taken.
    ASSERT_TRUE(aggiorna("20250301000000"));
    ASSERT_TRUE(aggiorna("20250201000000"));
    EXPECT_EQ(Conta("select * from appunti"), 1);
    ASSERT_TRUE(aggiorna("20250401000000"));
    EXPECT_EQ(Conta("select * from appunti"), 2);

    // A source that breaks the unique key: the rows come back, the backup stays, and it is no success.
    ASSERT_TRUE(EseguiSQL("insert into sorgente (key1, descriz) values (\"ALTRO\", \"doppio\")"));
    // The source now holds ALTRO twice, against a unique key. The caller must learn that the
    // update failed even though the old rows were recovered.
    EXPECT_FALSE(aggiorna("20250501000000"));
    EXPECT_EQ(Conta("select * from appunti"), 2);
    // The date stays at April's. Had May's been recorded, a second try with a corrected source
    // would be skipped as already done.
    EXPECT_EQ(Valore("select descriz from log_trace where key1 = \"ImportaDati_appunti\""),
              QStringLiteral("20250401000000"));
    const std::unique_ptr<QStringList> tabelle = GetListaTabelle(QString(), false);
    ASSERT_TRUE(tabelle);
    // Exactly one backup table, named imp_ and 17 digits: it is that of the failed update, so the
    // successful ones before it left none behind.
    EXPECT_EQ(tabelle->filter(QRegularExpression("^imp_\\d{17}$")).size(), 1);
}

TEST_P(TestLibStruttura, AggiornaTabellaSenzaDefinizionePrendeLaStrutturaDellaSorgente) {
    // The trace table alone: the target has no definition in the model.
    ASSERT_TRUE(CaricaModello() && CreaTabelleSpeciali()) << MessaggiMostrati();
    ASSERT_TRUE(EseguiSQL("create table riferimento (key1 varchar(5))"));
    ASSERT_TRUE(EseguiSQL("insert into riferimento (key1) values (\"OLD\")"));
    ASSERT_TRUE(EseguiSQL("create table consegnata (key1 varchar(10), valore decimal(15,5))"));
    ASSERT_TRUE(EseguiSQL("insert into consegnata (key1, valore) values (\"NUOVA\", 2.5)"));
    TUniQuery* s = EseguiQuery("select * from consegnata");
    // The target starts as one column of five characters. It ends with the source's columns, and
    // an index is made too.
    EXPECT_TRUE(AggiornaTabella("riferimento", s, "20250101000000", nullptr));
    ChiudiQuery(s);
    EXPECT_EQ(Valore("select key1 from riferimento"), QStringLiteral("NUOVA"));
    // Selecting the column by name is the check on the structure: without valore the query would
    // fail and Conta would give -1.
    EXPECT_EQ(Conta("select valore from riferimento"), 1);
    EXPECT_TRUE(UniDB->EsisteIndice(QStringLiteral("riferimento")));
    // A table that did not exist is made from the source as well.
    s = EseguiQuery("select * from consegnata");
    EXPECT_TRUE(AggiornaTabella("nuova", s, "20250101000000", nullptr));
    ChiudiQuery(s);
    EXPECT_EQ(Conta("select * from nuova"), 1);
}

TEST_P(TestLibStruttura, TabelleDiSistema) {
    // The second round finds the tables already there, and each routine must answer true in that
    // case as well.
    for (int giro = 0; giro < 2; ++giro) {
        EXPECT_TRUE(CreaTabellaVersioneApplicazione());
        EXPECT_TRUE(CreaTabellaImpostazioni());
        EXPECT_TRUE(CreaTabellaInfoPC());
        EXPECT_TRUE(CreaTabellaElencoImmobili());
        EXPECT_TRUE(CreaTabelleDiSistema());
    }
    // A second start with every table there writes no creation text at all.
    MostraSplash();
    // A marker text: any creation message would overwrite it, so finding it unchanged shows that
    // nothing was announced.
    SetSplashFormDescr(QStringLiteral("prima"));
    EXPECT_TRUE(CreaTabellaVersioneApplicazione() && CreaTabellaImpostazioni() && CreaTabellaInfoPC() &&
                CreaTabellaElencoImmobili() && CreaFileTabella(QStringLiteral("tbl_file_res")));
    EXPECT_EQ(SplashForm->LabelDescr->text(), QStringLiteral("prima"));
    ChiudiSplash();
    EXPECT_EQ(UniDB->GetListaCampiTabella(QStringLiteral("tbl_impostazioni_2025")).size(), 8);
    EXPECT_TRUE(UniDB->EsisteIndice(QStringLiteral("tbl_info_pc")));

    ASSERT_TRUE(AggiornaTabellaElencoImmobili("CF1", "<a/>", "20250101000000"));
    EXPECT_TRUE(EsisteElencoImmobili("CF1"));
    EXPECT_FALSE(EsisteElencoImmobili("CF2"));
    // Same date, so the call answers true but the stored text remains <a/>. A date one second
    // later is enough to replace it with <c/>.
    ASSERT_TRUE(AggiornaTabellaElencoImmobili("CF1", "<b/>", "20250101000000"));
    EXPECT_EQ(GetFileXMLElencoImmobili("CF1"), QStringLiteral("<a/>"));
    ASSERT_TRUE(AggiornaTabellaElencoImmobili("CF1", "<c/>", "20250101000001"));
    EXPECT_EQ(GetFileXMLElencoImmobili("CF1"), QStringLiteral("<c/>"));
}

TEST_P(TestLibStruttura, TabelleSpeciali) {
    ASSERT_TRUE(CaricaModello());
    ASSERT_TRUE(CreaTabelleSpeciali());
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("log_trace"), false));
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("tbl_elencoimm"), false));
    EXPECT_EQ(EventiDi(495), (QList<quint32>{154, 150, 151}));
    // The tables of the model are left for the later walk; here only those needed ahead of it are
    // made.
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("appunti"), false));
}

TEST_P(TestLibStruttura, VerificaIndiciRicreaSoloQuelloPerso) {
    ASSERT_TRUE(CaricaModello());
    ASSERT_TRUE(Avvia());
    // Removes only the index and leaves the table, the one kind of damage the check is meant to
    // mend.
    ASSERT_TRUE(UniDB->EliminaIndice(QStringLiteral("appunti")));
    EXPECT_FALSE(UniDB->EsisteIndice(QStringLiteral("appunti")));
    // A stored definition whose table does not exist is skipped.
    Memorizza(QStringLiteral("nessuna.res"), "[globale]\nFileDBF=nessuna\n" + Col("key1", 1, "A", 5));
    EXPECT_TRUE(VerificaIndici());
    EXPECT_TRUE(UniDB->EsisteIndice(QStringLiteral("appunti")));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("nessuna"), false));
}

TEST_P(TestLibStruttura, VincoliGiaPresentiNessunaLista) {
    ASSERT_TRUE(CaricaModello());
    ASSERT_TRUE(Avvia());
    ASSERT_TRUE(EseguiSQL("insert into appunti (key1, descriz) values (\"A\", \"x\")"));
    RisponditoreTest().Azzera();
    // With the constraints in place the check must stay silent: no window, no dialog and no row
    // touched.
    VerificaVincoliTabelle();
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(Conta("select * from appunti"), 1);

    // A table made without defaults gets them, keeps its rows and is listed.
    ASSERT_TRUE(EseguiSQL("create table senzadefault (key1 varchar(5), imp decimal(15,5))"));
    ASSERT_TRUE(EseguiSQL("insert into senzadefault (key1, imp) values (\"A\", 1.5)"));
    VerificaVincoliTabelle();
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    // The list names only the table that was changed; those already in order are left out, which
    // is why the text can be compared whole.
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo, "Lista tabelle ristrutturate\r\nsenzadefault");
    int vincoli = 0;
    EXPECT_TRUE(UniDB->GetNumeroVincoliTabella("senzadefault", vincoli));
    EXPECT_GT(vincoli, 0);
    EXPECT_EQ(Valore("select key1 from senzadefault"), QStringLiteral("A"));
    // The rebuild works through a copy with _bck_ in its name, which must be gone once it has
    // succeeded.
    const std::unique_ptr<QStringList> tabelle = GetListaTabelle(QString(), false);
    ASSERT_TRUE(tabelle);
    EXPECT_TRUE(tabelle->filter(QStringLiteral("_bck_")).isEmpty());
}

// The table is emptied and reloaded in one transaction: a reload that fails (here a trigger
// refuses every insert) leaves every row where it was, and no copy beside it.
TEST_P(TestLibStruttura, RistrutturaVincoliConRicaricaFallitaLasciaLeRighe) {
    ASSERT_TRUE(EseguiSQL("create table senzadefault (key1 varchar(5), imp decimal(15,5))"));
    ASSERT_TRUE(EseguiSQL("insert into senzadefault (key1, imp) values (\"A\", 1.5)"));
    ASSERT_TRUE(EseguiSQL("insert into senzadefault (key1, imp) values (\"B\", 2)"));
    // PostgreSQL needs a function and a trigger that calls it, SQLite a single statement. Both
    // refuse inserts only, so emptying the table still works and the failure falls on the reload.
    // They are created after the two rows, which they would have refused.
    const QStringList Trigger =
        IsPostgreSQL()
            ? QStringList{QStringLiteral(
                              "create function rifiuta_inserimento() returns trigger language plpgsql as "
                              "$$ begin raise exception 'inserimento rifiutato'; end $$"),
                          QStringLiteral(
                              "create trigger rifiuta before insert on senzadefault for each row execute "
                              "function rifiuta_inserimento()")}
            : QStringList{QStringLiteral("create trigger rifiuta before insert on senzadefault begin select "
                                         "raise(abort, 'inserimento rifiutato'); end")};
    for (const QString& t : Trigger) {
        // Run directly on the connection and not through EseguiSQL, so the text goes to the engine
        // as written for it.
        QSqlQuery q(UniDB->Connessione()->Db());
        ASSERT_TRUE(q.exec(t)) << q.lastError().text().toStdString();
    }
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RistrutturaVincoliTabella(QStringLiteral("senzadefault")));
    // Refused by the reload, not before it.
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Impossibile ristrutturare vincoli tabella: senzadefault")))
        << MessaggiMostrati();
    // The values are compared along with the keys, in the helper's format: a decimal comma and no
    // trailing zeros, so 1.5 in a column of five decimals reads 1,5.
    EXPECT_EQ(RigheTabella(QStringLiteral("senzadefault"), QStringLiteral("key1")),
              (QStringList{QStringLiteral("A|1,5"), QStringLiteral("B|2")}));
    EXPECT_FALSE(UniDB->Connessione()->InTransaction());
    const std::unique_ptr<QStringList> tabelle = GetListaTabelle(QString(), false);
    ASSERT_TRUE(tabelle);
    EXPECT_TRUE(tabelle->filter(QStringLiteral("_bck_")).isEmpty());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibStruttura);

// Neither reads a database: they run once, without one.
TEST(TestLibStrutturaSenzaDatabase, ConfrontaListaCampi) {
    // Names are compared without regard to case, while one character of length, a different
    // numeric type or a missing column each makes the lists differ.
    const TListaCampiDef a{{"Key1", tcText, 20}, {"imp", tcFloat, 0}};
    EXPECT_TRUE(ConfrontaListaCampi(a, TListaCampiDef{{"key1", tcText, 20}, {"IMP", tcFloat, 0}}));
    EXPECT_FALSE(ConfrontaListaCampi(a, TListaCampiDef{{"key1", tcText, 21}, {"imp", tcFloat, 0}}));
    EXPECT_FALSE(ConfrontaListaCampi(a, TListaCampiDef{{"key1", tcText, 20}, {"imp", tcExtended, 0}}));
    EXPECT_FALSE(ConfrontaListaCampi(a, TListaCampiDef{{"key1", tcText, 20}}));
}

TEST(TestLibStrutturaSenzaDatabase, ProgressoDellaRistrutturazioneNelloSplash) {
    MostraSplash();
    // One step of three is 33.3, shown as 33%. A total of 0 gives no percentage, so the text
    // appears alone and nothing is divided by zero.
    ProgressRistrutturazione(QStringLiteral("Copia"), 1, 3);
    EXPECT_EQ(SplashForm->LabelDescr->text(), QStringLiteral("Copia 33%"));
    ProgressRistrutturazione(QStringLiteral("Copia"), 1, 0);
    EXPECT_EQ(SplashForm->LabelDescr->text(), QStringLiteral("Copia"));
    ChiudiSplash();
}

// Before the start-up connection and after shutdown every routine gives its neutral result.
TEST(TestLibStrutturaSenzaSessione, RisultatiNeutri) {
    // The rest of the test means something only without a session; if one were left open by an
    // earlier test, these calls would act on its database.
    ASSERT_EQ(UniDB, nullptr);
    EXPECT_FALSE(InizioTransazione());
    EXPECT_FALSE(ConsolidaTransazione());
    // The answer is -1, not 0: without a session a table must not pass for one in order.
    EXPECT_EQ(VerificaStruttura(3), -1);
    EXPECT_FALSE(RistrutturaTabella(3, true, nullptr));
    // A real source, though an empty one, so that the false answer comes from the missing session
    // and not from a missing source.
    TVirtualTable sorgente;
    EXPECT_FALSE(AggiornaTabella(QStringLiteral("t"), &sorgente, QStringLiteral("20250101000000"), nullptr));
    EXPECT_FALSE(CreaTabelleDiPartenza(true, nullptr));
    EXPECT_FALSE(CreaFileTabella(QStringLiteral("tbl_file_res")));
    EXPECT_FALSE(CreaTabellaInfoPC());
    EXPECT_FALSE(EsisteFileTabella(QStringLiteral("a.res")));
    EXPECT_FALSE(CompattaDatabase());
}
