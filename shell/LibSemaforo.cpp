/*
 * Serialises access to the shared configuration files through an exclusive lock on one semaphore
 * file, and offers the reads and writes that run under it. Taking the semaphore stores its
 * descriptor in PrgConf.FileSemaforo.HandleFile, where 0 means not held; releasing it clears the
 * field. The public functions hand a lambda to ConSemaforo, which pairs the take with the release
 * even when the lambda throws. The hold is not counted: a nested take from the same process meets
 * its own lock and ends in the wait window, so a lambda must not call another function that takes
 * the semaphore.
 */
#include "shell/LibSemaforo.h"

#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "shell/LibSemInUseForm.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Device and inode are compared together because an inode number is unique only within one file
// system. A path that no longer exists makes stat fail and counts as a different file.
bool StessoFile(int Fd, const QByteArray& Percorso) {
    struct stat aperto {};
    struct stat suDisco {};
    return fstat(Fd, &aperto) == 0 && stat(Percorso.constData(), &suDisco) == 0 &&
           aperto.st_dev == suDisco.st_dev && aperto.st_ino == suDisco.st_ino;
}

// Opens the file and takes an exclusive lock on its open description (not on the process, so a
// second attempt from this same process is refused as it would be from another one). The holder
// removes the file when it lets go; an opener that locked the removed file sees that the name no
// longer leads to it and tries again on the current one.
int ApriEsclusivo(const QByteArray& Percorso) {
    // A further round is needed only when the file was replaced between open and lock; ten such
    // rounds in a row give up with the same -1 as a busy semaphore.
    for (int prova = 0; prova < 10; ++prova) {
        // O_RDWR is needed because a write lock requires a descriptor open for writing. O_CLOEXEC
        // keeps a launched program from inheriting the descriptor, which would hold the lock on
        // after this process closed its own.
        int fd = ::open(Percorso.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        if (fd == 0) {
            // 0 means "not held" in the configuration record.
            const int copia = fcntl(fd, F_DUPFD_CLOEXEC, 1);
            ::close(fd);
            if (copia < 0)
                return -1;
            fd = copia;
        }
        // The zeroed l_start and l_len make the lock cover the whole file, and open-description
        // locks require l_pid to be 0.
        struct flock blocco {};
        blocco.l_type = F_WRLCK;
        blocco.l_whence = SEEK_SET;
        if (fcntl(fd, F_OFD_SETLK, &blocco) != 0) {
            ::close(fd);
            return -1;
        }
        // Checked only once the lock is held. Otherwise A could open the file, B remove it and let
        // go, A lock the nameless file and C create and lock a new one, with both A and C
        // believing they hold the semaphore.
        if (StessoFile(fd, Percorso))
            return fd;
        ::close(fd);
    }
    return -1;
}

QString NomeFileConfigurazione(int Tipo) {
    switch (Tipo) {
    case 0:
        return PrgConf.Impostazioni.NomeFileSuDisco;
    case 1:
        return PrgConf.AppOptions.FileName;
    case 2:
        return PrgConf.UserOptions.FileName;
    default:
        return {};
    }
}

// Kind 2 is one file per user: no other workstation writes it.
bool Condiviso(int Tipo) {
    return Tipo == 0 || Tipo == 1;
}

// Upper-case MM is the month and lower-case mm the minutes: 5 March 2024 at 14:07:09 gives
// "05/03/2024 14:07:09".
QString DataOra(const QDateTime& Momento) {
    return Momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString Flag(bool Valore) {
    return Valore ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

bool CreaFileSemaforo() {
    const int fd = ApriEsclusivo(QFile::encodeName(PrgConf.FileSemaforo.NomeFile));
    if (fd < 0)
        return false;
    PrgConf.FileSemaforo.HandleFile = fd;
    return true;
}

void ChiudiFileSemaforo() {
    const int fd = int(PrgConf.FileSemaforo.HandleFile);
    if (fd == 0)
        return;
    const QByteArray percorso = QFile::encodeName(PrgConf.FileSemaforo.NomeFile);
    // The name is removed while the lock is still held: after the close, another process could
    // lock this same file and then lose its name. A path that now leads to a different file is
    // left alone.
    if (StessoFile(fd, percorso))
        ::unlink(percorso.constData());
    ::close(fd);
    // Makes a second release do nothing; the system may soon give the old descriptor number to an
    // unrelated file.
    PrgConf.FileSemaforo.HandleFile = 0;
}

bool StartSemaforo(const QString& Testo) {
    return CreaFileSemaforo() || SemInUseWF(Testo, 1);
}

void EndSemaforo() {
    ChiudiFileSemaforo();
}

void ScriviFileConfigurazione(int Tipo, const QString& Sezione, const QString& Chiave,
                              const QString& Valore) {
    const QString file = NomeFileConfigurazione(Tipo);
    auto scrivi = [&] {
        WriteStringToIni(file, Sezione, Chiave, Valore);
        return true;
    };
    if (Condiviso(Tipo))
        ConSemaforo(QStringLiteral("Aggiornamento file di configurazione"), scrivi);
    else
        scrivi();
}

void LeggiFileConfigurazione(int Tipo, const QString& Sezione, const QString& Chiave, QString& Result,
                             const QString& Default) {
    // Assigned before the wait, so the caller gets Default even when ConSemaforo gives up without
    // running leggi.
    Result = Default;
    const QString file = NomeFileConfigurazione(Tipo);
    auto leggi = [&] {
        Result = ReadStringToIni(file, Sezione, Chiave, Default);
        return true;
    };
    if (Condiviso(Tipo))
        ConSemaforo(QStringLiteral("Lettura file di configurazione"), leggi);
    else
        leggi();
}

bool AggiornaInfoApplicazioni() {
    try {
        // The section is read, rebuilt and saved within one hold, so no other process that
        // respects the semaphore can change the list in between. An interrupted wait, a failed
        // Salva and an exception all answer false.
        return ConSemaforo(QStringLiteral("Aggiornamento info applicazioni"), [] {
            TIniFile lista(PrgConf.Apps.FileName);
            const QString sezione = PrgConf.AppInfo.Titolo;
            const QString adesso = DataOra(Adesso());
            // Must come before EraseSection, which drops the old value; an empty text means a
            // first registration, and FirstRun then gets the same time as LastRun.
            const QString primaVolta = lista.ReadString(sezione, QStringLiteral("FirstRun"));
            lista.EraseSection(sezione);
            auto scrivi = [&](const char* Chiave, const QString& Valore) {
                lista.WriteString(sezione, QLatin1String(Chiave), Valore);
            };
            scrivi("Version", QStringLiteral("1.0"));
            scrivi("FirstRun", primaVolta.isEmpty() ? adesso : primaVolta);
            scrivi("LastRun", adesso);
            scrivi("Sigla", PrgConf.AppInfo.Sigla);
            scrivi("FileSQ", QFileInfo(PrgConf.NomeFileSQ).fileName());
            scrivi("FileRes", QFileInfo(PrgConf.NomeFileRes).fileName());
            scrivi("FileFrd", QFileInfo(GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes)).fileName());
            scrivi("LastUserName", PrgConf.AppInfo.UserName);
            scrivi("LibVer", DataLibreria);
            scrivi("ExeBuild", PrgConf.AppInfo.Build);
            scrivi("ExeName", PrgConf.AppInfo.ExeName);
            scrivi("Chiusura", Flag(PrgConf.GestioneVerificata));
            scrivi("Gruppo", Flag(PrgConf.SelGruppo.Visibile));
            if (PrgConf.AppInfo.Sigla == QLatin1String("F24"))
                scrivi("FileDelegaF24", QFileInfo(GetNomeTabellaDaIdRes(85)).fileName());
            return lista.Salva();
        });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaInfoApplicazioni"), QString());
        return false;
    }
}
