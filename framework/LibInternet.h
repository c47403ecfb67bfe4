#pragma once

// Internet access (connectivity check, reading a page, downloading a file with progress and
// interruption, the announced size of a file), the MD5 digest of a text, the program's reversible
// scrambling of short texts and the service-unlock challenge.
//
// Every transfer checks the HTTP status and the announced length: an error page is never taken for
// the content, and a file is kept only when it arrived whole.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// Progress of a download: target file, bytes received so far, length announced by the server (0
// when it announces none). Answering -1 interrupts the download.
using TProgressoDownload = std::function<int(const QString& NomeFile, qint64 Ricevuti, qint64 Totale)>;

// True when the address answers (any HTTP status). An empty address tries the installation's update
// host; without one nothing is contacted and the answer is false.
bool VerificaConnessioneInternet(const QString& Url = {});
// The text of the page (byte-order mark, else Windows-1252); empty for an empty address, an error
// status or a failed transfer. TimeOut in milliseconds of silence, 0 for the default.
QString HTTPReadString(const QString& Url, int TimeOut = 0);
// The whole answer as single-byte text, zero bytes included; false (and an empty result) when the
// address cannot be reached, the status is an error or the transfer is cut short.
bool DownloadURL(const QString& Url, QString& Result);
// The "Content-Length" the server announces; 0 when it announces none or cannot be reached.
qint64 GetDimensioneFileURL(const QString& Url);
// Downloads into NomeFile; see the implementation for the messages. On any failure or interruption
// the target is left as it was before the call.
bool GetInetFileURL(const QString& Url, const QString& NomeFile, const TProgressoDownload& Progresso = {},
                    const QStringList& Righe = {});
// The text after the last '/' (the whole address when it has none).
QString GetNomeFileDaURL(const QString& Url);

// A download that goes on while the event loop turns, so that the window showing it stays live.
// The body goes to a temporary file beside the target, renamed over it only when it arrived whole
// and of the announced length; on any failure or cancellation the target is left as it was. Its
// signals arrive on the thread that started it, one outcome per download.
class TScaricamentoHttp : public QObject {
    Q_OBJECT
public:
    explicit TScaricamentoHttp(QObject* Parent = nullptr);
    ~TScaricamentoHttp() override;

    // Starts the download (a running one is cancelled first). An address without a scheme gets
    // "http://".
    void Avvia(const QString& Url, const QString& NomeFile);
    // Stops the download without any further signal.
    void Annulla();
    bool Attivo() const;

Q_SIGNALS:
    // Bytes received so far and the length announced (0 when none).
    void Progresso(qint64 Ricevuti, qint64 Totale);
    void Completato();
    // The server could not be reached (no answer at all).
    void ConnessioneFallita(const QString& Errore);
    // The server answered that the file is not there (404 or 410).
    void NonTrovato();
    // Any other failure: an error status (its code), a broken or short transfer, a target that
    // cannot be written (code -1).
    void Errore(int Codice, const QString& Testo);

private:
    void LeggiIntestazioni();
    void LeggiDati();
    void Fine();
    // Drops the temporary file: the target stays as it was.
    void Scarta();

    QNetworkAccessManager* FRete;
    QNetworkReply* FRisposta = nullptr;
    std::unique_ptr<QSaveFile> FFile;
    int FStato = 0;
    qint64 FLunghezza = 0;
    qint64 FRicevuti = 0;
    QString FErroreScrittura;
};

// SHA-256 of the file's bytes, 64 lower-case hexadecimal digits; empty when it cannot be read.
QString GetSHA256File(const QString& NomeFile);
// True when the file's SHA-256 is the published one (hexadecimal, any case, blanks around
// ignored); false when nothing is published or the file cannot be read.
bool VerificaSHA256File(const QString& NomeFile, const QString& Pubblicata);

// MD5 of the text's Windows-1252 bytes, 32 lower-case hexadecimal digits.
QString GetMD5Stringa(const QString& Testo);

// The byte-wise scrambling with a running 16-bit key; the output has as many bytes as the input.
QByteArray CriptaByte(const QByteArray& Dati);
QByteArray DecriptaByte(const QByteArray& Dati);
// The same on text: the text's Windows-1252 bytes are scrambled and returned as text of the same
// bytes (one character per byte), so every byte value survives a round trip.
QString CriptaStringa(const QString& Testo);
QString DecriptaStringa(const QString& Testo);

// The answer expected for an identification code of the service-unlock challenge.
QString CalcolaCodiceSblocco(const QString& Codice);
// Draws an 8-digit identification code, asks for the answer and checks it. An empty answer gives
// false silently; a wrong one shows "Codice non valido".
bool VerificaCodiceSblocco();
