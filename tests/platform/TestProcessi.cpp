#include "platform/Processi.h"

#include "platform/Ambiente.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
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

} // namespace
