// Long reads walked by a dataset on both engines: rows come as the reader moves forward, a reader
// that goes back or searches still finds every row, writes of the same session and of others
// while a read is open run and change nothing the read gives, and a read closed or walked to its
// end holds no lock.

#include "tests/support/DatabaseTest.h"

#include <QSqlQuery>

namespace {

// More rows than a read takes at once: the rest stays to be stepped.
constexpr int RigheLettura = 1000;

} // namespace

class TestLibDBLettura : public DatabaseTest {
protected:
    void Prepara() override {
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create table righe (n integer, testo varchar(20))")));
        for (int Inizio = 1; Inizio <= RigheLettura; Inizio += 250) {
            QStringList Valori;
            for (int n = Inizio; n < Inizio + 250; ++n)
                Valori << QStringLiteral("(%1, \"r%1\")").arg(n);
            ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into righe (n, testo) values ") + Valori.join(u',')));
        }
    }
    // Every row, through a literal bound for the whole read.
    static TUniQuery* Apri() {
        return EseguiQuery(QStringLiteral("select n, testo from righe where testo <> \"nessuno\" order by n"));
    }
    // Walks forward to row Numero (1-based).
    static void VaiA(TDataSet& q, int Numero) {
        for (q.First(); q.RecNo() < Numero && !q.Eof();)
            q.Next();
        ASSERT_EQ(q.RecNo(), Numero);
    }
    static int N(const TDataSet& q) { return q.FieldByName(QStringLiteral("n"))->AsInteger(); }
    // The rest of the walk from the current row, checked against the rows as they were first read.
    static void ControllaResto(TDataSet& q, int Da) {
        int Atteso = Da;
        for (; !q.Eof(); q.Next(), ++Atteso) {
            ASSERT_EQ(N(q), Atteso);
            ASSERT_EQ(q.FieldByName(QStringLiteral("testo"))->AsString(), QStringLiteral("r%1").arg(Atteso));
        }
        EXPECT_EQ(Atteso, RigheLettura + 1);
    }
};

// The count is known before the walk; going back, jumping, searching and reading a row behind
// the walk give the rows they gave before; two reads of the same text walk apart.
TEST_P(TestLibDBLettura, IndietroERicercaDopoUnaLetturaInAvanti) {
    TQueryAperta q(Apri());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->RecordCount(), RigheLettura);
    EXPECT_FALSE(q->IsEmpty());
    TQueryAperta Altra(Apri());
    ASSERT_TRUE(Altra);
    ASSERT_NO_FATAL_FAILURE(VaiA(*q, 600));
    ASSERT_NO_FATAL_FAILURE(VaiA(*Altra, 400));
    EXPECT_EQ(N(*q), 600);
    EXPECT_EQ(N(*Altra), 400);
    EXPECT_EQ(q->ValoreRiga(3, 0).toInt(), 3);
    EXPECT_EQ(q->RecNo(), 600);
    q->Prior();
    EXPECT_EQ(N(*q), 599);
    q->First();
    EXPECT_EQ(N(*q), 1);
    EXPECT_TRUE(q->Bof());
    ASSERT_TRUE(q->Locate(QStringLiteral("testo"), QStringLiteral("R900")));
    EXPECT_EQ(q->RecNo(), 900);
    q->Last();
    EXPECT_EQ(N(*q), RigheLettura);
    EXPECT_EQ(q->RecordCount(), RigheLettura);
    Altra->Next();
    ASSERT_NO_FATAL_FAILURE(ControllaResto(*Altra, 401));
}

// A walk that reads a different column at each row, and at every third row a column read on an
// earlier row: each read gives its own row's value, never one kept from a row passed.
TEST_P(TestLibDBLettura, ColonneDiverseAOgniRiga) {
    TQueryAperta q(Apri());
    ASSERT_TRUE(q);
    TCampo *n = q->FieldByName(QStringLiteral("n")), *testo = q->FieldByName(QStringLiteral("testo"));
    int Atteso = 1;
    for (q->First(); !q->Eof(); q->Next(), ++Atteso) {
        const QString Testo = QStringLiteral("r%1").arg(Atteso);
        if (Atteso % 3 == 0) {
            ASSERT_EQ(testo->AsString(), Testo);
            ASSERT_EQ(n->AsInteger(), Atteso);
            ASSERT_EQ(testo->Value().toString(), Testo);
        } else if (Atteso % 2 == 0) {
            ASSERT_EQ(n->Value().toInt(), Atteso);
        } else {
            ASSERT_EQ(testo->AsString(), Testo);
        }
    }
    EXPECT_EQ(Atteso, RigheLettura + 1);
}

// Writes, a definition and a transaction of the same session while a read is open: each runs,
// and the read goes on with the rows as they were when it began.
TEST_P(TestLibDBLettura, ScrittureDellaStessaSessioneDuranteLaLettura) {
    TQueryAperta q(Apri());
    ASSERT_TRUE(q);
    ASSERT_NO_FATAL_FAILURE(VaiA(*q, 300));
    EXPECT_TRUE(EseguiSQL(QStringLiteral("update righe set testo = \"cambiato\"")));
    EXPECT_TRUE(EseguiSQL(QStringLiteral("delete from righe where n > 500")));
    EXPECT_TRUE(EseguiSQL(QStringLiteral("create table altra (n integer)")));
    UniDB->Connessione()->StartTransaction();
    EXPECT_TRUE(EseguiSQL(QStringLiteral("insert into righe (n, testo) values (5000, \"nuova\")")));
    UniDB->Connessione()->Commit();
    EXPECT_EQ(q->RecordCount(), RigheLettura);
    ASSERT_NO_FATAL_FAILURE(ControllaResto(*q, 300));
    EXPECT_EQ(RigheQuery(QStringLiteral("select count(*), max(n) from righe")), QStringList{"501|5000"});
}

// Another workstation writes while a read is open, then this session writes: neither waits, and
// the read gives its rows unchanged.
TEST_P(TestLibDBLettura, LetturaApertaNonFermaLeScritture) {
    TQueryAperta q(Apri());
    ASSERT_TRUE(q);
    ASSERT_NO_FATAL_FAILURE(VaiA(*q, 300));
    auto Altra = NuovaConnessione();
    Altra->ImpostaTimeoutLock(200);
    Altra->StartTransaction();
    Esegui(*Altra, QStringLiteral("update righe set testo = 'altro' where n > 100"));
    Esegui(*Altra, QStringLiteral("insert into righe (n, testo) values (3000, 'altra')"));
    Altra->Commit();
    UniDB->Connessione()->ImpostaTimeoutLock(200);
    EXPECT_TRUE(EseguiSQL(QStringLiteral("update righe set testo = \"mio\" where n = 1")));
    ASSERT_NO_FATAL_FAILURE(ControllaResto(*q, 300));
    EXPECT_EQ(RigheQuery(QStringLiteral("select testo from righe where n in (1, 2, 3000) order by n")),
              (QStringList{"mio", "r2", "altra"}));
}

// A read closed half way, or walked to its end and left open, holds nothing: the table can be
// dropped by the same session, and on SQLite another connection empties the write-ahead log,
// which an open read would keep.
TEST_P(TestLibDBLettura, LetturaChiusaOFinitaNonTieneBlocchi) {
    auto LogSvuotato = [this] {
        if (Motore() != mdSQLite)
            return true;
        auto Altra = NuovaConnessione();
        Altra->ImpostaTimeoutLock(100);
        Esegui(*Altra, QStringLiteral("update righe set testo = 'altro' where n = 1"));
        QSqlQuery c(Altra->Db());
        // The first column is 1 when a reader kept the log from being emptied.
        return c.exec(QStringLiteral("pragma wal_checkpoint(truncate)")) && c.next() && c.value(0).toInt() == 0;
    };
    TQueryAperta q(Apri());
    ASSERT_TRUE(q);
    ASSERT_NO_FATAL_FAILURE(VaiA(*q, 300));
    if (Motore() == mdSQLite) {
        EXPECT_FALSE(LogSvuotato());
    }
    q.Chiudi();
    EXPECT_TRUE(LogSvuotato());

    TQueryAperta Finita(Apri());
    ASSERT_TRUE(Finita);
    while (!Finita->Eof())
        Finita->Next();
    EXPECT_EQ(Finita->RecNo(), RigheLettura);
    EXPECT_TRUE(LogSvuotato());
    EXPECT_TRUE(EseguiSQL(QStringLiteral("drop table righe")));
    EXPECT_EQ(N(*Finita), RigheLettura);
}

// A connection that selects its database again, as it does after it was lost, keeps the rows its
// open reads had still to give.
TEST_P(TestLibDBLettura, ConnessioneRiapertaDuranteLaLettura) {
    auto c = NuovaConnessione();
    const TUniConnection::TRisultato r = c->Apri({QStringLiteral("select n from righe order by n"), {}}, true);
    ASSERT_TRUE(r.Sorgente);
    c->ImpostaDatabase(NomeDatabase());
    ASSERT_EQ(r.Sorgente->NumeroRighe(), RigheLettura);
    EXPECT_EQ(r.Sorgente->Valore(RigheLettura - 1, 0).toInt(), RigheLettura);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBLettura);
