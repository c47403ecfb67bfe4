/*
 * Creates a CA and a certificate signed by it in a temporary folder, then answers https requests
 * with one fixed body from a thread that runs its own event loop. The constructor prepares
 * certificates, TLS configuration and thread in that order, and returns once the thread has
 * reported its port. An early exit leaves the port at 0, which Disponibile() reads as not
 * available. The request count is atomic because the server thread raises it while the test's
 * thread reads it.
 */
#include "tests/support/ServerHttpsTest.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>

#include <future>

namespace {

// Runs openssl with the arguments; its error text when it fails.
QString Openssl(const QString& Cartella, const QStringList& Argomenti) {
    QProcess p;
    p.setWorkingDirectory(Cartella);
    p.start(QStringLiteral("openssl"), Argomenti);
    if (!p.waitForStarted(10000))
        return QStringLiteral("openssl non disponibile");
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

} // namespace

bool TServerHttpsTest::CreaCertificati() {
    const QString c = FCartella.path();
    QFile estensioni(FCartella.filePath(QStringLiteral("san.cnf")));
    if (!estensioni.open(QIODevice::WriteOnly) || estensioni.write("subjectAltName=IP:127.0.0.1\n") <= 0)
        return false;
    estensioni.close();
    // The order matters: the third step signs the second's request with the first's CA. The keys
    // carry no passphrase (-nodes), so they load unattended, and san.cnf adds the address at
    // signing, since clients match a numeric address against subjectAltName.
    const QList<QStringList> passi = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
         "/CN=CA di prova"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out", "server.pem",
         "-days", "2", "-extfile", "san.cnf"},
    };
    for (const QStringList& argomenti : passi) {
        FErrore = Openssl(c, argomenti);
        if (!FErrore.isEmpty())
            return false;
    }
    return true;
}

TServerHttpsTest::TServerHttpsTest(QByteArray Corpo) : FCorpo(std::move(Corpo)) {
    if (!FCartella.isValid() || !CreaCertificati())
        return;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificateChain(QSslCertificate::fromPath(FCartella.filePath(QStringLiteral("server.pem"))));
    QFile chiave(FCartella.filePath(QStringLiteral("server.key")));
    if (!chiave.open(QIODevice::ReadOnly))
        return;
    ssl.setPrivateKey(QSslKey(&chiave, QSsl::Rsa));

    // The thread captures this local by reference, which holds because the constructor waits on
    // its future before returning.
    std::promise<int> porta;
    FThread.reset(QThread::create([this, ssl, &porta] {
        QSslServer server;
        server.setSslConfiguration(ssl);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                auto* dati = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [dati] { delete dati; });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, dati] {
                    dati->append(s->readAll());
                    const qsizetype fine = dati->indexOf("\r\n\r\n");
                    if (fine < 0)
                        return;
                    qsizetype lunghezza = 0;
                    // Splitting on the line feed leaves a carriage return that trimmed() removes;
                    // 15 is the length of "content-length:". Without that header the length stays
                    // 0 and the request ends at the blank line.
                    for (const QByteArray& riga : dati->left(fine).split('\n'))
                        if (riga.toLower().startsWith("content-length:"))
                            lunghezza = riga.mid(15).trimmed().toLongLong();
                    // With the headers ending at 100 and a length of 20, the request is whole at
                    // 124 bytes; until then the buffer waits for the next readyRead.
                    if (dati->size() < fine + 4 + lunghezza)
                        return;
                    ++FRichieste;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(FCorpo.size()) + "\r\n\r\n" + FCorpo);
                    // Closes after the pending answer is written; the disconnected signal then
                    // deletes the socket, and its buffer with it.
                    s->disconnectFromHost();
                });
            }
        });
        porta.set_value(server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0);
        // Until the destructor quits the thread.
        QEventLoop ciclo;
        ciclo.exec();
    }));
    FThread->start();
    FPorta = porta.get_future().get();
    if (FPorta == 0)
        FErrore = QStringLiteral("Il server https non ascolta");
}

TServerHttpsTest::~TServerHttpsTest() {
    if (FThread) {
        // The thread uses this object's members, so it must end before they are destroyed.
        FThread->quit();
        FThread->wait();
    }
}

QString TServerHttpsTest::Url(const QString& Percorso) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(FPorta).arg(Percorso);
}

QString TServerHttpsTest::FileCA() const { return FCartella.filePath(QStringLiteral("ca.pem")); }
