// The global routines through which the program reaches the session.

#include "database/sessione/LibDB.h"
#include "database/dialetti/LibDBDialetto.h"
#include "framework/LibUtils.h"

namespace {

// In the program's text only double quotes delimit values: an apostrophe outside them would
// turn into an empty literal glued to the statement. Such text is refused like an unbalanced
// quote, and reported under the routine's name when asked.
bool TestoProgrammaValido(const QString& SQL, const QString& NomeRoutine, bool ViewError,
                          const std::function<QStringList()>& Righe) {
    // Toggles at each double quote, so an apostrophe counts only between values: nome="l'aquila"
    // passes, while nome='x' is refused at its first apostrophe.
    bool InValore = false;
    for (QChar c : SQL) {
        if (c == u'"') {
            InValore = !InValore;
        } else if (c == u'\'' && !InValore) {
            if (ViewError) {
                // Thrown and caught on the spot because the report is made from inside a handler,
                // where the exception is current. Righe is called just here, so an accepted text
                // never pays for building and masking its parameters.
                try {
                    throw EUniError(QStringLiteral("Testo SQL non valido: apice fuori da un valore"),
                                    teTestoSQLNonValido);
                } catch (...) {
                    SegnalaEccezioneParametri(NomeRoutine, Righe());
                }
            }
            return false;
        }
    }
    // Only apostrophes are judged here: a text that ends inside an open double quote also gets
    // true, and goes on to PreparaTestoSQL.
    return true;
}

} // namespace

// Null means no session or a text refused here, besides what the session itself answers. With
// ViewError false the refusal is silent, so the caller has to test the pointer.
TUniQuery* EseguiQuery(const QString& SQL, bool AbilitaLock, const QString& InfoLock, bool ViewError) {
    if (!UniDB)
        return nullptr;
    // As EseguiSQL: checked, converted and split in one pass, else the long way.
    if (TTestoSQL Testo; UniDB->Connesso() && AnalizzaTestoProgramma(SQL, Testo))
        return UniDB->EseguiQuery(SQL, std::move(Testo), AbilitaLock, InfoLock, ViewError);
    if (!TestoProgrammaValido(SQL, QStringLiteral("EseguiQuery"), ViewError,
                              [&] { return QStringList{QStringLiteral("SQL: ") + MascheraValoriSQL(SQL)}; }))
        return nullptr;
    return UniDB->EseguiQuery(PreparaTestoSQL(SQL), AbilitaLock, InfoLock, ViewError);
}

// The pointer goes by reference to the session's closing routine. Without a session nothing
// happens and it keeps its value.
void ChiudiQuery(TUniQuery*& Query) {
    if (UniDB)
        UniDB->ChiudiDataSet(Query);
}

bool EseguiSQL(const QString& SQL, const QStringList& NomeTabelleLock, const QString& InfoLock,
               bool ViewError) {
    // On the one-pass route the session gets the analysed text and a function that builds the
    // converted text on request; NomeTabelleLock is passed on only by the long way at the end.
    if (!UniDB)
        return false;
    // The usual statement is checked, converted and split in one pass; a text that pass does not
    // take goes the long way, whose checks report it.
    if (TTestoSQL Testo; UniDB->Connesso() && AnalizzaTestoProgramma(SQL, Testo))
        return UniDB->EseguiSQL(Testo, [&] { return PreparaTestoSQL(SQL); }, InfoLock, ViewError);
    if (!TestoProgrammaValido(SQL, QStringLiteral("EseguiSQL"), ViewError, [&] {
            return QStringList{QStringLiteral("SQL: ") + MascheraValoriSQL(SQL),
                               QStringLiteral("Nome tabelle di lock: "),
                               QStringLiteral("Info lock: ") + InfoLock, QStringLiteral("Nome funzione: ")};
        }))
        return false;
    return UniDB->EseguiSQL(PreparaTestoSQL(SQL), NomeTabelleLock, InfoLock, {}, ViewError);
}

TUniTable* LockTabella(const QString& NomeTabella, const QString& InfoLock, bool Apri, bool AbortLockOp,
                       bool AbilitaLock, bool CheckExists) {
    if (!UniDB)
        return nullptr;
    return UniDB->ApriTabella(NormalizzaNomeTabella(NomeTabella), InfoLock, Apri, AbortLockOp, AbilitaLock,
                              CheckExists);
}

void UnlockTabella(TDataSet*& DataSet) {
    if (!DataSet)
        return;
    // ChiudiDataSet works on the typed local pointer, so its outcome has to be carried back by
    // hand: the caller's DataSet becomes null only when t did. A dataset whose pointer was not
    // cleared stays reachable for the caller.
    if (auto* t = dynamic_cast<TUniTable*>(DataSet)) {
        if (UniDB)
            UniDB->ChiudiDataSet(t);
        if (!t)
            DataSet = nullptr;
        return;
    }
    if (auto* v = dynamic_cast<TVirtualTable*>(DataSet)) {
        if (UniDB)
            UniDB->ChiudiDataSet(v);
        if (!v)
            DataSet = nullptr;
        return;
    }
    // Neither of the two known kinds: the dataset is left open and the caller's pointer unchanged,
    // and the message names its class.
    ViewMessaggio(
        {QStringLiteral("Errore UnlockTabella: Oggetto sconosciuto (") + DataSet->ClassName() + u')'}, {},
        mtInformation);
}

bool SvuotaTabella(TDataSet* DataSet, int MaxRecords) {
    if (!UniDB || !UniDB->Connesso() || MaxRecords < 0 || !DataSet)
        return false;
    try {
        // Rows go from the end, so the first MaxRecords in the dataset's order survive: with 5
        // rows and a limit of 2, the fifth, fourth and third are deleted. The count is read again
        // at each turn, and an exception from Delete ends the loop with the rows already deleted
        // gone.
        while (DataSet->RecordCount() > MaxRecords) {
            DataSet->Last();
            DataSet->Delete();
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("SvuotaTabella"),
                                  {QStringLiteral("Max records: ") + QString::number(MaxRecords),
                                   QStringLiteral("Nome tabella: ") + GetNomeTabellaFromDataSet(DataSet)});
        return false;
    }
}

bool SvuotaTabella(const QString& NomeTabella, int MaxRecords) {
    if (!UniDB || !UniDB->Connesso() || MaxRecords < 0)
        return false;
    try {
        // The name is glued into the delete statement below, so it must be proved an identifier
        // before anything is done with it.
        if (!NomeIdentificatoreValido(NomeTabella))
            throw EUniError(QStringLiteral("Nome tabella non valido: ") + NomeTabella);
        // A table that does not exist has no rows to remove: that is success, not an error.
        if (!UniDB->EsisteTabella(NomeTabella, false))
            return true;
        // A limit of 0 needs no row order, so one statement empties the table; any other limit
        // opens the table and deletes row by row through the overload above.
        if (MaxRecords == 0)
            return EseguiSQL(QStringLiteral("delete from ") + NomeTabella, {NomeTabella},
                             QStringLiteral("Svuota tabella: ") + NomeTabella, true);
        const TTabellaAperta Tabella(LockTabella(
            NomeTabella, QStringLiteral("Svuota tabella (") + NomeTabella + u')', true, false, true, true));
        // False when the table could not be opened, without trying to delete.
        return Tabella && SvuotaTabella(Tabella, MaxRecords);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("SvuotaTabella"),
                                  {QStringLiteral("NomeTabella: ") + NomeTabella,
                                   QStringLiteral("Max records: ") + QString::number(MaxRecords)});
        return false;
    }
}

bool EsisteSessioneDB() {
    return UniDB != nullptr;
}

// From here down the routines only forward to the session; without one they answer false or an
// empty text, so callers need not ask EsisteSessioneDB first.
QString GetNomeTabellaFromDataSet(TDataSet* DataSet) {
    return UniDB ? UniDB->GetNomeTabellaFromDataSet(DataSet) : QString();
}

bool EsisteDatabase(const QString& NomeDatabase) {
    return UniDB && UniDB->EsisteDatabase(NomeDatabase);
}

bool CreaDatabase(const QString& NomeDatabase) {
    return UniDB && UniDB->CreaDatabase(NomeDatabase);
}

bool EliminaDatabase(const QString& NomeDatabase) {
    return UniDB && UniDB->EliminaDatabase(NomeDatabase);
}

bool ConnettiDatabase(const QString& NomeDatabase) {
    return UniDB && UniDB->ConnettiDatabase(NomeDatabase);
}

bool DisconnettiDatabase() {
    return UniDB && UniDB->DisconnettiDatabase();
}

QString GetNomeDatabase() {
    return UniDB ? UniDB->GetNomeDatabase() : QString();
}
