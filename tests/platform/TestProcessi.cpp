#include "platform/Processi.h"

#include "platform/Ambiente.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that waits until it is killed.
pid_t AvviaFiglio() {
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        for (;;)
            ::pause();
    }
    return Pid;
}

// A child, named Nome, that waits until it is killed.
pid_t AvviaFiglioDiNome(const char* Nome) {
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        ::prctl(PR_SET_NAME, Nome);
        for (;;)
            ::pause();
    }
    return Pid;
}

void Termina(pid_t Pid) {
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
}

// The state letter the kernel shows for the process.
char Stato(pid_t Pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    const qsizetype p = s.lastIndexOf(')') + 2;
    return p >= 2 && p < s.size() ? s[p] : 0;
}

TEST(Processi, UnProcessoVivoSmetteDiEsserloGiaDaZombie) {
    EXPECT_TRUE(ProcessoVivo(::getpid()));
    const pid_t Figlio = AvviaFiglio();
    ASSERT_GT(Figlio, 0);
    EXPECT_TRUE(ProcessoVivo(Figlio));

    // Killed and not yet collected: still in the process table, but ended.
    ::kill(Figlio, SIGKILL);
    for (int i = 0; i < 500 && Stato(Figlio) != 'Z'; ++i)
        QThread::msleep(2);
    ASSERT_EQ(Stato(Figlio), 'Z');
    EXPECT_FALSE(ProcessoVivo(Figlio));

    ::waitpid(Figlio, nullptr, 0);
    EXPECT_FALSE(ProcessoVivo(Figlio));
}

TEST(Processi, NumeriCheNonSonoUnProcesso) {
    // 0 and negative numbers would name process groups to the signal test.
    EXPECT_FALSE(ProcessoVivo(0));
    EXPECT_FALSE(ProcessoVivo(-1));
    EXPECT_FALSE(ProcessoVivo(-qint64(::getpid())));
    EXPECT_FALSE(ProcessoVivo(qint64(1) << 40));
    // The first process of the system runs, whether or not this one may signal it.
    EXPECT_TRUE(ProcessoVivo(1));
}

TEST(Processi, UtenteDelProcesso) {
    QString Utente, Dominio;
    ASSERT_TRUE(GetUtenteProcesso(::getpid(), Utente, Dominio));
    EXPECT_FALSE(Utente.isEmpty());
    EXPECT_EQ(Dominio, NomeComputerSistema());
    EXPECT_FALSE(GetUtenteProcesso(-5, Utente, Dominio));
    EXPECT_TRUE(Utente.isEmpty());
    EXPECT_TRUE(Dominio.isEmpty());
}

// The start of a process lies between its parent's and now, whatever its name holds (the fields
// follow a name that may have parentheses and blanks of its own); an ended one has none.
TEST(Processi, AvvioDiUnProcesso) {
    const std::optional<quint64> Questo = AvvioProcesso(::getpid());
    ASSERT_TRUE(Questo);
    EXPECT_EQ(AvvioProcesso(::getpid()), Questo);
    const pid_t Figlio = AvviaFiglioDiNome("a) b (c) d");
    ASSERT_GT(Figlio, 0);
    const auto Nome = [Figlio] {
        QFile f(QStringLiteral("/proc/%1/comm").arg(Figlio));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    };
    for (int i = 0; i < 500 && Nome() != "a) b (c) d"; ++i)
        QThread::msleep(2);
    ASSERT_EQ(Nome(), "a) b (c) d");
    QFile Uptime(QStringLiteral("/proc/uptime"));
    ASSERT_TRUE(Uptime.open(QIODevice::ReadOnly));
    const quint64 Ora = quint64(Uptime.readAll().split(' ').value(0).toDouble() * double(::sysconf(_SC_CLK_TCK))) + 1;
    const std::optional<quint64> Avvio = AvvioProcesso(Figlio);
    ASSERT_TRUE(Avvio);
    EXPECT_GE(*Avvio, *Questo);
    EXPECT_LE(*Avvio, Ora);
    Termina(Figlio);
    EXPECT_FALSE(AvvioProcesso(Figlio));
    EXPECT_FALSE(AvvioProcesso(0));
}

// A process's print names it for good: it has ended when its id is free or another process's,
// and nothing can be said of another machine's (another boot is another machine) or of a text
// that is no print: such a print names neither an ended process nor a running one.
TEST(Processi, UnProcessoESoltantoQuandoSiSaCheEFinito) {
    const QString Questo = ImprontaProcesso();
    ASSERT_FALSE(Questo.isEmpty());
    const QString Macchina = Questo.section(u'@', 1);
    EXPECT_EQ(Macchina, IdentitaMacchina());
    const quint64 Avvio = Questo.section(u'.', 1).section(u'@', 0, 0).toULongLong();
    const pid_t Figlio = AvviaFiglio();
    ASSERT_GT(Figlio, 0);
    const QString DelFiglio =
        QString::number(Figlio) + u'.' + QString::number(AvvioProcesso(Figlio).value_or(0)) + u'@' + Macchina;
    EXPECT_FALSE(ProcessoTerminato(Questo));
    EXPECT_FALSE(ProcessoTerminato(DelFiglio));
    EXPECT_TRUE(ProcessoInCorso(Questo));
    EXPECT_TRUE(ProcessoInCorso(DelFiglio));
    Termina(Figlio);
    EXPECT_TRUE(ProcessoTerminato(DelFiglio));
    EXPECT_FALSE(ProcessoInCorso(DelFiglio));
    // This process's id, given earlier to one that started before it.
    EXPECT_TRUE(ProcessoTerminato(QString::number(::getpid()) + u'.' + QString::number(Avvio - 1) + u'@' + Macchina));
    const QStringList Ignoti{DelFiglio.section(u'@', 0, 0) + QStringLiteral("@altra"),
                             QString(),
                             QStringLiteral("abc"),
                             DelFiglio.section(u'@', 0, 0),
                             QStringLiteral("x.y@") + Macchina,
                             QStringLiteral("12@") + Macchina};
    for (const QString& Ignoto : Ignoti) {
        SCOPED_TRACE(Ignoto.toStdString());
        EXPECT_FALSE(ProcessoTerminato(Ignoto));
        EXPECT_FALSE(ProcessoInCorso(Ignoto));
    }
    FissaAvvioSistema(QStringLiteral("un altro avvio"));
    EXPECT_NE(IdentitaMacchina(), Macchina);
    EXPECT_FALSE(ProcessoTerminato(DelFiglio));
    EXPECT_FALSE(ProcessoInCorso(Questo));
    FissaAvvioSistema(std::nullopt);
}

} // namespace
