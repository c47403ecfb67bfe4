/*
 * Checks a table's columns against its definition, rebuilds a table without losing its rows, and
 * reloads a table from an imported data set, working through the shared session UniDB. The three
 * transaction functions share the state kept in UniDB: InizioTransazione marks it begun,
 * ConsolidaTransazione marks it completed, and FineTransazione, which comes last, rolls back only
 * what is still marked begun. Both RistrutturaTabella overloads go through RicostruisciTabella,
 * which depends on that order. AggiornaTabella starts no transaction itself: it relies on a backup
 * copy of the table and on a mark in the trace table telling which file was loaded last.
 */
#include "database/definizioni/LibStruttura.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"

#include <functional>
#include <optional>

namespace {

// CallBack may be empty, and then nothing is reported. The callers send an empty text with 0 of 0
// when their work ends.
void ProgressoStruttura(const TProgressCallBack& CallBack, const QString& Testo, int Posizione = 0,
                        int Massimo = 0) {
    if (CallBack)
        CallBack(Testo, Posizione, Massimo);
}

bool Connesso() {
    return UniDB && UniDB->Connesso();
}

// The import marks of the trace table ("ImportaDati_" + table): the date of the last file loaded.
// The framework's trace routines sit above this layer, so the two statements are made here.
QString MarcaImportazione(const QString& NomeTabella) {
    return QStringLiteral("ImportaDati_") + NomeTabella;
}

// Keeps one mark for each table name. Returns false when the trace table has no definition,
// otherwise the outcome of the insert alone.
bool ScriviMarcaImportazione(const QString& NomeTabella, const QString& DataFile) {
    const QString trace = GetNomeTabellaDaIdRes(495, 0);
    if (trace.isEmpty())
        return false;
    const QString chiave = MarcaImportazione(NomeTabella);
    // Deleting first makes the insert right both for a table never marked and for one marked
    // before, and leaves no second row under the same key.
    EseguiSQL(QStringLiteral("delete ") + SQLFrom(trace) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, chiave)),
              {trace});
    return EseguiSQL(QStringLiteral("insert into ") + trace + QStringLiteral(" (") + CampoKey1 +
                         QStringLiteral(", ") + CampoDescriz + QStringLiteral(") values (") +
                         Letterale(chiave) + QStringLiteral(", ") + Letterale(DataFile) + QLatin1Char(')'),
                     {trace});
}

// Gives -1 when the query yields no row, a value no real count can take, so an empty table (0)
// stays distinct from a failed query.
int ContaRighe(const QString& NomeTabella) {
    const TQueryAperta q(EseguiQuery(QStringLiteral("select count(*) as totale from ") + NomeTabella));
    return q && !q->IsEmpty() ? q->FieldByName(QStringLiteral("totale"))->AsInteger() : -1;
}

} // namespace

// No value means that no mark was found, or that there is no trace table to look in; an empty
// string would be a mark that exists. The caller must have made sure that UniDB is set, since it
// is used here without a check.
std::optional<QString> LeggiMarcaImportazione(const QString& NomeTabella) {
    const QString trace = GetNomeTabellaDaIdRes(495, 0);
    if (trace.isEmpty() || !UniDB->EsisteTabella(trace, false))
        return std::nullopt;
    const TQueryAperta q(
        EseguiQuery(SQLSelect({CampoDescriz}) + SQLFrom(trace) +
                        SQLWhere(SQLConfrontoStr(CampoKey1, 0, MarcaImportazione(NomeTabella))),
                    false, QString(), false));
    if (!q || q->IsEmpty())
        return std::nullopt;
    return q->FieldByName(CampoDescriz)->AsString();
}

// Transactions do not nest. Called while one is open, this joins it, leaves the recorded state as
// it is and still returns true, so a later ConsolidaTransazione commits the outer work too.
bool InizioTransazione() {
    if (!UniDB)
        return false;
    try {
        TUniConnection* c = UniDB->Connessione();
        if (c->InTransaction())
            return true;
        // The state is cleared before the start and set to begun only after it, so if
        // StartTransaction throws, FineTransazione finds nothing to roll back.
        UniDB->SetStatoTransazione(stNessunaTransazione);
        c->StartTransaction();
        UniDB->SetStatoTransazione(stInizioTransazione);
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("InizioTransazione"));
    }
    return false;
}

bool ConsolidaTransazione() {
    if (!UniDB)
        return false;
    try {
        TUniConnection* c = UniDB->Connessione();
        if (!c->InTransaction())
            return false;
        c->Commit();
        // Reached only if Commit did not throw; after a failed commit the state still says begun,
        // and FineTransazione then rolls back.
        UniDB->SetStatoTransazione(stTransazioneCompletata);
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ConsolidaTransazione"));
    }
    return false;
}

// May be called after success as well as failure: once ConsolidaTransazione has run, the state is
// no longer stInizioTransazione and this only resets it. A transaction opened elsewhere, without
// that state, is not rolled back.
bool FineTransazione() {
    if (!UniDB)
        return false;
    try {
        if (UniDB->StatoTransazione() == stInizioTransazione && UniDB->Connessione()->InTransaction())
            UniDB->Connessione()->Rollback();
        UniDB->SetStatoTransazione(stNessunaTransazione);
        return true;
    } catch (...) {
        UniDB->SetStatoTransazione(stNessunaTransazione);
        SegnalaEccezione(QStringLiteral("FineTransazione"));
    }
    return false;
}

// Returns 0 when the table matches its definition, 1 when it differs, and -1 when the comparison
// could not be made (no connection, no definition, no table, no columns read, or an exception).
int VerificaStruttura(int IdRes) {
    if (!Connesso())
        return -1;
    const QString nome = GetNomeTabellaDaIdRes(IdRes, 1);
    if (nome.isEmpty())
        return -1;
    if (!UniDB->EsisteTabella(nome, false)) {
        ViewMessaggio({QStringLiteral("Funzione: VerificaStruttura"),
                       QStringLiteral("Tabella non trovata: ") + nome,
                       QStringLiteral("IdRes: ") + QString::number(IdRes)},
                      QString(), mtInformation);
        return -1;
    }
    const TResInfo* res = GetResInfo(IdRes, 0);
    if (!res)
        return -1;
    // The column types as the session reads them back from the table (SQL type, text length,
    // decimal scale), compared with what the definition asks for.
    int risultato = -1;
    try {
        const TListaCampiDef colonne = UniDB->GetListaCampiTabella(nome);
        if (!colonne.isEmpty()) {
            risultato = 1;
            // Section 0 is "globale" and not a column, hence the minus one: a definition with 6
            // sections asks for 5 columns. A different count settles the answer without entering
            // the loop.
            bool uguale = colonne.size() == res->SectionCount() - 1;
            for (int i = 1; uguale && i < res->SectionCount(); ++i) {
                const QString sez = res->GetSection(i);
                const QString tipo =
                    ReadStringRes(IdRes, sez, QStringLiteral("TipoCampo"), QString()).toUpper();
                // Posizione counts from 1 and need not follow the order of the sections: a section
                // with Posizione 3 is compared with colonne[2]. The default -1 makes a missing key
                // fail the range test below.
                const int pos = ReadIntegerRes(IdRes, sez, QStringLiteral("Posizione"), -1);
                // The order of the tests matters: the empty check protects tipo.front() and the
                // range check protects the indexing. Names ignore case, and the length counts only
                // for text columns; for the others the type alone decides.
                uguale = !tipo.isEmpty() && pos >= 1 && pos <= colonne.size() &&
                         colonne[pos - 1].Nome.compare(sez, Qt::CaseInsensitive) == 0 &&
                         colonne[pos - 1].Tipo == TUniDB::ParadoxToTipoCampo(tipo.front()) &&
                         (colonne[pos - 1].Tipo != tcText ||
                          colonne[pos - 1].Size == ReadIntegerRes(IdRes, sez, QStringLiteral("LenCampo"), 0));
            }
            if (uguale)
                risultato = 0;
        }
    } catch (...) {
        risultato = -1;
        SegnalaEccezioneParametri(QStringLiteral("VerificaStruttura"),
                                  {QStringLiteral("SQL: ") + QStringLiteral("select * from ") + nome,
                                   QStringLiteral("IdRes: ") + QString::number(IdRes),
                                   QStringLiteral("Nome tabella: ") + nome});
    }
    return risultato;
}

namespace {

// Rebuilds the table keeping its rows: Crea makes it anew (without index); all or nothing.
// Completata runs once the rows are back, before the commit, and false from it rolls everything
// back; Dettagli name the table in a report.
bool RicostruisciTabella(const QString& nome, const std::function<bool()>& Crea,
                         const std::function<bool()>& Completata, const TProgressCallBack& CallBack,
                         const QStringList& Dettagli) {
    if (!InizioTransazione())
        return false;
    bool risultato = false;
    bool lockPreso = false;
    bool locksSpenti = false;
    try {
        TQueryAperta righe;
        ProgressoStruttura(CallBack, QStringLiteral("Ristrutturazione tabella ") + nome +
                                         QStringLiteral(" in corso..."));
        // The lock comes before the rows are read. If it is refused, righe stays empty, the table
        // is not touched and the result is false.
        lockPreso = StartLockNomeTabella(nome, QStringLiteral("Ristrutturazione tabella"), false);
        if (lockPreso) {
            SetLocksAttivi(false);
            locksSpenti = true;
            // Opened before the drop, because this query is the only source ImportaTabella has for
            // the old rows.
            righe = TQueryAperta(EseguiQuery(QStringLiteral("select * from ") + nome));
        }
        if (righe) {
            ProgressoStruttura(CallBack, QStringLiteral("Backup tabella ") + nome);
            // Drop and re-create inside the transaction: a failure at any step rolls back to the old
            // table with its rows.
            if (UniDB->EliminaTabella(nome) && Crea() && UniDB->ImportaTabella(nome, righe, CallBack) &&
                UniDB->CreaIndice(nome)) {
                ProgressoStruttura(CallBack,
                                   QStringLiteral("Ristrutturazione tabella ") + nome +
                                       QStringLiteral(" completata"),
                                   100, 100);
                // Completata can still veto here: on false the commit is skipped and
                // FineTransazione below undoes the drop, the new table and the imported rows
                // together.
                risultato = Completata() && ConsolidaTransazione();
            }
        }
    } catch (...) {
        risultato = false;
        SegnalaEccezioneParametri(QStringLiteral("RistrutturaTabella"), Dettagli);
    }
    // The clean-up stands after the catch so that it also runs when a step throws; the two flags
    // undo only what was really done.
    if (locksSpenti)
        SetLocksAttivi(true);
    // Only a lock this call took is released: a refused one belongs to another workstation.
    if (lockPreso)
        EndLockNomeTabella(nome);
    // Rolls back unless the commit above succeeded, in which case it only resets the state.
    FineTransazione();
    ProgressoStruttura(CallBack, QString());
    return risultato;
}

} // namespace

// Rebuilds the table from the definition of IdRes. With Messaggi, the first event goes out before
// any work starts, so a rebuild that fails can send it without the second.
bool RistrutturaTabella(int IdRes, bool Messaggi, const TProgressCallBack& CallBack) {
    if (!Connesso())
        return false;
    const QString nome = GetNomeTabellaDaIdRes(IdRes, 1);
    if (nome.isEmpty())
        return false;
    if (Messaggi)
        InviaEventoApp(MSG_BEFORE_RESTRUCTURE_FILE_DBF, IdRes, 0);
    return RicostruisciTabella(
        nome, [&] { return UniDB->CreaTabella(IdRes, QString(), nome, false, false); },
        [&] {
            // Sent when the rows are back but before the commit, so receiving it does not yet mean
            // that the new table is stored.
            if (Messaggi)
                InviaEventoApp(MSG_AFTER_RESTRUCTURE_FILE_DBF, IdRes, 0);
            return true;
        },
        CallBack,
        {QStringLiteral("IdRes: ") + QString::number(IdRes), QStringLiteral("Nome tabella: ") + nome});
}

bool RistrutturaTabella(const QString& NomeTabella, const TListaCampiDef& Campi,
                        const TProgressCallBack& CallBack, const std::function<bool()>& Completata) {
    // The name is joined directly into SQL text further on, so one that is not a valid identifier
    // is turned away here.
    if (!Connesso() || !NomeIdentificatoreValido(NomeTabella))
        return false;
    // An empty Completata counts as success, so the rebuild goes straight on to the commit.
    return RicostruisciTabella(
        NomeTabella, [&] { return UniDB->CreaTabella(NomeTabella, Campi); },
        [&] { return !Completata || Completata(); }, CallBack,
        {QStringLiteral("Nome tabella: ") + NomeTabella});
}

bool AggiornaTabella(const QString& NomeTabella, TDataSet* Sorgente, const QString& DataFile,
                     const TProgressCallBack& CallBack) {
    if (!Sorgente || !Connesso())
        return false;
    bool risultato = false;
    try {
        const bool esiste = UniDB->EsisteTabella(NomeTabella, false);
        if (esiste) {
            const std::optional<QString> marca = LeggiMarcaImportazione(NomeTabella);
            // The dates are compared as text, so DataFile needs a form whose text order is also
            // date order, such as year, month and day at fixed width. A file equal to or older
            // than the mark counts as already loaded: the result is true and the table is left
            // alone.
            if (marca && *marca >= DataFile)
                return true;
        }

        const QString backup = QStringLiteral("imp_") + FormattaDataOraCompatta(true, Adesso());
        UniDB->EliminaTabella(backup);
        if (esiste) {
            ProgressoStruttura(CallBack, QStringLiteral("Backup tabella imp: ") + NomeTabella +
                                             QStringLiteral(" in ") + backup + QStringLiteral(" corso..."));
            if (!UniDB->CopiaTabella(NomeTabella, backup))
                return false;
            // The copy is checked while the original is still whole; from here on the old rows may
            // have to come back from it.
            if (ContaRighe(NomeTabella) != ContaRighe(backup)) {
                ViewMessaggio({QStringLiteral("Funzione: AggiornaTabella"),
                               QStringLiteral("Copia tabella non andata a buon fine"),
                               QStringLiteral("Numero records differenti")},
                              QString(), mtInformation);
                return false;
            }
        }
        ProgressoStruttura(CallBack, QStringLiteral("Aggiornamento tabella: ") + NomeTabella +
                                         QStringLiteral(" in corso..."));
        if (esiste) {
            bool ok;
            // A table with no definition takes its structure from Sorgente, so it is dropped,
            // copied whole and indexed again. A defined table keeps its own structure: it is only
            // emptied and refilled.
            if (GetIdResDaNomeTabella(NomeTabella) == -1)
                ok = UniDB->EliminaTabella(NomeTabella) &&
                     UniDB->CopiaTabella(Sorgente, NomeTabella, batCopy) && UniDB->CreaIndice(NomeTabella);
            else
                ok = SvuotaTabella(NomeTabella, 0) && UniDB->ImportaTabella(NomeTabella, Sorgente, CallBack);
            if (ok) {
                UniDB->EliminaTabella(backup);
                ProgressoStruttura(CallBack, QString());
                risultato = true;
            } else {
                // Put the old rows back from the backup, which is kept; the update itself failed, so
                // the result stays false and the file is imported again next time.
                ProgressoStruttura(CallBack, QStringLiteral("Recupero tabella ") + NomeTabella +
                                                 QStringLiteral(" in corso..."));
                // Whatever the failed import left must go first, since the backup is copied back
                // under the same name.
                UniDB->EliminaTabella(NomeTabella);
                if (UniDB->EsisteTabella(backup, false) && UniDB->CopiaTabella(backup, NomeTabella))
                    UniDB->CreaIndice(NomeTabella);
                ProgressoStruttura(CallBack, QString());
            }
        } else {
            // The table did not exist before, so there are no old rows to back up or restore.
            risultato = UniDB->CopiaTabella(Sorgente, NomeTabella, batCopy) && UniDB->CreaIndice(NomeTabella);
            if (risultato)
                ProgressoStruttura(CallBack, QString());
        }
        // Written only after a successful load, so a failed one leaves the old mark and the same
        // file is accepted again. The outcome of writing the mark does not change the result.
        if (risultato)
            ScriviMarcaImportazione(NomeTabella, DataFile);
    } catch (...) {
        risultato = false;
        SegnalaEccezioneParametri(QStringLiteral("AggiornaTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
    }
    return risultato;
}
