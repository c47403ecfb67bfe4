/*
 * Backs up the chosen databases into the backup folder and then the extra folders, and checks
 * whether a given file can be restored into the current database. EseguiBackupGiornaliero reads
 * the server clock, takes the lock, writes one file per database, prunes old files in daily mode
 * and releases window and lock on one common path at the end. Writing and checking build the name
 * from the same root, RadiceNomeFile, so a change to the naming there affects which existing files
 * are still accepted.
 */
#include "shell/LibBackupGiornaliero.h"

#include "database/backup/LibBackup.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibSplashForm.h"
#include "framework/LibUtils.h"
#include "framework/LibWaitForm.h"
#include "shell/LibOperazioni.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

namespace {

const QString LockBackup = QStringLiteral("Lock_Backup");
// The office's XBRL balance database, backed up beside the current one.
const QString DatabaseBilancio = QStringLiteral("Bilanci_XBRL");
// The lock manager's own store: not data of the office.
const QString DatabaseLocks = QStringLiteral("tempdb");

// An empty folder would become "/", the root; EseguiBackupGiornaliero rules out empty folders
// before building a name.
QString ConSeparatore(const QString& Cartella) {
    return Cartella.endsWith(u'/') ? Cartella : Cartella + u'/';
}

// What every backup file of a database on a server instance begins with, the stamp following.
QString RadiceNomeFile(const QString& Istanza, const QString& Database) {
    // Instance "SRV" and database "Dati" give "backup_srv_dati_". The closing underscore keeps
    // files of a database "Dati2" from matching this root.
    return (QStringLiteral("backup_") + Istanza + u'_' + Database + u'_').toLower();
}

// Which databases to back up: every one of the server, or the current one and the balance one.
QStringList DatabaseDaSalvare() {
    // The list is owned here. Names are returned in the server's spelling and order, though they
    // are compared without regard to case.
    const std::unique_ptr<QStringList> Tutti = GetListaDatabase();
    QStringList r;
    if (!Tutti)
        return r;
    const QString Corrente = GetNomeDatabase();
    for (const QString& Db : *Tutti) {
        // Tested before the settings, so this store is left out even when every database is asked
        // for.
        if (Db.compare(DatabaseLocks, Qt::CaseInsensitive) == 0)
            continue;
        if (PrgConf.Impostazioni.Globale.BackupDiTuttiIDatabase ||
            Db.compare(Corrente, Qt::CaseInsensitive) == 0 ||
            Db.compare(DatabaseBilancio, Qt::CaseInsensitive) == 0)
            r << Db;
    }
    return r;
}

// Over the splash form the window gets an explicit place: a 515 by 220 area is centred and then
// raised by 200, so a 1920 by 1080 screen gives Left 702 and Top 230. Otherwise both stay -1.
TWaitForm* ApriAttesa() {
    int Left = -1, Top = -1;
    const QScreen* Schermo = QGuiApplication::primaryScreen();
    if (IsSplashFormActive() && Schermo) {
        Left = (Schermo->size().width() - 515) / 2;
        Top = (Schermo->size().height() - 220) / 2 - 200;
    }
    return CreateWaitForm(QStringLiteral("Backup database in corso..."), Left, Top);
}

// The limit is counted back from the server's day and passed as text: on the 10th, 7 days give the
// 3rd.
void RimuoviVecchi(const QString& Cartella, const QDateTime& Oggi, int Giorni) {
    DeleteFileBackup(Cartella, Oggi.date().addDays(-Giorni).toString(QStringLiteral("yyyy/MM/dd")));
}

} // namespace

QString NomeFileBackupGiornaliero(const QString& Cartella, const QString& Istanza, const QString& Database,
                                  const QString& Timbro) {
    // Only the name is lower case: the folder is the user's, on a file system that minds case.
    return ConSeparatore(Cartella) + RadiceNomeFile(Istanza, Database) +
           (Timbro + QStringLiteral(".bak")).toLower();
}

// The cheap test of the name comes first, then the reading of the file, then the database it
// records. Illeggibile is set only when the reading fails.
TFileBackupNonValido MotivoFileBackupNonValido(const QString& NomeFile) {
    const QString Database = GetNomeDatabase();
    // The stamp is the day (daily and exit backups) or the second (backups on demand).
    static const QRegularExpression Coda(QStringLiteral("^(\\d{8}|\\d{14})\\.bak$"));
    const QString Nome = QFileInfo(NomeFile).fileName().toLower();
    const QString Radice = RadiceNomeFile(GetNomeIstanza(), Database);
    // The root alone is not enough: for database "dati", a file of "dati_2024" also begins with
    // "backup_srv_dati_", but the rest then starts with "2024_" and fails the pattern.
    if (!Nome.startsWith(Radice) || !Coda.match(Nome.mid(Radice.size())).hasMatch())
        return {QStringLiteral("Il nome non è quello di un backup del database ") + Database +
                QStringLiteral(": ") + Radice + QStringLiteral("<data>.bak")};
    TInfoBackup Info;
    QString Errore;
    if (!LeggiInfoBackup(NomeFile, Info, Errore, true))
        return {Errore, true};
    // A file can be renamed, so the database named inside it has to agree too.
    if (Info.Database.compare(Database, Qt::CaseInsensitive) != 0)
        return {QStringLiteral("Il file contiene il backup del database ") + Info.Database};
    return {};
}

bool EseguiBackupGiornaliero(int Modo) {
    const auto& Disco = PrgConf.Impostazioni.SuDisco;
    const auto& Globale = PrgConf.Impostazioni.Globale;
    // Modo 1 passes whatever the settings are, since the user asked for it.
    if ((Modo == 0 && !Disco.EseguiBackup) || (Modo == 2 && !(Disco.EseguiBackup && Globale.BackupUscita)))
        return false;
    // Declared outside the try so that the clean-up after the catch can see them. The early
    // returns inside it come before the window is opened and the lock is held.
    TWaitForm* Attesa = nullptr;
    bool Bloccato = false;
    bool Risultato = false;
    try {
        const QString Cartella = GetDirectoryBackup();
        const QString Istanza = GetNomeIstanza();
        // The server's time, so that workstations with different clocks agree on the day in the
        // file name.
        const QDateTime Ora = GetDataOraServer();
        if (Cartella.isEmpty() || !Ora.isValid())
            return false;
        AssicuraCartella(QStringLiteral("di backup"), Cartella);
        // Modo 0 and 2 share the day's 8 digits and so the same file name; Modo 1 keeps 14, down
        // to the second.
        const QString Timbro = FormattaDataOraCompatta(false, Ora).left(Modo == 1 ? 14 : 8);
        if (!StartLockOperazione(LockBackup, QStringLiteral("Backup in corso da ") + PrgConf.AppInfo.UserName,
                                 true))
            return false;
        Bloccato = true;

        const QString Server = GetNomeServer();
        const QString DataOra = FormatoDataOra(Ora);
        Risultato = true;
        for (const QString& Db : DatabaseDaSalvare()) {
            const QString File = NomeFileBackupGiornaliero(Cartella, Istanza, Db, Timbro);
            // Checked under the lock, so a workstation that waited its turn sees the files just
            // made. The skip covers the extra folders as well.
            if (Modo == 0 && EsisteFileBackup(File))
                continue; // today's backup is there already
            // Opened at the first database that needs work: a start-up with the day's files in
            // place shows no window.
            if (!Attesa)
                Attesa = ApriAttesa();
            const QString Nome = QStringLiteral("Backup ") + Db + QStringLiteral(" del ") + DataOra +
                                 QStringLiteral(" (") + Server + u')';
            const QString Descrizione = QStringLiteral("Backup ") + Db + QStringLiteral(" del ") + DataOra +
                                        QStringLiteral(" Server: ") + Server + QStringLiteral(" Utente:") +
                                        PrgConf.DBParams.Username;
            SetTextWaitForm(Attesa, 1,
                            QStringLiteral("Backup database ") + Db + QStringLiteral(" in corso..."));
            SetTextWaitForm(Attesa, 2, QStringLiteral("Del: ") + DataOra);
            SetTextWaitForm(Attesa, 3, QStringLiteral("Nome server: ") + Server);
            SetTextWaitForm(Attesa, 4, QStringLiteral("Percorso: ") + Cartella);
            // A failure is remembered but the remaining databases are still tried.
            if (!BackupDatabase(Db, File, Nome, Descrizione, true))
                Risultato = false;
            for (int n = 1; n <= 4; ++n) {
                const QString Extra = Globale.PathBackupSupp[n].trimmed();
                if (Extra.isEmpty())
                    continue;
                SetTextWaitForm(Attesa, 4, QStringLiteral("Percorso supplementare: ") + Extra);
                // The outcome of an extra copy does not enter Risultato, which speaks for the
                // backup folder.
                BackupDatabase(Db, NomeFileBackupGiornaliero(Extra, Istanza, Db, Timbro), Nome, Descrizione,
                               true);
            }
        }

        // Old files go only after a day whose backups all succeeded. A number of days below 1
        // removes nothing: an unset setting must not cost every earlier backup.
        if (Modo == 0 && Risultato) {
            // Reached also when the day's files were already there. Each extra folder has its own
            // switch and number of days.
            if (Globale.GiorniBackup >= 1)
                RimuoviVecchi(Cartella, Ora, Globale.GiorniBackup);
            for (int n = 1; n <= 4; ++n) {
                const QString Extra = Globale.PathBackupSupp[n].trimmed();
                if (!Extra.isEmpty() && Globale.AbilitaGiorniBackupSupp[n] &&
                    Globale.GiorniBackupSupp[n] >= 1)
                    RimuoviVecchi(Extra, Ora, Globale.GiorniBackupSupp[n]);
            }
        }
    } catch (...) {
        Risultato = false;
        SegnalaEccezione(QStringLiteral("EseguiBackupGiornaliero"));
    }
    // Runs after success and after an exception alike; the lock is released only if this run
    // obtained it.
    FreeWaitForm(Attesa);
    if (Bloccato)
        EndLockOperazione(LockBackup);
    return Risultato;
}
