// The session: connection to the server, databases, the lost-connection question and the
// connection routines of the start-up.

#include "database/backup/LibBackup.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBChiusura.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <utility>

// The session the global routines work on; they test it for null before each use.
// CreaConnessioneSQLServer returns a new session without storing it here: that is left to its
// caller.
TUniDB* UniDB = nullptr;

namespace {

// Compared by name in CheckDatabaseCollate and asked for by ConnettiDatabase; what the engine is
// then asked is only whether it compares without regard to case.
const QString CollazionePredefinita = QStringLiteral("Latin1_General_CI_AS");

// The wait cursor around the connection routines, when there is a screen to show it on.
class TCursoreAttesa {
public:
    TCursoreAttesa() {
        // The cast gives null for an application without a screen, or when there is no application
        // object, and the cursor is then left alone.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            FAttivo = true;
        }
    }
    ~TCursoreAttesa() {
        // Qt keeps override cursors on a stack, so each one set must be matched by exactly one
        // restore: the flag remembers whether this object pushed one.
        if (FAttivo)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool FAttivo = false;
};

// Throws instead of answering, so it must be called inside a try that reports. The leading "#" is
// refused on top of the identifier check, which serves table names too.
void ControllaNomeDatabase(const QString& Nome) {
    if (!NomeIdentificatoreValido(Nome) || Nome.startsWith(u'#'))
        throw EUniError(QStringLiteral("Nome database non valido: ") + Nome);
}

// The databases a user works with: the server's own ones, names with "$", and what a restore
// keeps beside a database while it swaps them ("<name>_rip_<stamp>", "<name>_old_<stamp>") are
// left out.
QStringList DatabaseUtente(QStringList Nomi) {
    static const QStringList DelServer = {QStringLiteral("master"), QStringLiteral("tempdb"),
                                          QStringLiteral("model"), QStringLiteral("msdb")};
    // The stamp must have at least 15 digits and end the name: "conti_old_123456789012345" is
    // hidden, while a user's own "conti_old_2" stays in the list.
    static const QRegularExpression Ripristino(QStringLiteral("_(rip|old)_\\d{15,}$"),
                                               QRegularExpression::CaseInsensitiveOption);
    Nomi.removeIf([](const QString& n) {
        return DelServer.contains(n, Qt::CaseInsensitive) || n.contains(u'$') ||
               Ripristino.match(n).hasMatch();
    });
    return Nomi;
}

} // namespace

// Before it connects, the session names the engine of a server without a name.
TUniDB::TUniDB() : FNomeProvider(CreaDialettoPerServer({})->Fatti().NomeProdotto) {}

TUniDB::~TUniDB() {
    // The order matters: the session's items go while their connection still exists, then the
    // connection is closed.
    SvuotaListaItem();
    DisconnettiServer();
    // The hook set by TrattieniSegnalazioni captures this session, so it must not stay in place
    // once the session is gone.
    if (InterruzioneTrattenuta())
        SegnalazioneTrattenuta = nullptr;
}

namespace {

// Built at first use and shared by every session of the process; the causes stay until the next
// IniziaChiusura clears them.
QStringList& CauseDetteInChiusura() {
    static QStringList Cause;
    return Cause;
}

} // namespace

// Records a cause already told to the user, each text once, so that later steps of the closing can
// ask CausaDettaInChiusura before telling it again.
void AnnotaCausaDettaInChiusura(const QString& Causa) {
    if (!CauseDetteInChiusura().contains(Causa))
        CauseDetteInChiusura() << Causa;
}

bool CausaDettaInChiusura(const QString& Causa) {
    return CauseDetteInChiusura().contains(Causa);
}

// Keeps each distinct error once for the final message, and marks the save under way as not done.
// With A and then B in FSalvataggi it is B, the last one begun, that is marked; with none open
// only the error is kept.
void TUniDB::AnnotaErroreChiusura(const QString& Errore) {
    if (!FErroriChiusura.contains(Errore))
        FErroriChiusura << Errore;
    if (!FSalvataggi.isEmpty() && !FNonSalvati.contains(FSalvataggi.last()))
        FNonSalvati << FSalvataggi.last();
}

void TUniDB::IniziaChiusura() {
    FChiusuraProgramma = true;
    // The closing tells its own causes: none is taken as told by an earlier one.
    CauseDetteInChiusura().clear();
    TrattieniSegnalazioni();
}

// Closings can nest, so they are counted: setting the hook again is harmless, and only the
// FineChiusuraFinestra that brings the count to 0 lets reports through.
void TUniDB::IniziaChiusuraFinestra() {
    ++FChiusureFinestre;
    TrattieniSegnalazioni();
}

void TUniDB::FineChiusuraFinestra() {
    // From 2 the count falls to 1 and nothing more happens; from 1 it falls to 0 and reports
    // resume. A call without its beginning finds 0 and is ignored, so the count never goes
    // negative.
    if (FChiusureFinestre == 0 || --FChiusureFinestre > 0)
        return;
    RiprendiSegnalazioni();
}

// Counted like the window closings but on its own counter, so a save and a closing may overlap and
// end in either order. Each call needs its FineSalvataggioUtente.
void TUniDB::IniziaSalvataggioUtente() {
    ++FSalvataggiUtente;
    TrattieniSegnalazioni();
}

void TUniDB::FineSalvataggioUtente() {
    if (FSalvataggiUtente == 0 || --FSalvataggiUtente > 0)
        return;
    RiprendiSegnalazioni();
}

void TUniDB::RiprendiSegnalazioni() {
    // While something else still holds the reports, the hook and the collected errors must stay:
    // clearing them here would lose what the outer closing or save has yet to tell.
    if (InterruzioneTrattenuta())
        return;
    // What this closing or save met was told at its end: the next one starts afresh.
    SegnalazioneTrattenuta = nullptr;
    FErroriChiusura.clear();
    FNonSalvati.clear();
}

void TUniDB::TrattieniSegnalazioni() {
    // A failure of the lost server, once asked about no more, is one more step that could not be
    // done: told at the end with the others.
    SegnalazioneTrattenuta = [this](const QString& NomeFunzione) {
        // Runs inside a handler: the bare throw raises the current exception again so that its
        // type can be read. Called with no exception in flight, it would end the program.
        try {
            throw;
        } catch (const EUniError& e) {
            // Only a lost connection is taken over: it is noted under the routine's name and
            // answered with true. Any other failure gets false and is not noted.
            if (e.Tipo() != teConnessionePersa)
                return false;
            AnnotaErroreChiusura(NomeFunzione + QStringLiteral(": ") + e.Messaggio());
            return true;
        } catch (...) {
            return false;
        }
    };
}

// Null until ConnettiServer has made a connection object. The dialect belongs to that object, so
// the pointer must not be kept across DisconnettiServer or a new ConnettiServer.
TDialettoDB* TUniDB::Dialetto() const {
    return FConnessione ? &FConnessione->Dialetto() : nullptr;
}

namespace {

// Inside a handler: whether the exception is the engine saying that a database it could not even
// open is damaged; its words in Errore.
bool DannoAllApertura(const TUniConnection* Connessione, QString& Errore) {
    // The bare throw needs a current exception, so this is callable only from a catch block.
    // Errore is written only when the answer is true: otherwise the caller's text stands.
    try {
        throw;
    } catch (const EUniError& e) {
        if (!Connessione || !Connessione->Dialetto().DatabaseDanneggiato(e.CodiceErrore()))
            return false;
        Errore = e.Messaggio();
        return true;
    } catch (...) {
        return false;
    }
}

// Both texts start with a space because they are joined straight to the database's name.
const QString StatoNonScrive = QStringLiteral(" è danneggiato: il programma non vi scrive più.");
const QString StatoNonApribile = QStringLiteral(" è danneggiato e non può essere aperto.");

} // namespace

// Gives back a backup's name only when OffriRipristino is true, a usable backup exists and the
// user says yes; in every other case the message is shown and the result is empty. The restore
// itself is left to the caller. FConnessione must exist.
QString TUniDB::MostraDatabaseDanneggiato(const QString& NomeDatabase, const QString& Stato,
                                          const QString& Errore, bool OffriRipristino) {
    const TDialettoDB& Dialetto = FConnessione->Dialetto();
    QStringList Righe{QStringLiteral("Il database ") + NomeDatabase + Stato,
                      Dialetto.PosizioneDatabase(FServer, NomeDatabase), QString()};
    const QString Restore =
        QStringLiteral("\"Ripristina database\" in ") + PaginaImpostazioni(QStringLiteral("Backup e ripristino"));
    TInfoBackup Info;
    // Info is read further down only when a backup was found, since this call is what fills it.
    const QString Backup = BackupRipristinabile(NomeDatabase, Info);
    if (Backup.isEmpty()) {
        Righe << QStringLiteral("Ripristinarlo da un backup con ") + Restore +
                     QStringLiteral(
                         ". Se il programma non si avvia, spostare prima il database danneggiato: il "
                         "programma ne crea uno vuoto.")
              << QStringLiteral("Nessun backup integro nella cartella: ") + GetDirectoryBackup();
        ViewMessaggioDettagli(Righe, Errore, mtError);
        return {};
    }
    Righe << QStringLiteral("Backup più recente: ") + Backup + QStringLiteral(" del ") +
                 FormatoDataOra(Info.Data);
    if (!OffriRipristino) {
        Righe << QStringLiteral("Ripristinarlo da questo backup con ") + Restore + u'.';
        ViewMessaggioDettagli(Righe, Errore, mtError);
        return {};
    }
    // Nothing is replaced unless the user asks: without a user (batch mode) the database stays.
    Righe << QStringLiteral("Ripristinarlo ora da questo backup?") +
                 (Dialetto.CartellaFileDatabase(FServer).isEmpty()
                      ? QString()
                      : QStringLiteral(
                            " Il database danneggiato viene conservato così com'è accanto a quello "
                            "ripristinato."));
    // "No" is the default answer and only mrYes returns the backup, so a question closed in some
    // other way leaves the database as it is.
    const int Risposta =
        ViewQueryMessaggio(Righe.join(QStringLiteral("\r\n")), {}, mtError, {mbYes, mbNo}, mbNo,
                           {QStringLiteral("Ripristina"), QStringLiteral("Non ripristinare")}, {}, Errore);
    return Risposta == mrYes ? Backup : QString();
}

// A guard for operations that would write: true means stop, and the user has already been told,
// with NonFatto closing the sentence to say what was not done. False, also without a connection,
// lets the caller go on.
bool TUniDB::RifiutaSeDanneggiato(const QString& NonFatto) {
    if (!FConnessione || !FConnessione->DatabaseDanneggiato())
        return false;
    MostraDatabaseDanneggiato(FConnessione->Database(), StatoNonScrive + u' ' + NonFatto, {}, false);
    return true;
}

bool TUniDB::RipristinaDanneggiato(const QString& NomeDatabase, const QString& BackupFile, bool Illeggibile) {
    // A database that could not be opened was not the session's: the restored one becomes it.
    return Ripristina(NomeDatabase, BackupFile, Illeggibile, true,
                      {QStringLiteral("Restore del database ") + NomeDatabase.toLower() +
                       QStringLiteral(" eseguito dal backup: ") + BackupFile});
}

void TUniDB::DiciRipristino(QStringList Righe, const TDanneggiatoConservato& Conservato, const QString& Segno,
                            TMsgDlgType Tipo) {
    if (!Conservato.isEmpty())
        Righe << QStringLiteral("Il database danneggiato è conservato in: ") + Conservato.Nome
              << QStringLiteral("È il database com'era prima del ripristino, tenuto perché se ne possano recuperare "
                                "i dati: può essere eliminato quando non serve più.");
    // Told first, recorded after: if the process stops while the message is open, the restore has
    // not been marked as told, and the next connection can still speak of it.
    ViewMessaggio(Righe, {}, Tipo);
    const TDialettoDB& Dialetto = FConnessione->Dialetto();
    // The two steps have a try each, so a failure to settle the damaged copy does not keep the
    // restore from being marked as told. Both failures are reported and neither reaches the
    // caller.
    try {
        if (!Conservato.isEmpty())
            Dialetto.ConservaDanneggiato(Conservato);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ConservaDanneggiato"),
                                  {QStringLiteral("File: ") + Conservato.Attuale});
    }
    try {
        // An empty Segno means the restore left no mark, so there is nothing to record.
        if (!Segno.isEmpty())
            Dialetto.RipristinoDetto(*this, Segno);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("RipristinoDetto"), {QStringLiteral("Segno: ") + Segno});
    }
}

// Any earlier connection is closed first, even if the new one then fails: after false the session
// has no server. The failures met are reported here, not thrown.
bool TUniDB::ConnettiServer(const QString& AServer, const QString& AUtente, const QString& APassword,
                            const QString& AAuthentication) {
    DisconnettiServer();
    try {
        FConnessione = std::make_unique<TUniConnection>(CreaDialettoPerServer(AServer));
        FNomeProvider = FConnessione->Dialetto().Fatti().NomeProdotto;
        // Both handlers are set before Connetti, so they already answer while it runs. They
        // capture this session, which owns the connection and so outlives it.
        FConnessione->ImpostaGestoreConnessionePersa(
            [this](const QString& Componente, int Causa, const QString& Errore) {
                return ConnectionLost(Componente, Causa, Errore);
            });
        // Damage met while a database is selected is said by the selection, which offers its
        // restore once it has stopped.
        FConnessione->ImpostaGestoreDatabaseDanneggiato([this](const QString& Errore) {
            // During ConnettiDatabase the text is only kept, and its catch block tells it once
            // with the offer of a restore; at other times the message appears at once, without the
            // offer.
            if (FSelezioneInCorso)
                FErroreDanneggiato = Errore;
            else
                MostraDatabaseDanneggiato(FConnessione->Database(), StatoNonScrive, Errore, false);
        });
        FConnessione->Connetti(AServer, AUtente, APassword);
        // Read back from the connection rather than copied from the arguments, so that the session
        // holds the values the connection really uses. CompletaSostituzioni and the messages need
        // FServer from here on.
        FServer = FConnessione->Server();
        FUtente = FConnessione->Utente();
        FPassword = FConnessione->Password();
        FAuthentication = AAuthentication;
        FConnesso = FConnessione->Connesso();
        if (FConnesso) {
            FSPID = GetSPID();
            // Restores cut short by a stopped process are settled as soon as the server answers,
            // before this session selects a database. Its failures are handled inside, so they do
            // not undo the connection.
            CompletaSostituzioni();
            return true;
        }
        DisconnettiServer();
        return false;
    } catch (...) {
        // Cleaning up here does not disturb the report below: the handlers inside
        // DisconnettiServer end before it returns, and the exception caught here is current again.
        DisconnettiServer();
        SegnalaEccezioneParametri(QStringLiteral("ConnettiAlServer"),
                                  {QStringLiteral("Nome server: ") + AServer,
                                   QStringLiteral("Nome utente: ") + AUtente,
                                   QStringLiteral("Nome provider: ") + FNomeProvider});
        return false;
    }
}

namespace {

// What the next start says of a restore that had done its work, unsaid by its stopped process, or of
// the damaged database an earlier version's restore kept: which backup, and when, where the restore
// marked them.
QString RipristinoConcluso(const TRipristinoInterrotto& r) {
    // The order of the tests decides the wording: a damaged database found again comes first, then
    // a restore without a mark, of which neither backup nor time is known, and last a marked one.
    if (r.Ritrovato)
        return QStringLiteral("Il ripristino del database ") + r.Database +
               QStringLiteral(" ha sostituito il database danneggiato e lo ha conservato accanto a quello "
                              "ripristinato.");
    if (r.Eseguito.Segno.isEmpty())
        return QStringLiteral("Il ripristino del database ") + r.Database +
               QStringLiteral(" è stato interrotto dopo aver sostituito il database danneggiato: il database in uso "
                              "è quello ripristinato.");
    // Built in pieces because backup and time may each be missing. With backup b1 and no valid
    // time it reads "Il ripristino del database x dal backup b1 si è concluso..."; the time clause
    // brings both of its own commas.
    QString Testo = QStringLiteral("Il ripristino del database ") + r.Database;
    if (!r.Eseguito.Backup.isEmpty())
        Testo += QStringLiteral(" dal backup ") + r.Eseguito.Backup;
    if (r.Eseguito.Data.isValid())
        Testo += QStringLiteral(", eseguito il ") + r.Eseguito.Data.toString(QStringLiteral("dd/MM/yyyy")) +
                 QStringLiteral(" alle ") + r.Eseguito.Data.toString(QStringLiteral("hh:mm")) + u',';
    return Testo + QStringLiteral(" si è concluso, ma il programma si è chiuso prima di poterlo dire: il database in "
                                  "uso è quello ripristinato.");
}

} // namespace

void TUniDB::CompletaSostituzioni() {
    // A failure leaves the journal for the next connection; the server stays usable meanwhile.
    try {
        const TDialettoDB& Dialetto = FConnessione->Dialetto();
        // The dialect's routine of the same name does the work and returns what it found; this
        // loop only tells the user, one message per restore.
        for (const TRipristinoInterrotto& r : Dialetto.CompletaSostituzioni(*this)) {
            const QString Posizione = Dialetto.PosizioneDatabase(FServer, r.Database);
            // A restore that did its work goes through DiciRipristino, which also records that it
            // was told. One that did not only gets a message, saying whether the earlier database
            // was put back or had never been replaced.
            if (r.Concluso || r.Ritrovato)
                DiciRipristino({RipristinoConcluso(r), Posizione, QString()}, r.Conservato, r.Eseguito.Segno,
                               mtWarning);
            else
                ViewMessaggio(
                    {QStringLiteral("Il ripristino del database ") + r.Database +
                         QStringLiteral(" è stato interrotto prima della fine: ") +
                         (r.Rimesso
                              ? QStringLiteral("il database in uso prima del ripristino è stato rimesso al suo posto.")
                              : QStringLiteral("il ripristino non è stato eseguito e il database non è stato sostituito.")),
                     Posizione, QString(),
                     QStringLiteral("Il ripristino può essere ripetuto con \"Ripristina database\" in ") +
                         PaginaImpostazioni(QStringLiteral("Backup e ripristino")) + u'.'},
                    QString(), mtWarning);
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CompletaSostituzioni"),
                                  {QStringLiteral("Nome server: ") + FServer});
    }
}

void TUniDB::DisconnettiServer() {
    try {
        // The presence is taken away through the connection, so this comes before the reset, and
        // only if the server had really been reached.
        if (FConnessione && FConnesso)
            RimuoviPresenza();
        FConnessione.reset();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DisconnettiServer"));
    }
    // Set outside the try, so the session counts as disconnected even when a step above threw.
    FConnesso = false;
}

// Answers the connection's question whether to try again: true repeats the attempt, false gives
// up.
bool TUniDB::ConnectionLost(const QString& NomeComponente, int ConnLostCause, const QString& Errore) {
    static const char* const Cause[] = {"Unknown",    "Execute",         "Open",
                                        "Refresh",    "Apply",           "ServiceQuery",
                                        "TransStart", "ConnectionApply", "Connect"};
    // The range matches the nine entries of Cause: 8 gives "Connect", while 9 or -1 gives
    // "Unassigned". A new cause needs both the array and this limit changed.
    const QString Causa = ConnLostCause >= 0 && ConnLostCause <= 8 ? QLatin1String(Cause[ConnLostCause])
                                                                   : QStringLiteral("Unassigned");
    QString Database;
    if (FConnessione)
        Database = FConnessione->Database().isEmpty() ? QStringLiteral("master") : FConnessione->Database();
    // Closing or saving, nobody is asked: the engine's refusal is kept for the last message.
    if (InterruzioneTrattenuta()) {
        // An empty text would tell the user nothing at the end, so a general sentence takes its
        // place. The false returned next gives up without a question.
        AnnotaErroreChiusura(Errore.isEmpty() ? QStringLiteral("Connessione al server persa") : Errore);
        return false;
    }
    QStringList Righe{QStringLiteral("Impossibile connettersi al server."), QString(),
                      QStringLiteral("Nome server: ") + FServer, QStringLiteral("Nome database: ") + Database,
                      QStringLiteral("Nome componente: ") + NomeComponente,
                      QStringLiteral("Tipo operazione: ") + Causa};
    if (!Errore.isEmpty())
        Righe << QStringLiteral("Motivo: ") + MotivoConnessioneRifiutata(FServer, Errore);
    // Only "Riprova" tries again: a question closed without an answer (Esc) gives up, as "Annulla".
    return ViewQueryMessaggioRigheEtichette(Righe, {}, mtError, {mbYes, mbNo}, mbYes,
                                            {QStringLiteral("Riprova"), QStringLiteral("Annulla")}, {}) == mrYes;
}

// Selects the database, checks it, prepares it and registers the session among its users. If it is
// damaged, a restore is offered, and true then means the restored one is in use. When damage found
// by the check is not repaired, the session goes back to the database it had.
bool TUniDB::ConnettiDatabase(const QString& NomeDatabase) {
    QString Precedente;
    // While this is true the damage handler keeps quiet and fills FErroreDanneggiato. The former
    // value is kept and put back, so a selection made inside another does not end the outer one's
    // silence.
    const bool SelezioneEsterna = std::exchange(FSelezioneInCorso, true);
    FErroreDanneggiato.clear();
    FDannoNonRipristinato = false;
    try {
        if (!FConnessione)
            throw EUniError(QStringLiteral("Connessione al server non attiva"));
        ControllaNomeDatabase(NomeDatabase);
        // Read before the change, since the catch block needs it to go back. It is empty when no
        // database was selected.
        Precedente = FConnessione->Database();
        // Must come before ImpostaDatabase: the presence to remove is the one in the database
        // being left.
        RimuoviPresenza();
        FConnessione->ImpostaDatabase(NomeDatabase);
        // A database damaged inside is found before anything is written into it.
        FConnessione->VerificaDatabase();
        // The check also answers false when it fails, after reporting it, and the change is then
        // simply tried. Its result is not looked at, because a failure there does not stop the
        // selection.
        if (!CheckDatabaseCollate(NomeDatabase, CollazionePredefinita))
            ChangeDatabaseCollate(NomeDatabase, CollazionePredefinita);
        ImpostaPropietaFileDatabase(NomeDatabase);
        ImpostaPropietaFileDatabaseTempDB();
        // Damage met by a step that answers its own failures stops the selection all the same.
        if (FConnessione->DatabaseDanneggiato())
            throw EUniError(FErroreDanneggiato);
        // Comes last, so the session is counted only in a database that passed every step above.
        RegistraPresenza();
        FSelezioneInCorso = SelezioneEsterna;
        return true;
    } catch (...) {
        // Put back before any message or restore, so that damage met from here on is told directly
        // again, unless an outer selection is still running.
        FSelezioneInCorso = SelezioneEsterna;
        // A damaged database is said once, found by its check (the connection is on it, writing
        // nothing) or by its opening, with the restore of its newest sound backup offered.
        QString Errore = FErroreDanneggiato;
        // Found means that the connection is on the database asked for and has marked it damaged.
        // The connection holds names in lower case, so "Conti" has to be lowered to match "conti".
        const bool Trovato = FConnessione && FConnessione->DatabaseDanneggiato() &&
                             FConnessione->Database() == NomeDatabase.toLower();
        // Asked only when the check did not find the damage: here the database would not even
        // open, so the connection never marked it. It must stay in this catch block, because it
        // throws the current exception again to read its code.
        const bool Illeggibile = !Trovato && DannoAllApertura(FConnessione.get(), Errore);
        if (Trovato || Illeggibile) {
            const QString Backup =
                Trovato ? MostraDatabaseDanneggiato(FConnessione->Database(), StatoNonScrive, Errore, true)
                        : MostraDatabaseDanneggiato(NomeDatabase, StatoNonApribile, Errore, true);
            // A successful restore counts as a successful selection. With no backup chosen, or a
            // restore that failed, the code goes on to the way back.
            if (!Backup.isEmpty() && RipristinaDanneggiato(NomeDatabase, Backup, Illeggibile))
                return true;
            // Lets damage that was told but not repaired be distinguished from an ordinary
            // failure, which is reported in the other branch.
            FDannoNonRipristinato = true;
        } else {
            SegnalaEccezioneParametri(QStringLiteral("ConnettiDatabase"),
                                      {QStringLiteral("Nome database: ") + NomeDatabase});
        }
        // Not restored, the damaged database is left untouched for the one the session had.
        if (Trovato) {
            // Needed only for damage found by the check, since the connection then stands on the
            // damaged database. A failure to go back is reported under the earlier database's name
            // and does not leave this handler.
            try {
                FConnessione->ImpostaDatabase(Precedente);
            } catch (const EUniError&) {
                SegnalaEccezioneParametri(QStringLiteral("ConnettiDatabase"),
                                          {QStringLiteral("Nome database: ") + Precedente});
            }
        }
        // The session is back on the database it had: it counts there again among the users.
        RegistraPresenza();
        return false;
    }
}

bool TUniDB::DisconnettiDatabase() {
    try {
        if (!FConnessione)
            throw EUniError(QStringLiteral("Connessione al server non attiva"));
        // As in ConnettiDatabase, the presence is removed while its database is still selected.
        // The server stays connected: an empty name only means that no database is in use.
        RimuoviPresenza();
        FConnessione->ImpostaDatabase({});
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DisconnettiDatabase"));
        return false;
    }
}

// An empty result means failure, already reported: with a connection and no database selected the
// answer is "master", never an empty text.
QString TUniDB::GetNomeDatabase() {
    try {
        if (!FConnessione)
            throw EUniError(QStringLiteral("Connessione al server non attiva"));
        // No database selected is the server's "master", as the program names it.
        return FConnessione->Database().isEmpty() ? QStringLiteral("master") : FConnessione->Database();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetNomeDatabase"));
        return {};
    }
}

QStringList TUniDB::GetListaDatabase() {
    try {
        if (!FConnesso)
            return {};
        // A QSqlDatabase is a light handle: this copy works on the same open connection, it does
        // not make a new one.
        QSqlDatabase Db = FConnessione->Db();
        return DatabaseUtente(FConnessione->Dialetto().ListaDatabase(FServer, Db));
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetListaDatabase"));
        return {};
    }
}

bool TUniDB::EsisteDatabase(const QString& NomeDatabase) {
    try {
        // Without a server the answer is false, which here does not prove that the database is
        // missing.
        if (!FConnesso)
            return false;
        // A name that could not be a database is not one.
        if (!NomeIdentificatoreValido(NomeDatabase) || NomeDatabase.startsWith(u'#'))
            return false;
        QSqlDatabase Db = FConnessione->Db();
        return FConnessione->Dialetto().EsisteDatabase(FServer, Db, NomeDatabase);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsisteDatabase"),
                                  {QStringLiteral("Database: ") + NomeDatabase});
        return false;
    }
}

bool TUniDB::CreaDatabase(const QString& NomeDatabase) {
    // Outside the try, so that the handler can report the trimmed name as well.
    const QString Nome = NomeDatabase.trimmed();
    try {
        if (Nome.isEmpty()) {
            ViewMessaggio({QStringLiteral("Nome database non assegnato")}, {}, mtInformation);
            return false;
        }
        if (!FConnesso)
            return false;
        ControllaNomeDatabase(Nome);
        // A database already there is success: it is left as it is, and the file properties below
        // are not set again.
        if (EsisteDatabase(Nome))
            return true;
        QSqlDatabase Db = FConnessione->Db();
        bool Creato = true;
        // The inner try keeps a refused creation from skipping the file properties: it is reported
        // here and remembered in Creato, which becomes the result. An exception of another type
        // goes to the outer handler instead, and the properties are skipped.
        try {
            // One that another workstation made since it was looked for is taken as made there.
            FConnessione->Dialetto().CreaDatabase(FServer, Db, Nome);
        } catch (const EUniError&) {
            Creato = false;
            SegnalaEccezioneParametri(QStringLiteral("EseguiSQL"), {QStringLiteral("Database: ") + Nome});
        }
        // The file properties are set whatever the outcome, as the server's own routine does.
        ImpostaPropietaFileDatabase(Nome);
        ImpostaPropietaFileDatabaseTempDB();
        return Creato;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaDatabase"), {QStringLiteral("Database: ") + Nome});
        return false;
    }
}

bool TUniDB::EliminaDatabase(const QString& NomeDatabase) {
    if (!FConnesso)
        return false;
    try {
        // Inside the try, so a bad name is reported and answered with false rather than thrown at
        // the caller.
        ControllaNomeDatabase(NomeDatabase);
        // A server refuses to drop the database in use; the folder of files must do the same.
        if (FConnessione->Database().compare(NomeDatabase, Qt::CaseInsensitive) == 0)
            throw EUniError(QStringLiteral("Impossibile eliminare il database in uso: ") + NomeDatabase);
        QSqlDatabase Db = FConnessione->Db();
        FConnessione->Dialetto().EliminaDatabase(FServer, Db, NomeDatabase);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EliminaDatabase"),
                                  {QStringLiteral("Database: ") + NomeDatabase});
        return false;
    }
}

bool TUniDB::SvuotaDatabase(const QString& NomeDatabase) {
    // The table routines used below act on the database in use, so any other name is refused
    // instead of emptying the wrong one. The comparison ignores case.
    if (!FConnesso || FConnessione->Database().compare(NomeDatabase, Qt::CaseInsensitive) != 0)
        return false;
    // Kept outside the try so that the handler can name the table at which the work stopped; it is
    // empty if the list itself failed.
    QString Tabella;
    try {
        std::unique_ptr<QStringList> Tabelle = GetListaTabelle(QString(), false);
        if (!Tabelle)
            return false;
        for (const QString& t : *Tabelle) {
            Tabella = t;
            // Stops at the first table that cannot be dropped. Those dropped before it stay
            // dropped, so false may leave the database partly emptied.
            if (!EliminaTabella(t))
                return false;
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("SvuotaDatabase"),
            {QStringLiteral("Database: ") + NomeDatabase, QStringLiteral("Nome tabella: ") + Tabella});
        return false;
    }
}

bool TUniDB::ModificaLinguaDatabase() {
    // Neither engine has a server language that changes how the program's statements are read
    // (dates travel as ISO values): nothing to set.
    return FConnesso;
}

// The question goes to the connection, so it concerns the database selected there; NomeDatabase
// only appears in the report. False covers a missing server, another collation name and a failure,
// besides a database that does distinguish case.
bool TUniDB::CheckDatabaseCollate(const QString& NomeDatabase, const QString& Collate) {
    try {
        if (!FConnesso)
            return false;
        if (Collate.compare(CollazionePredefinita, Qt::CaseInsensitive) != 0)
            return false;
        QSqlDatabase Db = FConnessione->Db();
        return FConnessione->Dialetto().ConfrontoSenzaMaiuscole(Db);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CheckDatabaseCollate"),
                                  {QStringLiteral("Database: ") + NomeDatabase});
        return false;
    }
}

// Acts, like the check above, on the database the connection is on: select it first, as
// ConnettiDatabase does.
bool TUniDB::ChangeDatabaseCollate(const QString& NomeDatabase, const QString&) {
    // Whatever collation is asked for, the database gets the case-insensitive one.
    try {
        if (!FConnesso)
            return false;
        QSqlDatabase Db = FConnessione->Db();
        FConnessione->Dialetto().AttivaConfrontoSenzaMaiuscole(Db);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ChangeDatabaseCollate"),
                                  {QStringLiteral("Database: ") + NomeDatabase});
        return false;
    }
}

// 0 stands for no session number, either because there is no connection or because the engine
// failed to give one, which is reported.
int TUniDB::GetSPID() {
    try {
        if (!FConnessione)
            return 0;
        QSqlDatabase Db = FConnessione->Db();
        return FConnessione->Dialetto().IdSessione(Db);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetSPID"));
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Connection routines

TUniDB* CreaConnessioneSQLServer(const TDBParams& Params) {
    // Lives until the function returns, so each way out gives the cursor back.
    TCursoreAttesa Cursore;
    TUniDB* Sessione = nullptr;
    try {
        Sessione = new TUniDB;
        // The caller owns the session returned and gives it back with FreeConnessioneSQLServer. On
        // false ConnettiServer has already dealt with its failure, so the session is just deleted.
        if (Sessione->ConnettiServer(Params.Server, Params.Username, Params.Password, Params.Authentication))
            return Sessione;
        delete Sessione;
        return nullptr;
    } catch (...) {
        // The pointer is still null when the constructor itself threw, and deleting null does
        // nothing.
        delete Sessione;
        SegnalaEccezione(QStringLiteral("CreaConnessioneSQLServer"));
        return nullptr;
    }
}

// The caller's pointer is cleared before the session is destroyed: when it is UniDB, global
// routines called while the destructor runs find no session instead of one half gone.
void FreeConnessioneSQLServer(TUniDB*& Sessione) {
    TUniDB* s = Sessione;
    Sessione = nullptr;
    delete s;
}

// Tries the server on a connection of its own, closed on return, so the current session is not
// touched. Errore is empty on success and holds the engine's words on refusal; Database, which may
// be null, is filled only after connecting. Just EUniError is caught, so other exceptions reach
// the caller.
bool ProvaConnessioneServer(const TDBParams& Params, QString& Errore, QStringList* Database) {
    TCursoreAttesa Cursore;
    Errore.clear();
    TUniConnection Prova(CreaDialettoPerServer(Params.Server));
    try {
        Prova.Connetti(Params.Server, Params.Username, Params.Password);
        if (Database) {
            QSqlDatabase Db = Prova.Db();
            *Database = DatabaseUtente(Prova.Dialetto().ListaDatabase(Prova.Server(), Db));
        }
        return true;
    } catch (const EUniError& e) {
        Errore = e.Messaggio().trimmed();
        return false;
    }
}

// Makes a dialect from the server's name for this one question, so it needs no connection and also
// works after a refused one.
TCausaConnessione CausaConnessioneRifiutata(const QString& Server, const QString& Errore) {
    return CreaDialettoPerServer(Server)->CausaConnessioneRifiutata(Errore);
}

QString MotivoConnessioneRifiutata(const QString& Server, const QString& Errore) {
    const TCausaConnessione Causa = CausaConnessioneRifiutata(Server, Errore);
    // When the dialect has no words for the cause, the engine's own text is shown, so a reason is
    // not lost.
    return Causa.Testo.isEmpty() ? Errore.trimmed() : Causa.Testo;
}

QString UtenteLoginPredefinito(const QString& Server) {
    return CreaDialettoPerServer(Server)->UtenteLoginPredefinito();
}

// Says only yes or no: the text of a refusal is dropped without a message, and only an exception
// that ProvaConnessioneServer lets through is reported.
bool VerificaConnessioneSQLServer(const TDBParams& Params) {
    try {
        QString Errore;
        return ProvaConnessioneServer(Params, Errore);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("VerificaConnessioneSQLServer"));
        return false;
    }
}

namespace {

// "15.4" -> {15, 4}; missing parts are 0, a part that is not a number is -1.
QList<int> PartiVersione(const QString& Versione) {
    QList<int> r;
    for (const QString& p : Versione.split(u'.')) {
        bool Ok;
        const int n = p.toInt(&Ok);
        r << (Ok ? n : -1);
    }
    // Padding to three parts lets VersioneAlmeno index 0 to 2 without checks: "15.4" becomes {15,
    // 4, 0}, and an empty text {-1, 0, 0}.
    while (r.size() < 3)
        r << 0;
    return r;
}

bool VersioneAlmeno(const QString& Versione, const QString& Minima) {
    const QList<int> a = PartiVersione(Versione), b = PartiVersione(Minima);
    // The first part that differs decides, as a number: 15.4 is below 15.10, though as text it
    // would sort after it. Parts beyond the third are not compared, and equal versions are enough.
    // A part that is not a number counts as -1, so it is below 0.
    for (int i = 0; i < 3; ++i)
        if (a[i] != b[i])
            return a[i] > b[i];
    return true;
}

} // namespace

// Checks the client first, then the server, and stops at the first that does not pass, with a
// message saying what was found. Each side is tested the same way: missing, malformed, then too
// old.
bool VerificaVersioneSQLServer() {
    if (!UniDB || !UniDB->Dialetto())
        return false;
    try {
        TDialettoDB& d = *UniDB->Dialetto();
        const QString Client = d.NomeClient();
        const QString VersioneClient = d.VersioneClient();
        if (VersioneClient.isEmpty()) {
            ViewMessaggio({QStringLiteral("Versione ") + Client + QStringLiteral(" non trovata")});
            return false;
        }
        // An empty version was handled above, so this catches a text that begins with a dot, such
        // as ".5", with no major number to compare.
        if (VersioneClient.section(u'.', 0, 0).isEmpty()) {
            ViewMessaggio(
                {QStringLiteral("Versione ") + Client + QStringLiteral(" non corretta: ") + VersioneClient});
            return false;
        }
        if (!VersioneAlmeno(VersioneClient, d.VersioneClientMinima())) {
            ViewMessaggio(
                {QStringLiteral("Versione ") + Client + QStringLiteral(" non valida: ") + VersioneClient,
                 QString(),
                 QStringLiteral("Installare ") + Client + u' ' + d.VersioneClientMinima() +
                     QStringLiteral(" o superiore")});
            return false;
        }
        // The connection exists here: Dialetto returned a dialect above, and that comes from the
        // connection.
        QSqlDatabase Db = UniDB->Connessione()->Db();
        const QString Server = d.VersioneServer(Db);
        const QString Motore = UniDB->NomeProvider();
        if (Server.isEmpty()) {
            ViewMessaggio({QStringLiteral("Versione ") + Motore + QStringLiteral(" non trovata")});
            return false;
        }
        if (Server.section(u'.', 0, 0).isEmpty()) {
            ViewMessaggio(
                {QStringLiteral("Versione ") + Motore + QStringLiteral(" non corretta: ") + Server});
            return false;
        }
        // The minimum comes from the dialect, so each engine is held to its own. The message names
        // the engine with NomeProvider, which ConnettiServer took from the same dialect.
        if (!VersioneAlmeno(Server, d.VersioneServerMinima())) {
            ViewMessaggio(
                {QStringLiteral("Versione/istanza ") + Motore + QStringLiteral(" non valida: ") + Server,
                 QString(),
                 QStringLiteral("Installare/selezionare ") + Motore + u' ' + d.VersioneServerMinima() +
                     QStringLiteral(" o superiore")});
            return false;
        }
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("VerificaVersioneSQLServer"));
        return false;
    }
}
