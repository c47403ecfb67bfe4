#pragma once

// Internet access (connectivity check, reading a page, downloading a file with progress and
// interruption, the announced size of a file), the MD5 digest of a text, the program's reversible
// scrambling of short texts and the service-unlock challenge.
//
// Every transfer checks the HTTP status and the announced length: an error page is never taken for
// the content, and a file is kept only when it arrived whole.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Progress of a download: target file, bytes received so far, length announced by the server (0
// when it announces none). Answering -1 interrupts the download.
using TProgressoDownload = std::function<int(const QString& NomeFile, qint64 Ricevuti, qint64 Totale)>;

// True when the address answers (any HTTP status). An empty address tries a well-known public site.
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
