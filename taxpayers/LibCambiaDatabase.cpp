/*
 * Keeps the list of databases and carries out what the user asks of it: adding a name, deleting,
 * duplicating, and switching the running program to another database. An added name is a row with
 * no creation time, and nothing exists on the server until ApplicaDatabase makes it.
 * ApplicaDatabase is the centre of the switch: it creates the target if needed, moves locks and
 * connection with Collega, fills a target other than the default from the default, and then either
 * records the success or goes back through TornaAlPrecedente. List changes and status texts reach
 * the window through two callbacks, and a file-level pointer links the table creation's plain
 * progress function to the live object.
 */
#include "taxpayers/LibCambiaDatabase.h"

#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabellePartenza.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/tabelle/LibCopiaTabellaDaDatabase.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibDesktop.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"
#include "shell/LibInfoPC.h"
#include "shell/LibMainForm.h"
#include "taxpayers/LibCambiaDatabaseForm.h"
#include "taxpayers/LibManutenzioneCodFisc.h"

#include <QDir>
#include <QFile>

namespace {

// The window open, for the progress routine of the table creation.
TCambioDatabase* CambioAperto = nullptr;

// Copied first and in this order by CopiaTabelleDiSistema, where the progress total is the literal
// 4: a name added here needs that total changed too.
const QStringList TabelleFile = {QStringLiteral("tbl_file_inf"), QStringLiteral("tbl_file_res"),
                                 QStringLiteral("tbl_file_msk"), QStringLiteral("tbl_file_gen")};
// These ids are turned into table names by GetNomeTabellaDaIdRes. An empty name is tolerated for
// the images table, which is then left out, but makes the registry copy fail.
constexpr int ID_RES_IMMAGINI = 494;
constexpr int ID_RES_ANAGRAFICA_UNICA = 0;
constexpr int ID_RES_ANAGRAFICA_ALTRO = 500;
// Names of the server's own databases (the lock manager's store among them): never the program's.
const QStringList NomiRiservati = {QStringLiteral("master"), QStringLiteral("tempdb"), QStringLiteral("model"),
                                   QStringLiteral("msdb")};
constexpr int LunghezzaMassimaNome = 63;

void Informa(const QStringList& Righe) {
    ViewMessaggio(Righe, {}, mtInformation);
}

// Used wherever two database names are compared, so "Archivio" and "ARCHIVIO" count as the same
// row, the same default and the same database in use.
bool Uguali(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Progresso(2, 4) gives "2 di 4". The position counts from 1, so loops pass i + 1.
QString Progresso(int Posizione, int Totale) {
    return QString::number(Posizione) + QStringLiteral(" di ") + QString::number(Totale);
}

// The milliseconds keep apart the names of two backups of one database made within the same
// second.
QString Timbro() {
    return Adesso().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
}

} // namespace

QString DatabasePredefinito() {
    // A configured name made only of blanks counts as missing and gives the fallback.
    const QString Nome = PrgConf.DBParams.Database.trimmed();
    return Nome.isEmpty() ? QStringLiteral("Vareduz") : Nome;
}

// The old caption is cut at its first '[' before a mark is added, so repeated switches replace the
// mark instead of piling marks up: "Prog [ Database selezionato: A ]" becomes "Prog [ Database
// selezionato: B ]", or plain "Prog" for the default. A '[' belonging to the title itself would be
// cut as well.
QString FormattaCaption(const QString& Caption, const QString& NomeDatabase) {
    const qsizetype Marca = Caption.indexOf(u'[');
    const QString Base = (Marca < 0 ? Caption : Caption.left(Marca)).trimmed();
    if (Uguali(NomeDatabase, DatabasePredefinito()))
        return Base;
    return Base + QStringLiteral(" [ Database selezionato: ") + NomeDatabase + QStringLiteral(" ]");
}

// The rules are tried in order and the first one broken gives the message. The ranges are spelled
// out because isDigit() also accepts digits of other scripts, hence the limit at 128. An empty
// name is ruled out by ChiediNuovoNome before the call.
QStringList MotivoNomeDatabaseNonValido(const QString& Nome) {
    for (const QChar c : Nome)
        if (!(c.isDigit() && c.unicode() < 128) && !(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z') &&
            c != u'_')
            return {QStringLiteral("Sono presenti caratteri non validi: ") + Nome,
                    QStringLiteral("Caratteri ammessi: 0..9, a..z, A..Z, _")};
    // "2024" is refused while "anno_2024" passes: one letter or underscore is enough.
    if (IsAllDigits(Nome))
        return {QStringLiteral("Il nome del database non può essere un numero: ") + Nome};
    // Only ASCII characters get past the first check, so the length in characters is also the
    // length in bytes. A name of 63 passes, one of 64 does not.
    if (Nome.size() > LunghezzaMassimaNome)
        return {QStringLiteral("Il nome del database non può superare ") + QString::number(LunghezzaMassimaNome) +
                QStringLiteral(" caratteri: ") + Nome};
    if (NomiRiservati.contains(Nome, Qt::CaseInsensitive))
        return {QStringLiteral("Nome riservato al server: ") + Nome};
    return {};
}

// ---------------------------------------------------------------------------------------------
// The list

TCambioDatabase::TCambioDatabase() {
    // The latest object built becomes the target of ProgressoCreazioneTabelle, which is handed
    // over as a plain function and has no object of its own.
    CambioAperto = this;
}

TCambioDatabase::~TCambioDatabase() {
    // The pointer is cleared only if it still refers to this object, so destroying an older one
    // does not cut off the progress of a newer one.
    if (CambioAperto == this)
        CambioAperto = nullptr;
}

QString TCambioDatabase::LabelDatabaseCorrente() const {
    return QStringLiteral("Database corrente: ") + GetNomeDatabase();
}

QString TCambioDatabase::PercorsoDatiCorrente() const {
    // UniDB is read only when a session exists. Without one the text ends after the label.
    return QStringLiteral("Percorso dati corrente: ") + (EsisteSessioneDB() ? UniDB->Server() : QString());
}

void TCambioDatabase::Avvisa() {
    // The callback is optional, and calling an empty std::function would throw.
    if (OnListaCambiata)
        OnListaCambiata();
}

namespace {

// The creation time as the list shows it: a database whose engine keeps none says so rather than
// leaving the cell empty.
QString TestoDataCreazione(const QDateTime& Data) {
    // The fallback text also matters to the logic: NonCreati takes an empty creation time to mean
    // "not made yet", so an existing database must not be left with an empty one.
    return Data.isValid() ? FormatoDataOra(Data) : QStringLiteral("non disponibile");
}

} // namespace

void TCambioDatabase::CaricaListaDatabase() {
    // The list is rebuilt from the server's answer, so rows that were only added by name disappear
    // and the focus is lost. A row can be both "Predefinito" and "Attivo". Avvisa comes once,
    // after the last row, so the window does not draw a half-filled list.
    FRighe.clear();
    FFocus = -1;
    QList<TDatabaseProgramma> Lista;
    GetListaDatabaseProgramma(Lista);
    const QString InUso = GetNomeDatabase();
    const QString Predefinito = DatabasePredefinito();
    for (const TDatabaseProgramma& d : Lista)
        FRighe << TRigaDatabase{d.Nome, Uguali(d.Nome, Predefinito) ? QStringLiteral("Predefinito") : QString(),
                                Uguali(d.Nome, InUso) ? QStringLiteral("Attivo") : QString(),
                                TestoDataCreazione(d.DataCreazione)};
    Avvisa();
}

int TCambioDatabase::IndiceRiga(const QString& Nome) const {
    for (int i = 0; i < FRighe.size(); ++i)
        if (Uguali(FRighe[i].Nome, Nome))
            return i;
    return -1;
}

void TCambioDatabase::AggiungiRiga(const QString& Nome) {
    // The empty creation time is what marks the row as not yet made. The focus moves to it, so
    // "Attiva" acts on the new name straight away.
    FRighe << TRigaDatabase{Nome, {}, {}, {}};
    FFocus = int(FRighe.size()) - 1;
    Avvisa();
}

void TCambioDatabase::RimuoviRiga(int Riga) {
    // Riga must be a valid index. The focus stays at the same position, now held by the following
    // row, or steps back at the end: removing index 2 of three rows leaves two, and qMin(2, 1)
    // gives 1. An emptied list gives -1.
    FRighe.removeAt(Riga);
    FFocus = FRighe.isEmpty() ? -1 : qMin(Riga, int(FRighe.size()) - 1);
    Avvisa();
}

void TCambioDatabase::VisualizzaDatabaseAttivo(const QString& NomeDatabase) {
    // Rows that do not match are blanked, so the mark moves from the old database to the new one
    // in a single pass.
    for (TRigaDatabase& r : FRighe)
        r.Stato = Uguali(r.Nome, NomeDatabase) ? QStringLiteral("Attivo") : QString();
    Avvisa();
}

void TCambioDatabase::WriteStatusBar(const QString& S1, const QString& S2) {
    if (OnStatusBar)
        OnStatusBar(S1, S2);
}

void TCambioDatabase::FormattaCaptionMainForm(const QString& NomeDatabase) {
    // The caption is built from the window's present title, which may already carry a mark from an
    // earlier switch. With neither window there is nothing to do.
    QWidget* Finestra = FinestraPrincipale ? FinestraPrincipale : MainForm;
    if (Finestra)
        Finestra->setWindowTitle(FormattaCaption(Finestra->windowTitle(), NomeDatabase));
}

QString TCambioDatabase::ChiediNuovoNome(const QString& Domanda) {
    QString Nome;
    if (ViewInputMessaggio(Domanda, QStringLiteral("Selezione database"), Nome, 0, {}, 2, {2, 3}, 2, {}, {}) !=
        mrOk)
        return {};
    // Trimming comes before the checks, so a name typed with blanks around it is accepted without
    // them, and one made only of blanks ends quietly like a cancel.
    Nome = Nome.trimmed();
    if (Nome.isEmpty())
        return {};
    if (const QStringList Motivo = MotivoNomeDatabaseNonValido(Nome); !Motivo.isEmpty()) {
        Informa(Motivo);
        return {};
    }
    // The list is searched before the server, because a name that was only added exists nowhere
    // else. The focus moves to the row found, to show the user where the name already is.
    if (const int Riga = IndiceRiga(Nome); Riga >= 0) {
        FFocus = Riga;
        Avvisa();
        Informa({QStringLiteral("Database già presente")});
        return {};
    }
    // Catches a name that is taken on the server but has no row in the list. Without this check
    // the name would be added, and "Attiva" would find the database existing and fill it with the
    // program's tables.
    if (EsisteDatabase(Nome)) {
        Informa({QStringLiteral("Database già presente."),
                 QStringLiteral("Il server ha già un database con questo nome, che non è un archivio del programma.")});
        return {};
    }
    return Nome;
}

void TCambioDatabase::Aggiungi() {
    const QString Nome = ChiediNuovoNome(QStringLiteral("Inserire un nuovo nome di database da creare."));
    if (Nome.isEmpty())
        return;
    // Nothing is created here. ApplicaDatabase later finds the name missing on the server and
    // makes the database then.
    AggiungiRiga(Nome);
    WriteStatusBar(QStringLiteral("Database aggiunto alla lista: ") + Nome,
                   QStringLiteral("verrà creato con \"Attiva\""));
}

QStringList TCambioDatabase::NonCreati() const {
    QStringList Nomi;
    // An empty creation time is the sole test. SwitchRiuscito fills it in after a successful
    // activation, which takes the name out of this result.
    for (const TRigaDatabase& r : FRighe)
        if (r.DataCreazione.isEmpty())
            Nomi << r.Nome;
    return Nomi;
}

bool TCambioDatabase::ConfermaChiusura() {
    const QStringList Nomi = NonCreati();
    if (Nomi.isEmpty())
        return true;
    // "No" is the default button, and an answer other than yes keeps the window open.
    return ViewQueryMessaggioRighe({QStringLiteral("Database aggiunti alla lista e non ancora creati: ") +
                                        Nomi.join(QStringLiteral(", ")),
                                    QStringLiteral("Un database viene creato solo con \"Attiva\": chiudendo la "
                                                   "finestra i nomi aggiunti non saranno conservati."),
                                    QStringLiteral("Chiudere comunque?")},
                                   {}, mtWarning, {mbYes, mbNo}, mbNo) == mrYes;
}

void TCambioDatabase::Elimina() {
    if (FFocus < 0)
        return;
    // The name is copied, not referenced, because it is still needed for the closing message after
    // RimuoviRiga has taken the row away.
    const QString Nome = FRighe[FFocus].Nome;
    // PreparaDatabase reads the default to fill the other databases, so removing it would leave
    // them without a source.
    if (Uguali(Nome, DatabasePredefinito())) {
        Informa({QStringLiteral("Impossibile eliminare il database predefinito")});
        return;
    }
    if (!EsisteDatabase(Nome)) {
        // A name only added to the list: nothing on the server to lose.
        RimuoviRiga(FFocus);
        return;
    }
    if (Uguali(Nome, GetNomeDatabase())) {
        Informa({QStringLiteral("Impossibile eliminare un database in uso")});
        return;
    }
    // Asked only at this point, since dropping a name that was merely in the list needs no
    // administrator.
    if (!AccessoAmministratore())
        return;
    const QString NonCancellato = QStringLiteral("Impossibile cancellare il database: ") + Nome;
    // A database others work on is never dropped under them, whatever the engine would allow.
    if (const int Sessioni = NumeroSessioniDatabase(Nome); Sessioni != 0) {
        // A negative count stops the deletion too, but the message then does not say that other
        // workstations are connected.
        Informa(Sessioni > 0 ? QStringList{NonCancellato, QStringLiteral("Altre postazioni sono collegate al database")}
                             : QStringList{NonCancellato});
        return;
    }
    if (ViewQueryMessaggioRigheEtichette({QStringLiteral("Attenzione tutti i dati contenuti nel database: ") + Nome +
                                              QStringLiteral(" verranno cancellati"),
                                          QStringLiteral("Proseguire con l'operazione?")},
                                         {}, mtWarning, {mbYes, mbNo}, mbNo,
                                         {QStringLiteral("&Si"), QStringLiteral("&No")}) != mrYes)
        return;
    // The data are kept in the backup folder first: a deletion is never the end of them.
    const QString Cartella = UniDB->GetDirectoryBackup();
    // The folder text is put directly in front of the name, so it has to end with its own
    // separator.
    const QString Backup = Cartella + Nome + u'_' + Timbro() + QStringLiteral(".bak");
    // The empty folder is tested first, before a path is made from it. If the folder or the backup
    // fails, the method returns with the database untouched.
    if (Cartella.isEmpty() || !QDir().mkpath(Cartella) ||
        !UniDB->BackupDatabase(Nome, Backup, Nome, QStringLiteral("Copia prima dell'eliminazione"), true)) {
        Informa({NonCancellato, QStringLiteral("Backup del database non riuscito")});
        return;
    }
    if (!EliminaDatabase(Nome)) {
        // The backup exists by now, so its path is given even though the database was not dropped.
        // The row stays in the list.
        Informa({NonCancellato, QStringLiteral("Backup del database: ") + Backup});
        return;
    }
    RimuoviRiga(FFocus);
    Informa({QStringLiteral("Database eliminato: ") + Nome, QStringLiteral("Backup del database: ") + Backup});
}

void TCambioDatabase::Duplica() {
    if (FFocus < 0) {
        Informa({QStringLiteral("Nessun database selezionato")});
        return;
    }
    // Copied before the question and before AggiungiRiga, because both can move the focus to
    // another row.
    const QString Sorgente = FRighe[FFocus].Nome;
    const QString Nuovo = ChiediNuovoNome(QStringLiteral("Inserire un nuovo nome di database da duplicare"));
    if (Nuovo.isEmpty())
        return;
    // The row is shown while the copy runs and is taken out again if it fails.
    AggiungiRiga(Nuovo);
    WriteStatusBar(QStringLiteral("Creazione database: ") + Nuovo, {});
    // A copy of the whole database made and restored under the new name: all or nothing, and the
    // same checks as any backup.
    const QString File = QDir(PrgConf.Dirs.Temp).filePath(QStringLiteral("duplica_") + Sorgente + u'_' + Timbro() +
                                                          QStringLiteral(".bak"));
    // The restore says the copy done, once it is.
    const bool Ok = UniDB && UniDB->BackupDatabase(Sorgente, File, Sorgente, QStringLiteral("Duplica"), true) &&
                    UniDB->RestoreDatabase(Nuovo, File,
                                           {QStringLiteral("Duplica del database ") + Sorgente +
                                            QStringLiteral(" in ") + Nuovo + QStringLiteral(" effettuato")});
    // The temporary copy is removed after success and failure alike. If the backup never produced
    // a file, remove() just returns false.
    QFile::remove(File);
    WriteStatusBar({}, {});
    if (!Ok) {
        // The row is looked up by name rather than by focus, so the right one goes even if the
        // focus has moved.
        RimuoviRiga(IndiceRiga(Nuovo));
        Informa({QStringLiteral("Duplica del database ") + Sorgente + QStringLiteral(" in ") + Nuovo +
                 QStringLiteral(" non riuscita")});
        return;
    }
    // Reading the list again gives the new row its real creation time in place of the empty one.
    CaricaListaDatabase();
}

bool TCambioDatabase::Attiva() {
    // The name is passed as a reference into FRighe, so the list must not be rebuilt while
    // ApplicaDatabase is running.
    return FFocus >= 0 && ApplicaDatabase(FRighe[FFocus].Nome);
}

// ---------------------------------------------------------------------------------------------
// The switch

bool TCambioDatabase::Collega(const QString& Nome, QString& Causa) {
    // The steps depend on each other and stop at the first failure, which can leave the program
    // between two databases: the old one left and the new one not connected. The caller must then
    // go back with TornaAlPrecedente.
    DoneLocks();
    if (!DisconnettiDatabase()) {
        Causa = QStringLiteral("disconnessione dal database non riuscita");
        return false;
    }
    // Lock handling for the new name is started before the connection, so the database is not
    // opened when its locks cannot be managed.
    if (!InitLocks(Nome)) {
        Causa = QStringLiteral("gestione dei blocchi del database ") + Nome + QStringLiteral(" non avviata");
        return false;
    }
    if (!ConnettiDatabase(Nome)) {
        Causa = QStringLiteral("connessione al database ") + Nome + QStringLiteral(" non riuscita");
        return false;
    }
    return true;
}

// The result is false on each path, since even a successful return means the requested switch
// failed. Causa is the reason for that first failure.
bool TCambioDatabase::TornaAlPrecedente(const QString& Precedente, const QString& Causa) {
    WriteStatusBar(QStringLiteral("Connessione al database: ") + Precedente + QStringLiteral(" in corso..."), {});
    QString Altro;
    // No reconnection is made when the program is already on Precedente, for example when
    // preparing again the database in use has failed. If the way back fails as well, there is no
    // database left to work on and the program is ended.
    if (!Uguali(GetNomeDatabase(), Precedente) && !Collega(Precedente, Altro)) {
        Informa({QStringLiteral("Errore irreversibile l'applicazione verrà terminata")});
        TerminaApplicazione(false);
        return false;
    }
    WriteStatusBar({}, {});
    Informa({QStringLiteral("Cambio database non riuscito: ") + Causa,
             QStringLiteral("Database corrente: ") + Precedente});
    return false;
}

bool TCambioDatabase::CopiaTabelleDiSistema(TUniConnection& Sorgente, QString& Causa) {
    // Each copy replaces the target's table and fills Causa when it fails. The loops stop at the
    // first failure, and since the tables are replaced, a later activation can simply start again
    // from the first.
    const auto Copia = [&](const QString& Tabella) {
        return CopiaTabellaDaDatabase(Sorgente, Tabella, mcSostituisci, Causa);
    };
    for (int i = 0; i < TabelleFile.size(); ++i) {
        WriteStatusBar(QStringLiteral("Copia tabella di sistema: ") + TabelleFile[i], Progresso(i + 1, 4));
        if (!Copia(TabelleFile[i]))
            return false;
    }
    // The names come from the default, so these tables need no existence check. A "tbgen_" table
    // found only in the target is not touched.
    QStringList Generali = ListaTabelleDatabase(Sorgente);
    Generali.removeIf([](const QString& t) { return !t.startsWith(QLatin1String("tbgen_"), Qt::CaseInsensitive); });
    for (int i = 0; i < Generali.size(); ++i) {
        WriteStatusBar(QStringLiteral("Copia tabella di supporto: ") + Generali[i], Progresso(i + 1, int(Generali.size())));
        if (!Copia(Generali[i]))
            return false;
    }
    QStringList Speciali{QStringLiteral("tbl_app_version"), QStringLiteral("tbl_elencoimm"),
                         QStringLiteral("tbl_impostazioni_2025"), QStringLiteral("tbl_accounts")};
    // With an images table defined the list has five entries instead of four, and the images go
    // first.
    if (const QString Immagini = GetNomeTabellaDaIdRes(ID_RES_IMMAGINI); !Immagini.isEmpty())
        Speciali.prepend(Immagini);
    for (int i = 0; i < Speciali.size(); ++i) {
        const QString& t = Speciali[i];
        WriteStatusBar(QStringLiteral("Copia tabella speciale: ") + t, Progresso(i + 1, int(Speciali.size())));
        // The target keeps no special table that the default does not have.
        if (!EsisteTabellaDatabase(Sorgente, t)) {
            if (UniDB->EsisteTabella(t, false) && !UniDB->EliminaTabella(t)) {
                Causa = QStringLiteral("eliminazione della tabella ") + t + QStringLiteral(" non riuscita");
                return false;
            }
            continue;
        }
        if (!Copia(t))
            return false;
    }
    WriteStatusBar({}, {});
    return true;
}

bool TCambioDatabase::CopiaAnagrafica(TUniConnection& Sorgente, QString& Causa) {
    const struct {
        int IdRes;
        const char* Stato;
    } Tabelle[] = {{ID_RES_ANAGRAFICA_UNICA, "Copia anagrafica centrale in corso..."},
                   {ID_RES_ANAGRAFICA_ALTRO, "Copia altri dati dell'anagrafica centrale in corso..."}};
    for (const auto& t : Tabelle) {
        WriteStatusBar(QString::fromUtf8(t.Stato), {});
        const QString Nome = GetNomeTabellaDaIdRes(t.IdRes);
        // An undefined table is an error here, because the user asked for this copy and leaving it
        // out silently would look like success.
        if (Nome.isEmpty()) {
            Causa = QStringLiteral("tabella dell'anagrafica centrale non definita (IdRes ") + QString::number(t.IdRes) + u')';
            return false;
        }
        // In this mode the cards the target already has are kept, unlike the system tables, which
        // are replaced.
        if (!CopiaTabellaDaDatabase(Sorgente, Nome, mcAggiungiMancanti, Causa))
            return false;
    }
    return true;
}

// Must run after Collega, because the copies write into the database in use while Sorgente is a
// second connection that reads the default.
bool TCambioDatabase::PreparaDatabase(QString& Causa) {
    try {
        const std::unique_ptr<TUniConnection> Sorgente = ApriConnessioneDatabase(DatabasePredefinito());
        WriteStatusBar(QStringLiteral("Copia tabelle di sistema in corso..."), {});
        if (!CopiaTabelleDiSistema(*Sorgente, Causa))
            return false;
        if (CopiaAnagraficaUnica && !CopiaAnagrafica(*Sorgente, Causa))
            return false;
    } catch (const EUniError& e) {
        // A database error thrown while opening or copying becomes an ordinary false with its
        // cause, so ApplicaDatabase can take the program back.
        Causa = e.Messaggio();
        return false;
    }
    WriteStatusBar(QStringLiteral("Creazione tabelle corso..."), {});
    // Runs once the try block has ended, so the connection to the default is already closed and
    // the copied tables are in place.
    if (!CreaTabelleDiPartenza(false, ProgressoCreazioneTabelle)) {
        Causa = QStringLiteral("creazione delle tabelle non riuscita");
        return false;
    }
    return true;
}

void TCambioDatabase::SwitchRiuscito(const QString& NomeDatabase) {
    // A database made by this switch was a row of the list alone, without its creation time.
    const int Riga = IndiceRiga(NomeDatabase);
    // The row may be missing when ApplicaDatabase is called with a name that is not in the list;
    // the switch is valid all the same.
    if (Riga >= 0 && UniDB)
        FRighe[Riga].DataCreazione =
            TestoDataCreazione(UniDB->Dialetto()->DataCreazioneDatabase(UniDB->Server(), NomeDatabase));
    VisualizzaDatabaseAttivo(NomeDatabase);
    FormattaCaptionMainForm(NomeDatabase);
    WriteStatusBar({}, {});
    Informa({QStringLiteral("Cambio database effettuato"), QStringLiteral("Database corrente: ") + NomeDatabase});
}

bool TCambioDatabase::ApplicaDatabase(const QString& NomeDatabase) {
    WriteStatusBar({}, {});
    // Taken before Collega changes the current name, as this is where a failure has to return to.
    const QString Precedente = GetNomeDatabase();
    const bool Predefinito = Uguali(NomeDatabase, DatabasePredefinito());
    // Another database in use is prepared again from the default, as a switch to it would.
    if (Predefinito && Uguali(NomeDatabase, Precedente)) {
        Informa({QStringLiteral("Database già in uso")});
        return false;
    }
    bool Creato = false;
    // The default is neither created nor prepared: it is the source of the copies, so copying it
    // onto itself would make no sense.
    if (!Predefinito) {
        WriteStatusBar(QStringLiteral("Creazione database: ") + NomeDatabase, {});
        if (!EsisteDatabase(NomeDatabase)) {
            if (!CreaDatabase(NomeDatabase)) {
                // The old database has not been left yet, so there is nothing to go back to.
                WriteStatusBar({}, {});
                return false;
            }
            // Remembers that this call made the database. One that existed before is not deleted
            // when the switch fails.
            Creato = true;
        }
    }
    WriteStatusBar(QStringLiteral("Connessione al database: ") + NomeDatabase + QStringLiteral(" in corso..."), {});
    QString Causa;
    // The chain stops at the first failure with its Causa. For the default, Predefinito is true
    // and PreparaDatabase is skipped; for another database both steps must succeed.
    bool Ok = Collega(NomeDatabase, Causa) && (Predefinito || PreparaDatabase(Causa));
    if (Ok) {
        AggiornaTabellaLookupAnagraficaUnica();
        // The product prepares its own parts of the database; -1 says it could not.
        if (InviaEventoApp(MSG_INIT_PRG_DATABASE, 0, 0) == -1) {
            Causa = QStringLiteral("il programma non ha potuto preparare il database");
            Ok = false;
        }
    }
    if (!Ok) {
        // Going back comes before the cleanup: the new database is dropped only once the program
        // is on Precedente again, so not while it is still in use.
        const bool Tornato = TornaAlPrecedente(Precedente, Causa);
        // A database made for this switch alone does not outlive it.
        if (Creato && Uguali(GetNomeDatabase(), Precedente))
            EliminaDatabase(NomeDatabase);
        return Tornato;
    }
    SwitchRiuscito(NomeDatabase);
    return true;
}

int ProgressoCreazioneTabelle(const QString& Testo, int Posizione, int Totale) {
    // With no object alive the text is dropped and the creation goes on.
    if (CambioAperto)
        CambioAperto->WriteStatusBar(Testo, Progresso(Posizione, Totale));
    return 0;
}

void CambiaDatabase() {
    // A selected taxpayer belongs to the database in use, so the switch is refused before the
    // window is even built.
    if (!PrgConf.CurrDich.CodFiscEsteso.isEmpty()) {
        Informa({QStringLiteral("Per effettuare questa operazione, chiudere prima lo stato quadri")});
        return;
    }
    try {
        TCambiaDatabaseForm Finestra(MainForm);
        Risponditore().EseguiFinestra(Finestra);
    } catch (const EAbort&) {
        // EAbort is caught ahead of the general handler so that it travels on to the caller
        // instead of being reported as an error.
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CambiaDatabase"), {});
    }
}
