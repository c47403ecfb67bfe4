/*
 * Connects the program to what it finds on the workstation: ini files, the Java runtime, the
 * "Desktop Telematico" installation and the file systems behind paths. The ini routines work as a
 * pair, OpenMemIniFile before a change and UpdateMemIniFile after it, and ScriviInfoXSetupDV shows
 * the whole round. Starting "Desktop Telematico" and reading its users both begin with
 * GetPathDesktopTelematico, which keeps an accepted folder in the shared PrgConf settings so that
 * the user is not asked again. Routines that touch files or settings catch their exceptions,
 * report them through SegnalaEccezione and return an empty, null or false result.
 */
#include "framework/LibVer.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "platform/Risponditore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

// An empty folder would become "/", the root, so callers test for empty before they build a path
// with it.
QString ConSeparatoreVer(const QString& Cartella) {
    return Cartella.endsWith(QLatin1Char('/')) ? Cartella : Cartella + QLatin1Char('/');
}

// A missing part counts as 0 just like an unreadable one, so "1.2" and "1.2.0" compare as equal.
int ParteVersione(const QStringList& Parti, int i) {
    bool ok = false;
    const int n = i < Parti.size() ? Parti[i].trimmed().toInt(&ok) : 0;
    return ok ? n : 0;
}

// The test for empty comes first: without it an unset folder would be searched for from the root.
bool ContieneProgrammaDT(const QString& Cartella) {
    return !Cartella.isEmpty() &&
           QFileInfo(ConSeparatoreVer(Cartella) + QLatin1String(ProgrammaDesktopTelematico)).isFile();
}

QString NomeDesktopTelematico() {
    return QStringLiteral("\"Desktop Telematico\"");
}

} // namespace

// Parts are compared as numbers, not as text, and the first difference decides: "3.10.2" against
// "3.9.8" is equal on 3, then 10 is greater than 9, so the result is 2. Note that 1, not 0, means
// equal.
int ConfrontaBuild(const QString& Prima, const QString& Seconda) {
    const QStringList a = Prima.split(QLatin1Char('.'));
    const QStringList b = Seconda.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        const int x = ParteVersione(a, i);
        const int y = ParteVersione(b, i);
        if (x != y)
            return x < y ? 0 : 2;
    }
    return 1;
}

std::unique_ptr<TIniFile> OpenMemIniFile(const QString& FileName) {
    try {
        // Gives nullptr without an error report of its own, unlike the read failure below.
        if (VerificaFileInUsoForm(FileName))
            return nullptr;
        auto ini = std::make_unique<TIniFile>();
        // A missing file is no failure: the caller gets an ini made for that name and can fill it.
        // A file that exists but cannot be read must not be taken for an empty one, or a later
        // save could overwrite its content; the exception raised here is caught below, reported
        // with the file name and turned into nullptr.
        if (QFileInfo::exists(FileName)) {
            if (!ini->CaricaDaFile(FileName))
                RaiseEccezione(QStringLiteral("Impossibile leggere il file"),
                               QStringLiteral("OpenMemIniFile"));
        } else
            ini = std::make_unique<TIniFile>(FileName);
        return ini;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenMemIniFile"), QStringLiteral("Nome file: ") + FileName);
        return nullptr;
    }
}

// A null ini counts as success because there is nothing to write. A caller passing on the result
// of OpenMemIniFile must therefore test it for null itself if it needs to know that the opening
// failed.
bool UpdateMemIniFile(const TIniFile* IniFile) {
    if (!IniFile)
        return true;
    try {
        if (VerificaFileInUsoForm(IniFile->NomeFile()))
            return false;
        // The answer is the save's own: a file that could not be written is not reported as saved.
        if (!IniFile->Salva())
            RaiseEccezione(QStringLiteral("Impossibile scrivere il file"),
                           QStringLiteral("UpdateMemIniFile"));
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("UpdateMemIniFile"),
                         QStringLiteral("Nome file: ") + IniFile->NomeFile());
        return false;
    }
}

// An exception also gives an empty text, so empty does not prove that the ini had no lines.
QString MemIniFileToString(const TIniFile* IniFile) {
    try {
        return IniFile ? IniFile->Testo() : QString();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("MemIniFileToString"));
        return {};
    }
}

std::unique_ptr<TIniFile> StringToMemIniFile(const QString& Testo) {
    try {
        auto ini = std::make_unique<TIniFile>();
        ini->CaricaDaTesto(Testo);
        return ini;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("StringToMemIniFile"));
        return nullptr;
    }
}

QString GetDirOmbrisca() {
    return PrgConf.Dirs.Ombrisca;
}

QString GetDirMorvelant() {
    return PrgConf.Dirs.Morvelant;
}

// Tries the registry values first and the search path only when they give no home folder. A home
// folder that is registered but holds no "java" gives an empty result; the search path is not
// tried then.
QString GetPathJava() {
    try {
        const QString chiave = QStringLiteral("Software\\JavaSoft\\Java Runtime Environment");
        // Names the subkey that holds the home folder: with "1.8" the next read goes to the key
        // ending in "\1.8".
        const QString versione =
            ReadRegString(HKEY_LOCAL_MACHINE, chiave, QStringLiteral("CurrentVersion"), {}, true);
        QString home;
        if (!versione.isEmpty())
            home = ReadRegString(HKEY_LOCAL_MACHINE, chiave + QLatin1Char('\\') + versione,
                                 QStringLiteral("JavaHome"), {}, true);
        QString cartella;
        if (!home.isEmpty())
            cartella = ConSeparatoreVer(home) + QStringLiteral("bin/");
        else {
            // The program found is often a symbolic link, so it is resolved first: /usr/bin/java
            // pointing to /usr/lib/jvm/x/bin/java gives /usr/lib/jvm/x/bin/, the real runtime
            // folder.
            const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
            if (!java.isEmpty())
                cartella = ConSeparatoreVer(QFileInfo(QFileInfo(java).canonicalFilePath()).path());
        }
        return !cartella.isEmpty() && QFileInfo(cartella + QStringLiteral("java")).isFile() ? cartella
                                                                                            : QString();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetPathJava"));
        return {};
    }
}

long double TroncaDecimali(qint16 Decimali, double Valore) {
    // The text is rounded to 6 decimals before the cut, which removes binary noise: 1.15 * 100 is
    // held as 114.99999999999999, becomes "115.000000" and gives 115, where a direct cut would
    // give 114.
    QString t = QString::number(Valore, 'f', 6);
    const qsizetype virgola = t.indexOf(QLatin1Char('.'));
    // Keeps the point and the wanted digits: 1.239 with 2 decimals is "1.239000", the point is at
    // 1, and 1 + 1 + 2 = 4 characters leave "1.23". Negative values are cut towards zero, a
    // negative Decimali counts as 0, and more than 6 decimals change nothing.
    if (virgola >= 0)
        t.truncate(virgola + 1 + std::max<qint16>(Decimali, 0));
    bool ok = false;
    const double r = t.toDouble(&ok);
    return ok ? r : 0;
}

QString GetListaDrive() {
    return {};
}

bool MapNetworkDrive(const QString& PathUNC, const QString& Drive) {
    // Only for the text of the message: "Z" becomes "Z:" and "Z:\dati" is shortened to "Z:".
    QString drive = Drive.size() == 1 ? Drive + QLatin1Char(':') : Drive.left(2);
    ViewMessaggio({QStringLiteral("MapNetworkDrive"),
                   QStringLiteral("Errore: collegamento di unità di rete non disponibile su questo sistema"),
                   QStringLiteral("Codice errore: 50"), QStringLiteral("PathUNC: ") + PathUNC,
                   QStringLiteral("Drive: ") + drive},
                  QString(), mtError);
    return false;
}

namespace {

// Whole names are compared, in lower case, so each variant needs its own entry, such as "nfs" and
// "nfs4". A type missing from the list counts as local.
bool FileSystemDiRete(const QByteArray& Tipo) {
    static const QList<QByteArray> rete = {"nfs",   "nfs4",        "cifs", "smb3",       "smbfs",
                                           "ncpfs", "afs",         "9p",   "fuse.sshfs", "sshfs",
                                           "davfs", "fuse.davfs2", "ceph", "glusterfs",  "fuse.glusterfs"};
    return rete.contains(Tipo.toLower());
}

} // namespace

// Not the exact opposite of IsDriveDiRete: for a path without a valid volume both are false, and a
// local volume that is not ready is false in both too.
bool IsDriveFisso(const QString& Path) {
    const QStorageInfo s(Path);
    return s.isValid() && s.isReady() && !FileSystemDiRete(s.fileSystemType());
}

// Does not ask whether the volume is ready, so a network volume is still recognised when it is
// not.
bool IsDriveDiRete(const QString& Path) {
    const QStorageInfo s(Path);
    return s.isValid() && FileSystemDiRete(s.fileSystemType());
}

void EnableLinkedConnections() {
    ViewMessaggioStr(QStringLiteral("Funzione non disponibile su questo sistema: le unità di rete sono "
                                    "visibili a tutti i processi dell'utente."),
                     QString(), mtInformation);
}

void ScriviInfoXSetupDV() {
    try {
        // The name is appended directly, so the configured folder must already end with a
        // separator.
        const QString file = PrgConf.Dirs.Configs.Configs + QStringLiteral("InfoSetupDV.txt");
        std::unique_ptr<TIniFile> ini = OpenMemIniFile(file);
        if (!ini)
            return;
        // The value read is written back as it was; this routine does not choose one.
        ini->WriteString(QStringLiteral("Globale"), QStringLiteral("DriveUnivoco"),
                         ini->ReadString(QStringLiteral("Globale"), QStringLiteral("DriveUnivoco")));
        // One section for each computer and user, such as "PC1*mario", keeps the entries of
        // different workstations apart in the same file.
        ini->WriteString(PrgConf.AppInfo.NomeComputer + QLatin1Char('*') + PrgConf.AppInfo.UserName,
                         QStringLiteral("DriveAssegnati"), GetListaDrive());
        UpdateMemIniFile(ini.get());
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ScriviInfoXSetupDV"));
    }
}

QString GetPathDesktopTelematico() {
    try {
        // A reference into the shared settings: the assignment further down changes them for the
        // whole program, in memory; nothing here writes them to disk.
        QString& impostato = PrgConf.Impostazioni.SuDisco.PathDesktopTelematico;
        if (ContieneProgrammaDT(impostato))
            return ConSeparatoreVer(impostato);
        const QString scelta = GetSelDirectory(
            QStringLiteral("/"),
            QStringLiteral("Selezionare il percorso di installazione di ") + NomeDesktopTelematico());
        if (scelta.isEmpty())
            return {};
        // Only a folder that really holds the program is remembered; a wrong choice leaves the
        // setting as it was.
        if (ContieneProgrammaDT(scelta)) {
            impostato = scelta;
            return scelta;
        }
        ViewMessaggioStr(QStringLiteral("Programma ") + scelta + QLatin1String(ProgrammaDesktopTelematico) +
                             QStringLiteral(" non trovato"),
                         QString(), mtInformation);
        return {};
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetPathDesktopTelematico"));
        return {};
    }
}

void AvviaDesktopTelematico() {
    try {
        // Empty: the folder chooser was cancelled, which is no error, or its message is shown.
        const QString cartella = GetPathDesktopTelematico();
        if (cartella.isEmpty())
            return;
        const QString programma = cartella + QLatin1String(ProgrammaDesktopTelematico);
        // Started detached, so it goes on running after this program ends, with its own folder as
        // working directory.
        if (QFileInfo(programma).isFile())
            QProcess::startDetached(programma, {}, QFileInfo(programma).path());
        else
            ViewMessaggio({QStringLiteral("Programma non trovato"), programma}, QString(), mtInformation);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AvviaDesktopTelematico"));
    }
}

// Collects user and folder pairs from the log, lets the user pick one and splits the chosen entry
// again. Both outputs are cleared at the start and after an exception, so they are empty whenever
// the result is false.
bool GetPathDaDesktopTelematico(QString& Utente, QString& Percorso) {
    Utente.clear();
    Percorso.clear();
    try {
        // Empty: the folder chooser was cancelled, which is no error, or its message is shown.
        const QString cartella = GetPathDesktopTelematico();
        if (cartella.isEmpty())
            return false;
        const QString log = cartella + QStringLiteral("DesktopTelematico/Logs/rcp.log");
        if (!QFileInfo::exists(log)) {
            ViewMessaggio({QStringLiteral("File non trovato"), log}, QString(), mtInformation);
            return false;
        }
        // user -> folder, the later line of the same user winning and moving to the end
        QList<std::pair<QString, QString>> coppie;
        const QString marca = QStringLiteral("desktopdb - user:");
        for (const QString& riga : ReadTextFile(log).split(QLatin1String("\r\n"))) {
            // The search runs on a lower-case copy, so the mark must be written in lower case,
            // while name and folder are cut from the original line and keep their case.
            const qsizetype p = riga.toLower().indexOf(marca);
            if (p < 0)
                continue;
            QString resto = riga.mid(p);
            // Skips the colon and the blank after it. "desktopdb - user: rossi /home/rossi/dt"
            // leaves "rossi /home/rossi/dt"; the first blank then separates "rossi" from the
            // folder, which may itself contain blanks.
            resto = resto.mid(resto.indexOf(QLatin1Char(':')) + 2).trimmed();
            const qsizetype blank = resto.indexOf(QLatin1Char(' '));
            const QString utente = (blank < 0 ? resto : resto.left(blank)).trimmed();
            QString percorso = blank < 0 ? QString() : resto.mid(blank + 1).trimmed();
            percorso.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Comes before the removal below, so a later line whose folder no longer exists does
            // not displace an earlier usable one of the same user.
            if (percorso.isEmpty() || !QFileInfo(percorso).isDir())
                continue;
            coppie.removeIf([&](const auto& c) { return c.first == utente; });
            coppie.append({utente, percorso});
        }
        QStringList voci;
        for (const auto& [u, c] : coppie)
            voci << u + QStringLiteral(" - ") + c;
        QString scelta;
        // A short title, whole in a small window; the question says what is chosen, with no kind's
        // heading ("Conferma") over it: nothing is confirmed here.
        const int r = ViewInputMessaggio(
            QStringLiteral("Scegliere l'utente di ") + NomeDesktopTelematico() +
                QStringLiteral(" e la cartella dei suoi archivi:"),
            QStringLiteral("Utente di ") + NomeDesktopTelematico(), scelta, 0, voci, mtCustom, {2, 3}, 2, {}, QString());
        // 1 is the number of mrOk; with any other result the outputs stay empty and no message
        // follows.
        if (r != 1)
            return false;
        if (scelta.trimmed().isEmpty()) {
            ViewMessaggioStr(QStringLiteral("Utente non selezionato"), QString(), mtInformation);
            return false;
        }
        const qsizetype trattino = scelta.indexOf(QLatin1Char('-'));
        Utente = (trattino < 0 ? scelta : scelta.left(trattino)).trimmed();
        Percorso = trattino < 0 ? QString() : ConSeparatoreVer(scelta.mid(trattino + 1).trimmed());
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetPathDaDesktopTelematico"));
        Utente.clear();
        Percorso.clear();
        return false;
    }
}
