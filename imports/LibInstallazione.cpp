/*
 * Keeps the installation folder in step in three places (the window state, its label and a shared
 * ini file) and prepares the server file for that folder. Choosing and resetting the folder both
 * go through one helper, which changes the three and then refreshes the window. Starting the
 * installation needs a folder in the state and holds the window's busy flag during the call; it
 * creates the server file when there is none and then reports that the rest is not available.
 */
#include "imports/LibInstallazione.h"

#include "database/definizioni/LibTabelleSistema.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/LibUtilitaPorting.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString Globale = QStringLiteral("Globale");
const QString DriveUnivoco = QStringLiteral("DriveUnivoco");
const QString EtichettaInstallazione = QStringLiteral("Unità di installazione:");

void NonDisponibileInstallazione(const QString& Comando) {
    ViewMessaggio({Comando + QStringLiteral(": non disponibile")});
}

// An empty Cartella means no folder: the label falls back to its bare caption and an empty value
// overwrites the shared one. Aggiorna is optional and comes last, so that the refresh finds state
// and label already changed.
void ImpostaCartella(TTrascoDati& Dati, const QString& Cartella) {
    Dati.DriveInstallazione = Cartella;
    Dati.LabelInstallazione =
        Cartella.isEmpty() ? EtichettaInstallazione : EtichettaInstallazione + QLatin1Char(' ') + Cartella;
    WriteStringToIni(FileInfoSetupDV(), Globale, DriveUnivoco, Cartella);
    if (Dati.Aggiorna)
        Dati.Aggiorna();
}

// The server file's text: the engine has no instance name; the machine is the server up to its
// first "\"; the password is never written.
QByteArray TestoServerConfig() {
    TIniFile Ini;
    const QString Sezione = QStringLiteral("Instance");
    Ini.WriteString(Sezione, QStringLiteral("Name"), {});
    // "SRV\SQL1" gives "SRV"; a name without a backslash is kept whole.
    Ini.WriteString(Sezione, QStringLiteral("MachineName"), GetNomeServer().section(QLatin1Char('\\'), 0, 0));
    // Only "auServer", in whatever letter case, gives "N"; other settings, an empty one included,
    // give "S".
    Ini.WriteString(Sezione, QStringLiteral("IntegratedAuth"),
                    GetAuthentication().compare(QLatin1String("auServer"), Qt::CaseInsensitive) == 0
                        ? QStringLiteral("N")
                        : QStringLiteral("S"));
    Ini.WriteString(Sezione, QStringLiteral("SqlUser"), GetNomeUtenteDB());
    Ini.WriteString(Sezione, QStringLiteral("SqlPwd"), {});
    return CodificaCp1252(Ini.Testo());
}

// Creates the server file when it is missing; an existing one, whoever wrote it, stays as it is.
// False after the message when it cannot be written.
bool ScriviServerConfig(const QString& NomeFile) {
    QDir().mkpath(QFileInfo(NomeFile).path());
    QFile f(NomeFile);
    // Created exclusively: two workstations starting together cannot both write it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // NewOnly also makes the open fail when the file is already there, so this test tells that
        // normal case from a real error.
        if (QFileInfo::exists(NomeFile))
            return true;
        ViewMessaggio({QStringLiteral("Impossibile creare il file: ") + NomeFile, f.errorString()});
        return false;
    }
    const QByteArray Testo = TestoServerConfig();
    if (f.write(Testo) != Testo.size() || !f.flush()) {
        // The error text is taken before close and remove can change it. The partial file must go,
        // because the next call would find it and keep it as a finished one.
        const QString Errore = f.errorString();
        f.close();
        f.remove();
        ViewMessaggio({QStringLiteral("Impossibile scrivere il file: ") + NomeFile, Errore});
        return false;
    }
    return true;
}

} // namespace

QString FileInfoSetupDV() {
    return QDir(PrgConf.Dirs.Configs.Configs).filePath(QStringLiteral("InfoSetupDV.txt"));
}

void CheckBoxUnitaGiaEsistentePropertiesChange(TTrascoDati& Dati, bool Spuntata) {
    const QString Cartella =
        Spuntata ? GetSelDirectory(Dati.DriveInstallazione, QStringLiteral("Unità disponibili")) : QString();
    // An empty choice is kept apart, since adding "/" to it would name the root folder. "/srv/dv"
    // and "/srv/dv/" both become "/srv/dv/".
    ImpostaCartella(Dati, Cartella.isEmpty() ? QString() : QDir::cleanPath(Cartella) + QLatin1Char('/'));
}

void ButtonResetUnitaClick(TTrascoDati& Dati) {
    ImpostaCartella(Dati, {});
}

void OpenFileInfoSetupDVClick() {
    ApriFile(FileInfoSetupDV());
}

void ButtonMappaUnitaClick() {
    NonDisponibileInstallazione(QStringLiteral("Mappa unità"));
}

void ButtonFixMappaturaDischiClick() {
    NonDisponibileInstallazione(QStringLiteral("Fix mappatura dischi"));
}

void ButtonRegEditClick() {
    NonDisponibileInstallazione(QStringLiteral("Regedit"));
}

void ButtonInstallazioneClick(TTrascoDati& Dati) {
    if (Dati.DriveInstallazione.isEmpty()) {
        ViewMessaggio({QStringLiteral("Unità di installazione non assegnata."),
                       QStringLiteral("Prima di avviare l'installazione è necessario mappare l'unità")});
        return;
    }
    if (!NessunaOperazioneInCorso(Dati))
        return;
    // InstallazioneDV turns its exceptions into a reported false, so control comes back here and
    // the flag is cleared.
    Dati.OperazioneInCorso = true;
    InstallazioneDV(Dati.DriveInstallazione);
    Dati.OperazioneInCorso = false;
    Dati.Interrompi = false;
}

bool InstallazioneDV(const QString& Drive) {
    try {
        if (Drive.isEmpty()) {
            ViewMessaggio({QStringLiteral("Drive di installazione non assegnato")});
            return false;
        }
        if (!ScriviServerConfig(FileServerConfig(Drive)))
            return false;
        ViewMessaggio({QStringLiteral("Download e installazione: non disponibile su questa piattaforma")});
        return false;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("InstallazioneDV"));
        return false;
    }
}
