/*
 * Keeps one input field of a mask as plain data, so that flags, colours, geometry and pick list
 * can be changed and read with no window present. CreateControl has to run first: it chooses the
 * control class, and until then the state setters return without effect. It then fills in the
 * defaults through those same setters, which keep the edit buttons in step with the field. User
 * input enters by the Handle routines: a key goes to a matching edit button, then to the
 * drop-down, then to the window's event. StatoCostruito and RipristinaStatoCostruito save the
 * field's set-up and put it back between uses.
 */
#include "masks/LibMaskObjs.h"

#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskForm.h"

#include <QDate>
#include <QScopeGuard>
#include <algorithm>

// The field object itself: its control, state, appearance, buttons, pick list, drop-down and
// tooltip. Values, typing, checks and lookups are in LibMaskObjsValori.cpp.

namespace {

// Backgrounds of editable and read-only fields, without and with the focus.
constexpr TColore SfondoModificabile = clBianco;
constexpr TColore SfondoModificabileFocus = ColoreRGB(225, 255, 196);
constexpr TColore SfondoSolaLettura = ColoreRGB(214, 222, 223);
constexpr TColore SfondoSolaLetturaFocus = ColoreRGB(192, 192, 192);
constexpr TColore BordoObbligatorio = ColoreRGB(255, 128, 128);

constexpr int LATO_EDIT_BUTTON = 19;
// Pick-list entries shown in a tooltip before the rest is summed up as "Altro..".
constexpr int MAX_VALORI_SUGGERIMENTO = 13;

// Side in pixels of a square button for an image size, three more than the image (16 gives 19).
// Zero marks a size that is not supported: SetImageSize then keeps the old size and
// AggiornaPulsante leaves the height alone.
int LatoPulsante(int ImageSize) {
    switch (ImageSize) {
    case 16: return 19;
    case 24: return 27;
    case 32: return 35;
    default: return 0;
    }
}

} // namespace

// Narrower than the set of types that get a currency control: CreateControl gives one to types 9
// and 10 too, yet they answer false here.
bool IsTipoInputImporto(int TipoInput) {
    return (TipoInput >= 2 && TipoInput <= 6) || TipoInput == 16 || (TipoInput >= 24 && TipoInput <= 26);
}
bool IsTipoInputIntero(int TipoInput) {
    return TipoInput == TIPO_INPUT_INT_0_MAX || TipoInput == TIPO_INPUT_INT_MIN_MAX;
}
bool IsTipoInputData(int TipoInput) {
    return TipoInput == TIPO_INPUT_DATA || TipoInput == TIPO_INPUT_DATA_DAY || TipoInput == TIPO_INPUT_DATA_AAAA_MM_GG;
}
// Gates the pick-list routines: for another type AddItemComboBox drops the entry, GetCountComboBox
// gives 0 and lookups by value find nothing.
bool IsTipoInputLista(int TipoInput) {
    return TipoInput == TIPO_INPUT_M_F || TipoInput == TIPO_INPUT_S_N || TipoInput == TIPO_INPUT_MESI ||
           TipoInput == TIPO_INPUT_COMBOBOX;
}
// Both ends belong to the range. CreateControl relies on it to tell a coded type from an unknown
// one, so a new coded type outside 100-122 would raise there.
bool IsTipoInputCodificato(int TipoInput) {
    return TipoInput >= 100 && TipoInput <= 122;
}
bool IsTipoInputAnagrafica(int TipoInput) {
    return TipoInput == TIPO_INPUT_CODICI_ANAGRAFICA_UNICA || TipoInput == TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA ||
           TipoInput == TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA;
}

// ---------------------------------------------------------------------------------------------
// Creation and set-up
// ---------------------------------------------------------------------------------------------

TMaskObj::TMaskObj(const TResInfoData& Dati) : TipoInput(Dati.TipoInput), FResInfoData(Dati) {
    // Without a control the flag cannot be set yet: CreateControl applies it.
    SetObbligatorio(Dati.Obbligatorio);
}

TMaskObj::~TMaskObj() {
    DestroyLookup();
    LiberaTabellaDiControllo();
}

// Replaces the definition alone: TipoInput, the control and its present state stay as they were
// built.
void TMaskObj::SetResInfoData(const TResInfoData& Dati) {
    // Compared before the copy overwrites the old number; the form is told afterwards, when
    // IdMask() already gives the new one.
    const bool numeroCambiato = Dati.IdMask != FResInfoData.IdMask;
    FResInfoData = Dati;
    if (numeroCambiato && FMaskForm)
        FMaskForm->IdMaskCambiati();
}

// Maps the input type to a control class, a maximum length and a height, then resets the field to
// its defaults. Position and most widths stay at zero here, to be set when the field is placed.
void TMaskObj::CreateControl(TPannelloSezione* APanel, TMaskForm* AForm) {
    FPanelSezione = APanel;
    FMaskForm = AForm;
    const int len = FResInfoData.LenCampo;
    int altezza = 19;
    switch (TipoInput) {
    case 0:
        // Type 0 leaves before the defaults: HaControllo() stays false, so the state setters
        // ignore the field and its getters answer false or empty.
        FClasse = ccNessuno;
        return;
    case 1: case 8: case 19: case 20: case 65:
        FClasse = ccTextEdit;
        FMaxLength = len;
        break;
    case 2: case 3: case 4: case 5: case 6: case 16: case 24: case 25: case 26: case 9: case 10:
        FClasse = ccCurrencyEdit;
        FMaxLength = len;
        // May be switched off again below, for the column key2.
        FCalcolatrice = true;
        break;
    case 7: case 11: case 23:
        FClasse = ccPopupEdit;
        FMaxLength = len;
        break;
    case 50:
        FClasse = ccPopupEdit;
        FMaxLength = 10;
        break;
    case 13: case 14:
        FClasse = ccPopupEdit;
        FMaxLength = 1;
        break;
    case 15:
        FClasse = ccPopupEdit;
        FMaxLength = 2;
        break;
    case 12:
        FClasse = ccCheckBox;
        altezza = 18;
        break;
    case 60:
        FClasse = ccMemo;
        FMaxLength = len;
        break;
    case 66:
        FClasse = ccButton;
        altezza = 18;
        break;
    // Coded types are plain text fields; any other type not listed above stops the set-up with its
    // number in the message.
    default:
        if (!IsTipoInputCodificato(TipoInput))
            RaiseEccezioneRighe({QStringLiteral("Tipo input non trovato:") + QString::number(TipoInput)});
        FClasse = ccTextEdit;
        FMaxLength = len;
        break;
    }
    // Has to come before AssignDefaultValues: for a button field the caption and image set there
    // compute the final size, which this line would otherwise overwrite.
    Geometria = QRect(0, 0, FClasse == ccCheckBox ? 18 : 0, altezza);
    if (FResInfoData.NomeCampo.compare(QLatin1String("key2"), Qt::CaseInsensitive) == 0)
        FCalcolatrice = false;
    AssignDefaultValues();
    SetObbligatorio(FResInfoData.Obbligatorio);
}

// Worked out from class and type on each call, not stored, so it cannot drift from them. A popup
// field that holds no date has a list.
TDropDown TMaskObj::DropDown() const {
    if (FClasse != ccPopupEdit)
        return ddNessuno;
    return IsTipoInputData(TipoInput) ? ddCalendario : ddLista;
}

// Widens the limits to the full range first, then copies state from the definition, and last
// narrows limits and fills lists by type. It can run again on the same field: the lists are
// cleared before they are filled, so entries do not double.
void TMaskObj::AssignDefaultValues() {
    FMinIntValue = MinIntero;
    FMaxIntValue = MaxIntero;
    FMinFloatValue = MinImporto;
    FMaxFloatValue = MaxImporto;
    if (TipoInput == 0)
        return;
    SetAsString(QString());
    // SetReadOnly has to precede SetEnabled, because it turns the tab stop on; in the reverse
    // order a disabled field would return to the tab order.
    SetReadOnly(FResInfoData.SolaLettura);
    DisabilitaDopoIlPrimo = FResInfoData.DisabilitaDopoIlPrimo;
    SetEnabled(!FResInfoData.Disabilitato);
    SetCaption(FResInfoData.Caption);
    SetHint(FResInfoData.Hint);
    SetImageIndex(FResInfoData.ImageIndex);
    SetImageSize(FResInfoData.ImageSize);
    switch (TipoInput) {
    case TIPO_INPUT_DOUBLE_0_MAX_NO_ARR:
    case TIPO_INPUT_DOUBLE_0_MAX_ARR:
    case TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC:
        FMinFloatValue = 0;
        break;
    case TIPO_INPUT_DECIMAL_0_100:
        SetFloatRange(0, 100);
        break;
    case TIPO_INPUT_DATA:
    case TIPO_INPUT_DATA_AAAA_MM_GG:
        SetStringRange(QStringLiteral("01/01/1900"), QStringLiteral("31/12/2099"));
        break;
    case TIPO_INPUT_INT_0_MAX:
        FMinIntValue = 0;
        break;
    case TIPO_INPUT_DATA_DAY:
        SetStringRange(QStringLiteral("01/01/1900"), QStringLiteral("31/12/2099"));
        // Replaces the empty text written above: this type starts from today's date.
        SetAsString(FormatoData(QDate::currentDate()));
        break;
    case TIPO_INPUT_M_F:
        ClearItemsComboBox();
        AddItemComboBox(QStringLiteral("M"), QStringLiteral("Maschile"));
        AddItemComboBox(QStringLiteral("F"), QStringLiteral("Femminile"));
        break;
    case TIPO_INPUT_S_N:
        ClearItemsComboBox();
        AddItemComboBox(QStringLiteral("S"), QStringLiteral("Si"));
        AddItemComboBox(QStringLiteral("N"), QStringLiteral("No"));
        break;
    case TIPO_INPUT_MESI:
        SetIntRange(1, 12);
        ClearItemsComboBox();
        // The values are two-digit text, so month 3 is stored as "03". Their descriptions are
        // empty, which makes HandleInitPopup offer a single narrow column without headings.
        for (int m = 1; m <= 12; ++m)
            AddItemComboBox(QString::number(m).rightJustified(2, QLatin1Char('0')), QString());
        break;
    case TIPO_INPUT_COMBOBOX:
        // Starts with no entries; they come from later calls of AddItemComboBox.
        ClearItemsComboBox();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// State and appearance
// ---------------------------------------------------------------------------------------------

bool TMaskObj::ReadOnly() const {
    if (TipoInput == 0 || !HaControllo())
        return false;
    // A button has no read-only flag of its own: for it read-only and disabled are the same state,
    // held in FEnabled.
    return FClasse == ccButton ? !FEnabled : FReadOnly;
}

// Sets the flag together with what follows from it: both backgrounds, the drop-down, the look of a
// check box and the edit buttons. Writing FReadOnly alone would leave these out of step.
void TMaskObj::SetReadOnly(bool Valore) {
    if (TipoInput == 0 || !HaControllo())
        return;
    if (FClasse == ccButton) {
        FEnabled = !Valore;
    } else {
        FReadOnly = Valore;
        FColoreSfondo = Valore ? SfondoSolaLettura : SfondoModificabile;
        FColoreSfondoFocus = Valore ? SfondoSolaLetturaFocus : SfondoModificabileFocus;
        if (FClasse == ccPopupEdit)
            FDropDownAbilitato = !Valore;
        // A read-only box turns flat at once. When it becomes editable while FInOnEnter is set,
        // its look is left as it is.
        if (FClasse == ccCheckBox) {
            if (Valore)
                FAspettoCheckBox = acPiatto;
            else if (!FInOnEnter)
                FAspettoCheckBox = acSkin;
        }
    }
    // A read-only field can still be reached with the Tab key; it is SetEnabled(false) that takes
    // a field out of the tab order.
    FTabStop = true;
    for (const auto& b : EditButtons)
        b->Enabled = !Valore;
}

// Copies the raw members rather than the getters, since a getter such as ReadOnly() answers from
// FEnabled for a button and would lose the stored flag.
TMaskObj::TStatoCostruito TMaskObj::StatoCostruito() const {
    TStatoCostruito s;
    s.Geometria = Geometria;
    if (FLabelInput)
        s.GeometriaDescrizione = FLabelInput->Geometria;
    s.MaxWidth = MaxWidth;
    s.ReadOnly = FReadOnly;
    s.Enabled = FEnabled;
    s.Visible = FVisible;
    s.Obbligatorio = FObbligatorio;
    s.TabStop = FTabStop;
    s.DropDownAbilitato = FDropDownAbilitato;
    s.LinkAnagrUnica = LinkAnagrUnica;
    s.DisabilitaDopoIlPrimo = DisabilitaDopoIlPrimo;
    s.Hint = FHint;
    s.Caption = FCaption;
    s.ImageIndex = FImageIndex;
    s.ImageSize = FImageSize;
    s.ColoreSfondo = FColoreSfondo;
    s.ColoreSfondoFocus = FColoreSfondoFocus;
    s.ColoreBordo = FColoreBordo;
    s.ColoreTesto = FColoreTesto;
    s.AspettoCheckBox = FAspettoCheckBox;
    // Copied by value, so later changes to the live buttons do not reach the saved state.
    for (const auto& b : EditButtons)
        s.EditButtons.push_back(*b);
    s.ComboBoxValore = ComboBoxValore;
    s.ComboBoxDescrizione = ComboBoxDescrizione;
    s.ComboBoxColonna[0] = ComboBoxColonna[0];
    s.ComboBoxColonna[1] = ComboBoxColonna[1];
    s.NomeCampiAU = NomeCampiAU;
    s.IdMaskDestAU = IdMaskDestAU;
    // Records only whether a check table existed, not its rows: on restore this decides whether
    // the present table is freed.
    s.TabellaDiControllo = FTabellaDiControllo != nullptr;
    return s;
}

// Writes the members directly because the setters have side effects: SetReadOnly, for one, would
// recolour the field and turn its tab stop on, undoing saved values. The order of the assignments
// therefore does not matter. A member added to TStatoCostruito must be handled both here and in
// StatoCostruito.
void TMaskObj::RipristinaStatoCostruito(const TStatoCostruito& Stato) {
    // The buttons a section added go, those of the definition come back as they were drawn.
    EditButtons.resize(std::min(EditButtons.size(), Stato.EditButtons.size()));
    // The resize above takes the smaller count, so it never creates empty slots. New buttons are
    // appended, so cutting the end removes the latest: with one saved and three live, the first
    // remains. Assigning into the existing objects keeps pointers to the remaining buttons valid.
    for (size_t i = 0; i < EditButtons.size(); ++i)
        *EditButtons[i] = Stato.EditButtons[i];
    Geometria = Stato.Geometria;
    if (FLabelInput)
        FLabelInput->Geometria = Stato.GeometriaDescrizione;
    MaxWidth = Stato.MaxWidth;
    FReadOnly = Stato.ReadOnly;
    FEnabled = Stato.Enabled;
    FVisible = Stato.Visible;
    FObbligatorio = Stato.Obbligatorio;
    FTabStop = Stato.TabStop;
    FDropDownAbilitato = Stato.DropDownAbilitato;
    LinkAnagrUnica = Stato.LinkAnagrUnica;
    DisabilitaDopoIlPrimo = Stato.DisabilitaDopoIlPrimo;
    FHint = Stato.Hint;
    FCaption = Stato.Caption;
    FImageIndex = Stato.ImageIndex;
    FImageSize = Stato.ImageSize;
    FColoreSfondo = Stato.ColoreSfondo;
    FColoreSfondoFocus = Stato.ColoreSfondoFocus;
    FColoreBordo = Stato.ColoreBordo;
    FColoreTesto = Stato.ColoreTesto;
    FAspettoCheckBox = Stato.AspettoCheckBox;
    ComboBoxValore = Stato.ComboBoxValore;
    ComboBoxDescrizione = Stato.ComboBoxDescrizione;
    ComboBoxColonna[0] = Stato.ComboBoxColonna[0];
    ComboBoxColonna[1] = Stato.ComboBoxColonna[1];
    NomeCampiAU = Stato.NomeCampiAU;
    IdMaskDestAU = Stato.IdMaskDestAU;
    // A check table a section assigned was that return's; one of the definition stays.
    if (!Stato.TabellaDiControllo)
        LiberaTabellaDiControllo();
}

bool TMaskObj::Enabled() const {
    return HaControllo() && FEnabled;
}

// Moves the tab stop and the edit buttons along with the flag, without looking at read-only. On a
// read-only field the buttons can thus become enabled, but HandleOnEditButtonClick still refuses
// the click.
void TMaskObj::SetEnabled(bool Valore) {
    if (!HaControllo())
        return;
    FEnabled = Valore;
    FTabStop = Valore;
    for (const auto& b : EditButtons)
        b->Enabled = Valore;
}

bool TMaskObj::Visible() const {
    return HaControllo() && FVisible;
}

void TMaskObj::SetVisible(bool Valore) {
    if (!HaControllo())
        return;
    FVisible = Valore;
    for (const auto& b : EditButtons)
        b->Visible = Valore;
}

bool TMaskObj::Obbligatorio() const {
    return HaControllo() && FObbligatorio;
}

void TMaskObj::SetObbligatorio(bool Valore) {
    // An unchanged value returns early, so repeating the call keeps a border set by
    // SetColoreBordo; a real change overwrites that colour.
    if (!HaControllo() || TipoInput == 0 || Valore == FObbligatorio)
        return;
    if (FClasse != ccButton)
        FColoreBordo = Valore ? BordoObbligatorio : clPredefinito;
    FObbligatorio = Valore;
}

void TMaskObj::SetColoreBordo(TColore Colore) {
    if (HaControllo() && FClasse != ccButton)
        FColoreBordo = Colore;
}

QString TMaskObj::Hint() const {
    return HaControllo() ? FHint : QString();
}

void TMaskObj::SetHint(const QString& Valore) {
    if (HaControllo())
        FHint = Valore;
}

QString TMaskObj::DescrizioneCampo() const {
    // A text made only of spaces counts as missing and the next candidate is tried. LabelLink may
    // be null.
    for (const QString& testo : {FResInfoData.Descrizione, LabelLink ? LabelLink->Caption : QString(), HelpCaption})
        if (!testo.trimmed().isEmpty())
            return testo.trimmed();
    return NomeCampo();
}

QString TMaskObj::Caption() const {
    return FClasse == ccButton ? FCaption : QString();
}

void TMaskObj::SetCaption(const QString& Valore) {
    if (FClasse != ccButton)
        return;
    FCaption = Valore;
    AggiornaPulsante();
}

int TMaskObj::ImageIndex() const {
    return FClasse == ccButton ? FImageIndex : -1;
}

void TMaskObj::SetImageIndex(int Valore) {
    if (FClasse != ccButton)
        return;
    FImageIndex = Valore;
    AggiornaPulsante();
}

int TMaskObj::ImageSize() const {
    return FClasse == ccButton ? FImageSize : 0;
}

void TMaskObj::SetImageSize(int Valore) {
    if (FClasse != ccButton)
        return;
    // An unsupported size is ignored and the previous one stays: 20 changes nothing, 24 is
    // accepted.
    if (LatoPulsante(Valore) != 0)
        FImageSize = Valore;
    AggiornaPulsante();
}

// A button field's size follows its image and caption.
void TMaskObj::AggiornaPulsante() {
    // Zero until a supported image size is set; the height given by CreateControl then stays.
    const int lato = LatoPulsante(FImageSize);
    if (lato != 0)
        Geometria.setHeight(lato);
    // The width of two letters "R" is the margin around the caption. With a 24 pixel image, a 40
    // pixel caption and an "R" of 7, the width is 27 + 40 + 14 = 81; with a negative image index
    // it is 54.
    if (!FCaption.isEmpty())
        Geometria.setWidth((FImageIndex < 0 ? 0 : lato) + LarghezzaTesto(FCaption) + 2 * LarghezzaTesto(QStringLiteral("R")));
    else if (lato != 0)
        Geometria.setWidth(lato);
}

void TMaskObj::SetFontColor(TColore Colore) {
    if (FClasse == ccTextEdit || FClasse == ccCurrencyEdit || FClasse == ccPopupEdit || FClasse == ccMemo)
        FColoreTesto = Colore;
}

// Without a form a fixed measure stands in for the form's, so that sizes can be computed before
// the field belongs to a mask.
int TMaskObj::LarghezzaTesto(const QString& Testo) const {
    static const TMisuraTestoFissa fissa;
    const TMisuraTesto& m = FMaskForm ? FMaskForm->MisuraTesto() : static_cast<const TMisuraTesto&>(fissa);
    return m.Larghezza(Testo, TFontMaschera());
}

// ---------------------------------------------------------------------------------------------
// Edit buttons
// ---------------------------------------------------------------------------------------------

TEditButton* TMaskObj::AddEditButton(const QString& Hint, int ImageIndex, quint16 Key, const QString& HelpKeyword,
                                     const QString& Caption, bool Transparent) {
    // A field without a control gets no button, so callers must expect nullptr. Otherwise the
    // field owns the button, and the pointer returned holds until DeleteEditButtons or a restore
    // removes it.
    if (TipoInput == 0 || !HaControllo())
        return nullptr;
    auto b = std::make_unique<TEditButton>();
    b->Caption = Caption;
    b->Tag = Key;
    b->Hint = Hint;
    // Only the top and the size count here; DisponiEditButtons sets the left edge.
    b->Geometria = QRect(0, Geometria.top(), LATO_EDIT_BUTTON, LATO_EDIT_BUTTON);
    if (!Caption.isEmpty())
        b->Geometria.setWidth(LarghezzaTesto(Caption) + 2 * LarghezzaTesto(QStringLiteral("R")) + LATO_EDIT_BUTTON);
    b->Trasparente = Transparent;
    // An index of -1 raises the ImmaginiVecchie flag and stores picture 0; SetImageEditButton
    // clears the flag when it gives the button another picture.
    b->ImmaginiVecchie = ImageIndex == -1;
    b->ImageIndex = ImageIndex == -1 ? 0 : ImageIndex;
    b->HelpKeyword = HelpKeyword;
    // A button added late takes the field's present state, as the setters only reach buttons that
    // already exist.
    b->Enabled = !ReadOnly() && Enabled();
    b->Visible = FVisible;
    // Taken before the move, which leaves b empty. The address survives growth of the vector
    // because the vector holds pointers, not buttons.
    TEditButton* r = b.get();
    EditButtons.push_back(std::move(b));
    DisponiEditButtons();
    return r;
}

// The buttons in a row right of the control, one pixel apart; the description after them.
void TMaskObj::DisponiEditButtons() {
    // QRect::right() is the last pixel inside, hence the 2 for a gap of one. A control at 0 and
    // 100 wide ends at 99, so the first button starts at 101, ends at 119 when 19 wide, and the
    // next starts at 121. With a description present at least one button must exist, since the
    // last one is read below.
    int x = Geometria.right() + 2;
    for (const auto& b : EditButtons) {
        b->Geometria.moveLeft(x);
        x = b->Geometria.right() + 2;
    }
    // Moving its left edge keeps its right edge: the description gives up what the button takes.
    if (FLabelInput)
        FLabelInput->Geometria.setLeft(EditButtons.back()->Geometria.right() + 1 + 3);
}

void TMaskObj::SpostaOrizzontale(int Dx) {
    Geometria.translate(Dx, 0);
    for (const auto& b : EditButtons)
        b->Geometria.translate(Dx, 0);
    if (FLabelInput)
        FLabelInput->Geometria.translate(Dx, 0);
}

int TMaskObj::Destra() const {
    int destra = Geometria.right();
    for (const auto& b : EditButtons)
        destra = std::max(destra, b->Geometria.right());
    // DisponiEditButtons moves the description's left edge while its right edge stays, so its
    // width can fall to zero or less; it then takes no room.
    if (FLabelInput && FLabelInput->Geometria.width() > 0)
        destra = std::max(destra, FLabelInput->Geometria.right());
    return destra;
}

int TMaskObj::SetImageEditButton(int ButtonIndex, int ImageIndex) {
    // Here the index is 0-based, unlike the 1-based pick-list routines. An index out of range or
    // an image of -1 changes nothing.
    if (ImageIndex != -1 && TipoInput != 0 && ButtonIndex >= 0 && ButtonIndex < int(EditButtons.size())) {
        EditButtons[size_t(ButtonIndex)]->ImageIndex = ImageIndex;
        EditButtons[size_t(ButtonIndex)]->ImmaginiVecchie = false;
    }
    return -1;
}

// Also removes the description beside the field. Pointers obtained from AddEditButton or
// LabelInput() are no longer valid afterwards.
void TMaskObj::DeleteEditButtons() {
    EditButtons.clear();
    FLabelInput.reset();
}

// ---------------------------------------------------------------------------------------------
// Pick lists
// ---------------------------------------------------------------------------------------------

void TMaskObj::AddItemComboBox(const QString& Valore, const QString& Descrizione) {
    if (!IsTipoInputLista(TipoInput))
        return;
    // The two lists run in parallel, one description for each value, and must grow together.
    // Repeated values are accepted; RigaScelta tells them apart.
    ComboBoxValore << Valore;
    ComboBoxDescrizione << Descrizione;
}

void TMaskObj::ClearItemsComboBox() {
    // The entry last chosen is kept on purpose: RigaScelta finds it again if the list is refilled
    // with the same entry.
    ComboBoxValore.clear();
    ComboBoxDescrizione.clear();
}

int TMaskObj::GetCountComboBox() const {
    return IsTipoInputLista(TipoInput) ? int(ComboBoxValore.size()) : 0;
}

bool TMaskObj::EsisteValoreInComboBox(const QString& Valore) const {
    return IndexValoreComboBox(Valore) > 0;
}

QString TMaskObj::DescrizioneValore() const {
    const QString valore = TestoControllo();
    if (valore.isEmpty())
        return {};
    const int scelta = RigaScelta();
    // A value not in the list has index 0, so row -1 is asked for, and QList::value answers an
    // empty text for it instead of failing.
    return ComboBoxDescrizione.value(scelta >= 0 ? scelta : IndexValoreComboBox(valore) - 1).trimmed();
}

// Finds the row picked in the drop-down by value and description together. With entries "A"/"uno"
// and "A"/"due" and the second one picked, this gives 1, where a search by value alone would stop
// at row 0.
int TMaskObj::RigaScelta() const {
    // The choice counts only while the text is exactly the chosen value, upper and lower case
    // included. It is not erased when the text differs, so it applies again if the text returns.
    if (FValoreScelto.isEmpty() || TestoControllo() != FValoreScelto)
        return -1;
    for (qsizetype i = 0; i < ComboBoxValore.size(); ++i)
        if (ComboBoxValore[i] == FValoreScelto && ComboBoxDescrizione.value(i) == FDescrizioneScelta)
            return int(i);
    return -1;
}

int TMaskObj::IndexValoreComboBox(const QString& Valore) const {
    if (!IsTipoInputLista(TipoInput))
        return 0;
    // Ignores case and stops at the first match, so later entries with the same value are not
    // reached from here.
    for (qsizetype i = 0; i < ComboBoxValore.size(); ++i)
        if (ComboBoxValore[i].compare(Valore, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

QString TMaskObj::GetValoreComboBox(int Index, const QString& Default) const {
    return Index >= 1 && Index <= GetCountComboBox() ? ComboBoxValore[Index - 1] : Default;
}

QString TMaskObj::GetDescrizioneComboBox(int Index, const QString& Default) const {
    // The range is checked against the list of values alone, so this access needs a description
    // list of the same length.
    return Index >= 1 && Index <= GetCountComboBox() ? ComboBoxDescrizione[Index - 1] : Default;
}

void TMaskObj::SetValoreComboBox(int Index, const QString& Valore) {
    if (Index >= 1 && Index <= GetCountComboBox())
        ComboBoxValore[Index - 1] = Valore;
}

void TMaskObj::SetDescrizioneComboBox(int Index, const QString& Descrizione) {
    if (Index >= 1 && Index <= GetCountComboBox())
        ComboBoxDescrizione[Index - 1] = Descrizione;
}

void TMaskObj::SetColumnComboBox(const QString& TestoColonna1, const QString& TestoColonna2) {
    if (!IsTipoInputLista(TipoInput))
        return;
    ComboBoxColonna[0] = TestoColonna1;
    ComboBoxColonna[1] = TestoColonna2;
}

// ---------------------------------------------------------------------------------------------
// Keys, buttons, drop-down, tooltip
// ---------------------------------------------------------------------------------------------

void TMaskObj::HandleOnKeyDown(quint16& Key, Qt::KeyboardModifiers Shift) {
    FInOnKeyDown = true;
    // Lowers the flag on each way out, also when a handler throws; the click routines below use
    // the same guard.
    const auto fine = qScopeGuard([this] { FInOnKeyDown = false; });
    // A button's key presses it whatever Shift or Ctrl.
    for (size_t i = 0; i < EditButtons.size(); ++i)
        if (Key != 0 && EditButtons[i]->Tag == Key) {
            // Key belongs to the caller: zero tells it the key has been used. A zero key is
            // skipped by the test above, so buttons with no key of their own are not pressed by
            // it.
            Key = 0;
            HandleOnEditButtonClick(int(i));
            return;
        }
    // Reached only if no edit button claims F8. The key is used up even when HandlePopup finds the
    // drop-down disabled.
    if (Key == VK_F8 && DropDown() != ddNessuno) {
        Key = 0;
        HandlePopup();
        return;
    }
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TMaskObj::HandleOnClick() {
    FInOnClick = true;
    const auto fine = qScopeGuard([this] { FInOnClick = false; });
    if (OnClick)
        OnClick(this);
}

void TMaskObj::HandleOnEditButtonClick(int Indice) {
    FInOnEditButton = true;
    const auto fine = qScopeGuard([this] { FInOnEditButton = false; });
    // Checked here and not left to the button's own flag, because HandleOnKeyDown calls this
    // without looking at it. The user gets a message instead of a key that seems dead.
    if (ReadOnly()) {
        ViewMessaggioStr(QStringLiteral("Campo di sola lettura"), {}, mtInformation);
        return;
    }
    if (!Enabled()) {
        ViewMessaggioStr(QStringLiteral("Campo disabilitato"), {}, mtInformation);
        return;
    }
    if (Indice < 0 || Indice >= int(EditButtons.size()) || TipoInput == 0)
        return;
    // The first button of a coded field opens its lookup, and the window's event still runs
    // afterwards for the same click.
    if (IsTipoInputCodificato(TipoInput) && Indice == 0)
        ApriLookupCodificato();
    if (IdMask() != 0 && OnEditButtonClick)
        OnEditButtonClick(this, Indice);
}

// Describes the drop-down without opening it. A calendar needs just a width; a list also gets its
// columns, rows and current row.
TElencoDropDown TMaskObj::HandleInitPopup() const {
    TElencoDropDown e;
    if (DropDown() == ddCalendario) {
        e.Larghezza = 150;
        return e;
    }
    bool descrizioni = false;
    // One description that is not empty is enough for the wide layout with headings; with none the
    // list is 150 wide and shows no headings.
    for (const QString& d : ComboBoxDescrizione)
        descrizioni = descrizioni || !d.isEmpty();
    e.Colonna[0] = ComboBoxColonna[0];
    e.Colonna[1] = ComboBoxColonna[1];
    e.LarghezzaPrimaColonna = descrizioni ? 20 : 0;
    e.Intestazioni = descrizioni;
    e.Larghezza = descrizioni ? 300 : 150;
    e.Altezza = 200;
    for (qsizetype i = 0; i < ComboBoxValore.size(); ++i)
        e.Righe.append({ComboBoxValore[i], ComboBoxDescrizione.value(i)});
    const int scelta = RigaScelta();
    // The picked row comes first, then the first entry with the field's value. An unknown value
    // gives index 0, and the lower bound turns the resulting -1 into the first row.
    e.RigaCorrente = scelta >= 0 ? scelta : std::max(0, IndexValoreComboBox(TestoControllo()) - 1);
    return e;
}

void TMaskObj::HandlePopup() {
    // Only raises the flag that DropDownAperto() reports. FDropDownAbilitato is false while a
    // popup field is read-only.
    if (DropDown() != ddNessuno && FDropDownAbilitato)
        FDropDownAperto = true;
}

// A value chosen in the drop-down is the user's change of the field.
void TMaskObj::ScegliRigaDropDown(int Riga) {
    if (Riga >= 0 && Riga < ComboBoxValore.size()) {
        // Remembered before the value is written, so that a description asked for while the change
        // rules run is already that of the picked row. A row outside the list just closes the
        // drop-down.
        FValoreScelto = ComboBoxValore[Riga];
        FDescrizioneScelta = ComboBoxDescrizione.value(Riga);
        SetAsString(ComboBoxValore[Riga]);
        HandleOnChange();
    }
    HandleCloseUp();
}

void TMaskObj::ScegliDataDropDown(double Data) {
    // Zero stands for no date picked: the field keeps its value and the drop-down closes.
    if (Data != 0) {
        SetAsFloat(Data);
        HandleOnChange();
    }
    HandleCloseUp();
}

void TMaskObj::HandleCloseUp() {
    // Lowered before the event, so that an OnCloseUp handler already sees the drop-down closed.
    FDropDownAperto = false;
    if (OnCloseUp)
        OnCloseUp(this);
}

// Builds the tooltip in layers: first the text for the kind of field, then the read-only and
// mandatory notices on top, and last the field's own help, which replaces caption and text. The
// order of these steps decides what the user sees.
void TMaskObj::HandleShowHint(TUserHint& Hint) const {
    try {
        const QString valore = TestoControllo();
        if (IsTipoInputData(TipoInput) && !FDropDownAperto) {
            Hint.Caption.clear();
            Hint.HintInfo = QStringLiteral("F8 Calendario");
        } else if (IsTipoInputLista(TipoInput) && !FDropDownAperto) {
            const int i = IndexValoreComboBox(valore);
            const QString descrizione = GetDescrizioneComboBox(i, QString());
            if (i > 0 && !descrizione.isEmpty()) {
                Hint.Caption = QStringLiteral("Descrizione valore");
                Hint.HintInfo = valore + QStringLiteral(": ") + descrizione;
            } else if (valore.isEmpty() || i > 0) {
                // Reached by an empty field or by a known value without a description, such as
                // month "03". With 15 entries it shows 13 and then "Altro..". A text that is not
                // in the list takes neither branch and leaves the record as received.
                QStringList righe = ComboBoxValore.mid(0, MAX_VALORI_SUGGERIMENTO);
                if (ComboBoxValore.size() > MAX_VALORI_SUGGERIMENTO)
                    righe << QStringLiteral("Altro..");
                Hint.Caption = righe.isEmpty() ? QString() : QStringLiteral("F8 Elenco valori");
                Hint.HintInfo = righe.isEmpty() ? QStringLiteral("F8 Elenco valori") : righe.join(QLatin1String(CRLF));
            }
        } else if (IsTipoInputCodificato(TipoInput)) {
            Hint.Caption.clear();
            Hint.HintInfo.clear();
            // The description is already visible beside the field, so it is repeated only when its
            // label is too narrow to show it whole.
            if (FLabelInput && LarghezzaTesto(FLabelInput->Caption) > FLabelInput->Geometria.width())
                Hint.HintInfo = FLabelInput->Caption;
        }
        // Puts a notice on top and keeps what was there, the old caption becoming a line of the
        // text. An empty mandatory S/N field ends as "Informazione" with "Campo obbligatorio", a
        // blank line, "F8 Elenco valori", S and N.
        const auto avviso = [&Hint](const QString& Testo) {
            if (!Hint.Caption.isEmpty())
                Hint.HintInfo = Hint.Caption + QLatin1String(CRLF) + Hint.HintInfo;
            Hint.Caption = QStringLiteral("Informazione");
            Hint.HintInfo = Testo + (Hint.HintInfo.isEmpty() ? QString() : QLatin1String(CRLF) + QLatin1String(CRLF) + Hint.HintInfo);
        };
        if (ReadOnly())
            avviso(QStringLiteral("Campo di sola lettura"));
        if (Obbligatorio() && valore.isEmpty())
            avviso(QStringLiteral("Campo obbligatorio"));
        if (!HelpText.isEmpty()) {
            Hint.Caption = HelpCaption;
            Hint.HintInfo = HelpText;
            // Longer help stays longer, by 1000 for each space, which is about one per word: 20
            // spaces add 20000 to the time already in the record.
            Hint.HideTimeout += 1000 * int(HelpText.count(QLatin1Char(' ')));
        }
    } catch (...) {
        // A tooltip that cannot be built leaves the pending one as it is.
    }
}
