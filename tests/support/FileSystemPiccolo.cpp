/*
 * Mounts a tmpfs of the asked size on a folder inside a temporary one, then fills it or frees it
 * through a single filler file. FCartella is set only after the mount succeeds, so Riempi, Libera
 * and the destructor take an empty FCartella to mean that nothing is mounted and do nothing.
 */
#include "tests/support/FileSystemPiccolo.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const char* const NomeRiempimento = "riempimento";

} // namespace

TFileSystemPiccolo::TFileSystemPiccolo(int KB) {
    if (!FBase.isValid()) {
        FMotivo = QStringLiteral("cartella temporanea non creata: ") + FBase.errorString();
        return;
    }
    const QString cartella = FBase.filePath(QStringLiteral("disco"));
    if (!QDir().mkpath(cartella)) {
        FMotivo = QStringLiteral("cartella non creata: ") + cartella;
        return;
    }
    // A KB of 300 gives "size=300k,mode=0777".
    const QByteArray opzioni = "size=" + QByteArray::number(KB) + "k,mode=0777";
    if (::mount("tmpfs", QFile::encodeName(cartella).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                opzioni.constData()) != 0) {
        FMotivo = QStringLiteral("un file system tmpfs non si può montare qui (") +
                  QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("): serve root");
        return;
    }
    FCartella = cartella;
}

TFileSystemPiccolo::~TFileSystemPiccolo() {
    // This body runs before FBase is destroyed, so the mount is gone when the temporary folder is
    // removed.
    if (!FCartella.isEmpty())
        ::umount2(QFile::encodeName(FCartella).constData(), MNT_DETACH);
}

bool TFileSystemPiccolo::Riempi() {
    if (FCartella.isEmpty())
        return false;
    const QByteArray nome = QFile::encodeName(QDir(FCartella).filePath(QLatin1String(NomeRiempimento)));
    // Appending lets a second call go on after the bytes already there: rewriting them from the
    // start would take no new room.
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    const QByteArray blocco(4096, 'x');
    bool pieno = false;
    // Whole blocks first, then single bytes, so that not a byte is left.
    for (qsizetype passo : {blocco.size(), qsizetype(1)}) {
        for (;;) {
            if (::write(fd, blocco.constData(), size_t(passo)) >= 0)
                continue;
            // The single-byte pass runs last and decides the result; an error other than ENOSPC
            // gives false.
            pieno = errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return pieno;
}

void TFileSystemPiccolo::Libera() {
    if (!FCartella.isEmpty())
        QFile::remove(QDir(FCartella).filePath(QLatin1String(NomeRiempimento)));
}
