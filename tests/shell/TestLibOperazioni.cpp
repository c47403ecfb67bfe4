/*
 * Runs the trace log functions and the operation locks against a real database on each engine. The
 * fixture loads the model and makes sure the trace table exists, so each test starts with the
 * definition and the table in place. The tests write through the functions under test, then check
 * the result by reading back through them, by counting rows with SQL, or by rereading the lock
 * table. Two tests deliberately break that setup, one making reads fail and the other dropping the
 * definitions.
 */
#include "database/sessione/LibDB.h"
#include "database/lock/LibLockUtils.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibGlobals.h"
#include "shell/LibOperazioni.h"
#include "tests/support/ModelloTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

// The trace log on the model's own definition of its table, on both engines.

namespace {

class TestTraceLog : public TModelloTest {
protected:
    void Prepara() override {
        // A fatal failure in the base method returns from that method alone; without this wrapper
        // the setup would carry on with a half-prepared model.
        ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
        ASSERT_TRUE(CaricaModello());
        FTabella = GetNomeTabellaDaIdRes(495);
        ASSERT_FALSE(FTabella.isEmpty());
        if (!UniDB->EsisteTabella(FTabella, false)) {
            ASSERT_TRUE(EseguiSQL(QStringLiteral("create table ") + FTabella +
                                  QStringLiteral(" (key1 varchar(100), descriz varchar(250))")));
        }
    }

    int Righe(const QString& Identificativo) {
        TUniQuery* q =
            EseguiQuery(QStringLiteral("select * from ") + FTabella + QStringLiteral(" where key1 = \"") +
                        RaddoppiaVirgolette(Identificativo) + QStringLiteral("\""));
        // A failed query gives -1, so it cannot pass for a count of 0 in the test that expects no
        // rows.
        const int n = q ? q->RecordCount() : -1;
        ChiudiQuery(q);
        return n;
    }

    QString FTabella;
};

TEST_P(TestTraceLog, AMarkerIsWrittenOnceUpdatedReadAndDeleted) {
    const QString id = QStringLiteral("ImportaDati_tbgen_2025_comuni");
    EXPECT_FALSE(EsisteTraceLog(id));
    ASSERT_TRUE(ScriviTraceLog(id, QStringLiteral("20250101120000")));
    ASSERT_TRUE(ScriviTraceLog(id, QStringLiteral("20250202120000")));
    EXPECT_EQ(Righe(id), 1);
    EXPECT_TRUE(EsisteTraceLog(id));
    QString letto;
    LeggiTraceLog(id, letto);
    EXPECT_EQ(letto, QStringLiteral("20250202120000"));

    // A second marker, there to show that deleting the first leaves other rows alone.
    ASSERT_TRUE(ScriviTraceLog(QStringLiteral("altro"), QStringLiteral("x")));
    EXPECT_TRUE(CancellaTraceLog(id));
    EXPECT_FALSE(EsisteTraceLog(id));
    // The variable still holds the earlier text, so finding it empty proves that a read without a
    // match clears it.
    LeggiTraceLog(id, letto);
    EXPECT_TRUE(letto.isEmpty());
    // Deleting what is not there succeeds and touches nothing else.
    EXPECT_TRUE(CancellaTraceLog(id));
    EXPECT_TRUE(EsisteTraceLog(QStringLiteral("altro")));
}

TEST_P(TestTraceLog, IdentifiersAndTextsWithQuotesStayValues) {
    const QString id = QStringLiteral("D'ANGELO \"X\" fromfam25 RSSMRA");
    const QString testo = QStringLiteral("l'ultimo \"valore\" ; -- no");
    ASSERT_TRUE(ScriviTraceLog(id, testo));
    QString letto;
    LeggiTraceLog(id, letto);
    EXPECT_EQ(letto, testo);
    // The start of a stored identifier is no match: the whole value is compared.
    EXPECT_FALSE(EsisteTraceLog(QStringLiteral("D'ANGELO")));
    EXPECT_TRUE(CancellaTraceLog(id));
    EXPECT_EQ(Righe(id), 0);
}

TEST_P(TestTraceLog, AFailedReadIsNotTakenForAnAbsentMarker) {
    // The trace table becomes a view whose reads fail at run time while inserts still reach the
    // rows beneath: a writer that took the failed read for "absent" would add a row.
    const QString righe = FTabella + QStringLiteral("_righe");
    // The view takes over the table's name, so the table has to go first.
    ASSERT_TRUE(UniDB->EliminaTabella(FTabella));
    QStringList istruzioni{QStringLiteral("create table ") + righe +
                           QStringLiteral(" (key1 varchar(100), descriz varchar(250))")};
    if (IsPostgreSQL()) {
        // The division by zero is accepted when the view is created and raised when it is read.
        // PostgreSQL lets inserts through such a simple view without a trigger.
        istruzioni << QStringLiteral("create view ") + FTabella + QStringLiteral(" as select * from ") + righe +
                          QStringLiteral(" where 1 / 0 = 1");
    } else {
        // The smallest 64-bit integer has no positive counterpart (the largest is
        // 9223372036854775807), so abs overflows on reading. Here a view takes inserts only
        // through an "instead of" trigger.
        istruzioni << QStringLiteral("create view ") + FTabella + QStringLiteral(" as select * from ") + righe +
                          QStringLiteral(" where abs(-9223372036854775808) > 0")
                   << QStringLiteral("create trigger scrivi_traccia instead of insert on ") + FTabella +
                          QStringLiteral(" begin insert into ") + righe +
                          QStringLiteral(" values (new.key1, new.descriz); end");
    }
    QSqlQuery q(UniDB->Connessione()->Db());
    for (const QString& sql : istruzioni)
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    // Clears earlier messages, so the one found below comes from the failed write.
    RisponditoreTest().Azzera();

    EXPECT_FALSE(ScriviTraceLog(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(MessaggiMostrati().empty());
    EXPECT_FALSE(EsisteTraceLog(QStringLiteral("k")));
    // Counts on the table beneath, since a read through the view would fail.
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from ") + righe) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_P(TestTraceLog, WithoutTheTableDefinitionNothingIsDone) {
    // The table itself still exists; what makes every call refuse is the missing definition.
    FreeResInfoList();
    QString letto = QStringLiteral("vecchio");
    EXPECT_FALSE(ScriviTraceLog(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(EsisteTraceLog(QStringLiteral("k")));
    EXPECT_FALSE(CancellaTraceLog(QStringLiteral("k")));
    LeggiTraceLog(QStringLiteral("k"), letto);
    EXPECT_TRUE(letto.isEmpty());
}

TEST_P(TestTraceLog, OperationLocksAreNamedTableLocks) {
    PrgConf.AppInfo.UserName = QStringLiteral("utente");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pc");
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    ASSERT_TRUE(StartLockOperazione(QStringLiteral("Lock_Backup"),
                                    QStringLiteral("Backup in corso da utente"), true));
    // The semaphore is held just for the reread, which brings in the stored locks before they are
    // checked.
    ASSERT_TRUE(Locks->CreaSemaforo(3000));
    ASSERT_TRUE(Locks->LeggiTabellaLocks());
    Locks->EliminaSemaforo(3000);
    // The lock name becomes an upper-case section with a prefix: Lock_Backup is found under
    // TBL_LOCK_BACKUP.
    EXPECT_EQ(Locks->FileLocks().ReadString(QStringLiteral("TBL_LOCK_BACKUP"), QStringLiteral("Info")),
              QStringLiteral("Backup in corso da utente"));
    EXPECT_TRUE(EndLockOperazione(QStringLiteral("Lock_Backup")));
    ASSERT_TRUE(Locks->CreaSemaforo(3000));
    ASSERT_TRUE(Locks->LeggiTabellaLocks());
    Locks->EliminaSemaforo(3000);
    EXPECT_TRUE(Locks->FileLocks().Sezioni().empty());
    DoneLocks();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestTraceLog);

} // namespace
