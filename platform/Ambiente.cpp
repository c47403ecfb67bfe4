#include "platform/Ambiente.h"

#include <QFile>
#include <QHostInfo>
#include <QtGlobal>
#include <pwd.h>
#include <unistd.h>

namespace {

std::optional<QDateTime> AdessoFisso;
std::optional<QString> UtenteFisso;
std::optional<QString> ComputerFisso;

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

QString NomeComputerSistema() { return ComputerFisso ? *ComputerFisso : QHostInfo::localHostName(); }

QString AvvioSistema() {
    // The kernel's random identity of the boot, the same for every process until the next one.
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

void FissaAdesso(std::optional<QDateTime> Valore) { AdessoFisso = std::move(Valore); }
void FissaNomeUtente(std::optional<QString> Valore) { UtenteFisso = std::move(Valore); }
void FissaNomeComputer(std::optional<QString> Valore) { ComputerFisso = std::move(Valore); }
