// A database damaged inside: a page in the middle of a real database file overwritten, as a disk
// or a copy gone wrong leaves it. The embedded engine finds it when the database is selected, at
// any later statement or in the check of a backup's copy: it is said once, in Italian, naming the
// file; nothing more is written into it, the file stays byte for byte as it was found, and the
// restore of its backup keeps it beside the restored one. A server's database cannot be damaged
// so by a test: these cases are the embedded engine's.

#include "database/backup/LibBackup.h"
#include "database/dialetti/LibDBDialettoSQLite.h"
#include "database/sessione/LibDBValori.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/DiscoPienoTest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace {

// How a message says where a restore kept the damaged database it replaced, and why.
const QString RigaConservato = QStringLiteral("Il database danneggiato è conservato in: ");
const QString PercheConservato = QStringLiteral(
    "È il database com'era prima del ripristino, tenuto perché se ne possano recuperare i dati: può essere "
    "eliminato quando non serve più.");

} // namespace

class TestDatabaseDanneggiato : public DatabaseTest {
protected:
    void Prepara() override {
        if (IsPostgreSQL())
            GTEST_SKIP() << "i file di un database del server non sono del programma";
        Nome = NomeDatabase() + QStringLiteral("_rotto");
        File = QDir(Parametri().Server).filePath(Nome + QStringLiteral(".db"));
        ASSERT_TRUE(CreaDatabase(Nome));
        ASSERT_TRUE(ConnettiDatabase(Nome));
        // Three tables filled one after the other: the middle one's pages lie in the middle of the
        // file.
        for (const QString& t : {QStringLiteral("prima"), QStringLiteral("dati"), QStringLiteral("dopo")})
            ASSERT_NO_FATAL_FAILURE(CreaTabellaDaDanneggiare(t));
        Pagina = RigheQuery(QStringLiteral("select rootpage from sqlite_master where name = \"dati\"")).value(0).toInt();
        ASSERT_GT(Pagina, 1);
        // Left by the session, the database is one whole file again.
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
        ASSERT_FALSE(QFile::exists(File + QStringLiteral("-wal")));
        Backup = QDir(Parametri().Server).filePath(QStringLiteral("backup_rotto.bak"));
    }

    // Overwrites the page of the middle table in the file.
    void Danneggia() const { Danneggia(File); }
    void Danneggia(const QString& Percorso) const {
        QFile f(Percorso);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray Intestazione = f.read(100);
        const int Dimensione = (uchar(Intestazione[16]) << 8) | uchar(Intestazione[17]);
        ASSERT_TRUE(f.seek(qint64(Pagina - 1) * Dimensione));
        ASSERT_EQ(f.write(QByteArray(Dimensione, char(0xa5))), Dimensione);
    }
    // The database damaged as found with nobody on it: its file, and the log of a write another
    // process made while a connection had it open. The file under the name is left so.
    void ImmagineDanneggiata(QByteArray& Immagine, QByteArray& Log) const {
        ASSERT_NO_FATAL_FAILURE(Danneggia());
        {
            QSqlDatabase Aperto = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aperto"));
            Aperto.setDatabaseName(File);
            ASSERT_TRUE(Aperto.open());
            ASSERT_TRUE(QSqlQuery(Aperto).exec(QStringLiteral("select count(*) from prima")));
            ASSERT_NO_FATAL_FAILURE(ScriveUnAltroProcesso());
            Immagine = LeggiFileTest(File);
            Log = LeggiFileTest(File + QStringLiteral("-wal"));
            Aperto.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("aperto"));
        ASSERT_FALSE(Log.isEmpty());
    }
    // The program started again: its connection to the server settles what restores left.
    bool NuovoAvvio() const {
        FreeConnessioneSQLServer(UniDB);
        RisponditoreTest().Azzera();
        UniDB = CreaConnessioneSQLServer(Parametri());
        return UniDB != nullptr;
    }
    // Another process writes a row into a sound table: the session's pages read before are read
    // from the file again at its next statement.
    void ScriveUnAltroProcesso() const { ::ScriveUnAltroProcesso(File, QStringLiteral("prima")); }
    QByteArray Impronta() const {
        QFile f(File);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }
    // The messages that say the database damaged, naming its file.
    QStringList MessaggiDanneggiato() const {
        QStringList r;
        for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
            if (d.Testo.contains(QStringLiteral("File: ") + File))
                r << d.Testo;
        return r;
    }
    void VerificaMessaggio() const {
        const QStringList Messaggi = MessaggiDanneggiato();
        ASSERT_EQ(Messaggi.size(), 1) << TestiDialoghi().join(u'|').toStdString();
        EXPECT_TRUE(Messaggi[0].startsWith(QStringLiteral("Il database ") + Nome.toLower() +
                                           QStringLiteral(" è danneggiato: il programma non vi scrive più.\r\nFile: ") +
                                           File))
            << Messaggi[0].toStdString();
        EXPECT_TRUE(Messaggi[0].contains(QStringLiteral("\"Ripristina database\" in Strumenti › Impostazioni › Modifica, pagina \"Backup e ripristino\"")));
        // The engine's words stay in the details.
        for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
            for (const char* Inglese : {"malformed", "btreeInitPage", "Tree "})
                EXPECT_FALSE(d.Testo.contains(QLatin1String(Inglese))) << d.Testo.toStdString();
    }

    // After a restore: the restored database is the session's, with every row, and is written again.
    void VerificaRipristinato() const {
        EXPECT_EQ(GetNomeDatabase(), Nome.toLower());
        EXPECT_EQ(RigheTabella(QStringLiteral("dati"), QStringLiteral("key1")).size(), 200);
        EXPECT_TRUE(InsertValoreCampo(QStringLiteral("dati"), {"key1"}, {QStringLiteral("dopo il restore")}));
    }
    // The damaged file a restore kept beside the database; empty, failing the test, unless there is
    // exactly one.
    QString FileConservato() const {
        const QStringList Conservati =
            QDir(Parametri().Server)
                .entryList({Nome.toLower() + QStringLiteral(".db.danneggiato-*")}, QDir::Files)
                .filter(QRegularExpression(QStringLiteral("-\\d+$")));
        if (Conservati.size() != 1) {
            ADD_FAILURE() << Conservati.join(u'|').toStdString();
            return {};
        }
        return QDir(Parametri().Server).filePath(Conservati[0]);
    }

    // A restore of the damaged database that fails at Passo (the test below).
    void RestoreNonRiuscito(const char* Passo, const char* Messaggio);

    QString Nome, File, Backup;
    int Pagina = 0;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestDatabaseDanneggiato);

// Selected, the damaged database is found by the engine's quick check before anything is written
// into it: the session stays on the database it had, which works on.
TEST_P(TestDatabaseDanneggiato, SelezionatoNonVieneAperto) {
    ASSERT_NO_FATAL_FAILURE(Danneggia());
    const QByteArray Prima = Impronta();
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ConnettiDatabase(Nome));
    ASSERT_NO_FATAL_FAILURE(VerificaMessaggio());
    EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'|').toStdString();
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Icona, TIconaDialogo::Errore);
    EXPECT_FALSE(RisponditoreTest().Dialoghi().front().Dettagli.isEmpty());
    EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    EXPECT_TRUE(EseguiSQL(QStringLiteral("create table ancora_qui (a varchar(2))")));
    EXPECT_EQ(Impronta(), Prima);
    // No journal, and a log without a change: nothing waits to be written into the file.
    EXPECT_FALSE(QFile::exists(File + QStringLiteral("-journal")));
    EXPECT_EQ(QFileInfo(File + QStringLiteral("-wal")).size(), 0);
}

// The check at selection reads the file again only when it may have changed while no session of
// the program had it open: a file damaged after its last close, in place or by a copy of the same
// size and times put in its place, is found there; one left as a session closed it is not read
// again (a damage written meanwhile under the session is met by the first read of it).
TEST_P(TestDatabaseDanneggiato, SoloUnFileCambiatoDaChiusoVieneRiletto) {
    const QString Sano = File + QStringLiteral(".sano");
    ASSERT_TRUE(QFile::copy(File, Sano));
    // The sound content written back into the file, selected and left by the session. The file
    // stays the one found damaged before, as the file system numbers it: so is a file made where one
    // was removed, on a disk that gives the removed file's number to the next.
    const auto ChiusoSano = [&] {
        ScriviFileTest(File, LeggiFileTest(Sano));
        ASSERT_TRUE(ConnettiDatabase(Nome)) << TestiDialoghi().join(u'|').toStdString();
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
        RisponditoreTest().Azzera();
    };
    const struct {
        const char* Nome;
        std::function<void()> Cambia;
    } Casi[] = {
        {"pagina sovrascritta", [&] { Danneggia(); }},
        {"copia con la stessa dimensione e le stesse date",
         [&] {
             const QString Copia = File + QStringLiteral(".copia");
             ASSERT_TRUE(QFile::copy(File, Copia));
             ASSERT_NO_FATAL_FAILURE(Danneggia(Copia));
             QFile c(Copia);
             const QFileInfo Originale(File);
             ASSERT_TRUE(c.open(QIODevice::ReadWrite));
             ASSERT_TRUE(c.setFileTime(Originale.lastModified(), QFileDevice::FileModificationTime));
             c.close();
             ASSERT_EQ(QFileInfo(Copia).size(), Originale.size());
             ASSERT_EQ(::rename(QFile::encodeName(Copia).constData(), QFile::encodeName(File).constData()), 0);
         }},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(ChiusoSano());
        ASSERT_NO_FATAL_FAILURE(c.Cambia());
        EXPECT_FALSE(ConnettiDatabase(Nome));
        ASSERT_NO_FATAL_FAILURE(VerificaMessaggio());
    }

    ASSERT_NO_FATAL_FAILURE(ChiusoSano());
    ASSERT_TRUE(ConnettiDatabase(Nome));
    ASSERT_NO_FATAL_FAILURE(Danneggia());
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    EXPECT_TRUE(ConnettiDatabase(Nome));
    EXPECT_TRUE(MessaggiDanneggiato().isEmpty()) << TestiDialoghi().join(u'|').toStdString();
    EXPECT_EQ(EseguiQuery(QStringLiteral("select key1, testo from dati")), nullptr);
    ASSERT_NO_FATAL_FAILURE(VerificaMessaggio());
}

// Found by a read while the database is in use: said once; from then on every write is refused
// with the cause, reads of what is sound go on, and leaving it folds nothing into its file.
TEST_P(TestDatabaseDanneggiato, TrovatoDaUnaLetturaFermaOgniScrittura) {
    ASSERT_TRUE(ConnettiDatabase(Nome));
    ASSERT_NO_FATAL_FAILURE(Danneggia());
    ASSERT_NO_FATAL_FAILURE(ScriveUnAltroProcesso());
    const QByteArray Prima = Impronta();
    RisponditoreTest().Azzera();
    EXPECT_EQ(EseguiQuery(QStringLiteral("select key1, testo from dati")), nullptr);
    ASSERT_NO_FATAL_FAILURE(VerificaMessaggio());

    // The writes it then refuses are not said again, each in a box of its own.
    RisponditoreTest().Azzera();
    EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into prima (key1) values (\"nuovo\")")));
    EXPECT_FALSE(InsertValoreCampo(QStringLiteral("dopo"), {"key1"}, {QStringLiteral("nuovo")}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << TestiDialoghi().join(u'|').toStdString();
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    EXPECT_EQ(RigheTabella(QStringLiteral("dopo"), QStringLiteral("key1")).size(), 200);

    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    EXPECT_EQ(Impronta(), Prima);
    EXPECT_TRUE(QFile::exists(File + QStringLiteral("-wal"))) << "the other process's row stays in the log";
    EXPECT_TRUE(EseguiSQL(QStringLiteral("create table ancora_qui (a varchar(2))")));
}

// The copy a backup checks is the database's own: a damage the session had not met yet is found
// there and taken as the database's, and no backup file is left.
TEST_P(TestDatabaseDanneggiato, IlBackupTrovaIlDannoELoDice) {
    ASSERT_TRUE(ConnettiDatabase(Nome));
    ASSERT_NO_FATAL_FAILURE(Danneggia());
    RisponditoreTest().Azzera();
    EXPECT_FALSE(BackupDatabase(Nome, Backup, QStringLiteral("n"), QStringLiteral("d"), true));
    ASSERT_NO_FATAL_FAILURE(VerificaMessaggio());
    EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(Backup));
    EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into prima (key1) values (\"nuovo\")")));
}

// The restore of the backup takes the damaged database's place, which is kept beside it as it was
// found; the restored one is written again.
TEST_P(TestDatabaseDanneggiato, IlRestoreConservaIlDanneggiatoAccanto) {
    ASSERT_TRUE(BackupDatabase(Nome, Backup, QStringLiteral("n"), QStringLiteral("d"), true));
    ASSERT_TRUE(ConnettiDatabase(Nome));
    ASSERT_NO_FATAL_FAILURE(Danneggia());
    ASSERT_NO_FATAL_FAILURE(ScriveUnAltroProcesso());
    const QByteArray Prima = Impronta();
    EXPECT_EQ(EseguiQuery(QStringLiteral("select key1, testo from dati"), false, {}, false), nullptr);
    ASSERT_TRUE(UniDB->Connessione()->DatabaseDanneggiato());
    RisponditoreTest().Azzera();
    ASSERT_TRUE(RestoreDatabase(Nome, Backup)) << TestiDialoghi().join(u'|').toStdString();
    VerificaRipristinato();
    // The file kept as found, with its log beside it.
    const QString Conservato = FileConservato();
    ASSERT_FALSE(Conservato.isEmpty());
    EXPECT_TRUE(QFile::exists(Conservato + QStringLiteral("-wal")));
    QFile f(Conservato);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << Conservato.toStdString();
    EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), Prima);
    // Said once with the restore, with why it is kept: the next start says nothing more of it.
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Ripristino del database ") + Nome +
                                           QStringLiteral(" eseguito dal backup: ") + Backup + QStringLiteral("\r\n") +
                                           RigaConservato + Conservato + QStringLiteral("\r\n") + PercheConservato});
    ASSERT_TRUE(NuovoAvvio());
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'|').toStdString();
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
}

// A restore of a damaged database that does not replace it gives the damaged database back whole
// under its name, its log beside it with its bytes, and leaves nothing of the restore in the
// folder: no copy kept that no message would name. The restore fails at Passo, saying Messaggio.
void TestDatabaseDanneggiato::RestoreNonRiuscito(const char* Passo, const char* Messaggio) {
    ASSERT_TRUE(BackupDatabase(Nome, Backup, QStringLiteral("n"), QStringLiteral("d"), true));
    ASSERT_TRUE(ConnettiDatabase(Nome));
    ASSERT_NO_FATAL_FAILURE(Danneggia());
    ASSERT_NO_FATAL_FAILURE(ScriveUnAltroProcesso());
    EXPECT_EQ(EseguiQuery(QStringLiteral("select key1, testo from dati"), false, {}, false), nullptr);
    ASSERT_TRUE(UniDB->Connessione()->DatabaseDanneggiato());
    const QByteArray Prima = Impronta();
    const QByteArray Log = LeggiFileTest(File + QStringLiteral("-wal"));
    ASSERT_FALSE(Log.isEmpty());
    const auto Libera = qScopeGuard([] { PassoSostituzioneDatabase = nullptr; });
    PassoSostituzioneDatabase = [&](const char* Raggiunto) {
        if (std::string_view(Raggiunto) != Passo)
            return;
        if (std::string_view(Raggiunto) == "spostamento della copia")
            throw EUniError(QStringLiteral("spostamento non riuscito"));
        // Under the name, the restored copy is damaged as a failing disk would damage it.
        QFile f(File);
        if (f.open(QIODevice::ReadWrite))
            f.write("non è un database");
    };
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RestoreDatabase(Nome, Backup));
    EXPECT_TRUE(DialogoMostrato(QString::fromUtf8(Messaggio))) << TestiDialoghi().join(u'|').toStdString();
    EXPECT_EQ(Impronta(), Prima);
    EXPECT_EQ(LeggiFileTest(File + QStringLiteral("-wal")), Log);
    const QStringList Resti = QDir(Parametri().Server)
                                  .entryList({Nome.toLower() + QStringLiteral(".db.*")}, QDir::Files | QDir::Hidden)
                                  .filter(QRegularExpression(QStringLiteral("\\.db\\.[a-z]+-")));
    EXPECT_TRUE(Resti.isEmpty()) << Resti.join(u',').toStdString();
}

// Its copy cannot take the name: its log already moved from beside the database, the old file set
// aside.
TEST_P(TestDatabaseDanneggiato, UnRestoreNonRiuscitoRidaIlDanneggiatoIntero) {
    RestoreNonRiuscito("spostamento della copia", "spostamento non riuscito");
}

// Its copy, once under the name, fails its check there.
TEST_P(TestDatabaseDanneggiato, UnaCopiaCheNonSuperaLaVerificaRidaIlDanneggiatoIntero) {
    RestoreNonRiuscito("copia al posto del database", "Verifica del database non riuscita");
}

// A database found damaged while it is worked on is never recorded as closed sound, whichever of
// the program's connections to it closes last: the connection that found the damage, or another
// one, checked when it opened the database before the damage was found. Its next selection reads it
// again and finds the damage.
TEST_P(TestDatabaseDanneggiato, TrovatoDanneggiatoMaiRegistratoComeChiusoSano) {
    const QString Registro = File + QStringLiteral("-chiuso");
    const struct {
        const char* Nome;
        bool AltraConnessione;
    } Casi[] = {{"la sessione che lo ha trovato lo lascia", false},
                {"un'altra connessione lo chiude per ultima", true}};
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString Sano = File + QStringLiteral(".sano");
        if (!QFileInfo::exists(Sano)) {
            ASSERT_TRUE(QFile::copy(File, Sano));
        }
        TDialettoSQLite::RimuoviFileDatabase(File);
        ASSERT_TRUE(QFile::copy(Sano, File));
        std::unique_ptr<TUniConnection> Altra;
        if (c.AltraConnessione) {
            Altra = std::make_unique<TUniConnection>(CreaDialetto(Motore()));
            Altra->Connetti(Parametri().Server, Parametri().Username, Parametri().Password, Nome);
            Altra->VerificaDatabase();
        }
        ASSERT_TRUE(ConnettiDatabase(Nome)) << TestiDialoghi().join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(Danneggia());
        ASSERT_NO_FATAL_FAILURE(ScriveUnAltroProcesso());
        RisponditoreTest().Azzera();
        EXPECT_EQ(EseguiQuery(QStringLiteral("select key1, testo from dati")), nullptr);
        ASSERT_NO_FATAL_FAILURE(VerificaMessaggio());
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
        Altra.reset();
        EXPECT_FALSE(QFileInfo::exists(Registro)) << "recorded as closed sound";

        RisponditoreTest().Azzera();
        EXPECT_FALSE(ConnettiDatabase(Nome));
        EXPECT_EQ(MessaggiDanneggiato().size(), 1) << TestiDialoghi().join(u'|').toStdString();
        EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
    }
}

// The damage a connection finds stays with it where the mark beside the file cannot be written (a
// folder has its name, the disk is full): its close, once there is room again, does not record
// the file as closed sound, and the next opening checks it and finds the damage.
TEST_P(TestDatabaseDanneggiato, SenzaSegnoDelDannoLaChiusuraNonRegistraIlFileComeSano) {
    const QString Sano = File + QStringLiteral(".sano");
    ASSERT_TRUE(QFile::copy(File, Sano));
    const struct {
        const char* Nome;
        bool DiscoPieno;
    } Casi[] = {{"il nome del segno è di una cartella", false}, {"il disco è pieno", true}};
    QString Saltato;
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        QString Cartella = Parametri().Server;
        std::unique_ptr<TDiscoPieno> Disco;
        if (c.DiscoPieno) {
            Cartella = QDir(Cartella).filePath(QStringLiteral("disco"));
            Disco = std::make_unique<TDiscoPieno>(Cartella);
            if (!Disco->Pronto()) {
                Saltato = Disco->Motivo();
                continue;
            }
            Disco->Libera();
        }
        const QString Percorso = TDialettoSQLite::FileDatabase(Cartella, Nome);
        TDialettoSQLite::RimuoviFileDatabase(Percorso);
        ASSERT_TRUE(QFile::copy(Sano, Percorso));
        if (!c.DiscoPieno) {
            ASSERT_TRUE(QDir().mkpath(Percorso + QStringLiteral("-danneggiato")));
        }
        const auto Connetti = [&](TUniConnection& Connessione) {
            Connessione.Connetti(Cartella, Parametri().Username, Parametri().Password, Nome);
            Connessione.VerificaDatabase();
        };
        TUniConnection Connessione(CreaDialetto(Motore()));
        ASSERT_NO_THROW(Connetti(Connessione));
        ASSERT_NO_FATAL_FAILURE(Danneggia(Percorso));
        ASSERT_NO_FATAL_FAILURE(::ScriveUnAltroProcesso(Percorso, QStringLiteral("prima")));
        if (Disco)
            Disco->Riempi();
        EXPECT_THROW(Connessione.Apri({QStringLiteral("select key1, testo from dati"), {}}), EUniError);
        ASSERT_TRUE(Connessione.DatabaseDanneggiato());
        if (Disco)
            Disco->Libera();
        Connessione.Disconnetti();
        EXPECT_FALSE(QFileInfo::exists(Percorso + QStringLiteral("-chiuso"))) << "recorded as closed sound";

        TUniConnection Dopo(CreaDialetto(Motore()));
        EXPECT_THROW(Connetti(Dopo), EUniError) << "opened without its check";
        EXPECT_TRUE(Dopo.DatabaseDanneggiato());
        Dopo.Disconnetti();
        QDir(Percorso + QStringLiteral("-danneggiato")).removeRecursively();
    }
    if (!Saltato.isEmpty())
        GTEST_SKIP() << "Caso \"il disco è pieno\" non eseguito: " << Saltato.toStdString();
}

// The damage found when the database is selected is said with the newest backup by date whose
// content is sound (an older sound one is passed over, and so is a newer altered one, which the
// restore would refuse), and that backup's restore is offered: declined, the database stays as it
// was found and the session on the one it had; accepted, the backup takes the damaged database's
// place, which is kept beside it as it was, and the session works on the restored one, with the
// work saved before that backup. The same for a file that cannot even be opened.
TEST_P(TestDatabaseDanneggiato, IlMessaggioOffreIlRipristinoDelBackupIntegro) {
    const QString Cartella = UniDB->GetDirectoryBackup();
    ASSERT_TRUE(QDir().mkpath(Cartella));
    // Their names list them in another order than their dates.
    const QString Vecchio = Cartella + QStringLiteral("rotto-0.bak");
    const QString Integro = Cartella + QStringLiteral("rotto-2.bak");
    const QString Alterato = Cartella + QStringLiteral("rotto-1.bak");
    const auto Riordina = qScopeGuard([] { FissaAdesso(std::nullopt); });
    FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    ASSERT_TRUE(BackupDatabase(Nome, Vecchio, QStringLiteral("n"), QStringLiteral("d"), true));
    // The work of the day after, which only the newer backup holds.
    ASSERT_TRUE(ConnettiDatabase(Nome));
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("prima"), {"key1"}, {QStringLiteral("lavoro 2 marzo")}));
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    FissaAdesso(QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
    ASSERT_TRUE(BackupDatabase(Nome, Integro, QStringLiteral("n"), QStringLiteral("d"), true));
    // A newer one altered: its header is whole, its content is not.
    FissaAdesso(QDateTime(QDate(2025, 3, 3), QTime(9, 0)));
    ASSERT_TRUE(BackupDatabase(Nome, Alterato, QStringLiteral("n"), QStringLiteral("d"), true));
    QByteArray Copia = LeggiFileTest(Alterato);
    Copia[Copia.size() - 1] = char(Copia.back() ^ 0x5a);
    ScriviFileTest(Alterato, Copia);
    const QString Sano = File + QStringLiteral(".sano");
    ASSERT_TRUE(QFile::copy(File, Sano));
    const struct {
        const char* Nome;
        std::function<void()> Rompi;
        QString Stato;
    } Casi[] = {
        {"pagina sovrascritta", [&] { Danneggia(); },
         QStringLiteral(" è danneggiato: il programma non vi scrive più.")},
        {"file che non è un database", [&] { ScriviFileTest(File, QByteArray(8192, 'x')); },
         QStringLiteral(" è danneggiato e non può essere aperto.")},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        TDialettoSQLite::RimuoviFileDatabase(File);
        ASSERT_TRUE(QFile::copy(Sano, File));
        ASSERT_NO_FATAL_FAILURE(c.Rompi());
        const QByteArray Prima = Impronta();

        RisponditoreTest().Azzera();
        EXPECT_FALSE(ConnettiDatabase(Nome));
        ASSERT_EQ(MessaggiDanneggiato().size(), 1) << TestiDialoghi().join(u'|').toStdString();
        const QString Messaggio = MessaggiDanneggiato()[0];
        EXPECT_TRUE(Messaggio.startsWith(QStringLiteral("Il database ") + Nome.toLower() + c.Stato))
            << Messaggio.toStdString();
        EXPECT_TRUE(Messaggio.contains(QStringLiteral("Backup più recente: ") + Integro +
                                       QStringLiteral(" del 02/03/2025")))
            << Messaggio.toStdString();
        EXPECT_FALSE(Messaggio.contains(Alterato)) << Messaggio.toStdString();
        EXPECT_FALSE(Messaggio.contains(Vecchio)) << Messaggio.toStdString();
        EXPECT_EQ(GetNomeDatabase(), NomeDatabase());
        EXPECT_EQ(Impronta(), Prima);

        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(100); // "Ripristina"
        ASSERT_TRUE(ConnettiDatabase(Nome)) << TestiDialoghi().join(u'|').toStdString();
        VerificaRipristinato();
        EXPECT_EQ(RigheQuery(QStringLiteral("select key1 from prima where key1 = \"lavoro 2 marzo\"")).size(), 1);
        const QString Conservato = FileConservato();
        ASSERT_FALSE(Conservato.isEmpty());
        EXPECT_EQ(QCryptographicHash::hash(LeggiFileTest(Conservato), QCryptographicHash::Sha256), Prima);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Restore del database ") + Nome.toLower() +
                                    QStringLiteral(" eseguito dal backup: ") + Integro +
                                    QStringLiteral("\r\nIl database danneggiato è conservato in: ") +
                                    Conservato))
            << TestiDialoghi().join(u'|').toStdString();
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
        for (const QString& Resto : QStringList{QString()} + UniDB->Dialetto()->Fatti().FileAccessori)
            QFile::remove(Conservato + Resto);
    }
}

namespace {

// The kept damaged databases the messages name, once per message that names one.
QStringList ConservatiNominati(const QStringList& Messaggi) {
    static const QRegularExpression Riga(QRegularExpression::escape(RigaConservato) + QStringLiteral("([^\r\n]+)"));
    QStringList r;
    for (const QString& m : Messaggi)
        for (auto i = Riga.globalMatch(m); i.hasNext();) {
            r << i.next().captured(1);
            EXPECT_TRUE(m.contains(PercheConservato)) << m.toStdString();
        }
    return r;
}

// How many messages say that a stopped restore was not done, or that it put the old database back.
int DettiInterrotti(const QStringList& Messaggi, bool Rimesso) {
    return int(Messaggi
                   .filter(Rimesso ? QStringLiteral("il database in uso prima del ripristino è stato rimesso al suo posto.")
                                   : QStringLiteral("il ripristino non è stato eseguito e il database non è stato sostituito."))
                   .size());
}

} // namespace

// A restore asked for from the damage message ("Ripristina"), stopped dead right after each of its
// operations in turn (another process, killed there as a crash would), each followed by the next
// start and by one more. The database in use is the damaged one whole, its log beside it, or the
// restored one complete; nothing is left in the folder but the damaged database the restore kept
// once it replaced it; and that one is said once, with where it is and why it is kept, by the
// restore or by the next start, never again.
TEST_P(TestDatabaseDanneggiato, UnRipristinoDalMessaggioFermatoAOgniPassoNonLasciaCopieSenzaNome) {
    const QString Cartella = UniDB->GetDirectoryBackup();
    ASSERT_TRUE(QDir().mkpath(Cartella));
    ASSERT_TRUE(BackupDatabase(Nome, Cartella + QStringLiteral("rotto.bak"), QStringLiteral("n"), QStringLiteral("d"), true));
    QByteArray Immagine, Log;
    ASSERT_NO_FATAL_FAILURE(ImmagineDanneggiata(Immagine, Log));
    const QDir Server(Parametri().Server);
    const auto Resti = [&] {
        return Server.entryList({Nome.toLower() + QStringLiteral(".db.*")}, QDir::Files | QDir::Hidden, QDir::Name);
    };

    // What the next start found, in the order a restore goes: nothing begun, the restore not done,
    // the damaged database put back, the restore done.
    enum TEsito { Nulla, NonEseguito, Rimesso, Fatto };
    TEsito Precedente = Nulla;
    QSet<int> Visti;
    bool DettoDallAvvio = false;
    const auto Prima = [&] {
        TDialettoSQLite::RimuoviFileDatabase(File);
        ScriviFileTest(File, Immagine);
        ScriviFileTest(File + QStringLiteral("-wal"), Log);
        EXPECT_TRUE(Resti().isEmpty()) << Resti().join(u',').toStdString();
        QProcessEnvironment Ambiente = AmbienteFiglio();
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_DANNEGGIATO"), Nome);
        return Ambiente;
    };
    FermaAOgniOperazione(QStringLiteral("TestDatabaseDanneggiatoFiglio.RipristinoDalMessaggio"), Prima,
                         [&](const TFermataFiglio& Figlio) {
        ASSERT_TRUE(NuovoAvvio()) << TestiDialoghi().join(u'|').toStdString();
        const QStringList Detti = Figlio.Dialoghi() + TestiDialoghi();
        const QStringList Nominati = ConservatiNominati(Detti);
        const QString Tutto = Detti.join(u'|');
        EXPECT_EQ(QSet<QString>(Nominati.cbegin(), Nominati.cend()).size(), Nominati.size()) << Tutto.toStdString();
        // Each file left is a kept database that a message names, or the engine's file beside one.
        for (const QString& Resto : Resti()) {
            const QString Percorso = Server.filePath(Resto);
            EXPECT_TRUE(std::any_of(Nominati.cbegin(), Nominati.cend(), [&](const QString& n) {
                return Percorso == n || Percorso == n + QStringLiteral("-wal") || Percorso == n + QStringLiteral("-shm");
            })) << Resto.toStdString() << "\n" << Tutto.toStdString();
        }
        const int DettiRimesso = DettiInterrotti(Detti, true), DettiNonEseguito = DettiInterrotti(Detti, false);
        TEsito Esito = Nulla;
        if (LeggiFileTest(File) == Immagine && LeggiFileTest(File + QStringLiteral("-wal")) == Log) {
            // The damaged database whole under its name: nothing kept beside it.
            EXPECT_TRUE(Nominati.isEmpty()) << Tutto.toStdString();
            EXPECT_LE(DettiRimesso + DettiNonEseguito, 1) << Tutto.toStdString();
            Esito = DettiRimesso == 1 ? Rimesso : DettiNonEseguito == 1 ? NonEseguito : Nulla;
        } else {
            // The restored one, complete and written again; the damaged one kept as it was found.
            EXPECT_EQ(DettiRimesso + DettiNonEseguito, 0) << Tutto.toStdString();
            ASSERT_EQ(Nominati.size(), 1) << Tutto.toStdString();
            EXPECT_EQ(LeggiFileTest(Nominati[0]), Immagine);
            EXPECT_EQ(LeggiFileTest(Nominati[0] + QStringLiteral("-wal")), Log);
            ASSERT_TRUE(ConnettiDatabase(Nome)) << TestiDialoghi().join(u'|').toStdString();
            VerificaRipristinato();
            ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
            DettoDallAvvio = DettoDallAvvio || ConservatiNominati(TestiDialoghi()).size() == 1;
            Esito = Fatto;
        }
        if (!Figlio.Fermato) {
            EXPECT_EQ(Esito, Fatto);
        }
        // A later stop never finds the restore less far along than an earlier one did.
        EXPECT_GE(Esito, Precedente) << Tutto.toStdString();
        Precedente = std::max(Esito, Precedente);
        Visti.insert(Esito);

        // A second start says nothing more, and finds nothing more to settle.
        const QStringList Lasciati = Resti();
        ASSERT_TRUE(NuovoAvvio());
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'|').toStdString();
        EXPECT_EQ(Resti(), Lasciati);
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
        for (const QString& n : Nominati)
            TDialettoSQLite::RimuoviFileDatabase(n);
    });
    // The stops went through every stretch of the restore, among them the one after the damaged
    // database was replaced and before the restore said where it is kept.
    EXPECT_EQ(Visti, (QSet<int>{Nulla, NonEseguito, Rimesso, Fatto}));
    EXPECT_TRUE(DettoDallAvvio);
}

// The other process of the test above: selects the damaged database it is told, answers
// "Ripristina" to the damage message, and stops dead where its parent tells it.
TEST(TestDatabaseDanneggiatoFiglio, RipristinoDalMessaggio) {
    const QString Danneggiato = qEnvironmentVariable("ZOV_FIGLIO_DANNEGGIATO");
    if (Danneggiato.isEmpty())
        GTEST_SKIP() << "solo come processo figlio del test di un ripristino fermato";
    ASSERT_FALSE(ConnettiDatabaseDelPadre().isEmpty());
    RisponditoreTest().AccodaRisultato(100); // "Ripristina"
    ASSERT_TRUE(ArmaFermataDelPadre()) << "libreria di fermata non caricata";
    const bool Ripristinato = ConnettiDatabase(Danneggiato);
    DisarmaFermata();
    FreeConnessioneSQLServer(UniDB);
    EXPECT_TRUE(Ripristinato) << TestiDialoghi().join(u'|').toStdString();
}

// What earlier versions' restores left of a damaged database they kept, named
// "<database file>.danneggiato-<stamp>" with no process, in each shape a stopped or finished
// restore leaves it. At the next start, a copy beside another database is said once, with where
// it is kept and why, and takes the name it is kept under with its logs; one that is the database
// under the name (the restore stopped before it replaced it; a copy byte for byte where the file
// system has no second names) gives its log back and goes, and the restore not done is said;
// logs left without their file follow the file where it took its kept name, else go unsaid. A
// second start says nothing.
TEST_P(TestDatabaseDanneggiato, LeCopieDelleVersioniPrecedentiSonoSistemateONominateUnaVolta) {
    const QByteArray Sano = LeggiFileTest(File);
    QByteArray Danneggiato, Log;
    ASSERT_NO_FATAL_FAILURE(ImmagineDanneggiata(Danneggiato, Log));
    const QString Copia = File + QStringLiteral(".danneggiato-202501011200001");
    const QString Tenuta = File + QStringLiteral(".danneggiato-conservato-202501011200001");
    const auto Collega = [](const QString& Da, const QString& A) {
        ASSERT_EQ(::link(QFile::encodeName(Da).constData(), QFile::encodeName(A).constData()), 0) << A.toStdString();
    };
    const auto Scrivi = [](const QString& f, const QByteArray& Dati) { ScriviFileTest(f, Dati); };
    enum TDetto { Niente, NonEseguito, Conservato };
    const struct {
        const char* Nome;
        std::function<void()> Lascia;
        TDetto Detto;
        // The files left beside the database's, by what follows its name, with their content.
        std::map<QString, QByteArray> Resti;
        QByteArray DatabaseDopo, LogDopo; // what is under the name then, and beside it
    } Casi[] = {
        {"conservata accanto al database ripristinato",
         [&] {
             Scrivi(File, Sano);
             Scrivi(Copia, Danneggiato);
             Scrivi(Copia + QStringLiteral("-wal"), Log);
             Scrivi(Copia + QStringLiteral("-shm"), "indice");
         },
         Conservato,
         {{QStringLiteral(".danneggiato-conservato-202501011200001"), Danneggiato},
          {QStringLiteral(".danneggiato-conservato-202501011200001-wal"), Log},
          {QStringLiteral(".danneggiato-conservato-202501011200001-shm"), "indice"}},
         Sano, {}},
        {"fermato prima di togliere il log al database",
         [&] {
             Scrivi(File, Danneggiato);
             Scrivi(File + QStringLiteral("-wal"), Log);
             Collega(File, Copia);
             Collega(File + QStringLiteral("-wal"), Copia + QStringLiteral("-wal"));
         },
         NonEseguito, {}, Danneggiato, Log},
        {"fermato dopo aver tolto il log al database",
         [&] {
             Scrivi(File, Danneggiato);
             Collega(File, Copia);
             Scrivi(Copia + QStringLiteral("-wal"), Log);
         },
         NonEseguito, {}, Danneggiato, Log},
        {"copia byte per byte, senza secondi nomi",
         [&] {
             Scrivi(File, Danneggiato);
             Scrivi(Copia, Danneggiato);
             Scrivi(Copia + QStringLiteral("-wal"), Log);
         },
         NonEseguito, {}, Danneggiato, Log},
        {"solo il log, il file eliminato",
         [&] {
             Scrivi(File, Sano);
             Scrivi(Copia + QStringLiteral("-wal"), Log);
         },
         Niente, {}, Sano, {}},
        {"solo il log, il file già col nome di conservato",
         [&] {
             Scrivi(File, Sano);
             Scrivi(Tenuta, Danneggiato);
             Scrivi(Copia + QStringLiteral("-wal"), Log);
         },
         Niente,
         {{QStringLiteral(".danneggiato-conservato-202501011200001"), Danneggiato},
          {QStringLiteral(".danneggiato-conservato-202501011200001-wal"), Log}},
         Sano, {}},
    };
    const QDir Server(Parametri().Server);
    const QString Prefisso = QFileInfo(File).fileName();
    const auto Resti = [&] {
        std::map<QString, QByteArray> r;
        for (const QString& f : Server.entryList({Prefisso + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
            r[f.mid(Prefisso.size())] = LeggiFileTest(Server.filePath(f));
        return r;
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        TDialettoSQLite::RimuoviFileDatabase(File);
        ASSERT_NO_FATAL_FAILURE(c.Lascia());
        ASSERT_TRUE(NuovoAvvio()) << TestiDialoghi().join(u'|').toStdString();
        const QStringList Detti = TestiDialoghi();
        switch (c.Detto) {
        case Niente:
            EXPECT_TRUE(Detti.isEmpty()) << Detti.join(u'|').toStdString();
            break;
        case NonEseguito:
            EXPECT_EQ(Detti, QStringList{QStringLiteral("Il ripristino del database ") + Nome.toLower() +
                                         QStringLiteral(" è stato interrotto prima della fine: il ripristino non è stato "
                                                        "eseguito e il database non è stato sostituito.\r\nFile: ") +
                                         File +
                                         QStringLiteral("\r\n\r\nIl ripristino può essere ripetuto con \"Ripristina "
                                                        "database\" in Strumenti › Impostazioni › Modifica, pagina "
                                                        "\"Backup e ripristino\".")});
            break;
        case Conservato:
            EXPECT_EQ(Detti, QStringList{QStringLiteral("Il ripristino del database ") + Nome.toLower() +
                                         QStringLiteral(" ha sostituito il database danneggiato e lo ha conservato accanto "
                                                        "a quello ripristinato.\r\nFile: ") +
                                         File + QStringLiteral("\r\n\r\n") + RigaConservato + Tenuta +
                                         QStringLiteral("\r\n") + PercheConservato});
            break;
        }
        EXPECT_EQ(Resti(), c.Resti);
        EXPECT_EQ(LeggiFileTest(File), c.DatabaseDopo);
        EXPECT_EQ(LeggiFileTest(File + QStringLiteral("-wal")), c.LogDopo);
        const auto Lasciati = Resti();
        ASSERT_TRUE(NuovoAvvio());
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(u'|').toStdString();
        EXPECT_EQ(Resti(), Lasciati);
        for (const auto& [Resto, Contenuto] : Lasciati)
            QFile::remove(File + Resto);
    }
    ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
}
