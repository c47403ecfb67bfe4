/*
 * Keeps at most one please-wait window, held by a single file-level pointer that opening, closing
 * and AttendereForm share. Opening builds a fresh window each time, so no text carries over from
 * the previous operation. The user cannot dismiss it, so the code that opens it must also close it
 * when its work fails.
 */
#include "taxpayers/adattendere.h"

#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibWaitForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Not a smart pointer: a static one would free the widget after the application is gone.
TadattendereForm* FForm = nullptr;

} // namespace

TadattendereForm::TadattendereForm(QWidget* Parent)
    : QDialog(Parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("adattendereForm"));
    setModal(false);
    auto* Layout = new QVBoxLayout(this);
    Label1 = NuovaEtichetta(this, Layout, QStringLiteral("Label1"),
                            QStringLiteral("... attendere il completamento dell'operazione ...."));
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // No range: the bar only shows that work goes on.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setTextVisible(false);
    Layout->addWidget(ProgressBar1);
    setMinimumWidth(380);
}

// Refusing the event keeps the window open on a close request such as Alt+F4; the empty reject
// does the same for Esc.
void TadattendereForm::closeEvent(QCloseEvent* Evento) {
    Evento->ignore();
}

void OpenAttendereForm(const QString& Testo) {
    CloseAttendereForm();
    FForm = new TadattendereForm;
    FForm->setWindowTitle(PrgConf.AppInfo.Titolo);
    if (!Testo.isEmpty())
        FForm->Label1->setText(Testo);
    PosizionaFinestra(*FForm);
    MostraFinestraNonModale(*FForm);
    // Draws immediately; update would only queue a paint that waits for the event loop.
    FForm->repaint();
}

void CloseAttendereForm() {
    // A pointer obtained earlier from AttendereForm is no longer valid after this.
    FreeObject(FForm);
}

TadattendereForm* AttendereForm() {
    return FForm;
}
