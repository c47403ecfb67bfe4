/*
 * Finds out what the system's user "nobody" can reach by asking the kernel under that user's
 * identity, and lets a test take on that user's file rights. The check runs in a forked child, so
 * the test process keeps its own identity; the folder and copy helpers return a path only after
 * that check has passed. The scoped rights object changes the calling thread instead and undoes it
 * when destroyed, so it must be destroyed on the thread that made it.
 */
#include "tests/support/UtenteNobody.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<TUtenteNobody> UtenteNobody() {
    const passwd* pw = ::getpwnam("nobody");
    if (!pw)
        return std::nullopt;
    return TUtenteNobody{pw->pw_uid, pw->pw_gid};
}

bool RaggiungibileDaNobody(const QString& Percorso, int Modo) {
    const std::optional<TUtenteNobody> u = UtenteNobody();
    if (!u)
        return false;
    // Encoded before the fork: allocating memory in the child could wait on a lock held by a
    // thread that does not exist there.
    const QByteArray percorso = QFile::encodeName(Percorso);
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        // Only system calls in the child of a program with threads.
        if (::setgroups(0, nullptr) != 0 || ::setgid(u->Gruppo) != 0 || ::setuid(u->Utente) != 0)
            ::_exit(2);
        ::_exit(::access(percorso.constData(), Modo) == 0 ? 0 : 1);
    }
    int stato = 0;
    // A failed fork, a child ended by a signal, exit 1 (no access) and exit 2 (identity not taken)
    // all give false.
    return figlio > 0 && ::waitpid(figlio, &stato, 0) == figlio && WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

QString CartellaPerNobody() {
    static std::unique_ptr<QTemporaryDir> cartella;
    static const QString percorso = [] {
        if (!UtenteNobody())
            return QString();
        for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
                                    QStringLiteral("/dev/shm")}) {
            auto d = std::make_unique<QTemporaryDir>(base + QStringLiteral("/zovtest-XXXXXX"));
            // The mode is 0711: other users may pass through the folder but not list it.
            if (!d->isValid() ||
                !QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                      QFileDevice::ExeOther) ||
                !RaggiungibileDaNobody(d->path(), X_OK))
                continue;
            cartella = std::move(d);
            return cartella->path();
        }
        return QString();
    }();
    return percorso;
}

QString CopiaPerNobody(const QString& File, const QString& Cartella) {
    const QString base = CartellaPerNobody();
    if (base.isEmpty())
        return {};
    const QString cartella = base + u'/' + Cartella;
    const QString copia = cartella + u'/' + QFileInfo(File).fileName();
    // An existing copy is recognised by its name alone, so different files of one name need
    // different folders.
    if (!QFileInfo::exists(copia) && (!QDir().mkpath(cartella) || !QFile::copy(File, copia) ||
                                      !QFile::setPermissions(copia, QFile::permissions(File))))
        return {};
    return RaggiungibileDaNobody(copia, X_OK) ? copia : QString();
}

TDirittiDiNobody::TDirittiDiNobody(const QStringList& Cartelle) {
    if (::geteuid() != 0) {
        FAttivo = true;
        return;
    }
    const std::optional<TUtenteNobody> u = UtenteNobody();
    if (!u) {
        FMotivo = QStringLiteral("manca l'utente nobody");
        return;
    }
    for (const QString& c : Cartelle)
        ::chmod(QFile::encodeName(c).constData(), 0777);
    ::setfsgid(u->Gruppo);
    ::setfsuid(u->Utente);
    // Set before the probe below, so that a failure there can be undone by Ripristina().
    FCambiato = true;
    for (const QString& c : Cartelle) {
        // Opening the folder tests the thread's file identity; access(2) would answer for the real
        // user, still root.
        const int d = ::open(QFile::encodeName(c).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d < 0) {
            FMotivo = QStringLiteral("l'utente nobody non raggiunge la cartella ") + c;
            Ripristina();
            return;
        }
        ::close(d);
    }
    FAttivo = true;
}

TDirittiDiNobody::~TDirittiDiNobody() {
    Ripristina();
}

void TDirittiDiNobody::Ripristina() {
    if (!FCambiato)
        return;
    ::setfsuid(0);
    ::setfsgid(0);
    FCambiato = false;
}
