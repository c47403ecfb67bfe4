/*
 * Loads the settings of the web service and turns each of its operations into one SOAP request.
 * CreaProxyPrepagato reads the settings and builds a PrepagatoSoap around its own copy of them, so
 * a later change in the settings reaches only a proxy created after it. The operations just name
 * their parameters and go through Chiama, which gives back the result text or throws.
 * RintraccioNonConfigurato is a separate check that also covers the access key, which
 * CreaProxyPrepagato does not look at.
 */
#include "documents/LibPrepagato.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtilsFile.h"
#include "platform/Soap.h"

#include <QUrl>

#include <algorithm>

const QString ChiaveRegistroPrepagato = QStringLiteral("Software\\Quorvane\\ServiziOnline\\Prepagato");

// Each value falls back to an empty string, so a missing setting shows up later as an empty field
// and not as an error here.
TImpostazioniPrepagato LeggiImpostazioniPrepagato() {
    const auto valore = [](const char* Nome) {
        return ReadRegString(HKEY_LOCAL_MACHINE, ChiaveRegistroPrepagato, QString::fromLatin1(Nome), QString(), true);
    };
    TImpostazioniPrepagato i;
    i.Indirizzo = valore("Indirizzo").trimmed();
    i.Namespace = valore("Namespace").trimmed();
    i.VersioneSoap = valore("VersioneSoap").trimmed();
    // The two keys are kept exactly as stored, unlike the other values: they enter the signature,
    // where a removed blank would change the result.
    i.ChiaveMurel = valore("ChiaveMurel");
    i.ChiaveVelmor = valore("ChiaveVelmor");
    i.CodiceCliente = valore("CodiceCliente").trimmed();
    i.FileCA = valore("FileCA").trimmed();
    bool ok = false;
    // Text that is not a number, or does not fit an int, leaves ok false. So "30" gives 30 and
    // "300" gives 120, while "0", "-5", "abc" or an empty value keep the structure's default of
    // 120.
    const int secondi = valore("TempoMassimo").trimmed().toInt(&ok);
    // At most two minutes: a longer wait would hold the search's window for nothing.
    if (ok && secondi > 0)
        i.TempoMassimo = std::min(secondi, TempoMassimoPrepagato);
    return i;
}

// Returns two lines of text for the user, first what is missing and then where to set it. The
// names listed are the setting names themselves, so they can be copied into the file as they are.
QStringList RintraccioNonConfigurato(const TImpostazioniPrepagato& Impostazioni, const QString& NomeChiave,
                                     const QString& Chiave) {
    QStringList Mancano;
    if (Impostazioni.Indirizzo.trimmed().isEmpty())
        Mancano << QStringLiteral("Indirizzo");
    if (Impostazioni.Namespace.trimmed().isEmpty())
        Mancano << QStringLiteral("Namespace");
    // The key is tested without trimming, in line with how it is read: one made of blanks counts
    // as present.
    if (Chiave.isEmpty())
        Mancano << NomeChiave;
    if (Mancano.isEmpty())
        return {};
    // Joins the names as an Italian list: one name stands alone, two give "Indirizzo e Namespace",
    // three give "Indirizzo, Namespace e ChiaveMurel". The verb below follows the same count,
    // "manca" for one and "mancano" for more.
    const QString Elenco = Mancano.size() == 1 ? Mancano.front()
                                               : Mancano.mid(0, Mancano.size() - 1).join(QStringLiteral(", ")) +
                                                     QStringLiteral(" e ") + Mancano.back();
    // The program holds no address or key of its own: the office writes them where this says.
    const QString File = GetFileRegistro(HKEY_LOCAL_MACHINE);
    return {QStringLiteral("Servizio rintraccio immobili non configurato: ") +
                (Mancano.size() == 1 ? QStringLiteral("manca ") : QStringLiteral("mancano ")) + Elenco + u'.',
            QStringLiteral("Si impostano nel file ") + (File.isEmpty() ? QStringLiteral("Registro.txt") : File) +
                QStringLiteral(", sezione [") + ChiaveRegistroPrepagato + QStringLiteral("].")};
}

PrepagatoSoap::PrepagatoSoap(TImpostazioniPrepagato Impostazioni)
    : FImpostazioni(std::move(Impostazioni)) {}

PrepagatoSoap::~PrepagatoSoap() = default;

// A new client is set up for each call, so nothing but FImpostazioni carries over from one
// operation to the next.
QString PrepagatoSoap::Chiama(const QString& Operazione, const TParametri& Parametri) {
    TClientSoap client;
    // StrictMode makes a malformed address an invalid URL, where Qt's default mode would try to
    // correct it.
    client.SetEndpoint(QUrl(FImpostazioni.Indirizzo, QUrl::StrictMode));
    client.SetNamespace(FImpostazioni.Namespace);
    client.SetVersione(FImpostazioni.VersioneSoap == QLatin1String("1.2") ? TClientSoap::Soap12 : TClientSoap::Soap11);
    // The setting is in seconds and the client is given a thousand times that: the maximum of 120
    // becomes 120000, well within an int.
    client.SetTempoMassimo(FImpostazioni.TempoMassimo * 1000);
    client.SetFileCA(FImpostazioni.FileCA);
    // The answer is refused as it passes the cap, not after the whole of it has arrived; its
    // result, a part of it, is then within the cap too.
    client.SetRispostaMassima(DimensioneMassimaRispostaPrepagato);
    const TEsitoSoap esito = client.Chiama(Operazione, Parametri);
    // Failure leaves only as an exception, so an empty string returned from here is never an error
    // report.
    if (!esito.Riuscito)
        throw Exception(esito.Errore);
    return esito.Risultato;
}

// "true" in any letter case and "1" count as yes, with blanks around them ignored; any other text,
// an empty one included, is no. A failed call throws from Chiama and so is not mistaken for a no.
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

// The text is returned untouched, without the trimming that the yes/no answers get.
QString PrepagatoSoap::getTimeStamp() {
    return Chiama(QStringLiteral("getTimeStamp"), {});
}

// The signature in auth arrives ready-made. The quoted names are sent as the parameter names, and
// XML is case-sensitive, so their spelling, such as the capital in CodiceCliente, has to stay as
// it is.
QString PrepagatoSoap::RintraccioImmobili(const QString& auth, const QString& timeStamp, const QString& software,
                                          const QString& CodiceCliente, const QString& xml) {
    return Chiama(QStringLiteral("RintraccioImmobili"), {{QStringLiteral("auth"), auth},
                                                          {QStringLiteral("timeStamp"), timeStamp},
                                                          {QStringLiteral("software"), software},
                                                          {QStringLiteral("CodiceCliente"), CodiceCliente},
                                                          {QStringLiteral("xml"), xml}});
}

// Differs from RintraccioImmobili in its fourth parameter too, which is CodiceFiscale in place of
// CodiceCliente. Both are QString, so the compiler would not notice a mix-up.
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

// The given address is put in before the check, so it can make up for a missing configured one;
// the namespace can come only from the settings. A proxy may therefore exist while the access keys
// are empty.
std::unique_ptr<PrepagatoSoap> CreaProxyPrepagato(const QString& Indirizzo) {
    TImpostazioniPrepagato impostazioni = LeggiImpostazioniPrepagato();
    if (!Indirizzo.isEmpty())
        impostazioni.Indirizzo = Indirizzo;
    if (!impostazioni.Configurato())
        return nullptr;
    return std::make_unique<PrepagatoSoap>(std::move(impostazioni));
}
