/*
 * Writes the connected database to a chosen folder as one XML file per table, and loads such a
 * folder back by replacing the tables or by adding missing rows. The file name ties the two
 * directions together: the backup builds it from database, stamp and table, and the loaders take
 * it apart to know what each file holds. Both loaders go through one helper object whose Prepara
 * must succeed before any table is touched and whose destructor ends whatever is still open. They
 * then load the files, commit through Consolida, and only after that compact the database and
 * rebuild the indexes.
 */
#include "database/backup/LibBackupXML.h"

#include "database/sessione/LibDBValori.h"
#include "database/lock/LibLockUtils.h"
#include "database/definizioni/LibStruttura.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/backup/LibXMLTabelle.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibMsgMemoForm.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibWaitForm.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

const QString RiavvioNecessario =
    QStringLiteral("Per rendere effettive le impostazioni, è necessario uscire e rientrare nel programma");

// The chosen folder with a trailing '/'; empty when the user gave none or it does not exist (then
// after the message).
QString ScegliCartella() {
    QString Cartella = Risponditore().SceltaCartella(QString(), QString()).trimmed();
    if (Cartella.isEmpty())
        return {};
    if (!QFileInfo(Cartella).isDir()) {
        ViewMessaggio({QStringLiteral("Percorso non trovato"), Cartella}, {}, mtError);
        return {};
    }
    // The backup appends the file name directly to this text, so the separator must already be
    // there.
    if (!Cartella.endsWith(u'/'))
        Cartella += u'/';
    return Cartella;
}

// One file of a backup folder.
struct TFileBackup {
    QString Percorso;
    QString Database;
    QString Timbro; // 14 digits
    QString Tabella;
};

// The name's form: database "@" 14 digits "@" table ".xml".
bool AnalizzaNome(const QString& Percorso, TFileBackup& File) {
    const QString Nome = QFileInfo(Percorso).fileName();
    const qsizetype Primo = Nome.indexOf(u'@');
    if (Primo < 0)
        return false;
    const QString Resto = Nome.mid(Primo + 1);
    // The length is tested first because Resto[14] needs it: 14 digits, the "@" and at least one
    // more character make 16.
    if (Resto.size() < 16 || Resto[14] != u'@' || !IsAllDigits(Resto.left(14)))
        return false;
    // File is filled only here, after the checks, so a refused name leaves it untouched.
    File.Percorso = Percorso;
    File.Database = Nome.left(Primo);
    File.Timbro = Resto.left(14);
    File.Tabella = QFileInfo(Resto.mid(15)).completeBaseName();
    return true;
}

// Cuts the stamp by position, so it relies on the 14 digits AnalizzaNome has checked:
// "20240131174500" becomes "31/01/2024 17:45:00".
QString DataTimbro(const QString& t) {
    return t.mid(6, 2) + u'/' + t.mid(4, 2) + u'/' + t.left(4) + u' ' + t.mid(8, 2) + u':' + t.mid(10, 2) +
           u':' + t.mid(12, 2);
}

// Lets pending events run at positions 0, 10, 20 and so on, so that the wait window is repainted
// during a long loop without paying for it on each table.
void Rinfresca(TWaitForm* Attesa, int Posizione) {
    if (Posizione % 10 != 0)
        return;
    if (Attesa)
        Attesa->raise();
    QCoreApplication::processEvents();
}

QStringList TabelleCorrenti() {
    const std::unique_ptr<QStringList> Lista = GetListaTabelle(QString(), false);
    // A list that cannot be read must not pass for a database without tables; the exception takes
    // the caller out through its catch block.
    if (!Lista)
        throw EDatabaseError(QStringLiteral("Impossibile leggere l'elenco delle tabelle"));
    return *Lista;
}

// The shared steps of restore and import: the full lock, the wait window, the transaction, the
// check of the folder's files and the question. Whatever happens, the destructor rolls back what
// was not committed, releases the lock and closes the window.
class TCaricamentoXML {
public:
    TCaricamentoXML(const QString& InfoLock, const QString& Riga1) : FInfoLock(InfoLock), FRiga1(Riga1) {}
    ~TCaricamentoXML() {
        // The rollback comes before the lock is released, so that nobody gets the lock while
        // uncommitted changes are still pending.
        FineTransazione();
        // Only a lock this object obtained is released; when StartLock refused, there is none of
        // ours to end.
        if (FBloccato)
            EndLock(QString(), ltFull);
        FreeWaitForm(Attesa);
    }

    // False when the operation must not go on.
    bool Prepara(const QString& Cartella, const QString& Domanda) {
        if (!StartLock(QString(), ltFull, FInfoLock, true))
            return false;
        // Set at once, so that each later way out of Prepara, the answer "No" included, releases
        // the lock in the destructor.
        FBloccato = true;
        Attesa = CreateWaitForm(FRiga1);
        if (!InizioTransazione())
            return false;
        SetTextWaitForm(Attesa, 2, QStringLiteral("Verifica formato file xml in corso..."));
        QStringList Tutti;
        const QDir d(Cartella);
        // The suffix is compared without regard to case, so "X.XML" is taken too; AnalizzaNome
        // itself does not look at the extension.
        for (const QString& n : d.entryList(QDir::Files, QDir::Name))
            if (QFileInfo(n).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
                Tutti << d.filePath(n);
        for (const QString& Percorso : Tutti) {
            SetTextWaitForm(Attesa, 3, QStringLiteral("File xml: ") + Percorso);
            TFileBackup f;
            if (!AnalizzaNome(Percorso, f))
                continue; // not a file of a backup: set aside
            // The first accepted file sets the database and stamp the others must share. Two
            // backups in one folder, say stamps 20240131174500 and 20240201090000, are refused,
            // since their tables would be mixed from different moments.
            if (!File.isEmpty() && (f.Database.compare(File.first().Database, Qt::CaseInsensitive) != 0 ||
                                    f.Timbro != File.first().Timbro)) {
                ViewMessaggio({QStringLiteral("Il formato dei file xml non è valido"), Percorso}, {},
                              mtError);
                return false;
            }
            File.append(f);
        }
        // Files that all fail the check are no backup either: nothing is dropped for them.
        if (File.isEmpty()) {
            ViewMessaggio({QStringLiteral("Nessun file xml presente")}, {}, mtInformation);
            return false;
        }
        // The database named here is the one in the file names, which may differ from the
        // connected one.
        const QString Testo =
            Domanda + File.first().Database + QStringLiteral(" del ") + DataTimbro(File.first().Timbro);
        return ViewQueryMessaggio(Testo, {}, mtConfirmation, {mbYes, mbNo}, mbNo,
                                  {QStringLiteral("Si"), QStringLiteral("No")}) == mrYes;
    }

    // Gives the callback that XMLToTabella reports to, shown on row 5. A positive Massimo adds a
    // percentage; -1 means the total is not known yet, so the count is shown, as "50 elementi"; 0
    // shows the text alone, and with an empty text clears the row. The lambda holds this object's
    // pointer, so it must not outlive the object.
    TProgressCallBack Progresso() {
        return [this](const QString& Testo, int Posizione, int Massimo) {
            QString t = Testo;
            if (Massimo > 0)
                t += u' ' + QString::number(PercentualeSuTotale(Massimo, Posizione)) + u'%';
            else if (Massimo == -1)
                t += u' ' + QString::number(Posizione) + QStringLiteral(" elementi ");
            SetTextWaitForm(Attesa, 5, t);
            return 0;
        };
    }

    void Riga(int Numero, const QString& Testo) { SetTextWaitForm(Attesa, Numero, Testo); }

    // After the commit: compression and the rebuild of every table's index.
    bool Completa() {
        // The load is already committed at this point: a false result stops the caller before its
        // closing message, but the loaded data stay. The full lock is still held, because the
        // object lives until the caller returns.
        const QString Db = GetNomeDatabase();
        Riga(2, QStringLiteral("Compressione database ") + Db + QStringLiteral(" in corso.."));
        // Rows 3 to 5 still show the last file loaded.
        for (int r = 3; r <= 5; ++r)
            Riga(r, QString());
        if (!CompattaDatabase())
            return false;
        Riga(2, QStringLiteral("Ricostruzione indici database ") + Db + QStringLiteral(" in corso.."));
        // The list is read again because the load may have created tables.
        const QStringList Tabelle = TabelleCorrenti();
        for (int i = 0; i < Tabelle.size(); ++i) {
            Riga(3, QStringLiteral("Tabella: ") + Tabelle[i]);
            Riga(4, QString::number(i + 1) + QStringLiteral(" di ") + QString::number(Tabelle.size()));
            // A table without an index is passed over; the first rebuild that fails ends the work.
            if (EsisteIndice(Tabelle[i]) && !RebuildIndice(Tabelle[i]))
                return false;
        }
        return true;
    }

    // Filled by Prepara. Once that has returned true the list is not empty and its entries agree
    // on database and stamp, which is why callers may use first() for both.
    QList<TFileBackup> File;
    TWaitForm* Attesa = nullptr;

private:
    // Kept from the constructor because the lock and the window are only requested in Prepara,
    // where a refusal can be returned.
    QString FInfoLock, FRiga1;
    bool FBloccato = false;
};

// Commits the loaded tables after creating their missing indexes and defaults.
bool Consolida() {
    // Both checks stand before the commit: if either throws, nothing is committed and the caller's
    // TCaricamentoXML rolls the load back.
    VerificaIndici();
    VerificaVincoliTabelle();
    return ConsolidaTransazione();
}

} // namespace

bool BackupDatabaseInXML() {
    // Declared outside the try block so that the catch block can still close the window.
    TWaitForm* Attesa = nullptr;
    try {
        const QString Cartella = ScegliCartella();
        if (Cartella.isEmpty())
            return false;
        const QString Db = GetNomeDatabase();
        Attesa = CreateWaitForm(QStringLiteral("Backup database: ") + Db + QStringLiteral(" in corso..."));
        const std::unique_ptr<QStringList> Lista = GetListaTabelle(QString(), false);
        if (!Lista) {
            FreeWaitForm(Attesa);
            return false;
        }
        // Taken once for the whole run: a stamp read per table could change between files, and
        // Prepara would then refuse the folder.
        const QString Timbro = FormattaDataOraCompatta(false, Adesso());
        QStringList Saltate;
        for (int i = 0; i < Lista->size(); ++i) {
            const QString& Tabella = Lista->at(i);
            Rinfresca(Attesa, i);
            SetTextWaitForm(Attesa, 2, QStringLiteral("Tabella: ") + Tabella);
            SetTextWaitForm(Attesa, 3,
                            QString::number(i) + QStringLiteral(" di ") + QString::number(Lista->size()));
            const QString File = Cartella + Db + u'@' + Timbro + u'@' + Tabella + QStringLiteral(".xml");
            // A table that fails does not stop the loop, so the final message can name all those
            // missing. An existing file of the same name is replaced.
            if (!TabellaToXML(Tabella, File, true))
                Saltate << Tabella;
        }
        FreeWaitForm(Attesa);
        // A backup that misses tables is not a backup: say which, and do not call it complete.
        if (!Saltate.isEmpty()) {
            ViewMessaggio(QStringList{QStringLiteral("Backup del database ") + Db +
                                          QStringLiteral(" in formato XML non completato"),
                                      QStringLiteral("Tabelle non salvate:")} +
                              Saltate,
                          {}, mtError);
            return false;
        }
        ViewMessaggio(
            {QStringLiteral("Backup del database ") + Db + QStringLiteral(" in formato XML completato")}, {},
            mtInformation);
        return true;
    } catch (...) {
        FreeWaitForm(Attesa);
        SegnalaEccezione(QStringLiteral("BackupDatabaseInXML"));
        return false;
    }
}

bool RestoreDatabaseInXML() {
    try {
        // The folder is chosen before the helper object exists, so the full lock is not held while
        // the user browses.
        const QString Cartella = ScegliCartella();
        if (Cartella.isEmpty())
            return false;
        const QString Db = GetNomeDatabase();
        TCaricamentoXML Op(QStringLiteral("Restore database xml in corso..."),
                           QStringLiteral("Restore database: ") + Db + QStringLiteral(" in corso..."));
        if (!Op.Prepara(Cartella, QStringLiteral("Continuare con il restore del database ")))
            return false;
        auto Progresso = Op.Progresso();

        Op.Riga(2, QStringLiteral("Eliminazione tabelle in corso..."));
        Op.Riga(3, QString());
        // The old tables go first because XMLToTabella refuses a table that already exists. Those
        // without a file in the folder are dropped as well, so the result follows the backup and
        // is not a mix of both.
        const QStringList Tabelle = TabelleCorrenti();
        for (int i = 0; i < Tabelle.size(); ++i) {
            Op.Riga(3, QStringLiteral("Tabella: ") + Tabelle[i]);
            Op.Riga(4, QString::number(i + 1) + QStringLiteral(" di ") + QString::number(Tabelle.size()));
            // Leaving here or in the loading loop skips Consolida, so Op's destructor rolls back
            // the tables already dropped.
            if (!UniDB->EliminaTabella(Tabelle[i]))
                return false;
        }
        Op.Riga(2, QStringLiteral("Importazione file xml in corso..."));
        for (int i = 0; i < Op.File.size(); ++i) {
            Rinfresca(Op.Attesa, i);
            Op.Riga(3, QStringLiteral("Caricamento file xml: ") + Op.File[i].Percorso);
            Op.Riga(4, QString::number(i + 1) + QStringLiteral(" di ") + QString::number(Op.File.size()));
            Op.Riga(5, QString());
            if (!XMLToTabella(Op.File[i].Percorso, Op.File[i].Tabella, Progresso))
                return false;
        }
        // The order matters: Completa runs only when the commit has succeeded.
        if (!Consolida() || !Op.Completa())
            return false;
        ViewMessaggio(
            {QStringLiteral("Restore del database ") + Db + QStringLiteral(" in formato XML completato"),
             QString(), RiavvioNecessario},
            {}, mtInformation);
        return true;
    } catch (...) {
        // Op belongs to the try block, so its rollback and unlocking are done before this error is
        // reported.
        SegnalaEccezione(QStringLiteral("RestoreDatabaseInXML"));
        return false;
    }
}

bool ImportaDatabaseInXML() {
    try {
        const QString Cartella = ScegliCartella();
        if (Cartella.isEmpty())
            return false;
        const QString Db = GetNomeDatabase();
        TCaricamentoXML Op(QStringLiteral("Importazione database xml in corso..."),
                           QStringLiteral("Importazione database: ") + Db + QStringLiteral(" in corso..."));
        if (!Op.Prepara(Cartella, QStringLiteral("Importare il database ")))
            return false;
        auto Progresso = Op.Progresso();

        Op.Riga(2, QStringLiteral("Importazione file xml in corso..."));
        QStringList NonImportati;
        for (int i = 0; i < Op.File.size(); ++i) {
            const TFileBackup& f = Op.File[i];
            Rinfresca(Op.Attesa, i);
            Op.Riga(3, QStringLiteral("Caricamento file xml: ") + f.Percorso);
            Op.Riga(4, QString::number(i + 1) + QStringLiteral(" di ") + QString::number(Op.File.size()));
            Op.Riga(5, QString());
            // The name comes from a file name and is joined into SQL text below, so it must be a
            // valid identifier. A leading "#" is kept for the working tables made here. Such a
            // file is listed and the import goes on.
            if (!NomeIdentificatoreValido(f.Tabella) || f.Tabella.startsWith(u'#')) {
                NonImportati << f.Percorso;
                continue;
            }
            // A table the database lacks needs no comparison of rows: the file becomes the table.
            if (!UniDB->EsisteTabella(f.Tabella, false)) {
                if (!XMLToTabella(f.Percorso, f.Tabella, Progresso))
                    return false;
                continue;
            }
            // The file is first loaded into a working table, "#_Clienti" for "Clienti", so that
            // SQL can compare its rows with the existing ones.
            const QString Appoggio = QStringLiteral("#_") + f.Tabella;
            // XMLToTabella creates its target and refuses one already present, so a table of this
            // name has to go first.
            if (UniDB->EsisteTabella(Appoggio, false))
                UniDB->EliminaTabella(Appoggio);
            if (!XMLToTabella(f.Percorso, Appoggio, Progresso))
                return false;
            const std::unique_ptr<QStringList> CampiFile = GetListaNomeCampi(Appoggio);
            const std::unique_ptr<QStringList> CampiTabella = GetListaNomeCampi(f.Tabella);
            if (!CampiFile || !CampiTabella)
                return false;
            if (!CampiFile->isEmpty()) {
                // Only the rows whose key the table does not hold yet are added.
                const QString Chiave = CampiFile->first();
                // The file's first column serves as the key. With keys 1, 2, 3 in the file and 2,
                // 3 in the table, only row 1 is left to insert; rows 2 and 3 of the table keep
                // their present values. A failure here ends the whole import.
                if (!EseguiSQL(QStringLiteral("delete from ") + Appoggio + QStringLiteral(" where ") +
                               Chiave + QStringLiteral(" in (select ") + Chiave + QStringLiteral(" from ") +
                               f.Tabella + u')'))
                    return false;
                Op.Riga(5, QStringLiteral("Aggiorna tabella: ") + f.Tabella);
                // Columns by name: a file whose columns are in another order lands in the right ones.
                QStringList Comuni;
                // A file with Codice, Nome, Note and a table with Nome, Codice, Email share
                // "Codice,Nome": Note is left out and Email gets no value from the file.
                for (const QString& c : *CampiFile)
                    if (CampiTabella->contains(c, Qt::CaseInsensitive))
                        Comuni << c;
                // Without a shared column no statement is run. That case and a failed insert only
                // put the file on the list, and the loop continues.
                const bool Ok = !Comuni.isEmpty() &&
                                EseguiSQL(QStringLiteral("insert into ") + f.Tabella + QStringLiteral(" (") +
                                              Comuni.join(u',') + QStringLiteral(") select ") +
                                              Comuni.join(u',') + QStringLiteral(" from ") + Appoggio,
                                          {}, {}, false);
                if (!Ok)
                    NonImportati << f.Percorso;
            }
            // Dropped before the commit, so the working table does not remain in the database.
            UniDB->EliminaTabella(Appoggio);
        }
        if (!Consolida() || !Op.Completa())
            return false;
        // Any entry would give the same name and date, as Prepara accepted only files that agree.
        const QString Nome =
            Op.File.first().Database + QStringLiteral(" del ") + DataTimbro(Op.File.first().Timbro);
        ViewMessaggio(
            {QStringLiteral("Importazione database ") + Nome + QStringLiteral(" in formato XML completato"),
             QString(), RiavvioNecessario},
            {}, mtInformation);
        if (!NonImportati.isEmpty()) {
            // Prepending reverses the order: the empty line added last comes first, then the
            // heading, then the files. Files left out do not change the result, which is still
            // true.
            NonImportati.prepend(QStringLiteral("Lista file xml non importati"));
            NonImportati.prepend(QString());
            ViewMsgMemo(NonImportati, QStringLiteral("Lista file xml non importati"), true);
        }
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ImportaDatabaseInXML"));
        return false;
    }
}
