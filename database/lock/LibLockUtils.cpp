#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBChiusura.h"

#include "database/dialetti/LibDBDialetto.h"
#include "database/lock/LibLockForm.h"
#include "database/lock/LibPossesso.h"
#include "database/lock/LibUnlockForm.h"
#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Processi.h"
#include "platform/Risponditore.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <utility>
#include <map>

TLocks* Locks = nullptr;

namespace {

const QString SezioneFull = QStringLiteral("FULL_LOCK");
const QString Anno = QStringLiteral("2025");
// The lock manager's store beside the application databases of a server.
const QString NomeStoreLocks = QStringLiteral("tempdb");
constexpr int PausaSemaforoMs = 50;
// The savepoint of a hold, set before its first statement.
const QString SavepointPasso = QStringLiteral("locks_passo");
constexpr int TimeOutRilascio = 3000;

// The lock list is ini text: a line break in a value, or a bracket or line break in a section's
// name, would start a section of its own (a forged full lock). They become blanks in values and
// "_" in names; two items that then read alike share a lock, which errs on the safe side.
QString Riga(QString Valore) {
    return Valore.replace(u'\r', u' ').replace(u'\n', u' ');
}

QString Sezione(TLockType Tipo, const QString& Item) {
    QString Nome = Item;
    for (QChar& c : Nome)
        if (c == u'[' || c == u']' || c == u'\r' || c == u'\n')
            c = u'_';
    switch (Tipo) {
    case ltTabella:
        return QStringLiteral("TBL_") + Nome;
    case ltFull:
        return SezioneFull;
    case ltKey:
    case ltShareKey:
        break;
    }
    return QStringLiteral("KEY_") + Nome;
}

// A table item keeps only its file-name part, whatever the separator of its folder part.
QString ParteNomeFile(const QString& Item) {
    const qsizetype barra = std::max(Item.lastIndexOf(QLatin1Char('/')), Item.lastIndexOf(QLatin1Char('\\')));
    return barra < 0 ? Item : Item.mid(barra + 1);
}

QString ItemNormalizzato(const QString& Item, TLockType Tipo) {
    return (Tipo == ltTabella ? ParteNomeFile(Item) : Item).toUpper();
}

// The key of an entry that names the process holding it, and the mark of an entry written in an
// earlier life of the server, which its holder has yet to take back.
const QString ChiaveProcesso = QStringLiteral("Processo");
const QString ChiaveRiavvio = QStringLiteral("Riavvio");

// An entry names this process by its print (ImprontaProcesso): another program of the same user
// on the same computer, or this program started again, holds its own entries, never this
// process's; and once the process has ended, whoever meets its entries on the same machine frees
// them (LiberaLockDiProcessiTerminati).
bool Propria(const TIniFile& Lista, const QString& Sez) {
    return Lista.ReadString(Sez, ChiaveProcesso) == ImprontaProcesso();
}

// The entry is held by another process of this machine that still runs: the same user's program
// on other data (its own data folder, pointed at the same server) is a workstation of its own,
// and its locks are not what an earlier run of this one left behind.
bool DiUnAltroProgrammaInCorso(const TIniFile& Lista, const QString& Sez) {
    return !Propria(Lista, Sez) && ProcessoInCorso(Lista.ReadString(Sez, ChiaveProcesso));
}

// Holder values compare exactly, case included.
bool StessoUtenteComputer(const TIniFile& Lista, const QString& Sez) {
    return Lista.ReadString(Sez, QStringLiteral("NomeUtente")) == Riga(PrgConf.AppInfo.UserName) &&
           Lista.ReadString(Sez, QStringLiteral("Computer")) == Riga(PrgConf.AppInfo.NomeComputer);
}

bool StessoTitolare(const TIniFile& Lista, const QString& Sez) {
    return StessoUtenteComputer(Lista, Sez) &&
           Lista.ReadString(Sez, QStringLiteral("Sigla")) == Riga(PrgConf.AppInfo.Sigla);
}

// Whether this workstation holds the section as the kind of lock counts it its own: a key is
// the user's on that computer whatever the program, a table or the full lock also the program's,
// a shared key only when it was written as shared by this very program. An entry another running
// process of this machine holds is that one's alone to release, whatever its names: the same
// user's other program that took a key over from this one holds it now.
bool Nostro(const TIniFile& Lista, const QString& Sez, TLockType Tipo) {
    if (DiUnAltroProgrammaInCorso(Lista, Sez))
        return false;
    switch (Tipo) {
    case ltKey:
        return StessoUtenteComputer(Lista, Sez);
    case ltShareKey:
        return StessoTitolare(Lista, Sez) && Lista.ReadBool(Sez, QStringLiteral("Shared"));
    case ltTabella:
    case ltFull:
        break;
    }
    return StessoTitolare(Lista, Sez);
}

// The lock as the messages name it.
QString DescrizioneItem(TLockType Tipo, const QString& Item) {
    switch (Tipo) {
    case ltTabella:
        return QStringLiteral("Tabella: ") + Item;
    case ltShareKey:
        return QStringLiteral("Identificativo condiviso: ") + Item;
    case ltFull:
        return QStringLiteral("Full-Lock");
    case ltKey:
        break;
    }
    return QStringLiteral("Identificativo: ") + Item;
}

// The lock of a section of the list, as the messages name it.
QString DescrizioneSezione(TLockType Tipo, const QString& Sez) {
    return DescrizioneItem(Tipo, Tipo == ltFull ? QString() : Sez.mid(4));
}

// Whether a lock of the kind cannot be taken over the section that the list holds: a key held by
// another user or computer, a table by another program too, or by another running process of
// this one (the same user's program on other data); a shared key is shared only with the same
// user's programs of another model on that computer.
bool Occupato(const TIniFile& Lista, const QString& Sez, TLockType Tipo) {
    switch (Tipo) {
    case ltKey:
        return !StessoUtenteComputer(Lista, Sez);
    case ltShareKey:
        return !StessoUtenteComputer(Lista, Sez) || StessoTitolare(Lista, Sez);
    case ltTabella:
    case ltFull:
        break;
    }
    return !StessoTitolare(Lista, Sez) || DiUnAltroProgrammaInCorso(Lista, Sez);
}

// Someone else's exclusive use of the database, which keeps every other lock from being taken.
bool FullAltrui(const TIniFile& Lista) {
    return Lista.SectionExists(SezioneFull) && Occupato(Lista, SezioneFull, ltFull);
}

// Who holds a section, as the messages name it: another program of this very workstation (the same
// user's, on other data) is named so, as the lock wait names it, never by this computer's name as if
// it were another workstation.
QString Titolare(const TIniFile& Lista, const QString& Sez) {
    const QString applicazione =
        QStringLiteral(" (") + Lista.ReadString(Sez, QStringLiteral("Applicazione")) + u')';
    if (StessoUtenteComputer(Lista, Sez))
        return QStringLiteral("un altro programma aperto su questa postazione") + applicazione;
    return Lista.ReadString(Sez, QStringLiteral("NomeUtente")) + QStringLiteral(" sul computer ") +
           Lista.ReadString(Sez, QStringLiteral("Computer")) + applicazione;
}

// What keeps a lock of the kind from being taken over the list: lrFullOccupato, lrAltriLock,
// lrOccupato, or lrPreso when nothing does.
int Blocco(const TIniFile& Lista, TLockType Tipo, const QString& Sez) {
    if (Tipo == ltFull) {
        if (Lista.Sezioni().empty())
            return lrPreso;
        return Lista.SectionExists(SezioneFull) ? lrFullOccupato : lrAltriLock;
    }
    if (FullAltrui(Lista))
        return lrFullOccupato;
    return Lista.SectionExists(Sez) && Occupato(Lista, Sez, Tipo) ? lrOccupato : lrPreso;
}

// Throws so that the report carries the failure as the exception being handled.
void SegnalaFallimento(const QString& NomeFunzione, const QString& Messaggio) {
    try {
        throw EDatabaseError(Messaggio);
    } catch (...) {
        SegnalaEccezione(NomeFunzione, QString());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The lock manager's connection. Each read-modify-write of the lock list runs inside one
// transaction that starts by taking the semaphore (the engine's part is in the dialects): the
// engine ends the transaction, and so frees the semaphore, when its holder's connection dies.

class TConnessioneLocks {
public:
    TConnessioneLocks(std::unique_ptr<TDialettoDB> Dialetto, QString NomeConnessione, QString NomeSemaforo)
        : FDialetto(std::move(Dialetto)), FNome(std::move(NomeConnessione)),
          FNomeSemaforo(std::move(NomeSemaforo)) {}
    ~TConnessioneLocks() {
        Chiudi();
        QSqlDatabase::removeDatabase(FNome);
    }

    // The connection for any statement: a read of the list sent ahead and not collected is settled
    // first, so that its answer is never taken for another statement's. Every use of the
    // connection comes through here.
    QSqlDatabase Db() {
        ScartaLetturaInviata();
        return Connessione();
    }
    bool Aperta() const { return Connessione().isOpen(); }
    bool SemaforoTenuto() const { return FTenuto; }
    // Whether the read of this hold found the list's row; nothing before a read.
    std::optional<bool> RigaLetta() const { return FRigaLetta; }

    // One attempt that does not wait; a store that refuses is kept in Errore(). Lettura, the read
    // that every hold starts with, goes with the semaphore where the engine can send both at once.
    bool ProvaSemaforo(const QString& Lettura) {
        if (FTenuto)
            return false;
        QSqlDatabase db = Db();
        FSavepoint = false;
        FRigaLetta.reset();
        FAnticipata.reset();
        try {
            if (std::optional<TPresaLocks> Presa =
                    FDialetto->ProvaSemaforoELeggiLocks(db, FNomeSemaforo, SavepointPasso, Lettura)) {
                FTenuto = Presa->Preso;
                FSavepoint = FTenuto;
                if (FTenuto) {
                    // A read that failed leaves the transaction unusable until it goes back to the
                    // savepoint: nothing sent before the read is asked for may find it so.
                    if (!Presa->Errore.isEmpty())
                        TornaAlSavepoint();
                    FAnticipata = std::move(*Presa);
                    FLetturaAnticipata = Lettura;
                }
            } else {
                FTenuto = FDialetto->ProvaSemaforoLocks(db, FNomeSemaforo);
            }
            AzzeraRifiuto();
        } catch (const EUniError& e) {
            FTenuto = false;
            Rifiuta(e);
        }
        // A refused attempt may have opened the connection again, which ends its statements.
        if (!FTenuto)
            DimenticaPreparate();
        return FTenuto;
    }
    const QString& Errore() const { return FErrore; }
    // The cause, in the user's words, when the refusal of Errore() is a write the store refused
    // (its disk is full, it is read-only); empty while it works or when it cannot be reached.
    const QString& CausaRifiuto() const { return FCausaRifiuto; }

    // Opens the connection again as it was set up, after the server ended it or the store refused:
    // false, with the refusal in Errore(), while the server or the store cannot be reached.
    bool Riapri() {
        FAnticipata.reset();
        FRigaLetta.reset();
        FTenuto = FSavepoint = false;
        Chiudi();
        QSqlDatabase db = Db();
        try {
            if (!db.open())
                throw EUniError(db.lastError().text(), teGenerico, db.lastError().nativeErrorCode());
            Prepara(db);
            AzzeraRifiuto();
            return true;
        } catch (const EUniError& e) {
            Chiudi();
            Rifiuta(e);
            return false;
        }
    }

    // Readies the connection just opened, and marks this process on it as working with the server
    // (SegnaProcessoLocks), as every opening of it does. Throws EUniError.
    void Prepara(QSqlDatabase& Db) const {
        FDialetto->PreparaConnessioneLocks(Db);
        FDialetto->SegnaProcessoLocks(Db, ImprontaProcesso());
    }
    // Whether the process of the print still has its connection to the server
    // (ProcessoCollegatoLocks); nullopt where the engine cannot tell, or the look failed.
    std::optional<bool> ProcessoCollegato(const QString& Impronta) {
        std::optional<bool> collegato;
        if (!Interroga([&](QSqlDatabase& Db) {
                 collegato = FDialetto->ProcessoCollegatoLocks(Db, Impronta);
             }).isEmpty())
            return std::nullopt;
        return collegato;
    }

    // What tells the server's present life from its earlier ones, and how many seconds ago it
    // began: empty text on success, else the error (the hold goes on, as after Esegui).
    QString AvvioServer(QString& Avvio) {
        return Interroga([&](QSqlDatabase& Db) { Avvio = FDialetto->AvvioServerLocks(Db); });
    }
    QString SecondiDallAvvio(double& Secondi) {
        return Interroga([&](QSqlDatabase& Db) { Secondi = FDialetto->SecondiDallAvvioLocks(Db); });
    }
    const TFattiMotore& Fatti() const { return FDialetto->Fatti(); }

    // Whether the server has ended the connection, seen without sending anything.
    bool Terminata() {
        QSqlDatabase db = Db();
        return FDialetto->ConnessioneLocksTerminata(db);
    }
    // A look, with a connection of its own, at whether the server takes connections again.
    std::unique_ptr<TSondaServer> Sonda() { return FDialetto->SondaServerLocks(Db()); }

    // The store's mark of its contents (VersioneStoreLocks); nullopt where the engine keeps none or
    // it could not be read, and then only a read of the list tells.
    std::optional<qint64> VersioneStore() {
        if (!FVersione) {
            QSqlDatabase db = Db();
            FVersione = FDialetto->VersioneStoreLocks(db);
            if (!FVersione)
                return std::nullopt;
        }
        return FVersione->Leggi();
    }

    // Sends the read of the list in Tabella for the session's transaction Transazione, outside a
    // hold, where the engine sends it without waiting for the answer (LetturaListaLocks): false
    // where it does not, or the read could not be sent. Nota: the text the caller holds, which
    // the store then does not send back.
    bool InviaLettura(const QString& Tabella, const std::optional<QString>& Nota, quint64 Transazione) {
        if (FTenuto || FSenzaLettore)
            return false;
        TLetturaListaLocks* Lettore = LettoreLista(Tabella);
        if (!Lettore || !Lettore->Invia(Nota))
            return false;
        FLetturaInviata = TLetturaInviata{Transazione, Nota};
        return true;
    }
    // The answer to the read sent for the session's transaction Transazione with the text Nota;
    // nullopt when no such read is waiting (one sent for another transaction, or with another
    // text, is left to the next use of the connection, which drops it). An answer that does not
    // come in time is an error, and the connection, still waiting for it, is closed.
    std::optional<TListaLocksLetta> RaccogliLettura(quint64 Transazione, const std::optional<QString>& Nota) {
        if (!FLetturaInviata || FLetturaInviata->Transazione != Transazione || FLetturaInviata->Nota != Nota)
            return std::nullopt;
        FLetturaInviata.reset();
        TListaLocksLetta Letta = FLetturaLista->Raccogli(TimeOutRilascio);
        if (FLetturaLista->InAttesa())
            Chiudi();
        if (!Letta.Errore.isEmpty())
            NotaScritturaRifiutata(Letta.Errore, Letta.CodiceErrore);
        return Letta;
    }
    // The list read now, outside a hold, where the engine brings its text only when it is not
    // Nota; nullopt where it does not, or the read could not be sent.
    std::optional<TListaLocksLetta> ListaSeCambiata(const QString& Tabella, const std::optional<QString>& Nota) {
        if (!InviaLettura(Tabella, Nota, 0))
            return std::nullopt;
        return RaccogliLettura(0, Nota);
    }

    // Makes the changes made under the semaphore durable and lets it go.
    bool Conferma() {
        FAnticipata.reset();
        if (!FTenuto)
            return true;
        QSqlQuery q(Db());
        if (!q.exec(QStringLiteral("COMMIT"))) {
            NotaScritturaRifiutata(q.lastError());
            return false;
        }
        FTenuto = false;
        return true;
    }
    // Lets the semaphore go, dropping what was changed under it.
    void Annulla() {
        FAnticipata.reset();
        if (!FTenuto)
            return;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("ROLLBACK"));
        FTenuto = false;
    }

    // One statement with bound values. Under the semaphore a failure goes back to the savepoint
    // set before the first statement, so that the transaction stays usable for the repair that
    // follows (the repair starts the list again, so nothing done before the failure is missed).
    // One savepoint per hold instead of one per statement: each is a round trip to the server.
    // Empty text on success, else the error.
    QString Esegui(const QString& SQL, const QVariantList& Valori = {}, QString* Letto = nullptr,
                   int* Righe = nullptr) {
        // The read answered with the semaphore; any other statement first makes it stale.
        if (std::optional<TPresaLocks> Presa = std::exchange(FAnticipata, std::nullopt);
            Presa && Valori.isEmpty() && SQL == FLetturaAnticipata) {
            // Gone back to the savepoint already, as the read failed.
            if (!Presa->Errore.isEmpty())
                return Presa->Errore;
            if (Letto)
                *Letto = Presa->Valore;
            FRigaLetta = Presa->Riga;
            return {};
        }
        const bool savepoint = FTenuto;
        if (const QString errore = ImpostaSavepoint(); !errore.isEmpty())
            return errore;
        // A statement without values is sent as it is: some engines prepare only queries. One
        // with values is prepared once for the connection (each preparation and its release are
        // round trips of their own).
        QSqlQuery semplice(Db());
        QSqlQuery* pq = &semplice;
        bool eseguito = false;
        if (Valori.isEmpty()) {
            eseguito = semplice.exec(SQL);
        } else {
            std::unique_ptr<QSqlQuery>& p = FPreparate[SQL];
            if (!p) {
                p = std::make_unique<QSqlQuery>(Db());
                p->setForwardOnly(true);
                if (!p->prepare(SQL)) {
                    const QSqlError errore = p->lastError();
                    FPreparate.erase(SQL);
                    return Fallito(errore, savepoint);
                }
            }
            pq = p.get();
            for (int i = 0; i < Valori.size(); ++i)
                pq->bindValue(i, Valori[i]);
            eseguito = pq->exec();
        }
        QSqlQuery& q = *pq;
        if (!eseguito) {
            const QSqlError errore = q.lastError();
            q.finish();
            // A statement that failed is prepared again next time.
            if (pq != &semplice)
                FPreparate.erase(SQL);
            return Fallito(errore, savepoint);
        }
        if (Letto) {
            FRigaLetta = q.next();
            *Letto = *FRigaLetta ? q.value(0).toString() : QString();
        }
        if (Righe)
            *Righe = q.numRowsAffected();
        q.finish();
        return {};
    }

    // The hold's last statement: where the engine can, it goes with the commit, and on success the
    // hold is over. A failing statement leaves the hold at its savepoint, as Esegui; a commit that
    // fails ends the hold without the change (SemaforoTenuto() then false).
    QString EseguiEConferma(const QString& SQL, const QVariantList& Valori, int* Righe) {
        FAnticipata.reset();
        if (FTenuto && FSavepoint) {
            QSqlDatabase db = Db();
            if (std::optional<TConfermaLocks> Esito = FDialetto->EseguiEConfermaLocks(db, SQL, Valori)) {
                if (!Esito->ErroreIstruzione.isEmpty())
                    return Fallito(Esito->ErroreIstruzione, true, Esito->CodiceErrore);
                FTenuto = false;
                if (Righe)
                    *Righe = Esito->Righe;
                if (!Esito->ErroreConferma.isEmpty())
                    NotaScritturaRifiutata(Esito->ErroreConferma, Esito->CodiceErrore);
                return Esito->ErroreConferma;
            }
        }
        return Esegui(SQL, Valori, nullptr, Righe);
    }

private:
    // A refusal is never an empty text: that means no error (a driver says nothing of a
    // connection it found closed).
    static QString Rifiuto(const EUniError& e) {
        const QString testo = e.Messaggio().trimmed();
        return testo.isEmpty() ? QStringLiteral("Connessione alla tabella dei lock interrotta") : testo;
    }

    // Under the semaphore, the savepoint a failure goes back to, set before the hold's first
    // statement: empty text when it is set.
    QString ImpostaSavepoint() {
        if (!FTenuto || FSavepoint)
            return {};
        QSqlQuery s(Db());
        if (!s.exec(QStringLiteral("SAVEPOINT ") + SavepointPasso)) {
            NotaScritturaRifiutata(s.lastError());
            return s.lastError().text();
        }
        FSavepoint = true;
        return {};
    }

    QSqlDatabase Connessione() const { return QSqlDatabase::database(FNome, false); }

    // The reader of the list that sends without waiting, made once for the connection; nullptr
    // where the engine has none.
    TLetturaListaLocks* LettoreLista(const QString& Tabella) {
        if (FSenzaLettore)
            return nullptr;
        QSqlDatabase db = Db();
        if (!FLetturaLista && db.isOpen()) {
            FLetturaLista = FDialetto->LetturaListaLocks(db, Tabella);
            FSenzaLettore = !FLetturaLista;
        }
        return FLetturaLista.get();
    }
    // A read sent ahead that nobody collected (the transaction wrote no return, or ended first):
    // its answer is taken and dropped. One that does not come in time leaves the connection
    // unusable: it is closed, and opened again by the next operation that needs it.
    void ScartaLetturaInviata() {
        if (!std::exchange(FLetturaInviata, std::nullopt))
            return;
        FLetturaLista->Raccogli(TimeOutRilascio);
        if (FLetturaLista->InAttesa())
            Chiudi();
    }

    void DimenticaPreparate() {
        FPreparate.clear();
        FVersione.reset();
        // A read still waiting goes with the connection, whose closing drops its answer.
        FLetturaInviata.reset();
        FLetturaLista.reset();
        FSenzaLettore = false;
    }
    // The only way the connection is closed: what was prepared for it goes first, as the engine
    // does not close a connection that has statements of its own still open.
    void Chiudi() {
        DimenticaPreparate();
        QSqlDatabase db = Connessione();
        if (db.isOpen())
            db.close();
    }

    void TornaAlSavepoint() {
        QSqlQuery q(Db());
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + SavepointPasso);
    }

    QString Fallito(const QString& Errore, bool Savepoint, const QString& Codice = {}) {
        NotaScritturaRifiutata(Errore, Codice);
        if (Savepoint)
            TornaAlSavepoint();
        return Errore.isEmpty() ? QStringLiteral("Errore SQL") : Errore;
    }
    QString Fallito(const QSqlError& Errore, bool Savepoint) {
        return Fallito(Errore.text(), Savepoint, Errore.nativeErrorCode());
    }

    void Rifiuta(const EUniError& e) {
        FErrore = Rifiuto(e);
        FCausaRifiuto = CausaScritturaRifiutata(e.CodiceErrore());
    }
    // The store's own refusal of a write, in the user's words; empty for any other failure.
    QString CausaScritturaRifiutata(const QString& Codice) const {
        const TCausaRifiuto Causa = FDialetto->CausaRifiuto(Codice);
        return RifiutoDelDatabase(Causa) ? MotivoRifiuto(Causa) : QString();
    }
    void AzzeraRifiuto() {
        FErrore.clear();
        FCausaRifiuto.clear();
    }
    // A write the store refused (its disk is full, it is read-only) is a refusal of the store, as
    // one that cannot be reached: trying again at once will not mend it, and it is nobody's lock
    // to wait for. Any other failure of a statement is not.
    void NotaScritturaRifiutata(const QString& Errore, const QString& Codice) {
        const QString Causa = CausaScritturaRifiutata(Codice);
        if (Causa.isEmpty())
            return;
        FErrore = Errore.trimmed().isEmpty() ? Causa : Errore.trimmed();
        FCausaRifiuto = Causa;
    }
    void NotaScritturaRifiutata(const QSqlError& Errore) {
        NotaScritturaRifiutata(Errore.text(), Errore.nativeErrorCode());
    }

    // One of the dialect's own reads, as Esegui runs a statement: under the savepoint, and back to
    // it when the read fails.
    QString Interroga(const std::function<void(QSqlDatabase&)>& Lettura) {
        FAnticipata.reset();
        if (const QString errore = ImpostaSavepoint(); !errore.isEmpty())
            return errore;
        try {
            QSqlDatabase db = Db();
            Lettura(db);
            return {};
        } catch (const EUniError& e) {
            return Fallito(e.Messaggio(), FTenuto);
        }
    }

    std::unique_ptr<TDialettoDB> FDialetto;
    QString FNome;
    QString FNomeSemaforo;
    std::map<QString, std::unique_ptr<QSqlQuery>> FPreparate;
    std::unique_ptr<TVersioneStore> FVersione;
    std::unique_ptr<TLetturaListaLocks> FLetturaLista;
    bool FSenzaLettore = false;
    // The read sent and not collected yet: for which of the session's transactions (0 for none),
    // and with which text.
    struct TLetturaInviata {
        quint64 Transazione = 0;
        std::optional<QString> Nota;
    };
    std::optional<TLetturaInviata> FLetturaInviata;
    bool FTenuto = false;
    // The savepoint of the current hold is set.
    bool FSavepoint = false;
    std::optional<bool> FRigaLetta;
    // What the engine answered to the read sent with the semaphore, until Esegui asks for it.
    std::optional<TPresaLocks> FAnticipata;
    QString FLetturaAnticipata;
    QString FErrore;
    QString FCausaRifiuto;
};

namespace {

// Makes the lock store on the server of the session where it is missing, over a connection of its
// own named NomeConnessione. A store that another workstation makes meanwhile is taken as made;
// one that cannot be made throws EUniError with the engine's reason.
void CreaStoreLocks(const TUniConnection& Sessione, const QString& NomeConnessione) {
    const TDialettoDB& dialetto = Sessione.Dialetto();
    QString errore, codice;
    {
        QSqlDatabase server = QSqlDatabase::addDatabase(dialetto.NomeDriver(), NomeConnessione);
        try {
            dialetto.ConfiguraConnessione(server, Sessione.Server(), Sessione.Utente(), Sessione.Password(),
                                          {});
            if (!server.open())
                throw EUniError(server.lastError().text(), teGenerico, server.lastError().nativeErrorCode());
            if (!dialetto.EsisteDatabase(Sessione.Server(), server, NomeStoreLocks))
                dialetto.CreaDatabase(Sessione.Server(), server, NomeStoreLocks);
        } catch (const EUniError& e) {
            errore = e.Messaggio();
            codice = e.CodiceErrore();
        }
        server.close();
    }
    QSqlDatabase::removeDatabase(NomeConnessione);
    if (!errore.isEmpty())
        throw EUniError(errore, teGenerico, codice);
}

// Opens the lock manager's own connection on the server of the session: SQLite the file
// "tempdb.db" in the server folder, PostgreSQL the database "tempdb" (created when missing).
std::unique_ptr<TConnessioneLocks> CreaConnessioneLocks(const QString& NomeSemaforo) {
    TUniConnection* sessione = UniDB ? UniDB->Connessione() : nullptr;
    if (!sessione)
        return nullptr;
    const TDialettoDB& dialetto = sessione->Dialetto();
    const QString nome = QStringLiteral("locks_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The store is looked for through the session's own connection, with a read that changes
    // nothing there: a connection to the server only for that cost as much as the rest of the
    // start of the locks. Only a store not found, or a look that failed (a session whose
    // transaction has failed cannot read), opens one, which makes the store outside any
    // transaction of the session.
    bool esiste = false;
    try {
        QSqlDatabase sessioneDb = sessione->Db();
        esiste = dialetto.EsisteDatabase(sessione->Server(), sessioneDb, NomeStoreLocks);
    } catch (...) {
        // The server connection below looks again.
    }
    if (!esiste)
        CreaStoreLocks(*sessione, nome + QStringLiteral("_server"));
    auto connessione = std::make_unique<TConnessioneLocks>(dialetto.Nuovo(), nome, NomeSemaforo);
    QSqlDatabase db = QSqlDatabase::addDatabase(dialetto.NomeDriver(), nome);
    dialetto.ConfiguraConnessione(db, sessione->Server(), sessione->Utente(), sessione->Password(),
                                  NomeStoreLocks);
    if (!db.open())
        throw EDatabaseError(db.lastError().text());
    connessione->Prepara(db);
    return connessione;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TLocks

TLocks::TLocks(const QString& NomeTabellaSem, const QString& NomeTabellaLocks, const QString& NomeTabellaAvvio,
               std::unique_ptr<TConnessioneLocks> Connessione)
    : FNomeTabellaLocks(NomeTabellaLocks), FNomeTabellaSemaforo(NomeTabellaSem),
      FNomeTabellaAvvio(NomeTabellaAvvio), FConnessione(std::move(Connessione)) {
    // Only a server that restarts under running programs needs them to come back by themselves.
    if (FConnessione && FConnessione->Fatti().ProgrammiOltreIlRiavvio && QCoreApplication::instance()) {
        FTimerMantenimento = std::make_unique<QTimer>();
        QObject::connect(FTimerMantenimento.get(), &QTimer::timeout, [this] { Mantieni(); });
        FTimerMantenimento->start(IntervalloMantenimentoMs);
    }
}

TLocks::~TLocks() {
    if (FConnessione)
        FConnessione->Annulla();
}

QString TLocks::LetturaLista() const {
    return QStringLiteral("select valore from ") + FNomeTabellaLocks;
}

QString TLocks::StatementCreaTabellaLocks() const {
    return QStringLiteral("create table ") + FNomeTabellaLocks + QStringLiteral(" ( ") + CRLF +
           QStringLiteral("valore varchar(4096)") + CRLF + QStringLiteral(")");
}

bool TLocks::CreaSemaforo(int TimeOut) {
    FSemaforoOccupato = false;
    if (!FConnessione)
        return false;
    if (!FConnessione->Aperta() && !Riapri())
        return false;
    if (FDaRiallineare && !Riallinea(TimeOutRilascio))
        return false;
    if (PrendiSemaforo(TimeOut))
        return true;
    if (FConnessione->Errore().isEmpty())
        return false;
    // The store refused, as a server that restarted does with the connections it had: the
    // connection is opened again once, as the session's own.
    return Riapri() && Riallinea(TimeOutRilascio) && PrendiSemaforo(TimeOut);
}

bool TLocks::Riapri() {
    ListaDaRileggere();
    if (!FConnessione->Riapri())
        return false;
    FDaRiallineare = true;
    return true;
}

bool TLocks::PrendiSemaforo(int TimeOut) {
    FSemaforoOccupato = false;
    const int tentativi = std::max(TimeOut, PausaSemaforoMs) / PausaSemaforoMs;
    for (int i = 0; i < tentativi; ++i) {
        if (FConnessione->ProvaSemaforo(LetturaLista())) {
            ++FPreseSemaforo;
            ListaDaRileggere();
            return true;
        }
        if (!FConnessione->Errore().isEmpty())
            return false;
        if (i + 1 < tentativi)
            QThread::msleep(PausaSemaforoMs);
    }
    FSemaforoOccupato = true;
    return false;
}

QString TLocks::CausaScritturaRifiutata() const {
    return FConnessione ? FConnessione->CausaRifiuto() : QString();
}

std::optional<bool> TLocks::ProcessoCollegato(const QString& Impronta) {
    if (Impronta.isEmpty() || !FConnessione || (!FConnessione->Aperta() && !Riapri()))
        return std::nullopt;
    return FConnessione->ProcessoCollegato(Impronta);
}

QString TLocks::ErroreStore() const {
    if (FConnessione && !FConnessione->Errore().isEmpty())
        return FConnessione->Errore();
    if (!FConnessione || !FConnessione->Aperta())
        return QStringLiteral("Connessione alla tabella dei lock non disponibile");
    return {};
}

bool TLocks::EliminaSemaforo(int TimeOut) {
    if (!FConnessione)
        return true;
    const int tentativi = std::max(TimeOut, PausaSemaforoMs) / PausaSemaforoMs;
    for (int i = 0; i < tentativi && FConnessione->CausaRifiuto().isEmpty(); ++i) {
        if (FConnessione->Conferma()) {
            RicordaListaTenuta();
            return true;
        }
        if (i + 1 < tentativi)
            QThread::msleep(PausaSemaforoMs);
    }
    // Never keep the others waiting: let go without the changes.
    FConnessione->Annulla();
    ListaDaRileggere();
    return false;
}

bool TLocks::CreaTabellaLocks(int TimeOut) {
    if (!CreaSemaforo(TimeOut))
        return false;
    QString errore;
    if (!FConnessione->Esegui(LetturaLista()).isEmpty())
        errore = FConnessione->Esegui(StatementCreaTabellaLocks());
    const bool creata = EliminaSemaforo(TimeOutRilascio) && errore.isEmpty();
    if (!errore.isEmpty())
        Segnala(QStringLiteral("CreaTabellaLocks"), errore);
    return creata;
}

bool TLocks::ApriTabellaLocks() {
    FTabellaAperta = FConnessione && FConnessione->Aperta();
    if (!FTabellaAperta)
        Segnala(QStringLiteral("ApriTabellaLocks"),
                          QStringLiteral("Connessione alla tabella dei lock non disponibile"));
    return FTabellaAperta;
}

bool TLocks::ChiudiTabellaLocks() {
    if (FConnessione)
        FConnessione->Annulla();
    FTabellaAperta = false;
    return true;
}

bool TLocks::RicreaTabellaLocks() {
    ListaDaRileggere();
    FFileLocks.Clear();
    FConnessione->Esegui(QStringLiteral("drop table if exists ") + FNomeTabellaLocks);
    return FConnessione->Esegui(StatementCreaTabellaLocks()).isEmpty();
}

bool TLocks::LeggiTabellaLocks() {
    if (!FTabellaAperta)
        return false;
    QString testo;
    const QString errore =
        FConnessione->Esegui(LetturaLista(), {}, &testo);
    if (errore.isEmpty()) {
        FFileLocks.CaricaDaTesto(testo);
        FTestoTenuto.reset();
        if (ScartaVociNonRiprese())
            FTestoTenuto = testo;
        // Under the semaphore nobody else writes the store: the mark read now still stands once
        // the hold's own write is committed.
        FVersioneTenuta = FConnessione->VersioneStore();
        return true;
    }
    // A table that cannot be read is of no use to anybody: it starts again empty.
    RicreaTabellaLocks();
    Segnala(QStringLiteral("LeggiTabellaLocks"), errore);
    return false;
}

bool TLocks::ScriviTabellaLocks() {
    if (!FTabellaAperta)
        return false;
    const QString testo = FFileLocks.Testo();
    if (testo.size() > LunghezzaMassimaLista) {
        // Only this operation fails: the list in the table, and every other lock, stay as they are.
        Segnala(QStringLiteral("ScriviTabellaLocks"),
                QStringLiteral("Elenco dei lock troppo lungo (") + QString::number(testo.size()) +
                    QStringLiteral(" caratteri, massimo ") + QString::number(LunghezzaMassimaLista) +
                    QStringLiteral(")"));
        return false;
    }
    // A write is the last statement of every hold. After the hold's read, the semaphore tells
    // whether the table has its row: the update meets it, or the row is added, and the statement
    // may end the hold with the commit. Without a read, the update tells.
    const QString aggiorna = QStringLiteral("update ") + FNomeTabellaLocks + QStringLiteral(" set valore = ?");
    const QString aggiungi = QStringLiteral("insert into ") + FNomeTabellaLocks + QStringLiteral(" (valore) values (?)");
    int righe = 0;
    QString errore;
    if (const std::optional<bool> riga = FConnessione->RigaLetta()) {
        errore = FConnessione->EseguiEConferma(*riga ? aggiorna : aggiungi, {testo}, &righe);
        if (errore.isEmpty() && righe == 0)
            errore = QStringLiteral("Elenco dei lock non scritto");
    } else {
        errore = FConnessione->Esegui(aggiorna, {testo}, nullptr, &righe);
        if (errore.isEmpty() && righe == 0)
            errore = FConnessione->Esegui(aggiungi, {testo});
    }
    if (errore.isEmpty()) {
        ++FScrittureLista;
        FTestoTenuto = testo;
        return true;
    }
    // A store that refuses to write keeps the list as it was: nothing to make again.
    if (!FConnessione->CausaRifiuto().isEmpty())
        return false;
    // Without the semaphore the table is not ours to touch: the hold ended without the change.
    if (FConnessione->SemaforoTenuto())
        RicreaTabellaLocks();
    Segnala(QStringLiteral("ScriviTabellaLocks"), errore);
    return false;
}

void TLocks::ScriviSezione(const QString& Sez, const QString& Info, bool Condiviso) {
    // Taken over from another process, the entry is this one's whole: nothing of that holder's
    // (its shared mark) stays to make this one's release look like that one's.
    if (FFileLocks.SectionExists(Sez) && !Propria(FFileLocks, Sez))
        FFileLocks.EraseSection(Sez);
    FFileLocks.WriteString(Sez, QStringLiteral("NomeUtente"), Riga(PrgConf.AppInfo.UserName));
    FFileLocks.WriteString(Sez, QStringLiteral("Computer"), Riga(PrgConf.AppInfo.NomeComputer));
    FFileLocks.WriteString(Sez, QStringLiteral("Sigla"), Riga(PrgConf.AppInfo.Sigla));
    FFileLocks.WriteString(Sez, QStringLiteral("Applicazione"), Riga(PrgConf.AppInfo.Titolo));
    FFileLocks.WriteString(Sez, QStringLiteral("Anno"), Anno);
    FFileLocks.WriteString(Sez, QStringLiteral("Info"), Riga(Info));
    FFileLocks.WriteString(Sez, ChiaveProcesso, ImprontaProcesso());
    FFileLocks.DeleteKey(Sez, ChiaveRiavvio);
    if (Condiviso)
        FFileLocks.WriteString(Sez, QStringLiteral("Shared"), QStringLiteral("1"));
}

bool TLocks::LiberaLockDiProcessiTerminati() {
    bool cambiata = false;
    for (const QString& sez : FFileLocks.ReadSections()) {
        if (ProcessoTerminato(FFileLocks.ReadString(sez, ChiaveProcesso))) {
            FFileLocks.EraseSection(sez);
            cambiata = true;
        }
    }
    return cambiata;
}

bool TLocks::SottoSemaforo(const QString& NomeMetodo, const QStringList& Dettaglio, const std::function<bool()>& Passo) {
    bool Riuscito = false;
    try {
        Riuscito = Passo();
    } catch (const EAbort&) {
        EliminaSemaforo(TimeOutRilascio);
        throw;
    } catch (...) {
        // The semaphore is let go at once so that nobody else waits on it, and the user is
        // offered to close the program (Mantieni leaves it to the next operation).
        EliminaSemaforo(TimeOutRilascio);
        if (FSilenzioso)
            return false;
        SegnalaEccezioneParametri(NomeMetodo, Dettaglio);
        TerminaApplicazione(true, QStringLiteral("Chiudere l'applicazione?"));
        return false;
    }
    // Under the semaphore nothing is stored until it is released.
    return EliminaSemaforo(TimeOutRilascio) && Riuscito;
}

namespace {

// The lock named in a failure report; the full lock needs no line.
QStringList DettaglioLock(TLockType Tipo, const QString& Item) {
    switch (Tipo) {
    case ltTabella:
        return {QStringLiteral("Nome tabella: ") + Item};
    case ltShareKey:
        return {QStringLiteral("ShareKey: ") + Item};
    case ltKey:
        return {QStringLiteral("Key: ") + Item};
    case ltFull:
        break;
    }
    return {};
}

} // namespace

TLocks::TVociAccantonate TLocks::AccantonaProprie() {
    TVociAccantonate accantonate;
    for (const QString& sez : FFileLocks.ReadSections()) {
        // A full lock of its own is taken anew, never put back.
        if (!Propria(FFileLocks, sez) || sez.compare(SezioneFull, Qt::CaseInsensitive) == 0)
            continue;
        auto& voci = accantonate[sez];
        for (const QString& chiave : FFileLocks.ReadSection(sez))
            voci.emplace_back(chiave, FFileLocks.ReadString(sez, chiave));
        FFileLocks.EraseSection(sez);
    }
    return accantonate;
}

bool TLocks::RimettiAccantonate(const TVociAccantonate& Accantonate) {
    bool rimesse = false;
    for (const auto& [sez, voci] : Accantonate) {
        if (FFileLocks.SectionExists(sez))
            continue;
        for (const auto& [chiave, valore] : voci)
            FFileLocks.WriteString(sez, chiave, valore);
        rimesse = true;
    }
    return rimesse;
}

int TLocks::StartLockSezione(TLockType Tipo, const QString& Item, const QString& Info, int TimeOut,
                             const char* NomeMetodo) {
    if (!CreaSemaforo(TimeOut))
        return lrSemaforo;
    int Result = lrSemaforo;
    bool continuo = false;
    TVociAccantonate accantonate;
    const bool Concluso = SottoSemaforo(QLatin1String(NomeMetodo), DettaglioLock(Tipo, Item), [&] {
        if (!LeggiTabellaLocks())
            return false;
        const QString sez = Sezione(Tipo, Item);
        continuo = FFileLocks.SectionExists(sez) && Propria(FFileLocks, sez);
        // This process's own locks (the taxpayer selected in its panel, a window's key) never make
        // it wait for itself: the exclusive use gives them back while it lasts.
        if (Tipo == ltFull)
            accantonate = AccantonaProprie();
        int blocco = Blocco(FFileLocks, Tipo, sez);
        // A holder that was a process of this machine and has ended holds nothing any more.
        const bool liberati = blocco != lrPreso && LiberaLockDiProcessiTerminati();
        if (liberati)
            blocco = Blocco(FFileLocks, Tipo, sez);
        if (blocco == lrPreso) {
            ScriviSezione(sez, Info, Tipo == ltShareKey);
            Result = ScriviTabellaLocks() ? lrPreso : lrSemaforo;
        } else {
            RimettiAccantonate(accantonate);
            Result = !liberati || ScriviTabellaLocks() ? blocco : lrSemaforo;
        }
        return Result != lrSemaforo;
    });
    // A lock written into a list that was not stored is not taken; a refusal stays a refusal.
    if (!Concluso && Result == lrPreso)
        Result = lrSemaforo;
    if (Result == lrPreso) {
        const QString sez = Sezione(Tipo, Item);
        if (Tipo == ltFull)
            FAccantonate = std::move(accantonate);
        Tieni(sez, Tipo, Info, continuo);
        FDaRilasciare.erase(sez);
        FPersi.erase(sez);
        FPersiDaDire.removeAll(sez);
    }
    return Result;
}

bool TLocks::EndLockSezione(TLockType Tipo, const QString& Item, int TimeOut, const char* NomeMetodo) {
    if (Tipo != ltFull && Item.isEmpty())
        return true;
    if (!CreaSemaforo(TimeOut)) {
        // Given back as soon as the store can be reached again (Riallinea).
        if (!ErroreStore().isEmpty() && FTenuti.erase(Sezione(Tipo, Item)))
            FDaRilasciare[Sezione(Tipo, Item)] = Tipo;
        return false;
    }
    const bool Rilasciato = SottoSemaforo(QLatin1String(NomeMetodo), DettaglioLock(Tipo, Item), [&] {
        if (!LeggiTabellaLocks())
            return false;
        const QString sez = Sezione(Tipo, Item);
        // Another holder's entry is not ours to remove: a release after a refused start, or for a
        // lock that was never taken, changes nothing.
        const bool nostro = FFileLocks.SectionExists(sez) && Nostro(FFileLocks, sez, Tipo);
        if (nostro)
            FFileLocks.EraseSection(sez);
        // The locks the exclusive use gave back are this process's again, in the same write.
        const bool riprese = Tipo == ltFull && !FFileLocks.SectionExists(SezioneFull) && RimettiAccantonate(FAccantonate);
        return (!nostro && !riprese) || ScriviTabellaLocks();
    });
    if (!Rilasciato)
        return false;
    if (Tipo == ltFull)
        FAccantonate.clear();
    FTenuti.erase(Sezione(Tipo, Item));
    return true;
}

std::optional<QStringList> TLocks::ScambiaLockKey(const QStringList& Rilascia, const QStringList& Prendi,
                                                  const QString& Info, int TimeOut) {
    if (!CreaSemaforo(TimeOut))
        return std::nullopt;
    QStringList Presi, Continui;
    const bool Scritta = SottoSemaforo(QStringLiteral("ScambiaLockKey"), {}, [&] {
        if (!LeggiTabellaLocks())
            return false;
        bool Cambiata = false;
        for (const QString& Item : Rilascia) {
            const QString sez = Sezione(ltKey, Item);
            if (FFileLocks.SectionExists(sez) && Nostro(FFileLocks, sez, ltKey)) {
                FFileLocks.EraseSection(sez);
                Cambiata = true;
            }
        }
        // A full lock of someone else keeps every key, as StartLockKey says.
        const bool fullAltrui = FullAltrui(FFileLocks);
        for (const QString& Item : Prendi) {
            if (fullAltrui)
                break;
            const QString sez = Sezione(ltKey, Item);
            if (FFileLocks.SectionExists(sez)) {
                if (StessoUtenteComputer(FFileLocks, sez))
                    Presi << Item;
                if (Propria(FFileLocks, sez))
                    Continui << Item;
                continue;
            }
            ScriviSezione(sez, Info, false);
            if (FFileLocks.Testo().size() > LunghezzaMassimaLista / 2) {
                FFileLocks.EraseSection(sez);
                break;
            }
            Presi << Item;
            Cambiata = true;
        }
        return !Cambiata || ScriviTabellaLocks();
    });
    if (!Scritta)
        return std::nullopt;
    for (const QString& Item : Rilascia)
        FTenuti.erase(Sezione(ltKey, Item));
    for (const QString& Item : std::as_const(Presi))
        Tieni(Sezione(ltKey, Item), ltKey, Info, Continui.contains(Item));
    return Presi;
}

int TLocks::StartLockKey(const QString& Item, const QString& Info, int TimeOut) {
    return StartLockSezione(ltKey, Item, Info, TimeOut, "StartLockKey");
}

int TLocks::StartLockShareKey(const QString& Item, const QString& Info, int TimeOut) {
    return StartLockSezione(ltShareKey, Item, Info, TimeOut, "StartLockShareKey");
}

int TLocks::StartLockTabella(const QString& Item, const QString& Info, int TimeOut) {
    return StartLockSezione(ltTabella, Item, Info, TimeOut, "StartLockTabella");
}

int TLocks::StartLockFull(const QString& Info, int TimeOut) {
    return StartLockSezione(ltFull, {}, Info, TimeOut, "StartLockFull");
}

bool TLocks::EndLockKey(const QString& Item, int TimeOut) {
    return EndLockSezione(ltKey, Item, TimeOut, "EndLockKey");
}

bool TLocks::EndLockShareKey(const QString& Item, int TimeOut) {
    return EndLockSezione(ltShareKey, Item, TimeOut, "EndLockShareKey");
}

bool TLocks::EndLockTabella(const QString& Item, int TimeOut) {
    return EndLockSezione(ltTabella, Item, TimeOut, "EndLockTabella");
}

bool TLocks::EndLockFull(int TimeOut) {
    return EndLockSezione(ltFull, {}, TimeOut, "EndLockFull");
}

bool TLocks::RimuoviUser(int TimeOut) {
    if (!CreaSemaforo(TimeOut))
        return false;
    const bool Rimossi = SottoSemaforo(QStringLiteral("RimuoviUser"), {}, [&] {
        if (!LeggiTabellaLocks())
            return false;
        bool cambiata = LiberaLockDiProcessiTerminati();
        for (const QString& sez : FFileLocks.ReadSections()) {
            if (StessoTitolare(FFileLocks, sez) && !DiUnAltroProgrammaInCorso(FFileLocks, sez)) {
                FFileLocks.EraseSection(sez);
                cambiata = true;
            }
        }
        return !cambiata || ScriviTabellaLocks();
    });
    if (!Rimossi)
        return false;
    FTenuti.clear();
    FDaRilasciare.clear();
    return true;
}

std::optional<bool> TLocks::AllineaAvvio() {
    QString avvio;
    if (const QString errore = FConnessione->AvvioServer(avvio); !errore.isEmpty()) {
        Segnala(QStringLiteral("AllineaAvvio"), errore);
        return std::nullopt;
    }
    QString scritto;
    bool precedente = false;
    if (!FConnessione->Esegui(QStringLiteral("select avvio from ") + FNomeTabellaAvvio, {}, &scritto).isEmpty()) {
        // A store made before the server's life was kept: from now on it is.
        const QString errore = FConnessione->Esegui(QStringLiteral("create table ") + FNomeTabellaAvvio +
                                                    QStringLiteral(" (avvio varchar(200))"));
        if (!errore.isEmpty()) {
            Segnala(QStringLiteral("AllineaAvvio"), errore);
            return std::nullopt;
        }
    } else if (scritto == avvio) {
        return false;
    } else {
        precedente = FConnessione->RigaLetta().value_or(false);
    }
    int righe = 0;
    QString errore = FConnessione->Esegui(QStringLiteral("update ") + FNomeTabellaAvvio +
                                              QStringLiteral(" set avvio = ?"),
                                          {avvio}, nullptr, &righe);
    if (errore.isEmpty() && righe == 0)
        errore = FConnessione->Esegui(QStringLiteral("insert into ") + FNomeTabellaAvvio +
                                          QStringLiteral(" (avvio) values (?)"),
                                      {avvio});
    if (!errore.isEmpty()) {
        Segnala(QStringLiteral("AllineaAvvio"), errore);
        return std::nullopt;
    }
    return precedente;
}

bool TLocks::ScartaVociNonRiprese() {
    QStringList scadute;
    for (const QString& sez : FFileLocks.ReadSections())
        if (FFileLocks.ValueExists(sez, ChiaveRiavvio) && !Propria(FFileLocks, sez))
            scadute << sez;
    if (scadute.isEmpty())
        return true;
    // Within the time a running holder has to take its entries back, and whenever that time
    // cannot be read, they stay its own.
    double secondi = 0;
    if (!FConnessione->SecondiDallAvvio(secondi).isEmpty() || secondi * 1000 < AttesaRiconfermaMs)
        return false;
    for (const QString& sez : std::as_const(scadute))
        FFileLocks.EraseSection(sez);
    return true;
}

void TLocks::ListaDaRileggere() {
    FTransazioneLista = 0;
    FTestoLetto.reset();
    FVersioneLetta.reset();
    FTestoTenuto.reset();
    FVersioneTenuta.reset();
}

void TLocks::RicordaListaTenuta() {
    // Only a list the hold read or wrote whole and left as it is stands for the store's.
    const std::optional<QString> testo = std::exchange(FTestoTenuto, std::nullopt);
    const std::optional<qint64> versione = std::exchange(FVersioneTenuta, std::nullopt);
    if (testo && FFileLocks.Testo() == *testo) {
        FTestoLetto = testo;
        FVersioneLetta = versione;
        FTransazioneLista = TransazioneSessione();
    } else {
        ListaDaRileggere();
    }
}

bool TLocks::Riallinea(int TimeOut) {
    if (!PrendiSemaforo(TimeOut))
        return false;
    QStringList persi, ripresi;
    const bool Riallineato = SottoSemaforo(QStringLiteral("Riallinea"), {}, [&] {
        // The list is read last: the write at the end of the hold goes by that read.
        const std::optional<bool> vitaPrecedente = AllineaAvvio();
        if (!vitaPrecedente || !LeggiTabellaLocks())
            return false;
        bool cambiata = *vitaPrecedente;
        if (*vitaPrecedente) {
            // The holders of its entries were connected to the server's earlier life: where
            // programs end with their server they are gone, elsewhere each running one takes its
            // own back (Mantieni) while the others wait for it.
            if (FConnessione->Fatti().ProgrammiOltreIlRiavvio) {
                for (const QString& sez : FFileLocks.ReadSections())
                    FFileLocks.WriteString(sez, ChiaveRiavvio, QStringLiteral("1"));
            } else {
                FFileLocks.Clear();
            }
        }
        for (const auto& [sez, tipo] : FDaRilasciare) {
            if (FFileLocks.SectionExists(sez) && Propria(FFileLocks, sez)) {
                FFileLocks.EraseSection(sez);
                cambiata = true;
            }
        }
        for (const auto& [sez, tenuto] : FTenuti) {
            if (!FFileLocks.SectionExists(sez)) {
                ScriviSezione(sez, tenuto.Info, tenuto.Tipo == ltShareKey);
                ripresi << sez;
                cambiata = true;
            } else if (Propria(FFileLocks, sez) && FFileLocks.ValueExists(sez, ChiaveRiavvio)) {
                ScriviSezione(sez, tenuto.Info, tenuto.Tipo == ltShareKey);
                cambiata = true;
            } else if (!Propria(FFileLocks, sez)) {
                persi << sez;
            }
        }
        return !cambiata || ScriviTabellaLocks();
    });
    if (!Riallineato)
        return false;
    FDaRiallineare = false;
    FDaRilasciare.clear();
    for (const QString& sez : std::as_const(ripresi))
        Tieni(sez, FTenuti[sez].Tipo, FTenuti[sez].Info, false);
    for (const QString& sez : std::as_const(persi)) {
        FPersi[sez] = {FTenuti[sez].Tipo, Titolare(FFileLocks, sez)};
        FTenuti.erase(sez);
        FPersiDaDire << sez;
    }
    return true;
}

void TLocks::DiLockPersi() {
    if (FPersiDaDire.isEmpty())
        return;
    QStringList righe{QStringLiteral("Durante l'interruzione della connessione all'archivio dei lock, altre "
                                     "postazioni hanno preso questi lock di questa postazione:"),
                      QString()};
    for (const QString& sez : std::as_const(FPersiDaDire))
        if (const auto p = FPersi.find(sez); p != FPersi.end())
            righe << DescrizioneSezione(p->second.Tipo, sez) + QStringLiteral(", ora in uso da ") + p->second.Titolare;
    FPersiDaDire.clear();
    ViewMessaggio(righe, {}, mtWarning);
}

quint64 TLocks::TransazioneSessione() {
    const TUniConnection* sessione = UniDB ? UniDB->Connessione() : nullptr;
    return sessione && sessione->InTransaction() ? sessione->NumeroTransazioni() : 0;
}

bool TLocks::LeggiListaCorrente() {
    if (!FConnessione || !FTabellaAperta)
        return false;
    if (FConnessione->Aperta() && !FDaRiallineare) {
        // The same text gives the same list, unless entries of an earlier life of the server were
        // still waiting for their holders when it was read.
        const auto adotta = [this](const QString& testo) {
            if (testo != FTestoLetto) {
                FFileLocks.CaricaDaTesto(testo);
                FTestoLetto.reset();
                if (ScartaVociNonRiprese())
                    FTestoLetto = testo;
            }
        };
        // A hold of this process within the session's transaction read the list, later than the
        // transaction's start: as it found or left it, the list stands for the transaction.
        const quint64 transazione = TransazioneSessione();
        if (transazione != 0 && FTestoLetto && FTransazioneLista == transazione)
            return true;
        FTransazioneLista = 0;
        // Inside the session's transaction, the read sent at its start (AnticipaLettura) answers;
        // otherwise, where the store itself tells whether the list is still the text read, it is
        // asked now, and brings the list only when it is not.
        std::optional<TListaLocksLetta> letta;
        if (transazione != 0)
            letta = FConnessione->RaccogliLettura(transazione, FTestoLetto);
        if (!letta)
            letta = FConnessione->ListaSeCambiata(FNomeTabellaLocks, FTestoLetto);
        if (letta && letta->Errore.isEmpty()) {
            if (!letta->Invariata)
                adotta(letta->Testo);
            FVersioneLetta.reset();
            return true;
        }
        // A read that failed tells nothing: the list is read whole. Without such reads, nobody
        // else has written the store since the list was read when its mark is as it was then: it
        // stands as read. The mark is read before the list, so that a write between the two is
        // met by the next look.
        const std::optional<qint64> versione = letta ? std::nullopt : FConnessione->VersioneStore();
        if (versione && FTestoLetto && versione == FVersioneLetta)
            return true;
        QString testo;
        if (FConnessione->Esegui(LetturaLista(), {}, &testo).isEmpty()) {
            adotta(testo);
            FVersioneLetta = versione;
            return true;
        }
        ListaDaRileggere();
    }
    // Otherwise as for a lock taken: the connection opened again where the server ended it, the
    // list brought in line, and read under the semaphore.
    if (!CreaSemaforo(TimeOutRilascio))
        return false;
    const bool letta = LeggiTabellaLocks();
    return EliminaSemaforo(TimeOutRilascio) && letta;
}

void TLocks::AnticipaLettura(quint64 Transazione) {
    if (!FActive || !FConnessione || !FTabellaAperta || FDaRiallineare)
        return;
    FConnessione->InviaLettura(FNomeTabellaLocks, FTestoLetto, Transazione);
}

std::optional<QString> TLocks::TitolareChiave(const QString& Item) {
    const QString item = ItemNormalizzato(Item, ltKey);
    const QString sez = Sezione(ltKey, item);
    // Whoever asks tells of this key's loss.
    const auto detto = qScopeGuard([&] { FPersiDaDire.removeAll(sez); });
    if (const auto p = FPersi.find(sez); p != FPersi.end())
        return p->second.Titolare;
    // One read of the list, outside the semaphore: while this process's entry is in it, no other
    // workstation can take the key, and the list is only ever written whole.
    if (!LeggiListaCorrente())
        return std::nullopt;
    const auto tenuto = FTenuti.find(sez);
    QString titolare;
    if (FFileLocks.SectionExists(SezioneFull)) {
        if (!Propria(FFileLocks, SezioneFull))
            titolare = Titolare(FFileLocks, SezioneFull);
    } else if (FFileLocks.SectionExists(sez)) {
        if (!Propria(FFileLocks, sez))
            titolare = Titolare(FFileLocks, sez);
    } else if (tenuto != FTenuti.end()) {
        // The list lost it and nobody took it: this process takes it again, as it had it.
        const TLockTenuto comeEra = tenuto->second;
        switch (StartLockSezione(comeEra.Tipo, item, comeEra.Info, TimeOutRilascio, "TitolareChiave")) {
        case lrPreso:
            return QString();
        case lrSemaforo:
            return std::nullopt;
        default:
            titolare = Titolare(FFileLocks, FFileLocks.SectionExists(sez) ? sez : SezioneFull);
            break;
        }
    }
    if (titolare.isEmpty())
        return titolare;
    // Taken from this process, or never its own: only one it had is lost.
    if (const auto t = FTenuti.find(sez); t != FTenuti.end()) {
        FPersi[sez] = {t->second.Tipo, titolare};
        FTenuti.erase(t);
    }
    return titolare;
}

QString TLocks::LockPerso(const QString& Item) const {
    const auto p = FPersi.find(Sezione(ltKey, ItemNormalizzato(Item, ltKey)));
    return p == FPersi.end() ? QString() : p->second.Titolare;
}

quint64 TLocks::PresaChiave(const QString& Item) const {
    const auto t = FTenuti.find(Sezione(ltKey, ItemNormalizzato(Item, ltKey)));
    return t == FTenuti.end() ? 0 : t->second.Presa;
}

void TLocks::Tieni(const QString& Sez, TLockType Tipo, const QString& Info, bool Continuo) {
    TLockTenuto& t = FTenuti[Sez];
    t.Tipo = Tipo;
    t.Info = Info;
    if (!Continuo || t.Presa == 0)
        t.Presa = ++FPrese;
}

void TLocks::Mantieni() {
    if (!FConnessione || FSilenzioso || FConnessione->SemaforoTenuto())
        return;
    FSilenzioso = true;
    const auto fine = qScopeGuard([this] { FSilenzioso = false; });
    if (FConnessione->Aperta() && !FDaRiallineare && !FConnessione->Terminata())
        return;
    // Opening the connection again may wait as long as the server gives no answer: first a look
    // that never waits says that it takes connections.
    if (!FSonda)
        FSonda = FConnessione->Sonda();
    if (FSonda) {
        const std::optional<bool> raggiungibile = FSonda->Esito();
        if (!raggiungibile)
            return;
        FSonda.reset();
        if (!*raggiungibile)
            return;
    }
    if ((FConnessione->Aperta() && !FConnessione->Terminata()) || Riapri())
        Riallinea(0);
}

void TLocks::Segnala(const QString& NomeFunzione, const QString& Messaggio) const {
    if (!FSilenzioso && CausaScritturaRifiutata().isEmpty())
        SegnalaFallimento(NomeFunzione, Messaggio);
}

QStringList TLocks::DescrizioneLockTenuti() const {
    QStringList r;
    for (const auto& [sez, tenuto] : FTenuti)
        r << DescrizioneSezione(tenuto.Tipo, sez);
    for (const auto& [sez, tipo] : FDaRilasciare)
        r << DescrizioneSezione(tipo, sez);
    return r;
}

namespace {

QString DettaglioAttesa(const TLocks& L) {
    return QStringLiteral(" Attesa sincronizzazione semaforo: ") + L.NomeTabellaSemaforo() + CRLF +
           QStringLiteral(" Attesa lettura tabella: ") + L.NomeTabellaLocks();
}

// The server and the store as the messages about the store name them.
QString ServerSessione() {
    return UniDB && UniDB->Connessione() ? UniDB->Connessione()->Server() : QString();
}

QString PosizioneStore() {
    const TUniConnection* sessione = UniDB ? UniDB->Connessione() : nullptr;
    return sessione ? sessione->Dialetto().PosizioneStoreLocks(sessione->Server()) : QString();
}

// Why the store refused, in the user's words where the program knows them.
QString MotivoStore(const TLocks& L) {
    const QString causa = L.CausaScritturaRifiutata();
    return causa.isEmpty() ? MotivoConnessioneRifiutata(ServerSessione(), L.ErroreStore()) : causa;
}

// A wait that the lock store itself holds up, as the wait windows say it: the server cannot be
// reached, or the store refuses to write. That is nobody's lock, and the words never say it is.
struct TStatoStore {
    QString Didascalia; // empty while the store works
    QList<QPair<QString, QString>> Righe;
    QString Nota;
    QString Dettagli; // the engine's own words
};

TStatoStore StatoStore(const TLocks& L) {
    TStatoStore r;
    r.Dettagli = L.ErroreStore();
    if (r.Dettagli.isEmpty())
        return r;
    r.Righe.append({QStringLiteral("Archivio dei lock"), PosizioneStore()});
    if (const QString causa = L.CausaScritturaRifiutata(); !causa.isEmpty()) {
        r.Didascalia = QStringLiteral("  L'archivio dei lock non può essere scritto: ") + causa;
        r.Nota = QStringLiteral("Non è il lock di un'altra postazione: l'archivio dei lock delle postazioni rifiuta la "
                                "scrittura. L'attesa continua finché la scrittura riesce, oppure finché si "
                                "interrompe l'operazione.");
        return r;
    }
    r.Didascalia = QStringLiteral("  Il server non è raggiungibile");
    // The engine's own words stay under the details.
    if (const QString motivo = MotivoStore(L); motivo != r.Dettagli.trimmed())
        r.Righe.append({QStringLiteral("Motivo"), motivo});
    r.Nota = QStringLiteral("L'archivio dei lock delle postazioni non risponde: l'attesa continua finché il server "
                            "risponde, oppure finché si interrompe l'operazione.");
    return r;
}

// The unlock wait's words as the store now stands: header and detail. Descrizione names the lock
// given back (none for all of this workstation's).
std::pair<QString, QString> ParoleRilascio(const TLocks& L, const QString& Descrizione) {
    const QString inizio = Descrizione.isEmpty() ? QString() : Descrizione + CRLF;
    const TStatoStore stato = StatoStore(L);
    if (stato.Didascalia.isEmpty())
        return {QStringLiteral("Attendere completamento operazione"), inizio + DettaglioAttesa(L)};
    QStringList righe;
    for (const auto& [descrizione, valore] : stato.Righe)
        righe << descrizione + QStringLiteral(": ") + valore;
    righe << QString() << stato.Nota << QString() << QStringLiteral("Dettagli: ") + stato.Dettagli;
    return {stato.Didascalia.trimmed(), inizio + righe.join(CRLF)};
}

// The unlock-wait window for a release that could not be done at once; giving up there may
// leave an entry behind, so the user is offered to close the program.
bool AttendiRilascio(const QString& Item, const QString& Descrizione, TLockType Tipo,
                     std::function<bool()> Rilascia) {
    const auto [intestazione, dettaglio] = ParoleRilascio(*Locks, Descrizione);
    const bool ok = ExecuteUnlockForm(
        Item, intestazione, dettaglio, 250, true,
        [&](TTentativiUnlock& Attesa) {
            if (Rilascia())
                return true;
            const auto [i, d] = ParoleRilascio(*Locks, Descrizione);
            Attesa.Didascalia = QStringLiteral("  ") + i;
            Attesa.Dettaglio = d;
            return false;
        },
        Tipo);
    if (!ok)
        TerminaApplicazione(true, QStringLiteral("Chiudere l'applicazione?"));
    if (InterfacciaPronta)
        QCoreApplication::processEvents();
    return ok;
}

// A step of the lock manager's own under the semaphore (its start, this workstation's locks given
// back): tried with a time-out (ms), then, for as long as other workstations keep the semaphore
// (many starting at once on a busy server), again in the unlock wait until it is free. A failure of
// the step itself, or a store that refuses, ends it at once: nobody's semaphore to wait for.
bool ConSemaforo(TLocks& L, int TimeOut, const std::function<bool(int TimeOut)>& Passo) {
    if (Passo(TimeOut))
        return true;
    if (!L.SemaforoOccupato())
        return false;
    return AttendiRilascio({}, {}, ltKey, [&] { return Passo(0); });
}

} // namespace

bool TLocks::RimuoviUserLocks() {
    return FActive && ConSemaforo(*this, 1000, [this](int TimeOut) { return RimuoviUser(TimeOut); });
}

// ---------------------------------------------------------------------------------------------
// The lock manager of the process

namespace {

// How the session's table locks (LockTabella, EseguiQuery with a lock) reach the lock manager.
class TGestoreLockTabelleLocks : public TGestoreLockTabelle {
public:
    bool StartLockNomeTabella(const QString& NomeTabella, const QString& InfoLock,
                              bool AbortLockOp) override {
        return ::StartLockNomeTabella(NomeTabella, InfoLock, AbortLockOp);
    }
    bool EndLockNomeTabella(const QString& NomeTabella) override { return ::EndLockNomeTabella(NomeTabella); }
};

TGestoreLockTabelleLocks GestoreTabelle;

bool Disponibile() {
    return Locks && Locks->Active();
}

int StartSecondoTipo(TLockType Tipo, const QString& Item, const QString& Info, int TimeOut) {
    switch (Tipo) {
    case ltTabella:
        return Locks->StartLockTabella(Item, Info, TimeOut);
    case ltShareKey:
        return Locks->StartLockShareKey(Item, Info, TimeOut);
    case ltFull:
        return Locks->StartLockFull(Info, TimeOut);
    case ltKey:
        break;
    }
    return Locks->StartLockKey(Item, Info, TimeOut);
}

bool EndSecondoTipo(TLockType Tipo, const QString& Item, int TimeOut) {
    switch (Tipo) {
    case ltTabella:
        return Locks->EndLockTabella(Item, TimeOut);
    case ltShareKey:
        return Locks->EndLockShareKey(Item, TimeOut);
    case ltFull:
        return Locks->EndLockFull(TimeOut);
    case ltKey:
        break;
    }
    return Locks->EndLockKey(Item, TimeOut);
}

void AggiungiTitolare(TTentativiLock& Attesa, const TIniFile& Lista, const QString& Sez) {
    // A holder on this very workstation (another program of the user's) is named as such: no
    // workstation elsewhere to look for.
    if (StessoUtenteComputer(Lista, Sez))
        Attesa.AggiungiRiga(QStringLiteral("Postazione"), QStringLiteral("questa postazione"));
    Attesa.AggiungiRiga(QStringLiteral("Dettaglio"), Lista.ReadString(Sez, QStringLiteral("Info")));
    Attesa.AggiungiRiga(QStringLiteral("Nome utente"), Lista.ReadString(Sez, QStringLiteral("NomeUtente")));
    Attesa.AggiungiRiga(QStringLiteral("Computer"), Lista.ReadString(Sez, QStringLiteral("Computer")));
    Attesa.AggiungiRiga(QStringLiteral("Applicazione"),
                        Lista.ReadString(Sez, QStringLiteral("Applicazione")));
    Attesa.AggiungiRiga(QStringLiteral("Anno"), Lista.ReadString(Sez, QStringLiteral("Anno")));
}

// Where a holder of a lock works, as far as this workstation can tell.
enum class TDoveTitolare { QuestaPostazione, QuestoComputer, Collegato, Scollegato, Ignoto };

TDoveTitolare DoveTitolare(const TIniFile& Lista, const QString& Sez) {
    if (StessoUtenteComputer(Lista, Sez))
        return TDoveTitolare::QuestaPostazione;
    const QString processo = Lista.ReadString(Sez, ChiaveProcesso);
    if (ProcessoInCorso(processo))
        return TDoveTitolare::QuestoComputer;
    // Another computer's, or one of this computer that the system cannot see: where the sessions
    // live on the server, the server knows whether it is still connected.
    const std::optional<bool> collegato = Locks->ProcessoCollegato(processo);
    if (!collegato)
        return TDoveTitolare::Ignoto;
    return *collegato ? TDoveTitolare::Collegato : TDoveTitolare::Scollegato;
}

// What frees the locks of the entries Sezioni, as the lock wait says it under their holders.
QString NotaTitolari(const TIniFile& Lista, const QStringList& Sezioni) {
    const auto Bit = [](TDoveTitolare d) { return 1U << unsigned(d); };
    unsigned dove = 0;
    for (const QString& sez : Sezioni)
        if (Lista.SectionExists(sez))
            dove |= Bit(DoveTitolare(Lista, sez));
    // Whether every holder is of the places given.
    const auto Solo = [&](std::initializer_list<TDoveTitolare> Luoghi) {
        unsigned ammessi = 0;
        for (const TDoveTitolare d : Luoghi)
            ammessi |= Bit(d);
        return dove != 0 && (dove & ~ammessi) == 0;
    };
    if (Solo({TDoveTitolare::QuestaPostazione}))
        return QStringLiteral(
            "Il lock è di un altro programma aperto su questa postazione: chiuderlo lo libera.");
    if (Solo({TDoveTitolare::QuestaPostazione, TDoveTitolare::QuestoComputer}))
        return QStringLiteral("Il lock è di un programma aperto su questo computer: chiuderlo lo libera.");
    if (Solo({TDoveTitolare::Collegato}))
        return QStringLiteral(
            "Il lock è di un programma al lavoro su un'altra postazione, collegato al server: si "
            "libera quando quel programma finisce l'operazione o viene chiuso.");
    if (Solo({TDoveTitolare::Scollegato}))
        return QStringLiteral(
            "Il lock è di un programma che non è più collegato al server: si è fermato senza "
            "chiudersi o ha perso la connessione. Avviare di nuovo il programma su quella "
            "postazione lo libera.");
    return QStringLiteral(
        "Il lock può essere di una postazione in cui il programma si è fermato senza chiudersi: "
        "avviare di nuovo il programma su quella postazione lo libera.");
}

// Fills the lock wait with what keeps the lock from being taken: the store itself, the semaphore
// another workstation holds, or the lock's holder.
void MostraOccupante(TTentativiLock& Attesa, int Risultato, TLockType Tipo, const QString& Item) {
    Attesa.PulisciLista();
    Attesa.Nota.clear();
    Attesa.Dettagli.clear();
    if (Risultato == lrPreso)
        return;
    if (Risultato == lrSemaforo || !Locks->CreaSemaforo(TimeOutRilascio)) {
        const TStatoStore stato = StatoStore(*Locks);
        if (!stato.Didascalia.isEmpty()) {
            Attesa.Didascalia = stato.Didascalia;
            for (const auto& [descrizione, valore] : stato.Righe)
                Attesa.AggiungiRiga(descrizione, valore);
            Attesa.Nota = stato.Nota;
            Attesa.Dettagli = stato.Dettagli;
            return;
        }
        Attesa.Didascalia = QStringLiteral("  Attesa sincronizzazione semaforo");
        Attesa.AggiungiRiga(QStringLiteral("Nome tabella"), Locks->NomeTabellaSemaforo());
        return;
    }
    Locks->LeggiTabellaLocks();
    Locks->EliminaSemaforo(TimeOutRilascio);
    const TIniFile& lista = Locks->FileLocks();
    const QStringList sezioni = lista.ReadSections();
    const QString sez = Risultato == lrFullOccupato && Tipo != ltShareKey ? SezioneFull : Sezione(Tipo, Item);
    // What frees the lock, said of the holders the wait shows: every entry for the full lock.
    Attesa.Nota = NotaTitolari(lista, Tipo == ltFull ? sezioni : QStringList{sez});
    if (Tipo == ltFull) {
        Attesa.Didascalia = QStringLiteral("  Attendere per la modalità esclusiva (Full Lock)");
        for (const QString& sez : sezioni) {
            if (sez.compare(SezioneFull, Qt::CaseInsensitive) == 0)
                Attesa.AggiungiRiga(QStringLiteral("Tipo lock"), QStringLiteral("Full lock"));
            else if (sez.startsWith(QLatin1String("KEY_"), Qt::CaseInsensitive))
                Attesa.AggiungiRiga(QStringLiteral("Identificativo"), sez.mid(4));
            else if (sez.startsWith(QLatin1String("TBL_"), Qt::CaseInsensitive))
                Attesa.AggiungiRiga(QStringLiteral("Tabella"), sez.mid(4));
            AggiungiTitolare(Attesa, lista, sez);
            Attesa.AggiungiRiga({}, {});
        }
        return;
    }
    QString didascalia;
    switch (Tipo) {
    case ltTabella:
        didascalia = QStringLiteral("  Tabella (") + Item + QStringLiteral(") già in uso da:");
        break;
    case ltShareKey:
        didascalia =
            QStringLiteral("  Identificativo condiviso (") + Item + QStringLiteral(") già in uso da:");
        break;
    default:
        didascalia = QStringLiteral("  Identificativo (") + Item + QStringLiteral(") già in uso da:");
        break;
    }
    Attesa.Didascalia = didascalia;
    AggiungiTitolare(Attesa, lista, sez);
}

// Whether the program or a window is closing, or a save is under way: a store or a server out of
// reach is asked about no more.
bool InChiusura() {
    return UniDB && UniDB->InterruzioneTrattenuta();
}

// Closing or saving, a lock the store could not give: what it was to guard is not written, and the
// last message says so.
void AnnotaLockInChiusura(TLockType Tipo, const QString& Item) {
    UniDB->AnnotaErroreChiusura(DescrizioneItem(Tipo, Item) + QStringLiteral(": ") + Locks->ErroreStore());
}

// Without a user to answer, "Riprova" is answered by itself: the attempts end after these many.
constexpr int TentativiSenzaUtente = 5;

// The lock store cannot be reached even on a connection opened again (the server is down, the
// store refuses): waiting would only look like another user's lock. As for the session's own
// connection, the user is asked whether to try again: true only for "Riprova" (Esc gives up, as
// "Annulla"). The attempts nobody answered end in a report under NomeFunzione; closing, nobody is
// asked.
bool RiprovaArchivio(const QString& NomeFunzione, TLockType Tipo, const QString& Item, int& Tentativi) {
    if (InChiusura()) {
        AnnotaLockInChiusura(Tipo, Item);
        return false;
    }
    const QString motivo = MotivoStore(*Locks);
    if (++Tentativi > TentativiSenzaUtente && !Risponditore().Interattivo()) {
        SegnalaFallimento(NomeFunzione, QStringLiteral("Archivio dei lock non accessibile: ") + motivo + CRLF +
                                            DescrizioneItem(Tipo, Item));
        return false;
    }
    return ViewQueryMessaggioRigheEtichette(
               {QStringLiteral("Impossibile raggiungere l'archivio dei lock delle postazioni."), QString(),
                PosizioneStore(), DescrizioneItem(Tipo, Item), QStringLiteral("Motivo: ") + motivo},
               {}, mtError, {mbYes, mbNo}, mbYes, {QStringLiteral("Riprova"), QStringLiteral("Annulla")}, {}) ==
           mrYes;
}

// The first attempt at a lock's start or release, made again while the lock store cannot be
// reached and the user answers "Riprova" (asked only when Chiedi): true when it succeeded, false
// when it was given up, nullopt when the wait follows: the store answered and another holds the
// lock, or (when Chiedi) the store refuses to write, which the wait says and outlasts.
std::optional<bool> PrimoTentativo(const QString& NomeFunzione, TLockType Tipo, const QString& Item, bool Chiedi,
                                   const std::function<bool()>& Tentativo) {
    for (int tentativi = 0;;) {
        if (Tentativo())
            return true;
        if (Locks->ErroreStore().isEmpty() || (Chiedi && !Locks->CausaScritturaRifiutata().isEmpty()))
            return std::nullopt;
        if (!Chiedi || !RiprovaArchivio(NomeFunzione, Tipo, Item, tentativi))
            return false;
    }
}

// The first attempt, then the lock wait while another holds the lock.
bool PrendiLock(const QString& Item, TLockType Tipo, const QString& Info, bool ShowAbort) {
    int primo = lrSemaforo;
    if (const std::optional<bool> esito = PrimoTentativo(QStringLiteral("StartLock"), Tipo, Item, !InChiusura(), [&] {
            primo = StartSecondoTipo(Tipo, Item, Info, 1000);
            return primo == lrPreso;
        })) {
        if (!*esito && InChiusura())
            AnnotaLockInChiusura(Tipo, Item);
        return *esito;
    }
    const bool ottenuto = ExecuteLockForm(
        Item, Info, Tipo, 1000, ShowAbort,
        [&](TTentativiLock& Attesa) {
            const int r = StartSecondoTipo(Tipo, Item, Info, 0);
            MostraOccupante(Attesa, r, Tipo, Item);
            return r == lrPreso;
        },
        [&](TTentativiLock& Attesa) { MostraOccupante(Attesa, primo, Tipo, Item); });
    QCoreApplication::processEvents();
    return ottenuto;
}

// What a closing or a save that could not reach the server or the lock store says at its end,
// below its first lines: where the server or the store is and why it could not be reached, in the
// user's words; the engines' own words go in Dettagli.
QStringList RigheServerIrraggiungibile(QString& Dettagli) {
    const QString erroreStore = Locks ? Locks->ErroreStore() : QString();
    const QString causaStore = Locks ? Locks->CausaScritturaRifiutata() : QString();
    QStringList dettagli = UniDB->ErroriChiusura();
    if (!erroreStore.isEmpty())
        dettagli.prepend(erroreStore);
    dettagli.removeDuplicates();
    Dettagli = dettagli.join(QLatin1String(CRLF));
    // The cause in the user's words: a write the store refused, or the first of the engine's texts
    // that tells one.
    QString motivo = causaStore;
    for (const QString& errore : std::as_const(dettagli))
        if (motivo.isEmpty())
            motivo = CausaConnessioneRifiutata(ServerSessione(), errore).Testo;
    return {erroreStore.isEmpty() ? QStringLiteral("Server: ") + ServerSessione() : PosizioneStore(),
            QStringLiteral("Motivo: ") + (motivo.isEmpty() ? QStringLiteral("il server non risponde") : motivo)};
}

// Said once, at the end of a closing (Chiusura: "Alla chiusura", of the program or of a window)
// that could not reach the server or the lock store: what it could not save, as its steps name what
// they save, and the locks it could not give back (Tenuti) with what frees them; the engines' own
// words only under the details. Nothing when nothing was lost.
void SegnalaChiusuraSenzaServer(const QString& Chiusura, const QStringList& Tenuti) {
    const QStringList nonSalvati = InChiusura() ? UniDB->NonSalvatiChiusura() : QStringList();
    if (Tenuti.isEmpty() && nonSalvati.isEmpty())
        return;
    QStringList righe;
    if (!nonSalvati.isEmpty())
        righe << Chiusura + QStringLiteral(" non è stato possibile salvare:") << nonSalvati << QString();
    if (!Tenuti.isEmpty())
        righe << Chiusura + QStringLiteral(" non è stato possibile rilasciare i lock di questa postazione: ") +
                     (Locks && !Locks->CausaScritturaRifiutata().isEmpty()
                          ? QStringLiteral("l'archivio dei lock non può essere scritto.")
                          : QStringLiteral("l'archivio dei lock non è raggiungibile."));
    QString dettagli;
    righe << RigheServerIrraggiungibile(dettagli);
    if (!Tenuti.isEmpty())
        righe << QString() << Tenuti << QString()
              << QStringLiteral("Li libera il prossimo avvio del programma su questa postazione, oppure un riavvio "
                                "del server.");
    ViewMessaggioDettagli(righe, dettagli, mtWarning);
    if (Locks && !Locks->CausaScritturaRifiutata().isEmpty())
        AnnotaCausaDettaInChiusura(Locks->CausaScritturaRifiutata());
}

// The start cannot go on without the lock store: the message names it, the cause of a write it
// refused or of its opening (Causa: a file this user may not write, with what to do) and the
// engine's reason.
void SegnalaStoreNonAccessibile(const QString& Errore, const QStringList& Causa = {}) {
    QStringList righe{QStringLiteral("L'archivio dei lock delle postazioni non può essere aperto o scritto:"),
                      PosizioneStore()};
    if (const QString causa = Locks ? Locks->CausaScritturaRifiutata() : QString(); !causa.isEmpty())
        righe << QStringLiteral("Motivo: ") + causa;
    if (!Causa.isEmpty())
        righe << QString() << Causa;
    righe << QString() << QStringLiteral("Il programma non può proseguire.");
    ViewMessaggioDettagli(righe, Errore, mtError);
}

} // namespace

bool InitLocks(const QString& NomeDatabase) {
    if (!EsisteSessioneDB())
        return false;
    DoneLocks();
    const QString database = NomeDatabase.toLower();
    const QString nomeSem = QStringLiteral("##sem_") + database;
    const QString nomeLocks = QStringLiteral("locks_") + database;
    std::unique_ptr<TConnessioneLocks> connessione;
    try {
        // The name ends up in statements of the lock store.
        if (!NomeIdentificatoreValido(database) || database.contains(QLatin1Char('#')))
            throw EDatabaseError(QStringLiteral("Nome database non valido: ") + NomeDatabase);
        connessione = CreaConnessioneLocks(nomeSem);
    } catch (const EUniError& e) {
        SegnalaStoreNonAccessibile(e.Messaggio(), e.RigheCausa());
    } catch (...) {
        SegnalaEccezione(QStringLiteral("InitLocks"), QStringLiteral("Nome database: ") + NomeDatabase);
    }
    const bool connessa = connessione != nullptr;
    Locks = new TLocks(nomeSem, nomeLocks, QStringLiteral("avvio_") + database, std::move(connessione));
    ImpostaGestoreLockTabelle(&GestoreTabelle);
    AttivaGuardiaDichiarazioni(true);
    const bool avviati =
        ConSemaforo(*Locks, TimeOutRilascio, [](int TimeOut) { return Locks->CreaTabellaLocks(TimeOut); }) &&
        Locks->ApriTabellaLocks() &&
        ConSemaforo(*Locks, TimeOutRilascio, [](int TimeOut) { return Locks->Riallinea(TimeOut); }) &&
        Locks->RimuoviUserLocks();
    if (!avviati && connessa && !Locks->ErroreStore().isEmpty())
        SegnalaStoreNonAccessibile(Locks->ErroreStore());
    return avviati;
}

void DoneLocks() {
    if (!Locks)
        return;
    if (EsisteSessioneDB() && InterfacciaPronta) {
        // The list stays, even empty: no count of the server's sessions proves that no other
        // workstation is about to use it (right after a restart none is counted yet).
        const bool rilasciati = Locks->RimuoviUserLocks();
        SegnalaChiusuraSenzaServer(QStringLiteral("Alla chiusura"), rilasciati || Locks->ErroreStore().isEmpty()
                                                                        ? QStringList()
                                                                        : Locks->DescrizioneLockTenuti());
        Locks->ChiudiTabellaLocks();
    }
    if (GestoreLockTabelle() == &GestoreTabelle)
        ImpostaGestoreLockTabelle(nullptr);
    AttivaGuardiaDichiarazioni(false);
    FreeObject(Locks);
}

namespace {

// The series of table locks running now (TSerieLockTabelle): whether one runs, and the tables it
// keeps, as their items.
struct TSerieCorrente {
    bool Attiva = false;
    QStringList Tabelle;
};
TSerieCorrente SerieLock;

bool TenutaDallaSerie(const QString& Item, TLockType Tipo) {
    return Tipo == ltTabella && SerieLock.Attiva && SerieLock.Tabelle.contains(Item);
}

} // namespace

TSerieLockTabelle::TSerieLockTabelle() : FAttiva(!SerieLock.Attiva) {
    SerieLock.Attiva = true;
}

TSerieLockTabelle::~TSerieLockTabelle() {
    if (!FAttiva)
        return;
    const QStringList tabelle = std::exchange(SerieLock.Tabelle, {});
    SerieLock.Attiva = false;
    for (const QString& t : tabelle)
        try {
            EndLock(t, ltTabella);
        } catch (const EAbort&) {
            // A stop asked for in the release's wait stays asked, and ends the work at its next step.
        }
}

bool StartLock(const QString& Item, TLockType Tipo, const QString& Info, bool ShowAbort) {
    if (!Disponibile())
        return false;
    if (Tipo != ltFull && Item.isEmpty()) {
        ViewMessaggio(
            {QStringLiteral("Funzione: StartLock"), QStringLiteral("Identificativo non assegnato!")}, {},
            mtError);
        return false;
    }
    const QString item = ItemNormalizzato(Item, Tipo);
    if (TenutaDallaSerie(item, Tipo))
        return true;
    const bool preso = PrendiLock(item, Tipo, Info, ShowAbort);
    if (preso && Tipo == ltTabella && SerieLock.Attiva)
        SerieLock.Tabelle << item;
    // What the store's return after an outage found taken, told once this lock is settled.
    Locks->DiLockPersi();
    return preso;
}

bool EndLock(const QString& Item, TLockType Tipo) {
    if (!Disponibile())
        return false;
    const QString item = ItemNormalizzato(Item, Tipo);
    if (TenutaDallaSerie(item, Tipo))
        return true;
    // While the program closes nobody is asked: the lock is given back once the store can be
    // reached, and what could not be is told once, at the end (DoneLocks).
    if (const std::optional<bool> esito = PrimoTentativo(QStringLiteral("EndLock"), Tipo, item,
                                                         !CicloMessaggiTerminato && !InChiusura(),
                                                         [&] { return EndSecondoTipo(Tipo, item, 1000); }))
        return *esito;
    return AttendiRilascio(item, DescrizioneItem(Tipo, item), Tipo, [&] { return EndSecondoTipo(Tipo, item, 0); });
}

std::optional<QString> TitolareLockChiave(const QString& Item) {
    if (!Disponibile())
        return QString();
    const QString item = ItemNormalizzato(Item, ltKey);
    std::optional<QString> titolare;
    for (int tentativi = 0; !(titolare = Locks->TitolareChiave(item));)
        if (!RiprovaArchivio(QStringLiteral("TitolareLockChiave"), ltKey, item, tentativi))
            break;
    // The other locks lost with this one are told beside the refusal that tells of it.
    Locks->DiLockPersi();
    return titolare;
}

QString LockChiavePerso(const QString& Item) {
    return Locks ? Locks->LockPerso(Item) : QString();
}

quint64 PresaLockChiave(const QString& Item) {
    return Locks ? Locks->PresaChiave(Item) : 0;
}

std::optional<QStringList> ScambiaLockChiavi(const QStringList& Rilascia, const QStringList& Prendi,
                                             const QString& Info) {
    if (!Disponibile())
        return std::nullopt;
    const auto Normalizzati = [](const QStringList& Items) {
        QStringList r;
        for (const QString& i : Items)
            if (!i.isEmpty())
                r << ItemNormalizzato(i, ltKey);
        return r;
    };
    return Locks->ScambiaLockKey(Normalizzati(Rilascia), Normalizzati(Prendi), Info, 1000);
}

bool StartLockNomeTabella(const QString& NomeTabella, const QString& Info, bool ShowAbort) {
    return !Disponibile() || StartLock(NomeTabella, ltTabella, Info, ShowAbort);
}

bool EndLockNomeTabella(const QString& NomeTabella) {
    return !Disponibile() || EndLock(NomeTabella, ltTabella);
}

bool StartLockTabelle(const QStringList& NomiTabelle, const QString& Info, bool ShowAbort) {
    if (!Disponibile())
        return true;
    return std::all_of(NomiTabelle.begin(), NomiTabelle.end(),
                       [&](const QString& Nome) { return StartLock(Nome, ltTabella, Info, ShowAbort); });
}

bool EndLockTabelle(const QStringList& NomiTabelle) {
    if (!Disponibile())
        return true;
    return std::all_of(NomiTabelle.begin(), NomiTabelle.end(),
                       [](const QString& Nome) { return EndLock(Nome, ltTabella); });
}

void SetLocksAttivi(bool Attivi) {
    if (Locks)
        Locks->SetActive(Attivi);
}

TChiusuraFinestra::TChiusuraFinestra(QString Finestra) : FSessione(UniDB), FFinestra(std::move(Finestra)) {
    if (FSessione)
        FSessione->IniziaChiusuraFinestra();
}

TChiusuraFinestra::~TChiusuraFinestra() {
    try {
        Concludi();
    } catch (...) {
        // Whatever the message met, the closing is over.
    }
}

void TChiusuraFinestra::Concludi() {
    // A session gone meanwhile took its closing with it.
    if (std::exchange(FConclusa, true) || !FSessione || FSessione != UniDB)
        return;
    const auto fine = qScopeGuard([this] { FSessione->FineChiusuraFinestra(); });
    // A closing inside another (the program's, another window's) is told with that one.
    if (FSessione->UltimaChiusura())
        SegnalaChiusuraSenzaServer(QStringLiteral("Alla chiusura di \"") + FFinestra + u'"', {});
}

namespace {

// One attempt of a save the user asked for, with what it could not save because the server or
// the lock store could not be reached: the message's lines and the engines' words (Dettagli).
struct TEsitoSalvataggio {
    bool Salvato = false;
    QStringList NonSalvati;
    QStringList Righe;
    QString Dettagli;
};

TEsitoSalvataggio TentaSalvataggio(const QString& Cosa, const std::function<bool()>& Salva) {
    TEsitoSalvataggio r;
    UniDB->IniziaSalvataggioUtente();
    const auto fine = qScopeGuard([] {
        if (UniDB)
            UniDB->FineSalvataggioUtente();
    });
    {
        const TSalvataggio salvataggio(Cosa);
        r.Salvato = Salva();
    }
    r.NonSalvati = UniDB->NonSalvatiChiusura();
    if (!r.NonSalvati.isEmpty())
        r.Righe = RigheServerIrraggiungibile(r.Dettagli);
    return r;
}

} // namespace

bool EseguiSalvataggio(const QString& Cosa, const std::function<bool()>& Salva) {
    // Inside a closing or another save, that one tells what this could not save.
    if (!UniDB || UniDB->InterruzioneTrattenuta()) {
        const TSalvataggio salvataggio(Cosa);
        return Salva();
    }
    for (bool riprovato = false;; riprovato = true) {
        const TEsitoSalvataggio esito = TentaSalvataggio(Cosa, Salva);
        if (esito.NonSalvati.isEmpty())
            return esito.Salvato;
        QStringList righe = QStringList{QStringLiteral("Non è stato possibile salvare:")} + esito.NonSalvati +
                            QStringList{QString()} + esito.Righe;
        if (!esito.Salvato)
            righe << QString() << QStringLiteral("I valori digitati restano nella finestra.");
        // A second attempt is offered once: Enter never brings the same message back again and again.
        if (esito.Salvato || riprovato) {
            ViewMessaggioDettagli(righe, esito.Dettagli, mtError);
            return esito.Salvato;
        }
        righe << QStringLiteral("Riprovare il salvataggio?");
        if (ViewQueryMessaggio(righe.join(QLatin1String(CRLF)), {}, mtError, {mbYes, mbNo}, mbYes,
                               {QStringLiteral("Riprova"), QStringLiteral("Annulla")}, {}, esito.Dettagli) != mrYes)
            return false;
    }
}
