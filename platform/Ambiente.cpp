#include "platform/Ambiente.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostInfo>
#include <QtGlobal>
#include <pwd.h>
#include <unistd.h>

namespace {

std::optional<QDateTime> AdessoFisso;
std::optional<QString> UtenteFisso;
std::optional<QString> ComputerFisso;
std::optional<QString> AvvioFisso;

} // namespace

QDateTime Adesso() { return AdessoFisso ? *AdessoFisso : QDateTime::currentDateTime(); }

QDate Oggi() { return Adesso().date(); }

QString NomeUtenteSistema() {
    if (UtenteFisso)
        return *UtenteFisso;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString NomeUtenteDi(unsigned Id) {
    passwd pw{};
    passwd* esito = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid_t(Id), &pw, buf, sizeof buf, &esito) == 0 && esito && pw.pw_name)
        return QString::fromLocal8Bit(pw.pw_name);
    return {};
}

QString NomeComputerSistema() { return ComputerFisso ? *ComputerFisso : QHostInfo::localHostName(); }

QString AvvioSistema() {
    if (AvvioFisso)
        return *AvvioFisso;
    // The kernel's random identity of the boot, the same for every process until the next one.
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

QString IdentitaMacchina() {
    const QString Avvio = AvvioSistema();
    // The link's own text ("pid:[inode]"), which names the set of ids and not this process.
    char Collegamento[64];
    const ssize_t n = ::readlink("/proc/self/ns/pid", Collegamento, sizeof Collegamento);
    if (Avvio.isEmpty() || n <= 0)
        return {};
    // 64 bits of the digest: the boot's own random identity makes a meeting with another
    // machine's as unlikely as with its whole.
    const QByteArray Macchina = Avvio.toUtf8() + '|' + QByteArray(Collegamento, n);
    return QString::fromLatin1(QCryptographicHash::hash(Macchina, QCryptographicHash::Sha256).left(8).toHex());
}

void FissaAdesso(std::optional<QDateTime> Valore) { AdessoFisso = std::move(Valore); }
void FissaNomeUtente(std::optional<QString> Valore) { UtenteFisso = std::move(Valore); }
void FissaNomeComputer(std::optional<QString> Valore) { ComputerFisso = std::move(Valore); }
void FissaAvvioSistema(std::optional<QString> Valore) { AvvioFisso = std::move(Valore); }
