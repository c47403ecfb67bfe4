// The connection to one engine: statements with bound values, reading of whole results,
// transactions, savepoints and the reconnect after a lost connection.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBFlusso.h"
#include "database/sessione/LibDBOsservatoreValori.h"
#include "platform/Risponditore.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <utility>

TGuardiaScritture GuardiaScritture;
TAvvioTransazione AvvioTransazioneSessione;

namespace {

QAtomicInt ContatoreConnessioni;

void Monitor(const TTestoSQL& Testo) {
    if (!DBMonitor || !DBMonitor->Abilita())
        return;
    DBMonitor->HandleOnDBEvent(Testo.Testo);
    if (OsservatoreIstruzioniConValori)
        OsservatoreIstruzioniConValori(Testo.Testo, Testo.Parametri);
}

} // namespace

std::function<void(const QString&, const QVariantList&)> OsservatoreIstruzioniConValori;

TUniConnection::TUniConnection(std::unique_ptr<TDialettoDB> Dialetto)
    : FDialetto(std::move(Dialetto)),
      FNomeConnessione(QStringLiteral("zov-db-") +
                       QString::number(ContatoreConnessioni.fetchAndAddRelaxed(1) + 1)) {}

TUniConnection::~TUniConnection() {
    Disconnetti();
}

void TUniConnection::Chiudi_() {
    const bool Aperta = FDb.isOpen();
    SvuotaCache();
    FDialetto->DimenticaIstruzioni();
    FDb = QSqlDatabase();
    if (QSqlDatabase::contains(FNomeConnessione)) {
        QSqlDatabase::database(FNomeConnessione, false).close();
        QSqlDatabase::removeDatabase(FNomeConnessione);
    }
    // Only a database checked when it was selected is vouched for, and never a damaged one.
    if (Aperta && std::exchange(FVerificato, false) && !FDanneggiato && !FDatabase.isEmpty())
        FDialetto->DopoChiusura(FServer, FDatabase);
}

void TUniConnection::Apri_(const QString& Database) {
    Chiudi_();
    QString Errore;
    QString Codice;
    QStringList Causa;
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(FDialetto->NomeDriver(), FNomeConnessione);
        FDialetto->ConfiguraConnessione(Db, FServer, FUtente, FPassword, Database);
        if (Db.open()) {
            try {
                FDialetto->DopoConnessione(Db, FTimeoutLock);
                // A new connection to a damaged database (after an outage) is held as the last.
                if (FDanneggiato)
                    FDialetto->ProteggiDatabase(Db);
                FDb = Db;
                return;
            } catch (const EUniError& e) {
                Errore = e.Messaggio();
                Codice = e.CodiceErrore();
                Causa = e.RigheCausa();
            }
        } else {
            Errore = Db.lastError().text();
            Codice = Db.lastError().nativeErrorCode();
        }
        Db.close();
    }
    QSqlDatabase::removeDatabase(FNomeConnessione);
    EUniError e(Errore, teGenerico, Codice);
    e.ImpostaRigheCausa(Causa);
    throw e;
}

void TUniConnection::Connetti(const QString& Server, const QString& Utente, const QString& Password,
                              const QString& Database) {
    Disconnetti();
    FServer = Server;
    FUtente = Utente;
    FPassword = Password;
    FDatabase.clear();
    Apri_(Database);
    FDatabase = Database.toLower();
}

void TUniConnection::Disconnetti() {
    Chiudi_();
    FInTransazione = false;
}

bool TUniConnection::Connesso() const {
    return FDb.isOpen();
}

void TUniConnection::ImpostaDatabase(const QString& Nome) {
    if (FInTransazione)
        throw EUniError(QStringLiteral("Impossibile cambiare database durante una transazione"));
    const QString Precedente = FDatabase;
    // Closed while its damage is still known, so that it is not taken for sound.
    Chiudi_();
    const bool PrecedenteDanneggiato = std::exchange(FDanneggiato, false);
    try {
        Apri_(Nome);
        FDatabase = Nome.toLower();
    } catch (const EUniError&) {
        // Back to the database in use, so that a failed switch leaves a working session.
        FDanneggiato = PrecedenteDanneggiato;
        try {
            Apri_(Precedente);
        } catch (const EUniError&) {
        }
        throw;
    }
}

void TUniConnection::Riconnetti() {
    FInTransazione = false;
    Apri_(FDatabase);
}

void TUniConnection::ImpostaTimeoutLock(int Ms) {
    FTimeoutLock = Ms;
    if (Connesso())
        FDialetto->ImpostaTimeoutLock(FDb, Ms);
}

namespace {

// Without a user to ask, "Riprova" is answered by itself: the attempts end after these many.
constexpr int TentativiSenzaUtente = 5;

// A lost connection as the user reads it: the server's own text goes in the details.
EUniError ConnessionePersa(const EUniError& e) {
    return EUniError(QStringLiteral("Connessione al server persa.\r\nDettagli: ") + e.Messaggio(),
                     teConnessionePersa, e.CodiceErrore());
}

// What a statement on a damaged database, or a write refused on one, says.
const QString TestoDanneggiato = QStringLiteral(
    "Il database è danneggiato: l'operazione non è stata eseguita e il programma non vi scrive più.");

} // namespace

EUniError TUniConnection::ErroreDanneggiato(const QString& CodiceErrore) const {
    EUniError e(TestoDanneggiato, teGenerico, CodiceErrore);
    // The damage was said once, when it was found: what it stops is not said again each time.
    if (FDatabaseDanneggiato)
        e.SegnaCausaGiaDetta();
    return e;
}

EUniError TUniConnection::Danneggiato(const EUniError& e) {
    if (e.Messaggio().startsWith(TestoDanneggiato))
        return e;
    if (!FDanneggiato) {
        FDanneggiato = true;
        try {
            FDialetto->ProteggiDatabase(FDb);
        } catch (const EUniError&) {
            // Every write is refused before it is sent all the same.
        }
        if (FDatabaseDanneggiato)
            FDatabaseDanneggiato(e.Messaggio());
    }
    // The engine's own words went with the first message, under its details.
    return ErroreDanneggiato(e.CodiceErrore());
}

void TUniConnection::Rilancia(const EUniError& e) {
    if (e.Tipo() != teConnessionePersa && FDialetto->DatabaseDanneggiato(e.CodiceErrore()))
        throw Danneggiato(e);
    throw e;
}

template <typename F>
auto TUniConnection::ConRiconnessione(const QString& Componente, int Causa, F&& Azione) {
    int Tentativi = 0;
    // Each attempt after the first waits a little longer for the server to come back.
    const auto Attendi = [&Tentativi](const EUniError& e) {
        if (++Tentativi > TentativiSenzaUtente && !Risponditore().Interattivo())
            throw EUniError(QStringLiteral("Connessione al server persa: nessuna risposta dopo ") +
                                QString::number(TentativiSenzaUtente) +
                                QStringLiteral(" tentativi.\r\nDettagli: ") + e.Messaggio(),
                            teConnessionePersa, e.CodiceErrore());
        if (Tentativi > 1)
            QThread::msleep(std::min(250 * (Tentativi - 1), 2000));
    };
    bool RiconnessoSenzaChiedere = false;
    for (;;) {
        try {
            if (!Connesso())
                throw EUniError(QStringLiteral("Connessione al server non attiva"), teConnessionePersa);
            return Azione();
        } catch (const EUniError& e) {
            if (e.Tipo() != teConnessionePersa)
                Rilancia(e);
            // Inside a transaction the work done so far is gone with the connection: repeating
            // only the last statement would commit half of it, and so would any later statement
            // run on a new connection, outside the transaction its caller believes open. The
            // connection stays closed, in its lost transaction, until the caller ends it.
            if (FInTransazione) {
                Disconnetti();
                FInTransazione = true;
                throw ConnessionePersa(e);
            }
            // A server that restarted ended the connection while it is up again: a new one is
            // tried once before the user is asked.
            QString Motivo;
            if (!RiconnessoSenzaChiedere) {
                RiconnessoSenzaChiedere = true;
                try {
                    Riconnetti();
                    continue;
                } catch (const EUniError& r) {
                    Motivo = r.Messaggio();
                }
            }
            if (!FConnessionePersa || !FConnessionePersa(Componente, Causa, Motivo))
                throw ConnessionePersa(e);
            for (;;) {
                Attendi(e);
                try {
                    Riconnetti();
                    break;
                } catch (const EUniError& r) {
                    if (!FConnessionePersa(Componente, 8, r.Messaggio()))
                        throw ConnessionePersa(r);
                }
            }
        }
    }
}

namespace {

EUniError ErroreQuery(const TDialettoDB& Dialetto, const QSqlDatabase& Db, const QSqlQuery& q) {
    const QSqlError e = q.lastError();
    return EUniError(e.text(), Dialetto.ClassificaErrore(Db, e), e.nativeErrorCode());
}

} // namespace

TTestoSQL TUniConnection::PerMotore(const TTestoSQL& Testo) const {
    if (!Testo.Definizione)
        return Testo;
    QSqlDatabase Db = FDb;
    TTestoSQL Adattato{FDialetto->AdattaDefinizione(Db, Testo.Testo), Testo.Parametri, true};
    return {InserisciLetterali(Adattato), {}, false};
}

void TUniConnection::SvuotaCache() {
    FComandoSavepoint.reset();
    FCache.clear();
    FOrdineCache.clear();
}

std::shared_ptr<QSqlQuery> TUniConnection::Istruzione(const QString& Testo, bool Lettura, bool DaPreparare,
                                                      bool& DallaCache) {
    QSqlDatabase& Db = FDb;
    DallaCache = false;
    const bool DaTenere = DaPreparare && (!Lettura || FDialetto->RiusaLetture());
    // Reads and writes share the cache: a query made for either serves the other.
    const QString& Chiave = Testo;
    if (DaTenere) {
        auto it = FCache.constFind(Chiave);
        if (it != FCache.constEnd()) {
            DallaCache = true;
            return it.value();
        }
    }
    if (Lettura)
        FDialetto->PrimaDiLeggere(Db);
    auto q = std::make_shared<QSqlQuery>(Db);
    if (Lettura) {
        q->setForwardOnly(FDialetto->LetturaSoloAvanti());
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    }
    if (!DaPreparare)
        return q;
    if (!q->prepare(Lettura ? Testo : FDialetto->AdattaScrittura(Db, Testo)))
        throw ErroreQuery(*FDialetto, Db, *q);
    if (!DaTenere)
        return q;
    if (FOrdineCache.size() >= 64)
        FCache.remove(FOrdineCache.takeFirst());
    FCache.insert(Chiave, q);
    FOrdineCache.push_back(Chiave);
    return q;
}

void TUniConnection::DimenticaIstruzione(const QString& Testo, bool Lettura) {
    Q_UNUSED(Lettura);
    FCache.remove(Testo);
    FOrdineCache.removeAll(Testo);
}

// Inside a transaction every statement runs after a savepoint, so that a failing one is undone
// alone. One savepoint serves as long as only reads follow it; after a write it is moved to the
// new position (released and set again in one exchange with the server).
void TUniConnection::PreparaSavepoint(QSqlDatabase& Db) {
    if (FSavepoint == svValido)
        return;
    // One query object serves every savepoint command: making one per statement costs more than
    // the command itself.
    if (!FComandoSavepoint)
        FComandoSavepoint = std::make_shared<QSqlQuery>(Db);
    QSqlQuery& s = *FComandoSavepoint;
    const bool Ok = s.exec(FSavepoint == svSuperato
                               ? QStringLiteral("release savepoint zov_istruzione; savepoint zov_istruzione")
                               : QStringLiteral("savepoint zov_istruzione"));
    if (!Ok)
        throw ErroreQuery(*FDialetto, Db, s);
    FSavepoint = svValido;
}

void TUniConnection::AnnullaIstruzione(QSqlDatabase& Db) {
    QSqlQuery r(Db);
    if (r.exec(QStringLiteral("rollback to savepoint zov_istruzione")))
        FSavepoint = svValido;
}

bool TUniConnection::ConSavepoint() const {
    return FInTransazione && FDialetto->UsaSavepoint() && FIndivisa == 0;
}

void TUniConnection::IstruzioneNonRiuscita(QSqlDatabase& Db, const EUniError& Errore, bool Savepoint) {
    // Gone with the connection, the transaction is over already (ConRiconnessione).
    if (Errore.Tipo() == teConnessionePersa)
        return;
    if (Savepoint)
        AnnullaIstruzione(Db);
    else if (FInTransazione && FIndivisa > 0)
        FAnnullata = true;
}

void TUniConnection::IstruzioneRiuscita(bool Lettura) {
    if (!FInTransazione || !FDialetto->UsaSavepoint())
        return;
    // The savepoint now stands just before this statement: a read leaves it where it is. In an
    // undivided transaction none is moved: a write leaves the one set before it behind.
    if (FIndivisa == 0)
        FSavepoint = Lettura ? svValido : svSuperato;
    else if (!Lettura && FSavepoint == svValido)
        FSavepoint = svSuperato;
}

void TUniConnection::VerificaTransazioneValida() const {
    if (FInTransazione && FAnnullata)
        throw EUniError(QStringLiteral("La transazione è stata annullata: una sua istruzione non è riuscita"));
}

bool TUniConnection::EseguiDiretto(const TTestoSQL& Testo, bool Lettura, bool ConId, TEsitoDiretto& Esito) {
    const bool Savepoint = ConSavepoint();
    const TDialettoDB::TSavepoint Richiesto =
        FInTransazione && FDialetto->UsaSavepoint() && FIndivisa > 0 ? TDialettoDB::spIndiviso
        : !Savepoint || FSavepoint == svValido                       ? TDialettoDB::spNessuno
        : FSavepoint == svSuperato                                   ? TDialettoDB::spSposta
                                                                     : TDialettoDB::spImposta;
    try {
        if (!FDialetto->EseguiDiretto(FDb, Testo, Lettura, Richiesto, ConId, Esito))
            return false;
    } catch (const EUniError& e) {
        IstruzioneNonRiuscita(FDb, e, Savepoint);
        throw;
    }
    IstruzioneRiuscita(Lettura);
    return true;
}

std::shared_ptr<QSqlQuery> TUniConnection::EseguiIstruzione(const TTestoSQL& Originale, bool Lettura,
                                                            bool Preparata, bool Mostrata, bool& Savepoint) {
    QSqlDatabase& Db = FDb;
    const TTestoSQL Adattato = Originale.Definizione ? PerMotore(Originale) : TTestoSQL();
    const TTestoSQL& Testo = Originale.Definizione ? Adattato : Originale;
    if (Originale.Definizione)
        SvuotaCache(); // prepared statements may read the old shape of a table
    if (!Mostrata)
        Monitor(Testo);
    Savepoint = ConSavepoint();
    if (Savepoint)
        PreparaSavepoint(Db);
    for (int Tentativo = 0;; ++Tentativo) {
        bool DallaCache = false;
        std::shared_ptr<QSqlQuery> q;
        bool Ok;
        try {
            q = Istruzione(Testo.Testo, Lettura, Preparata, DallaCache);
            if (Preparata) {
                for (int i = 0; i < Testo.Parametri.size(); ++i)
                    q->bindValue(i, FDialetto->ValoreParametro(Testo.Parametri[i]));
                Ok = q->exec();
            } else {
                Ok = q->exec(Testo.Testo);
            }
        } catch (const EUniError& e) {
            IstruzioneNonRiuscita(Db, e, Savepoint);
            throw;
        }
        if (Ok) {
            if (!Lettura)
                IstruzioneRiuscita(false);
            return q;
        }
        EUniError Errore = ErroreQuery(*FDialetto, Db, *q);
        DimenticaIstruzione(Testo.Testo, Lettura);
        IstruzioneNonRiuscita(Db, Errore, Savepoint);
        // A statement kept from before a table changed shape is prepared again once, but in an
        // undivided transaction, which the failure ended.
        if (DallaCache && Tentativo == 0 && Errore.Tipo() == teGenerico && !FAnnullata)
            continue;
        throw Errore;
    }
}

void TUniConnection::ChiudiIstruzione(QSqlQuery& q, bool) {
    q.finish();
}

int TUniConnection::EseguiSingolo(const TTestoSQL& Originale, QVariant* IdInserito) {
    // Whatever is not a read (a write, a definition, the start or end of a transaction) must
    // neither change rows under a read still being stepped nor wait on that read's lock.
    if (auto* Letture = dynamic_cast<TLettureAperte*>(FDialetto.get()))
        Letture->CompletaLetture();
    // Only statements on rows report rows: SQLite gives a definition the count of the last insert.
    const bool Preparata = !Originale.Definizione && IstruzionePreparabile(Originale.Testo);
    // Every save begins and ends a transaction: where the engine's library keeps those statements
    // prepared too, that is where they go.
    const bool Diretta = Preparata || (!Originale.Definizione && FDialetto->Fatti().TransazioneDiretta &&
                                       IstruzioneDiTransazione(Originale.Testo));
    if (Diretta) {
        Monitor(Originale);
        TEsitoDiretto Esito;
        if (EseguiDiretto(Originale, false, IdInserito, Esito)) {
            if (IdInserito)
                *IdInserito = std::move(Esito.IdInserito);
            return Preparata ? Esito.Righe : 0;
        }
    }
    bool Savepoint = false;
    std::shared_ptr<QSqlQuery> q = EseguiIstruzione(Originale, false, Preparata, Diretta, Savepoint);
    const int Righe = Preparata ? q->numRowsAffected() : 0;
    if (IdInserito) {
        if (FDialetto->IdDaLastInsert())
            *IdInserito = q->lastInsertId();
        else if (q->next())
            *IdInserito = q->value(0);
        else
            *IdInserito = QVariant();
    }
    ChiudiIstruzione(*q, Savepoint);
    return Righe;
}

namespace {

// The rows of a source as a list of values, for the readers that walk them as such.
void LeggiSorgente(TUniConnection::TRisultato& r) {
    if (!r.Sorgente)
        return;
    if (auto Flusso = std::dynamic_pointer_cast<const TSorgenteFlusso>(r.Sorgente))
        std::const_pointer_cast<TSorgenteFlusso>(Flusso)->Completa();
    const int n = r.Sorgente->NumeroRighe();
    const int nc = int(r.Colonne.size());
    r.Righe.reserve(n);
    for (int k = 0; k < n; ++k) {
        QVector<QVariant> Riga(nc);
        for (int i = 0; i < nc; ++i)
            Riga[i] = r.Sorgente->Valore(k, i);
        r.Righe << std::move(Riga);
    }
    r.Sorgente.reset();
}

} // namespace

TUniConnection::TRisultato TUniConnection::ApriSingolo(const TTestoSQL& Originale, bool ComeSorgente) {
    const bool Preparata = !Originale.Definizione && IstruzionePreparabile(Originale.Testo);
    if (Preparata) {
        Monitor(Originale);
        TEsitoDiretto Esito;
        if (EseguiDiretto(Originale, true, false, Esito)) {
            if (!ComeSorgente)
                LeggiSorgente(Esito.Letto);
            return std::move(Esito.Letto);
        }
    }
    bool Savepoint = false;
    std::shared_ptr<QSqlQuery> q = EseguiIstruzione(Originale, true, Preparata, Preparata, Savepoint);
    QSqlDatabase& Db = FDb;
    TRisultato r;
    r.Colonne = FDialetto->DescriviColonne(Db, *q);
    const int n = int(r.Colonne.size());
    while (q->next()) {
        QVector<QVariant> Riga(n);
        for (int i = 0; i < n; ++i)
            Riga[i] = FDialetto->ValoreLetto(q->value(i), r.Colonne[i]);
        r.Righe << std::move(Riga);
    }
    if (q->lastError().isValid()) {
        const EUniError Errore = ErroreQuery(*FDialetto, Db, *q);
        q->finish();
        IstruzioneNonRiuscita(Db, Errore, Savepoint);
        throw Errore;
    }
    ChiudiIstruzione(*q, Savepoint);
    return r;
}

const TUniConnection::TTabellaTesto& TUniConnection::TabellaDelTesto(const QString& Testo) {
    if (const auto t = FTabelleTesti.constFind(Testo); t != FTabelleTesti.cend())
        return *t;
    // Texts carry "?" for their values, so a session sends few of them; one that builds texts
    // without end only starts the list again.
    if (FTabelleTesti.size() >= 4096)
        FTabelleTesti.clear();
    QString tabella = TabellaScritta(Testo);
    QString minuscola = tabella.toLower();
    return *FTabelleTesti.insert(Testo, {std::move(tabella), std::move(minuscola)});
}

int TUniConnection::EseguiPreparato(const TTestoSQL& Testo, QVariant* IdInserito) {
    if (FDanneggiato)
        throw ErroreDanneggiato({});
    VerificaTransazioneValida();
    // A copy: a statement sent by the guard may start the list of texts again.
    const TTabellaTesto scritta = TabellaDelTesto(Testo.Testo);
    const QString& Tabella = scritta.Tabella;
    if (!Tabella.isEmpty()) {
        // Only the session's own writes are this workstation's: another connection stands for
        // another database or another workstation.
        if (GuardiaScritture && UniDB && UniDB->Connessione() == this)
            GuardiaScritture(Testo, scritta.Minuscola);
        // Counted before it is sent: a write that fails may still have changed rows.
        ++FScrittureTabelle[scritta.Minuscola];
    }
    try {
        return ConRiconnessione(QStringLiteral("TUniSQL"), 1, [&] { return EseguiSingolo(Testo, IdInserito); });
    } catch (EUniError& e) {
        // Whoever reports it can then say which table refused the row and why, in the user's words.
        if (!Tabella.isEmpty())
            e.ImpostaScritturaRifiutata(Tabella, FDialetto->CausaRifiuto(e.CodiceErrore()));
        throw;
    }
}

quint64 TUniConnection::ScrittureTabella(const QString& Tabella) const {
    return FScrittureTabelle.value(Tabella.toLower());
}

TUniConnection::TTransazioneIndivisa::TTransazioneIndivisa(TUniConnection& Connessione) : FConnessione(Connessione) {
    ++FConnessione.FIndivisa;
}

TUniConnection::TTransazioneIndivisa::~TTransazioneIndivisa() {
    --FConnessione.FIndivisa;
}

TUniConnection::TRisultato TUniConnection::Apri(const TTestoSQL& Testo, bool ComeSorgente) {
    VerificaTransazioneValida();
    return ConRiconnessione(QStringLiteral("TUniQuery"), 2, [&] { return ApriSingolo(Testo, ComeSorgente); });
}

void TUniConnection::VerificaDatabase() {
    ConRiconnessione(QStringLiteral("TUniConnection"), 5, [&] {
        FDialetto->VerificaDatabase(FDb);
        return 0;
    });
    FVerificato = true;
}

void TUniConnection::Catalogo(const std::function<void(QSqlDatabase& Db)>& Lettura) {
    ConRiconnessione(QStringLiteral("TUniConnection"), 5, [&] {
        QSqlDatabase Db = QSqlDatabase::database(FNomeConnessione, false);
        try {
            Lettura(Db);
        } catch (const EUniError& e) {
            // The dialect's catalog reads do not tell a lost connection from other failures.
            const QSqlError Errore(QString(), e.Messaggio(), QSqlError::StatementError, e.CodiceErrore());
            if (e.Tipo() != teGenerico || FDialetto->ClassificaErrore(Db, Errore) != teConnessionePersa)
                throw;
            throw EUniError(e.Messaggio(), teConnessionePersa, e.CodiceErrore());
        }
        return 0;
    });
}

int TUniConnection::Esegui(const QString& SQL) {
    const std::vector<TTestoSQL> Parti = AnalizzaTestoSQL(SQL);
    if (Parti.empty())
        throw EUniError(QStringLiteral("Testo SQL vuoto"), teTestoSQLNonValido);
    return EseguiPreparato(Parti.front());
}

int TUniConnection::EseguiScript(const QString& SQL) {
    int Totale = 0;
    for (const TTestoSQL& t : AnalizzaTestoSQL(SQL, true))
        Totale += qMax(0, EseguiPreparato(t));
    return Totale;
}

namespace {

// The start of a transaction, repeated like any statement when the engine makes it wait for
// a lock (SQLite takes the write lock at the start).
class TInizioTransazione : public TUniComponente {
public:
    explicit TInizioTransazione(std::function<void()> Azione) : FAzione(std::move(Azione)) {}
    QString ClassName() const override { return QStringLiteral("TUniTransaction"); }
    void EseguiAzione() override { FAzione(); }

private:
    std::function<void()> FAzione;
};

} // namespace

bool TUniConnection::StartTransaction(const QString& Chiave) {
    if (FInTransazione)
        throw EUniError(QStringLiteral("Transazione già aperta"));
    // Numbered before it is asked for: what its start sets going travels beside the begin's
    // exchange, and a begin that fails leaves its number to no later transaction.
    const quint64 Numero = ++FTransazioni;
    if (AvvioTransazioneSessione && UniDB && UniDB->Connessione() == this)
        AvvioTransazioneSessione(Numero);
    bool Tenuta = false;
    TInizioTransazione Inizio([&] {
        ConRiconnessione(QStringLiteral("TUniConnection"), 6, [&] {
            if (!Chiave.isEmpty() && FDialetto->IniziaTenendoChiave(FDb, Chiave)) {
                Monitor({FDialetto->InizioTransazione(), {}});
                Monitor({FDialetto->BloccoChiaveTransazione(), {Chiave}});
                Tenuta = true;
                return 0;
            }
            return EseguiSingolo({FDialetto->InizioTransazione(), {}}, nullptr);
        });
    });
    ReExecuteDataSetOnError(&Inizio);
    FInTransazione = true;
    FAnnullata = false;
    FSavepoint = svNessuno;
    return Tenuta;
}

void TUniConnection::Commit() {
    if (!FInTransazione)
        throw EUniError(QStringLiteral("Nessuna transazione aperta"));
    // A transaction a failed statement undid is not confirmed: it is rolled back, and said.
    if (FAnnullata) {
        Rollback();
        throw EUniError(QStringLiteral("La transazione è stata annullata: una sua istruzione non è riuscita"));
    }
    FInTransazione = false;
    // Lost with the connection: a commit on a new one would confirm nothing and say it did.
    if (!Connesso())
        throw EUniError(QStringLiteral("Connessione al server persa: la transazione è stata annullata"),
                        teConnessionePersa);
    try {
        EseguiSingolo({QStringLiteral("commit"), {}}, nullptr);
        FConfermata = FTransazioni;
    } catch (const EUniError& e) {
        // SQLite keeps the transaction open when the commit has to wait for readers.
        if (e.Tipo() == teTimeoutLock && !FDialetto->UsaSavepoint())
            FInTransazione = true;
        throw;
    }
}

void TUniConnection::Rollback() {
    if (!FInTransazione)
        throw EUniError(QStringLiteral("Nessuna transazione aperta"));
    FInTransazione = false;
    FAnnullata = false;
    // Lost with the connection, the server has undone it already; the next statement connects.
    if (!Connesso())
        return;
    EseguiSingolo({QStringLiteral("rollback"), {}}, nullptr);
}

void TUniSQL::EseguiAzione() {
    if (!FConnessione)
        throw EUniError(QStringLiteral("Connessione non assegnata"));
    RowsAffected = Analizzato ? FConnessione->EseguiPreparato(*Analizzato) : FConnessione->Esegui(SQL);
}

void TUniScript::EseguiAzione() {
    if (!FConnessione)
        throw EUniError(QStringLiteral("Connessione non assegnata"));
    RowsAffected = FConnessione->EseguiScript(SQL);
}
