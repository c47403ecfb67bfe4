/*
 * Ties a field's text to database tables: it describes a code, opens a grid to pick one, suggests
 * a completion while typing and checks a value against a list. A static table keyed by input type
 * drives the button setup, the description query and the grid. SetDBLookup just records the
 * type-ahead source; CreateLookup opens it when the field is entered, LookupKeyPress searches it
 * at each key, and DestroyLookup releases it on exit. The check table is separate and lasts until
 * it is replaced or freed. Choices from both grids go back through SetAsString, so they are
 * normalized like other values.
 */
#include "database/definizioni/LibResUtils.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskObjs.h"
#include "shell/LibServiziEsterni.h"

#include <QDate>

// Coded fields (descriptions and lookup grids), the type-ahead, and check tables. Every typed
// value reaches SQL as a quoted literal, which the session binds.

namespace {

// Where the code of a coded type is described: the table, the columns of its description and
// the key column (an empty table is the central registry's), and the tooltip of its lookup button.
struct TTabellaCodici {
    int TipoInput;
    const char* Tabella;
    // The order counts: Descrizione joins the columns in this sequence.
    QStringList Colonne;
    // Serves both as the column searched for a typed value and as the key column of the grid, so
    // it has to be a real column of the table.
    const char* Chiave;
    const char* Suggerimento;
};

// Built once at the first call and constant from then on, which lets TabellaCodici hand out
// pointers to its elements.
const QList<TTabellaCodici>& TabelleCodici() {
    static const QList<TTabellaCodici> t = {
        {100, "", {QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}, "key1", "Tabella anagrafica"},
        {101, "", {QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}, "part_iva", "Tabella anagrafica"},
        {102, "tbgen_regioni", {QStringLiteral("regione")}, "key1", "Regioni"},
        {103, "tbgen_2007_atecofin", {QStringLiteral("descr")}, "key1", "Codici attività"},
        {104, "tbgen_eintiloc", {QStringLiteral("ente")}, "key1", "Enti locali"},
        {105, "tbgen_paesi", {QStringLiteral("descr")}, "key1", "Paesi"},
        {106, "tbgen_coiva", {QStringLiteral("descr")}, "key1", "Ufficio I.V.A."},
        {107, "tbgen_f24_codici_tributo", {QStringLiteral("descrizion")}, "key1", "Codice tributo"},
        {108, "tbgen_cauinps", {QStringLiteral("descr")}, "key1", "Causali I.N.P.S."},
        {109, "tbgen_giuridica_2005", {QStringLiteral("descr")}, "key1", "Natura giuridica"},
        {110, "tbgen_inail", {QStringLiteral("descr")}, "key1", "I.N.A.I.L."},
        {111, "tbgen_inpdai", {QStringLiteral("campo2")}, "campo1", "I.N.P.D.A.I"},
        {112, "tbgen_inps", {QStringLiteral("comune")}, "key1", "I.N.P.S."},
        {113, "tbgen_tabb", {QStringLiteral("descr")}, "key1", "T.A.B.B"},
        {114, "tbgen_tabcatas", {QStringLiteral("key2"), QStringLiteral("descrizion"), QStringLiteral("sigla_prov")}, "key1", "T.A.B. Catastali"},
        {115, "tbgen_entiprev", {QStringLiteral("descr")}, "key1", "Enti previdenziali"},
        {116, "tbgen_2009_prov2reg", {QStringLiteral("descrizion")}, "key1", "Province"},
        {117, "tbgen_cfdati15", {QStringLiteral("comune"), QStringLiteral("prov")}, "cap", "C.A.P."},
        {118, "tbgen_carica2004", {QStringLiteral("descr")}, "key1", "Codice carica"},
        {119, "tbgen_2007_uff_locali", {QStringLiteral("denominazi")}, "key1", "Uffici locali"},
        {120, "tbgen_cfdati15", {QStringLiteral("cap"), QStringLiteral("comune"), QStringLiteral("prov")}, "key1", "Codici catastali"},
        {121, "", {QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}, "key1", "Tabella anagrafica"},
        {122, "tbgen_ateco2025", {QStringLiteral("descr")}, "key1", "Codici attività 2025"},
    };
    return t;
}

const TTabellaCodici* TabellaCodici(int TipoInput) {
    for (const TTabellaCodici& t : TabelleCodici())
        if (t.TipoInput == TipoInput)
            return &t;
    // Null means the input type is not a coded one; callers test for it before using the entry.
    return nullptr;
}

// Resolved at each call rather than stored in the static list. The test reads the first character,
// so Tabella may be empty but not null.
QString NomeTabella(const TTabellaCodici& T) {
    return *T.Tabella ? QLatin1String(T.Tabella) : GetNomeTabellaDaIdRes(0);
}

// "ROSSI" -> "Rossi": lower case with an upper-case initial (only a plain letter is raised).
QString Capitalizza(const QString& Testo) {
    QString t = Testo.toLower();
    // The empty test has to come first, since front() needs a character. "DE ROSSI" becomes "De
    // rossi", while "12 ROMA" becomes "12 roma" because its first character is a digit.
    if (!t.isEmpty() && t.front() >= QLatin1Char('a') && t.front() <= QLatin1Char('z'))
        t[0] = t.front().toUpper();
    return t;
}

// Reads the row the data set is standing on. "ROSSI" and "MARIO" give "Rossi - Mario"; a column
// the data set lacks counts as an empty text.
QString Descrizione(TDataSet* DataSet, const QStringList& Colonne) {
    QStringList parti;
    for (const QString& c : Colonne) {
        const TCampo* campo = DataSet->FindField(c);
        parti << Capitalizza(campo ? campo->AsString() : QString());
    }
    return parti.join(QStringLiteral(" - "));
}

} // namespace

// The lookup buttons of a coded field (F8 the grid, F5 the registry card of a tax code), its
// type-ahead source for registry codes, and its description label after them.
void TMaskObj::CompleteSetup() {
    const TTabellaCodici* t = TabellaCodici(TipoInput);
    if (!t || !HaControllo())
        return;
    // This button's hint also serves as the caption of the grid when it is the first in
    // EditButtons.
    AddEditButton(QString::fromUtf8(t->Suggerimento), 0, VK_F8, {}, {}, true);
    if (TipoInput == TIPO_INPUT_CODICI_ANAGRAFICA_UNICA || TipoInput == TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA)
        AddEditButton(QStringLiteral("Visualizza/Gestione informazioni anagrafica"), 0, VK_F5, {}, {}, true);
    // Records the source without opening it. The table is the type-ahead list from the
    // configuration, not the one NomeTabella returns for descriptions.
    if (IsTipoInputAnagrafica(TipoInput))
        SetDBLookup({}, PrgConf.LookupAU.NomeTabella, QLatin1String(t->Chiave), nullptr);
    // The label exists just for coded fields that have a control; AggiornaDescrizione and
    // LookupKeyPress take its absence to mean there is nothing to describe.
    FLabelInput = std::make_unique<TMaskLabelInput>();
    // Adds up the width taken by the field and its buttons, one pixel of gap for each button. A
    // field 80 wide with one button of 20 takes 80 + 21 = 101; with MaxWidth 400 the label gets
    // 400 - 101 - 15 = 284.
    int occupato = Geometria.width();
    int sinistra = Geometria.right() + 1;
    for (const auto& b : EditButtons) {
        occupato += b->Geometria.width() + 1;
        sinistra = b->Geometria.right() + 1;
    }
    // Two pixels lower and two shorter, so the bottom edge stays level with the field's.
    FLabelInput->Geometria = QRect(sinistra + 3, Geometria.top() + 2, MaxWidth - occupato - 15, Geometria.height() - 2);
}

bool GetDescrInput(int TipoInput, const QString& Valore, const QString& Default, QString& Descrizione) {
    // Set before anything can fail, so on each path that returns false the caller finds the
    // default.
    Descrizione = Default;
    const TTabellaCodici* t = TabellaCodici(TipoInput);
    if (Valore.isEmpty() || !t)
        return false;
    try {
        const TQueryAperta q(EseguiQuery(SQLSelect(t->Colonne) + SQLFrom(NomeTabella(*t)) +
                                         SQLWhere(SQLConfrontoStr(QLatin1String(t->Chiave), 0, Valore))));
        const bool trovato = q && !q->IsEmpty();
        // The :: is needed because the output parameter hides the function of the same name.
        if (trovato)
            Descrizione = ::Descrizione(q, t->Colonne);
        return trovato;
    } catch (...) {
        // The error is reported and goes no further: the caller sees the same result as for a code
        // that was not found.
        SegnalaEccezioneParametri(QStringLiteral("GetDescrInput"),
                                  {QStringLiteral("Tipo input: ") + QString::number(TipoInput),
                                   QStringLiteral("Valore key: ") + Valore});
    }
    return false;
}

// The description follows the value; the same value is not described twice.
// A recalculation shows nothing: it looks up no description.
void TMaskObj::AggiornaDescrizione() {
    if (!FLabelInput || (FMaskForm && FMaskForm->FRicalcolo))
        return;
    const QString valore = TestoControllo();
    // The comparison ignores case, so "rm" after "RM" runs no new query.
    if (valore.compare(FLabelInput->CurrValue, Qt::CaseInsensitive) == 0)
        return;
    FLabelInput->IconaAvviso = false;
    // Stored before the lookup, so an unknown code is neither searched nor reported again until
    // the value changes.
    FLabelInput->CurrValue = valore;
    if (valore.isEmpty()) {
        FLabelInput->Caption.clear();
        return;
    }
    const QString ignoto = QStringLiteral("???");
    GetDescrInput(TipoInput, valore, TipoInput == TIPO_INPUT_CODICETRIBUTO ? QString() : ignoto,
                  FLabelInput->Caption);
    if (FLabelInput->Caption == ignoto && !IsTipoInputAnagrafica(TipoInput) && FInOnExit) {
        FLabelInput->IconaAvviso = true;
        ViewMessaggioStr(QStringLiteral("Valore non presente in tabella"), {}, mtWarning);
    }
}

TGrigliaSelezione GrigliaComuni(const QString& Colonna) {
    TGrigliaSelezione g;
    g.CampoChiave = Colonna;
    // Keeps the municipalities with no end date, or whose end date passes the comparison with
    // today. The captions below follow the order of the selected columns, so the two lists must
    // change together.
    g.SQL = QStringLiteral("select key1, prov, cap, comune, zonepostal from tbgen_cfdati15 where (datafineval is "
                           "null) or ") +
            SQLConfrontoData(QStringLiteral("datafineval"), 2, FormatoData(QDate::currentDate()));
    // "zonepostal" marks a municipality whose streets have CAPs of their own: the CAP shown is its
    // first.
    g.Didascalie = {QStringLiteral("Cod.Cat."), QStringLiteral("Prov."), QStringLiteral("CAP"), QStringLiteral("Comune"),
                    QStringLiteral("Più CAP")};
    return g;
}

// The grid of the codes of a coded field; the chosen code becomes the value.
void TMaskObj::ApriLookupCodificato() {
    const TTabellaCodici* t = TabellaCodici(TipoInput);
    if (!t || !UniDB)
        return;
    const QString tabella = NomeTabella(*t);
    const QString registro = QStringLiteral("select key1, cogn_rag_s, nome from ") + tabella;
    TGrigliaSelezione g;
    g.CampoChiave = QLatin1String(t->Chiave);
    switch (TipoInput) {
    case TIPO_INPUT_CODICI_ANAGRAFICA_UNICA:
        g.SQL = registro;
        break;
    case TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA:
        // Rows with an empty VAT number are left out, as choosing one would blank the field.
        g.SQL = QStringLiteral("select part_iva, cogn_rag_s, nome from ") + tabella +
                QStringLiteral(" where part_iva <> \"\"");
        break;
    case TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA:
        // Only full tax codes, whatever the engine calls a text's length.
        g.SQL = registro + QStringLiteral(" where ") + UniDB->Dialetto()->FunzioneLunghezza() +
                QStringLiteral("(key1) >= 16");
        break;
    case TIPO_INPUT_CAP:
    case TIPO_INPUT_CODCATASTCOMUNE:
        // Replaces the whole structure, so the key column is passed in to survive, and the caption
        // and initial value are set after the switch.
        g = GrigliaComuni(g.CampoChiave);
        break;
    default:
        g.SQL = QStringLiteral("select * from ") + tabella;
        break;
    }
    g.Caption = EditButtons.empty() ? QString() : EditButtons.front()->Hint;
    g.ValoreIniziale = AsString();
    QString scelta;
    // When the grid returns false the field keeps its value. Otherwise SetAsString also brings the
    // description up to date.
    if (ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, scelta))
        SetAsString(scelta);
}

// ---------------------------------------------------------------------------------------------
// Lookup source and type-ahead
// ---------------------------------------------------------------------------------------------

void TMaskObj::SetDBLookup(const QString& SQL, const QString& TableName, const QString& FieldName,
                           TDataSet* DataSet) {
    // Nothing is opened here; a new source takes effect at the next CreateLookup. If several are
    // given, the SQL wins over the table name, and the table name over the data set.
    FLookupSQL = SQL;
    FLookupTableName = TableName;
    FLookupFieldName = FieldName;
    FLookupDataSetEsterno = DataSet;
}

void TMaskObj::CreateLookup() {
    // Releases what an earlier entry may have left open, before the pointers to it are
    // overwritten.
    DestroyLookup();
    if (!UniDB)
        return;
    if (!FLookupSQL.isEmpty()) {
        FLookupQuery = EseguiQuery(FLookupSQL);
        FLookupDataSet = FLookupQuery;
    } else if (!FLookupTableName.isEmpty()) {
        // Until the registry has built its list there is nothing to type ahead from.
        if (!UniDB->EsisteTabella(FLookupTableName, false))
            return;
        FLookupTable = LockTabella(FLookupTableName, {}, true, false, false);
        FLookupDataSet = FLookupTable;
    } else {
        // This data set belongs to the caller: DestroyLookup forgets it without closing it, so it
        // must stay alive while the field uses it.
        FLookupDataSet = FLookupDataSetEsterno;
    }
}

void TMaskObj::DestroyLookup() {
    ChiudiQuery(FLookupQuery);
    UnlockTabella(FLookupTable);
    // Clearing the pointers lets the method run again, on exit and at the next entry, without
    // releasing anything twice, and makes LookupKeyPress return at once.
    FLookupQuery = nullptr;
    FLookupTable = nullptr;
    FLookupDataSet = nullptr;
}

void TMaskObj::LookupKeyPress(QChar& Key) {
    if (ReadOnly() || !Enabled() || FClasse != ccTextEdit || !FLookupDataSet || !FLookupDataSet->Active())
        return;
    TCampo* campo = FLookupDataSet->FindField(FLookupFieldName);
    if (!campo)
        return;
    // Key is a reference, so the caller receives the capital letter too, not just the search.
    if (Key >= QLatin1Char('a') && Key <= QLatin1Char('z'))
        Key = Key.toUpper();
    // Other keys, such as backspace or a space, leave the current suggestion and label as they
    // are.
    if (!((Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || (Key >= QLatin1Char('A') && Key <= QLatin1Char('Z'))))
        return;
    // The key is not in the text yet, so the text it would produce is built here. With "ROSI", the
    // cursor at 3 and no selection, typing S gives "ROS" + "S" + "I" = "ROSSI"; with the last
    // letter selected it gives "ROSS". The clamp covers a cursor beyond the end of the text.
    const int inizio = std::clamp(SelStart, 0, int(FTesto.size()));
    QString candidato = FTesto.left(inizio) + Key + FTesto.mid(inizio + std::max(0, SelLength));
    // A candidate longer than the column could match no stored value in full; a size of 0 sets no
    // limit.
    if (campo->Size() > 0)
        candidato.truncate(campo->Size());
    Completamenti.clear();
    const bool trovato = FLookupDataSet->Locate({FLookupFieldName}, {candidato}, true, true);
    // The field object reads the row Locate has moved to, so at most one completion is offered.
    if (trovato)
        Completamenti << campo->AsString();
    if (!FLabelInput)
        return;
    // The label is filled from the row just located, which spares a query at each key.
    if (!trovato)
        FLabelInput->Caption.clear();
    else if (TipoInput == TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA)
        FLabelInput->Caption = Descrizione(FLookupDataSet, {QStringLiteral("cogn_rag_s")});
    else
        FLabelInput->Caption = Descrizione(FLookupDataSet, {QStringLiteral("cogn_rag_s"), QStringLiteral("nome")});
}

// ---------------------------------------------------------------------------------------------
// Check tables
// ---------------------------------------------------------------------------------------------

bool TMaskObj::AssignTabellaDiControllo(TDataSet* DataSet, const QString& CampoDiControllo) {
    // The old table goes first, whatever follows. A null data set therefore just removes the
    // check, and counts as success.
    LiberaTabellaDiControllo();
    if (!DataSet)
        return true;
    FTabellaDiControllo = CreaTabellaVirtualeDaDataSet(DataSet, false);
    if (!FTabellaDiControllo)
        return false;
    // Set once the table exists; after a failure both members are empty and the field goes
    // unchecked.
    FNomeCampoTabellaDiControllo = CampoDiControllo;
    return true;
}

void TMaskObj::LiberaTabellaDiControllo() {
    if (UniDB)
        UniDB->ChiudiDataSet(FTabellaDiControllo);
    // Forgotten even when there is no session to close it through, so no later check can reach it.
    FTabellaDiControllo = nullptr;
    FNomeCampoTabellaDiControllo.clear();
}

QStringList TMaskObj::MotivoFuoriTabellaDiControllo() const {
    // An empty list means the value is accepted, which is also the outcome when there is no table
    // or it lacks the column.
    if (!FTabellaDiControllo || !FTabellaDiControllo->FindField(FNomeCampoTabellaDiControllo))
        return {};
    const QString valore = TestoControllo();
    // An empty field passes. Locate moves the table's cursor, although the method is const.
    if (valore.isEmpty() || FTabellaDiControllo->Locate(FNomeCampoTabellaDiControllo, valore, true))
        return {};
    // Without a full stop, because NelCampo appends the field's name and the text to this line.
    return {QStringLiteral("Valore non presente in tabella")};
}

void TMaskObj::ViewTabellaDiControllo() {
    if (!FTabellaDiControllo || !FTabellaDiControllo->FindField(FNomeCampoTabellaDiControllo))
        return;
    // The grid returns its first column: the checked one goes first.
    TGrigliaSelezione g;
    g.CampoChiave = FNomeCampoTabellaDiControllo;
    g.ValoreIniziale = AsString();
    g.Campi << FNomeCampoTabellaDiControllo;
    // Case is ignored so that the checked column is not listed twice: with "cod" checked, the
    // columns id, descr and COD become cod, id, descr.
    for (const QString& n : FTabellaDiControllo->NomiCampi())
        if (n.compare(FNomeCampoTabellaDiControllo, Qt::CaseInsensitive) != 0)
            g.Campi << n;
    QList<QStringList> righe;
    // Copies the rows as text in the order of g.Campi and leaves the cursor at the end; the check
    // is unaffected, as it searches with Locate.
    for (FTabellaDiControllo->First(); !FTabellaDiControllo->Eof(); FTabellaDiControllo->Next()) {
        QStringList riga;
        for (const QString& n : g.Campi)
            riga << FTabellaDiControllo->FieldByName(n)->AsString();
        righe << riga;
    }
    QString scelta;
    if (ServiziEsterni().ViewDBGridFormDefWidth(g, righe, scelta))
        SetAsString(scelta);
}
