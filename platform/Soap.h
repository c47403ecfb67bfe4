#pragma once

// A SOAP caller over Qt's network access: one synchronous call per operation (a local event loop
// runs while it travels), document style, every parameter and the result a text. The endpoint is
// https (http only to the loopback, for local servers); an optional CA file replaces the system's
// certificates; no service description is read. A fault, an HTTP error, a time-out or an answer
// over the size cap is an outcome with its text, never an exception.

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

struct TEsitoSoap {
    bool Riuscito = false;
    QString Risultato; // the text of <operation>Result
    QString Errore;    // why the call failed, in the program's words with the server's text
};

class TClientSoap {
public:
    enum TVersione { Soap11, Soap12 };
    // Bytes sent (Invio) or received so far, and the total when known (-1 otherwise).
    using TProgresso = std::function<void(bool Invio, qint64 Fatti, qint64 Totale)>;
    using TParametri = QList<QPair<QString, QString>>;

    // The largest answer read unless the caller sets its own: a bigger one is refused.
    static constexpr qint64 RispostaMassima = 256LL * 1024 * 1024;

    void SetEndpoint(const QUrl& Indirizzo) { FEndpoint = Indirizzo; }
    void SetNamespace(const QString& Namespace) { FNamespace = Namespace; }
    void SetVersione(TVersione Versione) { FVersione = Versione; }
    void SetTempoMassimo(int Millisecondi) { FTempoMassimo = Millisecondi; }
    void SetFileCA(const QString& NomeFile) { FFileCA = NomeFile; }
    void SetProgresso(TProgresso Progresso) { FProgresso = std::move(Progresso); }
    // The reading stops as soon as the answer passes Byte (or announces more), and the call fails.
    void SetRispostaMassima(qint64 Byte) { FRispostaMassima = Byte; }

    // The SOAPAction of an operation: the namespace followed by the operation, with a "/" between
    // them unless the namespace ends with one.
    QString Azione(const QString& Operazione) const;
    // The request's envelope.
    QByteArray Busta(const QString& Operazione, const TParametri& Parametri) const;
    // Calls the operation and reads its result.
    TEsitoSoap Chiama(const QString& Operazione, const TParametri& Parametri) const;

    // Whether the address may be called: https, or http to the loopback.
    static bool IndirizzoAmmesso(const QUrl& Indirizzo);

private:
    QUrl FEndpoint;
    QString FNamespace;
    TVersione FVersione = Soap12;
    int FTempoMassimo = 120000;
    qint64 FRispostaMassima = RispostaMassima;
    QString FFileCA;
    TProgresso FProgresso;
};
