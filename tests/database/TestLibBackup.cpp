// Backups and restores of whole databases on both engines: every row comes back, bad files and
// busy databases are refused without touching the current data, old backups of ours (and only
// those) are removed.

#include "database/backup/LibBackup.h"
#include "database/dialetti/LibDBDialettoSQLite.h"
#include "database/sessione/LibDBValori.h"
#include "platform/Ambiente.h"
#include "tests/support/DatabaseTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlDatabase>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string_view>
#include <thread>

namespace {

QStringList RigheBackup(const QString& Tabella) {
    return RigheTabella(Tabella, QStringLiteral("key1"));
}

QString TestiMostratiBackup() {
    return TestiDialoghi().join(u'\n');
}

// Waits for a session of the server to end (the server notices a dead client's connection a
// moment after it dies).
bool AttendiFineSessione(const QString& Identita) {
    const QDeadlineTimer Limite(10000);
    while (UniDB->Dialetto()->SessioneAttiva(*UniDB->Connessione(), Identita)) {
        if (Limite.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The other process that restores the database.
const QString CasoFiglio = QStringLiteral("TestLibBackupFiglio.RestoreFermatoAlPasso");

const QStringList RigheDichiaranti = {QStringLiteral("AAA|Rossi|12,5|prima\r\nseconda"),
                                      QStringLiteral("BBB|Verdi d'Arco|0|")};

} // namespace

class TestLibBackup : public DatabaseTest {
protected:
    void Prepara() override {
        ASSERT_TRUE(
            UniDB->CreaTabella(QStringLiteral("dichiaranti"), {{QStringLiteral("key1"), tcText, 16},
                                                               {QStringLiteral("cognome"), tcText, 30},
                                                               {QStringLiteral("importo"), tcFloat, 0},
                                                               {QStringLiteral("note"), tcMemo, 0}}));
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1", "cognome", "importo", "note"},
                                      {"AAA", "Rossi", 12.5, "prima\r\nseconda"}));
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1", "cognome", "importo"},
                                      {"BBB", "Verdi d'Arco", 0}));
        ASSERT_EQ(RigheBackup(QStringLiteral("dichiaranti")), RigheDichiaranti);
        File = Cartella.Percorso(QStringLiteral("backup_prova.bak"));
    }
    void Riordina() override {
        FissaAdesso(std::nullopt);
        PassoSostituzioneDatabase = nullptr;
    }
    // Changes a row, so that the database differs from the backup; its rows as they then are.
    QStringList Danneggia() {
        EXPECT_TRUE(EseguiSQL(QStringLiteral("update dichiaranti set cognome = \"X\" where key1 = \"AAA\"")));
        return RigheBackup(QStringLiteral("dichiaranti"));
    }
    bool Backup(const QString& NomeFile) {
        return BackupDatabase(NomeDatabase(), NomeFile, QStringLiteral("Backup prova"),
                              QStringLiteral("Descrizione con ' e \" e ; --"), true);
    }

    // The environment of another process that restores the database from the backup, as a
    // workstation would (TestLibBackupFiglio.RestoreFermatoAlPasso). The restore refuses while
    // another session is on the database: this one leaves it first. Where leaving the database
    // ends this test's session (a server's), the server ends it a moment after the client lets it
    // go: the child starts once it has.
    QProcessEnvironment AmbienteRestore() {
        const auto Identita = [] { return UniDB->Dialetto()->IdentitaSessione(*UniDB->Connessione()); };
        const QString Propria = Identita();
        EXPECT_TRUE(DisconnettiDatabase());
        if (Identita() != Propria) {
            EXPECT_TRUE(AttendiFineSessione(Propria));
        }
        QProcessEnvironment Ambiente = AmbienteFiglio();
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_BACKUP"), File);
        return Ambiente;
    }
    // Starts that process, which stops at the step Passo and waits there to be killed; returns once
    // it stands there, with what it wrote so far in Uscita.
    void AvviaRestore(QProcess& Figlio, const QString& Passo, QString& Uscita) {
        QProcessEnvironment Ambiente = AmbienteRestore();
        ASSERT_FALSE(HasFailure());
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_ATTESA"), Passo);
        Figlio.setProcessEnvironment(Ambiente);
        Figlio.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + CasoFiglio});
        ASSERT_TRUE(Figlio.waitForStarted());
        const QDeadlineTimer Limite(120000);
        while (DettoDalFiglio(Uscita, QStringLiteral("PASSO")) != Passo && Figlio.state() == QProcess::Running &&
               !Limite.hasExpired()) {
            Figlio.waitForReadyRead(100);
            Uscita += QString::fromUtf8(Figlio.readAllStandardOutput());
        }
        ASSERT_EQ(DettoDalFiglio(Uscita, QStringLiteral("PASSO")), Passo) << Uscita.toStdString();
    }
    // The sessions the child stopped at a step had on the server have ended: the server notices a
    // dead client's connections one by one, a moment after it dies.
    static void AttendiFineSessioni(const QString& Uscita) {
        QStringList Sessioni = DettoDalFiglio(Uscita, QStringLiteral("SESSIONI")).split(u',', Qt::SkipEmptyParts);
        Sessioni << DettoDalFiglio(Uscita, QStringLiteral("SESSIONE"));
        for (const QString& Sessione : Sessioni)
            ASSERT_TRUE(AttendiFineSessione(Sessione)) << Sessione.toStdString();
    }
    // What a restore leaves beside the database while it works.
    QStringList Residui() const {
        if (!IsPostgreSQL())
            return QDir(Parametri().Server)
                .entryList({NomeDatabase().toLower() + QStringLiteral(".db.*")}, QDir::Files | QDir::Hidden);
        QSqlDatabase Db = UniDB->Connessione()->Db();
        return UniDB->Dialetto()
            ->ListaDatabase(UniDB->Server(), Db)
            .filter(QRegularExpression(QStringLiteral("^") + NomeDatabase().left(36).toLower() +
                                       QStringLiteral("_(rip|old)_")));
    }
    // How many times the next start said of a stopped restore that the old database was put back,
    // or that the restore was not done.
    int Detti(bool Rimesso) const {
        const QString Messaggio =
            QStringLiteral("Il ripristino del database ") + NomeDatabase().toLower() +
            QStringLiteral(" è stato interrotto prima della fine: ") +
            (Rimesso ? QStringLiteral("il database in uso prima del ripristino è stato rimesso al suo posto.")
                     : QStringLiteral("il ripristino non è stato eseguito e il database non è stato sostituito."));
        return int(TestiDialoghi().filter(Messaggio).size());
    }

    // How many times the next start said that a restore had done its work before its process could
    // say it, naming this test's backup and when it was done.
    int DettiConclusi() const {
        static const QRegularExpression Data(QStringLiteral(", eseguito il \\d\\d/\\d\\d/\\d{4} alle \\d\\d:\\d\\d, "));
        int n = 0;
        for (const QString& t : TestiDialoghi())
            if (t.startsWith(QStringLiteral("Il ripristino del database ") + NomeDatabase().toLower() +
                             QStringLiteral(" dal backup ") + File) &&
                t.contains(Data) &&
                t.contains(QStringLiteral(" si è concluso, ma il programma si è chiuso prima di poterlo dire: il "
                                          "database in uso è quello ripristinato.")))
                ++n;
        return n;
    }
    // Whether a restore of this test's database is marked done and not yet said.
    bool RipristinoDaDire() const {
        if (!IsPostgreSQL())
            return !QDir(Parametri().Server)
                        .entryList({NomeDatabase().toLower() + QStringLiteral(".db.eseguito-*")}, QDir::Files)
                        .isEmpty();
        // Without the lock store, no journal: nothing marked.
        TUniConnection Giornale(CreaDialetto(Motore()));
        try {
            Giornale.Connetti(Parametri().Server, Parametri().Username, Parametri().Password, DatabaseStoreLocks);
        } catch (const EUniError&) {
            return false;
        }
        QSqlQuery q(Giornale.Db());
        return q.exec(QStringLiteral("select 1 from zov_sostituzioni where backup <> '' and ripristinato = '") +
                      NomeDatabase().toLower() + u'\'') &&
               q.next();
    }

    // A restore stopped dead at each of its steps in turn, each followed by the next start.
    void FermaAOgniPasso();

    TCartellaTest Cartella;
    QString File;
};

TEST_P(TestLibBackup, DopoUnDannoIlRestoreRiportaOgniRiga) {
    ASSERT_TRUE(Backup(File)) << TestiMostratiBackup().toStdString();
    TInfoBackup Info;
    QString Errore;
    ASSERT_TRUE(LeggiInfoBackup(File, Info, Errore, true)) << Errore.toStdString();
    EXPECT_EQ(Info.Database, NomeDatabase());
    EXPECT_EQ(Info.Nome, QStringLiteral("Backup prova"));
    EXPECT_EQ(Info.Descrizione, QStringLiteral("Descrizione con ' e \" e ; --"));
    // Only the backup is left in the folder: the working copy is gone.
    EXPECT_EQ(QDir(Cartella.Percorso()).entryList(QDir::Files),
              QStringList{QStringLiteral("backup_prova.bak")});

    // Damage: rows changed and deleted, a table dropped, another added.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update dichiaranti set cognome = \"X\" where key1 = \"AAA\"")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from dichiaranti where key1 = \"BBB\"")));
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("estranea"), {{QStringLiteral("key1"), tcText, 5}}));

    RisponditoreTest().Azzera();
    ASSERT_TRUE(RestoreDatabase(NomeDatabase(), File)) << TestiMostratiBackup().toStdString();
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), RigheDichiaranti);
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("estranea"), false));
    // The database works as before: it can be written to.
    EXPECT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1"}, {"CCC"}));
    // Nothing of the restore is left beside the database.
    EXPECT_EQ(UniDB->GetListaDatabase().filter(NomeDatabase(), Qt::CaseInsensitive).size(), 1);
}

// Files that are not whole backups of ours are refused and the current data stay as they are.
TEST_P(TestLibBackup, UnBackupTroncatoOEstraneoERifiutato) {
    ASSERT_TRUE(Backup(File));
    const QByteArray Buono = LeggiFileTest(File);
    QByteArray Alterato = Buono;
    Alterato[Alterato.size() - 100] = char(Alterato[Alterato.size() - 100] ^ 0x55);
    QByteArray AltroMotore = Buono;
    AltroMotore.replace(IsPostgreSQL() ? "Motore=postgresql" : "Motore=sqlite",
                        IsPostgreSQL() ? "Motore=sqlite" : "Motore=postgresql");
    struct TCaso {
        const char* Nome;
        QByteArray Contenuto;
        const char* Motivo;
    };
    const TCaso Casi[] = {
        {"troncato", Buono.left(Buono.size() - 512), "incompleto"},
        {"alterato", Alterato, "impronta"},
        {"estraneo", QByteArray("SQLite format 3\0 qualcosa d'altro", 33), "non è un backup"},
        {"vuoto", QByteArray(), "non è un backup"},
        {"altro motore", AltroMotore, "server di altro tipo"},
    };
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update dichiaranti set cognome = \"Dopo\" where key1 = \"AAA\"")));
    const QStringList Correnti = RigheBackup(QStringLiteral("dichiaranti"));
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString Rotto = Cartella.Percorso(QStringLiteral("rotto.bak"));
        ScriviFileTest(Rotto, c.Contenuto);
        RisponditoreTest().Azzera();
        EXPECT_FALSE(RestoreDatabase(NomeDatabase(), Rotto));
        EXPECT_TRUE(TestiMostratiBackup().contains(QString::fromUtf8(c.Motivo))) << TestiMostratiBackup().toStdString();
        EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
        EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), Correnti);
    }
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RestoreDatabase(NomeDatabase(), Cartella.Percorso(QStringLiteral("manca.bak"))));
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), Correnti);
}

TEST_P(TestLibBackup, RestoreRifiutatoConAltraPostazioneCollegata) {
    ASSERT_TRUE(Backup(File));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from dichiaranti where key1 = \"BBB\"")));
    std::unique_ptr<TUniConnection> Altra;
    if (IsPostgreSQL()) {
        Altra = NuovaConnessione();
    } else {
        // Another live process registered on the database (process 1 is always alive).
        UniDB->GetListaUtentiConnessi(); // makes sure the list exists
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into zov_presenze (sessione, host, programma, processo, "
                                             "utente) values (\"") +
                              NomeComputerSistema() +
                              QStringLiteral(":1/altra\", \"altro\", \"zov\", \"1\", \"u\")")));
    }
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RestoreDatabase(NomeDatabase(), File));
    EXPECT_TRUE(TestiMostratiBackup().contains(QStringLiteral("Altre postazioni sono collegate al database")));
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")).size(), 1);
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
}

// A session that only looks into the database as the restore is asked for (another workstation's
// list of the program's databases opens each one in turn; a copier's or a closed connection's
// session ends on the server a moment after its client) is given the moment to leave: the restore
// waits for it and goes on, where one that stays is refused (above).
TEST_P(TestLibBackup, UnaSessioneDiPassaggioNonFermaIlRestore) {
    ASSERT_TRUE(Backup(File));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from dichiaranti where key1 = \"BBB\"")));
    std::promise<QString> Collegata; // empty once the look is on the database, else why it is not
    std::thread Sguardo([&] {
        try {
            // A connection of another thread, as another workstation's: where the engine keeps no
            // list of its sessions, it registers itself as a count of the sessions does.
            const std::unique_ptr<TUniConnection> c = NuovaConnessione();
            const QString Chiave = QStringLiteral("sguardo");
            c->Dialetto().UtentiConnessi(*c, Chiave);
            Collegata.set_value({});
            QThread::msleep(300);
            c->Dialetto().RimuoviPresenza(*c, Chiave);
        } catch (const EUniError& e) {
            Collegata.set_value(e.Messaggio());
        }
    });
    const QString Errore = Collegata.get_future().get();
    RisponditoreTest().Azzera();
    const bool Ripristinato = Errore.isEmpty() && RestoreDatabase(NomeDatabase(), File);
    Sguardo.join();
    ASSERT_TRUE(Errore.isEmpty()) << Errore.toStdString();
    EXPECT_TRUE(Ripristinato) << TestiMostratiBackup().toStdString();
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), RigheDichiaranti);
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
}

// A restore whose final move of the restored copy fails gives the original database back under its
// name, with its rows, and answers false.
TEST_P(TestLibBackup, SpostamentoDellaCopiaFallitoRidaIlDatabaseOriginale) {
    ASSERT_TRUE(Backup(File));
    const QStringList Originali = Danneggia();
    PassoSostituzioneDatabase = [](const char* Passo) {
        if (std::string_view(Passo) == "spostamento della copia")
            throw EUniError(QStringLiteral("spostamento non riuscito"));
    };
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RestoreDatabase(NomeDatabase(), File));
    PassoSostituzioneDatabase = nullptr;
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("spostamento non riuscito"))) << TestiMostratiBackup().toStdString();
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), Originali);
    EXPECT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1"}, {"CCC"}));
    EXPECT_EQ(UniDB->GetListaDatabase().filter(NomeDatabase(), Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(QDir(Cartella.Percorso()).entryList(QDir::Files),
              QStringList{QStringLiteral("backup_prova.bak")});
}

// A restored file that fails its check once it is under the database's name (damaged there, as a
// failing disk would) gives the old database back under its name: the restore answers false, the
// old rows are there, and neither the old file's second name nor the copy is left beside it.
TEST_P(TestLibBackup, CopiaDanneggiataAlPostoDelDatabaseRidaIlVecchio) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "PostgreSQL verifica la copia prima che prenda il nome del database";
    ASSERT_TRUE(Backup(File));
    const QStringList Originali = Danneggia();
    const QString FileDatabase = TDialettoSQLite::FileDatabase(Parametri().Server, NomeDatabase());
    bool Danneggiato = false;
    PassoSostituzioneDatabase = [&](const char* Passo) {
        if (std::string_view(Passo) != "copia al posto del database")
            return;
        QFile f(FileDatabase);
        Danneggiato = f.open(QIODevice::ReadWrite) && f.write("non è un database") > 0;
    };
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RestoreDatabase(NomeDatabase(), File));
    PassoSostituzioneDatabase = nullptr;
    ASSERT_TRUE(Danneggiato);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Verifica del database non riuscita"))) << TestiMostratiBackup().toStdString();
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), Originali);
    EXPECT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1"}, {"CCC"}));
    const QFileInfo Info(FileDatabase);
    const QStringList Resti = Info.dir().entryList({Info.fileName() + QStringLiteral(".*")}, QDir::Files);
    EXPECT_TRUE(Resti.isEmpty()) << Resti.join(u',').toStdString();
}

void TestLibBackup::FermaAOgniPasso() {
    // What the next start found of a restore stopped at one operation, in the order a restore goes
    // through them: nothing begun, the restore not done, the old database put back, the restore done.
    enum TEsito { Nulla, NonEseguito, Rimesso, Fatto };
    static const char* const NomiEsiti[] = {"nulla", "non eseguito", "rimesso", "fatto"};
    // Which of them each stretch of the restore may end in, by the last step reached before the
    // stop: the old database comes back from the moment it was set aside until the restore is
    // done, the in-place check of the restored file included.
    using TAmmessi = std::initializer_list<TEsito>;
    const QList<std::pair<QString, TAmmessi>> Tratti =
        IsPostgreSQL() ? QList<std::pair<QString, TAmmessi>>{{QString(), {Nulla, NonEseguito}},
                                                             {QStringLiteral("copia estratta"), {NonEseguito}},
                                                             {QStringLiteral("copia pronta"), {NonEseguito}},
                                                             {QStringLiteral("giornale scritto"), {NonEseguito, Rimesso}},
                                                             {QStringLiteral("database precedente rinominato"), {Rimesso}},
                                                             {QStringLiteral("spostamento della copia"), {Rimesso}},
                                                             {QStringLiteral("copia al posto del database"), {Rimesso, Fatto}},
                                                             {QStringLiteral("restore concluso"), {Fatto}},
                                                             {QStringLiteral("database precedente eliminato"), {Fatto}}}
                       : QList<std::pair<QString, TAmmessi>>{{QString(), {Nulla, NonEseguito}},
                                                             {QStringLiteral("copia estratta"), {NonEseguito}},
                                                             {QStringLiteral("copia pronta"), {NonEseguito}},
                                                             {QStringLiteral("log del database svuotato"), {NonEseguito}},
                                                             {QStringLiteral("database precedente conservato"), {NonEseguito}},
                                                             {QStringLiteral("spostamento della copia"), {NonEseguito, Rimesso}},
                                                             {QStringLiteral("copia al posto del database"), {Rimesso}},
                                                             {QStringLiteral("copia verificata"), {Rimesso, Fatto}},
                                                             {QStringLiteral("ripristino segnato"), {Fatto}}};
    ASSERT_TRUE(Backup(File));
    QStringList Passi;
    TEsito Precedente = Nulla;
    QSet<int> Visti;
    bool Completo = false;
    QStringList Vecchie;
    const auto Prima = [&] {
        Vecchie = Danneggia();
        return AmbienteRestore();
    };
    FermaAOgniOperazione(CasoFiglio, Prima, [&](const TFermataFiglio& Figlio) {
        Completo = !Figlio.Fermato;
        if (Figlio.Fermato)
            Passi << Figlio.Passo();

        // The next connection to the server, as the program makes it at its next start.
        ASSERT_NO_FATAL_FAILURE(AttendiFineSessioni(Figlio.Uscita));
        // A restore done that its process had not said yet.
        const bool DaDire = RipristinoDaDire();
        FreeConnessioneSQLServer(UniDB);
        RisponditoreTest().Azzera();
        UniDB = CreaConnessioneSQLServer(Parametri());
        ASSERT_NE(UniDB, nullptr) << TestiMostratiBackup().toStdString();
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase())) << TestiMostratiBackup().toStdString();
        // On a server other programs share, one of them may be settling the stopped restore as this
        // start connects (its statement still names the copy it drops), or may have taken a restore
        // done to say it and been stopped before it could: the start leaves the one to a later start,
        // which finds it settled, and the other to that program's session, a later start saying it
        // once that session has ended. The test waits for that later start.
        const QDeadlineTimer Attesa(60000);
        while ((!Residui().isEmpty() || RipristinoDaDire()) && IsPostgreSQL() && !ServerProprio() &&
               !Attesa.hasExpired()) {
            QThread::msleep(200);
            FreeConnessioneSQLServer(UniDB);
            UniDB = CreaConnessioneSQLServer(Parametri());
            ASSERT_NE(UniDB, nullptr) << TestiMostratiBackup().toStdString();
            ASSERT_TRUE(ConnettiDatabase(NomeDatabase())) << TestiMostratiBackup().toStdString();
        }
        const QStringList Dopo = RigheBackup(QStringLiteral("dichiaranti"));
        EXPECT_EQ(UniDB->GetListaDatabase().filter(NomeDatabase(), Qt::CaseInsensitive).size(), 1);
        EXPECT_TRUE(Residui().isEmpty()) << Residui().join(u',').toStdString();
        // A restore done is said, once, by the start after a process stopped before saying it.
        if (DaDire) {
            EXPECT_EQ(Dopo, RigheDichiaranti);
            EXPECT_GE(DettiConclusi(), IsPostgreSQL() && !ServerProprio() ? 0 : 1) << TestiMostratiBackup().toStdString();
        }
        EXPECT_LE(DettiConclusi(), DaDire ? 1 : 0) << TestiMostratiBackup().toStdString();
        EXPECT_FALSE(RipristinoDaDire());
        // The database in use keeps its rows (the restored ones once the restore was done), and
        // what became of the restore is said once, by the workstation that settles it: on a server
        // other programs share, another one connecting at the same moment may be that one.
        const int Uno = IsPostgreSQL() && !ServerProprio() ? 0 : 1;
        const int DettiRimesso = Detti(true), DettiNonEseguito = Detti(false);
        TEsito Esito = Nulla;
        if (Dopo == Vecchie && DettiRimesso + DettiNonEseguito == 0) {
            // Said by the other program, where one may be there: how far a stopped restore went is
            // not known. A restore that ran to its end left nothing to settle.
            if (Uno == 0 && !Completo)
                return;
        } else if (Dopo == RigheDichiaranti && DettiRimesso + DettiNonEseguito == 0)
            Esito = Fatto;
        else if (Dopo == Vecchie && DettiRimesso >= Uno && DettiRimesso <= 1 && DettiNonEseguito == 0)
            Esito = Rimesso;
        else if (Dopo == Vecchie && DettiNonEseguito >= Uno && DettiNonEseguito <= 1 && DettiRimesso == 0)
            Esito = NonEseguito;
        else
            ADD_FAILURE() << "righe: " << Dopo.join(u';').toStdString() << "\n"
                          << TestiMostratiBackup().toStdString();
        if (Completo) {
            EXPECT_EQ(Esito, Fatto) << NomiEsiti[Esito];
        } else {
            const auto Tratto = std::find_if(Tratti.cbegin(), Tratti.cend(),
                                             [&](const auto& t) { return t.first == Figlio.Passo(); });
            ASSERT_NE(Tratto, Tratti.cend()) << Figlio.Passo().toStdString();
            EXPECT_NE(std::find(Tratto->second.begin(), Tratto->second.end(), Esito), Tratto->second.end())
                << NomiEsiti[Esito];
        }
        // A later stop never finds the restore less far along than an earlier one did.
        EXPECT_GE(Esito, Precedente) << NomiEsiti[Esito] << " dopo " << NomiEsiti[Precedente];
        Precedente = std::max(Esito, Precedente);
        if (Esito != Nulla)
            Visti.insert(Esito);
        EXPECT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1"}, {QString::number(Figlio.Numero)}));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from dichiaranti where key1 = \"") +
                              QString::number(Figlio.Numero) + u'"'));
    });
    EXPECT_TRUE(Completo);
    // The stops went through the whole restore: the making of its copy, and the stretch where the
    // restored copy has the name and is not yet the restore's result (on a file, its check there).
    for (const QString& Passo : {QStringLiteral("copia estratta"), QStringLiteral("copia al posto del database")})
        EXPECT_TRUE(Passi.contains(Passo)) << Passo.toStdString() << " " << Passi.join(u',').toStdString();
    // Every way a stopped restore ends is met, where this test's connections are the only ones to
    // settle them; on a server other programs share, one of them may settle any stop first, and
    // what it found is not known here (the server of the test's own, TestLibBackupGiornale).
    if (!IsPostgreSQL() || ServerProprio()) {
        EXPECT_EQ(Visti, (QSet<int>{NonEseguito, Rimesso, Fatto}));
    }
}

// A restore stopped dead at any step (another process, killed there as a crash would) leaves, at
// the next connection, the database that was in use under its name (the restored one only once
// its swap was done), and nothing of the restore beside it: neither its copy nor the old
// database set aside. Where the old database had been set aside for the copy, it takes its name
// back, and that is said; where the restore stopped before its copy could take the name, that the
// restore was not done is said.
TEST_P(TestLibBackup, RestoreFermatoAOgniPassoLasciaIlDatabase) {
    FermaAOgniPasso();
}

// A restore killed once its restored database is in place and checked, before the old one is
// removed, while a workstation already writes the restored database: the next start keeps the
// restored database with the workstation's work (and its journal, where the workstation still has
// it open), removes the old one and says nothing, since the restore was done; the workstation
// works on.
TEST_P(TestLibBackup, RestoreFermatoDopoLaVerificaTieneIlLavoroDellePostazioni) {
    ASSERT_TRUE(Backup(File));
    const QString Passo = IsPostgreSQL() ? QStringLiteral("restore concluso") : QStringLiteral("copia verificata");
    for (const bool Aperto : {true, false}) {
        SCOPED_TRACE(Aperto ? "la postazione lo tiene aperto" : "la postazione lo ha lasciato");
        Danneggia();
        QProcess Figlio;
        QString Uscita;
        ASSERT_NO_FATAL_FAILURE(AvviaRestore(Figlio, Passo, Uscita));

        // A workstation that starts meanwhile writes the restored database.
        FreeConnessioneSQLServer(UniDB);
        RisponditoreTest().Azzera();
        UniDB = CreaConnessioneSQLServer(Parametri());
        ASSERT_NE(UniDB, nullptr) << TestiMostratiBackup().toStdString();
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase())) << TestiMostratiBackup().toStdString();
        ASSERT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1"}, {"POSTAZIONE"}));
        ASSERT_EQ(RigheBackup(QStringLiteral("dichiaranti")),
                  RigheDichiaranti + QStringList({QStringLiteral("POSTAZIONE||0|")}));
        if (!Aperto) {
            ASSERT_TRUE(DisconnettiDatabase());
        }
        const QString Giornale = TDialettoSQLite::FileDatabase(Parametri().Server, NomeDatabase()) +
                                 QStringLiteral("-wal");

        Figlio.kill();
        ASSERT_TRUE(Figlio.waitForFinished());
        ASSERT_NO_FATAL_FAILURE(AttendiFineSessioni(Uscita));
        // The next workstation to start settles what the restore left.
        RisponditoreTest().Azzera();
        std::unique_ptr<TUniDB> Altra(CreaConnessioneSQLServer(Parametri()));
        ASSERT_NE(Altra, nullptr) << TestiMostratiBackup().toStdString();
        EXPECT_EQ(Detti(true) + Detti(false), 0) << TestiMostratiBackup().toStdString();
        EXPECT_TRUE(Residui().isEmpty()) << Residui().join(u',').toStdString();
        if (Aperto && !IsPostgreSQL()) {
            EXPECT_TRUE(QFileInfo::exists(Giornale));
        }
        ASSERT_TRUE(Altra->ConnettiDatabase(NomeDatabase())) << TestiMostratiBackup().toStdString();
        Altra.reset();
        // The workstation's session works on the same database as a new one finds.
        if (!Aperto) {
            ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
        }
        EXPECT_TRUE(InsertValoreCampo(QStringLiteral("dichiaranti"), {"key1"}, {"ANCORA"}));
        ASSERT_TRUE(DisconnettiDatabase());
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
        EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")).filter(QRegularExpression(QStringLiteral("^[A-Z]+\\|\\|"))),
                  QStringList({QStringLiteral("ANCORA||0|"), QStringLiteral("POSTAZIONE||0|")}));
    }
}

// A restore killed while its restored copy has the name and is not yet checked there, with a
// workstation that only read the copy meanwhile and still has it open: its empty log and the
// engine's index beside the copy (-wal, -shm) are nobody's work. The next start puts the old
// database back, says so, and leaves beside it nothing of the copy: no log, no index.
TEST_P(TestLibBackup, UnaLetturaDuranteIlRestoreFermatoNonLoFaConcludere) {
    if (IsPostgreSQL())
        GTEST_SKIP() << "i file di un database del server non sono del programma";
    ASSERT_TRUE(Backup(File));
    const QStringList Vecchie = Danneggia();
    const QString Passo = QStringLiteral("copia al posto del database");
    QProcess Figlio;
    QString Uscita;
    ASSERT_NO_FATAL_FAILURE(AvviaRestore(Figlio, Passo, Uscita));
    const QString FileDatabase = TDialettoSQLite::FileDatabase(Parametri().Server, NomeDatabase());
    {
        // The workstation that reads the restored copy.
        QSqlDatabase Lettore = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lettore"));
        Lettore.setDatabaseName(FileDatabase);
        ASSERT_TRUE(Lettore.open());
        QSqlQuery q(Lettore);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from dichiaranti")));
        ASSERT_TRUE(QFileInfo::exists(FileDatabase + QStringLiteral("-shm")));
        Figlio.kill();
        ASSERT_TRUE(Figlio.waitForFinished());

        // The next start.
        FreeConnessioneSQLServer(UniDB);
        RisponditoreTest().Azzera();
        UniDB = CreaConnessioneSQLServer(Parametri());
        ASSERT_NE(UniDB, nullptr) << TestiMostratiBackup().toStdString();
        EXPECT_EQ(Detti(true), 1) << TestiMostratiBackup().toStdString();
        const QStringList Accanto = QDir(Parametri().Server)
                                        .entryList({NomeDatabase().toLower() + QStringLiteral(".db*")},
                                                   QDir::Files | QDir::Hidden)
                                        .filter(QRegularExpression(QStringLiteral("-(wal|shm|journal)$|\\.db\\.")));
        EXPECT_TRUE(Accanto.isEmpty()) << Accanto.join(u',').toStdString();
        q.finish();
        Lettore.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lettore"));
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), Vecchie);
}

TEST_P(TestLibBackup, BackupSenzaFileONomeNonInviaNulla) {
    RisponditoreTest().Azzera();
    EXPECT_FALSE(BackupDatabase(NomeDatabase(), QString(), QStringLiteral("N"), QStringLiteral("D"), false));
    EXPECT_EQ(TestiMostratiBackup(),
              QStringLiteral("Funzione BackupDatabase: Backup file non assegnato\r\nNome database: ") +
                  NomeDatabase() + QStringLiteral("\r\nNome: N\r\nDescrizione: D"));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(BackupDatabase(QString(), File, QStringLiteral("N"), QStringLiteral("D"), false));
    EXPECT_TRUE(
        TestiMostratiBackup().startsWith(QStringLiteral("Funzione BackupDatabase: Nome database non assegnato")));
    EXPECT_FALSE(QFileInfo::exists(File));
    // A database that does not exist leaves no file either.
    EXPECT_FALSE(BackupDatabase(QStringLiteral("non_esiste_db"), File, QStringLiteral("N"),
                                QStringLiteral("D"), true));
    EXPECT_FALSE(QFileInfo::exists(File));
}

// Old backups of ours go; newer ones, foreign files with the same extension and other files stay.
TEST_P(TestLibBackup, SiEliminanoSoloIVecchiBackupDelProgramma) {
    FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    ASSERT_TRUE(Backup(Cartella.Percorso(QStringLiteral("vecchio.bak"))));
    FissaAdesso(QDateTime(QDate(2025, 3, 20), QTime(10, 0)));
    ASSERT_TRUE(Backup(Cartella.Percorso(QStringLiteral("nuovo.BAK"))));
    ScriviFileTest(Cartella.Percorso(QStringLiteral("estraneo.bak")), "non mio");
    ScriviFileTest(Cartella.Percorso(QStringLiteral("note.txt")), "testo");
    QFile::copy(Cartella.Percorso(QStringLiteral("vecchio.bak")),
                Cartella.Percorso(QStringLiteral("vecchio.zip")));
    ASSERT_TRUE(DeleteFileBackup(Cartella.Percorso(), QStringLiteral("2025/03/10")));
    QStringList Rimasti = QDir(Cartella.Percorso()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(Rimasti, (QStringList{QStringLiteral("estraneo.bak"), QStringLiteral("note.txt"),
                                    QStringLiteral("nuovo.BAK"), QStringLiteral("vecchio.zip")}));
    EXPECT_TRUE(EsisteFileBackup(Cartella.Percorso(QStringLiteral("nuovo.BAK"))));
    EXPECT_FALSE(EsisteFileBackup(Cartella.Percorso(QStringLiteral("vecchio.bak"))));
}

// An old backup that cannot be removed is reported and the removal answers false.
TEST_P(TestLibBackup, UnVecchioBackupNonEliminatoESegnalato) {
    FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    ASSERT_TRUE(Backup(Cartella.Percorso(QStringLiteral("vecchio.bak"))));
    // A folder whose entries cannot be removed: read-only, or immutable where the tests run as
    // the superuser.
    const QString Dir = Cartella.Percorso();
    const auto Bloccata = [&] {
        QFile Prova(QDir(Dir).filePath(QStringLiteral("prova")));
        const bool Scritta = Prova.open(QIODevice::WriteOnly);
        Prova.close();
        return !(Scritta && Prova.remove());
    };
    QFile::setPermissions(Dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool Immutabile =
        !Bloccata() && QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), Dir}) == 0;
    const bool Prova = Bloccata();
    RisponditoreTest().Azzera();
    const bool Eliminati = Prova && DeleteFileBackup(Dir, QStringLiteral("2025/03/10"));
    if (Immutabile)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), Dir});
    QFile::setPermissions(Dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!Prova)
        GTEST_SKIP() << "nessun modo di rendere la cartella non modificabile";
    EXPECT_FALSE(Eliminati);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("vecchio.bak"))) << TestiMostratiBackup().toStdString();
    EXPECT_TRUE(QFileInfo::exists(Cartella.Percorso(QStringLiteral("vecchio.bak"))));
}

// What a backup of this machine stopped before its end left (its copy of the database, whole, and
// the engine's journal beside a copy that failed) goes at the next backup into that folder and at
// the start; the copies of a backup still running here, or made on another machine that shares
// the folder, stay, as do the backups themselves.
TEST_P(TestLibBackup, LaCopiaDiUnBackupInterrottoVaAlBackupSeguenteEAllAvvio) {
    ASSERT_TRUE(Backup(File));
    QProcess Fermato;
    Fermato.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(Fermato.waitForStarted());
    const QString Morto = QString::number(Fermato.processId());
    Fermato.kill();
    ASSERT_TRUE(Fermato.waitForFinished());
    const QString Vivo = QString::number(QCoreApplication::applicationPid());
    const QString Macchina = NomeComputerSistema();
    const QByteArray Copia = LeggiFileTest(File);
    const QString Base = File + QStringLiteral(".copia-202503011000001-");
    // The journal is the embedded engine's; a server's backup leaves none.
    QStringList Lasciati = {Base + Morto + u'@' + Macchina};
    if (!IsPostgreSQL())
        Lasciati << Base + Morto + u'@' + Macchina + QStringLiteral("-journal");
    const QStringList Restano = {Base + Vivo + u'@' + Macchina,
                                 Base + Morto + u'@' + Macchina + QStringLiteral("-altra"),
                                 Base + Morto + QStringLiteral("@altra-") + Macchina};
    const auto Prepara = [&] {
        for (const QString& f : Lasciati + Restano)
            ScriviFileTest(f, Copia);
    };
    const auto Verifica = [&] {
        for (const QString& f : Lasciati)
            EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
        for (const QString& f : Restano)
            EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_TRUE(QFileInfo::exists(File));
    };
    Prepara();
    const QString Altro = Cartella.Percorso(QStringLiteral("backup_altro.bak"));
    RisponditoreTest().Azzera();
    ASSERT_TRUE(Backup(Altro)) << TestiMostratiBackup().toStdString();
    Verifica();
    Prepara();
    EliminaCopieBackupInterrotte(Cartella.Percorso());
    Verifica();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiMostratiBackup().toStdString();
}

TEST_P(TestLibBackup, DumpDiUnaTabellaLaRicreaERiempie) {
    const QString Dump = Cartella.Percorso(QStringLiteral("dichiaranti.xml"));
    ASSERT_TRUE(UniDB->DumpBackupTabella(QStringLiteral("dichiaranti"), Dump));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from dichiaranti")));
    ASSERT_TRUE(UniDB->DumpRestoreTabella(QStringLiteral("dichiaranti"), Dump));
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), RigheDichiaranti);
    // A dump that cannot be loaded keeps the table.
    ScriviFileTest(Dump, "rotto");
    EXPECT_FALSE(UniDB->DumpRestoreTabella(QStringLiteral("dichiaranti"), Dump));
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), RigheDichiaranti);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibBackup);

// On a server of each test's own: the journal of the restores is every program's of the server.
class TestLibBackupGiornale : public TestLibBackup {
protected:
    bool ServerProprio() const override { return true; }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibBackupGiornale);

// Where no other program shares the server, what a stopped restore left is settled, and said,
// by this test's next connection.
TEST_P(TestLibBackupGiornale, RestoreFermatoAOgniPassoSulServerDelTest) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "una cartella di SQLite è già solo del test";
    FermaAOgniPasso();
}

// A restore killed once it had done its work, before it could say so (its old database still to
// remove, its restored database to connect, its message to show): the next start says which backup
// it was made from and when, once; the database in use is the restored one, and nothing of the
// restore is left beside it. The start after says nothing.
TEST_P(TestLibBackupGiornale, UnRestoreFermatoDopoLaFineEDettoAlProssimoAvvio) {
    ASSERT_TRUE(Backup(File));
    Danneggia();
    const QString Passo = IsPostgreSQL() ? QStringLiteral("restore concluso") : QStringLiteral("ripristino segnato");
    QProcess Figlio;
    QString Uscita;
    ASSERT_NO_FATAL_FAILURE(AvviaRestore(Figlio, Passo, Uscita));
    Figlio.kill();
    ASSERT_TRUE(Figlio.waitForFinished());
    ASSERT_NO_FATAL_FAILURE(AttendiFineSessioni(Uscita));
    for (const int Avvio : {1, 2}) {
        SCOPED_TRACE(Avvio);
        FreeConnessioneSQLServer(UniDB);
        RisponditoreTest().Azzera();
        UniDB = CreaConnessioneSQLServer(Parametri());
        ASSERT_NE(UniDB, nullptr) << TestiMostratiBackup().toStdString();
        EXPECT_EQ(DettiConclusi(), Avvio == 1 ? 1 : 0) << TestiMostratiBackup().toStdString();
        EXPECT_EQ(TestiDialoghi().size(), Avvio == 1 ? 1 : 0) << TestiMostratiBackup().toStdString();
        EXPECT_TRUE(Residui().isEmpty()) << Residui().join(u',').toStdString();
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase())) << TestiMostratiBackup().toStdString();
        EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), RigheDichiaranti);
    }
}

// The journal of the restores as the previous version left it on a server, without the name of
// the database a copy was made for, with the row of a restore stopped while it made its copy: the
// next connection makes it this version's and settles that restore (its copy goes); a restore then
// runs as always.
TEST_P(TestLibBackupGiornale, IlGiornaleDellaVersionePrecedenteSiAggiorna) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "i ripristini di SQLite non hanno un giornale";
    ASSERT_TRUE(Backup(File));
    const QString Copia = NomeDatabase().toLower() + QStringLiteral("_rip_202501010000001");
    ASSERT_TRUE(UniDB->CreaDatabase(Copia));
    if (!UniDB->EsisteDatabase(DatabaseStoreLocks)) {
        ASSERT_TRUE(UniDB->CreaDatabase(DatabaseStoreLocks));
    }
    {
        TUniConnection Giornale(CreaDialetto(Motore()));
        Giornale.Connetti(Parametri().Server, Parametri().Username, Parametri().Password, DatabaseStoreLocks);
        Giornale.EseguiPreparato({QStringLiteral("create table zov_sostituzioni (database varchar(128) not null, "
                                                 "vecchio varchar(128) not null, copia varchar(128) not null, "
                                                 "sessione varchar(64) not null)"),
                                  {}});
        // A session the server does not have.
        Giornale.EseguiPreparato(
            {QStringLiteral("insert into zov_sostituzioni values ('', '', ?, '1')"), {Copia}});
    }
    FreeConnessioneSQLServer(UniDB);
    RisponditoreTest().Azzera();
    UniDB = CreaConnessioneSQLServer(Parametri());
    ASSERT_NE(UniDB, nullptr) << TestiMostratiBackup().toStdString();
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiMostratiBackup().toStdString();
    EXPECT_TRUE(Residui().isEmpty()) << Residui().join(u',').toStdString();
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    Danneggia();
    ASSERT_TRUE(RestoreDatabase(NomeDatabase(), File)) << TestiMostratiBackup().toStdString();
    EXPECT_EQ(RigheBackup(QStringLiteral("dichiaranti")), RigheDichiaranti);
    EXPECT_TRUE(Residui().isEmpty()) << Residui().join(u',').toStdString();
}

// The other process of the tests of a stopped restore: restores the database it is told and
// stops dead where it is told (ZOV_FIGLIO_OPERAZIONE: right after its operation of that number, as
// the library of LibreriaFermata counts them from the restore's start; ZOV_FIGLIO_ATTESA: at the
// step of that name, where it waits to be killed), with no cleaning up, as a crash would. There it
// names the last step reached and the server's sessions of each of its connections, which end
// only once it is gone.
TEST(TestLibBackupFiglio, RestoreFermatoAlPasso) {
    const QString Attesa = qEnvironmentVariable("ZOV_FIGLIO_ATTESA");
    const long Operazione = qEnvironmentVariableIntValue("ZOV_FIGLIO_OPERAZIONE");
    if (Attesa.isEmpty() && Operazione <= 0)
        GTEST_SKIP() << "solo come processo figlio dei test di un restore fermato";
    const QString Database = ConnettiDatabaseDelPadre();
    ASSERT_FALSE(Database.isEmpty());
    std::printf("SESSIONE=%s\n", qPrintable(UniDB->Dialetto()->IdentitaSessione(*UniDB->Connessione())));
    std::fflush(stdout);
    // The process stopped at the previous step may have had a session beside the one it named,
    // which a loaded server ends a while after the process died: the restore rightly refuses
    // while it lasts, so it starts once this session is alone (a session that never ends still
    // fails the restore below).
    const QDeadlineTimer Limite(10000);
    while (GetNumeroUtentiConnessi(QString()) > 1 && !Limite.hasExpired())
        QThread::msleep(20);
    if (Operazione > 0) {
        ASSERT_TRUE(ArmaFermataDelPadre()) << "libreria di fermata non caricata";
    } else {
        PassoSostituzioneDatabase = [&](const char* Passo) {
            if (Attesa != QLatin1String(Passo))
                return;
            DiciPassoRaggiunto(Passo);
            for (;;)
                QThread::sleep(1);
        };
    }
    const bool Ok = RestoreDatabase(Database, qEnvironmentVariable("ZOV_FIGLIO_BACKUP"));
    DisarmaFermata();
    FreeConnessioneSQLServer(UniDB);
    EXPECT_TRUE(Ok) << TestiMostratiBackup().toStdString();
}
