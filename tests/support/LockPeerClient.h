#pragma once

// Drives the second workstation of the lock tests (LockPeer) from a test: one command, one
// answer, each answer awaited with a generous bound so that a slow machine never fails a test.

#include <QProcess>
#include "tests/support/PercorsiBuild.h"
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class TLockPeer {
public:
    // Server, login and database of the test's session; the peer's user and computer names; the
    // semaphore file it uses.
    TLockPeer(const QStringList& Sessione, const QString& NomeUtente, const QString& Computer,
              const QString& FileSemaforo) {
        FProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcesso.start(EseguibileLockPeer(),
                        Sessione + QStringList{NomeUtente, Computer, FileSemaforo});
        FAvviato = FProcesso.waitForStarted(20000);
    }
    ~TLockPeer() {
        if (FProcesso.state() != QProcess::NotRunning) {
            FProcesso.write("quit\n");
            if (!FProcesso.waitForFinished(10000))
                Uccidi();
        }
    }

    // The answer of one command, or a value no command gives (-99) when the peer did not answer.
    long long Comando(const QString& Testo) {
        Invia(Testo);
        return Risposta();
    }
    // A command sent without waiting for its answer, so that several peers run theirs at once.
    void Invia(const QString& Testo) {
        if (!FAvviato)
            return;
        FProcesso.write((Testo + QLatin1Char('\n')).toUtf8());
        FProcesso.waitForBytesWritten(10000);
    }
    // The answer of the command sent last, or -99 as Comando.
    long long Risposta() {
        if (!FAvviato)
            return -99;
        while (!FProcesso.canReadLine()) {
            if (!FProcesso.waitForReadyRead(30000))
                return -99;
        }
        const QString riga = QString::fromUtf8(FProcesso.readLine()).trimmed();
        return riga.startsWith(QLatin1String("= ")) ? riga.mid(2).toLongLong() : -99;
    }

    // Ends the peer as a crash would: no clean-up of its own runs.
    void Uccidi() {
        FProcesso.kill();
        FProcesso.waitForFinished(10000);
    }

private:
    QProcess FProcesso;
    bool FAvviato = false;
};
