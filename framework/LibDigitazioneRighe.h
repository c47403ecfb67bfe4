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

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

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

    // The longest text a column's cells take (none when not set).
    void ImpostaLunghezza(int Colonna, int Lunghezza);
    // The editor of a column's cells (the default one when not set).
    void ImpostaEditore(int Colonna, TEditore Editore);
    // Typing goes into Cella: it becomes current, in sight, with its editor open.
    void VaiACella(const QModelIndex& Cella);
    // The cell being typed goes into the list now (before a save, a deletion, a close): false when
    // the list refused it, and the editor keeps the text and takes the focus back.
    bool ConfermaCella();

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Opzioni, const QModelIndex& Indice) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Modello, const QModelIndex& Indice) const override;
    void destroyEditor(QWidget* Editor, const QModelIndex& Indice) const override;

protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override;

private:
    // The cell after Cella where typing goes on (a new row's first when Cella is the last).
    QModelIndex CellaSeguente(const QModelIndex& Cella);
    QModelIndex PrimaModificabile(int Riga, int DaColonna) const;
    // Commits the editor and closes it with Suggerimento: false, the editor left open, when the
    // list refused it.
    bool Chiudi(QWidget* Editor, EndEditHint Suggerimento = NoHint);
    // What the view's own handling of Evento would do to the cell being typed: true when it would
    // leave it and the list refused it, so the event must go no further.
    bool LasciareLaCellaRifiutato(QObject* Oggetto, QEvent* Evento);

    QAbstractItemView* FVista;
    TCellaDigitata FCella;
    TNuovaRiga FNuova;
    QHash<int, int> FLunghezze;
    QHash<int, TEditore> FEditori;
    mutable QPointer<QWidget> FEditor;
    mutable QPersistentModelIndex FCellaInModifica;
    mutable bool FRifiutata = false;
};
