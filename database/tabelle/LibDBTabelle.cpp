// Tables, columns, indexes and column defaults of the session.

#include "database/definizioni/LibResUtils.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"

#include <algorithm>

namespace {

// Reads, creates, drops, renames and indexes the session's tables and sets their column defaults.
// Column lists are the common form: they come from a .res definition, an open data set or a table
// name, and ListaCampiToSQL turns them into the text CreaTabella runs. Index routines follow the
// definition when the table has one and otherwise look at the actual columns. Work that must
// succeed or fail as a whole goes through InTransazione, which joins a transaction already open or
// opens its own. Failures are generally reported here and come back as false, an empty list, null
// or -1, but the transaction helpers let an action's exception through.
const QString FineRiga = QStringLiteral("\r\n");

// An action on the connection, run through the lock time-out retry like every statement.
class TAzioneConnessione : public TUniComponente {
public:
    // The lambdas passed in capture locals of the caller by reference or hold the raw connection
    // pointer, so the object must not outlive the call that builds it. The retry may run the
    // action more than once, so an action has to assign its results rather than add to them.
    explicit TAzioneConnessione(std::function<void()> Azione) : FAzione(std::move(Azione)) {}
    QString ClassName() const override { return QStringLiteral("TUniSQL"); }
    void EseguiAzione() override { FAzione(); }

private:
    std::function<void()> FAzione;
};

// The reporting form of the name check, for routines that change a table. Names are joined into
// the SQL text, where they cannot be bound as parameters, so this has to come before the text is
// built. Read-only look-ups call NomeIdentificatoreValido directly and fail without a message.
bool NomeValido(const QString& Nome) {
    if (NomeIdentificatoreValido(Nome))
        return true;
    Messaggio({QStringLiteral("Nome tabella non valido"), QStringLiteral("Nome tabella: ") + Nome}, mtError);
    return false;
}

// Gives the type only as text for the message about a column that cannot be mapped; no SQL or
// decision depends on it.
QString NomeTipoDato(TTipoDatoCampo Tipo) {
    switch (Tipo) {
    case tdStringa:
        return QStringLiteral("String");
    case tdMemo:
        return QStringLiteral("Memo");
    case tdIntero:
        return QStringLiteral("Integer");
    case tdFloat:
        return QStringLiteral("Float");
    case tdBCD:
        return QStringLiteral("BCD");
    case tdFMTBcd:
        return QStringLiteral("FMTBcd");
    case tdData:
        return QStringLiteral("Date");
    case tdDataOra:
        return QStringLiteral("DateTime");
    case tdBooleano:
        return QStringLiteral("Boolean");
    case tdBlob:
        return QStringLiteral("Blob");
    default:
        return QStringLiteral("Unknown");
    }
}

// The column list of a .res definition: one entry per column section, the reading stopping at
// an unknown type letter (the entries from there on stay empty).
TListaCampiDef ListaDaDefinizione(const TIniFile& FileRes, const QStringList& Intestazione) {
    // Section 0 is not a column, so columns start at section 1 and section i fills entry i - 1.
    // Four sections give three entries; with no sections qMax turns -1 into 0, an empty list.
    const QStringList Sezioni = FileRes.ReadSections();
    TListaCampiDef Lista(qMax(0, int(Sezioni.size()) - 1));
    for (int i = 1; i < Sezioni.size(); ++i) {
        const QString Valore =
            FileRes.ReadString(Sezioni[i], QStringLiteral("TipoCampo"), QStringLiteral(" "));
        // A missing key already reads as a space, and an empty value is turned into one here,
        // because taking the first character of an empty string is not allowed.
        const QChar Lettera = Valore.isEmpty() ? QChar(u' ') : Valore[0];
        TCampoDef& Campo = Lista[i - 1];
        Campo.Tipo = TUniDB::ParadoxToTipoCampo(Lettera);
        // The entry keeps tcUnknown and the list keeps its full length. ListaCampiToSQL then
        // refuses the whole list, so a definition with one bad letter creates no table instead of
        // one with columns missing.
        if (Campo.Tipo == tcUnknown) {
            Messaggio(Intestazione + QStringList{QStringLiteral("Index: ") + QString::number(i),
                                                 QStringLiteral("Nome campo: ") + Sezioni[i],
                                                 QStringLiteral("Tipo campo non trovato: ") + Lettera},
                      mtInformation);
            break;
        }
        Campo.Nome = Sezioni[i];
        // Only text columns read a length from the definition. The other types get 0 whatever
        // LenCampo says, and so does a text column without the key.
        Campo.Size =
            Campo.Tipo == tcText ? FileRes.ReadInteger(Sezioni[i], QStringLiteral("LenCampo"), 0) : 0;
    }
    return Lista;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Internal helpers of the table routines

int TUniDB::EseguiSQLValori(const QString& SQL, const QVariantList& Valori, const QString& NomeFunzione,
                            bool ViewError) {
    // Returns the number of rows, or -1 when there is no connection or the statement fails.
    // ViewError only decides whether a failure is reported; the exception is absorbed here in both
    // cases.
    if (!FConnesso)
        return -1;
    try {
        const std::vector<TTestoSQL> Parti = AnalizzaTestoSQL(SQL);
        // The text must hold exactly one statement with as many placeholders as there are values.
        // Two placeholders with three values, or two statements in one text, throw before anything
        // reaches the server.
        if (Parti.size() != 1 || Parti.front().Parametri.size() != Valori.size())
            throw EUniError(QStringLiteral("Numero di valori diverso dai segnaposto"), teTestoSQLNonValido);
        TTestoSQL Testo = Parti.front();
        Testo.Parametri = Valori;
        int Righe = 0;
        TUniConnection* c = FConnessione.get();
        TAzioneConnessione Azione([&] { Righe = c->EseguiPreparato(Testo); });
        ReExecuteDataSetOnError(&Azione);
        // A negative count from the driver becomes 0, which keeps -1 free to mean failure alone.
        return qMax(0, Righe);
    } catch (...) {
        if (ViewError)
            SegnalaEccezioneParametri(
                QStringLiteral("EseguiSQL"),
                {QStringLiteral("SQL: ") + SQL, QStringLiteral("Nome tabelle di lock: "),
                 QStringLiteral("Info lock: "), QStringLiteral("Nome funzione: ") + NomeFunzione});
        return -1;
    }
}

// With an empty key no key lock is asked for: Tenendola answers true at once and only the
// transaction remains.
bool TUniDB::InTransazione(const std::function<bool()>& Azione) {
    return InTransazioneSuChiave({}, {}, Azione);
}

// Runs Azione in a transaction, holding the lock on Chiave if one is given. True from the action
// commits; false or an exception rolls back, and the exception goes on to the caller. This holds
// only for the call that opened the transaction, since a nested call leaves the ending to the
// outer one.
bool TUniDB::InTransazioneSuChiave(const QString& Chiave, const QString& NomeFunzione,
                                   const std::function<bool()>& Azione) {
    TUniConnection* c = FConnessione.get();
    const auto Tenendola = [&] { return Chiave.isEmpty() || BloccaChiaveTransazione(Chiave, NomeFunzione); };
    // Inside an open transaction the action simply joins in. A false result undoes nothing here,
    // so the outer action must pass it on as its own false if the work is to be rolled back.
    if (c->InTransaction())
        return Tenendola() && Azione();
    // Records whether StartTransaction has already taken the key. If it has, the separate lock
    // statement below is skipped; if not, BloccaChiaveTransazione takes it as the first step
    // inside the transaction.
    bool Tenuta = false;
    TAzioneConnessione Inizio([&] { Tenuta = c->StartTransaction(Chiave); });
    ReExecuteDataSetOnError(&Inizio);
    bool Ok = false;
    try {
        // The order matters: the action runs only once the key is held. If the lock is refused, Ok
        // stays false and the new transaction is rolled back without the action having started.
        Ok = (Tenuta || Tenendola()) && Azione();
    } catch (...) {
        // The error may already have ended the transaction, so the state is asked again before
        // rolling back. The exception is then thrown on, so callers that promise a bool catch it
        // themselves.
        if (c->InTransaction())
            c->Rollback();
        throw;
    }
    // The action may have closed the transaction itself. Nothing is left to commit or roll back
    // then, and its result is returned as it is.
    if (!c->InTransaction())
        return Ok;
    if (Ok) {
        TAzioneConnessione Fine([c] { c->Commit(); });
        ReExecuteDataSetOnError(&Fine);
    } else {
        c->Rollback();
    }
    return Ok;
}

// Needs an open transaction and answers false without a message when there is none. A lock
// statement that fails is reported under NomeFunzione, the caller's name, and also gives false.
bool TUniDB::BloccaChiaveTransazione(const QString& Chiave, const QString& NomeFunzione) {
    TUniConnection* c = FConnessione.get();
    if (!FConnesso || !c->InTransaction())
        return false;
    const QString& SQL = c->Dialetto().BloccoChiaveTransazione();
    // A dialect with an empty lock statement has nothing to run, and the key counts as held so
    // that the action can go ahead.
    if (SQL.isEmpty())
        return true;
    try {
        TAzioneConnessione Azione([&] { c->EseguiPreparato({SQL, {Chiave}}); });
        ReExecuteDataSetOnError(&Azione);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(NomeFunzione, {QStringLiteral("Chiave: ") + Chiave});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Column lists

TUniDB::TTipoCampo TUniDB::ParadoxToTipoCampo(QChar TipoCampo) {
    return TipoCampoDaLettera(TipoCampo);
}

TUniDB::TListaCampiDef TUniDB::CreaListaCampi(const TListaCampiDef& CampiDef) {
    return CampiDef;
}

void TUniDB::AggiungiCampoListaCampi(TListaCampiDef& ListaCampi, const QString& Nome, TTipoCampo Tipo,
                                     int Size) {
    ListaCampi.append(TCampoDef{Nome, Tipo, Size});
}

TUniDB::TListaCampiDef TUniDB::GetListaCampiTabella(const TIniFile& FileRes) {
    try {
        return ListaDaDefinizione(FileRes, {QStringLiteral("Nome funzione: GetListaTabella")});
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetListaCampiTabella"));
        return {};
    }
}

// A resource that is not found, or has no definition in memory, gives an empty list without a
// message. An error while reading it is reported and gives an empty list too.
TUniDB::TListaCampiDef TUniDB::GetListaCampiTabella(int IdRes) {
    try {
        const TResInfo* Info = GetResInfo(IdRes, 1);
        if (!Info || !Info->MemIniFile)
            return {};
        return ListaDaDefinizione(*Info->MemIniFile, {QStringLiteral("Nome funzione: GetListaCampiTabella"),
                                                      QStringLiteral("IdRes: ") + QString::number(IdRes)});
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetListaCampiTabella"),
                                  {QStringLiteral("IdRes: ") + QString::number(IdRes)});
        return {};
    }
}

TUniDB::TListaCampiDef TUniDB::GetListaCampiTabella(TDataSet* DataSet) {
    if (!FConnesso)
        return {};
    const QString Tabella = NomeTabellaDataSet(DataSet);
    try {
        // A null data set becomes an exception so that it is reported by the same handler as a
        // failed read.
        if (!DataSet)
            throw EUniError(QStringLiteral("DataSet non assegnato"));
        const QList<TDefCampo> Definizioni = DataSet->DefinizioniCampi();
        TListaCampiDef Lista(Definizioni.size());
        for (int i = 0; i < Definizioni.size(); ++i) {
            const TDefCampo& d = Definizioni[i];
            TCampoDef& Campo = Lista[i];
            Campo.Nome = d.Nome;
            Campo.Size = d.Size;
            Campo.Tipo = TipoCampoDaDefinizione(d);
            if (Campo.Tipo == tcUnknown) {
                // The false argument keeps Qt from opening the connection if it is closed; the
                // handle serves only to put the server version in the message.
                QSqlDatabase Db = QSqlDatabase::database(FConnessione->NomeConnessione(), false);
                const TDialettoDB& Dialetto = FConnessione->Dialetto();
                Messaggio({QStringLiteral("Nome funzione: GetListaCampiTabella"),
                           QStringLiteral("Nome tabella: ") + Tabella, QStringLiteral("Tipo non trovato:"),
                           QStringLiteral("Nome campo: ") + d.Nome,
                           QStringLiteral("DataType: ") + NomeTipoDato(d.Tipo),
                           QStringLiteral("Precision: ") + QString::number(d.Precisione),
                           QStringLiteral("Size: ") + QString::number(d.Size), QString(),
                           QStringLiteral("Versione di SQL Native Client: ") + Dialetto.VersioneClient(),
                           QStringLiteral("Versione di SQL Server: ") + Dialetto.VersioneServer(Db)},
                          mtInformation);
                // The column that cannot be mapped is emptied together with those after it, while
                // the list keeps its length. With five columns and the third unknown, entries 0
                // and 1 stay filled and 2 to 4 are empty.
                Campo = TCampoDef();
                for (int j = i + 1; j < Lista.size(); ++j)
                    Lista[j] = TCampoDef();
                return Lista;
            }
        }
        return Lista;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetListaCampiTabella"),
                                  {QStringLiteral("Nome tabella: ") + Tabella});
        return {};
    }
}

TUniDB::TListaCampiDef TUniDB::GetListaCampiTabella(const QString& NomeTabella) {
    if (!FConnesso || !NomeIdentificatoreValido(NomeTabella))
        return {};
    // The condition 1=0 matches no row, so the server returns just the column descriptions,
    // however large the table is.
    const TQueryAperta Q(
        EseguiQuery(QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" where 1=0"), false, {},
                    false),
        this);
    if (!Q)
        return {};
    // The cast selects the overload that reads an open data set. The definitions are read while Q
    // is still in scope.
    return GetListaCampiTabella(static_cast<TDataSet*>(Q));
}

// All or nothing: one column with an unknown type, an invalid name or no SQL type gives an empty
// string, which CreaTabella takes as a refusal. Otherwise each column is its name, a space and its
// type, separated by a comma and a line end, the whole in brackets.
QString TUniDB::ListaCampiToSQL(const TListaCampiDef& ListaCampi) {
    try {
        QStringList Righe;
        for (const TCampoDef& Campo : ListaCampi) {
            const QString Tipo = Campo.Tipo == tcUnknown || !NomeIdentificatoreValido(Campo.Nome)
                                     ? QString()
                                     : TipoSQLCampo(Campo);
            if (Tipo.isEmpty()) {
                Messaggio({QStringLiteral("Nome funzione: ListaCampiToSQL"),
                           QStringLiteral("Nome campo: ") + Campo.Nome,
                           QStringLiteral("Tipo campo non trovato")},
                          mtInformation);
                return {};
            }
            Righe << Campo.Nome + u' ' + Tipo;
        }
        return u'(' + FineRiga + Righe.join(u',' + FineRiga) + u')';
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ListaCampiToSQL"));
        return {};
    }
}

// Ignores case and returns the first match. tcUnknown means either that the column is not in the
// list or that its type could not be mapped.
TUniDB::TTipoCampo TUniDB::GetTipoCampo(const TListaCampiDef& ListaCampi, const QString& NomeCampo) {
    for (const TCampoDef& c : ListaCampi)
        if (c.Nome.compare(NomeCampo, Qt::CaseInsensitive) == 0)
            return c.Tipo;
    return tcUnknown;
}

// Each call queries the table again for its columns. To look up several columns, read the list
// once and use the overload above. A table that cannot be read gives tcUnknown as well.
TUniDB::TTipoCampo TUniDB::GetTipoCampo(const QString& NomeTabella, const QString& NomeCampo) {
    return GetTipoCampo(GetListaCampiTabella(NomeTabella), NomeCampo);
}

int TUniDB::GetNumeroCampi(TDataSet* DataSet) {
    try {
        return DataSet ? DataSet->FieldCount() : 0;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetNumeroCampi"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabellaDataSet(DataSet)});
        return 0;
    }
}

// Zero also covers a missing connection, an invalid name and a table that cannot be read, so it
// does not prove that the table exists without columns.
int TUniDB::GetNumeroCampi(const QString& NomeTabella) {
    const std::unique_ptr<QStringList> Nomi = GetListaNomeCampi(NomeTabella);
    return Nomi ? int(Nomi->size()) : 0;
}

// Null means the names could not be read. The caller owns the list it receives.
std::unique_ptr<QStringList> TUniDB::GetListaNomeCampi(const QString& NomeTabella) {
    if (!FConnesso || !NomeIdentificatoreValido(NomeTabella))
        return nullptr;
    const QString SQL = QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" where 1=0");
    const TQueryAperta Q(EseguiQuery(SQL, false, {}, false), this);
    if (!Q)
        return nullptr;
    try {
        return std::make_unique<QStringList>(Q->NomiCampi());
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("GetListaNomeCampi"),
            {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("SQL: ") + SQL});
        return nullptr;
    }
}

// True only if the data set has every name asked for; the search ends at the first one missing. A
// null data set or an empty list of names gives false.
bool TUniDB::EsisteCampo(TDataSet* DataSet, const QStringList& NomeCampo) {
    if (!DataSet || NomeCampo.isEmpty() || !FConnesso)
        return false;
    try {
        for (const QString& Nome : NomeCampo)
            if (!DataSet->FindField(Nome))
                return false;
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsisteCampo"),
                                  {QString(QStringLiteral("Nome tabella: ") + NomeTabellaDataSet(DataSet)),
                                   QString(QStringLiteral("Nome campo: ") + NomeCampo.join(FineRiga))});
        return false;
    }
}

bool TUniDB::EsisteCampo(const TListaCampiDef& ListaCampi, const QStringList& NomeCampo) {
    if (ListaCampi.isEmpty())
        return false;
    // Counts matching pairs of column and requested name and compares the total with the number of
    // names. Asking for key1 and VAL of a table with key1, key2 and val gives 2 of 2, so true;
    // asking for key1 and altro gives 1 of 2, so false.
    int Trovati = 0;
    for (const TCampoDef& c : ListaCampi)
        for (const QString& Nome : NomeCampo)
            if (c.Nome.compare(Nome, Qt::CaseInsensitive) == 0)
                ++Trovati;
    return Trovati == NomeCampo.size();
}

bool TUniDB::EsisteCampo(const QString& NomeTabella, const QStringList& NomeCampo) {
    if (!FConnesso)
        return false;
    if (NomeCampo.isEmpty()) {
        Messaggio(
            {QStringLiteral("Nome campo non assegnato"), QStringLiteral("Nome tabella: ") + NomeTabella},
            mtInformation);
        return false;
    }
    return EsisteCampo(GetListaCampiTabella(NomeTabella), NomeCampo);
}

// ---------------------------------------------------------------------------------------------
// Tables

std::unique_ptr<QStringList> TUniDB::GetListaTabelle(const QString& NomeDatabase, bool Sorted) {
    // Null stands for no connection, a database other than the current one, or a failed read. An
    // empty list means that the read worked and found no tables.
    if (!FConnesso)
        return nullptr;
    try {
        // Only the current database can be read through the session's connection.
        if (!NomeDatabase.isEmpty() && NomeDatabase.compare(GetNomeDatabase(), Qt::CaseInsensitive) != 0)
            return nullptr;
        auto Lista = std::make_unique<QStringList>(ListaTabelleDatabase());
        // This is the table SQL Server's tools create to keep database diagrams, not one holding
        // data of the program.
        Lista->removeAll(QStringLiteral("sysdiagrams"));
        // Sorting ignores case; without it the tables stay in the order in which
        // ListaTabelleDatabase returns them.
        if (Sorted)
            std::sort(Lista->begin(), Lista->end(), [](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
        return Lista;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("GetListaTabelle"));
        return nullptr;
    }
}

bool TUniDB::EsisteTabella(const QString& NomeTabella, bool ShowError) {
    if (!FConnesso)
        return false;
    // The tempdb prefix is only for the messages. The look-up below passes the plain name and
    // leaves it to the dialect to find temporary tables.
    const QString NomeOggetto =
        NomeTabella.contains(u'#') ? QStringLiteral("tempdb..") + NomeTabella : NomeTabella;
    if (IsTabellaTempGlobale(NomeTabella)) {
        // A table whose maker is gone does not exist any more; a sweep that fails is retried by
        // the next look-up.
        try {
            EliminaTabelleGlobaliOrfane();
        } catch (const EUniError&) {
        }
    }
    // Stays false unless the catalogue look-up says otherwise. A failed look-up therefore returns
    // false too, and only its report tells it apart from a missing table.
    bool Esiste = false;
    try {
        FConnessione->Catalogo(
            [&](QSqlDatabase& Db) { Esiste = FConnessione->Dialetto().EsisteTabella(Db, NomeTabella); });
    } catch (...) {
        // A failed look-up is reported as what it is, never as a missing table.
        SegnalaEccezioneParametri(QStringLiteral("EsisteTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeOggetto});
        return false;
    }
    if (!Esiste && ShowError)
        Messaggio({QStringLiteral("Tabella non trovata o non correttamente installata"),
                   QStringLiteral("Nome tabella: ") + NomeOggetto},
                  mtError);
    return Esiste;
}

// Creates the table only when the name is free: an existing table gives false and is left
// untouched. A caller that wants to replace one must call EliminaTabella first.
bool TUniDB::CreaTabella(const QString& NomeTabella, const TListaCampiDef& ListaCampi) {
    if (!FConnesso || !NomeValido(NomeTabella) || EsisteTabella(NomeTabella, false))
        return false;
    // Declared outside the try so that the handler can show the statement as far as it was built.
    QString SQL;
    try {
        const QString Colonne = ListaCampiToSQL(ListaCampi);
        if (Colonne.isEmpty())
            return false;
        SQL = TestoCreaTabella(NomeTabella, Colonne);
        if (!EseguiSQL(SQL, {NomeTabella}, QStringLiteral("Crea tabella: ") + NomeTabella,
                       QStringLiteral("CreaTabella"), true))
            return false;
        DopoCreaTabella(NomeTabella);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("CreaTabella"),
            {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("SQL: ") + SQL});
        return false;
    }
}

bool TUniDB::CreaTabella(const QString& NomeTabella, TDataSet* DataSet) {
    const TListaCampiDef Lista = GetListaCampiTabella(DataSet);
    return !Lista.isEmpty() && CreaTabella(NomeTabella, Lista);
}

// Takes over only the column names, types and sizes. Rows, indexes and defaults of the source
// table are not copied.
bool TUniDB::CreaTabella(const QString& NomeTabellaDest, const QString& NomeTabellaSrc) {
    const TListaCampiDef Lista = GetListaCampiTabella(NomeTabellaSrc);
    return !Lista.isEmpty() && CreaTabella(NomeTabellaDest, Lista);
}

bool TUniDB::CreaTabella(int IdRes, const QString& PathAlternativa, const QString& NomeAlternativo,
                         bool GeneraMessaggio, bool GeneraIndice) {
    if (!FConnesso)
        return false;
    QString Nome;
    // Starts as true so that leaving through an exception before the look-up below never drops a
    // table. Only a look-up that found the name free allows the clean-up at the end to remove it.
    bool EsistevaPrima = true;
    bool Risultato = false;
    try {
        const TResInfo* Info = GetResInfo(IdRes, 1);
        if (!Info)
            return false;
        Nome = NomeAlternativo.isEmpty() ? Info->GetNomeTabella() : NomeAlternativo;
        if (Nome.isEmpty())
            return false;
        // A name of 28 characters passes and one of 29 is refused, before any event is sent or
        // anything is created.
        if (Nome.size() >= 29) {
            Messaggio({QStringLiteral("Nome tabella troppo lungo (Max = 28)"),
                       QStringLiteral("Nome tabella: ") + Nome},
                      mtInformation);
            return false;
        }
        EsistevaPrima = EsisteTabella(Nome, false);
        // The first event goes out before the attempt and so also precedes a creation that fails;
        // the second is sent only after the table, and the index if requested, have been dealt
        // with.
        if (GeneraMessaggio)
            InviaEventoApp(MSG_BEFORE_CREATE_FILE_DBF, IdRes, 0);
        if (CreaTabella(Nome, GetListaCampiTabella(IdRes))) {
            // The outcome of the index is not part of the result: the table counts as created even
            // when CreaIndice returns false.
            if (GeneraIndice)
                CreaIndice(Nome);
            if (GeneraMessaggio)
                InviaEventoApp(MSG_AFTER_CREATE_FILE_DBF, IdRes, 0);
            Risultato = true;
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaTabella"),
                                  {QStringLiteral("IdRes: ") + QString::number(IdRes),
                                   QStringLiteral("Nome tabella: ") + Nome,
                                   QStringLiteral("Path alternativa: ") + PathAlternativa,
                                   QStringLiteral("Nome alternativo: ") + NomeAlternativo});
        Risultato = false;
    }
    // What a failed creation may have left is removed; a table that was there before stays.
    if (!Risultato && !EsistevaPrima && !Nome.isEmpty())
        EliminaTabella(Nome);
    return Risultato;
}

bool TUniDB::EliminaTabella(const QString& NomeTabella) {
    if (!FConnesso || !NomeValido(NomeTabella))
        return false;
    // A table that is not there counts as dropped, so callers can ask for the removal without
    // checking first.
    if (!EsisteTabella(NomeTabella, false))
        return true;
    const QString Nome = IsAllDigits(NomeTabella) ? u'[' + NomeTabella + u']' : NomeTabella;
    return EseguiSQL(QStringLiteral("drop table ") + Nome, {NomeTabella},
                     QStringLiteral("Elimina tabella: ") + NomeTabella, QString(), true);
}

bool TUniDB::EliminaRighe(const QString& NomeTabella) {
    if (!FConnesso || !NomeValido(NomeTabella))
        return false;
    // The dialect supplies the statement with a place for the table name, as the engines may empty
    // a table in different ways. The table itself stays.
    return EseguiSQL(DialettoSessione().Fatti().EliminaRighe.arg(NomeTabella), {NomeTabella},
                     QStringLiteral("Elimina righe: ") + NomeTabella, QString(), true);
}

bool TUniDB::RinominaTabella(const QString& NomeTabellaOld, const QString& NomeTabellaNew) {
    if (!FConnesso || !NomeValido(NomeTabellaOld) || !NomeValido(NomeTabellaNew))
        return false;
    // Both names are locked before the rename, the new one as well as the old. Without the locks
    // nothing is changed and the result is false.
    if (!StartLockTabelle({NomeTabellaNew, NomeTabellaOld},
                          QStringLiteral("Rinomina tabella: ") + NomeTabellaOld + QStringLiteral(" -> ") +
                              NomeTabellaNew,
                          false))
        return false;
    bool Risultato = false;
    try {
        Risultato = InTransazione([&] { return RinominaTabellaMotore(NomeTabellaOld, NomeTabellaNew); });
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("RinominaTabella"),
                                  {QStringLiteral("SQL: alter table ") + NomeTabellaOld +
                                   QStringLiteral(" rename to ") + NomeTabellaNew});
    }
    // The handler above does not throw again, so this line is reached after success, refusal and
    // error alike. Moving it into the try would leave both tables locked after an exception.
    EndLockTabelle({NomeTabellaOld, NomeTabellaNew});
    return Risultato;
}

// ---------------------------------------------------------------------------------------------
// Indexes

namespace {

// Steps shared by the index routines once the columns are known: drop the old index, create the
// new one, and say so when the engine refuses it.
bool RicreaIndice(TUniDB& Sessione, const QString& NomeTabella, bool Unico, const QString& Colonne) {
    // The old index must go first because the new one takes the same name. For a table T with a
    // unique key1 the statement comes to: create unique index T_idx on T (key1 asc).
    if (Sessione.EsisteIndice(NomeTabella) && !Sessione.EliminaIndice(NomeTabella))
        return false;
    // The engines have no clustered indexes: the order of the rows is the order of the key.
    const QString SQL = (Unico ? QStringLiteral(" create unique index ") : QStringLiteral(" create index ")) +
                        u' ' + TUniDB::CreaNomeIndice(NomeTabella) + QStringLiteral(" on ") + NomeTabella +
                        QStringLiteral(" (") + Colonne + QStringLiteral(");");
    if (Sessione.EseguiSQL(SQL, {NomeTabella}, QStringLiteral("Crea indice: ") + NomeTabella,
                           QStringLiteral("CreaIndice"), true))
        return true;
    Messaggio({QStringLiteral("Impossibile creare un indice per la tabella: ") + NomeTabella}, mtInformation);
    return false;
}

// The index a definition asks for: key1 and key2, a unique key1, or its first two columns.
bool CreaIndicePrincipale(TUniDB& Sessione, const TResInfo& Info, const QString& NomeTabella) {
    // Section 0 holds the settings of the table and sections 1 and 2 its first two columns. A
    // definition with a single column leaves Secondo empty, which the last case below allows for.
    const QString Primo = Info.GetSection(1);
    const QString Secondo = Info.SectionCount() > 2 ? Info.GetSection(2) : QString();
    // This test comes first, so a second column key2 gives a non-unique index on both columns
    // whatever the Index setting says.
    if (Secondo.compare(CampoKey2, Qt::CaseInsensitive) == 0)
        return RicreaIndice(Sessione, NomeTabella, false,
                            Primo + QStringLiteral(" asc, ") + Secondo + QStringLiteral(" asc"));
    // Without an Index setting the value is true, so key1 is unique by default. When it is false,
    // columns key1 and anno give the non-unique list: key1 asc, anno asc.
    if (Info.MemIniFile->ReadBool(Info.GetSection(0), QStringLiteral("Index"), true))
        return RicreaIndice(Sessione, NomeTabella, true, Primo + QStringLiteral(" asc"));
    return RicreaIndice(
        Sessione, NomeTabella, false,
        Primo + QStringLiteral(" asc") +
            (Secondo.isEmpty() ? QString() : QStringLiteral(", ") + Secondo + QStringLiteral(" asc")));
}

// The columns a definition marks "Indice=1", each indexed on its own ("<table>_<column>"): the
// columns other returns' rows are looked up by.
bool CreaIndiciColonne(TUniDB& Sessione, const TResInfo& Info, const QString& NomeTabella) {
    for (int i = 1; i < Info.SectionCount(); ++i) {
        const QString Colonna = Info.GetSection(i);
        if (!Info.MemIniFile->ReadBool(Colonna, QStringLiteral("Indice"), false))
            continue;
        // The joined name is checked again, since two valid parts can still form an invalid whole.
        // Because RicreaIndice replaces only the index ending in _idx, these stay in place on a
        // later run, and the statement's "if not exists" passes over them.
        const QString Nome = NomeTabella + u'_' + Colonna;
        if (!NomeIdentificatoreValido(Nome) ||
            !Sessione.EseguiSQL(QStringLiteral("create index if not exists ") + Nome + QStringLiteral(" on ") + NomeTabella +
                                    QStringLiteral(" (") + Colonna + u')',
                                QStringLiteral("CreaIndice"), true))
            return false;
    }
    return true;
}

bool CreaIndiceDaDefinizione(TUniDB& Sessione, const TResInfo& Info, const QString& NomeTabella) {
    // A definition whose first column is not key1 gets no index: one already there is dropped, and
    // the answer is false in either case.
    if (Info.SectionCount() < 2 || Info.GetSection(1).compare(CampoKey1, Qt::CaseInsensitive) != 0) {
        if (Sessione.EsisteIndice(NomeTabella) && !Sessione.EliminaIndice(NomeTabella))
            return false;
        return false;
    }
    // The main index comes first, and if it fails the single-column indexes are not attempted.
    return CreaIndicePrincipale(Sessione, Info, NomeTabella) && CreaIndiciColonne(Sessione, Info, NomeTabella);
}

} // namespace

// Creating, dropping and rebuilding all derive the index name here. With a different suffix, drop
// and rebuild would no longer find the indexes that existing databases already hold.
QString TUniDB::CreaNomeIndice(const QString& NomeTabella) {
    return NomeTabella + QStringLiteral("_idx");
}

bool TUniDB::EsisteIndice(const QString& NomeTabella) {
    if (!FConnesso)
        return false;
    try {
        // Any entry that IndiciTabella returns counts; its name is not compared here. A failed
        // read is reported and gives false, as if there were no index.
        return !IndiciTabella(NomeTabella).isEmpty();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EsisteIndice"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
        return false;
    }
}

bool TUniDB::EliminaIndice(const QString& NomeTabella) {
    if (!FConnesso)
        return false;
    // No index to drop is a success, so RicreaIndice and other callers stop only when a drop
    // really fails.
    if (!EsisteIndice(NomeTabella))
        return true;
    return EseguiSQL(QStringLiteral("drop index ") + CreaNomeIndice(NomeTabella),
                     QStringLiteral("EliminaIndice"), true);
}

bool TUniDB::RebuildIndice(const QString& NomeTabella) {
    if (!FConnesso)
        return false;
    // A table without an index needs no rebuilding and gives true.
    if (!EsisteIndice(NomeTabella))
        return true;
    return EseguiSQL(DialettoSessione().Fatti().RebuildIndice.arg(CreaNomeIndice(NomeTabella)),
                     QStringLiteral("Rebuild indice"), true);
}

bool TUniDB::CreaIndiceDaIdRes(int IdRes) {
    if (!FConnesso)
        return false;
    QString Nome;
    try {
        const TResInfo* Info = GetResInfo(IdRes, 1);
        if (!Info)
            return false;
        Nome = GetNomeTabellaDaIdRes(IdRes, 1);
        if (Nome.isEmpty())
            return false;
        return CreaIndiceDaDefinizione(*this, *Info, Nome);
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("CreaIndiceDaIdRes"),
            {QStringLiteral("Nome tabella: ") + Nome, QStringLiteral("IdRes: ") + QString::number(IdRes)});
        return false;
    }
}

bool TUniDB::CreaIndiceDaFileRes(const QString& NomeFileRes) {
    if (!FConnesso)
        return false;
    QString Nome;
    try {
        const TResInfo Info(NomeFileRes);
        Nome = Info.GetNomeTabella();
        if (Nome.isEmpty())
            return false;
        // A definition file whose table is not installed in this database is passed over as a
        // success, so that going through a set of files does not stop there.
        if (!EsisteTabella(Nome, false))
            return true;
        return CreaIndiceDaDefinizione(*this, Info, Nome);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaIndiceDaFileRes"),
                                  {QStringLiteral("Nome tabella: ") + Nome});
        return false;
    }
}

bool TUniDB::CreaIndice(const QString& NomeTabella) {
    if (!FConnesso || !NomeIdentificatoreValido(NomeTabella) || !EsisteTabella(NomeTabella, false))
        return false;
    const int IdRes = GetIdResDaNomeTabella(NomeTabella);
    // A table with a definition is indexed by it alone. The columns are examined below only for
    // tables that no resource describes.
    if (IdRes != -1)
        return CreaIndiceDaIdRes(IdRes);
    try {
        const QList<TDefCampo> Colonne = DescriviTabella(NomeTabella);
        if (Colonne.isEmpty())
            return false;
        const auto Ha = [&](QLatin1String Nome) {
            return std::any_of(Colonne.cbegin(), Colonne.cend(), [&](const TDefCampo& d) {
                return d.Nome.compare(Nome, Qt::CaseInsensitive) == 0;
            });
        };
        // Without a definition the index is never unique and goes by position. Columns key1, key2
        // and val give "key1 asc, key2 asc"; columns key1 and val give only "key1 asc", because
        // key2 is missing.
        QString Indice = Colonne[0].Nome + QStringLiteral(" asc");
        if (Ha(CampoKey1) && Ha(CampoKey2) && Colonne.size() > 1)
            Indice += QStringLiteral(", ") + Colonne[1].Nome + QStringLiteral(" asc");
        return RicreaIndice(*this, NomeTabella, false, Indice);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaIndice"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Column defaults

bool TUniDB::GetNumeroVincoliTabella(const QString& NomeTabella, int& NumeroVincoli) {
    if (!FConnesso)
        return false;
    try {
        // Counts the columns that have a default. NumeroVincoli is written only on success, so the
        // caller must look at the result before using it.
        NumeroVincoli = int(ColonneConDefault(NomeTabella).size());
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetNumeroVincoliTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("SQL: ")});
        return false;
    }
}

bool TUniDB::EliminaVincoliTabella(const QString& NomeTabella) {
    if (!FConnesso || !NomeValido(NomeTabella))
        return false;
    try {
        const QStringList Colonne = ColonneConDefault(NomeTabella);
        // Having no default to remove gives false, unlike CreaVincoliTabella, where having nothing
        // to add is a success.
        if (Colonne.isEmpty())
            return false;
        // One empty value for each column, in step with Colonne: an empty default is how
        // ImpostaDefaultColonne is asked to take the existing one away.
        QStringList Vuoti;
        for (int i = 0; i < Colonne.size(); ++i)
            Vuoti << QString();
        return InTransazione([&] { return ImpostaDefaultColonne(NomeTabella, Colonne, Vuoti); });
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("EliminaVincoliTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("SQL: ")});
        return false;
    }
}

bool TUniDB::CreaVincoliTabella(const QString& NomeTabella) {
    if (!FConnesso || !NomeValido(NomeTabella))
        return false;
    try {
        const TListaCampiDef Lista = GetListaCampiTabella(NomeTabella);
        if (Lista.isEmpty())
            return false;
        // Two parallel lists: the value at a position belongs to the column at the same position,
        // so they must always grow together.
        QStringList Colonne, Valori;
        for (const TCampoDef& c : Lista) {
            const TInfoTipoCampo* Info = InfoTipoCampo(c.Tipo);
            // An unknown type ends the routine while the lists are still being gathered, so no
            // column has been changed yet.
            if (!Info) {
                Messaggio({QStringLiteral("Nome funzione: CreaVincoliTabella"),
                           QStringLiteral("Nome tabella: ") + NomeTabella,
                           QStringLiteral("Nome campo: ") + c.Nome,
                           QStringLiteral("Tipo campo non trovato")},
                          mtInformation);
                return false;
            }
            if (!Info->Default.isEmpty()) {
                Colonne << c.Nome;
                Valori << Info->Default;
            }
        }
        // A table of dates only has no default to add: nothing to do is a success.
        if (Colonne.isEmpty())
            return true;
        // All the defaults are set in one transaction, so a failure on one column does not leave
        // the table with only part of them.
        return InTransazione([&] { return ImpostaDefaultColonne(NomeTabella, Colonne, Valori); });
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaVincoliTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("SQL: ")});
        return false;
    }
}
