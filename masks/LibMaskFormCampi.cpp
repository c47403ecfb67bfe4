/*
 * Lets calculation and layout code read and change the mask that MaskFormCorrente points to,
 * naming fields by number instead of holding pointers to them. A field number goes through
 * GetMaskObj, which yields null when there is no mask or no such field, and the callers turn that
 * null into a neutral result or do nothing. Values written to fields pass through ScriviValore,
 * which decides whether the mask now has something to save. Number 15 stands for the selector text
 * of the mask rather than a field, so several functions branch on it before any lookup.
 * MaskFormCorrente is the state shared by these functions, so it must already point to the
 * intended mask when they are called.
 */
#include "masks/LibMaskFormCampi.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskForm.h"

namespace {

// Field number that the value, focus and registry functions divert to EditSelezione or to the
// mask's own registry link instead of looking up a field.
constexpr int ID_MASK_SELETTORE = 15;

// Writes a field and marks the mask modified when the value it stores changed: a section that
// writes back what a field holds (a recomputation on leaving it) has changed nothing to save. A
// mask already modified needs no comparison.
template <typename F> void ScriviValore(TMaskForm& Form, TMaskObj& Campo, F&& Scrivi) {
    // The flag is already set, so the text snapshot and comparison would be wasted work.
    if (Form.QuadroModificato()) {
        Scrivi(Campo);
        return;
    }
    // The comparison uses the control's text, so a write that leaves the same text does not count
    // as a change: a field showing 10 that is recomputed to 10 leaves the mask unmodified.
    const QString prima = Campo.TestoControllo();
    Scrivi(Campo);
    // The flag is tested again because the write itself may have set it in the meantime.
    if (!Form.QuadroModificato() && Campo.TestoControllo() != prima)
        Form.SegnaValoreCalcolato();
}

// Dereferencing MaskFormCorrente is sound here because GetMaskObj returns a field only when a mask
// is current.
template <typename F> void ScriviCampo(int IdMask, bool Errore, F&& Scrivi) {
    if (TMaskObj* c = GetMaskObj(IdMask, Errore))
        ScriviValore(*MaskFormCorrente, *c, Scrivi);
}

// Each field of the list that the current mask has; the window is told afterwards.
template <typename F> void PerOgniCampo(const QList<int>& IdMask, bool Errore, F&& Azione) {
    // Needed for the final Aggiorna, which goes through the pointer even when no field was found.
    if (!MaskFormCorrente)
        return;
    for (int id : IdMask)
        if (TMaskObj* c = GetMaskObj(id, Errore))
            Azione(*c);
    // One refresh after the loop serves the whole list, however many fields were touched.
    MaskFormCorrente->Aggiorna();
}

// Replaces the selector text directly, without ScriviValore, so this path does not itself mark the
// mask as modified. The caller must have checked that a mask is current.
void ScriviSelettore(const QString& Testo) {
    MaskFormCorrente->EditSelezione.Testo = Testo;
    MaskFormCorrente->Aggiorna();
}

// The lines of a registry link's message: the routine, the fault, then the lists given.
QStringList RigheLinkAnagrafica(const QString& Funzione, const QString& Errore, const QStringList& Dettaglio) {
    return QStringList{QStringLiteral("Funzione: ") + Funzione, Errore} + Dettaglio;
}

// Puts each number on its own line, for use in message texts.
QString Elenco(const QList<int>& Numeri) {
    return JoinIntegerArray(Numeri, QLatin1String(CRLF));
}

// "" when the lists can be linked, else the reason.
QString ControllaListe(const QStringList& Nomi, const QList<int>& IdMask) {
    // True when exactly one list is empty, and the message names that one. Two empty lists pass
    // here, which AssignIdMaskToAnagrUnica accepts as a link without destinations.
    if (Nomi.isEmpty() != IdMask.isEmpty())
        return Nomi.isEmpty() ? QStringLiteral("NomeCampiAnagrUnica non assegnato")
                              : QStringLiteral("IdMaskDest non assegnato");
    // Names and destinations are paired by position, so three names with two field numbers are
    // refused.
    if (Nomi.size() != IdMask.size())
        return QStringLiteral("Numero NomeCampiAnagrUnica <> IdMaskDest");
    return {};
}

// Guards each access to Bottoni: a negative code converted to size_t would become a huge index.
bool CodiceBottone(int Codice) {
    return Codice >= 0 && Codice < NumeroBottoniMaskForm;
}

// One state of the buttons of the current mask; codes outside the table are ignored.
void ImpostaBottoni(const QList<int>& Codici, bool TStatoComando::*Stato, bool Valore) {
    // The pointer to member picks which flag is written, so enabling and showing share this loop.
    // The caller must have checked MaskFormCorrente and must do the refresh itself.
    for (int c : Codici)
        if (CodiceBottone(c))
            MaskFormCorrente->Bottoni[size_t(c)].*Stato = Valore;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------------------------

TMaskObj* GetMaskObj(int IdMask, bool Errore) {
    // Without a mask the result is null and no message appears, even with Errore set. A result
    // that is not null therefore proves that MaskFormCorrente is set, and callers rely on this.
    TMaskForm* f = MaskFormCorrente;
    if (!f)
        return nullptr;
    // The field being worked on is tried first, which saves the search when a section asks
    // repeatedly for the current field.
    if (f->CurrMaskObj && f->CurrMaskObj->IdMask() == IdMask)
        return f->CurrMaskObj;
    if (TMaskObj* c = f->TrovaMaskObj(IdMask))
        return c;
    // Errore only decides whether the missing number is reported to the user; the caller gets null
    // in both cases and must handle it.
    if (Errore)
        ViewMessaggio({QStringLiteral("Errore interno"), QStringLiteral("GetMaskObj"),
                       QStringLiteral("Identificativo campo non trovato nella res"),
                       QStringLiteral("IdMask: ") + QString::number(IdMask),
                       QStringLiteral("IdRes: ") + QString::number(f->CurrIdRes),
                       QStringLiteral("NomeTabella: ") + f->CurrNomeTabella},
                      {}, mtInformation);
    return nullptr;
}

// Asks without a message, so it can probe for fields that only some masks have. It also tells a
// missing field apart from one whose value is 0 or empty, which the value getters cannot.
bool EsisteMaskObj(int IdMask) {
    return GetMaskObj(IdMask, false) != nullptr;
}

// The name is compared without regard to case and the first match in list order wins; -1 means no
// mask or no such field.
int GetIdMaskDaNomeCampo(const QString& NomeCampo) {
    if (!MaskFormCorrente)
        return -1;
    for (const auto& c : MaskFormCorrente->MaskObjList())
        if (c->NomeCampo().compare(NomeCampo, Qt::CaseInsensitive) == 0)
            return c->IdMask();
    return -1;
}

int GetMaskIdRes() {
    return MaskFormCorrente ? MaskFormCorrente->CurrIdRes : -1;
}

bool IsEditModeInserimento() {
    // Having no mask counts as insertion, so a false result guarantees that a mask exists and is
    // in another mode.
    return !MaskFormCorrente || MaskFormCorrente->EditMode() == emInserimento;
}

bool GetMaskRicalcolo() {
    return MaskFormCorrente && MaskFormCorrente->FRicalcolo;
}

void NegaSalvataggioMaschera(const QStringList& Motivo) {
    if (MaskFormCorrente)
        MaskFormCorrente->NegaSalvataggio(Motivo, false);
}

QList<QStringList> ValoriRifiutatiMaschera() {
    return MaskFormCorrente ? MaskFormCorrente->ValoriRifiutati() : QList<QStringList>{};
}

bool GetMaskCalcoloManuale() {
    return MaskFormCorrente && MaskFormCorrente->CalcoloManuale();
}

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

int GetMaskInteger(int IdMask, bool Errore) {
    if (IdMask == ID_MASK_SELETTORE) {
        const TMaskForm* f = MaskFormCorrente;
        if (!f)
            return 0;
        bool ok = false;
        // Surrounding blanks are tolerated: " 12 " gives 12, while "abc" or an empty text leaves
        // ok false.
        const int n = f->EditSelezione.Testo.trimmed().toInt(&ok);
        // A recalculation leaves the selector alone: the element is the one being recalculated.
        if ((!ok || n == 0) && f->FRicalcolo)
            return f->CurrKey2;
        // During a recalculation a selector of 0 or unreadable text has already returned CurrKey2
        // above; otherwise text that is not an integer gives 0.
        return ok ? n : 0;
    }
    const TMaskObj* c = GetMaskObj(IdMask, Errore);
    // A missing field reads as 0, the same as a field that holds 0.
    return c ? c->AsInteger() : 0;
}

double GetMaskFloat(int IdMask, bool Errore) {
    const TMaskObj* c = GetMaskObj(IdMask, Errore);
    return c ? c->AsFloat() : 0;
}

QString GetMaskString(int IdMask, bool Errore) {
    if (IdMask == ID_MASK_SELETTORE)
        return MaskFormCorrente ? MaskFormCorrente->EditSelezione.Testo : QString();
    const TMaskObj* c = GetMaskObj(IdMask, Errore);
    return c ? c->AsString() : QString();
}

// The selector and the fields part ways here: the selector gets its text and an immediate refresh,
// a field goes through the change check and is not refreshed by this function.
void SetMaskInteger(int IdMask, int Valore, bool Errore) {
    if (IdMask == ID_MASK_SELETTORE) {
        if (MaskFormCorrente)
            ScriviSelettore(QString::number(Valore));
        return;
    }
    ScriviCampo(IdMask, Errore, [Valore](TMaskObj& c) { c.SetAsInteger(Valore); });
}

void SetMaskFloat(int IdMask, double Valore, bool Errore) {
    if (IdMask == ID_MASK_SELETTORE) {
        if (MaskFormCorrente)
            ScriviSelettore(FloatToStr(Valore));
        return;
    }
    ScriviCampo(IdMask, Errore, [Valore](TMaskObj& c) { c.SetAsFloat(Valore); });
}

void SetMaskString(int IdMask, const QString& Valore, bool Errore) {
    if (IdMask == ID_MASK_SELETTORE) {
        if (MaskFormCorrente)
            ScriviSelettore(Valore);
        return;
    }
    ScriviCampo(IdMask, Errore, [&Valore](TMaskObj& c) { c.SetAsString(Valore); });
}

// Each number goes through SetMaskString, so the selector's number may be in the list too.
void SetMaskStringFields(const QList<int>& IdMask, const QString& Valore, bool Errore) {
    for (int id : IdMask)
        SetMaskString(id, Valore, Errore);
}

void ClearMaskFieldsRange(int Primo, int Ultimo, bool) {
    TMaskForm* f = MaskFormCorrente;
    if (!f || Ultimo < Primo)
        return;
    // Walks the fields the mask has rather than the numbers, so gaps in the range cost nothing and
    // raise no message. Both ends are included: 10 to 12 clears 10, 11 and 12 where they exist.
    // Clearing a field that is already empty does not mark the mask as modified.
    for (const auto& c : f->MaskObjList())
        if (c->IdMask() >= Primo && c->IdMask() <= Ultimo)
            ScriviValore(*f, *c, [](TMaskObj& Campo) { Campo.SetAsString(QString()); });
}

// ---------------------------------------------------------------------------------------------
// Ranges and pick lists
// ---------------------------------------------------------------------------------------------

void SetMaskIntRange(int IdMask, int Min, int Max, bool Errore) {
    if (TMaskObj* c = GetMaskObj(IdMask, Errore))
        c->SetIntRange(Min, Max);
}

void SetMaskFloatRange(int IdMask, double Min, double Max, bool Errore) {
    if (TMaskObj* c = GetMaskObj(IdMask, Errore))
        c->SetFloatRange(Min, Max);
}

void SetMaskStringRange(int IdMask, const QString& Min, const QString& Max, bool Errore) {
    if (TMaskObj* c = GetMaskObj(IdMask, Errore))
        c->SetStringRange(Min, Max);
}

void AddMaskItemComboBox(int IdMask, const QString& Valore, const QString& Descrizione, bool Errore) {
    if (TMaskObj* c = GetMaskObj(IdMask, Errore))
        c->AddItemComboBox(Valore, Descrizione);
}

// Replaces the pick list of each field with the rows of Query. Fields that are missing or whose
// input type takes no list are skipped with their contents untouched.
void AddItemComboBox(const QList<int>& IdMask, TDataSet* Query, const QString& CampoValore,
                     const QString& CampoDescrizione, bool Errore) {
    // Declared outside the try so that the handler can report which field was being filled when
    // the exception arose; 0 means that none had been reached.
    int corrente = 0;
    try {
        for (int id : IdMask) {
            corrente = id;
            TMaskObj* c = GetMaskObj(id, Errore);
            if (!c || !IsTipoInputLista(c->TipoInput))
                continue;
            // Clearing comes before the test on Query, so a null Query empties the lists instead
            // of leaving the old items.
            c->ClearItemsComboBox();
            if (!Query)
                continue;
            // A column that is not in the data set gives a null pointer, and its part of each item
            // is then an empty string; the rows are still added.
            const TCampo* valore = Query->FindField(CampoValore);
            const TCampo* descrizione = Query->FindField(CampoDescrizione);
            // First rewinds the shared cursor for each field; without it the second field would
            // start at the end and get no rows. The caller's position in Query is not restored.
            for (Query->First(); !Query->Eof(); Query->Next())
                c->AddItemComboBox(valore ? valore->AsString() : QString(),
                                   descrizione ? descrizione->AsString() : QString());
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AddItemComboBox"),
                                  {QStringLiteral("IdMask: ") + QString::number(corrente),
                                   QStringLiteral("IdMasks: ") + Elenco(IdMask),
                                   QStringLiteral("Campo valore: ") + CampoValore,
                                   QStringLiteral("Campo descrizione: ") + CampoDescrizione});
    }
}

void AddItemComboBoxSQL(const QList<int>& IdMask, const QString& SQL, const QString& CampoValore,
                        const QString& CampoDescrizione, bool Errore) {
    if (SQL.isEmpty())
        return;
    try {
        // When the query yields no usable data set the lists are not touched, unlike a null Query
        // passed to AddItemComboBox, which empties them.
        if (const TQueryAperta q(EseguiQuery(SQL)); q)
            AddItemComboBox(IdMask, q, CampoValore, CampoDescrizione, Errore);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AddItemComboBoxSQL"),
                                  {QStringLiteral("IdMasks: ") + Elenco(IdMask), QStringLiteral("SQL: ") + SQL,
                                   QStringLiteral("Campo valore: ") + CampoValore,
                                   QStringLiteral("Campo descrizione: ") + CampoDescrizione});
    }
}

void ClearMaskItemsComboBox(int IdMask, bool Errore) {
    if (TMaskObj* c = GetMaskObj(IdMask, Errore))
        c->ClearItemsComboBox();
}

void ClearMaskItemsComboBoxList(const QList<int>& IdMask, bool Errore) {
    for (int id : IdMask)
        ClearMaskItemsComboBox(id, Errore);
}

int GetMaskCountComboBox(int IdMask, bool Errore) {
    const TMaskObj* c = GetMaskObj(IdMask, Errore);
    return c ? c->GetCountComboBox() : 0;
}

QString GetMaskValoreComboBox(int IdMask, int Indice, const QString& Default, bool Errore) {
    const TMaskObj* c = GetMaskObj(IdMask, Errore);
    // The default covers a missing field too, so the caller cannot tell that case from a default
    // chosen by the field itself.
    return c ? c->GetValoreComboBox(Indice, Default) : Default;
}

void SetMaskDescrizioneComboBox(int IdMask, int Indice, const QString& Descrizione, bool Errore) {
    if (TMaskObj* c = GetMaskObj(IdMask, Errore))
        c->SetDescrizioneComboBox(Indice, Descrizione);
}

bool EsisteMaskValoreInComboBox(int IdMask, const QString& Valore, bool Errore) {
    const TMaskObj* c = GetMaskObj(IdMask, Errore);
    return c && c->EsisteValoreInComboBox(Valore);
}

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

void EnableMaskFields(const QList<int>& IdMask, bool Abilitato) {
    // Passes true for Errore, so a number the mask lacks is reported; the other numbers of the
    // list are still processed.
    PerOgniCampo(IdMask, true, [Abilitato](TMaskObj& c) {
        // Fields without a control have no state to change here.
        if (!c.HaControllo())
            return;
        // The two flags are set as opposites, so a field enabled here is also writable and a
        // disabled one is also read-only.
        c.SetReadOnly(!Abilitato);
        c.SetEnabled(Abilitato);
    });
}

void EnableMaskField(int IdMask, bool Abilitato) {
    EnableMaskFields({IdMask}, Abilitato);
}

void SetMaskVisible(const QList<int>& IdMask, bool Visibile, bool Errore) {
    PerOgniCampo(IdMask, Errore, [Visibile](TMaskObj& c) { c.SetVisible(Visibile); });
}

void SetMaskVisibleRange(int Primo, int Ultimo, bool Visibile, bool Errore) {
    if (!MaskFormCorrente || Ultimo < Primo)
        return;
    // Expands the range into single numbers, both ends included, so 20 to 22 becomes 20, 21, 22.
    // With Errore set, each number in the range without a field gives its own message; pass false
    // for ranges with gaps.
    QList<int> numeri;
    for (int id = Primo; id <= Ultimo; ++id)
        numeri << id;
    SetMaskVisible(numeri, Visibile, Errore);
}

void SetMaskObbligatorio(const QList<int>& IdMask, bool Obbligatorio, bool Errore) {
    PerOgniCampo(IdMask, Errore, [Obbligatorio](TMaskObj& c) { c.SetObbligatorio(Obbligatorio); });
}

void RimuoviMaskObbligatori() {
    if (!MaskFormCorrente)
        return;
    // Only fields that are currently mandatory are written; the window is refreshed once after the
    // loop.
    for (const auto& c : MaskFormCorrente->MaskObjList())
        if (c->Obbligatorio())
            c->SetObbligatorio(false);
    MaskFormCorrente->Aggiorna();
}

void AssignMaskTabellaDiControllo(const QList<int>& IdMask, TDataSet* DataSet, const QString& Campo, bool Errore) {
    // The rows are copied into memory once: the fields' copies share them (each copy its own
    // cursor), so that many fields cost one copy of a long table, not one each.
    const TTabellaVirtualeAperta Righe(DataSet && IdMask.size() > 1 ? CreaTabellaVirtualeDaDataSet(DataSet, false)
                                                                    : nullptr);
    // Falls back to the caller's data set when no copy was made, as happens for a single field. A
    // null DataSet is passed on to the fields as null. Righe must stay alive until the loop below
    // has ended, because Origine may point into it.
    TDataSet* Origine = Righe ? Righe.get() : DataSet;
    PerOgniCampo(IdMask, Errore, [Origine, &Campo](TMaskObj& c) { c.AssignTabellaDiControllo(Origine, Campo); });
}

void ViewMaskTabellaDiControllo(int IdMask, bool Errore) {
    if (TMaskObj* c = GetMaskObj(IdMask, Errore))
        c->ViewTabellaDiControllo();
}

// ---------------------------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------------------------

bool CanFocusMaskObj(int IdMask, bool Errore) {
    // The selector is refused here although SetFocusMaskObj accepts it, so this answer concerns
    // fields only.
    if (!MaskFormCorrente || IdMask == ID_MASK_SELETTORE)
        return false;
    const TMaskObj* c = GetMaskObj(IdMask, Errore);
    const TVistaMaskForm* v = MaskFormCorrente->Vista();
    // Needs a field with an input type and an attached view; the view has the last word.
    return c && c->TipoInput != 0 && v && v->PuoRicevereFocus(cmCampo, c);
}

void SetFocusMaskObj(int IdMask, bool Errore) {
    TMaskForm* f = MaskFormCorrente;
    if (!f)
        return;
    if (IdMask == ID_MASK_SELETTORE) {
        f->SetFocusEditSelezione();
        return;
    }
    TMaskObj* c = GetMaskObj(IdMask, Errore);
    if (!c || c->TipoInput == 0 || !f->Vista())
        return;
    // When the field cannot take the focus, its section is examined: a hidden one ends the
    // attempt, a collapsed one is opened first.
    if (!f->Vista()->PuoRicevereFocus(cmCampo, c)) {
        const TGruppoSezione* g = GetGruppoSezione(f, c->Sezione);
        if (!g || !g->Visibile)
            return;
        // Opening must come before SetFocusCampo, so that the field's section is expanded when the
        // focus arrives. The call also makes the section title visible, since SetStatoSezioni
        // writes all three states together.
        if (!g->Espanso)
            SetStatoSezioni({c->Sezione}, csEspansa, vsVisibile, tsTitoloVisibile);
    }
    f->SetFocusCampo(c);
}

// ---------------------------------------------------------------------------------------------
// Edit buttons
// ---------------------------------------------------------------------------------------------

TEditButton* AddMaskEditButton(int IdMask, quint16 Key, int ImageIndex, const QString& Hint, bool Errore,
                               const QString& Keyword, const QString& Caption, bool Trasparente) {
    TMaskObj* c = GetMaskObj(IdMask, Errore);
    if (!c)
        return nullptr;
    TEditButton* b = c->AddEditButton(Hint, ImageIndex, Key, Keyword, Caption, Trasparente);
    // Room is made after the button has been added, so the layout step sees the field with its new
    // button, and the refresh then shows the result.
    FaiSpazioAlCampo(MaskFormCorrente, *c);
    MaskFormCorrente->Aggiorna();
    return b;
}

int SetMaskImageEditButton(int IdMask, int ImageIndex, int Indice) {
    if (TMaskObj* c = GetMaskObj(IdMask, true)) {
        c->SetImageEditButton(Indice, ImageIndex);
        MaskFormCorrente->Aggiorna();
    }
    return -1;
}

int GetMaskEditButtonIndex(int IdMask, const QString& Keyword) {
    const TMaskObj* c = GetMaskObj(IdMask, true);
    if (!c)
        return -1;
    // Returns the position of the first button whose HelpKeyword matches regardless of case, or -1
    // when there is none.
    for (size_t i = 0; i < c->EditButtons.size(); ++i)
        if (c->EditButtons[i]->HelpKeyword.compare(Keyword, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Information lines
// ---------------------------------------------------------------------------------------------

void DisplayInfoMask(bool Svuota, const QString& Testo) {
    TMaskForm* f = MaskFormCorrente;
    if (!f)
        return;
    try {
        if (Svuota) {
            f->RigheInfo.clear();
            // The selection is an index into RigheInfo, so it must be dropped together with the
            // rows or it would point at a row that is gone.
            f->RigaInfoSelezionata = -1;
        }
        if (!Testo.isEmpty())
            f->RigheInfo << Testo;
        // Counts every call that gets this far, including one that only clears or adds no text.
        ++f->ScrittureInfo;
        f->Aggiorna();
    } catch (...) {
        DettaglioEccezione(false, QStringLiteral("DisplayInfoMask"), {}, {}, 0);
    }
}

void DisplayInfoMaskLines(bool Svuota, const QStringList& Righe) {
    // The lines are joined into a single text, so they enter RigheInfo as one entry and would be
    // selected as one. An empty list adds nothing, though Svuota still clears.
    DisplayInfoMask(Svuota, Righe.join(QLatin1String(CRLF)));
}

void FocusDisplayInfoMask(const QString& Chiave) {
    TMaskForm* f = MaskFormCorrente;
    if (!f || Chiave.isEmpty())
        return;
    try {
        // Selects the first row whose text before the first hyphen equals the key: "12 - Rossa"
        // matches "12", because the part before the hyphen is trimmed. Rows without a hyphen are
        // passed over, and with no match the previous selection stays.
        for (qsizetype i = 0; i < f->RigheInfo.size(); ++i) {
            const QString& r = f->RigheInfo[i];
            const qsizetype trattino = r.indexOf(QLatin1Char('-'));
            if (trattino >= 0 && r.left(trattino).trimmed().compare(Chiave, Qt::CaseInsensitive) == 0) {
                f->RigaInfoSelezionata = int(i);
                f->Aggiorna();
                return;
            }
        }
    } catch (...) {
        DettaglioEccezione(false, QStringLiteral("FocusDisplayInfoMask"), {}, {}, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------------------------

TMaskLabel* AddLabelSezione(int Sezione, int Left, int Top, const QString& Testo, int FontSize, int Allineamento,
                            int Width, TColore FontColor) {
    TMaskForm* f = MaskFormCorrente;
    TPannelloSezione* p = f ? GetPanelSezione(f, Sezione) : nullptr;
    if (!p)
        return nullptr;
    auto l = std::make_unique<TMaskLabel>();
    l->Caption = Testo;
    l->FSezione = Sezione;
    l->Trasparente = true;
    l->Allineamento = Allineamento;
    l->Font.Size = FontSize;
    l->Font.Colore = FontColor;
    // Measured after the font is set, because the width depends on its size.
    const int testo = f->MisuraTesto().Larghezza(Testo, l->Font);
    // The given width counts only for an alignment other than 0 and a value other than -1. With
    // text measuring 80 and Width 120, alignment 0 gives 80 and any other alignment gives 120.
    const int larghezza = Allineamento == 0 || Width == -1 ? testo : Width;
    l->Geometria = QRect(Left, Top - 42, larghezza, f->MisuraTesto().Altezza(l->Font));
    // The raw pointer is taken before the move, which leaves l empty.
    TMaskLabel* r = l.get();
    p->Etichette.push_back(std::move(l));
    f->Aggiorna();
    return r;
}

// On the tops the builder recorded: the layout's lines are as tall as their text.
TMaskLabel* AddLabelSezioneRiga(int Sezione, int Left, int Riga, const QString& Testo, int FontSize,
                                int Allineamento, int Width, TColore FontColor) {
    // A missing mask and a row without a recorded top both give a negative value, so one test
    // covers the two.
    const int top = MaskFormCorrente ? TopRigaSezione(MaskFormCorrente, Sezione, Riga) : -1;
    if (top < 0)
        return nullptr;
    // The 42 added here cancels the 42 that AddLabelSezione subtracts: a recorded top of 100 is
    // passed as 142 and the label lands at 100 again.
    return AddLabelSezione(Sezione, Left, top + 42, Testo, FontSize, Allineamento, Width, FontColor);
}

void SetMaskLabelCaption(TMaskLabel* Label, const QString& Testo) {
    TMaskForm* f = MaskFormCorrente;
    if (!Label || !f)
        return;
    Label->Caption = Testo;
    // Only labels with alignment 0 follow the length of their text; the others keep their
    // rectangle, so their text stays aligned within the same space.
    if (Label->Allineamento == 0)
        Label->Geometria.setWidth(f->MisuraTesto().Larghezza(Testo, Label->Font));
    f->Aggiorna();
}

// Sets expansion, visibility and title for each listed section at once, so a caller that wants to
// change one of them must pass the present value of the other two. Numbers without a section are
// skipped.
void SetStatoSezioni(const QList<int>& Sezioni, TCompressioneSezione Compressione, TVisibilitaSezione Visibilita,
                     TTitoloSezione Titolo) {
    TMaskForm* f = MaskFormCorrente;
    if (!f)
        return;
    const bool Compresse = Compressione == csCompressa;
    const bool Visibili = Visibilita == vsVisibile;
    const bool TitoloVisibile = Titolo == tsTitoloVisibile;
    bool area = false;
    for (int n : Sezioni) {
        TGruppoSezione* g = GetGruppoSezione(f, n);
        if (!g)
            continue;
        g->Espanso = !Compresse;
        // Only a real change of visibility asks the view to rebuild the section area; expansion
        // and title changes are left to the plain refresh.
        if (g->Visibile != Visibili) {
            g->Visibile = Visibili;
            area = true;
        }
        g->TitoloVisibile = TitoloVisibile;
    }
    f->Aggiorna();
    if (area && f->Vista())
        f->Vista()->AggiornaAreaSezioni();
}

bool IsSezioniVisibili(const QList<int>& Sezioni) {
    TMaskForm* f = MaskFormCorrente;
    if (!f)
        return true;
    // A number without a section counts as visible, and so does an empty list or a missing mask;
    // false therefore means that at least one existing section is hidden.
    return std::all_of(Sezioni.begin(), Sezioni.end(), [f](int n) {
        const TGruppoSezione* g = GetGruppoSezione(f, n);
        return !g || g->Visibile;
    });
}

bool IsSezioniCompresse(const QList<int>& Sezioni) {
    const TMaskForm* f = MaskFormCorrente;
    if (!f)
        return false;
    // Section numbers start at 1 while LayoutSezioni starts at 0, so section 3 is read at index 2.
    // Numbers outside the table count as not expanded, hence a list of only such numbers, or an
    // empty one, gives true.
    return std::none_of(Sezioni.begin(), Sezioni.end(), [f](int n) {
        return n >= 1 && n <= int(f->LayoutSezioni.size()) && f->LayoutSezioni[size_t(n - 1)]->Espanso;
    });
}

// ---------------------------------------------------------------------------------------------
// Command buttons
// ---------------------------------------------------------------------------------------------

void AbilitaBottoniMaskForm(const QList<int>& Codici, bool Abilitato) {
    if (!MaskFormCorrente)
        return;
    ImpostaBottoni(Codici, &TStatoComando::Abilitato, Abilitato);
    MaskFormCorrente->Aggiorna();
}

void MostraBottoniMaskForm(const QList<int>& Codici, bool Visibile) {
    if (!MaskFormCorrente)
        return;
    ImpostaBottoni(Codici, &TStatoComando::Visibile, Visibile);
    // Visibility goes through the toolbar update, whereas enabling a button needs only the general
    // refresh.
    AggiornaBarreMaskForm();
}

void AggiungiComandoMaskForm(int IdMenu, const QString& Caption, const QString& Hint, int Immagine) {
    if (MaskFormCorrente)
        MaskFormCorrente->AggiungiComando({IdMenu, Caption, Hint, Immagine});
}

void AggiornaBarreMaskForm() {
    if (MaskFormCorrente)
        MaskFormCorrente->AggiornaBarre();
}

bool IsBottoneAbilitato(int Codice) {
    // The range check must stand before the array access; no mask or a code outside the table
    // reads as not enabled.
    return MaskFormCorrente && CodiceBottone(Codice) && MaskFormCorrente->Bottoni[size_t(Codice)].Abilitato;
}

bool IsBottoneVisibile(int Codice) {
    return MaskFormCorrente && CodiceBottone(Codice) && MaskFormCorrente->Bottoni[size_t(Codice)].Visibile;
}

bool SalvaMaskForm() {
    // False covers both a missing mask and a save that did not succeed.
    return MaskFormCorrente && MaskFormCorrente->SalvaMaschera(false, false);
}

// ---------------------------------------------------------------------------------------------
// Central registry
// ---------------------------------------------------------------------------------------------

void AssignIdMaskToAnagrUnica(int IdMask, const QStringList& NomeCampiAU, const QList<int>& IdMaskDest) {
    // The selector has no field to carry the link, so its lists are stored on the mask itself by
    // the function below.
    if (IdMask == ID_MASK_SELETTORE) {
        AssignIdMaskExtToAnagrUnica(NomeCampiAU, IdMaskDest);
        return;
    }
    if (!MaskFormCorrente)
        return;
    TMaskObj* c = GetMaskObj(IdMask, true);
    if (!c || c->TipoInput == 0)
        return;
    const QString funzione = QStringLiteral("AssignIdMaskToAnagrUnica");
    const QStringList dettaglio = {QStringLiteral("Nome campo: ") + c->NomeCampo(),
                                   QStringLiteral("Nome campi anagrafica centrale: ") + NomeCampiAU.join(QLatin1String(CRLF)),
                                   QStringLiteral("Id mask dest: ") + Elenco(IdMaskDest)};
    // Only the two string input types can carry the link. This check and the next come before any
    // assignment, so a refused call leaves the field as it was.
    if (c->TipoInput != TIPO_INPUT_STRINGA && c->TipoInput != TIPO_INPUT_STRINGA_NUMERICA) {
        ViewMessaggio(RigheLinkAnagrafica(funzione,
                                          QStringLiteral("Tipo di input valido: [TIPO_INPUT_STRINGA, "
                                                         "TIPO_INPUT_STRING_NUMERICA]"),
                                          dettaglio),
                      {}, mtInformation);
        return;
    }
    const QString errore = ControllaListe(NomeCampiAU, IdMaskDest);
    if (!errore.isEmpty()) {
        ViewMessaggio(RigheLinkAnagrafica(funzione, errore, dettaglio), {}, mtInformation);
        return;
    }
    c->NomeCampiAU = NomeCampiAU;
    c->IdMaskDestAU = IdMaskDest;
    // With no destinations there is nothing to fill from the registry, so the F5 button is
    // labelled for viewing and managing the entry; with destinations it is labelled for forcing
    // the values to be taken again.
    const bool senzaDestinazioni = NomeCampiAU.isEmpty();
    c->AddEditButton(QStringLiteral("Tabella anagrafica"), 0, VK_F8, {}, {}, true);
    c->AddEditButton(senzaDestinazioni ? QStringLiteral("Visualizza/Gestione informazioni anagrafica")
                                       : QStringLiteral("Forza ripresa da anagrafica"),
                     0, VK_F5, {}, {}, true);
    c->LinkAnagrUnica = true;
    MaskFormCorrente->Aggiorna();
}

void AssignIdMaskExtToAnagrUnica(const QStringList& NomeCampiAU, const QList<int>& IdMaskDest) {
    TMaskForm* f = MaskFormCorrente;
    if (!f)
        return;
    QString errore;
    // Stricter than ControllaListe: two empty lists are refused here, because the selector's link
    // must have at least one destination. On an error the lists already stored on the mask stay in
    // force.
    if (NomeCampiAU.isEmpty())
        errore = QStringLiteral("Nome campi anagrafica centrale non assegnato");
    else if (IdMaskDest.isEmpty())
        errore = QStringLiteral("IdMaskDest non assegnato");
    else if (NomeCampiAU.size() != IdMaskDest.size())
        errore = QStringLiteral("Numero NomeCampiAnagrUnica <> IdMaskDest");
    if (!errore.isEmpty()) {
        ViewMessaggio(RigheLinkAnagrafica(QStringLiteral("AssignIdMaskExtToAnagrUnica"), errore,
                                          {QStringLiteral("Nome campi: ") + NomeCampiAU.join(QLatin1String(CRLF)),
                                           QStringLiteral("Id mask dest: ") + Elenco(IdMaskDest)}),
                      {}, mtInformation);
        return;
    }
    f->NomeCampiAUExt = NomeCampiAU;
    f->IdMaskDestAUExt = IdMaskDest;
}

bool GetDescrizioneDaTipoInput(int TipoInput, const QString& Valore, const QString& Default, QString& Descrizione) {
    return GetDescrInput(TipoInput, Valore, Default, Descrizione);
}

void LiberaMaskFormSeAperta(TMaskForm*& Form) {
    // The pointer is looked up by value among the existing masks before it is used, so a variable
    // still holding the address of a mask already closed is not freed a second time. In that case
    // Form keeps its value.
    if (!Form || !MaskFormEsistenti().contains(Form))
        return;
    FreeObject(Form);
}
