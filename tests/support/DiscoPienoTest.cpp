/*
 * Mounts a small tmpfs on a test folder and fills it with one filler file, so that later writes
 * there really run out of space. Any failure leaves its reason in FMotivo, which is what makes the
 * object not ready. A separate check reads the recorded dialogs after a backup onto such a disk.
 */
#include "tests/support/DiscoPienoTest.h"

#include "tests/support/DatabaseTest.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

TDiscoPieno::TDiscoPieno(const QString& Cartella, qint64 Byte)
    : FCartella(Cartella), FRiempimento(QDir(Cartella).filePath(QStringLiteral("riempimento"))) {
    if (!QDir().mkpath(Cartella)) {
        FMotivo = QStringLiteral("cartella non creata: ") + Cartella;
        return;
    }
    const QByteArray Opzioni = "size=" + QByteArray::number(Byte) + ",mode=0777";
    if (::mount("tmpfs", QFile::encodeName(Cartella).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                Opzioni.constData()) != 0) {
        FMotivo = QStringLiteral("un file system tmpfs non si può montare qui (") +
                  QString::fromLocal8Bit(std::strerror(errno)) + u')';
        return;
    }
    FMontato = true;
    Riempi();
}

// Appending keeps an existing filler and only takes the room left. A write may be partial near the
// end, so the loop goes on until one fails; ENOSPC is the expected outcome.
void TDiscoPieno::Riempi() {
    const int f = ::open(QFile::encodeName(FRiempimento).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const QByteArray Zeri(64 * 1024, '\0');
    ssize_t n = 0;
    while (f >= 0 && (n = ::write(f, Zeri.constData(), size_t(Zeri.size()))) > 0) {
    }
    if (f < 0 || errno != ENOSPC)
        FMotivo = QStringLiteral("il file system di prova non si è riempito (") +
                  QString::fromLocal8Bit(std::strerror(errno)) + u')';
    if (f >= 0)
        ::close(f);
}

TDiscoPieno::~TDiscoPieno() {
    // MNT_DETACH takes the mount off the folder even while files on it are open.
    if (FMontato)
        ::umount2(QFile::encodeName(FCartella).constData(), MNT_DETACH);
}

void TDiscoPieno::Libera() {
    QFile::remove(FRiempimento);
}

void VerificaBackupSuDiscoPieno(const QString& Database, const QString& Cartella) {
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'\n').toStdString();
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
    EXPECT_TRUE(d.Testo.startsWith(QStringLiteral("Backup del database ") + Database +
                                   QStringLiteral(" non eseguito: il disco è pieno (cartella ") + Cartella +
                                   QStringLiteral(": servono circa ")))
        << d.Testo.toStdString();
    // The folder and database names are part of this text, so neither may contain these words in
    // any case.
    for (const char* Inglese : {"full", "space", "disk", "Doppia eccezione"})
        EXPECT_FALSE(d.Testo.contains(QLatin1String(Inglese), Qt::CaseInsensitive)) << d.Testo.toStdString();
    EXPECT_FALSE(d.Dettagli.isEmpty());
}
