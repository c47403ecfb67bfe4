/*
 * Makes shared files with the system's default rights and puts into words, for the user, why a
 * write was refused. Each answer is taken fresh from the system and nothing is kept between calls.
 * CausaNonScrivibile leads the explanation: it asks ErroreScrittura for the reason when its caller
 * has none, reads the owner, group and mode of the path, and composes lines from the small text
 * helpers. The disk-full pair stands apart and rests on SpazioLibero.
 */
#include "framework/LibPermessiFile.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The call can succeed and still leave esito null when no group has this id; then, as on an error
// or an entry longer than buf, the bare number is shown.
QString NomeGruppoDi(gid_t Id) {
    group g{};
    group* esito = nullptr;
    char buf[4096];
    if (::getgrgid_r(Id, &g, buf, sizeof buf, &esito) == 0 && esito && g.gr_name)
        return QString::fromLocal8Bit(g.gr_name);
    return QString::number(Id);
}

// "rw-r--r--", "rwxr-sr-x", as the system's listings show them.
QString TestoPermessi(mode_t Modo) {
    QString r;
    const mode_t Speciali[] = {S_ISUID, S_ISGID, S_ISVTX};
    // Chi shifts owner, group and others (6, 3, 0) down to the low three bits while n picks the
    // matching special bit. Mode 02755 gives "rwx", then "r-s" because set-group-id replaces the
    // group's x, then "r-x".
    for (int Chi = 6, n = 0; Chi >= 0; Chi -= 3, ++n) {
        r += (Modo >> Chi) & 4 ? u'r' : u'-';
        r += (Modo >> Chi) & 2 ? u'w' : u'-';
        const bool Esegue = (Modo >> Chi) & 1;
        if (Modo & Speciali[n]) {
            const char16_t Lettera = n == 2 ? u't' : u's';
            // A capital letter tells that the special bit is set without the execute bit under it:
            // 02644 gives "rw-r-Sr--".
            r += Esegue ? QChar(Lettera) : QChar(Lettera).toUpper();
        } else {
            r += Esegue ? u'x' : u'-';
        }
    }
    return r;
}

} // namespace

bool CreaFileVuoto(const QString& NomeFile) {
    // Without O_TRUNC a file already there keeps its content, and without O_EXCL finding it is no
    // error. Because it is opened for writing, an existing file this user cannot write also gives
    // false.
    const int d = ::open(QFile::encodeName(NomeFile).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (d < 0)
        return false;
    ::close(d);
    return true;
}

QString DescrizioneProprietario(uint IdUtente) {
    const QString Nome = NomeUtenteDi(IdUtente);
    if (Nome.isEmpty())
        return QStringLiteral("di un utente sconosciuto al sistema (") + QString::number(IdUtente) + u')';
    return QStringLiteral("dell'utente ") + Nome;
}

namespace {

// The room left on the disk of the folder, or of the nearest folder of its path that exists; -1
// where the system does not say.
qint64 SpazioLibero(const QString& Cartella) {
    QString c = QDir::cleanPath(Cartella);
    // Climbs one level at a time, so "/a/b/c" with only "/a" present ends at "/a". A path that is
    // its own parent, such as "/", stops the loop.
    while (!QFileInfo(c).isDir() && c != QFileInfo(c).path())
        c = QFileInfo(c).path();
    const QStorageInfo Disco(c);
    return Disco.isValid() ? Disco.bytesAvailable() : -1;
}

} // namespace

bool DiscoPieno(const QString& Cartella, qint64 Necessari) {
    const qint64 Libero = SpazioLibero(Cartella);
    // An unknown room (-1) never counts as full. With 500 bytes left, a need of 500 still fits and
    // 501 does not.
    return Libero >= 0 && (Necessari > 0 ? Libero < Necessari : Libero == 0);
}

QString DescrizioneDiscoPieno(const QString& Cartella, qint64 Necessari) {
    QString Testo = QStringLiteral("il disco è pieno (cartella ") + QDir::toNativeSeparators(QDir::cleanPath(Cartella));
    // The bracket opened above is closed by the return below, with or without the figures. The
    // test on Libero also keeps -1 from becoming a huge unsigned size.
    if (const qint64 Libero = SpazioLibero(Cartella); Necessari > 0 && Libero >= 0)
        Testo += QStringLiteral(": servono circa ") + FormatByteSize(quint64(Necessari)) +
                 QStringLiteral(", ne restano ") + FormatByteSize(quint64(Libero));
    return Testo + u')';
}

int ErroreScrittura(const QString& Percorso) {
    const QByteArray Nome = QFile::encodeName(Percorso);
    struct stat st {};
    // A path that cannot be read counts as a file here, and access then gives the reason, such as
    // ENOENT.
    const bool Cartella = ::stat(Nome.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    // A folder is written into only where it can also be passed through.
    return ::access(Nome.constData(), Cartella ? W_OK | X_OK : W_OK) == 0 ? 0 : errno;
}

QStringList CausaNonScrivibile(const QString& Percorso, int Errore) {
    // An error handed in by the caller is kept, since access cannot find again a cause such as a
    // full disk.
    if (Errore == 0)
        Errore = ErroreScrittura(Percorso);
    if (Errore == 0)
        return {};
    const QByteArray Nome = QFile::encodeName(Percorso);
    struct stat st {};
    const bool Letto = ::stat(Nome.constData(), &st) == 0;
    const bool Cartella = Letto && S_ISDIR(st.st_mode);
    const QString Oggetto = Cartella ? QStringLiteral("La cartella ") : QStringLiteral("Il file ");
    QStringList Righe{Oggetto + Percorso +
                      (Cartella ? QStringLiteral(" non può essere scritta dall'utente ")
                                : QStringLiteral(" non può essere scritto dall'utente ")) +
                      NomeUtenteSistema() + QStringLiteral(": ") + DescrizioneErroreSistema(Errore) + u'.'};
    // Owner and permissions explain only a refused right, and need a successful stat. For a
    // read-only file system, say, the first line is the whole answer.
    if ((Errore != EACCES && Errore != EPERM) || !Letto)
        return Righe;
    const bool Proprio = st.st_uid == ::geteuid();
    const QString DiChi = Proprio ? QStringLiteral("di questo utente") : DescrizioneProprietario(st.st_uid);
    // What the permissions keep from this user: a folder's writing, or the way into it.
    const bool SenzaAccesso = Cartella && ::access(Nome.constData(), X_OK) != 0;
    // At least one right is always named. For a folder, "r-x" lacks writing, "rw-" lacks access
    // and "r--" lacks both; if access now finds nothing missing, writing is named.
    const bool SenzaScrittura = !Cartella || ::access(Nome.constData(), W_OK) != 0 || !SenzaAccesso;
    const QString Diritto = SenzaAccesso && SenzaScrittura ? QStringLiteral("l'accesso e la scrittura")
                            : SenzaAccesso                 ? QStringLiteral("l'accesso")
                                                           : QStringLiteral("la scrittura");
    const QString DirittoDove = !Cartella       ? QStringLiteral("la scrittura del file")
                                : !SenzaAccesso ? QStringLiteral("la scrittura nella cartella")
                                : SenzaScrittura ? QStringLiteral("l'accesso alla cartella e la scrittura")
                                                 : QStringLiteral("l'accesso alla cartella");
    // The pronoun must agree with the right or rights named in DirittoDove.
    const QString Concederlo = SenzaAccesso && SenzaScrittura ? QStringLiteral("concederli")
                               : SenzaAccesso                 ? QStringLiteral("concederlo")
                                                              : QStringLiteral("concederla");
    Righe << (Cartella ? QStringLiteral("La cartella è ") : QStringLiteral("Il file è ")) + DiChi +
                 QStringLiteral(", del gruppo ") + NomeGruppoDi(st.st_gid) + QStringLiteral(", con i permessi ") +
                 TestoPermessi(st.st_mode) + QStringLiteral(", che non ne concedono ") + Diritto +
                 QStringLiteral(" a questo utente.")
          << QString();
    const QString Proprietario = NomeUtenteDi(st.st_uid);
    // When the owner is this user, or has no name in the system, there is no other user to send
    // to; otherwise the owner is named beside the administrator.
    if (Proprio || Proprietario.isEmpty())
        Righe << QStringLiteral("Ridare a questo utente ") + DirittoDove +
                     QStringLiteral(", o chiedere all'amministratore del computer di ") + Concederlo +
                     QStringLiteral(", poi avviare di nuovo il programma.");
    else
        Righe << QStringLiteral("Chiedere all'utente ") + Proprietario +
                     QStringLiteral(" o all'amministratore del computer di concedere ") + DirittoDove +
                     QStringLiteral(" agli utenti dell'ufficio (al gruppo ") + NomeGruppoDi(st.st_gid) +
                     QStringLiteral(", se questo utente ne fa parte), poi avviare di nuovo il programma.") +
                     (Cartella ? QString()
                               : QStringLiteral(" I file che il programma crea ora nella cartella hanno i permessi "
                                                "dei file nuovi della cartella, come i file delle impostazioni."));
    return Righe;
}
