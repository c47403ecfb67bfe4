#include "documents/LibPrepagato.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtilsFile.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

const QString ChiaveRegistroPrepagato = QStringLiteral("Software\\Quorvane\\ServiziOnline\\Prepagato");

TImpostazioniPrepagato LeggiImpostazioniPrepagato() {
    const auto valore = [](const char* Nome) {
        return ReadRegString(HKEY_LOCAL_MACHINE, ChiaveRegistroPrepagato, QString::fromLatin1(Nome), QString(), true);
    };
    TImpostazioniPrepagato i;
    i.Indirizzo = valore("Indirizzo").trimmed();
    i.Namespace = valore("Namespace").trimmed();
    i.VersioneSoap = valore("VersioneSoap").trimmed();
    i.ChiaveMurel = valore("ChiaveMurel");
    i.ChiaveVelmor = valore("ChiaveVelmor");
    i.CodiceCliente = valore("CodiceCliente").trimmed();
    i.FileCA = valore("FileCA").trimmed();
    bool ok = false;
    const int secondi = valore("TempoMassimo").trimmed().toInt(&ok);
    if (ok && secondi > 0)
        i.TempoMassimo = secondi;
    return i;
}

namespace {

const QString Soap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString Soap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

[[noreturn]] void Errore(const QString& Testo) {
    throw Exception(Testo);
}

// Keys and signatures travel only to the configured host: in the clear only towards this machine.
QUrl IndirizzoVerificato(const QString& Indirizzo) {
    const QUrl url(Indirizzo, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    const QString host = url.host();
    const bool locale = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                        QHostAddress(host).isLoopback();
    if (!url.isValid() || host.isEmpty() || (schema != QLatin1String("https") && !(schema == QLatin1String("http") && locale)))
        Errore(QStringLiteral("Indirizzo del servizio non valido (è richiesto https): ") + Indirizzo);
    return url;
}

QByteArray Busta(bool Versione12, const QString& Namespace, const QString& Operazione,
                 const QList<std::pair<QString, QString>>& Parametri) {
    QByteArray testo;
    QXmlStreamWriter w(&testo);
    w.writeStartDocument();
    w.writeNamespace(Versione12 ? Soap12 : Soap11, QStringLiteral("soap"));
    w.writeStartElement(Versione12 ? Soap12 : Soap11, QStringLiteral("Envelope"));
    w.writeStartElement(Versione12 ? Soap12 : Soap11, QStringLiteral("Body"));
    w.writeDefaultNamespace(Namespace);
    w.writeStartElement(Namespace, Operazione);
    for (const auto& [nome, valore] : Parametri)
        w.writeTextElement(Namespace, nome, valore);
    w.writeEndDocument();
    return testo;
}

// The text of the "<Operazione>Result" element, or the fault's reason thrown.
QString LeggiRisultato(const QByteArray& Risposta, const QString& Operazione, int StatoHttp) {
    const QString risultato = Operazione + QStringLiteral("Result");
    QXmlStreamReader r(Risposta);
    bool guasto = false;
    QString motivo;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView nome = r.name();
        if (nome == QLatin1String("Fault"))
            guasto = true;
        else if (guasto && (nome == QLatin1String("faultstring") || nome == QLatin1String("Text")))
            motivo = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else if (!guasto && nome == risultato)
            return r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    if (guasto)
        Errore(QStringLiteral("Il servizio ha risposto con un errore: ") + motivo);
    if (StatoHttp >= 400)
        Errore(QStringLiteral("Il servizio ha risposto con l'errore HTTP ") + QString::number(StatoHttp));
    if (r.hasError())
        Errore(QStringLiteral("Risposta del servizio non leggibile: ") + r.errorString());
    // An optional result the service left out reads as empty.
    return {};
}

} // namespace

PrepagatoSoap::PrepagatoSoap(TImpostazioniPrepagato Impostazioni)
    : FImpostazioni(std::move(Impostazioni)), FTimeout(FImpostazioni.TempoMassimo * 1000) {}

PrepagatoSoap::~PrepagatoSoap() = default;

QString PrepagatoSoap::Chiama(const QString& Operazione, const TParametri& Parametri) {
    const QUrl url = IndirizzoVerificato(FImpostazioni.Indirizzo);
    const bool versione12 = FImpostazioni.VersioneSoap == QLatin1String("1.2");
    const QString azione = FImpostazioni.Namespace + u'/' + Operazione;
    QNetworkRequest richiesta(url);
    richiesta.setTransferTimeout(FTimeout);
    if (versione12) {
        richiesta.setHeader(QNetworkRequest::ContentTypeHeader,
                            QString(QStringLiteral("application/soap+xml; charset=utf-8; action=\"") + azione + u'"'));
    } else {
        richiesta.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
        richiesta.setRawHeader("SOAPAction", QByteArray('"' + azione.toUtf8() + '"'));
    }
    if (!FImpostazioni.FileCA.isEmpty()) {
        const QList<QSslCertificate> ca = QSslCertificate::fromPath(FImpostazioni.FileCA);
        if (ca.isEmpty())
            Errore(QStringLiteral("Certificati del servizio non leggibili: ") + FImpostazioni.FileCA);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(ca);
        richiesta.setSslConfiguration(ssl);
    }

    QNetworkAccessManager rete;
    QNetworkReply* risposta = rete.post(richiesta, Busta(versione12, FImpostazioni.Namespace, Operazione, Parametri));
    bool troppoGrande = false;
    QEventLoop ciclo;
    QObject::connect(risposta, &QNetworkReply::downloadProgress, &ciclo, [&](qint64 Ricevuti, qint64 Totale) {
        if (Ricevuti > DimensioneMassimaRispostaPrepagato || Totale > DimensioneMassimaRispostaPrepagato) {
            troppoGrande = true;
            risposta->abort();
        }
    });
    QObject::connect(risposta, &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
    if (!risposta->isFinished())
        ciclo.exec();
    const std::unique_ptr<QNetworkReply> fine(risposta);
    if (troppoGrande)
        Errore(QStringLiteral("Risposta del servizio troppo grande (oltre %1 MB)")
                   .arg(DimensioneMassimaRispostaPrepagato / (1024 * 1024)));
    const int stato = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError errore = risposta->error();
    if (errore == QNetworkReply::OperationCanceledError || errore == QNetworkReply::TimeoutError)
        Errore(QStringLiteral("Tempo massimo di attesa del servizio superato"));
    if (stato == 0)
        Errore(QStringLiteral("Servizio non raggiungibile: ") + risposta->errorString());
    return LeggiRisultato(risposta->readAll(), Operazione, stato);
}

bool PrepagatoSoap::ChiamaBooleano(const QString& Operazione, const TParametri& Parametri) {
    const QString testo = Chiama(Operazione, Parametri).trimmed();
    return testo.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || testo == QLatin1String("1");
}

bool PrepagatoSoap::checkConnection() {
    return ChiamaBooleano(QStringLiteral("checkConnection"), {});
}

bool PrepagatoSoap::checkVersion(const QString& clientVersion) {
    return ChiamaBooleano(QStringLiteral("checkVersion"), {{QStringLiteral("clientVersion"), clientVersion}});
}

QString PrepagatoSoap::getTimeStamp() {
    return Chiama(QStringLiteral("getTimeStamp"), {});
}

QString PrepagatoSoap::RintraccioImmobili(const QString& auth, const QString& timeStamp, const QString& software,
                                          const QString& CodiceCliente, const QString& xml) {
    return Chiama(QStringLiteral("RintraccioImmobili"), {{QStringLiteral("auth"), auth},
                                                          {QStringLiteral("timeStamp"), timeStamp},
                                                          {QStringLiteral("software"), software},
                                                          {QStringLiteral("CodiceCliente"), CodiceCliente},
                                                          {QStringLiteral("xml"), xml}});
}

QString PrepagatoSoap::RintraccioImmobiliVelmor(const QString& auth, const QString& timeStamp,
                                                const QString& software, const QString& CodiceFiscale,
                                                const QString& xml) {
    return Chiama(QStringLiteral("RintraccioImmobiliVelmor"), {{QStringLiteral("auth"), auth},
                                                                {QStringLiteral("timeStamp"), timeStamp},
                                                                {QStringLiteral("software"), software},
                                                                {QStringLiteral("CodiceFiscale"), CodiceFiscale},
                                                                {QStringLiteral("xml"), xml}});
}

QString PrepagatoSoap::ConteggioRintraccioImmobiliVelmor(const QString& auth, const QString& timeStamp,
                                                         const QString& software, const QString& CodiceFiscale) {
    return Chiama(QStringLiteral("ConteggioRintraccioImmobiliVelmor"), {{QStringLiteral("auth"), auth},
                                                                         {QStringLiteral("timeStamp"), timeStamp},
                                                                         {QStringLiteral("software"), software},
                                                                         {QStringLiteral("CodiceFiscale"), CodiceFiscale}});
}

std::unique_ptr<PrepagatoSoap> CreaProxyPrepagato(const QString& Indirizzo) {
    TImpostazioniPrepagato impostazioni = LeggiImpostazioniPrepagato();
    if (!Indirizzo.isEmpty())
        impostazioni.Indirizzo = Indirizzo;
    if (!impostazioni.Configurato())
        return nullptr;
    return std::make_unique<PrepagatoSoap>(std::move(impostazioni));
}
