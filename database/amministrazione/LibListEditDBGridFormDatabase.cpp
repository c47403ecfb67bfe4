// The table maintenance window's commands on the whole database and on legacy dBASE tables.

#include "database/amministrazione/LibListEditDBGridForm.h"
#include "database/amministrazione/LibListEditDBGridFormComandi.h"
#include "database/amministrazione/LibServiziAmministrazione.h"
#include "database/backup/LibBDE.h"
#include "database/backup/LibBackup.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"

#include <QDir>
#include <algorithm>

namespace {

// ImportaDBF reports once every this many rows, so that the status panels are not redrawn for each
// one.
constexpr int PassoAvanzamentoDatabase = 50;

// Rounds to two decimals by way of an integer: 12.3456 becomes 1234.56, then 1235, then 12.35.
// qRound yields an int, so the value must stay under about 21 million.
QString MB(double Valore) {
    return FloatToStr(qRound(Valore * 100) / 100.0);
}

} // namespace

// Only success gets a message here; a false result ends the command without one.
void EseguiBackupDatabase() {
    if (ServiziAmministrazione().EseguiBackupGiornaliero(1))
        ViewMessaggioStr(QStringLiteral("Backup eseguito con successo"));
}

void VisualizzaHistoryBackup() {
    try {
        // The server keeps no history of its own: the backups are the program's files in the
        // backup folder, each with its own header.
        const QString Cartella = GetDirectoryBackup();
        QList<std::pair<QString, TInfoBackup>> Backup;
        // An empty path must not reach QDir, which would take it for the current directory and
        // list the .bak files found there.
        if (!Cartella.isEmpty())
            for (const QFileInfo& f : QDir(Cartella).entryInfoList({QStringLiteral("*.bak")}, QDir::Files)) {
                TInfoBackup Info;
                QString Errore;
                // A file whose header cannot be read is left out of the list, and its error text
                // goes no further.
                if (LeggiInfoBackup(f.filePath(), Info, Errore, false))
                    Backup.append({f.filePath(), Info});
            }
        // Newest first. The sort works on the real date, before it is turned into text for the
        // "data" column.
        std::sort(Backup.begin(), Backup.end(),
                  [](const auto& a, const auto& b) { return a.second.Data > b.second.Data; });
        // The order of these fields is the order of Valori below, which is written by position: a
        // column added or moved here must be added or moved there too.
        TListaCampiDef Campi;
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("data"), tcText, 19);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("database"), tcText, 63);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("nome"), tcMemo, 0);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("descrizione"), tcMemo, 0);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("dimensione_mb"), tcFloat, 0);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("file"), tcMemo, 0);
        const TTabellaVirtualeAperta Elenco(CreaTabellaVirtuale(Campi));
        if (!Elenco)
            return;
        for (const auto& [File, Info] : Backup) {
            Elenco->Append();
            // One value per field, in the order of Campi. The size goes from bytes to megabytes:
            // 5242880 / 1048576 gives 5.
            const QVariantList Valori{FormatoDataOra(Info.Data),
                                      Info.Database,
                                      Info.Nome,
                                      Info.Descrizione,
                                      double(Info.Dimensione) / (1024.0 * 1024.0),
                                      File};
            for (int i = 0; i < Valori.size(); ++i)
                Elenco->Fields(i)->SetValue(Valori[i]);
            Elenco->Post();
        }
        // After the appends the cursor is on the last row; this brings the grid back to the newest
        // backup.
        Elenco->First();
        ServiziAmministrazione().ViewDBGridForm(Elenco, QStringLiteral("History Backup"));
    } catch (...) {
        SegnalaEccezione(QStringLiteral("History Backup"));
    }
}

void VisualizzaHistoryRestore() {
    // Neither engine records the restores it has made.
    ViewMessaggioStr(QStringLiteral("History Restore: non disponibile"));
}

// The message follows whenever VerificaVincoliTabelle returns. An exception skips it and is
// reported by the handler that AggiungiComando puts around the command.
void VerificaVincoliDatabase() {
    VerificaVincoliTabelle();
    MessaggioCompletato(QStringLiteral("Verifica vincoli"));
}

// These two report their own failures: only a success is completed.
void VerificaIndiciDatabase() {
    if (VerificaIndici())
        MessaggioCompletato(QStringLiteral("Verifica indici"));
}

void RebuildIndiciDatabase() {
    if (RebuildIndici())
        MessaggioCompletato(QStringLiteral("Rebuild indici"));
}

// Measures the file, asks, compacts and measures again, so that the closing message can set the
// two sizes side by side.
void CompattaDatabaseCorrente() {
    const QString Database = GetNomeDatabase();
    try {
        const double Prima = GetSizeDatabaseFile(Database, Database);
        // "No" is the default button, and any answer other than "Yes" leaves before the database
        // is touched.
        if (ViewQueryMessaggioRighe(
                {QStringLiteral("Attenzione: Procedere con la compressione del database ") + Database + u'?',
                 QString(), QStringLiteral("Dimensioni attuali: ") + MB(Prima) + QStringLiteral(" MB")},
                {}, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
            return;
        // Declared outside the inner block because it is read after it. The block exists to free
        // the wait window before a message or an error appears.
        bool Compattato = false;
        {
            TAttesaComando Attesa(QStringLiteral("Compressione database ") + Database +
                                  QStringLiteral(" in corso..."));
            Compattato = CompattaDatabase();
            // The indexes are rebuilt under the same wait window. The result is not kept: the
            // closing message depends on Compattato alone.
            RebuildIndici();
        }
        if (!Compattato)
            return;
        // Read after the index rebuild, so the figure includes what that step did to the file's
        // size.
        const double Dopo = GetSizeDatabaseFile(Database, Database);
        MessaggioCompletato(
            QStringLiteral("Compressione del database"),
            {QStringLiteral("Nome database: ") + Database, QString(),
             QStringLiteral("Dimensioni prima della compressione: ") + MB(Prima) + QStringLiteral(" MB"),
             QStringLiteral("Dimensioni dopo la compressione: ") + MB(Dopo) + QStringLiteral(" MB")});
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Compatta database"),
                                  {QStringLiteral("Nome database: ") + Database});
    }
}

// The three steps run in this order, and the message appears only when neither of the first two
// throws.
void AggiornaDaImportaDati() {
    CreaTabelleDiSistema();
    ServiziAmministrazione().AggiornaTabelleDaImportaDati();
    ViewMessaggioStr(QStringLiteral("Operazione completata"));
}

// Makes a table from a stored definition: the user picks the definition, its text gives the
// table's name and fields, then the table and its index are created. True tells the window to
// reload its list.
bool CreaTabellaDaFileRes() {
    // Kept outside the try for the error report; it is still empty if the failure comes before the
    // definition has been read.
    QString NomeTabella;
    try {
        QString File;
        // The grid puts the key1 value of the chosen row in File. A refusal and an empty key both
        // end the command with nothing made.
        if (!ServiziAmministrazione().ViewDBGridFormBySQL(
                QStringLiteral("select key1 from ") + QLatin1String(TabellaFileRes) +
                    QStringLiteral(" order by key1 asc"),
                QStringLiteral("Selezione file res"), CampoKey1, File) ||
            File.isEmpty())
            return false;
        const std::unique_ptr<TIniFile> Res = FileTabellaToMemIni(File);
        if (!Res)
            return false;
        // The name is trimmed and put in lower case before it is checked, so " Clienti " in the
        // definition makes the table clienti.
        NomeTabella =
            Res->ReadString(QStringLiteral("globale"), QStringLiteral("FileDBF")).trimmed().toLower();
        // Called for its exception alone: an unusable name goes to the handler below before any
        // SQL is run with it.
        NomeTabellaValido(NomeTabella);
        const TListaCampiDef Campi = GetListaCampiDaFileRes(*Res);
        if (Campi.isEmpty())
            RaiseEccezione(QStringLiteral("Nessun campo nel file res: ") + File);
        // A table that already exists is left as it is, and this is told as information, not as an
        // error.
        if (UniDB->EsisteTabella(NomeTabella, false)) {
            ViewMessaggio(
                {QStringLiteral("Tabella già esistente"), QStringLiteral("Nome tabella: ") + NomeTabella}, {},
                mtInformation);
            return false;
        }
        // The index is attempted only once the table has been made, because || stops at the first
        // failure.
        if (!UniDB->CreaTabella(NomeTabella, Campi) || !CreaIndice(NomeTabella))
            return false;
        MessaggioCompletato(QStringLiteral("Crea tabella da file res"),
                            {QStringLiteral("Nome tabella: ") + NomeTabella});
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaTabellaDaFileRes"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
        return false;
    }
}

QStringList RigheElencoResUtilizzate() {
    // The heading pads its columns to 4, 30 and 30 characters, the same widths as the rows below;
    // change them together. leftJustified pads but does not cut, so a name longer than 30 pushes
    // the rest of its line to the right.
    QStringList Righe{QStringLiteral("Nome file inf: ") + PrgConf.NomeFileRes,
                      QStringLiteral("Sigla: ") + PrgConf.AppInfo.Sigla,
                      QStringLiteral("Titolo: ") + PrgConf.AppInfo.Titolo,
                      QStringLiteral("Sigla tel: ") + PrgConf.AppInfo.SiglaTel,
                      QStringLiteral("File SQ: ") + PrgConf.NomeFileSQ,
                      QString(),
                      QStringLiteral("Id").leftJustified(4) + QStringLiteral("Nome res").leftJustified(30) +
                          QStringLiteral("Nome tabella").leftJustified(30) + QStringLiteral("Nome msk")};
    // Without a loaded list the result is just the heading, and null entries in the list are
    // skipped.
    if (ResInfoList)
        for (const auto& Res : *ResInfoList)
            if (Res)
                Righe << QString::number(Res->IdRes).leftJustified(4) + Res->NomeFileRes.leftJustified(30) +
                             Res->GetNomeTabella().leftJustified(30) + Res->GetFileMSK();
    return Righe;
}

void ElencoResUtilizzate() {
    try {
        ViewMsgMemo(RigheElencoResUtilizzate(), QStringLiteral("Elenco res utilizzate"), true);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ElencoResUtilizzate"));
    }
}

void EseguiQueryUtente() {
    try {
        QString Testo;
        // Cancelling and confirming a blank text both stop here, before anything is sent to the
        // database.
        if (ViewInputMessaggio(QStringLiteral("Esegui query"), QStringLiteral("Esegui query"), Testo, 0, {},
                               2, {2, 3}, 2, {}, {}) != mrOk ||
            Testo.trimmed().isEmpty())
            return;
        // Query stays in scope until the grid call has returned. When EseguiQuery gives no
        // dataset, no grid opens.
        const TQueryAperta Query(EseguiQuery(Testo.trimmed()));
        if (Query)
            ServiziAmministrazione().ViewDBGridForm(Query, QStringLiteral("Esegui query"));
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Esegui query"));
    }
}

void ApriLogErrori() {
    ApriFile(PrgConf.NomeFileLogEccezioni);
}

void PortingDaXLS() {
    const QString Cartella =
        Risponditore().SceltaCartella(QStringLiteral("Selezione percorso file XLS"), PrgConf.Dirs.Documenti);
    // A blank path counts as a cancelled choice; otherwise the trimmed folder is handed over.
    if (!Cartella.trimmed().isEmpty())
        ServiziAmministrazione().ImportazioneDaTelematico(Cartella.trimmed());
}

void VisualizzaDBF() {
    try {
        const QString File = SceltaFileDBF();
        if (File.isEmpty())
            return;
        // Righe must outlive the grid that shows it, so it is held here until the call returns.
        // The file's path serves as the grid's caption.
        const TTabellaVirtualeAperta Righe(QueryDBFDaFile(File));
        if (Righe)
            ServiziAmministrazione().ViewDBGridForm(Righe, File);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("VisualizzaDBF"));
    }
}

// Appends the ticked rows of a dBASE file to NomeTabella. The user picks the file, ticks rows and
// confirms before the destination is opened, so leaving at any of those steps changes nothing.
bool ImportaDBF(const QString& NomeTabella, const TStatoCallBack& Stato) {
    QString File;
    try {
        NomeTabellaValido(NomeTabella);
        ViewMessaggioStr(
            QStringLiteral("I records già presenti nella tabella di destinazione non verranno sostituiti"));
        File = SceltaFileDBF();
        if (File.isEmpty())
            return false;
        const TTabellaVirtualeAperta Righe(QueryDBFDaFile(File));
        if (!Righe)
            return false;
        const TTabellaVirtualeAperta Scelta(SelezionaRecord(QStringLiteral("Nome tabella: ") + File, Righe));
        // The null test comes first, so a cancelled selection does not bring up the question.
        if (!Scelta ||
            ViewQueryMessaggioRighe({QStringLiteral("Attenzione: i codici selezionati dalla tabella ") + File,
                                     QStringLiteral("verranno importati nella tabella ") + NomeTabella,
                                     QStringLiteral("Procedere con l'operazione?")},
                                    {}, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
            return false;
        // Taken only after the confirmation, so the table is not held while the user is still
        // choosing.
        const TTabellaAperta Tabella(LockTabella(NomeTabella));
        if (!Tabella)
            return false;
        // Counts the rows of the selection copy, ticked or not; Posizione counts them the same
        // way, so the two always agree.
        const int Totale = Scelta->RecordCount();
        int Posizione = 0;
        for (Scelta->First(); !Scelta->Eof(); Scelta->Next()) {
            // Posizione goes up before the test, so it starts from 1: with 120 rows the reports
            // come at 50 and 100.
            if (++Posizione % PassoAvanzamentoDatabase == 0 && Stato) {
                Stato(2, QStringLiteral("Importazione tabella da: ") + File + QStringLiteral("a ") +
                             NomeTabella);
                Stato(3, QString::number(Posizione) + QStringLiteral(" di ") + QString::number(Totale));
            }
            // An unticked row is passed over after it has been counted.
            if (!RecordSelezionato(Scelta))
                continue;
            // A row the table refuses (a key it already has) is left out.
            try {
                // The copy adds a pending row to Tabella and Post stores it. Each row has its own
                // try, so one refusal does not stop the others.
                AccodaCopiaRecord(Scelta, Tabella);
                Tabella->Post();
            } catch (const EDatabaseError&) {
                // Drops the refused row, so that the next copy does not start from a pending one.
                // Only EDatabaseError is absorbed; other exceptions end the import through the
                // outer handler.
                Tabella->Cancel();
            }
        }
        ViewMessaggioStr(QStringLiteral("Operazione di importazione completata"));
        // True means the loop reached its end, even if no row was added; the window then reads the
        // table's row again.
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("ImportaDBF"),
            {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("Nome file: ") + File});
        return false;
    }
}
