#pragma once

// The maker's prepaid-services web service: the operations of it that the property search
// calls, over SOAP (document/literal, UTF-8), and the proxy that talks to the configured
// endpoint.
//
// The service offers further operations that nothing in the program calls, so they are not
// methods here. Listed for whoever needs one, with their parameters (all text unless noted):
//   elencoContoPrepagato, elencoContoPrepagatoXml (Auth, TimeStamp, CodiceFiscale, FlagAttivato);
//   elencoContoPrepagatoPsw, elencoContoPrepagatoPswXml (Auth, TimeStamp, CodiceFiscale, Password,
//     FlagAttivato);
//   elencoContoPrepagatoPswNE, elencoContoPrepagatoPswNEXml (Auth, TimeStamp, CodiceFiscale,
//     PasswordNotEncrypted, FlagAttivato);
//   richiediVisuraCatastale (Auth, TimeStamp, IdApplicazione, CodiceCliente, Richiesta);
//   ottieniCostoVisuraCatastale (Auth, TimeStamp, ProductName);
//   ottieniStatoVisuraCatastale (Auth, TimeStamp, CodiceCliente, IdRichiesta: 32-bit integer);
//   ottieniCostoProdotto (auth, timeStamp, software, codiceProdotto);
//   verificaTotaleConsumiRedditometro (auth, timeStamp, software, codiceLicenza);
//   addebitaConsumoRedditometro (auth, timeStamp, software, xml);
//   getOrariRibes (auth, timeStamp, software); checkStatusRibes; checkStatus;
//   getServerName (auth, timeStamp).
// The structured results of the first six and of the survey requests carry a data set's schema
// and data as raw XML, which no part of the program reads.
//
// Every call goes through the program's SOAP caller, synchronously. A fault of the service, an
// HTTP error, a refused certificate, a time-out or an oversized answer throws Exception with an
// Italian text naming the cause; the caller reports it.

#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

// The longest wait for a call allowed by the settings, in seconds.
inline constexpr int TempoMassimoPrepagato = 120;

// The endpoint and the access keys, from the machine's settings (Registro.txt, key
// "Software\Quorvane\ServiziOnline\Prepagato"). Nothing is built in: without an address, a
// namespace or the key of a request, the service is not contacted.
struct TImpostazioniPrepagato {
    QString Indirizzo;    // the service's address (https; http only towards this machine)
    QString Namespace;    // target namespace of the operations
    QString VersioneSoap; // "1.2", or 1.1 when empty or anything else
    QString ChiaveMurel;  // access keys of the two search variants: they enter the signature only
    QString ChiaveVelmor;
    QString CodiceCliente; // the customer code the searches pass (empty unless set)
    QString FileCA;        // extra certificate authorities (PEM), for a private endpoint
    int TempoMassimo = 120; // seconds of silence before a call is given up, at most TempoMassimoPrepagato

    bool Configurato() const { return !Indirizzo.trimmed().isEmpty() && !Namespace.trimmed().isEmpty(); }
};

extern const QString ChiaveRegistroPrepagato;
TImpostazioniPrepagato LeggiImpostazioniPrepagato();
// Why the property search cannot run with these settings (NomeChiave: the setting of the access
// key its variant signs with, Chiave its value) and where the office sets what is missing: the
// machine's registry file and its section. Empty when nothing is missing.
QStringList RintraccioNonConfigurato(const TImpostazioniPrepagato& Impostazioni, const QString& NomeChiave,
                                     const QString& Chiave);

// Results longer than this are refused: a cadastral list of thousands of properties stays far
// below it.
inline constexpr qint64 DimensioneMassimaRispostaPrepagato = 32LL * 1024 * 1024;

class PrepagatoSoap {
public:
    explicit PrepagatoSoap(TImpostazioniPrepagato Impostazioni);
    ~PrepagatoSoap();
    PrepagatoSoap(const PrepagatoSoap&) = delete;
    PrepagatoSoap& operator=(const PrepagatoSoap&) = delete;

    const TImpostazioniPrepagato& Impostazioni() const { return FImpostazioni; }

    bool checkConnection();
    bool checkVersion(const QString& clientVersion);
    QString getTimeStamp();
    QString RintraccioImmobili(const QString& auth, const QString& timeStamp, const QString& software,
                               const QString& CodiceCliente, const QString& xml);
    QString RintraccioImmobiliVelmor(const QString& auth, const QString& timeStamp, const QString& software,
                                     const QString& CodiceFiscale, const QString& xml);
    QString ConteggioRintraccioImmobiliVelmor(const QString& auth, const QString& timeStamp,
                                              const QString& software, const QString& CodiceFiscale);

private:
    using TParametri = QList<QPair<QString, QString>>;
    // The text of the operation's "<Operazione>Result" element.
    QString Chiama(const QString& Operazione, const TParametri& Parametri);
    bool ChiamaBooleano(const QString& Operazione, const TParametri& Parametri);

    TImpostazioniPrepagato FImpostazioni;
};

// The proxy over the configured service; Indirizzo, when given, replaces the configured address.
// Null when the service is not configured (nothing is shown: the caller says so).
std::unique_ptr<PrepagatoSoap> CreaProxyPrepagato(const QString& Indirizzo = {});
