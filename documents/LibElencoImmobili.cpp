/*
 * Asks a prepaid web service for the list of a taxpayer's properties, and turns a stored list into
 * a table or into two counts. A search goes through Rintraccio: settings and tax code are checked,
 * a time stamp is fetched, the request is signed with it, and DocumentoFornitore unwraps the
 * supplier's document from the answer before it is written to disk. The reading functions do not
 * contact the service: they take the document stored for the tax code, walk subjects,
 * municipalities and properties, and fill columns from declarative tables. Both halves parse with
 * XMLLoadData, whose tree owns its nodes, so pointers taken from it last as long as the root.
 */
#include "documents/LibElencoImmobili.h"

#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibUtilsMessaggi.h"
#include "framework/LibWaitForm.h"
#include "imu/CalcoloImuFabbricato.h"

#include <QFile>
#include <algorithm>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// ---------------------------------------------------------------------------------------------
// XML held in memory
// ---------------------------------------------------------------------------------------------

const TNodoXml* TNodoXml::Figlio(QAnyStringView NomeFiglio) const {
    // Looks at direct children only and compares names exactly, case included. Where a name is
    // repeated the first in document order is returned.
    for (const auto& f : Figli)
        if (f->Nome == NomeFiglio)
            return f.get();
    return nullptr;
}

// The path starts below this node, whose own name is not part of it: from the root, "Result/Code"
// takes the child Result and then its child Code. Each step follows the first child of that name,
// without trying a later one if the path breaks off.
const TNodoXml* TNodoXml::Nodo(QStringView Percorso) const {
    const TNodoXml* n = this;
    for (const QStringView passo : Percorso.tokenize(u'/')) {
        n = n->Figlio(passo);
        if (!n)
            return nullptr;
    }
    return n;
}

// A missing attribute and an empty one look the same to the caller. For the outcome codes that is
// enough, since CodiceNumerico gives -1 for both.
QString TNodoXml::Attributo(QAnyStringView NomeAttributo) const {
    for (const auto& [nome, valore] : Attributi)
        if (nome == NomeAttributo)
            return valore;
    return {};
}

// Empty when the child is missing, so optional fields can be read without a test for null.
QString TNodoXml::TestoFiglio(QAnyStringView NomeFiglio) const {
    const TNodoXml* f = Figlio(NomeFiglio);
    return f ? f->Testo.trimmed() : QString();
}

// Builds the tree in one pass, with a stack of the elements still open. On failure it returns null
// and puts the reason in Errore if the caller gave one; what was built so far is freed with
// radice.
std::unique_ptr<TNodoXml> XMLLoadData(const QString& Testo, QString* Errore) {
    const auto errore = [Errore](const QString& Motivo) {
        if (Errore)
            *Errore = Motivo;
        return nullptr;
    };
    // Tested before parsing starts, so an oversized text costs no tree. The size is counted in
    // UTF-16 units, not bytes.
    if (Testo.size() > DimensioneMassimaRispostaPrepagato)
        return errore(QStringLiteral("documento troppo grande"));
    QXmlStreamReader r(Testo);
    std::unique_ptr<TNodoXml> radice;
    std::vector<TNodoXml*> aperti;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Bounds the stack, and also the recursion when the tree is freed, because each node
            // destroys its children. With the maximum number of elements already open, the next
            // nested one is refused.
            if (int(aperti.size()) >= ProfonditaMassimaXml)
                return errore(QStringLiteral("documento con troppi livelli"));
            auto nodo = std::make_unique<TNodoXml>();
            // The local name, without a namespace prefix, which is why the paths used with Nodo
            // carry none.
            nodo->Nome = r.name().toString();
            for (const QXmlStreamAttribute& a : r.attributes())
                nodo->Attributi.append({a.name().toString(), a.value().toString()});
            // Taken before ownership moves to the parent or to radice. The node stays at the same
            // address, so the pointer on the stack remains good.
            TNodoXml* p = nodo.get();
            if (aperti.empty())
                radice = std::move(nodo);
            else
                aperti.back()->Figli.push_back(std::move(nodo));
            aperti.push_back(p);
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader reports an unmatched closing tag as an error and not as an EndElement, so
            // there is an open element to remove here.
            aperti.pop_back();
            break;
        // Text can arrive in several pieces, CDATA included, so it is appended. It goes to the
        // innermost open element; a parent does not collect the text of its children.
        case QXmlStreamReader::Characters:
            if (!aperti.empty())
                aperti.back()->Testo += r.text();
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, so a document cut short reaches this point with a partial tree
    // in radice and must be refused before that tree is looked at.
    if (r.hasError())
        return errore(r.errorString() + QStringLiteral(" (riga ") + QString::number(r.lineNumber()) + u')');
    if (!radice)
        return errore(QStringLiteral("documento vuoto"));
    return radice;
}

// ---------------------------------------------------------------------------------------------
// Tax codes
// ---------------------------------------------------------------------------------------------

QString CodiceFiscaleRealeDaChiave(const QString& Chiave) {
    // A key may carry a suffix after an underscore: "ABC_2" gives "ABC", and a key without an
    // underscore is returned whole.
    return Chiave.section(u'_', 0, 0).trimmed();
}

// Returns the code trimmed and in upper case, or empty after telling the user. " abcdefghi12 "
// becomes "ABCDEFGHI12", 11 characters, and passes. Callers must go on with the returned form,
// since the signature and the request have to hold the same text.
QString CodiceFiscaleRintraccio(const QString& CodFisc) {
    static const QRegularExpression forma(QStringLiteral("^[A-Z0-9]{11,16}$"));
    const QString codice = CodFisc.trimmed().toUpper();
    if (forma.match(codice).hasMatch())
        return codice;
    // The rejected text is shown cut to 40 characters, so that a long wrong input does not swell
    // the message.
    ViewMessaggio({QStringLiteral("Codice fiscale non valido per il rintraccio immobili:"), CodFisc.left(40),
                   QString(), QStringLiteral("Sono ammessi da 11 a 16 lettere e cifre.")},
                  {}, mtError);
    return {};
}

// The application number as decimal text; Rintraccio puts it both in the signature and in the
// call.
QString CodiceSoftwarePrepagato() {
    return QString::number(PrgConf.AppInfo.IdApplicazioneCaf);
}

// ---------------------------------------------------------------------------------------------
// The client
// ---------------------------------------------------------------------------------------------

namespace {

const QString NomeFunzione = QStringLiteral("Funzione: RintraccioImmobili");
// The service's answer has its own limit; no well-formed time stamp comes near this.
constexpr int LunghezzaMassimaTimeStamp = 64;

struct TCodiceErrore {
    int Codice;
    const char* Testo;
};
// The service's own result codes. GetMsgCodiceErrore scans the table from the top, so the entries
// need no order, but a code entered twice would show its first text.
const TCodiceErrore CodiciErrore[] = {
    {0, "Ok"},
    {1000, "errore generico"},
    {1050, "Server in manutenzione"},
    {1051, "Fuori orario consentito"},
    {1100, "Timeout"},
    {1300, "parametri incompleti o errati"},
    {2000, "accesso non autorizzato"},
    {2300, "utente non registrato"},
    {2600, "utente non profilato"},
    {2900, "password errata"},
    {2100, "Software non autorizzato ad utilizzare il WebService"},
    {3000, "tipo richiesta errato"},
    {3300, "tipo richiesta non gestito"},
    {3600, "dati richiesta non sufficienti"},
    {3900, "salvataggio richiesta non riuscito"},
    {5000, "visura catastale in attesa di evasione (riprovare successivamente)"},
    {5300, "visura catastale sospesa"},
    {5600, "visura catastale non evadibile"},
    {4900, "risultato ricerca nullo"},
    {6000, "file della visura catastale non disponibili (riprovare successivamente)"},
    {4000, "conto prepagato non attivato"},
    {4300, "conto prepagato non abilitato"},
    {4600, "conto prepagato con credito non sufficiente per effettuare la richiesta"},
    {4700, "Importo non addebitato sul conto prepagato"},
    {7000, "Id richiesta non valido"},
    {7100, "Richiesta inesistente"},
    {7200, "Richiesta inoltrata"},
    {7300, "Richiesta da scaricare"},
    {7400, "Richiesta differita"},
    {7500, "Richiesta annullata"},
    {7600, "Richiesta non reinviabile"},
    {7700, "Richiesta non valida. Natura giuridica non valida."},
    {8000, "Utente non abilitato al servizio"},
    {8100, "Invio busta non consentito"},
    {12000, "Generico"},
    {12005, "Codice fiscale errato"},
};

// -1 stands for text that is not a whole number. An absent code is therefore not mistaken for 0,
// the code for success: " 0 " gives 0, while an empty text gives -1.
int CodiceNumerico(const QString& Testo) {
    bool ok = false;
    const int n = Testo.trimmed().toInt(&ok);
    return ok ? n : -1;
}

void MostraErrore(const QString& Codice, const QString& Messaggio) {
    ViewMessaggio({NomeFunzione, QString(), QStringLiteral("Codice errore: ") + Codice, QString(),
                   QStringLiteral("Messaggio: ") + Messaggio},
                  {}, mtError);
}

void MostraRighe(const QStringList& Righe) {
    ViewMessaggio(QStringList{NomeFunzione} + Righe, {}, mtError);
}

// The document as UTF-8 text: a declaration naming another encoding would lie once the text is
// written in UTF-8, so it is written again.
QString DocumentoInUtf8(QString Documento) {
    static const QRegularExpression dichiarazione(QStringLiteral("^\\x{FEFF}?\\s*<\\?xml[^?]*\\?>"));
    // The byte order mark is a character of its own in the text and has to go, since an XML
    // declaration must be the very first thing in a document.
    if (Documento.startsWith(QChar(0xFEFF)))
        Documento.remove(0, 1);
    const QRegularExpressionMatch m = dichiarazione.match(Documento);
    // A document without a declaration is left as it is, because XML reads it as UTF-8 by default.
    if (m.hasMatch())
        Documento.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return Documento;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves no
// half document under NomeFile. The user is told here, and the caller has only to pass the false
// on.
bool ScriviDocumento(const QString& NomeFile, const QString& Documento) {
    QSaveFile file(NomeFile);
    if (file.open(QIODevice::WriteOnly) && file.write(Documento.toUtf8()) >= 0 && file.commit())
        return true;
    MostraRighe({QString(), QStringLiteral("Impossibile scrivere il file: ") + NomeFile, file.errorString()});
    return false;
}

} // namespace

// The factory may give no proxy, so the methods that use FPrepagato test it first and then answer
// false or empty.
TWebServiceElencoImmobili::TWebServiceElencoImmobili(TWaitForm* WaitForm)
    : FPrepagato(CreaProxyPrepagato()), FWaitForm(WaitForm) {}

TWebServiceElencoImmobili::~TWebServiceElencoImmobili() = default;

// False means no proxy, a negative answer or a call that failed; only the last of these is
// reported here.
bool TWebServiceElencoImmobili::CheckConnection() {
    if (!FPrepagato)
        return false;
    try {
        return FPrepagato->checkConnection();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CheckConnection"),
                                  {QStringLiteral("Connessione assente"),
                                   QStringLiteral("Errore durante la connessione al WebService.")});
        return false;
    }
}

// As with CheckConnection, a plain negative answer is returned without a message, and only an
// exception produces the text below, together with the version that was sent.
bool TWebServiceElencoImmobili::CheckVersion(const QString& Versione) {
    if (!FPrepagato)
        return false;
    try {
        return FPrepagato->checkVersion(Versione);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CheckVersion"),
                                  {QStringLiteral("Versione errata"),
                                   QStringLiteral("Errore: si dispone di una versione non aggiornata."),
                                   QStringLiteral("Controllare se disponibile un nuovo aggiornamento del software."),
                                   QStringLiteral("Version: ") + Versione});
        return false;
    }
}

// Empty without a proxy or after a reported failure; Rintraccio ends the search when it gets an
// empty stamp.
QString TWebServiceElencoImmobili::GetTimeStamp() {
    if (!FPrepagato)
        return {};
    try {
        return FPrepagato->getTimeStamp();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetTimeStamp"), QStringLiteral("Errore durante l'ottenimento del time-stamp."));
        return {};
    }
}

// "1100" gives "Timeout", while a code that is not in the table, or not a number, comes back as it
// was received so that the user still sees it.
QString TWebServiceElencoImmobili::GetMsgCodiceErrore(const QString& Codice) {
    const int n = CodiceNumerico(Codice);
    for (const TCodiceErrore& e : CodiciErrore)
        if (e.Codice == n)
            return QString::fromUtf8(e.Testo);
    return Codice;
}

// The parts are joined in this order with no separator, and the digest of the whole is the
// signature. The access key goes into the digest and is not an argument of the request, while
// stamp, software and client code are sent beside it and must be the same strings.
QString TWebServiceElencoImmobili::GetAuthentication(const QString& ChiaveAccesso, const QString& TimeStamp,
                                                     const QString& Software, const QString& CodiceCliente,
                                                     const QString& CodiceFiscale) {
    return GetMD5Stringa(ChiaveAccesso + TimeStamp + Software + CodiceCliente + CodiceFiscale);
}

// The tax code goes through the XML writer, which escapes it; the rest is fixed text. No start of
// document is written to the writer, so it yields just the one element, which is set between the
// fixed lines, joined by CR and LF.
QString TWebServiceElencoImmobili::XmlRintraccioImmobili(const QString& CodiceFiscale) {
    QString codice;
    QXmlStreamWriter w(&codice);
    w.writeTextElement(QStringLiteral("CodiceFiscale"), CodiceFiscale);
    return QStringList{QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<XmlRintraccioImmobili>"),
                       u' ' + codice, QStringLiteral(" <Riferimento></Riferimento>"),
                       QStringLiteral(" <Tipo>RintraccioImmobiliConElenco</Tipo>"),
                       QStringLiteral("</XmlRintraccioImmobili>")}
        .join(QStringLiteral("\r\n"));
}

// This and the Velmor search differ only in the variant, which decides the access key and the
// service call inside Rintraccio.
bool TWebServiceElencoImmobili::RintraccioImmobiliMurel(const QString& CodiceCliente, const QString& CodiceFiscale,
                                                        const QString& NomeFile) {
    return Rintraccio(TVariante::Murel, CodiceCliente, CodiceFiscale, NomeFile);
}

bool TWebServiceElencoImmobili::RintraccioImmobiliVelmor(const QString& CodiceCliente, const QString& CodiceFiscale,
                                                         const QString& NomeFile) {
    return Rintraccio(TVariante::Velmor, CodiceCliente, CodiceFiscale, NomeFile);
}

// Opens two envelopes. The outer one is the service's answer with its own result code; inside it
// the supplier's document travels as text and has a result of its own. Returns that inner document
// once both codes are 0, and empty after a message in the other cases.
QString TWebServiceElencoImmobili::DocumentoFornitore(const QString& Risposta) {
    QString errore;
    const std::unique_ptr<TNodoXml> risposta = XMLLoadData(Risposta, &errore);
    // A root without children is refused too, since the paths read below all start from a child of
    // the root. The message tells the two cases apart.
    if (!risposta || risposta->Figli.empty()) {
        MostraRighe({QString(), QStringLiteral("Risposta del servizio non leggibile: ") +
                                    (risposta ? QStringLiteral("documento vuoto") : errore)});
        return {};
    }
    const QString codice = risposta->Nodo(u"Result/Code") ? risposta->Nodo(u"Result/Code")->Testo.trimmed() : QString();
    // A missing Result/Code leaves the text empty, which converts to -1 and so ends here as an
    // error, not as a success.
    if (CodiceNumerico(codice) != 0) {
        const TNodoXml* messaggio = risposta->Nodo(u"Result/Message");
        MostraErrore(GetMsgCodiceErrore(codice), messaggio ? messaggio->Testo.trimmed() : QString());
        return {};
    }
    const TNodoXml* ribes = risposta->Nodo(u"Dati/XmlRibes");
    if (!ribes) {
        MostraRighe({QStringLiteral("Percorso non trovato: Dati/XmlRibes")});
        return {};
    }
    // The text of XmlRibes is a complete document in itself, so it is parsed a second time. The
    // declaration is corrected first, and this corrected text is what gets returned and saved.
    const QString documento = DocumentoInUtf8(ribes->Testo.trimmed());
    const std::unique_ptr<TNodoXml> fornitore = XMLLoadData(documento, &errore);
    if (!fornitore || fornitore->Figli.empty()) {
        MostraRighe({QString(), QStringLiteral("Elenco immobili del fornitore non leggibile: ") +
                                    (fornitore ? QStringLiteral("documento vuoto") : errore)});
        return {};
    }
    // The supplier's root element is not named in the path: WSRBS is looked for as its child.
    const TNodoXml* esito = fornitore->Nodo(u"WSRBS/TRANSAZIONE/ESITO");
    if (!esito) {
        MostraRighe({QStringLiteral("Percorso non trovato: WSRBS/TRANSAZIONE/ESITO")});
        return {};
    }
    const QString codiceFornitore = esito->Attributo(u"codice");
    // The supplier numbers its errors on its own, so the code is shown as received and not looked
    // up in the service's table.
    if (CodiceNumerico(codiceFornitore) != 0) {
        MostraErrore(codiceFornitore, esito->Testo.trimmed());
        return {};
    }
    return documento;
}

// Runs one search from checks to saved file. The local checks come before the first call to the
// service, so a missing setting or a wrong tax code costs no request. True means that NomeFile
// holds the document of this search.
bool TWebServiceElencoImmobili::Rintraccio(TVariante Variante, const QString& CodiceCliente,
                                           const QString& CodiceFiscale, const QString& NomeFile) {
    if (!FPrepagato)
        return false;
    const TImpostazioniPrepagato& impostazioni = FPrepagato->Impostazioni();
    const bool murel = Variante == TVariante::Murel;
    const QString chiave = murel ? impostazioni.ChiaveMurel : impostazioni.ChiaveVelmor;
    // mancano lists the settings that are not filled in for this variant, and doubles as the
    // message shown to the user.
    if (const QStringList mancano = RintraccioNonConfigurato(
            impostazioni, murel ? QStringLiteral("ChiaveMurel") : QStringLiteral("ChiaveVelmor"), chiave);
        !mancano.isEmpty()) {
        ViewMessaggio(mancano, {}, mtError);
        return false;
    }
    // From here on codice replaces the parameter, so the normalised form goes both into the
    // signature and into the request.
    const QString codice = CodiceFiscaleRintraccio(CodiceFiscale);
    if (codice.isEmpty())
        return false;
    try {
        // A file left by an earlier search must not pass for this one's answer.
        if (QFile::exists(NomeFile) && !QFile::remove(NomeFile)) {
            MostraRighe({QString(), QStringLiteral("Impossibile eliminare il file: ") + NomeFile});
            return false;
        }
        const QString software = CodiceSoftwarePrepagato();
        const QString timeStamp = GetTimeStamp();
        if (timeStamp.isEmpty())
            return false;
        // The stamp comes from outside and is copied into the signature and the next call, so it
        // is held to 64 characters of printable ASCII, from space to tilde. A line break or an
        // accented letter ends the search.
        static const QRegularExpression stampabile(QStringLiteral("^[\\x{20}-\\x{7E}]+$"));
        if (timeStamp.size() > LunghezzaMassimaTimeStamp || !stampabile.match(timeStamp).hasMatch()) {
            MostraRighe({QString(), QStringLiteral("Time-stamp del servizio non valido")});
            return false;
        }
        // Signature and request are built from the same local values. Fetching another stamp in
        // between would leave a signature that does not match the stamp sent with it.
        const QString auth = GetAuthentication(chiave, timeStamp, software, CodiceCliente, codice);
        const QString xml = XmlRintraccioImmobili(codice);
        const QString risposta =
            Variante == TVariante::Murel
                ? FPrepagato->RintraccioImmobili(auth, timeStamp, software, CodiceCliente, xml)
                : FPrepagato->RintraccioImmobiliVelmor(auth, timeStamp, software, CodiceCliente, xml);
        if (risposta.trimmed().isEmpty()) {
            MostraRighe({QString(), QStringLiteral("Il servizio non ha restituito alcuna risposta")});
            return false;
        }
        const QString documento = DocumentoFornitore(risposta);
        // An empty document means that DocumentoFornitore has already told the user why, so
        // nothing is written and no second message appears.
        return !documento.isEmpty() && ScriviDocumento(NomeFile, documento);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RintraccioImmobili"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The cadastral list
// ---------------------------------------------------------------------------------------------

namespace {

using C = TColonnaElenco;

// Columns that both lists begin with: name, width, the level of the document to start from, the
// child element and the attribute. A null element means the starting node itself and a null
// attribute means the text: Foglio_sez_urbana is the attribute sez-urbana of Foglio, Codice_comune
// the attribute codcom of the municipality. An origin of Nessuna leaves the column blank.
const std::vector<C>& ColonneComuniIniziali() {
    static const std::vector<C> c = {
        {"Elemento_corrispondente", 6, C::Nessuna, nullptr, nullptr},
        {"Codice_comune", 5, C::Comune, nullptr, "codcom"},
        {"Codice_conserv", 5, C::Comune, nullptr, "codcons"},
        {"Codice_conserv_dh", 5, C::Comune, nullptr, "codcons-dh"},
        {"Prov_conserv", 5, C::Comune, nullptr, "pr-cons"},
        {"Desc_comune", 40, C::Comune, "DescCom", nullptr},
        {"Sigla_prov", 2, C::Comune, "SiglaProv", nullptr},
        {"Desc_prov", 20, C::Comune, "DescProv", nullptr},
        {"titolarita", 60, C::Immobile, "Titolarita", nullptr},
        {"Ubicazione", 50, C::Immobile, "Ubicazione", nullptr},
        {"Ubicazione_sezione", 20, C::Immobile, "Ubicazione", "sezione"},
        {"Foglio", 10, C::Immobile, "Foglio", nullptr},
        {"Foglio_sez_urbana", 5, C::Immobile, "Foglio", "sez-urbana"},
        {"Mappale", 5, C::Immobile, "Mappale", nullptr},
        {"Sub", 2, C::Immobile, "Sub", nullptr},
        {"Partita", 5, C::Immobile, "Partita", nullptr},
        {"Categoria", 15, C::Immobile, "Categoria", nullptr},
        {"Categoria_codice", 3, C::Immobile, "Categoria", "codice"},
        {"Categoria_descr", 20, C::Immobile, "Categoria", "descrizione"},
        {"Categoria_zone", 10, C::Immobile, "Categoria", "zona"},
        {"Classe", 2, C::Immobile, "Classe", nullptr},
        {"Consistenza", 10, C::Immobile, "Consistenza", nullptr},
        {"Consistenza_ha", 10, C::Immobile, "Consistenza", "ha"},
        {"Consistenza_ca", 10, C::Immobile, "Consistenza", "ca"},
        {"Consistenza_are", 10, C::Immobile, "Consistenza", "are"},
        {"Consistenza_um", 10, C::Immobile, "Consistenza", "um"},
        {"Consistenza_valore", 10, C::Immobile, "Consistenza", "valore"},
    };
    return c;
}

// Columns that both lists end with, all taken from the subject, so they repeat on each of its
// properties.
const std::vector<C>& ColonneComuniFinali() {
    static const std::vector<C> c = {
        {"Codice_fiscale", 16, C::Soggetto, "CF", nullptr},
        {"Denominazione", 60, C::Soggetto, "denominazione", nullptr},
        {"Sede", 30, C::Soggetto, "sede", nullptr},
        {"Cognome", 40, C::Soggetto, "Cognome", nullptr},
        {"Nome", 20, C::Soggetto, "Nome", nullptr},
        {"Luogo_nascita", 40, C::Soggetto, "LuogoNascita", nullptr},
        // Only the date of the update, without the time the provider may add.
        {"Dati_aggiornati_al", 10, C::Soggetto, nullptr, "dati-aggiornati-al"},
        {"PF_PG", 1, C::Soggetto, nullptr, "PFPG"},
    };
    return c;
}

// Joins the parts in the order given. That order becomes the field order of the table, so a group
// moved here moves its fields as well.
std::vector<C> Unisci(std::initializer_list<std::vector<C>> Parti) {
    std::vector<C> tutte;
    for (const auto& p : Parti)
        tutte.insert(tutte.end(), p.begin(), p.end());
    return tutte;
}

// The nodes that every list reads before its properties; false when one is missing.
bool LeggiInfo(const TNodoXml& Radice, TElencoImmobili::TInfo& Info) {
    // Info is filled as the nodes are found, so after a false it may be partly set and should not
    // be used.
    const TNodoXml* transazione = Radice.Nodo(u"WSRBS/TRANSAZIONE");
    if (!transazione)
        return false;
    // Keeps "yyyy-mm-ddThh:mm:ss", which is 10 + 1 + 8 = 19 characters, and drops fractions or a
    // time zone; the T then becomes a space.
    Info.Transazione.Data = transazione->Attributo(u"data").left(19).replace(u'T', u' ');
    Info.TickedId = transazione->TestoFiglio(u"TICKETID");
    const TNodoXml* account = transazione->Figlio(u"RECACCOUNT");
    if (!account)
        return false;
    Info.RecAccount.Codice = account->TestoFiglio(u"CODICE");
    // CODICE itself is optional: without it the code and the quantity stay empty and the reading
    // goes on, unlike the missing nodes that return false.
    if (const TNodoXml* codice = account->Figlio(u"CODICE"))
        Info.RecAccount.Qta = codice->Attributo(u"qta");
    const TNodoXml* pagine = transazione->Nodo(u"RISPOSTA/Paginazione");
    if (!pagine)
        return false;
    Info.Paginazione.NroPag = pagine->TestoFiglio(u"NroPag");
    Info.Paginazione.PagCorrente = pagine->TestoFiglio(u"PagCorrente");
    Info.Paginazione.NroRigheTot = pagine->TestoFiglio(u"NroRigheTot");
    const TNodoXml* prodotto = transazione->Nodo(u"RISPOSTA/Prodotto");
    if (!prodotto)
        return false;
    Info.Prodotto.Cd = prodotto->Attributo(u"cd");
    Info.Prodotto.Fmt = prodotto->Attributo(u"fmt");
    return true;
}

// Null when a step of the path is missing; PercorriImmobili then visits nothing and
// GetCountElencoImmobili returns false.
const TNodoXml* Soggetti(const TNodoXml& Radice) {
    return Radice.Nodo(u"WSRBS/TRANSAZIONE/RISPOSTA/Prodotto/Soggetti");
}

// Every property of every municipality of every subject, in document order.
template <typename F> void PercorriImmobili(const TNodoXml* Soggetti, F&& Azione) {
    if (!Soggetti)
        return;
    // A subject without elenco-comuni, or a municipality without elenco-immobili, is skipped and
    // the walk goes on. The action receives all three levels because the columns of one row are
    // drawn from each of them.
    for (const auto& soggetto : Soggetti->Figli)
        if (const TNodoXml* comuni = soggetto->Figlio(u"elenco-comuni"))
            for (const auto& comune : comuni->Figli)
                if (const TNodoXml* immobili = comune->Figlio(u"elenco-immobili"))
                    for (const auto& immobile : immobili->Figli)
                        Azione(*soggetto, *comune, *immobile);
}

// Picks the starting node by origin, steps down to the element if one is named, then takes the
// attribute or the trimmed text. Consistenza_ha, for example, is the attribute ha of the
// property's Consistenza. A node that is missing at either step gives an empty value, not an
// error.
QString ValoreColonna(const C& Colonna, const TNodoXml& Soggetto, const TNodoXml& Comune, const TNodoXml& Immobile) {
    const TNodoXml* n = Colonna.Origine == C::Soggetto ? &Soggetto
                        : Colonna.Origine == C::Comune ? &Comune
                        : Colonna.Origine == C::Immobile ? &Immobile
                                                         : nullptr;
    if (n && Colonna.Elemento)
        n = n->Figlio(QLatin1String(Colonna.Elemento));
    if (!n)
        return {};
    const QString valore = Colonna.Attributo ? n->Attributo(QLatin1String(Colonna.Attributo)) : n->Testo.trimmed();
    // The cut keeps the value within the width that the table field was created with.
    return valore.left(Colonna.Larghezza);
}

// The descriptions of the cadastral categories by code (upper case); empty without the table.
QHash<QString, QString> DescrizioniCategorie() {
    QHash<QString, QString> d;
    // No database or no table is a normal case: the empty result makes the caller keep the
    // provider's descriptions. A table that exists but cannot be read raises an exception instead.
    if (!UniDB || !UniDB->EsisteTabella(QStringLiteral("tbgen_tabb"), false))
        return d;
    const TQueryAperta q(EseguiQuery(QStringLiteral("select key1, descr from tbgen_tabb")));
    if (!q)
        RaiseEccezione(QStringLiteral("Tabella delle categorie catastali non leggibile"));
    // Keys are stored in upper case to match the lookup, which converts the code in the same way.
    // If two rows share a code, the later one wins.
    for (q->First(); !q->Eof(); q->Next())
        d.insert(q->Fields(0)->AsString().trimmed().toUpper(), q->Fields(1)->AsString().trimmed());
    return d;
}

// The stored document of the taxpayer, parsed; null when there is none or it is no document.
std::unique_ptr<TNodoXml> DocumentoMemorizzato(const QString& CodFisc) {
    // Documents are stored under the bare tax code, so keys that differ only in the suffix after
    // the underscore read the same one.
    const QString reale = CodiceFiscaleRealeDaChiave(CodFisc);
    if (reale.isEmpty() || !EsisteElencoImmobili(reale))
        return nullptr;
    const QString testo = GetFileXMLElencoImmobili(reale);
    if (testo.isEmpty())
        return nullptr;
    // The parse error is not asked for: an unreadable document counts as none, and the user gets
    // no message.
    std::unique_ptr<TNodoXml> radice = XMLLoadData(testo);
    if (!radice || radice->Figli.empty())
        return nullptr;
    return radice;
}

} // namespace

// Both tables are built at the first call and live until the program ends, so the reference may be
// kept. Buildings have 27 + 3 + 8 = 38 columns and lands 27 + 6 + 8 = 41. A Tipo other than
// ElencoTerreni gives the buildings.
const std::vector<TColonnaElenco>& ColonneElencoImmobili(int Tipo) {
    static const std::vector<C> fabbricati = Unisci({ColonneComuniIniziali(),
                                                     {{"Rendita_catastale", 15, C::Immobile, "RenditaCatastale", nullptr},
                                                      {"Rendita_catastale_divisa", 5, C::Immobile, "RenditaCatastale", "divisa"},
                                                      {"Rendita_catastale_nota1", 20, C::Immobile, "RenditaCatastale", "nota1"}},
                                                     ColonneComuniFinali()});
    static const std::vector<C> terreni = Unisci({ColonneComuniIniziali(),
                                                  {{"Rendita_agraria", 15, C::Immobile, "RenditaAgraria", nullptr},
                                                   {"Rendita_agraria_divisa", 5, C::Immobile, "RenditaAgraria", "divisa"},
                                                   {"Rendita_agraria_nota1", 20, C::Immobile, "RenditaAgraria", "nota1"},
                                                   {"Rendita_dominicale", 15, C::Immobile, "RenditaDominicale", nullptr},
                                                   {"Rendita_dominicale_divisa", 5, C::Immobile, "RenditaDominicale", "divisa"},
                                                   {"Rendita_dominicale_nota1", 20, C::Immobile, "RenditaDominicale", "nota1"}},
                                                  ColonneComuniFinali()});
    return Tipo == ElencoTerreni ? terreni : fabbricati;
}

TElencoImmobili::TElencoImmobili() = default;

// Returns the list standing on its first row, or null when there is no document, a header node is
// missing, no property is of the requested kind, or a failure was reported. A caller that gets an
// object can rely on at least one row.
std::unique_ptr<TElencoImmobili> GetElencoImmobili(const QString& CodFisc, int Tipo) {
    try {
        const std::unique_ptr<TNodoXml> radice = DocumentoMemorizzato(CodFisc);
        if (!radice)
            return nullptr;
        const QHash<QString, QString> categorie = DescrizioniCategorie();
        const std::vector<C>& colonne = ColonneElencoImmobili(Tipo);
        TListaCampiDef campi;
        // One text field per column, in the same order, so the index k used below serves both the
        // column table and the fields of the row.
        for (const C& c : colonne)
            campi.append({QString::fromLatin1(c.Nome), tcText, c.Larghezza});
        auto elenco = std::make_unique<TElencoImmobili>();
        elenco->ListaImmobili = TTabellaVirtualeAperta(CreaTabellaVirtuale(campi));
        if (!elenco->ListaImmobili)
            RaiseEccezione(QStringLiteral("Elenco immobili non creato"));
        TVirtualTable* t = elenco->ListaImmobili.get();
        if (!LeggiInfo(*radice, elenco->Info))
            return nullptr;
        const QString tipoCercato = Tipo == ElencoTerreni ? QStringLiteral("T") : QStringLiteral("F");
        // Position of a column by name. A name not found would give the size of the table, one
        // past the last field, so the names passed must exist; the two used here are in the shared
        // initial part, at 17 and 18 for both kinds.
        const auto indice = [&colonne](const char* Nome) {
            return int(std::find_if(colonne.begin(), colonne.end(), [Nome](const C& c) { return qstrcmp(c.Nome, Nome) == 0; }) -
                       colonne.begin());
        };
        const int codiceCategoria = indice("Categoria_codice");
        const int descrizioneCategoria = indice("Categoria_descr");
        // Codes repeat across a list: each is normalised and looked up once.
        QHash<QString, QString> descrizioni;
        PercorriImmobili(Soggetti(*radice), [&](const TNodoXml& s, const TNodoXml& c, const TNodoXml& i) {
            // A property is kept only if its tipo-catasto is the letter asked for, ignoring case
            // and outer spaces; one without the attribute is left out of both lists.
            if (i.Attributo(u"tipo-catasto").trimmed().compare(tipoCercato, Qt::CaseInsensitive) != 0)
                return;
            t->Append();
            for (int k = 0; k < int(colonne.size()); ++k)
                t->Fields(k)->SetValue(ValoreColonna(colonne[k], s, c, i));
            // Only buildings get their category description from the table; lands keep what the
            // provider sent.
            if (Tipo == ElencoFabbricati && !categorie.isEmpty()) {
                // The provider writes "C/6" where the table keys "C6".
                const QString codice = t->Fields(codiceCategoria)->AsString();
                // Keyed by the code as the provider wrote it, so the normalisation is done once
                // for each spelling. Codes without a description are remembered too, as empty
                // texts.
                auto d = descrizioni.constFind(codice);
                // The cut to 20 matches the width of Categoria_descr. An iterator into the hash is
                // good only until the next insertion, and this one is used up before the next
                // property is visited.
                if (d == descrizioni.constEnd())
                    d = descrizioni.insert(codice, categorie.value(NormalizzaCategoriaCatastale(codice).toUpper()).left(20));
                // An unknown category leaves the provider's own description in place, already set
                // by the loop above.
                if (!d->isEmpty())
                    t->Fields(descrizioneCategoria)->SetValue(*d);
            }
            t->Post();
        });
        // Reached when the document is sound but holds nothing of the requested kind, for example
        // a taxpayer with buildings only who is asked for lands.
        if (t->IsEmpty())
            return nullptr;
        t->First();
        return elenco;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetElencoImmobili"), QStringLiteral("Codice fiscale: ") + CodFisc);
        return nullptr;
    }
}

// Counts with the same walk as the list but without building a table. Both counters are zeroed
// first, so a missing document or header leaves 0 and 0.
bool GetCountElencoImmobili(const QString& CodFisc, int& Terreni, int& Fabbricati) {
    Terreni = 0;
    Fabbricati = 0;
    try {
        const std::unique_ptr<TNodoXml> radice = DocumentoMemorizzato(CodFisc);
        TElencoImmobili::TInfo info;
        if (!radice || !LeggiInfo(*radice, info))
            return false;
        const TNodoXml* soggetti = Soggetti(*radice);
        PercorriImmobili(soggetti, [&](const TNodoXml&, const TNodoXml&, const TNodoXml& i) {
            // A tipo-catasto other than T adds to the buildings, a blank one included.
            if (i.Attributo(u"tipo-catasto").trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
                ++Terreni;
            else
                ++Fabbricati;
        });
        // True says that the document names at least one subject, not that properties were found:
        // a subject without properties gives true with both counts at 0.
        return soggetti && !soggetti->Figli.empty();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetCountElencoImmobili"), QStringLiteral("Codice fiscale: ") + CodFisc);
        return false;
    }
}
