/*
 * Turns a code or a choice made in a mask field into other values by reading the general tables.
 * Most functions build a query through the SQL helpers, read the row found and write it through
 * SetMaskString; others hand the value back. When several rows can answer, ScegliRigaTabella shows
 * them in a grid and leaves the query's cursor on the chosen row, so the caller reads the choice
 * from the query itself and must do so while it is still open. Nothing is kept between calls: each
 * query lives in the function that opened it.
 */
#include "taxpayers/LibLookupMaschere.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibServiziEsterni.h"

#include <functional>
#include <optional>

namespace {

// One row per municipality, keyed by key1. The columns capzone and zonepostal may be absent, so
// code that names them in SQL asks EsisteCampo first.
const QString TabellaComuni = QStringLiteral("tbgen_cfdati15");
// Read for the balance, and for the advance when the other table gives no rate.
const QString TabellaAddizionaliSaldo = QStringLiteral("tbgen_2014_addizionali2013");
const QString TabellaAddizionaliAcconto = QStringLiteral("tbgen_2014_addizionali2014");

// NumeroCampo counts from 1. The row is the one the cursor stands on, which after
// ScegliRigaTabella is the row the user chose.
QString TestoCampo(TDataSet* Q, int NumeroCampo) {
    return GetValoreCampo(Q, Q->RecNo(), NumeroCampo, QString(), true, varString).toString();
}

// "select * from <Tabella> where ( key1 = <Codice> ) ", opened; nothing without a table.
TQueryAperta ApriRigaCodice(const QString& Tabella, const QString& Codice, const QString& AltraCondizione = {}) {
    // The empty result tests false like a query that did not open, so callers need a single check
    // for both.
    if (Tabella.isEmpty())
        return {};
    return TQueryAperta(EseguiQuery(SQLSelect({}) + SQLFrom(Tabella) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, Codice)) +
                                    (AltraCondizione.isEmpty() ? QString() : SQLAnd(AltraCondizione))));
}

// The rate in the fourth column of the row found; nothing without a row.
std::optional<double> AliquotaTrovata(TUniQuery* Q) {
    // No row is kept apart from a rate of 0: a 0 found in the advance table stands as the answer,
    // while nullopt makes GetPercentualeAddizionale look in the balance table.
    if (!Q || Q->IsEmpty())
        return std::nullopt;
    return GetValoreCampo(Q, 1, 4, 0.0, true, varDouble).toDouble();
}

// The browse grid over the rows of an open query, every column shown; the first column is what
// the grid returns. True with the query left on the chosen row (the first with that value).
bool ScegliRigaTabella(TDataSet* Q, const QString& Caption, const QStringList& Didascalie, int IdRes = -1) {
    // The key column is taken with front(), which needs at least one column.
    if (!Q || Q->FieldCount() == 0)
        return false;
    TGrigliaSelezione griglia;
    griglia.Caption = Caption;
    griglia.Campi = Q->NomiCampi();
    griglia.CampoChiave = griglia.Campi.front();
    griglia.Didascalie = Didascalie;
    // The columns by the titles their definition gives them.
    griglia.IdResDidascalie = IdRes;
    griglia.MessaggioVuota = QStringLiteral("Tabella vuota");
    // The grid works on a text copy of all rows, not on the query, so the whole result is read
    // before it opens and the cursor ends past the last row.
    QList<QStringList> righe;
    for (Q->First(); !Q->Eof(); Q->Next()) {
        QStringList riga;
        for (int i = 0; i < Q->FieldCount(); ++i)
            riga << Q->Fields(i)->AsString();
        righe << riga;
    }
    QString scelta;
    // After a pick given up the cursor is still past the end: callers must not read a row when
    // this returns false.
    if (!ServiziEsterni().ViewDBGridFormDefWidth(griglia, righe, scelta))
        return false;
    // The grid gives back a value and not a position, so the rows are walked again to bring the
    // cursor to the chosen one.
    for (Q->First(); !Q->Eof(); Q->Next())
        if (Q->Fields(0)->AsString() == scelta)
            return true;
    return false;
}

// A field numbered 0 or less reads as empty text, which lets a mask that lacks the field pass 0.
QString TestoMaschera(int IdMask) {
    return IdMask > 0 ? GetMaskString(IdMask) : QString();
}

// The writing side of the same rule: without a field number the value is dropped.
void ScriviMaschera(int IdMask, const QString& Valore) {
    if (IdMask > 0)
        SetMaskString(IdMask, Valore);
}

// The column (from 0) of the chosen row into the field; a column the table lacks is reported by
// the value reader and writes nothing.
void ScriviColonna(TDataSet* Q, int Indice, int IdMask) {
    // Fields counts from 0 and the value reader from 1, so index 4 is asked for as column 5.
    if (Q->Fields(Indice))
        SetMaskString(IdMask, Q->Fields(Indice)->AsString());
    else
        GetValoreCampo(Q, Q->RecNo(), Indice + 1, QString(), true, varString);
}

// The pick list of VediTabella and VediTabellaNomeCampo: the chosen row's column Indice (from 0;
// below 0 nothing is written) into IdMask and, when IdMask2 is greater than 0, the next one into
// IdMask2.
void ScegliColonne(const QString& NomeTabella, const QString& Caption, int IdMask,
                   const std::function<int(TDataSet*)>& Indice, int IdMask2) {
    if (NomeTabella.isEmpty())
        return;
    // Every column is selected because the grid shows them all and the wanted one is not known
    // yet.
    const TQueryAperta q(EseguiQuery(SQLSelect({}) + SQLFrom(NomeTabella)));
    if (!q || !ScegliRigaTabella(q, Caption, {}, GetIdResDaNomeTabella(NomeTabella)))
        return;
    // The column is worked out by a callback because a name can be looked up only in an open
    // query. A missing column is therefore reported after the user has picked a row.
    const int i = Indice(q);
    if (i < 0)
        return;
    ScriviColonna(q, i, IdMask);
    // The second value comes from the column that follows in the table's own order; when i is the
    // last column, ScriviColonna reports it and leaves IdMask2 as it was.
    if (IdMask2 > 0)
        ScriviColonna(q, i + 1, IdMask2);
}

} // namespace

void ControllaCapComune(int IdMaskCap, int IdMaskComune, int IdMaskProv, bool NoMessaggio) {
    const QString cap = GetMaskString(IdMaskCap);
    // An emptied CAP field is no error: the municipality and province stay and no message appears.
    if (cap.isEmpty())
        return;
    const QString comune = GetMaskString(IdMaskComune);
    const QString prov = GetMaskString(IdMaskProv);
    // The municipalities of that CAP: those whose CAP it is and those with several CAPs that list it
    // among theirs (the zones of a city).
    QString condizione = SQLConfrontoStr(QStringLiteral("cap"), 0, cap);
    // Naming capzone in the condition on a table without that column would make the whole query
    // fail.
    if (EsisteCampo(TabellaComuni, {QStringLiteral("capzone")}))
        condizione += SQLOr(SQLLike(QStringLiteral("capzone"), 1, cap));
    TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("comune"), QStringLiteral("prov")}) + SQLFrom(TabellaComuni) +
                               SQLWhere(condizione)));
    // A query that did not open says nothing about the CAP, so the "CAP errato" message is not
    // shown for it.
    if (!q)
        return;
    std::optional<std::pair<QString, QString>> trovato;
    if (q->RecordCount() == 1) {
        trovato = {TestoCampo(q, 1), TestoCampo(q, 2)};
    } else if (q->RecordCount() > 1) {
        if (!comune.isEmpty()) {
            // The typed pair is taken as the result: the comparison below then finds no
            // difference, asks nothing, and the final writes put the same values back.
            trovato = {comune, prov};
        } else {
            // A CAP of several municipalities exists: the user picks one, or keeps the fields as
            // they are.
            if (ScegliRigaTabella(q, QStringLiteral("Comuni con lo stesso CAP"),
                                  {QStringLiteral("comune"), QStringLiteral("provincia")})) {
                SetMaskString(IdMaskComune, TestoCampo(q, 1));
                SetMaskString(IdMaskProv, TestoCampo(q, 2));
            }
            // Both fields are already settled here and no name had been typed, so there is nothing
            // to compare.
            return;
        }
    }
    // The values are held as strings in trovato, so the query can be closed before a message waits
    // for the user.
    q.Chiudi();
    if (!trovato) {
        if (!NoMessaggio)
            ViewMessaggio({QStringLiteral("CAP errato e/o inesistente")}, {}, mtInformation);
        return;
    }
    // The same name in other letters is no difference worth a question.
    if (!comune.isEmpty() && comune.compare(trovato->first, Qt::CaseInsensitive) != 0 &&
        ViewQueryMessaggioRighe({QStringLiteral("Esiste una differenza tra i comuni..."),
                                 QStringLiteral("Selezionato: ") + trovato->first, QStringLiteral("Indicato: ") + comune,
                                 QString(), QStringLiteral("Lo vuoi sostituire?")},
                                {}, mtWarning, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    // Reached also when the names differ only in case: with "roma" typed and "ROMA" as the one row
    // found, the field takes the table's spelling without a question.
    SetMaskString(IdMaskComune, trovato->first);
    SetMaskString(IdMaskProv, trovato->second);
}

void CompilaDatiNascitaDaCodiceFiscale(int IdMaskCF, int IdMaskCognome, int IdMaskNome, int IdMaskDataNascita,
                                       int IdMaskSesso, int IdMaskComune, int IdMaskProv) {
    const QString codice = IdMaskCF > 0 ? GetMaskString(IdMaskCF) : PrgConf.CurrDich.CodFiscReale;
    // Date and sex go into the check with what the fields hold and come out with what is written
    // back below; the municipality code is output only.
    QString data = TestoMaschera(IdMaskDataNascita);
    QString sesso = TestoMaschera(IdMaskSesso);
    QString codiceComune;
    if (!ControllaCodiceFiscaleEstraiDati(codice, TestoMaschera(IdMaskCognome), TestoMaschera(IdMaskNome), data, sesso,
                                          codiceComune))
        return;
    ScriviMaschera(IdMaskDataNascita, data);
    ScriviMaschera(IdMaskSesso, sesso);
    // GetValoreCampi gets a list already sized with one slot per requested column. When the code
    // is empty or has no row, the date and sex written above remain and the place fields are left
    // alone.
    QVariantList comune(2);
    if (!codiceComune.isEmpty() && GetValoreCampi(TabellaComuni, QStringLiteral("key1"), codiceComune,
                                                   {QStringLiteral("comune"), QStringLiteral("prov")}, comune)) {
        ScriviMaschera(IdMaskComune, comune.value(0).toString());
        ScriviMaschera(IdMaskProv, comune.value(1).toString());
    }
}

void VediTabella(const QString& NomeTabella, const QString& Caption, int IdMask, int NumeroCampo, int IdMask2) {
    try {
        // From a number counted from 1 to an index from 0: 3 becomes 2, and 0 becomes -1, for
        // which ScegliColonne writes nothing.
        ScegliColonne(NomeTabella, Caption, IdMask, [NumeroCampo](TDataSet*) { return NumeroCampo - 1; }, IdMask2);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("VediTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella,
                                   QStringLiteral("IdMask: ") + QString::number(IdMask),
                                   QStringLiteral("Numero campo: ") + QString::number(NumeroCampo),
                                   QStringLiteral("IdMask2: ") + QString::number(IdMask2)});
    }
}

void VediTabellaNomeCampo(const QString& NomeTabella, const QString& Caption, int IdMask, const QString& NomeCampo,
                          int IdMask2) {
    try {
        ScegliColonne(
            NomeTabella, Caption, IdMask,
            [&NomeCampo](TDataSet* Q) {
                // The index is taken from the open query, so it follows the real column order of
                // the table.
                if (const TCampo* c = Q->FindField(NomeCampo))
                    return c->Indice();
                GetValoreCampo(Q, NomeCampo, QString(), true); // says which column is missing
                return -1;
            },
            IdMask2);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("VediTabella"),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella,
                                   QStringLiteral("IdMask: ") + QString::number(IdMask),
                                   QStringLiteral("Nome campo: ") + NomeCampo,
                                   QStringLiteral("IdMask2: ") + QString::number(IdMask2)});
    }
}

bool GetValoriCampiInMaschera(const QString& NomeTabella, const QString& CampoChiave, const QVariant& ValoreChiave,
                              const QStringList& NomeCampi, const QList<int>& IdMasks, bool MostraErrore) {
    // A key not filled in ends here before any query, and without an error even when MostraErrore
    // is set.
    if (ValoreVuoto(ValoreChiave) || (ValoreNumerico(ValoreChiave) && ValoreChiave.toDouble() == 0))
        return false;
    QVariantList valori(NomeCampi.size());
    if (!GetValoreCampi(NomeTabella, CampoChiave, ValoreChiave, NomeCampi, valori, MostraErrore))
        return false;
    // The shorter list decides: three columns and two fields fill the first two. Field numbers are
    // passed on as they are, with no skipping of 0, so each must belong to a real field.
    for (qsizetype i = 0; i < IdMasks.size() && i < valori.size(); ++i)
        SetMaskString(IdMasks[i], TestoValore(valori[i]));
    return true;
}

bool Get_Zona_Postale(const QString& CodComune) {
    // Declared outside the try so that after a reported exception the answer is false.
    bool multiCap = false;
    try {
        if (CodComune.isEmpty() || !EsisteCampo(TabellaComuni, {QStringLiteral("zonepostal")}))
            return false;
        // Only the presence of a row marked X counts, so a single column is enough.
        const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("comune")}) + SQLFrom(TabellaComuni) +
                                         SQLWhere(SQLConfrontoStr(CampoKey1, 0, CodComune)) +
                                         SQLAnd(SQLConfrontoStr(QStringLiteral("zonepostal"), 0, QStringLiteral("X")))));
        multiCap = q && !q->IsEmpty();
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Get_Zona_Postale"), {CodComune});
    }
    return multiCap;
}

void GetDescrizioneCodice(const QString& NomeTabella, const QString& Codice, QString& Descrizione) {
    // Cleared before the lookup, so a code without a row does not leave the previous description
    // in place.
    Descrizione.clear();
    const TQueryAperta q = ApriRigaCodice(NomeTabella, Codice);
    if (q && !q->IsEmpty())
        Descrizione = GetValoreCampo(q, 1, 2, QString(), true, varString).toString();
}

bool SelezionaCodiceAteco(const QString& NomeTabella, QString& Codice, QString& Descrizione) {
    Codice.clear();
    Descrizione.clear();
    if (NomeTabella.isEmpty())
        return false;
    // Only these two tables have a title of their own; another table opens the grid with an empty
    // one.
    const QString caption = NomeTabella == QLatin1String("tbgen_2007_atecofin") ? QStringLiteral("\"Vecchi\" codici ATECO")
                            : NomeTabella == QLatin1String("tbgen_ateco2025")   ? QStringLiteral("\"Nuovi\" codici ATECO")
                                                                                : QString();
    const TQueryAperta q(EseguiQuery(SQLSelect({}) + SQLFrom(NomeTabella)));
    const bool scelto = ScegliRigaTabella(q, caption, {});
    // Both outputs stay empty when nothing is chosen; the values come from the row on which the
    // pick left the cursor.
    if (scelto) {
        Codice = TestoCampo(q, 1);
        Descrizione = TestoCampo(q, 2);
    }
    return scelto;
}

// The one place that holds the limit: the test below and the query of GetPercentualeAddizionale
// both take it from here.
QDate PubblicazioneAccontoEntro() {
    return QDate(2024, 12, 20);
}

bool AliquotaAccontoPubblicata(const QDate& DataPubblicazione) {
    // The limit day counts: 20 December 2024 passes and 21 December does not. Validity is tested
    // first because an invalid QDate sorts before real dates and would pass the comparison.
    return DataPubblicazione.isValid() && DataPubblicazione <= PubblicazioneAccontoEntro();
}

double GetPercentualeAddizionale(const QString& CodComune, bool Saldo) {
    if (CodComune.isEmpty() || !SessioneConnessa())
        return 0;
    // Checked before balance and advance part ways, so a missing advance table ends both with the
    // message and 0.
    if (!UniDB->EsisteTabella(TabellaAddizionaliAcconto, false)) {
        ViewMessaggio({QStringLiteral("Tabella addizionali non trovata"), TabellaAddizionaliAcconto,
                       QStringLiteral("è possibile effettuare il download dal sito internet")},
                      {}, mtWarning);
        return 0;
    }
    std::optional<double> aliquota;
    try {
        // The limit is passed as the following day, 20/12/2024 plus one giving 21/12/2024, and
        // rows published before it count, which is the same boundary as AliquotaAccontoPubblicata.
        if (!Saldo)
            aliquota = AliquotaTrovata(ApriRigaCodice(TabellaAddizionaliAcconto, CodComune,
                                                      SQLConfrontoData(QStringLiteral("DATA_PUBBL"), 2,
                                                                       PubblicazioneAccontoEntro()
                                                                           .addDays(1)
                                                                           .toString(QStringLiteral("dd/MM/yyyy")))));
        // Runs for the balance, and for the advance when no row was published in time.
        if (!aliquota && UniDB->EsisteTabella(TabellaAddizionaliSaldo, false))
            aliquota = AliquotaTrovata(ApriRigaCodice(TabellaAddizionaliSaldo, CodComune));
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("GetPercentualeAddizionale"),
                                  {QStringLiteral("Codice comune: ") + CodComune});
    }
    return aliquota.value_or(0);
}
