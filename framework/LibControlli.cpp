/*
 * Measures text in the widget's own font and style and widens line edits and view columns until it
 * fits. Both functions only raise a width, so a repeated call does no harm and a larger width set
 * elsewhere survives. They measure the state at the time of the call, so font, model and data must
 * be in place first.
 */
#include "framework/LibControlli.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

void LarghezzaPerCodice(QLineEdit* Edit, int Caratteri) {
    const QFontMetrics Metrica(Edit->font());
    int Lettera = 0;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        Lettera = std::max(Lettera, Metrica.horizontalAdvance(QChar(c)));
    // The room the line edit keeps around its text: its inner margin of 2 pixels a side, the
    // cursor's pixel and the text margins; the style adds the frame.
    const QMargins Margini = Edit->textMargins();
    // With 16 characters and a widest capital of 10 pixels this gives 160 + 4 + 1 = 165, before
    // text margins and frame.
    const int Testo = Lettera * Caratteri + 2 * 2 + 1 + Margini.left() + Margini.right();
    QStyleOptionFrame Opzione;
    Opzione.initFrom(Edit);
    Opzione.lineWidth = Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Opzione, Edit);
    const QSize Serve = Edit->style()->sizeFromContents(QStyle::CT_LineEdit, &Opzione,
                                                        QSize(Testo, Metrica.height()), Edit);
    Edit->setMinimumWidth(std::max(Edit->minimumWidth(), Serve.width()));
}

void AllargaColonneAlContenuto(QAbstractItemView* Vista) {
    QHeaderView* Testata = nullptr;
    if (auto* t = qobject_cast<QTableView*>(Vista))
        Testata = t->horizontalHeader();
    else if (auto* t = qobject_cast<QTreeView*>(Vista))
        Testata = t->header();
    // A null view ends here too, since both casts then give null.
    if (!Testata || !Vista->model())
        return;
    for (int c = 0; c < Vista->model()->columnCount(); ++c) {
        if (Testata->isSectionHidden(c))
            continue;
        const int Serve = std::max(Testata->isHidden() ? 0 : Testata->sectionSizeHint(c), Vista->sizeHintForColumn(c));
        if (Testata->sectionSize(c) < Serve)
            Testata->resizeSection(c, Serve);
    }
}
