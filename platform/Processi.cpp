#include "platform/Processi.h"

#include "platform/Ambiente.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QUuid>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

std::optional<QString> ImprontaFissa;

QByteArray CartellaProcesso(qint64 Pid) {
    return "/proc/" + QByteArray::number(Pid);
}

// The fields of /proc/<pid>/stat that follow the parenthesised name (which may itself hold
// parentheses and blanks), from the state on; empty when it cannot be read.
QByteArrayList CampiStatoProcesso(qint64 Pid) {
    QFile f(QString::fromLatin1(CartellaProcesso(Pid) + "/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray s = f.readAll();
    const qsizetype p = s.lastIndexOf(')');
    return p < 0 ? QByteArrayList() : s.mid(p + 1).simplified().split(' ');
}

// The state letter; 0 when it cannot be read.
char StatoProcesso(qint64 Pid) {
    const QByteArrayList Campi = CampiStatoProcesso(Pid);
    return Campi.isEmpty() || Campi[0].isEmpty() ? 0 : Campi[0][0];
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

std::optional<quint64> AvvioProcesso(qint64 Pid) {
    if (Pid <= 0)
        return std::nullopt;
    // The start time is the 22nd field of the line, the state its 3rd.
    constexpr int CampoAvvio = 22 - 3;
    const QByteArrayList Campi = CampiStatoProcesso(Pid);
    bool Ok = false;
    const quint64 Avvio = Campi.value(CampoAvvio).toULongLong(&Ok);
    return Ok ? std::optional<quint64>(Avvio) : std::nullopt;
}

QString ImprontaProcesso() {
    if (ImprontaFissa)
        return *ImprontaFissa;
    static const QString Impronta = []() -> QString {
        const qint64 Pid = QCoreApplication::applicationPid();
        const QString Macchina = IdentitaMacchina();
        const std::optional<quint64> Avvio = AvvioProcesso(Pid);
        // Where the system does not say, a mark of this process alone, which names no process.
        if (Macchina.isEmpty() || !Avvio)
            return QStringLiteral("?") + QUuid::createUuid().toString(QUuid::Id128);
        return QString::number(Pid) + u'.' + QString::number(*Avvio) + u'@' + Macchina;
    }();
    return Impronta;
}

namespace {

// The process a print of this machine names; nothing for another machine's print, or none.
struct TProcessoImpronta {
    qint64 Pid = 0;
    quint64 Avvio = 0;
};

std::optional<TProcessoImpronta> ProcessoDiQuestaMacchina(const QString& Impronta) {
    const qsizetype Chiocciola = Impronta.indexOf(u'@');
    const QString Macchina = IdentitaMacchina();
    if (Chiocciola < 0 || Macchina.isEmpty() || Impronta.mid(Chiocciola + 1) != Macchina)
        return std::nullopt;
    const QStringList Parti = Impronta.left(Chiocciola).split(u'.');
    TProcessoImpronta p;
    bool PidLetto = false, AvvioLetto = false;
    p.Pid = Parti.value(0).toLongLong(&PidLetto);
    p.Avvio = Parti.value(1).toULongLong(&AvvioLetto);
    if (Parti.size() != 2 || !PidLetto || !AvvioLetto)
        return std::nullopt;
    return p;
}

// Whether the process has ended: its id is free, or another process's now.
bool Terminato(const TProcessoImpronta& p) {
    if (!ProcessoVivo(p.Pid))
        return true;
    // A process the system hides from this user cannot be told from the one that ended.
    const std::optional<quint64> AvvioOra = AvvioProcesso(p.Pid);
    return AvvioOra && *AvvioOra != p.Avvio;
}

} // namespace

bool ProcessoTerminato(const QString& Impronta) {
    const std::optional<TProcessoImpronta> p = ProcessoDiQuestaMacchina(Impronta);
    return p && Terminato(*p);
}

bool ProcessoInCorso(const QString& Impronta) {
    const std::optional<TProcessoImpronta> p = ProcessoDiQuestaMacchina(Impronta);
    return p && !Terminato(*p);
}

void FissaImprontaProcesso(std::optional<QString> Valore) {
    ImprontaFissa = std::move(Valore);
}

QString MarcaProcessoFile() {
    return QString::number(QCoreApplication::applicationPid()) + u'@' + NomeComputerSistema();
}

bool ProcessoDellaMarcaTerminato(const QString& Marca) {
    const qsizetype Chiocciola = Marca.indexOf(u'@');
    bool Letto = false;
    const qint64 Pid = Marca.left(Chiocciola).toLongLong(&Letto);
    return Chiocciola > 0 && Letto && Marca.mid(Chiocciola + 1) == NomeComputerSistema() &&
           !ProcessoVivo(Pid);
}

bool GetUtenteProcesso(qint64 Pid, QString& NomeUtente, QString& Dominio) {
    NomeUtente.clear();
    Dominio.clear();
    struct stat st {};
    if (Pid <= 0 || ::stat(CartellaProcesso(Pid).constData(), &st) != 0)
        return false;
    NomeUtente = NomeUtenteDi(st.st_uid);
    if (NomeUtente.isEmpty())
        return false;
    Dominio = NomeComputerSistema();
    return true;
}
