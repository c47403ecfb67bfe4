#pragma once

// The property search ("rintraccio immobili"): the client that buys a taxpayer's cadastral list
// from the prepaid-services web service, and the list read from the stored answer.
//
// The provider's document stays text from end to end: it is parsed in memory, written to the
// answer file as UTF-8 and stored as text. Nothing is written or stored from an answer that is
// not a well-formed document of the expected shape.

#include "database/sessione/LibDB.h"
#include "documents/LibPrepagato.h"
#include "framework/LibLimitiXml.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TWaitForm;

// A parsed XML document held in memory: element names without prefixes, attributes, the text
// directly inside an element (CDATA included) and the child elements.
struct TNodoXml {
    QString Nome;
    QList<std::pair<QString, QString>> Attributi;
    QString Testo;
    std::vector<std::unique_ptr<TNodoXml>> Figli;

    const TNodoXml* Figlio(QAnyStringView NomeFiglio) const;
    // Path of child names separated by "/" from this element; null when a step is missing.
    const TNodoXml* Nodo(QStringView Percorso) const;
    QString Attributo(QAnyStringView NomeAttributo) const;
    // The text of the child element (empty without it).
    QString TestoFiglio(QAnyStringView NomeFiglio) const;
};

// The root element of the text; null with the reason in Errore when the text is not a
// well-formed document, is deeper than ProfonditaMassimaXml or is larger than the prepaid
// service may answer.
std::unique_ptr<TNodoXml> XMLLoadData(const QString& Testo, QString* Errore = nullptr);

// The tax code of a search: trimmed and upper-cased; empty (after a message) when it is not 11
// to 16 letters and digits.
QString CodiceFiscaleRintraccio(const QString& CodFisc);
// The taxpayer's own code of a return key: the part before the first "_".
QString CodiceFiscaleRealeDaChiave(const QString& Chiave);

class TWebServiceElencoImmobili {
public:
    explicit TWebServiceElencoImmobili(TWaitForm* WaitForm);
    virtual ~TWebServiceElencoImmobili();
    TWebServiceElencoImmobili(const TWebServiceElencoImmobili&) = delete;
    TWebServiceElencoImmobili& operator=(const TWebServiceElencoImmobili&) = delete;

    bool CheckConnection();
    bool CheckVersion(const QString& Versione);
    QString GetTimeStamp();
    static QString GetMsgCodiceErrore(const QString& Codice);
    static QString GetAuthentication(const QString& ChiaveAccesso, const QString& TimeStamp, const QString& Software,
                                     const QString& CodiceCliente, const QString& CodiceFiscale);
    // The request's XML, six lines joined by CR LF; the code is written by the XML writer.
    static QString XmlRintraccioImmobili(const QString& CodiceFiscale);

    bool RintraccioImmobiliMurel(const QString& CodiceCliente, const QString& CodiceFiscale, const QString& NomeFile);
    bool RintraccioImmobiliVelmor(const QString& CodiceCliente, const QString& CodiceFiscale, const QString& NomeFile);

    PrepagatoSoap* Prepagato() const { return FPrepagato.get(); }

private:
    enum class TVariante { Murel, Velmor };
    bool Rintraccio(TVariante Variante, const QString& CodiceCliente, const QString& CodiceFiscale,
                    const QString& NomeFile);
    // The provider's document out of the service's answer; empty after the message that says why.
    QString DocumentoFornitore(const QString& Risposta);

    std::unique_ptr<PrepagatoSoap> FPrepagato;
    TWaitForm* FWaitForm;
};

// The software code the search sends: the product's application number.
QString CodiceSoftwarePrepagato();

class TElencoImmobili {
public:
    struct TInfo {
        struct {
            QString Data;
        } Transazione;
        struct {
            QString UserID, CodiceProdotto, Tipo, Formato, CodiceFiscale;
        } Richiesta;
        QString TickedId;
        struct {
            QString Codice, Qta;
        } RecAccount;
        struct {
            QString NroPag, PagCorrente, NroRigheTot;
        } Paginazione;
        struct {
            QString Cd, Fmt;
        } Prodotto;
    };

    TElencoImmobili();
    virtual ~TElencoImmobili() = default;
    TElencoImmobili(const TElencoImmobili&) = delete;
    TElencoImmobili& operator=(const TElencoImmobili&) = delete;

    TInfo Info;
    // Closed with the object.
    TTabellaVirtualeAperta ListaImmobili;
};

// Kinds of list.
inline constexpr int ElencoFabbricati = 0;
inline constexpr int ElencoTerreni = 1;

// The columns of a list of the kind, in order: name, width, and where the value comes from (the
// subject, the municipality or the property element; a child's text, or an attribute of the
// element itself or of that child). Values longer than the width are cut to it.
struct TColonnaElenco {
    enum TOrigine { Nessuna, Soggetto, Comune, Immobile };
    const char* Nome;
    int Larghezza;
    TOrigine Origine;
    const char* Elemento;  // child element; null: the element itself
    const char* Attributo; // null: the text
};
const std::vector<TColonnaElenco>& ColonneElencoImmobili(int Tipo);

// The stored list of the taxpayer (the real code of the key) as rows of the kind; null when
// there is nothing to show.
std::unique_ptr<TElencoImmobili> GetElencoImmobili(const QString& CodFisc, int Tipo);
bool GetCountElencoImmobili(const QString& CodFisc, int& Terreni, int& Fabbricati);
