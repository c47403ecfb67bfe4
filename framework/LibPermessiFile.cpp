#include "framework/LibPermessiFile.h"

#include "framework/LibEccezioni.h"
#include "platform/Ambiente.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString NomeGruppoDi(gid_t Id) {
    group g{};
    group* esito = nullptr;
    char buf[4096];
    if (::getgrgid_r(Id, &g, buf, sizeof buf, &esito) == 0 && esito && g.gr_name)
        return QString::fromLocal8Bit(g.gr_name);
    return QString::number(Id);
}

// "rw-r--r--", as the system's listings show them.
QString TestoPermessi(mode_t Modo) {
    QString r;
    for (int Chi = 6; Chi >= 0; Chi -= 3) {
        r += (Modo >> Chi) & 4 ? u'r' : u'-';
        r += (Modo >> Chi) & 2 ? u'w' : u'-';
        r += (Modo >> Chi) & 1 ? u'x' : u'-';
    }
    return r;
}

} // namespace

bool CreaFileVuoto(const QString& NomeFile) {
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

QStringList CausaFileNonScrivibile(const QString& NomeFile) {
    const QByteArray Nome = QFile::encodeName(NomeFile);
    if (::access(Nome.constData(), W_OK) == 0)
        return {};
    const int Errore = errno;
    QStringList Righe{QStringLiteral("Il file ") + NomeFile + QStringLiteral(" non può essere scritto dall'utente ") +
                      NomeUtenteSistema() + QStringLiteral(": ") + DescrizioneErroreSistema(Errore) + u'.'};
    struct stat st {};
    if ((Errore != EACCES && Errore != EPERM) || ::stat(Nome.constData(), &st) != 0)
        return Righe;
    const bool Proprio = st.st_uid == ::geteuid();
    Righe << QStringLiteral("Il file è ") +
                 (Proprio ? QStringLiteral("di questo utente") : DescrizioneProprietario(st.st_uid)) +
                 QStringLiteral(", del gruppo ") + NomeGruppoDi(st.st_gid) + QStringLiteral(", con i permessi ") +
                 TestoPermessi(st.st_mode) + QStringLiteral(", che non ne concedono la scrittura a questo utente.")
          << QString();
    const QString Proprietario = NomeUtenteDi(st.st_uid);
    if (Proprio || Proprietario.isEmpty())
        Righe << QStringLiteral("Ridare a questo utente la scrittura del file, o chiedere all'amministratore del "
                                "computer di concederla, poi avviare di nuovo il programma.");
    else
        Righe << QStringLiteral("Chiedere all'utente ") + Proprietario +
                     QStringLiteral(" o all'amministratore del computer di concedere la scrittura del file agli "
                                    "utenti dell'ufficio (al gruppo ") +
                     NomeGruppoDi(st.st_gid) +
                     QStringLiteral(", se questo utente ne fa parte), poi avviare di nuovo il programma. I file che "
                                    "il programma crea ora nella cartella hanno i permessi dei file nuovi della "
                                    "cartella, come i file delle impostazioni.");
    return Righe;
}
