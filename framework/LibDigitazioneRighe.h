#pragma once

// Rows typed into a list or grid of a window, as a form is typed: Tab and Enter take the cell
// into its list and go on to the row's next editable cell, and from the row's last one to the
// first of the next row (a new row after the last); Shift+Tab goes back. The list takes or refuses
// each cell: a refused cell keeps its editor with the text typed and the focus, so what is typed
// next mends it, and the list keeps what it held.
//
// A cell is left only through the list: Tab, Enter, a click on another cell or a key the list
// moves on (Up, Page Down) take it first, and stop at a refusal; a modifier, a dead key or a
// compose sequence is typing and never leaves it. The focus going elsewhere (a click on a
// command, a message) takes nothing: a command posts the cell itself (ConfermaCella) before it
// acts, so its refusal is said once, by the command, and stops it.
//
// The delegate is the one way a typed cell reaches the list (nothing is written into the view's
// model): the list's view shows the row again as the list holds it. The cell being typed into is
// the one highlighted, not its whole row.
//
// Tab and Shift+Tab go from cell to cell along the rows whatever the view (a tree view's own
// "previous item" is the row above): Shift+Tab from a row's first cell goes to the last editable
// one of the row before. A text longer than its column holds (RuoloLunghezzaMassima, which the
// list's model gives from its table's definition) is refused as the cell is left, naming row,
// column and limit, as a list refuses a value: nothing is ever cut.

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

// The longest text a cell takes, as an int: the cell's own (a list of fields, one a row) or else
// its column's, the horizontal header's; none when neither answers.
constexpr int RuoloLunghezzaMassima = Qt::UserRole + 0x4c4d;

class TDigitazioneRighe : public QStyledItemDelegate {
public:
    // Takes the text typed into cell (Riga, Colonna): false when the list refused it (and said why).
    using TCellaDigitata = std::function<bool(int Riga, int Colonna, const QString& Testo)>;
    // Adds a row after the last one.
    using TNuovaRiga = std::function<void()>;
    // A column's own editor (a pick list, a box with a hint), made under Parent.
    using TEditore = std::function<QWidget*(QWidget* Parent)>;

    // Set on Vista as its delegate.
    TDigitazioneRighe(QAbstractItemView* Vista, TCellaDigitata Cella, TNuovaRiga Nuova);

    // The editor of a column's cells (the default one when not set).
    void ImpostaEditore(int Colonna, TEditore Editore);
    // Typing goes into Cella: it becomes current, in sight, with its editor open. False when the
    // list did not go there (an invalid cell, a row the list could not leave).
    bool VaiACella(const QModelIndex& Cella);
    // The first cell of Riga that takes typing, where Tab from the row before arrives; invalid when
    // none does.
    QModelIndex PrimaCellaModificabile(int Riga) const;
    // The cell being typed goes into the list now (before a save, a deletion, a close): false when
    // the list refused it, and the editor keeps the text and takes the focus back.
    bool ConfermaCella();

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Opzioni, const QModelIndex& Indice) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Indice) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Modello, const QModelIndex& Indice) const override;
    void destroyEditor(QWidget* Editor, const QModelIndex& Indice) const override;

protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override;

private:
    // The cell after Cella where typing goes on (a new row's first when Cella is the last); on a
    // row where nothing is editable (a grid that edits one record), that row's first cell, so
    // that the list leaves the record as the user asked.
    QModelIndex CellaSeguente(const QModelIndex& Cella);
    // The cell before Cella: the row's previous editable one, else the last of the row before.
    QModelIndex CellaPrecedente(const QModelIndex& Cella) const;
    // The first editable cell of Riga from DaColonna on, or the last one up to DaColonna (Passo -1).
    QModelIndex Modificabile(int Riga, int DaColonna, int Passo) const;
    // The cell of another row where the move goes: its editable one, else the row itself.
    QModelIndex CellaDellaRiga(int Riga, bool Ultima) const;
    // Moves from Cella as Tab (Avanti) or Shift+Tab does, once the cell being typed is taken; where
    // it cannot, typing goes on in Cella.
    void Sposta(const QModelIndex& Cella, bool Avanti);
    // Why Testo does not fit Cella, as the user is told; empty when it fits.
    QString TroppoLungo(const QModelIndex& Cella, const QString& Testo) const;
    // Commits the editor and closes it with Suggerimento: false, the editor left open, when the
    // list refused it.
    bool Chiudi(QWidget* Editor, EndEditHint Suggerimento = NoHint);
    // What the view's own handling of Evento would do to the cell being typed: true when it would
    // leave it and the list refused it, so the event must go no further.
    bool LasciareLaCellaRifiutato(QObject* Oggetto, QEvent* Evento);

    QAbstractItemView* FVista;
    // The list's viewport as it was when the filter was put on it: the filter still hears events
    // while the list is being destroyed, when the list can no longer be asked for it.
    QWidget* FViewport;
    TCellaDigitata FCella;
    TNuovaRiga FNuova;
    QHash<int, TEditore> FEditori;
    mutable QPointer<QWidget> FEditor;
    mutable QPersistentModelIndex FCellaInModifica;
    mutable bool FRifiutata = false;
};
