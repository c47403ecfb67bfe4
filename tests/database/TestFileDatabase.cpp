// The files of the embedded engine in a data folder the users of an office share: a database, its
// journals, the lock store and a backup are made as a settings file beside them (the user's umask, the folder's group, its default ACL), so that every user the folder lets
// write a new file writes them too. A server's files are not the program's: these cases are the
// embedded engine's.

#include "database/backup/LibBackup.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "platform/IniFile.h"
#include "tests/support/DatabaseTest.h"

#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>

namespace {

// What decides who may write a file: its permissions, its group and its access ACL.
QString Permessi(const QString& File) {
    const QByteArray Nome = QFile::encodeName(File);
    struct stat st {};
    if (::stat(Nome.constData(), &st) != 0)
        return QStringLiteral("(illeggibile)");
    QByteArray Acl(256, '\0');
    const ssize_t n = ::getxattr(Nome.constData(), "system.posix_acl_access", Acl.data(), size_t(Acl.size()));
    return QString::number(st.st_mode & 07777, 8) + QStringLiteral(" gruppo ") + QString::number(st.st_gid) +
           QStringLiteral(" acl ") + QString::fromLatin1(Acl.left(n > 0 ? n : 0).toHex());
}

// A default ACL that lets the user with id Utente read and write what is made in the folder
// (the system's own form of it: a version, then tag, permissions and id of each entry).
bool ImpostaAclPredefinita(const QString& Cartella, quint32 Utente, QString& Motivo) {
    QByteArray Acl;
    const auto Aggiungi = [&Acl](quint32 Valore, int Byte) {
        for (int i = 0; i < Byte; ++i)
            Acl += char((Valore >> (8 * i)) & 0xff);
    };
    Aggiungi(2, 4);
    const quint32 Nessuno = 0xffffffff;
    for (const auto& [Tag, Permesso, Id] : {std::tuple{0x01u, 7u, Nessuno}, std::tuple{0x02u, 6u, Utente},
                                            std::tuple{0x04u, 5u, Nessuno}, std::tuple{0x10u, 7u, Nessuno},
                                            std::tuple{0x20u, 5u, Nessuno}}) {
        Aggiungi(Tag, 2);
        Aggiungi(Permesso, 2);
        Aggiungi(Id, 4);
    }
    if (::setxattr(QFile::encodeName(Cartella).constData(), "system.posix_acl_default", Acl.constData(),
                   size_t(Acl.size()), 0) == 0)
        return true;
    Motivo = QStringLiteral("ACL predefinita non impostabile in ") + Cartella + QStringLiteral(": ") +
             QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

class TestFileDatabase : public DatabaseTest {
protected:
    void Prepara() override {
        if (IsPostgreSQL())
            GTEST_SKIP() << "i file di un database del server non sono del programma";
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestFileDatabase);

TEST_P(TestFileDatabase, FattiComeIFileDelleImpostazioni) {
    const struct {
        const char* Nome;
        mode_t Maschera;
        bool Acl; // else a folder that passes on a group other than the user's
    } Casi[] = {{"cartella del gruppo dell'ufficio, umask 002", 002, false},
                {"cartella con un'ACL predefinita, umask 022", 022, true}};
    // The test's own session, while another one works on the folder of each case.
    DoneLocks();
    TUniDB* SessioneProva = std::exchange(UniDB, nullptr);
    const mode_t Precedente = ::umask(022);
    const auto Ritorno = qScopeGuard([&] {
        ::umask(Precedente);
        DoneLocks();
        if (UniDB)
            FreeConnessioneSQLServer(UniDB);
        UniDB = SessioneProva;
        InitLocks(NomeDatabase());
    });
    QString Saltato;
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString Cartella = QDir(Parametri().Server).filePath(QString::number(c.Maschera, 8));
        ASSERT_TRUE(QDir().mkpath(Cartella));
        if (c.Acl) {
            if (!ImpostaAclPredefinita(Cartella, 65534, Saltato))
                continue;
        } else {
            // Root gives the folder the group of another user; anyone else, one of its own.
            const gid_t Gruppo = ::geteuid() == 0 ? 65534 : ::getegid();
            ASSERT_EQ(::chown(QFile::encodeName(Cartella).constData(), uid_t(-1), Gruppo), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(Cartella).constData(), 02775), 0);
        }
        ::umask(c.Maschera);
        TIniFile Impostazioni(QDir(Cartella).filePath(QStringLiteral("Impostazioni_2025.txt")));
        Impostazioni.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), Cartella);
        ASSERT_TRUE(Impostazioni.Salva());
        const QString Atteso = Permessi(Impostazioni.NomeFile());

        if (UniDB)
            FreeConnessioneSQLServer(UniDB);
        TDBParams Server = Parametri();
        Server.Server = Cartella;
        UniDB = CreaConnessioneSQLServer(Server);
        ASSERT_NE(UniDB, nullptr);
        ASSERT_TRUE(CreaDatabase(NomeDatabase()) && ConnettiDatabase(NomeDatabase()));
        ASSERT_TRUE(InitLocks(NomeDatabase()));
        ASSERT_TRUE(BackupDatabase(NomeDatabase(), QDir(Cartella).filePath(QStringLiteral("prova.bak")),
                                   QStringLiteral("n"), QStringLiteral("d"), true));
        QStringList Trovati;
        for (QDirIterator it(Cartella, QDir::Files | QDir::Hidden); it.hasNext();) {
            const QString File = it.next();
            Trovati << it.fileName();
            EXPECT_EQ(Permessi(File), Atteso) << File.toStdString();
        }
        Trovati.sort();
        // While the session and the lock store are open their journals lie beside them.
        for (const QString& Atteso : QStringList{NomeDatabase() + QStringLiteral(".db-wal"), QStringLiteral("tempdb.db-shm")})
            EXPECT_TRUE(Trovati.contains(Atteso)) << Trovati.join(u' ').toStdString();
        DoneLocks();
    }
    if (!Saltato.isEmpty())
        GTEST_SKIP() << Saltato.toStdString();
}
