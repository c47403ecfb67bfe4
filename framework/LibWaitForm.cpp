/*
 * Shows a waiting window with a bold caption and a fixed number of text rows while the program is
 * busy. CreateWaitForm builds, places and shows it and sets the wait cursor, SetTextWaitForm
 * changes a row, and FreeWaitForm gives the cursor back and deletes the window. The last two
 * accept a null form, so callers can go on when the creation failed. PosizionaFinestra and
 * MostraFinestraNonModale work on any widget.
 */
#include "framework/LibWaitForm.h"

#include "framework/LibControlli.h"
#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

TWaitForm::TWaitForm(QWidget* Parent) : QWidget(Parent, Qt::Window | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("WaitForm"));
    // The window is deleted by FreeWaitForm; deleting itself on closing would leave the caller's
    // pointer dangling.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* Layout = new QVBoxLayout(this);
    cxLabel1 = new QLabel(QStringLiteral("Attendere completamento operazioni"), this);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->setAlignment(Qt::AlignCenter);
    ImpostaGrassetto(cxLabel1);

    cxTreeList1 = new QListWidget(this);
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    cxTreeList1->setSelectionMode(QAbstractItemView::NoSelection);
    cxTreeList1->setFocusPolicy(Qt::NoFocus);
    cxTreeList1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxTreeList1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxTreeList1->setFrameShape(QFrame::NoFrame);
    // All rows are created now, empty, because Riga and SetTextWaitForm take their items without
    // testing for null.
    for (int i = 0; i < NumeroRighe; ++i) {
        auto* Elemento = new QListWidgetItem(cxTreeList1);
        Elemento->setTextAlignment(Qt::AlignCenter);
        Elemento->setFlags(Qt::ItemIsEnabled);
    }
    // With the scroll bars off, the fixed height has to hold every row.
    const int AltezzaRiga = cxTreeList1->fontMetrics().height() + 4;
    cxTreeList1->setFixedHeight(AltezzaRiga * NumeroRighe + 4);

    Layout->addWidget(cxLabel1);
    Layout->addWidget(cxTreeList1);
    setMinimumWidth(460);
}

// Rows count from 1: row 1 is item 0, the text given to CreateWaitForm.
QString TWaitForm::Riga(int Riga) const {
    if (Riga < 1 || Riga > NumeroRighe)
        return {};
    return cxTreeList1->item(Riga - 1)->text();
}

void TWaitForm::closeEvent(QCloseEvent* Evento) {
    // Only its creator ends it: a close request of the user is refused.
    if (FChiusuraConsentita)
        Evento->accept();
    else
        Evento->ignore();
}

TWaitForm* CreateWaitForm(const QString& Testo, int Left, int Top) {
    TWaitForm* Form = nullptr;
    try {
        Form = new TWaitForm;
        Form->setWindowTitle(PrgConf.AppInfo.Titolo);
        Form->cxTreeList1->item(0)->setText(Testo);
        PosizionaFinestra(*Form, Left, Top);
        MostraFinestraNonModale(*Form);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        Form->FCursoreImpostato = true;
        // Paints at once, since the caller's work may keep the event loop from running.
        Form->repaint();
        return Form;
    } catch (...) {
        delete Form;
        return nullptr;
    }
}

// Takes the caller's pointer by reference and sets it to null, so a second call does nothing.
void FreeWaitForm(TWaitForm*& Form) {
    if (!Form)
        return;
    // Override cursors form a stack; only the one this form pushed may be popped.
    if (Form->FCursoreImpostato)
        QGuiApplication::restoreOverrideCursor();
    Form->FChiusuraConsentita = true;
    delete Form;
    Form = nullptr;
}

void SetTextWaitForm(TWaitForm* Form, int Riga, const QString& Testo) {
    if (!Form || Riga < 1 || Riga > TWaitForm::NumeroRighe)
        return;
    Form->cxTreeList1->item(Riga - 1)->setText(Testo);
    Form->cxTreeList1->repaint();
}

void PosizionaFinestra(QWidget& Finestra, int Left, int Top) {
    // The size must be settled first, as the centring uses it.
    Finestra.adjustSize();
    QPoint Posizione = Finestra.pos();
    if (const QScreen* Schermo = QGuiApplication::primaryScreen()) {
        const QRect Area = Schermo->availableGeometry();
        Posizione = Area.center() - QPoint(Finestra.width() / 2, Finestra.height() / 2);
    }
    // -1 means "centred" for each axis on its own: Left -1 and Top 50 centre the window
    // horizontally at height 50.
    if (Left != -1)
        Posizione.setX(Left);
    if (Top != -1)
        Posizione.setY(Top);
    Finestra.move(Posizione);
}

void MostraFinestraNonModale(QWidget& Finestra) {
    // Without an interactive answerer, as in scripted tests, the window stays hidden but its rows
    // can still be set and read.
    if (!Risponditore().Interattivo())
        return;
    Finestra.show();
    // Lets the window appear before it is raised; other pending events are handled here too, so
    // their handlers may run inside this call.
    QCoreApplication::processEvents();
    Finestra.raise();
    Finestra.activateWindow();
}
