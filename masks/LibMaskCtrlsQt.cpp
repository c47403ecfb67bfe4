/*
 * Shows a mask's fields as Qt widgets and passes the user's keys, edits and clicks to the TMaskObj
 * behind each. The field object holds the state: Mostra copies it into the widget, and the user's
 * input is handed to the field inside FGestore.Esegui. TPannelloSezioneVista creates a section's
 * widgets once, through CreaControlloCampo, then refreshes them and paints labels, rules and
 * descriptions itself. In the text editors and the memo a key goes to the field first as a key
 * code, then as a character, so that the field can claim or refuse it before the editor changes.
 */
#include "masks/LibMaskCtrlsQt.h"

#include "framework/LibGlobals.h"
#include "masks/LibMaskObjs.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <iterator>

namespace {

// In pixels. The text margin, the button's place and the room left for the description all derive
// from it, so they stay in step.
constexpr int LatoPulsanteDropDown = 17;
// How long a field's tooltip stays before what its help text adds.
constexpr int DurataSuggerimento = 10000;

// The user's bold setting is read when a control is constructed, so a change of it reaches only
// the controls made afterwards.
QFont FontControllo() {
    TFontMaschera f;
    f.Grassetto = PrgConf.Impostazioni.Utente.BoldInput;
    return FontQt(f);
}

QIcon IconaPulsante(const TEditButton& Pulsante) {
    if (Pulsante.ImmaginiVecchie)
        return QApplication::style()->standardIcon(QStyle::SP_ArrowRight);
    return QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView);
}

} // namespace

QFont FontQt(const TFontMaschera& Font) {
    QFont f(Font.Nome);
    f.setStyleHint(QFont::SansSerif);
    // Qt needs a positive point size; 0 or less becomes 8.
    f.setPointSize(Font.Size > 0 ? Font.Size : 8);
    f.setBold(Font.Grassetto);
    f.setItalic(Font.Corsivo);
    f.setUnderline(Font.Sottolineato);
    f.setStrikeOut(Font.Barrato);
    return f;
}

QColor ColoreQt(TColore Colore, const QPalette& Palette, const QColor& Predefinito) {
    // The two system colours have to be matched here, because the test of the top byte below would
    // turn them into Predefinito.
    switch (Colore) {
    case clPredefinito:
    case clNessuno:
        return Predefinito;
    // The system colours as the window draws them in use: a disabled control's palette answers
    // with its faded colours otherwise.
    case clTestoFinestra:
        return Palette.color(QPalette::Active, QPalette::Text);
    case clFacciaPulsante:
        return Palette.color(QPalette::Active, QPalette::Button);
    default:
        break;
    }
    // Other system colours of the model files have no counterpart here.
    if ((quint32(Colore) & 0xFF000000u) != 0)
        return Predefinito;
    // Red is in the lowest byte: clVerdeScuro, 0x00008000, gives (0, 128, 0).
    return QColor(Colore & 0xFF, (Colore >> 8) & 0xFF, (Colore >> 16) & 0xFF);
}

quint16 VirtualKey(const QKeyEvent& Evento) {
    // Qt numbers digits and capital letters by their ASCII codes, which are also their virtual-key
    // codes, so they pass unchanged.
    const int k = Evento.key();
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return quint16(k);
    // Both numberings run without a gap from F1 to F12: F8 gives 112 + 7 = 119, which is VK_F8.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return quint16(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as a key of its own. The modifiers that TastoGestito passes along still
    // tell the two apart.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // 0 means a key without a code here; TastoGestito leaves it to the caller without asking the
    // field.
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Text measures
// ---------------------------------------------------------------------------------------------

const QFontMetrics& TMisuraTestoQt::Metriche(const TFontMaschera& Font) const {
    // The key holds every font property that FontQt uses, and leaves out the colour, which changes
    // no measure. Bold 8 points gives "MS Sans Serif|8|1000". A new property that affects widths
    // has to be added here, or two fonts would share one entry.
    const QString chiave = Font.Nome + u'|' + QString::number(Font.Size) + u'|' + QString::number(Font.Grassetto) +
                           QString::number(Font.Corsivo) + QString::number(Font.Sottolineato) +
                           QString::number(Font.Barrato);
    auto i = FMetriche.find(chiave);
    if (i == FMetriche.end())
        i = FMetriche.insert(chiave, QFontMetrics(FontQt(Font)));
    return *i;
}

int TMisuraTestoQt::Larghezza(const QString& Testo, const TFontMaschera& Font) const {
    return Metriche(Font).horizontalAdvance(Testo);
}

int TMisuraTestoQt::Altezza(const TFontMaschera& Font) const {
    return Metriche(Font).height();
}

// ---------------------------------------------------------------------------------------------
// What every control shares
// ---------------------------------------------------------------------------------------------

bool TControlloCampo::MostraSuggerimento(QWidget* Controllo, QEvent* Evento) {
    // The cast holds only for a tooltip event, so the caller has to have checked the type.
    auto* aiuto = static_cast<QHelpEvent*>(Evento);
    TUserHint hint;
    // The hint starts from the widget's tooltip and the standard duration; the text and the time
    // are read back after the field's handler has run.
    hint.HintInfo = Controllo->toolTip();
    hint.HideTimeout = DurataSuggerimento;
    FCampo.HandleShowHint(hint);
    QString testo = hint.Caption.isEmpty() ? hint.HintInfo : hint.Caption + u'\n' + hint.HintInfo;
    testo.replace(QLatin1String(CRLF), QStringLiteral("\n"));
    // Without a text an open tooltip is closed, and the event still counts as dealt with.
    if (testo.isEmpty()) {
        QToolTip::hideText();
        Evento->ignore();
        return true;
    }
    QToolTip::showText(aiuto->globalPos(), testo, Controllo, {}, hint.HideTimeout);
    return true;
}

bool TControlloCampo::TastoGestito(QKeyEvent* Evento) {
    quint16 tasto = VirtualKey(*Evento);
    if (tasto == 0)
        return false;
    // The field claims a key by leaving 0 in tasto, which is why the value is tested again after
    // the call.
    FGestore.Esegui([this, &tasto, Evento] { FCampo.HandleOnKeyDown(tasto, Evento->modifiers()); });
    // Tested before the claim, so a drop-down the handler has opened is shown whether or not the
    // key was claimed.
    if (FCampo.DropDownAperto())
        FGestore.ApriDropDown(&FCampo, Widget());
    if (tasto != 0)
        return false;
    Evento->accept();
    return true;
}

QChar TControlloCampo::CarattereDigitato(const QKeyEvent& Evento) {
    const QString testo = Evento.text();
    // Control characters, longer texts and combinations with Ctrl or Alt give a null character.
    // The editors take that as a sign to leave the key to Qt, which keeps the arrows and the
    // clipboard shortcuts working.
    if (testo.size() != 1 || !testo.front().isPrint() || Evento.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    return testo.front();
}

bool TControlloCampo::CarattereAccettato(QChar& Carattere, int SelStart, int SelLength) {
    // The selection is handed over before the handler runs, so that it finds where the character
    // would go and how much it would replace.
    FCampo.SelStart = SelStart;
    FCampo.SelLength = SelLength;
    // The handler may also change the character; the callers insert what is left in Carattere
    // afterwards.
    FGestore.Esegui([this, &Carattere] { FCampo.HandleOnKeyPress(Carattere); });
    // A refusal can take two forms, a null character or CarattereRifiutato.
    return !Carattere.isNull() && Carattere != QChar(CarattereRifiutato);
}

void TControlloCampo::ImpostaColori(QWidget* Controllo, bool ConFocus) {
    QPalette p = Controllo->palette();
    const QColor sfondo = ColoreQt(ConFocus ? FCampo.ColoreSfondoFocus() : FCampo.ColoreSfondo(), p,
                                   p.color(QPalette::Active, QPalette::Base));
    const QColor testo = ColoreQt(FCampo.ColoreTesto(), p, p.color(QPalette::Active, QPalette::Text));
    // A disabled field stays readable: the same colours in every state.
    const QPalette::ColorGroup gruppi[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    // Setting a palette causes a repaint, so it is skipped when nothing would change. Comparing
    // Base and Text is enough, since the other roles are set together with them below.
    if (std::all_of(std::begin(gruppi), std::end(gruppi), [&](QPalette::ColorGroup g) {
            return p.color(g, QPalette::Base) == sfondo && p.color(g, QPalette::Text) == testo;
        }))
        return;
    for (QPalette::ColorGroup g : gruppi) {
        p.setColor(g, QPalette::Base, sfondo);
        // Window, WindowText and ButtonText repeat the same pair for widgets that do not draw with
        // Base and Text.
        p.setColor(g, QPalette::Window, sfondo);
        p.setColor(g, QPalette::Text, testo);
        p.setColor(g, QPalette::WindowText, testo);
        p.setColor(g, QPalette::ButtonText, testo);
    }
    Controllo->setPalette(p);
}

void TControlloCampo::Bordo(QWidget* Controllo, const QColor& Colore) {
    // The refresh calls this every time; an unchanged colour costs no repaint.
    if (FBordo == Colore)
        return;
    FBordo = Colore;
    Controllo->update();
}

void TControlloCampo::DisegnaBordo(QWidget* Controllo) {
    // An invalid colour stands for a field without a border of its own.
    if (!FBordo.isValid())
        return;
    QPainter p(Controllo);
    p.setPen(FBordo);
    // With a one-pixel pen drawRect reaches one pixel past the width and height, so the rectangle
    // is reduced to keep its right and bottom edges inside the widget.
    p.drawRect(Controllo->rect().adjusted(0, 0, -1, -1));
}

void TControlloCampo::MostraComune(QWidget* Controllo) {
    if (Controllo->geometry() != FCampo.Geometria)
        Controllo->setGeometry(FCampo.Geometria);
    if (Controllo->isEnabled() != FCampo.Enabled())
        Controllo->setEnabled(FCampo.Enabled());
    if (Controllo->toolTip() != FCampo.Hint())
        Controllo->setToolTip(FCampo.Hint());
    // Hidden and Visible are opposites, so equal values mean that the widget and the field
    // disagree. isHidden looks at the widget's own flag; isVisible would also be false while the
    // panel is not shown.
    if (Controllo->isHidden() == FCampo.Visible())
        Controllo->setHidden(!FCampo.Visible());
    Bordo(Controllo, ColoreQt(FCampo.ColoreBordo(), Controllo->palette()));
}

// ---------------------------------------------------------------------------------------------
// Text, amount and drop-down editors
// ---------------------------------------------------------------------------------------------

TMaskTextEdit::TMaskTextEdit(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent)
    : TControlloQt(Campo, Gestore, Parent) {
    setFont(FontControllo());
    setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // An amount's formatted text is longer than its column's digits: only texts have a length.
    if (Campo.ClasseControllo() == ccTextEdit || Campo.ClasseControllo() == ccPopupEdit)
        setMaxLength(Campo.MaxLength() > 0 ? Campo.MaxLength() : 32767);
    // textEdited reports edits but not setText, so a text written by Mostra does not come back as
    // the user's.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& Testo) { FGestore.Esegui([this, &Testo] { FCampo.TestoCambiato(Testo); }); });
}

void TMaskTextEdit::Mostra() {
    MostraComune(this);
    if (isReadOnly() != FCampo.ReadOnly())
        setReadOnly(FCampo.ReadOnly());
    ImpostaColori(this, FGestore.CampoAttivo() == &FCampo);
    // setText moves the cursor to the end and drops the selection, which would disturb typing if
    // it ran at every refresh.
    if (text() != FCampo.TestoEditor()) {
        const QSignalBlocker blocco(this);
        setText(FCampo.TestoEditor());
    }
}

void TMaskTextEdit::keyPressEvent(QKeyEvent* Evento) {
    if (TastoGestito(Evento))
        return;
    QChar c = CarattereDigitato(*Evento);
    if (c.isNull()) {
        QLineEdit::keyPressEvent(Evento);
        return;
    }
    // With a selection the cursor may stand at either end of it, while the replacement begins at
    // its start.
    const int inizio = hasSelectedText() ? selectionStart() : cursorPosition();
    // The field's handler runs first, for a read-only field too; only the insertion depends on
    // isReadOnly.
    if (CarattereAccettato(c, inizio, int(selectedText().size())) && !isReadOnly()) {
        // insert emits textEdited, so the field has already received the new text when its
        // Completamenti are read next.
        insert(QString(Maiuscole() ? c.toUpper() : c));
        // The type-ahead of a lookup offers the rest of the first match, selected.
        const QString proposta = FCampo.Completamenti.value(0);
        // Kept before the proposal goes in, because the cursor is needed where the user's own
        // typing ended.
        const int digitato = cursorPosition();
        if (proposta.size() > text().size() && proposta.startsWith(text(), Qt::CaseInsensitive)) {
            FGestore.Esegui([this, &proposta] { FCampo.TestoCambiato(proposta); });
            // The negative length selects backwards and leaves the cursor after the typed part.
            // With "RO" typed and "ROMA" proposed, the selection starts at 4 with length -2: "MA"
            // is selected, the cursor is at 2 and the next character replaces the proposal.
            setSelection(int(proposta.size()), digitato - int(proposta.size()));
        }
    }
    // A refused character is accepted as an event as well, so that it does not travel on to the
    // parent widget.
    Evento->accept();
}

void TMaskTextEdit::paintEvent(QPaintEvent* Evento) {
    QLineEdit::paintEvent(Evento);
    DisegnaBordo(this);
}

void TMaskCurrencyEdit::Mostra() {
    // The text, the colours and the read-only state come from the base; here the alignment follows
    // the focus, left only while an editable amount is active.
    TMaskTextEdit::Mostra();
    // A read-only amount is only read: right-aligned as everywhere else, also while entered.
    const Qt::Alignment allineamento =
        (FGestore.CampoAttivo() == &FCampo && !FCampo.ReadOnly() ? Qt::AlignLeft : Qt::AlignRight) |
        Qt::AlignBottom;
    if (alignment() != allineamento)
        setAlignment(allineamento);
}

TMaskPopupEdit::TMaskPopupEdit(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent)
    : TMaskTextEdit(Campo, Gestore, Parent), FPulsante(new QToolButton(this)), FDescrizione(new QLabel(this)) {
    FDescrizione->setObjectName(QStringLiteral("DescrizioneValore"));
    // Shown, not typed into: a click reaches the box under it.
    FDescrizione->setAttribute(Qt::WA_TransparentForMouseEvents);
    FDescrizione->setForegroundRole(QPalette::PlaceholderText);
    FDescrizione->hide();
    FPulsante->setArrowType(Qt::DownArrow);
    // The button takes no focus, so its handler below gives the focus to the editor itself before
    // the field's popup code runs.
    FPulsante->setFocusPolicy(Qt::NoFocus);
    FPulsante->setCursor(Qt::ArrowCursor);
    FPulsante->setToolTip(QStringLiteral("F8"));
    // Keeps the typed text from running under the button.
    setTextMargins(0, 0, LatoPulsanteDropDown, 0);
    connect(FPulsante, &QToolButton::clicked, this, [this] {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        FGestore.Esegui([this] { FCampo.HandlePopup(); });
        if (FCampo.DropDownAperto())
            FGestore.ApriDropDown(&FCampo, this);
    });
}

void TMaskPopupEdit::Mostra() {
    TMaskTextEdit::Mostra();
    // The button has to be enabled exactly when the field is not read-only, so equal values mean
    // it must be switched.
    if (FPulsante->isEnabled() == FCampo.ReadOnly())
        FPulsante->setEnabled(!FCampo.ReadOnly());
    // Comes after the base has set the text, because the description's place is measured from the
    // end of that text.
    FTestoDescrizione = FCampo.DescrizioneValore();
    PosizionaDescrizione();
}

void TMaskPopupEdit::resizeEvent(QResizeEvent* Evento) {
    TMaskTextEdit::resizeEvent(Evento);
    // One pixel is left free on the outer sides for the border. In a box 100 wide and 20 high the
    // button starts at x 82 and is 17 wide and 18 high.
    FPulsante->setGeometry(width() - LatoPulsanteDropDown - 1, 1, LatoPulsanteDropDown, height() - 2);
    PosizionaDescrizione();
}

// The words start a blank after the value's text and end before the drop-down's button.
void TMaskPopupEdit::PosizionaDescrizione() {
    QStyleOptionFrame o;
    initStyleOption(&o);
    const QRect contenuto = style()->subElementRect(QStyle::SE_LineEditContents, &o, this);
    // Only the top and height of the cursor are used, to put the description on the line of the
    // text.
    const QRect testo = cursorRect();
    // The line edit's inner margin of 2 pixels, then the value and a blank.
    const int inizio = contenuto.left() + 2 + fontMetrics().horizontalAdvance(text() + QLatin1Char(' '));
    // Stops two pixels short of the button: at a width of 100 the words end at 80 and the button
    // starts at 82.
    const int fine = width() - LatoPulsanteDropDown - 3;
    const int spazio = fine - inizio;
    // The description appears only if more than a wide letter and an ellipsis would fit; a long
    // value hides it altogether.
    const bool mostra = !FTestoDescrizione.isEmpty() && spazio > fontMetrics().horizontalAdvance(QStringLiteral("W…"));
    if (mostra) {
        FDescrizione->setFont(font());
        FDescrizione->setGeometry(inizio, testo.top(), spazio, testo.height());
        FDescrizione->setText(fontMetrics().elidedText(FTestoDescrizione, Qt::ElideRight, spazio));
        FDescrizione->setToolTip(FTestoDescrizione);
    }
    if (FDescrizione->isVisible() != mostra)
        FDescrizione->setVisible(mostra);
}

// ---------------------------------------------------------------------------------------------
// Check box
// ---------------------------------------------------------------------------------------------

TMaskCheckBox::TMaskCheckBox(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent)
    : TControlloQt(Campo, Gestore, Parent) {
    // clicked comes from the user's action and not from setChecked, so a refresh is not taken for
    // a new tick.
    connect(this, &QCheckBox::clicked, this, [this](bool Spuntata) {
        if (FCampo.ReadOnly()) {
            // The click still arrives for a read-only field; the box is set back to the field's
            // value and the field is not told.
            Mostra();
            return;
        }
        FGestore.Esegui([this, Spuntata] { FCampo.SpuntaCambiata(Spuntata); });
    });
}

void TMaskCheckBox::Mostra() {
    MostraComune(this);
    ImpostaColori(this, FGestore.CampoAttivo() == &FCampo);
    // The field stores a tick as the text "X"; any other text shows an empty box.
    const bool spuntata = FCampo.TestoControllo() == QStringLiteral("X");
    if (isChecked() != spuntata) {
        const QSignalBlocker blocco(this);
        setChecked(spuntata);
    }
    // The look drawn by paintEvent can change while the tick stays the same, so the repaint is
    // requested every time.
    update();
}

void TMaskCheckBox::nextCheckState() {
    // Qt calls this on a click to move the tick; skipping it keeps a read-only box as it is.
    if (!FCampo.ReadOnly())
        QCheckBox::nextCheckState();
}


// Without the skin (read-only) the box is drawn flat; while entered, with a single border.
void TMaskCheckBox::paintEvent(QPaintEvent* Evento) {
    QCheckBox::paintEvent(Evento);
    // A border colour of the field takes the place of this frame, since both run along the same
    // edge.
    if (FCampo.AspettoCheckBox() != acSkin && !FBordo.isValid()) {
        QPainter p(this);
        p.setPen(palette().color(FCampo.AspettoCheckBox() == acPiatto ? QPalette::Mid : QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    DisegnaBordo(this);
}

// ---------------------------------------------------------------------------------------------
// Memo
// ---------------------------------------------------------------------------------------------

TMaskMemo::TMaskMemo(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent)
    : TControlloQt(Campo, Gestore, Parent) {
    setFont(FontControllo());
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves to the next control instead of being typed into the text.
    setTabChangesFocus(true);
    // Unlike a line edit's textEdited, this signal also follows setPlainText, hence the blocker in
    // Mostra.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // The editor separates lines with a single newline, the field with CRLF; Mostra converts
        // the other way.
        FGestore.Esegui([this] { FCampo.TestoCambiato(toPlainText().replace(u'\n', QLatin1String(CRLF))); });
    });
}

void TMaskMemo::Mostra() {
    MostraComune(this);
    if (isReadOnly() != FCampo.ReadOnly())
        setReadOnly(FCampo.ReadOnly());
    ImpostaColori(this, FGestore.CampoAttivo() == &FCampo);
    // Converted before the comparison: with the field's line ends a text of several lines would
    // always differ, and each refresh would reset it and move the cursor.
    const QString testo = QString(FCampo.TestoEditor()).replace(QLatin1String(CRLF), QStringLiteral("\n"));
    if (toPlainText() != testo) {
        const QSignalBlocker blocco(this);
        setPlainText(testo);
        // setPlainText leaves the cursor at the start.
        moveCursor(QTextCursor::End);
    }
}

void TMaskMemo::keyPressEvent(QKeyEvent* Evento) {
    if (TastoGestito(Evento))
        return;
    QChar c = CarattereDigitato(*Evento);
    if (c.isNull()) {
        QPlainTextEdit::keyPressEvent(Evento);
        return;
    }
    const QTextCursor cursore = textCursor();
    const int selezione = cursore.selectionEnd() - cursore.selectionStart();
    // QPlainTextEdit has no maximum length, so typed characters are limited here. Selected text is
    // not counted, as it will be replaced: with a limit of 10 and 10 characters present, a key is
    // refused without a selection but accepted with 3 selected. A limit of 0 means none.
    const bool pieno = FCampo.MaxLength() > 0 && toPlainText().size() - selezione >= FCampo.MaxLength();
    if (CarattereAccettato(c, cursore.selectionStart(), selezione) && !isReadOnly() && !pieno)
        insertPlainText(QString(c.toUpper()));
    Evento->accept();
}

bool TMaskMemo::event(QEvent* Evento) {
    const bool r = TControlloQt::event(Evento);
    // In a scroll area paintEvent serves the viewport inside the frame, while the Paint event of
    // the widget itself arrives here. The border is drawn after the base class, so that it lies on
    // top.
    if (Evento->type() == QEvent::Paint)
        DisegnaBordo(this);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Button
// ---------------------------------------------------------------------------------------------

TMaskButton::TMaskButton(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent)
    : TControlloQt(Campo, Gestore, Parent) {
    setFont(FontControllo());
    connect(this, &QPushButton::clicked, this, [this] { FGestore.Esegui([this] { FCampo.HandleOnClick(); }); });
}

void TMaskButton::Mostra() {
    MostraComune(this);
    if (text() != FCampo.Caption())
        setText(FCampo.Caption());
}


TControlloCampo* CreaControlloCampo(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent) {
    // ccNessuno answers null, which the panel takes as a field without a widget. There is no
    // default branch, so the compiler can point out a class added to the enumeration and not
    // handled here.
    switch (Campo.ClasseControllo()) {
    case ccTextEdit:
        return new TMaskTextEdit(Campo, Gestore, Parent);
    case ccCurrencyEdit:
        return new TMaskCurrencyEdit(Campo, Gestore, Parent);
    case ccPopupEdit:
        return new TMaskPopupEdit(Campo, Gestore, Parent);
    case ccCheckBox:
        return new TMaskCheckBox(Campo, Gestore, Parent);
    case ccMemo:
        return new TMaskMemo(Campo, Gestore, Parent);
    case ccButton:
        return new TMaskButton(Campo, Gestore, Parent);
    case ccNessuno:
        break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Section panel
// ---------------------------------------------------------------------------------------------

TPannelloSezioneVista::TPannelloSezioneVista(TPannelloSezione& Pannello, std::vector<TMaskObj*> Campi,
                                             TGestoreControlli& Gestore, QWidget* Parent)
    : QWidget(Parent), FPannello(Pannello), FCampi(std::move(Campi)), FGestore(Gestore) {
    // The view has its full size from the start, before Costruisci creates any control.
    resize(Pannello.Geometria.size());
}

TPannelloSezioneVista::~TPannelloSezioneVista() = default;

void TPannelloSezioneVista::Costruisci() {
    // The controls are created once; a second call changes nothing.
    if (FCostruito)
        return;
    // Set before Mostra is called below, which creates the side buttons only when this flag is
    // true.
    FCostruito = true;
    for (TMaskObj* c : FCampi)
        if (TControlloCampo* controllo = CreaControlloCampo(*c, FGestore, this))
            FControlli.insert(c, controllo);
    Mostra();
}

TControlloCampo* TPannelloSezioneVista::Controllo(const TMaskObj* Campo) const {
    // Null before Costruisci has run and for a field that has no control.
    return FControlli.value(Campo, nullptr);
}

void TPannelloSezioneVista::Mostra() {
    if (size() != FPannello.Geometria.size())
        resize(FPannello.Geometria.size());
    for (TMaskObj* c : FCampi) {
        if (TControlloCampo* controllo = FControlli.value(c, nullptr))
            controllo->Mostra();
        if (FCostruito)
            MostraPulsanti(*c);
    }
    // Labels and descriptions are painted, not widgets, so a snapshot of them is compared with the
    // one of the last refresh to decide whether the panel needs repainting.
    QList<bool> evidenziate;
    evidenziate.reserve(qsizetype(FPannello.Etichette.size()));
    for (const auto& e : FPannello.Etichette)
        evidenziate << e->Evidenziata;
    QStringList descrizioni;
    // The mark added for the warning icon makes a change of the icon alone count as a difference.
    for (const TMaskObj* c : FCampi)
        if (const TMaskLabelInput* l = c->LabelInput())
            descrizioni << l->Caption + (l->IconaAvviso ? QStringLiteral("!") : QString());
    if (evidenziate != FEvidenziate || descrizioni != FDescrizioni) {
        FEvidenziate = evidenziate;
        FDescrizioni = descrizioni;
        update();
    }
}

void TPannelloSezioneVista::MostraPulsanti(TMaskObj& Campo) {
    // The first access creates an empty list for the field.
    QList<QToolButton*>& pulsanti = FPulsanti[&Campo];
    // The buttons are rebuilt only when their number changes. Caption, icon, hint and flat look
    // are therefore read at creation, while place, enabled state and visibility are refreshed on
    // every call below.
    if (pulsanti.size() != qsizetype(Campo.EditButtons.size())) {
        qDeleteAll(pulsanti);
        pulsanti.clear();
        for (size_t i = 0; i < Campo.EditButtons.size(); ++i) {
            const TEditButton& b = *Campo.EditButtons[i];
            auto* p = new QToolButton(this);
            p->setFocusPolicy(Qt::NoFocus);
            p->setAutoRaise(b.Trasparente);
            if (b.Caption.isEmpty())
                p->setIcon(IconaPulsante(b));
            else
                p->setText(b.Caption);
            p->setToolTip(b.Hint);
            // The handler keeps the button's position in EditButtons and a reference to the field,
            // so the field has to outlive these widgets.
            connect(p, &QToolButton::clicked, this, [this, &Campo, i] {
                // The field takes the focus first, as a click on it would give it.
                if (TControlloCampo* c = Controllo(&Campo); c && c->Widget()->isEnabled() && !c->Widget()->hasFocus())
                    c->Widget()->setFocus(Qt::MouseFocusReason);
                FGestore.Esegui([&Campo, i] { Campo.HandleOnEditButtonClick(int(i)); });
            });
            pulsanti << p;
            // A child added to a window already on screen stays hidden until it is shown
            // explicitly.
            p->show();
        }
    }
    for (qsizetype i = 0; i < pulsanti.size(); ++i) {
        const TEditButton& b = *Campo.EditButtons[size_t(i)];
        QToolButton* p = pulsanti[i];
        if (p->geometry() != b.Geometria)
            p->setGeometry(b.Geometria);
        if (p->isEnabled() != b.Enabled)
            p->setEnabled(b.Enabled);
        if (p->isHidden() == b.Visible)
            p->setHidden(!b.Visible);
    }
}

QColor TPannelloSezioneVista::ColoreEtichetta(const TMaskLabel& Etichetta) const {
    // The highlight wins over the label's own font colour.
    if (Etichetta.Evidenziata)
        return QColor(0, 128, 0);
    return ColoreQt(Etichetta.Font.Colore, palette(), palette().color(QPalette::WindowText));
}

bool TPannelloSezioneVista::Disegnata(const TMaskLabel& Etichetta) {
    // A transparent label whose text has the button-face colour counts as not drawn; with an
    // opaque background it is drawn all the same.
    return !Etichetta.Caption.isEmpty() && !(Etichetta.Trasparente && Etichetta.Font.Colore == clFacciaPulsante);
}

void TPannelloSezioneVista::paintEvent(QPaintEvent* Evento) {
    QPainter p(this);
    // Only what touches the area to repaint is drawn: rules first, then labels, then descriptions,
    // so that the later ones lie on top.
    const QRect area = Evento->rect();
    for (const TRigaSeparatrice& r : FPannello.Righe)
        if (r.Geometria.intersects(area))
            p.fillRect(r.Geometria, ColoreQt(r.Colore, palette()));
    for (const auto& e : FPannello.Etichette) {
        if (!e->Geometria.intersects(area) || !Disegnata(*e))
            continue;
        if (!e->Trasparente)
            p.fillRect(e->Geometria, ColoreQt(e->Colore, palette(), palette().color(QPalette::Button)));
        p.setFont(FontQt(e->Font));
        p.setPen(ColoreEtichetta(*e));
        const Qt::Alignment orizzontale = e->Allineamento == 1   ? Qt::AlignRight
                                          : e->Allineamento == 2 ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft;
        // A caption wider than its rectangle runs past it instead of being cut.
        p.drawText(e->Geometria, int(orizzontale | Qt::AlignVCenter) | Qt::TextDontClip, e->Caption);
    }
    // The descriptions of coded values, in blue, cut with an ellipsis; a warning when unknown.
    const QFont font = FontQt(TFontMaschera());
    p.setFont(font);
    for (const TMaskObj* c : FCampi) {
        const TMaskLabelInput* l = c->LabelInput();
        if (!l || !l->Geometria.intersects(area) || !c->Visible())
            continue;
        QRect testo = l->Geometria;
        if (l->IconaAvviso) {
            // The 16-pixel icon is centred in the height of the line: with a height of 20 it
            // starts 2 pixels down.
            const QRect icona(testo.left(), testo.top() + (testo.height() - 16) / 2, 16, 16);
            style()->standardIcon(QStyle::SP_MessageBoxWarning).paint(&p, icona);
            // right() is the icon's last pixel, left + 15, so the text begins at left + 18 with
            // two free pixels between them.
            testo.setLeft(icona.right() + 3);
        }
        p.setPen(QColor(0, 0, 255));
        p.drawText(testo, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(l->Caption, Qt::ElideRight, testo.width()));
    }
}

bool TPannelloSezioneVista::event(QEvent* Evento) {
    if (Evento->type() != QEvent::ToolTip)
        return QWidget::event(Evento);
    // The description of a coded field shows its whole text when it is cut.
    auto* aiuto = static_cast<QHelpEvent*>(Evento);
    // The descriptions have no widget of their own, so the mouse position is compared with their
    // rectangles here.
    for (TMaskObj* c : FCampi) {
        const TMaskLabelInput* l = c->LabelInput();
        if (!l || !l->Geometria.contains(aiuto->pos()))
            continue;
        TUserHint hint;
        hint.HideTimeout = DurataSuggerimento;
        c->HandleShowHint(hint);
        const QString testo = hint.Caption.isEmpty() ? hint.HintInfo : hint.Caption + u'\n' + hint.HintInfo;
        // A field with an empty hint does not end the search; the loop goes on to the next one.
        if (!testo.isEmpty()) {
            QToolTip::showText(aiuto->globalPos(), QString(testo).replace(QLatin1String(CRLF), QStringLiteral("\n")),
                               this, {}, hint.HideTimeout);
            return true;
        }
    }
    QToolTip::hideText();
    Evento->ignore();
    return true;
}

void TPannelloSezioneVista::mousePressEvent(QMouseEvent* Evento) {
    if (Evento->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(Evento);
    // Measured on the screen, because the panel itself moves under the mouse while its content is
    // dragged.
    FYTrascinamento = int(Evento->globalPosition().y());
    setCursor(Qt::ClosedHandCursor);
}

void TPannelloSezioneVista::mouseMoveEvent(QMouseEvent* Evento) {
    if (FYTrascinamento < 0 || !(Evento->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(Evento);
    // Each call passes on only the step since the last one: pressed at 300 and moved to 290 and
    // then 285, it gives 10 and then 5. Moving up gives positive steps.
    const int y = int(Evento->globalPosition().y());
    // The content follows the mouse.
    if (OnTrascina)
        OnTrascina(FYTrascinamento - y);
    FYTrascinamento = y;
}

void TPannelloSezioneVista::mouseReleaseEvent(QMouseEvent* Evento) {
    if (FYTrascinamento < 0)
        return QWidget::mouseReleaseEvent(Evento);
    // A negative value means that no drag is under way, and the move and release handlers then
    // leave their events to QWidget.
    FYTrascinamento = -1;
    unsetCursor();
}
