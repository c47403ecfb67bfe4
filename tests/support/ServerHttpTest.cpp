/*
 * Runs a small HTTP server on the loopback interface, so that clients can be tested against chosen
 * answers and broken transfers. The constructor opens a port and starts the thread of Ascolta,
 * which gives each connection its own thread; there Servi reads one request, records it, picks the
 * answer and sends it. Routes, responders, counts and received requests are shared with the test
 * under FMutex, and FFermo tells the threads to finish. A route must be in place before the client
 * asks for it, or the answer is a 404.
 */
#include "tests/support/ServerHttpTest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

bool ScriviTutto(int Socket, const QByteArray& Dati) {
    qsizetype fatto = 0;
    while (fatto < Dati.size()) {
        // send may take only part of the data, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a client that has gone into a failed send; a SIGPIPE would end the
        // test process.
        const ssize_t n = ::send(Socket, Dati.constData() + fatto, size_t(Dati.size() - fatto), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        fatto += n;
    }
    return true;
}

// Reads the request: up to the blank line that ends the headers, then as many body bytes as
// Content-Length announces.
QByteArray LeggiRichiesta(int Socket) {
    QByteArray r;
    char buf[16384];
    const auto completa = [&r] {
        // Checked again after each read, since headers can arrive in pieces. With the blank line
        // at offset 100 and a Content-Length of 20, the request is complete at 124 bytes; without
        // that header it ends at the blank line.
        const qsizetype fine = r.indexOf("\r\n\r\n");
        if (fine < 0)
            return false;
        qsizetype lunghezza = 0;
        for (const QByteArray& riga : r.left(fine).split('\n'))
            if (riga.toLower().startsWith("content-length:"))
                lunghezza = riga.mid(15).trimmed().toLongLong();
        return r.size() >= fine + 4 + lunghezza;
    };
    while (!completa() && r.size() < 64 * 1024 * 1024) {
        pollfd p{Socket, POLLIN, 0};
        // After five seconds of silence the caller gets what has arrived, even if incomplete.
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::recv(Socket, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        r.append(buf, n);
    }
    return r;
}

QByteArray TestoStato(int Stato) {
    switch (Stato) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

TServerHttpTest::TServerHttpTest() {
    FAscolto = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide;
    // getsockname reads back which one it was.
    a.sin_port = 0;
    socklen_t l = sizeof a;
    if (FAscolto < 0 || ::bind(FAscolto, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(FAscolto, 16) != 0 || ::getsockname(FAscolto, reinterpret_cast<sockaddr*>(&a), &l) != 0)
        throw std::runtime_error("ServerHttpTest: socket non disponibile");
    FPorta = ntohs(a.sin_port);
    // Started once the socket listens: a client that connects before the first accept waits in the
    // queue.
    FThread = std::thread([this] { Ascolta(); });
}

TServerHttpTest::~TServerHttpTest() {
    FFermo = true;
    ::shutdown(FAscolto, SHUT_RDWR);
    // The accept thread must end first: it alone adds to FConnessioni, which is walked below, and
    // it still uses the socket that is closed next.
    FThread.join();
    ::close(FAscolto);
    for (auto& t : FConnessioni)
        t.join();
}

void TServerHttpTest::AggiungiRotta(const QString& Percorso, TRotta Rotta) {
    // Setting a path again replaces its route; a request already being served works on its own
    // copy.
    std::lock_guard g(FMutex);
    FRotte[Percorso.toStdString()] = std::move(Rotta);
}

QString TServerHttpTest::Url(const QString& Percorso) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPorta).arg(Percorso);
}

int TServerHttpTest::Richieste(const QString& Percorso) const {
    std::lock_guard g(FMutex);
    const auto it = FConteggi.find(Percorso.toStdString());
    return it == FConteggi.end() ? 0 : it->second;
}

int TServerHttpTest::RichiesteTotali() const {
    std::lock_guard g(FMutex);
    int n = 0;
    for (const auto& [percorso, conteggio] : FConteggi)
        n += conteggio;
    return n;
}

QString TServerHttpTest::UltimoAgente() const {
    std::lock_guard g(FMutex);
    return FUltimoAgente;
}

QString TServerHttpTest::UltimaCodificaAccettata() const {
    std::lock_guard g(FMutex);
    return FUltimaCodifica;
}

void TServerHttpTest::Ascolta() {
    while (!FFermo) {
        pollfd p{FAscolto, POLLIN, 0};
        // The short wait makes the loop look at FFermo again even when nobody connects.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int s = ::accept(FAscolto, nullptr, nullptr);
        if (s < 0)
            continue;
        // The thread owns the accepted socket and closes it on whichever path Servi returns.
        // Finished threads stay in the list until the destructor joins them.
        FConnessioni.emplace_back([this, s] {
            Servi(s);
            ::close(s);
        });
    }
}

QByteArray TServerHttpTest::TRichiesta::Intestazione(const QByteArray& Nome) const {
    // Servi stores the names in lower case, so only Nome is converted. When a header is repeated,
    // the first one counts.
    for (const auto& [nome, valore] : Intestazioni)
        if (nome == Nome.toLower())
            return valore;
    return {};
}

void TServerHttpTest::AggiungiRisponditore(const QString& Percorso, TRisponditore Risponditore) {
    std::lock_guard g(FMutex);
    FRisponditori[Percorso.toStdString()] = std::move(Risponditore);
}

std::vector<TServerHttpTest::TRichiesta> TServerHttpTest::RichiesteRicevute() const {
    // The copy lets a test walk the list while further requests arrive.
    std::lock_guard g(FMutex);
    return FRicevute;
}

void TServerHttpTest::Servi(int Socket) {
    const QByteArray richiesta = LeggiRichiesta(Socket);
    const qsizetype fineIntestazioni = richiesta.indexOf("\r\n\r\n");
    const QList<QByteArray> righe = richiesta.left(fineIntestazioni < 0 ? richiesta.size() : fineIntestazioni).split('\n');
    if (righe.isEmpty())
        return;
    const QList<QByteArray> prima = righe.first().trimmed().split(' ');
    // A connection closed without a request ends here, neither recorded nor answered.
    if (prima.size() < 2)
        return;
    const bool testa = prima[0] == "HEAD";
    // The target is kept as sent, query included, so "/a" and "/a?x=1" are different keys.
    const std::string percorso = prima[1].toStdString();

    TRichiesta ricevuta{prima[0], prima[1], {}, fineIntestazioni < 0 ? QByteArray() : richiesta.mid(fineIntestazioni + 4)};
    for (qsizetype i = 1; i < righe.size(); ++i) {
        // Cutting at the first colon keeps a value with a port whole.
        const qsizetype dp = righe[i].indexOf(':');
        if (dp > 0)
            ricevuta.Intestazioni.push_back({righe[i].left(dp).trimmed().toLower(), righe[i].mid(dp + 1).trimmed()});
    }
    TRotta rotta{"<html><body><h1>404 Not Found</h1></body></html>", mdNormale, 404};
    TRisponditore risponditore;
    {
        // The lock covers the records and the copies of route and responder only. Calling the
        // responder and waiting happen outside it, so a responder can query the server and a slow
        // answer does not hold up others.
        std::lock_guard g(FMutex);
        FRicevute.push_back(ricevuta);
        if (const auto r = FRisponditori.find(percorso); r != FRisponditori.end())
            risponditore = r->second;
        ++FConteggi[percorso];
        // Cleared for each request, so it describes the last one alone; the agent keeps its value
        // when a request sends none.
        FUltimaCodifica.clear();
        for (const QByteArray& r : righe) {
            if (r.toLower().startsWith("user-agent:"))
                FUltimoAgente = QString::fromLatin1(r.mid(11).trimmed());
            if (r.toLower().startsWith("accept-encoding:"))
                FUltimaCodifica = QString::fromLatin1(r.mid(16).trimmed());
        }
        const auto it = FRotte.find(percorso);
        if (it != FRotte.end())
            rotta = it->second;
    }
    // A responder wins over a route on the same path.
    if (risponditore)
        rotta = risponditore(ricevuta);
    // Sleeping in steps lets a stopping server cut the delay short. A Ritardo of 50 takes three
    // steps, about 60 ms.
    for (int atteso = 0; atteso < rotta.Ritardo && !FFermo; atteso += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    QByteArray intestazioni = "HTTP/1.1 " + QByteArray::number(rotta.Stato) + ' ' + TestoStato(rotta.Stato) +
                              "\r\nContent-Type: " + rotta.TipoContenuto + "\r\nConnection: close\r\n";
    // Without a length, the client learns where the body ends only from the closed connection.
    if (rotta.Modo != mdSenzaLunghezza)
        intestazioni += "Content-Length: " + QByteArray::number(rotta.Corpo.size()) + "\r\n";
    intestazioni += "\r\n";
    // HEAD gets the same headers, length included, but no body.
    if (!ScriviTutto(Socket, intestazioni) || testa)
        return;

    // The headers have announced the full size, so half leaves the client short: 5 bytes of 10,
    // followed by a close (mdTronca) or by silence (mdBlocca).
    const QByteArray meta = rotta.Corpo.left(rotta.Corpo.size() / 2);
    switch (rotta.Modo) {
    case mdNormale:
    case mdSenzaLunghezza:
        ScriviTutto(Socket, rotta.Corpo);
        break;
    case mdTronca:
        ScriviTutto(Socket, meta);
        break;
    case mdBlocca:
        if (!ScriviTutto(Socket, meta))
            return;
        // Silence until the client gives up or the server stops.
        while (!FFermo) {
            pollfd p{Socket, POLLIN, 0};
            char c;
            // Bytes the client still sends are dropped; a close or an error on its side ends the
            // wait.
            if (::poll(&p, 1, 50) > 0 && ::recv(Socket, &c, 1, 0) <= 0)
                break;
        }
        break;
    }
    ::shutdown(Socket, SHUT_WR);
}
