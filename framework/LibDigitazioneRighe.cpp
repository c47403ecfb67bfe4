#include "framework/LibDigitazioneRighe.h"

#include "framework/LibDesktop.h"
#include "framework/LibUtilsMessaggi.h"

#include <QAbstractItemView>
#include <QComboBox>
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
    : QStyledItemDelegate(Vista), FVista(Vista), FViewport(Vista->viewport()), FCella(std::move(Cella)),
      FNuova(std::move(Nuova)) {
    Vista->setItemDelegate(this);
    Vista->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The clicks on the cells and the keys the editor passes on reach the list through these.
    Vista->installEventFilter(this);
    FViewport->installEventFilter(this);
}

void TDigitazioneRighe::ImpostaEditore(int Colonna, TEditore Editore) {
    FEditori.insert(Colonna, std::move(Editore));
}

QWidget* TDigitazioneRighe::createEditor(QWidget* Parent, const QStyleOptionViewItem& Opzioni,
                                         const QModelIndex& Indice) const {
    const auto proprio = FEditori.constFind(Indice.column());
    QWidget* editor = proprio != FEditori.cend() ? (*proprio)(Parent)
                                                 : QStyledItemDelegate::createEditor(Parent, Opzioni, Indice);
    FEditor = editor;
    FCellaInModifica = Indice;
    return editor;
}

QString TDigitazioneRighe::TroppoLungo(const QModelIndex& Cella, const QString& Testo) const {
    const QAbstractItemModel* modello = Cella.model();
    const QVariant propria = Cella.data(RuoloLunghezzaMassima);
    const int limite =
        (propria.isValid() ? propria : modello->headerData(Cella.column(), Qt::Horizontal, RuoloLunghezzaMassima)).toInt();
    if (limite <= 0 || Testo.size() <= limite)
        return {};
    // A list of fields, one a row, names the field; any other list the row and the column.
    const QString dove =
        propria.isValid()
            ? QString(QStringLiteral("Campo \"") + modello->headerData(Cella.row(), Qt::Vertical).toString() + u'"')
            : QStringLiteral("Riga ") + QString::number(Cella.row() + 1) + QStringLiteral(", colonna \"") +
                  modello->headerData(Cella.column(), Qt::Horizontal).toString() + u'"';
    return dove + QStringLiteral(": \"") + Testo + QStringLiteral("\" ha ") + QString::number(Testo.size()) +
           QStringLiteral(" caratteri, il massimo è ") + QString::number(limite) + u'.';
}

void TDigitazioneRighe::setEditorData(QWidget* Editor, const QModelIndex& Indice) const {
    // A pick list offers the cell's own value too when its choices lack it (a state another
    // installation wrote, an older program's word): a cell passed over with Tab keeps what it
    // held, instead of taking the list's first choice.
    if (auto* scelta = qobject_cast<QComboBox*>(Editor); scelta && !scelta->isEditable()) {
        const QVariant proprio = Indice.data(Qt::EditRole);
        const QString valore = (proprio.isValid() ? proprio : Indice.data(Qt::DisplayRole)).toString();
        if (scelta->findText(valore) < 0)
            scelta->addItem(valore);
        scelta->setCurrentIndex(scelta->findText(valore));
        return;
    }
    QStyledItemDelegate::setEditorData(Editor, Indice);
}

void TDigitazioneRighe::setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex& Indice) const {
    const QByteArray proprieta = Editor->metaObject()->userProperty().name();
    const QString testo = Editor->property(proprieta.constData()).toString();
    // Refused here, before the list sees it: a longer text would be cut or refused by the
    // database only at the save, far from where it was typed.
    if (const QString motivo = TroppoLungo(Indice, testo); !motivo.isEmpty()) {
        ViewMessaggio({motivo, QStringLiteral("La riga resta com'era.")}, {}, mtWarning);
        FRifiutata = true;
        return;
    }
    FRifiutata = !FCella(Indice.row(), Indice.column(), testo);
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

bool TDigitazioneRighe::VaiACella(const QModelIndex& Indice) {
    if (!Indice.isValid())
        return false;
    const int riga = Indice.row();
    const QPersistentModelIndex Cella(Indice);
    FVista->setCurrentIndex(Cella);
    // Moving may have made the list read its rows again (a grid writes the record it leaves and
    // goes on editing the one it reaches): the cell is found again on the row where the list put
    // the cursor, unless the list kept another row (a record it could not write).
    if (FVista->currentIndex().row() != riga)
        return false;
    QModelIndex cella = Cella;
    if (!cella.isValid()) {
        cella = FVista->model()->index(riga, Indice.column());
        FVista->setCurrentIndex(cella);
    }
    FVista->scrollTo(cella);
    // A view that edits the cell it moves to has opened it already (a new row may have, too).
    if (!(FEditor && FCellaInModifica == cella))
        FVista->edit(cella);
    if (FEditor)
        FEditor->setFocus();
    else
        FVista->setFocus();
    return true;
}

bool TDigitazioneRighe::ConfermaCella() {
    return !FEditor || Chiudi(FEditor);
}

QModelIndex TDigitazioneRighe::Modificabile(int Riga, int DaColonna, int Passo) const {
    const QAbstractItemModel* modello = FVista->model();
    for (int c = DaColonna; c >= 0 && c < modello->columnCount(); c += Passo) {
        const QModelIndex i = modello->index(Riga, c);
        if (i.isValid() && !ColonnaNascosta(FVista, c) && (i.flags() & Qt::ItemIsEditable))
            return i;
    }
    return {};
}

QModelIndex TDigitazioneRighe::PrimaCellaModificabile(int Riga) const {
    return Modificabile(Riga, 0, 1);
}

QModelIndex TDigitazioneRighe::CellaDellaRiga(int Riga, bool Ultima) const {
    const QAbstractItemModel* modello = FVista->model();
    if (Riga < 0 || Riga >= modello->rowCount())
        return {};
    const int da = Ultima ? modello->columnCount() - 1 : 0;
    const QModelIndex i = Modificabile(Riga, da, Ultima ? -1 : 1);
    return i.isValid() ? i : modello->index(Riga, da);
}

QModelIndex TDigitazioneRighe::CellaSeguente(const QModelIndex& Cella) {
    const int riga = Cella.row();
    if (const QModelIndex i = Modificabile(riga, Cella.column() + 1, 1); i.isValid())
        return i;
    if (riga + 1 >= FVista->model()->rowCount() && FNuova)
        FNuova();
    return CellaDellaRiga(riga + 1, false);
}

QModelIndex TDigitazioneRighe::CellaPrecedente(const QModelIndex& Cella) const {
    if (const QModelIndex i = Modificabile(Cella.row(), Cella.column() - 1, -1); i.isValid())
        return i;
    return CellaDellaRiga(Cella.row() - 1, true);
}

void TDigitazioneRighe::Sposta(const QModelIndex& Cella, bool Avanti) {
    const int riga = Cella.row();
    const int colonna = Cella.column();
    const QModelIndex dopo = Avanti ? CellaSeguente(Cella) : CellaPrecedente(Cella);
    // A key with nowhere to go, or a row the list could not leave, keeps the typing in the cell it
    // was in: what is typed next goes there, never into a cell without an editor.
    if (!VaiACella(dopo))
        VaiACella(FVista->model()->index(riga, colonna));
}

bool TDigitazioneRighe::LasciareLaCellaRifiutato(QObject* Oggetto, QEvent* Evento) {
    if (!FEditor) {
        // Tab on an editable cell with no editor open moves as from its editor: the view's own
        // move would go down a row in a tree.
        if (Oggetto != FVista || Evento->type() != QEvent::KeyPress)
            return false;
        const auto& tasto = *static_cast<QKeyEvent*>(Evento);
        const bool avanti = tasto.key() == Qt::Key_Tab && !TastoIndietro(tasto);
        const QModelIndex corrente = FVista->currentIndex();
        if (!(avanti || TastoIndietro(tasto)) || !(corrente.flags() & Qt::ItemIsEditable))
            return false;
        Sposta(corrente, avanti);
        return true;
    }
    switch (Evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (Oggetto != FViewport)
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
    if (Oggetto == FVista || Oggetto == FViewport)
        return LasciareLaCellaRifiutato(Oggetto, Evento);
    // The focus going elsewhere is no leaving of the cell: the editor keeps what was typed until
    // the list or a command takes it, and no message comes in the middle of a click.
    if (Evento->type() == QEvent::FocusOut)
        return false;
    auto* editor = qobject_cast<QWidget*>(Oggetto);
    if (editor && Evento->type() == QEvent::KeyPress) {
        const auto& tasto = *static_cast<QKeyEvent*>(Evento);
        const bool indietro = TastoIndietro(tasto);
        if (indietro || TastoAvanti(tasto)) {
            const QPersistentModelIndex cella = FCellaInModifica;
            // Taking the cell may have made the list read its rows again: then it stands where
            // the list put it.
            if (Chiudi(editor) && cella.isValid())
                Sposta(cella, !indietro);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(Oggetto, Evento);
}
