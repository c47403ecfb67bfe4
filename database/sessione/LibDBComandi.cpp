// Statements, scripts, queries and tables of the session, the registry of open datasets, the
// lock time-out retry and the SQL monitor.

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBAttesaLockForm.h"
#include "database/dialetti/LibDBDialetto.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibWaitForm.h"
#include "platform/Risponditore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

namespace {

// Null until a manager is installed. It is only pointed to: nothing here deletes it, so whoever
// installs it must keep it alive until it is replaced.
TGestoreLockTabelle* GestoreLock = nullptr;
// Repeats made by the latest ReExecuteDataSetOnError, shared by the whole session: 0 when the
// statement went through, or failed for another reason, at its first run.
int UltimiTentativi = 0;

bool PrendiLock(const QString& NomeTabella, const QString& InfoLock, bool AbortLockOp) {
    // With no manager every lock counts as obtained, so datasets open as usual and RilasciaLock
    // has nothing to give back.
    return !GestoreLock || GestoreLock->StartLockNomeTabella(NomeTabella, InfoLock, AbortLockOp);
}

// A dataset's close gives its table lock back, also from a handle's destructor, which nothing may
// leave through an exception: a stop of the program asked for in the release's wait stays asked
// (TerminazioneForzata) and ends the operation at its next step.
void RilasciaLock(const QString& NomeTabella) {
    // The name is empty when no table could be read from the dataset's SQL; there is then no lock
    // to look for.
    if (!GestoreLock || NomeTabella.isEmpty())
        return;
    try {
        GestoreLock->EndLockNomeTabella(NomeTabella);
    } catch (const EAbort&) {
    }
}

// What an error report shows of a statement.
QString SQLPerReport(const QString& SQL) {
    // The full text, values included, is shown only while SQLDebug is on; with it off, or without
    // a session, it goes through MascheraValoriSQL first.
    return UniDB && UniDB->SQLDebug() ? SQL : MascheraValoriSQL(SQL);
}

// Lets window messages run for the given time.
void Attendi(int Ms) {
    QDeadlineTimer Scadenza(Ms);
    while (!Scadenza.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The pause keeps the loop from spinning and is cut to what is left: with 500 ms to go it
        // sleeps 20, with 7 ms to go it sleeps 7, and never less than 1. Messages that take long
        // to handle can make the whole wait longer than Ms.
        QThread::msleep(qMin<qint64>(20, qMax<qint64>(1, Scadenza.remainingTime())));
    }
}

} // namespace

// Hands back the manager in use until now, so that a caller can install its own for a while and
// then restore the former one.
TGestoreLockTabelle* ImpostaGestoreLockTabelle(TGestoreLockTabelle* Gestore) {
    TGestoreLockTabelle* Precedente = GestoreLock;
    GestoreLock = Gestore;
    return Precedente;
}

TGestoreLockTabelle* GestoreLockTabelle() {
    return GestoreLock;
}

int UltimoNumeroTentativiLock() {
    return UltimiTentativi;
}

// ---------------------------------------------------------------------------------------------
// The lock time-out retry

void ReExecuteDataSetOnError(TUniComponente* Componente) {
    // Cleared before anything else, so that UltimoNumeroTentativiLock does not report the repeats
    // of an earlier statement.
    UltimiTentativi = 0;
    if (!Componente)
        return;
    try {
        // The first run shows no window. Only a lock time-out leads on to the wait below; any
        // other error reaches the caller as it was thrown.
        Componente->EseguiAzione();
        return;
    } catch (const EUniError& e) {
        if (e.Tipo() != teTimeoutLock)
            throw;
    }
    // Read once before the wait, so the number shown does not change while the window is open; it
    // is 0 when the session has no connection.
    const int Transazioni = UniDB && UniDB->Connessione() ? UniDB->Connessione()->TransactionCount() : 0;
    const QString Riga1 = QStringLiteral("Timeout della richiesta di blocco: Transazione in corso "
                                         "da un'altra applicazione");
    const QString Riga2 = QStringLiteral("Numero transazioni in corso: ") + QString::number(Transazioni);

    // The window with "Interrompi operazione", when it can be shown.
    {
        TTentativiTimeoutLock Attesa(Componente, Riga1, Riga2);
        const int Risultato = Risponditore().EseguiAttesa(Attesa);
        // Taken over before any of the exits below, so the count is right also when the wait ends
        // with an error. The fallback loop goes on counting from it.
        UltimiTentativi = Attesa.Count();
        if (Risultato == TTentativi::RisultatoOttenuto)
            return;
        // An error kept during the wait comes before the result: it is raised here as itself. Only
        // without one does an interruption by the user become a lock time-out error, and any
        // remaining result falls through to the plain window.
        Attesa.RilanciaErrore();
        if (Risultato == TTentativi::RisultatoAbort)
            throw EUniError(QStringLiteral("Timeout della richiesta di blocco: operazione interrotta "
                                           "dall'utente"),
                            teTimeoutLock);
    }

    // Nothing could be shown (batch, tests): the plain wait window of the program, whose line 1
    // and 2 say what is awaited and line 3 counts the attempts, without limit.
    TWaitForm* Attesa = CreateWaitForm(Riga1);
    SetTextWaitForm(Attesa, 2, Riga2);
    try {
        // The pause comes before the statement, so the first repeat runs about a second after the
        // failure. The loop ends only when the statement goes through or something other than a
        // lock time-out is thrown, by the statement or while messages run in Attendi.
        for (;;) {
            ++UltimiTentativi;
            SetTextWaitForm(Attesa, 3,
                            QStringLiteral("Tentativo numero: ") + QString::number(UltimiTentativi));
            Attendi(1000);
            try {
                Componente->EseguiAzione();
                break;
            } catch (const EUniError& e) {
                if (e.Tipo() != teTimeoutLock)
                    throw;
            }
        }
    } catch (...) {
        // The window must be freed on this path too, or it would stay on screen after the error.
        // The bare throw then passes on the same exception with its type.
        FreeWaitForm(Attesa);
        throw;
    }
    FreeWaitForm(Attesa);
}

// ---------------------------------------------------------------------------------------------
// Statements

bool TUniDB::EseguiComando(TUniSQL& Comando, const std::function<QString()>& SQL, int& RowsAffected,
                           const QString& InfoLock, const QString& NomeFunzione, bool ViewError) {
    // Without a connection the answer is false with no message, and RowsAffected keeps the
    // caller's value, as it does when the statement fails.
    if (!FConnesso)
        return false;
    try {
        ReExecuteDataSetOnError(&Comando);
        RowsAffected = Comando.RowsAffected;
        return true;
    } catch (...) {
        // SQL is a function because the readable text is needed only for this report: a statement
        // that succeeds, or one run with ViewError off, never pays for building it.
        if (ViewError)
            SegnalaEccezioneParametri(
                QStringLiteral("EseguiSQL"),
                {QStringLiteral("SQL: ") + SQLPerReport(SQL()), QStringLiteral("Nome tabelle di lock: "),
                 QStringLiteral("Info lock: ") + InfoLock, QStringLiteral("Nome funzione: ") + NomeFunzione});
        return false;
    }
}

bool TUniDB::EseguiSQL(const QString& SQL, const QStringList&, int& RowsAffected, const QString& InfoLock,
                       const QString& NomeFunzione, bool ViewError) {
    TUniSQL Comando(FConnessione.get());
    Comando.SQL = SQL;
    return EseguiComando(Comando, [&] { return SQL; }, RowsAffected, InfoLock, NomeFunzione, ViewError);
}

bool TUniDB::EseguiSQL(const TTestoSQL& Testo, const std::function<QString()>& SQL, const QString& InfoLock,
                       bool ViewError) {
    TUniSQL Comando(FConnessione.get());
    // Only the address is stored, so Testo must outlive Comando; it does, as Comando ends with
    // this call. TUniSQL runs the analyzed text when it is set and does not parse the SQL again.
    Comando.Analizzato = &Testo;
    // The row count is dropped here: true means that the statement ran, not that it changed a row.
    int Righe = 0;
    return EseguiComando(Comando, SQL, Righe, InfoLock, {}, ViewError);
}

bool TUniDB::EseguiSQL(const TTestoSQL& Testo, const std::function<QString()>& SQL, int& RowsAffected,
                       const QString& NomeFunzione, bool ViewError) {
    TUniSQL Comando(FConnessione.get());
    Comando.Analizzato = &Testo;
    return EseguiComando(Comando, SQL, RowsAffected, {}, NomeFunzione, ViewError);
}

bool TUniDB::EseguiSQL(const QString& SQL, int& RowsAffected, const QString& NomeFunzione, bool ViewError) {
    return EseguiSQL(SQL, {}, RowsAffected, {}, NomeFunzione, ViewError);
}

bool TUniDB::EseguiSQL(const QString& SQL, const QStringList& NomeTabelleLock, const QString& InfoLock,
                       const QString& NomeFunzione, bool ViewError) {
    int Righe = 0;
    return EseguiSQL(SQL, NomeTabelleLock, Righe, InfoLock, NomeFunzione, ViewError);
}

bool TUniDB::EseguiSQL(const QString& SQL, const QString& NomeFunzione, bool ViewError) {
    int Righe = 0;
    return EseguiSQL(SQL, {}, Righe, {}, NomeFunzione, ViewError);
}

bool TUniDB::EseguiScript(const QString& Script, int& RowsAffected, bool, const QString&) {
    try {
        TUniScript Comando(FConnessione.get());
        Comando.SQL = Script;
        // For the retry the script is a single action, so a lock time-out repeats it from its
        // first statement. The count is the sum over the statements of the run that went through,
        // with negative counts taken as 0: -1, 3 and 2 give 5.
        ReExecuteDataSetOnError(&Comando);
        RowsAffected = Comando.RowsAffected;
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EseguiScriptSQL"),
                                  {QStringLiteral("Script: ") + SQLPerReport(Script)});
        return false;
    }
}

bool TUniDB::EseguiScript(const QString& Script, bool Preconnetti, const QString& NomeFunzione) {
    int Righe = 0;
    return EseguiScript(Script, Righe, Preconnetti, NomeFunzione);
}

// ---------------------------------------------------------------------------------------------
// Datasets

TUniQuery* TUniDB::EseguiQuery(const QString& SQL, bool AbilitaLock, const QString& InfoLock,
                               bool ViewError) {
    // The text is set through a callback so that ApriQuery does it inside its own try, where a
    // failure is reported and the query freed.
    return ApriQuery(SQL, [&SQL](TUniQuery& Query) { Query.SetSQL(SQL); }, AbilitaLock, InfoLock, ViewError);
}

TUniQuery* TUniDB::EseguiQuery(const QString& TestoProgramma, TTestoSQL Analizzato, bool AbilitaLock,
                               const QString& InfoLock, bool ViewError) {
    // The analyzed text is moved into the query, so this callback can serve only one call.
    // TestoProgramma is still needed by ApriQuery, to look for temporary tables and for the
    // report.
    return ApriQuery(TestoProgramma,
                     [&](TUniQuery& Query) { Query.SetAnalizzato(TestoProgramma, std::move(Analizzato)); },
                     AbilitaLock, InfoLock, ViewError);
}

// Creates the query, takes the table's lock, opens and registers it, in that order. The caller
// receives the dataset and gives it back through ChiudiDataSet; nullptr means that nothing stayed
// open, registered or locked.
TUniQuery* TUniDB::ApriQuery(const QString& Testo, const std::function<void(TUniQuery& Query)>& Imposta,
                             bool AbilitaLock, const QString& InfoLock, bool ViewError) {
    if (!FConnesso)
        return nullptr;
    // Temporary tables are never locked.
    if (Testo.contains(u'#'))
        AbilitaLock = false;
    // These three live outside the try so that the code after a failure still knows what to free
    // and which lock to return.
    QString Tabella;
    bool Bloccata = false;
    TUniQuery* Query = nullptr;
    try {
        Query = new TUniQuery(FConnessione.get());
        Imposta(*Query);
        if (AbilitaLock) {
            Tabella = GetNomeTabellaFromQuery(Query->SQL());
            // When no table name can be found in the text, the query is opened without a lock
            // instead of being refused.
            if (!Tabella.isEmpty()) {
                // A refused lock is not an error here: the query is freed and nullptr returned
                // with no report from this method.
                if (!PrendiLock(Tabella, InfoLock, false)) {
                    delete Query;
                    return nullptr;
                }
                // Set only once the lock is held, so that a later failure returns a lock that was
                // really taken.
                Bloccata = true;
            }
        }
        ReExecuteDataSetOnError(Query);
        // The registry keeps the lock flag with the dataset: ChiudiElemento reads it there to
        // decide whether a lock must be released.
        AggiungiElemento(Query, Bloccata);
    } catch (...) {
        // The text must be copied out before the query is deleted; if not even the query could be
        // created, the caller's text is reported.
        const QString SQL = Query ? Query->SQL() : Testo;
        delete Query;
        Query = nullptr;
        if (ViewError)
            SegnalaEccezioneParametri(QStringLiteral("EseguiQuery"), {QStringLiteral("SQL: ") + SQLPerReport(SQL)});
    }
    if (!Query && Bloccata)
        RilasciaLock(Tabella);
    return Query;
}

TUniTable* TUniDB::ApriTabella(const QString& NomeTabella, const QString& InfoLock, bool Apri,
                               bool AbortLockOp, bool AbilitaLock, bool CheckExists) {
    if (!FConnesso)
        return nullptr;
    if (NomeTabella.isEmpty()) {
        ViewMessaggio({QStringLiteral("Nome tabella non specificata")}, {}, mtError);
        return nullptr;
    }
    bool Bloccata = false;
    TUniTable* Tabella = nullptr;
    try {
        // A missing table is reported by the existence check itself.
        if (CheckExists && !EsisteTabella(NomeTabella, true))
            return nullptr;
        // Decided before the lock is asked for: a temporary table is opened with no lock even if
        // the caller wanted one.
        if (IsTabellaTemporanea(NomeTabella))
            AbilitaLock = false;
        if (AbilitaLock) {
            QString Info = InfoLock;
            // Lock information left empty by the caller is filled with the tax code of the current
            // declaration, when there is one.
            if (Info.isEmpty() && !PrgConf.CurrDich.CodFiscEsteso.isEmpty())
                Info = QStringLiteral("Codice fiscale: ") + PrgConf.CurrDich.CodFiscEsteso;
            // Nothing has been created yet, so a refusal can return at once with nothing to undo.
            if (!PrendiLock(NomeTabella, Info, AbortLockOp))
                return nullptr;
            Bloccata = true;
        }
        Tabella = new TUniTable(FConnessione.get());
        Tabella->SetTableName(NomeTabella);
        // With Apri false the table is still locked and registered, only not opened; the caller
        // opens it later, and closing it goes the same way.
        if (Apri)
            ReExecuteDataSetOnError(Tabella);
        AggiungiElemento(Tabella, Bloccata);
    } catch (...) {
        // Removed from the registry before it is deleted, or the list would keep a pointer to a
        // freed table. It does nothing if the failure came before the registration.
        if (Tabella)
            RimuoviElemento(Tabella);
        delete Tabella;
        Tabella = nullptr;
        SegnalaEccezioneParametri(QStringLiteral("ApriTabella"),
                                  {QStringLiteral("NomeTabella: ") + NomeTabella});
    }
    if (!Tabella && Bloccata)
        RilasciaLock(NomeTabella);
    return Tabella;
}

bool TUniDB::ChiudiElemento(TDataSet*& DataSet, const QString& NomeTabellaReport) {
    // Unregister and close; freeing and clearing the variable happen in every case.
    TElemento* e = GetElemento(DataSet);
    // Read now because RimuoviElemento destroys the entry e points to. A dataset that is not
    // registered is closed and freed too, but releases no lock.
    const bool Lock = e && e->LockAbilitato();
    QString Tabella;
    try {
        // The name comes from the dataset itself, so it has to be taken while the dataset exists;
        // the lock is released only after the delete.
        if (Lock)
            Tabella = GetNomeTabellaFromDataSet(DataSet);
        RimuoviElemento(DataSet);
        if (DataSet->Active())
            DataSet->Close();
    } catch (...) {
        // A null name, as passed for queries, means there is no table to mention; an empty but not
        // null one would still be reported as a parameter.
        if (NomeTabellaReport.isNull())
            SegnalaEccezione(QStringLiteral("ChiudiDataSet"));
        else
            SegnalaEccezioneParametri(QStringLiteral("ChiudiDataSet"),
                                      {QStringLiteral("Nome tabella: ") + NomeTabellaReport});
    }
    delete DataSet;
    DataSet = nullptr;
    // The lock goes last, so that others can take the table only when this dataset is closed and
    // gone.
    if (Lock)
        RilasciaLock(Tabella);
    return true;
}

void TUniDB::ChiudiDataSet(TUniQuery*& Q) {
    if (!FConnesso || !Q)
        return;
    // ChiudiElemento takes a reference to a TDataSet pointer, which a TUniQuery pointer cannot
    // bind to. It clears only this local copy, so the caller's variable is cleared separately
    // below.
    TDataSet* d = Q;
    ChiudiElemento(d, QString());
    Q = nullptr;
}

void TUniDB::ChiudiDataSet(TUniTable*& T) {
    if (!FConnesso || !T)
        return;
    TDataSet* d = T;
    ChiudiElemento(d, T->TableName());
    T = nullptr;
}

void TUniDB::ChiudiDataSet(TVirtualTable*& V) {
    if (!FConnesso || !V)
        return;
    TDataSet* d = V;
    ChiudiElemento(d, QStringLiteral("Tabella Virtuale"));
    V = nullptr;
}

bool TUniDB::FilterSQL(TDataSet* DataSet, const QString& Filter) {
    if (!DataSet)
        return false;
    if (dynamic_cast<TVirtualTable*>(DataSet)) {
        // Thrown and caught on the spot, so that the refusal is reported from inside a handler,
        // like the other errors here.
        try {
            throw Exception(QStringLiteral("Funzione non disponibile in \"Tabella virtuale\""));
        } catch (...) {
            SegnalaEccezioneParametri(QStringLiteral("FilterSQL"), {QStringLiteral("Filter: ") + Filter});
            return false;
        }
    }
    // Outside any try: an error raised while the filter is set goes to the caller instead of being
    // reported here.
    DataSet->SetFiltroSQL(Filter);
    return true;
}

QString TUniDB::GetSQLFromDataSet(TDataSet* DataSet) {
    try {
        // The dynamic type decides. A table has no SQL of its own, so an equivalent select is
        // composed; a null pointer or another kind of dataset gives an empty text.
        if (auto* q = dynamic_cast<TUniQuery*>(DataSet))
            return q->SQL();
        if (auto* t = dynamic_cast<TUniTable*>(DataSet))
            return QStringLiteral("select * from ") + t->TableName();
        if (dynamic_cast<TVirtualTable*>(DataSet))
            return QStringLiteral("Tabella virtuale");
        return {};
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetSQLFromDataSet"));
        return {};
    }
}

QString TUniDB::GetNomeTabellaFromDataSet(TDataSet* DataSet) {
    try {
        if (auto* q = dynamic_cast<TUniQuery*>(DataSet))
            return GetNomeTabellaFromQuery(q->SQL());
        if (auto* t = dynamic_cast<TUniTable*>(DataSet))
            return t->TableName();
        // A label, not a table name. It does not reach the lock release, because AggiungiElemento
        // registers virtual tables without a lock.
        if (dynamic_cast<TVirtualTable*>(DataSet))
            return QStringLiteral("Tabella virtuale");
        return {};
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetNomeTabellaFromDataSet"));
        return {};
    }
}

QString TUniDB::GetNomeTabellaFromQuery(const QString& SQL) {
    // The first table after "from", with the literals left out of the search.
    QString Testo = SQL;
    QChar Apertura;
    // Blanks what stands between single quotes, one space per character, so that in "select 'from
    // X' a from Clienti" the search finds Clienti and not X. A doubled quote closes the literal
    // and opens it again at once, which leaves the state right. Double quotes are left alone
    // because they may enclose a table name.
    for (QChar& c : Testo) {
        if (Apertura.isNull()) {
            if (c == u'\'')
                Apertura = c;
        } else if (c == Apertura) {
            Apertura = QChar();
        } else {
            c = u' ';
        }
    }
    // Accepts a name in brackets, in double quotes or bare, the last with dots and "#". A "from"
    // followed by a parenthesis does not match, so "select * from (select * from Clienti) t" goes
    // on to the inner one and gives Clienti. Built once, at the first call.
    static const QRegularExpression Re(
        QStringLiteral("\\bfrom\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[#A-Za-z0-9_.]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = Re.match(Testo);
    if (!m.hasMatch())
        return {};
    QString Nome = m.captured(1);
    // Drops the delimiters: "[Righe Doc]" has 11 characters, and the 9 from position 1 are the
    // name.
    if (Nome.startsWith(u'[') || Nome.startsWith(u'"'))
        Nome = Nome.mid(1, Nome.size() - 2);
    if (Nome.startsWith(u'('))
        return {};
    // Keeps what follows the last dot: "archivio.dbo.Clienti" gives "Clienti", and a name without
    // dots stays whole.
    return Nome.section(u'.', -1);
}

bool TUniDB::IsTabellaTempLocale(const QString& NomeTabella) const {
    // "#Tmp" is local and "##Tmp" is not. The mark is looked for anywhere in the name, so one with
    // a prefix before it is recognized too.
    return NomeTabella.contains(u'#') && !NomeTabella.contains(QLatin1String("##"));
}

bool TUniDB::IsTabellaTempGlobale(const QString& NomeTabella) const {
    return NomeTabella.contains(QLatin1String("##"));
}

bool TUniDB::IsTabellaTemporanea(const QString& NomeTabella) const {
    return NomeTabella.contains(u'#');
}

// ---------------------------------------------------------------------------------------------
// The registry of open datasets

void TUniDB::AggiungiElemento(TDataSet* DataSet, bool LockAbilitato) {
    // Each dataset is listed once: a second registration is ignored and the lock flag of the first
    // stays. The list owns the entries, not the datasets, and a type not named below is left out
    // without notice.
    if (!DataSet || GetElemento(DataSet))
        return;
    if (dynamic_cast<TUniQuery*>(DataSet))
        FListaElementi.push_back(std::make_unique<TElemento>(DataSet, tiQuery, LockAbilitato));
    else if (dynamic_cast<TUniTable*>(DataSet))
        FListaElementi.push_back(std::make_unique<TElemento>(DataSet, tiTabella, LockAbilitato));
    else if (dynamic_cast<TVirtualTable*>(DataSet))
        FListaElementi.push_back(std::make_unique<TElemento>(DataSet, tiTabellaVirtuale, false));
}

TElemento* TUniDB::GetElemento(TDataSet* DataSet) const {
    const int i = IndexOfElemento(DataSet);
    // The entry belongs to the list, so the pointer is good only until RimuoviElemento takes that
    // dataset out.
    return i < 0 ? nullptr : FListaElementi[i].get();
}

int TUniDB::IndexOfElemento(TDataSet* DataSet) const {
    // Compares addresses only and does not read the dataset searched for; -1 means that it is not
    // registered.
    for (size_t i = 0; i < FListaElementi.size(); ++i)
        if (FListaElementi[i]->DataSet() == DataSet)
            return int(i);
    return -1;
}

void TUniDB::RimuoviElemento(TDataSet* DataSet) {
    // Drops the entry alone, without closing or freeing the dataset; one that is not listed is no
    // error.
    const int i = IndexOfElemento(DataSet);
    if (i >= 0)
        FListaElementi.erase(FListaElementi.begin() + i);
}

void TUniDB::SvuotaListaItem() {
    if (FListaElementi.empty())
        return;
    try {
        // The descriptions are gathered and shown before anything is closed, since they are read
        // from datasets that must still exist.
        QStringList Righe;
        for (const auto& e : FListaElementi) {
            switch (e->Tipo()) {
            case tiQuery:
                Righe << QStringLiteral("Query: ") + GetSQLFromDataSet(e->DataSet());
                break;
            case tiTabella:
                Righe << QStringLiteral("Tabella: ") + GetNomeTabellaFromDataSet(e->DataSet());
                break;
            case tiTabellaVirtuale:
                Righe << QStringLiteral("Tabella virtuale: ");
                break;
            }
        }
        if (!Righe.isEmpty())
            ViewMessaggio({QStringLiteral("Lista Items non vuota! Num. Items = ") +
                               QString::number(FListaElementi.size()),
                           Righe.join(QStringLiteral("\r\n"))},
                          {}, mtInformation);
        // Closing needs the connection flag: the datasets are closed even when it was lost.
        const bool Connesso = FConnesso;
        FConnesso = true;
        // Ends because each ChiudiElemento takes the front entry out before it closes the dataset,
        // so a close that fails cannot bring the same one back.
        while (!FListaElementi.empty()) {
            // Only this local pointer is cleared by the close: variables elsewhere that hold the
            // same dataset must not be used afterwards.
            TDataSet* d = FListaElementi.front()->DataSet();
            ChiudiElemento(d, QString());
        }
        FConnesso = Connesso;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("SvuotaListaItem"), {});
    }
}

// ---------------------------------------------------------------------------------------------
// The SQL monitor

TDBMonitor* DBMonitor = nullptr;

TDBMonitor::TDBMonitor() = default;

TDBMonitor::~TDBMonitor() {
    FAbilita = false;
}

void TDBMonitor::SetAbilita(bool Valore) {
    try {
        FAbilita = Valore;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SetDBMonitor"));
    }
}

void TDBMonitor::HandleOnDBEvent(const QString& Testo) {
    // Whether the monitor is enabled is tested by the connection before it calls here; without an
    // observer the text is simply dropped.
    if (Osservatore)
        Osservatore(Testo);
}

bool InitDBMonitor() {
    try {
        // A second call replaces the monitor, so pointers kept to the earlier one are no longer
        // valid.
        FreeDBMonitor();
        DBMonitor = new TDBMonitor;
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("InitDBMonitor"));
        return false;
    }
}

void FreeDBMonitor() {
    try {
        if (DBMonitor)
            DBMonitor->SetAbilita(false);
        delete DBMonitor;
        // Must be null again after the delete, because the connection tests this pointer at every
        // statement it sends.
        DBMonitor = nullptr;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("FreeDBMonitor"));
    }
}

void AbilitaDBMonitor(bool Value) {
    // Without a monitor the request is lost: it is not remembered for a later InitDBMonitor.
    if (DBMonitor)
        DBMonitor->SetAbilita(Value);
}
