#pragma once

// A scripted prepaid-services endpoint on 127.0.0.1 for the property-search tests. It runs on
// the test's own thread: the client waits in a local event loop, which serves this server too.
// It records every request (operation, parameters, SOAPAction) and answers each operation from a
// function the test may replace; by default the connection and version checks say true, the
// time stamp is "20250715103000" and the search returns the provider document Documento wrapped
// as the service wraps it (the answer escaped inside the result, the provider's document escaped
// again inside Dati/XmlRibes).

#include "documents/LibPrepagato.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"

#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>

struct TRichiestaPrepagato {
    QString Operazione;
    QMap<QString, QString> Parametri;
    QByteArray Azione; // the SOAPAction header
};

class TServerPrepagatoTest : public QObject {
public:
    // The result text of an operation; Grezza, when set, is sent as the whole HTTP body instead.
    // LunghezzaDichiarata, when not negative, is the length the header announces, and the
    // connection then stays open after the body, as a server still sending would keep it.
    struct TRisposta {
        QString Risultato;
        QByteArray Grezza;
        qint64 LunghezzaDichiarata = -1;
    };
    std::function<TRisposta(const TRichiestaPrepagato&)> Rispondi;
    QList<TRichiestaPrepagato> Richieste;
    QString Documento; // the provider's document the search returns
    QString Codice = QStringLiteral("0");

    TServerPrepagatoTest() {
        FServer.listen(QHostAddress::LocalHost);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = FServer.nextPendingConnection())
                Servi(s);
        });
        Rispondi = [this](const TRichiestaPrepagato& r) { return Predefinita(r); };
    }

    QString Indirizzo() const {
        return QStringLiteral("http://127.0.0.1:%1/WebService/Prepagato.asmx").arg(FServer.serverPort());
    }
    QStringList Operazioni() const {
        QStringList o;
        for (const auto& r : Richieste)
            o << r.Operazione;
        return o;
    }

    // The answer of the search around a provider document.
    static QString RispostaRicerca(const QString& Codice, const QString& Messaggio, const QString* Documento) {
        QString testo;
        QXmlStreamWriter w(&testo);
        w.writeStartElement(QStringLiteral("RintraccioImmobili"));
        w.writeStartElement(QStringLiteral("Result"));
        if (!Codice.isNull())
            w.writeTextElement(QStringLiteral("Code"), Codice);
        w.writeTextElement(QStringLiteral("Message"), Messaggio);
        w.writeEndElement();
        if (Documento) {
            w.writeStartElement(QStringLiteral("Dati"));
            w.writeTextElement(QStringLiteral("XmlRibes"), *Documento);
            w.writeEndElement();
        }
        w.writeEndElement();
        return testo;
    }

    TRisposta Predefinita(const TRichiestaPrepagato& r) const {
        if (r.Operazione == QLatin1String("checkConnection") || r.Operazione == QLatin1String("checkVersion"))
            return {QStringLiteral("true"), {}};
        if (r.Operazione == QLatin1String("getTimeStamp"))
            return {QStringLiteral("20250715103000"), {}};
        return {RispostaRicerca(Codice, QStringLiteral("messaggio del servizio"), &Documento), {}};
    }

    // The settings of the machine that point the program at this server.
    void Configura(const QString& Cartella, bool ConChiavi = true) const {
        PrgConf.Dirs.Configs.Configs = Cartella;
        const auto scrivi = [](const char* Nome, const QString& Valore) {
            WriteRegString(HKEY_LOCAL_MACHINE, ChiaveRegistroPrepagato, QString::fromLatin1(Nome), Valore, true);
        };
        scrivi("Indirizzo", Indirizzo());
        scrivi("Namespace", QStringLiteral("http://prepagato.test/WSPrepagato"));
        scrivi("ChiaveMurel", ConChiavi ? QStringLiteral("chiave-murel") : QString());
        scrivi("ChiaveVelmor", ConChiavi ? QStringLiteral("chiave-velmor") : QString());
        scrivi("CodiceCliente", QString());
    }

private:
    void Servi(QTcpSocket* Socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
        QObject::connect(Socket, &QTcpSocket::readyRead, this, [this, Socket, buffer] {
            *buffer += Socket->readAll();
            const qsizetype fine = buffer->indexOf("\r\n\r\n");
            if (fine < 0)
                return;
            QByteArray azione;
            qsizetype lunghezza = 0;
            for (const QByteArray& riga : buffer->left(fine).split('\n')) {
                const QByteArray r = riga.trimmed();
                if (r.toLower().startsWith("content-length:"))
                    lunghezza = r.mid(15).trimmed().toLongLong();
                if (r.toLower().startsWith("soapaction:"))
                    azione = r.mid(11).trimmed();
            }
            if (buffer->size() < fine + 4 + lunghezza)
                return;
            TRichiestaPrepagato richiesta = Leggi(buffer->mid(fine + 4, lunghezza));
            richiesta.Azione = azione;
            Richieste << richiesta;
            const TRisposta risposta = Rispondi(richiesta);
            const QByteArray corpo = risposta.Grezza.isNull() ? Busta(richiesta.Operazione, risposta.Risultato)
                                                              : risposta.Grezza;
            const bool aperta = risposta.LunghezzaDichiarata >= 0;
            Socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(aperta ? risposta.LunghezzaDichiarata : corpo.size()) + "\r\n\r\n" + corpo);
            if (!aperta)
                Socket->disconnectFromHost();
        });
    }

    static TRichiestaPrepagato Leggi(const QByteArray& Corpo) {
        TRichiestaPrepagato r;
        QXmlStreamReader x(Corpo);
        int livello = 0;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                ++livello;
                if (livello == 3)
                    r.Operazione = x.name().toString();
                else if (livello == 4) {
                    const QString nome = x.name().toString();
                    r.Parametri.insert(nome, x.readElementText());
                    --livello;
                }
            } else if (t == QXmlStreamReader::EndElement) {
                --livello;
            }
        }
        return r;
    }

    static QByteArray Busta(const QString& Operazione, const QString& Risultato) {
        QByteArray testo;
        QXmlStreamWriter w(&testo);
        const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
        w.writeStartDocument();
        w.writeNamespace(soap, QStringLiteral("soap"));
        w.writeStartElement(soap, QStringLiteral("Envelope"));
        w.writeStartElement(soap, QStringLiteral("Body"));
        w.writeStartElement(Operazione + QStringLiteral("Response"));
        w.writeTextElement(Operazione + QStringLiteral("Result"), Risultato);
        w.writeEndDocument();
        return testo;
    }

    QTcpServer FServer;
};
