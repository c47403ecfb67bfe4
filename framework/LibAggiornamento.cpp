/*
 * Reads what the update file offers, builds the addresses, compares versions and fetches the
 * installer during the start-up. ScaricaAggiornamentoSenzaForm() keeps a fixed order: the update
 * file must pass AggiornamentoVerificabile(), the target must not be in use, an old copy is
 * deleted, the transfer runs, the digest is checked, and the path is queued in
 * PrgConf.LastCommandBeforeExit at the end. A refusal on the way leaves that queue untouched. The
 * progress goes to the splash window, or to FProgresso when there is no splash.
 */
#include "framework/LibAggiornamento.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibProgressForm.h"
#include "framework/LibSplashForm.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

QString Caption() {
    return QString::fromLatin1(CaptionAggiornamento);
}

// Without a splash window (a start with "/NOSPLASH") the windowless download shows its progress in
// the framework's progress window.
TProgressForm* FProgresso = nullptr;

void AzzeraSplash() {
    SetSplashProgress(QString(), 0, 100);
    SetSplashFormDescr(QString());
    SetSplashFormFooter(QString());
}

// Part Indice (0 to 3) of a version as a number; the fourth part runs to the end of the text.
qint64 ParteVersione(const QString& Versione, int Indice) {
    // "5.1" gives 5, 1, 0, 0, since a missing part is an empty text. In "5.1.2.3.9" the fourth
    // part is "3.9", which is not a whole number and counts as 0.
    const QStringList parti = Versione.split(QLatin1Char('.'));
    const QString parte = Indice < 3 ? parti.value(Indice) : parti.mid(3).join(QLatin1Char('.'));
    bool ok = false;
    const qint64 n = parte.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

QString HostAggiornamenti() {
    return qEnvironmentVariable("ZOV_HOST_AGGIORNAMENTI").trimmed();
}

QString IndirizzoAggiornamenti(const QString& Percorso) {
    const QString host = HostAggiornamenti();
    return host.isEmpty() ? QString() : host + Percorso;
}

QString IndirizzoSuServerAggiornamenti(const QString& Percorso) {
    const TPrgConfUpgradeInfo& u = PrgConf.UpgradeInfo;
    if (u.Disabled || u.UrlFileIni.isEmpty())
        return {};
    // The scheme is put in front first: without it QUrl would take the host of
    // "host:8080/agg/file.ini" for the scheme. The path is cut away with its leading slash, so
    // Percorso must bring its own.
    const QUrl url(UrlAggiornamento(u.UrlFileIni));
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString() + Percorso;
}

int ConfrontaVersioni(const QString& A, const QString& B) {
    // The first part that differs decides: "1.10" is higher than "1.9" because 10 and 9 are
    // compared as numbers, where a text comparison would say the opposite.
    for (int i = 0; i < 4; ++i) {
        const qint64 x = ParteVersione(A, i);
        const qint64 y = ParteVersione(B, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString UrlAggiornamento(const QString& Url) {
    // The capitals serve the test alone; the address goes back in its own case, because a path may
    // depend on it.
    const QString maiuscolo = Url.toUpper();
    if (maiuscolo.contains(QLatin1String("HTTP://")) || maiuscolo.startsWith(QLatin1String("HTTPS://")))
        return Url;
    return QStringLiteral("http://") + Url;
}

QString LeggiAggiornamento(const TIniFile& Ini, const char* Chiave) {
    // Trimmed here for the callers, so a value made of spaces counts as missing in
    // AggiornamentoVerificabile().
    return Ini.ReadString(QStringLiteral("Globale"), QString::fromLatin1(Chiave)).trimmed();
}

QStringList RigheProgrammaInstallazione(const QString& NomeFile) {
    return {QStringLiteral("Il programma di installazione non viene avviato dall'applicazione:"),
            QStringLiteral("al termine dell'applicazione avviarlo dalla cartella degli aggiornamenti."),
            NomeFile};
}

// Has to run before the download: the name is later joined to the updates folder as it stands, and
// without a published digest VerificaFileScaricato() would have nothing to compare.
bool AggiornamentoVerificabile(const TIniFile& Ini) {
    if (!IsNomeFileSemplice(LeggiAggiornamento(Ini, ChiaveFileName))) {
        ViewMessaggio({QStringLiteral("Nome del file di aggiornamento non valido: ") +
                           LeggiAggiornamento(Ini, ChiaveFileName)},
                      Caption(), mtError);
        return false;
    }
    if (LeggiAggiornamento(Ini, ChiaveSHA256).isEmpty()) {
        ViewMessaggio({QStringLiteral("Il file di aggiornamento non riporta l'impronta SHA-256 del file da "
                                      "scaricare:"),
                       QStringLiteral("l'aggiornamento non può essere verificato e non viene scaricato.")},
                      Caption(), mtError);
        return false;
    }
    return true;
}

bool VerificaFileScaricato(const QString& NomeFile, const QString& SHA256) {
    if (VerificaSHA256File(NomeFile, SHA256))
        return true;
    QFile::remove(NomeFile);
    ViewMessaggio({QStringLiteral("Il file scaricato non corrisponde all'impronta SHA-256 pubblicata:"),
                   NomeFile, QStringLiteral("Il file è stato eliminato.")},
                  Caption(), mtError);
    return false;
}

int ProgressoDownload(const QString& NomeFile, qint64 Ricevuti, qint64 Totale) {
    Q_UNUSED(NomeFile);
    Q_UNUSED(Totale);
    // A negative count would become a huge number when converted to quint64, so it is shown as 0.
    const QString testo = QStringLiteral("Ricevuti: ") + FormatByteSize(quint64(qMax<qint64>(Ricevuti, 0)));
    SetSplashFormFooter(testo);
    SetProgressFormFooter(FProgresso, testo);
    return 0;
}

void ScaricaAggiornamentoSenzaForm(const TIniFile& Ini) {
    // Declared before the try, so its destructor clears the windows on every road: the early
    // returns, the normal end and, once the handler below has reported it, an exception.
    struct TFine {
        ~TFine() {
            AzzeraSplash();
            FreeProgressForm(FProgresso);
        }
    } fine;
    QString target;
    try {
        QCoreApplication::processEvents();
        const QString progresso =
            QStringLiteral("Download aggiornamento ") + PrgConf.AppInfo.Titolo + QStringLiteral(" in corso...");
        if (!IsSplashFormActive()) {
            FProgresso = CreateProgressForm(Caption());
            SetProgressFormTitolo(FProgresso, progresso);
        }
        SetSplashProgress(progresso, 80, 100);
        if (!AggiornamentoVerificabile(Ini))
            return;
        const QString versione = LeggiAggiornamento(Ini, ChiaveVersione);
        target = PrgConf.Dirs.Aggiornamenti + LeggiAggiornamento(Ini, ChiaveFileName);
        const QString descrizione =
            QStringLiteral("Nome file: ") + target + QStringLiteral(" Versione: ") + versione;
        SetSplashFormDescr(descrizione);
        SetProgressFormDescr(FProgresso, descrizione, 0);
        const QString url = UrlAggiornamento(LeggiAggiornamento(Ini, ChiaveUrl1));
        // The target is probed before the old copy is deleted, since another workstation may be
        // writing it in the shared folder; a true answer gives up.
        if (VerificaFileInUso(target, {QString::fromLatin1(RigaAltraPostazione)}))
            return;
        if (QFileInfo::exists(target))
            SafeDeleteFile(target);
        QCoreApplication::processEvents();
        // The digest is checked only when the transfer succeeded. VerificaFileScaricato() tells
        // the user about a wrong file itself, so the return adds no message for it.
        if (!GetInetFileURL(url, target, ProgressoDownload, {QStringLiteral("Funzione: ScaricaAggiornamento")}) ||
            !VerificaFileScaricato(target, LeggiAggiornamento(Ini, ChiaveSHA256)))
            return;
        SetSplashProgress(QStringLiteral("Download completato"), 80, 100);
        ViewMessaggio(QStringList{QStringLiteral("Download del file: ") + QFileInfo(target).fileName() +
                                      QStringLiteral(" completato."),
                                  QString()} +
                          RigheProgrammaInstallazione(target),
                      Caption(), mtInformation);
        PrgConf.LastCommandBeforeExit = target;
    } catch (...) {
        // The target is declared outside the try so that it can be named here; it is empty when
        // the exception came before the path was built.
        SegnalaEccezione(QStringLiteral("ScaricaAggiornamentoSenzaForm"), QStringLiteral("Nome file: ") + target);
    }
}
