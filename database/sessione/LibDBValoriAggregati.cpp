// Aggregates, copies of fields and records, the global wrappers of the session's table
// operations, and the re-packing of the element numbers of repeated rows.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibWaitForm.h"
#include "platform/Ambiente.h"

// ---------------------------------------------------------------------------------------------
// Aggregates

namespace {

// Builds and runs "select Funzione(NomeCampo) from NomeTabella", with the optional condition, and
// returns the single value it yields. Names and condition go into the statement as they are given.
// SoloConRighe makes a result without rows return Default before any field is read.
QVariant Aggregato(const QString& Funzione, const QString& NomeTabella, const QString& NomeCampo,
                   const QString& Where, const QVariant& Default, bool SoloConRighe) {
    QString SQL = QStringLiteral("select ") + Funzione + u'(' + NomeCampo + QStringLiteral(") from ") +
                  NomeTabella + u' ';
    if (!Where.isEmpty())
        SQL += QStringLiteral("where ") + Where;
    TQueryAperta Q(EseguiQuery(SQL));
    // A query that could not be opened gives Default, so the caller cannot tell a failure from a
    // missing value by the result alone.
    if (!Q)
        return Default;
    if (SoloConRighe && Q->IsEmpty())
        return Default;
    // The aggregate column is given no alias, so it is read by position: field 1 of record 1. A
    // null aggregate falls back to Default inside the reader.
    return GetValoreCampo(Q, 1, 1, Default, true, varVariant);
}

} // namespace

QVariant EseguiSQLCount(const QString& NomeTabella, const QString& NomeCampo, const QString& Where,
                        const QVariant& Default) {
    // In SQL a count over no rows is 0 and not null, so an empty table gives 0, while Default
    // covers the query that could not be opened.
    return Aggregato(QStringLiteral("count"), NomeTabella, NomeCampo, Where, Default, false);
}

QVariant EseguiSQLSumCampo(const QString& NomeTabella, const QString& NomeCampo, const QString& Where,
                           const QVariant& Default) {
    // In SQL a sum over no rows, or over nulls only, is null: the caller then gets Default, so
    // pass 0 to have a total that can be added up directly.
    return Aggregato(QStringLiteral("sum"), NomeTabella, NomeCampo, Where, Default, false);
}

QVariant EseguiSQLMax(const QString& NomeTabella, const QString& NomeCampo, const QString& Where,
                      const QVariant& Default) {
    return Aggregato(QStringLiteral("max"), NomeTabella, NomeCampo, Where, Default, true);
}

// Sums several columns with one statement. The caller sizes Risultati beforehand, one place for
// each name in NomeCampi, and the totals come back in the same order.
bool EseguiSQLSum(const QString& NomeTabella, const QStringList& NomeCampi, QVariantList& Risultati,
                  const QString& Where) {
    // The old contents are cleared before any check, so that a caller who ignores a false result
    // finds nulls and not the totals of an earlier call.
    for (QVariant& v : Risultati)
        v = QVariant();
    if (NomeCampi.size() != Risultati.size()) {
        Messaggio({QStringLiteral("Funzione: EseguiSQLSum"), QStringLiteral("Size campi <> Size Risultato"),
                   QStringLiteral("Nome tabella: ") + NomeTabella,
                   QStringLiteral("Nome campi: ") + NomeCampi.join(QStringLiteral("\r\n"))},
                  mtError);
        return false;
    }
    QStringList Termini;
    for (const QString& Nome : NomeCampi)
        Termini << QStringLiteral("sum(") + Nome + u')';
    QString SQL =
        QStringLiteral("select ") + Termini.join(u',') + QStringLiteral(" from ") + NomeTabella + u' ';
    if (!Where.isEmpty())
        SQL += QStringLiteral("where ") + Where;
    TQueryAperta Q(EseguiQuery(SQL));
    if (!Q)
        return false;
    // Columns are numbered from 1 and the list from 0, hence i + 1: with two fields, Risultati[0]
    // takes column 1 and Risultati[1] column 2. The default passed is the null set above, so a sum
    // without values stays null.
    for (int i = 0; i < Risultati.size(); ++i)
        Risultati[i] = GetValoreCampo(Q, 1, i + 1, Risultati[i], true, varVariant);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Copies of fields and records

bool CopiaCampiComuni(TDataSet* Source, TDataSet* Dest, bool ShowError) {
    // Dest must already be in edit or insert state, since the values are assigned to its current
    // record and nothing is posted here; posting or cancelling is up to the caller.
    if (!Source || !Dest)
        return false;
    bool Risultato = true;
    // The loop runs over Dest's fields: a field that only Source has is ignored, and one that only
    // Dest has keeps its value.
    for (int i = 0; i < Dest->FieldCount(); ++i) {
        const TCampo* Campo = Dest->Fields(i);
        const TCampo* Origine = Source->FindField(Campo->FieldName());
        // A field that refuses its value makes the result false but does not stop the others from
        // being copied. A caller that must not post a partial record has to check the result, as
        // RicompattaElementi does.
        if (Origine && !SetValoreCampo(Dest, {Campo->FieldName()}, {Origine->Value()}, ShowError))
            Risultato = false;
    }
    return Risultato;
}

namespace {

// Drops a record left half-written by an exception. The state is checked first, so it can be
// called from a catch block whether or not the failure came between Append and Post.
void Annulla(TDataSet* DataSet) {
    if (DataSet && (DataSet->State() == dsInserimento || DataSet->State() == dsModifica))
        DataSet->Cancel();
}

// Puts the cursor back on a position noted earlier. The position is a record number and not a key,
// and it is skipped when it is 0 or less or beyond the present number of records.
void TornaAl(TDataSet* DataSet, int RecNo) {
    if (DataSet && DataSet->Active() && RecNo > 0 && RecNo <= DataSet->RecordCount())
        DataSet->SetRecNo(RecNo);
}

} // namespace

// Copies the records of Source whose key is Key1Source to Dest under Key1Dest, one Append and Post
// at a time. It opens no transaction: if a record fails, the copy stops and those already posted
// are not undone here.
bool CopiaRecords(const QString& Key1Source, TDataSet* Source, const QString& Key1Dest, TDataSet* Dest,
                  const TCallBackCopiaRecords& CallBack) {
    if (!SessioneConnessa() || !Source || !Dest)
        return false;
    // Both cursors move during the copy, so their positions are noted here and restored at the
    // end, after a failure too.
    const int SegnoSource = Source->RecNo();
    const int SegnoDest = Dest->RecNo();
    bool Risultato = true;
    try {
        Source->First();
        // The number of rows is read once, before anything is appended, so the loop has a fixed
        // length. A continue inside it still runs Source->Next().
        const int n = Source->RecordCount();
        for (int k = 0; k < n; ++k, Source->Next()) {
            if (CallBack) {
                // The callback is asked before the key is compared, so it also sees the records of
                // other keys. An answer of -1 ends the loop with the result still true: a stop
                // asked for by the callback is not a failure.
                const int Risposta = CallBack(Key1Source, Source, Key1Dest, Dest);
                if (Risposta == -1)
                    break;
                if (Risposta == 1)
                    continue;
            }
            const TCampo* Key1 = Source->FindField(CampoKey1);
            // The key is compared ignoring case. The whole of Source is scanned, so it need not be
            // filtered or sorted by key.
            if (!Key1 || Key1->AsString().compare(Key1Source, Qt::CaseInsensitive) != 0)
                continue;
            AccodaCopiaRecord(Source, Dest);
            // The copy has also brought over the key of the source, so Key1Dest must be written
            // after it and before Post; otherwise the new record would be posted under the old
            // key.
            TCampo* Key1Destinazione = Dest->FindField(CampoKey1);
            // Without a key field in Dest the record cannot be assigned to Key1Dest, so the
            // appended row is cancelled and not posted.
            if (!Key1Destinazione) {
                Dest->Cancel();
                continue;
            }
            Key1Destinazione->SetAsString(Key1Dest);
            Dest->Post();
        }
    } catch (...) {
        // The pending record is cancelled before the cursors are restored below, so that moving
        // Dest does not start from a record still being inserted.
        Annulla(Dest);
        SegnalaEccezioneParametri(QStringLiteral("CopiaRecords"),
                                  {QStringLiteral("Valore campo chiave source = ") + Key1Source,
                                   QStringLiteral("Valore campo chiave dest = ") + Key1Dest,
                                   QStringLiteral("Nome tabella source: ") + NomeTabellaDataSet(Source),
                                   QStringLiteral("Nome tabella dest: ") + NomeTabellaDataSet(Dest)});
        Risultato = false;
    }
    TornaAl(Source, SegnoSource);
    TornaAl(Dest, SegnoDest);
    return Risultato;
}

bool CopiaRecord(TDataSet* Source, const QStringList& CampiChiave, const QVariantList& ValoriChiave,
                 TDataSet* Dest, quint8 Modo) {
    // Builds the lines shown to the user, shared by the two checks and by the catch block. Motivo
    // is always the second line, and the catch block relies on that position.
    const auto Righe = [&](const QString& Motivo) {
        return QStringList{QStringLiteral("Funzione: CopiaRecord"),
                           Motivo,
                           QStringLiteral("DataSet source: ") + NomeTabellaDataSet(Source),
                           QStringLiteral("Nome campo chiave: ") + CampiChiave.join(QStringLiteral("\r\n")),
                           QStringLiteral("Valore campo chiave: ") + RigaValori(ValoriChiave),
                           QStringLiteral("DataSet dest: ") + NomeTabellaDataSet(Dest)};
    };
    // In Qt a null QString equals an empty one, so contains(QString()) finds any blank name in the
    // list.
    if (CampiChiave.isEmpty() || CampiChiave.contains(QString())) {
        Messaggio(Righe(QStringLiteral("Nome campo chiave non assegnato")), mtInformation);
        return false;
    }
    // A blank key value is refused before the search, since it would not identify a record. The
    // test is on the text form, so null and an empty string are both refused.
    for (const QVariant& v : ValoriChiave)
        if (TestoValore(v).isEmpty()) {
            Messaggio(Righe(QStringLiteral("Valore campo chiave non assegnato")), mtInformation);
            return false;
        }
    if (!Source || !Dest)
        return false;
    try {
        Dest->First();
        if (!Dest->Locate(CampiChiave, ValoriChiave, true)) {
            // Modo 0 only concerns records that exist already, so not finding one is a success
            // with nothing written. With any other Modo the missing record is appended.
            if (Modo == 0)
                return true;
            // A field that cannot take its value fails the copy: nothing is posted without it.
            AccodaCopiaRecord(Source, Dest);
            Dest->Post();
            return true;
        }
        if (Modo != 1)
            Dest->Edit();
        return true;
    } catch (...) {
        Annulla(Dest);
        // The first two lines, function name and reason, are dropped: the name is passed as its
        // own argument and the reason is empty here.
        SegnalaEccezioneParametri(QStringLiteral("CopiaRecord"), Righe(QString()).mid(2));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Wrappers over the session

bool CopiaDataSet(TDataSet* DataSetSrc, TDataSet* DataSetDest, const TProgressCallBack& ProgressCallBack) {
    // The wrappers from here on can be called without a session object: depending on their type
    // they return false, nullptr, 0 or an empty list. The same result can therefore mean either a
    // missing session or a negative answer.
    return UniDB && UniDB->CopiaDataSet(DataSetSrc, DataSetDest, ProgressCallBack);
}

bool ImportaTabella(const QString& NomeTabellaDest, TDataSet* DataSetSrc,
                    const TProgressCallBack& ProgressCallBack) {
    // SessioneConnessa() has to come first: the && keeps UniDB from being used when there is no
    // connected session.
    return SessioneConnessa() &&
           UniDB->ImportaTabella(NormalizzaNomeTabella(NomeTabellaDest), DataSetSrc, ProgressCallBack);
}

bool CopiaTabella(const QString& NomeTabellaSource, const QString& NomeTabellaDest) {
    return UniDB && UniDB->CopiaTabella(NormalizzaNomeTabella(NomeTabellaSource),
                                        NormalizzaNomeTabella(NomeTabellaDest));
}

bool CopiaDataSetInTabella(TDataSet* DataSetSrc, const QString& NomeTabellaDest, TBatchMode Mode) {
    // This calls the overload of CopiaTabella that takes a dataset as its source, so only the
    // destination name is normalized.
    return UniDB && UniDB->CopiaTabella(DataSetSrc, NormalizzaNomeTabella(NomeTabellaDest), Mode);
}

bool CreaTabellaTemp(const QString& NomeTabellaTemp, const TListaCampiDef& ListaCampi) {
    return UniDB && UniDB->CreaTabellaTemp(NomeTabellaTemp, ListaCampi);
}

bool CreaTabellaTempDaDataSet(TDataSet* DataSet, const QString& NomeTabellaTemp, TBatchMode Mode,
                              bool SoloStruttura) {
    return UniDB &&
           UniDB->CreaTabellaTemp(DataSet, NormalizzaNomeTabella(NomeTabellaTemp), Mode, SoloStruttura);
}

TVirtualTable* CreaTabellaVirtuale(const TListaCampiDef& ListaCampi) {
    // A null pointer is returned without a session, so the result must be tested before it is
    // used; the two functions below follow the same rule.
    return UniDB ? UniDB->CreaTabellaVirtuale(ListaCampi) : nullptr;
}

TVirtualTable* CreaTabellaVirtualeDaDataSet(TDataSet* DataSet, bool SoloStruttura) {
    return UniDB ? UniDB->CreaTabellaVirtuale(DataSet, SoloStruttura) : nullptr;
}

TVirtualTable* CreaTabellaVirtualeDaTabella(const QString& NomeTabellaSource, bool SoloStruttura) {
    return UniDB ? UniDB->CreaTabellaVirtuale(NormalizzaNomeTabella(NomeTabellaSource), SoloStruttura)
                 : nullptr;
}

bool EsisteIndice(const QString& NomeTabella) {
    return UniDB && UniDB->EsisteIndice(NormalizzaNomeTabella(NomeTabella));
}
bool CreaIndice(const QString& NomeTabella) {
    return UniDB && UniDB->CreaIndice(NormalizzaNomeTabella(NomeTabella));
}
bool CreaIndiceDaFileRes(const QString& NomeFileRes) {
    return UniDB && UniDB->CreaIndiceDaFileRes(NomeFileRes);
}
bool RebuildIndice(const QString& NomeTabella) {
    return UniDB && UniDB->RebuildIndice(NormalizzaNomeTabella(NomeTabella));
}
TListaCampiDef CreaListaCampi(const TListaCampiDef& CampiDef) {
    // A static function of the class: it works without a session, as do ParadoxToTipoCampo and
    // EsisteCampoLista.
    return TUniDB::CreaListaCampi(CampiDef);
}
TListaCampiDef GetListaCampiDaFileRes(const TIniFile& FileRes) {
    // Picks the session's overload that reads the definitions from an ini file; the function
    // below, under the session's own name, reads them from a table.
    return UniDB ? UniDB->GetListaCampiTabella(FileRes) : TListaCampiDef();
}
TListaCampiDef GetListaCampiTabella(const QString& NomeTabella) {
    return UniDB ? UniDB->GetListaCampiTabella(NormalizzaNomeTabella(NomeTabella)) : TListaCampiDef();
}
TTipoCampo ParadoxToTipoCampo(QChar TipoCampo) {
    return TUniDB::ParadoxToTipoCampo(TipoCampo);
}
bool EsisteCampoLista(const TListaCampiDef& ListaCampi, const QStringList& NomeCampo) {
    return TUniDB::EsisteCampo(ListaCampi, NomeCampo);
}
bool EsisteCampo(const QString& NomeTabella, const QStringList& NomeCampo) {
    return UniDB && UniDB->EsisteCampo(NomeTabella, NomeCampo);
}
std::unique_ptr<QStringList> GetListaNomeCampi(const QString& NomeTabella) {
    // Without a session the pointer is null, which is different from an empty list: test it before
    // dereferencing.
    return UniDB ? UniDB->GetListaNomeCampi(NormalizzaNomeTabella(NomeTabella)) : nullptr;
}
int GetNumeroUtentiConnessi(const QString& ExeName) {
    return UniDB ? UniDB->GetNumeroUtentiConnessi(ExeName) : 0;
}
TListaUtentiConnessi GetListaUtentiConnessi() {
    return UniDB ? UniDB->GetListaUtentiConnessi() : TListaUtentiConnessi();
}
TListaUtentiConnessi GetListaUtentiRimasti() {
    // Without a session the list is empty and nothing is thrown, so an empty list does not by
    // itself prove that the users were looked up.
    return UniDB ? UniDB->GetListaUtentiRimasti() : TListaUtentiConnessi();
}
bool GetNumeroVincoliTabella(const QString& NomeTabella, int& NumeroVincoli) {
    return SessioneConnessa() && UniDB->GetNumeroVincoliTabella(NomeTabella, NumeroVincoli);
}
bool CreaVincoliTabella(const QString& NomeTabella) {
    return SessioneConnessa() && UniDB->CreaVincoliTabella(NomeTabella);
}

// ---------------------------------------------------------------------------------------------
// Re-packing of element numbers

namespace {

// True when the return's key2 already run 1..n in the order asked (or are not all numbers,
// which is left as it is).
bool ElementiCompatti(TUniQuery* Q) {
    // Expects the query already sorted in the wanted order and compares each key2 with its
    // position. Key2 of 1, 2, 4 stops at the third row, where 4 is not 3, and gives false. With no
    // rows the loop does not run and the result is true.
    int i = 1;
    for (Q->First(); !Q->Eof(); Q->Next(), ++i) {
        bool Ok = false;
        // The value is read as text so that toInt can tell a non-number apart. A missing key2 is
        // read as "0", which never equals a position counted from 1, so the return is renumbered.
        const int Key2 = TestoValore(GetValoreCampo(Q, CampoKey2, QStringLiteral("0"), true, varString))
                             .trimmed()
                             .toInt(&Ok);
        if (!Ok)
            return true;
        if (Key2 != i)
            return false;
    }
    return true;
}

} // namespace

// First checks with a plain query whether there is anything to do, and only then opens the table
// under lock and rewrites the rows. Rows with key2 2, 5, 9 are written as 1, 2, 3. A return
// already in order gives true with Rinumerati false.
bool RicompattaElementi(const QString& NomeTabella, const QString& Key1, const QString& CampoOrdine,
                        const QString& Verso, bool* Rinumerati) {
    if (Rinumerati)
        *Rinumerati = false;
    if (!SessioneConnessa())
        return false;
    const QString Ordine = CampoOrdine.isEmpty() ? QString(CampoKey2) : CampoOrdine;
    const QString Direzione = Verso.isEmpty() ? QStringLiteral("asc") : Verso;
    // Shared by the check and by the rewrite, so that both see the rows in the same order.
    // CampoOrdine and Verso enter the statement as they are, so they must be a valid column and
    // direction.
    const QString Condizione = SQLWhere(CampoKey1 + QStringLiteral(" = ") + Letterale(Key1)) +
                               QStringLiteral("order by ") + Ordine + u' ' + Direzione;
    // The sort column is added to the select list only when it is not key2 itself, which would
    // otherwise appear twice.
    QString SQL = QStringLiteral("select ") + CampoKey2 + u' ' +
                  (Ordine.compare(CampoKey2, Qt::CaseInsensitive) != 0 ? u',' + Ordine + u' ' : QString()) +
                  QStringLiteral("from ") + NomeTabella + u' ' + Condizione;
    // Declared outside the try block so that the catch block can still cancel a record left
    // pending in it.
    TQueryAperta Dest;
    bool Risultato = false;
    try {
        {
            TQueryAperta Q(EseguiQuery(SQL));
            if (!Q)
                return false;
            // Returning here avoids taking the lock and rewriting rows that are already in order.
            // The inner block also ends the life of this query before the locked one is opened.
            if (ElementiCompatti(Q))
                return true;
        }

        // The rows are written again under a temporary key, the old ones deleted and the key
        // given back, all in one transaction and under the table lock: a failure at any step
        // leaves the return's rows as they were.
        SQL = QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" where 1=0");
        // The condition 1=0 selects no rows: this dataset serves only for appending, and stays
        // open until the function ends.
        Dest = TQueryAperta(EseguiQuery(SQL, true,
                                        QStringLiteral("Ricompatta-elementi fisico (Codice fiscale = ") +
                                            Key1 + QStringLiteral(" )")));
        if (!Dest)
            return false;
        // The temporary key is taken from the current time, cut to 16 characters. It must differ
        // from Key1 and from every key in the table, because the delete and the final update each
        // pick their rows by key alone.
        const QString ChiaveTemporanea = FormattaDataOraCompatta(true, Adesso()).left(16);
        // The order of the steps matters: the copies are written under the temporary key, then the
        // delete by Key1 removes the old rows only, and last the copies take Key1. Returning false
        // at any step gives up the whole change.
        Risultato = UniDB->InTransazione([&] {
            SQL = QStringLiteral("select * from ") + NomeTabella + u' ' + Condizione;
            TQueryAperta Q(EseguiQuery(SQL));
            if (!Q)
                return false;
            int i = 1;
            for (Q->First(); !Q->Eof(); Q->Next(), ++i) {
                Dest->Append();
                // The copy also brings over the old key and number, so both are overwritten after
                // it. If either call fails the record is cancelled and the work stops, since the
                // original is about to be deleted and an incomplete copy would lose data.
                if (!CopiaCampiComuni(Q, Dest, true) ||
                    !SetValoreCampo(Dest, {CampoKey1, CampoKey2}, {ChiaveTemporanea, i}, true)) {
                    Dest->Cancel();
                    return false;
                }
                Dest->Post();
            }
            // The reading query is closed before the rows it was opened on are deleted.
            Q.Chiudi();
            // Here and below, SQL is only text for the error message, telling which step was
            // running; the work is done by the functions called after it.
            SQL = QStringLiteral("delete from ") + NomeTabella + u' ' +
                  SQLWhere(CampoKey1 + QStringLiteral(" = ") + Letterale(Key1));
            if (!EliminaRecords(NomeTabella, CampoKey1, Key1))
                return false;
            SQL = QStringLiteral("update ") + NomeTabella + QStringLiteral(" set ") + CampoKey1 +
                  QStringLiteral(" = ") + Letterale(Key1);
            // The first CampoKey1 selects the rows, those with the temporary key; the second is
            // the field to write, which gets Key1 back.
            return UpdateValoreCampo(NomeTabella, CampoKey1, ChiaveTemporanea, {CampoKey1}, {Key1});
        });
    } catch (...) {
        Annulla(Dest);
        SegnalaEccezioneParametri(QStringLiteral("RicompattaElementi"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella,
                                   QStringLiteral("Codice fiscale: ") + Key1, QStringLiteral("SQL: ") + SQL});
        Risultato = false;
    }
    // The early returns above leave it false, so true means that the rows were really rewritten
    // and committed.
    if (Rinumerati)
        *Rinumerati = Risultato;
    return Risultato;
}

namespace {

// Falliti and NonBloccata are kept apart because the caller reacts differently: after Falliti it
// tries one return at a time, after NonBloccata it gives up.
enum class TEsitoRinumerazione { Rinumerati, Falliti, NonBloccata };

// The statement that renumbers at once the rows of every return whose key2 do not run 1..n in the
// order asked: each row takes its position within its return, ties broken by key2 and then by the
// order the rows were written in. Only the rows out of place are written. A return holding an
// element number that is not a whole number is left as it is, as one return at a time leaves it.
QString TestoRinumeraTutti(const QString& NomeTabella, const QString& Ordine, const QString& Direzione) {
    // The dialect's own expression for a row's identity. Key1 and key2 may be repeated or null in
    // the rows to be fixed, so they cannot tie a computed position back to its row.
    const QString IdRiga = UniDB->Dialetto()->EspressioneIdRiga();
    // The direction applies to the chosen column only; the tie-breakers are ascending. With Ordine
    // "data" and Direzione "desc" the text becomes "data desc, key2, " followed by the row
    // identity.
    QString Posizione = Ordine + u' ' + Direzione + QStringLiteral(", ");
    // When the order is already by key2, adding it again as a tie-breaker would change nothing.
    if (Ordine.compare(CampoKey2, Qt::CaseInsensitive) != 0)
        Posizione += CampoKey2 + QStringLiteral(", ");
    // The row identity is unique, so the order is total and two rows with equal values still get
    // distinct positions.
    Posizione += IdRiga;
    // Nulls need care. A null key1 inside the "not in" list would make the test unknown for the
    // other rows and nothing would be updated, hence the inner "is not null". A null key2 does not
    // exclude its return and is caught by "is null" in the last condition. A key2 of 2.5 differs
    // from its integer cast, so its whole return is left out. In a return with 1, 3, 4 only the
    // last two rows are written, as 2 and 3.
    return QStringLiteral("update ") + NomeTabella + QStringLiteral(" set ") + CampoKey2 +
           QStringLiteral(" = n.posizione from (select ") + IdRiga +
           QStringLiteral(" as idriga, row_number() over (partition by ") + CampoKey1 +
           QStringLiteral(" order by ") + Posizione + QStringLiteral(") as posizione from ") + NomeTabella +
           QStringLiteral(" where ") + CampoKey1 + QStringLiteral(" is not null and ") + CampoKey1 +
           QStringLiteral(" not in (select ") + CampoKey1 + QStringLiteral(" from ") + NomeTabella +
           QStringLiteral(" where ") + CampoKey1 + QStringLiteral(" is not null and cast(") + CampoKey2 +
           QStringLiteral(" as integer) <> ") + CampoKey2 + QStringLiteral(")) n where ") + NomeTabella +
           u'.' + IdRiga + QStringLiteral(" = n.idriga and (") + NomeTabella + u'.' + CampoKey2 +
           QStringLiteral(" is null or ") + NomeTabella + u'.' + CampoKey2 + QStringLiteral(" <> n.posizione)");
}

// Every return of the table renumbered by one statement, under the table's lock: a single
// statement is all or nothing, so that a failure or a process killed half-way leaves every row as
// it was. The failure is not reported here: the caller goes on return by return, which names the
// return that cannot be packed.
TEsitoRinumerazione RinumeraTutti(const QString& NomeTabella, const QString& CampoOrdine,
                                  const QString& Verso) {
    if (!SessioneConnessa())
        return TEsitoRinumerazione::Falliti;
    // The object is kept in a local variable so that the table stays open and locked while the
    // statement below runs.
    TTabellaAperta Tabella(LockTabella(NomeTabella,
                                       QStringLiteral("Ricompatta-elementi fisico (Nome tabella = ") +
                                           NomeTabella + QStringLiteral(" )"),
                                       false));
    if (!Tabella)
        return TEsitoRinumerazione::NonBloccata;
    const QString Ordine = CampoOrdine.isEmpty() ? QString(CampoKey2) : CampoOrdine;
    const QString Direzione = Verso.isEmpty() ? QStringLiteral("asc") : Verso;
    return EseguiSQL(TestoRinumeraTutti(NomeTabella, Ordine, Direzione), {}, {}, false)
               ? TEsitoRinumerazione::Rinumerati
               : TEsitoRinumerazione::Falliti;
}

// One return at a time, each in its own transaction: a return that cannot be packed keeps its
// rows and is reported, the others are packed all the same.
bool RicompattaOgniDichiarazione(const QString& NomeTabella, const QString& CampoOrdine, const QString& Verso,
                                 TWaitForm* Attesa, QString& SQL) {
    // SQL belongs to the caller and is filled here so that its catch block can show the statement
    // if something is thrown.
    SQL = QStringLiteral("select distinct ") + CampoKey1 + QStringLiteral(" from ") + NomeTabella +
          QStringLiteral(" order by ") + CampoKey1 + QStringLiteral(" asc ");
    TQueryAperta Q(EseguiQuery(SQL));
    if (!Q)
        return false;
    const int n = Q->RecordCount();
    int i = 1;
    bool Risultato = true;
    for (Q->First(); !Q->Eof(); Q->Next(), ++i) {
        const QString Key1 = TestoValore(GetValoreCampo(Q, CampoKey1, QString()));
        SetTextWaitForm(Attesa, 2, QStringLiteral("Codice: ") + Key1);
        SetTextWaitForm(Attesa, 3, QString::number(i) + QStringLiteral(" di ") + QString::number(n));
        // The call stands on the left of && on purpose: with Risultato first, one failure would
        // short-circuit the test and the remaining returns would not be packed.
        Risultato = RicompattaElementi(NomeTabella, Key1, CampoOrdine, Verso) && Risultato;
    }
    return Risultato;
}

} // namespace

bool RicompattaElementiTutti(const QString& NomeTabella, const QString& CampoOrdine, const QString& Verso) {
    // Attesa and SQL are declared outside the try block because the catch block and the final
    // release need them. Attesa is still null if creating the form throws.
    TWaitForm* Attesa = nullptr;
    QString SQL;
    bool Risultato = false;
    try {
        Attesa = CreateWaitForm(QStringLiteral("Verifica integrità elementi"));
        switch (RinumeraTutti(NomeTabella, CampoOrdine, Verso)) {
        case TEsitoRinumerazione::Rinumerati:
            Risultato = true;
            break;
        // Without the lock the result stays false and the slower way is not tried, since each of
        // its rewrites needs the table lock too.
        case TEsitoRinumerazione::NonBloccata:
            break;
        case TEsitoRinumerazione::Falliti:
            Risultato = RicompattaOgniDichiarazione(NomeTabella, CampoOrdine, Verso, Attesa, SQL);
            break;
        }
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("RicompattaElementiTutti"),
            {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("SQL: ") + SQL});
        Risultato = false;
    }
    // Placed after the catch block so that the wait form is released on both paths, success and
    // failure.
    FreeWaitForm(Attesa);
    return Risultato;
}
