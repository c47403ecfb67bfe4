#pragma once

// The download window of a program update ("Download in corso..."): the transfer runs while the
// window waits, with its size, bytes received, rate and times; "Interrompi" (or Esc, or closing)
// asks before it stops. A file that did not arrive whole, or whose SHA-256 is not the published
// one, is deleted; a good one is queued in PrgConf.LastCommandBeforeExit. At most one exists.

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class TScaricamentoHttp;

class TAggiornForm : public QDialog {
    Q_OBJECT
public:
    explicit TAggiornForm(QWidget* Parent = nullptr);
    // Cancels a download that did not end well and deletes its file.
    ~TAggiornForm() override;

    QString NomeFile; // full path of the target
    QString Url;
    QString SHA256;   // published digest of the file
    bool Errore = false;
    bool DownloadCompletato = false;

    TScaricamentoHttp* WebCopy1;
    QProgressBar* ProgressBar1;
    QLabel* LabelFileName;
    QLabel* LabelDirDestinazione;
    QLabel* LabelFileSize;
    QLabel* LabelDownloaded;
    QLabel* LabelTranfertRate;
    QLabel* LabelEstimateTimeLeft;
    QLabel* LabelTimeLeft;
    QPushButton* ButtonStop;

    // Starts the transfer of Url into NomeFile; its events reach the handlers below.
    void AvviaDownload();

    void ButtonStopClick();
    void WebCopy1CopyProgress(qint64 Totale, qint64 Ricevuti);
    void WebCopy1CopyDone();
    void WebCopy1ConnectError();
    void WebCopy1URLNotFound();
    void WebCopy1ErrorInfo(int Codice, const QString& Testo);

    // Every close (the button, Esc, the title bar) passes here: true when the window may close.
    bool FormCloseQuery();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* Evento) override;

private:
    void AnnullaDownload();
    // Shows an error of the transfer (unless one was already shown) and gives up.
    void ErroreDownload(const QStringList& Righe);

    QElapsedTimer FCronometro;
};

// The open download window; nullptr when none.
extern TAggiornForm* AggiornForm;
