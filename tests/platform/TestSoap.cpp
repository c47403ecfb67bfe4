// The SOAP caller's own rules: the action of an operation, the addresses it may call and the
// envelope it sends. Calls over the wire are tried by the rates update's tests against a local
// server.

#include "platform/Soap.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

TEST(TestSoap, TheActionJoinsNamespaceAndOperationOnce) {
    TClientSoap c;
    c.SetNamespace(QStringLiteral("http://servizio.test/"));
    EXPECT_EQ(c.Azione(QStringLiteral("Op")), QStringLiteral("http://servizio.test/Op"));
    c.SetNamespace(QStringLiteral("urn:servizio"));
    EXPECT_EQ(c.Azione(QStringLiteral("Op")), QStringLiteral("urn:servizio/Op"));
}

TEST(TestSoap, OnlyHttpsOrTheLoopbackMayBeCalled) {
    const struct {
        const char* Indirizzo;
        bool Ammesso;
    } casi[] = {{"https://servizio.example/WS.asmx", true}, {"http://127.0.0.1:8080/WS.asmx", true},
                {"http://[::1]:8080/WS.asmx", true},         {"http://localhost/WS.asmx", true},
                {"http://servizio.example/WS.asmx", false},  {"http://192.0.2.1/WS.asmx", false},
                {"ftp://127.0.0.1/WS.asmx", false},          {"file:///etc/passwd", false},
                {"", false}};
    for (const auto& c : casi)
        EXPECT_EQ(TClientSoap::IndirizzoAmmesso(QUrl(QString::fromLatin1(c.Indirizzo))), c.Ammesso) << c.Indirizzo;
}

// Values travel as text of their elements, escaped, in the operation's namespace, in the
// envelope of the version chosen.
TEST(TestSoap, TheEnvelopeCarriesTheParametersEscaped) {
    TClientSoap c;
    c.SetNamespace(QStringLiteral("http://servizio.test/"));
    for (const auto versione : {TClientSoap::Soap11, TClientSoap::Soap12}) {
        c.SetVersione(versione);
        QXmlStreamReader x(c.Busta(QStringLiteral("Op"), {{QStringLiteral("Utente"), QStringLiteral("a<b>&\"c'")},
                                                           {QStringLiteral("Vuoto"), QString()}}));
        QStringList visti;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement) {
                const QString ns = x.namespaceUri().toString();
                const QString nome = x.name().toString();
                visti << ns + u'|' + nome + u'|' +
                             (nome == QLatin1String("Utente") || nome == QLatin1String("Vuoto") ? x.readElementText() : QString());
            }
        ASSERT_FALSE(x.hasError()) << x.errorString().toStdString();
        const QString busta = versione == TClientSoap::Soap12 ? QStringLiteral("http://www.w3.org/2003/05/soap-envelope")
                                                              : QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
        EXPECT_EQ(visti, QStringList({busta + QStringLiteral("|Envelope|"), busta + QStringLiteral("|Body|"),
                                      QStringLiteral("http://servizio.test/|Op|"),
                                      QStringLiteral("http://servizio.test/|Utente|a<b>&\"c'"),
                                      QStringLiteral("http://servizio.test/|Vuoto|")}));
    }
}

// A call that cannot go out is an outcome with its reason, and nothing is sent.
TEST(TestSoap, ARefusedAddressIsAnOutcome) {
    TClientSoap c;
    c.SetEndpoint(QUrl(QStringLiteral("http://192.0.2.1/WS.asmx")));
    const TEsitoSoap e = c.Chiama(QStringLiteral("Op"), {});
    EXPECT_FALSE(e.Riuscito);
    EXPECT_TRUE(e.Errore.contains(QStringLiteral("solo https"))) << e.Errore.toStdString();
}
