#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for the tests of the program's internet routines. It runs
// on threads of its own, so the code under test may block the main thread while it downloads.
// Each route answers with a body in one of the modes below; every answer closes the connection.
class TServerHttpTest {
public:
    enum TModo {
        mdNormale,        // status 200 (or the route's), Content-Length, whole body
        mdSenzaLunghezza, // no Content-Length: the body ends when the connection closes
        mdBlocca,         // headers and the first half of the body, then silence until the client leaves
        mdTronca,         // announces the whole length, sends half the body and closes
    };
    struct TRotta {
        QByteArray Corpo;
        TModo Modo = mdNormale;
        int Stato = 200;
        int Ritardo = 0;        // milliseconds before the answer starts
        QByteArray TipoContenuto = "application/octet-stream";
    };
    // A request as it arrived: method, path, headers (names in lower case) and body.
    struct TRichiesta {
        QByteArray Metodo;
        QByteArray Percorso;
        QList<std::pair<QByteArray, QByteArray>> Intestazioni;
        QByteArray Corpo;
        // The header's value, empty when absent.
        QByteArray Intestazione(const QByteArray& Nome) const;
    };
    // Chooses the answer from the request.
    using TRisponditore = std::function<TRotta(const TRichiesta&)>;

    TServerHttpTest();
    ~TServerHttpTest();
    TServerHttpTest(const TServerHttpTest&) = delete;
    TServerHttpTest& operator=(const TServerHttpTest&) = delete;

    void AggiungiRotta(const QString& Percorso, TRotta Rotta);
    // The path answers what the function chooses for each request.
    void AggiungiRisponditore(const QString& Percorso, TRisponditore Risponditore);
    // Every request received so far, in order.
    std::vector<TRichiesta> RichiesteRicevute() const;
    // Unknown paths answer 404 with an HTML page.
    QString Url(const QString& Percorso) const;
    int Porta() const { return FPorta; }
    // Requests received for the path (any method).
    int Richieste(const QString& Percorso) const;
    // Requests received on any path; as a proxy, the path is the whole address asked for.
    int RichiesteTotali() const;
    QString UltimoAgente() const;
    // The Accept-Encoding header of the last request (empty when absent).
    QString UltimaCodificaAccettata() const;

private:
    void Ascolta();
    void Servi(int Socket);

    int FAscolto = -1;
    int FPorta = 0;
    std::atomic<bool> FFermo{false};
    std::thread FThread;
    std::vector<std::thread> FConnessioni;
    mutable std::mutex FMutex;
    std::map<std::string, TRotta> FRotte;
    std::map<std::string, TRisponditore> FRisponditori;
    std::vector<TRichiesta> FRicevute;
    std::map<std::string, int> FConteggi;
    QString FUltimoAgente;
    QString FUltimaCodifica;
};
