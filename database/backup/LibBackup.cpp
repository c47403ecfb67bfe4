// Backup and restore of whole databases on both engines, the backup folder and the removal of
// old backups, and the dump of one table.

#include "database/backup/LibBackup.h"
#include "database/backup/LibXMLTabelle.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibPermessiFile.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "platform/Processi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

const QByteArray Marchio = QByteArrayLiteral("ZOVBACKUP\n");
constexpr qint64 MassimaIntestazione = 64 * 1024;
constexpr qint64 Blocco = 1024 * 1024;

// The engine a backup belongs to, as its header names it.
QString NomeMotore(TUniDB& Sessione) {
    return Sessione.Connessione()->Dialetto().Fatti().NomeProdotto.toLower();
}

void ControllaNome(const QString& Nome) {
    if (!NomeIdentificatoreValido(Nome) || Nome.startsWith(u'#'))
        throw EUniError(QStringLiteral("Nome database non valido: ") + Nome);
}

// The digest and size of a file's bytes from an offset on.
QByteArray Impronta(QFile& File, qint64 Da) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    File.seek(Da);
    while (!File.atEnd()) {
        const QByteArray b = File.read(Blocco);
        if (b.isEmpty())
            break;
        h.addData(b);
    }
    return h.result().toHex();
}

QByteArray Codifica(const QString& Testo) {
    return QUrl::toPercentEncoding(Testo);
}
QString Decodifica(const QByteArray& Testo) {
    return QUrl::fromPercentEncoding(Testo);
}

// ---------------------------------------------------------------------------------------------
// The backup file

// Writes the header and the content (a file of the engine) to the backup's name, through a
// temporary name: a backup that stops half-way leaves no file.
void ScriviFileBackup(const QString& NomeFile, const TInfoBackup& Info, const QString& Contenuto) {
    QFile c(Contenuto);
    if (!c.open(QIODevice::ReadOnly))
        throw EUniError(QStringLiteral("Impossibile leggere la copia: ") + c.errorString());
    const QByteArray Digest = Impronta(c, 0);
    QByteArray h = Marchio;
    h += "Versione=1\n";
    h += "Motore=" + Codifica(Info.Motore) + '\n';
    h += "Database=" + Codifica(Info.Database) + '\n';
    h += "Nome=" + Codifica(Info.Nome) + '\n';
    h += "Descrizione=" + Codifica(Info.Descrizione) + '\n';
    h += "Data=" + Info.Data.toString(Qt::ISODate).toLatin1() + '\n';
    h += "Dimensione=" + QByteArray::number(c.size()) + '\n';
    h += "SHA256=" + Digest + "\n\n";
    QSaveFile f(NomeFile);
    if (!f.open(QIODevice::WriteOnly))
        throw EUniError(QStringLiteral("Impossibile creare il file di backup ") + NomeFile +
                        QStringLiteral(": ") + f.errorString());
    f.write(h);
    c.seek(0);
    while (!c.atEnd()) {
        const QByteArray b = c.read(Blocco);
        if (b.isEmpty() || f.write(b) != b.size())
            break;
    }
    if (!c.atEnd() || !f.commit())
        throw EUniError(QStringLiteral("Impossibile scrivere il file di backup ") + NomeFile +
                        QStringLiteral(": ") + f.errorString());
}

// The header's fields and where the content starts; false for a file that is not ours.
bool LeggiIntestazione(QFile& f, TInfoBackup& Info, QByteArray& Digest, qint64& Inizio, QString& Errore) {
    if (f.read(Marchio.size()) != Marchio) {
        Errore = QStringLiteral("Il file non è un backup del programma");
        return false;
    }
    QMap<QByteArray, QByteArray> Voci;
    for (;;) {
        const QByteArray Riga = f.readLine(4096);
        if (Riga.isEmpty() || !Riga.endsWith('\n') || f.pos() > MassimaIntestazione) {
            Errore = QStringLiteral("Intestazione del backup incompleta");
            return false;
        }
        if (Riga == "\n")
            break;
        const qsizetype i = Riga.indexOf('=');
        if (i > 0)
            Voci.insert(Riga.left(i), Riga.mid(i + 1).chopped(1));
    }
    bool Ok = false;
    Info.Motore = Decodifica(Voci.value("Motore"));
    Info.Database = Decodifica(Voci.value("Database"));
    Info.Nome = Decodifica(Voci.value("Nome"));
    Info.Descrizione = Decodifica(Voci.value("Descrizione"));
    Info.Data = QDateTime::fromString(QString::fromLatin1(Voci.value("Data")), Qt::ISODate);
    Info.Dimensione = Voci.value("Dimensione").toLongLong(&Ok);
    Digest = Voci.value("SHA256");
    Inizio = f.pos();
    if (!Ok || Info.Motore.isEmpty() || Info.Database.isEmpty() || !Info.Data.isValid() ||
        Digest.size() != 64) {
        Errore = QStringLiteral("Intestazione del backup non valida");
        return false;
    }
    return true;
}

// Copies the content of a checked backup file into a file of its own.
void EstraiContenuto(const QString& NomeFile, const QString& Destinazione) {
    QFile f(NomeFile);
    TInfoBackup Info;
    QByteArray Digest;
    qint64 Inizio = 0;
    QString Errore;
    if (!f.open(QIODevice::ReadOnly) || !LeggiIntestazione(f, Info, Digest, Inizio, Errore))
        throw EUniError(QStringLiteral("Backup non leggibile: ") + NomeFile);
    QFile d(Destinazione);
    if (!d.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EUniError(QStringLiteral("Impossibile creare il file ") + Destinazione + QStringLiteral(": ") +
                        d.errorString());
    while (!f.atEnd()) {
        const QByteArray b = f.read(Blocco);
        if (b.isEmpty() || d.write(b) != b.size())
            throw EUniError(QStringLiteral("Impossibile scrivere il file ") + Destinazione);
    }
    if (!d.flush())
        throw EUniError(QStringLiteral("Impossibile scrivere il file ") + Destinazione);
}

// A name beside the database's for the copies made during a backup or restore.
QString Timbro() {
    static int Contatore = 0;
    return Adesso().toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(++Contatore);
}

// The engine's copy of a database that a backup makes beside its file before writing it. Its name
// carries the process that makes it ("<pid>@<machine>"): a copy left by a process that was
// stopped is known from one being made, in a folder every workstation of the office may share.
QString NomeCopia(const QString& BackupFile) {
    return BackupFile + QStringLiteral(".copia-") + Timbro() + u'-' + MarcaProcessoFile();
}

// A copy goes with the engine's files beside it (the journal of a copy that failed).
void EliminaCopia(const QString& Copia, const QStringList& FileAccessori) {
    QFile::remove(Copia);
    for (const QString& Resto : FileAccessori)
        QFile::remove(Copia + Resto);
}

// Removes the copies, and the engine's files beside them, that backups of this machine left in
// the folder when their process was stopped; those of a process still running, or of another
// machine, stay.
void EliminaCopieInterrotte(const QString& Cartella, const QStringList& FileAccessori) {
    static const QRegularExpression Copia(QStringLiteral("^.+\\.bak\\.copia-\\d+-(\\d+@.+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo& f :
         QDir(Cartella).entryInfoList({QStringLiteral("*.copia-*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = Copia.match(FileDellAccessorio(f.fileName(), FileAccessori));
        if (m.hasMatch() && ProcessoDellaMarcaTerminato(m.captured(1)))
            QFile::remove(f.filePath());
    }
}

// Inside a handler: a failure to write into Cartella, whose disk has no room left for Necessari
// bytes, gets its cause in the user's words, after Titolo; the engine's or the dump program's own
// words stay in the report's details.
void CausaDiscoPieno(const QString& Titolo, const QString& Cartella, qint64 Necessari) {
    try {
        throw;
    } catch (EUniError& e) {
        if (e.RigheCausa().isEmpty() && DiscoPieno(Cartella, Necessari))
            e.ImpostaRigheCausa({Titolo + DescrizioneDiscoPieno(Cartella, Necessari) + u'.'});
    } catch (...) {
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool LeggiInfoBackup(const QString& NomeFile, TInfoBackup& Info, QString& Errore, bool VerificaContenuto) {
    Info = TInfoBackup();
    Errore.clear();
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly)) {
        Errore = QStringLiteral("Impossibile aprire il file: ") + f.errorString();
        return false;
    }
    QByteArray Digest;
    qint64 Inizio = 0;
    if (!LeggiIntestazione(f, Info, Digest, Inizio, Errore))
        return false;
    if (f.size() - Inizio != Info.Dimensione) {
        Errore = QStringLiteral("Il file di backup è incompleto o alterato");
        return false;
    }
    if (VerificaContenuto && Impronta(f, Inizio) != Digest) {
        Errore = QStringLiteral("Il contenuto del backup non corrisponde alla sua impronta");
        return false;
    }
    return true;
}

bool TUniDB::BackupDatabase(const QString& NomeDatabase, const QString& BackupFile, const QString& Nome,
                            const QString& Descrizione, bool Verifica) {
    if (!FConnesso)
        return false;
    if (NomeDatabase.isEmpty()) {
        Messaggio({QStringLiteral("Funzione BackupDatabase: Nome database non assegnato"),
                   QStringLiteral("Backup file: ") + BackupFile, QStringLiteral("Nome: ") + Nome,
                   QStringLiteral("Descrizione: ") + Descrizione},
                  mtInformation);
        return false;
    }
    if (BackupFile.isEmpty()) {
        Messaggio({QStringLiteral("Funzione BackupDatabase: Backup file non assegnato"),
                   QStringLiteral("Nome database: ") + NomeDatabase, QStringLiteral("Nome: ") + Nome,
                   QStringLiteral("Descrizione: ") + Descrizione},
                  mtInformation);
        return false;
    }
    const QStringList& FileAccessori = DialettoSessione().Fatti().FileAccessori;
    EliminaCopieInterrotte(QFileInfo(BackupFile).path(), FileAccessori);
    const QString Copia = NomeCopia(BackupFile);
    try {
        ControllaNome(NomeDatabase);
        if (!EsisteDatabase(NomeDatabase))
            throw EUniError(QStringLiteral("Database non trovato: ") + NomeDatabase);
        DialettoSessione().CopiaDatabase(*FConnessione, NomeDatabase, Copia, Verifica);
        TInfoBackup Info;
        Info.Motore = NomeMotore(*this);
        Info.Database = NomeDatabase;
        Info.Nome = Nome;
        Info.Descrizione = Descrizione;
        Info.Data = Adesso();
        ScriviFileBackup(BackupFile, Info, Copia);
        EliminaCopia(Copia, FileAccessori);
        if (Verifica) {
            TInfoBackup Letto;
            QString Errore;
            if (!LeggiInfoBackup(BackupFile, Letto, Errore, true))
                throw EUniError(QStringLiteral("Verifica non riuscita. ") + Errore);
        }
        return true;
    } catch (...) {
        EliminaCopia(Copia, FileAccessori);
        // The copy of the database in use that the engine finds damaged is the database found so:
        // that has been said once, and nothing more is written into it.
        if (CopiaDanneggiata(NomeDatabase))
            return false;
        // The copy needs about the room the database takes.
        double MB = 0;
        try {
            if (!DialettoSessione().DimensioneDatabase(*FConnessione, NomeDatabase, false, MB))
                MB = 0;
        } catch (const EUniError&) {
            MB = 0;
        }
        CausaDiscoPieno(QStringLiteral("Backup del database ") + NomeDatabase + QStringLiteral(" non eseguito: "),
                        QFileInfo(BackupFile).path(), qint64(MB * 1024 * 1024));
        SegnalaEccezioneParametri(
            QStringLiteral("BackupDatabase"),
            {QStringLiteral("Nome database: ") + NomeDatabase, QStringLiteral("Backup file: ") + BackupFile});
        return false;
    }
}

bool TUniDB::CopiaDanneggiata(const QString& NomeDatabase) {
    try {
        throw;
    } catch (const EUniError& e) {
        if (NomeDatabase.compare(GetNomeDatabase(), Qt::CaseInsensitive) != 0 ||
            !DialettoSessione().DatabaseDanneggiato(e.CodiceErrore()))
            return false;
        FConnessione->Danneggiato(e);
        return true;
    } catch (...) {
        return false;
    }
}

bool TUniDB::RestoreDatabase(const QString& NomeDatabase, const QString& BackupFile, const QStringList& Eseguito) {
    return Ripristina(NomeDatabase, BackupFile, false, false,
                      !Eseguito.isEmpty() ? Eseguito
                                          : QStringList{QStringLiteral("Ripristino del database ") + NomeDatabase +
                                                        QStringLiteral(" eseguito dal backup: ") + BackupFile});
}

bool TUniDB::Ripristina(const QString& NomeDatabase, const QString& BackupFile, bool Illeggibile, bool Connetti,
                        const QStringList& Eseguito) {
    if (!FConnesso)
        return false;
    const QString Corrente = GetNomeDatabase();
    const bool EraCorrente = Corrente.compare(NomeDatabase, Qt::CaseInsensitive) == 0;
    QString Copia; // the restored copy beside the database, until it takes its place
    bool Scollegato = false;
    const auto Rifiuta = [&](const QStringList& Righe) {
        Messaggio(QStringList{QStringLiteral("Ripristino del database ") + NomeDatabase +
                              QStringLiteral(" non eseguito")} +
                      Righe,
                  mtError);
        return false;
    };
    try {
        ControllaNome(NomeDatabase);
        TInfoBackup Info;
        QString Errore;
        if (!LeggiInfoBackup(BackupFile, Info, Errore, true))
            return Rifiuta({QStringLiteral("Backup file: ") + BackupFile, Errore});
        if (Info.Motore != NomeMotore(*this))
            return Rifiuta({QStringLiteral("Backup file: ") + BackupFile,
                            QStringLiteral("Il backup è stato eseguito su un server di altro tipo")});

        // Nobody else may be working on the database while it is replaced (nobody can on one that
        // cannot be opened). A list that cannot be read stops the restore.
        const bool Esiste = EsisteDatabase(NomeDatabase);
        if (Esiste && !Illeggibile) {
            if (!EraCorrente && !ConnettiDatabase(NomeDatabase))
                return false;
            int Connessi = 0;
            {
                // Off again a database connected to only to look, also when its list cannot be read.
                const auto Scollega = qScopeGuard([&] {
                    if (!EraCorrente)
                        DisconnettiDatabase();
                });
                Connessi = int(GetListaUtentiRimasti().size());
            }
            if (Connessi > 1)
                return Rifiuta({QStringLiteral("Altre postazioni sono collegate al database"),
                                QStringLiteral("Utenti collegati: ") + QString::number(Connessi - 1)});
        }

        // The copy is made and checked beside the database before anybody is disconnected.
        const TDialettoDB& Dialetto = DialettoSessione();
        const bool Danneggiato = Illeggibile || (EraCorrente && FConnessione->DatabaseDanneggiato());
        const QString Stampo = Timbro();
        Copia = Dialetto.PreparaRipristino(*this, NomeDatabase, Stampo,
                                           [&](const QString& File) { EstraiContenuto(BackupFile, File); });
        if (EraCorrente) {
            DisconnettiDatabase();
            Scollegato = true;
        }
        TRipristinoEseguito Fatto{BackupFile, Adesso(), {}};
        const TDanneggiatoConservato Conservato =
            Dialetto.SostituisciDatabase(*this, NomeDatabase, Copia, Stampo, Esiste, Danneggiato, Fatto);
        Copia.clear();
        // The restored database is in place, but the work goes on only once it is connected.
        const bool Connesso = !(Scollegato || Connetti) ||
                              FConnessione->Database().compare(NomeDatabase, Qt::CaseInsensitive) == 0 ||
                              ConnettiDatabase(NomeDatabase);
        if (Connesso)
            DiciRipristino(Eseguito, Conservato, Fatto.Segno, mtInformation);
        else
            DiciRipristino({QStringLiteral("Ripristino del database ") + NomeDatabase + QStringLiteral(" eseguito"),
                            QStringLiteral("Connessione al database ripristinato non riuscita")},
                           Conservato, Fatto.Segno, mtError);
        return Connesso;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("RestoreDatabase"),
            {QStringLiteral("Nome database: ") + NomeDatabase, QStringLiteral("Backup file: ") + BackupFile});
        if (!Copia.isEmpty())
            DialettoSessione().ScartaRipristino(*this, Copia);
        if (Scollegato)
            ConnettiDatabase(NomeDatabase);
        return false;
    }
}

QString TUniDB::BackupRipristinabile(const QString& NomeDatabase, TInfoBackup& Info) {
    const QString Cartella = GetDirectoryBackup();
    if (Cartella.isEmpty())
        return {};
    struct TCandidato {
        QString File;
        QDateTime Data;
    };
    std::vector<TCandidato> Candidati;
    for (const QFileInfo& f : QDir(Cartella).entryInfoList({QStringLiteral("*.bak")}, QDir::Files)) {
        TInfoBackup Letta;
        QString Errore;
        if (LeggiInfoBackup(f.absoluteFilePath(), Letta, Errore, false) &&
            Letta.Motore == NomeMotore(*this) &&
            Letta.Database.compare(NomeDatabase, Qt::CaseInsensitive) == 0)
            Candidati.push_back({f.absoluteFilePath(), Letta.Data});
    }
    // The newest first: a header says nothing of the content after it, which is read whole, one
    // backup after the other, until one matches its digest (one the restore would refuse is passed).
    std::stable_sort(Candidati.begin(), Candidati.end(),
                     [](const TCandidato& a, const TCandidato& b) { return a.Data > b.Data; });
    for (const TCandidato& c : Candidati) {
        QString Errore;
        if (LeggiInfoBackup(c.File, Info, Errore, true))
            return c.File;
    }
    Info = TInfoBackup();
    return {};
}

QString TUniDB::GetDirectoryBackup() {
    if (!FConnesso)
        return {};
    // Beside the folder of the server's databases when they are this machine's files; else in the
    // program's data root, where every workstation of the office reaches it.
    QString Radice = DialettoSessione().CartellaFileDatabase(FServer);
    if (Radice.isEmpty())
        Radice = PrgConf.Dirs.Base;
    if (Radice.isEmpty())
        return {};
    return QDir(Radice).filePath(QStringLiteral("Backup")) + u'/';
}

bool TUniDB::EsisteFileBackup(const QString& NomeFile) {
    return FConnesso && QFileInfo(NomeFile).isFile();
}

bool TUniDB::DeleteFileBackup(const QString& PathBackup, const QString& DataStart) {
    if (!FConnesso)
        return false;
    try {
        QString Testo = DataStart.trimmed();
        Testo.replace(u'/', u'-');
        QDateTime Limite = QDateTime::fromString(Testo.left(19).replace(u' ', u'T'), Qt::ISODate);
        if (!Limite.isValid())
            Limite = QDateTime(QDate::fromString(Testo.left(10), Qt::ISODate), QTime(0, 0));
        if (!Limite.isValid())
            throw EUniError(QStringLiteral("Data non valida: ") + DataStart);
        const QFileInfoList File = QDir(PathBackup).entryInfoList(QDir::Files);
        QStringList NonEliminati;
        for (const QFileInfo& f : File) {
            if (f.suffix().compare(QLatin1String("bak"), Qt::CaseInsensitive) != 0)
                continue;
            TInfoBackup Info;
            QString Errore;
            // Only whole backups of ours, by their own date: never another file of the folder.
            if (LeggiInfoBackup(f.filePath(), Info, Errore, false) && Info.Data < Limite) {
                QFile Backup(f.filePath());
                if (!Backup.remove())
                    NonEliminati << f.fileName() + QStringLiteral(": ") + Backup.errorString();
            }
        }
        if (!NonEliminati.isEmpty())
            throw EUniError(QStringLiteral("Backup non eliminati:\r\n") +
                            NonEliminati.join(QStringLiteral("\r\n")));
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("DeleteFileBackup"),
            {QStringLiteral("Percorso: ") + PathBackup, QStringLiteral("Data: ") + DataStart});
        return false;
    }
}

// The dump of one table is its XML table file: the file recreates and refills the table.
bool TUniDB::DumpBackupTabella(const QString& NomeTabella, const QString& NomeFileDump) {
    try {
        return TabellaToXML(NomeTabella, NomeFileDump, true);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DumpBackupDatabase"));
        return false;
    }
}

bool TUniDB::DumpRestoreTabella(const QString& NomeTabella, const QString& NomeFileDump) {
    if (!FConnesso)
        return false;
    try {
        // The old table goes only together with the load of the new one.
        return InTransazione([&] {
            if (EsisteTabella(NomeTabella, false) && !EliminaTabella(NomeTabella))
                return false;
            return XMLToTabella(NomeFileDump, NomeTabella, {});
        });
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DumpRestoreDatabase"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Global forms

QString GetDirectoryBackup() {
    return SessioneConnessa() ? UniDB->GetDirectoryBackup() : QString();
}

void EliminaCopieBackupInterrotte(const QString& Cartella) {
    if (SessioneConnessa() && !Cartella.isEmpty())
        EliminaCopieInterrotte(Cartella, UniDB->Dialetto()->Fatti().FileAccessori);
}

bool EsisteFileBackup(const QString& NomeFile) {
    return SessioneConnessa() && UniDB->EsisteFileBackup(NomeFile);
}

bool DeleteFileBackup(const QString& PathBackup, const QString& DataStart) {
    return SessioneConnessa() && UniDB->DeleteFileBackup(PathBackup, DataStart);
}

bool BackupDatabase(const QString& NomeDatabase, const QString& BackupFile, const QString& Nome,
                    const QString& Descrizione, bool Verifica) {
    return SessioneConnessa() && UniDB->BackupDatabase(NomeDatabase, BackupFile, Nome, Descrizione, Verifica);
}

bool RestoreDatabase(const QString& NomeDatabase, const QString& BackupFile, const QStringList& Eseguito) {
    return SessioneConnessa() && UniDB->RestoreDatabase(NomeDatabase, BackupFile, Eseguito);
}
