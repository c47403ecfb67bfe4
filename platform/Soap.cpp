/*
 * Calls one operation of a SOAP service and turns the outcome into a result text or an error
 * message. Chiama checks the address, builds the envelope with Busta, posts it, waits in a local
 * event loop and reads the answer with LeggiRisposta. The loop leaves out user input but still
 * handles other events, so timers and other network replies may run code during a call. Failures
 * come back in TEsitoSoap, and the order of the checks after the wait decides which message the
 * caller sees.
 */
#include "platform/Soap.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Envelope11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString Envelope12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

// The text of <Operazione>Result, or of the fault, from the answer's body. Nothing found leaves
// both empty; Trovato says whether the result element was there at all. A result the reader
// cannot take whole (malformed or cut inside it) leaves ErroreXml set: its text is only a part.
struct TLetturaRisposta {
    bool Trovato = false;
    QString Risultato;
    QString Fault;
    QString ErroreXml;
};

// Elements are matched by local name, whatever their prefix or namespace, so one reader serves
// both SOAP versions. For operation "Leggi" it looks for "LeggiResult" and stops at the first one.
TLetturaRisposta LeggiRisposta(const QByteArray& Corpo, const QString& Operazione) {
    TLetturaRisposta r;
    const QString elementoRisultato = Operazione + QStringLiteral("Result");
    QXmlStreamReader x(Corpo);
    bool inFault = false;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto nome = x.name();
        if (nome == elementoRisultato) {
            r.Trovato = true;
            r.Risultato = x.readElementText(QXmlStreamReader::IncludeChildElements);
            if (x.hasError()) {
                // Trovato stays true here, so callers must look at ErroreXml before trusting the
                // result.
                r.Risultato.clear();
                r.ErroreXml = x.errorString();
            }
            return r;
        }
        // SOAP 1.1 puts the message in faultstring, 1.2 in Text. Both count only after a Fault
        // element has started, and the first text that is not empty wins, as when 1.2 repeats it
        // in several languages.
        if (nome == QLatin1String("Fault"))
            inFault = true;
        else if (inFault && (nome == QLatin1String("faultstring") || nome == QLatin1String("Text")) && r.Fault.isEmpty())
            r.Fault = x.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    // An empty body ends here with an error too, which is why Chiama looks at the network error
    // before this one.
    if (x.hasError())
        r.ErroreXml = x.errorString();
    return r;
}

bool Loopback(const QString& Host) {
    if (Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(Host);
    return !a.isNull() && a.isLoopback();
}

} // namespace

bool TClientSoap::IndirizzoAmmesso(const QUrl& Indirizzo) {
    if (!Indirizzo.isValid() || Indirizzo.host().isEmpty())
        return false;
    const QString schema = Indirizzo.scheme().toLower();
    // Plain http is accepted towards this machine alone, since elsewhere the request would cross
    // the network unencrypted.
    return schema == QLatin1String("https") || (schema == QLatin1String("http") && Loopback(Indirizzo.host()));
}

QString TClientSoap::Azione(const QString& Operazione) const {
    // Namespace "urn:x" and "urn:x/" both give "urn:x/Leggi" for operation "Leggi".
    return FNamespace.endsWith(u'/') ? QString(FNamespace + Operazione) : QString(FNamespace + u'/' + Operazione);
}

QByteArray TClientSoap::Busta(const QString& Operazione, const TParametri& Parametri) const {
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.writeStartDocument();
    // No element is open yet, so the declaration lands on Envelope, the next one started.
    w.writeNamespace(FVersione == Soap12 ? Envelope12 : Envelope11, QStringLiteral("soap"));
    w.writeStartElement(FVersione == Soap12 ? Envelope12 : Envelope11, QStringLiteral("Envelope"));
    w.writeStartElement(FVersione == Soap12 ? Envelope12 : Envelope11, QStringLiteral("Body"));
    w.writeStartElement(Operazione);
    // Puts the operation and its unprefixed parameters in the service's namespace, while Envelope
    // and Body keep the soap prefix.
    w.writeDefaultNamespace(FNamespace);
    // Parameters go out in the order given; the writer escapes characters such as < and & in their
    // values.
    for (const auto& [nome, valore] : Parametri)
        w.writeTextElement(nome, valore);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return b;
}

TEsitoSoap TClientSoap::Chiama(const QString& Operazione, const TParametri& Parametri) const {
    TEsitoSoap esito;
    if (!IndirizzoAmmesso(FEndpoint)) {
        esito.Errore = QStringLiteral("Indirizzo del servizio non ammesso (solo https): ") +
                       FEndpoint.toString(QUrl::RemoveUserInfo);
        return esito;
    }
    QNetworkRequest richiesta(FEndpoint);
    // In milliseconds, and counted while no data moves, not over the whole call. When it expires
    // the reply ends with OperationCanceledError.
    richiesta.setTransferTimeout(FTempoMassimo);
    // Redirects are not followed, because their target would not have gone through
    // IndirizzoAmmesso.
    richiesta.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QString azione = Azione(Operazione);
    // Version 1.2 carries the action inside the content type, 1.1 in a header of its own, between
    // quotes.
    if (FVersione == Soap12) {
        richiesta.setHeader(QNetworkRequest::ContentTypeHeader,
                            QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1\"").arg(azione));
    } else {
        richiesta.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
        richiesta.setRawHeader("SOAPAction", '"' + azione.toUtf8() + '"');
    }
    if (!FFileCA.isEmpty()) {
        const QList<QSslCertificate> ca = QSslCertificate::fromPath(FFileCA);
        // A file that yields no certificate stops the call instead of falling back to the system's
        // authorities.
        if (ca.isEmpty()) {
            esito.Errore = QStringLiteral("Certificati CA non leggibili: ") + FFileCA;
            return esito;
        }
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Replaces the default authorities rather than adding to them.
        ssl.setCaCertificates(ca);
        richiesta.setSslConfiguration(ssl);
    }

    QNetworkAccessManager rete;
    QNetworkReply* risposta = rete.post(richiesta, Busta(Operazione, Parametri));
    bool troppoGrande = false;
    QObject::connect(risposta, &QNetworkReply::uploadProgress, risposta, [this](qint64 Fatti, qint64 Totale) {
        if (FProgresso)
            FProgresso(true, Fatti, Totale);
    });
    QObject::connect(risposta, &QNetworkReply::downloadProgress, risposta,
                     [this, risposta, &troppoGrande](qint64 Fatti, qint64 Totale) {
                         // Totale is -1 when the server declares no size, so the bytes received
                         // are checked as well; a declared size over the limit is refused without
                         // waiting for the rest.
                         if (Fatti > FRispostaMassima || Totale > FRispostaMassima) {
                             // abort() gives the same error code as an expired timeout; this flag
                             // tells the two apart.
                             troppoGrande = true;
                             risposta->abort();
                             return;
                         }
                         if (FProgresso)
                             FProgresso(false, Fatti, Totale);
                     });
    QEventLoop ciclo;
    QObject::connect(risposta, &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would never
    // quit.
    if (!risposta->isFinished())
        ciclo.exec(QEventLoop::ExcludeUserInputEvents);

    // Read even after an HTTP error, since a fault usually comes with status 500. An aborted reply
    // is closed and gives an empty body.
    const QByteArray corpo = troppoGrande || !risposta->isOpen() ? QByteArray() : risposta->readAll();
    const int stato = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError errore = risposta->error();
    const QString testoErrore = risposta->errorString();
    risposta->deleteLater();

    if (troppoGrande) {
        esito.Errore = QStringLiteral("Risposta del servizio oltre %1 MB: rifiutata").arg(FRispostaMassima / (1024 * 1024));
        return esito;
    }
    if (errore == QNetworkReply::OperationCanceledError) {
        esito.Errore = QStringLiteral("Il servizio non ha risposto entro %1 secondi").arg(FTempoMassimo / 1000.0);
        return esito;
    }
    const TLetturaRisposta letta = LeggiRisposta(corpo, Operazione);
    // Comes before the network error: with status 500 both are set, and the service's own words
    // say more.
    if (!letta.Fault.isEmpty()) {
        esito.Errore = QStringLiteral("Errore restituito dal servizio: ") + letta.Fault;
        return esito;
    }
    if (errore != QNetworkReply::NoError) {
        // The status is 0 when no HTTP answer arrived, which gives the connection message; 503
        // gives the HTTP one.
        esito.Errore = stato >= 400 ? QStringLiteral("Errore HTTP %1 del servizio: %2").arg(stato).arg(testoErrore)
                                    : QString(QStringLiteral("Collegamento al servizio non riuscito: ") + testoErrore);
        return esito;
    }
    if (!letta.ErroreXml.isEmpty()) {
        esito.Errore = QStringLiteral("Risposta del servizio non leggibile (%1): %2").arg(Operazione, letta.ErroreXml);
        return esito;
    }
    // An element that is present but empty is a success with an empty result; only its absence is
    // an error.
    if (!letta.Trovato) {
        esito.Errore = QStringLiteral("Risposta del servizio senza l'elemento ") + Operazione + QStringLiteral("Result");
        return esito;
    }
    esito.Riuscito = true;
    esito.Risultato = letta.Risultato;
    return esito;
}
