#include "framework/LibSchermo.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// The room the frame's icon and its three buttons take beside the title.
constexpr int SpazioCornice = 120;

class TTitoliInteri : public QObject {
protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override {
        if (Evento->type() == QEvent::Show)
            if (auto* d = qobject_cast<QDialog*>(Oggetto); d && d->isWindow())
                // After the dialog's own sizing on show: a message box fixes its size then.
                QMetaObject::invokeMethod(d, [d] { AllargaAlTitolo(d); }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void EntroLoSchermo(QWidget* Finestra) {
    if (!Finestra || !Finestra->screen())
        return;
    const QRect g = Finestra->geometry();
    const QRect f = Finestra->frameGeometry();
    const QRect interno = Finestra->screen()->availableGeometry().marginsRemoved(
        QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()));
    if (interno.contains(g))
        return;
    QRect nuova(g.topLeft(), g.size().boundedTo(interno.size()));
    nuova.moveTopLeft(QPoint(std::clamp(g.left(), interno.left(), interno.right() - nuova.width() + 1),
                             std::clamp(g.top(), interno.top(), interno.bottom() - nuova.height() + 1)));
    Finestra->setGeometry(nuova);
}

int LarghezzaTitolo(const QString& Titolo) {
    int Testo = 0;
    for (QFont Font : {QApplication::font(), QFontDatabase::systemFont(QFontDatabase::TitleFont)}) {
        Font.setBold(true);
        Testo = std::max(Testo, QFontMetrics(Font).horizontalAdvance(Titolo));
    }
    return Testo + SpazioCornice;
}

void AllargaAlTitolo(QWidget* Finestra) {
    if (!Finestra || !Finestra->screen())
        return;
    const int Cornice = Finestra->frameGeometry().width() - Finestra->width();
    const int Larghezza = std::min(LarghezzaTitolo(Finestra->windowTitle()),
                                   Finestra->screen()->availableGeometry().width() - Cornice);
    if (Finestra->width() >= Larghezza)
        return;
    // A window that takes its size from its layout (a message box, a dialog of fixed size) would
    // undo the widening at its next layout, as it opens its details or its default button takes
    // the focus: the room the title needs goes into the layout too, across all of it.
    QLayout* Layout = Finestra->layout();
    if (Layout && (qobject_cast<QMessageBox*>(Finestra) || Layout->sizeConstraint() == QLayout::SetFixedSize)) {
        const int Spazio = Larghezza - Layout->contentsMargins().left() - Layout->contentsMargins().right();
        auto* Riga = new QSpacerItem(Spazio, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (auto* Griglia = qobject_cast<QGridLayout*>(Layout))
            Griglia->addItem(Riga, Griglia->rowCount(), 0, 1, Griglia->columnCount());
        else
            Layout->addItem(Riga);
    }
    if (Finestra->minimumWidth() == Finestra->maximumWidth())
        Finestra->setFixedWidth(Larghezza);
    else
        Finestra->resize(Larghezza, Finestra->height());
    EntroLoSchermo(Finestra);
}

void InstallaTitoliInteri() {
    static TTitoliInteri* Filtro = nullptr;
    if (Filtro || !qApp)
        return;
    Filtro = new TTitoliInteri;
    Filtro->setParent(qApp);
    qApp->installEventFilter(Filtro);
}
