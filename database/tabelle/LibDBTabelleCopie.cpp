// Copies between datasets and tables, temporary tables and in-memory tables of the session.
//
// Every copy that writes to the database runs in one transaction: a copy that fails leaves its
// destination as it was. The rows are loaded on the session's own connection, which also sees
// the session's local temporary tables, so no staging table is needed for them.

#include "database/definizioni/LibResUtils.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBValori.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibEccezioni.h"

namespace {

// Wraps one prepared insert as a component, so that LoadFromDataSet can hand it to
// ReExecuteDataSetOnError. The statement is kept as a copy while its parameters are replaced for
// each row through Testo(). The connection is a plain pointer that this class does not own, so an
// instance must not outlive the session's connection.
class TInserimento : public TUniComponente {
public:
    TInserimento(TUniConnection* Connessione, const TTestoSQL& Testo)
        : FConnessione(Connessione), FTesto(Testo) {}
    QString ClassName() const override { return QStringLiteral("TUniLoader"); }
    void EseguiAzione() override { FConnessione->EseguiPreparato(FTesto); }
    TTestoSQL& Testo() { return FTesto; }

private:
    TUniConnection* FConnessione;
    TTestoSQL FTesto;
};

// A null dataset gives false, because dynamic_cast on a null pointer yields null.
bool IsVirtuale(TDataSet* DataSet) {
    return dynamic_cast<TVirtualTable*>(DataSet) != nullptr;
}

// Removes the last Quante rows (those a failed copy appended to an in-memory table).
void TogliUltime(TDataSet* DataSet, int Quante) {
    // Right only while the rows to remove are the last ones. Last() is repeated before each
    // Delete() because a deletion moves the cursor. The IsEmpty() test ends the loop early if
    // fewer than Quante rows are left.
    for (int i = 0; i < Quante && !DataSet->IsEmpty(); ++i) {
        DataSet->Last();
        DataSet->Delete();
    }
}

} // namespace

// Appends the source rows one at a time through the destination dataset. A row that fails stops
// the copy and turns the result to false; the rows already posted are then undone in a way that
// depends on the kind of destination. The source cursor is not put back where it was.
bool TUniDB::CopiaDataSet(TDataSet* DataSetSrc, TDataSet* DataSetDest,
                          const TProgressCallBack& ProgressCallBack) {
    if (!FConnesso || !DataSetSrc || !DataSetDest)
        return false;
    bool Risultato = false;
    // Decides both how the copy runs and how it is undone: an in-memory table has no database
    // transaction, so its rows must be counted and deleted by hand.
    const bool Virtuale = IsVirtuale(DataSetDest);
    int Aggiunte = 0;
    try {
        const QString Testo = QStringLiteral("Copia dati in corso...: da ") +
                              GetNomeTabellaFromDataSet(DataSetSrc) + QStringLiteral(" a ") +
                              GetNomeTabellaFromDataSet(DataSetDest);
        const auto Copia = [&] {
            DataSetSrc->First();
            // The count is read once and drives the loop. An empty source gives n = 0, so nothing
            // is copied and the result is still true.
            const int n = DataSetSrc->RecordCount();
            for (int k = 1; k <= n; ++k, DataSetSrc->Next()) {
                // Progress is reported every 50 rows, before row k is copied: with n = 120 the
                // callback runs at k = 50 and k = 100.
                if (k % 50 == 0 && ProgressCallBack)
                    ProgressCallBack(Testo, k, n);
                try {
                    AccodaCopiaRecord(DataSetSrc, DataSetDest);
                    DataSetDest->Post();
                    // Counted after Post() has succeeded, so Aggiunte never includes the row that
                    // failed and TogliUltime cannot remove a row that was there before.
                    ++Aggiunte;
                } catch (...) {
                    // A failed Post() can leave the new row pending. It is cancelled so that the
                    // dataset is out of insert state before the clean-up below.
                    if (DataSetDest->State() == dsInserimento)
                        DataSetDest->Cancel();
                    SegnalaEccezioneParametri(
                        QStringLiteral("CopiaDataSet"),
                        {QStringLiteral("Nome tabella src: ") + GetSQLFromDataSet(DataSetSrc),
                         QStringLiteral("Nome tabella dst: ") + GetSQLFromDataSet(DataSetDest)});
                    // The error has been reported here, so the failure travels on as false,
                    // through InTransazione or directly, and not as an exception.
                    return false;
                }
            }
            return true;
        };
        Risultato = Virtuale ? Copia() : InTransazione(Copia);
    } catch (...) {
        // Reached by errors outside the handling of a single row, such as moving through the
        // source or running the transaction itself.
        SegnalaEccezioneParametri(QStringLiteral("CopiaDataSet"),
                                  {QStringLiteral("DataSet source: ") + GetSQLFromDataSet(DataSetSrc),
                                   QStringLiteral("DataSet dest: ") + GetSQLFromDataSet(DataSetDest)});
        Risultato = false;
    }
    if (!Risultato && Aggiunte > 0) {
        // The destination goes back to what it was: the rolled back rows leave the dataset too.
        try {
            // The refresh is skipped while a transaction is still open, which is the case when
            // this copy ran inside a caller's own transaction that has yet to end.
            if (Virtuale)
                TogliUltime(DataSetDest, Aggiunte);
            else if (!FConnessione->InTransaction())
                DataSetDest->Refresh();
        } catch (...) {
            // A failed clean-up is reported but not thrown; the result is already false.
            SegnalaEccezione(QStringLiteral("CopiaDataSet"));
        }
    }
    // The empty text with 0, 0 is sent on success and on failure alike, so a callback can take it
    // as the end of the copy.
    if (ProgressCallBack)
        ProgressCallBack(QString(), 0, 0);
    return Risultato;
}

bool TUniDB::ImportaTabella(const QString& NomeTabellaDest, TDataSet* DataSetSrc,
                            const TProgressCallBack& ProgressCallBack) {
    if (!FConnesso || !DataSetSrc)
        return false;
    try {
        // The destination is opened as a dataset over its whole content, and CopiaDataSet appends
        // through it. Q stays in scope until the copy has returned.
        const TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + NomeTabellaDest), this);
        return Q && CopiaDataSet(DataSetSrc, Q, ProgressCallBack);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ImportaTabella"),
                                  {QStringLiteral("Nome tabella dest: ") + NomeTabellaDest});
        return false;
    }
}

bool TUniDB::ImportaTabella(const QString& NomeTabellaDest, const QString& NomeTabellaSrc,
                            const TProgressCallBack& ProgressCallBack) {
    // The source query is opened first and must stay open during the call below, which reads its
    // rows while the other overload opens the destination.
    const TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + NomeTabellaSrc), this);
    return Q && ImportaTabella(NomeTabellaDest, Q, ProgressCallBack);
}

// Loads rows with a parameterised insert instead of a destination dataset. Columns and fields are
// paired by position, so their names may differ but their order must agree.
bool TUniDB::LoadFromDataSet(const QString& NomeTabellaDest, TDataSet* DataSet) {
    if (!FConnesso || !DataSet)
        return false;
    try {
        const QList<TDefCampo> Colonne = DescriviTabella(NomeTabellaDest);
        // The shorter side decides. With 5 columns and 3 fields, the insert names the first 3
        // columns and leaves the other 2 to the database; with 5 columns and 7 fields, the last 2
        // fields are ignored.
        const int n = int(qMin(Colonne.size(), qsizetype(DataSet->FieldCount())));
        if (n == 0)
            return false;
        // Columns by position, as a bulk load fills them.
        QStringList Nomi, Segnaposti;
        for (int i = 0; i < n; ++i) {
            Nomi << Colonne[i].Nome;
            Segnaposti << QStringLiteral("''");
        }
        // The text is analysed once, before the loop. It holds a single statement, hence front(),
        // with one placeholder per column in the same order as the values collected for each row.
        const std::vector<TTestoSQL> Parti =
            AnalizzaTestoSQL(QStringLiteral("insert into ") + NomeTabellaDest + QStringLiteral(" (") +
                             Nomi.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                             Segnaposti.join(QStringLiteral(", ")) + u')');
        TInserimento Inserimento(FConnessione.get(), Parti.front());
        return InTransazione([&] {
            // The caller's position is remembered because the loop runs the cursor to the end. It
            // is restored after the last row, and only if there was a current row.
            const int Posizione = DataSet->RecNo();
            for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
                QVariantList Valori;
                for (int i = 0; i < n; ++i)
                    Valori << DataSet->Fields(i)->Value();
                // Replaces the whole parameter list, so no value of the previous row can remain.
                Inserimento.Testo().Parametri = Valori;
                ReExecuteDataSetOnError(&Inserimento);
            }
            if (Posizione > 0)
                DataSet->SetRecNo(Posizione);
            return true;
        });
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LoadFromDataSet"),
                                  {QStringLiteral("Nome tabella src: ") + GetNomeTabellaFromDataSet(DataSet),
                                   QStringLiteral("Nome tabella dest: ") + NomeTabellaDest,
                                   QStringLiteral("SQL: ") + GetSQLFromDataSet(DataSet)});
        return false;
    }
}

// Adds the source rows to the destination, creating it from the source if it does not exist. Rows
// already in the destination stay. Both names are checked first because they are joined into the
// SQL text.
bool TUniDB::CopiaTabella(const QString& NomeTabellaSource, const QString& NomeTabellaDest) {
    if (!FConnesso || !NomeIdentificatoreValido(NomeTabellaSource) ||
        !NomeIdentificatoreValido(NomeTabellaDest))
        return false;
    if (!EsisteTabella(NomeTabellaDest, false) && !CreaTabella(NomeTabellaDest, NomeTabellaSource))
        return false;
    // No column list is given, so both tables must have the same number of columns in the same
    // order.
    return EseguiSQL(QStringLiteral("insert into ") + NomeTabellaDest + QStringLiteral(" select * from ") +
                         NomeTabellaSource,
                     {NomeTabellaDest, NomeTabellaSource}, QStringLiteral("Copia tabella in corso..."),
                     QString(), true);
}

// batAppend adds to the table, creating it if needed; batCopy replaces it. Any other mode is
// refused before the database is touched.
bool TUniDB::CopiaTabella(TDataSet* DataSetSrc, const QString& NomeTabellaDest, TBatchMode Mode) {
    if (!FConnesso || !DataSetSrc)
        return false;
    if (Mode != batAppend && Mode != batCopy) {
        Messaggio({QStringLiteral("CopiaTabella"), QStringLiteral("Parametro <> da (batCopy, batAppend)")},
                  mtInformation);
        return false;
    }
    if (!NomeIdentificatoreValido(NomeTabellaDest))
        return false;
    try {
        // Dropping, creating and loading happen together: the old table is gone only once the
        // new rows are in.
        return InTransazione([&] {
            // For batCopy to a name not yet in use, EliminaTabella has to return true when there
            // is nothing to drop.
            if (Mode == batCopy && !EliminaTabella(NomeTabellaDest))
                return false;
            if (!EsisteTabella(NomeTabellaDest, false) && !CreaTabella(NomeTabellaDest, DataSetSrc))
                return false;
            // LoadFromDataSet starts its own InTransazione inside this one, so InTransazione must
            // keep accepting nested calls. It also catches its own exceptions, so a failed load
            // arrives here as false and becomes the result of the outer transaction.
            return LoadFromDataSet(NomeTabellaDest, DataSetSrc);
        });
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("CopiaTabella"),
            {QStringLiteral("Nome tabella src: ") + GetNomeTabellaFromDataSet(DataSetSrc),
             QStringLiteral("Nome tabella dst: ") + NomeTabellaDest, QStringLiteral("Nome tabella glb: "),
             QStringLiteral("DataSet: ") + GetSQLFromDataSet(DataSetSrc)});
        return false;
    }
}

bool TUniDB::CreaTabellaTemp(const QString& NomeTabellaTemp, const TListaCampiDef& ListaCampi) {
    if (!FConnesso)
        return false;
    if (!IsTabellaTemporanea(NomeTabellaTemp)) {
        Messaggio({QStringLiteral("Nome tabella temporanea non valido"), NomeTabellaTemp}, mtError);
        return false;
    }
    try {
        // An existing temporary table of the same name is dropped with its rows; if the drop
        // fails, nothing is created.
        return EliminaTabella(NomeTabellaTemp) && CreaTabella(NomeTabellaTemp, ListaCampi);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaTabellaTemp"),
                                  {QStringLiteral("Nome tabella temporanea: ") + NomeTabellaTemp});
        return false;
    }
}

namespace {

bool NomeTemporaneoValido(const TUniDB& Sessione, const QString& Nome) {
    if (Sessione.IsTabellaTemporanea(Nome))
        return true;
    Messaggio({QStringLiteral("Nome tabella temporanea non valido (Es.: # + Nome tabella)"), Nome}, mtError);
    return false;
}

} // namespace

bool TUniDB::CreaTabellaTemp(TDataSet* DataSet, const QString& NomeTabellaTemp, TBatchMode Mode,
                             bool SoloStruttura) {
    // The name is checked here because CopiaTabella accepts ordinary table names too, and with
    // batCopy would drop the table it is given.
    if (!FConnesso || !NomeTemporaneoValido(*this, NomeTabellaTemp))
        return false;
    if (!SoloStruttura)
        return CopiaTabella(DataSet, NomeTabellaTemp, Mode);
    // Mode has no effect on this path: the table is always dropped and created again, empty. An
    // empty field list counts as failure, before the old table is dropped.
    const TListaCampiDef Lista = GetListaCampiTabella(DataSet);
    return !Lista.isEmpty() && CreaTabellaTemp(NomeTabellaTemp, Lista);
}

bool TUniDB::CreaTabellaTemp(const QString& NomeTabellaSource, const QString& NomeTabellaTemp,
                             bool SoloStruttura) {
    if (!FConnesso || !NomeTemporaneoValido(*this, NomeTabellaTemp))
        return false;
    // With rows, an existing temporary table is added to, not replaced: copying a 10-row source
    // twice leaves 20 rows. The structure-only path below drops it first.
    if (!SoloStruttura)
        return CopiaTabella(NomeTabellaSource, NomeTabellaTemp);
    const TListaCampiDef Lista = GetListaCampiTabella(NomeTabellaSource);
    return !Lista.isEmpty() && CreaTabellaTemp(NomeTabellaTemp, Lista);
}

// ---------------------------------------------------------------------------------------------
// In-memory tables

TVirtualTable* TUniDB::CreaTabellaVirtuale() {
    if (!FConnesso)
        return nullptr;
    try {
        auto* V = new TVirtualTable();
        // Set before the table is handed out, so that new rows get their starting values from
        // HandleOnNewRecord.
        V->SetOnNewRecord(&TUniDB::HandleOnNewRecord);
        V->CreaColonne({});
        AggiungiElemento(V, false);
        return V;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CreaTabellaVirtuale"));
        return nullptr;
    }
}

TVirtualTable* TUniDB::CreaTabellaVirtuale(const TListaCampiDef& ListaCampi) {
    // V holds the table until Rilascia(), so that leaving early does not leave a half-built table
    // open in the session.
    TTabellaVirtualeAperta V(CreaTabellaVirtuale(), this);
    if (!V)
        return nullptr;
    QList<TDefCampo> Definizioni;
    for (const TCampoDef& Campo : ListaCampi) {
        const TDefCampo d = DefinizioneCampo(Campo);
        // One field without a usable type refuses the whole table; the columns are created after
        // every field has been translated.
        if (d.Tipo == tdSconosciuto) {
            V.Chiudi();
            Messaggio({QStringLiteral("Nome funzione: CreaTabellaVirtuale"),
                       QStringLiteral("Nome campo: ") + Campo.Nome,
                       QStringLiteral("Tipo campo: ") + QString::number(int(Campo.Tipo)),
                       QStringLiteral("Len: ") + QString::number(Campo.Size)},
                      mtError);
            return nullptr;
        }
        Definizioni << d;
    }
    V->CreaColonne(Definizioni);
    V->SetSolaLettura(false);
    // Hands the table over to the caller; from here V no longer closes it.
    return V.Rilascia();
}

// The copy of a dataset into an in-memory table is in LibDBDataSet.cpp, where the rows are known.

TVirtualTable* TUniDB::CreaTabellaVirtuale(const QString& NomeTabellaSource, bool SoloStruttura) {
    if (!FConnesso || !NomeIdentificatoreValido(NomeTabellaSource) ||
        !EsisteTabella(NomeTabellaSource, false))
        return nullptr;
    // The condition 1=0 is never true, so the query returns the columns without any row.
    const TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + NomeTabellaSource +
                                     (SoloStruttura ? QStringLiteral(" where 1=0") : QString())),
                         this);
    return Q ? CreaTabellaVirtuale(Q, SoloStruttura) : nullptr;
}

TVirtualTable* TUniDB::CreaTabellaVirtuale(int IdRes, bool SoloStruttura) {
    if (!FConnesso)
        return nullptr;
    try {
        // The structure comes from the resource's field list, without querying a table; the rows
        // need the table name, looked up below.
        if (SoloStruttura) {
            const TListaCampiDef Lista = GetListaCampiTabella(IdRes);
            return Lista.isEmpty() ? nullptr : CreaTabellaVirtuale(Lista);
        }
        const QString Nome = GetNomeTabellaDaIdRes(IdRes, 1);
        // The second argument matters: a QString alone would match the overload that takes SQL
        // text.
        return Nome.isEmpty() ? nullptr : CreaTabellaVirtuale(Nome, false);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("CreaTabellaVirtuale"),
                                  {QStringLiteral("IdRes: ") + QString::number(IdRes)});
        return nullptr;
    }
}

TVirtualTable* TUniDB::CreaTabellaVirtuale(const QString& SQL) {
    const TQueryAperta Q(EseguiQuery(SQL), this);
    return Q ? CreaTabellaVirtuale(Q, false) : nullptr;
}

bool TUniDB::AggiungiCampoTabellaVirtuale(TDataSet* DataSet, const QString& NomeCampo, TTipoCampo TipoCampo,
                                          int Len) {
    // An unsupported type is not checked here: it arrives as tdSconosciuto and is refused by the
    // overload below.
    return AggiungiCampoTabellaVirtuale(DataSet, DefinizioneCampo(TCampoDef{NomeCampo, TipoCampo, Len}));
}

bool TUniDB::AggiungiCampoTabellaVirtuale(TDataSet* DataSet, const TDefCampo& Nuovo) {
    auto* V = dynamic_cast<TVirtualTable*>(DataSet);
    if (!V || !FConnesso)
        return false;
    try {
        // Thrown and not returned, so that the catch below reports it together with the field
        // name.
        if (Nuovo.Tipo == tdSconosciuto)
            throw EUniError(QStringLiteral("Tipo campo non valido"));
        // The rows are kept: read, the columns defined again, the rows put back.
        QList<QVector<QVariant>> Righe;
        const bool Aperta = V->Active();
        if (Aperta)
            for (V->First(); !V->Eof(); V->Next()) {
                QVector<QVariant> Riga;
                for (int i = 0; i < V->FieldCount(); ++i)
                    Riga << V->Fields(i)->Value();
                Righe << Riga;
            }
        QList<TDefCampo> Definizioni = V->DefinizioniCampi();
        // The new column goes last, so the old ones keep their indexes: with 3 columns it gets
        // index 3, and values 0 to 2 of each saved row go back where they were.
        Definizioni << Nuovo;
        V->CreaColonne(Definizioni);
        for (const QVector<QVariant>& Riga : Righe) {
            V->Append();
            // Covers the old columns only, as Riga was read before the change. The new column
            // keeps whatever Append() gave it.
            for (int i = 0; i < Riga.size(); ++i)
                V->ImpostaValoreCorrente(i, Riga[i]);
            V->Post();
        }
        // CreaColonne leaves the table open, so one that was closed on entry is closed again. An
        // open one ends on its first row, not on the row where the caller was.
        if (!Aperta)
            V->Close();
        else
            V->First();
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AggiungiCampoTabellaVirtuale"),
                                  {QStringLiteral("Nome campo: ") + Nuovo.Nome});
        return false;
    }
}

// Runs on a new row before its real values are written, so a copy overwrites what is set here.
void TUniDB::HandleOnNewRecord(TDataSet* DataSet) {
    if (!DataSet)
        return;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TCampo* Campo = DataSet->Fields(i);
        switch (Campo->DataType()) {
        // Decimal fields start from a number, not from text as in the default case.
        case tdBCD:
        case tdFMTBcd:
            Campo->SetValue(0.0);
            break;
        // Memo fields are left as the new row has them.
        case tdMemo:
            break;
        default:
            Campo->SetAsString(QString());
            break;
        }
    }
}
