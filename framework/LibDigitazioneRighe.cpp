#include "framework/LibDigitazioneRighe.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>

namespace {

// Shift+Tab, which some keyboards send as Tab with Shift held.
bool TastoIndietro(const QKeyEvent& Tasto) {
    return Tasto.key() == Qt::Key_Backtab ||
           (Tasto.key() == Qt::Key_Tab && (Tasto.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

// Tab, and Enter of either keyboard, whatever else is held (Shift still down after a capital):
// the keys that go on to the next cell. The item delegate's own handling of them would close a
// cell the list refused, and lose what was typed.
bool TastoAvanti(const QKeyEvent& Tasto) {
    return (Tasto.key() == Qt::Key_Tab && !TastoIndietro(Tasto)) || Tasto.key() == Qt::Key_Return ||
           Tasto.key() == Qt::Key_Enter;
}

// The keys on which the list moves to another cell. Every other key the editor does not take
// reaches the list too: a modifier pressed on its own (Shift before a capital, Ctrl before Ctrl+A,
// AltGr, Caps Lock), a dead key or a compose sequence before an accented letter. Those are part
// of the typing and never leave the cell.
bool TastoCheSposta(const QKeyEvent& Tasto) {
    switch (Tasto.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

TDigitazioneRighe::TDigitazioneRighe(QAbstractItemView* Vista, TCellaDigitata Cella, TNuovaRiga Nuova)
    : QStyledItemDelegate(Vista), FVista(Vista), FCella(std::move(Cella)), FNuova(std::move(Nuova)) {
    Vista->setItemDelegate(this);
    Vista->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The clicks on the cells and the keys the editor passes on reach the list through these.
    Vista->installEventFilter(this);
    Vista->viewport()->installEventFilter(this);
}

void TDigitazioneRighe::ImpostaLunghezza(int Colonna, int Lunghezza) {
    FLunghezze.insert(Colonna, Lunghezza);
}

void TDigitazioneRighe::ImpostaEditore(int Colonna, TEditore Editore) {
    FEditori.insert(Colonna, std::move(Editore));
}

QWidget* TDigitazioneRighe::createEditor(QWidget* Parent, const QStyleOptionViewItem& Opzioni,
                                         const QModelIndex& Indice) const {
    const auto proprio = FEditori.constFind(Indice.column());
    QWidget* editor = proprio != FEditori.cend() ? (*proprio)(Parent)
                                                 : QStyledItemDelegate::createEditor(Parent, Opzioni, Indice);
    if (auto* riga = qobject_cast<QLineEdit*>(editor); riga && FLunghezze.contains(Indice.column()))
        riga->setMaxLength(FLunghezze.value(Indice.column()));
    FEditor = editor;
    FCellaInModifica = Indice;
    return editor;
}

void TDigitazioneRighe::setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex& Indice) const {
    const QByteArray proprieta = Editor->metaObject()->userProperty().name();
    FRifiutata = !FCella(Indice.row(), Indice.column(), Editor->property(proprieta.constData()).toString());
}

void TDigitazioneRighe::destroyEditor(QWidget* Editor, const QModelIndex& Indice) const {
    if (Editor == FEditor)
        FEditor = nullptr;
    QStyledItemDelegate::destroyEditor(Editor, Indice);
}

bool TDigitazioneRighe::Chiudi(QWidget* Editor, EndEditHint Suggerimento) {
    FRifiutata = false;
    Q_EMIT commitData(Editor);
    if (FRifiutata) {
        // The message took the focus: it goes back where the text is to be mended, all of it
        // selected so that what is typed next replaces it.
        FVista->setCurrentIndex(FCellaInModifica);
        Editor->setFocus();
        if (auto* riga = qobject_cast<QLineEdit*>(Editor))
            riga->selectAll();
        return false;
    }
    Q_EMIT closeEditor(Editor, Suggerimento);
    return true;
}

void TDigitazioneRighe::VaiACella(const QModelIndex& Cella) {
    FVista->setCurrentIndex(Cella);
    FVista->scrollTo(Cella);
    // A view that edits the cell it moves to has opened it already (a new row may have, too).
    if (!(FEditor && FCellaInModifica == Cella))
        FVista->edit(Cella);
    if (FEditor)
        FEditor->setFocus();
    else
        FVista->setFocus();
}

bool TDigitazioneRighe::ConfermaCella() {
    return !FEditor || Chiudi(FEditor);
}

QModelIndex TDigitazioneRighe::PrimaModificabile(int Riga, int DaColonna) const {
    const QAbstractItemModel* modello = FVista->model();
    for (int c = DaColonna; c < modello->columnCount(); ++c) {
        const QModelIndex i = modello->index(Riga, c);
        if (i.isValid() && (i.flags() & Qt::ItemIsEditable))
            return i;
    }
    return {};
}

QModelIndex TDigitazioneRighe::CellaSeguente(const QModelIndex& Cella) {
    const int riga = Cella.row();
    if (const QModelIndex i = PrimaModificabile(riga, Cella.column() + 1); i.isValid())
        return i;
    if (riga + 1 >= FVista->model()->rowCount() && FNuova)
        FNuova();
    return PrimaModificabile(riga + 1, 0);
}

bool TDigitazioneRighe::LasciareLaCellaRifiutato(QObject* Oggetto, QEvent* Evento) {
    if (!FEditor)
        return false;
    switch (Evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (Oggetto != FVista->viewport())
            return false;
        // A click on the cell being typed goes back into its editor; anywhere else in the list
        // leaves it.
        if (FVista->indexAt(static_cast<QMouseEvent*>(Evento)->position().toPoint()) == FCellaInModifica) {
            FEditor->setFocus(Qt::MouseFocusReason);
            return true;
        }
        return !ConfermaCella();
    case QEvent::KeyPress:
        // A key the editor did not take reaches the list; only one the list moves on leaves the cell.
        return Oggetto == FVista && TastoCheSposta(*static_cast<QKeyEvent*>(Evento)) && !ConfermaCella();
    default:
        return false;
    }
}

bool TDigitazioneRighe::eventFilter(QObject* Oggetto, QEvent* Evento) {
    if (Oggetto == FVista || Oggetto == FVista->viewport())
        return LasciareLaCellaRifiutato(Oggetto, Evento);
    // The focus going elsewhere is no leaving of the cell: the editor keeps what was typed until
    // the list or a command takes it, and no message comes in the middle of a click.
    if (Evento->type() == QEvent::FocusOut)
        return false;
    auto* editor = qobject_cast<QWidget*>(Oggetto);
    if (editor && Evento->type() == QEvent::KeyPress) {
        const auto& tasto = *static_cast<QKeyEvent*>(Evento);
        if (TastoIndietro(tasto)) {
            Chiudi(editor, EditPreviousItem);
            return true;
        }
        if (TastoAvanti(tasto)) {
            const QModelIndex cella = FCellaInModifica;
            if (Chiudi(editor)) {
                const QModelIndex dopo = CellaSeguente(cella);
                if (dopo.isValid())
                    VaiACella(dopo);
            }
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(Oggetto, Evento);
}
