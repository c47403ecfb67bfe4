// Statements, queries and tables through the global routines, on both engines: unsafe text,
// lock time-out retry, table locks and the registry of open datasets.

#include "tests/support/DatabaseTest.h"

#include <QSqlDriver>
#include <QTimer>
#include <map>
#include <sqlite3.h>
#include <type_traits>

namespace {

int ContaRighe(const QString& SQL) {
    TUniQuery* q = EseguiQuery(SQL);
    if (!q)
        return -1;
    const int n = q->RecordCount();
    ChiudiQuery(q);
    return n;
}

// A lock manager that records what it is asked and can refuse.
class TGestoreLockProva : public TGestoreLockTabelle {
public:
    bool StartLockNomeTabella(const QString& NomeTabella, const QString& InfoLock,
                              bool AbortLockOp) override {
        Richieste << QStringLiteral("start %1 [%2] %3").arg(NomeTabella, InfoLock).arg(AbortLockOp);
        return Concedi;
    }
    bool EndLockNomeTabella(const QString& NomeTabella) override {
        Richieste << QStringLiteral("end ") + NomeTabella;
        return true;
    }
    QStringList Richieste;
    bool Concedi = true;
};

class TGestoreInstallato {
public:
    TGestoreInstallato() { FPrecedente = ImpostaGestoreLockTabelle(&Gestore); }
    ~TGestoreInstallato() { ImpostaGestoreLockTabelle(FPrecedente); }
    TGestoreLockProva Gestore;

private:
    TGestoreLockTabelle* FPrecedente;
};

} // namespace

class TestLibDBComandi : public DatabaseTest {
protected:
    // The statements the engine holds for this connection whose text starts with Prefisso, each
    // with what tells one prepared again: on PostgreSQL when it was prepared, on SQLite how many
    // times it ran since it was.
    std::map<QString, qint64> Preparate(const QString& Prefisso) {
        std::map<QString, qint64> r;
        if (IsPostgreSQL()) {
            TQueryAperta q(EseguiQuery(QStringLiteral(
                "select statement, (extract(epoch from prepare_time) * 1000000)::bigint from pg_prepared_statements")));
            if (!q)
                return {{QString(), -1}};
            for (q->First(); !q->Eof(); q->Next())
                if (q->Fields(0)->AsString().startsWith(Prefisso))
                    r[q->Fields(0)->AsString()] = q->Fields(1)->AsString().toLongLong();
        } else {
            const QVariant h = UniDB->Connessione()->Db().driver()->handle();
            sqlite3* Db = *static_cast<sqlite3* const*>(h.data());
            for (sqlite3_stmt* s = sqlite3_next_stmt(Db, nullptr); s; s = sqlite3_next_stmt(Db, s))
                if (const QString t = QString::fromUtf8(sqlite3_sql(s)); t.startsWith(Prefisso))
                    r[t] = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
        }
        return r;
    }

    void CreaAnagrafica() {
        ASSERT_TRUE(EseguiSQL(
            QStringLiteral("create table anagrafica (key1 varchar(16), cognome varchar(40), note text, "
                           "importo decimal(15,5), nascita date)")));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create unique index anagrafica_idx on anagrafica (key1)")));
        ASSERT_TRUE(EseguiSQL(
            QStringLiteral("insert into anagrafica (key1, cognome, note, importo, nascita) values "
                           "(\"RSSMRA80A01H501U\", \"Rossi\", \"Prima Nota\", 1.5, \"1980/01/01\")")));
    }
};

// Text that could end a literal early or add a statement is refused before it reaches the
// engine, without a message, and changes nothing.
TEST_P(TestLibDBComandi, TestoNonSicuroNonCambiaNulla) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table t (k varchar(10), v varchar(60), n varchar(10))")));
    for (const char* k : {"1", "2"})
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into t (k, v, n) values (\"") + QLatin1String(k) +
                              QStringLiteral("\", \"x\", \"\")")));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(EseguiSQL(QStringLiteral("update t set n = \"x where 1=1"), {}, {}, false));
    EXPECT_FALSE(EseguiSQL(QStringLiteral("delete from t where v = 'x"), {}, {}, false));
    EXPECT_FALSE(EseguiSQL(QStringLiteral("delete from t; delete from t"), {}, {}, false));
    EXPECT_EQ(EseguiQuery(QStringLiteral("select * from t where v = \"x"), false, {}, false), nullptr);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from t where n = \"\"")), 2);
}

// Values written through the program's text reach the table exactly as written, whatever quotes
// and signs they hold; a statement the engine refuses is reported in the session's text, its
// values masked.
TEST_P(TestLibDBComandi, ValoriDelTestoDelProgrammaScrittiComeSono) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table t (k integer, v varchar(60))")));
    const QString Valori[] = {QStringLiteral("D'Amico"), QStringLiteral("x\" or \"1\"=\"1"),
                              QStringLiteral("';--/*?#[]"), QStringLiteral(""), QStringLiteral("''\"\""),
                              QStringLiteral("Perché €")};
    for (int i = 0; i < int(std::size(Valori)); ++i)
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into t (k, v) values (%1, ").arg(i) + Letterale(Valori[i]) +
                              u')'))
            << Valori[i].toStdString();
    TQueryAperta q(EseguiQuery(QStringLiteral("select k, v from t order by k")));
    ASSERT_TRUE(q);
    ASSERT_EQ(q->RecordCount(), int(std::size(Valori)));
    for (q->First(); !q->Eof(); q->Next())
        EXPECT_EQ(q->Fields(1)->AsString(), Valori[q->Fields(0)->AsInteger()]);

    // Each value is found by a query that carries it, and that query answers its text in the
    // session's form and the table it edits, as reports and saves ask of it.
    for (int i = 0; i < int(std::size(Valori)); ++i) {
        const QString Lettura = QStringLiteral("select k, v from t where v = ") + Letterale(Valori[i]);
        TQueryAperta p(EseguiQuery(Lettura));
        ASSERT_TRUE(p) << Valori[i].toStdString();
        ASSERT_EQ(p->RecordCount(), 1) << Valori[i].toStdString();
        EXPECT_EQ(p->Fields(0)->AsInteger(), i);
        EXPECT_EQ(p->SQL(), PreparaTestoSQL(Lettura));
        EXPECT_EQ(p->NomeTabellaAggiornamento(), QStringLiteral("t"));
    }

    RisponditoreTest().Azzera();
    EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into t (k, nessuna) values (1, \"segreto\")")));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const QString Report = RisponditoreTest().Dialoghi()[0].Testo;
    EXPECT_TRUE(Report.contains(QStringLiteral("SQL: insert into t (k, nessuna) values (1, '?')")))
        << Report.toStdString();
    EXPECT_FALSE(Report.contains(QStringLiteral("segreto"))) << Report.toStdString();
}

TEST_P(TestLibDBComandi, AttesaDelBloccoDiUnAltraConnessione) {
    CreaAnagrafica();
    auto Altra = NuovaConnessione();
    Altra->StartTransaction();
    Esegui(*Altra, QStringLiteral("update anagrafica set cognome = 'Altro' where key1 = 'RSSMRA80A01H501U'"));
    // The other workstation runs on this thread: it commits only while the wait before the retry
    // lets messages run, after the statement has run into the lock time-out (a short one: its
    // length is not what this case checks).
    UniDB->Connessione()->ImpostaTimeoutLock(50);
    QTimer::singleShot(300, [&] { Altra->Commit(); });

    const bool InTransazione = IsPostgreSQL();
    if (InTransazione) {
        UniDB->Connessione()->StartTransaction();
        ASSERT_TRUE(
            EseguiSQL(QStringLiteral("insert into anagrafica (key1, cognome) values (\"B\", \"Prima\")")));
    }
    EXPECT_TRUE(
        EseguiSQL(QStringLiteral("update anagrafica set importo = 7 where key1 = \"RSSMRA80A01H501U\"")));
    EXPECT_GE(UltimoNumeroTentativiLock(), 1);
    if (InTransazione)
        UniDB->Connessione()->Commit();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    // Both the statement before the wait and the retried one are committed.
    auto Verifica = NuovaConnessione();
    const auto r =
        Verifica->Apri({QStringLiteral("select cognome, importo from anagrafica order by key1"), {}});
    ASSERT_EQ(r.Righe.size(), InTransazione ? 2 : 1);
    EXPECT_DOUBLE_EQ(r.Righe.last()[1].toDouble(), 7.0);
    EXPECT_EQ(r.Righe.last()[0].toString(), QStringLiteral("Altro"));
    if (InTransazione) {
        EXPECT_EQ(r.Righe.first()[0].toString(), QStringLiteral("Prima"));
    }
}

// Where the engine takes a transaction's key together with its start, the key is held from the
// first statement: another session cannot take it meanwhile. A key another session holds is then
// waited for, and the work runs once it is let go. (An SQLite transaction keeps every other writer
// out from its start: it has no key to take.)
TEST_P(TestLibDBComandi, UnaTransazioneSullaChiaveLaTieneDallInizioEAttendeChiLaTiene) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "una transazione SQLite esclude ogni altra scrittura dal suo inizio";
    CreaAnagrafica();
    // A quote in it: the key goes to the server as a literal.
    const QString Chiave = QStringLiteral("distinta anagrafica 'RP' 1");
    auto Altra = NuovaConnessione();
    ASSERT_TRUE(UniDB->InTransazioneSuChiave(Chiave, QStringLiteral("Prova"), [&] {
        EXPECT_FALSE(Altra->StartTransaction(Chiave));
        Altra->Rollback();
        return EseguiSQL(QStringLiteral("insert into anagrafica (key1) values (\"A1\")"));
    }));
    // Let go with the commit, the key is the other session's to take; and this one waits for it.
    ASSERT_TRUE(Altra->StartTransaction(Chiave));
    UniDB->Connessione()->ImpostaTimeoutLock(50);
    QTimer::singleShot(300, [&] { Altra->Commit(); });
    EXPECT_TRUE(UniDB->InTransazioneSuChiave(Chiave, QStringLiteral("Prova"), [&] {
        EXPECT_FALSE(Altra->InTransaction());
        return EseguiSQL(QStringLiteral("insert into anagrafica (key1) values (\"A2\")"));
    }));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from anagrafica where key1 in (\"A1\", \"A2\")")), 2);
}

TEST_P(TestLibDBComandi, InTransazioneUnErroreNonAnnullaIlLavoroFatto) {
    CreaAnagrafica();
    UniDB->Connessione()->StartTransaction();
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into anagrafica (key1) values (\"A1\")")));
    EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into tabella_inesistente (a) values (1)"), {}, {}, false));
    EXPECT_TRUE(UniDB->Connessione()->InTransaction());
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into anagrafica (key1) values (\"A2\")")));
    UniDB->Connessione()->Commit();
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from anagrafica")), 3);
}

// In an undivided transaction a failed statement ends it, on either engine: nothing it wrote is
// kept, not even what came before the failure, nor is it undone back to a savepoint set before the
// transaction became undivided and then carried on; every later statement is refused, and the
// commit rolls it back and says so. The next transaction is a sound one again.
TEST_P(TestLibDBComandi, InUnaTransazioneIndivisaUnErroreLaAnnullaTutta) {
    CreaAnagrafica();
    TUniConnection* c = UniDB->Connessione();
    const auto Inserisci = [](const char* Chiave) {
        return EseguiSQL(QStringLiteral("insert into anagrafica (key1) values (\"%1\")").arg(QLatin1String(Chiave)),
                         {}, {}, false);
    };
    c->StartTransaction();
    ASSERT_TRUE(Inserisci("A0"));
    {
        const TUniConnection::TTransazioneIndivisa Indivisa(*c);
        ASSERT_TRUE(Inserisci("A1"));
        EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into tabella_inesistente (a) values (1)"), {}, {}, false));
        EXPECT_FALSE(Inserisci("A2"));
        EXPECT_EQ(EseguiQuery(QStringLiteral("select * from anagrafica"), false, {}, false), nullptr);
    }
    EXPECT_FALSE(Inserisci("A3"));
    EXPECT_TRUE(c->InTransaction());
    EXPECT_THROW(c->Commit(), EUniError);
    EXPECT_FALSE(c->InTransaction());
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from anagrafica")), 1);

    c->StartTransaction();
    {
        const TUniConnection::TTransazioneIndivisa Indivisa(*c);
        ASSERT_TRUE(Inserisci("A4"));
    }
    ASSERT_TRUE(Inserisci("A5"));
    c->Commit();
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from anagrafica")), 3);
}

// Statements that differ only in their values are prepared once on the connection: the engine
// holds one statement for the shape of 300 inserts. Inside one transaction each of them runs
// under a savepoint moved past it, far beyond the engine's cache of 64 subtransactions, and the
// failures among them (a unique key, a missing table) undo only themselves.
TEST_P(TestLibDBComandi, UnaPreparazionePerFormaEUnSavepointPerScrittura) {
    CreaAnagrafica();
    const QString Forma = QStringLiteral("insert into anagrafica (key1, cognome, importo, nascita) values (");
    UniDB->Connessione()->StartTransaction();
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(EseguiSQL(Forma + QStringLiteral("\"K%1\", \"D'Amico %1\", %2, \"2001/02/%3\")")
                                          .arg(i)
                                          .arg(i * 0.5)
                                          .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))));
        if (i % 50 == 0) {
            EXPECT_FALSE(EseguiSQL(Forma + QStringLiteral("\"K0\", \"doppio\", 1, \"2001/02/01\")"), {}, {}, false));
            EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into nessuna (a) values (1)"), {}, {}, false));
        }
    }
    UniDB->Connessione()->Commit();
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from anagrafica where cognome like \"D'Amico%\"")), 300);

    // The statements the engine holds for this connection with the insert's shape.
    EXPECT_EQ(Preparate(Forma).size(), 1u);
}

// A recompute sends some 80 different statements per return, the same ones for the next return:
// more than a few dozen stay prepared from one round to the next, none prepared again; past what
// the connection keeps, the first prepared are given back to the engine and still run when they
// come again.
TEST_P(TestLibDBComandi, LeIstruzioniDiUnGiroRestanoPreparatePerIlSuccessivo) {
    CreaAnagrafica();
    const auto Giro = [](int Quante) {
        for (int i = 0; i < Quante; ++i) {
            TQueryAperta q(EseguiQuery(QStringLiteral("select count(*) + %1 as giro_%1 from anagrafica").arg(i)));
            if (!q || q->Fields(0)->AsInteger() != i + 1)
                return false;
        }
        return true;
    };
    const QString Prefisso = QStringLiteral("select count(*) + ");
    ASSERT_TRUE(Giro(100));
    const std::map<QString, qint64> Prima = Preparate(Prefisso);
    ASSERT_EQ(Prima.size(), 100u);
    ASSERT_TRUE(Giro(100));
    const std::map<QString, qint64> Dopo = Preparate(Prefisso);
    ASSERT_EQ(Dopo.size(), 100u);
    for (const auto& [Testo, Segno] : Dopo)
        EXPECT_EQ(Segno, IsPostgreSQL() ? Prima.at(Testo) : Prima.at(Testo) + 1) << Testo.toStdString();

    ASSERT_TRUE(Giro(TDialettoDB::IstruzioniTenute + 20));
    EXPECT_LE(Preparate(Prefisso).size(), size_t(TDialettoDB::IstruzioniTenute));
    ASSERT_TRUE(Giro(TDialettoDB::IstruzioniTenute + 20));
}

TEST_P(TestLibDBComandi, ErroriDiEseguiQueryMostratiSoloSeRichiesto) {
    EXPECT_EQ(EseguiQuery(QStringLiteral("selec * fro nulla"), false, {}, false), nullptr);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(EseguiQuery(QStringLiteral("selec * from nulla where a = \"segreto\"")), nullptr);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const QString Testo = RisponditoreTest().Dialoghi()[0].Testo;
    EXPECT_TRUE(Testo.contains(QStringLiteral("EseguiQuery"))) << Testo.toStdString();
    EXPECT_TRUE(Testo.contains(QStringLiteral("SQL: selec * from nulla"))) << Testo.toStdString();
    // Values stay out of the report unless SQL debugging is on.
    EXPECT_FALSE(Testo.contains(QStringLiteral("segreto"))) << Testo.toStdString();
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
}

TEST_P(TestLibDBComandi, ReExecuteRifiutaUnaTabellaInMemoria) {
    TVirtualTable v;
    try {
        ReExecuteDataSetOnError(&v);
        FAIL() << "nessuna eccezione";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DataSet non valido: TVirtualTable")));
    }
    EXPECT_EQ(UltimoNumeroTentativiLock(), 0);
    ReExecuteDataSetOnError(nullptr);
}

TEST_P(TestLibDBComandi, LockDelleTabelle) {
    CreaAnagrafica();
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table #lavoro (a varchar(5))")));
    TGestoreInstallato g;

    // A locking query holds the table lock until it is given back.
    TUniQuery* q = EseguiQuery(QStringLiteral("select * from anagrafica where key1 = \"X\""), true,
                               QStringLiteral("info"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(g.Gestore.Richieste, QStringList{QStringLiteral("start anagrafica [info] 0")});
    ChiudiQuery(q);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(g.Gestore.Richieste.last(), QStringLiteral("end anagrafica"));

    // Temporary tables and statements take none.
    g.Gestore.Richieste.clear();
    q = EseguiQuery(QStringLiteral("select * from #lavoro"), true);
    ASSERT_NE(q, nullptr);
    ChiudiQuery(q);
    EXPECT_TRUE(EseguiSQL(QStringLiteral("delete from anagrafica where key1 = \"X\""),
                          {QStringLiteral("anagrafica")}));
    EXPECT_TRUE(g.Gestore.Richieste.isEmpty());

    // A refused lock gives no dataset and leaves nothing registered.
    g.Gestore.Concedi = false;
    EXPECT_EQ(EseguiQuery(QStringLiteral("select * from anagrafica"), true), nullptr);
    EXPECT_EQ(LockTabella(QStringLiteral("anagrafica")), nullptr);
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
    g.Gestore.Concedi = true;

    // A failing query gives its lock back at once.
    g.Gestore.Richieste.clear();
    EXPECT_EQ(EseguiQuery(QStringLiteral("select nessuna from anagrafica"), true, {}, false), nullptr);
    EXPECT_EQ(g.Gestore.Richieste,
              (QStringList{QStringLiteral("start anagrafica [] 0"), QStringLiteral("end anagrafica")}));

    // LockTabella: the current taxpayer as information when none is given.
    g.Gestore.Richieste.clear();
    PrgConf.CurrDich.CodFiscEsteso = QStringLiteral("RSSMRA80A01H501U");
    TUniTable* t = LockTabella(QStringLiteral("anagrafica"), {}, true, true);
    PrgConf.CurrDich.CodFiscEsteso.clear();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RecordCount(), 1);
    UnlockTabella(t);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(g.Gestore.Richieste,
              (QStringList{QStringLiteral("start anagrafica [Codice fiscale: RSSMRA80A01H501U] 1"),
                           QStringLiteral("end anagrafica")}));
}

TEST_P(TestLibDBComandi, LockTabellaEUnlockTabellaCasiLimite) {
    CreaAnagrafica();
    EXPECT_EQ(LockTabella(QString()), nullptr);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, QStringLiteral("Nome tabella non specificata"));

    RisponditoreTest().Azzera();
    EXPECT_EQ(LockTabella(QStringLiteral("inesistente")), nullptr);
    EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u);

    // A query is not given back through UnlockTabella: it stays open and registered.
    RisponditoreTest().Azzera();
    TUniQuery* q = EseguiQuery(QStringLiteral("select * from anagrafica"));
    ASSERT_NE(q, nullptr);
    UnlockTabella(q);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(UniDB->NumeroElementi(), 1);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              QStringLiteral("Errore UnlockTabella: Oggetto sconosciuto (TUniQuery)"));
    ChiudiQuery(q);

    TUniQuery* Nullo = nullptr;
    ChiudiQuery(Nullo);
    TUniTable* NessunaTabella = nullptr;
    UnlockTabella(NessunaTabella);
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
}

// The scope handle: the dataset closed and its table lock given back when the scope ends,
// normally or through an exception; a move hands both over without closing anything.
TEST_P(TestLibDBComandi, DataSetApertoChiudeERestituisceIlLockAllaFineDelloScope) {
    CreaAnagrafica();
    TGestoreInstallato g;
    const QString Lettura = QStringLiteral("select * from anagrafica");
    const QStringList Ciclo{QStringLiteral("start anagrafica [] 0"), QStringLiteral("end anagrafica")};
    {
        const TQueryAperta q(EseguiQuery(Lettura, true));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(UniDB->NumeroElementi(), 1);
        EXPECT_EQ(g.Gestore.Richieste, QStringList{Ciclo[0]});
    }
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
    EXPECT_EQ(g.Gestore.Richieste, Ciclo);

    // An exception leaves neither the dataset nor the lock behind, and a record left half-edited
    // is dropped with the dataset.
    g.Gestore.Richieste.clear();
    try {
        const TTabellaAperta t(LockTabella(QStringLiteral("anagrafica")));
        ASSERT_TRUE(t);
        t->First();
        t->Edit();
        t->FieldByName(QStringLiteral("cognome"))->SetAsString(QStringLiteral("Bianchi"));
        throw EUniError(QStringLiteral("interrotto"));
    } catch (const EUniError&) {
    }
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
    EXPECT_EQ(g.Gestore.Richieste,
              (QStringList{QStringLiteral("start anagrafica [] 0"), QStringLiteral("end anagrafica")}));
    EXPECT_EQ(RigheTabella(QStringLiteral("anagrafica"), QStringLiteral("key1")).value(0).section(u'|', 1, 1),
              QStringLiteral("Rossi"));

    // A failed open gives an empty handle, which closes nothing.
    g.Gestore.Richieste.clear();
    {
        const TQueryAperta q(EseguiQuery(QStringLiteral("select nessuna from anagrafica"), false, {}, false));
        EXPECT_FALSE(q);
    }
    EXPECT_TRUE(g.Gestore.Richieste.isEmpty());
}

TEST_P(TestLibDBComandi, DataSetApertoSiSpostaMaNonSiCopia) {
    static_assert(!std::is_copy_constructible_v<TQueryAperta> && !std::is_copy_assignable_v<TQueryAperta>);
    static_assert(std::is_nothrow_move_constructible_v<TQueryAperta>);
    CreaAnagrafica();
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table altra (a varchar(5))")));
    TGestoreInstallato g;

    TQueryAperta Primo(EseguiQuery(QStringLiteral("select * from anagrafica"), true));
    TUniQuery* Dataset = Primo;
    ASSERT_NE(Dataset, nullptr);
    TQueryAperta Secondo(std::move(Primo));
    EXPECT_EQ(Primo.get(), nullptr);
    EXPECT_EQ(Secondo.get(), Dataset);
    EXPECT_EQ(UniDB->NumeroElementi(), 1);
    EXPECT_TRUE(Secondo->Active());

    // Assigning over a handle closes what it held, and only that.
    Secondo = TQueryAperta(EseguiQuery(QStringLiteral("select * from altra"), true));
    EXPECT_EQ(UniDB->NumeroElementi(), 1);
    EXPECT_EQ(g.Gestore.Richieste,
              (QStringList{QStringLiteral("start anagrafica [] 0"), QStringLiteral("start altra [] 0"),
                           QStringLiteral("end anagrafica")}));

    // Closed early, or handed over to be closed by hand.
    Secondo.Chiudi();
    EXPECT_EQ(Secondo.get(), nullptr);
    EXPECT_EQ(g.Gestore.Richieste.last(), QStringLiteral("end altra"));
    TQueryAperta Terzo(EseguiQuery(QStringLiteral("select * from altra")));
    TUniQuery* Consegnato = Terzo.Rilascia();
    EXPECT_EQ(Terzo.get(), nullptr);
    EXPECT_EQ(UniDB->NumeroElementi(), 1);
    ChiudiQuery(Consegnato);
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
}

TEST_P(TestLibDBComandi, SvuotaTabella) {
    CreaAnagrafica();
    for (const char* k : {"B", "C"})
        ASSERT_TRUE(
            EseguiSQL(QStringLiteral("insert into anagrafica (key1) values (\"%1\")").arg(QLatin1String(k))));
    ASSERT_TRUE(InitDBMonitor());
    AbilitaDBMonitor(true);
    QStringList Inviati;
    DBMonitor->Osservatore = [&](const QString& s) { Inviati << s; };

    EXPECT_TRUE(SvuotaTabella(QStringLiteral("inesistente"), 0));
    EXPECT_TRUE(Inviati.filter(QStringLiteral("delete")).isEmpty());
    EXPECT_FALSE(SvuotaTabella(QStringLiteral("anagrafica"), -1));
    EXPECT_TRUE(SvuotaTabella(QStringLiteral("anagrafica"), 5));
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from anagrafica")), 3);
    EXPECT_TRUE(SvuotaTabella(QStringLiteral("anagrafica"), 1));
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from anagrafica")), 1);
    EXPECT_TRUE(SvuotaTabella(QStringLiteral("anagrafica"), 0));
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from anagrafica")), 0);
    FreeDBMonitor();
    EXPECT_EQ(DBMonitor, nullptr);
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
}

TEST_P(TestLibDBComandi, FilterSQL) {
    CreaAnagrafica();
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into anagrafica (key1) values (\"B\")")));
    TUniTable* t = LockTabella(QStringLiteral("anagrafica"), {}, false);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(UniDB->FilterSQL(t, QStringLiteral("key1 = 'b'")));
    t->Open();
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_TRUE(UniDB->FilterSQL(t, QString()));
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 2);
    UnlockTabella(t);

    // On a query the condition narrows the statement's own rows.
    TUniQuery* q = EseguiQuery(QStringLiteral("select key1 from anagrafica"));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(UniDB->FilterSQL(q, QStringLiteral("key1 like 'rss%'")));
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 1);
    ChiudiQuery(q);

    TVirtualTable* v = new TVirtualTable;
    UniDB->AggiungiElemento(v, true);
    EXPECT_FALSE(UniDB->FilterSQL(v, QStringLiteral("a = 1")));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(
        QStringLiteral("Funzione non disponibile in \"Tabella virtuale\"")));
    EXPECT_FALSE(UniDB->GetElemento(v)->LockAbilitato());
    UnlockTabella(v);
    EXPECT_EQ(v, nullptr);
    EXPECT_FALSE(UniDB->FilterSQL(nullptr, QString()));
}

TEST_P(TestLibDBComandi, ChiusuraConDatasetApertiLiSegnala) {
    CreaAnagrafica();
    TGestoreInstallato g;
    ASSERT_NE(EseguiQuery(QStringLiteral("select key1 from anagrafica")), nullptr);
    ASSERT_NE(LockTabella(QStringLiteral("anagrafica")), nullptr);
    ASSERT_EQ(UniDB->NumeroElementi(), 2);
    FreeConnessioneSQLServer(UniDB);
    EXPECT_EQ(UniDB, nullptr);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              QStringLiteral("Lista Items non vuota! Num. Items = 2\r\n"
                             "Query: select key1 from anagrafica\r\nTabella: anagrafica"));
    // The table's lock was given back when it was closed.
    EXPECT_EQ(g.Gestore.Richieste.last(), QStringLiteral("end anagrafica"));
}

TEST_P(TestLibDBComandi, IstruzioniRipetuteSeguonoLaFormaDellaTabella) {
    CreaAnagrafica();
    const QString Lettura = QStringLiteral("select * from anagrafica where key1 = \"RSSMRA80A01H501U\"");
    TUniQuery* q = EseguiQuery(Lettura);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->FieldCount(), 5);
    ChiudiQuery(q);
    // Another workstation changes the table; the statement prepared before still reads it right.
    auto Altra = NuovaConnessione();
    Esegui(*Altra, QStringLiteral("alter table anagrafica add extra varchar(3)"));
    q = EseguiQuery(Lettura);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->FieldCount(), 6);
    ChiudiQuery(q);
    // And inside a transaction, where a failed statement must not end it (on SQLite the
    // transaction holds the write lock, so no other connection changes the table meanwhile).
    if (!IsPostgreSQL())
        return;
    UniDB->Connessione()->StartTransaction();
    Esegui(*Altra, QStringLiteral("alter table anagrafica add altro varchar(3)"));
    q = EseguiQuery(Lettura);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->FieldCount(), 7);
    ChiudiQuery(q);
    EXPECT_TRUE(EseguiSQL(QStringLiteral("update anagrafica set extra = \"x\"")));
    UniDB->Connessione()->Commit();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST_P(TestLibDBComandi, Script) {
    int Righe = 0;
    EXPECT_TRUE(
        UniDB->EseguiScript(QStringLiteral("create table s (a varchar(5)); insert into s (a) values ('x;y'); "
                                           "insert into s (a) values ('z');"),
                            Righe, false, {}));
    EXPECT_EQ(Righe, 2);
    EXPECT_EQ(ContaRighe(QStringLiteral("select * from s where a = \"x;y\"")), 1);
    // A failing statement stops the script and is reported under the script's routine.
    EXPECT_FALSE(UniDB->EseguiScript(QStringLiteral("delete from s; delete from nessuna"), false, {}));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(QStringLiteral("EseguiScriptSQL")));
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(QStringLiteral("Script: ")));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBComandi);
