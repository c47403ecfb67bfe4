/*
 * Places items left to right at their hinted size and opens a new row when the next one would pass
 * the right edge. Disponi does both the real placement, for setGeometry, and the dry run, for
 * heightForWidth, so the height announced for a width matches the rows drawn at that width. The
 * items in FVoci belong to the layout, and empty ones take no room.
 */
#include "framework/LibLayoutFlusso.h"

#include <QWidget>
#include <algorithm>

TLayoutFlusso::TLayoutFlusso(QWidget* Parent) : QLayout(Parent) {}

TLayoutFlusso::~TLayoutFlusso() {
    // takeAt gives nullptr once the list is empty, which ends the loop.
    while (QLayoutItem* v = takeAt(0))
        delete v;
}

void TLayoutFlusso::addItem(QLayoutItem* Voce) {
    FVoci << Voce;
}

int TLayoutFlusso::count() const {
    return int(FVoci.size());
}

QLayoutItem* TLayoutFlusso::itemAt(int Indice) const {
    return FVoci.value(Indice);
}

QLayoutItem* TLayoutFlusso::takeAt(int Indice) {
    return Indice >= 0 && Indice < FVoci.size() ? FVoci.takeAt(Indice) : nullptr;
}

Qt::Orientations TLayoutFlusso::expandingDirections() const {
    return {};
}

bool TLayoutFlusso::hasHeightForWidth() const {
    return true;
}

int TLayoutFlusso::heightForWidth(int Larghezza) const {
    return Disponi(QRect(0, 0, Larghezza, 0), true);
}

void TLayoutFlusso::setGeometry(const QRect& Area) {
    QLayout::setGeometry(Area);
    Disponi(Area, false);
}

QSize TLayoutFlusso::sizeHint() const {
    int larghezza = 0, altezza = 0;
    for (const QLayoutItem* v : FVoci) {
        if (v->isEmpty())
            continue;
        larghezza += (larghezza > 0 ? spacing() : 0) + v->sizeHint().width();
        altezza = std::max(altezza, v->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(larghezza + m.left() + m.right(), altezza + m.top() + m.bottom());
}

QSize TLayoutFlusso::minimumSize() const {
    QSize s;
    for (const QLayoutItem* v : FVoci)
        if (!v->isEmpty())
            s = s.expandedTo(v->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int TLayoutFlusso::Disponi(const QRect& Area, bool SoloMisura) const {
    const QRect r = Area.marginsRemoved(contentsMargins());
    const int spazio = std::max(spacing(), 0);
    int x = r.x(), y = r.y(), altezzaRiga = 0;
    for (QLayoutItem* v : FVoci) {
        if (v->isEmpty())
            continue;
        // The item shrinks to the row's width when it cannot have its own.
        const int larghezza = std::min(v->sizeHint().width(), std::max(r.width(), v->minimumSize().width()));
        // right() is x + width - 1, hence the + 1. In a row 100 wide with spacing 6, items of 60
        // and 50 split: after the first x is 66, and 66 + 50 passes 100. The first test keeps an
        // item wider than the row from leaving an empty row above itself.
        if (x > r.x() && x + larghezza > r.right() + 1) {
            x = r.x();
            y += altezzaRiga + spazio;
            altezzaRiga = 0;
        }
        const int altezza = v->sizeHint().height();
        if (!SoloMisura)
            v->setGeometry(QRect(x, y, larghezza, altezza));
        x += larghezza + spazio;
        altezzaRiga = std::max(altezzaRiga, altezza);
    }
    const QMargins m = contentsMargins();
    return y + altezzaRiga - r.y() + m.top() + m.bottom();
}
