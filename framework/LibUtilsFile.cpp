/*
 * Gives the program its file, folder, registry, program-starting, mail, window and colour helpers
 * on a Linux desktop. Most functions come in one of two styles: some raise an exception carrying
 * the system's error number, while others catch everything, report it to the user or the log
 * through the shared exception reporter, and return false, an empty text or a default. Registry
 * keys are sections of text files in the configuration folder, with readers and writers agreeing
 * on file and section through the same two helpers. Requests to open or print go through one
 * internal function that answers with a numeric code, later turned into a message. Functions that
 * ask the user something first look at InterfacciaPronta, so that they also work without windows.
 * The stopwatch start and the cursor flag are the state kept between calls, and they are not
 * guarded for use from several threads.
 */
#include "framework/LibUtilsFile.h"

#include "framework/LibEccezioni.h"
#include "framework/LibFileInUseForm.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Callers append a name straight to the result, so the path must end in exactly the separator it
// needs; one already ending in "/" is returned unchanged.
QString ConSeparatore(const QString& Cartella) {
    return Cartella.endsWith(QLatin1Char('/')) ? Cartella : Cartella + QLatin1Char('/');
}

// ---------------------------------------------------------------------------------------------
// Registry in ini files
// ---------------------------------------------------------------------------------------------

QString SezioneRegistro(TChiaveRadice Radice, const QString& Chiave, bool Vista64) {
    // Different spellings of a key must reach the same section: "/Software/Prova/" and
    // "\Software\Prova" both become "Software\Prova". The outer separators go before the 32-bit
    // prefix is added, otherwise a doubled backslash would name another section.
    QString s = Chiave;
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (s.startsWith(QLatin1Char('\\')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\\')))
        s.chop(1);
    // The 32-bit view of the machine-wide keys of a 64-bit system lives in its own branch.
    if (PrgConf.AppInfo.Windows64 && !Vista64 && Radice != HKEY_CURRENT_USER)
        s.prepend(QLatin1String("Wow6432Node\\"));
    // The root is not part of the section name: the user's keys are told from the others by the
    // file that GetFileRegistro chooses.
    return s;
}

// The user's own registry file keeps the user's secrets (a service password): it is created
// readable by its owner alone, and an older file is narrowed to that before it is written again
// (the save replaces the file keeping its permissions).
void RendiSoloDelProprietario(const QString& NomeFile) {
    // Raises when the permissions cannot be set, so the caller stops before a secret is written
    // into a file that others may read.
    QFile f(NomeFile);
    const auto SoloProprietario = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The permissions are given at creation, so a new file is not readable by others even for a
    // moment. NewOnly makes the open fail if another process created the file after the check;
    // setPermissions below then narrows that one.
    if (!f.exists() && f.open(QIODevice::WriteOnly | QIODevice::NewOnly, SoloProprietario))
        f.close();
    // The Qt call reports failure without promising an errno, so EACCES stands in when none is
    // set.
    if (!f.setPermissions(SoloProprietario))
        RaiseErroreSistemaRighe(errno ? errno : EACCES,
                                {QStringLiteral("Impossibile proteggere il file: ") + NomeFile});
}

// Common path of the registry writers: choose the file, load it, change one value, save it whole.
// Nothing is thrown to the caller; a failure is reported under the name given in Funzione and
// becomes false.
bool ScriviValoreRegistro(TChiaveRadice Radice, const QString& Chiave, const QString& NomeValore,
                          const QString& Valore, bool Vista64, const QString& Funzione) {
    try {
        const QString file = GetFileRegistro(Radice);
        if (file.isEmpty())
            RaiseEccezione(QStringLiteral("Cartella di configurazione non impostata"), Funzione);
        // The outcome is not looked at here: a folder that could not be made shows up as a failure
        // in the steps that create or save the file.
        QDir().mkpath(QFileInfo(file).path());
        if (Radice == HKEY_CURRENT_USER)
            RendiSoloDelProprietario(file);
        TIniFile ini(file);
        ini.WriteString(SezioneRegistro(Radice, Chiave, Vista64), NomeValore, Valore);
        if (!ini.Salva())
            RaiseErroreSistemaRighe(errno, {QStringLiteral("Impossibile scrivere il file: ") + file},
                                    Funzione);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            Funzione, {QStringLiteral("Path: ") + Chiave, QStringLiteral("ValueName: ") + NomeValore});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Messages of the program starters
// ---------------------------------------------------------------------------------------------

// What the request names, as the message says it: an internet address, a folder or a file.
QString OggettoShell(const QString& NomeFile) {
    // Addresses are recognised by their text before the disk is asked, because an address is not a
    // path that QFileInfo could judge.
    if (NomeFile.contains(QLatin1String("://")) ||
        NomeFile.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QStringLiteral("l'indirizzo ") + NomeFile;
    if (QFileInfo(NomeFile).isDir())
        return QStringLiteral("la cartella ") + NomeFile;
    return QStringLiteral("il file ") + NomeFile;
}

// Turns a code of EseguiShell into the sentence shown to the user. The texts have no final full
// stop, since SpiegaShellNonEseguito adds either a stop or a colon and advice.
QString TestoErroreShell(int Codice, const QString& NomeFile, bool Stampa) {
    switch (Codice) {
    case 0:
        return QStringLiteral("Memoria o risorse del sistema esaurite");
    case 2:
        return QStringLiteral("File non trovato");
    case 3:
        return QStringLiteral("Percorso non trovato");
    case 5:
        return QStringLiteral("Accesso negato al file specificato");
    case 31: {
        // Nothing on the desktop takes the request: the kind of program missing depends on what it names.
        if (Stampa)
            return QStringLiteral("Il comando di stampa lp non è installato");
        if (NomeFile.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            return QStringLiteral("Nessun programma di posta elettronica è impostato sul desktop");
        if (NomeFile.contains(QLatin1String("://")))
            return QStringLiteral("Nessun browser internet è impostato sul desktop");
        if (QFileInfo(NomeFile).isDir())
            return QStringLiteral("Nessun gestore dei file è impostato sul desktop per aprire le cartelle");
        // suffix() takes what follows the last dot, so "Relazione.PDF" is described as type ".pdf"
        // and "dati.tar.gz" as type ".gz".
        const QString estensione = QFileInfo(NomeFile).suffix();
        if (estensione.isEmpty())
            return QStringLiteral("Nessuna applicazione del desktop apre i file senza estensione");
        return QStringLiteral("Nessuna applicazione del desktop apre i file di tipo .") +
               estensione.toLower();
    }
    default:
        return QStringLiteral("Errore: ") + QString::number(Codice);
    }
}

// 0 when the request was handed over, else the shell's error number.
int EseguiShell(const QString& NomeFile, const QString& Operazione, const QString& Parametri,
                const QString& Cartella) {
    // Addresses go to the desktop at once, before the existence test below, which would reject
    // them as missing files.
    if (NomeFile.contains(QLatin1String("://")) ||
        NomeFile.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QDesktopServices::openUrl(QUrl(NomeFile)) ? 0 : 31;
    const QFileInfo fi(NomeFile);
    // A missing file is told from a missing folder by its parent: with /tmp present,
    // "/tmp/manca.pdf" gives 2, while a path inside a folder that does not exist gives 3.
    if (!fi.exists())
        return QFileInfo(fi.path()).isDir() ? 2 : 3;
    // Printing is tested before the execute permission, so that a print request never starts the
    // file as a program. The code 31 covers both a missing lp and one that does not start.
    if (Operazione.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0) {
        const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (lp.isEmpty())
            return 31;
        return QProcess::startDetached(lp, {QStringLiteral("--"), fi.absoluteFilePath()}) ? 0 : 31;
    }
    // A file with the execute permission is started directly, and this is the one branch that uses
    // Parametri and Cartella. Without a folder it runs in its own, so that it finds files it names
    // relatively.
    if (fi.isFile() && fi.isExecutable())
        return QProcess::startDetached(fi.absoluteFilePath(), DividiRigaComando(Parametri),
                                       Cartella.isEmpty() ? fi.absolutePath() : Cartella)
                   ? 0
                   : 5;
    // Zero means that the desktop accepted the request, not that the document was shown.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())) ? 0 : 31;
}

// ---------------------------------------------------------------------------------------------
// Stopwatch and cursor
// ---------------------------------------------------------------------------------------------

QDateTime InizioCronometro;
// True while the override cursor pushed by ImpostaCursore is on Qt's stack; it keeps that function
// to one push and RipristinaCursore to the matching pop.
bool CursoreSalvato = false;

} // namespace

// ---------------------------------------------------------------------------------------------
// Files in use and deletion
// ---------------------------------------------------------------------------------------------

bool IsFileInUse(const QString& NomeFile) {
    // Finds out by trying to lock: the file is opened, a whole-file flock is attempted without
    // waiting, then the record locks are queried. Programs that have the file open without a lock
    // are not noticed, and the answer holds just for the moment of the test.
    const QByteArray nome = QFile::encodeName(NomeFile);
    // O_NONBLOCK keeps the open from hanging on special files, and O_NOCTTY keeps a terminal from
    // becoming the controlling one. Write access is asked for because the record lock queried
    // below is a write lock.
    const int fd = ::open(nome.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false; // missing, read-only, a folder: not a sharing conflict
    bool inUso = false;
    // Only a refusal because of somebody else's lock counts as in use; other errors, such as a
    // file system without flock, do not.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        inUso = errno == EWOULDBLOCK;
    else {
        // flock and fcntl locks are separate mechanisms on a local Linux file system, so having
        // obtained the first says nothing of the second. Start and length stay zero, which in
        // fcntl means from the first byte to the end, however long the file is.
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        // F_GETLK takes no lock: it overwrites l with a lock that would conflict, or sets its type
        // to F_UNLCK when there is none.
        inUso = ::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK;
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return inUso;
}

// Returns true when the file is still in use and the user gave up, so callers go on when it is
// false. SoloNome shortens the name in the message; the test always uses the full path.
bool VerificaFileInUso(const QString& NomeFile, const QStringList& RigheExtra, bool SoloNome) {
    const QString nome =
        SoloNome ? QLatin1Char('"') + QFileInfo(NomeFile).fileName() + QLatin1Char('"') : NomeFile;
    // The file is tested again after each answer, so "Riprova" leaves the loop just when the lock
    // has really gone.
    for (;;) {
        const bool inUso = IsFileInUse(NomeFile);
        // With no interface there is nobody to ask, and repeating the test would spin without end,
        // so the first result is the answer.
        if (!InterfacciaPronta)
            return inUso;
        if (!inUso)
            return false;
        const int r = ViewQueryMessaggioRigheEtichette(
            {QStringLiteral("Il file: ") + nome +
                 QStringLiteral(" è già in uso da un altro utente o programma."),
             QString(),
             QStringLiteral("Chiudere il programma che sta utilizzando il file, quindi riprovare."),
             QString(), RigheExtra.join(QLatin1String("\r\n"))},
            QString(), mtWarning, {mbYes, mbNo}, mbYes,
            {QStringLiteral("Riprova"), QStringLiteral("Annulla")});
        // Any answer other than mrNo counts as a retry.
        if (r == mrNo)
            return true;
    }
}

// Same meaning of the result as VerificaFileInUso, but the waiting is done by a window with a
// timer instead of a repeated question.
bool VerificaFileInUsoForm(const QString& NomeFile, const QStringList& RigheExtra) {
    if (!IsFileInUse(NomeFile))
        return false;
    if (!InterfacciaPronta)
        return true;
    return FileInUseWF(NomeFile, 1, RigheExtra);
}

// Returns true when the file must still be considered in use, that is when the window closes in
// any way other than Accepted.
bool FileInUseWF(const QString& NomeFile, int Secondi, const QStringList& Righe) {
    try {
        TFormFileInUse f(QApplication::activeWindow());
        f.FileName = NomeFile;
        // Milliseconds from seconds: 3 gives 3000, while zero or a negative number falls back to
        // 1000, so the timer never runs without a pause.
        f.Intervallo = Secondi > 0 ? Secondi * 1000 : 1000;
        f.Timer->setInterval(f.Intervallo);
        if (Righe.isEmpty())
            f.MemoInfo->setPlainText(QStringLiteral("Il file: \"") + NomeFile +
                                     QStringLiteral("\" è già in uso da un altro utente o programma.\n\n"
                                                    "Chiudere il programma che sta utilizzando il file."));
        else
            f.MemoInfo->setPlainText(Righe.join(QLatin1Char('\n')));
        return Risponditore().EseguiFinestra(f) != QDialog::Accepted;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("FileInUseWF"), NomeFile);
        // After a failure the state of the file is unknown; answering "in use" keeps callers such
        // as DeleteFileConAttesa from touching it.
        return true;
    }
}

// True means that nothing is left at that path, including when there was nothing to begin with.
// The attempts after the window are spaced by 50 ms within TimeOut, given in milliseconds.
bool DeleteFileConAttesa(const QString& NomeFile, int TimeOut) {
    const QFileInfo fi(NomeFile);
    // exists() follows links and is false for a link whose target is missing; the second test lets
    // such a link be deleted too.
    if (!fi.exists() && !fi.isSymLink())
        return true;
    // The lock is tested first because on Linux removing a file succeeds even while another
    // program has it open.
    if (!IsFileInUse(NomeFile) && QFile::remove(NomeFile))
        return true;
    // Reached when the file is locked or its removal failed. The window returns true when the user
    // gave up, and then nothing more is tried.
    if (!InterfacciaPronta || FileInUseWF(NomeFile, 1, {}))
        return false;
    // TimeOut 200 gives 4 attempts with 3 pauses between them, 150 ms of waiting; values below 50
    // still give one attempt.
    const int tentativi = std::max(TimeOut, 50) / 50;
    for (int i = 0; i < tentativi; ++i) {
        if (QFile::remove(NomeFile))
            return true;
        if (i + 1 < tentativi)
            QThread::msleep(50);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Safe file operations
// ---------------------------------------------------------------------------------------------

void SafeForceDirectories(const QString& Cartella) {
    // An empty path is refused before mkpath sees it. The last test makes sure that what now
    // stands there is a folder, and ENOENT is used when no system error number is available.
    if (Cartella.isEmpty() || !QDir().mkpath(Cartella) || !QFileInfo(Cartella).isDir())
        RaiseErroreSistemaRighe(errno ? errno : ENOENT, {QStringLiteral("SafeForceDirectories"),
                                                         QStringLiteral("Directory: ") + Cartella});
}

void SafeDeleteFile(const QString& NomeFile) {
    // The system call is used directly so that errno tells the exact cause. A missing file is an
    // error here, unlike in DeleteFileConAttesa.
    if (::unlink(QFile::encodeName(NomeFile).constData()) != 0)
        RaiseErroreSistemaRighe(errno,
                                {QStringLiteral("SafeDeleteFile"), QStringLiteral("File: ") + NomeFile});
}

// Looks at the lowest bit of Attributi and ignores the rest. Set, it takes the write permission
// from owner, group and others; clear, it gives it back to the owner alone. So rw-rw-r-- becomes
// r--r--r--, and clearing the bit afterwards gives rw-r--r--, not the original.
void SafeSetFileAttributes(const QString& NomeFile, quint32 Attributi) {
    QFile f(NomeFile);
    QFileDevice::Permissions p = f.permissions();
    const QFileDevice::Permissions scrittura =
        QFileDevice::WriteOwner | QFileDevice::WriteUser; // the owner's write bit
    p = (Attributi & 1) ? (p & ~(scrittura | QFileDevice::WriteGroup | QFileDevice::WriteOther))
                        : (p | scrittura);
    if (!f.exists() || !f.setPermissions(p))
        RaiseErroreSistemaRighe(errno ? errno : ENOENT,
                                {QStringLiteral("Impossibile modificare gli attributi del file: ") + NomeFile,
                                 QStringLiteral("SafeSetFileAttributes")});
}

// A link to a folder counts as a folder, because isDir follows it.
void CreaCartellaSeManca(const QString& Cartella) {
    if (!QFileInfo(Cartella).isDir())
        SafeForceDirectories(Cartella);
}

namespace {

// The first thing of a tree that could not be removed, and why.
struct TRimozioneFallita {
    // Full path for the message; for a folder whose contents could not be read it ends in "/".
    QString Percorso;
    // The errno value, copied when the failure happened, before later calls could change it.
    int Errore = 0;
};

// Removes everything the folder open as Fd holds, depth first. Each sub-folder is opened through
// its parent without following a link (O_NOFOLLOW), so a link is removed as itself and nothing
// outside the tree is reached, even if the tree changes meanwhile; a file system mounted inside is
// not entered. A sub-folder of the owner without the rights to empty it gets them first: a killed
// run may have left one so. The first failure ends the walk.
std::optional<TRimozioneFallita> SvuotaAlbero(int Fd, const QString& Percorso) {
    // The device number of this folder is what each sub-folder is compared with to recognise a
    // mounted file system.
    struct stat Proprio {};
    if (::fstat(Fd, &Proprio) != 0)
        return TRimozioneFallita{Percorso, errno};
    // closedir also closes the descriptor given to fdopendir, while Fd belongs to the caller and
    // is still needed for the calls relative to it; hence the duplicate. Each level of the
    // recursion holds both until its own walk ends.
    const int Copia = ::dup(Fd);
    DIR* Cartella = Copia >= 0 ? ::fdopendir(Copia) : nullptr;
    if (!Cartella) {
        // Saved first, since close may change errno.
        const int Errore = errno;
        if (Copia >= 0)
            ::close(Copia);
        return TRimozioneFallita{Percorso, Errore};
    }
    std::optional<TRimozioneFallita> Esito;
    // An empty Esito means no failure so far, so setting it anywhere in the body ends the walk.
    while (!Esito) {
        // readdir returns null both at the end of the folder and on an error. Just errno tells
        // them apart, and it is left untouched at the end, so it must be zero beforehand.
        errno = 0;
        const dirent* Voce = ::readdir(Cartella);
        if (!Voce) {
            if (errno != 0)
                Esito = TRimozioneFallita{Percorso, errno};
            break;
        }
        const char* Nome = Voce->d_name;
        // These two entries are the folder itself and its parent: following them would loop or
        // climb out of the tree.
        if (std::strcmp(Nome, ".") == 0 || std::strcmp(Nome, "..") == 0)
            continue;
        // Relies on Percorso ending in "/", as ConSeparatore and the recursive call below provide.
        // This path is for messages; the system calls use Fd and the bare name.
        const QString Figlio = Percorso + QFile::decodeName(Nome);
        struct stat st {};
        // Without following links, a link to a folder is seen as a link, fails the folder test and
        // is unlinked in the next branch.
        if (::fstatat(Fd, Nome, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            Esito = TRimozioneFallita{Figlio, errno};
        } else if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(Fd, Nome, 0) != 0)
                Esito = TRimozioneFallita{Figlio, errno};
        } else if (st.st_dev != Proprio.st_dev) {
            // A mounted file system is reported as a failure, which ends the walk, because its
            // mount point could not be removed anyway.
            Esito = TRimozioneFallita{Figlio, EXDEV};
        } else if (const int Sotto = ::openat(Fd, Nome, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                   Sotto < 0) {
            Esito = TRimozioneFallita{Figlio, errno};
        } else {
            // Removing entries needs the write and search permissions on the folder that holds
            // them. Mode 0555 becomes 0755, and the mask keeps the special bits. The result is not
            // tested: if the change fails, the removals inside fail and report why.
            if (st.st_uid == ::geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU)
                ::fchmod(Sotto, (st.st_mode & 07777) | S_IRWXU);
            Esito = SvuotaAlbero(Sotto, Figlio + QLatin1Char('/'));
            ::close(Sotto);
            // The sub-folder is removed after its contents, and just when they all went, since
            // rmdir refuses a folder that is not empty.
            if (!Esito && ::unlinkat(Fd, Nome, AT_REMOVEDIR) != 0)
                Esito = TRimozioneFallita{Figlio, errno};
        }
    }
    ::closedir(Cartella);
    return Esito;
}

// Removes the folder with everything in it; a link in its place is removed as itself.
std::optional<TRimozioneFallita> RimuoviAlbero(const QString& Cartella) {
    // The form with the final "/" is needed by SvuotaAlbero to build the names of the entries.
    const QString cartella = ConSeparatore(Cartella);
    // cleanPath drops the final "/". With it, the system would resolve a link in the last position
    // in spite of O_NOFOLLOW, and the walk would empty the link's target.
    const QByteArray Nome = QFile::encodeName(QDir::cleanPath(Cartella));
    const int Fd = ::open(Nome.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) {
        const int Errore = errno;
        // A folder that is already gone is the wanted result, so no failure is reported.
        if (Errore == ENOENT)
            return std::nullopt;
        // These errors mean that the path is a link or is not a folder. unlink then removes the
        // entry itself, which includes an ordinary file standing in the folder's place.
        if ((Errore == ELOOP || Errore == ENOTDIR) && ::unlink(Nome.constData()) == 0)
            return std::nullopt;
        return TRimozioneFallita{cartella, Errore};
    }
    std::optional<TRimozioneFallita> Esito = SvuotaAlbero(Fd, cartella);
    ::close(Fd);
    if (!Esito && ::rmdir(Nome.constData()) != 0)
        Esito = TRimozioneFallita{cartella, errno};
    return Esito;
}

} // namespace

// Nothing is thrown to the caller and no result is returned: a failure ends in a report naming the
// first entry left behind.
void SafeRemoveDir(const QString& Cartella) {
    const QString cartella = ConSeparatore(Cartella);
    try {
        // The exception is thrown to be caught a few lines below, because SegnalaEccezione works
        // on the exception being handled.
        if (const auto Fallita = RimuoviAlbero(cartella))
            throw ECausaNota({QStringLiteral("La cartella ") + cartella +
                                  QStringLiteral(" non può essere svuotata del tutto."),
                              QStringLiteral("Non rimosso: ") + Fallita->Percorso + QStringLiteral(": ") +
                                  DescrizioneErroreSistema(Fallita->Errore) + u'.'},
                             DettaglioErroreSistema(Fallita->Errore));
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SafeRemoveDir"), QStringLiteral("Directory: ") + cartella);
    }
}

void CancellaCartella(const QString& Cartella) {
    // The outcome is dropped on purpose of the signature: callers who need the failure reported
    // use SafeRemoveDir.
    RimuoviAlbero(Cartella);
}

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

QString GetFileRegistro(TChiaveRadice Radice) {
    // An empty result means that the configuration folder is not set yet; the readers then give
    // their default and the writers raise an error.
    const QString cartella = PrgConf.Dirs.Configs.Configs;
    if (cartella.isEmpty())
        return {};
    // The current user's keys have a file per user name, such as "Registro-anna.txt" for the user
    // anna; the other roots share "Registro.txt".
    if (Radice == HKEY_CURRENT_USER)
        return ConSeparatore(cartella) + QStringLiteral("Registro-") + PrgConf.AppInfo.UserName +
               QStringLiteral(".txt");
    return ConSeparatore(cartella) + QStringLiteral("Registro.txt");
}

QString ReadRegString(TChiaveRadice Radice, const QString& Chiave, const QString& NomeValore,
                      const QString& Default, bool Vista64) {
    try {
        // Having no file yet is normal, not an error: the default is returned without a report.
        const QString file = GetFileRegistro(Radice);
        if (file.isEmpty() || !QFileInfo::exists(file))
            return Default;
        const QString v = TIniFile(file).ReadString(SezioneRegistro(Radice, Chiave, Vista64), NomeValore);
        // An empty value is treated like a missing one, so a value written as empty reads back as
        // Default.
        return v.isEmpty() ? Default : v;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("ReadRegString"),
            {QStringLiteral("Path: ") + Chiave, QStringLiteral("ValueName: ") + NomeValore});
        return Default;
    }
}

// Tells whether the key's section exists, not whether it holds some value. The section is looked
// up with Vista64 false, hence in the 32-bit branch for machine-wide keys when Windows64 is set.
bool ValueRegExists(TChiaveRadice Radice, const QString& Chiave) {
    try {
        const QString file = GetFileRegistro(Radice);
        if (file.isEmpty() || !QFileInfo::exists(file))
            return false;
        TIniFile ini;
        // Loading is a separate step here so that its outcome can be tested: an unreadable file is
        // reported instead of passing for a missing key.
        if (!ini.CaricaDaFile(file))
            RaiseErroreSistemaRighe(errno, {QStringLiteral("Impossibile leggere il file: ") + file},
                                    QStringLiteral("ValueRegExists"));
        return ini.SectionExists(SezioneRegistro(Radice, Chiave, false));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ValueRegExists"), {QStringLiteral("Path: ") + Chiave});
        return false;
    }
}

bool WriteRegString(TChiaveRadice Radice, const QString& Chiave, const QString& NomeValore,
                    const QString& Valore, bool Vista64) {
    return ScriviValoreRegistro(Radice, Chiave, NomeValore, Valore, Vista64,
                                QStringLiteral("WriteRegString"));
}

bool WriteRegInteger(TChiaveRadice Radice, const QString& Chiave, const QString& NomeValore, qint32 Valore,
                     bool Vista64) {
    // The number is stored as decimal text, -1 as "-1", so ReadRegString reads it back as that
    // text.
    return ScriviValoreRegistro(Radice, Chiave, NomeValore, QString::number(Valore), Vista64,
                                QStringLiteral("WriteRegInteger"));
}

// ---------------------------------------------------------------------------------------------
// Documents and programs
// ---------------------------------------------------------------------------------------------

namespace {

// What the user is told when the desktop did not take a file, a folder or an address. A file or a
// folder that is there and that nothing on the desktop opens is no fault of the program's nor of
// the file's: an information names where it is, so that the user can open it another way.
void SpiegaShellNonEseguito(const QString& NomeFile, bool Stampa, int Codice, bool DocumentoSalvato) {
    // Computed once, because both kinds of message below end with it.
    const QString causa = TestoErroreShell(Codice, NomeFile, Stampa);
    const QFileInfo fi(NomeFile);
    // An error message is for bad requests: a failed print, an address, a missing file or a code
    // other than 31. What passes this test is an existing file or folder that the desktop did not
    // open.
    if (Codice != 31 || Stampa || NomeFile.contains(QLatin1String("://")) || !fi.exists()) {
        ViewMessaggio({QStringLiteral("Impossibile ") +
                           (Stampa ? QStringLiteral("stampare ") : QStringLiteral("aprire ")) + OggettoShell(NomeFile) +
                           u'.',
                       causa + u'.'},
                      {}, mtError);
        return;
    }
    const QString cartella = QDir::toNativeSeparators(fi.absolutePath());
    QStringList righe;
    if (fi.isDir())
        righe = {QStringLiteral("La cartella ") + QDir::toNativeSeparators(fi.absoluteFilePath()) +
                     QStringLiteral(" non può essere mostrata."),
                 causa + u'.'};
    else if (DocumentoSalvato)
        righe = {QStringLiteral("Il documento è stato salvato nel file ") + fi.fileName(),
                 QStringLiteral("della cartella ") + cartella + u'.',
                 causa + QStringLiteral(": aprirlo dalla cartella con un altro programma.")};
    else
        righe = {QStringLiteral("Il file ") + fi.fileName() + QStringLiteral(" della cartella ") + cartella +
                     QStringLiteral(" non può essere mostrato."),
                 causa + QStringLiteral(": aprirlo dalla cartella con un altro programma.")};
    ViewMessaggio(righe, {}, mtInformation);
}

// Joins the attempt and its explanation. MostraErrori decides about the message alone; the result
// is the same either way.
bool EseguiShellSpiegando(const QString& NomeFile, bool MostraErrori, const QString& Operazione,
                          const QString& Parametri, const QString& Cartella, bool DocumentoSalvato) {
    // Starting from 31 makes an exception in EseguiShell count as a request that nothing on the
    // desktop took.
    int codice = 31;
    try {
        codice = EseguiShell(NomeFile, Operazione, Parametri, Cartella);
    } catch (...) {
    }
    if (codice == 0)
        return true;
    if (MostraErrori)
        SpiegaShellNonEseguito(NomeFile, Operazione.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0,
                               codice, DocumentoSalvato);
    return false;
}

} // namespace

// ShowCmd is accepted but has no effect, so ApriFileConModalita behaves the same for whatever
// value it passes.
bool RunShellExecute(const QString& NomeFile, bool MostraErrori, const QString& Operazione,
                     const QString& Parametri, const QString& Cartella, int ShowCmd) {
    Q_UNUSED(ShowCmd);
    return EseguiShellSpiegando(NomeFile, MostraErrori, Operazione, Parametri, Cartella, false);
}

bool ApriFile(const QString& NomeFile, const QString& Parametri, const QString& Cartella) {
    return RunShellExecute(NomeFile, true, QStringLiteral("open"), Parametri, Cartella, 1);
}

bool ApriDocumentoSalvato(const QString& NomeFile) {
    // Opens exactly as ApriFile does without parameters; the last argument changes just the
    // explanation, which then says that the document has been saved and where.
    return EseguiShellSpiegando(NomeFile, true, QStringLiteral("open"), {}, {}, true);
}

bool StampaFile(const QString& NomeFile) {
    return RunShellExecute(NomeFile, true, QStringLiteral("print"), QString(), QString(), 1);
}

bool ApriFileConModalita(const QString& NomeFile, int ShowCmd) {
    return RunShellExecute(NomeFile, true, QStringLiteral("open"), QString(), QString(), ShowCmd);
}

namespace {
// How long the mail program may take to answer before the message counts as handed over.
constexpr int AttesaClientPosta = 5000;
} // namespace

// Composes the text and hands it to xdg-email, which opens the user's mail program. True means
// that the message was handed over, not that it was sent.
bool MakeEmail(const QString& Indirizzo, const QString& Oggetto, const QString& Allegato,
               const QStringList& Corpo) {
    try {
        const QString nomeAllegato = QFileInfo(Allegato).fileName();
        // Parts are separated by empty lines: the caller's text, the user's own text from the
        // settings, the line about the attachment, then the closing. Missing parts leave out their
        // separator as well.
        QStringList righe;
        if (!Corpo.isEmpty())
            righe << QString() << Corpo;
        righe << QString();
        const QString& testoUtente = PrgConf.Impostazioni.Utente.TestoEMail;
        if (!testoUtente.isEmpty())
            righe << testoUtente << QString();
        if (!Allegato.isEmpty())
            righe << QStringLiteral("Invio del documento: ") + nomeAllegato +
                         QStringLiteral(" relativo a: ") + PrgConf.AppInfo.Titolo
                  << QString();
        righe << QStringLiteral("Distinti Saluti") << QString() << QString() << QString()
              << QStringLiteral(
                     "Le informazioni contenute nella presente comunicazione e i relativi allegati possono "
                     "essere "
                     "riservate e sono, comunque, destinate esclusivamente alle persone o alla Società "
                     "sopraindicate. La diffusione, distribuzione e/o copiatura del documento trasmesso da "
                     "parte "
                     "di qualsiasi soggetto diverso dal destinatario è proibita, sia a sensi dell'art. 616 "
                     "c.p. , "
                     "che ai sensi del D.Lgs.n. 196/2003. Se avete ricevuto questo messaggio per errore, vi "
                     "preghiamo di informarci immediatamente a mezzo posta elettronica e subito dopo "
                     "distruggerla. ");
        // One answer for three cases: xdg-email not installed, not started, or ending with the
        // code for a missing mail program.
        const auto NessunClient = [] {
            ViewMessaggio({QStringLiteral("Impossibile creare email"),
                           QStringLiteral("Nessun client di posta predefinito trovato")},
                          QString(), mtInformation);
            return false;
        };
        const QString Programma = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (Programma.isEmpty())
            return NessunClient();
        // The arguments are passed as a list, without a shell, so quotes and blanks in the texts
        // need no escaping. An empty subject is replaced when there is an attachment: "modulo.pdf"
        // gives "Invio: modulo.pdf".
        QStringList Argomenti = {QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                 Oggetto.isEmpty() && !Allegato.isEmpty() ? QStringLiteral("Invio: ") + nomeAllegato
                                                                          : Oggetto,
                                 QStringLiteral("--body"), righe.join(u'\n')};
        if (!Allegato.isEmpty())
            Argomenti << QStringLiteral("--attach") << QFileInfo(Allegato).absoluteFilePath();
        // The address is the one argument not introduced by an option: one that could be read as
        // an option, or that names more than one recipient, is left for the user to type.
        const QString indirizzo = Indirizzo.trimmed().toLower();
        // The first character may not be "-", which would read as an option; blanks, commas and
        // semicolons, which separate recipients, are refused throughout. An address that does not
        // match is left out and the message is still created.
        static const QRegularExpression Valido(
            QStringLiteral(R"re(^[^\s,;<>"()\[\]\\:\-][^\s,;<>"()\[\]\\:]*@[^\s,;<>"()\[\]\\:@]+$)re"));
        if (Valido.match(indirizzo).hasMatch())
            Argomenti << indirizzo;
        // The mail program may stay in the foreground until the user sends: a prompt answer is
        // read, a process still running has handed the message over.
        auto* Processo = new QProcess(qApp);
        // The process can outlive this function, so it belongs to the application and deletes
        // itself when it ends. deleteLater acts when control is back in the event loop, so the
        // exit code and output can still be read below.
        QObject::connect(Processo, &QProcess::finished, Processo, &QObject::deleteLater);
        // A process that fails to start never emits finished, so this case needs its own deletion.
        QObject::connect(Processo, &QProcess::errorOccurred, Processo, [Processo](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                Processo->deleteLater();
        });
        Processo->start(Programma, Argomenti);
        if (!Processo->waitForStarted())
            return NessunClient();
        // Still running after the wait means that the mail program stays open in the foreground,
        // which counts as success.
        if (!Processo->waitForFinished(AttesaClientPosta))
            return true;
        // The exit status is tested too, because after a crash the exit code has no meaning.
        if (Processo->exitStatus() == QProcess::NormalExit && Processo->exitCode() == 0)
            return true;
        // xdg-email answers 3 when the desktop has no mail program.
        if (Processo->exitCode() == 3)
            return NessunClient();
        ViewMessaggioDettagli({QStringLiteral("Impossibile creare email"),
                               QStringLiteral("Il programma di posta ha risposto con il codice ") +
                                   QString::number(Processo->exitCode())},
                              QString::fromLocal8Bit(Processo->readAllStandardError()).trimmed());
        return false;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("MakeEmail"),
            {QStringLiteral("Address: ") + Indirizzo, QStringLiteral("FileNameAttachment: ") + Allegato});
        return false;
    }
}

QStringList DividiRigaComando(const QString& RigaComando) {
    // Splits at blanks except within double quotes: prog "a b" c gives prog, a b and c. No shell
    // is involved, so variables and wildcards are not expanded.
    return QProcess::splitCommand(RigaComando);
}

// Starts the program without waiting for it; true means that it started. Unlike EseguiShell, it
// also accepts a bare name to be found in PATH.
bool RunPrg(const QString& Programma, const QString& Parametri, int ShowCmd) {
    Q_UNUSED(ShowCmd);
    const QString riga = Programma + QLatin1Char(' ') + Parametri;
    const QFileInfo fi(Programma);
    QString testo;
    // The two checks before starting give a precise cause for the message, which startDetached
    // does not supply.
    if (!fi.exists() && QStandardPaths::findExecutable(Programma).isEmpty())
        testo = QStringLiteral("Programma non trovato");
    else if (fi.exists() && !fi.isExecutable())
        testo = QStringLiteral("Formato file .EXE non valido");
    else if (QProcess::startDetached(Programma, DividiRigaComando(Parametri)))
        return true;
    else
        testo = QStringLiteral("Error code: ") + QString::number(errno);
    ViewMessaggio({QStringLiteral("RunPrg"), QStringLiteral("File: ") + riga, testo}, QString(),
                  mtInformation);
    return false;
}

// The result is the program's own exit code when Attendi is true and the program started. In the
// other cases it is 0, with an error message first if the start failed.
int RunPrgExitCode(const QString& RigaComando, quint16 ShowCmd, bool Attendi) {
    Q_UNUSED(ShowCmd);
    QStringList argomenti = DividiRigaComando(RigaComando);
    const QString programma = argomenti.isEmpty() ? QString() : argomenti.takeFirst();
    QString errore;
    if (programma.isEmpty())
        errore = QStringLiteral("Nessun programma indicato");
    else if (!Attendi) {
        if (QProcess::startDetached(programma, argomenti))
            return 0;
        errore = QString::fromLocal8Bit(strerror(errno));
    } else {
        QProcess p;
        // The program shares this process's standard input, output and error, so its output
        // appears where this program's does and none is collected here.
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.setInputChannelMode(QProcess::ForwardedInputChannel);
        p.start(programma, argomenti);
        // -1 removes the time limit: the calling thread is blocked until the program ends.
        if (p.waitForStarted(-1)) {
            p.waitForFinished(-1);
            return p.exitCode();
        }
        errore = p.errorString();
    }
    ViewMessaggio({QStringLiteral("Impossibile eseguire il programma"),
                   QStringLiteral("Applicazione: ") + RigaComando, QStringLiteral("Errore: ") + errore},
                  QString(), mtError);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Text and ini files, folders
// ---------------------------------------------------------------------------------------------

QString TestoDaByte(const QByteArray& Dati) {
    // The mark at the start decides the encoding: UTF-8, then UTF-16 in either byte order; without
    // a mark the bytes are read as Windows-1252. The mark itself is cut off, 3 or 2 bytes, so it
    // does not end up in the text.
    QString testo;
    if (Dati.startsWith("\xEF\xBB\xBF"))
        testo = QString::fromUtf8(Dati.mid(3));
    else if (Dati.startsWith("\xFF\xFE") || Dati.startsWith("\xFE\xFF")) {
        QStringDecoder d(Dati.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        testo = d(Dati.mid(2));
    } else
        testo = DecodificaCp1252(Dati);
    // An empty file stays empty instead of becoming one blank line.
    if (testo.isEmpty())
        return {};
    // The pairs are reduced before the single CRs, otherwise each CR LF would count as two line
    // ends. "a\rb\r\nc" becomes "a\nb\nc", gains the final "\n", and is returned with CR LF after
    // each of its three lines.
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!testo.endsWith(QLatin1Char('\n')))
        testo += QLatin1Char('\n');
    return testo.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// A missing file gives an empty text silently; one that cannot be opened gives an empty text after
// a report, so the result alone does not tell them apart.
QString ReadTextFile(const QString& NomeFile) {
    try {
        QFile f(NomeFile);
        if (!f.exists())
            return {};
        if (!f.open(QIODevice::ReadOnly))
            RaiseEccezione(f.errorString(), QStringLiteral("ReadTextFile"));
        return TestoDaByte(f.readAll());
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ReadTextFile"), QStringLiteral("Nome file: ") + NomeFile);
        return {};
    }
}

void RewriteFileTesto(QFile& File, const QString& NomeFile) {
    // QFile's name may be changed just while it is closed, so a File left open by an earlier use
    // is closed first.
    if (File.isOpen())
        File.close();
    File.setFileName(NomeFile);
    // The old contents are lost as soon as the open succeeds. Failures are raised to the caller;
    // on success the file stays open for writing until CloseFileTesto.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        RaiseErroreSistemaRighe(errno, {File.errorString(), QStringLiteral("File: ") + NomeFile},
                                QStringLiteral("RewriteFileTesto"));
}

void CloseFileTesto(QFile& File) {
    if (File.isOpen())
        File.close();
}

// Loads the file, changes one value and saves it again; errors are reported with the value
// included, and become false.
bool WriteStringToIni(const QString& NomeFile, const QString& Sezione, const QString& Chiave,
                      const QString& Valore) {
    try {
        TIniFile ini(NomeFile);
        ini.WriteString(Sezione, Chiave, Valore);
        if (!ini.Salva())
            RaiseEccezione(QStringLiteral("Impossibile scrivere il file"),
                           QStringLiteral("WriteStringToIni"));
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("WriteStringToIni"),
                                  {QStringLiteral("Nome file: ") + NomeFile,
                                   QStringLiteral("Section: ") + Sezione, QStringLiteral("Ident: ") + Chiave,
                                   QStringLiteral("Value: ") + Valore});
        return false;
    }
}

QString ReadStringToIni(const QString& NomeFile, const QString& Sezione, const QString& Chiave,
                        const QString& Default) {
    try {
        return TIniFile(NomeFile).ReadString(Sezione, Chiave, Default);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ReadStringToIni"),
                                  {QStringLiteral("Nome file: ") + NomeFile,
                                   QStringLiteral("Section: ") + Sezione,
                                   QStringLiteral("Ident: ") + Chiave});
        return Default;
    }
}

// Adds the contents of the first file at the end of the second, which is created if missing. A
// failure halfway leaves in the destination what had already been written.
bool AppendSecondFile(const QString& NomeFileSrc, const QString& NomeFileDest) {
    try {
        QFile src(NomeFileSrc);
        QFile dest(NomeFileDest);
        if (!src.open(QIODevice::ReadOnly))
            RaiseEccezione(src.errorString(), QStringLiteral("AppendSecondFile"));
        if (!dest.open(QIODevice::ReadWrite | QIODevice::Append))
            RaiseEccezione(dest.errorString(), QStringLiteral("AppendSecondFile"));
        char buf[65536];
        qint64 n;
        // read gives 0 at the end and -1 on an error; both leave the loop, so the sign is tested
        // afterwards. Writing fewer bytes than asked counts as a failure.
        while ((n = src.read(buf, sizeof buf)) > 0)
            if (dest.write(buf, n) != n)
                RaiseEccezione(dest.errorString(), QStringLiteral("AppendSecondFile"));
        if (n < 0)
            RaiseEccezione(src.errorString(), QStringLiteral("AppendSecondFile"));
        // QFile buffers what it writes, so a full disk may show up here rather than in write.
        if (!dest.flush())
            RaiseEccezione(dest.errorString(), QStringLiteral("AppendSecondFile"));
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("AppendSecondFile"),
            {QStringLiteral("FileNameSrc: ") + NomeFileSrc, QStringLiteral("FileNameDest: ") + NomeFileDest});
        return false;
    }
}

void ScandisciCartella(const QString& Maschera, quint8 Ricorsivo, const TScandisciCallBack& CallBack,
                       qint64 Valore1, qint64 Valore2) {
    const QString cartella =
        Maschera.endsWith(QLatin1Char('/')) ? Maschera : QFileInfo(Maschera).path() + QLatin1Char('/');
    // The list is complete before the first callback runs, so a callback may delete or create
    // files without disturbing the loop.
    const QFileInfoList voci = QDir(cartella).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& voce : voci) {
        // When recursing, a real sub-folder is entered and not passed to the callback; without
        // recursion it is passed like a file. Links to folders are never entered, which avoids
        // endless cycles.
        if (Ricorsivo == 1 && voce.isDir() && !voce.isSymLink())
            ScandisciCartella(cartella + voce.fileName() + QLatin1Char('/'), Ricorsivo, CallBack, Valore1,
                              Valore2);
        else if (CallBack)
            CallBack(cartella, voce, Valore1, Valore2);
    }
}

// Gives the paths, built on Cartella and sorted by name, of the entries matching one of the
// wildcard filters; an empty filter list lets them all through.
QStringList VociCartella(const QString& Cartella, const QStringList& Filtri) {
    const QDir d(Cartella);
    QStringList Voci;
    // System lists FIFOs, sockets and links to nothing, which the other kinds leave out.
    for (const QString& n :
         d.entryList(Filtri, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        Voci << d.filePath(n);
    return Voci;
}

// An empty result means that the file can be read. Otherwise the text is a cause to be put after
// the file's name, as LeggiFileIntero does.
QString CausaFileNonLeggibile(const QString& NomeFile) {
    const QByteArray Nome = QFile::encodeName(NomeFile);
    // Without blocking: a FIFO is then told by its kind instead of waiting for a writer.
    const int d = ::open(Nome.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (d < 0) {
        const int Codice = errno;
        struct stat Link {};
        // open follows the link and reports its target as missing; lstat looks at the link itself
        // and shows that the name does exist.
        if (Codice == ENOENT && ::lstat(Nome.constData(), &Link) == 0 && S_ISLNK(Link.st_mode))
            return QStringLiteral("è un collegamento a un file che non esiste");
        return DescrizioneErroreSistema(Codice);
    }
    struct stat Stato {};
    const int Esito = ::fstat(d, &Stato);
    // Copied before close, which may change errno and hide the cause of a failed fstat.
    const int Codice = errno;
    ::close(d);
    if (Esito != 0)
        return DescrizioneErroreSistema(Codice);
    // A folder opens for reading as a file does: only its kind tells it.
    if (S_ISDIR(Stato.st_mode))
        return DescrizioneErroreSistema(EISDIR);
    // Pipes, sockets and devices have no fixed contents, and reading one could wait for ever or
    // never end.
    if (!S_ISREG(Stato.st_mode))
        return QStringLiteral("non è un file ordinario (è una pipe, un socket o un dispositivo)");
    return {};
}

qint64 GetDimensioneFile(const QString& NomeFile) {
    const QFileInfo fi(NomeFile);
    // -1 tells a missing file from an empty one, which gives 0.
    return fi.exists() ? fi.size() : -1;
}

QByteArray LeggiFileIntero(const QString& NomeFile) {
    // Always throws, so the code after each call can rely on the condition just tested. The
    // exception goes to the caller: this function does not report anything itself.
    const auto Rifiuta = [&](const QString& Causa, const QString& Dettagli) {
        throw ECausaNota({QStringLiteral("Impossibile leggere il file ") + NomeFile + QStringLiteral(": ") + Causa},
                         Dettagli);
    };
    const QByteArray Nome = QFile::encodeName(NomeFile);
    const int d = ::open(Nome.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (d < 0) {
        const int Codice = errno;
        // The cause is looked for by opening the file again. If that attempt succeeds it gives no
        // cause, and the error number saved from the first one is used instead.
        Rifiuta(CausaFileNonLeggibile(NomeFile).isEmpty() ? DescrizioneErroreSistema(Codice)
                                                          : CausaFileNonLeggibile(NomeFile),
                DettaglioErroreSistema(Codice));
    }
    // Closes the descriptor on the normal return and on each throw of Rifiuta below.
    const auto Chiudi = qScopeGuard([d] { ::close(d); });
    struct stat Stato {};
    // The open descriptor is examined, not the path, so the kind tested is that of the very file
    // being read even if the name is replaced meanwhile.
    if (::fstat(d, &Stato) != 0) {
        const int Codice = errno;
        Rifiuta(DescrizioneErroreSistema(Codice), DettaglioErroreSistema(Codice));
    }
    if (S_ISDIR(Stato.st_mode))
        Rifiuta(DescrizioneErroreSistema(EISDIR), {});
    if (!S_ISREG(Stato.st_mode))
        Rifiuta(QStringLiteral("non è un file ordinario (è una pipe, un socket o un dispositivo)"), {});
    QByteArray Dati;
    // The size is just a hint to avoid reallocations: the loop reads until the end, so a file that
    // grows or declares size 0 is still read whole.
    Dati.reserve(qsizetype(Stato.st_size));
    char Blocco[65536];
    for (;;) {
        const ssize_t Letti = ::read(d, Blocco, sizeof Blocco);
        if (Letti < 0) {
            // A signal interrupted the read before it got data; this is not an error and the read
            // is repeated.
            if (errno == EINTR)
                continue;
            const int Codice = errno;
            Rifiuta(DescrizioneErroreSistema(Codice), DettaglioErroreSistema(Codice));
        }
        if (Letti == 0)
            break;
        Dati.append(Blocco, qsizetype(Letti));
    }
    return Dati;
}

// Accepts a bare name that stays in the folder it is joined to. The leading dot excludes ".", ".."
// and hidden files; separators of both kinds and control characters are refused. "elenco.txt"
// passes, "../elenco.txt" and "a/b" do not.
bool IsNomeFileSemplice(const QString& Nome) {
    if (Nome.isEmpty() || Nome.startsWith(QLatin1Char('.')))
        return false;
    return std::none_of(Nome.begin(), Nome.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32;
    });
}

// ---------------------------------------------------------------------------------------------
// Windows, time and cursor
// ---------------------------------------------------------------------------------------------

QWidget* GetFormDaNome(const QString& Nome) {
    // The first top-level window whose object name matches, ignoring case, or null. An empty name
    // asks for the active window instead, which may be null too.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!Nome.isEmpty() && w->objectName().compare(Nome, Qt::CaseInsensitive) == 0)
            return w;
    return Nome.isEmpty() ? QApplication::activeWindow() : nullptr;
}

bool IsFormAperta(const QWidget* Form) {
    // Compares addresses without reading through the pointer, so it also answers for a window that
    // has already been deleted. A hidden top-level window still counts as open.
    return Form && QApplication::topLevelWidgets().contains(const_cast<QWidget*>(Form));
}

void AvviaCronometro() {
    InizioCronometro = Adesso();
}

QString GetTempoTrascorso() {
    // A clock set back would give a negative time, so zero is the lower limit. Hours are dropped:
    // 3725045 ms leaves 125045, shown as "02:05.045". Before AvviaCronometro has run, the start is
    // an invalid date and the result is "00:00.000".
    const qint64 ms = std::max<qint64>(0, InizioCronometro.msecsTo(Adesso())) % (3600 * 1000);
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Nested calls keep the first cursor, and a single RipristinaCursore undoes them all: the calls
// are not counted.
void ImpostaCursore(Qt::CursorShape Cursore) {
    if (CursoreSalvato)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Cursore));
    CursoreSalvato = true;
}

void RipristinaCursore() {
    if (!CursoreSalvato)
        return;
    QGuiApplication::restoreOverrideCursor();
    CursoreSalvato = false;
}

void SvuotaCodaTastiera() {
    // Drops the key events waiting in Qt's queue for whatever object, so that keys typed during a
    // long task do not act on the next window. Events not yet taken from the window system are not
    // reached.
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride})
        QCoreApplication::removePostedEvents(nullptr, t);
}

void SvuotaCodaMouse() {
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseMove, QEvent::Wheel})
        QCoreApplication::removePostedEvents(nullptr, t);
}

// ---------------------------------------------------------------------------------------------
// Other
// ---------------------------------------------------------------------------------------------

int PercentualeSuTotale(qint64 Totale, qint64 Parte) {
    // Zero is excluded for both numbers, since each ends up as a divisor.
    if (Totale == 0 || Parte == 0)
        return 0;
    // 50 out of 200 is 100 / (200 / 50) = 25. Halves go to the even number in the default rounding
    // mode, so 1 out of 8, 12.5, gives 12. A part larger than the total gives more than 100.
    return int(std::nearbyint(100.0 / (double(Totale) / double(Parte))));
}

qint32 GetColoreDaTesto(const QString& Testo) {
    // The program's colour numbers: $00BBGGRR, system colours as 0xFF000000 + index.
    static const QList<std::pair<const char*, quint32>> nomi = {
        {"clBlack", 0x000000},
        {"clMaroon", 0x000080},
        {"clGreen", 0x008000},
        {"clOlive", 0x008080},
        {"clNavy", 0x800000},
        {"clPurple", 0x800080},
        {"clTeal", 0x808000},
        {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},
        {"clLime", 0x00FF00},
        {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},
        {"clFuchsia", 0xFF00FF},
        {"clAqua", 0xFFFF00},
        {"clLtGray", 0xC0C0C0},
        {"clDkGray", 0x808080},
        {"clWhite", 0xFFFFFF},
        {"clMoneyGreen", 0xC0DCC0},
        {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},
        {"clMedGray", 0xA4A0A0},
        {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000},
        {"clScrollBar", 0xFF000000},
        {"clBackground", 0xFF000001},
        {"clActiveCaption", 0xFF000002},
        {"clInactiveCaption", 0xFF000003},
        {"clMenu", 0xFF000004},
        {"clWindow", 0xFF000005},
        {"clWindowFrame", 0xFF000006},
        {"clMenuText", 0xFF000007},
        {"clWindowText", 0xFF000008},
        {"clCaptionText", 0xFF000009},
        {"clActiveBorder", 0xFF00000A},
        {"clInactiveBorder", 0xFF00000B},
        {"clAppWorkSpace", 0xFF00000C},
        {"clHighlight", 0xFF00000D},
        {"clHighlightText", 0xFF00000E},
        {"clBtnFace", 0xFF00000F},
        {"clBtnShadow", 0xFF000010},
        {"clGrayText", 0xFF000011},
        {"clBtnText", 0xFF000012},
        {"clInactiveCaptionText", 0xFF000013},
        {"clBtnHighlight", 0xFF000014},
        {"cl3DDkShadow", 0xFF000015},
        {"cl3DLight", 0xFF000016},
        {"clInfoText", 0xFF000017},
        {"clInfoBk", 0xFF000018},
    };
    // -1 is the answer for an empty or unknown text; "$FFFFFFFF" gives the same number.
    const QString t = Testo.trimmed();
    if (t.isEmpty())
        return -1;
    if (t.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        // The digits are read as unsigned so that the full 32 bits fit, then reinterpreted as
        // signed: "$0000FF" gives 255, the same as clRed, while "$FF00000F" gives -16777201, the
        // same as clBtnFace.
        const quint32 v = t.mid(1).toUInt(&ok, 16);
        return ok ? qint32(v) : -1;
    }
    for (const auto& [nome, valore] : nomi)
        if (t.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return qint32(valore);
    return -1;
}

void CatturaDesktop(QImage& Bitmap) {
    // Window 0 means the whole screen. The image has three bytes per pixel and no transparency,
    // and is null when there is no screen.
    QScreen* s = QGuiApplication::primaryScreen();
    Bitmap = s ? s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888) : QImage();
}

// True for root and for members of the groups that customarily may gain administrator rights. For
// the latter it tells membership, not that the process has those rights now.
bool IsUtenteAmministratore() {
    if (::geteuid() == 0)
        return true;
    // With size 0 getgroups just returns how many groups there are, which sizes the vector for the
    // second call.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> gruppi(static_cast<size_t>(n));
    if (::getgroups(n, gruppi.data()) < 0)
        return false;
    // A group number without an entry in the group database gives null and is passed over.
    // getgrgid may reuse its storage at the next call, so the name is copied first.
    for (gid_t g : gruppi)
        if (const group* gr = ::getgrgid(g)) {
            const QByteArray nome(gr->gr_name);
            if (nome == "sudo" || nome == "wheel" || nome == "admin")
                return true;
        }
    return false;
}
