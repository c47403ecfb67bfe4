// The session on both engines: databases, bad connection input, the lost connection.

#include "tests/support/DatabaseTest.h"

#include "database/backup/LibBackup.h"
#include "database/tabelle/LibCopiaTabellaDaDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {} // namespace

class TestLibDBSessione : public DatabaseTest {
protected:
    // The engine's own making of a database, without the session's look for it first.
    void CreaConIlDialetto(const QString& Nome) const {
        QSqlDatabase Db = UniDB->Connessione()->Db();
        UniDB->Connessione()->Dialetto().CreaDatabase(Parametri().Server, Db, Nome);
    }
};

TEST_P(TestLibDBSessione, CreaSelezionaEliminaDatabase) {
    const QString Altro = NomeDatabase() + QStringLiteral("_b");
    EXPECT_FALSE(EsisteDatabase(Altro));
    ASSERT_TRUE(CreaDatabase(Altro));
    EXPECT_TRUE(EsisteDatabase(Altro));
    EXPECT_TRUE(UniDB->GetListaDatabase().contains(Altro));

    // Selecting a database: what is created there is not in the first one.
    ASSERT_TRUE(ConnettiDatabase(Altro));
    EXPECT_EQ(GetNomeDatabase(), Altro);
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table solo_b (a varchar(5))")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into solo_b (a) values (\"x\")")));
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    EXPECT_EQ(EseguiQuery(QStringLiteral("select * from solo_b"), false, {}, false), nullptr);

    // Creating an existing database leaves it as it is.
    EXPECT_TRUE(CreaDatabase(Altro));
    ASSERT_TRUE(ConnettiDatabase(Altro));
    TUniQuery* q = EseguiQuery(QStringLiteral("select * from solo_b"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->RecordCount(), 1);
    ChiudiQuery(q);

    // The database in use cannot be dropped; another one can.
    EXPECT_FALSE(EliminaDatabase(Altro));
    EXPECT_TRUE(EsisteDatabase(Altro));
    ASSERT_TRUE(DisconnettiDatabase());
    EXPECT_EQ(GetNomeDatabase(), QStringLiteral("master"));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(EliminaDatabase(Altro));
    EXPECT_FALSE(EsisteDatabase(Altro));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'|').toStdString();
}

// The lists of databases offered to the user leave out the lock store and what a restore keeps
// beside a database while it swaps them, for every caller.
TEST_P(TestLibDBSessione, ListaDatabaseSenzaStoreNeCopieDiRipristino) {
    const QStringList Esclusi = {QStringLiteral("tempdb"),
                                 NomeDatabase() + QStringLiteral("_rip_202501011200001"),
                                 NomeDatabase() + QStringLiteral("_old_202501011200001")};
    for (const QString& n : Esclusi)
        ASSERT_TRUE(CreaDatabase(n)) << n.toStdString();
    QStringList DaProva;
    QString Errore;
    ASSERT_TRUE(ProvaConnessioneServer(Parametri(), Errore, &DaProva)) << Errore.toStdString();
    for (const QStringList& Lista : {UniDB->GetListaDatabase(), DaProva}) {
        EXPECT_TRUE(Lista.contains(NomeDatabase(), Qt::CaseInsensitive)) << Lista.join(u',').toStdString();
        for (const QString& n : Esclusi)
            EXPECT_FALSE(Lista.contains(n, Qt::CaseInsensitive)) << n.toStdString();
    }
    for (const QString& n : Esclusi.mid(1))
        EXPECT_TRUE(EliminaDatabase(n));
}

TEST_P(TestLibDBSessione, CreaDatabaseRifiutaNomiVuotiONonValidi) {
    const QStringList Prima = UniDB->GetListaDatabase();
    EXPECT_FALSE(CreaDatabase(QStringLiteral("   ")));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, QStringLiteral("Nome database non assegnato"));

    // A name from outside never reaches a statement or a path.
    for (const char* Nome : {"x; drop database postgres", "../fuori", "a\"b"}) {
        RisponditoreTest().Azzera();
        EXPECT_FALSE(CreaDatabase(QString::fromUtf8(Nome))) << Nome;
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome database non valido"))) << Nome;
        EXPECT_FALSE(EsisteDatabase(QString::fromUtf8(Nome)));
    }
    EXPECT_EQ(UniDB->GetListaDatabase(), Prima);
}

TEST_P(TestLibDBSessione, IdentitaEVersioni) {
    EXPECT_GT(UniDB->SPID(), 0);
    EXPECT_EQ(UniDB->NomeProvider(),
              IsPostgreSQL() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
    EXPECT_TRUE(VerificaVersioneSQLServer());
    EXPECT_TRUE(VerificaConnessioneSQLServer(Parametri()));
    EXPECT_TRUE(UniDB->CheckDatabaseCollate(NomeDatabase(), QStringLiteral("latin1_general_ci_as")));
    // Asked for another collation, the database still gets the case-insensitive one.
    EXPECT_TRUE(UniDB->ChangeDatabaseCollate(NomeDatabase(), QStringLiteral("SQL_Latin1_General_CP1_CI_AS")));
    EXPECT_TRUE(UniDB->CheckDatabaseCollate(NomeDatabase(), QStringLiteral("Latin1_General_CI_AS")));
}

TEST_P(TestLibDBSessione, ServerSconosciutoOCredenzialiErrate) {
    TDBParams p = Parametri();
    if (IsPostgreSQL()) {
        p.Server = QStringLiteral("pg:") + QDir::tempPath() + QStringLiteral("/nessun-server-zov");
    } else {
        p.Server = QDir::tempPath() + QStringLiteral("/cartella-zov-inesistente");
    }
    EXPECT_FALSE(VerificaConnessioneSQLServer(p));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    TUniDB* s = CreaConnessioneSQLServer(p);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("ConnettiAlServer")));
    if (!IsPostgreSQL()) {
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Cartella del server inesistente")));
    }

    if (IsPostgreSQL()) {
        RisponditoreTest().Azzera();
        TDBParams u = Parametri();
        u.Username = QStringLiteral("utente_zov_inesistente");
        u.Password = QStringLiteral("sbagliata");
        EXPECT_FALSE(VerificaConnessioneSQLServer(u));
        EXPECT_EQ(CreaConnessioneSQLServer(u), nullptr);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("utente_zov_inesistente")));
        // The password never appears in what is shown.
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("sbagliata")));
    }
}

// The server's refusals as the client library and the server word them, told in the user's words;
// a refusal of the login is told apart from a server that cannot be reached. A folder of SQLite
// databases words its own refusals already.
TEST(CausaConnessione, NelleParoleDellUtente) {
    const QString Pg = QStringLiteral("pg:/tmp/socket:5432");
    const struct {
        const char* Errore;
        const char* Causa;
        bool Accesso;
    } casi[] = {
        {"connection to server on socket \"/tmp/s/.s.PGSQL.5432\" failed: FATAL:  role \"sa\" does not exist",
         "Il server non conosce l'utente \"sa\".", true},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for "
         "user \"ufficio\"",
         "Il server ha rifiutato la password dell'utente \"ufficio\".", true},
        {"connection to server at \"127.0.0.1\", port 5432 failed: fe_sendauth: no password supplied",
         "Il server chiede una password e non ne è stata indicata nessuna.", true},
        {"FATAL:  Peer authentication failed for user \"ufficio\"",
         "Il server non riconosce l'utente del sistema operativo come utente \"ufficio\".", true},
        {"FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"ufficio\", database \"postgres\"",
         "Il server non accetta connessioni da questa postazione con l'utente \"ufficio\".", true},
        {"FATAL:  permission denied for database \"vareduz\"",
         "L'utente non ha il permesso di connettersi al database \"vareduz\".", true},
        {"connection to server on socket \"/tmp/s/.s.PGSQL.5432\" failed: FATAL:  database \"postgres\" does "
         "not exist",
         "Il database \"postgres\" non esiste sul server.", false},
        {"connection to server at \"127.0.0.1\", port 5999 failed: Connection refused\n\tIs the server running "
         "on that host and accepting TCP/IP connections?",
         "Il server non è raggiungibile: non è avviato, oppure non accetta connessioni a quell'indirizzo e "
         "porta.",
         false},
        {"connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or directory",
         "Il server non è raggiungibile: non è avviato, oppure non accetta connessioni a quell'indirizzo e "
         "porta.",
         false},
        {"could not translate host name \"ufficio.invalid\" to address: Name or service not known",
         "Il nome del server \"ufficio.invalid\" è sconosciuto.", false},
        {"FATAL:  il ruolo \"sa\" non esiste", "", false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Errore);
        const TCausaConnessione r = CausaConnessioneRifiutata(Pg, QString::fromUtf8(c.Errore));
        EXPECT_EQ(r.Testo, QString::fromUtf8(c.Causa));
        EXPECT_EQ(r.Accesso, c.Accesso);
    }
    const QString Cartella = QStringLiteral("La cartella del server /dati/ non può essere scritta: permesso negato.");
    EXPECT_EQ(CausaConnessioneRifiutata(QStringLiteral("/dati/"), Cartella).Testo, Cartella);
}

// A damaged file is told as such: its name, the restore, the newest backup of it (not of another
// database), and the engine's own words only under the message.
TEST_P(TestLibDBSessione, DatabaseIllegibileNonInterrompeLaSessione) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "un file di database esiste solo su SQLite";
    const QString Cartella = GetDirectoryBackup();
    ASSERT_TRUE(QDir().mkpath(Cartella));
    const QString Suo = QDir(Cartella).filePath(QStringLiteral("backup_velmor_rotto_1.bak"));
    const QString Altro = QDir(Cartella).filePath(QStringLiteral("backup_velmor_altro_2.bak"));
    ASSERT_TRUE(CreaDatabase(QStringLiteral("rotto")));
    ASSERT_TRUE(BackupDatabase(QStringLiteral("rotto"), Suo, QStringLiteral("n"), QStringLiteral("d"), true));
    ASSERT_TRUE(CreaDatabase(QStringLiteral("altro")));
    ASSERT_TRUE(BackupDatabase(QStringLiteral("altro"), Altro, QStringLiteral("n"), QStringLiteral("d"), true));
    const QString File = QDir(Parametri().Server).filePath(QStringLiteral("rotto.db"));
    for (const char* s : {"-wal", "-shm"})
        QFile::remove(File + QLatin1String(s));
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
    f.close();
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ConnettiDatabase(QStringLiteral("rotto")));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const TRichiestaDialogo d = RisponditoreTest().Dialoghi().front();
    EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
    EXPECT_TRUE(d.Testo.startsWith(QStringLiteral("Il database rotto è danneggiato"))) << d.Testo.toStdString();
    EXPECT_TRUE(d.Testo.contains(QStringLiteral("File: ") + File)) << d.Testo.toStdString();
    EXPECT_TRUE(d.Testo.contains(QStringLiteral("\"Ripristina database\" in Strumenti › Impostazioni › Modifica, pagina \"Backup e ripristino\"")));
    EXPECT_TRUE(d.Testo.contains(QStringLiteral("Backup più recente: ") + Suo)) << d.Testo.toStdString();
    EXPECT_FALSE(d.Testo.contains(QStringLiteral("not a database")));
    EXPECT_TRUE(d.Dettagli.contains(QStringLiteral("not a database"))) << d.Dettagli.toStdString();
    QFile::remove(Suo);
    QFile::remove(Altro);
    // The failed switch leaves the session on the database it had.
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    EXPECT_TRUE(EseguiSQL(QStringLiteral("create table ancora_qui (a varchar(2))")));
}

// A workstation that makes a database another one has just made (it looked before the other
// put it in place) uses the other's as made: same file or database, same content, nothing of its
// own left beside it.
TEST_P(TestLibDBSessione, UnaCreazioneCheTrovaIlDatabaseGiaFattoLoUsaSenzaToccarlo) {
    const QString Altro = NomeDatabase() + QStringLiteral("_b");
    ASSERT_TRUE(CreaDatabase(Altro));
    ASSERT_TRUE(ConnettiDatabase(Altro));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table del_vincitore (a varchar(5))")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into del_vincitore (a) values (\"x\")")));
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    const auto Impronta = [&] {
        if (IsPostgreSQL()) {
            TUniQuery* q =
                EseguiQuery(QStringLiteral("select oid from pg_database where datname = '") + Altro + u'\'');
            const QString Oid = q ? q->Fields(0)->AsString() : QString();
            ChiudiQuery(q);
            return QStringList{Oid};
        }
        const QDir Cartella(Parametri().Server);
        const QString File = Cartella.filePath(Altro + QStringLiteral(".db"));
        struct stat s {};
        ::stat(QFile::encodeName(File).constData(), &s);
        return QStringList{QString::number(s.st_ino), QString::fromLatin1(Sha256(LeggiFileTest(File))),
                           Cartella.entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u',')};
    };
    const QStringList Prima = Impronta();
    EXPECT_NO_THROW(CreaConIlDialetto(Altro));
    EXPECT_EQ(Impronta(), Prima);
    ASSERT_TRUE(ConnettiDatabase(Altro));
    TUniQuery* q = EseguiQuery(QStringLiteral("select a from del_vincitore"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->RecordCount(), 1);
    ChiudiQuery(q);
}

// A database that cannot be made for a reason of its own (here the disk refuses to grow the
// file) is reported, and neither it nor anything of the attempt is left in the folder.
TEST_P(TestLibDBSessione, UnaCreazioneFallitaNonLasciaNullaNellaCartella) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "un file di database esiste solo su SQLite";
    const QDir Cartella(Parametri().Server);
    const QStringList Prima = Cartella.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    rlimit Limite{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Limite), 0);
    const rlimit Piccolo{100, Limite.rlim_max};
    auto* Segnale = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Piccolo), 0);
    QString Errore;
    try {
        CreaConIlDialetto(QStringLiteral("disco_pieno"));
    } catch (const EUniError& e) {
        Errore = e.Messaggio();
    }
    setrlimit(RLIMIT_FSIZE, &Limite);
    std::signal(SIGXFSZ, Segnale);
    EXPECT_TRUE(Errore.startsWith(QStringLiteral("Impossibile creare il database disco_pieno: ")))
        << Errore.toStdString();
    EXPECT_EQ(Cartella.entryList(QDir::Files | QDir::Hidden, QDir::Name), Prima);
    EXPECT_FALSE(EsisteDatabase(QStringLiteral("disco_pieno")));
}

TEST_P(TestLibDBSessione, DatabaseInSolaLettura) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "un file di database esiste solo su SQLite";
    if (geteuid() == 0)
        GTEST_SKIP() << "l'utente root scrive anche i file in sola lettura";
    const QString Nome = QStringLiteral("solalettura");
    ASSERT_TRUE(CreaDatabase(Nome));
    const QString File = QDir(Parametri().Server).filePath(Nome + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::setPermissions(File, QFileDevice::ReadOwner));
    EXPECT_FALSE(ConnettiDatabase(Nome));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Database in sola lettura")));
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    QFile::setPermissions(File, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A server that restarted ended the connection while it is up again: the first statement after it
// connects again without asking. Only a server that refuses a new connection asks "Riprova" or
// "Annulla", saying why in the user's words.
TEST_P(TestLibDBSessione, ConnessionePersaRiconnetteUnaVoltaPrimaDiChiedere) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "SQLite non ha una connessione che il server possa chiudere";
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table t (a varchar(5))")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into t (a) values (\"x\")")));
    auto Altra = NuovaConnessione();
    auto Termina = [&] {
        Esegui(*Altra,
               QStringLiteral("select pg_terminate_backend(") + QString::number(UniDB->GetSPID()) + u')');
    };
    // A database takes its connections back from a session on another one.
    TUniConnection Server(CreaDialetto(mdPostgreSQL));
    Server.Connetti(Parametri().Server, Parametri().Username, Parametri().Password);
    auto Connessioni = [&](bool Ammesse) {
        Esegui(Server, QStringLiteral("alter database ") + NomeDatabase() + QStringLiteral(" allow_connections ") +
                           (Ammesse ? QStringLiteral("true") : QStringLiteral("false")));
    };

    Termina();
    TUniQuery* q = EseguiQuery(QStringLiteral("select * from t"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->RecordCount(), 1);
    ChiudiQuery(q);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();

    // "Annulla": the statement fails and is reported under its own routine.
    Connessioni(false);
    Termina();
    RisponditoreTest().AccodaRisultato(RispostaNo);
    EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into t (a) values (\"y\")")));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u) << TestiDialoghi().join(u'\n').toStdString();
    const TRichiestaDialogo& Domanda = RisponditoreTest().Dialoghi()[0];
    EXPECT_TRUE(Domanda.Testo.startsWith(QStringLiteral("Impossibile connettersi al server.")));
    EXPECT_TRUE(Domanda.Testo.contains(QStringLiteral("Nome database: ") + NomeDatabase()));
    EXPECT_TRUE(Domanda.Testo.contains(QStringLiteral("Tipo operazione: Execute")));
    EXPECT_TRUE(Domanda.Testo.contains(QStringLiteral("Motivo: Il database \"") + NomeDatabase() +
                                       QStringLiteral("\" non accetta connessioni.")))
        << Domanda.Testo.toStdString();
    EXPECT_EQ(Domanda.Pulsanti, (QStringList{QStringLiteral("Riprova"), QStringLiteral("Annulla")}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[1].Testo.contains(QStringLiteral("EseguiSQL")));
    // Said in Italian; the server's own text only among the details.
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[1].Testo.contains(
        QStringLiteral("Connessione al server persa.\r\nDettagli: ")))
        << RisponditoreTest().Dialoghi()[1].Testo.toStdString();

    // Once the server takes connections again, the next statement connects without asking.
    Connessioni(true);
    RisponditoreTest().Azzera();
    EXPECT_TRUE(EseguiSQL(QStringLiteral("insert into t (a) values (\"z\")")));
    EXPECT_EQ(RigheTabella(QStringLiteral("t"), QStringLiteral("a")), (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'\n').toStdString();
}

// The existence check kept ready on the connection answers for the connection that replaced a lost
// one, and sees tables made and dropped after it was first asked.
TEST_P(TestLibDBSessione, EsistenzaTabellaDopoRiconnessione) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "SQLite non ha una connessione che il server possa chiudere";
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table t (a varchar(5))")));
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("t"), false));
    auto Altra = NuovaConnessione();
    Esegui(*Altra, QStringLiteral("select pg_terminate_backend(") + QString::number(UniDB->GetSPID()) + u')');
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("T"), true)) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_TRUE(TestiDialoghi().isEmpty());
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("nuova"), false));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table nuova (a varchar(5))")));
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("nuova"), false));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table t")));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("t"), false));
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Tabella non trovata")));
}

// A server that does not come back: with nobody to answer, "Riprova" ends after a bounded number of
// attempts with a clear error. A catalog look-up goes through the same attempts (asked here to
// stop at the second question, sparing the attempts' pauses already sat through above), and a
// table look-up that failed is never reported as a missing table.
TEST_P(TestLibDBSessione, ConnessionePersaSenzaUtenteTentativiLimitati) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "SQLite non ha una connessione che il server possa chiudere";
    const QString Sparito = NomeDatabase() + QStringLiteral("_sparito");
    ASSERT_TRUE(CreaDatabase(Sparito));
    ASSERT_TRUE(ConnettiDatabase(Sparito));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table t (a varchar(5))")));
    auto Altra = NuovaConnessione();
    // The session's database goes, and its connection with it: no reconnection can succeed.
    Esegui(*Altra, QStringLiteral("drop database ") + Sparito + QStringLiteral(" with (force)"));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into t (a) values (\"x\")")));
    EXPECT_TRUE(
        DialogoMostrato(QStringLiteral("Connessione al server persa: nessuna risposta dopo 5 tentativi")))
        << TestiDialoghi().join(u'\n').toStdString();
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(100); // "Riprova"
    RisponditoreTest().AccodaRisultato(101); // "Annulla" once the new connection failed too
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("t"), true));
    const QStringList Testi = TestiDialoghi();
    ASSERT_EQ(Testi.size(), 3) << Testi.join(u'\n').toStdString();
    EXPECT_TRUE(Testi[0].contains(QStringLiteral("Tipo operazione: ServiceQuery"))) << Testi[0].toStdString();
    EXPECT_TRUE(Testi[1].contains(QStringLiteral("Tipo operazione: Connect"))) << Testi[1].toStdString();
    EXPECT_TRUE(Testi[2].contains(QStringLiteral("Connessione al server persa"))) << Testi[2].toStdString();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Tabella non trovata")));
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase())) << TestiDialoghi().join(u'\n').toStdString();
}

TEST_P(TestLibDBSessione, ConnessionePersaInTransazioneNonRipeteMezzoLavoro) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "SQLite non ha una connessione che il server possa chiudere";
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table t (a varchar(5))")));
    auto Altra = NuovaConnessione();
    UniDB->Connessione()->StartTransaction();
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into t (a) values (\"1\")")));
    Esegui(*Altra, QStringLiteral("select pg_terminate_backend(") + QString::number(UniDB->GetSPID()) + u')');
    // No question: the transaction is gone, repeating only the last statement would be wrong.
    RisponditoreTest().Azzera();
    EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into t (a) values (\"2\")")));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(QStringLiteral("EseguiSQL")));
    // Nor does any later statement run on a new connection, outside the transaction its caller
    // still believes open: until the caller ends it, every one fails, and a commit says so.
    EXPECT_TRUE(UniDB->Connessione()->InTransaction());
    EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into t (a) values (\"3\")")));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().back().Testo.contains(QStringLiteral("Connessione al server persa")));
    EXPECT_THROW(UniDB->Connessione()->Commit(), EUniError);
    EXPECT_FALSE(UniDB->Connessione()->InTransaction());
    TUniQuery* q = EseguiQuery(QStringLiteral("select * from t"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->RecordCount(), 0);
    ChiudiQuery(q);
}

TEST_P(TestLibDBSessione, SvuotaDatabaseSoloQuelloInUso) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table uno (a varchar(2))")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table due (a varchar(2))")));
    EXPECT_FALSE(UniDB->SvuotaDatabase(NomeDatabase() + QStringLiteral("_altro")));
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("uno"), false));
    EXPECT_TRUE(UniDB->SvuotaDatabase(NomeDatabase().toUpper()));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("uno"), false));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("due"), false));
}

TEST_P(TestLibDBSessione, DatabaseInesistenteLasciaQuelloInUso) {
    EXPECT_FALSE(ConnettiDatabase(QStringLiteral("zov_nessun_database")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("ConnettiDatabase")));
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    EXPECT_TRUE(EseguiSQL(QStringLiteral("create table ancora_qui (a varchar(2))")));
    EXPECT_FALSE(EsisteDatabase(QStringLiteral("zov_nessun_database")));
    // The session still counts among the database's users (what guards a restore).
    if (IsPostgreSQL())
        EXPECT_EQ(UniDB->GetNumeroUtentiConnessi(QString()), 1);
    else
        EXPECT_EQ(RigheQuery(QStringLiteral("select count(*) from zov_presenze where processo = \"") +
                             QString::number(QCoreApplication::applicationPid()) + u'"'),
                  QStringList{QStringLiteral("1")});
}

// A connection made straight onto a database works there; onto one that does not exist it fails
// and makes none.
TEST_P(TestLibDBSessione, ConnessioneDirettaAlDatabase) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table diretta (a varchar(2))")));
    auto c = NuovaConnessione();
    EXPECT_EQ(c->Database(), NomeDatabase().toLower());
    EXPECT_TRUE(EsisteTabellaDatabase(*c, QStringLiteral("diretta")));

    TUniConnection altra(CreaDialetto(Motore()));
    EXPECT_THROW(altra.Connetti(Parametri().Server, Parametri().Username, Parametri().Password,
                                QStringLiteral("zov_nessun_database")),
                 EUniError);
    EXPECT_FALSE(altra.Connesso());
    EXPECT_FALSE(EsisteDatabase(QStringLiteral("zov_nessun_database")));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBSessione);
