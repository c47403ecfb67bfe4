/*
 * Fetches text and files over HTTP or HTTPS, computes and compares digests, and holds a byte
 * cipher and the check of an unlock code. The blocking functions go through Trasferisci, which
 * turns an asynchronous reply into a plain call and returns an outcome that each caller reduces to
 * its own result. TScaricamentoHttp downloads without blocking: it keeps the reply and the file in
 * fields and tells its end by signals. Both ways write files through QSaveFile, so a target is
 * replaced only at the final commit. The digest, cipher and unlock functions do not depend on the
 * transfers.
 */
#include "framework/LibInternet.h"

#include "framework/LibAggiornamento.h"

#include "framework/LibEccezioni.h"
#include "framework/LibLoginForm.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "platform/Cp1252.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>

#include <utility>

namespace {

constexpr int TimeOutPredefinito = 60000;
constexpr qint64 Blocco = 1024;

// What one synchronous transfer ended with.
struct TEsitoHttp {
    bool Raggiunto = false;  // the server answered with a success status
    // A request for the headers alone has no body; there it means that the reply ended without an
    // error.
    bool Completo = false;   // the whole body arrived
    bool Interrotto = false; // the caller stopped it
    // 0 until a server has answered; any other value is a real HTTP status, error ones included.
    int Stato = 0;
    qint64 Lunghezza = 0; // announced, 0 when none
    qint64 Ricevuti = 0;
    // Stays empty after a stop asked by the callback, which is not a failure to report.
    QString Errore;
};

// Called for each block of up to 1024 bytes; false stops the transfer.
using TPerBlocco = std::function<bool(const QByteArray& Dati, qint64 Ricevuti, qint64 Totale)>;

QString AgenteProgramma() {
    const QString n = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return n.isEmpty() ? QStringLiteral("zov") : n;
}

QUrl UrlConSchema(const QString& Url) {
    QString u = Url.trimmed();
    if (!u.contains(QLatin1String("://")))
        u.prepend(QLatin1String("http://"));
    return QUrl(u);
}

// QNetworkAccessManager takes other schemes too, such as file, whose replies carry no HTTP status,
// and the outcome of a transfer is judged by that status.
bool IndirizzoHttp(const QUrl& Url) {
    const QString schema = Url.scheme().toLower();
    return Url.isValid() && (schema == QLatin1String("http") || schema == QLatin1String("https"));
}

// Always from the server, never from a cache, and the body as sent, so that the announced length
// can be checked against what was received.
QNetworkRequest RichiestaHttp(const QUrl& Url, const QString& Agente, int TimeOut) {
    QNetworkRequest richiesta(Url);
    richiesta.setHeader(QNetworkRequest::UserAgentHeader, Agente);
    richiesta.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    richiesta.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    richiesta.setRawHeader("Pragma", "no-cache");
    richiesta.setRawHeader("Cache-Control", "no-cache");
    // Left to itself Qt may ask for a compressed body and expand it on arrival, and the bytes
    // counted would then differ from Content-Length.
    richiesta.setRawHeader("Accept-Encoding", "identity");
    // This bounds the time in which no byte moves, not the whole transfer, so a slow but steady
    // download can last longer. A TimeOut of 0 or less takes the default of 60 seconds.
    richiesta.setTransferTimeout(TimeOut > 0 ? TimeOut : TimeOutPredefinito);
    return richiesta;
}

// Runs one request to its end on a local event loop, so the caller sees a blocking call as the
// program's routines expect. Only plain HTTP(S) addresses are accepted.
TEsitoHttp Trasferisci(const QUrl& Url, const QString& Agente, int TimeOut, bool SoloIntestazioni,
                       const TPerBlocco& PerBlocco) {
    TEsitoHttp e;
    if (!IndirizzoHttp(Url)) {
        e.Errore = QStringLiteral("Indirizzo non valido: ") + Url.toString();
        return e;
    }
    QNetworkAccessManager rete;
    const QNetworkRequest richiesta = RichiestaHttp(Url, Agente, TimeOut);
    QNetworkReply* r = SoloIntestazioni ? rete.head(richiesta) : rete.get(richiesta);

    QEventLoop ciclo;
    bool intestazioniLette = false;
    auto leggiIntestazioni = [&] {
        if (intestazioniLette)
            return;
        const QVariant stato = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!stato.isValid())
            return;
        // Set before abort(), whose signals can lead back into this lambda.
        intestazioniLette = true;
        e.Stato = stato.toInt();
        e.Raggiunto = e.Stato >= 200 && e.Stato < 300;
        const QVariant l = r->header(QNetworkRequest::ContentLengthHeader);
        e.Lunghezza = l.isValid() ? l.toLongLong() : 0;
        if (!e.Raggiunto) {
            e.Errore = QStringLiteral("HTTP %1 %2")
                           .arg(e.Stato)
                           .arg(r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
            r->abort();
        }
    };
    auto leggiDati = [&] {
        // Data can be handled only once the status is known: the body of an error page must not
        // reach the callback as if it were the file.
        leggiIntestazioni();
        if (!e.Raggiunto || e.Interrotto)
            return;
        // The callback gets the data in pieces and can stop between them: 2500 bytes that arrived
        // together are passed on as 1024, 1024 and 452.
        while (r->bytesAvailable() > 0) {
            const QByteArray dati = r->read(Blocco);
            e.Ricevuti += dati.size();
            if (PerBlocco && !PerBlocco(dati, e.Ricevuti, e.Lunghezza)) {
                e.Interrotto = true;
                r->abort();
                return;
            }
        }
    };
    // The loop is the context object of these connections. Being declared after rete, it is
    // destroyed first, so the lambdas, which refer to local variables, are disconnected before the
    // reply is torn down.
    QObject::connect(r, &QNetworkReply::metaDataChanged, &ciclo, leggiIntestazioni);
    QObject::connect(r, &QNetworkReply::readyRead, &ciclo, leggiDati);
    QObject::connect(r, &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
    // A reply already finished would not emit finished() again, and the loop would then have
    // nothing to end it. Clicks and keys are held back while it runs, so the user cannot start
    // another command in the middle of a call that looks blocking.
    if (!r->isFinished())
        ciclo.exec(QEventLoop::ExcludeUserInputEvents);
    // Picks up what arrived together with the end of the reply, and the headers too if no signal
    // has brought them yet.
    leggiDati();

    // Without a status the network error is the only explanation. An error status has already left
    // its own text, which the cancellation message of the aborted reply must not replace.
    if (!intestazioniLette && e.Errore.isEmpty())
        e.Errore = r->errorString();
    else if (e.Raggiunto && !e.Interrotto) {
        // A reply that ends cleanly is still refused when it is short: 900 bytes out of 1000
        // announced is an error. When no length was announced it is 0 and this check is skipped.
        if (r->error() != QNetworkReply::NoError)
            e.Errore = r->errorString();
        else if (!SoloIntestazioni && e.Lunghezza > 0 && e.Ricevuti != e.Lunghezza)
            e.Errore = QStringLiteral("Ricevuti %1 byte su %2").arg(e.Ricevuti).arg(e.Lunghezza);
        else
            e.Completo = true;
    }
    r->deleteLater();
    return e;
}

void MostraErroreDownload(const QString& Testo, const QString& Errore, const QStringList& Righe) {
    QStringList righe{Testo, QStringLiteral("Errore: ") + Errore};
    if (!Righe.isEmpty())
        righe << Righe.join(QLatin1String("\r\n"));
    ViewMessaggio(righe, QString(), mtError);
}

// The product is computed in 32 unsigned bits, where overflow simply wraps, and the low 16 bits
// are kept. CriptaByte and DecriptaByte must both step the key through here, or their keys would
// drift apart.
quint16 ProssimaChiaveInternet(quint8 ByteCifrato, quint16 K) {
    return quint16((quint32(ByteCifrato) + K) * 65476u + 79461u);
}

} // namespace

bool VerificaConnessioneInternet(const QString& Url) {
    try {
        // Only the installation's own update host is ever asked; without one nothing is contacted.
        const QString u = Url.isEmpty() ? IndirizzoAggiornamenti(QStringLiteral("/")) : Url;
        if (u.isEmpty())
            return false;
        QString conSchema = u;
        if (!u.toLower().contains(QLatin1String("http://")) &&
            !u.toLower().contains(QLatin1String("https://")))
            conSchema.prepend(QLatin1String("http://"));
        const TEsitoHttp e = Trasferisci(QUrl(conSchema), QStringLiteral("InetURL:/1.0"), 2000, true, {});
        // Any answer proves the connection, a 404 included, so the status is tested and not
        // Raggiunto.
        return e.Stato > 0;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("VerificaConnessioneInternet"),
                                  {QStringLiteral("Url: ") + Url});
        return false;
    }
}

QString HTTPReadString(const QString& Url, int TimeOut) {
    if (Url.isEmpty())
        return {};
    try {
        QByteArray corpo;
        const TEsitoHttp e = Trasferisci(UrlConSchema(Url), AgenteProgramma(), TimeOut, false,
                                         [&](const QByteArray& d, qint64, qint64) {
                                             corpo += d;
                                             return true;
                                         });
        // An empty result stands for a failed transfer as well as for an empty body; DownloadURL
        // tells the two apart by its return value.
        return e.Completo ? TestoDaByte(corpo) : QString();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("HTTPReadString"), {QStringLiteral("Url: ") + Url});
        return {};
    }
}

bool DownloadURL(const QString& Url, QString& Result) {
    Result.clear();
    try {
        // Blocks are kept whole: zero bytes are data, not the end of a block.
        QByteArray corpo;
        const TEsitoHttp e = Trasferisci(UrlConSchema(Url), QStringLiteral("MyApp"), 0, false,
                                         [&](const QByteArray& d, qint64, qint64) {
                                             corpo += d;
                                             return true;
                                         });
        // Result was cleared at the start, so after a failure the caller finds it empty and never
        // half a body.
        if (!e.Completo)
            return false;
        Result = DecodificaCp1252(corpo);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("DownloadURL"), {QStringLiteral("Url: ") + Url});
        Result.clear();
        return false;
    }
}

qint64 GetDimensioneFileURL(const QString& Url) {
    try {
        const TEsitoHttp e = Trasferisci(UrlConSchema(Url), AgenteProgramma(), 0, true, {});
        // 0 covers an error status, a server that cannot be reached and a reply that announces no
        // length, so a caller cannot take it as proof of an empty file.
        return e.Raggiunto ? e.Lunghezza : 0;
    } catch (...) {
        return 0;
    }
}

// Messages: "Impossibile raggiungere il sito web" when the server cannot be reached or answers with
// an error status, "Impossibile leggere dal sito web" when the transfer breaks or arrives short; an
// interruption by the callback shows nothing. The body goes to a temporary file beside the target,
// renamed over it only when complete.
bool GetInetFileURL(const QString& Url, const QString& NomeFile, const TProgressoDownload& Progresso,
                    const QStringList& Righe) {
    try {
        QSaveFile file(NomeFile);
        // With the fallback on, QSaveFile could write straight into the target when it cannot
        // create its temporary file, and a broken transfer would then ruin the old copy. With it
        // off, open fails instead.
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly)) {
            MostraErroreDownload(QStringLiteral("Impossibile scrivere il file: ") + NomeFile,
                                 file.errorString(), Righe);
            return false;
        }
        bool erroreScrittura = false;
        const TEsitoHttp e = Trasferisci(UrlConSchema(Url), AgenteProgramma(), 0, false,
                                         [&](const QByteArray& d, qint64 n, qint64 t) {
                                             if (file.write(d) != d.size()) {
                                                 erroreScrittura = true;
                                                 return false;
                                             }
                                             // Only -1 from the callback stops the download; other
                                             // values let it go on, and without a callback it runs
                                             // to the end.
                                             return !Progresso || Progresso(NomeFile, n, t) != -1;
                                         });
        // A failed write also stops the transfer by returning false, so Interrotto is set in that
        // case too. It has to be tested first, or a full disk would pass for a silent interruption
        // by the caller.
        if (erroreScrittura) {
            file.cancelWriting();
            MostraErroreDownload(QStringLiteral("Impossibile scrivere il file: ") + NomeFile,
                                 file.errorString(), Righe);
            return false;
        }
        if (e.Interrotto) {
            file.cancelWriting();
            return false;
        }
        if (!e.Completo) {
            file.cancelWriting();
            MostraErroreDownload(e.Raggiunto ? QStringLiteral("Impossibile leggere dal sito web")
                                             : QStringLiteral("Impossibile raggiungere il sito web"),
                                 e.Errore, Righe);
            return false;
        }
        // The target changes only here. Every earlier return leaves the previous file as it was.
        if (!file.commit()) {
            MostraErroreDownload(QStringLiteral("Impossibile scrivere il file: ") + NomeFile,
                                 file.errorString(), Righe);
            return false;
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetInetFileURL"),
                                  {QStringLiteral("Url: ") + Url, QStringLiteral("Nome file: ") + NomeFile});
        return false;
    }
}

QString GetNomeFileDaURL(const QString& Url) {
    // "cartella/file.zip" gives "file.zip", a text without "/" is returned whole, and one that
    // ends with "/" gives an empty name.
    const qsizetype p = Url.lastIndexOf(QLatin1Char('/'));
    return p < 0 ? Url : Url.mid(p + 1);
}

TScaricamentoHttp::TScaricamentoHttp(QObject* Parent)
    : QObject(Parent), FRete(new QNetworkAccessManager(this)) {}

TScaricamentoHttp::~TScaricamentoHttp() {
    Annulla();
}

// FRisposta is cleared before Fine emits the outcome, so a receiver of those signals already sees
// false here and may call Avvia again.
bool TScaricamentoHttp::Attivo() const {
    return FRisposta != nullptr;
}

void TScaricamentoHttp::Avvia(const QString& Url, const QString& NomeFile) {
    // A download still running is dropped without any outcome signal, and its reply can no longer
    // write into the fields reset below.
    Annulla();
    FStato = 0;
    FLunghezza = 0;
    FRicevuti = 0;
    FErroreScrittura.clear();
    const QUrl u = UrlConSchema(Url);
    FFile = std::make_unique<QSaveFile>(NomeFile);
    FFile->setDirectWriteFallback(false);
    // Failures found before the request are told from the event loop, like every other outcome,
    // so that the caller's window is already waiting for them.
    QString errore;
    if (!IndirizzoHttp(u))
        errore = QStringLiteral("Indirizzo non valido: ") + Url;
    else if (!FFile->open(QIODevice::WriteOnly))
        errore = QStringLiteral("Impossibile scrivere il file: ") + NomeFile + QStringLiteral(" (") +
                 FFile->errorString() + u')';
    if (!errore.isEmpty()) {
        FFile.reset();
        // With this as its context the timer does not fire once the object has been destroyed.
        // Attivo stays false while the message is waiting, since no request was made.
        QTimer::singleShot(0, this, [this, errore] { Q_EMIT Errore(-1, errore); });
        return;
    }
    FRisposta = FRete->get(RichiestaHttp(u, AgenteProgramma(), 0));
    connect(FRisposta, &QNetworkReply::metaDataChanged, this, &TScaricamentoHttp::LeggiIntestazioni);
    connect(FRisposta, &QNetworkReply::readyRead, this, &TScaricamentoHttp::LeggiDati);
    connect(FRisposta, &QNetworkReply::finished, this, &TScaricamentoHttp::Fine);
}

void TScaricamentoHttp::Annulla() {
    if (FRisposta) {
        // The field is cleared and the signals are disconnected before abort(), which would
        // otherwise reach Fine and report a cancelled download as a failure. With nothing running
        // the method does no harm.
        QNetworkReply* r = std::exchange(FRisposta, nullptr);
        disconnect(r, nullptr, this, nullptr);
        r->abort();
        r->deleteLater();
    }
    if (FFile)
        FFile->cancelWriting();
    FFile.reset();
}

void TScaricamentoHttp::LeggiIntestazioni() {
    // A status other than 0 marks the headers as already read, so the method can be called from
    // several places and acts once.
    if (FStato != 0 || !FRisposta)
        return;
    const QVariant stato = FRisposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!stato.isValid())
        return;
    FStato = stato.toInt();
    const QVariant l = FRisposta->header(QNetworkRequest::ContentLengthHeader);
    FLunghezza = l.isValid() ? l.toLongLong() : 0;
    // The abort leads to finished() and so to Fine, which picks the signal to emit from the status
    // stored just above.
    if (FStato < 200 || FStato >= 300)
        FRisposta->abort();
}

void TScaricamentoHttp::LeggiDati() {
    LeggiIntestazioni();
    // FRisposta is tested after the headers, since a bad status aborts the reply and Fine may
    // already have run and cleared it. After a failed write the rest of the data is ignored.
    if (!FRisposta || FStato < 200 || FStato >= 300 || !FErroreScrittura.isEmpty())
        return;
    const QByteArray dati = FRisposta->readAll();
    if (dati.isEmpty())
        return;
    if (FFile->write(dati) != dati.size()) {
        // The text is stored before abort(), because Fine can run during that call and recognises
        // a write failure by this field.
        FErroreScrittura = FFile->errorString();
        FRisposta->abort();
        return;
    }
    FRicevuti += dati.size();
    // This stays the last statement: a receiver may call Annulla, which destroys FFile and clears
    // FRisposta.
    Q_EMIT Progresso(FRicevuti, FLunghezza);
}

// Needs FFile to be set. Fine calls it before emitting a failure, so the temporary file is gone
// and the object is free for a new Avvia when the receiver is told.
void TScaricamentoHttp::Scarta() {
    FFile->cancelWriting();
    FFile.reset();
}

void TScaricamentoHttp::Fine() {
    if (!FRisposta)
        return;
    // Data may still be unread when the reply ends; without this call the last piece would be lost
    // and the length check would fail.
    LeggiDati();
    if (!FRisposta) // cancelled by a receiver of the last progress
        return;
    QNetworkReply* r = std::exchange(FRisposta, nullptr);
    r->deleteLater();
    // Built now because Scarta destroys FFile, and the file name with it.
    const QString scrittura = QStringLiteral("Impossibile scrivere il file: ") + FFile->fileName();
    // The order of the tests matters. A failed write and a bad status both abort the reply, so
    // r->error() is set in those cases as well and would hide the real cause if it were read
    // first. The length is compared only after a clean end, and the commit comes last.
    if (!FErroreScrittura.isEmpty()) {
        Scarta();
        Q_EMIT Errore(-1, scrittura + QStringLiteral(" (") + FErroreScrittura + u')');
    } else if (FStato == 0) {
        // Status 0 means that no HTTP answer ever came, which is told as a failed connection and
        // not as an error of the server.
        Scarta();
        Q_EMIT ConnessioneFallita(r->errorString());
    } else if (FStato == 404 || FStato == 410) {
        Scarta();
        Q_EMIT NonTrovato();
    } else if (FStato < 200 || FStato >= 300) {
        Scarta();
        Q_EMIT Errore(FStato, r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (r->error() != QNetworkReply::NoError) {
        Scarta();
        Q_EMIT Errore(int(r->error()), r->errorString());
    } else if (FLunghezza > 0 && FRicevuti != FLunghezza) {
        Scarta();
        Q_EMIT Errore(-1, QStringLiteral("Ricevuti %1 byte su %2").arg(FRicevuti).arg(FLunghezza));
    } else if (!FFile->commit()) {
        const QString errore = FFile->errorString();
        FFile.reset();
        Q_EMIT Errore(-1, scrittura + QStringLiteral(" (") + errore + u')');
    } else {
        FFile.reset();
        Q_EMIT Completato();
    }
}

QString GetSHA256File(const QString& NomeFile) {
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    // The file is read through to its end by the digest object, and a read error gives an empty
    // text, not the digest of a part. A good result is 64 lower-case hexadecimal digits.
    if (!h.addData(&f))
        return {};
    return QString::fromLatin1(h.result().toHex());
}

bool VerificaSHA256File(const QString& NomeFile, const QString& Pubblicata) {
    // Blanks and upper case in the published digest are evened out, because the computed one is in
    // lower case. An empty one never passes, and neither does a file that cannot be read.
    const QString attesa = Pubblicata.trimmed().toLower();
    if (attesa.isEmpty())
        return false;
    const QString calcolata = GetSHA256File(NomeFile);
    return !calcolata.isEmpty() && calcolata == attesa;
}

QString GetMD5Stringa(const QString& Testo) {
    // The digest depends on the encoding: "è" is hashed as the single byte E8, where UTF-8 would
    // give two bytes and another result.
    return QString::fromLatin1(
        QCryptographicHash::hash(CodificaCp1252(Testo), QCryptographicHash::Md5).toHex());
}

// Each byte is combined by XOR with the high byte of a running key, and the encrypted byte then
// feeds the next key. The first key 52874 has 206 as its high byte, so "A" (65) becomes 143 and
// the next key is 44169. The result is as long as the input.
QByteArray CriptaByte(const QByteArray& Dati) {
    QByteArray r(Dati.size(), Qt::Uninitialized);
    quint16 k = 52874;
    for (qsizetype i = 0; i < Dati.size(); ++i) {
        const quint8 out = quint8(Dati[i]) ^ quint8(k >> 8);
        r[i] = char(out);
        k = ProssimaChiaveInternet(out, k);
    }
    return r;
}

QByteArray DecriptaByte(const QByteArray& Dati) {
    QByteArray r(Dati.size(), Qt::Uninitialized);
    quint16 k = 52874;
    for (qsizetype i = 0; i < Dati.size(); ++i) {
        const quint8 in = quint8(Dati[i]);
        r[i] = char(in ^ quint8(k >> 8));
        // The key advances on the encrypted byte, here the input, so the sequence of keys matches
        // that of CriptaByte: 143 XOR 206 gives back 65, and 143 leads again to 44169.
        k = ProssimaChiaveInternet(in, k);
    }
    return r;
}

QString CriptaStringa(const QString& Testo) {
    // Encryption can produce any byte value, and DecriptaStringa recovers the text only if
    // encoding undoes this decoding for each byte produced.
    return DecodificaCp1252(CriptaByte(CodificaCp1252(Testo)));
}

QString DecriptaStringa(const QString& Testo) {
    return DecodificaCp1252(DecriptaByte(CodificaCp1252(Testo)));
}

// The answer is derived with a key kept in the machine's settings (never built into the program):
// the first eight decimal digits drawn from HMAC-SHA256 of the code. Without a key no answer fits.
QString CalcolaCodiceSblocco(const QString& Codice) {
    const QString chiave = ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\Sblocco"),
                                         QStringLiteral("Chiave"), QString(), true);
    if (chiave.isEmpty())
        return {};
    const QByteArray mac =
        QMessageAuthenticationCode::hash(Codice.toUtf8(), chiave.toUtf8(), QCryptographicHash::Sha256);
    QString r;
    // Each digit is a byte of the digest modulo 10, so 215 gives "5". The cast to quint8 matters
    // where char is signed: the same byte would be -41 and give no digit.
    for (int i = 0; i < 8; ++i)
        r += QChar(u'0' + quint8(mac[i]) % 10);
    return r;
}

bool VerificaCodiceSblocco() {
    try {
        // The upper bound is excluded, so the code has exactly eight digits and never starts with
        // 0. A new one is drawn at each call, and the answer must be computed for that code.
        const QString codice = QString::number(QRandomGenerator::global()->bounded(10000000, 100000000));
        const QString risposta = OpenImpPasswordForm(codice).trimmed();
        // An empty answer ends without a message, while a wrong one is told to the user.
        if (risposta.isEmpty())
            return false;
        const QString atteso = CalcolaCodiceSblocco(codice);
        // A missing key gives an empty expected code and ends in the same message as a wrong
        // answer.
        if (atteso.isEmpty() || risposta != atteso) {
            ViewMessaggioStr(QStringLiteral("Codice non valido"), QString(), mtInformation);
            return false;
        }
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("VerificaCodiceSblocco"), QString());
        return false;
    }
}
