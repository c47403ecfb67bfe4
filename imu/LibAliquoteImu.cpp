#include "imu/LibAliquoteImu.h"

#include "database/backup/LibXMLTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "framework/LibWaitForm.h"
#include "platform/Ambiente.h"
#include "platform/Zip.h"
#include "program/Y317Prg.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibOperazioni.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <future>
#include <optional>
#include <span>
#include <vector>

namespace {

// Where the settings window's page "Servizi online" keeps them.
const QString ChiaveImpostazioni = QLatin1String(ChiaveServizioAliquoteImu);
const QString NomeFileEstratto = QStringLiteral("EstrattoAliquoteImu.xml");
const QString Asterischi = QString(40, u'*');
// The largest extract file taken from the service's archive.
constexpr qint64 EstrattoMassimo = 512LL * 1024 * 1024;

bool UgualeTesto(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// A rate the update maintains: its code read as an integer is below 11. Any other text ("abc",
// "11", empty) is the user's and never read, replaced or added.
bool AliquotaStandard(const QString& Codice) {
    bool ok = false;
    const int n = Codice.trimmed().toInt(&ok);
    return ok && n < 11;
}

// Why the rates cannot be asked for, and where the office sets what is missing: the program holds
// no address or account of its own.
QStringList ServizioNonConfigurato(const TImpostazioniAliquoteImu& Impostazioni) {
    QStringList Mancano;
    if (Impostazioni.Indirizzo.isEmpty())
        Mancano << QStringLiteral("l'indirizzo");
    if (Impostazioni.Utente.isEmpty())
        Mancano << QStringLiteral("l'utente");
    if (Impostazioni.Password.isEmpty())
        Mancano << QStringLiteral("la password");
    const QString Elenco = Mancano.size() == 1 ? Mancano.front()
                                               : Mancano.mid(0, Mancano.size() - 1).join(QStringLiteral(", ")) +
                                                     QStringLiteral(" e ") + Mancano.back();
    return {QStringLiteral("Le aliquote IMU non possono essere scaricate: ") +
                (Mancano.size() == 1 ? QStringLiteral("manca ") : QStringLiteral("mancano ")) + Elenco +
                QStringLiteral(" del servizio delle aliquote."),
            QStringLiteral("Si impostano nella finestra \"Impostazioni\", pagina \"Servizi online\", riquadro "
                           "\"Servizio aliquote IMU\" (la password è di ciascun utente).")};
}

QString Flag(const QString& Valore) { return UgualeTesto(Valore.trimmed(), QStringLiteral("S")) ? QStringLiteral("X") : QString(); }

QString Testo(TDataSet* D, const QString& Campo) { return D->FieldByName(Campo)->AsString(); }

// The municipality's name and province from the municipalities' query; false, both untouched,
// when the code is not there.
bool NomeComune(TDataSet* QCfDati, const QString& Codice, QString& Comune, QString& Provincia) {
    if (!QCfDati || !QCfDati->Locate(QStringLiteral("key1"), Codice))
        return false;
    Comune = Testo(QCfDati, QStringLiteral("comune"));
    Provincia = Testo(QCfDati, QStringLiteral("prov"));
    return true;
}

// A date of the extract, "dd/mm/yyyy" before the first blank with a year from 2000 to 2050; an
// invalid date otherwise. Testo is the part read. The usual form is read digit by digit, the
// general parser kept for any other.
QDate DataEstratto(const QString& Attributo, QString& Testo) {
    Testo = Attributo.trimmed().section(u' ', 0, 0);
    // Most dates of an extract are absent: no parser for those.
    if (Testo.isEmpty())
        return {};
    const auto cifre = [&](int Da, int Quante) {
        int n = 0;
        for (int i = Da; i < Da + Quante; ++i) {
            if (!Testo[i].isDigit() || Testo[i].unicode() > u'9')
                return -1;
            n = n * 10 + (Testo[i].unicode() - u'0');
        }
        return n;
    };
    QDate d;
    if (Testo.size() == 10 && Testo[2] == u'/' && Testo[5] == u'/' && cifre(0, 2) >= 0 && cifre(3, 2) >= 0 && cifre(6, 4) >= 0)
        d = QDate(cifre(6, 4), cifre(3, 2), cifre(0, 2));
    else
        d = QDate::fromString(Testo, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() && d.year() >= 2000 && d.year() <= 2050 ? d : QDate();
}

// How a column takes the attribute that feeds it.
enum TConversione { cvTesto, cvData, cvFlag };
struct TColonnaEstratto {
    const char* Colonna;
    const char* Attributo;
    TConversione Conversione = cvTesto;
};

const TColonnaEstratto ColonneComune[] = {
    {"dataagg", "ultimamodifica", cvData}, {"c_minimo", "importominimo"}, {"c_delibera", "hadeliberato", cvFlag},
    {"c_stato", "stato"}, {"c_perrata", "perrata"}, {"c_part", "part"}};
const TColonnaEstratto ColonneStatistici[] = {
    {"c_zona", "zona"}, {"c_superf", "superficie"}, {"c_altitud", "altitudine"}, {"c_nabitanti", "abitanti"}, {"c_tipo", "tipo"}};
const TColonnaEstratto ColonneAliquota[] = {
    {"dataagg", "ultimamodifica", cvData}, {"dataelimin", "dataeliminazione", cvData}, {"a_aliquota", "valore"},
    {"a_descraliq", "descrizione"}, {"a_subaliq", "sub"}, {"a_codaliq", "codice"}, {"a_assimilato", "assimilato", cvFlag},
    {"a_ridaliq", "riduzione"}, {"a_assim_param", "par"}, {"a_assim_opera", "ope"}, {"a_assim_importo", "imp"},
    {"a_abit_princ", "abpri", cvFlag}, {"a_cond_dir", "condir", cvFlag}};
const TColonnaEstratto ColonneDetrazione[] = {
    {"dataagg", "ultimamodifica", cvData}, {"dataelimin", "dataeliminazione", cvData}, {"d_detrazione", "valore"},
    {"d_descrdetr", "descrizione"}, {"d_coddetraz", "codice"}, {"d_subaliq", "aliquotasub"}, {"d_codaliq", "aliquotacodice"}};
const TColonnaEstratto ColonneDocumento[] = {
    {"p_stato", "stato"}, {"p_tipo", "tipo"}, {"dataelimin", "dataeliminazione", cvData}, {"p_ident", "id"},
    {"p_datapub", "datapubblicazione", cvData}, {"p_ndocum", "numero"}, {"p_datadoc", "data", cvData}};

// Each column a row of the kind fills, in the order written, and the attribute that feeds it.
template <size_t N> constexpr int Colonne(const TColonnaEstratto (&)[N]) { return int(N); }

// A requested municipality as read from the extract, kept until the whole file has been read: the
// values of its rows in the order they are written, each as UTF-8 behind its length, so that a
// large request costs about its text and not a string per value.
struct TComuneLetto {
    QString Codice;
    int Posizione = 0; // its place among the extract's municipalities: the key2 of its row
    int Aliquote = 0, Detrazioni = 0, Documenti = 0;
    QByteArray Valori;
};

void Accoda(QByteArray& Valori, QStringView Valore) {
    // Nearly every value is ASCII, its UTF-8 its own characters: copied without a conversion.
    const bool ascii = std::all_of(Valore.cbegin(), Valore.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QByteArray u = ascii ? QByteArray() : Valore.toUtf8();
    const qsizetype lunghezza = ascii ? Valore.size() : u.size();
    // The length in groups of seven bits, lowest first: one byte for most values.
    for (quint64 n = quint64(lunghezza);; n >>= 7) {
        Valori.append(char((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
        if (n <= 0x7F)
            break;
    }
    if (!ascii) {
        Valori.append(u);
        return;
    }
    const qsizetype inizio = Valori.size();
    Valori.resize(inizio + lunghezza);
    std::transform(Valore.cbegin(), Valore.cend(), Valori.data() + inizio, [](QChar c) { return char(c.unicode()); });
}

// Reads back the values in the order Accoda wrote them.
class TLettoreValori {
public:
    explicit TLettoreValori(const QByteArray& Valori) : FValori(Valori) {}
    QString Prossimo() { return QString::fromUtf8(ProssimoUtf8()); }
    // The next value's bytes, valid while the values are.
    QByteArrayView ProssimoUtf8() {
        quint64 n = 0;
        for (int spostamento = 0;; spostamento += 7) {
            const auto b = quint8(FValori.at(FPosizione++));
            n |= quint64(b & 0x7F) << spostamento;
            if (!(b & 0x80))
                break;
        }
        const QByteArrayView v(FValori.constData() + FPosizione, qsizetype(n));
        FPosizione += qsizetype(n);
        return v;
    }

private:
    const QByteArray& FValori;
    qsizetype FPosizione = 0;
};

// The attributes of the element the reader stands on that feed the columns, in their order.
template <size_t N> void AccodaAttributi(const QXmlStreamReader& X, const TColonnaEstratto (&Colonne)[N], QByteArray& Valori) {
    const QXmlStreamAttributes a = X.attributes();
    for (const TColonnaEstratto& c : Colonne)
        Accoda(Valori, a.value(QLatin1String(c.Attributo)));
}

// The child elements of the current element, each one's attributes kept; what lies below them is
// skipped. Their number.
template <size_t N> int ElementiFigli(QXmlStreamReader& X, const TColonnaEstratto (&Colonne)[N], QByteArray& Valori) {
    int n = 0;
    while (X.readNextStartElement()) {
        AccodaAttributi(X, Colonne, Valori);
        ++n;
        X.skipCurrentElement();
    }
    return n;
}

// Reads the municipality element the reader stands on, up to its end: the municipality's row
// first, then its rates, deductions and documents, each kind's rows together.
TComuneLetto LeggiComune(QXmlStreamReader& X, const QString& Codice, int Posizione) {
    TComuneLetto c;
    c.Codice = Codice;
    c.Posizione = Posizione;
    QByteArray comune, aliquote, detrazioni, documenti;
    AccodaAttributi(X, ColonneComune, comune);
    bool statistici = false;
    while (X.readNextStartElement()) {
        const auto nome = X.name();
        if (nome == QLatin1String("dati") && !statistici) {
            while (X.readNextStartElement()) {
                if (X.name() == QLatin1String("statistici") && !statistici) {
                    AccodaAttributi(X, ColonneStatistici, comune);
                    statistici = true;
                }
                X.skipCurrentElement();
            }
        } else if (nome == QLatin1String("aliquote")) {
            c.Aliquote += ElementiFigli(X, ColonneAliquota, aliquote);
        } else if (nome == QLatin1String("detrazioni")) {
            c.Detrazioni += ElementiFigli(X, ColonneDetrazione, detrazioni);
        } else if (nome == QLatin1String("documenti")) {
            c.Documenti += ElementiFigli(X, ColonneDocumento, documenti);
        } else {
            X.skipCurrentElement();
        }
    }
    // A municipality without statistics still has their columns, empty.
    if (!statistici)
        for (int i = 0; i < Colonne(ColonneStatistici); ++i)
            Accoda(comune, {});
    c.Valori = comune + aliquote + detrazioni + documenti;
    return c;
}

// Writes the next row's values into the current record of T, each converted as its column takes
// it; UltimoValore is the last value read, for a report.
template <size_t N>
void Scrivi(TDataSet* T, const TColonnaEstratto (&Colonne)[N], TLettoreValori& Valori, QString& UltimoValore) {
    for (const TColonnaEstratto& c : Colonne) {
        const QString v = Valori.Prossimo();
        UltimoValore = v;
        TCampo* campo = T->FieldByName(QString::fromLatin1(c.Colonna));
        if (c.Conversione == cvData) {
            QString testo;
            const QDate d = DataEstratto(v, testo);
            if (d.isValid())
                campo->SetValue(d);
            else
                campo->SetAsString({});
        } else {
            campo->SetAsString(c.Conversione == cvFlag ? Flag(v) : v);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Settings and codes

TImpostazioniAliquoteImu LeggiImpostazioniAliquoteImu() {
    const auto leggi = [](const char* Nome, const QString& Default = {}) {
        return ReadRegString(HKEY_LOCAL_MACHINE, ChiaveImpostazioni, QString::fromLatin1(Nome), Default, true).trimmed();
    };
    TImpostazioniAliquoteImu i;
    i.Indirizzo = leggi("Indirizzo");
    i.Namespace = leggi("Namespace");
    i.Utente = leggi("Utente");
    // The user's own password first (the settings window keeps it in the user's file, readable by
    // its owner only); a machine's file written by another installation may still carry one.
    i.Password = ReadRegString(HKEY_CURRENT_USER, ChiaveImpostazioni, QStringLiteral("Password"), {}, true);
    if (i.Password.isEmpty())
        i.Password = ReadRegString(HKEY_LOCAL_MACHINE, ChiaveImpostazioni, QStringLiteral("Password"), {}, true);
    i.FileCA = leggi("FileCA");
    bool ok = false;
    const int secondi = leggi("TempoMassimo").toInt(&ok);
    i.TempoMassimo = ok && secondi > 0 ? secondi : 120;
    i.Soap11 = leggi("VersioneSoap") == QLatin1String("1.1");
    return i;
}

void SeparaCodiciComuni(const QString& CodiciComuni, QStringList& Validi, QStringList& Scartati) {
    static const QRegularExpression Codice(QStringLiteral("^[A-Z][0-9]{3}$"));
    Validi.clear();
    Scartati.clear();
    for (const QString& pezzo : CodiciComuni.split(u',')) {
        const QString c = pezzo.trimmed();
        if (c.isEmpty())
            continue;
        if (!Codice.match(c).hasMatch())
            Scartati << c;
        else if (!Validi.contains(c))
            Validi << c;
    }
}

void NormalizzaDataEstratto(const QString& Attributo, QString& Data) {
    QString testo;
    Data = DataEstratto(Attributo, testo).isValid() ? testo : QString();
}

QString DescrizioneStatoDocumento(int Stato) {
    switch (Stato) {
    case 0:
        return QStringLiteral("Da esaminare");
    case 1:
        return QStringLiteral("Esaminata");
    case 3:
        return QStringLiteral("Non valida");
    case 4:
        return QStringLiteral("Fuori termine");
    default:
        return QString::number(Stato);
    }
}

void GetCodiceComuni(const QString& CodiceFiscale, const QString& NomeTabella, QString& Codici) {
    Codici.clear();
    try {
        const QString indice = QString::fromLatin1(NomeFileResImmobili);
        const QString terreni = GetNomeTabellaDaIdRes(IdResTerreni, 0, indice);
        const QString fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati, 0, indice);
        if (terreni.isEmpty() || fabbricati.isEmpty() || !NomeIdentificatoreValido(NomeTabella))
            return;
        const QString filtro = CodiceFiscale.isEmpty() ? QString() : SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodiceFiscale));
        const QString sql = QStringLiteral("select distinct codicecomu from ") + terreni + filtro +
                            QStringLiteral(" union select distinct codicecomu from ") + fabbricati + filtro +
                            QStringLiteral(" union select distinct key1 from ") + NomeTabella +
                            QStringLiteral(" order by 1");
        TQueryAperta q(EseguiQuery(sql));
        if (!q)
            return;
        QStringList codici;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString c = q->Fields(0)->AsString().trimmed();
            if (!c.isEmpty())
                codici << c;
        }
        Codici = codici.join(u',');
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetCodiceComuni"));
    }
}

// ---------------------------------------------------------------------------------------------
// Download

namespace {

// The extract file taken out of the service's archive (Base64 of a ZIP) into the run's own
// folder, then moved onto FileName. Throws with the cause.
void EstraiArchivio(const QString& Risposta, const QString& FileName) {
    const auto nonValido = [](const QString& Causa) {
        throw ECausaNota({QStringLiteral("Archivio del servizio non valido")}, Causa);
    };
    QByteArray base64 = Risposta.toLatin1();
    if (QString::fromLatin1(base64) != Risposta)
        nonValido(QStringLiteral("la risposta non è testo Base64"));
    base64.replace('\r', "").replace('\n', "").replace(' ', "").replace('\t', "");
    const auto decodifica = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decodifica || decodifica.decoded.isEmpty())
        nonValido(QStringLiteral("la risposta non è testo Base64"));

    CreaCartellaSeManca(PrgConf.Dirs.Temp);
    QTemporaryDir cartella(QDir(PrgConf.Dirs.Temp).filePath(QStringLiteral("AliquoteImu-XXXXXX")));
    if (!cartella.isValid())
        RaiseEccezione(QStringLiteral("Cartella temporanea non disponibile: ") + cartella.errorString());
    const QString archivio = cartella.filePath(QStringLiteral("Estratto.zip"));
    {
        QFile f(archivio);
        if (!f.open(QIODevice::WriteOnly) || f.write(decodifica.decoded) != decodifica.decoded.size())
            RaiseEccezione(QStringLiteral("Impossibile scrivere ") + archivio + QStringLiteral(": ") + f.errorString());
    }
    TLetturaZip zip;
    QString errore;
    if (!zip.Apri(archivio, errore))
        nonValido(errore);
    const QString anno = QString::fromLatin1(AnnoAliquoteImu);
    const QString completo = QStringLiteral("EstrattoImuCompleto.") + anno + QStringLiteral(".xml");
    const QString parziale = QStringLiteral("EstrattoImuParziale.") + anno + QStringLiteral(".xml");
    const QString voce = zip.Esiste(completo) ? completo : zip.Esiste(parziale) ? parziale : QString();
    if (voce.isEmpty())
        nonValido(QStringLiteral("nessun file ") + completo + QStringLiteral(" o ") + parziale);
    QByteArray dati;
    if (!zip.Leggi(voce, EstrattoMassimo, dati, errore))
        nonValido(errore);
    const QString estratto = cartella.filePath(voce);
    {
        QFile f(estratto);
        if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size())
            RaiseEccezione(QStringLiteral("Impossibile scrivere ") + estratto + QStringLiteral(": ") + f.errorString());
    }
    QFile::remove(FileName);
    if (!QFile::rename(estratto, FileName))
        RaiseEccezione(QStringLiteral("Impossibile spostare l'estratto su ") + FileName);
}

void SalvaRighe(const QString& Risposta, const QString& FileName) {
    static const QRegularExpression FineRiga(QStringLiteral("\r\n|\r|\n"));
    QStringList righe = Risposta.split(FineRiga);
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        RaiseEccezione(QStringLiteral("Impossibile scrivere ") + FileName + QStringLiteral(": ") + f.errorString());
    for (const QString& r : righe)
        f.write((r + QStringLiteral("\r\n")).toUtf8());
    if (!f.commit())
        RaiseEccezione(QStringLiteral("Impossibile scrivere ") + FileName + QStringLiteral(": ") + f.errorString());
}

bool RispostaDiErrore(const QString& Risposta) {
    return Risposta.left(7).compare(QLatin1String("ERRORE:"), Qt::CaseInsensitive) == 0;
}

} // namespace

TClientSoap GetServizioAliquote(const TImpostazioniAliquoteImu& Impostazioni, TClientSoap Chiamante) {
    Chiamante.SetEndpoint(QUrl(Impostazioni.Indirizzo));
    Chiamante.SetNamespace(Impostazioni.Namespace);
    Chiamante.SetVersione(Impostazioni.Soap11 ? TClientSoap::Soap11 : TClientSoap::Soap12);
    Chiamante.SetTempoMassimo(Impostazioni.TempoMassimo * 1000);
    Chiamante.SetFileCA(Impostazioni.FileCA);
    return Chiamante;
}

TWebServiceAliquote::TWebServiceAliquote(const TImpostazioniAliquoteImu& Impostazioni, TWaitForm* WaitForm)
    : FWSSoap(GetServizioAliquote(Impostazioni)) {
    if (WaitForm)
        FWSSoap.SetProgresso([WaitForm](bool Invio, qint64 Fatti, qint64 Totale) {
            SetTextWaitForm(WaitForm, 7,
                            (Invio ? QStringLiteral("Inviati: %1 di %2 byte") : QStringLiteral("Ricevuti: %1 di %2 byte"))
                                .arg(Fatti)
                                .arg(Totale));
        });
}

TEsitoSoap TWebServiceAliquote::EstrattoXmlAliquoteImu(const QString& Username, const QString& Password, const QString& Anno,
                                                       const QString& Province, const QString& Comuni) const {
    return FWSSoap.Chiama(QStringLiteral("EstrattoXmlAliquoteImu"),
                          {{QStringLiteral("Username"), Username},
                           {QStringLiteral("Password"), Password},
                           {QStringLiteral("Anno"), Anno},
                           {QStringLiteral("Province"), Province},
                           {QStringLiteral("Comuni"), Comuni}});
}

TEsitoSoap TWebServiceAliquote::EstrattoCompletoAliquoteImu(const QString& Username, const QString& Password,
                                                            const QString& Anno, const QString& Formato) const {
    return FWSSoap.Chiama(QStringLiteral("EstrattoCompletoAliquoteImu"),
                          {{QStringLiteral("Username"), Username},
                           {QStringLiteral("Password"), Password},
                           {QStringLiteral("Anno"), Anno},
                           {QStringLiteral("Formato"), Formato}});
}

bool ScaricaFileXML(const QString& FileName, const TImpostazioniAliquoteImu& Impostazioni, const QString& Anno,
                    const QString& Province, const QString& Comuni, TWaitForm* WaitForm) {
    if (!Impostazioni.Configurato()) {
        ViewMessaggio(ServizioNonConfigurato(Impostazioni), {}, mtWarning);
        return false;
    }
    const auto svuota = qScopeGuard([WaitForm] { SetTextWaitForm(WaitForm, 7, {}); });
    try {
        const TWebServiceAliquote servizio(Impostazioni, WaitForm);
        const bool uno = Comuni.size() == 4;
        const TEsitoSoap esito =
            uno ? servizio.EstrattoXmlAliquoteImu(Impostazioni.Utente, Impostazioni.Password, Anno, Province, Comuni)
                : servizio.EstrattoCompletoAliquoteImu(Impostazioni.Utente, Impostazioni.Password, Anno, QStringLiteral("XML"));
        if (!esito.Riuscito)
            RaiseEccezione(esito.Errore);
        if (RispostaDiErrore(esito.Risultato)) {
            if (!uno && UgualeTesto(esito.Risultato.trimmed(), QStringLiteral("errore: file non disponibile")))
                ViewMessaggio({QStringLiteral("Funzione non ancora disponibile."), QString(),
                               QStringLiteral("Utilizzare il comando \"Aggiorna selezionato\"")},
                              {}, mtInformation);
            else
                ViewMessaggioStr(esito.Risultato, {}, mtInformation);
            return false;
        }
        if (uno)
            SalvaRighe(esito.Risultato, FileName);
        else
            EstraiArchivio(esito.Risultato, FileName);
        return true;
    } catch (...) {
        QFile::remove(FileName);
        SegnalaEccezione(QStringLiteral("ScaricaFileXML"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Loading the extract

namespace {

// Empties the in-memory table for the next municipality: closed and opened again it is empty and
// its rows' memory is freed, where a deleted row would keep its values until the table goes.
void SvuotaTabella(TDataSet* Table) {
    Table->SetFiltered(false);
    Table->SetFilter({});
    Table->Close();
    Table->Open();
}

// The names and provinces of the municipalities Codici by code, read once from the
// municipalities' query: a lookup per municipality loaded, where a search would walk the list
// each time; the others' names are never read.
class TNomiComuni {
public:
    TNomiComuni(TDataSet* QCfDati, const QStringList& Codici) {
        if (!QCfDati)
            return;
        QSet<QString> richiesti;
        for (const QString& c : Codici)
            richiesti.insert(c.toUpper());
        TCampo* codice = QCfDati->FieldByName(QStringLiteral("key1"));
        TCampo* comune = QCfDati->FieldByName(QStringLiteral("comune"));
        TCampo* prov = QCfDati->FieldByName(QStringLiteral("prov"));
        // The first row of a code wins, as a search from the first would find it. A code held as
        // text is read in place: most rows are of municipalities not asked for.
        for (QCfDati->First(); !QCfDati->Eof(); QCfDati->Next()) {
            const QVariant& v = codice->Valore();
            const QString c = (v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData())
                                                                 : codice->AsString())
                                  .toUpper();
            if (richiesti.contains(c) && !FNomi.contains(c))
                FNomi.insert(c, {comune->AsString(), prov->AsString()});
        }
    }
    void Nome(const QString& Codice, QString& Comune, QString& Provincia) const {
        const auto i = FNomi.constFind(Codice.toUpper());
        if (i != FNomi.cend())
            std::tie(Comune, Provincia) = *i;
    }

private:
    QHash<QString, std::pair<QString, QString>> FNomi;
};

// Writes a municipality read from the extract into Table: its row, then its rates, deductions and
// documents, each kind numbered from 1 in key2.
void ScriviComune(TDataSet* Table, const TComuneLetto& C, const QString& Nome, const QString& Provincia, QString& Ultimo) {
    TCampo* key1 = Table->FieldByName(QStringLiteral("key1"));
    TCampo* key2 = Table->FieldByName(QStringLiteral("key2"));
    TCampo* tiporec = Table->FieldByName(QStringLiteral("tiporec"));
    TCampo* comune = Table->FieldByName(QStringLiteral("comune"));
    TCampo* provincia = Table->FieldByName(QStringLiteral("provincia"));
    const auto riga = [&](const char* Tipo, int Key2) {
        Table->Append();
        key1->SetAsString(C.Codice);
        key2->SetValue(Key2);
        tiporec->SetAsString(QString::fromLatin1(Tipo));
        comune->SetAsString(Nome);
        provincia->SetAsString(Provincia);
    };
    TLettoreValori valori(C.Valori);
    riga("C", C.Posizione);
    Scrivi(Table, ColonneComune, valori, Ultimo);
    Scrivi(Table, ColonneStatistici, valori, Ultimo);
    Table->Post();
    const auto righe = [&](const char* Tipo, int Quante, const auto& Colonne) {
        for (int j = 1; j <= Quante; ++j) {
            riga(Tipo, j);
            Scrivi(Table, Colonne, valori, Ultimo);
            Table->Post();
        }
    };
    righe("A", C.Aliquote, ColonneAliquota);
    righe("D", C.Detrazioni, ColonneDetrazione);
    righe("P", C.Documenti, ColonneDocumento);
}

} // namespace

namespace {

// A failure of the load, under its routine's name with the municipality reached and the last
// value read.
void SegnalaCaricamento(const QString& Codice, const QString& Nome, const QString& Provincia, const QString& Ultimo) {
    SegnalaEccezioneParametri(QStringLiteral("CaricaFileXML"),
                              {QStringLiteral("Codice comune: ") + Codice, QStringLiteral("Comune: ") + Nome,
                               QStringLiteral("Provincia: ") + Provincia, QStringLiteral("Valore: ") + Ultimo.left(200)});
}

// The requested municipalities of the extract, in the file's order, read in one pass over the
// whole file: none is handed on before the file has proved well-formed to its end, so an extract
// cut short changes nothing. Throws what stopped the read, Codice naming the municipality it was
// in. Touches neither the session nor the user, so that it may run on a thread of its own.
QList<TComuneLetto> LeggiComuniRichiesti(const QString& FileName, const QStringList& CodiciComuni, QString& Codice) {
    const QString Titolo = QStringLiteral("Estratto aliquote IMU non leggibile: ") + FileName;
    if (const QString Causa = CausaFileNonLeggibile(FileName); !Causa.isEmpty())
        throw ECausaNota({Titolo, QStringLiteral("Il file non può essere aperto: ") + Causa});
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ECausaNota({Titolo, QStringLiteral("Il file non può essere aperto: ") + f.errorString()});
    // What stopped the reader, said once with the line it stopped at: the reader's own words
    // under the details.
    const auto NonLeggibile = [&](const QXmlStreamReader& x) {
        if (!x.hasError())
            return ECausaNota({Titolo, QStringLiteral("Il file non contiene alcun elemento")});
        return ECausaNota({Titolo, QStringLiteral("Riga del file: ") + QString::number(x.lineNumber()),
                           MotivoErroreXML(x)},
                          x.errorString());
    };
    // Exact membership: "E36" must never load "E363".
    const QSet<QString> richiesti(CodiciComuni.cbegin(), CodiciComuni.cend());
    QXmlStreamReader x(&f);
    if (!x.readNextStartElement())
        throw NonLeggibile(x);
    QList<TComuneLetto> letti;
    for (int i = 1; x.readNextStartElement(); ++i) {
        Codice = x.attributes().value(QStringLiteral("codicecatasto")).toString();
        if (Codice.isEmpty() || !richiesti.contains(Codice))
            x.skipCurrentElement();
        else
            letti << LeggiComune(x, Codice, i);
    }
    if (x.hasError())
        throw NonLeggibile(x);
    return letti;
}

// A read of the extract, on a thread of its own (std::launch::async) while the caller does other
// work, or in the caller's thread when its outcome is taken (std::launch::deferred). The outcome is
// told to the user in the caller's thread.
class TLetturaEstratto {
public:
    TLetturaEstratto(const QString& FileName, const QStringList& CodiciComuni, std::launch Modo)
        : FFileName(FileName),
          FLettura(std::async(Modo, [this, CodiciComuni] { return LeggiComuniRichiesti(FFileName, CodiciComuni, FCodice); })) {}
    TLetturaEstratto(const TLetturaEstratto&) = delete;
    TLetturaEstratto& operator=(const TLetturaEstratto&) = delete;

    // The municipalities read; false after telling the user why there are none.
    bool Letti(QList<TComuneLetto>& Letti) {
        Letti.clear();
        if (!QFile::exists(FFileName)) {
            ViewMessaggioStr(QStringLiteral("File non trovato: ") + FFileName, {}, mtError);
            return false;
        }
        try {
            Letti = FLettura.get();
            return true;
        } catch (...) {
            SegnalaCaricamento(FCodice, {}, {}, {});
            return false;
        }
    }

private:
    const QString FFileName;
    QString FCodice; // written by the read, read once it has ended
    // Last, so that it goes first: a read left running is waited for (std::async's future) before
    // what it writes to goes.
    std::future<QList<TComuneLetto>> FLettura;
};

} // namespace

bool CaricaFileXML(const QString& FileName, TDataSet* Table, TDataSet* QCfDati, const QStringList& CodiciComuni,
                   TWaitForm* WaitForm, const std::function<void(const QString&)>& PerComune) {
    const auto svuota = qScopeGuard([WaitForm] { SetTextWaitForm(WaitForm, 4, {}); });
    QList<TComuneLetto> letti;
    if (!TLetturaEstratto(FileName, CodiciComuni, std::launch::deferred).Letti(letti))
        return false;
    QString codice, nome, provincia, ultimo;
    try {
        const TNomiComuni nomi(QCfDati, CodiciComuni);
        for (qsizetype k = 0; k < letti.size(); ++k) {
            TComuneLetto c = std::exchange(letti[k], {});
            codice = c.Codice;
            SetTextWaitForm(WaitForm, 4, QStringLiteral("Comune %1 di %2").arg(k + 1).arg(CodiciComuni.size()));
            nome.clear();
            provincia.clear();
            nomi.Nome(codice, nome, provincia);
            ScriviComune(Table, c, nome, provincia, ultimo);
            if (PerComune) {
                PerComune(codice);
                SvuotaTabella(Table);
            }
        }
        return true;
    } catch (...) {
        if (Table->State() == dsInserimento || Table->State() == dsModifica)
            Table->Cancel();
        SegnalaCaricamento(codice, nome, provincia, ultimo);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The run

namespace {

// A property that a change's list may name: its keys, and the codes it is chosen by as the table
// holds them (a null code matches nothing, as in a dataset's filter).
struct TImmobileElenco {
    QString Key1, Key2;
    QVariant CodiceAliquota, SubCodiceAliquota, CodiceDetrazione;
};
// The office's properties of one kind by municipality (its code in capitals), each municipality's
// in the order read: a change lists the few of its municipality without going through them all.
using TImmobiliPerComune = QHash<QString, QList<TImmobileElenco>>;

bool UgualeCodice(const QVariant& Valore, const QString& Atteso) {
    return !Valore.isNull() && UgualeTesto(Valore.toString(), Atteso);
}

// Reads the properties of the query (key1, key2, codicecomu, codaliq, subaliq and, for buildings,
// coddetraz) into Immobili.
void IndicizzaImmobili(TDataSet* Q, bool Detrazione, TImmobiliPerComune& Immobili) {
    const auto campo = [Q](const char* Colonna) { return Q->FieldByName(QString::fromLatin1(Colonna)); };
    TCampo *key1 = campo("key1"), *key2 = campo("key2"), *comune = campo("codicecomu"), *codice = campo("codaliq"),
           *sub = campo("subaliq"), *detrazione = Detrazione ? campo("coddetraz") : nullptr;
    // A property's number as its text, the same few numbers on every return's properties: the text
    // of each number made once.
    QHash<quint64, QString> numeri;
    const auto testoKey2 = [&] {
        const QVariant& v = key2->Valore();
        if (v.typeId() != QMetaType::Double)
            return key2->AsString();
        const auto bit = std::bit_cast<quint64>(*static_cast<const double*>(v.constData()));
        auto i = numeri.constFind(bit);
        if (i == numeri.cend())
            i = numeri.insert(bit, key2->AsString());
        return *i;
    };
    for (Q->First(); !Q->Eof(); Q->Next()) {
        const QVariant c = comune->Value();
        if (c.isNull())
            continue;
        Immobili[c.toString().toUpper()] << TImmobileElenco{key1->AsString(), testoKey2(), codice->Value(), sub->Value(),
                                                            detrazione ? detrazione->Value() : QVariant()};
    }
}

// The codes as lists for "in (...)", each of a few hundred, so that a set of any size is read in
// few statements that no engine refuses for their number of values.
QStringList ListeInCodici(const QStringList& Codici) {
    constexpr qsizetype PerIstruzione = 500;
    QStringList r;
    for (qsizetype i = 0; i < Codici.size(); i += PerIstruzione) {
        QStringList l;
        for (const QString& c : Codici.mid(i, PerIstruzione))
            l << Letterale(c);
        r << QStringLiteral(" in (") + l.join(u',') + u')';
    }
    return r;
}

// The columns of the rates table that the checks read, in the order the stored rows are read.
enum TColonnaLetta {
    clKey1, clTiporec, clComune, clProvincia, clBloccato, clDetrmax, clCheckmin, clDataelimin, clDelibera, clMinimo,
    clCodaliq, clSubaliq, clAliquota, clCoddetraz, clDetrazione, clDCodaliq, clDSubaliq, clPTipo, clPDatadoc,
    clPNdocum, clPDatapub, clPIdent, clPStato, clNumeroColonne
};
const char* const NomiColonneLette[clNumeroColonne] = {
    "key1", "tiporec", "comune", "provincia", "c_bloccato", "c_detrmax", "c_checkmin", "dataelimin", "c_delibera",
    "c_minimo", "a_codaliq", "a_subaliq", "a_aliquota", "d_coddetraz", "d_detrazione", "d_codaliq", "d_subaliq",
    "p_tipo", "p_datadoc", "p_ndocum", "p_datapub", "p_ident", "p_stato"};

// A row of the rates table as the run holds it: one value per column of its layout. A
// municipality's rows lie one after the other in one vector, which costs few allocations for them
// all and moves its values when it grows.
using TRiga = std::span<const QVariant>;

// A number as a numeric column keeps it: an integer rounded, a decimal rounded to the column's scale.
QVariant NumeroDelCampo(double Numero, const TDefCampo& Def) {
    if (Def.Tipo == tdIntero)
        return qlonglong(std::llround(Numero));
    if (Def.Tipo == tdFloat)
        return Numero;
    const double f = std::pow(10.0, Def.Size);
    return std::round(Numero * f) / f;
}

// A value of the extract as the column keeps it, by the datasets' rules: a text column takes the
// text as it is; in any other a blank is null, a number has "," as its decimal separator and a
// decimal is rounded to the column's scale. Throws when the column cannot take it.
QVariant ValoreColonna(const QString& Valore, TConversione Conversione, const TDefCampo& Def) {
    const bool colonnaTesto = Def.Tipo == tdStringa || Def.Tipo == tdMemo || Def.Tipo == tdSconosciuto;
    if (Conversione == cvData) {
        QString parte;
        const QDate d = DataEstratto(Valore, parte);
        if (!d.isValid())
            return {};
        if (Def.Tipo == tdData || Def.Tipo == tdSconosciuto)
            return d;
        if (Def.Tipo == tdDataOra)
            return d.startOfDay();
        if (colonnaTesto)
            return FormatoData(d);
    } else {
        const QString testo = Conversione == cvFlag ? Flag(Valore) : Valore;
        if (colonnaTesto)
            return testo;
        const QString t = testo.trimmed();
        if (t.isEmpty())
            return {};
        bool ok = false;
        switch (Def.Tipo) {
        case tdIntero:
        case tdFloat:
        case tdBCD:
        case tdFMTBcd: {
            const double n = QString(t).replace(u',', u'.').toDouble(&ok);
            if (!ok)
                break;
            return NumeroDelCampo(n, Def);
        }
        case tdData:
        case tdDataOra: {
            QDate d = QDate::fromString(t.left(10), QStringLiteral("d/M/yyyy"));
            if (!d.isValid())
                d = QDate::fromString(t.left(10), Qt::ISODate);
            if (d.isValid())
                return Def.Tipo == tdData ? QVariant(d) : QVariant(d.startOfDay());
            break;
        }
        case tdBooleano:
            return QVariant(testo).toBool();
        default:
            return testo;
        }
    }
    throw EUniError(u'\'' + Valore + QStringLiteral("' non è un valore valido per il campo ") + Def.Nome);
}

// A plain number as the extract writes most of them ("-12", "1,06"): digits with an optional sign
// and one decimal separator, "," or ".". False for anything else, which the general reading takes.
bool NumeroSemplice(QByteArrayView Testo, double& Numero) {
    char cifre[32];
    qsizetype n = 0, separatori = 0, numeriche = 0;
    for (const char c : Testo) {
        if (n == qsizetype(sizeof(cifre)))
            return false;
        if (c >= '0' && c <= '9')
            ++numeriche;
        else if (c == ',' || c == '.')
            ++separatori;
        else if (c != '-' || n > 0)
            return false;
        cifre[n++] = c == ',' ? '.' : c;
    }
    if (numeriche == 0 || separatori > 1 || cifre[n - 1] == '.' || cifre[n - 1] == '-' ||
        (cifre[0] == '-' ? n > 1 && cifre[1] == '.' : cifre[0] == '.'))
        return false;
    return std::from_chars(cifre, cifre + n, Numero).ec == std::errc();
}

// A date of the extract as it writes nearly all of them, "dd/mm/yyyy" alone, read from its bytes;
// false for anything else, which the general reading takes (DataEstratto, which reads these the
// same way).
bool DataSemplice(QByteArrayView Testo, QDate& Data) {
    if (Testo.size() != 10 || Testo[2] != '/' || Testo[5] != '/')
        return false;
    const auto cifre = [&](int Da, int Quante) {
        int n = 0;
        for (int i = Da; i < Da + Quante; ++i) {
            if (Testo[i] < '0' || Testo[i] > '9')
                return -1;
            n = n * 10 + (Testo[i] - '0');
        }
        return n;
    };
    const int giorno = cifre(0, 2), mese = cifre(3, 2), anno = cifre(6, 4);
    if (giorno < 0 || mese < 0 || anno < 0)
        return false;
    Data = QDate(anno, mese, giorno);
    return Data.isValid() && Data.year() >= 2000 && Data.year() <= 2050;
}

// The same for a value of the extract as its UTF-8 bytes: the values most rows carry (texts,
// absent or plain dates, plain numbers) are taken without the general reading's conversions.
QVariant ValoreColonna(QByteArrayView Utf8, TConversione Conversione, const TDefCampo& Def) {
    if (Conversione == cvData) {
        if (Utf8.trimmed().isEmpty())
            return {};
        if (QDate d; Def.Tipo == tdData && DataSemplice(Utf8, d))
            return d;
    } else if (Def.Tipo == tdStringa || Def.Tipo == tdMemo || Def.Tipo == tdSconosciuto) {
        const QString testo = QString::fromUtf8(Utf8);
        return Conversione == cvFlag ? Flag(testo) : testo;
    } else if (double n = 0; Conversione == cvTesto && (Def.Tipo == tdIntero || Def.Tipo == tdFloat || Def.Tipo == tdBCD ||
                                                          Def.Tipo == tdFMTBcd) &&
                             NumeroSemplice(Utf8, n)) {
        return NumeroDelCampo(n, Def);
    }
    return ValoreColonna(QString::fromUtf8(Utf8), Conversione, Def);
}

// The rows of one municipality, as loaded or as stored, with the place in a row of each column the
// checks read; their texts (as the program writes values: the checks compare them and the report
// shows them) are made once, when first asked for.
class TRigheComune {
public:
    TRigheComune() { FPosizioni.fill(-1); }
    // Rows of Larghezza values one after the other, Posizioni giving each column's place in a row.
    TRigheComune(std::vector<QVariant> Valori, int Larghezza, const std::array<int, clNumeroColonne>& Posizioni)
        : FValori(std::move(Valori)), FLarghezza(Larghezza), FPosizioni(Posizioni) {}

    int Numero() const { return FLarghezza > 0 ? int(FValori.size() / size_t(FLarghezza)) : 0; }
    TRiga Riga(int Riga) const { return {FValori.data() + size_t(Riga) * size_t(FLarghezza), size_t(FLarghezza)}; }
    const QVariant& Valore(int Riga, TColonnaLetta Colonna) const {
        static const QVariant Nullo;
        const int p = FPosizioni[size_t(Colonna)];
        return p < 0 ? Nullo : FValori[size_t(Riga) * size_t(FLarghezza) + size_t(p)];
    }
    // The column's values in two rows compared as their texts, without regard to case; two dates
    // without their texts, which would say the same at a cost, and so two equal texts, two equal
    // numbers (of one sign: "-0" is not "0") and two values whose texts are plainly empty.
    bool Uguale(int Riga, const TRigheComune& Altre, int AltraRiga, TColonnaLetta Colonna) const {
        const QVariant& a = Valore(Riga, Colonna);
        const QVariant& b = Altre.Valore(AltraRiga, Colonna);
        if (TestoVuoto(a) && TestoVuoto(b))
            return true;
        if (a.typeId() == b.typeId()) {
            switch (a.typeId()) {
            case QMetaType::QDate:
                return *static_cast<const QDate*>(a.constData()) == *static_cast<const QDate*>(b.constData());
            case QMetaType::QString: {
                // A text is its own text.
                const QString& x = *static_cast<const QString*>(a.constData());
                const QString& y = *static_cast<const QString*>(b.constData());
                return x == y || UgualeTesto(x, y);
            }
            case QMetaType::Double: {
                const double x = *static_cast<const double*>(a.constData());
                const double y = *static_cast<const double*>(b.constData());
                if (x == y && std::signbit(x) == std::signbit(y))
                    return true;
                break;
            }
            default:
                break;
            }
        }
        return UgualeTesto(Testo(Riga, Colonna), Altre.Testo(AltraRiga, Colonna));
    }
    const QString& Testo(int Riga, TColonnaLetta Colonna) const {
        // A text is its own text: nothing to make or keep.
        if (const QVariant& v = Valore(Riga, Colonna); v.typeId() == QMetaType::QString)
            return *static_cast<const QString*>(v.constData());
        if (FTesti.isEmpty()) {
            FTesti.resize(qsizetype(Numero()) * clNumeroColonne);
            FFatti.resize(FTesti.size());
        }
        const qsizetype i = qsizetype(Riga) * clNumeroColonne + Colonna;
        if (!FFatti[i]) {
            FTesti[i] = TestoValore(Valore(Riga, Colonna));
            FFatti[i] = true;
        }
        return FTesti[i];
    }
    void Imposta(int Riga, TColonnaLetta Colonna, const QVariant& Valore) {
        const int p = FPosizioni[size_t(Colonna)];
        if (p < 0)
            return;
        FValori[size_t(Riga) * size_t(FLarghezza) + size_t(p)] = Valore;
        if (!FFatti.isEmpty())
            FFatti[qsizetype(Riga) * clNumeroColonne + Colonna] = false;
        if (Colonna == clTiporec || Colonna == clCodaliq)
            FDelTipo = {};
    }
    // The rows of a check's kind once found (RigheDelControllo): each check and the merge ask again.
    std::optional<QList<int>>& DelTipo(int Tipo) const { return FDelTipo[size_t(Tipo)]; }

private:
    // Whether the value's text is empty, told without making it: a null value or an empty text.
    static bool TestoVuoto(const QVariant& V) {
        if (V.isNull())
            return true;
        return V.typeId() == QMetaType::QString && static_cast<const QString*>(V.constData())->isEmpty();
    }

    std::vector<QVariant> FValori;
    int FLarghezza = 0;
    std::array<int, clNumeroColonne> FPosizioni;
    mutable QList<QString> FTesti;
    mutable QList<bool> FFatti;
    mutable std::array<std::optional<QList<int>>, 4> FDelTipo;
};

// The rates table's columns as the run writes the loaded rows: their definitions and the place of
// each column the extract feeds (-1 where the table lacks it).
class TColonneAliquote {
public:
    TColonneAliquote() = default;
    explicit TColonneAliquote(QList<TDefCampo> Definizioni) : FDefinizioni(std::move(Definizioni)) {
        QHash<QString, int> indici;
        for (int i = 0; i < FDefinizioni.size(); ++i)
            indici.insert(FDefinizioni[i].Nome.toLower(), i);
        const auto indice = [&](const char* Nome) { return indici.value(QString::fromLatin1(Nome), -1); };
        for (int c = 0; c < clNumeroColonne; ++c)
            FLette[size_t(c)] = indice(NomiColonneLette[c]);
        const auto posizioni = [&](const auto& Colonne, QList<int>& Posizioni) {
            for (const TColonnaEstratto& c : Colonne)
                Posizioni << indice(c.Colonna);
        };
        posizioni(ColonneComune, FComune);
        posizioni(ColonneStatistici, FStatistici);
        posizioni(ColonneAliquota, FAliquota);
        posizioni(ColonneDetrazione, FDetrazione);
        posizioni(ColonneDocumento, FDocumento);
        FKey2 = indice("key2");
    }
    const QList<TDefCampo>& Definizioni() const { return FDefinizioni; }

    // A value of the column Colonna as the statements bind it: a decimal as its digits at the
    // column's scale. The few rates and amounts an extract repeats are written out once each.
    QVariant Parametro(int Colonna, const QVariant& Valore) const {
        const TDefCampo& def = FDefinizioni[Colonna];
        if (def.Tipo != tdBCD && def.Tipo != tdFMTBcd)
            return Valore;
        constexpr qsizetype Tenuti = 4096;
        const double n = Valore.toDouble();
        const std::pair<quint64, int> chiave(std::bit_cast<quint64>(n), def.Size);
        if (const auto i = FDecimali.constFind(chiave); i != FDecimali.cend())
            return *i;
        const QString testo = TestoDecimale(n, def.Size);
        if (FDecimali.size() < Tenuti)
            FDecimali.insert(chiave, testo);
        return testo;
    }

    // The municipality's rows as the table would keep them, in the load's order: its row, then its
    // rates, deductions and documents, each kind numbered from 1 in key2. False after reporting a
    // value that a column refuses.
    bool RigheComune(const TComuneLetto& C, const QString& Nome, const QString& Provincia, TRigheComune& Righe) const {
        QByteArrayView ultimo;
        try {
            const size_t larghezza = size_t(FDefinizioni.size());
            std::vector<QVariant> righe(size_t(1 + C.Aliquote + C.Detrazioni + C.Documenti) * larghezza);
            size_t prossima = 0;
            TLettoreValori valori(C.Valori);
            const auto posizione = [](int Posizione, const char* Colonna) {
                if (Posizione < 0)
                    throw EUniError(QStringLiteral("Campo non trovato: ") + QString::fromLatin1(Colonna));
                return Posizione;
            };
            const auto valore = [&](int Posizione, QByteArrayView Utf8, TConversione Conversione, const char* Colonna) {
                return ValoreColonna(Utf8, Conversione, FDefinizioni[posizione(Posizione, Colonna)]);
            };
            // What every row of the municipality repeats, converted once.
            const QVariant key1 = valore(FLette[clKey1], C.Codice.toUtf8(), cvTesto, "key1");
            const QVariant comune = valore(FLette[clComune], Nome.toUtf8(), cvTesto, "comune");
            const QVariant provincia = valore(FLette[clProvincia], Provincia.toUtf8(), cvTesto, "provincia");
            const auto riga = [&](const QVariant& Tiporec, int Key2) {
                QVariant* r = righe.data() + larghezza * prossima++;
                r[FLette[clKey1]] = key1;
                // The place first: a column the table lacks is reported, never looked up.
                const int key2 = posizione(FKey2, "key2");
                r[key2] = Key2Colonna(Key2);
                r[posizione(FLette[clTiporec], "tiporec")] = Tiporec;
                r[FLette[clComune]] = comune;
                r[FLette[clProvincia]] = provincia;
                return r;
            };
            const auto scrivi = [&](QVariant* R, const auto& Colonne, const QList<int>& Posizioni) {
                for (qsizetype i = 0; i < qsizetype(std::size(Colonne)); ++i) {
                    ultimo = valori.ProssimoUtf8();
                    // The place first: a column the table lacks is reported, never looked up.
                    const int p = posizione(Posizioni[i], Colonne[i].Colonna);
                    R[p] = ValoreColonna(ultimo, Colonne[i].Conversione, FDefinizioni[p]);
                }
            };
            const auto tiporec = [&](const char* Tipo) {
                return valore(FLette[clTiporec], QByteArrayView(Tipo), cvTesto, "tiporec");
            };
            QVariant* riga0 = riga(tiporec("C"), C.Posizione);
            scrivi(riga0, ColonneComune, FComune);
            scrivi(riga0, ColonneStatistici, FStatistici);
            const auto tipo = [&](const char* Tipo, int Quante, const auto& Colonne, const QList<int>& Posizioni) {
                const QVariant t = tiporec(Tipo);
                for (int j = 1; j <= Quante; ++j)
                    scrivi(riga(t, j), Colonne, Posizioni);
            };
            tipo("A", C.Aliquote, ColonneAliquota, FAliquota);
            tipo("D", C.Detrazioni, ColonneDetrazione, FDetrazione);
            tipo("P", C.Documenti, ColonneDocumento, FDocumento);
            Righe = TRigheComune(std::move(righe), int(larghezza), FLette);
            return true;
        } catch (...) {
            SegnalaCaricamento(C.Codice, Nome, Provincia, QString::fromUtf8(ultimo));
            return false;
        }
    }

private:
    // A row's key2 as its column keeps it: the same few numbers on every municipality's rows,
    // converted once each.
    QVariant Key2Colonna(int Key2) const {
        constexpr int Tenuti = 64;
        const auto converti = [&] { return ValoreColonna(QByteArrayView(QByteArray::number(Key2)), cvTesto, FDefinizioni[FKey2]); };
        if (Key2 < 0 || Key2 >= Tenuti)
            return converti();
        if (FKey2Convertiti.isEmpty())
            FKey2Convertiti.resize(Tenuti);
        QVariant& v = FKey2Convertiti[Key2];
        if (!v.isValid())
            v = converti();
        return v;
    }

    QList<TDefCampo> FDefinizioni;
    mutable QList<QVariant> FKey2Convertiti;
    mutable QHash<std::pair<quint64, int>, QString> FDecimali;
    std::array<int, clNumeroColonne> FLette{};
    QList<int> FComune, FStatistici, FAliquota, FDetrazione, FDocumento;
    int FKey2 = -1;
};

// A municipality's stored rows, kind by kind in the order of the checks.
using TRigheSalvate = std::array<TRigheComune, 4>;

// The stored rows of the codes, by code in capitals (defined with the checks).
bool LeggiRigheSalvate(const QString& Tabella, const QStringList& Codici, QHash<QString, TRigheSalvate>& Righe);

} // namespace

struct TEstrattoAliquoteImu::TDati {
    // The taxpayers' names by tax code in capitals, "surname - name" (the first row of a code).
    QHash<QString, QString> Nomi;
    TQueryAperta QCfDati;
    TImmobiliPerComune Terreni;
    TImmobiliPerComune Fabbricati;
    TTabellaAperta TAliquote;
    // The rates table's columns, as the loaded rows are written.
    TColonneAliquote Colonne;
    TWaitForm* WaitForm = nullptr;
    // The municipality being checked: its rows as loaded from the extract and as the table holds
    // them, its label, and the kinds of records its merge replaces.
    TRigheComune Caricate;
    TRigheSalvate Salvate;
    QString Etichetta;
    QList<TTipoRecord> DaSostituire;
};

TEstrattoAliquoteImu::TEstrattoAliquoteImu(const QString& ACodiceComuniDaEstrarre, const QString& ANomeTabellaAliquoteImu)
    : D(std::make_unique<TDati>()), FNomeTabellaAliquoteImu(ANomeTabellaAliquoteImu) {
    FCodiceComuniDaEstrarre = ACodiceComuniDaEstrarre.endsWith(u',') ? ACodiceComuniDaEstrarre.chopped(1)
                                                                    : ACodiceComuniDaEstrarre;
    SeparaCodiciComuni(FCodiceComuniDaEstrarre, FCodiciRichiesti, FCodiciScartati);
}

TEstrattoAliquoteImu::~TEstrattoAliquoteImu() {
    if (D)
        FreeWaitForm(D->WaitForm);
}

bool TEstrattoAliquoteImu::ElaboraEstratto() {
    return Elabora({});
}

bool TEstrattoAliquoteImu::ElaboraFileEstratto(const QString& FileName) {
    return Elabora(FileName);
}

bool TEstrattoAliquoteImu::Elabora(const QString& FileEstratto) {
    if (!StartLockOperazione(QString::fromLatin1(LockAggiornaAliquotaImu), QStringLiteral("Aggiornamento tabella aliquota IMU"),
                             true))
        return false;
    const auto fine = qScopeGuard([this] {
        D->TAliquote.Chiudi();
        D->Caricate = {};
        D->Salvate = {};
        D->Terreni.clear();
        D->Fabbricati.clear();
        D->QCfDati.Chiudi();
        FreeWaitForm(D->WaitForm);
        EndLockOperazione(QString::fromLatin1(LockAggiornaAliquotaImu));
        D->Nomi.clear();
    });
    try {
        return Esegui(FileEstratto);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ElaboraEstratto"));
        return false;
    }
}

bool TEstrattoAliquoteImu::Esegui(const QString& FileEstratto) {
    FReport.clear();
    FReportImporti.clear();
    FFilePdfReport.clear();
    FFilePdfImporti.clear();
    FImpostazioni = LeggiImpostazioniAliquoteImu();
    const QString anno = QStringLiteral(" [Anno ") + FAnno + u']';
    const int n = int(FCodiciRichiesti.size());
    TWaitForm*& attesa = D->WaitForm;
    attesa = CreateWaitForm(QStringLiteral("Aggiornamento tabelle aliquote imu in corso... [Anno ") + FAnno + u']');

    QString estratto = FileEstratto;
    if (estratto.isEmpty()) {
        estratto = QDir(PrgConf.Dirs.Temp).filePath(NomeFileEstratto);
        QFile::remove(estratto);
        SetTextWaitForm(attesa, 1, QStringLiteral("Download aliquote IMU di %1 comuni in corso...").arg(n) + anno);
        if (!ScaricaFileXML(estratto, FImpostazioni, FAnno, FProvince, FCodiciRichiesti.join(u','), attesa))
            return false;
        SetTextWaitForm(attesa, 1, QStringLiteral("Download aliquote IMU di %1 comuni completato").arg(n) + anno);
    }

    // The extract is read while the tables below load.
    TLetturaEstratto lettura(estratto, FCodiciRichiesti, std::launch::async);

    const QString indice = QString::fromLatin1(NomeFileResImmobili);
    const auto carica = [&](const char* Titolo, TQueryAperta& Q, const QString& SQL) {
        SetTextWaitForm(attesa, 2, QStringLiteral("Caricamento tabella: ") + QString::fromLatin1(Titolo));
        Q = TQueryAperta(EseguiQuery(SQL));
        if (Q)
            Q->SetFiltroIgnoraMaiuscole(true);
        return bool(Q);
    };
    // Only the columns the change lists choose by and show, of the requested municipalities only,
    // read once into an index by municipality. The definitions index codicecomu, so the engine
    // reaches the requested municipalities' rows through it (the column compares without regard
    // to case, as the filter of the lists did). Ordered by the tax codes in small letters, the
    // order of the column's own comparison, so that the engine sorts the few rows it found
    // instead of walking the whole table in the order of its index on key1.
    const QStringList liste = ListeInCodici(FCodiciRichiesti);
    const auto indicizza = [&](const char* Titolo, const QString& SQL, bool Detrazione, TImmobiliPerComune& Immobili) {
        for (const QString& in : liste) {
            TQueryAperta q;
            if (!carica(Titolo, q, SQL + QStringLiteral(" where codicecomu") + in + QStringLiteral(" order by lower(key1)")))
                return false;
            IndicizzaImmobili(q, Detrazione, Immobili);
        }
        return true;
    };
    const auto nomi = [&](const QString& Anagrafica) {
        TQueryAperta q;
        if (!carica("Anagrafica centrale", q,
                    QStringLiteral("select key1,cogn_rag_s,nome from ") + Anagrafica + QStringLiteral(" order by key1 asc")))
            return false;
        TCampo *key1 = q->FieldByName(QStringLiteral("key1")), *cognome = q->FieldByName(QStringLiteral("cogn_rag_s")),
               *nome = q->FieldByName(QStringLiteral("nome"));
        for (q->First(); !q->Eof(); q->Next()) {
            const QString codice = key1->AsString().toUpper();
            const QString n = nome->AsString();
            if (!D->Nomi.contains(codice))
                D->Nomi.insert(codice, n.isEmpty() ? cognome->AsString() : cognome->AsString() + QStringLiteral(" - ") + n);
        }
        return true;
    };
    const QString anagrafica = GetNomeTabellaDaIdRes(0);
    const QString terreni = GetNomeTabellaDaIdRes(IdResTerreni, 0, indice);
    const QString fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati, 0, indice);
    if (anagrafica.isEmpty() || terreni.isEmpty() || fabbricati.isEmpty())
        return false;
    if (!nomi(anagrafica) ||
        !carica("Comuni", D->QCfDati, QStringLiteral("select key1,comune,prov from tbgen_cfdati15 order by key1 asc")) ||
        !indicizza("Terreni", QStringLiteral("select key1,key2,codicecomu,codaliq,subaliq from ") + terreni, false,
                   D->Terreni) ||
        !indicizza("Fabbricati", QStringLiteral("select key1,key2,codicecomu,codaliq,subaliq,coddetraz from ") + fabbricati,
                   true, D->Fabbricati))
        return false;
    SetTextWaitForm(attesa, 2, QStringLiteral("Caricamento tabella: Aliquote"));
    // Held for the whole merge; the rows are read municipality by municipality, never the whole
    // table.
    D->TAliquote = TTabellaAperta(LockTabella(FNomeTabellaAliquoteImu, {}, false, false, true, true));
    if (!D->TAliquote)
        return false;
    SetTextWaitForm(attesa, 2, QStringLiteral("Creazione tabella: Aliquote XML"));
    {
        TTabellaVirtualeAperta struttura(CreaTabellaVirtualeDaTabella(FNomeTabellaAliquoteImu, true));
        if (!struttura)
            return false;
        D->Colonne = TColonneAliquote(struttura->DefinizioniCampi());
    }
    SetTextWaitForm(attesa, 2, QStringLiteral("Caricamento tabelle di sistema completato"));

    for (const QString& c : FCodiciScartati)
        FReport << QStringLiteral("Codice comune non valido, non richiesto: ") + c;
    if (!FCodiciScartati.isEmpty())
        FReport << QString();
    const qsizetype inizioVariazioni = FReport.size();

    SetTextWaitForm(attesa, 3, QStringLiteral("Caricamento file XML aliquote imu e verifica variazioni in corso..."));
    QList<TComuneLetto> letti;
    if (!lettura.Letti(letti))
        return false;
    // The municipalities are compared and merged block by block: the table's rows of a block are
    // read in one statement, and every kind of a municipality that changed is replaced in one
    // transaction.
    constexpr qsizetype ComuniPerBlocco = 200;
    const TNomiComuni nomiComuni(D->QCfDati, FCodiciRichiesti);
    QStringList caricati, variati;
    bool caricato = true;
    for (qsizetype inizio = 0; inizio < letti.size() && caricato; inizio += ComuniPerBlocco) {
        const qsizetype fine = qMin(letti.size(), inizio + ComuniPerBlocco);
        QStringList blocco;
        for (qsizetype k = inizio; k < fine; ++k)
            blocco << letti[k].Codice;
        QHash<QString, TRigheSalvate> salvate;
        const bool letto = LeggiRigheSalvate(FNomeTabellaAliquoteImu, blocco, salvate);
        for (qsizetype k = inizio; k < fine && caricato; ++k) {
            TComuneLetto comune = std::exchange(letti[k], {});
            const QString& c = comune.Codice;
            SetTextWaitForm(attesa, 5, QStringLiteral("Comune %1 di %2").arg(k + 1).arg(n));
            // A value refused stops the load (the user has been told): the municipalities merged
            // before it are still reported, and the run does not count as done.
            QString nome, provincia;
            nomiComuni.Nome(c, nome, provincia);
            if (!D->Colonne.RigheComune(comune, nome, provincia, D->Caricate)) {
                caricato = false;
                break;
            }
            caricati << c;
            const qsizetype prima = FReport.size();
            FComuneBloccato = false;
            D->Etichetta = c;
            D->DaSostituire.clear();
            if (!letto) {
                FReport << QString() << QStringLiteral("Comune non aggiornato: ") + c;
            } else {
                D->Salvate = salvate.take(c.toUpper());
                CheckVariazioneComune(c);
                if (!FComuneBloccato) {
                    CheckVariazioneAliquota(c);
                    CheckVariazioneDetrazione(c);
                    CheckVariazioneDocumento(c);
                }
                if (!D->DaSostituire.isEmpty())
                    Sostituisci(c);
            }
            if (FReport.size() > prima) {
                variati << c;
                FReport << QString() << Asterischi << QString();
            }
        }
    }
    if (!caricato && caricati.isEmpty())
        return false;
    SetTextWaitForm(attesa, 3, QStringLiteral("Caricamento file XML aliquote imu completato"));

    // The municipalities the extract lacked come first in the report, before the changes.
    SetTextWaitForm(attesa, 4, QStringLiteral("Verifica dei comuni non trovati in corso..."));
    const qsizetype fineVariazioni = FReport.size();
    ElaboraComuniNonTrovati(caricati);
    std::rotate(FReport.begin() + inizioVariazioni, FReport.begin() + fineVariazioni, FReport.end());
    FreeWaitForm(attesa);

    // A run the load cut short is never "completato": its failure has been said.
    if (caricato && FReport.isEmpty())
        ViewMessaggio({QStringLiteral("Aggiornamento tabella aliquote IMU completato"),
                       QStringLiteral("Non sono state trovate variazioni")},
                      {}, mtInformation);
    else if (caricato)
        ViewMessaggioStr(QStringLiteral("Aggiornamento tabella aliquote IMU completato"), {}, mtInformation);

    const QDateTime adesso = Adesso();
    const QString compatta = FormattaDataOraCompatta(false, adesso);
    const QString cartella = PrgConf.Dirs.DocumentiImmobili;
    if (!FReport.isEmpty()) {
        CreaCartellaSeManca(cartella);
        FFilePdfReport = QDir(cartella).filePath(QStringLiteral("EstrattoAliquoteImu_") + compatta + QStringLiteral(".pdf"));
        FReport.prepend(QString());
        FReport.prepend(QStringLiteral("Estratto Aliquote IMU ") + FAnno + QStringLiteral(" del: ") + FormatoDataOra(adesso));
        CreaFileDiReport(FReport, FFilePdfReport);
        if (QFile::exists(FFilePdfReport))
            ApriDocumentoSalvato(FFilePdfReport);
        else
            FFilePdfReport.clear();
    }
    if (!variati.isEmpty()) {
        ElaboraImporti(FReportImporti, variati);
        if (!FReportImporti.isEmpty()) {
            CreaCartellaSeManca(cartella);
            FFilePdfImporti = QDir(cartella).filePath(QStringLiteral("ImportiPerComuneImu_") + compatta + QStringLiteral(".pdf"));
            FReportImporti.prepend(QString());
            FReportImporti.prepend(QStringLiteral("Importi per Comune IMU ") + FAnno + QStringLiteral(" del: ") +
                                   FormatoDataOra(adesso));
            CreaFileDiReport(FReportImporti, FFilePdfImporti);
            if (QFile::exists(FFilePdfImporti))
                ApriDocumentoSalvato(FFilePdfImporti);
            else
                FFilePdfImporti.clear();
        }
    }
    return caricato;
}

// ---------------------------------------------------------------------------------------------
// The checks

namespace {

struct TColonnaConfronto {
    TColonnaLetta Colonna;
    const char* Didascalia;
};

struct TTipoControllo {
    const char* Tiporec;
    const char* Nome; // the routine's name in reports
    const char* Intestazione; // header of a changed record
    const char* Nuovo;        // header of a new record (none for municipalities)
    QList<TColonnaLetta> Identita; // columns that identify a record of the kind
    QList<TColonnaConfronto> Confronti;
};

const TTipoControllo& Controllo(int Tipo) {
    static const TTipoControllo tipi[] = {
        {"C", "CheckVariazioneComune", "Comune variato: ", nullptr, {},
         {{clDataelimin, "Data eliminazione"}, {clDelibera, "Il comune ha deliberato"}, {clMinimo, "Importo minimo"}}},
        {"A", "CheckVariazioneAliquota", "Aliquota variata: ", "Nuova aliquota: ", {clCodaliq, clSubaliq},
         {{clCodaliq, "Codice"}, {clSubaliq, "Sub codice"}, {clAliquota, "Aliquota"}, {clDataelimin, "Data eliminazione"}}},
        {"D", "CheckVariazioneDetrazione", "Detrazione variata: ", "Nuova detrazione: ", {clCoddetraz, clDCodaliq, clDSubaliq},
         {{clCoddetraz, "Codice"}, {clDetrazione, "Detrazione"}, {clDCodaliq, "Codice aliquota"},
          {clDSubaliq, "Sub codice aliquota"}, {clDataelimin, "Data eliminazione"}}},
        {"P", "CheckVariazioneDocumento", "Documento variato: ", "Nuovo documento: ",
         {clPTipo, clPDatadoc, clPNdocum, clPDatapub, clPIdent, clPStato},
         {{clPTipo, "Tipo documento"}, {clPDatadoc, "Data documento"}, {clPNdocum, "Numero documento"},
          {clPDatapub, "Data pubblicazione"}, {clPIdent, "Identificativo"}, {clPStato, "Stato di elaborazione"},
          {clDataelimin, "Data eliminazione"}}},
    };
    return tipi[Tipo];
}

QString RigaDocumento(const TRigheComune& R, int Riga) {
    const QString base = R.Testo(Riga, clPNdocum) + QStringLiteral("; Data doc.=") + R.Testo(Riga, clPDatadoc) +
                         QStringLiteral("; Data pubb.=") + R.Testo(Riga, clPDatapub);
    const QString tipo = R.Testo(Riga, clPTipo).toUpper();
    if (tipo == QLatin1String("D"))
        return QStringLiteral("Delibera numero: ") + base;
    if (tipo == QLatin1String("R"))
        return QStringLiteral("Regolamento numero: ") + base;
    if (tipo == QLatin1String("M"))
        return QStringLiteral("Delibera appr./modif. numero: ") + base;
    return QStringLiteral("Numero: ") + R.Testo(Riga, clPNdocum);
}

QString RigaIdentita(int Tipo, const TRigheComune& R, int Riga) {
    switch (Tipo) {
    case 1:
        return QStringLiteral("Codice: ") + R.Testo(Riga, clCodaliq) + QStringLiteral(" - Sub codice: ") + R.Testo(Riga, clSubaliq);
    case 2:
        return QStringLiteral("Codice: ") + R.Testo(Riga, clCoddetraz) + QStringLiteral(" Codice aliquota: ") +
               R.Testo(Riga, clDCodaliq) + QStringLiteral(" Sub codice aliquota: ") + R.Testo(Riga, clDSubaliq);
    case 3:
        return RigaDocumento(R, Riga);
    default:
        return {};
    }
}

QString Mostra(TColonnaLetta Colonna, const QString& Valore) {
    if (Colonna == clDelibera)
        return Valore.isEmpty() ? QStringLiteral("No") : QStringLiteral("Si");
    if (Colonna == clPStato)
        return DescrizioneStatoDocumento(Valore.trimmed().toInt());
    return Valore;
}

// The municipality's rows of the kind that belong to the check (for rates only the standard ones).
const QList<int>& RigheDelControllo(const TRigheComune& R, int Tipo) {
    std::optional<QList<int>>& fatte = R.DelTipo(Tipo);
    if (fatte)
        return *fatte;
    const QLatin1StringView tiporec(Controllo(Tipo).Tiporec);
    QList<int>& r = fatte.emplace();
    for (int i = 0; i < R.Numero(); ++i)
        if (R.Testo(i, clTiporec).compare(tiporec, Qt::CaseInsensitive) == 0 &&
            (Tipo != 1 || AliquotaStandard(R.Testo(i, clCodaliq))))
            r << i;
    return r;
}

// Writes the rows Quali of Righe (laid out as Colonne) into the table NomeTabella: each row with
// its columns that hold a value, each bound as the table keeps it; the rows that fill the same
// columns one after the other go in one statement (within the engines' limit on bound values), so
// a municipality's ten rates are one insert, prepared once for every municipality.
bool InserisciRighe(const TColonneAliquote& Colonne, const TRigheComune& Righe, const QList<int>& Quali,
                    const QString& NomeTabella) {
    constexpr qsizetype ValoriPerIstruzione = 900;
    QList<int> colonne, presenti;
    QString segnaposti;
    TTestoSQL istruzione;
    int righe = 0;
    const auto scrivi = [&] {
        if (righe == 0)
            return true;
        QStringList nomi;
        for (const int c : std::as_const(colonne))
            nomi << Colonne.Definizioni()[c].Nome;
        istruzione.Testo = QStringLiteral("insert into ") + NomeTabella + QStringLiteral(" (") + nomi.join(u',') +
                           QStringLiteral(") values ") + QStringList(righe, segnaposti).join(u',');
        const bool ok = UniDB->EseguiSQL(istruzione, [&] { return istruzione.Testo; }, {}, true);
        istruzione.Parametri.clear();
        righe = 0;
        return ok;
    };
    for (const int i : Quali) {
        const TRiga riga = Righe.Riga(i);
        presenti.clear();
        for (int c = 0; c < int(riga.size()); ++c)
            if (!riga[c].isNull())
                presenti << c;
        if (presenti != colonne || istruzione.Parametri.size() + presenti.size() > ValoriPerIstruzione) {
            if (!scrivi())
                return false;
            colonne = presenti;
            segnaposti = u'(' + QStringList(presenti.size(), QStringLiteral("?")).join(u',') + u')';
        }
        for (const int c : std::as_const(presenti))
            istruzione.Parametri << Colonne.Parametro(c, riga[c]);
        ++righe;
    }
    return scrivi();
}

// The stored rows of the codes, by code in capitals and kind: of each row its key, its kind and the
// columns its kind's check reads (those it compares and, for the municipality's row, the user's
// flags), so that a row costs what its check needs. A kind is its letter in either case, as the
// checks take it; rows of no kind are left. False when the table could not be read (the user has
// been told).
bool LeggiRigheSalvate(const QString& Tabella, const QStringList& Codici, QHash<QString, TRigheSalvate>& Righe) {
    struct TLettura {
        QList<TColonnaLetta> Colonne; // after key1 and tiporec
        std::array<int, clNumeroColonne> Posizioni;
    };
    static const auto PerTipo = [] {
        std::array<TLettura, std::tuple_size_v<TRigheSalvate>> r;
        for (int t = 0; t < int(r.size()); ++t) {
            TLettura& l = r[size_t(t)];
            for (const TColonnaConfronto& c : Controllo(t).Confronti)
                l.Colonne << c.Colonna;
            if (t == 0) // the municipality's own row
                l.Colonne << clBloccato << clDetrmax << clCheckmin;
            l.Posizioni.fill(-1);
            l.Posizioni[clKey1] = 0;
            l.Posizioni[clTiporec] = 1;
            for (int i = 0; i < l.Colonne.size(); ++i)
                l.Posizioni[l.Colonne[i]] = 2 + i;
        }
        return r;
    }();
    QStringList colonne;
    for (const char* c : NomiColonneLette)
        colonne << QString::fromLatin1(c);
    const QString select = QStringLiteral("select ") + colonne.join(u',') + QStringLiteral(" from ") + Tabella +
                           QStringLiteral(" where key1");
    QHash<QString, std::array<std::vector<QVariant>, std::tuple_size_v<TRigheSalvate>>> valori;
    for (const QString& in : ListeInCodici(Codici)) {
        TQueryAperta q(EseguiQuery(select + in));
        if (!q)
            return false;
        TCampo* key1 = q->Fields(clKey1);
        TCampo* tiporec = q->Fields(clTiporec);
        for (q->First(); !q->Eof(); q->Next()) {
            QVariant k = key1->Value();
            QVariant tipo = tiporec->Value();
            const QString testo = TestoValore(tipo);
            for (int t = 0; t < int(PerTipo.size()); ++t) {
                if (testo.compare(QLatin1StringView(Controllo(t).Tiporec), Qt::CaseInsensitive) != 0)
                    continue;
                std::vector<QVariant>& righe = valori[k.toString().toUpper()][size_t(t)];
                righe.push_back(std::move(k));
                righe.push_back(std::move(tipo));
                for (const TColonnaLetta c : PerTipo[size_t(t)].Colonne)
                    righe.push_back(q->Fields(c)->Value());
                break;
            }
        }
    }
    for (auto i = valori.begin(); i != valori.end(); ++i) {
        TRigheSalvate& r = Righe[i.key()];
        for (size_t t = 0; t < r.size(); ++t)
            r[t] = TRigheComune(std::move((*i)[t]), int(2 + PerTipo[t].Colonne.size()), PerTipo[t].Posizioni);
    }
    return true;
}

} // namespace

bool TEstrattoAliquoteImu::CheckVariazioneComune(const QString& CodiceComune) {
    return CheckVariazione(trComune, CodiceComune);
}
bool TEstrattoAliquoteImu::CheckVariazioneAliquota(const QString& CodiceComune) {
    return CheckVariazione(trAliquota, CodiceComune);
}
bool TEstrattoAliquoteImu::CheckVariazioneDetrazione(const QString& CodiceComune) {
    return CheckVariazione(trDetrazione, CodiceComune);
}
bool TEstrattoAliquoteImu::CheckVariazioneDocumento(const QString& CodiceComune) {
    return CheckVariazione(trDocumento, CodiceComune);
}

bool TEstrattoAliquoteImu::CheckVariazione(TTipoRecord Tipo, const QString& CodiceComune) {
    const TTipoControllo& k = Controllo(Tipo);
    TRigheComune& xml = D->Caricate;
    const TRigheComune& tab = D->Salvate[size_t(Tipo)];
    QString etichetta = CodiceComune;
    try {
        const QList<int> nuove = RigheDelControllo(xml, Tipo);
        if (nuove.isEmpty())
            return true;
        etichetta = CodiceComune + QStringLiteral(" - ") + xml.Testo(nuove.first(), clComune) + QStringLiteral(" - ") +
                    xml.Testo(nuove.first(), clProvincia);
        D->Etichetta = etichetta;
        const QList<int> vecchie = RigheDelControllo(tab, Tipo);
        if (vecchie.isEmpty()) {
            if (Tipo == trComune)
                FReport << QString() << QStringLiteral("Comune aggiunto: ") + etichetta;
            D->DaSostituire << Tipo;
            return true;
        }

        const auto confronta = [&](int Vecchia, int Nuova) {
            bool diverso = false;
            for (const TColonnaConfronto& c : k.Confronti) {
                if (tab.Uguale(Vecchia, xml, Nuova, c.Colonna))
                    continue;
                const QString& vecchio = tab.Testo(Vecchia, c.Colonna);
                const QString& nuovo = xml.Testo(Nuova, c.Colonna);
                diverso = true;
                FReport << QString() << QString::fromLatin1(k.Intestazione) + etichetta;
                if (Tipo != trComune)
                    FReport << RigaIdentita(Tipo, xml, Nuova);
                FReport << QString::fromLatin1(c.Didascalia) +
                               (Tipo == trComune ? QStringLiteral(" : precedente = ") : QStringLiteral(": precedente = ")) +
                               Mostra(c.Colonna, vecchio) + QStringLiteral("; attuale = ") + Mostra(c.Colonna, nuovo);
            }
            return diverso;
        };

        if (Tipo == trComune) {
            const int vecchia = vecchie.first();
            FComuneBloccato = UgualeTesto(tab.Testo(vecchia, clBloccato).trimmed(), QStringLiteral("X"));
            if (FComuneBloccato || !confronta(vecchia, nuove.first()))
                return true;
            if (!ReportTerreni(CodiceComune, {}, {}) || !ReportFabbricati(CodiceComune, {}, {}, {}))
                return false;
            // The user's flags survive the replacement.
            xml.Imposta(nuove.first(), clDetrmax, tab.Valore(vecchia, clDetrmax));
            xml.Imposta(nuove.first(), clCheckmin, tab.Valore(vecchia, clCheckmin));
            D->DaSostituire << Tipo;
            return true;
        }

        bool variato = false;
        for (const int riga : nuove) {
            const auto stessa = [&](int Vecchia) {
                return std::all_of(k.Identita.cbegin(), k.Identita.cend(),
                                   [&](TColonnaLetta c) { return tab.Uguale(Vecchia, xml, riga, c); });
            };
            const auto trovata = std::find_if(vecchie.cbegin(), vecchie.cend(), stessa);
            if (trovata == vecchie.cend()) {
                FReport << QString() << QString::fromLatin1(k.Nuovo) + etichetta << RigaIdentita(Tipo, xml, riga);
                variato = true;
                continue;
            }
            if (!confronta(*trovata, riga))
                continue;
            variato = true;
            bool reportRiusciti = true;
            if (Tipo == trAliquota) {
                const QString& cod = xml.Testo(riga, clCodaliq);
                const QString& sub = xml.Testo(riga, clSubaliq);
                reportRiusciti = ReportTerreni(CodiceComune, cod, sub) && ReportFabbricati(CodiceComune, cod, sub, {});
            } else if (Tipo == trDetrazione) {
                reportRiusciti = ReportFabbricati(CodiceComune, {}, {}, xml.Testo(riga, clCoddetraz));
            } else {
                reportRiusciti = ReportTerreni(CodiceComune, {}, {}) && ReportFabbricati(CodiceComune, {}, {}, {});
            }
            if (!reportRiusciti)
                return false;
        }
        if (variato)
            D->DaSostituire << Tipo;
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QString::fromLatin1(k.Nome),
                                  {QStringLiteral("Codice comune: ") + CodiceComune, QStringLiteral("Comune: ") + etichetta});
        return false;
    }
}

// The municipality's rows of every kind its checks found changed replaced by the loaded ones, all in
// one transaction: a failure leaves all its old rows in place and is reported, and the run goes on.
bool TEstrattoAliquoteImu::Sostituisci(const QString& CodiceComune) {
    QString routine = QString::fromLatin1(Controllo(D->DaSostituire.first()).Nome);
    // The rows of one kind: its old ones deleted (of the rates only the standard ones, their codes
    // decided here on the texts the table holds), the loaded ones written (of the rates only the
    // standard ones).
    const auto sostituisciTipo = [&](TTipoRecord Tipo) {
        const TTipoControllo& k = Controllo(Tipo);
        routine = QString::fromLatin1(k.Nome);
        TTestoSQL cancella{QStringLiteral("delete from ") + FNomeTabellaAliquoteImu + QStringLiteral(" where key1 = ? and tiporec = ?"),
                           {CodiceComune, QString::fromLatin1(k.Tiporec)}};
        if (Tipo == trAliquota) {
            QStringList codici;
            const TRigheComune& salvate = D->Salvate[size_t(Tipo)];
            for (const int riga : RigheDelControllo(salvate, Tipo))
                if (const QString& c = salvate.Testo(riga, clCodaliq); !codici.contains(c))
                    codici << c;
            // No standard rate stored: nothing to delete.
            if (codici.isEmpty())
                cancella.Testo.clear();
            else
                cancella.Testo += QStringLiteral(" and a_codaliq in (") + QStringList(codici.size(), QStringLiteral("?")).join(u',') + u')';
            for (const QString& c : std::as_const(codici))
                cancella.Parametri << c;
        }
        if (!cancella.Testo.isEmpty() && !UniDB->EseguiSQL(cancella, [&] { return cancella.Testo; }, {}, true))
            return false;
        return InserisciRighe(D->Colonne, D->Caricate, RigheDelControllo(D->Caricate, Tipo),
                              FNomeTabellaAliquoteImu);
    };
    bool ok = false;
    try {
        ok = UniDB->InTransazione([&] {
            for (const TTipoRecord t : std::as_const(D->DaSostituire))
                if (!sostituisciTipo(t))
                    return false;
            return true;
        });
    } catch (...) {
        ok = false;
        SegnalaEccezione(routine, QStringLiteral("Codice comune: ") + CodiceComune);
    }
    if (!ok)
        FReport << QString() << QStringLiteral("Comune non aggiornato: ") + D->Etichetta;
    return ok;
}

// The properties of the municipality of that kind with the codes asked (a rate's code and
// sub-code, else a deduction's code, else all), one line each under the title; false after
// reporting a failure under the routine's name with the codes asked and the row reached.
bool TEstrattoAliquoteImu::ElencoImmobili(bool Fabbricati, const QString& CodiceComune, const QString& CodiceAliquota,
                                          const QString& SubCodiceAliquota, const QString& CodiceDetrazione,
                                          const QString& Routine) {
    QString key1, key2, nome;
    try {
        bool titolo = false;
        for (const TImmobileElenco& i : (Fabbricati ? D->Fabbricati : D->Terreni).value(CodiceComune.toUpper())) {
            if (!CodiceAliquota.isEmpty() ? !UgualeCodice(i.CodiceAliquota, CodiceAliquota) ||
                                                !UgualeCodice(i.SubCodiceAliquota, SubCodiceAliquota)
                                          : !CodiceDetrazione.isEmpty() && !UgualeCodice(i.CodiceDetrazione, CodiceDetrazione))
                continue;
            if (!titolo)
                FReport << QString() << (Fabbricati ? QStringLiteral("Elenco fabbricati:") : QStringLiteral("Elenco terreni:"))
                        << QString();
            titolo = true;
            key1 = i.Key1;
            key2 = i.Key2;
            nome = GetCognomeNome(key1);
            FReport << QStringLiteral("Elemento: ") + PadRight(key2, 5, u' ') + QStringLiteral(" - ") + PadRight(key1, 16, u' ') +
                           QStringLiteral(" - ") + nome;
        }
        return true;
    } catch (...) {
        QStringList parametri{QStringLiteral("Codice fiscale: ") + key1, QStringLiteral("Elemento: ") + key2,
                              QStringLiteral("Codice comune: ") + CodiceComune, QStringLiteral("Codice aliquota: ") + CodiceAliquota,
                              QStringLiteral("Sub codice aliquota: ") + SubCodiceAliquota};
        if (Fabbricati)
            parametri << QStringLiteral("Codice detrazione: ") + CodiceDetrazione;
        SegnalaEccezioneParametri(Routine, parametri << QStringLiteral("Valore: ") + nome);
        return false;
    }
}

bool TEstrattoAliquoteImu::ReportTerreni(const QString& CodiceComune, const QString& CodiceAliquota,
                                         const QString& SubCodiceAliquota) {
    return ElencoImmobili(false, CodiceComune, CodiceAliquota, SubCodiceAliquota, {}, QStringLiteral("ReportTerreni"));
}

bool TEstrattoAliquoteImu::ReportFabbricati(const QString& CodiceComune, const QString& CodiceAliquota,
                                            const QString& SubCodiceAliquota, const QString& CodiceDetrazione) {
    return ElencoImmobili(true, CodiceComune, CodiceAliquota, SubCodiceAliquota, CodiceDetrazione,
                          QStringLiteral("ReportFabbricati"));
}

QString TEstrattoAliquoteImu::GetCognomeNome(const QString& CodFisc) {
    // A return key carries its progressive after "_": the registry is keyed by the tax code.
    return D->Nomi.value(CodFisc.section(u'_', 0, 0).toUpper());
}

void TEstrattoAliquoteImu::ElaboraComuniNonTrovati(const QStringList& CodiceComuniEstratti) {
    try {
        int mancanti = 0;
        QSet<QString> estratti;
        for (const QString& c : CodiceComuniEstratti)
            estratti.insert(c.toUpper());
        for (const QString& c : FCodiciRichiesti) {
            if (estratti.contains(c.toUpper()))
                continue;
            if (mancanti++ == 0)
                FReport << QStringLiteral("Lista comuni non estratti") << QString();
            QString comune, prov;
            NomeComune(D->QCfDati, c, comune, prov);
            SetTextWaitForm(D->WaitForm, 5, QStringLiteral("Comune: ") + comune);
            FReport << c + QStringLiteral(" - ") + comune + QStringLiteral(" - ") + prov;
        }
        if (mancanti > 0)
            FReport << QString() << QStringLiteral("Totale comuni: %1").arg(FCodiciRichiesti.size())
                    << QStringLiteral("Totale comuni non estratti: %1").arg(mancanti) << Asterischi;
        SetTextWaitForm(D->WaitForm, 5, {});
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ElaboraComuniNonTrovati"));
    }
}

void TEstrattoAliquoteImu::ElaboraImporti(QStringList& ReportImporti, const QStringList& CodiceComuneImporti) {
    try {
        // The payments of all the municipalities read in few statements, then listed municipality
        // by municipality in the order asked, each one's in the order the table gave them.
        QHash<QString, QStringList> pagatori;
        for (const QString& in : ListeInCodici(CodiceComuneImporti)) {
            TQueryAperta q(EseguiQuery(QStringLiteral("select codicecomu,key1 from ici_2025_bollettino_28 where codicecomu") + in));
            if (!q)
                return;
            TCampo *comune = q->FieldByName(QStringLiteral("codicecomu")), *key1 = q->FieldByName(QStringLiteral("key1"));
            for (q->First(); !q->Eof(); q->Next())
                pagatori[comune->AsString().toUpper()] << key1->AsString();
        }
        for (const QString& c : CodiceComuneImporti) {
            const QStringList chi = pagatori.value(c.toUpper());
            if (chi.isEmpty())
                continue;
            QString comune = QStringLiteral(" Non trovato");
            QString prov;
            NomeComune(D->QCfDati, c, comune, prov);
            ReportImporti << QStringLiteral("Comune: ") + c + QStringLiteral(" - ") + comune + QStringLiteral(" - ") + prov << QString();
            for (const QString& key1 : chi)
                ReportImporti << PadRight(key1, 16, u' ') + QStringLiteral(" - ") + GetCognomeNome(key1);
            ReportImporti << QString();
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ElaboraImporti"));
    }
}

// ---------------------------------------------------------------------------------------------
// Entries

bool EstrattoAliquoteImu(const QString& CodiciComuni, const QString& NomeTabella) {
    try {
        QStringList validi, scartati;
        SeparaCodiciComuni(CodiciComuni, validi, scartati);
        if (validi.isEmpty()) {
            QStringList righe{QStringLiteral("Nessun comune specificato")};
            if (!scartati.isEmpty())
                righe << QStringLiteral("Codici comune non validi: ") + scartati.join(QStringLiteral(", "));
            ViewMessaggio(righe, {}, mtInformation);
            return true;
        }
        TEstrattoAliquoteImu estratto(CodiciComuni, NomeTabella);
        return estratto.ElaboraEstratto();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("EstrattoAliquoteImu"));
        return false;
    }
}

bool AggiornaAliquoteImu(const QStringList& Codici) {
    const QString tabella = QString::fromLatin1(NomeTabellaAliquoteImu);
    QString codici;
    if (Codici.isEmpty())
        GetCodiceComuni({}, tabella, codici);
    else
        codici = JoinStringArray(Codici, QStringLiteral(","));
    return EstrattoAliquoteImu(codici, tabella);
}
