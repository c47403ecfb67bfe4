#pragma once

// One field of a mask (TMaskObj): the column of the table definition it edits, its input control
// held as data (kind, raw text, flags, colours, geometry), the buttons and description beside it,
// its pick list, its lookups and the rules by which its value is written, read, typed and
// checked. The window shows the data and sends the user's input to the Handle... routines; tests
// and the recalculation call the same routines with no window at all.

#include "database/definizioni/LibResUtils.h"
#include "framework/LibGlobals.h"
#include "masks/LibMaskCtrls.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <memory>
#include <vector>

class TMaskForm;
class TDataSet;
class TUniQuery;
class TUniTable;
class TVirtualTable;

// The window's shared drop-down list as a pick-list field fills it.
struct TElencoDropDown {
    QString Colonna[2];
    int LarghezzaPrimaColonna = 0; // 0: the list's own
    bool Intestazioni = false;
    int Larghezza = 0;
    int Altezza = 0;
    QList<QStringList> Righe; // (value, description)
    int RigaCorrente = 0;     // the row of the field's value, else the first
};

class TMaskObj {
public:
    using TEvento = std::function<void(TMaskObj* Campo)>;
    using TEventoTasto = std::function<void(TMaskObj* Campo, quint16& Key, Qt::KeyboardModifiers Shift)>;
    using TEventoCarattere = std::function<void(TMaskObj* Campo, QChar& Key)>;
    using TEventoPulsante = std::function<void(TMaskObj* Campo, int Indice)>;

    // The definition is copied; its input type becomes the object's own.
    explicit TMaskObj(const TResInfoData& Dati);
    ~TMaskObj();
    TMaskObj(const TMaskObj&) = delete;
    TMaskObj& operator=(const TMaskObj&) = delete;

    // ---- Creation and set-up ----
    // Chooses the control for the input type and resets the field; raises "Tipo input non
    // trovato:" for an input type that has no control.
    void CreateControl(TPannelloSezione* APanel, TMaskForm* AForm);
    // Buttons, lookup source and description label of coded fields, once placed and sized.
    void CompleteSetup();
    // Empty value, the definition's state, default ranges and fixed lists.
    void AssignDefaultValues();

    TClasseControllo ClasseControllo() const { return FClasse; }
    bool HaControllo() const { return FClasse != ccNessuno; }
    TDropDown DropDown() const;
    TPannelloSezione* PanelSezione() const { return FPanelSezione; }
    TMaskForm* MaskForm() const { return FMaskForm; }
    // The mask that holds the field in its list.
    void SetMaskForm(TMaskForm* Form) { FMaskForm = Form; }
    bool Calcolatrice() const { return FCalcolatrice; }
    const TResInfoData& ResInfoData() const { return FResInfoData; }
    void SetResInfoData(const TResInfoData& Dati);
    const QString& NomeCampo() const { return FResInfoData.NomeCampo; }
    int IdMask() const { return FResInfoData.IdMask; }
    // How messages name the field to the user: its definition's description ("RC14 - Codice
    // trattamento integrativo"), else its label's caption, else its column's name.
    QString DescrizioneCampo() const;

    // ---- What a section sets up on the field ----
    // The field as a section's set-up and computation may change it (state, look, place, buttons,
    // pick list, links to the registry, check table), taken once the mask is built: a mask that
    // serves one return after another is given it back before each, so that nothing one return set
    // up reaches the next. Its value is the load's to set.
    struct TStatoCostruito {
        QRect Geometria, GeometriaDescrizione;
        int MaxWidth = 0;
        bool ReadOnly = false, Enabled = true, Visible = true, Obbligatorio = false, TabStop = true;
        bool DropDownAbilitato = true, LinkAnagrUnica = false, DisabilitaDopoIlPrimo = false;
        QString Hint, Caption;
        int ImageIndex = -1, ImageSize = 0;
        TColore ColoreSfondo = clBianco, ColoreSfondoFocus = clBianco, ColoreBordo = clPredefinito,
                ColoreTesto = clTestoFinestra;
        TAspettoCheckBox AspettoCheckBox = acSkin;
        std::vector<TEditButton> EditButtons;
        QStringList ComboBoxValore, ComboBoxDescrizione;
        QString ComboBoxColonna[2];
        QStringList NomeCampiAU;
        QList<int> IdMaskDestAU;
        bool TabellaDiControllo = false;
    };
    TStatoCostruito StatoCostruito() const;
    void RipristinaStatoCostruito(const TStatoCostruito& Stato);

    // ---- Value (the rules of each input type) ----
    QString AsString() const;
    void SetAsString(const QString& Valore);
    int AsInteger() const;
    void SetAsInteger(int Valore);
    double AsFloat() const;
    void SetAsFloat(double Valore);

    void SetIntRange(int Min, int Max);
    void SetFloatRange(double Min, double Max);
    void SetStringRange(const QString& Min, const QString& Max);
    // What leaving the field would refuse in the text it holds (its limits, its list, its check
    // table), each reason as that refusal says it, naming the field and the text; none when it
    // takes the text. A computation without the window checks what it was given so.
    QList<QStringList> ValoriRifiutati() const;
    void GetIntRange(int& Min, int& Max) const;
    void GetFloatRange(double& Min, double& Max) const;
    void GetStringRange(QString& Min, QString& Max) const;

    // ---- State and appearance ----
    bool ReadOnly() const;
    void SetReadOnly(bool Valore);
    bool Enabled() const;
    void SetEnabled(bool Valore);
    // The field's own visibility, whether or not a window shows it.
    bool Visible() const;
    void SetVisible(bool Valore);
    bool Obbligatorio() const;
    void SetObbligatorio(bool Valore);
    QString Hint() const;
    void SetHint(const QString& Valore);
    // Button fields only.
    QString Caption() const;
    void SetCaption(const QString& Valore);
    int ImageIndex() const;
    void SetImageIndex(int Valore);
    int ImageSize() const;
    void SetImageSize(int Valore);
    void SetFontColor(TColore Colore);

    // The control as the window draws it.
    QRect Geometria;
    int MaxLength() const { return FMaxLength; }
    bool TabStop() const { return FTabStop; }
    TColore ColoreSfondo() const { return FColoreSfondo; }
    TColore ColoreSfondoFocus() const { return FColoreSfondoFocus; }
    TColore ColoreBordo() const { return FColoreBordo; }
    // The border drawn around the control; a field without one (no control, a button) keeps none.
    void SetColoreBordo(TColore Colore);
    TColore ColoreTesto() const { return FColoreTesto; }
    TAspettoCheckBox AspettoCheckBox() const { return FAspettoCheckBox; }
    bool DropDownAperto() const { return FDropDownAperto; }
    TMaskLabelInput* LabelInput() const { return FLabelInput.get(); }
    // The control, its buttons and its description moved Dx pixels to the right.
    void SpostaOrizzontale(int Dx);
    // The right edge of what the field shows on its line: the control, its buttons and, when it
    // has room, its description.
    int Destra() const;
    // The control's text as the value rules write it (trimmed and, in a text control, cut to its
    // maximum length); a check box reads "X" when ticked.
    QString TestoControllo() const;
    void ScriviTestoControllo(const QString& Testo);
    // The window's editor holds this text now (typed or pasted): the change rules run.
    void TestoCambiato(const QString& Testo);
    // The user ticked or cleared the check box (a click or the space bar): its change and click
    // rules run. A read-only box keeps its value.
    void SpuntaCambiata(bool Spuntata);
    // The text as the editor shows it while it is typed in, untrimmed.
    const QString& TestoEditor() const { return FTesto; }
    // Where the editor's cursor and selection are, for the type-ahead.
    int SelStart = 0;
    int SelLength = 0;
    // The editor's completion, offered by the type-ahead.
    QStringList Completamenti;

    // ---- Edit buttons ----
    TEditButton* AddEditButton(const QString& Hint, int ImageIndex, quint16 Key, const QString& HelpKeyword,
                               const QString& Caption, bool Transparent);
    int SetImageEditButton(int ButtonIndex, int ImageIndex);
    void DeleteEditButtons();
    std::vector<std::unique_ptr<TEditButton>> EditButtons;

    // ---- Pick lists (input types 13, 14, 15 and 23) ----
    void AddItemComboBox(const QString& Valore, const QString& Descrizione);
    void ClearItemsComboBox();
    int GetCountComboBox() const;
    bool EsisteValoreInComboBox(const QString& Valore) const;
    int IndexValoreComboBox(const QString& Valore) const; // 1-based, 0 when absent
    QString GetValoreComboBox(int Index, const QString& Default) const;
    QString GetDescrizioneComboBox(int Index, const QString& Default) const;
    void SetValoreComboBox(int Index, const QString& Valore);
    void SetDescrizioneComboBox(int Index, const QString& Descrizione);
    void SetColumnComboBox(const QString& TestoColonna1, const QString& TestoColonna2);
    // The words of the entry the value stands for, which the field shows beside it: the entry
    // chosen in the drop-down while the value is still its own (entries may share a value),
    // else the first entry of the value; empty when it has none.
    QString DescrizioneValore() const;
    QStringList ComboBoxValore;
    QStringList ComboBoxDescrizione;
    QString ComboBoxColonna[2] = {QStringLiteral("Codice"), QStringLiteral("Descrizione")};

    // ---- Handlers of the control's events ----
    void HandleOnEnter();
    // False when the value must be corrected: the field keeps the focus and OnExit is not called.
    bool HandleOnExit();
    void HandleOnKeyDown(quint16& Key, Qt::KeyboardModifiers Shift);
    void HandleOnKeyPress(QChar& Key);
    void HandleOnChange();
    void HandleOnClick();
    void HandleOnEditButtonClick(int Indice);
    // The drop-down of a date or pick-list field: filled, opened on the field's value, a row or a
    // date chosen, closed.
    TElencoDropDown HandleInitPopup() const;
    void HandlePopup();
    void ScegliRigaDropDown(int Riga);
    void ScegliDataDropDown(double Data);
    void HandleCloseUp();
    // The tooltip of the field, rewritten into the shared record.
    void HandleShowHint(TUserHint& Hint) const;

    // ---- Lookups and checks ----
    void SetDBLookup(const QString& SQL, const QString& TableName, const QString& FieldName, TDataSet* DataSet);
    void CreateLookup();
    void DestroyLookup();
    void LookupKeyPress(QChar& Key);
    // A copy of the dataset's rows against which a typed value is checked; nullptr removes it.
    bool AssignTabellaDiControllo(TDataSet* DataSet, const QString& CampoDiControllo);
    void ViewTabellaDiControllo();

    // ---- Events set by the window ----
    TEvento OnEnter, OnExit, OnClick, OnCloseUp, OnChange;
    TEventoTasto OnKeyDown;
    TEventoCarattere OnKeyPress;
    TEventoPulsante OnEditButtonClick;

    QStringList NomeCampiAU;
    QList<int> IdMaskDestAU;
    TMaskLabel* LabelLink = nullptr;
    QString HelpText;
    QString HelpCaption;
    int TipoInput = 0;
    int Sezione = 0;
    int MaxWidth = 0;
    bool LinkAnagrUnica = false;
    bool DisabilitaDopoIlPrimo = false;

private:
    // What decides how a number's text is written and read, beside the text itself.
    struct TFormaNumero {
        int TipoInput = -1;
        int ShortView = 0;
        int MaxLength = 0;
        TClasseControllo Classe = ccNessuno;
        bool operator==(const TFormaNumero&) const = default;
    };
    // A number tied to the very string the field's text was when it was read or written. A
    // computation reads and writes every field of its mask on each field left, and most of them
    // have not changed since: their text is then the same string. The copy kept here shares it, so
    // any change of the text makes a new string and the number is no longer used.
    struct TNumeroTesto {
        QString Testo;
        TFormaNumero Forma;
        double Valore = 0;
        TColore Colore = clTestoFinestra;
        // A check box's text is its tick, not the string: it keeps nothing.
        bool Vale(const QString& TestoAttuale, const TFormaNumero& FormaAttuale) const {
            return FormaAttuale.Classe != ccCheckBox && TestoAttuale.size() == Testo.size() &&
                   TestoAttuale.constData() == Testo.constData() && Forma == FormaAttuale;
        }
    };
    TFormaNumero FormaNumero() const { return {TipoInput, FResInfoData.ShortView, FMaxLength, FClasse}; }
    void ImpostaColoreNumero(double Valore);
    void ScriviNumero(double Valore);
    void ScriviIntero(qint64 Valore);
    double NumeroImporto() const;
    bool Normalizza();
    bool RifiutaImportoIllegibile();
    void AggiornaDescrizione();
    void ApriLookupCodificato();
    // The reason (its lines) the field's limits or list, or its check table, refuse the text it
    // holds; none when they take it.
    QStringList MotivoFuoriLimiti() const;
    QStringList MotivoFuoriTabellaDiControllo() const;
    // The reason's first line naming the field and the text refused.
    QStringList NelCampo(QStringList Righe, const QString& Testo) const;
    bool RifiutaValore(QStringList Righe);
    void LiberaTabellaDiControllo();
    void AggiornaPulsante();
    void DisponiEditButtons();
    int LarghezzaTesto(const QString& Testo) const;

    TMaskForm* FMaskForm = nullptr;
    TClasseControllo FClasse = ccNessuno;
    TResInfoData FResInfoData;
    TVirtualTable* FTabellaDiControllo = nullptr;
    TPannelloSezione* FPanelSezione = nullptr;
    std::unique_ptr<TMaskLabelInput> FLabelInput;
    TUniQuery* FLookupQuery = nullptr;
    TUniTable* FLookupTable = nullptr;
    TDataSet* FLookupDataSet = nullptr;
    QString FNomeCampoTabellaDiControllo;
    QString FLookupSQL;
    QString FLookupTableName;
    QString FLookupFieldName;
    TDataSet* FLookupDataSetEsterno = nullptr;
    double FMinFloatValue = MinImporto;
    double FMaxFloatValue = MaxImporto;
    int FMinIntValue = MinIntero;
    int FMaxIntValue = MaxIntero;
    bool FObbligatorio = false;
    bool FCalcolatrice = false;
    bool FInOnEnter = false;
    bool FInOnExit = false;
    bool FInOnKeyDown = false;
    bool FInOnKeyPress = false;
    bool FInOnChange = false;
    bool FInOnEditButton = false;
    bool FInOnClick = false;

    // The control's own state.
    QString FTesto;
    // The text as the field was entered: what a refused value goes back to.
    QString FTestoIngresso;
    // The text as the field was left, before it is written in the form of its type: what a
    // refusal names.
    QString FTestoUscita;
    // The number the text last read as, and the one it was last written from (with its colour).
    mutable TNumeroTesto FNumeroLetto;
    TNumeroTesto FNumeroScritto;
    bool FSpuntato = false;
    int FMaxLength = 0;
    bool FReadOnly = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FTabStop = true;
    bool FDropDownAbilitato = true;
    bool FDropDownAperto = false;
    // The drop-down's entry last chosen, by its value and description: entries that share a value
    // are told apart by it, and it holds while the list is filled again with the same entries.
    QString FValoreScelto, FDescrizioneScelta;
    int RigaScelta() const;
    QString FHint;
    QString FCaption;
    int FImageIndex = -1;
    int FImageSize = 0;
    TColore FColoreSfondo = clBianco;
    TColore FColoreSfondoFocus = ColoreRGB(225, 255, 196);
    TColore FColoreBordo = clPredefinito;
    TColore FColoreTesto = clTestoFinestra;
    TAspettoCheckBox FAspettoCheckBox = acSkin;
};

// The first line of a value refused: its reason (without a full stop), the field by the name the
// window gives it and the text it was left with, so that the user knows which value is meant.
QString MotivoNelCampo(const QString& Motivo, const QString& Campo, const QString& Testo);

// The description of a coded value (input types 100 to 122) from its general table or the
// central registry: the columns of the first row found, each capitalised, joined by " - ".
// Default when there is no row, no value or the query fails (reported).
bool GetDescrInput(int TipoInput, const QString& Valore, const QString& Default, QString& Descrizione);

// The municipalities still in force, for picking one by its cadastral code or its CAP: the grid
// returns the value of Colonna ("key1", "cap") of the row chosen, its columns captioned.
struct TGrigliaSelezione;
TGrigliaSelezione GrigliaComuni(const QString& Colonna);

// Input types by the kind of value they hold.
bool IsTipoInputImporto(int TipoInput);
bool IsTipoInputIntero(int TipoInput);
bool IsTipoInputData(int TipoInput);
bool IsTipoInputLista(int TipoInput);
bool IsTipoInputCodificato(int TipoInput);
// The coded types whose codes are central-registry subjects (100, 101, 121).
bool IsTipoInputAnagrafica(int TipoInput);
