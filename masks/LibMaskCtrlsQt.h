#pragma once

// The Qt controls of a mask window: one input control per field object, which mirrors what the
// object holds and reports focus, keys, typing and drop-down choices to its handlers, the panel of
// a mask section, which draws the layout's labels and rules and the descriptions of coded fields,
// and the widths of texts measured with the window's fonts. No rule lives here: every value,
// check and state is the field object's.

#include "masks/LibMaskCtrls.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFont>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <vector>

class QLabel;
class QToolButton;
class TMaskObj;

// The font of a mask text as Qt draws it.
QFont FontQt(const TFontMaschera& Font);
// A colour of the model files as Qt paints it; the system colours come from the palette, and the
// "unset" marks give Predefinito.
QColor ColoreQt(TColore Colore, const QPalette& Palette, const QColor& Predefinito = {});
// The virtual-key code of a key (0 for a key the engine does not know).
quint16 VirtualKey(const QKeyEvent& Evento);

// Text widths and heights in the window's fonts, so that the builder places the fields where the
// window draws its labels.
class TMisuraTestoQt : public TMisuraTesto {
public:
    int Larghezza(const QString& Testo, const TFontMaschera& Font) const override;
    int Altezza(const TFontMaschera& Font) const override;

private:
    const QFontMetrics& Metriche(const TFontMaschera& Font) const;
    mutable QHash<QString, QFontMetrics> FMetriche;
};

// What the controls of a mask tell its window.
class TGestoreControlli {
public:
    virtual ~TGestoreControlli() = default;
    virtual void FocusEntrato(QWidget* Controllo, Qt::FocusReason Motivo) = 0;
    virtual void FocusUscito(QWidget* Controllo, Qt::FocusReason Motivo) = 0;
    // The field that has the focus for the mask, whatever window is active.
    virtual const TMaskObj* CampoAttivo() const = 0;
    // A handler of a field ran: the window shows what changed.
    virtual void DopoEvento() = 0;
    // The field's drop-down was opened (its shared list or calendar shows).
    virtual void ApriDropDown(TMaskObj* Campo, QWidget* Controllo) = 0;
    // Runs a field's handler as the window runs every handler (keys wait meanwhile).
    virtual void Esegui(const std::function<void()>& Azione) = 0;
};

// The link from an input control to its field object (the original's tag): every event the
// control receives reaches the field first.
class TControlloCampo {
public:
    TControlloCampo(TMaskObj& Campo, TGestoreControlli& Gestore) : FCampo(Campo), FGestore(Gestore) {}
    virtual ~TControlloCampo() = default;
    TControlloCampo(const TControlloCampo&) = delete;
    TControlloCampo& operator=(const TControlloCampo&) = delete;

    TMaskObj& Campo() const { return FCampo; }
    virtual QWidget* Widget() = 0;
    // Shows what the field holds; writes reach the widget with its signals blocked.
    virtual void Mostra() = 0;
    // The border colour drawn around the control (mandatory fields, the information window).
    QColor Bordo() const { return FBordo; }

protected:
    // The field's tooltip for the control: what the field makes of the pending one.
    bool MostraSuggerimento(QWidget* Controllo, QEvent* Evento);
    // A key pressed in the control: the field's buttons and its key handler first. True when the
    // field consumed it.
    bool TastoGestito(QKeyEvent* Evento);
    // The character of a key that types one (printable, without Ctrl or Alt), else a null one.
    static QChar CarattereDigitato(const QKeyEvent& Evento);
    // A character typed where the editor's selection starts and spans: the field's filter (true
    // when it let it through, possibly changed).
    bool CarattereAccettato(QChar& Carattere, int SelStart, int SelLength);
    void ImpostaColori(QWidget* Controllo, bool ConFocus);
    void Bordo(QWidget* Controllo, const QColor& Colore);
    void DisegnaBordo(QWidget* Controllo);
    void MostraComune(QWidget* Controllo);

    TMaskObj& FCampo;
    TGestoreControlli& FGestore;
    QColor FBordo;
};

// An input control of widget class Base: the focus it takes and loses goes to the window, a key
// to the field's buttons and key handler first, a tooltip request to the field.
template <class Base>
class TControlloQt : public Base, public TControlloCampo {
public:
    TControlloQt(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent)
        : Base(Parent), TControlloCampo(Campo, Gestore) {
        this->setFocusPolicy(Qt::StrongFocus);
    }
    QWidget* Widget() override { return this; }

protected:
    void focusInEvent(QFocusEvent* Evento) override {
        Base::focusInEvent(Evento);
        FGestore.FocusEntrato(this, Evento->reason());
    }
    void focusOutEvent(QFocusEvent* Evento) override {
        Base::focusOutEvent(Evento);
        FGestore.FocusUscito(this, Evento->reason());
    }
    void keyPressEvent(QKeyEvent* Evento) override {
        if (!TastoGestito(Evento))
            Base::keyPressEvent(Evento);
    }
    bool event(QEvent* Evento) override {
        if (Evento->type() == QEvent::ToolTip)
            return MostraSuggerimento(this, Evento);
        return Base::event(Evento);
    }
};

// A text editor: text, numeric text and coded fields.
class TMaskTextEdit : public TControlloQt<QLineEdit> {
    Q_OBJECT
public:
    TMaskTextEdit(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent);
    void Mostra() override;

protected:
    void keyPressEvent(QKeyEvent* Evento) override;
    void paintEvent(QPaintEvent* Evento) override;
    // Letters typed become capitals.
    virtual bool Maiuscole() const { return true; }
};

// Amounts and integers: right-aligned, left-aligned while being edited.
class TMaskCurrencyEdit : public TMaskTextEdit {
    Q_OBJECT
public:
    using TMaskTextEdit::TMaskTextEdit;
    void Mostra() override;
};

// Dates and pick lists: a text editor with the button of its drop-down (F8). A pick list shows,
// after its value, the words of the entry the value stands for, as far as the box has room (the
// whole words in their tooltip).
class TMaskPopupEdit : public TMaskTextEdit {
    Q_OBJECT
public:
    TMaskPopupEdit(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent);
    void Mostra() override;
    QLabel* Descrizione() const { return FDescrizione; }

protected:
    void resizeEvent(QResizeEvent* Evento) override;

private:
    void PosizionaDescrizione();

    QToolButton* FPulsante;
    QLabel* FDescrizione;
    QString FTestoDescrizione;
};

class TMaskCheckBox : public TControlloQt<QCheckBox> {
    Q_OBJECT
public:
    TMaskCheckBox(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent);
    void Mostra() override;

protected:
    void paintEvent(QPaintEvent* Evento) override;
    // A read-only box does not change when clicked.
    void nextCheckState() override;
};

class TMaskMemo : public TControlloQt<QPlainTextEdit> {
    Q_OBJECT
public:
    TMaskMemo(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent);
    void Mostra() override;

protected:
    void keyPressEvent(QKeyEvent* Evento) override;
    bool event(QEvent* Evento) override;
};

class TMaskButton : public TControlloQt<QPushButton> {
    Q_OBJECT
public:
    TMaskButton(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent);
    void Mostra() override;
};

// The control of a field by its kind, owned by Parent; nullptr for a field without one.
TControlloCampo* CreaControlloCampo(TMaskObj& Campo, TGestoreControlli& Gestore, QWidget* Parent);

// The panel of one mask section: the layout's labels and rules, the descriptions of its coded
// fields, and the controls of its fields, made when it is first needed. A drag with the left
// button scrolls the sections.
class TPannelloSezioneVista : public QWidget {
    Q_OBJECT
public:
    TPannelloSezioneVista(TPannelloSezione& Pannello, std::vector<TMaskObj*> Campi, TGestoreControlli& Gestore,
                          QWidget* Parent);
    ~TPannelloSezioneVista() override;

    TPannelloSezione& Pannello() const { return FPannello; }
    const std::vector<TMaskObj*>& Campi() const { return FCampi; }
    bool Costruito() const { return FCostruito; }
    // Makes the controls of the fields (once).
    void Costruisci();
    // The control of a field of this panel; nullptr until built or without one.
    TControlloCampo* Controllo(const TMaskObj* Campo) const;
    // Shows what the fields hold.
    void Mostra();
    // The colour in which a label is drawn: green on the line of the field being edited.
    QColor ColoreEtichetta(const TMaskLabel& Etichetta) const;
    // Whether a label is drawn at all: a text in the buttons' face colour on no face of its own was
    // laid out to vanish into a face-coloured section, so it is left out rather than shown faintly
    // on the window's colour.
    static bool Disegnata(const TMaskLabel& Etichetta);

    std::function<void(int Spostamento)> OnTrascina;

protected:
    void paintEvent(QPaintEvent* Evento) override;
    bool event(QEvent* Evento) override;
    void mousePressEvent(QMouseEvent* Evento) override;
    void mouseMoveEvent(QMouseEvent* Evento) override;
    void mouseReleaseEvent(QMouseEvent* Evento) override;

private:
    // The buttons beside a field, made again when the field's list of buttons changed.
    void MostraPulsanti(TMaskObj& Campo);

    TPannelloSezione& FPannello;
    std::vector<TMaskObj*> FCampi;
    TGestoreControlli& FGestore;
    bool FCostruito = false;
    QHash<const TMaskObj*, TControlloCampo*> FControlli;
    QHash<const TMaskObj*, QList<QToolButton*>> FPulsanti;
    // What the labels showed when last drawn: the panel repaints only when it changes.
    QList<bool> FEvidenziate;
    QStringList FDescrizioni;
    int FYTrascinamento = -1;
};
