#include "framework/LibSchermo.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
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

void AllargaAlTitolo(QWidget* Finestra) {
    if (!Finestra || !Finestra->screen())
        return;
    QFont Font = QApplication::font();
    Font.setBold(true);
    const int Cornice = Finestra->frameGeometry().width() - Finestra->width();
    const int Larghezza = std::min(QFontMetrics(Font).horizontalAdvance(Finestra->windowTitle()) + SpazioCornice,
                                   Finestra->screen()->availableGeometry().width() - Cornice);
    if (Finestra->width() >= Larghezza)
        return;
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
