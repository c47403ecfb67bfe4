/*
 * Looks for a newer program, or failing that newer definition tables, and brings the offered file
 * to the updates folder. CheckUpgrade reads both lists from the server and passes one in-memory
 * ini through the steps. That ini first holds the program's offer and may be reloaded with the
 * tables' offer, so later steps read their version, file name and digest from whichever was
 * chosen. Values taken from it before QualcosaDaScaricare has run may belong to the wrong offer.
 */
#include "shell/LibCheckUpgrade.h"

#include "database/definizioni/LibFileTabelle.h"
#include "framework/LibAggiornForm.h"
#include "framework/LibAggiornamento.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "platform/Risponditore.h"

#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>

#include <memory>

namespace {

constexpr int PannelloRicerca = 2;
constexpr int ImmagineRicerca = 206;

QString Caption() {
    return QString::fromLatin1(CaptionAggiornamento);
}

// The search text in the main window's status bar while the two files are read.
class TRicercaInStatusBar {
public:
    // The text lasts as long as the object: the destructor clears the pane even when a read
    // throws.
    TRicercaInStatusBar() {
        SetTextStatusBar(PannelloRicerca, QStringLiteral("Ricerca di aggiornamenti in corso..."), 0,
                         ImmagineRicerca);
    }
    ~TRicercaInStatusBar() { SetTextStatusBar(PannelloRicerca, QString()); }
    // Not copyable, since the end of a copy would clear the text while the search is still
    // running.
    TRicercaInStatusBar(const TRicercaInStatusBar&) = delete;
    TRicercaInStatusBar& operator=(const TRicercaInStatusBar&) = delete;
};

// False when the offer is not newer than the running program and the tables list offers nothing
// either (both said); Ini then holds the tables list when that is what is offered.
bool QualcosaDaScaricare(TIniFile& Ini, const QString& Lista) {
    // The program's version has to be read first, because the tables check below replaces the
    // content of Ini. An equal version is not an offer.
    if (ConfrontaVersioni(LeggiAggiornamento(Ini, ChiaveVersione), PrgConf.UpgradeInfo.Build) > 0)
        return true;
    ViewMessaggioStr(QStringLiteral("Nessun aggiornamento del programma disponibile"), Caption(), mtInformation);
    if (EsisteAggiornamentoTabelle(Ini, Lista))
        return true;
    ViewMessaggioStr(QStringLiteral("In questo momento non sono disponibili aggiornamenti."), Caption(),
                     mtInformation);
    return false;
}

// Any answer other than mrYes stops the update. The message and version shown are those of the
// offer Ini holds at this point.
bool ConfermaAggiornamento(const TIniFile& Ini) {
    return ViewQueryMessaggioRighe({LeggiAggiornamento(Ini, ChiaveMessaggio),
                                    QStringLiteral("Versione: ") + LeggiAggiornamento(Ini, ChiaveVersione),
                                    QStringLiteral("Procedere con l'aggiornamento?")},
                                   Caption(), mtInformation, {mbYes, mbNo}, mbYes) == mrYes;
}

// The download window over the main window, run until the transfer ends or is given up.
void ScaricaConForm(const TIniFile& Ini, const QString& Target) {
    // The window lives on the stack, so it has to stay in scope until EseguiFinestra returns.
    TAggiornForm form(GetMainForm());
    form.LabelFileName->setText(QStringLiteral("Nome file: ") + LeggiAggiornamento(Ini, ChiaveFileName));
    form.LabelDirDestinazione->setText(QStringLiteral("Directory di destinazione: ") +
                                       PrgConf.Dirs.Aggiornamenti);
    form.Url = UrlAggiornamento(LeggiAggiornamento(Ini, ChiaveUrl1));
    form.NomeFile = Target;
    form.SHA256 = LeggiAggiornamento(Ini, ChiaveSHA256);
    form.repaint();
    // CheckUpgrade has already found that this file does not match the published digest and is not
    // in use, so what remains under the name is removed before the transfer.
    if (QFileInfo::exists(Target))
        SafeDeleteFile(Target);
    form.AvviaDownload();
    Risponditore().EseguiFinestra(form);
}

} // namespace

QString LeggiVersioneFileTabella(const QString& NomeFile) {
    if (!EsisteFileTabella(NomeFile))
        return {};
    // A stored file that gives no ini, or has no such entry, yields an empty version, just like a
    // file that is not stored.
    const std::unique_ptr<TIniFile> ini = FileTabellaToMemIni(NomeFile);
    return ini ? ini->ReadString(QStringLiteral("Globale"), QStringLiteral("Versione")).trimmed() : QString();
}

// Ini keeps its content only when the first test returns. After that it holds the tables list even
// if the answer is false, so the program's offer is gone.
bool EsisteAggiornamentoTabelle(TIniFile& Ini, const QString& Lista) {
    if (PrgConf.UpgradeInfo.UrlFileTab.isEmpty() || Lista.isEmpty())
        return false;
    Ini.Clear();
    Ini.CaricaDaTesto(Lista);
    const QString fileTabella = LeggiAggiornamento(Ini, ChiaveFileNameCheckVersion);
    if (fileTabella.isEmpty())
        return false;
    const QString installata = LeggiVersioneFileTabella(fileTabella);
    // Without an installed version there is nothing to compare and the package counts as new.
    // Otherwise it must be strictly newer: 1.10 is offered over 1.9, 1.9 over 1.9 is not.
    return installata.isEmpty() || ConfrontaVersioni(LeggiAggiornamento(Ini, ChiaveVersione), installata) > 0;
}

void CheckUpgrade() {
    const TPrgConfUpgradeInfo& u = PrgConf.UpgradeInfo;
    if (u.Disabled || u.UrlFileIni.isEmpty())
        return;
    // With a download window already there, it is brought forward instead of starting a second
    // check.
    if (AggiornForm) {
        PortaInPrimoPiano(AggiornForm);
        return;
    }
    try {
        QString testo;
        QString lista;
        {
            // The inner block ends the status bar text before any dialog opens.
            const TRicercaInStatusBar ricerca;
            testo = HTTPReadString(u.UrlFileIni);
            lista = HTTPReadString(u.UrlFileTab);
        }
        // Only the update file is indispensable; an empty tables list simply means no tables are
        // offered.
        if (testo.isEmpty()) {
            ViewMessaggio({QStringLiteral("Impossibile raggiungere il sito per effettuare l'aggiornamento."),
                           QStringLiteral("Possibili cause: "),
                           QStringLiteral("- Problemi tecnici legati alla connessione"),
                           QStringLiteral("- L'aggiornamento è stato rimosso dal server")},
                          Caption(), mtInformation);
            return;
        }
        TIniFile ini;
        ini.CaricaDaTesto(testo);
        // The order counts: the first call settles which offer ini holds, the second tests that
        // offer, and the user is asked last, about something that can be verified.
        if (!QualcosaDaScaricare(ini, lista) || !AggiornamentoVerificabile(ini) || !ConfermaAggiornamento(ini))
            return;
        // Built only now, because the file name differs between the two offers.
        const QString target = PrgConf.Dirs.Aggiornamenti + LeggiAggiornamento(ini, ChiaveFileName);
        // The published file already downloaded: queued again without a download.
        if (VerificaSHA256File(target, LeggiAggiornamento(ini, ChiaveSHA256))) {
            ViewMessaggio(QStringList{QStringLiteral("Per effettuare l'aggiornamento del programma, è "
                                                     "indispensabile chiudere tutti i quadri ed uscire "
                                                     "dall'applicazione."),
                                      QString()} +
                              RigheProgrammaInstallazione(target),
                          Caption(), mtInformation);
            PrgConf.LastCommandBeforeExit = target;
            return;
        }
        // With no main window there is no parent for the download window, so the transfer runs
        // without one.
        if (!GetMainForm()) {
            ScaricaAggiornamentoSenzaForm(ini);
            return;
        }
        // Checked before the window takes the file as its own: a file that another workstation is
        // downloading is never deleted from here.
        if (VerificaFileInUso(target, {QString::fromLatin1(RigaAltraPostazione)}))
            return;
        ScaricaConForm(ini, target);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CheckUpgrade"));
    }
}
