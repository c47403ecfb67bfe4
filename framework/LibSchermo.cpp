#include "framework/LibSchermo.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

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
