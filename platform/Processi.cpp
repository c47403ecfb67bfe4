#include "platform/Processi.h"

#include "platform/Ambiente.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

QByteArray CartellaProcesso(qint64 Pid) {
    return "/proc/" + QByteArray::number(Pid);
}

// The state letter of /proc/<pid>/stat (after the parenthesised name, which may itself hold
// parentheses); 0 when it cannot be read.
char StatoProcesso(qint64 Pid) {
    QFile f(QString::fromLatin1(CartellaProcesso(Pid) + "/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    const qsizetype p = s.lastIndexOf(')');
    return p >= 0 && p + 2 < s.size() ? s[p + 2] : 0;
}

} // namespace

bool ProcessoVivo(qint64 Pid) {
    if (Pid <= 0 || pid_t(Pid) != Pid)
        return false;
    // The signal test sees every process, including those /proc hides from other users.
    if (::kill(pid_t(Pid), 0) != 0 && errno != EPERM)
        return false;
    const char Stato = StatoProcesso(Pid);
    return Stato != 'Z' && Stato != 'X';
}

bool GetUtenteProcesso(qint64 Pid, QString& NomeUtente, QString& Dominio) {
    NomeUtente.clear();
    Dominio.clear();
    struct stat st {};
    if (Pid <= 0 || ::stat(CartellaProcesso(Pid).constData(), &st) != 0)
        return false;
    passwd pw{};
    passwd* esito = nullptr;
    char buf[4096];
    if (::getpwuid_r(st.st_uid, &pw, buf, sizeof buf, &esito) != 0 || !esito)
        return false;
    NomeUtente = QString::fromLocal8Bit(pw.pw_name);
    Dominio = NomeComputerSistema();
    return true;
}
