/*
 * Keeps the whole rates table in one open query, indexes its rows by municipality and record type,
 * and copies from them the texts of four lists and one panel. Selecting a list row refills the
 * lists below it and the panel, provided that list is the one recorded as holding the focus; the
 * page shown then decides what the save, delete and search buttons act on. A save checks the
 * panel's values, locks the table, writes the row found by its keys or a new one, and reloads
 * everything before selecting the saved row again. Deletes ask first, run in SQL and reload too.
 * Since each reload renumbers the query rows and rebuilds the lists, nothing taken by row number
 * or pointer outlives it; texts are copied beforehand.
 */
#include "imu/LibAliquoteImuForm.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "imu/ServiziImu.h"
#include "masks/LibDBGridForm.h"
#include "masks/LibMaskObjs.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <utility>

namespace {

// The values of the tiporec column, which tell the four kinds of record in the one table apart. A
// document is "P", because "D" is the deduction.
const QString TipoComune = QStringLiteral("C");
const QString TipoAliquota = QStringLiteral("A");
const QString TipoDetrazione = QStringLiteral("D");
const QString TipoDocumento = QStringLiteral("P");

// Labels and codes are separate lists paired by position: a label's index in one is its code's
// index in the other, so an entry is added, moved or removed in both together.
const QStringList VociTipoComune = {QStringLiteral("Non montano"), QStringLiteral("Totalmente montano"),
                                    QStringLiteral("Parzialmente montano")};
// Same order as VociTipoComune: "T" is at index 1 and shows as "Totalmente montano"; choosing that
// label finds index 1 again and saves "T".
const QStringList CodiciTipoComune = {QStringLiteral("MN"), QStringLiteral("T"), QStringLiteral("P")};
const QStringList VociTipoDocumento = {QStringLiteral("Delibera"), QStringLiteral("Regolamento"),
                                       QStringLiteral("Delibera approvativa/modificativa")};
// The document list's own shorter labels of the same codes.
const QStringList EtichetteTipoDocumento = {QStringLiteral("Delibera"), QStringLiteral("Regolamento"),
                                            QStringLiteral("Delibera app./modif.")};
// Paired by position with both label lists above, the panel's and the document list's: "M" is at
// index 2 in all three.
const QStringList CodiciTipoDocumento = {QStringLiteral("D"), QStringLiteral("R"), QStringLiteral("M")};
// Paired with CodiciStatoDocumento by position, not by the number in the code: "Non valida" is at
// index 2 and is saved as "3".
const QStringList VociStatoDocumento = {QStringLiteral("Da esaminare"), QStringLiteral("Esaminata"),
                                        QStringLiteral("Non valida"), QStringLiteral("Fuori termine")};
// The states are coded with a gap: there is no state "2".
const QStringList CodiciStatoDocumento = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"),
                                          QStringLiteral("4")};

// A null and an empty QString compare equal here, which lets an empty key in a list row match a
// field that reads as empty text.
bool Uguali(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The position of the code among the codes, ignoring case; -1 when it is none of them.
int IndiceCodice(const QString& Codice, const QStringList& Codici) {
    // A linear search is enough for lists this short; with duplicates the first position would
    // win.
    for (int i = 0; i < Codici.size(); ++i)
        if (Uguali(Codice, Codici[i]))
            return i;
    return -1;
}

// Used both when reading and when saving, so a flag column holds "X" or nothing: "x" becomes "X",
// while any other text, "1" or "S" included, counts as not set.
QString Flag(const QString& Valore) {
    return Uguali(Valore, QStringLiteral("X")) ? QStringLiteral("X") : QString();
}

// Sub-codes and deduction codes are kept three characters long: 1 is 001, a longer one stays whole.
QString CodiceATre(const QString& Testo) {
    // The emptiness test comes after the trim and before the padding, otherwise a blank sub-code
    // would become "000", a key of its own. " 7 " gives "007".
    const QString t = Testo.trimmed();
    return t.isEmpty() ? t : PadLeft(t, 3, QLatin1Char('0'));
}

// The columns that a delete must compare as dates; EliminaDocumento hands the list to
// EliminaRighe, which writes "is null" or an ISO date for them instead of a text comparison.
const QStringList ColonneData = {QStringLiteral("p_datapub"), QStringLiteral("p_datadoc"),
                                 QStringLiteral("dataelimin"), QStringLiteral("dataagg")};

} // namespace

// ---------------------------------------------------------------------------------------------
// Pure helpers

bool TastoAccettato(TTastiCampo Tasti, QChar Carattere) {
    // The range test comes first, so even a field open to all keys refuses a character above 255,
    // such as the euro sign (8364).
    const ushort c = Carattere.unicode();
    if (c > 255)
        return false;
    // Backspace (8) and return (13) pass whatever the field's restriction, or a restricted field
    // could not be corrected from the keyboard.
    if (Tasti == ttTutti || c == 8 || c == 13)
        return true;
    const bool cifra = c >= '0' && c <= '9';
    // ttCodiceComune has no case and falls to the default: apart from backspace and return nothing
    // can be typed in that field, whose value comes from the selection button.
    switch (Tasti) {
    case ttCifre:
        return cifra;
    case ttData:
        return cifra || c == '/';
    default:
        return false;
    }
}

// Text that cannot be read as an amount becomes 0 without any notice. The saves therefore call
// ImportiLeggibili on the same fields first, so that a typing error is refused instead of being
// stored as zero.
QString NormalizzaImporto(const QString& Testo) {
    double v = 0;
    return FloatToStr(LeggiImportoDigitato(Testo, v) ? v : 0);
}

// An empty result of the normalisation counts as valid, since a date may be left out while
// editing; whether it is required is decided by SalvaDocumento. An invalid date comes back exactly
// as typed, so the user can correct it.
TUscitaData UscitaData(const QString& Testo) {
    const QString data = NormalizzaData(Testo);
    if (data.isEmpty() || IsValidDateStr(data))
        return {data, true};
    return {Testo, false};
}

// The rates SalvaComune adds to a municipality that has none. The array's size is part of its
// type: a row removed without lowering the 10 still compiles and leaves an empty element, which
// the save would append like the others. The descriptions hold accented letters and must be read
// as UTF-8.
const std::array<TAliquotaPredefinita, 10>& ElencoAliquotePredefinite() {
    static const std::array<TAliquotaPredefinita, 10> elenco = {{
        {"1", "Aliquota ordinaria"},
        {"2", "Abitazione principale"},
        {"3", "Immobili dati in uso a familiari"},
        {"4", "Pertinenze dell'immobile principale"},
        {"5", "Immobili locati"},
        {"6", "Immobili a disposizione"},
        {"7", "Immobili strumentali all'esercizio dell'attività agricola"},
        {"8", "Immobili diversi dalle abitazioni"},
        {"9", "Terreni agricoli"},
        {"10", "Aree fabbricabili"},
    }};
    return elenco;
}

// One row per panel field: page, label, column, kind of control, accepted keys, greatest length (0
// where none is set) and choices. The rows are found by position, so their order must be that of
// TCampoAliquoteImu, and caNumeroCampi itself is no valid argument. Columns such as "dataagg"
// occur on several pages, so a column identifies a field only together with its page. Labels of
// amounts and dates must end in a colon, because the messages cut off their last character.
const TDefCampoAliquoteImu& DefCampo(TCampoAliquoteImu Campo) {
    static const std::array<TDefCampoAliquoteImu, caNumeroCampi> campi = {{
        {paComune, "Codice:", "key1", tcoPulsante, ttCodiceComune, 4, {}},
        {paComune, "Comune:", "comune", tcoSoloLettura, ttTutti, 0, {}},
        {paComune, "Provincia:", "provincia", tcoSoloLettura, ttTutti, 0, {}},
        {paComune, "Tipo:", "c_tipo", tcoScelta, ttTutti, 0, VociTipoComune},
        {paComune, "Ha deliberato:", "c_delibera", tcoFlag, ttTutti, 0, {}},
        {paComune, "Detrazione fino a concorrenza dell'imposta:", "c_detrmax", tcoFlag, ttTutti, 0, {}},
        {paComune, "Applica minimo:", "c_checkmin", tcoFlag, ttTutti, 0, {}},
        {paComune, "Importo minimo:", "c_minimo", tcoTesto, ttTutti, 8, {}},
        {paComune, "Numero abitanti:", "c_nabitanti", tcoSoloLettura, ttTutti, 0, {}},
        {paComune, "Superficie:", "c_superf", tcoSoloLettura, ttTutti, 0, {}},
        {paComune, "Altitudine:", "c_altitud", tcoSoloLettura, ttTutti, 0, {}},
        {paComune, "Zona:", "c_zona", tcoSoloLettura, ttTutti, 0, {}},
        {paComune, "Data aggiornamento:", "dataagg", tcoSoloLettura, ttTutti, 0, {}},
        {paComune, "Blocca aggiornamento comune:", "c_bloccato", tcoFlag, ttTutti, 0, {}},
        {paComune, "Stato:", "c_stato", tcoSoloLettura, ttTutti, 0, {}},
        {paAliquota, "Codice:", "a_codaliq", tcoTesto, ttTutti, 0, {}},
        {paAliquota, "Sub-codice:", "a_subaliq", tcoTesto, ttTutti, 0, {}},
        {paAliquota, "% Aliquota:", "a_aliquota", tcoTesto, ttTutti, 0, {}},
        {paAliquota, "Descrizione:", "a_descraliq", tcoTesto, ttTutti, 0, {}},
        {paAliquota, "Data aggiornamento:", "dataagg", tcoSoloLettura, ttTutti, 0, {}},
        {paAliquota, "Data eliminazione:", "dataelimin", tcoSoloLettura, ttTutti, 0, {}},
        {paAliquota, "Pertinenza abit. princip.:", "a_abit_princ", tcoFlag, ttTutti, 0, {}},
        {paAliquota, "Conduzione agr. diretta:", "a_cond_dir", tcoFlag, ttTutti, 0, {}},
        {paAliquota, "Assimilato", "a_assimilato", tcoFlag, ttTutti, 0, {}},
        {paAliquota, "Parametro assimilato:", "a_assim_param", tcoTesto, ttTutti, 0, {}},
        {paAliquota, "Operatore assimilato:", "a_assim_opera", tcoTesto, ttTutti, 0, {}},
        {paAliquota, "Importo assimilato:", "a_assim_importo", tcoTesto, ttTutti, 0, {}},
        {paDetrazione, "Codice:", "d_coddetraz", tcoTesto, ttCifre, 0, {}},
        {paDetrazione, "Detrazione:", "d_detrazione", tcoTesto, ttTutti, 0, {}},
        {paDetrazione, "Descrizione:", "d_descrdetr", tcoTesto, ttTutti, 0, {}},
        {paDetrazione, "Codice aliquota:", "d_codaliq", tcoTesto, ttTutti, 0, {}},
        {paDetrazione, "Codice sub aliquota:", "d_subaliq", tcoTesto, ttTutti, 0, {}},
        {paDetrazione, "Data aggiornamento:", "dataagg", tcoSoloLettura, ttTutti, 0, {}},
        {paDetrazione, "Data eliminazione:", "dataelimin", tcoSoloLettura, ttTutti, 0, {}},
        {paDocumento, "Tipo:", "p_tipo", tcoScelta, ttTutti, 0, VociTipoDocumento},
        {paDocumento, "Numero:", "p_ndocum", tcoTesto, ttTutti, 0, {}},
        {paDocumento, "Data pubblicazione:", "p_datapub", tcoTesto, ttData, 0, {}},
        {paDocumento, "Data documento:", "p_datadoc", tcoTesto, ttData, 0, {}},
        {paDocumento, "Data eliminazione:", "dataelimin", tcoTesto, ttData, 0, {}},
        {paDocumento, "Identificativo:", "p_ident", tcoTesto, ttTutti, 0, {}},
        {paDocumento, "Stato:", "p_stato", tcoScelta, ttTutti, 0, VociStatoDocumento},
    }};
    return campi[Campo];
}

// With no current row, or a column past the row's end, the result is empty text; callers can read
// a cell without testing for a selection first.
QString TListaDati::Testo(int Colonna) const {
    const QStringList* r = RigaCorrente();
    return r ? r->value(Colonna) : QString();
}

// ---------------------------------------------------------------------------------------------
// Loading and focus

TAliquoteImu::TAliquoteImu(TVistaAliquoteImu* Vista) : FVista(Vista ? Vista : &FNessunaVista) {
    // The captions also set how many columns are visible. Rows from RigaLista may be longer than
    // the captions, and the cells beyond them stay hidden but serve as keys for the panel, the
    // searches and the deletes. FVista is not null from here on: without a view it points to
    // FNessunaVista, so the notifications need no test.
    FListe[laComuni].Didascalie = {QStringLiteral("Codice"), QStringLiteral("Comune"), QStringLiteral("Prov."),
                                   QStringLiteral("Agg."), QStringLiteral("Bloccato")};
    FListe[laAliquote].Didascalie = {QStringLiteral("Codice"), QStringLiteral("Sub codice"),
                                     QStringLiteral("% Aliq."), QStringLiteral("Descrizione")};
    FListe[laDetrazioni].Didascalie = {QStringLiteral("Codice"), QStringLiteral("Cod. aliq."),
                                       QStringLiteral("Sub aliq."), QStringLiteral("Detraz."),
                                       QStringLiteral("Descrizione")};
    // Three of the seven cells of a document row are shown; the document date, municipality,
    // uncoded type and identifier follow, hidden.
    FListe[laDocumenti].Didascalie = {QStringLiteral("Tipo"), QStringLiteral("Numero"), QStringLiteral("Data pubb.")};
    for (TListaDati& l : FListe)
        l.ColonneVisibili = int(l.Didascalie.size());
}

TAliquoteImu::~TAliquoteImu() = default;

// The text is stored before the call because StatoCambiato carries no argument: the view has to
// read it back from here.
void TAliquoteImu::MostraStato(const QString& Testo) {
    FStato = Testo;
    FVista->StatoCambiato();
}

// The captions are picked by the page's number, so their order follows TPaginaAliquoteImu. FPagina
// is also what Salva, Elimina, Nuovo and the property searches act on. The view is not notified
// here; MostraPannello does that once the panel is filled as well.
void TAliquoteImu::ImpostaPagina(TPaginaAliquoteImu Pagina) {
    static const char* const didascalie[][3] = {
        {"Comune", "Azioni [Comune]", "Cerca comune negli immobili"},
        {"Aliquota", "Azioni [Aliquota]", "Cerca aliquota negli immobili"},
        {"Detrazione", "Azioni [Detrazione]", "Cerca detrazione negli immobili"},
        {"Documento", "Azioni [Documento]", "Cerca documento negli immobili"},
    };
    FPagina = Pagina;
    FDidascaliaPannello = QString::fromUtf8(didascalie[Pagina][0]);
    FDidascaliaAzioni = QString::fromUtf8(didascalie[Pagina][1]);
    FDidascaliaTrova = QString::fromUtf8(didascalie[Pagina][2]);
}

// The current row is reset together with the rows, since an old index would point past the end or
// at an unrelated row when the list is filled again.
void TAliquoteImu::SvuotaLista(TListaAliquoteImu Lista) {
    FListe[Lista].Righe.clear();
    FListe[Lista].Corrente = -1;
    FVista->ListaCambiata(Lista);
}

// Riga is a record number of Q counted from 1, not a list position. Column names must be passed in
// lower case, as LoadInfo stores them; one the table does not have gives empty text.
QString TAliquoteImu::TestoQ(int Riga, const QString& Colonna) const {
    const int c = FColonne.value(Colonna, -1);
    return c < 0 ? QString() : TestoValore(Q->ValoreRiga(Riga, c));
}

// Null when the municipality has no indexed rows. The pointer refers into FIndice and stops being
// valid when LoadInfo clears or extends it.
const TAliquoteImu::TRigheComune* TAliquoteImu::RigheComune(const QString& Codice) const {
    const auto i = FIndice.constFind(Codice.toUpper());
    return i == FIndice.cend() ? nullptr : &i.value();
}

// Looks through one municipality's rows of one type instead of the whole query and returns the
// record numbers that meet every condition, in the query's order. No conditions means all rows of
// that type; an unknown municipality gives an empty list. A type other than C, A or D is taken as
// a document.
QList<int> TAliquoteImu::Filtra(const QString& Codice, QChar Tipo, const QList<TCondizione>& Condizioni) const {
    const TRigheComune* r = RigheComune(Codice);
    if (!r)
        return {};
    const QList<int>& righe = Tipo == u'C' ? r->C : Tipo == u'A' ? r->A : Tipo == u'D' ? r->D : r->P;
    QList<int> passano;
    for (const int riga : righe) {
        // ok keeps the outcome of the last comparison made. With a_codaliq = 2 and a_subaliq =
        // 001, a row holding 2 and 002 passes the first, fails the second and leaves the loop with
        // ok false.
        bool ok = true;
        for (const TCondizione& c : Condizioni)
            if (!(ok = Uguali(TestoQ(riga, c.Colonna), c.Valore)))
                break;
        if (ok)
            passano << riga;
    }
    return passano;
}

// The position of each cell is relied on elsewhere: the municipality code is cell 4 of rates and
// documents and cell 5 of deductions, and the focus, save and delete methods read their keys by
// number. A cell moved here has to be moved in all of them.
QStringList TAliquoteImu::RigaLista(TListaAliquoteImu Lista, int Riga) const {
    const auto colonne = [&](std::initializer_list<const char*> Nomi) {
        QStringList t;
        for (const char* n : Nomi)
            t << TestoQ(Riga, QString::fromLatin1(n));
        return t;
    };
    switch (Lista) {
    case laComuni: {
        QStringList t = colonne({"key1", "comune", "provincia", "dataagg"});
        t << (Flag(TestoQ(Riga, QStringLiteral("c_bloccato"))).isEmpty() ? QString() : QStringLiteral("Si"));
        return t;
    }
    case laAliquote:
        return colonne({"a_codaliq", "a_subaliq", "a_aliquota", "a_descraliq", "key1"});
    case laDetrazioni:
        return colonne({"d_coddetraz", "d_codaliq", "d_subaliq", "d_detrazione", "d_descrdetr", "key1"});
    case laDocumenti: {
        // The type is read twice on purpose: cell 0 is turned into its label for display, while
        // cell 5 keeps the code that lookups and deletes need. "M" gives "Delibera app./modif." in
        // cell 0 and "M" in cell 5; an unknown code stays as it is in both.
        QStringList t = colonne({"p_tipo", "p_ndocum", "p_datapub", "p_datadoc", "key1", "p_tipo", "p_ident"});
        const int i = IndiceCodice(t[0], CodiciTipoDocumento);
        if (i >= 0)
            t[0] = EtichetteTipoDocumento[i];
        return t;
    }
    case laNessuna:
        break;
    }
    return {};
}

// Takes record numbers as Filtra returns them. The list ends up with no current row, so a caller
// that wants one selected calls ImpostaRigaCorrente afterwards.
void TAliquoteImu::RiempiLista(TListaAliquoteImu Lista, const QList<int>& Righe) {
    TListaDati& l = FListe[Lista];
    l.Righe.clear();
    l.Righe.reserve(Righe.size());
    for (const int r : Righe)
        l.Righe << RigaLista(Lista, r);
    l.Corrente = -1;
    FVista->ListaCambiata(Lista);
}

// Translates one record into the panel's texts, going through all fields and writing those of the
// given page. It does not notify the view; the caller does so once, at the end.
void TAliquoteImu::RiempiPannello(TPaginaAliquoteImu Pagina, int Riga) {
    for (int c = 0; c < caNumeroCampi; ++c) {
        const TDefCampoAliquoteImu& d = DefCampo(TCampoAliquoteImu(c));
        if (d.Pagina != Pagina)
            continue;
        const QString t = TestoQ(Riga, QString::fromLatin1(d.Colonna));
        QString& v = FValori[c];
        if (d.Tipo == tcoFlag) {
            v = Flag(t);
        } else if (c == caComuneTipo) {
            // An unknown municipality type is shown as stored, whereas an unknown document type or
            // state below is left empty, which SalvaDocumento then refuses until a choice is made.
            const int i = IndiceCodice(t, CodiciTipoComune);
            v = i >= 0 ? VociTipoComune[i] : t;
        } else if (c == caComuneStato) {
            // Anything other than exactly "1", an empty column included, is shown as not
            // validated.
            v = t == QLatin1String("1") ? QStringLiteral("Validato") : QStringLiteral("Non validato");
        } else if (c == caDocTipo) {
            const int i = IndiceCodice(t, CodiciTipoDocumento);
            v = i >= 0 ? VociTipoDocumento[i] : QString();
        } else if (c == caDocStato) {
            const int i = IndiceCodice(t, CodiciStatoDocumento);
            v = i >= 0 ? VociStatoDocumento[i] : QString();
        } else {
            v = t;
        }
    }
}

// Clears the fields of one page; the values of the other pages stay in FValori until their own
// turn.
void TAliquoteImu::ClearPanel(TPaginaAliquoteImu Pagina) {
    for (int c = 0; c < caNumeroCampi; ++c)
        if (DefCampo(TCampoAliquoteImu(c)).Pagina == Pagina)
            FValori[c].clear();
    FVista->PannelloCambiato();
}

// Reads the table again and rebuilds index, lists and selection. CodiceComune says which
// municipality to select, the first one when it is empty; a default code left by the caller of the
// editor takes precedence, once. Every save and delete ends here, so callers must pass a code that
// does not live in a list row, as the rows are cleared at the start.
void TAliquoteImu::LoadInfo(const QString& CodiceComune) {
    // Index and column map go together with the query, because they hold record and column numbers
    // of that very query; used against the next one they would read other rows.
    Q.Chiudi();
    FIndice.clear();
    FColonne.clear();
    MostraStato(QStringLiteral("Caricamento comuni in corso..."));
    for (const TListaAliquoteImu l : {laComuni, laAliquote, laDetrazioni, laDocumenti})
        SvuotaLista(l);
    // If the query does not open, the method leaves with the lists already emptied and no index,
    // so lookups find nothing rather than old data.
    Q = TQueryAperta(EseguiQuery(QStringLiteral("select * from ") + NomeTabellaAliquoteImu, false, {}, true));
    if (!Q)
        return;
    QList<int> comuni;
    try {
        // Lower case here is what allows TestoQ to look columns up by their fixed lower-case
        // names, however the database spells them.
        for (int c = 0; c < Q->FieldCount(); ++c)
            FColonne.insert(Q->Fields(c)->FieldName().toLower(), c);
        const int key1 = FColonne.value(QStringLiteral("key1"), -1);
        const int tipo = FColonne.value(QStringLiteral("tiporec"), -1);
        const int n = Q->RecordCount();
        // A rough guess of eight rows per municipality. It only sizes the hash in advance; a wrong
        // guess costs some time or memory, not correctness.
        FIndice.reserve(n / 8);
        // Records count from 1, and these numbers are what the index stores. One pass sorts every
        // row under its municipality, which spares each later selection a query of its own.
        for (int r = 1; r <= n; ++r) {
            // The type is upper-cased so that "c" and "C" are the same kind; an empty or longer
            // value belongs to no kind and the row is left out of the index.
            const QString t = TestoValore(Q->ValoreRiga(r, tipo)).toUpper();
            if (t.size() != 1)
                continue;
            // The key is upper-cased to match the lookup in RigheComune. The entry is created
            // before the letter is examined, so a municipality with unknown letters alone gets an
            // entry with four empty lists, which reads as no rows.
            TRigheComune& g = FIndice[TestoValore(Q->ValoreRiga(r, key1)).toUpper()];
            switch (t[0].unicode()) {
            case 'C':
                g.C << r;
                comuni << r;
                break;
            case 'A': g.A << r; break;
            case 'D': g.D << r; break;
            case 'P': g.P << r; break;
            default: break;
            }
        }
    } catch (...) {
        // The municipality list has not been filled yet at this point, so after a failure all four
        // lists remain empty.
        SegnalaEccezione(QStringLiteral("LoadInfo"));
        return;
    }
    const int n = int(comuni.size());
    MostraStato(QStringLiteral("Caricamento di ") + QString::number(n) + QStringLiteral(" comuni in corso..."));
    TListaDati& lista = FListe[laComuni];
    lista.Righe.reserve(n);
    // i counts from 1 for the progress text, hence comuni[i - 1]. The status is refreshed on every
    // tenth row, as at 10, 20 and 30, because each refresh calls the view; the list itself is
    // announced once, after the loop.
    for (int i = 1; i <= n; ++i) {
        lista.Righe << RigaLista(laComuni, comuni[i - 1]);
        if (i % 10 == 0)
            MostraStato(QStringLiteral("Caricamento comuni in corso...: ") + QString::number(i) +
                        QStringLiteral(" di ") + QString::number(n));
    }
    FVista->ListaCambiata(laComuni);
    // Must come before any row is selected: FocusPanelComune does nothing unless this list is
    // recorded as having the focus, and the panel and the other three lists would stay empty.
    FListaConFocus = laComuni;
    FVista->FocusLista(laComuni);
    // Gives the list position, or -1 when the code is not there. The comparison is exact,
    // including case.
    const auto riga = [&](const QString& Codice) {
        for (int i = 0; i < n; ++i)
            if (lista.Righe[i][0] == Codice)
                return i;
        return -1;
    };
    // The municipality of the field the editor was opened from, as the field writes it.
    const QString chiesto = std::exchange(CodiceComuneDiDefault, QString()).trimmed().toUpper();
    // The exchange has already emptied the default, so the next reload, for example the one after
    // "Salva", follows CodiceComune again.
    if (!chiesto.isEmpty() && riga(chiesto) < 0) {
        // Not in the table yet: the panel is that municipality's, new, for "Salva" to add it (with
        // its name and province from the municipalities), rather than another municipality's or
        // an empty one.
        FocusPanelComune();
        // Written after FocusPanelComune, which finds no current row, switches to the municipality
        // page and clears its fields; set earlier, the code would be erased.
        FValori[caComuneCodice] = chiesto;
        // One slot for each of the two columns asked for. When the municipality is not found
        // there, name and province stay empty and the code alone is shown.
        QVariantList v{QVariant(), QVariant()};
        if (SQLGetValoreCampi(QStringLiteral("tbgen_cfdati15"), {QStringLiteral("key1")}, {chiesto},
                              {QStringLiteral("comune"), QStringLiteral("prov")}, v)) {
            FValori[caComuneComune] = TestoValore(v[0]);
            FValori[caComuneProvincia] = TestoValore(v[1]);
        }
        FVista->PannelloCambiato();
    } else if (n > 0) {
        // Row 0 is the choice when no code was asked for. A requested code that is missing gives
        // -1 instead, and then no row is selected, rather than a different municipality.
        int focalizzata = 0;
        if (!chiesto.isEmpty())
            focalizzata = riga(chiesto);
        else if (!CodiceComune.isEmpty())
            focalizzata = riga(CodiceComune);
        if (focalizzata >= 0)
            ImpostaRigaCorrente(laComuni, focalizzata);
    }
    // Selecting a row has already shown this total; it is repeated for the cases where none was
    // selected, which would otherwise leave the progress text standing.
    MostraStato(QStringLiteral("Totale comuni: ") + QString::number(lista.Righe.size()));
}

// Any position outside the list, such as the -1 of a failed TrovaRigaLista, becomes "no current
// row", so search results can be passed straight in. The panel of the list is then refreshed,
// which for municipalities and rates also refills the lists depending on them.
void TAliquoteImu::ImpostaRigaCorrente(TListaAliquoteImu Lista, int Riga) {
    TListaDati& l = FListe[Lista];
    l.Corrente = Riga >= 0 && Riga < l.Righe.size() ? Riga : -1;
    FVista->RigaCorrenteCambiata(Lista);
    // The focused-row event: each panel acts only when its own list holds the input focus.
    switch (Lista) {
    case laComuni: FocusPanelComune(); break;
    case laAliquote: FocusPanelAliquota(); break;
    case laDetrazioni: FocusPanelDetrazione(); break;
    case laDocumenti: FocusPanelDocumento(); break;
    case laNessuna: break;
    }
}

// The common course of the four focus methods: switch page, clear the panel, show the total, then
// fill the panel from the first record that RigheDellaRiga returns. That function may also refill
// other lists, but not Lista itself, because the row it receives is a reference into it.
void TAliquoteImu::MostraPannello(TListaAliquoteImu Lista, TPaginaAliquoteImu Pagina, const QString& Totale,
                                  const QString& Routine,
                                  const std::function<QList<int>(const QStringList&)>& RigheDellaRiga) {
    // Without this test, selecting a row in a list the user is not in would turn the page and
    // overwrite the panel being looked at.
    if (FListaConFocus != Lista)
        return;
    try {
        ImpostaPagina(Pagina);
        ClearPanel(Pagina);
        MostraStato(Totale + QString::number(FListe[Lista].Righe.size()));
        // With no current row the function is not called: the panel stays cleared and the
        // dependent lists keep what they show. The same empty panel results when no record
        // matches.
        if (const QStringList* r = FListe[Lista].RigaCorrente())
            if (const QList<int> righe = RigheDellaRiga(*r); !righe.isEmpty())
                RiempiPannello(Pagina, righe.first());
        FVista->PannelloCambiato();
    } catch (...) {
        SegnalaEccezione(Routine);
    }
}

// Selecting a municipality fills the three other lists with everything it has, undoing any
// narrowing left by a previously selected rate. The panel comes from its "C" record.
void TAliquoteImu::FocusPanelComune() {
    MostraPannello(laComuni, paComune, QStringLiteral("Totale comuni: "), QStringLiteral("FocusPanelComune"),
                   [this](const QStringList& r) {
                       const QString codice = r.value(0);
                       RiempiLista(laAliquote, Filtra(codice, u'A', {}));
                       RiempiLista(laDetrazioni, Filtra(codice, u'D', {}));
                       RiempiLista(laDocumenti, Filtra(codice, u'P', {}));
                       return Filtra(codice, u'C', {});
                   });
}

// Selecting a rate narrows the deductions to its own: for code 2 and sub-code 001, those with
// d_codaliq 2 and d_subaliq 001. The rates and documents lists are left alone. The municipality is
// taken from its list's current row, so that one must still be selected.
void TAliquoteImu::FocusPanelAliquota() {
    MostraPannello(laAliquote, paAliquota, QStringLiteral("Totale aliquote: "), QStringLiteral("FocusPanelAliquota"),
                   [this](const QStringList& r) {
                       const QString codice = FListe[laComuni].Testo(0);
                       const QString c = r.value(0), s = r.value(1);
                       RiempiLista(laDetrazioni, Filtra(codice, u'D', {{QStringLiteral("d_codaliq"), c},
                                                                        {QStringLiteral("d_subaliq"), s}}));
                       return Filtra(codice, u'A', {{QStringLiteral("a_codaliq"), c}, {QStringLiteral("a_subaliq"), s}});
                   });
}

// A deduction is identified by three codes, its own and the rate's two, because the same deduction
// code can occur under several rates. No list depends on this one, so nothing else is refilled.
void TAliquoteImu::FocusPanelDetrazione() {
    MostraPannello(laDetrazioni, paDetrazione, QStringLiteral("Totale detrazioni: "),
                   QStringLiteral("FocusPanelDetrazione"), [this](const QStringList& r) {
                       return Filtra(FListe[laComuni].Testo(0), u'D',
                                     {{QStringLiteral("d_coddetraz"), r.value(0)},
                                      {QStringLiteral("d_codaliq"), r.value(1)},
                                      {QStringLiteral("d_subaliq"), r.value(2)}});
                   });
}

// The type is matched through cell 5, the code, since cell 0 holds the label. State is not among
// the conditions: of records that differ in it alone, the panel shows the first.
void TAliquoteImu::FocusPanelDocumento() {
    MostraPannello(laDocumenti, paDocumento, QStringLiteral("Totale documenti: "),
                   QStringLiteral("FocusPanelDocumento"), [this](const QStringList& r) {
                       // An empty date matches a document whose date is null.
                       return Filtra(FListe[laComuni].Testo(0), u'P',
                                     {{QStringLiteral("p_tipo"), r.value(5)},
                                      {QStringLiteral("p_ndocum"), r.value(1)},
                                      {QStringLiteral("p_datapub"), r.value(2)},
                                      {QStringLiteral("p_datadoc"), r.value(3)},
                                      {QStringLiteral("p_ident"), r.value(6)}});
                   });
}

// Each pair is a cell position and the text it must hold, and hidden cells may be used too.
// Returns the first row where all match, or -1. Maiuscole true makes the comparison
// case-sensitive.
int TAliquoteImu::TrovaRigaLista(TListaAliquoteImu Lista, const QList<std::pair<int, QString>>& Colonne,
                                 bool Maiuscole) const {
    const QList<QStringList>& righe = FListe[Lista].Righe;
    for (int i = 0; i < righe.size(); ++i) {
        bool ok = true;
        for (const auto& [c, v] : Colonne)
            if (!(ok = righe[i].value(c).compare(v, Maiuscole ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0))
                break;
        if (ok)
            return i;
    }
    return -1;
}

// A valid date is written back in its normalised form. An invalid one is reported and left in the
// field as typed, without holding the user there; SalvaDocumento checks the dates again before
// anything is stored.
void TAliquoteImu::EsciDaData(TCampoAliquoteImu Campo) {
    const TUscitaData d = UscitaData(FValori[Campo]);
    if (d.Valida) {
        FValori[Campo] = d.Testo;
        FVista->PannelloCambiato();
        return;
    }
    // Removes the colon from the label: "Data documento:" gives "Data documento non valida".
    const QString etichetta = QString::fromUtf8(DefCampo(Campo).Etichetta).chopped(1);
    ViewMessaggio({etichetta + QStringLiteral(" non valida")}, PrgConf.AppInfo.Titolo, mtInformation);
}

// ---------------------------------------------------------------------------------------------
// Saves

bool TAliquoteImu::ImportiLeggibili(std::initializer_list<TCampoAliquoteImu> Campi) {
    // Stops at the first unreadable field, so the user gets one message at a time with the cursor
    // in the field concerned. The value read into v is not used.
    double v = 0;
    for (const TCampoAliquoteImu c : Campi)
        if (!LeggiImportoDigitato(FValori[c], v))
            return RifiutaImporto(c, QStringLiteral("Importo non valido"), {FormaImportoDigitato()});
    return true;
}

// Both limits are allowed values. An unreadable amount passes here, because reporting it is the
// task of ImportiLeggibili; call that first.
bool TAliquoteImu::ImportoNeiLimiti(TCampoAliquoteImu Campo, double Minimo, double Massimo) {
    double v = 0;
    if (!LeggiImportoDigitato(FValori[Campo], v) || (v >= Minimo && v <= Massimo))
        return true;
    return RifiutaImporto(Campo, QStringLiteral("Valore fuori dai limiti"),
                          {QStringLiteral("Min: ") + ImportoScritto(Minimo),
                           QStringLiteral("Max: ") + ImportoScritto(Massimo)});
}

// The result is false every time, so that a check can return this call directly. The message comes
// before the focus change, leaving the cursor in the refused field once it is closed.
bool TAliquoteImu::RifiutaImporto(TCampoAliquoteImu Campo, const QString& Motivo, const QStringList& Righe) {
    // Named as every refusal of a field is, the editor's label in quotes as its window shows it.
    ViewMessaggio(QStringList{MotivoNelCampo(Motivo,
                                             u'"' + QString::fromUtf8(DefCampo(Campo).Etichetta).chopped(1) + u'"',
                                             FValori[Campo])} +
                      Righe + QStringList{QStringLiteral("Nulla è stato salvato.")},
                  PrgConf.AppInfo.Titolo, mtWarning);
    FVista->FocusCampo(Campo);
    return false;
}

// Like RifiutaImporto, returns false so that it can end a check in one statement. caNumeroCampi,
// one past the last field, means that no field is concerned and the focus stays where it is.
bool TAliquoteImu::Messaggio(const QString& Testo, TCampoAliquoteImu Campo) {
    ViewMessaggio({Testo}, PrgConf.AppInfo.Titolo, mtInformation);
    if (Campo != caNumeroCampi)
        FVista->FocusCampo(Campo);
    return false;
}

// The result is empty when the table could not be locked, and the saves then end without writing.
// They hold it inside their try block, so it has gone out of scope before LoadInfo reads the table
// again.
TTabellaAperta TAliquoteImu::ApriTabella(const QString& Codice) {
    // The lock covers the whole table; only the municipality's rows are read, since every row a
    // save looks for or adds is one of them.
    TTabellaAperta t(LockTabella(NomeTabellaAliquoteImu, {}, false));
    if (t) {
        t->SetFiltroSQL(PreparaTestoSQL(QStringLiteral("key1 = ") + Letterale(Codice)));
        t->Open();
    }
    return t;
}

// Leaves the table positioned on the row it finds, which ScriviRiga relies on when it calls Edit.
// Since ApriTabella loads a single municipality, going through all the rows stays cheap.
bool TAliquoteImu::TrovaRiga(TDataSet* Tabella, const QList<TCondizione>& Condizioni) {
    // The column positions are looked up once, before the loop, instead of by name for each row.
    QList<int> indici;
    for (const TCondizione& c : Condizioni)
        indici << Tabella->FieldByName(c.Colonna)->Indice();
    for (int r = 1; r <= Tabella->RecordCount(); ++r) {
        bool ok = true;
        for (int i = 0; i < indici.size() && ok; ++i)
            ok = Uguali(TestoValore(Tabella->ValoreRiga(r, indici[i])), Condizioni[i].Valore);
        if (ok) {
            Tabella->SetRecNo(r);
            return true;
        }
    }
    return false;
}

// Updates the row that matches Chiavi or appends one. CampiNuovi are written to a new row only,
// Campi in both cases, each list paired with its values by position. Between them they must
// contain every key column, otherwise the next save would not find the row and would add another.
// False means nothing was posted: either a text was too long or setting a value failed and the row
// was cancelled.
bool TAliquoteImu::ScriviRiga(TDataSet* Tabella, const QList<TCondizione>& Chiavi, const QStringList& CampiNuovi,
                              const QVariantList& ValoriNuovi, const QStringList& Campi,
                              const QVariantList& Valori) {
    // A text longer than its column is refused here, naming the field, rather than by the
    // engine half-way through the row.
    const QStringList nomi = CampiNuovi + Campi;
    // Joined in the same order as the names, so that one index serves both. Keys of a new row are
    // checked along with the rest.
    const QVariantList valori = ValoriNuovi + Valori;
    for (int i = 0; i < nomi.size(); ++i) {
        const TCampo* f = Tabella->FieldByName(nomi[i]);
        const QString testo = valori[i].toString();
        // The length is checked for text columns with a declared size; a text exactly as long as
        // its column is accepted.
        if (f->DataType() != tdStringa || f->Size() <= 0 || testo.size() <= f->Size())
            continue;
        // Looks for the panel field behind the column, on the current page because names such as
        // "dataelimin" occur on several. A column without a field, such as "key2", leaves
        // caNumeroCampi: the message then names the column and moves no focus.
        TCampoAliquoteImu campo = caNumeroCampi;
        for (int c = 0; c < caNumeroCampi && campo == caNumeroCampi; ++c)
            if (DefCampo(TCampoAliquoteImu(c)).Pagina == FPagina &&
                QLatin1String(DefCampo(TCampoAliquoteImu(c)).Colonna) == nomi[i])
                campo = TCampoAliquoteImu(c);
        const QString nome = campo == caNumeroCampi ? nomi[i] : QString::fromUtf8(DefCampo(campo).Etichetta);
        return Messaggio(nome + QStringLiteral(" al massimo ") + QString::number(f->Size()) +
                             QStringLiteral(" caratteri"),
                         campo);
    }
    if (TrovaRiga(Tabella, Chiavi)) {
        Tabella->Edit();
    } else {
        // The new row receives its keys first and the common values after; if either step fails,
        // Cancel drops the whole pending row rather than leaving it half filled.
        Tabella->Append();
        if (!SetValoreCampo(Tabella, CampiNuovi, ValoriNuovi)) {
            Tabella->Cancel();
            return false;
        }
    }
    if (!SetValoreCampo(Tabella, Campi, Valori)) {
        Tabella->Cancel();
        return false;
    }
    Tabella->Post();
    return true;
}

// All checks on the panel come before the lock, so no message keeps the table locked while it
// waits for an answer. The code decides which record is written: one not yet in the table adds a
// municipality.
void TAliquoteImu::SalvaComune() {
    const QString codice = FValori[caComuneCodice].trimmed();
    if (codice.isEmpty()) {
        Messaggio(QStringLiteral("Codice non inserito"), caComuneCodice);
        return;
    }
    // A minimum amount is never below zero; the field takes eight characters.
    if (!ImportiLeggibili({caComuneImportoMinimo}) || !ImportoNeiLimiti(caComuneImportoMinimo, 0, 99999999))
        return;
    try {
        const TTabellaAperta t = ApriTabella(codice);
        if (!t)
            return;
        // The panel holds the label, so it is looked up among the labels and the code at the same
        // position is stored; with no type chosen the column is saved empty.
        const int tipo = IndiceCodice(FValori[caComuneTipo], VociTipoComune);
        if (!ScriviRiga(t, {{QStringLiteral("key1"), codice}, {QStringLiteral("tiporec"), TipoComune}},
                        {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("tiporec")},
                        {codice, QStringLiteral("1"), TipoComune},
                        {QStringLiteral("comune"), QStringLiteral("provincia"), QStringLiteral("c_tipo"),
                         QStringLiteral("c_delibera"), QStringLiteral("c_checkmin"), QStringLiteral("c_minimo"),
                         QStringLiteral("c_detrmax"), QStringLiteral("c_bloccato")},
                        {FValori[caComuneComune], FValori[caComuneProvincia],
                         tipo >= 0 ? CodiciTipoComune[tipo] : QString(), Flag(FValori[caComuneHaDeliberato]),
                         Flag(FValori[caComuneApplicaMinimo]), NormalizzaImporto(FValori[caComuneImportoMinimo]),
                         Flag(FValori[caComuneFinoADecorrenza]), Flag(FValori[caComuneBloccato])}))
            return;
        // A municipality without rates gets the ten every municipality has.
        if (!TrovaRiga(t, {{QStringLiteral("key1"), codice}, {QStringLiteral("tiporec"), TipoAliquota}})) {
            // Each default rate is a record of its own, posted before the next is appended.
            // Sub-code and percentage are not set and are left for the user to fill in.
            for (const TAliquotaPredefinita& a : ElencoAliquotePredefinite()) {
                t->Append();
                if (!SetValoreCampo(t,
                                    {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("tiporec"),
                                     QStringLiteral("a_codaliq"), QStringLiteral("a_descraliq")},
                                    {codice, QStringLiteral("1"), TipoAliquota, QString::fromLatin1(a.Codice),
                                     QString::fromUtf8(a.Descrizione)})) {
                    t->Cancel();
                    return;
                }
                t->Post();
            }
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaComune"));
        return;
    }
    LoadInfo(codice);
}

// Fetches the municipality a rate, deduction or document is to be saved under. ColonnaComune is
// the cell of Lista that holds the municipality code; a selected row belonging to another
// municipality stops the save, since the panel may show that row's data. With no row selected in
// Lista, as for a first entry, there is nothing to compare and the check passes.
bool TAliquoteImu::ComuneSelezionato(QString& Codice, QString& Comune, QString& Provincia, TListaAliquoteImu Lista,
                                     int ColonnaComune) {
    const QStringList* r = FListe[laComuni].RigaCorrente();
    if (!r)
        return Messaggio(QStringLiteral("Codice comune non selezionato"));
    Codice = r->value(0);
    Comune = r->value(1);
    Provincia = r->value(2);
    if (FListe[Lista].RigaCorrente() && !Uguali(FListe[Lista].Testo(ColonnaComune), Codice))
        return Messaggio(QStringLiteral("Codice comune differente da quello selezionato"));
    return true;
}

// The record is identified by code and sub-code together. Changing either in the panel and saving
// therefore writes another rate and leaves the earlier one in place; changing the percentage or
// the description updates it.
void TAliquoteImu::SalvaAliquota() {
    QString codice, comune, provincia;
    if (!ComuneSelezionato(codice, comune, provincia, laAliquote, 4))
        return;
    const QString c = FValori[caAliquotaCodice].trimmed();
    if (c.isEmpty()) {
        Messaggio(QStringLiteral("Codice aliquota non inserita"), caAliquotaCodice);
        return;
    }
    if (!ImportiLeggibili({caAliquotaAliquota, caAliquotaAssimilatoImporto}))
        return;
    // Padded before it is used as a key, so "1" and "001" find the same record. The rate code
    // above is only trimmed: "1" stays "1".
    const QString s = CodiceATre(FValori[caAliquotaSubCodice]);
    try {
        const TTabellaAperta t = ApriTabella(codice);
        if (!t)
            return;
        if (!ScriviRiga(t,
                        {{QStringLiteral("key1"), codice}, {QStringLiteral("tiporec"), TipoAliquota},
                         {QStringLiteral("a_codaliq"), c}, {QStringLiteral("a_subaliq"), s}},
                        {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("tiporec"),
                         QStringLiteral("comune"), QStringLiteral("provincia"), QStringLiteral("a_codaliq"),
                         QStringLiteral("a_subaliq")},
                        {codice, QStringLiteral("1"), TipoAliquota, comune, provincia, c, s},
                        {QStringLiteral("a_aliquota"), QStringLiteral("a_descraliq"), QStringLiteral("a_assimilato"),
                         QStringLiteral("a_abit_princ"), QStringLiteral("a_cond_dir"),
                         QStringLiteral("a_assim_param"), QStringLiteral("a_assim_opera"),
                         QStringLiteral("a_assim_importo")},
                        {NormalizzaImporto(FValori[caAliquotaAliquota]), FValori[caAliquotaDescrizione],
                         Flag(FValori[caAliquotaAssimilato]), Flag(FValori[caAliquotaAbitPrinc]),
                         Flag(FValori[caAliquotaCondDir]), FValori[caAliquotaAssimilatoParametro],
                         FValori[caAliquotaAssimilatoOperatore],
                         NormalizzaImporto(FValori[caAliquotaAssimilatoImporto])}))
            return;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaAliquota"));
        return;
    }
    LoadInfo(codice);
    // The saved rate is shown again: its list takes the focus, so that its panel follows it.
    FListaConFocus = laAliquote;
    FVista->FocusLista(laAliquote);
    FocusPanelAliquota();
    // Searches with the padded sub-code, as it was stored. If the rate is not in the list the
    // result is -1 and the panel remains cleared.
    ImpostaRigaCorrente(laAliquote, TrovaRigaLista(laAliquote, {{0, c}, {1, s}}, false));
}

// Follows the same course as SalvaAliquota, with three codes identifying the record: its own and
// the two of the rate it belongs to. Only amount and description change on an existing one.
void TAliquoteImu::SalvaDetrazione() {
    QString codice, comune, provincia;
    if (!ComuneSelezionato(codice, comune, provincia, laDetrazioni, 5))
        return;
    // Padding keeps an empty code empty, so the test below still recognises a missing one; "1" is
    // saved as "001".
    const QString d = CodiceATre(FValori[caDetrazCodice]);
    if (d.isEmpty()) {
        Messaggio(QStringLiteral("Codice detrazione non inserito"), caDetrazCodice);
        return;
    }
    const QString c = FValori[caDetrazCodiceAliquota].trimmed();
    if (c.isEmpty()) {
        Messaggio(QStringLiteral("Codice aliquota non inserita"), caDetrazCodiceAliquota);
        return;
    }
    const QString s = CodiceATre(FValori[caDetrazSubCodiceAliquota]);
    if (!ImportiLeggibili({caDetrazDetrazione}))
        return;
    try {
        const TTabellaAperta t = ApriTabella(codice);
        if (!t)
            return;
        if (!ScriviRiga(t,
                        {{QStringLiteral("key1"), codice}, {QStringLiteral("tiporec"), TipoDetrazione},
                         {QStringLiteral("d_coddetraz"), d}, {QStringLiteral("d_codaliq"), c},
                         {QStringLiteral("d_subaliq"), s}},
                        {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("tiporec"),
                         QStringLiteral("comune"), QStringLiteral("provincia"), QStringLiteral("d_coddetraz"),
                         QStringLiteral("d_codaliq"), QStringLiteral("d_subaliq")},
                        {codice, QStringLiteral("1"), TipoDetrazione, comune, provincia, d, c, s},
                        {QStringLiteral("d_detrazione"), QStringLiteral("d_descrdetr")},
                        {NormalizzaImporto(FValori[caDetrazDetrazione]), FValori[caDetrazDescrizione]}))
            return;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaDetrazione"));
        return;
    }
    LoadInfo(codice);
    // The rate of the deduction first, which narrows the deductions to its own, then the deduction.
    FListaConFocus = laAliquote;
    FVista->FocusLista(laAliquote);
    // Selecting the rate refills the deductions list, so this must happen before the deduction is
    // searched: positions from before would not fit the narrowed list. If the rate is not found,
    // the list keeps all the municipality's deductions and the search below can still find the
    // saved one.
    ImpostaRigaCorrente(laAliquote, TrovaRigaLista(laAliquote, {{0, c}, {1, s}}, false));
    FocusPanelAliquota();
    FListaConFocus = laDetrazioni;
    FVista->FocusLista(laDetrazioni);
    FocusPanelDetrazione();
    // The focus has been moved to the deductions by now; otherwise the row would become current
    // without its panel being shown.
    ImpostaRigaCorrente(laDetrazioni, TrovaRigaLista(laDetrazioni, {{0, d}, {1, c}, {2, s}}, false));
}

// Checks the required fields in turn, stopping at the first that fails. Type, number, both dates,
// state and identifier form the key: changing one of them and saving adds a record, and on an
// existing record the elimination date is what can really change.
void TAliquoteImu::SalvaDocumento() {
    QString codice, comune, provincia;
    if (!ComuneSelezionato(codice, comune, provincia, laDocumenti, 4))
        return;
    // The exact label is looked up, which works because the panel fills the field from this same
    // list; an empty field gives -1 and is refused.
    const int tipo = VociTipoDocumento.indexOf(FValori[caDocTipo]);
    if (tipo < 0) {
        Messaggio(QStringLiteral("Tipo non selezionato"), caDocTipo);
        return;
    }
    const int stato = VociStatoDocumento.indexOf(FValori[caDocStato]);
    if (stato < 0) {
        Messaggio(QStringLiteral("Stato non selezionato"), caDocStato);
        return;
    }
    const QString numero = FValori[caDocNumero].trimmed();
    if (numero.isEmpty()) {
        Messaggio(QStringLiteral("Numero non inserito"), caDocNumero);
        return;
    }
    // Puts the normalised date in Data and tells whether the save may go on. An empty date passes
    // only when not required, and a non-empty one must be valid in either case. A refusal comes
    // from Messaggio, which also moves the focus to the field.
    const auto data = [&](TCampoAliquoteImu Campo, const char* Nome, bool Obbligatoria, QString& Data) {
        Data = NormalizzaData(FValori[Campo]);
        if (Data.isEmpty() && !Obbligatoria)
            return true;
        if (Data.isEmpty())
            return Messaggio(QString::fromUtf8(Nome) + QStringLiteral(" non inserita"), Campo);
        if (!IsValidDateStr(Data))
            return Messaggio(QString::fromUtf8(Nome) + QStringLiteral(" non valida"), Campo);
        return true;
    };
    QString pubblicazione, documento, eliminazione;
    // The conditions are evaluated left to right and stop at the first failure, so one message
    // appears even when several dates are wrong.
    if (!data(caDocDataPubb, "Data pubblicazione", true, pubblicazione) ||
        !data(caDocDataDoc, "Data documento", true, documento) ||
        !data(caDocDataElim, "Data eliminazione", false, eliminazione))
        return;
    const QString ident = FValori[caDocIdent].trimmed();
    if (ident.isEmpty()) {
        Messaggio(QStringLiteral("Identificativo non inserito"), caDocIdent);
        return;
    }
    // Positions become codes here: "Regolamento" at 1 gives "R", and the state "Fuori termine" at
    // 3 gives "4".
    const QString codiceTipo = CodiciTipoDocumento[tipo];
    const QString codiceStato = CodiciStatoDocumento[stato];
    try {
        const TTabellaAperta t = ApriTabella(codice);
        if (!t)
            return;
        if (!ScriviRiga(t,
                        {{QStringLiteral("key1"), codice}, {QStringLiteral("tiporec"), TipoDocumento},
                         {QStringLiteral("p_tipo"), codiceTipo}, {QStringLiteral("p_ndocum"), numero},
                         {QStringLiteral("p_datapub"), pubblicazione}, {QStringLiteral("p_datadoc"), documento},
                         {QStringLiteral("p_stato"), codiceStato}, {QStringLiteral("p_ident"), ident}},
                        {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("tiporec"),
                         QStringLiteral("comune"), QStringLiteral("provincia")},
                        {codice, QStringLiteral("1"), TipoDocumento, comune, provincia},
                        {QStringLiteral("p_tipo"), QStringLiteral("p_ndocum"), QStringLiteral("p_datapub"),
                         QStringLiteral("p_datadoc"), QStringLiteral("dataelimin"), QStringLiteral("p_stato"),
                         QStringLiteral("p_ident")},
                        {codiceTipo, numero, pubblicazione, documento, eliminazione, codiceStato, ident}))
            return;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SalvaDocumento"));
        return;
    }
    LoadInfo(codice);
    FListaConFocus = laDocumenti;
    FVista->FocusLista(laDocumenti);
    FocusPanelDocumento();
    // Cell 5 is compared because it holds the type's code. State and identifier are not compared,
    // so among rows alike in these four values the first in the list is selected.
    ImpostaRigaCorrente(laDocumenti,
                        TrovaRigaLista(laDocumenti, {{5, codiceTipo}, {1, numero}, {2, pubblicazione}, {3, documento}},
                                       false));
}

// ---------------------------------------------------------------------------------------------
// Deletes

bool TAliquoteImu::Conferma(const QStringList& Righe) {
    // Any answer other than mrYes, closing the window included, counts as a refusal.
    return ViewQueryMessaggioRigheEtichette(Righe, PrgConf.AppInfo.Titolo, mtConfirmation, {mbYes, mbNo}, mbNo,
                                            {QStringLiteral("Si"), QStringLiteral("No")}) == mrYes;
}

// Deletes the rows that meet all the conditions. Column names go into the statement as they are
// and must be fixed names from this code, while values pass through Letterale.
void TAliquoteImu::EliminaRighe(const QList<TCondizione>& Condizioni, const QStringList& ColonneDataCondizioni) {
    // An empty value also matches a row that holds null there: a date is null or nothing, a text
    // may have been stored either way.
    QStringList condizioni;
    // A listed date column is compared in ISO form, since the lists hold it as day, month and
    // year: "05/03/2025" is written as 2025-03-05. An empty date becomes "is null", and an empty
    // text matches both null and empty.
    for (const TCondizione& c : Condizioni) {
        if (ColonneDataCondizioni.contains(c.Colonna))
            condizioni << (c.Valore.isEmpty()
                               ? c.Colonna + QStringLiteral(" is null")
                               : QString(c.Colonna + QStringLiteral(" = ") +
                                         Letterale(QDate::fromString(c.Valore, QStringLiteral("dd/MM/yyyy"))
                                                       .toString(Qt::ISODate))));
        else if (c.Valore.isEmpty())
            condizioni << QStringLiteral("coalesce(") + c.Colonna + QStringLiteral(", \"\") = \"\"");
        else
            condizioni << c.Colonna + QStringLiteral(" = ") + Letterale(c.Valore);
    }
    // At least one condition is needed: with an empty list the statement would end in "where".
    EseguiSQL(QStringLiteral("delete from ") + NomeTabellaAliquoteImu + QStringLiteral(" where ") +
              condizioni.join(QStringLiteral(" and ")));
}

// Deletes by municipality code alone, without a record type, so its rates, deductions and
// documents go with it.
void TAliquoteImu::EliminaComune() {
    const TListaDati& l = FListe[laComuni];
    const QStringList* r = l.RigaCorrente();
    if (!r)
        return;
    const QString codice = r->value(0);
    if (!Conferma({QStringLiteral("Attenzione: l'elemento: "), QStringLiteral("Codice: ") + codice,
                   QStringLiteral("Comune: ") + r->value(1), QStringLiteral("verrà cancellato"),
                   QStringLiteral("Procedere con l'operazione?")}))
        return;
    // Copied before the reload, which clears the rows. The municipality above the deleted one
    // becomes the selection; for the first row the text is empty and LoadInfo selects whatever is
    // then first.
    const QString sopra = l.Corrente > 0 ? l.Righe[l.Corrente - 1].value(0) : QString();
    EliminaRecords(NomeTabellaAliquoteImu, QStringLiteral("key1"), codice);
    LoadInfo(sopra);
}

// The municipality comes from the rate's own hidden cell 4 rather than from the municipality list,
// so the delete concerns the row shown even if the two differ.
void TAliquoteImu::EliminaAliquota() {
    const QStringList* r = FListe[laAliquote].RigaCorrente();
    if (!r)
        return;
    const QString codice = r->value(4);
    if (codice.isEmpty()) {
        Messaggio(QStringLiteral("Codice comune non trovato"));
        return;
    }
    // Copies, since both deletes need them; for a rate without a sub-code s is empty, and the
    // conditions then match null as well as empty.
    const QString c = r->value(0), s = r->value(1);
    if (!Conferma({QStringLiteral("Attenzione: l'elemento:"), QStringLiteral("Codice: ") + c,
                   QStringLiteral("Sub codice: ") + s, QStringLiteral("verrà cancellato"),
                   QStringLiteral("Procedere con l'operazione?")}))
        return;
    // The rate goes with every deduction that refers to it.
    EliminaRighe({{QStringLiteral("key1"), codice}, {QStringLiteral("tiporec"), TipoAliquota},
                  {QStringLiteral("a_codaliq"), c}, {QStringLiteral("a_subaliq"), s}},
                 {});
    EliminaRighe({{QStringLiteral("key1"), codice}, {QStringLiteral("tiporec"), TipoDetrazione},
                  {QStringLiteral("d_codaliq"), c}, {QStringLiteral("d_subaliq"), s}},
                 {});
    LoadInfo(codice);
}

// Cell 5 holds the municipality here, one further than for rates. The rate's two codes are part of
// the conditions, so the same deduction under another rate is kept.
void TAliquoteImu::EliminaDetrazione() {
    const QStringList* r = FListe[laDetrazioni].RigaCorrente();
    if (!r)
        return;
    const QString codice = r->value(5);
    if (codice.isEmpty()) {
        Messaggio(QStringLiteral("Codice comune non trovato"));
        return;
    }
    if (!Conferma({QStringLiteral("Attenzione: l'elemento:"), QString(), QStringLiteral("Codice: ") + r->value(0),
                   QStringLiteral("Codice aliquota: ") + r->value(1),
                   QStringLiteral("Sub codice aliquota: ") + r->value(2), QString(),
                   QStringLiteral("verrà cancellato"), QStringLiteral("Procedere con l'operazione?")}))
        return;
    EliminaRighe({{QStringLiteral("key1"), codice}, {QStringLiteral("tiporec"), TipoDetrazione},
                  {QStringLiteral("d_coddetraz"), r->value(0)}, {QStringLiteral("d_codaliq"), r->value(1)},
                  {QStringLiteral("d_subaliq"), r->value(2)}},
                 {});
    // The reload comes last because r points into a list that it clears; the code passed is a
    // copy.
    LoadInfo(codice);
}

// The question shows cell 0, the readable type, while the delete uses cell 5, its code. The date
// columns are announced through ColonneData so that empty ones are searched as null.
void TAliquoteImu::EliminaDocumento() {
    const QStringList* r = FListe[laDocumenti].RigaCorrente();
    if (!r)
        return;
    const QString codice = r->value(4);
    if (codice.isEmpty()) {
        Messaggio(QStringLiteral("Codice comune non trovato"));
        return;
    }
    if (!Conferma({QStringLiteral("Attenzione: l'elemento:"), QStringLiteral("Numero: ") + r->value(1),
                   QStringLiteral("Tipo: ") + r->value(0), QStringLiteral("Data pubblicazione: ") + r->value(2),
                   QStringLiteral("Data documento: ") + r->value(3), QStringLiteral("Procedere con l'operazione?")}))
        return;
    // Every state and identifier of the document goes.
    EliminaRighe({{QStringLiteral("key1"), codice}, {QStringLiteral("tiporec"), TipoDocumento},
                  {QStringLiteral("p_tipo"), r->value(5)}, {QStringLiteral("p_ndocum"), r->value(1)},
                  {QStringLiteral("p_datapub"), r->value(2)}, {QStringLiteral("p_datadoc"), r->value(3)}},
                 ColonneData);
    LoadInfo(codice);
}

// ---------------------------------------------------------------------------------------------
// Property searches

QString TAliquoteImu::GetInfoComune(const QString& CodiceComune) {
    // Both slots must exist before the call, one for each column requested. The result reads "name
    // - province", or is empty when the code is not found.
    QVariantList v{QVariant(), QVariant()};
    if (!SQLGetValoreCampi(QStringLiteral("tbgen_cfdati15"), {QStringLiteral("key1")}, {CodiceComune},
                           {QStringLiteral("comune"), QStringLiteral("prov")}, v))
        return {};
    return TestoValore(v[0]) + QStringLiteral(" - ") + TestoValore(v[1]);
}

// Shows in a grid the lands or buildings that meet the conditions, with the owner's name. Owners
// are joined from the left, so a property without a registry card is still listed. In the join "!"
// escapes "_", which would otherwise match any character and attach cards whose code merely begins
// alike. Condizioni must not be empty, as the text before it ends in "where".
void TAliquoteImu::MostraImmobili(bool Terreni, const QList<TCondizione>& Condizioni, const QString& Codice,
                                  const QString& SecondaRiga) {
    QString sql = Terreni ? QStringLiteral("select ti.key1, ti.key2, tau.nome, tau.cogn_rag_s, ti.comuneloc_, "
                                           "ti.qualita, ti.notaricord from ") +
                                NomeTabellaTerreni
                          : QStringLiteral("select ti.key1, ti.key2, tau.nome, tau.cogn_rag_s, ti.categoriac, "
                                           "ti.indirizzo, ti.notaricord from ") +
                                NomeTabellaFabbricati;
    // The registry is keyed by the real tax code: a further return ("<code>_2") finds its card
    // by the part of its key before "_".
    sql += QStringLiteral(" ti left join ") + NomeTabellaAU +
           QStringLiteral(" tau on (tau.key1 = ti.key1 or ti.key1 like tau.key1 || \"!_%\" escape \"!\") where");
    // Every column is prefixed with the property table's alias "ti", because the joined registry
    // has columns of its own, key1 among them.
    QStringList condizioni;
    for (const TCondizione& c : Condizioni)
        condizioni << QStringLiteral(" ti.") + c.Colonna + QStringLiteral(" = ") + Letterale(c.Valore);
    sql += condizioni.join(QStringLiteral(" and "));
    // The grid call requires a variable for the chosen row; its value is not used afterwards.
    QVariant scelto;
    ViewDBGridFormBySQLDefWidth(sql, {}, {}, Terreni ? QStringLiteral("Terreni") : QStringLiteral("Fabbricati"),
                                {}, {}, -1, {}, scelto, {}, {}, true,
                                QStringLiteral("Comune: ") + Codice + QStringLiteral(" - ") + GetInfoComune(Codice),
                                SecondaRiga);
}

void TAliquoteImu::TrovaImmobiliPerComune(bool Terreni) {
    const QString codice = FListe[laComuni].Testo(0);
    if (FListe[laComuni].RigaCorrente())
        MostraImmobili(Terreni, {{QStringLiteral("codicecomu"), codice}}, codice, {});
}

// The keys come from the rate row itself, including the municipality in hidden cell 4. They are
// compared with the codes recorded on each property.
void TAliquoteImu::TrovaImmobiliPerAliquota(bool Terreni) {
    const TListaDati& l = FListe[laAliquote];
    if (!l.RigaCorrente())
        return;
    const QString codice = l.Testo(4), c = l.Testo(0), s = l.Testo(1);
    MostraImmobili(Terreni,
                   {{QStringLiteral("codicecomu"), codice}, {QStringLiteral("codaliq"), c},
                    {QStringLiteral("subaliq"), s}},
                   codice, QStringLiteral("Codice aliquota: ") + c + QStringLiteral(" - Sub codice aliquota: ") + s);
}

// Searches buildings by municipality and deduction code; the rate codes of the selected deduction
// are not part of the search, so buildings under any rate are listed.
void TAliquoteImu::TrovaImmobiliPerDetrazione(bool Terreni) {
    if (Terreni) {
        Messaggio(QStringLiteral("Operazione non applicabile sulla tabella dei terreni"));
        return;
    }
    const TListaDati& l = FListe[laDetrazioni];
    if (!l.RigaCorrente())
        return;
    const QString codice = l.Testo(5), d = l.Testo(0);
    MostraImmobili(false, {{QStringLiteral("codicecomu"), codice}, {QStringLiteral("coddetraz"), d}}, codice,
                   QStringLiteral("Codice detrazione: ") + d);
}

// A document has no counterpart among the properties, so both kinds of search get the same answer.
void TAliquoteImu::TrovaImmobiliPerDocumento(bool Terreni) {
    Q_UNUSED(Terreni);
    Messaggio(QStringLiteral("Operazione non applicabile sulla tabella immobili"));
}

// ---------------------------------------------------------------------------------------------
// The ribbon's buttons

void TAliquoteImu::Nuovo() {
    // Nothing is written and the lists keep their selection: the cleared panel is for new data,
    // and the municipality still selected is the one a new rate, deduction or document will be
    // saved under.
    ClearPanel(FPagina);
}

// The page follows the list that last had the focus, through ImpostaPagina, so the one button
// saves whatever the panel is showing.
void TAliquoteImu::Salva() {
    switch (FPagina) {
    case paComune: SalvaComune(); break;
    case paAliquota: SalvaAliquota(); break;
    case paDetrazione: SalvaDetrazione(); break;
    case paDocumento: SalvaDocumento(); break;
    }
}

void TAliquoteImu::Elimina() {
    switch (FPagina) {
    case paComune: EliminaComune(); break;
    case paAliquota: EliminaAliquota(); break;
    case paDetrazione: EliminaDetrazione(); break;
    case paDocumento: EliminaDocumento(); break;
    }
}

// Deductions and documents are answered here directly, while TrovaFabbricati passes them on to
// their own methods.
void TAliquoteImu::TrovaTerreni() {
    switch (FPagina) {
    case paComune: TrovaImmobiliPerComune(true); break;
    case paAliquota: TrovaImmobiliPerAliquota(true); break;
    case paDetrazione:
    case paDocumento: Messaggio(QStringLiteral("Operazione non applicabile sulla tabella dei terreni")); break;
    }
}

void TAliquoteImu::TrovaFabbricati() {
    switch (FPagina) {
    case paComune: TrovaImmobiliPerComune(false); break;
    case paAliquota: TrovaImmobiliPerAliquota(false); break;
    case paDetrazione: TrovaImmobiliPerDetrazione(false); break;
    case paDocumento: TrovaImmobiliPerDocumento(false); break;
    }
}

// The code is copied first because the reload clears the row it comes from. When the update
// returns false the lists are left as they are.
void TAliquoteImu::AggiornaSelezionato() {
    if (!FListe[laComuni].RigaCorrente())
        return;
    const QString codice = FListe[laComuni].Testo(0);
    if (EseguiServizioImu(&TServiziImu::AggiornaAliquoteImu, QStringList{codice}))
        LoadInfo(codice);
}

// An empty list of codes asks for every municipality in use. The selected code is read after the
// update and passed as a temporary copy, so it survives the clearing of the lists in LoadInfo.
void TAliquoteImu::AggiornaTutti() {
    if (EseguiServizioImu(&TServiziImu::AggiornaAliquoteImu, QStringList{}))
        LoadInfo(FListe[laComuni].Testo(0));
}

// Opens the Ministry's page for the selected municipality. Address and code are both checked
// before anything is opened, and each failed check has a message of its own.
void TAliquoteImu::SitoWebMef() {
    if (!FListe[laComuni].RigaCorrente())
        return;
    const QString codice = FListe[laComuni].Testo(0).trimmed().toUpper();
    // The address is the machine's setting; the code goes in as a query item, and only a
    // cadastral code (a letter and three digits) is sent.
    const QString indirizzo = ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\ServiziOnline"),
                                            QStringLiteral("PaginaDelibereMef"), QString(), true)
                                  .trimmed();
    if (indirizzo.isEmpty()) {
        Messaggio(QStringLiteral("Indirizzo della pagina del Ministero non impostato"));
        return;
    }
    // Compiled once and kept. The code was trimmed and upper-cased above, so " a123" is accepted
    // as "A123", while "AB12" or an empty code is refused.
    static const QRegularExpression codiceCatastale(QStringLiteral("^[A-Z][0-9]{3}$"));
    if (!codiceCatastale.match(codice).hasMatch()) {
        Messaggio(QStringLiteral("Codice comune non valido: ") + codice);
        return;
    }
    QUrl url(indirizzo, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    // Other schemes, for example a file address, are refused along with addresses without a host:
    // the text comes from a setting and is about to be opened.
    if (!url.isValid() || (schema != QLatin1String("http") && schema != QLatin1String("https")) ||
        url.host().isEmpty()) {
        Messaggio(QStringLiteral("Indirizzo della pagina del Ministero non valido: ") + indirizzo);
        return;
    }
    // Starts from the parameters already in the configured address and replaces just "cc". An
    // address with "id=3&cc=X" becomes "id=3&cc=A123"; removing the old item first avoids sending
    // two.
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("cc"));
    query.addQueryItem(QStringLiteral("cc"), codice);
    url.setQuery(query);
    ApriFileConModalita(url.toString(QUrl::FullyEncoded), 1);
}

void TAliquoteImu::ApriCartella() {
    ApriFile(PrgConf.Dirs.DocumentiImmobili);
}

// Fills the panel's code, name and province from the list of municipalities, all three from one
// row so that they agree. Nothing is stored until "Salva".
void TAliquoteImu::SelezioneComune() {
    try {
        const TQueryAperta q(EseguiQuery(QStringLiteral("select key1,prov,cap,comune from tbgen_cfdati15 order by key1 asc "),
                                         false, {}, true));
        if (!q)
            return;
        // When the grid returns false the panel keeps its values.
        if (!ViewDBGridForm(q, {}, {}, {}, QStringLiteral("Comuni"), QStringLiteral("key1"),
                            FValori[caComuneCodice], -1))
            return;
        // Read from the query's current record after the grid has closed, so the query must stay
        // open until here.
        FValori[caComuneCodice] = q->FieldByName(QStringLiteral("key1"))->AsString();
        FValori[caComuneComune] = q->FieldByName(QStringLiteral("comune"))->AsString();
        FValori[caComuneProvincia] = q->FieldByName(QStringLiteral("prov"))->AsString();
        FVista->PannelloCambiato();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SelezioneComune"));
    }
}
