/*
 * Runs the download of an update file in a dialog and decides what is left behind when it ends.
 * The caller fills NomeFile, Url and SHA256, then calls AvviaDownload(); from there the signals of
 * WebCopy1 drive the labels, the bar and the end of the window. Two flags carry the outcome:
 * DownloadCompletato says that the transfer is over, Errore that it failed or was stopped. The
 * file is kept only when the first is true and the second false; otherwise the destructor deletes
 * it.
 */
#include "framework/LibAggiornForm.h"

#include "framework/LibAggiornamento.h"
#include "framework/LibControlli.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QStyle>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

TAggiornForm* AggiornForm = nullptr;

namespace {

const QString CaptionDownload = QStringLiteral("Download in corso...");

// Kilobytes with one decimal and the program's decimal comma.
QString Kb(qint64 Byte) {
    // QString::number() writes a point whatever the locale, and no group separators, so the
    // replacement touches just the decimal one: 1536 bytes give "1,5".
    return QString::number(double(Byte) / 1024.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Durata(qint64 Secondi) {
    // QTime wraps at midnight, so the seconds stop at 86399 (23:59:59); without the limit 90000
    // seconds would read as one hour.
    return FormatoOra(QTime(0, 0).addSecs(int(std::clamp<qint64>(Secondi, 0, 86399))));
}

} // namespace

TAggiornForm::TAggiornForm(QWidget* Parent) : QDialog(Parent), WebCopy1(new TScaricamentoHttp(this)) {
    setObjectName(QStringLiteral("AggiornForm"));
    setWindowTitle(CaptionDownload);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    auto* l = new QVBoxLayout(this);
    LabelFileName = NuovaEtichetta(this, l, QStringLiteral("LabelFileName"));
    LabelDirDestinazione = NuovaEtichetta(this, l, QStringLiteral("LabelDirDestinazione"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    l->addWidget(ProgressBar1);
    LabelFileSize = NuovaEtichetta(this, l, QStringLiteral("LabelFileSize"));
    LabelDownloaded = NuovaEtichetta(this, l, QStringLiteral("LabelDownloaded"));
    LabelTranfertRate = NuovaEtichetta(this, l, QStringLiteral("LabelTranfertRate"));
    LabelEstimateTimeLeft = NuovaEtichetta(this, l, QStringLiteral("LabelEstimateTimeLeft"));
    LabelTimeLeft = NuovaEtichetta(this, l, QStringLiteral("LabelTimeLeft"));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    l->addLayout(pulsanti);
    ButtonStop = NuovoPulsante(this, pulsanti, QStringLiteral("ButtonStop"), QStringLiteral("Interrompi"));
    ButtonStop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    setMinimumWidth(480);

    connect(ButtonStop, &QPushButton::clicked, this, &TAggiornForm::ButtonStopClick);
    connect(WebCopy1, &TScaricamentoHttp::Progresso, this,
            [this](qint64 Ricevuti, qint64 Totale) { WebCopy1CopyProgress(Totale, Ricevuti); });
    connect(WebCopy1, &TScaricamentoHttp::Completato, this, &TAggiornForm::WebCopy1CopyDone);
    connect(WebCopy1, &TScaricamentoHttp::ConnessioneFallita, this, &TAggiornForm::WebCopy1ConnectError);
    connect(WebCopy1, &TScaricamentoHttp::NonTrovato, this, &TAggiornForm::WebCopy1URLNotFound);
    connect(WebCopy1, &TScaricamentoHttp::Errore, this, &TAggiornForm::WebCopy1ErrorInfo);
    AggiornForm = this;
}

TAggiornForm::~TAggiornForm() {
    // A failed download can leave both flags true, so DownloadCompletato alone does not prove
    // success. WebCopy1 is a child object and still exists here; it is stopped before its file is
    // removed.
    if (Errore || !DownloadCompletato) {
        WebCopy1->Annulla();
        if (!NomeFile.isEmpty())
            QFile::remove(NomeFile);
        // The queue must not name a file that has just been deleted.
        PrgConf.LastCommandBeforeExit.clear();
    }
    if (AggiornForm == this)
        AggiornForm = nullptr;
}

void TAggiornForm::AvviaDownload() {
    // WebCopy1CopyProgress() reads this clock, so it starts before the transfer does.
    FCronometro.start();
    WebCopy1->Avvia(Url, NomeFile);
}

void TAggiornForm::ButtonStopClick() {
    if (!Errore)
        reject();
}

void TAggiornForm::WebCopy1CopyProgress(qint64 Totale, qint64 Ricevuti) {
    // The bar counts kilobytes once the file no longer fits its integer range.
    const qint64 scala = Totale > std::numeric_limits<int>::max() ? 1024 : 1;
    // A file of 3221225472 bytes exceeds an int and is counted as 3145728 kilobytes. A total of 0
    // gives the range 0 to 0, which QProgressBar shows as a busy indicator.
    ProgressBar1->setRange(0, int(Totale / scala));
    ProgressBar1->setValue(int(qMin(Ricevuti, Totale > 0 ? Totale : Ricevuti) / scala));
    LabelFileSize->setText(QStringLiteral("Dimensione file: ") + Kb(Totale) + QStringLiteral(" Kb"));
    LabelDownloaded->setText(QStringLiteral("Ricevuti: ") + Kb(Ricevuti) + QStringLiteral(" Kb:"));
    const qint64 secondi = FCronometro.elapsed() / 1000;
    // The average since the start, in whole seconds; during the first second the bytes received
    // stand in for the rate, which avoids a division by zero.
    const qint64 velocita = secondi > 0 ? Ricevuti / secondi : Ricevuti;
    LabelTranfertRate->setText(QStringLiteral("Velocità di trasferimento: ") +
                               FormatByteSize(quint64(velocita)) + QStringLiteral("/s"));
    // With 3000000 of 12000000 bytes after 3 seconds the rate is 1000000 and 9 seconds remain. A
    // total of 0 or a zero rate gives 0.
    const qint64 restanti = velocita > 0 && Totale > Ricevuti ? (Totale - Ricevuti) / velocita : 0;
    LabelEstimateTimeLeft->setText(QStringLiteral("Tempo stimato: ") + Durata(restanti));
    LabelTimeLeft->setText(QStringLiteral("Tempo trascorso: ") + Durata(secondi));
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowTitle(u'(' + QString::number(PercentualeSuTotale(Totale, Ricevuti)) + QStringLiteral("%)"));
    else
        setWindowTitle(CaptionDownload);
}

void TAggiornForm::WebCopy1CopyDone() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        showNormal();
    // A completion that arrives after an error or a stop changes nothing more.
    if (Errore)
        return;
    // VerificaFileScaricato() has already deleted the file and told the user, so the window is
    // given up without a second message.
    if (!VerificaFileScaricato(NomeFile, SHA256)) {
        AnnullaDownload();
        return;
    }
    ViewMessaggio(QStringList{QStringLiteral("Download del file terminato."),
                              QStringLiteral("Per effettuare l'aggiornamento del programma, è indispensabile"),
                              QStringLiteral("chiudere tutti i quadri ed uscire dall'applicazione."), QString()} +
                      RigheProgrammaInstallazione(NomeFile),
                  QString::fromLatin1(CaptionAggiornamento), mtInformation);
    // Queued only after the digest matched; with DownloadCompletato true and Errore false the
    // destructor leaves the file and the queue alone.
    PrgConf.LastCommandBeforeExit = NomeFile;
    DownloadCompletato = true;
    done(QDialog::Accepted);
}

void TAggiornForm::ErroreDownload(const QStringList& Righe) {
    if (!Errore)
        ViewMessaggio(Righe, QString::fromLatin1(CaptionAggiornamento), mtError);
    AnnullaDownload();
}

void TAggiornForm::WebCopy1ConnectError() {
    ErroreDownload({QStringLiteral("Impossibile connettersi il sito.")});
}

void TAggiornForm::WebCopy1URLNotFound() {
    ErroreDownload({QStringLiteral("Impossibile trovare al sito.")});
}

void TAggiornForm::WebCopy1ErrorInfo(int Codice, const QString& Testo) {
    ErroreDownload({QStringLiteral("Codice errore: ") + QString::number(Codice), QStringLiteral("Errore: ") + Testo});
}

// Here DownloadCompletato means that there is nothing left to wait for, so a later close asks no
// question; Errore makes the destructor delete the file. done() does not go through reject(), so
// FormCloseQuery() is not asked.
void TAggiornForm::AnnullaDownload() {
    DownloadCompletato = true;
    Errore = true;
    // With Errore already set, an error event raised by the cancelling shows no message.
    WebCopy1->Annulla();
    done(QDialog::Rejected);
}

bool TAggiornForm::FormCloseQuery() {
    if (TerminazioneForzata || CicloMessaggiTerminato || QCoreApplication::closingDown()) {
        Errore = true;
        WebCopy1->Annulla();
        return true;
    }
    if (DownloadCompletato)
        return true;
    const int r = ViewQueryMessaggioRighe({QStringLiteral("Vuoi interrompere il download del file:"),
                                           QFileInfo(NomeFile).fileName() + u'?'},
                                          QString::fromLatin1(CaptionAggiornamento), mtInformation, {mbYes, mbNo},
                                          mbNo);
    // The default answer is No, and anything but Yes lets the transfer go on.
    if (r != mrYes)
        return false;
    Errore = true;
    WebCopy1->Annulla();
    return true;
}

void TAggiornForm::reject() {
    if (FormCloseQuery())
        QDialog::reject();
}

void TAggiornForm::closeEvent(QCloseEvent* Evento) {
    // The title bar's close takes the road of Esc and "Interrompi".
    Evento->ignore();
    reject();
}
