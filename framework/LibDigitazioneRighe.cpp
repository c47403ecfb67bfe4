#include "framework/LibDigitazioneRighe.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>

namespace {

// Tab, and Enter of either keyboard, with nothing held: the keys that go on to the next cell.
bool TastoAvanti(const QKeyEvent& Tasto) {
    const Qt::KeyboardModifiers altri = Tasto.modifiers() & ~Qt::KeypadModifier;
    if (altri != Qt::NoModifier)
        return false;
    return Tasto.key() == Qt::Key_Tab || Tasto.key() == Qt::Key_Return || Tasto.key() == Qt::Key_Enter;
}

} // namespace

TDigitazioneRighe::TDigitazioneRighe(QAbstractItemView* Vista, TCellaDigitata Cella, TNuovaRiga Nuova)
    : QStyledItemDelegate(Vista), FVista(Vista), FCella(std::move(Cella)), FNuova(std::move(Nuova)) {
    Vista->setItemDelegate(this);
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

bool TDigitazioneRighe::Chiudi(QWidget* Editor) {
    FRifiutata = false;
    FInConferma = true;
    Q_EMIT commitData(Editor);
    FInConferma = false;
    Q_EMIT closeEditor(Editor, QAbstractItemDelegate::NoHint);
    return !FRifiutata;
}

void TDigitazioneRighe::VaiACella(const QModelIndex& Cella) {
    FVista->setFocus();
    FVista->setCurrentIndex(Cella);
    FVista->scrollTo(Cella);
    // A view that edits the cell it moves to has opened it already (a new row may have, too).
    if (!(FEditor && FCellaInModifica == Cella))
        FVista->edit(Cella);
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

bool TDigitazioneRighe::eventFilter(QObject* Oggetto, QEvent* Evento) {
    // A refusal's message takes the focus while the cell is being taken: that is no leaving of it.
    if (FInConferma && Evento->type() == QEvent::FocusOut)
        return true;
    auto* editor = qobject_cast<QWidget*>(Oggetto);
    if (editor && Evento->type() == QEvent::KeyPress && TastoAvanti(*static_cast<QKeyEvent*>(Evento))) {
        const int riga = FCellaInModifica.row(), colonna = FCellaInModifica.column();
        if (!Chiudi(editor)) {
            // The cell stays where typing goes.
            FVista->setCurrentIndex(FVista->model()->index(riga, colonna));
            FVista->setFocus();
            return true;
        }
        const QModelIndex dopo = CellaSeguente(FVista->model()->index(riga, colonna));
        if (dopo.isValid())
            VaiACella(dopo);
        return true;
    }
    return QStyledItemDelegate::eventFilter(Oggetto, Evento);
}
