/*
 * Narrows an open dataset while the user picks a row in a modal grid, then puts the dataset back
 * as it was. The View functions pass through CreateDBGridForm, which builds a TDBGridForm with its
 * columns and start row, and MostraDBGridForm, which runs the window and ends with FormClose. The
 * grid holds no rows of its own: the search and the status boxes each build a condition, and
 * ApplicaFiltro sets it on the caller's dataset. The view is then told to read again. The form
 * keeps a plain pointer to the dataset, which must outlive it.
 */
#include "masks/LibDBGridForm.h"

#include "database/backup/LibXMLTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibWaitForm.h"
#include "masks/LibFindDBForm.h"
#include "masks/LibFinestraDBGrid.h"
#include "platform/Risponditore.h"
#include "shell/LibServiziEsterni.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>

namespace {

// The status letters in the order their conditions are joined, with their boxes' captions.
struct TLetteraStato {
    char Lettera;
    const char* Caption;
};
// The order of this table decides both the order of the check boxes made by CreaColonne and the
// order of the conditions in FiltroStato.
constexpr TLetteraStato LettereStato[] = {{'G', "[G] Generato"},          {'S', "[S] Stampato"},
                                          {'V', "[V] Verificata"},        {'R', "[R] Da rivedere"},
                                          {'C', "[C] Da ricalcolare"},    {'E', "[E] Protocollo Entratel"}};

// Ignores the case of the letter, so 'g' finds the entry of 'G'. The pointer leads into the static
// table and needs no freeing; nullptr means the letter is no status.
const TLetteraStato* LetteraStato(QChar Lettera) {
    for (const TLetteraStato& l : LettereStato)
        if (Lettera.toUpper() == QLatin1Char(l.Lettera))
            return &l;
    return nullptr;
}

// A caption the caller gives, written as the grid writes its titles: the first character in
// upper case, the rest in lower case, underscores shown as spaces ("CODICE_FISCALE" -> "Codice
// fiscale").
QString CaptionColonna(const QString& Testo) {
    QString t = Testo.toLower();
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    // An empty string has no first character to read or change.
    if (!t.isEmpty())
        t[0] = t.front().toUpper();
    return t;
}

// The character that makes "%", "_" and itself stand for themselves in a search condition.
constexpr QChar EscapeRicerca = u'\\';

} // namespace

// The length is tested first, so front() has a character to return. "G__" and "g__" are status
// columns; "X__" fails on its letter and "G_" on its length.
bool IsColonnaStato(const QString& NomeCampo) {
    return NomeCampo.size() == 3 && NomeCampo.endsWith(QStringLiteral("__")) && LetteraStato(NomeCampo.front());
}

// A letter outside the table gives an empty string.
QString CaptionCasellaStato(QChar Lettera) {
    const TLetteraStato* l = LetteraStato(Lettera);
    return l ? QString::fromUtf8(l->Caption) : QString();
}

// Each character is copied with the escape character before "%", "_" and the escape character
// itself, then single quotes are doubled so that the text cannot end the SQL string early. The one
// unescaped "%" at the end makes it a "begins with" test. For the field NOME and the text D'A_5
// the result is [NOME] like 'D''A\_5%' escape '\'.
QString FiltroRicerca(const QString& NomeCampo, const QString& Testo) {
    QString modello;
    modello.reserve(Testo.size() + 8);
    for (const QChar c : Testo) {
        if (c == EscapeRicerca || c == u'%' || c == u'_')
            modello += EscapeRicerca;
        modello += c;
    }
    modello.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('[') + NomeCampo + QStringLiteral("] like '") + modello + QStringLiteral("%' escape '") +
           EscapeRicerca + QLatin1Char('\'');
}

void LocateValue(TDataSet* DataSet, const QString& KeyField, const QString& KeyValue) {
    const QString campo = KeyField.trimmed();
    QString valore = KeyValue.trimmed();
    if (!DataSet || campo.isEmpty() || valore.isEmpty())
        return;
    try {
        const TCampo* f = DataSet->FindField(campo);
        if (!f)
            return;
        // A text longer than the field could match no stored value in full. With a size of 5,
        // "ABCDEFG" is looked up as "ABCDE"; a size of 0 sets no limit.
        if (f->DataType() == tdStringa && f->Size() > 0 && f->Size() < valore.size())
            valore.truncate(f->Size());
        // Whether a row was found is not passed on, so a caller cannot tell a miss from a match.
        DataSet->Locate(campo, valore, true);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LocateValue"),
                                  {QStringLiteral("KeyField: ") + campo, QStringLiteral("KeyValue: ") + valore});
    }
}

// ---------------------------------------------------------------------------------------------
// The grid

TDBGridForm::TDBGridForm(TDataSet* DataSet)
    : Filter(DataSet->Filter()), Filtered(DataSet->Filtered()), FDataSet(DataSet),
      FFiltroIgnoraMaiuscole(DataSet->FiltroIgnoraMaiuscole()) {}

// A closed dataset shows 0 and is not asked for its record count.
QString TDBGridForm::TestoContatore() const {
    return QStringLiteral(" Totale elementi: ") + QString::number(FDataSet->Active() ? FDataSet->RecordCount() : 0);
}

// Works in two stages. First it collects the field indexes to show in campi, and fills caption,
// larghezza and definita, which are indexed by dataset field and not by screen position. Then it
// builds FColonne in the order of campi. With the fields A and B, NomiColonne {B, A} and Larghezze
// {10, 30}, campi is {1, 0}, so B comes first with width 30 and A follows with 10.
void TDBGridForm::CreaColonne(const QStringList& NomiColonne, const QStringList& Etichette,
                              const QList<int>& Larghezze, int IdRes) {
    const int n = FDataSet->FieldCount();
    QStringList caption(n);
    // Fields beyond the end of Larghezze keep this width of 20.
    QList<int> larghezza(n, 20);
    QList<int> campi;
    if (NomiColonne.isEmpty()) {
        for (int i = 0; i < n; ++i)
            campi << i;
    } else {
        for (const QString& nome : NomiColonne)
            if (const TCampo* f = FDataSet->FindField(nome.trimmed()))
                campi << f->Indice();
    }
    // A caller's caption is shown as given, but for one that only repeats the column's name: that
    // is no title, and the column is shown under the one its definition gives it.
    QList<bool> definita(n, true);
    // Returning early leaves definita true, so the title from the definition stays and is later
    // shown unchanged.
    const auto etichetta = [&](int i, const QString& Testo) {
        if (Testo.trimmed().compare(FDataSet->Fields(i)->FieldName(), Qt::CaseInsensitive) == 0)
            return;
        caption[i] = Testo;
        definita[i] = false;
    };
    // The defined titles go in first, because the labels below overwrite them one by one.
    for (const int i : campi)
        caption[i] = TitoloDefinitoColonna(IdRes, FDataSet->Fields(i)->FieldName());
    // Without column names the labels follow the field order, and surplus ones are ignored. With
    // names, label and name are paired by position, so lists of different length would pair
    // wrongly and the labels are then left out altogether. Each name is looked up again because an
    // unknown one was skipped in campi and must not shift the labels after it.
    if (NomiColonne.isEmpty()) {
        for (int i = 0; i < qMin(n, int(Etichette.size())); ++i)
            etichetta(i, Etichette[i]);
    } else if (Etichette.size() == NomiColonne.size()) {
        for (int i = 0; i < NomiColonne.size(); ++i)
            if (const TCampo* f = FDataSet->FindField(NomiColonne[i].trimmed()))
                etichetta(f->Indice(), Etichette[i]);
    }
    for (int i = 0; i < qMin(n, int(Larghezze.size())); ++i)
        larghezza[i] = Larghezze[i];

    // Emptied first, so that a second call rebuilds the columns and boxes and does not add to
    // them.
    FColonne.clear();
    FCaselleStato.clear();
    for (const int i : campi) {
        TColonnaGriglia c;
        c.Campo = i;
        c.NomeCampo = FDataSet->Fields(i)->FieldName();
        c.Larghezza = larghezza[i];
        c.Centrata = true;
        // Only labels from the caller are rewritten: "DATA_NASCITA" becomes "Data nascita", while
        // a title from the definition keeps its own capitals.
        QString testo = definita[i] ? caption[i] : CaptionColonna(caption[i]);
        // A status column shows just its letter, in a fixed narrow width. Setting LetteraStato
        // also marks the column for the loop below that creates the boxes.
        if (IsColonnaStato(c.NomeCampo)) {
            c.LetteraStato = c.NomeCampo.front().toUpper();
            c.Pixel = 30;
            testo = c.LetteraStato;
        }
        c.Caption = testo;
        FColonne << c;
    }
    // The boxes in the order of the filter bar, one per letter whatever the columns' order.
    for (const TLetteraStato& l : LettereStato)
        for (const TColonnaGriglia& c : FColonne)
            if (c.LetteraStato == QLatin1Char(l.Lettera)) {
                FCaselleStato << TCasellaFiltro{c.LetteraStato, QString::fromUtf8(l.Caption), false};
                break;
            }
}

// Searches FColonne by field name, not by caption, so CreaColonne must have run before. A blank
// name or one that is not among the columns leaves -1, no grouping.
void TDBGridForm::ImpostaRaggruppamento(const QString& CampoRaggruppamento) {
    FColonnaGruppo = -1;
    for (int i = 0; i < FColonne.size() && !CampoRaggruppamento.trimmed().isEmpty(); ++i)
        if (FColonne[i].NomeCampo.compare(CampoRaggruppamento.trimmed(), Qt::CaseInsensitive) == 0)
            FColonnaGruppo = i;
}

// Each call starts again from the saved Filter, so conditions replace one another and do not pile
// up.
void TDBGridForm::ApplicaFiltro(const QString& Condizione) {
    if (Condizione.isEmpty()) {
        FDataSet->SetFilter(Filter);
        FDataSet->SetFiltered(Filtered);
        return;
    }
    // The caller's filter counts only if it was switched on and not blank. The brackets matter
    // because FiltroStato joins with "or", which binds more weakly than "and": ANNO = 2020 with
    // two boxes ticked gives (ANNO = 2020) and (G__ = 'X' or S__ = 'X'). Without them the second
    // status would let in rows of other years.
    const bool sottoFiltro = Filtered && !Filter.trimmed().isEmpty();
    FDataSet->SetFilter(sottoFiltro ? QLatin1Char('(') + Filter + QStringLiteral(") and (") + Condizione + QLatin1Char(')')
                                    : Condizione);
    FDataSet->SetFiltered(true);
}

// The "::" reaches the free function, which this method's name hides inside the class. The view is
// told even when the row did not move.
void TDBGridForm::LocateValue(const QString& KeyField, const QString& KeyValue) {
    ::LocateValue(FDataSet, KeyField, KeyValue);
    FVista->RigaCorrenteCambiata();
}

// The search bar knows columns by caption, so the caption is translated back to a field name here.
// An empty text or an unknown caption leaves the condition empty, and ApplicaFiltro then restores
// the caller's filter.
void TDBGridForm::ElaboraRicerca(const QString& Colonna, const QString& Testo) {
    FColonnaRicerca = Colonna;
    FTestoRicerca = Testo;
    const TColonnaGriglia* colonna = nullptr;
    for (const TColonnaGriglia& c : FColonne)
        if (!Colonna.isEmpty() && c.Caption.compare(Colonna, Qt::CaseInsensitive) == 0)
            colonna = &c;
    QString condizione;
    try {
        if (!Testo.isEmpty() && colonna) {
            condizione = FiltroRicerca(colonna->NomeCampo, Testo);
            // A search replaces a status filter: the boxes no longer say what is shown.
            bool spuntate = false;
            // The exchange has to stand left of "||". With spuntate first, the evaluation would
            // stop after the first ticked box and leave the later ones ticked.
            for (TCasellaFiltro& s : FCaselleStato)
                spuntate = std::exchange(s.Spuntata, false) || spuntate;
            if (spuntate)
                FVista->RicercaCambiata();
        }
        ApplicaFiltro(condizione);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ElaboraRicerca"), {QStringLiteral("Filtro = ") + condizione});
    }
    // Placed after the catch, so the view reads the rows again even if the filter could not be
    // set.
    FVista->RigheCambiate();
}

// With V and G ticked, in whatever order, the result is G__ = 'X' or V__ = 'X'. With no box ticked
// it is empty, which ApplicaFiltro takes as "no condition of the grid".
QString TDBGridForm::FiltroStato() const {
    QStringList condizioni;
    for (const TLetteraStato& l : LettereStato)
        for (const TCasellaFiltro& s : FCaselleStato)
            if (s.Spuntata && s.Lettera == QLatin1Char(l.Lettera))
                condizioni << QLatin1Char(l.Lettera) + QStringLiteral("__ = 'X'");
    return condizioni.join(QStringLiteral(" or "));
}

// A letter without a box changes no tick, but the filter is applied again all the same.
void TDBGridForm::SpuntaCasellaStato(QChar Lettera, bool Spuntata) {
    for (TCasellaFiltro& s : FCaselleStato)
        if (s.Lettera == Lettera.toUpper())
            s.Spuntata = Spuntata;
    ElaboraFiltro();
}

// The counterpart of ElaboraRicerca: a status condition takes the place of the search, so the
// search text is dropped and the view is told to refresh its bar.
void TDBGridForm::ElaboraFiltro() {
    const QString condizione = FiltroStato();
    try {
        if (!condizione.isEmpty() && !FTestoRicerca.isEmpty()) {
            FTestoRicerca.clear();
            FVista->RicercaCambiata();
        }
        ApplicaFiltro(condizione);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ElaboraFiltro"), {QStringLiteral("Filtro = ") + condizione});
    }
    FVista->RigheCambiate();
}

// Numbers below 1 stand for no row and are ignored. A row that is already current is not set a
// second time.
void TDBGridForm::ScegliRiga(int Numero) {
    if (Numero >= 1 && Numero != FDataSet->RecNo())
        FDataSet->SetRecNo(Numero);
}

// An index outside the columns, such as -1, does nothing.
void TDBGridForm::Cerca(int Colonna) {
    if (Colonna < 0 || Colonna >= FColonne.size())
        return;
    ViewFindDBForm(FDataSet, FColonne[Colonna].NomeCampo, FColonne[Colonna].Caption);
    // The search window works on the dataset directly, so the view has to be told afterwards where
    // the current row is.
    FVista->RigaCorrenteCambiata();
}

void TDBGridForm::EsportaInXML() {
    QString nome;
    TWaitForm* attesa = nullptr;
    // Taken before the try block, so that the catch can also go back to the user's row.
    const int riga = FDataSet->Segnalibro();
    try {
        TRichiestaFile r;
        r.Cartella = PrgConf.Dirs.Documenti;
        r.NomeFile = QStringLiteral("Esporta.xml");
        r.Filtro = QStringLiteral("File formato XML (*.xml)|*.xml");
        r.Salva = true;
        nome = Risponditore().SceltaFile(r);
        // No file name means the user gave up the choice, and nothing is reported.
        if (nome.isEmpty())
            return;
        // "dati" becomes "dati.xml", while a name that already has an extension, such as
        // "dati.txt", is kept.
        if (QFileInfo(nome).suffix().isEmpty())
            nome += QStringLiteral(".xml");
        // The folder is checked before the wait window is created, so this failure reaches the
        // catch with attesa still nullptr.
        const QFileInfo cartella(QFileInfo(nome).absolutePath());
        if (!cartella.isDir() || !cartella.isWritable())
            RaiseEccezione(QStringLiteral("Impossibile scrivere nella cartella: ") + QDir::toNativeSeparators(cartella.filePath()));
        attesa = CreateWaitForm(QStringLiteral("Esportazione dati in formato XML in corso..."));
        SetTextWaitForm(attesa, 2, QStringLiteral("Nome file XML: ") + nome);
        const bool scritto = DataSetToXML(FDataSet, nome, true);
        FreeWaitForm(attesa);
        // Goes back to the user's row before the result is looked at, so it happens for a failed
        // export too.
        FDataSet->VaiASegnalibro(riga);
        // The writer has said why it failed.
        if (!scritto)
            return;
        if (ViewQueryMessaggioStr(QStringLiteral("Vuoi aprire il file: ") + nome, QString(), mtConfirmation,
                                  {mbYes, mbNo}, mbYes) == mrYes)
            ApriDocumentoSalvato(nome);
    } catch (...) {
        FreeWaitForm(attesa);
        FDataSet->VaiASegnalibro(riga);
        SegnalaEccezioneParametri(QStringLiteral("EsportaInXML"), {QStringLiteral("Nome file XML: ") + nome});
    }
}

// Talks to the registry mask through the shared PrgConf. CurrDich is replaced for the time of the
// call by an empty record that keeps only the two field names, and is put back afterwards.
void TDBGridForm::NuovaAnagraficaUnica() {
    const TPrgConfCurrDich salvato = PrgConf.CurrDich;
    TPrgConfCurrDich vuoto;
    vuoto.NomeCampoCognome = salvato.NomeCampoCognome;
    vuoto.NomeCampoNome = salvato.NomeCampoNome;
    PrgConf.CurrDich = vuoto;
    // Cleared beforehand, so that a code found here after the call must come from this call and
    // not from an earlier one.
    PrgConf.LastCodFiscMaskForm.clear();
    try {
        ServiziEsterni().ApriMaskAnagraficaUnica();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("NuovaAnagraficaUnica"));
    }
    // Stands after the catch, so the saved record comes back after a failure as well.
    PrgConf.CurrDich = salvato;
    if (PrgConf.LastCodFiscMaskForm.isEmpty())
        return;
    // Set before the window closes, because MostraDBGridForm reads it to accept an OK that has no
    // current row. If no code came back, the method has already returned and the grid stays open.
    NuovoCodiceFiscale = PrgConf.LastCodFiscMaskForm;
    FVista->Chiudi(QDialog::Accepted);
}

// Puts back the three filter settings that the constructor saved. A dataset closed in the meantime
// is left alone.
void TDBGridForm::FormClose() {
    try {
        if (!FDataSet->Active())
            return;
        // The bookmark is taken while the grid's filter is still on, since restoring the caller's
        // filter can change which rows are shown and where the chosen one stands.
        const int riga = FDataSet->Segnalibro();
        FDataSet->SetFiltroIgnoraMaiuscole(FFiltroIgnoraMaiuscole);
        FDataSet->SetFilter(Filter);
        FDataSet->SetFiltered(Filtered);
        FDataSet->VaiASegnalibro(riga);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("FormClose"));
    }
}

// ---------------------------------------------------------------------------------------------
// Opening the grid

std::unique_ptr<TDBGridForm> CreateDBGridForm(TDataSet* DataSet, const QStringList& NomiColonne,
                                              const QStringList& Etichette, const QList<int>& Larghezze,
                                              const QString& Caption, const QString& KeyField,
                                              const QString& KeyValue, int IdRes, const QString& MessaggioVuota,
                                              const QString& CampoRaggruppamento, bool Esporta,
                                              const QString& Header, const QString& SubHeader) {
    try {
        if (!DataSet || !DataSet->Active())
            return nullptr;
        // Emptiness is judged with the caller's filter as it arrived, before the grid changes
        // anything.
        if (DataSet->IsEmpty()) {
            ViewMessaggioStr(MessaggioVuota.isEmpty() ? QStringLiteral("Tabella vuota") : MessaggioVuota);
            return nullptr;
        }
        // The constructor copies the dataset's filter settings, so it must run before any change
        // to them below.
        auto form = std::make_unique<TDBGridForm>(DataSet);
        form->Header = Header;
        form->SubHeader = SubHeader;
        form->BarEsportaVisibile = Esporta;
        form->CreaColonne(NomiColonne, Etichette, Larghezze, IdRes);
        // The program's name is not repeated: the window system adds it after the window's
        // title. Nor is the table's, where the caption already names it.
        QStringList titolo;
        if (!Caption.isEmpty())
            titolo << Caption;
        // A negative IdRes means there is no definition to read a table title from.
        const QString tabella =
            IdRes >= 0 ? ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("Titolo"), {}) : QString();
        // The caption "Elenco" with the table "Clienti" gives "Elenco - Nome tabella: Clienti";
        // the caption "Clienti attivi" already contains the name and stays alone.
        if (!tabella.isEmpty() && !Caption.contains(tabella, Qt::CaseInsensitive))
            titolo << QStringLiteral("Nome tabella: ") + tabella;
        if (titolo.isEmpty())
            titolo << PrgConf.AppInfo.Titolo;
        form->Caption = titolo.join(QStringLiteral(" - "));
        // Must follow CreaColonne, which fills the columns searched here.
        form->ImpostaRaggruppamento(CampoRaggruppamento);
        // A search would replace the caller's own filter.
        form->BarRicercaVisibile = !(form->Filtered && !form->Filter.trimmed().isEmpty());
        // Changes the caller's dataset, and only FormClose undoes it. A form obtained from here
        // therefore has to go through MostraDBGridForm or FormClose.
        if (form->BarRicercaVisibile)
            DataSet->SetFiltroIgnoraMaiuscole(true);
        // Sets the starting point for when KeyField or KeyValue is empty and LocateValue leaves
        // the row alone.
        DataSet->First();
        form->LocateValue(KeyField, KeyValue);
        return form;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CreateDBGridForm"));
        return nullptr;
    }
}

int MostraDBGridForm(TDBGridForm& Form) {
    int risultato = QDialog::Rejected;
    {
        // The inner block destroys the window before FormClose changes the dataset's filter.
        TFinestraDBGrid finestra(Form);
        risultato = Risponditore().EseguiFinestra(finestra);
    }
    // OK while the filter showed no row chose nothing: the row the caller's filter brings back
    // must not pass for a choice.
    if (risultato == QDialog::Accepted && Form.NuovoCodiceFiscale.isEmpty() && Form.DataSet()->RecNo() == 0)
        risultato = QDialog::Rejected;
    // Comes after the RecNo test above, which needs the grid's filter still in place to see that
    // no row was shown.
    Form.FormClose();
    return risultato;
}

bool ViewDBGridForm(TDataSet* DataSet, const QStringList& NomiColonne, const QStringList& Etichette,
                    const QList<int>& Larghezze, const QString& Caption, const QString& KeyField,
                    const QString& KeyValue, int IdRes, const QString& MessaggioVuota,
                    const QString& CampoRaggruppamento, bool Esporta, const QString& Header,
                    const QString& SubHeader) {
    try {
        const std::unique_ptr<TDBGridForm> form =
            CreateDBGridForm(DataSet, NomiColonne, Etichette, Larghezze, Caption, KeyField, KeyValue, IdRes,
                             MessaggioVuota, CampoRaggruppamento, Esporta, Header, SubHeader);
        // Without a form the result is false and no window opens, so the caller cannot tell an
        // empty table from a cancel.
        return form && MostraDBGridForm(*form) == QDialog::Accepted;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ViewDBGridForm"));
        return false;
    }
}

bool ViewDBGridFormDefWidth(TDataSet* DataSet, const QStringList& NomiColonne, const QStringList& Etichette,
                            const QString& Caption, const QString& KeyField, const QString& KeyValue, int IdRes,
                            const QString& MessaggioVuota, const QString& CampoRaggruppamento, bool Esporta,
                            const QString& Header, const QString& SubHeader) {
    // The empty width list makes CreaColonne give each column its default width of 20.
    return ViewDBGridForm(DataSet, NomiColonne, Etichette, {}, Caption, KeyField, KeyValue, IdRes, MessaggioVuota,
                          CampoRaggruppamento, Esporta, Header, SubHeader);
}

bool ViewDBGridFormBySQL(const QString& SQL, const QStringList& NomiColonne, const QStringList& Etichette,
                         const QList<int>& Larghezze, const QString& Caption, const QString& KeyField,
                         const QString& KeyValue, int IdRes, const QString& CampoRitorno, QVariant& Risultato,
                         const QString& MessaggioVuota, const QString& CampoRaggruppamento, bool Esporta,
                         const QString& Header, const QString& SubHeader) {
    // Emptied at once, so that after a cancel, a failure or an OK with an empty CampoRitorno no
    // old value remains.
    Risultato.clear();
    // Another grid open: a registry mask from this one would stack on it.
    const bool anagraficaUnica = IdRes == 0 && !GetFormDaNome(QStringLiteral("DBGridForm"));
    bool ok = false;
    try {
        // Declared outside the form's scope, so the form, which points to this dataset, is
        // destroyed first.
        const TQueryAperta query(EseguiQuery(SQL, false, {}, true));
        if (query) {
            const std::unique_ptr<TDBGridForm> form =
                CreateDBGridForm(query, NomiColonne, Etichette, Larghezze, Caption, KeyField, KeyValue, IdRes,
                                 MessaggioVuota, CampoRaggruppamento, Esporta, Header, SubHeader);
            if (form) {
                // Set between creating and showing the form, because CreateDBGridForm has no
                // argument for it and the flag is false by default.
                form->BarAnagUnicaVisibile = anagraficaUnica;
                ok = MostraDBGridForm(*form) == QDialog::Accepted;
                // A new code takes precedence over the chosen row. The field is read after
                // MostraDBGridForm has restored the filter and returned to that row, while the
                // query is still in scope.
                if (ok && !form->NuovoCodiceFiscale.isEmpty())
                    Risultato = form->NuovoCodiceFiscale;
                else if (ok && !CampoRitorno.isEmpty())
                    Risultato = GetValoreCampo(query, CampoRitorno, QVariant());
            }
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ViewDBGridFormBySQL"), {QStringLiteral("SQL: ") + MascheraValoriSQL(SQL)});
        // The exception may come after ok became true, for example while the return field is read.
        ok = false;
    }
    return ok;
}

bool ViewDBGridFormBySQLDefWidth(const QString& SQL, const QStringList& NomiColonne, const QStringList& Etichette,
                                 const QString& Caption, const QString& KeyField, const QString& KeyValue,
                                 int IdRes, const QString& CampoRitorno, QVariant& Risultato,
                                 const QString& MessaggioVuota, const QString& CampoRaggruppamento, bool Esporta,
                                 const QString& Header, const QString& SubHeader) {
    // The empty list again selects the default widths; the rest goes through unchanged.
    return ViewDBGridFormBySQL(SQL, NomiColonne, Etichette, {}, Caption, KeyField, KeyValue, IdRes, CampoRitorno,
                               Risultato, MessaggioVuota, CampoRaggruppamento, Esporta, Header, SubHeader);
}
