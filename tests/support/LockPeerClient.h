#pragma once

// Drives the second workstation of the lock tests (LockPeer) from a test: one command, one
// answer, each answer awaited with a generous bound so that a slow machine never fails a test.

#include "tests/support/PercorsiBuild.h"
#include "tests/support/UtenteNobody.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

// The peer as the system's user "nobody" runs it where the tests run as root: the built one when
// that user can reach it, else a copy where it can (a clone in a private folder keeps its build
// from other users). Empty when neither, or when the tests do not run as root.
inline QString EseguibileLockPeerPerNobody() {
    static const QString eseguibile = [] {
        if (::geteuid() != 0 || !UtenteNobody())
            return QString();
        return RaggiungibileDaNobody(EseguibileLockPeer(), X_OK)
                   ? EseguibileLockPeer()
                   : CopiaPerNobody(EseguibileLockPeer(), QStringLiteral("lockpeer"));
    }();
    return eseguibile;
}

class TLockPeer {
public:
    // Server, login and database of the test's session; the peer's user and computer names; the
    // semaphore file it uses; its options (LockPeer.cpp). AltroUtente: where the test runs as root,
    // the peer runs as the system's user "nobody" where that user can run it
    // (EseguibileLockPeerPerNobody; AltroUtente() says whether it does); the folders it works in
    // must let that user in.
    TLockPeer(const QStringList& Sessione, const QString& NomeUtente, const QString& Computer,
              const QString& FileSemaforo, const QStringList& Opzioni = {}, bool AltroUtente = false) {
        FProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString perNobody = AltroUtente ? EseguibileLockPeerPerNobody() : QString();
        if (!perNobody.isEmpty()) {
            const TUtenteNobody u = *UtenteNobody();
            FProcesso.setChildProcessModifier([u] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(u.Gruppo) != 0 || ::setuid(u.Utente) != 0)
                    ::_exit(127);
            });
            FAltroUtente = true;
        }
        FProcesso.start(FAltroUtente ? perNobody : EseguibileLockPeer(),
                        Sessione + QStringList{NomeUtente, Computer, FileSemaforo} + Opzioni);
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
    // The answer of the command sent last, or -99 as Comando. What the peer showed before it is
    // kept (Messaggi).
    long long Risposta() {
        if (!FAvviato)
            return -99;
        for (;;) {
            while (!FProcesso.canReadLine()) {
                if (!FProcesso.waitForReadyRead(30000))
                    return -99;
            }
            const QString riga = QString::fromUtf8(FProcesso.readLine()).trimmed();
            // A line the peer showed, an empty one too ("# " trimmed), or the answer.
            if (!riga.startsWith(QLatin1Char('#')))
                return riga.startsWith(QLatin1String("= ")) ? riga.mid(2).toLongLong() : -99;
            FMessaggi << riga.mid(2);
        }
    }
    // Every message, report and wait the peer showed so far, one line each: what a failing test
    // prints of it.
    std::string Messaggi() const { return FMessaggi.join(QLatin1Char('\n')).toStdString(); }

    // Ends the peer as a crash would: no clean-up of its own runs.
    void Uccidi() {
        FProcesso.kill();
        FProcesso.waitForFinished(10000);
    }

    bool AltroUtente() const { return FAltroUtente; }

private:
    QProcess FProcesso;
    bool FAvviato = false;
    bool FAltroUtente = false;
    QStringList FMessaggi;
};
