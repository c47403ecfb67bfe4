#pragma once

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Multi-user locks. Workstations (and processes on one workstation) that share a database exclude
// each other from the same taxpayer, table or the whole database through a list of lock entries
// kept outside the application database, on a connection of the lock manager's own: a lock taken
// while the application's connection is inside a transaction is seen by the others at once, and a
// restore of the database does not touch it. Every read-modify-write of the list happens under a
// semaphore that the engine drops when its holder dies.

enum TLockType : std::uint8_t {
    ltKey = 0,      // "KEY_" + item: a taxpayer's key or any identifier
    ltTabella = 1,  // "TBL_" + item: a table (only its file-name part)
    ltShareKey = 2, // "KEY_" + item with "Shared" = 1
    ltFull = 3      // "FULL_LOCK": exclusive use of the whole database
};

class TConnessioneLocks;
class TUniDB;
class TSondaServer;
class QTimer;

// Results of the Start... methods.
enum : int {
    lrPreso = 0,        // taken
    lrOccupato = 1,     // held by someone else
    lrFullOccupato = 2, // a full lock is held by someone else
    lrAltriLock = 3,    // StartLockFull only: other locks exist
    lrSemaforo = -1     // semaphore not obtained, or a failure
};

class TLocks {
public:
    // Takes over the engine connection; the names are those of the semaphore, of the lock table
    // and of the table that keeps the server's life the list was written in.
    TLocks(const QString& NomeTabellaSem, const QString& NomeTabellaLocks, const QString& NomeTabellaAvvio,
           std::unique_ptr<TConnessioneLocks> Connessione);
    ~TLocks();
    TLocks(const TLocks&) = delete;
    TLocks& operator=(const TLocks&) = delete;

    // Time-outs in milliseconds bound the wait for the semaphore.
    int StartLockKey(const QString& Item, const QString& Info, int TimeOut);
    int StartLockShareKey(const QString& Item, const QString& Info, int TimeOut);
    int StartLockTabella(const QString& Item, const QString& Info, int TimeOut);
    int StartLockFull(const QString& Info, int TimeOut);
    bool EndLockKey(const QString& Item, int TimeOut);
    bool EndLockShareKey(const QString& Item, int TimeOut);
    bool EndLockTabella(const QString& Item, int TimeOut);
    bool EndLockFull(int TimeOut);
    // Erases the entries of this user, computer and program (at start, those an earlier run left;
    // at the end, this run's), but never those of another of its processes that still runs on this
    // machine: the same user's program on other data is a workstation of its own.
    bool RimuoviUser(int TimeOut);
    // Key locks of a run over many keys, in one hold of the semaphore: this workstation's locks of
    // Rilascia are released, then each key of Prendi that is free or already this workstation's
    // is taken while the list stays within half its length (the rest is left to the other
    // workstations). The keys taken; nullopt when the hold failed, and then nothing changed.
    std::optional<QStringList> ScambiaLockKey(const QStringList& Rilascia, const QStringList& Prendi,
                                              const QString& Info, int TimeOut);
    bool RimuoviUserLocks();

    // False at once, without waiting out TimeOut, when the store refuses (ErroreStore). A
    // connection that the server ended, or a store that refused, is opened again first, once, and
    // the list is then brought in line (Riallinea) before the semaphore is taken.
    bool CreaSemaforo(int TimeOut);
    bool EliminaSemaforo(int TimeOut);
    // Why the lock store refused the last attempt (it cannot be opened or written); empty while it
    // works. Such a refusal is an error to report, never a holder to wait for.
    QString ErroreStore() const;
    // The last attempt at the semaphore failed only because other workstations kept it for longer
    // than its time-out: a wait to make again, never an error.
    bool SemaforoOccupato() const { return FSemaforoOccupato; }
    // When that refusal is a write the store refused (its disk is full, it is read-only): the
    // cause in the user's words. Empty while the store works, and when it cannot be reached.
    QString CausaScritturaRifiutata() const;
    // In one hold of the semaphore (waited for up to TimeOut ms): marks the entries of a list
    // written in an earlier life of the server as their holders' to take back (where the programs
    // end with the server, they are gone), takes again this process's locks that the list lost or
    // marked and gives back those released while the store could not be reached. A lock another
    // workstation took meanwhile is this one's no more: the user is told which and who holds it.
    bool Riallinea(int TimeOut);
    // Who keeps this process from writing what the key lock of Item guards, by the list as it
    // stands now: empty when this process holds the key (its own entry, or its full lock), and
    // when nobody does and this process never took it. A key of this process that the list lost
    // is taken again. One another workstation took stays lost (LockPerso) until this process
    // takes it again: the holder as the messages name it. nullopt when the list could not be
    // read (ErroreStore says why).
    std::optional<QString> TitolareChiave(const QString& Item);
    // At the start of the session's transaction Transazione (TUniConnection::NumeroTransazioni):
    // where the engine can, the read of the list is sent now without waiting for its answer, which
    // the first TitolareChiave of that transaction takes instead of reading the list again. The
    // list is then as it stood when the transaction began, and the look costs the transaction's
    // statements no round trip of their own; a read nobody takes is dropped at the next use of
    // the store's connection.
    void AnticipaLettura(quint64 Transazione);
    // The holder of the key lock of Item that another workstation took from this process, empty
    // while it has not lost it.
    QString LockPerso(const QString& Item) const;
    // This process's hold of the key lock of Item: a number that stays the same for as long as it
    // holds the key without a break, and that a new hold changes (the key taken when it was not
    // this process's entry in the list: taken anew, or taken back after the list lost it, when
    // another workstation may have held it meanwhile); 0 while it does not hold it.
    quint64 PresaChiave(const QString& Item) const;
    // The locks another workstation took from this process that the user has not been told of:
    // told now, in one message (the operation that found them may have nobody to tell).
    void DiLockPersi();
    // Run by a timer, between the operations: once the server has ended the connection (it
    // restarted), the connection is opened again as soon as the server takes connections and this
    // process's locks are taken back, before another workstation may take them. Nothing waits on
    // the network and nothing is shown: a step that fails is done again, with its messages, by the
    // next operation on the locks.
    void Mantieni();
    // How long after a restart of a server whose programs outlive it the entries of its earlier
    // life stay their holders', for the running ones to take them back; and how often Mantieni
    // looks at the connection (ms).
    static inline int AttesaRiconfermaMs = 60000;
    static inline int IntervalloMantenimentoMs = 5000;
    // Whether the process of the print (an entry's "Processo") still has its connection to the
    // store's server, where the engine's sessions live on it; nullopt where the engine cannot tell
    // (a store that is a file of this machine), for no print, and when the look failed.
    std::optional<bool> ProcessoCollegato(const QString& Impronta);
    // The locks this workstation holds or still has to give back, as "Identificativo: ...",
    // "Tabella: ..." lines.
    QStringList DescrizioneLockTenuti() const;
    // The semaphore waited for up to TimeOut ms.
    bool CreaTabellaLocks(int TimeOut);
    bool ApriTabellaLocks();
    bool ChiudiTabellaLocks();
    // Both need the semaphore held by the caller.
    bool LeggiTabellaLocks();
    bool ScriviTabellaLocks();

    const QString& NomeTabellaSemaforo() const { return FNomeTabellaSemaforo; }
    const QString& NomeTabellaLocks() const { return FNomeTabellaLocks; }
    // The table that keeps in which life of the server the list was written.
    const QString& NomeTabellaAvvio() const { return FNomeTabellaAvvio; }
    // The list as last read or written.
    const TIniFile& FileLocks() const { return FFileLocks; }
    bool Active() const { return FActive; }
    void SetActive(bool Valore) { FActive = Valore; }

    // What this process asked of the lock store since the manager was made: the holds of its
    // semaphore (each a transaction of the store, which every workstation waits on) and the writes
    // of the list (each rewrites the whole list). For the measurements of the work that locks.
    quint64 PreseSemaforo() const { return FPreseSemaforo; }
    quint64 ScrittureLista() const { return FScrittureLista; }

    // The longest lock list the lock table's cell holds.
    static constexpr int LunghezzaMassimaLista = 4096;

private:
    int StartLockSezione(TLockType Tipo, const QString& Item, const QString& Info, int TimeOut,
                         const char* NomeMetodo);
    // The attempts at the semaphore, on the connection as it is.
    bool PrendiSemaforo(int TimeOut);
    // Opens the store's connection again; the list is to be brought in line.
    bool Riapri();
    // Under the semaphore: whether the list was written in an earlier life of the server, whose
    // life is recorded as the present one; nullopt on a failure, reported.
    std::optional<bool> AllineaAvvio();
    // The list as read drops the entries of an earlier life that their holders did not take back
    // in time (the hold's write stores it so): false while some are still waited for.
    bool ScartaVociNonRiprese();
    // The list is to be read again at the next look (LeggiListaCorrente): a hold may have changed
    // it, or the connection was opened again.
    void ListaDaRileggere();
    // A hold committed: the list it read or wrote, when FFileLocks is still that list, is the
    // store's until another connection writes it.
    void RicordaListaTenuta();
    // The list read outside a hold, after the store's connection was opened again and the list
    // brought in line where needed.
    bool LeggiListaCorrente();
    // Reports a failure under NomeFunzione, unless Mantieni runs (then the next operation does it
    // again and says it), or the store refused a write (whoever waits for the store says it,
    // with its cause).
    void Segnala(const QString& NomeFunzione, const QString& Messaggio) const;

    bool EndLockSezione(TLockType Tipo, const QString& Item, int TimeOut, const char* NomeMetodo);
    // This process's entries of the list as read, by section, each with its keys and values.
    using TVociAccantonate = std::map<QString, std::vector<std::pair<QString, QString>>>;
    // Under the semaphore, after the read: takes this process's entries out of the list, for a full
    // lock that they would otherwise keep it from taking; and puts back those still free, true
    // when any was.
    TVociAccantonate AccantonaProprie();
    bool RimettiAccantonate(const TVociAccantonate& Accantonate);
    // What this process's full lock took out of the list, put back when it ends.
    TVociAccantonate FAccantonate;
    // Runs Passo while this workstation holds the semaphore, then gives it back: true when Passo
    // succeeded and the semaphore was given back with what Passo wrote. A failure raised by Passo
    // lets the semaphore go without the changes and is reported under NomeMetodo and Dettaglio;
    // an abort also lets it go, and goes on.
    bool SottoSemaforo(const QString& NomeMetodo, const QStringList& Dettaglio, const std::function<bool()>& Passo);
    void ScriviSezione(const QString& Sezione, const QString& Info, bool Condiviso);
    // Under the semaphore, after the read: removes the entries that a process of this machine
    // wrote and that ended without giving them back, as its own restart would have. Another
    // machine's are left alone. True when the list changed.
    bool LiberaLockDiProcessiTerminati();
    bool RicreaTabellaLocks();
    QString StatementCreaTabellaLocks() const;
    // The read of the list that every hold of the semaphore starts with.
    QString LetturaLista() const;

    QString FNomeTabellaLocks;
    QString FNomeTabellaSemaforo;
    QString FNomeTabellaAvvio;
    // This workstation's locks as it took them (section, kind and info), what it takes again
    // when the store comes back; and those it gave back while the store could not be reached.
    struct TLockTenuto {
        TLockType Tipo = ltKey;
        QString Info;
        quint64 Presa = 0; // PresaChiave
    };
    std::map<QString, TLockTenuto> FTenuti;
    quint64 FPrese = 0;
    // Records the lock of Sez as this process's: a hold that goes on (Continuo: the list held its
    // entry all along) keeps its number, any other gets a new one.
    void Tieni(const QString& Sez, TLockType Tipo, const QString& Info, bool Continuo);
    std::map<QString, TLockType> FDaRilasciare;
    // The locks another workstation took from this process, with their holders, until it takes
    // them again; and those the user has not been told of yet.
    struct TLockPerso {
        TLockType Tipo;
        QString Titolare;
    };
    std::map<QString, TLockPerso> FPersi;
    QStringList FPersiDaDire;
    bool FDaRiallineare = false;
    bool FSemaforoOccupato = false;
    // Mantieni is at work: nothing is shown, nothing waits.
    bool FSilenzioso = false;
    std::unique_ptr<TSondaServer> FSonda;
    std::unique_ptr<QTimer> FTimerMantenimento;
    std::unique_ptr<TConnessioneLocks> FConnessione;
    quint64 FPreseSemaforo = 0;
    quint64 FScrittureLista = 0;
    bool FTabellaAperta = false;
    TIniFile FFileLocks;
    // The text of the list as last read outside a hold, while FFileLocks is that list as read with
    // nothing left waiting in it, and the store's mark then (VersioneStore): a look at an
    // unchanged store neither reads nor parses the list again.
    std::optional<QString> FTestoLetto;
    std::optional<qint64> FVersioneLetta;
    // The session's transaction in which a hold of this process left FTestoLetto as the store's
    // (0: none): for the rest of that transaction the list stands without a look at the store.
    quint64 FTransazioneLista = 0;
    // The number of the session's open transaction (TUniConnection::NumeroTransazioni), 0 outside.
    static quint64 TransazioneSessione();
    // Within a hold: the list's text as its read found it or its write stored it, and the store's
    // mark at the read.
    std::optional<QString> FTestoTenuto;
    std::optional<qint64> FVersioneTenuta;
    bool FActive = true;
};

// The process's lock manager: null before InitLocks and after DoneLocks.
extern TLocks* Locks;

// Creates the lock manager for the database, its table, and removes this workstation's stale
// entries (left by a crash), and those of ended processes of this machine. False without a
// database session or when a step failed; the lock manager stays in place in any case.
bool InitLocks(const QString& NomeDatabase);
// Removes this workstation's entries and frees the lock manager.
void DoneLocks();

// True when the lock is held on return; waits in the lock window while someone else holds it.
bool StartLock(const QString& Item, TLockType Tipo, const QString& Info, bool ShowAbort);
// True when the lock is released on return. Only this workstation's own entry is removed: a
// release after a refused StartLock leaves the other holder's lock alone.
bool EndLock(const QString& Item, TLockType Tipo);
// Who keeps this workstation from writing what the key lock of Item guards (TLocks::TitolareChiave):
// empty when nobody does, and without a lock manager. While the list cannot be read the user is
// asked whether to try again; nullopt when the check was given up.
std::optional<QString> TitolareLockChiave(const QString& Item);
// The holder of the key lock of Item that another workstation took from this one
// (TLocks::LockPerso); empty when none, and without a lock manager.
QString LockChiavePerso(const QString& Item);
// This process's hold of the key lock of Item (TLocks::PresaChiave); 0 without a lock manager.
quint64 PresaLockChiave(const QString& Item);
// TLocks::ScambiaLockKey on the process's lock manager, the items as StartLock takes them: nullopt
// without a lock manager or when the hold failed (the caller then locks key by key, where a
// failure is reported).
std::optional<QStringList> ScambiaLockChiavi(const QStringList& Rilascia, const QStringList& Prendi,
                                             const QString& Info);
// A series of work on many returns (the computation of an import): while it lives, a table lock
// this process takes stays taken, a release of it waiting for the series' end, where each is given
// back once. The lock store, which every workstation waits on, is then written once per table for
// the whole series instead of at each take and release, for each section of each return. Series
// do not nest: one made while another runs leaves the locks to that one.
class TSerieLockTabelle {
public:
    TSerieLockTabelle();
    ~TSerieLockTabelle();
    TSerieLockTabelle(const TSerieLockTabelle&) = delete;
    TSerieLockTabelle& operator=(const TSerieLockTabelle&) = delete;

private:
    bool FAttiva;
};

// Table locks; true without doing anything while the lock manager is missing or inactive.
bool StartLockNomeTabella(const QString& NomeTabella, const QString& Info, bool ShowAbort);
bool EndLockNomeTabella(const QString& NomeTabella);
// In order, stopping at the first failure (the locks taken before it stay held).
bool StartLockTabelle(const QStringList& NomiTabelle, const QString& Info, bool ShowAbort);
bool EndLockTabelle(const QStringList& NomiTabelle);
void SetLocksAttivi(bool Attivi);

// A save the user asked for (a window's, a list's), Salva, named by Cosa as TSalvataggio names it.
// While it runs, the steps that meet the server or the lock store out of reach ask nothing and
// report nothing on their own, as in a closing; at its end one message says what could not be
// saved and why, the engines' words only under its details, and offers to try the save again,
// once. Salva's answer (false when given up); inside a closing or another save it only runs Salva,
// which that one tells.
bool EseguiSalvataggio(const QString& Cosa, const std::function<bool()>& Salva);

// A window's closing: from its start, the steps that meet the server or the lock store out of
// reach ask nothing and report nothing on their own (TUniDB::IniziaChiusuraFinestra); at its end
// (Concludi, or when it goes) one message names the window and what could not be saved meanwhile.
// A closing inside another one is told by that one.
class TChiusuraFinestra {
public:
    explicit TChiusuraFinestra(QString Finestra);
    ~TChiusuraFinestra();
    TChiusuraFinestra(const TChiusuraFinestra&) = delete;
    TChiusuraFinestra& operator=(const TChiusuraFinestra&) = delete;
    void Concludi();

private:
    TUniDB* FSessione;
    QString FFinestra;
    bool FConclusa = false;
};
