#pragma once

// A TLS server on 127.0.0.1 for the tests of the program's https calls. Its certificate, for the
// address 127.0.0.1, is signed by a CA made for the server alone with openssl; FileCA() names that
// CA, which no system trusts. A QSslServer runs in a thread of its own, so the code under test may
// block the main thread while it calls. Every request that arrives over a completed handshake is
// counted and answered with the fixed body. Without openssl the server is not available and the
// tests that need it skip.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class QThread;

class TServerHttpsTest {
public:
    explicit TServerHttpsTest(QByteArray Corpo);
    ~TServerHttpsTest();
    TServerHttpsTest(const TServerHttpsTest&) = delete;
    TServerHttpsTest& operator=(const TServerHttpsTest&) = delete;

    // False when the certificates could not be made or the server could not listen; the reason in
    // Errore().
    bool Disponibile() const { return FPorta > 0; }
    const QString& Errore() const { return FErrore; }
    QString Url(const QString& Percorso) const;
    QString FileCA() const;
    // Requests read after a completed handshake.
    int Richieste() const { return FRichieste.load(); }

private:
    bool CreaCertificati();

    QTemporaryDir FCartella;
    QByteArray FCorpo;
    QString FErrore;
    int FPorta = 0;
    std::atomic<int> FRichieste{0};
    std::unique_ptr<QThread> FThread;
};
