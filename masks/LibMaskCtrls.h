#pragma once

// What a mask places on its section panels, as data: the layout's labels and rules, the
// description label of coded fields, the buttons beside a field and the kinds of input control.
// A window draws them and feeds the user's input back to the field objects; without a window
// (tests, recalculation) they are the whole mask.

#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Colours in the numbering of the model files: $00BBGGRR, system colours 0xFF000000 + index.
using TColore = qint32;

constexpr TColore ColoreRGB(int Rosso, int Verde, int Blu) {
    return TColore(Rosso | (Verde << 8) | (Blu << 16));
}

inline constexpr TColore clNero = ColoreRGB(0, 0, 0);
inline constexpr TColore clBianco = ColoreRGB(255, 255, 255);
inline constexpr TColore clRosso = ColoreRGB(255, 0, 0);
inline constexpr TColore clBlu = ColoreRGB(0, 0, 255);
inline constexpr TColore clVerdeScuro = ColoreRGB(0, 128, 0);
inline constexpr TColore clGrigioRiga = ColoreRGB(192, 192, 192);
// The system's colours and the "unset" marks: the window resolves them.
inline constexpr TColore clTestoFinestra = TColore(0xFF000008);
inline constexpr TColore clFacciaPulsante = TColore(0xFF00000F);
inline constexpr TColore clPredefinito = TColore(0x20000000);
inline constexpr TColore clNessuno = TColore(0x1FFFFFFF);

// The font of a label or control. Every text of a mask is "MS Sans Serif" 8 points unless a
// layout style says otherwise.
struct TFontMaschera {
    QString Nome = QStringLiteral("MS Sans Serif");
    int Size = 8;
    bool Grassetto = false;
    bool Corsivo = false;
    bool Sottolineato = false;
    bool Barrato = false;
    TColore Colore = clNero;
};

// Text widths and heights: the window measures with its fonts, everything without a window with
// the fixed measure, so that a layout places the same fields with or without a window.
class TMisuraTesto {
public:
    virtual ~TMisuraTesto() = default;
    virtual int Larghezza(const QString& Testo, const TFontMaschera& Font) const = 0;
    virtual int Altezza(const TFontMaschera& Font) const = 0;
};

// 7 pixels a character, 13 high, whatever the font.
class TMisuraTestoFissa : public TMisuraTesto {
public:
    int Larghezza(const QString& Testo, const TFontMaschera&) const override { return 7 * int(Testo.size()); }
    int Altezza(const TFontMaschera&) const override { return 13; }
};

// Virtual-key codes of the keys the engine itself handles (the window translates its keys).
inline constexpr quint16 VK_BACK = 8;
inline constexpr quint16 VK_TAB = 9;
inline constexpr quint16 VK_RETURN = 13;
inline constexpr quint16 VK_ESCAPE = 27;
inline constexpr quint16 VK_PRIOR = 33; // Page Up
inline constexpr quint16 VK_NEXT = 34;  // Page Down
inline constexpr quint16 VK_LEFT = 37;
inline constexpr quint16 VK_UP = 38;
inline constexpr quint16 VK_RIGHT = 39;
inline constexpr quint16 VK_DOWN = 40;
inline constexpr quint16 VK_K = 75;
inline constexpr quint16 VK_F1 = 112;
inline constexpr quint16 VK_F2 = 113;
inline constexpr quint16 VK_F3 = 114;
inline constexpr quint16 VK_F4 = 115;
inline constexpr quint16 VK_F5 = 116;
inline constexpr quint16 VK_F6 = 117;
inline constexpr quint16 VK_F7 = 118;
inline constexpr quint16 VK_F8 = 119;
inline constexpr quint16 VK_F9 = 120;
inline constexpr quint16 VK_F10 = 121;
inline constexpr quint16 VK_F11 = 122;
inline constexpr quint16 VK_F12 = 123;
// A typed character refused by a filter becomes this code, which no editor inserts.
inline constexpr char16_t CarattereRifiutato = 15;

// The literal text of one run of a layout line. Entering a field highlights the label of its
// line (green) until the field is left.
class TMaskLabel {
public:
    QString Caption;
    QRect Geometria;
    TFontMaschera Font;
    TColore Colore = clFacciaPulsante; // background, drawn only when not transparent
    bool Trasparente = true;
    int FSezione = 0;
    bool Evidenziata = false;
    // Where the text stands in its rectangle: 0 left, 1 right, 2 centred.
    int Allineamento = 0;
};

// The description of a coded field, right of its control and buttons.
class TMaskLabelInput {
public:
    QString Caption;
    QRect Geometria;
    QString CurrValue;           // the value last described
    bool IconaAvviso = false;    // the value is not in its table
};

// A button beside a field's control; its key presses it from the field.
class TEditButton {
public:
    QString Caption;
    QString Hint;
    int Tag = 0; // virtual-key code
    QString HelpKeyword;
    int ImageIndex = 0;
    bool ImmaginiVecchie = false; // the old image list (image -1 asked for) instead of the 16-pixel one
    bool Trasparente = false;     // drawn transparent and never takes the focus
    QRect Geometria;
    bool Enabled = true;
    bool Visible = true;
};

// A grey rule drawn for a layout line of underscores.
struct TRigaSeparatrice {
    QRect Geometria;
    TColore Colore = clGrigioRiga;
};

// The input control classes of the mask; ccNessuno for a field without a control.
enum TClasseControllo : quint8 {
    ccNessuno,
    ccTextEdit,     // text, numeric text, coded fields
    ccCurrencyEdit, // amounts and integers
    ccPopupEdit,    // dates and pick lists, with a drop-down
    ccCheckBox,
    ccMemo,
    ccButton
};

// What a drop-down opens: the window's shared calendar or its shared list.
enum TDropDown : quint8 { ddNessuno, ddCalendario, ddLista };

// The looks of a check box: the user's skin; flat without the skin (read-only); a single border
// without the skin while it has the focus.
enum TAspettoCheckBox : quint8 { acSkin, acPiatto, acBordoSingolo };

class TMaskObj;

// A field placed on a layout line: its label and where in the label's text its marker stands.
struct TCampoLayout {
    TMaskLabel* Etichetta;
    qsizetype Posizione;
    TMaskObj* Campo;
};

// The labels of one layout line (numbered from 1) and the fields placed on it in the order of
// their markers: kept after the build, so that a field that grows later (a button added by its
// handler) can still push the captions after it.
struct TRigaLayout {
    int Numero = 0;
    std::vector<TMaskLabel*> Etichette;
    std::vector<TCampoLayout> Campi;
};

// The panel of one mask section: its labels, rules and size. Field controls name their panel.
class TPannelloSezione {
public:
    int Sezione = 0;
    QRect Geometria;
    std::vector<std::unique_ptr<TMaskLabel>> Etichette;
    std::vector<TRigaSeparatrice> Righe;
    std::vector<TRigaLayout> RigheLayout;
    // The top of each layout line as the builder placed it, then where a further line would go.
    std::vector<int> TopRighe;
};

struct TInfoSezione;

// A button in a section's header.
struct TPulsanteIntestazione {
    int ImageIndex = 0;
    QString Hint;
    int Tag = 0;
};

// The collapsible group of one mask section.
class TGruppoSezione {
public:
    TGruppoSezione();
    ~TGruppoSezione();
    QString Nome;
    QString Caption;
    bool PulsanteEspandi = true;
    bool Espanso = true;
    bool Visibile = true;
    // The caption bar with its expand button.
    bool TitoloVisibile = true;
    std::unique_ptr<TInfoSezione> InfoSezione;
    std::vector<TPulsanteIntestazione> PulsantiIntestazione;
    std::unique_ptr<TPannelloSezione> Pannello;
};
