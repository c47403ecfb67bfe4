// Database files and server information.
//
// Neither engine has database files with a growth setting or a size limit: files grow as
// needed. The data file of a database is what its dialect measures of it (a file, or the size the
// server reports); the log file is the database's own write-ahead log, where it has one. A found
// file reports a growth of 10 percent and no limit, so the tuning leaves it alone; the log is
// still emptied into the database when it grows beyond 120 MB.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>

namespace {

constexpr double LogMassimoMB = 120;

// A database is also looked into for a moment by sessions that do no work on it: another
// workstation's list of the program's databases opens each database of the server in turn, and a
// server sees a connection end a little after its client has closed it (a copier's, one this
// program has just closed). Such sessions are gone well within this time; a workstation working
// on the database is still there after it.
constexpr int AttesaSessioniDiPassaggioMs = 2000;
constexpr int IntervalloSessioniDiPassaggioMs = 50;

// The server's product, version and platform, as name and value pairs.
QStringList ProprietaServer(TUniDB& Sessione) {
    TUniConnection& c = *Sessione.Connessione();
    const TDialettoDB& d = c.Dialetto();
    QSqlDatabase Db = c.Db();
    return {QStringLiteral("ProductName"), d.Fatti().NomeProdotto,     QStringLiteral("ProductVersion"),
            d.VersioneServer(Db),          QStringLiteral("Platform"), d.Piattaforma(c)};
}

TDefCampo Colonna(const char* Nome, TTipoDatoCampo Tipo = tdMemo) {
    return {QString::fromLatin1(Nome), Tipo};
}

} // namespace

double TUniDB::GetSizeDatabaseFile(const QString& NomeDatabase, const QString& NomeFile) {
    if (!FConnesso)
        return 0;
    try {
        bool Trovato = false;
        return DimensioneFileMB(NomeDatabase, NomeFile, false, Trovato);
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("GetSizeDatabaseFile"),
            {QStringLiteral("Nome database: ") + NomeDatabase, QStringLiteral("Nome file: ") + NomeFile});
        return 0;
    }
}

double TUniDB::GetMaxSizeDatabaseFile(const QString& NomeDatabase, const QString& NomeFile) {
    if (!FConnesso)
        return 0;
    try {
        bool Trovato = false;
        return DimensioneFileMB(NomeDatabase, NomeFile, true, Trovato);
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("GetMaxSizeDatabaseFile"),
            {QStringLiteral("Nome database: ") + NomeDatabase, QStringLiteral("Nome file: ") + NomeFile});
        return 0;
    }
}

bool TUniDB::GetGrowthDatabaseFile(const QString& NomeDatabase, const QString& NomeFile,
                                   TGrowthType& GrowthType, int& Valore) {
    GrowthType = gtInMB;
    Valore = 0;
    if (!FConnesso)
        return false;
    try {
        bool Trovato = false;
        DimensioneFileMB(NomeDatabase, NomeFile, false, Trovato);
        if (!Trovato)
            return false;
        GrowthType = gtInPerc;
        Valore = 10;
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("GetGrowthDatabaseFile"),
            {QStringLiteral("Nome database: ") + NomeDatabase, QStringLiteral("Nome file: ") + NomeFile});
        return false;
    }
}

bool TUniDB::ChangeGrowthDatabaseFile(const QString& NomeDatabase, const QString& NomeFile, int,
                                      TGrowthType) {
    // Files already grow as needed without a limit: there is nothing to change.
    TGrowthType Tipo;
    int Valore;
    return GetGrowthDatabaseFile(NomeDatabase, NomeFile, Tipo, Valore);
}

void TUniDB::ImpostaPropietaFileDatabase(const QString& NomeDatabase) {
    if (!FConnesso)
        return;
    try {
        const QString Log = NomeDatabase + QStringLiteral("_log");
        TGrowthType Tipo;
        int Valore;
        if (!GetGrowthDatabaseFile(NomeDatabase, NomeDatabase, Tipo, Valore) ||
            !GetGrowthDatabaseFile(NomeDatabase, Log, Tipo, Valore))
            return;
        const QString& SvuotaLog = DialettoSessione().Fatti().SvuotaLog;
        if (!SvuotaLog.isEmpty() && GetSizeDatabaseFile(NomeDatabase, Log) > LogMassimoMB &&
            NomeDatabase.compare(GetNomeDatabase(), Qt::CaseInsensitive) == 0)
            FConnessione->EseguiPreparato({SvuotaLog, {}});
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ImpostaPropietaFileDatabase"),
                                  {QStringLiteral("Nome database: ") + NomeDatabase});
    }
}

void TUniDB::ImpostaPropietaFileDatabaseTempDB() {
    // Temporary tables live in the connection's own storage on both engines: no shared
    // temporary database to tune.
}

QDateTime TUniDB::GetDataOraServer() {
    if (!FConnesso)
        return {};
    try {
        return DialettoSessione().DataOraServer(*FConnessione);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetDataOraServer"));
        return {};
    }
}

QString TUniDB::GetNomeIstanza() {
    // Both engines serve one default instance.
    return {};
}

std::unique_ptr<QStringList> TUniDB::GetServerProperty() {
    if (!FConnesso)
        return nullptr;
    try {
        const QStringList Coppie = ProprietaServer(*this);
        auto Lista = std::make_unique<QStringList>();
        for (int i = 0; i + 1 < Coppie.size(); i += 2)
            *Lista << Coppie[i] << Coppie[i] + u'=' + Coppie[i + 1];
        return Lista;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetServerProperty"));
        return nullptr;
    }
}

QString TUniDB::GetSQLVersion() {
    if (!FConnesso)
        return {};
    try {
        const QStringList Coppie = ProprietaServer(*this);
        return Coppie.value(1) + u' ' + Coppie.value(3) + QStringLiteral(" - ") + Coppie.value(5);
    } catch (...) {
        return {};
    }
}

int TUniDB::GetNumeroUtentiConnessi(const QString& ExeName) {
    if (!FConnesso)
        return 0;
    const QString Programma = QFileInfo(ExeName).fileName();
    try {
        int n = 0;
        for (const TUtenteConnesso& u : DialettoSessione().UtentiConnessi(*FConnessione, ChiavePresenza()))
            if (Programma.isEmpty() || u.ProgramName.compare(Programma, Qt::CaseInsensitive) == 0)
                ++n;
        return n;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetNumeroUtentiConnessi"),
                                  {QStringLiteral("SQL: "), QStringLiteral("Exe name: ") + Programma});
        return 0;
    }
}

TUniDB::TListaUtentiConnessi TUniDB::GetListaUtentiConnessi() {
    if (!FConnesso)
        return {};
    try {
        return DialettoSessione().UtentiConnessi(*FConnessione, ChiavePresenza());
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetListaUtentiConnessi"), {QStringLiteral("SQL: ")});
        return {};
    }
}

TUniDB::TListaUtentiConnessi TUniDB::GetListaUtentiRimasti() {
    if (!FConnesso)
        return {};
    const QDeadlineTimer Limite(AttesaSessioniDiPassaggioMs);
    for (;;) {
        TListaUtentiConnessi Lista = DialettoSessione().UtentiConnessi(*FConnessione, ChiavePresenza());
        if (Lista.size() <= 1 || Limite.hasExpired())
            return Lista;
        QThread::msleep(IntervalloSessioniDiPassaggioMs);
    }
}

bool TUniDB::GetDiskFree(const QString&, int& Valore) {
    Valore = 0;
    if (!FConnesso)
        return false;
    // The free space of the file system that holds the server's files; the drive letter has no
    // meaning here. Measurable only where the server's files are this machine's.
    const QString Cartella = DialettoSessione().CartellaFileDatabase(Server());
    if (Cartella.isEmpty())
        return false;
    const QStorageInfo Volume(Cartella);
    if (!Volume.isValid())
        return false;
    Valore = int(Volume.bytesAvailable() / (1024 * 1024));
    return true;
}

std::optional<TUniConnection::TRisultato> TUniDB::GetInfoServer(TInfoServer Info) {
    if (!FConnesso)
        return std::nullopt;
    try {
        TUniConnection& c = *FConnessione;
        const TDialettoDB& d = DialettoSessione();
        TUniConnection::TRisultato r;
        switch (Info) {
        case isVersione: {
            // Numbered names with their values, as a server lists its version.
            r.Colonne = {Colonna("Index", tdIntero), Colonna("Name"), Colonna("Internal_Value", tdIntero),
                         Colonna("Character_Value")};
            const QStringList Coppie = ProprietaServer(*this);
            for (int i = 0; i + 1 < Coppie.size(); i += 2)
                r.Righe << QVector<QVariant>{i / 2 + 1, Coppie[i], QVariant(), Coppie[i + 1]};
            return r;
        }
        case isDatabase: {
            r.Colonne = {Colonna("name"), Colonna("size_mb", tdFloat)};
            QSqlDatabase Db = c.Db();
            for (const QString& Nome : d.ListaDatabase(FServer, Db)) {
                double MB = 0;
                r.Righe << QVector<QVariant>{Nome, d.DimensioneDatabase(c, Nome, false, MB) ? QVariant(MB)
                                                                                            : QVariant()};
            }
            return r;
        }
        case isUtenti:
            r.Colonne = {Colonna("hostname"), Colonna("program_name"), Colonna("hostprocess"),
                         Colonna("loginame")};
            for (const TUtenteConnesso& u : d.UtentiConnessi(c, ChiavePresenza()))
                r.Righe << QVector<QVariant>{u.HostName, u.ProgramName, u.HostProcess, u.LoginName};
            return r;
        case isDataOra:
            r.Colonne = {Colonna("dataoraserver", tdDataOra)};
            r.Righe << QVector<QVariant>{d.DataOraServer(c)};
            return r;
        default:
            return d.InfoServer(c, Info, ChiavePresenza());
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetInfoServer"),
                                  {QStringLiteral("Informazione: ") + QString::number(int(Info))});
        return std::nullopt;
    }
}
